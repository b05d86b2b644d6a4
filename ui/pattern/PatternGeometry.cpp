// Pixel geometry of the grid as functions of its size and the song: rows, tracks, lanes,
// sub-columns, scroll bars and the track header zones. Every other part hit-tests with these.
#include "ui/pattern/PatternEditor.h"

#include "engine/PlaybackState.h"

namespace
{
struct SubColumnBox
{
    int x, width;
};

// The boxes abut: each x is the previous x plus the previous width, for example 81 + 13 = 94, and
// the last one ends at 182. A changed width therefore means shifting every later x as well.
constexpr SubColumnBox subColumnBoxes[11] = {
    { 0, 42 }, { 42, 13 }, { 55, 13 }, { 68, 13 }, { 81, 13 }, { 94, 18 },
    { 112, 13 }, { 125, 13 }, { 138, 18 }, { 156, 13 }, { 169, 13 }
};
} // namespace

// An index outside 0 to 10 gives offset 0 instead of reading past the table, so a caller cannot
// tell it from sub-column 0.
int PatternEditor::getSubColumnX (int subColumn) noexcept
{
    return subColumn >= 0 && subColumn <= 10 ? subColumnBoxes[subColumn].x : 0;
}

// Out of range the width is 8, which matches no box in the table.
int PatternEditor::getSubColumnWidth (int subColumn) noexcept
{
    return subColumn >= 0 && subColumn <= 10 ? subColumnBoxes[subColumn].width : 8;
}

int PatternEditor::getLaneStripHeight() const noexcept
{
    // One track with two or more lanes is enough to give the whole grid the strip. The smaller of
    // the two counts decides, so three visible columns on a track with one note column do not
    // raise it. The rows below move with the result, which is why the row functions ask again on
    // each call.
    for (const auto& t : song.tracks)
        if (juce::jmin ((int) t.visibleColumns, (int) t.noteColumns) > 1)
            return laneStripHeight;
    return 0;
}

// Only whole rows count, as the division drops a remainder, and the result is at least 1 however
// small the component is. Without the horizontal bar its 12 pixels go to the rows.
int PatternEditor::getVisibleRowCount() const noexcept
{
    const int l = getLaneStripHeight();
    const int h = getHeight();
    return needsHorizontalBar() ? juce::jmax (1, (h - l - 66) / rowHeight)
                                : juce::jmax (1, (h + 12 - l - 66) / rowHeight);
}

int PatternEditor::getAnchorRow() const noexcept
{
    // Counting at least one row keeps the upper limit at 0 or above for an empty pattern. A
    // remembered row beyond the end of a shorter pattern lands on its last row.
    const int rows = juce::jmax (1, getCurrentRowCount());
    const int anchor = isPlaying() ? lastPlayRow : cinemaAnchorRow;
    return juce::jlimit (0, rows - 1, anchor);
}

// In cinema mode the anchor sits a third of the way down, so the result can be negative: anchor 2
// with 30 visible rows gives -8.
int PatternEditor::getFirstVisibleRow() const noexcept
{
    // Cinema paints around the anchor only when the pattern sits in a slot; otherwise it paints
    // from topRow like Classic, and the rows the pointer hits must be the rows painted.
    return cinemaMode && getDisplaySlot() >= 0 ? getAnchorRow() - getVisibleRowCount() / 3 : topRow;
}

int PatternEditor::rowAtY (int y) const noexcept
{
    // The result is not limited to the pattern: it can be negative or past the last row, so
    // callers check it. Integer division rounds towards zero, so a y less than one row above the
    // first row still yields that row.
    return getFirstVisibleRow() + (y - getLaneStripHeight() - 32) / rowHeight;
}

int PatternEditor::getLaneUnitWidth (int track) const noexcept
{
    if (! song.isValidTrack (track))
        return fullLaneUnit;
    switch (song.tracks[(size_t) track].foldState)
    {
        case foldEffects: return effectsFoldedLaneUnit;
        case foldFolded:  return foldedTrackWidth;
        default:          return fullLaneUnit;
    }
}

