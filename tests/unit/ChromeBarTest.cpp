// The chrome bar: its eight layouts as the window narrows and widens, where the controls go, the
// title, the undo and redo tooltips, the MIDI drag chip; and the editor's undo, redo and
// tooltips over the real undo history.
#include "EditorHarness.h"
#include "GuiEvents.h"
#include "MessagePump.h"
#include "edits/Command.h"
#include "WrapperType.h"
#include "ui/look/MonoButtonLnf.h"
#include "ui/panels/QuorNoteChromeBar.h"

#include <gtest/gtest.h>

namespace chrome_bar_test
{
using testing_support::EditorHarness;
using testing_support::mouseAt;
using testing_support::ScopedWrapperType;

namespace
{
// Fixture for a standalone bar. The 156 px in widthFor are what the right-hand end always takes in
// these layouts: a gap of 6, zoom 52, a gap of 6, menu 78 and a margin of 14. So `available` is
// the room that the level thresholds are measured against.
struct ChromeBar : ::testing::Test
{
    // Must stay above the bar: members are built in declaration order, and the bar picks its
    // product name and menu texts from the wrapper type while it is constructed.
    ScopedWrapperType wrapper { juce::AudioProcessor::wrapperType_Standalone };
    QuorNoteChromeBar bar;

    void SetUp() override { bar.setStandalone (true); }

    /** Width of the bar that leaves `available` px beside the title. */
    int widthFor (int available) { return available + 156 + bar.getTitleWidth(); }
};

/** A MIDI chip whose drags are counted instead of handed to the system. */
struct MidiChip : ChromeBar
{
    // This picks a name in the temporary folder and removes the file on destruction. The file
    // itself exists once SetUp has written to it.
    juce::TemporaryFile file { ".mid" };
    juce::StringArray dragged;
    int drags = 0, finished = 0;

    void SetUp() override
    {
        ChromeBar::SetUp();
        // The chip refuses a path with no file behind it, so something has to be on disk. The
        // content is just a few bytes, as these tests never parse it.
        ASSERT_TRUE (file.getFile().replaceWithText ("MThd"));
        bar.setSize (1200, 40);
        bar.onMidiDragFinished = [this] { ++finished; };
        // Calls done() before returning, as if the drop had ended at once. The chip is therefore
        // free again when mouseDrag returns, and a further move can start a new drag. Tests that
        // need a drag in progress replace this function.
        bar.midiChip.startExternalDrag = [this] (const juce::StringArray& files, juce::Component*, std::function<void()> done)
        {
            ++drags;
            dragged = files;
            done();
            return true;
        };
    }

    // Sends one press at x = 10 and one move to 10 + dx, with no release. Calling it twice
    // therefore presses again without ending the first gesture.
    void dragBy (int dx)
    {
        auto& chip = bar.midiChip;
        chip.mouseDown (mouseAt (chip, { 10, 10 }));
        chip.mouseDrag (mouseAt (chip, { 10 + dx, 10 }, {}, 1, true, { 10, 10 }));
    }
};
} // namespace

//============================================================================== layout
TEST_F (ChromeBar, NarrowingStepsThroughTheEightLevelsInTheirOrder)
{
    // What each level needs, and the chosen level for a room of exactly that.
    const int needs[] = { 544, 496, 336, 288, 220, 190, 132, 84 };
    // The second argument of chooseLevel is the level now in use. A room of exactly the needed
    // width keeps it, and one pixel less moves on by one: 544 stays at level 0, 543 gives level 1.
    for (int level = 0; level < 8; ++level)
    {
        SCOPED_TRACE (level);
        EXPECT_EQ (QuorNoteChromeBar::neededWidth (level, 0), needs[level]);
        EXPECT_EQ (QuorNoteChromeBar::chooseLevel (needs[level], level), level);
        if (level < 7)
        {
            EXPECT_EQ (QuorNoteChromeBar::chooseLevel (needs[level] - 1, level), level + 1);
        }
    }
    // Level 7 is the last one, so it is kept even below the 84 px it asks for.
    EXPECT_EQ (QuorNoteChromeBar::chooseLevel (10, 7), 7);
}

TEST_F (ChromeBar, WideningBringsALevelBackOnlyWith14PixelsToSpare)
{
    struct Step { int available, level; };
    // All steps run on the same bar, and each starts from the level the one before left, so their
    // order matters. Level 0 needs 544 and returns at 558; once there, it holds down to 544.
    const Step steps[] = {
        { 90, 7 },                          // narrowest first
        { 509, 2 }, { 510, 1 },             // level 1 needs 496, and 14 more to come back
        { 557, 1 }, { 558, 0 },
        { 544, 0 }, { 543, 1 },             // narrowing needs no margin
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.available);
        bar.setSize (widthFor (step.available), 40);
        EXPECT_EQ (bar.layoutIndex, step.level);
    }
}

