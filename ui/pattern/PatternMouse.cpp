// The grid's mouse: cursor placement, drag selection, Alt value drags, scroll-bar thumbs, the header
// buttons and header-drag reorder, the fold-all corner, the quantize and track jump menus, and the
// timer's scrolling while a drag is held outside the grid.
#include "ui/pattern/PatternEditor.h"

#include <cmath>

namespace
{
using SafeGrid = juce::Component::SafePointer<PatternEditor>;

/** Left offsets of sub-columns 0 to 10 within a lane. */
constexpr int subColumnOffsets[11] = { 0, 42, 55, 68, 81, 94, 112, 125, 138, 156, 169 };
} // namespace

//============================================================================== Geometry of the mouse
juce::Rectangle<int> PatternEditor::getScrollLeftButtonBounds() const noexcept
{
    // With nothing scrolled off on the left the rectangle is empty. An empty rectangle contains no
    // point, so mouseDown needs no separate check that the button is showing.
    if (! hasCurrentPattern() || firstVisibleTrack <= 0)
        return {};
    return { 0, 0, gutterWidth, headerHeight };
}

juce::Rectangle<int> PatternEditor::getScrollRightButtonBounds() const noexcept
{
    const int count = (int) song.tracks.size();
    // The extra 1 counts the track that may be cut off at the right edge. From track 3 with 4
    // visible, 8 tracks give no button, because 3 + 4 + 1 reaches the count, while 9 tracks give
    // one.
    if (! hasCurrentPattern() || juce::jmin (firstVisibleTrack + getVisibleTrackCount() + 1, count) >= count)
        return {};
    return { getWidth() - 18, 0, 18, headerHeight };
}

// Returns a gap between tracks rather than a track: 0 is before the first, the track count is
// after the last, and -1 means a drop here would change nothing. A negative dragged index skips
// the test for the track's own gaps.
int PatternEditor::trackDropSlotAt (int x, int dragged) const noexcept
{
    const int count = (int) song.tracks.size();
    if (! hasCurrentPattern() || count < 2)
        return -1;

    int i = firstVisibleTrack;
    if (x > gutterWidth)
    {
        const int end = juce::jmin (firstVisibleTrack + getVisibleTrackCount() + 1, count);
        // A track counts as passed once x reaches the middle of one lane unit measured from its
        // left edge, so the slot flips there and not at the track's border.
        while (i < end && x >= getTrackX (i) + (getLaneUnitWidth (i) - laneGap) / 2)
            ++i;
    }

    const int slot = juce::jlimit (0, count, i);
    // The gaps on both sides of the dragged track leave it where it is: for track 2, slots 2 and 3
    // both give -1.
    if (dragged >= 0 && (slot == dragged || slot == dragged + 1))
        return -1;
    return slot;
}

// Turns a point into a cell that is clamped on every axis, so a press past the last row or track
// lands on the nearest one. The track is settled before the lane and sub-column, because both
// limits depend on it.
void PatternEditor::locateCell (juce::Point<int> position, int& row, int& track, int& lane, int& subColumn) const
{
    const int rows = getCurrentRowCount();
    // The division truncates towards zero, so it is meant for points at or below the grid's top,
    // which mouseDown checks first. With no rows the result is row 0, so callers still have to
    // test the row against the pattern.
    row = juce::jlimit (0, juce::jmax (0, rows - 1), getFirstVisibleRow() + (position.y - getGridTop()) / rowHeight);
    cellAtX (position.x, track, lane);
    track = juce::jlimit (0, juce::jmax (0, (int) song.tracks.size() - 1), track);
    lane = juce::jlimit (0, juce::jmax (0, getVisibleLaneCount (track) - 1), lane);

    const int within = position.x - getLaneX (track, lane);
    subColumn = 0;
    // The last offset at or left of the point wins: 100 pixels into the lane gives sub-column 5,
    // since 94 <= 100 < 112. A point left of the lane keeps 0.
    for (int s = 0; s < 11; ++s)
        if (subColumnOffsets[s] <= within)
            subColumn = s;
    // A track folded to fewer fields has fewer sub-columns, so a press further right is held to
    // the last one shown.
    subColumn = juce::jmin (subColumn, juce::jmax (0, getSubColumnCount (track) - 1));
}

