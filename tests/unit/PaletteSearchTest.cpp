/*
 * Follows palette data from registration to ranked results. Titles and categories become
 * slug-based ids, and commands and documentation pages become entries. The scorer then rates a
 * query against a title, and the search uses those ratings to filter and order entries. Ids are
 * filled in first and made unique afterwards, over the whole list. Each test builds its own
 * entries, so no state passes between tests and their order does not matter.
 */
#include "ui/help/SettingsCatalogue.h"
#include "ui/palette/FuzzyMatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace palette_search_test
{
using namespace quornote;

namespace
{
// The two ends of the score scale: plus infinity is a match of the whole text, minus infinity is
// no match or a text too long to score.
constexpr double inf = std::numeric_limits<double>::infinity();

PaletteEntry entryTitled (std::string title, std::string category = "File")
{
    PaletteEntry e;
    e.title = std::move (title);
    e.category = std::move (category);
    // Built from the members, since the two parameters have already been moved from at this point.
    e.id = makePaletteId (e.category, e.title);
    return e;
}

// Keeps the order and any repeated titles, so one comparison checks both which entries matched and
// how they were ranked.
std::vector<std::string> titlesOf (const std::vector<SearchMatches>& matches)
{
    std::vector<std::string> titles;
    for (const auto& m : matches)
        titles.push_back (m.entry->title);
    return titles;
}
} // namespace

//============================================================================== slugs and ids
TEST (PaletteEntry, SlugsFollowTheIdRule)
{
    // A slug is lower case, and a run of other characters gives a single dash, with none at either
    // end. In "Help: v0.3.1 -- Public Beta" the colon and space become one dash, and so do the
    // four characters around the double hyphen. A text with no letters or digits gives an empty
    // slug.
    const std::pair<std::string, std::string> cases[] = {
        { "New song", "new-song" },
        { "Save as...", "save-as" },
        { "Zoom to 100%", "zoom-to-100" },
        { "Arm / disarm MIDI record", "arm-disarm-midi-record" },
        { "Toggle chord names (Standard / Friendly)", "toggle-chord-names-standard-friendly" },
        { "Set tempo (BPM)...", "set-tempo-bpm" },
        { "Panic - stop everything", "panic-stop-everything" },
        { "Text size: 100%", "text-size-100" },
        { "Help: v0.3.1 -- Public Beta", "help-v0-3-1-public-beta" },
        { "Amiga sound: A1200", "amiga-sound-a1200" },
        { "...!?", "" },
        { "  --leading and trailing--  ", "leading-and-trailing" },
        { "Caf\xc3\xa9 cr\xc3\xa8me", "caf-cr-me" },     // accented letters separate
        { "", "" },
    };
    for (const auto& [text, slug] : cases)
        EXPECT_EQ (makeSlug (text), slug) << text;

    EXPECT_EQ (makePaletteId ("File", "New song"), "file.new-song");
    EXPECT_EQ (makePaletteId ("Transport", "Set tempo (BPM)..."), "transport.set-tempo-bpm");
    EXPECT_EQ (makePaletteId ("Settings", "Text size: 100%"), "settings.text-size-100");
    EXPECT_EQ (makePaletteId ("Help", "Help: v0.3.1 -- Public Beta"), "help.help-v0-3-1-public-beta");
    // An empty slug still leaves the category and its dot, so the id is never blank.
    EXPECT_EQ (makePaletteId ("File", "?!"), "file.");
}

TEST (PaletteEntry, RegistrationBuildsEntriesInOrderAndRepeatedIdsGetNumbers)
{
    CatalogueBuilder builder;
    int ran = 0;
    std::string title = "Transpose +1 semitone";
    builder.addCommand (std::move (title), "Up", "Pattern", "Ctrl+Up", { "pitch" }, [&ran] { ++ran; });
    builder.addCommandWithPredicate ("Transpose -1 semitone", "Down", "Pattern", { "pitch" }, [] { return false; },
                                     [&ran] { ran += 10; }, "Ctrl+Down");
    // The natural slug of this title is the very id that the second entry receives through
    // numbering. It shows that a generated number must also be checked against ids derived from
    // titles.
    builder.addCommand ("Transpose +1 semitone 2", "", "Pattern", "", {}, {});
    builder.addCommand ("Transpose +1 semitone", "", "Pattern", "", {}, {});

    auto& list = builder.entries;
    ASSERT_EQ (list.size(), 4u);
    EXPECT_TRUE (title.empty());   // taken over
    EXPECT_EQ (list[0].shortcut, "Ctrl+Up");
    EXPECT_FALSE (list[0].predicate);
    EXPECT_EQ (list[1].shortcut, "Ctrl+Down");
    ASSERT_TRUE (list[1].predicate);
    EXPECT_FALSE (list[1].predicate());
    EXPECT_EQ (list[1].keywords, std::vector<std::string> { "pitch" });
    EXPECT_FALSE (list[1].isDocEntry);

    // An entry added without the builder and without an id. It depends on the fill step, which
    // derives "rhythm.pick-scale" from its category and title.
    PaletteEntry direct;
    direct.title = "Pick scale";
    direct.category = "Rhythm";
    list.push_back (direct);
    fillEmptyPaletteIds (list);
    makePaletteIdsUnique (list);

    // Plus and minus both vanish in the slug, so entries 0, 1 and 3 all start from
    // "transpose-1-semitone". The first keeps it, the second gets -2, and the last finds -2 taken
    // and moves on to -3.
    EXPECT_EQ (list[0].id, "pattern.transpose-1-semitone");
    EXPECT_EQ (list[1].id, "pattern.transpose-1-semitone-2");
    EXPECT_EQ (list[2].id, "pattern.transpose-1-semitone-2-2");   // its own slug was already given
    EXPECT_EQ (list[3].id, "pattern.transpose-1-semitone-3");
    EXPECT_EQ (list[4].id, "rhythm.pick-scale");
    // The action runs although its predicate returns false: running an entry does not consult the
    // predicate, so the caller has to. A total of exactly 10 also shows that registration itself
    // ran nothing.
    list[1].action();
    EXPECT_EQ (ran, 10);
}

TEST (PaletteEntry, DocumentationEntriesFromFixtureLists)
{
    // Six pages go in and four entries come out. A page is dropped when the part of its id after
    // the dot starts with "future_", as in "grid.future_tricks"; a section called "future" does
    // not hide "future.zoom". No topic is called "lost", so that page tests a missing section.
    const std::vector<DocSection> topics { { "grid", "Tracker Grid", {}, 0, {} }, { "samples", "Samples", {}, 0, {} } };
    const std::vector<DocPage> pages {
        makeDocPage ("grid.keys", "grid", "Keys", {}),
        makeDocPage ("grid.future_tricks", "grid", "Tricks", {}),
        makeDocPage ("lost.page", "lost", "Stray page", {}),
    };
    const std::vector<DocPage> settings {
        makeDocPage ("general.theme", "general", "Theme", {}),
        makeDocPage ("midi.future_routing", "midi", "Routing", {}),
        makeDocPage ("future.zoom", "future", "Zoom", {}),   // only the key counts
    };

    std::vector<juce::String> opened;
    int settingsOpened = 0;
    DocLinkCallbacks links;
    links.openHelpPage = [&opened] (const juce::String& topic) { opened.push_back (topic); };
    links.openSettings = [&settingsOpened] { ++settingsOpened; };

    std::vector<PaletteEntry> list;
    addDocPaletteEntries (list, links, pages, topics, settings);
    ASSERT_EQ (list.size(), 4u);
    for (const auto& e : list)
    {
        EXPECT_TRUE (e.isDocEntry);
        // Documentation entries arrive without ids; the later fill step supplies them.
        EXPECT_TRUE (e.id.empty());
        EXPECT_TRUE (e.shortcut.empty());
        EXPECT_FALSE (e.predicate);
    }

    EXPECT_EQ (list[0].title, "Help: Keys");
    EXPECT_EQ (list[0].description, "Tracker Grid");
    EXPECT_EQ (list[0].category, "Help");
    // The section's title is added in lower case as a keyword, so searching for the section also
    // finds its pages.
    EXPECT_EQ (list[0].keywords, std::vector<std::string> { "tracker grid" });

    // The page stays in the list without its section, but has no section title to use as
    // description or keyword.
    EXPECT_EQ (list[1].title, "Help: Stray page");
    EXPECT_EQ (list[1].description, "");
    EXPECT_TRUE (list[1].keywords.empty());

    EXPECT_EQ (list[2].title, "Settings: Theme");
    EXPECT_EQ (list[2].description, "Open in Settings");
    EXPECT_EQ (list[2].keywords, (std::vector<std::string> { "preferences", "options" }));
    EXPECT_EQ (list[3].title, "Settings: Zoom");

    for (auto& e : list)
        e.action();
    // The callback receives the section id, not the page id: "grid" rather than "grid.keys". The
    // unknown section "lost" is passed on as it is.
    EXPECT_EQ (opened, (std::vector<juce::String> { "grid", "lost" }));
    EXPECT_EQ (settingsOpened, 2);

    fillEmptyPaletteIds (list);
    EXPECT_EQ (list[0].id, "help.help-keys");
    EXPECT_EQ (list[2].id, "settings.settings-theme");

    // Empty callbacks do nothing.
    std::vector<PaletteEntry> quiet;
    // No expectation follows because returning normally is the whole check: an action that throws
    // fails the test.
    addDocPaletteEntries (quiet, {}, pages, topics, settings);
    for (auto& e : quiet)
        e.action();
}

TEST (PaletteEntry, RunningProgramListsGiveNoFutureEntries)
{
    std::vector<PaletteEntry> list;
    // With the list arguments left out, the defaults supply the program's own pages and settings.
    addDocPaletteEntries (list, {});
    int settings = 0;
    for (const auto& e : list)
    {
        EXPECT_EQ (juce::String (e.title).containsIgnoreCase ("future"), false) << e.title;
        settings += e.category == "Settings" ? 1 : 0;
    }
    // Without this lower bound an empty list would pass the loop above unnoticed.
    EXPECT_GT (settings, 0);
    EXPECT_LE (settings, (int) settingsCatalogue().size());
}

//============================================================================== scorer
TEST (FuzzyScore, TableOfScoresAndPositions)
{
    struct Case { std::string needle, haystack; double score; std::vector<int> positions; };
    // The scores fit a sum of bonuses and gaps. "imp" gets 0.9 for matching at the start and 1.0
    // for each of the two adjacent letters, less 0.005 for each of 13 trailing characters: 2.835.
    // After a gap, a letter earns 0.9 behind a slash, 0.8 behind a space, 0.7 as a capital after
    // lower case and 0.6 behind a dot, while a skipped inner character costs 0.01.
    const Case cases[] = {
        { "imp", "Import module...", 2.835, { 0, 1, 2 } },
        { "ab", "aBb", 1.895, { 0, 1 } },
        { "ab", "a/b", 1.79, { 0, 2 } },
        { "ab", "xab", 0.995, { 1, 2 } },
        { "fb", "FooBar", 1.57, { 0, 3 } },
        { "ab", "aXb", 0.89, { 0, 2 } },
        { "ab", "a.b", 1.49, { 0, 2 } },
        { "ab", "a b", 1.69, { 0, 2 } },
    };
    for (const auto& c : cases)
    {
        // The stale 99 shows that the scorer replaces the caller's vector instead of appending to
        // it.
        std::vector<int> positions { 99 };
        EXPECT_NEAR (fuzzyScoreWithPositions (c.needle, c.haystack, positions), c.score, 1e-9) << c.needle << " in " << c.haystack;
        EXPECT_EQ (positions, c.positions) << c.needle << " in " << c.haystack;
        EXPECT_NEAR (fuzzyScore (c.needle, c.haystack), c.score, 1e-9);
    }
}

TEST (FuzzyScore, EdgesOfTheScale)
{
    std::vector<int> positions;
    EXPECT_EQ (fuzzyScoreWithPositions ("abc", "ABC", positions), inf);
    EXPECT_EQ (positions, (std::vector<int> { 0, 1, 2 }));
    EXPECT_EQ (fuzzyScore ("abc", "abc"), inf);

    EXPECT_EQ (fuzzyScore ("abc", "ab"), -inf);
    EXPECT_EQ (fuzzyScoreWithPositions ("abc", "ab", positions), -inf);
    // The vector still held three positions from the exact match, so a failed match has to clear
    // it.
    EXPECT_TRUE (positions.empty());

    // 1 + 1023 + 1 bytes, one over the scoring limit. The letters do occur in order, so only the
    // length causes the minus infinity.
    const std::string long1025 = "a" + std::string (1023, 'x') + "b";
    ASSERT_EQ (long1025.size(), 1025u);
    EXPECT_EQ (fuzzyScore ("ab", long1025), -inf);
    EXPECT_EQ (fuzzyScoreWithPositions ("ab", long1025, positions), -inf);
    EXPECT_TRUE (positions.empty());
    EXPECT_GT (fuzzyScore ("ab", "a" + std::string (1022, 'x') + "b"), -inf);   // 1024 bytes are still scored

    EXPECT_EQ (fuzzyScore ("", "anything"), 0.0);
    EXPECT_EQ (fuzzyScoreWithPositions ("", "anything", positions), 0.0);
    EXPECT_EQ (fuzzyScoreWithPositions ("a", "", positions), -inf);

    EXPECT_TRUE (isFuzzySubsequence ("UND", "Undo"));
    EXPECT_FALSE (isFuzzySubsequence ("odu", "Undo"));
    EXPECT_TRUE (isFuzzySubsequence ("\xc3\xa9", "caf\xc3\xa9"));   // other bytes compare as they are
}

TEST (FuzzyScore, AccentedAndNonLatinTitlesAreSearchedByCharacter)
{
    // Positions count characters, the way the palette draws the title; only ASCII letters fold.
    struct Case { std::string needle, haystack; std::vector<int> positions; };
    // "Open recent: " is 13 characters, so the accented capital is at 13 and "caf" starts at 19;
    // counted in bytes it would start at 20. The literals are split before "bung" because b is a
    // hex digit and would otherwise be read as part of the escape.
    const Case cases[] = {
        { "\xc3\x9c" "bung", "Open recent: \xc3\x9c" "bung caf\xc3\xa9", { 13, 14, 15, 16, 17 } },
        { "caf\xc3\xa9", "Open recent: \xc3\x9c" "bung caf\xc3\xa9", { 19, 20, 21, 22 } },
        { "\xe9\x9f\xb3\xe6\xa5\xbd", "Pattern \xe9\x9f\xb3\xe6\xa5\xbd\xe3\x83\x8e", { 8, 9 } },
        { "\xce\xa9m", "Instrument: \xce\xa9mega", { 12, 13 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.needle + " in " + c.haystack);
        EXPECT_TRUE (isFuzzySubsequence (c.needle, c.haystack));
        std::vector<int> positions;
        EXPECT_GT (fuzzyScoreWithPositions (c.needle, c.haystack, positions), -inf);
        EXPECT_EQ (positions, c.positions);

        const std::vector<PaletteEntry> entries { entryTitled ("Undo"), entryTitled (c.haystack) };
        const auto matches = searchPaletteEntries (entries, c.needle);
        ASSERT_EQ (titlesOf (matches), (std::vector<std::string> { c.haystack }));
        EXPECT_EQ (matches[0].positions, c.positions);
    }

    // A two-byte letter is one character: it does not match a needle made of one of its bytes.
    EXPECT_FALSE (isFuzzySubsequence ("\xc3", "caf\xc3\xa9"));
    EXPECT_FALSE (isFuzzySubsequence ("\xc3\xbc", "\xc3\x9c" "bung")) << "no locale folds other letters";
    // Only the ASCII letters differ in case and the accented bytes are identical, so this counts
    // as a match of the whole text.
    EXPECT_EQ (fuzzyScore ("CAF\xc3\xa9", "caf\xc3\xa9"), inf);
}

// Spaces, tabs and line ends go from both ends, while the blank inside "undo it" stays. A text of
// blanks alone becomes empty.
TEST (FuzzyScore, TrimRemovesBlanksAtBothEnds)
{
    EXPECT_EQ (trimSearchText (" undo "), "undo");
    EXPECT_EQ (trimSearchText ("\t\r\nundo it\n"), "undo it");
    EXPECT_EQ (trimSearchText (" \t \r\n"), "");
    EXPECT_EQ (trimSearchText (""), "");
}

//============================================================================== search
TEST (PaletteSearch, ImportTitlesRankByScoreThenBytes)
{
    const std::vector<PaletteEntry> entries { entryTitled ("Import sample..."), entryTitled ("Import instrument (.quorinst)..."),
                                              entryTitled ("Import module..."), entryTitled ("Undo", "Edit") };
    const auto matches = searchPaletteEntries (entries, "imp");
    // Module and sample tie at 2.835, and the lower byte puts module first although sample was
    // listed first. The instrument title has 32 characters, so its 29 trailing ones cost 0.145 and
    // leave 2.755. "Undo" does not match and is left out.
    ASSERT_EQ (titlesOf (matches), (std::vector<std::string> { "Import module...", "Import sample...", "Import instrument (.quorinst)..." }));
    EXPECT_NEAR (matches[0].score, 2.835, 1e-9);
    EXPECT_NEAR (matches[1].score, 2.835, 1e-9);
    EXPECT_NEAR (matches[2].score, 2.755, 1e-9);
    EXPECT_TRUE (matches[2].titleMatch);
    EXPECT_EQ (matches[2].positions, (std::vector<int> { 0, 1, 2 }));
}

TEST (PaletteSearch, BlankQueryListsEverythingInCatalogueOrder)
{
    // Deliberately unsorted, so any ordering by title would show.
    const std::vector<PaletteEntry> entries { entryTitled ("b"), entryTitled ("a"), entryTitled ("c") };
    for (const auto* query : { "", "   ", "\t\n" })
    {
        const auto matches = searchPaletteEntries (entries, query);
        EXPECT_EQ (titlesOf (matches), (std::vector<std::string> { "b", "a", "c" }));
        for (const auto& m : matches)
        {
            EXPECT_EQ (m.score, 0.0);
            EXPECT_FALSE (m.titleMatch);
            EXPECT_TRUE (m.positions.empty());
        }
    }
}

TEST (PaletteSearch, TrimmedQueryKeywordMatchesAndLongTitles)
{
    auto undo = entryTitled ("Undo", "Edit");
    auto keywordOnly = entryTitled ("Step back", "Edit");
    keywordOnly.keywords = { "undo" };
    auto described = entryTitled ("Revert", "Edit");
    described.description = "Undo everything";
    auto weak = entryTitled ("u n d o later", "Edit");
    auto unrelated = entryTitled ("Redo", "Edit");
    // 1199 bytes, beyond the 1024 that are scored.
    auto longTitle = entryTitled ("u" + std::string (1195, 'x') + "ndo");

    // The input order differs from the expected one, so the ranking cannot come from the catalogue
    // order.
    const std::vector<PaletteEntry> entries { keywordOnly, described, longTitle, weak, undo, unrelated };
    const auto matches = searchPaletteEntries (entries, " undo ");
    ASSERT_EQ (titlesOf (matches), (std::vector<std::string> { "Undo", "u n d o later", longTitle.title, "Step back", "Revert" }));

    EXPECT_EQ (matches[0].score, inf);
    // Whether a title matches is decided by its letters in order, apart from the score. The long
    // title therefore stays in the results, last among the title matches and with nothing to
    // highlight.
    EXPECT_TRUE (matches[2].titleMatch);
    EXPECT_EQ (matches[2].score, -inf);
    EXPECT_TRUE (matches[2].positions.empty());

    // Keyword and description matches light nothing and come after every title match.
    for (size_t i = 3; i < matches.size(); ++i)
    {
        EXPECT_FALSE (matches[i].titleMatch);
        EXPECT_TRUE (matches[i].positions.empty());
    }
    EXPECT_EQ (matches[3].score, inf);   // the keyword equals the query, yet ranks below every title
}

TEST (PaletteSearch, EqualScoresSortByTitleBytes)
{
    // All three score the same, and the comparison is by raw bytes: capital Z (0x5A) sorts before
    // small a (0x61).
    const std::vector<PaletteEntry> entries { entryTitled ("bx"), entryTitled ("Zx"), entryTitled ("ax") };
    EXPECT_EQ (titlesOf (searchPaletteEntries (entries, "x")), (std::vector<std::string> { "Zx", "ax", "bx" }));

    // Two exact matches: the lower bytes first; the same title keeps catalogue order.
    auto first = entryTitled ("UNDO", "Edit");
    auto second = entryTitled ("Undo", "Edit");
    auto third = entryTitled ("Undo", "History");
    // The History entry is listed ahead of the Edit one with the same title, so a sort that did
    // not keep equal elements in order could swap them.
    const std::vector<PaletteEntry> exact { third, second, first };
    const auto matches = searchPaletteEntries (exact, "undo");
    EXPECT_EQ (titlesOf (matches), (std::vector<std::string> { "UNDO", "Undo", "Undo" }));
    EXPECT_EQ (matches[1].entry->category, "History");
}
} // namespace palette_search_test
