// The grid's keyboard on a real processor: notes, values, key-offs, navigation, undo and the
// automatic note-off.
#include "GridTestSupport.h"
#include "ProcessorInternals.h"

#include "edits/PatternCommands.h"

namespace pattern_keys_test
{
using namespace testing_support;

namespace
{
// Sends real key presses to the grid and watches three outlets: the song's cells, the processor's
// undo list, and the callbacks recorded here. Note keys are also remembered as held until a timer
// tick finds them released, so whether a test calls tick() decides if a key-off may be written.
class GridKeys : public GridFixture
{
protected:
    GridKeys()
    {
        grid->onAuditionNote = [this] (int keyCode, int note) { auditions.push_back ({ keyCode, note }); };
        grid->onSongEdited = [this] { ++edits; };
    }

    void enterEditMode()
    {
        // An ASSERT leaves only this helper, not the calling test. Escape switches editing on only
        // while there is no selection, since it would otherwise just end the selection.
        ASSERT_TRUE (press (named (juce::KeyPress::escapeKey)));
        ASSERT_TRUE (grid->isEditMode());
    }

    // Key code and note number of each audition, in the order they sounded.
    std::vector<std::pair<int, int>> auditions;
    int edits = 0;
};
} // namespace

TEST_F (GridKeys, AFreshGridStartsAtTheTopInCinemaWithEditingOff)
{
    EXPECT_EQ (grid->getPatternIndex(), 0);
    EXPECT_EQ (grid->getCursorRow(), 0);
    EXPECT_EQ (grid->getCursorTrack(), 0);
    EXPECT_EQ (grid->getCursorLane(), 0);
    EXPECT_EQ (inside (*grid).getCursorSubColumn(), 0);
    EXPECT_EQ (grid->getOctave(), 4);
    EXPECT_EQ (grid->getEditStep(), 1);
    EXPECT_EQ (grid->getPageMode(), 1);
    EXPECT_FALSE (grid->isEditMode());
    EXPECT_TRUE (inside (*grid).cinemaMode);
    EXPECT_TRUE (grid->isFollowingPlayback());
    EXPECT_EQ (inside (*grid).dragSelectThreshold, 24);
    EXPECT_EQ (inside (*grid).draggedTrack, -1);
    EXPECT_EQ (inside (*grid).hoverRow, -1);
}

// Follows one key press through all its effects: audition, cell, undo entry, cursor, callback and
// flash. Key z is the first note of the octave, so octave 4 gives 4 x 12 = 48. A volume of 255
// means that none is set.
TEST_F (GridKeys, ATypedNoteIsAuditionedWrittenPublishedAndAdvances)
{
    auto& target = inside (processor).song.patterns[0].getCell (0, 0);
    target.effect = 0x0A;
    target.param = 0x23;
    enterEditMode();

    EXPECT_TRUE (press (typed ('z')));
    EXPECT_EQ (cell (0, 0).note, 48);
    EXPECT_EQ (cell (0, 0).instrument, 1);
    EXPECT_EQ (cell (0, 0).volume, 255);
    EXPECT_EQ (cell (0, 0).effect, 0x0A);   // the effects stay
    EXPECT_EQ (cell (0, 0).param, 0x23);
    EXPECT_EQ (undoName(), "Edit note");
    EXPECT_EQ (grid->getCursorRow(), 1);
    EXPECT_EQ (edits, 1);
    ASSERT_EQ (auditions.size(), 1u);
    EXPECT_EQ (auditions[0], std::make_pair ((int) 'z', 48));
    EXPECT_EQ (inside (*grid).flashRow, 0);
    EXPECT_FLOAT_EQ (inside (*grid).flashAlpha, 1.0f);

    // A key repeat sounds again (the auditioner ignores it) but writes nothing.
    EXPECT_TRUE (press (typed ('z')));
    // No tick has run since the first press, so z still counts as held and the second press is
    // taken as a repeat. The undo count stays at 1 although the cursor has already moved to row 1.
    EXPECT_EQ (processor.getNumUndoEntries(), 1u);
    EXPECT_EQ (auditions.size(), 2u);
}

// A key press that returns false is left to other handlers. The highest note is 119, so at octave
// 9 the offset of m, 11 + 108 = 119, is the last one used. A rejected key writes nothing and does
// not move the cursor.
TEST_F (GridKeys, NotesAboveTheRangeAndKeysWithoutANoteAreNotUsed)
{
    enterEditMode();
    grid->setOctave (9);
    EXPECT_FALSE (press (typed ('p')));    // 28 + 108 = 136
    EXPECT_FALSE (press (typed ('q')));    // 120
    EXPECT_TRUE (press (typed ('m')));     // 119
    EXPECT_EQ (cell (0, 0).note, 119);
    EXPECT_FALSE (press (typed ('k')));
    EXPECT_FALSE (press (typed ('z', altMod)));
    EXPECT_EQ (processor.getNumUndoEntries(), 1u);
}

TEST_F (GridKeys, WithEditingOffANoteOnlySounds)
{
    EXPECT_TRUE (press (typed ('z')));
    EXPECT_EQ (auditions.size(), 1u);
    EXPECT_FALSE (processor.canUndo());
    EXPECT_EQ (grid->getCursorRow(), 0);
    // The key is remembered with its lane even when nothing was written.
    ASSERT_EQ (inside (*grid).heldNoteKeys.count ('z'), 1u);
    EXPECT_EQ (inside (*grid).heldNoteKeys['z'].lane, 0);
}

// The same key has two meanings, chosen by the cursor's sub-column: a key-off on the note column
// and a hex digit on a value column.
TEST_F (GridKeys, TheOneKeyWritesAKeyOffOnTheNoteColumn)
{
    auto& target = inside (processor).song.patterns[0].getCell (0, 0);
    target = { 60, 3, 100, 0x0C, 0x20, 0, 0 };

    EXPECT_TRUE (press (typed ('1')));     // used, but editing is off
    EXPECT_EQ (cell (0, 0).note, 60);

    enterEditMode();
    EXPECT_TRUE (press (typed ('1')));
    // A key-off replaces note, instrument and volume with 254, 0 and 255 but keeps the effects, so
    // an effect already on the row goes on working.
    EXPECT_EQ (cell (0, 0), (core::NoteColumn { 254, 0, 255, 0x0C, 0x20, 0, 0 }));
    EXPECT_EQ (grid->getCursorRow(), 1);

    inside (*grid).cursorSubColumn = 1;
    EXPECT_TRUE (press (typed ('1')));     // the digit 1 on the instrument
    // The first digit fills the high half of the byte, so typing 1 over 00 gives 0x10.
    EXPECT_EQ (cell (1, 0).instrument, 0x10);
}

// The first digit writes the high half and moves to sub-column 2; the second writes the low half,
// steps down a row and returns to sub-column 1. Here c is a hex digit, not the note it plays on
// the note column.
TEST_F (GridKeys, TwoInstrumentDigitsAreTwoEditsAndOneAdvance)
{
    enterEditMode();
    inside (*grid).cursorSubColumn = 1;
    EXPECT_TRUE (type ("0c"));
    EXPECT_EQ (cell (0, 0).instrument, 0x0C);
    EXPECT_EQ (processor.getNumUndoEntries(), 2u);
    EXPECT_EQ (undoName(), "Edit instrument");
    EXPECT_EQ (grid->getCursorRow(), 1);
    EXPECT_EQ (inside (*grid).getCursorSubColumn(), 1);
}

// Volume ends at 0x7F. A leading 9 would give at least 0x90, so the value is held at the top, and
// the cursor still moves on to the second digit.
TEST_F (GridKeys, VolumeDigitsNeverPassTheTop)
{
    enterEditMode();
    inside (*grid).cursorSubColumn = 3;
    EXPECT_TRUE (type ("9"));
    EXPECT_EQ (cell (0, 0).volume, 0x7F);
    EXPECT_EQ (undoName(), "Edit volume");
    EXPECT_EQ (inside (*grid).getCursorSubColumn(), 4);

    inside (*grid).cursorSubColumn = 3;
    grid->setCursorRow (2);
    EXPECT_TRUE (type ("3f"));
    EXPECT_EQ (cell (2, 0).volume, 0x3F);
    EXPECT_EQ (grid->getCursorRow(), 3);
    EXPECT_EQ (inside (*grid).getCursorSubColumn(), 3);
}

// An effect takes one letter or digit and its parameter two hex digits. The cursor goes from 5 to
// 6 and 7, then back to 5 one row down, so a column of effects can be typed without arrow keys.
TEST_F (GridKeys, EffectLettersAndDigitsFillTheEffectPairs)
{
    enterEditMode();
    inside (*grid).cursorSubColumn = 5;
    EXPECT_TRUE (type ("g"));
    EXPECT_EQ (cell (0, 0).effect, 16);
    EXPECT_EQ (undoName(), "Edit effect");
    EXPECT_EQ (inside (*grid).getCursorSubColumn(), 6);
    EXPECT_EQ (grid->getCursorRow(), 0);

    EXPECT_TRUE (type ("2a"));
    EXPECT_EQ (cell (0, 0).param, 0x2A);
    EXPECT_EQ (inside (*grid).getCursorSubColumn(), 5);
    EXPECT_EQ (grid->getCursorRow(), 1);

    EXPECT_TRUE (type ("a"));
    EXPECT_EQ (cell (1, 0).effect, 10);

    inside (*grid).cursorSubColumn = 8;
    EXPECT_TRUE (type ("X"));
    // Effect codes do not simply count on through the alphabet. After a = 10 and g = 16, X would
    // be 33, but its code is 24.
    EXPECT_EQ (cell (1, 0).effect2, 24);
    EXPECT_TRUE (type ("7f"));
    EXPECT_EQ (cell (1, 0).param2, 0x7F);
    EXPECT_EQ (inside (*grid).getCursorSubColumn(), 8);

    // A note key on a value column sounds without writing.
    const auto before = processor.getNumUndoEntries();
    inside (*grid).cursorSubColumn = 1;
    EXPECT_TRUE (press (typed ('z')));
    EXPECT_EQ (processor.getNumUndoEntries(), before);
    // The count of 1 also proves that g and the other letters typed above as effects made no
    // sound.
    EXPECT_EQ (auditions.size(), 1u);
}

// Delete reports the key as used even with editing off, so it does not travel on to another
// handler, but the cell is left alone.
TEST_F (GridKeys, DeleteClearsACellOrTheSelectionAsOneStep)
{
    auto& pattern = inside (processor).song.patterns[0];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            pattern.getCell (r, c) = { 50, 2, 64, 1, 2, 3, 4 };

    EXPECT_TRUE (press (named (juce::KeyPress::deleteKey)));   // used, but editing is off
    EXPECT_EQ (cell (0, 0).note, 50);

    enterEditMode();
    EXPECT_TRUE (press (named (juce::KeyPress::deleteKey)));
    EXPECT_TRUE (cell (0, 0).isEmpty());
    EXPECT_EQ (undoName(), "Clear");
    EXPECT_EQ (grid->getCursorRow(), 1);

    // With Shift, Right moves by a whole note column instead of a sub-column. From row 1, column
    // 0, the two presses select rows 1 to 2 of columns 0 to 1.
    EXPECT_TRUE (press (named (juce::KeyPress::downKey, shiftMod)));
    EXPECT_TRUE (press (named (juce::KeyPress::rightKey, shiftMod)));
    EXPECT_EQ (inside (*grid).selectionAnchorRow, 1);
    EXPECT_EQ (inside (*grid).selectionAnchorColumn, 0);
    const auto before = processor.getNumUndoEntries();
    EXPECT_TRUE (press (named (juce::KeyPress::backspaceKey)));
    // Four cells are cleared by one undo entry, so a single undo brings the block back.
    EXPECT_EQ (processor.getNumUndoEntries(), before + 1);
    EXPECT_EQ (undoName(), "Clear");
    for (int r = 1; r <= 2; ++r)
        for (int c = 0; c <= 1; ++c)
            EXPECT_TRUE (cell (r, c).isEmpty()) << r << "," << c;
    EXPECT_EQ (cell (3, 0).note, 50);
    EXPECT_EQ (cell (1, 2).note, 50);
    EXPECT_FALSE (grid->hasSelection());
    EXPECT_EQ (grid->getCursorRow(), 2);   // the cursor stays
}

// Anchor and cursor are the two corners of the block and can point outside the pattern after the
// song has shrunk. The block is cut to what is stored before a command is made.
TEST_F (GridKeys, ASelectionBlockIsClippedToTheStoredRowsAndColumns)
{
    enterEditMode();
    inside (*grid).selectionAnchorRow = 40;
    inside (*grid).selectionAnchorColumn = 9;
    grid->setCursorRow (14);
    inside (*grid).cursorTrack = 3;
    EXPECT_TRUE (press (named (juce::KeyPress::deleteKey)));
    EXPECT_EQ (undoName(), "Clear");   // rows 14..15, column 3 only

    // Rows 17 to 20 all lie below the 16 stored rows, so the cut block is empty and no undo entry
    // is added. In the case above the cells were already empty, yet an entry was made: only the
    // cut decides.
    inside (*grid).selectionAnchorRow = 20;
    inside (*grid).selectionAnchorColumn = 3;
    grid->setCursorRow (17);
    const auto before = processor.getNumUndoEntries();
    EXPECT_TRUE (press (named (juce::KeyPress::deleteKey)));
    EXPECT_EQ (processor.getNumUndoEntries(), before);   // nothing of the block is stored
}

// Modes 0 and 1 go to the next multiple of 4 or 16, so 5 goes to 8 or 16, and 17 goes back to 16.
// Modes 2, 4 and 5 add a fixed 4, 16 or 32 rows, as in 5 + 4 = 9. All of them stop at the first
// and last row instead of wrapping.
TEST_F (GridKeys, PageJumpsFollowThePageMode)
{
    struct Case { int mode, from, direction, to; };
    const Case cases[] = {
        { 1, 5, 1, 16 }, { 1, 16, -1, 0 }, { 1, 17, -1, 16 }, { 1, 60, 1, 63 },
        { 0, 5, 1, 8 }, { 0, 8, -1, 4 }, { 0, 6, -1, 4 }, { 0, 0, -1, 0 },
        { 2, 5, 1, 9 }, { 3, 5, -1, 0 }, { 4, 5, 1, 21 }, { 5, 5, 1, 37 },
    };
    inside (processor).song.setPatternLength (0, 64);
    for (const auto& c : cases)
    {
        grid->setPageMode (c.mode);
        grid->setCursorRow (c.from);
        EXPECT_TRUE (press (named (c.direction > 0 ? juce::KeyPress::pageDownKey : juce::KeyPress::pageUpKey)));
        EXPECT_EQ (grid->getCursorRow(), c.to) << c.mode << " " << c.from;
        // A jump flashes the whole row, not one cell, so that the eye can find the cursor again.
        EXPECT_TRUE (inside (*grid).flashWholeRow);
        EXPECT_EQ (inside (*grid).flashRow, c.to);
    }
}

// Runs as one long path: most steps start where the last one left the cursor, so a step added in
// the middle changes what follows. Plain arrows wrap, while an extending move stops at the edge.
TEST_F (GridKeys, ArrowsAndTabWrapAroundThePatternAndTracks)
{
    auto& song = inside (processor).song;
    song.setNoteColumnCount (3, 2);   // the last track shows two lanes

    EXPECT_TRUE (press (named (juce::KeyPress::upKey)));
    EXPECT_EQ (grid->getCursorRow(), 15);
    EXPECT_TRUE (press (named (juce::KeyPress::downKey)));
    EXPECT_EQ (grid->getCursorRow(), 0);

    // Shift with Up at row 0 starts a selection but does not wrap, as wrapping would suddenly
    // select the whole pattern.
    EXPECT_TRUE (press (named (juce::KeyPress::upKey, shiftMod)));
    EXPECT_EQ (grid->getCursorRow(), 0);
    EXPECT_TRUE (grid->hasSelection());
    EXPECT_TRUE (press (named (juce::KeyPress::escapeKey)));   // the first Escape ends the selection
    EXPECT_FALSE (grid->hasSelection());
    EXPECT_FALSE (grid->isEditMode());

    EXPECT_TRUE (press (named (juce::KeyPress::leftKey)));
    EXPECT_EQ (grid->getCursorTrack(), 3);
    EXPECT_EQ (grid->getCursorLane(), 1);
    // The arrows stop at the start of each value, never on its second digit. The last stop is 9,
    // the first digit of the second parameter, not 10.
    EXPECT_EQ (inside (*grid).getCursorSubColumn(), 9);

    EXPECT_TRUE (press (named (juce::KeyPress::rightKey)));
    EXPECT_EQ (inside (*grid).getCursorSubColumn(), 0);
    EXPECT_EQ (grid->getCursorTrack(), 0);
    EXPECT_EQ (grid->getCursorLane(), 0);

    const int groups[] = { 1, 3, 5, 6, 8, 9 };
    for (int g : groups)
    {
        EXPECT_TRUE (press (named (juce::KeyPress::rightKey)));
        EXPECT_EQ (inside (*grid).getCursorSubColumn(), g);
    }
    inside (*grid).cursorSubColumn = 10;
    EXPECT_TRUE (press (named (juce::KeyPress::leftKey)));
    EXPECT_EQ (inside (*grid).getCursorSubColumn(), 9);
    // From a second digit, Left goes to the first digit of the same value: 4 goes to 3 and 10 to
    // 9.
    inside (*grid).cursorSubColumn = 4;
    EXPECT_TRUE (press (named (juce::KeyPress::leftKey)));
    EXPECT_EQ (inside (*grid).getCursorSubColumn(), 3);

    // With the effects folded, sub-columns 5 and up are hidden, so the last stop in this track is
    // the volume at 3.
    song.tracks[3].foldState = PatternEditor::foldEffects;
    inside (*grid).cursorSubColumn = 0;
    EXPECT_TRUE (press (named (juce::KeyPress::leftKey)));
    EXPECT_EQ (grid->getCursorTrack(), 3);
    EXPECT_EQ (inside (*grid).getCursorSubColumn(), 3);
    EXPECT_TRUE (press (named (juce::KeyPress::rightKey)));
    EXPECT_EQ (inside (*grid).getCursorSubColumn(), 0);
    EXPECT_EQ (grid->getCursorTrack(), 0);

    inside (*grid).cursorTrack = 3;
    inside (*grid).cursorLane = 0;
    inside (*grid).cursorSubColumn = 4;
    EXPECT_TRUE (press (named (juce::KeyPress::tabKey)));
    EXPECT_EQ (grid->getCursorLane(), 1);
    EXPECT_TRUE (press (named (juce::KeyPress::tabKey)));
    EXPECT_EQ (grid->getCursorTrack(), 0);
    EXPECT_EQ (grid->getCursorLane(), 0);
    // Tab moves by lane and keeps the sub-column, so the same value can be filled in across
    // tracks. End, by contrast, returns to sub-column 0.
    EXPECT_EQ (inside (*grid).getCursorSubColumn(), 4);
    EXPECT_TRUE (press (named (juce::KeyPress::tabKey, shiftMod)));
    EXPECT_EQ (grid->getCursorTrack(), 3);
    EXPECT_EQ (grid->getCursorLane(), 1);

    EXPECT_TRUE (press (named (juce::KeyPress::endKey)));
    EXPECT_EQ (grid->getCursorRow(), 15);
    EXPECT_EQ (inside (*grid).getCursorSubColumn(), 0);
    EXPECT_TRUE (press (named (juce::KeyPress::homeKey)));
    EXPECT_EQ (grid->getCursorRow(), 0);
}

// Moving onto a cell that names an instrument selects it. Cells and getCurrentInstrument() count
// from 1, the callback from 0: 0x0A in the cell is reported as 9.
TEST_F (GridKeys, ArrowsPickTheInstrumentUnderTheCursor)
{
    int changedTo = -1;
    grid->onInstrumentChanged = [&] (int index) { changedTo = index; };
    inside (processor).song.patterns[0].getCell (1, 0).instrument = 0x0A;
    EXPECT_TRUE (press (named (juce::KeyPress::downKey)));
    EXPECT_EQ (grid->getCurrentInstrument(), 0x0A);
    EXPECT_EQ (changedTo, 9);
    EXPECT_TRUE (press (named (juce::KeyPress::downKey)));   // no instrument there: unchanged
    EXPECT_EQ (grid->getCurrentInstrument(), 0x0A);
}

// At either end of the range the key is still used, so it does not reach another handler, but the
// octave stays where it is.
TEST_F (GridKeys, OctaveKeysStayWithinZeroToNine)
{
    for (int i = 0; i < 7; ++i)
        EXPECT_TRUE (press (typed ('=')));
    EXPECT_EQ (grid->getOctave(), 9);
    EXPECT_TRUE (press (typed ('+')));
    EXPECT_EQ (grid->getOctave(), 9);
    for (int i = 0; i < 12; ++i)
        EXPECT_TRUE (press (typed ('-')));
    EXPECT_EQ (grid->getOctave(), 0);
}

// The steps run 1, 2, 4, 8 and back to 1. A value outside this list goes to 1 on the next press,
// so the cycle can be entered from any state.
TEST_F (GridKeys, CtrlQStepsTheRecordQuantize)
{
    const int expected[] = { 2, 4, 8, 1, 2 };
    for (int q : expected)
    {
        EXPECT_TRUE (press (juce::KeyPress ('q', ctrlMod, 0)));
        EXPECT_EQ (grid->getRecordQuantize(), q);
    }
    inside (*grid).recordQuantize = 3;   // a value no setter lets in
    EXPECT_TRUE (press (juce::KeyPress ('Q', ctrlMod, 0)));   // either case
    EXPECT_EQ (grid->getRecordQuantize(), 1);
    grid->setRecordQuantize (5);
    EXPECT_EQ (grid->getRecordQuantize(), 1);
}

// Leaving a following mode stores it in followRestoreMode, and the next press returns to it:
// Cinema in the first half, Classic in the second.
TEST_F (GridKeys, CtrlFSwitchesBetweenLockedAndTheRememberedMode)
{
    EXPECT_TRUE (press (juce::KeyPress ('f', ctrlMod, 0)));
    EXPECT_FALSE (grid->isFollowingPlayback());
    EXPECT_FALSE (inside (*grid).cinemaMode);
    EXPECT_EQ (inside (*grid).followRestoreMode, 0);
    EXPECT_TRUE (press (juce::KeyPress ('F', ctrlMod, 0)));
    EXPECT_TRUE (inside (*grid).cinemaMode);

    grid->setViewMode (1);
    EXPECT_TRUE (press (juce::KeyPress ('f', ctrlMod, 0)));
    EXPECT_EQ (inside (*grid).followRestoreMode, 1);
    EXPECT_TRUE (press (juce::KeyPress ('f', ctrlMod, 0)));
    EXPECT_TRUE (grid->isFollowingPlayback());
    EXPECT_FALSE (inside (*grid).cinemaMode);
}

// The key is used only if the matching callback is set. Shift selects playing from the cursor,
// with or without Ctrl, while Ctrl or Alt alone leaves the key unused.
TEST_F (GridKeys, SpaceStartsPlaybackOnlyWhereItIsWired)
{
    int plays = 0, fromCursor = 0;
    EXPECT_FALSE (press (named (juce::KeyPress::spaceKey)));   // the plug-in leaves Space to the host
    grid->onTogglePlay = [&] { ++plays; };
    grid->onTogglePlayFromCursor = [&] { ++fromCursor; };
    EXPECT_TRUE (press (named (juce::KeyPress::spaceKey)));
    EXPECT_TRUE (press (named (juce::KeyPress::spaceKey, shiftMod)));
    EXPECT_TRUE (press (named (juce::KeyPress::spaceKey, shiftMod.withFlags (juce::ModifierKeys::ctrlModifier))));
    EXPECT_FALSE (press (named (juce::KeyPress::spaceKey, ctrlMod)));
    EXPECT_FALSE (press (named (juce::KeyPress::spaceKey, altMod)));
    EXPECT_EQ (plays, 1);
    EXPECT_EQ (fromCursor, 2);
}

// During playback a typed note is written at the play row, snapped to the record quantize, and the
// editing cursor stays at row 20. Row 6 lies halfway between 4 and 8 and goes up to 8.
TEST_F (GridKeys, WhilePlayingANoteLandsOnTheSnappedPlayRow)
{
    inside (processor).song.setPatternLength (0, 64);
    enterEditMode();
    grid->setRecordQuantize (4);
    grid->setCursorRow (20);
    setPlaying (true, 0, 6);
    EXPECT_TRUE (press (typed ('z')));
    EXPECT_EQ (cell (8, 0).note, 48);
    EXPECT_EQ (grid->getCursorRow(), 20);
    EXPECT_EQ (inside (*grid).flashRow, 8);

    EXPECT_EQ (grid->quantizeRecordRow (5), 4);
    EXPECT_EQ (grid->quantizeRecordRow (63), 63);
    // The nearest multiple of 4 would be 64, one past the end, so the result is held at the last
    // row, 63.
    EXPECT_EQ (grid->quantizeRecordRow (62), 63);
    grid->setRecordQuantize (1);
    // A quantize of 1 returns the row as it came, without holding it to the pattern: 77 passes
    // although there are only 64 rows.
    EXPECT_EQ (grid->quantizeRecordRow (77), 77);
}

TEST_F (GridKeys, UndoAndRedoReportToTheToast)
{
    // Starts with values no edit here produces, so that the later comparison with a default locus
    // proves the callback ran.
    commands::EditLocus seenLocus { 7, 7, 7, 7 };
    int restored = 0;
    grid->onUndoLocus = [&] (const commands::EditLocus& l) { seenLocus = l; };
    grid->onStructureRestored = [&] { ++restored; };

    EXPECT_TRUE (press (juce::KeyPress ('z', ctrlMod, 0)));
    EXPECT_EQ (toasts.joinIntoString ("|"), "Nothing to undo");

    enterEditMode();
    EXPECT_TRUE (press (typed ('z')));
    EXPECT_TRUE (press (juce::KeyPress ('z', ctrlMod, 0)));
    EXPECT_EQ (toasts[1], "Undid: Edit note");
    EXPECT_EQ (cell (0, 0).note, 255);
    EXPECT_EQ (seenLocus, commands::EditLocus {});
    EXPECT_EQ (restored, 1);

    EXPECT_TRUE (press (juce::KeyPress ('Z', ctrlMod.withFlags (juce::ModifierKeys::shiftModifier), 0)));
    EXPECT_EQ (toasts[2], "Redid: Edit note");
    EXPECT_EQ (cell (0, 0).note, 48);
    EXPECT_TRUE (press (juce::KeyPress ('y', ctrlMod, 0)));
    EXPECT_EQ (toasts[3], "Nothing to redo");

    // A command without a name leaves nothing to put after the colon, so the message is the bare
    // word.
    processor.perform (std::make_unique<commands::MacroCommand> (std::string()));
    grid->undo();
    EXPECT_EQ (toasts[4], "Undo");
    grid->redo();
    EXPECT_EQ (toasts[5], "Redo");
    // Two undos and two redos changed the song. The attempts with nothing to undo or redo do not
    // count.
    EXPECT_EQ (restored, 4);

    // Without a toast the message goes to the status strip.
    grid->showToast = nullptr;
    inside (processor).undoHistory.clear();
    grid->undo();
    EXPECT_EQ (inside (*grid).statusText, "Nothing to undo");
    EXPECT_TRUE (inside (*grid).statusIsPlain);
    EXPECT_NE (inside (*grid).statusTime, 0u);
}

// The key-off is written by the timer tick, not by a key event: the tick compares the remembered
// keys with the keyboard's state. Here z is marked as down first, so three ticks pass without a
// change.
TEST_F (GridKeys, AReleasedKeyLeavesItsKeyOffOnTheNextRow)
{
    enterEditMode();
    auto& next = inside (processor).song.patterns[0].getCell (1, 0);
    next.effect = 0x0C;
    next.param = 0x40;

    keys.down.insert ('z');
    EXPECT_TRUE (press (typed ('z')));
    tick (3);
    EXPECT_EQ (cell (1, 0).note, 255);   // still held

    keys.down.clear();
    tick();
    // The key-off goes to row 1, where the cursor moved after the note, and keeps the effect
    // already there. It is an undo entry of its own, so the note and its key-off are undone
    // separately.
    EXPECT_EQ (cell (1, 0), (core::NoteColumn { 254, 0, 255, 0x0C, 0x40, 0, 0 }));
    EXPECT_EQ (undoName(), "Edit note");
    EXPECT_TRUE (inside (*grid).heldNoteKeys.empty());
    EXPECT_EQ (processor.getNumUndoEntries(), 2u);
}

// The simulated keyboard has no key down, so each note counts as released at the first tick after
// it.
TEST_F (GridKeys, NoKeyOffAtStepZeroOrOverANote)
{
    enterEditMode();
    // At step 0 the cursor stays on the note just written, and a key-off there would erase it. The
    // held key is forgotten all the same.
    grid->setEditStep (0);
    EXPECT_TRUE (press (typed ('z')));
    tick();
    EXPECT_EQ (processor.getNumUndoEntries(), 1u);
    EXPECT_TRUE (inside (*grid).heldNoteKeys.empty());

    grid->setEditStep (1);
    inside (processor).song.patterns[0].getCell (1, 0).note = 60;
    EXPECT_TRUE (press (typed ('x')));   // row 0, cursor to row 1, which holds a note
    tick();
    EXPECT_EQ (cell (1, 0).note, 60);
    EXPECT_EQ (processor.getNumUndoEntries(), 2u);

    grid->setAutoNoteOff (false);
    // This note replaces the 60 in row 1 and moves the cursor to row 2, which must stay empty
    // because the automatic note-off is switched off.
    EXPECT_TRUE (press (typed ('c')));
    tick();
    EXPECT_EQ (cell (2, 0).note, 255);
}

// Key z is still down when Ctrl joins it, yet the tick treats it as released and writes the
// key-off.
TEST_F (GridKeys, AModifierReleasesHeldKeys)
{
    enterEditMode();
    keys.down.insert ('z');
    EXPECT_TRUE (press (typed ('z')));
    keys.modifiers.ctrl = true;
    tick();
    EXPECT_TRUE (inside (*grid).heldNoteKeys.empty());
    EXPECT_EQ (cell (1, 0).note, 254);
}

// The check for a pattern comes before all key handling, so even Escape and undo are left unused,
// and no message appears.
TEST_F (GridKeys, WithoutAPatternNoKeyIsUsed)
{
    grid->setPatternIndex (5);
    for (const auto& key : { typed ('z'), named (juce::KeyPress::escapeKey), named (juce::KeyPress::downKey),
                             juce::KeyPress ('z', ctrlMod, 0) })
        EXPECT_FALSE (press (key));
    EXPECT_TRUE (toasts.isEmpty());
    EXPECT_FALSE (press (named (juce::KeyPress::numberPad1)));
}

// A row or track outside the pattern is ignored without an undo entry, whereas a lane that is too
// high is held to the last one shown: lane 5 of a one-lane track writes lane 0.
TEST_F (GridKeys, WritesOutsideThePatternMakeNoCommand)
{
    const core::NoteColumn note { 60, 1, 255, 0, 0, 0, 0 };
    grid->writeCell (note, -1, 0, 0);
    grid->writeCell (note, 16, 0, 0);
    grid->writeCell (note, 0, 4, 0);
    grid->writeCell (note, 0, -1, 0);
    EXPECT_FALSE (processor.canUndo());

    grid->writeCell (note, 3, 1, 5);   // the lane is clamped to the lanes shown
    EXPECT_EQ (cell (3, 1).note, 60);

    // Rows and play length are cleared together to make a pattern with nothing to write to. The
    // undo count stays at the 1 from the write above, and the cursor does not advance.
    inside (processor).song.patterns[0].rows.clear();   // a pattern without rows takes no writes
    inside (processor).song.patterns[0].playLength = 0;
    grid->clampCursor();
    grid->setCellAtCursor (note, true, "Edit note");
    grid->writeNoteAtCursor (0, 60, 1.0f);
    EXPECT_EQ (processor.getNumUndoEntries(), 1u);
    EXPECT_EQ (grid->getCursorRow(), 0);
}

// Takes an instrument index from 0, a note and a velocity, and writes even though editing is off.
// Each argument is held to what a cell can store: index 2 becomes 3, 400 becomes 254, and note 130
// becomes 119. Velocity 0.5 is stored as 64, while 0 stores 255, no volume.
TEST_F (GridKeys, WriteNoteAtCursorClampsAndAdvances)
{
    grid->writeNoteAtCursor (2, 130, 0.5f);
    EXPECT_EQ (cell (0, 0), (core::NoteColumn { 119, 3, 64, 0, 0, 0, 0 }));
    EXPECT_EQ (grid->getCursorRow(), 1);
    grid->writeNoteAtCursor (400, -3, 0.0f);
    EXPECT_EQ (cell (1, 0), (core::NoteColumn { 0, 254, 255, 0, 0, 0, 0 }));
}

// Lanes, folding and pattern length can all change under the cursor. One call brings it back: row
// 40 to 15, lane 2 to 1, and sub-column 9 to 4, the last one left when the effects are folded. The
// selection anchor gets the same treatment.
TEST_F (GridKeys, ClampCursorKeepsCursorAndAnchorInsideTheSong)
{
    auto& song = inside (processor).song;
    song.setNoteColumnCount (1, 3);
    inside (*grid).cursorTrack = 1;
    inside (*grid).cursorLane = 2;
    inside (*grid).cursorSubColumn = 9;
    song.setVisibleColumns (1, 2);
    song.tracks[1].foldState = PatternEditor::foldEffects;
    grid->setCursorRow (40);
    inside (*grid).selectionAnchorRow = 30;
    inside (*grid).selectionAnchorColumn = 50;
    grid->clampCursor();
    EXPECT_EQ (grid->getCursorRow(), 15);
    EXPECT_EQ (grid->getCursorLane(), 1);
    EXPECT_EQ (inside (*grid).getCursorSubColumn(), 4);
    EXPECT_EQ (inside (*grid).selectionAnchorRow, 15);
    EXPECT_EQ (inside (*grid).selectionAnchorColumn, song.getTotalNoteColumns() - 1);

    song.patterns[0].rows.clear();
    song.patterns[0].playLength = 0;
    grid->clampCursor();
    EXPECT_EQ (grid->getCursorRow(), 0);
    // Without rows there is nothing a selection could cover, so the anchor is dropped rather than
    // held to row 0.
    EXPECT_FALSE (grid->hasSelection());
}

// The advance is a modulo by the play length, not by the stored rows: (62 + 4) % 64 = 2, and with
// a play length of 8, (6 + 4) % 8 = 2 although 64 rows are stored.
TEST_F (GridKeys, AdvanceByEditStepWrapsAtThePlayLength)
{
    inside (processor).song.setPatternLength (0, 64);
    grid->setEditStep (4);
    grid->setCursorRow (62);
    grid->advanceByEditStep();
    EXPECT_EQ (grid->getCursorRow(), 2);

    inside (processor).song.patterns[0].playLength = 8;
    grid->setCursorRow (6);
    grid->advanceByEditStep();
    EXPECT_EQ (grid->getCursorRow(), 2);

    inside (processor).song.patterns[0].rows.clear();
    inside (processor).song.patterns[0].playLength = 0;
    grid->setCursorRow (0);
    grid->advanceByEditStep();   // no division by zero
    EXPECT_EQ (grid->getCursorRow(), 0);

    // The comma operator runs the setter first and then yields the getter's value. Setters hold
    // their argument to the valid range, 0 to 16 for the edit step, instead of rejecting it.
    EXPECT_EQ ((grid->setEditStep (40), grid->getEditStep()), 16);
    EXPECT_EQ ((grid->setEditStep (-2), grid->getEditStep()), 0);
    EXPECT_EQ ((grid->setPageMode (9), grid->getPageMode()), 5);
    EXPECT_EQ ((grid->setInsertScope (-1), grid->getInsertScope()), 0);
}

// Instrument 1 is already the current one, so setting it reports nothing. Number 4 is reported as
// index 3, the same zero-based value that the processor holds.
TEST_F (GridKeys, TheInstrumentNumberReportsOnlyRealChanges)
{
    std::vector<int> reported;
    grid->onInstrumentChanged = [&] (int index) { reported.push_back (index); };
    grid->setCurrentInstrumentNumber (1);
    grid->setCurrentInstrumentNumber (4);
    grid->setCurrentInstrumentNumber (0);   // names no instrument: the current one stays
    EXPECT_EQ (reported, std::vector<int> { 3 });
    EXPECT_EQ (grid->getCurrentInstrument(), 4);
    EXPECT_EQ (processor.getActiveInstrument(), 3) << "kept where every writer reads it";
}
} // namespace pattern_keys_test
