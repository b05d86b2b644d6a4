// What every song a reader hands back must be, whatever bytes it came from: one width across its
// patterns, something to play, a sequence of real patterns, capped envelopes and finite audio.
// The fuzz targets trap when a song that came back breaks any of it.
#pragma once

#include "model/Song.h"

#include <cmath>
#include <cstddef>

inline void trapUnlessPlayable (const core::Instrument& instrument)
{
    for (const auto* envelope : { &instrument.volumeEnvelope, &instrument.panEnvelope })
        if (envelope->points.size() > (std::size_t) core::maxEnvelopePoints)
            __builtin_trap();
    for (const auto& sample : instrument.samples)
        for (auto v : sample.frames)
            if (! std::isfinite (v))
                __builtin_trap();
}

inline void trapUnlessPlayable (const core::Song& song)
{
    const auto width = (std::size_t) song.getTotalNoteColumns();
    for (const auto& pattern : song.patterns)
        for (const auto& row : pattern.rows)
            if (row.size() != width)
                __builtin_trap();
    if (song.patterns.empty() || song.sequence.empty() || song.tracks.empty())
        __builtin_trap();
    for (auto entry : song.sequence)
        if (! song.isValidPattern (entry))
            __builtin_trap();

    for (const auto& instrument : song.instruments)
        trapUnlessPlayable (instrument);
}
