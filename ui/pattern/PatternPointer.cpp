// The grid under the pointer: the wheel (scrolling, Alt value edit, Ctrl passed on for zoom), hover
// highlights, tooltips and pointer shape, and instruments dropped from the instrument list.
#include "ui/pattern/PatternEditor.h"

#include "edits/EditDoor.h"
#include "engine/PlaybackState.h"
#include "ui/look/ScrollDispatcher.h"
#include "ui/pattern/GridText.h"

#include <cmath>

namespace
{
// Each wheel turn is routed by modifier key to a value edit, the parent component or scrolling.
// Pointer moves compare what lies under the pointer with stored hover fields and repaint when
// something differs, and leaving the grid resets those fields. Tooltip text and pointer shape are
// worked out afresh from the position on each move. An instrument drag shares one hit test between
// its drop highlight and the drop itself, which commits a one-cell block. The small helper here
// formats the values shown while the wheel edits a cell.
juce::String hexReadout (const char* prefix, int value)
{
    // The upper-casing applies to the digits alone, so the prefix keeps its own case: "In: " with
    // 10 gives "In: 0A".
    return prefix + juce::String::toHexString (value & 0xFF).paddedLeft ('0', 2).toUpperCase();
}
} // namespace

//============================================================================== Wheel
void PatternEditor::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (e.mods.isAltDown())
    {
        // A purely horizontal wheel event has deltaY 0 and would otherwise count as a step down,
        // because the sign test below has just two outcomes.
        if (! hasCurrentPattern() || wheel.deltaY == 0.0f)
            return;
        const auto readout = wheelEditCursorCell (wheel.deltaY > 0.0f ? 1 : -1);
        ScrollDispatcher::getInstance().displayReadout (readout, e.getScreenPosition());
        return;
    }
    if (e.mods.isCtrlDown() || e.mods.isCommandDown())
    {
        // The base class hands the event to the parent component, which is how it leaves the grid.
        juce::Component::mouseWheelMove (e, wheel);   // the editor zooms
        return;
    }
    if (! hasCurrentPattern())
        return;

    // Linux reports 50/256 for a notch: every notch moves at least one row or one track.
    const int rows = e.mods.isShiftDown() ? 0 : wheelRows.take (wheel.deltaY, 6.0f, wheel.isSmooth);
    // Shift picks the axis, and just that axis's accumulator is fed, so vertical scrolling leaves
    // nothing behind to move the tracks later.
    const int tracks = e.mods.isShiftDown() ? wheelTracks.take (wheel.deltaY, 1.5f, wheel.isSmooth) : 0;
    // Subtracting means a positive wheel delta moves towards the first track. The limit keeps the
    // result between 0 and getMaxFirstVisibleTrack().
    const auto scrollTracks = [this, tracks]
    {
        firstVisibleTrack = juce::jlimit (0, getMaxFirstVisibleTrack(), firstVisibleTrack - tracks);
        repaint();
    };

    // In cinema mode the wheel moves the cursor and the view follows it, instead of changing
    // topRow directly. During playback the wheel does nothing here, sideways scrolling included.
    if (cinemaMode)
    {
        if (isPlaying())
            return;
        if (e.mods.isShiftDown())
            return scrollTracks();
        // Leaving before the anchor is cleared keeps the selection alive when the wheel has not
        // yet added up to a whole row.
        if (rows == 0)
            return;
        clearSelectionAnchor();
        // The inner jmax keeps the upper limit from dropping below the lower one when the row
        // count is 0.
        cursorRow = juce::jlimit (0, juce::jmax (0, getCurrentRowCount() - 1), cursorRow - rows);
        scrollToCursor();
        repaint();
        return;
    }

    if (e.mods.isShiftDown())
        return scrollTracks();
    // The last allowed top row still fills the view: 64 rows with 20 visible stop at 44. A pattern
    // shorter than the view gives a negative difference, which becomes 0 and pins it to the top.
    topRow = juce::jlimit (0, juce::jmax (getCurrentRowCount() - getVisibleRowCount(), 0), topRow - rows);
    repaint();
}

