// Capture: the newest take of what was played drops into the grid after the fact, at the cursor
// (merged into free lanes, or overwriting) or into a new pattern sized to the take.
#include "ui/pattern/PatternEditor.h"

#include "edits/PatternCommands.h"
#include "edits/TrackCommands.h"
#include "edits/EditDoor.h"
#include "core/CaptureSplit.h"
#include "ui/pattern/LanePlan.h"

#include <deque>
#include <limits>

namespace
{
/** Rows from the take's start, rounded with halves away from zero and held well inside int. */
int rowOffsetOf (std::int64_t position, std::int64_t t0, double samplesPerRow) noexcept
{
    // At 6000 samples per row, an event 9000 samples after t0 lies at 1.5 rows and rounds to 2.
    const double rows = std::round (((double) position - (double) t0) / samplesPerRow);
    // A NaN would pass through the limit, and casting it to int is undefined, so a non-finite
    // value becomes 1e9 instead: a row so far down that the note falls past the pattern's end.
    return (int) juce::jlimit (-1.0e9, 1.0e9, std::isfinite (rows) ? rows : 1.0e9);
}

core::NoteColumn recordedCell (const PatternEditor::CaptureNote& note, const core::NoteColumn& present)
{
    // Starts from the cell already there, so fields not set below keep their values.
    auto cell = present;
    // Out-of-range notes are pulled to the nearest end: 125 is written as 119.
    cell.note = (std::uint8_t) juce::jlimit (0, 119, note.note);
    // Cells hold the instrument one higher than the note does: instrument 3 is stored as 4, and -1
    // as 0, the value a key-off cell carries.
    cell.instrument = (std::uint8_t) juce::jlimit (0, 254, note.instrument + 1);
    cell.volume = velocityToVolume (note.velocity);
    return cell;
}

core::NoteColumn keyOffCell (const core::NoteColumn& present)
{
    auto cell = present;
    cell.note = core::NoteColumn::keyOff;
    cell.instrument = 0;
    cell.volume = core::NoteColumn::noVolume;
    return cell;
}

juce::String droppedSuffix (int dropped)
{
    return dropped > 0 ? " (" + juce::String (dropped) + " dropped)" : juce::String();
}
} // namespace

//============================================================================== The take
std::vector<PatternEditor::CaptureNote> PatternEditor::buildLastTake (const std::vector<CaptureEvent>& events,
                                                                      double samplesPerRow, std::uint64_t gapSamples,
                                                                      int quantize)
{
    std::vector<CaptureNote> notes;
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // values.
    if (! (samplesPerRow > 0.0) || ! std::isfinite (samplesPerRow))
        return notes;

    // The newest take is the first of the buffer's takes: the same cut as the flyout's list.
    const auto takes = quornote::splitCaptureTakesByGap (events, samplesPerRow, gapSamples);
    if (takes.empty())
        return notes;

    const auto takeStart = (size_t) takes.front().firstEvent;
    const auto t0 = events[takeStart].position;
    std::map<int, std::deque<size_t>> open;   // note number -> its unclosed notes, oldest first

    // The newest take reaches to the end of the buffer, so everything from its first event on
    // belongs to it and no end index is needed.
    for (size_t i = takeStart; i < events.size(); ++i)
    {
        const auto& e = events[i];
        // Entries with a negative note number are skipped only here; the split into takes above
        // still sees them.
        if (e.note < 0)
            continue;

        const int offset = juce::jmax (0, rowOffsetOf (e.position, t0, samplesPerRow));
        if (e.isNoteOn)
        {
            int start = offset;
            // Only the start is snapped, to the nearest multiple: with a quantize of 4, rows 3 and
            // 5 both become 4, while row 1 becomes 0. Release rows stay as played.
            if (quantize >= 2)
                start = quantize * (int) std::round ((double) start / (double) quantize);
            // The length begins at 1 and stays 1 for a note whose release is not in the buffer.
            notes.push_back ({ e.note, e.velocity, e.instrument, start, 1 });
            open[e.note].push_back (notes.size() - 1);
        }
        else if (auto found = open.find (e.note); found != open.end() && ! found->second.empty())
        {
            // The oldest open note of the key is closed first, so repeated strikes of one key end
            // in the order they began. `open` stores indices because push_back can move the notes
            // in memory.
            auto& closed = notes[found->second.front()];
            found->second.pop_front();
            // Measured from the snapped start: a note moved from row 3 to 4 and released at row 4
            // would get 0, so it is raised to 1. An unsnapped note from row 2 to row 6 gets 4.
            closed.length = juce::jmax (1, offset - closed.startRow);
        }
    }
    return notes;
}

