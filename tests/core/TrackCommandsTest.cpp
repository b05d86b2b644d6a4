/*
 * Checks the undoable track edits against the same changes made directly on a song. One table
 * pairs a command factory with its undo name and a plain edit, and feeds the perform/undo/redo
 * check, the size check and the replay on shrunk songs. The later tests build songs by hand for
 * what the table cannot say: cells lost for good, indices with no track, and undo after the song
 * was replaced. Commands refer to the caller's Song and not to a copy, so the song must outlive
 * them and may change under them.
 */
#include "CommandCases.h"
#include "edits/TrackCommands.h"

namespace track_commands_test
{
using namespace commands;
using core::Song;
using testsongs::CommandCase;
using testsongs::filledSong;
using testsongs::invariantsHold;
using testsongs::makeSong;
using testsongs::markedCell;

namespace
{
// A row holds a label, a factory, the expected undo name and the direct edit that must give the
// same song. The factory takes the song as a parameter, so a check can build the command on a
// fresh one. The indices fit filledSong: three tracks, with track 1 the wide one of three note
// columns.
std::vector<CommandCase> trackCases()
{
    // The volume, pan and column rows pass the old value before the new one: volume goes from 90,
    // which track 1 holds in filledSong, to 64. Insert index 3 equals the track count and appends.
    return {
        { "add", [] (Song& s) { return std::make_unique<AddTrackCommand> (s, "Perc"); },
          "Add track", [] (Song& s) { s.addTrack ("Perc"); } },
        { "insert", [] (Song& s) { return std::make_unique<InsertTrackAtCommand> (s, 1, "Pad"); },
          "Insert track", [] (Song& s) { s.insertTrack (1, "Pad"); } },
        { "insert at the end", [] (Song& s) { return std::make_unique<InsertTrackAtCommand> (s, 3, "Pad"); },
          "Insert track", [] (Song& s) { s.insertTrack (3, "Pad"); } },
        { "delete the three-column track", [] (Song& s) { return std::make_unique<RemoveTrackAtCommand> (s, 1); },
          "Delete track", [] (Song& s) { s.removeTrack (1); } },
        { "delete the last track", [] (Song& s) { return std::make_unique<RemoveTrackAtCommand> (s, 2); },
          "Delete track", [] (Song& s) { s.removeTrack (2); } },
        { "move 2 to 0", [] (Song& s) { return std::make_unique<MoveTrackCommand> (s, 2, 0); },
          "Move track", [] (Song& s) { s.moveTrack (2, 0); } },
        { "move the wide track right", [] (Song& s) { return std::make_unique<MoveTrackCommand> (s, 1, 2); },
          "Move track", [] (Song& s) { s.moveTrack (1, 2); } },
        { "duplicate", [] (Song& s) { return std::make_unique<DuplicateTrackCommand> (s, 1); },
          "Duplicate track", [] (Song& s) { s.duplicateTrack (1); } },
        { "duplicate the last track", [] (Song& s) { return std::make_unique<DuplicateTrackCommand> (s, 2); },
          "Duplicate track", [] (Song& s) { s.duplicateTrack (2); } },
        { "rename", [] (Song& s) { return makeRenameTrackCommand (s, 0, "Lead"); },
          "Rename track", [] (Song& s) { s.tracks[0].name = "Lead"; } },
        { "mute / solo",
          [] (Song& s) { return makeSetTrackMuteSoloCommand (s, { 1, 0, 7 }, { 0, 1, 0 }); },
          "Mute / solo",
          [] (Song& s)
          {
              // Nonzero flags count as set, so the 7 mutes track 2 just as the 1 mutes track 0.
              // Track 0's solo flag is 0 and has no line here, which needs a starting song where
              // that track is not soloed.
              s.tracks[0].muted = true; s.tracks[1].muted = false; s.tracks[2].muted = true;
              s.tracks[1].soloed = true; s.tracks[2].soloed = false;
          } },
        { "colour", [] (Song& s) { return makeSetTrackColorCommand (s, 2, (std::int32_t) 0xff00ff00); },
          "Track colour", [] (Song& s) { s.tracks[2].color = (std::int32_t) 0xff00ff00; } },
        { "theme default colour", [] (Song& s) { return makeSetTrackColorCommand (s, 1, 0); },
          "Track colour", [] (Song& s) { s.tracks[1].color = 0; } },
        { "volume", [] (Song& s) { return std::make_unique<SetTrackVolumeCommand> (s, 1, 90, 64); },
          "Track volume", [] (Song& s) { s.tracks[1].defaultVolume = 64; } },
        { "pan", [] (Song& s) { return std::make_unique<SetTrackPanCommand> (s, 0, 0.5f, 0.25f); },
          "Track pan", [] (Song& s) { s.tracks[0].pan = 0.25f; } },
        { "more note columns",
          [] (Song& s) { return std::make_unique<SetTrackLanesCommand> (s, 0, 1, 3, 1, 2, "Add note column"); },
          "Add note column", [] (Song& s) { s.setNoteColumnCount (0, 3); s.tracks[0].visibleColumns = 2; } },
        // Fewer columns lose their cells, so its undo is not the original: see UndoOfFewerColumnsBringsThemBackEmpty.
        { "visible columns only",
          [] (Song& s) { return std::make_unique<SetTrackLanesCommand> (s, 1, 3, 3, 2, 3, "Show columns"); },
          "Show columns", [] (Song& s) { s.tracks[1].visibleColumns = 3; } },
    };
}
} // namespace

TEST (TrackCommands, PerformUndoAndRedoGiveTheEditedAndTheOriginalSong)
{
    for (const auto& c : trackCases())
        testsongs::checkPerformUndoRedo (c);
}

// A command that reports 0 bytes adds nothing to the history's byte total, so track edits do not
// use up the undo budget.
TEST (TrackCommands, ReportNoSizeToTheUndoBudget)
{
    for (const auto& c : trackCases())
    {
        auto song = filledSong();
        EXPECT_EQ (c.make (song)->getSizeInBytes(), 0u) << c.label;
    }
}

TEST (TrackCommands, ReplayedOnAShrunkSongNeitherCrashNorBreakTheGrid)
{
    testsongs::checkReplayOnShrunkSongs (trackCases());
}

// Removing the sole track leaves the song as it was, yet the command is not refused and gets its
// undo entry. Undo must then know that nothing was removed, or it would insert a second track.
TEST (TrackCommands, DeletingTheOnlyTrackIsRecordedButChangesNothing)
{
    auto song = makeSong ({ 2 }, 4, 1);
    song.patterns[0].getCell (1, 1) = markedCell (5);
    const auto original = song;

    UndoHistory history;
    history.perform (std::make_unique<RemoveTrackAtCommand> (song, 0));
    EXPECT_EQ (history.getUndoName(), "Delete track");
    EXPECT_TRUE (song == original);
    history.undo();
    EXPECT_TRUE (song == original);
}

TEST (TrackCommands, UndoingADeleteBringsBackTheHeaderAndEveryCell)
{
    auto song = filledSong();
    // Track 0 has one column, so columns 1 to 3 belong to track 1 and this cell goes with the
    // delete. Undo has to restore the stored rows past the play length too.
    song.patterns[0].getCell (7, 3) = markedCell (99); // beyond the play length of 6
    const auto original = song;

    RemoveTrackAtCommand remove (song, 1);
    remove.perform();
    ASSERT_EQ (song.tracks.size(), 2u);
    EXPECT_EQ (song.getTotalNoteColumns(), 2);

    remove.undo();
    const auto& header = song.tracks[1];
    EXPECT_EQ (header.name, "Track 2");
    EXPECT_EQ (header.defaultVolume, 90);
    EXPECT_TRUE (header.muted);
    EXPECT_EQ (header.color, (std::int32_t) 0xff112233);
    EXPECT_EQ (header.pan, 0.3f);
    EXPECT_EQ (header.foldState, 1);
    EXPECT_EQ (header.noteColumns, 3);
    EXPECT_EQ (header.visibleColumns, 2);
    EXPECT_TRUE (song == original);
}

// The command keeps the column counts but not the cells of the columns it cuts, so undo gives back
// the layout alone.
TEST (TrackCommands, UndoOfFewerColumnsBringsThemBackEmpty)
{
    auto song = filledSong();
    // Track 1 goes from 3 note columns to 1 and from 2 visible ones to 1.
    SetTrackLanesCommand lanes (song, 1, 3, 1, 2, 1, "Remove note column");
    lanes.perform();
    EXPECT_EQ (song.tracks[1].noteColumns, 1);
    EXPECT_EQ (song.getTotalNoteColumns(), 3);

    lanes.undo();
    EXPECT_EQ (song.tracks[1].noteColumns, 3);
    EXPECT_EQ (song.tracks[1].visibleColumns, 2);
    EXPECT_TRUE (invariantsHold (song));
    for (const auto& pattern : song.patterns)
        for (const auto& row : pattern.rows)
        {
            // Column 1 is the track's first and survived the cut; 2 and 3 were cut.
            EXPECT_FALSE (row[1].isEmpty());
            EXPECT_TRUE (row[2].isEmpty() && row[3].isEmpty());
        }
}

// The flag lists have four entries, but the song has five tracks by the time the command runs. On
// such a mismatch it changes nothing, rather than setting the first four.
TEST (TrackCommands, MuteSoloBuiltForOtherTracksDoesNothing)
{
    auto song = makeSong ({ 1, 1, 1, 1 }, 4, 1);
    auto command = makeSetTrackMuteSoloCommand (song, { 1, 1, 1, 1 }, { 0, 0, 0, 0 });
    song.addTrack ("Fifth");

    testsongs::checkLeavesSongAlone (*command, song);
}

TEST (TrackCommands, HeaderEditsOfAMissingTrackDoNothing)
{
    auto song = filledSong();
    const auto original = song;

    std::vector<std::unique_ptr<Command>> edits;
    for (int index : { -1, 3, 100 })
    {
        edits.push_back (makeSetTrackColorCommand (song, index, (std::int32_t) 0xff0000ff));
        edits.push_back (makeRenameTrackCommand (song, index, "Ghost"));
        edits.push_back (std::make_unique<SetTrackVolumeCommand> (song, index, 127, 3));
        edits.push_back (std::make_unique<SetTrackPanCommand> (song, index, 0.5f, 1.0f));
        edits.push_back (std::make_unique<SetTrackLanesCommand> (song, index, 1, 4, 1, 4, "Lanes"));
        edits.push_back (std::make_unique<RemoveTrackAtCommand> (song, index));
        edits.push_back (std::make_unique<DuplicateTrackCommand> (song, index));
        edits.push_back (std::make_unique<MoveTrackCommand> (song, index, 0));
    }
    // An insert may also append, so 3 would be valid here and the first index past the range is 4.
    edits.push_back (std::make_unique<InsertTrackAtCommand> (song, -1, "Ghost"));
    edits.push_back (std::make_unique<InsertTrackAtCommand> (song, 4, "Ghost"));

    for (auto& edit : edits)
    {
        SCOPED_TRACE (edit->getName());
        testsongs::checkLeavesSongAlone (*edit, song);
    }
    EXPECT_TRUE (song == original);
}

TEST (TrackCommands, DeleteUndoneAfterTheSongShrankInsertsNothingOutOfPlace)
{
    auto song = filledSong();
    UndoHistory history;
    history.perform (std::make_unique<RemoveTrackAtCommand> (song, 2));
    // Assigning puts new content into the object the command refers to, so the recorded index 2
    // now meets a song whose insert positions are 0 and 1.
    song = makeSong ({ 1 }, 2, 1);
    const auto shrunk = song;

    history.undo(); // index 2 is beyond a one-track song
    EXPECT_TRUE (song == shrunk);
}
} // namespace track_commands_test
