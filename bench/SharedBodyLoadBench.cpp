// Files whose headers name the same bytes many times over, and a song whose one sample deflates to
// a thousandth of its size: an IT whose 4,000 samples all name one compressed body (24 KB), an
// S3M whose 256 instruments name one body (525 KB), an IT whose 4,000 patterns name one pattern
// (16 KB) and a song holding one deflated WAV of silence (--song_mb, 128 MB by default; 512 MB is
// the size a musician's song reaches). Each load reports its peak memory above what was resident
// before it, and what it made: the distinct sample buffers and the decoded megabytes.
#include "../tests/SharedBodyFixtures.h"
#include "../tests/SilentSongFixtures.h"
#include "PeakMemory.h"
#include "formats/ItImport.h"
#include "formats/S3mImport.h"
#include "formats/SongFile.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <set>
#include <string>

namespace
{
constexpr double megabyte = 1024.0 * 1024.0;
juce::int64 songWavBytes = (juce::int64) 128 << 20;

struct Fixtures
{
    juce::File folder = juce::File::createTempFile ("sharedbody");
    juce::File it = folder.getChildFile ("one-body.it");
    juce::File s3m = folder.getChildFile ("one-body.s3m");
    juce::File patterns = folder.getChildFile ("one-pattern.it");
    juce::File song = folder.getChildFile ("silence.quor");

    Fixtures()
    {
        folder.createDirectory();
        write (it, sharedbody::itWithOneCompressedBody (4000, 32768));
        write (s3m, sharedbody::s3mWithOneBody (256, 512 * 1024));
        write (patterns, sharedbody::itWithOnePatternNamedOften (4000));
        writeSong();
    }

    ~Fixtures() { folder.deleteRecursively(); }

    static void write (const juce::File& file, const ModuleFixtureBytes& m) { file.replaceWithData (m.b.data(), m.b.size()); }

    /** The song as the program saves it, its one sample's audio entry a silent WAV deflated as the
        program deflates. */
    void writeSong()
    {
        const auto bytes = silentsong::songFileWithSilence (songWavBytes);
        song.replaceWithData (bytes.getData(), bytes.getSize());
    }
};

Fixtures& fixtures()
{
    static Fixtures f;
    return f;
}

/** Distinct sample buffers of a song and the megabytes they hold. */
void countAudio (benchmark::State& state, const core::Song& song)
{
    std::set<const void*> buffers;
    double bytes = 0.0;
    for (const auto& instrument : song.instruments)
        for (const auto& sample : instrument.samples)
            if (const auto shared = sample.frames.shared(); shared != nullptr && buffers.insert (shared.get()).second)
                bytes += (double) shared->size() * sizeof (float);
    std::uint64_t cells = 0;
    for (const auto& pattern : song.patterns)
        cells += (std::uint64_t) pattern.getNumRows() * (std::uint64_t) song.getTotalNoteColumns();
    state.counters["buffers"] = (double) buffers.size();
    state.counters["patterns"] = (double) song.patterns.size();
    state.counters["cells"] = (double) cells;
    state.counters["audio_MB"] = bytes / megabyte;
}

template <typename Load>
void measureLoad (benchmark::State& state, const juce::File& file, Load&& load)
{
    double peak = 0.0;
    for (auto _ : state)
    {
        bench::PeakMeter meter;
        const auto song = load();
        if (song == nullptr)
        {
            state.SkipWithError ("the file did not load");
            break;
        }
        peak = meter.grownBytes();
        state.PauseTiming();
        countAudio (state, *song);
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = peak / megabyte;
    state.counters["file_KB"] = (double) file.getSize() / 1024.0;
}

std::unique_ptr<core::Song> importedSong (std::optional<ModuleImportResult> result)
{
    return result.has_value() ? std::make_unique<core::Song> (std::move (result->song)) : nullptr;
}

void itSamplesNamingOneCompressedBody (benchmark::State& state)
{
    measureLoad (state, fixtures().it, [] { return importedSong (importItFile (fixtures().it)); });
}

void s3mInstrumentsNamingOneBody (benchmark::State& state)
{
    measureLoad (state, fixtures().s3m, [] { return importedSong (importS3mFile (fixtures().s3m)); });
}

void itPatternsNamingOnePattern (benchmark::State& state)
{
    measureLoad (state, fixtures().patterns, [] { return importedSong (importItFile (fixtures().patterns)); });
}

void songWithDeflatedSilence (benchmark::State& state)
{
    measureLoad (state, fixtures().song, []
    {
        juce::String error;
        return formats::loadSongFile (fixtures().song, error);
    });
    state.counters["wav_MB"] = (double) songWavBytes / megabyte;
}
} // namespace

BENCHMARK (itSamplesNamingOneCompressedBody)->Unit (benchmark::kMillisecond)->Iterations (1)->Repetitions (3)->ReportAggregatesOnly (true);
BENCHMARK (s3mInstrumentsNamingOneBody)->Unit (benchmark::kMillisecond)->Iterations (1)->Repetitions (3)->ReportAggregatesOnly (true);
BENCHMARK (itPatternsNamingOnePattern)->Unit (benchmark::kMillisecond)->Iterations (1)->Repetitions (3)->ReportAggregatesOnly (true);
BENCHMARK (songWithDeflatedSilence)->Unit (benchmark::kMillisecond)->Iterations (1)->Repetitions (1);

int main (int argc, char** argv)
{
    // --song_mb=N sets the size of the song's WAV before the fixtures are made.
    for (int i = 1; i < argc; ++i)
        if (std::strncmp (argv[i], "--song_mb=", 10) == 0)
            songWavBytes = (juce::int64) std::stoll (argv[i] + 10) << 20;

    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
