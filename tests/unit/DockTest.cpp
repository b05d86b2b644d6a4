// The manager panel's split and fold animation, and the dock's geometry, resize drag, collapse,
// tab and "+" button, driven headless with a clock of the test's own.
#include "GuiEvents.h"
#include "ui/panels/QuorNoteDock.h"
#include "ui/panels/QuorNoteManagerPanel.h"

#include <gtest/gtest.h>

namespace dock_test
{
using namespace quornote;
using testing_support::mouseAt;

namespace
{
// A panel with both children and a clock that stands still until a test moves it. The children are
// declared before the panel and so outlive it. The clock callback captures this, so an instance
// must stay where it was built.
struct Panel
{
    Panel (int height)
    {
        panel.now = [this] { return clock; };
        panel.setSize (240, height);
        panel.setList (&list);
        panel.setInspector (&inspector);
    }

    double clock = 1000.0;
    juce::Component list, inspector;
    QuorNoteManagerPanel panel;
};

// Wires up a dock 280 wide and records what it reports. The callbacks capture this, so it must not
// be copied or moved. The content is declared before the dock and outlives it.
struct Docked
{
    Docked()
    {
        dock.now = [this] { return clock; };
        dock.setTitle ("INSTRUMENTS");
        dock.setContent (&content);
        dock.onCollapsedChanged = [this] (bool c) { collapsedReports.push_back (c); };
        dock.onWidthChanged = [this] (int w) { widths.push_back (w); };
        dock.onLayoutChanged = [this] { ++layouts; };
        dock.setSize (280, 500);
    }

