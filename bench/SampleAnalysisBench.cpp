// Cost of analysing a loaded sample: pitch detection and onset detection of a 30-second stereo
// sample at 44.1 kHz, mixed to mono as the sample loader does.
#include "engine/OnsetDetection.h"
#include "engine/SampleAnalysis.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{

constexpr double sampleRate = 44100.0;
constexpr int numFrames = 30 * 44100;

/** A pitched tone with a drum-like hit every half second on both channels, mixed to mono. */
const std::vector<float>& monoMix()
{
    static const std::vector<float> mix = []
    {
        std::mt19937 random (7);
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
        std::vector<float> left ((size_t) numFrames), right ((size_t) numFrames), mono ((size_t) numFrames);
        for (int i = 0; i < numFrames; ++i)
        {
            const float t = (float) i / (float) sampleRate;
            const float sinceHit = std::fmod (t, 0.5f);
            const float hit = 0.6f * std::exp (-sinceHit * 40.0f) * noise (random);
            left[(size_t) i] = 0.3f * std::sin (2.0f * 3.14159265f * 220.0f * t) + hit;
            right[(size_t) i] = 0.3f * std::sin (2.0f * 3.14159265f * 220.0f * t + 0.5f) + hit;
            mono[(size_t) i] = (left[(size_t) i] + right[(size_t) i]) * 0.5f;
        }
        return mono;
    }();
    return mix;
}

void pitchDetection (benchmark::State& state)
{
    const auto& mono = monoMix();
    for (auto _ : state)
        benchmark::DoNotOptimize (engine::detectPitch (mono.data(), numFrames, sampleRate));
}

void onsetDetection (benchmark::State& state)
{
    const auto& mono = monoMix();
    for (auto _ : state)
        benchmark::DoNotOptimize (engine::detectOnsets (mono.data(), numFrames, sampleRate, 0.1f, 0.05));
}

void wholeAnalysis (benchmark::State& state)
{
    const auto& mono = monoMix();
    const juce::StringPairArray metadata;
    for (auto _ : state)
        benchmark::DoNotOptimize (engine::analyseSample (metadata, "loop.wav", mono.data(), numFrames, sampleRate));
}

} // namespace

BENCHMARK (pitchDetection)->Unit (benchmark::kMillisecond);
BENCHMARK (onsetDetection)->Unit (benchmark::kMillisecond);
BENCHMARK (wholeAnalysis)->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