int PatternEditor::getTrackWidth (int track) const noexcept
{
    if (! song.isValidTrack (track))
        return fullLaneUnit;
    // A folded track is one strip however many lanes it has, so it must return before the
    // multiplication by the lane count.
    if (song.tracks[(size_t) track].foldState == foldFolded)
        return foldedTrackWidth;
    return getLaneUnitWidth (track) * getVisibleLaneCount (track);
}

// The range is half open: `to` is not included, and `from` at or beyond `to` gives 0.
int PatternEditor::sumTrackWidths (int from, int to) const noexcept
{
    int sum = 0;
    for (int t = from; t < to; ++t)
        sum += getTrackWidth (t);
    return sum;
}

int PatternEditor::getTrackX (int track) const noexcept
{
    // Tracks scrolled off to the left all get gutterWidth, not a negative x, so check
    // isTrackPainted where that matters. Passing the track count gives the right edge of the last
    // track, which cellAtX and getAddTrackButtonBounds use.
    return gutterWidth + sumTrackWidths (firstVisibleTrack, track);
}

int PatternEditor::getLaneX (int track, int lane) const noexcept
{
    const int x = getTrackX (track);
    if (song.isValidTrack (track) && song.tracks[(size_t) track].foldState == foldFolded)
        return x;
    const int lanes = getVisibleLaneCount (track);
    // A lane beyond the visible ones is drawn back to the nearest visible lane, so the x stays
    // inside the track.
    return x + juce::jlimit (0, lanes - 1, lane) * getLaneUnitWidth (track);
}

int PatternEditor::getTotalTracksWidth() const noexcept
{
    if (! hasCurrentPattern())
        return 0;
    const int count = (int) song.tracks.size();
    // While another track can still be added, space is kept behind the last one.
    // getMaxFirstVisibleTrack reserves the same amount, and the two must agree or the scroll range
    // and the bar would differ.
    return sumTrackWidths (0, count) + (count < maxTracks ? foldedTrackWidth : 0);
}

bool PatternEditor::needsHorizontalBar() const noexcept
{
    // This depends on widths alone. getVisibleRowCount calls it, so making it depend on the row
    // count would recurse.
    return hasCurrentPattern() && getTotalTracksWidth() > juce::jmax (getWidth() - 53, 1);
}

int PatternEditor::getHorizontalScrollOffset() const noexcept
{
    // Scrolling goes by whole tracks, so the pixel offset is the summed width of the tracks hidden
    // on the left.
    return sumTrackWidths (0, firstVisibleTrack);
}

int PatternEditor::getVisibleTrackCount() const noexcept
{
    const int available = juce::jmax (getWidth() - 53, 1);
    const int count = (int) song.tracks.size();
    int sum = 0, visible = 0;
    for (int t = firstVisibleTrack; t < count; ++t)
    {
        sum += getTrackWidth (t);
        // A track that only partly fits is not counted here; getLastPaintedTrack adds it back.
        if (sum > available)
            break;
        ++visible;
    }
    return juce::jmax (1, visible);
}

int PatternEditor::getLastPaintedTrack() const noexcept
{
    // There is no "- 1" after the sum, so the track cut by the right edge is included: first track
    // 2 with three whole tracks gives 5, if the song has it. A song without tracks gives -1.
    return juce::jmin (firstVisibleTrack + getVisibleTrackCount(), (int) song.tracks.size() - 1);
}

bool PatternEditor::isTrackPainted (int track) const noexcept
{
    return song.isValidTrack (track) && track >= firstVisibleTrack && track <= getLastPaintedTrack();
}

