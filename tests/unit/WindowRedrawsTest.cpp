// How often the program's windows are drawn: at the display's rate while something in a window
// asks for repaints, slowly once nothing has for a while, and at once again when something does.
#include "DisplayInput.h"
#include "platform/desktop/WindowRedraws.h"

#include <gtest/gtest.h>

namespace redraws = platform::windowRedraws;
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
    HeldClock() { redraws::clock = [this] { return now; }; }
    ~HeldClock() { redraws::clock = [] { return juce::Time::getMillisecondCounterHiRes(); }; }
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
    return peer != nullptr ? redraws::getPeriodMs (*peer) : -1;
}
} // namespace

TEST (WindowRedrawsOnDesktop, AWindowAtRestIsDrawnSlowlyAndARepaintBringsTheDisplaysRateBack)
{
    HeldClock clock;
    CountedPaints window;
    show (window);
    ASSERT_TRUE (pumpUntilHolds ([&] { return window.paints > 0; }));

    const int displayPeriod = periodOf (window);
    ASSERT_GT (displayPeriod, 0);
    EXPECT_LT (displayPeriod, redraws::quietPeriodMs);
    EXPECT_GE (displayPeriod, 1000 / 60) << "a display that names no rate is drawn at most 60 times a second";

    // Nothing asked for a while: the next tick slows the window down.
    clock.now += redraws::quietAfterMs + 1;
    ASSERT_TRUE (pumpUntilHolds ([&] { return periodOf (window) == redraws::quietPeriodMs; }));

    // A repaint asked anywhere in the window brings the display's rate back before it is drawn.
    const int paintsBefore = window.paints;
    window.inner.repaint();
    EXPECT_EQ (periodOf (window), displayPeriod);
    EXPECT_TRUE (pumpUntilHolds ([&] { return window.paints > paintsBefore; }));

    // Asked again and again (an animation), it keeps the rate; quiet again once the asking stops.
    for (int frame = 0; frame < 10; ++frame)
    {
        clock.now += 100.0;
        window.repaint();
        testing_support::pumpMessages();
        EXPECT_EQ (periodOf (window), displayPeriod);
    }
    clock.now += redraws::quietAfterMs + 1;
    EXPECT_TRUE (pumpUntilHolds ([&] { return periodOf (window) == redraws::quietPeriodMs; }));
}

TEST (WindowRedrawsOnDesktop, AWindowShownAgainIsPacedAgainAndOneThatBuffersItselfIsLeftAlone)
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
    clock.now += redraws::quietAfterMs + 1;
    EXPECT_TRUE (pumpUntilHolds ([&] { return periodOf (window) == redraws::quietPeriodMs; }));

    // A top component with its own picture of itself keeps the framework's pacing, and is drawn.
    CountedPaints buffered;
    buffered.setBufferedToImage (true);
    show (buffered);
    EXPECT_TRUE (pumpUntilHolds ([&] { return buffered.paints > 0; }));
    EXPECT_EQ (periodOf (buffered), 0);

    // A window painted as a child (its watch left on it) is painted as it was.
    window.removeFromDesktop();
    buffered.addAndMakeVisible (window);
    const int paintsBefore = window.paints;
    buffered.repaint();
    EXPECT_TRUE (pumpUntilHolds ([&] { return window.paints > paintsBefore; }));
    buffered.removeChildComponent (&window);
}
