// The pieces of a voice's render that its three files share: the render and the voice's life
// (Voice.cpp), envelopes and fadeout (VoiceEnvelopes.cpp), frame reads, mixes and steady runs
// (VoiceFrames.cpp). Nothing outside the voice uses them.
#pragma once

#include "engine/ExactSums.h"
#include "engine/InlineMath.h"
#include "engine/RenderMath.h"
#include "engine/Voice.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace engine::voiceparts
{
    /** What stays the same over a steady stretch of a voice: no ramp, slide, LFO or moving
        envelope, so that pan and step hold, and the gain too unless a fadeout runs. */
    struct SteadyRun
    {
        const float* data;
        std::int64_t stride, lastIndex;
        double lastFrame, loopStart, loopEnd, end, step;
        float gain, gainLeft, gainRight;
        float amplitude, envelopeValue, fadeoutStep;   // the gain's parts while a fadeout runs
    };

    /** The frame values at a position, as every voice reads them: the lower frame alone for
        nearest-frame play, else a linear interpolation; a mono sample gives both sides. */
    template <bool nearest, bool stereo>
    inline void readFrame (const float* data, std::int64_t stride, std::int64_t lastIndex, double lastFrame,
                           double position, float& l, float& r) noexcept
    {
        const auto i0 = (std::int64_t) std::clamp (position, 0.0, lastFrame);
        const float* f0 = data + i0 * stride;
        l = f0[0];
        r = stereo ? f0[1] : l;
        if constexpr (! nearest)
        {
            const float* f1 = data + std::min<std::int64_t> (i0 + 1, lastIndex) * stride;
            const float frac = (float) (position - (double) i0);
            l += (f1[0] - f0[0]) * frac;
            r = stereo ? r + (f1[1] - f0[1]) * frac : l;
        }
    }

    enum LoopKind { noLoop, forwardLoop, pingPongLoop };

    /** Where a steady stretch stopped before its count: the sample reached its end (the release
        takes over there) or the fadeout ended the voice. */
    struct SteadyState
    {
        double position;
        float fadeoutLevel, lastLeft, lastRight;
        std::uint8_t forward;
        bool faded = false;
    };

    /** Steps beyond this would let the position run out of range within a block. */
    constexpr double maxSteadyStep = 1.0e12;

    /** Constant-power pan by polynomials for cos and sin about a quarter turn: within about a
        float's last bit of the pan law's library sine and cosine, at a fraction of their cost,
        for pan envelopes that move every sample. */
    inline void panGainsFast (float pan, float& left, float& right) noexcept
    {
        const float x = pan * 1.5707964f - 0.78539819f;   // |x| <= pi/4 for pan in 0..1
        const float x2 = x * x;
        const float s = x * (1.0f + x2 * (-1.6666667e-1f + x2 * (8.3333338e-3f + x2 * (-1.9841270e-4f + x2 * 2.7557319e-6f))));
        const float c = 1.0f + x2 * (-0.5f + x2 * (4.1666668e-2f + x2 * (-1.3888889e-3f + x2 * (2.4801587e-5f - x2 * 2.7557319e-7f))));
        constexpr float halfRoot2 = 0.70710677f;
        left = halfRoot2 * (c - s);
        right = halfRoot2 * (c + s);
    }

    /** The straight line an envelope follows while its position stays strictly between from and
        to: no point, loop end or sustain point lies in between, so its value there is
        base + slope * (position - origin) and the position moves by advance a sample (0 while
        the sustain point holds it). Empty (from >= to) where no such line is known. */
    struct EnvelopeLine
    {
        double from = 0.0, to = 0.0;
        double origin = 0.0, base = 0.0, slope = 0.0, advance = 0.0;
    };

    /** Samples a voice renders at a time outside steady stretches, stage by stage over the
        whole chunk: its pitch steps, the frames read at them, its gains, envelope and fadeout,
        its pans, then the mix. What each chunk sets up (envelope lines, runs of multiples, the
        readers' last group of sixteen) is paid once for 256 samples. Longer chunks cost less CPU
        still, but their arrays would take more of the stack than a render takes now. */
    constexpr int chunkSamples = 256;

    /** The old note's share of sample k of a crossfade that has fadeFrom samples left at its
        first: from fadeFrom / declickSamples down a step a sample, then 0. */
    inline float crossfadeAt (int fadeFrom, int k) noexcept
    {
        return fadeFrom - k > 0 ? (float) (fadeFrom - k) / (float) declickSamples : 0.0f;
    }

    /** A chunk's working arrays, one a role, which the render's stages fill in turn: the pitch
        steps (with the LFO depths and factors that shape them), the frame values read at them,
        the gains, the volume envelope and fadeout levels that scale them, and the pan positions
        with their gains. A steady stretch takes the steps, frames, gains and levels: the two
        never run at once. Every array starts on a cache line, as the widest vectors read them. */
    struct alignas (64) ChunkScratch
    {
        double steps[chunkSamples];
        float depths[chunkSamples];
        float factors[chunkSamples];
        float framesLeft[chunkSamples], framesRight[chunkSamples];
        float gains[chunkSamples];
        float envelope[chunkSamples];
        float levels[chunkSamples];
        float pans[chunkSamples];
        float pansLeft[chunkSamples], pansRight[chunkSamples];
    };

    //==============================================================================
    // Envelopes and fadeout (VoiceEnvelopes.cpp)

    /** Whether an envelope's value stays the same from here on while the key state does not
        change: held at its sustain point (the position stays), or beyond its last point without a
        loop to bring it back (the position runs on, advancesPosition). */
    [[gnu::always_inline]] inline bool envelopeHolds (const SnapshotEnvelope& env, double position, bool keyHeld, double ticksPerSample,
                        float& value, bool& advancesPosition) noexcept
    {
        const auto& pts = env.points;
        const auto n = pts.size();
        const double loopEnd = env.runningLoopEnd();
        const bool loopRuns = loopEnd < std::numeric_limits<double>::infinity();
        if (loopRuns && position >= loopEnd)
            return false;

        if (env.heldAtSustain (position, keyHeld))
        {
            value = std::clamp (pts[env.sustainPoint].second, 0.0f, 1.0f);
            advancesPosition = false;
            return true;
        }

        if (loopRuns || ! env.ordered || ! (position > (double) pts[n - 1].first) || ! (ticksPerSample >= 0.0))
            return false;

        value = std::clamp (pts[n - 1].second, 0.0f, 1.0f);
        advancesPosition = true;
        return true;
    }

    /** The envelope position below which envelopeHolds answers no whatever else holds: before
        the sustain point while the key is held, and up to the last point. */
    double holdsFrom (const SnapshotEnvelope& env, bool keyHeld, double ticksPerSample) noexcept;

    /** A fadeout over count samples (count > 0): its level at each into levels, a step down a
        sample and never below 0 (the same values as the steps taken one after the other, here in
        runs of multiples), and level left at the last. Returns the sample where a falling level
        reaches 0 and so ends the voice (count if none): the samples before it are the ones to play. */
    int fadeoutSamples (float& level, float step, float* levels, int count) noexcept;

    /** The first of count envelope values at or below 0 (count if none): counted first, so that
        the common case, none, takes one pass that vectorises. */
    inline int firstClosed (const float* envelope, int count) noexcept
    {
        int closed = 0;
        for (int k = 0; k < count; ++k)
            closed += envelope[k] <= 0.0f ? 1 : 0;
        if (closed == 0)
            return count;
        return (int) (std::find_if (envelope, envelope + count, [] (float e) { return e <= 0.0f; }) - envelope);
    }

    /** count samples of an envelope into values: along the known line while the position lies
        on it, else through evaluateEnvelope, after which the line is looked up again. Returns the
        last value. */
    float envelopeSamples (const SnapshotEnvelope& env, double& position, bool keyHeld, double ticksPerSample,
                           std::int32_t& segment, EnvelopeLine& line, float* values, int count) noexcept;

    /** The reference form of envelopeSamples: every sample through evaluateEnvelope. */
    inline float envelopeSamplesExact (const SnapshotEnvelope& env, double& position, bool keyHeld, double ticksPerSample,
                                       std::int32_t& segment, float* values, int count) noexcept
    {
        for (int k = 0; k < count; ++k)
            values[k] = evaluateEnvelope (env, position, keyHeld, ticksPerSample, segment);
        return values[count - 1];
    }

    //==============================================================================
    // Frame reads, mixes and steady runs (VoiceFrames.cpp)

    /** An LFO's phase over count samples, into phases, moving on by rate a sample and back by a
        whole turn where it reaches one: the same values as the steps one after the other, in runs
        of multiples below a turn (where no turn comes within a run). */
    inline void lfoPhases (float& phase, float rate, float* phases, int count) noexcept
    {
        int k = 0;
        while (k < count)
        {
            float rounded = 0.0f;
            const int run = phase < 1.0f ? multiplesRun (phase, rate, count - k, rounded) : 0;
            if (run == 0)
            {
                phases[k++] = phase;
                phase += rate;
                if (phase >= 1.0f)
                    phase -= 1.0f;
                continue;
            }
            for (int j = 0; j < run; ++j)
                phases[k + j] = phase + (float) j * rounded;
            phase += (float) run * rounded;
            k += run;
        }
    }

    /** values[k] = lfoValue (values[k], waveform) for count phases, the sines in line: the same
        values as lfoValue one by one. */
    [[gnu::always_inline]] inline void lfoShapes (float* values, std::uint8_t waveform, int count) noexcept
    {
        if (waveform == 0 || waveform == 3)
        {
            for (int k = 0; k < count; ++k)
                values[k] = lfoSineInput (values[k]);
            inlinemath::sinBlock (values, count);
            if (waveform == 3)
                for (int k = 0; k < count; ++k)
                    values[k] = -values[k];
        }
        else
        {
            for (int k = 0; k < count; ++k)
                values[k] = lfoValue (values[k], waveform);
        }
    }

    /** Multiplies count steps by an LFO's pitch factors, 2^(shape (phase) * depth / 12), moving
        its phase on a sample each: the phases first, then the sines and powers over the whole run
        in line (see InlineMath.h), in factors. */
    void applyPitchLfo (double* steps, int count, std::uint8_t waveform, float& phase, float rate, const float* depths,
                        float* factors) noexcept;

    /** The reference form of applyPitchLfo, with the same results: the library's sine and exp2
        sample by sample. */
    void applyPitchLfoExact (double* steps, int count, std::uint8_t waveform, float& phase, float rate, const float* depths,
                             float* factors) noexcept;

    /** Reads up to count frames from the position on into valuesLeft and valuesRight, for the
        play (nearest, stereo) and loop of the voice. Returns the frames read, fewer where a sample
        without loop comes to its end. */
    int readFramesKind (bool nearest, bool stereo, LoopKind loop, const SteadyRun& run, double& position,
                        std::uint8_t& forward, const double* steps, bool sameSteps, float* valuesLeft, float* valuesRight, int count) noexcept;

    /** mixSide for both sides (either may be null). A one-channel sample outside a crossfade
        takes both in one pass, its gain times value worked out once for the two. */
    void mixSides (float* __restrict left, float* __restrict right, const float* __restrict gain,
                   const float* valuesLeft, const float* valuesRight, const float* pansLeft,
                   const float* pansRight, float panLeft, float panRight, int fadeFrom, float fadeLeft,
                   float fadeRight, int count) noexcept;

    /** Renders a steady stretch a chunk at a time, as the voice's other chunks: up to count
        samples, stopping early only where a sample without loop reaches its end or a fadeout
        ends the voice. Returns the samples rendered. */
    int renderSteady (bool nearest, bool stereo, LoopKind loop, bool fading, const SteadyRun& run, SteadyState& state,
                      float* left, float* right, int count, ChunkScratch& scratch) noexcept;

} // namespace engine::voiceparts
