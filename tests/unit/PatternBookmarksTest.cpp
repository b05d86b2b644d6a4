// Bookmarks and sections on a real grid: toggle and jump from the keys, the gutter menu's items and
// actions, the section-name and auto-mark prompts through the editor's modal and the fallback window.
#include "GridTestSupport.h"
#include "ProcessorInternals.h"
#include "MessagePump.h"

#include "edits/UndoHistory.h"

namespace pattern_bookmarks_test
{
using namespace testing_support;

namespace
{
// Fixture for bookmark tests on pattern 0 with 64 rows. Its modal handler records prompts in
// modals instead of showing them, so a test checks the wording and then calls onConfirm itself,
// possibly long after the prompt was made.
class Bookmarks : public GridFixture
{
protected:
    Bookmarks()
    {
        inside (processor).song.patterns[0].resize (64, inside (processor).song.getTotalNoteColumns());
        grid->requestModal = [this] (const PatternEditor::QuorModalSpec& spec) { modals.push_back (spec); return true; };
    }

    // Gives the pattern's own map from row to name, where an empty name is an unnamed bookmark.
    // Writes through it bypass undo. Reading with [] creates a missing entry, so presence has to
    // be checked with count() or the key list.
    std::map<std::int32_t, std::string>& marks (int pattern = 0) { return inside (processor).song.patterns[(size_t) pattern].bookmarks; }

    // Flattens a menu into pairs of item ID and text so that whole menus can be compared at once.
    // Separators become -1, which keeps their position part of the comparison.
    static std::vector<std::pair<int, juce::String>> itemsOf (const juce::PopupMenu& menu)
    {
        std::vector<std::pair<int, juce::String>> items;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            items.emplace_back (it.getItem().isSeparator ? -1 : it.getItem().itemID, it.getItem().text);
        return items;
    }

