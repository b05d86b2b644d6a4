// Loading big files: a song holding a 256 MB 16-bit stereo WAV through the song reader, against a
// plain read of the same WAV with the framework's reader, and large modules through the XM importer.
// Besides the time, each load reports the most memory the process held while it ran (its peak
// resident size, reset before each load) against the decoded float audio or the module's size.
// The same song is also opened in the editor, and saved there and written into a session as
// QuorStation's quit writes it, while keys come to its window, to see what the window makes a key
// wait for (those run under an X display, xvfb-run, as the GUI tests do).
// The fixtures are written once into a temporary folder and removed at exit.
#include "core/QuorNoteAudioProcessor.h"
#include "formats/ItImport.h"
#include "formats/SongFile.h"
#include "formats/XmImport.h"
#include "ui/editor/QuorNoteEditor.h"

#include "../tests/EditorFileInternals.h"
#include "ImageWindow.h"
#include "PeakMemory.h"
#include "WindowAnswers.h"

#include <benchmark/benchmark.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>

namespace
{
using bench::openEditor;
using bench::runFrames;
using bench::Typist;

constexpr int wavChannels = 2;
constexpr juce::int64 wavFrames = (juce::int64) 64 << 20;     // 64 Mi frames × 2 channels × 2 bytes = 256 MB
constexpr double megabyte = 1024.0 * 1024.0;

struct Fixtures
{
    juce::File folder = juce::File::createTempFile ("bigload");
    juce::File wav = folder.getChildFile ("big.wav");
    juce::File song = folder.getChildFile ("big.quor");
    juce::File module = folder.getChildFile ("big.xm");
    juce::File oneSampleModule = folder.getChildFile ("one-sample.xm");

    Fixtures()
    {
        folder.createDirectory();
        writeWav();
        writeSong();
        writeModule (module, 32, 1 << 20);
        writeModule (oneSampleModule, 1, 32 << 20);
    }

    ~Fixtures() { folder.deleteRecursively(); }

    /** A tone whose level steps every second: audio that is not silence, yet packs well. */
    static float valueAt (juce::int64 frame, int channel)
    {
        const auto period = 100 + channel;
        const auto level = 0.1f + 0.05f * (float) ((frame / 44100) % 8);
        return level * (float) ((frame % period) - period / 2) / (float) period;
    }

    void writeWav()
    {
        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (wav.createOutputStream().release(), 44100.0,
                                                                                 wavChannels, 16, {}, 0));
        juce::AudioBuffer<float> block (wavChannels, 65536);
        for (juce::int64 done = 0; done < wavFrames; done += block.getNumSamples())
        {
            for (int c = 0; c < wavChannels; ++c)
                for (int f = 0; f < block.getNumSamples(); ++f)
                    block.setSample (c, f, valueAt (done + f, c));
            writer->writeFromAudioSampleBuffer (block, 0, block.getNumSamples());
        }
    }

    void writeSong()
    {
        auto s = std::make_unique<core::Song>();
        s->addTrack ("Track 1");
        core::Instrument instrument;
        instrument.name = "big";
        core::Sample sample;
        sample.channels = wavChannels;
        sample.frames.resize ((size_t) wavFrames * wavChannels);
        for (juce::int64 f = 0; f < wavFrames; ++f)
            for (int c = 0; c < wavChannels; ++c)
                sample.frames.edit()[(size_t) (f * wavChannels + c)] = (float) (int) (valueAt (f, c) * 32767.0f) / 32768.0f;
        instrument.samples.push_back (std::move (sample));
        instrument.regions.push_back ({ 0, 0, 119 });
        s->instruments.push_back (std::move (instrument));

        juce::String error;
        if (! formats::saveSongFile (*s, song, error))
            throw std::runtime_error (error.toStdString());
    }

