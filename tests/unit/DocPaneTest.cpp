/*
 * Drives a documentation pane headless through its own mouse, wheel, timer and layout entry
 * points, then reads its state back. The fixture hands the pane a small set of sections and pages
 * plus a counter the test advances by hand, so flashes expire without waiting. Tests open a
 * section or reveal a page, paint into an image, look up the clickable rectangles recorded for
 * folding cards and links, and press inside them. Painting has to come before such a lookup,
 * because the rectangles describe what was last drawn. Pixel expectations depend on the pane being
 * 1000 by 600 unless a test resizes it.
 */
#include <gtest/gtest.h>

#include "GuiEvents.h"
#include "MessagePump.h"
#include "core/QuorNoteAudioProcessor.h"
#include "ui/help/QuorNoteDocPane.h"
#include "ui/look/FontSet.h"
#include "ui/look/QuorLookAndFeel.h"

#include <cmath>

namespace doc_pane_test
{
using namespace quornote;
using testing_support::mouseAt;
using testing_support::wheel;

namespace
{
// Borrows makeParagraph to fill in the text and then overwrites the kind, for kinds such as Note
// and Heading that the tests build from bare text.
DocBlock blockOf (DocBlockKind kind, const juce::String& text)
{
    auto block = makeParagraph (text);
    block.kind = kind;
    return block;
}

// Long enough to make the cards tall, so that the beta section overflows the pane and can scroll.
// The search test also looks for "sequence plays" in it, so that wording has to stay.
const juce::String longText { "Every row of a pattern holds a note, an instrument, a volume and two effect commands; "
                              "the sequence plays the patterns in order, one row after the other, at the song's tempo." };

// Tests address these pages by index as well as by id: 0 to 3 are the alpha pages, and 4 to 11 are
// beta.0 to beta.7. Inserting a page in the middle would shift pages[2] and pages[4] in the search
// test. The trailing true makes a card collapsible, and it then starts folded.
std::vector<DocPage> fixturePages()
{
    std::vector<DocPage> pages;
    pages.push_back (makeDocPage ("alpha.intro", "alpha", "Introduction", {
        makeParagraph (longText),
        makeLink ("settings", "grid.page_mode", {}),
        makeParagraph ("Second paragraph.") }));
    pages.push_back (makeDocPage ("alpha.button", "alpha", "Button", {
        makeCommunityButton(),
        makeKeyList ({ "Ctrl+C\tCopy the selection", "Esc" }) }));
    pages.push_back (makeDocPage ("alpha.folded", "alpha", "A word", {
        makeParagraph (longText),
        makeLink ("help", "beta.three", "Jump to three") }, true));
    pages.push_back (makeDocPage ("alpha.cross", "alpha", "Elsewhere", {
        makeLink ("settings", "general.theme", "Change the theme") }));

    // Eight tall cards give the section something to scroll. Page 3 is collapsible because fold
    // rectangles are recorded for collapsible cards, which lets tests find out where this card was
    // drawn.
    for (int i = 0; i < 8; ++i)
        pages.push_back (makeDocPage ("beta." + juce::String (i), "beta", "Page " + juce::String (i), {
            makeParagraph (longText), makeBulletList ({ "one", "two", "three" }), makeParagraph (longText) }, i == 3));

    // Make the url button unlabelled, as a fixture of the "Open link" fallback.
    pages[1].blocks[0].link.label.clear();
    return pages;
}

// The section "empty" deliberately has no page pointing at it, which gives the tests a known
// section without content.
std::vector<DocSection> fixtureSections()
{
    return { { "alpha", "Alpha", "Al", 0xffe0a030, "first" },
             { "beta", "Beta", "Be", 0xff5fb463, "second" },
             { "empty", "Empty", "Em", 0xff8e8a82, "nothing yet" } };
}

// Member order matters: the pane is declared after the look-and-feel, the sections and the pages,
// so it is destroyed before them. The pane keeps reading these same vectors, which is why a test
// can push another page after construction and have the pane find it.
struct PaneFixture : ::testing::Test
{
    explicit PaneFixture (int mode = 0) : pane (mode)
    {
        pane.setLookAndFeel (&lnf);
        pane.useDocuments (sections, pages);
        pane.setSize (1000, 600);
        // Replaces the real clock with the member now, so a test decides exactly how many
        // milliseconds a flash has lasted.
        pane.millisecondCounter = [this] { return now; };
    }

