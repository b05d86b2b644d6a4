// The strip's state, the setters the editor calls, its geometry, tooltips and timer.
#include "QuorNoteSequenceStrip.h"

#include <climits>

//============================================================================== fonts of the fallback alerts
juce::Font QuorNoteSequenceStrip::ScaledPopupLnf::getAlertWindowTitleFont()
{
    // The scale is held within 1..1.5, so the title goes from 17 up to 25.5: a scale of 1.25 gives
    // 21.25, and a scale of 2 still gives 25.5.
    return juce::Font (17.0f * clampedScale(), juce::Font::bold);
}

juce::Font QuorNoteSequenceStrip::ScaledPopupLnf::getAlertWindowMessageFont()
{
    return juce::Font (15.0f * clampedScale());
}

juce::Font QuorNoteSequenceStrip::ScaledPopupLnf::getAlertWindowFont()
{
    return juce::Font (15.0f * clampedScale());
}

juce::Font QuorNoteSequenceStrip::ScaledPopupLnf::getPopupMenuFont()
{
    return juce::Font (16.0f * clampedScale());
}

//============================================================================== construction
QuorNoteSequenceStrip::QuorNoteSequenceStrip (const core::Song& songToShow, const engine::PlaybackState& playback,
                                              commands::EditDoor& editDoor)
    : song (songToShow), transport (playback), door (editDoor),
      currentSlot (songToShow.sequence.empty() ? -1 : 0),
      now ([] { return juce::Time::getMillisecondCounter(); })
{
    valueEdit.session.idleCommitMs = 350;
    // The lambda reads the strip's clock at each call instead of copying it, so a clock given
    // later through setClock also times the value runs.
    valueEdit.now = [this] { return (std::int64_t) now(); };

    setOpaque (false);
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    setPollsAtRest (true);
    startTimer (33);
}

// The timer stops first, so no tick runs against a half-dismantled strip. openAlerts holds
// SafePointers: an alert that has already been destroyed reads as null, and deleting null does
// nothing.
QuorNoteSequenceStrip::~QuorNoteSequenceStrip()
{
    stopTimer();
    valueEdit.abandon();

    // A fallback alert must not outlive the look and feel it borrows; its answer would find no strip.
    for (auto& alert : openAlerts)
        delete alert.getComponent();
}

// Drops what named slots or patterns of the old song. The selection and the scroll offset stay as
// they were, so a shorter sequence still needs clampScroll or a new selection to bring them into
// range.
void QuorNoteSequenceStrip::songReplaced()
{
    valueEdit.abandon();
    previewLengthSlot = previewLength = previewLinesPerBeat = -1;
    copiedPattern = {};
    pendingSlot = -1;
    repaint();
}

//============================================================================== setters
void QuorNoteSequenceStrip::setOctave (int value)
{
    // Clamping comes before the comparison, so a value pushed further past a limit counts as
    // unchanged: with the octave at 9, a 12 becomes 9 and nothing is repainted. The setter does
    // not call onOctaveChanged.
    value = juce::jlimit (0, 9, value);
    if (value == octave)
        return;
    octave = value;
    // The value boxes exist in the wide layout alone. The repainted area is the box from
    // valueBoxBounds grown by two pixels on each side, here 44 x 29 to 48 x 33.
    if (isWide())
        repaint (getWidth() - 328, 1, 48, 33);
}

void QuorNoteSequenceStrip::setEditStep (int value)
{
    value = juce::jlimit (0, 16, value);
    if (value == editStep)
        return;
    editStep = value;
    if (isWide())
        repaint (getWidth() - 278, 1, 52, 33);
}

void QuorNoteSequenceStrip::setPageMode (int value)
{
    value = juce::jlimit (0, 5, value);
    if (value == pageMode)
        return;
    pageMode = value;
    if (isWide())
        repaint (getWidth() - 166, 1, 64, 33);
}

void QuorNoteSequenceStrip::setInsertScope (int value)
{
    value = juce::jlimit (0, 2, value);
    if (value == insertScope)
        return;
    insertScope = value;
    if (isWide())
        repaint (getWidth() - 100, 1, 68, 33);
}

