// The grid's block operations on a real processor: copy, cut, paste and clear by scope, rows,
// interpolation, transposition, Go To Line, select all and the keys that reach them.
#include "GridTestSupport.h"
#include "ProcessorInternals.h"
#include "MessagePump.h"

#include "edits/UndoHistory.h"

namespace pattern_blocks_test
{
using namespace testing_support;

namespace
{
// Fixture for tests that write cells straight into pattern 0, drive the grid by key press or
// direct call, then read back cells, status text and undo name. Cells written through at() bypass
// the undo history, so the undo steps a test counts come from the grid's own edits.
class GridBlocks : public GridFixture
{
protected:
    // Pattern 0 gets 64 rows and one cell per note column of the song, so the rows and columns the
    // tests index exist before any cell is written.
    GridBlocks() { inside (processor).song.patterns[0].resize (64, inside (processor).song.getTotalNoteColumns()); }

    // Returns a live reference into the song, so a test can both set up a cell and see the grid's
    // later edits through it.
    core::NoteColumn& at (int row, int column) { return inside (processor).song.patterns[0].getCell (row, column); }

    // Sets the anchor as a flat note column but the cursor as track plus lane, the way the grid
    // keeps them. The two corners may come in either order: select (9, 0, 4, 1) anchors below the
    // cursor.
    void select (int anchorRow, int anchorColumn, int row, int track, int lane = 0)
    {
        inside (*grid).selectionAnchorRow = anchorRow;
        inside (*grid).selectionAnchorColumn = anchorColumn;
        grid->setCursorRow (row);
        inside (*grid).cursorTrack = track;
        inside (*grid).cursorLane = lane;
    }

