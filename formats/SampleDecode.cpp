#include "formats/SampleDecode.h"

#include "formats/FileGate.h"
#include "formats/LoadWatch.h"
#include "formats/Mp3AudioFormat.h"
#include "formats/NumberWords.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <FLAC/stream_decoder.h>
#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <new>
#include <optional>
#include <stdexcept>

namespace formats
{

void DecodedSampleAudio::moveInto (core::Sample& sample)
{
    sample.frames = std::move (frames);
    sample.channels = channels;
    sample.setSampleRate (sampleRate);
    frames = {};
}

namespace
{
// Module formats carry at most 64 channels; more is a damaged header, and the framework's WAV
// reader cannot step through frames wider than its own scratch buffer.
constexpr int maxAudioFileChannels = 64;

// Frames decoded per step: the scratch buffer stays small however long the audio is.
constexpr int framesPerStep = 65536;

// The framework reads fixed-point audio as 32-bit integers and scales them by this; the FLAC
// path does the same so that a file decodes to the same values whichever way it is read.
constexpr float fixedToFloat = 1.0f / (float) 0x7fffffff;

enum class Container { wav, aiff, flac, ogg, unknown };

Container sniff (juce::InputStream& input)
{
    const auto start = input.getPosition();
    char head[4] = {};
    const auto got = input.read (head, 4);
    input.setPosition (start);

    if (got < 4)
        return Container::unknown;
    if (std::memcmp (head, "RIFF", 4) == 0 || std::memcmp (head, "RF64", 4) == 0)
        return Container::wav;
    if (std::memcmp (head, "FORM", 4) == 0)
        return Container::aiff;
    // FLAC files may start with an ID3 tag, which the FLAC decoder skips.
    if (std::memcmp (head, "fLaC", 4) == 0 || std::memcmp (head, "ID3", 3) == 0)
        return Container::flac;
    if (std::memcmp (head, "OggS", 4) == 0)
        return Container::ogg;
    return Container::unknown;
}

/** Collects decoded frames, refusing to grow past the cap and zeroing what is not finite. */
struct FrameSink
{
    DecodedSampleAudio& audio;
    std::uint64_t maxFloats;
    bool tooLong = false;

    bool fits (std::uint64_t frames) noexcept
    {
        const auto wanted = (std::uint64_t) audio.frames.size() + frames * (std::uint64_t) audio.channels;
        tooLong = wanted > maxFloats;
        return ! tooLong;
    }

