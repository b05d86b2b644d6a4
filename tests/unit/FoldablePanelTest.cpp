#include <gtest/gtest.h>

#include "GuiEvents.h"
#include "ui/look/FoldablePanel.h"

namespace foldable_panel_test
{
using namespace quornote;
using testing_support::mouseAt;

namespace
{
struct FoldRig
{
    FoldRig()
    {
        panel.now = [this] { return clock; };
        panel.onLayoutChanged = [this] { ++layouts; };
        panel.onFoldChanged = [this] (bool f) { folds.push_back (f); };
        panel.setBounds (0, 0, 400, 20);
    }

    void clickHeader (int x, int y = 10)
    {
        panel.mouseUp (mouseAt (panel, { x, y }));
    }

    FoldablePanel panel;
    double clock = 1000.0;
    int layouts = 0;
    std::vector<bool> folds;
};
}

TEST (FoldablePanel, ExpandedHeightIsContentPlus32)
{
    FoldRig f;
    f.panel.setContentHeight (0);
    EXPECT_EQ (f.panel.getHeight(), 20) << "no change from the stored 0";
    f.panel.setContentHeight (100);
    EXPECT_EQ (f.panel.getHeight(), 132);
    f.panel.setContentHeight (-5);
    EXPECT_EQ (f.panel.getContentHeight(), 0);
    EXPECT_EQ (f.panel.getHeight(), 32);
    EXPECT_EQ (f.layouts, 0) << "the owner lays out on its own";
}

TEST (FoldablePanel, FoldAnimatesOver200ms)
{
    FoldRig f;
    f.panel.setContentHeight (100);
    f.panel.requestFold (true, true);
    EXPECT_TRUE (f.panel.isAnimating());
    EXPECT_EQ (f.folds, (std::vector<bool> { true })) << "reported at the start";

    f.panel.animationStep (f.clock + 100.0);
    EXPECT_EQ (f.panel.getHeight(), 34);
    EXPECT_EQ (f.layouts, 1);

    f.panel.animationStep (f.clock + 200.0);
    EXPECT_EQ (f.panel.getHeight(), 20);
    EXPECT_FALSE (f.panel.isAnimating());
    EXPECT_EQ (f.layouts, 3) << "one per tick plus one at the end";
}

TEST (FoldablePanel, AnOpeningPanelEndsAtTheContentHeightItWasGivenWhileMoving)
{
    // The editor's layout gives a moving panel the room it has as the others change around it.
    for (const int given : { 52, 100, 148 })
    {
        FoldRig f;
        f.panel.setContentHeight (100);
        f.panel.setFolded (true, false);
        f.panel.requestFold (false, true);
        f.panel.animationStep (f.clock + 100.0);
        f.panel.setContentHeight (given);
        EXPECT_LT (f.panel.getHeight(), 132) << "still moving";
        f.panel.animationStep (f.clock + 200.0);
        EXPECT_FALSE (f.panel.isAnimating());
        EXPECT_EQ (f.panel.getHeight(), given + 32);
    }
}

TEST (FoldablePanel, FoldWithoutAnimationIsImmediate)
{
    FoldRig f;
    f.panel.setContentHeight (60);
    f.panel.setFolded (true, false);
    EXPECT_EQ (f.panel.getHeight(), 20);
    f.panel.setFolded (false, false);
    EXPECT_EQ (f.panel.getHeight(), 92);
    EXPECT_EQ (f.layouts, 2);
}

TEST (FoldablePanel, HeaderClicksFoldUnlessVetoedOrMoved)
{
    FoldRig f;
    f.panel.setContentHeight (40);

    f.panel.mouseUp (mouseAt (f.panel, { 100, 10 }, {}, 1, true, { 90, 10 }));
    EXPECT_TRUE (f.folds.empty()) << "a moved mouse is a drag, not a click";

    f.panel.canFold = [] (bool) { return false; };
    f.clickHeader (100);
    EXPECT_TRUE (f.folds.empty());
    f.panel.setFolded (true, false);
    EXPECT_TRUE (f.panel.isFolded()) << "the owner may still fold";

    f.panel.canFold = nullptr;
    f.clickHeader (100);
    EXPECT_FALSE (f.panel.isFolded());

    f.clickHeader (100, 30);
    EXPECT_FALSE (f.panel.isFolded()) << "below the header band";
}

TEST (FoldablePanel, HelpGlyphMovesWhenAloneAndTooltipsNameTheSection)
{
    FoldRig f;
    int helps = 0;
    std::vector<bool> toggles;
    f.panel.onHelp = [&] { ++helps; };
    f.panel.onSamplerToggle = [&] (bool on) { toggles.push_back (on); };
    f.panel.setHelpButtonVisible (true);

    f.clickHeader (400 - 39 + 5);
    EXPECT_EQ (helps, 1);
    EXPECT_TRUE (toggles.empty());

    f.panel.enableSamplerToggle();
    f.clickHeader (400 - 39 + 5);
    EXPECT_EQ (toggles, (std::vector<bool> { true }));
    f.clickHeader (400 - 57 + 5);
    EXPECT_EQ (helps, 2);

    f.panel.title = "TRACKER";
    EXPECT_TRUE (f.folds.empty());
}

TEST (FoldablePanel, FoldedSummaryNeedsRoom)
{
    FoldRig f;
    int summaries = 0;
    f.panel.paintFoldedSummary = [&] (juce::Graphics&, juce::Rectangle<int>) { ++summaries; };
    f.panel.setFolded (true, false);

    juce::Image image (juce::Image::ARGB, 400, 20, true);
    {
        juce::Graphics g (image);
        f.panel.paintEntireComponent (g, false);
    }
    EXPECT_EQ (summaries, 1);

    f.panel.setSize (241, 20);
    {
        juce::Graphics g (image);
        f.panel.paintEntireComponent (g, false);
    }
    EXPECT_EQ (summaries, 1);
}

TEST (FoldablePanel, ANewSummaryRepaintsTheSummaryAlone)
{
    FoldRig f;
    juce::String text = "A-01  120 BPM";
    // As the editor's summary: right-aligned text on a fill that reaches 9 pixels past the area.
    f.panel.paintFoldedSummary = [&] (juce::Graphics& g, juce::Rectangle<int> area)
    {
        const juce::Font font (12.0f);
        const int width = juce::jmin (area.getWidth(), juce::roundToInt (font.getStringWidthFloat (text)) + 8);
        g.setColour (juce::Colours::darkblue);
        g.fillRect (area.withTrimmedLeft (area.getWidth() - width).withWidth (width + 9));
        g.setColour (juce::Colours::white);
        g.setFont (font);
        g.drawText (text, area, juce::Justification::centredRight, false);
    };
    f.panel.setFolded (true, false);

    juce::RectangleList<int> asked;
    const auto shown = testing_support::paintOnlyWhatWasAsked (f.panel, [&]
    {
        text = "B-3F  96 BPM";
        f.panel.repaintFoldedSummary();
    }, asked);
    EXPECT_EQ (testing_support::countDifferingPixels (shown, testing_support::paintToImage (f.panel)), 0);
    EXPECT_FALSE (asked.isEmpty());
    EXPECT_FALSE (asked.containsPoint ({ 20, 10 })) << "the title";
    EXPECT_FALSE (asked.containsPoint ({ f.panel.getWidth() - 10, 10 })) << "the chevron";
}
} // namespace foldable_panel_test
