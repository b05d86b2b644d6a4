// What the mouse does on the steps panel: header buttons, folds, scrolling, the click on a step in
// each lens, value drags and Alt+wheel runs, the note pickers; and the panel's tooltips.
#include "QuorNoteStepsPanel.h"

#include <algorithm>
#include <cmath>

namespace quornote
{
namespace
{
// Highest value the edited field may take in a lens: 255 for lens 2, 119 for lens 3, 127 for the
// others. The running edit's clamp and the final write both use it, so the value shown during an
// edit and the value written share one limit.
int rangeTopOf (int lensValue) noexcept
{
    return lensValue == 2 ? 255 : (lensValue == 3 ? 119 : 127);
}
} // namespace

//============================================================================== cells and writes
int QuorNoteStepsPanel::editValueOf (const core::NoteColumn& cell, int editLensValue) const
{
    // An unset volume counts as 127, so an edit on such a cell starts from the top: one wheel
    // notch of 8 down gives 119.
    if (editLensValue == 2)
        return cell.param;
    if (editLensValue == 3)
        return cell.note;
    return cell.volume == core::NoteColumn::noVolume ? 127 : cell.volume;
}

// Picks the field by editLens, the lens the edit began in, not by the lens now selected, so
// switching tabs during an edit cannot redirect the value to another field.
core::NoteColumn QuorNoteStepsPanel::withEditValue (core::NoteColumn cell, int value) const
{
    // The clamp has to come before the narrowing cast: 256 in lens 2 becomes 255 here, where the
    // bare cast would wrap it to 0.
    const auto v = (std::uint8_t) juce::jlimit (0, rangeTopOf (editLens), value);
    if (editLens == 2)
        cell.param = v;
    else if (editLens == 3)
        cell.note = v;
    else
        cell.volume = v;
    return cell;
}

// Tells whether a drag or an Alt+wheel turn has a value to change. Lens 2 needs an effect or a
// parameter; the other lenses need a real note, meaning one below keyOff.
bool QuorNoteStepsPanel::isEditable (const core::NoteColumn& cell) const
{
    if (lens == 2)
        return cell.effect != 0 || cell.param != 0;
    return cell.note < core::NoteColumn::keyOff;
}

bool QuorNoteStepsPanel::writeCell (core::PatternId aimed, int track, int lane, int step, const core::NoteColumn& cell)
{
    // A track, lane or step that has gone since the edit was aimed is dropped rather than the cell
    // landing somewhere else.
    if (! onSetCell || ! aimed.isValid() || ! song->isValidTrack (track))
        return false;
    // The pattern is found by identity, but track and lane are plain indices, so they are checked
    // against the song as it is now. The song must be attached by the time a write gets here.
    if (lane < 0 || lane >= song->tracks[(size_t) track].noteColumns)
        return false;
    // A negative index means the pattern is no longer in the song. The step checks are then
    // skipped and the cell still goes to onSetCell.
    if (const int pattern = song->findPattern (aimed); pattern >= 0)
    {
        const auto& p = song->patterns[(size_t) pattern];
        // A positive playLength sets the usable length, otherwise the row count does. With 64 rows
        // and a playLength of 16, step 16 is refused although its row exists. The separate test
        // against getNumRows keeps the row index valid when playLength exceeds the rows.
        const int steps = p.playLength > 0 ? p.playLength : p.getNumRows();
        if (step < 0 || step >= p.getNumRows() || step >= steps
            || song->getFirstColumnOfTrack (track) + lane >= (int) p.rows[(size_t) step].size())
            return false;
    }
    onSetCell (aimed, track, lane, step, cell);
    return true;
}

// Freezes the target of a value edit: position, pattern identity, lens and the cell as it stands.
// Later values are worked out from this snapshot, so call it before editValueOf or withEditValue
// is used for a new target.
void QuorNoteStepsPanel::beginValueEdit (int track, int lane, int step)
{
    editTrack = track;
    editLane = lane;
    editStep = step;
    editPattern = shownPatternId();
    editLens = lens;
    editCellBefore = liveCell = readCell (track, lane, step);
    const int top = rangeTopOf (editLens);
    // The limit is captured by value, so it stays that of the lens the edit began in.
    valueEdit.clamp = [top] (int v) { return juce::jlimit (0, top, v); };
}

// Writes the end value into the snapshot taken by beginValueEdit, so the cell's other fields keep
// what they held when the edit began. The start value is not needed. With no target set it only
// resets and repaints.
void QuorNoteStepsPanel::commitValueEdit (int, int end)
{
    if (editTrack >= 0)
        writeCell (editPattern, editTrack, editLane, editStep, withEditValue (editCellBefore, end));
    // The target is cleared only after the write, which reads it. A track of -1 makes a second
    // commit write nothing.
    editStep = -1;
    editTrack = -1;
    repaint();
}

// Maps a point to a step using the rows of the last paint. The three output arguments are set only
// when it returns true. Bands, folded rows and the gaps between cells count as misses.
bool QuorNoteStepsPanel::hitTestStep (int x, int y, int& track, int& lane, int& step) const
{
    if (cellWidth <= 2 || x < gridX)
        return false;
    const DrawnRow* row = nullptr;
    for (const auto& drawn : drawnRows)
        if (y >= drawn.y && y < drawn.y + drawn.height)
        {
            row = &drawn;
            break;
        }
    if (row == nullptr || row->band || row->folded || row->track < 0 || stepsOnPage() < 1)
        return false;
    for (int s = 0; s < stepsOnPage(); ++s)
        if (x >= stepX (s) && x < stepX (s) + cellWidth)
        {
            track = row->track;
            lane = row->lane;
            // Turns the cell's place on the page into a step of the pattern: cell 3 on page index
            // 2 with 16 steps per page is step 35.
            step = s + juce::jmax (1, stepsPerPage) * barPage;
            return true;
        }
    return false;
}

void QuorNoteStepsPanel::showToast (const juce::String& text, int x, int y)
{
    toastText = text;
    // Zero in toastStart means no toast, so a clock reading of 0 is stored as 1.
    toastStart = juce::jmax ((juce::uint32) 1, now());
    toastX = x;
    toastY = y;
}

//============================================================================== pickers
void QuorNoteStepsPanel::openStepNotePicker (int track, int lane, int step, const core::NoteColumn& cell)
{
    if (! onOpenPicker)
        return;
    const auto summary = laneNoteSummary (track, lane);
    // The picker opens on the cell's own note, or on the lane's note when the cell has none.
    const int current = cell.note < core::NoteColumn::keyOff ? (int) cell.note : juce::jlimit (0, 119, summary.note);
    // Instrument for a cell that has none: the one the lane's hits use, else the currently
    // selected one, else 1.
    int defaultInstrument = 1;
    if (summary.hasHits && summary.instrument >= 1)
        defaultInstrument = summary.instrument;
    else if (getCurrentInstrument)
        defaultInstrument = getCurrentInstrument();

    // The identity is taken when the picker opens, so the choice goes to this pattern even if the
    // grid shows another one by then.
    const auto pattern = shownPatternId();
    onOpenPicker ("Set step note", makeStepNoteItems (current),
                  [safe = juce::Component::SafePointer<QuorNoteStepsPanel> (this), pattern, track, lane, step, cell,
                   defaultInstrument] (int chosen)
                  {
                      // The choice can arrive after the panel has been destroyed; the SafePointer
                      // is null in that case.
                      if (safe == nullptr)
                          return;
                      auto written = cell;
                      written.note = (std::uint8_t) juce::jlimit (0, 119, chosen);
                      // Only an instrument of 0 is filled in. An instrument already in the cell
                      // stays, as do its effect and parameter.
                      if (cell.instrument == 0)
                          written.instrument = (std::uint8_t) juce::jlimit (1, 255, defaultInstrument);
                      // Full volume is given only to a cell that had neither note nor volume. An
                      // existing hit with unset volume keeps it unset.
                      if (cell.volume == core::NoteColumn::noVolume && cell.note >= core::NoteColumn::keyOff)
                          written.volume = 127;
                      safe->writeCell (pattern, track, lane, step, written);
                  });
}

void QuorNoteStepsPanel::openLaneNotePicker (int track, int lane)
{
    if (! onOpenPicker)
        return;
    const int current = juce::jlimit (0, 119, laneNoteSummary (track, lane).note);
    // As with the step picker, the lane note is bound to the pattern shown at opening, not the one
    // shown when the choice is made.
    const auto pattern = shownPatternId();
    onOpenPicker ("Set lane note", makeStepNoteItems (current),
                  [safe = juce::Component::SafePointer<QuorNoteStepsPanel> (this), pattern, track, lane] (int chosen)
                  {
                      if (safe != nullptr)
                          safe->setLaneNote (pattern, track, lane, chosen);
                  });
}

//============================================================================== the click on a step
void QuorNoteStepsPanel::clickStep (int t, int j, int s, juce::ModifierKeys m)
{
    const auto pattern = pressPattern;
    if (pattern != shownPatternId())
        return;   // the grid moved on to another pattern since the press
    const auto c = readCell (t, j, s);
    const int n = c.note;

    if (lens == 2)
    {
        if (! m.isRightButtonDown())
        {
            if (onOpenEffectPicker)
                onOpenEffectPicker (pattern, t, j, s, c.effect == 0 && c.param == 0 ? -1 : (int) c.effect, c.param);
        }
        else if (c.effect != 0 || c.param != 0)
        {
            // Starts from a copy of the cell, so the note, instrument and volume survive the
            // removal of the effect.
            auto cleared = c;
            cleared.effect = 0;
            cleared.param = 0;
            if (writeCell (pattern, t, j, s, cleared))
                repaint();
        }
        return;
    }

    if (lens == 3 && m.isRightButtonDown())
    {
        openStepNotePicker (t, j, s, c);
        return;
    }

    if (! onSetCell)
        return;

    // A right click clears, and so does a plain click on a hit. A Shift or Alt click on a hit
    // passes this test and goes on to change its volume below.
    if (m.isRightButtonDown() || (n < core::NoteColumn::keyOff && ! m.isShiftDown() && ! m.isAltDown()))
    {
        auto cleared = c;
        cleared.note = core::NoteColumn::emptyNote;
        cleared.instrument = 0;
        cleared.volume = core::NoteColumn::noVolume;
        // Remembers the hit only if the write was accepted and there was a note to lose. Clearing
        // an already empty step therefore does not overwrite what was remembered for it.
        if (writeCell (pattern, t, j, s, cleared) && n < core::NoteColumn::keyOff)
            rememberedCells[{ pattern.value, t, j, s }] = c;
        repaint();
        return;
    }

    // Begins with the current cell, so its effect and parameter are kept whichever source supplies
    // the note.
    auto written = c;
    bool restored = false;
    const auto summary = laneNoteSummary (t, j);
    if (n < core::NoteColumn::keyOff)
    {
        // keeps its note, instrument and volume
    }
    else if (auto it = rememberedCells.find ({ pattern.value, t, j, s });
             it != rememberedCells.end() && it->second.note < core::NoteColumn::keyOff)
    {
        // Clicking a cleared step again brings back its note, instrument and volume. The effect is
        // not taken from memory, because it may have been edited since the hit was cleared.
        written.note = it->second.note;
        written.instrument = it->second.instrument;
        written.volume = it->second.volume;
        restored = true;
    }
    else
    {
        // A new hit takes the lane's note once the lane has hits; the first hit in an empty lane
        // gets note 60.
        written.note = (std::uint8_t) juce::jlimit (0, 119, summary.hasHits ? summary.note : 60);
        int instrument = 1;
        if (summary.hasHits && summary.instrument >= 1)
            instrument = summary.instrument;
        else if (getCurrentInstrument)
            instrument = juce::jmax (1, getCurrentInstrument());
        written.instrument = (std::uint8_t) juce::jmin (255, instrument);
    }

    // Shift gives 80 and Alt 40, with Shift winning when both are held; either one also overrides
    // a remembered volume. Without them a restored hit keeps its old volume and a new one gets
    // 127.
    if (m.isShiftDown())
        written.volume = 80;
    else if (m.isAltDown())
        written.volume = 40;
    else if (! restored)
        written.volume = n < core::NoteColumn::keyOff ? c.volume : (std::uint8_t) 127;
    writeCell (pattern, t, j, s, written);
    repaint();
}

//============================================================================== mouse
void QuorNoteStepsPanel::mouseDown (const juce::MouseEvent& e)
{
    // An edit still open, such as an Alt+wheel run, is finished first, before this press can
    // change the lens, the page or the target.
    if (valueEdit.active)
        valueEdit.finish();

    const auto pos = e.getPosition();
    const int x = pos.x, y = pos.y;
    const auto mods = e.mods;
    bool repaintAll = true;

    // The first area containing the point takes the press, so order matters: the thumb is tested
    // before the track it moves in, and the sticky band before the rows.
    if (previousSlot.contains (pos))
    {
        if (onSelectSlot)
            onSelectSlot (juce::jmax (shownSlot() - 1, 0));
    }
    else if (nextSlot.contains (pos))
    {
        const int length = song != nullptr ? juce::jmax (1, (int) song->sequence.size()) : 1;
        // Stops at the last entry: with 4 entries, slot 3 stays 3. The length is at least 1, so
        // the result is not driven below 0 by an empty sequence.
        if (onSelectSlot)
            onSelectSlot (juce::jmin (shownSlot() + 1, length - 1));
    }
    else if (auto tab = std::find_if (pageTabs.begin(), pageTabs.end(), [pos] (auto r) { return r.contains (pos); });
             tab != pageTabs.end())
    {
        barPage = (int) (tab - pageTabs.begin());
        lastPageClick = now();
    }
    else if (upArrow.contains (pos))
        firstVisibleRow = juce::jmax (firstVisibleRow - visibleRowCount(), 0);
    else if (downArrow.contains (pos))
        firstVisibleRow = juce::jmin (firstVisibleRow + visibleRowCount(), largestFirstRow());
    else if (foldAllButton.contains (pos))
        setAllLanesFolded (! anyTrackFolded());
    else if (legendButton.contains (pos))
    {
        if (onOpenLensLegend)
            onOpenLensLegend (lens);
    }
    else if (auto lensTab = std::find_if (lensTabs.begin(), lensTabs.end(), [pos] (auto r) { return r.contains (pos); });
             lensTab != lensTabs.end())
        lens = (int) (lensTab - lensTabs.begin());
    else if (auto chip = std::find_if (laneNoteChips.begin(), laneNoteChips.end(),
                                       [pos] (const LaneNoteChip& c) { return c.bounds().contains (pos); });
             chip != laneNoteChips.end())
    {
        openLaneNotePicker (chip->track, chip->lane);
        return;
    }
    else if (scrollThumb.contains (pos))
    {
        thumbDragging = true;
        // Keeps the grabbed point of the thumb under the mouse, so the thumb does not jump when
        // the drag starts.
        thumbGrabOffset = y - scrollThumb.getY();
        repaint();
        // Returns without reporting the interaction; mouseUp does that once the thumb is released.
        return;
    }
    else if (scrollTrack.contains (pos))
    {
        const int count = visibleRowCount();
        // A press above the thumb goes back one screenful of rows, and one below it goes forward.
        firstVisibleRow = juce::jlimit (0, largestFirstRow(), y < scrollThumb.getY() ? firstVisibleRow - count : firstVisibleRow + count);
    }
    else if (stickyBandTrack >= 0 && stickyBand.contains (pos))
    {
        if (mods.isAltDown())
            setAllLanesFolded (! anyTrackFolded());
        else
            toggleTrackFold (stickyBandTrack);
        repaintAll = false;
    }
    else if (auto row = std::find_if (drawnRows.begin(), drawnRows.end(),
                                      [y] (const DrawnRow& r) { return y >= r.y && y < r.y + r.height && r.band; });
             row != drawnRows.end())
    {
        repaintAll = false;
        // Alt acts on all tracks. Otherwise an open band folds if its track has at least two
        // lanes, while a folded row unfolds only from its label; its step area just shows a hint.
        if (mods.isAltDown())
            setAllLanesFolded (! anyTrackFolded());
        else if (! row->folded)
        {
            if (visibleLaneCount (row->track) >= 2)
                toggleTrackFold (row->track);
        }
        else if (x < gridX)
            toggleTrackFold (row->track);
        else
        {
            showToast ("Unfold to edit steps", x, y);
            repaintAll = true;
        }
    }
    else if (cellWidth > 2 && x >= gridX)
    {
        auto stepRow = std::find_if (drawnRows.begin(), drawnRows.end(),
                                     [y] (const DrawnRow& r) { return y >= r.y && y < r.y + r.height; });
        if (stepRow != drawnRows.end() && ! stepRow->band && ! stepRow->folded && stepRow->track >= 0 && stepsOnPage() >= 1)
            for (int s = 0; s < stepsOnPage(); ++s)
                if (x >= stepX (s) && x < stepX (s) + cellWidth)
                {
                    // Nothing is edited yet. The press is stored, and mouseDrag turns it into a
                    // value drag or mouseUp into a click. Storing the modifiers means that letting
                    // go of Shift before the button does not change the outcome.
                    pressPending = true;
                    valueDragging = false;
                    pressTrack = stepRow->track;
                    pressLane = stepRow->lane;
                    pressStep = s + juce::jmax (1, stepsPerPage) * barPage;
                    // Lets the drag and the click notice that the grid has switched patterns while
                    // the button was down.
                    pressPattern = shownPatternId();
                    pressX = x;
                    pressY = y;
                    pressModifiers = mods;
                    return;
                }
        repaintAll = false;
    }
    else
        repaintAll = false;

    if (repaintAll)
        repaint();
    if (onInteractionDone)
        onInteractionDone();
}

void QuorNoteStepsPanel::mouseDrag (const juce::MouseEvent& e)
{
    const auto pos = e.getPosition();
    if (thumbDragging)
    {
        if (scrollTrack.getWidth() <= 0 || scrollTrack.getHeight() <= 0)
            return;
        // The distance the thumb can travel, kept at 1 or more because it is the divisor below.
        const int span = juce::jmax (1, scrollTrack.getHeight() - scrollThumb.getHeight());
        const int p = juce::jlimit (scrollTrack.getY(), scrollTrack.getY() + span, pos.y - thumbGrabOffset) - scrollTrack.getY();
        // Scales thumb travel to the hidden part of the content. With a span of 150 and 600 hidden
        // pixels, a thumb 75 down gives an offset of 300, which is then rounded to a row by
        // rowAtOffset.
        const int offset = p * juce::jmax (1, contentHeight() - viewportHeight()) / span;
        const int row = juce::jlimit (0, largestFirstRow(), rowAtOffset (offset));
        if (row != firstVisibleRow)
        {
            firstVisibleRow = row;
            repaint();
        }
        return;
    }

    if (! pressPending)
        return;
    const int dx = pos.x - pressX, dy = pos.y - pressY;
    if (! valueDragging)
    {
        // Movement under 4 pixels on both axes still counts as a click, as does any drag without
        // the left button.
        if (! e.mods.isLeftButtonDown() || (std::abs (dx) < 4 && std::abs (dy) < 4))
            return;
        if (pressPattern != shownPatternId())
            return;
        const auto cell = readCell (pressTrack, pressLane, pressStep);
        // The press stays pending here, so dragging from an empty step still ends as a click on
        // the step that was pressed.
        if (! isEditable (cell))
            return;
        // Must run before the next line, which reads the editLens set here.
        beginValueEdit (pressTrack, pressLane, pressStep);
        valueEdit.begin (editValueOf (cell, editLens));
        valueDragging = true;
    }

    // Pixels per unit of value; a larger divisor makes the drag finer, which is what Shift does in
    // each lens.
    const float divisor = e.mods.isShiftDown() ? (editLens == 2 ? 5.0f : (editLens == 3 ? 12.0f : 5.0f))
                                               : (editLens == 2 ? 1.4f : (editLens == 3 ? 7.0f : 1.6f));
    // Right and up both raise the value. In lens 1, 10 right and 6 up make 16 pixels: 10 levels,
    // or 3 with Shift.
    const float moved = (float) (dx - dy) / divisor;
    // Computed from the starting cell and the whole distance since the press, so rounding errors
    // do not build up from event to event.
    const int value = editValueOf (editCellBefore, editLens) + (int) std::nearbyint (moved);
    valueEdit.update (value);
}

void QuorNoteStepsPanel::mouseUp (const juce::MouseEvent&)
{
    if (thumbDragging)
    {
        thumbDragging = false;
        repaint();
        if (onInteractionDone)
            onInteractionDone();
        return;
    }

    if (valueDragging)
    {
        // The session may already have ended during the drag, in which case there is nothing left
        // to finish.
        if (valueEdit.active && valueEdit.dragging)
            valueEdit.finish();
    }
    else if (pressPending)
        clickStep (pressTrack, pressLane, pressStep, pressModifiers);

    // Read before the flags are reset, so the editor is told only about presses that began on a
    // step.
    const bool handled = pressPending || valueDragging;
    pressPending = false;
    valueDragging = false;
    if (handled && onInteractionDone)
        onInteractionDone();
}

void QuorNoteStepsPanel::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const auto pos = e.getPosition();
    const float dy = wheel.deltaY;
    const bool alt = e.mods.isAltDown();

