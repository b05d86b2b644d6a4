#include "ExportRender.h"

#include "engine/OfflineRenderer.h"
#include "engine/VectorClones.h"
#include "engine/RowTiming.h"
#include "engine/SongLength.h"
#include "formats/FileProblems.h"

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

/** Eight samples as the integers the framework's writer turns into file samples. */
__attribute__ ((target ("avx2"))) inline __m256i writerInts8 (const float* source) noexcept
{
    return _mm256_set_m128i (toWriterInts (_mm256_cvtps_pd (_mm_loadu_ps (source + 4))),
                             toWriterInts (_mm256_cvtps_pd (_mm_loadu_ps (source))));
}

__attribute__ ((target ("avx2"))) int floatsToWriterIntsWide (const float* source, int* dest, int count) noexcept
{
    int i = 0;
    for (; i + 8 <= count; i += 8)
        _mm256_storeu_si256 ((__m256i*) (dest + i), writerInts8 (source + i));
    return i;
}

// Chosen while the program starts.
const bool wideConversion = engine::processorHasAvx2Fma();
const bool widestConversion = engine::processorHasAvx512();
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

#if QUOR_WIDE_CONVERSION
/** Sixteen 16-bit file samples as the framework's writer makes them: the top halves of its
    integers. The clip and the NaN are taken on the floats, sixteen at a time: the framework gives
    INT_MIN at -1 and below where this gives -INT_MAX, which have the same top half, and the rest
    is the same product rounded the same way. */
__attribute__ ((target ("avx512f"))) inline __m512i pcm16Samples16 (const float* source) noexcept
{
    __m512 s = _mm512_loadu_ps (source);
    s = _mm512_maskz_mov_ps (_mm512_cmp_ps_mask (s, s, _CMP_ORD_Q), s);
    s = _mm512_min_ps (_mm512_max_ps (s, _mm512_set1_ps (-1.0f)), _mm512_set1_ps (1.0f));
    const __m512d scale = _mm512_set1_pd ((double) INT_MAX);
    const __m256i lo = _mm512_cvtpd_epi32 (_mm512_mul_pd (_mm512_cvtps_pd (_mm512_castps512_ps256 (s)), scale));
    const __m256i hi = _mm512_cvtpd_epi32 (_mm512_mul_pd (_mm512_cvtps_pd (_mm256_castpd_ps (_mm512_extractf64x4_pd (_mm512_castps_pd (s), 1))), scale));
    return _mm512_srai_epi32 (_mm512_inserti64x4 (_mm512_castsi256_si512 (lo), hi, 1), 16);
}

/** As floatsToPcm16Wide below, sixteen frames at a time. */
__attribute__ ((target ("avx512f,avx512bw"))) int floatsToPcm16Widest (const float* left, const float* right, int channels,
                                                                      char* dest, int count) noexcept
{
    int i = 0;
    if (channels == 2)
    {
        const __m512i pairs = _mm512_broadcast_i32x4 (_mm_setr_epi8 (0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15));
        for (; i + 16 <= count; i += 16)
        {
            const __m512i l = pcm16Samples16 (left + i);
            const __m512i r = pcm16Samples16 (right + i);
            _mm512_storeu_si512 (dest + 4 * i, _mm512_shuffle_epi8 (_mm512_packs_epi32 (l, r), pairs));
        }
    }
    else
    {
        const __m512i halves = _mm512_setr_epi64 (0, 2, 4, 6, 1, 3, 5, 7);
        for (; i + 16 <= count; i += 16)
        {
            const __m512i l = pcm16Samples16 (left + i);
            const __m512i packed = _mm512_permutexvar_epi64 (halves, _mm512_packs_epi32 (l, l));
            _mm256_storeu_si256 ((__m256i*) (dest + 2 * i), _mm512_castsi512_si256 (packed));
        }
    }
    return i;
}

/** As pcm16Samples16, eight at a time. */
__attribute__ ((target ("avx2"))) inline __m256i pcm16Samples8 (const float* source) noexcept
{
    __m256 s = _mm256_loadu_ps (source);
    s = _mm256_and_ps (s, _mm256_cmp_ps (s, s, _CMP_ORD_Q));
    s = _mm256_min_ps (_mm256_max_ps (s, _mm256_set1_ps (-1.0f)), _mm256_set1_ps (1.0f));
    const __m256d scale = _mm256_set1_pd ((double) INT_MAX);
    const __m128i lo = _mm256_cvtpd_epi32 (_mm256_mul_pd (_mm256_cvtps_pd (_mm256_castps256_ps128 (s)), scale));
    const __m128i hi = _mm256_cvtpd_epi32 (_mm256_mul_pd (_mm256_cvtps_pd (_mm256_extractf128_ps (s, 1)), scale));
    return _mm256_srai_epi32 (_mm256_set_m128i (hi, lo), 16);
}

