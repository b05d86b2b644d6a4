#include "ui/look/SharedTick.h"

#include <algorithm>

namespace quornote
{

SharedTick::SharedTick()
    : clock ([] { return juce::Time::getMillisecondCounterHiRes(); })
{
}

SharedTick::~SharedTick()
{
    stopTimer();
}

void SharedTick::wake()
{
    const double now = clock();
    const bool wasAwake = now < awakeUntil;
    awakeUntil = now + wakeHoldMs;
    if (wasAwake)
        return;

    // A poll waiting out the rest period looks again within its own.
    for (auto* t : running)
        if (t->pollAtRest)
            t->nextDue = std::min (t->nextDue, now + t->period);
    update();
}

bool SharedTick::isAwake() const
{
    return clock() < awakeUntil;
}

int SharedTick::effectivePeriod (const TickTimer& t, bool awake) const noexcept
{
    return t.pollAtRest && ! awake ? std::max (t.period, restPeriodMs) : t.period;
}

void SharedTick::tick()
{
    const double now = clock();
    const bool awake = now < awakeUntil;

    // Half a tick early is on time: a 33 ms poll on a 16 ms tick runs every other one.
    const double early = 0.5 * (double) getTimerInterval();

    // A callback may stop, start or delete timers, this one or others: each is looked up again
    // before it is called, and one started meanwhile waits for the next tick.
    const auto due = running;
    for (auto* t : due)
    {
        if (std::find (running.begin(), running.end(), t) == running.end() || now + early < t->nextDue)
            continue;

        const int p = effectivePeriod (*t, awake);
        t->nextDue = now - t->nextDue > p ? now + p : t->nextDue + p;
        t->timerCallback();
    }

    update();
}

void SharedTick::add (TickTimer& t)
{
    if (std::find (running.begin(), running.end(), &t) == running.end())
        running.push_back (&t);
    update();
}

void SharedTick::remove (TickTimer& t) noexcept
{
    running.erase (std::remove (running.begin(), running.end(), &t), running.end());
    update();
}

void SharedTick::update()
{
    const bool awake = isAwake();
    int shortest = 0;
    for (const auto* t : running)
    {
        const int p = effectivePeriod (*t, awake);
        shortest = shortest == 0 ? p : std::min (shortest, p);
    }

    // Restarting the timer restarts its countdown: only a new period does.
    if (shortest == 0)
        stopTimer();
    else if (shortest != getTimerInterval())
        startTimer (shortest);
}

//==============================================================================
TickTimer::~TickTimer()
{
    stopTimer();
}

void TickTimer::startTimer (int periodMs)
{
    period = std::max (1, periodMs);
    nextDue = shared->clock() + period;
    shared->add (*this);
}

void TickTimer::stopTimer() noexcept
{
    if (period == 0)
        return;
    period = 0;
    shared->remove (*this);
}

} // namespace quornote