//============================================================================== Press
void PatternEditor::mouseDown (const juce::MouseEvent& e)
{
    if (! hasCurrentPattern())
        return;

    const auto pos = e.getPosition();
    // JUCE also reports ctrl-click as a popup click on macOS, so right here means more than the
    // physical right button.
    const bool right = e.mods.isPopupMenu();
    const int width = getWidth(), height = getHeight();
    const int gridTop = getGridTop();
    const int count = (int) song.tracks.size();

    // The bar is the 12 pixel strip from height - 34 to height - 22. The grid test further down
    // ends at the same 34 while the bar is needed, so the two numbers must change together.
    if (! right && needsHorizontalBar() && pos.y >= height - 34 && pos.y < height - 22)
    {
        pressScrollBar (true, pos);
        return;
    }
    // At least one row's height is used, so the bar can still be pressed when no whole row fits.
    if (! right && hasVerticalBar() && pos.x >= width - 6
        && pos.y >= gridTop && pos.y < gridTop + rowHeight * juce::jmax (1, getVisibleRowCount()))
    {
        pressScrollBar (false, pos);
        return;
    }
    if (! quantizeButtonBounds.isEmpty() && quantizeButtonBounds.contains (pos))
    {
        showQuantizeMenu();
        return;
    }
    // This has to come before the corner test: both areas start at the top left, so while tracks
    // are scrolled off to the left the jump menu wins over the fold-all corner.
    if (const auto left = getScrollLeftButtonBounds(); left.contains (pos))
    {
        showTrackJumpMenu (0, firstVisibleTrack, localAreaToGlobal (left));
        return;
    }

    if (pos.x < gutterWidth && pos.y < gridTop)
    {
        pressFoldAllCorner (e);
    }
    else if (const auto add = getAddTrackButtonBounds(); add.contains (pos))
    {
        // A right press on the add button opens the menu of the last track, not one of its own.
        if (right)
        {
            showTrackMenu (count - 1, localAreaToGlobal (add));
            return;
        }
        // At the track limit the press adds nothing but still gives the grid the focus.
        if (count < maxTracks)
            appendTrack();
    }
    else if (const auto scrollRight = getScrollRightButtonBounds(); scrollRight.contains (pos))
    {
        showTrackJumpMenu (juce::jmin (firstVisibleTrack + getVisibleTrackCount() + 1, count), count, localAreaToGlobal (scrollRight));
        return;
    }
    else if (pos.y < headerHeight)
    {
        pressHeaderRow (e);
        if (e.mods.isPopupMenu())
            return;   // the track menu has the focus now
    }
    else if (pos.y >= gridTop && pos.y < height - (needsHorizontalBar() ? 34 : 22))
    {
        int row = 0, track = 0, lane = 0, sub = 0;
        locateCell (pos, row, track, lane, sub);

        if (pos.x < gutterWidth)
        {
            // A press on the row numbers moves only the cursor's row; track, lane and sub-column
            // stay as they were.
            cursorRow = row;
            if (right)
            {
                repaint();
                showBookmarkMenu (row);
                return;
            }
            clearSelectionAnchor();
            // During playback the view is left where it is instead of being moved to the cursor.
            if (! isPlaying())
                scrollToCursor();
            repaint();
        }
        else
        {
            pressCell (e, row, track, lane, sub);
            // A right press has opened the cell menu, and a plain press during playback leaves the
            // focus alone. An Alt press during playback goes on and takes it.
            if (right || (isPlaying() && ! e.mods.isAltDown()))
                return;
        }
    }

    grabKeyboardFocus();
}

