// Live record: MIDI notes drained from the processor's record queue are written at the play position
// while the song plays (a whole take is one undo step, lanes planned for chords), or step-entered at
// the cursor while it is stopped.
#include "ui/pattern/PatternEditor.h"

#include "edits/PatternCommands.h"
#include "edits/TrackCommands.h"
#include "edits/EditDoor.h"
#include "ui/pattern/LanePlan.h"

namespace
{
/** Every note, note-off and lane growth of one take undoes as one step of this name. */
const std::string recordTakeName = "Record take";

/** Rows of a pattern that exist to be written: its play length, never past its stored rows. */
int writableRows (const core::Pattern& pattern) noexcept
{
    return juce::jmin (pattern.getPlayLength(), pattern.getNumRows());
}

/** The play row snapped to the record quantize (halves away from zero), held inside the rows. */
int quantizedRow (int playRow, int quantize, int rows) noexcept
{
    int row = playRow;
    if (quantize > 1)
        row = quantize * (int) std::round ((double) playRow / (double) quantize);
    return juce::jlimit (0, juce::jmax (0, rows - 1), row);
}

const core::NoteColumn* cellAt (const core::Song& song, int pattern, int row, int track, int lane)
{
    if (! song.isValidPattern (pattern) || ! song.isValidTrack (track) || lane < 0
        || lane >= song.tracks[(size_t) track].noteColumns)
        return nullptr;
    const auto& rows = song.patterns[(size_t) pattern].rows;
    const int column = song.getFirstColumnOfTrack (track) + lane;
    if (row < 0 || row >= (int) rows.size() || column >= (int) rows[(size_t) row].size())
        return nullptr;
    return &rows[(size_t) row][(size_t) column];
}
} // namespace

void PatternEditor::recordLiveNote (int note, bool isNoteOn, float velocity, int instrument, int playRow,
                                    int sequenceSlot, bool recording)
{
    if (! song.isValidPattern (patternIndex))
        return;

    if (! recording)
    {
        // The transport stopped: the take that was playing is over.
        door.endRun();
        if (isNoteOn)
        {
            if (editMode)
                writeNoteAtCursor (instrument, note, velocity);
        }
        else
        {
            heldRecordNotes.erase (note);
        }
        return;
    }

    if (! isNoteOn)
    {
        const auto held = heldRecordNotes.find (note);
        if (held == heldRecordNotes.end())
            return;
        const auto entry = held->second;
        heldRecordNotes.erase (held);

        if (! midiNoteOff || ! song.isValidPattern (entry.pattern))
            return;

        // The key-off lands in the note's own pattern, clamped to its present length. It is written
        // only after the note's row and only into an empty cell: a note-off that comes back round a
        // loop, or onto a note played meanwhile (legato), must not erase anything.
        const int offRow = quantizedRow (playRow, recordQuantize, writableRows (song.patterns[(size_t) entry.pattern]));
        const auto* present = cellAt (song, entry.pattern, offRow, entry.track, entry.lane);
        if (present == nullptr || offRow <= entry.row || present->note != core::NoteColumn::emptyNote)
            return;

        auto keyOff = *present;
        keyOff.note = core::NoteColumn::keyOff;
        keyOff.instrument = 0;
        keyOff.volume = core::NoteColumn::noVolume;
        door.performBuiltInRun ([&] (core::Song& edited)
        {
            return std::make_unique<commands::NoteEditCommand> (edited, entry.pattern, offRow, entry.track, keyOff,
                                                                "Record note-off", entry.lane);
        }, recordTakeName);
        notifySongEdited();
        if (entry.pattern == patternIndex)
            repaint();
        return;
    }

    // The pattern being played, else the one shown.
    const int sequenceLength = (int) song.sequence.size();
    const int target = sequenceSlot >= 0 && sequenceSlot < sequenceLength ? song.sequence[(size_t) sequenceSlot]
                                                                          : patternIndex;
    if (! song.isValidPattern (target) || song.tracks.empty())
        return;
    const int rows = writableRows (song.patterns[(size_t) target]);
    if (rows < 1)
        return;

    const int row = quantizedRow (playRow, recordQuantize, rows);
    const int track = juce::jlimit (0, (int) song.tracks.size() - 1, cursorTrack);
    const int laneCount = song.tracks[(size_t) track].noteColumns;
    const int visible = getVisibleLaneCount (track);
    int lane = 0;

    if (recordPoly)
    {
        const int growth = juce::jmax (0, maxSongColumns - song.getTotalNoteColumns());
        std::vector<bool> occupied ((size_t) juce::jmax (1, laneCount), false);
        for (int l = 0; l < (int) occupied.size(); ++l)
            if (const auto* c = cellAt (song, target, row, track, l))
                occupied[(size_t) l] = c->note != core::NoteColumn::emptyNote;
        // A note still sounding keeps its lane even on rows it left empty.
        for (const auto& [heldNote, entry] : heldRecordNotes)
            if (entry.pattern == target && entry.track == track && entry.lane >= 0 && entry.lane < (int) occupied.size())
                occupied[(size_t) entry.lane] = true;

        const auto plan = planLaneAssignment (occupied, laneCount, visible, 1, growth);
        if (plan.lanes.empty() || plan.lanes[0] < 0)
        {
            showStatus ("Record: lane cap reached -- note not placed");
            return;
        }
        lane = plan.lanes[0];
        if (plan.newLaneCount > laneCount || plan.newVisibleCount > visible)
            door.performBuiltInRun ([&] (core::Song& edited)
            {
                return std::make_unique<commands::SetTrackLanesCommand> (edited, track, laneCount,
                                                                         juce::jmax (laneCount, plan.newLaneCount), visible,
                                                                         juce::jmax (visible, plan.newVisibleCount),
                                                                         "Record lane");
            }, recordTakeName);
    }
    else
    {
        lane = juce::jlimit (0, visible - 1, cursorLane);
    }

    const auto* present = cellAt (song, target, row, track, lane);
    if (present == nullptr)
        return;

    auto cell = *present;
    cell.note = (std::uint8_t) juce::jlimit (0, 119, note);
    cell.instrument = (std::uint8_t) juce::jlimit (0, 254, instrument + 1);
    cell.volume = velocityToVolume (velocity);
    door.performBuiltInRun ([&] (core::Song& edited)
    {
        return std::make_unique<commands::NoteEditCommand> (edited, target, row, track, cell, "Record", lane);
    }, recordTakeName);
    notifySongEdited();

    heldRecordNotes[note] = { target, row, track, lane };

    if (target == patternIndex)
    {
        setFlash (row, track, lane);
        repaint();
    }
}