    // JUCE expects a look-and-feel to be detached from its component before it goes away.
    ~PaneFixture() override { pane.setLookAndFeel (nullptr); }

    void paint()                          { testing_support::paintToImage (pane); }
    void press (juce::Point<int> p)       { pane.mouseDown (mouseAt (pane, p)); pane.mouseUp (mouseAt (pane, p)); }

    // Returns a pointer into the pane's own list, or null when no such card was drawn. Look it up
    // again after another paint rather than keeping the old pointer, since painting renews the
    // list.
    const DocHitRect* foldHit (const juce::String& id) const
    {
        for (const auto& hit : pane.foldHits)
            if (hit.id == id)
                return &hit;
        return nullptr;
    }

    const DocLinkHit* linkHit (const juce::String& target) const
    {
        for (const auto& hit : pane.linkHits)
            if (hit.link.target == target)
                return &hit;
        return nullptr;
    }

    int titleHeight() const { return 14; }   // the title font at scale 1

    QuorLookAndFeel lnf;
    std::vector<DocSection> sections = fixtureSections();
    std::vector<DocPage> pages = fixturePages();
    QuorNoteDocPane pane;
    juce::uint32 now = 5000;
};

// Mode 1 is the settings pane and mode 0 the help pane. The mode decides which kind of link the
// pane follows itself and which it hands to onCrossLink.
struct SettingsPaneFixture : PaneFixture
{
    SettingsPaneFixture() : PaneFixture (1) {}
};
} // namespace

TEST (DocPane, TextSizeIndexAndScale)
{
    // Scales between two steps go to one of the neighbours: 1.15 still gives index 2, while 1.2
    // gives 3, whose own scale is 1.3. Scales beyond the ends, such as 0.5 and 2.0, give the first
    // and last index.
    const std::pair<float, int> table[] = { { 0.5f, 0 }, { 0.8f, 1 }, { 1.0f, 2 }, { 1.15f, 2 }, { 1.2f, 3 }, { 2.0f, 4 },
                                            { 0.75f, 0 }, { 1.05f, 2 }, { 1.6f, 4 } };
    for (const auto& [scale, index] : table)
        EXPECT_EQ (textSizeIndexForScale (scale), index) << scale;

    // Indices out of range are clamped, so -1 reads as step 0 and 7 as the last step, 4.
    EXPECT_FLOAT_EQ (scaleForTextSizeIndex (-1), 0.7f);
    EXPECT_FLOAT_EQ (scaleForTextSizeIndex (7), 1.6f);
    EXPECT_FLOAT_EQ (scaleForTextSizeIndex (3), 1.3f);
}

TEST (DocPane, EmptySectionMessages)
{
    EXPECT_EQ (emptySectionMessage ({}), "Content for this section is being written.");
    EXPECT_EQ (emptySectionMessage ("xyz"),
               "No matches for \"xyz\" in this section.\nClear the search field to see everything again.");
    // Without a label a link shows its kind and target joined by an arrow; a label replaces both.
    // A button without a label falls back to fixed words instead.
    EXPECT_EQ (docLinkLabel ({ "settings", "grid.page_mode", {} }), "settings -> grid.page_mode");
    EXPECT_EQ (docLinkLabel ({ "help", "a.b", "Read" }), "Read");
    EXPECT_EQ (docButtonLabel ({ "url", {}, {} }), "Open link");
}

TEST (DocPane, SettingsModeStartsOnTheFirstSection)
{
    // No fixture documents are supplied here, so "general" comes from the pane's own content. A
    // help pane starts with no section chosen.
    QuorNoteDocPane settings (1);
    EXPECT_EQ (settings.currentSectionId, "general");
    EXPECT_TRUE (settings.isOpaque());
    EXPECT_EQ (settings.searchField.getTextToShowWhenEmpty(), "Search the docs...");

    QuorNoteDocPane help (0);
    EXPECT_TRUE (help.currentSectionId.isEmpty());
}

TEST_F (PaneFixture, SectionWithoutPagesAndSearchWithoutMatches)
{
    pane.openPage ("empty");
    // openPage takes a section id as well as a page id. The 196 pixels fit into the pane, hence no
    // scroll thumb below.
    EXPECT_EQ (pane.contentHeight(), 196);
    paint();
    EXPECT_TRUE (pane.contentThumbBounds().isEmpty());

    pane.openPage ("alpha");
    // Set directly, bypassing the search field, so no message has to be pumped before the height
    // changes.
    pane.searchText = "xyz";
    EXPECT_EQ (pane.contentHeight(), 96 + 18);

    // An unknown id leaves a pane with nothing to lay out, and painting it must still work.
    pane.openPage ("nowhere");
    EXPECT_EQ (pane.contentHeight(), 0);
    paint();
}

TEST_F (PaneFixture, SearchMatchesTitlesTextsItemsAndLabelsIgnoringCase)
{
    const auto& intro = pages[0];
    const auto& beta = pages[4];
    // The last two rows show what a search leaves out: the target of an unlabelled link and the
    // page's id and section are not matched, though both words occur in the page's data.
    const std::pair<const char*, bool> table[] = { { "", true }, { "introduction", true }, { "SEQUENCE PLAYS", true },
                                                   { "grid.page_mode", false }, { "alpha", false } };
    for (const auto& [needle, matches] : table)
    {
        pane.searchText = needle;
        EXPECT_EQ (pane.pageMatchesSearch (intro), matches) << needle;
    }

    // "three" is a bullet item of beta.0, and "jump to" is part of a link label on the folded
    // page, so a match does not require the card to be open.
    pane.searchText = "three";
    EXPECT_TRUE (pane.pageMatchesSearch (beta));
    pane.searchText = "jump to";
    EXPECT_TRUE (pane.pageMatchesSearch (pages[2]));

    // The text editor reports its change through a posted message, so the pump has to run before
    // searchText is read. The pane trims the surrounding spaces and keeps the case.
    pane.searchField.setText ("  Button  ", juce::sendNotification);
    testing_support::pumpMessages();
    EXPECT_EQ (pane.searchText, "Button");
}

TEST_F (PaneFixture, CollapsibleCardFoldsAndOpensAndItsLinkDoesNotFold)
{
    pane.openPage ("alpha");
    paint();

    const auto* folded = foldHit ("alpha.folded");
    ASSERT_NE (folded, nullptr);
    // A folded card is its title plus 28 pixels, 14 + 28 = 42 here. The list holds one entry
    // although the section has four cards, since the others do not fold.
    EXPECT_EQ (folded->bounds.getHeight(), titleHeight() + 28);
    EXPECT_EQ (pane.foldHits.size(), 1u);

    press (folded->bounds.getCentre());
    EXPECT_EQ (pane.expandedPages.count ("alpha.folded"), 1u);
    paint();
    const auto openHeight = foldHit ("alpha.folded")->bounds.getHeight();
    EXPECT_GT (openHeight, titleHeight() + 28);

    std::vector<std::pair<juce::String, juce::String>> crossLinks;
    pane.onCrossLink = [&crossLinks] (const juce::String& kind, const juce::String& target) { crossLinks.emplace_back (kind, target); };

    const auto* link = linkHit ("beta.three");
    ASSERT_NE (link, nullptr);
    // The link lies inside the card, so this point belongs to both rectangles. The link has to
    // win, otherwise the press would fold the card.
    press (link->bounds.getPosition());
    EXPECT_EQ (pane.expandedPages.count ("alpha.folded"), 1u);   // the link acted, the card stayed open
    EXPECT_EQ (pane.currentSectionId, "alpha");                 // help link of a help pane: no such page here
    EXPECT_TRUE (crossLinks.empty());
    // No page has the id beta.three, so nothing scrolls and the section stays, yet the flash is
    // still set to the requested target.
    EXPECT_EQ (pane.flashPageId, "beta.three");

    paint();
    // Four pixels in from the corner hits the card but stays clear of its link.
    press (foldHit ("alpha.folded")->bounds.getPosition().translated (4, 4));
    EXPECT_EQ (pane.expandedPages.count ("alpha.folded"), 0u);
}

TEST_F (PaneFixture, LinksAndButtonsAreLaidOutByTheirLabels)
{
    // A wider pane than the fixture's gives the labels and the button room for their full width.
    pane.setSize (1400, 600);
    pane.openPage ("alpha");
    paint();

    const auto* unlabelled = linkHit ("grid.page_mode");
    ASSERT_NE (unlabelled, nullptr);
    const auto width = juce::Font (13.5f).getStringWidthFloat ("settings -> grid.page_mode");
    EXPECT_NEAR (unlabelled->bounds.getWidth(), std::ceil (width) + 4, 40);   // the pane's face differs from the default

    bool sawButton = false;
    for (const auto& hit : pane.linkHits)
    {
        if (hit.link.kind == "url")
        {
            sawButton = true;
            EXPECT_EQ (hit.bounds.getWidth(), 240);
            EXPECT_EQ (hit.bounds.getHeight(), 34);
        }
    }
    EXPECT_TRUE (sawButton);
}

TEST_F (PaneFixture, HelpPaneHandsSettingsLinksOver)
{
    std::vector<std::pair<juce::String, juce::String>> crossLinks;
    pane.onCrossLink = [&crossLinks] (const juce::String& kind, const juce::String& target) { crossLinks.emplace_back (kind, target); };
    pane.openPage ("alpha");
    paint();

    // A settings link is foreign to a help pane: it is passed on with its kind and target, and the
    // pane itself flashes nothing.
    press (linkHit ("general.theme")->bounds.getPosition());
    ASSERT_EQ (crossLinks.size(), 1u);
    EXPECT_EQ (crossLinks[0], std::make_pair (juce::String ("settings"), juce::String ("general.theme")));
    EXPECT_TRUE (pane.flashPageId.isEmpty());
}

TEST_F (SettingsPaneFixture, SettingsPaneHandsHelpLinksOverAndFollowsItsOwn)
{
    std::vector<std::pair<juce::String, juce::String>> crossLinks;
    pane.onCrossLink = [&crossLinks] (const juce::String& kind, const juce::String& target) { crossLinks.emplace_back (kind, target); };
    // useDocuments has moved the pane from its built-in first section to the first one of the
    // fixture.
    EXPECT_EQ (pane.currentSectionId, "alpha");
    paint();

    // Open the folded card so that its help link is drawn.
    press (foldHit ("alpha.folded")->bounds.getPosition().translated (4, 4));
    paint();
    press (linkHit ("beta.three")->bounds.getPosition());
    ASSERT_EQ (crossLinks.size(), 1u);
    EXPECT_EQ (crossLinks[0], std::make_pair (juce::String ("help"), juce::String ("beta.three")));

    // A settings link of the settings pane: scrolls to its target (or stays put) and flashes it.
    pages.push_back (makeDocPage ("grid.page_mode", "beta", "Page jump mode", { makeParagraph (longText) }));
    press (linkHit ("grid.page_mode")->bounds.getPosition());
    EXPECT_EQ (pane.currentSectionId, "beta");
    EXPECT_EQ (pane.flashPageId, "grid.page_mode");
    // The flash lasts 600 ms from this moment: at 599 it is still on, and at 600 the callback
    // clears the id, resets the start to 0 and stops the timer.
    EXPECT_EQ (pane.flashStartMs, now);
    EXPECT_TRUE (pane.isTimerRunning());
    EXPECT_EQ (pane.getTimerInterval(), 16);

    now += 599;
    pane.timerCallback();
    EXPECT_EQ (pane.flashPageId, "grid.page_mode");
    now += 1;
    pane.timerCallback();
    EXPECT_TRUE (pane.flashPageId.isEmpty());
    EXPECT_EQ (pane.flashStartMs, 0u);
    EXPECT_FALSE (pane.isTimerRunning());
}

TEST_F (PaneFixture, RevealPutsTheCardNearTheTop)
{
    pane.openPage ("alpha");
    // A failed lookup returns false and must leave the current section as it was.
    EXPECT_FALSE (pane.scrollToPage ("no.such.page"));
    EXPECT_EQ (pane.currentSectionId, "alpha");

    pane.revealPage ("beta.3");
    EXPECT_EQ (pane.currentSectionId, "beta");
    EXPECT_EQ (pane.flashPageId, "beta.3");
    paint();
    const auto* card = foldHit ("beta.3");
    ASSERT_NE (card, nullptr);
    EXPECT_TRUE (card->bounds.getY() == 57 || pane.contentScroll == pane.contentMaxScroll());
    // 57 is where a revealed card comes to rest whenever the content is long enough below it to
    // scroll that far.
    EXPECT_EQ (card->bounds.getY(), 57);

    pane.revealPage ("beta.0");
    EXPECT_EQ (pane.contentScroll, juce::jmin (78, pane.contentMaxScroll()));

    pane.revealPage ("beta.7");
    // Near the end of the section the scroll is limited by the content height, so the last card
    // does not have to reach the usual position.
    EXPECT_EQ (pane.contentScroll, pane.contentMaxScroll());
}

TEST_F (PaneFixture, SearchGivesWayToARevealedPageItHides)
{
    pane.openPage ("beta");
    pane.searchField.setText ("Page 5", juce::sendNotification);
    testing_support::pumpMessages();
    EXPECT_EQ (pane.searchText, "Page 5");

    // A matching target: the walk counts only the pages the search shows.
    EXPECT_TRUE (pane.scrollToPage ("beta.5"));
    EXPECT_EQ (pane.contentScroll, 0);
    EXPECT_EQ (pane.searchText, "Page 5");

    // The search for "Page 5" hides beta.3, so the pane has to drop the search, both its own
    // string and the text in the field, before the card can be scrolled to.
    EXPECT_TRUE (pane.scrollToPage ("beta.3"));
    EXPECT_TRUE (pane.searchText.isEmpty());
    EXPECT_TRUE (pane.searchField.getText().isEmpty());
    paint();
    EXPECT_EQ (foldHit ("beta.3")->bounds.getY(), 57);
}

TEST_F (PaneFixture, ResizeClampsBothScrolls)
{
    pane.openPage ("beta");
    pane.contentScroll = 100000;
    // The two names differ by one letter but are separate positions. Resizing clamps both:
    // contentScroll to its maximum, and contentsScroll to 0.
    pane.contentsScroll = 500;
    pane.setSize (900, 650);
    EXPECT_EQ (pane.contentScroll, pane.contentMaxScroll());
    EXPECT_GT (pane.contentScroll, 0);
    EXPECT_EQ (pane.contentsScroll, 0);
}

TEST_F (PaneFixture, WheelScrollsTheContentAreaOnly)
{
    pane.openPage ("beta");
    // The first two positions lie outside the content area, one left of it and one above it, so
    // the content must not move.
    pane.mouseWheelMove (mouseAt (pane, { 224, 300 }), wheel (-0.5f));
    EXPECT_EQ (pane.contentScroll, 0);
    pane.mouseWheelMove (mouseAt (pane, { 600, 20 }), wheel (-0.5f));
    EXPECT_EQ (pane.contentScroll, 0);

    pane.mouseWheelMove (mouseAt (pane, { 600, 300 }), wheel (-0.5f));
    // A delta of -0.5 scrolls 60 pixels down, that is 120 per unit. The following 1.0 would go 120
    // up and is stopped at 0.
    EXPECT_EQ (pane.contentScroll, 60);
    pane.mouseWheelMove (mouseAt (pane, { 600, 300 }), wheel (1.0f));
    EXPECT_EQ (pane.contentScroll, 0);

    pane.openPage ("empty");
    pane.mouseWheelMove (mouseAt (pane, { 600, 300 }), wheel (-0.5f));
    EXPECT_EQ (pane.contentScroll, 0);
}

TEST_F (PaneFixture, ThumbDragScrollsInProportion)
{
    pane.openPage ("beta");
    const auto thumb = pane.contentThumbBounds();
    ASSERT_FALSE (thumb.isEmpty());
    EXPECT_EQ (thumb.getX(), 992);
    EXPECT_EQ (thumb.getY(), 43);

    pane.mouseDown (mouseAt (pane, thumb.getCentre()));
    EXPECT_EQ (pane.dragZone, 1);
    // The track is 600 - 47 = 553 pixels high, and the thumb can travel that height less its own.
    // Dragging it by the whole free distance must land exactly on the maximum scroll.
    const int freeTrack = (600 - 47) - thumb.getHeight();
    pane.mouseDrag (mouseAt (pane, thumb.getCentre().translated (0, freeTrack)));
    EXPECT_EQ (pane.contentScroll, pane.contentMaxScroll());
    pane.mouseUp (mouseAt (pane, thumb.getCentre()));
    EXPECT_EQ (pane.dragZone, 0);
}

TEST_F (PaneFixture, CtrlWheelScalesTheTextThroughTheProcessor)
{
    struct Parent : juce::Component
    {
        int wheels = 0;
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { ++wheels; }
    } parent;
    parent.setSize (1000, 600);
    parent.addAndMakeVisible (pane);

    const auto ctrl = juce::ModifierKeys::ctrlModifier;
    // Without a processor there is no scale to change, so the event goes on to the parent.
    pane.mouseWheelMove (mouseAt (pane, { 600, 300 }, ctrl), wheel (0.25f));
    EXPECT_EQ (parent.wheels, 1);

    QuorNoteAudioProcessor processor;
    pane.settings = &processor;
    pane.mouseWheelMove (mouseAt (pane, { 600, 300 }, ctrl), wheel (0.25f));
    EXPECT_NEAR (processor.getDocFontScale(), 1.05f, 1e-5f);
    EXPECT_FLOAT_EQ (pane.docScale, processor.getDocFontScale());
    EXPECT_FLOAT_EQ (pane.cachedDocScale, processor.getDocFontScale());

    // At the upper limit the processor's value stays, but the pane still picks it up: docScale
    // follows from 1.05 to 2.0. The event counts as handled, so the parent's next count comes from
    // the zero delta below.
    processor.setDocFontScale (2.0f);
    pane.mouseWheelMove (mouseAt (pane, { 600, 300 }, ctrl), wheel (0.25f));
    EXPECT_FLOAT_EQ (processor.getDocFontScale(), 2.0f);
    EXPECT_FLOAT_EQ (pane.docScale, 2.0f);

    pane.mouseWheelMove (mouseAt (pane, { 600, 300 }, ctrl), wheel (0.0f));
    EXPECT_EQ (parent.wheels, 2);
    // Parent and processor are locals that end before the pane does, so the pane has to let go of
    // both.
    parent.removeChildComponent (&pane);
    pane.settings = nullptr;
}

TEST_F (PaneFixture, CardsMeasureWhatTheyDraw)
{
    // One page with many kinds of block compares the height used for drawing with the sum of the
    // measured blocks. It is collapsible so that its rectangle can be looked up.
    pages.push_back (makeDocPage ("beta.kinds", "beta", "Every kind", {
        makeParagraph (longText), makeBulletList ({ "a", "b" }), makeNumberedList ({ "one", "two", "three" }),
        blockOf (DocBlockKind::Note, "A note"), makeLink ("help", "beta.0", "Back"), makeCommunityButton(),
        makeToggle ("x.toggle"), makeSlider ("x.slider", 0, 10, 1, 5, "", {}), makeChoice ("x.choice", { "One", "Two" }, {}),
        blockOf (DocBlockKind::Heading, "Heading"), makeSubheading ("Sub"), makeCallout (longText),
        makeKeyList ({ "Ctrl+Z\tUndo", "Ctrl+Y\tRedo", "F1" }) }, true));
    // Opens the card without a click, since a folded card would leave its blocks out of the
    // height.
    pane.expandedPages.insert ("beta.kinds");
    pane.revealPage ("beta.kinds");
    paint();

    const auto body = juce::Font (13.5f);
    const auto* card = foldHit ("beta.kinds");
    ASSERT_NE (card, nullptr);
    int sum = 0;
    // The blocks are measured at the card's width less 32 pixels of padding. If drawing and
    // measuring used different widths, the paragraphs could wrap differently and the sums would
    // drift apart.
    for (const auto& block : pages.back().blocks)
        sum += pane.measureBlock (block, body, card->bounds.getWidth() - 32);
    EXPECT_EQ (card->bounds.getHeight(), titleHeight() + 28 + sum);

    // Fixed heights of the kinds that draw nothing measured.
    const std::pair<DocBlock, int> fixed[] = { { makeLink ("help", "x", "y"), 25 }, { makeCommunityButton(), 42 },
                                               { makeToggle ("k"), 40 }, { makeSlider ("k", 0, 1, 1, 0, {}, {}), 66 },
                                               { makeChoice ("k", {}, {}), 46 }, { blockOf (DocBlockKind::Heading, "H"), 37 },
                                               { makeSubheading ("S"), 29 }, { makeKeyList ({ "a", "b" }), 52 } };
    for (const auto& [block, height] : fixed)
        EXPECT_EQ (pane.measureBlock (block, body, 600), height) << (int) block.kind;
}

TEST_F (PaneFixture, TypefaceReachesTheSearchFieldAndItsText)
{
    // The field is filled before the typeface arrives, so the change meets existing text. The size
    // has to remain 13.5.
    pane.searchField.setText ("loop", juce::dontSendNotification);
    auto face = createEmbeddedTypeface (EmbeddedFace::regular);
    ASSERT_NE (face, nullptr);
    pane.setTypeface (face);
    EXPECT_EQ (pane.searchField.getFont().getTypefaceName(), face->getName());
    EXPECT_FLOAT_EQ (pane.searchField.getFont().getHeight(), 13.5f);
}
} // namespace doc_pane_test
