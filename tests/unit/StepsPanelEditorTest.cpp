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