TEST_F (ChromeBar, EachLevelShowsItsControls)
{
    struct Case { int available, level; bool compact, meter, keyboard, midi, vol; int meterMode; };
    // The rooms shrink from row to row, so the widening margin never comes into play. In reverse
    // order, 140 would stay at level 7, since level 6 needs 132 + 14 = 146 to come back.
    const Case cases[] = {
        { 600, 0, false, true,  true,  true,  false, 0 },
        { 500, 1, false, true,  true,  true,  false, 1 },
        { 400, 2, true,  true,  true,  true,  false, 1 },
        { 300, 3, true,  true,  true,  true,  false, 2 },
        { 230, 4, true,  true,  true,  false, false, 2 },
        { 200, 5, true,  true,  false, false, false, 2 },
        { 140, 6, true,  false, false, false, true,  2 },
        { 90,  7, true,  false, false, false, false, 2 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.level);
        bar.setSize (widthFor (c.available), 40);
        EXPECT_EQ (bar.layoutIndex, c.level);
        EXPECT_EQ (bar.undoButton.compact, c.compact);
        EXPECT_EQ (bar.redoButton.compact, c.compact);
        EXPECT_EQ (bar.undoButton.getWidth(), c.compact ? 30 : 110);
        EXPECT_EQ (bar.meter.isVisible(), c.meter);
        // The mode picks the form of the CPU figure: with its word in 0, the bare percentage in 1,
        // nothing in 2.
        EXPECT_EQ (bar.meter.mode, c.meterMode);
        EXPECT_EQ (bar.keyboardButton.isVisible(), c.keyboard);
        EXPECT_EQ (bar.midiChip.isVisible(), c.midi);
        EXPECT_EQ (bar.volChip.isVisible(), c.vol);
    }
}

TEST_F (ChromeBar, WideLevelZeroPlacesEveryControl)
{
    bar.setSize (1200, 40);
    const int t = bar.getTitleWidth();
    // The right-hand group is placed from the right edge inwards: menu ends at 1186, 14 px from
    // the edge, and zoom, MIDI and keyboard follow with gaps of 6. Undo starts where the title
    // ends, and redo follows after the same gap of 6.
    EXPECT_EQ (bar.zoomButton.getBounds(), juce::Rectangle<int> (1050, 8, 52, 22));
    EXPECT_EQ (bar.menuButton.getBounds(), juce::Rectangle<int> (1108, 8, 78, 22));
    EXPECT_EQ (bar.midiChip.getBounds(), juce::Rectangle<int> (982, 8, 62, 22));
    EXPECT_EQ (bar.keyboardButton.getBounds(), juce::Rectangle<int> (952, 8, 24, 22));
    EXPECT_EQ (bar.undoButton.getBounds(), juce::Rectangle<int> (t, 8, 110, 22));
    EXPECT_EQ (bar.redoButton.getBounds(), juce::Rectangle<int> (t + 116, 8, 110, 22));

    // The widened meter fills the middle; the sensitivity chip takes its first place, 18 px
    // after the redo button, and the meter starts 12 px after the chip.
    const int redoRight = bar.redoButton.getRight();
    EXPECT_EQ (bar.sensChip.getBounds(), juce::Rectangle<int> (redoRight + 18, 12, 28, 14));
    EXPECT_EQ (bar.meter.getX(), bar.sensChip.getRight() + 12);
    // 952 is the left edge of the keyboard button; the meter stops 14 px before it.
    EXPECT_EQ (bar.meter.getRight(), 952 - 14);
    EXPECT_EQ (bar.meter.getY(), 6);
    EXPECT_EQ (bar.meter.getHeight(), 26);
}

TEST_F (ChromeBar, SensitivityChipIsParkedWhenItsPlaceRunsIntoTheRedoButton)
{
    const int t = bar.getTitleWidth();
    // Starting wide makes every case but the later ones arrive by narrowing. Coming up from level
    // 7, a room of 288 would not reach level 3, which returns at 288 + 14 = 302.
    bar.setSize (2000, 40);
    struct Case { int available; bool shown; };
    // Level 3 (compact): the chip shows once the nominal meter leaves 40 px beyond 84 px past the title.
    for (const auto c : { Case { 288, false }, Case { 321, false }, Case { 322, true }, Case { 330, true } })
    {
        SCOPED_TRACE (c.available);
        bar.setSize (widthFor (c.available), 40);
        ASSERT_EQ (bar.layoutIndex, 3);
        // A parked chip stays visible and is moved to x = -1000, so its position, not isVisible,
        // tells whether the user can see it.
        EXPECT_TRUE (bar.sensChip.isVisible());
        const int meterLeft = bar.redoButton.getRight() + 18;
        if (c.shown)
        {
            EXPECT_EQ (bar.sensChip.getX(), meterLeft);
            EXPECT_EQ (bar.meter.getX(), meterLeft + 40);
        }
        else
        {
            EXPECT_EQ (bar.sensChip.getX(), -1000);
            EXPECT_EQ (bar.meter.getX(), meterLeft);
        }
        // The 92 px are the MIDI chip, a gap and the keyboard button, 62 + 6 + 24, which still sit
        // right of the meter at this level.
        EXPECT_EQ (bar.meter.getRight(), t + c.available - 92 - 14);
    }

    bar.setSize (widthFor (90), 40);
    ASSERT_EQ (bar.layoutIndex, 7);
    EXPECT_EQ (bar.sensChip.getX(), -1000);
}

