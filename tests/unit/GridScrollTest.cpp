// The grid's picture of itself while the view follows the song: a frame that moves what only
// scrolled shows, pixel for pixel, the grid painted whole, through playback, pattern changes, jumps,
// cursor moves, a selection drag, lane, theme and zoom changes, at whole and fractional pixel scales
// and at the window's opening size and a large one; a frame of a glide step paints only what came
// into view and what stays in place; and on the display, whose window the grid moves there and
// sends only what it painted, the window shows the grid as painted whole, hidden in part or uncovered.
#include "DisplayAtoms.h"
#include "GuiEvents.h"
#include "GridTestSupport.h"
#include "MessagePump.h"

#include "ui/look/ColourTheme.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

namespace grid_scroll_test
{
using namespace testing_support;

namespace
{
/** The grid sizes met: of the window at its opening size at 200 % zoom, at its opening size, and of a large window. */
const std::vector<juce::Point<int>> gridSizes { { 440, 320 }, { 920, 420 }, { 920, 667 }, { 1600, 1000 } };

/** The first pixel where `shown` is not of the same shade as `whole`, or empty. */
juce::String firstDifference (const juce::Image& shown, const juce::Image& whole)
{
    const juce::Image::BitmapData a (shown, juce::Image::BitmapData::readOnly), b (whole, juce::Image::BitmapData::readOnly);
    int differing = 0;
    juce::String first;
    for (int y = 0; y < whole.getHeight(); ++y)
    {
        if (a.pixelFormat == b.pixelFormat && std::memcmp (a.getLinePointer (y), b.getLinePointer (y), (size_t) (a.pixelStride * a.width)) == 0)
            continue;
        for (int x = 0; x < whole.getWidth(); ++x)
            if (! isSameShade (a.getPixelColour (x, y), b.getPixelColour (x, y)) && differing++ == 0)
                first << x << "," << y << ": " << a.getPixelColour (x, y).toDisplayString (true) << " shown, "
                      << b.getPixelColour (x, y).toDisplayString (true) << " whole";
    }
    return differing == 0 ? juce::String() : first + " (" + juce::String (differing) + " pixels)";
}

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
        EXPECT_EQ (firstDifference (shown, paintWholeAt (*grid, scale)), "");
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

    /** Plays through the steps, a few frames each with the view following; `frameShown` checks
        each frame. */
    void playThrough (const std::function<void (const std::string&)>& frameShown)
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
                frameShown (step.what + ", frame " + std::to_string (f));
            }
        }
    }

    /** Plays through the steps at each grid size, from the song's start, at the pixel scale. */
    void playThroughAtEachSize (float scale, const std::vector<juce::Point<int>>& sizes = gridSizes)
    {
        for (const auto size : sizes)
        {
            SCOPED_TRACE (juce::String (size.x) + " x " + juce::String (size.y) + " at " + juce::String (scale));
            setPlaying (false, 0, 0);
            grid->setViewMode (0);
            grid->setSize (size.x, size.y);
            tick();
            frame (scale);
            playThrough ([&] (const std::string& what) { expectFrameAsPaintedWhole (what, scale); });
        }
    }

    juce::Image window;
};
} // namespace

TEST_F (GridScroll, FramesThatMoveShowTheGridAsPaintedWhole)
{
    frame (1.0f);
    const auto movesBefore = inside (*grid).paintCache.getScrollPicture()->moves;
    // A row painted in place (the cursor's) shows its rounded shapes on the same pixels wherever it
    // stands: at 1600 x 1000 a bar badge moved up a few pixels once landed 5 levels off.
    playThroughAtEachSize (1.0f);
    EXPECT_GT (inside (*grid).paintCache.getScrollPicture()->moves, movesBefore) << "no frame moved the picture";
}

TEST_F (GridScroll, FramesThatMoveShowTheGridAsPaintedWholeAtTwiceThePixels)
{
    frame (2.0f);
    const auto movesBefore = inside (*grid).paintCache.getScrollPicture()->moves;
    playThroughAtEachSize (2.0f);
    EXPECT_GT (inside (*grid).paintCache.getScrollPicture()->moves, movesBefore);
}

TEST_F (GridScroll, AtAFractionalScaleTheRowsArePaintedNotMoved)
{
    for (const float scale : { 1.25f, 1.5f })
    {
        frame (scale);
        const auto movesBefore = inside (*grid).paintCache.getScrollPicture()->moves;
        playThroughAtEachSize (scale);
        EXPECT_EQ (inside (*grid).paintCache.getScrollPicture()->moves, movesBefore);
    }
}