    // Belongs to the fixture rather than the grid, so recorded callbacks can still be called after
    // the grid is destroyed.
    std::vector<PatternEditor::QuorModalSpec> modals;
};

// Lists the bookmarked rows in ascending order, as the map keeps them, without adding entries the
// way [] would.
std::vector<int> keysOf (const std::map<std::int32_t, std::string>& m)
{
    std::vector<int> keys;
    for (const auto& [row, name] : m)
        keys.push_back (row);
    return keys;
}
} // namespace

TEST_F (Bookmarks, CtrlBTogglesTheCursorRowAsOneEditBookmarksStep)
{
    grid->setCursorRow (5);
    // The bookmark has a name so that the two undos have something to restore: toggling off drops
    // the name, toggling on again makes an unnamed mark, and only undo brings "Verse" back.
    marks()[5] = "Verse";
    ASSERT_TRUE (press (named ('B', ctrlMod)));
    EXPECT_TRUE (marks().empty());
    EXPECT_EQ (undoName(), "Edit bookmarks");

    ASSERT_TRUE (press (named ('B', ctrlMod)));
    // Checked before the name is read, because marks()[5] would create an empty entry itself and
    // hide a toggle that did nothing.
    ASSERT_EQ (marks().count (5), 1u);
    EXPECT_EQ (marks()[5], "");

    processor.undo();
    processor.undo();
    EXPECT_EQ (marks()[5], "Verse");
}

TEST_F (Bookmarks, CtrlShiftBJumpsToTheNextAndWraps)
{
    marks() = { { 4, "" }, { 20, "Chorus" }, { 100, "" } };   // 100 lies past the last row
    const juce::ModifierKeys ctrlShift (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier);

    grid->setCursorRow (4);
    ASSERT_TRUE (press (named ('B', ctrlShift)));
    EXPECT_EQ (grid->getCursorRow(), 20);
    press (named ('B', ctrlShift));
    EXPECT_EQ (grid->getCursorRow(), 63);   // clamped onto the last row
    // From row 63 the mark at 100 is still numerically later, but it would clamp to 63 again and
    // trap the cursor there. The jump therefore wraps to row 4.
    press (named ('B', ctrlShift));
    EXPECT_EQ (grid->getCursorRow(), 4);    // nothing lies after the last row: wrapped to the first
    grid->setCursorRow (100);
    press (named ('B', ctrlShift));
    EXPECT_EQ (grid->getCursorRow(), 4);
    EXPECT_EQ (marks().count (100), 1u);   // kept: it is in reach again once the pattern grows
    EXPECT_EQ (undoSteps(), 0);

    // With a single bookmark under the cursor the jump wraps round to the same row.
    marks() = { { 7, "" } };
    grid->setCursorRow (7);
    press (named ('B', ctrlShift));
    EXPECT_EQ (grid->getCursorRow(), 7);

    // Only bookmarks past the end: every jump lands on the last row.
    marks() = { { 80, "" }, { 90, "Outro" } };
    for (int i = 0; i < 3; ++i)
    {
        press (named ('B', ctrlShift));
        EXPECT_EQ (grid->getCursorRow(), 63);
    }
}

TEST_F (Bookmarks, TheMenuOffersItsItemsByTheRowsBookmark)
{
    using Items = std::vector<std::pair<int, juce::String>>;
    // Row 3 has no bookmark and neither has the song, so both clear items are left out instead of
    // being offered with nothing to clear.
    EXPECT_EQ (itemsOf (inside (*grid).buildBookmarkMenu (3)),
               (Items { { 3, "Add bookmark here" }, { -1, "" }, { 4, "Auto-mark every N lines..." } }));

    inside (processor).song.addPatternCopy (0);
    // A bookmark in another pattern is enough to offer clearing the song, but not clearing this
    // pattern.
    marks (1)[9] = "";
    EXPECT_EQ (itemsOf (inside (*grid).buildBookmarkMenu (3)),
               (Items { { 3, "Add bookmark here" }, { -1, "" }, { 4, "Auto-mark every N lines..." }, { 6, "Clear ALL bookmarks in song" } }));

    marks()[3] = "";
    EXPECT_EQ (itemsOf (inside (*grid).buildBookmarkMenu (3)),
               (Items { { 1, "Set section name..." }, { 2, "Remove bookmark" }, { -1, "" }, { 4, "Auto-mark every N lines..." },
                        { 5, "Clear pattern bookmarks" }, { 6, "Clear ALL bookmarks in song" } }));
    marks()[3] = "Intro";
    EXPECT_EQ (itemsOf (inside (*grid).buildBookmarkMenu (3))[0], (std::pair<int, juce::String> { 1, "Rename section..." }));
}

TEST_F (Bookmarks, MenuActionsAddRemoveAndClear)
{
    marks()[8] = "Drop";
    // The arguments are the menu item ID and the row the menu was opened on: 3 adds, 2 removes and
    // 5 clears the pattern.
    inside (*grid).handleBookmarkMenuResult (3, 8);   // add never replaces a name
    EXPECT_EQ (marks()[8], "Drop");
    inside (*grid).handleBookmarkMenuResult (3, 2);
    EXPECT_EQ (keysOf (marks()), (std::vector<int> { 2, 8 }));
    inside (*grid).handleBookmarkMenuResult (2, 8);
    EXPECT_EQ (keysOf (marks()), (std::vector<int> { 2 }));
    inside (*grid).handleBookmarkMenuResult (5, 0);
    EXPECT_TRUE (marks().empty());
    // Four actions make four steps, so the add on row 8 that changed nothing was recorded too.
    EXPECT_EQ (undoSteps(), 4);
    // JUCE reports 0 when a popup menu is dismissed without a choice, and that must not reach the
    // undo history.
    inside (*grid).handleBookmarkMenuResult (0, 0);
    EXPECT_EQ (undoSteps(), 4);
}

TEST_F (Bookmarks, ClearingTheSongIsOneStepThatUndoesEveryName)
{
    inside (processor).song.addPatternCopy (0);
    marks (0) = { { 0, "A" }, { 16, "" } };
    marks (1) = { { 4, "B" } };
    // Item 6 empties the bookmarks of both patterns in one step, so a single undo has to restore
    // names and unnamed marks in each of them.
    inside (*grid).handleBookmarkMenuResult (6, 0);
    EXPECT_TRUE (marks (0).empty());
    EXPECT_TRUE (marks (1).empty());
    EXPECT_EQ (undoName(), "Clear bookmarks");
    EXPECT_EQ (undoSteps(), 1);
    processor.undo();
    EXPECT_EQ (marks (0), (std::map<std::int32_t, std::string> { { 0, "A" }, { 16, "" } }));
    EXPECT_EQ (marks (1)[4], "B");
}

TEST_F (Bookmarks, TheSectionPromptNamesRenamesAndUnnames)
{
    marks()[12] = "";
    inside (*grid).handleBookmarkMenuResult (1, 12);
    ASSERT_EQ (modals.size(), 1u);
    EXPECT_EQ (modals[0].title, "Section Name");
    EXPECT_EQ (modals[0].message, "Name this section (leave blank for unnamed).");
    EXPECT_TRUE (modals[0].withTextField);
    EXPECT_EQ (modals[0].initialText, "");
    EXPECT_EQ (modals[0].confirmText, "OK");
    modals[0].onConfirm ("  ");   // stored exactly as typed
    EXPECT_EQ (marks()[12], "  ");

    inside (*grid).handleBookmarkMenuResult (1, 12);
    EXPECT_EQ (modals[1].initialText, "  ");
    // An empty answer removes the name but keeps the bookmark, so the menu offers "Set section
    // name..." again instead of "Rename section...".
    modals[1].onConfirm ("");
    EXPECT_EQ (marks()[12], "");
    EXPECT_EQ (itemsOf (inside (*grid).buildBookmarkMenu (12))[0].second, "Set section name...");

    inside (*grid).handleBookmarkMenuResult (1, 30);   // no bookmark there: no prompt
    EXPECT_EQ (modals.size(), 2u);

    // A name that arrives after its bookmark went changes nothing, but is still one step.
    inside (*grid).handleBookmarkMenuResult (1, 12);
    const int before = undoSteps();
    // The bookmark disappears while the third prompt is open. The answer must look the row up
    // again and not recreate it, which count() can confirm without adding an entry.
    marks().erase (12);
    modals[2].onConfirm ("Late");
    EXPECT_EQ (marks().count (12), 0u);
    EXPECT_EQ (undoSteps(), before + 1);
}

TEST_F (Bookmarks, TheSectionPromptFallsBackToItsOwnWindow)
{
    grid->requestModal = nullptr;
    marks()[6] = "Old";
    inside (*grid).promptSectionName (6);
    ASSERT_EQ (inside (*grid).openAlerts.size(), 1);
    auto* alert = inside (*grid).openAlerts.getLast().getComponent();
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getName(), "Section Name");
    EXPECT_EQ (alert->getTextEditorContents ("name"), "Old");
    alert->getTextEditor ("name")->setText ("New");
    // Ends the window with 1, the result that accepts the text. The name is stored and the window
    // leaves openAlerts once the message loop has run the callback.
    alert->exitModalState (1);
    pumpMessages();
    EXPECT_EQ (marks()[6], "New");
    EXPECT_TRUE (inside (*grid).openAlerts.isEmpty());
}

