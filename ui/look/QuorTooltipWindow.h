// The editor's tooltip window: the tip of the component the pointer rests on, shown once the
// pointer has rested there a while and gone with a press, a wheel turn or the pointer leaving.
// A child of the component it shows tips over, which owns it and hands it the pointer's events.
#pragma once

#include "SharedTick.h"

#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>

namespace quornote
{
/** Learns where the pointer is only from the events its owner hands it, and counts the wait for
    the pointer's rest on the shared tick: while a tip shows and the pointer rests nothing runs,
    and nothing asks the display where the pointer is (the framework's tooltip window looks on
    two timers for as long as it exists). Tips are sized and drawn by the look and feel. */
class QuorTooltipWindow : public juce::Component,
                          private TickTimer
{
public:
    /** Added to `parent` as a hidden child; a tip waits for `delayMs` of rest before it shows. */
    QuorTooltipWindow (juce::Component& parent, int delayMs);
    ~QuorTooltipWindow() override;

    /** The pointer moved onto or over `component` (the parent or one inside it), at a point of
        the screen. A tip showing follows what the pointer is over at once; else the pointer's
        rest is waited for again. */
    void pointerMoved (juce::Component& component, juce::Point<int> screenPosition);
    /** A press, a wheel turn or the pointer leaving the parent: the tip goes and none waits. */
    void dismiss();

    /** Shows `tip` at once beside a point of the screen. */
    void displayTip (juce::Point<int> screenPosition, const juce::String& tip);
    void hideTip();

    /** The area of the parent (in its coordinates) no tip covers: a message being read there.
        A tip that would cover it is not shown; none when empty or unset. */
    std::function<juce::Rectangle<int>()> areaToKeepClear;
    /** The area to keep clear changed: a tip showing over it goes. */
    void areaToKeepClearChanged();

    /** The tip shown; empty when none is. */
    const juce::String& getTipShowing() const noexcept { return tipShowing; }
    /** Whether a tip waits for the pointer's rest (the only time this window runs anything). */
    bool isWaiting() const noexcept { return isTimerRunning(); }
    /** The tick that counts the wait; tests hold its clock. */
    SharedTick& getTick() noexcept { return getSharedTick(); }

    /** After a tip went, another within this time shows without the wait, as the pointer moves
        from one control to the next. */
    static constexpr double quickFollowMs = 500.0;

    void paint (juce::Graphics&) override;

private:
    void timerCallback() override;
    /** The tip `component` gives now: none while a button is held or a modal component blocks it. */
    static juce::String tipFor (juce::Component& component);
    /** Whether a tip at these bounds (in the parent) would cover the area kept clear. */
    bool wouldCoverKeptArea (juce::Rectangle<int> tipBounds) const;

    int delayMs;
    juce::Component::SafePointer<juce::Component> under;
    juce::Point<int> pointerAt;
    juce::String tipShowing, lastTip;
    double hiddenAt = -1.0e12;

    JUCE_DECLARE_NON_COPYABLE (QuorTooltipWindow)
};
} // namespace quornote