// Steps the value under the cursor by one and returns the text to show beside the pointer. The
// text is empty when there is no valid cell or the sub-column has no value to step.
juce::String PatternEditor::wheelEditCursorCell (int direction)
{
    const auto* pattern = getCurrentPattern();
    if (pattern == nullptr || cursorRow < 0 || cursorRow >= pattern->getNumRows() || ! song.isValidTrack (cursorTrack))
        return {};

    // This is a working copy; the pattern changes only through setCellAtCursor at the end.
    auto cell = getCellAt (*pattern, cursorRow, cursorTrack, cursorLane);
    juce::String readout;
    switch (cursorSubColumn)
    {
        case 0:
            // Values from keyOff upwards are not pitches, so they are left as they are and give no
            // readout.
            if (cell.note < core::NoteColumn::keyOff)
            {
                cell.note = (std::uint8_t) juce::jlimit (0, 95, cell.note + direction);
                readout = formatNoteName (cell.note);
            }
            break;
        // Both digits of a number share a case, so the wheel steps the whole value from either
        // one: 0F goes up to 10.
        case 1: case 2:
        {
            // 0 means no instrument. The first notch on such a cell fills in the current
            // instrument without applying the direction, and later notches step from there: with 5
            // current, notches up give 5, then 6. The lower limit of 1 means the wheel cannot
            // empty the cell again.
            const int number = juce::jlimit (1, 127, cell.instrument == 0 ? getCurrentInstrument() : cell.instrument + direction);
            cell.instrument = (std::uint8_t) number;
            // The current instrument follows the cell, so the next empty cell edited with the
            // wheel starts from this number.
            setCurrentInstrumentNumber (number);
            readout = hexReadout ("In: ", number);
            break;
        }
        case 3: case 4:
            // An unset volume enters the range from the end opposite to the movement: up starts at
            // 1, down starts at 127. Once set, the wheel keeps it within 0 to 127 and does not
            // return it to noVolume.
            cell.volume = cell.volume == core::NoteColumn::noVolume ? (std::uint8_t) (direction > 0 ? 1 : 127)
                                                                    : (std::uint8_t) juce::jlimit (0, 127, cell.volume + direction);
            readout = hexReadout ("Vol: ", cell.volume);
            break;
        case 6: case 7:
            // The sum is an int and is limited before the cast, so 255 plus 1 stays 255 instead of
            // wrapping to 0.
            cell.param = (std::uint8_t) juce::jlimit (0, 255, cell.param + direction);
            readout = hexReadout ("Prm: ", cell.param);
            break;
        case 9: case 10:
            cell.param2 = (std::uint8_t) juce::jlimit (0, 255, cell.param2 + direction);
            readout = hexReadout ("P2: ", cell.param2);
            break;
        // Sub-columns such as 5 and 8 land here with the cell unchanged and an empty readout.
        default:
            break;
    }

    // One step per wheel notch, named by the sub-column, even when the value sat at its limit.
    setCellAtCursor (cell, false, {});
    return readout;
}

