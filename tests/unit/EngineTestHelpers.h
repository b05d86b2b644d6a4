// Small builders shared by the engine tests: samples, instruments and a render state to drive.
#pragma once

#include "core/Song.h"
#include "engine/ChannelState.h"
#include "engine/RenderContext.h"
#include "engine/RenderMath.h"
#include "engine/Voice.h"

#include <array>
#include <cmath>
#include <vector>

namespace enginetest
{

/** A mono sample of `frames` frames of a deterministic, non-periodic signal. */
inline core::Sample makeSample (int frames, double rate = 44100.0)
{
    core::Sample s;
    s.name = "test";
    s.sampleRate = rate;
    s.channels = 1;
    s.frames.resize ((size_t) frames);
    // A steady sine plus one whose phase grows with the square of the frame, so the signal does
    // not repeat and a read from the wrong frame shows. The amplitudes add up to 0.75 at most,
    // below full scale.
    for (int i = 0; i < frames; ++i)
        s.frames[(size_t) i] = 0.5f * std::sin (0.05f * (float) i) + 0.25f * std::sin (0.013f * (float) i * (float) i / 100.0f);
    return s;
}

/** An instrument with one sample over every note. */
inline core::Instrument makeInstrument (core::Sample sample)
{
    core::Instrument inst;
    inst.name = "inst";
    inst.samples.push_back (std::move (sample));
    // One region over notes 0 to 119, pointing at the sample just added at index 0.
    inst.regions.push_back ({ 0, 0, 119 });
    return inst;
}

/** A complete renderer state with a context over it. */
struct TestRenderer
{
    engine::SongSnapshot snapshot;
    std::array<engine::ChannelState, engine::numChannels> channels;
    // Value-initialised, so each channel starts with a null voice pointer.
    std::array<engine::Voice*, engine::numChannels> channelVoice {};
    std::array<engine::Voice, engine::numVoices> voices;
    engine::RowTiming timing;
    double bpm = 120.0;
    std::int32_t linesPerBeat = 4, ticksPerRow = 0, sequencePosition = 0, row = 0;
    // Rows count from 0, so a delayRow of -1 matches none of them.
    std::int32_t loopBackRow = 0, loopCount = 0, patternDelay = 0, delayRow = -1;
    float globalVolume = 1.0f, globalVolumeSlide = 0.0f;
    // A fixed seed makes each new renderer repeat the same random sequence.
    std::uint32_t random = engine::randomSeed;
    std::uint8_t ledFilter = 0;

    // The context points into this object, so changes made through it show up in the members. Keep
    // the renderer alive and in place while a context is in use; the sample rate alone is passed
    // by value.
    engine::RenderContext context (double sampleRate = 44100.0)
    {
        engine::RenderContext c;
        c.snapshot = &snapshot;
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
        return c;
    }
};

} // namespace enginetest
