/*
 * Exercises the waveform editor by calling its mouse, wheel and timer handlers directly and
 * checking the results through its callbacks, its getters, the internals reached with inside(), or
 * a painted image. Rig holds the shared state: frames, look and feel, and a clock that stands
 * still until a test moves it, so time limits can be checked to the millisecond. Expected frames
 * mostly come from one mapping: with 48,800 frames at zoom 1, frame = (x - 6) * 100, so x 106 is
 * frame 10000. Time has to be advanced before the event that should notice it, which wheel() and
 * tick() do themselves.
 */
#include "GuiEvents.h"
#include "WaveformEditorInternals.h"
#include "ui/look/ColourTheme.h"
#include "ui/look/QuorLookAndFeel.h"
#include "ui/sampler/QuorNoteWaveformEditor.h"

#include <gtest/gtest.h>

namespace waveform_editor_test
{
using namespace quornote;
using Editor = QuorNoteWaveformEditor;

namespace
{
using testing_support::leftButton;
// The button flag stays in each combination because a drag arrives with the button still held,
// whatever keys are added.
const juce::ModifierKeys shiftLeft (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
const juce::ModifierKeys altLeft (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
const juce::ModifierKeys altShiftLeft (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier
                                       | juce::ModifierKeys::shiftModifier);
using testing_support::rightButton;

/** A waveform editor over frames the test owns, with a clock the test moves. 500 px wide: the
    well's inner width is 488 px, so 48,800 frames make 100 frames a pixel at zoom 1. */
struct Rig
{
    // Declared before the editor, so it is destroyed after it; the editor holds a plain pointer to
    // it in between.
    QuorLookAndFeel lnf;
    // The source callback hands out a raw pointer into this vector. Emptying it is how a test
    // removes the sample.
    std::vector<float> values;
    int channels = 1;
    // Milliseconds. Starting well above zero leaves room for stamps in the past, such as the 5000
    // used for a stale playhead.
    std::uint32_t now = 10000;
    Editor editor;

    // Source and clock are installed before the first size and view update, so the first layout
    // already sees the frames and the test's time.
    explicit Rig (int frames, int w = 500, int h = 120)
    {
        values.assign ((size_t) frames, 0.0f);
        lnf.setTheme (makeThemeForIndex (0));
        editor.setLookAndFeel (&lnf);
        // The lambda captures this and reads the members at call time, so a later change to values
        // or channels shows up at the next query. Returning false means there is no sample.
        editor.setSampleSource ([this] (const float*& data, int& count, int& ch)
        {
            if (values.empty())
                return false;
            data = values.data();
            // Counts frames, not floats: 1001 floats in two channels would give 500.
            count = (int) values.size() / channels;
            ch = channels;
            return true;
        });
        inside (editor).setClock ([this] { return now; });
        editor.setSize (w, h);
        editor.updateView();
        settle();
    }

    // Runs before the members are destroyed, so the editor lets go of lnf while both still exist.
    ~Rig() { editor.setLookAndFeel (nullptr); }

    /** What painting does first: the well takes the range it draws. */
    void settle() { inside (editor).well.updatePeakCache(); }

    // A downX of -1 puts the press at x itself. The moved flag is passed separately from the
    // distance, and the default y of 40 lies in the well; tests of the overview strip pass 100.
    juce::MouseEvent at (int x, juce::ModifierKeys mods = leftButton, bool moved = false, int downX = -1, int y = 40)
    {
        return testing_support::mouseAt (editor, { x, y }, mods, 1, moved, { downX < 0 ? x : downX, y });
    }

    void click (int x, juce::ModifierKeys mods = leftButton)
    {
        editor.mouseDown (at (x, mods));
        editor.mouseUp (at (x, mods));
    }

    // Sends a single move event, so one drag yields one drag callback. The press has its own
    // modifiers, so a key can join after the gesture has begun; the release carries the same ones
    // as the move.
    void drag (int from, int to, juce::ModifierKeys downMods = leftButton, juce::ModifierKeys moveMods = leftButton)
    {
        editor.mouseDown (at (from, downMods));
        editor.mouseDrag (at (to, moveMods, true, from));
        editor.mouseUp (at (to, moveMods, true, from));
    }

    // Moves the clock 100 ms first, which clears the 60 ms limit between wheel events. A positive
    // delta zooms in, or scrolls towards the start with Shift.
    void wheel (float delta, int x = 250, juce::ModifierKeys mods = {})
    {
        now += 100;
        editor.mouseWheelMove (at (x, mods), testing_support::wheel (delta));
    }

    // Calls the timer handler by hand after moving the clock; with 0 ms the editor gets a pass in
    // which no time has gone by.
    void tick (std::uint32_t ms = 16)
    {
        now += ms;
        editor.timerCallback();
    }
};
} // namespace

TEST (WaveformEditor, ZoomStaysWithin1To512)
{
    Rig r (48800);
    for (int i = 0; i < 60; ++i)
    {
        r.wheel (1.0f);
        // Checked inside the loop so that an overshoot which is corrected one step later would
        // still fail.
        ASSERT_LE (r.editor.getZoom(), 512.0);
    }
    EXPECT_EQ (r.editor.getZoom(), 512.0);
    // Taken at the limit: a further step must not anchor the view afresh and shift it by a
    // rounding error.
    const auto start = r.editor.getViewStart();
    r.wheel (1.0f);
    r.editor.zoomIn();
    EXPECT_EQ (r.editor.getZoom(), 512.0);
    EXPECT_EQ (r.editor.getViewStart(), start) << "a step that clamps to the current zoom changes nothing";

    for (int i = 0; i < 60; ++i)
        r.wheel (-1.0f);
    EXPECT_EQ (r.editor.getZoom(), 1.0);
    // At zoom 1 the whole sample is in view, so 0 is the one start that fits.
    EXPECT_EQ (r.editor.getViewStart(), 0);
    r.editor.zoomOut();
    EXPECT_EQ (r.editor.getZoom(), 1.0);

    r.editor.zoomIn();
    EXPECT_DOUBLE_EQ (r.editor.getZoom(), 1.2);
    r.editor.zoomOut();
    EXPECT_DOUBLE_EQ (r.editor.getZoom(), 1.0);
}

// The interval runs from the last accepted event. With one accepted at 10100, 10130 is dropped,
// and 10160 passes because it is 60 ms after 10100, although just 30 ms after the dropped one.
// Exactly 60 ms is enough.
TEST (WaveformEditor, WheelEventsCloserThan60MsAreDropped)
{
    Rig r (48800);
    r.wheel (1.0f);
    const double once = r.editor.getZoom();
    r.now += 30;
    // Calls the handler directly, since Rig::wheel would add 100 ms and hide the limit.
    r.editor.mouseWheelMove (r.at (250), testing_support::wheel (1.0f));
    EXPECT_EQ (r.editor.getZoom(), once);
    r.now += 30;
    r.editor.mouseWheelMove (r.at (250), testing_support::wheel (1.0f));
    EXPECT_GT (r.editor.getZoom(), once);
}

TEST (WaveformEditor, ZoomKeepsTheFrameUnderTheMouse)
{
    // Both ends of the inner width, 6 and 494, are included: there the anchor coincides with the
    // limits of the view.
    for (int x : { 6, 100, 256, 494 })
    {
        Rig r (48800);
        // Taken once before the loop, so rounding errors that add up over five steps would exceed
        // the tolerance of one frame.
        const int before = inside (r.editor).frameAtX (x);
        for (int i = 0; i < 5; ++i)
        {
            r.wheel (1.0f, x);
            EXPECT_NEAR (inside (r.editor).frameAtX (x), before, 1) << "x " << x << " step " << i;
        }
    }
}

TEST (WaveformEditor, ShiftWheelScrollsByATenthOfTheView)
{
    Rig r (48800);
    // Anchored at the left inner edge, so the view starts at 0 and shows 48800 / 4 = 12200 frames;
    // a tenth is 1220.
    r.editor.zoomAround (6, 4.0);
    EXPECT_EQ (inside (r.editor).getVisibleFrames(), 12200);
    r.wheel (-1.0f, 250, juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (r.editor.getViewStart(), 1220);
    r.wheel (1.0f, 250, juce::ModifierKeys::shiftModifier);
    // The step before has already returned to 0; this one would lead to -1220.
    r.wheel (1.0f, 250, juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (r.editor.getViewStart(), 0) << "clamped at the start";
}

TEST (WaveformEditor, PlainClickAuditionsAndKnowsWhenItIsPastTheLoopEnd)
{
    Rig r (48800);
    r.editor.setLoopMarkers (1, 1000, 20000);
    std::vector<std::pair<int, bool>> auditions;
    int released = 0;
    r.editor.onAuditionFrom = [&] (int f, bool past) { auditions.push_back ({ f, past }); };
    r.editor.onMouseReleased = [&] { ++released; };

    // x 300 is frame 29400, beyond the loop end of 20000; x 100 is frame 9400, inside the loop.
    r.click (300);
    r.click (100);
    ASSERT_EQ (auditions.size(), 2u);
    EXPECT_EQ (auditions[0], std::make_pair (29400, true));
    EXPECT_EQ (auditions[1], std::make_pair (9400, false));
    EXPECT_EQ (released, 2);

    // Type 0 switches the loop off while its points stay set, so the flag must depend on the type
    // as well as on the end point.
    r.editor.setLoopMarkers (0, 1000, 20000);
    r.click (300);
    EXPECT_EQ (auditions.back(), std::make_pair (29400, false)) << "no loop, nothing to be past";
}

TEST (WaveformEditor, ClickThatMovesSelectsAndDoesNotAudition)
{
    Rig r (48800);
    int auditions = 0;
    std::vector<std::pair<int, int>> drags, commits;
    r.editor.onAuditionFrom = [&] (int, bool) { ++auditions; };
    r.editor.onSelectionDrag = [&] (int a, int b) { drags.push_back ({ a, b }); };
    r.editor.onSelectionCommit = [&] (int a, int b) { commits.push_back ({ a, b }); };

    // Dragged leftwards: the press at frame 14400 becomes the end and the release at 9400 the
    // start, so listeners get the pair in ascending order.
    r.drag (150, 100);
    EXPECT_EQ (auditions, 0);
    ASSERT_EQ (drags.size(), 1u);
    EXPECT_EQ (drags[0], std::make_pair (9400, 14400));
    ASSERT_EQ (commits.size(), 1u);
    EXPECT_EQ (commits[0], std::make_pair (9400, 14400));
    EXPECT_TRUE (inside (r.editor).isSelectionValid());
    // The well keeps its own copy of the selection for drawing, which has to follow the editor's.
    EXPECT_TRUE (inside (r.editor).well.selValid);

    int cleared = 0;
    r.editor.onSelectionCleared = [&] { ++cleared; };
    // x 400 is far from the selection's edges at 100 and 150, so this press does not grab one of
    // them.
    r.click (400);
    EXPECT_EQ (cleared, 1) << "a plain click drops the selection";
    EXPECT_FALSE (inside (r.editor).isSelectionValid());
    EXPECT_EQ (auditions, 1);
}

TEST (WaveformEditor, DragSelectionsOfOneToThreeFramesAreDropped)
{
    // 100 frames over 488 px: about 4.9 px a frame.
    const struct { int toX, start, end; bool kept; } cases[] = {
        { 7, 0, 1, false }, { 16, 0, 2, false }, { 21, 0, 3, false }, { 26, 0, 4, true }, { 60, 0, 11, true },
    };
    // Worked at 4.88 px a frame: x 26 gives 20 / 4.88 = 4.1, so frame 4, the shortest that is
    // kept. x 7 falls in frame 0, yet the end reads 1, because a running drag spans at least one
    // frame.
    for (const auto& c : cases)
    {
        Rig r (100);
        int cleared = 0;
        std::vector<std::pair<int, int>> commits;
        r.editor.onSelectionCleared = [&] { ++cleared; };
        r.editor.onSelectionCommit = [&] (int a, int b) { commits.push_back ({ a, b }); };
        // Press, move and release are sent one by one, as the short selection must be visible
        // during the drag and is dropped at the release.
        r.editor.mouseDown (r.at (6));
        r.editor.mouseDrag (r.at (c.toX, leftButton, true, 6));
        EXPECT_EQ (inside (r.editor).getSelectionStart(), c.start) << c.toX;
        EXPECT_EQ (inside (r.editor).getSelectionEnd(), c.end) << c.toX;
        r.editor.mouseUp (r.at (c.toX, leftButton, true, 6));
        // A release reports either a commit or a clear, not both.
        EXPECT_EQ (cleared, c.kept ? 0 : 1) << c.toX;
        EXPECT_EQ (commits.size(), c.kept ? 1u : 0u) << c.toX;
        EXPECT_EQ (inside (r.editor).isSelectionValid(), c.kept) << c.toX;
    }
}

TEST (WaveformEditor, ShortAltLoopIsNotCommittedThoughItsDragsWereReported)
{
    // x 21 makes a loop of three frames and x 26 one of four, the same limit as for selections.
    for (const auto& [toX, commit] : { std::pair { 21, false }, std::pair { 26, true } })
    {
        Rig r (100);
        int starts = 0;
        std::vector<std::pair<int, int>> drags, commits;
        r.editor.onLoopGestureStart = [&] { ++starts; };
        r.editor.onLoopDrawDrag = [&] (int a, int b) { drags.push_back ({ a, b }); };
        r.editor.onLoopDrawCommit = [&] (int a, int b) { commits.push_back ({ a, b }); };
        r.drag (6, toX, altLeft, altLeft);
        // The gesture start and the drag are reported for the short loop too, so a listener can
        // see a gesture that ends without a commit.
        EXPECT_EQ (starts, 1);
        ASSERT_EQ (drags.size(), 1u);
        EXPECT_EQ (commits.size(), commit ? 1u : 0u) << toX;
        if (commit)
        {
            EXPECT_EQ (commits[0], std::make_pair (0, 4));
        }
    }
}

TEST (WaveformEditor, EdgeDragStopsOneFrameBeforeTheOtherEdge)
{
    Rig r (48800);
    std::vector<std::pair<int, int>> commits;
    r.editor.onSelectionCommit = [&] (int a, int b) { commits.push_back ({ a, b }); };

    r.editor.setSelection (true, 10000, 20000);   // edges at x 106 and 206
    // x 300 is frame 29400, past the end at 20000. The start stops at 19999 instead of swapping
    // places with the end.
    r.drag (106, 300);
    ASSERT_EQ (commits.size(), 1u);
    EXPECT_EQ (commits.back(), std::make_pair (19999, 20000));

    // Set again because the first drag left a selection of one frame. The end is then pulled to x
    // 50, frame 4400, and stops at 10001.
    r.editor.setSelection (true, 10000, 20000);
    r.drag (206, 50);
    EXPECT_EQ (commits.back(), std::make_pair (10000, 10001));
}

// With Shift the distance from the press counts for a tenth: 216 - 206 = 10 px acts as 1 px, or
// 100 frames, giving 20100. Without it x 216 would be 21000.
TEST (WaveformEditor, ShiftMakesTenPixelsMoveAsFarAsOne)
{
    // The marker, an edge and an Alt loop's end: each with and without Shift.
    auto markerFrame = [] (int toX, juce::ModifierKeys mods)
    {
        Rig r (48800);
        r.editor.setLoopMarkers (1, 10000, 20000);
        // Stays -1 if the callback never fires, which no expected value matches.
        int frame = -1;
        r.editor.onLoopMarkerDrag = [&] (bool isStart, int f) { EXPECT_FALSE (isStart); frame = f; };
        r.editor.mouseDown (r.at (206));
        // The press came without Shift, so fine control is read from the move event.
        r.editor.mouseDrag (r.at (toX, mods, true, 206));
        return frame;
    };
    auto edgeFrame = [] (int toX, juce::ModifierKeys mods)
    {
        Rig r (48800);
        r.editor.setSelection (true, 10000, 20000);
        int frame = -1;
        r.editor.onSelectionDrag = [&] (int, int b) { frame = b; };
        r.editor.mouseDown (r.at (206));
        r.editor.mouseDrag (r.at (toX, mods, true, 206));
        return frame;
    };
    auto loopEndFrame = [] (int toX, juce::ModifierKeys mods)
    {
        Rig r (48800);
        int frame = -1;
        r.editor.onLoopDrawDrag = [&] (int, int b) { frame = b; };
        // No markers or selection are set here, so the Alt press at frame 20000 begins a new loop
        // and the move places its end.
        r.editor.mouseDown (r.at (206, altLeft));
        r.editor.mouseDrag (r.at (toX, mods, true, 206));
        return frame;
    };

    EXPECT_EQ (markerFrame (207, leftButton), 20100);
    EXPECT_EQ (markerFrame (216, shiftLeft), 20100);
    EXPECT_EQ (edgeFrame (207, leftButton), 20100);
    EXPECT_EQ (edgeFrame (216, shiftLeft), 20100);
    EXPECT_EQ (loopEndFrame (207, altLeft), 20100);
    EXPECT_EQ (loopEndFrame (216, altShiftLeft), 20100);
}

TEST (WaveformEditor, MarkerDragCommitsOnlyWhenItMoved)
{
    Rig r (48800);
    r.editor.setLoopMarkers (1, 10000, 20000);
    int starts = 0;
    std::vector<std::tuple<bool, int, bool>> commits;
    r.editor.onLoopGestureStart = [&] { ++starts; };
    r.editor.onLoopMarkerCommit = [&] (bool s, int f, bool snap) { commits.push_back ({ s, f, snap }); };

    // Pressing the marker announces a gesture even if nothing moves, so a start without a commit
    // is normal.
    r.click (106);
    EXPECT_EQ (starts, 1);
    EXPECT_TRUE (commits.empty());

    // Alt joins after the press and the gesture remains a marker drag; x 56 is frame 5000.
    r.drag (106, 56, leftButton, altLeft);
    ASSERT_EQ (commits.size(), 1u);
    EXPECT_EQ (commits[0], std::make_tuple (true, 5000, true)) << "Alt at release asks for a zero crossing";
}

TEST (WaveformEditor, RightClickReportsTheFrameAndScreenPoint)
{
    Rig r (48800);
    // Differs from -1, the answer for a place without a frame, so a callback that never came can
    // be told from one that found nothing.
    int frame = -2;
    r.editor.onContextMenu = [&] (int f, juce::Point<int>) { frame = f; };
    int auditions = 0;
    r.editor.onAuditionFrom = [&] (int, bool) { ++auditions; };
    r.click (106, rightButton);
    EXPECT_EQ (frame, 10000);
    EXPECT_EQ (auditions, 0);
}

TEST (WaveformEditor, OverviewStripExistsOnlyWhileZoomedIn)
{
    Rig r (48800);
    EXPECT_TRUE (inside (r.editor).getOverviewBounds().isEmpty());
    EXPECT_EQ (inside (r.editor).well.getHeight(), 120);

    // The strip takes 24 px of the height and the gap 3, leaving 120 - 27 = 93 for the well. At
    // zoom 2 the window is half of 488, or 244 px.
    r.editor.zoomAround (6, 2.0);
    EXPECT_EQ (inside (r.editor).getOverviewBounds(), juce::Rectangle<int> (6, 96, 488, 24));
    EXPECT_EQ (inside (r.editor).well.getHeight(), 93) << "3 px gap above the strip";
    EXPECT_EQ (inside (r.editor).getOverviewWindow(), juce::Rectangle<int> (6, 96, 244, 24));

    r.editor.mouseDoubleClick (r.at (250));
    EXPECT_EQ (r.editor.getZoom(), 2.0) << "a double-click in the waveform does nothing";

    // A press in the strip beside the window centres the window there; then it pans with the mouse.
    r.editor.mouseDown (r.at (300, leftButton, false, -1, 100));
    EXPECT_EQ (inside (r.editor).getOverviewWindow().getCentreX(), 300);
    EXPECT_EQ (r.editor.getViewStart(), 17200);
    // Moving on by 194 px would put the start at 36600; the last start that fills the view is
    // 48800 - 24400 = 24400.
    r.editor.mouseDrag (r.at (494, leftButton, true, 300, 100));
    EXPECT_EQ (r.editor.getViewStart(), 24400) << "the window stops at the end";
    r.editor.mouseUp (r.at (494, leftButton, true, 300, 100));

    r.editor.mouseDoubleClick (r.at (300, leftButton, false, -1, 100));
    EXPECT_EQ (r.editor.getZoom(), 1.0);
    EXPECT_TRUE (inside (r.editor).getOverviewBounds().isEmpty());
}

TEST (WaveformEditor, OverviewEdgeDragZooms)
{
    Rig r (48800);
    r.editor.zoomAround (6, 2.0);   // window 6..250
    r.editor.mouseDown (r.at (250, leftButton, false, -1, 100));
    // The left edge stays put, so the window becomes 128 - 6 = 122 px wide, a quarter of 488,
    // hence zoom 4 and a start of 0.
    r.editor.mouseDrag (r.at (128, leftButton, true, 250, 100));
    EXPECT_NEAR (r.editor.getZoom(), 4.0, 0.01) << "the right edge pulled to a quarter";
    EXPECT_EQ (r.editor.getViewStart(), 0);
}

TEST (WaveformEditor, TooltipsByPlace)
{
    Rig r (48800);
    r.editor.setLoopMarkers (1, 10000, 20000);   // x 106 and 206
    r.editor.setSelection (true, 30000, 40000);  // x 306 and 406
    const struct { int x, y; const char* text; } cases[] = {
        { 100, 40, "Loop start (L)\n\nDrag to move the loop start; hold Shift for fine control." },
        { 213, 40, "Loop end (R)\n\nDrag to move the loop end; hold Shift for fine control." },
        { 403, 40, "Selection edge\n\nDrag to resize the selection; hold Shift for fine control." },
        { 250, 40, "Waveform\n\nClick: play from here\nDrag: select a range\nAlt drag: draw a loop\n"
                   "Right click: loop and Send-to-Grid menu\nScroll: zoom" },
        { 250, 2, "" },
        { 2, 40, "" },
    };
    // The points beside markers and edges are 3 to 7 px away from them, so the tooltips must
    // respond within a grab distance. The last two lie outside the inner area and get no text.
    for (const auto& c : cases)
        EXPECT_EQ (inside (r.editor).getTooltipAt ({ c.x, c.y }), c.text) << c.x << "," << c.y;

    // Zooming in makes the strip appear, and y 110 now falls in it instead of in the well.
    r.editor.zoomAround (250, 2.0);
    EXPECT_EQ (inside (r.editor).getTooltipAt ({ 250, 110 }),
               "Overview\n\nDrag the window to pan; drag its edges to zoom. Double-click to fit the whole sample.");

    r.editor.mouseDown (r.at (250));
    EXPECT_NE (inside (r.editor).getTooltipAt ({ 250, 40 }), "") << "a press is not a drag yet";
    r.editor.mouseDrag (r.at (300, leftButton, true, 250));
    EXPECT_EQ (inside (r.editor).getTooltipAt ({ 250, 40 }), "") << "silent during a drag";
}

TEST (WaveformEditor, HudFollowsTheMouseAndExpandsAfterHalfASecond)
{
    Rig r (100000);
    r.editor.getHudInfo = [] { return Editor::HudInfo { true, 44100.0, false }; };
    r.editor.mouseMove (r.at (400));
    ASSERT_TRUE (inside (r.editor).isHudActive());
    EXPECT_EQ (inside (r.editor).getHoverFrame(), inside (r.editor).frameAtX (400));
    EXPECT_EQ (inside (r.editor).getTooltipAt ({ 400, 40 }), "") << "no tooltip over the HUD";

    // The wait counts from the mouse move at 10000. At 10400 the card is still closed, and the
    // tick at 10500 makes the first step.
    r.tick (400);
    EXPECT_EQ (inside (r.editor).getHudExpansion(), 0.0f);
    const auto collapsed = inside (r.editor).getHudCardBounds();
    r.tick (100);
    EXPECT_NEAR (inside (r.editor).getHudExpansion(), 0.104166664f, 1e-6f);
    // Ten steps of about 0.104 already pass 1, so twelve more ticks leave a margin and show that
    // the value stops at exactly 1.
    for (int i = 0; i < 12; ++i)
        r.tick();
    EXPECT_EQ (inside (r.editor).getHudExpansion(), 1.0f);
    EXPECT_GT (inside (r.editor).getHudCardBounds().getHeight(), collapsed.getHeight());

    // One pixel is enough to count as a new spot.
    r.editor.mouseMove (r.at (401));
    r.tick();
    EXPECT_LT (inside (r.editor).getHudExpansion(), 1.0f) << "a new spot starts the wait again";

    r.editor.mouseExit (r.at (401));
    EXPECT_FALSE (inside (r.editor).isHudActive());
    EXPECT_TRUE (inside (r.editor).getHudCardBounds().isEmpty());
}

TEST (WaveformEditor, HudCardFlipsLeftNearTheRightEdgeAndStaysInside)
{
    Rig r (100000);
    r.editor.getHudInfo = [] { return Editor::HudInfo { true, 44100.0, false }; };
    r.editor.mouseMove (r.at (60));
    EXPECT_EQ (inside (r.editor).getHudCardBounds().getX(), 76) << "right of the cursor";
    // The card sits 16 px from the cursor. On the right it would begin at 496 of 500, so it has to
    // go to the left.
    r.editor.mouseMove (r.at (480));
    EXPECT_LT (inside (r.editor).getHudCardBounds().getRight(), 480) << "left of the cursor near the edge";

    // At 90 px there is little room on either side of the cursor, so the left limit of 8 px has to
    // hold wherever the mouse is.
    Rig narrow (100000, 90);
    narrow.editor.getHudInfo = r.editor.getHudInfo;
    for (int x : { 10, 45, 80 })
    {
        narrow.editor.mouseMove (narrow.at (x));
        EXPECT_GE (inside (narrow.editor).getHudCardBounds().getX(), 8) << x;
    }

    r.editor.getHudInfo = [] { return Editor::HudInfo { false, 44100.0, false }; };
    r.editor.mouseMove (r.at (200));
    EXPECT_FALSE (inside (r.editor).isHudActive()) << "switched off in the settings";
}

TEST (WaveformEditor, PlayheadsAreClampedExtrapolatedAndAtMostFour)
{
    Rig r (48800);
    Editor::PlayheadSample report;
    report.count = 7;
    report.rate = 1000.0;
    report.positions[0] = 100;      report.stamps[0] = 10000;
    report.positions[1] = 900000;   report.stamps[1] = 10000;
    report.positions[2] = -1;
    report.positions[3] = 300;      report.stamps[3] = 5000;   // too old to move on
    report.notes[0] = 60;
    r.editor.getPlayheads = [&] { return report; };
    // The tick brings the clock to 10500, so the first playhead is 500 ms old and moves from 100
    // to 600. The fourth is 5500 ms old and stays at 300 instead of jumping to 5800.
    r.now = 10000;
    r.tick (500);

    // A reference to the editor's own record, so the check after the next tick sees the updated
    // count.
    const auto& o = inside (r.editor).playheads;
    EXPECT_EQ (o.count, 4);
    EXPECT_EQ (o.positions[0], 600) << "moved on by half a second at 1000 frames a second";
    EXPECT_EQ (o.positions[1], 48799) << "past the end sits on the last frame";
    // -1 marks an unused slot; it is neither moved on nor clamped to frame 0.
    EXPECT_EQ (o.positions[2], -1);
    EXPECT_EQ (o.positions[3], 300);
    EXPECT_EQ (o.notes[0], 60);

    report.count = 0;
    r.tick();
    EXPECT_EQ (o.count, 0);
}

TEST (WaveformEditor, PlayheadsTakeTheirNotesColour)
{
    Rig r (48800);
    Editor::PlayheadSample report;
    report.count = 2;
    // The half pixel centres the line on one column, so the pixel holds the pure colour and can be
    // compared exactly.
    report.positions[0] = 10050;    // x 106.5: the line fills pixel 106
    report.positions[1] = 30050;    // x 306.5
    // 255 carries no note colour and falls back to the theme's. For 64 the hue comes from 64 mod
    // 12 = 4, so octaves share a colour.
    report.notes[0] = 255;
    report.notes[1] = 64;           // E: hue 4/12
    r.editor.getPlayheads = [&] { return report; };
    r.tick();
    const auto image = testing_support::paintToImage (r.editor);
    EXPECT_EQ (image.getPixelAt (106, 60), r.lnf.findColour (QuorColourId::playhead));
    EXPECT_EQ (image.getPixelAt (306, 60), juce::Colour::fromHSV (4.0f / 12.0f, 0.55f, 0.98f, 1.0f));
}

TEST (WaveformEditor, OffsetMarkerGlidesToItsTargetAndFades)
{
    Rig r (48800);
    Editor::MarkerInfo info { true, 1000, 'O' };
    r.editor.getMarkerInfo = [&] { return info; };
    r.tick();
    // The first appearance is placed straight on the target; gliding begins with later changes.
    EXPECT_EQ (inside (r.editor).getMarkerShown(), 1000);
    EXPECT_EQ (inside (r.editor).getMarkerLetter(), 'O');
    for (int i = 0; i < 6; ++i)
        r.tick();
    EXPECT_GT (inside (r.editor).getMarkerAlpha(), 0.999f);

    info.frame = 2000;
    // Lets the editor notice the new target at the current time, so the next 60 ms are half of the
    // 120 ms glide: 1 - 0.5 * 0.5 = 0.75, or frame 1750.
    r.tick (0);
    r.tick (60);
    EXPECT_EQ (inside (r.editor).getMarkerShown(), 1750) << "ease-out: three quarters of the way at half time";
    r.tick (60);
    EXPECT_EQ (inside (r.editor).getMarkerShown(), 2000);

    info.valid = false;
    r.tick();
    // The marker stops counting as visible at once, while its alpha falls by a sixth a tick, so
    // drawing has to go by the alpha.
    EXPECT_FALSE (inside (r.editor).isMarkerVisible());
    EXPECT_NEAR (inside (r.editor).getMarkerAlpha(), 1.0f - 0.16666666f, 1e-5f);
}

TEST (WaveformEditor, TimerTakesTheOwnersSelectionOutsideDrags)
{
    Rig r (48800);
    Editor::SelectionSample owner { true, 100, 500 };
    r.editor.getSelection = [&] { return owner; };
    r.tick();
    EXPECT_TRUE (inside (r.editor).isSelectionValid());
    EXPECT_EQ (inside (r.editor).well.selStart, 100);

    owner = { true, 500, 500 };
    r.tick();
    EXPECT_FALSE (inside (r.editor).isSelectionValid()) << "start not below end is no selection";
    EXPECT_EQ (inside (r.editor).getSelectionStart(), -1);

    // The owner offers a valid selection again, so a timer that took it during the drag would show
    // 100 instead of 24400.
    owner = { true, 100, 500 };
    r.editor.mouseDown (r.at (250));
    r.editor.mouseDrag (r.at (300, leftButton, true, 250));
    r.tick();
    EXPECT_EQ (inside (r.editor).getSelectionStart(), 24400) << "the drag rules while it lasts";
}

TEST (WaveformEditor, WithoutSampleDataNothingAnswers)
{
    Rig r (48800);
    // clear() keeps the vector's memory, so here the editor is told of the change by the next
    // call; RemovedSampleIsNotReadAgain covers the case without that call.
    r.values.clear();
    r.editor.invalidateWaveform();
    r.editor.getHudInfo = [] { return Editor::HudInfo { true, 44100.0, false }; };
    int calls = 0;
    r.editor.onAuditionFrom = [&] (int, bool) { ++calls; };
    r.editor.onSelectionDrag = [&] (int, int) { ++calls; };
    r.editor.onLoopDrawDrag = [&] (int, int) { ++calls; };

    EXPECT_EQ (inside (r.editor).getNumFrames(), 0);
    EXPECT_EQ (inside (r.editor).frameAtX (100), -1);
    r.editor.mouseMove (r.at (100));
    EXPECT_FALSE (inside (r.editor).isHudActive());
    EXPECT_EQ (inside (r.editor).getTooltipAt ({ 100, 40 }), "");
    r.wheel (1.0f);
    EXPECT_EQ (r.editor.getZoom(), 1.0);
    r.click (100);
    r.drag (100, 200);
    // All three gestures, click, selection and Alt loop, must end before their callback, as there
    // is no frame to report.
    r.drag (100, 200, altLeft, altLeft);
    EXPECT_EQ (calls, 0);

    // And the painted well falls back to its centre line, without reading the dropped frames.
    const auto image = testing_support::paintToImage (r.editor);
    EXPECT_TRUE (inside (r.editor).well.getPeaks().empty());
    // Row 60 is the middle of the 120 px well, so it shows the line and row 50 the background.
    EXPECT_NE (image.getPixelAt (100, 60), image.getPixelAt (100, 50));
}

TEST (WaveformEditor, RemovedSampleIsNotReadAgain)
{
    Rig r (200000);
    // Zoomed in so that the overview is painted as well; both views then have to notice the
    // removal.
    r.editor.zoomAround (250, 3.0);
    (void) testing_support::paintToImage (r.editor);   // well and overview hold the sample's pointer
    EXPECT_FALSE (inside (r.editor).well.getPeaks().empty());

    r.values = {};   // freed: the provider now reports no sample
    // Emptying a vector may keep its memory; this asks for it to be released, so a leftover
    // pointer would no longer refer to live frames.
    r.values.shrink_to_fit();
    // No invalidateWaveform() comes first: painting itself has to ask the source again before it
    // reads.
    const auto image = testing_support::paintToImage (r.editor);
    EXPECT_TRUE (inside (r.editor).well.getPeaks().empty());
    EXPECT_EQ (inside (r.editor).getNumFrames(), 0);
    r.tick();
}

TEST (WaveformEditor, OverviewOfALongSampleShowsItsFirstAndLastFrame)
{
    // Gives about 418.8 frames a pixel in the overview, not a whole number, so columns of a
    // rounded width would miss the end or run past it. With silence in between, the two set frames
    // show in the outer columns alone.
    Rig r (1000000, 2400, 150);
    r.values.front() = 1.0f;
    r.values.back() = 1.0f;
    r.editor.zoomAround (1200, 2.0);   // the window sits in the middle, away from both ends
    const auto strip = inside (r.editor).getOverviewBounds();
    ASSERT_FALSE (strip.isEmpty());
    // Keeps the window clear of the first column and of the one 100 px further on, so its shading
    // cannot cause the difference in colour.
    ASSERT_GT (inside (r.editor).getOverviewWindow().getX(), 300);

    const auto image = testing_support::paintToImage (r.editor);
    // Two pixels below the top, where just a peak near full scale reaches.
    const int y = strip.getY() + 2;
    const int last = strip.getRight() - 1;
    EXPECT_NE (image.getPixelAt (strip.getX(), y), image.getPixelAt (strip.getX() + 100, y)) << "first column";
    EXPECT_NE (image.getPixelAt (last, y), image.getPixelAt (last - 100, y)) << "last column";

    const auto& peaks = inside (r.editor).well.getPeaks();
    ASSERT_FALSE (peaks.empty());
    // Half of the million frames is in view at zoom 2; the range drawn must end exactly where the
    // view does.
    EXPECT_EQ (inside (r.editor).well.drawnStart + inside (r.editor).well.drawnCount, (int) r.editor.getViewStart() + 500000);
}
} // namespace waveform_editor_test