    double clock = 1000.0;
    juce::Component content;
    QuorNoteDock dock;
    std::vector<bool> collapsedReports;
    std::vector<int> widths;
    int layouts = 0;
};

using testing_support::leftButton;
using testing_support::rightButton;
} // namespace

TEST (ManagerPanel, TheInspectorTakesUpTo521PixelsAndTheListTheRestBelowAGapKeepingThreeRows)
{
    // Open, the inspector gets the height less an 8 pixel gap and 72 for the list, at most 521 and
    // at least 36. At 400 that is 400 - 80 = 320. At 110 only 30 would be left, so it is raised to
    // 36 and the list gets 110 - 44 = 66. A panel lower than 36 gives the inspector what there is,
    // and the list never goes below 0.
    struct Case { int height; bool folded; int inspector, list; };
    for (const auto& c : { Case { 400, false, 320, 72 }, Case { 700, false, 521, 171 }, Case { 600, false, 520, 72 },
                           Case { 600, true, 36, 556 }, Case { 110, false, 36, 66 },
                           Case { 30, false, 30, 0 }, Case { 40, true, 36, 0 }, Case { 42, true, 36, 0 } })
    {
        SCOPED_TRACE (juce::String (c.height) + (c.folded ? " folded" : ""));
        Panel p (c.height);
        p.panel.setCollapsed (c.folded, false);
        EXPECT_EQ (p.inspector.getHeight(), c.inspector);
        // The inspector is anchored to the bottom edge, so folding it frees room for the list
        // above.
        EXPECT_EQ (p.inspector.getBottom(), c.height);
        EXPECT_EQ (p.list.getY(), 0);
        EXPECT_EQ (p.list.getHeight(), c.list);
        EXPECT_TRUE (p.inspector.isVisible());
    }
}

TEST (ManagerPanel, WithoutAnInspectorTheListFillsThePanel)
{
    juce::Component list;
    QuorNoteManagerPanel panel;
    // The size is set before the list, so setList itself has to lay the panel out.
    panel.setSize (200, 300);
    panel.setList (&list);
    EXPECT_EQ (list.getBounds(), juce::Rectangle<int> (0, 0, 200, 300));
}

TEST (ManagerPanel, FoldingAnimatesOver180MillisecondsWithACubicEaseOut)
{
    Panel p (700);
    std::vector<bool> reports;
    p.panel.onCollapsedChanged = [&] (bool c) { reports.push_back (c); };

    p.panel.setCollapsed (true, true);
    // The new state is reported at once, while the height still shows the starting point until the
    // first timer tick.
    EXPECT_EQ (reports, std::vector<bool> { true });
    EXPECT_TRUE (p.panel.animating);
    EXPECT_EQ (p.inspector.getHeight(), 521);

    p.clock += 90.0;   // halfway in time: 1 - 0.5^3 = 0.875 of the way
    // The tick is called by hand; it reads the injected clock, so progress depends on time passed
    // and not on the number of ticks.
    p.panel.timerCallback();
    EXPECT_NEAR (p.panel.animCurrent, 521.0 + (36.0 - 521.0) * 0.875, 1e-9);
    EXPECT_EQ (p.inspector.getHeight(), (int) std::lround (521.0 - 485.0 * 0.875));

    p.clock += 90.0;
    p.panel.timerCallback();
    EXPECT_FALSE (p.panel.animating);
    EXPECT_EQ (p.inspector.getHeight(), 36);
    // The list gets what the folded inspector and the gap leave: 700 - 36 - 8 = 656.
    EXPECT_EQ (p.list.getHeight(), 700 - 44);
}

TEST (ManagerPanel, FoldingMidAnimationStartsFromTheHeightShown)
{
    Panel p (600);
    p.panel.setCollapsed (true, false);
    p.panel.setCollapsed (false, true);      // unfolding 36 -> 521
    // A third of the duration has passed, so the ease-out has covered 1 - (2/3)^3, about 0.70 of
    // the way.
    p.clock += 60.0;
    p.panel.timerCallback();
    const double shown = p.panel.animCurrent;
    ASSERT_GT (shown, 36.0);
    ASSERT_LT (shown, 521.0);

    p.panel.setCollapsed (true, true);
    EXPECT_TRUE (p.panel.animating);
    // Starting from the height on screen instead of the fully open one keeps the panel from
    // jumping when the direction is reversed.
    EXPECT_DOUBLE_EQ (p.panel.animFrom, shown);
    EXPECT_DOUBLE_EQ (p.panel.animTo, 36.0);
}

TEST (ManagerPanel, TheSameStateWithoutAnimationDoesNothing)
{
    Panel p (600);
    int reports = 0;
    p.panel.onCollapsedChanged = [&] (bool) { ++reports; };
    // A fresh panel is already open, so asking for that state again neither reports nor starts an
    // animation, even with animation requested.
    p.panel.setCollapsed (false, true);
    EXPECT_EQ (reports, 0);
    EXPECT_FALSE (p.panel.animating);
}

TEST (Dock, GeometryOfTheExpandedDock)
{
    Docked d;
    // The card leaves 5 pixels free at the left. The resize edge is 8 wide and so overlaps the
    // card by 3, and the header sits one pixel inside the card's border.
    EXPECT_EQ (d.dock.cardBounds(), juce::Rectangle<int> (5, 0, 275, 500));
    EXPECT_EQ (d.dock.resizeEdge(), juce::Rectangle<int> (0, 0, 8, 500));
    EXPECT_EQ (d.dock.headerBounds(), juce::Rectangle<int> (6, 1, 273, 18));
    EXPECT_TRUE (d.dock.addButtonBounds().isEmpty());       // no "+" without onAddClicked
    d.dock.onAddClicked = [] {};
    // The button is centred on the header's middle line, 1 + 9 = 10, so with its height of 22 it
    // begins at y -1.
    EXPECT_EQ (d.dock.addButtonBounds(), juce::Rectangle<int> (6 + 273 - 43, 1 + 9 - 11, 22, 22));
    EXPECT_EQ (d.dock.card.getBounds(), d.dock.cardBounds());
    // The card gives its content area in its own coordinates, so the card's x of 5 has to be added
    // to compare it with the content's place in the dock.
    EXPECT_EQ (d.content.getBounds(), d.dock.card.getContentBounds().translated (5, 0));
    EXPECT_TRUE (d.content.isVisible());
}

TEST (Dock, DraggingTheLeftEdgeWidensAndStopsAtTheLimits)
{
    Docked d;
    d.dock.mouseDown (mouseAt (d.dock, { 3, 200 }, leftButton));
    ASSERT_TRUE (d.dock.dragging);
    // The last argument is the press position. Moving from 3 to -97 is 100 pixels to the left,
    // which widens 280 to 380.
    d.dock.mouseDrag (mouseAt (d.dock, { -97, 200 }, leftButton, 1, true, { 3, 200 }));
    EXPECT_EQ (d.dock.expandedWidth, 380);
    d.dock.mouseDrag (mouseAt (d.dock, { 400, 200 }, leftButton, 1, true, { 3, 200 }));
    EXPECT_EQ (d.dock.expandedWidth, 180);
    // The width already stands at its lower limit, so this move changes nothing and adds no entry
    // to the reported widths.
    d.dock.mouseDrag (mouseAt (d.dock, { 450, 200 }, leftButton, 1, true, { 3, 200 }));
    d.dock.mouseDrag (mouseAt (d.dock, { -1000, 200 }, leftButton, 1, true, { 3, 200 }));
    EXPECT_EQ (d.dock.expandedWidth, 560);
    d.dock.mouseUp (mouseAt (d.dock, { -1000, 200 }, leftButton));
    EXPECT_FALSE (d.dock.dragging);
    EXPECT_EQ (d.widths, (std::vector<int> { 380, 180, 560 }));

    // The setter clamps to the same 180 to 560 as the drag.
    d.dock.setExpandedWidth (20);
    EXPECT_EQ (d.dock.expandedWidth, 180);
    d.dock.setExpandedWidth (9999);
    EXPECT_EQ (d.dock.expandedWidth, 560);
}

TEST (Dock, ThePlusButtonAddsOnALeftClickAndOpensTheMenuOnARightClick)
{
    Docked d;
    int added = 0;
    std::vector<juce::Point<int>> menus;
    d.dock.onAddClicked = [&] { ++added; };
    d.dock.onAddMenu = [&] (juce::Point<int> p) { menus.push_back (p); };
    const auto centre = d.dock.addButtonBounds().getCentre();

    d.dock.mouseDown (mouseAt (d.dock, centre, leftButton));
    EXPECT_EQ (added, 1);
    EXPECT_TRUE (menus.empty());

    d.dock.mouseDown (mouseAt (d.dock, centre, rightButton));
    EXPECT_EQ (added, 1);
    ASSERT_EQ (menus.size(), 1u);
    // The menu position is handed over in screen coordinates, not relative to the dock.
    EXPECT_EQ (menus[0], d.dock.localPointToGlobal (centre));

    d.dock.onAddMenu = nullptr;      // without a menu a right click adds
    d.dock.mouseDown (mouseAt (d.dock, centre, rightButton));
    EXPECT_EQ (added, 2);
    // The button lies over the header, whose click would collapse the dock, so the button has to
    // be tested first.
    EXPECT_FALSE (d.dock.collapsed);
}

TEST (Dock, AHeaderClickCollapsesAnimatedAndATabClickExpands)
{
    Docked d;
    d.dock.mouseDown (mouseAt (d.dock, { 100, 10 }, leftButton));
    EXPECT_TRUE (d.dock.collapsed);
    EXPECT_EQ (d.collapsedReports, std::vector<bool> { true });
    ASSERT_TRUE (d.dock.animating);
    // Only the state has flipped so far. Width and content stay as they were until the animation
    // moves on, so the content remains visible while the dock narrows.
    EXPECT_EQ (d.dock.currentWidth(), 280);
    EXPECT_TRUE (d.content.isVisible());

    d.clock += 100.0;    // 1 - 0.5^3 = 0.875 of 280 -> 22
    d.dock.animTimer.timerCallback();
    EXPECT_EQ (d.dock.animCurrent, (int) std::lround (280.0 - 258.0 * 0.875));
    EXPECT_EQ (d.layouts, 1);

    d.clock += 100.0;
    d.dock.animTimer.timerCallback();
    EXPECT_FALSE (d.dock.animating);
    EXPECT_EQ (d.dock.currentWidth(), 22);
    // The final tick raises the count by two, so a listener has to cope with repeated layout
    // reports for the same width.
    EXPECT_EQ (d.layouts, 3);
    EXPECT_FALSE (d.content.isVisible());
    EXPECT_FALSE (d.dock.card.isVisible());

    // The test applies the new width itself, as the dock reports its width through currentWidth
    // and leaves the resizing to its owner.
    d.dock.setSize (22, 500);
    d.dock.mouseDown (mouseAt (d.dock, { 10, 300 }, leftButton));
    EXPECT_FALSE (d.dock.collapsed);
    EXPECT_EQ (d.collapsedReports, (std::vector<bool> { true, false }));
    EXPECT_TRUE (d.dock.animating);
    // Expanding goes back to the width the dock had before it was collapsed.
    EXPECT_EQ (d.dock.animTo, 280);
}

TEST (Dock, AnAutoCollapsedDockShowsTheTabAndIgnoresClicks)
{
    Docked d;
    // Auto-collapse is a state of its own: the dock shows its 22 pixel tab, but collapsed stays
    // false and nothing is reported, so the user's own choice survives and applies again when it
    // is lifted.
    d.dock.setAutoCollapsed (true);
    d.dock.setSize (22, 500);
    EXPECT_FALSE (d.content.isVisible());
    EXPECT_TRUE (d.dock.headerBounds().isEmpty());
    EXPECT_TRUE (d.dock.resizeEdge().isEmpty());
    EXPECT_EQ (d.dock.currentWidth(), 22);

    // In an open dock these two points would hit the header and the resize edge.
    d.dock.mouseDown (mouseAt (d.dock, { 10, 10 }, leftButton));
    d.dock.mouseDown (mouseAt (d.dock, { 3, 200 }, leftButton));
    EXPECT_FALSE (d.dock.collapsed);
    EXPECT_FALSE (d.dock.dragging);
    EXPECT_TRUE (d.collapsedReports.empty());

    d.dock.setAutoCollapsed (false);
    d.dock.setSize (280, 500);
    EXPECT_TRUE (d.content.isVisible());
}

TEST (Dock, CollapsingWithoutNotificationOrAnimationIsQuiet)
{
    Docked d;
    d.dock.setCollapsed (true, false, false);
    EXPECT_TRUE (d.dock.collapsed);
    EXPECT_FALSE (d.dock.animating);
    EXPECT_TRUE (d.collapsedReports.empty());
    EXPECT_FALSE (d.content.isVisible());
    // Already collapsed, so even with both flags on nothing is reported.
    d.dock.setCollapsed (true, true, true);      // unchanged: nothing
    EXPECT_TRUE (d.collapsedReports.empty());
}

TEST (Dock, HoverAndCursors)
{
    Docked d;
    d.dock.onAddClicked = [] {};
    // The pointer sits on the resize edge first and on the header next; moving on must clear the
    // earlier flag.
    d.dock.mouseMove (mouseAt (d.dock, { 3, 100 }));
    EXPECT_TRUE (d.dock.hoverResize);
    d.dock.mouseMove (mouseAt (d.dock, { 100, 10 }));
    EXPECT_FALSE (d.dock.hoverResize);
    EXPECT_TRUE (d.dock.hoverHeader);
    d.dock.mouseMove (mouseAt (d.dock, d.dock.addButtonBounds().getCentre()));
    EXPECT_TRUE (d.dock.hoverAddButton);
    // Leaving clears the three flags together, otherwise a highlight would stay behind.
    d.dock.mouseExit (mouseAt (d.dock, { 0, 0 }));
    EXPECT_FALSE (d.dock.hoverHeader || d.dock.hoverResize || d.dock.hoverAddButton);
}

TEST (Dock, TheTabPaintsItsAccentBar)
{
    Docked d;
    d.dock.setAccentColour (0xFFD86038);
    d.dock.setCollapsed (true, false, false);
    d.dock.setSize (22, 300);
    // The sample is taken at half height near the tab's left side. The accent has red 216 and blue
    // 56, a difference of 160, so limits of 120 and 60 leave room for blending with the
    // background.
    const auto bar = testing_support::paintToImage (d.dock).getPixelAt (6, 150);
    EXPECT_GT (bar.getRed(), 120);
    EXPECT_GT (bar.getRed(), bar.getBlue() + 60);
}
} // namespace dock_test
