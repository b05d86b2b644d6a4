// The editor's wiring of its two waveform editors: the selected sample, the shared selection and
// the playheads of the voices that play that sample.
#include "EditorHarness.h"
#include "ProcessorInternals.h"
#include "WaveformEditorInternals.h"
#include "GuiEvents.h"

#include <gtest/gtest.h>

namespace waveform_wiring_test
{
using testing_support::EditorHarness;
using Editor = quornote::QuorNoteWaveformEditor;

namespace
{
/** An instrument whose sample 0 (1000 mono frames) plays keys 0..59 and sample 1 (2000 stereo
    frames) keys 60..119; sample 1 is selected. */
void giveKit (QuorNoteAudioProcessor& processor)
{
    core::Instrument kit;
    core::Sample low, high;
    low.frames.assign (1000, 0.25f);
    high.channels = 2;
    // 4000 interleaved values over 2 channels make the 2000 frames.
    high.frames.assign (4000, -0.5f);
    kit.samples = { low, high };
    // Each region is a sample index followed by its lowest and highest key.
    kit.regions = { { 0, 0, 59 }, { 1, 60, 119 } };
    inside (processor).song.instruments = { kit };
    liveInside (processor).activeInstrument = 0;
    inside (processor).selectedSample = 1;
}

// Opens an editor on a processor that already holds the kit, and gives short access to its two
// waveform editors.
struct Wired
{
    EditorHarness h;

    Wired()
    {
        // The kit goes in before the editor opens, so the editor finds the selected sample from
        // its start.
        giveKit (h.processor);
        h.open();
    }

