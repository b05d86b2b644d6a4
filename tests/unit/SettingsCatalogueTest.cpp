/*
 * Pins down the settings catalogue's content: its sections, the entries filed under them, the
 * controls, the wording and the links into the help. Most checks run twice through a parameterised
 * fixture, whose bool picks the standalone or the plugin wording and which builds the catalogue
 * anew for each test. Small lookups find a section's ids, an entry by id and an entry's control,
 * and hand out references or pointers into the fixture's own list. The expected values are written
 * out as literals, so a deliberate change to the catalogue has to be made here as well.
 */
#include <gtest/gtest.h>

#include "ui/help/SettingsCatalogue.h"

#include <set>
#include <stdexcept>
#include <tuple>

namespace settings_catalogue_test
{
using namespace quornote;

namespace
{
// Keeps the order pagesInSection returns, so comparing the result with a list checks the entries'
// order as well as their presence.
std::vector<juce::String> idsIn (const std::vector<DocPage>& pages, const juce::String& section)
{
    std::vector<juce::String> ids;
    for (const auto* page : pagesInSection (pages, section))
        ids.push_back (page->id);
    return ids;
}

// The reference points into `pages`, which has to outlive it. An unknown id throws, which fails
// the running test with the id in its message, so callers need no null check.
const DocPage& entry (const std::vector<DocPage>& pages, const juce::String& id)
{
    for (const auto& page : pages)
        if (page.id == id)
            return page;
    throw std::runtime_error (("no entry " + id).toStdString());
}

// Returns the first toggle, slider or choice, or null for an entry that only explains. The pointer
// lies inside `page`, and callers assert it is not null before reading through it.
const DocBlock* controlOf (const DocPage& page)
{
    for (const auto& block : page.blocks)
        if (block.kind == DocBlockKind::Toggle || block.kind == DocBlockKind::Slider || block.kind == DocBlockKind::Choice)
            return &block;
    return nullptr;
}

bool isAscii (const juce::String& text)
{
    // Lets through tab (9), newline (10) and 32 to 126. A carriage return (13) fails the last
    // condition and an accented letter such as 233 the second; empty text passes.
    for (auto c : text)
        if (c < 9 || c > 126 || (c > 10 && c < 32))
            return false;
    return true;
}

class CatalogueInBothDeliverables : public ::testing::TestWithParam<bool>
{
protected:
    const DocWording wording = GetParam() ? DocWording::forStandalone() : DocWording::forPlugin();
    // Built from `wording`, so it must stay declared below it: members are initialised in the
    // order of their declaration.
    const std::vector<DocPage> pages = buildSettingsCatalogue (wording);
};
} // namespace

TEST (SettingsCatalogue, FiveSectionsInOrder)
{
    const auto sections = buildSettingsSections();
    // Id, title, glyph and accent colour, in the order the sections must have.
    const std::vector<std::tuple<const char*, const char*, const char*, juce::uint32>> expected = {
        { "general", "General", "Gn", 0xffc1a574 }, { "samples", "Samples", "~/", 0xff3aa6a0 },
        { "grid", "Tracker Grid", "::", 0xff5fb463 }, { "midi", "MIDI", ">>", 0xff5aa9e6 }, { "about", "About", "iA", 0xff8e8a82 } };

    // Stops the test on a mismatch, since the loop below indexes `expected` by the number of
    // sections.
    ASSERT_EQ (sections.size(), expected.size());
    for (size_t i = 0; i < sections.size(); ++i)
    {
        EXPECT_EQ (sections[i].id, std::get<0> (expected[i]));
        EXPECT_EQ (sections[i].title, std::get<1> (expected[i]));
        EXPECT_EQ (sections[i].glyph, std::get<2> (expected[i]));
        EXPECT_EQ (sections[i].accent, std::get<3> (expected[i]));
        EXPECT_TRUE (sections[i].subtitle.isEmpty());
    }
}

TEST_P (CatalogueInBothDeliverables, EntriesFallIntoTheirSections)
{
    // The section counts below add up to this: 5 general, 5 samples, 11 grid, 5 midi and 3 about
    // make 29. A new entry needs both its section's count and this total raised.
    EXPECT_EQ (pages.size(), 29u);
    // The prefix of an id does not tell its section: general.midi_pc is filed under midi, and the
    // transport entries under grid.
    EXPECT_EQ (idsIn (pages, "midi"), (std::vector<juce::String> { "general.midi_pc", "midi.record_voices", "midi.future_routing",
                                                                    "midi.future_kit_mode", "midi.dragout_velocity" }));
    const auto grid = idsIn (pages, "grid");
    // Must hold before front(), [1] and back() are read.
    ASSERT_EQ (grid.size(), 11u);
    EXPECT_EQ (grid.front(), "transport.module_style");
    EXPECT_EQ (grid[1], "transport.amiga_model");
    EXPECT_EQ (grid.back(), "grid.defaults");
    EXPECT_EQ (idsIn (pages, "general").size(), 5u);
    EXPECT_EQ (idsIn (pages, "samples").size(), 5u);
    EXPECT_EQ (idsIn (pages, "about").size(), 3u);
    EXPECT_TRUE (idsIn (pages, "transport").empty());

    for (const auto& page : pages)
    {
        EXPECT_FALSE (page.collapsible);
        EXPECT_FALSE (page.pluginOnly);
        for (const auto& block : page.blocks)
            EXPECT_FALSE (block.pluginOnly) << page.id;
    }
}

TEST_P (CatalogueInBothDeliverables, ControlKeysEqualPageIds)
{
    // The entries that only inform. Any other entry without a control fails below.
    const std::set<juce::String> withoutControl = { "grid.defaults", "midi.future_routing", "midi.future_kit_mode",
                                                    "about.version", "about.community", "about.credits" };
    int withoutCount = 0;

    for (const auto& page : pages)
    {
        int controls = 0;
        // Means something only once a control was found, so it is read only in the branch where
        // `controls` is not zero.
        size_t controlIndex = 0;
        for (size_t i = 0; i < page.blocks.size(); ++i)
        {
            const auto& block = page.blocks[i];
            if (block.kind == DocBlockKind::Toggle || block.kind == DocBlockKind::Slider || block.kind == DocBlockKind::Choice)
            {
                ++controls;
                controlIndex = i;
                EXPECT_EQ (block.key, page.id);
            }
        }

        EXPECT_LE (controls, 1) << page.id;
        if (controls == 0)
        {
            ++withoutCount;
            EXPECT_EQ (withoutControl.count (page.id), 1u) << page.id;
        }
        else
        {
            // After the explaining blocks, before a closing link at most.
            for (size_t i = controlIndex + 1; i < page.blocks.size(); ++i)
                EXPECT_EQ (page.blocks[i].kind, DocBlockKind::Link) << page.id;
        }
    }

    // Catches what the lookup in the set cannot: a listed entry that gained a control or vanished
    // would bring this down to 5.
    EXPECT_EQ (withoutCount, 6);
}

TEST_P (CatalogueInBothDeliverables, SlidersAndChoicesCarryTheirRanges)
{
    const auto* zoom = controlOf (entry (pages, "general.zoom"));
    ASSERT_NE (zoom, nullptr);
    EXPECT_EQ (zoom->kind, DocBlockKind::Slider);
    EXPECT_EQ (zoom->minimum, 50);
    EXPECT_EQ (zoom->maximum, 200);
    EXPECT_EQ (zoom->step, 5);
    EXPECT_EQ (zoom->defaultValue, 100);
    EXPECT_EQ (zoom->suffix, "%");
    // The marks start and end at the slider's limits and fall on its steps: 75 is 50 plus five
    // steps of 5.
    EXPECT_EQ (zoom->marks, (std::vector<std::int32_t> { 50, 75, 100, 125, 150, 200 }));

    const auto* split = controlOf (entry (pages, "grid.capture_split"));
    ASSERT_NE (split, nullptr);
    EXPECT_EQ (split->minimum, 2);
    EXPECT_EQ (split->maximum, 12);
    EXPECT_EQ (split->step, 1);
    EXPECT_EQ (split->defaultValue, 5);
    EXPECT_EQ (split->suffix, " beats");
    EXPECT_EQ (split->marks, (std::vector<std::int32_t> { 2, 5, 8, 12 }));

    const auto* theme = controlOf (entry (pages, "general.theme"));
    ASSERT_NE (theme, nullptr);
    EXPECT_EQ (theme->options, (std::vector<juce::String> { "Classic", "Bright", "Petrol", "Phosphor" }));
    // As many swatches as options; index 2 is the place Petrol has among the themes.
    ASSERT_EQ (theme->swatches.size(), 4u);
    EXPECT_EQ (theme->swatches[2].colours, (std::array<juce::uint32, 3> { 0xff0a181c, 0xff40c8c0, 0xfff08850 }));

    const auto* size = controlOf (entry (pages, "general.text_size"));
    ASSERT_NE (size, nullptr);
    EXPECT_EQ (size->options.size(), 5u);
    ASSERT_EQ (size->swatches.size(), 5u);
    EXPECT_EQ (size->swatches[4].colours, (std::array<juce::uint32, 3> { 0xff5e5e5e, 0xff787878, 0xff909090 }));

    // The choices without swatches. The options are compared in order, so swapping two of them
    // fails.
    const std::vector<std::pair<const char*, std::vector<juce::String>>> otherChoices = {
        { "transport.module_style", { "Authentic", "Quor" } },
        { "transport.amiga_model", { "A1200", "A500", "Off" } },
        { "grid.insert_scope", { "Lane", "Track", "All" } },
        { "grid.page_mode", { "Beat", "Bar", "4 rows", "8 rows", "16 rows", "32 rows" } },
        { "grid.view_mode", { "Cinema", "Classic", "Locked" } },
        { "midi.record_voices", { "Poly", "Mono" } },
        { "midi.dragout_velocity", { "Use note volumes", "Soft (80)", "Medium (100)", "Full (127)" } } };

    for (const auto& [id, options] : otherChoices)
    {
        const auto* choice = controlOf (entry (pages, id));
        ASSERT_NE (choice, nullptr) << id;
        EXPECT_EQ (choice->kind, DocBlockKind::Choice);
        EXPECT_EQ (choice->options, options) << id;
        EXPECT_TRUE (choice->swatches.empty()) << id;
    }
}

TEST_P (CatalogueInBothDeliverables, WordingFollowsTheDeliverable)
{
    const bool standalone = GetParam();
    EXPECT_EQ (entry (pages, "about.version").title, standalone ? "QuorStation" : "QuorNote");

    const auto& zoom = entry (pages, "general.zoom");
    // Blocks are addressed by position, so a block inserted ahead of these shifts what is
    // compared.
    EXPECT_TRUE (zoom.blocks[1].text.endsWith (standalone ? "Remembered between sessions." : "Saved with your DAW project."));
    EXPECT_TRUE (zoom.blocks[0].text.startsWith (standalone ? "How big QuorStation draws itself" : "How big QuorNote draws itself"));

    const auto& version = entry (pages, "about.version");
    // Goes with the whatsnew.v0_3_1 link target checked further down; a new version number touches
    // both.
    EXPECT_EQ (version.blocks[0].text, "Version 0.3.1 -- Public Beta.");
    EXPECT_TRUE (version.blocks[1].text.startsWith (standalone ? "QuorStation -- " : "QuorNote VST3 -- "));
    EXPECT_TRUE (version.blocks[2].text.endsWith ("Powered by the JUCE framework."));

    EXPECT_TRUE (entry (pages, "general.theme").blocks[1].text.startsWith (standalone ? "Saved with your settings" : "Saved per instance"));
}

TEST_P (CatalogueInBothDeliverables, EveryTextIsAscii)
{
    for (const auto& page : pages)
    {
        EXPECT_TRUE (isAscii (page.title)) << page.id;
        // Fields that a block leaves empty pass, so no look at its kind is needed.
        for (const auto& block : page.blocks)
        {
            EXPECT_TRUE (isAscii (block.text)) << page.id;
            EXPECT_TRUE (isAscii (block.link.label)) << page.id;
            for (const auto& item : block.items)
                EXPECT_TRUE (isAscii (item)) << page.id;
            for (const auto& option : block.options)
                EXPECT_TRUE (isAscii (option)) << page.id;
        }
    }
}

TEST_P (CatalogueInBothDeliverables, LinksLeadIntoTheHelp)
{
    std::vector<juce::String> targets;
    for (const auto& page : pages)
        for (const auto& block : page.blocks)
            if (block.kind == DocBlockKind::Link || block.kind == DocBlockKind::UrlButton)
            {
                // Holds for URL buttons too: none in the catalogue may lead outside the help.
                EXPECT_EQ (block.link.kind, "help") << page.id;
                EXPECT_FALSE (block.link.label.isEmpty());
                targets.push_back (block.link.target);
            }

    // Compared in catalogue order, so a link added, dropped or moved fails here.
    EXPECT_EQ (targets, (std::vector<juce::String> { "kit_midi.program_change", "kit_midi.first_vs_next", "daw.midi_dragout",
                                                     "whatsnew.v0_3_1" }));
}

// The lambda ends the test names in Standalone or Plugin instead of an index, so a failure tells
// which wording broke.
INSTANTIATE_TEST_SUITE_P (Deliverables, CatalogueInBothDeliverables, ::testing::Values (true, false),
                          [] (const ::testing::TestParamInfo<bool>& param) { return param.param ? std::string ("Standalone") : std::string ("Plugin"); });

TEST (SettingsCatalogue, StaticListsAreBuiltOnce)
{
    // Compares addresses, not contents: a list rebuilt on each call would not pass, even with
    // equal entries.
    EXPECT_EQ (&settingsCatalogue(), &settingsCatalogue());
    EXPECT_EQ (&settingsSections(), &settingsSections());
    EXPECT_EQ (settingsCatalogue().size(), 29u);
}
} // namespace settings_catalogue_test
