// The STEPS | EUCLID switch in the RHYTHM header: shows which of the card's two tools is in use
// and reports a click; the editor stores the choice and lays the card out. Owned by QuorNoteEditor.
#pragma once

#include "ui/look/FontSet.h"

#include <functional>

namespace quornote
{
class QuorNoteModeTabs : public juce::Component,
                         public juce::SettableTooltipClient
{
public:
    QuorNoteModeTabs();

    std::function<void (int id)> onTabSelected;
    juce::StringArray labels { "STEPS", "EUCLID" };
    juce::Array<int> ids { 1, 0 };
    int currentId = 0;
    FontSet fonts;

    /** Selects a known id other than the current one and repaints; never reports. */
    void setCurrentTab (int id);
    void setFonts (const FontSet& f);

    /** Tab i's span: every tab floor(w / n) wide, the last one taking the rest. */
    juce::Rectangle<int> tabBounds (int index) const;
    /** The tab under x (0 <= y < height), or -1. */
    int tabAt (juce::Point<int> position) const;

    void mouseUp (const juce::MouseEvent&) override;
    juce::MouseCursor getMouseCursor() override;
    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE (QuorNoteModeTabs)
};
} // namespace quornote
