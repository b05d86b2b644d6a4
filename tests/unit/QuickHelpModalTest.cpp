/*
 * Puts a help card in a parent of fixed size, paints it, hands clicks straight to contentClicked
 * and reads back the selected topic and the bounds of tabs and chips. Painting has to come before
 * the bounds are read, and a test that wants the chips of a newly clicked topic paints again
 * first. The topic tables, the limits on the starting topic and the text measuring are checked
 * without a parent.
 */
#include <gtest/gtest.h>

#include "GuiEvents.h"
#include "MessagePump.h"
#include "ui/help/QuickHelpModal.h"
#include "ui/look/DrawingHelpers.h"
#include "ui/look/QuorLookAndFeel.h"

namespace quick_help_modal_test
{
using namespace quornote;
using testing_support::mouseAt;

namespace
{
/** A modal filling a parent of the given size, painted once so its tabs are placed. */
template <typename Modal>
struct Hosted
{
    template <typename... Args>
    Hosted (int width, int height, Args&&... args) : modal (std::forward<Args> (args)...)
    {
        parent.setLookAndFeel (&lnf);
        parent.setSize (width, height);
        parent.addAndMakeVisible (modal);
        modal.setBounds (parent.getLocalBounds());
        paint();
    }

    // JUCE expects no component to hold a look and feel that is being destroyed, so the parent
    // lets go of it before the members are torn down.
    ~Hosted() { parent.setLookAndFeel (nullptr); }

    void paint() { testing_support::paintToImage (parent); }

