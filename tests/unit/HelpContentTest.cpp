/*
 * Builds the help pages, topics and settings catalogue for the plugin and standalone wordings and
 * checks their structure, links and key phrases. The tests share a table of expected pages and a
 * few helpers that turn a page into a short letter code, find it by id or gather its texts.
 * Nothing is kept between tests: each builds its own pages, and pointers found in them last only
 * as long as that local list. Several tests use fixed indexes and totals, so adding, moving or
 * removing a page means updating the table and those numbers together.
 */
#include <gtest/gtest.h>

#include "formats/SoundFileKinds.h"
#include "ui/help/DocModel.h"
#include "ui/help/SettingsCatalogue.h"

#include <map>
#include <set>

namespace help_content_test
{
using namespace quornote;

namespace
{
/** Every help page in reading order with its blocks as letters: P paragraph, S subheading,
    C callout, B/N/K with the item count a bullet, numbered or key list, L link, U the
    community button. */
struct PageRow
{
    const char* id;
    const char* blocks;
};

// Rows are compared with the built pages by index, so a new page needs its row at the same
// position. The totals in the standalone test, the counts of glossary and intro pages and the
// release note indexes may need changing with it.
const PageRow pageRows[] = {
    { "whatsnew.v0_3_1", "P P B3 P B4 P B3 P B4 L" },
    { "whatsnew.v0_3", "P P B4 P B3 P B4 P B4 P B2 P B3 P B3 L" },
    { "whatsnew.v0_2_2", "P P B3 P B6 P L" },
    { "whatsnew.v0_2_1", "P P B4 P B3 P B5 P B2 P B2 P B1" },
    { "whatsnew.v0_2", "P P B3 P B4 P B4 P B1 P B4 P B5 P B4 P B6" },
    { "whatsnew.v0_1_6", "P P B4 P B3 P B2 P B5" },
    { "whatsnew.v0_1_5", "P P B2 P B5 P B5 P B3 P B4 P B3" },
    { "whatsnew.v0_1_4", "P P B2 P B3 P B4 P B1 P B5" },
    { "whatsnew.v0_1_3", "P P B2 P B3 P B3" },
    { "whatsnew.v0_1_2", "P P B2 P B2 P B1" },
    { "whatsnew.v0_1_1", "P P B3 P B3 P B3" },
    { "whatsnew.v0_1", "P P B5" },
    { "whatsnew.beta_notes", "P P B3 P" },
    { "quickstart.welcome", "P P C" },
    { "quickstart.first_sound", "P N3 P C" },
    { "quickstart.what_is_here", "P S B5 P" },
    { "samples.strip", "P P C" },
    { "samples.load_module", "P P P P B3 C" },
    { "samples.output_safety", "P P C" },
    { "samples.loop_caps", "P P" },
    { "samples.instrument_list", "P S P S P S P S P C" },
    { "samples.audition", "P P L" },
    { "samples.hud_chip", "P P L" },
    { "samples.loop_modes", "P B3 C" },
    { "samples.slice_detection", "P P" },
    { "samples.bpm_detection", "P P" },
    { "samples.root_tempo", "P S P B3 P S P" },
    { "samples.tune", "P S K4 P P S P C" },
    { "samples.used_in", "P P" },
    { "samples.sampler_view", "P S P P" },
    { "samples.navigate", "P P B4 C" },
    { "samples.sampler_ops", "P B8 S P S P B6" },
    { "samples.keyzones", "P S P B3 S P S P S P B4 S B3" },
    { "samples.send_to_grid", "P P" },
    { "kit_midi.playground", "P P" },
    { "kit_midi.first_vs_next", "P P C" },
    { "kit_midi.tab_badges", "P P" },
    { "kit_midi.adding_loops", "P B2 P" },
    { "kit_midi.polyphony", "P C" },
    { "kit_midi.qwerty_jam", "P B2 P" },
    { "kit_midi.program_change", "P L" },
    { "rhythm.panel", "P S P S P C" },
    { "rhythm.grooves", "P B2 P" },
    { "rhythm.payloads", "P P C" },
    { "rhythm.steps", "P S P S P B4 P C L" },
    { "rhythm.steps_nav", "S P S P S P C L" },
    { "grid.what_is_it", "P P" },
    { "grid.cell_anatomy", "P B4 P" },
    { "grid.writing_notes", "P S K4 S P C" },
    { "grid.edit_mode", "P P C" },
    { "grid.hearing", "P P" },
    { "grid.auto_note_off", "P P P C L" },
    { "grid.record_options", "P S P P S P S P C" },
    { "grid.capture", "P S P S P S P P S P S P P C" },
    { "grid.navigation", "P S P S P C" },
    { "grid.page_jump", "P B3 P" },
    { "grid.bar_markers", "P P" },
    { "grid.clearing", "P P C" },
    { "grid.undo_redo", "P P C" },
    { "grid.copy_paste", "P S K3 S P P C" },
    { "grid.effects_intro", "P B5 C" },
    { "grid.pattern_length", "P P P C" },
    { "grid.tracks", "P S P S P C L" },
    { "grid.lanes", "P S P S P S P C S P C L" },
    { "grid.hscroll", "P P" },
    { "grid.sequence_strip", "P S P S P S P C" },
    { "grid.lpb", "P S P S P C" },
    { "daw.transport_bar", "P S P S P P S P S P S P S P C L" },
    { "daw.loop_modes", "P S P S P" },
    { "daw.loading", "P P" },
    { "daw.standalone", "P S P S P S P L" },
    { "daw.audio_device", "P S B4 C" },
    { "daw.transport", "P P L" },
    { "daw.midi_input", "P P" },
    { "daw.midi_dragout", "P S P C" },
    { "daw.save_reload", "P P S P" },
    { "daw.export_audio", "P S B3 S P C" },
    { "daw.import_export", "P S P S P" },
    { "daw.open_recent", "P P" },
    { "daw.stop_panic", "P P" },
    { "daw.multi_instance", "P P" },
    { "daw.window_resize", "P P" },
    { "display.zoom", "P P C" },
    { "display.master_meter", "P P P P P P" },
    { "display.keyboard", "P P C" },
    { "display.narrow_window", "P P" },
    { "display.command_palette", "P S B5 S P B4 C" },
    { "display.themes", "P P C L" },
    { "effects.intro", "P P P C L L L L" },
    { "effects.pitch", "P B8 S B4" },
    { "effects.volume_pan", "P S B5 S B4 S B3" },
    { "effects.tempo_pattern", "P B3 S B1 C" },
    { "effects.sample_advanced", "P B7 C" },
    { "gestures.intro", "P P P P L L L L L L L L" },
    { "gestures.values", "P S B5 P" },
    { "gestures.sample_strip", "P S B9 S B7 S B2" },
    { "gestures.sampler_view", "P S B3 P B3 S B2 P P" },
    { "gestures.sequence_strip", "P S B7 S B2 S B2 S B3 S B3 S B2 S B13 S B2" },
    { "gestures.tab_lane", "P B6 P" },
    { "gestures.track_header", "P B9 P P L" },
    { "gestures.pattern_grid", "P B5 P L" },
    { "gestures.chrome_bar", "P B9" },
    { "glossary.audition", "P" },
    { "glossary.cap", "P" },
    { "glossary.cell", "P" },
    { "glossary.effect", "P" },
    { "glossary.forward_pingpong", "P" },
    { "glossary.hex", "P P" },
    { "glossary.hud_chip", "P" },
    { "glossary.kit_slot", "P" },
    { "glossary.loop", "P" },
    { "glossary.midi_note", "P" },
    { "glossary.pattern", "P" },
    { "glossary.playhead", "P" },
    { "glossary.slice", "P" },
    { "glossary.sound_sample", "P" },
    { "glossary.tab", "P" },
    { "glossary.transport", "P" },
    { "glossary.zc", "P" },
};

// Encodes the block sequence so that a whole page can be compared as one string. A paragraph, a
// bullet list of three items and a callout give "P B3 C". An empty page gives an empty string, and
// a list with no items still shows up, as "B0".
juce::String lettersOf (const DocPage& page)
{
    juce::StringArray letters;
    for (const auto& block : page.blocks)
    {
        switch (block.kind)
        {
            case DocBlockKind::Paragraph:    letters.add ("P"); break;
            case DocBlockKind::Subheading:   letters.add ("S"); break;
            case DocBlockKind::Callout:      letters.add ("C"); break;
            case DocBlockKind::Link:         letters.add ("L"); break;
            case DocBlockKind::UrlButton:    letters.add ("U"); break;
            // The item count is part of the code, so adding or dropping a list item fails the
            // table comparison even when the order of blocks is unchanged.
            case DocBlockKind::BulletList:   letters.add ("B" + juce::String ((int) block.items.size())); break;
            case DocBlockKind::NumberedList: letters.add ("N" + juce::String ((int) block.items.size())); break;
            case DocBlockKind::KeyList:      letters.add ("K" + juce::String ((int) block.items.size())); break;
            // These kinds are not expected on a help page. No row in the table contains "?", so
            // one that slips in makes the comparison fail instead of passing unnoticed. With no
            // default label, a compiler that warns about unhandled enumerators can point out a
            // newly added kind.
            case DocBlockKind::Note:
            case DocBlockKind::Toggle:
            case DocBlockKind::Slider:
            case DocBlockKind::Choice:
            case DocBlockKind::Heading:      letters.add ("?"); break;
        }
    }
    return letters.joinIntoString (" ");
}

// Must agree with the pluginOnly flag in both directions: a listed page needs the flag, and a
// flagged page must be listed. It also accounts for the difference of three between the plugin and
// standalone totals.
const std::set<juce::String> pluginOnlyPages { "daw.loading", "daw.transport", "daw.multi_instance" };

// Returns the first page with exactly this id, or null. The pointer refers into the caller's
// vector, so that vector must outlive it and must not be a temporary. Several tests dereference
// the result at once, so a renamed id there crashes the test instead of giving a readable failure.
const DocPage* findPage (const std::vector<DocPage>& pages, const juce::String& id)
{
    for (const auto& page : pages)
        if (page.id == id)
            return &page;
    return nullptr;
}

// Accepts printable characters from 32 to 126 plus tab and newline. A carriage return (13), delete
// (127) and an em dash (8212) are all refused, which is why the titles write a dash as "--". Tab
// has to pass because key lists use it as their separator. An empty text passes.
bool isAscii (const juce::String& text)
{
    for (auto c : text)
        if (c < 9 || c > 126 || (c < 32 && c != '\t' && c != '\n'))
            return false;
    return true;
}

// Gathers the id, the title and then, block by block, the text, the link label and the items.
// Blocks without a text or a label add empty strings, so two pages give equal lists only if their
// blocks line up as well as their words. Link targets are not included.
std::vector<juce::String> allTexts (const DocPage& page)
{
    std::vector<juce::String> texts { page.id, page.title };
    for (const auto& block : page.blocks)
    {
        texts.push_back (block.text);
        texts.push_back (block.link.label);
        texts.insert (texts.end(), block.items.begin(), block.items.end());
    }
    return texts;
}
} // namespace

TEST (HelpContent, PluginHasEveryPageInReadingOrderWithItsBlocks)
{
    const auto pages = buildHelpPages (DocWording::forPlugin());
    // Has to stop the test on a mismatch, because the loop indexes the table by page number and
    // would otherwise read past its end.
    ASSERT_EQ (pages.size(), std::size (pageRows));

    for (size_t i = 0; i < pages.size(); ++i)
    {
        EXPECT_EQ (pages[i].id, juce::String (pageRows[i].id)) << i;
        EXPECT_EQ (lettersOf (pages[i]), juce::String (pageRows[i].blocks)) << pages[i].id;
        // The section is the part of the id before the first dot: "grid.lanes" must belong to
        // "grid". A page filed under another section would keep its id but turn up in the wrong
        // topic.
        EXPECT_EQ (pages[i].sectionId, pages[i].id.upToFirstOccurrenceOf (".", false, false)) << pages[i].id;
        EXPECT_EQ (pages[i].pluginOnly, pluginOnlyPages.count (pages[i].id) == 1) << pages[i].id;
    }
}

TEST (HelpContent, StandaloneDropsThePluginOnlyPagesAndCallouts)
{
    const auto plugin = buildHelpPages (DocWording::forPlugin());
    const auto standalone = buildHelpPages (DocWording::forStandalone());

    // The table has 119 rows, 13 of them release notes, which leaves 106. The standalone lacks
    // three pages, giving 116 and 103. Those three belong to "daw", so that section drops from 15
    // to 12.
    EXPECT_EQ (plugin.size(), 119u);
    EXPECT_EQ (standalone.size(), 116u);
    EXPECT_EQ (plugin.size() - pagesInSection (plugin, "whatsnew").size(), 106u);
    EXPECT_EQ (standalone.size() - pagesInSection (standalone, "whatsnew").size(), 103u);
    EXPECT_EQ (pagesInSection (plugin, "daw").size(), 15u);
    EXPECT_EQ (pagesInSection (standalone, "daw").size(), 12u);

    for (const auto& id : pluginOnlyPages)
        EXPECT_EQ (findPage (standalone, id), nullptr) << id;

    // These pages exist in both builds but end with a callout meant for the plugin alone. Here the
    // block is dropped and the page stays: "P P C" becomes "P P".
    for (const auto* id : { "grid.clearing", "grid.undo_redo" })
    {
        EXPECT_EQ (lettersOf (*findPage (standalone, id)), "P P") << id;
        EXPECT_EQ (lettersOf (*findPage (plugin, id)), "P P C") << id;
        EXPECT_EQ (findPage (plugin, id)->blocks.back().kind, DocBlockKind::Callout);
    }
}

TEST (HelpContent, ReleaseNotesComeFirstNewestFirstWithTheBetaNotesLast)
{
    for (const auto& wording : { DocWording::forPlugin(), DocWording::forStandalone() })
    {
        const auto pages = buildHelpPages (wording);
        const auto notes = pagesInSection (pages, "whatsnew");
        // Guards the fixed indexes below, which run up to 12.
        ASSERT_EQ (notes.size(), 13u);
        EXPECT_EQ (pages.front().id, "whatsnew.v0_3_1");

        const char* order[] = { "whatsnew.v0_3_1", "whatsnew.v0_3", "whatsnew.v0_2_2", "whatsnew.v0_2_1", "whatsnew.v0_2",
                                "whatsnew.v0_1_6", "whatsnew.v0_1_5", "whatsnew.v0_1_4", "whatsnew.v0_1_3", "whatsnew.v0_1_2",
                                "whatsnew.v0_1_1", "whatsnew.v0_1", "whatsnew.beta_notes" };
        // Indexing pages directly, instead of the section's own list, proves that the notes stand
        // at the very front with no other page between them. It works for both wordings because no
        // release note is limited to the plugin.
        for (size_t i = 0; i < 13; ++i)
        {
            EXPECT_EQ (pages[i].id, juce::String (order[i]));
            EXPECT_FALSE (pages[i].collapsible);
            for (const auto& block : pages[i].blocks)
                EXPECT_FALSE (block.pluginOnly);
        }

        // Titles cannot be derived from ids: v0_2 is shown as "v0.2.0" while v0_1 is shown as
        // plain "v0.1". The stage also changes between index 5, a closed beta, and index 4, a
        // public one.
        EXPECT_EQ (pages[0].title, "v0.3.1 -- Public Beta");
        EXPECT_EQ (pages[4].title, "v0.2.0 -- Public Beta");
        EXPECT_EQ (pages[5].title, "v0.1.6 -- Closed Beta");
        EXPECT_EQ (pages[11].title, "v0.1 -- Closed Beta");

        // The beta notes are laid out as "P P B3 P", so block 3 is the closing paragraph, where
        // the product word of the current wording has to appear.
        EXPECT_TRUE (pages[12].blocks[3].text.contains (wording.productWord));
    }
}

TEST (HelpContent, NoPageOffersOrNamesACommunityThatHasNoAddress)
{
    // The rest holds only while no invite address is set, so the test stops here once there is
    // one, and its expectations then need rethinking.
    ASSERT_TRUE (communityInviteUrl().isEmpty());
    for (const auto& wording : { DocWording::forPlugin(), DocWording::forStandalone() })
    {
        // The temporary vector is itself the range, so it lives until the loop ends. Looping over
        // a member of a temporary would not give that guarantee.
        for (const auto& page : buildHelpPages (wording))
        {
            for (const auto& block : page.blocks)
                EXPECT_NE (block.kind, DocBlockKind::UrlButton) << page.id;
            for (const auto& text : allTexts (page))
                EXPECT_FALSE (text.containsIgnoreCase ("discord")) << page.id << ": " << text;
        }
    }
}

TEST (HelpContent, TwoWordingsDifferWhereTheyShould)
{
    const auto plugin = buildHelpPages (DocWording::forPlugin());
    const auto standalone = buildHelpPages (DocWording::forStandalone());

    // These pages are present in both builds under the same id, and only their titles are compared
    // here. A page limited to the plugin cannot be added to this list, since its lookup in the
    // standalone pages returns null.
    for (const auto* id : { "daw.standalone", "daw.midi_input", "daw.save_reload", "gestures.chrome_bar" })
        EXPECT_NE (findPage (plugin, id)->title, findPage (standalone, id)->title) << id;

    EXPECT_EQ (findPage (standalone, "daw.standalone")->title, "You're in the standalone app");
    EXPECT_EQ (findPage (plugin, "gestures.chrome_bar")->title, "Chrome bar (top of plugin)");
    EXPECT_TRUE (findPage (standalone, "quickstart.welcome")->blocks[0].text.startsWith ("QuorStation is a sampler"));
    // Block 2 of the welcome page is its callout ("P P C"), whereas block 2 of the page checked
    // next is a third paragraph. Reordering blocks on either page moves these indexes.
    EXPECT_TRUE (findPage (plugin, "quickstart.welcome")->blocks[2].text.contains (" treat QuorNote as a plain sampler"));
    EXPECT_TRUE (findPage (standalone, "samples.load_module")->blocks[2].text.endsWith ("just telling you what that is."));

    // The release notes read the same in both, but for the product word of the beta notes.
    for (size_t i = 0; i < 12; ++i)
        EXPECT_EQ (allTexts (plugin[i]), allTexts (standalone[i])) << plugin[i].id;
}

TEST (HelpContent, OnlyTheGlossaryFoldsAndHexHasTwoParagraphs)
{
    const auto pages = buildHelpPages (DocWording::forPlugin());
    int folding = 0;
    for (const auto& page : pages)
    {
        // Checks both directions: a glossary page must fold and a page of another section must
        // not.
        EXPECT_EQ (page.collapsible, page.sectionId == "glossary") << page.id;
        folding += page.collapsible ? 1 : 0;
        if (page.sectionId == "glossary")
        {
            EXPECT_EQ (lettersOf (page), page.id == "glossary.hex" ? "P P" : "P") << page.id;
        }
    }
    // Pins the number of glossary entries. Without it the loop would also pass if the glossary
    // were empty.
    EXPECT_EQ (folding, 17);
}

TEST (HelpContent, EveryLinkResolvesInBothDeliverables)
{
    // The catalogue is built with the same wording as the pages, so a link is resolved against
    // what that one deliverable really contains.
    for (const auto& wording : { DocWording::forPlugin(), DocWording::forStandalone() })
    {
        const auto pages = buildHelpPages (wording);
        const auto catalogue = buildSettingsCatalogue (wording);
        std::vector<juce::String> settingsTargets;

        for (const auto& page : pages)
        {
            for (const auto& block : page.blocks)
            {
                if (block.kind != DocBlockKind::Link)
                    continue;

                if (block.link.kind == "help")
                {
                    const auto* target = findPage (pages, block.link.target);
                    // Stops the test on a missing target because the next line dereferences it.
                    ASSERT_NE (target, nullptr) << page.id << " -> " << block.link.target;
                    // A target limited to the plugin would resolve in the first pass and be
                    // missing in the second. Checking the flag names the cause already in the
                    // plugin pass.
                    EXPECT_FALSE (target->pluginOnly) << block.link.target;
                }
                else
                {
                    // Only two link kinds are allowed on a help page, so anything that is not
                    // "help" must be "settings" and is looked up in the catalogue.
                    EXPECT_EQ (block.link.kind, "settings") << page.id;
                    EXPECT_NE (findPage (catalogue, block.link.target), nullptr) << block.link.target;
                    settingsTargets.push_back (block.link.target);
                }
            }
        }

        // Targets are collected in reading order and repeats are kept, so a new, removed or moved
        // settings link changes this list. It must be the same for both wordings.
        const std::vector<juce::String> expected { "samples.click_audition", "samples.hud_chip", "general.midi_pc",
                                                   "grid.auto_note_off", "general.theme" };
        EXPECT_EQ (settingsTargets, expected);

        // The settings page's own links into help.
        for (const auto* id : { "kit_midi.program_change", "kit_midi.first_vs_next", "daw.midi_dragout", "whatsnew.v0_3_1" })
            EXPECT_NE (findPage (pages, id), nullptr) << id;
        // Covers the opposite direction: links of kind "help" inside the catalogue must find their
        // page in this wording too. Other links in the catalogue are not checked here.
        for (const auto& entry : catalogue)
            for (const auto& block : entry.blocks)
                if (block.kind == DocBlockKind::Link && block.link.kind == "help")
                {
                    EXPECT_NE (findPage (pages, block.link.target), nullptr) << block.link.target;
                }
    }
}

TEST (HelpContent, IntroPagesLinkEveryOtherPageOfTheirTopicInOrder)
{
    const auto pages = buildHelpPages (DocWording::forPlugin());

    // The count is stated separately because two empty lists would also compare equal. Eight
    // gesture pages and four effect pages follow their intros in the table.
    for (const auto& [intro, topic, count] : { std::tuple { "gestures.intro", "gestures", 8 }, std::tuple { "effects.intro", "effects", 4 } })
    {
        std::vector<juce::String> targets;
        for (const auto& block : findPage (pages, intro)->blocks)
            if (block.kind == DocBlockKind::Link)
                targets.push_back (block.link.target);

        std::vector<juce::String> others;
        // pagesInSection keeps the intro itself, which has no link to itself and so has to be left
        // out before the lists are compared.
        for (const auto* page : pagesInSection (pages, topic))
            if (page->id != intro)
                others.push_back (page->id);

        EXPECT_EQ ((int) targets.size(), count);
        // Compares order as well as content, so moving a page within its topic means moving its
        // link on the intro page too.
        EXPECT_EQ (targets, others);
    }
}

TEST (HelpContent, TopicsAndTheirLookup)
{
    const auto topics = buildHelpTopics (DocWording::forPlugin());
    ASSERT_EQ (topics.size(), 11u);
    // Topic order is separate from page order: the release notes come second here although their
    // pages come first.
    EXPECT_EQ (topics[1].id, "whatsnew");
    EXPECT_EQ (topics[1].title, "What's New");
    EXPECT_EQ (topics[7].subtitle, "The transport bar, host sync, the standalone app, and saving your work.");

    // Compares addresses, not contents: the lookup must return an element of the shared list from
    // helpTopics(), not of a fresh copy. Matching is exact, so an empty id or a capital letter
    // finds nothing.
    EXPECT_EQ (findHelpTopic ("whatsnew"), &helpTopics()[1]);
    EXPECT_EQ (findHelpTopic (""), nullptr);
    EXPECT_EQ (findHelpTopic ("Quickstart"), nullptr);

    // Every page belongs to a topic, and every topic has pages.
    const auto pages = buildHelpPages (DocWording::forPlugin());
    // The two loops complement each other. The first finds a page whose section has no topic, the
    // second a topic that would open empty.
    for (const auto& page : pages)
        EXPECT_NE (findSection (topics, page.sectionId), nullptr) << page.id;
    for (const auto& topic : topics)
        EXPECT_FALSE (pagesInSection (pages, topic.id).empty()) << topic.id;
}

TEST (HelpContent, EveryTextIsPlainAsciiAndIdsAreUnique)
{
    for (const auto& wording : { DocWording::forPlugin(), DocWording::forStandalone() })
    {
        std::set<juce::String> ids;
        for (const auto& page : buildHelpPages (wording))
        {
            // insert reports false for an id already in the set. Lookups return the first match,
            // so the second of two equal ids could never be reached by a link. The set starts
            // empty for each wording, because the two share most ids.
            EXPECT_TRUE (ids.insert (page.id).second) << page.id;
            for (const auto& text : allTexts (page))
                EXPECT_TRUE (isAscii (text)) << page.id << ": " << text;
        }

        for (const auto& topic : buildHelpTopics (wording))
            for (const auto& text : { topic.title, topic.glyph, topic.subtitle })
                EXPECT_TRUE (isAscii (text)) << text;
    }
}

TEST (HelpContent, KeyListItemsHoldKeysATabAndWhatTheyDo)
{
    for (const auto& page : buildHelpPages (DocWording::forPlugin()))
        for (const auto& block : page.blocks)
            if (block.kind == DocBlockKind::KeyList)
            {
                for (const auto& item : block.items)
                {
                    // First and last tab coincide when there is exactly one, but also when there
                    // is none, as both are then -1. The next check covers that case and also
                    // requires at least one character before the tab. "Ctrl+C\tCopy" gives 6 and 6
                    // and passes, while "A\tB\tC" gives 1 and 3 and fails.
                    EXPECT_EQ (item.indexOfChar ('\t'), item.lastIndexOfChar ('\t')) << item;
                    EXPECT_GT (item.indexOfChar ('\t'), 0) << item;
                }
            }
}

TEST (HelpContent, TheKindsOfSoundFileAPageNamesAreThoseItsRouteReads)
{
    using Route = formats::SoundFileRoute;
    // Joins the names the way the help text does, with " or " before the last. The expected words
    // come from the format code, so a route that gains or loses a kind fails here until the page
    // is reworded.
    const auto kinds = [] (std::vector<std::string> names) { return juce::String (formats::listInWords (names, " or ")); };
    // Each page's words that name kinds, and what follows them: the kinds of the route they speak of.
    struct Case { const char* page; const char* before; juce::String kinds; };
    // A page may appear more than once, with a different phrase for each route it describes. The
    // phrases are matched exactly, including case and the trailing space.
    const Case cases[] = {
        { "daw.import_export", "Import sample... loads ", kinds (formats::kindNamesTaken (Route::chooser)) },
        { "daw.import_export", "A drop on the window does the same with ", kinds (formats::kindNamesTaken (Route::editorDrop)) },
        { "daw.import_export", "a drop on the sample list or the keyboard of SAMPLES adds ", kinds (formats::kindNamesTaken (Route::sampleDrop)) },
        { "quickstart.first_sound", "Drag an audio file -- ", kinds (formats::kindNamesTaken (Route::editorDrop)) },
        { "samples.instrument_list", "Drop ", kinds (formats::kindNamesTaken (Route::editorDrop)) },
        { "glossary.sound_sample", "loaded into a tab -- a ", kinds (formats::kindNamesTakenAnywhere()) },
    };
    const auto pages = buildHelpPages (DocWording::forStandalone());
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.page) + ": " + c.before);
        const auto page = std::find_if (pages.begin(), pages.end(), [&c] (const DocPage& p) { return p.id == c.page; });
        ASSERT_NE (page, pages.end());
        bool found = false;
        // The phrase is looked for in the title, paragraphs and items alike. Each text that
        // contains it is checked at its first occurrence there.
        for (const auto& text : allTexts (*page))
            if (const int at = text.indexOf (c.before); at >= 0)
            {
                found = true;
                // The space after the list makes sure that it ends where expected. If the route
                // takes "A or B", a page that says "A or B, C" or "A or Bx" fails.
                EXPECT_TRUE (text.substring (at + juce::String (c.before).length()).startsWith (c.kinds + " ")) << text;
            }
        // Without this, rewording the phrase on the page would skip the check and let the test
        // pass.
        EXPECT_TRUE (found);
    }
}
} // namespace help_content_test
