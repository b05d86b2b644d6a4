// Cost of the live audio block: QuorNoteAudioProcessor::processBlock of 512 frames at 48 kHz with
// a 16-track song playing; "block_fraction" is the share of the block's duration spent computing.
#include "BenchSongs.h"
#include "tests/ProcessorInternals.h"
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

void liveBlock (benchmark::State& state)
{
    auto processor = std::make_unique<QuorNoteAudioProcessor>();
    inside (*processor).song = bench::makeBusySong (numTracks);
    inside (*processor).song.bpm = 140.0;
    inside (*processor).song.loopSequence = true;     // keeps playing however many blocks are timed
    inside (*processor).song.loopWholeSong = true;
    liveInside (*processor).songTempo = inside (*processor).song.bpm;
    processor->publishSong();
    processor->setPlayConfigDetails (0, 2, sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);
    liveInside (*processor).transportPlaying = true;

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    for (int warm = 0; warm < 200; ++warm)
        processor->processBlock (buffer, midi);

    int sounding = 0;
    for (const auto& v : liveInside (*processor).render.voices)
        sounding += v.active != 0 ? 1 : 0;
    state.counters["voices"] = sounding;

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
    state.counters["still_playing"] = processor->getPlaybackState().playing.load() ? 1 : 0;
}

} // namespace

BENCHMARK (liveBlock)->Unit (benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_MAIN();
