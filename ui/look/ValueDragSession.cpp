/*
 * Groups wheel notches and drags into runs: each step is previewed through onChange, and a run
 * that ends on a different value reports its start and end through onCommit. WheelEditSession
 * commits the open run before it installs another binding, because the session's callbacks still
 * belong to the old target. A drag goes through beginDrag, dragTo and release; a wheel run ends on
 * a target change, a new drag or finishIfIdle.
 */
#include "ValueDragSession.h"

#include <cmath>
#include <cstdlib>

namespace quornote
{
void ValueDragSession::nudge (int delta, std::int64_t timeStamp, int initialValue)
{
    if (! active)
    {
        // Only the notch that opens a run uses initialValue; later ones add to currentValue.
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
    // Cleared before onCommit, so a callback that calls commit() finds no open run.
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

void WheelEditSession::install (int targetId, const ValueBinding& newBinding)
{
    target = targetId;
    binding = newBinding;
    session.clamp = binding.clamp;
    session.onCommit = binding.commit;
    session.onChange = binding.preview;
}

void WheelEditSession::wheel (int targetId, const ValueBinding& newBinding, float deltaY, bool shiftHeld)
{
    if (deltaY == 0.0f)
        return;

    // While a run on the same target is open, newBinding is ignored and the installed one stays.
    if (! session.active || targetId != target)
    {
        session.commit();
        install (targetId, newBinding);
    }

    const int step = binding.wheelStep[shiftHeld ? 1 : 0];
    session.nudge (deltaY > 0.0f ? step : -step, now(), binding.getValue ? binding.getValue() : 0);

    // Checks at a fifth of the idle time, 70 ms for the default 350. A running timer is not
    // restarted, so steady notches cannot put the check off.
    if (! isTimerRunning())
        startTimer (juce::jmax (10, session.idleCommitMs / 5));
}

bool WheelEditSession::wheelStep (int targetId, bool altHeld, bool shiftHeld, float wheelDeltaY,
                                  const ValueBinding& newBinding, juce::uint32 nowMs)
{
    if (! altHeld || wheelDeltaY == 0.0f)
        return false;

    if (! session.active || targetId != target)
    {
        session.commit();
        install (targetId, newBinding);
    }

    const int step = binding.wheelStep[shiftHeld ? 1 : 0];
    session.nudge (wheelDeltaY > 0.0f ? step : -step, (std::int64_t) nowMs,
                   binding.getValue ? binding.getValue() : 0);
    return true;
}

void WheelEditSession::beginDrag (int targetId, juce::Point<int> downPos, const ValueBinding& newBinding)
{
    session.commit();
    install (targetId, newBinding);
    armed = true;
    dragging = false;
    downX = downPos.x;
    downY = downPos.y;
}

bool WheelEditSession::dragTo (juce::Point<int> position, bool leftButtonDown, bool shiftHeld)
{
    if (! armed)
        return false;

    const int dx = position.x - downX;
    if (! dragging)
    {
        // True although nothing has changed yet: the armed press already owns the movement.
        if (! leftButtonDown || (std::abs (dx) < dragThreshold && std::abs (position.y - downY) < dragThreshold))
            return true;

        dragging = true;
        dragStartValue = binding.getValue ? binding.getValue() : 0;
        session.begin (dragStartValue);
    }

    // The floor of 0.5 keeps a zero or negative setting from dividing by zero or reversing the
    // drag.
    const float perStep = juce::jmax (binding.dragPixelsPerStep[shiftHeld ? 1 : 0], 0.5f);
    // Counted from the press, not the last event: at 3 pixels a step, 10 right and 5 up give 15 /
    // 3 = 5 steps, and moving back undoes them.
    const auto steps = (int) std::nearbyint ((float) (dx + (downY - position.y)) / perStep);
    session.update (dragStartValue + steps);
    return true;
}

void WheelEditSession::release()
{
    // A wheel turn on another target may have replaced the drag's run; that one is left to end
    // when idle.
    if (armed && dragging && session.active && session.dragging)
        session.finish();

    armed = false;
    dragging = false;
}

void WheelEditSession::finishIfIdle (std::int64_t nowMs)
{
    if (hasOpenWheelRun() && nowMs - session.lastNudgeTime >= session.idleCommitMs)
        session.finish();

    if (! session.active)
        stopTimer();
}

void WheelEditSession::abandon()
{
    // Cleared directly, since commit() would report the change.
    session.active = session.dragging = false;
    armed = dragging = false;
    stopTimer();
}

void WheelEditSession::timerCallback()
{
    finishIfIdle (now());
}
} // namespace quornote
