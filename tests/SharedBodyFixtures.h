// Modules whose headers name the same bytes many times over, as a damaged or hostile file does:
// an IT whose sample table names one compressed sample thousands of times, an S3M whose
// instruments all name one body, an IT whose pattern table names one pattern thousands of times.
// Built byte by byte in the trackers' own layouts; shared by the tests and the load benchmarks.
#pragma once

#include "ItFixture.h"
#include "S3mFixture.h"

#include <cstdint>
#include <vector>

namespace sharedbody
{

/** IT 2.14 sample compression of a quiet 8-bit waveform (a slow triangle of steps -1, 0, +1):
    each block of 0x8000 frames starts at the top width 9, switches to width 2 at once and stays
    there, as the tracker's encoder does for audio this quiet. */
inline std::vector<std::uint8_t> compressQuietIt8 (std::uint32_t frames)
{
    std::vector<std::uint8_t> out;
    for (std::uint32_t start = 0; start < frames; start += 0x8000)
    {
        const auto end = std::min<std::uint32_t> (frames, start + 0x8000);
        std::vector<std::uint8_t> bits;
        int bit = 8;
        auto write = [&] (std::uint32_t value, int width)
        {
            for (int i = 0; i < width; ++i, ++bit)
            {
                if (bit == 8)
                {
                    bits.push_back (0);
                    bit = 0;
                }
                bits.back() |= (std::uint8_t) (((value >> i) & 1) << bit);
            }
        };

        write (0x100 | (2 - 1), 9);
        for (auto k = start; k < end; ++k)
        {
            // Up for 32 frames, down for 32: values stay within -16..16, every delta within -1..1.
            const int delta = (k % 64) < 32 ? ((k % 2) == 0 ? 1 : 0) : ((k % 2) == 0 ? -1 : 0);
            write ((std::uint32_t) delta & 3u, 2);
        }

        out.push_back ((std::uint8_t) (bits.size() & 255));
        out.push_back ((std::uint8_t) (bits.size() >> 8));
        out.insert (out.end(), bits.begin(), bits.end());
    }
    return out;
}

/** The IT header as the fixture builder writes it, for `orders`, `samples` and `patterns`, with
    no instruments; the tables follow, zeroed. */
inline ModuleFixtureBytes itHeader (int samples, int patterns)
{
    ModuleFixtureBytes m;
    m.text ("IMPM", 4).text ("shared body", 26).zeros (2)
     .u16 (1).u16 (0).u16 (samples).u16 (patterns).u16 (0x0214).u16 (0x0214)
     .u16 (1).u16 (0).u8 (128).u8 (48).u8 (6).u8 (125).padTo (64);
    for (int c = 0; c < 64; ++c)
        m.u8 (32);
    for (int c = 0; c < 64; ++c)
        m.u8 (64);
    m.u8 (0);   // the order list: pattern 0
    m.padTo (m.size() + 4 * (size_t) samples + 4 * (size_t) patterns);
    return m;
}

/** An IT sample header at the end of `m` for a body of `frames` at `dataOffset`. */
inline size_t addItSampleHeader (ModuleFixtureBytes& m, int flags, std::uint32_t frames, std::uint32_t dataOffset, int globalVolume = 64)
{
    const size_t at = m.size();
    m.text ("IMPS", 4).text ("shared.wav", 12).u8 (0).u8 (globalVolume).u8 (flags).u8 (64).text ("one body", 26)
     .u8 (1).u8 (32).u32 (frames).u32 (0).u32 (0).u32 (8363).u32 (0).u32 (0).u32 (dataOffset).u32 (0);
    return at;
}

/** `samples` sample-table entries naming one header, whose body is `frames` of compressed audio. */
inline ModuleFixtureBytes itWithOneCompressedBody (int samples, std::uint32_t frames)
{
    auto m = itHeader (samples, 1);
    const size_t sampleTable = 192 + 1;
    const size_t patternTable = sampleTable + 4 * (size_t) samples;

    const auto header = addItSampleHeader (m, 1 | 8, frames, 0);
    for (int s = 0; s < samples; ++s)
        m.put32 (sampleTable + 4 * (size_t) s, (std::uint32_t) header);

    m.put32 (patternTable, (std::uint32_t) m.size());
    const auto packed = packItPattern (64, { { 0, 0, 60, 1, -1, -1, 0 } });
    m.u16 ((int) packed.size()).u16 (64).zeros (4).add (packed);

    m.put32 (header + 72, (std::uint32_t) m.size());
    m.add (compressQuietIt8 (frames));
    return m;
}

/** `patterns` pattern-table entries naming one pattern of 64 rows whose first row sounds a note
    on the 64th channel, with one short sample to play. */
inline ModuleFixtureBytes itWithOnePatternNamedOften (int patterns)
{
    auto m = itHeader (1, patterns);
    const size_t sampleTable = 192 + 1;
    const size_t patternTable = sampleTable + 4;

    const auto header = addItSampleHeader (m, 1, 64, 0);
    m.put32 (sampleTable, (std::uint32_t) header);

    const auto at = (std::uint32_t) m.size();
    const auto packed = packItPattern (64, { { 0, 0, 60, 1, -1, -1, 0 }, { 0, 63, 60, 1, -1, -1, 0 } });
    m.u16 ((int) packed.size()).u16 (64).zeros (4).add (packed);
    for (int p = 0; p < patterns; ++p)
        m.put32 (patternTable + 4 * (size_t) p, at);

    m.put32 (header + 72, (std::uint32_t) m.size());
    for (int k = 0; k < 64; ++k)
        m.u8 ((k % 16) * 4);
    return m;
}

/** An S3M of `instruments` sampled instruments that all name the first one's body of `bytes`
    unsigned 8-bit values. */
inline ModuleFixtureBytes s3mWithOneBody (int instruments, std::uint32_t bytes)
{
    std::vector<S3mInstrumentDesc> descs ((size_t) instruments);
    descs[0].body.resize (bytes);
    for (std::uint32_t k = 0; k < bytes; ++k)
        descs[0].body[k] = (std::uint8_t) (128 + (int) (k % 64) - 32);
    for (auto& d : descs)
        d.declaredLength = bytes;

    auto m = makeS3m ({ 0 }, descs, { { { 0, 0, 0x40, 1 } } });

    const size_t instrumentTable = 96 + 1;
    auto headerAt = [&m, instrumentTable] (int i) { return 16 * (size_t) (m.b[instrumentTable + 2 * (size_t) i] | (m.b[instrumentTable + 2 * (size_t) i + 1] << 8)); };
    const auto first = headerAt (0);
    for (int i = 1; i < instruments; ++i)
        for (size_t k = 13; k < 16; ++k)
            m.put8 (headerAt (i) + k, m.b[first + k]);
    return m;
}

/** `samples` sample headers of their own, each naming 8-bit plain audio of `frames` one byte
    further into the same stretch: distinct bodies that overlap almost wholly. */
inline ModuleFixtureBytes itWithShiftedBodies (int samples, std::uint32_t frames)
{
    auto m = itHeader (samples, 1);
    const size_t sampleTable = 192 + 1;
    const size_t patternTable = sampleTable + 4 * (size_t) samples;

    std::vector<size_t> headers;
    for (int s = 0; s < samples; ++s)
    {
        headers.push_back (addItSampleHeader (m, 1, frames, 0));
        m.put32 (sampleTable + 4 * (size_t) s, (std::uint32_t) headers.back());
    }

    m.put32 (patternTable, (std::uint32_t) m.size());
    const auto packed = packItPattern (64, { { 0, 0, 60, 1, -1, -1, 0 } });
    m.u16 ((int) packed.size()).u16 (64).zeros (4).add (packed);

    const auto body = m.size();
    for (int s = 0; s < samples; ++s)
        m.put32 (headers[(size_t) s] + 72, (std::uint32_t) (body + (size_t) s));
    for (std::uint32_t k = 0; k < frames + (std::uint32_t) samples; ++k)
        m.u8 ((int) (k % 64) - 32);
    return m;
}

/** An S3M of `instruments` instruments, each naming `bytes` of audio one paragraph further into
    the same stretch. */
inline ModuleFixtureBytes s3mWithShiftedBodies (int instruments, std::uint32_t bytes)
{
    auto m = s3mWithOneBody (instruments, bytes);
    const size_t instrumentTable = 96 + 1;
    for (int i = 1; i < instruments; ++i)
    {
        const auto h = 16 * (size_t) (m.b[instrumentTable + 2 * (size_t) i] | (m.b[instrumentTable + 2 * (size_t) i + 1] << 8));
        m.put16 (h + 14, (m.b[h + 14] | (m.b[h + 15] << 8)) + i);
    }
    m.padTo (m.size() + 16 * (size_t) instruments);
    return m;
}

} // namespace sharedbody
