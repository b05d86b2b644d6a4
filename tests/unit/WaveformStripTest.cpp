// The hidden waveform strip: its mirror of the active sample, the loop-shape actions with their
// undo step and audio-thread request, and the zero-crossing search, which always answers for the
// sample that is active now.
#include "core/QuorNoteAudioProcessor.h"
#include "ProcessorInternals.h"
#include "ui/sampler/QuorNoteWaveformStrip.h"

#include <gtest/gtest.h>

namespace waveform_strip_test
{
namespace
{
/** A sample whose first channel is positive except on [from, to): crossings at from and to. */
core::Sample signSample (int frames, int from, int to, int channels = 1)
{
    core::Sample s;
    s.channels = channels;
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            s.frames.push_back (c == 0 ? (i >= from && i < to ? -0.5f : 0.5f) : -1.0f);
    return s;
}

struct StripRig
{
    QuorNoteAudioProcessor processor;
    QuorNoteWaveformStrip strip { processor, processor };

    explicit StripRig (core::Sample sample = signSample (1000, 100, 120))
    {
        core::Instrument instrument;
        instrument.samples = { std::move (sample) };
        inside (processor).song.instruments = { instrument };
        liveInside (processor).activeInstrument = 0;
        inside (processor).selectedSample = 0;
    }

