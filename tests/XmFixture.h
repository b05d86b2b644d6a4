// Byte-by-byte builder of XM modules and XI instruments for the tests: packed patterns, sample
// headers, instrument bodies with their envelopes, and the module header.
#pragma once

#include "ModuleFixtureBytes.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

struct XmCell { int note = 0, instrument = 0, volume = 0, effect = 0, param = 0; };

/** One packed pattern: every row holds `channels` cells; cells not given are empty. */
inline std::vector<std::uint8_t> xmPattern (int rows, int channels, const std::map<std::pair<int, int>, XmCell>& cells,
                                            int declaredRows = -1)
{
    ModuleFixtureBytes data;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < channels; ++c)
        {
            auto found = cells.find ({ r, c });
            if (found == cells.end())
            {
                data.u8 (0x80);
                continue;
            }
            const auto& x = found->second;
            data.u8 (x.note).u8 (x.instrument).u8 (x.volume).u8 (x.effect).u8 (x.param);
        }

    ModuleFixtureBytes p;
    p.u32 (9).u8 (0).u16 (declaredRows >= 0 ? declaredRows : rows).u16 ((int) data.b.size()).add (data.b);
    return p.b;
}

struct XmSampleDesc
{
    std::string name = "smp";
    std::vector<std::uint8_t> body;     // raw delta bytes as stored in the file
    std::uint32_t declaredLength = 0xFFFFFFFF;
    std::uint32_t loopStart = 0, loopLength = 0;
    int volume = 64, finetune = 0, type = 0, panning = 128, relativeNote = 0;

    /** FastTracker 2 writes the name's length into the byte before it; others leave it at zero. */
    std::vector<std::uint8_t> header (bool nameLength = false) const
    {
        ModuleFixtureBytes h;
        h.u32 (declaredLength != 0xFFFFFFFF ? declaredLength : (std::uint32_t) body.size())
         .u32 (loopStart).u32 (loopLength).u8 (volume).u8 (finetune).u8 (type).u8 (panning).u8 (relativeNote)
         .u8 (nameLength ? (int) std::min<size_t> (name.size(), 22) : 0).text (name, 22);
        return h.b;
    }
};

struct XmInstrumentDesc
{
    std::string name;
    std::vector<XmSampleDesc> samples;
    std::array<std::uint8_t, 96> keyMap {};
    std::vector<std::pair<int, int>> volumePoints;
    int volumeType = 0, volumeSustain = 0, volumeLoopStart = 0, volumeLoopEnd = 0;
    int fadeout = 0;
    int vibratoType = 0, vibratoSweep = 0, vibratoDepth = 0, vibratoRate = 0;

    /** The body shared by XM instruments and XI files: key map to the reserved word. */
    std::vector<std::uint8_t> body() const
    {
        ModuleFixtureBytes b;
        for (auto k : keyMap) b.u8 (k);
        for (int i = 0; i < 12; ++i)
            if (i < (int) volumePoints.size()) b.u16 (volumePoints[(size_t) i].first).u16 (volumePoints[(size_t) i].second);
            else b.u32 (0);
        b.zeros (48);
        b.u8 ((int) volumePoints.size()).u8 (0).u8 (volumeSustain).u8 (volumeLoopStart).u8 (volumeLoopEnd).u8 (0).u8 (0).u8 (0)
         .u8 (volumeType).u8 (0).u8 (vibratoType).u8 (vibratoSweep).u8 (vibratoDepth).u8 (vibratoRate).u16 (fadeout).u16 (0);
        return b.b;
    }

    std::vector<std::uint8_t> xm (bool nameLengths = false) const
    {
        ModuleFixtureBytes i;
        const int headerSize = samples.empty() ? 29 : 243;
        i.u32 ((std::uint32_t) headerSize).text (name, 22).u8 (0).u16 ((int) samples.size());
        if (! samples.empty())
        {
            i.u32 (40).add (body());
            for (const auto& s : samples) i.add (s.header (nameLengths));
            for (const auto& s : samples) i.add (s.body);
        }
        return i.b;
    }

    std::vector<std::uint8_t> xi() const
    {
        ModuleFixtureBytes x;
        x.text ("Extended Instrument: ", 21).text (name, 22).u8 (0x1A).text ("FastTracker v2.00", 20).u16 (0x0102)
         .add (body()).zeros (20).u16 ((int) samples.size());
        for (const auto& s : samples) x.add (s.header());
        for (const auto& s : samples) x.add (s.body);
        return x.b;
    }
};

/** The tracker whose header bytes a module carries: the reference player plays an XM by the rules
    of the tracker it takes the file for. */
enum class XmHeaderKind
{
    fastTracker2,   // its name, the title padded with spaces, each sample name's length before it
    oldModPlug,     // FastTracker 2's name over a title padded with zeros and empty length bytes
    unknownName     // a tracker name that no player knows
};

struct XmModuleDesc
{
    XmHeaderKind kind = XmHeaderKind::oldModPlug;
    std::string name = "fixture";
    int version = 0x0104, channels = 2, speed = 6, bpm = 125;
    int flags = 1;                      // bit 0: the linear frequency table (clear: the Amiga one)
    int songLength = -1, declaredPatterns = -1, declaredInstruments = -1;
    std::vector<std::uint8_t> orders { 0 };
    std::vector<std::vector<std::uint8_t>> patterns;
    std::vector<XmInstrumentDesc> instruments;

    std::vector<std::uint8_t> build() const
    {
        ModuleFixtureBytes m;
        const bool fastTracker = kind == XmHeaderKind::fastTracker2;
        m.text ("Extended Module: ", 17).text (name + (fastTracker ? std::string (20, ' ') : std::string()), 20).u8 (0x1A)
         .text (kind == XmHeaderKind::unknownName ? "Fixture Tracker 1.0" : "FastTracker v2.00   ", 20).u16 (version)
         .u32 (276).u16 (songLength >= 0 ? songLength : (int) orders.size()).u16 (0).u16 (channels)
         .u16 (declaredPatterns >= 0 ? declaredPatterns : (int) patterns.size())
         .u16 (declaredInstruments >= 0 ? declaredInstruments : (int) instruments.size())
         .u16 (flags).u16 (speed).u16 (bpm);
        for (int i = 0; i < 256; ++i)
            m.u8 (i < (int) orders.size() ? orders[(size_t) i] : 0);
        for (const auto& p : patterns) m.add (p);
        for (const auto& i : instruments) m.add (i.xm (fastTracker));
        return m.b;
    }
};

/** Deltas that decode to the given 8-bit values. */
inline std::vector<std::uint8_t> deltas8 (const std::vector<int>& values)
{
    std::vector<std::uint8_t> out;
    int previous = 0;
    for (int v : values) { out.push_back ((std::uint8_t) (v - previous)); previous = v; }
    return out;
}
