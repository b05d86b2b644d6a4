// A song made in the program (native profile) that exercises tempo, lines-per-beat and speed
// changes, slides, vibrato, arpeggio, retrigger, pattern delay, pattern loop and a break, and a
// checksum of its offline render: the render of such a song must stay bit-identical.
#pragma once

#include "EngineTestHelpers.h"
#include "TestSongs.h"

#include <cstdint>
#include <cstring>

namespace nativereference
{

inline constexpr std::int64_t frames = 44100 * 14;

inline std::uint64_t mix (std::uint64_t hash, float value) noexcept
{
    std::uint32_t bits;
    std::memcpy (&bits, &value, sizeof bits);
    for (int i = 0; i < 4; ++i)
    {
        hash ^= (bits >> (8 * i)) & 0xFF;
        hash *= 1099511628211ull;
    }
    return hash;
}

inline core::Song makeSong (core::ModuleStyle style = core::ModuleStyle::Quor)
{
    auto song = testsongs::makeSong ({ 1, 2 }, 16, 3);
    song.moduleStyle = style;
    song.bpm = 132.0;

    auto looped = enginetest::makeSample (6000);
    looped.loopType = 1;
    looped.loopStart = 1000;
    looped.loopEnd = 6000;
    song.instruments.push_back (enginetest::makeInstrument (looped));
    auto plucked = enginetest::makeSample (9000, 22050.0);
    plucked.defaultVolume = 0.8f;
    song.instruments.push_back (enginetest::makeInstrument (plucked));

    auto set = [&] (int pattern, int row, int column, int note, int instrument, int volume = 255,
                    int effect = 0, int param = 0, int effect2 = 0, int param2 = 0)
    {
        auto& c = song.patterns[(size_t) pattern].getCell (row, column);
        c.note = (std::uint8_t) note;
        c.instrument = (std::uint8_t) instrument;
        c.volume = (std::uint8_t) volume;
        c.effect = (std::uint8_t) effect;
        c.param = (std::uint8_t) param;
        c.effect2 = (std::uint8_t) effect2;
        c.param2 = (std::uint8_t) param2;
    };

    for (int r = 0; r < 16; r += 4)
        set (0, r, 0, 48 + r / 2, 1);
    set (0, 2, 1, 60, 2, 90, 0x00, 0x37);            // arpeggio
    set (0, 5, 1, 255, 0, 255, 0x0A, 0x04);          // volume slide down
    set (0, 6, 2, 67, 2, 255, 0x04, 0x46);           // vibrato
    set (0, 8, 1, 255, 0, 255, 0x0F, 0x90);          // tempo 144
    set (0, 10, 2, 72, 1, 255, 0x0E, 0x92);          // retrigger
    set (0, 12, 1, 64, 2, 255, 0x03, 0x20);          // tone portamento
    set (1, 0, 0, 55, 1, 100, 0x0F, 0x06);           // six lines per beat
    set (1, 2, 1, 62, 2, 255, 0x0E, 0x60);           // loop start
    set (1, 4, 2, 255, 0, 255, 0x01, 0x10);          // porta up
    set (1, 5, 1, 57, 2, 255, 0x0E, 0x61);           // loop once more
    set (1, 7, 0, 59, 1, 255, 0x0E, 0xE1);           // pattern delay
    set (1, 9, 2, 66, 2, 255, 0x1D, 0x04);           // four ticks per row
    set (1, 11, 1, 255, 0, 255, 0x0D, 0x02);         // break to row 2 of the next slot
    set (2, 2, 0, 50, 1, 255, 0x0F, 0x78);           // tempo 120
    set (2, 4, 1, 62, 2, 70, 0x08, 0xC0);            // pan
    set (2, 6, 2, 69, 1, 255, 0x0E, 0xC5);           // note cut
    set (2, 9, 0, 254, 0);                           // key off
    set (2, 11, 1, 64, 2);
    return song;
}

} // namespace nativereference
