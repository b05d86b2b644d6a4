#include "ValueDragSession.h"

namespace quornote
{
void ValueDragSession::nudge (int delta, std::int64_t timeStamp, int initialValue)
{
    if (! active)
    {
        active = true;
        dragging = false;
        startValue = currentValue = clamped (initialValue);
    }

    currentValue = clamped (currentValue + delta);
    lastNudgeTime = timeStamp;

    if (onChange)
        onChange (currentValue);
}

void ValueDragSession::begin (int value)
{
    commit();
    active = dragging = true;
    startValue = currentValue = clamped (value);

    if (onChange)
        onChange (currentValue);
}

void ValueDragSession::update (int value)
{
    if (! (active && dragging))
        return;

    currentValue = clamped (value);
    if (onChange)
        onChange (currentValue);
}

void ValueDragSession::commit()
{
    if (active)
        finish();
}

void ValueDragSession::finish()
{
    active = dragging = false;

    if (startValue != currentValue && onCommit)
        onCommit (startValue, currentValue);
}

//==============================================================================
WheelEditSession::WheelEditSession()
    : now ([] { return (std::int64_t) juce::Time::getMillisecondCounterHiRes(); })
{
}

WheelEditSession::~WheelEditSession()
{
    stopTimer();
}

void WheelEditSession::wheel (int targetId, const ValueBinding& binding, float deltaY, bool shiftHeld)
{
    if (deltaY == 0.0f)
        return;

    if (! session.active || targetId != currentTarget)
    {
        session.commit();
        currentTarget = targetId;
        session.clamp = binding.clamp;
        session.onCommit = binding.commit;
        session.onChange = binding.preview;
    }

    const int step = binding.wheelStep[shiftHeld ? 1 : 0];
    session.nudge (deltaY > 0.0f ? step : -step, now(), binding.getValue ? binding.getValue() : 0);

    if (! isTimerRunning())
        startTimer (juce::jmax (10, session.idleCommitMs / 5));
}

void WheelEditSession::finishIfIdle (std::int64_t nowMs)
{
    if (session.active && ! session.dragging && nowMs - session.lastNudgeTime >= session.idleCommitMs)
        session.finish();

    if (! session.active)
        stopTimer();
}

void WheelEditSession::finishNow()
{
    session.commit();
    stopTimer();
}

void WheelEditSession::timerCallback()
{
    finishIfIdle (now());
}
} // namespace quornote