//============================================================================== Capture
void PatternEditor::captureToPattern (const std::vector<CaptureEvent>& events, double sampleRate, bool toNewPattern,
                                      bool overwrite, int splitBeats)
{
    if (! song.isValidPattern (patternIndex))
        return;

    // A tempo or lpb that can't be used falls back to 120 or 4. At 48000 samples per second those
    // give 48000 * 60 / (120 * 4) = 6000 samples per row.
    const double tempo = song.bpm > 0.0 ? song.bpm : 120.0;
    const int lpb = song.lpb < 1 ? 4 : (int) song.lpb;
    const double samplesPerRow = sampleRate * 60.0 / (tempo * lpb);
    if (! (sampleRate > 0.0) || ! (samplesPerRow > 0.0) || ! std::isfinite (samplesPerRow))
    {
        showStatus ("Capture: nothing played yet");
        return;
    }

    const auto notes = buildLastTake (events, samplesPerRow, quornote::captureSplitGapSamples (sampleRate, tempo, splitBeats),
                                      recordQuantize);
    if (notes.empty())
    {
        showStatus ("Capture: nothing played yet");
        return;
    }
    if (song.tracks.empty())
    {
        showStatus ("Capture: nothing to place at the cursor");
        return;
    }

    // The limit needs at least one track to be a valid range, which is why an empty track list is
    // turned away first.
    const int track = juce::jlimit (0, (int) song.tracks.size() - 1, cursorTrack);
    if (toNewPattern)
        captureIntoNewPattern (notes, track, lpb);
    else
        captureAtCursor (notes, track, overwrite);
}

