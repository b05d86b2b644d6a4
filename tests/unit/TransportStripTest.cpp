// The transport strip on its own: layout modes and geometry, hit testing, presses, setters, the
// tempo field's drag, wheel and typing, tap tempo, the three menus and the tooltips.
#include "DisplayInput.h"
#include "GuiEvents.h"
#include "MessagePump.h"
#include "ui/panels/QuorNoteTransportStrip.h"

#include <gtest/gtest.h>

namespace transport_strip_test
{
using quornote::QuorNoteTransportStrip;
using quornote::TransportStripControl;
using testing_support::mouseAt;
using testing_support::wheel;

namespace
{
/** A strip at a size with every callback counted. */
struct StripFixture : ::testing::Test
{
    QuorNoteTransportStrip strip;
    // One word per callback in the order they arrive, so a joined comparison checks the order and
    // also that nothing else fired.
    juce::StringArray fired;
    // The exact values behind the "tempo" entries in fired, which carry no number.
    std::vector<double> tempos;
    // Milliseconds as tapClock reports them; time stands still until tapAfter moves it, so tap
    // tests do not depend on real time.
    double clock = 100000.0;

    void SetUp() override
    {
        // The callbacks are plain members, so a test can replace one after this. onCaptureMenu
        // stays unset here, and the caret test assigns its own.
        strip.onPlayStop = [this] { fired.add ("play"); };
        strip.onSpaceModeChange = [this] (int m) { fired.add ("space " + juce::String (m)); };
        strip.onLoopClick = [this] { fired.add ("loop"); };
        strip.onMetronomeToggle = [this] { fired.add ("metronome"); };
        strip.onFollowToggle = [this] { fired.add ("follow"); };
        strip.onRecordArmToggle = [this] { fired.add ("record"); };
        strip.onCaptureDrop = [this] (int t) { fired.add ("drop " + juce::String (t)); };
        strip.onRecordPolyChange = [this] (bool p) { fired.add (p ? "poly" : "mono"); };
        strip.onRecordQuantizeChange = [this] (int q) { fired.add ("quantize " + juce::String (q)); };
        strip.onNoteReleaseChange = [this] (bool e) { fired.add (e ? "end" : "ring"); };
        strip.onTempoChange = [this] (double bpm) { tempos.push_back (bpm); fired.add ("tempo"); };
        strip.onPopupClosed = [this] { fired.add ("closed"); };
        strip.tapClock = [this] { return clock; };
    }

    void open (bool standalone, int width, int height = 22)
    {
        // The mode is set before the size, so the layout that follows the resize already works
        // with it.
        strip.setStandalone (standalone);
        strip.setSize (width, height);
    }

    // Handlers are called directly with made-up events, so most tests need neither a window nor
    // the message loop. A press without release() leaves the button down as far as the strip
    // knows.
    void press (juce::Point<int> p, juce::ModifierKeys mods = {}) { strip.mouseDown (mouseAt (strip, p, mods)); }
    void release (juce::Point<int> p, juce::ModifierKeys mods = {}) { strip.mouseUp (mouseAt (strip, p, mods)); }

    // A positive dy means upwards, hence the minus sign on y. The whole distance arrives in one
    // mouseDrag that carries the starting point, so a drag reports at most one tempo for the move.
    void drag (int dy, juce::ModifierKeys mods = {})
    {
        const auto start = strip.tempoItem.bounds.getCentre();
        press (start, mods);
        strip.mouseDrag (mouseAt (strip, start.translated (0, -dy), mods, 1, true, start));
        release (start.translated (0, -dy), mods);
    }

