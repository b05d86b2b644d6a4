// Speed of the offline renderer: an 8-track song with looped samples and effects rendered through
// engine::OfflineRenderer; "realtime_factor" is seconds of audio per second of computing.
#include "BenchSongs.h"
#include "engine/OfflineRenderer.h"
#include "engine/SongSnapshot.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace
{

constexpr double sampleRate = 44100.0;
constexpr double secondsOfAudio = 30.0;

void renderSong (benchmark::State& state)
{
    const auto snapshot = engine::buildSongSnapshot (bench::makeBusySong (8));
    auto renderer = std::make_unique<engine::OfflineRenderer>();
    const auto frames = (std::int64_t) (secondsOfAudio * sampleRate);
    float sink = 0.0f;

    for (auto _ : state)
    {
        renderer->render (snapshot, sampleRate, frames, (std::int64_t) sampleRate, 1.0f,
                          [&] (const float* l, const float*, int) { sink += l[0]; return true; }, {});
        benchmark::DoNotOptimize (sink);
    }

    state.counters["realtime_factor"] = benchmark::Counter (secondsOfAudio, benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace

BENCHMARK (renderSong)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
