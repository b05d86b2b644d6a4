// The shared tick: timers of every period on one wake-up, polls that slow down to the rest period
// once nothing moves and follow again at their own when something does.
#include "ui/look/SharedTick.h"

#include <gtest/gtest.h>

#include <memory>

namespace shared_tick_test
{
using quornote::SharedTick;
using quornote::TickTimer;

namespace
{
struct CountingTimer : TickTimer
{
    int calls = 0;
    std::function<void()> onTick;
    void timerCallback() override
    {
        ++calls;
        if (onTick)
            onTick();
    }
};

/** Timers on a tick whose clock the test moves; `run` steps the clock as the tick's own period
    would and ticks. */
struct TickRig
{
    double now = 1000.0;
    CountingTimer first;

    TickRig() { tick().clock = [this] { return now; }; }
    SharedTick& tick() { return first.getSharedTick(); }

    void run (double milliseconds)
    {
        for (const double end = now + milliseconds; now < end;)
        {
            const int period = tick().getTickPeriod();
            if (period == 0)
                break;
            now += period;
            tick().tick();
        }
    }
};
} // namespace

TEST (SharedTick, TimersOfEveryPeriodRunOnTheSameTick)
{
    TickRig r;
    CountingTimer slower;
    r.first.startTimer (16);
    slower.startTimer (33);
    EXPECT_EQ (r.tick().getTickPeriod(), 16);
    EXPECT_EQ (slower.getTimerInterval(), 33);

    r.run (1600);
    EXPECT_NEAR (r.first.calls, 100, 2);
    EXPECT_NEAR (slower.calls, 50, 2) << "a 33 ms timer runs on every other 16 ms tick";

    r.first.stopTimer();
    EXPECT_EQ (r.tick().getTickPeriod(), 33);
    slower.stopTimer();
    EXPECT_EQ (r.tick().getTickPeriod(), 0) << "nothing runs: the tick stops";
}

TEST (SharedTick, PollsFollowAtTheirPeriodWhileSomethingMovesAndRestOtherwise)
{
    TickRig r;
    r.first.setPollsAtRest (true);
    r.first.startTimer (33);
    EXPECT_EQ (r.tick().getTickPeriod(), SharedTick::restPeriodMs);

    r.run (1000);
    EXPECT_NEAR (r.first.calls, 1000 / SharedTick::restPeriodMs, 1);

    r.first.calls = 0;
    r.first.wakeTick();
    EXPECT_EQ (r.tick().getTickPeriod(), 33);
    r.run (SharedTick::wakeHoldMs);
    EXPECT_NEAR (r.first.calls, SharedTick::wakeHoldMs / 33, 2);

    // Nothing moved since: back to the rest period.
    r.run (200);
    EXPECT_EQ (r.tick().getTickPeriod(), SharedTick::restPeriodMs);

    // A poll that keeps finding movement keeps the tick awake.
    r.first.calls = 0;
    r.first.onTick = [&r] { r.first.wakeTick(); };
    r.first.wakeTick();
    r.run (5000);
    EXPECT_EQ (r.tick().getTickPeriod(), 33);
    EXPECT_NEAR (r.first.calls, 5000 / 33, 3);
}

TEST (SharedTick, AnAnimationRunsAtItsPeriodWhetherOrNotAnythingElseMoves)
{
    TickRig r;
    r.first.startTimer (16);
    r.run (3 * SharedTick::wakeHoldMs);
    EXPECT_FALSE (r.tick().isAwake());
    EXPECT_EQ (r.tick().getTickPeriod(), 16);
    EXPECT_NEAR (r.first.calls, 3 * SharedTick::wakeHoldMs / 16, 2);
}

TEST (SharedTick, ACallbackMayStopStartOrDeleteTimers)
{
    TickRig r;
    auto doomed = std::make_unique<CountingTimer>();
    CountingTimer late;
    r.first.onTick = [&]
    {
        doomed.reset();
        r.first.stopTimer();
        late.startTimer (16);
    };
    r.first.startTimer (16);
    doomed->startTimer (16);

    r.run (16);
    EXPECT_EQ (doomed, nullptr);
    EXPECT_FALSE (r.first.isTimerRunning());
    EXPECT_EQ (late.calls, 0) << "a timer started during a tick waits for the next";
    r.run (16);
    EXPECT_EQ (late.calls, 1);
    EXPECT_EQ (r.first.calls, 1);
}
} // namespace shared_tick_test
