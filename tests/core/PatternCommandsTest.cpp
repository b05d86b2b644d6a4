/*
 * Runs the undoable edits of patterns, sequence and bookmarks on small songs and checks what they
 * leave behind. patternCases() is the shared table: an entry builds a command and holds the same
 * edit made directly on a song, and three tests pass the table on or walk it. The other tests
 * build their own songs, run commands directly or through an UndoHistory, and cover edge cases:
 * missing targets, clamped values, undo sizes and the row limit. A copy used for comparison has to
 * be taken before the edit it judges.
 */
#include "CommandCases.h"
#include "edits/PatternCommands.h"

namespace pattern_commands_test
{
using namespace commands;
using core::NoteColumn;
using core::Song;
using testsongs::CommandCase;
using testsongs::filledSong;
using testsongs::invariantsHold;
using testsongs::makeSong;
using testsongs::markedCell;

namespace
{
CellBlock block2x2()
{
    return { { markedCell (901), markedCell (902) }, { markedCell (903), markedCell (904) } };
}

/** Changes the song the way the sequence strip does before recording: append a pattern and play it. */
std::unique_ptr<Command> appendPatternAndRecord (Song& s)
{
    // Both copies must be made before the song changes, since they become the command's undo side.
    auto beforePatterns = s.patterns;
    auto beforeSequence = s.sequence;
    const int loopStart = s.seqLoopStart, loopEnd = s.seqLoopEnd;

    s.sequence.push_back (s.addPattern (4));
    s.seqLoopEnd = 3;

    // The song already holds the new state here, so its current members are passed as the "after"
    // side.
    return makeSetSongStructureCommand (s, std::move (beforePatterns), std::move (beforeSequence), loopStart, loopEnd,
                                        s.patterns, s.sequence, s.seqLoopStart, s.seqLoopEnd);
}

// The numbers fit filledSong(), whose tracks are 1, 3 and 1 columns wide. Commands take a track
// and a column, getCell() a cell counted across the row: track 1, column 1 is cell 1 + 1 = 2, and
// track 2, column 0 is cell 1 + 3 = 4.
std::vector<CommandCase> patternCases()
{
    // The resolution entries expect 2 and 8 lines per beat because the song starts at 4. Clearing
    // bookmarks passes two empty lists, one for each pattern of the song.
    return {
        { "note edit",
          [] (Song& s) { return std::make_unique<NoteEditCommand> (s, 0, 3, 1, markedCell (777), "Edit note", 1); },
          "Edit note", [] (Song& s) { s.patterns[0].getCell (3, 2) = markedCell (777); } },
        { "note edit beyond the play length",
          [] (Song& s) { return std::make_unique<NoteEditCommand> (s, 0, 7, 2, NoteColumn {}, "Edit volume", 0); },
          "Edit volume", [] (Song& s) { s.patterns[0].getCell (7, 4) = NoteColumn {}; } },
        { "range edit",
          [] (Song& s) { return std::make_unique<RangeEditCommand> (s, 1, 2, 3, 3, 4, block2x2(), "Paste"); },
          "Paste",
          [] (Song& s)
          {
              const auto block = block2x2();
              // i and j are offsets from the range's first corner, row 2 and cell 3, so
              // block[1][1] lands in row 3, cell 4.
              for (int i = 0; i < 2; ++i)
                  for (int j = 0; j < 2; ++j)
                      s.patterns[1].getCell (2 + i, 3 + j) = block[(size_t) i][(size_t) j];
          } },
        { "sequence",
          [] (Song& s) { return std::make_unique<SetSequenceCommand> (s, s.sequence, s.seqLoopStart, s.seqLoopEnd,
                                                                      std::vector<std::int32_t> { 1, 1 }, -1, -1); },
          "Edit sequence", [] (Song& s) { s.sequence = { 1, 1 }; s.seqLoopStart = s.seqLoopEnd = -1; } },
        { "pattern name", [] (Song& s) { return makeSetPatternNameCommand (s, 1, "Chorus"); },
          "Rename pattern", [] (Song& s) { s.patterns[1].name = "Chorus"; } },
        { "lines per beat", [] (Song& s) { return std::make_unique<SetLpbCommand> (s, 4, 6); },
          "Change LPB", [] (Song& s) { s.lpb = 6; } },
        { "song structure", appendPatternAndRecord, "Edit patterns",
          [] (Song& s) { s.sequence.push_back (s.addPattern (4)); s.seqLoopEnd = 3; } },
        { "bookmarks",
          [] (Song& s) { return std::make_unique<SetBookmarksCommand> (s, 0, Bookmarks { { 1, "Verse" } }); },
          "Edit bookmarks", [] (Song& s) { s.patterns[0].bookmarks = { { 1, "Verse" } }; } },
        { "clear all bookmarks",
          [] (Song& s) { return std::make_unique<SetAllBookmarksCommand> (s, std::vector<Bookmarks> (2)); },
          "Clear bookmarks", [] (Song& s) { for (auto& p : s.patterns) p.bookmarks.clear(); } },
        { "shrink pattern", [] (Song& s) { return std::make_unique<PatternRescaleCommand> (s, 0, true); },
          "Shrink pattern", [] (Song& s) { s.patterns[0].halveRows(); } },
        { "expand pattern", [] (Song& s) { return std::make_unique<PatternRescaleCommand> (s, 1, false); },
          "Expand pattern", [] (Song& s) { s.patterns[1].doubleRows(); } },
        { "halve resolution", [] (Song& s) { return std::make_unique<SongResolutionCommand> (s, true); },
          "Halve resolution",
          [] (Song& s) { for (auto& p : s.patterns) p.halveRows(); s.lpb = 2; } },
        { "double resolution", [] (Song& s) { return std::make_unique<SongResolutionCommand> (s, false); },
          "Double resolution",
          [] (Song& s) { for (auto& p : s.patterns) p.doubleRows(); s.lpb = 8; } },
    };
}

// Indexes b with the bounds of a, so b must have at least as many rows and cells; what b has
// beyond them is not counted.
int countDifferentCells (const core::Pattern& a, const core::Pattern& b)
{
    int differences = 0;
    for (size_t r = 0; r < a.rows.size(); ++r)
        for (size_t c = 0; c < a.rows[r].size(); ++c)
            differences += a.rows[r][c] != b.rows[r][c] ? 1 : 0;
    return differences;
}
} // namespace

TEST (PatternCommands, PerformUndoAndRedoGiveTheEditedAndTheOriginalSong)
{
    for (const auto& c : patternCases())
        testsongs::checkPerformUndoRedo (c);
}

// Commands are built with pattern, row and track numbers, which may point outside the song by the
// time they run again.
TEST (PatternCommands, ReplayedOnAShrunkSongNeitherCrashNorBreakTheGrid)
{
    testsongs::checkReplayOnShrunkSongs (patternCases());
}

TEST (PatternCommands, NoteEditAddressesTheColumnWithinItsTrack)
{
    // Two tracks of two columns, so track 1, column 1 is cell 2 + 1 = 3 of the row.
    auto song = makeSong ({ 2, 2 }, 8, 1);
    const auto original = song;

    UndoHistory history;
    history.perform (std::make_unique<NoteEditCommand> (song, 0, 3, 1, markedCell (42), "Edit note", 1));
    EXPECT_EQ (song.patterns[0].getCell (3, 3), markedCell (42));
    // A count of 1 shows that no other cell was touched.
    EXPECT_EQ (countDifferentCells (song.patterns[0], original.patterns[0]), 1);

    history.undo();
    EXPECT_TRUE (song == original);
    history.redo();
    EXPECT_EQ (song.patterns[0].getCell (3, 3), markedCell (42));
}

TEST (PatternCommands, RangeEditWritesExactlyTheRectangle)
{
    auto song = makeSong ({ 1, 1, 1 }, 8, 1);
    const auto original = song;

    // After the pattern come first row, first cell, last row and last cell, ends included: rows 2
    // to 3 by cells 0 to 1 make 4 cells.
    RangeEditCommand paste (song, 0, 2, 0, 3, 1, block2x2(), "Paste");
    paste.perform();
    EXPECT_EQ (countDifferentCells (song.patterns[0], original.patterns[0]), 4);
    EXPECT_EQ (song.patterns[0].getCell (3, 1), markedCell (904));

    paste.undo();
    EXPECT_TRUE (song == original);
}

TEST (PatternCommands, RangeEditOutsideThePatternOrWithAShortBlockDoesNothing)
{
    auto song = makeSong ({ 1, 1 }, 8, 1);
    const auto original = song;

    // The song has rows 0 to 7 and cells 0 to 1. The last maker passes rows of one cell for a
    // range two cells wide, so a block is checked for its width as well as its height.
    const std::vector<std::function<std::unique_ptr<Command>()>> makers {
        [&] { return std::make_unique<RangeEditCommand> (song, 0, 7, 0, 8, 1, block2x2(), "Paste"); },  // past the last row
        [&] { return std::make_unique<RangeEditCommand> (song, 0, 0, 1, 1, 2, block2x2(), "Paste"); },  // past the last cell
        [&] { return std::make_unique<RangeEditCommand> (song, 0, -1, 0, 0, 1, block2x2(), "Paste"); }, // negative row
        [&] { return std::make_unique<RangeEditCommand> (song, 0, 3, 1, 2, 0, block2x2(), "Paste"); },  // reversed
        [&] { return std::make_unique<RangeEditCommand> (song, 1, 0, 0, 1, 1, block2x2(), "Paste"); },  // no pattern 1
        [&] { return std::make_unique<RangeEditCommand> (song, 0, 0, 0, 2, 1, block2x2(), "Paste"); },  // block too short
        [&] { return std::make_unique<RangeEditCommand> (song, 0, 0, 0, 1, 1, CellBlock { { markedCell (1) }, { markedCell (2) } }, "Paste"); },
    };

    for (size_t i = 0; i < makers.size(); ++i)
    {
        SCOPED_TRACE (i);
        testsongs::checkLeavesSongAlone (*makers[i](), song);
    }
    EXPECT_TRUE (song == original);
}

TEST (PatternCommands, CellEditsOfAChangedSongDoNothing)
{
    auto song = filledSong();
    // The commands must be built before the removals below, while their targets exist: track 1
    // still has three columns here, so column 2 is valid.
    NoteEditCommand note (song, 0, 5, 1, markedCell (1), "Edit note", 2);
    // Rows 6 to 7 by cells 2 to 4 match the block of 2 rows with 3 cells, so the missing pattern
    // is the only reason to do nothing.
    RangeEditCommand range (song, 1, 6, 2, 7, 4, CellBlock (2, core::PatternRow (3)), "Clear");
    PatternRescaleCommand rescale (song, 1, true);

    song.removeTrack (1);      // the note's track is now one column wide
    song.removePattern (1);    // the range's and the rescale's pattern is gone

    for (Command* command : std::initializer_list<Command*> { &note, &range, &rescale })
        testsongs::checkLeavesSongAlone (*command, song);
}

TEST (PatternCommands, HalvingResolutionKeepsOneLineAndDoublingStopsAt256)
{
    auto song = filledSong();
    const auto original = song;

    // Halving 1 in whole numbers would give 0, so the command has to stop at 1.
    song.lpb = 1;
    SongResolutionCommand halve (song, true);
    halve.perform();
    EXPECT_EQ (song.lpb, 1);
    halve.undo();

    // 2 × 200 = 400 is cut to 256, so undo needs the saved 200; halving the result would give 128.
    song.lpb = 200;
    SongResolutionCommand twice (song, false);
    twice.perform();
    EXPECT_EQ (song.lpb, 256);
    twice.undo();
    EXPECT_EQ (song.lpb, 200);
    EXPECT_TRUE (song.patterns == original.patterns);
}

TEST (PatternCommands, UndoingHalvedResolutionBringsBackRowsBeyondThePlayLength)
{
    auto song = filledSong(); // pattern 0 plays 6 of its 8 rows
    const auto original = song;

    SongResolutionCommand halve (song, true);
    halve.perform();
    // Halving keeps 6 / 2 = 3 rows and drops the two that are not played, so undo cannot work them
    // out and needs saved rows.
    EXPECT_EQ (song.patterns[0].rows.size(), 3u);
    halve.undo();
    EXPECT_TRUE (song == original);

    halve.perform(); // a redo computes the lines per beat from the saved value again
    EXPECT_EQ (song.lpb, 2);
}

TEST (PatternCommands, ShrinkingA64RowPatternAndUndoingIt)
{
    auto song = makeSong ({ 1, 2 }, 64, 2);
    auto& pattern = song.patterns[1];
    // Each row gets its own mark, and r % 3 moves it through the row's 1 + 2 = 3 cells, so a lost
    // row or shifted column shows after undo.
    for (int r = 0; r < 64; ++r)
        pattern.getCell (r, r % 3) = markedCell (r);
    // A bookmark moves to half its row, rounded down: 33 becomes 16, and 63 becomes 31, the last
    // of the 32 rows left.
    pattern.bookmarks = { { 0, "A" }, { 33, "B" }, { 63, "C" } };
    pattern.name = "Keep";
    const auto original = song;

    UndoHistory history;
    history.perform (std::make_unique<PatternRescaleCommand> (song, 1, true));
    EXPECT_EQ (song.patterns[1].rows.size(), 32u);
    EXPECT_EQ (song.patterns[1].playLength, 32);
    EXPECT_EQ (song.patterns[1].bookmarks, (Bookmarks { { 0, "A" }, { 16, "B" }, { 31, "C" } }));

    // This rename bypasses the history, so undo must bring back rows and bookmarks without
    // overwriting a name changed meanwhile.
    song.patterns[1].name = "Renamed";
    history.undo();
    EXPECT_EQ (song.patterns[1].name, "Renamed"); // undo leaves the name alone
    song.patterns[1].name = "Keep";
    EXPECT_TRUE (song == original);
}

TEST (PatternCommands, ClearingAllBookmarksBuiltForFewerPatternsDoesNothing)
{
    auto song = makeSong ({ 1 }, 8, 3);
    for (auto& pattern : song.patterns)
        pattern.bookmarks = { { 2, "Mark" } };
    // Three lists fit the three patterns of this moment. The pattern added next makes four, and a
    // command whose count no longer matches must not write at all.
    auto clear = std::make_unique<SetAllBookmarksCommand> (song, std::vector<Bookmarks> (3));
    song.addPattern (8);
    const auto before = song;

    UndoHistory history;
    history.perform (std::move (clear));
    EXPECT_TRUE (song == before);
    history.undo();
    EXPECT_TRUE (song == before);
}

TEST (PatternCommands, RenamingAMissingPatternIsRecordedButDoesNothing)
{
    auto song = makeSong ({ 1 }, 8, 3);
    const auto original = song;

    UndoHistory history;
    history.perform (makeSetPatternNameCommand (song, 7, "Ghost"));
    // Unlike a refused command, this one is kept in the history although it changed nothing.
    EXPECT_EQ (history.getUndoName(), "Rename pattern");
    EXPECT_TRUE (song == original);
    history.undo();
    EXPECT_TRUE (song == original);
}

TEST (PatternCommands, SequenceNamingAMissingPatternIsNotWritten)
{
    auto song = makeSong ({ 1 }, 8, 2);
    const auto original = song;

    // Only patterns 0 and 1 exist, so entry 2 makes the sequence invalid. It is passed as both the
    // old and the new side, which leaves neither perform nor undo a valid sequence to write.
    SetSequenceCommand missing (song, { 0, 2 }, 0, 1, { 0, 2 }, 0, 1);
    testsongs::checkLeavesSongAlone (missing, song);

    SetSequenceCommand empty (song, {}, -1, -1, {}, -1, -1);
    testsongs::checkLeavesSongAlone (empty, song);
    EXPECT_TRUE (song == original);
}

TEST (PatternCommands, PatternSetCopiesCountAgainstTheUndoBudget)
{
    auto song = makeSong ({ 2, 2 }, 256, 4);
    // 4 patterns × 256 rows × 4 columns = 4096 cells. Names and bookmarks are left out, so the
    // sizes below are lower bounds.
    const std::uint64_t cellBytes = 4 * 256 * 4 * sizeof (NoteColumn);

    EXPECT_GE (SongResolutionCommand (song, true).getSizeInBytes(), cellBytes);
    // This command holds the patterns from before and after the change, hence twice the cells.
    auto structure = appendPatternAndRecord (song);
    EXPECT_GE (structure->getSizeInBytes(), 2 * cellBytes);

    // The budget, not only the entry limit, bounds how many of them are kept.
    UndoHistory history (3 * cellBytes);
    // Even i halves and odd i doubles, so the long patterns return to 256 rows after each pair and
    // the saved copies stay large.
    for (int i = 0; i < 4; ++i)
        history.perform (std::make_unique<SongResolutionCommand> (song, i % 2 == 0));
    EXPECT_LT (history.getNumUndoEntries(), 4u);
    EXPECT_LE (history.getTotalSize(), 3 * cellBytes);
}

TEST (PatternCommands, CellAndNameEditsReportNoSize)
{
    auto song = filledSong();
    for (const auto& c : patternCases())
    {
        // These commands keep whole pattern sets and do report a size. The search for "resolution"
        // matches both the halving and the doubling command.
        if (c.name == "Edit patterns" || c.name.find ("resolution") != std::string::npos)
            continue;
        EXPECT_EQ (c.make (song)->getSizeInBytes(), 0u) << c.label;
    }
}

TEST (PatternLimit, ExpandingStopsAtTheModelsLimitWithAReason)
{
    auto song = makeSong ({ 1, 2 }, 16, 1);
    song.patterns[0].getCell (15, 0) = markedCell (15);
    UndoHistory history;

    int doublings = 0;
    // perform() returns false once a command is refused, which ends the loop: a ninth doubling
    // would need 8192 rows.
    while (history.perform (std::make_unique<PatternRescaleCommand> (song, 0, false)))
        ++doublings;

    EXPECT_EQ (doublings, 8);   // 16 → 4096
    EXPECT_EQ (song.patterns[0].getNumRows(), core::maxPatternRows);
    EXPECT_EQ (song.patterns[0].getPlayLength(), core::maxPatternRows);
    // Each doubling moves row r to 2r, so after eight of them row 15 is at 15 × 256 = 3840.
    EXPECT_EQ (song.patterns[0].getCell (15 * 256, 0), markedCell (15));
    EXPECT_EQ (history.getRefusal(), "A pattern can hold at most 4096 rows.");
    // The refused ninth command is not recorded.
    EXPECT_EQ (history.getNumUndoEntries(), 8u);
    EXPECT_EQ (history.getUndoName(), "Expand pattern");
}

TEST (PatternLimit, CommandsThatWouldPassTheLimitLeaveTheSongAlone)
{
    auto song = makeSong ({ 1, 2 }, 16, 2);
    // With one pattern at the limit and one of 16 rows, a command that doubled pattern by pattern
    // before checking would leave the song half changed.
    song.patterns[1].resize (core::maxPatternRows, song.getTotalNoteColumns());
    const auto original = song;

    SongResolutionCommand resolution (song, false);
    resolution.perform();
    EXPECT_FALSE (resolution.getRefusal().empty());
    EXPECT_TRUE (song == original);   // the 16-row pattern was not doubled either

    PatternRescaleCommand rescale (song, 1, false);
    rescale.perform();
    EXPECT_FALSE (rescale.getRefusal().empty());
    EXPECT_TRUE (song == original);

    // A structure edit is recorded after the caller changed the song: a refusal puts the
    // song back as it was before.
    auto before = song.patterns;
    // The fields are set directly because setPatternLength() and addPattern() cut a length to the
    // limit.
    song.patterns[0].rows.resize ((size_t) core::maxPatternRows + 1, core::PatternRow (3));
    song.patterns[0].playLength = core::maxPatternRows + 1;
    // The "after" side has 4097 rows, one too many, so perform() must put back the patterns in
    // `before`.
    auto structure = makeSetSongStructureCommand (song, std::move (before), song.sequence, -1, -1,
                                                  song.patterns, song.sequence, -1, -1);
    structure->perform();
    EXPECT_FALSE (structure->getRefusal().empty());
    EXPECT_TRUE (song == original);

    // Halving is never refused.
    SongResolutionCommand halve (song, true);
    halve.perform();
    EXPECT_TRUE (halve.getRefusal().empty());
    EXPECT_EQ (song.patterns[1].getNumRows(), core::maxPatternRows / 2);
}

TEST (PatternLimit, TypedAndNewLengthsAreHeldWithinTheLimit)
{
    auto song = makeSong ({ 1 }, 16, 1);
    song.setPatternLength (0, 100000);
    EXPECT_EQ (song.patterns[0].getNumRows(), core::maxPatternRows);
    EXPECT_EQ (song.patterns[0].playLength, core::maxPatternRows);

    const int added = song.addPattern (core::maxPatternRows * 2);
    EXPECT_EQ (song.patterns[(size_t) added].getNumRows(), core::maxPatternRows);
    EXPECT_TRUE (invariantsHold (song));

    // 2049 rows would double to 4098, two past the limit, while 2048 would just fit. A refused
    // doubling returns false and leaves the rows as they are.
    core::Pattern p (core::maxPatternRows / 2 + 1, 1);
    EXPECT_FALSE (p.canDoubleRows());
    EXPECT_FALSE (p.doubleRows());
    EXPECT_EQ (p.getNumRows(), core::maxPatternRows / 2 + 1);
}
} // namespace pattern_commands_test
