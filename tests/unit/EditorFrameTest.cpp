// The editor's frame: what it restores at construction, what it leaves untouched, its size and
// its teardown.
#include "EditorHarness.h"
#include "ProcessorInternals.h"
#include "SequenceStripInternals.h"
#include "core/ProcessorSampleEdits.h"
#include "core/StateKeys.h"
#include "GridInternals.h"

#include <gtest/gtest.h>

namespace editor_frame_test
{
namespace keys = core::stateKeys;
using testing_support::EditorHarness;

namespace
{
/** A stored state that sets every key the editor restores. */
void storeEveryRestoredKey (QuorNoteAudioProcessor& p)
{
    // Sampler mode is stored together with folds for each section, so the editor also has saved
    // folds to keep for when the mode ends.
    p.setSamplerMode (1);
    p.setSamplesFolded (false);
    p.setTrackerFolded (true);
    p.setRhythmFolded (true);
    p.setTransportFolded (false);
    p.setRhythmMode (1);
    p.setUserZoomPercent (150);
    // Below the allowed range on purpose: the editor must read it as 0.1 and still leave the
    // stored value untouched.
    p.setSplitRatio (0.05f);
    p.setShowTooltips (false);
    p.setQuantizeGrid (4);
    p.setRecordPoly (false);
    p.setMidiNoteOff (false);
    p.setAutoNoteOff (true);
    p.setChordFriendly (true);
    p.setCaptureEnabled (false);
    p.setEditStep (3);
    p.setPageMode (4);
    p.setInsertScope (2);
    p.setActiveInstrument (0);
    p.setSpaceMode (1);
    p.setViewMode (2);
    p.setAutoPreviewOnClick (false);
    p.setWelcomeShown (false);
    // Matches the current version, so the editor's version check finds no change.
    p.setLastSeenVersion ("0.3.1");
    auto& state = inside (p).parameters.state;
    // These keys are written straight into the state tree, with no undo manager, so the setup
    // leaves no undo step.
    state.setProperty (keys::theme, 7, nullptr);
    // A comma-separated list of track numbers, read back as the set { 1, 3 }.
    state.setProperty (keys::stepCollapsed, "1,3", nullptr);
    state.setProperty (keys::dockWidth, 320, nullptr);
    state.setProperty (keys::dockCollapsed, true, nullptr);
    state.setProperty (keys::inspectorFolded, true, nullptr);
    quornote::RhythmState rhythm;
    rhythm.hits = 3;
    rhythm.steps = 8;
    p.setRhythmState (rhythm);
}
} // namespace

TEST (EditorFrame, BothDeliverablesGetTheEditorAtItsOpeningSize)
{
    QuorNoteAudioProcessor processor;
    // createEditor hands ownership to the caller. The editor is declared after the processor, so
    // it is destroyed first, while the processor it refers to still exists.
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    auto* quor = dynamic_cast<QuorNoteEditor*> (editor.get());
    ASSERT_NE (quor, nullptr);
    EXPECT_EQ (editor->getWidth(), 920);
    EXPECT_EQ (editor->getHeight(), 667);
    EXPECT_TRUE (editor->isResizable());
    EXPECT_NE (editor->resizableCorner, nullptr);

    auto* limits = editor->getConstrainer();
    ASSERT_NE (limits, nullptr);
    EXPECT_EQ (limits->getMinimumWidth(), 820);
    EXPECT_EQ (limits->getMinimumHeight(), 647);
    EXPECT_EQ (limits->getMaximumWidth(), 4000);
    EXPECT_EQ (limits->getMaximumHeight(), 3000);
    // An editor made through the processor gets no device manager, because in a host the audio
    // device is not its concern.
    EXPECT_EQ (inside (*quor).deviceManager, nullptr);
}

TEST (EditorFrame, DefaultLayoutPlacesEverySection)
{
    EditorHarness h;
    // These two settings together keep the welcome card out of the layout: a different last seen
    // version would show it.
    h.processor.setWelcomeShown (false);
    h.processor.setLastSeenVersion ("0.3.1");
    auto& e = h.open();

    // The bounds fit together without gaps. The sections are 920 - 280 = 640 wide, and their
    // heights 40 + 20 + 116 + 20 + 471 fill the 667 of the window. Changing one height means
    // changing the positions below it.
    EXPECT_EQ (h.logicalBounds (inside (e).chromeBar), juce::Rectangle<int> (0, 0, 920, 40));
    EXPECT_EQ (h.logicalBounds (inside (e).transportFold), juce::Rectangle<int> (0, 40, 640, 20));
    EXPECT_EQ (h.logicalBounds (inside (e).samplesFold), juce::Rectangle<int> (0, 60, 640, 116));
    EXPECT_EQ (h.logicalBounds (inside (e).rhythmFold), juce::Rectangle<int> (0, 176, 640, 20));
    EXPECT_EQ (h.logicalBounds (inside (e).trackerFold), juce::Rectangle<int> (0, 196, 640, 471));
    EXPECT_EQ (h.logicalBounds (inside (e).dock), juce::Rectangle<int> (640, 40, 280, 627));
    // The toast lies over the bottom of the sections and ends at 657, 10 above the window's edge.
    EXPECT_EQ (h.logicalBounds (inside (e).toast), juce::Rectangle<int> (0, 623, 640, 34));

    EXPECT_TRUE (inside (e).tabLane.isVisible());
    EXPECT_TRUE (inside (e).waveformEditor.isVisible());
    EXPECT_TRUE (inside (e).patternEditor.isVisible());
    ASSERT_NE (inside (e).sequenceStrip, nullptr);
    EXPECT_TRUE (inside (e).sequenceStrip->isVisible());
    EXPECT_EQ (inside (e).sequenceStrip->getHeight(), 36);
    // RHYTHM is folded to its 20 high header, so there is no split to drag.
    EXPECT_FALSE (inside (e).splitHandle.isVisible());
    EXPECT_FALSE (inside (e).welcomeCard.isVisible());
    EXPECT_FALSE (inside (e).toast.isVisible());
    EXPECT_FALSE (inside (e).waveformStrip.isVisible());
}

TEST (EditorFrame, BuildingTheEditorWritesOnlyTheSeenVersion)
{
    for (const bool everyKey : { false, true })
    {
        SCOPED_TRACE (everyKey ? "every restored key" : "default state");
        EditorHarness h;
        if (everyKey)
            storeEveryRestoredKey (h.processor);
        // Set before the settings are recorded, to values the editor could overwrite if one of its
        // controls reported its own initial value while being built.
        h.processor.setSliceSensitivity (0.25f);
        h.processor.setMonitorGain (0.4f);

        const auto before = EditorHarness::settingsText (h.settings());
        h.open();
        // Runs the messages the editor queued while opening, so a late write is caught by the
        // comparison as well.
        h.pump();

        EXPECT_EQ (EditorHarness::settingsText (h.settings()), before);
        EXPECT_EQ (h.processor.getLastSeenVersion(), "0.3.1");
        EXPECT_FLOAT_EQ (h.processor.getSliceSensitivity(), 0.25f);
        EXPECT_FLOAT_EQ (h.processor.getMonitorGain(), 0.4f);
    }
}

TEST (EditorFrame, StoredStateComesBack)
{
    EditorHarness h;
    storeEveryRestoredKey (h.processor);
    // Opened after the state is stored, since the editor reads it while being built.
    auto& e = h.open (1200, 900);

    EXPECT_TRUE (inside (e).samplesFold.isSamplerToggleOn());
    EXPECT_FALSE (inside (e).samplesFold.isFolded());
    EXPECT_TRUE (inside (e).trackerFold.isFolded());
    EXPECT_TRUE (inside (e).rhythmFold.isFolded());
    EXPECT_FALSE (inside (e).transportFold.isFolded());
    EXPECT_TRUE (inside (e).rhythmFold.isSamplerToggleOn());
    EXPECT_EQ (inside (e).modeTabs.currentId, 1);
    EXPECT_FLOAT_EQ (inside (e).splitRatio, 0.1f);
    // With tooltips off there is no window object at all, not a hidden one.
    EXPECT_EQ (inside (e).tooltipWindow, nullptr);
    // The setting is a percentage and the editor works with a factor: 150 becomes 1.5.
    EXPECT_FLOAT_EQ (inside (e).userZoom, 1.5f);
    EXPECT_EQ (inside (e).chromeBar.zoomButton.getButtonText(), "150%");
    EXPECT_EQ (inside (e).patternEditor.getRecordQuantize(), 4);
    EXPECT_EQ (inside (e).transportStrip.recordQuantize, 4);
    EXPECT_FALSE (inside (e).transportStrip.recordPoly);
    EXPECT_FALSE (inside (e).transportStrip.noteReleaseEnd);
    EXPECT_FALSE (inside (e).transportStrip.captureEnabled);
    EXPECT_EQ (inside (e).spaceMode, 1);
    EXPECT_EQ (inside (e).transportStrip.spaceMode, 1);
    EXPECT_EQ (inside (e).patternEditor.getEditStep(), 3);
    EXPECT_EQ (inside (e).patternEditor.getPageMode(), 4);
    EXPECT_EQ (inside (e).patternEditor.getInsertScope(), 2);
    EXPECT_FALSE (inside (e).patternEditor.isFollowingPlayback());
    EXPECT_EQ (inside (inside (e).patternEditor).getChordNames(), 1);
    EXPECT_FALSE (inside (e).patternEditor.isMidiNoteOff());
    // The strip keeps its own copies of the step, page mode and scope. They are checked apart from
    // the grid's, because restoring one side alone would leave the two showing different values.
    EXPECT_EQ (inside (*inside (e).sequenceStrip).editStep, 3);
    EXPECT_EQ (inside (*inside (e).sequenceStrip).pageMode, 4);
    EXPECT_EQ (inside (*inside (e).sequenceStrip).insertScope, 2);
    EXPECT_EQ (inside (e).stepsPanel.foldedTracks, (std::set<int> { 1, 3 }));
    // The width is restored although the dock is collapsed, so expanding it has a size to return
    // to.
    EXPECT_EQ (inside (e).dock.expandedWidth, 320);
    EXPECT_TRUE (inside (e).dock.collapsed);
    EXPECT_TRUE (inside (e).inspector.folded);
    EXPECT_FALSE (inside (e).inspector.autoPreview);
    EXPECT_EQ (inside (e).rhythmPanel.state.hits, 3);
    EXPECT_EQ (inside (e).rhythmPanel.state.steps, 8);
    // Starting in sampler mode must also save the folds of the three sections; without them,
    // leaving the mode would have nothing to restore.
    ASSERT_TRUE (inside (e).savedFoldStates.has_value());
    EXPECT_EQ (inside (e).savedFoldStates->size(), 3u);
}

TEST (EditorFrame, SplitRatioIsReadWithinItsRange)
{
    struct Case { double stored; bool present; float expected; };
    for (const auto& c : { Case { 0.05, true, 0.1f }, Case { 0.95, true, 0.9f }, Case { 0.0, false, 0.35f }, Case { 0.5, true, 0.5f } })
    {
        EditorHarness h;
        // Where present is false the key stays absent and the default 0.35 must appear. The 0.0 in
        // that row is not stored.
        if (c.present)
            h.settings().setProperty (keys::splitRatio, c.stored, nullptr);
        EXPECT_FLOAT_EQ (inside (h.open()).splitRatio, c.expected) << c.stored;
    }
}

TEST (EditorFrame, VersionCheckMarksAChangedVersionAndStoresTheCurrentOne)
{
    struct Case { const char* lastSeen; bool welcomeShown; bool changed; };
    // A stored version counts as changed when it differs at all, so "1.0" does as well as "0.3.0".
    // With no stored version the welcome flag decides: unset it counts as a change, set it
    // doesn't.
    for (const auto& c : { Case { "0.3.0", true, true }, Case { "1.0", false, true }, Case { "", false, true },
                           Case { "", true, false }, Case { "0.3.1", false, false } })
    {
        SCOPED_TRACE (juce::String (c.lastSeen) + (c.welcomeShown ? " shown" : " hidden"));
        EditorHarness h;
        h.processor.setLastSeenVersion (c.lastSeen);
        h.processor.setWelcomeShown (c.welcomeShown);
        auto& e = h.open();
        EXPECT_EQ (inside (e).welcomeFlags.versionChanged, c.changed);
        EXPECT_EQ (h.processor.getLastSeenVersion(), "0.3.1");
        // The card appears for either reason, a changed version or the welcome setting, and stays
        // away in the last row, where neither holds.
        EXPECT_EQ (inside (e).welcomeCard.isVisible(), c.changed || c.welcomeShown);
    }
}

TEST (EditorFrame, TooltipWindowExistsOnlyWhileTooltipsAreOn)
{
    EditorHarness on;
    EXPECT_NE (inside (on.open()).tooltipWindow, nullptr);

    EditorHarness off;
    off.processor.setShowTooltips (false);
    EXPECT_EQ (inside (off.open()).tooltipWindow, nullptr);
}

TEST (EditorFrame, GridMessagesGoToTheToast)
{
    EditorHarness h;
    auto& e = h.open();
    // Both callbacks must be connected before they can be called below.
    ASSERT_TRUE (inside (e).patternEditor.showToast);
    ASSERT_TRUE (inside (e).patternEditor.showMessage);

    inside (e).patternEditor.showToast ("Undid: Edit note");
    EXPECT_TRUE (inside (e).toast.isVisible());
    EXPECT_EQ (inside (e).toast.message, "Undid: Edit note");

    // The second message replaces the first while the toast is still up, so messages don't queue.
    inside (e).patternEditor.showMessage ("Capture: nothing played yet");
    EXPECT_EQ (inside (e).toast.message, "Capture: nothing played yet");
}

TEST (EditorFrame, DestroyingTheEditorLeavesNoCallbackBehind)
{
    EditorHarness h;
    core::Instrument instrument;
    core::Sample sample;
    // The sample is not silent, so the normalising at the end has a level to raise.
    sample.frames.assign (100, 0.25f);
    instrument.samples.push_back (sample);
    inside (h.processor).song.instruments = { instrument };
    auto& e = h.open();
    // Shows that the open editor did register itself; otherwise the check after closing would
    // prove nothing.
    ASSERT_TRUE (h.processor.onSampleEdited);

    int results = 0;
    // The callback counts its calls. A modal that is torn down with the editor must not report a
    // choice the user didn't make, so the count has to stay 0.
    e.dialogHost().activeModal().open (std::make_unique<quornote::QuorModal> ("Delete?", "", false, juce::String(), "Delete", "Cancel", true,
                                                               juce::Colours::red, inside (e).fonts, [&results] (const juce::String&) { ++results; }),
                        inside (e).content);
    e.dialogHost().samplerHelpModal().open (std::make_unique<quornote::SamplerHelpModal> (0, 0, inside (e).fonts), inside (e).content);
    // This call and the next leave work in the message queue that refers to the editor.
    inside (e).postCommandPalette (false);
    inside (e).refocusPatternEditorAsync();

    // The order matters: the editor goes first and the queue runs afterwards, so the pending work
    // meets an editor that no longer exists.
    h.close();
    h.pump();
    EXPECT_EQ (results, 0);
    EXPECT_FALSE (h.processor.onSampleEdited);

    // A later sample edit through the processor reaches no editor.
    liveInside (h.processor).activeInstrument = 0;
    inside (h.processor).sampleSelection = { 0, 10 };
    // The edit must succeed without a listener, which shows that the processor checks the callback
    // or does without it.
    EXPECT_TRUE (commands::normalizeSample (commands::makeSampleEditContext (h.processor)));
}

namespace
{
/** A software renderer that notes, for each fill of a whole clip (a component's fillAll), whether
    the clip still met an area when that fill was made, the area taken in the coordinates of the
    fill: those of the picture for what is painted at its origin unmoved. */
class FillSpy : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    FillSpy (const juce::Image& image, juce::Rectangle<int> watchedArea)
        : juce::LowLevelGraphicsSoftwareRenderer (image), watched (watchedArea) {}

