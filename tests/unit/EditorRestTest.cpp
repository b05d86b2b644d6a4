// An editor at rest does nothing: once nothing moves, its timers run only at the shared tick's rest
// period; playback, the user's keys and clicks and a panel's own animation bring them back to
// their own periods, and they rest again when the movement ends.
#include "EditorHarness.h"
#include "GuiEvents.h"

#include <gtest/gtest.h>

namespace editor_rest_test
{
using quornote::SharedTick;
using testing_support::EditorHarness;

namespace
{
/** An open editor, and the shared tick that serves its timers. */
struct RestRig
{
    RestRig()
    {
        harness.processor.setWelcomeShown (false);
        harness.processor.setLastSeenVersion ("0.3.1");
        harness.open();
    }

    SharedTick& tick() { return inside (*harness.editor).patternEditor.getSharedTick(); }
    bool resting() { return ! tick().isAwake() && tick().getTickPeriod() == SharedTick::restPeriodMs; }
    void settle() { harness.pumpUntil ([this] { return resting(); }); }

    EditorHarness harness;
};
} // namespace

TEST (EditorRest, OnceNothingMovesTheTimersRunOnlyAtTheRestPeriod)
{
    RestRig r;
    r.settle();
    EXPECT_TRUE (r.resting()) << "the tick runs every " << r.tick().getTickPeriod() << " ms";

    // The polls keep their periods for when something moves.
    EXPECT_EQ (inside (*r.harness.editor).transportPoll.getTimerInterval(), 33);
    EXPECT_EQ (inside (*r.harness.editor).patternEditor.getTimerInterval(), 16);
}

TEST (EditorRest, PlaybackBringsTheGridsTickBackAndItsEndLetsTheEditorRest)
{
    RestRig r;
    r.settle();
    ASSERT_TRUE (r.resting());

    // The audio thread starts playing (as the host's transport would): the next look at rest sees it.
    auto& state = r.harness.processor.getPlaybackState();
    state.sequenceSlot.store (0);
    state.row.store (0);
    state.playing.store (true);
    r.harness.pumpUntil ([&r] { return r.tick().getTickPeriod() == 16; });
    EXPECT_EQ (r.tick().getTickPeriod(), 16);
    EXPECT_TRUE (r.tick().isAwake());

    state.playing.store (false);
    r.settle();
    EXPECT_TRUE (r.resting());
}

TEST (EditorRestOnDesktop, TheUsersKeysWakeThePolls)
{
    RestRig r;
    r.harness.showOnDesktop();
    r.settle();
    ASSERT_TRUE (r.resting());

    r.harness.pressKey (juce::KeyPress (juce::KeyPress::downKey));
    EXPECT_TRUE (r.tick().isAwake());
    EXPECT_LT (r.tick().getTickPeriod(), SharedTick::restPeriodMs);

    r.settle();
    EXPECT_TRUE (r.resting());
}
} // namespace editor_rest_test
