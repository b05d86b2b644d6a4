// Groups a drag or a burst of wheel notches on one value into one undoable change: every
// intermediate value is shown at once, the start and end are committed once. Owned by a panel.
#pragma once

#include "SharedTick.h"
#include <cstdint>
#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>

namespace quornote
{
class ValueDragSession
{
public:
    std::function<void (int)> onChange;
    std::function<void (int, int)> onCommit;   // (start, end), once per run that changed the value
    std::function<int (int)> clamp;
    int idleCommitMs = 350;

    bool active = false;
    bool dragging = false;
    int startValue = 0;
    int currentValue = 0;
    std::int64_t lastNudgeTime = 0;

    /** One wheel notch; opens a wheel run from `initialValue` when none is open. */
    void nudge (int delta, std::int64_t timeStamp, int initialValue);

    /** Commits any open run, then opens a drag at the value. */
    void begin (int value);

    /** A new value during a drag; ignored at any other time. */
    void update (int value);

    /** Ends an open run; reports it when its value moved. */
    void commit();

    /** As commit, for a run the owner knows to be open. */
    void finish();

private:
    int clamped (int v) const     { return clamp ? clamp (v) : v; }
};

/** One editable value: how to read, clamp, preview and commit it, and its step sizes. */
struct ValueBinding
{
    std::function<int()> getValue;
    std::function<int (int)> clamp;
    std::function<void (int, int)> commit;
    std::function<void (int)> preview;
    float dragPixelsPerStep[2] { 3.0f, 9.0f };   // plain, with Shift
    int wheelStep[2] { 1, 1 };                   // plain, with Shift
};

/** The wheel and drag handler of a panel: one session, switched to whichever value is under the
    mouse; a wheel run ends when the target changes or after idleCommitMs without a notch, a drag
    run when the mouse is released. */
class WheelEditSession : private quornote::TickTimer
{
public:
    WheelEditSession();
    /** An open run is dropped, not committed: the owner decides what its preview leaves behind. */
    ~WheelEditSession() override;

    /** A wheel event over target `targetId`; a zero vertical delta is ignored. Starts the
        session's own idle timer. */
    void wheel (int targetId, const ValueBinding& binding, float deltaY, bool shiftHeld);

    /** A wheel notch that edits only while Alt is held; false, changing nothing, without Alt or
        without vertical movement. Ends no run by itself: the owner's timer calls finishIfIdle. */
    bool wheelStep (int targetId, bool altHeld, bool shiftHeld, float wheelDeltaY, const ValueBinding& binding,
                    juce::uint32 nowMs);

    /** A mouse-down on a value: commits any open run and arms a drag of this binding. */
    void beginDrag (int targetId, juce::Point<int> downPos, const ValueBinding& binding);

    /** The mouse moved with the button down. Nothing happens until it has travelled
        dragThreshold pixels either way with the left button; from then on right and up raise
        the value by one step per pixelsPerStep. False while the session is not armed. */
    bool dragTo (juce::Point<int> position, bool leftButtonDown, bool shiftHeld);

    /** The mouse was released: a live drag is committed, and the session disarms. */
    void release();

    /** Ends an open wheel run that has been idle for idleCommitMs (the timer calls this). */
    void finishIfIdle (std::int64_t nowMs);

    /** Forgets the open run and the armed drag without committing them. */
    void abandon();

    /** An open run that is a wheel run, not a drag. */
    bool hasOpenWheelRun() const noexcept   { return session.active && ! session.dragging; }

    int dragThreshold = 4;
    ValueDragSession session;
    ValueBinding binding;
    int target = -1;
    bool armed = false;
    bool dragging = false;
    int dragStartValue = 0;
    int downX = 0, downY = 0;

    /** Millisecond clock; tests replace it. */
    std::function<std::int64_t()> now;

private:
    void timerCallback() override;
    void install (int targetId, const ValueBinding& newBinding);
};
} // namespace quornote
