// The steps panel inside the real editor: it shows the grid's pattern, and the tracks it folds
// come back when the editor is opened again.
#include "EditorHarness.h"
#include "GuiEvents.h"

#include <algorithm>
#include <gtest/gtest.h>

using testing_support::EditorHarness;
using testing_support::mouseAt;
using testing_support::paintToImage;

TEST (StepsPanelInEditor, ShowsTheGridsPatternAndKeepsFolds)
{
    EditorHarness harness;
    auto& p = harness.processor;
    p.song.setNoteColumnCount (1, 3);
    p.song.sequence.push_back (p.song.addPattern (32));
    p.setRhythmMode (1);
    p.setRhythmFolded (false);

    {
        auto& e = harness.open();
        auto& steps = e.stepsPanel;
        ASSERT_TRUE (steps.isVisible());
        EXPECT_GT (steps.fixedHeight, 0);
        EXPECT_EQ (steps.shownPattern(), e.patternEditor.patternIndex);

        e.patternEditor.patternIndex = 1;
        EXPECT_EQ (steps.shownPattern(), 1);
        EXPECT_EQ (steps.patternStepCount(), 32);

        paintToImage (steps);
        const auto band = std::find_if (steps.drawnRows.begin(), steps.drawnRows.end(),
                                        [] (const auto& row) { return row.track == 1 && row.band; });
        ASSERT_NE (band, steps.drawnRows.end());
        steps.mouseDown (mouseAt (steps, { 20, band->y + 4 }));
        steps.mouseUp (mouseAt (steps, { 20, band->y + 4 }));
        EXPECT_EQ (p.getStepCollapsed(), "1");
        harness.pump();
        harness.close();
    }

    auto& reopened = harness.open();
    EXPECT_EQ (reopened.stepsPanel.foldedTracks, (std::set<int> { 1 }));
    harness.pump();
}

TEST (StepsPanelInEditor, ClicksAndLaneNotesAreUndoableEdits)
{
    EditorHarness harness;
    auto& p = harness.processor;
    p.song.setNoteColumnCount (1, 3);
    p.setRhythmMode (1);
    p.setRhythmFolded (false);
    auto& e = harness.open();
    auto& steps = e.stepsPanel;
    paintToImage (steps);

    const int pattern = e.patternEditor.patternIndex;
    auto cell = [&] { return p.song.patterns[(size_t) pattern].getCell (2, p.song.getFirstColumnOfTrack (1) + 1); };
    const auto lane = std::find_if (steps.drawnRows.begin(), steps.drawnRows.end(),
                                    [] (const auto& row) { return row.track == 1 && row.lane == 1 && ! row.band; });
    ASSERT_NE (lane, steps.drawnRows.end());
    const juce::Point<int> at (steps.stepX (2) + steps.cellWidth / 2, lane->y + lane->height / 2);
    const auto entries = p.undoHistory.getNumUndoEntries();
    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    steps.mouseDown (mouseAt (steps, at, left));
    steps.mouseUp (mouseAt (steps, at, left));
    EXPECT_EQ (p.undoHistory.getNumUndoEntries(), entries + 1);
    EXPECT_EQ (p.undoHistory.getUndoName(), "Step edit");
    EXPECT_EQ (cell().note, 60);

    // The lane's chip: one step up from its note re-pitches the lane as one edit.
    paintToImage (steps);
    const auto chip = std::find_if (steps.laneNoteChips.begin(), steps.laneNoteChips.end(),
                                    [] (const auto& c) { return c.track == 1 && c.lane == 1; });
    ASSERT_NE (chip, steps.laneNoteChips.end());
    steps.mouseDown (mouseAt (steps, chip->bounds().getCentre(), left));
    steps.mouseUp (mouseAt (steps, chip->bounds().getCentre(), left));
    harness.pump();
    auto* picker = e.activePicker.get();
    ASSERT_NE (picker, nullptr);
    picker->keyPressed (juce::KeyPress (juce::KeyPress::rightKey));
    picker->pickSelected();
    harness.pump();
    EXPECT_EQ (p.undoHistory.getUndoName(), "Set lane note");
    EXPECT_EQ (cell().note, 61);

    e.patternEditor.keyPressed (juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0));
    EXPECT_EQ (cell().note, 60);
    e.patternEditor.keyPressed (juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0));
    EXPECT_EQ (cell().note, 255);
    EXPECT_EQ (p.undoHistory.getNumUndoEntries(), entries);
    harness.pump();
}
