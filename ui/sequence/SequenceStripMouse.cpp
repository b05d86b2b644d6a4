// The strip's mouse: hover, clicks on every zone, double-clicks, the wheel, value dragging and
// Alt+wheel runs on the boxes and length boxes, and slot reordering by drag and drop.
#include "QuorNoteSequenceStrip.h"

namespace
{
// Marks a drag as the strip's own. The source slot number follows it, so slot 3 travels as
// "quorseq:3", and the drop side tests this prefix before it reads the number.
const juce::String slotDragPrefix ("quorseq:");

/** The drag carries the source slot only; nothing follows the mouse, the strip draws its own marker. */
juce::ScaledImage invisibleDragImage()
{
    // One transparent pixel, not an empty image: JUCE takes a snapshot of the source component
    // when it is given a null image, and the strip would then trail the mouse.
    return juce::ScaledImage (juce::Image (juce::Image::ARGB, 1, 1, true), 1.0);
}
} // namespace

//============================================================================== bindings
quornote::ValueBinding QuorNoteSequenceStrip::makeBinding (int targetId, int slot)
{
    // A binding holds the four ways a run touches its value: read it, keep it in range, show it
    // while it moves and commit the result. Drags and wheel runs get the same bindings, so both
    // keep the same limits. slot matters to the length box alone; the other targets are called
    // with -1.
    quornote::ValueBinding b;
    // Both limits are captured by value, as the returned clamp outlives this call. They are
    // inclusive: range (0, 9) turns 12 into 9 and -1 into 0.
    const auto range = [] (int low, int high) { return [low, high] (int v) { return juce::jlimit (low, high, v); }; };

    switch (targetId)
    {
        case octaveTarget:
            b.getValue = [this] { return octave; };
            b.clamp = range (0, 9);
            // The preview already changes the strip's own octave; the commit only tells the editor
            // where the run ended, so the start value goes unused. Step, page and insert scope
            // work in the same way.
            b.preview = [this] (int v) { setOctave (v); };
            b.commit = [this] (int, int end) { if (onOctaveChanged) onOctaveChanged (end); };
            b.dragPixelsPerStep[0] = 14.0f; b.dragPixelsPerStep[1] = 28.0f;
            break;

        case stepTarget:
            b.getValue = [this] { return editStep; };
            b.clamp = range (0, 16);
            b.preview = [this] (int v) { setEditStep (v); };
            b.commit = [this] (int, int end) { if (onEditStepChanged) onEditStepChanged (end); };
            b.dragPixelsPerStep[0] = 9.0f; b.dragPixelsPerStep[1] = 18.0f;
            break;

        case lpbTarget:
            // The box shows the preview; the commit records the whole run once.
            b.getValue = [this] { return getLinesPerBeat(); };
            b.clamp = range (1, 256);
            b.preview = [this] (int v)
            {
                // A run back at the song's value shows the song's again, as no commit follows it.
                previewLinesPerBeat = v == song.lpb ? -1 : v;
                // The box spans w - 222 to w - 170 and y 3 to 32, so this covers it with a margin
                // of 2 pixels on each side.
                repaint (getWidth() - 224, 1, 56, 33);
            };
            b.commit = [this] (int start, int end)
            {
                previewLinesPerBeat = -1;
                setLinesPerBeat (start, end);
            };
            b.dragPixelsPerStep[0] = 8.0f; b.dragPixelsPerStep[1] = 16.0f;
            break;

        case pageTarget:
            b.getValue = [this] { return pageMode; };
            b.clamp = range (0, 5);
            b.preview = [this] (int v) { setPageMode (v); };
            b.commit = [this] (int, int end) { if (onPageModeChanged) onPageModeChanged (end); };
            b.dragPixelsPerStep[0] = 14.0f; b.dragPixelsPerStep[1] = 28.0f;
            break;

        case lengthTarget:
            // The run counts in indices of sizeList, not in rows, so one step goes to the
            // neighbouring listed length however far apart the two are. sizeStepOf turns the
            // current length into such an index, and a slot without a valid pattern starts from 0.
            b.getValue = [this, slot] { const int p = patternOfSlot (slot); return isValidPattern (p) ? sizeStepOf (patternLength (p)) : 0; };
            b.clamp = range (0, (int) sizeList.size() - 1);
            b.preview = [this, slot] (int v)
            {
                // Only the strip's preview fields change here; the pattern keeps its length until
                // the commit. Slots scroll, so the box is found by its slot's place less scrollX.
                previewLengthSlot = slot;
                previewLength = sizeList[(size_t) v];
                repaint (slotPitch * slot - scrollX + 79, 20, 34, 15);
            };
            b.commit = [this, slot] (int, int end)
            {
                const int pattern = patternOfSlot (slot);
                const int rows = sizeList[(size_t) juce::jlimit (0, (int) sizeList.size() - 1, end)];
                previewLengthSlot = previewLength = -1;
                if (isValidPattern (pattern) && rows != patternLength (pattern))
                    changePatternLength (slot, pattern, rows);
                repaint();
            };
            b.dragPixelsPerStep[0] = 18.0f; b.dragPixelsPerStep[1] = 18.0f;
            break;

        case insertTarget:
            b.getValue = [this] { return insertScope; };
            b.clamp = range (0, 2);
            b.preview = [this] (int v) { setInsertScope (v); };
            b.commit = [this] (int, int end) { if (onInsertScopeChanged) onInsertScopeChanged (end); };
            b.dragPixelsPerStep[0] = 14.0f; b.dragPixelsPerStep[1] = 28.0f;
            break;

        default:
            break;
    }
    return b;
}

