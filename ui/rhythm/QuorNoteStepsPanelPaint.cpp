// The steps panel's drawing: the header bar, the rows and their cells, the overlays. Every paint
// finishes the layout for the current size and records the hit map the mouse and tooltips use.
#include "QuorNoteStepsPanel.h"
#include "ui/look/ColourTheme.h"
#include "ui/look/DrawingHelpers.h"
#include "ui/pattern/GridText.h"

#include <cmath>

namespace quornote
{
namespace
{
// Readouts and badges keep these two hues in each theme, because they are constants here while the
// surfaces, outlines and plain text around them are looked up with findColour.
const juce::Colour green (0xff5fb463);
const juce::Colour readoutBlue (0xff5aa9e6);

// Draws a one-pixel outline that stays inside r. A stroke is centred on its path, so the path runs
// through pixel centres: for r from 0 to 20 it goes from 0.5 to 19.5 and the stroke covers exactly
// 0 to 20. Without the half pixel the line would blur over two pixel rows. Width and height stop
// at 0 for an empty r.
void outlineInset (juce::Graphics& g, juce::Rectangle<int> r, float corner)
{
    g.drawRoundedRectangle ((float) r.getX() + 0.5f, (float) r.getY() + 0.5f, (float) juce::jmax (0, r.getWidth() - 1),
                            (float) juce::jmax (0, r.getHeight() - 1), corner, 1.0f);
}

/** Takes min(amount, what is left) off the left of the area. */
juce::Rectangle<int> takeLeft (juce::Rectangle<int>& area, int amount)
{
    return area.removeFromLeft (juce::jmin (amount, area.getWidth()));
}

// Mirror of takeLeft. Once the area is used up both return a strip of zero width, which is why
// callers that shrink a strip further clamp the result at 0.
juce::Rectangle<int> takeRight (juce::Rectangle<int>& area, int amount)
{
    return area.removeFromRight (juce::jmin (amount, area.getWidth()));
}
} // namespace

juce::Font QuorNoteStepsPanel::font (juce::Typeface::Ptr face, float height) const
{
    return makeUiFont (face, height);
}

// The fill goes down first and the outline over its rim, both with the same corner radius, so a
// translucent outline blends with the fill beneath it.
void QuorNoteStepsPanel::paintCellBox (juce::Graphics& g, juce::Rectangle<int> cell, juce::Colour fill, juce::Colour outline)
{
    g.setColour (fill);
    g.fillRoundedRectangle (cell.toFloat(), 4.0f);
    g.setColour (outline);
    outlineInset (g, cell, 4.0f);
}

//============================================================================== header
void QuorNoteStepsPanel::paintHeader (juce::Graphics& g, juce::Rectangle<int> area)
{
    // These rectangles are emptied before anything is drawn because each part below can be
    // skipped, and the narrow case returns early. A part that is not drawn must not leave its
    // place from an earlier paint in the hit map.
    foldAllButton = legendButton = sequenceNavigator = previousSlot = nextSlot = {};
    rowScroller = upArrow = downArrow = {};
    pageTabs.clear();
    lensTabs = {};

    const int y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const auto raised = findColour (QuorColourId::surface);
    const auto outline = findColour (QuorColourId::outline);
    const auto dim = findColour (QuorColourId::textDim);

    auto rest = area;
    // The 22 pixels are taken whether or not the button is drawn, so the lens tabs keep their
    // place when the song gains or loses its last multi-lane track.
    const auto foldSlot = takeLeft (rest, 22);
    if (hasMultiLaneTracks() && w > 40)
    {
        foldAllButton = { foldSlot.getX() + 2, y + 2, juce::jmax (0, foldSlot.getWidth() - 4), juce::jmax (0, h - 4) };
        g.setColour (raised);
        g.fillRoundedRectangle (foldAllButton.toFloat(), 3.0f);
        g.setColour (outline);
        outlineInset (g, foldAllButton, 3.0f);
        // The glyph shows what a click would lead to from the current state: collapse while no
        // track is folded, expand as soon as at least one is.
        paintFoldAllGlyph (g, foldAllButton, ! anyTrackFolded());
    }

    takeLeft (rest, 6);
    // The header is filled by priority. Each part takes its width out of rest, so the lens tabs
    // come first, then the legend button, then the hint, and the cluster of navigator, pages and
    // scroller gets what remains.
    paintLensTabs (g, rest);

    // The button and its gap need 16 + 4 pixels, so at 23 or more something is still left over for
    // the hint test.
    if (rest.getWidth() > 22)
    {
        legendButton = takeRight (rest, 16).withY (y).withHeight (h);
        const float d = (float) juce::jmin (h, 14);
        const auto c = legendButton.getCentre().toFloat();
        g.setColour (outline);
        g.drawEllipse (c.x - d / 2.0f, c.y - d / 2.0f, d, d, 1.0f);
        g.setColour (dim);
        g.setFont (font (fonts.medium, 10.0f));
        g.drawText ("?", legendButton, juce::Justification::centred, false);
        takeRight (rest, 4);
    }

    const auto hint = lensHint (lens);
    // The same font object measures and draws the hint; a different size in one place would make
    // the reserved slot too narrow or too wide.
    const auto hintFont = font (fonts.regular, 9.5f);
    const int hintWidth = measureTextWidth (hintFont, hint);
    // The hint is shown whole or not at all. Its slot takes hintWidth + 14, so passing this test
    // means more than 60 pixels stay free to its left.
    if (hint.isNotEmpty() && hintWidth + 74 < rest.getWidth())
    {
        const auto slot = takeRight (rest, hintWidth + 14);
        g.setColour (atAlphaByte (dim, 230));
        g.setFont (hintFont);
        g.drawFittedText (hint, { slot.getX() + 6, y, juce::jmax (0, slot.getWidth() - 12), juce::jmax (0, h) },
                          juce::Justification::centredRight, 1, 1.0f);
    }

    const int slotCount = song != nullptr ? (int) song->sequence.size() : 0;
    const int steps = patternStepCount();
    // The 142 pixels are the sum of the pieces paintSequenceNavigator takes from its slot: 28 + 14
    // + 34 + 14 + 6 + 34 + 12. Change a piece there and this number has to follow.
    const int navigatorWidth = w >= 360 && slotCount >= 2 && shownSlot() >= 0 ? 142 : 0;
    const int tabWidth = stepsPerPage < 32 ? 22 : 34;
    // Page tabs exist when the pattern does not fit on one page. Four pages of 16 steps need (22 +
    // 3) * 4 + 30 = 130 pixels, where 3 is the gap after each tab and 30 the word in front.
    const int pagesWidth = stepsPerPage < steps ? (tabWidth + 3) * pageCount() + 30 : 0;
    // The width is made of a 10 pixel separator, an 18 pixel arrow, the 60 pixel counter and a
    // second 18 pixel arrow.
    const int scrollerWidth = largestFirstRow() > 0 ? 106 : 0;
    // Parts that are not needed count as 0, and the 10 pixel separator is added when at least one
    // part is present. With all three parts and four narrow tabs the cluster is 10 + 142 + 130 +
    // 106 = 388 pixels wide.
    const int clusterWidth = navigatorWidth + pagesWidth + scrollerWidth > 0 ? 10 + navigatorWidth + pagesWidth + scrollerWidth : 0;
    // The cluster is dropped as a whole when it does not fit with 8 pixels to spare. The hit
    // rectangles of its parts then stay empty from the reset at the top.
    if (clusterWidth <= 10 || clusterWidth + 8 >= rest.getWidth())
        return;

    auto cluster = rest.removeFromRight (clusterWidth);
    // The separator comes off the right end of the cluster, so its line stands between the cluster
    // and the hint or legend button.
    const auto separator = cluster.removeFromRight (10);
    if (h - 6 > 0)
    {
        g.setColour (outline);
        g.fillRect (separator.getCentreX(), y + 3, 1, h - 6);
    }

    if (navigatorWidth > 0)
    {
        auto slot = takeLeft (cluster, navigatorWidth);
        paintSequenceNavigator (g, slot);
    }

    if (pagesWidth > 0)
    {
        auto pages = takeLeft (cluster, pagesWidth);
        g.setColour (dim);
        g.setFont (font (fonts.medium, 12.0f));
        g.drawText ("BAR", takeLeft (pages, 30), juce::Justification::centredLeft, false);

        for (int page = 0; page < pageCount(); ++page)
        {
            const auto slot = takeLeft (pages, tabWidth);
            const juce::Rectangle<int> tab (slot.getX() + 1, y + 2, juce::jmax (0, slot.getWidth() - 2), juce::jmax (0, h - 4));
            // Tabs are added in page order, so the index in pageTabs is the page number.
            pageTabs.push_back (tab);
            takeLeft (pages, 3);

            const auto label = barPageLabel (page, stepsPerPage, steps);
            const bool current = page == barPage;
            g.setColour (current ? atAlphaByte (amber, 41) : raised);
            g.fillRoundedRectangle (tab.toFloat(), 3.0f);
            g.setColour (current ? amber : dim);
            g.drawText (label, tab, juce::Justification::centred, false);
        }
    }

    if (scrollerWidth > 0)
    {
        auto scroller = takeLeft (cluster, scrollerWidth);
        // The recorded area is the whole 106 pixels, separator included, and is taken before
        // scroller is eaten away by the pieces below.
        rowScroller = scroller;
        const auto sep = takeLeft (scroller, 10);
        if (h - 8 > 0)
        {
            g.setColour (outline);
            g.fillRect (sep.getCentreX(), y + 4, 1, h - 8);
        }

        const int largest = largestFirstRow();
        const int first = juce::jlimit (0, largest, firstVisibleRow);
        g.setFont (font (fonts.medium, 10.0f));

        const int upWidth = juce::jmin (scroller.getWidth(), 18);
        // Unlike the arrows of the sequence navigator, both scroll arrows are recorded even when
        // they are drawn faint at the end of the range. Whoever handles a hit on them has to cope
        // with having nowhere left to scroll.
        upArrow = { scroller.getX() + 1, y + 2, juce::jmax (0, upWidth - 2), juce::jmax (0, h - 4) };
        takeLeft (scroller, 18);
        g.setColour (first == 0 ? atAlphaByte (dim, 89) : dim);
        g.drawText (juce::String::fromUTF8 ("\xe2\x96\xb2"), upArrow, juce::Justification::centred, false);

        const int pillWidth = juce::jmin (scroller.getWidth(), 60);
        const juce::Rectangle<int> pill (scroller.getX() + 1, y + 2, juce::jmax (0, pillWidth - 2), juce::jmax (0, h - 4));
        takeLeft (scroller, 60);
        g.setColour (raised);
        g.fillRoundedRectangle (pill.toFloat(), 3.0f);
        g.setColour (outline);
        outlineInset (g, pill, 3.0f);
        g.setColour (amber);
        g.drawText (rowCounterText(), pill, juce::Justification::centred, false);

        const int left = scroller.getWidth();
        // With the full scroller width 106 - 10 - 18 - 60 leaves 18 pixels, which gives a 16 pixel
        // arrow with a margin of 1 on each side. The other branch keeps the arrow inside a shorter
        // rest.
        downArrow = { scroller.getX() + 1, y + 2, juce::jmax (0, left < 18 ? left - 2 : 16), juce::jmax (0, h - 4) };
        g.setColour (first == largest ? atAlphaByte (dim, 89) : dim);
        g.drawText (juce::String::fromUTF8 ("\xe2\x96\xbc"), downArrow, juce::Justification::centred, false);
    }
}

// Two triangles stacked around the centre. For collapse the bases lie 4.3 pixels out and the tips
// 1.3 pixels out, so they point at each other; for expand base and tip change places and they
// point apart.
void QuorNoteStepsPanel::paintFoldAllGlyph (juce::Graphics& g, juce::Rectangle<int> button, bool collapse)
{
    const float cx = (float) (button.getX() + button.getWidth() / 2);
    const float cy = (float) (button.getY() + button.getHeight() / 2);
    juce::Path p;
    if (collapse)
    {
        p.addTriangle (cx - 3.2f, cy - 4.3f, cx + 3.2f, cy - 4.3f, cx, cy - 1.3f);
        p.addTriangle (cx - 3.2f, cy + 4.3f, cx + 3.2f, cy + 4.3f, cx, cy + 1.3f);
    }
    else
    {
        p.addTriangle (cx - 3.2f, cy - 1.3f, cx + 3.2f, cy - 1.3f, cx, cy - 4.3f);
        p.addTriangle (cx - 3.2f, cy + 1.3f, cx + 3.2f, cy + 1.3f, cx, cy + 4.3f);
    }
    g.setColour (atAlpha (amber, 0.9f));
    g.fillPath (p);
}

// Draws the four lens tabs and takes their width plus a gap of 8 out of space, so the caller goes
// on with what is left. Below 40 pixels it leaves space untouched and all four tabs empty. The
// index of a tab is the value of lens it stands for.
void QuorNoteStepsPanel::paintLensTabs (juce::Graphics& g, juce::Rectangle<int>& space)
{
    lensTabs = {};
    if (space.getWidth() < 40)
        return;

    static const char* const labels[] = { "HITS", "VOL", "FX", "NOTE" };
    const auto tabFont = font (fonts.medium, 11.0f);
    std::array<int, 4> widths {};
    int sum = 0;
    // Widths are measured first because the group's width must be known before the tabs are
    // placed. The 18 extra pixels are 9 on each side of a label, so a label measured at 24 gives a
    // tab of 42.
    for (int i = 0; i < 4; ++i)
        sum += widths[(size_t) i] = measureTextWidth (tabFont, labels[i]) + 18;

    const int y = space.getY(), h = space.getHeight();
    const auto group = takeLeft (space, sum);
    takeLeft (space, 8);

    const auto outline = findColour (QuorColourId::outline);
    g.setFont (tabFont);
    int x = group.getX();
    for (int i = 0; i < 4; ++i)
    {
        const juce::Rectangle<int> tab (x, y + 1, widths[(size_t) i], h - 2);
        lensTabs[(size_t) i] = tab;
        if (i == lens)
        {
            g.setColour (atAlphaByte (amber, 51));
            g.fillRoundedRectangle ((float) tab.getX() + 0.5f, (float) tab.getY() + 0.5f, (float) juce::jmax (0, tab.getWidth() - 1),
                                    (float) juce::jmax (0, tab.getHeight() - 1), 3.0f);
            g.setColour (amber);
            // The two pixel underline ends at y + h - 1, which is the bottom edge of the tab
            // rectangle, and stays 4 pixels away from either side.
            g.fillRect (tab.getX() + 4, y + h - 3, tab.getWidth() - 8, 2);
        }
        // Each tab after the first draws the divider on its own left edge; the outer ends are
        // closed by the group outline.
        if (i > 0 && h - 4 > 0)
        {
            g.setColour (outline);
            g.fillRect (tab.getX(), y + 2, 1, h - 4);
        }
        g.setColour (i == lens ? amber : findColour (QuorColourId::textDim));
        g.drawText (labels[i], tab, juce::Justification::centred, false);
        x += widths[(size_t) i];
    }
    // Drawn after the tabs so that the highlight of the active one does not cover the frame.
    g.setColour (outline);
    outlineInset (g, group, 3.0f);
}

// Draws the controls for stepping through the sequence, taking each piece from the left of slot.
// Nothing is drawn or recorded with fewer than two slots, since there is nowhere to step to. The
// header tests the same conditions before it reserves the width, and the two tests have to agree
// or an empty gap would appear.
void QuorNoteStepsPanel::paintSequenceNavigator (juce::Graphics& g, juce::Rectangle<int>& slot)
{
    previousSlot = nextSlot = {};
    const int shown = shownSlot();
    if (song == nullptr || song->sequence.size() < 2 || shown < 0)
        return;

    const bool follows = following();
    // The relaxed load reads this one flag atomically but gives no ordering with other playback
    // data, so nothing read afterwards may be assumed to match it.
    const bool playing = playback != nullptr && playback->playing.load (std::memory_order_relaxed);
    // While the panel follows a running song both arrows are off; when the song stops, or the
    // panel does not follow, they work again.
    const bool enabled = ! (follows && playing);
    const int y = slot.getY(), h = slot.getHeight();
    const auto dim = findColour (QuorColourId::textDim);
    const int start = slot.getX();

    g.setColour (dim);
    g.setFont (font (fonts.medium, 10.0f));
    g.drawText ("SEQ", takeLeft (slot, 28), juce::Justification::centredLeft, false);

    // An arrow that is off is still drawn, only fainter, but its rectangle is not recorded and
    // stays empty from the reset above. A click on it therefore finds no target.
    auto arrow = [&] (juce::Rectangle<int> r, const char* utf8, bool on, juce::Rectangle<int>& record)
    {
        g.setColour (on ? dim : atAlphaByte (dim, 76));
        g.setFont (font (fonts.medium, 12.0f));
        g.drawText (juce::String::fromUTF8 (utf8), r, juce::Justification::centred, false);
        if (on)
            record = r;
    };

    arrow (takeLeft (slot, 14), "\xe2\x80\xb9", enabled && shown > 0, previousSlot);

    const auto current = takeLeft (slot, 34);
    const juce::Rectangle<int> pill (current.getX() + 1, y + 2, juce::jmax (0, current.getWidth() - 2), juce::jmax (0, h - 4));
    g.setColour (atAlphaByte (amber, 41));
    g.fillRoundedRectangle (pill.toFloat(), 3.0f);
    g.setColour (amber);
    g.setFont (font (fonts.medium, 10.0f));
    g.drawText (hexByte (shown), pill, juce::Justification::centred, false);

    // Stepping does not wrap: the first slot turns the left arrow off and the last slot turns this
    // one off.
    arrow (takeLeft (slot, 14), "\xe2\x80\xba", enabled && shown < (int) song->sequence.size() - 1, nextSlot);

    takeLeft (slot, 6);
    const auto badgeSlot = takeLeft (slot, 34);
    // The badge names the playing slot when the panel may be showing a different one. Its 34
    // pixels are taken beforehand in either case, so the header does not shift when playback
    // starts or stops.
    if (const int playingNow = playingSlot(); ! follows && playingNow >= 0)
    {
        const juce::Rectangle<int> badge (badgeSlot.getX() + 1, y + 2, juce::jmax (0, badgeSlot.getWidth() - 2), juce::jmax (0, h - 4));
        g.setColour (atAlphaByte (green, 41));
        g.fillRoundedRectangle (badge.toFloat(), 3.0f);
        g.setColour (atAlphaByte (green, 140));
        outlineInset (g, badge, 3.0f);
        g.setColour (green);
        g.setFont (font (fonts.medium, 9.5f));
        g.drawText (juce::String::fromUTF8 ("\xe2\x96\xb6") + hexByte (playingNow), badge, juce::Justification::centred, false);
    }
    // The recorded area covers the first 130 of the 142 pixels, from the label to the end of the
    // badge slot, and leaves out the closing separator.
    sequenceNavigator = { start, y, badgeSlot.getRight() - start, h };

    const auto tail = takeLeft (slot, 12);
    if (h - 6 > 0)
    {
        g.setColour (findColour (QuorColourId::outline));
        g.fillRect (tail.getCentreX(), y + 3, 1, h - 6);
    }
}

//============================================================================== rows
void QuorNoteStepsPanel::paintTrackLabelBase (juce::Graphics& g, juce::Rectangle<int> r, int track)
{
    // The tint covers the whole row, cells included, and the solid stripe covers its first 3
    // pixels. It has to come first in a row because everything else is painted on top of it.
    const auto colour = trackColour (track);
    g.setColour (atAlphaByte (colour, 26));
    g.fillRect (r);
    g.setColour (colour);
    g.fillRect (r.getX(), r.getY(), 3, r.getHeight());
}

// A folded track points to the right and an open one points down, centred in the slot it is given.
void QuorNoteStepsPanel::paintFoldMarker (juce::Graphics& g, juce::Rectangle<int> slot, int track, bool folded)
{
    const auto c = slot.getCentre().toFloat();
    juce::Path p;
    if (folded)
        p.addTriangle (c.x - 3.0f, c.y - 3.0f, c.x - 3.0f, c.y + 3.0f, c.x + 3.0f, c.y);
    else
        p.addTriangle (c.x - 3.0f, c.y - 2.4f, c.x + 3.0f, c.y - 2.4f, c.x, c.y + 3.0f);
    g.setColour (atAlphaByte (trackColour (track), 230));
    g.fillPath (p);
}

// The square is 9 pixels wide and high; half of that, 4.5, is taken off the middle of the row to
// centre it.
static void paintTrackSquare (juce::Graphics& g, int x, juce::Rectangle<int> row, juce::Colour colour)
{
    g.setColour (colour);
    g.fillRoundedRectangle ((float) x, (float) (row.getY() + row.getHeight() / 2) - 4.5f, 9.0f, 9.0f, 2.0f);
}

// Draws a folded track as a single row: its label and one summary cell per step. The label pieces
// start at 3, 15 and 30 pixels, the same places as in paintTrackBand for two or more lanes, so
// marker, square and name do not jump when the track is folded or opened.
void QuorNoteStepsPanel::paintFoldedRow (juce::Graphics& g, juce::Rectangle<int> r, int track)
{
    paintTrackLabelBase (g, r, track);
    const int L = juce::jmin (r.getWidth(), labelColumnWidth());
    auto label = r.withWidth (L);
    takeLeft (label, 3);
    paintFoldMarker (g, takeLeft (label, 12), track, true);
    const auto square = takeLeft (label, 12);
    paintTrackSquare (g, square.getX(), r, trackColour (track));
    takeLeft (label, 3);

    const int lanes = visibleLaneCount (track);
    const auto nameFont = font (fonts.bold, 10.0f);
    const auto name = trackName (track);
    // The pill inside the badge is 56 pixels wide, so starting 60 from the end of the label column
    // leaves it a margin of 4.
    const int badgeX = r.getX() + L - 60;
    g.setFont (nameFont);
    g.setColour (trackColour (track));
    // In a wide panel the badge has a fixed place at the right of the label column, so badges of
    // folded tracks line up below each other. Otherwise it follows directly after the name, and is
    // left out when 12 pixels or less remain there.
    if (lanes > 1 && getWidth() >= 430 && label.getX() + 12 < badgeX)
    {
        g.drawText (name, label.withRight (badgeX - 6), juce::Justification::centredLeft, false);
        paintLaneCountBadge (g, { badgeX, r.getY(), 64, r.getHeight() }, track, lanes);
    }
    else
    {
        g.drawText (name, label, juce::Justification::centredLeft, false);
        const int after = label.getX() + measureTextWidth (nameFont, name) + 7;
        if (lanes > 1 && label.getRight() - after > 12)
            paintLaneCountBadge (g, { after, r.getY(), label.getRight() - after, r.getHeight() }, track, lanes);
    }

    // Cells of 2 pixels or less are not drawn at all, since an outline alone would fill them. The
    // same limit guards the other rows, the grid lines and the value readout.
    if (cellWidth > 2)
        for (int c = 0; c < stepsOnPage(); ++c)
            paintSummaryCell (g, { stepX (c), r.getY() + 3, cellWidth, r.getHeight() - 6 }, r.getY(), r.getHeight(), track,
                              pageStart() + c);
}

// A track with one lane needs no band and no fold marker, so its name, note chip and step cells
// share a single row. The cells are those of lane 0.
void QuorNoteStepsPanel::paintSingleLaneTrackRow (juce::Graphics& g, juce::Rectangle<int> r, int track)
{
    paintTrackLabelBase (g, r, track);
    const int L = juce::jmin (r.getWidth(), labelColumnWidth());
    auto label = r.withWidth (L);
    takeLeft (label, 8);
    paintTrackSquare (g, label.getX(), r, trackColour (track));
    takeLeft (label, 15);

    if (labelColumnWidth() > 89)
    {
        // The chip takes its 64 pixels before the name, which gets the rest. With a column of 90
        // pixels, 8 + 15 + 64 are used and 3 remain, too few for the name; from 103 on the name
        // appears.
        const auto chip = takeRight (label, 64);
        paintLaneNoteChip (g, chip, track, 0);
        laneNoteChips.push_back ({ track, 0, chip.getX(), chip.getY(), chip.getWidth(), chip.getHeight() });
    }
    // Beside the note chip in the narrow label column only a few pixels are left: there the colour
    // square names the track, and a name cut down to its dots would only sit against the chip.
    if (label.getWidth() >= 16)
    {
        g.setFont (font (fonts.bold, 10.0f));
        g.setColour (trackColour (track));
        g.drawFittedText (trackName (track), label, juce::Justification::centredLeft, 1, 1.0f);
    }

    // Worked out once per row and handed to each cell, because whether a cell writes its note name
    // depends on the whole lane and not on its own step.
    const auto summary = laneNoteSummary (track, 0);
    // The beat test uses the step in the pattern and not the column on the page. With 6 lines per
    // beat and a page that starts at step 16, the first beat is step 18, the third column.
    if (cellWidth > 2)
        for (int c = 0; c < stepsOnPage(); ++c)
            paintStepCell (g, { stepX (c), r.getY() + 3, cellWidth, r.getHeight() - 6 }, track, 0, pageStart() + c, summary,
                           (pageStart() + c) % linesPerBeat() == 0);
}

// Draws the heading of an open track, without step cells. It serves both as an ordinary row and as
// the band paint pins to the top when the real one has scrolled away, so it must depend on nothing
// but r and the track.
void QuorNoteStepsPanel::paintTrackBand (juce::Graphics& g, juce::Rectangle<int> r, int track)
{
    paintTrackLabelBase (g, r, track);
    const int L = juce::jmin (r.getWidth(), labelColumnWidth());
    auto label = r.withWidth (L);
    takeLeft (label, 3);
    const int lanes = visibleLaneCount (track);
    // With fewer than two lanes there is nothing to fold, so the marker gives way to a small
    // indent and the name starts further left.
    if (lanes >= 2)
        paintFoldMarker (g, takeLeft (label, 12), track, false);
    else
        takeLeft (label, 5);
    paintTrackSquare (g, label.getX(), r, trackColour (track));
    takeLeft (label, 15);

    const auto nameFont = font (fonts.bold, 10.0f);
    const auto name = trackName (track);
    const int badgeX = r.getX() + labelColumnWidth() - 64;
    g.setFont (nameFont);
    g.setColour (trackColour (track));
    if (lanes >= 2 && getWidth() >= 430 && label.getX() + 24 < badgeX)
    {
        g.drawText (name, label.withRight (badgeX - 6), juce::Justification::centredLeft, false);
        paintLaneCountBadge (g, { badgeX, r.getY(), 64, r.getHeight() }, track, lanes);
    }
    else
    {
        g.drawText (name, label, juce::Justification::centredLeft, false);
        // The badge goes 7 pixels behind the measured end of the name. The font used for measuring
        // has to be the one set for drawing, or the two would overlap.
        const int after = label.getX() + measureTextWidth (nameFont, name) + 7;
        if (lanes >= 2 && label.getRight() - after >= 13)
            paintLaneCountBadge (g, { after, r.getY(), label.getRight() - after, r.getHeight() }, track, lanes);
    }
}

// Draws one lane of an open track. It uses the track tint without the solid stripe, which sets
// lanes apart from the band above them.
void QuorNoteStepsPanel::paintLaneRow (juce::Graphics& g, juce::Rectangle<int> r, int track, int lane)
{
    const auto colour = trackColour (track);
    g.setColour (atAlphaByte (colour, 26));
    g.fillRect (r);

    const int L = juce::jmin (r.getWidth(), labelColumnWidth());
    const int B = juce::jmin (L, 22);
    // The badge is between 12 and 15 pixels wide. In the usual case B is 22, so min(18, 15) gives
    // 15; with B at 18 it is 14.
    const juce::Rectangle<int> badge (r.getX() + 4, r.getY() + r.getHeight() / 2 - 7, juce::jmax (12, juce::jmin (B - 4, 15)), 14);
    g.setColour (atAlphaByte (colour, 217));
    g.fillRoundedRectangle (badge.toFloat(), 3.0f);
    // Lane numbers are shown from 1 while the code counts from 0. A contrast amount of 1 gives
    // black or white, whichever stands out from the track colour.
    g.setColour (colour.contrasting (1.0f));
    g.setFont (font (fonts.bold, 9.0f));
    g.drawText (juce::String (lane + 1), badge, juce::Justification::centred, false);

    if (labelColumnWidth() > 59)
    {
        const juce::Rectangle<int> chip (r.getX() + B + 2, r.getY() + 2, juce::jmax (0, L - B - 4), juce::jmax (0, r.getHeight() - 4));
        paintLaneNoteChip (g, chip, track, lane);
        // What is recorded is the whole slot and not the smaller pill drawn in it, so the hit area
        // is taller than what is seen. Lanes are stored from 0 here.
        laneNoteChips.push_back ({ track, lane, chip.getX(), chip.getY(), chip.getWidth(), chip.getHeight() });
    }

    const auto summary = laneNoteSummary (track, lane);
    if (cellWidth > 2)
        for (int c = 0; c < stepsOnPage(); ++c)
            paintStepCell (g, { stepX (c), r.getY() + 3, cellWidth, r.getHeight() - 6 }, track, lane, pageStart() + c, summary,
                           (pageStart() + c) % linesPerBeat() == 0);
}

// Gives the pill's rectangle and hands its height back in p. The height is at most 18 and leaves
// room above and below: a slot of 22 gives 18, starting 2 pixels down. The width is fixed at 56,
// and other numbers rest on it: 55 in paintPill, the centre 28 and the right limit 52 in the chip
// and badge code. They have to change together.
static juce::Rectangle<int> pillIn (juce::Rectangle<int> slot, int& p)
{
    p = juce::jmin (slot.getHeight() - 2, 18);
    return { slot.getX(), slot.getY() + slot.getHeight() / 2 - p / 2, 56, p };
}

static void paintPill (juce::Graphics& g, juce::Rectangle<int> pill, juce::Colour colour)
{
    // Half the height as corner radius turns both ends into half circles.
    const float corner = (float) pill.getHeight() / 2.0f;
    g.setColour (atAlphaByte (colour, 36));
    g.fillRoundedRectangle (pill.toFloat(), corner);
    g.setColour (atAlphaByte (colour, 102));
    g.drawRoundedRectangle ((float) pill.getX() + 0.5f, (float) pill.getY() + 0.5f, 55.0f,
                            (float) juce::jmax (0, pill.getHeight() - 1), corner, 1.0f);
}

void QuorNoteStepsPanel::paintLaneNoteChip (juce::Graphics& g, juce::Rectangle<int> slot, int track, int lane)
{
    int p = 0;
    const auto pill = pillIn (slot, p);
    paintPill (g, pill, trackColour (track));

    const auto summary = laneNoteSummary (track, lane);
    // The song is dereferenced without a test. That holds because paint returns before drawing
    // rows when there is no song, so any new caller needs the same check.
    const auto text = laneNoteLabel (*song, summary.instrument, summary.note, summary.mixed);
    const auto textFont = font (fonts.bold, 9.5f);
    const int t = measureTextWidth (textFont, text);
    // Centres the note symbol and the text together around the middle of the pill, 12 pixels being
    // the symbol and its gap. A text of 20 gives 28 - 16 = 12. A text of 50 would give -3, so the
    // start is held at 4 and the text is cut to the 36 pixels up to the right limit.
    const int gx = juce::jmax (slot.getX() + 4, slot.getX() + 28 - (t + 12) / 2);
    const float cy = (float) (slot.getY() + slot.getHeight() / 2);
    g.setColour (atAlphaByte (findColour (QuorColourId::textDim), 230));
    // The ellipse is the note head and the thin rectangle after it the stem, rising from the
    // head's right side.
    g.fillEllipse ((float) gx, cy + 0.5f, 4.6f, 3.4f);
    g.fillRect ((float) gx + 4.1f, cy - 6.0f, 1.2f, 7.5f);
    g.setColour (atAlphaByte (findColour (QuorColourId::text), 230));
    g.setFont (textFont);
    g.drawFittedText (text, { gx + 12, pill.getY(), slot.getX() + 52 - (gx + 12), p }, juce::Justification::centredLeft, 1, 1.0f);
}

// Draws one small bar per lane followed by the number of lanes, the two centred together in the
// pill.
void QuorNoteStepsPanel::paintLaneCountBadge (juce::Graphics& g, juce::Rectangle<int> slot, int track, int lanes)
{
    int p = 0;
    const auto colour = trackColour (track);
    paintPill (g, pillIn (slot, p), colour);

    const auto countFont = font (fonts.bold, 10.0f);
    const auto count = juce::String (lanes);
    const int t = measureTextWidth (countFont, count);
    // Bars are 2 pixels wide and start every 4, so the last one has no gap after it: 3 lanes take
    // 10 pixels. The second form gives 0 for no lanes where the first would give -2.
    const int barsWidth = lanes >= 2 ? 4 * lanes - 2 : 2 * lanes;
    // The 5 is the gap between the last bar and the number. With 3 lanes and a number 6 wide, v is
    // 28 - 21 / 2 = 18, the bars end at 28 and the number starts at 18 + 12 + 3 = 33.
    const int v = slot.getX() + 28 - (barsWidth + t + 5) / 2;
    const int cy = slot.getY() + slot.getHeight() / 2;
    for (int j = 0; j < lanes; ++j)
    {
        // Each bar is a little lighter than the one before: three lanes get 0.1, 0.24 and 0.38 of
        // white. A single lane is handled apart because lanes - 1 would then divide by zero.
        const float mix = lanes < 2 ? 0.1f : 0.1f + 0.28f * (float) j / (float) (lanes - 1);
        g.setColour (colour.interpolatedWith (juce::Colours::white, mix));
        g.fillRoundedRectangle ((float) (v + 4 * j), (float) (cy - 4), 2.0f, 9.0f, 1.0f);
    }
    g.setColour (colour);
    g.setFont (countFont);
    g.drawText (count, juce::Rectangle<int> (v + 4 * lanes + 3, slot.getY(), t + 3, slot.getHeight()), juce::Justification::centredLeft, false);
}

//============================================================================== cells
void QuorNoteStepsPanel::paintSummaryCell (juce::Graphics& g, juce::Rectangle<int> cell, int rowY, int rowH, int track, int step)
{
    // The limit of 10 must match the size of the hit array below. Lanes beyond the tenth do not
    // count, and a lane count of 0 is treated as 1 so that the bar widths never divide by zero.
    const int n = juce::jlimit (1, 10, visibleLaneCount (track));
    std::array<bool, 10> hit {};
    int hits = 0;
    float level = 0.0f;
    const int pattern = shownPattern();
    // Without a pattern, or for a step past its end, nothing is read and the cell is drawn like
    // one without hits.
    if (pattern >= 0 && step < patternRowCount())
    {
        const auto& row = song->patterns[(size_t) pattern].rows[(size_t) step];
        const int first = song->getFirstColumnOfTrack (track);
        for (int j = 0; j < n; ++j)
        {
            // The length test has to come first because a row may hold fewer columns than the
            // track has lanes. Values from keyOff upwards are no hits, so a lane with a key off
            // does not light up the cell.
            if (first + j >= (int) row.size() || row[(size_t) (first + j)].note >= core::NoteColumn::keyOff)
                continue;
            const auto& c = row[(size_t) (first + j)];
            hit[(size_t) j] = true;
            ++hits;
            // The cell takes the level of its loudest lane, and a note without a volume of its own
            // counts as full.
            level = juce::jmax (level, c.volume == core::NoteColumn::noVolume ? 1.0f : (float) c.volume / 127.0f);
        }
    }

    const auto colour = trackColour (track);
    if (hits == 0)
    {
        auto outline = findColour (QuorColourId::outline);
        if (step % linesPerBeat() == 0)
            outline = outline.brighter (0.55f);
        paintCellBox (g, cell, findColour (QuorColourId::panel), outline);
    }
    else
    {
        // The level is shown in three steps instead of smoothly, so cells are easy to tell apart
        // at a glance. Lanes at 40 and 90 give 90 / 127 = 0.71, which falls in the middle step
        // with an alpha of 0.62.
        const float a = level <= 0.5f ? 0.4f : (level <= 0.75f ? 0.62f : 0.85f);
        paintCellBox (g, cell, atAlpha (colour, a), atAlpha (colour, juce::jmin (1.0f, a + 0.3f)));
    }

    // A low cell shows its colour but no lane bars. Above five lanes the bars stand in two rows
    // and need more height, hence the higher limit.
    if (cell.getHeight() <= (n > 5 ? 13 : 9))
        return;
    // The strip's height is 9 for two rows of bars and 5 for one. It is placed from the bottom of
    // the row and ends 2 pixels above the bottom of the cell, which itself stops 3 pixels short of
    // the row.
    const int b = juce::jmin (rowH - 10, n > 5 ? 9 : 5);
    g.setColour (atAlpha (juce::Colours::black, 0.62f));
    g.fillRoundedRectangle ((float) cell.getX() + 2.0f, (float) (rowY + rowH - 5 - b), (float) juce::jmax (0, cell.getWidth() - 4),
                            (float) b, 2.0f);

    const float bx = (float) cell.getX() + 3.0f, by = (float) (rowY + rowH - 4 - b);
    const float bw = (float) juce::jmax (0, cell.getWidth() - 6), bh = (float) (b - 2);
    // Spreads count bars evenly over the strip, starting with lane firstLane. The amount of white
    // falls from 0.55 at the first lane to 0.25 at the last. It is worked out from all n lanes and
    // not from count, so the shading runs on from the upper row to the lower one.
    auto paintBars = [&] (int firstLane, int count, float y, float height)
    {
        for (int i = 0; i < count; ++i)
        {
            const int lane = firstLane + i;
            const float pitch = bw / (float) count;
            g.setColour (hit[(size_t) lane]
                             ? colour.interpolatedWith (juce::Colours::white,
                                                        juce::jmax (0.25f, 0.55f - 0.3f * (float) lane / (float) juce::jmax (1, n - 1)))
                             : atAlphaByte (juce::Colours::white, 15));
            g.fillRoundedRectangle (bx + (float) i * pitch + 0.5f, y + 0.5f, pitch - 1.0f, height - 1.0f, 1.0f);
        }
    };
    if (n <= 5)
        paintBars (0, n, by, bh);
    else
    {
        // With an odd number the upper row gets the extra lane: 7 lanes become 4 and 3. Both rows
        // fill the same width, so the lower bars are then wider.
        const int upper = (n + 1) / 2;
        const float half = (float) ((b - 2) / 2);
        paintBars (0, upper, by, half);
        paintBars (upper, n - upper, by + half, half);
    }
}

// Draws one step of one lane. The step's content decides the path: outside the pattern, empty, key
// off, or a note whose fill and text depend on the lens. The first three finish early with an idle
// box.
void QuorNoteStepsPanel::paintStepCell (juce::Graphics& g, juce::Rectangle<int> cell, int track, int lane, int step,
                                        const LaneNoteSummary& summary, bool beatStart)
{
    auto idleOutline = findColour (QuorColourId::outline);
    if (beatStart)
        idleOutline = idleOutline.brighter (0.55f);
    const auto idleFill = findColour (QuorColourId::panel);

    const int pattern = shownPattern();
    const int column = song->getFirstColumnOfTrack (track) + lane;
    // The order of the tests matters: a negative pattern must end the test before it is used as an
    // index. Cells past the end of the pattern, or in a column it lacks, are drawn as plain empty
    // boxes.
    if (pattern < 0 || step >= patternRowCount() || column >= song->patterns[(size_t) pattern].getNumColumns())
    {
        paintCellBox (g, cell, idleFill, idleOutline);
        return;
    }

    // While a value is being edited, the edited cell shows liveCell instead of the stored one, so
    // it changes together with the readout. The match needs track, lane and step, so other cells
    // keep reading the song.
    const bool live = valueEdit.active && editTrack == track && editLane == lane && editStep == step;
    const auto c = live ? liveCell : readCell (track, lane, step);
    const juce::Rectangle<int> textArea (cell.getX() + 1, cell.getY(), juce::jmax (0, cell.getWidth() - 2), juce::jmax (0, cell.getHeight()));

    if (c.note == core::NoteColumn::emptyNote)
    {
        paintCellBox (g, cell, idleFill, idleOutline);
        const auto fx = effectText (c.effect, c.param);
        // A step without a note can still carry an effect, and the effect lens is the one place
        // where it is shown.
        if (lens == 2 && fx.isNotEmpty())
        {
            g.setColour (findColour (QuorColourId::effectText));
            g.setFont (font (fonts.bold, 11.0f));
            g.drawFittedText (fx, textArea, juce::Justification::centred, 1, 1.0f);
        }
        return;
    }

    // A key off looks the same in each lens, because this branch returns before the lens is looked
    // at.
    if (c.note == core::NoteColumn::keyOff)
    {
        paintCellBox (g, cell, idleFill, idleOutline);
        g.setColour (atAlphaByte (findColour (QuorColourId::text), 178));
        g.setFont (font (fonts.bold, 10.0f));
        g.drawText ("OFF", cell, juce::Justification::centred, false);
        return;
    }

    const float v = c.volume == core::NoteColumn::noVolume ? 1.0f : (float) c.volume / 127.0f;
    // In the effect lens the fill is evenly faint so that the effect text stands out. In the
    // others it follows the volume and never drops below 0.28, so a silent note is still visible:
    // volume 64 gives 0.28 + 0.72 * 0.504, about 0.64.
    const float a = lens == 2 ? 0.22f : 0.28f + 0.72f * v;
    const auto colour = trackColour (track);
    paintCellBox (g, cell, atAlpha (colour, a), atAlpha (colour, juce::jmin (1.0f, a + 0.3f)));
    // The fill is translucent, so the text colour is chosen against the mix that is really seen,
    // the background blended with the track colour by a. Testing the track colour alone could give
    // black text on a dark, faint cell.
    const auto contrast = findColour (QuorColourId::background).interpolatedWith (colour, a).contrasting (1.0f);

    juce::String text;
    juce::Colour textColour = contrast;
    float size = 11.0f;
    switch (lens)
    {
        case 0:
            // The note name is written when the lane is mixed. Otherwise the text stays empty and
            // the cell is its fill alone, with the lane's note named in the row label.
            if (summary.mixed)
                text = formatNoteName (c.note);
            size = 12.5f;
            break;
        case 1:
            // A note without its own volume is written as two dashes, although its fill is that of
            // full volume.
            text = c.volume == core::NoteColumn::noVolume ? juce::String ("--") : juce::String ((int) c.volume);
            break;
        case 2:
            text = effectText (c.effect, c.param);
            textColour = findColour (QuorColourId::effectText);
            // A note with no effect gets a faint dot, so that it can be told from an empty step in
            // this lens.
            if (text.isEmpty())
            {
                text = juce::String::fromUTF8 ("\xc2\xb7");
                textColour = atAlphaByte (findColour (QuorColourId::textDim), 140);
            }
            break;
        default:
            text = formatNoteName (c.note);
            size = 12.0f;
            break;
    }
    if (text.isEmpty())
        return;
    g.setColour (textColour);
    g.setFont (font (fonts.bold, size));
    // No minimum scale is given here, so JUCE may squeeze a long text sideways, where the calls
    // that pass 1.0f cut it short instead.
    g.drawFittedText (text, textArea, juce::Justification::centred, 1);
}

//============================================================================== paint
void QuorNoteStepsPanel::paint (juce::Graphics& g)
{
    // The hit map is rebuilt from nothing in each paint. What is not emptied here is emptied in
    // the branch without a song, by paintHeader, or just before the rows are drawn.
    pageTabs.clear();
    upArrow = downArrow = rowScroller = scrollTrack = scrollThumb = stickyBand = foldAllButton = {};
    stickyBandTrack = -1;

    if (song == nullptr || song->tracks.empty())
    {
        legendButton = sequenceNavigator = previousSlot = nextSlot = {};
        lensTabs = {};
        drawnRows.clear();
        laneNoteChips.clear();
        g.setColour (atAlpha (findColour (QuorColourId::textDim), 0.55f));
        g.setFont (font (fonts.regular, 10.0f));
        g.drawText ("STEP SEQUENCER", getLocalBounds(), juce::Justification::centred, false);
        return;
    }

    const int W = juce::jmax (0, getWidth() - 8);
    const int Hh = juce::jmin (20, juce::jmax (0, getHeight() - 8));
    // The header starts at y 4, so the rows begin right at its lower edge, at 24 for the full
    // header height of 20.
    gridTop = Hh + 4;
    // When the rows can scroll, 9 pixels are kept free at the right: 6 for the scroll bar and 3 as
    // a gap.
    const int rowsWidth = W - (largestFirstRow() > 0 ? juce::jmin (W, 9) : 0);
    const int labelWidth = labelColumnWidth();
    // Rows start at x 4, so this leaves 2 pixels between the label column and the first cell. The
    // width in available ends 2 pixels before the right edge of the row in the same way.
    gridX = labelWidth + 6;
    const int available = juce::jmax (0, rowsWidth - labelWidth - 4);

    const int T = juce::jmax (1, patternStepCount());
    int perPage = juce::jmin (T, 16);
    // Looks for the largest page, in groups of 16 steps up to 64, whose cells are at least 22
    // pixels wide. A pattern of 40 steps starts at n = 3, is tested for 48 cells and then shows
    // 40. If not even 16 cells reach that width, the value set before the loop stays.
    for (int n = juce::jmin (4, (T + 15) / 16); n >= 1; --n)
        if (cellWidthFor (available, n * 16) >= 22)
        {
            perPage = juce::jmin (T, n * 16);
            break;
        }
    stepsPerPage = perPage;
    cellWidth = juce::jmin (34, cellWidthFor (available, stepsPerPage));
    // Keeps the same part of the pattern in view when the page size changes. Page 3 of 16 steps
    // starts at step 48, and with 32 steps per page that lies on page 48 / 32 = 1. It has to run
    // before previousStepsPerPage is overwritten; a value of 0 or less means there is no earlier
    // layout to convert from.
    if (previousStepsPerPage > 0 && previousStepsPerPage != stepsPerPage)
        barPage = previousStepsPerPage * barPage / juce::jmax (1, stepsPerPage);
    previousStepsPerPage = stepsPerPage;
    barPage = juce::jlimit (0, pageCount() - 1, barPage);
    clampFirstVisibleRow();

    // The header is drawn once the layout is settled, since its page tabs and row counter read
    // stepsPerPage, barPage and firstVisibleRow.
    paintHeader (g, { 4, 4, W, Hh });

    const auto rows = buildRowList();
    const int rowsBottom = gridTop + viewportHeight();
    // The band is pinned when the topmost row is a lane, because the heading that names its track
    // has then scrolled out. At row 0 nothing is hidden above.
    const bool sticky = firstVisibleRow >= 1 && firstVisibleRow < (int) rows.size()
                        && ! rows[(size_t) firstVisibleRow].band && ! rows[(size_t) firstVisibleRow].folded;
    drawnRows.clear();
    laneNoteChips.clear();

    int y = gridTop + (sticky ? 16 : 0);
    // The loop tests the top of a row and not its bottom, so the last row may reach past the end
    // of the viewport and is still recorded.
    for (int i = firstVisibleRow; i < (int) rows.size() && y < rowsBottom; ++i)
    {
        const auto& row = rows[(size_t) i];
        const int h = rowHeight (row);
        const juce::Rectangle<int> r (4, y, rowsWidth, h);
        // The order of these tests matters: a folded track is drawn folded whatever its other
        // flags say, and a single-lane track is taken before the band case.
        if (row.folded)
            paintFoldedRow (g, r, row.track);
        else if (row.singleLane)
            paintSingleLaneTrackRow (g, r, row.track);
        else if (row.band)
            paintTrackBand (g, r, row.track);
        else
            paintLaneRow (g, r, row.track, row.lane);
        // A folded row is also recorded as a band, so a search for a lane's own row, as in
        // paintValueReadout, passes over both kinds.
        drawnRows.push_back ({ row.track, row.lane, y, h, row.band || row.folded, row.folded, row.singleLane });
        y += h;
    }
    const int rowsEnd = drawnRows.empty() ? gridTop : drawnRows.back().y + drawnRows.back().height;

    // Track separators, then beat and bar lines, then the playhead column.
    g.setColour (atAlpha (findColour (QuorColourId::outline), 0.45f));
    for (size_t i = 1; i < drawnRows.size(); ++i)
        if (drawnRows[i].track != drawnRows[i - 1].track)
            g.fillRect (4, drawnRows[i].y, rowsWidth, 1);

    const auto text = findColour (QuorColourId::text);
    if (cellWidth > 2 && rowsEnd > gridTop)
    {
        const int lineHeight = rowsEnd - 1 - (gridTop + 1);
        for (int k = 1; k < stepsOnPage(); ++k)
        {
            // Counting from the start of the page is enough for bars: when there is more than one
            // page, each holds a multiple of 16 steps. Beats need the step in the pattern, since a
            // beat may not divide 16.
            const bool bar = k % 16 == 0;
            if (! bar && (pageStart() + k) % linesPerBeat() != 0)
                continue;
            // The line stands in the middle of the gap between the right edge of one cell and the
            // left edge of the next.
            const int x = (stepX (k - 1) + cellWidth + stepX (k)) / 2;
            if (lineHeight <= 0)
                continue;
            g.setColour (atAlpha (text, bar ? 0.36f : 0.17f));
            g.fillRect (x, gridTop + 1, 1, lineHeight);
            if (bar)
                g.fillRect (x + 1, gridTop + 1, 1, lineHeight);
        }
        // The playhead is given as a column on the page, like k above, and a negative value means
        // there is none to show. It is a faint veil over the full height of the drawn rows.
        if (playheadStep >= 0)
        {
            g.setColour (atAlpha (text, 0.055f));
            g.fillRoundedRectangle (juce::Rectangle<int> (stepX (playheadStep), gridTop, cellWidth, rowsEnd - gridTop).toFloat(), 3.0f);
        }
    }

    // Painted after the rows, lines and playhead so that its label lies on top. The rows were
    // started 16 pixels lower to make room for it.
    if (sticky)
    {
        const int track = rows[(size_t) firstVisibleRow].track;
        stickyBand = { 4, gridTop, rowsWidth, 16 };
        paintTrackBand (g, stickyBand, track);
        g.setColour (findColour (QuorColourId::outline));
        g.fillRect (4, gridTop + 15, rowsWidth, 1);
        stickyBandTrack = track;
    }

    const int total = contentHeight(), area = viewportHeight();
    if (largestFirstRow() > 0 && total > area)
    {
        scrollTrack = { 4 + W - 6, gridTop, 6, area };
        g.setColour (atAlphaByte (findColour (QuorColourId::outline), 115));
        g.fillRoundedRectangle (scrollTrack.toFloat(), 3.0f);
        // The thumb's share of the track is the visible share of the content, but at least 24
        // pixels so that it can be grabbed. An area of 200 with content of 500 gives 80.
        const int thumbHeight = juce::jmax (24, area * area / total);
        const int range = juce::jmax (1, total - area);
        int scrolled = 0;
        // Rows differ in height, so the distance scrolled is added up row by row and not taken
        // from the row number.
        for (int i = 0; i < firstVisibleRow && i < (int) rows.size(); ++i)
            scrolled += rowHeight (rows[(size_t) i]);
        scrolled = juce::jlimit (0, range, scrolled);
        // The thumb moves over what the track leaves free. With the area of 200 and thumb of 80
        // above, 150 pixels scrolled out of 300 put it at 120 * 150 / 300 = 60. Multiplying before
        // dividing keeps the whole-number result from falling to 0.
        scrollThumb = { scrollTrack.getX(), gridTop + (area - thumbHeight) * scrolled / range, 6, thumbHeight };
        g.setColour (atAlpha (findColour (QuorColourId::textDim), thumbDragging ? 0.95f : 0.6f));
        g.fillRoundedRectangle ((float) scrollThumb.getX() + 0.5f, (float) scrollThumb.getY() + 0.5f, 5.0f,
                                (float) juce::jmax (0, thumbHeight - 1), 3.0f);
    }

    // Both overlays come last so that they cover the grid, and the readout also needs the rows
    // recorded by this paint.
    paintValueReadout (g);
    paintToast (g);
}

juce::String QuorNoteStepsPanel::rowCounterText() const
{
    const int rows = (int) buildRowList().size();
    // Rows are counted from 1 in the text. With firstVisibleRow 3, 8 visible rows and 20 in all it
    // reads 4-11/20; near the end the last number stops at the total.
    const int last = juce::jmin (firstVisibleRow + visibleRowCount(), rows);
    return juce::String (firstVisibleRow + 1) + "-" + juce::String (last) + "/" + juce::String (rows);
}

// Draws a small box with the value being edited next to its cell. It finds the cell's place
// through drawnRows, so it shows nothing when the lane is scrolled away or folded, or when the
// step is on another page.
void QuorNoteStepsPanel::paintValueReadout (juce::Graphics& g)
{
    readoutArea = {};
    if (! valueEdit.active || editTrack < 0 || cellWidth <= 2 || editStep < pageStart() || editStep >= pageStart() + stepsPerPage)
        return;
    const DrawnRow* row = nullptr;
    for (const auto& drawn : drawnRows)
        if (drawn.track == editTrack && drawn.lane == editLane && ! drawn.band)
        {
            row = &drawn;
            break;
        }
    if (row == nullptr)
        return;

    // Text and label follow editLens and not the lens on display, so they belong to the value that
    // is being changed.
    const auto value = stepReadoutText (liveCell, editLens);
    if (value.isEmpty())
        return;
    const auto label = editLens == 3 ? juce::String ("NOTE") : (editLens == 2 ? juce::String ("EFFECT VALUE") : juce::String ("VOLUME"));
    const auto valueFont = font (fonts.bold, 11.0f);
    const auto labelFont = makeSpacedFont (font (fonts.medium, 8.5f));
    // The box fits the wider of the two texts and is never narrower than the cell. Of the 16 extra
    // pixels, 14 are the side margins and 2 are spare.
    const int bw = juce::jmax (cellWidth, juce::jmax (measureTextWidth (valueFont, value), measureTextWidth (labelFont, label)) + 16);
    int x = stepX (editStep - pageStart()) + cellWidth / 2 - bw / 2;
    // The box is centred over the cell and then kept 2 pixels inside the panel. The left edge is
    // tested first.
    x = x < 2 ? 2 : juce::jmin (x, getWidth() - bw - 2);
    // Above the row the box of 32 leaves a gap of 3. If that would touch the top edge it goes
    // below instead: a row at 24 gives -11, so the box is placed at 55.
    int y = row->y - 35;
    if (y < 2)
        y = row->y + 31;
    const juce::Rectangle<int> box (x, y, bw, 32);
    readoutArea = box;

    juce::DropShadow (atAlpha (juce::Colours::black, 0.5f), 8, { 0, 2 }).drawForRectangle (g, box);
    g.setColour (atAlpha (findColour (QuorColourId::background), 0.97f));
    g.fillRoundedRectangle (box.toFloat(), 4.0f);
    g.setColour (atAlpha (readoutBlue, 0.85f));
    g.drawRoundedRectangle ((float) x + 0.5f, (float) y + 0.5f, (float) (bw - 1), 31.0f, 4.0f, 1.0f);
    g.setColour (atAlpha (readoutBlue, 0.9f));
    g.setFont (labelFont);
    g.drawText (label, juce::Rectangle<int> (x + 7, y + 4, juce::jmax (0, bw - 14), 11), juce::Justification::centred, false);
    g.setColour (findColour (QuorColourId::text));
    g.setFont (valueFont);
    g.drawText (value, juce::Rectangle<int> (x + 7, y + 15, juce::jmax (0, bw - 14), 13), juce::Justification::centred, false);
}

// Draws the short message that fades by itself. It reads the clock at each paint and changes no
// state, so the fade moves on only when the panel is repainted. A toastStart of 0 means there is
// no message.
void QuorNoteStepsPanel::paintToast (juce::Graphics& g)
{
    if (toastStart == 0)
        return;
    const float elapsed = (float) (now() - toastStart);
    // Fully visible for the first 1100 units of now(), then fading evenly over 500. At 1350 the
    // factor is 0.5, and from 1600 on nothing is drawn.
    const float fade = elapsed <= 1100.0f ? 1.0f : juce::jmax (0.0f, 1.0f - (elapsed - 1100.0f) / 500.0f);
    if (fade <= 0.0f)
        return;

    const auto toastFont = font (fonts.regular, 14.0f);
    // The 40 pixels are 28 for the triangle in front, 4 spare behind the text and 8 as the right
    // margin.
    const int pw = measureTextWidth (toastFont, toastText) + 40;
    int x = toastX + 10;
    // Keeps the message 4 pixels inside the panel. The inner maximum covers a message wider than
    // the panel, which then starts at 4 and runs off the right side.
    x = x < 4 ? 4 : juce::jmin (x, juce::jmax (4, getWidth() - pw - 4));
    int y = toastY - 36;
    y = y < 4 ? 4 : juce::jmin (y, juce::jmax (4, getHeight() - 34));

    // Each colour below is multiplied by the same fade, so box, frame, triangle and text vanish
    // together.
    g.setColour (atAlpha (findColour (QuorColourId::surface), 0.97f * fade));
    g.fillRoundedRectangle ((float) x, (float) y, (float) pw, 30.0f, 6.0f);
    g.setColour (atAlpha (amber, 0.6f * fade));
    g.drawRoundedRectangle ((float) x + 0.5f, (float) y + 0.5f, (float) (pw - 1), 29.0f, 6.0f, 1.0f);
    juce::Path triangle;
    triangle.addTriangle ((float) x + 10.7f, (float) y + 10.5f, (float) x + 10.7f, (float) y + 19.5f, (float) x + 19.7f, (float) y + 15.0f);
    g.setColour (atAlpha (amber, fade));
    g.fillPath (triangle);
    g.setColour (atAlpha (findColour (QuorColourId::text), 0.92f * fade));
    g.setFont (toastFont);
    g.drawText (toastText, juce::Rectangle<int> (x + 28, y, juce::jmax (0, pw - 36), 30), juce::Justification::centredLeft, false);
}
} // namespace quornote
