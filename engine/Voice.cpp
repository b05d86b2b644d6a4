#include "engine/Voice.h"

#include "model/Pitch.h"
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
namespace voiceparts
{
    /** One call of a voice's render: what holds for the whole call (the sample's reads and loop,
        which envelopes run, the usual or the reference arithmetic) and the stages a chunk goes
        through, each filling its own array of the chunk's scratch. Where the usual arithmetic
        steps along lines and works in blocks, its reference form stands beside it, evaluating
        each sample afresh with the library's functions (exact). */
    class RenderPass
    {
    public:
        RenderPass (Voice& voice, bool exactControl) noexcept
            : v (voice), exact (exactControl), s (*voice.sample)
        {
            data = s.frames.data();
            chans = s.channels;
            frames = (std::int64_t) s.getNumFrames();
            lastFrame = (double) (frames - 1);

            const std::uint8_t loopType = v.loopOverride != 255 ? v.loopOverride : s.loopType;
            const std::uint32_t rawStart = v.loopOverride != 255 ? v.loopStartOverride : s.loopStart;
            const std::uint32_t rawEnd = v.loopOverride != 255 ? v.loopEndOverride : s.loopEnd;
            loopS = (double) std::min<std::int64_t> (frames, rawStart);
            loopE = (double) std::min<std::int64_t> (frames, rawEnd);
            looping = loopType != 0 && ! v.ignoreLoop && loopS < loopE;
            const bool pingPong = looping && loopType == 2;
            end = looping ? loopE : (double) frames;
            loopKind = pingPong ? pingPongLoop : looping ? forwardLoop : noLoop;
            stereo = chans > 1;
            nearest = v.nearestFrame != 0;
            frameRun = { data, chans, frames - 1, lastFrame, loopS, loopE, end, v.step, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f };

            hasVolumeEnvelope = v.volumeEnvelopeOn && ! v.volumeEnvelope.points.empty();
            hasPanEnvelope = v.panEnvelopeOn && ! v.panEnvelope.points.empty();

            // A moving envelope cannot come to hold before these positions: until it reaches them
            // the chunks go on without looking for a steady stretch.
            volumeHoldsFrom = hasVolumeEnvelope ? holdsFrom (v.volumeEnvelope, v.keyHeld != 0, v.envelopeTicksPerSample) : 0.0;
            panHoldsFrom = hasPanEnvelope ? holdsFrom (v.panEnvelope, v.panKeyHeld != 0, v.envelopeTicksPerSample) : 0.0;

            // Slides and LFOs run for the whole call when they run at all: such a voice is never steady.
            mayBeSteady = v.slideIncrement == 0.0 && v.vibratoDepth == 0.0f && ! (v.autoVibratoRate > 0.0f)
                       && v.tremoloDepth == 0.0f && std::abs (v.step) < maxSteadyStep;
        }

        //==============================================================================
        /** Most of a note's life nothing moves but the position (and a fadeout after the key is
            let go): no ramp, slide, LFO or envelope in motion. Whether one such stretch may
            start here. */
        [[gnu::always_inline]] bool steadyAhead() const noexcept
        {
            return mayBeSteady && ! v.releasing && v.attackRemaining < 1 && v.crossfadeRemaining <= 0
                && v.volume == v.targetVolume && (looping || v.position < end) && std::isfinite (v.position)
                && (! hasVolumeEnvelope || v.volumeEnvelopePosition >= volumeHoldsFrom)
                && (! hasPanEnvelope || v.panEnvelopePosition >= panHoldsFrom);
        }