int PatternEditor::getMaxFirstVisibleTrack() const noexcept
{
    const int count = (int) song.tracks.size();
    const int available = juce::jmax (getWidth() - 53, 1);
    if (count <= 1)
        return 0;

    int sum = count < maxTracks ? foldedTrackWidth : 0;
    // Walks back from the last track until the space is used up; the track after the one that
    // overflowed is the furthest useful scroll position. With five tracks of 100, 250 available
    // and no reserve, the sum passes 250 at track 2, so the answer is 3. If even the last track is
    // too wide, it is still returned.
    for (int t = count - 1; t >= 0; --t)
    {
        sum += getTrackWidth (t);
        if (sum > available)
            return juce::jmin (t + 1, count - 1);
    }
    return 0;   // everything fits
}

int PatternEditor::trackAtX (int x) const noexcept
{
    const int count = (int) song.tracks.size();
    if (x < gutterWidth)
        return firstVisibleTrack;

    int left = gutterWidth;
    for (int t = firstVisibleTrack; t < count; ++t)
    {
        const int width = getTrackWidth (t);
        if (x < left + width)
            return t;
        left += width;
    }
    // Right of the last track the last one is returned, and 0 even when there are no tracks, so
    // the caller must check validity as cellAtX does.
    return count < 2 ? 0 : count - 1;
}

bool PatternEditor::cellAtX (int x, int& track, int& lane) const noexcept
{
    const int count = (int) song.tracks.size();
    // The gutter counts as being on the first visible track, where the negative offset is later
    // limited to lane 0. Only the area right of the last track is a miss.
    const bool onTrack = x < gutterWidth || x < getTrackX (count);
    track = trackAtX (x);

    if (! onTrack || ! song.isValidTrack (track))
    {
        // On a miss the outputs are still written, with the nearest track and its last lane.
        lane = getVisibleLaneCount (track) - 1;
        return false;
    }

    if (song.tracks[(size_t) track].foldState == foldFolded)
        lane = 0;
    else
        lane = juce::jlimit (0, getVisibleLaneCount (track) - 1, (x - getTrackX (track)) / getLaneUnitWidth (track));
    return true;
}

bool PatternEditor::hasVerticalBar() const noexcept
{
    return hasCurrentPattern() && getVisibleRowCount() < getCurrentRowCount();
}

juce::Rectangle<int> PatternEditor::getHorizontalBarBounds() const noexcept
{
    if (! needsHorizontalBar())
        return {};
    return { 0, getHeight() - 34, getWidth(), 12 };
}

juce::Rectangle<int> PatternEditor::getHorizontalThumbBounds() const noexcept
{
    if (! needsHorizontalBar())
        return {};

    const int w = getWidth();
    const int d = juce::jmax (1, w - 52);
    const int visibleWidth = juce::jmax (1, w - 53);
    int total = getTotalTracksWidth();
    if (total < 2)
        total = 1;

    // Thumb length is to the track as visible width is to total. At width 1052, d is 1000 and
    // visibleWidth 999, so a total of 1998 gives 500. Shorter results are raised to 24 to stay
    // easy to grab.
    const int r = juce::roundToInt ((double) d * visibleWidth / total);
    const int length = r <= 23 ? 24 : juce::jmin (d, r);

    int s = total - visibleWidth;
    if (s < 2)
        s = 1;
    const auto travel = (double) (d - length);
    // Whole-track scrolling can carry the offset beyond total minus visible width, so the position
    // is capped at the end of the travel.
    int x = 48 + juce::jmin (d - length, juce::roundToInt (travel * getHorizontalScrollOffset() / s));
    if (x < 48)
        x = 48;
    return { x, getHeight() - 32, length, 8 };
}

juce::Rectangle<int> PatternEditor::getVerticalBarBounds() const noexcept
{
    if (! hasVerticalBar())
        return {};
    return { getWidth() - 6, getGridTop(), 6, juce::jmax (1, getVisibleRowCount() * rowHeight) };
}

