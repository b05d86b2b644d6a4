#include "engine/Voice.h"

#include "core/Pitch.h"
#include "engine/VectorClones.h"
#include "engine/VoiceParts.h"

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
using namespace voiceparts;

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
