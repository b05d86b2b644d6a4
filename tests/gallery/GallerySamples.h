// The gallery song's samples gathered into one instrument, for the sampler's pictures.
#pragma once

#include "model/Song.h"

#include <algorithm>
#include <cmath>

/** Up to `count` of the song's samples, longest first, as one instrument without zones; a
    decaying sine when the song has none. */
inline core::Instrument gatherGallerySamples (const core::Song& song, std::size_t count)
{
    core::Instrument kit;
    kit.name = "Gallery kit";
    for (const auto& instrument : song.instruments)
        for (const auto& sample : instrument.samples)
            if (sample.getNumFrames() > 64)
                kit.samples.push_back (sample);
    std::stable_sort (kit.samples.begin(), kit.samples.end(),
                      [] (const core::Sample& a, const core::Sample& b) { return a.getNumFrames() > b.getNumFrames(); });
    if (kit.samples.size() > count)
        kit.samples.resize (count);
    if (kit.samples.empty())
    {
        core::Sample sine;
        sine.name = "Sine (no samples in the song)";
        for (int i = 0; i < 20000; ++i)
            sine.frames.push_back (std::sin ((float) i * 0.05f) * (1.0f - (float) i / 20000.0f));
        kit.samples.push_back (sine);
    }
    return kit;
}