        /** Renders a steady stretch of up to count samples through a loop of its own, when the
            envelopes hold. Returns the samples rendered: 0 where no stretch runs here, or where
            the voice ended (its active flag then clear). */
        [[gnu::always_inline]] int steadyStretch (ChunkScratch& scratch, float* left, float* right, int count) noexcept
        {
            float envelopeValue = 1.0f, panValue = 0.0f;
            bool volumeRuns = false, panRuns = false;
            const bool fading = hasVolumeEnvelope ? ! v.keyHeld : v.fadeOnRelease && ! v.keyHeld;
            bool steady = ! hasVolumeEnvelope
                       || envelopeHolds (v.volumeEnvelope, v.volumeEnvelopePosition, v.keyHeld != 0, v.envelopeTicksPerSample,
                                         envelopeValue, volumeRuns);
            if (steady && hasPanEnvelope)
                steady = envelopeHolds (v.panEnvelope, v.panEnvelopePosition, v.panKeyHeld != 0, v.envelopeTicksPerSample,
                                        panValue, panRuns);
            if (! steady)
                return 0;

            SteadyRun run { data, chans, frames - 1, lastFrame, loopS, loopE, end, v.step,
                            v.volume * v.channelVolume * envelopeValue, v.panLeft, v.panRight,
                            v.volume * v.channelVolume, envelopeValue, v.fadeoutStep };
            if (hasVolumeEnvelope)
                v.volumeEnvelopeValue = envelopeValue;
            if (hasPanEnvelope)
            {
                v.panEnvelopeValue = panValue;
                panGainsExact (std::clamp (panValue - 0.5f + v.pan, 0.0f, 1.0f), run.gainLeft, run.gainRight);
            }

            SteadyState state { v.position, v.fadeoutLevel, v.lastLeft, v.lastRight, v.forward };
            const int done = renderSteady (nearest, stereo, loopKind, fading, run, state, left, right, count, scratch);
            v.position = state.position;
            v.forward = state.forward;
            v.lastLeft = state.lastLeft;
            v.lastRight = state.lastRight;
            v.fadeoutLevel = state.fadeoutLevel;

            // The envelope that ended the voice was evaluated for that sample too.
            const int volumeSamples = done + (state.faded ? 1 : 0);
            for (int k = 0; volumeRuns && k < volumeSamples; ++k)
                v.volumeEnvelopePosition += v.envelopeTicksPerSample;
            for (int k = 0; panRuns && k < done; ++k)
                v.panEnvelopePosition += v.envelopeTicksPerSample;

            if (state.faded)
            {
                v.active = 0;
                return 0;
            }
            return done;
        }

        //==============================================================================
        /** The length of the next chunk, up to count: shorter where the release ramp ends first.
            A voice at the end of a sample without loop starts its release and holds its position
            (atEnd). Returns 0 where the voice stops here (its active flag then clear). */
        [[gnu::always_inline]] int chunkLength (int count, bool& atEnd) noexcept
        {
            int n = std::min (chunkSamples, count);
            atEnd = ! looping && v.position >= end;
            if (atEnd && ! v.releasing)
            {
                v.releasing = 1;
                v.releaseRemaining = declickSamples;
            }
            if (! std::isfinite (v.position) || (v.releasing && v.releaseRemaining < 1))
            {
                v.active = 0;
                return 0;
            }
            if (v.releasing)
                n = std::min (n, (int) v.releaseRemaining);
            return n;
        }

        /** Where the pitch stood before a chunk's steps: kept to step again from, should the
            sample end within the chunk. */
        struct PitchMark
        {
            double step;
            float vibratoPhase, autoVibratoPhase;
            std::int32_t autoVibratoAge;
        };

        [[gnu::always_inline]] PitchMark markPitch() const noexcept
        {
            return { v.step, v.vibratoPhase, v.autoVibratoPhase, v.autoVibratoAge };
        }

