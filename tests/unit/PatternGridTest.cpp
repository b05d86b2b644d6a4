// The grid's geometry, painting, view modes, scrolling and timer tick on a real processor.
#include "GuiEvents.h"
#include "ProcessorInternals.h"
#include "GridTestSupport.h"

#include "ui/look/ColourTheme.h"

namespace pattern_grid_test
{
using namespace testing_support;
using namespace quornote;

namespace
{
// Adds colour look-up and pixel sampling to the shared GridFixture. A test changes the song or the
// grid's fields directly, then either asks the grid for its geometry or paints it into an image
// and compares pixels with theme colours. The literal coordinates rest on a grid of 920 by 400
// pixels and a song of four one-lane tracks with one 16-row pattern, so a change to the fixture's
// defaults moves nearly every expected number.
class Grid : public GridFixture
{
protected:
    // Looks the colour up at the moment of the call, so a colour fetched before a setTheme() has
    // to be fetched again.
    juce::Colour colour (int id) const { return lnf.findColour (id); }

    juce::Image paintGrid() { return paintToImage (*grid); }

    static juce::Colour pixel (const juce::Image& image, int x, int y) { return image.getPixelAt (x, y); }

    /** True when some pixel of the box has this colour, give or take the blending of small glyphs. */
    static bool boxHas (const juce::Image& image, juce::Rectangle<int> box, juce::Colour c)
    {
        // Both loops stop before the far edge, because getRight() and getBottom() lie just outside
        // a juce::Rectangle. A box at x 44 with width 42 ends at pixel 85, so neighbouring boxes
        // share no pixel and a colour is credited to one column only. An empty box finds nothing.
        for (int y = box.getY(); y < box.getBottom(); ++y)
            for (int x = box.getX(); x < box.getRight(); ++x)
            {
                const auto p = image.getPixelAt (x, y);
                // The byte channels are promoted to int before the subtraction, so a negative
                // difference reaches std::abs intact. All three channels must lie within 40: a red
                // of 200 accepts 160 to 240. Two theme colours closer than that in every channel
                // would count as the same.
                if (std::abs (p.getRed() - c.getRed()) <= 40 && std::abs (p.getGreen() - c.getGreen()) <= 40
                    && std::abs (p.getBlue() - c.getBlue()) <= 40)
                    return true;
            }
        return false;
    }
};
} // namespace

// Puts a Full, an effects-folded and a Folded track side by side, so that each one's x position
// also proves the width of the track before it: 192, then 104, then 32 pixels after the 44 pixel
// row-number gutter.
TEST_F (Grid, HeaderZonesOfTheThreeFoldStates)
{
    auto& song = inside (processor).song;
    song.tracks[1].foldState = PatternEditor::foldEffects;
    song.tracks[2].foldState = PatternEditor::foldFolded;

    const int x0 = 44, x1 = 44 + 192, x2 = x1 + 104;
    // An unfolded track's header is 10 pixels narrower than the track: 182 of 192 here, and 94 of
    // 104 for the effects-folded one.
    EXPECT_EQ (grid->getTrackHeaderBounds (0), juce::Rectangle<int> (x0, 0, 182, 20));
    // The five buttons are 14 pixels wide and packed against the header's right end: 5 x 14 = 70,
    // so the first one starts at 182 - 70 = 112.
    EXPECT_EQ (grid->getRemoveLaneButtonBounds (0), juce::Rectangle<int> (x0 + 112, 2, 14, 16));
    EXPECT_EQ (grid->getAddLaneButtonBounds (0), juce::Rectangle<int> (x0 + 126, 2, 14, 16));
    EXPECT_EQ (grid->getFoldButtonBounds (0), juce::Rectangle<int> (x0 + 140, 2, 14, 16));
    EXPECT_EQ (grid->getMuteButtonBounds (0), juce::Rectangle<int> (x0 + 154, 2, 14, 16));
    EXPECT_EQ (grid->getSoloButtonBounds (0), juce::Rectangle<int> (x0 + 168, 2, 14, 16));

    EXPECT_EQ (grid->getTrackHeaderBounds (1), juce::Rectangle<int> (x1, 0, 94, 20));
    // The same packing in the narrower header: 94 - 70 = 24, then steps of 14.
    const int expectedX[] = { 24, 38, 52, 66, 80 };
    const juce::Rectangle<int> buttons[] = { grid->getRemoveLaneButtonBounds (1), grid->getAddLaneButtonBounds (1),
                                             grid->getFoldButtonBounds (1), grid->getMuteButtonBounds (1),
                                             grid->getSoloButtonBounds (1) };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (buttons[i].getX(), x1 + expectedX[i]) << i;

    EXPECT_EQ (grid->getTrackHeaderBounds (2), juce::Rectangle<int> (x2, 0, 32, 20));
    // A Folded track has no room for 70 pixels of buttons. Its zones are empty rectangles, which
    // contain no point, so a click there cannot hit a hidden button.
    EXPECT_TRUE (grid->getMuteButtonBounds (2).isEmpty());
    EXPECT_TRUE (grid->getRemoveLaneButtonBounds (2).isEmpty());
    EXPECT_EQ (inside (*grid).getTrackWidth (2), 32);

    // Track 9 does not exist. Geometry answers with an empty rectangle and the colour falls back
    // to the text colour, so callers may pass an index that has gone out of range.
    EXPECT_TRUE (grid->getTrackHeaderBounds (9).isEmpty());
    EXPECT_EQ (inside (*grid).getTrackColour (9), colour (QuorColourId::text));
    EXPECT_EQ (inside (*grid).getTrackColour (1), lnf.getTheme().getAccent (1));
    // A colour stored in the track wins over the theme's accent for that index. The field is a
    // signed 32-bit integer, and an opaque ARGB value has its top bit set, hence the cast.
    song.tracks[1].color = (std::int32_t) 0xff123456;
    EXPECT_EQ (inside (*grid).getTrackColour (1), juce::Colour (0xff123456));

    // The right end of the last track: x2 plus the Folded track's 32 and the 192 of track 3, which
    // is still Full. The add-track button begins 4 pixels after it.
    const int e = x2 + 32 + 192;
    EXPECT_EQ (grid->getAddTrackButtonBounds(), juce::Rectangle<int> (e + 4, 0, 28, 20));

    grid->setPatternIndex (3);   // no pattern: no zones
    EXPECT_TRUE (grid->getTrackHeaderBounds (0).isEmpty());
    EXPECT_TRUE (grid->getAddTrackButtonBounds().isEmpty());
}

// Follows the row area as the lane strip opens above it. Everything below the track headers moves
// down by the strip's height, so painting and hit tests must both start from getGridTop().
TEST_F (Grid, LaneStripAndRowGeometry)
{
    auto& song = inside (processor).song;
    EXPECT_EQ (inside (*grid).getLaneStripHeight(), 0);
    EXPECT_EQ (inside (*grid).getGridTop(), 32);
    // The fixed parts take 66 pixels, but 12 of those are kept for the horizontal bar and are
    // given back while no bar is needed: 346 / 16 = 21 whole rows.
    EXPECT_EQ (grid->getVisibleRowCount(), (400 + 12 - 66) / 16);

    song.setNoteColumnCount (2, 3);
    song.tracks[2].foldState = PatternEditor::foldFolded;   // a Folded track with lanes still opens the strip
    // The 11 pixel strip pushes the grid top from 32 to 43 and costs one row: 335 / 16 = 20.
    EXPECT_EQ (inside (*grid).getLaneStripHeight(), 11);
    EXPECT_EQ (inside (*grid).getGridTop(), 43);
    EXPECT_EQ (inside (*grid).getColumnLabelTop(), 31);
    EXPECT_EQ (grid->getVisibleRowCount(), (400 + 12 - 11 - 66) / 16);

    // At a height of 30 the subtraction goes below zero. The count is held at 1, so code that
    // divides by it or pages with it still has a usable number.
    grid->setSize (920, 30);
    EXPECT_EQ (grid->getVisibleRowCount(), 1);

    grid->setSize (920, 400);
    // Classic mode shows topRow as its first row. In Cinema the first row would come from the
    // anchor, and setTopRow() would not decide what rowAtY() returns.
    grid->setViewMode (1);
    grid->setTopRow (3);
    EXPECT_EQ (inside (*grid).rowAtY (43), 3);
    // Y is 37 pixels below the grid top, and 37 / 16 = 2 whole rows, so the answer is topRow 3 + 2
    // = 5.
    EXPECT_EQ (inside (*grid).rowAtY (43 + 16 * 2 + 5), 5);
}

// Scrolling works in whole tracks: firstVisibleTrack is the state, and the pixel offset, the thumb
// and the hit tests are derived from it. The song is widened to ten tracks so that the bar
// appears.
TEST_F (Grid, TracksScrollHorizontallyWhenTheyDoNotFit)
{
    auto& song = inside (processor).song;
    for (int t = 0; t < 6; ++t)
        song.addTrack ("More");
    // 10 Full tracks of 192 + 32 = 1952 > 920 - 53
    EXPECT_TRUE (inside (*grid).needsHorizontalBar());
    EXPECT_EQ (inside (*grid).getTotalTracksWidth(), 10 * 192 + 32);
    // 867 / 192 leaves room for four whole tracks. The painted range goes one further, to index 4,
    // because the fifth track is partly visible and must still be drawn.
    EXPECT_EQ (inside (*grid).getVisibleTrackCount(), 4);
    EXPECT_EQ (inside (*grid).getLastPaintedTrack(), 4);
    // With the bar shown its 12 pixels are no longer given back: 334 / 16 = 20 rows instead of 21.
    EXPECT_EQ (grid->getVisibleRowCount(), (400 - 66) / 16);
    EXPECT_EQ (inside (*grid).getHorizontalBarBounds(), juce::Rectangle<int> (0, 400 - 34, 920, 12));

    // From the right: 32 + 192 x 4 = 800 fits in 867, the fifth passes it.
    EXPECT_EQ (inside (*grid).getMaxFirstVisibleTrack(), 6);
    // The button sits after the last track, which is out of view at this scroll position, so it
    // has no zone.
    EXPECT_TRUE (grid->getAddTrackButtonBounds().isEmpty());

    // An x inside the row-number gutter, left of 44, counts as the first track.
    EXPECT_EQ (inside (*grid).trackAtX (10), 0);
    EXPECT_EQ (inside (*grid).trackAtX (44 + 192 * 2 + 5), 2);
    int track = -1, lane = -1;
    EXPECT_TRUE (inside (*grid).cellAtX (44 + 192 * 3 + 1, track, lane));
    EXPECT_EQ (track, 3);

    // Asking for the last track scrolls to the largest useful first track, 6, rather than to 9.
    // Tracks 6 to 9 and the add-track button then fill the view, and no empty space is left on the
    // right.
    inside (*grid).ensureTrackVisible (9);
    EXPECT_EQ (inside (*grid).firstVisibleTrack, 6);
    EXPECT_EQ (inside (*grid).getHorizontalScrollOffset(), 6 * 192);
    EXPECT_EQ (inside (*grid).getTrackX (6), 44);
    EXPECT_FALSE (grid->getAddTrackButtonBounds().isEmpty());
    EXPECT_EQ (inside (*grid).getHorizontalThumbBounds().getRight(), 48 + 868);   // the thumb sits at the end

    inside (*grid).dragHorizontalThumbTo (48, 0);
    EXPECT_EQ (inside (*grid).firstVisibleTrack, 0);
    inside (*grid).dragHorizontalThumbTo (48 + 2000, 0);   // 0.999 or more: the largest useful first track
    EXPECT_EQ (inside (*grid).firstVisibleTrack, 6);

    while ((int) song.tracks.size() < 64)
        song.addTrack ({});
    // Below 64 tracks the total includes 32 pixels for the add-track button. At 64 that share is
    // dropped, so the total is the tracks alone.
    EXPECT_EQ (inside (*grid).getTotalTracksWidth(), 64 * 192);   // no room for an add-track button
    EXPECT_TRUE (grid->getAddTrackButtonBounds().isEmpty());
}

// Track 0 stores four lanes and shows three. Widths and hit tests go by the lanes shown, so a
// hidden lane takes no space and cannot be hit.
TEST_F (Grid, LanesAndSubColumns)
{
    auto& song = inside (processor).song;
    song.setNoteColumnCount (0, 4);
    song.setVisibleColumns (0, 3);
    EXPECT_EQ (inside (*grid).getVisibleLaneCount (0), 3);
    EXPECT_EQ (inside (*grid).getTrackWidth (0), 3 * 192);
    EXPECT_EQ (inside (*grid).getLaneX (0, 2), 44 + 2 * 192);
    // Lane 7 is held to the last lane shown, index 2, so a stale lane number still gives an x
    // inside its own track.
    EXPECT_EQ (inside (*grid).getLaneX (0, 7), 44 + 2 * 192);
    // For a track that does not exist the answers are those of a plain Full track, one lane with
    // 11 sub-columns, so a caller never works with a count of zero.
    EXPECT_EQ (inside (*grid).getVisibleLaneCount (-1), 1);
    EXPECT_EQ (inside (*grid).getSubColumnCount (-1), 11);

    int track = -1, lane = -1;
    EXPECT_TRUE (inside (*grid).cellAtX (44 + 192 + 10, track, lane));
    EXPECT_EQ (lane, 1);
    // A miss returns false but still fills in a usable cell: the last track and its lane 0.
    // Callers that need a real hit must test the return value, not the outputs.
    EXPECT_FALSE (inside (*grid).cellAtX (44 + 576 + 3 * 192 + 5, track, lane));   // past the last track
    EXPECT_EQ (track, 3);
    EXPECT_EQ (lane, 0);

    // Each x is the sum of the widths before it: 0 + 42 = 42, 42 + 13 = 55, up to 169 + 13 = 182,
    // which is the header width of a Full track. A changed width therefore shifts every later
    // entry.
    const int xs[] = { 0, 42, 55, 68, 81, 94, 112, 125, 138, 156, 169 };
    const int ws[] = { 42, 13, 13, 13, 13, 18, 13, 13, 18, 13, 13 };
    for (int s = 0; s < 11; ++s)
    {
        EXPECT_EQ (PatternEditorInternals::getSubColumnX (s), xs[s]);
        EXPECT_EQ (PatternEditorInternals::getSubColumnWidth (s), ws[s]);
    }
    // Index 11 is one past the last sub-column. It gets x 0 and a width of 8 instead of reading
    // past the table.
    EXPECT_EQ (PatternEditorInternals::getSubColumnX (11), 0);
    EXPECT_EQ (PatternEditorInternals::getSubColumnWidth (11), 8);
}

// The 16 rows of the fresh pattern fit into 21, so no bar is needed. At 64 rows in Classic mode
// the bar takes the 6 rightmost pixels, 914 to 919.
TEST_F (Grid, VerticalBarAppearsWhenRowsDoNotFit)
{
    EXPECT_FALSE (inside (*grid).hasVerticalBar());
    inside (processor).song.setPatternLength (0, 64);
    grid->setViewMode (1);
    const int visible = grid->getVisibleRowCount();   // 21
    ASSERT_TRUE (inside (*grid).hasVerticalBar());
    EXPECT_EQ (inside (*grid).getVerticalBarBounds(), juce::Rectangle<int> (914, 32, 6, visible * 16));

    const auto thumb = inside (*grid).getVerticalThumbBounds();
    // The thumb covers the same share of the bar as the visible rows do of the pattern: 336 x 21 /
    // 64 = 110 pixels after integer division.
    EXPECT_EQ (thumb.getHeight(), visible * 16 * visible / 64);
    EXPECT_EQ (thumb.getY(), 32);

    // A drag far below the bar stops at the last full window, 64 - 21 = 43, and the thumb's bottom
    // meets the bar's bottom exactly.
    inside (*grid).dragVerticalThumbTo (10000, 0);
    EXPECT_EQ (inside (*grid).getTopRow(), 64 - visible);
    EXPECT_EQ (inside (*grid).getVerticalThumbBounds().getBottom(), 32 + visible * 16);
}

// Modes are held to the range 0 to 2: Cinema, Classic and Locked. So 7 becomes Locked and -1
// becomes Cinema.
TEST_F (Grid, ViewModesClampAndMakeTheCursorVisible)
{
    inside (processor).song.setPatternLength (0, 64);
    grid->setCursorRow (40);
    grid->setViewMode (7);
    EXPECT_FALSE (grid->isFollowingPlayback());
    EXPECT_FALSE (inside (*grid).cinemaMode);
    // Changing the mode also scrolls. With 21 rows the top becomes 40 - 21 + 1 = 20, which puts
    // cursor row 40 on the last visible line.
    EXPECT_EQ (inside (*grid).getTopRow(), 40 - grid->getVisibleRowCount() + 1);

    grid->setViewMode (-1);
    EXPECT_TRUE (inside (*grid).cinemaMode);
    EXPECT_TRUE (grid->isFollowingPlayback());
    EXPECT_EQ (inside (*grid).cinemaAnchorRow, 40);
    // Cinema keeps its anchor a third of the way down: 40 - 21 / 3 = 33 is the first row shown.
    EXPECT_EQ (inside (*grid).getFirstVisibleRow(), 40 - grid->getVisibleRowCount() / 3);

    grid->setViewMode (1);
    EXPECT_TRUE (grid->isFollowingPlayback());
    EXPECT_FALSE (inside (*grid).cinemaMode);
}

// The anchor stays still while the cursor moves in the middle of the window, so small moves do not
// shift the whole grid. Only a cursor within the margin or beyond it becomes the new anchor.
TEST_F (Grid, CinemaMovesTheAnchorOnlyNearTheWindowEdges)
{
    inside (processor).song.setPatternLength (0, 64);
    const int visible = grid->getVisibleRowCount();   // 21: margin 3, window from anchor - 7
    inside (*grid).cinemaAnchorRow = 20;
    grid->setCursorRow (20);
    grid->scrollToCursor();
    EXPECT_EQ (inside (*grid).cinemaAnchorRow, 20);
    // With anchor 20 the window starts at 20 - 7 = 13. Row 15 is the third row from the top, so it
    // lies just inside the margin of 3.
    grid->setCursorRow (13 + 2);   // inside the top margin
    grid->scrollToCursor();
    EXPECT_EQ (inside (*grid).cinemaAnchorRow, 15);
    // The anchor is now 15, so the window runs from 8 to 28. Row 28 is in the bottom margin and
    // becomes the anchor.
    grid->setCursorRow (15 - visible / 3 + visible - 1);   // the last row of the window
    grid->scrollToCursor();
    EXPECT_EQ (inside (*grid).cinemaAnchorRow, grid->getCursorRow());

    // Classic moves topRow only when the cursor leaves the rows shown.
    grid->setViewMode (1);
    grid->setTopRow (10);
    grid->setCursorRow (12);
    grid->scrollToCursor();
    EXPECT_EQ (inside (*grid).getTopRow(), 10);
    grid->setCursorRow (9);
    grid->scrollToCursor();
    EXPECT_EQ (inside (*grid).getTopRow(), 9);
}

// Covers a hand-over between two calls: scrollToFraction() moves the anchor away from the cursor
// and sets cinemaGlideRequested, and the next scrollToCursor() turns that into an animated return
// instead of a jump.
TEST_F (Grid, ADraggedThumbInCinemaGlidesTheNextCursorMove)
{
    inside (processor).song.setPatternLength (0, 64);
    setPlaying (true);
    inside (*grid).scrollToFraction (1.0);
    EXPECT_EQ (inside (*grid).cinemaAnchorRow, 0);   // nothing while playing
    setPlaying (false);

    inside (*grid).scrollToFraction (1.0);
    EXPECT_EQ (inside (*grid).cinemaAnchorRow, 63);
    EXPECT_TRUE (inside (*grid).cinemaGlideRequested);

    grid->setCursorRow (0);
    grid->scrollToCursor();
    EXPECT_TRUE (inside (*grid).cinemaGliding);
    EXPECT_EQ (inside (*grid).cinemaGlideTarget, 0);
    // Starting the glide sets only the target. The anchor itself moves in the timer tick.
    EXPECT_EQ (inside (*grid).cinemaAnchorRow, 63);

    tick();
    // The first tick covers 15 of the 63 rows; later ticks finish the way and clear cinemaGliding
    // once the target is reached.
    EXPECT_EQ (inside (*grid).cinemaAnchorRow, 63 - 15);
    tick (20);
    EXPECT_EQ (inside (*grid).cinemaAnchorRow, 0);
    EXPECT_FALSE (inside (*grid).cinemaGliding);
}

// Drives the timer tick through four situations in order: a change of pattern, scrolling with the
// play row, Locked mode, and the stop. The later parts depend on the pattern and mode set just
// before them.
TEST_F (Grid, TheTickFollowsPlaybackIntoTheNextPatternAndBackOnStop)
{
    auto& song = inside (processor).song;
    song.sequence.push_back (song.addPattern (32));
    grid->setViewMode (1);

    setPlaying (true, 1, 5);
    tick();
    EXPECT_EQ (grid->getPatternIndex(), 1);
    // The song row offset is the length of the slots before this one, here the 16 rows of the
    // first pattern. Beat and bar shading counts on from it.
    EXPECT_EQ (grid->getSongRowOffset(), 16);
    EXPECT_EQ (inside (*grid).lastPlayRow, 5);
    EXPECT_EQ (inside (*grid).getTopRow(), 0);

    processor.getPlaybackState().row.store (30);
    tick();
    EXPECT_EQ (inside (*grid).lastPlayRow, 30);
    // Follow keeps 5 rows visible beyond the play row: 30 - 21 + 1 + 5 = 15. That is past 32 - 21
    // = 11, so following is not held to the last full window of the 32-row pattern.
    EXPECT_EQ (inside (*grid).getTopRow(), 30 - grid->getVisibleRowCount() + 1 + 5);

    grid->setViewMode (2);   // Locked stays on the pattern being edited
    grid->setPatternIndex (0);
    setPlaying (true, 1, 31);
    tick();
    EXPECT_EQ (grid->getPatternIndex(), 0);

    grid->setViewMode (0);
    grid->setPatternIndex (1);
    setPlaying (true, 1, 12);
    // One tick has to see playback running before the next sees it stopped, since the stop is
    // noticed as a change between two ticks. Cursor and anchor then take row 12, and the row
    // timing is reset.
    tick();
    setPlaying (false, 1, 12);
    tick();
    EXPECT_EQ (grid->getCursorRow(), 12);
    EXPECT_EQ (inside (*grid).cinemaAnchorRow, 12);
    EXPECT_EQ (inside (*grid).playRowFraction, 0);
    EXPECT_EQ (inside (*grid).timedPlayRow, -1);
}

// The length of a row is measured from the time between row changes and smoothed, so one late
// timer call cannot upset the smooth scroll.
TEST_F (Grid, RowTimingIgnoresImplausibleDurations)
{
    setPlaying (true, 0, 0);
    tick();
    EXPECT_EQ (inside (*grid).timedPlayRow, 0);
    processor.getPlaybackState().row.store (1);
    // The tick itself adds the other 16 ms, so the row change is seen exactly 100 ms after the
    // last one. The average starts at 120 and becomes 72 + 40 = 112.
    hiResMs += 100.0 - 16.0;
    tick();   // 100 ms for a row
    EXPECT_DOUBLE_EQ (inside (*grid).msPerRow, 0.6 * 120.0 + 0.4 * 100.0);

    const double before = inside (*grid).msPerRow;
    processor.getPlaybackState().row.store (2);
    hiResMs += 5000.0;
    tick();
    EXPECT_DOUBLE_EQ (inside (*grid).msPerRow, before);
    processor.getPlaybackState().row.store (3);
    tick (0);
    // The timer is called directly, without moving the clock, so row 3 arrives after 0 ms. Such a
    // duration is dropped just like the 5000 ms one.
    grid->timerCallback();   // no time at all
    EXPECT_DOUBLE_EQ (inside (*grid).msPerRow, before);

    // In Cinema the fraction of the row played scrolls the rows smoothly.
    hiResMs += before / 2.0;
    grid->timerCallback();
    // Half of a row's duration has passed, so the rows are shifted by half of the 16 pixel row
    // height.
    EXPECT_EQ (inside (*grid).playRowFraction, 8);
}

// Three fades run on the same tick with different lengths, and the tick counts add up: the cell
// flash is over after 7, the header flash after 32, and the status text outlives both but is gone
// by 132.
TEST_F (Grid, StatusHeaderAndEditFlashesFade)
{
    grid->showStatus ("Hello");
    EXPECT_EQ (inside (*grid).statusTime, clockMs);
    grid->flashTrackHeader (2);
    grid->setCellAtCursor (core::NoteColumn { 48, 1, 255, 0, 0, 0, 0 }, true, "Edit note");
    EXPECT_FLOAT_EQ (inside (*grid).flashAlpha, 1.0f);

    tick (7);
    EXPECT_FLOAT_EQ (inside (*grid).flashAlpha, 0.0f);
    tick (25);
    EXPECT_EQ (inside (*grid).flashedHeaderTrack, -1);
    EXPECT_EQ (inside (*grid).headerFlashTime, 0u);
    EXPECT_NE (inside (*grid).statusTime, 0u);
    tick (100);
    EXPECT_EQ (inside (*grid).statusTime, 0u);

    // Since 0 stands for no status, a message shown while the clock reads 0 is stamped 1.
    // Otherwise it would vanish at once.
    clockMs = 0;   // a stamp of 0 would read as none
    grid->showClipboardStatus ("Copied", 2);
    EXPECT_EQ (inside (*grid).statusTime, 1u);
    EXPECT_FALSE (inside (*grid).statusIsPlain);
    EXPECT_EQ (inside (*grid).statusScope, 2);
}

// Sets each scroll position out of range by hand and lets one refresh bring them back, as happens
// when an edit or an undo shortens the song.
TEST_F (Grid, RefreshAfterSongChangeClampsEveryScrollPosition)
{
    auto& song = inside (processor).song;
    inside (*grid).firstVisibleTrack = 3;
    inside (*grid).cinemaAnchorRow = 99;
    inside (*grid).cinemaGlideTarget = -4;
    grid->setTopRow (50);
    grid->setCursorRow (40);
    grid->refreshAfterSongChange();
    EXPECT_EQ (inside (*grid).firstVisibleTrack, 0);
    EXPECT_EQ (inside (*grid).cinemaAnchorRow, 15);
    EXPECT_EQ (inside (*grid).cinemaGlideTarget, 0);
    // All 16 rows fit into the 21 visible ones, so the only valid top row is 0, while the anchor
    // and the cursor may go as far as row 15.
    EXPECT_EQ (inside (*grid).getTopRow(), 0);
    EXPECT_EQ (grid->getCursorRow(), 15);

    song.patterns.clear();
    inside (*grid).firstVisibleTrack = 2;
    grid->refreshAfterSongChange();   // no pattern: only the scroll positions are clamped
    EXPECT_EQ (inside (*grid).firstVisibleTrack, 0);
    EXPECT_EQ (inside (*grid).getTopRow(), 0);
}

// The pop-up looks are separate objects whose fonts and colours are set when they are prepared, so
// they must be prepared again after each change of zoom or theme. The compact font follows the
// scale exactly, 13.6 to 27.2, while the other goes from 16 only to 24.
TEST_F (Grid, PopupLooksFollowTheZoomAndTheTheme)
{
    grid->setTransform (juce::AffineTransform::scale (2.0f));
    EXPECT_FLOAT_EQ (inside (*grid).prepareScaledPopupLnf().getPopupMenuFont().getHeight(), 24.0f);
    EXPECT_FLOAT_EQ (inside (*grid).prepareCompactPopupLnf().getPopupMenuFont().getHeight(), 27.2f);
    EXPECT_FLOAT_EQ (inside (*grid).scaledPopupLnf.getAlertWindowTitleFont().getHeight(), 25.5f);
    EXPECT_TRUE (inside (*grid).scaledPopupLnf.getAlertWindowTitleFont().isBold());

    grid->setTransform ({});
    EXPECT_FLOAT_EQ (inside (*grid).prepareScaledPopupLnf().getPopupMenuFont().getHeight(), 16.0f);
    EXPECT_FLOAT_EQ (inside (*grid).prepareCompactPopupLnf().getPopupMenuFont().getHeight(), 13.6f);

    lnf.setTheme (makeThemeForIndex (3));
    inside (*grid).prepareScaledPopupLnf();
    EXPECT_EQ (inside (*grid).scaledPopupLnf.findColour (QuorColourId::accent), lnf.findColour (QuorColourId::accent));
}

//============================================================================== Painting
TEST_F (Grid, BeatAndBarRowsCountFromTheStartOfTheSong)
{
    grid->setViewMode (1);
    // Moves the cursor row away from the rows sampled below, so its highlight cannot cover their
    // background.
    grid->setCursorRow (15);
    const int top = inside (*grid).getGridTop();
    const auto beat = colour (QuorColourId::beatRow);
    const auto plain = colour (QuorColourId::background);
    const auto barBackground = lightenTowardsWhite (beat, 25.0f / 28.0f);

    auto image = paintGrid();
    const int x = 900;   // right of every track: only the row background
    EXPECT_EQ (pixel (image, x, top + 8), barBackground);           // row 0
    EXPECT_EQ (pixel (image, x, top + 16 + 8), plain);              // row 1
    EXPECT_EQ (pixel (image, x, top + 4 * 16 + 8), beat);           // row 4

    // Shading uses the row's place in the song. With offset 6, pattern row 2 is song row 8, a
    // beat, and row 10 is song row 16, a bar; row 0 is neither.
    grid->setSongRowOffset (6);
    grid->repaint();
    image = paintGrid();
    EXPECT_EQ (pixel (image, x, top + 8), plain);                   // song row 6
    EXPECT_EQ (pixel (image, x, top + 2 * 16 + 8), beat);           // song row 8
    EXPECT_EQ (pixel (image, x, top + 10 * 16 + 8), barBackground); // song row 16

    // An lpb of 0 counts as 1, which keeps the modulo valid.
    inside (processor).song.lpb = 0;   // every row a beat, every fourth a bar
    grid->setSongRowOffset (0);
    grid->repaint();
    image = paintGrid();
    EXPECT_EQ (pixel (image, x, top + 16 + 8), beat);
    EXPECT_EQ (pixel (image, x, top + 4 * 16 + 8), barBackground);
}

// Gives one cell a value in each column and looks for every column's colour inside that column's
// own box. Box edges follow the sub-column table: 42 for the note, 26 for two digits, and 44 for
// an effect with its two parameter digits.
TEST_F (Grid, CellsNotesAndFoldedColumnsPaintInTheirColours)
{
    auto& song = inside (processor).song;
    auto& pattern = song.patterns[0];
    pattern.getCell (2, 0) = { 48, 0x0A, 0x40, 0x0C, 0x20, 0, 0 };
    // Note 254 is the key-off. It is drawn as a word in the effect colour, not as a note name.
    pattern.getCell (3, 0) = { 254, 0, 255, 0, 0, 0, 0 };
    song.tracks[1].foldState = PatternEditor::foldFolded;
    pattern.getCell (2, 1).note = 60;
    song.tracks[1].muted = true;

    grid->setViewMode (1);
    grid->setCursorRow (8);
    auto image = paintGrid();
    const int top = inside (*grid).getGridTop();
    const int laneX = 44;

    EXPECT_TRUE (boxHas (image, { laneX, top + 32, 42, 16 }, colour (QuorColourId::noteText)));
    EXPECT_TRUE (boxHas (image, { laneX + 42, top + 32, 26, 16 }, colour (QuorColourId::instrumentText)));
    EXPECT_TRUE (boxHas (image, { laneX + 68, top + 32, 26, 16 }, colour (QuorColourId::volumeText)));
    EXPECT_TRUE (boxHas (image, { laneX + 94, top + 32, 44, 16 }, colour (QuorColourId::effectText)));
    EXPECT_TRUE (boxHas (image, { laneX, top + 48, 42, 16 }, colour (QuorColourId::effectText)));   // OFF
    EXPECT_TRUE (boxHas (image, { laneX, top + 16, 182, 16 }, colour (QuorColourId::emptyText)));   // the empty-cell image

    const int foldedX = 44 + 192;
    EXPECT_TRUE (boxHas (image, { foldedX + 4, top + 32 + 3, 17, 9 }, colour (QuorColourId::noteText)));
    EXPECT_EQ (pixel (image, foldedX + 1, 100), inside (*grid).getTrackColour (1));   // the stripe
    // A Folded track has no mute button, so its muted state appears as a red dot in the header.
    const auto muteDot = pixel (image, foldedX + 10, 17);
    EXPECT_GT (muteDot.getRed(), 150);
    EXPECT_LT (muteDot.getGreen(), 100);

    // The cursor's sub-column mark and its column label in the accent.
    inside (*grid).cursorSubColumn = 7;
    inside (*grid).cursorTrack = 2;
    grid->repaint();
    image = paintGrid();
    const int track2 = inside (*grid).getLaneX (2, 0);
    EXPECT_EQ (pixel (image, track2 + 125 + 5, top + 8 * 16 + 15), juce::Colour (0xff7ed8a8));
    EXPECT_TRUE (boxHas (image, { track2 + 112, 20, 26, 12 }, colour (QuorColourId::accent)));
    // Only the parameter digits' label, 26 pixels wide from x 112, is lit. The labels before it
    // and those of track 0 must stay free of the accent.
    EXPECT_FALSE (boxHas (image, { track2, 20, 112, 12 }, colour (QuorColourId::accent)));
    EXPECT_FALSE (boxHas (image, { laneX, 20, 182, 12 }, colour (QuorColourId::accent)));
}

// Samples the first and the last pixel column of the 920 wide grid for the outline. Without a
// pattern the outline goes too, although edit mode is still on, and only a centred message is
// painted.
TEST_F (Grid, EditModeOutlineAndNoPattern)
{
    grid->setEditMode (true);
    auto image = paintGrid();
    EXPECT_EQ (pixel (image, 0, 200), colour (QuorColourId::editMode));
    EXPECT_EQ (pixel (image, 919, 200), colour (QuorColourId::editMode));

    grid->setPatternIndex (-1);
    grid->repaint();
    image = paintGrid();
    EXPECT_EQ (pixel (image, 0, 200), colour (QuorColourId::background));
    EXPECT_TRUE (boxHas (image, { 400, 190, 120, 20 }, colour (QuorColourId::emptyText)));
    EXPECT_EQ (pixel (image, 300, 10), colour (QuorColourId::background));   // no headers
}

// The last row of slot 0 is the anchor, so the line below it is row 0 of the next slot. The dimmed
// colour is not spelled out: the test proves that the note changes the pixels and that none of
// them reaches the full note colour.
TEST_F (Grid, CinemaShowsTheNeighbouringPatternsDimmed)
{
    auto& song = inside (processor).song;
    song.sequence.push_back (song.addPattern (16));
    song.patterns[1].getCell (0, 0).note = 50;
    inside (*grid).cinemaAnchorRow = 15;
    grid->setCursorRow (15);

    const int top = inside (*grid).getGridTop();
    const int third = grid->getVisibleRowCount() / 3;
    const juce::Rectangle<int> nextRowNote { 44, top + (third + 1) * 16 + 1, 42, 14 };   // row 0 of the next slot

    const auto withNote = paintGrid();
    song.patterns[1].getCell (0, 0).note = 255;
    grid->repaint();
    const auto withoutNote = paintGrid();

    bool differs = false;
    for (int y = nextRowNote.getY(); y < nextRowNote.getBottom(); ++y)
        for (int x = nextRowNote.getX(); x < nextRowNote.getRight(); ++x)
            differs = differs || withNote.getPixelAt (x, y) != withoutNote.getPixelAt (x, y);
    EXPECT_TRUE (differs);                                                              // the next pattern is shown
    EXPECT_FALSE (boxHas (withNote, nextRowNote, colour (QuorColourId::noteText)));   // but dimmed

    // Rows of the shown slot itself are at full strength.
    song.patterns[0].getCell (14, 0).note = 50;
    grid->repaint();
    EXPECT_TRUE (boxHas (paintGrid(), { 44, top + (third - 1) * 16, 42, 16 }, colour (QuorColourId::noteText)));
}

TEST_F (Grid, HeaderButtonsShowTheLaneAndFoldState)
{
    auto& song = inside (processor).song;
    const auto surface = colour (QuorColourId::surface);

    auto image = paintGrid();
    // Buttons are 14 by 16 pixels, so adding 7 and 8 gives the middle, where the plus sign's
    // strokes cross. The bounds are asked for again at each call because they move with the
    // layout.
    const auto plusCentre = [this] (int track) { const auto b = grid->getAddLaneButtonBounds (track); return juce::Point<int> (b.getX() + 7, b.getY() + 8); };
    const auto enabledPlus = image.getPixelAt (plusCentre (0).x, plusCentre (0).y);
    EXPECT_EQ (pixel (image, 27, 6), surface);   // the fold-all arrow points left

    // 128 note columns in the song: a one-lane track cannot grow.
    while (song.getTotalNoteColumns() < 128)
    {
        song.addTrack ({});
        // The new track already counts as one column, hence the + 1. The total runs 4, 14, 24 up
        // to 124; the next track raises it to 125 and is given min (10, 4) = 4 lanes, which ends
        // at exactly 128.
        song.setNoteColumnCount ((int) song.tracks.size() - 1, juce::jmin (10, 128 - song.getTotalNoteColumns() + 1));
    }
    ASSERT_EQ (song.getTotalNoteColumns(), 128);
    grid->repaint();
    image = paintGrid();
    EXPECT_NE (image.getPixelAt (plusCentre (0).x, plusCentre (0).y), enabledPlus);

    // Hidden lanes: the add-lane button is enabled again and carries the accent dot.
    while (song.tracks.size() > 4)
        song.removeTrack ((int) song.tracks.size() - 1);
    // Four lanes are stored and three shown. Showing the hidden one adds no column to the song.
    song.setNoteColumnCount (1, 4);
    song.setVisibleColumns (1, 3);
    grid->repaint();
    image = paintGrid();
    const auto add = grid->getAddLaneButtonBounds (1);
    EXPECT_TRUE (boxHas (image, { add.getRight() - 4, add.getY() + 1, 4, 4 }, colour (QuorColourId::accent)));

    for (auto& t : song.tracks)
        t.foldState = PatternEditor::foldFolded;
    grid->repaint();
    image = paintGrid();
    EXPECT_NE (pixel (image, 27, 6), surface);   // all folded: it points right
}

// In Cinema the first row normally comes from the anchor, but a pattern outside the sequence has
// no slot to lay out around. The grid then uses topRow, 0 here, where the anchor would have given
// 30 - 7 = 23.
TEST_F (Grid, CinemaHitTestsFromTopRowWhenThePatternIsInNoSlot)
{
    auto& song = inside (processor).song;
    song.addPattern (64);   // not in the sequence
    grid->setPatternIndex (1);
    inside (*grid).cinemaAnchorRow = 30;
    EXPECT_EQ (inside (*grid).getFirstVisibleRow(), 0);
    grid->setPatternIndex (0);
    inside (*grid).cinemaAnchorRow = 12;
    EXPECT_EQ (inside (*grid).getFirstVisibleRow(), 12 - grid->getVisibleRowCount() / 3);
}
} // namespace pattern_grid_test
