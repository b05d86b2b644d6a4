/*
 * Checks the data model behind the help and settings pages: the builders that make blocks and
 * pages, the removal of plug-in-only content, the lookups by id, and the static help lists. The
 * page tests take a fresh set of five small pages from one helper, so removal, which edits the
 * vector in place, cannot disturb another test. No pane or processor is involved; everything here
 * is plain values and pointers into vectors.
 */
#include <gtest/gtest.h>

#include "ui/help/DocModel.h"

namespace doc_model_test
{
using namespace quornote;

namespace
{
// Reduces pages to their ids, so that one comparison checks both which pages are left and their
// order.
std::vector<juce::String> idsOf (const std::vector<DocPage>& pages)
{
    std::vector<juce::String> ids;
    for (const auto& page : pages)
        ids.push_back (page.id);
    return ids;
}

// The last two flags of makeDocPage are collapsible and plug-in only: the row page sets the first,
// the loading and transport pages the second. The daw pages are split by a grid page so that a
// section lookup has to skip over a stranger, and plug-in-only callouts stand in the middle of one
// page and at both ends of another.
std::vector<DocPage> modelFixturePages()
{
    return { makeDocPage ("daw.host", "daw", "Host", { makeParagraph ("a"), makePluginOnlyCallout ("only in a DAW"), makeParagraph ("b") }),
             makeDocPage ("daw.loading", "daw", "Loading", { makeParagraph ("c") }, false, true),
             makeDocPage ("grid.undo", "grid", "Undo", { makePluginOnlyCallout ("x"), makeParagraph ("d"), makePluginOnlyCallout ("y") }),
             makeDocPage ("daw.transport", "daw", "Transport", { makeParagraph ("e") }, false, true),
             makeDocPage ("glossary.row", "glossary", "Row", { makeParagraph ("f") }, true) };
}
} // namespace

// Written out by hand so that a kind inserted in the middle fails here: it would shift the number
// of each kind after it.
TEST (DocModel, BlockKindsKeepTheirNumbers)
{
    const std::pair<DocBlockKind, int> table[] = {
        { DocBlockKind::Paragraph, 0 }, { DocBlockKind::BulletList, 1 }, { DocBlockKind::NumberedList, 2 },
        { DocBlockKind::Note, 3 }, { DocBlockKind::Link, 4 }, { DocBlockKind::UrlButton, 5 }, { DocBlockKind::Toggle, 6 },
        { DocBlockKind::Slider, 7 }, { DocBlockKind::Choice, 8 }, { DocBlockKind::Heading, 9 },
        { DocBlockKind::Subheading, 10 }, { DocBlockKind::Callout, 11 }, { DocBlockKind::KeyList, 12 } };

    for (const auto& [kind, number] : table)
        EXPECT_EQ (static_cast<std::int32_t> (kind), number);
}

// The range defaults of 0 to 100 in steps of 1 are present even on a block that is no slider.
TEST (DocModel, ParagraphKeepsEveryDefault)
{
    const auto block = makeParagraph ("Hello");
    EXPECT_EQ (block.kind, DocBlockKind::Paragraph);
    EXPECT_EQ (block.text, "Hello");
    EXPECT_EQ (block.minimum, 0);
    EXPECT_EQ (block.maximum, 100);
    EXPECT_EQ (block.step, 1);
    EXPECT_EQ (block.defaultValue, 0);
    EXPECT_TRUE (block.items.empty());
    EXPECT_TRUE (block.marks.empty());
    EXPECT_TRUE (block.options.empty());
    EXPECT_TRUE (block.swatches.empty());
    EXPECT_TRUE (block.key.isEmpty());
    EXPECT_TRUE (block.suffix.isEmpty());
    EXPECT_TRUE (block.link.kind.isEmpty() && block.link.target.isEmpty() && block.link.label.isEmpty());
    EXPECT_FALSE (block.pluginOnly);
}

TEST (DocModel, BuildersSetOnlyTheirOwnFields)
{
    EXPECT_EQ (makeSubheading ("S").kind, DocBlockKind::Subheading);
    EXPECT_EQ (makeCallout ("C").kind, DocBlockKind::Callout);
    EXPECT_FALSE (makeCallout ("C").pluginOnly);
    EXPECT_TRUE (makePluginOnlyCallout ("C").pluginOnly);
    EXPECT_EQ (makePluginOnlyCallout ("C").kind, DocBlockKind::Callout);
    EXPECT_EQ (makeNumberedList ({ "a", "b" }).items.size(), 2u);
    EXPECT_EQ (makeKeyList ({ "Ctrl+C\tCopy" }).kind, DocBlockKind::KeyList);

    const auto link = makeLink ("help", "grid.basics", "Read more");
    EXPECT_EQ (link.kind, DocBlockKind::Link);
    EXPECT_EQ (link.link.kind, "help");
    EXPECT_EQ (link.link.target, "grid.basics");
    EXPECT_EQ (link.link.label, "Read more");

    // The arguments run key, minimum, maximum, step, default, suffix, marks; five neighbouring
    // integers are easily swapped, so each one here is checked by its own field.
    const auto slider = makeSlider ("general.zoom", 50, 200, 5, 100, "%", { 50, 100 });
    EXPECT_EQ (slider.kind, DocBlockKind::Slider);
    EXPECT_EQ (slider.key, "general.zoom");
    EXPECT_EQ (slider.minimum, 50);
    EXPECT_EQ (slider.maximum, 200);
    EXPECT_EQ (slider.step, 5);
    EXPECT_EQ (slider.defaultValue, 100);
    EXPECT_EQ (slider.suffix, "%");
    EXPECT_EQ (slider.marks, (std::vector<std::int32_t> { 50, 100 }));

    const auto choice = makeChoice ("grid.insert_scope", { "Lane", "Track" }, {});
    EXPECT_EQ (choice.kind, DocBlockKind::Choice);
    EXPECT_EQ (choice.options.size(), 2u);
    // A choice has no range of its own, so the maximum must still be the default 100.
    EXPECT_EQ (choice.maximum, 100);

    const auto button = makeCommunityButton();
    EXPECT_EQ (button.kind, DocBlockKind::UrlButton);
    EXPECT_EQ (button.link.kind, "url");
    EXPECT_EQ (button.link.target, communityInviteUrl());
}

// Five pages become three, because two are plug-in only as a whole. Of the undo page's blocks x,
// d, y only d stays, which covers removal at the front and at the back.
TEST (DocModel, StandaloneDropsPluginOnlyPagesThenBlocksInOrder)
{
    auto pages = modelFixturePages();
    removePluginOnlyContent (pages);

    EXPECT_EQ (idsOf (pages), (std::vector<juce::String> { "daw.host", "grid.undo", "glossary.row" }));
    ASSERT_EQ (pages[0].blocks.size(), 2u);
    EXPECT_EQ (pages[0].blocks[0].text, "a");
    EXPECT_EQ (pages[0].blocks[1].text, "b");
    ASSERT_EQ (pages[1].blocks.size(), 1u);
    EXPECT_EQ (pages[1].blocks[0].text, "d");
    EXPECT_TRUE (pages[2].collapsible);
}

TEST (DocModel, PagesInSectionKeepsListOrder)
{
    const auto pages = modelFixturePages();
    const auto daw = pagesInSection (pages, "daw");
    ASSERT_EQ (daw.size(), 3u);
    EXPECT_EQ (daw[0]->id, "daw.host");
    EXPECT_EQ (daw[1]->id, "daw.loading");
    EXPECT_EQ (daw[2]->id, "daw.transport");
    // The result points into the vector passed in and holds no copies, so that vector must outlive
    // it and must not be changed meanwhile.
    EXPECT_EQ (daw[0], &pages[0]);
    EXPECT_TRUE (pagesInSection (pages, "nothing").empty());
    EXPECT_TRUE (pagesInSection (pages, "DAW").empty());
}

TEST (DocModel, FindSectionMatchesIdsNotTitles)
{
    const std::vector<DocSection> sections = { { "quickstart", "Quickstart", "Q*", 0xffe0a030, {} },
                                               { "whatsnew", "What's New", "Nw", 0xff5fb463, {} } };
    // A hit is the address of the element in the caller's vector; a title, or an empty id, gives
    // null.
    EXPECT_EQ (findSection (sections, "whatsnew"), &sections[1]);
    EXPECT_EQ (findSection (sections, "Quickstart"), nullptr);
    EXPECT_EQ (findSection (sections, {}), nullptr);
    EXPECT_EQ (findHelpTopic ({}), nullptr);
    EXPECT_EQ (findHelpTopic ("Quickstart"), nullptr);
}

TEST (DocModel, StaticHelpListsAreBuiltOnce)
{
    // Comparing addresses shows that repeated calls return the same object, so a pointer taken
    // into the list stays usable across calls.
    const auto* first = &helpPages();
    EXPECT_EQ (first, &helpPages());
    EXPECT_EQ (&helpTopics(), &helpTopics());

    // The plug-in's list keeps everything the standalone program drops.
    EXPECT_GE (buildHelpPages (DocWording::forPlugin()).size(), buildHelpPages (DocWording::forStandalone()).size());
}
} // namespace doc_model_test
