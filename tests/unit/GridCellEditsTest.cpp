// The grid's single-cell writes decided over a song without a grid: where a write lands, under
// which name, and what a typed note makes of the stored cell; and the rows the cursor steps to.
#include "CommandCases.h"
#include "ui/pattern/GridCellEdits.h"

#include <gtest/gtest.h>

namespace grid_cell_edits_test
{
using gridedits::GridCursor;
using testsongs::filledSong;
using testsongs::markedCell;

namespace
{
// Only the note and instrument are set; the other fields keep what a new NoteColumn starts with,
// and the undo test compares the whole cell.
core::NoteColumn written()
{
    core::NoteColumn cell;
    cell.note = 40;
    cell.instrument = 7;
    return cell;
}
} // namespace

// The song: tracks of 1, 3 (two shown) and 1 lanes; two patterns of 8 stored rows, the first playing 6.
TEST (GridCellEdits, AWriteAtTheCursorLandsOnAStoredCellNamedAfterItsSubColumn)
{
    const auto song = filledSong();
    const auto first = song.getPatternId (0);

    // The cursor's numbers are row, track, lane and sub-column. An empty name asks for one picked
    // by the sub-column: 0 gives "Edit note", 2 "Edit instrument", 4 "Edit volume" and 10 "Edit
    // effect"; a given name is used as it stands.
    struct Case { const char* label; GridCursor cursor; std::string name; bool writes; std::string expectedName; };
    const Case cases[] = {
        { "note sub-column",                { 3, 1, 1, 0 },  "",       true,  "Edit note" },
        { "instrument digit",               { 3, 1, 1, 2 },  "",       true,  "Edit instrument" },
        { "volume digit",                   { 3, 1, 1, 4 },  "",       true,  "Edit volume" },
        { "second parameter",               { 3, 0, 0, 10 }, "",       true,  "Edit effect" },
        { "a name given",                   { 3, 0, 0, 0 },  "Record", true,  "Record" },
        { "a stored row past the play length", { 7, 2, 0, 0 }, "",     true,  "Edit note" },
        { "a hidden lane that exists",      { 3, 1, 2, 0 },  "",       true,  "Edit note" },
        { "past the stored rows",           { 8, 0, 0, 0 },  "",       false, "" },
        { "above the first row",            { -1, 0, 0, 0 }, "",       false, "" },
        { "a lane the track lacks",         { 3, 1, 3, 0 },  "",       false, "" },
        { "a negative lane",                { 3, 1, -1, 0 }, "",       false, "" },
        { "a track the song lacks",         { 3, 3, 0, 0 },  "",       false, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto write = gridedits::writeAtCursor (song, first, c.cursor, written(), c.name);
        // An assertion that ends the test here keeps the checks below from reading a write that
        // was not made.
        ASSERT_EQ (write.has_value(), c.writes);
        if (! write)
            continue;
        EXPECT_EQ (write->pattern, 0);
        // The cursor's place comes back unchanged, even where nothing plays or shows: row 7 of a
        // pattern playing 6 rows, or hidden lane 2. Only places the song does not store are
        // refused.
        EXPECT_EQ (write->row, c.cursor.row);
        EXPECT_EQ (write->track, c.cursor.track);
        EXPECT_EQ (write->lane, c.cursor.lane);
        EXPECT_EQ (write->name, c.expectedName);
    }

    // Row 0 of track 0 exists in this song, so the refusal can only come from the id, which names
    // none of its patterns.
    EXPECT_FALSE (gridedits::writeAtCursor (song, core::PatternId {}, { 0, 0, 0, 0 }, written(), "").has_value())
        << "a pattern that is gone takes no write";
}

TEST (GridCellEdits, AWriteAtAPlaceStaysInThePlayedRowsAndTheShownLanes)
{
    const auto song = filledSong();

    // Rows and tracks out of range are refused, but lanes are held to those shown: on track 1,
    // with two shown, lane 2 becomes 1 and lane -4 becomes 0. Row 6 is refused in the first
    // pattern, which plays rows 0 to 5, while row 7 is taken in the second.
    struct Case { const char* label; int pattern, row, track, lane; bool writes; int expectedLane; };
    const Case cases[] = {
        { "a shown lane",                      0, 5, 1, 1, true,  1 },
        { "a hidden lane held to the last shown", 0, 5, 1, 2, true, 1 },
        { "a negative lane held to the first", 0, 5, 1, -4, true, 0 },
        { "the last played row of a longer pattern", 1, 7, 2, 0, true, 0 },
        { "a stored row past the play length", 0, 6, 0, 0, false, 0 },
        { "above the first row",               0, -1, 0, 0, false, 0 },
        { "a track the song lacks",            0, 2, 3, 0, false, 0 },
        { "a negative track",                  0, 2, -1, 0, false, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto write = gridedits::writeAt (song, song.getPatternId (c.pattern), written(), c.row, c.track, c.lane);
        ASSERT_EQ (write.has_value(), c.writes);
        if (! write)
            continue;
        EXPECT_EQ (write->pattern, c.pattern);
        EXPECT_EQ (write->lane, c.expectedLane);
        EXPECT_EQ (write->name, "Edit note");
    }
}

TEST (GridCellEdits, TheWriteFollowsItsPatternWhereverItStandsAndUndoesWhole)
{
    auto song = filledSong();
    // The id is taken before the erase, because the pattern's index changes from 1 to 0 while its
    // id still finds it.
    const auto second = song.getPatternId (1);
    song.patterns.erase (song.patterns.begin());   // the second pattern is now the first

    const auto write = gridedits::writeAt (song, second, written(), 2, 2, 0);
    ASSERT_TRUE (write.has_value());
    EXPECT_EQ (write->pattern, 0);

    // A copy, not a reference, since perform() overwrites this cell. Column 4 is track 2, lane 0:
    // the tracks before it hold 1 + 3 lanes, the hidden one counted.
    const auto before = song.patterns[0].getCell (2, 4);
    auto command = write->makeCommand (song);
    ASSERT_NE (command, nullptr);
    command->perform();
    EXPECT_EQ (song.patterns[0].getCell (2, 4), written());
    command->undo();
    EXPECT_EQ (song.patterns[0].getCell (2, 4), before);
}

TEST (GridCellEdits, ATypedNoteKeepsTheStoredEffectsAndHoldsItsBytes)
{
    auto song = filledSong();
    // Held by reference so that the values below reach the song itself; they give the effect
    // fields known contents to be kept.
    auto& stored = song.patterns[0].getCell (2, 1);   // track 1, lane 0
    stored.effect = 0x0C;
    stored.param = 0x20;
    stored.effect2 = 3;
    stored.param2 = 4;
    const auto first = song.getPatternId (0);

    // The instrument is passed counted from 0 and stored counted from 1: 4 becomes 5, and 300 is
    // held at 254. Notes are held to 0 to 119, so 130 becomes 119 and -3 becomes 0. With no stored
    // cell under the cursor, a cell still comes back, its effects zero.
    struct Case { const char* label; GridCursor cursor; int instrument, note; bool keepsEffects; int expectedNote, expectedInstrument; };
    const Case cases[] = {
        { "on a stored cell",      { 2, 1, 0, 0 },  4, 60,  true,  60, 5 },
        { "a note above the top",  { 2, 1, 0, 0 },  0, 130, true,  119, 1 },
        { "a note below zero",     { 2, 1, 0, 0 },  0, -3,  true,  0, 1 },
        { "an instrument past 254", { 2, 1, 0, 0 }, 300, 60, true, 60, 254 },
        { "past the stored rows",  { 9, 1, 0, 0 },  4, 60,  false, 60, 5 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto cell = gridedits::noteEntryCell (song, first, c.cursor, c.instrument, c.note, 90);
        EXPECT_EQ (cell.note, c.expectedNote);
        EXPECT_EQ (cell.instrument, c.expectedInstrument);
        EXPECT_EQ (cell.volume, 90);
        EXPECT_EQ (cell.effect, c.keepsEffects ? 0x0C : 0);
        EXPECT_EQ (cell.param2, c.keepsEffects ? 4 : 0);
    }
}

TEST (GridCellEdits, TheCursorStepsWrapAtThePlayLength)
{
    struct Case { const char* label; int playLength, row, step, expected; };
    // The sum wraps by the play length: 62 + 4 = 66 gives 2 in 64 rows, and 3 + 16 = 19 gives 3 in
    // 8. A start past the end wraps the same way, 10 + 1 = 11 giving 3.
    const Case editSteps[] = {
        { "one row down",                    64, 5,  1,  6 },
        { "past the end onto the top",       64, 62, 4,  2 },
        { "a step of 0 stays",               64, 9,  0,  9 },
        { "a step longer than the pattern",  8,  3,  16, 3 },
        { "from a stored row past the play length", 8, 10, 1, 3 },
        { "no rows to play keeps the row",   0,  4,  1,  4 },
    };
    for (const auto& c : editSteps)
    {
        SCOPED_TRACE (c.label);
        EXPECT_EQ (gridedits::rowAfterEditStep (c.playLength, c.row, c.step), c.expected);
    }

    // Arrows differ from edit steps at the edges: up from row 20 of 16 lands on the last row, 15,
    // where wrapping 19 would give 3. With no rows to play the result is 0, not the row it came
    // from.
    const Case arrows[] = {   // step is the direction
        { "up one row",                      16, 5,  -1, 4 },
        { "up from the top to the last row", 16, 0,  -1, 15 },
        { "up from past the play length to its last row", 16, 20, -1, 15 },
        { "down one row",                    16, 5,  1,  6 },
        { "down from the last row to the top", 16, 15, 1, 0 },
        { "no rows to play",                 0,  7,  1,  0 },
    };
    for (const auto& c : arrows)
    {
        SCOPED_TRACE (c.label);
        EXPECT_EQ (gridedits::rowAfterArrow (c.playLength, c.row, c.step), c.expected);
    }
}

TEST (GridCellEdits, PageJumpsLandOnBeatsBarsOrRowCountsWithinThePattern)
{
    // Page modes 0 and 1 go to the next beat or bar start in the direction, so up from row 5 gives
    // 4 but up from row 8, already a start, also gives 4. A bar here is 16 rows, four beats of 4
    // lines. Modes 2, 4 and 5 move by 4, 16 and 32 rows.
    struct Case { const char* label; int row, linesPerBeat, pageMode, direction, expected; };
    const Case cases[] = {   // a 64-row pattern
        { "beat down from inside a beat",  5,  4, 0, 1,  8 },
        { "beat up from inside a beat",    5,  4, 0, -1, 4 },
        { "beat up from a beat's start",   8,  4, 0, -1, 4 },
        { "no lines per beat count as one", 5, 0, 0, 1,  6 },
        { "bar down",                      5,  4, 1, 1,  16 },
        { "bar up from a bar's start",     16, 4, 1, -1, 0 },
        { "bar up from inside a bar",      17, 4, 1, -1, 16 },
        { "4 rows down",                   5,  4, 2, 1,  9 },
        { "32 rows up held at the top",    5,  4, 5, -1, 0 },
        { "16 rows down held at the end",  60, 4, 4, 1,  63 },
        { "an unknown mode keeps the row", 70, 4, 6, 1,  70 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Jumps are held at the pattern's ends instead of wrapping: 60 + 16 = 76 stops at 63, and
        // 5 - 32 stops at 0. An unknown mode returns the row untouched, even 70, which lies
        // outside the 64 rows.
        EXPECT_EQ (gridedits::pageTarget (64, c.row, c.linesPerBeat, c.pageMode, c.direction), c.expected);
    }
}
} // namespace grid_cell_edits_test
