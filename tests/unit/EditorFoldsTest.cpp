// The fold rules of the editor's sections, the fold group, the split handle and the on-screen
// keyboard's toggle with its dismiss catcher.
#include "EditorHarness.h"
#include "ProcessorInternals.h"
#include "GuiEvents.h"

#include <gtest/gtest.h>

namespace editor_folds_test
{
using testing_support::EditorHarness;
using quornote::FoldablePanel;

namespace
{
/** Folds or unfolds a panel as a click on its header does. */
void clickFold (FoldablePanel& panel, bool fold)
{
    // Uses requestFold because a request can be refused by canFold, while setFolded goes through
    // regardless. Tests of what a click may do have to take this path.
    panel.requestFold (fold, false);
}
} // namespace

TEST (EditorFolds, EveryFoldIsStored)
{
    EditorHarness h;
    auto& e = h.open();

    // RHYTHM is opened before TRACKER is folded. In the other order, folding TRACKER beside a
    // closed RHYTHM would reopen RHYTHM by itself and blur which click stored what.
    clickFold (inside (e).transportFold, false);
    EXPECT_FALSE (h.processor.isTransportFolded());
    clickFold (inside (e).rhythmFold, false);
    EXPECT_FALSE (h.processor.isRhythmFolded());
    clickFold (inside (e).samplesFold, true);
    EXPECT_TRUE (h.processor.isSamplesFolded());
    clickFold (inside (e).trackerFold, true);
    EXPECT_TRUE (h.processor.isTrackerFolded());
}

TEST (EditorFolds, RhythmAndTrackerAreNeverFoldedTogetherByAClick)
{
    EditorHarness h;
    auto& e = h.open();
    // The test depends on RHYTHM starting folded, because the first click can then show that
    // folding TRACKER opens it.
    ASSERT_TRUE (inside (e).rhythmFold.isFolded());

    clickFold (inside (e).trackerFold, true);
    EXPECT_TRUE (inside (e).trackerFold.isFolded());
    EXPECT_FALSE (inside (e).rhythmFold.isFolded());
    // The partner opens at once here, without an animation, and its new state is stored like one
    // the user chose.
    EXPECT_FALSE (inside (e).rhythmFold.isAnimating());
    EXPECT_FALSE (h.processor.isRhythmFolded());

    // The same rule in the other direction: folding RHYTHM brings TRACKER back.
    clickFold (inside (e).rhythmFold, true);
    EXPECT_TRUE (inside (e).rhythmFold.isFolded());
    EXPECT_FALSE (inside (e).trackerFold.isFolded());
    EXPECT_FALSE (h.processor.isTrackerFolded());
}

TEST (EditorFolds, StoredDoubleFoldComesBackAndFoldingSamplesReopensTracker)
{
    EditorHarness h;
    // Both folds are stored before the editor opens. Restoring them must not trigger the rule for
    // clicks, so the editor comes up with both closed.
    h.processor.setRhythmFolded (true);
    h.processor.setTrackerFolded (true);
    auto& e = h.open();
    EXPECT_TRUE (inside (e).rhythmFold.isFolded());
    EXPECT_TRUE (inside (e).trackerFold.isFolded());

    // RHYTHM and TRACKER are already closed, so folding SAMPLES would leave the three sections
    // shut. TRACKER reopens to prevent that, this time with an animation.
    clickFold (inside (e).samplesFold, true);
    EXPECT_FALSE (inside (e).trackerFold.isFolded());
    EXPECT_TRUE (inside (e).trackerFold.isAnimating());
}

TEST (EditorFolds, FoldingTrackerKeepsTheEditModeUntilItOpens)
{
    // Both values are tried, because with one alone an implementation that restored a fixed mode
    // would pass.
    for (const bool editMode : { true, false })
    {
        EditorHarness h;
        // With RHYTHM open, folding TRACKER changes no other section.
        h.processor.setRhythmFolded (false);
        auto& e = h.open();
        inside (e).patternEditor.setEditMode (editMode);

        // Folding puts the current edit mode aside and switches it off, so a hidden grid is not
        // left in edit mode. Unfolding brings back the value put aside, not the one set in
        // between.
        clickFold (inside (e).trackerFold, true);
        EXPECT_FALSE (inside (e).patternEditor.isEditMode());
        inside (e).patternEditor.setEditMode (! editMode);   // whatever happens meanwhile is not kept
        clickFold (inside (e).trackerFold, false);
        EXPECT_EQ (inside (e).patternEditor.isEditMode(), editMode);
    }
}

TEST (EditorFolds, LeavingSamplerModeByAFoldKeepsThatFold)
{
    // Stored while the sampler was open: TRACKER and RHYTHM folded, SAMPLES open. The panel
    // whose fold ended sampler mode keeps what the user did; the others come back as they were,
    // and TRACKER always opens.
    struct Case { const char* name; int which; bool samples, tracker, rhythm; };
    for (const auto& c : { Case { "unfold TRACKER", 0, false, false, true },
                           Case { "unfold RHYTHM", 1, false, false, false },
                           Case { "fold SAMPLES", 2, true, false, true } })
    {
        SCOPED_TRACE (c.name);
        EditorHarness h;
        // Stored before the editor opens, so it starts in sampler mode with these folds already in
        // place.
        h.processor.setSamplerMode (1);
        h.processor.setTrackerFolded (true);
        h.processor.setRhythmFolded (true);
        auto& e = h.open();
        ASSERT_TRUE (inside (e).samplesFold.isSamplerToggleOn());

        // A reference, because the click must reach the editor's own panel. Case 2 is the one that
        // folds; the other two unfold.
        auto& panel = c.which == 0 ? inside (e).trackerFold : c.which == 1 ? inside (e).rhythmFold : inside (e).samplesFold;
        clickFold (panel, c.which == 2);

        EXPECT_FALSE (inside (e).samplesFold.isSamplerToggleOn());
        EXPECT_EQ (h.processor.getSamplerMode(), 0);
        // For "unfold RHYTHM" the expected folds are all false: RHYTHM keeps the user's click,
        // SAMPLES comes back open and TRACKER opens although it was stored folded.
        EXPECT_EQ (inside (e).samplesFold.isFolded(), c.samples);
        EXPECT_EQ (inside (e).trackerFold.isFolded(), c.tracker);
        EXPECT_EQ (inside (e).rhythmFold.isFolded(), c.rhythm);
        EXPECT_EQ (inside (e).lastAutoFolded, nullptr) << "forgotten once sampler mode has ended";
        // The saved folds are used up on leaving. If they stayed, a later change could bring back
        // an outdated layout.
        EXPECT_FALSE (inside (e).savedFoldStates.has_value());
    }
}

TEST (EditorFolds, WhileBusyFoldsOnlyStoreTheirSettings)
{
    EditorHarness h;
    h.processor.setRhythmFolded (false);
    auto& e = h.open();
    {
        // While this scope lives, the group's rules are suspended: folding TRACKER after RHYTHM
        // would otherwise reopen RHYTHM. The inner braces end the scope before the checks, which
        // shows that nothing is corrected afterwards either.
        const EditorInternals::FoldGroup::BusyScope busy (inside (e).foldGroup);
        inside (e).rhythmFold.setFolded (true, false);
        inside (e).trackerFold.setFolded (true, false);
    }
    EXPECT_TRUE (inside (e).rhythmFold.isFolded());
    EXPECT_TRUE (inside (e).trackerFold.isFolded());
    // The settings are still written while the group is busy, so the store and the panels agree.
    EXPECT_TRUE (h.processor.isRhythmFolded());
    EXPECT_TRUE (h.processor.isTrackerFolded());
}

TEST (EditorFolds, SplitHandleDragStoresAClampedRatio)
{
    EditorHarness h;
    // The split handle appears when RHYTHM and TRACKER share the area, so RHYTHM has to be open in
    // this mode before the drag.
    h.processor.setRhythmMode (1);
    h.processor.setRhythmFolded (false);
    auto& e = h.open (920, 776);
    ASSERT_TRUE (inside (e).splitHandle.isVisible());

    struct Case { int contentY; float ratio; };
    // The shared area starts at 176 and the editor is 776 high, which leaves 600. A drag to 176 +
    // 300 is therefore 300 / 600 = 0.5, while 0 and 2000 lie outside and are held at 0.1 and 0.9.
    for (const auto& c : { Case { 0, 0.1f }, Case { 2000, 0.9f }, Case { 176 + 300, 0.5f } })
    {
        // The target is given in content coordinates and converted anew for each case, because the
        // handle's own position depends on the ratio the previous drag set.
        const auto local = inside (e).splitHandle.getLocalPoint (&inside (e).content, juce::Point<int> (100, c.contentY));
        inside (e).splitHandle.mouseDrag (testing_support::mouseAt (inside (e).splitHandle, local));
        EXPECT_FLOAT_EQ (inside (e).splitRatio, c.ratio);
        EXPECT_FLOAT_EQ ((float) (double) h.settings().getProperty ("splitRatio"), c.ratio);
    }

    // A double click returns to the default ratio and stores it too.
    inside (e).splitHandle.mouseDoubleClick (testing_support::mouseAt (inside (e).splitHandle, {}));
    EXPECT_FLOAT_EQ (inside (e).splitRatio, 0.35f);
    EXPECT_FLOAT_EQ ((float) (double) h.settings().getProperty ("splitRatio"), 0.35f);
}

TEST (EditorFolds, SplitHandleDragBeforeTheFirstLayoutIsIgnored)
{
    QuorNoteAudioProcessor processor;
    QuorNoteEditor editor (processor);
    // Zero is the height before a layout has run. A ratio can't be worked out from it, so the drag
    // must change neither the ratio nor the stored state.
    inside (editor).splitAreaHeight = 0;
    inside (editor).splitHandle.mouseDrag (testing_support::mouseAt (inside (editor).splitHandle, { 0, 0 }));
    EXPECT_FLOAT_EQ (inside (editor).splitRatio, 0.35f);
    EXPECT_FALSE (inside (processor).parameters.state.hasProperty ("splitRatio"));
}

TEST (EditorFolds, KeyboardToggleShowsTheCatcherUnlessPinned)
{
    EditorHarness h;
    auto& e = h.open();
    // An octave beyond the on-screen keyboard's range; the keyboard comes up at 9.
    inside (e).patternEditor.setOctave (12);

    inside (e).toggleOnScreenKeyboard();
    EXPECT_TRUE (inside (e).keyboard.isVisible());
    EXPECT_TRUE (inside (e).keyboardDismissCatcher.isVisible());
    EXPECT_TRUE (inside (e).chromeBar.keyboardButton.getToggleState());
    EXPECT_EQ (inside (e).keyboard.octave, 9);

    // A click on the catcher closes the keyboard, hides the catcher itself and releases the
    // button, so the three can't drift apart.
    inside (e).keyboardDismissCatcher.mouseDown (testing_support::mouseAt (inside (e).keyboardDismissCatcher, { 5, 5 }));
    EXPECT_FALSE (inside (e).keyboard.isVisible());
    EXPECT_FALSE (inside (e).keyboardDismissCatcher.isVisible());
    EXPECT_FALSE (inside (e).chromeBar.keyboardButton.getToggleState());

    // A pinned keyboard opens without the catcher, so clicks elsewhere reach the editor and don't
    // close it.
    inside (e).keyboard.keepOpen = true;
    inside (e).toggleOnScreenKeyboard();
    EXPECT_TRUE (inside (e).keyboard.isVisible());
    EXPECT_FALSE (inside (e).keyboardDismissCatcher.isVisible());
}

TEST (EditorFolds, WelcomeCardHidesWhilePlayingOrUnderTheHelpPanel)
{
    EditorHarness h;
    // A last seen version that differs from the current one makes the card appear even though the
    // welcome setting is off.
    h.processor.setLastSeenVersion ("0.2.0");
    h.processor.setWelcomeShown (false);
    auto& e = h.open();
    ASSERT_TRUE (inside (e).welcomeCard.isVisible());

    h.processor.getPlaybackState().playing = true;
    inside (e).updateWelcomeCardVisibility();
    EXPECT_FALSE (inside (e).welcomeCard.isVisible());

    // Playback is stopped before the help panel opens, so each reason for hiding the card is
    // tested alone.
    h.processor.getPlaybackState().playing = false;
    inside (e).helpPanel.setVisible (true);
    inside (e).updateWelcomeCardVisibility();
    EXPECT_FALSE (inside (e).welcomeCard.isVisible());

    inside (e).helpPanel.setVisible (false);
    inside (e).updateWelcomeCardVisibility();
    EXPECT_TRUE (inside (e).welcomeCard.isVisible());

    // Dismissing outranks the rest: nothing plays and no help is open, yet the card stays hidden.
    inside (e).welcomeFlags.cardDismissed = true;
    inside (e).updateWelcomeCardVisibility();
    EXPECT_FALSE (inside (e).welcomeCard.isVisible());
}

//============================================================================== fold group
TEST (FoldGroup, KeepsAPanelsOwnVetoAndAddsTheGroups)
{
    EditorInternals::FoldGroup group;
    FoldablePanel vetoing, free;
    // Refuses to fold but allows unfolding. The argument is the state being asked for, not the
    // present one.
    vetoing.canFold = [] (bool folded) { return ! folded; };
    group.add (&vetoing);
    group.add (&free);
    // A null panel is ignored, as the count of 2 below shows.
    group.add (nullptr);
    EXPECT_EQ (group.panels.size(), 2u);

    vetoing.requestFold (true, false);
    EXPECT_FALSE (vetoing.isFolded());
    // A direct setFolded doesn't ask canFold, so code that restores a state can set what a click
    // may not.
    vetoing.setFolded (true, false);
    EXPECT_TRUE (vetoing.isFolded());

    free.requestFold (true, false);
    EXPECT_TRUE (free.isFolded());

    // The group's veto works beside each panel's own and is looked up when a request is made, so
    // it applies to panels that were added earlier.
    group.canFoldAny = [&free] (FoldablePanel* panel, bool) { return panel != &free; };
    free.requestFold (false, false);
    EXPECT_TRUE (free.isFolded());
}

TEST (FoldGroup, BusyScopesNest)
{
    EditorInternals::FoldGroup group;
    {
        const EditorInternals::FoldGroup::BusyScope outer (group);
        {
            const EditorInternals::FoldGroup::BusyScope inner (group);
            EXPECT_TRUE (group.busy);
        }
        // The end of the inner scope must leave the group busy until the outer one ends. A flag
        // that each scope simply cleared would fail here.
        EXPECT_TRUE (group.busy);
    }
    EXPECT_FALSE (group.busy);
}

TEST (FoldGroup, SnapshotReadsEachPanelsFold)
{
    EditorInternals::FoldGroup group;
    FoldablePanel samples, tracker, rhythm;
    // Folded before it joins the group, so the snapshot must read the panel's present state and
    // can't rely on having seen the change.
    tracker.setFolded (true, false);
    group.add (&samples);
    group.add (&tracker);
    group.add (&rhythm);

    const auto entries = group.snapshot();
    ASSERT_EQ (entries.size(), 3u);
    EXPECT_EQ (entries[0].panel, &samples);
    EXPECT_FALSE (entries[0].folded);
    EXPECT_EQ (entries[1].panel, &tracker);
    EXPECT_TRUE (entries[1].folded);
    EXPECT_EQ (entries[2].panel, &rhythm);
    EXPECT_FALSE (entries[2].folded);
}
} // namespace editor_folds_test
