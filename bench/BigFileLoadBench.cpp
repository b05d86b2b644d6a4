// Loading big files: a song holding a 256 MB 16-bit stereo WAV through the song reader, against a
// plain read of the same WAV with the framework's reader, and large modules through the XM importer.
// Besides the time, each load reports the most memory the process held while it ran (its peak
// resident size, reset before each load) against the decoded float audio or the module's size.
// The fixtures are written once into a temporary folder and removed at exit.
#include "formats/ItImport.h"
#include "formats/SongFile.h"
#include "formats/XmImport.h"
#include "PeakMemory.h"

#include <benchmark/benchmark.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <fstream>
#include <string>

namespace
{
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
} // namespace

BENCHMARK (plainFrameworkRead)->Unit (benchmark::kMillisecond)->Iterations (1)->Repetitions (5)->ReportAggregatesOnly (true);
BENCHMARK (songWithBigWav)->Unit (benchmark::kMillisecond)->Iterations (1)->Repetitions (5)->ReportAggregatesOnly (true);
BENCHMARK (largeXmModule)->Unit (benchmark::kMillisecond)->Iterations (1)->Repetitions (5)->ReportAggregatesOnly (true);
BENCHMARK (largeXmSample)->Unit (benchmark::kMillisecond)->Iterations (1)->Repetitions (5)->ReportAggregatesOnly (true);
BENCHMARK (largestRealModule)->Unit (benchmark::kMillisecond)->Iterations (1)->Repetitions (5)->ReportAggregatesOnly (true);

BENCHMARK_MAIN();