//============================================================================== hover
QuorNoteSequenceStrip::Hover QuorNoteSequenceStrip::hoverAt (juce::Point<int> p) const
{
    // The zones are tested independently, so several flags can be set at once. The tests must
    // agree with those in mouseDown, or a highlighted zone would not be the one that takes the
    // click.
    const int w = getWidth();
    const int x = p.x, y = p.y;
    const bool inRow = y >= 3 && y < 32;

    Hover h;
    h.slot = slotAtX (x);
    h.add = isOverAddButton (x);
    if (h.slot >= 0 && ! sequenceLocked)
    {
        h.chevron = chevronAt (h.slot, x);
        h.lengthBox = isOnLengthBox (h.slot, p);
    }

    // The boxes hang from the right edge with gaps of 6 pixels. In a strip 1000 wide, octave
    // covers x 674 to 717, step 724 to 771, lpb 778 to 829, page 836 to 895 and insert scope 902
    // to 965. The narrow strip puts the status menu there instead.
    if (isWide())
    {
        h.octave = inRow && x >= w - 326 && x < w - 282;
        h.step = inRow && x >= w - 276 && x < w - 228;
        h.lpb = inRow && x >= w - 222 && x < w - 170;
        h.page = inRow && x >= w - 164 && x < w - 104;
        h.insertScope = inRow && x >= w - 98 && x < w - 34;
        h.noteRelease = x >= w - 28 && x < w - 6 && y >= 6 && y < 28;
    }
    else
    {
        h.statusMenu = inRow && x >= w - 32 && x < w - 6;
    }

    h.edit = inRow && x >= 36 && x <= 73;
    h.seq = x >= 0 && x < 30;
    h.scrollLeft = canScrollLeft() && inRow && x >= slotLeft && x < slotLeft + 32;
    h.scrollRight = canScrollRight() && inRow && x >= scrollRightArrowX() && x < scrollRightArrowX() + 32;
    return h;
}

