// Restoring the crafted session chunks that once stalled a host for seconds to minutes (100,000
// distinct attribute or element names, a value of a million references, a million siblings, a value
// of 100 MB beside the song), and handing the state back afterwards; the size of what is handed back
// is reported beside the time. For comparison, a chunk whose song alone is 100 MB.
#include "core/QuorNoteAudioProcessor.h"

#include "../tests/CraftedChunks.h"
#include "../tests/CraftedFiles.h"

#include <benchmark/benchmark.h>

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

void BM_ValueOf100MBBesideTheSong (benchmark::State& state)
{
    restore (state, crafted::xmlChunk (crafted::withLargeAttribute (crafted::currentFormChunk (crafted::songFile ("{\"name\": \"crafted\"}")))));
}

/** A song of 75 MB of stored noise: its chunk's one large value is the song itself. */
void BM_SongOf100MBInTheChunk (benchmark::State& state)
{
    juce::MemoryBlock noise ((size_t) 75 << 20);
    juce::Random random (1);
    for (size_t i = 0; i < noise.getSize(); ++i)
        noise[i] = (char) random.nextInt (256);
    restore (state, crafted::currentFormChunk (crafted::songFile ("{\"name\": \"crafted\"}", { { "noise.bin", noise } }, 0)));
}
} // namespace

BENCHMARK (BM_ManyAttributeNames)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ManyElementNames)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ManyReferences)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ManySiblings)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ValueOf100MBBesideTheSong)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_SongOf100MBInTheChunk)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI gui;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
