// Loading big files: a song holding a 256 MB 16-bit stereo WAV through the song reader, against a
// plain read of the same WAV with the framework's reader, and large modules through the XM importer.
// Besides the time, each load reports the most memory the process held while it ran (its peak
// resident size, reset before each load) against the decoded float audio or the module's size.
// The same song is also opened in the editor, and saved there and written into a session as
// QuorStation's quit writes it, while keys come to its window, to see what the window makes a key
// wait for (those run under an X display, xvfb-run, as the GUI tests do).
// Twenty minutes of stereo sound in a few megabytes (Ogg Vorbis, MP3, FLAC) are imported into the
// editor alone and together while keys come to it; WAV files of growing length are read at once as
// the editor reads a short one, to show what a read at once costs the window.
// The fixtures are written once into a temporary folder and removed at exit.
#include "core/QuorNoteAudioProcessor.h"
#include "formats/SampleDecode.h"
#include "ui/editor/SampleFileLoad.h"
#include "formats/ItImport.h"
#include "formats/SongFile.h"
#include "formats/XmImport.h"
#include "ui/editor/QuorNoteEditor.h"

#include "../tests/EditorFileInternals.h"
#include "../tests/EditorInternals.h"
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
/** One read in QuorStation's editor at its opening size, in a window of the bench's own painted at
    60 frames a second while keys come to the window: `start` asks for it, and it is over once
    `done` holds; the frames run three seconds more (the pictures of a long sample take a paint a
    slice), then `check` looks at what came in. Reported: the keys and the longest work of the
    message thread a key waited behind while the read ran (`keys_reading`, `stall_reading_ms`) and
    while what it read was put in place and first drawn (`keys_after`, `stall_after_ms`), in
    milliseconds of that thread's processor time. The iteration's time is the read's, on the wall
    clock. */
void readWhileTyping (benchmark::State& state, const std::function<void (QuorNoteEditor&)>& start,
                      const std::function<bool (const QuorNoteAudioProcessor&, QuorNoteEditor&)>& done,
                      const std::function<void (const QuorNoteAudioProcessor&)>& check)
{
    QuorNoteAudioProcessor processor;
    processor.setWelcomeShown (true);
    processor.setShowTooltips (false);

    bench::Window window;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    auto* quorEditor = openEditor (state, processor, window, editor);
    if (quorEditor == nullptr)
        return;

    const auto over = [&] { return done (processor, *quorEditor); };
    auto typist = std::make_unique<Typist> (window, [&over] { return ! over(); });
    start (*quorEditor);

    const auto readMs = runFrames (window, over, 3000.0);
    if (readMs < 0.0)
        state.SkipWithError (("the read did not end within two minutes: " + quorEditor->getStatusMessage()).toRawUTF8());
    check (processor);

    // The keys still queued are handled before the figures are taken.
    typist->stop();
    for (int i = 0; i < 10000 && juce::dispatchNextMessageOnSystemQueue (true); ++i) {}
    state.SetIterationTime (readMs / 1000.0);
    state.counters["keys_reading"] = typist->whileWorking.keys;
    state.counters["stall_reading_ms"] = typist->whileWorking.workMs;
    state.counters["keys_after"] = typist->afterWork.keys;
    state.counters["stall_after_ms"] = typist->afterWork.workMs;
    typist = nullptr;
    window.removeChildComponent (editor.get());
}

/** The song holding the 256 MB WAV dropped on QuorStation's editor (see readWhileTyping). The song
    is read on a thread of its own; the message thread then puts it in place and draws its long
    sample's pictures a slice a paint. The window's goal is under 100 ms. */
