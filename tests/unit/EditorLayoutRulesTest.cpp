// The editor's frame as a function of size, zoom, folds and split, without a component.
#include "ui/editor/EditorLayout.h"

#include <gtest/gtest.h>

namespace editor_layout_rules_test
{
using quornote::EditorLayout;

namespace
{
EditorLayout::Fold open (int contentHeight)
{
    return { false, false, contentHeight, contentHeight + 32 };
}

EditorLayout::Fold folded()
{
    return { true, false, 0, 20 };
}

/** TRANSPORT and SAMPLES folded, RHYTHM and TRACKER open as the last pass left them. */
EditorLayout::Input foldedAbove (int width, int height)
{
    EditorLayout::Input in;
    in.width = width;
    in.height = height;
    in.transport = folded();
    in.samples = folded();
    in.rhythm = open (90);
    in.tracker = open (200);
    return in;
}
} // namespace

TEST (EditorLayoutRules, ZoomGivesTheLogicalSizeAndTheDockItsWidth)
{
    struct Case { int width, height; float zoom; bool collapsedSetting; int w, h; bool dockVisible, autoCollapsed; int dockWidth, mainWidth; };
    const Case cases[] = {
        { 1200, 900, 1.5f, false, 800, 600, true, false, 280, 520 },
        { 1200, 900, 2.0f, false, 600, 450, true, true, 22, 578 },
        { 1200, 900, 2.0f, true, 600, 450, true, false, 22, 578 },    // collapsed by the user, not by the room
        { 700, 600, 2.0f, false, 350, 300, false, true, 0, 350 },      // no dock at 359 and below
        { 1201, 901, 1.0f, false, 1201, 901, true, false, 280, 921 },
        { 1001, 801, 1.5f, false, 668, 534, true, false, 280, 388 },   // rounded up, never a pixel short
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + "x" + juce::String (c.height) + " at " + juce::String (c.zoom));
        auto in = foldedAbove (c.width, c.height);
        in.zoom = c.zoom;
        in.dockCollapsedSetting = c.collapsedSetting;
        in.dockCollapsed = c.collapsedSetting;
        const auto out = EditorLayout::compute (in);

        EXPECT_EQ (out.content, juce::Rectangle<int> (0, 0, c.w, c.h));
        EXPECT_EQ (out.dockVisible, c.dockVisible);
        EXPECT_EQ (out.dockAutoCollapsed, c.autoCollapsed);
        EXPECT_EQ (out.mainWidth, c.mainWidth);
        EXPECT_EQ (out.chromeBar, juce::Rectangle<int> (0, 0, c.w, 40));
        if (c.dockVisible)
        {
            EXPECT_EQ (out.dock, juce::Rectangle<int> (c.mainWidth, 40, c.dockWidth, c.h - 40));
        }
        EXPECT_EQ (out.toast, juce::Rectangle<int> (0, c.h - 44, c.mainWidth, 34));
    }
}

TEST (EditorLayoutRules, StepsModeSharesTheSplitAreaByTheRatio)
{
    // The split area starts below TRANSPORT and SAMPLES, both folded: 40 + 20 + 20.
    struct Case { int splitArea; float ratio; bool trackerFolded; int rhythmContent; };
    const Case cases[] = {
        { 600, 0.35f, false, 178 },
        { 200, 0.35f, false, 80 },
        { 100, 0.9f, false, 80 },    // below 112 even when the tracker would have less than nothing
        { 600, 0.9f, false, 416 },   // the tracker keeps 152
        { 600, 0.35f, true, 548 },   // a folded tracker leaves rhythm all but its 20 pixels
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.splitArea) + " at " + juce::String (c.ratio));
        auto in = foldedAbove (1200, 80 + c.splitArea);
        in.stepsMode = true;
        in.splitRatio = c.ratio;
        if (c.trackerFolded)
            in.tracker = folded();
        const auto out = EditorLayout::compute (in);

        EXPECT_EQ (out.splitAreaTop, 80);
        EXPECT_EQ (out.splitAreaHeight, c.splitArea);
        EXPECT_EQ (out.rhythmContentHeight, c.rhythmContent);
        EXPECT_EQ (out.rhythmBounds, juce::Rectangle<int> (0, 80, 920, c.rhythmContent + 32));
        EXPECT_EQ (out.trackerBounds.getY(), out.rhythmBounds.getBottom());
        EXPECT_EQ (out.splitHandleVisible, ! c.trackerFolded);
        EXPECT_EQ (out.splitHandle, juce::Rectangle<int> (0, out.rhythmBounds.getBottom() - 4, 920, 8));
    }
}