    if (e.mods.isCtrlDown())
        return juce::Component::mouseWheelMove (e, wheel);   // the editor zooms, over the steps too
    if (alt && dy != 0.0f)
    {
        for (const auto& chip : laneNoteChips)
            if (chip.bounds().contains (pos))
            {
                const int n = juce::jlimit (0, 119, laneNoteSummary (chip.track, chip.lane).note);
                const int track = chip.track, lane = chip.lane;
                setLaneNote (shownPatternId(), track, lane, dy > 0 ? n + 1 : n - 1);
                return;
            }

        int t = -1, j = 0, s = -1;
        // hitTestStep must come first, because it fills in the position that readCell uses.
        // Alt+wheel over a step with nothing to edit goes on to the parent.
        if (onSetCell && hitTestStep (pos.x, pos.y, t, j, s) && isEditable (readCell (t, j, s)))
        {
            // Consecutive notches on the same step and lens extend one edit. A change of either
            // commits the old run before the new target replaces it.
            if (! valueEdit.active || editTrack != t || editLane != j || editStep != s || editLens != lens)
            {
                valueEdit.commit();
                beginValueEdit (t, j, s);
            }
            const bool shift = e.mods.isShiftDown();
            // Shift is coarse in lens 2 (16 instead of 1) and lens 3 (12 instead of 1), but fine
            // in the volume lenses (1 instead of 8).
            int step = lens == 2 ? (shift ? 16 : 1) : (lens == 3 ? (shift ? 12 : 1) : (shift ? 1 : 8));
            if (dy < 0)
                step = -step;
            valueEdit.nudge (step, (std::int64_t) now(), editValueOf (editCellBefore, editLens));
            return;
        }
    }
    else if (! alt && largestFirstRow() > 0 && dy != 0.0f)
    {
        // Moves one row per event, whatever the size of the wheel delta.
        const int row = juce::jlimit (0, largestFirstRow(), firstVisibleRow + (dy > 0 ? -1 : 1));
        if (row != firstVisibleRow)
        {
            firstVisibleRow = row;
            repaint();
            if (onInteractionDone)
                onInteractionDone();
        }
        // The event is consumed even at either end of the list, so the parent gets plain wheel
        // turns only when there are no rows to scroll.
        return;
    }