// Starts a thumb drag by storing the grab offset and raising the flag that mouseDrag and mouseUp
// look at first. Both bars share the arithmetic, with positions taken along the bar's own axis.
void PatternEditor::pressScrollBar (bool horizontal, juce::Point<int> position)
{
    const auto thumb = horizontal ? getHorizontalThumbBounds() : getVerticalThumbBounds();
    const int along = horizontal ? position.x : position.y;
    const int lead = horizontal ? thumb.getX() : thumb.getY();
    const int length = horizontal ? thumb.getWidth() : thumb.getHeight();
    // Only the position along the bar decides. The other coordinate is replaced by the thumb's
    // centre, so a press beside a thin thumb still counts as on it.
    const bool onThumb = thumb.contains (horizontal ? juce::Point<int> (position.x, thumb.getCentreY())
                                                    : juce::Point<int> (thumb.getCentreX(), position.y));
    // A thumb starting at 100 and pressed at 130 is held at 30, so it does not jump. A press off a
    // 40 long thumb uses 20, which puts the thumb's middle under the pointer at once.
    const int grab = onThumb ? along - lead : length / 2;

    if (horizontal)
    {
        horizontalBarGrabOffset = grab;
        horizontalBarDragging = true;
        if (! onThumb)
            dragHorizontalThumbTo (position.x, grab);
        repaint (getHorizontalBarBounds());
    }
    else
    {
        verticalBarGrabOffset = grab;
        verticalBarDragging = true;
        if (! onThumb)
            dragVerticalThumbTo (position.y, grab);
        repaint (getVerticalBarBounds());
    }
}

// One setting is chosen for all tracks from what is found among them, so a mixed grid becomes
// uniform with one press.
void PatternEditor::pressFoldAllCorner (const juce::MouseEvent& e)
{
    bool anyFull = false, anyEffects = false, anyNotFolded = false;
    for (const auto& t : song.tracks)
    {
        anyFull = anyFull || t.foldState == foldFull;
        anyEffects = anyEffects || t.foldState == foldEffects;
        anyNotFolded = anyNotFolded || t.foldState != foldFolded;
    }

    // A right press steps everything on from the least folded state present: any Full track sends
    // all to Effects, else any Effects track sends all to Folded, else all open. A left press only
    // switches between all folded and all full.
    if (e.mods.isPopupMenu())
        setAllFoldStates (anyFull ? foldEffects : anyEffects ? foldFolded : foldFull);
    else
        setAllFoldStates (anyNotFolded ? foldFolded : foldFull);
}

// Goes through the tracks on screen, including one cut off at the right, and stops at the first
// hit. Buttons are tested before the header as a whole, otherwise a button press would also arm a
// header drag.
void PatternEditor::pressHeaderRow (const juce::MouseEvent& e)
{
    const auto pos = e.getPosition();
    const bool right = e.mods.isPopupMenu();
    const int end = juce::jmin (firstVisibleTrack + getVisibleTrackCount() + 1, (int) song.tracks.size());

    for (int t = firstVisibleTrack; t < end; ++t)
    {
        const bool folded = song.tracks[(size_t) t].foldState == foldFolded;
        if (! right && getRemoveLaneButtonBounds (t).contains (pos))
        {
            removeLane (t);
            return;
        }
        // Folded tracks have no button for adding a lane and none for muting, so those two tests
        // are skipped for them.
        if (! right && ! folded && getAddLaneButtonBounds (t).contains (pos))
        {
            addLane (t);
            return;
        }
        if (! right && getFoldButtonBounds (t).contains (pos))
        {
            // Steps through the three fold states and wraps back to the first.
            setFoldState (t, (song.tracks[(size_t) t].foldState + 1) % 3);
            return;
        }
        // A left press mutes this track, a right press goes to toggleMuteAll.
        if (! folded && getMuteButtonBounds (t).contains (pos))
        {
            if (right)
                toggleMuteAll();
            else
                toggleMute (t);
            return;
        }
        if (getSoloButtonBounds (t).contains (pos))
        {
            if (right)
                toggleSolo (t);
            else
                toggleTrackSolo (t);
            return;
        }

        const auto header = getTrackHeaderBounds (t);
        if (! header.contains (pos))
            continue;

        // A right press opens the track's menu in any fold state. A plain press on a folded track
        // opens it fully, so such a track cannot be dragged until then.
        if (right)
            showTrackMenu (t, localAreaToGlobal (header));
        else if (folded)
            setFoldState (t, foldFull);
        else if (! e.mods.isShiftDown() && ! e.mods.isCtrlDown() && ! e.mods.isCommandDown() && ! e.mods.isAltDown())
        {
            // This only arms the drag; mouseDrag decides whether the pointer has gone far enough.
            // The drop slot starts at -1 so that a simple click moves nothing on release. With a
            // modifier held, the press does nothing to the header.
            headerPressed = true;
            headerDragging = false;
            draggedTrack = t;
            headerPressX = headerDragX = pos.x;
            headerPressY = pos.y;
            headerGrabOffset = pos.x - header.getX();
            dropSlot = -1;
        }
        return;
    }
}

