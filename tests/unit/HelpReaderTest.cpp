/*
 * Drives a documentation pane directly through its mouse handlers, its search field and its public
 * state, and checks what the reader ends up with. A fixture builds the pane in mode 0, and a
 * derived one passes mode 1 for the settings catalogue. Presses and searches change the open
 * section, the search text and the scroll offsets, which the tests read straight back. The card
 * rectangles are read after a paint, so a test that resizes the pane paints again before looking
 * at them.
 */
#include <gtest/gtest.h>

#include "GuiEvents.h"
#include "MessagePump.h"
#include "ui/help/QuorNoteDocPane.h"
#include "ui/help/SettingsCatalogue.h"
#include "ui/look/QuorLookAndFeel.h"

namespace help_reader_test
{
using namespace quornote;
using testing_support::mouseAt;

namespace
{
struct ReaderFixture : ::testing::Test
{
    explicit ReaderFixture (int mode = 0) : pane (mode)
    {
        pane.setLookAndFeel (&lnf);
        pane.setSize (1000, 700);
    }

    // Detaches the look-and-feel while both objects are alive. As lnf is declared before pane, it
    // is also destroyed after it; keep that order.
    ~ReaderFixture() override { pane.setLookAndFeel (nullptr); }

    void paint()                     { testing_support::paintToImage (pane); }
    // Down and up land on the same point, so this is a plain click and cannot turn into a drag.
    void press (juce::Point<int> p)  { pane.mouseDown (mouseAt (pane, p)); pane.mouseUp (mouseAt (pane, p)); }
    // The text is set without a notification and the search applied by hand, so the result is
    // there when this returns, with no message loop running.
    void type (const juce::String& text)
    {
        pane.searchField.setText (text, juce::dontSendNotification);
        pane.applySearchText();
    }

    /** The group headings the contents list, in order, as the painter places them. */
    std::vector<juce::String> headings()
    {
        std::vector<juce::String> names;
        juce::String previous;
        const auto listed = pane.listedSections();
        for (size_t i = 0; i < listed.size(); ++i)
        {
            const auto group = pane.groupForSection (listed[i]->id);
            // Compares with the previous row only, not with all earlier ones, so a group that
            // comes back later is listed again. The test for i makes the first row give a heading
            // whatever its group is.
            if (i == 0 || group != previous)
                names.push_back (group.toUpperCase());
            previous = group;
        }
        return names;
    }

