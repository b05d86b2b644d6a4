// Restoring the crafted session chunks that once stalled a host for seconds to minutes (100,000
// distinct attribute or element names, a value of a million references, a million siblings, a value
// of 100 MB beside the song), and handing the state back afterwards; the size of what is handed back
// is reported beside the time. For comparison, a chunk whose song alone is 100 MB. QuorStation's
// settings file holding the chunk with the value of 100 MB, or the song of 100 MB, looked over before
// the framework reads it, and crafted ones: 300 MB in no chunk form, a decoy of the song's opening
// before a value of 400 MB. Then the crafted
// song, instrument and XM files that once took tens of seconds to read (quadratic lookups): each
// set read whole, with the slowest file of the set reported.
#include "core/QuorNoteAudioProcessor.h"
#include "core/SessionFileCheck.h"
#include "formats/InstrumentFile.h"
#include "formats/SongFile.h"
#include "formats/XmImport.h"

#include "../tests/CraftedChunks.h"
#include "../tests/CraftedFiles.h"

#include <benchmark/benchmark.h>

#include <algorithm>

namespace
{
void restore (benchmark::State& state, const juce::MemoryBlock& chunk)
{
    QuorNoteAudioProcessor processor;
    juce::MemoryBlock handedBack;
    for (auto _ : state)
    {
        processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
        processor.getStateInformation (handedBack);
    }
    state.counters["handed_back_bytes"] = (double) handedBack.getSize();
    state.counters["refused"] = processor.getStateRestoreProblem().isNotEmpty() ? 1 : 0;
}

void BM_ManyAttributeNames (benchmark::State& state) { restore (state, crafted::xmlChunk (crafted::manyAttributeNamesXml())); }
void BM_ManyElementNames (benchmark::State& state)   { restore (state, crafted::xmlChunk (crafted::manyElementNamesXml())); }
void BM_ManyReferences (benchmark::State& state)     { restore (state, crafted::xmlChunk (crafted::manyReferencesXml())); }
void BM_ManySiblings (benchmark::State& state)       { restore (state, crafted::xmlChunk (crafted::manySiblingsXml())); }

juce::MemoryBlock noiseOf (size_t bytes)
{
    juce::MemoryBlock noise (bytes);
    juce::Random random (1);
    for (size_t i = 0; i < noise.getSize(); ++i)
        noise[i] = (char) random.nextInt (256);
    return noise;
}

void BM_ValueOf100MBBesideTheSong (benchmark::State& state)
{
    restore (state, crafted::xmlChunk (crafted::withLargeAttribute (crafted::currentFormChunk (crafted::songFile ("{\"name\": \"crafted\"}")))));
}

/** A song of 75 MB of stored noise: its chunk's one large value is the song itself. */
void BM_SongOf100MBInTheChunk (benchmark::State& state)
{
    restore (state, crafted::currentFormChunk (crafted::songFile ("{\"name\": \"crafted\"}", { { "noise.bin", noiseOf ((size_t) 75 << 20) } }, 0)));
}

/** QuorStation's settings file looked over before the framework reads it, its session a chunk with
    a value of 100 MB beside the song (refused), or a song of 75 MB (let through). */
void checkSessionFile (benchmark::State& state, const std::string& file)
{
    juce::String why;
    for (auto _ : state)
        why = core::whySettingsFileUnreadable (file);
    state.counters["file_bytes"] = (double) file.size();
    state.counters["refused"] = why.isNotEmpty() ? 1 : 0;
}

void BM_SessionFileWithValueOf100MB (benchmark::State& state)
{
    checkSessionFile (state, crafted::sessionFileOf (crafted::xmlChunk (
        crafted::withLargeAttribute (crafted::currentFormChunk (crafted::songFile ("{\"name\": \"crafted\"}"))))));
}

void BM_SessionFileWithSongOf100MB (benchmark::State& state)
{
    checkSessionFile (state, crafted::sessionFileOf (crafted::currentFormChunk (
        crafted::songFile ("{\"name\": \"crafted\"}", { { "noise.bin", noiseOf ((size_t) 75 << 20) } }, 0))));
}

/** A session of 300 MB of bytes in no chunk form: the processor would take nothing from it. */
void BM_SessionFileOfNoChunkForm (benchmark::State& state)
{
    checkSessionFile (state, crafted::sessionFileOf (noiseOf ((size_t) 300 << 20)));
}

/** A chunk whose first value reads as the song's opening (b='quorBlob="'), before a value of
    400 MB quoted the other way. */
void BM_SessionFileWithDecoyBeforeAValueOf400MB (benchmark::State& state)
{
    juce::MemoryOutputStream text;
    text << "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <QUORNOTE_STATE b='quorBlob=\"' junk='";
    const std::string junk ((size_t) 1 << 20, 'x');
    for (int i = 0; i < 400; ++i)
        text.write (junk.data(), junk.size());
    text << "' quorBlob=\"AAAA\"/>";
    checkSessionFile (state, crafted::sessionFileOf (crafted::xmlChunk (text.toString())));
}

/** Reads each file with `read` once an iteration; reports the slowest single read. */
template <typename Read>
void readEach (benchmark::State& state, const std::vector<crafted::CraftedFile>& files, Read&& read)
{
    double slowestMs = 0.0;
    for (auto _ : state)
    {
        for (const auto& file : files)
        {
            const auto start = juce::Time::getMillisecondCounterHiRes();
            read (file);
            slowestMs = std::max (slowestMs, juce::Time::getMillisecondCounterHiRes() - start);
        }
    }
    state.counters["slowest_file_ms"] = slowestMs;
    state.counters["files"] = (double) files.size();
}

void BM_CraftedSongFiles (benchmark::State& state)
{
    readEach (state, crafted::craftedSongFiles(), [] (const crafted::CraftedFile& file)
    {
        juce::String error;
        benchmark::DoNotOptimize (formats::readSongFromMemory (file.bytes.getData(), file.bytes.getSize(), error));
    });
}

void BM_CraftedInstrumentFiles (benchmark::State& state)
{
    readEach (state, crafted::craftedInstrumentFiles(), [] (const crafted::CraftedFile& file)
    {
        core::Instrument instrument;
        juce::String error;
        benchmark::DoNotOptimize (formats::readInstrumentFromMemory (file.bytes.getData(), file.bytes.getSize(), instrument, error));
    });
}

/** An XM of 128 instruments claiming 65,535 samples each, with sample headers of no size. */
void BM_XmWithZeroSampleHeaderSizes (benchmark::State& state)
{
    const auto bytes = crafted::xmWithZeroSampleHeaderSizes();
    for (auto _ : state)
        benchmark::DoNotOptimize (importXmData (bytes.data(), bytes.size()));
}
} // namespace

BENCHMARK (BM_ManyAttributeNames)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ManyElementNames)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ManyReferences)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ManySiblings)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ValueOf100MBBesideTheSong)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_SongOf100MBInTheChunk)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_SessionFileWithValueOf100MB)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_SessionFileWithSongOf100MB)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_SessionFileOfNoChunkForm)->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK (BM_SessionFileWithDecoyBeforeAValueOf400MB)->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK (BM_CraftedSongFiles)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_CraftedInstrumentFiles)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_XmWithZeroSampleHeaderSizes)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI gui;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
