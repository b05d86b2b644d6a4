// What a STAMP writes into one lane and the report it gives, without an editor.
#include "TestSongs.h"
#include "edits/UndoHistory.h"
#include "ui/rhythm/RhythmStamp.h"
#include "ui/rhythm/RhythmTables.h"

#include <gtest/gtest.h>

namespace rhythm_stamp_test
{
using namespace quornote;

namespace
{
// These tests plan a stamp from a song, a target and a rhythm, then check the plan's cells, its
// report and where it lands. Planning returns a value and leaves the song alone, so most tests
// read the plan directly; the first also performs it through the undo history and compares whole
// patterns. The cells are indexed from the plan's first row and are one column wide, which is why
// tests read the front of each row. A note of 255 marks a row without a hit.
RhythmState tresilloSub() { return getGroovePresets (nullptr)[0].state; }

RhythmStampTarget targetAt (int row, int track, int instrument = 1, int lane = 0, int pattern = 0)
{
    // Row, track and lane count from 0, while instrument numbers start at 1, hence the default of
    // 1. Nothing is clamped here, so tests can pass values out of range and see what the planner
    // makes of them.
    RhythmStampTarget t;
    t.pattern = pattern;
    t.cursorRow = row;
    t.cursorTrack = track;
    t.cursorLane = lane;
    t.instrumentNumber = instrument;
    return t;
}

/** Performs the plan as the editor does. */
void perform (core::Song& song, commands::UndoHistory& history, RhythmStampPlan plan)
{
    // A failed ASSERT returns from this helper alone, so the calling test runs on. The plan comes
    // in by value: its cells can be moved into the command while the caller's plan stays whole.
    ASSERT_TRUE (plan.valid);
    // The same column is given for both ends, so the command replaces a range one lane wide, with
    // both rows included.
    history.perform (std::make_unique<commands::RangeEditCommand> (song, plan.pattern, plan.firstRow, plan.column,
                                                                   plan.lastRow, plan.column, std::move (plan.cells),
                                                                   "Rhythm fill"));
}
} // namespace

TEST (RhythmStamp, TresilloSubFromRowFourOfSecondTrack)
{
    auto song = testsongs::makeSong ({ 1, 1 }, 16);
    // Every row of the lane starts with its own note and an effect, so a cell that was skipped, or
    // only partly overwritten, shows up in the comparisons below.
    for (int row = 0; row < 16; ++row)
    {
        auto& cell = song.patterns[0].getCell (row, 1);
        cell = testsongs::markedCell (row + 1);
        cell.effect = 0x0C;
        cell.param = 0x20;
    }
    const auto original = song;

    commands::UndoHistory history;
    // Rows 4 to 15 are 12 rows for a rhythm of 8 steps, so it starts over at row 12 and the report
    // says so. The report counts tracks from 1, the column from 0.
    auto plan = planRhythmStamp (song, targetAt (4, 1, 2), tresilloSub());
    EXPECT_EQ (plan.report, "wrote 5 notes, track 2 (repeated to fill)");
    EXPECT_EQ (plan.column, 1);
    perform (song, history, plan);

    // Hits on steps 0, 3 and 6 fall on rows 4, 7 and 10, and the repeat puts steps 0 and 3 on rows
    // 12 and 15. The octave alternation counts hits and does not restart with the repeat: row 12
    // is the fourth hit, so it gets 48.
    const std::map<int, int> notes { { 4, 36 }, { 7, 48 }, { 10, 36 }, { 12, 48 }, { 15, 36 } };
    for (int row = 0; row < 16; ++row)
    {
        const auto& cell = song.patterns[0].getCell (row, 1);
        if (row < 4)
            EXPECT_EQ (cell, original.patterns[0].getCell (row, 1)) << "row " << row << " lies above the cursor";
        else if (notes.count (row) != 0)
        {
            EXPECT_EQ (cell.note, notes.at (row)) << row;
            EXPECT_EQ (cell.instrument, 2);
            EXPECT_EQ (cell.volume, 255);
            EXPECT_EQ (cell.effect, 0);
        }
        else
            EXPECT_EQ (cell, core::NoteColumn()) << "row " << row << " is emptied, its effect too";
    }
    EXPECT_EQ (song.patterns[0].getCell (5, 0), original.patterns[0].getCell (5, 0)) << "other lanes untouched";

    EXPECT_EQ (history.getNumUndoEntries(), 1u);
    history.undo();
    EXPECT_EQ (song.patterns, original.patterns);
    history.redo();
    EXPECT_EQ (song.patterns[0].getCell (7, 1).note, 48);
}

TEST (RhythmStamp, DefaultStateAccentsAndReport)
{
    auto song = testsongs::makeSong ({ 1 }, 16);
    const auto plan = planRhythmStamp (song, targetAt (0, 0), RhythmState());
    ASSERT_TRUE (plan.valid);
    EXPECT_EQ (plan.report, "wrote 5 notes, track 1");

    std::vector<int> volumes;
    for (const auto& row : plan.cells)
        if (row.front().note != 255)
            volumes.push_back (row.front().volume);
    // Two accents spread over five hits land on the first and third, so those carry 127 and the
    // others 80.
    EXPECT_EQ (volumes, (std::vector<int> { 127, 80, 127, 80, 80 }));
}

TEST (RhythmStamp, InstrumentNumberIsClamped)
{
    auto song = testsongs::makeSong ({ 1 }, 16);
    for (auto [given, written] : { std::pair { 0, 1 }, { -4, 1 }, { 300, 255 }, { 7, 7 } })
    {
        const auto plan = planRhythmStamp (song, targetAt (0, 0, given), RhythmState());
        ASSERT_TRUE (plan.valid);
        // The default rhythm has a hit on step 0, so the first cell is a written note and shows
        // the instrument number.
        EXPECT_EQ (plan.cells.front().front().instrument, written) << given;
    }
}

TEST (RhythmStamp, UnfitPatternsTakeNothing)
{
    // A pattern with rows but no tracks has no lane to write into.
    core::Song noTracks;
    noTracks.addPattern (16);
    EXPECT_FALSE (planRhythmStamp (noTracks, targetAt (0, 0), RhythmState()).valid);

    auto song = testsongs::makeSong ({ 1 }, 16);
    EXPECT_FALSE (planRhythmStamp (song, targetAt (0, 0, 1, 0, 1), RhythmState()).valid) << "no such pattern";
    EXPECT_FALSE (planRhythmStamp (song, targetAt (0, 0, 1, 0, -1), RhythmState()).valid);

    auto rowless = song;
    rowless.patterns[0].rows.clear();
    EXPECT_FALSE (planRhythmStamp (rowless, targetAt (0, 0), RhythmState()).valid);

    // The rows stay but hold no columns, so the track list still promises a lane that the pattern
    // does not store.
    auto narrow = song;
    for (auto& row : narrow.patterns[0].rows)
        row.clear();
    EXPECT_FALSE (planRhythmStamp (narrow, targetAt (0, 0), RhythmState()).valid) << "the lane's column is not stored";
}

TEST (RhythmStamp, RowsAreThePlayLengthWithinTheStoredRows)
{
    auto song = testsongs::makeSong ({ 1 }, 16);
    song.patterns[0].playLength = 12;
    auto plan = planRhythmStamp (song, targetAt (0, 0), RhythmState());
    // The last row is inclusive: a play length of 12 ends at row 11.
    EXPECT_EQ (plan.lastRow, 11);

    song.patterns[0].playLength = 40;   // longer than the rows it stores
    plan = planRhythmStamp (song, targetAt (0, 0), RhythmState());
    EXPECT_EQ (plan.lastRow, 15);

    // The play length is still 40 here, so the row is clamped to the last stored one, 15, and a
    // single row is left to stamp.
    plan = planRhythmStamp (song, targetAt (99, 0), RhythmState());
    EXPECT_EQ (plan.firstRow, 15) << "the cursor row is clamped into the pattern";
    EXPECT_EQ (plan.cells.size(), 1u);
}

TEST (RhythmStamp, GapsFullMasksAndShortStretches)
{
    auto song = testsongs::makeSong ({ 1 }, 16);

    auto full = RhythmState();
    full.hits = 16;
    full.accents = 0;
    auto plan = planRhythmStamp (song, targetAt (0, 0), full);
    EXPECT_EQ (plan.written, 16);
    EXPECT_EQ (plan.report, "wrote 16 notes, track 1");

    // Gaps swap hits and rests, so a full mask becomes an empty one. The plan then writes no
    // notes.
    full.gaps = true;
    plan = planRhythmStamp (song, targetAt (0, 0), full);
    EXPECT_EQ (plan.written, 0);
    EXPECT_TRUE (plan.report.startsWith ("wrote 0 notes"));

    // Hits 0, 3 and 6 of 8 turn into 1, 2, 4, 5 and 7. Only the first 8 of the 16 planned rows are
    // read, as the rest repeat them.
    auto tresilloGaps = RhythmState();
    tresilloGaps.hits = 3;
    tresilloGaps.steps = 8;
    tresilloGaps.gaps = true;
    plan = planRhythmStamp (song, targetAt (0, 0), tresilloGaps);
    std::vector<int> hitRows;
    for (int j = 0; j < 8; ++j)
        if (plan.cells[(size_t) j].front().note != 255)
            hitRows.push_back (j);
    EXPECT_EQ (hitRows, (std::vector<int> { 1, 2, 4, 5, 7 }));

    // Rows 10 to 15 take steps 0 to 5 of the 16, which hold the hits on steps 0 and 3.
    plan = planRhythmStamp (song, targetAt (10, 0), RhythmState());
    EXPECT_EQ (plan.report, "wrote 2 notes, track 1") << "a stretch shorter than the rhythm is not repeated";
    plan = planRhythmStamp (song, targetAt (0, 0), RhythmState());
    EXPECT_FALSE (plan.report.contains ("repeated")) << "n = steps";
}

TEST (RhythmStamp, NotesClampAndWalkAcrossRepetitions)
{
    auto song = testsongs::makeSong ({ 1 }, 64);

    // Two hits over two steps fill every row, and the octave above 107 is exactly 119, the highest
    // note the stamp writes.
    auto high = RhythmState();
    high.baseNote = 107;
    high.playMode = 1;
    high.hits = 2;
    high.steps = 2;
    auto plan = planRhythmStamp (song, targetAt (0, 0), high);
    EXPECT_EQ (plan.cells[0].front().note, 107);
    EXPECT_EQ (plan.cells[1].front().note, 119);

    auto walk = RhythmState();
    walk.baseNote = 100;
    walk.playMode = 9;
    walk.scale = 0;
    walk.octaves = 4;
    // With 4 hits over 4 steps every one of the 64 rows gets a note, so no 255 of an empty row can
    // reach the maximum below. The climb has to go on past the first four steps to get to 119.
    walk.hits = 4;
    walk.steps = 4;
    plan = planRhythmStamp (song, targetAt (0, 0), walk);
    int highest = 0;
    for (const auto& row : plan.cells)
        highest = juce::jmax (highest, (int) row.front().note);
    EXPECT_EQ (highest, 119);

    auto down = walk;
    down.baseNote = 12;
    down.playMode = 10;
    plan = planRhythmStamp (song, targetAt (0, 0), down);
    // Row 8 is the ninth hit, in the third round of the four steps, so the walk has kept falling
    // from 12 instead of starting over.
    EXPECT_EQ (plan.cells[8].front().note, 0) << "a walk below 0 writes 0";

    auto minor = RhythmState();
    minor.playMode = 2;
    minor.hits = 4;
    minor.steps = 4;
    plan = planRhythmStamp (song, targetAt (0, 0), minor);
    // Three chord notes over four hits give 60, 63, 67, 60, and the fifth hit goes on with 63
    // rather than going back to 60.
    EXPECT_EQ (plan.cells[3].front().note, 60) << "offsets 0 3 7 0: the chord runs on over the next cycle";
    EXPECT_EQ (plan.cells[4].front().note, 63);
}

TEST (RhythmStamp, LanesOfAWideTrack)
{
    auto song = testsongs::makeSong ({ 1, 3 }, 16);
    auto plan = planRhythmStamp (song, targetAt (0, 1, 1, 2), RhythmState());
    // One column of the first track plus lane index 2 makes column 3. The lane is named in the
    // report here because the track shows more than one.
    EXPECT_EQ (plan.column, 3);
    EXPECT_EQ (plan.report, "wrote 5 notes, track 2 lane 3");

    // Lane 7 is cut to the second shown lane, index 1, so the column is 1 + 1 = 2 although the
    // third lane was there a moment ago.
    song.tracks[1].visibleColumns = 2;
    plan = planRhythmStamp (song, targetAt (0, 1, 1, 7), RhythmState());
    EXPECT_EQ (plan.column, 2) << "a lane beyond the shown ones stamps the last shown lane";
    EXPECT_EQ (plan.report, "wrote 5 notes, track 2 lane 2");

    plan = planRhythmStamp (song, targetAt (0, 9), RhythmState());
    EXPECT_EQ (plan.track, 1) << "the cursor track is clamped";
}
} // namespace rhythm_stamp_test
