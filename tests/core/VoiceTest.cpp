/*
 * Checks voice playback down to single samples: pitch, loops, envelopes, LFOs, gain, and how
 * channels gain and lose their voices. Simple tests start a Voice directly on a shared sample.
 * Those about notes fill a Song, build a snapshot from it and go through a render context, where
 * startNote plays a live note and triggerNote one that belongs to a channel; the song must be
 * complete before its snapshot is built. The last tests compare the usual rendering with an exact
 * sample-by-sample one, in sound and in the state left behind.
 */
#include "EngineTestHelpers.h"
#include "engine/Voice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace voice_test
{
using enginetest::makeInstrument;
using enginetest::makeSample;

namespace
{

// Callers hand the result straight to Voice::start without keeping it, so the voice's own share
// has to keep the sample alive.
engine::SharedSample share (const core::Sample& s)
{
    return std::make_shared<const engine::SnapshotSample> (s);
}

// A null buffer makes render skip that side. Other tests pass null for both to move the voice on
// without keeping the sound.
std::vector<float> renderMono (engine::Voice& v, int count)
{
    std::vector<float> out ((size_t) count, 0.0f);
    v.render (out.data(), nullptr, count);
    return out;
}

} // namespace

TEST (Voice, RootNoteReproducesTheSampleAfterTheAttack)
{
    enginetest::TestRenderer r;
    core::Song song;
    song.instruments.push_back (makeInstrument (makeSample (2000)));
    r.snapshot = engine::buildSongSnapshot (song);
    auto ctx = r.context();

    auto* v = ctx.startNote (0, 60, 1.0f, 0, 0);
    ASSERT_NE (v, nullptr);
    EXPECT_EQ (v->step, 1.0);
    // Removes the pan factor, so the output can be compared with the bare frames.
    v->panLeft = v->panRight = 1.0f;

    std::vector<float> left (1500, 0.0f), right (1500, 0.0f);
    v->render (left.data(), right.data(), 1500);
    const auto& frames = r.snapshot.instruments[0].samples[0]->frames;
    // The attack rises over 256 samples: sample 0 is silent, sample 128 is at half, and sample 256
    // has the full frame.
    for (int i = 0; i < 256; ++i)
        EXPECT_FLOAT_EQ (left[(size_t) i], frames[(size_t) i] * (float) i / 256.0f);
    // At step 1.0 the position lands on whole frames, so interpolation adds nothing and the match
    // can be exact.
    for (int i = 256; i < 1500; ++i)
        ASSERT_EQ (left[(size_t) i], frames[(size_t) i]) << i;
    EXPECT_EQ (left, right);
}

TEST (Voice, PitchRatioFollowsKeyTrackingAndRates)
{
    auto s = makeSample (10, 22050.0);
    engine::SnapshotSample tracked (s);
    // Key 72 is an octave above the root, which doubles the pitch, while a 22050 Hz sample on a
    // 44100 Hz output halves it: 2 × 0.5 = 1.
    EXPECT_DOUBLE_EQ (engine::pitchRatio (tracked, 72, 44100.0, 0, 0), 1.0);
    EXPECT_DOUBLE_EQ (engine::pitchRatio (tracked, 72, 22050.0, 0, 0), 2.0);
    // The last argument is in semitones, and 0.0625 * 16 is one of them.
    EXPECT_DOUBLE_EQ (engine::pitchRatio (tracked, 60, 22050.0, 0, 0.0625 * 16), std::exp2 (1.0 / 12.0));
    s.keyTracking = false;
    // Without key tracking the key drops out and the ratio of the two rates remains.
    EXPECT_DOUBLE_EQ (engine::pitchRatio (engine::SnapshotSample (s), 72, 44100.0, 0, 0), 0.5);
}

TEST (Voice, UnloopedSampleReleasesAtItsEndHoldingTheLastFrame)
{
    engine::Voice v;
    v.start (share (makeSample (1000)), 1.0, 1.0f, 1.0f, 1.0f);
    int samples = 0;
    std::vector<float> out (1, 0.0f);
    // One sample a call, so the count gives the exact length. The limit of 5000 ends the test if
    // the voice does not.
    while (v.render (out.data(), nullptr, 1) && samples < 5000)
        ++samples;
    // 1000 frames at step 1.0, then a release of 256 samples on the last frame.
    EXPECT_EQ (samples, 1000 + 256);
    EXPECT_FALSE (v.active);
}

TEST (Voice, PingPongLoopStaysInsideItsRange)
{
    auto s = makeSample (300);
    s.loopType = 2;
    s.loopStart = 100;
    s.loopEnd = 200;
    engine::Voice v;
    // With a step of 1.7 the turns fall between frames and the overshoot has to be reflected: 118
    // steps reach 200.6, which becomes 199.4.
    v.start (share (s), 1.7, 1.0f, 1.0f, 1.0f);
    bool sawBackward = false;
    for (int i = 0; i < 2000; ++i)
    {
        v.render (nullptr, nullptr, 1);
        // Positions below 100 are right until the voice enters the loop, after 59 samples (59 ×
        // 1.7 = 100.3).
        if (i > 200)
        {
            ASSERT_GE (v.position, 100.0);
            ASSERT_LE (v.position, 200.0);
        }
        sawBackward = sawBackward || ! v.forward;
    }
    EXPECT_TRUE (sawBackward);
    EXPECT_TRUE (v.active);
}

TEST (Voice, PingPongLoopPlaysTheStartOfItsSampleFirst)
{
    auto s = makeSample (300);
    s.loopType = 2;
    s.loopStart = 100;
    s.loopEnd = 200;
    engine::Voice v;
    v.start (share (s), 1.0, 1.0f, 1.0f, 1.0f);
    v.render (nullptr, nullptr, 50);
    EXPECT_EQ (v.position, 50.0) << "the frames before the loop play once";
    v.render (nullptr, nullptr, 60);
    EXPECT_EQ (v.position, 110.0);
    // From 110, 90 samples reach the loop's end at 200, and the other 10 lead back to 190.
    v.render (nullptr, nullptr, 100);
    EXPECT_EQ (v.position, 190.0);
    EXPECT_FALSE (v.forward);
}

TEST (Voice, ForwardLoopWraps)
{
    auto s = makeSample (300);
    s.loopType = 1;
    s.loopStart = 100;
    s.loopEnd = 200;
    engine::Voice v;
    v.start (share (s), 1.0, 1.0f, 1.0f, 1.0f);
    // 200 samples reach the loop's end, which wraps to 100, and 50 more lead to 150.
    v.render (nullptr, nullptr, 250);
    EXPECT_EQ (v.position, 150.0);
    v.ignoreLoop = 1;   // a one-shot plays through to the end
    // 150 frames remain up to the sample's end, then 256 samples of release and one more to
    // finish.
    v.render (nullptr, nullptr, 150 + 256 + 1);
    EXPECT_FALSE (v.active);
}

TEST (Voice, NearestFrameSkipsInterpolation)
{
    auto s = makeSample (100);
    engine::Voice v;
    // Step 0.0 keeps the position still, so both renders read the same place.
    v.start (share (s), 0.0, 1.0f, 1.0f, 1.0f);
    v.attackRemaining = 0;
    // Without interpolation the position is cut down and not rounded: 10.7 gives frame 10. With
    // it, the value lies 0.7 of the way to frame 11.
    v.position = 10.7;
    v.nearestFrame = 1;
    EXPECT_EQ (renderMono (v, 1)[0], s.frames[10]);
    v.nearestFrame = 0;
    EXPECT_FLOAT_EQ (renderMono (v, 1)[0], s.frames[10] + (s.frames[11] - s.frames[10]) * 0.7f);
}

TEST (Voice, EnvelopeSustainHoldsUntilKeyOffThenFadesOut)
{
    engine::SnapshotEnvelope env;
    env.enabled = 1;
    env.points = { { 0, 0.0f }, { 10, 1.0f }, { 20, 0.5f } };
    env.sustainEnabled = 1;
    env.sustainPoint = 1;

    double pos = 0.0;
    // evaluateEnvelope returns the value at the position and then moves it on, so the first call
    // reads 0 and the second reads 2.5, a quarter of the way up to the point at 10.
    EXPECT_FLOAT_EQ (engine::evaluateEnvelope (env, pos, true, 2.5), 0.0f);
    EXPECT_FLOAT_EQ (engine::evaluateEnvelope (env, pos, true, 2.5), 0.25f);
    pos = 10.0;
    for (int i = 0; i < 10; ++i)
        EXPECT_FLOAT_EQ (engine::evaluateEnvelope (env, pos, true, 2.5), 1.0f);
    EXPECT_EQ (pos, 10.0) << "the sustain point holds the position";
    // With the key let go, this call reads the sustain point and moves on to 15. The next one
    // reads halfway between 1.0 and 0.5.
    engine::evaluateEnvelope (env, pos, false, 5.0);
    EXPECT_FLOAT_EQ (engine::evaluateEnvelope (env, pos, false, 5.0), 0.75f);
    pos = 100.0;
    EXPECT_FLOAT_EQ (engine::evaluateEnvelope (env, pos, false, 5.0), 0.5f) << "the last value holds";
}

TEST (Voice, EnvelopeLoopWrapsBetweenItsPoints)
{
    engine::SnapshotEnvelope env;
    env.enabled = 1;
    env.points = { { 0, 0.0f }, { 10, 1.0f }, { 20, 0.0f } };
    env.loopEnabled = 1;
    env.loopStart = 1;
    env.loopEnd = 2;

    // 25 is 5 past the loop's end at 20, so it wraps to 15, halfway down the falling line. The
    // step of 1.0 then leaves 16.
    double pos = 25.0;
    EXPECT_FLOAT_EQ (engine::evaluateEnvelope (env, pos, true, 1.0), 0.5f);
    EXPECT_DOUBLE_EQ (pos, 16.0);
}

TEST (Voice, FadeoutEndsTheNoteAfterKeyOff)
{
    auto s = makeSample (100);
    s.loopType = 1;
    s.loopStart = 0;
    s.loopEnd = 100;
    core::Song song;
    auto inst = makeInstrument (s);
    // The envelope is flat at 1.0, so the drop in level after key off comes from the fadeout
    // alone.
    inst.volumeEnvelope.enabled = true;
    inst.volumeEnvelope.points = { { 0, 1.0f }, { 4, 1.0f } };
    inst.volumeEnvelope.sustainEnabled = true;
    inst.volumeEnvelope.sustainPoint = 1;
    inst.fadeout = 1024;
    song.instruments.push_back (inst);

    enginetest::TestRenderer r;
    r.snapshot = engine::buildSongSnapshot (song);
    auto ctx = r.context();

    ASSERT_EQ (ctx.triggerNote (0, 60, 1, 255), engine::RenderContext::NoteStart::started);
    auto* v = ctx.voiceOf (0);
    ASSERT_NE (v, nullptr);
    // A tick lasts 2.5 / 120 s, which is 918.75 samples at 44100 Hz.
    const double ticksPerSample = 120.0 / (44100.0 * 2.5);
    // 1024 / 32768 takes 1/32 off the level per tick, so the note lasts 32 ticks or 29400 samples.
    EXPECT_FLOAT_EQ (v->fadeoutStep, (float) (1024.0 / 32768.0 * ticksPerSample));

    v->render (nullptr, nullptr, 44100);
    EXPECT_TRUE (v->active) << "a held note sits on its sustain";
    v->keyOff();
    EXPECT_FALSE (v->releasing) << "an envelope note fades out instead of ramping";

    int samples = 0;
    while (v->render (nullptr, nullptr, 1) && samples < 100000)
        ++samples;
    const double expected = 1.0 / v->fadeoutStep;   // 32 ticks of 2.5 / 120 s
    EXPECT_NEAR (samples, expected, expected * 0.005);   // float steps drift a little

    // A live note of the same instrument fades at half the speed.
    auto* live = ctx.startNote (0, 60, 1.0f, 0, 0);
    ASSERT_NE (live, nullptr);
    // The doubled divisor makes it 64 ticks.
    EXPECT_FLOAT_EQ (live->fadeoutStep, (float) (1024.0 / 65536.0 * ticksPerSample));
}

TEST (Voice, KeyOffWithoutEnvelopeRampsOrFadesByStyle)
{
    // Far longer than the 1000 samples rendered below, so a voice that stops was stopped by the
    // key off and not by the sample's end.
    auto s = makeSample (100000);
    core::Song song;
    song.instruments.push_back (makeInstrument (s));

    for (auto style : { core::ModuleStyle::Quor, core::ModuleStyle::Authentic })
    {
        // The style has to be set before the snapshot is built, as the voices take it from there.
        song.moduleStyle = style;
        enginetest::TestRenderer r;
        r.snapshot = engine::buildSongSnapshot (song);
        auto ctx = r.context();
        ASSERT_EQ (ctx.triggerNote (0, 60, 1, 255), engine::RenderContext::NoteStart::started);
        auto* v = ctx.voiceOf (0);
        v->keyOff();
        v->render (nullptr, nullptr, 1000);
        // Fadeout 0 in the Authentic style leaves the note sounding.
        EXPECT_EQ (v->active != 0, style == core::ModuleStyle::Authentic);
    }
}

TEST (Voice, NativeLoopStartIsWhereCellsAndLiveNotesBegin)
{
    auto s = makeSample (5000);
    s.loopType = 1;
    s.loopStart = 1000;
    s.loopEnd = 4000;
    core::Song song;
    song.instruments.push_back (makeInstrument (s));
    enginetest::TestRenderer r;
    r.snapshot = engine::buildSongSnapshot (song);
    auto ctx = r.context();

    // triggerNote takes the channel first and counts instruments from 1, while startNote takes the
    // index 0 for the same instrument.
    ASSERT_EQ (ctx.triggerNote (0, 60, 1, 255), engine::RenderContext::NoteStart::started);
    EXPECT_EQ (ctx.voiceOf (0)->position, 1000.0);
    ctx.voiceOf (0)->render (nullptr, nullptr, 10);
    ctx.retrigger (0);
    EXPECT_EQ (ctx.voiceOf (0)->position, 0.0) << "an in-place retrigger starts at frame 0";

    // A start frame of 0 stands for none given, and the note begins at the loop start. The last
    // argument asks for a one-shot, which ignores the loop and so begins at frame 0. An explicit
    // offset such as 2500 is taken as it is.
    auto* live = ctx.startNote (0, 60, 1.0f, 0, 0);
    EXPECT_EQ (live->position, 1000.0);
    auto* oneShot = ctx.startNote (0, 60, 1.0f, 0, 1);
    EXPECT_EQ (oneShot->position, 0.0);
    EXPECT_EQ (oneShot->ignoreLoop, 1);
    auto* offset = ctx.startNote (0, 60, 1.0f, 2500, 0);
    EXPECT_EQ (offset->position, 2500.0);
}

TEST (Voice, RetriggerCrossfadesWithoutAClick)
{
    auto s = makeSample (20000);
    for (size_t i = 0; i < s.frames.size(); ++i)
        s.frames.edit()[i] = 0.8f * std::sin (0.01f * (float) i);
    engine::Voice v;
    v.start (share (s), 1.0, 1.0f, 1.0f, 1.0f);
    std::vector<float> out (4000, 0.0f);
    v.render (out.data(), nullptr, 3000);
    v.restartInPlace();
    v.render (out.data() + 3000, nullptr, 1000);

    float biggestJump = 0.0f;
    // The range covers the restart at sample 3000 and the 256 samples of fade after it.
    // Neighbouring samples of the sine differ by at most 0.008, while a bare restart would jump
    // from about -0.79 to 0.
    for (size_t i = 2990; i < 3300; ++i)
        biggestJump = std::max (biggestJump, std::abs (out[i] - out[i - 1]));
    EXPECT_LT (biggestJump, 0.05f);
}

TEST (Voice, CellVolumeAndTrackVolumeMakeTheGain)
{
    core::Song song;
    song.addTrack ("t");
    song.tracks[0].defaultVolume = 64;
    song.instruments.push_back (makeInstrument (makeSample (100)));
    enginetest::TestRenderer r;
    r.snapshot = engine::buildSongSnapshot (song);
    auto ctx = r.context();

    // The cell's 0x40 gives 64/127 and the track's 64 gives the same again, so the target is about
    // 0.254.
    ctx.triggerNote (0, 60, 1, 0x40);
    EXPECT_FLOAT_EQ (ctx.voiceOf (0)->targetVolume, 64.0f / 127.0f * 64.0f / 127.0f);
    ctx.triggerNote (0, 60, 1, 0x90);
    EXPECT_FLOAT_EQ (ctx.voiceOf (0)->targetVolume, 64.0f / 127.0f) << "0x90 plays as 0x7F";
    EXPECT_FLOAT_EQ (r.channels[0].volume, 64.0f / 127.0f);
}

// A channel's hold on a voice ends when the voice is handed to another note: voiceOf then gives
// null, so the channel cannot steer a note that is not its own. The 100 frames and their release
// are over well within the 1000 samples rendered first.
TEST (Voice, ChannelLosesAVoiceTakenByAnotherNote)
{
    core::Song song;
    song.instruments.push_back (makeInstrument (makeSample (100)));
    enginetest::TestRenderer r;
    r.snapshot = engine::buildSongSnapshot (song);
    auto ctx = r.context();

    ctx.triggerNote (0, 60, 1, 255);
    auto* first = ctx.voiceOf (0);
    ASSERT_NE (first, nullptr);
    first->render (nullptr, nullptr, 1000);   // finishes and frees itself
    ASSERT_FALSE (first->active);

    auto* live = ctx.startNote (0, 48, 1.0f, 0, 0);
    ASSERT_EQ (live, first) << "the finished voice is the first free one";
    EXPECT_EQ (ctx.voiceOf (0), nullptr) << "channel 0 no longer owns it";

    ctx.triggerNote (1, 60, 1, 255);
    ctx.retrigger (0);   // starts a fresh voice for channel 0 instead of restarting the live note
    EXPECT_NE (ctx.voiceOf (0), live);
    EXPECT_EQ (live->position, 0.0);
}

TEST (Voice, FullPoolDropsTheNote)
{
    core::Song song;
    song.instruments.push_back (makeInstrument (makeSample (100)));
    enginetest::TestRenderer r;
    r.snapshot = engine::buildSongSnapshot (song);
    auto ctx = r.context();
    // Live notes fill the pool. A further note is dropped and takes no sounding voice away, and
    // its channel is left without one.
    for (int i = 0; i < engine::numVoices; ++i)
        ASSERT_NE (ctx.startNote (0, 60, 1.0f, 0, 0), nullptr);
    EXPECT_EQ (ctx.triggerNote (0, 60, 1, 255), engine::RenderContext::NoteStart::dropped);
    EXPECT_EQ (ctx.voiceOf (0), nullptr);
    // There is no instrument 9, and that is reported even while the pool is full.
    EXPECT_EQ (ctx.triggerNote (0, 60, 9, 255), engine::RenderContext::NoteStart::noSample);
}

TEST (Voice, LfoShapes)
{
    // Phases run from 0 to 1. Shape 0 is a sine with its peak at a quarter, and shape 3 is the
    // same sine upside down.
    EXPECT_NEAR (engine::lfoValue (0.25f, 0), 1.0f, 1e-6f);
    EXPECT_NEAR (engine::lfoValue (0.25f, 3), -1.0f, 1e-6f);
    // Shape 1 falls in a straight line from 1 at phase 0, as 1 - 2 * phase: 0.75 gives -0.5.
    EXPECT_EQ (engine::lfoValue (0.0f, 1), 1.0f);
    EXPECT_EQ (engine::lfoValue (0.75f, 1), -0.5f);
    // Shape 2 is a square that changes sign exactly at 0.5.
    EXPECT_EQ (engine::lfoValue (0.49f, 2), 1.0f);
    EXPECT_EQ (engine::lfoValue (0.5f, 2), -1.0f);
}

TEST (Voice, AutoVibratoAndEnvelopeFromTheInstrument)
{
    auto inst = makeInstrument (makeSample (100));
    // The 10, 32 and 64 come back below as sweep, depth and rate. Depth 32 becomes 0.5, and a
    // sweep of 10 ticks at 918.75 samples a tick becomes 9187 samples, cut to a whole number.
    inst.autoVibrato = { 0, 10, 32, 64 };
    inst.panEnvelope.enabled = true;
    inst.panEnvelope.points = { { 0, 0.5f } };
    core::Song song;
    song.instruments.push_back (inst);
    enginetest::TestRenderer r;
    r.snapshot = engine::buildSongSnapshot (song);
    auto ctx = r.context();
    ctx.triggerNote (0, 60, 1, 255);
    const auto* v = ctx.voiceOf (0);
    const double tps = 120.0 / (44100.0 * 2.5);
    EXPECT_FLOAT_EQ (v->autoVibratoDepth, 0.5f);
    EXPECT_FLOAT_EQ (v->autoVibratoRate, (float) (64 * tps / 16384.0));
    EXPECT_EQ (v->autoVibratoSweep, (int) (10 / tps));
    EXPECT_EQ (v->panEnvelopeOn, 1);
    // Read before anything is rendered: the envelope's value at position 0 is in place from the
    // start of the note.
    EXPECT_EQ (v->panEnvelopeValue, 0.5f);
}

TEST (Voice, SineVibratoRendersAsTheExactFormWithinItsLastBits)
{
    // The usual form works out a sine LFO's pitch factors in vector blocks, the exact form with
    // the library sample by sample. Positions add every step up, so a factor off in its last bit
    // here and there would drift: a bright looped sample must render within -110 dBFS of the
    // exact form over ten seconds, and the LFO's phase must end where it does there. Slow and
    // fast, shallow and deep, upright and inverted.
    struct Case { float depth, hertz; std::uint8_t waveform; };
    const Case cases[] = {
        { 0.25f, 5.0f, 0 }, { 0.5f, 0.1f, 0 }, { 2.0f, 6.0f, 3 }, { 8.0f, 3.0f, 0 },
        { 0.05f, 12.0f, 3 }, { 4.0f, 40.0f, 0 }, { 12.0f, 400.0f, 0 },
    };

    auto sample = makeSample (4000);
    for (int i = 0; i < 4000; ++i)
        sample.frames.edit()[(size_t) i] = 0.9f * std::sin (1.3f * (float) i);   // a few frames a period: positions show
    sample.loopType = 1;
    sample.loopStart = 100;
    sample.loopEnd = 4000;
    core::Song song;
    song.instruments.push_back (makeInstrument (sample));
    enginetest::TestRenderer r;
    r.snapshot = engine::buildSongSnapshot (song);
    const int count = 441000;

    for (const auto& c : cases)
    {
        std::vector<float> rendered[2];
        float phases[2] {};
        for (int exact = 0; exact < 2; ++exact)
        {
            auto ctx = r.context();
            // Key 67 is seven semitones above the root, a step of about 1.498 before vibrato, so
            // the positions fall between frames.
            auto* v = ctx.startNote (0, 67, 1.0f, 0, 0);
            ASSERT_NE (v, nullptr);
            v->vibratoDepth = c.depth;
            // The rate is in cycles per sample.
            v->vibratoRate = c.hertz / 44100.0f;
            v->vibratoWaveform = c.waveform;
            v->vibratoPhase = 0.3f;
            rendered[exact].assign ((size_t) count, 0.0f);
            // The last argument selects the exact form; pass 0 is the usual one.
            v->render (rendered[exact].data(), nullptr, count, exact != 0);
            phases[exact] = v->vibratoPhase;
        }

        float peak = 0.0f;
        for (size_t i = 0; i < (size_t) count; ++i)
            peak = std::max (peak, std::abs (rendered[0][i] - rendered[1][i]));
        // The limit is about 3.2e-6 of full scale. The phases below have to match to the bit.
        EXPECT_LE (peak, std::pow (10.0f, -110.0f / 20.0f)) << c.depth << " semitones at " << c.hertz << " Hz";
        EXPECT_EQ (phases[0], phases[1]) << c.depth << " semitones at " << c.hertz << " Hz";
    }
}

TEST (Voice, EnvelopeLinesRenderAsTheExactFormWithinItsLastBits)
{
    // The usual form steps the volume and pan envelopes along their straight lines; the exact
    // form evaluates them each sample. Rising, falling and looping lines, the sustain and the
    // fadeout after the key is let go: within -110 dBFS of the exact form on both sides, with the
    // envelopes' positions where the exact form leaves them.
    auto sample = makeSample (4000);
    for (int i = 0; i < 4000; ++i)
        sample.frames.edit()[(size_t) i] = 0.9f * std::sin (0.05f * (float) i);
    sample.loopType = 1;
    sample.loopEnd = 4000;
    auto instrument = makeInstrument (sample);
    instrument.volumeEnvelope.enabled = true;
    instrument.volumeEnvelope.points = { { 0, 0.0f }, { 3, 1.0f }, { 17, 0.05f }, { 40, 0.8f }, { 90, 0.3f } };
    instrument.volumeEnvelope.sustainEnabled = true;
    instrument.volumeEnvelope.sustainPoint = 4;
    instrument.volumeEnvelope.loopEnabled = true;
    instrument.volumeEnvelope.loopStart = 2;
    instrument.volumeEnvelope.loopEnd = 3;
    instrument.panEnvelope.enabled = true;
    instrument.panEnvelope.points = { { 0, 0.0f }, { 7, 1.0f }, { 25, 0.2f }, { 60, 0.9f } };
    instrument.panEnvelope.loopEnabled = true;
    instrument.panEnvelope.loopEnd = 3;
    core::Song song;
    song.instruments.push_back (instrument);
    enginetest::TestRenderer r;
    r.snapshot = engine::buildSongSnapshot (song);
    // At 918.75 samples a tick, the held part lasts about 217 ticks, enough for the pan loop to
    // come round several times, and the released part about 108.
    const int held = 200000, released = 100000;

    std::vector<float> left[2], right[2];
    double volumePositions[2] {}, panPositions[2] {};
    for (int exact = 0; exact < 2; ++exact)
    {
        auto ctx = r.context();
        auto* v = ctx.startNote (0, 60, 1.0f, 0, 0);
        ASSERT_NE (v, nullptr);
        ASSERT_TRUE (v->volumeEnvelopeOn && v->panEnvelopeOn);
        left[exact].assign ((size_t) (held + released), 0.0f);
        right[exact].assign ((size_t) (held + released), 0.0f);
        v->render (left[exact].data(), right[exact].data(), held, exact != 0);
        // Both passes let go at the same sample, so their envelopes are compared over the same
        // path.
        v->keyOff();
        v->render (left[exact].data() + held, right[exact].data() + held, released, exact != 0);
        volumePositions[exact] = v->volumeEnvelopePosition;
        panPositions[exact] = v->panEnvelopePosition;
    }

    float peak = 0.0f;
    for (size_t i = 0; i < left[0].size(); ++i)
        peak = std::max ({ peak, std::abs (left[0][i] - left[1][i]), std::abs (right[0][i] - right[1][i]) });
    EXPECT_LE (peak, std::pow (10.0f, -110.0f / 20.0f));
    // The levels may differ within the limit, but the positions must be equal: rendering goes on
    // from them, and a difference would carry into later calls.
    EXPECT_EQ (volumePositions[0], volumePositions[1]);
    EXPECT_EQ (panPositions[0], panPositions[1]);
}

TEST (Voice, TremoloInTheUsualFormGivesTheExactFormsSamples)
{
    // The usual form takes the tremolo's shape a chunk at a time; every shape, across the
    // phase's wrap and while the volume still ramps to its target, must give the same bits as
    // the sample-by-sample form, and leave the phase and the volume where it does.
    core::Song song;
    song.instruments.push_back (makeInstrument (makeSample (3000)));
    // Set on the song before the snapshot is built; the loop keeps the 3000 frames sounding for
    // all 20000 samples.
    song.instruments[0].samples[0].loopType = 1;
    song.instruments[0].samples[0].loopEnd = 3000;
    enginetest::TestRenderer r;
    r.snapshot = engine::buildSongSnapshot (song);
    const int count = 20000;

    for (std::uint8_t waveform = 0; waveform < 4; ++waveform)
    {
        std::vector<float> rendered[2];
        float phases[2] {}, volumes[2] {};
        for (int exact = 0; exact < 2; ++exact)
        {
            auto ctx = r.context();
            auto* v = ctx.startNote (0, 60, 1.0f, 0, 0);
            ASSERT_NE (v, nullptr);
            // The volume moves by at most 1/64 a sample, so the way from 0.2 to 0.8 takes about 39
            // samples and overlaps the tremolo.
            v->volume = 0.2f;
            v->targetVolume = 0.8f;
            v->tremoloDepth = 0.3f;
            v->tremoloRate = 6.0f / 44100.0f;
            // Close to the end of the cycle: at 6 Hz the phase wraps after about 221 samples.
            v->tremoloPhase = 0.97f;
            v->tremoloWaveform = waveform;
            rendered[exact].assign ((size_t) count, 0.0f);
            v->render (rendered[exact].data(), nullptr, count, exact != 0);
            phases[exact] = v->tremoloPhase;
            volumes[exact] = v->volume;
        }
        // Compared for equality, where the vibrato and envelope tests allow a small difference.
        EXPECT_EQ (rendered[0], rendered[1]) << "waveform " << (int) waveform;
        EXPECT_EQ (phases[0], phases[1]) << "waveform " << (int) waveform;
        EXPECT_EQ (volumes[0], volumes[1]) << "waveform " << (int) waveform;
    }
}

TEST (Voice, OneChannelFramesMixAsReadOneByOne)
{
    // A one-channel voice at the nearest frame or interpolated, rendered in calls of several sizes
    // on top of what the buffers hold, must give each sample as the plain loop does: the position
    // moved on one step at a time (wrapping or turning at the loop), the frame there (or the
    // interpolation towards the next, the last frame standing in past the end) times the gain and
    // then the pan, added to the side; the gain ramping to its volume and in from the attack where
    // those run. Steps below, at and above a frame, either way through a ping-pong loop, loops
    // shorter than a step or a few, positions crossing a power of two, close to the sample's end
    // and far into a long sample. A note let go that fades out takes the voice's chunks with
    // their fadeout levels, a chunk longer than the positions its readers keep at once.
    struct Case { int frames; std::uint8_t loopType; std::uint32_t loopStart, loopEnd; double start, step; bool forward;
                  float startVolume; bool attack; float fadeStep = 0.0f; };
    const Case cases[] = {
        { 3440, 0, 0, 0, 0.0, 0.37, true, 0.7f, false },            // through to near the end
        { 9000, 0, 0, 0, 1000.3, 0.77, true, 0.7f, false },         // crosses 1024, 2048 and 4096
        { 3000, 1, 0, 3000, 10.0, 0.5, true, 0.7f, false },
        { 300, 1, 100, 132, 0.0, 0.7104, true, 0.7f, false },       // a short chip loop
        { 300, 1, 100, 102, 0.0, 0.7104, true, 0.7f, false },       // a loop of two frames
        { 300, 1, 2, 290, 5.5, 2.31, true, 0.7f, false },           // frames too far apart for a window
        { 300, 1, 40, 42, 5.5, 2.31, true, 0.7f, false },           // a loop shorter than a step
        { 400, 2, 50, 350, 340.0, 0.83, false, 0.7f, false },       // ping-pong, going backwards first
        { 400, 2, 10, 30, 0.0, 1.0, true, 0.7f, false },
        { 400, 2, 10, 13, 0.0, 0.45, true, 0.7f, false },
        { 2000000, 1, 0, 2000000, 1048000.25, 0.2468, true, 0.7f, false },
        { 5000, 1, 0, 5000, 3.0, 1.0e-13, true, 0.7f, false },      // a step lost in the sum
        { 3000, 1, 0, 3000, 0.0, 0.37, true, 0.7f, true },          // attack
        { 3000, 1, 0, 3000, 10.0, 0.61, true, 0.1f, true },         // attack and a volume ramp
        { 9000, 0, 0, 0, 1000.3, 0.77, true, 0.0f, false },         // a volume ramp across 1024
        { 9000, 0, 0, 0, 1000.3, 0.77, true, 0.7f, false, 1.0e-5f },            // fading out
        { 300, 1, 100, 132, 0.0, 0.7104, true, 0.7f, false, 1.0e-5f },
        { 400, 2, 10, 30, 0.0, 1.0, true, 0.7f, false, 3.0e-5f },
        { 3000, 1, 0, 3000, 10.0, 0.61, true, 0.1f, true, 2.0e-5f },
    };
    // The sizes add up to 9273 samples. The cases without a loop must still be sounding after
    // that: 9273 × 0.37 ends at about 3431 of 3440 frames. Longer calls or larger steps need
    // longer samples.
    const int callSizes[] = { 1000, 37, 4096, 5, 333, 16, 1023, 2048, 15, 700 };
    // The seed is fixed, so a failure can be repeated. Random frames differ widely from their
    // neighbours, so a position off by one frame shows at once.
    std::mt19937 random (59);
    std::uniform_real_distribution<float> value (-1.0f, 1.0f);

    for (const bool nearest : { true, false })
    for (const auto& c : cases)
    {
        auto s = makeSample (c.frames);
        for (auto& f : s.frames.edit())
            f = value (random);
        s.loopType = c.loopType;
        s.loopStart = c.loopStart;
        s.loopEnd = c.loopEnd;
        const auto shared = share (s);
        engine::Voice v;
        v.start (shared, c.step, 0.7f, 0.6f, 0.45f);
        // These fields are set after start, which would otherwise overwrite them with its own
        // starting values.
        v.attackRemaining = c.attack ? engine::declickSamples : 0;
        v.volume = c.startVolume;
        v.nearestFrame = nearest ? 1 : 0;
        v.position = c.start;
        v.forward = c.forward ? 1 : 0;
        // Puts the voice in the state of a released note that fades out, with the level still
        // full.
        if (c.fadeStep > 0.0f)
        {
            v.fadeOnRelease = 1;
            v.keyHeld = 0;
            v.fadeoutStep = c.fadeStep;
            v.fadeoutLevel = 1.0f;
        }

        int total = 0;
        for (int size : callSizes)
            total += size;
        std::vector<float> left ((size_t) total), right ((size_t) total);
        // The buffers start with values other than silence, so a render that overwrites them
        // instead of adding shows up.
        for (size_t k = 0; k < left.size(); ++k)
            left[k] = right[k] = 0.001f * (float) (k % 97);
        auto expectedLeft = left, expectedRight = right;

        int at = 0;
        for (int size : callSizes)
        {
            ASSERT_TRUE (v.render (left.data() + at, right.data() + at, size));
            at += size;
        }

        // The plain loop that the voice is measured against. The results are compared for
        // equality, so the order of the float operations and the casts matters here: an equivalent
        // formula that rounds differently would fail the test.
        double pos = c.start;
        bool forward = c.forward;
        float volume = c.startVolume, lastGain = 0.0f, lastFrame = 0.0f, level = 1.0f;
        int attack = c.attack ? engine::declickSamples : 0;
        const double loopStart = c.loopStart, loopEnd = c.loopEnd;
        for (size_t k = 0; k < expectedLeft.size(); ++k)
        {
            volume += std::clamp (0.7f - volume, -1.0f / 64.0f, 1.0f / 64.0f);
            float gain = volume * 1.0f;   // the channel's volume
            // The first sample of the attack is multiplied by 0, and the full gain comes after
            // declickSamples samples.
            if (attack > 0)
                gain *= (float) (engine::declickSamples - attack--) / (float) engine::declickSamples;
            // The level drops before it is used, so the first faded sample already has 1 -
            // fadeStep.
            if (c.fadeStep > 0.0f)
            {
                level = std::max (level - c.fadeStep, 0.0f);
                gain *= level;
            }
            // The clamp keeps the index inside the sample, and the neighbour for interpolation
            // stops at the last frame too.
            const auto i0 = (size_t) std::clamp (pos, 0.0, (double) (c.frames - 1));
            float frame = s.frames[i0];
            if (! nearest)
                frame += (s.frames[std::min (i0 + 1, (size_t) c.frames - 1)] - frame) * (float) (pos - (double) i0);
            lastFrame = frame;
            lastGain = gain;
            expectedLeft[k] += gain * frame * 0.6f;
            expectedRight[k] += gain * frame * 0.45f;
            pos += forward ? c.step : -c.step;
            // fmod handles a step longer than the loop. In the loop 40..42, going from 41.9 by
            // 2.31 gives 44.21; the overshoot of 2.21 is reduced to 0.21, and the position becomes
            // 40.21.
            if (c.loopType == 1 && pos >= loopEnd)
                pos = std::fmod (pos - loopEnd, loopEnd - loopStart) + loopStart;
            // The start turns a voice back only when it is moving backwards, so the frames before
            // the loop still play on the way in. In the loop 10..13, 9.75 is reflected to 10.25.
            // The clamp holds the position inside when an overshoot is longer than the loop.
            if (c.loopType == 2 && ! forward && pos <= loopStart)
            {
                forward = true;
                pos = std::clamp (2.0 * loopStart - pos, loopStart, loopEnd);
            }
            else if (c.loopType == 2 && forward && pos >= loopEnd)
            {
                forward = false;
                pos = std::clamp (2.0 * loopEnd - pos, loopStart, loopEnd);
            }
        }
        const std::string what = std::string (nearest ? "nearest" : "interpolated") + " loop " + std::to_string (c.loopStart) + ".." + std::to_string (c.loopEnd) + " start "
                               + std::to_string (c.start) + " step " + std::to_string (c.step);
        for (size_t k = 0; k < left.size(); ++k)
        {
            ASSERT_EQ (left[k], expectedLeft[k]) << what << " at " << k;
            ASSERT_EQ (right[k], expectedRight[k]) << what << " at " << k;
        }
        // The next call goes on from these values, so equal sound is not enough: position,
        // direction, volume and fadeout level must agree as well.
        EXPECT_EQ (v.position, pos) << what;
        EXPECT_EQ (v.forward != 0, forward) << what;
        EXPECT_EQ (v.volume, volume) << what;
        EXPECT_EQ (v.fadeoutLevel, level) << what;
        // The voice's own last output on the two sides, without what the buffers held before.
        EXPECT_EQ (v.lastLeft, lastGain * lastFrame * 0.6f) << what;
        EXPECT_EQ (v.lastRight, lastGain * lastFrame * 0.45f) << what;
    }
}
} // namespace voice_test
