// Byte-by-byte builder of IT modules for the tests: the header with its channel settings, sample
// and instrument headers, packed patterns and the sample data as stored.
#pragma once

#include "ModuleFixtureBytes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Turns plain descriptions filled in by a test into the bytes of an IT module. makeIt writes the
// header, channel settings and orders, reserves three offset tables, then appends instruments,
// sample headers, patterns and sample data, patching each block's position into its slot once it
// is known. packItPattern produces the packed bytes that an ItPatternDesc carries. Numbers are cut
// to their field's width without a check, so a test can also describe odd modules.
struct ItSampleDesc
{
    std::string name = "smp";
    int flags = 1;
    int volume = 64, convert = 1, pan = 32;
    std::int64_t length = -1;           // -1: the data's frames
    std::uint32_t loopBegin = 0, loopEnd = 0, c5Rate = 8363;
    std::vector<std::uint8_t> data;     // as stored
    bool noDataOffset = false;
    int globalVolume = 64;
};

struct ItInstrumentDesc
{
    std::string name = "ins";
    // The second byte of each key's pair: the sample number, counted from 1. It starts as all
    // zeros, so no key has a sample until the test sets one.
    std::array<std::uint8_t, 120> keyboard {};
    std::vector<std::uint8_t> noteBytes;        // the note each key plays; none given: the key's own
    int fadeout = 0, globalVolume = 128, newNoteAction = 0;
    std::vector<std::uint8_t> volumeEnvelope;   // the bytes at 0x130: flags, nodes, loop, sustain loop, nodes
};

// Rows and channels count from 0. A negative field is left out of the packed cell, while 0 is a
// real value and is written; param is written only along with an effect.
struct ItCellDesc { int row, channel, note = -1, instrument = -1, volume = -1, effect = -1, param = 0; };

/** Packs cells with a fresh mask for each, so every field is written out. */
inline std::vector<std::uint8_t> packItPattern (int rows, const std::vector<ItCellDesc>& cells)
{
    ModuleFixtureBytes data;
    // Cells may be listed in any order across rows, but within a row they keep their list order. A
    // cell whose row is outside 0 to rows - 1 is dropped silently.
    for (int r = 0; r < rows; ++r)
    {
        for (const auto& c : cells)
        {
            if (c.row != r)
                continue;
            // One bit for each field that follows, in the order the fields are written. Note 60
            // with instrument 1 on channel 0 gives mask 3 and the bytes 0x81, 3, 60, 1; the 0x80
            // in the channel byte says that a mask comes next.
            const int mask = (c.note >= 0 ? 1 : 0) | (c.instrument >= 0 ? 2 : 0) | (c.volume >= 0 ? 4 : 0) | (c.effect >= 0 ? 8 : 0);
            data.u8 ((c.channel + 1) | 0x80).u8 (mask);
            if (c.note >= 0)       data.u8 (c.note);
            if (c.instrument >= 0) data.u8 (c.instrument);
            if (c.volume >= 0)     data.u8 (c.volume);
            if (c.effect >= 0)     data.u8 (c.effect).u8 (c.param);
        }
        // A zero byte ends every row, an empty one too, or the reader would take the next row's
        // cells as part of this one.
        data.u8 (0);
    }
    return data.b;
}

struct ItPatternDesc
{
    std::vector<std::uint8_t> packed;
    int rows = 64;
    bool absent = false;
};

struct ItModuleDesc
{
    std::vector<int> orders { 0 };
    std::vector<ItInstrumentDesc> instruments;
    std::vector<ItSampleDesc> samples;
    std::vector<ItPatternDesc> patterns;
    bool instrumentMode = false;
    bool linearSlides = false;
    bool compatibleGxx = false;         // off: Gxx shares its memory with Exx and Fxx
    int compatibleWith = 0x0214, speed = 6, tempo = 125;
    int globalVolume = 128, mixingVolume = 48;
    std::vector<int> channelPans, channelVolumes;   // 32 and 64 for channels not given
};