void openBigSongInTheEditor (benchmark::State& state)
{
    const auto& file = fixtures().song;
    juce::ScopedJuceInitialiser_GUI gui;

    for (auto _ : state)
        readWhileTyping (state, [&file] (QuorNoteEditor& editor) { editor.filesDropped ({ file.getFullPathName() }, 10, 10); },
                         [&file] (const QuorNoteAudioProcessor& processor, QuorNoteEditor&) { return processor.getSongFile() == file; },
                         [] (const QuorNoteAudioProcessor&) {});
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
//============================================================================== long sounds
/** Twenty minutes of a stereo tone at 44.1 kHz as Ogg Vorbis, FLAC and MP3 (MP3 when Debian's lame
    is installed), each a few megabytes, and WAV files of growing length. */
struct LongSounds
{
    static constexpr juce::int64 frames = (juce::int64) 20 * 60 * 44100;

    juce::File folder = juce::File::createTempFile ("longsounds");
    juce::File wav = folder.getChildFile ("long.wav");
    juce::File ogg = folder.getChildFile ("long.ogg");
    juce::File flac = folder.getChildFile ("long.flac");
    juce::File mp3 = folder.getChildFile ("long.mp3");

    LongSounds()
    {
        folder.createDirectory();
        juce::WavAudioFormat wavFormat;
        write (wavFormat, wav, 16, frames, 0);
        juce::FlacAudioFormat flacFormat;
        write (flacFormat, flac, 16, frames, 0);
        juce::OggVorbisAudioFormat oggFormat;
        write (oggFormat, ogg, 0, frames, 0);

        juce::ChildProcess lame;
        if (lame.start (juce::StringArray { "lame", "--quiet", "-b", "32", wav.getFullPathName(), mp3.getFullPathName() }))
            lame.waitForProcessToFinish (600000);
        if (lame.getExitCode() != 0)
            mp3.deleteFile();
        wav.deleteFile();
    }

    ~LongSounds() { folder.deleteRecursively(); }

    /** A stereo tone of `count` frames written by the format's writer (`bits`, or its quality
        index `quality` for Ogg Vorbis). */
    static void write (juce::AudioFormat& format, const juce::File& file, int bits, juce::int64 count, int quality)
    {
        file.deleteFile();
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (file.createOutputStream().release(), 44100.0, 2,
                                                                                 bits > 0 ? bits : 16, {}, quality));
        juce::AudioBuffer<float> block (2, 65536);
        for (juce::int64 done = 0; writer != nullptr && done < count; done += block.getNumSamples())
        {
            const auto n = (int) std::min<juce::int64> (block.getNumSamples(), count - done);
            for (int c = 0; c < 2; ++c)
                for (int f = 0; f < n; ++f)
                    block.setSample (c, f, Fixtures::valueAt (done + f, c));
            writer->writeFromAudioSampleBuffer (block, 0, n);
        }
    }

    /** A 16-bit stereo WAV of `values` values (frames times two), written once. */
    juce::File wavOf (std::int64_t values)
    {
        const auto file = folder.getChildFile ("values-" + juce::String (values) + ".wav");
        if (! file.existsAsFile())
        {
            juce::WavAudioFormat format;
            write (format, file, 16, values / 2, 0);
        }
        return file;
    }
};

LongSounds& longSounds()
{
    static LongSounds sounds;
    return sounds;
}

/** What the window waits for when a WAV is read at once, as the editor reads one whose header
    claims fewer values than its background threshold (2^22): decode and analysis of a 16-bit
    stereo WAV of 2^20 to 2^24 values, and the header's measure that decides. */
void readWavAtOnce (benchmark::State& state)
{
    const auto file = longSounds().wavOf (state.range (0));
    for (auto _ : state)
    {
        const auto extent = formats::measureSoundFile (file);
        core::Sample sample;
        bool unreadable = false;
        if (extent.values != (std::uint64_t) state.range (0) || ! quornote::readSoundFile (file, sample, unreadable))
            state.SkipWithError ("the WAV did not read whole");
        benchmark::DoNotOptimize (sample.frames.data());
    }
    state.counters["seconds_of_audio"] = (double) state.range (0) / 2.0 / 44100.0;
}

/** What a header's measure costs: the call the editor makes on the message thread for each file. */
void measureSoundHeader (benchmark::State& state)
{
    const auto file = longSounds().wavOf (1 << 22);
    for (auto _ : state)
        benchmark::DoNotOptimize (formats::measureSoundFile (file).values);
}

