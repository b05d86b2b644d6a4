// Painting of the grid: rows with cursor, selection, play band and edit flash in the three view
// modes, the Folded track columns, the pre-rendered empty cell and the grid font.
#include "ui/pattern/PatternEditor.h"

#include "engine/PlaybackState.h"
#include "ui/look/ColourTheme.h"
#include "ui/pattern/GridText.h"

#include <cmath>

using namespace quornote;

namespace
{
// A fixed colour for paintRow's sub-column mark, so it does not follow the theme.
constexpr juce::uint32 cursorMarkArgb = 0xff7ed8a8;

/** Text boxes of a lane's seven fields: x offset and width, all 16 high. */
struct FieldBox
{
    int x, width;
};
// In order: note, instrument, volume, then letter and parameter for each of the two effects. Each
// box starts where the one before ends, and paintCell addresses them by index.
constexpr FieldBox fieldBoxes[7] = { { 0, 42 }, { 42, 26 }, { 68, 26 }, { 94, 18 }, { 112, 26 }, { 138, 18 }, { 156, 26 } };

// The % operator keeps the sign of its left side, so -1 % 4 is -1; this gives 3. Song rows can be
// negative in the cinema view, and beat shading has to carry on above row 0. The divisor must be
// positive.
int positiveModulo (int value, int divisor) noexcept
{
    return ((value % divisor) + divisor) % divisor;
}
} // namespace

//==============================================================================
juce::Font PatternEditor::makeGridFont (float height) const
{
    // Until a typeface has been set, JUCE's default font is used at the same height.
    if (gridTypeface != nullptr)
        return juce::Font (gridTypeface).withHeight (height);
    return juce::Font (height);
}

void PatternEditor::setGridTypeface (juce::Typeface::Ptr typeface)
{
    // A null typeface is ignored and the current font stays.
    if (typeface == nullptr)
        return;
    gridTypeface = typeface;
    gridFont = makeGridFont (12.0f);
    repaint();
}

//==============================================================================
void PatternEditor::paint (juce::Graphics& g)
{
    if (! hasCurrentPattern())
    {
        g.fillAll (findColour (QuorColourId::background));
        g.setColour (findColour (QuorColourId::emptyText));
        g.setFont (gridFont);
        g.drawText ("No Pattern", getLocalBounds(), juce::Justification::centred, true);
        return;
    }

    // The picture is rebuilt here, not where it was marked dirty, and before beginFrame, whose
    // layout callback looks at whether the picture is valid. The scale is at least 1, so it never
    // has zero size.
    if (emptyCellImageDirty)
    {
        buildEmptyCellImage (juce::jmax (1, emptyCellImageScale));
        emptyCellImageDirty = false;
    }

    // The strips above the rows are painted by the header bar, over this.

    // Rows come from kept pictures at whole pixel scales, where a copy lands exactly where the
    // row would be drawn; at any other scale they are drawn.
    paintCache.beginFrame (g.getInternalContext().getPhysicalPixelScaleFactor(), [this] { return getRowPictureLayout(); });
    if (! paintCache.picturesRows())
        g.fillAll (findColour (QuorColourId::background));   // rows drawn in place go over it

    // The cinema view needs a place in the sequence. If the pattern is in no slot, the classic
    // view is painted even in cinema mode.
    if (cinemaMode && getDisplaySlot() >= 0)
        paintRowsCinema (g);
    else
        paintRowsClassic (g);

    paintCache.endFrame (getVisibleRowCount());
}

// JUCE calls this after the child components have painted, so the Folded columns, which start at y
// 0, can cover the strips above the rows as well.
void PatternEditor::paintOverChildren (juce::Graphics& g)
{
    if (! hasCurrentPattern())
        return;

    paintFoldedColumns (g);
    paintOverlays (g);

    if (editMode)
    {
        g.setColour (findColour (QuorColourId::editMode));
        g.drawRect (getLocalBounds(), 2);
    }
}

