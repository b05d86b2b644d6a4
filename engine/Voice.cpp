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
float evaluateEnvelope (const SnapshotEnvelope& env, double& position, bool keyHeld, double ticksPerSample) noexcept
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
    for (std::size_t i = 0; i + 1 < n; ++i)
    {
        const double t1 = pts[i + 1].first;
        if (t1 >= position)
        {
            const double t0 = pts[i].first;
            const double span = t1 - t0;
            const double w = span > 0.0 ? std::clamp ((position - t0) / span, 0.0, 1.0) : 0.0;
            value = (float) (pts[i].second + (pts[i + 1].second - pts[i].second) * w);
            break;
        }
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

    const bool hasVolumeEnvelope = volumeEnvelopeOn && ! volumeEnvelope.points.empty();
    const bool hasPanEnvelope = panEnvelopeOn && ! panEnvelope.points.empty();

    for (int i = 0; i < count; ++i)
    {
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
            envelopeValue = evaluateEnvelope (volumeEnvelope, volumeEnvelopePosition, keyHeld != 0, envelopeTicksPerSample);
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
            panEnvelopeValue = evaluateEnvelope (panEnvelope, panEnvelopePosition, panKeyHeld != 0, envelopeTicksPerSample);
            panGains (std::clamp (panEnvelopeValue - 0.5f + pan, 0.0f, 1.0f), gainL, gainR);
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