void QuorNoteSequenceStrip::setAutoNoteOff (bool on)
{
    if (on == autoNoteOff)
        return;
    autoNoteOff = on;
    if (isWide())
        repaint (getWidth() - 30, 4, 26, 26);
}

void QuorNoteSequenceStrip::setEditMode (bool on)
{
    if (on == editMode)
        return;
    editMode = on;
    repaint (34, 1, 42, 33);
}

void QuorNoteSequenceStrip::setSequenceLocked (bool locked)
{
    if (locked == sequenceLocked)
        return;
    sequenceLocked = locked;
    repaint();
}

void QuorNoteSequenceStrip::setFonts (const quornote::FontSet& newFonts)
{
    fonts = newFonts;
    repaint();
}

void QuorNoteSequenceStrip::setCurrentSlot (int slot, bool notify)
{
    // With three slots a request for 7 selects 2. An empty sequence gives 0, which is no valid
    // slot; patternOfSlot then answers -1 and no pattern is reported.
    slot = juce::jlimit (0, juce::jmax (numSlots() - 1, 0), slot);
    if (slot == currentSlot)
        return;

    // Stored before the callback runs, so a handler that asks for the current slot gets the new
    // one, and one that selects the same slot again returns at once.
    currentSlot = slot;
    scrollSlotIntoView (slot);

    if (notify && onSelectPattern && isValidPattern (patternOfSlot (slot)))
        onSelectPattern (patternOfSlot (slot));
    repaint();
}

void QuorNoteSequenceStrip::clampScroll()
{
    // Removing slots can leave the selection past the end: with slot 4 of five selected, one
    // removal brings it to 3. An empty sequence leaves 0 here, or the -1 the constructor set. No
    // pattern is reported from this method.
    if (currentSlot >= numSlots())
        currentSlot = juce::jmax (numSlots() - 1, 0);
    constrainScroll();
    repaint();
}

void QuorNoteSequenceStrip::reselectCurrentSlot()
{
    if (numSlots() == 0)
        return;

    // Unlike setCurrentSlot there is no early return for an unchanged slot, because the same slot
    // may name another pattern by now.
    currentSlot = juce::jlimit (0, numSlots() - 1, currentSlot);
    scrollSlotIntoView (currentSlot);
    if (onSelectPattern && isValidPattern (patternOfSlot (currentSlot)))
        onSelectPattern (patternOfSlot (currentSlot));
    repaint();
}

void QuorNoteSequenceStrip::songChanged()
{
    // The editor hears of the edit first, so its other views are in line before a pattern is
    // selected in them.
    if (onEdit)
        onEdit();
    if (onSelectPattern && isValidPattern (patternOfSlot (currentSlot)))
        onSelectPattern (patternOfSlot (currentSlot));
    // Runs after the report above: a selection past the new end reported nothing, since
    // patternOfSlot answers -1 for it, and is brought into range here.
    clampScroll();
    returnFocusAsync();
}

void QuorNoteSequenceStrip::resized()
{
    constrainScroll();
}

int QuorNoteSequenceStrip::patternLength (int pattern) const noexcept
{
    return isValidPattern (pattern) ? song.patterns[(size_t) pattern].getPlayLength() : 0;
}

//============================================================================== texts
juce::String QuorNoteSequenceStrip::patternLabel (int value)
{
    return juce::String::toHexString (juce::jlimit (0, 255, value)).toUpperCase().paddedLeft ('0', 2);
}

juce::String QuorNoteSequenceStrip::sizeItemText (int rows, int linesPerBeat)
{
    // A bar is taken as four beats. At 4 lines per beat that is 16 rows, so 48 rows read "48 rows
    // (3 bars)" while 24 rows get no bar count. The jmax keeps the modulo below from dividing by
    // zero.
    const int rowsPerBar = 4 * juce::jmax (1, linesPerBeat);
    juce::String text = juce::String (rows) + " rows";
    if (rows % rowsPerBar == 0)
    {
        const int bars = rows / rowsPerBar;
        text << "  (" << bars << (bars == 1 ? " bar)" : " bars)");
    }
    return text;
}