// Three gestures share this method: a right press opens the menu, Alt starts a value drag, and a
// plain press places the cursor and, while stopped, arms a drag selection.
void PatternEditor::pressCell (const juce::MouseEvent& e, int row, int track, int lane, int subColumn)
{
    // Selections are kept in columns counted across the whole song, so lane 1 of a track whose
    // first column is 4 is column 5.
    const int column = song.getFirstColumnOfTrack (track) + lane;

    if (e.mods.isPopupMenu())
    {
        // The cursor is the selection's other corner and may lie on either side of the anchor,
        // hence the min and max. A press inside keeps the selection for the menu.
        const bool inside = hasSelection()
                         && row >= juce::jmin (selectionAnchorRow, cursorRow) && row <= juce::jmax (selectionAnchorRow, cursorRow)
                         && column >= juce::jmin (selectionAnchorColumn, getCursorColumn())
                         && column <= juce::jmax (selectionAnchorColumn, getCursorColumn());
        if (! inside)
        {
            // Outside the selection, anchor and cursor both go to the pressed cell, which makes a
            // new selection there before the menu opens.
            selectionAnchorRow = row;
            selectionAnchorColumn = column;
            cursorRow = row;
            cursorTrack = track;
            cursorLane = lane;
            keepCursorInShownColumns();
            selectInstrumentUnderCursor();
            repaint();
        }
        showCellMenu (e.getScreenPosition(), row, track, lane);
        return;
    }

    cursorRow = row;
    cursorTrack = track;
    cursorLane = lane;
    cursorSubColumn = subColumn;

    if (e.mods.isAltDown())
    {
        selectInstrumentUnderCursor();
        const auto* pattern = getCurrentPattern();
        // The located row can lie past the pattern's end, and a row may hold fewer columns than
        // the tracks show, so both are checked before the cell is read.
        if (row >= pattern->getNumRows() || column >= (int) pattern->rows[(size_t) row].size())
            return;

        const auto& cell = pattern->getCell (row, column);
        // -1 means nothing to drag. It stays for a note at or above keyOff, a missing instrument
        // or volume, and the effect letters in sub-columns 5 and 8. A parameter of 0 is a real
        // value and can be dragged.
        int value = -1;
        switch (subColumn)
        {
            case 0: if (cell.note < core::NoteColumn::keyOff) value = cell.note; break;
            case 1: case 2: if (cell.instrument != 0) value = cell.instrument; break;
            case 3: case 4: if (cell.volume != core::NoteColumn::noVolume) value = cell.volume; break;
            case 6: case 7: value = cell.param; break;
            case 9: case 10: value = cell.param2; break;
            default: break;
        }
        if (value >= 0)
        {
            // dragValue works from this start value and height for the whole gesture, and writes
            // nothing until the step count leaves 0.
            valueDragActive = true;
            valueDragStartY = e.getPosition().y;
            valueDragStartValue = value;
            valueDragSubColumn = subColumn;
            valueDragSteps = 0;
            clearSelectionAnchor();
            scrollToCursor();
            repaint();
        }
        return;
    }

    selectInstrumentUnderCursor();
    // During playback the press places the cursor but arms no selection drag.
    if (isPlaying())
    {
        repaint();
        return;
    }

    // Only the start cell is noted here. The anchor is set by dragSelection once the pointer has
    // moved far enough, so a click leaves no selection behind.
    clearSelectionAnchor();
    dragStartRow = row;
    dragStartTrack = track;
    dragStartLane = lane;
    dragPointer = e.getPosition();
    dragSelectArmed = true;
    repaint();
}

//============================================================================== Drag and release
void PatternEditor::mouseDrag (const juce::MouseEvent& e)
{
    const auto pos = e.getPosition();

    if (horizontalBarDragging)
    {
        dragHorizontalThumbTo (pos.x, horizontalBarGrabOffset);
        return;
    }
    if (verticalBarDragging)
    {
        dragVerticalThumbTo (pos.y, verticalBarGrabOffset);
        return;
    }
    if (headerPressed && draggedTrack >= 0)
    {
        headerDragX = pos.x;
        if (! headerDragging)
        {
            // A header drag needs 6 pixels sideways and more sideways than vertical movement: 10
            // across and 9 down starts it, 8 across and 9 down does not. Once started it is not
            // tested again, so it survives moving back.
            const int dx = std::abs (pos.x - headerPressX), dy = std::abs (pos.y - headerPressY);
            headerDragging = dx >= 6 && dx > dy;
        }
        if (headerDragging)
        {
            dropSlot = trackDropSlotAt (pos.x, draggedTrack);
            repaint();
        }
        return;
    }
    if (valueDragActive)
    {
        dragValue (pos.y);
        return;
    }
    if (dragSelectArmed)
        dragSelection (pos, e.position - e.mouseDownPosition);
}

