// One renderer's complete state (channels, voices, timing, tempo, position, flow counters, global
// volume, random generator, LED switch) held by value. The offline renderer owns one per export.
#pragma once

#include "engine/ChannelState.h"
#include "engine/RenderContext.h"
#include "engine/RenderMath.h"
#include "engine/RowTiming.h"
#include "engine/Voice.h"

#include <array>
#include <cstdint>

namespace engine
{

struct RenderState
{
    std::array<ChannelState, numChannels> channels;
    std::array<Voice, numVoices> voices;
    RowTiming timing;
    std::array<Voice*, numChannels> channelVoice {};
    std::int32_t sequencePosition = 0, row = 0;
    double bpm = 120.0;
    std::int32_t linesPerBeat = 4;
    std::int32_t ticksPerRow = 0;
    float globalVolume = 1.0f, globalVolumeSlide = 0.0f;
    std::int32_t loopBackRow = 0, loopCount = 0, patternDelay = 0, delayRow = -1;
    std::uint32_t random = randomSeed;
    std::uint8_t ledFilter = 0;
    std::uint8_t sequenceFinished = 0;
    std::int32_t reachedChannels = 0, reachedVoices = 0;

    /** A context over this state, without playback state, queued slot, metronome or end-of-range
        flag (the driver adds what it has). */
    RenderContext makeContext (const SongSnapshot* snapshot, double sampleRate)
    {
        RenderContext c;
        c.snapshot = snapshot;
        c.channels = channels.data();
        c.channelVoice = channelVoice.data();
        c.voices = voices.data();
        c.timing = &timing;
        c.bpm = &bpm;
        c.linesPerBeat = &linesPerBeat;
        c.sampleRate = sampleRate;
        c.ticksPerRow = &ticksPerRow;
        c.sequencePosition = &sequencePosition;
        c.row = &row;
        c.loopBackRow = &loopBackRow;
        c.loopCount = &loopCount;
        c.patternDelay = &patternDelay;
        c.delayRow = &delayRow;
        c.globalVolume = &globalVolume;
        c.globalVolumeSlide = &globalVolumeSlide;
        c.random = &random;
        c.ledFilter = &ledFilter;
        c.reachedChannels = &reachedChannels;
        c.reachedVoices = &reachedVoices;
        return c;
    }
};

} // namespace engine
