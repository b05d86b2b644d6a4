#include "ExportRender.h"

#include "engine/OfflineRenderer.h"
#include "engine/RowTiming.h"
#include "engine/SongLength.h"

#include <algorithm>
#include <climits>
#include <cmath>

#if defined(__x86_64__) && defined(__GNUC__)
 #include <immintrin.h>
 #define QUOR_WIDE_CONVERSION 1
#endif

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

juce::File withExportExtension (const juce::File& file, int format)
{
    static const juce::StringArray audioExtensions { ".wav", ".wave", ".flac", ".ogg", ".oga", ".mp3", ".aif", ".aiff", ".m4a", ".opus" };
    const auto extension = getFormatExtension (format);
    if (file.hasFileExtension (extension))
        return file;
    if (audioExtensions.contains (file.getFileExtension(), true))
        return file.withFileExtension (extension);
    return file.getSiblingFile (file.getFileName() + extension);
}

double exportSongSeconds (const engine::SongSnapshot& snapshot, double sampleRate)
{
    // Rows at the starting tempo would cut a song that slows down and pad one that breaks off
    // early: the engine's pass follows every tempo and speed change, break, jump and the song's
    // end, and the renderer ends the song where this pass ends.
    return engine::songLengthSeconds (snapshot, {}, sampleRate);
}