inline ModuleFixtureBytes makeIt (const ItModuleDesc& desc)
{
    ModuleFixtureBytes m;
    m.text ("IMPM", 4).text ("IT fixture", 26).zeros (2)
     .u16 ((int) desc.orders.size()).u16 ((int) desc.instruments.size()).u16 ((int) desc.samples.size())
     .u16 ((int) desc.patterns.size()).u16 (0x0214).u16 (desc.compatibleWith)
     .u16 ((desc.instrumentMode ? 4 : 0) | (desc.linearSlides ? 8 : 0) | (desc.compatibleGxx ? 32 : 0) | 1)
     .u16 (0).u8 (desc.globalVolume).u8 (desc.mixingVolume).u8 (desc.speed).u8 (desc.tempo).padTo (64);
    for (int c = 0; c < 64; ++c)
        m.u8 (c < (int) desc.channelPans.size() ? desc.channelPans[(size_t) c] : 32);
    for (int c = 0; c < 64; ++c)
        m.u8 (c < (int) desc.channelVolumes.size() ? desc.channelVolumes[(size_t) c] : 64);
    // Orders go out exactly as given, so a test that wants an end marker lists it itself.
    for (auto o : desc.orders)
        m.u8 (o);

    // The fixed part is 64 + 64 + 64 = 192 bytes. With one order, no instruments, one sample and
    // one pattern, the tables start at 193, 193 and 197, and the first block lands at 201. The
    // padding must come before any block is appended, since block positions are taken from the
    // current size.
    const size_t instrumentTable = m.size();
    const size_t sampleTable = instrumentTable + 4 * desc.instruments.size();
    const size_t patternTable = sampleTable + 4 * desc.samples.size();
    m.padTo (patternTable + 4 * desc.patterns.size());

    for (size_t i = 0; i < desc.instruments.size(); ++i)
    {
        const size_t at = m.size();
        m.put32 (instrumentTable + 4 * i, (std::uint32_t) at);
        m.text ("IMPI", 4).padTo (at + 0x11).u8 (desc.instruments[i].newNoteAction).padTo (at + 0x14).u16 (desc.instruments[i].fadeout).padTo (at + 0x18)
         .u8 (desc.instruments[i].globalVolume).u8 (160).padTo (at + 32).text (desc.instruments[i].name, 26).padTo (at + 64);
        // Keys past the end of noteBytes play themselves: with noteBytes { 12 }, key 0 plays 12
        // and key 1 plays 1.
        for (int note = 0; note < 120; ++note)
            m.u8 ((size_t) note < desc.instruments[i].noteBytes.size() ? desc.instruments[i].noteBytes[(size_t) note] : note)
             .u8 (desc.instruments[i].keyboard[(size_t) note]);
        // The 120 pairs end at 64 + 240 = 304, or 0x130, where the envelope belongs. Padding never
        // shortens, so more than 250 envelope bytes would make the instrument longer than 554.
        m.add (desc.instruments[i].volumeEnvelope).padTo (at + 554);
    }

    std::vector<size_t> sampleHeaders;
    for (size_t i = 0; i < desc.samples.size(); ++i)
    {
        const auto& s = desc.samples[i];
        const size_t at = m.size();
        // Kept because the sample data is placed last, and its offset has to be patched into this
        // header then.
        sampleHeaders.push_back (at);
        m.put32 (sampleTable + 4 * i, (std::uint32_t) at);
        // The fallback counts bytes, which equals frames only for uncompressed 8-bit mono data;
        // other data needs length set.
        const auto frames = (std::uint32_t) (s.length >= 0 ? s.length : (std::int64_t) s.data.size());
        m.text ("IMPS", 4).text ("file", 12).u8 (0).u8 (s.globalVolume).u8 (s.flags).u8 (s.volume).text (s.name, 26)
         .u8 (s.convert).u8 (s.pan).u32 (frames).u32 (s.loopBegin).u32 (s.loopEnd).u32 (s.c5Rate)
         .u32 (0).u32 (0).u32 (0).u8 (0).u8 (0).u8 (0).u8 (0);
    }

    for (size_t i = 0; i < desc.patterns.size(); ++i)
    {
        const auto& p = desc.patterns[i];
        // The table slot keeps its zero from the padding, yet the pattern still counts in the
        // header and later patterns keep their numbers.
        if (p.absent)
            continue;
        m.put32 (patternTable + 4 * i, (std::uint32_t) m.size());
        m.u16 ((int) p.packed.size()).u16 (p.rows).zeros (4).add (p.packed);
    }

    for (size_t i = 0; i < desc.samples.size(); ++i)
    {
        // Offset 72 is the header's data pointer. With noDataOffset it stays zero, although the
        // bytes are still appended.
        if (! desc.samples[i].noDataOffset)
            m.put32 (sampleHeaders[i] + 72, (std::uint32_t) m.size());
        m.add (desc.samples[i].data);
    }

    return m;
}