        /** Stage 1, pitch steps: n steps of the slide, each times the vibrato's and the
            auto-vibrato's factors, into scratch.steps. */
        [[gnu::always_inline]] void pitchSteps (ChunkScratch& scratch, int n) noexcept
        {
            double* const steps = scratch.steps;
            if (v.slideIncrement != 0.0)
            {
                for (int k = 0; k < n; ++k)
                {
                    v.step += v.slideIncrement;
                    if (v.slideToTarget && ((v.slideIncrement > 0.0 && v.step > v.slideTarget) || (v.slideIncrement < 0.0 && v.step < v.slideTarget)))
                        v.step = v.slideTarget;
                    steps[k] = v.step;
                }
            }
            else
            {
                std::fill (steps, steps + n, v.step);
            }

            if (v.vibratoDepth != 0.0f)
            {
                std::fill (scratch.depths, scratch.depths + n, v.vibratoDepth);
                pitchLfo (scratch, n, v.vibratoWaveform, v.vibratoPhase, v.vibratoRate);
            }

            if (v.autoVibratoRate > 0.0f)
            {
                float* const depths = scratch.depths;
                int k = 0;
                for (; k < n && v.autoVibratoAge < v.autoVibratoSweep; ++k)   // the depth still sweeps in
                {
                    depths[k] = v.autoVibratoDepth * std::min ((float) v.autoVibratoAge / (float) v.autoVibratoSweep, 1.0f);
                    ++v.autoVibratoAge;
                }
                const float depth = v.autoVibratoSweep > 0 ? v.autoVibratoDepth * std::min ((float) v.autoVibratoAge / (float) v.autoVibratoSweep, 1.0f)
                                                           : v.autoVibratoDepth;
                std::fill (depths + k, depths + n, depth);
                pitchLfo (scratch, n, v.autoVibratoWaveform, v.autoVibratoPhase, v.autoVibratoRate);
            }
        }

        /** Stage 2, frame reads: the frame values at the chunk's positions into
            scratch.framesLeft and framesRight (the last frame throughout while the voice holds
            at the end). Returns the samples read, fewer where the sample came to its end within
            the chunk, its pitch then stepped again to there; ends is set where the position was
            lost and the voice stops after them. */
        [[gnu::always_inline]] int frameReads (ChunkScratch& scratch, int n, bool atEnd, const PitchMark& mark, bool& ends) noexcept
        {
            if (atEnd)
            {
                float l, r;
                const double held = v.position;
                if (stereo)
                    nearest ? readFrame<true, true> (data, chans, frames - 1, lastFrame, held, l, r)
                            : readFrame<false, true> (data, chans, frames - 1, lastFrame, held, l, r);
                else
                    nearest ? readFrame<true, false> (data, chans, frames - 1, lastFrame, held, l, r)
                            : readFrame<false, false> (data, chans, frames - 1, lastFrame, held, l, r);
                std::fill (scratch.framesLeft, scratch.framesLeft + n, l);
                std::fill (scratch.framesRight, scratch.framesRight + n, r);
                return n;
            }

            const bool sameSteps = v.slideIncrement == 0.0 && v.vibratoDepth == 0.0f && ! (v.autoVibratoRate > 0.0f);
            const int read = readFramesKind (nearest, stereo, loopKind, frameRun, v.position, v.forward, scratch.steps, sameSteps,
                                             scratch.framesLeft, scratch.framesRight, n);
            if (read < n)
            {
                if (! std::isfinite (v.position))
                {
                    ends = true;
                }
                else
                {
                    // The sample ended within the chunk: the pitch stops where the frames did.
                    v.step = mark.step;
                    v.vibratoPhase = mark.vibratoPhase;
                    v.autoVibratoPhase = mark.autoVibratoPhase;
                    v.autoVibratoAge = mark.autoVibratoAge;
                    pitchSteps (scratch, read);
                }
            }
            return read;
        }