ExportFrames computeExportFrames (const engine::SongSnapshot& snapshot, const ExportRenderSettings& settings)
{
    ExportFrames f;
    const double rate = settings.sampleRate;
    if (! (std::isfinite (rate) && rate > 0.0))
        return f;

    f.rows = snapshot.countSequenceRows();
    f.tailFrames = (std::int64_t) ((double) std::max (settings.tailSeconds, 0.0f) * rate);
    // A module's pass is a whole number of frames already; rounding keeps the last one.
    const double songSeconds = exportSongSeconds (snapshot, rate);
    f.songFrames = snapshot.isModuleSong() ? (std::int64_t) std::llround (songSeconds * rate)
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

/** The framework's float-to-integer step for its integer writers, one sample: at or below -1 the
    lowest value, at or above 1 the highest, else the sample times INT_MAX rounded to nearest with
    ties to even. A NaN gives 0, as the framework's rounding gives for the NaN arithmetic makes. */
inline int floatToWriterInt (float sample) noexcept
{
    const double s = sample;
    return s <= -1.0 ? INT_MIN : s >= 1.0 ? INT_MAX : s == s ? juce::roundToInt ((double) INT_MAX * s) : 0;
}

#if QUOR_WIDE_CONVERSION
/** The same step eight samples at a time: cvtpd2dq rounds as the framework's magic-number
    rounding does (to nearest, ties to even), the clip and the NaN are masks. */
__attribute__ ((target ("avx2"))) inline __m128i toWriterInts (__m256d s) noexcept
{
    const __m256d scale = _mm256_set1_pd ((double) INT_MAX);
    const __m256d low = _mm256_cmp_pd (s, _mm256_set1_pd (-1.0), _CMP_LE_OQ);
    __m256d v = _mm256_blendv_pd (_mm256_mul_pd (s, scale), _mm256_set1_pd ((double) INT_MIN), low);
    v = _mm256_min_pd (v, scale);                                   // a NaN lane becomes the highest value here...
    v = _mm256_and_pd (v, _mm256_cmp_pd (s, s, _CMP_ORD_Q));        // ...and 0 here
    return _mm256_cvtpd_epi32 (v);
}

__attribute__ ((target ("avx2"))) int floatsToWriterIntsWide (const float* source, int* dest, int count) noexcept
{
    int i = 0;
    for (; i + 8 <= count; i += 8)
    {
        const __m128i lo = toWriterInts (_mm256_cvtps_pd (_mm_loadu_ps (source + i)));
        const __m128i hi = toWriterInts (_mm256_cvtps_pd (_mm_loadu_ps (source + i + 4)));
        _mm256_storeu_si256 ((__m256i*) (dest + i), _mm256_set_m128i (hi, lo));
    }
    return i;
}

// Chosen while the program starts.
const bool wideConversion = [] { __builtin_cpu_init(); return __builtin_cpu_supports ("avx2") != 0; }();
#endif

void floatsToWriterInts (const float* source, int* dest, int count) noexcept
{
    int i = 0;
   #if QUOR_WIDE_CONVERSION
    if (wideConversion)
        i = floatsToWriterIntsWide (source, dest, count);
   #endif
    for (; i < count; ++i)
        dest[i] = floatToWriterInt (source[i]);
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

bool writeFloatBlock (juce::AudioFormatWriter& writer, const float* const* channels, int numChannels, int numSamples,
                      std::vector<int>& scratch)
{
    if (numSamples <= 0)
        return true;
    if (writer.isFloatingPoint() || numChannels > 2)
        return writer.writeFromFloatArrays (channels, numChannels, numSamples);

    // In pieces small enough that the integers and the writer's own bytes stay in the nearest cache.
    constexpr int piece = 1024;
    scratch.resize ((size_t) piece * (size_t) numChannels);
    for (int start = 0; start < numSamples; start += piece)
    {
        const int n = std::min (piece, numSamples - start);
        const int* ints[3] = {};
        for (int c = 0; c < numChannels; ++c)
        {
            auto* dest = scratch.data() + (size_t) c * (size_t) piece;
            floatsToWriterInts (channels[c] + start, dest, n);
            ints[c] = dest;
        }
        if (! writer.write (ints, n))
            return false;
    }
    return true;
}

bool runExportJob (const engine::SongSnapshot& snapshot, const juce::File& target, const ExportRenderSettings& settings,
                   const ExportProgress& progress, const ExportWriterMaker& makeWriter, juce::String* whyFailed)
{
    const auto frames = computeExportFrames (snapshot, settings);
    if (frames.rows <= 0 || frames.totalFrames <= 0)
        return fail (whyFailed, "There is nothing to render in the chosen range.");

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

    // Declared first so that it goes last: the stream is closed before the leftover is deleted.
    juce::TemporaryFile temp (target, juce::TemporaryFile::useHiddenFile);
    int result = 0;
    bool streamFailed = false;
    juce::String streamProblem;
    {
        juce::FileOutputStream file (temp.getFile(), 32768);
        if (file.failedToOpen())
            return fail (whyFailed, "Could not write in " + folder.getFullPathName() + ": " + file.getStatus().getErrorMessage());

        // The writer sees the file through a view; the file itself is closed here, after the
        // writer has flushed its last block and its header, so that every failure shows.
        bool refusedWrite = false;
        std::unique_ptr<juce::OutputStream> stream = std::make_unique<CheckedStream> (file, refusedWrite);
        auto writer = makeWriter != nullptr ? makeWriter (stream, settings) : makeExportWriter (stream, settings);
        if (writer == nullptr)
            return fail (whyFailed, "The " + codecName (settings.format) + " encoder refused to write " + target.getFileName()
                                        + " in " + folder.getFullPathName() + " (" + juce::String (settings.sampleRate, 0)
                                        + " Hz, " + juce::String (channels) + " channels).");

        std::vector<int> scratch;
        const auto write = [&writer, &scratch, channels] (const float* left, const float* right, int n)
        {
            const float* data[] = { left, right };
            return writeFloatBlock (*writer, data, channels, n, scratch);
        };

        result = renderer->render (snapshot, settings.sampleRate, frames.totalFrames, frames.tailFrames, gain,
                                   write, report, offset, scale);
        writer.reset();   // writes the last block and the header through the view
        stream.reset();
        file.flush();
        streamFailed = refusedWrite || file.getStatus().failed();
        streamProblem = file.getStatus().getErrorMessage();
    }

    if (result == -1)
        return fail (whyFailed, "The export was cancelled.");
    if (result != 1 || streamFailed)
        return fail (whyFailed, "Writing " + target.getFileName() + " in " + folder.getFullPathName() + " failed"
                                    + (streamProblem.isNotEmpty() ? ": " + streamProblem : juce::String ("."))
                                    + (streamProblem.isEmpty() ? " The disk may be full." : juce::String()));

    if (! readsBackWhole (temp.getFile(), settings, frames.totalFrames, channels))
        return fail (whyFailed, "The written file did not read back whole (is the disk full?): " + folder.getFullPathName());

    if (! temp.overwriteTargetFileWithTemporary())
        return fail (whyFailed, "Could not replace " + target.getFullPathName());

    if (progress != nullptr)
        progress (1.0f);   // the file is in place: a late cancel no longer takes it back

    return true;
}
} // namespace quornote