    using juce::LowLevelGraphicsSoftwareRenderer::fillRect;   // the float form stays the framework's
    void fillRect (const juce::Rectangle<int>& r, bool replaceExistingContents) override
    {
        // Graphics::fillAll fills the whole clip, so a rectangle equal to the clip bounds is taken
        // for one. Smaller fills are drawn but not recorded.
        if (r == getClipBounds())
            fillsMeetingTheArea.push_back (clipRegionIntersects (watched));
        // The fill is still passed on, so painting goes on as it would with the plain renderer.
        juce::LowLevelGraphicsSoftwareRenderer::fillRect (r, replaceExistingContents);
    }

    juce::Rectangle<int> watched;
    // One entry for each recorded fill in painting order, which is what lets the test pick out the
    // holder's and the editor's by index.
    std::vector<bool> fillsMeetingTheArea;
};

/** What holds the editor and paints under it, as QuorStation's window does. */
struct Holder : juce::Component
{
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
};
} // namespace

TEST (EditorFrame, ZoomedOrNotNothingUnderTheGridFillsItsBackgroundThere)
{
    for (const int zoom : { 100, 200 })
    {
        SCOPED_TRACE (zoom);
        EditorHarness h;
        h.processor.setWelcomeShown (false);
        h.processor.setUserZoomPercent (zoom);
        auto& e = h.open (1600, 1000);
        Holder holder;
        holder.setSize (e.getWidth(), e.getHeight());
        holder.addAndMakeVisible (e);
        auto* grid = h.find<PatternEditor>();
        ASSERT_NE (grid, nullptr);
        // Opacity is what lets JUCE cut the grid's area out of the clip before its parents paint.
        // Without it the expectations below could not hold.
        ASSERT_TRUE (grid->isOpaque());
        // Converts through the editor's zoom into the holder's coordinates, which are those of the
        // picture. The 2 pixels taken off each side keep rounding at the zoomed edges from
        // counting as an overlap.
        const auto gridArea = holder.getLocalArea (grid, grid->getLocalBounds()).reduced (2);
        ASSERT_FALSE (gridArea.isEmpty());

        // Painted at the origin, the holder's and the editor's fills come first, before any panel's.
        juce::Image picture (juce::Image::RGB, holder.getWidth(), holder.getHeight(), true);
        FillSpy spy (picture, gridArea);
        {
            juce::Graphics g (spy);
            holder.paintEntireComponent (g, false);
        }
        // Stops the test here if fewer than two fills came in, since the next lines index both.
        ASSERT_GE (spy.fillsMeetingTheArea.size(), 2u);
        // Recorded values are false when the grid's area had already been removed from the clip,
        // so a true here means pixels painted twice.
        EXPECT_FALSE (spy.fillsMeetingTheArea[0]) << "the holder filled under the grid";
        EXPECT_FALSE (spy.fillsMeetingTheArea[1]) << "the editor filled under the grid";
        // The harness still manages the editor, so it is taken out of the holder before the holder
        // goes out of scope.
        holder.removeChildComponent (&e);
    }
}
} // namespace editor_frame_test