/** 16-bit file samples, eight frames at a time, interleaved as a WAV file holds them; returns how
    many frames it wrote. The top half of each integer is the file's sample, as the framework keeps it. */
__attribute__ ((target ("avx2"))) int floatsToPcm16Wide (const float* left, const float* right, int channels, char* dest,
                                                         int count) noexcept
{
    int i = 0;
    if (channels == 2)
    {
        // packs gives each 128-bit half four left then four right samples; the shuffle pairs them.
        const __m256i pairs = _mm256_setr_epi8 (0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15,
                                                0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15);
        for (; i + 8 <= count; i += 8)
        {
            const __m256i l = pcm16Samples8 (left + i);
            const __m256i r = pcm16Samples8 (right + i);
            _mm256_storeu_si256 ((__m256i*) (dest + 4 * i), _mm256_shuffle_epi8 (_mm256_packs_epi32 (l, r), pairs));
        }
    }
    else
    {
        for (; i + 8 <= count; i += 8)
        {
            const __m256i l = pcm16Samples8 (left + i);
            const __m256i packed = _mm256_permute4x64_epi64 (_mm256_packs_epi32 (l, l), 0x08);
            _mm_storeu_si128 ((__m128i*) (dest + 2 * i), _mm256_castsi256_si128 (packed));
        }
    }
    return i;
}
#endif

/** A WAV file of 16- or 24-bit integers in one or two channels, byte for byte what the framework's
    WAV writer makes of the same samples when it is given no metadata: the same header (a JUNK chunk
    keeping room for an RF64 header, then fmt and data), the same rounding, the same pad byte, the
    header written again at the end and after a refused write. It takes the renderer's floats
    straight to the file's interleaved bytes instead of through a block of integers per channel and
    then the framework's sample converter, which together took over a tenth of a MOD's export. It
    cannot turn into RF64: it is only made for files that stay below 4 GB (see fitsPlainWav). */
class PcmWavWriter : public juce::AudioFormatWriter
{
public:
    PcmWavWriter (juce::OutputStream* out, double rate, unsigned int channels, unsigned int bits)
        : AudioFormatWriter (out, "WAV file", rate, channels, bits),
          bytesPerFrame ((int) (channels * bits / 8)),
          headerPosition (out->getPosition())
    {
        writeHeader();
    }

    ~PcmWavWriter() override { writeHeader(); }

    bool write (const int** data, int numSamples) override
    {
        return writeFrames (numSamples, [data, this] (int start, int n, char* dest)
        {
            for (int c = 0; c < (int) numChannels; ++c)
                for (int i = 0; i < n; ++i)
                    putSample (dest + (size_t) (i * bytesPerFrame + c * (int) bitsPerSample / 8),
                               data[c] != nullptr ? data[c][start + i] : 0);
        });
    }

    /** The same bytes as writeFromFloatArrays, in one pass. */
    bool writeFloats (const float* const* channels, int numSamples)
    {
        return writeFrames (numSamples, [channels, this] (int start, int n, char* dest)
        {
            const float* left = channels[0] + start;
            const float* right = numChannels > 1 ? channels[1] + start : left;
            int i = 0;
           #if QUOR_WIDE_CONVERSION
            if (widestConversion && bitsPerSample == 16)
                i = floatsToPcm16Widest (left, right, (int) numChannels, dest, n);
            if (wideConversion && bitsPerSample == 16)
                i += floatsToPcm16Wide (left + i, right + i, (int) numChannels, dest + (size_t) (i * bytesPerFrame), n - i);
           #endif
            for (; i < n; ++i)
            {
                char* frame = dest + (size_t) (i * bytesPerFrame);
                putSample (frame, floatToWriterInt (left[i]));
                if (numChannels > 1)
                    putSample (frame + bitsPerSample / 8, floatToWriterInt (right[i]));
            }
        });
    }

private:
    static constexpr int piece = 1024;   // frames per pass: the bytes stay in the nearest cache
    const int bytesPerFrame;
    const juce::int64 headerPosition;
    juce::HeapBlock<char> bytes { (size_t) piece * 6 };
    juce::uint64 bytesWritten = 0;
    bool writeFailed = false;