// Describes which part of the grid is a pure vertical shift of its earlier self: the area, its
// offset in pixels, what it shows, and the regions that stand still. An empty result means there
// is no such part.
std::optional<GridScrollCache::View> PatternEditor::getScrollView() const
{
    // A drag marker, a drop preview or a bubble sits over the rows where they scroll.
    if (! hasCurrentPattern() || headerDragging || dropHoverRow >= 0 || hoverBookmarkRow >= 0 || pendingChord
        || ! heldRecordNotes.empty())
        return std::nullopt;

    const int width = getWidth();
    const int top = getGridTop();
    const int bottom = needsHorizontalBar() ? getHorizontalBarBounds().getY() : getHeight() - statusHeight;
    const int left = editMode ? 2 : 0;   // the edit-mode border stays in place
    const int visible = getVisibleRowCount();
    // Rows always cover the visible rows' height, whatever the glide; below it they may end, and
    // what is painted there is painted again. The vertical bar's band is painted again too.
    GridScrollCache::View view;
    view.area = { left, top, width - 9 - left, juce::jmin (bottom - top, visible * rowHeight) };
    view.rowHeight = rowHeight;
    if (view.area.isEmpty())
        return std::nullopt;

    const bool playing = isPlaying();
    const int slot = cinemaMode ? getDisplaySlot() : -1;
    int bandRow = -1;   // the display row of the play band, drawn in place
    if (slot >= 0)
    {
        // The anchor row sits a third of the way down, as in paintRowsCinema: anchor 12 with 30
        // visible rows gives a top of 2 rows, plus the glide in pixels.
        view.offset = (getAnchorRow() - visible / 3) * rowHeight + (playing ? playRowFraction : 0);
        // The leading 0 or 1 keeps the two view modes apart, so equal offsets from different modes
        // are not taken for the same picture.
        view.content = { 0, slot, patternIndex, songRowOffset, playing ? 1 : 0 };
        if (playing)
            bandRow = visible / 3;
    }
    else
    {
        // This condition must match the one in paintRowsClassic, or the offset would not agree
        // with where the rows were really drawn.
        const bool glide = playing && followPlayback && visible < getCurrentRowCount() && topRow > 0;
        view.offset = topRow * rowHeight + (glide ? playRowFraction : 0);
        view.content = { 1, patternIndex, songRowOffset, glide ? 1 : 0 };
        bandRow = lastPlayRow - topRow;
    }
    // The band keeps its place on screen while the rows move, so its strip is listed as fixed. A
    // row of -1 means there is no band to list.
    if (bandRow >= 0 && bandRow <= visible)
        view.fixed.add ({ 0, top + bandRow * rowHeight, width, rowHeight });

    // Folded columns show their notes unshifted, over the rows.
    for (int t = firstVisibleTrack; t < (int) song.tracks.size(); ++t)
    {
        if (song.tracks[(size_t) t].foldState != foldFolded)
            continue;
        const int x = getTrackX (t);
        // Later tracks lie further to the right, so the first one past the edge ends the search.
        if (x >= width)
            break;
        view.fixed.add ({ x, top, 22, bottom - top });
    }
    return view;
}

// Draws one full lane of placeholders at the display's pixel scale: at scale 2 the picture is
// twice as wide and high, while the transform lets the text use ordinary coordinates. It starts
// out transparent, so the row's shading shows through.
void PatternEditor::buildEmptyCellImage (int scale)
{
    emptyCellImage = juce::Image (juce::Image::ARGB, (fullLaneUnit - laneGap) * scale, rowHeight * scale, true);
    emptyCellImageScale = scale;
    juce::Graphics g (emptyCellImage);
    g.addTransform (juce::AffineTransform::scale ((float) scale));
    paintEmptyCellText (g, 0, 0);
}

// Shared by the kept picture and by direct drawing, so an empty cell has the same text either way.
void PatternEditor::paintEmptyCellText (juce::Graphics& g, int x, int y) const
{
    g.setFont (gridFont);
    g.setColour (findColour (QuorColourId::emptyText));

    static const char* const placeholders[7] = { "---", "--", "--", "..", "--", "..", "--" };
    for (int i = 0; i < 7; ++i)
        g.drawText (placeholders[i], x + fieldBoxes[i].x, y, fieldBoxes[i].width, rowHeight, juce::Justification::centredLeft, true);
}

void PatternEditor::paintEmptyCell (juce::Graphics& g, int x, int y)
{
    // A picture made at one scale and shown at another is resampled at every copy (and blurred):
    // zoomed, every empty cell of every row painted was.
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    // The picture is used only when the scale is a whole number to within 0.001. At 1.25 the
    // nearest is 1 and the text is drawn instead; at 0.4 it is 0, which is refused as well.
    const int whole = juce::roundToInt (scale);
    if (whole < 1 || std::abs (scale - (float) whole) > 0.001f)
    {
        paintEmptyCellText (g, x, y);
        return;
    }

    // Only one scale is kept, so a change, such as moving to a display with another scale,
    // rebuilds the picture.
    if (whole != emptyCellImageScale)
        buildEmptyCellImage (whole);
    // Above scale 1 the picture is shrunk back to its logical size, which the display's own scale
    // then cancels, so its pixels are copied one to one.
    if (whole == 1)
        g.drawImageAt (emptyCellImage, x, y);
    else
        g.drawImageTransformed (emptyCellImage, juce::AffineTransform::scale (1.0f / (float) whole).translated ((float) x, (float) y));
}

//==============================================================================
GridRowPictures::Layout PatternEditor::getRowPictureLayout() const
{
    GridRowPictures::Layout layout;
    layout.width = getWidth();
    layout.linesPerBeat = song.lpb;
    // Four numbers for each painted track: fold state, shown lanes, first column and left edge.
    // Scrolling sideways or changing lanes therefore gives a different layout.
    for (int t = firstVisibleTrack, last = getLastPaintedTrack(); t <= last; ++t)
        layout.tracks.insert (layout.tracks.end(), { (int) song.tracks[(size_t) t].foldState, getVisibleLaneCount (t),
                                                     song.getFirstColumnOfTrack (t), getTrackX (t) });
    // Walks the colour ids as one unbroken range, so a colour used in the rows has to have its id
    // between these two.
    for (int id = QuorColourId::background; id <= QuorColourId::keyHint; ++id)
        layout.colours.push_back (findColour (id).getARGB());
    layout.font = gridFont;
    layout.smallFont = makeGridFont (8.0f);
    layout.emptyCells = emptyCellCacheEnabled && emptyCellImage.isValid();
    return layout;
}

