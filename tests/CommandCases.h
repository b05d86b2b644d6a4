// Table-driven checks shared by the command tests: perform / undo / redo through a real
// UndoHistory, and replaying commands against a song that has shrunk since they were built.
#pragma once

#include "TestSongs.h"
#include "edits/UndoHistory.h"

#include <functional>
#include <memory>

namespace testsongs
{

/** One command of a table: how to build it on the song, the name it must show, and the
    change it must make, written with the song's own operations on a copy of the original. */
struct CommandCase
{
    std::string label;
    std::function<std::unique_ptr<commands::Command> (core::Song&)> make;
    std::string name;
    std::function<void (core::Song&)> expectedEdit;
};

/** Three tracks of 1, 3 and 1 note columns with headers that differ from the defaults, two
    patterns full of distinct cells (pattern 0 holds rows beyond its length), bookmarks,
    names, a sequence and a loop range. */
inline core::Song filledSong()
{
    auto song = makeSong ({ 1, 3, 1 }, 8, 2);

    auto& header = song.tracks[1];
    header.defaultVolume = 90;
    header.muted = true;
    header.color = (std::int32_t) 0xff112233;
    header.pan = 0.3f;
    header.foldState = 1;
    header.visibleColumns = 2;
    song.tracks[2].soloed = true;

    for (size_t p = 0; p < song.patterns.size(); ++p)
        for (size_t r = 0; r < song.patterns[p].rows.size(); ++r)
            for (size_t c = 0; c < song.patterns[p].rows[r].size(); ++c)
                song.patterns[p].rows[r][c] = markedCell ((int) (p * 100 + r * 10 + c));

    song.patterns[0].name = "Intro";
    song.patterns[0].playLength = 6;
    song.patterns[0].bookmarks = { { 0, "Start" }, { 3, "" }, { 5, "Drop" } };
    song.patterns[1].name = "Verse";
    song.patterns[1].bookmarks = { { 4, "Fill" } };
    song.sequence = { 0, 1, 0 };
    song.seqLoopStart = 0;
    song.seqLoopEnd = 1;
    return song;
}

/** Performs the case through a history, then undoes and redoes it. */
inline void checkPerformUndoRedo (const CommandCase& c)
{
    SCOPED_TRACE (c.label);

    auto song = filledSong();
    const auto original = song;
    auto expected = original;
    c.expectedEdit (expected);
    ASSERT_FALSE (expected == original) << "the case must change the song";

    commands::UndoHistory history;
    history.perform (c.make (song));

    EXPECT_EQ (history.getUndoName(), c.name);
    EXPECT_EQ (history.getUndoLocus(), commands::EditLocus {});
    EXPECT_TRUE (song == expected) << "perform";
    EXPECT_TRUE (invariantsHold (song));

    history.undo();
    EXPECT_TRUE (song == original) << "undo";
    EXPECT_EQ (history.getRedoName(), c.name);

    history.redo();
    EXPECT_TRUE (song == expected) << "redo";
}

/** Performs and undoes a command that must not touch the song (it no longer fits it). */
inline void checkLeavesSongAlone (commands::Command& command, const core::Song& song)
{
    const auto before = song;
    command.perform();
    EXPECT_TRUE (song == before) << "perform";
    command.undo();
    EXPECT_TRUE (song == before) << "undo";
}

/** Songs smaller than filledSong in every direction: fewer tracks, rows and patterns. */
inline std::vector<std::pair<std::string, core::Song>> shrunkSongs()
{
    return { { "one track, two rows, one pattern", makeSong ({ 1 }, 2, 1) },
             { "two narrow tracks, three one-row patterns", makeSong ({ 1, 1 }, 1, 3) },
             { "nothing at all", core::Song {} } };
}

/** Builds every command on the full song, lets the song shrink, then replays the command
    (performed before or after the shrink); nothing may crash or break the grid. */
inline void checkReplayOnShrunkSongs (const std::vector<CommandCase>& cases)
{
    for (const auto& c : cases)
    {
        for (const auto& [label, small] : shrunkSongs())
        {
            SCOPED_TRACE (c.label + " on " + label);

            {
                auto song = filledSong();
                auto command = c.make (song);
                song = small;
                command->perform();
                EXPECT_TRUE (invariantsHold (song));
                command->undo();
                EXPECT_TRUE (invariantsHold (song));
                command->perform();
                EXPECT_TRUE (invariantsHold (song));
            }
            {
                auto song = filledSong();
                commands::UndoHistory history;
                history.perform (c.make (song));
                song = small;
                history.undo();
                EXPECT_TRUE (invariantsHold (song));
                history.redo();
                EXPECT_TRUE (invariantsHold (song));
                history.undo();
                EXPECT_TRUE (invariantsHold (song));
            }
        }
    }
}

} // namespace testsongs
