// Cost of the live audio block: QuorNoteAudioProcessor::processBlock of 512 frames at 48 kHz with
// a 16-track song playing; "block_fraction" is the share of the block's duration spent computing.
#include "core/QuorNoteAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>

namespace
{

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int numTracks = 16;

core::Song makeSong()
{
    core::Song song;
    for (int t = 0; t < numTracks; ++t)
        song.addTrack ("Track " + std::to_string (t + 1));
    song.addPattern (64);
    song.addPattern (64);
    song.sequence = { 0, 1 };
    song.bpm = 140.0;

    for (int i = 0; i < 4; ++i)
    {
        core::Sample s;
        s.channels = i % 2 + 1;
        s.sampleRate = 44100.0;
        s.frames.resize ((size_t) (s.channels * 40000));
        for (size_t f = 0; f < s.frames.size(); ++f)
            s.frames[f] = 0.2f * std::sin ((0.01f + 0.007f * (float) i) * (float) f);
        s.loopType = (std::uint8_t) (i % 2 + 1);
        s.loopStart = 2000;
        s.loopEnd = 38000;

        core::Instrument inst;
        inst.samples.push_back (s);
        inst.regions.push_back ({ 0, 0, 119 });
        inst.volumeEnvelope.enabled = i >= 2;
        inst.volumeEnvelope.points = { { 0, 1.0f }, { 20, 0.7f }, { 40, 0.7f } };
        inst.volumeEnvelope.sustainEnabled = true;
        inst.volumeEnvelope.sustainPoint = 2;
        inst.fadeout = 512;
        song.instruments.push_back (inst);
    }

    // Every track sounds most of the time, with a mix of running effects.
    const std::uint8_t effects[][2] = { { 0x04, 0x46 }, { 0x0A, 0x02 }, { 0x00, 0x37 }, { 0x01, 0x04 },
                                        { 0x07, 0x34 }, { 0x03, 0x08 }, { 0x08, 0x40 }, { 0x0E, 0x93 } };
    for (auto& pattern : song.patterns)
        for (int row = 0; row < 64; ++row)
            for (int t = 0; t < numTracks; ++t)
            {
                auto& c = pattern.getCell (row, t);
                if ((row + t) % 4 == 0)
                {
                    c.note = (std::uint8_t) (36 + (row * 5 + t * 7) % 36);
                    c.instrument = (std::uint8_t) (1 + t % 4);
                }
                c.effect = effects[(size_t) (t % 8)][0];
                c.param = effects[(size_t) (t % 8)][1];
            }
    return song;
}

void liveBlock (benchmark::State& state)
{
    auto processor = std::make_unique<QuorNoteAudioProcessor>();
    processor->song = makeSong();
    processor->songTempo = processor->song.bpm;
    processor->publishSong();
    processor->setPlayConfigDetails (0, 2, sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);
    processor->transportPlaying = true;

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    for (int warm = 0; warm < 200; ++warm)
        processor->processBlock (buffer, midi);

    int sounding = 0;
    for (const auto& v : processor->voices)
        sounding += v.active != 0 ? 1 : 0;
    state.counters["voices"] = sounding;
    state.counters["peak"] = buffer.getMagnitude (0, 0, blockSize);

    double spent = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        processor->processBlock (buffer, midi);
        spent += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize (buffer.getReadPointer (0)[0]);
    }

    // Time spent over the audio time produced: 1.0 would use the whole block.
    const double blockSeconds = blockSize / sampleRate;
    state.counters["block_fraction"] = spent / (blockSeconds * (double) state.iterations());
}

} // namespace

BENCHMARK (liveBlock)->Unit (benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_MAIN();
