/*
 * Exercises the slider and the choice control that a documentation pane places in its rows,
 * without the pane around them. Slider tests send mouse and wheel events at fixed pixels and check
 * the value together with the change and reset callbacks the fixture records. Choice tests skip
 * the popup: they feed in menu results directly and inspect the menu and options the control would
 * show. Pixel positions rely on the slider being 426 by 52.
 */
#include <gtest/gtest.h>

#include "GuiEvents.h"
#include "ui/help/QuorNoteDocPane.h"
#include "ui/look/QuorLookAndFeel.h"

namespace doc_row_controls_test
{
using namespace quornote;
using testing_support::mouseAt;
using testing_support::wheel;
using Slider = QuorNoteDocPane::DocSliderControl;
using Choice = QuorNoteDocPane::DocChoiceControl;

namespace
{
// Counts the wheel events a child passes up. A JUCE component that does not handle the wheel
// forwards it to its parent, so the count tells whether the slider kept an event.
struct WheelRecorder : juce::Component
{
    int wheels = 0;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { ++wheels; }
};

struct SliderFixture : ::testing::Test
{
    SliderFixture()
    {
        slider.setLookAndFeel (&lnf);
        slider.setSize (426, 52);
        slider.onChange = [this] (int v) { changes.push_back (v); };
        slider.onReset = [this] { ++resets; };
    }

    ~SliderFixture() override { slider.setLookAndFeel (nullptr); }

    // The range comes first because later values are clamped and snapped to it. The final setValue
    // does not notify, so each test starts with an empty list of changes.
    void makeZoom()
    {
        slider.setRange (50, 200, 5);
        slider.setDefaultValue (100);
        slider.setSuffix ("%");
        slider.setMarks ({ 50, 75, 100, 125, 150, 200 });
        slider.setValue (100, false);
    }

    void press (int x, int y = 20)  { slider.mouseDown (mouseAt (slider, { x, y })); }
    void drag (int x, int y = 20)   { slider.mouseDrag (mouseAt (slider, { x, y })); }
    void release (int x, int y = 20) { slider.mouseUp (mouseAt (slider, { x, y })); }

