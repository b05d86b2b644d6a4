// Sampler mode in the editor: the SAMPLES toggle, the folds it saves and gives back, the state
// it starts in, the help button, and the sampler view's tab and zoom reports.
#include "EditorHarness.h"
#include "ProcessorInternals.h"
#include "SamplerShellRig.h"
#include "core/StateKeys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <typeinfo>

namespace sampler_mode_test
{
namespace keys = core::stateKeys;
using testing_support::EditorHarness;
using quornote::FoldablePanel;

namespace
{
/** Runs a panel's fold animation to its end. */
void finishAnimation (FoldablePanel& panel)
{
    // One step to a time 10000 past the panel's own clock ends the fold, so the tests wait for no
    // real time.
    panel.animationStep (panel.now() + 10000.0);
}

/** Opens the sampler as the SAMPLES toggle does and lets TRACKER finish folding. */
void openSampler (QuorNoteEditor& e)
{
    // The toggle flips the fold state at once but leaves TRACKER animating, so the animation is
    // ended by hand before a test looks at the layout.
    inside (e).samplesFold.setSamplerToggle (true);
    finishAnimation (inside (e).trackerFold);
}
} // namespace

// TRACKER starts open and RHYTHM folded. With unlike folds, giving the saved states back can be
// told apart from simply opening both panels or leaving both folded.
TEST (SamplerMode, OpeningAndClosingGivesTheFoldsBack)
{
    EditorHarness h;
    // The folds are set before open(), because the editor takes its starting folds from the
    // processor. The two assertions below confirm that it did.
    h.processor.setTrackerFolded (false);
    h.processor.setRhythmFolded (true);
    auto& e = h.open();
    ASSERT_FALSE (inside (e).trackerFold.isFolded());
    ASSERT_TRUE (inside (e).rhythmFold.isFolded());
    EXPECT_TRUE (inside (e).samplesFold.isHelpButtonVisible());

    inside (e).samplesFold.setSamplerToggle (true);
    EXPECT_EQ (h.processor.getSamplerMode(), 1);
    EXPECT_FALSE (inside (e).samplesFold.isHelpButtonVisible());
    // The state reads folded as soon as the toggle is on, while the animation is still running.
    // Code that asks isFolded() must not take it to mean that the panel has finished moving.
    EXPECT_TRUE (inside (e).trackerFold.isFolded());
    EXPECT_TRUE (inside (e).trackerFold.isAnimating()) << "the tracker folds away with its animation";
    finishAnimation (inside (e).trackerFold);
    EXPECT_TRUE (inside (e).rhythmFold.isFolded());
    EXPECT_FALSE (inside (e).rhythmFold.isAnimating()) << "already folded: left alone";
    EXPECT_TRUE (inside (e).samplerView.isVisible());
    // The saved folds exist while the sampler is open and are dropped when it closes. A value left
    // behind would hand old folds to a later close.
    ASSERT_TRUE (inside (e).savedFoldStates.has_value());

    inside (e).samplesFold.setSamplerToggle (false);
    EXPECT_EQ (h.processor.getSamplerMode(), 0);
    EXPECT_TRUE (inside (e).samplesFold.isHelpButtonVisible());
    // Closing is not the mirror of opening: TRACKER comes back without an animation, so no step is
    // needed before these checks.
    EXPECT_FALSE (inside (e).trackerFold.isFolded());
    EXPECT_FALSE (inside (e).trackerFold.isAnimating());
    EXPECT_TRUE (inside (e).rhythmFold.isFolded());
    EXPECT_FALSE (inside (e).samplesFold.isFolded());
    EXPECT_FALSE (inside (e).savedFoldStates.has_value());
    EXPECT_EQ (inside (e).lastAutoFolded, nullptr);
    EXPECT_FALSE (inside (e).samplerView.isVisible());
    EXPECT_TRUE (inside (e).waveformEditor.isVisible());
}

// SAMPLES holds the sampler, so it has to open with it even if the user had it folded. RHYTHM
// starts open here, which covers the fold that the test above left alone.
TEST (SamplerMode, OpeningUnfoldsAFoldedSamplesAndClosingFoldsItAgain)
{
    EditorHarness h;
    h.processor.setSamplesFolded (true);
    h.processor.setRhythmFolded (false);
    auto& e = h.open();
    ASSERT_TRUE (inside (e).samplesFold.isFolded());

    inside (e).samplesFold.setSamplerToggle (true);
    EXPECT_FALSE (inside (e).samplesFold.isFolded());
    EXPECT_FALSE (inside (e).samplesFold.isAnimating());
    EXPECT_TRUE (inside (e).rhythmFold.isFolded());
    EXPECT_EQ (h.processor.getSamplerMode(), 1);

    inside (e).samplesFold.setSamplerToggle (false);
    EXPECT_TRUE (inside (e).samplesFold.isFolded()) << "SAMPLES goes back to its saved state";
    EXPECT_FALSE (inside (e).rhythmFold.isFolded());
    EXPECT_FALSE (inside (e).rhythmFold.isAnimating());
    EXPECT_FALSE (inside (e).trackerFold.isFolded());
}

// Here the mode ends through the panel's own fold request and not through the toggle. The other
// folds are still given back, but SAMPLES keeps the fold just asked for instead of returning to
// its saved open state.
TEST (SamplerMode, FoldingSamplesByHandEndsItAndStaysFolded)
{
    EditorHarness h;
    auto& e = h.open();
    openSampler (e);

    inside (e).samplesFold.requestFold (true, true);
    EXPECT_FALSE (inside (e).samplesFold.isSamplerToggleOn());
    EXPECT_TRUE (inside (e).samplesFold.isFolded());
    EXPECT_FALSE (inside (e).samplesFold.isAnimating()) << "its fold finishes at once";
    EXPECT_FALSE (inside (e).trackerFold.isFolded());
    EXPECT_EQ (h.processor.getSamplerMode(), 0);
}

TEST (SamplerMode, BuildingInSamplerModeFoldsWithoutAnimationAndWritesNothing)
{
    // A session saved with the sampler open (its folds stored as the sampler left them).
    EditorHarness h;
    h.processor.setSamplerMode (1);
    h.processor.setTrackerFolded (true);
    h.processor.setRhythmFolded (true);
    // Taken before the editor exists, so a setting written while it is being built shows up as a
    // difference in the text.
    const auto before = EditorHarness::settingsText (h.settings());
    auto& e = h.open();

    EXPECT_TRUE (inside (e).samplesFold.isSamplerToggleOn());
    EXPECT_FALSE (inside (e).samplesFold.isHelpButtonVisible());
    for (auto* panel : { &inside (e).trackerFold, &inside (e).rhythmFold })
    {
        EXPECT_TRUE (panel->isFolded());
        EXPECT_FALSE (panel->isAnimating());
    }
    EXPECT_TRUE (inside (e).samplerView.isVisible());
    EXPECT_EQ (EditorHarness::settingsText (h.settings()), before);

    // Stored open: folded at once, and only the folds' own keys follow; samplerMode is not rewritten.
    EditorHarness open;
    // The mode is on but both folds are stored open, so the editor has to fold them itself while
    // it is built.
    open.processor.setSamplerMode (1);
    open.processor.setTrackerFolded (false);
    open.processor.setRhythmFolded (false);
    // Works on a copy, so the live settings keep their fold keys. With those two keys taken out, a
    // change to another key still makes the texts differ.
    const auto withoutFolds = [] (const juce::ValueTree& tree)
    {
        auto copy = tree.createCopy();
        copy.removeProperty (keys::trackerFolded, nullptr);
        copy.removeProperty (keys::rhythmFolded, nullptr);
        return EditorHarness::settingsText (copy);
    };
    const auto openBefore = withoutFolds (open.settings());
    auto& o = open.open();
    for (auto* panel : { &inside (o).trackerFold, &inside (o).rhythmFold })
    {
        EXPECT_TRUE (panel->isFolded());
        EXPECT_FALSE (panel->isAnimating());
    }
    EXPECT_EQ (withoutFolds (open.settings()), openBefore);
    EXPECT_EQ (open.processor.getSamplerMode(), 1);

    // Leaving gives back the folds the session was built with.
    inside (o).samplesFold.setSamplerToggle (false);
    // The folds given back are the open ones stored before the build, not the folded ones that the
    // sampler made of them.
    EXPECT_FALSE (inside (o).trackerFold.isFolded());
    EXPECT_FALSE (inside (o).rhythmFold.isFolded());
}

TEST (SamplerMode, KeyzonesHidesTheWaveformEditor)
{
    EditorHarness h;
    auto& e = h.open();
    openSampler (e);
    ASSERT_TRUE (inside (e).samplerWaveformEditor.isVisible());
    // The area's top counts from the view's own upper edge, while the editor's bounds share the
    // view's coordinates. That is why the view's Y is added to it further down.
    const int top = inside (e).samplerView.getWaveformArea().getY();
    EXPECT_EQ (inside (e).samplerWaveformEditor.getBounds(), inside (e).samplerView.getBounds().withTrimmedTop (top));

    // The active tab value is not the index of the tab button: KEYZONES is value 1 here, but its
    // button is tabs[2].
    inside (e).samplerView.setActiveTab (1);
    EXPECT_TRUE (inside (e).samplerWaveformHidden);
    EXPECT_FALSE (inside (e).samplerWaveformEditor.isVisible());
    EXPECT_TRUE (inside (e).samplerView.keymapStrip.isVisible());

    inside (e).samplerView.setActiveTab (0);
    EXPECT_FALSE (inside (e).samplerWaveformHidden);
    ASSERT_TRUE (inside (e).samplerWaveformEditor.isVisible());
    EXPECT_EQ (inside (e).samplerWaveformEditor.getY(), inside (e).samplerView.getY() + top);
    EXPECT_EQ (inside (e).samplerWaveformEditor.getBottom(), inside (e).samplerView.getBottom());
    h.pump();
}

TEST (SamplerMode, TheKeyzonesPageShowsNothingOfTheWaveformPage)
{
    EditorHarness h;
    auto& e = h.open (920, 667);
    openSampler (e);
    auto& shell = inside (e).samplerView;
    testing_support::ShellRig::click (shell.tabs[2]);   // KEYZONES
    h.pump();
    ASSERT_EQ (shell.getActiveTab(), 1);

    // Below the tab bar the page is the key map, its handle, the list and the list's buttons;
    // nothing else the shell shows may lie over them.
    const std::vector<const juce::Component*> page { &shell.keymapStrip, &shell.splitHandle, &shell.sampleList,
                                                     &shell.addSampleButton, &shell.fitButton, &shell.fullButton,
                                                     &shell.layoutButton };
    // The bounds of children of one parent share its coordinates, so they can be compared
    // directly. Hidden children are passed over, since they may keep old bounds that lie across
    // the page.
    for (auto* child : shell.getChildren())
    {
        if (! child->isVisible() || std::find (page.begin(), page.end(), child) != page.end())
            continue;
        // The page's own parts are not compared with each other, because the list's buttons are
        // laid inside the list's bounds.
        for (auto* own : page)
            EXPECT_FALSE (child->getBounds().intersects (own->getBounds()))
                << "a " << typeid (*child).name() << " at " << child->getBounds().toString();
    }
    EXPECT_FALSE (shell.scopeChip.isVisible());

    // Back on WAVEFORM the chip is there again.
    testing_support::ShellRig::click (shell.tabs[0]);
    h.pump();
    EXPECT_TRUE (shell.scopeChip.isVisible());
}

// Button 0 zooms out, 1 fits the whole sample and 2 zooms in. A triggered click is delivered as a
// message, so the queue is pumped before each check.
TEST (SamplerMode, ZoomButtonsDriveTheSamplerWaveformEditor)
{
    EditorHarness h;
    inside (h.processor).song.instruments = { core::Instrument() };
    inside (h.processor).song.instruments[0].samples = { testing_support::sineSample ("Pad", 100000) };
    liveInside (h.processor).activeInstrument = 0;
    auto& e = h.open();
    openSampler (e);
    auto& w = inside (e).samplerWaveformEditor;

    inside (e).samplerView.zoomButtons[2].triggerClick();
    h.pump();
    EXPECT_DOUBLE_EQ (w.getZoom(), 1.2);
    inside (e).samplerView.zoomButtons[0].triggerClick();
    h.pump();
    EXPECT_DOUBLE_EQ (w.getZoom(), 1.0);
    inside (e).samplerView.zoomButtons[0].triggerClick();
    h.pump();
    EXPECT_DOUBLE_EQ (w.getZoom(), 1.0) << "never below the whole sample";

    // If each step multiplies by 1.2 as the click above did, five of them give about 2.49. That is
    // well past 1, so the return to 1.0 must come from the fit button.
    for (int i = 0; i < 5; ++i)
        w.zoomIn();
    ASSERT_GT (w.getZoom(), 2.0);
    inside (e).samplerView.zoomButtons[1].triggerClick();
    h.pump();
    EXPECT_DOUBLE_EQ (w.getZoom(), 1.0);
    EXPECT_EQ (w.getViewStart(), 0);
}
} // namespace sampler_mode_test