// A plain row carries none of the marks that come and go: cursor, play band, selection, hover or
// flash. Only such rows use kept pictures, so these tests must stay in step with the conditions in
// paintRow.
bool PatternEditor::isPlainRow (int row, bool isCursorRow, bool isPlayRow, bool drawSelection) const noexcept
{
    // Only the row range is compared, so a row inside the selection counts as selected whatever
    // columns the selection covers.
    const bool selected = drawSelection && hasSelection() && row >= juce::jmin (selectionAnchorRow, cursorRow)
                          && row <= juce::jmax (selectionAnchorRow, cursorRow);
    const bool hovered = ! isPlaying() && row == hoverRow && hoverTrack >= 0;
    const bool flashed = row == flashRow && flashAlpha > 0.0f;
    return ! (isCursorRow || isPlayRow || selected || hovered || flashed);
}

// Picks one of four ways to draw a row: from a kept picture, dimmed in place, through the cache
// without being kept, or straight to the screen. The result is meant to look the same whichever is
// taken.
void PatternEditor::paintGridRow (juce::Graphics& g, int patternNumber, int row, int y, bool isCursorRow, bool isPlayRow,
                                  bool drawSelection, int songRow, bool dimmed)
{
    // Rows outside the area being repainted are dropped before any lookup.
    if (! g.clipRegionIntersects ({ 0, y, getWidth(), rowHeight }))
        return;

    const auto& pattern = song.patterns[(size_t) patternNumber];
    if (songRow == -1)
        songRow = songRowOffset + row;

    if (paintCache.picturesRows() && isPlainRow (row, isCursorRow, isPlayRow, drawSelection))
    {
        // A row past the pattern's end or without a bookmark is passed as a null pointer, so the
        // cache can tell it from a row that merely holds empty cells.
        const auto bookmark = pattern.bookmarks.find (row);
        const GridRowPictures::Content content { row >= 0 && row < pattern.getNumRows() ? &pattern.rows[(size_t) row] : nullptr,
                                                 bookmark != pattern.bookmarks.end() ? &bookmark->second : nullptr };
        // The song row is part of the key because shading and bar number depend on it: the same
        // pattern row looks different in another place of the song.
        const GridRowPictures::Key key { patternNumber, row, songRow, dimmed };
        paintCache.drawRow (g, y, key, content, getWidth(), rowHeight, [&] (juce::Graphics& picture)
        {
            // The same steps as a dimmed row drawn in place: a layer over the background, let through at 0.35.
            if (dimmed)
            {
                picture.fillAll (findColour (QuorColourId::background));
                picture.beginTransparencyLayer (0.35f);
            }
            // The picture holds this row alone, so it is painted at y 0, and with all marks off,
            // as isPlainRow has established.
            paintRow (picture, pattern, row, 0, false, false, false, songRow);
            if (dimmed)
                picture.endTransparencyLayer();
        });
        return;
    }

    if (dimmed)
    {
        // Restores the clip afterwards, since the clip is cut to this one row for the fill and the
        // layer.
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (0, y, getWidth(), rowHeight);
        if (paintCache.picturesRows())
        {
            // The frame's background is filled after its rows: this one's goes under it now.
            g.fillAll (findColour (QuorColourId::background));
            paintCache.coverRow (g, y, getWidth(), rowHeight);
        }
        // The layer fades the finished row as a whole. Fading each drawing step separately would
        // let the background show through the text differently from the rest.
        g.beginTransparencyLayer (0.35f);
        paintRow (g, pattern, row, y, false, false, false, songRow);
        g.endTransparencyLayer();
        return;
    }

    if (paintCache.picturesRows())
    {
        // A row with a mark on it is painted with its real flags, again at y 0; the cache is given
        // the y at which it belongs.
        paintCache.drawUnkeptRow (g, y, getWidth(), rowHeight, [&] (juce::Graphics& picture)
        {
            paintRow (picture, pattern, row, 0, isCursorRow, isPlayRow, drawSelection, songRow);
        });
        return;
    }

    paintRow (g, pattern, row, y, isCursorRow, isPlayRow, drawSelection, songRow);
}

