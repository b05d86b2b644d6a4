// Saving big songs, opening what was saved, and a host's round of handing the state back: the
// modules whose samples name one body (an IT of 4,000 samples, an S3M of 256 instruments), a song
// holding a 256 MB sample (16-bit stereo, 512 MB as floats), a song whose one sample is 512 MB of
// deflated silence (--silence_mb) and a song whose four samples name one 256 MB entry of it.
// Each step reports its time and the peak memory the process grew by while it ran:
//   Save/...      the processor writes its song to a file (the imported module: a first save; the
//                 opened 256 MB song: as it was opened, then after an edit);
//   Reopen/...    the file just saved is read again (buffers: the distinct sample buffers made);
//   HandBack/...  a fresh processor restores the song's state chunk and hands it back twice, as a
//                 host loading a project and saving it twice does (restore_ms, first_ms, second_ms).
// The fixtures are written once into a temporary folder and removed at exit.
#include "../tests/SharedBodyFixtures.h"
#include "../tests/SilentSongFixtures.h"
#include "PeakMemory.h"
#include "core/QuorNoteAudioProcessor.h"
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
juce::int64 silenceBytes = (juce::int64) 512 << 20;

double nowMs() { return juce::Time::getMillisecondCounterHiRes(); }

/** A tone whose level steps every second: audio that is not silence, yet packs as real loops do. */
float toneAt (juce::int64 frame, int channel)
{
    const auto period = 100 + channel;
    const auto level = 0.1f + 0.05f * (float) ((frame / 44100) % 8);
    return (float) (int) (level * (float) ((frame % period) - period / 2) / (float) period * 32767.0f) / 32768.0f;
}

core::Song bigToneSong()
{
    auto song = makeDefaultSong();
    core::Sample sample;
    sample.name = "big";
    sample.channels = 2;
    const auto frames = (juce::int64) 64 << 20;
    std::vector<float> values ((size_t) frames * 2);
    for (juce::int64 f = 0; f < frames; ++f)
        for (int c = 0; c < 2; ++c)
            values[(size_t) (f * 2 + c)] = toneAt (f, c);
    sample.frames = std::move (values);
    core::Instrument instrument;
    instrument.name = "big";
    instrument.samples.push_back (std::move (sample));
    instrument.regions.push_back ({ 0, 0, 119 });
    song.instruments.push_back (std::move (instrument));
    return song;
}

struct Folder
{
    juce::File dir = juce::File::createTempFile ("songsave");
    Folder() { dir.createDirectory(); }
    ~Folder() { dir.deleteRecursively(); }
};

Folder& folder()
{
    static Folder f;
    return f;
}

juce::File fileFor (const juce::String& name) { return folder().dir.getChildFile (name); }

std::unique_ptr<core::Song> importedModule (const juce::String& name)
{
    const auto file = fileFor (name);
    const auto bytes = name.endsWith (".it") ? sharedbody::itWithOneCompressedBody (4000, 32768)
                                             : sharedbody::s3mWithOneBody (256, 512 * 1024);
    file.replaceWithData (bytes.b.data(), bytes.b.size());
    auto result = name.endsWith (".it") ? importItFile (file) : importS3mFile (file);
    return result.has_value() ? std::make_unique<core::Song> (std::move (result->song)) : nullptr;
}

/** The 256 MB song as a file the program wrote, made once. */
const juce::File& bigSongFile()
{
    static const juce::File file = []
    {
        const auto f = fileFor ("big.quor");
        juce::String error;
        if (! formats::saveSongFile (bigToneSong(), f, error))
            throw std::runtime_error (error.toStdString());
        return f;
    }();
    return file;
}

/** The state chunk of a processor holding the song, as a host keeps it. */
juce::MemoryBlock chunkOf (QuorNoteAudioProcessor& processor)
{
    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);
    return chunk;
}

