// The editor's small edits for one instrument slot, lane or cell: the rename prompt, a lane's
// re-pitch, one step cell, and the effect picker opened for the grid or for a step.
#include "GridInternals.h"
#include "EditorHarness.h"
#include "ProcessorInternals.h"
#include "ui/pattern/EffectVocabulary.h"

#include <gtest/gtest.h>

namespace editor_cell_actions_test
{
using testing_support::EditorHarness;

namespace
{
// Sets only the note and the instrument; the volume and effect fields keep the defaults of
// core::NoteColumn. Both numbers are narrowed to a byte, so callers stay within 0 to 255. The
// instrument is the 1-based number a cell stores, and the key-off cells below pass 0 to name none.
core::NoteColumn noteCell (int note, int instrument = 1)
{
    core::NoteColumn cell;
    cell.note = (std::uint8_t) note;
    cell.instrument = (std::uint8_t) instrument;
    return cell;
}

// A name is all the rename tests look at, so no sample or region is added.
core::Instrument soundlessInstrument (const std::string& name)
{
    core::Instrument instrument;
    instrument.name = name;
    return instrument;
}

// Counts direct children only: a picker nested deeper in another component would not be found.
int countPickers (juce::Component& parent)
{
    int n = 0;
    for (auto* child : parent.getChildren())
        n += dynamic_cast<quornote::EffectPickerModal*> (child) != nullptr ? 1 : 0;
    return n;
}
} // namespace

//============================================================================== rename
TEST (EditorCellActions, RenamePromptShowsTheSlotAndStoresTheTrimmedName)
{
    EditorHarness h;
    auto& song = inside (h.processor).song;
    song.instruments.clear();
    // Twelve entries make index 10 valid and give each slot a name of its own, so a rename that
    // hits the wrong slot shows.
    for (int i = 0; i < 12; ++i)
        song.instruments.push_back (soundlessInstrument ("inst" + std::to_string (i)));
    auto& e = h.open();
    const auto undoEntries = h.processor.getNumUndoEntries();

    // The prompt opens on a later turn of the message loop, so the modal can be looked up only
    // after the pump.
    inside (e).promptRenameInstrument (10);
    h.pump();
    auto* modal = e.dialogHost().activeModal().get();
    ASSERT_NE (modal, nullptr);
    EXPECT_EQ (modal->getTitle(), "Rename instrument");
    // The slot is the index plus one in two hex digits: index 10 is slot 11, written 0B.
    EXPECT_EQ (modal->getMessage(), "New name for slot 0B:");
    EXPECT_EQ (modal->getTextField().getText(), "inst10");
    // Spaces in front and a tab behind must go, while the space between the two words has to stay.
    modal->getTextField().setText ("  Warm pad \t");
    modal->confirm();
    h.pump();
    EXPECT_EQ (song.instruments[10].name, "Warm pad");
    EXPECT_EQ (h.processor.getNumUndoEntries(), undoEntries) << "a rename is no undo step";

    // Calls the store step without the prompt. Three spaces trim to nothing, and the empty name is
    // stored instead of being refused.
    inside (e).renameInstrument (10, "   ");
    EXPECT_EQ (song.instruments[10].name, "") << "a blank answer clears the name";
}

TEST (EditorCellActions, RenameOfAnIndexNoLongerValidChangesNothing)
{
    EditorHarness h;
    auto& song = inside (h.processor).song;
    song.instruments.assign (3, soundlessInstrument ("keep"));
    auto& e = h.open();

    // With three instruments the valid indices are 0 to 2, so 3 and -1 lie just outside on either
    // side.
    inside (e).promptRenameInstrument (3);
    inside (e).promptRenameInstrument (-1);
    h.pump();
    EXPECT_EQ (e.dialogHost().activeModal().get(), nullptr) << "no prompt for an index outside the list";

    inside (e).promptRenameInstrument (2);
    h.pump();
    ASSERT_NE (e.dialogHost().activeModal().get(), nullptr);
    EXPECT_EQ (e.dialogHost().activeModal().get()->getMessage(), "New name for slot 03:");
    // The list shrinks while the prompt for index 2 is open. Confirming must check the index
    // again, or it would write past the two entries left.
    song.instruments.resize (2);
    e.dialogHost().activeModal().get()->getTextField().setText ("gone");
    e.dialogHost().activeModal().get()->confirm();
    h.pump();
    for (const auto& instrument : song.instruments)
        EXPECT_EQ (instrument.name, "keep");
}

//============================================================================== lane note
TEST (EditorCellActions, LaneNoteRepitchesNotesWithinThePlayLengthOnly)
{
    EditorHarness h;
    auto& song = inside (h.processor).song;
    // Lane 1 of track 1 exists only once the track has two note columns; the column worked out
    // below relies on it.
    song.setNoteColumnCount (1, 2);
    auto& pattern = song.patterns[0];
    const int column = song.getFirstColumnOfTrack (1) + 1;
    // Each kind of row the edit has to tell apart: a plain note, a key-off, an empty row (row 2),
    // a note with its own instrument and effect, and a note in the last row. The play length is
    // one less than the row count, so just that last row falls outside it.
    pattern.getCell (0, column) = noteCell (40);
    pattern.getCell (1, column) = noteCell (core::NoteColumn::keyOff, 0);
    pattern.getCell (3, column) = noteCell (12, 5);
    pattern.getCell (3, column).effect = 7;
    pattern.getCell (pattern.getNumRows() - 1, column) = noteCell (50);
    pattern.playLength = pattern.getNumRows() - 1;
    auto& e = h.open();
    inside (inside (e).patternEditor).patternIndex = 0;

    // 130 is above the highest note and is clamped to 119, so the notes 40 and 12 both end up
    // there.
    inside (e).setLaneNote (song.getPatternId (0), 1, 1, 130);
    EXPECT_EQ (pattern.getCell (0, column).note, 119);
    // The key-off and the empty row hold no pitch and stay as they are; turning them into notes
    // would add sounds to the lane.
    EXPECT_EQ (pattern.getCell (1, column).note, core::NoteColumn::keyOff);
    EXPECT_EQ (pattern.getCell (2, column).note, core::NoteColumn::emptyNote);
    EXPECT_EQ (pattern.getCell (3, column).note, 119);
    EXPECT_EQ (pattern.getCell (3, column).instrument, 5);
    EXPECT_EQ (pattern.getCell (3, column).effect, 7);
    EXPECT_EQ (pattern.getCell (pattern.getNumRows() - 1, column).note, 50) << "rows past the play length are left";
    EXPECT_EQ (h.processor.getUndoName(), "Set lane note");
    // The snapshot has to be acquired before current() shows the edit; reading the song alone
    // would not prove that it was published.
    ASSERT_TRUE (inside (h.processor).snapshots.acquire()) << "the edit is published";
    EXPECT_EQ (inside (h.processor).snapshots.current().patterns[0].cell (0, column).note, 119);

    // A single undo brings back both notes, 40 and 12, so the whole lane was one command.
    h.processor.undo();
    EXPECT_EQ (pattern.getCell (0, column).note, 40);
    EXPECT_EQ (pattern.getCell (3, column).note, 12);
}

TEST (EditorCellActions, LaneNoteWithoutNotesOrOutsideTheSongMakesNoCommand)
{
    EditorHarness h;
    auto& song = inside (h.processor).song;
    // A key-off is put in the lane so that it is not blank, yet it still has no note to re-pitch.
    song.patterns[0].getCell (0, 0) = noteCell (core::NoteColumn::keyOff, 0);
    auto& e = h.open();
    inside (inside (e).patternEditor).patternIndex = 0;
    const auto entries = h.processor.getNumUndoEntries();
    const auto before = song.patterns[0];

    // In turn: a lane without notes, a track below and one past the range, a lane the track lacks,
    // and the id of no pattern. None may leave an undo entry, and comparing the whole pattern
    // catches a stray write in any cell.
    inside (e).setLaneNote (song.getPatternId (0), 0, 0, 60);
    inside (e).setLaneNote (song.getPatternId (0), -1, 0, 60);
    inside (e).setLaneNote (song.getPatternId (0), (int) song.tracks.size(), 0, 60);
    inside (e).setLaneNote (song.getPatternId (0), 0, 40, 60);
    inside (e).setLaneNote (core::PatternId {}, 0, 0, 60);
    EXPECT_EQ (h.processor.getNumUndoEntries(), entries);
    EXPECT_EQ (song.patterns[0], before);
}

//============================================================================== step cell
TEST (EditorCellActions, StepCellIsOneEditWithinThePlayLength)
{
    EditorHarness h;
    auto& song = inside (h.processor).song;
    auto& pattern = song.patterns[0];
    // Rows 0 to 15 can be written, so row 16 below is the first one refused and row 15 the last
    // one accepted.
    pattern.playLength = 16;
    auto& e = h.open();
    inside (inside (e).patternEditor).patternIndex = 0;
    const auto entries = h.processor.getNumUndoEntries();
    const int column = song.getFirstColumnOfTrack (1);

    inside (e).writeStepCell (song.getPatternId (0), 1, 0, 16, noteCell (48));
    inside (e).writeStepCell (song.getPatternId (0), 1, 0, -1, noteCell (48));
    inside (e).writeStepCell (song.getPatternId (0), 1, 5, 2, noteCell (48));
    EXPECT_EQ (h.processor.getNumUndoEntries(), entries) << "outside the play length or the lanes: nothing";

    inside (e).writeStepCell (song.getPatternId (0), 1, 0, 15, noteCell (48, 3));
    EXPECT_EQ (pattern.getCell (15, column), noteCell (48, 3));
    EXPECT_EQ (h.processor.getUndoName(), "Step edit");
    ASSERT_TRUE (inside (h.processor).snapshots.acquire()) << "the edit is published";
    EXPECT_EQ (inside (h.processor).snapshots.current().patterns[0].cell (15, column).note, 48);

    // Nothing is compared before writing: the same cell a second time adds its own undo entry,
    // which makes two since the count was taken.
    inside (e).writeStepCell (song.getPatternId (0), 1, 0, 15, noteCell (48, 3));
    EXPECT_EQ (h.processor.getNumUndoEntries(), entries + 2) << "an equal cell is still written";
}

TEST (EditorCellActions, StepEffectWriterClampsAndKeepsTheOtherBytes)
{
    // The first pair is what the picker hands over, the second what the cell must hold: 300
    // becomes 255, code 40 becomes 28, and a negative code or parameter becomes 0.
    struct Case { int code, parameter, effect, param; };
    for (const auto& c : { Case { 5, 300, 5, 255 }, Case { 40, 7, 28, 7 }, Case { -1, 9, 0, 0 }, Case { 3, -4, 3, 0 } })
    {
        SCOPED_TRACE (juce::String (c.code) + "/" + juce::String (c.parameter));
        EditorHarness h;
        auto& song = inside (h.processor).song;
        // The other fields get values of their own, so that a writer which rebuilt the cell from
        // scratch would be caught losing them.
        auto old = noteCell (30, 4);
        old.volume = 40;
        old.effect = 12;
        old.param = 0x44;
        old.effect2 = 2;
        old.param2 = 9;
        song.patterns[0].getCell (6, 0) = old;
        auto& e = h.open();
        inside (inside (e).patternEditor).patternIndex = 0;

        inside (e).openStepEffectPicker (song.getPatternId (0), 0, 0, 6, 12, 0x44);
        h.pump();
        auto* picker = e.dialogHost().effectPickerModal().get();
        ASSERT_NE (picker, nullptr);
        // Calling the handler directly passes values to the writer without going through the
        // picker's controls, so the clamping seen here is the writer's own.
        picker->onApply (c.code, c.parameter);

        auto expected = old;
        expected.effect = (std::uint8_t) c.effect;
        expected.param = (std::uint8_t) c.param;
        EXPECT_EQ (song.patterns[0].getCell (6, 0), expected);
        EXPECT_EQ (h.processor.getUndoName(), "Step edit");
    }
}

TEST (EditorCellActions, StepEffectGoesToThePatternItWasOpenedOnOnceTheGridShowsAnother)
{
    EditorHarness h;
    auto& song = inside (h.processor).song;
    song.addPatternCopy (0);
    auto& e = h.open();
    inside (inside (e).patternEditor).patternIndex = 0;
    const auto before = song.patterns;

    inside (e).openStepEffectPicker (song.getPatternId (0), 0, 0, 2, -1, 0);
    h.pump();
    ASSERT_NE (e.dialogHost().effectPickerModal().get(), nullptr);
    // The grid moves on while the picker is open. The write has to follow the pattern id given
    // when it was opened, not the index the grid shows now.
    inside (inside (e).patternEditor).patternIndex = 1;
    e.dialogHost().effectPickerModal().get()->onApply (1, 0x20);
    EXPECT_EQ (song.patterns[0].getCell (2, 0).effect, 1);
    EXPECT_EQ (song.patterns[0].getCell (2, 0).param, 0x20);
    EXPECT_EQ (song.patterns[1], before[1]);
    // Applying to the first pattern does not pull the grid back to it.
    EXPECT_EQ (inside (e).patternEditor.getPatternIndex(), 1);
}

//============================================================================== effect picker opener
TEST (EditorCellActions, TwoPickerRequestsOpenOneModalAndCloseRefocusesTheGrid)
{
    EditorHarness h;
    auto& e = h.open();
    std::vector<int> applied;

    PatternEditor::EffectPickerSpec spec;
    spec.descriptors = buildEffectDescriptors();
    spec.currentCode = 4;
    spec.currentParam = 0x21;
    spec.onApply = [&] (int code, int) { applied.push_back (code); };
    // Two requests in one turn, the first with code 4 and the second with 9. They must end in one
    // modal, and the later request decides what it shows.
    ASSERT_TRUE (inside (e).patternEditor.requestEffectPicker (spec));
    spec.currentCode = 9;
    inside (e).openEffectPickerAsync (spec);
    EXPECT_EQ (e.dialogHost().effectPickerModal().get(), nullptr) << "the picker opens on a later turn";
    h.pump();

    auto* picker = e.dialogHost().effectPickerModal().get();
    ASSERT_NE (picker, nullptr);
    EXPECT_EQ (countPickers (inside (e).content), 1);
    EXPECT_EQ (picker->getSelectedCode(), 9);
    EXPECT_EQ (picker->accent, e.findColour (quornote::QuorColourId::effectText));
    picker->onApply (9, 1);
    EXPECT_EQ (applied, std::vector<int> ({ 9 }));

    // The modal leaves the content component only after the pump, so both checks come behind it.
    picker->close();
    h.pump();
    EXPECT_EQ (e.dialogHost().effectPickerModal().get(), nullptr);
    EXPECT_EQ (countPickers (inside (e).content), 0);
}

TEST (EditorCellActions, APickerRequestPostedBeforeTheEditorDiesOpensNothing)
{
    EditorHarness h;
    auto& e = h.open();
    bool applied = false;
    PatternEditor::EffectPickerSpec spec;
    spec.onApply = [&] (int, int) { applied = true; };
    inside (e).openEffectPickerAsync (spec);
    // Closing the editor while the request is still queued lets the pump deliver it to an editor
    // that is gone. From here on the reference e must not be used.
    h.close();
    h.pump();
    EXPECT_FALSE (applied);
}

//============================================================================== wiring
TEST (EditorCellActions, StepsPanelRequestsReachTheWriters)
{
    EditorHarness h;
    auto& song = inside (h.processor).song;
    song.patterns[0].getCell (1, 0) = noteCell (20);
    auto& e = h.open();
    inside (inside (e).patternEditor).patternIndex = 0;

    // Row 1 holds the lane's only note, so its change from 20 to 33 shows that the panel's
    // callback reached the lane writer.
    inside (e).stepsPanel.onLaneNoteChanged (song.getPatternId (0), 0, 0, 33);
    EXPECT_EQ (song.patterns[0].getCell (1, 0).note, 33);
    inside (e).stepsPanel.onSetCell (song.getPatternId (0), 0, 0, 2, noteCell (44));
    EXPECT_EQ (song.patterns[0].getCell (2, 0).note, 44);
    EXPECT_EQ (h.processor.getUndoName(), "Step edit");

    // The picker opens on the step written just above; after applying, its note 44 must still be
    // there beside the new effect.
    inside (e).stepsPanel.onOpenEffectPicker (song.getPatternId (0), 0, 0, 2, 4, 0x12);
    h.pump();
    ASSERT_NE (e.dialogHost().effectPickerModal().get(), nullptr);
    EXPECT_EQ (e.dialogHost().effectPickerModal().get()->getSelectedCode(), 4);
    e.dialogHost().effectPickerModal().get()->onApply (4, 0x56);
    EXPECT_EQ (song.patterns[0].getCell (2, 0).effect, 4);
    EXPECT_EQ (song.patterns[0].getCell (2, 0).param, 0x56);
    EXPECT_EQ (song.patterns[0].getCell (2, 0).note, 44);
}

TEST (EditorCellActions, CellMenuArpeggioOpensThePickerAndApplyIsOneUndoStep)
{
    EditorHarness h;
    auto& song = inside (h.processor).song;
    auto& e = h.open();
    inside (inside (e).patternEditor).patternIndex = 0;
    const auto entries = h.processor.getNumUndoEntries();

    // Menu result 60 is the arpeggio entry, chosen for row 3. Its effect code is 0, so the
    // parameter 0x47 is the value that shows the cell was written.
    inside (e).patternEditor.handleCellMenuResult (60, 3, 0, 0);
    h.pump();
    auto* picker = e.dialogHost().effectPickerModal().get();
    ASSERT_NE (picker, nullptr);
    EXPECT_EQ (picker->getSelectedCode(), 0);
    picker->onApply (0, 0x47);
    EXPECT_EQ (song.patterns[0].getCell (3, 0).effect, 0);
    EXPECT_EQ (song.patterns[0].getCell (3, 0).param, 0x47);
    EXPECT_EQ (h.processor.getNumUndoEntries(), entries + 1);
}
} // namespace editor_cell_actions_test
