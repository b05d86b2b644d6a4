// Renders an imported module with the engine's offline renderer and with the openmpt123 player,
// and compares the two by their loudness envelopes. Shared by the comparison tool and its test.
#pragma once

#include "engine/OfflineRenderer.h"
#include "engine/SongSnapshot.h"
#include "formats/ItImport.h"
#include "formats/ModImport.h"
#include "formats/S3mImport.h"
#include "formats/XmImport.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include <sys/resource.h>
#include <time.h>

namespace modulecompare
{

inline constexpr double renderRate = 44100.0;

struct Render
{
    std::vector<float> mono;        // (left + right) / 2
    double songSeconds = 0.0;       // where the player says the song ends; the cap when it never does
    bool songEnded = false;
    double computeSeconds = 0.0;    // wall clock
    double cpuSeconds = 0.0;        // processor time of the rendering thread (ours) or process (theirs)
    bool ok = false;

    double audioSeconds() const noexcept { return (double) mono.size() / renderRate; }
    double realTimeFactor() const noexcept { return computeSeconds > 0.0 ? audioSeconds() / computeSeconds : 0.0; }
    /** On a machine that others load too the processor time is the steadier measure. */
    double cpuRealTimeFactor() const noexcept { return cpuSeconds > 0.0 ? audioSeconds() / cpuSeconds : 0.0; }
};

/** Processor time of the calling thread. */
inline double threadCpuSeconds() noexcept
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
}