juce::MemoryBlock chunkOfSongFile (const juce::MemoryBlock& songFile)
{
    QuorNoteAudioProcessor source;
    const auto empty = chunkOf (source);
    auto xml = juce::AudioProcessor::getXmlFromBinary (empty.getData(), (int) empty.getSize());
    xml->setAttribute ("quorBlob", juce::Base64::toBase64 (songFile.getData(), songFile.getSize()));
    juce::MemoryBlock chunk;
    juce::AudioProcessor::copyXmlToBinary (*xml, chunk);
    return chunk;
}

void countBuffers (benchmark::State& state, const core::Song& song)
{
    std::set<const void*> buffers;
    double bytes = 0.0;
    for (const auto& instrument : song.instruments)
        for (const auto& sample : instrument.samples)
            if (const auto shared = sample.frames.shared(); shared != nullptr && buffers.insert (shared.get()).second)
                bytes += (double) shared->size() * sizeof (float);
    state.counters["buffers"] = (double) buffers.size();
    state.counters["audio_MB"] = bytes / megabyte;
}

/** Saves the processor's song once an iteration into `target` and reports the file's size. */
void measureSave (benchmark::State& state, QuorNoteAudioProcessor& processor, const juce::File& target)
{
    double peak = 0.0;
    for (auto _ : state)
    {
        bench::PeakMeter meter;
        juce::String error;
        if (! processor.saveSongFile (target, error))
            state.SkipWithError (error.toRawUTF8());
        peak = meter.grownBytes();
    }
    state.counters["peak_MB"] = peak / megabyte;
    state.counters["file_MB"] = (double) target.getSize() / megabyte;
}