//==============================================================================
void PatternEditor::paintCell (juce::Graphics& g, const core::NoteColumn& cell, int x, int y, int foldState)
{
    const auto drawField = [&] (int field, const juce::String& text, int colourId)
    {
        g.setColour (findColour (colourId));
        g.drawText (text, x + fieldBoxes[field].x, y, fieldBoxes[field].width, rowHeight, juce::Justification::centredLeft, true);
    };

    const bool effectsFolded = foldState == foldEffects;

    if (cell.isEmpty() && ! effectsFolded)
    {
        // With the empty-cell setting off, an empty cell shows nothing at all instead of
        // placeholders.
        if (emptyCellCacheEnabled && emptyCellImage.isValid() && ! g.isClipEmpty())
            paintEmptyCell (g, x, y);
        return;
    }

    // Only the three shown fields are looked at, so a cell that holds nothing but effects appears
    // empty here.
    if (effectsFolded && cell.note == core::NoteColumn::emptyNote && cell.instrument == 0 && cell.volume == core::NoteColumn::noVolume)
    {
        // The same setting that hides the empty picture hides these placeholders too.
        if (emptyCellCacheEnabled)
        {
            g.setFont (gridFont);
            drawField (0, "---", QuorColourId::emptyText);
            drawField (1, "--", QuorColourId::emptyText);
            drawField (2, "--", QuorColourId::emptyText);
        }
        return;
    }

    g.setFont (gridFont);

    if (cell.note == core::NoteColumn::emptyNote)
        drawField (0, "---", QuorColourId::emptyText);
    else if (cell.note == core::NoteColumn::keyOff)
        drawField (0, "OFF", QuorColourId::effectText);
    else
        drawField (0, formatNoteName (cell.note), QuorColourId::noteText);

    if (cell.instrument == 0)
        drawField (1, "--", QuorColourId::emptyText);
    else
        drawField (1, formatHexByte (cell.instrument), QuorColourId::instrumentText);

    if (cell.volume == core::NoteColumn::noVolume)
        drawField (2, "--", QuorColourId::emptyText);
    else
        drawField (2, formatHexByte (cell.volume), QuorColourId::volumeText);

    // The first three fields are done, and the effects do not fit into the narrower lane.
    if (effectsFolded)
        return;

    const auto drawEffect = [&] (int field, std::uint8_t code, std::uint8_t param)
    {
        // An effect is blank only when both code and parameter are 0. Code 0 with a parameter is
        // still drawn with its letter.
        if (code != 0 || param != 0)
        {
            drawField (field, juce::String::charToString ((juce::juce_wchar) effectLetter (code)), QuorColourId::effectText);
            drawField (field + 1, formatHexByte (param), QuorColourId::effectText);
        }
        else
        {
            drawField (field, "..", QuorColourId::emptyText);
            drawField (field + 1, "--", QuorColourId::emptyText);
        }
    };
    // Each call fills two boxes, the letter and the parameter after it: 3 and 4 for the first
    // effect, 5 and 6 for the second.
    drawEffect (3, cell.effect, cell.param);
    drawEffect (5, cell.effect2, cell.param2);
}

