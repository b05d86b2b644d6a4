// Bookmarks and sections of the current pattern: toggle and jump from the keys, the row-number gutter's
// menu, the section-name and auto-mark prompts. Every change is one undoable command.
#include "ui/pattern/PatternEditor.h"

#include "edits/PatternCommands.h"
#include "edits/EditDoor.h"
#include "ui/pattern/PatternDialogs.h"

namespace
{
using SafeGrid = juce::Component::SafePointer<PatternEditor>;
using Bookmarks = std::map<std::int32_t, std::string>;

// Ids start at 1 because a JUCE menu reports 0 when it is dismissed without a choice.
enum BookmarkItem { nameSection = 1, removeBookmark = 2, addBookmark = 3, autoMark = 4, clearPattern = 5, clearSong = 6 };
} // namespace

//==============================================================================
void PatternEditor::editBookmarks (core::PatternId aimed, const std::function<void (Bookmarks&)>& change)
{
    // Looked up by id, so an edit aimed earlier from a menu or prompt does nothing once its
    // pattern is gone.
    const int pattern = song.findPattern (aimed);
    if (pattern < 0)
        return;

    // The change runs on a copy; the song's own map is left alone here and replaced through the
    // command, which is what makes the edit undoable.
    auto changed = song.patterns[(size_t) pattern].bookmarks;
    change (changed);
    // Recorded even when nothing changed: the user asked for an edit and undo should show one.
    performEdit ([&] (core::Song& edited)
                 { return std::make_unique<commands::SetBookmarksCommand> (edited, pattern, std::move (changed)); });
    repaint();
}

void PatternEditor::toggleBookmarkAtCursor()
{
    const int row = cursorRow;
    editBookmarks (shownPatternId(), [row] (Bookmarks& marks)
    {
        // erase returns how many entries it removed, so 0 means the row had no mark and gets an
        // unnamed one. Removing a mark discards its section name with it.
        if (marks.erase (row) == 0)
            marks.emplace (row, std::string());
    });
}

void PatternEditor::jumpToNextBookmark()
{
    const auto* pattern = getCurrentPattern();
    if (pattern == nullptr || pattern->bookmarks.empty())
        return;

    // A bookmark left past the end by a shortened pattern is reached on the last row; nothing lies
    // after that row, so the next jump from it wraps instead of landing on the same row forever.
    const bool onLastRow = cursorRow >= getCurrentRowCount() - 1;
    // upper_bound looks strictly after the cursor: with marks at 0, 16 and 32, a cursor on 16 goes
    // to 32, and from 32 it wraps to 0.
    const auto next = onLastRow ? pattern->bookmarks.end() : pattern->bookmarks.upper_bound (cursorRow);
    cursorRow = next != pattern->bookmarks.end() ? next->first : pattern->bookmarks.begin()->first;
    // The row just taken may lie past the pattern's end, so it is clamped before the view scrolls
    // to it.
    clampCursor();
    scrollToCursor();
    repaint();
}

//============================================================================== Menu
juce::PopupMenu PatternEditor::buildBookmarkMenu (int row) const
{
    juce::PopupMenu menu;
    const auto* pattern = getCurrentPattern();
    if (pattern == nullptr)
        return menu;

    const auto found = pattern->bookmarks.find (row);
    if (found == pattern->bookmarks.end())
    {
        menu.addItem (addBookmark, "Add bookmark here");
    }
    else
    {
        menu.addItem (nameSection, found->second.empty() ? "Set section name..." : "Rename section...");
        menu.addItem (removeBookmark, "Remove bookmark");
    }
    menu.addSeparator();
    menu.addItem (autoMark, "Auto-mark every N lines...");
    if (! pattern->bookmarks.empty())
        menu.addItem (clearPattern, "Clear pattern bookmarks");

    // One marked pattern anywhere is enough for this item, even when the shown pattern has no
    // marks. The break keeps it from being added once per marked pattern.
    for (const auto& p : song.patterns)
        if (! p.bookmarks.empty())
        {
            menu.addItem (clearSong, "Clear ALL bookmarks in song");
            break;
        }
    return menu;
}

void PatternEditor::showBookmarkMenu (int row)
{
    auto menu = buildBookmarkMenu (row);
    // The menu is empty only when there is no current pattern; otherwise it holds at least the
    // auto-mark item.
    if (menu.getNumItems() == 0)
        return;
    // The choice is for the pattern the menu was opened on, whatever the view shows by then.
    const auto run = aimedAtShownPattern ([row] (PatternEditor& grid, core::PatternId pattern, int result)
    {
        grid.handleBookmarkMenuResult (pattern, result, row);
    });
    // Dismissal (id 0) is filtered here, so the hook and the real menu below share the same rule.
    std::function<void (int)> result = [run] (int id)
    {
        if (id != 0)
            run (id);
    };

    // A hook, when set, shows the menu instead. Both the menu and the callback are moved into it,
    // so this branch must return before the code below uses them.
    if (showMenu)
    {
        showMenu (std::move (menu), juce::Desktop::getMousePosition(), std::move (result));
        return;
    }

    menu.setLookAndFeel (&prepareScaledPopupLnf());
    menu.showMenuAsync (juce::PopupMenu::Options().withMousePosition(), std::move (result));
}

