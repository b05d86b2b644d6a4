/*
 * Checks the range edits on audio samples: reversing, deleting, cropping, fading, inverting,
 * silencing, recentering, normalizing, copying, pasting and snapping loops. Most edits run from
 * one table, where a case holds a sample, a range and the expected return value, size, loop and
 * audio. Samples come from a ramp whose values differ from frame to frame, so a wrong offset shows
 * up as a wrong value. The remaining tests cover calls with other signatures, channel conversion,
 * zero crossings, and edits that are told to stop part way. Audio is interleaved, so frame f of a
 * stereo sample sits at values 2f and 2f + 1, while ranges and loop points count frames.
 */
#include "engine/SampleOperations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace sample_operations_test
{
namespace
{

/** A sample whose frame i holds (i + 1) / (numFrames + 1) in every channel: distinct, non-zero
    values so that moves and copies can be traced. */
core::Sample rampSample (int numFrames, int channels = 1, int loopStart = -1, int loopEnd = -1)
{
    // Channels after the first hold the negated value, so a mix-up between channels shows as a
    // wrong sign. rampSample (4, 2) gives 0.2, -0.2, 0.4, -0.4 and so on up to 0.8, -0.8.
    core::Sample s;
    s.channels = channels;
    for (int i = 0; i < numFrames; ++i)
        for (int c = 0; c < channels; ++c)
            s.frames.push_back ((float) (i + 1) / (float) (numFrames + 1) * (c == 0 ? 1.0f : -1.0f));
    // A negative loopStart leaves the loop fields at their defaults, which the table expects to
    // read as 0, 0, 0. A caller that gives a loop start must give the end too, since -1 would turn
    // into a huge unsigned number.
    if (loopStart >= 0)
    {
        s.loopType = 1;
        s.loopStart = (std::uint32_t) loopStart;
        s.loopEnd = (std::uint32_t) loopEnd;
    }
    return s;
}

// Computes a first-channel value with the same float expression as rampSample, which is what lets
// the tests compare with EXPECT_EQ instead of a tolerance.
float rampValue (int frame, int numFrames) { return (float) (frame + 1) / (float) (numFrames + 1); }

// Takes the largest magnitude over all channels; a sample without frames gives 0.
float peakOf (const core::Sample& s)
{
    float peak = 0.0f;
    for (auto v : s.frames)
        peak = std::max (peak, std::abs (v));
    return peak;
}

using RangeOp = std::function<bool (core::Sample&, int, int)>;

// One row of the table: the input, the call to make on it and what must hold afterwards. The rows
// are filled by position, so the order of the fields matters.
struct OperationCase
{
    const char* what;
    core::Sample before;
    RangeOp op;
    // Frames from start up to but not including end; -1, -1 stands for the whole sample.
    int start, end;
    // The expected return value: true when the edit altered the sample, false when it refused or
    // had nothing to do.
    bool changed;
    int framesAfter;
    // The loop end is the last frame of the loop, not the one after it, as the mirrored loop in
    // the first case shows.
    int loopTypeAfter, loopStartAfter, loopEndAfter;
    // May be null when the size and the loop fields say enough; the test checks for that before
    // calling.
    std::function<void (const core::Sample& before, const core::Sample& after)> checkValues;
};

std::vector<OperationCase> operationCases()
{
    // For edits that return false: the audio must match value for value, not just in length.
    const auto unchanged = [] (const core::Sample& b, const core::Sample& a) { EXPECT_EQ (a.frames, b.frames); };
    std::vector<OperationCase> cases;

    // With 1000 frames, frame i moves to 999 - i, so the loop 100..199 becomes 999 - 199 = 800 to
    // 999 - 100 = 899: its ends trade places.
    cases.push_back ({ "reverse whole sample mirrors the loop", rampSample (1000, 1, 100, 199), core::sampleReverse, -1, -1,
                       true, 1000, 1, 800, 899, [] (const core::Sample& b, const core::Sample& a)
                       {
                           for (int i = 0; i < 1000; ++i)
                               ASSERT_EQ (a.frames[(size_t) i], b.frames[(size_t) (999 - i)]);
                       } });
    // The loop lies wholly inside the reversed part and still stays put; it is mirrored in the
    // whole-sample case. Frame 999 is the last one reversed and frame 1000 the first left alone.
    cases.push_back ({ "reverse of part keeps the loop", rampSample (2000, 1, 100, 199), core::sampleReverse, 0, 1000,
                       true, 2000, 1, 100, 199, [] (const core::Sample& b, const core::Sample& a)
                       {
                           EXPECT_EQ (a.frames[0], b.frames[999]);
                           EXPECT_EQ (a.frames[1000], b.frames[1000]);
                       } });
    // The last of four stereo frames is values 6 and 7. Reversing single values instead of frames
    // would put value 7 first and swap the channels.
    cases.push_back ({ "reverse of stereo swaps whole frames", rampSample (4, 2), core::sampleReverse, -1, -1,
                       true, 4, 0, 0, 0, [] (const core::Sample& b, const core::Sample& a)
                       {
                           EXPECT_EQ (a.frames[0], b.frames[6]);
                           EXPECT_EQ (a.frames[1], b.frames[7]);
                       } });
    cases.push_back ({ "reverse of one frame does nothing", rampSample (10), core::sampleReverse, 3, 4,
                       false, 10, 0, 0, 0, unchanged });

    // Ten frames go. The loop start 15 lies inside the cut and lands on its edge at 10; the end 40
    // lies behind it and moves down to 30.
    cases.push_back ({ "delete moves the loop down", rampSample (100, 1, 15, 40), core::sampleDeleteRange, 10, 20,
                       true, 90, 1, 10, 30, [] (const core::Sample&, const core::Sample& a)
                       {
                           EXPECT_EQ (a.frames[9], rampValue (9, 100));
                           EXPECT_EQ (a.frames[10], rampValue (20, 100));
                       } });
    // Loop 12..18 lies entirely within the deleted frames 10..19, so nothing is left to loop and
    // all three loop fields go to 0.
    cases.push_back ({ "delete of the loop's frames clears it", rampSample (100, 1, 12, 18), core::sampleDeleteRange, 10, 20,
                       true, 90, 0, 0, 0, nullptr });
    // A delete may not leave a sample without frames. Both spellings of the whole sample, -1, -1
    // here and 0..100 in the next case, return false and keep the loop.
    cases.push_back ({ "delete of the whole sample is refused", rampSample (100, 1, 12, 18), core::sampleDeleteRange, -1, -1,
                       false, 100, 1, 12, 18, unchanged });
    cases.push_back ({ "delete of 0..N is refused", rampSample (100), core::sampleDeleteRange, 0, 100,
                       false, 100, 0, 0, 0, unchanged });
    // Frames 2 and 3 go, so new frame 2 (values 4 and 5) is old frame 4 (values 8 and 9).
    cases.push_back ({ "delete of stereo frames", rampSample (10, 2), core::sampleDeleteRange, 2, 4,
                       true, 8, 0, 0, 0, [] (const core::Sample& b, const core::Sample& a)
                       {
                           EXPECT_EQ (a.frames[4], b.frames[8]);
                           EXPECT_EQ (a.frames[5], b.frames[9]);
                       } });

    // Loop points become relative to the new first frame: 50 lies before the crop and is held at
    // 0, while 150 becomes 150 - 100 = 50.
    cases.push_back ({ "crop moves the loop", rampSample (1000, 1, 50, 150), core::sampleCropToRange, 100, 200,
                       true, 100, 1, 0, 50, [] (const core::Sample&, const core::Sample& a)
                       {
                           EXPECT_EQ (a.frames[0], rampValue (100, 1000));
                           EXPECT_EQ (a.frames[99], rampValue (199, 1000));
                       } });
    cases.push_back ({ "crop past the loop clears it", rampSample (1000, 1, 250, 300), core::sampleCropToRange, 100, 200,
                       true, 100, 0, 0, 0, nullptr });
    cases.push_back ({ "crop of the whole sample is refused", rampSample (100), core::sampleCropToRange, -1, -1,
                       false, 100, 0, 0, 0, unchanged });
    cases.push_back ({ "crop of an inverted range is refused", rampSample (100), core::sampleCropToRange, 50, 20,
                       false, 100, 0, 0, 0, unchanged });

    // The smallest range that can fade: the gain runs from 0 on the first frame to 1 on the last,
    // so two frames get exactly those two.
    cases.push_back ({ "fade in over two frames", rampSample (2), core::sampleFadeIn, -1, -1,
                       true, 2, 0, 0, 0, [] (const core::Sample& b, const core::Sample& a)
                       {
                           EXPECT_EQ (a.frames[0], 0.0f);
                           EXPECT_FLOAT_EQ (a.frames[1], b.frames[1]);
                       } });
    cases.push_back ({ "fade in over one frame does nothing", rampSample (10), core::sampleFadeIn, 4, 5,
                       false, 10, 0, 0, 0, unchanged });
    // The range is 11 frames, 10 to 20, so frame 15 is halfway and gets sin (pi / 4), about 0.707.
    // Its two channels, values 30 and 31, share one gain. Value 18 belongs to frame 9, just before
    // the range.
    cases.push_back ({ "fade in of a range is a quarter sine", rampSample (100, 2), core::sampleFadeIn, 10, 21,
                       true, 100, 0, 0, 0, [] (const core::Sample& b, const core::Sample& a)
                       {
                           EXPECT_EQ (a.frames[18], b.frames[18]);
                           EXPECT_EQ (a.frames[20], 0.0f);
                           EXPECT_FLOAT_EQ (a.frames[30], b.frames[30] * std::sin (1.5707964f * 0.5f));
                           EXPECT_FLOAT_EQ (a.frames[31], b.frames[31] * std::sin (1.5707964f * 0.5f));
                           EXPECT_FLOAT_EQ (a.frames[40], b.frames[40]);
                       } });
    // The gain follows a cosine from 1 to 0. The last frame is compared with a tolerance because
    // the cosine of pi / 2 rounded to a float is not exactly zero.
    cases.push_back ({ "fade out keeps the first frame and silences the last", rampSample (11), core::sampleFadeOut, -1, -1,
                       true, 11, 0, 0, 0, [] (const core::Sample& b, const core::Sample& a)
                       {
                           EXPECT_FLOAT_EQ (a.frames[0], b.frames[0]);
                           EXPECT_FLOAT_EQ (a.frames[5], b.frames[5] * std::cos (1.5707964f * 0.5f));
                           EXPECT_NEAR (a.frames[10], 0.0f, 1.0e-7f);
                       } });

    cases.push_back ({ "invert flips the range only", rampSample (10), core::sampleInvert, 2, 5,
                       true, 10, 0, 0, 0, [] (const core::Sample& b, const core::Sample& a)
                       {
                           EXPECT_EQ (a.frames[1], b.frames[1]);
                           EXPECT_EQ (a.frames[2], -b.frames[2]);
                           EXPECT_EQ (a.frames[4], -b.frames[4]);
                           EXPECT_EQ (a.frames[5], b.frames[5]);
                       } });

    // Frames 3 to 5 in stereo are values 6 to 11; the values on either side, 5 and 12, must
    // survive.
    cases.push_back ({ "silence zeroes the range", rampSample (10, 2), core::sampleSilence, 3, 6,
                       true, 10, 0, 0, 0, [] (const core::Sample& b, const core::Sample& a)
                       {
                           EXPECT_EQ (a.frames[5], b.frames[5]);
                           for (int v = 6; v < 12; ++v)
                               EXPECT_EQ (a.frames[(size_t) v], 0.0f);
                           EXPECT_EQ (a.frames[12], b.frames[12]);
                       } });
    {
        auto silent = rampSample (10);
        auto& values = silent.frames.edit();
        std::fill (values.begin() + 2, values.begin() + 6, 0.0f);
        cases.push_back ({ "silence of a silent range does nothing", silent, core::sampleSilenceRange, 2, 6,
                           false, 10, 0, 0, 0, unchanged });
        // The case pushed above keeps its own copy of this sample, and copies share audio until
        // one is edited. The values are therefore fetched through edit() again, as the earlier
        // reference could still reach that case's audio.
        silent.frames.edit()[3] = std::numeric_limits<float>::quiet_NaN();
        // NaN does not compare equal to zero, so the range does not count as silent already and
        // has to be written.
        cases.push_back ({ "silence of a range holding NaN silences it", silent, core::sampleSilenceRange, 2, 6,
                           true, 10, 0, 0, 0, [] (const core::Sample&, const core::Sample& a) { EXPECT_EQ (a.frames[3], 0.0f); } });
    }

    {
        // 0.25 and its sums are exact in binary, so the mean is exactly 0.25 and the result can be
        // compared with 0 without a tolerance.
        auto offset = rampSample (100);
        for (auto& v : offset.frames.edit())
            v = 0.25f;
        cases.push_back ({ "recenter removes a DC offset", offset, core::sampleRecenter, -1, -1,
                           true, 100, 0, 0, 0, [] (const core::Sample&, const core::Sample& a)
                           {
                               for (auto v : a.frames)
                                   ASSERT_EQ (v, 0.0f);
                           } });
        // The offset is one mean over the values of both channels. Here 0.1 and -0.1 cancel out,
        // so nothing changes, although each channel taken alone is off centre.
        auto opposite = rampSample (100, 2);
        for (size_t i = 0; i < opposite.frames.size(); ++i)
            opposite.frames.edit()[i] = (i % 2 == 0) ? 0.1f : -0.1f;
        cases.push_back ({ "recenter of opposite channel offsets does nothing", opposite, core::sampleRecenter, -1, -1,
                           false, 100, 0, 0, 0, unchanged });
    }

    // -1 dBFS is 10^(-1/20), about 0.89125. This ramp peaks at 1000 / 1001, so the gain here is
    // below 1 and brings the level down to the target.
    cases.push_back ({ "normalize raises the peak to -1 dBFS", rampSample (1000, 2), core::sampleNormalize, -1, -1,
                       true, 1000, 0, 0, 0, [] (const core::Sample&, const core::Sample& a)
                       {
                           EXPECT_NEAR (peakOf (a), 0.89125f, 1.0e-5f);
                       } });
    {
        // The other values stay below 0.46, so the negative value alone sets the peak. This shows
        // that the peak is measured by magnitude, and that a gain of 1 is reported as no change.
        auto atPeak = rampSample (10);
        for (auto& v : atPeak.frames.edit())
            v *= 0.5f;
        atPeak.frames.edit()[4] = -0.89125097f;
        cases.push_back ({ "normalize of a range already at -1 dBFS does nothing", atPeak, core::sampleNormalize, -1, -1,
                           false, 10, 0, 0, 0, unchanged });
        // A peak of 0 cannot be scaled up to the target, so the edit must return false rather than
        // divide by it.
        core::Sample silent;
        silent.frames.assign (64, 0.0f);
        cases.push_back ({ "normalize of silence does nothing", silent, core::sampleNormalize, -1, -1,
                           false, 64, 0, 0, 0, unchanged });
    }
    // The peak is measured inside the selection: 10 / 101 in frame 9, which gives a gain of about
    // 9. Frame 10 would be scaled too if the range end were inclusive.
    cases.push_back ({ "normalize of a selection leaves the rest", rampSample (100), core::sampleNormalize, 0, 10,
                       true, 100, 0, 0, 0, [] (const core::Sample& b, const core::Sample& a)
                       {
                           EXPECT_FLOAT_EQ (a.frames[9], 0.89125097f);
                           EXPECT_EQ (a.frames[10], b.frames[10]);
                       } });

    return cases;
}

} // namespace

TEST (SampleOperations, TableOfEditsChecksSamplesAndLoops)
{
    for (auto& c : operationCases())
    {
        SCOPED_TRACE (c.what);
        // The edit works on a copy, so c.before stays as the reference for the channel count and
        // the value checks.
        auto sample = c.before;
        EXPECT_EQ (c.op (sample, c.start, c.end), c.changed);
        EXPECT_EQ ((int) sample.getNumFrames(), c.framesAfter);
        EXPECT_EQ (sample.channels, c.before.channels);
        EXPECT_EQ ((int) sample.loopType, c.loopTypeAfter);
        EXPECT_EQ ((int) sample.loopStart, c.loopStartAfter);
        EXPECT_EQ ((int) sample.loopEnd, c.loopEndAfter);
        if (c.checkValues)
            c.checkValues (c.before, sample);
    }
}

TEST (SampleOperations, ClampRangeReadsNegativeBoundsAsTheWholeSample)
{
    const auto s = rampSample (100);
    EXPECT_EQ (s.clampRange (-1, -1), (std::pair<int, int> { 0, 100 }));
    // One negative bound is enough to select the whole sample; the 5 is ignored.
    EXPECT_EQ (s.clampRange (5, -1), (std::pair<int, int> { 0, 100 }));
    EXPECT_EQ (s.clampRange (90, 500), (std::pair<int, int> { 90, 100 }));
    // Ranges that hold no frame, whether empty or past the end, come back as 0, 0, so callers can
    // test for start equal to end.
    EXPECT_EQ (s.clampRange (50, 50), (std::pair<int, int> { 0, 0 }));
    EXPECT_EQ (s.clampRange (200, 300), (std::pair<int, int> { 0, 0 }));
    EXPECT_EQ (core::Sample().clampRange (-1, -1), (std::pair<int, int> { 0, 0 }));
}

// A channel count of 0 would otherwise divide by zero when values are turned into frames. Ten
// values must count as ten frames, and the edits must agree with that.
TEST (SampleOperations, ZeroChannelsCountAsOne)
{
    auto s = rampSample (10);
    s.channels = 0;
    EXPECT_EQ (s.getNumFrames(), 10u);
    EXPECT_TRUE (core::sampleInvert (s, -1, -1));
    EXPECT_EQ (s.frames[9], -rampValue (9, 10));
}

// For a paste, -1, -1 means no selection, not the whole sample as in the other edits. The ten new
// frames go in front, and the loop 20..40 shifts by ten to 30..50.
TEST (SampleOperations, PasteWithoutSelectionInsertsAtTheStartAndMovesTheLoop)
{
    auto sample = rampSample (100, 1, 20, 40);
    const std::vector<float> clip (10, 0.5f);

    EXPECT_TRUE (core::samplePasteRange (sample, -1, -1, clip, 1));

    EXPECT_EQ (sample.getNumFrames(), 110u);
    EXPECT_EQ (sample.frames[9], 0.5f);
    EXPECT_EQ (sample.frames[10], rampValue (0, 100));
    EXPECT_EQ (sample.loopStart, 30u);
    EXPECT_EQ (sample.loopEnd, 50u);
}

// Twenty frames make way for five, so the length is 100 - 20 + 5 = 85 and all that follows moves
// down by 15: frame 30 to 15, the loop 50..90 to 35..75.
TEST (SampleOperations, PasteOverASelectionReplacesIt)
{
    auto sample = rampSample (100, 1, 50, 90);
    const std::vector<float> clip (5, 0.5f);

    EXPECT_TRUE (core::samplePasteRange (sample, 10, 30, clip, 1));

    EXPECT_EQ (sample.getNumFrames(), 85u);
    EXPECT_EQ (sample.frames[9], rampValue (9, 100));
    EXPECT_EQ (sample.frames[14], 0.5f);
    EXPECT_EQ (sample.frames[15], rampValue (30, 100));
    EXPECT_EQ (sample.loopStart, 35u);
    EXPECT_EQ (sample.loopEnd, 75u);
}

TEST (SampleOperations, PasteConvertsTheClipboardToTheSamplesChannels)
{
    auto mono = rampSample (4);
    // An empty range inserts without replacing. Each stereo frame is averaged into one value: (0.2
    // + 0.6) / 2 = 0.4 and (-1 + 0) / 2 = -0.5.
    EXPECT_TRUE (core::samplePasteRange (mono, 0, 0, { 0.2f, 0.6f, -1.0f, 0.0f }, 2));
    EXPECT_EQ (mono.getNumFrames(), 6u);
    EXPECT_FLOAT_EQ (mono.frames[0], 0.4f);
    EXPECT_FLOAT_EQ (mono.frames[1], -0.5f);

    auto stereo = rampSample (4, 2);
    // Inserting at 4 in a sample of four frames appends. New frames 4 and 5 are values 8 to 11,
    // with the mono value repeated in both channels.
    EXPECT_TRUE (core::samplePasteRange (stereo, 4, 4, { 0.3f, 0.7f }, 1));
    EXPECT_EQ (stereo.getNumFrames(), 6u);
    EXPECT_EQ (stereo.frames[8], 0.3f);
    EXPECT_EQ (stereo.frames[9], 0.3f);
    EXPECT_EQ (stereo.frames[11], 0.7f);
}

TEST (SampleOperations, PasteOfAnEmptyClipboardDoesNothing)
{
    auto sample = rampSample (10);
    const auto before = sample;
    // The selection 2..5 must not be deleted either: a paste with nothing to insert leaves the
    // sample alone.
    EXPECT_FALSE (core::samplePasteRange (sample, 2, 5, {}, 1));
    EXPECT_FALSE (core::samplePasteRange (sample, 2, 5, { 0.5f }, 2));   // less than one frame
    EXPECT_EQ (sample, before);
}

TEST (SampleOperations, CopyTakesTheRangeAndChannelCount)
{
    const auto sample = rampSample (10, 2);
    // Marker values that a failed copy must leave untouched, so that a copy of nothing does not
    // wipe what the clipboard held.
    std::vector<float> clip { 9.0f };
    std::int32_t channels = 7;

    EXPECT_FALSE (core::sampleCopyRange (sample, 20, 30, clip, channels));
    EXPECT_EQ (clip, std::vector<float> { 9.0f });
    EXPECT_EQ (channels, 7);

    EXPECT_TRUE (core::sampleCopyRange (sample, 2, 4, clip, channels));
    EXPECT_EQ (channels, 2);
    EXPECT_EQ (clip, (std::vector<float> (sample.frames.begin() + 4, sample.frames.begin() + 8)));
}

TEST (SampleOperations, CopyThenPasteRoundTrips)
{
    auto sample = rampSample (50, 2);
    const auto before = sample;
    std::vector<float> clip;
    std::int32_t channels = 1;
    ASSERT_TRUE (core::sampleCopyRange (sample, 10, 20, clip, channels));
    // Silencing the range in between makes sure that the paste restores the audio, rather than the
    // test passing because nothing happened.
    ASSERT_TRUE (core::sampleSilence (sample, 10, 20));
    ASSERT_TRUE (core::samplePasteRange (sample, 10, 20, clip, channels));
    EXPECT_EQ (sample, before);
}

TEST (SampleOperations, ConvertChannels)
{
    const std::vector<float> stereo { 1.0f, 3.0f, -2.0f, 2.0f };
    // Going to mono averages the channels: (1 + 3) / 2 = 2 and (-2 + 2) / 2 = 0.
    EXPECT_EQ (core::convertChannels (stereo, 2, 1), (std::vector<float> { 2.0f, 0.0f }));
    EXPECT_EQ (core::convertChannels (stereo, 2, 2), stereo);
    // Extra channels repeat the last one of the frame, and in the next check surplus channels are
    // dropped without being mixed in.
    EXPECT_EQ (core::convertChannels (stereo, 2, 3), (std::vector<float> { 1.0f, 3.0f, 3.0f, -2.0f, 2.0f, 2.0f }));
    EXPECT_EQ (core::convertChannels ({ 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f }, 3, 2), (std::vector<float> { 1.0f, 2.0f, 4.0f, 5.0f }));
    EXPECT_EQ (core::convertChannels ({ 0.5f, -0.5f }, 1, 2), (std::vector<float> { 0.5f, 0.5f, -0.5f, -0.5f }));
    EXPECT_EQ (core::convertChannels ({ 0.5f, -0.5f }, 0, 1), (std::vector<float> { 0.5f, -0.5f }));
    // The third value is half a stereo frame and is dropped.
    EXPECT_EQ (core::convertChannels ({ 1.0f, 2.0f, 3.0f }, 2, 1), (std::vector<float> { 1.5f }));
}

TEST (SampleOperations, NearestZeroCrossingLooksAtTheFirstChannel)
{
    core::Sample s;
    s.channels = 2;
    // First channel: + + + - - - - + + +, second channel always negative.
    for (float v : { 0.5f, 0.5f, 0.5f, -0.5f, -0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f })
    {
        s.frames.push_back (v);
        s.frames.push_back (-1.0f);
    }
    // A crossing is the first frame whose sign differs from the frame before, here 3 and 7. The
    // second channel never changes sign, so it could not supply either.
    EXPECT_EQ (core::findNearestZeroCrossing (s, 0), 3);
    EXPECT_EQ (core::findNearestZeroCrossing (s, 4), 3);
    EXPECT_EQ (core::findNearestZeroCrossing (s, 5), 3);   // tie between 3 and 7: the lower wins
    EXPECT_EQ (core::findNearestZeroCrossing (s, 6), 7);

    core::Sample flat;
    flat.frames.assign (100, 0.0f);                       // zero counts as non-negative
    // Without any crossing the frame asked about comes back unchanged.
    EXPECT_EQ (core::findNearestZeroCrossing (flat, 40), 40);
}

TEST (SampleOperations, SnapLoopMovesPointsOntoCrossings)
{
    core::Sample s;
    for (int i = 0; i < 1000; ++i)
        s.frames.push_back (std::sin ((float) i * 2.0f * 3.14159265f / 100.0f + 0.3f));  // crossings near 95, 195, ...
    s.loopType = 1;
    s.loopStart = 110;
    s.loopEnd = 480;

    EXPECT_TRUE (core::sampleSnapLoop (s, -1, -1));
    // The phase of 0.3 puts crossings about every 50 frames, near 95, 145, 445 and 495. The start
    // 110 thus moves down to 96 and the end 480 up to 496.
    EXPECT_EQ (s.loopStart, (std::uint32_t) core::findNearestZeroCrossing (s, 110));
    EXPECT_EQ (s.loopEnd, (std::uint32_t) core::findNearestZeroCrossing (s, 480));
    EXPECT_NE (s.loopStart, 110u);

    EXPECT_FALSE (core::sampleSnapLoop (s, -1, -1));       // already on crossings

    s.loopType = 0;
    EXPECT_FALSE (core::sampleSnapLoop (s, -1, -1));
}

TEST (SampleOperations, SnapLoopKeepsTheLoopInsideTheSample)
{
    // The ramp never changes sign, so there is no crossing to snap to, and the change comes from
    // holding the end at the last frame, 99.
    auto s = rampSample (100, 1, 10, 99);
    s.loopEnd = 5000;                                       // left over from a longer sample
    EXPECT_TRUE (core::sampleSnapLoop (s, -1, -1));
    EXPECT_EQ (s.loopEnd, 99u);
    EXPECT_LE (s.loopStart, 99u);
}

TEST (SampleOperations, LoopStaysInsideAfterDeleteToOneFrame)
{
    // The loop 2..8 lies within the deleted frames 1 to 9, so it is cleared instead of being left
    // on frames that are gone.
    auto s = rampSample (10, 1, 2, 8);
    EXPECT_TRUE (core::sampleDeleteRange (s, 1, 10));
    EXPECT_EQ (s.getNumFrames(), 1u);
    EXPECT_EQ (s.loopType, 0);
    EXPECT_EQ (s.loopEnd, 0u);
}

TEST (SampleOperations, AnEditAskedToStopGivesUpAtItsNextLook)
{
    // An edit worked out beside the window whose work was cancelled stops part way, a stretch of
    // 2^18 frames after it was asked to, rather than at its end; without the question it goes on.
    constexpr int frames = 1 << 20;
    const auto before = rampSample (frames);
    struct Case
    {
        const char* name;
        std::function<bool (core::Sample&)> edit;
        // The look at which the question first answers yes. Looks come after a stretch is done, so
        // stopping at the second leaves two stretches of 2^18 frames edited.
        int stopAtLook;
        int changedUpTo;   // the first frame left as it was
    };
    const Case cases[] = {
        { "Invert", [] (core::Sample& s) { return core::sampleInvert (s, -1, -1); }, 2, 2 << 18 },
        { "Fade In", [] (core::Sample& s) { return core::sampleFadeIn (s, -1, -1); }, 2, 2 << 18 },
        // Half the frames trade places with the other half: stretches of frame pairs.
        { "Reverse", [] (core::Sample& s) { return core::sampleReverse (s, -1, -1); }, 1, 1 << 18 },
    };
    for (const auto& c : cases)
    {
        // Audio of its own, which the edit changes in place: shared audio is copied first (below).
        auto sample = before;
        sample.frames = before.frames.values();
        int looks = 0;
        {
            // The question applies to edits made while this object lives, hence the inner block:
            // the edit of whole further down runs without it. The lambda also counts how often it
            // was asked.
            const core::SampleEditsStop stop ([&looks, &c] { return ++looks >= c.stopAtLook; });
            c.edit (sample);
            EXPECT_TRUE (stop.gaveUp()) << c.name;
        }
        EXPECT_EQ (looks, c.stopAtLook) << c.name;
        // Checks both sides of the stopping point: the last frame of the finished stretch has
        // changed and the next one has not.
        EXPECT_NE (sample.frames[(size_t) c.changedUpTo - 1], before.frames[(size_t) c.changedUpTo - 1]) << c.name;
        EXPECT_EQ (sample.frames[(size_t) c.changedUpTo], before.frames[(size_t) c.changedUpTo]) << c.name;

        auto whole = before;
        c.edit (whole);
        EXPECT_NE (whole.frames[(size_t) c.changedUpTo], before.frames[(size_t) c.changedUpTo]) << c.name << ", not asked";
    }
}

TEST (SampleOperations, AnEditAskedToStopWhileItCopiesSharedAudioGivesUpThere)
{
    // The audio an edit beside the window works on is shared with the song shown, so each edit of
    // it starts with a copy of all of it (hundreds of megabytes, some): the copy looks whether to
    // stop every 2^18 values as well, and a stop asked there leaves the sample as it was.
    constexpr int frames = 1 << 20;
    const auto before = rampSample (frames, 1, 1000, 3000);
    const std::vector<float> clip (1 << 10, 0.25f);
    struct Case
    {
        const char* name;
        std::function<bool (core::Sample&)> edit;
    };
    const Case cases[] = {
        { "Invert", [] (core::Sample& s) { return core::sampleInvert (s, -1, -1); } },
        { "Reverse", [] (core::Sample& s) { return core::sampleReverse (s, -1, -1); } },
        { "Delete", [] (core::Sample& s) { return core::sampleDeleteRange (s, 10, 20); } },
        { "Crop", [] (core::Sample& s) { return core::sampleCropToRange (s, 10, frames - 10); } },
        { "Paste", [&clip] (core::Sample& s) { return core::samplePasteRange (s, 10, 20, clip, 1); } },
        { "Copy", [] (core::Sample& s)
          {
              // Copying does not alter the sample, so this reports a change if anything at all
              // reached the outputs. A copy that gave up must leave both the values and the
              // channel count as they were.
              std::vector<float> values;
              std::int32_t channels = 0;
              return core::sampleCopyRange (s, -1, -1, values, channels) || ! values.empty() || channels != 0;
          } },
    };
    for (const auto& c : cases)
    {
        auto sample = before;
        int looks = 0;
        // Starts as true so that the check for false below depends on what the edit returned.
        bool changed = true;
        {
            // The 2^20 values make four stretches, so a yes at the second look falls in the middle
            // of the copy, before any editing.
            const core::SampleEditsStop stop ([&looks] { return ++looks >= 2; });
            changed = c.edit (sample);
            EXPECT_TRUE (stop.gaveUp()) << c.name;
        }
        EXPECT_EQ (looks, 2) << c.name << ": asked once more, not again after it gave up";
        EXPECT_FALSE (changed) << c.name;
        // Compares which audio the two samples hold, not just its values: after giving up, the
        // sample must still share the original.
        EXPECT_EQ (sample.frames.shared(), before.frames.shared()) << c.name << ": the copy given up, the audio as it was";
        EXPECT_EQ (sample.loopStart, before.loopStart) << c.name;

        auto whole = before;
        // Here a question is present but keeps answering no, which must not hinder the edit or
        // count as giving up.
        const core::SampleEditsStop never ([] { return false; });
        EXPECT_TRUE (c.edit (whole)) << c.name << ", not asked";
        EXPECT_FALSE (never.gaveUp()) << c.name;
    }
}
} // namespace sample_operations_test
