// The dock, the manager panel and the inspector inside the real editor: stored layout, the tune
// drag as one undoable "Set tune", the data providers of the well and the preview playhead.
#include "EditorHarness.h"
#include "ProcessorInternals.h"
#include "GuiEvents.h"
#include "model/SampleRef.h"
#include "core/StateKeys.h"

#include <gtest/gtest.h>

namespace inspector_wiring_test
{
using testing_support::EditorHarness;
using testing_support::mouseAt;

namespace
{
using testing_support::leftButton;

// `frames` counts frames per channel, so the buffer holds `frames * channels` values: 500 stereo
// frames give 1000 floats, as many as 1000 mono ones.
core::Sample makeSample (int frames, float tune = 0.0f, int channels = 1)
{
    core::Sample s;
    s.name = "tone";
    s.channels = channels;
    s.frames.assign ((size_t) (frames * channels), 0.25f);
    s.tuneSemitones = tune;
    return s;
}

/** One instrument with two samples, the first selected. */
void installSong (QuorNoteAudioProcessor& p, float tune = 0.0f)
{
    core::Song song;
    song.addTrack ("Track 1");
    song.addPattern (16);
    song.sequence.push_back (0);
    core::Instrument inst;
    inst.name = "Lead";
    inst.samples.push_back (makeSample (1000, tune));
    inst.samples.push_back (makeSample (500, 0.0f, 2));
    song.instruments.push_back (inst);
    p.setSong (std::move (song), false);
    p.setActiveInstrument (0);
    // The selection is written straight into the processor after the active instrument is set,
    // because the tune drag and the well both work on the selected sample.
    inside (p).selectedSample = 0;
}

// Opens an editor on the installed song with no snapshot pending, so each test starts from an
// empty undo history.
struct Wired
{
    explicit Wired (float tune = 0.0f)
    {
        installSong (h.processor, tune);
        h.processor.setWelcomeShown (false);
        h.open();
        // Empties the snapshot queue after opening. From here on, a true `acquire()` means that
        // something published the song since construction, which is how the drag tests tell a
        // silent update from a committed one.
        while (inside (h.processor).snapshots.acquire()) {}
    }