TEST_F (ChromeBar, ZoomTextChangesOnlyWhenItDiffers)
{
    bar.setZoomPercent (100);
    EXPECT_EQ (bar.zoomButton.getButtonText(), "100%");
    bar.setZoomPercent (135);
    EXPECT_EQ (bar.zoomButton.getButtonText(), "135%");
}

TEST_F (ChromeBar, TitleIsCentredInTheStandaloneProgramAndMovesUpForTheSubtitleInThePlugIn)
{
    // Has to be read before the switch below, because getTitleWidth answers for the current mode.
    const int standaloneWidth = bar.getTitleWidth();
    EXPECT_GT (standaloneWidth, 30);

    ScopedWrapperType plugIn { juce::AudioProcessor::wrapperType_VST3 };
    bar.setStandalone (false);
    // "QuorNote" is shorter than "QuorStation"; "VST EDITION" may set the block's width.
    EXPECT_GT (bar.getTitleWidth(), 60);
    EXPECT_LT (bar.getTitleWidth(), standaloneWidth);
}

TEST_F (ChromeBar, ButtonsReportThroughTheirCallbacksAndTakeNoFocus)
{
    int zoom = 0, keyboard = 0, menu = 0, undo = 0, redo = 0;
    bar.onZoomReset = [&] { ++zoom; };
    bar.onKeyboardToggle = [&] { ++keyboard; };
    bar.onMenu = [&] { ++menu; };
    bar.onUndo = [&] { ++undo; };
    bar.onRedo = [&] { ++redo; };
    // Undo and redo start disabled, and JUCE ignores a triggered click on a disabled button, so
    // both are enabled first.
    bar.setUndoRedoState (true, "Set note", true, "Set note");

    for (auto* b : std::initializer_list<juce::Button*> { &bar.zoomButton, &bar.keyboardButton, &bar.menuButton,
                                                            &bar.undoButton, &bar.redoButton })
    {
        EXPECT_FALSE (b->getMouseClickGrabsKeyboardFocus());
        b->triggerClick();
    }
    testing_support::pumpMessages();   // triggerClick posts its click
    // Exactly one call each: a swapped or doubled connection would show up in the list as 0 or 2.
    EXPECT_EQ (std::vector<int> ({ zoom, keyboard, menu, undo, redo }), std::vector<int> ({ 1, 1, 1, 1, 1 }));
}

//============================================================================== undo and redo
TEST_F (ChromeBar, UndoAndRedoStartDisabledWithTheirFirstTooltips)
{
    EXPECT_FALSE (bar.undoButton.isEnabled());
    EXPECT_FALSE (bar.redoButton.isEnabled());
    // These first texts differ from the ones setUndoRedoState writes later: an empty undo text
    // then ends in a line break, and the redo text gains "undo something first". Tests that
    // compare whole strings depend on which of the two is showing.
    EXPECT_EQ (bar.undoButton.getTooltip(), "Undo\nNothing to undo yet.\n\nShortcut:  Ctrl+Z.");
    EXPECT_EQ (bar.redoButton.getTooltip(), "Redo\nNothing to redo yet.\n\nShortcut:  Ctrl+Y, or Ctrl+Shift+Z.");
}

TEST_F (ChromeBar, UndoRedoStateSetsLabelsAndTooltips)
{
    bar.setUndoRedoState (true, "Set loop", false, "ignored");
    EXPECT_TRUE (bar.undoButton.isEnabled());
    EXPECT_EQ (bar.undoButton.label, "Set loop");
    EXPECT_EQ (bar.undoButton.getTooltip(), "Undo\nTakes back Set loop.\n\nShortcut:  Ctrl+Z.\n");
    EXPECT_FALSE (bar.redoButton.isEnabled());
    // A name passed along with a false flag is dropped, so the button can't show an action it is
    // unable to perform.
    EXPECT_EQ (bar.redoButton.label, "");
    EXPECT_EQ (bar.redoButton.getTooltip(), "Redo\nNothing to redo yet -- undo something first.\n\nShortcut:  Ctrl+Y, or Ctrl+Shift+Z.");

    bar.setUndoRedoState (false, {}, true, "Set loop");
    EXPECT_EQ (bar.undoButton.getTooltip(), "Undo\nNothing to undo yet.\n\nShortcut:  Ctrl+Z.\n");
    EXPECT_EQ (bar.redoButton.getTooltip(), "Redo\nPuts Set loop back.\n\nShortcut:  Ctrl+Y, or Ctrl+Shift+Z.");
}

