/*
 * Checks the onset detector on synthetic audio with clicks at known times. clickTrack makes the
 * sound, detect runs the detector with usual settings, and withinOneHop compares a returned slice
 * with the time of its click, allowing for the 512-frame grid that slices lie on. Further tests
 * cover the leading zero slice, the minimum gap, the limit on slices and input that gives no
 * slices, and then the small helpers for hops, smoothing and sensitivity.
 */
#include "engine/OnsetDetection.h"

#include <juce_core/juce_core.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace onset_detection_test
{
namespace
{

constexpr double rate = 44100.0;

/** Quiet noise (well above the silence gate) with a short decaying burst at each time. */
std::vector<float> clickTrack (double seconds, const std::vector<double>& clickTimes, float noiseLevel = 0.002f)
{
    // The fixed seed gives the same audio on each run, and two tracks of equal length with one
    // click apiece get the same burst shape.
    juce::Random random (42);
    std::vector<float> audio ((size_t) (seconds * rate));
    for (auto& v : audio)
        v = noiseLevel * (random.nextFloat() * 2.0f - 1.0f);

    for (auto t : clickTimes)
    {
        const auto at = (size_t) (t * rate);
        // The burst falls by a factor e every 60 frames, so after 400 frames it is near 0.001,
        // below the default noise. The second condition cuts off a burst that would run past the
        // end.
        for (size_t i = 0; i < 400 && at + i < audio.size(); ++i)
            audio[at + i] += 0.8f * std::exp (-(float) i / 60.0f) * (random.nextFloat() * 2.0f - 1.0f);
    }
    return audio;
}

/** The first 1024-frame analysis frame (in hops) that holds a click: its slice may be one hop
    earlier, where the smoothed flux already reaches the top of the normalised curve. */
std::int64_t hopHolding (double seconds)
{
    const auto frame = (std::int64_t) (seconds * rate);
    // Rounds (frame - 1023) / 512 up. For 0.25 s the frame is 11025 and the result 20: that
    // analysis frame spans 10240 to 11263, while number 19 ends at 10751. Clicks within the first
    // 1024 frames give 0.
    return std::max<std::int64_t> (0, (frame - 1023 + 511) / 512);
}

::testing::AssertionResult withinOneHop (std::int64_t slice, double clickSeconds)
{
    // For the click at 0.25 s this accepts 9728, 10240 and 10752; a slice off the 512 grid fails
    // however close it is.
    if (slice % 512 == 0 && std::abs (slice / 512 - hopHolding (clickSeconds)) <= 1)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "slice at " << slice << " for a click at frame " << (std::int64_t) (clickSeconds * rate);
}

std::vector<std::int64_t> detect (const std::vector<float>& audio, float threshold = 0.1f, double gap = 0.05)
{
    return engine::detectOnsets (audio.data(), (std::int64_t) audio.size(), rate, threshold, gap);
}

} // namespace

TEST (OnsetDetection, ClickTrackGivesASliceWithinOneHopOfEachClick)
{
    const std::vector<double> clicks { 0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 1.75 };
    const auto slices = detect (clickTrack (2.0, clicks));

    // The extra slice is the leading zero, so click i belongs to slice i + 1.
    ASSERT_EQ (slices.size(), clicks.size() + 1);
    EXPECT_EQ (slices[0], 0);
    for (size_t i = 0; i < clicks.size(); ++i)
        EXPECT_TRUE (withinOneHop (slices[i + 1], clicks[i])) << "click " << i;
}

TEST (OnsetDetection, OneClickInAQuietLoopGetsALeadingZero)
{
    const auto slices = detect (clickTrack (2.0, { 1.0 }));
    ASSERT_EQ (slices.size(), 2u);
    EXPECT_EQ (slices[0], 0);
    EXPECT_TRUE (withinOneHop (slices[1], 1.0));
}

TEST (OnsetDetection, EarlyFirstOnsetGetsNoLeadingZero)
{
    std::vector<float> audio ((size_t) rate, 0.0f);
    const auto withHits = clickTrack (1.0, { 0.018, 0.5 });
    // The click at 0.018 s is frame 793, shortly after the silence ends. An onset this early,
    // within about 25 ms (1102 frames), stands as the first slice with no zero put before it.
    std::copy (withHits.begin() + 700, withHits.end(), audio.begin() + 700);  // silence, then audio from frame 700
    const auto slices = detect (audio);
    ASSERT_FALSE (slices.empty());
    EXPECT_GT (slices[0], 0);
    EXPECT_LE (slices[0], 1102);
}

TEST (OnsetDetection, CloseHitsKeepOnlyTheEarlier)
{
    auto audio = clickTrack (2.0, { 1.0 });
    // The second hit comes 50 ms after the first, inside the 0.1 s gap. It is 1.2 times as loud,
    // so keeping the earlier one shows that order decides here and not strength. Its track has no
    // noise, so the sum keeps the noise level of the first.
    const auto later = clickTrack (2.0, { 1.05 }, 0.0f);
    for (size_t i = 0; i < audio.size(); ++i)
        audio[i] += 1.2f * later[i];

    const auto slices = detect (audio, 0.1f, 0.1);
    ASSERT_EQ (slices.size(), 2u);
    EXPECT_TRUE (withinOneHop (slices[1], 1.0));
}

TEST (OnsetDetection, ManyHitsKeepTheStrongest63InTimeOrder)
{
    std::vector<double> clicks;
    for (int i = 0; i < 100; ++i)
        clicks.push_back (0.1 + i * 0.15);
    // The hits are 0.15 s apart, so the 0.05 s gap removes none of them and the limit alone brings
    // 100 down to 63, plus the leading zero.
    const auto slices = detect (clickTrack (15.5, clicks), 0.1f, 0.05);

    ASSERT_EQ (slices.size(), 64u);
    EXPECT_EQ (slices[0], 0);
    EXPECT_TRUE (std::is_sorted (slices.begin(), slices.end()));
}

TEST (OnsetDetection, UnusableSoundsGiveNothing)
{
    // An empty result means that the sound was not analysed or held nothing, unlike the single
    // zero for a sound without onsets above the threshold. One sample short of a 1024-frame window
    // is too short, and 31 seconds is too long.
    EXPECT_TRUE (detect (std::vector<float> (1023, 0.1f)).empty());
    EXPECT_TRUE (detect (std::vector<float> ((size_t) (31 * rate), 0.1f)).empty());
    EXPECT_TRUE (detect (std::vector<float> (2047, 0.1f)).empty());          // three analysis frames
    EXPECT_TRUE (detect (std::vector<float> (44100, 0.0f)).empty());         // silence
    EXPECT_TRUE (engine::detectOnsets (nullptr, 44100, rate, 0.1f, 0.05).empty());

    // Four windows of 1024 at steps of 512 need 1024 + 3 * 512 = 2560 samples.
    const auto four = clickTrack (2560.0 / rate, { 0.03 });                  // four analysis frames are analysed
    EXPECT_FALSE (detect (four).empty());
}

TEST (OnsetDetection, AHighThresholdLeavesOnlyTheLeadingZero)
{
    const auto audio = clickTrack (2.0, { 0.5, 1.0, 1.5 });
    EXPECT_EQ (detect (audio, 1.0f), (std::vector<std::int64_t> { 0 }));
    // Raising the threshold may drop onsets but must not add them.
    EXPECT_LE (detect (audio, 0.5f).size(), detect (audio, 0.1f).size());
}

TEST (OnsetDetection, SecondsToHops)
{
    // 0.03 s is 2.58 hops and gives 3; 0.1 s is 8.61 and gives 9. Zero seconds still gives one
    // hop.
    EXPECT_EQ (engine::secondsToHops (0.03, 44100.0), 3);
    EXPECT_EQ (engine::secondsToHops (0.1, 44100.0), 9);
    EXPECT_EQ (engine::secondsToHops (0.0, 44100.0), 1);
}

TEST (OnsetDetection, SmoothingKeepsShortCurvesAndIsSymmetric)
{
    std::vector<float> tiny { 1.0f, 2.0f };
    engine::smoothOnsetCurve (tiny);
    EXPECT_EQ (tiny, (std::vector<float> { 1.0f, 2.0f }));

    std::vector<float> impulse (41, 0.0f);
    impulse[20] = 1.0f;
    engine::smoothOnsetCurve (impulse);
    // The peak must stay in place and spread evenly to both sides; a smoothing that leaned to one
    // side would move the slices in time.
    EXPECT_EQ (std::max_element (impulse.begin(), impulse.end()) - impulse.begin(), 20);
    EXPECT_NEAR (impulse[18], impulse[22], 1.0e-6f);
}

TEST (OnsetDetection, SensitivityMapsToAThresholdFallingToZero)
{
    // The threshold is half of (1 - sensitivity). Values outside 0 to 1 are clamped, so -3 acts as
    // 0 and 9 as 1, and NaN acts as the middle setting, 0.5.
    const std::pair<float, float> cases[] = { { 0.0f, 0.5f }, { 0.5f, 0.25f }, { 1.0f, 0.0f }, { -3.0f, 0.5f },
                                              { 9.0f, 0.0f }, { std::numeric_limits<float>::quiet_NaN(), 0.25f } };
    for (const auto& [sensitivity, threshold] : cases)
        EXPECT_FLOAT_EQ (engine::onsetThresholdForSensitivity (sensitivity), threshold) << sensitivity;
}
} // namespace onset_detection_test
