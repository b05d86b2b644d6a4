// How the visible rows and tracks follow the cursor and the play position in the three view modes,
// the scroll-bar mapping, and the 16 ms tick (note-off, fades, following, smooth row timing).
#include "ui/pattern/PatternEditor.h"

#include "engine/PlaybackState.h"
#include "platform/desktop/KeyState.h"

// A new size can change how many rows and tracks fit, so the scroll position is worked out again
// from the cursor once the header bar has its place.
void PatternEditor::resized()
{
    headerBar.setBounds (0, 0, getWidth(), TrackHeaderBar::tallestStrip);
    scrollToCursor();
}

// A mode outside 0..2 is limited to that range. Cinema turns following on; of the other two modes,
// viewClassic follows the play position and the remaining one does not.
void PatternEditor::setViewMode (int mode)
{
    mode = juce::jlimit (0, 2, mode);

    if (mode == viewCinema)
    {
        // The anchor is taken from the cursor on entry alone. Choosing Cinema again while already
        // in it keeps the anchor and any glide under way.
        if (! cinemaMode)
        {
            cinemaAnchorRow = cursorRow;
            cinemaGlideRequested = false;
            cinemaGliding = false;
        }
        cinemaMode = true;
        followPlayback = true;
        applyCinemaAnchorRule();
        repaint();
        return;
    }

    // Cleared before ensureRowVisible, which leaves topRow alone while cinemaMode is set. topRow
    // still holds its value from before Cinema and is now moved just far enough to show the
    // cursor.
    cinemaMode = false;
    followPlayback = mode == viewClassic;
    ensureRowVisible (cursorRow);
    ensureTrackVisible (cursorTrack);
    repaint();
}

// The stored values are taken as they are, with no range check here. A glide still running would
// carry the anchor away from the restored place, so it is stopped first.
void PatternEditor::restoreViewPlace (const ViewPlace& place)
{
    topRow = place.topRow;
    cinemaAnchorRow = place.cinemaAnchorRow;
    firstVisibleTrack = place.firstVisibleTrack;
    cinemaGlideRequested = false;
    cinemaGliding = false;
    refreshAfterSongChange();
}

// Moves topRow by the least that shows the row. With 20 visible rows and topRow 0, row 25 gives
// topRow 6, so rows 6 to 25 show. In Cinema the anchor decides what is seen, and this just
// repaints.
void PatternEditor::ensureRowVisible (int row)
{
    if (! cinemaMode)
    {
        const int visible = getVisibleRowCount();
        const int rows = hasCurrentPattern() ? getCurrentRowCount() : 1;
        if (row < topRow)
            topRow = row;
        else if (row >= topRow + visible)
            topRow = row - visible + 1;
        // A pattern that fits whole gives an upper limit of 0, which undoes any scrolling left
        // from a longer one.
        topRow = juce::jlimit (0, juce::jmax (0, rows - visible), topRow);
    }
    repaint();
}

// The same least movement for tracks. It does not repaint, so a caller must see to that.
void PatternEditor::ensureTrackVisible (int track)
{
    const int fitting = getVisibleTrackCount();
    if (track < firstVisibleTrack)
        firstVisibleTrack = track;
    else if (track >= firstVisibleTrack + fitting)
        firstVisibleTrack = track - fitting + 1;
    firstVisibleTrack = juce::jlimit (0, getMaxFirstVisibleTrack(), firstVisibleTrack);
}

// Decides how the Cinema view answers a cursor move. The view is taken to start a third of its
// height above the anchor. A requested glide towards a cursor outside the view is handed to the
// timer, a running glide gets a new target, and otherwise the anchor jumps to a cursor near or
// past an edge. With 30 visible rows and anchor 40 the view starts at row 30 and the margin is 5,
// so cursor rows 35 to 54 leave the anchor alone and row 34 moves it.
void PatternEditor::applyCinemaAnchorRule()
{
    const int visible = getVisibleRowCount();
    const int top = cinemaAnchorRow - visible / 3;
    const bool outside = cursorRow < top || cursorRow >= top + visible;

    if (cinemaGlideRequested && outside)
    {
        cinemaGlideTarget = cursorRow;
        cinemaGliding = true;
        wakeTick();
    }
    else if (cinemaGliding)
    {
        cinemaGlideTarget = cursorRow;
    }
    else
    {
        // A sixth of the view, but at least 2 rows: 17 visible rows give 2, 18 give 3.
        const int margin = visible / 6 < 3 ? 2 : visible / 6;
        if (cursorRow < top + margin || cursorRow >= top + visible - margin)
            cinemaAnchorRow = cursorRow;
    }
    // A request counts for one call, whether or not it started a glide, so later cursor moves
    // follow the plain rule again.
    cinemaGlideRequested = false;
}

