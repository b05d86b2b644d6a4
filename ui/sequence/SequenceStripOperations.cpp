// The strip's edits of the arrangement: slots, loop markers and the structure of patterns, each
// worked out on a copy of the arrangement and made by the one undo step that records it, then
// handed to the editor.
#include "QuorNoteSequenceStrip.h"

#include "edits/PatternCommands.h"

namespace
{
/** Markers are slot indices: they move with the slots. -1 (no marker) never moves. */
void shiftForInsert (std::int32_t& marker, int position)
{
    // An insert at the marker's own slot pushes it along with that slot: with the marker at 3, an
    // insert at 3 gives 4, while an insert at 4 leaves it at 3.
    if (marker >= 0 && marker >= position)
        ++marker;
}

void shiftForRemove (std::int32_t& marker, int slot)
{
    if (marker < 0)
        return;
    if (marker == slot)
        marker = -1;
    else if (marker > slot)
        --marker;
}

// Works like a removal at from and an insert at to, but keeps a marker on the moved slot. From 1
// to 4, a marker at 1 becomes 4, one at 3 becomes 2 and one at 5 stays; from 4 to 1, a marker at 1
// becomes 2.
void shiftForMove (std::int32_t& marker, int from, int to)
{
    if (marker < 0)
        return;
    if (marker == from)
        marker = to;
    else if (from < to && marker > from && marker <= to)
        --marker;
    else if (from > to && marker >= to && marker < from)
        ++marker;
}
} // namespace

//============================================================================== recording
core::Song QuorNoteSequenceStrip::copyArrangement (bool withPatterns) const
{
    // Without patterns the copy's pattern list stays empty, which spares copying the notes for a
    // mere change of slots. A mutation given to applySequenceEdit must therefore leave
    // arrangement.patterns alone.
    core::Song arrangement;
    arrangement.tracks = song.tracks;   // the patterns' widths
    if (withPatterns)
        arrangement.patterns = song.patterns;
    arrangement.sequence = song.sequence;
    arrangement.seqLoopStart = song.seqLoopStart;
    arrangement.seqLoopEnd = song.seqLoopEnd;
    arrangement.loopSequence = song.loopSequence;
    return arrangement;
}

void QuorNoteSequenceStrip::applySequenceEdit (const std::function<void (core::Song& arrangement)>& mutation)
{
    // The mutation changes only the copy. song stays as it was until the edit is performed, and
    // still supplies the earlier state that the command is given.
    auto after = copyArrangement (false);
    mutation (after);

    // A marker means the range is meant to loop. The command keeps only the markers, so an undo
    // leaves the loop on.
    if (after.loopSequence && ! song.loopSequence)
        door.preview ([] (core::Song& edited) { edited.loopSequence = true; });

    door.performBuilt ([&] (core::Song& edited)
    {
        return std::make_unique<commands::SetSequenceCommand> (edited, song.sequence, song.seqLoopStart, song.seqLoopEnd,
                                                               std::move (after.sequence), after.seqLoopStart,
                                                               after.seqLoopEnd);
    });
    songChanged();
}

void QuorNoteSequenceStrip::applyStructureEdit (const std::function<void (core::Song& arrangement)>& mutation)
{
    // Only patterns, sequence and markers are handed on; a change the mutation makes to the copy's
    // tracks or loopSequence goes no further.
    auto after = copyArrangement (true);
    mutation (after);

    // A refused edit leaves the song as it was: there is nothing to hand on.
    const auto structure = [&] (core::Song& edited)
    {
        return commands::makeSetSongStructureCommand (edited, song.patterns, song.sequence, song.seqLoopStart,
                                                      song.seqLoopEnd, std::move (after.patterns),
                                                      std::move (after.sequence), after.seqLoopStart, after.seqLoopEnd);
    };
    if (door.performBuilt (structure))
        songChanged();
}

//============================================================================== slots
void QuorNoteSequenceStrip::addPatternAtEnd()
{
    if (sequenceLocked)
    {
        if (onLockedRefusal)
            onLockedRefusal ("The sequence is locked. Unlock it to add a pattern.");
        return;
    }

    if (onAddPattern)
        onAddPattern();
    clampScroll();
}

void QuorNoteSequenceStrip::insertSlot (int position, int pattern)
{
    position = juce::jlimit (0, numSlots(), position);

    applySequenceEdit ([&] (core::Song& arrangement)
    {
        arrangement.sequence.insert (arrangement.sequence.begin() + position, pattern);
        shiftForInsert (arrangement.seqLoopStart, position);
        shiftForInsert (arrangement.seqLoopEnd, position);
    });
    setCurrentSlot (position, true);
}

