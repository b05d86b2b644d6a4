// Loading a song whose 65,531 further entry names all share one hash of the framework's strings,
// against the same song with as many plain names: the archive's index of names must cost the
// same for both.
#include "formats/SongFile.h"

#include "../tests/CollidingNames.h"

#include <benchmark/benchmark.h>

namespace
{
void loadSong (benchmark::State& state, const juce::MemoryBlock& bytes)
{
    for (auto _ : state)
    {
        juce::String error;
        auto song = formats::readSongFromMemory (bytes.getData(), bytes.getSize(), error);
        if (song == nullptr)
            state.SkipWithError (error.toRawUTF8());
        benchmark::DoNotOptimize (song);
    }
}

void BM_SongOfCollidingNames (benchmark::State& state)
{
    loadSong (state, testing_support::songOfCollidingNames ((int) state.range (0), "{\"name\": \"many\"}"));
}

void BM_SongOfPlainNames (benchmark::State& state)
{
    loadSong (state, testing_support::songOfCollidingNames ((int) state.range (0), "{\"name\": \"many\"}", false));
}
} // namespace

BENCHMARK (BM_SongOfCollidingNames)->Arg (16384)->Arg (65531)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_SongOfPlainNames)->Arg (16384)->Arg (65531)->Unit (benchmark::kMillisecond);
BENCHMARK_MAIN();
