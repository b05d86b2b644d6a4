#include "formats/SampleWavInput.h"

#include "formats/LoadWatch.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace formats
{

namespace
{
constexpr std::size_t blockFrames = 65536;

// What the framework's WAV writer puts around the audio besides its data, when it writes no
// metadata: the RIFF form's type, the padding chunk and the format chunk.
constexpr std::uint64_t riffOverhead = 4 + 8 + 40 + 8 + 8 + 28;

void putLittleEndian32 (void* at, std::uint32_t value)
{
    auto* bytes = static_cast<std::uint8_t*> (at);
    for (int i = 0; i < 4; ++i)
        bytes[i] = (std::uint8_t) (value >> (8 * i));
}

std::uint64_t dataBytesOf (const core::Sample& sample, std::size_t frames, int bitsPerSample)
{
    return (std::uint64_t) frames * (std::uint64_t) std::min (sample.channels, 2) * (std::uint64_t) (bitsPerSample / 8);
}

/** A value as the 32-bit integer the framework's writer turns into 24 bits (it keeps the upper
    three bytes): the nearest step of 2^-23, within what 24 bits hold. */
int toFixed24 (float value)
{
    constexpr double steps = 8388608.0;   // 2^23
    const auto scaled = std::nearbyint ((double) value * steps);
    const auto kept = std::isnan (scaled) ? 0.0 : std::clamp (scaled, -steps, steps - 1.0);
    return (int) kept * 256;
}

std::size_t framesOf (const core::Sample& sample)
{
    return sample.channels > 0 ? sample.frames.size() / (std::size_t) sample.channels : 0;
}
} // namespace

/** Where the framework's writer puts what it writes: appended to the bytes the stream hands out
    next. The writer goes back to its header only when it closes, to write the sizes, which the
    stream wrote at the start already: from then on nothing is kept. */
class SampleWavInput::Sink : public juce::OutputStream
{
public:
    explicit Sink (std::vector<char>& bytesOut) : out (bytesOut) {}

    void flush() override {}
    juce::int64 getPosition() override { return written; }

    bool setPosition (juce::int64 newPosition) override
    {
        if (newPosition != written)
            closing = true;
        return true;
    }

    bool write (const void* data, std::size_t bytes) override
    {
        if (! closing)
        {
            const auto* from = static_cast<const char*> (data);
            out.insert (out.end(), from, from + bytes);
            written += (juce::int64) bytes;
        }
        return true;
    }

private:
    std::vector<char>& out;
    juce::int64 written = 0;
    bool closing = false;
};

bool SampleWavInput::fits (const core::Sample& sample)
{
    const auto frames = framesOf (sample);
    if (frames == 0 || sample.channels <= 0)
        return false;
    // The framework's writer counts its frames in an int, and a plain WAV says its sizes in 32 bits;
    // it writes the rate, and the bytes a second, as ints too.
    return core::isKeptSampleRate (sample.sampleRate)
        && frames <= (std::size_t) std::numeric_limits<int>::max()
        && riffOverhead + dataBytesOf (sample, frames, 32) + 1 <= (std::uint64_t) std::numeric_limits<std::uint32_t>::max();
}

std::unique_ptr<SampleWavInput> SampleWavInput::of (const core::Sample& sample, int bitsPerSample)
{
    if (! fits (sample) || (bitsPerSample != 24 && bitsPerSample != 32))
        return nullptr;

    std::unique_ptr<SampleWavInput> input (new SampleWavInput (sample, bitsPerSample, framesOf (sample)));
    return input->failed ? nullptr : std::move (input);
}

SampleWavInput::SampleWavInput (const core::Sample& sample, int bitsPerSample, std::size_t frameCount)
    : audio (sample.frames.shared()), stride ((std::size_t) sample.channels), frames (frameCount),
      channels (std::min (sample.channels, 2))
{
    juce::WavAudioFormat wav;
    auto sink = std::make_unique<Sink> (pending);
    writer.reset (wav.createWriterFor (sink.get(), sample.sampleRate, (unsigned int) channels, bitsPerSample, {}, 0));
    if (writer == nullptr)
    {
        failed = true;
        return;
    }
    sink.release(); // the writer owns it now

    // The writer has written its header for no audio: it is given the sizes it will write when it
    // closes, the data's and the RIFF form's (the data padded to an even length).
    const auto data = dataBytesOf (sample, frames, bitsPerSample);
    const auto headerBytes = pending.size();
    putLittleEndian32 (pending.data() + 4, (std::uint32_t) (riffOverhead + data + (data & 1)));
    putLittleEndian32 (pending.data() + headerBytes - 4, (std::uint32_t) data);
    length = (juce::int64) (headerBytes + data + (data & 1));
    if (writer->isFloatingPoint())
        block.setSize (channels, (int) std::min (frames, blockFrames));
    else
        intBlock.resize ((std::size_t) channels * std::min (frames, blockFrames));
}

SampleWavInput::~SampleWavInput() = default;

bool SampleWavInput::makeNextBlock()
{
    pending.clear();
    pendingRead = 0;

    if (nextFrame >= frames)
    {
        // Closing the writer writes the byte that pads odd data to an even length.
        writer.reset();
        return true;
    }

    const auto count = std::min (blockFrames, frames - nextFrame);
    const auto* values = audio->data();
    if (writer->isFloatingPoint())
    {
        for (int c = 0; c < channels; ++c)
        {
            auto* dest = block.getWritePointer (c);
            for (std::size_t f = 0; f < count; ++f)
                dest[f] = values[(nextFrame + f) * stride + (std::size_t) c];
        }
        nextFrame += count;
        return writer->writeFromAudioSampleBuffer (block, 0, (int) count);
    }

    // Integer audio is scaled here, as the reader scales it back (formats/SampleDecode.cpp): a
    // value of the file's 24 bits is v / 2^23 once read, and written again as exactly v. The
    // framework's own conversion scales by 2^31 - 1 on the way out, so every positive value of
    // the upper half came back one step lower, save after save.
    const int* pointers[3] = {};
    for (int c = 0; c < channels; ++c)
    {
        auto* dest = intBlock.data() + (std::size_t) c * (intBlock.size() / (std::size_t) channels);
        for (std::size_t f = 0; f < count; ++f)
            dest[f] = toFixed24 (values[(nextFrame + f) * stride + (std::size_t) c]);
        pointers[c] = dest;
    }
    nextFrame += count;
    return writer->write (pointers, (int) count);
}

int SampleWavInput::read (void* destination, int bytes)
{
    if (failed || loadCancelled())
        return -1;

    auto* out = static_cast<char*> (destination);
    int done = 0;
    while (done < bytes && position < length)
    {
        // Nothing left to make while the length says more is to come: the stream cannot be read.
        if (pendingRead >= pending.size() && (writer == nullptr || ! makeNextBlock() || pending.empty()))
        {
            failed = true;
            return -1;
        }

        const auto n = (int) std::min<std::size_t> ((std::size_t) (bytes - done), pending.size() - pendingRead);
        std::memcpy (out + done, pending.data() + pendingRead, (std::size_t) n);
        pendingRead += (std::size_t) n;
        done += n;
        position += n;
    }

    if (onRead != nullptr && done > 0)
        onRead (done);
    return done;
}

} // namespace formats