void QuorNoteSequenceStrip::deleteSlot (int slot)
{
    if (! isValidSlot (slot) || numSlots() < 2)
        return;

    applySequenceEdit ([&] (core::Song& arrangement)
    {
        arrangement.sequence.erase (arrangement.sequence.begin() + slot);
        shiftForRemove (arrangement.seqLoopStart, slot);
        shiftForRemove (arrangement.seqLoopEnd, slot);
    });
    // numSlots() is already the shorter count here. Deleting slot 4 of 5 selects slot 3; deleting
    // slot 1 keeps 1, which now holds what was slot 2, so the selection is made anew even though
    // its number may not have changed.
    setCurrentSlot (juce::jmin (slot, numSlots() - 1), true);
    reselectCurrentSlot();
    repaintAsync();
}

void QuorNoteSequenceStrip::copySlot (int slot)
{
    // Keeps the pattern's id and not its number, as numbers shift when patterns are removed.
    // pasteSlot turns it back into a number and does nothing if no valid pattern comes out.
    if (isValidSlot (slot))
        copiedPattern = song.getPatternId (patternOfSlot (slot));
}

void QuorNoteSequenceStrip::pasteSlot (int after)
{
    const int pattern = copiedPatternNumber();
    if (! isValidPattern (pattern))
        return;

    // Without a valid slot to follow, the paste goes to the end. The new slot plays the copied
    // pattern itself; duplicateSlot is the one that makes a new pattern.
    const int position = isValidSlot (after) ? after + 1 : numSlots();
    applySequenceEdit ([&] (core::Song& arrangement)
    {
        arrangement.sequence.insert (arrangement.sequence.begin() + position, pattern);
        shiftForInsert (arrangement.seqLoopStart, position);
        shiftForInsert (arrangement.seqLoopEnd, position);
    });
    setCurrentSlot (position, true);
}

void QuorNoteSequenceStrip::moveSlot (int from, int to)
{
    if (! isValidSlot (from))
        return;
    to = juce::jlimit (0, numSlots() - 1, to);
    if (from == to)
        return;

    applySequenceEdit ([&] (core::Song& arrangement)
    {
        auto& sequence = arrangement.sequence;
        const auto entry = sequence[(size_t) from];
        // to is the index the slot has when all is done, so nothing is adjusted after the erase:
        // with A B C D, from 0 to 2 gives B C A D.
        sequence.erase (sequence.begin() + from);
        sequence.insert (sequence.begin() + to, entry);
        shiftForMove (arrangement.seqLoopStart, from, to);
        shiftForMove (arrangement.seqLoopEnd, from, to);
    });
}

void QuorNoteSequenceStrip::previousPatternInSlot()
{
    // The step stops at pattern 0 and does not wrap round, and then no undo step is made. It acts
    // on the current slot, so callers select theirs first.
    if (! isValidSlot (currentSlot) || patternOfSlot (currentSlot) <= 0)
        return;
    const int slot = currentSlot;
    applySequenceEdit ([slot] (core::Song& arrangement) { --arrangement.sequence[(size_t) slot]; });
}

void QuorNoteSequenceStrip::nextPatternInSlot()
{
    if (! isValidSlot (currentSlot) || patternOfSlot (currentSlot) >= (int) song.patterns.size() - 1)
        return;
    const int slot = currentSlot;
    applySequenceEdit ([slot] (core::Song& arrangement) { ++arrangement.sequence[(size_t) slot]; });
}

// One body serves both markers through the member pointer. A second toggle on the same slot
// removes the marker; a toggle elsewhere moves it there. Setting a marker also turns looping on,
// while removing one leaves the loop flag as it is.
void QuorNoteSequenceStrip::toggleLoopMarker (std::int32_t core::Song::* marker, int slot)
{
    if (! isValidSlot (slot))
        return;
    applySequenceEdit ([&] (core::Song& arrangement)
    {
        if (arrangement.*marker == slot)
        {
            arrangement.*marker = -1;
        }
        else
        {
            arrangement.*marker = slot;
            arrangement.loopSequence = true;
        }
    });
}

void QuorNoteSequenceStrip::toggleLoopStart (int slot) { toggleLoopMarker (&core::Song::seqLoopStart, slot); }
void QuorNoteSequenceStrip::toggleLoopEnd (int slot)   { toggleLoopMarker (&core::Song::seqLoopEnd, slot); }

void QuorNoteSequenceStrip::clearLoopPoints()
{
    if (song.seqLoopStart < 0 && song.seqLoopEnd < 0)
        return;
    applySequenceEdit ([] (core::Song& arrangement) { arrangement.seqLoopStart = arrangement.seqLoopEnd = -1; });
}

void QuorNoteSequenceStrip::setSlotPattern (int slot, int pattern)
{
    if (! isValidSlot (slot) || ! isValidPattern (pattern) || patternOfSlot (slot) == pattern)
        return;

    // Pointing a slot at a chosen pattern keeps no undo step; the song counts as changed all the same.
    door.preview ([slot, pattern] (core::Song& edited) { edited.sequence[(size_t) slot] = pattern; });
    door.changedOutsideHistory();
    songChanged();
    stampEditFlash (slot);
    repaint();
}