    // Declared first so that it is destroyed last: the modal goes first, then the parent, and both
    // may still refer to the look and feel until then.
    QuorLookAndFeel lnf;
    juce::Component parent;
    Modal modal;
};

FontSet fonts() { return FontSet::createEmbedded(); }
} // namespace

// The sizes are asserted before the entries are indexed, because a short vector would otherwise be
// read past its end. Context 0 has four topics and context 1 has seven, so index 6 is the last
// one.
TEST (QuickHelp, TopicsOfBothCards)
{
    const auto waveform = samplerHelpTopics (0);
    ASSERT_EQ (waveform.size(), 4u);
    EXPECT_EQ (waveform[0].label, "PLAY");
    EXPECT_EQ (waveform[3].label, "VIEW");
    EXPECT_EQ (samplerHelpTopics (1).size(), 7u);
    EXPECT_EQ (samplerHelpTopics (1)[6].heading, "SEND TO GRID");

    const auto views = lensLegendTopics();
    ASSERT_EQ (views.size(), 4u);
    EXPECT_EQ (views[0].rows.size(), 5u);
    EXPECT_EQ (views[0].rows[0].meaning, "full    127 / 0x7F / 100%");
    // The three notations name one value: 0x50 is 80, and 80 / 127 is 0.63 when rounded. The
    // padding spaces are part of the text and must match too.
    EXPECT_EQ (views[0].rows[2].meaning, "medium  80 / 0x50 / 63%");
    EXPECT_TRUE (views[0].description.contains ("percent  (so 127"));
    EXPECT_EQ (views[1].heading, "VOLUME");
}

TEST (QuickHelp, CardSizesShowEveryRow)
{
    // The first number after the size is the context and the second the starting topic, so this is
    // the seven-topic card opened on topic 0. The parent is large enough for the card to take its
    // full size.
    Hosted<SamplerHelpModal> sampler (1200, 800, 1, 0, fonts());
    EXPECT_EQ (sampler.modal.getCardBounds().getWidth(), 512);
    EXPECT_EQ (sampler.modal.getCardBounds().getHeight(), 316);
    EXPECT_EQ (sampler.modal.getContentBounds().getWidth(), 480);
    EXPECT_EQ (sampler.modal.getContentBounds().getHeight(), 220);

    // Every topic shows all its rows; the largest has four, and there is room for six.
    for (int t = 0; t < 7; ++t)
    {
        sampler.modal.contentClicked (sampler.modal.getTabBounds()[(size_t) t].getCentre());
        // Clicking selects the topic, but the chips are read only after another paint, so that
        // they belong to the topic just chosen and not to the one before.
        sampler.paint();
        EXPECT_EQ (sampler.modal.getChipBounds().size(), sampler.modal.getTopics()[(size_t) t].rows.size()) << t;
    }
    const auto topic = sampler.modal.getTopicArea();
    // The offsets above the rows add up to 75 and six rows of 24 need 144, so the topic area has
    // to be at least 219 high. The content is 220 high, which leaves one pixel to spare if the
    // area uses all of it.
    EXPECT_GE (topic.getBottom() - (topic.getY() + 20 + 3 + 40 + 4 + 8), 6 * 24);

    Hosted<LensLegendModal> legend (1200, 800, 0, fonts());
    EXPECT_EQ (legend.modal.getCardBounds().getHeight(), 291);
    EXPECT_EQ (legend.modal.getChipBounds().size(), 5u);   // all five HITS rows
}

// A starting topic outside the table is moved to the nearest end: -3 becomes 0, and 99 becomes 3,
// the last of four. An index within the range, such as 2, is kept.
TEST (QuickHelp, InitialTopicIsClamped)
{
    EXPECT_EQ (SamplerHelpModal (0, -3, fonts()).getSelectedTopic(), 0);
    EXPECT_EQ (SamplerHelpModal (0, 99, fonts()).getSelectedTopic(), 3);
    EXPECT_EQ (LensLegendModal (99, fonts()).getSelectedTopic(), 3);
    EXPECT_EQ (LensLegendModal (2, fonts()).getSelectedTopic(), 2);
}

TEST (QuickHelp, NarrowParentPutsTheTabsInARow)
{
    // The narrowest parent that keeps the tabs in a column: 404 leaves 340 for the content. One
    // pixel less, as in the next case, turns the column into a row.
    Hosted<SamplerHelpModal> wide (404, 600, 0, 0, fonts());
    EXPECT_EQ (wide.modal.getContentBounds().getWidth(), 340);
    EXPECT_EQ (wide.modal.getTabBounds()[0].getWidth(), 120);   // still a column

    Hosted<SamplerHelpModal> narrow (403, 600, 0, 0, fonts());
    const auto content = narrow.modal.getContentBounds();
    const auto& tabs = narrow.modal.getTabBounds();
    EXPECT_EQ (tabs[0].getY(), content.getY());
    EXPECT_EQ (tabs[0].getHeight(), 28);
    EXPECT_EQ (tabs[1].getY(), content.getY());
    EXPECT_EQ (tabs[1].getX() - tabs[0].getRight(), 5);
    // The topic starts below the row of tabs: 28 for the tab height and another 8 of space make
    // 36.
    EXPECT_EQ (narrow.modal.getTopicArea().getY(), content.getY() + 36);
}

TEST (QuickHelp, ClicksSelectTabsButNotTheGaps)
{
    Hosted<SamplerHelpModal> host (1200, 800, 1, 0, fonts());
    auto& modal = host.modal;
    const auto& tabs = modal.getTabBounds();

    // The slot's 4-px gap below a tab belongs to no tab.
    modal.contentClicked ({ tabs[1].getCentreX(), tabs[1].getBottom() + 1 });
    EXPECT_EQ (modal.getSelectedTopic(), 0);

    // The centre of a tab is well clear of the gaps, so this selects index 2 whatever the exact
    // tab size.
    modal.contentClicked (tabs[2].getCentre());
    EXPECT_EQ (modal.getSelectedTopic(), 2);

    // A click on the selected tab is no change and asks for no repaint.
    modal.contentClicked (tabs[2].getCentre());
    EXPECT_EQ (modal.getSelectedTopic(), 2);
}

TEST (QuickHelp, SubtitleAndTabsFollowTheContext)
{
    Hosted<SamplerHelpModal> waveform (1200, 800, 0, 0, fonts());
    const auto& topics = waveform.modal.getTopics();
    ASSERT_EQ (topics.size(), 4u);
    const char* labels[] = { "PLAY", "LOOP", "SELECT", "VIEW" };
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ (topics[i].label, juce::String (labels[i]));
    EXPECT_EQ (waveform.modal.getTabBounds().size(), 4u);

    Hosted<SamplerHelpModal> whole (1200, 800, 1, 0, fonts());
    EXPECT_EQ (whole.modal.getTabBounds().size(), 7u);
    EXPECT_EQ (whole.modal.context, 1);
}

TEST (QuickHelp, LongGestureChipReachesLeftOfTheTopic)
{
    // Topic 0 of this context has two rows, one with a long gesture and one with a short one, so
    // their right edges can be compared.
    Hosted<SamplerHelpModal> host (1200, 800, 0, 0, fonts());
    host.modal.contentClicked (host.modal.getTabBounds()[0].getCentre());
    host.paint();
    const auto chips = host.modal.getChipBounds();
    ASSERT_EQ (chips.size(), 2u);
    // "click past loop end" right-aligns at the gesture column's edge like the short one.
    EXPECT_EQ (chips[0].getRight(), chips[1].getRight());

    std::vector<QuickHelpTopic> topics { { "T", "T", "d", 0xff3aa6a0,
                                           { { "a gesture far too long to fit in the gesture column", "m" } } } };
    // Built from the base class with a single made-up topic, since a gesture this long is needed
    // to show that a chip grows to the left, past the topic's own edge, while its right side stays
    // put.
    Hosted<QuickHelpModal> custom (1200, 800, "T", "s", "TOPICS", "hint", std::move (topics), 0, fonts(), QuickHelpLayout {}, 0.42f);
    ASSERT_EQ (custom.modal.getChipBounds().size(), 1u);
    EXPECT_LT (custom.modal.getChipBounds()[0].getX(), custom.modal.getTopicArea().getX());
}

TEST (QuickHelp, MeasureTextWidth)
{
    const auto font = makeUiFont (FontSet::createEmbedded().regular, 12.0f);
    EXPECT_EQ (measureTextWidth (font, {}), 0);
    const int one = measureTextWidth (font, "M");
    EXPECT_GT (one, 0);
    // Widths are whole pixels, so four times one letter may differ from the run of four. If widths
    // round up, a letter of 9.1 counts as 10 and gives 40, while the run of 36.4 gives 37, which
    // is the full tolerance of 3.
    EXPECT_NEAR (measureTextWidth (font, "MMMM"), 4 * one, 3);
}
} // namespace quick_help_modal_test
