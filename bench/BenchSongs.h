// The song the engine benchmarks play: tracks that sound most of the time with looped samples,
// envelopes and a mix of running effects. Shared by the offline and live benchmarks.
#pragma once

#include "model/Song.h"

#include <cmath>
#include <string>

namespace bench
{

inline core::Song makeBusySong (int numTracks)
{
    core::Song song;
    for (int t = 0; t < numTracks; ++t)
        song.addTrack ("Track " + std::to_string (t + 1));
    song.addPattern (64);
    song.addPattern (64);
    song.sequence = { 0, 1, 0, 1 };

    for (int i = 0; i < 4; ++i)
    {
        core::Sample s;
        s.channels = i % 2 + 1;
        s.frames.resize ((size_t) (s.channels * 30000));
        for (size_t f = 0; f < s.frames.size(); ++f)
            s.frames.edit()[f] = 0.2f * std::sin ((0.01f + 0.007f * (float) i) * (float) f);
        s.loopType = (std::uint8_t) (i % 2 + 1);
        s.loopStart = 2000;
        s.loopEnd = 28000;

        core::Instrument inst;
        inst.samples.push_back (s);
        inst.regions.push_back ({ 0, 0, 119 });
        inst.volumeEnvelope.enabled = i >= 2;
        inst.volumeEnvelope.points = { { 0, 1.0f }, { 20, 0.7f }, { 40, 0.7f } };
        inst.volumeEnvelope.sustainEnabled = true;
        inst.volumeEnvelope.sustainPoint = 2;
        inst.fadeout = 512;
        song.instruments.push_back (inst);
    }

    // Notes every few rows with a mix of continuous effects.
    const std::uint8_t effects[][2] = { { 0x04, 0x46 }, { 0x0A, 0x02 }, { 0x00, 0x37 }, { 0x01, 0x04 },
                                        { 0x07, 0x34 }, { 0x03, 0x08 }, { 0x08, 0x40 }, { 0x0E, 0x93 } };
    for (auto& pattern : song.patterns)
        for (int row = 0; row < 64; ++row)
            for (int t = 0; t < numTracks; ++t)
            {
                auto& c = pattern.getCell (row, t);
                if ((row + t) % 4 == 0)
                {
                    c.note = (std::uint8_t) (36 + (row * 5 + t * 7) % 36);
                    c.instrument = (std::uint8_t) (1 + t % 4);
                }
                c.effect = effects[(size_t) (t % 8)][0];
                c.param = effects[(size_t) (t % 8)][1];
            }
    return song;
}

} // namespace bench
