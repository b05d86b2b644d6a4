// No edit makes a song that its file could not hold: the processor's door refuses it with the
// limit named, and the song as it stands saves, and travels in the session, whole.
#include "core/QuorNoteAudioProcessor.h"
#include "edits/PatternCommands.h"
#include "edits/TrackCommands.h"
#include "formats/SongFile.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

namespace song_limits_door_test
{
namespace
{
/** Patterns of the longest length across 64 tracks: two megabytes each in the reader's budget. */
core::Song longPatternSong()
{
    auto song = makeDefaultSong();
    while (song.tracks.size() < 64)
        song.addTrack ("Track");
    song.setPatternLength (0, core::maxPatternRows);
    return song;
}

std::unique_ptr<commands::Command> withPatterns (core::Song& song, int count)
{
    auto patterns = song.patterns;
    auto sequence = song.sequence;
    while ((int) patterns.size() < count)
    {
        patterns.emplace_back (core::maxPatternRows, song.getTotalNoteColumns());
        sequence.push_back ((std::int32_t) patterns.size() - 1);
    }
    return commands::makeSetSongStructureCommand (song, song.patterns, song.sequence, song.seqLoopStart, song.seqLoopEnd,
                                                  patterns, sequence, song.seqLoopStart, song.seqLoopEnd);
}
} // namespace

TEST (SongLimitsAtTheDoor, AnEditThatWouldPassTheSongFileIsRefusedAndTheSongSavesAndTravelsWhole)
{
    QuorNoteAudioProcessor processor;
    processor.setSong (longPatternSong(), false);
    juce::StringArray told;
    processor.onEditRefused = [&told] (const juce::String& why) { told.add (why); };

    // Eighty such patterns are far beyond the file: the edit changes nothing and says why.
    EXPECT_FALSE (processor.performBuilt ([] (core::Song& song) { return withPatterns (song, 80); }));
    const auto eighty = juce::String::fromUTF8 ("The song would have 80 patterns of 4,096 rows \xc3\x97 64 tracks: more than a song "
                                                "file can hold (it would need more than 128 MB to open).");
    EXPECT_EQ (juce::String (processor.getRefusal()), eighty);
    EXPECT_EQ (told, juce::StringArray { eighty });
    EXPECT_EQ (processor.getSong().patterns.size(), 1u);

    // Sixty fit; then patterns are added one at a time, as the sequence strip adds them, until
    // one is refused.
    ASSERT_TRUE (processor.performBuilt ([] (core::Song& song) { return withPatterns (song, 60); }));
    std::size_t kept = 0;
    while (processor.getSong().patterns.size() != kept && processor.getSong().patterns.size() < 80)
    {
        kept = processor.getSong().patterns.size();
        processor.appendNewPattern();
    }
    ASSERT_EQ (told.size(), 2);
    EXPECT_TRUE (told[1].startsWith ("The song would have " + juce::String ((int) kept + 1) + " patterns of 4,096 rows")) << told[1];
    EXPECT_EQ (processor.getSong().patterns.size(), kept);
    EXPECT_EQ (processor.getSong().sequence.size(), kept);

    // What it holds at the limit comes back whole from the session and from its file.
    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);
    QuorNoteAudioProcessor restored;
    restored.setStateInformation (chunk.getData(), (int) chunk.getSize());
    EXPECT_TRUE (restored.getStateRestoreProblem().isEmpty()) << restored.getStateRestoreProblem();
    EXPECT_EQ (restored.getSong().tracks, processor.getSong().tracks);
    EXPECT_TRUE (restored.getSong().patterns == processor.getSong().patterns);

    testing_support::TempFolder folder;
    juce::String error;
    ASSERT_TRUE (processor.saveSongFile (folder.file ("long.quor"), error)) << error;
    const auto reopened = formats::loadSongFile (folder.file ("long.quor"), error);
    ASSERT_NE (reopened, nullptr) << error;
    EXPECT_TRUE (reopened->patterns == processor.getSong().patterns);
    processor.onEditRefused = nullptr;
}

TEST (SongLimitsAtTheDoor, ASongThatCameInBeyondItsFileCanStillBeEditedDownToIt)
{
    // An older build may have written a file that this one would not (here: more tracks than a
    // song file keeps): every edit that does not take it further stays possible, so it can be
    // brought back within its file; one that takes it further is refused as any other.
    QuorNoteAudioProcessor processor;
    auto song = makeDefaultSong();
    while (song.tracks.size() < 66)
        song.addTrack ("Track");
    processor.setSong (std::move (song), false);

    const auto addTrack = [] (core::Song& edited) { return std::make_unique<commands::AddTrackCommand> (edited, std::string()); };
    const auto removeTrack = [] (core::Song& edited) { return std::make_unique<commands::RemoveTrackAtCommand> (edited, 0); };
    const auto renameTrack = [] (core::Song& edited)
    {
        return std::make_unique<commands::RenameTrackCommand> (edited, 0, std::string ("Kick"));
    };
    EXPECT_FALSE (processor.performBuilt (addTrack));
    EXPECT_EQ (processor.getRefusal(), "The song would have 67 tracks: more than a song file can hold (64).");
    EXPECT_EQ (processor.getSong().tracks.size(), 66u);
    EXPECT_TRUE (processor.performBuilt (renameTrack));
    EXPECT_TRUE (processor.performBuilt (removeTrack));
    EXPECT_TRUE (processor.performBuilt (removeTrack));
    EXPECT_EQ (processor.getSong().tracks.size(), 64u);

    // Once it fits, the door holds it there.
    EXPECT_FALSE (processor.performBuilt (addTrack));
    EXPECT_EQ (processor.getRefusal(), "The song would have 65 tracks: more than a song file can hold (64).");
    EXPECT_EQ (processor.getSong().tracks.size(), 64u);

    // Undone back beyond its file, it is held there again: no further, but down.
    processor.undo();
    EXPECT_EQ (processor.getSong().tracks.size(), 65u);
    EXPECT_FALSE (processor.performBuilt (addTrack));
    EXPECT_EQ (processor.getSong().tracks.size(), 65u);
    EXPECT_TRUE (processor.performBuilt (removeTrack));
    EXPECT_EQ (processor.getSong().tracks.size(), 64u);
}
} // namespace song_limits_door_test