// Packs the hover fields into one value for applyHover to compare. A flag left out here would keep
// comparing as different while it is set, and mouse moves would repaint for nothing.
QuorNoteSequenceStrip::Hover QuorNoteSequenceStrip::currentHover() const
{
    Hover h;
    h.slot = hoverSlot; h.chevron = hoverChevron; h.add = hoverAdd; h.lengthBox = hoverLengthBox; h.octave = hoverOctave;
    h.statusMenu = hoverStatusMenu; h.step = hoverStep; h.lpb = hoverLpb; h.page = hoverPage; h.insertScope = hoverInsertScope;
    h.noteRelease = hoverNoteRelease; h.edit = hoverEdit; h.seq = hoverSeq; h.scrollLeft = hoverScrollLeft;
    h.scrollRight = hoverScrollRight;
    return h;
}

void QuorNoteSequenceStrip::applyHover (const Hover& h)
{
    if (h == currentHover())
        return;

    hoverSlot = h.slot; hoverChevron = h.chevron; hoverAdd = h.add; hoverLengthBox = h.lengthBox; hoverOctave = h.octave;
    hoverStatusMenu = h.statusMenu; hoverStep = h.step; hoverLpb = h.lpb; hoverPage = h.page; hoverInsertScope = h.insertScope;
    hoverNoteRelease = h.noteRelease; hoverEdit = h.edit; hoverSeq = h.seq; hoverScrollLeft = h.scrollLeft;
    hoverScrollRight = h.scrollRight;
    repaint();
}

void QuorNoteSequenceStrip::mouseMove (const juce::MouseEvent& e)
{
    applyHover (hoverAt (e.getPosition()));
}

void QuorNoteSequenceStrip::mouseExit (const juce::MouseEvent&)
{
    applyHover ({});
}

//============================================================================== clicks
void QuorNoteSequenceStrip::mouseDown (const juce::MouseEvent& e)
{
    // The zones are tried in order, and the first that fits takes the press and returns. Only a
    // press that gets past them all sets pressedSlot, so a reorder drag can begin on a slot's body
    // but not on a box, button, arrow or chevron.
    const auto p = e.getPosition();
    const int w = getWidth();
    const bool menuClick = e.mods.isPopupMenu();
    const bool inRow = p.y >= 3 && p.y < 32;
    mouseDownPos = p;

    if (isOverAddButton (p.x))
    {
        addPatternAtEnd();
        return;
    }

    if (! isWide() && inRow && p.x >= w - 32 && p.x < w - 6)
    {
        showStatusMenu();
        return;
    }

    if (const int target = valueBoxAt (p); target >= 0)
    {
        if (menuClick)
        {
            switch (target)
            {
                case octaveTarget: showOctaveMenu(); break;
                case stepTarget:   showEditStepMenu(); break;
                case lpbTarget:    showLinesPerBeatMenu(); break;
                case pageTarget:   showPageMenu(); break;
                default:           showInsertScopeMenu(); break;
            }
        }
        else
        {
            valueEdit.beginDrag (target, p, makeBinding (target, -1));
        }
        return;
    }

    if (isWide() && noteReleaseBounds().contains (p))
    {
        // The new state is worked out once before the callback, so editor and strip get the same
        // value even if the callback already sets the strip. Edit mode and the sequence lock keep
        // to the same order.
        const bool on = ! autoNoteOff;
        if (onAutoNoteOffChanged)
            onAutoNoteOffChanged (on);
        setAutoNoteOff (on);
        return;
    }

    if (inRow && p.x >= 36 && p.x <= 73)
    {
        const bool on = ! editMode;
        if (onEditModeChanged)
            onEditModeChanged (on);
        setEditMode (on);
        return;
    }

    if (p.x < 30 && ! menuClick)
    {
        toggleSequenceLock();
        return;
    }

    if (canScrollLeft() && inRow && p.x >= slotLeft && p.x < slotLeft + 32)
    {
        scrollX = juce::jmax (scrollX - 100, 0);
        constrainScroll();
        repaint();
        return;
    }

    if (canScrollRight() && inRow && p.x >= scrollRightArrowX() && p.x < scrollRightArrowX() + 32)
    {
        scrollX += 100;
        constrainScroll();
        repaint();
        return;
    }

    const int slot = slotAtX (p.x);
    if (! sequenceLocked && slot >= 0 && isOnLengthBox (slot, p))
    {
        if (menuClick)
            showPatternLengthMenu (slot);
        else
            valueEdit.beginDrag (lengthTarget, p, makeBinding (lengthTarget, slot));
        return;
    }

    if (menuClick)
    {
        if (slot < 0)
            showStripMenu();
        else
            showSlotMenu (slot);
        return;
    }

    if (slot < 0)
        return;

    // Negative is the previous pattern, positive the next. With the sequence locked the side
    // counts as 0, so the press selects or queues the slot like any other.
    if (const int side = sequenceLocked ? 0 : chevronAt (slot, p.x); side != 0)
    {
        // The slot has to be current first: previousPatternInSlot and nextPatternInSlot step the
        // current slot, not one they are given.
        setCurrentSlot (slot, true);
        const int before = patternOfSlot (slot);
        if (side < 0)
            previousPatternInSlot();
        else
            nextPatternInSlot();
        if (patternOfSlot (slot) != before)
            stampEditFlash (slot);
        repaint();
        return;
    }

    // Shift queues the slot and leaves the selection alone. Either kind of press can still turn
    // into a reorder drag, as pressedSlot is set for both.
    if (e.mods.isShiftDown())
        queueSlot (slot);
    else
        setCurrentSlot (slot, true);
    pressedSlot = slot;
}

