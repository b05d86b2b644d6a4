// IT modules whose instruments all play one short sample, each instrument's keyboard naming the
// note bytes in a shuffled order: the importer makes a tuned copy of the sample for each key, all
// of them sharing the one audio body. A few hundred such instruments bring a song to the limit of
// what its file holds; a few thousand pass it from the header alone.
#pragma once

#include "ItFixture.h"

#include <cstdint>
#include <numeric>
#include <utility>

namespace shuffledkeys
{

/** `instruments` instruments of 120 keys each naming sample 1 at a note of a shuffled order
    (fixed per instrument), one sample of `frames` 8-bit frames, one pattern of 64 empty rows. */
inline ItModuleDesc shuffledKeyboardsDesc (int instruments, int frames = 1)
{
    ItModuleDesc desc;
    desc.instrumentMode = true;
    desc.compatibleWith = 0x0214;
    ItSampleDesc sample;
    sample.data.assign ((size_t) frames, 0x10);
    desc.samples.push_back (sample);
    ItPatternDesc pattern;
    pattern.absent = true;
    desc.patterns.push_back (pattern);

    // Fisher-Yates over a plain linear congruential sequence, which fuzz/make_seeds.py repeats.
    std::uint32_t state = 7;
    desc.instruments.resize ((size_t) instruments);
    for (auto& instrument : desc.instruments)
    {
        instrument.keyboard.fill (1);
        instrument.noteBytes.resize (120);
        std::iota (instrument.noteBytes.begin(), instrument.noteBytes.end(), std::uint8_t (0));
        for (std::size_t i = 119; i > 0; --i)
        {
            state = (state * 1103515245u + 12345u) & 0x7fffffffu;
            std::swap (instrument.noteBytes[i], instrument.noteBytes[state % (i + 1)]);
        }
    }
    return desc;
}

inline ModuleFixtureBytes itWithShuffledKeyboards (int instruments, int frames = 1)
{
    return makeIt (shuffledKeyboardsDesc (instruments, frames));
}

} // namespace shuffledkeys