void PatternEditor::handleBookmarkMenuResult (core::PatternId aimed, int result, int row)
{
    switch (result)
    {
        case nameSection:
            // The mark may have been removed while the menu was open, and then there is nothing to
            // name.
            if (const auto* pattern = findPatternById (aimed); pattern != nullptr && pattern->bookmarks.count (row) != 0)
                promptSectionName (aimed, row);
            // The two cases that open a prompt return here, past the focus grab at the end, so the
            // grid does not claim the keyboard the prompt needs.
            return;
        case autoMark:
            promptAutoMark (aimed);
            return;
        case removeBookmark:
            editBookmarks (aimed, [row] (Bookmarks& marks) { marks.erase (row); });
            break;
        case addBookmark:
            // emplace leaves an existing entry alone, so a row that was marked in the meantime
            // keeps its name.
            editBookmarks (aimed, [row] (Bookmarks& marks) { marks.emplace (row, std::string()); });
            break;
        case clearPattern:
            editBookmarks (aimed, [] (Bookmarks& marks) { marks.clear(); });
            break;
        case clearSong:
            // This case ignores `aimed`: one empty map per pattern replaces the whole song's marks
            // in a single command.
            door.performBuilt ([&] (core::Song& edited)
            {
                return std::make_unique<commands::SetAllBookmarksCommand> (edited,
                                                                           std::vector<Bookmarks> (song.patterns.size()));
            });
            notifySongEdited();
            repaint();
            break;
        default:
            return;
    }
    if (isShowing())
        grabKeyboardFocus();
}

//============================================================================== Prompts
void PatternEditor::promptSectionName (core::PatternId aimed, int row)
{
    const auto* pattern = findPatternById (aimed);
    // The default iterator only fills the gap when the pattern is gone; the next test checks
    // `pattern` first, so it is never compared.
    const auto found = pattern != nullptr ? pattern->bookmarks.find (row) : Bookmarks::const_iterator();
    // Read as UTF-8 to match toStdString below, which writes UTF-8; another conversion would
    // garble accented names.
    const auto present = pattern != nullptr && found != pattern->bookmarks.end()
                             ? juce::String::fromUTF8 (found->second.c_str()) : juce::String();

    // The name is for the pattern the prompt was opened on; a row no longer marked keeps no name.
    const auto rename = aimedAt (aimed, [row] (PatternEditor& grid, core::PatternId target, const juce::String& text)
    {
        grid.editBookmarks (target, [row, name = text.toStdString()] (Bookmarks& marks)
        {
            if (auto it = marks.find (row); it != marks.end())
                it->second = name;
        });
    });

    promptForText ("Section Name", "Name this section (leave blank for unnamed).",
                   "Enter a name for this bookmark (leave blank for unnamed):", "name", present, "OK", rename);
}

int PatternEditor::getProposedAutoMarkStep() const noexcept
{
    // Values below 2, including 0, propose 1; a value of 4 proposes 4.
    return song.lpb < 2 ? 1 : (int) song.lpb;
}

int PatternEditor::parseAutoMarkStep (const juce::String& text)
{
    // A parsed 0 becomes 1 and 9999 becomes 512. The lower bound is essential: with a step of 0
    // the marking loop would not end.
    return (int) juce::jlimit (1LL, 512LL, parseDecimalSaturating (text));
}

void PatternEditor::autoMarkFromText (core::PatternId aimed, const juce::String& text)
{
    const auto* pattern = findPatternById (aimed);
    if (pattern == nullptr)
        return;

    const int step = parseAutoMarkStep (text);
    // Copied out as a number, so the change function holds no pointer into the song.
    const int limit = pattern->getPlayLength();
    editBookmarks (aimed, [step, limit] (Bookmarks& marks)
    {
        // A play length of 10 with a step of 4 marks rows 0, 4 and 8. Rows that already have a
        // mark keep it, name included.
        for (int row = 0; row < limit; row += step)
            marks.emplace (row, std::string());
    });
}

void PatternEditor::promptAutoMark (core::PatternId aimed)
{
    const auto proposed = juce::String (getProposedAutoMarkStep());
    // Only the target id is fixed here. The text is parsed and the play length read when the
    // prompt's answer arrives, so a pattern resized meanwhile is marked over its new length.
    const auto apply = aimedAt (aimed, [] (PatternEditor& grid, core::PatternId pattern, const juce::String& text)
    {
        grid.autoMarkFromText (pattern, text);
    });

    promptForText ("Auto-mark Every N Lines", "Insert unnamed bookmarks every N lines (adds to existing).",
                   "Insert unnamed bookmarks every N lines (adds to existing):", "n", proposed, "Add", apply);
}
