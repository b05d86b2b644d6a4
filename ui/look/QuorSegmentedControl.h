// A one-row choice of equal-width segments, one selected; disabled segments are skipped by
// clicks and arrow keys. Owned by the export dialog, which sets its colours and font.
#pragma once

#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>
#include <vector>

namespace quornote
{
class QuorSegmentedControl : public juce::Component
{
public:
    QuorSegmentedControl();

    std::function<void (int)> onChange;

    /** Labels and the selection (clamped); every segment enabled; no onChange. */
    void setSegments (juce::StringArray labels, int selected);
    void setSegmentEnabled (int index, bool enabled);
    void setSelectedIndex (int index);

    int getSelectedIndex() const noexcept     { return selectedIndex; }
    bool isSegmentEnabled (int index) const;

    juce::Font font { 13.0f };
    juce::Colour selectedFillColour, selectedTextColour, textColour, backgroundColour, outlineColour;

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void focusGained (FocusChangeType) override     { repaint(); }
    void focusLost (FocusChangeType) override       { repaint(); }

private:
    juce::StringArray segments;
    std::vector<juce::uint32> enabled;   // one bit a segment, 32 a word
    int selectedIndex = 0;
};
} // namespace quornote
