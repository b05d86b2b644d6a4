// Capture on the grid: the newest take of the capture buffer dropped at the cursor (merged or
// overwriting) or into a new pattern appended to the sequence.
#include "GridTestSupport.h"
#include "ProcessorInternals.h"

namespace pattern_capture_test
{
using namespace testing_support;

namespace
{
constexpr double captureRate = 48000.0;
// The fixture's 120 BPM and 4 lines per beat must agree with this value: 48000 samples a second *
// 60 / 120 beats / 4 lines = 6000. Changing one of them alone moves the rows the tests expect.
constexpr std::int64_t rowSamples = 6000;   // 120 BPM, 4 lines per beat at 48 kHz

using Events = std::vector<PatternEditor::CaptureEvent>;

// Rows may be fractional, to place an event between two lines: row 0.5 becomes sample 3000. The
// cast drops what is left of a sample.
PatternEditor::CaptureEvent onAt (double row, int note, float velocity = 1.0f, int instrument = 0)
{
    return { (std::int64_t) (row * (double) rowSamples), note, velocity, instrument, true };
}

// A note-off carries velocity 0 and instrument -1; it is paired with its note-on by note number.
PatternEditor::CaptureEvent offAt (double row, int note)
{
    return { (std::int64_t) (row * (double) rowSamples), note, 0.0f, -1, false };
}

class GridCapture : public GridFixture
{
protected:
    // The song is edited directly, so this setup adds nothing to the undo history that the tests
    // count. Sixty-four rows leave room for the cursor rows used below, such as 10, 20 and 62.
    GridCapture()
    {
        inside (processor).song.bpm = 120.0;
        inside (processor).song.lpb = 4;
        inside (processor).song.setPatternLength (0, 64);   // the default song's pattern is shorter
        grid->setPatternIndex (0);
        grid->onSongEdited = [this] { ++edits; };
        grid->showMessage = [this] (const juce::String& text) { messages.add (text); };
    }

    // The default splitBeats of 1 is four rows at 4 lines per beat. Notes further apart than that
    // belong to separate takes, while a gap of exactly four rows still joins them, as the merge
    // test shows with notes on rows 0 and 4.
    void capture (const Events& events, bool toNewPattern = false, bool overwrite = false, int splitBeats = 1)
    {
        grid->captureToPattern (events, captureRate, toNewPattern, overwrite, splitBeats);
    }

    /** Steps on the undo history, counted without replaying them over the test's direct edits. */
    int entries() const { return (int) processor.getNumUndoEntries(); }
    int lanes (int track = 0) const { return processor.getSong().tracks[(size_t) track].noteColumns; }
    int visibleLanes (int track = 0) const { return processor.getSong().tracks[(size_t) track].visibleColumns; }
    // Gives a writable cell of the live song, so a test can prepare content without an undo step.
    // Undoing a capture therefore returns to this content and does not remove it.
    core::NoteColumn& at (int row, int column, int pattern = 0)
    {
        return inside (processor).song.patterns[(size_t) pattern].getCell (row, column);
    }

