#include "formats/Mp3AudioFormat.h"

#include <mpg123.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <vector>

namespace formats
{
namespace
{
// The framework's own MP3 format has this name; a format manager's users see it unchanged.
const char* const mp3FormatName = "MP3 file";

// Decoded frames asked of the library at a time: the scratch buffer stays small.
constexpr int framesPerRead = 4096;

// libmpg123 reads through these from the framework stream, whose first byte is the handle's 0.
struct StreamHandle
{
    juce::InputStream& input;
    juce::int64 start;
};

mpg123_ssize_t readStream (void* handle, void* buffer, size_t bytes)
{
    auto& s = *static_cast<StreamHandle*> (handle);
    const auto got = s.input.read (buffer, (int) std::min<size_t> (bytes, 1 << 20));
    return got < 0 ? -1 : (mpg123_ssize_t) got;
}

off_t seekStream (void* handle, off_t offset, int whence)
{
    auto& s = *static_cast<StreamHandle*> (handle);
    juce::int64 base = 0;
    if (whence == SEEK_CUR)
        base = s.input.getPosition() - s.start;
    else if (whence == SEEK_END)
        base = s.input.getTotalLength() - s.start;
    else if (whence != SEEK_SET)
        return -1;

    if (base < 0 || (offset > 0 && base > std::numeric_limits<juce::int64>::max() - offset))
        return -1;
    const auto target = base + (juce::int64) offset;
    if (target < 0 || ! s.input.setPosition (s.start + target))
        return -1;
    return (off_t) (s.input.getPosition() - s.start);
}

struct HandleDeleter
{
    void operator() (mpg123_handle* handle) const noexcept { mpg123_delete (handle); }
};
using Handle = std::unique_ptr<mpg123_handle, HandleDeleter>;

/** What the library's count of a stream's length leaves out: it counts every frame's samples at
    that frame's own rate, while frames of another rate than `outputRate` decode to more or fewer.
    Walks the frame headers once more (nothing is decoded) and puts the stream back at its start;
    0 for a stream of one rate. */
juce::int64 convertedFramesBeyondScan (mpg123_handle* h, long outputRate)
{
    double beyond = 0.0;
    for (int status = mpg123_framebyframe_next (h); status == MPG123_OK || status == MPG123_NEW_FORMAT;
         status = mpg123_framebyframe_next (h))
    {
        mpg123_frameinfo2 frame {};
        if (mpg123_info2 (h, &frame) == MPG123_OK && frame.rate > 0 && frame.rate != outputRate)
        {
            const auto samples = (double) mpg123_spf (h);
            beyond += samples * (double) outputRate / (double) frame.rate - samples;
        }
    }
    mpg123_seek (h, 0, SEEK_SET);
    return (juce::int64) std::llround (beyond);
}

class Mp3Reader : public juce::AudioFormatReader
{
public:
    /** The reader of the stream, or null when libmpg123 finds no audio in it; the stream is the
        reader's only when the reader is made. */
    static std::unique_ptr<Mp3Reader> open (juce::InputStream* source)
    {
        std::unique_ptr<Mp3Reader> reader (new Mp3Reader (source));
        if (! reader->start())
        {
            reader->handle.reset();
            reader->input = nullptr;
            return {};
        }
        return reader;
    }

    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override
    {
        int done = 0;
        bool ok = startSampleInFile >= 0;

        if (ok && startSampleInFile != position)
        {
            const auto reached = mpg123_seek (handle.get(), (off_t) startSampleInFile, SEEK_SET);
            ok = reached == (off_t) startSampleInFile;
            position = ok ? startSampleInFile : -1;
        }

        const auto channels = (int) numChannels;
        while (ok && done < numSamples)
        {
            const auto wanted = std::min (numSamples - done, framesPerRead);
            size_t bytes = 0;
            const auto status = mpg123_read (handle.get(), scratch.data(), (size_t) wanted * (size_t) channels * sizeof (float), &bytes);
            const auto frames = (int) std::min<size_t> ((size_t) wanted, bytes / ((size_t) channels * sizeof (float)));

            for (int c = 0; c < numDestChannels; ++c)
                if (auto* out = reinterpret_cast<float*> (destChannels[c]))
                    for (int f = 0; f < frames; ++f)
                        out[startOffsetInDestBuffer + done + f] = c < channels ? scratch[(size_t) (f * channels + c)] : 0.0f;

            done += frames;
            position += frames;

            // The output stays at the first frame's rate and channel count: the format table
            // allows nothing else, so the library converts later frames that differ.
            if (status == MPG123_NEW_FORMAT || (status == MPG123_OK && frames > 0))
                continue;
            // The end of what decodes, or damage the library could not step over: from now on
            // the reader is as long as what it decoded.
            if (position >= 0)
                lengthInSamples = position;
            ok = false;
        }

        for (int c = 0; c < numDestChannels; ++c)
            if (auto* out = reinterpret_cast<float*> (destChannels[c]))
                std::fill (out + startOffsetInDestBuffer + done, out + startOffsetInDestBuffer + numSamples, 0.0f);
        return ok;
    }

private:
    explicit Mp3Reader (juce::InputStream* source)
        : juce::AudioFormatReader (source, mp3FormatName), stream { *source, source->getPosition() }
    {
    }