TEST (EditorLayoutRules, OutsideStepsModeRhythmIsNinetyHighAndTheSplitAreaIsKept)
{
    auto in = foldedAbove (1200, 800);
    const auto out = EditorLayout::compute (in, 123, 456);

    EXPECT_EQ (out.rhythmContentHeight, 90);
    EXPECT_EQ (out.splitAreaTop, 123);
    EXPECT_EQ (out.splitAreaHeight, 456);
    EXPECT_FALSE (out.splitHandleVisible);
    // TRACKER takes what is left under the chrome bar: 800 - 40 - 20 - 20 - 122.
    EXPECT_EQ (out.trackerBounds, juce::Rectangle<int> (0, 202, 920, 598));
    EXPECT_EQ (out.tracker.contentHeight, 566);
}

TEST (EditorLayoutRules, SamplesTakesItsHeightFromTheWidthOrTheSamplerMode)
{
    struct Case { int width; bool samplerMode; bool visible; int samplesContent; };
    const Case cases[] = {
        { 199, false, true, 36 },         // compact, narrow: the tab lane alone (no dock below 360)
        { 200, false, true, 84 },
        { 1200, true, true, 800 - 20 - 122 - 92 },
        { 400, false, true, 84 },         // the dock is 22 wide once auto-collapsed
        { 30, false, false, 0 },          // no room for SAMPLES at all
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + (c.samplerMode ? " sampler" : " compact"));
        auto in = foldedAbove (c.width, 800);
        in.samples = open (84);
        in.samplerMode = c.samplerMode;
        const auto out = EditorLayout::compute (in);

        EXPECT_EQ (out.samplesVisible, c.visible);
        if (! c.visible)
            continue;
        EXPECT_EQ (out.samples.contentHeight, c.samplesContent);
        EXPECT_EQ (out.samplesBounds, juce::Rectangle<int> (0, 60, out.mainWidth, c.samplesContent + 32));
        EXPECT_EQ (out.rhythmBounds.getY(), out.samplesBounds.getBottom());
    }
}

TEST (EditorLayoutRules, SamplesShowsItsTabsAloneWhereItsWaveformWouldLeaveTheGridTooFewRows)
{
    // TRANSPORT and RHYTHM folded: TRACKER has the height less 40 + 20 + 20 and SAMPLES' 116 or 68.
    struct Case { int height, trackerLeast; bool samplesFolded; int samplesContent; };
    const Case cases[] = {
        { 337, 173, false, 36 },    // the smallest window at 200 %: the tabs alone leave TRACKER 189
        { 337, 173, true, 36 },     // folded, it opens to the height it has room for
        { 337, 0, false, 84 },      // no need told, no change
        { 369, 173, false, 84 },    // 369 - 196 = 173: room for both
        { 368, 173, false, 36 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.height) + " high, TRACKER needs " + juce::String (c.trackerLeast));
        auto in = foldedAbove (820, c.height);
        in.rhythm = folded();
        in.samples = c.samplesFolded ? folded() : open (84);
        in.trackerLeast = c.trackerLeast;
        const auto out = EditorLayout::compute (in);

        EXPECT_EQ (out.samples.contentHeight, c.samplesContent);
        if (! c.samplesFolded)
        {
            EXPECT_EQ (out.trackerBounds.getHeight(), c.height - 80 - (c.samplesContent + 32));
        }
    }
}