    core::Sample& sample() { return inside (processor).song.instruments[0].samples[0]; }
    void setLoop (int type, std::uint32_t start, std::uint32_t end)
    {
        sample().loopType = (std::uint8_t) type;
        sample().loopStart = start;
        sample().loopEnd = end;
    }
    std::size_t steps() const { return processor.getNumUndoEntries(); }
};
} // namespace

//============================================================================== mirror
TEST (WaveformStrip, MirrorsTheActiveSample)
{
    StripRig r;
    EXPECT_EQ (r.strip.numFrames, 0) << "empty until first read";
    r.strip.sampleChanged();
    EXPECT_EQ (r.strip.sampleData, r.sample().frames.data());
    EXPECT_EQ (r.strip.numFrames, 1000);
    EXPECT_EQ (r.strip.numChannels, 1);

    // A stereo record with an odd number of floats has floor(count / 2) frames.
    r.sample().channels = 2;
    r.sample().frames.resize (1001);
    r.strip.sampleEdited();
    EXPECT_EQ (r.strip.numFrames, 500);
    EXPECT_EQ (r.strip.numChannels, 2);
    EXPECT_EQ (r.strip.getNumFrames(), 500);

    r.sample().channels = 0;
    r.strip.sampleChanged();
    EXPECT_EQ (r.strip.numChannels, 1) << "a channel count of 0 reads as mono";
    EXPECT_EQ (r.strip.numFrames, 1001);
}

TEST (WaveformStrip, TimerEmptiesTheMirrorWhenTheSampleGoes)
{
    StripRig r;
    r.strip.timerCallback();
    ASSERT_NE (r.strip.sampleData, nullptr);

    inside (r.processor).song.instruments[0].samples.clear();
    r.strip.timerCallback();
    EXPECT_EQ (r.strip.sampleData, nullptr);
    EXPECT_EQ (r.strip.numFrames, 0);
    EXPECT_EQ (r.strip.numChannels, 1);
    EXPECT_EQ (r.strip.getNumFrames(), 0);
    EXPECT_TRUE (r.strip.isTimerRunning());
}

//============================================================================== loop actions
TEST (WaveformStrip, LoopTypeActions)
{
    StripRig r;
    r.setLoop (1, 200, 600);
    r.strip.performAction (11, 0);
    EXPECT_EQ (r.steps(), 0u) << "already forward";

    r.strip.performAction (10, 0);
    EXPECT_EQ (r.sample().loopType, 0);
    EXPECT_EQ (r.sample().loopStart, 200u) << "None keeps the points";
    EXPECT_EQ (r.sample().loopEnd, 600u);
    EXPECT_EQ (r.processor.getUndoName(), "Set loop");
    EXPECT_EQ (liveInside (r.processor).loopRefreshRequest.load(), 0 * 1024 + 0);

    r.strip.performAction (11, 0);
    EXPECT_EQ (r.sample().loopType, 1);
    EXPECT_EQ (r.sample().loopStart, 200u);
    r.strip.performAction (12, 0);
    EXPECT_EQ (r.sample().loopType, 2);
    EXPECT_EQ (r.steps(), 3u);

    r.processor.undo();
    EXPECT_EQ (r.sample().loopType, 1);
}

TEST (WaveformStrip, FitAndResetLoop)
{
    struct Case { int type; std::uint32_t start, end; int code; bool step; int newType; std::uint32_t newStart, newEnd; };
    for (const auto& c : { Case { 0, 0, 1000, 23, false, 0, 0, 1000 },     // spans the sample already, even with no loop
                           Case { 0, 100, 500, 23, true, 1, 0, 1000 },     // none becomes forward
                           Case { 2, 100, 500, 23, true, 2, 0, 1000 },
                           Case { 0, 0, 0, 22, false, 0, 0, 0 },
                           Case { 0, 100, 500, 22, true, 0, 0, 0 },
                           Case { 1, 100, 500, 22, true, 0, 0, 0 },
                           Case { 1, 100, 500, 20, false, 1, 100, 500 },   // carried out by the editor, not here
                           Case { 1, 100, 500, 99, false, 1, 100, 500 } })
    {
        SCOPED_TRACE (c.code);
        StripRig r;
        r.setLoop (c.type, c.start, c.end);
        liveInside (r.processor).stopInstrumentRequest = -1;
        liveInside (r.processor).loopRefreshRequest = -1;
        r.strip.performAction (c.code, 0);

        EXPECT_EQ (r.steps(), c.step ? 1u : 0u);
        EXPECT_EQ (r.sample().loopType, c.newType);
        EXPECT_EQ (r.sample().loopStart, c.newStart);
        EXPECT_EQ (r.sample().loopEnd, c.newEnd);
        EXPECT_EQ (liveInside (r.processor).stopInstrumentRequest.load(), c.step && c.code == 22 ? 0 : -1);
        EXPECT_EQ (liveInside (r.processor).loopRefreshRequest.load(), c.step && c.code == 23 ? 0 : -1);
    }
}

TEST (WaveformStrip, ActionsWithoutASampleDoNothing)
{
    StripRig r;
    inside (r.processor).song.instruments[0].samples[0].frames.clear();
    r.strip.performAction (23, 0);
    liveInside (r.processor).activeInstrument = 5;
    r.strip.performAction (23, 0);
    EXPECT_EQ (r.steps(), 0u);
    EXPECT_EQ (r.strip.findNearestZeroCrossing (110), 110);
}

TEST (WaveformStrip, ActionsTakeTheActiveSampleOfTheMoment)
{
    // The second sample of a second instrument becomes active after the mirror was read.
    StripRig r;
    r.strip.sampleChanged();
    core::Instrument other;
    other.samples = { signSample (50, 10, 20), signSample (300, 10, 20) };
    inside (r.processor).song.instruments.push_back (other);
    liveInside (r.processor).activeInstrument = 1;
    inside (r.processor).selectedSample = 1;

    r.strip.performAction (23, 0);
    const auto& active = r.processor.getSong().instruments[1].samples[1];
    EXPECT_EQ (active.loopEnd, 300u);
    EXPECT_EQ (r.sample().loopEnd, 0u);
    EXPECT_EQ (liveInside (r.processor).loopRefreshRequest.load(), 1 * 1024 + 1);
    EXPECT_EQ (r.strip.getNumFrames(), 300);
}

//============================================================================== zero crossings
TEST (WaveformStrip, NearestZeroCrossing)
{
    StripRig r;   // crossings at 100 and 120
    struct Case { std::int64_t frame, expected; };
    for (const auto& c : { Case { 110, 100 }, Case { 111, 120 }, Case { 100, 100 }, Case { 0, 100 }, Case { 999, 120 },
                           Case { 2168, 120 }, Case { 2169, 2169 }, Case { -1948, 100 }, Case { -1949, -1949 },
                           Case { std::int64_t (1) << 40, std::int64_t (1) << 40 } })
        EXPECT_EQ (r.strip.findNearestZeroCrossing (c.frame), c.expected) << c.frame;
}

TEST (WaveformStrip, ZeroCrossingEdges)
{
    {
        // Negative from the start: frame 0 is never reported, the scan starts at 1.
        StripRig r (signSample (100, 0, 1));
        EXPECT_EQ (r.strip.findNearestZeroCrossing (0), 1);
    }
    {
        // The last frame is the furthest the scan looks.
        StripRig r (signSample (100, 99, 100));
        EXPECT_EQ (r.strip.findNearestZeroCrossing (150), 99);
    }
    {
        StripRig r (signSample (5000, 5000, 5000));
        EXPECT_EQ (r.strip.findNearestZeroCrossing (2500), 2500) << "no sign change";
    }
    {
        // Stereo: the second channel is negative throughout and never counts.
        StripRig r (signSample (1000, 400, 500, 2));
        EXPECT_EQ (r.strip.findNearestZeroCrossing (380), 400);
    }
    {
        StripRig r (signSample (1, 0, 0));
        EXPECT_EQ (r.strip.findNearestZeroCrossing (0), 0) << "one frame: nothing to compare";
    }
}

TEST (WaveformStrip, SearchAfterEditsUndoAndRemovalAnswersForTheCurrentSample)
{
    StripRig r;
    r.strip.sampleChanged();

    // Crop to frames 0..110: the frames move; the crossing at 100 is all that is left.
    r.sample() = signSample (110, 100, 110);
    EXPECT_EQ (r.strip.findNearestZeroCrossing (108), 100);

    // Larger again (as an undo puts a longer block back): the new frames are searched.
    r.sample() = signSample (50000, 30000, 30010);
    EXPECT_EQ (r.strip.findNearestZeroCrossing (29000), 30000);

    inside (r.processor).song.instruments.clear();
    EXPECT_EQ (r.strip.findNearestZeroCrossing (29000), 29000) << "removed: nothing to snap to";
    EXPECT_EQ (r.strip.getNumFrames(), 0);
    r.strip.performAction (23, 0);
    EXPECT_EQ (r.steps(), 0u);
}
} // namespace waveform_strip_test