juce::String QuorNoteSequenceStrip::lengthLabel (int rows, int linesPerBeat)
{
    // At 4 lines per beat 48 rows read "3B" and 24 rows read "24r"; zero rows count as whole bars
    // and read "0B".
    const int rowsPerBar = 4 * juce::jmax (1, linesPerBeat);
    return rows % rowsPerBar == 0 ? juce::String (rows / rowsPerBar) + "B" : juce::String (rows) + "r";
}

int QuorNoteSequenceStrip::parseLeadingInteger (const juce::String& text)
{
    auto p = text.getCharPointer();
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r')
        ++p;

    bool negative = false;
    // One sign at most is consumed, so "+-5" stops at the second sign and gives 0.
    if (*p == '+' || *p == '-')
        negative = (*p++ == '-');

    long long value = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
    {
        value = value * 10 + (int) (*p - '0');
        // The cap is one above INT_MAX because the negative range reaches one further:
        // "-2147483648" must come out as INT_MIN, while the same digits without the sign are cut
        // to INT_MAX at the end. Capping at each digit also keeps the multiplication within long
        // long.
        if (value > (long long) INT_MAX + 1)
            value = (long long) INT_MAX + 1;   // saturated: no later digit can bring it back
    }

    if (negative)
        return (int) juce::jmax ((long long) INT_MIN, -value);
    return (int) juce::jmin ((long long) INT_MAX, value);
}

// Lengths between two sizes take the lower step: 50 rows give 2, the index of 48 in sizeList. The
// thresholds repeat that list's values, so the two have to change together.
int QuorNoteSequenceStrip::sizeStepOf (int length) noexcept
{
    if (length < 32)  return 0;
    if (length < 48)  return 1;
    if (length < 64)  return 2;
    if (length < 96)  return 3;
    if (length < 128) return 4;
    return 5;
}

//============================================================================== geometry
int QuorNoteSequenceStrip::visibleSlotWidth() const noexcept
{
    // This is slotViewportEnd() minus slotLeft, written out, and must stay equal to it. The wide
    // layout gives 294 pixels to the value boxes: a strip 467 wide shows 349 pixels of slots, one
    // 468 wide shows 56. The floor of 1 covers very narrow strips.
    return juce::jmax (getWidth() - 118 - (isWide() ? 294 : 0), 1);
}

int QuorNoteSequenceStrip::slotAtX (int x) const noexcept
{
    if (x < slotLeft || x >= slotViewportEnd())
        return -1;
    // From strip pixels to an offset in the unscrolled row. Each pitch of 34 holds a slot of 32
    // and a gap of 2 that belongs to no slot: unscrolled, x 113 gives 33 and misses, x 114 gives
    // 34 and hits slot 1.
    const int a = x + scrollX - slotLeft;
    if (a >= 0 && a / slotPitch < numSlots() && a % slotPitch < slotWidth)
        return a / slotPitch;
    return -1;
}

// Gives the gap a dragged slot would land in, from 0 (before the first) to the number of slots
// (after the last). The 63 is slotLeft less half a pitch, which puts the change-over in the middle
// of a slot: unscrolled, x 96 gives 0 and x 97 gives 1.
int QuorNoteSequenceStrip::dropIndexAtX (int x) const noexcept
{
    const int n = numSlots();
    if (n == 0 || x + scrollX < 81)
        return 0;
    return juce::jlimit (0, n, (x + scrollX - 63) / slotPitch);
}

bool QuorNoteSequenceStrip::isOverAddButton (int x) const noexcept
{
    // The offset from slotLeft to the end of the slot row. Three unscrolled slots give 102, so the
    // button covers x 182 to 209. When the offset is not positive the button stays pinned at
    // slotLeft. The limits match addButtonBounds, cut off at the viewport's end; y is not tested.
    const int e = slotPitch * numSlots() - scrollX;
    return x >= juce::jmax (slotLeft, slotLeft + e) && x < (e > 0 ? 108 + e : 108) && x < slotViewportEnd();
}

bool QuorNoteSequenceStrip::canScrollLeft() const noexcept
{
    return scrollX > 0 && numSlots() > 0;
}

bool QuorNoteSequenceStrip::canScrollRight() const noexcept
{
    // The 28 is the "+" button, which scrolls with the slots. constrainScroll uses the same total,
    // so the right arrow goes away exactly at the largest offset.
    const int content = slotPitch * numSlots() + 28;
    return numSlots() > 0 && visibleSlotWidth() < content && visibleSlotWidth() + scrollX < content;
}