//============================================================================== patterns
void QuorNoteSequenceStrip::changePatternLength (int slot, int pattern, int rows)
{
    if (! isValidPattern (pattern) || rows == patternLength (pattern))
        return;

    applyStructureEdit ([&] (core::Song& arrangement) { arrangement.setPatternLength (pattern, rows); });
    stampEditFlash (slot);
    repaint();
}

void QuorNoteSequenceStrip::rescalePattern (int pattern, int slot, bool expand)
{
    // A locked sequence keeps its patterns' lengths, whichever way the rescale was asked for.
    if (sequenceLocked || ! isValidPattern (pattern))
        return;

    // The command's flag runs the other way round, hence the negation: expand true is passed as
    // false.
    if (door.performBuilt ([&] (core::Song& edited) { return std::make_unique<commands::PatternRescaleCommand> (edited, pattern, ! expand); }))
    {
        stampEditFlash (slot);
        songChanged();
    }
    repaint();
}

void QuorNoteSequenceStrip::duplicateSlot (int slot)
{
    const int source = patternOfSlot (slot);
    if (! isValidPattern (source))
        return;

    const int position = slot + 1;
    applyStructureEdit ([&] (core::Song& arrangement)
    {
        // The pattern copy and its new slot are made in one edit, so one undo takes back both. The
        // copy is a pattern of its own, and later edits to it leave the source alone.
        const int copy = arrangement.addPatternCopy (source);
        arrangement.sequence.insert (arrangement.sequence.begin() + position, copy);
        shiftForInsert (arrangement.seqLoopStart, position);
        shiftForInsert (arrangement.seqLoopEnd, position);
    });
    setCurrentSlot (position, true);
}

void QuorNoteSequenceStrip::makeSlotUnique (int slot)
{
    const int source = patternOfSlot (slot);
    if (! isValidPattern (source))
        return;

    applyStructureEdit ([&] (core::Song& arrangement)
    {
        // Only this slot is pointed at the copy; others that play the source keep it. The number
        // of slots stays the same, so the markers need no shift.
        arrangement.sequence[(size_t) slot] = (std::int32_t) arrangement.addPatternCopy (source);
    });
}

void QuorNoteSequenceStrip::clearPattern (int pattern)
{
    if (! isValidPattern (pattern))
        return;

    applyStructureEdit ([pattern] (core::Song& arrangement)
    {
        // Rows and columns keep their number; only their contents return to the default. Each slot
        // that plays the pattern is emptied with it.
        for (auto& row : arrangement.patterns[(size_t) pattern].rows)
            std::fill (row.begin(), row.end(), core::NoteColumn {});
    });
}

void QuorNoteSequenceStrip::deletePattern (int pattern)
{
    if (! isValidPattern (pattern) || song.patterns.size() < 2)
        return;

    applyStructureEdit ([pattern] (core::Song& arrangement)
    {
        // The markers follow their slots, so none is left pointing past the shorter sequence.
        const auto before = arrangement.sequence;
        arrangement.removePattern (pattern);
        // Runs from the end, as before holds the old indices and a removal only shifts the slots
        // after it. With 2 5 2 7, pattern 2 deleted and a marker at slot 3, slot 2 brings it to 2
        // and slot 0 to 1, where the last entry now sits. Counting up, slot 0 would bring it to 2
        // and slot 2 would then wipe it.
        for (int slot = (int) before.size(); --slot >= 0;)
        {
            if (before[(size_t) slot] != pattern)
                continue;
            shiftForRemove (arrangement.seqLoopStart, slot);
            shiftForRemove (arrangement.seqLoopEnd, slot);
        }
    });
    reselectCurrentSlot();
    repaintAsync();
}

void QuorNoteSequenceStrip::renamePattern (int pattern, const juce::String& name)
{
    if (! isValidPattern (pattern))
        return;

    door.performBuilt ([&] (core::Song& edited) { return commands::makeSetPatternNameCommand (edited, pattern, name.toStdString()); });
    songChanged();
}

//============================================================================== playback and lock
void QuorNoteSequenceStrip::playFromSlot (int slot)
{
    // A slot is marked pending only while something already plays; from a standstill there is
    // nothing to wait for.
    if (playingSlot() >= 0)
        pendingSlot = slot;
    if (onPlayFromSlot)
        onPlayFromSlot (slot);
    setCurrentSlot (slot, true);
    repaint();
}

void QuorNoteSequenceStrip::queueSlot (int slot)
{
    // Unlike playFromSlot, this neither selects the slot nor asks whether anything plays.
    pendingSlot = slot;
    if (onQueueSlot)
        onQueueSlot (slot);
    repaint();
}

void QuorNoteSequenceStrip::toggleSequenceLock()
{
    const bool locked = ! sequenceLocked;
    if (onSequenceLockChanged)
        onSequenceLockChanged (locked);
    setSequenceLocked (locked);
}