void PatternEditor::dragValue (int y)
{
    const auto* pattern = getCurrentPattern();
    if (pattern == nullptr)
    {
        valueDragActive = false;
        return;
    }

    // Three pixels make one step and upwards is positive: from 300, y 290 gives 3 and y 308 gives
    // -2. Truncation leaves 2 pixels of play either way.
    const int steps = (valueDragStartY - y) / 3;
    // Movement within the same step writes nothing, so the cell is not set again for every mouse
    // event.
    if (steps == valueDragSteps)
        return;
    valueDragSteps = steps;

    const int column = getCursorColumn();
    // The cursor's cell is checked again on every step, because the pattern may have changed while
    // the button was held.
    if (cursorRow < 0 || cursorRow >= pattern->getNumRows() || column >= (int) pattern->rows[(size_t) cursorRow].size())
        return;

    auto cell = pattern->getCell (cursorRow, column);
    // The value comes from the start value, not from the last one written, so going past a limit
    // and back returns exactly to where it began.
    const int value = valueDragStartValue + steps;
    switch (valueDragSubColumn)
    {
        case 0: cell.note = (std::uint8_t) juce::jlimit (0, 95, value); break;
        // The instrument stops at 1, because 0 stands for no instrument.
        case 1: case 2: cell.instrument = (std::uint8_t) juce::jlimit (1, 255, value); break;
        case 3: case 4: cell.volume = (std::uint8_t) juce::jlimit (0, 127, value); break;
        case 6: case 7: cell.param = (std::uint8_t) juce::jlimit (0, 255, value); break;
        case 9: case 10: cell.param2 = (std::uint8_t) juce::jlimit (0, 255, value); break;
        default: return;
    }
    // The cell is written through the cursor, so the cursor's sub-column is lent to the dragged
    // field for the call and then put back.
    const int previousSub = cursorSubColumn;
    cursorSubColumn = valueDragSubColumn;
    setCellAtCursor (cell, true, {});
    cursorSubColumn = previousSub;
}

// Moves the cursor end of the selection to the pointer. The first call past the threshold sets the
// anchor; later calls find a selection and skip that part.
void PatternEditor::dragSelection (juce::Point<int> position, juce::Point<float> fromPress)
{
    // Stored even below the threshold, because the timer's autoScrollDragSelection needs the last
    // pointer position when no mouse events arrive.
    dragPointer = position;

    if (! hasSelection())
    {
        const int dx = (int) std::nearbyint (std::abs (fromPress.x)), dy = (int) std::nearbyint (std::abs (fromPress.y));
        // Either axis alone is enough to pass. Since the test is made only while no selection
        // exists, returning to the start does not cancel the selection.
        if (dx < dragSelectThreshold && dy < dragSelectThreshold)
            return;
        if (! song.isValidTrack (dragStartTrack))
            return;
        // The anchor is the cell that was pressed, not the one under the pointer when the
        // threshold was reached.
        selectionAnchorRow = dragStartRow;
        selectionAnchorColumn = song.getFirstColumnOfTrack (dragStartTrack) + dragStartLane;
    }

    const int rows = getCurrentRowCount();
    const int first = getFirstVisibleRow();
    const int lastVisible = first + juce::jmax (1, getVisibleRowCount()) - 1;
    int row = rowAtY (position.y);
    // The row is held to the visible ones, for example 10 to 29 with 20 rows from row 10. Going
    // further is left to the timer, which scrolls first.
    row = row >= first ? juce::jmin (row, lastVisible) : first;
    cursorRow = juce::jlimit (0, juce::jmax (0, rows - 1), row);

    int track = 0, lane = 0;
    cellAtX (position.x, track, lane);
    cursorTrack = juce::jlimit (0, juce::jmax (0, (int) song.tracks.size() - 1), track);
    cursorLane = lane;
    keepCursorInShownColumns();
    repaint();
}

