// The grid's single-cell writes decided over the song alone: which stored cell an edit at the cursor
// or at a place writes, the cell a typed note makes, and the edit that writes it; and the rows the
// cursor steps to. Used by PatternEditor.
#pragma once

#include "edits/Command.h"
#include "model/Song.h"

#include <memory>
#include <optional>
#include <string>

namespace gridedits
{
/** Where the grid's cursor stands: row, track, lane within the track, sub-column 0..10. */
struct GridCursor
{
    int row = 0;
    int track = 0;
    int lane = 0;
    int subColumn = 0;
};

/** One cell write: the pattern's number now, the place, the new cell and the step's name. */
struct CellWrite
{
    int pattern = 0;
    int row = 0;
    int track = 0;
    int lane = 0;
    core::NoteColumn cell;
    std::string name;

    /** The undoable edit of the write over the song it changes (the edit door's). */
    std::unique_ptr<commands::Command> makeCommand (core::Song& edited) const;
};

/** "Edit note", "Edit instrument", "Edit volume" or "Edit effect": a typed write's name by sub-column. */
std::string cellEditName (int subColumn);

/** The write of a cell at the cursor, named name (empty: after the cursor's sub-column); none when
    the pattern is gone or the cursor names no stored cell (a step that would change nothing). */
std::optional<CellWrite> writeAtCursor (const core::Song& song, core::PatternId pattern, const GridCursor& cursor,
                                        const core::NoteColumn& cell, const std::string& name);

/** The "Edit note" write of a cell at a row of the played rows, the lane held to the lanes the track
    shows; none when the pattern is gone or the place lies outside it. */
std::optional<CellWrite> writeAt (const core::Song& song, core::PatternId pattern, const core::NoteColumn& cell,
                                  int row, int track, int lane);

/** The cell a typed or played note writes at the cursor: the stored cell's effects kept, its note
    (held to 0..119), instrument (index + 1, held to 0..254) and volume replaced. */
core::NoteColumn noteEntryCell (const core::Song& song, core::PatternId pattern, const GridCursor& cursor,
                                int instrumentIndex, int note, std::uint8_t volume);

/** The row an entry leaves the cursor on: editStep rows down, wrapping at the play length; the row
    as it was when no row plays. */
int rowAfterEditStep (int playLength, int row, int editStep) noexcept;

/** The row Up (direction -1) or Down (+1) moves the cursor to: one row, from the first to the last
    played row and back; row 0 when no row plays. */
int rowAfterArrow (int playLength, int row, int direction) noexcept;

/** The row a page jump up (-1) or down (+1) lands on, held to the played rows: by page mode 0 the
    beat (linesPerBeat rows, at least 1), 1 the bar (four beats), 2 to 5 a fixed 4, 8, 16 or 32 rows;
    any other mode keeps the row. */
int pageTarget (int playLength, int row, int linesPerBeat, int pageMode, int direction) noexcept;
} // namespace gridedits
