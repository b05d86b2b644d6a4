/*
 * Drives small widgets by calling their mouse and key handlers directly, and checks their looks by
 * painting them into an image and reading single pixels. Callbacks append to a vector, so the
 * tests see both what was reported and what stayed silent. Where a test sets a look and feel, it
 * is declared before the widget and taken off again at the end, so the widget never refers to one
 * that is gone.
 */
#include <gtest/gtest.h>

#include "GuiEvents.h"
#include "ui/look/Card.h"
#include "ui/look/ColourTheme.h"
#include "ui/look/DocToggleSwitch.h"
#include "ui/look/QuorLookAndFeel.h"
#include "ui/look/QuorSegmentedControl.h"
#include "ui/look/SurfaceShadow.h"

namespace small_widgets_test
{
using namespace quornote;
using testing_support::mouseAt;

using testing_support::paintToImage;

TEST (DocToggleSwitch, StartsOnAndReportsClicks)
{
    DocToggleSwitch toggle;
    std::vector<bool> reports;
    toggle.onToggle = [&] (bool on) { reports.push_back (on); };
    EXPECT_TRUE (toggle.isOn);

    // The second argument decides whether onToggle is told; with false the switch changes
    // silently.
    toggle.setOn (false, false);
    EXPECT_FALSE (toggle.isOn);
    EXPECT_TRUE (reports.empty());

    toggle.setOn (true, false);
    toggle.mouseDown (mouseAt (toggle, { 1, 1 }));
    toggle.mouseDown (mouseAt (toggle, { 1, 1 }));
    EXPECT_EQ (reports, (std::vector<bool> { false, true }));

    // The last click reported true, so a false at the back can only come from this call.
    toggle.setOn (false, true);
    EXPECT_EQ (reports.back(), false);
}

TEST (DocToggleSwitch, KnobSitsRightWhenOn)
{
    QuorLookAndFeel lnf;
    lnf.setTheme (makeBrightTheme());
    DocToggleSwitch toggle;
    toggle.setLookAndFeel (&lnf);
    toggle.setSize (36, 18);

    auto on = paintToImage (toggle);
    // The pixels read are the middles of the two knob places: 27 lies halfway between 21 and 33,
    // and 9 between 3 and 15.
    EXPECT_GT (on.getPixelAt (27, 9).getBrightness(), 0.9f) << "white knob at x = 21..33";
    EXPECT_LT (on.getPixelAt (9, 9).getBrightness(), 0.8f);

    toggle.setOn (false, false);
    auto off = paintToImage (toggle);
    EXPECT_GT (off.getPixelAt (9, 9).getBrightness(), 0.5f) << "knob at x = 3..15";
    toggle.setLookAndFeel (nullptr);
}

TEST (SurfaceShadow, ImageFollowsTheSize)
{
    SurfaceShadow shadow (8.0f);
    EXPECT_FALSE (shadow.hasImage());
    shadow.setSize (20, 20);
    EXPECT_TRUE (shadow.hasImage());
    // The image exists at this size, yet nothing is drawn in it.
    EXPECT_EQ (paintToImage (shadow).getPixelAt (10, 10).getAlpha(), 0) << "an empty shape casts nothing";

    shadow.setSize (0, 20);
    EXPECT_FALSE (shadow.hasImage());

    shadow.setSize (100, 60);
    ASSERT_TRUE (shadow.hasImage());
    const auto image = paintToImage (shadow);
    EXPECT_GT (image.getPixelAt (50, 30).getAlpha(), 100);
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
    // Both start as true, so the false values below must come from the shadow, which lets clicks
    // through to what lies beneath.
    bool self = true, children = true;
    shadow.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self || children);
}

TEST (Card, ContentBoundsLeaveRoomForOutlineStripeAndHeader)
{
    Card card;
    card.setSize (300, 200);
    // The right and bottom margins are 7, as 10 + 283 = 293 of 300 and 25 + 168 = 193 of 200. The
    // stripe adds 3 on the left and the header 18 at the top.
    EXPECT_EQ (card.getContentBounds(), juce::Rectangle<int> (10, 25, 283, 168));

    card.setTitle ("SAMPLES");
    // A new card reserves its header without ever having a title, but clearing a title gives the
    // room back, so the top moves from 25 to 7.
    card.setTitle ({});
    EXPECT_FALSE (card.isHeaderReserved());
    EXPECT_EQ (card.getContentBounds(), juce::Rectangle<int> (10, 7, 283, 186));

    card.hideStripe();
    EXPECT_EQ (card.getContentBounds(), juce::Rectangle<int> (7, 7, 286, 186));
}