        /** Stage 3, gains: the volume moving towards its target (or the tremolo about it) times
            the channel's volume, then the declick ramps, into scratch.gains. */
        [[gnu::always_inline]] void gains (ChunkScratch& scratch, int n) noexcept
        {
            float* const gains = scratch.gains;
            if (v.volume == v.targetVolume && v.tremoloDepth == 0.0f)
                std::fill (gains, gains + n, v.volume * v.channelVolume);
            else if (v.tremoloDepth == 0.0f)
                volumeGains (gains, n);
            else if (exact)
                tremoloGainsExact (gains, n);
            else
                tremoloGains (gains, n);

            if (v.releasing)
            {
                for (int k = 0; k < n; ++k)
                    gains[k] *= (float) (v.releaseRemaining - k) / (float) declickSamples;
                v.releaseRemaining -= n;
            }
            else if (v.attackRemaining >= 1)
            {
                const int ramped = std::min (n, (int) v.attackRemaining);
                for (int k = 0; k < ramped; ++k)
                    gains[k] *= (float) (declickSamples - (v.attackRemaining - k)) / (float) declickSamples;
                v.attackRemaining -= ramped;
            }
        }

        /** Stage 4, envelope and fadeout: the volume envelope's values (scratch.envelope) and,
            after a key off, the fadeout's levels (scratch.levels) scale the gains. Returns the
            samples that play, fewer where the fadeout or a closed envelope ends the voice (ends
            is then set). */
        [[gnu::always_inline]] int envelopeAndFadeout (ChunkScratch& scratch, int n, bool& ends) noexcept
        {
            float* const gains = scratch.gains;
            float* const envelope = scratch.envelope;
            float* const levels = scratch.levels;
            if (hasVolumeEnvelope && n > 0)
            {
                v.volumeEnvelopeValue = exact ? envelopeSamplesExact (v.volumeEnvelope, v.volumeEnvelopePosition, v.keyHeld != 0,
                                                                      v.envelopeTicksPerSample, v.volumeEnvelopeSegment, envelope, n)
                                              : envelopeSamples (v.volumeEnvelope, v.volumeEnvelopePosition, v.keyHeld != 0,
                                                                 v.envelopeTicksPerSample, v.volumeEnvelopeSegment, volumeLine, envelope, n);
                if (v.keyHeld)
                {
                    for (int k = 0; k < n; ++k)
                        gains[k] *= envelope[k];
                }
                else
                {
                    int playing = fadeoutSamples (v.fadeoutLevel, v.fadeoutStep, levels, n);
                    if (! (v.fadeoutStep > 0.0f))   // a closed envelope ends the voice instead
                    {
                        playing = firstClosed (envelope, n);
                        if (playing < n)
                            v.fadeoutLevel = levels[playing];
                    }
                    for (int k = 0; k < playing; ++k)
                        gains[k] *= envelope[k] * levels[k];
                    if (playing < n)
                    {
                        ends = true;
                        return playing;
                    }
                }
            }
            else if (v.fadeOnRelease && ! v.keyHeld && n > 0)
            {
                const int playing = fadeoutSamples (v.fadeoutLevel, v.fadeoutStep, levels, n);
                for (int k = 0; k < playing; ++k)
                    gains[k] *= levels[k];
                if (playing < n)
                {
                    ends = true;
                    return playing;
                }
            }
            return n;
        }

        /** Stage 5, pans: a moving pan envelope's positions about the voice's pan
            (scratch.pans) and their gains (scratch.pansLeft and pansRight). Returns whether the
            pan moves; else the voice's own pan gains hold throughout. */
        [[gnu::always_inline]] bool pans (ChunkScratch& scratch, int n) noexcept
        {
            if (! hasPanEnvelope || n <= 0)
                return false;

            float* const pans = scratch.pans;
            v.panEnvelopeValue = exact ? envelopeSamplesExact (v.panEnvelope, v.panEnvelopePosition, v.panKeyHeld != 0,
                                                               v.envelopeTicksPerSample, v.panEnvelopeSegment, pans, n)
                                       : envelopeSamples (v.panEnvelope, v.panEnvelopePosition, v.panKeyHeld != 0,
                                                          v.envelopeTicksPerSample, v.panEnvelopeSegment, panLine, pans, n);
            for (int k = 0; k < n; ++k)
                pans[k] = std::clamp (pans[k] - 0.5f + v.pan, 0.0f, 1.0f);
            if (exact)
            {
                for (int k = 0; k < n; ++k)
                    panGainsExact (pans[k], scratch.pansLeft[k], scratch.pansRight[k]);
            }
            else
            {
                for (int k = 0; k < n; ++k)
                    panGainsFast (pans[k], scratch.pansLeft[k], scratch.pansRight[k]);
            }
            return true;
        }

