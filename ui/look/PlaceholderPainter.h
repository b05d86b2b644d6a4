// Paints a panel that is not built yet: its surface, an outline and its class name, so the
// editor's frame can be laid out and looked at before every panel exists. Used by placeholders.
#pragma once

#include "ColourTheme.h"
#include "QuorModalShell.h"

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

namespace quornote
{
inline void paintPlaceholder (juce::Graphics& g, const juce::Component& component, const juce::String& className)
{
    const auto area = component.getLocalBounds();
    if (area.isEmpty())
        return;

    g.setColour (component.findColour (QuorColourId::panel));
    g.fillRect (area);
    g.setColour (component.findColour (QuorColourId::outline));
    g.drawRect (area);
    g.setColour (component.findColour (QuorColourId::textDim));
    g.setFont (juce::Font (juce::jmin (13.0f, (float) area.getHeight())));
    g.drawFittedText (className, area.reduced (4, 0), juce::Justification::centred, 1, 0.7f);
}

/** A modal that is not built yet: fills its layer, paints its class name and closes once on
    Escape or a click, as every modal closes: leave modal state, then `onClose`. */
class PlaceholderModal : public juce::Component
{
public:
    explicit PlaceholderModal (juce::String name) : className (std::move (name)) { setWantsKeyboardFocus (true); }

    std::function<void()> onClose;

    void close() { closeModalOnce (*this, closed, onClose); }
    bool isClosed() const noexcept { return closed; }

    void paint (juce::Graphics& g) override { paintPlaceholder (g, *this, className); }
    void mouseDown (const juce::MouseEvent&) override { close(); }

    bool keyPressed (const juce::KeyPress& key) override
    {
        if (key != juce::KeyPress::escapeKey)
            return false;
        close();
        return true;
    }

private:
    juce::String className;
    bool closed = false;
};
} // namespace quornote