void QuorNoteSequenceStrip::scrollSlotIntoView (int slot)
{
    if (! isValidSlot (slot))
        return;

    // Scrolls by the least that shows the whole slot and leaves the offset alone when it is
    // already visible. With 349 visible pixels and no scroll, slot 20 starts at 680 and ends at
    // 712, so the offset becomes 363.
    const int x = slotPitch * slot;
    if (x < scrollX)
        scrollX = x;
    else if (visibleSlotWidth() + scrollX < x + slotWidth)
        scrollX = x - visibleSlotWidth() + slotWidth;
    constrainScroll();
}

void QuorNoteSequenceStrip::constrainScroll()
{
    // Without slots the offset returns to 0. Otherwise the limit lets the "+" button just fit: ten
    // slots in 349 visible pixels allow 340 - 349 + 28 = 19, and a row that fits entirely allows
    // 0.
    if (numSlots() == 0)
        scrollX = 0;
    else
        scrollX = juce::jlimit (0, juce::jmax (slotPitch * numSlots() - visibleSlotWidth() + 28, 0), scrollX);
}

juce::Rectangle<int> QuorNoteSequenceStrip::addButtonBounds() const noexcept
{
    return { juce::jmax (slotLeft, slotLeft + slotPitch * numSlots() - scrollX), 3, 28, 29 };
}

juce::Rectangle<int> QuorNoteSequenceStrip::valueBoxBounds (int targetId) const noexcept
{
    // The boxes are anchored to the right edge. The setters repeat these positions in their
    // repaint calls, so moving or resizing a box means changing both places.
    const int w = getWidth();
    switch (targetId)
    {
        case octaveTarget: return { w - 326, 3, 44, 29 };
        case stepTarget:   return { w - 276, 3, 48, 29 };
        case lpbTarget:    return { w - 222, 3, 52, 29 };
        case pageTarget:   return { w - 164, 3, 60, 29 };
        case insertTarget: return { w - 98, 3, 64, 29 };
        default:           return {};
    }
}

int QuorNoteSequenceStrip::valueBoxAt (juce::Point<int> p) const noexcept
{
    // In the narrow layout the boxes are not there, yet valueBoxBounds would still return
    // rectangles that could lie over the slots.
    if (! isWide())
        return -1;
    for (int target : { octaveTarget, stepTarget, lpbTarget, pageTarget, insertTarget })
        if (valueBoxBounds (target).contains (p))
            return target;
    return -1;
}

bool QuorNoteSequenceStrip::isOnLengthBox (int slot, juce::Point<int> p) const noexcept
{
    // The slot's offset without slotLeft, which is contained in the constants below: the box runs
    // from 2 to 29 pixels inside the slot. The slot number is not checked here.
    const int o = slotPitch * slot - scrollX;
    return p.x >= o + 82 && p.x < o + 110 && p.y >= 23 && p.y < 32;
}

int QuorNoteSequenceStrip::chevronAt (int slot, int x) const noexcept
{
    // Same offset as in isOnLengthBox. Each zone is seven pixels wide, at 0 to 6 and 26 to 32 from
    // the slot's left edge; the last of these already lies in the gap, where slotAtX finds no
    // slot.
    const int o = slotPitch * slot - scrollX;
    if (x >= o + 80 && x < o + 87)
        return -1;
    if (x > o + 105 && x <= o + 112)
        return 1;
    return 0;
}

//============================================================================== tooltips
juce::String QuorNoteSequenceStrip::getTooltip()
{
    if (slotDragActive)
        return {};
    return tooltipAt (getMouseXYRelative());
}

