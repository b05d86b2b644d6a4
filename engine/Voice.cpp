#include "engine/Voice.h"

#include "core/Pitch.h"
#include "engine/ExactSums.h"
#include "engine/FrameWindows.h"
#include "engine/InlineMath.h"
#include "engine/RenderMath.h"
#include "engine/VectorClones.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace engine
{

namespace
{
    // Room for the longest envelope a song may hold, so starting a voice never allocates for it.
    constexpr std::size_t reservedEnvelopePoints = (std::size_t) core::maxEnvelopePoints;

    void clearEnvelope (SnapshotEnvelope& e) noexcept
    {
        e.points.clear();   // keeps the storage for the next note
        e.enabled = e.sustainEnabled = e.loopEnabled = 0;
        e.sustainPoint = e.loopStart = e.loopEnd = 0;
    }
}

double pitchRatio (const SnapshotSample& sample, std::uint8_t note, double outputRate, double sampleFine, double finetune) noexcept
{
    return core::pitchRatio (sample.sampleRate, outputRate, note, sample.rootNote, sample.keyTracking != 0,
                             sampleFine, sample.tune, finetune);
}

//==============================================================================
Voice::Voice()
    : panLeft (centrePanGain), panRight (centrePanGain)
{
    volumeEnvelope.points.reserve (reservedEnvelopePoints);
    panEnvelope.points.reserve (reservedEnvelopePoints);
}

void Voice::start (SharedSample newSample, double newStep, float gain, float newPanLeft, float newPanRight)
{
    sample = std::move (newSample);
    step = newStep;
    targetVolume = volume = gain;
    channelVolume = 1.0f;
    panLeft = newPanLeft;
    panRight = newPanRight;
    position = 0.0;
    active = 1;
    forward = 1;
    attackRemaining = declickSamples;
    releaseRemaining = 0;
    releasing = 0;

    vibratoPhase = vibratoRate = vibratoDepth = 0.0f;
    vibratoWaveform = 0;
    tremoloPhase = tremoloRate = tremoloDepth = 0.0f;
    tremoloWaveform = 0;
    slideIncrement = 0.0;
    slideTarget = 1.0;
    slideToTarget = 0;

    clearEnvelope (volumeEnvelope);
    volumeEnvelopeOn = 0;
    keyHeld = 1;
    volumeEnvelopePosition = 0.0;
    volumeEnvelopeValue = 1.0f;
    fadeoutLevel = 1.0f;
    fadeoutStep = 0.0f;

    clearEnvelope (panEnvelope);
    panEnvelopeOn = 0;
    panKeyHeld = 1;
    panEnvelopePosition = 0.0;
    panEnvelopeValue = 1.0f;

    autoVibratoPhase = autoVibratoRate = autoVibratoDepth = 0.0f;
    autoVibratoAge = autoVibratoSweep = 0;
    autoVibratoWaveform = 0;

    pan = 0.5f;
    fadeOnRelease = 0;
    nearestFrame = 0;
    ignoreLoop = 0;
    loopOverride = 255;
    loopStartOverride = loopEndOverride = 0;
    lastLeft = lastRight = fadeLeft = fadeRight = 0.0f;
    crossfadeRemaining = 0;

    owner = -1;
    ++generation;
}

void Voice::setVolumeEnvelope (const SnapshotEnvelope* envelope, float newFadeoutStep)
{
    if (envelope != nullptr)
    {
        volumeEnvelope = *envelope;
        volumeEnvelope.sanitise();
    }
    else
    {
        clearEnvelope (volumeEnvelope);
    }

    volumeEnvelopeOn = envelope != nullptr ? envelope->enabled : 0;
    keyHeld = 1;
    volumeEnvelopePosition = 0.0;
    volumeEnvelopeValue = 1.0f;
    fadeoutLevel = 1.0f;
    fadeoutStep = newFadeoutStep;
}

void Voice::restartInPlace() noexcept
{
    fadeLeft = lastLeft;
    fadeRight = lastRight;
    position = 0.0;
    forward = 1;
    releasing = 0;
    releaseRemaining = 0;
    attackRemaining = declickSamples;
    crossfadeRemaining = declickSamples;
    active = 1;
}

void Voice::release() noexcept
{
    if (active && ! releasing)
    {
        releasing = 1;
        releaseRemaining = declickSamples;
    }
}

void Voice::keyOff() noexcept
{
    keyHeld = 0;
    panKeyHeld = 0;
    if (! volumeEnvelopeOn && ! fadeOnRelease && active && ! releasing)
        release();
}

//==============================================================================
namespace
{
    /** Index of the first segment (points i, i + 1) whose end tick is at or beyond the position,
        or the last point's index when the position is beyond every point. With the ticks in order
        the search starts from where the voice last was; the result is the same as a search from
        the first point. */
    std::size_t findSegment (const SnapshotEnvelope& env, double position, std::int32_t& hint) noexcept
    {
        const auto& pts = env.points;
        const auto last = pts.size() - 1;
        if (! env.ordered || last < 8)   // a short envelope is searched as quickly from its start
        {
            for (std::size_t i = 0; i < last; ++i)
                if (pts[i + 1].first >= position)
                    return i;
            return last;
        }

        auto s = (std::size_t) std::clamp<std::int64_t> (hint, 0, (std::int64_t) last);
        while (s < last && pts[s + 1].first < position)
            ++s;
        while (s > 0 && pts[s].first >= position)
            --s;
        hint = (std::int32_t) s;
        return s < last && pts[s + 1].first >= position ? s : last;
    }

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
    double holdsFrom (const SnapshotEnvelope& env, bool keyHeld, double ticksPerSample) noexcept
    {
        const auto& pts = env.points;
        double from = env.ordered && ticksPerSample >= 0.0
                          ? std::nextafter ((double) pts.back().first, std::numeric_limits<double>::infinity())
                          : std::numeric_limits<double>::infinity();
        if (env.sustainEnabled && keyHeld && env.sustainPoint < pts.size())
            from = std::min (from, (double) pts[env.sustainPoint].first);
        return from;
    }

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

    /** A fadeout over count samples (count > 0): its level at each into levels, a step down a
        sample and never below 0 (the same values as the steps taken one after the other, here in
        runs of multiples), and level left at the last. Returns the sample where a falling level
        reaches 0 and so ends the voice (count if none): the samples before it are the ones to play. */
    QUOR_VECTOR_CLONES int fadeoutSamples (float& level, float step, float* levels, int count) noexcept
    {
        int k = 0;
        while (k < count)
        {
            float rounded = 0.0f;
            const int run = multiplesRun (level, -step, count - k, rounded);
            if (run == 0)
            {
                level = std::max (level - step, 0.0f);
                levels[k++] = level;
                continue;
            }
            for (int j = 0; j < run; ++j)
                levels[k + j] = level + (float) (j + 1) * rounded;
            level += (float) run * rounded;
            k += run;
        }

        if (! (step > 0.0f) || levels[count - 1] > 0.0f)
            return count;
        // The level falls and stays at 0 once there.
        return (int) (std::find_if (levels, levels + count, [] (float l) { return l <= 0.0f; }) - levels);
    }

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

    /** The straight line an envelope follows while its position stays strictly between from and
        to: no point, loop end or sustain point lies in between, so its value there is
        base + slope * (position - origin) and the position moves by advance a sample (0 while
        the sustain point holds it). Empty (from >= to) where no such line is known. */
    struct EnvelopeLine
    {
        double from = 0.0, to = 0.0;
        double origin = 0.0, base = 0.0, slope = 0.0, advance = 0.0;
    };

    /** The line from a position on, as evaluateEnvelope would find it for the samples that follow. */
    EnvelopeLine envelopeLineAt (const SnapshotEnvelope& env, double position, bool keyHeld, double ticksPerSample) noexcept
    {
        EnvelopeLine line;
        const auto& pts = env.points;
        const auto n = pts.size();
        if (! env.ordered || n == 0 || ! std::isfinite (position) || ! (ticksPerSample >= 0.0))
            return line;

        constexpr double infinity = std::numeric_limits<double>::infinity();
        double limit = env.runningLoopEnd();
        if (position >= limit)
            return line;

        if (env.sustainEnabled && keyHeld && env.sustainPoint < n)
        {
            const double sustainTick = pts[env.sustainPoint].first;
            if (position >= sustainTick)
            {
                line.from = -infinity;
                line.to = infinity;
                line.base = std::clamp (pts[env.sustainPoint].second, 0.0f, 1.0f);
                return line;
            }
            limit = std::min (limit, sustainTick);
        }

        std::size_t i = 0;
        while (i + 1 < n && pts[i + 1].first < position)
            ++i;
        line.from = line.origin = pts[i].first;
        line.base = pts[i].second;
        line.advance = ticksPerSample;
        if (i + 1 < n)
        {
            const double span = (double) pts[i + 1].first - line.origin;
            line.to = std::min (limit, (double) pts[i + 1].first);
            line.slope = span > 0.0 ? ((double) pts[i + 1].second - line.base) / span : 0.0;
        }
        else
        {
            line.to = limit;
        }
        return line;
    }

    /** count samples of an envelope into values: along the known line while the position lies
        on it, else through evaluateEnvelope, after which the line is looked up again (unless
        exact, where every sample takes evaluateEnvelope). Returns the last value. */
    QUOR_VECTOR_CLONES float envelopeSamples (const SnapshotEnvelope& env, double& position, bool keyHeld, double ticksPerSample,
                           std::int32_t& segment, EnvelopeLine& line, bool exact, float* values, int count) noexcept
    {
        double pos = position;
        int k = 0;
        while (k < count)
        {
            if (pos > line.from && pos < line.to)
            {
                // The position runs on sample by sample as it always has, so that it crosses a
                // point on the same sample; the values along the line need only the count.
                const double to = line.to, advance = line.advance, start = pos;
                int last = k;
                if (advance == 0.0)
                {
                    pos += advance;   // held (at its sustain point): it stays on the line
                    last = count;
                }
                while (last < count && pos < to)
                {
                    // The samples on the line run up to the first position at or beyond its end,
                    // found from the positions pos + j * rounded that the sums give; where a sum
                    // crosses a power of two it is taken as is.
                    double rounded = 0.0;
                    int j = multiplesRun (pos, advance, count - last, rounded);
                    if (j == 0)
                    {
                        pos += advance;
                        ++last;
                        continue;
                    }
                    if (rounded > 0.0 && std::isfinite (to))
                    {
                        const int run = j;
                        const double estimate = std::ceil ((to - pos) / rounded);
                        j = estimate < (double) run ? std::max (1, (int) estimate) : run;
                        while (j > 1 && pos + (double) (j - 1) * rounded >= to)
                            --j;
                        while (j < run && pos + (double) j * rounded < to)
                            ++j;
                    }
                    last += j;
                    pos += (double) j * rounded;
                }
                const double base = line.base + line.slope * (start - line.origin), slope = line.slope * advance;
                const int onLine = last - k;
                // In floats, twice as many a vector: the values come within about a float's last
                // bit of the line's (a sample's own evaluation is no closer).
                const float baseValue = (float) base, slopeValue = (float) slope;
                // The values along a line are monotonic: when both ends lie within 0..1 all do.
                const float firstValue = baseValue, lastValue = baseValue + slopeValue * (float) (onLine - 1);
                if (firstValue >= 0.0f && firstValue <= 1.0f && lastValue >= 0.0f && lastValue <= 1.0f)
                {
                    for (int j = 0; j < onLine; ++j)
                        values[k + j] = baseValue + slopeValue * (float) j;
                }
                else
                {
                    for (int j = 0; j < onLine; ++j)
                        values[k + j] = std::clamp (baseValue + slopeValue * (float) j, 0.0f, 1.0f);
                }
                k = last;
            }
            else
            {
                values[k++] = evaluateEnvelope (env, pos, keyHeld, ticksPerSample, segment);
                if (! exact)
                    line = envelopeLineAt (env, pos, keyHeld, ticksPerSample);
            }
        }
        position = pos;
        return values[count - 1];
    }

    /** Multiplies count steps by an LFO's pitch factors, 2^(shape (phase) * depth / 12), moving
        its phase on a sample each. Exact takes the library's sine and exp2 sample by sample; the
        other way computes the phases first and the sines and powers over the whole run in line,
        with the same results (see InlineMath.h). */
    void applyPitchLfo (double* steps, int count, std::uint8_t waveform, float& phase, float rate, const float* depths,
                        bool exact) noexcept;

    /** Samples a voice renders at a time outside steady stretches: its control values (pitch,
        gain, pan) are worked out for the chunk first, then the frames are read, then mixed. What
        each chunk sets up (envelope lines, runs of multiples, the readers' last group of sixteen)
        is paid once for 256 samples. Longer chunks cost less CPU still, but their blocks would
        take more of the stack than a render takes now. */
    constexpr int chunkSamples = 256;

    /** Positions the readers work out and keep at a time, a chunk a piece after another: the
        positions of a whole chunk would take more room on the stack than they save time. */
    constexpr int positionsPiece = 128;

    /** The open range positions must stay within for the frame reader to need no clamp, turn,
        wrap or end: from the sample's start (or a ping-pong loop's start, going backwards) to the
        last frame (or the loop's end, if sooner). */
    inline std::pair<double, double> insideBounds (const SteadyRun& run, LoopKind loop, bool backward) noexcept
    {
        const double floor = loop == pingPongLoop && backward ? std::max (0.0, run.loopStart) : 0.0;   // where it turns
        const double lastFrame = std::min (run.lastFrame, 2147483647.0);   // frame indices fit 32 bits
        const double ceiling = loop == noLoop ? lastFrame : std::min (lastFrame, run.loopEnd);
        return { floor, ceiling };
    }

    /** The steps' total size: how far from where they start count steps can take the position. */
    inline double stepsReach (const double* steps, int count) noexcept
    {
        // Eight sums side by side, so that the additions do not wait on one another.
        double sums[8] = {};
        int k = 0;
        for (; k + 8 <= count; k += 8)
            for (int j = 0; j < 8; ++j)
                sums[j] += std::abs (steps[k + j]);
        for (; k < count; ++k)
            sums[0] += std::abs (steps[k]);
        return ((sums[0] + sums[1]) + (sums[2] + sums[3])) + ((sums[4] + sums[5]) + (sums[6] + sums[7]));
    }

    /** Whether steps of this total size (stepsReach) from pos on keep every position the frame
        reader meets inside the sample (the frame after it included) and short of each loop end,
        turn and sample end, whichever way the steps go. False when a step or the position is not
        a number. */
    inline bool chunkStaysInside (const SteadyRun& run, LoopKind loop, bool backward, double pos, double reach) noexcept
    {
        // The reader adds the steps one by one; its rounding stays far inside this margin.
        const double margin = 1.0e-9 * (1.0 + std::abs (pos) + reach);
        const auto [floor, ceiling] = insideBounds (run, loop, backward);
        return pos - reach - margin > floor && pos + reach + margin < ceiling;
    }

    /** How many samples from pos on, at most count, stay inside (as chunkStaysInside says) when
        every step is the same. */
    inline int stepsInside (const SteadyRun& run, LoopKind loop, bool backward, double pos, double step, int count) noexcept
    {
        const double size = std::abs (step), reach = size * (double) count;
        const double margin = 1.0e-9 * (1.0 + std::abs (pos) + reach);
        const auto [floor, ceiling] = insideBounds (run, loop, backward);
        const double room = std::min (pos - floor, ceiling - pos) - margin;
        if (! (room > 0.0) || ! (size < 1.0e12))
            return 0;
        if (reach < room)
            return count;
        // The last step may end exactly on the bound: one sample fewer than room / size allows.
        const int inside = (int) (room / size) - 1;
        return inside > 0 && pos - size * (double) inside - margin > floor && pos + size * (double) inside + margin < ceiling ? inside : 0;
    }

    /** The positions of count steps by direction * steps from pos on, where they stay inside (see
        chunkStaysInside); returns the position after the last. The reader adds the steps one by
        one; with one step throughout that often needs no chain of additions (sumsAreMultiples),
        nor with steps that vary (of total size reach) where runningPositions can tell. */
    inline double chunkPositions (double pos, double direction, const double* steps, int count, bool sameSteps, double reach,
                                  double* __restrict positions) noexcept
    {
        double rounded = 0.0;
        if (sameSteps && sumsAreMultiples (pos, direction * steps[0], count, rounded))
        {
            for (int k = 0; k < count; ++k)
                positions[k] = pos + (double) k * rounded;
            return pos + (double) count * rounded;
        }
        double end = 0.0;
        if (! sameSteps && runningPositions (pos, direction, steps, reach, count, positions, end))
            return end;

        for (int k = 0; k < count; ++k)
        {
            positions[k] = pos;
            pos += direction * steps[k];   // exact: a step times ±1, then the same sum as the general reader
        }
        return pos;
    }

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

    QUOR_VECTOR_CLONES void applyPitchLfo (double* steps, int count, std::uint8_t waveform, float& phase, float rate, const float* depths,
                        bool exact) noexcept
    {
        float values[chunkSamples];
        lfoPhases (phase, rate, values, count);
        if (exact)
        {
            for (int k = 0; k < count; ++k)
                values[k] = std::exp2 (lfoValue (values[k], waveform) * depths[k] / 12.0f);
        }
        else
        {
            lfoShapes (values, waveform, count);
            for (int k = 0; k < count; ++k)
                values[k] = values[k] * depths[k] / 12.0f;
            inlinemath::exp2Block (values, count);
        }

        for (int k = 0; k < count; ++k)
            steps[k] *= values[k];
    }

    /** Whether the windowed reader takes count positions of a sample with this stride: a
        processor that has it, one or two channels, and steps that keep the frames close. */
    inline bool readsInWindows (std::int64_t stride, bool stereo, bool nearest, const double* positions, int count) noexcept
    {
        return count > 1 && stride == (stereo ? 2 : 1) && hasFrameWindows()
            && std::abs (positions[count - 1] - positions[0]) <= frameWindowsReach (stereo ? 2 : 1, nearest) * (double) (count - 1);
    }

    /** The values at up to positionsPiece positions, as every reader takes them: the frame at
        each (clamped to the sample), interpolated towards the next (clamped too) unless nearest;
        from windows of frames where the processor has them and the frames lie close. */
    template <bool nearest, bool stereo>
    QUOR_VECTOR_CLONES void readAt (const SteadyRun& run, const double* positions, float* __restrict left,
                                    float* __restrict right, int count) noexcept
    {
        if (readsInWindows (run.stride, stereo, nearest, positions, count))
        {
            stereo ? readStereoFrames (nearest, run.data, run.lastIndex, positions, left, right, count)
                   : readMonoFrames (nearest, run.data, run.lastIndex, positions, left, count);
            return;
        }

        std::int32_t indices[positionsPiece], nextIndices[positionsPiece];
        float fractions[positionsPiece];
        const double lastFrame = run.lastFrame;
        const auto lastIndex = (std::int32_t) run.lastIndex;
        for (int i = 0; i < count; ++i)
        {
            indices[i] = (std::int32_t) std::clamp (positions[i], 0.0, lastFrame);
            fractions[i] = (float) (positions[i] - (double) indices[i]);
            nextIndices[i] = std::min (indices[i] + 1, lastIndex);
        }
        const float* const data = run.data;
        const std::int64_t stride = run.stride;
        for (int i = 0; i < count; ++i)
        {
            const float* f0 = data + (std::int64_t) indices[i] * stride;
            float l = f0[0];
            float r = stereo ? f0[1] : l;
            if constexpr (! nearest)
            {
                const float* f1 = data + (std::int64_t) nextIndices[i] * stride;
                l += (f1[0] - f0[0]) * fractions[i];
                if constexpr (stereo)
                    r += (f1[1] - f0[1]) * fractions[i];
            }
            left[i] = l;
            if constexpr (stereo)
                right[i] = r;
        }
    }

    /** Reads count frames from positions that stay inside (see chunkStaysInside): no
        turn, wrap or end to test; the same values as the general loop. Steps that vary come
        with their total size (stepsReach). */
    template <bool nearest, bool stereo>
    QUOR_VECTOR_CLONES void readInside (const SteadyRun& run, double& position, double direction, const double* steps, bool sameSteps,
                                        double reach, float* __restrict valuesLeft, float* __restrict valuesRight, int count) noexcept
    {
        double positions[positionsPiece];
        const float* const data = run.data;
        const std::int64_t stride = run.stride;
        if constexpr (! stereo)
        {
            // One step throughout: each run of positions that the chain of additions gives as
            // multiples of it read straight from them, without storing those, and a sum that
            // leaves its power of two (as about the sample's start) as the chain adds it.
            if (sameSteps && stride == 1 && hasFrameWindows())
            {
                const double step = direction * steps[0];
                const auto valueAt = [&] (double pos)
                {
                    float value = 0.0f, unused = 0.0f;
                    readFrame<nearest, false> (data, stride, run.lastIndex, run.lastFrame, pos, value, unused);
                    return value;
                };
                double pos = position;
                int done = 0;
                while (done < count)
                {
                    double rounded = 0.0;
                    const int multiples = multiplesRun (pos, step, count - done, rounded);
                    if (multiples == 0)
                    {
                        valuesLeft[done++] = valueAt (pos);
                        pos += step;
                        continue;
                    }
                    if (! readMonoFramesAt (nearest, data, run.lastIndex, pos, rounded, multiples, valuesLeft + done))
                        for (int k = 0; k < multiples; ++k)
                            valuesLeft[done + k] = valueAt (pos + (double) k * rounded);
                    pos += (double) multiples * rounded;
                    done += multiples;
                }
                position = pos;
                return;
            }
        }
        for (int done = 0; done < count; done += positionsPiece)
        {
            const int n = std::min (positionsPiece, count - done);
            position = chunkPositions (position, direction, steps + done, n, sameSteps, reach, positions);
            readAt<nearest, stereo> (run, positions, valuesLeft + done, stereo ? valuesRight + done : nullptr, n);
        }
    }

    /** Moves a position on by one step as every reader does: wrapping at a forward loop's end,
        turning at either end of a ping-pong loop. */
    template <LoopKind loop>
    inline void stepPosition (const SteadyRun& run, double& pos, bool& movingForward, double step) noexcept
    {
        if constexpr (loop == pingPongLoop)
        {
            pos += movingForward ? step : -step;
            if (! movingForward && pos <= run.loopStart)
            {
                movingForward = true;
                pos = std::clamp (2.0 * run.loopStart - pos, run.loopStart, run.loopEnd);
            }
            else if (movingForward && pos >= run.loopEnd)
            {
                movingForward = false;
                pos = std::clamp (2.0 * run.loopEnd - pos, run.loopStart, run.loopEnd);
            }
        }
        else
        {
            pos += step;
            if constexpr (loop == forwardLoop)
                if (pos >= run.loopEnd)
                    pos = std::fmod (pos - run.loopEnd, run.loopEnd - run.loopStart) + run.loopStart;
        }
    }

    /** Reads count frames of a forward loop as the general reader does, wrapping where the loop
        ends, for steps and a position that are numbers (so that none turns into one that is not
        and the reader would stop): the positions first, then the frames, clamped to the sample. */
    template <bool nearest, bool stereo>
    QUOR_VECTOR_CLONES void readWrapped (const SteadyRun& run, double& position, const double* steps,
                                         float* __restrict valuesLeft, float* __restrict valuesRight, int count) noexcept
    {
        double positions[positionsPiece];
        double pos = position;
        bool movingForward = true;
        for (int done = 0; done < count; done += positionsPiece)
        {
            const int n = std::min (positionsPiece, count - done);
            for (int i = 0; i < n; ++i)
            {
                positions[i] = pos;
                stepPosition<forwardLoop> (run, pos, movingForward, steps[done + i]);
            }
            readAt<nearest, stereo> (run, positions, valuesLeft + done, stereo ? valuesRight + done : nullptr, n);
        }
        position = pos;
    }

    /** Moves the position over up to count samples of one step as the readers would, without
        reading a frame: for a voice that cannot be heard. Returns the samples they would have
        read (fewer where a sample without loop ends or the position is no longer a number). */
    template <LoopKind loop>
    int skipFrames (const SteadyRun& run, double& position, std::uint8_t& forward, double step, int count) noexcept
    {
        double pos = position;
        bool movingForward = forward != 0;

        // The whole count at once where neither a wrap, a turn nor the end comes within it.
        double rounded = 0.0;
        if (count > 0 && sumsAreMultiples (pos, movingForward ? step : -step, count, rounded))
        {
            const double next = pos + rounded, after = pos + (double) count * rounded;
            bool clear = false;
            if constexpr (loop == noLoop)
                clear = std::max (pos, pos + (double) (count - 1) * rounded) < run.end;   // every read happens
            else if constexpr (loop == forwardLoop)
                clear = std::max (next, after) < run.loopEnd;
            else
                clear = movingForward ? std::max (next, after) < run.loopEnd : std::min (next, after) > run.loopStart;
            if (clear)
            {
                position = after;
                return count;
            }
        }

        int i = 0;
        for (; i < count; ++i)
        {
            if constexpr (loop == noLoop)
                if (pos >= run.end)
                    break;
            if (! std::isfinite (pos))
                break;
            stepPosition<loop> (run, pos, movingForward, step);
        }
        position = pos;
        forward = movingForward ? 1 : 0;
        return i;
    }

    /** The general frame reader: every sample tests for the loop's wrap or turn and the sample's
        end, and clamps its frames to the sample. */
    template <bool nearest, bool stereo, LoopKind loop>
    int readFramesGeneral (const SteadyRun& run, double& position, std::uint8_t& forward, const double* steps,
                           float* __restrict valuesLeft, float* __restrict valuesRight, int count) noexcept
    {
        double pos = position;
        bool movingForward = forward != 0;
        const float* const data = run.data;
        const std::int64_t stride = run.stride, lastIndex = run.lastIndex;
        const double lastFrame = run.lastFrame, end = run.end;

        int i = 0;
        for (; i < count; ++i)
        {
            if constexpr (loop == noLoop)
                if (pos >= end)
                    break;
            if (! std::isfinite (pos))
                break;

            float l, r;
            readFrame<nearest, stereo> (data, stride, lastIndex, lastFrame, pos, l, r);
            valuesLeft[i] = l;
            if constexpr (stereo)
                valuesRight[i] = r;

            stepPosition<loop> (run, pos, movingForward, steps[i]);
        }
        position = pos;
        forward = movingForward ? 1 : 0;
        return i;
    }

    /** Whether readWrapped may take a forward loop from pos on by steps of this total size
        (stepsReach): every step and position a number, the frame indices within 32 bits. */
    inline bool wrapsPlainly (const SteadyRun& run, double pos, double reach) noexcept
    {
        return std::isfinite (pos) && std::abs (pos) < maxSteadyStep && reach < maxSteadyStep
            && run.lastFrame < 2147483647.0 && run.loopStart < run.loopEnd;
    }

    /** Reads up to count frames from the position on, advancing by the steps given (sameSteps:
        all equal), into values (right only for stereo). Stops before a frame where a sample
        without loop has reached its end or where the position is no longer a number; returns
        the frames read. Stretches that stay inside the sample take the reader without tests; the
        samples about a wrap, turn or end the general one. */
    template <bool nearest, bool stereo, LoopKind loop>
    int readFrames (const SteadyRun& run, double& position, std::uint8_t& forward, const double* steps, bool sameSteps,
                    float* valuesLeft, float* valuesRight, int count) noexcept
    {
        if (! sameSteps)
        {
            const bool backward = loop == pingPongLoop && ! forward;
            const double reach = stepsReach (steps, count);
            if (chunkStaysInside (run, loop, backward, position, reach))
            {
                readInside<nearest, stereo> (run, position, backward ? -1.0 : 1.0, steps, false, reach, valuesLeft, valuesRight, count);
                return count;
            }
            if constexpr (loop == forwardLoop)
            {
                if (wrapsPlainly (run, position, reach))
                {
                    readWrapped<nearest, stereo> (run, position, steps, valuesLeft, valuesRight, count);
                    return count;
                }
            }
            return readFramesGeneral<nearest, stereo, loop> (run, position, forward, steps, valuesLeft, valuesRight, count);
        }

        // With one step throughout, the stretch up to the next wrap, turn or end is known.
        constexpr int generalSamples = 8;   // about a wrap, turn or end
        if constexpr (loop == forwardLoop)
        {
            // A forward loop that wraps within the count: its positions in one run, wraps and all.
            if (stepsInside (run, loop, false, position, steps[0], count) < count
                && wrapsPlainly (run, position, std::abs (steps[0]) * (double) count))
            {
                readWrapped<nearest, stereo> (run, position, steps, valuesLeft, valuesRight, count);
                return count;
            }
        }
        int done = 0;
        while (done < count)
        {
            const bool backward = loop == pingPongLoop && ! forward;
            const int inside = stepsInside (run, loop, backward, position, steps[0], count - done);
            if (inside > 0)
            {
                readInside<nearest, stereo> (run, position, backward ? -1.0 : 1.0, steps + done, true, 0.0,
                                             valuesLeft + done, valuesRight + done, inside);
                done += inside;
                continue;
            }
            const int general = std::min (generalSamples, count - done);
            const int read = readFramesGeneral<nearest, stereo, loop> (run, position, forward, steps + done,
                                                                       valuesLeft + done, valuesRight + done, general);
            done += read;
            if (read < general)
                break;
        }
        return done;
    }

    template <bool nearest, bool stereo>
    int readFramesLoop (LoopKind loop, const SteadyRun& run, double& position, std::uint8_t& forward, const double* steps,
                        bool sameSteps, float* valuesLeft, float* valuesRight, int count) noexcept
    {
        switch (loop)
        {
            case forwardLoop:  return readFrames<nearest, stereo, forwardLoop> (run, position, forward, steps, sameSteps, valuesLeft, valuesRight, count);
            case pingPongLoop: return readFrames<nearest, stereo, pingPongLoop> (run, position, forward, steps, sameSteps, valuesLeft, valuesRight, count);
            case noLoop:       break;
        }
        return readFrames<nearest, stereo, noLoop> (run, position, forward, steps, sameSteps, valuesLeft, valuesRight, count);
    }

    int readFramesKind (bool nearest, bool stereo, LoopKind loop, const SteadyRun& run, double& position,
                        std::uint8_t& forward, const double* steps, bool sameSteps, float* valuesLeft, float* valuesRight, int count) noexcept
    {
        if (nearest)
            return stereo ? readFramesLoop<true, true> (loop, run, position, forward, steps, sameSteps, valuesLeft, valuesRight, count)
                          : readFramesLoop<true, false> (loop, run, position, forward, steps, sameSteps, valuesLeft, valuesRight, count);
        return stereo ? readFramesLoop<false, true> (loop, run, position, forward, steps, sameSteps, valuesLeft, valuesRight, count)
                      : readFramesLoop<false, false> (loop, run, position, forward, steps, sameSteps, valuesLeft, valuesRight, count);
    }

    int skipFramesKind (LoopKind loop, const SteadyRun& run, double& position, std::uint8_t& forward, int count) noexcept
    {
        switch (loop)
        {
            case forwardLoop:  return skipFrames<forwardLoop> (run, position, forward, run.step, count);
            case pingPongLoop: return skipFrames<pingPongLoop> (run, position, forward, run.step, count);
            case noLoop:       break;
        }
        return skipFrames<noLoop> (run, position, forward, run.step, count);
    }

    /** The old note's share of sample k of a crossfade that has fadeFrom samples left at its
        first: from fadeFrom / declickSamples down a step a sample, then 0. */
    inline float crossfadeAt (int fadeFrom, int k) noexcept
    {
        return fadeFrom - k > 0 ? (float) (fadeFrom - k) / (float) declickSamples : 0.0f;
    }

    /** Adds gain * value * pan gain (plus the old note's crossfade, where fadeFrom > 0) to one
        side; the pan gain from pans, or panValue throughout where pans is null. */
    QUOR_VECTOR_CLONES void mixSide (float* __restrict out, const float* __restrict gain, const float* __restrict values,
                                     const float* __restrict pans, float panValue, int fadeFrom, float fadeValue, int count) noexcept
    {
        if (pans == nullptr)
        {
            if (fadeFrom > 0)
                for (int i = 0; i < count; ++i)
                    out[i] += gain[i] * values[i] * panValue + crossfadeAt (fadeFrom, i) * fadeValue;
            else
                for (int i = 0; i < count; ++i)
                    out[i] += gain[i] * values[i] * panValue;
        }
        else if (fadeFrom > 0)
        {
            for (int i = 0; i < count; ++i)
                out[i] += gain[i] * values[i] * pans[i] + crossfadeAt (fadeFrom, i) * fadeValue;
        }
        else
        {
            for (int i = 0; i < count; ++i)
                out[i] += gain[i] * values[i] * pans[i];
        }
    }

    /** mixSide for both sides (either may be null). A one-channel sample outside a crossfade
        takes both in one pass, its gain times value worked out once for the two. */
    QUOR_VECTOR_CLONES void mixSides (float* __restrict left, float* __restrict right, const float* __restrict gain,
                                      const float* valuesLeft, const float* valuesRight, const float* pansLeft,
                                      const float* pansRight, float panLeft, float panRight, int fadeFrom, float fadeLeft,
                                      float fadeRight, int count) noexcept
    {
        if (left == nullptr || right == nullptr || fadeFrom > 0 || valuesLeft != valuesRight)
        {
            if (left != nullptr)
                mixSide (left, gain, valuesLeft, pansLeft, panLeft, fadeFrom, fadeLeft, count);
            if (right != nullptr)
                mixSide (right, gain, valuesRight, pansRight, panRight, fadeFrom, fadeRight, count);
            return;
        }
        const float* __restrict values = valuesLeft;
        if (pansLeft == nullptr)
        {
            for (int i = 0; i < count; ++i)
            {
                const float scaled = gain[i] * values[i];
                left[i] += scaled * panLeft;
                right[i] += scaled * panRight;
            }
        }
        else
        {
            for (int i = 0; i < count; ++i)
            {
                const float scaled = gain[i] * values[i];
                left[i] += scaled * pansLeft[i];
                right[i] += scaled * pansRight[i];
            }
        }
    }

    /** For a steady one-channel sample, without fadeout: mixes up to count samples from the
        position on, at the nearest frame or interpolated. Each stretch whose positions stay
        inside (stepsInside) is read and mixed a run at a time, where the chain of additions
        gives the positions as multiples of one step; the few samples about a loop's wrap or turn
        are taken as the general reader takes them. The same sums as reading the frames into a
        chunk and mixing that. Returns the samples mixed, fewer than count where a sample without
        loop comes to its end, an interpolated loop is too short to pay for a pass of its own,
        the position is no longer a number or the processor has no such pass. */
    template <bool nearest, LoopKind loop>
    int mixMono (const SteadyRun& run, SteadyState& state, float* left, float* right, int count) noexcept
    {
        constexpr int generalSamples = 4;   // about a wrap or turn, before looking for a stretch inside again
        constexpr int shortestInterpolatedStretch = 256;
        double pos = state.position;
        bool movingForward = state.forward != 0;
        float value = 0.0f;
        const auto mixOne = [&] (int k)   // the value at pos, as the general reader takes it
        {
            float unused = 0.0f;
            readFrame<nearest, false> (run.data, run.stride, run.lastIndex, run.lastFrame, pos, value, unused);
            const float scaled = run.gain * value;
            if (left != nullptr)
                left[k] += scaled * run.gainLeft;
            if (right != nullptr)
                right[k] += scaled * run.gainRight;
        };

        int done = 0;
        while (done < count)
        {
            const bool backward = loop == pingPongLoop && ! movingForward;
            const int inside = done + stepsInside (run, loop, backward, pos, run.step, count - done);
            if (! nearest && inside - done < shortestInterpolatedStretch && inside < count)
                break;   // a short loop: the chunk reader takes it in fewer steps
            const double step = backward ? -run.step : run.step;
            while (done < inside)
            {
                double rounded = 0.0;
                const int multiples = multiplesRun (pos, step, inside - done, rounded);
                if (multiples > 0)
                {
                    if (! mixMonoFrames (nearest, run.data, run.lastIndex, pos, rounded, multiples, run.gain, run.gainLeft, run.gainRight,
                                         left != nullptr ? left + done : nullptr, right != nullptr ? right + done : nullptr, value))
                        break;
                    pos += (double) multiples * rounded;
                    done += multiples;
                    continue;
                }
                // A sum that leaves pos's power of two (or a step half-way between two last
                // places): one step as the chain adds it.
                mixOne (done++);
                pos += step;
            }
            if (done < inside || loop == noLoop)
                break;   // no pass, or the end comes: the chunk reader takes it

            for (int k = 0; k < generalSamples && done < count; ++k)
            {
                if (! std::isfinite (pos))
                    break;
                mixOne (done++);
                stepPosition<loop> (run, pos, movingForward, run.step);
            }
            if (! std::isfinite (pos))
                break;
        }
        if (done > 0)
        {
            state.position = pos;
            state.forward = movingForward ? 1 : 0;
            state.lastLeft = run.gain * value * run.gainLeft;
            state.lastRight = run.gain * value * run.gainRight;
        }
        return done;
    }

    template <bool nearest>
    inline int mixMonoKind (LoopKind loop, const SteadyRun& run, SteadyState& state, float* left, float* right, int count) noexcept
    {
        switch (loop)
        {
            case forwardLoop:  return mixMono<nearest, forwardLoop> (run, state, left, right, count);
            case pingPongLoop: return mixMono<nearest, pingPongLoop> (run, state, left, right, count);
            case noLoop:       break;
        }
        return mixMono<nearest, noLoop> (run, state, left, right, count);
    }

    /** Room for a chunk's steps, frame values, gains and fadeout levels (chunkSamples each),
        which a steady stretch borrows from the voice's own chunks: the two never run at once. */
    struct ChunkBlocks
    {
        double* steps;
        float* valuesLeft;
        float* valuesRight;
        float* gains;
        float* levels;
    };

    /** Renders a steady stretch a chunk at a time, as the voice's other chunks: up to count
        samples, stopping early only where a sample without loop reaches its end or a fadeout
        ends the voice. Returns the samples rendered. */
    QUOR_VECTOR_CLONES int renderSteady (bool nearest, bool stereo, LoopKind loop, bool fading, const SteadyRun& run, SteadyState& state,
                      float* left, float* right, int count, const ChunkBlocks& blocks) noexcept
    {
        const bool silent = run.amplitude == 0.0f;   // its gain stays 0, fadeout or not
        int done = 0;
        if (! stereo && ! fading && ! silent && run.stride == 1 && hasFrameWindows())
        {
            done = nearest ? mixMonoKind<true> (loop, run, state, left, right, count)
                           : mixMonoKind<false> (loop, run, state, left, right, count);
            if (done == count)
                return done;
        }

        double* const steps = blocks.steps;
        float* const valuesLeft = blocks.valuesLeft;
        float* const valuesRight = blocks.valuesRight;
        float* const gains = blocks.gains;
        const int longest = std::min (chunkSamples, count - done);   // no chunk here runs longer
        std::fill (steps, steps + longest, run.step);
        std::fill (gains, gains + longest, run.gain);
        while (done < count)
        {
            const int n = std::min (chunkSamples, count - done);
            int read = silent ? skipFramesKind (loop, run, state.position, state.forward, n)
                              : readFramesKind (nearest, stereo, loop, run, state.position, state.forward, steps, true,
                                                valuesLeft, valuesRight, n);
            if (fading && read > 0)
            {
                float* const levels = blocks.levels;
                int playing = fadeoutSamples (state.fadeoutLevel, run.fadeoutStep, levels, read);
                if (! (run.fadeoutStep > 0.0f) && run.envelopeValue <= 0.0f)
                {
                    playing = 0;   // the envelope has closed: the voice ends at once
                    state.fadeoutLevel = levels[0];
                }
                const float amplitude = run.amplitude, envelopeValue = run.envelopeValue;   // the gains cannot change them
                for (int k = 0; k < playing; ++k)
                    gains[k] = amplitude * 1.0f * (envelopeValue * levels[k]);
                if (playing < read)
                {
                    state.faded = true;
                    read = playing;
                }
            }

            if (read > 0 && silent)
            {
                // Adding its zeros would change no sum: the mix starts from +0 and never turns -0.
                state.lastLeft = state.lastRight = 0.0f;
            }
            else if (read > 0)
            {
                const float* valuesR = stereo ? valuesRight : valuesLeft;
                mixSides (left != nullptr ? left + done : nullptr, right != nullptr ? right + done : nullptr, gains, valuesLeft,
                          valuesR, nullptr, nullptr, run.gainLeft, run.gainRight, 0, 0.0f, 0.0f, read);
                state.lastLeft = gains[read - 1] * valuesLeft[read - 1] * run.gainLeft;
                state.lastRight = gains[read - 1] * valuesR[read - 1] * run.gainRight;
            }
            done += read;
            if (read < n)
                break;
        }
        return done;
    }
}

float evaluateEnvelope (const SnapshotEnvelope& env, double& position, bool keyHeld, double ticksPerSample) noexcept
{
    std::int32_t segment = 0;
    return evaluateEnvelope (env, position, keyHeld, ticksPerSample, segment);
}

float evaluateEnvelope (const SnapshotEnvelope& env, double& position, bool keyHeld, double ticksPerSample,
                        std::int32_t& segment) noexcept
{
    const auto& pts = env.points;
    const auto n = pts.size();
    if (n == 0)
        return 1.0f;

    if (env.loopEnabled && env.loopEnd < n && env.loopStart <= env.loopEnd)
    {
        const double startTick = pts[env.loopStart].first;
        const double endTick = pts[env.loopEnd].first;
        const double length = endTick - startTick;
        if (position >= endTick && length > 0.0)
            position = std::fmod (position - endTick, length) + startTick;
    }

    if (env.heldAtSustain (position, keyHeld))
        return std::clamp (pts[env.sustainPoint].second, 0.0f, 1.0f);

    float value = pts[n - 1].second;
    const auto i = findSegment (env, position, segment);
    if (i + 1 < n)
    {
        const double t0 = pts[i].first;
        const double span = pts[i + 1].first - t0;
        const double w = span > 0.0 ? std::clamp ((position - t0) / span, 0.0, 1.0) : 0.0;
        value = (float) (pts[i].second + (pts[i + 1].second - pts[i].second) * w);
    }

    position += ticksPerSample;
    return std::clamp (value, 0.0f, 1.0f);
}

//==============================================================================
QUOR_VECTOR_CLONES bool Voice::render (float* left, float* right, int count, bool exactControl) noexcept
{
    if (! active)
        return false;

    if (sample == nullptr || sample->channels < 1 || sample->getNumFrames() == 0)
    {
        active = 0;
        return false;
    }

    const auto& s = *sample;
    const float* data = s.frames.data();
    const int chans = s.channels;
    const auto frames = (std::int64_t) s.getNumFrames();
    const double lastFrame = (double) (frames - 1);

    const std::uint8_t loopType = loopOverride != 255 ? loopOverride : s.loopType;
    const std::uint32_t rawStart = loopOverride != 255 ? loopStartOverride : s.loopStart;
    const std::uint32_t rawEnd = loopOverride != 255 ? loopEndOverride : s.loopEnd;
    const double loopS = (double) std::min<std::int64_t> (frames, rawStart);
    const double loopE = (double) std::min<std::int64_t> (frames, rawEnd);
    const bool looping = loopType != 0 && ! ignoreLoop && loopS < loopE;
    const bool pingPong = looping && loopType == 2;
    const double end = looping ? loopE : (double) frames;
    const LoopKind loopKind = pingPong ? pingPongLoop : looping ? forwardLoop : noLoop;
    const bool stereo = chans > 1, nearest = nearestFrame != 0;
    const SteadyRun frameRun { data, chans, frames - 1, lastFrame, loopS, loopE, end, step, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f };

    const bool hasVolumeEnvelope = volumeEnvelopeOn && ! volumeEnvelope.points.empty();
    const bool hasPanEnvelope = panEnvelopeOn && ! panEnvelope.points.empty();

    // The pan law costs a sine and a cosine: a pan envelope that stands still reuses the last.
    float lastPanInput = -1.0f, lastPanLeft = 0.0f, lastPanRight = 0.0f;
    const auto panGainsOf = [&] (float p, float& gl, float& gr)
    {
        if (p != lastPanInput)
        {
            panGains (p, lastPanLeft, lastPanRight);
            lastPanInput = p;
        }
        gl = lastPanLeft;
        gr = lastPanRight;
    };
    EnvelopeLine volumeLine, panLine;

    // A moving envelope cannot come to hold before these positions: until it reaches them the
    // chunks go on without looking for a steady stretch.
    const double volumeHoldsFrom = hasVolumeEnvelope ? holdsFrom (volumeEnvelope, keyHeld != 0, envelopeTicksPerSample) : 0.0;
    const double panHoldsFrom = hasPanEnvelope ? holdsFrom (panEnvelope, panKeyHeld != 0, envelopeTicksPerSample) : 0.0;

    // Slides and LFOs run for the whole call when they run at all: such a voice is never steady.
    const bool mayBeSteady = slideIncrement == 0.0 && vibratoDepth == 0.0f && ! (autoVibratoRate > 0.0f)
                          && tremoloDepth == 0.0f && std::abs (step) < maxSteadyStep;

    double steps[chunkSamples];
    float valuesLeft[chunkSamples], valuesRight[chunkSamples];
    float gains[chunkSamples], pansLeft[chunkSamples], pansRight[chunkSamples];

    int i = 0;
    while (i < count)
    {
        // Most of a note's life nothing moves but the position (and a fadeout after the key is
        // let go): no ramp, slide, LFO or envelope in motion. Such stretches run through a loop
        // of their own.
        if (mayBeSteady && ! releasing && attackRemaining < 1 && crossfadeRemaining <= 0
            && volume == targetVolume && (looping || position < end) && std::isfinite (position)
            && (! hasVolumeEnvelope || volumeEnvelopePosition >= volumeHoldsFrom)
            && (! hasPanEnvelope || panEnvelopePosition >= panHoldsFrom))
        {
            float envelopeValue = 1.0f, panValue = 0.0f;
            bool volumeRuns = false, panRuns = false;
            const bool fading = hasVolumeEnvelope ? ! keyHeld : fadeOnRelease && ! keyHeld;
            bool steady = ! hasVolumeEnvelope
                       || envelopeHolds (volumeEnvelope, volumeEnvelopePosition, keyHeld != 0, envelopeTicksPerSample,
                                         envelopeValue, volumeRuns);
            if (steady && hasPanEnvelope)
                steady = envelopeHolds (panEnvelope, panEnvelopePosition, panKeyHeld != 0, envelopeTicksPerSample,
                                        panValue, panRuns);
            if (steady)
            {
                SteadyRun run { data, chans, frames - 1, lastFrame, loopS, loopE, end, step,
                                volume * channelVolume * envelopeValue, panLeft, panRight,
                                volume * channelVolume, envelopeValue, fadeoutStep };
                if (hasVolumeEnvelope)
                    volumeEnvelopeValue = envelopeValue;
                if (hasPanEnvelope)
                {
                    panEnvelopeValue = panValue;
                    panGainsOf (std::clamp (panValue - 0.5f + pan, 0.0f, 1.0f), run.gainLeft, run.gainRight);
                }

                SteadyState state { position, fadeoutLevel, lastLeft, lastRight, forward };
                float* l = left != nullptr ? left + i : nullptr;
                float* r = right != nullptr ? right + i : nullptr;
                const int done = renderSteady (nearest, stereo, loopKind, fading, run, state, l, r, count - i,
                                               { steps, valuesLeft, valuesRight, gains, pansLeft });
                position = state.position;
                forward = state.forward;
                lastLeft = state.lastLeft;
                lastRight = state.lastRight;
                fadeoutLevel = state.fadeoutLevel;

                // The envelope that ended the voice was evaluated for that sample too.
                const int volumeSamples = done + (state.faded ? 1 : 0);
                for (int k = 0; volumeRuns && k < volumeSamples; ++k)
                    volumeEnvelopePosition += envelopeTicksPerSample;
                for (int k = 0; panRuns && k < done; ++k)
                    panEnvelopePosition += envelopeTicksPerSample;

                if (state.faded)
                {
                    active = 0;
                    break;
                }
                i += done;
                if (done > 0)
                    continue;   // what is left starts at the sample's end
            }
        }

        // A chunk: its pitch, then its frames, then its gain and pan, then the mix.
        int n = std::min (chunkSamples, count - i);
        const bool atEnd = ! looping && position >= end;
        if (atEnd && ! releasing)
        {
            releasing = 1;
            releaseRemaining = declickSamples;
        }
        if (! std::isfinite (position) || (releasing && releaseRemaining < 1))
        {
            active = 0;
            break;
        }
        if (releasing)
            n = std::min (n, (int) releaseRemaining);

        // Pitch (kept to restart from if the sample ends within the chunk)
        const double pitchStep = step;
        const float pitchVibratoPhase = vibratoPhase, pitchAutoVibratoPhase = autoVibratoPhase;
        const std::int32_t pitchAutoVibratoAge = autoVibratoAge;
        const auto computeSteps = [&] (int samples)
        {
            if (slideIncrement != 0.0)
            {
                for (int k = 0; k < samples; ++k)
                {
                    step += slideIncrement;
                    if (slideToTarget && ((slideIncrement > 0.0 && step > slideTarget) || (slideIncrement < 0.0 && step < slideTarget)))
                        step = slideTarget;
                    steps[k] = step;
                }
            }
            else
            {
                std::fill (steps, steps + samples, step);
            }

            if (vibratoDepth != 0.0f)
            {
                float* const depths = pansLeft;   // free until the pan
                std::fill (depths, depths + samples, vibratoDepth);
                applyPitchLfo (steps, samples, vibratoWaveform, vibratoPhase, vibratoRate, depths, exactControl);
            }

            if (autoVibratoRate > 0.0f)
            {
                float* const depths = pansLeft;   // free until the pan
                int k = 0;
                for (; k < samples && autoVibratoAge < autoVibratoSweep; ++k)   // the depth still sweeps in
                {
                    depths[k] = autoVibratoDepth * std::min ((float) autoVibratoAge / (float) autoVibratoSweep, 1.0f);
                    ++autoVibratoAge;
                }
                const float depth = autoVibratoSweep > 0 ? autoVibratoDepth * std::min ((float) autoVibratoAge / (float) autoVibratoSweep, 1.0f)
                                                         : autoVibratoDepth;
                std::fill (depths + k, depths + samples, depth);
                applyPitchLfo (steps, samples, autoVibratoWaveform, autoVibratoPhase, autoVibratoRate, depths, exactControl);
            }
        };
        computeSteps (n);

        // Frames
        bool endsAfter = false;
        if (atEnd)
        {
            float l, r;
            const double held = position;
            if (stereo)
                nearest ? readFrame<true, true> (data, chans, frames - 1, lastFrame, held, l, r)
                        : readFrame<false, true> (data, chans, frames - 1, lastFrame, held, l, r);
            else
                nearest ? readFrame<true, false> (data, chans, frames - 1, lastFrame, held, l, r)
                        : readFrame<false, false> (data, chans, frames - 1, lastFrame, held, l, r);
            std::fill (valuesLeft, valuesLeft + n, l);
            std::fill (valuesRight, valuesRight + n, r);
        }
        else
        {
            const bool sameSteps = slideIncrement == 0.0 && vibratoDepth == 0.0f && ! (autoVibratoRate > 0.0f);
            const int read = readFramesKind (nearest, stereo, loopKind, frameRun, position, forward, steps, sameSteps,
                                             valuesLeft, valuesRight, n);
            if (read < n)
            {
                if (! std::isfinite (position))
                {
                    endsAfter = true;
                }
                else
                {
                    // The sample ended within the chunk: the pitch stops where the frames did.
                    step = pitchStep;
                    vibratoPhase = pitchVibratoPhase;
                    autoVibratoPhase = pitchAutoVibratoPhase;
                    autoVibratoAge = pitchAutoVibratoAge;
                    computeSteps (read);
                }
                n = read;
            }
        }

        // Declick ramps and volume
        constexpr float maxVolumeMove = 1.0f / 64.0f;
        if (volume == targetVolume && tremoloDepth == 0.0f)
        {
            std::fill (gains, gains + n, volume * channelVolume);
        }
        else if (tremoloDepth != 0.0f && ! exactControl)
        {
            // The tremolo's shape over the chunk as a block (its phases as the steps one after the
            // other give them, its sines in line): the same values as sample by sample below.
            lfoPhases (tremoloPhase, tremoloRate, gains, n);
            lfoShapes (gains, tremoloWaveform, n);
            // The volume still moves towards its target, though the tremolo sets the gain. Once
            // there, one more step leaves it where each later one does (a -0 becomes +0).
            int moved = 0;
            for (; moved < n && volume != targetVolume; ++moved)
                volume += std::clamp (targetVolume - volume, -maxVolumeMove, maxVolumeMove);
            if (moved < n)
                volume += std::clamp (targetVolume - volume, -maxVolumeMove, maxVolumeMove);
            for (int k = 0; k < n; ++k)
                gains[k] = std::clamp (targetVolume + gains[k] * tremoloDepth, 0.0f, 1.0f) * channelVolume;
        }
        else if (tremoloDepth == 0.0f)
        {
            // Once the volume is at its target, one more step leaves it where each later one
            // does (a -0 becomes +0).
            int k = 0;
            for (; k < n && volume != targetVolume; ++k)
            {
                volume += std::clamp (targetVolume - volume, -maxVolumeMove, maxVolumeMove);
                gains[k] = volume * channelVolume;
            }
            if (k < n)
            {
                volume += std::clamp (targetVolume - volume, -maxVolumeMove, maxVolumeMove);
                std::fill (gains + k, gains + n, volume * channelVolume);
            }
        }
        else
        {
            for (int k = 0; k < n; ++k)
            {
                volume += std::clamp (targetVolume - volume, -maxVolumeMove, maxVolumeMove);
                float amplitude = volume;
                if (tremoloDepth != 0.0f)
                {
                    amplitude = std::clamp (targetVolume + lfoValue (tremoloPhase, tremoloWaveform) * tremoloDepth, 0.0f, 1.0f);
                    tremoloPhase += tremoloRate;
                    if (tremoloPhase >= 1.0f)
                        tremoloPhase -= 1.0f;
                }
                gains[k] = amplitude * channelVolume;
            }
        }

        if (releasing)
        {
            for (int k = 0; k < n; ++k)
                gains[k] *= (float) (releaseRemaining - k) / (float) declickSamples;
            releaseRemaining -= n;
        }
        else if (attackRemaining >= 1)
        {
            const int ramped = std::min (n, (int) attackRemaining);
            for (int k = 0; k < ramped; ++k)
                gains[k] *= (float) (declickSamples - (attackRemaining - k)) / (float) declickSamples;
            attackRemaining -= ramped;
        }

        // Volume envelope and fadeout
        if (hasVolumeEnvelope && n > 0)
        {
            float* envelope = pansRight;   // free until the pan
            volumeEnvelopeValue = envelopeSamples (volumeEnvelope, volumeEnvelopePosition, keyHeld != 0, envelopeTicksPerSample,
                                                   volumeEnvelopeSegment, volumeLine, exactControl, envelope, n);
            if (keyHeld)
            {
                for (int k = 0; k < n; ++k)
                    gains[k] *= envelope[k];
            }
            else
            {
                float* const levels = pansLeft;   // free until the pan
                int playing = fadeoutSamples (fadeoutLevel, fadeoutStep, levels, n);
                if (! (fadeoutStep > 0.0f))   // a closed envelope ends the voice instead
                {
                    playing = firstClosed (envelope, n);
                    if (playing < n)
                        fadeoutLevel = levels[playing];
                }
                for (int k = 0; k < playing; ++k)
                    gains[k] *= envelope[k] * levels[k];
                if (playing < n)
                {
                    n = playing;
                    endsAfter = true;
                }
            }
        }
        else if (fadeOnRelease && ! keyHeld && n > 0)
        {
            float* const levels = pansLeft;   // free until the pan
            const int playing = fadeoutSamples (fadeoutLevel, fadeoutStep, levels, n);
            for (int k = 0; k < playing; ++k)
                gains[k] *= levels[k];
            if (playing < n)
            {
                n = playing;
                endsAfter = true;
            }
        }

        // Pan
        if (hasPanEnvelope && n > 0)
        {
            float* panInputs = pansRight;   // overwritten in place below
            panEnvelopeValue = envelopeSamples (panEnvelope, panEnvelopePosition, panKeyHeld != 0, envelopeTicksPerSample,
                                                panEnvelopeSegment, panLine, exactControl, panInputs, n);
            for (int k = 0; k < n; ++k)
                panInputs[k] = std::clamp (panInputs[k] - 0.5f + pan, 0.0f, 1.0f);
            if (exactControl)
            {
                for (int k = 0; k < n; ++k)
                    panGainsOf (panInputs[k], pansLeft[k], pansRight[k]);
            }
            else
            {
                for (int k = 0; k < n; ++k)
                    panGainsFast (panInputs[k], pansLeft[k], pansRight[k]);
            }
        }
        const bool panMoves = hasPanEnvelope && n > 0;   // else the voice's own pan throughout

        // Mix
        const int fadeFrom = crossfadeRemaining > 0 ? (int) crossfadeRemaining : 0;
        crossfadeRemaining -= std::min (fadeFrom, n);

        if (n > 0)
        {
            const float* valuesR = stereo || atEnd ? valuesRight : valuesLeft;
            mixSides (left != nullptr ? left + i : nullptr, right != nullptr ? right + i : nullptr, gains, valuesLeft, valuesR,
                      panMoves ? pansLeft : nullptr, panMoves ? pansRight : nullptr, panLeft, panRight, fadeFrom, fadeLeft,
                      fadeRight, n);
            const float fadeLast = fadeFrom > 0 ? crossfadeAt (fadeFrom, n - 1) : 0.0f;
            const float endPanLeft = panMoves ? pansLeft[n - 1] : panLeft, endPanRight = panMoves ? pansRight[n - 1] : panRight;
            lastLeft = gains[n - 1] * valuesLeft[n - 1] * endPanLeft + (fadeFrom > 0 ? fadeLast * fadeLeft : 0.0f);
            lastRight = gains[n - 1] * valuesR[n - 1] * endPanRight + (fadeFrom > 0 ? fadeLast * fadeRight : 0.0f);
        }
        i += n;

        if (endsAfter)
        {
            active = 0;
            break;
        }
    }

    return active != 0;
}

//==============================================================================
Voice* findFreeVoice (Voice* voices) noexcept
{
    for (int i = 0; i < numVoices; ++i)
        if (! voices[i].active)
            return &voices[i];
    return nullptr;
}

void renderVoices (Voice* voices, float* left, float* right, int count, bool exactControl, int voiceCount) noexcept
{
    if (count <= 0)
        return;
    for (int i = 0; i < voiceCount; ++i)
        if (voices[i].active)
            voices[i].render (left, right, count, exactControl);
}

void releaseAllVoices (Voice* voices) noexcept
{
    for (int i = 0; i < numVoices; ++i)
        voices[i].release();
}

void stopAllVoices (Voice* voices) noexcept
{
    for (int i = 0; i < numVoices; ++i)
        voices[i].active = 0;
}

} // namespace engine
