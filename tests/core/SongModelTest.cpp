/*
 * Exercises the song document: its defaults, edits to tracks and patterns, and lookups by note,
 * column and pattern identity. Most song edits go through one table: the test tags each cell with
 * a running number, applies the entry's edit, checks the shared invariants and then runs the
 * entry's own check, so a lost or misplaced cell shows by its tag. The pattern tests work on a
 * bare Pattern and keep its stored rows apart from its play length, which may be shorter and
 * decides what halving and doubling see.
 */
#include "TestSongs.h"

#include <functional>

namespace song_model_test
{
using core::NoteColumn;
using core::Song;
using testsongs::invariantsHold;
using testsongs::makeSong;
using testsongs::markedCell;

TEST (SongModel, DefaultsAreThoseOfANewDocument)
{
    Song song;
    EXPECT_EQ (song.name, "Untitled");
    EXPECT_EQ (song.bpm, 120.0);
    EXPECT_EQ (song.lpb, 4);
    EXPECT_EQ (song.ticksPerRow, 0);
    EXPECT_EQ (song.moduleGain, 1.0f);
    EXPECT_TRUE (song.effectMemory);
    EXPECT_EQ (song.seqLoopStart, -1);
    EXPECT_EQ (song.seqLoopEnd, -1);
    EXPECT_TRUE (song.tracks.empty() && song.patterns.empty() && song.instruments.empty() && song.sequence.empty());

    song.addTrack ("Lead");
    const auto& t = song.tracks.front();
    EXPECT_EQ (t.defaultVolume, 127);
    EXPECT_EQ (t.pan, 0.5f);
    EXPECT_EQ (t.noteColumns, 1);
    EXPECT_EQ (t.visibleColumns, 1);
    EXPECT_EQ (t.color, 0);
    EXPECT_FALSE (t.muted || t.soloed);
}

TEST (SongModel, CellIsEmptyOnlyWhenAllSevenBytesAreTheEmptyPattern)
{
    NoteColumn empty;
    EXPECT_TRUE (empty.isEmpty());

    // note and volume make a cell used even at 0, so their empty values must differ from 0. Each
    // edit gets a fresh cell, so a field missed by isEmpty() can't hide behind another.
    const std::vector<std::function<void (NoteColumn&)>> edits {
        [] (NoteColumn& c) { c.instrument = 1; }, [] (NoteColumn& c) { c.note = 0; },
        [] (NoteColumn& c) { c.volume = 0; },     [] (NoteColumn& c) { c.effect = 1; },
        [] (NoteColumn& c) { c.param = 1; },      [] (NoteColumn& c) { c.effect2 = 1; },
        [] (NoteColumn& c) { c.param2 = 1; },
    };
    for (const auto& edit : edits)
    {
        NoteColumn c;
        edit (c);
        EXPECT_FALSE (c.isEmpty());
    }
}

TEST (SongModel, MovingASongLeavesTheSourceEmpty)
{
    Song source = makeSong ({ 2, 1 }, 8, 2);
    source.instruments.emplace_back();
    Song target;
    target = std::move (source);

    EXPECT_EQ (target.tracks.size(), 2u);
    EXPECT_EQ (target.patterns.size(), 2u);
    EXPECT_TRUE (source.tracks.empty() && source.patterns.empty() && source.instruments.empty() && source.sequence.empty());
}

TEST (SongModel, FindSampleForNoteTakesTheFirstCoveringRegion)
{
    core::Instrument inst;
    inst.regions = { { 2, 40, 60 }, { 5, 50, 70 } };
    // Note 55 lies in both regions and the earlier one in the list wins. The result is that
    // region's sample index, 2, not its place in the list; 39 and 71 fall just outside both and
    // give -1.
    EXPECT_EQ (inst.findSampleForNote (55), 2);
    EXPECT_EQ (inst.findSampleForNote (65), 5);
    EXPECT_EQ (inst.findSampleForNote (39), -1);
    EXPECT_EQ (inst.findSampleForNote (71), -1);
}

TEST (SongModel, InstrumentCopyIsIndependent)
{
    core::Instrument a;
    a.name = "Keys";
    core::Sample s;
    s.frames = { 0.1f, 0.2f };
    a.samples.push_back (s);
    a.volumeEnvelope.points = { { 0, 1.0f }, { 10, 0.0f } };

    core::Instrument b (a);
    // Audio is written through edit() and read by plain indexing. If the copy still shares a's
    // storage, this call has to separate them first, or a would read 0.9 too.
    b.samples[0].frames.edit()[0] = 0.9f;
    b.volumeEnvelope.points[0].value = 0.5f;

    EXPECT_EQ (a.samples[0].frames[0], 0.1f);
    EXPECT_EQ (a.volumeEnvelope.points[0].value, 1.0f);
}

//==============================================================================
struct SongOperationCase
{
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits or underscores, or googletest rejects it.
    const char* name;
    std::vector<int> columns;
    std::function<void (Song&)> operation;
    std::function<void (const Song&)> check;
};

// googletest finds this by argument-dependent lookup; without it a failure would print the struct
// as raw bytes.
void PrintTo (const SongOperationCase& c, std::ostream* os) { *os << c.name; }

class SongOperations : public ::testing::TestWithParam<SongOperationCase> {};

TEST_P (SongOperations, KeepTheGridConsistent)
{
    const auto& tc = GetParam();
    Song song = makeSong (tc.columns, 8, 3);
    // Tags run along the columns, then the rows, then the patterns, so row 0 of pattern 0 holds 0,
    // 1, 2 and so on. With columns { 1, 2, 1 }, tag 3 there is the third track's cell.
    int tag = 0;
    for (auto& p : song.patterns)
        for (auto& row : p.rows)
            for (auto& cell : row)
                cell = markedCell (tag++);

    tc.operation (song);
    EXPECT_TRUE (invariantsHold (song)) << tc.name;
    if (tc.check)
        tc.check (song);
}

// insertTrack clamps a bad index (-5 to the front, 99 to the end), removeTrack ignores one, and
// the only remaining track or pattern can't be removed. Note columns are held to 1 to 10 and later
// tracks shift along: { 1, 1 } raised to 11 puts the second track's cell at index 10. Removing
// pattern 1 from the sequence 0, 1, 2, 1 drops both its entries and lowers 2 to 1, leaving 0, 1. A
// sequence that loses its last entry ends as a single 0.
static const SongOperationCase songOperationCases[] = {
    { "addTrack", { 1, 2 }, [] (Song& s) { s.addTrack ("New"); },
      [] (const Song& s) { EXPECT_EQ (s.tracks.size(), 3u); EXPECT_TRUE (s.patterns[0].rows[0][3].isEmpty()); } },
    { "insertTrackAtFront", { 2, 1 }, [] (Song& s) { s.insertTrack (-5, "First"); },
      [] (const Song& s) { EXPECT_EQ (s.tracks[0].name, "First"); EXPECT_TRUE (s.patterns[0].rows[0][0].isEmpty()); } },
    { "insertTrackPastEnd", { 1 }, [] (Song& s) { s.insertTrack (99, "Last"); },
      [] (const Song& s) { EXPECT_EQ (s.tracks.back().name, "Last"); } },
    { "removeTrackWithTwoColumns", { 1, 2, 1 }, [] (Song& s) { s.removeTrack (1); },
      [] (const Song& s) { EXPECT_EQ (s.patterns[0].rows[0][1], markedCell (3)); } },
    { "removeOnlyTrackDoesNothing", { 3 }, [] (Song& s) { s.removeTrack (0); s.removeLastTrack(); },
      [] (const Song& s) { EXPECT_EQ (s.tracks.size(), 1u); EXPECT_EQ (s.getTotalNoteColumns(), 3); } },
    { "removeLastTrack", { 1, 3 }, [] (Song& s) { s.removeLastTrack(); },
      [] (const Song& s) { EXPECT_EQ (s.tracks.size(), 1u); EXPECT_EQ (s.patterns[0].rows[0][0], markedCell (0)); } },
    { "removeInvalidTrack", { 1, 1 }, [] (Song& s) { s.removeTrack (2); s.removeTrack (-1); },
      [] (const Song& s) { EXPECT_EQ (s.tracks.size(), 2u); } },
    { "moveTrackRight", { 2, 1, 1 }, [] (Song& s) { s.moveTrack (0, 2); },
      [] (const Song& s) {
          // Row 0 starts as 0, 1 | 2 | 3. The target index is the track's final place, so its pair
          // of cells ends up behind the two single columns: 2, 3, 0, 1.
          const auto& row = s.patterns[0].rows[0];
          EXPECT_EQ (row[0], markedCell (2)); EXPECT_EQ (row[1], markedCell (3));
          EXPECT_EQ (row[2], markedCell (0)); EXPECT_EQ (row[3], markedCell (1));
          EXPECT_EQ (s.tracks[2].name, "Track 1");
      } },
    { "moveTrackLeft", { 1, 1, 2 }, [] (Song& s) { s.moveTrack (2, 0); },
      [] (const Song& s) {
          const auto& row = s.patterns[0].rows[0];
          EXPECT_EQ (row[0], markedCell (2)); EXPECT_EQ (row[1], markedCell (3));
          EXPECT_EQ (row[2], markedCell (0)); EXPECT_EQ (row[3], markedCell (1));
      } },
    { "duplicateTrack", { 1, 2 }, [] (Song& s) { s.tracks[1].name = "Bass"; s.duplicateTrack (1); },
      [] (const Song& s) {
          // The copy stands right after its source, so columns 1 and 2 reappear at 3 and 4. An
          // empty name gets no suffix, as the next case shows.
          EXPECT_EQ (s.tracks[2].name, "Bass copy");
          const auto& row = s.patterns[0].rows[0];
          EXPECT_EQ (row[3], row[1]); EXPECT_EQ (row[4], row[2]);
      } },
    { "duplicateUnnamedTrack", { 1 }, [] (Song& s) { s.tracks[0].name.clear(); s.duplicateTrack (0); },
      [] (const Song& s) { EXPECT_EQ (s.tracks[1].name, ""); } },
    { "noteColumnsClampedToTen", { 1, 1 }, [] (Song& s) { s.setNoteColumnCount (0, 11); },
      [] (const Song& s) { EXPECT_EQ (s.tracks[0].noteColumns, 10); EXPECT_EQ (s.patterns[0].rows[0][10], markedCell (1)); } },
    { "noteColumnsClampedToOne", { 4, 1 }, [] (Song& s) { s.setNoteColumnCount (0, 0); },
      [] (const Song& s) { EXPECT_EQ (s.tracks[0].noteColumns, 1); EXPECT_EQ (s.patterns[0].rows[0][1], markedCell (4)); } },
    { "visibleColumnsBounded", { 3 }, [] (Song& s) { s.setVisibleColumns (0, 0); },
      [] (const Song& s) { EXPECT_EQ (s.tracks[0].visibleColumns, 1); } },
    { "visibleColumnsCapped", { 3 }, [] (Song& s) { s.setVisibleColumns (0, 9); },
      [] (const Song& s) { EXPECT_EQ (s.tracks[0].visibleColumns, 3); } },
    { "addPattern", { 2, 1 }, [] (Song& s) { EXPECT_EQ (s.addPattern (256), 3); },
      [] (const Song& s) { EXPECT_EQ (s.patterns[3].getNumColumns(), 3); EXPECT_EQ (s.patterns[3].playLength, 256); } },
    { "patternLengthZeroIsOne", { 1 }, [] (Song& s) { s.setPatternLength (0, 0); },
      [] (const Song& s) { EXPECT_EQ (s.patterns[0].playLength, 1); EXPECT_EQ (s.patterns[0].rows.size(), 8u); } },
    { "patternLengthNegativeIsOne", { 1 }, [] (Song& s) { s.setPatternLength (1, -7); },
      [] (const Song& s) { EXPECT_EQ (s.patterns[1].playLength, 1); } },
    { "patternLengthGrows", { 1 }, [] (Song& s) { s.setPatternLength (0, 512); },
      [] (const Song& s) { EXPECT_EQ (s.patterns[0].rows.size(), 512u); } },
    { "removePatternRemapsSequence", { 1 }, [] (Song& s) { s.sequence = { 0, 1, 2, 1 }; s.removePattern (1); },
      [] (const Song& s) { EXPECT_EQ (s.sequence, (std::vector<int> { 0, 1 })); } },
    { "removeAllButOnePattern", { 1 }, [] (Song& s) { s.sequence = { 2 }; s.removePattern (2); s.removePattern (1); s.removePattern (0); },
      [] (const Song& s) { EXPECT_EQ (s.patterns.size(), 1u); EXPECT_EQ (s.sequence, (std::vector<int> { 0 })); } },
    { "halveAndDouble", { 2 }, [] (Song& s) { s.patterns[0].halveRows(); s.patterns[1].doubleRows(); },
      [] (const Song& s) { EXPECT_EQ (s.patterns[0].playLength, 4); EXPECT_EQ (s.patterns[1].playLength, 16); } },
};

INSTANTIATE_TEST_SUITE_P (Table, SongOperations, ::testing::ValuesIn (songOperationCases),
                          [] (const auto& operation) { return std::string (operation.param.name); });

//==============================================================================
TEST (PatternOperations, ShorteningKeepsRowsThatReturnWhenLengthened)
{
    core::Pattern p (64, 2);
    p.getCell (40, 1) = markedCell (7);
    p.resize (32, 2);
    EXPECT_EQ (p.rows.size(), 64u);
    EXPECT_EQ (p.playLength, 32);
    p.resize (64, 2);
    EXPECT_EQ (p.getCell (40, 1), markedCell (7));
}

TEST (PatternOperations, ColumnsNeverDropBelowOne)
{
    core::Pattern p (4, 1);
    p.removeColumn (0);
    EXPECT_EQ (p.getNumColumns(), 1);
    // An index equal to the column count appends; a larger one, like 3 with two columns below, is
    // ignored.
    p.insertColumn (1);
    EXPECT_EQ (p.getNumColumns(), 2);
    p.insertColumn (3);
    EXPECT_EQ (p.getNumColumns(), 2);
}

TEST (PatternOperations, HalvingKeepsEvenRowsAndTheLowerBookmark)
{
    core::Pattern p (5, 1);
    for (int r = 0; r < 5; ++r)
        p.getCell (r, 0) = markedCell (r);
    // A bookmark moves to half its row. Rows 2 and 3 both land on 1 and the lower one wins; 4
    // would land on 2, past the end, since 5 rows halve to 2, and -1 is on no row, so both are
    // dropped.
    p.bookmarks = { { 2, "two" }, { 3, "three" }, { 4, "four" }, { -1, "neg" } };

    ASSERT_TRUE (p.hasContentOnOddRows());
    p.halveRows();
    EXPECT_EQ (p.rows.size(), 2u);
    EXPECT_EQ (p.playLength, 2);
    EXPECT_EQ (p.getCell (0, 0), markedCell (0));
    EXPECT_EQ (p.getCell (1, 0), markedCell (2));
    EXPECT_EQ (p.bookmarks, (std::map<std::int32_t, std::string> { { 1, "two" } }));
}

TEST (PatternOperations, DoublingUsesThePlayLength)
{
    core::Pattern p (64, 1);
    // Only 16 of the 64 stored rows are played, so doubling gives 32 rows, not 128. Row 3 moves to
    // 6 with an empty row after it, and the bookmark at 20, past the play length, is dropped.
    p.resize (16, 1);
    p.getCell (3, 0) = markedCell (3);
    p.bookmarks = { { 3, "x" }, { 20, "beyond" } };
    p.doubleRows();
    EXPECT_EQ (p.rows.size(), 32u);
    EXPECT_EQ (p.playLength, 32);
    EXPECT_EQ (p.getCell (6, 0), markedCell (3));
    EXPECT_TRUE (p.getCell (7, 0).isEmpty());
    EXPECT_EQ (p.bookmarks, (std::map<std::int32_t, std::string> { { 6, "x" } }));
}

TEST (PatternOperations, OddRowContentBeyondThePlayLengthIsIgnored)
{
    core::Pattern p (8, 1);
    p.getCell (5, 0) = markedCell (1);
    // Row 5 stays stored but is no longer played, so it doesn't count as odd-row content.
    p.resize (4, 1);
    EXPECT_FALSE (p.hasContentOnOddRows());
}

TEST (SongQueries, NoteColumnContentLooksBeyondThePlayLength)
{
    Song song = makeSong ({ 1, 2 }, 8, 2);
    // Only the play length drops to 4; the 8 rows stay, so row 6 can still be written and found.
    // Unlike the odd-row check, this query must see hidden rows, because lengthening the pattern
    // brings them back.
    song.setPatternLength (1, 4);
    EXPECT_FALSE (song.noteColumnHasContent (1, 1));
    song.patterns[1].getCell (6, song.getColumnIndex (1, 1)) = markedCell (1);
    EXPECT_TRUE (song.noteColumnHasContent (1, 1));
    EXPECT_FALSE (song.noteColumnHasContent (1, 2));
    EXPECT_FALSE (song.noteColumnHasContent (5, 0));
    EXPECT_EQ (song.getFirstColumnOfTrack (-3), 0);
    // Past the last track the answer is the total column count, 1 + 2 = 3, the position just after
    // the grid.
    EXPECT_EQ (song.getFirstColumnOfTrack (9), 3);
}

TEST (SongQueries, APatternIsFoundByItsIdentityWhereverItStands)
{
    Song song = makeSong ({ 1 }, 8, 3);
    const auto first = song.getPatternId (0), second = song.getPatternId (1), third = song.getPatternId (2);
    EXPECT_TRUE (first.isValid());
    EXPECT_NE (first, second);
    EXPECT_FALSE (song.getPatternId (3).isValid());
    EXPECT_EQ (song.findPattern ({}), -1);

    // A copy of the patterns (an undo step's) holds the same patterns.
    const auto saved = song.patterns;
    song.removePattern (0);
    EXPECT_EQ (song.findPattern (first), -1);
    EXPECT_EQ (song.findPattern (second), 0);
    EXPECT_EQ (song.findPattern (third), 1);
    // Ids travel with the copied patterns, so restoring the list makes an id held since before the
    // removal findable again.
    song.patterns = saved;
    EXPECT_EQ (song.findPattern (first), 0);
    EXPECT_EQ (song.findPattern (second), 1);

    // A copy added to the song is a pattern of its own, equal in content.
    const int copy = song.addPatternCopy (1);
    EXPECT_EQ (copy, 3);
    // Equality compares content and leaves the id out, or a copy could not equal its source.
    EXPECT_EQ (song.patterns[3], song.patterns[1]);
    EXPECT_EQ (song.findPattern (second), 1);
    EXPECT_NE (song.getPatternId (3), second);
    EXPECT_EQ (song.addPatternCopy (7), -1);
    EXPECT_NE (Song (song).getPatternId (0), core::Pattern (8, 1).id) << "a new pattern never takes an identity in use";
}
} // namespace song_model_test
