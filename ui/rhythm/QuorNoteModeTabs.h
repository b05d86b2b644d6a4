// The STEPS | EUCLID switch in the RHYTHM header. Stand-in until the tabs land: ids, labels,
// the current tab and the callback the editor uses. Owned by QuorNoteEditor.
#pragma once

#include "ui/look/FontSet.h"
#include "ui/look/PlaceholderPainter.h"

#include <functional>

namespace quornote
{
class QuorNoteModeTabs : public juce::Component,
                         public juce::SettableTooltipClient
{
public:
    QuorNoteModeTabs() { setMouseClickGrabsKeyboardFocus (false); }

    std::function<void (int id)> onTabSelected;
    juce::StringArray labels { "STEPS", "EUCLID" };
    juce::Array<int> ids { 1, 0 };
    int currentId = 0;
    FontSet fonts;

    void setCurrentTab (int id)
    {
        if (! ids.contains (id) || id == currentId)
            return;
        currentId = id;
        repaint();
    }

    void setFonts (const FontSet& f) { fonts = f; repaint(); }

    void paint (juce::Graphics& g) override { paintPlaceholder (g, *this, labels[ids.indexOf (currentId)]); }

private:
    JUCE_DECLARE_NON_COPYABLE (QuorNoteModeTabs)
};
} // namespace quornote