        /** Stage 6, mix: gain times frame value times pan gain added to each side (either may be
            null), with the old note's output fading out under a crossfade; the last outputs are
            kept for a later crossfade. */
        [[gnu::always_inline]] void mix (const ChunkScratch& scratch, float* left, float* right, int n, bool atEnd, bool panMoves) noexcept
        {
            const int fadeFrom = v.crossfadeRemaining > 0 ? (int) v.crossfadeRemaining : 0;
            v.crossfadeRemaining -= std::min (fadeFrom, n);
            if (n <= 0)
                return;

            const float* const gains = scratch.gains;
            const float* const valuesLeft = scratch.framesLeft;
            const float* const valuesR = stereo || atEnd ? scratch.framesRight : scratch.framesLeft;
            const float* const pansLeft = scratch.pansLeft;
            const float* const pansRight = scratch.pansRight;
            mixSides (left, right, gains, valuesLeft, valuesR, panMoves ? pansLeft : nullptr, panMoves ? pansRight : nullptr,
                      v.panLeft, v.panRight, fadeFrom, v.fadeLeft, v.fadeRight, n);
            const float fadeLast = fadeFrom > 0 ? crossfadeAt (fadeFrom, n - 1) : 0.0f;
            const float endPanLeft = panMoves ? pansLeft[n - 1] : v.panLeft, endPanRight = panMoves ? pansRight[n - 1] : v.panRight;
            v.lastLeft = gains[n - 1] * valuesLeft[n - 1] * endPanLeft + (fadeFrom > 0 ? fadeLast * v.fadeLeft : 0.0f);
            v.lastRight = gains[n - 1] * valuesR[n - 1] * endPanRight + (fadeFrom > 0 ? fadeLast * v.fadeRight : 0.0f);
        }

    private:
        Voice& v;
        const bool exact;
        const SnapshotSample& s;

        const float* data;
        int chans;
        std::int64_t frames;
        double lastFrame, loopS, loopE, end;
        bool looping, stereo, nearest;
        LoopKind loopKind;
        SteadyRun frameRun;
        bool hasVolumeEnvelope, hasPanEnvelope, mayBeSteady;
        double volumeHoldsFrom, panHoldsFrom;
        EnvelopeLine volumeLine, panLine;

        // The pan law costs a sine and a cosine: a pan that stands still reuses the last.
        float lastPanInput = -1.0f, lastPanLeft = 0.0f, lastPanRight = 0.0f;

        /** The pan law by the library's sine and cosine: the steady stretches' pan and the
            reference form of panGainsFast. */
        [[gnu::always_inline]] void panGainsExact (float p, float& gl, float& gr) noexcept
        {
            if (p != lastPanInput)
            {
                panGains (p, lastPanLeft, lastPanRight);
                lastPanInput = p;
            }
            gl = lastPanLeft;
            gr = lastPanRight;
        }

        [[gnu::always_inline]] void pitchLfo (ChunkScratch& scratch, int n, std::uint8_t waveform, float& phase, float rate) noexcept
        {
            if (exact)
                applyPitchLfoExact (scratch.steps, n, waveform, phase, rate, scratch.depths, scratch.factors);
            else
                applyPitchLfo (scratch.steps, n, waveform, phase, rate, scratch.depths, scratch.factors);
        }

        static constexpr float maxVolumeMove = 1.0f / 64.0f;