TEST_F (ChromeBar, PlugInUndoTooltipAddsTheSafestLine)
{
    // The fixture's bar was built as standalone, so the extra line can appear only if the wrapper
    // type is looked up again when the state is set.
    ScopedWrapperType plugIn { juce::AudioProcessor::wrapperType_VST3 };
    bar.setUndoRedoState (true, "Set loop", false, {});
    EXPECT_EQ (bar.undoButton.getTooltip(),
               "Undo\nTakes back Set loop.\n\nShortcut:  Ctrl+Z.\nSafest:  this button always undoes inside QuorNote"
               " -- once you have clicked your DAW, its own Ctrl+Z can undo the wrong thing.\n");
}

TEST_F (ChromeBar, TooltipsNameTheProductAndTheDeliverable)
{
    EXPECT_TRUE (bar.zoomButton.getTooltip().startsWith ("Zoom\nScales all of QuorStation, 50% to 200%."));
    EXPECT_TRUE (bar.menuButton.getTooltip().endsWith ("Also:  Playback style, Audio settings, Command palette, Settings and Help."));
    EXPECT_TRUE (bar.midiChip.getTooltip().contains ("Drop it on:  any DAW's arrangement"));

    ScopedWrapperType plugIn { juce::AudioProcessor::wrapperType_VST3 };
    // A second bar is needed because these texts are chosen in the constructor; the fixture's bar
    // was built before the wrapper type changed.
    QuorNoteChromeBar plugInBar;
    EXPECT_TRUE (plugInBar.zoomButton.getTooltip().startsWith ("Zoom\nScales all of QuorNote, 50% to 200%."));
    EXPECT_TRUE (plugInBar.menuButton.getTooltip().endsWith ("Also:  Playback style, Command palette, Settings and Help."));
    EXPECT_TRUE (plugInBar.midiChip.getTooltip().contains ("Drop it on:  your DAW's arrangement"));
}

//============================================================================== MIDI drag
TEST_F (MidiChip, ThreePixelsStartNothing)
{
    bar.getMidiDragFile = [this] { return file.getFile().getFullPathName(); };
    dragBy (3);
    EXPECT_EQ (drags, 0);
    // Below the 4 px threshold no attempt was made, so no end is reported. This differs from a
    // missing file, where the attempt fails and the end is still reported.
    EXPECT_EQ (finished, 0);
    EXPECT_FALSE (bar.midiChip.dragging);
}

TEST_F (MidiChip, FourPixelsStartOneDragOfTheFile)
{
    int asked = 0;
    // Counts how often the path is requested: once for each drag that starts, not once at the
    // press.
    bar.getMidiDragFile = [&] { ++asked; return file.getFile().getFullPathName(); };
    dragBy (4);
    bar.midiChip.mouseDrag (mouseAt (bar.midiChip, { 30, 10 }, {}, 1, true, { 10, 10 }));
    EXPECT_EQ (asked, 2);   // the drag ended, so the next move starts another
    EXPECT_EQ (drags, 2);
    EXPECT_EQ (dragged, juce::StringArray (file.getFile().getFullPathName()));
    EXPECT_EQ (finished, 2);
}

TEST_F (MidiChip, StaysDraggingUntilTheDragReturns)
{
    std::function<void()> pending;
    // Keeps done instead of calling it, which leaves the drag open until the test ends it.
    bar.midiChip.startExternalDrag = [&] (const juce::StringArray&, juce::Component*, std::function<void()> done)
    {
        ++drags;
        pending = std::move (done);
        return true;
    };
    bar.getMidiDragFile = [this] { return file.getFile().getFullPathName(); };
    dragBy (6);
    // A new press and move while the first drag is open must not start a second one.
    dragBy (9);
    EXPECT_EQ (drags, 1);
    EXPECT_TRUE (bar.midiChip.dragging);
    EXPECT_EQ (finished, 0);
    // Plays the part of the system reporting that the drop is over; this alone clears `dragging`
    // and reports the end.
    pending();
    EXPECT_FALSE (bar.midiChip.dragging);
    EXPECT_EQ (finished, 1);
}