// Paints in layers from the background up, and many are translucent, so changing their order
// changes the colours. The row number shown comes from row, while beats and bars come from
// songRow.
void PatternEditor::paintRow (juce::Graphics& g, const core::Pattern& pattern, int row, int y, bool isCursorRow,
                              bool isPlayRow, bool drawSelection, int songRow)
{
    const int width = getWidth();
    // At least 1, because the value is used as a divisor below. A bar is four beats, so 4 lines
    // per beat make a bar of 16 rows.
    const int lpb = juce::jmax (1, song.lpb);
    const int bar = 4 * lpb;
    if (songRow == -1)
        songRow = songRowOffset + row;

    // With 4 lines per beat, song row 32 starts a beat and a bar, 36 only a beat, and -4 also
    // counts as a beat.
    const bool beatRow = positiveModulo (songRow, lpb) == 0;
    const bool barRow = positiveModulo (songRow, bar) == 0;

    // 1. Background, 2. bar line
    auto background = findColour (beatRow ? QuorColourId::beatRow : QuorColourId::background);
    // Each bar row is a beat row too, so this lightens the beat colour, not the plain background.
    if (barRow)
        background = lightenTowardsWhite (background, 25.0f / 28.0f);
    g.setColour (background);
    g.fillRect (0, y, width, rowHeight);

    const auto accent = findColour (QuorColourId::accent);
    if (barRow)
    {
        g.setColour (atAlpha (accent, 0.55f));
        g.fillRect (0, y, width, 1);
        g.setColour (atAlpha (accent, 0.14f));
        g.fillRect (0, y + 1, width, 1);
    }

    // 3. Play band
    if (isPlayRow)
    {
        // drawPlayBandAt draws the same band for the views where it stands still. The sizes, and
        // the alphas 0.15 and 0.85 against 38 and 217 of 255, have to be kept alike.
        const auto play = findColour (QuorColourId::playhead);
        g.setColour (atAlpha (play, 0.15f));
        g.fillRect (0, y + 1, width, 14);
        g.setColour (atAlpha (play, 0.85f));
        g.fillRect (0, y, width, 2);
    }

    // 4. Cursor row, or the hover highlight while stopped
    if (isCursorRow)
    {
        g.setColour (atAlpha (findColour (QuorColourId::cursorRow), 0.45f));
        g.fillRect (0, y, width, rowHeight);
        // The cursor's track may be scrolled out of view, in which case only the row is tinted.
        if (isTrackPainted (cursorTrack))
        {
            g.setColour (atAlpha (findColour (QuorColourId::cursorCell), 0.3f));
            g.fillRect (getLaneX (cursorTrack, cursorLane), y, getLaneUnitWidth (cursorTrack) - laneGap, rowHeight);
        }
    }
    else if (! isPlaying() && row == hoverRow && hoverTrack >= 0)
    {
        const auto text = findColour (QuorColourId::text);
        g.setColour (atAlpha (text, 0.07f));
        g.fillRect (0, y, width, rowHeight);
        // The hovered track gets a second tint over the row's, and only if it is on screen.
        if (isTrackPainted (hoverTrack))
        {
            g.setColour (atAlpha (text, 0.05f));
            g.fillRect (getTrackX (hoverTrack), y, getLaneUnitWidth (hoverTrack) - laneGap, rowHeight);
        }
    }

    const int firstTrack = firstVisibleTrack;
    const int lastTrack = getLastPaintedTrack();

    // 5. Selection
    if (drawSelection && hasSelection() && row >= juce::jmin (selectionAnchorRow, cursorRow)
        && row <= juce::jmax (selectionAnchorRow, cursorRow))
    {
        // The cursor can lie left or right of the anchor: cursor column 5 and anchor 2 fill
        // columns 2 to 5.
        const int c = getCursorColumn();
        const int lowColumn = juce::jmin (c, selectionAnchorColumn);
        const int highColumn = juce::jmax (c, selectionAnchorColumn);
        g.setColour (atAlpha (accent, 0.3f));
        for (int t = firstTrack; t <= lastTrack; ++t)
        {
            // Folded tracks show no lanes, so a selection running across them leaves a gap there.
            if (song.tracks[(size_t) t].foldState == foldFolded)
                continue;
            const int first = song.getFirstColumnOfTrack (t);
            for (int lane = 0; lane < getVisibleLaneCount (t); ++lane)
                if (first + lane >= lowColumn && first + lane <= highColumn)
                    g.fillRect (getLaneX (t, lane), y, getLaneUnitWidth (t) - laneGap, rowHeight);
        }
    }

    // 6. Row number
    g.setFont (gridFont);
    g.setColour (findColour (QuorColourId::rowNumberText));
    g.drawText (formatRowNumber (row), 2, y, 40, rowHeight, juce::Justification::centredRight, true);

    // 7. Bar-number badge, 8. bookmark dot
    const auto bookmark = pattern.bookmarks.find (row);
    // The bookmark and the bar number share the same spot in the gutter, and the bookmark wins.
    const auto textOnAccent = findColour (QuorColourId::textOnAccent);
    if (bookmark != pattern.bookmarks.end())
    {
        g.setColour (accent);
        g.fillEllipse (2.0f, (float) y + 3.0f, 10.0f, 10.0f);
        // A bookmark without a name is a bare dot; otherwise its first letter is put inside.
        if (! bookmark->second.empty())
        {
            const auto name = juce::String::fromUTF8 (bookmark->second.c_str());
            g.setFont (makeGridFont (8.0f));
            g.setColour (textOnAccent);
            g.drawText (name.substring (0, 1).toUpperCase(), 2, y + 3, 10, 10, juce::Justification::centred, true);
        }
    }
    else if (barRow)
    {
        const auto font = makeGridFont (8.0f);
        // Bars count from 1: song row 32 with 16 rows to a bar is bar 3.
        const auto text = juce::String (songRow / bar + 1);
        int badgeWidth = juce::roundToInt (font.getStringWidthFloat (text)) + 8;
        // Keeps narrow numbers on a badge of readable width: text 4 pixels wide would give 12 and
        // is raised to 13.
        if (badgeWidth < 14)
            badgeWidth = 13;
        g.setColour (accent);
        g.fillRoundedRectangle (2.0f, (float) y + 2.0f, (float) badgeWidth, 11.0f, 3.0f);
        g.setFont (font);
        g.setColour (textOnAccent);
        g.drawText (text, 2, y + 2, badgeWidth, 11, juce::Justification::centred, false);
    }

    // 9. Cells
    const auto separator = findColour (QuorColourId::outline);
    // Null for a row past the pattern's end, which still gets its shading, row number and
    // separators but no cells.
    const auto* cells = row >= 0 && row < pattern.getNumRows() ? &pattern.rows[(size_t) row] : nullptr;
    for (int t = firstTrack; t <= lastTrack; ++t)
    {
        // The line takes the pixel left of each track except the first. It is drawn before the
        // fold test, so Folded tracks get one too.
        if (t != firstTrack)
        {
            g.setColour (separator);
            g.fillRect (getTrackX (t) - 1, y, 1, rowHeight);
        }

        const int fold = song.tracks[(size_t) t].foldState;
        if (fold == foldFolded)
            continue;

        const int first = song.getFirstColumnOfTrack (t);
        for (int lane = 0; lane < getVisibleLaneCount (t); ++lane)
        {
            const int x = getLaneX (t, lane);
            if (lane > 0)
            {
                // Lines between lanes use the separator colour at about a third of its strength,
                // so tracks stand out more than lanes.
                g.setColour (atAlphaByte (separator, 89));
                g.fillRect (x - 1, y, 1, rowHeight);
            }
            // A row may hold fewer columns than the tracks show, and the lanes beyond its end stay
            // blank.
            if (cells != nullptr && first + lane < (int) cells->size())
                paintCell (g, (*cells)[(size_t) (first + lane)], x, y, fold);
        }
    }

    // 10. Cursor sub-column mark
    if (isCursorRow && isTrackPainted (cursorTrack) && cursorSubColumn >= 0 && cursorSubColumn < getSubColumnCount (cursorTrack))
    {
        // Drawn after the text, on the lowest 2 of 16 pixels. The range test above matters for
        // narrower tracks, where a sub-column that is not shown would put the mark outside its
        // lane.
        g.setColour (juce::Colour (cursorMarkArgb));
        g.fillRect (getLaneX (cursorTrack, cursorLane) + getSubColumnX (cursorSubColumn), y + 14,
                    getSubColumnWidth (cursorSubColumn), 2);
    }

    // 11. Edit flash
    if (row == flashRow && flashAlpha > 0.0f)
    {
        // The flash covers the whole row, one lane, or a span of sub-columns within a lane, and
        // weakens as flashAlpha falls.
        if (flashWholeRow)
        {
            g.setColour (atAlpha (findColour (QuorColourId::playhead), flashAlpha * 0.28f));
            g.fillRect (0, y, width, rowHeight);
        }
        else if (isTrackPainted (flashTrack))
        {
            const int laneX = getLaneX (flashTrack, flashLane);
            const int laneWidth = getLaneUnitWidth (flashTrack) - laneGap;
            g.setColour (juce::Colours::white.withAlpha (flashAlpha * 0.3f));
            // Only a proper range narrows the flash; a negative first or a last before the first
            // lights up the whole lane.
            if (flashFirstSubColumn >= 0 && flashLastSubColumn >= flashFirstSubColumn)
            {
                const int x0 = laneX + getSubColumnX (flashFirstSubColumn);
                // The span is cut at the lane's right edge. If it starts beyond that edge nothing
                // is left, and the test below skips the fill.
                const int x1 = juce::jmin (laneX + laneWidth,
                                           laneX + getSubColumnX (flashLastSubColumn) + getSubColumnWidth (flashLastSubColumn));
                if (x0 < x1)
                    g.fillRect (x0, y, x1 - x0, rowHeight);
            }
            else
            {
                g.fillRect (laneX, y, laneWidth, rowHeight);
            }
        }
    }
}