    /** An XM module of `instruments` instruments, each one 16-bit sample of `sampleBytes` (delta-coded). */
    static void writeModule (const juce::File& file, int instruments, int sampleBytes)
    {
        juce::MemoryOutputStream out;
        const auto le = [&out] (std::uint32_t v, int bytes)
        {
            for (int i = 0; i < bytes; ++i)
                out.writeByte ((char) ((v >> (8 * i)) & 0xff));
        };
        out.write ("Extended Module: ", 17);
        out.writeRepeatedByte (0, 20);
        out.writeByte (0x1a);
        out.writeRepeatedByte (0, 20);
        le (0x0104, 2);
        le (276, 4);
        le (1, 2);              // song length
        le (0, 2);
        le (2, 2);              // channels
        le (1, 2);              // patterns
        le ((std::uint32_t) instruments, 2);
        le (1, 2);              // linear frequencies
        le (6, 2);
        le (125, 2);
        out.writeRepeatedByte (0, 256);

        // One empty pattern of 64 rows.
        le (9, 4);
        out.writeByte (0);
        le (64, 2);
        le (0, 2);

        for (int i = 0; i < instruments; ++i)
        {
            le (243, 4);
            out.writeRepeatedByte ('i', 22);
            out.writeByte (0);
            le (1, 2);          // samples
            le (40, 4);         // sample header size
            out.writeRepeatedByte (0, 96 + 48 + 48 + 14 + 4);

            le ((std::uint32_t) sampleBytes, 4);
            le (0, 4);
            le (0, 4);
            out.writeByte (64);
            out.writeByte (0);
            out.writeByte (0x10);   // 16-bit
            out.writeByte ((char) 128);
            out.writeByte (0);
            out.writeByte (0);
            out.writeRepeatedByte ('s', 22);

            std::int16_t previous = 0;
            for (int f = 0; f < sampleBytes / 2; ++f)
            {
                const auto value = (std::int16_t) (valueAt (f, i % 2) * 32767.0f);
                le ((std::uint16_t) (value - previous), 2);
                previous = value;
            }
        }

        file.replaceWithData (out.getData(), out.getDataSize());
    }
};

Fixtures& fixtures()
{
    static Fixtures f;
    return f;
}

constexpr double decodedFloatBytes = (double) wavFrames * wavChannels * sizeof (float);

/** Runs the load once an iteration and reports the peak memory it took, in MB and per unit. */
template <typename Load>
void measureLoads (benchmark::State& state, double unitBytes, const char* perUnit, Load&& load)
{
    double peak = 0.0;
    for (auto _ : state)
    {
        bench::PeakMeter meter;
        if (! load())
            state.SkipWithError ("the file did not load whole");
        peak = meter.grownBytes();
    }
    state.counters["peak_MB"] = peak / megabyte;
    state.counters[perUnit] = peak / unitBytes;
}

void plainFrameworkRead (benchmark::State& state)
{
    measureLoads (state, decodedFloatBytes, "peak_per_float_size", []
    {
        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (fixtures().wav.createInputStream().release(), true));
        juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&audio, 0, (int) reader->lengthInSamples, 0, true, true);
        benchmark::DoNotOptimize (audio.getReadPointer (0));
        return reader->lengthInSamples == wavFrames;
    });
}

void songWithBigWav (benchmark::State& state)
{
    measureLoads (state, decodedFloatBytes, "peak_per_float_size", []
    {
        juce::String error;
        const auto song = formats::loadSongFile (fixtures().song, error);
        return song != nullptr && ! song->instruments.empty()
            && song->instruments[0].samples[0].getNumFrames() == (size_t) wavFrames;
    });
}

void importModule (benchmark::State& state, const juce::File& file, bool it)
{
    measureLoads (state, (double) file.getSize(), "peak_per_module_size", [&]
    {
        const auto result = it ? importItFile (file) : importXmFile (file);
        return result.has_value();
    });
    state.counters["module_MB"] = (double) file.getSize() / megabyte;
}

void largeXmModule (benchmark::State& state) { importModule (state, fixtures().module, false); }

/** The same size in one sample: its file bytes go while it converts, not after. */
void largeXmSample (benchmark::State& state) { importModule (state, fixtures().oneSampleModule, false); }