TEST (EditorLayoutRules, PanelsOpenedByHandInTheSmallestWindowLeaveTheGridThreeRows)
{
    // The smallest window at 200 % (820 x 718) and at 150 % (820 x 647), every panel above the
    // grid folded but those the user opened, in the order given; the grid's tallest chrome (header,
    // lane strip, column labels, status strip, scroll bar) and three rows of 16 beside them.
    using Panel = EditorLayout::Panel;
    constexpr int gridChrome = 20 + 11 + 12 + 22 + 12, least = gridChrome + 3 * 16;
    struct Case { int zoom, height; bool stepsMode; std::vector<Panel> opened, folds; int rows; };
    const Case cases[] = {
        { 200, 718, false, { Panel::rhythm }, {}, 3 },
        { 200, 718, false, { Panel::rhythm, Panel::transport }, { Panel::rhythm }, 7 },
        { 200, 718, false, { Panel::transport, Panel::rhythm }, { Panel::transport }, 3 },
        { 200, 718, false, { Panel::rhythm, Panel::transport, Panel::samples }, { Panel::rhythm }, 4 },
        { 200, 718, false, { Panel::samples, Panel::transport, Panel::rhythm }, { Panel::samples, Panel::transport }, 3 },
        { 200, 718, true, { Panel::rhythm, Panel::transport }, { Panel::rhythm }, 7 },
        { 150, 647, false, { Panel::rhythm, Panel::transport }, {}, 5 },
        { 150, 647, false, { Panel::rhythm, Panel::transport, Panel::samples }, { Panel::rhythm }, 5 },
        { 150, 647, false, { Panel::transport, Panel::samples, Panel::rhythm }, { Panel::transport }, 4 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.zoom) + " %, " + juce::String ((int) c.opened.size()) + " opened"
                      + (c.stepsMode ? ", steps" : ""));
        auto in = foldedAbove (820, c.height);
        in.zoom = (float) c.zoom / 100.0f;
        in.stepsMode = c.stepsMode;
        in.trackerLeast = 32 + gridChrome + 4 * 16;
        in.rhythm = folded();
        const auto foldOf = [&in] (Panel panel) -> EditorLayout::Fold&
        {
            return panel == Panel::transport ? in.transport : panel == Panel::samples ? in.samples : in.rhythm;
        };
        for (const auto panel : c.opened)
            foldOf (panel) = open (panel == Panel::transport ? 22 : panel == Panel::samples ? 84 : 90);

        const auto folds = EditorLayout::foldsBesideOpenedPanels (in, c.opened, least);
        EXPECT_EQ (folds, c.folds);
        for (const auto panel : folds)
            foldOf (panel) = folded();
        const auto out = EditorLayout::compute (in);
        EXPECT_EQ ((out.tracker.contentHeight - gridChrome) / 16, c.rows);
        EXPECT_FALSE (foldOf (c.opened.back()).folded) << "the panel opened last stays open";
    }
}

TEST (EditorLayoutRules, AFoldKeepsItsHeightWhileFoldedOrMoving)
{
    struct Case { EditorLayout::Fold fold; int given; int contentAfter, heightAfter; };
    const Case cases[] = {
        { { false, false, 90, 122 }, 100, 100, 132 },
        { { true, false, 90, 20 }, 100, 100, 20 },
        { { false, true, 90, 61 }, 100, 100, 61 },
        { { false, false, 0, 20 }, 0, 0, 20 },     // the same height changes nothing, not even a fresh panel
        { { false, false, 10, 42 }, -5, 0, 32 },
    };
    for (const auto& c : cases)
    {
        const auto after = c.fold.withContentHeight (c.given);
        EXPECT_EQ (after.contentHeight, c.contentAfter);
        EXPECT_EQ (after.currentHeight, c.heightAfter);
    }
}

TEST (EditorLayoutRules, TheWelcomeCardAndTheKeyboardLiveInPhysicalPixels)
{
    struct Case { int width, height; float zoom; float scale; int x, y; };
    const Case cases[] = {
        { 700, 600, 1.0f, 1.05625f, 12, 17 },
        { 1400, 1200, 0.4f, 0.5f, 540, 466 },
        { 2000, 1600, 1.0f, 1.2f, 616, 478 },
    };
    for (const auto& c : cases)
    {
        auto in = foldedAbove (c.width, c.height);
        in.zoom = c.zoom;
        const auto out = EditorLayout::compute (in);

        EXPECT_FLOAT_EQ (out.welcomeScale, c.scale);
        EXPECT_EQ (out.welcomeOffset, juce::Point<int> (c.x, c.y));
        EXPECT_EQ (out.keyboardCatcher, juce::Rectangle<int> (0, 0, c.width, c.height));
        const int kw = juce::jmin (c.width - 24, 760);
        EXPECT_EQ (out.keyboard, juce::Rectangle<int> ((c.width - kw) / 2, c.height - 160, kw, 150));
    }
}

TEST (EditorLayoutRules, AZeroSizedEditorLaysOutNothing)
{
    EXPECT_TRUE (EditorLayout::compute (foldedAbove (0, 600)).empty);
    EXPECT_TRUE (EditorLayout::compute (foldedAbove (800, 0)).empty);
    EXPECT_FALSE (EditorLayout::compute (foldedAbove (1, 1)).empty);
}
} // namespace editor_layout_rules_test
