// Small builders shared by the engine tests: samples, instruments and a render state to drive.
#pragma once

#include "model/Song.h"
#include "engine/ChannelState.h"
#include "engine/RenderContext.h"
#include "engine/RenderMath.h"
#include "engine/RenderState.h"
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
    for (int i = 0; i < frames; ++i)
        s.frames.edit()[(size_t) i] = 0.5f * std::sin (0.05f * (float) i) + 0.25f * std::sin (0.013f * (float) i * (float) i / 100.0f);
    return s;
}

/** An instrument with one sample over every note. */
inline core::Instrument makeInstrument (core::Sample sample)
{
    core::Instrument inst;
    inst.name = "inst";
    inst.samples.push_back (std::move (sample));
    inst.regions.push_back ({ 0, 0, 119 });
    return inst;
}

/** A complete renderer state with a context over it. */
struct TestRenderer : engine::RenderState
{
    engine::SongSnapshot snapshot;

    engine::RenderContext context (double sampleRate = 44100.0)
    {
        return makeContext (&snapshot, sampleRate);
    }
};

} // namespace enginetest