void largestRealModule (benchmark::State& state)
{
    // The fetched test modules lie beside this folder in the source tree.
    const auto file = juce::File (__FILE__).getParentDirectory().getSiblingFile ("testdata").getChildFile ("modules/gd-cancn.it");
    if (! file.existsAsFile())
    {
        state.SkipWithError ("test data missing");
        for (auto _ : state) {}
        return;
    }
    importModule (state, file, true);
}
/** The song holding the 256 MB WAV dropped on QuorStation's editor at its opening size, in a window
    of the bench's own painted at 60 frames a second, while keys come to the window. The song is read
    on a thread of its own; the message thread then puts it in place and draws its long sample's
    pictures a slice a paint. Reported: the longest work of the message thread a key waited behind
    while the song was read, and while it was put in place and first drawn (the three seconds
    after), in milliseconds of that thread's processor time; the window's goal is under 100 ms. The
    iteration's time is the read's, on the wall clock. */
void openBigSongInTheEditor (benchmark::State& state)
{
    const auto& file = fixtures().song;
    juce::ScopedJuceInitialiser_GUI gui;

    for (auto _ : state)
    {
        QuorNoteAudioProcessor processor;
        processor.setWelcomeShown (true);
        processor.setShowTooltips (false);

        bench::Window window;
        std::unique_ptr<juce::AudioProcessorEditor> editor;
        auto* quorEditor = openEditor (state, processor, window, editor);
        if (quorEditor == nullptr)
            return;

        const auto opened = [&processor, &file] { return processor.getSongFile() == file; };
        auto typist = std::make_unique<Typist> (window, [&opened] { return ! opened(); });
        quorEditor->filesDropped ({ file.getFullPathName() }, 10, 10);

        // The read, then three seconds more: the pictures of the long sample take a paint a slice.
        const auto readMs = runFrames (window, opened, 3000.0);
        if (readMs < 0.0)
            state.SkipWithError ("the song was not opened within two minutes");

        // The keys still queued are handled before the figures are taken.
        typist->stop();
        for (int i = 0; i < 10000 && juce::dispatchNextMessageOnSystemQueue (true); ++i) {}
        const auto figures = std::make_pair (typist->whileWorking, typist->afterWork);
        typist = nullptr;
        state.SetIterationTime (readMs / 1000.0);
        state.counters["keys_reading"] = figures.first.keys;
        state.counters["stall_reading_ms"] = figures.first.workMs;
        state.counters["keys_after"] = figures.second.keys;
        state.counters["stall_after_ms"] = figures.second.workMs;
        window.removeChildComponent (editor.get());
    }
}

/** Writes the session beside the window as QuorStation's quit does: the state chunk prepared on the
    message thread; put together, Base64-encoded and written as the settings file on the write's
    thread; handed back to the processor and the settings on the message thread. */
bool writeSessionAsTheQuitDoes (QuorNoteAudioProcessor& processor, QuorNoteEditor& editor, juce::PropertiesFile& settings)
{
    auto chunk = processor.prepareStateChunk();
    auto properties = std::make_shared<juce::StringPairArray> (settings.getAllProperties());
    const auto file = settings.getFile();
    return editor.writeSessionBeside (file, [chunk, properties, file, &processor, &settings] (formats::LoadWatch&) -> quornote::BackgroundLoad::Finish
    {
        juce::MemoryBlock state;
        chunk->make (state);
        const auto value = state.toBase64Encoding();
        state.reset();
        properties->set ("filterState", value);
        juce::XmlElement doc ("PROPERTIES");
        for (int i = 0; i < properties->size(); ++i)
        {
            auto* entry = doc.createNewChildElement ("VALUE");
            entry->setAttribute ("name", properties->getAllKeys()[i]);
            entry->setAttribute ("val", properties->getAllValues()[i]);
        }
        doc.writeTo (file, {});
        return [chunk, value, &processor, &settings]
        {
            processor.stateChunkWritten (*chunk);
            settings.setValue ("filterState", value);
            settings.setNeedsToBeSaved (false);
        };
    });
}

/** What a key waits for while QuorStation saves the song holding the 256 MB WAV and quits, in a
    window of the bench's own painted at 60 frames a second while keys come to it (as in the open
    bench). The song, opened in the editor, is changed (its tempo) and saved with Ctrl+S (encoded
    again), then saved as another file (the file just written is copied), then changed once more
    and the session written as QuorStation's quit writes it (the song encoded into the state
    chunk). Reported for each write: the longest work of the message thread a key waited behind
    while it ran (`*_stall_ms`) and in the second after it (`*_after_ms`), in milliseconds of that
    thread's processor time (the window's goal is under 100 ms), and its wall-clock time
    (`*_ms`). The iteration's time is the three writes'. */
