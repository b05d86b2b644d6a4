// The editor's layout pass and user zoom: logical size, dock, split area, sampler mode, the
// welcome card's scale and the keyboard's place.
#include "EditorHarness.h"
#include "core/StateKeys.h"

#include <gtest/gtest.h>

namespace editor_layout_test
{
namespace keys = core::stateKeys;
using testing_support::EditorHarness;

namespace
{
/** An editor in steps mode with RHYTHM and TRACKER open, TRANSPORT folded, SAMPLES compact. */
void storeStepsModeOpen (QuorNoteAudioProcessor& p, float ratio)
{
    // These values go into the processor before the callers open the editor, so the first layout
    // already sees them. SAMPLES is not stored here and keeps the harness's default, which the 176
    // above the split area in the tests below relies on.
    p.setRhythmMode (1);
    p.setRhythmFolded (false);
    p.setTrackerFolded (false);
    p.setTransportFolded (true);
    p.setSplitRatio (ratio);
    p.setWelcomeShown (false);
    p.setLastSeenVersion ("0.3.1");
}
} // namespace

// The logical size is the window divided by the zoom: 1200 x 900 gives 800 x 600 at 150 % and 600
// x 450 at 200 %. The dock keeps its 280 pixels at 800 wide and shrinks to a 22 pixel strip at
// 600.
TEST (EditorLayout, ZoomScalesTheContentAndTheDockFollowsTheLogicalWidth)
{
    struct Case { int percent; int logicalWidth, logicalHeight; int dockWidth; };
    for (const auto& c : { Case { 150, 800, 600, 280 }, Case { 200, 600, 450, 22 } })
    {
        SCOPED_TRACE (c.percent);
        EditorHarness h;
        h.processor.setUserZoomPercent (c.percent);
        auto& e = h.open (1200, 900);

        EXPECT_EQ (inside (e).content.getWidth(), c.logicalWidth);
        EXPECT_EQ (inside (e).content.getHeight(), c.logicalHeight);
        EXPECT_EQ (inside (e).dock.getWidth(), c.dockWidth);
        EXPECT_EQ (inside (e).dock.autoCollapsed, c.dockWidth == 22);
        EXPECT_EQ (inside (e).dock.getX(), c.logicalWidth - c.dockWidth);
        EXPECT_EQ (inside (e).helpPanel.getWidth(), c.logicalWidth);
        // Collapsing for lack of room is the layout's own state. The user's stored choice has to
        // stay as it was, or the dock would remain collapsed once there is room again.
        EXPECT_FALSE (h.processor.isDockCollapsed());
    }
}

TEST (EditorLayout, ANarrowContentHidesTheDock)
{
    EditorHarness h;
    h.processor.setUserZoomPercent (200);
    auto& e = h.open (700, 700);     // 350 logical pixels wide
    EXPECT_FALSE (inside (e).dock.isVisible());
    EXPECT_EQ (inside (e).trackerFold.getWidth(), 350);
    EXPECT_EQ (inside (e).toast.getWidth(), 350);
}

TEST (EditorLayout, SetUserZoomSnapsToFivePercent)
{
    EditorHarness h;
    auto& e = h.open();

    inside (e).setUserZoom (1.23f);
    EXPECT_FLOAT_EQ (inside (e).userZoom, 1.25f);
    EXPECT_EQ (h.processor.getUserZoomPercent(), 125);
    EXPECT_EQ (inside (e).lastUserZoomPercent, 125);
    EXPECT_EQ (inside (e).chromeBar.zoomButton.getButtonText(), "125%");

    inside (e).setUserZoom (1.2504f);
    EXPECT_EQ (h.processor.getUserZoomPercent(), 125);

    inside (e).setUserZoom (3.0f);
    EXPECT_FLOAT_EQ (inside (e).userZoom, 2.0f);
    EXPECT_EQ (h.processor.getUserZoomPercent(), 200);

    inside (e).setUserZoom (0.1f);
    EXPECT_FLOAT_EQ (inside (e).userZoom, 0.5f);
    EXPECT_EQ (inside (e).chromeBar.zoomButton.getButtonText(), "50%");
}

TEST (EditorLayout, ANearlyEqualZoomChangesNothing)
{
    EditorHarness h;
    auto& e = h.open();
    // Comparing the whole settings tree as XML catches a write to any property, not just to the
    // zoom.
    const auto before = h.settings().toXmlString();
    inside (e).setUserZoom (1.0004f);
    EXPECT_EQ (h.settings().toXmlString(), before);
}

TEST (EditorLayout, StepsModeSharesTheSplitAreaByTheRatio)
{
    // The split area starts at 176 (chrome 40, folded TRANSPORT 20, compact SAMPLES 116).
    struct Case { int splitHeight; float ratio; int rhythmContent; };
    // The ratio's share includes RHYTHM's 32 pixels beyond its content: 600 * 0.35 = 210, less 32
    // is 178. The other two shares, 70 and 90, would leave 38 and 58, so the minimum of 80
    // applies.
    for (const auto& c : { Case { 600, 0.35f, 178 }, Case { 200, 0.35f, 80 }, Case { 100, 0.9f, 80 } })
    {
        SCOPED_TRACE (c.splitHeight);
        EditorHarness h;
        storeStepsModeOpen (h.processor, c.ratio);
        auto& e = h.open (920, 176 + c.splitHeight);

        EXPECT_EQ (inside (e).splitAreaTop, 176);
        EXPECT_EQ (inside (e).splitAreaHeight, c.splitHeight);
        EXPECT_EQ (inside (e).rhythmFold.getContentHeight(), c.rhythmContent);
        EXPECT_EQ (inside (e).stepsPanel.fixedHeight, c.rhythmContent);
        EXPECT_TRUE (inside (e).stepsPanel.isVisible());
        EXPECT_FALSE (inside (e).rhythmPanel.isVisible());
    }
}

TEST (EditorLayout, SplitHandleStraddlesRhythmAndTrackerInStepsModeOnly)
{
    EditorHarness h;
    storeStepsModeOpen (h.processor, 0.35f);
    auto& e = h.open (920, 776);

    ASSERT_TRUE (inside (e).splitHandle.isVisible());
    const int border = inside (e).trackerFold.getY();
    // The main column is 920 less the dock's 280. The handle is 8 high and reaches 4 pixels to
    // either side of the border.
    EXPECT_EQ (inside (e).splitHandle.getBounds(), juce::Rectangle<int> (0, border - 4, 640, 8));

    inside (e).rhythmFold.setSamplerToggle (false);
    e.resized();
    EXPECT_FALSE (inside (e).splitHandle.isVisible());
}

TEST (EditorLayout, WithTrackerFoldedRhythmTakesAllButTwentyPixels)
{
    EditorHarness h;
    storeStepsModeOpen (h.processor, 0.35f);
    // This has to follow the helper, which stores TRACKER as open.
    h.processor.setTrackerFolded (true);
    auto& e = h.open (920, 776);

    EXPECT_EQ (inside (e).rhythmFold.getCurrentHeight(), 600 - 20);
    EXPECT_EQ (inside (e).trackerFold.getHeight(), 20);
    EXPECT_EQ (inside (e).trackerFold.getBottom(), 776);
    EXPECT_FALSE (inside (e).splitHandle.isVisible());
}

TEST (EditorLayout, CompactSamplesAtNarrowWidthsShowsOnlyTheTabLane)
{
    EditorHarness h;
    h.processor.setUserZoomPercent (200);
    // A short window can also reduce SAMPLES to 36, so the 600 logical pixels of height leave the
    // width as the only cause here.
    auto& e = h.open (398, 1200);         // 199 logical pixels: no dock, the main column is 199; tall enough for the grid's rows

    EXPECT_EQ (inside (e).samplesFold.getWidth(), 199);
    EXPECT_EQ (inside (e).samplesFold.getContentHeight(), 36);
    EXPECT_TRUE (inside (e).tabLane.isVisible());
    EXPECT_FALSE (inside (e).waveformEditor.isVisible());
    EXPECT_FALSE (inside (e).waveformShadow.isVisible());
}

TEST (EditorLayout, SamplerModeGivesSamplesTheRoomAndLaysTheWaveformOverTheView)
{
    EditorHarness h;
    h.processor.setSamplerMode (1);
    h.processor.setTrackerFolded (true);
    h.processor.setRhythmFolded (true);
    h.processor.setSamplesFolded (false);
    auto& e = h.open (920, 667);

    // 667 - RHYTHM 20 - TRANSPORT 20 - 92.
    EXPECT_EQ (inside (e).samplesFold.getContentHeight(), 535);
    EXPECT_TRUE (inside (e).samplerView.isVisible());
    EXPECT_FALSE (inside (e).tabLane.isVisible());
    EXPECT_FALSE (inside (e).waveformEditor.isVisible());
    ASSERT_TRUE (inside (e).samplerWaveformEditor.isVisible());
    // Below the three op rows the opening size lays out.
    EXPECT_EQ (inside (e).samplerWaveformEditor.getY(), inside (e).samplerView.getY() + 122);
    EXPECT_EQ (inside (e).samplerWaveformEditor.getBottom(), inside (e).samplerView.getBottom());

    // The flag is set directly on the member, so a layout pass has to follow before the visibility
    // is checked.
    inside (e).samplerWaveformHidden = true;
    e.resized();
    EXPECT_FALSE (inside (e).samplerWaveformEditor.isVisible());
}

TEST (EditorLayout, WelcomeCardScalesWithZoomWithinTheWindow)
{
    EditorHarness h;
    auto& e = h.open (700, 600);
    ASSERT_TRUE (inside (e).welcomeCard.isVisible());

    const auto transform = inside (e).welcomeCard.getTransform();
    // The width is the limit here: (700 - 24) / 640 = 1.05625, while the height would allow 576 /
    // 536. The scaled card is 676 wide, which leaves 12 on either side, and about 566 high, which
    // leaves 17 above.
    EXPECT_NEAR (transform.mat00, 1.05625f, 1.0e-5f);
    EXPECT_FLOAT_EQ (transform.mat02, 12.0f);
    EXPECT_FLOAT_EQ (transform.mat12, 17.0f);
    // The bounds stay at the unscaled size at the origin, because both scale and offset are in the
    // transform.
    EXPECT_EQ (inside (e).welcomeCard.getBounds(), juce::Rectangle<int> (0, 0, 640, 536));

    // Writing the member bypasses setUserZoom, which would raise 0.4 to 0.5 itself. The new size
    // then runs the layout, and with ample room the card's own lower limit of 0.5 shows.
    inside (e).userZoom = 0.4f;
    e.setSize (2000, 2000);
    EXPECT_FLOAT_EQ (inside (e).welcomeCard.getTransform().mat00, 0.5f);
}

TEST (EditorLayout, KeyboardSitsCentredNearTheBottomInPhysicalPixels)
{
    EditorHarness h;
    h.processor.setUserZoomPercent (150);
    auto& e = h.open (1200, 900);
    // The zoom of 150 % has no part in this: (1200 - 760) / 2 = 220 and 900 - 160 = 740.
    EXPECT_EQ (inside (e).keyboard.getBounds(), juce::Rectangle<int> (220, 740, 760, 150));
    EXPECT_EQ (inside (e).keyboardDismissCatcher.getBounds(), juce::Rectangle<int> (0, 0, 1200, 900));

    e.setSize (820, 150);
    // 150 - 160 would put the top at -10, so it is held at 0 and the keyboard keeps its full
    // height.
    EXPECT_EQ (inside (e).keyboard.getBounds(), juce::Rectangle<int> (30, 0, 760, 150));
}

TEST (EditorLayout, ModeTabsSitAfterTheRhythmTitle)
{
    EditorHarness h;
    auto& e = h.open();
    ASSERT_TRUE (inside (e).modeTabs.isVisible());
    EXPECT_EQ (inside (e).modeTabs.getY(), inside (e).rhythmFold.getY() + 2);
    EXPECT_EQ (inside (e).modeTabs.getHeight(), 16);
    EXPECT_GT (inside (e).modeTabs.getX(), 55);

    h.processor.setUserZoomPercent (200);
    // The editor is already open, so the new zoom is applied to it as well as stored.
    inside (e).applyUserZoom (200);
    e.setSize (700, 667);           // 350 logical
    EXPECT_FALSE (inside (e).modeTabs.isVisible());
}
} // namespace editor_layout_test