TEST_F (GridScroll, ZoomedItsEmptyCellsAreDrawnAtThePixelsTheyAreShownIn)
{
    // Drawn in place at a scale just off 2 the placeholders are text at that size: at 2 the grid's
    // pictures of them must show the same, not a picture made at 1 and scaled up (blurred, and
    // resampled at every copy). Near the left edge the two scales place pixels alike.
    grid->setSize (440, 320);
    const auto kept = paintWholeAt (*grid, 2.0f);
    const auto inPlace = paintWholeAt (*grid, 2.002f);
    const int rowsTop = PatternEditor::headerHeight + PatternEditor::laneStripHeight + PatternEditor::columnLabelHeight + 2;
    const juce::Rectangle<int> cells (2 * 40, 2 * rowsTop, 2 * 120, 2 * 8 * PatternEditor::rowHeight);
    int differing = 0, total = 0;
    for (int y = cells.getY(); y < cells.getBottom(); ++y)
        for (int x = cells.getX(); x < cells.getRight(); ++x)
        {
            const auto a = kept.getPixelAt (x, y), b = inPlace.getPixelAt (x, y);
            const int most = juce::jmax (std::abs ((int) a.getRed() - (int) b.getRed()), std::abs ((int) a.getGreen() - (int) b.getGreen()),
                                         std::abs ((int) a.getBlue() - (int) b.getBlue()));
            differing += most > 48 ? 1 : 0;
            ++total;
        }
    EXPECT_LT (differing, total / 200) << differing << " of " << total << " pixels differ";
}

TEST_F (GridScroll, AGlideStepPaintsOnlyWhatCameIntoViewAndThePlayBand)
{
    grid->setViewMode (0);
    setPlaying (true, 0, 10);
    tick();
    frame (1.0f);
    tick();   // the row timing has begun: the next ticks glide
    frame (1.0f);

    const int top = inside (*grid).getGridTop();
    const int third = grid->getVisibleRowCount() / 3;
    for (int step = 0; step < 3; ++step)
    {
        tick();
        ASSERT_GT (inside (*grid).playRowFraction, 0);
        frame (1.0f);
        const auto& painted = inside (*grid).paintCache.getScrollPicture()->getLastPainted();
        // Rows that only scrolled, above and below the play band, were moved, not painted.
        EXPECT_FALSE (painted.containsPoint ({ 400, top + 2 }));
        EXPECT_FALSE (painted.containsPoint ({ 400, top + (third + 3) * PatternEditor::rowHeight }));
        EXPECT_TRUE (painted.containsPoint ({ 400, top + third * PatternEditor::rowHeight + 8 }));
        EXPECT_FALSE (painted.intersectsRectangle ({ 0, 0, grid->getWidth(), top }));   // the header bar stays
    }
}

namespace
{
/** The grid in a window of its own on the display, away from the window's corner, at a zoom. */
class GridScrollOnDisplay : public GridScroll
{
protected:
    ~GridScrollOnDisplay() override
    {
        cover.removeFromDesktop();
        holder.removeChildComponent (grid.get());
        holder.removeFromDesktop();
    }

    void showOnDisplay (juce::Point<int> size, float scale)
    {
        zoom = scale;
        holder.removeFromDesktop();
        grid->setBounds (margin, margin, size.x, size.y);
        grid->setTransform (juce::AffineTransform::scale (zoom));
        holder.setSize (juce::roundToInt ((float) (size.x + 2 * margin) * zoom), juce::roundToInt ((float) (size.y + 2 * margin) * zoom));
        holder.addAndMakeVisible (*grid);
        holder.setTopLeftPosition (0, 0);
        holder.addToDesktop (0);
        holder.setVisible (true);
        setPlaying (false, 0, 0);
        grid->setViewMode (0);
        tick();
        expectDisplayAsPaintedWhole ("the window shown");

        // What the display asks of a new window (its exposure) is painted before the test goes on.
        for (const auto until = juce::Time::getMillisecondCounter() + 300; juce::Time::getMillisecondCounter() < until;)
        {
            holder.getPeer()->performAnyPendingRepaintsNow();
            pumpMessages();
            juce::Thread::sleep (5);
        }
    }

    /** Covers the lower half of the grid with another window. */
    void coverLowerHalf()
    {
        const auto area = holder.getLocalArea (grid.get(), grid->getLocalBounds());
        cover.setBounds (area.withTrimmedTop (area.getHeight() / 2).translated (0, 0));
        cover.addToDesktop (0);
        cover.setVisible (true);
        cover.toFront (false);
        for (const auto until = juce::Time::getMillisecondCounter() + 300; juce::Time::getMillisecondCounter() < until;)
        {
            pumpMessages();
            juce::Thread::sleep (5);
        }
    }