juce::String QuorNoteSequenceStrip::tooltipAt (juce::Point<int> p) const
{
    switch (valueBoxAt (p))
    {
        case octaveTarget:
            return "Octave\nSets the pitch for keyboard note entry.\n\nRows:  at Oct 4, Z plays C-4; the row above (Q) plays C-5.\n"
                   "Change:  drag, Alt+scroll, right-click, or the - / + keys.";
        case stepTarget:
            return "Edit step\nHow many rows the cursor jumps down after you type a note.\n\n"
                   "Higher:  spaces notes out. 0 keeps the cursor on the same row.\nChange:  drag, Alt+scroll, or right-click.";
        case lpbTarget:
            return "Lines Per Beat\nRows per beat -- higher plays faster, with a finer grid.\n\n"
                   "Change:  drag, Alt+scroll, or right-click.\nValues:  Straight 2/4/8/16/32, Triplet 3/6/12/24, or Custom to 256.\n"
                   "Keep timing:  Double or Halve every pattern's rows and the LPB together, so the song sounds the same at a finer or coarser grid.";
        case pageTarget:
            return "Page jump\nWhat Page Up / Page Down moves the cursor by.\n\n"
                   "Beat / Bar:  snap to the next musical line (lands on a downbeat).\nRows:  4 / 8 / 16 / 32 jump that many rows.\n"
                   "Change:  drag, Alt+scroll, or right-click.";
        case insertTarget:
            return "Insert / delete rows\nInsert opens an empty row and pushes the notes below it down. Shift+Delete removes the row and pulls them back up.\n\n"
                   "Lane:  just the lane the cursor is on.\nTrack:  the whole track, all its lanes.\nAll:  every track at once - the whole row.\n"
                   "Selection:  if a block is selected, only that moves.\nChange:  drag, Alt+scroll, or right-click.";
        default:
            break;
    }

    if (isWide() && noteReleaseBounds().contains (p))
        return autoNoteOff
            ? "Note release -- typing\nReleasing a typed note's key ends it right there (writes a note-off).\n\n"
              "Best for:  live-playing notes by holding computer keys.\nClick:  turn off -- let typed notes ring until the next note."
            : "Note release -- typing\nNotes you type keep ringing until the next note; releasing a key writes nothing.\n\n"
              "Best for:  typing notes in step by step, the standard tracker way.\nClick:  turn on -- end a typed note where you lift the key (writes a note-off).";

    if (juce::Rectangle<int> (36, 3, 38, 29).contains (p))
        return editMode
            ? "Edit Mode: ON\nThe keys you type get written into the grid (red border on the pattern).\n\nClick or SPACE:  turn off, to just audition."
            : "Edit Mode: OFF\nTyping only auditions the sound -- nothing is written.\n\nClick or SPACE:  turn on, to write notes into the grid.";

    // From here on the slots and the "+" button are meant. The space between the EDIT badge and
    // the first slot also lands here and gets an empty tooltip, while anything further left falls
    // through to the SEQ text at the end.
    if (p.x >= 30)
    {
        const int slot = slotAtX (p.x);
        if (slot < 0)
        {
            if (! isOverAddButton (p.x))
                return {};
            return sequenceLocked ? "Add pattern\nDisabled while the sequence is locked. Click SEQ on the left to unlock."
                                  : "Add pattern\nAdds a new pattern to the end of the song.";
        }

        // Comes before the length box and the chevrons, so a locked strip does not offer changes
        // it would refuse.
        if (sequenceLocked)
            return "Pattern slot\nClick to view it in the grid; double-click to play from here.\n\n"
                   "Locked:  the sequence is locked (SEQ badge). Click SEQ to unlock and reorder or change patterns.";
        // Must be asked before chevronAt, which ignores y: its zones overlap the length box
        // sideways, so the ends of the box would otherwise show the chevron texts.
        if (isOnLengthBox (slot, p))
            return "Pattern length\nHow many rows this pattern has.\n\n"
                   "Change:  drag or Alt+scroll (16/32/48/64/96/128); right-click for the full list + a custom length.\n"
                   "Rescale:  Expand rows x2 / Shrink rows /2 (double or halve, keeping note spacing).";
        if (const int side = chevronAt (slot, p.x); side != 0)
            return side < 0 ? "Show the previous pattern in this slot." : "Show the next pattern in this slot.";
        return "Pattern slot\nClick to view it in the grid; double-click to play from here.\n\n"
               "Reorder:  drag sideways.\nPattern:  Alt+scroll (or the < > chevrons) steps which pattern plays here.";
    }

    return sequenceLocked
        ? "Arrangement: LOCKED\nThe pattern order can't be changed by accident.\n\n"
          "Blocked:  swapping a slot's pattern, resize, reorder, add, delete.\nStill works:  click to view, double-click to play, set loop points.\n"
          "Click SEQ:  unlock."
        : "Arrangement\nThe order your patterns play in.\n\n"
          "Click SEQ:  lock it, so a stray click or scroll can't change a slot's pattern, its length, or the order.";
}