void PatternEditor::captureAtCursor (const std::vector<CaptureNote>& notes, int track, bool overwrite)
{
    const auto& current = song.patterns[(size_t) patternIndex];
    // Taking the smaller count keeps notes out of rows that don't play and keeps every row index
    // inside the pattern's storage.
    const int rows = juce::jmin (current.getPlayLength(), current.getNumRows());
    if (rows < 1)
        return;

    // Planning changes only laneCount and visible. The old values stay for reading the song as it
    // is now and for deciding whether the edit needs a step that changes the track's lanes.
    const int oldLanes = song.tracks[(size_t) track].noteColumns;
    const int oldVisible = getVisibleLaneCount (track);
    int laneCount = oldLanes;
    int visible = oldVisible;
    const int baseRow = juce::jlimit (0, rows - 1, cursorRow);
    const int firstColumn = song.getFirstColumnOfTrack (track);

    // The notes of each target row, in capture order; notes past the pattern are dropped.
    std::map<int, std::vector<size_t>> byRow;
    int dropped = 0;
    for (size_t i = 0; i < notes.size(); ++i)
    {
        const auto row = (std::int64_t) baseRow + notes[i].startRow;
        if (row >= rows)
            ++dropped;
        else
            byRow[(int) row].push_back (i);
    }

    // The song is left alone until the edit is performed: lanes the plan grows are empty here,
    // as they will be once the edit's step has grown them.
    const auto presentCell = [&] (int row, int lane) -> core::NoteColumn
    {
        // Without the lane test, a grown lane would read the next track: if this track has 2 lanes
        // from column 4, lane 2 would be column 6, which is not its own yet.
        const auto& cells = current.rows[(size_t) row];
        const int column = firstColumn + lane;
        return lane < oldLanes && column < (int) cells.size() ? cells[(size_t) column] : core::NoteColumn();
    };

    // The key order is relied on below: the last key of a row is its highest written lane.
    std::map<int, std::map<int, core::NoteColumn>> pending;   // row -> lane -> the cell it becomes
    std::vector<std::pair<int, std::int64_t>> heldLanes;       // lane, the row its note ends at
    int placed = 0, overwritten = 0, maxPlacedRow = baseRow;

    const auto place = [&] (const CaptureNote& note, int row, int lane)
    {
        const auto present = presentCell (row, lane);
        // Only notes below the key-off value count as overwritten; a key-off in the way does not.
        if (overwrite && present.note < core::NoteColumn::keyOff)
            ++overwritten;
        // A plain assignment, so with recordPoly off a key-off that an earlier note left in this
        // cell gives way to the new note.
        pending[row][lane] = recordedCell (note, present);
        heldLanes.emplace_back (lane, (std::int64_t) row + note.length);
        ++placed;
        maxPlacedRow = juce::jmax (maxPlacedRow, row);

        const auto offRow = (std::int64_t) row + note.length;
        // A note that rings past the last row gets no key-off.
        if (midiNoteOff && note.length != 0 && offRow < rows)
        {
            auto& offCells = pending[(int) offRow];
            // A key-off is written only where nothing is pending and the song's cell is empty,
            // even when overwriting, so it never replaces a note.
            if (offCells.count (lane) == 0)
            {
                const auto offPresent = presentCell ((int) offRow, lane);
                if (offPresent.note == core::NoteColumn::emptyNote)
                    offCells[lane] = keyOffCell (offPresent);
            }
        }
    };

    // Rows must go from top to bottom: the held lanes and pending key-offs of earlier rows decide
    // which lanes are free further down.
    for (const auto& [row, indices] : byRow)
    {
        if (! recordPoly)
        {
            // One voice only: the last note struck in the row wins, at the cursor's lane. Three
            // notes in a row write one and count two as dropped.
            place (notes[indices.back()], row, juce::jlimit (0, visible - 1, cursorLane));
            dropped += (int) indices.size() - 1;
            continue;
        }

        std::vector<bool> occupied ((size_t) juce::jmax (1, laneCount), false);
        // Looking the row up adds an empty entry when it has none; if no note then finds a lane,
        // the entry stays empty and the write-out below skips it.
        const auto& rowPending = pending[row];
        for (int lane = 0; lane < (int) occupied.size(); ++lane)
        {
            // Lanes before the cursor's count as taken, so a chord fills from the cursor's lane
            // onwards. Pending cells count even when overwriting, because they belong to this same
            // take.
            bool taken = lane < cursorLane || rowPending.count (lane) != 0;
            if (! overwrite && lane < laneCount)
                taken = taken || presentCell (row, lane).note != core::NoteColumn::emptyNote;
            occupied[(size_t) lane] = taken;
        }
        // A note at row 4 with length 3 holds its lane through row 6. At row 7 the hold is over,
        // but if its key-off is pending there the lane is still taken for that row.
        for (const auto& [lane, endRow] : heldLanes)
            if (endRow > row && lane < (int) occupied.size())
                occupied[(size_t) lane] = true;

        // The song does not know about lanes planned so far, so they are added by hand: with 20
        // columns in the song and this track planned from 1 lane to 3, 22 are counted as used.
        const int growth = juce::jmax (0, maxSongColumns - (song.getTotalNoteColumns() + laneCount - oldLanes));
        const auto plan = planLaneAssignment (occupied, laneCount, visible, (int) indices.size(), growth);
        // The grown count carries over to the following rows, so a lane added for one chord is
        // open to later ones without using up more of the song's allowance.
        if (plan.newLaneCount > laneCount)
            laneCount = juce::jlimit (1, core::Song::maxNoteColumns, plan.newLaneCount);
        if (plan.newVisibleCount > visible)
            visible = juce::jmax (1, juce::jmin (laneCount, plan.newVisibleCount));

        for (size_t k = 0; k < indices.size(); ++k)
        {
            // A note is dropped when the plan found no lane for it, or when its lane lies beyond
            // the count as limited above.
            const int lane = k < plan.lanes.size() ? plan.lanes[k] : -1;
            if (lane >= 0 && lane < laneCount)
                place (notes[indices[k]], row, lane);
            else
                ++dropped;
        }
    }

    // Returns before any edit, so a take that fits nowhere leaves no undo step behind.
    if (placed == 0)
    {
        showStatus ("Capture: nothing to place at the cursor");
        return;
    }

    // Each written row: its cells from the track's first lane up to the last one written.
    std::vector<std::pair<int, core::PatternRow>> writtenRows;
    for (const auto& [row, cells] : pending)
    {
        if (cells.empty())
            continue;
        // The edit takes one unbroken block, so gaps are filled with the present cells: with lanes
        // 1 and 3 pending, lanes 0 to 3 are written and 0 and 2 get back what they had.
        const int lastLane = cells.rbegin()->first;
        core::PatternRow written;
        for (int lane = 0; lane <= lastLane; ++lane)
        {
            const auto found = cells.find (lane);
            written.push_back (found != cells.end() ? found->second : presentCell (row, lane));
        }
        writtenRows.emplace_back (row, std::move (written));
    }

    // A local copy lets the builder below keep its target pattern even if patternIndex changes
    // later.
    const int index = patternIndex;
    door.performBuilt ([&] (core::Song& edited)
    {
        auto macro = std::make_unique<commands::MacroCommand> ("Capture");
        // Growing the track has to come first in the macro, since the cell edits may address
        // columns that this step creates.
        if (laneCount != oldLanes || visible != oldVisible)
            macro->add (std::make_unique<commands::SetTrackLanesCommand> (edited, track, oldLanes, laneCount, oldVisible,
                                                                          visible, "Capture"));
        // The cell edits are built only when this step is performed, after the lanes have grown,
        // so they meet the pattern at its final width. The rows are captured by copy so the
        // builder does not refer to this function's locals.
        macro->add (std::make_unique<commands::BuiltWhenPerformedCommand> (
            [&edited, index, firstColumn, writtenRows]
            {
                auto cellEdits = std::make_unique<commands::MacroCommand> ("Capture");
                for (const auto& [row, written] : writtenRows)
                    cellEdits->add (std::make_unique<commands::RangeEditCommand> (edited, index, row, firstColumn, row,
                                                                                  firstColumn + (int) written.size() - 1,
                                                                                  commands::CellBlock { written }, "Capture"));
                return cellEdits;
            },
            "Capture"));
        return macro;
    });
    notifySongEdited();
    setFlash (baseRow, track, 0);

    juce::String message;
    if (overwrite && overwritten > 0)
    {
        message = "Overwrote " + juce::String (overwritten) + ", wrote " + juce::String (placed)
                  + (placed == 1 ? " note - Ctrl+Z undoes" : " notes - Ctrl+Z undoes");
    }
    else
    {
        // Counts both ends: from base row 8 to a last note on row 11 is 4 lines.
        const int span = maxPlacedRow - baseRow + 1;
        message = "Captured " + juce::String (placed) + (placed == 1 ? " note over " : " notes over ")
                  + juce::String (span) + (span == 1 ? " line" : " lines");
    }
    message += droppedSuffix (dropped);

    if (showMessage)
        showMessage (message);
    else
        showStatus (message);
    repaint();
}