TEST_F (Bookmarks, AutoMarkReadsItsNumberSaturatingAndLimited)
{
    struct Case { const char* text; int step; };
    // Blanks and a plus sign before the number are skipped and text after it is ignored, so "16
    // bars" gives 16. The result is held between 1 and 512: a step of 0 could never advance
    // through the rows, and the 23-digit number must saturate rather than overflow.
    for (const auto& c : { Case { "4", 4 }, Case { "abc", 1 }, Case { "-5", 1 }, Case { "0", 1 }, Case { "1000", 512 },
                           Case { "16 bars", 16 }, Case { "  +8", 8 }, Case { "99999999999999999999999", 512 } })
        EXPECT_EQ (PatternEditorInternals::parseAutoMarkStep (c.text), c.step) << c.text;
}

TEST_F (Bookmarks, AutoMarkAddsUnnamedMarksKeepingNamesWithinThePlayedRows)
{
    marks()[8] = "Break";
    inside (*grid).handleBookmarkMenuResult (4, 0);
    ASSERT_EQ (modals.size(), 1u);
    EXPECT_EQ (modals[0].title, "Auto-mark Every N Lines");
    EXPECT_EQ (modals[0].message, "Insert unnamed bookmarks every N lines (adds to existing).");
    EXPECT_EQ (modals[0].confirmText, "Add");
    EXPECT_EQ (modals[0].initialText, "4");
    modals[0].onConfirm ("4");
    // Every fourth row from 0 to 60 makes 16 marks. Row 8 is one of them and was already marked,
    // so it is counted once and keeps its name.
    EXPECT_EQ (marks().size(), 16u);
    EXPECT_EQ (marks().rbegin()->first, 60);
    EXPECT_EQ (marks()[8], "Break");
    EXPECT_EQ (undoName(), "Edit bookmarks");

    marks().clear();
    // The pattern still stores 64 rows but plays 3, so row 4 is out of reach and just row 0 is
    // marked.
    inside (processor).song.patterns[0].playLength = 3;
    inside (*grid).autoMarkFromText ("4");
    EXPECT_EQ (keysOf (marks()), (std::vector<int> { 0 }));

    // resize also has to bring the play length up from the 3 set above, or the marks at 512 and
    // 1024 would be missing. The requested 1000 is limited to 512, which gives 0, 512 and 1024
    // within 1100 rows.
    inside (processor).song.patterns[0].resize (1100, inside (processor).song.getTotalNoteColumns());
    marks().clear();
    inside (*grid).autoMarkFromText ("1000");
    EXPECT_EQ (keysOf (marks()), (std::vector<int> { 0, 512, 1024 }));
    marks().clear();
    inside (processor).song.patterns[0].resize (5, inside (processor).song.getTotalNoteColumns());
    // Text without a number falls back to a step of 1, so each of the five rows is marked.
    inside (*grid).autoMarkFromText ("abc");
    EXPECT_EQ (keysOf (marks()), (std::vector<int> { 0, 1, 2, 3, 4 }));
}