void measureReopen (benchmark::State& state, const juce::File& file)
{
    double peak = 0.0;
    for (auto _ : state)
    {
        bench::PeakMeter meter;
        juce::String error;
        const auto song = formats::loadSongFile (file, error);
        if (song == nullptr)
        {
            state.SkipWithError (error.toRawUTF8());
            break;
        }
        peak = meter.grownBytes();
        state.PauseTiming();
        countBuffers (state, *song);
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = peak / megabyte;
}

/** A fresh processor restores the chunk and hands it back twice; the whole is timed, each step too. */
void measureHandBack (benchmark::State& state, const juce::MemoryBlock& chunk)
{
    double peak = 0.0, restoreMs = 0.0, firstMs = 0.0, secondMs = 0.0, backBytes = 0.0;
    size_t buffers = 0;
    for (auto _ : state)
    {
        bench::PeakMeter meter;
        QuorNoteAudioProcessor processor;
        auto t = nowMs();
        processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
        restoreMs = nowMs() - t;
        if (processor.getSong().instruments.empty())
        {
            state.SkipWithError ("the chunk's song was not restored");
            break;
        }
        t = nowMs();
        juce::MemoryBlock first, second;
        processor.getStateInformation (first);
        firstMs = nowMs() - t;
        t = nowMs();
        processor.getStateInformation (second);
        secondMs = nowMs() - t;
        peak = meter.grownBytes();
        backBytes = (double) second.getSize();

        std::set<const void*> distinct;
        for (const auto& instrument : processor.getSong().instruments)
            for (const auto& sample : instrument.samples)
                if (const auto shared = sample.frames.shared(); shared != nullptr)
                    distinct.insert (shared.get());
        buffers = distinct.size();
    }
    state.counters["peak_MB"] = peak / megabyte;
    state.counters["restore_ms"] = restoreMs;
    state.counters["first_ms"] = firstMs;
    state.counters["second_ms"] = secondMs;
    state.counters["chunk_KB"] = (double) chunk.getSize() / 1024.0;
    state.counters["back_KB"] = backBytes / 1024.0;
    state.counters["buffers"] = (double) buffers;
}

//============================================================================== the modules
void saveModule (benchmark::State& state, const char* name)
{
    QuorNoteAudioProcessor processor;
    auto song = importedModule (name);
    if (song == nullptr)
    {
        state.SkipWithError ("the module did not import");
        for (auto _ : state) {}
        return;
    }
    processor.importSong (std::move (*song));
    measureSave (state, processor, fileFor (juce::String (name) + ".quor"));
}

void reopenModule (benchmark::State& state, const char* name)
{
    const auto file = fileFor (juce::String (name) + ".quor");
    if (! file.existsAsFile())
    {
        QuorNoteAudioProcessor processor;
        processor.importSong (std::move (*importedModule (name)));
        juce::String error;
        processor.saveSongFile (file, error);
    }
    measureReopen (state, file);
}

void handBackModule (benchmark::State& state, const char* name)
{
    QuorNoteAudioProcessor source;
    source.importSong (std::move (*importedModule (name)));
    measureHandBack (state, chunkOf (source));
}

void Save_it4000 (benchmark::State& state)     { saveModule (state, "one-body.it"); }
void Save_s3m256 (benchmark::State& state)     { saveModule (state, "one-body.s3m"); }
void Reopen_it4000 (benchmark::State& state)   { reopenModule (state, "one-body.it"); }
void Reopen_s3m256 (benchmark::State& state)   { reopenModule (state, "one-body.s3m"); }
void HandBack_it4000 (benchmark::State& state) { handBackModule (state, "one-body.it"); }
void HandBack_s3m256 (benchmark::State& state) { handBackModule (state, "one-body.s3m"); }

//============================================================================== the 256 MB song
/** Save of the song as it was opened (Ctrl+S, then Save As), then after one edit. */
void Save_big256 (benchmark::State& state)
{
    QuorNoteAudioProcessor processor;
    juce::String error;
    if (! processor.openSongFile (bigSongFile(), error))
    {
        state.SkipWithError (error.toRawUTF8());
        for (auto _ : state) {}
        return;
    }
    measureSave (state, processor, fileFor ("big-again.quor"));
}

void Save_big256Edited (benchmark::State& state)
{
    QuorNoteAudioProcessor processor;
    juce::String error;
    if (! processor.openSongFile (bigSongFile(), error))
    {
        state.SkipWithError (error.toRawUTF8());
        for (auto _ : state) {}
        return;
    }
    processor.setTempo (133.0);
    measureSave (state, processor, fileFor ("big-edited.quor"));
}

void Reopen_big256 (benchmark::State& state) { measureReopen (state, bigSongFile()); }

void HandBack_big256 (benchmark::State& state)
{
    QuorNoteAudioProcessor source;
    juce::String error;
    source.openSongFile (bigSongFile(), error);
    measureHandBack (state, chunkOf (source));
}

//============================================================================== silence
void HandBack_silence512 (benchmark::State& state)
{
    measureHandBack (state, chunkOfSongFile (silentsong::songFileWithSilence (silenceBytes)));
}

void HandBack_fourNamingOne256 (benchmark::State& state)
{
    measureHandBack (state, chunkOfSongFile (silentsong::songFileWithSilence ((juce::int64) 256 << 20, 4)));
}
} // namespace

#define QUOR_ONCE(name) BENCHMARK (name)->Unit (benchmark::kMillisecond)->Iterations (1)->Repetitions (1)
QUOR_ONCE (Save_it4000);
QUOR_ONCE (Reopen_it4000);
QUOR_ONCE (HandBack_it4000);
QUOR_ONCE (Save_s3m256);
QUOR_ONCE (Reopen_s3m256);
QUOR_ONCE (HandBack_s3m256);
QUOR_ONCE (Save_big256);
QUOR_ONCE (Save_big256Edited);
QUOR_ONCE (Reopen_big256);
QUOR_ONCE (HandBack_big256);
QUOR_ONCE (HandBack_silence512);
QUOR_ONCE (HandBack_fourNamingOne256);

int main (int argc, char** argv)
{
    // --silence_mb=N sets the size of the silent sample's WAV.
    for (int i = 1; i < argc; ++i)
        if (std::strncmp (argv[i], "--silence_mb=", 13) == 0)
            silenceBytes = (juce::int64) std::stoll (argv[i] + 13) << 20;

    juce::ScopedJuceInitialiser_GUI gui;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
