// How long a module that a song file could never hold takes to be refused, and what the refusal
// holds in memory while it decides: an IT of 4,000 instruments (2.2 MB) whose shuffled keyboards
// would make 480,000 tuned copies of its one sample. Beside it, what asking whether a song fits
// costs for a song at the limit (320 such instruments, about 28,000 samples sharing one body), which
// the edit door asks after every edit: measured afresh, and as the door measures it, keeping what it
// measured of the instruments an edit of a pattern leaves as they were.
#include "../tests/ShuffledKeyboards.h"
#include "PeakMemory.h"
#include "formats/ModuleFormat.h"
#include "formats/SongLimits.h"

#include <optional>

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

std::optional<core::Song> songAtTheLimit()
{
    const auto bytes = shuffledkeys::itWithShuffledKeyboards (320);
    auto imported = importModuleData (bytes.b.data(), bytes.size(), ModuleFormat::it);
    if (! imported.has_value())
        return std::nullopt;
    return std::move (imported->song);
}

void askingWhetherASongAtTheLimitFits (benchmark::State& state)
{
    const auto song = songAtTheLimit();
    if (! song.has_value())
    {
        state.SkipWithError ("the module was refused");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize (formats::whySongFileCannotHold (*song));
}

void askingAgainAfterAnEditOfAPattern (benchmark::State& state)
{
    auto song = songAtTheLimit();
    if (! song.has_value())
    {
        state.SkipWithError ("the module was refused");
        return;
    }
    formats::SongDocumentMeasures kept;
    (void) formats::measureSongFile (*song, "The song has", {}, &kept);
    int note = 0;
    for (auto _ : state)
    {
        song->patterns[0].rows[0][0].note = (std::uint8_t) (note++ % 120);
        benchmark::DoNotOptimize (formats::measureSongFile (*song, "The song would have", {}, &kept));
    }
}
} // namespace

BENCHMARK (itOfFourThousandShuffledKeyboardsIsRefused)->Unit (benchmark::kMillisecond)->Iterations (1)->Repetitions (1);
BENCHMARK (askingWhetherASongAtTheLimitFits)->Unit (benchmark::kMillisecond);
BENCHMARK (askingAgainAfterAnEditOfAPattern)->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
