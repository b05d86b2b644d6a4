// How often the program's windows are drawn: at the display's rate while something in a window
// asks for repaints, not at all once nothing has for a while, and at once again when something
// does or when the window system asks for a part of the window to be drawn again; a text field
// blinks its caret only while it has the keys, and text fields leave the pointer unwatched.
#include "DisplayAtoms.h"
#include "DisplayInput.h"

#include <gtest/gtest.h>

namespace window_redraws_test
{
namespace pacing = juce::LinuxRepaintPacing;
using testing_support::pumpUntilHolds;

namespace
{
struct CountedPaints : juce::Component
{
    CountedPaints()
    {
        addAndMakeVisible (inner);
        inner.setBounds (10, 10, 50, 50);
        setSize (200, 150);
    }

    void paint (juce::Graphics& g) override
    {
        ++paints;
        g.fillAll (juce::Colours::black);
    }

    juce::Component inner;
    int paints = 0;
};

/** A clock the test moves, put in place of the pacing's own for the test's length. */
struct HeldClock
{
    HeldClock() { pacing::clock = [this] { return now; }; }
    ~HeldClock() { pacing::clock = nullptr; }
    double now = 1000.0;
};

void show (juce::Component& window)
{
    window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    window.setVisible (true);
}

int periodOf (juce::Component& window)
{
    auto* peer = window.getPeer();
    return peer != nullptr ? pacing::getTimerPeriodMs (*peer) : -1;
}

/** Lets the pacing see that nothing was asked for longer than it waits, and waits until the
    window's timer has stopped. */
bool restUntilStopped (HeldClock& clock, juce::Component& window)
{
    clock.now += pacing::quietAfterMs + 1;
    return pumpUntilHolds ([&] { return periodOf (window) == 0; });
}
} // namespace

TEST (WindowRedrawsOnDesktop, AWindowAtRestIsNotDrawnAndARepaintBringsTheDisplaysRateBack)
{
    HeldClock clock;
    CountedPaints window;
    show (window);
    ASSERT_TRUE (pumpUntilHolds ([&] { return window.paints > 0; }));

    const int displayPeriod = periodOf (window);
    ASSERT_GT (displayPeriod, 0);
    EXPECT_GE (displayPeriod, 1000 / pacing::unnamedDisplayHz) << "a display that names no rate is drawn at most 60 times a second";

    // Nothing asked for a while: the next tick stops the window's timer.
    ASSERT_TRUE (restUntilStopped (clock, window));

    // A repaint asked anywhere in the window brings the display's rate back before it is drawn.
    const int paintsBefore = window.paints;
    window.inner.repaint();
    EXPECT_EQ (periodOf (window), displayPeriod);
    EXPECT_TRUE (pumpUntilHolds ([&] { return window.paints > paintsBefore; }));

    // Asked again and again (an animation), it keeps the rate; at rest again once the asking stops.
    for (int frame = 0; frame < 10; ++frame)
    {
        clock.now += 100.0;
        window.repaint();
        testing_support::pumpMessages();
        EXPECT_EQ (periodOf (window), displayPeriod);
    }
    EXPECT_TRUE (restUntilStopped (clock, window));
}

TEST (WindowRedrawsOnDesktop, WhatTheWindowSystemAsksIsDrawnWhileTheWindowRests)
{
    HeldClock clock;
    CountedPaints window;
    show (window);
    ASSERT_TRUE (pumpUntilHolds ([&] { return window.paints > 0; }));
    ASSERT_TRUE (restUntilStopped (clock, window));

    const int paintsBefore = window.paints;
    exposeWindow ((unsigned long) (juce::pointer_sized_int) window.getPeer()->getNativeHandle());
    EXPECT_TRUE (pumpUntilHolds ([&] { return window.paints > paintsBefore; }));
    EXPECT_TRUE (restUntilStopped (clock, window));
}

TEST (WindowRedrawsOnDesktop, AWindowShownAgainIsPacedAgainAndOneThatBuffersItselfIsPacedToo)
{
    HeldClock clock;
    CountedPaints window;
    show (window);
    ASSERT_TRUE (pumpUntilHolds ([&] { return window.paints > 0; }));
    EXPECT_GT (periodOf (window), 0);

    // Its peer goes and a new one comes: the new window is paced as the first was.
    window.removeFromDesktop();
    testing_support::pumpMessages();
    show (window);
    ASSERT_TRUE (pumpUntilHolds ([&] { return window.getPeer() != nullptr && periodOf (window) > 0; }));
    EXPECT_TRUE (restUntilStopped (clock, window));

    // A top component with its own picture of itself is drawn, rests, and is drawn when asked.
    CountedPaints buffered;
    buffered.setBufferedToImage (true);
    show (buffered);
    EXPECT_TRUE (pumpUntilHolds ([&] { return buffered.paints > 0; }));
    EXPECT_TRUE (restUntilStopped (clock, buffered));
    const int bufferedPaints = buffered.paints;
    buffered.repaint();
    EXPECT_GT (periodOf (buffered), 0);
    EXPECT_TRUE (pumpUntilHolds ([&] { return buffered.paints > bufferedPaints; }));

    // A window painted as a child is painted as it was.
    window.removeFromDesktop();
    buffered.addAndMakeVisible (window);
    const int paintsBefore = window.paints;
    buffered.repaint();
    EXPECT_TRUE (pumpUntilHolds ([&] { return window.paints > paintsBefore; }));
    buffered.removeChildComponent (&window);
}

namespace
{
struct TwoFields : juce::Component
{
    TwoFields()
    {
        setWantsKeyboardFocus (true);
        addAndMakeVisible (first);
        addAndMakeVisible (second);
        first.setBounds (10, 10, 120, 24);
        second.setBounds (150, 10, 120, 24);
        setSize (300, 60);
    }