juce::Rectangle<int> PatternEditor::getVerticalThumbBounds() const noexcept
{
    if (! hasVerticalBar())
        return {};

    const int visible = getVisibleRowCount();
    const int rows = getCurrentRowCount();
    const int barHeight = juce::jmax (1, visible * rowHeight);
    // For example, 20 of 100 rows on a bar 320 high give a thumb of 64. The later limit to
    // barHeight matters when the bar is shorter than the 24 pixel minimum.
    int thumbHeight = barHeight * visible / juce::jmax (1, rows);
    if (thumbHeight < 25)
        thumbHeight = 24;
    thumbHeight = juce::jmin (thumbHeight, barHeight);
    const int travel = juce::jmax (1, barHeight - thumbHeight);

    double fraction = 0.0;
    if (cinemaMode)
    {
        // Cinema mode follows the anchor over the full pattern, so the last row puts the thumb at
        // the bottom. Classic instead measures topRow against the rows that can scroll away.
        fraction = rows > 1 ? (double) getAnchorRow() / (rows - 1) : 0.0;
    }
    else
    {
        const int m = juce::jmax (1, rows - visible);
        fraction = (double) juce::jlimit (0, m, topRow) / m;
    }
    return { getWidth() - 6, getGridTop() + juce::roundToInt (travel * fraction), 6, thumbHeight };
}

//============================================================================== Track header zones
juce::Rectangle<int> PatternEditor::getTrackHeaderBounds (int track) const noexcept
{
    // An empty rectangle means no header, and the button bounds derived from it become empty too.
    if (! hasCurrentPattern() || ! isTrackPainted (track))
        return {};
    const int x = getTrackX (track);
    if (song.tracks[(size_t) track].foldState == foldFolded)
        return { x, 0, foldedTrackWidth, headerHeight };
    return { x, 0, getTrackWidth (track) - laneGap, headerHeight };
}

juce::Rectangle<int> PatternEditor::getHeaderButtonBounds (int track, int fromRight) const noexcept
{
    const auto header = getTrackHeaderBounds (track);
    if (header.isEmpty() || song.tracks[(size_t) track].foldState == foldFolded)
        return {};
    // Slot 0 is the rightmost. With a header ending at 300, slot 0 spans 286 to 300 and slot 1
    // spans 272 to 286.
    const juce::Rectangle<int> button { header.getRight() - 14 * (fromRight + 1), 2, 14, 16 };

    // A header cut by the grid's edge keeps only the buttons clear of the scroll arrow, which
    // would otherwise be drawn over them and take their clicks.
    const auto arrow = getScrollRightButtonBounds();
    return button.getRight() <= (arrow.isEmpty() ? getWidth() : arrow.getX()) ? button : juce::Rectangle<int>();
}

// These slot numbers set both the painted and the clickable place, since describeHeaderStrip hands
// the same rectangles to the bar.
juce::Rectangle<int> PatternEditor::getSoloButtonBounds (int track) const noexcept        { return getHeaderButtonBounds (track, 0); }
juce::Rectangle<int> PatternEditor::getMuteButtonBounds (int track) const noexcept        { return getHeaderButtonBounds (track, 1); }
juce::Rectangle<int> PatternEditor::getFoldButtonBounds (int track) const noexcept        { return getHeaderButtonBounds (track, 2); }
juce::Rectangle<int> PatternEditor::getAddLaneButtonBounds (int track) const noexcept     { return getHeaderButtonBounds (track, 3); }
juce::Rectangle<int> PatternEditor::getRemoveLaneButtonBounds (int track) const noexcept  { return getHeaderButtonBounds (track, 4); }

juce::Rectangle<int> PatternEditor::getAddTrackButtonBounds() const noexcept
{
    const int count = (int) song.tracks.size();
    if (! hasCurrentPattern() || count >= maxTracks)
        return {};
    if (count > 0 && getLastPaintedTrack() != count - 1)
        return {};

    // The button needs a 4 pixel gap plus its 28 pixels: with the last track ending at 600, it
    // appears from a width of 632.
    const int e = getTrackX (count);
    if (getWidth() < e + 32)
        return {};
    return { e + 4, 0, 28, headerHeight };
}
