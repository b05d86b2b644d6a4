// A locked sequence keeps every pattern's rows: the processor's door refuses each edit that would
// change how many rows a pattern has, whichever panel built it, and lets the rest through.
#include "core/QuorNoteAudioProcessor.h"
#include "edits/PatternCommands.h"

#include <gtest/gtest.h>

#include <functional>

namespace sequence_lock_door_test
{
namespace
{
using Build = commands::EditDoor::CommandBuilder;

// The change runs on a copy, and the command receives the song's present lists as its before state
// and the copy's as its after state, so the song itself is untouched until the command is
// performed. Only patterns, sequence and the two loop markers are carried over; a change to
// anything else in the copy is lost.
std::unique_ptr<commands::Command> withStructure (core::Song& song, const std::function<void (core::Song&)>& change)
{
    auto after = song;
    change (after);
    return commands::makeSetSongStructureCommand (song, song.patterns, song.sequence, song.seqLoopStart, song.seqLoopEnd,
                                                  after.patterns, after.sequence, after.seqLoopStart, after.seqLoopEnd);
}

// One edit and whether it alters a pattern's row count. That flag alone decides what the test
// expects, so a new case needs it set correctly.
struct LockCase
{
    const char* what;
    // A builder and not a finished command, because each case is built afresh for every processor,
    // and once more after a refusal, from the song as it is at that moment.
    Build build;
    bool changesRows;
};

// Several cases address pattern 1, so they need a song with at least two patterns; the test adds
// one of 64 rows before it performs any of them.
std::vector<LockCase> lockCases()
{
    using namespace commands;
    return {
        { "Halve the grid", [] (core::Song& s) { return std::make_unique<SongResolutionCommand> (s, true); }, true },
        { "Double the grid", [] (core::Song& s) { return std::make_unique<SongResolutionCommand> (s, false); }, true },
        { "Shrink pattern rows", [] (core::Song& s) { return std::make_unique<PatternRescaleCommand> (s, 1, true); }, true },
        { "Expand pattern rows", [] (core::Song& s) { return std::make_unique<PatternRescaleCommand> (s, 1, false); }, true },
        { "Set pattern length, longer",
          [] (core::Song& s) { return withStructure (s, [] (core::Song& a) { a.setPatternLength (1, 96); }); }, true },
        { "Set pattern length, shorter",
          [] (core::Song& s) { return withStructure (s, [] (core::Song& a) { a.setPatternLength (0, 8); }); }, true },
        { "Rows of a pattern in a macro",
          [] (core::Song& s)
          {
              // The row change comes second, behind a harmless rename. A door that judged a macro
              // by its first command, or as a whole by type, would let this one through.
              auto macro = std::make_unique<MacroCommand> ("Edit");
              macro->add (std::make_unique<SetPatternNameCommand> (s, 0, "Intro"));
              macro->add (std::make_unique<PatternRescaleCommand> (s, 0, true));
              return macro;
          },
          true },
        // Edits that keep every pattern's rows go through.
        { "Write a note",
          [] (core::Song& s)
          {
              core::NoteColumn cell;
              cell.note = 60;
              return std::make_unique<NoteEditCommand> (s, 0, 3, 0, cell, "Edit note", 0);
          },
          false },
        { "Rename a pattern", [] (core::Song& s) { return makeSetPatternNameCommand (s, 1, "Verse"); }, false },
        { "Set lines per beat", [] (core::Song& s) { return std::make_unique<SetLpbCommand> (s, s.lpb, 8); }, false },
        { "Add a pattern",
          [] (core::Song& s) { return withStructure (s, [] (core::Song& a) { a.addPattern (32); }); }, false },
    };
}

// Takes both the row count and the play length of each pattern, in order, so a change to either
// one, or to the number of patterns, makes two results differ.
std::vector<std::pair<int, int>> lengthsOf (const core::Song& song)
{
    std::vector<std::pair<int, int>> lengths;
    for (const auto& pattern : song.patterns)
        lengths.emplace_back (pattern.getNumRows(), pattern.getPlayLength());
    return lengths;
}
} // namespace

TEST (SequenceLockAtTheDoor, EveryEditOfAPatternsRowsIsRefusedWhileLocked)
{
    for (const auto& c : lockCases())
    {
        // The unlocked run proves that the refusal comes from the lock and not from a command that
        // would fail anyway.
        for (const bool locked : { true, false })
        {
            SCOPED_TRACE (std::string (c.what) + (locked ? ", locked" : ", unlocked"));
            QuorNoteAudioProcessor processor;
            // Added while the sequence is still unlocked, and before the lengths and the undo name
            // are read, so both describe the state just ahead of the edit under test.
            processor.performBuilt ([] (core::Song& s) { return withStructure (s, [] (core::Song& a) { a.addPattern (64); }); });
            processor.setSequenceLocked (locked);
            const auto before = lengthsOf (processor.getSong());
            const auto lastStep = processor.getUndoName();

            juce::String told;
            processor.onEditRefused = [&told] (const juce::String& why) { told = why; };
            const bool performed = processor.performBuilt (c.build);

            // Of the eleven cases run both ways, 22 runs in all, only the seven row changes under
            // lock are refused. The other 15 must return true.
            const bool refused = locked && c.changesRows;
            EXPECT_EQ (performed, ! refused);
            if (refused)
            {
                EXPECT_EQ (processor.getRefusal(), "The sequence is locked. Unlock it to change a pattern's rows.");
                EXPECT_EQ (told, "The sequence is locked. Unlock it to change a pattern's rows.");
                EXPECT_EQ (lengthsOf (processor.getSong()), before);
                // The name of the latest undo step is unchanged, so the refused command left no
                // step of its own on top.
                EXPECT_EQ (processor.getUndoName(), lastStep);
            }
            else if (c.changesRows)
            {
                EXPECT_NE (lengthsOf (processor.getSong()), before);
            }

            // What was refused can be done once the sequence is unlocked.
            if (refused)
            {
                // The same builder now succeeds on the same processor, so a refusal leaves nothing
                // behind that blocks a later edit.
                processor.setSequenceLocked (false);
                EXPECT_TRUE (processor.performBuilt (c.build));
                EXPECT_NE (lengthsOf (processor.getSong()), before);
            }
        }
    }
}
} // namespace sequence_lock_door_test
