// Live record on the grid: MIDI notes written at the play position (quantized, in planned lanes,
// a whole take one undo step), their key-offs, and step entry at the cursor while stopped.
#include "GridTestSupport.h"
#include "ProcessorInternals.h"

namespace pattern_live_record_test
{
using namespace testing_support;

namespace
{
class GridLiveRecord : public GridFixture
{
protected:
    GridLiveRecord()
    {
        grid->onSongEdited = [this] { ++edits; };
        grid->setPatternIndex (0);
        inside (processor).song.setPatternLength (0, 64);   // the default song's pattern is shorter
    }

    void on (int note, int row, int slot = 0, float velocity = 1.0f, int instrument = 0)
    {
        grid->recordLiveNote (note, true, velocity, instrument, row, slot, true);
    }

    void off (int note, int row, int slot = 0) { grid->recordLiveNote (note, false, 0.0f, -1, row, slot, true); }

    /** Steps on the undo history, counted without replaying them over the test's direct edits. */
    int entries() const { return (int) processor.getNumUndoEntries(); }
    int lanes (int track = 0) const { return processor.getSong().tracks[(size_t) track].noteColumns; }
    core::NoteColumn& at (int row, int column, int pattern = 0)
    {
        return inside (processor).song.patterns[(size_t) pattern].getCell (row, column);
    }