    void putSample (char* dest, int value) const noexcept
    {
        if (bitsPerSample == 16)
        {
            dest[0] = (char) (value >> 16);
            dest[1] = (char) (value >> 24);
        }
        else
            juce::ByteOrder::littleEndian24BitToChars (value >> 8, dest);
    }

    template <typename Fill>
    bool writeFrames (int numSamples, Fill&& fill)
    {
        if (writeFailed)
            return false;

        for (int start = 0; start < numSamples; start += piece)
        {
            const int n = std::min (piece, numSamples - start);
            const auto size = (size_t) n * (size_t) bytesPerFrame;
            fill (start, n, bytes.get());

            if (bytesWritten + size > 0xffffffffu || ! output->write (bytes.get(), size))
            {
                // The header still says what reached the file, so a full disk leaves a readable one.
                writeHeader();
                writeFailed = true;
                return false;
            }
            bytesWritten += size;
        }
        return true;
    }

    static int chunkName (const char* name) noexcept { return (int) juce::ByteOrder::littleEndianInt (name); }

    void writeHeader()
    {
        if ((bytesWritten & 1) != 0)
            output->writeByte (0);

        if (headerPosition != output->getPosition() && ! output->setPosition (headerPosition))
            return;

        const auto dataSize = (juce::int64) bytesWritten;
        const auto riffSize = 96 + dataSize + (dataSize & 1);
        output->writeInt (chunkName ("RIFF"));
        output->writeInt ((int) riffSize);
        output->writeInt (chunkName ("WAVE"));
        output->writeInt (chunkName ("JUNK"));   // room for an RF64 header, as the framework leaves it
        output->writeInt (52);
        output->writeRepeatedByte (0, 52);
        output->writeInt (chunkName ("fmt "));
        output->writeInt (16);
        output->writeShort (1);   // integer PCM
        output->writeShort ((short) numChannels);
        output->writeInt ((int) sampleRate);
        output->writeInt ((int) ((double) bytesPerFrame * sampleRate));
        output->writeShort ((short) bytesPerFrame);
        output->writeShort ((short) bitsPerSample);
        output->writeInt (chunkName ("data"));
        output->writeInt ((int) dataSize);
    }
};

/** Whether an export with these settings is an integer WAV file that stays below 4 GB however
    long the song, which is what PcmWavWriter writes; the framework's writer takes the rest. */
bool fitsPlainWav (const ExportRenderSettings& settings)
{
    if ((settings.bitsPerSample != 16 && settings.bitsPerSample != 24) || settings.numChannels < 1 || settings.numChannels > 2)
        return false;
    const auto capFrames = (std::int64_t) std::max (settings.maxSeconds, 0) * (std::int64_t) settings.sampleRate;
    return capFrames * settings.numChannels * (settings.bitsPerSample / 8) < 0xffffffffLL;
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

std::unique_ptr<juce::AudioFormatWriter> makeExportWriter (std::unique_ptr<juce::OutputStream>& stream,
                                                           const ExportRenderSettings& settings)
{
    if (settings.format != exportFlac && settings.format != exportOgg && fitsPlainWav (settings))
    {
        auto writer = std::make_unique<PcmWavWriter> (stream.get(), settings.sampleRate, (unsigned int) settings.numChannels,
                                                      (unsigned int) settings.bitsPerSample);
        stream.release();
        return writer;
    }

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

bool writeFloatBlock (juce::AudioFormatWriter& writer, const float* const* channels, int numChannels, int numSamples,
                      std::vector<int>& scratch)
{
    if (numSamples <= 0)
        return true;
    if (writer.isFloatingPoint() || numChannels > 2)
        return writer.writeFromFloatArrays (channels, numChannels, numSamples);
    if (auto* wav = dynamic_cast<PcmWavWriter*> (&writer); wav != nullptr && numChannels == (int) wav->getNumChannels())
        return wav->writeFloats (channels, numSamples);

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

    if (const auto why = whyNotReplaced(); why.isNotEmpty())
        return fail (whyFailed, why);
    if (! temp.overwriteTargetFileWithTemporary())
        return fail (whyFailed, "Could not replace " + target.getFullPathName());

    if (progress != nullptr)
        progress (1.0f);   // the file is in place: a late cancel no longer takes it back

    return true;
}
} // namespace quornote
