// Cost of rendering sounding voices: one 512-frame block at 48 kHz with 32, 64 and 128 voices,
// reported as the fraction of that block's real-time duration ("rt_fraction").
#include "engine/RenderContext.h"
#include "engine/RenderMath.h"
#include "engine/SongSnapshot.h"
#include "engine/Voice.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <vector>

namespace
{

// The rate is given to the context and also turns a block's 512 frames into seconds for
// rt_fraction, so both uses must share this constant.
constexpr double sampleRate = 48000.0;
constexpr int blockFrames = 512;

/** A song with two instruments: a looped stereo sample with envelopes and auto-vibrato, and a
    looped mono one without, so the voices take both paths of the renderer. */
engine::SongSnapshot makeSnapshot()
{
    core::Song song;

    core::Sample stereo;
    stereo.channels = 2;
    stereo.sampleRate = 44100.0;
    // Two channels of 88200 values each, so the loop end of 80000 set below stays inside the
    // sample.
    stereo.frames.resize (2 * 88200);
    for (size_t i = 0; i < stereo.frames.size(); ++i)
        stereo.frames.edit()[i] = 0.3f * std::sin (0.031f * (float) i);
    stereo.loopType = 2;
    stereo.loopStart = 1000;
    stereo.loopEnd = 80000;
    stereo.moduleSample = true;

    core::Instrument rich;
    rich.samples.push_back (stereo);
    rich.regions.push_back ({ 0, 0, 119 });
    rich.volumeEnvelope.enabled = true;
    rich.volumeEnvelope.points = { { 0, 0.0f }, { 4, 1.0f }, { 20, 0.6f }, { 60, 0.5f } };
    rich.volumeEnvelope.sustainEnabled = true;
    // Points count from 0, so 3 names the last one, at level 0.5; a held note is not brought back
    // to silence.
    rich.volumeEnvelope.sustainPoint = 3;
    rich.panEnvelope.enabled = true;
    rich.panEnvelope.points = { { 0, 0.3f }, { 30, 0.7f }, { 60, 0.3f } };
    rich.panEnvelope.loopEnabled = true;
    rich.panEnvelope.loopEnd = 2;
    rich.autoVibrato = { 0, 0, 16, 40 };

    core::Sample mono;
    mono.frames.resize (44100);
    for (size_t i = 0; i < mono.frames.size(); ++i)
        mono.frames.edit()[i] = 0.3f * std::sin (0.02f * (float) i);
    mono.loopType = 1;
    mono.loopEnd = 44100;

    core::Instrument plain;
    plain.samples.push_back (mono);
    plain.regions.push_back ({ 0, 0, 119 });

    song.instruments.push_back (rich);
    song.instruments.push_back (plain);
    return engine::buildSongSnapshot (song);
}

void renderBlock (benchmark::State& state)
{
    const int voiceCount = (int) state.range (0);
    // Kept in a local for the whole run, because the context holds only its address.
    const auto snapshot = makeSnapshot();

    std::array<engine::Voice, engine::numVoices> voices;
    engine::RenderContext context;
    context.snapshot = &snapshot;
    context.voices = voices.data();
    context.sampleRate = sampleRate;

    for (int i = 0; i < voiceCount; ++i)
    {
        // Even voices take the looped stereo instrument, odd ones the mono. Notes run from 36 to
        // 83, and as 7 and 48 share no factor, 48 voices pass before one repeats: voice 7 gives 49
        // % 48 = 1, note 37.
        auto* v = context.startNote (i % 2, 36 + (i * 7) % 48, 0.5f, 0, 0);
        if (v != nullptr && i % 4 == 0)
        {
            v->vibratoDepth = 0.25f;   // a tracker vibrato on some of them
            v->vibratoRate = 5.0f / (float) sampleRate;
        }
    }

    std::vector<float> left (blockFrames), right (blockFrames);
    for (auto _ : state)
    {
        // Clearing is timed along with the rendering. The voices are not restarted between
        // iterations, so they have to keep sounding however many blocks the run takes.
        std::fill (left.begin(), left.end(), 0.0f);
        std::fill (right.begin(), right.end(), 0.0f);
        engine::renderVoices (voices.data(), left.data(), right.data(), blockFrames);
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
    }

    // Counted after the run, so a voice that was refused or fell silent shows as a count below the
    // argument.
    int sounding = 0;
    for (const auto& v : voices)
        sounding += v.active;
    state.counters["voices"] = sounding;
    // The block lasts 512 / 48000 = 0.01067 s. The flags multiply that by the iterations, divide
    // by the time taken and invert the result, leaving time per block over block duration: 1 ms a
    // block gives about 0.094.
    state.counters["rt_fraction"] = benchmark::Counter (blockFrames / sampleRate,
                                                        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK (renderBlock)->Arg (32)->Arg (64)->Arg (128)->Unit (benchmark::kMicrosecond);
BENCHMARK_MAIN();
