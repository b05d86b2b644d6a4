// How long a module that a song file could never hold takes to be refused, and what the refusal
// holds in memory while it decides: an IT of 4,000 instruments (2.2 MB) whose shuffled keyboards
// would make 480,000 tuned copies of its one sample. Beside it, what asking whether a song fits
// costs for a song near the limit (300 such instruments, 36,000 samples sharing one body), which
// every edit that grows the song asks.
#include "../tests/ShuffledKeyboards.h"
#include "PeakMemory.h"
#include "formats/ModuleFormat.h"
#include "formats/SongLimits.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double megabyte = 1024.0 * 1024.0;

struct Fixture
{
    juce::TemporaryFile file { ".it" };

    Fixture()
    {
        const auto bytes = shuffledkeys::itWithShuffledKeyboards (4000);
        file.getFile().replaceWithData (bytes.b.data(), bytes.size());
    }
};

void itOfFourThousandShuffledKeyboardsIsRefused (benchmark::State& state)
{
    static Fixture fixture;
    double peak = 0.0;
    for (auto _ : state)
    {
        bench::PeakMeter meter;
        juce::String why;
        const auto imported = importModuleFile (fixture.file.getFile(), ModuleFormat::it, &why);
        peak = meter.grownBytes();
        if (imported.has_value() || why.isEmpty())
        {
            state.SkipWithError ("the module was let in");
            break;
        }
    }
    state.counters["peak_MB"] = peak / megabyte;
    state.counters["file_KB"] = (double) fixture.file.getFile().getSize() / 1024.0;
}

void askingWhetherASongNearTheLimitFits (benchmark::State& state)
{
    const auto bytes = shuffledkeys::itWithShuffledKeyboards (300);
    auto imported = importModuleData (bytes.b.data(), bytes.size(), ModuleFormat::it);
    if (! imported.has_value())
    {
        state.SkipWithError ("the module was refused");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize (formats::whySongFileCannotHold (imported->song));
}
} // namespace

BENCHMARK (itOfFourThousandShuffledKeyboardsIsRefused)->Unit (benchmark::kMillisecond)->Iterations (1)->Repetitions (1);
BENCHMARK (askingWhetherASongNearTheLimitFits)->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