    juce::TextEditor first, second;
};

/** Whether the field's caret is blinking: its blink timer (a private base of the caret, which is a
    child of the field's text) is running. */
bool blinks (juce::TextEditor& field)
{
    std::function<juce::CaretComponent* (juce::Component&)> caretIn = [&] (juce::Component& c) -> juce::CaretComponent*
    {
        if (auto* caret = dynamic_cast<juce::CaretComponent*> (&c))
            return caret;
        for (auto* child : c.getChildren())
            if (auto* caret = caretIn (*child))
                return caret;
        return nullptr;
    };
    auto* caret = caretIn (field);
    return caret != nullptr && ((juce::Timer*) caret)->isTimerRunning();
}
} // namespace

TEST (WindowRedrawsOnDesktop, OnlyTheTextFieldThatHasTheKeysBlinksItsCaret)
{
    TwoFields window;
    ASSERT_TRUE (testing_support::placeOnDesktop (window));
    EXPECT_FALSE (blinks (window.first));
    EXPECT_FALSE (blinks (window.second));

    testing_support::clickOnDisplay (window.first);
    ASSERT_TRUE (window.first.hasKeyboardFocus (false));
    EXPECT_TRUE (blinks (window.first));
    EXPECT_FALSE (blinks (window.second));

    testing_support::clickOnDisplay (window.second);
    ASSERT_TRUE (window.second.hasKeyboardFocus (false));
    EXPECT_FALSE (blinks (window.first)) << "the field that lost the keys rests";
    EXPECT_TRUE (blinks (window.second));

    window.removeFromDesktop();
}

TEST (WindowRedrawsOnDesktop, TextFieldsLeaveThePointerUnwatched)
{
    // While anything listens to every mouse event on the desktop, the desktop asks the display
    // where the pointer is from a timer of its own (a private base of it), ten times a second.
    const auto watchesThePointer = [] { return ((juce::Timer*) &juce::Desktop::getInstance())->isTimerRunning(); };
    ASSERT_FALSE (watchesThePointer());

    TwoFields window;
    ASSERT_TRUE (testing_support::placeOnDesktop (window));
    testing_support::clickOnDisplay (window.first);
    ASSERT_TRUE (window.first.hasKeyboardFocus (false));
    EXPECT_FALSE (watchesThePointer());

    window.removeFromDesktop();
}
} // namespace window_redraws_test
