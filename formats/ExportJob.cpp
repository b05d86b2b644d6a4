#include "ExportJob.h"

#include "engine/OfflineRenderer.h"
#include "formats/FileProblems.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

namespace quornote
{
namespace
{
/** The writer's view of the file stream: it forwards everything, keeps the file with the job, and
    remembers a refused write, which the Ogg writer would otherwise drop without a word. */
class CheckedStream : public juce::OutputStream
{
public:
    CheckedStream (juce::OutputStream& s, bool& failedFlag) : target (s), failed (failedFlag) {}

    void flush() override                               { target.flush(); }
    bool setPosition (juce::int64 position) override    { return target.setPosition (position); }
    juce::int64 getPosition() override                  { return target.getPosition(); }

    bool write (const void* data, size_t bytes) override
    {
        const bool ok = target.write (data, bytes);
        failed = failed || ! ok;
        return ok;
    }

private:
    juce::OutputStream& target;
    bool& failed;
};

/** The format's own reader over the closed file, or null when it cannot read it at all. */
std::unique_ptr<juce::AudioFormatReader> readerFor (const juce::File& file, int format)
{
    std::unique_ptr<juce::AudioFormat> reading;
    switch (format)
    {
        case exportFlac: reading = std::make_unique<juce::FlacAudioFormat>();      break;
        case exportOgg:  reading = std::make_unique<juce::OggVorbisAudioFormat>(); break;
        default:         reading = std::make_unique<juce::WavAudioFormat>();       break;
    }

    auto input = file.createInputStream();
    if (input == nullptr)
        return nullptr;
    return std::unique_ptr<juce::AudioFormatReader> (reading->createReaderFor (input.release(), true));
}

/** Whether the closed file reads back as the frames that were rendered: its own reader must find
    all of them, and a WAV file must really hold the bytes its header claims. */
bool readsBackWhole (const juce::File& file, const ExportRenderSettings& settings, std::int64_t frames, int channels)
{
    const auto reader = readerFor (file, settings.format);
    if (reader == nullptr || reader->lengthInSamples != frames || (int) reader->numChannels != channels)
        return false;

    if (settings.format == exportFlac || settings.format == exportOgg)
        return true;

    const auto dataBytes = frames * channels * (std::int64_t) reader->bitsPerSample / 8;
    return file.getSize() >= dataBytes + 44;
}

/** Takes away the hidden copies that exports killed before they could tidy up left beside
    `target` in earlier versions (".take_temp1f3a9c.wav" beside "take.wav"); the file writer
    takes care of its own. */
void removeOldLeftoversOf (const juce::File& target)
{
    const auto prefix = "." + target.getFileNameWithoutExtension() + "_temp";
    const auto extension = target.getFileExtension();
    for (const auto& file : target.getParentDirectory().findChildFiles (juce::File::findFiles, false, prefix + "*"))
    {
        const auto name = file.getFileName();
        if (! name.endsWith (extension))
            continue;
        const auto tag = name.substring (prefix.length(), name.length() - extension.length());
        if (tag.isNotEmpty() && tag.length() <= 8 && tag.containsOnly ("0123456789abcdef"))
            file.deleteFile();
    }
}

/** The highest magnitude the closed file decodes to, over all its frames and channels; empty when
    `goOn` said to stop before the end (the decode of an hour's Ogg Vorbis takes a while). */
std::optional<float> decodedPeakOf (const juce::File& file, int format, const std::function<bool()>& goOn)
{
    const auto reader = readerFor (file, format);
    if (reader == nullptr || reader->numChannels < 1)
        return 0.0f;

    constexpr int block = 1 << 16;
    juce::AudioBuffer<float> buffer ((int) reader->numChannels, block);
    float peak = 0.0f;
    for (juce::int64 at = 0; at < reader->lengthInSamples; at += block)
    {
        if (! goOn())
            return std::nullopt;
        const auto n = (int) std::min<juce::int64> (block, reader->lengthInSamples - at);
        if (! reader->read (&buffer, 0, n, at, true, true))
            break;
        peak = std::max (peak, buffer.getMagnitude (0, n));
    }
    return peak;
}

bool fail (juce::String* whyFailed, const juce::String& why)
{
    if (whyFailed != nullptr)
        *whyFailed = why;
    return false;
}

juce::String codecName (int format)
{
    return format == exportFlac ? "FLAC" : format == exportOgg ? "Ogg Vorbis" : "WAV";
}
} // namespace

bool runExportJob (const engine::SongSnapshot& snapshot, const juce::File& target, const ExportRenderSettings& settings,
                   const ExportProgress& progress, const ExportWriterMaker& makeWriter, juce::String* whyFailed)
{
    const auto frames = computeExportFrames (snapshot, settings);
    if (frames.rows <= 0 || frames.totalFrames <= 0)
        return fail (whyFailed, "There is nothing to render in the chosen range.");

    // Asked before the render and again before the rename: the target can change while it runs.
    const auto whyNotReplaced = [&target]
    {
        const auto cause = formats::whyNotReplaceable (target);
        return cause.isEmpty() ? cause : "Could not replace " + target.getFullPathName() + ": " + cause + ".";
    };
    if (const auto why = whyNotReplaced(); why.isNotEmpty())
        return fail (whyFailed, why);

    const int channels = juce::jlimit (1, 2, (int) settings.numChannels);
    auto renderer = std::make_unique<engine::OfflineRenderer>();
    float reached = 0.0f;
    const auto report = [&progress, &reached] (const engine::OfflineRenderer::Progress& p)
    {
        reached = p.fraction;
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
            return fail (whyFailed, "The export was cancelled.");

        // Half-way: a cancel that came in during the measuring pass stops here at the latest.
        if (progress != nullptr && ! progress (0.5f))
            return fail (whyFailed, "The export was cancelled.");

        gain = normaliseGain (peak, settings.normaliseTarget);
        offset = 0.5f;
        scale = 0.5f;
    }

    const auto folder = target.getParentDirectory();
    if (! folder.isDirectory())
        return fail (whyFailed, "The folder does not exist and could not be made: " + folder.getFullPathName());

    // The level of the rendered take, after the limiter, as the writer gets it.
    float level = 1.0f;

    // Written as every file is, through the one writer that puts a whole file in place: a cancel,
    // a failure or a kill leaves the earlier file, and the next export of it takes away what a
    // killed one left beside it.
    const auto writeTake = [&] (juce::OutputStream& file, juce::String& why)
    {
        // The writer sees the file through a view that remembers a refused write; the file is
        // closed by writeFileInPlace after the writer has written its last block and its header,
        // so that every failure shows.
        bool refusedWrite = false;
        std::unique_ptr<juce::OutputStream> stream = std::make_unique<CheckedStream> (file, refusedWrite);
        auto writer = makeWriter != nullptr ? makeWriter (stream, settings) : makeExportWriter (stream, settings);
        if (writer == nullptr)
        {
            why = "The " + codecName (settings.format) + " encoder refused to write " + target.getFileName() + " in "
                  + folder.getFullPathName() + " (" + juce::String (settings.sampleRate, 0) + " Hz, " + juce::String (channels)
                  + " channels).";
            return false;
        }

        std::vector<int> scratch;
        std::vector<float> lowered;
        const auto write = [&writer, &scratch, &lowered, channels, level] (const float* left, const float* right, int n)
        {
            const float* data[] = { left, right };
            if (level != 1.0f)
            {
                lowered.resize (2 * (size_t) n);
                for (int c = 0; c < channels; ++c)
                {
                    auto* out = lowered.data() + (size_t) c * (size_t) n;
                    for (int i = 0; i < n; ++i)
                        out[i] = data[c][i] * level;
                    data[c] = out;
                }
            }
            return writeFloatBlock (*writer, data, channels, n, scratch);
        };

        const auto result = renderer->render (snapshot, settings.sampleRate, frames.totalFrames, frames.tailFrames, gain,
                                              write, report, offset, scale);
        writer.reset();   // writes the last block and the header through the view
        stream.reset();
        if (result == -1)
            why = "The export was cancelled.";
        else if (result != 1 || refusedWrite)
            why = "Writing " + target.getFileName() + " in " + folder.getFullPathName() + " failed. The disk may be full.";
        return why.isEmpty();
    };

    // A lossy codec gives back more than it was given: where the limiter holds a song just under
    // full scale a decoded Ogg Vorbis file peaks some 15 % above it, and every decoder to fixed
    // point clips there. Such a take is encoded again, lower by what it went over, before it
    // replaces anything; a take that decodes within full scale keeps its level, and so do WAV and
    // FLAC, which give back what they were given.
    const bool lossy = settings.format == exportOgg;
    constexpr float lossyCeiling = 0.985f, lossyAim = 0.97f;
    constexpr int lossyTakes = 3;
    int take = 1;
    float decodedPeak = 0.0f;

    const auto readsBack = [&] (const juce::File& written, juce::String& why)
    {
        if (! readsBackWhole (written, settings, frames.totalFrames, channels))
        {
            why = "The written file did not read back whole (is the disk full?): " + folder.getFullPathName();
            return false;
        }
        if (! lossy || take >= lossyTakes)
            return true;
        // A cancel during the read-back is seen there as during the render.
        const auto peak = decodedPeakOf (written, settings.format, [&progress, &reached] { return progress == nullptr || progress (reached); });
        if (! peak.has_value())
        {
            why = "The export was cancelled.";
            return false;
        }
        decodedPeak = *peak;
        return decodedPeak <= lossyCeiling;
    };

    for (;; ++take)
    {
        decodedPeak = 0.0f;
        if (juce::String why; ! formats::writeFileInPlace (target, why, writeTake, readsBack))
        {
            if (decodedPeak <= lossyCeiling || take >= lossyTakes)
                return fail (whyFailed, why);
            level *= lossyAim / decodedPeak;
            continue;
        }
        break;
    }
    removeOldLeftoversOf (target);

    if (progress != nullptr)
        progress (1.0f);   // the file is in place: a late cancel no longer takes it back

    return true;
}
} // namespace quornote
