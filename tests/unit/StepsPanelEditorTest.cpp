// The steps panel inside the real editor: it shows the grid's pattern, and the tracks it folds
// come back when the editor is opened again.
#include "GridInternals.h"
#include "EditorHarness.h"
#include "ProcessorInternals.h"
#include "DisplayInput.h"
#include "GuiEvents.h"
#include "InstrumentSongs.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace steps_panel_editor_test
{
using testing_support::EditorHarness;
using testing_support::mouseAt;
using testing_support::paintToImage;

TEST (StepsPanelInEditor, ShowsTheGridsPatternAndKeepsFolds)
{
    // The song and the processor settings are in place before the editor opens, because the second
    // half of the test depends on what the processor still holds once the first editor is closed.
    EditorHarness harness;
    auto& p = harness.processor;
    inside (p).song.setNoteColumnCount (1, 3);
    // The value addPattern returns goes straight into the sequence, so the new pattern also gets a
    // slot. Its 32 rows are what patternStepCount reports further down.
    inside (p).song.sequence.push_back (inside (p).song.addPattern (32));
    p.setRhythmMode (1);
    p.setRhythmFolded (false);

    {
        // These references point into the open editor and must not be used after close(), which is
        // why they live in a block of their own.
        auto& e = harness.open();
        auto& steps = inside (e).stepsPanel;
        ASSERT_TRUE (steps.isVisible());
        EXPECT_GT (steps.fixedHeight, 0);
        EXPECT_EQ (steps.shownPattern(), inside (e).patternEditor.getPatternIndex());

        // The index is set behind the editor's back, with no notification and no pump. The panel
        // has to ask for the pattern when queried; a copy taken at opening would still give the
        // old one.
        inside (inside (e).patternEditor).patternIndex = 1;
        EXPECT_EQ (steps.shownPattern(), 1);
        EXPECT_EQ (steps.patternStepCount(), 32);

        // Painting fills drawnRows, so the band can't be looked up before it.
        paintToImage (steps);
        const auto band = std::find_if (steps.drawnRows.begin(), steps.drawnRows.end(),
                                        [] (const auto& row) { return row.track == 1 && row.band; });
        ASSERT_NE (band, steps.drawnRows.end());
        // x 20 lies in the label column, and 4 px down is inside the 16 px band. Press and release
        // at one point make a click, which folds the track.
        steps.mouseDown (mouseAt (steps, { 20, band->y + 4 }));
        steps.mouseUp (mouseAt (steps, { 20, band->y + 4 }));
        // Folds are stored as text holding zero-based track indexes, so the second track is "1".
        EXPECT_EQ (p.getStepCollapsed(), "1");
        harness.pump();
        harness.close();
    }

    auto& reopened = harness.open();
    // The set was rebuilt from the processor's text, as no click has reached the reopened editor.
    EXPECT_EQ (inside (reopened).stepsPanel.foldedTracks, (std::set<int> { 1 }));
    harness.pump();
}

namespace
{
/** The real editor showing the steps panel, over a song whose second track has three lanes. */
struct StepsInEditor
{
    // The lanes and the rhythm settings come before open(), and the paint comes last because
    // stepPoint() reads the rows it leaves behind.
    StepsInEditor()
    {
        inside (p).song.setNoteColumnCount (1, 3);
        p.setRhythmMode (1);
        p.setRhythmFolded (false);
        harness.open();
        paintToImage (inside (*harness.editor).stepsPanel);
    }

    /** Step 2 of the second track's second lane: its cell and where it is drawn. */
    core::NoteColumn cell() const
    {
        // Returns a copy read afresh on each call, so a value kept from before an edit can be
        // compared with a later one. A lane's column is its track's first column plus the lane
        // index, here 1.
        return p.getSong().patterns[(size_t) inside (*harness.editor).patternEditor.getPatternIndex()].getCell (2, p.getSong().getFirstColumnOfTrack (1) + 1);
    }
    juce::Point<int> stepPoint() const
    {
        const auto& steps = inside (*harness.editor).stepsPanel;
        const auto lane = std::find_if (steps.drawnRows.begin(), steps.drawnRows.end(),
                                        [] (const auto& row) { return row.track == 1 && row.lane == 1 && ! row.band; });
        // (-1, -1) says the lane was not drawn. Callers check x before clicking, since a click
        // there would hit no step.
        return lane == steps.drawnRows.end() ? juce::Point<int> (-1, -1)
                                             : juce::Point<int> (steps.stepX (2) + steps.cellWidth / 2, lane->y + lane->height / 2);
    }
    void click (juce::Point<int> at)
    {
        auto& steps = inside (*harness.editor).stepsPanel;
        const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
        steps.mouseDown (mouseAt (steps, at, left));
        steps.mouseUp (mouseAt (steps, at, left));
    }

    // Must stay above p: members are initialised in the order of declaration, and p refers to the
    // harness's processor.
    EditorHarness harness;
    QuorNoteAudioProcessor& p = harness.processor;
};
} // namespace

TEST (StepsPanelInEditor, ClicksAndLaneNotesAreUndoableEdits)
{
    StepsInEditor rig;
    auto& p = rig.p;
    auto& harness = rig.harness;
    auto& e = *harness.editor;
    auto& steps = inside (e).stepsPanel;
    const auto cell = [&rig] { return rig.cell(); };
    const auto at = rig.stepPoint();
    ASSERT_GE (at.x, 0);
    // Undo entries are compared with this count, so the test doesn't depend on what the setup put
    // on the stack.
    const auto entries = p.getNumUndoEntries();
    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    rig.click (at);
    EXPECT_EQ (p.getNumUndoEntries(), entries + 1);
    EXPECT_EQ (p.getUndoName(), "Step edit");
    // An empty lane has no note of its own to give, so the hit gets 60.
    EXPECT_EQ (cell().note, 60);

    // The lane's chip: one step up from its note re-pitches the lane as one edit.
    paintToImage (steps);
    // The chips are hit areas left by the paint just above, which already shows the lane with its
    // new note.
    const auto chip = std::find_if (steps.laneNoteChips.begin(), steps.laneNoteChips.end(),
                                    [] (const auto& c) { return c.track == 1 && c.lane == 1; });
    ASSERT_NE (chip, steps.laneNoteChips.end());
    steps.mouseDown (mouseAt (steps, chip->bounds().getCentre(), left));
    steps.mouseUp (mouseAt (steps, chip->bounds().getCentre(), left));
    // Queued messages run first, so that the picker is up when the dialog host is asked for it.
    harness.pump();
    auto* picker = e.dialogHost().activePicker().get();
    ASSERT_NE (picker, nullptr);
    // The picker starts on the lane's note, 60. One key to the right selects 61, and
    // pickSelected() answers with it.
    picker->keyPressed (juce::KeyPress (juce::KeyPress::rightKey));
    picker->pickSelected();
    harness.pump();
    EXPECT_EQ (p.getUndoName(), "Set lane note");
    EXPECT_EQ (cell().note, 61);

    // The key goes straight to the pattern editor's handler, so the test needs no keyboard focus.
    // The first undo takes the lane from 61 back to 60, the second empties the step (255), and the
    // entry count is back where it began.
    inside (e).patternEditor.keyPressed (juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0));
    EXPECT_EQ (cell().note, 60);
    inside (e).patternEditor.keyPressed (juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0));
    EXPECT_EQ (cell().note, 255);
    EXPECT_EQ (p.getNumUndoEntries(), entries);
    harness.pump();
}

