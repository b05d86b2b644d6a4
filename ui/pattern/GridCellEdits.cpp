/*
 * Works out single-cell edits and cursor moves for the pattern grid. writeAtCursor and writeAt
 * look up the pattern by id, check the position and return a CellWrite, or nothing when the
 * position does not fit; CellWrite::makeCommand turns that into a command on the song.
 * noteEntryCell prepares the cell for an entered note. A CellWrite carries the pattern's index,
 * not its id, so make the command before patterns are moved or removed. The row functions are
 * plain arithmetic on the play length.
 */
#include "ui/pattern/GridCellEdits.h"

#include "edits/PatternCommands.h"

#include <juce_core/juce_core.h>

namespace gridedits
{
namespace
{
/** Lanes a track shows: its visible count within its note columns, at least one. */
int shownLanes (const core::Song& song, int track) noexcept
{
    if (! song.isValidTrack (track))
        return 1;
    const auto& t = song.tracks[(size_t) track];
    return juce::jmax (1, juce::jmin ((int) t.visibleColumns, (int) t.noteColumns));
}
} // namespace

std::unique_ptr<commands::Command> CellWrite::makeCommand (core::Song& edited) const
{
    return std::make_unique<commands::NoteEditCommand> (edited, pattern, row, track, cell, name, lane);
}

std::string cellEditName (int subColumn)
{
    return subColumn <= 0 ? "Edit note"
         : subColumn <= 2 ? "Edit instrument"
         : subColumn <= 4 ? "Edit volume"
                          : "Edit effect";
}

// Refuses a lane outside the track's note columns instead of moving it, but accepts hidden lanes
// and rows past the play length, which writeAt does not.
std::optional<CellWrite> writeAtCursor (const core::Song& song, core::PatternId pattern, const GridCursor& cursor,
                                        const core::NoteColumn& cell, const std::string& name)
{
    const int index = song.findPattern (pattern);
    if (index < 0)
        return std::nullopt;
    const auto& shown = song.patterns[(size_t) index];

    const int column = song.getFirstColumnOfTrack (cursor.track) + cursor.lane;
    // The tests run left to right, so the row and track are known to be valid before they index
    // rows and tracks.
    if (cursor.row < 0 || cursor.row >= shown.getNumRows() || ! song.isValidTrack (cursor.track)
        || cursor.lane < 0 || cursor.lane >= song.tracks[(size_t) cursor.track].noteColumns
        || column >= (int) shown.rows[(size_t) cursor.row].size())
        return std::nullopt;

    return CellWrite { index, cursor.row, cursor.track, cursor.lane, cell,
                       name.empty() ? cellEditName (cursor.subColumn) : name };
}

std::optional<CellWrite> writeAt (const core::Song& song, core::PatternId pattern, const core::NoteColumn& cell,
                                  int row, int track, int lane)
{
    const int index = song.findPattern (pattern);
    if (index < 0)
        return std::nullopt;
    const auto& target = song.patterns[(size_t) index];
    if (row < 0 || row >= target.getPlayLength() || row >= target.getNumRows() || track < 0 || track >= (int) song.tracks.size())
        return std::nullopt;

    // Clamps to the lanes on show: with 4 note columns and 2 visible, lane 3 becomes 1.
    lane = juce::jlimit (0, shownLanes (song, track) - 1, lane);
    if (song.getFirstColumnOfTrack (track) + lane >= (int) target.rows[(size_t) row].size())
        return std::nullopt;

    return CellWrite { index, row, track, lane, cell, "Edit note" };
}

core::NoteColumn noteEntryCell (const core::Song& song, core::PatternId pattern, const GridCursor& cursor,
                                int instrumentIndex, int note, std::uint8_t volume)
{
    // Starts from the cell under the cursor so that fields not set below survive the new note. Off
    // the grid, the default cell is used instead.
    core::NoteColumn cell;
    const int index = song.findPattern (pattern);
    if (index >= 0)
    {
        const auto& shown = song.patterns[(size_t) index];
        const int column = song.getFirstColumnOfTrack (cursor.track) + cursor.lane;
        if (cursor.row >= 0 && cursor.row < shown.getNumRows() && song.isValidTrack (cursor.track)
            && column >= 0 && column < (int) shown.rows[(size_t) cursor.row].size())
            cell = shown.getCell (cursor.row, column);
    }

    cell.note = (std::uint8_t) juce::jlimit (0, 119, note);
    // The index counts from 0 and the stored number from 1: -1 is stored as 0, 0 as 1, and 253 or
    // more as 254.
    cell.instrument = (std::uint8_t) juce::jlimit (0, 254, instrumentIndex + 1);
    cell.volume = volume;
    return cell;
}

int rowAfterEditStep (int playLength, int row, int editStep) noexcept
{
    // Wraps past the end: row 62 plus 4 in 64 lines gives 2.
    return playLength > 0 ? (row + editStep) % playLength : row;
}

int rowAfterArrow (int playLength, int row, int direction) noexcept
{
    if (playLength <= 0)
        return 0;
    // A row beyond the play length is pulled back first: with 32 lines, up from row 40 gives 31.
    if (direction < 0)
        return row <= 0 ? playLength - 1 : juce::jmin (row, playLength) - 1;
    return row >= playLength - 1 ? 0 : row + 1;
}

int pageTarget (int playLength, int row, int linesPerBeat, int pageMode, int direction) noexcept
{
    const int r = row;
    const int b = juce::jmax (1, linesPerBeat);
    int target = r;

    switch (pageMode)
    {
        case 0:
            // Up goes to the start of the current beat, or to the previous beat when already on
            // one: with 4 lines per beat, 6 goes to 4 and 4 to 0, while down takes both to 8. Bars
            // work the same way.
            target = direction < 0 ? (r % b != 0 ? r - r % b : r - b) : r + b - r % b;
            break;
        case 1:
        {
            const int bar = 4 * b;
            target = direction < 0 ? (r % bar != 0 ? r - r % bar : r - bar) : bar * (r / bar + 1);
            break;
        }
        case 2: target = r + 4 * direction; break;
        case 3: target = r + 8 * direction; break;
        case 4: target = r + 16 * direction; break;
        case 5: target = r + 32 * direction; break;
        default: return r;
    }
    // Paging stops at the ends where the arrows wrap: row 60 plus 16 in 64 lines gives 63.
    return juce::jlimit (0, juce::jmax (0, playLength - 1), target);
}
} // namespace gridedits