void PatternEditor::scrollToCursor()
{
    if (! cinemaMode)
    {
        ensureRowVisible (cursorRow);
        ensureTrackVisible (cursorTrack);
        return;
    }

    applyCinemaAnchorRule();
    // Cinema moves rows through the anchor; tracks still scroll, or a cursor moved right would vanish.
    ensureTrackVisible (cursorTrack);
    repaint();
}

// Maps a scroll-bar position of 0..1 to rows without moving the cursor. With 100 rows and 30
// visible, 0.5 gives topRow 35. In Cinema the fraction spans the rows themselves, so 1.0 puts the
// anchor on row 99.
void PatternEditor::scrollToFraction (double fraction)
{
    if (! hasCurrentPattern())
        return;

    fraction = juce::jlimit (0.0, 1.0, fraction);
    const int rows = getCurrentRowCount();
    if (cinemaMode)
    {
        if (isPlaying())
            return;
        // The bar may leave the cursor out of view. The next call of applyCinemaAnchorRule then
        // glides back to it instead of jumping.
        cinemaGlideRequested = true;
        cinemaGliding = false;
        cinemaAnchorRow = juce::jlimit (0, juce::jmax (0, rows - 1), juce::roundToInt ((rows - 1) * fraction));
    }
    else
    {
        const int range = juce::jmax (0, rows - getVisibleRowCount());
        // With fewer rows than fit the product is negative or 0, and the limit of 0 keeps topRow
        // at the start.
        topRow = juce::jlimit (0, range, juce::roundToInt ((rows - getVisibleRowCount()) * fraction));
    }
    repaint();
}

void PatternEditor::dragVerticalThumbTo (int y, int grabOffset)
{
    const auto thumb = getVerticalThumbBounds();
    if (thumb.isEmpty())
        return;

    // grabOffset is how far below the thumb's top the pointer took hold, so y - grabOffset is
    // where that top should go. It can move by the track height less the thumb: with 400 and 100
    // pixels, a top 150 below the grid's top gives 0.5.
    const int top = getGridTop();
    const int trackHeight = juce::jmax (1, rowHeight * getVisibleRowCount());
    const int travel = juce::jmax (1, trackHeight - thumb.getHeight());
    const double fraction = (double) (juce::jlimit (top, top + travel, y - grabOffset) - top) / travel;
    scrollToFraction (fraction);
}

void PatternEditor::dragHorizontalThumbTo (int x, int grabOffset)
{
    const auto thumb = getHorizontalThumbBounds();
    if (thumb.isEmpty())
        return;

    const int w = getWidth();
    const int trough = juce::jmax (1, w - 52);
    const int visibleWidth = juce::jmax (1, w - 53);
    const int total = juce::jmax (1, getTotalTracksWidth());
    const int span = trough - thumb.getWidth();
    // The trough starts at x 48. A thumb that fills it has no room to move, which would divide by
    // 0, so the fraction is then 0.
    const double fraction = span > 0 ? (double) (juce::jlimit (48, 48 + span, x - grabOffset) - 48) / span : 0.0;
    // The pixel offset wanted at the left edge. The grid scrolls by whole tracks, so the track
    // whose left edge lies nearest is chosen: target 200 with tracks 120 wide compares 0, 120, 240
    // and so on, and picks track 2.
    const int target = juce::roundToInt (juce::jmax (1, total - visibleWidth) * fraction);
    const int maxFirst = getMaxFirstVisibleTrack();

    int nearest = 0;
    // At the right end the last allowed track is taken directly, since the nearest left edge could
    // lie before it.
    if (fraction >= 0.999)
    {
        nearest = maxFirst;
    }
    else
    {
        int bestDistance = std::numeric_limits<int>::max();
        int left = 0;
        for (int t = 0; t < (int) song.tracks.size(); ++t)
        {
            // left is the summed width of the tracks before t. The strict comparison keeps the
            // earlier track on a tie.
            const int distance = std::abs (left - target);
            if (distance < bestDistance)
            {
                bestDistance = distance;
                nearest = t;
            }
            left += getTrackWidth (t);
        }
    }

    nearest = juce::jlimit (0, maxFirst, nearest);
    if (nearest != firstVisibleTrack)
    {
        firstVisibleTrack = nearest;
        repaint();
    }
}

