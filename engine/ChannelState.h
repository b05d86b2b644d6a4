// What one channel (one note column) remembers from row to row: its note, running effects and
// effect memories. A renderer owns 128 of them; the render routines change them through a RenderContext.
#pragma once

#include "engine/SongSnapshot.h"

#include <cstdint>

namespace engine
{

constexpr int numChannels = 128;

struct ChannelState
{
    double baseStep = 0.0;
    std::uint8_t arpeggioX = 0, arpeggioY = 0;
    std::int32_t arpeggioTick = 0;
    std::uint8_t arpeggioOn = 0;
    float volume = 1.0f;
    std::uint8_t volumeSlideOn = 0;
    std::int8_t volumeSlide = 0;
    std::uint8_t volumeSlideMemory = 0;
    std::int32_t pitchSlide = 0;
    std::uint8_t portaMemory = 0;
    std::uint8_t tonePortaOn = 0;
    std::uint8_t tonePortaSpeed = 0;
    double tonePortaTarget = 1.0;
    std::uint8_t tonePortaMemory = 0;
    double periodConstant = 0.0;
    double periodBelowRange = 0.0;   // S3M: where a slide took the period below the lowest one (0: not there)
    std::uint8_t vibratoPosition = 0, tremoloPosition = 0;
    std::uint8_t vibratoSpeed = 0, vibratoDepth = 0, vibratoOn = 0, vibratoWaveform = 0;
    std::uint8_t vibratoFine = 0;    // the running vibrato is a fine one: a quarter of the depth
    std::uint8_t tremoloSpeed = 0, tremoloDepth = 0, tremoloOn = 0, tremoloWaveform = 0;
    std::uint8_t offsetMemory = 0;
    double offsetAccumulated = 0.0;
    std::uint8_t offsetPastEnd = 0;
    std::uint8_t percentOffsetMemory = 0;
    std::int32_t keyOffCountdown = -1;
    std::uint8_t glissando = 0;
    std::int8_t finetune = 0;
    std::uint8_t retriggerInterval = 0, retriggerCounter = 0;
    std::int32_t noteCutCountdown = -1;
    std::int32_t delayTick = -1;
    std::uint8_t delayedNote = 0, delayedInstrument = 0, delayedVolume = 0;
    float pan = 0.5f;
    std::uint8_t panSet = 0;
    std::int8_t panSlide = 0;
    std::uint8_t panSlideOn = 0;
    std::uint8_t tremorOnRows = 0, tremorOffRows = 0, tremorCount = 0, tremorOn = 0;
    std::uint8_t tremorMemory = 0;
    std::uint8_t tremorMuted = 0;
    std::uint8_t globalSlideMemory = 0, panSlideMemory = 0, finePortaUpMemory = 0, finePortaDownMemory = 0,
                 fineVolumeUpMemory = 0, fineVolumeDownMemory = 0;
    std::uint8_t multiRetrigInterval = 0, multiRetrigCounter = 0, multiRetrigVolumeMode = 0;
    std::uint8_t multiRetrigIntervalMemory = 0, multiRetrigVolumeMemory = 0;

    // IT's channel volume (0..1): below 0 until an Mxx or Nxy sets it, the track's volume (which
    // the import filled from the module's channel volume) stands in. Scales the channel's voice.
    float channelVolume = -1.0f;
    std::int8_t channelVolumeSlide = 0;   // 64ths per tick after the first; this row only
    std::uint8_t channelVolumeSlideMemory = 0;

    // What a retrigger needs to start the same note again.
    SharedSample sample;
    double noteStep = 1.0;
    float noteGain = 1.0f;
    float notePanLeft, notePanRight;
    float notePan = 0.5f;
    std::int32_t instrument = -1;
    std::uint8_t note = 0;

    /** Generation of the voice this channel took last (see Voice::owner). */
    std::uint32_t voiceGeneration = 0;

    ChannelState();

    /** Back to the constructed values; drops the sample reference. */
    void reset();

    /** Multi-retrigger volume change by multiRetrigVolumeMode, clamped to 0..1. */
    void applyMultiRetrigVolume() noexcept;
};

} // namespace engine