    int edits = 0;
    juce::StringArray messages;
};
} // namespace

//============================================================================== the take
TEST (CaptureTake, LastRunOfCloseNoteOnsWithTheirLengths)
{
    // Split gap of four rows: the chord ends one take, the two notes after the pause are the last.
    const Events events = { onAt (0, 60), onAt (0, 64), offAt (2, 60), onAt (20, 62), offAt (21.4, 62),
                            onAt (23, 67), { 0, -1, 1.0f, 0, true }, offAt (30, 67), offAt (31, 99) };
    // The arguments after the events are samples per row, the longest gap in samples and the grid
    // for starts in rows. Rows count from the take's first note, so 67 played at row 23 starts at
    // 23 - 20 = 3, and its release at row 30 makes it 7 long. The event with note -1 and the
    // release of 99, which was never pressed, leave no trace.
    const auto notes = PatternEditorInternals::buildLastTake (events, (double) rowSamples, 4 * rowSamples, 1);
    ASSERT_EQ (notes.size(), 2u);
    EXPECT_EQ (notes[0].note, 62);
    EXPECT_EQ (notes[0].startRow, 0);
    EXPECT_EQ (notes[0].length, 1);   // 1.4 rows round to 1
    EXPECT_EQ (notes[1].note, 67);
    EXPECT_EQ (notes[1].startRow, 3);
    EXPECT_EQ (notes[1].length, 7);
}

TEST (CaptureTake, StartsAreQuantizedAndRepeatedNotesCloseOldestFirst)
{
    const Events events = { onAt (0, 60), onAt (1, 60), offAt (3, 60), offAt (6, 60), onAt (6, 61) };
    // A split of 100 rows keeps the whole buffer in one take, so this call is about the grid of 4
    // rows. Row 1 rounds down to 0, and row 6 is 1.5 grid steps and goes up to 8.
    const auto notes = PatternEditorInternals::buildLastTake (events, (double) rowSamples, 100 * rowSamples, 4);
    ASSERT_EQ (notes.size(), 3u);
    EXPECT_EQ (notes[0].startRow, 0);
    EXPECT_EQ (notes[0].length, 3);
    EXPECT_EQ (notes[1].startRow, 0);   // row 1 quantized to 0
    // The length runs from the quantized start: release at row 6 minus start 0 gives 6, although
    // the key was held for 5 rows. The earlier release at row 3 had already closed the first 60.
    EXPECT_EQ (notes[1].length, 6);     // the note-off is not quantized
    EXPECT_EQ (notes[2].startRow, 8);   // row 6 rounds half up to 8
    EXPECT_EQ (notes[2].length, 1);     // never closed

    // A buffer without a note-on has no take. Zero samples per row must give an empty result as
    // well, since no row can be worked out from it.
    EXPECT_TRUE (PatternEditorInternals::buildLastTake ({ offAt (0, 60) }, (double) rowSamples, 0, 1).empty());
    EXPECT_TRUE (PatternEditorInternals::buildLastTake (events, 0.0, 0, 1).empty());
}

//============================================================================== at the cursor
TEST_F (GridCapture, OnlyTheLastTakeLandsOnTheCursorRow)
{
    grid->setCursorRow (10);
    // The pause from row 0 to row 40 is longer than the split, so the chord is left out. Row 40 of
    // the buffer becomes cursor row 10, and the release two rows later becomes the key-off on row
    // 12.
    capture ({ onAt (0, 60), onAt (0, 64), onAt (0, 67), offAt (2, 60), offAt (2, 64), offAt (2, 67),
               onAt (40, 62), offAt (42, 62) });
    EXPECT_EQ (at (10, 0).note, 62);
    EXPECT_EQ (at (12, 0).note, 254);   // its key-off
    EXPECT_EQ (at (0, 0).note, 255);
    EXPECT_EQ (lanes(), 1);
    EXPECT_EQ (undoName(), "Capture");
    // The line count spans the note starts, so the key-off on row 12 does not add to it.
    EXPECT_EQ (messages, juce::StringArray ({ "Captured 1 note over 1 line" }));
    EXPECT_EQ (inside (*grid).flashRow, 10);
    EXPECT_EQ (edits, 1);
}

TEST_F (GridCapture, MergeUsesFreeLanesAndNeverThoseLeftOfTheCursor)
{
    at (0, 0).note = 50;
    // Lane 0 is occupied and the track has one lane, so the note needs a new lane. The undo below
    // must take that lane away again together with the note.
    capture ({ onAt (0, 60) });
    EXPECT_EQ (at (0, 0).note, 50);
    EXPECT_EQ (at (0, 1).note, 60);
    EXPECT_EQ (lanes(), 2);

    processor.undo();
    EXPECT_EQ (lanes(), 1);

    inside (processor).song.setNoteColumnCount (0, 2);
    inside (processor).song.setVisibleColumns (0, 2);
    // The 50 was written straight into the song and survives the undo. Clearing it by hand makes
    // lane 0 free, so that the cursor lane alone keeps the next notes out of it.
    at (0, 0).note = 255;
    inside (*grid).cursorLane = 1;
    capture ({ onAt (0, 60), onAt (0, 64), onAt (4, 67), offAt (4.2, 60) });
    EXPECT_EQ (at (0, 0).note, 255);
    EXPECT_EQ (at (0, 1).note, 60);
    EXPECT_EQ (at (0, 2).note, 64);
    EXPECT_EQ (at (1, 2).note, 254);   // 64 was never released: one row long
    EXPECT_EQ (at (4, 1).note, 254);   // 60's key-off takes lane 1 of row 4, so 67 goes next to it
    EXPECT_EQ (at (4, 2).note, 67);
    // The starts lie on rows 0 and 4, which makes five lines counting both ends.
    EXPECT_EQ (messages[messages.size() - 1], "Captured 3 notes over 5 lines");
}

TEST_F (GridCapture, OverwriteReplacesNotesAndIsOneUndoStep)
{
    inside (processor).song.setNoteColumnCount (0, 2);
    inside (processor).song.setVisibleColumns (0, 2);
    at (0, 0).note = 40;
    at (0, 1).note = 41;
    at (0, 1).effect = 0x0F;
    // Counted after the direct edits, so the difference below belongs to the capture alone.
    const auto steps = entries();

    // Notes 60 and 64 replace 40 and 41, which is the "Overwrote 2" of the message. The third note
    // finds no lane left and adds one, and that growth must share the undo step with the writes.
    capture ({ onAt (0, 60), onAt (0, 64), onAt (0, 67) }, false, true);
    EXPECT_EQ (at (0, 0).note, 60);
    EXPECT_EQ (at (0, 1).note, 64);
    // Overwriting replaces the note but leaves the effect that was in the cell.
    EXPECT_EQ (at (0, 1).effect, 0x0F);
    EXPECT_EQ (at (0, 2).note, 67);
    EXPECT_EQ (lanes(), 3);
    EXPECT_EQ (messages, juce::StringArray ({ "Overwrote 2, wrote 3 notes - Ctrl+Z undoes" }));
    EXPECT_EQ (entries(), steps + 1);

    processor.undo();
    EXPECT_EQ (lanes(), 2);
    EXPECT_EQ (at (0, 0).note, 40);
    EXPECT_EQ (at (0, 1).note, 41);
}

TEST_F (GridCapture, MonoPlacesTheRowsLastNoteAndCountsTheRestDropped)
{
    grid->setRecordPoly (false);
    // With poly recording off the take gets one lane, so the three notes of row 0 compete for one
    // cell. The last one, 67, wins and the other two are reported as dropped.
    capture ({ onAt (0, 60), onAt (0, 64), onAt (0, 67) });
    EXPECT_EQ (at (0, 0).note, 67);
    EXPECT_EQ (lanes(), 1);
    EXPECT_EQ (messages, juce::StringArray ({ "Captured 1 note over 1 line (2 dropped)" }));
}

TEST_F (GridCapture, NotesPastThePatternAreDroppedAndNothingLeftIsReported)
{
    grid->setCursorRow (62);
    // From cursor row 62 the notes fall on rows 62, 63 and 65 of a 64-row pattern, so the third is
    // dropped. The second note's key-off would fall on row 64; it is left out without being
    // counted.
    capture ({ onAt (0, 60), onAt (1, 62), onAt (3, 64) });
    EXPECT_EQ (at (62, 0).note, 60);
    EXPECT_EQ (at (63, 0).note, 254);   // the first note's key-off keeps its lane ...
    EXPECT_EQ (at (63, 1).note, 62);    // ... so the second note takes the next
    EXPECT_EQ (messages, juce::StringArray ({ "Captured 2 notes over 2 lines (1 dropped)" }));

    // A pattern shortened below the cursor: the cursor is held to its last row.
    inside (processor).song.setPatternLength (0, 8);
    grid->setCursorRow (62);
    grid->setRecordPoly (false);
    // From row 7, the last of eight, the second note would land on row 10 and is dropped.
    capture ({ onAt (0, 70), onAt (3, 71) });
    EXPECT_EQ (at (7, 0).note, 70);
    EXPECT_EQ (messages[messages.size() - 1], "Captured 1 note over 1 line (1 dropped)");

    // Every note past a ten-lane track that is full: nothing to place, no lanes added.
    inside (processor).song.setPatternLength (0, 64);
    inside (processor).song.setNoteColumnCount (0, 10);
    // Ten lanes is the most a track can have, so a full row leaves a merge neither a free lane nor
    // the option to add one.
    for (int lane = 0; lane < 10; ++lane)
        at (20, lane).note = 50;
    grid->setRecordPoly (true);
    grid->setCursorRow (20);
    const auto steps = entries();
    capture ({ onAt (0, 60) });
    EXPECT_EQ (inside (*grid).statusText, "Capture: nothing to place at the cursor");
    // A capture that places nothing must not leave an empty step on the undo history.
    EXPECT_EQ (entries(), steps);
    EXPECT_EQ (lanes(), 10);
}

TEST_F (GridCapture, NothingPlayedIsReported)
{
    // Each case ends in an empty take for a different reason: no events, no note-on, a negative
    // note number, or no sample rate to work out rows from.
    const struct { const char* what; Events events; double sampleRate; } cases[] = {
        { "empty buffer", {}, captureRate },
        { "only note-offs", { offAt (0, 60) }, captureRate },
        { "only ignored notes", { { 0, -5, 1.0f, 0, true } }, captureRate },
        { "no sample captureRate", { onAt (0, 60) }, 0.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Reset in each round, so that a message left by the previous case cannot satisfy the
        // check.
        inside (*grid).statusText = {};
        grid->captureToPattern (c.events, c.sampleRate, false, false, 1);
        EXPECT_EQ (inside (*grid).statusText, "Capture: nothing played yet");
    }
    EXPECT_EQ (edits, 0);
    EXPECT_FALSE (processor.canUndo());
}

//============================================================================== into a new pattern
TEST_F (GridCapture, NewPatternIsSizedInBarsAndAppendedToTheSequence)
{
    const auto patterns = inside (processor).song.patterns.size();
    // Taken by value, so it can be compared with the sequence after the undo.
    const auto sequence = inside (processor).song.sequence;
    int reportedSlot = -1;
    grid->onCapturedToNewPattern = [&] (int slot) { reportedSlot = slot; };

    // Sixteen beats are 64 rows, so the pause from row 3 to row 17 does not split the take. Its
    // last note starts past the first bar of 16 rows, so the pattern gets two bars, 32 rows.
    capture ({ onAt (0, 60), offAt (2, 60), onAt (3, 62), onAt (17, 64) }, true, false, 16);
    ASSERT_EQ (processor.getSong().patterns.size(), patterns + 1);
    const int index = (int) patterns;
    EXPECT_EQ (processor.getSong().patterns[(size_t) index].getPlayLength(), 32);
    EXPECT_EQ (processor.getSong().sequence.back(), index);
    // The callback receives the position in the sequence, not the index of the pattern.
    EXPECT_EQ (reportedSlot, (int) processor.getSong().sequence.size() - 1);
    EXPECT_EQ (at (0, 0, index).note, 60);
    EXPECT_EQ (at (0, 0, index).effect, 0);
    EXPECT_EQ (at (2, 0, index).note, 254);
    EXPECT_EQ (at (3, 0, index).note, 62);
    EXPECT_EQ (at (4, 0, index).note, 254);
    EXPECT_EQ (at (17, 0, index).note, 64);
    EXPECT_EQ (undoName(), "Capture to pattern");
    EXPECT_EQ (messages, juce::StringArray ({ "Captured 3 notes -> new pattern (32 lines)" }));

    processor.undo();
    EXPECT_EQ (processor.getSong().patterns.size(), patterns);
    EXPECT_EQ (processor.getSong().sequence, sequence);
}

TEST_F (GridCapture, LongTakeIsCutAtFiveHundredTwelveRows)
{
    // The split of 1000 beats is 4000 rows, which keeps both notes in one take. Row 600 lies past
    // the 512-row limit, so that note is dropped and counted.
    capture ({ onAt (0, 60), onAt (600, 62) }, true, false, 1000);
    const int index = (int) inside (processor).song.patterns.size() - 1;
    EXPECT_EQ (processor.getSong().patterns[(size_t) index].getPlayLength(), 512);
    EXPECT_EQ (messages, juce::StringArray ({ "Captured 1 note -> new pattern (512 lines) (1 dropped)" }));
}

TEST_F (GridCapture, NewPatternOverlapsTakeLanesAndShowsThemAll)
{
    inside (processor).song.setNoteColumnCount (0, 4);
    inside (processor).song.setVisibleColumns (0, 2);
    // Note 67 starts on row 1 while 60 and 64 are held until row 3, so it needs a third lane.
    capture ({ onAt (0, 60), onAt (0, 64), onAt (1, 67), offAt (3, 60), offAt (3, 64), offAt (3, 67) }, true);
    const int index = (int) inside (processor).song.patterns.size() - 1;
    EXPECT_EQ (at (0, 0, index).note, 60);
    EXPECT_EQ (at (0, 1, index).note, 64);
    EXPECT_EQ (at (1, 2, index).note, 67);
    EXPECT_EQ (lanes(), 4);
    // The take needs three lanes, yet all four existing ones are shown. The number of visible
    // lanes belongs to the undo step too.
    EXPECT_EQ (visibleLanes(), 4);

    processor.undo();
    EXPECT_EQ (visibleLanes(), 2);
}

TEST_F (GridCapture, NewPatternGrowsTheTrackInsideTheSameUndoStep)
{
    capture ({ onAt (0, 60), onAt (0, 64), onAt (0, 67) }, true);
    EXPECT_EQ (lanes(), 3);
    EXPECT_EQ (visibleLanes(), 3);
    const int index = (int) inside (processor).song.patterns.size() - 1;
    EXPECT_EQ (at (0, 2, index).note, 67);
    // A note that was never released is one row long, so its key-off stands on the next row.
    EXPECT_EQ (at (1, 2, index).note, 254);

    processor.undo();
    EXPECT_EQ (lanes(), 1);
    EXPECT_EQ ((int) processor.getSong().patterns.size(), index);
}

TEST_F (GridCapture, AGrowingCaptureRedoesAsOneStepWithItsLanes)
{
    // Both rounds share one processor. The undo at the end of a round gives the next one a single
    // lane and an empty cell again.
    for (const bool toNewPattern : { false, true })
    {
        SCOPED_TRACE (toNewPattern ? "new pattern" : "at the cursor");
        const int patterns = (int) processor.getSong().patterns.size();
        // A new pattern is appended, so its index is the pattern count before the capture.
        const int index = toNewPattern ? patterns : 0;
        capture ({ onAt (0, 60), onAt (0, 64), offAt (2, 60), offAt (2, 64) }, toNewPattern);
        ASSERT_EQ (lanes(), 2);

        processor.undo();
        EXPECT_EQ (lanes(), 1);
        EXPECT_EQ ((int) processor.getSong().patterns.size(), patterns);

        // Redo has to bring the added lane back along with the cells, because the second note of
        // the chord has no place without it.
        processor.redo();
        EXPECT_EQ (lanes(), 2);
        EXPECT_EQ (visibleLanes(), 2);
        EXPECT_EQ (at (0, 0, index).note, 60);
        EXPECT_EQ (at (0, 1, index).note, 64);
        EXPECT_EQ (at (2, 1, index).note, 254);
        EXPECT_EQ (undoName(), toNewPattern ? "Capture to pattern" : "Capture");

        processor.undo();
        EXPECT_EQ (at (0, 0).note, 255);
    }
}
} // namespace pattern_capture_test
