// One sounding note of one snapshot sample, with its loop, declick ramps, slides, LFOs, envelopes
// and fadeout. A renderer owns a fixed pool of 128; channels and live notes borrow them.
#pragma once

#include "engine/SongSnapshot.h"

#include <cstdint>

namespace engine
{

constexpr int numVoices = 128;
constexpr int declickSamples = 256;

/** Frames advanced per output sample for a note of a snapshot sample; finetune is the
    renderer's extra offset in semitones (a channel's E5y, 0 for live notes). */
double pitchRatio (const SnapshotSample& sample, std::uint8_t note, double outputRate, double sampleFine, double finetune) noexcept;

struct Voice
{
    SharedSample sample;
    double position = 0.0;
    double step = 1.0;
    float targetVolume = 1.0f;
    float volume = 1.0f;
    float channelVolume = 1.0f;   // the playing channel's own volume (IT's Mxx/Nxy); 1 elsewhere
    float panLeft, panRight;
    std::uint8_t active = 0;
    std::uint8_t forward = 1;
    std::int32_t instrument = -1;
    std::uint8_t note = 255;
    std::uint8_t ignoreLoop = 0;
    std::uint8_t loopOverride = 255;
    std::uint32_t loopStartOverride = 0;
    std::uint32_t loopEndOverride = 0;
    std::int32_t attackRemaining = 0;
    std::int32_t releaseRemaining = 0;
    std::uint8_t releasing = 0;
    float lastLeft = 0.0f, lastRight = 0.0f;
    float fadeLeft = 0.0f, fadeRight = 0.0f;
    std::int32_t crossfadeRemaining = 0;
    float pan = 0.5f;
    float vibratoPhase = 0.0f, vibratoRate = 0.0f, vibratoDepth = 0.0f;
    std::uint8_t vibratoWaveform = 0;
    double slideIncrement = 0.0;
    double slideTarget = 1.0;
    std::uint8_t slideToTarget = 0;
    float tremoloPhase = 0.0f, tremoloRate = 0.0f, tremoloDepth = 0.0f;
    std::uint8_t tremoloWaveform = 0;
    std::uint8_t volumeEnvelopeOn = 0;
    std::uint8_t keyHeld = 1;
    double volumeEnvelopePosition = 0.0;      // ticks; double so long notes keep their clock
    float volumeEnvelopeValue = 1.0f;
    float fadeoutLevel = 1.0f;
    float fadeoutStep = 0.0f;
    std::uint8_t panEnvelopeOn = 0;
    std::uint8_t panKeyHeld = 1;
    double panEnvelopePosition = 0.0;
    float panEnvelopeValue = 1.0f;
    std::uint8_t fadeOnRelease = 0;
    std::uint8_t nearestFrame = 0;
    SnapshotEnvelope volumeEnvelope;
    SnapshotEnvelope panEnvelope;
    double envelopeTicksPerSample = 0.0;
    float autoVibratoPhase = 0.0f, autoVibratoRate = 0.0f, autoVibratoDepth = 0.0f;
    std::int32_t autoVibratoAge = 0;
    std::int32_t autoVibratoSweep = 0;
    std::uint8_t autoVibratoWaveform = 0;

    /** Where each envelope's position was last found among its points: a hint that spares the
        search over the points on every sample (any value is safe). */
    std::int32_t volumeEnvelopeSegment = 0;
    std::int32_t panEnvelopeSegment = 0;

    /** Who the voice belongs to: a channel index, -1 (free or a live note) or leftByChannel (a
        note that a new note on its channel left sounding). A channel acts on its voice only while
        owner and generation still match what it stored when it took the voice, so a voice taken
        over by another note never receives the old channel's effects. */
    static constexpr std::int32_t leftByChannel = -2;
    std::int32_t owner = -1;
    std::uint32_t generation = 0;

    Voice();

    /** (Re)initialises the voice for a new note; the caller took it from the pool. */
    void start (SharedSample newSample, double newStep, float gain, float newPanLeft, float newPanRight);

    /** Live-note form of the volume-envelope set-up (null: no envelope). */
    void setVolumeEnvelope (const SnapshotEnvelope* envelope, float newFadeoutStep);

    /** Restarts the playing note from frame 0, fading the old output out over 256 samples. */
    void restartInPlace() noexcept;

    /** Starts the 256-sample release ramp. */
    void release() noexcept;

    /** Lets the envelopes pass their sustain; without envelope (and outside the Authentic fadeout)
        this is a release. */
    void keyOff() noexcept;

    /** Adds count samples to the buffers (either may be null: the voice then only advances).
        Returns whether the voice is still active. Moving envelopes and pans are stepped along
        their straight stretches and pan gains come from polynomials, within a float's last bits
        of evaluating each sample afresh; exactControl evaluates each sample afresh with the
        library's sine and cosine (the reference the faster form is measured against). */
    bool render (float* left, float* right, int count, bool exactControl = false) noexcept;
};

/** The first inactive voice of the pool, or null. */
Voice* findFreeVoice (Voice* voices) noexcept;

/** Adds count samples of the active voices among the first voiceCount of the pool. */
void renderVoices (Voice* voices, float* left, float* right, int count, bool exactControl = false,
                   int voiceCount = numVoices) noexcept;
void releaseAllVoices (Voice* voices) noexcept;
void stopAllVoices (Voice* voices) noexcept;

/** Value of an envelope at a position in ticks, moving the position as the voice's clock runs:
    loops wrap, a held sustain point holds. Clamped to 0..1. */
float evaluateEnvelope (const SnapshotEnvelope& envelope, double& position, bool keyHeld, double ticksPerSample) noexcept;

/** The same, starting the search for the position's segment from a hint that it updates. */
float evaluateEnvelope (const SnapshotEnvelope& envelope, double& position, bool keyHeld, double ticksPerSample,
                        std::int32_t& segment) noexcept;

} // namespace engine
