// Small songs and checks shared by the tests.
#pragma once

#include "model/Song.h"

#include <gtest/gtest.h>

namespace testsongs
{

/** A song with the given note-column count per track and `patternRows` rows in each of
    `numPatterns` patterns; the sequence plays every pattern once. */
inline core::Song makeSong (std::vector<int> columnsPerTrack = { 1, 1 }, int patternRows = 16, int numPatterns = 1)
{
    core::Song song;
    for (size_t t = 0; t < columnsPerTrack.size(); ++t)
    {
        song.addTrack ("Track " + std::to_string (t + 1));
        song.setNoteColumnCount ((int) t, columnsPerTrack[t]);
    }
    for (int p = 0; p < numPatterns; ++p)
    {
        song.addPattern (patternRows);
        song.sequence.push_back (p);
    }
    return song;
}

/** A cell whose note tells where it came from (row and column), for tracking moves. */
inline core::NoteColumn markedCell (int tag)
{
    core::NoteColumn c;
    c.note = (std::uint8_t) (tag % 120);
    c.instrument = (std::uint8_t) (1 + tag / 120);
    return c;
}

/** The structural invariants every operation and command must keep. */
inline ::testing::AssertionResult invariantsHold (const core::Song& song)
{
    const int width = song.getTotalNoteColumns();

    for (size_t t = 0; t < song.tracks.size(); ++t)
    {
        const auto& track = song.tracks[t];
        if (track.noteColumns < 1 || track.noteColumns > 10)
            return ::testing::AssertionFailure() << "track " << t << " has " << (int) track.noteColumns << " note columns";
        if (track.visibleColumns < 1 || track.visibleColumns > track.noteColumns)
            return ::testing::AssertionFailure() << "track " << t << " shows " << (int) track.visibleColumns << " columns";
    }

    for (size_t p = 0; p < song.patterns.size(); ++p)
    {
        const auto& pattern = song.patterns[p];
        for (size_t r = 0; r < pattern.rows.size(); ++r)
            if ((int) pattern.rows[r].size() != width)
                return ::testing::AssertionFailure() << "pattern " << p << " row " << r << " is " << pattern.rows[r].size()
                                                     << " cells wide, the tracks have " << width;
        if (pattern.playLength > (int) pattern.rows.size())
            return ::testing::AssertionFailure() << "pattern " << p << " plays " << pattern.playLength << " of "
                                                 << pattern.rows.size() << " rows";
    }

    if (! song.patterns.empty())
    {
        if (song.sequence.empty())
            return ::testing::AssertionFailure() << "empty sequence";
        for (auto entry : song.sequence)
            if (! song.isValidPattern (entry))
                return ::testing::AssertionFailure() << "sequence names pattern " << entry;
    }

    return ::testing::AssertionSuccess();
}

} // namespace testsongs
