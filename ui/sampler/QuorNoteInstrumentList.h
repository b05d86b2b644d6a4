// The list of instrument slots in the upper half of the manager panel. Stand-in until the list
// lands: names, active row, callbacks and setters the editor uses. Owned by QuorNoteEditor.
#pragma once

#include "ui/look/FontSet.h"
#include "ui/look/PlaceholderPainter.h"

#include <functional>
#include <vector>

namespace quornote
{
class QuorNoteInstrumentList : public juce::Component
{
public:
    QuorNoteInstrumentList()
    {
        setWantsKeyboardFocus (false);
        setMouseClickGrabsKeyboardFocus (false);
    }

    std::function<void (int)> onSelect;
    std::function<void()> onAddEmpty;
    std::function<void (int)> onPreview;
    std::function<bool (int, const float*&, int&, int&)> getSampleData;
    std::function<void (int)> onRename;
    std::function<void (int)> onDuplicate;
    std::function<void (int)> onDelete;
    std::function<void (int)> onLoadSamples;
    std::function<void()> onLoadFolder;

    std::vector<juce::String> names;
    int activeIndex = -1;
    FontSet fonts;

    void setFonts (const FontSet& f) { fonts = f; repaint(); }

    void setInstruments (std::vector<juce::String> newNames, int active)
    {
        names = std::move (newNames);
        activeIndex = active;
        repaint();
    }

    // The list's own menus; empty until the list lands.
    void showAddMenu (juce::Point<int>) {}
    void showRowMenu (int, juce::Point<int>) {}

    void paint (juce::Graphics& g) override { paintPlaceholder (g, *this, "QuorNoteInstrumentList"); }

private:
    JUCE_DECLARE_NON_COPYABLE (QuorNoteInstrumentList)
};
} // namespace quornote
