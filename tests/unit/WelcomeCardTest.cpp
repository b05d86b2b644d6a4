// The welcome card: its layout, tiles, tick box, link and chip, the tip carousel's deck and
// flipping, and what the editor does with the card's three choices.
#include "EditorHarness.h"
#include "GuiEvents.h"
#include "MessagePump.h"

#include "ui/look/ColourTheme.h"
#include "ui/look/QuorLookAndFeel.h"

#include <gtest/gtest.h>

namespace welcome_card_test
{
using testing_support::EditorHarness;
using testing_support::mouseAt;
using quornote::WelcomeCard;

namespace
{
using Rect = juce::Rectangle<int>;

// currentIndex has to be a valid index into the tips, as nothing is checked here.
juce::String currentTitle (const WelcomeCard::Carousel& c) { return c.tips[(size_t) c.currentIndex].title; }

// Sends the release alone, with no press before it, since that is the event the carousel acts on.
void releaseAt (WelcomeCard::Carousel& c, juce::Point<int> p) { c.mouseUp (mouseAt (c, p)); }

/** A component on a themed look and feel, as the editor paints it. */
struct Themed
{
    // lnf is constructed before this body runs, although it is declared below.
    explicit Themed (int theme) { lnf.setTheme (quornote::makeThemeForIndex (theme)); }
    // Components under test only point to this, so each test detaches them with setLookAndFeel
    // (nullptr) before it goes away.
    quornote::QuorLookAndFeel lnf;
};
} // namespace

//============================================================================== card
TEST (WelcomeCard, ChildrenSitWhereTheCardPlacesThem)
{
    WelcomeCard card;
    // Every position below follows from this size, so a wrong size stops the test here instead of
    // failing on each rectangle.
    ASSERT_EQ (card.getBounds(), Rect (0, 0, 640, 536));

    // Hotspots are numbered row by row, with i % 3 as the column and i / 3 as the row. Columns
    // step by 187 + 9 px and rows by 91 + 9 px, so hotspot 4 sits at (226, 232).
    const int xs[] { 30, 226, 422 }, ys[] { 132, 232 };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (card.tileHotspots[(size_t) i].getBounds(), Rect (xs[i % 3], ys[i / 3], 187, 91)) << i;

    EXPECT_EQ (card.carousel.getBounds(), Rect (30, 324, 580, 150));
    // The right edge is 532 + 78 = 610, the same as the carousel's 30 + 580.
    EXPECT_EQ (card.closeButton.getBounds(), Rect (532, 486, 78, 26));
    EXPECT_EQ (card.dontShowToggle.getBounds(), Rect (406, 492, 112, 14));
    EXPECT_EQ (card.guideLink.getBounds(), Rect (30, 483, 150, 18));
    EXPECT_EQ (card.versionChip.getBounds(), Rect (447, 31, 150, 20));

    // layoutFor() works from a size alone, so the painted areas can be checked without a card.
    const auto l = WelcomeCard::layoutFor (640, 536);
    EXPECT_EQ (l.banner, Rect (30, 22, 580, 50));
    EXPECT_EQ (l.footerTop, 484);
    EXPECT_EQ (l.tiles[4], Rect (226, 226, 187, 85));   // painted 6 px shorter than the hotspots
}

TEST (WelcomeCard, TinySizesKeepEveryBandInsideTheCard)
{
    // The sizes cover nothing at all, less than the margins, too little for the tiles, and a
    // narrow but tall card.
    for (const auto size : { juce::Point<int> (0, 0), juce::Point<int> (12, 40), juce::Point<int> (100, 120), juce::Point<int> (300, 700) })
    {
        SCOPED_TRACE (size.toString());
        const auto l = WelcomeCard::layoutFor (size.x, size.y);
        EXPECT_GE (l.carousel.getHeight(), 0);
        EXPECT_GE (l.hotspots[5].getHeight(), 0);
        EXPECT_GE (l.chip.getWidth(), 0);
        // The bottom margin is 22 px. Below a height of 44 the top and bottom margins overlap, so
        // the limit stays at 22: a height of 40 would otherwise give 18.
        EXPECT_LE (l.carousel.getBottom(), juce::jmax (22, size.y - 22));
    }
}

// The callbacks write into one list, so the final comparison checks the order and the number of
// reports as well as their content.
TEST (WelcomeCard, CloseReportsTheTickAndTheOtherTwoTheirClicks)
{
    WelcomeCard card;
    std::vector<juce::String> calls;
    card.onClose = [&] (bool tick) { calls.push_back (tick ? "close+tick" : "close"); };
    card.onOpenGuide = [&] { calls.push_back ("guide"); };
    card.onWhatsNew = [&] { calls.push_back ("whatsnew"); };

    // A button's click is posted, so the loop runs after each.
    const auto click = [] (juce::Button& b) { b.triggerClick(); testing_support::pumpMessages(); };
    click (card.closeButton);
    click (card.dontShowToggle);
    // The single entry is the first Close; ticking the box must not add another.
    EXPECT_EQ (calls.size(), 1u) << "the tick alone reports nothing";
    ASSERT_TRUE (card.dontShowToggle.getToggleState());
    click (card.closeButton);
    click (card.guideLink);
    card.versionChip.mouseUp (mouseAt (card.versionChip, { 5, 5 }));
    card.versionChip.mouseUp (mouseAt (card.versionChip, { 150, 5 }));   // released outside
    testing_support::pumpMessages();

    EXPECT_EQ (calls, (std::vector<juce::String> { "close", "close+tick", "guide", "whatsnew" }));

    WelcomeCard bare;   // empty callbacks are skipped
    // Calling an empty std::function throws, so the card has to test each callback first. The
    // posted clicks are handled by the pump below, while bare is still alive.
    bare.closeButton.triggerClick();
    bare.guideLink.triggerClick();
    bare.versionChip.mouseUp (mouseAt (bare.versionChip, { 5, 5 }));
    testing_support::pumpMessages();
}

TEST (WelcomeCard, TilesShowTheirSpotlightAndTheHoverEndsOnTheLastTileEntered)
{
    WelcomeCard card;
    auto& sampler = card.tileHotspots[0];
    // Checks the mouse path once; the loop below calls onClick directly for all six tiles.
    sampler.mouseUp (mouseAt (sampler, { 10, 10 }));
    EXPECT_EQ (currentTitle (card.carousel), "Spotlight: the sampler");

    const char* expected[] { "Spotlight: the sampler", "Spotlight: the command palette", "Spotlight: rhythm generator",
                             "Spotlight: the step sequencer", "Spotlight: the tracker", "Spotlight: record & capture" };
    // Runs backwards from 5 so that each call has to change the tip, as the sampler's spotlight is
    // already showing.
    for (int i = 5; i >= 0; --i)
    {
        card.tileHotspots[(size_t) i].onClick();
        EXPECT_EQ (currentTitle (card.carousel), expected[i]);
    }

    auto& four = card.tileHotspots[4];
    auto& one = card.tileHotspots[1];
    four.mouseEnter (mouseAt (four, { 5, 5 }));
    EXPECT_EQ (card.hoveredTile, 4);
    four.mouseExit (mouseAt (four, { 5, 5 }));
    one.mouseEnter (mouseAt (one, { 5, 5 }));
    EXPECT_EQ (card.hoveredTile, 1);

    // Tile 1 takes over the hover while tile 4 has yet to report its exit. An exit may clear the
    // hover only when it comes from the tile that holds it; otherwise tile 4's late exit would put
    // out tile 1.
    four.mouseEnter (mouseAt (four, { 5, 5 }));
    one.mouseEnter (mouseAt (one, { 5, 5 }));   // the enter arrives before the exit
    four.mouseExit (mouseAt (four, { 5, 5 }));
    EXPECT_EQ (card.hoveredTile, 1);
    one.mouseExit (mouseAt (one, { 5, 5 }));
    EXPECT_EQ (card.hoveredTile, -1);
}

TEST (WelcomeCard, NoChildTakesTheKeyboardAndTheBackgroundLetsClicksThrough)
{
    WelcomeCard card;
    // Both flags start at the opposite of the expected result, so a call that wrote nothing would
    // fail.
    bool self = true, children = false;
    card.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_TRUE (children);
    EXPECT_FALSE (card.getMouseClickGrabsKeyboardFocus());
    // A child that took the focus on a click would pull the keyboard away from the editor behind
    // the card.
    for (auto* child : card.getChildren())
        EXPECT_FALSE (child->getMouseClickGrabsKeyboardFocus()) << child->getName();
}

TEST (WelcomeCard, TooltipsReadAsWrittenWithTheProductWord)
{
    WelcomeCard card;
    // The product name is read at run time and joined into the expected text, so the same test
    // holds whatever the build is called.
    const auto product = getProductName();
    EXPECT_EQ (card.dontShowToggle.getTooltip(),
               "Don't show again\nStop this card appearing when you open " + product + ".\n\n"
               "Tick it:  then click Close -- the tick on its own does nothing.\n"
               "Just Close:  hides it for now; it's back next time.\n"
               "Bring it back:  Settings > General > \"Show the welcome tips\".");
    EXPECT_EQ (card.guideLink.getTooltip(),
               "Open the full guide\nOpens Help -- every topic and every setting, searchable.\n\n"
               "This card:  closes as you go; it's back next time you open " + product + ".");
    EXPECT_EQ (card.versionChip.getTooltip(),
               "What's new\nThe headline changes in this version, in the Help panel.\n\n"
               "This card:  closes as you go; it's back next time.\n"
               "Any time:  Help > What's New has every version.");
}

// Paints the chip before and after the card is given typefaces and compares the two images pixel
// by pixel, in each of four themes. The chip's look must not depend on setTypefaces().
TEST (WelcomeCard, ChipDrawsTheSameWhateverTheCardsTypefaces)
{
    for (int theme = 0; theme < 4; ++theme)
    {
        Themed t (theme);
        WelcomeCard card;
        card.setLookAndFeel (&t.lnf);
        const auto plain = testing_support::paintToImage (card.versionChip);
        const auto fonts = quornote::FontSet::createEmbedded();
        card.setTypefaces (fonts.bold, fonts.regular);
        const auto themed = testing_support::paintToImage (card.versionChip);
        card.setLookAndFeel (nullptr);

        // drawn guards the comparison: two fully transparent images would also be the same.
        bool same = true, drawn = false;
        for (int y = 0; y < plain.getHeight(); ++y)
            for (int x = 0; x < plain.getWidth(); ++x)
            {
                same = same && plain.getPixelAt (x, y) == themed.getPixelAt (x, y);
                drawn = drawn || plain.getPixelAt (x, y).getAlpha() > 0;
            }
        EXPECT_TRUE (same) << theme;
        EXPECT_TRUE (drawn) << theme;
    }
}

//============================================================================== carousel
TEST (WelcomeCarousel, LaysOutHeaderBodyAndDots)
{
    WelcomeCard::Carousel c;
    c.setSize (580, 150);
    EXPECT_EQ (c.titleBounds, Rect (16, 12, 504, 20));
    // The arrows are 20 px wide with 4 px between them and end at 564, which leaves a right margin
    // of 16. The title gets what remains, 520 - 16 = 504.
    EXPECT_EQ (c.prevBounds, Rect (520, 12, 20, 20));
    EXPECT_EQ (c.nextBounds, Rect (544, 12, 20, 20));
    EXPECT_EQ (c.bodyBounds, Rect (16, 32, 548, 90));

    ASSERT_EQ (c.dotBounds.size(), 12u);
    // The row of dots is 177 px wide and centred: (580 - 177) / 2 = 201.5, placed at 202.
    EXPECT_EQ (c.dotBounds.front(), Rect (202, 127, 7, 7));
    // Dots are 7 px wide, so a step of 14 leaves a 7 px gap within a group and 22 leaves 15 px
    // between groups. The two wide steps split the twelve tips into 3, 3 and 6.
    const int steps[] { 14, 14, 22, 14, 14, 22, 14, 14, 14, 14, 14 };
    for (size_t i = 1; i < 12; ++i)
    {
        EXPECT_EQ (c.dotBounds[i].getX() - c.dotBounds[i - 1].getX(), steps[i - 1]) << i;
        EXPECT_EQ (c.dotBounds[i].getY(), 127);
    }
    // Nine steps of 14, two of 22 and the last dot's own 7 px: 126 + 44 + 7 = 177.
    EXPECT_EQ (c.dotBounds.back().getRight() - c.dotBounds.front().getX(), 177);

    c.setSize (40, 30);   // narrower than the arrows: the pieces shrink, none goes negative
    // Measured from the right edge the arrow would land at 40 - 16 - 44 = -20, so it is held at
    // the left margin.
    EXPECT_EQ (c.prevBounds.getX(), 16);
    EXPECT_GE (c.titleBounds.getWidth(), 0);
    EXPECT_GE (c.bodyBounds.getHeight(), 0);
}

TEST (WelcomeCarousel, ArrowsWrapAndDotsSelectWithinFourPixels)
{
    WelcomeCard::Carousel c;
    c.setSize (580, 150);
    // The carousel starts on the first tip, so a step back wraps to the last one and the next step
    // forward wraps to the first again.
    releaseAt (c, { 530, 22 });
    EXPECT_EQ (currentTitle (c), "Spotlight: record & capture");
    releaseAt (c, { 554, 22 });
    EXPECT_EQ (currentTitle (c), "First sound in 30 seconds");

    const auto dot5 = c.dotBounds[5];
    // A point 3 px left of the dot still counts, which makes the 7 px target easier to hit.
    releaseAt (c, { dot5.getX() - 3, dot5.getCentreY() });
    EXPECT_EQ (c.currentIndex, 5);

    // Between "Keyboard basics" and "New to this?": 7 px from one dot, 8 px from the other.
    const int between = c.dotBounds[2].getRight() + 7;
    // Confirms that the point is out of reach of both dots; with a different spacing the next
    // check would prove nothing.
    ASSERT_EQ (c.dotBounds[3].getX() - between, 8);
    releaseAt (c, { between, c.dotBounds[2].getCentreY() });
    EXPECT_EQ (c.currentIndex, 5);

    releaseAt (c, { 100, 70 });   // the body flips nothing
    EXPECT_EQ (c.currentIndex, 5);

    // Six tips have an empty id, so an empty request must be turned away before the search, or it
    // would match the first of them and jump to index 0.
    c.showTipWithId ({});
    c.showTipWithId ("nothing");
    EXPECT_EQ (c.currentIndex, 5);
    c.showTipWithId ("record");
    EXPECT_EQ (c.currentIndex, 11);
}

TEST (WelcomeCarousel, DeckHoldsTheTwelveTipsInTheirLayouts)
{
    // The argument selects the wording for the standalone build; false gives the plug-in's.
    const auto deck = WelcomeCard::Carousel::makeDeck (false);
    ASSERT_EQ (deck.size(), 12u);

    const auto& keys = deck[2];
    EXPECT_EQ (keys.title, "Keyboard basics");
    EXPECT_EQ (keys.layout, 1);
    const std::vector<std::pair<juce::String, juce::String>> expectedKeys {
        { "Space", "Edit Mode" }, { "Tab", "Next track" }, { "QWERTY", "Note keys" },
        { "Delete", "Clear cell" }, { "Ctrl+Z", "Undo / redo" }, { "Ctrl+wheel", "Zoom plugin" } };
    EXPECT_EQ (keys.keys, expectedKeys);   // pairs 0-2 fill the left column, 3-5 the right

    const auto& loop = deck[4];
    EXPECT_EQ (loop.title, "Loop / beat producer");
    // This tip is a single body text with no key pairs, unlike the layout above.
    EXPECT_EQ (loop.lines.size(), 1);
    EXPECT_TRUE (loop.keys.empty());

    struct Case { bool standalone; const char* start; const char* middle; };
    // Tip 3 is the one whose text differs between the two builds: the product name at its start
    // and the advice in its middle change, while the closing sentence stays the same.
    for (const auto& c : { Case { false, "QuorNote works fine as a plain sampler", "(the transport, or your DAW), and trigger it from a MIDI clip." },
                           Case { true, "QuorStation works fine as a plain sampler", ", and play it from your keys or a MIDI keyboard." } })
    {
        // Copies the string, because the deck is a temporary that is gone after this statement; a
        // reference into it would dangle.
        const auto body = WelcomeCard::Carousel::makeDeck (c.standalone)[3].lines[0];
        EXPECT_TRUE (body.startsWith (c.start)) << body;
        EXPECT_TRUE (body.contains (c.middle)) << body;
        EXPECT_TRUE (body.endsWith (" Explore the rest whenever you're curious.")) << body;
    }

    // The ids stand in deck order. Only the spotlights carry one, as showTipWithId() needs it to
    // find them.
    const char* ids[] { "", "", "", "", "", "", "sampler", "palette", "rhythm", "steps", "tracker", "record" };
    for (size_t i = 0; i < 12; ++i)
    {
        EXPECT_EQ (deck[i].id, ids[i]) << i;
        // Tips 0 to 2 form group 0, 3 to 5 group 1 and the rest group 2, which matches the wider
        // gaps in the row of dots.
        EXPECT_EQ (deck[i].group, i < 3 ? 0 : i < 6 ? 1 : 2) << i;
        if (deck[i].group == 2)
        {
            EXPECT_EQ (deck[i].lines.size(), 2) << i;   // headline and body
        }
    }
}

TEST (WelcomeCarousel, RecordTipIsDrawnInTheAccent)
{
    for (int theme = 0; theme < 4; ++theme)
    {
        Themed t (theme);
        WelcomeCard::Carousel c;
        c.setLookAndFeel (&t.lnf);
        c.setSize (580, 150);
        c.showTipWithId ("record");
        const auto image = testing_support::paintToImage (c);
        // The middle of a 7 px dot is fully covered, so its pixel can be compared exactly, without
        // the blending found at the rim.
        const auto centre = c.dotBounds[11].getCentre();
        // Read while the themed look and feel is still attached; after the next line the lookup
        // would go to the default one.
        const auto accent = c.findColour (quornote::QuorColourId::accent);
        c.setLookAndFeel (nullptr);
        EXPECT_EQ (image.getPixelAt (centre.x, centre.y).getARGB(), accent.getARGB()) << theme;
    }
}

//============================================================================== through the editor
TEST (WelcomeCardInEditor, AFreshStateShowsItAndPlayingHidesIt)
{
    EditorHarness h;
    auto& e = h.open();
    EXPECT_TRUE (inside (e).welcomeCard.isVisible());

    // Changes the state as the transport would and syncs by hand, so the test does not wait for
    // the editor to notice.
    h.processor.getPlaybackState().playing = true;
    inside (e).syncSettingsFromProcessor();
    EXPECT_FALSE (inside (e).welcomeCard.isVisible());
    h.processor.getPlaybackState().playing = false;
    inside (e).syncSettingsFromProcessor();
    EXPECT_TRUE (inside (e).welcomeCard.isVisible());

    inside (e).welcomeCard.closeButton.triggerClick();
    h.pump();
    // Repeats the play and stop cycle that brought the card back above. After a dismissal,
    // stopping must no longer do so.
    h.processor.getPlaybackState().playing = true;
    inside (e).syncSettingsFromProcessor();
    h.processor.getPlaybackState().playing = false;
    inside (e).syncSettingsFromProcessor();
    EXPECT_FALSE (inside (e).welcomeCard.isVisible()) << "dismissed stays hidden";
}

TEST (WelcomeCardInEditor, CloseWithTheTickTurnsTheTipsOffAndWithoutItOnlyHidesTheCard)
{
    // One harness serves all three editors, so what the processor remembers carries over while
    // each editor starts afresh. The blocks keep e from being used after close() has destroyed its
    // editor.
    EditorHarness h;
    {
        auto& e = h.open();
        inside (e).welcomeCard.closeButton.triggerClick();
        h.pump();
        EXPECT_FALSE (inside (e).welcomeCard.isVisible());
        EXPECT_TRUE (h.processor.isWelcomeShown());
        h.close();
    }
    {
        auto& e = h.open();
        EXPECT_TRUE (inside (e).welcomeCard.isVisible()) << "back in the next editor";
        // Sets the box without sending a click, so the choice can take effect only when Close
        // reads it.
        inside (e).welcomeCard.dontShowToggle.setToggleState (true, juce::dontSendNotification);
        inside (e).welcomeCard.closeButton.triggerClick();
        h.pump();
        EXPECT_FALSE (inside (e).welcomeCard.isVisible());
        EXPECT_FALSE (h.processor.isWelcomeShown());
        EXPECT_FALSE (inside (e).welcomeFlags.welcomeShown);
        h.close();
    }
    // The third editor reads the stored choice and starts without the card.
    EXPECT_FALSE (inside (h.open()).welcomeCard.isVisible());
}

TEST (WelcomeCardInEditor, GuideAndChipKeepTheTipsOnAndOpenTheHelp)
{
    EditorHarness h;
    auto& e = h.open();
    // The tick is set on purpose: it belongs to Close, so leaving by the guide link must hide the
    // card and still keep the tips on.
    inside (e).welcomeCard.dontShowToggle.setToggleState (true, juce::dontSendNotification);
    inside (e).welcomeCard.guideLink.triggerClick();
    h.pump();
    EXPECT_TRUE (h.processor.isWelcomeShown());
    EXPECT_FALSE (inside (e).welcomeCard.isVisible());
    EXPECT_TRUE (inside (e).helpPanel.isVisible());
    EXPECT_TRUE (inside (e).welcomeFlags.cardDismissed);

    // The guide with the panel already open changes nothing in it.
    inside (e).helpPanel.setTab (1);
    // The panel was put on tab 1 beforehand, so a guide request that switched tabs would show
    // here.
    inside (e).welcomeCard.onOpenGuide();
    EXPECT_EQ (inside (e).helpPanel.currentTab, 1);
    EXPECT_TRUE (inside (e).helpPanel.isVisible());

    // The chip with the panel on Settings: the Help tab on the release notes.
    inside (e).welcomeCard.onWhatsNew();
    EXPECT_EQ (inside (e).helpPanel.currentTab, 0);
    EXPECT_EQ (inside (e).helpPanel.helpPane.currentSectionId, "whatsnew");
    EXPECT_TRUE (h.processor.isWelcomeShown());

    // Closing the help updates the card's visibility too, and the dismissed flag has to hold it
    // back although the tips are on.
    inside (e).helpPanel.onClose();
    EXPECT_FALSE (inside (e).welcomeCard.isVisible()) << "the help closing keeps a dismissed card hidden";
}

TEST (WelcomeCardInEditor, TurningTheTipsOffAndOnBringsADismissedCardBack)
{
    EditorHarness h;
    auto& e = h.open();
    inside (e).welcomeCard.closeButton.triggerClick();
    h.pump();
    ASSERT_FALSE (inside (e).welcomeCard.isVisible());

    h.processor.setWelcomeShown (false);
    // This sync between the two changes lets the editor see the tips off. Without it the editor
    // would find them on both times and have no change to react to.
    inside (e).syncSettingsFromProcessor();
    h.processor.setWelcomeShown (true);
    inside (e).syncSettingsFromProcessor();
    EXPECT_TRUE (inside (e).welcomeCard.isVisible());
}

TEST (WelcomeCardInEditor, TipsOffShowTheCardOnceAfterAnUpdate)
{
    EditorHarness h;
    h.processor.setWelcomeShown (false);
    // An older version than the running one makes the card appear although the tips are off.
    // Opening the editor records the current version, so the second open finds nothing new.
    h.processor.setLastSeenVersion ("0.3.0");
    EXPECT_TRUE (inside (h.open()).welcomeCard.isVisible());
    h.close();
    EXPECT_EQ (h.processor.getLastSeenVersion(), "0.3.1");
    EXPECT_FALSE (inside (h.open()).welcomeCard.isVisible());
}

TEST (WelcomeCardInEditor, SmallWindowDrawsTheCardScaledAndCentred)
{
    EditorHarness h;
    auto& e = h.open (500, 400);
    const auto t = inside (e).welcomeCard.getTransform();
    // The card is fitted with 24 px to spare each way, and the tightest limit wins: 376 / 536 =
    // 0.7015 for the height against 476 / 640 = 0.7438 for the width, with 1.2 as the ceiling.
    const double s = juce::jmin (1.2, 376.0 / 536.0, 476.0 / 640.0);
    EXPECT_NEAR (t.mat00, s, 1.0e-5);
    // 640 * 0.7015 rounds to 449 px, and (500 - 449) / 2 in whole pixels is 25. The height scales
    // to 376 px and leaves 12 above.
    EXPECT_NEAR (t.mat02, (500 - juce::roundToInt (640 * s)) / 2, 0.5);
    EXPECT_NEAR (t.mat12, (400 - juce::roundToInt (536 * s)) / 2, 0.5);
    EXPECT_NEAR (s, 0.70, 0.01);

    // The empty background of the card (its introduction band) leaves the click to what lies below.
    const auto below = inside (e).welcomeCard.localPointToGlobal (juce::Point<int> (320, 100));
    // The point lies between the banner, which ends at 72, and the first tiles at 132, so no child
    // of the card covers it.
    auto* hit = e.getComponentAt (e.getLocalPoint (nullptr, below));
    EXPECT_NE (hit, &inside (e).welcomeCard);
    EXPECT_FALSE (inside (e).welcomeCard.isParentOf (hit));
}

TEST (WelcomeCardInEditorOnDesktop, WhatsNewFocusesTheHelpPanelAndCloseTheGrid)
{
    EditorHarness h;
    auto& e = h.open();
    // Keyboard focus needs a component that is showing in a real window, so the editor goes on the
    // desktop first.
    h.showOnDesktop();
    inside (e).welcomeCard.onWhatsNew();
    // Focus may settle on the panel itself or on something inside it; both count.
    const auto helpHasKeys = [&e] { auto* f = EditorHarness::focused(); return f == &inside (e).helpPanel || inside (e).helpPanel.isParentOf (f); };
    h.pumpUntil (helpHasKeys);
    // The wait's own result is not used, so this repeated check decides whether the focus arrived.
    EXPECT_TRUE (helpHasKeys());

    inside (e).helpPanel.onClose();
    // What's New has dismissed the card, so the flag is cleared by hand to bring it back for the
    // Close button.
    inside (e).welcomeFlags.cardDismissed = false;
    inside (e).updateWelcomeCardVisibility();
    ASSERT_TRUE (inside (e).welcomeCard.isVisible());
    inside (e).welcomeCard.closeButton.triggerClick();
    h.pumpUntil ([&] { return EditorHarness::focused() == &inside (e).patternEditor; });
    // Closing the card must hand the keyboard to the pattern grid, so that typing works without
    // another click.
    EXPECT_EQ (EditorHarness::focused(), &inside (e).patternEditor);
}
} // namespace welcome_card_test