    if (auto* parent = getParentComponent())
        parent->mouseWheelMove (e.getEventRelativeTo (parent), wheel);
}

//============================================================================== tooltips
juce::String QuorNoteStepsPanel::getTooltip()
{
    return tooltipAt (getMouseXYRelative());
}

juce::String QuorNoteStepsPanel::tooltipAt (juce::Point<int> pos)
{
    auto hits = [pos] (juce::Rectangle<int> r) { return r.getWidth() > 0 && r.getHeight() > 0 && r.contains (pos); };

    if (hits (foldAllButton))
        return anyTrackFolded()
                   ? "Unfold all tracks\nShow every track's lanes again.\n\nAlso:  Alt-click a track's band does the same."
                   : "Fold all tracks\nCollapse every multi-lane track to one summary row.\n\nWhy:  keep busy tracks compact while you work "
                     "on others.\nAlso:  Alt-click a track's band does the same.";
    if (hits (legendButton))
        return "Lens legend\nOpens the full reference for the edit lenses.\n\nLenses:  HITS place notes, VOL set level, FX add an "
               "effect, NOTE set pitch.";

    static const char* const lensTips[] = {
        "Edit lens: HITS\nClick a step to place or clear a note.\n\nVelocity:  click = full, Shift = medium, Alt = soft.\nDrag:  "
        "paint across steps.\nOther lenses:  VOL / FX / NOTE edit level, effect, or pitch.",
        "Edit lens: VOL\nSet how loud each hit is.\n\nChange:  Alt+scroll or Alt+drag a step -- brighter = louder.\nFine:  hold "
        "Shift for single steps of level.\nDefault:  a step left at \"--\" plays at full.",
        "Edit lens: FX\nGive a step its own effect.\n\nPick:  click a step to open the effect picker.\nTweak:  Alt+scroll or "
        "Alt+drag a step to change its value.",
        "Edit lens: NOTE\nSet the note a step plays, step by step.\n\nChange:  click a step to set or clear its note.\nPick:  "
        "right-click a step to choose its note from the picker.\nNudge:  Alt+scroll or Alt+drag a step -- Shift = a whole octave.\n"
        "Lane note:  steps you don't touch use the lane's pitch (set it on the chip)."
    };
    for (int i = 0; i < 4; ++i)
        if (hits (lensTabs[(size_t) i]))
            return lensTips[i];

    if (hits (rowScroller))
        return "Scroll tracks / lanes\nMove up and down the list when there are more rows than fit.\n\nEasiest:  roll the mouse wheel "
               "over the grid.\nNote:  only which rows show changes -- the steps stay put.";

    // With fewer than two entries in the sequence, or no slot shown, the navigator gives no
    // tooltip of its own.
    if (hits (sequenceNavigator) && song != nullptr && song->sequence.size() >= 2 && shownSlot() >= 0)
        return "Pattern " + hexByte (shownSlot()) + " of " + juce::String ((int) song->sequence.size())
               + "\nWhich pattern of the song the step grid is showing.\n\nMove:  click < > to step to the previous / next "
                 "pattern.\nFollow on:  it tracks the playhead.\nFollow off:  it stays on your edit pattern; the green badge marks "
                 "what's playing.";

    for (const auto& row : drawnRows)
    {
        if (pos.y < row.y || pos.y >= row.y + row.height)
            continue;
        const bool overLabel = pos.x < gridX;
        // Tested before the band, because folded rows also carry the band flag and would otherwise
        // get the band's text.
        if (row.folded)
            return "Folded track\nA read-only overview of every lane's steps at a glance.\n\nEdit:  click here (or the band) to unfold "
                   "the lanes again.";
        if (row.band)
            return overLabel ? "Track band\nThis track has several lanes (voices) stacked below it.\n\nFold:  click to collapse the "
                               "lanes into one summary row.\nLanes:  add or remove them with the track's - / + in the tracker "
                               "grid.\nAlt-click:  fold or unfold every track at once."
                             : "Track band\nClick to collapse this track's lanes into one summary row.\n\nAlt-click:  fold or unfold "
                               "every track at once.";
        if (overLabel)
        {
            juce::String text ("Lane voice");
            if (song != nullptr)
            {
                const auto summary = laneNoteSummary (row.track, row.lane);
                if (const auto label = laneNoteLabel (*song, summary.instrument, summary.note, summary.mixed); label.isNotEmpty())
                    text << " -- " << label;
            }
            return text + "\nThe note every step on this lane plays.\n\nSet:  click to pick a note, or Alt+scroll to nudge it.\n"
                          "Applies:  retunes this lane's hits; new hits use it too.\nLane:  one of the track's side-by-side voices "
                          "(a chord or a kit).";
        }
        static const char* const lensLines[] = {
            "Lens HITS:  click places / clears a note (Shift / Alt = softer velocity).\n",
            "Lens VOL:  Alt+scroll or Alt+drag a step to set its volume.\n",
            "Lens FX:  click a step to pick an effect; Alt+scroll to tweak its value.\n",
            "Lens NOTE:  click sets a note; right-click picks it; Alt+scroll nudges.\n"
        };
        // The lens is clamped to 0..3 so that it stays within the four lines of text.
        return juce::String ("Step grid\nClick a step to edit it; drag to paint across steps.\n\n") + lensLines[juce::jlimit (0, 3, lens)]
               + "Value edits:  Alt is the modifier for scroll / drag, so plain scroll just moves the list.\nBeat:  steps group in "
                 "fours; the marked column is the downbeat.";
    }
    // An empty string means no tooltip is shown.
    return {};
}
} // namespace quornote
