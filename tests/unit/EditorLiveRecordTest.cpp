// Live record and program-change follow through the real processor and editor: MIDI fed to the
// processor's blocks reaches the grid on the editor's poll.
#include "EditorHarness.h"
#include "ProcessorInternals.h"
#include "InstrumentSongs.h"
#include "edits/PatternCommands.h"

#include <gtest/gtest.h>

namespace editor_live_record_test
{
using testing_support::EditorHarness;

namespace
{
// Fixture that drives a real processor and editor by hand. MIDI enters through processBlock, and
// the editor acts on it only when a test calls poll(), so each test decides when the audio side
// and the editor side take their turn.
struct EditorLiveRecord : ::testing::Test
{
    EditorHarness h;
    // A reference into h, so h must stay declared above it: members are initialised in declaration
    // order.
    QuorNoteAudioProcessor& p = h.processor;
    QuorNoteEditor* e = nullptr;
    juce::AudioBuffer<float> buffer { 2, 512 };

    void SetUp() override
    {
        p.setSong (testsongs::defaultSongWithInstruments (3), false);
        p.setRateAndBufferSizeDetails (44100.0, 512);   // as a host does before preparing
        p.prepareToPlay (44100.0, 512);
        e = &h.open();
        inside (*e).programChangePoll.stopTimer();   // the test runs the poll itself
    }

    void block (juce::MidiBuffer midi = {})
    {
        // The buffer is reused by every block, so the last block's output is cleared before it can
        // go in as input.
        buffer.clear();
        p.processBlock (buffer, midi);
    }

    // One block is 512 samples at 44100 Hz, about 11.6 ms of song time.
    void blocks (int count)
    {
        for (int i = 0; i < count; ++i)
            block();
    }

    // Each message gets a block of its own at sample 0, so two sends in a row are 512 samples
    // apart, not simultaneous.
    void send (const juce::MidiMessage& message)
    {
        juce::MidiBuffer midi;
        midi.addEvent (message, 0);
        block (midi);
    }

    void poll() { inside (*e).programChangePoll.timerCallback(); }

    /** The first row of pattern 0 whose first cell holds the note, or -1. */
    int rowOf (int note) const
    {
        // Only the first lane is searched, so a chord's second note is not found here.
        const auto& pattern = p.getSong().patterns[0];
        for (int row = 0; row < pattern.getNumRows(); ++row)
            if (pattern.getCell (row, 0).note == note)
                return row;
        return -1;
    }
};
} // namespace

TEST_F (EditorLiveRecord, NotesPlayedAlongTheSongAreWrittenAtThePlayPositionOnThePoll)
{
    inside (*e).patternEditor.setRecordQuantize (1);
    liveInside (p).midiRecordArmed = true;
    liveInside (p).transportPlaying = true;
    // 25 blocks are 12800 samples, about 290 ms: enough to leave row 0, which the assertion on
    // playRow confirms.
    blocks (25);
    ASSERT_TRUE (p.getPlaybackState().playing.load());
    const int playRow = p.getPlaybackState().row.load();
    ASSERT_GT (playRow, 0);

    send (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127));
    EXPECT_EQ (rowOf (60), -1);   // nothing is written on the audio thread
    poll();
    const int noteRow = rowOf (60);
    // playRow was read before the note's own block ran, so the note may land on that row or on the
    // next.
    EXPECT_GE (noteRow, playRow);
    EXPECT_LE (noteRow, playRow + 1);
    EXPECT_EQ (p.getSong().patterns[0].getCell (noteRow, 0).instrument, 1);
    EXPECT_EQ (p.getSong().patterns[0].getCell (noteRow, 0).volume, 127);
    EXPECT_EQ (p.getUndoName(), "Record take");

    // The release comes in a later poll than the note, yet must join the same undo entry, so that
    // a single undo removes the whole take.
    blocks (30);
    send (juce::MidiMessage::noteOff (1, 60));
    poll();
    EXPECT_EQ (p.getUndoName(), "Record take");
    EXPECT_EQ (p.getNumUndoEntries(), 1u);
    p.undo();
    EXPECT_EQ (rowOf (60), -1);
}

TEST_F (EditorLiveRecord, StoppedNotesStepEnterAtTheCursorInEditMode)
{
    // The transport is not started here, so the note goes to the cursor's row and the cursor then
    // steps from 3 to 4.
    liveInside (p).midiRecordArmed = true;
    inside (*e).patternEditor.setEditMode (true);
    inside (*e).patternEditor.setCursorRow (3);
    send (juce::MidiMessage::noteOn (1, 62, (juce::uint8) 64));
    poll();
    EXPECT_EQ (rowOf (62), 3);
    EXPECT_EQ (inside (*e).patternEditor.getCursorRow(), 4);
}

TEST_F (EditorLiveRecord, NothingIsWrittenWhileRecordIsOff)
{
    liveInside (p).transportPlaying = true;
    blocks (4);
    send (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
    poll();
    EXPECT_EQ (rowOf (60), -1);
    // No undo entry at all, so not even an empty take was opened.
    EXPECT_FALSE (p.canUndo());
}

TEST_F (EditorLiveRecord, ProgramChangeSelectsTheInstrumentEvenWithRecordOff)
{
    ASSERT_FALSE (p.isMidiRecordArmed());
    send (juce::MidiMessage::programChange (1, 2));
    poll();
    // The program number is the zero-based instrument index, while the grid and its cells count
    // from 1: program 2 gives active instrument 2 and grid instrument 3.
    EXPECT_EQ (p.getActiveInstrument(), 2);
    EXPECT_EQ (inside (*e).patternEditor.getCurrentInstrument(), 3);
    // The poll puts the notice back to -1 once it has handled the program change.
    EXPECT_EQ (liveInside (p).programChangeNotice.load(), -1);

    // A program beyond the instruments changes nothing.
    send (juce::MidiMessage::programChange (1, 9));
    poll();
    EXPECT_EQ (p.getActiveInstrument(), 2);

    // Notes after a program change are recorded with its instrument.
    liveInside (p).midiRecordArmed = true;
    inside (*e).patternEditor.setEditMode (true);
    // The program change and the note both arrive before a single poll, so the note must take
    // instrument 2 (program 1) although the editor has not followed the change yet.
    send (juce::MidiMessage::programChange (1, 1));
    send (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100));
    poll();
    const int row = rowOf (64);
    // Stops the test before row -1 could be used to read a cell.
    ASSERT_GE (row, 0);
    EXPECT_EQ (p.getSong().patterns[0].getCell (row, 0).instrument, 2);
}