void PatternEditor::mouseUp (const juce::MouseEvent&)
{
    if (horizontalBarDragging)
    {
        horizontalBarDragging = false;
        repaint (getHorizontalBarBounds());
        return;
    }
    if (verticalBarDragging)
    {
        verticalBarDragging = false;
        repaint (getVerticalBarBounds());
        return;
    }

    if (headerPressed)
    {
        // The drag state is copied and cleared before moveTrack runs, so whatever that call sets
        // off finds no drag in progress.
        const int from = draggedTrack, slot = dropSlot;
        const bool moving = headerDragging && slot >= 0 && song.isValidTrack (from);
        headerPressed = false;
        headerDragging = false;
        draggedTrack = -1;
        dropSlot = -1;
        if (moving)
        {
            // Slots are counted with the dragged track still in place. Moving right, its removal
            // shifts the gap by one: track 1 dropped in slot 4 goes to index 3, while track 3
            // dropped in slot 1 goes to index 1.
            if (slot > from + 1 && slot <= (int) song.tracks.size())
                moveTrack (from, slot - 1);
            else if (slot < from)
                moveTrack (from, slot);
        }
        repaint();
    }
    else
    {
        // Only the gesture ends here; the selection it made stays.
        valueDragActive = false;
        dragSelectArmed = false;
    }
    grabKeyboardFocus();
}

void PatternEditor::mouseDoubleClick (const juce::MouseEvent& e)
{
    const auto pos = e.getPosition();
    if (! hasCurrentPattern() || pos.y >= headerHeight)
        return;

    const int end = juce::jmin (firstVisibleTrack + getVisibleTrackCount() + 1, (int) song.tracks.size());
    for (int t = firstVisibleTrack; t < end; ++t)
    {
        if (! getTrackHeaderBounds (t).contains (pos))
            continue;
        // Two quick clicks on one of these buttons are two presses, already handled by mouseDown,
        // and must not open the rename prompt.
        if (getMuteButtonBounds (t).contains (pos) || getSoloButtonBounds (t).contains (pos) || getFoldButtonBounds (t).contains (pos))
            return;
        promptRenameTrack (t);
        return;
    }
}

//============================================================================== Menus
void PatternEditor::showQuantizeMenu()
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("Quantize  (record snap)");
    // The item ids are the line counts themselves. Off uses 1 because JUCE returns 0 for a
    // dismissed menu, and it is ticked for any setting below 2.
    menu.addItem (1, "Off  -- exact rows", true, recordQuantize < 2);
    menu.addItem (2, "2 lines  -- snap to every 2nd", true, recordQuantize == 2);
    menu.addItem (4, "4 lines  -- snap to every 4th", true, recordQuantize == 4);
    menu.addItem (8, "8 lines  -- snap to every 8th", true, recordQuantize == 8);
    menu.setLookAndFeel (&prepareCompactPopupLnf());

    const auto corner = localPointToGlobal (quantizeButtonBounds.getPosition());
    // The menu answers later, when the editor may already be gone. The safe pointer is null by
    // then, and the callback checks it before touching anything.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({ corner.x, corner.y, 1, 1 }),
                        [safe = SafeGrid (this)] (int id)
                        {
                            if (safe == nullptr || id == 0)
                                return;
                            safe->setRecordQuantize (id);
                            safe->grabKeyboardFocus();
                        });
}