void PatternEditor::captureIntoNewPattern (const std::vector<CaptureNote>& notes, int track, int lpb)
{
    constexpr int maxCaptureRows = 512;
    int maxRow = 0;
    for (const auto& note : notes)
        maxRow = juce::jmax (maxRow, note.startRow);

    // The length is whole groups of 4 * lpb rows, enough to hold the last start. With an lpb of 4,
    // a last start on row 15 gives 16 rows and one on row 16 gives 32. Releases don't lengthen the
    // pattern.
    const int barRows = juce::jmax (1, 4 * lpb);
    const auto bars = (std::int64_t) maxRow / barRows + 1;
    const int length = (int) juce::jlimit ((std::int64_t) barRows, (std::int64_t) maxCaptureRows, bars * barRows);

    const int laneCount = song.tracks[(size_t) track].noteColumns;
    const int visible = getVisibleLaneCount (track);
    // With recordPoly off these zeros stand, and the whole take goes into the track's first lane.
    std::vector<int> lanes (notes.size(), 0);
    int newLanes = laneCount;
    if (recordPoly)
    {
        std::vector<TimedNote> timed;
        // The end row is added in 64 bits and capped, so a late start plus a long length can't
        // overflow.
        for (const auto& note : notes)
            timed.push_back ({ note.startRow, (std::int32_t) juce::jmin ((std::int64_t) std::numeric_limits<int>::max(),
                                                                         (std::int64_t) note.startRow + note.length) });
        const int growth = juce::jmax (0, maxSongColumns - song.getTotalNoteColumns());
        // Nothing is occupied in a new pattern, so lanes are handed out from 0, whatever lane the
        // cursor is on, and are reused as notes end.
        const auto plan = planTimedLaneAssignment (timed, laneCount, visible, growth, {});
        for (size_t i = 0; i < notes.size(); ++i)
            lanes[i] = i < plan.lanes.size() ? plan.lanes[i] : -1;
        newLanes = juce::jmax (laneCount, (int) plan.newLaneCount);
    }
    const int newVisible = juce::jmax (visible, newLanes);

    // The new pattern is made as wide as the grown track leaves the song; the edit's step grows
    // the track before it adds the pattern.
    const int grownLanes = juce::jlimit (1, core::Song::maxNoteColumns, newLanes);
    // In a song of 12 columns, a track growing from 2 lanes to 4 makes the pattern 14 columns
    // wide.
    core::Pattern pattern (juce::jlimit (0, core::maxPatternRows, length),
                           song.getTotalNoteColumns() + (newLanes > laneCount ? grownLanes - laneCount : 0));
    const int firstColumn = song.getFirstColumnOfTrack (track);
    const int patternRows = pattern.getNumRows();

    int placed = 0, dropped = 0;
    // Key-offs wait until all notes are in. If one note ends at row 4 and another starts there in
    // the same lane, the second note's cell is already filled and the key-off is left out.
    std::vector<std::pair<int, int>> keyOffs;   // row, column
    for (size_t i = 0; i < notes.size(); ++i)
    {
        const auto& note = notes[i];
        const int lane = lanes[i];
        // Leaves out notes that start past the row limit and notes the plan found no lane for.
        if (note.startRow >= patternRows || lane < 0 || lane >= newLanes)
        {
            ++dropped;
            continue;
        }
        pattern.getCell (note.startRow, firstColumn + lane) = recordedCell (note, core::NoteColumn());
        ++placed;
        const auto offRow = (std::int64_t) note.startRow + note.length;
        if (midiNoteOff && note.length != 0 && offRow < patternRows)
            keyOffs.emplace_back ((int) offRow, firstColumn + lane);
    }
    for (const auto& [row, column] : keyOffs)
        if (auto& cell = pattern.getCell (row, column); cell.note == core::NoteColumn::emptyNote)
            cell = keyOffCell (cell);

    door.performBuilt ([&] (core::Song& edited)
    {
        auto macro = std::make_unique<commands::MacroCommand> ("Capture to pattern");
        if (newLanes != laneCount || newVisible != visible)
            macro->add (std::make_unique<commands::SetTrackLanesCommand> (edited, track, laneCount, newLanes, visible,
                                                                          newVisible, "Capture"));
        macro->add (std::make_unique<commands::BuiltWhenPerformedCommand> (
            [&edited, pattern]
            {
                // Copied when the step is performed, not earlier, so the existing patterns already
                // have the lanes the previous step added.
                auto patterns = edited.patterns;
                auto sequence = edited.sequence;
                // The size before the push is the new pattern's index: with 5 patterns, the
                // sequence gets 5. Swapping these two pushes would point one past the end.
                sequence.push_back ((std::int32_t) patterns.size());
                patterns.push_back (pattern);
                return commands::makeSetSongStructureCommand (edited, edited.patterns, edited.sequence, edited.seqLoopStart,
                                                              edited.seqLoopEnd, patterns, sequence, edited.seqLoopStart,
                                                              edited.seqLoopEnd);
            },
            "Capture to pattern"));
        return macro;
    });
    notifySongEdited();

    // Called after the edit, so the last sequence entry is the one just added.
    if (onCapturedToNewPattern)
        onCapturedToNewPattern ((int) song.sequence.size() - 1);

    const auto message = "Captured " + juce::String (placed) + (placed == 1 ? " note -> new pattern (" : " notes -> new pattern (")
                         + juce::String (length) + " lines)" + droppedSuffix (dropped);
    if (showMessage)
        showMessage (message);
    else
        showStatus (message);
    repaint();
}
