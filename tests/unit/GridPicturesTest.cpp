// The grid's kept row pictures: a grid painted from them is, pixel for pixel, the grid with every
// row drawn in place, in each view mode and state, at a whole pixel scale, after an edit and after
// a theme change; and a frame that only scrolls draws no row again.
#include "GuiEvents.h"
#include "ProcessorInternals.h"
#include "GridTestSupport.h"

#include "ui/look/ColourTheme.h"

namespace grid_pictures_test
{
using namespace testing_support;

namespace
{
class GridPictures : public GridFixture
{
protected:
    GridPictures()
    {
        addRowsOfEveryKind (inside (processor).song);
        grid->setSize (920, 420);
    }

    juce::Image paintAt (float scale) { return paintWholeAt (*grid, scale); }

    /** Paints the grid from its pictures (twice: made, then kept) and drawn in place, and expects
        the same pixels. */
    void expectDrawnAsInPlace (const char* what, float scale = 1.0f)
    {
        SCOPED_TRACE (what);
        inside (*grid).paintCache.setKeepsRowPictures (false);
        const auto inPlace = paintAt (scale);
        inside (*grid).paintCache.setKeepsRowPictures (true);
        for (const char* pass : { "made", "kept" })
        {
            SCOPED_TRACE (pass);
            const auto fromPictures = paintAt (scale);
            int differing = 0;
            juce::Point<int> firstDifference;
            juce::String seen;
            for (int y = 0; y < inPlace.getHeight(); ++y)
                for (int x = 0; x < inPlace.getWidth(); ++x)
                    if (! isSameShade (inPlace.getPixelAt (x, y), fromPictures.getPixelAt (x, y)) && differing++ == 0)
                    {
                        firstDifference = { x, y };
                        seen = inPlace.getPixelAt (x, y).toDisplayString (true) + " / " + fromPictures.getPixelAt (x, y).toDisplayString (true);
                    }
            EXPECT_EQ (differing, 0) << "first at " << firstDifference.toString() << ": " << seen;
        }
    }
};
} // namespace

TEST_F (GridPictures, AreTheRowsDrawnInPlaceInEveryModeAndState)
{
    grid->setViewMode (0);   // Cinema, stopped: the neighbouring slot dimmed below
    grid->setCursorRow (50);
    inside (*grid).cinemaAnchorRow = 50;
    expectDrawnAsInPlace ("cinema");

    grid->setCursorRow (2);
    inside (*grid).cinemaAnchorRow = 2;
    inside (*grid).hoverRow = 4;
    inside (*grid).hoverTrack = 0;
    expectDrawnAsInPlace ("cinema near the start, a row hovered");

    setPlaying (true, 1, 3);
    tick();
    for (int fraction : { 0, 1, 7, 15 })
    {
        inside (*grid).playRowFraction = fraction;
        expectDrawnAsInPlace ("cinema playing, gliding");
    }

    setPlaying (false);
    tick();
    grid->setPatternIndex (0);
    grid->setViewMode (1);   // Classic
    grid->setCursorRow (20);
    inside (*grid).selectionAnchorRow = 17;
    inside (*grid).selectionAnchorColumn = 0;
    inside (*grid).flashRow = 18;
    inside (*grid).flashTrack = 0;
    inside (*grid).flashAlpha = 0.6f;
    expectDrawnAsInPlace ("classic with a selection and a flash");

    inside (*grid).selectionAnchorRow = -1;
    inside (*grid).flashAlpha = 0.0f;
    setPlaying (true, 0, 40);
    tick();
    grid->setTopRow (30);
    inside (*grid).playRowFraction = 9;
    expectDrawnAsInPlace ("classic following, gliding");

    inside (*grid).lastPlayRow = 33;
    inside (*grid).playRowFraction = 0;
    grid->setViewMode (7);   // Locked: the play band on its row
    grid->setTopRow (30);
    expectDrawnAsInPlace ("locked with the play band");
}

TEST_F (GridPictures, AreTheRowsDrawnInPlaceAtTwiceThePixels)
{
    grid->setViewMode (0);
    grid->setCursorRow (50);
    inside (*grid).cinemaAnchorRow = 50;
    expectDrawnAsInPlace ("cinema", 2.0f);
}

TEST_F (GridPictures, FollowAnEditATrackChangeAndATheme)
{
    grid->setViewMode (1);
    grid->setCursorRow (40);
    expectDrawnAsInPlace ("before");

    inside (processor).song.patterns[0].getCell (3, 0) = { 60, 2, 0x10, 0, 0, 0, 0 };
    inside (processor).song.patterns[0].bookmarks[6] = "bridge";
    expectDrawnAsInPlace ("a cell and a bookmark changed");

    inside (processor).song.tracks[2].foldState = PatternEditor::foldFull;
    inside (processor).song.lpb = 3;
    expectDrawnAsInPlace ("a track unfolded, the lines per beat changed");

    lnf.setTheme (quornote::makeThemeForIndex (3));
    grid->sendLookAndFeelChange();
    expectDrawnAsInPlace ("another theme");
}

TEST_F (GridPictures, AFrameThatOnlyScrollsDrawsNoRowAgain)
{
    grid->setViewMode (0);
    setPlaying (true, 0, 10);
    tick();
    grid->setCursorRow (0);   // out of the window: no row drawn in place but the play band's neighbours
    paintAt (1.0f);
    const auto made = inside (*grid).paintCache.getRowPicturesMade();

    for (int fraction = 1; fraction < 16; ++fraction)
    {
        inside (*grid).playRowFraction = fraction;
        paintAt (1.0f);
    }
    EXPECT_EQ (inside (*grid).paintCache.getRowPicturesMade(), made) << "a glide step painted rows again";

    // The next row: one row comes into the window from below.
    setPlaying (true, 0, 11);
    tick();
    inside (*grid).playRowFraction = 0;
    paintAt (1.0f);
    EXPECT_LE (inside (*grid).paintCache.getRowPicturesMade(), made + 1);
}
} // namespace grid_pictures_test
