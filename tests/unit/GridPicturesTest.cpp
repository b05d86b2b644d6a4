// The grid's kept row pictures: a grid painted from them is, pixel for pixel, the grid with every
// row drawn in place, in each view mode and state, at a whole pixel scale, after an edit and after
// a theme change; and a frame that only scrolls draws no row again.
#include "GuiEvents.h"
#include "ProcessorInternals.h"
#include "GridTestSupport.h"

#include "ui/look/ColourTheme.h"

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
        grid->keepsRowPictures = false;
        const auto inPlace = paintAt (scale);
        grid->keepsRowPictures = true;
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
    grid->cinemaAnchorRow = grid->cursorRow = 50;
    expectDrawnAsInPlace ("cinema");

    grid->cinemaAnchorRow = grid->cursorRow = 2;
    grid->hoverRow = 4;
    grid->hoverTrack = 0;
    expectDrawnAsInPlace ("cinema near the start, a row hovered");

    setPlaying (true, 1, 3);
    tick();
    for (int fraction : { 0, 1, 7, 15 })
    {
        grid->playRowFraction = fraction;
        expectDrawnAsInPlace ("cinema playing, gliding");
    }

    setPlaying (false);
    tick();
    grid->setPatternIndex (0);
    grid->setViewMode (1);   // Classic
    grid->cursorRow = 20;
    grid->selectionAnchorRow = 17;
    grid->selectionAnchorColumn = 0;
    grid->flashRow = 18;
    grid->flashTrack = 0;
    grid->flashAlpha = 0.6f;
    expectDrawnAsInPlace ("classic with a selection and a flash");

    grid->selectionAnchorRow = -1;
    grid->flashAlpha = 0.0f;
    setPlaying (true, 0, 40);
    tick();
    grid->topRow = 30;
    grid->playRowFraction = 9;
    expectDrawnAsInPlace ("classic following, gliding");

    grid->lastPlayRow = 33;
    grid->playRowFraction = 0;
    grid->setViewMode (7);   // Locked: the play band on its row
    grid->topRow = 30;
    expectDrawnAsInPlace ("locked with the play band");
}

TEST_F (GridPictures, AreTheRowsDrawnInPlaceAtTwiceThePixels)
{
    grid->setViewMode (0);
    grid->cinemaAnchorRow = grid->cursorRow = 50;
    expectDrawnAsInPlace ("cinema", 2.0f);
}

TEST_F (GridPictures, FollowAnEditATrackChangeAndATheme)
{
    grid->setViewMode (1);
    grid->cursorRow = 40;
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
    grid->cursorRow = 0;   // out of the window: no row drawn in place but the play band's neighbours
    paintAt (1.0f);
    const auto made = grid->rowPictures.made;

    for (int fraction = 1; fraction < 16; ++fraction)
    {
        grid->playRowFraction = fraction;
        paintAt (1.0f);
    }
    EXPECT_EQ (grid->rowPictures.made, made) << "a glide step painted rows again";

    // The next row: one row comes into the window from below.
    setPlaying (true, 0, 11);
    tick();
    grid->playRowFraction = 0;
    paintAt (1.0f);
    EXPECT_LE (grid->rowPictures.made, made + 1);
}