    static float finite (float v) noexcept { return std::isfinite (v) ? v : 0.0f; }
};

/** What a sound too long for the cap says, in time at its own rate and channels: "The audio is
    longer than a sample may be (about 50 minutes of stereo at 44.1 kHz at most)." A rate that
    says nothing of time leaves the values. */
juce::String tooLongMessage (std::uint64_t maxFloats, int channels, double rate)
{
    const auto kept = juce::jlimit (1, 2, channels);
    const auto most = std::isfinite (rate) && rate >= 1.0
                          ? roughDurationText ((double) (maxFloats / (std::uint64_t) kept) / rate) + " of "
                                + (kept == 1 ? "mono" : "stereo") + " at " + kilohertzText (rate)
                          : groupedDigits (maxFloats) + " values";
    return "The audio is longer than a sample may be (" + most + " at most).";
}

juce::String tooLongMessage (const FrameSink& sink)
{
    return tooLongMessage (sink.maxFloats, sink.audio.channels, sink.audio.sampleRate);
}

const juce::String unreadableMessage ("The audio data could not be decoded.");

// The rates each reader reads. The framework's WAV reader takes its 32-bit field as a signed
// number and its AIFF reader takes whole rates from 2 Hz below 2^30; a FLAC header has 20 bits
// and an Ogg Vorbis header 32, of which 0 is no rate.
constexpr double highestWavRate = 2147483647.0, lowestAiffRate = 2.0, highestAiffRate = 1073741823.0;
constexpr double highestFlacRate = 1048575.0, highestOggRate = 4294967295.0, highestMp3Rate = 48000.0;

//============================================================================== WAV and AIFF
/** Bit depths the framework's WAV and AIFF readers convert; anything else would come out as
    whatever the scratch buffer held. */
bool isDecodableDepth (const juce::AudioFormatReader& reader)
{
    if (reader.usesFloatingPointData)
        return reader.bitsPerSample == 32;
    return reader.bitsPerSample == 8 || reader.bitsPerSample == 16 || reader.bitsPerSample == 24 || reader.bitsPerSample == 32;
}

/** True for text that is whole UTF-8: damaged bytes would later be stepped through blindly. */
bool isValidText (const juce::String& text)
{
    return juce::CharPointer_UTF8::isValidString (text.toRawUTF8(), (int) text.getNumBytesAsUTF8());
}

/** The number a metadata key of a numbered entry carries ("Cue12Offset", "CueLabel3Text",
    "Loop0Start"), up to one past `most`; -1 for a key without one. */
int entryNumber (const juce::String& key, int most)
{
    auto p = key.getCharPointer();
    while (! p.isEmpty() && ! p.isDigit())
        ++p;
    if (p.isEmpty())
        return -1;
    int number = 0;
    for (; p.isDigit() && number <= most; ++p)
        number = number * 10 + (int) (*p - '0');
    return std::min (number, most + 1);
}

/** Hands on the reader's metadata that a sample keeps: every value of the file's own (root note,
    tempo, loop, text), and of its numbered entries (cue points, markers, their labels, loops)
    the first keptMetadataEntries of each kind. A file may number tens of thousands; what is kept
    stays small, and it goes in at once rather than one look-up each, so the copy costs in
    proportion to what the reader found. Text chunks hold whatever bytes the file had; only
    readable text is handed on. */
void keepMetadata (const juce::StringPairArray& found, juce::StringPairArray& kept)
{
    const auto& keys = found.getAllKeys();
    const auto& values = found.getAllValues();
    std::map<juce::String, juce::String> chosen;
    for (int i = 0; i < keys.size(); ++i)
        if (entryNumber (keys[i], keptMetadataEntries) < keptMetadataEntries && isValidText (keys[i]) && isValidText (values[i]))
            chosen.emplace (keys[i], values[i]);
    kept.addMap (chosen);
}

const juce::String shortDataMessage ("The audio claims more frames than its data holds.");
const juce::String shortEntryMessage ("The audio ends before the size its entry states.");

bool decodeUncompressed (juce::AudioFormatReader& reader, juce::int64 dataBytes, const ClaimedLengthInput* claimed,
                         FrameSink& sink, juce::String& error)
{
    const auto fileChannels = (juce::int64) reader.numChannels;
    if (fileChannels < 1 || fileChannels > maxAudioFileChannels)
    {
        error = "The audio has " + juce::String (fileChannels) + " channels; at most " + juce::String (maxAudioFileChannels) + " can be read.";
        return false;
    }

    if (! isDecodableDepth (reader))
    {
        error = "The audio uses " + juce::String ((int) reader.bitsPerSample) + "-bit "
              + (reader.usesFloatingPointData ? "floating-point " : "") + "samples, which cannot be decoded.";
        return false;
    }

    if (! std::isfinite (reader.sampleRate) || reader.sampleRate <= 0.0)
    {
        error = "The audio says its sample rate is " + hertzText (reader.sampleRate) + ", at which it cannot be read.";
        return false;
    }

    auto& audio = sink.audio;
    audio.channels = (int) std::min<juce::int64> (fileChannels, 2);
    audio.sampleRate = reader.sampleRate;
    audio.bitsPerSample = (std::int32_t) reader.bitsPerSample;
    audio.floatingPoint = reader.usesFloatingPointData;

    keepMetadata (reader.metadataValues, audio.metadata);

    const auto length = reader.lengthInSamples;
    if (length <= 0)
        return true;

    // The header's frame count must be backed by real bytes before anything is allocated.
    const auto bytesPerFrame = fileChannels * (juce::int64) reader.bitsPerSample / 8;
    if (length > dataBytes / bytesPerFrame)
    {
        error = shortDataMessage;
        return false;
    }

    if (! sink.fits ((std::uint64_t) length))
    {
        error = tooLongMessage (sink);
        return false;
    }

    // The final buffer is allocated once at its full size and filled as it grows; each step
    // decodes a small scratch block and interleaves it into place. Growing it step by step lets a
    // cancelled load stop at the next step instead of after zeroing a quarter of a gigabyte.
    const auto channels = (std::size_t) audio.channels;
    audio.frames.reserve ((std::size_t) length * channels);
    juce::AudioBuffer<float> step (audio.channels, (int) std::min<juce::int64> (length, framesPerStep));

    for (juce::int64 done = 0; done < length;)
    {
        if (loadCancelled())
        {
            error = loadCancelledMessage;
            return false;
        }

        const int count = (int) std::min<juce::int64> (length - done, framesPerStep);
        step.clear();
        if (! reader.read (step.getArrayOfWritePointers(), audio.channels, done, count))
        {
            error = unreadableMessage;
            return false;
        }

        // A claim checked step by step: a short entry is refused before it is filled with silence.
        if (claimed != nullptr && claimed->fellShort())
        {
            error = shortDataMessage;
            return false;
        }

        const auto at = audio.frames.size();
        audio.frames.resize (at + (std::size_t) count * channels);
        auto* out = audio.frames.data() + at;
        for (int c = 0; c < audio.channels; ++c)
        {
            const auto* in = step.getReadPointer (c);
            for (int f = 0; f < count; ++f)
                out[(std::size_t) f * channels + (std::size_t) c] = FrameSink::finite (in[f]);
        }
        done += count;
    }
    return true;
}

/** How much of a WAV or AIFF file the framework's reader may see: all of it, or up to the first
    chunk that claims more bytes than the file holds. Its readers allocate what a metadata chunk
    claims (up to 4 GB) before they find out, and step through a chunk's parts expecting all of
    them there; what lies before such a chunk is read as usual. Data that ends before the length
    its input states (an archive entry's claim) is measured again against what it really holds. */
juce::int64 trustworthyLength (juce::InputStream& input, Container container)
{
    const auto start = input.getPosition();
    const bool aiff = container == Container::aiff;
    auto total = std::max<juce::int64> (0, input.getTotalLength() - start);

    for (;;)
    {
        auto length = total;
        juce::int64 wideDataSize = 0;   // an RF64 file's data size, from its ds64 chunk
        bool ranDry = false;

        for (juce::int64 position = 12; position + 8 <= total;)
        {
            char header[8];
            if (! input.setPosition (start + position) || input.read (header, 8) != 8)
            {
                ranDry = true;
                length = position;
                break;
            }

            auto size = (juce::int64) (juce::uint32) (aiff ? juce::ByteOrder::bigEndianInt (header + 4)
                                                            : juce::ByteOrder::littleEndianInt (header + 4));
            const bool soundData = std::memcmp (header, aiff ? "SSND" : "data", 4) == 0;
            if (! aiff && std::memcmp (header, "ds64", 4) == 0 && size >= 28)
            {
                char sizes[16];
                if (input.read (sizes, 16) == 16)
                    wideDataSize = (juce::int64) juce::ByteOrder::littleEndianInt64 (sizes + 8);
            }
            // The framework's reader takes an RF64 file's data size from its ds64 chunk and reads
            // on after the data, so its chunks are held to the file as well.
            if (soundData && size == 0xffffffffLL && wideDataSize > 0)
                size = wideDataSize;

            const auto room = total - (position + 8);
            if (size > room)
            {
                // The sound data's length is held against its frames later; past it nothing is read.
                if (! soundData)
                    length = position;
                break;
            }
            position += 8 + size + (size & 1);
        }

        const auto real = std::max<juce::int64> (0, input.getTotalLength() - start);
        if (ranDry && real < total)
        {
            total = real;
            continue;
        }
        input.setPosition (start);
        return length;
    }
}

/** A WAV file as a stream whose first bytes come from memory: the header with the sizes that a
    streaming recorder left unset filled in, then the file's own bytes. */
class PatchedHeaderStream : public juce::InputStream
{
public:
    PatchedHeaderStream (juce::InputStream& source, juce::int64 sourceStart, juce::int64 sourceLength, juce::MemoryBlock header)
        : input (source), start (sourceStart), length (sourceLength), head (std::move (header)) {}

    // As long as the data below turns out to be, should it end before its stated length.
    juce::int64 getTotalLength() override
    {
        return std::min (length, std::max ((juce::int64) head.getSize(), input.getTotalLength() - start));
    }
    bool isExhausted() override { return position >= getTotalLength(); }
    juce::int64 getPosition() override { return position; }
    bool setPosition (juce::int64 newPosition) override
    {
        position = juce::jlimit<juce::int64> (0, getTotalLength(), newPosition);
        return true;
    }