// The 32 pixels between the lane strip and the first row are added in here, so callers pass a y
// without them.
void PatternEditor::drawPlayBandAt (juce::Graphics& g, int y)
{
    const auto play = findColour (QuorColourId::playhead);
    g.setColour (atAlphaByte (play, 38));
    g.fillRect (0, y + 33, getWidth(), 14);
    g.setColour (atAlphaByte (play, 217));
    g.fillRect (0, y + 32, getWidth(), 2);
}

// Paints the edited pattern from topRow down. While playback is followed the rows slide up by a
// fraction of a row and the play band stands still over them.
void PatternEditor::paintRowsClassic (juce::Graphics& g)
{
    const int n = getCurrentRowCount();
    const int v = getVisibleRowCount();
    const int l = getLaneStripHeight();

    int last = juce::jmin (n, topRow + v);
    // The glide needs a pattern taller than the view and a top row past 0. Otherwise the rows stay
    // put and the band moves from row to row instead.
    const bool glide = isPlaying() && followPlayback && v < n && topRow > 0;
    const int offset = glide ? playRowFraction : 0;

    // While the rows glide, what lies above and below them is not theirs.
    const bool clipped = glide && offset >= 1;
    // Rows shifted upwards uncover a strip at the bottom, so one more row is painted if the
    // pattern has one.
    if (clipped)
        last = juce::jmin (n, last + 1);
    const auto rowsArea = getRowsArea();

    {
        juce::Graphics::ScopedSaveState state (g);
        if (clipped)
            g.reduceClipRegion (rowsArea);
        // With topRow 10 and a glide of 5, row 12 starts two row heights below the first row's
        // place, less 5 pixels. The row draws its own play band only when there is no glide,
        // otherwise it would show twice.
        for (int row = topRow; row < last; ++row)
            paintGridRow (g, patternIndex, row, (row - topRow) * rowHeight + l - offset + 32, row == cursorRow,
                          ! glide && row == lastPlayRow, true, -1, false);
    }
    // Has to follow the rows, since it fills what they left uncovered.
    paintCache.fillBesideRows (g, findColour (QuorColourId::background));

    // The band's place leaves out the glide offset, which is what keeps it still while the rows
    // move under it.
    if (glide && lastPlayRow - topRow >= 0 && lastPlayRow - topRow < v)
    {
        juce::Graphics::ScopedSaveState state (g);
        if (clipped)
            g.reduceClipRegion (rowsArea);
        drawPlayBandAt (g, l + (lastPlayRow - topRow) * rowHeight);
    }
}

// Shows the sequence as one strip, with the anchor row a third of the way down. Offsets are
// counted from row 0 of the displayed slot and turned into pattern rows by findSequenceRow.
void PatternEditor::paintRowsCinema (juce::Graphics& g)
{
    const int slot = getDisplaySlot();
    const int a = getAnchorRow();
    const int v = getVisibleRowCount();
    const int third = v / 3;
    const int glide = isPlaying() ? playRowFraction : 0;
    const int l = getLaneStripHeight();

    const auto rowsArea = getRowsArea();
    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (rowsArea);

        // Neighbouring slots, dimmed: the song reads as one continuous strip.
        for (int i = 0; i <= v; ++i)
        {
            // With 30 rows, a third of 10 and anchor 4, the top line is offset -6, six rows above
            // this slot. Where the song has no row there, nothing is painted and the later fill
            // covers the gap.
            SequenceRow found;
            if (findSequenceRow (slot, i + a - third, found) && ! found.isSlotItself)
                paintGridRow (g, found.pattern, found.row, l + i * rowHeight - glide + 32,
                              false, false, false, songRowOffset + a - third + i, true);
        }

        for (int i = 0; i <= v; ++i)
        {
            SequenceRow found;
            if (findSequenceRow (slot, i + a - third, found) && found.isSlotItself)
            {
                // During playback the displayed slot may hold another pattern than the one being
                // edited, and then neither cursor nor selection is shown.
                const bool current = found.pattern == patternIndex;
                paintGridRow (g, found.pattern, found.row, l + i * rowHeight - glide + 32,
                              current && found.row == cursorRow, false, current, -1, false);
            }
        }
    }
    paintCache.fillBesideRows (g, findColour (QuorColourId::background));

    // This second clip lasts to the end of the method and keeps the band and the boundary names
    // out of the strips above the rows.
    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (rowsArea);
    if (isPlaying())
        drawPlayBandAt (g, l + third * rowHeight);

    paintPatternBoundaries (g, slot, a, third, v, glide);
}