//============================================================================== Hover
void PatternEditor::mouseMove (const juce::MouseEvent& e)
{
    const auto pos = e.getPosition();
    const int width = getWidth(), height = getHeight();
    const int gridTop = getGridTop();
    const bool shown = hasCurrentPattern();

    // The strip repainted here is 12 pixels high and starts 34 above the bottom edge. mouseExit
    // and wantsPointingHandAt use the same numbers, so change them together.
    if (const bool thumb = shown && needsHorizontalBar() && getHorizontalThumbBounds().contains (pos); thumb != horizontalThumbHovered)
    {
        horizontalThumbHovered = thumb;
        repaint (0, height - 34, width, 12);
    }

    const auto add = getAddTrackButtonBounds();
    if (const bool onAdd = shown && add.contains (pos); onAdd != addTrackHovered)
    {
        addTrackHovered = onAdd;
        repaint (add.expanded (2));
    }

    // The pair laneTrack and laneAdd names one button: -1 with false is none, a track with false
    // is its remove button, a track with true its add button. Both are compared, so sliding from
    // one button to the other on the same track still repaints.
    int laneTrack = -1;
    bool laneAdd = false;
    if (shown && pos.y < headerHeight)
        for (int t = firstVisibleTrack; t <= getLastPaintedTrack(); ++t)
        {
            if (getRemoveLaneButtonBounds (t).contains (pos)) { laneTrack = t; break; }
            if (getAddLaneButtonBounds (t).contains (pos))    { laneTrack = t; laneAdd = true; break; }
        }
    if (laneTrack != laneButtonHoverTrack || laneAdd != laneButtonHoverIsAdd)
    {
        laneButtonHoverTrack = laneTrack;
        laneButtonHoverIsAdd = laneAdd;
        repaint (0, 0, width, headerHeight);
    }

    // Above the grid or without a pattern there is no hovered row. The old row number is saved
    // first because its band must be repainted after the fields are cleared.
    if (! shown || pos.y < gridTop)
    {
        if (hoverRow >= 0)
        {
            const int old = hoverRow;
            hoverRow = hoverTrack = -1;
            repaintRowBand (old);
        }
    }
    else
    {
        // Whole rows below the grid top are added to the first visible row: 40 pixels down at a
        // row height of 16 is 2 rows, so a view starting at row 8 gives row 10. The pattern's
        // length is not checked here.
        const int row = getFirstVisibleRow() + (pos.y - gridTop) / rowHeight;
        int track = -1;
        // The gap at a track's right edge belongs to no track, so over it the row stays hovered
        // while track is -1.
        for (int t = firstVisibleTrack; t <= getLastPaintedTrack(); ++t)
            if (pos.x >= getTrackX (t) && pos.x < getTrackX (t) + getTrackWidth (t) - laneGap)
            {
                track = t;
                break;
            }
        if (row != hoverRow || track != hoverTrack)
        {
            // Both bands need repainting: the old one to remove its highlight, the new one to draw
            // it.
            const int old = hoverRow;
            hoverRow = row;
            hoverTrack = track;
            if (old >= 0)
                repaintRowBand (old);
            repaintRowBand (row);
        }
    }

    int bookmarkRow = -1;
    // Bookmarks react just in the leftmost 14 pixels of the grid.
    if (shown && pos.x < 14 && pos.y >= gridTop)
    {
        const int row = getFirstVisibleRow() + (pos.y - gridTop) / rowHeight;
        const auto& marks = getCurrentPattern()->bookmarks;
        // Looking up with find leaves the map untouched, and a bookmark with empty text counts as
        // none.
        if (const auto found = marks.find (row); found != marks.end() && ! found->second.empty())
            bookmarkRow = row;
    }
    if (bookmarkRow != hoverBookmarkRow)
    {
        hoverBookmarkRow = bookmarkRow;
        repaint();
    }

    setMouseCursor (wantsPointingHandAt (pos) ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    setTooltip (getTooltipAt (pos));
}

// No further mouseMove arrives once the pointer has left, so each highlight that mouseMove can set
// must be cleared here. A new hover field needs a matching reset.
void PatternEditor::mouseExit (const juce::MouseEvent&)
{
    if (horizontalThumbHovered)
    {
        horizontalThumbHovered = false;
        repaint (0, getHeight() - 34, getWidth(), 12);
    }
    if (addTrackHovered)
    {
        addTrackHovered = false;
        repaint (getAddTrackButtonBounds().expanded (2));
    }
    if (laneButtonHoverTrack >= 0 || laneButtonHoverIsAdd)
    {
        laneButtonHoverTrack = -1;
        laneButtonHoverIsAdd = false;
        repaint (0, 0, getWidth(), headerHeight);
    }
    if (hoverRow >= 0 || hoverTrack >= 0)
    {
        const int old = hoverRow;
        hoverRow = hoverTrack = -1;
        repaintRowBand (old);
    }
    if (hoverBookmarkRow >= 0)
    {
        hoverBookmarkRow = -1;
        repaint();
    }
}

//============================================================================== Tooltips and pointer
juce::String PatternEditor::getTooltipAt (juce::Point<int> pos) const
{
    const int gridTop = getGridTop();
    const int x = pos.x, y = pos.y;

    if (x < gutterWidth && y < gridTop)
        return "Fold all tracks\nCollapse or open every track at once.\n\nLeft-click:  toggle all fully folded / fully open.\n"
               "Right-click:  step-fold -- Full > Effects-only > Folded > Full.";
    if (quantizeButtonBounds.contains (pos))
        return "Quantize\nSnap live-recorded notes to the beat grid.\n\nOff:  notes land on the exact row played.\n"
               "2 / 4 / 8:  snap to the nearest 2 / 4 / 8-line row.\nSet:  click to choose, or Ctrl+Q to cycle.";
    if (y >= gridTop || ! hasCurrentPattern())
        return {};

    // Between headerHeight and the grid top lies the band of column labels, where the text depends
    // on the sub-column under the pointer.
    if (y >= headerHeight)
    {
        int track = 0, lane = 0;
        if (! cellAtX (x, track, lane))
            return {};
        const int fold = song.tracks[(size_t) track].foldState;
        if (fold == foldFolded)
            return "Track folded\nClick to expand, or right-click for options.";

        // The remainder gives the offset inside a single lane, so one set of limits serves every
        // lane of the track. With lanes 190 wide, 200 pixels into the track gives 10, which is the
        // note column. The jmax prevents a division by zero. The limits below are pixel offsets
        // and must match the widths of the painted columns.
        const int m = (x - getTrackX (track)) % juce::jmax (1, getLaneUnitWidth (track));
        if (m < 42)
            return "Note\nThe pitch on this row. Type it on the QWERTY keyboard (piano layout).\n\n"
                   "Octave:  the - / + keys shift the range.\nEmpty:  --- means silent.";
        if (m < 68)
            return "Instrument\nWhich sample or instrument plays this note (hex 01-FF).\n\n"
                   "Blank:  inherits the last instrument used in this track.";
        if (m < 94)
            return "Volume\nPer-note level: 00 = silent, 7F = full (127).\n\nBlank:  plays at the instrument's own default volume.";
        // A track folded to effects gets no text beyond the volume column.
        if (fold == foldEffects)
            return {};
        if (m < 112)
            return "Effect (Fx)\nA tracker command on this row.\n\n"
                   "Codes:  0-9 = standard (arpeggio, slide, vibrato...); K/G/H/L... = extended.\nFull list:  right-click any cell.";
        if (m < 138)
            return "Effect parameter (Prm)\n2-digit hex value for the Fx command.\n\nMeaning:  depends on the effect code.";
        if (m < 156)
            return "Second effect (F2)\nA second command on the same note -- stack two on one row.\n\nCodes:  same as the first effect.";
        if (m < 182)
            return "Second effect parameter (P2)\n2-digit hex value for the F2 command.\n\nMeaning:  depends on the F2 effect code.";
        return {};
    }

    if (getAddTrackButtonBounds().contains (pos))
        return "Add track\nAdds a new track to the right of the last one.";

    // All buttons are tried before any track header, so a point inside both gets the button's
    // text.
    for (int t = firstVisibleTrack; t <= getLastPaintedTrack(); ++t)
    {
        if (getFoldButtonBounds (t).contains (pos))
            return "Fold track\nCycle how much of this track shows.\n\nClick:  Full > Effects-only > Folded > Full.";
        if (getMuteButtonBounds (t).contains (pos))
            return "Mute (M)\nSilence this track.\n\nClick:  toggle mute.\nRight-click:  mute all / unmute all.";
        if (getSoloButtonBounds (t).contains (pos))
            return "Solo (S)\nPlay only soloed tracks -- the rest go quiet.\n\nClick:  toggle solo.\nRight-click:  solo only this track.";

        const int visible = getVisibleLaneCount (t);
        if (getRemoveLaneButtonBounds (t).contains (pos))
            return visible > 1 ? "Remove a lane\nIt stops playing, but the notes are kept -- the + brings them back.\n\n"
                                 "Right-click:  keep only the lanes that have notes."
                               : "Remove a lane\nA track always keeps at least one lane.";
        if (getAddLaneButtonBounds (t).contains (pos))
        {
            if (visible >= 10)
                return "Add a lane\nMax 10 lanes per track.";
            // More note columns than visible lanes means some are hidden: 2 visible out of 4 leads
            // here. The limit of 10 is tested first and takes precedence.
            if (visible < (int) song.tracks[(size_t) t].noteColumns)
                return "Add a lane\nThis track has hidden lanes with notes -- the + brings them straight back.";
            return "Add a lane\nUp to 10 side-by-side voices on one track (a chord, or a whole kick / snare / hat groove).";
        }
    }
    for (int t = firstVisibleTrack; t <= getLastPaintedTrack(); ++t)
        if (getTrackHeaderBounds (t).contains (pos))
            return "Track\nDouble-click the name to rename it.\n\nDrag:  the header sideways to reorder tracks.\n"
                   "Right-click:  track menu (rename, fold, add, remove, duplicate).";
    return {};
}

bool PatternEditor::wantsPointingHandAt (juce::Point<int> pos) const
{
    if (getScrollLeftButtonBounds().contains (pos) || getScrollRightButtonBounds().contains (pos)
        || (pos.x < gutterWidth && pos.y < getGridTop()) || getAddTrackButtonBounds().contains (pos)
        || quantizeButtonBounds.contains (pos))
        return true;
    // The hand appears along the whole scroll bar strip, while the hover highlight needs the thumb
    // itself.
    if (needsHorizontalBar() && pos.y >= getHeight() - 34 && pos.y < getHeight() - 22)
        return true;
    if (pos.y < headerHeight && hasCurrentPattern())
        for (int t = firstVisibleTrack; t <= getLastPaintedTrack(); ++t)
            if (getTrackHeaderBounds (t).contains (pos))
                return true;
    return false;
}

//============================================================================== Instrument drop
bool PatternEditor::dropCellAt (juce::Point<int> pos, int& row, int& track) const
{
    const auto* pattern = getCurrentPattern();
    const int gridTop = getGridTop();
    if (pattern == nullptr || pos.y < gridTop || pos.x < gutterWidth)
        return false;

    row = getFirstVisibleRow() + (pos.y - gridTop) / rowHeight;
    int lane = 0;
    // The smaller of the two row counts applies, so a drop cannot land beyond either. The lane
    // found by cellAtX is discarded because a drop addresses the track as a whole.
    return row >= 0 && row < juce::jmin (getCurrentRowCount(), pattern->getNumRows()) && cellAtX (pos.x, track, lane);
}

void PatternEditor::setDropHover (int row, int track)
{
    // Drag moves arrive continuously, so a repaint of the whole grid is spent only when the target
    // cell changes.
    if (row == dropHoverRow && track == dropHoverTrack)
        return;
    dropHoverRow = row;
    dropHoverTrack = track;
    repaint();
}

bool PatternEditor::isInterestedInDragSource (const SourceDetails& details)
{
    // instrumentFromDrag may be unset, and a negative result means the dragged item is not an
    // instrument.
    return instrumentFromDrag && instrumentFromDrag (details.description) >= 0;
}

void PatternEditor::itemDragEnter (const SourceDetails& details) { itemDragMove (details); }

void PatternEditor::itemDragMove (const SourceDetails& details)
{
    int row = -1, track = -1;
    if (dropCellAt (details.localPosition, row, track))
        setDropHover (row, track);
    else
        setDropHover (-1, -1);
}

void PatternEditor::itemDragExit (const SourceDetails&)
{
    if (dropHoverRow >= 0 || dropHoverTrack >= 0)
        setDropHover (-1, -1);
}

void PatternEditor::itemDropped (const SourceDetails& details)
{
    const int index = instrumentFromDrag ? instrumentFromDrag (details.description) : -1;
    // Cleared directly, without setDropHover, because the repaint at the end runs whether or not
    // the drop is accepted.
    dropHoverRow = dropHoverTrack = -1;

    int row = -1, track = -1;
    if (index >= 0 && dropCellAt (details.localPosition, row, track))
    {
        // The instrument goes into the track's first column, whichever lane it was dropped on.
        const int column = song.getFirstColumnOfTrack (track);
        const auto* pattern = getCurrentPattern();
        if (column >= 0 && column < pattern->getNumColumns())
        {
            // Starting from the existing cell keeps its effects; only note, instrument and volume
            // are replaced.
            auto cell = pattern->getCell (row, column);
            // The note follows the editor's octave: octave 4 gives 60. The limit holds high
            // octaves at 119.
            cell.note = (std::uint8_t) juce::jlimit (0, 119, 12 * octave + 12);
            // The drag index counts from 0 while 0 in a cell means no instrument, hence the shift:
            // index 0 is stored as 1.
            cell.instrument = (std::uint8_t) juce::jlimit (0, 254, index + 1);
            cell.volume = core::NoteColumn::noVolume;
            // The block spans a single row and column, so it must carry exactly one row with one
            // cell.
            commitBlock (shownPatternId(), { row, row, column, column }, { core::PatternRow { cell } }, "Edit");
        }
    }
    repaint();
    // Focus moves to the grid even after a refused drop, so key presses go here next.
    grabKeyboardFocus();
}