    int read (void* destination, int bytes) override
    {
        auto* out = static_cast<char*> (destination);
        int done = 0;
        const auto headSize = (juce::int64) head.getSize();
        if (position < headSize && bytes > 0)
        {
            const auto count = (int) std::min<juce::int64> (bytes, headSize - position);
            std::memcpy (out, static_cast<const char*> (head.getData()) + position, (size_t) count);
            position += count;
            done = count;
        }
        const auto wanted = (int) std::min<juce::int64> (bytes - done, getTotalLength() - position);
        if (wanted > 0 && input.setPosition (start + position))
        {
            const auto got = std::max (0, input.read (out + done, wanted));
            position += got;
            done += got;
        }
        return done;
    }

private:
    juce::InputStream& input;
    const juce::int64 start, length;
    juce::int64 position = 0;
    juce::MemoryBlock head;
};

/** Recorders that write as they go leave the RIFF size, the data size or both at 0 or 0xFFFFFFFF
    until they finish, and some never do. Common readers then take the data to the end of the file;
    this gives the header up to the data's first byte with those sizes so, or nothing when the sizes
    are set or the file cannot be mended (the sound data must be its last chunk). */
juce::MemoryBlock streamingWavHeader (juce::InputStream& input, juce::int64 total)
{
    const auto start = input.getPosition();
    constexpr juce::int64 largestHeader = 1 << 20;
    const auto unset = [] (juce::uint32 size) { return size == 0 || size == 0xffffffffu; };

    juce::MemoryBlock head;
    char riff[12];
    if (total < 12 || total > 0xffffffffLL || input.read (riff, 12) != 12 || std::memcmp (riff, "RIFF", 4) != 0
        || std::memcmp (riff + 8, "WAVE", 4) != 0)
    {
        input.setPosition (start);
        return head;
    }

    for (juce::int64 position = 12; position + 8 <= total && position + 8 <= largestHeader;)
    {
        char header[8];
        if (! input.setPosition (start + position) || input.read (header, 8) != 8)
            break;
        const auto size = (juce::uint32) juce::ByteOrder::littleEndianInt (header + 4);
        if (std::memcmp (header, "data", 4) == 0)
        {
            const auto dataStart = position + 8;
            const auto riffSize = (juce::uint32) juce::ByteOrder::littleEndianInt (riff + 4);
            if (! unset (riffSize) && ! unset (size))
                break;

            head.setSize ((size_t) dataStart);
            input.setPosition (start);
            if (input.read (head.getData(), (int) dataStart) != (int) dataStart)
            {
                head.reset();
                break;
            }
            auto* bytes = static_cast<char*> (head.getData());
            const auto writeSize = [] (char* at, juce::int64 value)
            {
                const auto v = (juce::uint32) value;
                at[0] = (char) (v & 0xff);
                at[1] = (char) ((v >> 8) & 0xff);
                at[2] = (char) ((v >> 16) & 0xff);
                at[3] = (char) ((v >> 24) & 0xff);
            };
            if (unset (riffSize))
                writeSize (bytes + 4, total - 8);
            if (unset (size))
                writeSize (bytes + position + 4, total - dataStart);
            break;
        }
        if (unset (size))
            break;   // nothing after a chunk of unknown length can be found
        position += 8 + (juce::int64) size + (size & 1);
    }

    input.setPosition (start);
    return head;
}

/** The 80-bit extended number of an AIFF header as a double: NaN for a NaN, an infinity for one. */
double extendedToDouble (const std::uint8_t* b)
{
    const bool negative = (b[0] & 0x80) != 0;
    const int exponent = ((b[0] & 0x7F) << 8) | b[1];
    std::uint64_t mantissa = 0;
    for (int i = 0; i < 8; ++i)
        mantissa = (mantissa << 8) | b[2 + i];

    double value = 0.0;
    if (exponent == 0x7FFF)
        value = (mantissa << 1) != 0 ? std::numeric_limits<double>::quiet_NaN() : std::numeric_limits<double>::infinity();
    else
        value = std::ldexp ((double) mantissa, exponent - 16383 - 63);
    return negative ? -value : value;
}

/** The sample rate a WAV or AIFF header that starts at `start` states in its format chunk,
    within `length` bytes; none when there is no such chunk. The position is kept. */
std::optional<double> statedRate (juce::InputStream& input, Container container, juce::int64 start, juce::int64 length)
{
    const auto kept = input.getPosition();
    const bool aiff = container == Container::aiff;
    std::optional<double> rate;
    for (juce::int64 position = 12; position + 8 <= length;)
    {
        std::uint8_t header[8];
        if (! input.setPosition (start + position) || input.read (header, 8) != 8)
            break;
        const auto size = (juce::int64) (juce::uint32) (aiff ? juce::ByteOrder::bigEndianInt (header + 4)
                                                             : juce::ByteOrder::littleEndianInt (header + 4));
        if (std::memcmp (header, aiff ? "COMM" : "fmt ", 4) == 0)
        {
            // WAV: format, channels, then the rate; AIFF: channels, frames, depth, then the rate.
            std::uint8_t fields[18] = {};
            const int wanted = aiff ? 18 : 8;
            if (size >= wanted && input.read (fields, wanted) == wanted)
                rate = aiff ? extendedToDouble (fields + 8) : (double) (juce::uint32) juce::ByteOrder::littleEndianInt (fields + 4);
            break;
        }
        position += 8 + size + (size & 1);
    }
    input.setPosition (kept);
    return rate;
}

/** Whether a WAV header that starts at `start` has, within `length` bytes, a format chunk the
    framework's reader would divide by its rate taken as a signed number (a depth over 64 bits, a
    rate of 2^31 Hz or more): one such division traps and ends the program. No readable WAV has
    such a rate, so the header is refused before the framework sees it. The position is kept. */
bool trapsTheFrameworksReader (juce::InputStream& input, juce::int64 start, juce::int64 length)
{
    const auto kept = input.getPosition();
    bool traps = false;
    for (juce::int64 position = 12; position + 8 <= length && ! traps;)
    {
        std::uint8_t header[8];
        if (! input.setPosition (start + position) || input.read (header, 8) != 8)
            break;
        const auto size = (juce::int64) (juce::uint32) juce::ByteOrder::littleEndianInt (header + 4);
        std::uint8_t fields[16] = {};
        if (std::memcmp (header, "fmt ", 4) == 0 && size >= 16 && input.read (fields, 16) == 16)
            traps = (unsigned int) (int) (std::int16_t) juce::ByteOrder::littleEndianShort (fields + 14) > 64
                    && (std::int32_t) juce::ByteOrder::littleEndianInt (fields + 4) < 0;
        position += 8 + size + (size & 1);
    }
    input.setPosition (kept);
    return traps;
}

// What a header read at once may hold: recorders and editors write a dozen chunks and a few
// kilobytes of metadata before or after the sound data.
constexpr int mostChunksAtOnce = 256;
constexpr juce::int64 mostMetadataBytesAtOnce = 64 * 1024;

/** Whether the WAV or AIFF header from the stream's position holds more chunks, or more bytes of
    chunks other than the sound data, than a header read at once may. The walk stops at those
    bounds, so it reads little whatever the file holds. The position is kept. */
bool headerIsLong (juce::InputStream& input, Container container)
{
    const auto start = input.getPosition();
    const auto total = std::max<juce::int64> (0, input.getTotalLength() - start);
    const bool aiff = container == Container::aiff;
    juce::int64 metadata = 0;
    bool isLong = false;
    int chunks = 0;
    for (juce::int64 position = 12; position + 8 <= total && ! isLong; ++chunks)
    {
        std::uint8_t header[8];
        if (! input.setPosition (start + position) || input.read (header, 8) != 8)
            break;
        const auto size = (juce::int64) (juce::uint32) (aiff ? juce::ByteOrder::bigEndianInt (header + 4)
                                                             : juce::ByteOrder::littleEndianInt (header + 4));
        if (std::memcmp (header, aiff ? "SSND" : "data", 4) == 0)
        {
            // Sound data whose size a streaming recorder left unset runs to the end of the file.
            if (size == 0 || size == 0xffffffffLL)
                break;
        }
        else
        {
            metadata += std::min (size, total - (position + 8));
        }
        isLong = chunks + 1 > mostChunksAtOnce || metadata > mostMetadataBytesAtOnce;
        position += 8 + size + (size & 1);
    }
    input.setPosition (start);
    return isLong;
}

/** The framework's reader of a WAV or AIFF stream as the decoder sees it: a streamed WAV through
    its mended header, and no further than the bytes that can be trusted. Null when the framework
    reads no audio there. */
struct UncompressedReader
{
    std::unique_ptr<juce::InputStream> mended;
    std::unique_ptr<juce::AudioFormatReader> reader;
    /** Where the header starts in the stream the reader reads (the mended one, if any). */
    juce::int64 sourceStart = 0;
    juce::int64 dataBytes = 0;
};

UncompressedReader openUncompressed (juce::InputStream& input, Container container)
{
    // A streamed WAV is seen through its mended header; its chunk sizes are then held to the file
    // as they would be without one.
    UncompressedReader opened;
    const auto start = input.getPosition();
    if (auto head = container == Container::wav ? streamingWavHeader (input, std::max<juce::int64> (0, input.getTotalLength() - start))
                                                : juce::MemoryBlock();
        ! head.isEmpty())
        opened.mended = std::make_unique<PatchedHeaderStream> (input, start, std::max<juce::int64> (0, input.getTotalLength() - start),
                                                               std::move (head));

    auto& source = opened.mended != nullptr ? *opened.mended : input;
    opened.sourceStart = source.getPosition();
    opened.dataBytes = trustworthyLength (source, container);

    if (container == Container::wav && trapsTheFrameworksReader (source, opened.sourceStart, opened.dataBytes))
        return opened;

    // The reader owns its stream; this one only looks through to the source, which outlives it.
    auto* view = new juce::SubregionStream (&source, opened.sourceStart, opened.dataBytes, false);
    if (container == Container::wav)
        opened.reader.reset (juce::WavAudioFormat().createReaderFor (view, true));
    else
        opened.reader.reset (juce::AiffAudioFormat().createReaderFor (view, true));
    return opened;
}

bool decodeWithFramework (juce::InputStream& input, Container container, FrameSink& sink, juce::String& error)
{
    const auto opened = openUncompressed (input, container);
    if (opened.reader == nullptr)
    {
        // The framework refuses a rate it cannot hold without saying so: the user is told the rate.
        const bool wav = container == Container::wav;
        const auto lowest = wav ? 1.0 : lowestAiffRate;
        const auto highest = wav ? highestWavRate : highestAiffRate;
        auto& source = opened.mended != nullptr ? *opened.mended : input;
        const auto rate = statedRate (source, container, opened.sourceStart, opened.dataBytes);
        // An AIFF rate is taken as its whole part: anything below the next whole number is read.
        const bool readable = rate.has_value() && *rate >= lowest && (wav ? *rate <= highest : *rate < highest + 1.0);
        error = rate.has_value() && ! readable ? refusedRateMessage (*rate, wav ? "a WAV file" : "an AIFF file", lowest, highest)
                                               : unreadableMessage;
        return false;
    }
    return decodeUncompressed (*opened.reader, opened.dataBytes, dynamic_cast<const ClaimedLengthInput*> (&input), sink, error);
}

//============================================================================== FLAC
struct FlacSession
{
    juce::InputStream& input;
    juce::int64 start;
    FrameSink& sink;
    bool haveInfo = false;
    bool failedAllocation = false;
    std::uint64_t statedFrames = 0;   // the header's count, 0 when it does not say
    unsigned blockSize = 0;           // the largest block, that of every frame of a stream of fixed blocks
};

FLAC__StreamDecoderReadStatus flacRead (const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes, void* data)
{
    auto& s = *static_cast<FlacSession*> (data);
    const auto got = s.input.read (buffer, (int) std::min<size_t> (*bytes, 1 << 20));
    *bytes = (size_t) std::max (0, got);
    return got > 0 ? FLAC__STREAM_DECODER_READ_STATUS_CONTINUE : FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
}

FLAC__StreamDecoderSeekStatus flacSeek (const FLAC__StreamDecoder*, FLAC__uint64 offset, void* data)
{
    auto& s = *static_cast<FlacSession*> (data);
    if (offset > (FLAC__uint64) std::numeric_limits<juce::int64>::max() / 2)
        return FLAC__STREAM_DECODER_SEEK_STATUS_ERROR;
    return s.input.setPosition (s.start + (juce::int64) offset) ? FLAC__STREAM_DECODER_SEEK_STATUS_OK
                                                                 : FLAC__STREAM_DECODER_SEEK_STATUS_ERROR;
}

FLAC__StreamDecoderTellStatus flacTell (const FLAC__StreamDecoder*, FLAC__uint64* offset, void* data)
{
    auto& s = *static_cast<FlacSession*> (data);
    *offset = (FLAC__uint64) std::max<juce::int64> (0, s.input.getPosition() - s.start);
    return FLAC__STREAM_DECODER_TELL_STATUS_OK;
}

FLAC__StreamDecoderLengthStatus flacLength (const FLAC__StreamDecoder*, FLAC__uint64* length, void* data)
{
    auto& s = *static_cast<FlacSession*> (data);
    *length = (FLAC__uint64) std::max<juce::int64> (0, s.input.getTotalLength() - s.start);
    return FLAC__STREAM_DECODER_LENGTH_STATUS_OK;
}

FLAC__bool flacEof (const FLAC__StreamDecoder*, void* data)
{
    return static_cast<FlacSession*> (data)->input.isExhausted();
}

void flacMetadata (const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* data)
{
    auto& s = *static_cast<FlacSession*> (data);
    if (metadata->type != FLAC__METADATA_TYPE_STREAMINFO || s.haveInfo)
        return;

    const auto& info = metadata->data.stream_info;
    s.haveInfo = true;
    s.sink.audio.channels = (int) std::clamp<unsigned> (info.channels, 1, 2);
    s.sink.audio.sampleRate = (double) info.sample_rate;
    s.sink.audio.bitsPerSample = (std::int32_t) info.bits_per_sample;
    s.statedFrames = info.total_samples;
    s.blockSize = info.max_blocksize;
}

FLAC__StreamDecoderWriteStatus flacWrite (const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                          const FLAC__int32* const buffer[], void* data)
{
    auto& s = *static_cast<FlacSession*> (data);
    const auto& header = frame->header;
    if (! s.haveInfo || header.channels < 1 || header.bits_per_sample < 1 || header.bits_per_sample > 32)
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;

    if (! s.sink.fits (header.blocksize) || loadCancelled())
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;

    auto& audio = s.sink.audio;
    const auto scale = std::ldexp (1.0, 32 - (int) header.bits_per_sample);

    try
    {
        for (unsigned i = 0; i < header.blocksize; ++i)
            for (int c = 0; c < audio.channels; ++c)
            {
                // A damaged frame can decode to values beyond its bit depth; they are held at full scale.
                const auto value = std::clamp ((double) buffer[std::min<unsigned> ((unsigned) c, header.channels - 1)][i] * scale,
                                               -2147483648.0, 2147483647.0);
                audio.frames.push_back ((float) (std::int32_t) value * fixedToFloat);
            }
    }
    catch (const std::bad_alloc&)
    {
        s.failedAllocation = true;
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    }
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void flacError (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*)
{
    // Damaged frames are skipped; the frames that decode are kept.
}

// A stream's last frame or page lies within this many bytes of its end (an Ogg page holds at
// most 65,307; a FLAC frame is smaller than its largest block of raw samples only in practice, so
// a stream whose last frame is longer simply says nothing here).
constexpr juce::int64 tailBytes = 1 << 17;

/** The last `tailBytes` of the stream from `start` on; the position is kept. Nothing of an
    archive's entry: reaching its end inflates all of it, and the decode would inflate it again
    (a song's audio is held to the song's budget as it decodes instead). */
std::vector<std::uint8_t> readTail (juce::InputStream& input, juce::int64 start)
{
    if (dynamic_cast<ClaimedLengthInput*> (&input) != nullptr)
        return {};
    const auto kept = input.getPosition();
    const auto end = input.getTotalLength();
    const auto from = std::max (start, end - tailBytes);
    std::vector<std::uint8_t> tail ((std::size_t) std::max<juce::int64> (0, end - from));
    if (tail.empty() || ! input.setPosition (from) || input.read (tail.data(), (int) tail.size()) != (int) tail.size())
        tail.clear();
    input.setPosition (kept);
    return tail;
}

/** The frames a FLAC stream holds by its last frame's header (its place in the stream and its
    block), found among the stream's last bytes and checked by its CRC; 0 when none is found. */
std::uint64_t flacFramesByItsLastFrame (const std::vector<std::uint8_t>& tail, unsigned fixedBlockSize)
{
    for (auto i = (std::int64_t) tail.size() - 6; i >= 0; --i)
    {
        const auto* b = tail.data() + i;
        const auto left = (std::int64_t) tail.size() - i;
        if (b[0] != 0xFF || (b[1] & 0xFE) != 0xF8)
            continue;
        const int sizeCode = b[2] >> 4, rateCode = b[2] & 0x0F;
        if (sizeCode == 0 || rateCode == 15 || (b[3] >> 4) >= 11 || ((b[3] >> 1) & 7) == 3 || (b[3] & 1) != 0)
            continue;

        // The frame's or first sample's number, coded as UTF-8 is, up to 36 bits.
        int at = 4;
        int extra = 0;
        std::uint64_t number = b[at];
        if ((b[at] & 0x80) != 0)
        {
            while (extra < 7 && (b[at] & (0x40 >> extra)) != 0)
                ++extra;
            if (extra == 0 || extra > 6)
                continue;
            number = b[at] & (0x3F >> extra);
        }
        if (left < at + 1 + extra + 4)
            continue;
        bool coded = true;
        for (int k = 1; k <= extra; ++k)
        {
            coded = coded && (b[at + k] & 0xC0) == 0x80;
            number = (number << 6) | (b[at + k] & 0x3F);
        }
        if (! coded)
            continue;
        at += 1 + extra;

        std::uint64_t block = sizeCode == 1 ? 192u : sizeCode <= 5 ? (576u << (sizeCode - 2)) : sizeCode >= 8 ? (256u << (sizeCode - 8)) : 0u;
        if (sizeCode == 6)
            block = (std::uint64_t) b[at++] + 1;
        else if (sizeCode == 7)
        {
            block = (((std::uint64_t) b[at] << 8) | b[at + 1]) + 1;
            at += 2;
        }
        at += rateCode == 12 ? 1 : (rateCode == 13 || rateCode == 14) ? 2 : 0;

        std::uint8_t crc = 0;
        for (int k = 0; k < at; ++k)
        {
            crc ^= b[k];
            for (int bit = 0; bit < 8; ++bit)
                crc = (std::uint8_t) ((crc & 0x80) != 0 ? (crc << 1) ^ 0x07 : crc << 1);
        }
        if (crc != b[at])
            continue;

        const bool variableBlocks = (b[1] & 1) != 0;
        return (variableBlocks ? number : number * fixedBlockSize) + block;
    }
    return 0;
}

bool decodeFlac (juce::InputStream& input, FrameSink& sink, juce::String& error)
{
    std::unique_ptr<FLAC__StreamDecoder, void (*) (FLAC__StreamDecoder*)> decoder (FLAC__stream_decoder_new(),
                                                                                  FLAC__stream_decoder_delete);
    if (decoder == nullptr)
        throw std::bad_alloc();

    FlacSession session { input, input.getPosition(), sink };
    if (FLAC__stream_decoder_init_stream (decoder.get(), flacRead, flacSeek, flacTell, flacLength, flacEof,
                                          flacWrite, flacMetadata, flacError, &session)
        != FLAC__STREAM_DECODER_INIT_STATUS_OK)
        throw std::bad_alloc();

    // A stream whose header and last frame both say it is longer than a sample may be is refused
    // before any of it is decoded; the header alone is not trusted. Any other stream stops
    // decoding as soon as it passes the cap.
    FLAC__stream_decoder_process_until_end_of_metadata (decoder.get());
    const bool toldTooLong = session.haveInfo && session.statedFrames > 0 && ! sink.fits (session.statedFrames)
                          && ! sink.fits (flacFramesByItsLastFrame (readTail (input, session.start), session.blockSize));
    if (! toldTooLong)
    {
        sink.tooLong = false;
        FLAC__stream_decoder_process_until_end_of_stream (decoder.get());
    }
    FLAC__stream_decoder_finish (decoder.get());

    if (session.failedAllocation)
        throw std::bad_alloc();

    if (loadCancelled())
    {
        error = loadCancelledMessage;
        return false;
    }

    if (sink.tooLong)
    {
        error = tooLongMessage (sink);
        return false;
    }

    if (! session.haveInfo)
    {
        error = unreadableMessage;
        return false;
    }
    if (sink.audio.sampleRate <= 0.0)
    {
        error = refusedRateMessage (sink.audio.sampleRate, "a FLAC file", 1.0, highestFlacRate);
        return false;
    }
    return true;
}

//============================================================================== Ogg Vorbis
size_t oggRead (void* ptr, size_t size, size_t count, void* data)
{
    if (size == 0)
        return 0;
    const auto wanted = std::min<size_t> (size * count, 1 << 20);
    return (size_t) std::max (0, static_cast<juce::InputStream*> (data)->read (ptr, (int) wanted)) / size;
}

/** What the Vorbis identification header on the stream's first page states, and the page's
    stream. */
struct VorbisStart
{
    double rate = 0.0;
    int channels = 0;
    juce::uint32 serial = 0;
};

/** The Vorbis identification header on the stream's first page, read from the stream's position;
    none when the page holds no such header. The position is kept. */
std::optional<VorbisStart> statedVorbisStart (juce::InputStream& input)
{
    const auto start = input.getPosition();
    std::optional<VorbisStart> stated;
    std::uint8_t page[27], segments[255];
    if (input.read (page, 27) == 27 && std::memcmp (page, "OggS", 4) == 0 && input.read (segments, page[26]) == page[26])
    {
        // Packet type 1, "vorbis", a 32-bit version, the channel count, then the rate.
        std::uint8_t packet[16];
        if (input.read (packet, 16) == 16 && std::memcmp (packet, "\x01vorbis", 7) == 0)
            stated = VorbisStart { (double) (juce::uint32) juce::ByteOrder::littleEndianInt (packet + 12), packet[11],
                                   (juce::uint32) juce::ByteOrder::littleEndianInt (page + 14) };
    }
    input.setPosition (start);
    return stated;
}

/** The checksum of an Ogg page, its own field taken as zero. */
juce::uint32 oggPageChecksum (const std::uint8_t* page, std::size_t length)
{
    static const auto table = []
    {
        std::array<juce::uint32, 256> t {};
        for (juce::uint32 i = 0; i < 256; ++i)
        {
            auto r = i << 24;
            for (int bit = 0; bit < 8; ++bit)
                r = (r & 0x80000000u) != 0 ? (r << 1) ^ 0x04c11db7u : r << 1;
            t[i] = r;
        }
        return t;
    }();
    juce::uint32 crc = 0;
    for (std::size_t i = 0; i < length; ++i)
        crc = (crc << 8) ^ table[((crc >> 24) ^ (i >= 22 && i < 26 ? 0u : page[i])) & 0xff];
    return crc;
}

/** The frames an Ogg stream of one link says it holds: the position its last page, which ends the
    stream and belongs to the first page's stream, gives after its checksum is checked. 0 when the
    stream does not end so (cut short, recorded as it was sent, or a chain of streams). */
std::uint64_t oggFramesByItsLastPage (const std::vector<std::uint8_t>& tail, juce::uint32 serial)
{
    for (auto i = (std::int64_t) tail.size() - 27; i >= 0; --i)
    {
        const auto* page = tail.data() + i;
        if (std::memcmp (page, "OggS", 4) != 0 || page[4] != 0)
            continue;
        auto length = (std::int64_t) 27 + page[26];
        if (i + length > (std::int64_t) tail.size())
            continue;
        for (int k = 0; k < page[26]; ++k)
            length += page[27 + k];
        if (i + length > (std::int64_t) tail.size()
            || oggPageChecksum (page, (std::size_t) length) != (juce::uint32) juce::ByteOrder::littleEndianInt (page + 22))
            continue;

        // The last whole page found: it tells only if it ends the stream it belongs to.
        const auto position = (std::int64_t) juce::ByteOrder::littleEndianInt64 (page + 6);
        const bool ends = (page[5] & 0x04) != 0 && (juce::uint32) juce::ByteOrder::littleEndianInt (page + 14) == serial;
        return ends && position > 0 ? (std::uint64_t) position : 0;
    }
    return 0;
}

bool decodeOgg (juce::InputStream& input, FrameSink& sink, juce::String& error)
{
    const auto stated = statedVorbisStart (input);
    if (stated.has_value() && stated->rate < 1.0)
    {
        // The decoder refuses a rate of 0 as a damaged header; the user is told the rate.
        error = refusedRateMessage (stated->rate, "an Ogg Vorbis file", 1.0, highestOggRate);
        return false;
    }

    // A stream whose last page says it is longer than a sample may be is refused before any of
    // it is decoded. Any other stream stops decoding as soon as it passes the cap.
    if (stated.has_value() && stated->channels > 0)
    {
        sink.audio.channels = std::min (stated->channels, 2);
        sink.audio.sampleRate = stated->rate;
        if (! sink.fits (oggFramesByItsLastPage (readTail (input, input.getPosition()), stated->serial)))
        {
            error = tooLongMessage (sink);
            return false;
        }
    }

    // Opened as a stream that cannot seek: the decoder then reads the pages in order instead of
    // trusting the last page's position as the length, and a file cut short still opens.
    ov_callbacks callbacks { oggRead, nullptr, nullptr, nullptr };

    OggVorbis_File file;
    if (ov_open_callbacks (&input, &file, nullptr, 0, callbacks) != 0)
    {
        error = unreadableMessage;
        return false;
    }

    std::unique_ptr<OggVorbis_File, int (*) (OggVorbis_File*)> closer (&file, ov_clear);

    const auto* info = ov_info (&file, -1);
    if (info == nullptr || info->channels < 1 || info->rate <= 0)
    {
        error = unreadableMessage;
        return false;
    }

    auto& audio = sink.audio;
    audio.channels = std::min (info->channels, 2);
    audio.sampleRate = (double) info->rate;

    for (;;)
    {
        float** pcm = nullptr;
        int link = 0;
        const long got = ov_read_float (&file, &pcm, 4096, &link);
        if (got == OV_HOLE)
            continue;
        if (got <= 0)
            break;
        if (loadCancelled())
        {
            error = loadCancelledMessage;
            return false;
        }

        // Chained streams may change their channel count from one link to the next.
        const auto* linkInfo = ov_info (&file, link);
        const int linkChannels = linkInfo != nullptr ? std::max (1, linkInfo->channels) : 1;

        if (! sink.fits ((std::uint64_t) got))
        {
            error = tooLongMessage (sink);
            return false;
        }

        for (long i = 0; i < got; ++i)
            for (int c = 0; c < audio.channels; ++c)
                audio.frames.push_back (FrameSink::finite (pcm[std::min (c, linkChannels - 1)][i]));
    }
    return true;
}

//============================================================================== MP3
// An MPEG audio frame decodes to at most 1152 frames and takes at least 24 bytes of the file.
constexpr juce::int64 mp3FramesPerBlock = 1152;
constexpr juce::int64 mp3MinBlockBytes = 24;

// A free-format frame's length is not in its header: the next frame's header says where it ends.
// The library takes such frames up to this length.
constexpr int mp3MostFreeFrameBytes = 3456;

struct Mp3Header
{
    int version = 0, rateIndex = 0, sampleRate = 0;   // version: 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
    int length = 0;                                    // the frame's bytes; 0 for free format
    bool freeFormat = false;

    bool found() const noexcept { return sampleRate > 0; }
    bool sameStreamAs (const Mp3Header& other) const noexcept
    {
        return found() && version == other.version && rateIndex == other.rateIndex && freeFormat == other.freeFormat;
    }
};

/** The MPEG layer III frame header in the four bytes, or none. */
Mp3Header parseMp3Header (const std::uint8_t* b)
{
    if (b[0] != 0xFF || (b[1] & 0xE0) != 0xE0)
        return {};
    const int version = (b[1] >> 3) & 3, layer = (b[1] >> 1) & 3;
    const int bitrateIndex = b[2] >> 4, rateIndex = (b[2] >> 2) & 3, padding = (b[2] >> 1) & 1;
    if (version == 1 || layer != 1 || bitrateIndex == 15 || rateIndex == 3)
        return {};

    static constexpr int mpeg1Kbps[] = { 0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320 };
    static constexpr int mpeg2Kbps[] = { 0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160 };
    static constexpr int mpeg1Rates[] = { 44100, 48000, 32000 };
    const bool mpeg1 = version == 3;
    const int rate = mpeg1Rates[rateIndex] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
    const int kbps = (mpeg1 ? mpeg1Kbps : mpeg2Kbps)[bitrateIndex];
    return { version, rateIndex, rate, kbps > 0 ? (mpeg1 ? 144 : 72) * kbps * 1000 / rate + padding : 0, bitrateIndex == 0 };
}

/** The header at the stream's position, or none. */
Mp3Header readMp3Header (juce::InputStream& input)
{
    std::uint8_t b[4] = {};
    return input.read (b, 4) == 4 ? parseMp3Header (b) : Mp3Header {};
}

/** Whether free-format frames of the stream's kind follow one another from `first`: the next
    header of the kind lies within the length the library takes, and the one after it as far again
    (a frame's padding byte aside), or the two fill what is left. */
bool freeFormatFramesFollow (juce::InputStream& input, juce::int64 first, juce::int64 end, const Mp3Header& kind)
{
    constexpr int window = 2 * (mp3MostFreeFrameBytes + 1) + 4;
    std::uint8_t bytes[window] = {};
    if (! input.setPosition (first))
        return false;
    const int got = input.read (bytes, window);
    const auto matchesAt = [&] (int at) { return at >= 0 && at + 4 <= got && parseMp3Header (bytes + at).sameStreamAs (kind); };

    // A frame holds at least its header and its side information.
    for (int next = 21; next <= mp3MostFreeFrameBytes + 1 && next + 4 <= got; ++next)
    {
        if (! matchesAt (next))
            continue;
        for (int step = next - 1; step <= next + 1; ++step)
            if (matchesAt (next + step) || (first + next + step >= end && first + next + step <= end + 1))
                return true;
    }
    return false;
}

/** MP3 has no mark of its own: after an optional ID3v2 tag the data must start with two frames
    that agree, or one frame that fills the rest. The framework's decoder would otherwise search
    any bytes for something that looks like a frame and play noise. */
bool startsLikeMp3 (juce::InputStream& input)
{
    const auto start = input.getPosition();
    const auto end = input.getTotalLength();
    std::uint8_t tag[10] = {};
    juce::int64 first = start;
    if (input.read (tag, 10) == 10 && std::memcmp (tag, "ID3", 3) == 0)
    {
        const auto size = ((juce::int64) (tag[6] & 0x7F) << 21) | ((tag[7] & 0x7F) << 14) | ((tag[8] & 0x7F) << 7) | (tag[9] & 0x7F);
        first = start + 10 + size + ((tag[5] & 0x10) != 0 ? 10 : 0);
    }

    bool ok = false;
    if (input.setPosition (first))
    {
        const auto a = readMp3Header (input);
        if (a.freeFormat)
        {
            ok = freeFormatFramesFollow (input, first, end, a);
        }
        else if (a.found())
        {
            const auto next = first + a.length;
            if (next >= end)
                ok = next == end;
            else if (input.setPosition (next))
                ok = readMp3Header (input).sameStreamAs (a);
        }
    }
    input.setPosition (start);
    return ok;
}

bool decodeMp3 (juce::InputStream& input, FrameSink& sink, juce::String& error)
{
    const auto start = input.getPosition();
    const auto bytes = std::max<juce::int64> (0, input.getTotalLength() - start);
    if (! startsLikeMp3 (input))
    {
        error = "The data is in no audio format this program reads.";
        return false;
    }

    auto* view = new juce::SubregionStream (&input, start, bytes, false);
    std::unique_ptr<juce::AudioFormatReader> reader (Mp3AudioFormat().createReaderFor (view, true));
    if (reader == nullptr || reader->numChannels < 1 || reader->numChannels > 2)
    {
        error = unreadableMessage;
        return false;
    }
    if (! std::isfinite (reader->sampleRate) || reader->sampleRate <= 0.0)
    {
        error = refusedRateMessage (reader->sampleRate, "an MP3 file", 8000.0, highestMp3Rate);
        return false;
    }

    auto& audio = sink.audio;
    audio.channels = (int) reader->numChannels;
    audio.sampleRate = reader->sampleRate;

    // The reader counted the frames before decoding any: a stream longer than a sample may be is
    // refused before the first is decoded. The bytes bound what any count can be real.
    const auto most = (bytes / mp3MinBlockBytes + 1) * mp3FramesPerBlock;
    if (! sink.fits ((std::uint64_t) std::clamp<juce::int64> (reader->lengthInSamples, 0, most)))
    {
        error = tooLongMessage (sink);
        return false;
    }

    // A stream that changes its rate is counted within a frame of each change: what decodes is
    // read to its end, wherever that lies.
    juce::AudioBuffer<float> step (audio.channels, (int) mp3FramesPerBlock);
    for (juce::int64 done = 0; done < most;)
    {
        if (loadCancelled())
        {
            error = loadCancelledMessage;
            return false;
        }
        const int count = (int) std::min (most - done, mp3FramesPerBlock);
        step.clear();
        // A read that meets the end of the frames that decode leaves the reader that long.
        const bool whole = reader->read (step.getArrayOfWritePointers(), audio.channels, done, count);
        const int got = whole ? count : (int) std::clamp<juce::int64> (reader->lengthInSamples - done, 0, count);
        if (! sink.fits ((std::uint64_t) got))
        {
            error = tooLongMessage (sink);
            return false;
        }

        for (int f = 0; f < got; ++f)
            for (int c = 0; c < audio.channels; ++c)
                audio.frames.push_back (FrameSink::finite (step.getSample (c, f)));
        done += got;
        if (! whole)
            break;
    }

    // Frames that look like MPEG audio but of which none decodes are a damaged file, not silence.
    if (audio.frames.empty())
    {
        error = unreadableMessage;
        return false;
    }
    return true;
}

/** Runs one decoder with the rules every decode shares: the cap, running out of memory, no
    slack kept, and nothing left in `audio` when it fails. */
template <typename Decode>
bool runDecode (DecodedSampleAudio& audio, juce::String& error, std::uint64_t maxFloats, SampleDecodeFailure* why,
                Decode&& decode)
{
    audio = {};
    FrameSink sink { audio, maxFloats };
    bool ok = false;
    auto failure = SampleDecodeFailure::unreadable;

    try
    {
        ok = decode (sink);

        // A file may say any rate its field holds (an Ogg file up to 2^32 - 1 Hz, an AIFF file
        // up to 2^30 - 1): the sample keeps it within what its song file writes and reads back,
        // and the rate the file said is kept for the words that tell the user.
        if (ok)
        {
            audio.fileSampleRate = audio.sampleRate;
            audio.sampleRate = core::heldSampleRate (audio.sampleRate, audio.sampleRate);
        }

        // FLAC, Ogg and MP3 grow as they decode; what is kept should not carry their slack.
        if (ok && audio.frames.capacity() - audio.frames.size() > audio.frames.size() / 8)
            audio.frames.shrink_to_fit();
    }
    catch (const std::bad_alloc&)
    {
        ok = false;
        failure = SampleDecodeFailure::outOfMemory;
    }
    catch (const std::length_error&)
    {
        ok = false;
        failure = SampleDecodeFailure::outOfMemory;
    }

    if (failure == SampleDecodeFailure::outOfMemory)
        error = "Not enough memory to decode the audio.";
    else if (sink.tooLong)
        failure = SampleDecodeFailure::tooLong;

    if (why != nullptr)
        *why = ok ? SampleDecodeFailure::none : failure;
    if (! ok)
        audio = {};
    return ok;
}
} // namespace

//==============================================================================
juce::String refusedRateMessage (double statedRate, const juce::String& aFileOfItsKind, double lowest, double highest)
{
    return "The audio says its sample rate is " + hertzText (statedRate) + "; " + aFileOfItsKind + " is read at "
         + hertzText (lowest).upToLastOccurrenceOf (" Hz", false, false) + " to " + hertzText (highest) + ".";
}

bool decodeSampleAudio (juce::InputStream& input, DecodedSampleAudio& audio, juce::String& error, std::uint64_t maxFloats,
                        SampleDecodeFailure* why)
{
    return runDecode (audio, error, maxFloats, why, [&] (FrameSink& sink)
    {
        bool decoded = false;
        switch (const auto container = sniff (input))
        {
            case Container::wav:
            case Container::aiff: decoded = decodeWithFramework (input, container, sink, error); break;
            case Container::flac: decoded = decodeFlac (input, sink, error); break;
            case Container::ogg:  decoded = decodeOgg (input, sink, error); break;
            case Container::unknown:
                error = "The data is in no audio format this program reads.";
                return false;
        }

        // An entry that ends before its stated size is damaged, whatever its audio did: decoded
        // whole, whatever else it held is missing; cut off, the cut is the cause, not the audio.
        if (auto* claimed = dynamic_cast<ClaimedLengthInput*> (&input);
            claimed != nullptr && (claimed->fellShort() || (decoded && ! claimed->holdsItsStatedLength())))
        {
            error = shortEntryMessage;
            return false;
        }
        return decoded;
    });
}

namespace
{
    std::unique_ptr<juce::FileInputStream> openSoundFile (const juce::File& file, DecodedSampleAudio& audio, juce::String& error,
                                                          SampleDecodeFailure* why)
    {
        auto input = openFileToRead (file, "a sound file", maxSoundFileBytes, error);
        if (input == nullptr)
        {
            audio = {};
            if (why != nullptr)
                *why = SampleDecodeFailure::notAFile;
        }
        return input;
    }
}

bool decodeSampleFile (const juce::File& file, DecodedSampleAudio& audio, juce::String& error, std::uint64_t maxFloats,
                       SampleDecodeFailure* why)
{
    const auto input = openSoundFile (file, audio, error, why);
    return input != nullptr && decodeSampleAudio (*input, audio, error, maxFloats, why);
}

bool decodeSoundFile (const juce::File& file, DecodedSampleAudio& audio, juce::String& error, std::uint64_t maxFloats,
                      SampleDecodeFailure* why)
{
    const auto input = openSoundFile (file, audio, error, why);
    return input != nullptr && decodeSoundFile (*input, file.hasFileExtension (".mp3"), audio, error, maxFloats, why);
}

bool decodeSoundFile (juce::InputStream& input, bool namedMp3, DecodedSampleAudio& audio, juce::String& error,
                      std::uint64_t maxFloats, SampleDecodeFailure* why)
{
    const auto start = input.getPosition();
    auto failure = SampleDecodeFailure::none;
    if (decodeSampleAudio (input, audio, error, maxFloats, &failure) || failure != SampleDecodeFailure::unreadable || ! namedMp3)
    {
        if (why != nullptr)
            *why = failure;
        return failure == SampleDecodeFailure::none;
    }

    // Not a format the file's first bytes name: MP3 has no such mark (it may start with any tag).
    input.setPosition (start);
    return runDecode (audio, error, maxFloats, why, [&] (FrameSink& sink) { return decodeMp3 (input, sink, error); });
}

SoundFileExtent measureSoundFile (const juce::File& file)
{
    juce::String whyNot;
    const auto input = openFileToRead (file, "a sound file", maxSoundFileBytes, whyNot);
    if (input == nullptr)
        return {};

    switch (const auto container = sniff (*input))
    {
        case Container::wav:
        case Container::aiff:
        {
            if (headerIsLong (*input, container))
                return { SoundFileExtent::Kind::longHeader, 0 };
            // What the header claims: the decoder refuses a claim its data cannot back before it
            // reads any of it.
            // A header no plain reader takes (a WAV of MPEG audio, say) is left to the name, as
            // decodeSoundFile leaves it.
            const auto opened = openUncompressed (*input, container);
            if (opened.reader == nullptr || opened.reader->lengthInSamples < 0)
                break;
            const auto channels = std::min<std::uint64_t> (opened.reader->numChannels, 2);
            return { SoundFileExtent::Kind::plain, (std::uint64_t) opened.reader->lengthInSamples * channels };
        }
        case Container::flac:
        case Container::ogg:
            return { SoundFileExtent::Kind::compressed, 0 };
        case Container::unknown:
            break;
    }
    // MP3 has no mark of its own: decodeSoundFile tries what is named so.
    return file.hasFileExtension (".mp3") ? SoundFileExtent { SoundFileExtent::Kind::compressed, 0 } : SoundFileExtent {};
}

} // namespace formats