TEST (StepsPanelInEditorOnDesktop, CtrlZRightAfterAnAltWheelRunTakesBackTheRunAndKeepsRedo)
{
    StepsInEditor rig;
    auto& p = rig.p;
    auto& harness = rig.harness;
    auto& e = *harness.editor;
    // Keyboard focus and key routing need a window on the desktop, unlike the direct handler calls
    // of the test above.
    harness.showOnDesktop();
    auto& steps = inside (e).stepsPanel;
    juce::uint32 clock = 500000;
    // With the clock standing still, the wheel run can't time out on a slow machine. It is still
    // open when Ctrl+Z arrives.
    steps.now = [&clock] { return clock; };
    const auto cell = [&rig] { return rig.cell(); };
    const auto at = rig.stepPoint();
    ASSERT_GE (at.x, 0);
    rig.click (at);
    harness.pump();
    const auto beforeRun = cell();
    const auto entries = p.getNumUndoEntries();
    ASSERT_EQ (beforeRun.note, 60);

    const auto alt = juce::ModifierKeys (juce::ModifierKeys::altModifier);
    // Turned downwards, because a plain click places a hit at full volume and turning up would
    // leave no change to undo.
    for (int notch = 0; notch < 3; ++notch)
        steps.mouseWheelMove (mouseAt (steps, at, alt), testing_support::wheel (-testing_support::linuxWheelNotch));
    // The run is still pending here: its value is held by the panel and has not become an undo
    // entry.
    ASSERT_TRUE (steps.valueEdit.active);
    ASSERT_NE (steps.valueEdit.currentValue, steps.valueEdit.startValue);

    inside (e).patternEditor.grabKeyboardFocus();
    ASSERT_TRUE (harness.pressKey (juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_EQ (cell(), beforeRun) << "the run is what Ctrl+Z takes back";
    // Ctrl+Z first has to commit the open run and then undo it. That leaves the undo count as
    // before and exactly one redo entry. If it undid without committing, the click's hit would be
    // lost instead.
    EXPECT_EQ (p.getNumUndoEntries(), entries);
    EXPECT_EQ (p.getNumRedoEntries(), 1u);

    clock += 1000;   // long past the run's idle time
    // The callback is called by hand with the moved clock. If the run were still open it would be
    // written now, and a new edit after an undo would throw the redo entry away.
    steps.timerCallback();
    harness.pump();
    EXPECT_EQ (cell(), beforeRun);
    EXPECT_EQ (p.getNumRedoEntries(), 1u) << "redo is kept";
}

TEST (StepsPanelInEditorOnDesktop, ALaneEmptiedByUndoTakesTheInstrumentSelectedNext)
{
    EditorHarness harness;
    auto& p = harness.processor;
    p.setSong (testsongs::defaultSongWithInstruments (8), false);
    inside (p).song.setNoteColumnCount (1, 3);
    p.setRhythmMode (1);
    p.setRhythmFolded (false);
    p.setWelcomeShown (false);
    p.setLastSeenVersion ("0.3.1");
    auto& e = harness.open();
    harness.showOnDesktop();
    auto& steps = inside (e).stepsPanel;
    paintToImage (steps);

    const auto lane = std::find_if (steps.drawnRows.begin(), steps.drawnRows.end(),
                                    [] (const auto& row) { return row.track == 1 && row.lane == 1 && ! row.band; });
    ASSERT_NE (lane, steps.drawnRows.end());
    const int column = inside (p).song.getFirstColumnOfTrack (1) + 1;
    // Looks the pattern up on each call, so the result follows undo and redo.
    const auto cell = [&] (int step) { return inside (p).song.patterns[(size_t) inside (e).patternEditor.getPatternIndex()].getCell (step, column); };
    const auto clickSteps = [&]
    {
        for (const int step : { 0, 4, 8, 12 })
            testing_support::clickOnDisplay (steps, juce::ModifierKeys::leftButtonModifier,
                                             { steps.stepX (step) + steps.cellWidth / 2, lane->y + lane->height / 2 });
    };
    const auto chipText = [&]
    {
        // Asks the panel for a new summary each time. The label is built the way the chip's text
        // is, which shows whether a remembered instrument outlives its notes.
        const auto summary = steps.laneNoteSummary (1, 1);
        return quornote::laneNoteLabel (p.getSong(), summary.instrument, summary.note, summary.mixed);
    };

    // selectInstrument counts from 0 while cells count from 1, so index 6 ends up in the cells as
    // instrument 7.
    inside (e).selectInstrument (6, true);
    clickSteps();
    ASSERT_EQ (cell (4).note, 60);
    ASSERT_EQ ((int) cell (4).instrument, 7);
    EXPECT_TRUE (chipText().startsWith ("Instrument 7"));

    inside (e).patternEditor.grabKeyboardFocus();
    // Four clicks made four undo entries, so four undos empty the lane.
    for (int undo = 0; undo < 4; ++undo)
        harness.pressKey (juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0));
    ASSERT_EQ (cell (4).note, core::NoteColumn::emptyNote);
    EXPECT_FALSE (chipText().contains ("Instrument 7")) << "a lane without notes names no instrument";

    // Index 1 is instrument 2 in the cells. If the lane still remembered its earlier notes, the
    // new hits would get 7.
    inside (e).selectInstrument (1, true);
    clickSteps();
    for (const int step : { 0, 4, 8, 12 })
    {
        SCOPED_TRACE (step);
        EXPECT_EQ (cell (step).note, 60);
        EXPECT_EQ ((int) cell (step).instrument, 2) << "the hits take the instrument selected now";
    }
    EXPECT_TRUE (chipText().startsWith ("Instrument 2"));

    // Undone and redone again, the lane names the instrument of the notes it holds each time.
    for (int undo = 0; undo < 4; ++undo)
        harness.pressKey (juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0));
    EXPECT_FALSE (chipText().contains ("Instrument"));
    for (int redo = 0; redo < 4; ++redo)
        harness.pressKey (juce::KeyPress ('y', juce::ModifierKeys::ctrlModifier, 0));
    // Step 12 was clicked last, so it is back only when all four redos have gone through.
    EXPECT_EQ ((int) cell (12).instrument, 2);
    EXPECT_TRUE (chipText().startsWith ("Instrument 2"));
    harness.pump();
}
} // namespace steps_panel_editor_test