// Draws a line where the displayed slot begins and where it ends, each with the name of the slot
// on the other side.
void PatternEditor::paintPatternBoundaries (juce::Graphics& g, int slot, int anchor, int third, int visibleRows, int glide)
{
    const int l = getLaneStripHeight();
    const int width = getWidth();
    const auto line = atAlphaByte (findColour (QuorColourId::accent), 115);
    const auto nameColour = findColour (QuorColourId::emptyText);
    g.setFont (makeGridFont (9.0f));

    const auto patternNameOfSlot = [this] (int s) -> juce::String
    {
        // Slots before the start or past the end of the sequence, or with no valid pattern, give
        // an empty name, so the first and last boundary show just the line.
        if (s < 0 || s >= (int) song.sequence.size() || ! song.isValidPattern (song.sequence[(size_t) s]))
            return {};
        return juce::String::fromUTF8 (song.patterns[(size_t) song.sequence[(size_t) s]].name.c_str());
    };

    // The screen line on which the slot's row 0 falls: a third of 10 and anchor 4 give 6. Rows
    // start at 32, so the rule at 31 is the pixel just above it, and the name sits over the rule.
    const int k = third - anchor;
    const int y0 = l + k * rowHeight - glide;
    if (k > 0 && k < visibleRows)
    {
        g.setColour (line);
        g.fillRect (0, y0 + 31, width, 1);
        g.setColour (nameColour);
        g.drawFittedText (patternNameOfSlot (slot - 1), 44, y0 + 21, width - 48, 10, juce::Justification::centredRight, 1);
    }

    const auto& pattern = song.patterns[(size_t) song.sequence[(size_t) slot]];
    // The screen line of the first row after the slot: 10 + 64 - 50 gives 24. This rule lies on
    // that row's top pixel, with the following slot's name below it.
    const int kEnd = third + pattern.getPlayLength() - anchor;
    const int y1 = l + kEnd * rowHeight - glide;
    // A glide brings the boundary below the last whole row into view before that row is whole.
    if (kEnd > 0 && (kEnd < visibleRows || (kEnd == visibleRows && glide > 0)))
    {
        g.setColour (line);
        g.fillRect (0, y1 + 32, width, 1);
        g.setColour (nameColour);
        g.drawFittedText (patternNameOfSlot (slot + 1), 44, y1 + 33, width - 48, 10, juce::Justification::centredRight, 1);
    }
}

// While playing this is the slot the transport reports; while stopped it is the first slot that
// holds the edited pattern, even if more do. The -1 result makes paint fall back to the classic
// view.
int PatternEditor::getDisplaySlot() const noexcept
{
    if (isPlaying())
    {
        // The audio side writes the slot; it may name no slot of this song for a moment.
        const int slot = transport.sequenceSlot.load (std::memory_order_relaxed);
        // Checked before it is used as an index, so a passing odd value only costs the cinema view
        // for that frame.
        const bool valid = slot >= 0 && slot < (int) song.sequence.size() && song.isValidPattern (song.sequence[(size_t) slot]);
        return valid ? slot : -1;
    }

    for (size_t s = 0; s < song.sequence.size(); ++s)
        if (song.sequence[s] == patternIndex)
            return (int) s;
    return -1;
}

// Turns a row offset, counted from row 0 of the given slot, into a pattern and row, walking over
// neighbouring slots as needed. It returns false past either end of the song and then leaves the
// result untouched.
bool PatternEditor::findSequenceRow (int slot, int offset, SequenceRow& result) const
{
    const int slots = (int) song.sequence.size();
    const auto patternOf = [this] (int s) { return song.sequence[(size_t) s]; };
    const auto rowsOf = [this] (int p) { return song.patterns[(size_t) p].getPlayLength(); };

    if (slot < 0 || slot >= slots || ! song.isValidPattern (patternOf (slot)))
        return false;

    const int ownRows = rowsOf (patternOf (slot));
    if (offset >= 0 && offset < ownRows)
    {
        result = { patternOf (slot), offset, true };
        return true;
    }

    if (offset >= ownRows)
    {
        // With 64 rows of its own, offset 100 leaves 36. A following slot of 32 rows takes it down
        // to 4, which is row 4 of the slot after that.
        int remaining = offset - ownRows;
        for (int s = slot + 1; s < slots; ++s)
        {
            // Slots without a valid pattern are passed over as if they had no rows.
            if (! song.isValidPattern (patternOf (s)))
                continue;
            const int rows = rowsOf (patternOf (s));
            if (remaining < rows)
            {
                result = { patternOf (s), remaining, false };
                return true;
            }
            remaining -= rows;
        }
        return false;
    }

    int distance = -offset;   // rows above row 0 of the slot, at least 1
    for (int s = slot - 1; s >= 0; --s)
    {
        if (! song.isValidPattern (patternOf (s)))
            continue;
        const int rows = rowsOf (patternOf (s));
        // The comparison includes equality because the distance starts at 1: before a slot of 64
        // rows, -1 is its row 63, -64 its row 0, and -65 is the last row of the slot above.
        if (distance <= rows)
        {
            result = { patternOf (s), rows - distance, false };
            return true;
        }
        distance -= rows;
    }
    return false;
}