    QuorNoteEditor& e() { return *h.editor; }
    // Reads the song, not the drag state in the editor. It indexes instrument 0 and sample 0
    // unchecked, so it must not be called once a test has removed them.
    float tune() const { return h.processor.getSong().instruments[0].samples[0].tuneSemitones; }
    EditorHarness h;
};
} // namespace

TEST (InspectorWiring, DraggingTheTuneFieldsMovesByPixelsPerStep)
{
    // Field 0 moves one semitone per 6 px, or per 12 px when precise: 12 px give 2.0 or 1.0. In
    // field 1, 9 px are worth 5 cents, or 2 cents when precise. The last case would reach 1000
    // semitones at 6 px each and shows the stop at 48.
    struct Case { int field, distance; bool precise; float tune; };
    for (const auto& c : { Case { 0, 12, false, 2.0f }, Case { 0, 12, true, 1.0f }, Case { 1, -9, false, -0.05f },
                           Case { 1, -9, true, -0.02f }, Case { 1, 18, false, 0.1f }, Case { 1, 18, true, 0.04f },
                           Case { 0, 6000, false, 48.0f } })
    {
        SCOPED_TRACE (juce::String (c.field) + " " + juce::String (c.distance));
        // A fresh rig for each case keeps the undo count at exactly one and the starting tune at
        // 0.
        Wired w;
        inside (w.e()).beginTuneDrag();
        inside (w.e()).updateTuneDrag (c.field, c.distance, c.precise);
        EXPECT_NEAR (inside (w.e()).tuneDrag.currentTune, c.tune, 1e-6);
        EXPECT_FLOAT_EQ (w.tune(), 0.0f);                       // nothing changes until the drag ends
        // The drag value stays in `tuneDrag` while the mouse moves: neither the song nor a
        // snapshot changes. `endTuneDrag()` then commits it as one command and publishes once the
        // song has changed.
        EXPECT_FALSE (inside (w.h.processor).snapshots.acquire());
        inside (w.e()).endTuneDrag();
        EXPECT_NEAR (w.tune(), c.tune, 1e-6);
        EXPECT_EQ (w.h.processor.getNumUndoEntries(), 1u);
        EXPECT_EQ (w.h.processor.getUndoName(), "Set tune");
        EXPECT_TRUE (inside (w.h.processor).snapshots.acquire());
    }
}

TEST (InspectorWiring, TheFinePartKeepsItsStartWhenTheSemitonesStop)
{
    // A tune of 1.3 is split into 1 semitone and 30 cents at the start of the drag, and each field
    // moves its own part.
    Wired w (1.3f);
    inside (w.e()).beginTuneDrag();
    EXPECT_EQ (inside (w.e()).tuneDrag.startSemitones, 1);
    EXPECT_EQ (inside (w.e()).tuneDrag.startCents, 30);
    // The limit applies to the semitone part alone. It stops at 48 and the 30 cents are added
    // back, giving 48.3 rather than 48.0.
    inside (w.e()).updateTuneDrag (0, 10000, false);
    EXPECT_NEAR (inside (w.e()).tuneDrag.currentTune, 48.3f, 1e-5);
    EXPECT_EQ (inside (w.e()).inspector.pitchText, "+48 st");
    EXPECT_EQ (inside (w.e()).inspector.fineText, "+30 ct");
}

TEST (InspectorWiring, ADragWithoutNetChangeOrCancelledLeavesNoUndoEntry)
{
    Wired w;
    inside (w.e()).beginTuneDrag();
    inside (w.e()).updateTuneDrag (0, 12, false);
    // The distance is measured from the start of the drag, not from the last update, so 12
    // followed by 0 is back at the original tune and there is nothing to commit.
    inside (w.e()).updateTuneDrag (0, 0, false);
    inside (w.e()).endTuneDrag();
    EXPECT_EQ (w.h.processor.getNumUndoEntries(), 0u);
    EXPECT_FALSE (inside (w.h.processor).snapshots.acquire());

    inside (w.e()).beginTuneDrag();
    inside (w.e()).updateTuneDrag (0, 12, false);
    inside (w.e()).cancelTuneDrag();
    // An end that arrives after a cancel must find no drag to commit; otherwise the 2.0 semitones
    // from the update would still be written.
    inside (w.e()).endTuneDrag();
    EXPECT_EQ (w.h.processor.getNumUndoEntries(), 0u);
    EXPECT_FLOAT_EQ (w.tune(), 0.0f);
}

TEST (InspectorWiring, ASampleGoneOrReplacedDuringTheDragGetsNoCommand)
{
    {
        Wired w;
        inside (w.e()).beginTuneDrag();
        inside (w.e()).updateTuneDrag (0, 12, false);
        // This reference goes straight into the processor's song, so the removal adds no undo
        // entry of its own and the count below reflects the drag alone.
        auto& samples = inside (w.h.processor).song.instruments[0].samples;
        // Index 0 remains valid but now names the 500-frame sample. A bounds check would not be
        // enough here: the drag's 2.0 would land on the wrong sample.
        samples.erase (samples.begin());        // the second sample moves to index 0
        inside (w.e()).endTuneDrag();
        EXPECT_EQ (w.h.processor.getNumUndoEntries(), 0u);
        EXPECT_FLOAT_EQ (samples[0].tuneSemitones, 0.0f);
    }
    {
        Wired w;
        inside (w.e()).beginTuneDrag();
        inside (w.e()).updateTuneDrag (0, 12, false);
        // Here the instrument itself is gone, so ending the drag must not index into the empty
        // list.
        inside (w.h.processor).song.instruments.clear();
        inside (w.e()).endTuneDrag();
        EXPECT_EQ (w.h.processor.getNumUndoEntries(), 0u);
    }
}

TEST (InspectorWiring, ASampleRefFollowsTheSampleNotTheIndex)
{
    core::Song song;
    core::Instrument inst;
    inst.samples.push_back (makeSample (10));
    inst.samples.push_back (makeSample (20));
    song.instruments.push_back (inst);

    const auto second = core::SampleRef::of (song, 0, 1);
    ASSERT_TRUE (second.isValid (song));
    EXPECT_EQ (second.resolve (song), &song.instruments[0].samples[1]);
    // Sample 2 and instrument 1 lie one past the end. Making such a reference is allowed; it
    // simply reports itself as not valid.
    EXPECT_FALSE (core::SampleRef::of (song, 0, 2).isValid (song));
    EXPECT_FALSE (core::SampleRef::of (song, 1, 0).isValid (song));

    song.instruments[0].samples[1].tuneSemitones = 3.0f;          // edits keep it
    EXPECT_TRUE (second.isValid (song));
    // The replacement has the same name, length and tune as the sample had when the reference was
    // taken, so identity cannot rest on comparing those values.
    song.instruments[0].samples[1] = makeSample (20);             // a new sample at the index does not
    EXPECT_FALSE (second.isValid (song));
    const auto first = core::SampleRef::of (song, 0, 0);
    // The original sample still exists at index 1, yet `first` becomes invalid: a reference does
    // not search for a sample that has moved.
    song.instruments[0].samples.insert (song.instruments[0].samples.begin(), makeSample (5));
    EXPECT_FALSE (first.isValid (song));                           // index 0 is now another sample
}

TEST (InspectorWiring, TheInspectorsDragGesturesReachTheUndoHistoryOnce)
{
    Wired w;
    auto& inspector = inside (w.e()).inspector;
    inspector.setSize (280, 520);
    inspector.setInfo ([] { quornote::QuorNoteInspector::SampleInfo i; i.hasSample = true; i.slotNumber = 1; return i; }());
    // The pitch box is read after size, info and a paint, so the mouse positions below match the
    // layout on show.
    testing_support::paintToImage (inspector);
    const auto box = inspector.hits.tune.pitchBox.getCentre();
    inspector.mouseDown (mouseAt (inspector, box, leftButton));
    // Upwards is negative y, hence the subtraction. Twelve one-pixel moves add up to 12 px, which
    // is 2 semitones at 6 px each, and all of them must end in a single undo entry.
    for (int dy = 1; dy <= 12; ++dy)
        inspector.mouseDrag (mouseAt (inspector, box - juce::Point<int> (0, dy), leftButton, 1, true, box));
    inspector.mouseUp (mouseAt (inspector, box - juce::Point<int> (0, 12), leftButton, 1, true, box));
    EXPECT_FLOAT_EQ (w.tune(), 2.0f);
    EXPECT_EQ (w.h.processor.getNumUndoEntries(), 1u);
}

TEST (InspectorWiring, TheWellReadsTheSelectedSampleAndThePlayheadIsAFraction)
{
    Wired w;
    auto& inspector = inside (w.e()).inspector;
    const float* data = nullptr;
    int frames = 0, channels = 0;
    ASSERT_TRUE (inspector.getSampleData (data, frames, channels));
    EXPECT_EQ (frames, 1000);
    EXPECT_EQ (channels, 1);
    // Equal pointers show that the well reads the song's own buffer and not a copy, so the pointer
    // must be fetched again after the samples change.
    EXPECT_EQ (data, w.h.processor.getSong().instruments[0].samples[0].frames.data());

    inside (w.h.processor).selectedSample = 1;
    ASSERT_TRUE (inspector.getSampleData (data, frames, channels));
    // The count is in frames, not values: this stereo sample stores 1000 floats and reports 500.
    EXPECT_EQ (frames, 500);
    EXPECT_EQ (channels, 2);

    double fraction = -1.0;
    liveInside (w.h.processor).playheadCount.store (0);
    EXPECT_FALSE (inspector.getPreviewPosition (fraction));
    liveInside (w.h.processor).playheadCount.store (1);
    // The fraction is taken from the selected sample's length: 250 of 500 frames is 0.5. Against
    // the first sample it would be 0.25.
    liveInside (w.h.processor).playheads[0].position.store (250);
    ASSERT_TRUE (inspector.getPreviewPosition (fraction));
    EXPECT_DOUBLE_EQ (fraction, 0.5);
    // Position 9000 lies far beyond the 500 frames, and the fraction is held at 1.0 so the
    // playhead cannot be drawn outside the well.
    liveInside (w.h.processor).playheads[0].position.store (9000);
    ASSERT_TRUE (inspector.getPreviewPosition (fraction));
    EXPECT_DOUBLE_EQ (fraction, 1.0);
    liveInside (w.h.processor).playheadCount.store (0);

    // `selectedSample` is still 1 while the list is empty, so the provider has to check the index
    // before it touches a sample.
    inside (w.h.processor).song.instruments[0].samples.clear();
    EXPECT_FALSE (inspector.getSampleData (data, frames, channels));
}

TEST (InspectorWiring, FoldingTheInspectorIsStoredAndShown)
{
    Wired w;
    auto& e = w.e();
    // One header click has to reach three places: the manager panel, the inspector's own folded
    // state and the stored setting.
    inside (e).inspector.onHeaderClicked();
    EXPECT_TRUE (inside (e).managerPanel.collapsed);
    EXPECT_TRUE (inside (e).inspector.folded);
    EXPECT_TRUE (w.h.processor.isInspectorFolded());
    inside (e).inspector.onAutoPreviewChanged (false);
    EXPECT_FALSE (w.h.processor.isAutoPreviewOnClick());
}

TEST (InspectorWiring, RestoringTheStoredLayoutReportsNothingAndSurvivesANewEditor)
{
    // Counts changes to the three layout keys and ignores other settings. It is declared ahead of
    // the harness, so it outlives the tree it listens to.
    struct Writes : juce::ValueTree::Listener
    {
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& key) override
        {
            if (key == core::stateKeys::dockCollapsed || key == core::stateKeys::dockWidth
                || key == core::stateKeys::inspectorFolded)
                ++count;
        }
        int count = 0;
    } writes;