    // Builds a cell for setup and for whole-cell comparison. A volume of 255 means no volume and a
    // note of 255 means no note, while an unused instrument or effect is 0. effect2 is left at its
    // default, so a test that needs it sets it separately.
    static core::NoteColumn makeCell (int note, int instrument, int volume, int effect = 0, int param = 0)
    {
        core::NoteColumn c;
        c.note = (std::uint8_t) note;
        c.instrument = (std::uint8_t) instrument;
        c.volume = (std::uint8_t) volume;
        c.effect = (std::uint8_t) effect;
        c.param = (std::uint8_t) param;
        return c;
    }

};
} // namespace

TEST_F (GridBlocks, AVolumeScopeCopyPastedOverNotesChangesOnlyVolumes)
{
    at (0, 0) = makeCell (48, 1, 0x40, 0x0A, 0x23);
    at (5, 0) = makeCell (50, 2, 255, 0x0C, 0x10);
    // Sub-column 3 belongs to the volume part, so Ctrl+Shift+C picks scope 2 by itself and flashes
    // sub-columns 3 to 4. The scopes used in these tests are 0 for the whole cell, 1 for note and
    // instrument, 2 for volume and 3 for effect and parameter.
    inside (*grid).cursorSubColumn = 3;
    EXPECT_TRUE (press (named ('C', ctrlMod.withFlags (juce::ModifierKeys::shiftModifier))));
    EXPECT_EQ (inside (*grid).statusText, "Copied");
    EXPECT_EQ (inside (*grid).statusScope, 2);
    EXPECT_FALSE (inside (*grid).statusIsPlain);
    EXPECT_EQ (inside (*grid).clipboardScope, 2);
    EXPECT_EQ (inside (*grid).flashFirstSubColumn, 3);
    EXPECT_EQ (inside (*grid).flashLastSubColumn, 4);

    grid->setCursorRow (5);
    // Plain Ctrl+V follows the scope stored with the clipboard. Only the volume goes from 255 to
    // 0x40; note 50, instrument 2 and effect 0x0C/0x10 stay.
    EXPECT_TRUE (press (named ('V', ctrlMod)));
    EXPECT_EQ (at (5, 0), makeCell (50, 2, 0x40, 0x0C, 0x10));
    EXPECT_EQ (inside (*grid).statusText, "Pasted");
    EXPECT_EQ (undoName(), "Paste");
}

TEST_F (GridBlocks, AWholeCellCopyAlsoWritesTheEmptyCellsAndAScopedPasteKeepsTheClipboardScope)
{
    at (0, 0) = makeCell (48, 1, 0x40, 0x0A, 0x23);
    // Rows 0 and 1 are copied although row 1 is empty. That empty row must reach the clipboard,
    // because pasting it is what wipes row 11 below.
    select (0, 0, 1, 0);
    grid->copySelection();
    ASSERT_EQ (inside (*grid).clipboard.size(), 2u);

    at (10, 0) = makeCell (60, 3, 0x20);
    at (11, 0) = makeCell (62, 3, 0x20);
    inside (*grid).clearSelectionAnchor();
    grid->setCursorRow (10);
    grid->pasteAtCursor();
    EXPECT_EQ (at (10, 0), makeCell (48, 1, 0x40, 0x0A, 0x23));
    EXPECT_TRUE (at (11, 0).isEmpty());
    EXPECT_EQ (grid->getCursorRow(), 11);   // the bottom-right pasted cell

    at (20, 0) = makeCell (60, 3, 0x20);
    grid->setCursorRow (20);
    // Scope 3 takes just the effect and parameter out of a whole-cell clipboard, so note 60 and
    // volume 0x20 survive. The override holds for this paste alone: clipboardScope is still 0
    // afterwards, and a later plain paste would write whole cells again.
    grid->pasteWithScope (3);
    EXPECT_EQ (at (20, 0), makeCell (60, 3, 0x20, 0x0A, 0x23));
    EXPECT_EQ (inside (*grid).clipboardScope, 0);
}

TEST_F (GridBlocks, AnEmptyClipboardReportsNothingToPaste)
{
    grid->pasteAtCursor();
    EXPECT_EQ (inside (*grid).statusText, "Nothing to paste");
    EXPECT_TRUE (inside (*grid).statusIsPlain);
    EXPECT_FALSE (processor.canUndo());

    // The text is cleared first so that a message from either of the next two calls would show.
    // Unlike the plain paste, the scoped and aligned pastes do nothing silently when the clipboard
    // is empty.
    inside (*grid).statusText.clear();
    grid->pasteWithScope (2);
    grid->pasteAlignedToScope();
    EXPECT_TRUE (inside (*grid).statusText.isEmpty());
}

TEST_F (GridBlocks, ABlockPastedNearTheEndIsCutAtThePlayLengthAndTheLastColumn)
{
    const int columns = inside (processor).song.getTotalNoteColumns();
    const int length = inside (processor).song.patterns[0].getPlayLength();
    // Each cell gets its own note, 40 + r * 3 + c, so a pasted note tells which source cell it
    // came from: 40 is row 0, column 0 and 43 is row 1, column 0.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            at (r, c) = makeCell (40 + r * 3 + c, 1, 255);
    select (0, 0, 3, 2);
    grid->copySelection();
    ASSERT_EQ (inside (*grid).clipboard.size(), 4u);
    ASSERT_EQ (inside (*grid).clipboard.front().size(), 3u);

    inside (*grid).clearSelectionAnchor();
    // Starting two rows before the end in the last track leaves room for 2 rows by 1 column of the
    // 4 by 3 block. The rest must be dropped rather than wrapped or written past the pattern.
    grid->setCursorRow (length - 2);
    inside (*grid).cursorTrack = (int) inside (processor).song.tracks.size() - 1;
    inside (*grid).cursorLane = 0;
    // A full copy taken after the setup and before the paste. Comparing the whole pattern after
    // undo also catches a stray write outside the pasted cells.
    const auto before = inside (processor).song.patterns[0];
    grid->pasteAtCursor();

    EXPECT_EQ (at (length - 2, columns - 1).note, 40);
    EXPECT_EQ (at (length - 1, columns - 1).note, 43);
    EXPECT_EQ (grid->getCursorRow(), length - 1);
    EXPECT_EQ (grid->getCursorTrack(), (int) processor.getSong().tracks.size() - 1);
    EXPECT_EQ (undoName(), "Paste");
    processor.undo();
    EXPECT_EQ (processor.getSong().patterns[0], before);
}

TEST_F (GridBlocks, ScopedCutKeepsTheRestAndTheSelectionPlainCutEmptiesAndEndsIt)
{
    at (0, 0) = makeCell (48, 1, 0x40, 0x0A, 0x23);
    at (1, 0) = makeCell (50, 1, 0x41, 0x0A, 0x24);
    select (0, 0, 1, 0);
    // Scope 1 removes note and instrument, leaving 255 and 0, while volume and effect stay. The
    // selection has to survive this cut, since the plain cut below works on the same two rows.
    grid->cutSelectionWithScope (1);
    EXPECT_EQ (at (0, 0), makeCell (255, 0, 0x40, 0x0A, 0x23));
    EXPECT_TRUE (grid->hasSelection());
    EXPECT_EQ (inside (*grid).statusText, "Cut");
    EXPECT_EQ (inside (*grid).statusScope, 1);
    // The clipboard is indexed by row, then column, both counted from the block's top left corner,
    // so [1][0] is the cell from row 1.
    EXPECT_EQ (inside (*grid).clipboard[1][0].note, 50);

    grid->cutSelection();
    EXPECT_TRUE (at (0, 0).isEmpty());
    EXPECT_TRUE (at (1, 0).isEmpty());
    EXPECT_FALSE (grid->hasSelection());
    EXPECT_EQ (inside (*grid).statusScope, 0);
}

TEST_F (GridBlocks, ClearWithTheVolumeScopeOnlyResetsVolumes)
{
    at (3, 0) = makeCell (48, 1, 0x40, 0x0A, 0x23);
    grid->setCursorRow (3);
    // With no selection the block is the single cell under the cursor. Clearing a volume means
    // writing 255, not 0, because 0 is a real volume.
    grid->clearSelection (2);
    EXPECT_EQ (at (3, 0), makeCell (48, 1, 255, 0x0A, 0x23));
    EXPECT_EQ (undoName(), "Clear");
    EXPECT_EQ (inside (*grid).statusText, "Cleared");
}

TEST_F (GridBlocks, InsertAndDeleteRowStayInsideThePlayLengthAndTheScope)
{
    const int last = inside (processor).song.patterns[0].getPlayLength() - 1;
    // On the last played row an insert pushes the cell out of the pattern and a delete has nothing
    // below to pull up. Both leave the row empty, which is why the cell is written again between
    // the two.
    at (last, 0) = makeCell (48, 1, 255);
    grid->setCursorRow (last);
    EXPECT_TRUE (press (named (juce::KeyPress::insertKey)));
    EXPECT_TRUE (at (last, 0).isEmpty());
    EXPECT_EQ (undoName(), "Insert row");

    at (last, 0) = makeCell (48, 1, 255);
    EXPECT_TRUE (press (named (juce::KeyPress::deleteKey, shiftMod)));
    EXPECT_TRUE (at (last, 0).isEmpty());
    EXPECT_EQ (undoName(), "Delete row");

    // Track scope with a selection over two tracks: the selection's columns, from the cursor row down.
    grid->setInsertScope (1);
    for (int c = 0; c < 3; ++c)
        at (4, c) = makeCell (48 + c, 1, 255);
    // The anchor at row 9 lies below the cursor at row 4, and tracks 0 and 1 cover columns 0 and
    // 1. The shift starts at row 4, so notes 48 and 49 move to row 5 while note 50 in column 2
    // stays put.
    select (9, 0, 4, 1);
    grid->insertRow();
    EXPECT_TRUE (at (4, 0).isEmpty());
    EXPECT_TRUE (at (4, 1).isEmpty());
    EXPECT_EQ (at (5, 0).note, 48);
    EXPECT_EQ (at (5, 1).note, 49);
    EXPECT_EQ (at (4, 2).note, 50);   // outside the selection
    EXPECT_FALSE (grid->hasSelection());
    EXPECT_EQ (grid->getCursorRow(), 4);
}

TEST_F (GridBlocks, InterpolationRoundsHalvesToEvenAndNeedsThreeRows)
{
    // Holds the block height, the volumes of the first and last row, and the values expected
    // between them.
    struct Case { int rows; int start; int end; std::vector<int> inner; };
    // The first case gives 63.5, which becomes 64. The second gives 2.5, 5 and 7.5, which become
    // 2, 5 and 8; rounding halves up would turn the 2.5 into 3. The third gives 84.67 and 42.33,
    // which round to the nearest value as usual.
    const Case cases[] = {
        { 3, 0, 127, { 64 } },
        { 5, 0, 10, { 2, 5, 8 } },
        { 4, 127, 0, { 85, 42 } },
    };
    for (const auto& c : cases)
    {
        // Rows are not cleared between cases, so volumes left by the previous case lie between the
        // new ends. Interpolation has to overwrite them for the next case to pass.
        at (0, 0) = makeCell (48, 1, c.start);
        at (c.rows - 1, 0) = makeCell (48, 1, c.end);
        select (0, 0, c.rows - 1, 0);
        grid->interpolateSelection();
        for (size_t j = 0; j < c.inner.size(); ++j)
            EXPECT_EQ ((int) at ((int) j + 1, 0).volume, c.inner[j]) << c.rows << " rows, row " << j + 1;
        EXPECT_EQ (undoName(), "Interpolate");
    }

    select (0, 0, 1, 0);
    // Two rows have nothing between them to fill. The key still counts as handled and the user
    // gets a hint instead of an edit.
    EXPECT_TRUE (press (named ('I', ctrlMod)));
    EXPECT_EQ (inside (*grid).statusText, "Select 3+ rows to interpolate");

    // Three rows but no column with volumes at both ends: nothing, no message.
    const int steps = undoSteps();
    // Volume 255 marks a cell without a volume, so column 1 has an end value at row 14 but no
    // start value at row 12. Treating 255 as a number would produce a bogus ramp.
    at (12, 1) = makeCell (48, 1, 255);
    at (14, 1) = makeCell (48, 1, 20);
    inside (*grid).statusText.clear();
    select (12, 1, 14, 1);
    grid->interpolateSelection();
    EXPECT_EQ (undoSteps(), steps);
    EXPECT_TRUE (inside (*grid).statusText.isEmpty());
}

TEST_F (GridBlocks, TranspositionClampsNotesAndSkipsBlocksWithoutNotes)
{
    at (0, 0) = makeCell (118, 1, 255);
    // Note 254 is a key-off, not a pitch. It must come through unchanged while 118 in the same
    // block rises and stops at 119, the highest note.
    at (1, 0) = makeCell (254, 0, 255);
    select (0, 0, 1, 0);
    EXPECT_TRUE (press (named (juce::KeyPress::pageUpKey, ctrlMod.withFlags (juce::ModifierKeys::shiftModifier))));
    EXPECT_EQ (at (0, 0).note, 119);
    EXPECT_EQ (at (1, 0).note, 254);
    EXPECT_EQ (undoName(), "Transpose");
    EXPECT_TRUE (grid->hasSelection());

    const int steps = undoSteps();
    select (1, 0, 2, 0);   // a key-off and an empty cell
    grid->transposeSelection (1);
    EXPECT_EQ (undoSteps(), steps);

    // The selection still holds no notes here. The key is reported as handled all the same, and
    // note 119 at row 0 is left alone for the next press to lower by one.
    EXPECT_TRUE (press (named (juce::KeyPress::downKey, ctrlMod.withFlags (juce::ModifierKeys::shiftModifier))));
    select (0, 0, 0, 0);
    EXPECT_TRUE (press (named (juce::KeyPress::downKey, ctrlMod.withFlags (juce::ModifierKeys::shiftModifier))));
    EXPECT_EQ (at (0, 0).note, 118);
}

TEST_F (GridBlocks, GoToLineReadsDecimalsAndClampsThemToThePattern)
{
    std::vector<PatternEditor::QuorModalSpec> specs;
    // Stands in for the editor's modal: it stores each request and returns true to say it was
    // taken. The test then answers through onConfirm whenever it likes, even after the pattern or
    // grid has changed.
    grid->requestModal = [&specs] (const PatternEditor::QuorModalSpec& spec) { specs.push_back (spec); return true; };
    const int last = inside (processor).song.patterns[0].getNumRows() - 1;

    // Reading skips leading blanks, accepts a sign and stops at the first non-digit, so "  12xyz"
    // gives 12 and "abc" gives 0. The 20-digit number must saturate instead of overflowing, and
    // the result is then limited to 0 through the last row.
    const std::pair<const char*, int> cases[] = {
        { "-5", 0 }, { "9999", last }, { "abc", 0 }, { "  12xyz", 12 }, { "+7", 7 }, { "99999999999999999999", last },
    };
    for (const auto& [text, row] : cases)
    {
        grid->setCursorRow (3);
        // An anchor is set on each pass so that the jump has a selection to end.
        inside (*grid).selectionAnchorRow = 1;
        EXPECT_TRUE (press (named ('G', ctrlMod)));
        ASSERT_FALSE (specs.empty());
        EXPECT_EQ (specs.back().title, "Go To Line");
        EXPECT_EQ (specs.back().message, "Line number (decimal, 0 to " + juce::String (last) + ").");
        EXPECT_EQ (specs.back().initialText, "3");
        EXPECT_EQ (specs.back().confirmText, "Go");
        specs.back().onConfirm (text);
        EXPECT_EQ (grid->getCursorRow(), row) << text;
        EXPECT_FALSE (grid->hasSelection());
    }

    // Answered after the pattern was shortened: the new last row.
    grid->showGoToLineDialog();
    // The limit has to be read when the answer arrives, not when the dialog opens: 40 was valid
    // among 64 rows, but with 16 rows left it becomes 15.
    inside (processor).song.patterns[0].rows.resize (16);
    inside (processor).song.patterns[0].playLength = 16;
    specs.back().onConfirm ("40");
    EXPECT_EQ (grid->getCursorRow(), 15);

    // Answered after the grid was closed: nothing happens.
    grid->showGoToLineDialog();
    // The callback is copied and called once the grid is destroyed. It must notice that its grid
    // is gone before touching it.
    auto late = specs.back().onConfirm;
    grid->setLookAndFeel (nullptr);
    grid.reset();
    late ("5");
}

TEST_F (GridBlocks, GoToLineFallsBackToAnAlertWindow)
{
    // Without a modal handler the grid opens its own alert window and tracks it in openAlerts.
    grid->requestModal = nullptr;
    grid->setCursorRow (2);
    grid->showGoToLineDialog();
    ASSERT_EQ (inside (*grid).openAlerts.size(), 1);
    auto* alert = inside (*grid).openAlerts[0].getComponent();
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getTextEditorContents ("line"), "2");
    alert->getTextEditor ("line")->setText ("9");
    alert->exitModalState (1);
    // JUCE delivers the result of exitModalState through the message loop, so the cursor moves and
    // the window leaves openAlerts only once messages are pumped.
    pumpMessages();
    EXPECT_EQ (grid->getCursorRow(), 9);
    EXPECT_EQ (inside (*grid).openAlerts.size(), 0);