void saveAndQuitBigSongInTheEditor (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    const auto folder = fixtures().folder.getChildFile ("saves");

    for (auto _ : state)
    {
        folder.deleteRecursively();
        folder.createDirectory();
        const auto song = folder.getChildFile ("song.quor");
        fixtures().song.copyFileTo (song);

        QuorNoteAudioProcessor processor;
        processor.setWelcomeShown (true);
        processor.setShowTooltips (false);
        juce::String error;
        if (! processor.openSongFile (song, error))
        {
            state.SkipWithError (error.toRawUTF8());
            return;
        }
        juce::PropertiesFile::Options options;
        options.millisecondsBeforeSaving = -1;   // the quit ends the program: nothing saves it later
        juce::PropertiesFile settings (folder.getChildFile ("QuorStation.settings"), options);

        bench::Window window;
        std::unique_ptr<juce::AudioProcessorEditor> editor;
        auto* quorEditor = openEditor (state, processor, window, editor);
        if (quorEditor == nullptr)
            return;
        runFrames (window, [] { return true; }, 1000.0);

        double writesMs = 0.0;
        const auto measure = [&] (const std::string& name, const std::function<bool()>& start)
        {
            const auto saving = [quorEditor] { return quorEditor->getFileBeingSaved() != juce::File(); };
            auto typist = std::make_unique<Typist> (window, saving);
            if (! start())
            {
                state.SkipWithError ((name + ": the write did not start").c_str());
                return;
            }
            const auto ms = runFrames (window, [&saving] { return ! saving(); }, 1000.0);
            typist->stop();
            for (int i = 0; i < 10000 && juce::dispatchNextMessageOnSystemQueue (true); ++i) {}
            if (ms < 0.0)
                state.SkipWithError ((name + ": the write did not end within two minutes").c_str());
            writesMs += ms;
            state.counters[name + "_ms"] = ms;
            state.counters[name + "_stall_ms"] = typist->whileWorking.workMs;
            state.counters[name + "_after_ms"] = typist->afterWork.workMs;
            state.counters[name + "_keys"] = typist->whileWorking.keys;
        };

        measure ("ctrl_s", [&] { processor.setTempo (133.0); quorEditor->saveSong(); return quorEditor->getFileBeingSaved() == song; });
        measure ("save_as", [&] { return EditorFileInternals (*quorEditor).writeSongFile (folder.getChildFile ("again.quor")); });
        measure ("quit", [&] { processor.setTempo (134.0); return writeSessionAsTheQuitDoes (processor, *quorEditor, settings); });
        state.counters["settings_MB"] = (double) settings.getFile().getSize() / megabyte;
        state.SetIterationTime (writesMs / 1000.0);
        window.removeChildComponent (editor.get());
    }
    folder.deleteRecursively();
}
} // namespace

BENCHMARK (plainFrameworkRead)->Unit (benchmark::kMillisecond)->Iterations (1)->Repetitions (5)->ReportAggregatesOnly (true);
BENCHMARK (songWithBigWav)->Unit (benchmark::kMillisecond)->Iterations (1)->Repetitions (5)->ReportAggregatesOnly (true);
BENCHMARK (largeXmModule)->Unit (benchmark::kMillisecond)->Iterations (1)->Repetitions (5)->ReportAggregatesOnly (true);
BENCHMARK (largeXmSample)->Unit (benchmark::kMillisecond)->Iterations (1)->Repetitions (5)->ReportAggregatesOnly (true);
BENCHMARK (largestRealModule)->Unit (benchmark::kMillisecond)->Iterations (1)->Repetitions (5)->ReportAggregatesOnly (true);

BENCHMARK (openBigSongInTheEditor)->Unit (benchmark::kMillisecond)->Iterations (1)->Repetitions (3)->UseManualTime();
BENCHMARK (saveAndQuitBigSongInTheEditor)->Unit (benchmark::kMillisecond)->Iterations (1)->Repetitions (1)->UseManualTime();

BENCHMARK_MAIN();