    EditorHarness h;
    h.processor.setWelcomeShown (false);
    h.settings().setProperty (core::stateKeys::dockCollapsed, true, nullptr);
    h.settings().setProperty (core::stateKeys::dockWidth, 333, nullptr);
    h.settings().setProperty (core::stateKeys::inspectorFolded, false, nullptr);
    // Attached after the three values are set, so that the count covers just what opening the
    // editor writes.
    h.settings().addListener (&writes);
    auto& e = h.open (1200, 700);
    EXPECT_TRUE (inside (e).dock.collapsed);
    EXPECT_EQ (inside (e).dock.expandedWidth, 333);
    EXPECT_FALSE (inside (e).dock.animating);
    // The collapsed tab is 22 px wide, while 333 is kept apart as the width to return to. No
    // animation runs, so the width is final as soon as the editor opens.
    EXPECT_EQ (inside (e).dock.getWidth(), 22);
    EXPECT_EQ (writes.count, 0);
    h.settings().removeListener (&writes);

    // The user expands the tab and widens the dock; a new editor comes back the same.
    inside (e).dock.mouseDown (mouseAt (inside (e).dock, { 10, 100 }, leftButton));
    EXPECT_FALSE (h.processor.isDockCollapsed());
    inside (e).dock.onWidthChanged (400);
    EXPECT_EQ (h.processor.getDockWidth(), 400);
    inside (e).managerPanel.setCollapsed (true, false);