    QuorLookAndFeel lnf;
    QuorNoteDocPane pane;
};

struct SettingsReaderFixture : ReaderFixture
{
    SettingsReaderFixture() : ReaderFixture (1) {}
};
} // namespace

TEST_F (SettingsReaderFixture, ContentsRepeatTheSetupHeadingAndNumberTheRows)
{
    const std::vector<juce::String> expected { "SETUP", "EDITING", "SETUP", "ABOUT" };
    EXPECT_EQ (headings(), expected);
    EXPECT_EQ (pane.listedSections().size(), 5u);
    // Five rows and four headings: 210 + 104 = 314 px.
    EXPECT_EQ (pane.contentsHeight(), 5 * 42 + 4 * 26);

    // Row n sits 42 px below row n - 1 plus 26 for each heading above it; pressing one opens it.
    EXPECT_EQ (pane.contentsRowTop (0), 68 + 26);
    EXPECT_EQ (pane.contentsRowTop (3), 68 + 3 * 42 + 3 * 26);
    // Row 3 starts at 68 + 126 + 78 = 272, its own group's heading included, so the press at 277
    // falls 5 px inside it.
    press ({ 100, pane.contentsRowTop (3) + 5 });
    EXPECT_EQ (pane.currentSectionId, "midi");
    paint();
}

TEST_F (ReaderFixture, HelpGroupsAndContentsHeight)
{
    const std::vector<juce::String> expected { "GET STARTED", "MAKE SOUND", "SEQUENCE", "INTEGRATE & TWEAK", "REFERENCE" };
    EXPECT_EQ (headings(), expected);

    // Keyed by the group's name as the pane gives it, not by the upper-case form that headings()
    // returns.
    std::map<juce::String, int> perGroup;
    for (const auto* section : pane.listedSections())
        ++perGroup[pane.groupForSection (section->id)];
    EXPECT_EQ (perGroup["Get Started"], 2);
    EXPECT_EQ (perGroup["Make Sound"], 3);
    EXPECT_EQ (perGroup["Sequence"], 2);
    EXPECT_EQ (perGroup["Integrate & Tweak"], 2);
    EXPECT_EQ (perGroup["Reference"], 2);
    // Eleven rows of 42 px and five headings of 26 px: 462 + 130 = 592.
    EXPECT_EQ (pane.contentsHeight(), 592);
}

TEST_F (ReaderFixture, HomePageHasTwoColumnsFromAWidthOf701)
{
    // The pairs 700 and 701 sit on either side of the switch; the outer two show that it holds
    // further away.
    const std::pair<int, int> table[] = { { 600, 1 }, { 700, 1 }, { 701, 2 }, { 1200, 2 } };
    for (const auto& [width, columns] : table)
    {
        pane.setSize (width, 700);
        EXPECT_EQ (pane.homeColumns(), columns) << width;
    }

    pane.setSize (701, 700);
    paint();
    ASSERT_EQ (pane.cardHits.size(), 11u);
    EXPECT_EQ (pane.cardHits[0].bounds.getY(), pane.cardHits[1].bounds.getY());     // quickstart beside what's new
    EXPECT_LT (pane.cardHits[1].bounds.getY(), pane.cardHits[2].bounds.getY());     // a new group starts a new row
    EXPECT_EQ (pane.cardHits[0].bounds, juce::Rectangle<int> (249, 39 + 64 + 26, 208, 78));

    // One column: every card on a row of its own; the height follows the same walk.
    pane.setSize (600, 700);
    paint();
    for (size_t i = 1; i < pane.cardHits.size(); ++i)
        EXPECT_GT (pane.cardHits[i].bounds.getY(), pane.cardHits[i - 1].bounds.getY());
    // In one column each card takes 90 px, its 78 px height and a 12 px gap: 64 + 130 + 990 + 18 =
    // 1202.
    EXPECT_EQ (pane.contentHeight(), 64 + 5 * 26 + 11 * 90 + 18);
}

TEST_F (ReaderFixture, SearchFromHomeJumpsToTheFirstMatchingTopicAndHomeClearsIt)
{
    paint();
    ASSERT_TRUE (pane.currentSectionId.isEmpty());

    // The stored search loses its outer blanks but keeps its case.
    type (" LOOP ");
    EXPECT_EQ (pane.searchText, "LOOP");
    juce::String first;
    for (const auto& topic : helpTopics())
    {
        // The expected topic is worked out with the pane's own matcher, so editing the help texts
        // does not break the test as long as some topic still matches.
        if (pane.sectionMatchesSearch (topic.id))
        {
            first = topic.id;
            break;
        }
    }
    EXPECT_FALSE (first.isEmpty());
    EXPECT_EQ (pane.currentSectionId, first);

    type ("loop");
    EXPECT_EQ (pane.currentSectionId, first);

    // Clearing keeps the topic, showing all its pages again.
    type ("");
    EXPECT_EQ (pane.currentSectionId, first);
    EXPECT_EQ (pane.listedSections().size(), 11u);

    type ("loop");
    // Going home has to clear both the applied search and the visible field, or the two would
    // disagree.
    press ({ 100, 50 });   // the Home row
    EXPECT_TRUE (pane.currentSectionId.isEmpty());
    EXPECT_TRUE (pane.searchText.isEmpty());
    EXPECT_TRUE (pane.searchField.getText().isEmpty());
}

TEST_F (ReaderFixture, SearchMatchingNothingEmptiesTheListAndKeepsTheSection)
{
    pane.openPage ("grid");
    type ("zzqxv-nothing");
    EXPECT_TRUE (pane.listedSections().empty());
    EXPECT_EQ (pane.contentsHeight(), 0);
    EXPECT_EQ (pane.currentSectionId, "grid");
    paint();

    // From the home page too: the home page stays with all its cards.
    pane.openPage ({});
    // An empty id opened the home page, and a search without a match has no topic to jump to, so
    // the id stays empty.
    type ("zzqxv-nothing");
    EXPECT_TRUE (pane.currentSectionId.isEmpty());
    paint();
    EXPECT_EQ (pane.cardHits.size(), 11u);
}

TEST_F (ReaderFixture, BlanksOnlySearchCountsAsEmpty)
{
    pane.openPage ("daw");
    type ("   ");
    EXPECT_TRUE (pane.searchText.isEmpty());
    EXPECT_EQ (pane.listedSections().size(), 11u);
    EXPECT_EQ (pane.currentSectionId, "daw");
}

TEST_F (ReaderFixture, OpeningTheCurrentSectionKeepsTheScroll)
{
    pane.openPage ("grid");
    // Set directly, so that a reset by openPage would show: 300 survives reopening "grid" but not
    // moving on to "samples".
    pane.contentScroll = 300;
    pane.openPage ("grid");
    EXPECT_EQ (pane.contentScroll, 300);
    pane.openPage ("samples");
    EXPECT_EQ (pane.contentScroll, 0);
}

TEST_F (ReaderFixture, CardsCountEveryPageWhileASearchIsActiveAndOpenTheirTopic)
{
    paint();
    // A copy, not a reference: the later paint must be compared with the old rectangle, not with
    // itself.
    const auto samplesCard = pane.cardHits[2];
    ASSERT_EQ (samplesCard.id, "samples");

    // A search narrows the contents, not the home page's counts; the cards stay where they were.
    pane.searchText = "zzqxv-nothing";
    paint();
    EXPECT_EQ (pane.cardHits[2].bounds, samplesCard.bounds);
    EXPECT_EQ (pagesInSection (pane.pages(), "samples").size(), 18u);
    pane.searchText.clear();

    pane.mouseMove (mouseAt (pane, samplesCard.bounds.getCentre()));
    EXPECT_EQ (pane.hoveredCardId, "samples");
    press (samplesCard.bounds.getCentre());
    EXPECT_EQ (pane.currentSectionId, "samples");
}

TEST_F (ReaderFixture, HoverTracksRowsTheHomeRowAndResetsOnExit)
{
    paint();
    // contentsRowTop ignores scrolling, so the offset is subtracted to get the point on screen.
    pane.mouseMove (mouseAt (pane, { 100, pane.contentsRowTop (2) - pane.contentsScroll + 10 }));
    EXPECT_EQ (pane.hoveredContentsIndex, 2);
    EXPECT_FALSE (pane.homeRowHovered);

    pane.mouseMove (mouseAt (pane, { 100, 75 }));
    EXPECT_TRUE (pane.homeRowHovered);
    EXPECT_EQ (pane.hoveredContentsIndex, -1);

    pane.mouseExit (mouseAt (pane, { 100, 75 }));
    EXPECT_FALSE (pane.homeRowHovered);
}

TEST_F (ReaderFixture, ContentsColumnScrollsAndItsThumbDrags)
{
    pane.setSize (1000, 400);   // 290 px of list for 592 px of rows
    EXPECT_FALSE (pane.contentsThumbBounds().isEmpty());
    EXPECT_EQ (pane.contentsThumbBounds().getX(), 216);

    pane.mouseWheelMove (mouseAt (pane, { 100, 200 }), testing_support::wheel (-1.0f));
    EXPECT_EQ (pane.contentsScroll, 120);

    // Fetched again after the wheel, because the scroll has moved the thumb.
    const auto thumb = pane.contentsThumbBounds();
    pane.mouseDown (mouseAt (pane, thumb.getCentre()));
    EXPECT_EQ (pane.dragZone, 2);
    // Far more than the track allows, so the scroll stops at its maximum, 592 - 290 = 302.
    pane.mouseDrag (mouseAt (pane, thumb.getCentre() + juce::Point<int> (0, 500)));
    EXPECT_EQ (pane.contentsScroll, 592 - 290);
    pane.mouseUp (mouseAt (pane, thumb.getCentre()));
    EXPECT_EQ (pane.dragZone, 0);
}
} // namespace help_reader_test