    int edits = 0;
};
} // namespace

TEST_F (GridLiveRecord, PlayRowsAreQuantizedAndHeldInsideThePattern)
{
    ASSERT_EQ (inside (*grid).getCurrentRowCount(), 64);
    grid->setRecordQuantize (4);
    grid->setRecordPoly (false);

    const struct { int playRow, row; } cases[] = { { 5, 4 }, { 6, 8 }, { 63, 63 }, { 61, 60 }, { -3, 0 }, { 900, 63 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.playRow);
        at (c.row, 0) = {};
        on (60, c.playRow);
        EXPECT_EQ (at (c.row, 0).note, 60);
        EXPECT_EQ (at (c.row, 0).instrument, 1);
        EXPECT_EQ (at (c.row, 0).volume, 127);
        EXPECT_EQ (undoName(), "Record take");
        EXPECT_EQ (inside (*grid).flashRow, c.row);
    }
}

TEST_F (GridLiveRecord, ATakeIsOneStepAndEachNoteKeepsTheEffectsOfItsCell)
{
    at (3, 0).effect = 0x0C;
    at (3, 0).param = 0x20;
    on (200, 3, 0, 0.5f, 300);
    const auto& cell = at (3, 0);
    EXPECT_EQ (cell.note, 119);          // held to the highest note
    EXPECT_EQ (cell.instrument, 254);    // held to the highest instrument number
    EXPECT_EQ (cell.volume, 64);
    EXPECT_EQ (cell.effect, 0x0C);
    EXPECT_EQ (cell.param, 0x20);

    off (200, 4);
    on (62, 10);
    EXPECT_EQ (entries(), 1);
    EXPECT_EQ (edits, 3);
    EXPECT_EQ (undoName(), "Record take");

    // Once the take has ended the next note starts a take of its own.
    processor.endRun();
    on (64, 12);
    EXPECT_EQ (entries(), 2);
    processor.undo();
    EXPECT_EQ (at (12, 0).note, 255);
    EXPECT_EQ (at (10, 0).note, 62);
    processor.undo();
    EXPECT_EQ (at (3, 0).note, 255);
    EXPECT_EQ (at (3, 0).effect, 0x0C);
    EXPECT_EQ (inside (*grid).heldRecordNotes.count (62), 1u);
}

TEST_F (GridLiveRecord, PolyChordNoteTakesTheNextLaneAndGrowsTheTrackWithinTheTake)
{
    ASSERT_TRUE (grid->isRecordPoly());
    on (60, 0);
    on (64, 0);
    EXPECT_EQ (at (0, 0).note, 60);
    EXPECT_EQ (at (0, 1).note, 64);
    EXPECT_EQ (lanes(), 2);
    EXPECT_EQ (processor.getSong().tracks[0].visibleColumns, 2);
    EXPECT_EQ (entries(), 1);   // note, lane growth and note: one take

    processor.undo();
    EXPECT_EQ (lanes(), 1);
    EXPECT_EQ (at (0, 0).note, 255);

    // A note still held keeps its lane on a later row where that lane is empty.
    processor.redo();
    on (67, 2);
    EXPECT_EQ (at (2, 2).note, 67);
}

TEST_F (GridLiveRecord, FullLanesReportTheCapAndTheNoteOffFindsNothing)
{
    inside (processor).song.setNoteColumnCount (0, 10);
    for (int lane = 0; lane < 10; ++lane)
        at (0, lane).note = 50;
    const auto steps = entries();

    on (72, 0);
    EXPECT_EQ (inside (*grid).statusText, "Record: lane cap reached -- note not placed");
    EXPECT_EQ (entries(), steps);
    EXPECT_EQ (inside (*grid).heldRecordNotes.count (72), 0u);
    off (72, 8);
    EXPECT_EQ (entries(), steps);
}

TEST_F (GridLiveRecord, MonoWritesInTheCursorLaneHeldInsideTheVisibleLanes)
{
    inside (processor).song.setNoteColumnCount (0, 3);
    inside (processor).song.setVisibleColumns (0, 2);
    grid->setRecordPoly (false);
    inside (*grid).cursorLane = 2;
    at (4, 1).note = 40;

    on (60, 4);
    EXPECT_EQ (at (4, 1).note, 60);   // replaces what stood there
    EXPECT_EQ (at (4, 2).note, 255);
    EXPECT_EQ (lanes(), 3);
}

TEST_F (GridLiveRecord, KeyOffGoesOnlyIntoAnEmptyCellAfterTheNotesRow)
{
    grid->setRecordQuantize (4);
    grid->setRecordPoly (false);

    // Released on a later row: a key-off that keeps the cell's effects.
    at (12, 0).effect = 0x0A;
    on (60, 8);
    off (60, 11);
    EXPECT_EQ (at (12, 0).note, 254);
    EXPECT_EQ (at (12, 0).instrument, 0);
    EXPECT_EQ (at (12, 0).volume, 255);
    EXPECT_EQ (at (12, 0).effect, 0x0A);
    EXPECT_EQ (undoName(), "Record take");

    const auto steps = edits;
    const struct { const char* what; int onRow, offRow; int blocker; } cases[] = {
        { "released on its own row", 20, 21, -1 },
        { "released onto another note (legato)", 24, 28, 28 },
        { "released after a loop, before its row", 60, 2, -1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        if (c.blocker >= 0)
            at (c.blocker, 0).note = 50;
        on (61, c.onRow);
        const auto afterOn = edits;
        off (61, c.offRow);
        EXPECT_EQ (edits, afterOn);
        EXPECT_EQ (inside (*grid).heldRecordNotes.count (61), 0u);
    }
    EXPECT_GT (edits, steps);
    EXPECT_EQ (at (28, 0).note, 50);
    EXPECT_EQ (at (0, 0).note, 255);
}

TEST_F (GridLiveRecord, KeyOffFollowsItsNoteWhenThePatternShrinksOrGoes)
{
    grid->setRecordPoly (false);
    inside (processor).song.patterns.push_back (inside (processor).song.patterns[0]);
    inside (processor).song.sequence = { 0, 1 };

    // Played in slot 1 while the grid shows pattern 0: written there, without a flash here.
    inside (*grid).flashRow = -1;
    on (60, 20, 1);
    EXPECT_EQ (at (20, 0, 1).note, 60);
    EXPECT_EQ (at (20, 0, 0).note, 255);
    EXPECT_EQ (inside (*grid).flashRow, -1);

    // The pattern shrank meanwhile: the key-off is held to its last row, in its own pattern.
    inside (processor).song.setPatternLength (1, 32);
    off (60, 50, 0);
    EXPECT_EQ (at (31, 0, 1).note, 254);

    // Its lane went: nothing is written.
    inside (processor).song.setNoteColumnCount (0, 2);
    inside (processor).song.setVisibleColumns (0, 2);
    inside (*grid).cursorLane = 1;
    on (62, 4);
    inside (processor).song.setNoteColumnCount (0, 1);
    const auto steps = edits;
    off (62, 8);
    EXPECT_EQ (edits, steps);

    // Its pattern went: nothing is written.
    on (63, 4, 1);
    inside (processor).song.patterns.pop_back();
    inside (processor).song.sequence = { 0 };
    off (63, 8, 1);
    EXPECT_EQ (edits, steps + 1);
}

TEST_F (GridLiveRecord, NoteOffFlagOffWritesNoKeyOff)
{
    grid->setMidiNoteOff (false);
    on (60, 0);
    off (60, 6);
    EXPECT_EQ (at (6, 0).note, 255);
    EXPECT_TRUE (inside (*grid).heldRecordNotes.empty());
}

TEST_F (GridLiveRecord, StoppedNotesAreStepEntryAtTheCursorInEditModeOnly)
{
    grid->setCursorRow (5);
    grid->recordLiveNote (60, true, 1.0f, 2, 40, 0, false);
    EXPECT_EQ (at (5, 0).note, 255);
    EXPECT_EQ (grid->getCursorRow(), 5);

    grid->setEditMode (true);
    grid->recordLiveNote (60, true, 1.0f, 2, 40, 0, false);
    EXPECT_EQ (at (5, 0).note, 60);
    EXPECT_EQ (at (5, 0).instrument, 3);
    EXPECT_EQ (at (40, 0).note, 255);
    EXPECT_EQ (grid->getCursorRow(), 6);
    EXPECT_EQ (undoName(), "Edit note");

    // A stopped note-off forgets a held note and writes nothing.
    on (64, 10);
    grid->recordLiveNote (64, false, 0.0f, -1, 20, 0, false);
    EXPECT_EQ (inside (*grid).heldRecordNotes.count (64), 0u);
    EXPECT_EQ (at (20, 0).note, 255);
}

TEST_F (GridLiveRecord, NothingHappensWithoutAPatternShown)
{
    inside (*grid).patternIndex = 7;
    grid->setEditMode (true);
    on (60, 0);
    grid->recordLiveNote (60, true, 1.0f, 0, 0, 0, false);
    EXPECT_EQ (at (0, 0).note, 255);
    EXPECT_EQ (edits, 0);
}
} // namespace pattern_live_record_test
