// One message-thread timer for every panel that animates or polls, and the timers it serves. A
// panel's animation runs at its own period while it moves; a poll runs at its own period while
// anything moves and, at rest, only as often as the rest period, all on the same wake-up.
// Process-wide: created by the first timer and gone with the last.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace quornote
{
class TickTimer;

class SharedTick : private juce::Timer
{
public:
    /** How often a poll looks while nothing moves: what changes without telling the editor (the
        audio thread, the host) shows within this time. */
    static constexpr int restPeriodMs = 100;

    /** How long polls keep their own periods after the last movement. */
    static constexpr int wakeHoldMs = 1500;

    SharedTick();
    ~SharedTick() override;

    /** Something moved (input, a changed value, playback, an animation): the polls follow at their
        own periods until nothing has moved for a while. */
    void wake();
    bool isAwake() const;

    /** The period the underlying timer runs at; 0 when it is stopped. */
    int getTickPeriod() const noexcept { return getTimerInterval(); }

    /** Calls the timers that are due, as the underlying timer does. */
    void tick();

    /** The millisecond clock; tests replace it. */
    std::function<double()> clock;

private:
    friend class TickTimer;
    void add (TickTimer&);
    void remove (TickTimer&) noexcept;
    int effectivePeriod (const TickTimer&, bool awake) const noexcept;
    /** Runs the underlying timer at the shortest period a running timer needs, or stops it. */
    void update();
    void timerCallback() override { tick(); }

    std::vector<TickTimer*> running;
    double awakeUntil = 0.0;

    JUCE_DECLARE_NON_COPYABLE (SharedTick)
};

/** A timer with the interface of juce::Timer whose callbacks come from the shared tick. As a poll
    (setPollsAtRest) it also runs while nothing moves, at the rest period. Message thread only. */
class TickTimer
{
public:
    TickTimer() = default;
    virtual ~TickTimer();

    virtual void timerCallback() = 0;

    /** Starts, or restarts the countdown of, a timer with this period. */
    void startTimer (int periodMs);
    void stopTimer() noexcept;
    bool isTimerRunning() const noexcept { return period > 0; }

    /** The period while something moves. */
    int getTimerInterval() const noexcept { return period; }

    void setPollsAtRest (bool shouldPoll) noexcept { pollAtRest = shouldPoll; }
    bool pollsAtRest() const noexcept { return pollAtRest; }

    /** Tells the shared tick that something moved. */
    void wakeTick() { shared->wake(); }
    SharedTick& getSharedTick() noexcept { return *shared; }

private:
    friend class SharedTick;
    juce::SharedResourcePointer<SharedTick> shared;
    int period = 0;
    bool pollAtRest = false;
    double nextDue = 0.0;

    JUCE_DECLARE_NON_COPYABLE (TickTimer)
};

} // namespace quornote