//============================================================================== Timer: drags held outside the grid
bool PatternEditor::autoScrollDragSelection()
{
    if (! dragSelectArmed || ! hasSelection() || ! hasCurrentPattern())
        return false;

    const int x = dragPointer.x, y = dragPointer.y;
    const int rows = getCurrentRowCount();
    const int visible = getVisibleRowCount();
    bool moved = false;

    int direction = 0;
    // The first row is drawn 32 pixels below the lane strip, so scrolling up starts as soon as the
    // pointer is above the rows. Scrolling down starts only below the component's bottom edge.
    if (y < getLaneStripHeight() + 32)
        direction = -1;
    else if (y > getHeight())
        direction = 1;

    if (direction != 0)
    {
        // The reference lets one step serve both view modes. With 64 rows and 20 visible, the
        // cinema anchor can go to row 63, while the classic top row stops at 44.
        int& position = cinemaMode ? cinemaAnchorRow : topRow;
        const int top = cinemaMode ? rows - 1 : rows - visible;
        const int next = juce::jlimit (0, juce::jmax (0, top), position + direction);
        moved = next != position;
        position = next;
    }

    if (x <= gutterWidth - 1 && firstVisibleTrack >= 1)
    {
        --firstVisibleTrack;
        moved = true;
    }
    else if (x > getWidth() && firstVisibleTrack < getMaxFirstVisibleTrack())
    {
        ++firstVisibleTrack;
        moved = true;
    }

    if (! moved)
        return false;

    // The view has moved under a pointer that has not, so the cursor end of the selection is
    // worked out again from the new first row.
    const int first = getFirstVisibleRow();
    const int row = juce::jlimit (first, first + juce::jmax (1, visible) - 1, rowAtY (y));
    cursorRow = juce::jlimit (0, juce::jmax (0, rows - 1), row);
    cursorTrack = juce::jlimit (0, juce::jmax (0, (int) song.tracks.size() - 1), trackAtX (x));
    keepCursorInShownColumns();
    repaint();
    return true;
}

bool PatternEditor::autoScrollHeaderDrag()
{
    if (! headerDragging || ! hasCurrentPattern())
        return false;

    const int x = headerDragX;
    const int before = firstVisibleTrack;
    // Further out scrolls faster, up to 3 tracks a call: x 60 gives 1, 50 gives 2 and 40 gives 3.
    // The right side begins 20 pixels inside the edge and uses the same steps of 10.
    if (x < 64 && firstVisibleTrack > 0)
        firstVisibleTrack = juce::jmax (0, firstVisibleTrack - (64 - x < 30 ? (64 - x) / 10 + 1 : 3));
    else if (x > getWidth() - 20 && firstVisibleTrack < getMaxFirstVisibleTrack())
        firstVisibleTrack = juce::jmin (getMaxFirstVisibleTrack(), firstVisibleTrack + juce::jmin (3, (x - getWidth() + 20) / 10 + 1));

    if (firstVisibleTrack == before)
        return false;
    // Other tracks now lie under the pointer without a mouse event, so the drop slot has to be
    // found again here.
    dropSlot = trackDropSlotAt (x, draggedTrack);
    repaint();
    return true;
}

//============================================================================== Drop marker
void PatternEditor::paintDropMarker (juce::Graphics& g)
{
    const int count = (int) song.tracks.size();
    // A slot at or before the first visible track is marked at the gutter's edge. The slot after
    // the last track asks getTrackX for one index past the end.
    const int x = dropSlot > firstVisibleTrack ? getTrackX (juce::jmin (dropSlot, count)) : gutterWidth;
    const int bottom = getHeight() - statusHeight;
    const auto colour = findColour (0x20010007);

    // Translucent bands of falling width are laid over each other, 7, 5 and then 3 pixels about x,
    // so the line glows outwards. The right band is cut at the component's edge, and the outer max
    // keeps its width from going negative.
    g.setColour (colour.withAlpha (0.18f));
    g.fillRect (x - 15, 0, 14, bottom);
    g.fillRect (x + 2, 0, juce::jmax (0, juce::jmin (x + 16, getWidth()) - (x + 2)), bottom);
    g.setColour (colour.withAlpha (0.35f));
    g.fillRect (x - 3, 0, 7, bottom);
    g.setColour (colour.withAlpha (0.55f));
    g.fillRect (x - 2, 0, 5, bottom);
    g.setColour (colour);
    g.fillRect (x - 1, 0, 3, bottom);

    // Moves each channel towards 255 by dividing its distance by 1.3: 0 becomes 59 and 255 stays.
    const auto lighten = [] (juce::uint8 c) { return (juce::uint8) (255 - (int) ((255 - c) / 1.3)); };
    g.setColour (juce::Colour (lighten (colour.getRed()), lighten (colour.getGreen()), lighten (colour.getBlue())));
    juce::Path top, foot;
    top.addTriangle ((float) x - 5, 0.0f, (float) x + 4, 0.0f, (float) x, 7.0f);
    foot.addTriangle ((float) x - 5, (float) bottom, (float) x + 4, (float) bottom, (float) x, (float) bottom - 7);
    g.fillPath (top);
    g.fillPath (foot);
}