    QuorLookAndFeel lnf;
    Slider slider;
    std::vector<int> changes;
    int resets = 0;
};
} // namespace

TEST_F (SliderFixture, ZoomTrackMapsPositionsToSnappedValues)
{
    makeZoom();
    EXPECT_EQ (slider.trackBounds(), juce::Rectangle<int> (10, 17, 240, 6));

    // The track runs from x 10 to 250 for 50 to 200, which is 1.6 pixels per unit. At x 133 the
    // raw value is 50 + 123 / 1.6 = 126.9 and snaps to 125; at 134 it is 127.5 and rounds up to
    // 130. Positions beyond the ends give the end values.
    const std::pair<int, int> presses[] = { { 10, 50 }, { 130, 125 }, { 133, 125 }, { 134, 130 }, { 250, 200 }, { 300, 200 }, { 0, 50 } };
    for (const auto& [x, expected] : presses)
    {
        press (x);
        EXPECT_EQ (slider.getValue(), expected) << "x " << x;
        release (x);
    }

    // The reverse mapping is linear too: 75 lies 25 units in, and 10 + 25 * 1.6 = 50.
    const std::pair<int, int> marks[] = { { 50, 10 }, { 75, 50 }, { 100, 90 }, { 125, 130 }, { 150, 170 }, { 200, 250 } };
    for (const auto& [mark, x] : marks)
        EXPECT_EQ (slider.xForValue (mark), x) << "mark " << mark;
}

TEST_F (SliderFixture, SetValueSnapsToTheStepWithoutNotifying)
{
    makeZoom();
    // With a step of 5, 52 is nearer to 50 and 53 nearer to 55. Values outside the range are
    // clamped.
    slider.setValue (52, false);
    EXPECT_EQ (slider.getValue(), 50);
    slider.setValue (53, false);
    EXPECT_EQ (slider.getValue(), 55);
    slider.setValue (999, false);
    EXPECT_EQ (slider.getValue(), 200);
    EXPECT_TRUE (changes.empty());

    slider.setValue (150, true);
    EXPECT_EQ (changes, (std::vector<int> { 150 }));
    // Setting the value it already has is not a change, so no second callback comes even with
    // notification on.
    slider.setValue (150, true);
    EXPECT_EQ (changes.size(), 1u);
}

TEST_F (SliderFixture, CaptureSplitTrackCountsWholeBeats)
{
    slider.setRange (2, 12, 1);
    slider.setDefaultValue (5);
    EXPECT_EQ (slider.getValue(), 2);   // the initial 0 clamped into the range
    // Ten units over 240 pixels make 24 per unit: x 34 is one unit past 2, and x 130 is five units
    // past it.
    press (34);
    EXPECT_EQ (slider.getValue(), 3);
    press (130);
    EXPECT_EQ (slider.getValue(), 7);
    EXPECT_EQ (changes, (std::vector<int> { 3, 7 }));
}

TEST_F (SliderFixture, ResetPillIsDimAndInertAtTheDefault)
{
    makeZoom();
    const auto atDefault = testing_support::paintToImage (slider);

    // This point is on the reset pill. At the default value the press neither resets nor starts a
    // drag, so the drag below has nothing to move.
    press (380, 20);
    EXPECT_EQ (slider.getValue(), 100);
    EXPECT_FALSE (slider.isDragging());
    EXPECT_TRUE (changes.empty());
    EXPECT_EQ (resets, 0);

    drag (10);
    EXPECT_EQ (slider.getValue(), 100);

    slider.setValue (125, false);
    const auto offDefault = testing_support::paintToImage (slider);
    // The pill's outline is drawn brighter once there is something to reset.
    const auto dim = atDefault.getPixelAt (426 - 48, 14).getBrightness();
    const auto lit = offDefault.getPixelAt (426 - 48, 14).getBrightness();
    EXPECT_GT (lit, dim);
}

TEST_F (SliderFixture, PillPressResetsAndThenDragMovesNothing)
{
    makeZoom();
    slider.setValue (125, false);

    press (380, 20);
    // A reset is reported twice over: once as an ordinary change to the default and once through
    // onReset.
    EXPECT_EQ (slider.getValue(), 100);
    EXPECT_EQ (changes, (std::vector<int> { 100 }));
    EXPECT_EQ (resets, 1);

    // The press was used up by the pill, so moving on across the track must not turn it into a
    // drag.
    drag (10);
    drag (250);
    EXPECT_EQ (slider.getValue(), 100);
    EXPECT_EQ (changes.size(), 1u);
}

TEST_F (SliderFixture, PressBelowTheTrackZoneStartsNoDrag)
{
    makeZoom();
    // y 46 is inside the component but below the zone that reacts around the track.
    press (200, 46);
    EXPECT_FALSE (slider.isDragging());
    drag (250, 20);
    EXPECT_EQ (slider.getValue(), 100);
    EXPECT_TRUE (changes.empty());
}

TEST_F (SliderFixture, WheelStepsOnceClickedAndCtrlWheelGoesToTheParent)
{
    makeZoom();
    WheelRecorder parent;
    parent.setSize (500, 100);
    parent.addAndMakeVisible (slider);

    // A page scrolled with the pointer passing over the slider scrolls on; the value stays.
    slider.mouseWheelMove (mouseAt (slider, { 100, 20 }), wheel (testing_support::linuxWheelNotch));
    EXPECT_EQ (parent.wheels, 1);
    EXPECT_EQ (slider.getValue(), 100);
    // A click below the track leaves the value alone but lets the slider take the wheel from here
    // on.
    press (100, 48);
    EXPECT_EQ (slider.getValue(), 100);

    slider.mouseWheelMove (mouseAt (slider, { 100, 20 }), wheel (0.25f));
    EXPECT_EQ (slider.getValue(), 105);
    slider.mouseWheelMove (mouseAt (slider, { 100, 20 }), wheel (-0.25f));
    EXPECT_EQ (slider.getValue(), 100);
    EXPECT_EQ (changes, (std::vector<int> { 105, 100 }));

    slider.setValue (200, false);
    changes.clear();
    // At the maximum the wheel changes nothing, yet the slider keeps the event: the parent's count
    // is still 1 after this and after the zero delta.
    slider.mouseWheelMove (mouseAt (slider, { 100, 20 }), wheel (0.25f));
    EXPECT_TRUE (changes.empty());

    slider.mouseWheelMove (mouseAt (slider, { 100, 20 }), wheel (0.0f));
    EXPECT_EQ (parent.wheels, 1);

    slider.mouseWheelMove (mouseAt (slider, { 100, 20 }, juce::ModifierKeys::ctrlModifier), wheel (0.25f));
    EXPECT_EQ (parent.wheels, 2);
    EXPECT_EQ (slider.getValue(), 200);

    // Leaving the slider ends its hold on the wheel, so the next turn goes to the parent again
    // until another click.
    slider.mouseExit (mouseAt (slider, { 600, 20 }));
    slider.mouseWheelMove (mouseAt (slider, { 100, 20 }), wheel (-0.25f));
    EXPECT_EQ (parent.wheels, 3);
    EXPECT_EQ (slider.getValue(), 200);
    parent.removeChildComponent (&slider);
}

TEST (DocChoiceControl, SameOptionOrDismissedMenuCallsNothing)
{
    Choice choice;
    int calls = 0;
    choice.onChange = [&calls] (int) { ++calls; };
    choice.setOptions ({ "Lane", "Track", "All" }, {});
    choice.setSelectedIndex (1, false);

    // JUCE reports 0 for a dismissed menu, so item ids are the option index plus one: 2 is index
    // 1, and 3 below is index 2.
    choice.applyMenuResult (0);
    choice.applyMenuResult (2);   // "Track", already selected
    EXPECT_EQ (calls, 0);
    EXPECT_EQ (choice.getSelectedIndex(), 1);

    choice.applyMenuResult (3);
    EXPECT_EQ (calls, 1);
    EXPECT_EQ (choice.getSelectedIndex(), 2);
}

TEST (DocChoiceControl, IndicesAreClampedToTheOptions)
{
    Choice choice;
    choice.setOptions ({ "A", "B", "C" }, {});
    choice.setSelectedIndex (-4, false);
    EXPECT_EQ (choice.getSelectedIndex(), 0);
    choice.setSelectedIndex (9, false);
    EXPECT_EQ (choice.getSelectedIndex(), 2);
    // Replacing the options also clamps the existing selection, here from 2 to 0. Without options
    // the index is -1, not 0.
    choice.setOptions ({ "A" }, {});
    EXPECT_EQ (choice.getSelectedIndex(), 0);

    Choice empty;
    empty.setOptions ({}, {});
    empty.setSelectedIndex (0, false);
    EXPECT_EQ (empty.getSelectedIndex(), -1);
}

TEST (DocChoiceControl, SwatchesMoveTheLabelAndColourTheMenu)
{
    Choice theme;
    // Each option brings three colours, and its menu item is painted in the second of them, as the
    // checks below show.
    theme.setOptions ({ "Classic", "Bright" }, { { { 0xff1a1a1f, 0xff3a7fbf, 0xffb85a55 } }, { { 0xff1c2027, 0xff4a8fcf, 0xffb85a55 } } });
    theme.setSelectedIndex (1, false);
    EXPECT_EQ (theme.labelLeft(), 59);

    // Kept in a local because the iterator refers to the menu and does not own it.
    const auto menu = theme.buildMenu();
    juce::PopupMenu::MenuItemIterator items (menu);
    std::vector<std::tuple<int, bool, juce::uint32>> seen;
    while (items.next())
    {
        const auto& item = items.getItem();
        seen.emplace_back (item.itemID, item.isTicked, item.colour.getARGB());
    }
    ASSERT_EQ (seen.size(), 2u);
    EXPECT_EQ (seen[0], std::make_tuple (1, false, (juce::uint32) 0xff3a7fbf));
    EXPECT_EQ (seen[1], std::make_tuple (2, true, (juce::uint32) 0xff4a8fcf));

    Choice plain;
    plain.setOptions ({ "Lane", "Track", "All" }, {});
    EXPECT_EQ (plain.labelLeft(), 12);
}

TEST (DocChoiceControl, MenuIsAtLeast180Wide)
{
    Choice narrow;
    narrow.setOptions ({ "Lane", "Track" }, {});
    narrow.setSize (90, 32);
    // The menu takes the control's width but not less than 180, so a narrow control still gets a
    // readable list.
    EXPECT_EQ (narrow.menuOptions().getMinimumWidth(), 180);

    narrow.setSize (400, 32);
    EXPECT_EQ (narrow.menuOptions().getMinimumWidth(), 400);
}
} // namespace doc_row_controls_test
