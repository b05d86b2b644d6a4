// IT modules whose instruments all play one short sample, each instrument's keyboard naming the
// note bytes in a shuffled order: the importer makes a tuned copy of the sample for each key, all
// of them sharing the one audio body. A few hundred such instruments bring a song to the limit of
// what its file holds; a few thousand pass it from the header alone.
#pragma once

#include "ItFixture.h"

#include <algorithm>
#include <numeric>
#include <random>

namespace shuffledkeys
{

/** `instruments` instruments of 120 keys each naming sample 1 at a note of a shuffled order
    (fixed per instrument), one sample of `frames` 8-bit frames, one pattern of 64 empty rows. */
inline ModuleFixtureBytes itWithShuffledKeyboards (int instruments, int frames = 1)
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

    std::mt19937 random (7);
    desc.instruments.resize ((size_t) instruments);
    for (auto& instrument : desc.instruments)
    {
        instrument.keyboard.fill (1);
        instrument.noteBytes.resize (120);
        std::iota (instrument.noteBytes.begin(), instrument.noteBytes.end(), std::uint8_t (0));
        std::shuffle (instrument.noteBytes.begin(), instrument.noteBytes.end(), random);
    }
    return makeIt (desc);
}

} // namespace shuffledkeys