    grid->showGoToLineDialog();
    ASSERT_EQ (inside (*grid).openAlerts.size(), 1);
    // A SafePointer turns null when its component is deleted, which shows that closing the grid
    // also deletes its open window. The final pump lets any queued modal callback run with the
    // grid already gone.
    juce::Component::SafePointer<juce::AlertWindow> open (inside (*grid).openAlerts[0].getComponent());
    grid->setLookAndFeel (nullptr);
    grid.reset();
    EXPECT_EQ (open.getComponent(), nullptr);
    pumpMessages();
}

TEST_F (GridBlocks, SelectAllSpansThePlayLengthAndTheLastTracksVisibleLanes)
{
    auto& song = inside (processor).song;
    song.patterns[0].playLength = 48;
    const int lastTrack = (int) song.tracks.size() - 1;
    song.setNoteColumnCount (lastTrack, 3);
    // The last track has three note columns but shows two, so the selection must end at lane 1,
    // counted from 0. The play length of 48 likewise ends it at row 47 although 64 rows are
    // stored.
    song.tracks[(size_t) lastTrack].visibleColumns = 2;

    EXPECT_TRUE (press (named ('A', ctrlMod)));
    EXPECT_EQ (inside (*grid).selectionAnchorRow, 0);
    EXPECT_EQ (inside (*grid).selectionAnchorColumn, 0);
    EXPECT_EQ (grid->getCursorRow(), 47);
    EXPECT_EQ (grid->getCursorTrack(), lastTrack);
    EXPECT_EQ (grid->getCursorLane(), 1);
}