//==============================================================================
void PatternEditor::timerCallback()
{
    // 1. Held note keys that came up
    releaseHeldNoteKeys();

    // 2. A chord typed with Shift is written once Shift comes up
    if (pendingChord && ! platform::getKeyState().getModifiers().shift)
        commitPendingChord();

    const auto now = millisecondClock();
    const int width = getWidth();

    // 3. Status message, 4. header flash
    if (statusTime != 0)
    {
        repaintStatusStrip();
        // The strip is repainted on each tick while a message is up, so that it fades. The repaint
        // asked for on this last tick finds statusTime at 0 and draws no pill.
        if (now - statusTime >= 2100)
            statusTime = 0;
    }
    if (headerFlashTime != 0)
    {
        repaintHeaderStrip();
        if (now - headerFlashTime >= 500)
        {
            headerFlashTime = 0;
            flashedHeaderTrack = -1;
        }
    }

    const bool playing = isPlaying();
    const int rows = getCurrentRowCount();

    // 5. Playback stopped: Cinema leaves the cursor where the music stopped.
    if (wasPlaying && ! playing && cinemaMode)
    {
        // lastPlayRow is limited because the pattern may have fewer rows by now. Cursor and anchor
        // get the same row.
        const int row = juce::jlimit (0, juce::jmax (0, rows - 1), lastPlayRow);
        cursorRow = row;
        cinemaAnchorRow = row;
        cinemaGlideRequested = false;
        cinemaGliding = false;
        repaint();
    }
    else if (wasPlaying && ! playing)
    {
        // The band a glide drew between rows goes, and the rows settle on whole rows.
        scrollGridBody();
    }
    // Updated after the two stop branches, which need the value from the previous tick to see the
    // change.
    wasPlaying = playing;

    if (! playing)
    {
        // 6. Glide of the Cinema anchor
        if (cinemaMode && cinemaGliding && ! dragSelectArmed && ! verticalBarDragging)
        {
            // The target is limited afresh, as the row count may have changed since the glide
            // began. The glide waits while a drag selection or the vertical bar is held.
            const int target = juce::jlimit (0, juce::jmax (0, rows - 1), cinemaGlideTarget);
            const int d = target - cinemaAnchorRow;
            if (std::abs (d) > 1)
            {
                // A quarter of the distance per tick and at least one row, so it slows as it
                // arrives: 40 rows away moves 10, then 7 of the remaining 30.
                cinemaAnchorRow += (d > 0 ? 1 : -1) * juce::jmax (1, std::abs (d) / 4);
            }
            else
            {
                cinemaAnchorRow = target;
                cinemaGliding = false;
            }
            scrollGridBody();
        }

        // 7.
        playRowFraction = 0;
        // No row is being timed, so the first row after a start is not measured against one from
        // before the stop.
        timedPlayRow = -1;
    }
    else
    {
        // 8. Following the play position
        const int slot = transport.sequenceSlot.load (std::memory_order_relaxed);
        const int p = transport.row.load (std::memory_order_relaxed);
        const int visible = getVisibleRowCount();
        // Rows kept free between the play row and the bottom edge: a quarter of the view, from 1
        // to 8.
        const int margin = juce::jmin (8, juce::jmax (1, visible / 4));

        if (followPlayback && slot >= 0 && slot < (int) song.sequence.size() && song.isValidPattern (song.sequence[(size_t) slot]))
        {
            const int m = song.sequence[(size_t) slot];
            // Rows played before this slot in the sequence. If the two slots ahead play 64 and 32
            // rows, the offset is 96; slots without a valid pattern add nothing.
            int offset = 0;
            for (int s = 0; s < slot; ++s)
                if (song.isValidPattern (song.sequence[(size_t) s]))
                    offset += song.patterns[(size_t) song.sequence[(size_t) s]].getPlayLength();

            const bool offsetChanged = offset != songRowOffset;
            songRowOffset = offset;
            if (m != patternIndex)
            {
                patternIndex = m;
                // Set here so that the row-change step below does not run on this tick and the new
                // pattern is shown from its first row.
                lastPlayRow = p;
                clampCursor();
                topRow = 0;
                repaint();
            }
            else if (offsetChanged)
            {
                repaint();
            }
        }

        // Read again, because the pattern may have changed just above.
        const int followedRows = getCurrentRowCount();
        if (p != lastPlayRow)
        {
            lastPlayRow = p;
            if (! cinemaMode && heldRecordNotes.empty() && followPlayback)
            {
                if (visible < followedRows)
                {
                    // With 20 visible rows the margin is 5. Moving down, row 15 sets topRow to 1,
                    // and from there the play row keeps 5 rows below it. After a jump back above
                    // the view, row 12 gives topRow 7, while row 10 or less gives 0.
                    if (p < topRow)
                        topRow = (2 * margin < p && p - margin > 0) ? p - margin : 0;
                    if (p >= topRow + visible - margin)
                        topRow = juce::jmax (0, p - visible + 1 + margin);
                }
                else
                {
                    topRow = 0;
                }
            }
            scrollGridBody();
        }

        // 9. Row timing for the smooth scroll between row changes
        const double hiResNow = hiResClock();
        if (p != timedPlayRow)
        {
            const double elapsed = hiResNow - rowStartTime;
            // Spans outside 4 to 2000 ms are left out, so a jump or a stall does not spoil the
            // estimate. The others are blended in: 120 ms with a new 100 gives 112.
            if (timedPlayRow >= 0 && elapsed > 4.0 && elapsed < 2000.0)
                msPerRow = 0.6 * msPerRow + 0.4 * elapsed;
            timedPlayRow = p;
            rowStartTime = hiResNow;
        }

        double fraction = 0.0;
        // A fraction other than 0 is needed just where the rows slide under the play position. A
        // view at topRow 0, or one that shows every row, stands still.
        if (cinemaMode || (followPlayback && visible < followedRows && topRow > 0))
            fraction = juce::jlimit (0.0, 1.0, (hiResNow - rowStartTime) / juce::jmax (msPerRow, 1.0));
        // Counted in sixteenths of a row, so a tick that stays within the same step redraws
        // nothing.
        const int newFraction = juce::roundToInt (16.0 * fraction);
        if (newFraction != playRowFraction)
        {
            playRowFraction = newFraction;
            scrollGridBody();
        }
    }

    // 10. A drag selection held outside the grid, 11. a header dragged near an edge
    autoScrollDragSelection();
    autoScrollHeaderDrag();

    // 12. Edit flash fade
    if (flashAlpha > 0.0f)
    {
        // From 1.0 the flash is gone after seven ticks. A flash on a row out of view still fades,
        // but needs no repaint.
        flashAlpha = juce::jmax (0.0f, flashAlpha - 0.15f);
        const int first = getFirstVisibleRow();
        if (flashRow >= first && flashRow < first + getVisibleRowCount())
            repaintRowBand (flashRow);
    }

    // 13. Track activity lights
    bool lightsOn = false;
    // Stops at the first lit track, since one is enough to repaint the whole strip of lights.
    for (int t = 0; t < engine::PlaybackState::numTrackActivities && ! lightsOn; ++t)
    {
        const auto time = transport.activity[(size_t) t].load (std::memory_order_relaxed);
        lightsOn = time != 0 && now - time <= 399;
    }
    if (lightsOn)
        repaint (0, 0, width, activityLightHeight);   // all that fades of the headers

    // While anything here moves, every poll follows at its own period; at rest the tick slows.
    if (playing || lightsOn || statusTime != 0 || headerFlashTime != 0 || flashAlpha > 0.0f || cinemaGliding
        || dragSelectArmed || headerDragging || pendingChord || ! heldNoteKeys.empty())
        wakeTick();
}