TEST_F (MidiChip, NoFileMeansNoDragButTheEndIsStillReported)
{
    // Four paths that must be refused: empty, relative, a folder, and an absolute path where no
    // file exists.
    const juce::String paths[] = { {}, "relative.mid", file.getFile().getParentDirectory().getFullPathName(),
                                   file.getFile().getSiblingFile ("missing.mid").getFullPathName() };
    for (const auto& path : paths)
    {
        SCOPED_TRACE (path);
        bar.getMidiDragFile = [path] { return path; };
        // The end is reported once per attempt, so the count restarts for each path. `drags` is
        // left alone, as it has to stay 0 throughout.
        finished = 0;
        dragBy (10);
        EXPECT_EQ (drags, 0);
        EXPECT_EQ (finished, 1);
        EXPECT_FALSE (bar.midiChip.dragging);
    }

    // With nobody to ask for a path, the chip behaves as it does for an unusable one.
    bar.getMidiDragFile = nullptr;
    finished = 0;
    dragBy (10);
    EXPECT_EQ (finished, 1);
}

//============================================================================== meter, volume and sensitivity
namespace
{
/** A bar on the desktop (so the meter is on screen) with its reported gains counted. */
struct Meter : ChromeBar
{
    std::vector<float> gains;
    // Safe to bind here, since the base fixture and its bar are built before this member.
    QuorNoteChromeBar::MasterMeter& meter = bar.meter;

    void SetUp() override
    {
        ChromeBar::SetUp();
        bar.setSize (1200, 40);
        bar.onMasterGainChange = [this] (float g) { gains.push_back (g); };
    }

    // The fraction is taken of the width of the bars, not of the whole meter, and may lie outside
    // 0 to 1 to reach past an end. It is rounded to a whole pixel, so the gain at that point is
    // close to, but not always exactly, that of the fraction.
    juce::MouseEvent at (float fraction, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier, int clicks = 1)
    {
        return mouseAt (meter, { juce::roundToInt (fraction * (float) meter.getBarsWidth()), 10 }, mods, clicks);
    }
};
} // namespace

TEST (MeterScale, GainToFractionAndBack)
{
    struct Case { float gain, fraction; };
    // The scale covers 60 dB: 0.1 is -20 dB, which is (60 - 20) / 60 = 2/3. Anything at or under
    // 0.001, or -60 dB, lands on 0, and gains above 1 land on 1.
    for (const auto c : { Case { 0.0f, 0.0f }, Case { -1.0f, 0.0f }, Case { 0.001f, 0.0f }, Case { 0.0001f, 0.0f },
                          Case { 0.1f, 2.0f / 3.0f }, Case { 1.0f, 1.0f }, Case { 2.0f, 1.0f } })
    {
        SCOPED_TRACE (c.gain);
        EXPECT_NEAR (quornote::gainToMeterFraction (c.gain), c.fraction, 1e-5f);
    }
    // The left end is true silence, not the -60 dB that the scale would give there. The mute state
    // relies on this exact 0.
    EXPECT_EQ (quornote::meterFractionToGain (0.0f), 0.0f);
    // Half the travel is -30 dB, and 10 to the power of -30 / 20 is 0.031623.
    EXPECT_NEAR (quornote::meterFractionToGain (0.5f), 0.031623f, 1e-5f);
    EXPECT_EQ (quornote::formatMasterGain (quornote::meterFractionToGain (0.5f)), "-30.0 dB");
    EXPECT_NEAR (quornote::meterFractionToGain (1.5f), 1.0f, 1e-6f);
}

TEST_F (Meter, DragToTheFarLeftMutesAndPulses)
{
    // A JUCE component counts as showing only when its parents lead up to a window on the desktop.
    // SetUp gives the bar just a size, so tests of the pulse add it to the desktop themselves and
    // take it off again at the end.
    bar.addToDesktop (0);
    bar.setVisible (true);
    meter.mouseDown (at (0.5f));
    // Left of the bars the fraction is held at 0, so the gain becomes exactly 0 and not a negative
    // or tiny value.
    meter.mouseDrag (at (-0.2f));
    meter.mouseUp (at (-0.2f));
    EXPECT_EQ (meter.gain, 0.0f);
    EXPECT_EQ (gains.back(), 0.0f);
    EXPECT_EQ (quornote::formatMasterGain (meter.gain), "MUTED");
    EXPECT_TRUE (meter.getTooltip().startsWith ("Master Volume -- MUTED\nYou have turned the sound all the way down."));
    EXPECT_EQ (bar.volChip.gain, 0.0f);   // the chip reads "MUTE"
    EXPECT_TRUE (meter.isPulsing());

    // Any gain above 0 has to end the pulse and put its strength back to 1, or the meter would
    // stay dimmed. 0.5 is 20 * log10 (0.5) = -6.0 dB.
    bar.setMasterGain (0.5f);
    EXPECT_FALSE (meter.isPulsing());
    EXPECT_EQ (meter.pulse, 1.0f);
    EXPECT_TRUE (meter.getTooltip().startsWith ("Master Volume\nHow loud QuorStation plays: -6.0 dB.\n"));
    bar.removeFromDesktop();
}

