// The sequence preview player: timed notes through a sender, progress and end, stop and restart.
#include "ui/editor/SequencePreviewPlayer.h"

#include <gtest/gtest.h>

namespace sequence_preview_player_test
{
using quornote::SequencePreviewPlayer;

namespace
{
// Puts the player on a hand-driven clock and writes notes, progress and the end into one log as
// text, so a test can compare their order as well as their content.
struct PreviewRig
{
    // In milliseconds. It starts at 1000 and not at 0, so the player has to measure from the
    // moment of its start.
    double clock = 1000.0;
    // Before the player: the player's destructor still sends its note-offs into the log.
    juce::StringArray log;
    SequencePreviewPlayer player;

    // The callbacks capture this, so a rig has to stay where it was constructed.
    PreviewRig()
    {
        player.now = [this] { return clock; };
        player.onProgress = [this] (double p) { log.add ("progress " + juce::String (p, 2)); };
        player.onFinished = [this] { log.add ("finished"); };
    }

    SequencePreviewPlayer::NoteSender sender()
    {
        return [this] (int instrument, int note, float velocity, bool on)
        {
            log.add (juce::String (on ? "on " : "off ") + juce::String (instrument) + ":" + juce::String (note)
                     + " " + juce::String (velocity, 2));
        };
    }

    // Seconds count from the rig's starting clock, not from the previous call: 0.25 sets the clock
    // to 1250. The tick is called directly, so no message loop has to run.
    void at (double seconds)
    {
        clock = 1000.0 + seconds * 1000.0;
        player.timerCallback();
    }
};
} // namespace

TEST (SequencePreviewPlayer, OneNoteSoundsAtOnceAndEndsOnTime)
{
    PreviewRig r;
    // The event's fields are start, instrument, note, velocity and duration, with times in
    // seconds. An event at 0.0 is sent inside start(), before the first timer tick.
    r.player.start ({ { 0.0, 2, 60, 0.8f, 0.25 } }, r.sender());
    EXPECT_TRUE (r.player.isRunning());
    EXPECT_TRUE (r.player.isTimerRunning());
    EXPECT_EQ (r.player.getTimerInterval(), 10);
    EXPECT_EQ (r.log, juce::StringArray ({ "on 2:60 0.80", "progress 0.00" }));

    r.log.clear();
    // Progress is elapsed time over the whole length: 0.24 / 0.25 = 0.96.
    r.at (0.24);
    EXPECT_EQ (r.log, juce::StringArray ("progress 0.96"));

    r.log.clear();
    // The last tick releases the note, reports its own progress, then the end reports 1.00 once
    // more before finishing.
    r.at (0.25);
    EXPECT_EQ (r.log, juce::StringArray ({ "off 2:60 0.00", "progress 1.00", "progress 1.00", "finished" }));
    EXPECT_FALSE (r.player.isRunning());
    EXPECT_FALSE (r.player.isTimerRunning());
}

TEST (SequencePreviewPlayer, EventsPlayInStartOrder)
{
    PreviewRig r;
    // Handed over in reverse. The tick at 0.15 finds only note 62 due, and the one at 0.25 finds
    // note 64.
    r.player.start ({ { 0.2, 0, 64, 1.0f, 0.1 }, { 0.1, 0, 62, 1.0f, 0.1 } }, r.sender());
    r.log.clear();
    r.at (0.15);
    r.at (0.25);
    juce::StringArray notes;
    for (const auto& line : r.log)
        if (line.startsWith ("on"))
            notes.add (line);
    EXPECT_EQ (notes, juce::StringArray ({ "on 0:62 1.00", "on 0:64 1.00" }));
}

TEST (SequencePreviewPlayer, StopReleasesEachSoundingNoteOnceWithoutAFinalProgress)
{
    PreviewRig r;
    r.player.start ({ { 0.0, 1, 60, 1.0f, 1.0 }, { 0.0, 1, 64, 1.0f, 1.0 } }, r.sender());
    r.log.clear();
    r.player.stop();
    EXPECT_EQ (r.log, juce::StringArray ({ "off 1:60 0.00", "off 1:64 0.00", "finished" }));

    r.log.clear();
    // Stopping an idle player must not report the end a second time.
    r.player.stop();
    EXPECT_TRUE (r.log.isEmpty());
}

TEST (SequencePreviewPlayer, StartWhilePlayingReleasesTheOldPreviewFirst)
{
    PreviewRig r;
    r.player.start ({ { 0.0, 1, 60, 1.0f, 1.0 } }, r.sender());
    r.log.clear();
    r.player.start ({ { 0.0, 3, 70, 1.0f, 1.0 } }, r.sender());
    // Guards the three index reads below; progress entries may follow them.
    ASSERT_GE (r.log.size(), 3);
    EXPECT_EQ (r.log[0], "off 1:60 0.00");
    EXPECT_EQ (r.log[1], "finished");
    EXPECT_EQ (r.log[2], "on 3:70 1.00");
}

TEST (SequencePreviewPlayer, NothingToPlayLeavesItIdle)
{
    PreviewRig r;
    // An empty list and an empty sender are both turned away without even a "finished", so a
    // caller cannot wait for one.
    r.player.start ({}, r.sender());
    r.player.start ({ { 0.0, 1, 60, 1.0f, 1.0 } }, {});
    EXPECT_FALSE (r.player.isRunning());
    EXPECT_TRUE (r.log.isEmpty());
}

TEST (SequencePreviewPlayer, NegativeDurationsReleaseOnTheTickTheyStart)
{
    PreviewRig r;
    // Negative durations count as zero, so the whole length is 0.5 and the first tick reports
    // 0.00. Each note still gets its on before its off.
    r.player.start ({ { 0.0, 0, 60, 1.0f, -1.0 }, { 0.5, 0, 62, 1.0f, -2.0 } }, r.sender());
    EXPECT_EQ (r.log, juce::StringArray ({ "on 0:60 1.00", "off 0:60 0.00", "progress 0.00" }));
    r.log.clear();
    r.at (0.5);
    EXPECT_EQ (r.log, juce::StringArray ({ "on 0:62 1.00", "off 0:62 0.00", "progress 1.00", "progress 1.00", "finished" }));
}

TEST (SequencePreviewPlayer, DestructionSendsTheNoteOffs)
{
    juce::StringArray log;
    {
        // The inner scope ends the player while the five-second note still sounds. The log lives
        // outside it because the sender writes there during destruction.
        SequencePreviewPlayer player;
        player.start ({ { 0.0, 0, 60, 1.0f, 5.0 } }, [&log] (int, int note, float, bool on) { log.add ((on ? "on " : "off ") + juce::String (note)); });
    }
    EXPECT_EQ (log, juce::StringArray ({ "on 60", "off 60" }));
}
} // namespace sequence_preview_player_test