//============================================================================== timer
int QuorNoteSequenceStrip::playingSlot() const noexcept
{
    // The two relaxed loads are independent, so the slot may belong to a slightly different moment
    // than the flag. The result is not checked against the sequence, so callers have to do that
    // before using it as an index.
    return transport.playing.load (std::memory_order_relaxed) ? (int) transport.sequenceSlot.load (std::memory_order_relaxed) : -1;
}

// Each tick ends an idle wheel run, follows the playing slot and looks for flashes still running.
// The steps just raise a flag, so a tick makes at most one repaint request of its own. Slot and
// time are read once at the top, so all tests see the same moment.
void QuorNoteSequenceStrip::timerCallback()
{
    const int p = playingSlot();
    const juce::uint32 t = now();

    bool due = false;
    if (valueEdit.hasOpenWheelRun())
    {
        valueEdit.finishIfIdle ((std::int64_t) t);

        // A length run that came back to its start commits nothing: its preview goes with it.
        if (! valueEdit.session.active && ! valueEdit.armed && previewLengthSlot >= 0)
        {
            previewLengthSlot = previewLength = -1;
            due = true;
        }
    }

    if (p != lastPlaySlot)
    {
        if (p >= 0 && p < numFlashSlots)
            playFlashTimes[(size_t) p] = t;
        // Stopping is stored too, as -1, so starting again on the same slot counts as a change and
        // flashes again.
        lastPlaySlot = p;
        // Looks three slots ahead so that the coming ones are in view: in a sequence of ten,
        // playing slot 8 scrolls to 9. An empty sequence gives -1, which scrollSlotIntoView
        // ignores.
        if (p >= 0)
            scrollSlotIntoView (juce::jmin (p + 3, numSlots() - 1));
        due = true;
    }

    // The queued slot has begun to play, so its mark is taken away.
    if (pendingSlot >= 0 && p == pendingSlot)
    {
        pendingSlot = -1;
        due = true;
    }

    // A stamp of 0 means the slot has never flashed. The unsigned subtraction survives the
    // counter's wrap: a stamp taken 10 ms before it and a time 10 ms after it differ by 20.
    // Without the range tests a slot past 255 would read outside the array.
    if (p >= 0 && p < numFlashSlots && playFlashTimes[(size_t) p] != 0 && t - playFlashTimes[(size_t) p] < 150)
        due = true;

    // One running flash is enough because the whole strip is repainted, so the scan stops there,
    // or does not start when a repaint is already due.
    for (int i = 0, end = juce::jmin (numSlots(), numFlashSlots); i < end && ! due; ++i)
        if (editFlashTimes[(size_t) i] != 0 && t - editFlashTimes[(size_t) i] < 200)
            due = true;

    if (due)
    {
        repaint();
        wakeTick();
    }
    else if (valueEdit.hasOpenWheelRun())
    {
        // Nothing has to be redrawn, but the idle check of the open run happens in this callback,
        // so further ticks are still needed.
        wakeTick();
    }
}

void QuorNoteSequenceStrip::stampEditFlash (int slot)
{
    // Slots from 256 on have no stamp and simply do not flash.
    if (slot >= 0 && slot < numFlashSlots)
    {
        editFlashTimes[(size_t) slot] = now();
        wakeTick();
    }
}

void QuorNoteSequenceStrip::repaintAsync()
{
    // The message arrives after the current event, when the strip may be gone; the SafePointer
    // then reads null, where a captured this would dangle.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<QuorNoteSequenceStrip> (this)]
    {
        if (safe != nullptr)
            safe->repaint();
    });
}

void QuorNoteSequenceStrip::returnFocusAsync()
{
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<QuorNoteSequenceStrip> (this)]
    {
        // The callback is tested on arrival, not when posted, so an editor that has cleared it in
        // the meantime is not called.
        if (safe != nullptr && safe->onReturnFocus)
            safe->onReturnFocus();
    });
}