    Editor& compact() { return inside (*h.editor).waveformEditor; }
    Editor& sampler() { return inside (*h.editor).samplerWaveformEditor; }
};

// Fills one playhead slot as if a voice had reported it. It leaves playheadCount alone, so the
// caller sets the count to cover the slots it filled.
void report (QuorNoteAudioProcessor& p, int i, std::int64_t position, std::uint8_t note)
{
    liveInside (p).playheads[(size_t) i].position = position;
    liveInside (p).playheads[(size_t) i].timeMs = 1234u;
    liveInside (p).playheads[(size_t) i].note = note;
}
} // namespace

TEST (WaveformWiring, BothEditorsShowTheSelectedSampleTheCompactOneMerged)
{
    Wired w;
    for (auto* e : { &w.compact(), &w.sampler() })
    {
        EXPECT_EQ (inside (*e).getNumFrames(), 2000);
        const float* data = nullptr;
        int frames = 0, channels = 0;
        ASSERT_TRUE (inside (*e).well.source && inside (*e).well.source (data, frames, channels));
        EXPECT_EQ (channels, 2);
        // Compares addresses, not contents: the editor must hand out the processor's own frames
        // rather than a copy.
        EXPECT_EQ (data, w.h.processor.getSong().instruments[0].samples[1].frames.data());
        EXPECT_EQ (inside (*e).well.fonts.regular, inside (*w.h.editor).fonts.regular);
    }
    EXPECT_TRUE (inside (w.compact()).well.mergeChannels);
    EXPECT_FALSE (inside (w.sampler()).well.mergeChannels);

    inside (w.h.processor).selectedSample = 0;
    EXPECT_EQ (inside (w.sampler()).getNumFrames(), 1000) << "read afresh, never kept";
    inside (w.h.processor).selectedSample = 9;
    EXPECT_EQ (inside (w.sampler()).getNumFrames(), 2000) << "the selected index clamps to the samples";

    inside (w.h.processor).song.instruments[0].samples.clear();
    EXPECT_EQ (inside (w.sampler()).getNumFrames(), 0);
    // Only instrument 0 exists, so index 3 has to count as no sample, and painting in that state
    // must still work.
    liveInside (w.h.processor).activeInstrument = 3;
    EXPECT_EQ (inside (w.compact()).getNumFrames(), 0);
    (void) testing_support::paintToImage (w.sampler());
}

// The processor owns the selection. An editor pulls it in timerCallback() and pushes changes
// through its onSelection callbacks, so each direction is checked on its own before a mouse drag
// runs the whole path.
TEST (WaveformWiring, SelectionFlowsBothWays)
{
    Wired w;
    auto& p = w.h.processor;
    auto& e = w.sampler();

    inside (p).sampleSelection = { 10, 500 };
    e.timerCallback();
    EXPECT_TRUE (inside (e).isSelectionValid());
    EXPECT_EQ (inside (e).getSelectionStart(), 10);
    EXPECT_EQ (inside (e).getSelectionEnd(), 500);
    w.compact().timerCallback();
    EXPECT_EQ (inside (w.compact()).getSelectionEnd(), 500) << "both editors show the one selection";

    e.onSelectionCommit (100, 300);
    EXPECT_EQ (p.getSampleSelection().start, 100);
    EXPECT_EQ (p.getSampleSelection().end, 300);
    e.onSelectionDrag (300, 300);
    EXPECT_EQ (p.getSampleSelection().start, -1) << "no valid range: both ends go";
    EXPECT_EQ (p.getSampleSelection().end, -1);

    inside (p).sampleSelection = { 100, 300 };
    // Clearing resets only the start to -1 and leaves the end at 300; the -1 alone is enough to
    // make the selection invalid for the editor.
    e.onSelectionCleared();
    EXPECT_EQ (p.getSampleSelection().start, -1) << "a dropped selection drops its start";
    EXPECT_EQ (p.getSampleSelection().end, 300);
    e.timerCallback();
    EXPECT_FALSE (inside (e).isSelectionValid());

    // A real drag over the sampler-view editor: 2000 frames over 488 px.
    e.setBounds (0, 0, 500, 120);
    e.updateView();
    const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
    e.mouseDown (testing_support::mouseAt (e, { 6, 40 }, left));
    // The inner area starts at x 6, so the drag ends 244 px in, and 244 / 488 * 2000 gives frame
    // 1000.
    e.mouseDrag (testing_support::mouseAt (e, { 250, 40 }, left, 1, true, { 6, 40 }));
    e.mouseUp (testing_support::mouseAt (e, { 250, 40 }, left, 1, true, { 6, 40 }));
    EXPECT_EQ (p.getSampleSelection().start, 0);
    EXPECT_EQ (p.getSampleSelection().end, 1000);
    EditorHarness::pump();
}

// A voice's note is looked up in the kit's regions to find its sample: note 30 belongs to sample
// 0, notes 70 and 119 to sample 1. Matching heads are packed to the front, so the one reported in
// slot 1 arrives at index 0.
TEST (WaveformWiring, OnlyVoicesOfTheSelectedSampleDrawPlayheads)
{
    Wired w;
    auto& p = w.h.processor;
    report (p, 0, 100, 30);    // sample 0's key
    report (p, 1, 700, 70);    // sample 1's key
    report (p, 2, 900, 119);
    liveInside (p).playheadCount = 3;

    auto heads = w.sampler().getPlayheads();
    EXPECT_EQ (heads.count, 2);
    EXPECT_EQ (heads.positions[0], 700);
    EXPECT_EQ (heads.notes[0], 70);
    EXPECT_EQ (heads.stamps[0], 1234u);
    EXPECT_EQ (heads.positions[1], 900);
    // Entries beyond the count are filled with -1 for the position and 255 for the note.
    EXPECT_EQ (heads.positions[2], -1);
    EXPECT_EQ (heads.notes[2], 255);
    EXPECT_EQ (heads.rate, p.getSampleRate());

    inside (p).selectedSample = 0;
    heads = w.compact().getPlayheads();
    EXPECT_EQ (heads.count, 1);
    EXPECT_EQ (heads.positions[0], 100);

    liveInside (p).playheadCount = 9;   // a torn report never reads past the four heads
    EXPECT_LE (w.compact().getPlayheads().count, 4);

    // With no such instrument there are no regions to match, so no head is left.
    liveInside (p).activeInstrument = 4;
    EXPECT_EQ (w.compact().getPlayheads().count, 0);
}

TEST (WaveformWiring, ZoomButtonsStopAtTheirEnds)
{
    Wired w;
    auto& e = w.sampler();
    e.setBounds (0, 0, 500, 120);
    e.updateView();

    e.zoomOut();
    EXPECT_EQ (e.getZoom(), 1.0);
    EXPECT_EQ (e.getViewStart(), 0);

    // Goes straight to the largest zoom, so the following zoomIn() has nowhere to go. It must
    // leave the view start alone as well as the zoom.
    e.zoomAround (250, 512.0);
    const auto start = e.getViewStart();
    e.zoomIn();
    EXPECT_EQ (e.getZoom(), 512.0);
    EXPECT_EQ (e.getViewStart(), start);

    e.zoomOut();
    // One step is a factor of 1.2, so zooming out from 512 gives about 426.67.
    EXPECT_NEAR (e.getZoom(), 512.0 / 1.2, 1e-9);
}
} // namespace waveform_wiring_test