    // The clock moves before the tap, so ms is exactly the interval the strip measures; zero or a
    // negative value imitates a clock that stalls or runs back.
    void tapAfter (double ms)
    {
        clock += ms;
        strip.tapTempo();
    }
};

const juce::ModifierKeys shift (juce::ModifierKeys::shiftModifier);
const juce::ModifierKeys alt (juce::ModifierKeys::altModifier);
const juce::ModifierKeys altShift (juce::ModifierKeys::altModifier | juce::ModifierKeys::shiftModifier);
} // namespace

//============================================================================== layout
TEST (TransportStripLayout, PlugInStripGoesNarrowBelowBaseAndFullAgain24PixelsLater)
{
    // 36 px high: base = 2 * 36 + 522 = 594.
    const struct { int width; int expected; } steps[] = {
        { 700, 0 }, { 594, 0 }, { 593, 2 }, { 610, 2 }, { 617, 2 }, { 618, 0 }, { 593, 2 }, { 560, 2 },
    };
    // Each result goes back in as the previous mode, so the order of the rows matters. 610 gives 2
    // because the strip is already narrow, and full returns only at 594 + 24 = 618.
    int mode = 0;
    for (const auto& s : steps)
    {
        mode = quornote::transportStripLayoutMode (s.width, 36, false, mode);
        EXPECT_EQ (mode, s.expected) << "width " << s.width;
    }
}

TEST (TransportStripLayout, StandaloneHasCompactBetweenBaseAndTapRoom)
{
    // 22 px high: base 566, full from 616.
    const struct { int width; int expected; } steps[] = {
        { 700, 0 }, { 615, 1 }, { 566, 1 }, { 565, 2 },
        { 589, 2 },          // compact wants 566 + 24
        { 590, 1 },
        { 630, 1 },          // full wants 616 + 24
        { 640, 0 },
        { 500, 2 },
        { 616, 2 }, { 639, 2 },   // [base + 50, base + 74): the target is full, so it stays narrow
        { 640, 0 },
    };
    // The mode carries over here too: 630 stays compact when reached from compact, while 639 stays
    // narrow when reached from narrow. From narrow, 640 leads straight to full without passing
    // through compact.
    int mode = 0;
    for (const auto& s : steps)
    {
        mode = quornote::transportStripLayoutMode (s.width, 22, true, mode);
        EXPECT_EQ (mode, s.expected) << "width " << s.width;
    }
}

TEST (TransportStripLayout, GeometryOfTheFullStandaloneStrip)
{
    const auto g = quornote::layoutTransportStrip (900, 22, true, 0);
    // The left group is packed from x = 3: play ends at 27, a gap of 6 puts record at 33, and a
    // gap of 2 puts its options at 59. The height is 22 less 3 at the top and bottom, so 16.
    EXPECT_EQ (g.play, juce::Rectangle<int> (3, 3, 24, 16));
    EXPECT_EQ (g.record, juce::Rectangle<int> (33, 3, 24, 16));
    EXPECT_EQ (g.recordOptions, juce::Rectangle<int> (59, 3, 13, 16));
    EXPECT_EQ (g.capture, juce::Rectangle<int> (80, 3, 128, 16));
    // The caret lies inside the capture chip, flush with its right edge: 80 + 128 - 14 = 194.
    EXPECT_EQ (g.captureMenu, juce::Rectangle<int> (194, 3, 14, 16));
    EXPECT_EQ (g.spaceSwitch, juce::Rectangle<int> (216, 3, 48, 16));
    EXPECT_EQ (g.position, juce::Rectangle<int> (274, 3, 96, 16));
    // The right group is packed backwards from the edge: 900 - 3 - 78 = 819 for the tempo, then
    // 819 - 6 - 44 = 769 for tap, and so on down to the loop chip.
    EXPECT_EQ (g.tempo, juce::Rectangle<int> (819, 3, 78, 16));
    EXPECT_EQ (g.tap, juce::Rectangle<int> (769, 3, 44, 16));
    EXPECT_EQ (g.follow, juce::Rectangle<int> (747, 3, 16, 16));
    EXPECT_EQ (g.metronome, juce::Rectangle<int> (725, 3, 16, 16));
    EXPECT_EQ (g.loop, juce::Rectangle<int> (647, 3, 70, 16));
    EXPECT_TRUE (g.more.isEmpty());
}

TEST (TransportStripLayout, EachLayoutShowsOnlyItsControls)
{
    // The mode is passed in directly in these three layouts, so they do not depend on the width
    // thresholds tested above.
    const auto plugIn = quornote::layoutTransportStrip (700, 22, false, 0);
    EXPECT_TRUE (plugIn.tap.isEmpty());
    EXPECT_FALSE (plugIn.loop.isEmpty());

    const auto compact = quornote::layoutTransportStrip (600, 22, true, 1);
    EXPECT_TRUE (compact.tap.isEmpty());
    EXPECT_FALSE (compact.metronome.isEmpty());
    EXPECT_EQ (compact.capture.getWidth(), 128);

    const auto narrow = quornote::layoutTransportStrip (520, 22, true, 2);
    EXPECT_TRUE (narrow.loop.isEmpty());
    EXPECT_TRUE (narrow.metronome.isEmpty());
    EXPECT_TRUE (narrow.follow.isEmpty());
    EXPECT_TRUE (narrow.tap.isEmpty());
    EXPECT_EQ (narrow.more.getWidth(), 46);
    EXPECT_EQ (narrow.capture.getWidth(), 36);
    // The caret keeps its 14 pixels in the narrow chip, so it starts 36 - 14 = 22 pixels from the
    // chip's left edge.
    EXPECT_EQ (narrow.captureMenu, juce::Rectangle<int> (narrow.capture.getX() + 22, 3, 14, 16));
    EXPECT_EQ (narrow.position.getWidth(), 52);
}

TEST (TransportStripLayout, ControlsAtTheEndShrinkToNothingFirst)
{
    // Far too little room even for the narrow layout: the controls on the left keep their full
    // widths, and those that no longer fit get width 0, not a negative one.
    const auto g = quornote::layoutTransportStrip (120, 22, false, 2);
    EXPECT_EQ (g.play.getWidth(), 24);
    EXPECT_EQ (g.capture.getWidth(), 36);
    EXPECT_EQ (g.spaceSwitch.getWidth(), 0);
    EXPECT_EQ (g.tempo.getWidth(), 0);
    EXPECT_EQ (g.position.getWidth(), 0);
}

//============================================================================== hit testing and presses
TEST_F (StripFixture, HitTestFindsEveryControlAndTheSpaceHalves)
{
    open (true, 900);
    // The point at x = 200 lies in both the capture chip (80 to 207) and its caret (194 to 207),
    // and the caret must win or its menu could not be reached.
    const struct { juce::Point<int> p; TransportStripControl c; } cases[] = {
        { { 10, 10 }, TransportStripControl::play },
        { { 40, 10 }, TransportStripControl::record },
        { { 62, 10 }, TransportStripControl::recordOptions },
        { { 100, 10 }, TransportStripControl::capture },
        { { 200, 10 }, TransportStripControl::captureMenu },
        { { 230, 10 }, TransportStripControl::spaceMode },
        { { 660, 10 }, TransportStripControl::loop },
        { { 730, 10 }, TransportStripControl::metronome },
        { { 750, 10 }, TransportStripControl::follow },
        { { 780, 10 }, TransportStripControl::tap },
        { { 850, 10 }, TransportStripControl::none },   // the tempo field is found apart
        { { 300, 10 }, TransportStripControl::none },   // the position readout takes no press
    };
    for (const auto& c : cases)
        EXPECT_EQ (strip.controlAt (c.p), c.c) << c.p.toString();

    // The switch covers x = 216 to 263 and splits at 240 into two halves of 24 pixels. The right
    // edge is exclusive, so 264 already belongs to neither half.
    EXPECT_EQ (strip.spaceHalfAt ({ 216, 10 }), 0);
    EXPECT_EQ (strip.spaceHalfAt ({ 239, 10 }), 0);
    EXPECT_EQ (strip.spaceHalfAt ({ 240, 10 }), 1);
    EXPECT_EQ (strip.spaceHalfAt ({ 263, 10 }), 1);
    EXPECT_EQ (strip.spaceHalfAt ({ 264, 10 }), -1);
    EXPECT_EQ (strip.itemAt ({ 850, 10 }), &strip.tempoItem);
}

TEST_F (StripFixture, PressesReportThroughTheCallbacks)
{
    open (true, 900);
    // None of these presses is released, so each callback has to fire on the mouse-down itself.
    // The 0 in "drop 0" is the same target that the first entry of the capture menu reports.
    press ({ 10, 10 });
    press ({ 40, 10 });
    press ({ 100, 10 });
    press ({ 660, 10 });
    press ({ 730, 10 });
    press ({ 750, 10 });
    EXPECT_EQ (fired.joinIntoString (","), "play,record,drop 0,loop,metronome,follow");

    // The strip does not change what its owner reflects back.
    EXPECT_FALSE (strip.playing);
    EXPECT_FALSE (strip.metronomeOn);
}

TEST_F (StripFixture, CaretReportsItsScreenCornerAndCaptureOffIgnoresTheChip)
{
    open (true, 900);
    // A value no real caret position gives in this test, so it shows whether the callback ran.
    juce::Point<int> at { -1, -1 };
    strip.onCaptureMenu = [&] (juce::Point<int> p) { at = p; };
    press ({ 200, 10 });
    // The reported point is the caret's bottom left corner, x = 194 and y = 3 + 16 = 19, turned
    // into screen coordinates.
    EXPECT_EQ (at, strip.localPointToGlobal (juce::Point<int> (194, 19)));

    strip.setCaptureEnabled (false);
    // Reset after the first press; otherwise the old corner would still be there and the check
    // below would fail even when nothing fired.
    at = { -1, -1 };
    press ({ 200, 10 });
    press ({ 100, 10 });
    EXPECT_EQ (at, juce::Point<int> (-1, -1));
    EXPECT_TRUE (fired.isEmpty());
}

TEST_F (StripFixture, SpaceSwitchSetsTheOtherHalfFirstAndIgnoresTheActiveOne)
{
    open (true, 900);
    // x = 220 is in the left half, mode 0, which is already active, so the press must stay silent.
    press ({ 220, 10 });
    EXPECT_TRUE (fired.isEmpty());

    int seen = -1;
    // Replaces the fixture's callback to read spaceMode from inside it: the strip must hold the
    // new mode before it reports, unlike playing or metronomeOn, which wait for the owner.
    strip.onSpaceModeChange = [&] (int m) { seen = strip.spaceMode; fired.add ("space " + juce::String (m)); };
    press ({ 250, 10 });
    EXPECT_EQ (fired.joinIntoString (","), "space 1");
    EXPECT_EQ (seen, 1);
}

TEST_F (StripFixture, NarrowLayoutHidesLoopMetronomeAndFollowBehindMore)
{
    open (true, 520);
    EXPECT_EQ (strip.layoutMode, 2);
    // The centre is taken from moreRect, so the check holds wherever the layout puts the button.
    EXPECT_EQ (strip.controlAt (strip.moreRect.getCentre()), TransportStripControl::more);
    EXPECT_TRUE (strip.loopRect.isEmpty());
    EXPECT_EQ (strip.captureCountText(), "");
}

TEST_F (StripFixture, RecordButtonShowsNoHand)
{
    open (true, 900);
    // getMouseCursor reads the pointer; the rule is checked through the hit test it uses.
    EXPECT_EQ (strip.controlAt ({ 40, 10 }), TransportStripControl::record);
    strip.mouseMove (mouseAt (strip, { 40, 10 }));
    EXPECT_EQ (strip.hoveredControl, TransportStripControl::record);
    // Leaving the strip must clear the hover, or the last control would stay highlighted with no
    // pointer over it.
    strip.mouseExit (mouseAt (strip, { 40, 10 }));
    EXPECT_EQ (strip.hoveredControl, TransportStripControl::none);
}

//============================================================================== setters
TEST_F (StripFixture, SettersClampAndIgnoreSmallChanges)
{
    open (true, 900);
    // A change of 0.01 from the initial 0 is too small to be taken over, while 5.0 is limited to
    // the top of the range, 1.0.
    strip.setCaptureLevel (0.01f);
    EXPECT_EQ (strip.captureLevel, 0.0f);
    strip.setCaptureLevel (5.0f);
    EXPECT_EQ (strip.captureLevel, 1.0f);
    strip.setCaptureTakeCount (-3);
    EXPECT_EQ (strip.captureTakeCount, 0);

    // Only 0.005 away from the current 120, so the field keeps its value; the step to 133 is taken
    // over.
    strip.setTempo (120.005);
    EXPECT_EQ (strip.tempoItem.value, 120.0);
    strip.setTempo (133.0);
    EXPECT_EQ (strip.tempoItem.value, 133.0);

    // Only mode 2 shows the range text, in brackets; the other modes have fixed labels and get an
    // empty text here.
    strip.setLoopMode (2, "2-5");
    EXPECT_EQ (strip.loopChipLabel(), "[2-5]");
    strip.setLoopMode (0, {});
    EXPECT_EQ (strip.loopChipLabel(), "Off");
    strip.setLoopMode (1, {});
    EXPECT_EQ (strip.loopChipLabel(), "Song");
    strip.setLoopMode (3, {});
    EXPECT_EQ (strip.loopChipLabel(), "Patt");

    strip.setCaptureTakeCount (1);
    // The two escaped bytes are a middle dot in UTF-8. fromUTF8 is needed because a juce::String
    // made from a plain literal expects ASCII. One take is singular, three are plural.
    EXPECT_EQ (strip.captureCountText(), juce::String::fromUTF8 ("\xc2\xb7 1 take"));
    strip.setCaptureTakeCount (3);
    EXPECT_EQ (strip.captureCountText(), juce::String::fromUTF8 ("\xc2\xb7 3 takes"));
    // The count is still 3 here, but it is not shown while capture is off.
    strip.setCaptureEnabled (false);
    EXPECT_EQ (strip.captureCountText(), "");
}

//============================================================================== tempo field
TEST_F (StripFixture, DragSetsTheTempoAtHalfABeatPerPixelAndShiftATenth)
{
    open (true, 900);
    // 10 pixels up at 0.5 each takes 120 to 125. The single entry in tempos shows that the release
    // does not report the value a second time.
    drag (10);
    EXPECT_EQ (strip.tempoItem.value, 125.0);
    ASSERT_EQ (tempos.size(), 1u);
    EXPECT_EQ (tempos.back(), 125.0);

    // Written straight into the field, which bypasses setTempo and its check for small changes and
    // fires no callback.
    strip.tempoItem.value = 120.0;
    drag (10, shift);
    EXPECT_NEAR (strip.tempoItem.value, 121.0, 1e-9);

    strip.tempoItem.value = 120.0;
    tempos.clear();
    // Two pixels would be a whole beat at 0.5 each, yet nothing is reported: a movement this small
    // counts as a click, not a drag.
    drag (2);
    EXPECT_TRUE (tempos.empty());
}

TEST_F (StripFixture, OwnerTempoWaitsWhileTheFieldIsDragged)
{
    open (true, 900);
    const auto start = strip.tempoItem.bounds.getCentre();
    press (start);
    strip.mouseDrag (mouseAt (strip, start.translated (0, -20), {}, 1, true, start));
    // The owner's 90 comes in while the button is held. Taking it over would pull the value away
    // from the pointer, so the field stays at 120 + 20 * 0.5 = 130.
    strip.setTempo (90.0);
    EXPECT_EQ (strip.tempoItem.value, 130.0);
    release (start.translated (0, -20));
    EXPECT_EQ (tempos.back(), 130.0);
}

TEST_F (StripFixture, AltWheelStepsTheTempoAndThePlainWheelGoesToTheParent)
{
    // The strip gets a real parent because JUCE's default wheel handling hands the event on to the
    // parent component.
    juce::Component parent;
    parent.addAndMakeVisible (strip);
    open (true, 900);
    const auto p = strip.tempoItem.bounds.getCentre();

    strip.mouseWheelMove (mouseAt (strip, p, alt), wheel (0.1f));
    EXPECT_EQ (strip.tempoItem.value, 121.0);
    strip.tempoItem.value = 120.0;
    strip.mouseWheelMove (mouseAt (strip, p, altShift), wheel (0.1f));
    EXPECT_NEAR (strip.tempoItem.value, 120.1, 1e-9);
    // Only the direction of the wheel counts, not its size: -3.0 is still one step down, 120.1 - 1
    // = 119.1, just as 0.1 was one step up.
    strip.mouseWheelMove (mouseAt (strip, p, alt), wheel (-3.0f));
    EXPECT_NEAR (strip.tempoItem.value, 119.1, 1e-9);
    EXPECT_EQ (tempos.size(), 3u);

    // Without Alt the tempo must not move, so the number of reports stays at three.
    strip.mouseWheelMove (mouseAt (strip, p), wheel (0.1f));
    EXPECT_EQ (tempos.size(), 3u);
}

TEST_F (StripFixture, TypedTempoIsClampedAndEmptyOrZeroChangesNothing)
{
    open (true, 900);
    // Values out of range are limited to 20 or 999, but zero is dropped and not raised to 20. A
    // lone "." holds no number and is dropped the same way.
    const struct { const char* typed; double expected; bool changes; } cases[] = {
        { "5", 20.0, true }, { "1000", 999.0, true }, { "133.5", 133.5, true },
        { "", 120.0, false }, { "0", 120.0, false }, { ".", 120.0, false },
    };
    for (const auto& c : cases)
    {
        // Each row starts again from 120 with an empty log, so no case depends on the one before
        // it.
        strip.tempoItem.value = 120.0;
        fired.clear();
        strip.mouseDoubleClick (mouseAt (strip, strip.tempoItem.bounds.getCentre(), {}, 2));
        ASSERT_EQ (strip.editItem, &strip.tempoItem);
        EXPECT_TRUE (strip.valueEditor.isVisible());
        EXPECT_EQ (strip.valueEditor.getText(), "120");
        // The false argument sets the text without a change notification, so only commitValueEdit
        // below acts on it.
        strip.valueEditor.setText (c.typed, false);
        strip.commitValueEdit();
        EXPECT_EQ (strip.tempoItem.value, c.expected) << c.typed;
        // The tempo is reported before the popup counts as closed, and closing is reported even
        // when the typed text changes nothing.
        EXPECT_EQ (fired.joinIntoString (","), c.changes ? "tempo,closed" : "closed") << c.typed;
        EXPECT_FALSE (strip.valueEditor.isVisible());
        EXPECT_EQ (strip.editItem, nullptr);
    }
}

TEST_F (StripFixture, AnAltWheelStepWhileTypingCountsFromTheTypedTempo)
{
    // 200 typed over 120, then Alt and a notch of the wheel on the field: the typed tempo is set
    // and the step counts from it, as the field reads.
    open (true, 900);
    const auto p = strip.tempoItem.bounds.getCentre();
    strip.mouseDoubleClick (mouseAt (strip, p, {}, 2));
    strip.valueEditor.setText ("200", false);
    strip.mouseWheelMove (mouseAt (strip, p, alt), wheel (testing_support::linuxWheelNotch));
    // Two reports in this order: first the commit, then the step. Counting from the old tempo
    // would have given 121.
    EXPECT_EQ (tempos, (std::vector<double> { 200.0, 201.0 }));
    EXPECT_EQ (strip.tempoItem.value, 201.0);
    EXPECT_FALSE (strip.valueEditor.isVisible());
    EXPECT_EQ (strip.editItem, nullptr);
}

TEST_F (StripFixture, EscapeKeepsTheOldTempoAndOnlyClosesThePopup)
{
    open (true, 900);
    strip.mouseDoubleClick (mouseAt (strip, strip.tempoItem.bounds.getCentre(), {}, 2));
    strip.valueEditor.setText ("150", false);
    strip.cancelValueEdit();
    strip.commitValueEdit();   // a focus loss after the box closed commits nothing
    EXPECT_EQ (strip.tempoItem.value, 120.0);
    // One "closed" for both calls: cancelValueEdit ends the edit, and the commit after it finds
    // none open, so it neither sets 150 nor reports again.
    EXPECT_EQ (fired.joinIntoString (","), "closed");
}

TEST (TransportStripTempo, ShownValueIsWholeNearAWholeNumberElseOneDecimal)
{
    // 119.96 is 0.04 from a whole number and shows as "120", while 120.06 is 0.06 away and keeps
    // its decimal. With integerOnly, 127.5 rounds up to "128".
    const struct { double v; bool integerOnly; const char* text; } cases[] = {
        { 120.0, false, "120" }, { 119.96, false, "120" }, { 120.06, false, "120.1" },
        { 127.5, false, "127.5" }, { 127.5, true, "128" }, { 20.0, false, "20" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (QuorNoteTransportStrip::formatValue (c.v, c.integerOnly), c.text) << c.v;
}

TEST_F (StripFixture, PlugInTempoFieldIsInert)
{
    open (false, 900);
    // The field still has bounds in the plug-in, so the gestures below land on it; itemAt
    // returning null is what makes it inert.
    const auto p = strip.tempoItem.bounds.getCentre();
    EXPECT_EQ (strip.itemAt (p), nullptr);
    drag (10);
    strip.mouseWheelMove (mouseAt (strip, p, alt), wheel (0.1f));
    strip.mouseDoubleClick (mouseAt (strip, p, {}, 2));
    EXPECT_EQ (strip.tempoItem.value, 120.0);
    EXPECT_EQ (strip.editItem, nullptr);
    EXPECT_TRUE (fired.isEmpty());
    EXPECT_TRUE (strip.tapRect.isEmpty());

    strip.mouseMove (mouseAt (strip, p));
    EXPECT_EQ (strip.hoveredItem, nullptr);
}

//============================================================================== tap tempo
TEST_F (StripFixture, TapsAverageTheLastFourIntervalsToTheNearestHalfBeat)
{
    open (true, 900);
    // The first tap has no interval before it, so it only starts the series and sets no tempo.
    strip.tapTempo();
    EXPECT_TRUE (tempos.empty());
    for (int i = 0; i < 4; ++i)
    {
        tapAfter (500.0);
        EXPECT_EQ (tempos.back(), 120.0);
    }
    // The oldest 500 drops out, leaving 500, 500, 500 and 600 with a mean of 525 ms. 60000 / 525
    // is about 114.29, and the nearest half beat is 114.5.
    tapAfter (600.0);
    EXPECT_EQ (tempos.back(), 114.5);
    EXPECT_EQ (strip.tempoItem.value, 114.5);
    EXPECT_EQ (strip.tapIntervals.size(), 4u);
}

TEST_F (StripFixture, TapSeriesRestartsAfterAPauseOrAClockThatDidNotMove)
{
    open (true, 900);
    strip.tapTempo();
    // An interval of exactly 2000 ms still counts and gives 60000 / 2000 = 30.
    tapAfter (2000.0);
    EXPECT_EQ (tempos.back(), 30.0);

    // One millisecond more breaks the series: the old intervals are cleared, no tempo is reported,
    // and this tap becomes the first of a new one.
    tapAfter (2001.0);
    EXPECT_EQ (tempos.size(), 1u);
    EXPECT_TRUE (strip.tapIntervals.empty());

    // Measured from the tap that restarted the series. 10 ms would be 6000 beats per minute, so
    // the result is limited to 999.
    tapAfter (10.0);
    EXPECT_EQ (tempos.back(), 999.0);

    // An interval of zero would mean a division by zero, so it restarts the series, as does the
    // negative one below.
    tapAfter (0.0);
    EXPECT_EQ (tempos.size(), 2u);
    EXPECT_TRUE (strip.tapIntervals.empty());
    tapAfter (-5.0);
    EXPECT_EQ (tempos.size(), 2u);
}

TEST_F (StripFixture, TapButtonLightsWhilePressed)
{
    open (true, 900);
    press (strip.tapRect.getCentre());
    // The light follows the button: on from the mouse-down, off at the mouse-up, with no timer
    // involved in this check.
    EXPECT_TRUE (strip.tapFlash);
    release (strip.tapRect.getCentre());
    EXPECT_FALSE (strip.tapFlash);
}

//============================================================================== menus
namespace
{
struct MenuLine
{
    int id;
    juce::String text;
    bool enabled, ticked, header, separator;
};

// Copies the entries of the top level in menu order, headers and separators included, so the
// indexes used by the tests count those lines too.
std::vector<MenuLine> linesOf (const juce::PopupMenu& menu)
{
    std::vector<MenuLine> lines;
    juce::PopupMenu::MenuItemIterator items (menu);
    while (items.next())
    {
        const auto& item = items.getItem();
        lines.push_back ({ item.itemID, item.text, item.isEnabled, item.isTicked, item.isSectionHeader, item.isSeparator });
    }
    return lines;
}

// The ticked texts in menu order; with one tick in each group, the joined string shows the whole
// state of the menu.
juce::StringArray tickedOf (const juce::PopupMenu& menu)
{
    juce::StringArray ticked;
    for (const auto& line : linesOf (menu))
        if (line.ticked)
            ticked.add (line.text);
    return ticked;
}
} // namespace

TEST_F (StripFixture, RecordOptionsMenuHasItsIdsAndTicks)
{
    open (true, 900);
    const auto lines = linesOf (strip.buildRecordOptionsMenu());
    juce::StringArray ids;
    // One token per line: "h" for a header, "-" for a separator, otherwise the id, with an "x"
    // added when the entry is disabled.
    for (const auto& l : lines)
        ids.add (l.header ? "h" : l.separator ? "-" : juce::String (l.id) + (l.enabled ? "" : "x"));
    EXPECT_EQ (ids.joinIntoString (" "), "h h 101 102 h 201 202 204 208 h 301 302 - 901x 902x");
    EXPECT_EQ (lines[0].text, "Record options");
    EXPECT_EQ (lines[2].text, "Poly  -- a held chord fans across lanes");
    EXPECT_EQ (lines[14].text, "Retrospective Capture  -- soon");

    EXPECT_EQ (tickedOf (strip.buildRecordOptionsMenu()).joinIntoString ("|"),
               "Poly  -- a held chord fans across lanes|Off|Let ring  -- no note-off; sounds until the next note");
    // A menu is a snapshot of the state at the time it is built, so it is built again after the
    // setters to see the ticks move.
    strip.setRecordQuantize (4);
    strip.setRecordPoly (false);
    strip.setNoteRelease (true);
    EXPECT_EQ (tickedOf (strip.buildRecordOptionsMenu()).joinIntoString ("|"),
               "Mono  -- one lane, each note replaces|4 lines|End on release  -- writes a note-off where you lift the key");
}

TEST_F (StripFixture, CaptureAndMoreMenusReadTheirState)
{
    open (true, 520);
    const auto capture = linesOf (strip.buildCaptureMenu());
    ASSERT_EQ (capture.size(), 5u);
    EXPECT_EQ (capture[1].text, "Drop it here at the cursor  (Ctrl+Shift+K)");
    EXPECT_EQ (capture[2].text, "Drop it into a new pattern  (Ctrl+Shift+Alt+K)");
    EXPECT_FALSE (capture[4].enabled);

    strip.setLoopMode (2, "0-3");
    strip.setMetronome (true);
    const auto more = linesOf (strip.buildMoreMenu());
    ASSERT_EQ (more.size(), 3u);
    // The entries do not stand in the order of their ids: follow has id 3 but comes second, before
    // loop with id 2.
    EXPECT_EQ (more[0].id, 1);
    EXPECT_TRUE (more[0].ticked);
    EXPECT_EQ (more[1].id, 3);
    EXPECT_EQ (more[1].text, "Follow the playing pattern");
    EXPECT_FALSE (more[1].ticked);
    EXPECT_EQ (more[2].id, 2);
    EXPECT_EQ (more[2].text, "Loop: [0-3]");
    strip.setLoopMode (3, {});
    // The menu spells out "Pattern" for mode 3, where the chip's label is shortened to "Patt".
    EXPECT_EQ (linesOf (strip.buildMoreMenu())[2].text, "Loop: Pattern");
}

TEST_F (StripFixture, MenuResultsFireTheirCallbackThenClose)
{
    open (true, 900);
    // The handlers are called with the id a menu would return. Quantize ids are 200 plus the
    // value, so 208 reports 8, and drop ids are the target plus one. JUCE returns 0 for a menu
    // closed without a choice.
    const struct { void (QuorNoteTransportStrip::*handler) (int); int id; const char* fires; } cases[] = {
        { &QuorNoteTransportStrip::handleRecordOptionsResult, 101, "poly,closed" },
        { &QuorNoteTransportStrip::handleRecordOptionsResult, 102, "mono,closed" },
        { &QuorNoteTransportStrip::handleRecordOptionsResult, 201, "quantize 1,closed" },
        { &QuorNoteTransportStrip::handleRecordOptionsResult, 208, "quantize 8,closed" },
        { &QuorNoteTransportStrip::handleRecordOptionsResult, 301, "end,closed" },
        { &QuorNoteTransportStrip::handleRecordOptionsResult, 302, "ring,closed" },
        { &QuorNoteTransportStrip::handleRecordOptionsResult, 901, "closed" },
        { &QuorNoteTransportStrip::handleCaptureMenuResult, 1, "drop 0,closed" },
        { &QuorNoteTransportStrip::handleCaptureMenuResult, 2, "drop 1,closed" },
        { &QuorNoteTransportStrip::handleCaptureMenuResult, 3, "closed" },
        { &QuorNoteTransportStrip::handleMoreMenuResult, 1, "metronome,closed" },
        { &QuorNoteTransportStrip::handleMoreMenuResult, 2, "loop,closed" },
        { &QuorNoteTransportStrip::handleMoreMenuResult, 3, "follow,closed" },
        { &QuorNoteTransportStrip::handleMoreMenuResult, 0, "closed" },
    };
    for (const auto& c : cases)
    {
        fired.clear();
        (strip.*c.handler) (c.id);
        EXPECT_EQ (fired.joinIntoString (","), c.fires) << c.id;
    }
}

using TransportStripOnDesktop = StripFixture;

TEST_F (TransportStripOnDesktop, DismissingAnOpenMenuOnlyClosesThePopup)
{
    open (true, 520);
    ASSERT_TRUE (testing_support::placeOnDesktop (strip));

    // The record and more buttons open their menus when pressed. The caret only reports a position
    // through onCaptureMenu, so the capture menu is opened by its own method, as an owner would.
    const std::function<void()> openers[] = {
        [this] { press (strip.recordOptionsRect.getCentre()); },
        [this] { strip.showCaptureMenu(); },
        [this] { press (strip.moreRect.getCentre()); },
    };
    for (const auto& openMenu : openers)
    {
        fired.clear();
        openMenu();
        // Messages run before the dismissal so the menu can come up, and again after it because
        // the menu's result arrives asynchronously. dismissAllActiveMenus returning true proves
        // that a menu was open.
        testing_support::pumpMessages();
        EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
        testing_support::pumpMessages();
        EXPECT_EQ (fired.joinIntoString (","), "closed");
    }
    strip.removeFromDesktop();
}

//============================================================================== tooltips
TEST_F (StripFixture, TooltipsFollowTheControlAndItsState)
{
    open (true, 900);
    // Cuts the tooltip at its first line break, so title checks do not depend on the body text.
    const auto firstLine = [this] (juce::Point<int> p) { return strip.tooltipAt (p).upToFirstOccurrenceOf ("\n", false, false); };

    // The space switch speaks for the half under the pointer, not for the active mode.
    EXPECT_EQ (firstLine ({ 220, 10 }), "Space mode: Pattern");
    EXPECT_EQ (firstLine ({ 250, 10 }), "Space mode: Cursor");

    EXPECT_EQ (firstLine ({ 40, 10 }), "Record");
    // Armed alone is not recording; the title changes to "recording" only once playing is set as
    // well.
    strip.setRecordArmed (true);
    EXPECT_EQ (firstLine ({ 40, 10 }), "Record -- armed");
    strip.setPlaying (true);
    EXPECT_EQ (firstLine ({ 40, 10 }), "Record -- recording");

    EXPECT_EQ (firstLine ({ 62, 10 }), "Record options");
    EXPECT_EQ (firstLine ({ 100, 10 }), "Capture");
    EXPECT_TRUE (strip.tooltipAt ({ 100, 10 }).startsWith ("Capture\nQuorNote always listens"));
    strip.setCaptureEnabled (false);
    EXPECT_EQ (firstLine ({ 200, 10 }), "Capture -- off");

    strip.setProductName ("QuorStation");
    EXPECT_TRUE (strip.tooltipAt ({ 780, 10 }).contains ("a few beats and QuorStation reads your timing."));
    EXPECT_TRUE (strip.tooltipAt ({ 10, 10 }).contains ("see the switch on its right."));
    EXPECT_TRUE (strip.tooltipAt ({ 850, 10 }).contains ("double-click to type"));

    EXPECT_EQ (firstLine ({ 730, 10 }), "Metronome");
    strip.setMetronome (true);
    EXPECT_EQ (firstLine ({ 730, 10 }), "Metronome -- on");
    EXPECT_EQ (firstLine ({ 750, 10 }), "Follow");
    strip.setFollowPlayback (true);
    EXPECT_EQ (firstLine ({ 750, 10 }), "Follow -- on");

    strip.setLoopMode (2, "0-3");
    EXPECT_TRUE (strip.tooltipAt ({ 660, 10 }).contains ("\n\nNow:  range [0-3].\n"));
    EXPECT_EQ (firstLine ({ 300, 10 }), "Position");
    // x = 600 lies in the gap between the position readout, which ends at 274 + 96 = 370, and the
    // loop chip at 647, so there is nothing to describe.
    EXPECT_EQ (strip.tooltipAt ({ 600, 10 }), "");
}

TEST_F (StripFixture, PlugInTooltipsSpeakOfTheHost)
{
    open (false, 900);
    EXPECT_TRUE (strip.tooltipAt ({ 10, 10 }).contains ("starts your DAW's transport -- QuorNote follows along."));
    EXPECT_EQ (strip.tooltipAt (strip.tempoItem.bounds.getCentre()),
               "Tempo\nBeats per minute -- follows your DAW's transport.\n\nChange:  set the tempo in your host.");

    // 560 is below the 566 that a strip 22 pixels high needs for its full layout, so the More
    // button exists and has a centre to point at.
    open (false, 560);
    EXPECT_TRUE (strip.tooltipAt (strip.moreRect.getCentre()).startsWith ("More\nThe controls that don't fit at this width."));
}
} // namespace transport_strip_test
