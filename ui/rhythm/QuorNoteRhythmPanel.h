// The EUCLID rhythm generator shown in RHYTHM in mode 0: a clock-face ring, six dials, the
// formula and preset name, a step strip, STAMP and "Fill the gaps". It edits its own copy of the
// rhythm state and reports every finished change as one edit. Owned by QuorNoteEditor.
#pragma once

#include "ui/look/SharedTick.h"
#include "model/RhythmState.h"
#include "ui/look/FontSet.h"

#include <array>
#include <cstdint>
#include <functional>

namespace quornote
{
class QuorNoteRhythmPanel : public juce::Component,
                            public juce::TooltipClient,
                            public quornote::TickTimer
{
public:
    QuorNoteRhythmPanel();
    ~QuorNoteRhythmPanel() override;

    //============================================================================== callbacks (the editor fills them)
    std::function<juce::String()> getTargetLabel;
    std::function<void (const RhythmState&)> onStamp;
    std::function<void()> onInteractionDone;
    std::function<void (const RhythmState& before, const RhythmState& after, juce::String name)> onStateEdited;
    std::function<void()> onOpenLibrary;
    std::function<void()> onPickScale;

    //============================================================================== state
    RhythmState state;
    RhythmState dragStartState;
    int dragDial = -1;
    int dragStartValue = 0;
    bool moved = false;
    int ringDragStartRotation = -1;
    bool hoverOnDial = false;
    int entryDial = -1;
    bool refocusPending = false;
    int wheelDial = -1;            // 100 = the octaves over the scale text
    RhythmState wheelStartState;
    juce::TextEditor numericEntry;
    juce::String statusText;

    juce::Rectangle<int> ringArea, stripArea, stampArea, gapsArea, helpArea, nameArea, scaleArea;
    std::array<juce::Rectangle<int>, 6> dialAreas;
    int nameMode = 2;              // 0 no name area, 1 the formula, 2 formula and preset name
    FontSet fonts;

    static constexpr int octavesWheelDial = 100;
    static constexpr int wheelBurstMs = 350;

    //============================================================================== interface
    /** Shows a stored state. A wheel burst still waiting is dropped unsent and a drag in progress
        abandoned: both started from a state that no longer holds (an undo must not be followed
        by an edit that clears the redo stack). */
    void setState (const RhythmState& newState);
    void setFonts (const FontSet& newFonts);
    /** The report of the last stamp, shown until the state next changes. */
    void setStatusText (juce::String text);

    int dialAt (juce::Point<int> position) const;
    std::uint32_t displayMask() const noexcept;
    std::uint32_t displayAccentMask() const noexcept;
    int getDialValue (int dial) const noexcept;
    void setDialValue (int dial, int value);
    static juce::String dialEditName (int dial);
    static juce::String dialCaption (int dial);
    juce::String dialValueText (int dial) const;
    /** "E(5,16)": the hits shown over the steps. */
    juce::String formulaText() const;
    /** The preset name ("gaps of: " first with gaps set), empty when the state has none. */
    juce::String presetNameText() const;

    void emitStateEdit (const RhythmState& before, const juce::String& name);
    /** Sends a pending wheel burst now as one edit. */
    void flushWheelEdit();
    void openNumericEntry (int dial);
    void commitNumericEntry();
    void cancelNumericEntry();

    //============================================================================== juce::Component
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    juce::MouseCursor getMouseCursor() override;
    void paint (juce::Graphics&) override;
    void resized() override;

    juce::String getTooltip() override;
    void timerCallback() override;

    /** The tooltip of the element under a point; empty elsewhere. */
    juce::String tooltipAt (juce::Point<int> position) const;

private:
    bool nameAreaShown() const noexcept { return nameMode > 0 && nameArea.getWidth() > 0; }
    bool scaleAreaShown() const noexcept { return state.isScaleNoteMode() && scaleArea.getWidth() > 0; }
    void changed();
    void interactionDone();

    bool gestureAbandoned = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (QuorNoteRhythmPanel)
    JUCE_DECLARE_NON_COPYABLE (QuorNoteRhythmPanel)
};

/** The entry's text as a number: an optional minus, the digits up to the first other character;
    no digits read as 0. */
int parseRhythmEntry (const juce::String& text);
} // namespace quornote
