// Chord entry: notes typed with Shift held collect into one pending chord, written into the track's
// free lanes as one undo step when Shift comes up; the track grows lanes inside that step.
#include "ui/pattern/PatternEditor.h"

#include "edits/PatternCommands.h"
#include "edits/TrackCommands.h"
#include "edits/EditDoor.h"
#include "ui/pattern/LanePlan.h"

// Adds one typed note to the chord that commitPendingChord later writes, starting a new chord if
// none is pending. The first note fixes the row and track, so moving the cursor afterwards doesn't
// move the chord. Notes are kept in the order typed, and the result is true even for a repeated
// key.
bool PatternEditor::addToPendingChord (int keyCode, int note)
{
    if (! pendingChord)
    {
        pendingChord = true;
        chordRow = cursorRow;
        chordTrack = cursorTrack;
        chordCells.clear();
        chordKeys.clear();
    }

    // Auto-repeat, or the same key again, adds nothing.
    if (chordKeys.insert (keyCode).second)
    {
        core::NoteColumn cell;
        // Kept below 120, the range the grid treats as pitches, so a note typed past the top stays
        // a note: 125 is stored as 119.
        cell.note = (std::uint8_t) juce::jlimit (0, 119, note);
        cell.instrument = (std::uint8_t) juce::jlimit (0, 255, getCurrentInstrument());
        cell.volume = core::NoteColumn::noVolume;
        chordCells.push_back (cell);
    }
    repaint();
    return true;
}

void PatternEditor::commitPendingChord()
{
    // The pending state is reset ahead of the early return below, so a chord whose place is gone
    // can't leak into the next one. The cells are moved out, and clear() then puts the moved-from
    // vector in a known state.
    pendingChord = false;
    chordKeys.clear();
    const auto cells = std::move (chordCells);
    chordCells.clear();

    // The chord's place was fixed by its first note; if that place has gone, the chord goes too.
    const auto* pattern = getCurrentPattern();
    if (cells.empty() || pattern == nullptr || ! song.isValidTrack (chordTrack)
        || chordRow < 0 || chordRow >= pattern->getPlayLength() || chordRow >= pattern->getNumRows())
        return;

    const auto& header = song.tracks[(size_t) chordTrack];
    const int laneCount = header.noteColumns;
    const int visible = juce::jmax (1, juce::jmin ((int) header.visibleColumns, laneCount));
    const int firstColumn = song.getFirstColumnOfTrack (chordTrack);
    const int growth = juce::jmax (0, maxSongColumns - song.getTotalNoteColumns());

    const auto& row = pattern->rows[(size_t) chordRow];
    std::vector<bool> occupied ((size_t) juce::jmax (1, laneCount), false);
    for (int lane = 0; lane < (int) occupied.size(); ++lane)
    {
        const int column = firstColumn + lane;
        // Just a note makes a lane occupied. A lane holding a lone volume or effect counts as
        // free, and its cell is replaced whole if a chord note lands there.
        occupied[(size_t) lane] = column < (int) row.size() && row[(size_t) column].note != core::NoteColumn::emptyNote;
    }

    const auto plan = planLaneAssignment (occupied, laneCount, visible, (int) cells.size(), growth);

    if (plan.maxLane >= 0)
    {
        const int newLanes = juce::jmax (laneCount, plan.maxLane + 1);
        const int newVisible = juce::jmax (visible, plan.maxLane + 1);
        const bool grew = newLanes > laneCount || newVisible > visible;

        // Lanes the track grows are empty; the cells are written once the step has grown them.
        const int lastColumn = firstColumn + plan.maxLane;
        // One row from lane 0 to the highest lane used. Lanes the plan skips keep their present
        // cells, because the range edit writes the whole stretch back.
        core::PatternRow written;
        for (int lane = 0; lane <= plan.maxLane; ++lane)
        {
            const int column = firstColumn + lane;
            written.push_back (lane < laneCount && column < (int) row.size() ? row[(size_t) column] : core::NoteColumn());
        }
        for (size_t i = 0; i < cells.size(); ++i)
            if (plan.lanes[i] >= 0)
                written[(size_t) plan.lanes[i]] = cells[i];

        const int index = patternIndex, targetRow = chordRow, track = chordTrack;
        door.performBuilt ([&] (core::Song& edited) -> std::unique_ptr<commands::Command>
        {
            auto edit = [&edited, index, targetRow, firstColumn, lastColumn, written]
            {
                return std::make_unique<commands::RangeEditCommand> (edited, index, targetRow, firstColumn, targetRow,
                                                                      lastColumn, commands::CellBlock { written }, "Chord");
            };
            if (! grew)
                return edit();

            // The lane command must come first: the range edit targets columns that exist once it
            // has run, so that edit is wrapped to be built when performed.
            auto macro = std::make_unique<commands::MacroCommand> ("Chord");
            macro->add (std::make_unique<commands::SetTrackLanesCommand> (edited, track, laneCount, newLanes, visible,
                                                                          newVisible, "Chord"));
            macro->add (std::make_unique<commands::BuiltWhenPerformedCommand> (edit, "Chord"));
            return macro;
        });
        notifySongEdited();

        setFlash (chordRow, chordTrack, 0);
        // The cursor may have moved since the first note, so it goes back to the chord's row
        // before stepping on.
        cursorRow = chordRow;
        advanceByEditStep();
    }

    if (plan.notPlaced > 0)
        showStatus ("Chord: lane cap reached, " + juce::String (plan.notPlaced)
                    + (plan.notPlaced == 1 ? " note not placed" : " notes not placed"));
    repaint();
}
