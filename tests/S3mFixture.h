// Byte-by-byte builder of S3M modules for the tests: instruments, packed patterns, the header
// and its channel settings. The tests patch the bytes further where they need a damaged file.
#pragma once

#include "ModuleFixtureBytes.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Turns plain descriptions of instruments and cells into the bytes of an S3M module in one growing
// buffer. makeS3m writes the header, orders and pointer tables, reserves 80 bytes per instrument,
// then appends what packPattern makes of the patterns, and the sample bodies last. The pointers
// are file offsets divided by 16, so align16 rounds a block's start up before its pointer is
// stored. s3mPatternAt goes the other way, from built bytes to a pattern's offset.
struct S3mInstrumentDesc
{
    int type = 1;
    std::string name = "ins";
    std::vector<std::uint8_t> body;
    std::int64_t declaredLength = -1;       // -1: the body's length
    std::uint32_t loopStart = 0, loopEnd = 0, c2Rate = 8363;
    int volume = 64, flags = 0;
};

// An instrument is written only beside a note, and param only beside an effect.
struct S3mCellDesc { int row, channel, note = -1, instrument = 0, volume = -1, effect = -1, param = 0; };

inline std::vector<std::uint8_t> packPattern (const std::vector<S3mCellDesc>& cells)
{
    ModuleFixtureBytes rows;
    for (int r = 0; r < 64; ++r)
    {
        for (const auto& c : cells)
        {
            if (c.row != r)
                continue;
            // Channel 3 with a note and an effect gives 0xA3, followed by four bytes. The channel
            // must stay within 0..31 to keep off the flag bits, and a cell on channel 0 needs a
            // note, volume or effect, since a 0 here would end the row.
            const int b = c.channel | (c.note >= 0 ? 0x20 : 0) | (c.volume >= 0 ? 0x40 : 0) | (c.effect >= 0 ? 0x80 : 0);
            rows.u8 (b);
            if (c.note >= 0)   rows.u8 (c.note).u8 (c.instrument);
            if (c.volume >= 0) rows.u8 (c.volume);
            if (c.effect >= 0) rows.u8 (c.effect).u8 (c.param);
        }
        rows.u8 (0);
    }

    ModuleFixtureBytes p;
    // The length word counts its own two bytes: 64 empty rows store 66.
    p.u16 ((int) rows.size() + 2).add (rows.b);
    return p.b;
}

inline size_t align16 (size_t v) { return (v + 15) & ~size_t (15); }

inline ModuleFixtureBytes makeS3m (const std::vector<int>& orders, const std::vector<S3mInstrumentDesc>& instruments,
                            const std::vector<std::vector<S3mCellDesc>>& patterns,
                            int speed = 6, int tempo = 125, int sampleFormat = 2)
{
    ModuleFixtureBytes m;
    m.text ("S3M fixture", 28).u8 (0x1A).u8 (16).zeros (2)
     .u16 ((int) orders.size()).u16 ((int) instruments.size()).u16 ((int) patterns.size())
     .u16 (0).u16 (0x1320).u16 (sampleFormat).text ("SCRM", 4).u8 (64).u8 (speed).u8 (tempo).u8 (0xC0).padTo (64);
    for (int c = 0; c < 32; ++c)   // the tracker's usual layout: L1 R1 L2 R2 ... over 16 channels
        m.u8 (c >= 16 ? 255 : c % 2 == 0 ? c / 2 : 8 + c / 2);
    m.padTo (96);
    for (auto o : orders)
        m.u8 (o);

    // The order list is not padded, so one order puts this table at 97, an offset
    // SharedBodyFixtures.h also relies on.
    const size_t instrumentTable = m.size();
    const size_t patternTable = instrumentTable + 2 * instruments.size();
    size_t at = align16 (patternTable + 2 * patterns.size());

    std::vector<size_t> headerAt;
    for (size_t i = 0; i < instruments.size(); ++i, at += 80)
        headerAt.push_back (at);

    std::vector<std::vector<std::uint8_t>> packed;
    for (size_t j = 0; j < patterns.size(); ++j)
    {
        packed.push_back (packPattern (patterns[j]));
        m.put16 (patternTable + 2 * j, (int) (at / 16));
        m.padTo (at);
        m.b.insert (m.b.begin() + (std::ptrdiff_t) at, packed.back().begin(), packed.back().end());
        m.b.resize (at + packed.back().size());
        at = align16 (at + packed.back().size());
    }

    for (size_t i = 0; i < instruments.size(); ++i)
    {
        const auto& desc = instruments[i];
        const size_t h = headerAt[i];
        m.put16 (instrumentTable + 2 * i, (int) (h / 16));
        m.padTo (h + 80);
        m.put8 (h, desc.type);
        m.putText (h + 48, desc.name);
        m.put32 (h + 16, desc.declaredLength >= 0 ? (std::uint32_t) desc.declaredLength : (std::uint32_t) desc.body.size());
        m.put32 (h + 20, desc.loopStart);
        m.put32 (h + 24, desc.loopEnd);
        m.put8 (h + 28, desc.volume);
        m.put8 (h + 31, desc.flags);
        m.put32 (h + 32, desc.c2Rate);
        m.putText (h + 76, "SCRS");

        if (! desc.body.empty())
        {
            // Without patterns the buffer may end at this header; keeping `at` in the maximum
            // places the body behind the headers still to come.
            at = align16 (std::max (at, m.size()));
            // Sixteen bits of paragraph reach only 1 MiB, so the high byte goes separately: a body
            // at 0x110000 is paragraph 0x11000, stored as 1 and 0x1000.
            const size_t para = at / 16;
            m.put8 (h + 13, (int) (para >> 16));
            m.put16 (h + 14, (int) (para & 0xFFFF));
            m.padTo (at);
            m.add (desc.body);
            at = m.size();
        }
    }

    return m;
}

/** Where pattern j's packed data (its length word first) begins. */
inline size_t s3mPatternAt (const ModuleFixtureBytes& m, size_t j)
{
    // The counts come from the header bytes, so call this before patching them.
    const size_t orders = (size_t) (m.b[32] | (m.b[33] << 8)), instruments = (size_t) (m.b[34] | (m.b[35] << 8));
    const size_t pointerAt = 96 + orders + 2 * instruments + 2 * j;
    return 16 * (size_t) (m.b[pointerAt] | (m.b[pointerAt + 1] << 8));
}