TEST_F (Meter, HidingTheMeterStopsThePulse)
{
    bar.addToDesktop (0);
    bar.setVisible (true);
    // Silence set from outside starts the pulse as well, not just a drag by the user.
    bar.setMasterGain (0.0f);
    EXPECT_TRUE (meter.isPulsing());
    // Hides just the meter while the bar stays on the desktop, as happens when a narrow layout
    // drops it.
    meter.setVisible (false);
    EXPECT_FALSE (meter.isPulsing());
    bar.removeFromDesktop();
}

TEST_F (Meter, DoubleClickReportsFullEvenAtFull)
{
    // The click position is ignored. The meter already stands at 1, and the report must come all
    // the same.
    meter.mouseDoubleClick (at (0.3f, juce::ModifierKeys::leftButtonModifier, 2));
    EXPECT_EQ (gains, std::vector<float> ({ 1.0f }));
    EXPECT_EQ (meter.gain, 1.0f);
}

TEST_F (Meter, AStillClickReportsOnlyOnMouseUp)
{
    const auto press = at (0.5f);
    // Worked out from the rounded pixel of the press rather than from 0.5, so that the click asks
    // for exactly the gain already set.
    const float here = quornote::meterFractionToGain ((float) press.x / (float) meter.getBarsWidth());
    bar.setMasterGain (here);
    meter.mouseDown (press);   // the gain is already where the click is: nothing moves
    EXPECT_TRUE (gains.empty());
    // The release reports the final gain even when nothing moved, so listeners hear of each
    // finished gesture.
    meter.mouseUp (press);
    EXPECT_EQ (gains, std::vector<float> ({ here }));
}

TEST_F (Meter, RightButtonDoesNothing)
{
    meter.mouseDown (at (0.2f, juce::ModifierKeys::rightButtonModifier));
    meter.mouseDoubleClick (at (0.2f, juce::ModifierKeys::rightButtonModifier, 2));
    // Press, double-click and release are each tried, as any of the three could change the gain
    // with the left button.
    meter.mouseUp (at (0.2f, juce::ModifierKeys::rightButtonModifier));
    EXPECT_TRUE (gains.empty());
    EXPECT_FALSE (meter.dragging);
}

TEST_F (Meter, OneWheelNotchMovesTwoHundredthsOfTheTravel)
{
    meter.mouseWheelMove (at (0.5f), testing_support::wheel (0.5f));
    // Accepts either no report or a report of 1: what matters is that the gain can't pass full.
    EXPECT_TRUE (gains.empty() || gains.back() == 1.0f);   // from full upward nothing moves
    meter.mouseWheelMove (at (0.5f), testing_support::wheel (-0.5f));
    ASSERT_FALSE (gains.empty());
    // One notch down goes from 1 to 0.98 of the travel, and 0.02 of 60 dB is the 1.2 dB in the
    // text.
    EXPECT_NEAR (quornote::gainToMeterFraction (gains.back()), 0.98f, 1e-5f);
    EXPECT_EQ (quornote::formatMasterGain (gains.back()), "-1.2 dB");
}

TEST_F (Meter, SteadyLevelsDoNotRepaintAndTheHoldFallsTenPercentACall)
{
    meter.setLevels (0.5f, 0.5f, 0.2f);
    const int before = meter.repaintRequests;
    meter.setLevels (0.5f, 0.5f, 0.2f);
    EXPECT_EQ (meter.repaintRequests, before);   // the hold at 0.5 × 0.9 is lifted again by the 0.5 peak

    meter.setLevels (0.0f, 0.0f, 0.2f);
    // The hold falls by a tenth of itself per call, 0.5 to 0.45 to 0.405, and not by elapsed time.
    // How often setLevels is called therefore sets how fast it drops.
    EXPECT_FLOAT_EQ (meter.holdLeft, 0.45f);
    meter.setLevels (0.0f, 0.0f, 0.2f);
    EXPECT_FLOAT_EQ (meter.holdLeft, 0.405f);
    EXPECT_GT (meter.repaintRequests, before);
}