TEST (Card, PaintsStripeInTheAccent)
{
    QuorLookAndFeel lnf;
    Card card;
    card.setLookAndFeel (&lnf);
    card.setSize (200, 100);
    card.setAccentColour (juce::Colour (0xFFFF0000));
    const auto image = paintToImage (card);
    EXPECT_EQ (image.getPixelAt (2, 50).getARGB(), 0xFFFF0000u);
    // 255 * 20 / 29 is 175.9, cut to 175, which is AF.
    EXPECT_EQ (image.getPixelAt (4, 50).getARGB(), 0xFFAF0000u) << "dark edge, 20/29 of the accent";
    EXPECT_EQ (image.getPixelAt (100, 50).getARGB(), lnf.findColour (QuorColourId::surface).getARGB());
    card.setLookAndFeel (nullptr);
}

TEST (QuorSegmentedControl, DisabledSegmentsAreSkipped)
{
    QuorSegmentedControl control;
    control.setSize (300, 30);
    std::vector<int> changes;
    control.onChange = [&] (int i) { changes.push_back (i); };

    // Index 9 is past the end of three segments, so the last one is selected, and without a
    // report.
    control.setSegments ({ "WAV", "FLAC", "OGG" }, 9);
    EXPECT_EQ (control.getSelectedIndex(), 2);
    EXPECT_TRUE (changes.empty());

    // This call does report, which is the 0 in the changes below; the right key then jumps over
    // segment 1 and reports the 2.
    control.setSelectedIndex (0);
    control.setSegmentEnabled (1, false);
    EXPECT_TRUE (control.keyPressed (juce::KeyPress (juce::KeyPress::rightKey)));
    EXPECT_EQ (control.getSelectedIndex(), 2);

    // Each segment is 100 pixels wide, so x = 150 is in the middle one and x = 250 in the last.
    control.mouseDown (mouseAt (control, { 150, 10 }));
    EXPECT_EQ (control.getSelectedIndex(), 2) << "a click on the disabled middle does nothing";
    control.mouseDown (mouseAt (control, { 250, 10 }));
    EXPECT_EQ (changes, (std::vector<int> { 0, 2 })) << "a click on the selected one reports nothing";

    EXPECT_TRUE (control.keyPressed (juce::KeyPress (juce::KeyPress::homeKey)));
    EXPECT_EQ (control.getSelectedIndex(), 0);
    // At the first segment the left key is still taken as handled, but the selection does not wrap
    // round.
    EXPECT_TRUE (control.keyPressed (juce::KeyPress (juce::KeyPress::leftKey)));
    EXPECT_EQ (control.getSelectedIndex(), 0);
    EXPECT_FALSE (control.keyPressed (juce::KeyPress (juce::KeyPress::rightKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_FALSE (control.keyPressed (juce::KeyPress ('a')));
}

TEST (QuorSegmentedControl, DisabledLabelIsFaint)
{
    QuorSegmentedControl control;
    control.setSize (90, 30);
    control.textColour = juce::Colour (0xFFFFFFFF);
    control.backgroundColour = juce::Colour (0xFF000000);
    control.font = juce::Font (28.0f, juce::Font::bold);
    // Segment 0 is the selected one, so the comparison below is between two unselected segments,
    // one enabled and one not. Each is 30 pixels wide.
    control.setSegments ({ "M", "M", "M" }, 0);
    control.setSegmentEnabled (2, false);
    const auto image = paintToImage (control);

    // Finds the brightest pixel in one segment. With white text on black that is the strength of
    // the label, whatever the exact place of the letter.
    auto brightest = [&] (int x0)
    {
        float best = 0.0f;
        for (int x = x0; x < x0 + 30; ++x)
            for (int y = 0; y < 30; ++y)
                best = juce::jmax (best, image.getPixelAt (x, y).getBrightness());
        return best;
    };
    EXPECT_GT (brightest (30), 0.9f);
    EXPECT_LT (brightest (60), 0.45f);
}
} // namespace small_widgets_test