    /** Sends the window its next frame and waits, at most two seconds, until the display shows the
        grid as painted whole where no other window hides it; reports the first difference left. */
    void expectDisplayAsPaintedWhole (const std::string& what)
    {
        SCOPED_TRACE (what);
        auto* peer = holder.getPeer();
        ASSERT_NE (peer, nullptr);
        const auto nativeWindow = (unsigned long) peer->getNativeHandle();
        auto whole = paintWholeAt (*grid, zoom);
        auto area = holder.getLocalArea (grid.get(), grid->getLocalBounds());
        if (cover.isOnDesktop())
        {
            whole = whole.getClippedImage (whole.getBounds().withBottom (cover.getY() - area.getY()));
            area.setBottom (cover.getY());
        }

        juce::String difference = "nothing shown";
        for (const auto until = juce::Time::getMillisecondCounter() + 2000; juce::Time::getMillisecondCounter() < until;)
        {
            peer->performAnyPendingRepaintsNow();
            pumpMessages();
            const auto pixels = windowPixels (nativeWindow, area.getX(), area.getY(), area.getWidth(), area.getHeight());
            if (pixels.size() == (size_t) (area.getWidth() * area.getHeight()))
            {
                juce::Image shown (juce::Image::ARGB, area.getWidth(), area.getHeight(), false);
                const juce::Image::BitmapData data (shown, juce::Image::BitmapData::writeOnly);
                for (int y = 0; y < area.getHeight(); ++y)
                    for (int x = 0; x < area.getWidth(); ++x)
                        reinterpret_cast<std::uint32_t*> (data.getLinePointer (y))[x] = 0xff000000u | pixels[(size_t) (y * area.getWidth() + x)];
                difference = firstDifference (shown, juce::Image (whole).createCopy());
                if (difference.isEmpty())
                    break;
            }
            juce::Thread::sleep (2);
        }
        EXPECT_EQ (difference, "");
    }

    static constexpr int margin = 9;
    float zoom = 1.0f;
    juce::Component holder;

    struct Cover : juce::Component
    {
        Cover() { setOpaque (true); }
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::orange); }
    } cover;
};
} // namespace

TEST_F (GridScrollOnDisplay, FramesMovedOnTheDisplayShowTheGridAsPaintedWhole)
{
    for (const float scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        showOnDisplay ({ juce::roundToInt (880.0f / scale), juce::roundToInt (640.0f / scale) }, scale);
        const auto movesBefore = inside (*grid).paintCache.getScrollPicture()->displayMoves;
        playThrough ([this] (const std::string& what) { expectDisplayAsPaintedWhole (what); });
        EXPECT_GT (inside (*grid).paintCache.getScrollPicture()->displayMoves, movesBefore) << "the display moved nothing";
    }
}

TEST_F (GridScrollOnDisplay, AGlideStepSendsTheWindowOnlyWhatCameIntoViewAndThePlayBand)
{
    showOnDisplay ({ 880, 640 }, 1.0f);
    setPlaying (true, 0, 10);
    tick();
    expectDisplayAsPaintedWhole ("playing");
    tick();   // the row timing has begun: the next ticks glide
    expectDisplayAsPaintedWhole ("the first glide");

    const int top = inside (*grid).getGridTop();
    const int third = grid->getVisibleRowCount() / 3;
    for (int step = 0; step < 3; ++step)
    {
        const auto movesBefore = inside (*grid).paintCache.getScrollPicture()->displayMoves;
        tick();
        ASSERT_GT (inside (*grid).playRowFraction, 0);
        expectDisplayAsPaintedWhole ("a glide step");
        EXPECT_EQ (inside (*grid).paintCache.getScrollPicture()->displayMoves, movesBefore + 1);
        const auto& sent = inside (*grid).paintCache.getScrollPicture()->getLastShown();
        EXPECT_FALSE (sent.containsPoint ({ 400, top + 2 }));
        EXPECT_FALSE (sent.containsPoint ({ 400, top + (third + 3) * PatternEditor::rowHeight }));
        EXPECT_TRUE (sent.containsPoint ({ 400, top + third * PatternEditor::rowHeight + 8 }));

        // The grid's own picture of the rows that only moved is left as it was: nothing is painted
        // that the window is not sent.
        juce::RectangleList<int> paintedNotSent (inside (*grid).paintCache.getScrollPicture()->getLastPainted());
        paintedNotSent.subtract (sent);
        EXPECT_TRUE (paintedNotSent.isEmpty()) << paintedNotSent.getBounds().toString();
    }
}

TEST_F (GridScrollOnDisplay, RowsMovedOutFromUnderAnotherWindowOrUncoveredAreShownAsTheyStandNow)
{
    showOnDisplay ({ 880, 640 }, 1.0f);
    coverLowerHalf();
    setPlaying (true, 0, 4);
    tick();
    expectDisplayAsPaintedWhole ("playing under a window");
    for (int step = 0; step < 24; ++step)
    {
        tick();
        expectDisplayAsPaintedWhole ("a step, " + std::to_string (step));
    }

    // The display moved the rows and the grid's picture kept them where they were: the half the
    // window uncovers is painted as the rows stand now.
    cover.removeFromDesktop();
    expectDisplayAsPaintedWhole ("the window above gone");
}
} // namespace grid_scroll_test
