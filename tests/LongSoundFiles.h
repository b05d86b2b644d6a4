// Sound files as programs write them that are long where it costs: a second of sound with tens of
// thousands of cue points, markers or chunks, and an hour of silence in Ogg Vorbis made in a moment
// (one page of an encoder's silence, repeated as the encoder would go on writing it). Shared by the
// decoder's tests and the editor's.
#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace longsound
{

inline void putLE (juce::MemoryOutputStream& out, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.writeByte ((char) (value >> (8 * i)));
}

inline void putBE (juce::MemoryOutputStream& out, std::uint64_t value, int bytes)
{
    for (int i = bytes; --i >= 0;)
        out.writeByte ((char) (value >> (8 * i)));
}

/** A second of 16-bit mono sound at 44.1 kHz (a quiet ramp) as a sound editor saves it with `cues`
    markers: the format and the sound data, then a "cue " chunk of the points and a LIST "adtl"
    chunk naming each ("Marker 1", ...). */
inline juce::MemoryBlock wavWithCuePoints (int cues)
{
    constexpr int frames = 44100;
    juce::MemoryOutputStream body;
    body.write ("WAVEfmt ", 8);
    putLE (body, 16, 4);
    putLE (body, 1, 2);
    putLE (body, 1, 2);
    putLE (body, 44100, 4);
    putLE (body, 88200, 4);
    putLE (body, 2, 2);
    putLE (body, 16, 2);
    body.write ("data", 4);
    putLE (body, frames * 2, 4);
    for (int f = 0; f < frames; ++f)
        putLE (body, (std::uint64_t) (std::uint16_t) (std::int16_t) ((f % 200) - 100), 2);

    body.write ("cue ", 4);
    putLE (body, 4 + 24 * (std::uint64_t) cues, 4);
    putLE (body, (std::uint64_t) cues, 4);
    for (int i = 0; i < cues; ++i)
    {
        const auto at = (std::uint64_t) ((std::int64_t) i * frames / cues);
        putLE (body, (std::uint64_t) i + 1, 4);
        putLE (body, at, 4);
        body.write ("data", 4);
        putLE (body, 0, 4);
        putLE (body, 0, 4);
        putLE (body, at, 4);
    }

    juce::MemoryOutputStream labels;
    labels.write ("adtl", 4);
    for (int i = 0; i < cues; ++i)
    {
        const auto name = "Marker " + juce::String (i + 1);
        const auto size = 4 + name.getNumBytesAsUTF8() + 1;
        labels.write ("labl", 4);
        putLE (labels, size, 4);
        putLE (labels, (std::uint64_t) i + 1, 4);
        labels.write (name.toRawUTF8(), name.getNumBytesAsUTF8() + 1);
        if ((size & 1) != 0)
            labels.writeByte (0);
    }
    body.write ("LIST", 4);
    putLE (body, labels.getDataSize(), 4);
    body.write (labels.getData(), labels.getDataSize());

    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    putLE (out, body.getDataSize(), 4);
    out.write (body.getData(), body.getDataSize());
    return out.getMemoryBlock();
}

/** A second of 16-bit mono sound at 44.1 kHz as a sound editor saves it with `markers` markers
    ("Marker 1", ...) in its MARK chunk, before the sound data. */
inline juce::MemoryBlock aiffWithMarkers (int markers)
{
    constexpr int frames = 44100;
    juce::MemoryOutputStream body;
    body.write ("AIFFCOMM", 8);
    putBE (body, 18, 4);
    putBE (body, 1, 2);
    putBE (body, frames, 4);
    putBE (body, 16, 2);
    // 44,100 as an 80-bit extended number.
    const std::uint8_t rate[10] = { 0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0 };
    body.write (rate, 10);

    juce::MemoryOutputStream marks;
    putBE (marks, (std::uint64_t) markers, 2);
    for (int i = 0; i < markers; ++i)
    {
        const auto name = "Marker " + juce::String (i + 1);
        const auto length = (int) name.getNumBytesAsUTF8();
        putBE (marks, (std::uint64_t) i + 1, 2);
        putBE (marks, (std::uint64_t) ((std::int64_t) i * frames / markers), 4);
        marks.writeByte ((char) length);
        marks.write (name.toRawUTF8(), (size_t) length);
        if ((length & 1) == 0)
            marks.writeByte (0);
    }
    body.write ("MARK", 4);
    putBE (body, marks.getDataSize(), 4);
    body.write (marks.getData(), marks.getDataSize());
    if ((marks.getDataSize() & 1) != 0)
        body.writeByte (0);

    body.write ("SSND", 4);
    putBE (body, 8 + frames * 2, 4);
    putBE (body, 0, 4);
    putBE (body, 0, 4);
    for (int f = 0; f < frames; ++f)
        putBE (body, (std::uint64_t) (std::uint16_t) (std::int16_t) ((f % 200) - 100), 2);

    juce::MemoryOutputStream out;
    out.write ("FORM", 4);
    putBE (out, body.getDataSize(), 4);
    out.write (body.getData(), body.getDataSize());
    return out.getMemoryBlock();
}

/** A second of 16-bit mono sound at 44.1 kHz followed by `chunks` empty chunks. */
inline juce::MemoryBlock wavWithEmptyChunks (int chunks)
{
    constexpr int frames = 44100;
    juce::MemoryOutputStream body;
    body.write ("WAVEfmt ", 8);
    putLE (body, 16, 4);
    putLE (body, 1, 2);
    putLE (body, 1, 2);
    putLE (body, 44100, 4);
    putLE (body, 88200, 4);
    putLE (body, 2, 2);
    putLE (body, 16, 2);
    body.write ("data", 4);
    putLE (body, frames * 2, 4);
    body.writeRepeatedByte (0, frames * 2);
    for (int i = 0; i < chunks; ++i)
    {
        body.write ("JUNK", 4);
        putLE (body, 0, 4);
    }

    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    putLE (out, body.getDataSize(), 4);
    out.write (body.getData(), body.getDataSize());
    return out.getMemoryBlock();
}

//==============================================================================
/** The checksum of an Ogg page, its own field taken as zero. */
inline std::uint32_t oggChecksum (const std::uint8_t* page, size_t length)
{
    std::array<std::uint32_t, 256> table {};
    for (std::uint32_t i = 0; i < 256; ++i)
    {
        auto r = i << 24;
        for (int bit = 0; bit < 8; ++bit)
            r = (r & 0x80000000u) != 0 ? (r << 1) ^ 0x04c11db7u : r << 1;
        table[i] = r;
    }
    std::uint32_t crc = 0;
    for (size_t i = 0; i < length; ++i)
        crc = (crc << 8) ^ table[((crc >> 24) ^ (i >= 22 && i < 26 ? 0u : page[i])) & 0xff];
    return crc;
}

struct OggPage
{
    std::vector<std::uint8_t> bytes;
    std::int64_t position() const
    {
        std::int64_t p = 0;
        std::memcpy (&p, bytes.data() + 6, 8);
        return p;
    }
    bool endsItsLastPacket() const { return bytes[26] > 0 && bytes[27 + bytes[26] - 1] < 255; }
    bool continuesAPacket() const { return (bytes[5] & 1) != 0; }
};

inline std::vector<OggPage> oggPages (const juce::MemoryBlock& stream)
{
    std::vector<OggPage> pages;
    const auto* b = static_cast<const std::uint8_t*> (stream.getData());
    for (size_t at = 0; at + 27 <= stream.getSize();)
    {
        size_t length = 27 + b[at + 26];
        for (int k = 0; k < b[at + 26]; ++k)
            length += b[at + 27 + (size_t) k];
        pages.push_back ({ std::vector<std::uint8_t> (b + at, b + at + length) });
        at += length;
    }
    return pages;
}

/** At least `seconds` of stereo sound at `rate` in Ogg Vorbis as an encoder writes it: its
    headers, then one of its pages again and again, each numbered and placed after the one before,
    to the end of the page that passes `seconds`. Silence, or noise (whose pages are larger, as a
    recording's are). The last page ends the stream unless `ends` is false (a recording cut off as
    it was sent). */
inline juce::MemoryBlock oggOf (double seconds, bool noise, double rate = 44100.0, bool ends = true)
{
    juce::MemoryBlock encoded;
    {
        juce::OggVorbisAudioFormat ogg;
        std::unique_ptr<juce::AudioFormatWriter> writer (ogg.createWriterFor (new juce::MemoryOutputStream (encoded, false), rate, 2, 16, {}, 0));
        if (writer == nullptr)
            return {};
        juce::AudioBuffer<float> sound (2, (int) rate * 20);
        sound.clear();
        juce::Random random (11);
        for (int c = 0; noise && c < 2; ++c)
            for (int f = 0; f < sound.getNumSamples(); ++f)
                sound.setSample (c, f, random.nextFloat() - 0.5f);
        writer->writeFromAudioSampleBuffer (sound, 0, sound.getNumSamples());
    }

    const auto pages = oggPages (encoded);
    size_t firstAudio = 0;
    while (firstAudio < pages.size() && pages[firstAudio].position() <= 0)
        ++firstAudio;
    // A page of the middle, holding whole packets of silence after a page that ended its own.
    size_t steady = firstAudio + (pages.size() - firstAudio) / 2;
    while (steady + 1 < pages.size()
           && (pages[steady].continuesAPacket() || ! pages[steady].endsItsLastPacket() || ! pages[steady - 1].endsItsLastPacket()))
        ++steady;
    if (steady + 1 >= pages.size())
        return {};
    const auto framesPerPage = pages[steady].position() - pages[steady - 1].position();
    const auto total = (std::int64_t) (seconds * rate);

    juce::MemoryOutputStream out;
    for (size_t i = 0; i < firstAudio; ++i)
        out.write (pages[i].bytes.data(), pages[i].bytes.size());
    auto sequence = (std::uint32_t) firstAudio;
    for (std::int64_t done = 0; done < total; ++sequence)
    {
        done += framesPerPage;
        auto page = pages[steady].bytes;
        page[5] = (std::uint8_t) (ends && done >= total ? 0x04 : 0);
        for (int k = 0; k < 8; ++k)
            page[6 + (size_t) k] = (std::uint8_t) ((std::uint64_t) done >> (8 * k));
        for (int k = 0; k < 4; ++k)
            page[18 + (size_t) k] = (std::uint8_t) (sequence >> (8 * k));
        const auto crc = oggChecksum (page.data(), page.size());
        for (int k = 0; k < 4; ++k)
            page[22 + (size_t) k] = (std::uint8_t) (crc >> (8 * k));
        out.write (page.data(), page.size());
    }
    return out.getMemoryBlock();
}

/** oggOf silence. */
inline juce::MemoryBlock silentOgg (double seconds, double rate = 44100.0, bool ends = true)
{
    return oggOf (seconds, false, rate, ends);
}

/** A stream over bytes in memory that counts what was read from it. */
class CountingInput : public juce::MemoryInputStream
{
public:
    explicit CountingInput (const juce::MemoryBlock& bytes) : juce::MemoryInputStream (bytes, false) {}
    int read (void* destination, int howMany) override
    {
        const auto got = juce::MemoryInputStream::read (destination, howMany);
        bytesRead += got;
        return got;
    }
    std::int64_t bytesRead = 0;
};

} // namespace longsound