TEST_F (Bookmarks, TheProposedStepFollowsTheLinesPerBeat)
{
    // The proposal equals the lines per beat but is at least 1, so an lpb of 0 still yields a
    // usable step.
    for (const auto& [lpb, proposed] : { std::pair { 4, 4 }, std::pair { 1, 1 }, std::pair { 0, 1 }, std::pair { 6, 6 } })
    {
        inside (processor).song.lpb = lpb;
        EXPECT_EQ (inside (*grid).getProposedAutoMarkStep(), proposed) << lpb;
    }
}

TEST_F (Bookmarks, WithoutAPatternNothingIsRecorded)
{
    // Index 7 points at no pattern. Toggle, jump, add and auto-mark must each return before
    // touching a bookmark map or opening an undo step.
    inside (*grid).patternIndex = 7;
    grid->toggleBookmarkAtCursor();
    grid->jumpToNextBookmark();
    inside (*grid).handleBookmarkMenuResult (3, 0);
    inside (*grid).autoMarkFromText ("4");
    EXPECT_EQ (undoSteps(), 0);
}

TEST_F (Bookmarks, AnAnswerAfterTheGridClosedIsIgnored)
{
    marks()[2] = "";
    inside (*grid).handleBookmarkMenuResult (1, 2);
    inside (*grid).handleBookmarkMenuResult (4, 0);
    ASSERT_EQ (modals.size(), 2u);
    grid->setLookAndFeel (nullptr);
    grid.reset();
    // Both prompts were opened while the grid existed. The processor and its song are still alive,
    // so a callback that ignored the closed grid would show up as a name on row 2 or as extra
    // marks on every second row.
    modals[0].onConfirm ("Gone");
    modals[1].onConfirm ("2");
    EXPECT_EQ (marks()[2], "");
    EXPECT_EQ (marks().size(), 1u);
}
} // namespace pattern_bookmarks_test