TEST_F (GridBlocks, AltKeysCutAndClearThePartUnderTheCursor)
{
    at (0, 0) = makeCell (48, 1, 0x40, 0x0A, 0x23);
    // Sub-column 5 lies in the effect part, so Alt+X cuts with scope 3 and leaves note, instrument
    // and volume. This works before edit mode is switched on, unlike the Alt+Delete below.
    inside (*grid).cursorSubColumn = 5;
    EXPECT_TRUE (press (named ('X', altMod)));
    EXPECT_EQ (at (0, 0), makeCell (48, 1, 0x40));
    EXPECT_EQ (inside (*grid).clipboardScope, 3);

    // Alt+Delete clears only in edit mode, and then advances when nothing is selected.
    inside (*grid).cursorSubColumn = 3;
    EXPECT_TRUE (press (named (juce::KeyPress::deleteKey, altMod)));
    EXPECT_EQ (at (0, 0).volume, 0x40);
    grid->setEditMode (true);
    EXPECT_TRUE (press (named (juce::KeyPress::deleteKey, altMod)));
    EXPECT_EQ (at (0, 0), makeCell (48, 1, 255));
    EXPECT_EQ (grid->getCursorRow(), 1);
}

TEST_F (GridBlocks, EveryBlockIsClippedToTheStoredRowsAndColumns)
{
    auto& pattern = inside (processor).song.patterns[0];
    // Storage shrinks to 8 rows while the play length still says 64, so limiting an edit by play
    // length alone would index past the stored rows.
    pattern.rows.resize (8);
    pattern.playLength = 64;   // longer than what is stored

    // An anchor past the stored rows and columns (a pattern shortened under the selection).
    select (40, 500, 6, 0);
    grid->clearSelection (1);
    EXPECT_EQ (undoName(), "Clear");
    grid->transposeSelection (1);
    grid->setCursorRow (7);
    grid->insertRow();
    grid->deleteRow();
    select (40, 500, 6, 0);
    grid->cutSelection();
    // The cut block has more than one row, and row 7 is the last stored one, so only its first row
    // can land.
    grid->setCursorRow (7);
    grid->pasteAtCursor();
    inside (*grid).applyEffect (1, 2, 7, 0);
    inside (*grid).setBlockVolume (3, 7, 0);
    // Still 8 rows: none of the edits may grow the storage to match the play length.
    EXPECT_EQ (pattern.getNumRows(), 8);

    // Row, track or lane gone by the time an answer arrives: nothing.
    const int steps = undoSteps();
    // While a selection exists it decides which cells are edited. It is dropped here so that the
    // row and track arguments count: row 30, track 99 and lane 5 each miss the pattern and must
    // leave no undo step.
    inside (*grid).clearSelectionAnchor();
    inside (*grid).applyEffect (1, 2, 30, 0);
    inside (*grid).setBlockVolume (3, 2, 99);
    inside (*grid).cursorLane = 5;
    inside (*grid).applyEffect (1, 2, 2, 0);
    EXPECT_EQ (undoSteps(), steps);
}

TEST_F (GridBlocks, ClearEffectOverASelectionIsOneSetEffect)
{
    for (int r = 0; r < 3; ++r)
    {
        at (r, 0) = makeCell (48, 1, 0x30, 0x0A, 0x10);
        at (r, 0).effect2 = 3;
    }
    select (0, 0, 2, 0);
    const int steps = undoSteps();
    // Effect 0 with parameter 0 clears the effect. Row 0 and track 0 are passed, yet the selection
    // takes over and all three rows change in a single undo step. The second effect, the volume
    // and the selection stay.
    inside (*grid).applyEffect (0, 0, 0, 0);
    EXPECT_EQ (undoSteps(), steps + 1);
    EXPECT_EQ (undoName(), "Set effect");
    for (int r = 0; r < 3; ++r)
    {
        EXPECT_EQ (at (r, 0).effect, 0);
        EXPECT_EQ (at (r, 0).param, 0);
        EXPECT_EQ (at (r, 0).effect2, 3);
        EXPECT_EQ (at (r, 0).volume, 0x30);
    }
    EXPECT_TRUE (grid->hasSelection());
}
} // namespace pattern_blocks_test
