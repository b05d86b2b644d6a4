// Checks shared by the module importer tests on songs imported from the real test-data modules:
// playable sequence, non-silent sample audio and notes in the patterns. Used by the tests only.
#pragma once

#include "model/Song.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

/** The song has tracks and patterns, a sequence of real patterns, sample audio that is not
    silent and at least one note. `label` names the module in failure messages. */
inline void expectPlayableImportedSong (const core::Song& song, const std::string& label)
{
    EXPECT_FALSE (song.tracks.empty()) << label;
    EXPECT_FALSE (song.patterns.empty()) << label;
    for (auto entry : song.sequence)
        EXPECT_TRUE (song.isValidPattern (entry)) << label;

    float peak = 0.0f;
    size_t frames = 0;
    for (const auto& instrument : song.instruments)
        for (const auto& sample : instrument.samples)
        {
            frames += sample.frames.size();
            for (auto v : sample.frames)
                peak = std::max (peak, std::abs (v));
        }
    EXPECT_GT (frames, 1000u) << label;
    EXPECT_GT (peak, 0.05f) << label;

    int notes = 0;
    for (const auto& pattern : song.patterns)
        for (const auto& row : pattern.rows)
            for (const auto& cell : row)
                notes += cell.note < 120 ? 1 : 0;
    EXPECT_GT (notes, 0) << label;
}
