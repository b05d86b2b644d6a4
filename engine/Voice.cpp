#include "engine/Voice.h"

#include "core/Pitch.h"
#include "engine/RenderMath.h"

#include <algorithm>
#include <cmath>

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
    bool envelopeHolds (const SnapshotEnvelope& env, double position, bool keyHeld, double ticksPerSample,
                        float& value, bool& advancesPosition) noexcept
    {
        const auto& pts = env.points;
        const auto n = pts.size();
        bool loopRuns = false;
        if (env.loopEnabled && env.loopEnd < n && env.loopStart <= env.loopEnd)
        {
            const double endTick = pts[env.loopEnd].first;
            if (endTick - (double) pts[env.loopStart].first > 0.0)
            {
                if (position >= endTick)
                    return false;
                loopRuns = true;
            }
        }

        if (env.sustainEnabled && keyHeld && env.sustainPoint < n && position >= pts[env.sustainPoint].first)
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

    /** Renders a steady stretch: up to count samples, stopping early only where a sample without
        loop reaches its end or a fadeout ends the voice. Returns the samples rendered. */
    template <bool nearest, bool stereo, LoopKind loop, bool fading>
    int renderSteady (const SteadyRun& run, SteadyState& state, float* __restrict left, float* __restrict right,
                      int count) noexcept
    {
        double pos = state.position;
        bool movingForward = state.forward != 0;
        float outL = state.lastLeft, outR = state.lastRight;
        float fadeoutLevel = state.fadeoutLevel;
        float gain = run.gain;
        int i = 0;
        for (; i < count; ++i)
        {
            if constexpr (loop == noLoop)
                if (pos >= run.end)
                    break;

            if constexpr (fading)
            {
                fadeoutLevel = std::max (fadeoutLevel - run.fadeoutStep, 0.0f);
                if (run.fadeoutStep > 0.0f ? fadeoutLevel <= 0.0f : run.envelopeValue <= 0.0f)
                {
                    state.faded = true;
                    break;
                }
                gain = run.amplitude * 1.0f * (run.envelopeValue * fadeoutLevel);
            }

            float valueL, valueR;
            readFrame<nearest, stereo> (run.data, run.stride, run.lastIndex, run.lastFrame, pos, valueL, valueR);
            outL = gain * valueL * run.gainLeft;
            outR = gain * valueR * run.gainRight;
            if (left != nullptr)
                left[i] += outL;
            if (right != nullptr)
                right[i] += outR;

            if constexpr (loop == pingPongLoop)
            {
                pos += movingForward ? run.step : -run.step;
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
                pos += run.step;
                if constexpr (loop == forwardLoop)
                    if (pos >= run.loopEnd)
                        pos = std::fmod (pos - run.loopEnd, run.loopEnd - run.loopStart) + run.loopStart;
            }
        }

        state.position = pos;
        state.forward = movingForward ? 1 : 0;
        state.lastLeft = outL;
        state.lastRight = outR;
        state.fadeoutLevel = fadeoutLevel;
        return i;
    }

    template <bool nearest, bool stereo, bool fading>
    int renderSteadyLoop (LoopKind loop, const SteadyRun& run, SteadyState& state, float* left, float* right, int count) noexcept
    {
        switch (loop)
        {
            case forwardLoop:  return renderSteady<nearest, stereo, forwardLoop, fading> (run, state, left, right, count);
            case pingPongLoop: return renderSteady<nearest, stereo, pingPongLoop, fading> (run, state, left, right, count);
            case noLoop:       break;
        }
        return renderSteady<nearest, stereo, noLoop, fading> (run, state, left, right, count);
    }

    template <bool fading>
    int renderSteadyKind (bool nearest, bool stereo, LoopKind loop, const SteadyRun& run, SteadyState& state,
                          float* left, float* right, int count) noexcept
    {
        if (nearest)
            return stereo ? renderSteadyLoop<true, true, fading> (loop, run, state, left, right, count)
                          : renderSteadyLoop<true, false, fading> (loop, run, state, left, right, count);
        return stereo ? renderSteadyLoop<false, true, fading> (loop, run, state, left, right, count)
                      : renderSteadyLoop<false, false, fading> (loop, run, state, left, right, count);
    }

    /** Steps beyond this would let the position run out of range within a block. */
    constexpr double maxSteadyStep = 1.0e12;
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

    if (env.sustainEnabled && keyHeld && env.sustainPoint < n && position >= pts[env.sustainPoint].first)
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
bool Voice::render (float* left, float* right, int count) noexcept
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

    // Slides and LFOs run for the whole call when they run at all: such a voice is never steady.
    const bool mayBeSteady = slideIncrement == 0.0 && vibratoDepth == 0.0f && ! (autoVibratoRate > 0.0f)
                          && tremoloDepth == 0.0f && std::abs (step) < maxSteadyStep;
    // An envelope in motion moves for a while: the test waits some samples before it looks again.
    constexpr int envelopeRecheck = 32;
    int steadyCheckAt = 0;

    for (int i = 0; i < count; ++i)
    {
        // Most of a note's life nothing moves but the position (and a fadeout after the key is
        // let go): no ramp, slide, LFO or envelope in motion. Such stretches run through a loop
        // of their own, sample for sample the arithmetic below.
        if (mayBeSteady && i >= steadyCheckAt && ! releasing && attackRemaining < 1 && crossfadeRemaining <= 0
            && volume == targetVolume && (looping || position < end) && std::isfinite (position))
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
            if (! steady)
                steadyCheckAt = i + envelopeRecheck;
            if (steady)
            {
                SteadyRun run { data, chans, frames - 1, lastFrame, loopS, loopE, end, step,
                                volume * 1.0f * envelopeValue, panLeft, panRight,
                                volume, envelopeValue, fadeoutStep };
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
                const bool stereo = chans > 1, nearest = nearestFrame != 0;
                const int done = fading ? renderSteadyKind<true> (nearest, stereo, loopKind, run, state, l, r, count - i)
                                        : renderSteadyKind<false> (nearest, stereo, loopKind, run, state, l, r, count - i);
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
                if (i >= count)
                    break;
                // The sample reached its end: the release below takes this sample.
            }
        }

        bool atEnd = false;
        if (! looping && position >= end)
        {
            if (! releasing)
            {
                releasing = 1;
                releaseRemaining = declickSamples;
            }
            atEnd = true;
        }

        if (! std::isfinite (position))
        {
            active = 0;
            break;
        }

        // Frame values
        const double clampedPos = std::clamp (position, 0.0, lastFrame);
        const auto i0 = (std::int64_t) clampedPos;
        const auto i1 = std::min<std::int64_t> (i0 + 1, frames - 1);
        const float frac = (float) (position - (double) i0);
        const float* f0 = data + i0 * chans;
        const float* f1 = data + i1 * chans;
        float valueL = f0[0];
        float valueR = chans > 1 ? f0[1] : valueL;
        if (! nearestFrame)
        {
            valueL += (f1[0] - f0[0]) * frac;
            valueR = chans > 1 ? valueR + (f1[1] - f0[1]) * frac : valueL;
        }

        // Declick ramps
        float ramp = 1.0f;
        if (releasing)
        {
            if (releaseRemaining < 1)
            {
                active = 0;
                break;
            }
            ramp = (float) releaseRemaining / (float) declickSamples;
            --releaseRemaining;
        }
        else if (attackRemaining >= 1)
        {
            ramp = (float) (declickSamples - attackRemaining) / (float) declickSamples;
            --attackRemaining;
        }

        // Pitch
        if (slideIncrement != 0.0)
        {
            step += slideIncrement;
            if (slideToTarget && ((slideIncrement > 0.0 && step > slideTarget) || (slideIncrement < 0.0 && step < slideTarget)))
                step = slideTarget;
        }

        double f = step;
        if (vibratoDepth != 0.0f)
        {
            f *= std::exp2 (lfoValue (vibratoPhase, vibratoWaveform) * vibratoDepth / 12.0f);
            vibratoPhase += vibratoRate;
            if (vibratoPhase >= 1.0f)
                vibratoPhase -= 1.0f;
        }

        if (autoVibratoRate > 0.0f)
        {
            float depth = autoVibratoDepth;
            if (autoVibratoSweep > 0)
                depth *= std::min ((float) autoVibratoAge / (float) autoVibratoSweep, 1.0f);
            if (autoVibratoAge < autoVibratoSweep)
                ++autoVibratoAge;
            f *= std::exp2 (lfoValue (autoVibratoPhase, autoVibratoWaveform) * depth / 12.0f);
            autoVibratoPhase += autoVibratoRate;
            if (autoVibratoPhase >= 1.0f)
                autoVibratoPhase -= 1.0f;
        }

        // Volume
        constexpr float maxVolumeMove = 1.0f / 64.0f;
        volume += std::clamp (targetVolume - volume, -maxVolumeMove, maxVolumeMove);
        float amplitude = volume;
        if (tremoloDepth != 0.0f)
        {
            amplitude = std::clamp (targetVolume + lfoValue (tremoloPhase, tremoloWaveform) * tremoloDepth, 0.0f, 1.0f);
            tremoloPhase += tremoloRate;
            if (tremoloPhase >= 1.0f)
                tremoloPhase -= 1.0f;
        }

        float envelopeValue = 1.0f;
        if (hasVolumeEnvelope)
        {
            envelopeValue = evaluateEnvelope (volumeEnvelope, volumeEnvelopePosition, keyHeld != 0, envelopeTicksPerSample,
                                              volumeEnvelopeSegment);
            volumeEnvelopeValue = envelopeValue;
            if (! keyHeld)
            {
                fadeoutLevel = std::max (fadeoutLevel - fadeoutStep, 0.0f);
                if (fadeoutStep > 0.0f ? fadeoutLevel <= 0.0f : envelopeValue <= 0.0f)
                {
                    active = 0;
                    break;
                }
                envelopeValue *= fadeoutLevel;
            }
        }
        else if (fadeOnRelease && ! keyHeld)
        {
            fadeoutLevel = std::max (fadeoutLevel - fadeoutStep, 0.0f);
            envelopeValue = fadeoutLevel;
            if (fadeoutStep > 0.0f && fadeoutLevel <= 0.0f)
            {
                active = 0;
                break;
            }
        }

        const float gain = amplitude * ramp * envelopeValue;

        float gainL = panLeft, gainR = panRight;
        if (hasPanEnvelope)
        {
            panEnvelopeValue = evaluateEnvelope (panEnvelope, panEnvelopePosition, panKeyHeld != 0, envelopeTicksPerSample,
                                                 panEnvelopeSegment);
            panGainsOf (std::clamp (panEnvelopeValue - 0.5f + pan, 0.0f, 1.0f), gainL, gainR);
        }

        float outL = gain * valueL * gainL;
        float outR = gain * valueR * gainR;
        if (crossfadeRemaining > 0)
        {
            const float fade = (float) crossfadeRemaining / (float) declickSamples;
            outL += fade * fadeLeft;
            outR += fade * fadeRight;
            --crossfadeRemaining;
        }

        if (left != nullptr)
            left[i] += outL;
        if (right != nullptr)
            right[i] += outR;
        lastLeft = outL;
        lastRight = outR;

        // Advance and wrap
        if (atEnd)
            continue;

        if (pingPong && ! forward)
            f = -f;
        position += f;

        if (pingPong)
        {
            // Only a turn keeps the position inside the loop: before it first reaches the loop,
            // a note plays the start of its sample.
            if (! forward && position <= loopS)
            {
                forward = 1;
                position = std::clamp (2.0 * loopS - position, loopS, loopE);   // a step longer than the loop
            }
            else if (forward && position >= loopE)
            {
                forward = 0;
                position = std::clamp (2.0 * loopE - position, loopS, loopE);
            }
        }
        else if (looping && position >= loopE)
        {
            position = std::fmod (position - loopE, loopE - loopS) + loopS;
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

void renderVoices (Voice* voices, float* left, float* right, int count) noexcept
{
    if (count <= 0)
        return;
    for (int i = 0; i < numVoices; ++i)
        if (voices[i].active)
            voices[i].render (left, right, count);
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
