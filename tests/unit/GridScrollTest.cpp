// The grid's picture of itself while the view follows the song: a frame that moves what only
// scrolled shows, pixel for pixel, the grid painted whole, through playback, pattern changes, jumps,
// cursor moves, a selection drag, lane, theme and zoom changes, at whole and fractional pixel scales;
// and a frame of a glide step paints only what came into view and what stays in place.
#include "GuiEvents.h"
#include "GridTestSupport.h"

#include "ui/look/ColourTheme.h"

#include <functional>

using namespace testing_support;

namespace
{
class GridScroll : public GridFixture
{
protected:
    GridScroll()
    {
        addRowsOfEveryKind (inside (processor).song);
        grid->setSize (920, 420);
    }

    /** A frame as the window shows it: the grid's picture brought up to date and drawn. */
    juce::Image frame (float scale)
    {
        const int w = juce::roundToInt (grid->getWidth() * scale), h = juce::roundToInt (grid->getHeight() * scale);
        if (window.getWidth() != w || window.getHeight() != h)
            window = juce::Image (juce::Image::ARGB, w, h, true);
        juce::Graphics g (window);
        g.addTransform (juce::AffineTransform::scale (scale));
        grid->getCachedComponentImage()->paint (g);
        return window;
    }

    /** The next frame against the grid painted whole; the first differing pixel when they differ. */
    void expectFrameAsPaintedWhole (const std::string& what, float scale)
    {
        SCOPED_TRACE (what);
        const auto shown = frame (scale);
        const auto whole = paintWholeAt (*grid, scale);
        int differing = 0;
        juce::String first;
        for (int y = 0; y < whole.getHeight(); ++y)
            for (int x = 0; x < whole.getWidth(); ++x)
                if (! isSameShade (shown.getPixelAt (x, y), whole.getPixelAt (x, y)) && differing++ == 0)
                    first << x << "," << y << ": " << shown.getPixelAt (x, y).toDisplayString (true) << " shown, "
                          << whole.getPixelAt (x, y).toDisplayString (true) << " whole";
        EXPECT_EQ (differing, 0) << "first at " << first;
    }

    void dragSelection (juce::Point<int> from, juce::Point<int> to)
    {
        grid->mouseDown (mouseAt (*grid, from, leftButton));
        grid->mouseDrag (mouseAt (*grid, to, leftButton, 1, true, from));
    }

    struct Step
    {
        std::string what;
        std::function<void()> act;
    };

    /** Plays through the steps, a few frames each with the view following, at the pixel scale. */
    void playThrough (float scale)
    {
        const auto rowAt = [this] (int slot, int row) { setPlaying (true, slot, row); };
        const std::vector<Step> steps {
            { "cinema: the song starts", [&] { grid->setViewMode (0); rowAt (0, 3); } },
            { "the next row", [&] { rowAt (0, 4); } },
            { "two rows on", [&] { rowAt (0, 6); } },
            { "the edit cursor moves", [&] { press (named (juce::KeyPress::downKey)); } },
            { "a selection dragged while playing", [&] { dragSelection ({ 120, 150 }, { 300, 190 }); } },
            { "the drag ends", [&] { grid->mouseUp (mouseAt (*grid, { 300, 190 }, {}, 1, true, { 120, 150 })); } },
            { "a jump far ahead", [&] { rowAt (0, 50); } },
            { "the last rows, the next pattern below", [&] { rowAt (0, 62); } },
            { "the next pattern", [&] { rowAt (1, 0); } },
            { "its next row", [&] { rowAt (1, 1); } },
            { "a lane added", [&] { grid->addLane (0); } },
            { "another theme", [&] { lnf.setTheme (quornote::makeThemeForIndex (3)); grid->sendLookAndFeelChange(); } },
            { "a jump back", [&] { rowAt (0, 20); } },
            { "edit mode on", [&] { grid->setEditMode (true); grid->repaint(); } },
            { "classic, following", [&] { grid->setViewMode (1); rowAt (0, 30); } },
            { "classic, the next row", [&] { rowAt (0, 31); } },
            { "classic, a row further", [&] { rowAt (0, 32); } },
            { "the song stops", [&] { setPlaying (false, 0, 32); } },
        };

        for (const auto& step : steps)
        {
            step.act();
            for (int f = 0; f < 4; ++f)
            {
                tick();
                expectFrameAsPaintedWhole (step.what + ", frame " + std::to_string (f), scale);
            }
        }
    }

    juce::Image window;
};
} // namespace

TEST_F (GridScroll, FramesThatMoveShowTheGridAsPaintedWhole)
{
    frame (1.0f);
    const auto movesBefore = inside (*grid).scrollCache->moves;
    playThrough (1.0f);
    EXPECT_GT (inside (*grid).scrollCache->moves, movesBefore) << "no frame moved the picture";
}

TEST_F (GridScroll, FramesThatMoveShowTheGridAsPaintedWholeAtTwiceThePixels)
{
    frame (2.0f);
    const auto movesBefore = inside (*grid).scrollCache->moves;
    playThrough (2.0f);
    EXPECT_GT (inside (*grid).scrollCache->moves, movesBefore);
}

TEST_F (GridScroll, AtAFractionalScaleTheRowsArePaintedNotMoved)
{
    frame (1.25f);
    const auto movesBefore = inside (*grid).scrollCache->moves;
    playThrough (1.25f);
    EXPECT_EQ (inside (*grid).scrollCache->moves, movesBefore);
}

TEST_F (GridScroll, AGlideStepPaintsOnlyWhatCameIntoViewAndThePlayBand)
{
    grid->setViewMode (0);
    setPlaying (true, 0, 10);
    tick();
    frame (1.0f);
    tick();   // the row timing has begun: the next ticks glide
    frame (1.0f);

    const int top = grid->getGridTop();
    const int third = grid->getVisibleRowCount() / 3;
    for (int step = 0; step < 3; ++step)
    {
        tick();
        ASSERT_GT (inside (*grid).playRowFraction, 0);
        frame (1.0f);
        const auto& painted = inside (*grid).scrollCache->getLastPainted();
        // Rows that only scrolled, above and below the play band, were moved, not painted.
        EXPECT_FALSE (painted.containsPoint ({ 400, top + 2 }));
        EXPECT_FALSE (painted.containsPoint ({ 400, top + (third + 3) * PatternEditor::rowHeight }));
        EXPECT_TRUE (painted.containsPoint ({ 400, top + third * PatternEditor::rowHeight + 8 }));
    }
}