void QuorNoteSequenceStrip::mouseDrag (const juce::MouseEvent& e)
{
    if (valueEdit.armed)
    {
        valueEdit.dragTo (e.getPosition(), e.mods.isLeftButtonDown(), e.mods.isShiftDown());
        return;
    }

    if (sequenceLocked || pressedSlot < 0 || slotDragActive)
        return;

    // A small tremble during a click must not move the slot: travel that rounds to less than 5
    // pixels is ignored, so 4.4 still counts as a click and 5.2 starts the drag.
    if (juce::roundToInt (e.position.getDistanceFrom (mouseDownPos.toFloat())) < 5)
        return;

    slotDragActive = true;
    dropIndex = dropIndexAtX (e.x);
    if (e.source.isDragging())
        startDragging (slotDragPrefix + juce::String (pressedSlot), this, invisibleDragImage(), false);

    // No drag could start (the button is no longer down): nothing is being dragged over the strip.
    if (! isDragAndDropActive())
    {
        slotDragActive = false;
        dropIndex = -1;
    }
    repaint();
}

void QuorNoteSequenceStrip::mouseUp (const juce::MouseEvent&)
{
    if (valueEdit.armed)
    {
        valueEdit.release();
        // A drag that comes back to its starting length may end without a commit, so the length
        // preview is cleared here as well.
        previewLengthSlot = previewLength = -1;
        repaint();
    }
    pressedSlot = -1;
    if (onReturnFocus)
        onReturnFocus();
}

void QuorNoteSequenceStrip::mouseDoubleClick (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    const bool inRow = p.y >= 3 && p.y < 32;

    // Two quick clicks on an arrow are two scrolls, not a wish to play a slot. The chevrons and
    // the length box below are left out for the same reason.
    if (canScrollLeft() && inRow && p.x >= slotLeft && p.x < slotLeft + 32)
        return;
    if (canScrollRight() && inRow && p.x >= scrollRightArrowX() && p.x < scrollRightArrowX() + 32)
        return;

    const int slot = slotAtX (p.x);
    if (slot < 0)
        return;

    // A locked slot draws no chevrons and its length box takes nothing: it plays from anywhere.
    if (! sequenceLocked && (isOnLengthBox (slot, p) || chevronAt (slot, p.x) != 0))
        return;

    playFromSlot (slot);
}

