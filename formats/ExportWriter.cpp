#include "ExportWriter.h"

#include "engine/PcmConversion.h"

#include <algorithm>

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

namespace
{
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
            int i = bitsPerSample == 16 ? engine::floatsToPcm16 (left, right, (int) numChannels, dest, n) : 0;
            for (; i < n; ++i)
            {
                char* frame = dest + (size_t) (i * bytesPerFrame);
                putSample (frame, engine::floatToWriterInt (left[i]));
                if (numChannels > 1)
                    putSample (frame + bitsPerSample / 8, engine::floatToWriterInt (right[i]));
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
            engine::floatsToWriterInts (channels[c] + start, dest, n);
            ints[c] = dest;
        }
        if (! writer.write (ints, n))
            return false;
    }
    return true;
}
} // namespace quornote