/** Processor time of the children that have ended and were waited for. */
inline double childrenCpuSeconds() noexcept
{
    rusage usage {};
    getrusage (RUSAGE_CHILDREN, &usage);
    return (double) (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
         + 1.0e-6 * (double) (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

/** The importer the file's extension names. */
inline std::optional<ModuleImportResult> importModule (const juce::File& file)
{
    const auto ext = file.getFileExtension().toLowerCase();
    if (ext == ".mod") return importModFile (file);
    if (ext == ".s3m") return importS3mFile (file);
    if (ext == ".it")  return importItFile (file);
    if (ext == ".xm")  return importXmFile (file);
    return std::nullopt;
}

/** Plays the song once in its imported (Authentic) style at 44100 Hz until it has ended and a
    second more has rung out, or until maxSeconds. */
inline Render renderWithEngine (const core::Song& song, double maxSeconds)
{
    Render result;
    const auto snapshot = engine::buildSongSnapshot (song);
    auto renderer = std::make_unique<engine::OfflineRenderer>();

    const auto cap = (std::int64_t) (maxSeconds * renderRate);
    result.mono.reserve ((size_t) cap);

    // The renderer's own time: what the consumer spends keeping the render (growing a vector of
    // minutes of audio, first touches of its memory) is not the renderer's and is left out.
    using Clock = std::chrono::steady_clock;
    Clock::duration kept {};
    double keptCpu = 0.0;
    const auto start = Clock::now();
    const auto startCpu = threadCpuSeconds();
    renderer->render (snapshot, renderRate, cap, 0, 1.0f,
                      [&] (const float* l, const float* r, int n)
                      {
                          const auto keepStart = Clock::now();
                          const auto keepStartCpu = threadCpuSeconds();
                          for (int i = 0; i < n; ++i)
                              result.mono.push_back (0.5f * (l[i] + r[i]));
                          const auto end = renderer->getSongEndFrame();
                          keptCpu += threadCpuSeconds() - keepStartCpu;
                          kept += Clock::now() - keepStart;
                          return end < 0 || (std::int64_t) result.mono.size() < end + (std::int64_t) renderRate;
                      }, {});
    result.cpuSeconds = threadCpuSeconds() - startCpu - keptCpu;
    result.computeSeconds = std::chrono::duration<double> (Clock::now() - start - kept).count();

    const auto endFrame = renderer->getSongEndFrame();
    result.songEnded = endFrame >= 0;
    result.songSeconds = (double) (result.songEnded ? endFrame : (std::int64_t) result.mono.size()) / renderRate;
    result.ok = ! result.mono.empty();
    return result;
}

inline juce::File findOpenmpt()
{
    for (auto dir : juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", {}), ":", {}))
    {
        const auto candidate = juce::File::isAbsolutePath (dir) ? juce::File (dir).getChildFile ("openmpt123") : juce::File();
        if (candidate.existsAsFile())
            return candidate;
    }
    return {};
}

/** The player's own length of the song's first subsong, from its information output
    ("Duration...: mm:ss.fff"). */
inline double openmptSongSeconds (const juce::File& player, const juce::File& module)
{
    juce::ChildProcess process;
    if (! process.start (juce::StringArray { player.getFullPathName(), "--info", "--subsong", "0", "--", module.getFullPathName() }))
        return 0.0;

    const auto info = process.readAllProcessOutput();
    for (const auto& line : juce::StringArray::fromLines (info))
        if (line.startsWith ("Duration"))
        {
            const auto value = line.fromFirstOccurrenceOf (":", false, false).trim();
            const auto parts = juce::StringArray::fromTokens (value, ":", {});
            double seconds = 0.0;
            for (const auto& part : parts)
                seconds = seconds * 60.0 + part.getDoubleValue();
            return seconds;
        }
    return 0.0;
}

/** Renders the module with openmpt123 into `wav` (mono, 44100 Hz, at most maxSeconds) and reads it back. */
inline Render renderWithOpenmpt (const juce::File& player, const juce::File& module, const juce::File& wav, double maxSeconds)
{
    Render result;
    if (! player.existsAsFile())
        return result;

    // Arguments go to the player one by one, never through a shell, whatever the file is called.
    // The first subsong is the song as it plays from its first order; the player would otherwise
    // go on to the parts of the order list that only a game jumps to.
    const juce::StringArray args { player.getFullPathName(), "--batch", "--quiet", "--subsong", "0", "--samplerate", "44100", "--channels", "1",
                                   "--end-time", juce::String (maxSeconds, 3), "--force", "-o", wav.getFullPathName(),
                                   "--", module.getFullPathName() };
    juce::ChildProcess process;
    const auto start = std::chrono::steady_clock::now();
    const auto startCpu = childrenCpuSeconds();
    if (! process.start (args, 0) || ! process.waitForProcessToFinish (300000))
    {
        process.kill();
        return result;
    }
    result.computeSeconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    result.cpuSeconds = childrenCpuSeconds() - startCpu;

    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (new juce::FileInputStream (wav), true));
    if (reader == nullptr || reader->lengthInSamples <= 0 || reader->lengthInSamples > (juce::int64) (maxSeconds * renderRate) + 48000)
        return result;

    juce::AudioBuffer<float> buffer (1, (int) reader->lengthInSamples);
    reader->read (&buffer, 0, (int) reader->lengthInSamples, 0, true, false);
    result.mono.assign (buffer.getReadPointer (0), buffer.getReadPointer (0) + buffer.getNumSamples());
    result.songSeconds = openmptSongSeconds (player, module);
    result.songEnded = result.songSeconds > 0.0;
    result.ok = true;
    return result;
}

/** RMS of consecutive 50 ms windows. */
inline std::vector<float> loudnessEnvelope (const std::vector<float>& mono)
{
    const auto window = (size_t) (0.05 * renderRate);
    std::vector<float> envelope;
    for (size_t start = 0; start + window <= mono.size(); start += window)
    {
        double sum = 0.0;
        for (size_t i = start; i < start + window; ++i)
            sum += (double) mono[i] * mono[i];
        envelope.push_back ((float) std::sqrt (sum / (double) window));
    }
    return envelope;
}

/** Pearson correlation over the common length; 0 when either side is flat or empty. */
inline double correlation (const std::vector<float>& a, const std::vector<float>& b)
{
    const size_t n = std::min (a.size(), b.size());
    if (n < 2)
        return 0.0;

    double meanA = 0.0, meanB = 0.0;
    for (size_t i = 0; i < n; ++i) { meanA += a[i]; meanB += b[i]; }
    meanA /= (double) n;
    meanB /= (double) n;

    double ab = 0.0, aa = 0.0, bb = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        const double x = a[i] - meanA, y = b[i] - meanB;
        ab += x * y; aa += x * x; bb += y * y;
    }
    return aa > 0.0 && bb > 0.0 ? ab / std::sqrt (aa * bb) : 0.0;
}


/** Mean power in dB of a stretch of samples (-200 dB for silence). */
inline double levelDb (const float* samples, size_t count)
{
    double sum = 0.0;
    for (size_t i = 0; i < count; ++i)
        sum += (double) samples[i] * samples[i];
    return 10.0 * std::log10 (sum / (double) std::max<size_t> (count, 1) + 1.0e-20);
}

/** One module played by both players and the figures that say how closely they agree. */
struct Comparison
{
    Render ours, theirs;
    double lengthRatio = 0.0;       // our song length / theirs; 0 when either is unknown
    double envelopeCorrelation = 0.0;
    double levelDifferenceDb = 0.0; // ours - theirs, over the stretch both rendered
};

inline Comparison compareModule (const core::Song& song, const juce::File& player, const juce::File& module,
                                 const juce::File& wav, double maxSeconds)
{
    Comparison c;
    c.ours = renderWithEngine (song, maxSeconds);
    c.theirs = renderWithOpenmpt (player, module, wav, maxSeconds);
    if (c.ours.songSeconds > 0.0 && c.theirs.songSeconds > 0.0)
        c.lengthRatio = c.ours.songSeconds / std::min (c.theirs.songSeconds, maxSeconds);

    const auto n = std::min (c.ours.mono.size(), c.theirs.mono.size());
    const std::vector<float> a (c.ours.mono.begin(), c.ours.mono.begin() + (std::ptrdiff_t) n);
    const std::vector<float> b (c.theirs.mono.begin(), c.theirs.mono.begin() + (std::ptrdiff_t) n);
    c.envelopeCorrelation = correlation (loudnessEnvelope (a), loudnessEnvelope (b));
    c.levelDifferenceDb = levelDb (a.data(), n) - levelDb (b.data(), n);
    return c;
}

inline double median (std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort (values.begin(), values.end());
    const auto mid = values.size() / 2;
    return values.size() % 2 != 0 ? values[mid] : 0.5 * (values[mid - 1] + values[mid]);
}

} // namespace modulecompare