TEST_F (EditorLiveRecord, TheLastTakeGrabbedIntoANewPatternIsShownInTheStripAndTheGrid)
{
    p.setCaptureEnabled (true);
    // The two notes start one block apart but are expected side by side in row 0, in lanes 0 and
    // 1.
    send (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
    send (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100));
    blocks (20);
    send (juce::MidiMessage::noteOff (1, 60));
    send (juce::MidiMessage::noteOff (1, 64));

    // The pattern count before the grab is also the index the new pattern will get.
    const auto patterns = inside (p).song.patterns.size();
    inside (*e).grabLastTake (1);
    ASSERT_EQ (p.getSong().patterns.size(), patterns + 1);
    const int slot = (int) inside (p).song.sequence.size() - 1;
    EXPECT_EQ (p.getSong().sequence.back(), (int) patterns);
    EXPECT_EQ (inside (*e).sequenceStrip->getCurrentSlot(), slot);
    EXPECT_EQ (inside (*e).patternEditor.getPatternIndex(), (int) patterns);
    EXPECT_EQ (p.getUndoName(), "Capture to pattern");
    const auto& pattern = p.getSong().patterns.back();
    EXPECT_EQ (pattern.getCell (0, 0).note, 60);
    EXPECT_EQ (pattern.getCell (0, 1).note, 64);
}

TEST_F (EditorLiveRecord, ATakeOfOneHundredFiftyNotesIsOneUndoStep)
{
    // An edit made before the take, which the take must not push out of the history.
    core::NoteColumn cell;
    cell.note = 40;
    cell.instrument = 1;
    ASSERT_TRUE (p.perform (std::make_unique<commands::NoteEditCommand> (inside (p).song, 0, 0, 0, cell, "Edit note", 0)));
    p.publishSong();
    // Copies, so they keep the state before the take while the song changes. The tracks are
    // compared too, because added lanes must be undone with the notes.
    const auto before = inside (p).song.patterns;
    const auto tracksBefore = inside (p).song.tracks;

    inside (*e).patternEditor.setRecordQuantize (1);
    inside (*e).toggleMidiRecordArm();
    ASSERT_TRUE (p.isMidiRecordArmed());
    liveInside (p).transportPlaying = true;
    blocks (2);
    poll();

    // Every tenth pass adds a second note four semitones up: 165 notes over 150 polls, all of
    // which must merge into one entry.
    for (int i = 0; i < 150; ++i)
    {
        // Chords of three now and then, so that the take also grows the track's lanes.
        const int note = 48 + i % 24;
        send (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100));
        if (i % 10 == 0)
            send (juce::MidiMessage::noteOn (1, note + 4, (juce::uint8) 100));
        blocks (3);
        send (juce::MidiMessage::noteOff (1, note));
        if (i % 10 == 0)
            send (juce::MidiMessage::noteOff (1, note + 4));
        blocks (2);
        poll();
    }

    liveInside (p).transportPlaying = false;
    blocks (2);
    poll();
    ASSERT_NE (p.getSong().patterns, before);
    EXPECT_EQ (p.getUndoName(), "Record take");
    // The edit made beforehand and the take, one entry each.
    EXPECT_EQ (p.getNumUndoEntries(), 2u);

    p.undo();
    EXPECT_EQ (p.getSong().patterns, before);
    EXPECT_EQ (p.getSong().tracks, tracksBefore);
    EXPECT_EQ (p.getUndoName(), "Edit note");
    // The earlier edit can still be undone, so the take did not push it out.
    p.undo();
    EXPECT_EQ (p.getSong().patterns[0].getCell (0, 0).note, core::NoteColumn::emptyNote);
}

TEST_F (EditorLiveRecord, StoppingOrDisarmingEndsTheTake)
{
    inside (*e).patternEditor.setRecordQuantize (1);
    inside (*e).toggleMidiRecordArm();
    // Leaves the transport running and the note held, so the caller decides how the take ends.
    const auto take = [this] (int note)
    {
        liveInside (p).transportPlaying = true;
        blocks (3);
        poll();
        send (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100));
        blocks (3);
        poll();
    };

    take (60);
    // Blocks and a poll run while stopped, so that both the processor and the editor see the gap
    // between the two runs.
    liveInside (p).transportPlaying = false;
    blocks (2);
    poll();
    take (62);
    EXPECT_EQ (p.getNumUndoEntries(), 2u);   // a take a run of the transport

    // The transport still runs from the second take and no poll comes between the toggles, so only
    // the re-arming can split the take here.
    inside (*e).toggleMidiRecordArm();
    inside (*e).toggleMidiRecordArm();
    send (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100));
    poll();
    EXPECT_EQ (p.getNumUndoEntries(), 3u);   // re-arming starts a new one
    EXPECT_EQ (p.getUndoName(), "Record take");
}
} // namespace editor_live_record_test