// Paints Folded tracks as narrow columns over the finished rows. Their notes keep to whole rows
// and ignore the glide, which is why getScrollView lists these columns as fixed.
void PatternEditor::paintFoldedColumns (juce::Graphics& g)
{
    const auto* pattern = getCurrentPattern();
    const int first = getFirstVisibleRow();
    const int last = juce::jmin (getCurrentRowCount(), first + getVisibleRowCount());
    const int l = getLaneStripHeight();
    const int columnHeight = getHeight() - statusHeight;
    const int count = (int) song.tracks.size();
    const auto dim = findColour (QuorColourId::emptyText);
    // Read once, so all the activity lights in one painting are measured against the same moment.
    const auto now = millisecondClock();

    for (int t = firstVisibleTrack; t < count; ++t)
    {
        const auto& track = song.tracks[(size_t) t];
        if (track.foldState != foldFolded)
            continue;
        const int x = getTrackX (t);
        if (x >= getWidth())
            break;

        const auto c = getTrackColour (t);
        g.setColour (atAlpha (c, 0.14f));
        g.fillRect (x, 0, 22, columnHeight);
        g.setColour (c);
        g.fillRect (x, 0, 3, columnHeight);

        if (! track.name.empty())
        {
            juce::Graphics::ScopedSaveState state (g);
            // The box is laid out as wide as the column is high and turned a quarter about the
            // column's centre, so the name reads upwards along its full height.
            const float cx = (float) x + 11.0f, cy = (float) columnHeight / 2.0f;
            g.addTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi, cx, cy));
            g.setFont (gridFont);
            g.setColour (atAlpha (c, 0.22f));
            g.drawText (juce::String::fromUTF8 (track.name.c_str()),
                        juce::Rectangle<float> (cx - (float) columnHeight / 2.0f, cy - 11.0f, (float) columnHeight, 22.0f),
                        juce::Justification::centred, true);
        }

        juce::Path triangle;
        triangle.addTriangle ((float) x + 9.0f, 7.0f, (float) x + 9.0f, 13.0f, (float) x + 15.0f, 10.0f);
        g.setColour (atAlpha (dim, 0.7f));
        g.fillPath (triangle);

        // Red marks a muted track and yellow a soloed one; otherwise both dots stay faint, so
        // their places can still be seen.
        g.setColour (track.muted ? juce::Colour (0xffff0000).withAlpha (0.85f) : atAlpha (dim, 0.3f));
        g.fillEllipse ((float) x + 8.0f, 15.0f, 5.0f, 5.0f);
        g.setColour (track.soloed ? juce::Colour (0xffffff00).withAlpha (0.85f) : atAlpha (dim, 0.3f));
        g.fillEllipse ((float) x + 8.0f, 22.0f, 5.0f, 5.0f);

        g.setFont (makeGridFont (8.5f));
        // Only the first lane has room, so notes in further lanes of a Folded track are not shown.
        const int column = song.getFirstColumnOfTrack (t);
        for (int row = juce::jmax (0, first); row < last; ++row)
        {
            // The 35 is the rows' 32 pixel start plus 3, which sets the 9 pixel box near the
            // middle of the row. Places count from first, so rows keep their height even when the
            // loop begins later, at row 0.
            const juce::Rectangle<int> box (x + 4, l + (row - first) * rowHeight + 35, 17, 9);
            // A row or column that does not exist is shown like an empty note.
            const bool present = row < pattern->getNumRows() && column < (int) pattern->rows[(size_t) row].size();
            const int note = present ? pattern->rows[(size_t) row][(size_t) column].note : core::NoteColumn::emptyNote;
            if (note == core::NoteColumn::keyOff)
            {
                g.setColour (atAlpha (findColour (QuorColourId::effectText), 0.8f));
                g.drawText ("OFF", box, juce::Justification::centred, true);
            }
            else if (note == core::NoteColumn::emptyNote)
            {
                g.setColour (atAlpha (dim, 0.35f));
                g.drawText ("---", box, juce::Justification::centred, true);
            }
            else
            {
                g.setColour (findColour (QuorColourId::noteText));
                g.drawText (formatNoteName (note), box, juce::Justification::centred, true);
            }
        }

        // There is a fixed number of activity slots, and tracks beyond it have no light.
        if (t < engine::PlaybackState::numTrackActivities)
        {
            const auto trigger = transport.activity[(size_t) t].load (std::memory_order_relaxed);
            const auto elapsed = now - trigger;
            // A trigger of 0 means no note yet. The light fades evenly over 400 ms: after 100 ms
            // its strength is 0.75.
            if (trigger != 0 && elapsed < 400)
            {
                g.setColour (atAlpha (findColour (QuorColourId::accent), 1.0f - (float) elapsed / 400.0f));
                g.fillRect (x, 0, 22, activityLightHeight);
            }
        }
    }
}
