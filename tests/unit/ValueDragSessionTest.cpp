/*
 * Drives the value-edit sessions by hand and records what they report. A session reports steps as
 * previews and then one commit of start and end for the whole run, whether it came from a drag
 * (begin, update, commit) or from wheel notches. The wheel session also decides when a run ends:
 * on another target, or after enough idle time by a clock the test controls.
 */
#include <gtest/gtest.h>

#include "ui/look/ValueDragSession.h"

namespace value_drag_session_test
{
using namespace quornote;

namespace
{
struct Recorder
{
    std::vector<int> changes;
    std::vector<std::pair<int, int>> commits;

    // The callbacks keep a pointer to this recorder, so it must stay in place while the session
    // can call them.
    void attach (ValueDragSession& s)
    {
        s.onChange = [this] (int v) { changes.push_back (v); };
        s.onCommit = [this] (int a, int b) { commits.emplace_back (a, b); };
    }
};
}

TEST (ValueDragSession, WheelNotchesAreClampedAndCommittedOnce)
{
    ValueDragSession s;
    Recorder r;
    r.attach (s);
    s.clamp = [] (int v) { return juce::jlimit (0, 6, v); };

    for (int i = 0; i < 3; ++i)
        s.nudge (1, 100 + i, 5);
    s.commit();

    // The first notch takes 5 to 6 and the others are held there, yet each still reports a change.
    EXPECT_EQ (r.changes, (std::vector<int> { 6, 6, 6 }));
    EXPECT_EQ (r.commits, (std::vector<std::pair<int, int>> { { 5, 6 } }));
}

TEST (ValueDragSession, ARunThatReturnsToItsStartCommitsNothing)
{
    ValueDragSession s;
    Recorder r;
    r.attach (s);
    s.nudge (1, 0, 10);
    s.nudge (-1, 1, 10);
    s.commit();
    EXPECT_EQ (r.changes.size(), 2u);
    EXPECT_TRUE (r.commits.empty());
}

TEST (ValueDragSession, UpdateOutsideADragIsIgnored)
{
    ValueDragSession s;
    Recorder r;
    r.attach (s);
    s.update (7);
    EXPECT_TRUE (r.changes.empty());

    s.nudge (1, 0, 3);
    // The open wheel run is no drag, so 9 is dropped and only 3 + 1 is reported.
    s.update (9);
    EXPECT_EQ (r.changes, (std::vector<int> { 4 }));
}

TEST (ValueDragSession, BeginCommitsAnOpenWheelRunFirst)
{
    ValueDragSession s;
    Recorder r;
    r.attach (s);
    s.nudge (2, 0, 1);
    s.begin (20);
    EXPECT_EQ (r.commits, (std::vector<std::pair<int, int>> { { 1, 3 } }));
    EXPECT_TRUE (s.dragging);

    s.update (21);
    s.update (25);
    s.commit();
    s.commit();
    EXPECT_EQ (r.commits, (std::vector<std::pair<int, int>> { { 1, 3 }, { 20, 25 } }));
}

TEST (WheelEditSession, ABurstOfNotchesIsOneCommitAndANewTargetStartsAnother)
{
    WheelEditSession wheel;
    std::int64_t clock = 1000;
    wheel.now = [&] { return clock; };

    int a = 10, b = 50;
    std::vector<std::pair<int, int>> commitsA, commitsB;
    ValueBinding bindA, bindB;
    bindA.getValue = [&] { return a; };
    bindA.preview = [&] (int v) { a = v; };
    bindA.commit = [&] (int s, int e) { commitsA.emplace_back (s, e); };
    bindA.clamp = [] (int v) { return juce::jlimit (0, 99, v); };
    bindB = bindA;
    bindB.getValue = [&] { return b; };
    bindB.preview = [&] (int v) { b = v; };
    bindB.commit = [&] (int s, int e) { commitsB.emplace_back (s, e); };
    // The last argument of wheel() selects this entry, so one notch down takes b from 50 to 40.
    bindB.wheelStep[1] = 10;

    for (int i = 0; i < 4; ++i, clock += 40)
        wheel.wheel (1, bindA, 1.0f, false);
    wheel.wheel (1, bindA, 0.0f, false);   // no movement, no notch
    EXPECT_EQ (a, 14);
    EXPECT_TRUE (commitsA.empty()) << "still inside the run";

    wheel.wheel (2, bindB, -1.0f, true);
    EXPECT_EQ (commitsA, (std::vector<std::pair<int, int>> { { 10, 14 } }));
    EXPECT_EQ (b, 40);

    // The last notch came at 1160: after 100 ms the run is still open, after 350 ms it is closed.
    wheel.finishIfIdle (clock + 100);
    EXPECT_TRUE (commitsB.empty());
    wheel.finishIfIdle (clock + 350);
    EXPECT_EQ (commitsB, (std::vector<std::pair<int, int>> { { 50, 40 } }));
}
} // namespace value_drag_session_test
