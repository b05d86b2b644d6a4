/*
 * Carries out track edits on a song by index and reverses them from what each command kept. The
 * name, mute and solo flags and colour to go back to are read at construction, volume, pan and
 * lane counts are handed in, and a deletion copies the header and cells as it performs. Undo
 * expects the song as its own perform left it, with later edits undone first. An index is not tied
 * to a track, so the header writes check it again each time.
 */
#include "edits/TrackCommands.h"

#include <algorithm>

namespace commands
{

//==============================================================================
AddTrackCommand::AddTrackCommand (core::Song& s, std::string trackName)
    : song (&s), name (std::move (trackName)) {}

void AddTrackCommand::perform() { song->addTrack (name); }
void AddTrackCommand::undo()    { song->removeLastTrack(); }

//==============================================================================
InsertTrackAtCommand::InsertTrackAtCommand (core::Song& s, int i, std::string trackName)
    : song (&s), index (i), name (std::move (trackName)) {}

// The index may equal the track count: with 4 tracks, 4 is accepted and 5 is not. The flag is
// worked out at each perform, so a redo judges the song as it then stands.
void InsertTrackAtCommand::perform()
{
    // insertTrack would clamp a bad index, and undo would then remove some other track.
    inserted = index >= 0 && index <= (int) song->tracks.size();
    if (inserted)
        song->insertTrack (index, name);
}

void InsertTrackAtCommand::undo()
{
    if (inserted)
        song->removeTrack (index);
}

//==============================================================================
RemoveTrackAtCommand::RemoveTrackAtCommand (core::Song& s, int i) : song (&s), index (i) {}

void RemoveTrackAtCommand::perform()
{
    // Cleared first, so a redo turned away below can't leave the flag of an earlier perform and
    // make undo insert a track that was not taken out.
    removed = false;
    if (! song->isValidTrack (index) || song->tracks.size() < 2)
        return;

    savedTrack = song->tracks[(size_t) index];
    const int n = std::max (1, (int) savedTrack.noteColumns);
    const int first = song->getFirstColumnOfTrack (index);

    // A redo runs this again; without the clear, the cells of the earlier perform would stay in
    // front and undo would match the patterns with those.
    savedCells.clear();
    savedCells.reserve (song->patterns.size());

    for (const auto& pattern : song->patterns)
    {
        // Sized for every note column even when the pattern is narrower, so j means the same
        // column in undo. With `first` 3 and n 2, j 0 and 1 read cells 3 and 4 of each row.
        SavedColumns columns ((size_t) n);
        for (int j = 0; j < n; ++j)
        {
            if (first + j >= pattern.getNumColumns())
                continue;

            auto& column = columns[(size_t) j];
            column.reserve (pattern.rows.size());
            // A row too short for the column gives a blank cell instead of being skipped, so entry
            // r stays row r.
            for (const auto& row : pattern.rows)
                column.push_back (first + j < (int) row.size() ? row[(size_t) (first + j)] : core::NoteColumn {});
        }
        savedCells.push_back (std::move (columns));
    }

    song->removeTrack (index);
    removed = true;
}

void RemoveTrackAtCommand::undo()
{
    // The index may equal the track count here: deleting the last of 4 tracks leaves 3, and undo
    // inserts at 3.
    if (! removed || index < 0 || index > (int) song->tracks.size())
        return;

    song->insertTrack (index, savedTrack.name);
    if (savedTrack.noteColumns > 1)
        song->setNoteColumnCount (index, savedTrack.noteColumns);

    // The grid was rebuilt with the columns it could take; the header must agree with it.
    auto& track = song->tracks[(size_t) index];
    // Read before the saved header overwrites it, then put back below, so the count stays the one
    // set by the calls above.
    const auto columns = track.noteColumns;
    track = savedTrack;
    track.noteColumns = columns;
    // For example, 3 visible columns saved against 2 present become 2.
    track.visibleColumns = (std::uint8_t) std::clamp ((int) savedTrack.visibleColumns, 1, (int) columns);

    const int first = song->getFirstColumnOfTrack (index);
    // Patterns are matched by position, and rows up to the shorter side: a pattern that now has 32
    // rows takes the first 32 of 64 saved cells in a column.
    const size_t numPatterns = std::min (song->patterns.size(), savedCells.size());

    for (size_t p = 0; p < numPatterns; ++p)
    {
        auto& pattern = song->patterns[p];
        const auto& saved = savedCells[p];

        for (size_t j = 0; j < saved.size() && first + (int) j < pattern.getNumColumns(); ++j)
        {
            const size_t cell = (size_t) first + j;
            const size_t numRows = std::min (pattern.rows.size(), saved[j].size());
            for (size_t r = 0; r < numRows; ++r)
                if (cell < pattern.rows[r].size())
                    pattern.rows[r][cell] = saved[j][r];
        }
    }
}

//==============================================================================
MoveTrackCommand::MoveTrackCommand (core::Song& s, int f, int t) : song (&s), from (f), to (t) {}

void MoveTrackCommand::perform() { song->moveTrack (from, to); }
// Swapping the indexes reverses the move only if `to` is where the track stands once the move is
// done.
void MoveTrackCommand::undo()    { song->moveTrack (to, from); }

//==============================================================================
DuplicateTrackCommand::DuplicateTrackCommand (core::Song& s, int i) : song (&s), index (i) {}

void DuplicateTrackCommand::perform()
{
    duplicated = song->isValidTrack (index);
    if (duplicated)
        song->duplicateTrack (index);
}

void DuplicateTrackCommand::undo()
{
    // Without the flag an invalid index of -1 would make undo delete track 0.
    if (duplicated)
        song->removeTrack (index + 1);
}

//==============================================================================
RenameTrackCommand::RenameTrackCommand (core::Song& s, int i, std::string name)
    : song (&s), index (i), newName (std::move (name))
{
    // Read when the command is built, not when it is performed, so build it before the track is
    // renamed.
    if (song->isValidTrack (index))
        oldName = song->tracks[(size_t) index].name;
}

void RenameTrackCommand::perform()
{
    if (song->isValidTrack (index))
        song->tracks[(size_t) index].name = newName;
}

void RenameTrackCommand::undo()
{
    if (song->isValidTrack (index))
        song->tracks[(size_t) index].name = oldName;
}

std::unique_ptr<RenameTrackCommand> makeRenameTrackCommand (core::Song& song, int track, std::string newName)
{
    return std::make_unique<RenameTrackCommand> (song, track, std::move (newName));
}

//==============================================================================
SetTrackMuteSoloCommand::SetTrackMuteSoloCommand (core::Song& s, std::vector<std::uint8_t> newMute,
                                                  std::vector<std::uint8_t> newSolo)
    : song (&s), afterMute (std::move (newMute)), afterSolo (std::move (newSolo))
{
    // The state undo returns to, in track order; build the command before changing any of these
    // flags.
    beforeMute.reserve (song->tracks.size());
    beforeSolo.reserve (song->tracks.size());
    for (const auto& track : song->tracks)
    {
        beforeMute.push_back (track.muted ? 1 : 0);
        beforeSolo.push_back (track.soloed ? 1 : 0);
    }
}

void SetTrackMuteSoloCommand::apply (const std::vector<std::uint8_t>& mute, const std::vector<std::uint8_t>& solo)
{
    // Entries belong to tracks by position only, so a changed track count drops the whole edit:
    // lists of 3 entries leave a song of 4 tracks alone.
    if (mute.size() != song->tracks.size() || solo.size() != song->tracks.size())
        return;

    for (size_t i = 0; i < song->tracks.size(); ++i)
    {
        song->tracks[i].muted = mute[i] != 0;
        song->tracks[i].soloed = solo[i] != 0;
    }
}

void SetTrackMuteSoloCommand::perform() { apply (afterMute, afterSolo); }
void SetTrackMuteSoloCommand::undo()    { apply (beforeMute, beforeSolo); }

std::unique_ptr<SetTrackMuteSoloCommand> makeSetTrackMuteSoloCommand (core::Song& song, std::vector<std::uint8_t> newMute,
                                                                      std::vector<std::uint8_t> newSolo)
{
    return std::make_unique<SetTrackMuteSoloCommand> (song, std::move (newMute), std::move (newSolo));
}

//==============================================================================
SetTrackColorCommand::SetTrackColorCommand (core::Song& s, int i, std::int32_t colour)
    : song (&s), index (i), newColor (colour),
      oldColor (s.isValidTrack (i) ? s.tracks[(size_t) i].color : colour) {}

// The constructor read the old colour, or took the new one as old when the index was outside the
// song, so undo has a defined value either way.
void SetTrackColorCommand::perform()
{
    if (song->isValidTrack (index))
        song->tracks[(size_t) index].color = newColor;
}

void SetTrackColorCommand::undo()
{
    if (song->isValidTrack (index))
        song->tracks[(size_t) index].color = oldColor;
}

std::unique_ptr<SetTrackColorCommand> makeSetTrackColorCommand (core::Song& song, int track, std::int32_t argb)
{
    return std::make_unique<SetTrackColorCommand> (song, track, argb);
}

//==============================================================================
SetTrackVolumeCommand::SetTrackVolumeCommand (core::Song& s, int i, std::uint8_t before, std::uint8_t after)
    : song (&s), index (i), beforeVolume (before), afterVolume (after) {}

// Both volumes come from the caller and neither is read from the track, so undo returns to the
// right one even if the track already held the new volume when the command was built.
void SetTrackVolumeCommand::perform()
{
    if (song->isValidTrack (index))
        song->tracks[(size_t) index].defaultVolume = afterVolume;
}

void SetTrackVolumeCommand::undo()
{
    if (song->isValidTrack (index))
        song->tracks[(size_t) index].defaultVolume = beforeVolume;
}

//==============================================================================
SetTrackPanCommand::SetTrackPanCommand (core::Song& s, int i, float before, float after)
    : song (&s), index (i), beforePan (before), afterPan (after) {}

void SetTrackPanCommand::perform()
{
    if (song->isValidTrack (index))
        song->tracks[(size_t) index].pan = afterPan;
}

void SetTrackPanCommand::undo()
{
    if (song->isValidTrack (index))
        song->tracks[(size_t) index].pan = beforePan;
}

//==============================================================================
SetTrackLanesCommand::SetTrackLanesCommand (core::Song& s, int t, int beforeCols, int afterCols,
                                            int beforeVis, int afterVis, std::string commandName)
    : song (&s), track (t), beforeColumns (beforeCols), afterColumns (afterCols),
      beforeVisible (beforeVis), afterVisible (afterVis), name (std::move (commandName)) {}

void SetTrackLanesCommand::apply (int fromColumns, int toColumns, int visible)
{
    if (! song->isValidTrack (track))
        return;

    // Compares the two counts the command was given, not the track's present one, so a change of
    // visible columns alone leaves the grid untouched.
    if (toColumns != fromColumns)
        song->setNoteColumnCount (track, toColumns);

    // Read after the count is set, so the limit is the count the track now has: with 4 columns, a
    // wanted 6 becomes 4 and 0 becomes 1.
    auto& header = song->tracks[(size_t) track];
    header.visibleColumns = (std::uint8_t) std::min ((int) header.noteColumns, std::max (1, visible));
}

void SetTrackLanesCommand::perform() { apply (beforeColumns, afterColumns, afterVisible); }
void SetTrackLanesCommand::undo()    { apply (afterColumns, beforeColumns, beforeVisible); }

} // namespace commands