//============================================================================== wheel
void QuorNoteSequenceStrip::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const auto p = e.getPosition();
    const bool alt = e.mods.isAltDown();
    const bool shift = e.mods.isShiftDown();
    if (e.mods.isCtrlDown())
        return juce::Component::mouseWheelMove (e, wheel);   // the editor zooms, over the strip too

    // The boxes edit their values with an empty sequence too: they do not depend on it.
    if (const int target = valueBoxAt (p); target >= 0)
    {
        if (! valueEdit.wheelStep (target, alt, shift, wheel.deltaY, makeBinding (target, -1), now()))
            juce::Component::mouseWheelMove (e, wheel);   // passes it on to the parent
        return;
    }

    if (numSlots() == 0)
        return;

    const int slot = slotAtX (p.x);
    if (wheel.deltaY != 0.0f && ! sequenceLocked && slot >= 0 && isOnLengthBox (slot, p)
        && valueEdit.wheelStep (lengthTarget, alt, shift, wheel.deltaY, makeBinding (lengthTarget, slot), now()))
        return;

    if (wheel.deltaY != 0.0f && alt && ! sequenceLocked && slot >= 0)
    {
        setCurrentSlot (slot, true);
        const int before = patternOfSlot (slot);
        if (wheel.deltaY > 0.0f)
            nextPatternInSlot();
        else
            previousPatternInSlot();
        if (patternOfSlot (slot) != before)
            stampEditFlash (slot);
        repaint();
        return;
    }

    // Sideways movement counts only when there is no vertical movement. The sign is turned in the
    // call below, so wheel up lowers scrollX and moves the strip back towards its first slot.
    const float d = wheel.deltaY != 0.0f ? wheel.deltaY : wheel.deltaX;
    // A notch of a stepped wheel moves the strip by a whole slot at least.
    if (const int amount = wheelScroll.take (-d, 30.0f, wheel.isSmooth, slotPitch); amount != 0)
    {
        scrollX += amount;
        constrainScroll();
        repaint();
    }
}

//============================================================================== drag and drop
bool QuorNoteSequenceStrip::isInterestedInDragSource (const SourceDetails& details)
{
    return details.description.toString().startsWith (slotDragPrefix);
}

void QuorNoteSequenceStrip::itemDragEnter (const SourceDetails& details)
{
    if (! isInterestedInDragSource (details))
        return;
    slotDragActive = true;
    dropIndex = dropIndexAtX (details.localPosition.x);
    repaint();
}

void QuorNoteSequenceStrip::itemDragMove (const SourceDetails& details)
{
    if (! isInterestedInDragSource (details))
        return;
    slotDragActive = true;
    // The marker sits on gaps, not pixels, so the strip repaints only when the mouse reaches
    // another gap.
    if (const int gap = dropIndexAtX (details.localPosition.x); gap != dropIndex)
    {
        dropIndex = gap;
        repaint();
    }
}

void QuorNoteSequenceStrip::itemDragExit (const SourceDetails&)
{
    if (! slotDragActive)
        return;
    slotDragActive = false;
    dropIndex = -1;
    repaint();
}

void QuorNoteSequenceStrip::itemDropped (const SourceDetails& details)
{
    slotDragActive = false;
    pressedSlot = -1;
    int gap = dropIndex;
    dropIndex = -1;

    if (! isInterestedInDragSource (details))
    {
        repaint();
        if (onReturnFocus)
            onReturnFocus();
        return;
    }

    const int source = parseLeadingInteger (details.description.toString().substring (slotDragPrefix.length()));
    if (! isValidSlot (source) || gap < 0)
    {
        repaint();
        return;
    }

    // Dragging slot 1 to gap 3 moves it to index 2, as taking it out shifts the later slots down
    // by one. Dragging slot 3 to gap 1 needs no change.
    if (source < gap)
        --gap;   // the gap's index once the source has left its place
    // Gaps 2 and 3 are the two sides of slot 2 and both come out as 2, so a drop next to the
    // slot's own place edits nothing.
    if (gap != source)
    {
        if (const int target = juce::jlimit (0, numSlots() - 1, gap); target != source)
            moveSlot (source, target);
        setCurrentSlot (gap, true);
    }

    repaint();
    if (onReturnFocus)
        onReturnFocus();
}
