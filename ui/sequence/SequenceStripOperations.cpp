// The strip's edits of the arrangement: slots, loop markers and the structure of patterns, each
// recorded as one undo step after the song was changed, then handed to the editor.
#include "QuorNoteSequenceStrip.h"

#include "edits/PatternCommands.h"

namespace
{
/** Markers are slot indices: they move with the slots. -1 (no marker) never moves. */
void shiftForInsert (std::int32_t& marker, int position)
{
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
void QuorNoteSequenceStrip::applySequenceEdit (const std::function<void()>& mutation)
{
    auto beforeSequence = song.sequence;
    const int beforeStart = song.seqLoopStart, beforeEnd = song.seqLoopEnd;

    mutation();

    door.perform (std::make_unique<commands::SetSequenceCommand> (song, std::move (beforeSequence), beforeStart, beforeEnd,
                                                                         song.sequence, song.seqLoopStart, song.seqLoopEnd));
    songChanged();
}

void QuorNoteSequenceStrip::applyStructureEdit (const std::function<void()>& mutation)
{
    auto beforePatterns = song.patterns;
    auto beforeSequence = song.sequence;
    const int beforeStart = song.seqLoopStart, beforeEnd = song.seqLoopEnd;

    mutation();

    // A refused edit has put the song back as it was: there is nothing to hand on.
    if (door.perform (commands::makeSetSongStructureCommand (song, std::move (beforePatterns), std::move (beforeSequence),
                                                                    beforeStart, beforeEnd, song.patterns, song.sequence,
                                                                    song.seqLoopStart, song.seqLoopEnd)))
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

    applySequenceEdit ([&]
    {
        song.sequence.insert (song.sequence.begin() + position, pattern);
        shiftForInsert (song.seqLoopStart, position);
        shiftForInsert (song.seqLoopEnd, position);
    });
    setCurrentSlot (position, true);
}

void QuorNoteSequenceStrip::deleteSlot (int slot)
{
    if (! isValidSlot (slot) || numSlots() < 2)
        return;

    applySequenceEdit ([&]
    {
        song.sequence.erase (song.sequence.begin() + slot);
        shiftForRemove (song.seqLoopStart, slot);
        shiftForRemove (song.seqLoopEnd, slot);
    });
    setCurrentSlot (juce::jmin (slot, numSlots() - 1), true);
    reselectCurrentSlot();
    repaintAsync();
}

void QuorNoteSequenceStrip::copySlot (int slot)
{
    if (isValidSlot (slot))
        copiedPattern = song.getPatternId (patternOfSlot (slot));
}

void QuorNoteSequenceStrip::pasteSlot (int after)
{
    const int pattern = copiedPatternNumber();
    if (! isValidPattern (pattern))
        return;

    const int position = isValidSlot (after) ? after + 1 : numSlots();
    applySequenceEdit ([&]
    {
        song.sequence.insert (song.sequence.begin() + position, pattern);
        shiftForInsert (song.seqLoopStart, position);
        shiftForInsert (song.seqLoopEnd, position);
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

    applySequenceEdit ([&]
    {
        const auto entry = song.sequence[(size_t) from];
        song.sequence.erase (song.sequence.begin() + from);
        song.sequence.insert (song.sequence.begin() + to, entry);
        shiftForMove (song.seqLoopStart, from, to);
        shiftForMove (song.seqLoopEnd, from, to);
    });
}

void QuorNoteSequenceStrip::previousPatternInSlot()
{
    if (! isValidSlot (currentSlot) || patternOfSlot (currentSlot) <= 0)
        return;
    const int slot = currentSlot;
    applySequenceEdit ([&] { --song.sequence[(size_t) slot]; });
}

void QuorNoteSequenceStrip::nextPatternInSlot()
{
    if (! isValidSlot (currentSlot) || patternOfSlot (currentSlot) >= (int) song.patterns.size() - 1)
        return;
    const int slot = currentSlot;
    applySequenceEdit ([&] { ++song.sequence[(size_t) slot]; });
}

void QuorNoteSequenceStrip::toggleLoopMarker (std::int32_t core::Song::* marker, int slot)
{
    if (! isValidSlot (slot))
        return;
    applySequenceEdit ([&]
    {
        if (song.*marker == slot)
        {
            song.*marker = -1;
        }
        else
        {
            song.*marker = slot;
            song.loopSequence = true;   // a marker means the range is meant to loop; undo keeps it on
        }
    });
}

void QuorNoteSequenceStrip::toggleLoopStart (int slot) { toggleLoopMarker (&core::Song::seqLoopStart, slot); }
void QuorNoteSequenceStrip::toggleLoopEnd (int slot)   { toggleLoopMarker (&core::Song::seqLoopEnd, slot); }

void QuorNoteSequenceStrip::clearLoopPoints()
{
    if (song.seqLoopStart < 0 && song.seqLoopEnd < 0)
        return;
    applySequenceEdit ([&] { song.seqLoopStart = song.seqLoopEnd = -1; });
}

void QuorNoteSequenceStrip::setSlotPattern (int slot, int pattern)
{
    if (! isValidSlot (slot) || ! isValidPattern (pattern) || patternOfSlot (slot) == pattern)
        return;

    // Pointing a slot at a chosen pattern keeps no undo step; the song counts as changed all the same.
    song.sequence[(size_t) slot] = pattern;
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

    applyStructureEdit ([&] { song.setPatternLength (pattern, rows); });
    stampEditFlash (slot);
    repaint();
}

void QuorNoteSequenceStrip::rescalePattern (int pattern, int slot, bool expand)
{
    // A locked sequence keeps its patterns' lengths, whichever way the rescale was asked for.
    if (sequenceLocked || ! isValidPattern (pattern))
        return;

    if (door.perform (std::make_unique<commands::PatternRescaleCommand> (song, pattern, ! expand)))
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
    applyStructureEdit ([&]
    {
        const int copy = song.addPatternCopy (source);
        song.sequence.insert (song.sequence.begin() + position, copy);
        shiftForInsert (song.seqLoopStart, position);
        shiftForInsert (song.seqLoopEnd, position);
    });
    setCurrentSlot (position, true);
}

void QuorNoteSequenceStrip::makeSlotUnique (int slot)
{
    const int source = patternOfSlot (slot);
    if (! isValidPattern (source))
        return;

    applyStructureEdit ([&]
    {
        song.sequence[(size_t) slot] = (std::int32_t) song.addPatternCopy (source);
    });
}

void QuorNoteSequenceStrip::clearPattern (int pattern)
{
    if (! isValidPattern (pattern))
        return;

    applyStructureEdit ([&]
    {
        for (auto& row : song.patterns[(size_t) pattern].rows)
            std::fill (row.begin(), row.end(), core::NoteColumn {});
    });
}

void QuorNoteSequenceStrip::deletePattern (int pattern)
{
    if (! isValidPattern (pattern) || song.patterns.size() < 2)
        return;

    applyStructureEdit ([&]
    {
        // The markers follow their slots, so none is left pointing past the shorter sequence.
        const auto before = song.sequence;
        song.removePattern (pattern);
        for (int slot = (int) before.size(); --slot >= 0;)
        {
            if (before[(size_t) slot] != pattern)
                continue;
            shiftForRemove (song.seqLoopStart, slot);
            shiftForRemove (song.seqLoopEnd, slot);
        }
    });
    reselectCurrentSlot();
    repaintAsync();
}

void QuorNoteSequenceStrip::renamePattern (int pattern, const juce::String& name)
{
    if (! isValidPattern (pattern))
        return;

    door.perform (commands::makeSetPatternNameCommand (song, pattern, name.toStdString()));
    songChanged();
}

//============================================================================== playback and lock
void QuorNoteSequenceStrip::playFromSlot (int slot)
{
    if (playingSlot() >= 0)
        pendingSlot = slot;
    if (onPlayFromSlot)
        onPlayFromSlot (slot);
    setCurrentSlot (slot, true);
    repaint();
}

void QuorNoteSequenceStrip::queueSlot (int slot)
{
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
