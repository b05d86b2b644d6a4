#include "ExportRender.h"

#include "engine/OfflineRenderer.h"
#include "engine/RowTiming.h"
#include "engine/SongLength.h"

#include <algorithm>
#include <cmath>

namespace quornote
{
juce::String getFormatExtension (int format)
{
    switch (format)
    {
        case exportFlac: return ".flac";
        case exportOgg:  return ".ogg";
        default:         return ".wav";
    }
}

double exportSongSeconds (const engine::SongSnapshot& snapshot, double sampleRate)
{
    // Speed changes and jumps make the row count wrong for modules; the renderer ends a module
    // song where this pass ends, so the file holds the song once and then its tail.
    if (snapshot.compatProfile != (std::uint8_t) core::CompatProfile::Native)
        return engine::songLengthSeconds (snapshot, {}, sampleRate);

    // The tempo and lines per beat the renderer itself falls back to, so that the frame count
    // and the rows it plays agree even for values read from a damaged file.
    const double rowsPerMinute = (double) engine::usableLinesPerBeat (snapshot.linesPerBeat)
                               * engine::usableTempo (snapshot.bpm);
    return (double) snapshot.countSequenceRows() * 60.0 / rowsPerMinute;
}

ExportFrames computeExportFrames (const engine::SongSnapshot& snapshot, const ExportRenderSettings& settings)
{
    ExportFrames f;
    const double rate = settings.sampleRate;
    if (! (std::isfinite (rate) && rate > 0.0))
        return f;

    f.rows = snapshot.countSequenceRows();
    f.tailFrames = (std::int64_t) ((double) std::max (settings.tailSeconds, 0.0f) * rate);
    const double songSeconds = exportSongSeconds (snapshot, rate);
    // A module's pass is a whole number of frames already; rounding keeps the last one.
    f.songFrames = snapshot.compatProfile != (std::uint8_t) core::CompatProfile::Native
                       ? (std::int64_t) std::llround (songSeconds * rate)
                       : (std::int64_t) (songSeconds * rate);

    const auto capFrames = (std::int64_t) std::max (settings.maxSeconds, 0) * (std::int64_t) rate;
    f.cutAtCap = f.songFrames + f.tailFrames > capFrames;
    f.totalFrames = std::min (capFrames, f.songFrames + f.tailFrames);
    return f;
}

engine::SongSnapshot makeExportSnapshot (const engine::SongSnapshot& built, const engine::RenderScope& scope)
{
    auto snap = built;
    snap.loopPattern = 0;
    snap.loopSequence = 0;
    snap.loopWholeSong = 0;

    const int length = (int) built.sequence.size();

    if (scope.kind == engine::RenderScope::loopRange)
    {
        const int start = built.seqLoopStart, end = built.seqLoopEnd;
        if (0 <= start && start <= end && end < length)
            snap.sequence.assign (built.sequence.begin() + start, built.sequence.begin() + end + 1);
        else
            snap.sequence.clear();

        snap.seqLoopStart = snap.seqLoopEnd = -1;
    }
    else if (scope.kind == engine::RenderScope::currentPattern)
    {
        if (0 <= scope.patternIndex && scope.patternIndex < (int) built.patterns.size())
            snap.sequence.assign (1, scope.patternIndex);
        else
            snap.sequence.clear();

        snap.seqLoopStart = snap.seqLoopEnd = -1;
    }

    return snap;
}

float normaliseGain (float peak, float target) noexcept
{
    return peak > 0.000001f ? std::min (64.0f, target / peak) : 1.0f;
}

std::unique_ptr<juce::AudioFormatWriter> makeExportWriter (std::unique_ptr<juce::OutputStream>& stream,
                                                           const ExportRenderSettings& settings)
{
    std::unique_ptr<juce::AudioFormat> format;
    int bits = 16, quality = 0;

    switch (settings.format)
    {
        case exportFlac: format = std::make_unique<juce::FlacAudioFormat>();      bits = 24; quality = settings.flacQuality; break;
        case exportOgg:  format = std::make_unique<juce::OggVorbisAudioFormat>(); bits = 16; quality = settings.oggQuality;  break;
        default:         format = std::make_unique<juce::WavAudioFormat>();       bits = settings.bitsPerSample;             break;
    }

    std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (stream.get(), settings.sampleRate,
                                                                              (unsigned int) settings.numChannels,
                                                                              bits, {}, quality));
    // The writer owns the stream only when it was made; a refusal leaves it with us to close.
    if (writer != nullptr)
        stream.release();

    return writer;
}

bool runExportJob (const engine::SongSnapshot& snapshot, const juce::File& target, const ExportRenderSettings& settings,
                   const ExportProgress& progress, const ExportWriterMaker& makeWriter)
{
    const auto frames = computeExportFrames (snapshot, settings);
    if (frames.rows <= 0 || frames.totalFrames <= 0)
        return false;

    const int channels = juce::jlimit (1, 2, (int) settings.numChannels);
    auto renderer = std::make_unique<engine::OfflineRenderer>();
    const auto report = [&progress] (const engine::OfflineRenderer::Progress& p)
    {
        return progress == nullptr || progress (p.fraction);
    };

    float gain = settings.gain, offset = 0.0f, scale = 1.0f;

    if (settings.normaliseTarget > 0.0f)
    {
        float peak = 0.0f;
        const auto meter = [&peak] (const float* left, const float* right, int n)
        {
            for (int i = 0; i < n; ++i)
                peak = std::max ({ peak, std::abs (left[i]), std::abs (right[i]) });
            return true;
        };

        if (renderer->render (snapshot, settings.sampleRate, frames.totalFrames, frames.tailFrames, 1.0f,
                              meter, report, 0.0f, 0.5f) != 1)
            return false;

        // Half-way: a cancel that came in during the measuring pass stops here at the latest.
        if (progress != nullptr && ! progress (0.5f))
            return false;

        gain = normaliseGain (peak, settings.normaliseTarget);
        offset = 0.5f;
        scale = 0.5f;
    }

    // Declared first so that it goes last: the stream is closed before the leftover is deleted.
    juce::TemporaryFile temp (target, juce::TemporaryFile::useHiddenFile);
    int result = 0;
    {
        std::unique_ptr<juce::OutputStream> stream;
        {
            auto fileStream = std::make_unique<juce::FileOutputStream> (temp.getFile(), 32768);
            if (fileStream->failedToOpen())
                return false;
            stream = std::move (fileStream);
        }

        auto writer = makeWriter != nullptr ? makeWriter (stream, settings) : makeExportWriter (stream, settings);
        if (writer == nullptr)
            return false;

        const auto write = [&writer, channels] (const float* left, const float* right, int n)
        {
            const float* data[] = { left, right };
            return writer->writeFromFloatArrays (data, channels, n);
        };

        result = renderer->render (snapshot, settings.sampleRate, frames.totalFrames, frames.tailFrames, gain,
                                   write, report, offset, scale);
        writer.reset();   // flushes and closes the file
    }

    if (result != 1 || ! temp.overwriteTargetFileWithTemporary())
        return false;

    if (progress != nullptr)
        progress (1.0f);   // the file is in place: a late cancel no longer takes it back

    return true;
}
} // namespace quornote