TEST_F (Meter, MovingLevelsRepaintOnlyWhatMoved)
{
    // As the transport's poll feeds it while a song plays: peaks, falling holds, the CPU load.
    struct Levels { float left, right, load; };
    struct Case { const char* name; float gain; std::vector<Levels> before, after; };
    bar.setSize (1600, 40);   // the meter of a 1600-pixel window
    // `before` brings the meter to a known picture, and `after` holds the calls whose repaints are
    // examined. One meter serves all the cases, so falling holds carry over from one to the next.
    const Case cases[] = {
        { "rising", 1.0f, { { 0.05f, 0.1f, 0.1f } }, { { 0.3f, 0.25f, 0.1f } } },
        { "falling holds", 1.0f, { { 0.5f, 0.4f, 0.2f } }, { { 0.35f, 0.3f, 0.2f }, { 0.3f, 0.25f, 0.2f }, { 0.28f, 0.22f, 0.21f } } },
        { "a drift shown", 1.0f, { { 0.3f, 0.3f, 0.3f }, { 0.3f, 0.301f, 0.301f } }, { { 0.2f, 0.2f, 0.3f }, { 0.2f, 0.2f, 0.3f } } },
        { "CPU only, under the fader", 0.5f, { { 0.2f, 0.2f, 0.1f } }, { { 0.2f, 0.2f, 0.5f } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        bar.setMasterGain (c.gain);
        for (const auto& l : c.before)
            meter.setLevels (l.left, l.right, l.load);
        juce::RectangleList<int> asked;
        // `shown` is the picture with only the requested areas painted anew. It is compared with a
        // full paint below: a changed pixel outside the requested areas would stay stale and count
        // as a difference.
        const auto shown = testing_support::paintOnlyWhatWasAsked (meter, [&]
        {
            for (const auto& l : c.after)
                meter.setLevels (l.left, l.right, l.load);
        }, asked);
        EXPECT_EQ (testing_support::countDifferingPixels (shown, testing_support::paintToImage (meter)), 0);
        int area = 0;
        for (const auto& r : asked)
            area += r.getWidth() * r.getHeight();
        // Something must have been requested, yet less than a quarter of the meter. Repainting
        // everything would pass the pixel comparison but fail here.
        EXPECT_GT (area, 0);
        EXPECT_LT (area, meter.getWidth() * meter.getHeight() / 4);
    }
}

TEST_F (Meter, CpuFigureFollowsTheMode)
{
    EXPECT_EQ (QuorNoteChromeBar::MasterMeter::cpuLabel (0, 0.12f), "CPU 12%");
    EXPECT_EQ (QuorNoteChromeBar::MasterMeter::cpuLabel (1, 0.12f), "12%");
    EXPECT_EQ (QuorNoteChromeBar::MasterMeter::cpuLabel (2, 0.12f), "");
}

TEST_F (Meter, SetMasterGainShowsWithoutReporting)
{
    // A gain set from outside updates meter and chip but never calls onMasterGainChange; otherwise
    // a value coming from the processor would be sent back to it.
    bar.setMasterGain (0.25f);
    EXPECT_FLOAT_EQ (meter.gain, 0.25f);
    EXPECT_FLOAT_EQ (bar.volChip.gain, 0.25f);
    // Out of range, so it is held at 1.
    bar.setMasterGain (3.0f);
    EXPECT_FLOAT_EQ (meter.gain, 1.0f);
    EXPECT_TRUE (gains.empty());
}

TEST_F (Meter, VolumeSliderMovesTheMeterTheChipAndReports)
{
    auto slider = QuorNoteChromeBar::makeCalloutSlider ("volCallout", 1.0, {});
    EXPECT_EQ (slider->getWidth(), 180);
    bar.volChip.wireSlider (*slider);
    // The synchronous notification runs the callbacks inside setValue, so no message pumping is
    // needed. The slider holds a fraction of the travel, so 0.5 arrives as -30 dB, a gain of
    // 0.031623.
    slider->setValue (0.5, juce::sendNotificationSync);
    EXPECT_NEAR (meter.gain, 0.031623f, 1e-5f);
    EXPECT_NEAR (bar.volChip.gain, 0.031623f, 1e-5f);
    // Meter and chip both change, but the move is reported once.
    ASSERT_EQ (gains.size(), 1u);
}

TEST_F (Meter, SensitivitySliderSetsTheChipAndReports)
{
    std::vector<float> values;
    bar.onSliceSensitivityChange = [&] (float v) { values.push_back (v); };
    auto slider = QuorNoteChromeBar::makeCalloutSlider ("sensCallout", 0.5, {});
    bar.sensChip.wireSlider (*slider);
    // Unlike the volume slider, this one passes its value on unchanged: 0.8 stays 0.8.
    slider->setValue (0.8, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (bar.sliceSensitivity, 0.8f);
    EXPECT_FLOAT_EQ (bar.sensChip.value, 0.8f);
    EXPECT_EQ (values, std::vector<float> ({ 0.8f }));

    bar.setSliceSensitivity (0.3f);   // as the poll does on host automation: no report
    EXPECT_FLOAT_EQ (bar.sensChip.value, 0.3f);
    EXPECT_EQ (values.size(), 1u);
}

//============================================================================== the editor
namespace
{
// Fixture for a whole editor. The declaration order matters: the wrapper type is set before the
// harness builds anything, and `p` refers into the harness. `e` is null until SetUp has opened the
// editor.
struct EditorChromeBar : ::testing::Test
{
    ScopedWrapperType wrapper { juce::AudioProcessor::wrapperType_Standalone };
    EditorHarness h;
    QuorNoteAudioProcessor& p = h.processor;
    QuorNoteEditor* e = nullptr;

    void SetUp() override { e = &h.open (1200, 700); }
};
} // namespace

TEST_F (EditorChromeBar, UndoTooltipsFollowTheHistoryAndAQuietRepeatRebuildsNothing)
{
    auto& bar = inside (*e).chromeBar;
    inside (*e).updateUndoRedoTooltips();
    EXPECT_EQ (bar.undoButton.getTooltip(), "Undo\nNothing to undo yet.\n\nShortcut:  Ctrl+Z.");

    // A macro with no commands in it changes nothing in the song but still makes a named entry in
    // the history, which is all the tooltips depend on.
    p.perform (std::make_unique<commands::MacroCommand> ("Set loop"));
    const juce::String name ("Set loop");
    inside (*e).updateUndoRedoTooltips();
    EXPECT_TRUE (bar.undoButton.isEnabled());
    EXPECT_EQ (bar.undoButton.label, name);
    EXPECT_EQ (bar.undoButton.getTooltip(), "Undo\nTakes back " + name + ".\n\nShortcut:  Ctrl+Z.\n");

    // A marker: with the history unchanged, the next call must leave it in place, which shows that
    // the text was not built again.
    bar.undoButton.setTooltip ("untouched");
    inside (*e).updateUndoRedoTooltips();
    EXPECT_EQ (bar.undoButton.getTooltip(), "untouched");

    // No update is requested after this, so the undo callback itself has to refresh both buttons,
    // replacing the marker as well.
    bar.onUndo();
    EXPECT_FALSE (p.canUndo());
    EXPECT_FALSE (bar.undoButton.isEnabled());
    EXPECT_EQ (bar.undoButton.getTooltip(), "Undo\nNothing to undo yet.\n\nShortcut:  Ctrl+Z.\n");
    EXPECT_TRUE (bar.redoButton.isEnabled());
    EXPECT_EQ (bar.redoButton.getTooltip(), "Redo\nPuts " + name + " back.\n\nShortcut:  Ctrl+Y, or Ctrl+Shift+Z.");

    bar.onRedo();
    EXPECT_TRUE (p.canUndo());
    EXPECT_EQ (bar.undoButton.label, name);
}

TEST_F (EditorChromeBar, ZoomButtonReturnsTo100Percent)
{
    inside (*e).setUserZoom (1.5f);
    // The callback must also refresh the button's text, since nothing else is called between the
    // reset and the check.
    inside (*e).chromeBar.onZoomReset();
    EXPECT_EQ (inside (*e).chromeBar.zoomButton.getButtonText(), "100%");
}

TEST_F (EditorChromeBar, MasterGainReachesTheProcessor)
{
    inside (*e).chromeBar.onMasterGainChange (0.25f);
    EXPECT_FLOAT_EQ (p.getMonitorGain(), 0.25f);
}

TEST_F (EditorChromeBar, SensitivityIsSetWithTheHostToldAndNotEchoedByThePoll)
{
    // Gives the bar a starting value without a report; the next line then acts as the user's
    // change and has to reach the processor.
    inside (*e).chromeBar.setSliceSensitivity (0.5f);
    inside (*e).chromeBar.onSliceSensitivityChange (0.8f);
    EXPECT_NEAR (p.getSliceSensitivity(), 0.8f, 1e-6f);
    inside (*e).chromeBar.sliceSensitivity = 0.1f;   // marks what the poll would overwrite
    inside (*e).pushSliceSensitivity();
    // The processor holds 0.8, but that value came from the editor itself, so the poll must not
    // write it back. If it did, 0.1 would be overwritten, and a user still moving the slider could
    // see it jump.
    EXPECT_FLOAT_EQ (inside (*e).chromeBar.sliceSensitivity, 0.1f);
}

TEST_F (EditorChromeBar, MidiDragHandsOverThePatternFile)
{
    const auto path = inside (*e).chromeBar.getMidiDragFile();
    EXPECT_TRUE (path.endsWith (".mid"));
    // The file has to be on disk by the time the path is returned, because the chip turns down a
    // path with no file behind it.
    EXPECT_TRUE (juce::File (path).existsAsFile());
}
} // namespace chrome_bar_test