    bool start()
    {
        int error = MPG123_OK;
        handle.reset (mpg123_new (nullptr, &error));
        if (handle == nullptr)
            return false;

        auto* h = handle.get();
        // Quiet: the library would print its complaints about damaged frames to stderr. A stream
        // that goes on at another rate, channel count or layer (files joined end to end, a radio
        // recording) is decoded whole, as the library allows, not cut where it changes.
        if (mpg123_param (h, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0.0) != MPG123_OK
            || mpg123_format_none (h) != MPG123_OK
            || mpg123_format2 (h, 0, MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32) != MPG123_OK
            || mpg123_replace_reader_handle (h, readStream, seekStream, nullptr) != MPG123_OK
            || mpg123_open_handle (h, &stream) != MPG123_OK)
            return false;

        long rate = 0;
        int channels = 0, encoding = 0;
        if (mpg123_getformat (h, &rate, &channels, &encoding) != MPG123_OK || rate <= 0 || channels < 1 || channels > 2
            || encoding != MPG123_ENC_FLOAT_32)
            return false;

        // Later frames of another rate or channel count are converted to the first one's.
        if (mpg123_format_none (h) != MPG123_OK
            || mpg123_format (h, rate, channels == 2 ? MPG123_STEREO : MPG123_MONO, MPG123_ENC_FLOAT_32) != MPG123_OK)
            return false;

        // A header's frame count is only a claim; counting the frames gives the real length and
        // the index that seeking uses.
        if (mpg123_scan (h) != MPG123_OK)
            return false;
        auto length = (juce::int64) mpg123_length (h);
        if (length < 0)
            return false;
        length += convertedFramesBeyondScan (h, rate);
        sampleRate = (double) rate;
        numChannels = (unsigned int) channels;
        bitsPerSample = 32;
        usesFloatingPointData = true;
        lengthInSamples = (juce::int64) length;
        scratch.resize ((size_t) framesPerRead * (size_t) channels);
        return true;
    }

    StreamHandle stream;
    Handle handle;
    std::vector<float> scratch;
    juce::int64 position = 0;
};
} // namespace

Mp3AudioFormat::Mp3AudioFormat() : juce::AudioFormat (mp3FormatName, ".mp3") {}

juce::AudioFormatReader* Mp3AudioFormat::createReaderFor (juce::InputStream* sourceStream, bool deleteStreamIfOpeningFails)
{
    if (sourceStream == nullptr)
        return nullptr;

    if (auto reader = Mp3Reader::open (sourceStream))
        return reader.release();

    if (deleteStreamIfOpeningFails)
        delete sourceStream;
    return nullptr;
}

} // namespace formats