        /** The volume a step a sample towards its target, each sample's gain from it. */
        [[gnu::always_inline]] void volumeGains (float* gains, int n) noexcept
        {
            // Once the volume is at its target, one more step leaves it where each later one
            // does (a -0 becomes +0).
            int k = 0;
            for (; k < n && v.volume != v.targetVolume; ++k)
            {
                v.volume += std::clamp (v.targetVolume - v.volume, -maxVolumeMove, maxVolumeMove);
                gains[k] = v.volume * v.channelVolume;
            }
            if (k < n)
            {
                v.volume += std::clamp (v.targetVolume - v.volume, -maxVolumeMove, maxVolumeMove);
                std::fill (gains + k, gains + n, v.volume * v.channelVolume);
            }
        }

        /** The tremolo about the target volume: its shape over the chunk as a block (its phases
            as the steps one after the other give them, its sines in line), the same values as
            tremoloGainsExact. */
        [[gnu::always_inline]] void tremoloGains (float* gains, int n) noexcept
        {
            lfoPhases (v.tremoloPhase, v.tremoloRate, gains, n);
            lfoShapes (gains, v.tremoloWaveform, n);
            // The volume still moves towards its target, though the tremolo sets the gain. Once
            // there, one more step leaves it where each later one does (a -0 becomes +0).
            int moved = 0;
            for (; moved < n && v.volume != v.targetVolume; ++moved)
                v.volume += std::clamp (v.targetVolume - v.volume, -maxVolumeMove, maxVolumeMove);
            if (moved < n)
                v.volume += std::clamp (v.targetVolume - v.volume, -maxVolumeMove, maxVolumeMove);
            for (int k = 0; k < n; ++k)
                gains[k] = std::clamp (v.targetVolume + gains[k] * v.tremoloDepth, 0.0f, 1.0f) * v.channelVolume;
        }

        /** The reference form of tremoloGains: sample by sample, with the library's sine. */
        [[gnu::always_inline]] void tremoloGainsExact (float* gains, int n) noexcept
        {
            for (int k = 0; k < n; ++k)
            {
                v.volume += std::clamp (v.targetVolume - v.volume, -maxVolumeMove, maxVolumeMove);
                gains[k] = std::clamp (v.targetVolume + lfoValue (v.tremoloPhase, v.tremoloWaveform) * v.tremoloDepth, 0.0f, 1.0f)
                         * v.channelVolume;
                v.tremoloPhase += v.tremoloRate;
                if (v.tremoloPhase >= 1.0f)
                    v.tremoloPhase -= 1.0f;
            }
        }
    };
} // namespace voiceparts

/* A voice renders a chunk of up to 256 samples at a time through the stages, or, where nothing
   but its position moves, a steady stretch through a loop of its own. */
QUOR_VECTOR_CLONES bool Voice::render (float* left, float* right, int count, bool exactControl) noexcept
{
    using namespace voiceparts;

    if (! active)
        return false;

    if (sample == nullptr || sample->channels < 1 || sample->getNumFrames() == 0)
    {
        active = 0;
        return false;
    }

    RenderPass pass (*this, exactControl);
    ChunkScratch scratch;

    int i = 0;
    while (i < count)
    {
        float* const l = left != nullptr ? left + i : nullptr;
        float* const r = right != nullptr ? right + i : nullptr;
        if (pass.steadyAhead())
        {
            const int done = pass.steadyStretch (scratch, l, r, count - i);
            if (! active)
                break;
            i += done;
            if (done > 0)
                continue;   // what is left starts at the sample's end
        }

        bool atEnd = false, ends = false;
        int n = pass.chunkLength (count - i, atEnd);
        if (n == 0)
            break;

        const auto mark = pass.markPitch();
        pass.pitchSteps (scratch, n);
        n = pass.frameReads (scratch, n, atEnd, mark, ends);
        pass.gains (scratch, n);
        n = pass.envelopeAndFadeout (scratch, n, ends);
        const bool panMoves = pass.pans (scratch, n);
        pass.mix (scratch, l, r, n, atEnd, panMoves);
        i += n;

        if (ends)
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
