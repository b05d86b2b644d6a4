// Chord entry on the grid: notes typed with Shift held land in free lanes as one undo step when
// Shift comes up, growing the track when needed.
#include "GridTestSupport.h"
#include "ProcessorInternals.h"

namespace pattern_chords_test
{
using namespace testing_support;

namespace
{
class GridChords : public GridFixture
{
protected:
    // Shift is set in the key state that the grid polls, apart from the modifier each key press
    // carries. Chord entry needs both: the press adds the note, and the polled state tells when
    // the chord ends.
    GridChords()
    {
        grid->onSongEdited = [this] { ++edits; };
        grid->setEditMode (true);
        keys.modifiers.shift = true;
    }

    // Changing the key state alone does nothing. The grid notices the release on its next tick and
    // writes the chord then.
    void releaseShift()
    {
        keys.modifiers.shift = false;
        tick();
    }

    int lanes (int track = 0) const { return processor.getSong().tracks[(size_t) track].noteColumns; }
    int visibleLanes (int track = 0) const { return processor.getSong().tracks[(size_t) track].visibleColumns; }

    int edits = 0;
};
} // namespace

TEST_F (GridChords, ShiftHeldNotesBecomeOneChordWhenShiftComesUp)
{
    ASSERT_EQ (lanes(), 1);
    // Counted first, so the check below proves that three cells and two new lanes make a single
    // step.
    const auto stepsBefore = processor.getNumUndoEntries();

    EXPECT_TRUE (press (typed ('Z', shiftMod)));
    EXPECT_TRUE (press (typed ('C', shiftMod)));
    EXPECT_TRUE (press (typed ('C', shiftMod)));   // the same key again adds nothing
    EXPECT_TRUE (press (typed ('B', shiftMod)));
    EXPECT_TRUE (inside (*grid).pendingChord);
    EXPECT_EQ (inside (*grid).chordCells.size(), 3u);
    EXPECT_EQ (cell (0, 0).note, 255);   // nothing is written while Shift is held
    EXPECT_EQ (grid->getCursorRow(), 0);

    tick();   // Shift still held: the chord waits
    EXPECT_TRUE (inside (*grid).pendingChord);

    releaseShift();
    EXPECT_FALSE (inside (*grid).pendingChord);
    EXPECT_TRUE (inside (*grid).chordCells.empty());
    // Z, C and B are notes 48, 52 and 55, placed from lane 0 in the order they were typed.
    EXPECT_EQ (cell (0, 0).note, 48);
    EXPECT_EQ (cell (0, 1).note, 52);
    EXPECT_EQ (cell (0, 2).note, 55);
    EXPECT_EQ (cell (0, 1).instrument, 1);
    EXPECT_EQ (cell (0, 2).volume, 255);
    EXPECT_EQ (lanes(), 3);
    EXPECT_EQ (visibleLanes(), 3);
    EXPECT_EQ (undoName(), "Chord");
    EXPECT_EQ (processor.getNumUndoEntries(), stepsBefore + 1);
    // The cursor moves once for the whole chord, while the flash marks the row that was written.
    EXPECT_EQ (grid->getCursorRow(), 1);
    EXPECT_EQ (inside (*grid).flashRow, 0);
    EXPECT_EQ (edits, 1);

    processor.undo();
    EXPECT_EQ (lanes(), 1);
    EXPECT_EQ (visibleLanes(), 1);
    EXPECT_EQ (cell (0, 0).note, 255);
}

TEST_F (GridChords, ShiftedDigitSymbolsJoinAsTheirNoteKeys)
{
    // With Shift held the key's text is a symbol, '@' or '<', so the note has to come from the key
    // code.
    EXPECT_TRUE (press (juce::KeyPress ('2', shiftMod, '@')));
    EXPECT_TRUE (press (juce::KeyPress (',', shiftMod, '<')));
    releaseShift();
    // The lanes follow typing order, not pitch: 61 was typed first and stays left of 60.
    EXPECT_EQ (cell (0, 0).note, 48 + 13);
    EXPECT_EQ (cell (0, 1).note, 48 + 12);
}

TEST_F (GridChords, ChordFillsFreeLanesFirstAndOnlyGrowsWhenNeeded)
{
    auto& song = inside (processor).song;
    song.setNoteColumnCount (0, 3);
    song.setVisibleColumns (0, 3);
    song.patterns[0].getCell (4, 0).note = 40;
    song.patterns[0].getCell (4, 1).effect = 0x0C;   // a free lane's bytes are replaced whole
    song.patterns[0].getCell (4, 2).note = core::NoteColumn::keyOff;   // a key-off takes its lane
    grid->setCursorRow (4);

    EXPECT_TRUE (press (typed ('Z', shiftMod)));
    // Z takes lane 1, the one free lane. X finds lane 2 held by the key-off, so the track grows to
    // a fourth lane for it.
    EXPECT_TRUE (press (typed ('X', shiftMod)));
    releaseShift();
    EXPECT_EQ (cell (4, 0).note, 40);
    EXPECT_EQ (cell (4, 1).note, 48);
    EXPECT_EQ (cell (4, 1).effect, 0);
    EXPECT_EQ (cell (4, 2).note, core::NoteColumn::keyOff);
    EXPECT_EQ (cell (4, 3).note, 50);
    EXPECT_EQ (lanes(), 4);
    EXPECT_EQ (undoName(), "Chord");
}

TEST_F (GridChords, ATrackAtTenLanesTakesWhatFitsAndReports)
{
    auto& song = inside (processor).song;
    song.setNoteColumnCount (0, 10);
    song.setVisibleColumns (0, 10);
    // Seven occupied lanes leave 7, 8 and 9 free. With four keys typed, the last one, N, finds no
    // lane, and the track is already at its limit of ten.
    for (int lane = 0; lane < 7; ++lane)
        song.patterns[0].getCell (0, lane).note = 30;

    for (auto c : { 'Z', 'C', 'B', 'N' })
        EXPECT_TRUE (press (typed ((juce::juce_wchar) c, shiftMod)));
    releaseShift();
    EXPECT_EQ (cell (0, 7).note, 48);
    EXPECT_EQ (cell (0, 8).note, 52);
    EXPECT_EQ (cell (0, 9).note, 55);
    EXPECT_EQ (lanes(), 10);
    EXPECT_EQ (inside (*grid).statusText, "Chord: lane cap reached, 1 note not placed");
}

TEST_F (GridChords, AChordWhoseRowIsGoneIsDroppedSilently)
{
    grid->setCursorRow (40);
    EXPECT_TRUE (press (typed ('Z', shiftMod)));
    // The pattern shrinks to 16 rows while the chord waits for row 40.
    inside (processor).song.patterns[0].resize (16, inside (processor).song.getTotalNoteColumns());
    releaseShift();
    EXPECT_FALSE (inside (*grid).pendingChord);
    EXPECT_EQ (processor.getNumUndoEntries(), 0u);
    // Looks at each remaining row, since the chord must not be moved to another row such as the
    // last one either.
    for (int row = 0; row < 16; ++row)
        EXPECT_EQ (cell (row, 0).note, 255);
}

TEST_F (GridChords, NoChordWhilePlayingOutsideEditModeOrOffTheNoteColumn)
{
    // Each part changes one condition and restores it before the next, so every refusal has a
    // single cause. The key press itself still counts as handled outside edit mode and during
    // playback.
    grid->setEditMode (false);
    EXPECT_TRUE (press (typed ('Z', shiftMod)));
    EXPECT_FALSE (inside (*grid).pendingChord);

    grid->setEditMode (true);
    inside (*grid).cursorSubColumn = 1;
    press (typed ('Z', shiftMod));
    EXPECT_FALSE (inside (*grid).pendingChord);

    inside (*grid).cursorSubColumn = 0;
    setPlaying (true);
    EXPECT_TRUE (press (typed ('Z', shiftMod)));
    EXPECT_FALSE (inside (*grid).pendingChord);
}

TEST_F (GridChords, AChordThatGrowsTheTrackUndoesAndRedoesWithItsLanes)
{
    grid->setCursorRow (2);
    EXPECT_TRUE (press (typed ('Z', shiftMod)));
    EXPECT_TRUE (press (typed ('C', shiftMod)));
    releaseShift();
    ASSERT_EQ (lanes(), 2);

    processor.undo();
    EXPECT_EQ (lanes(), 1);
    EXPECT_EQ (visibleLanes(), 1);
    EXPECT_EQ (cell (2, 0).note, core::NoteColumn::emptyNote);

    // Redo must restore the second lane as well as the cells, because 52 has no place in a track
    // of one lane.
    processor.redo();
    EXPECT_EQ (lanes(), 2);
    EXPECT_EQ (visibleLanes(), 2);
    EXPECT_EQ (cell (2, 0).note, 48);
    EXPECT_EQ (cell (2, 1).note, 52);
    EXPECT_EQ (undoName(), "Chord");
}
} // namespace pattern_chords_test