/** The twenty-minute sounds (0 Ogg Vorbis, 1 MP3, 2 FLAC, 3 all three at once) chosen in
    "Import sample(s)" of QuorStation's editor (see readWhileTyping). The goal is well under a
    second, under 100 ms while nothing of the sound is drawn yet. Also reported: the process's peak
    memory against one sound's decoded floats. */
void importLongSoundsInTheEditor (benchmark::State& state)
{
    auto& sounds = longSounds();
    const juce::File* kinds[] = { &sounds.ogg, &sounds.mp3, &sounds.flac };
    juce::Array<juce::File> files;
    for (int i = 0; i < 3; ++i)
        if ((state.range (0) == 3 || state.range (0) == i) && kinds[i]->existsAsFile())
            files.add (*kinds[i]);
    if (files.isEmpty())
    {
        state.SkipWithError ("the sound was not written (MP3 needs lame)");
        for (auto _ : state) {}
        return;
    }

    juce::ScopedJuceInitialiser_GUI gui;
    for (auto _ : state)
    {
        bench::PeakMeter meter;
        readWhileTyping (state, [&files] (QuorNoteEditor& editor) { EditorInternals (editor).samplesToImportChosen (files); },
                         [&files] (const QuorNoteAudioProcessor& processor, QuorNoteEditor& editor)
                         {
                             return processor.getSong().instruments.size() == (size_t) files.size()
                                 && ! EditorFileInternals (editor).loader.isLoading();
                         },
                         [&state] (const QuorNoteAudioProcessor& processor)
                         {
                             // Twenty minutes each, whatever rate the encoder chose (lame takes MP3
                             // at 32 kb/s down to 16 kHz).
                             for (const auto& instrument : processor.getSong().instruments)
                                 if (instrument.samples.empty()
                                     || (double) instrument.samples[0].getNumFrames()
                                            < 0.999 * (double) LongSounds::frames / 44100.0 * instrument.samples[0].sampleRate)
                                     state.SkipWithError ("a sound did not come in whole");
                         });
        state.counters["peak_per_sound"] = meter.grownBytes() / ((double) LongSounds::frames * 2 * sizeof (float));
    }
}
} // namespace

BENCHMARK (plainFrameworkRead)->Unit (benchmark::kMillisecond)->Iterations (1)->Repetitions (5)->ReportAggregatesOnly (true);
BENCHMARK (songWithBigWav)->Unit (benchmark::kMillisecond)->Iterations (1)->Repetitions (5)->ReportAggregatesOnly (true);
BENCHMARK (largeXmModule)->Unit (benchmark::kMillisecond)->Iterations (1)->Repetitions (5)->ReportAggregatesOnly (true);
BENCHMARK (largeXmSample)->Unit (benchmark::kMillisecond)->Iterations (1)->Repetitions (5)->ReportAggregatesOnly (true);
BENCHMARK (largestRealModule)->Unit (benchmark::kMillisecond)->Iterations (1)->Repetitions (5)->ReportAggregatesOnly (true);

BENCHMARK (openBigSongInTheEditor)->Unit (benchmark::kMillisecond)->Iterations (1)->Repetitions (3)->UseManualTime();
BENCHMARK (saveAndQuitBigSongInTheEditor)->Unit (benchmark::kMillisecond)->Iterations (1)->Repetitions (1)->UseManualTime();

BENCHMARK (readWavAtOnce)->Unit (benchmark::kMillisecond)->RangeMultiplier (2)->Range (1 << 20, 1 << 24)->Repetitions (3)->ReportAggregatesOnly (true);
BENCHMARK (measureSoundHeader)->Unit (benchmark::kMicrosecond);
BENCHMARK (importLongSoundsInTheEditor)->DenseRange (0, 3)->Unit (benchmark::kMillisecond)->Iterations (1)->Repetitions (1)->UseManualTime();

BENCHMARK_MAIN();