    // The processor survives the close, so the second editor can only get its layout from what the
    // first one stored there.
    h.close();
    auto& again = h.open (1200, 700);
    EXPECT_FALSE (inside (again).dock.collapsed);
    EXPECT_EQ (inside (again).dock.expandedWidth, 400);
    EXPECT_EQ (inside (again).dock.getWidth(), 400);
    EXPECT_TRUE (inside (again).managerPanel.collapsed);
    // Folding the manager panel was stored as the inspector's state, and on reopening it brings
    // both back folded.
    EXPECT_TRUE (inside (again).inspector.folded);
}

TEST (InspectorWiring, ANarrowWindowShowsTheTabWithoutStoringACollapse)
{
    EditorHarness h;
    h.processor.setWelcomeShown (false);
    auto& e = h.open (600, 600);
    EXPECT_TRUE (inside (e).dock.autoCollapsed);
    EXPECT_EQ (inside (e).dock.getWidth(), 22);
    // At 600 px, clicking the tab neither expands the dock nor records a choice. The property must
    // be absent altogether, not merely false, since the collapse came from the window and not from
    // the user.
    inside (e).dock.mouseDown (mouseAt (inside (e).dock, { 10, 100 }, leftButton));
    EXPECT_FALSE (inside (e).dock.collapsed);
    EXPECT_FALSE (h.processor.isDockCollapsed());
    EXPECT_FALSE (h.settings().hasProperty (core::stateKeys::dockCollapsed));

    // At 640 px there is room again and the dock returns by itself at 280 px, which it can do
    // because no collapse was stored.
    h.setSize (640, 600);
    EXPECT_FALSE (inside (e).dock.autoCollapsed);
    EXPECT_EQ (inside (e).dock.getWidth(), 280);
    EXPECT_TRUE (inside (e).managerPanel.isVisible());
}
} // namespace inspector_wiring_test
