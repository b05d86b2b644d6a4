/*
 * Runs a searchable list of actions with filters, pins and recent entries. Setters, filter changes
 * and typing all end in refreshResults, which picks the matching entries into results and turns
 * them into rows, headers among them. The selection is an index into results, not into rows, and
 * results point into entries, so they must be rebuilt whenever entries change. Painting draws the
 * rows that fit and records the rectangles of what can be clicked; clicks and the mouse cursor are
 * then tested against the last painting. Running an entry checks its predicate first and either
 * closes the palette or shows the reason in the footer.
 */
#include "CommandPaletteModal.h"

#include "ui/look/ColourTheme.h"

#include <cmath>

namespace quornote
{
namespace
{
// Rounded up, so that a box made this wide never cuts the last fraction of a pixel off the text.
int textWidth (const juce::Font& font, const juce::String& text)
{
    return (int) std::ceil (font.getStringWidthFloat (text));
}

// The length passed is in bytes, as fromUTF8 expects, not in characters.
juce::String toJuce (const std::string& text)
{
    return juce::String::fromUTF8 (text.data(), (int) text.size());
}

// `upper` must be a capital. With Ctrl held the text character may be a control code instead of
// the letter, so the key code is compared as well, in both cases.
bool isLetterKey (const juce::KeyPress& key, juce::juce_wchar upper)
{
    const int code = key.getKeyCode();
    return code == (int) upper || code == (int) juce::CharacterFunctions::toLowerCase (upper)
        || juce::CharacterFunctions::toUpperCase (key.getTextCharacter()) == upper;
}

/** The colour with its alpha multiplied by a row's availability factor. */
juce::Colour dimmed (juce::Colour colour, float factor)
{
    return colour.withMultipliedAlpha (factor);
}
} // namespace

CommandPaletteModal::CommandPaletteModal (FontSet fontsToUse, juce::Colour accentToUse)
    : QuorModalShell ("COMMAND PALETTE", "search actions, settings and help - then run it", accentToUse,
                      std::move (fontsToUse), 0.55f),
      accent (accentToUse)
{
    // The hints are set from the start, because getPreferredSize adds height for them.
    updateFooterHints();
}

CommandPaletteModal::~CommandPaletteModal() = default;

//============================================================================== model
juce::Rectangle<int> CommandPaletteModal::getPreferredSize() const
{
    // The footer counts once, and key hints go before plain texts: with a subtitle and hints the
    // height is 472 + 30 = 502, with a subtitle and only texts 472 + 26 = 498.
    int height = subtitle.isEmpty() ? 456 : 472;
    if (! leftHints.empty() || ! rightHints.empty())
        height += 30;
    else if (footerLeftText.isNotEmpty() || footerRightText.isNotEmpty())
        height += 26;
    return { 0, 0, 600, height };
}

void CommandPaletteModal::setEntries (std::vector<PaletteEntry> newEntries)
{
    // From here until refreshResults the old results point at entries that are gone, so nothing in
    // between may read them.
    entries = std::move (newEntries);

    // Categories keep the order in which they first appear, each once, and entries without one add
    // none. That order fixes the filter numbers: the category at index 0 is mode 1.
    categories.clear();
    for (const auto& entry : entries)
    {
        const auto name = toJuce (entry.category);
        if (name.isNotEmpty() && std::find (categories.begin(), categories.end(), name) == categories.end())
            categories.push_back (name);
    }

    // The old filter may name a category the new entries lack, so the list starts again unfiltered
    // and with no query.
    category = "All";
    noShortcutOnly = false;
    favouritesView = false;
    query.clear();
    queryAllSelected = false;
    refreshResults();
}

// Recents are titles, not ids; refreshResults looks them up by exact title, and one that matches
// no result gets no row.
void CommandPaletteModal::setRecents (std::vector<juce::String> titles)
{
    recents = std::move (titles);
    refreshResults();
}

// The order of the ids is the order of the pins: it gives the rows of the Favourites view, the
// badges and the Alt+1-9 slots.
void CommandPaletteModal::setFavourites (std::vector<juce::String> ids)
{
    favourites = std::move (ids);
    refreshResults();
}

// Turns the three filter fields back into the one number that chips and cycling use. Favourites
// come first, then "No shortcut", then the category; a category no longer in the list counts as
// "All".
int CommandPaletteModal::currentFilterMode() const
{
    if (favouritesView)
        return favouritesMode;
    if (noShortcutOnly)
        return noShortcutMode;
    if (category == "All")
        return allMode;

    const auto found = std::find (categories.begin(), categories.end(), category);
    return found == categories.end() ? allMode : (int) (found - categories.begin()) + 1;
}

// Keeps at most one kind of filter on at a time: each branch resets the fields of the others. The
// query is left alone, so the same search goes on under the new filter. A mode that fits no branch
// means "All".
void CommandPaletteModal::setFilter (int mode)
{
    // A question left open in the "clear" link ends with the change of view, so a later single
    // click can't empty the pins.
    clearFavouritesArmed = false;

    if (mode == favouritesMode)
    {
        favouritesView = true;
        category = "All";
        noShortcutOnly = false;
    }
    else if (mode == noShortcutMode)
    {
        favouritesView = false;
        // This chip is a toggle: choosing it again turns it off, and as turning it on had set the
        // category to "All", the full list comes back.
        noShortcutOnly = ! noShortcutOnly;
        if (noShortcutOnly)
            category = "All";
    }
    else if (mode >= 1 && mode <= (int) categories.size())
    {
        category = categories[(size_t) mode - 1];
        noShortcutOnly = false;
        favouritesView = false;
    }
    else
    {
        category = "All";
        noShortcutOnly = false;
        favouritesView = false;
    }

    // Follows the change of favouritesView, since the hints differ between the two views.
    updateFooterHints();
    refreshResults();
}

void CommandPaletteModal::cycleFilter (int direction)
{
    // The same order as drawFilterChips lays the chips out in, so Tab moves along them as they are
    // seen.
    std::vector<int> cycle { allMode, favouritesMode };
    for (int n = 1; n <= (int) categories.size(); ++n)
        cycle.push_back (n);
    cycle.push_back (noShortcutMode);

    const auto found = std::find (cycle.begin(), cycle.end(), currentFilterMode());
    const int here = found == cycle.end() ? 0 : (int) (found - cycle.begin());
    const int count = (int) cycle.size();
    // Adding count before the second remainder keeps the index from going negative: with two
    // categories there are 5 stops, and going back from 0 gives -1, then 4, "No shortcut". With at
    // least three stops the next one is never the current one, so cycling can't switch the "No
    // shortcut" toggle off by choosing it again.
    const int next = ((here + (direction < 0 ? -1 : 1)) % count + count) % count;
    setFilter (cycle[(size_t) next]);
}

// Unpins `id` if it is pinned, else pins it after the last one. The list here is changed before
// onToggleFavourite hears of it, and the rebuild puts the selection back on the first row. `id`
// must not refer to a string inside favourites, as erasing would change it before the callback.
void CommandPaletteModal::toggleFavourite (const juce::String& id)
{
    // An entry without an id can't be pinned: there would be nothing to find it by again.
    if (id.isEmpty())
        return;

    const auto found = std::find (favourites.begin(), favourites.end(), id);
    if (found != favourites.end())
        favourites.erase (found);
    else
        favourites.push_back (id);

    if (onToggleFavourite)
        onToggleFavourite (id);

    refreshResults();
}

bool CommandPaletteModal::isFavourite (const PaletteEntry& entry) const
{
    if (entry.id.empty())
        return false;
    const auto id = toJuce (entry.id);
    return std::find (favourites.begin(), favourites.end(), id) != favourites.end();
}

// Moves the selected pin by `delta` places among all pins. Works only in the Favourites view with
// no query, where the rows stand in pin order; search results need not.
void CommandPaletteModal::moveSelectedFavourite (int delta)
{
    if (! favouritesView || ! query.empty())
        return;

    const auto* result = selectedResult();
    if (result == nullptr || result->entry->id.empty())
        return;

    // A copy, as it is still needed after the erase below.
    const auto id = toJuce (result->entry->id);
    const auto found = std::find (favourites.begin(), favourites.end(), id);
    if (found == favourites.end())
        return;

    const int pos = (int) (found - favourites.begin());
    // At either end the target is held to the list, so it equals the present position and nothing
    // is reported.
    const int target = juce::jlimit (0, (int) favourites.size() - 1, pos + delta);
    if (target == pos)
        return;

    // After the erase the list is one shorter, so `target` is the final position in both
    // directions: A B C with A moved by 1 becomes B C, then B A C. Even the highest target is at
    // most the end of the shortened list, where insert is allowed.
    favourites.erase (found);
    favourites.insert (favourites.begin() + target, id);

    // The callback gets the step asked for, not the resulting position.
    if (onMoveFavourite)
        onMoveFavourite (id, delta);

    // Puts the selection on the first row, which is why it has to be set again below.
    refreshResults();

    // Stale pins have no result, so the moved pin's position among the pins need not be its
    // result index: find its result by id.
    for (size_t i = 0; i < results.size(); ++i)
        if (results[i].entry->id == id.toStdString())
            selected = (int) i;

    ensureSelectionVisible();
    repaint();
}

// The number shown beside a pin, 1 to 9, or 0 for none. It is counted in favourites, stale pins
// included, so that it names the same slot Alt and that digit run.
int CommandPaletteModal::pinBadge (const PaletteEntry& entry) const
{
    if (! favouritesView || entry.id.empty())
        return 0;

    const auto id = toJuce (entry.id);
    for (int n = 0; n < juce::jmin (9, (int) favourites.size()); ++n)
        if (favourites[(size_t) n] == id)
            return n + 1;
    return 0;
}

juce::String CommandPaletteModal::favouritesChipLabel() const
{
    return favourites.empty() ? juce::String ("Favourites") : "Favourites  " + juce::String ((int) favourites.size());
}

// Rebuilds results from entries, filter and query, then rows from results, and returns the
// selection and the scrolling to the top. Callers that want to keep a selection must find it again
// afterwards, as moveSelectedFavourite does.
void CommandPaletteModal::refreshResults()
{
    // Match objects obtained earlier through selectedResult are gone from here on.
    results.clear();

    if (favouritesView && query.empty())
    {
        // Without a query the pins themselves lead, so their order is kept; an id that no entry
        // carries is passed over but stays pinned.
        for (const auto& id : favourites)
        {
            const auto wanted = id.toStdString();
            for (const auto& entry : entries)
                if (entry.id == wanted)
                {
                    results.push_back ({ &entry, 0.0, false, {} });
                    break;
                }
        }
    }
    else
    {
        for (auto& match : searchPaletteEntries (entries, query))
        {
            const auto& entry = *match.entry;
            // In the Favourites view being pinned is the only test. Elsewhere "No shortcut" also
            // leaves out the documentation entries, which have no action key to miss, and the
            // category is compared unless it is "All".
            const bool keep = favouritesView
                ? isFavourite (entry)
                : ((! noShortcutOnly || (! entry.isDocEntry && entry.shortcut.empty()))
                   && (category == "All" || toJuce (entry.category) == category));
            if (keep)
                results.push_back (std::move (match));
        }
    }

    // Rows refer to results by index, so they are built only once results are complete. With no
    // results there are no rows either, not even a header, and paintContent shows a message
    // instead.
    rows.clear();
    if (! results.empty())
    {
        const auto entryRow = [this] (int index) { rows.push_back ({ false, {}, index }); };

        if (favouritesView)
        {
            // The header carries the "clear" link, so that link is offered only while no query is
            // typed.
            if (query.empty())
                rows.push_back ({ true, "FAVOURITES", -1 });
            for (int i = 0; i < (int) results.size(); ++i)
                entryRow (i);
        }
        else if (! query.empty())
        {
            // Search results keep the order the search returned them in, without headers that
            // would break it up.
            for (int i = 0; i < (int) results.size(); ++i)
                entryRow (i);
        }
        else
        {
            // Looked up in results rather than entries, so a recent action hidden by the current
            // filter is not listed. The order of recents is kept, and the first result with the
            // title is taken.
            std::vector<int> recentRows;
            for (const auto& recent : recents)
            {
                const auto wanted = recent.toStdString();
                for (int i = 0; i < (int) results.size(); ++i)
                    if (results[(size_t) i].entry->title == wanted)
                    {
                        recentRows.push_back (i);
                        break;
                    }
            }

            if (! recentRows.empty())
            {
                rows.push_back ({ true, "RECENT", -1 });
                for (const int i : recentRows)
                    entryRow (i);
            }

            // A header is added wherever the category differs from the one before, so entries of
            // one category must stand together, or its header appears again. As `previous` starts
            // empty, leading entries without a category get none. Recent actions are listed here a
            // second time, with the same result index.
            std::string previous;
            for (int i = 0; i < (int) results.size(); ++i)
            {
                const auto& name = results[(size_t) i].entry->category;
                if (name != previous)
                    rows.push_back ({ true, toJuce (name).toUpperCase(), -1 });
                previous = name;
                entryRow (i);
            }
        }
    }

    // The first row can be a header, which can't be selected, so the first entry row is looked
    // for. With no rows this stays 0, and selectedResult then gives null.
    selected = 0;
    for (const auto& row : rows)
        if (! row.isHeader)
        {
            selected = row.resultIndex;
            break;
        }
    firstVisibleRow = 0;
    repaint();
}

// Must follow each change of favouritesView: the Favourites view names the slot and reorder keys
// instead of Tab and Enter, and Ctrl+F reads "unpin" there.
void CommandPaletteModal::updateFooterHints()
{
    const FooterHint arrows { {}, "move", false, true };
    const FooterHint pinKey { "Ctrl+F", favouritesView ? "unpin" : "pin", true, false };

    std::vector<FooterHint> left;
    if (favouritesView)
        left = { arrows, { "Alt+1-9", "run", true, false }, { "Ctrl+Shift", "reorder", true, false }, pinKey };
    else
        left = { arrows, { "Tab", "filter", false, false }, { "Enter", "run", false, false }, pinKey };

    setFooterHints (std::move (left), { { "Esc", "close", false, false } });
}

//============================================================================== actions
const SearchMatches* CommandPaletteModal::selectedResult() const
{
    return juce::isPositiveAndBelow (selected, (int) results.size()) ? &results[(size_t) selected] : nullptr;
}

// Runs without checking the predicate; callers do that first. The title is recorded before the
// palette closes, and `entry` refers into entries, so onRecordRecent must not replace them.
void CommandPaletteModal::runEntry (const PaletteEntry& entry)
{
    if (onRecordRecent)
        onRecordRecent (toJuce (entry.title));

    // A copy, so that after close() neither the entry nor the palette is needed to run the action.
    // The palette is closed first, which lets the action open a window of its own.
    const auto action = entry.action;
    close();
    if (action)
        action();
}

void CommandPaletteModal::runSelected()
{
    const auto* result = selectedResult();
    if (result == nullptr)
        return;

    const auto& entry = *result->entry;
    // Asked at the moment of running, since the state may have changed after the row was painted.
    // An entry without a predicate can be run at any time.
    if (entry.predicate && ! entry.predicate())
    {
        showRefusal (entry);
        return;
    }

    runEntry (entry);
}

// Empty if the entry can run. Otherwise it is the entry's own reason, or a general sentence with
// its title when it gives none, so a refusal always has words to show.
juce::String CommandPaletteModal::whyUnavailable (const PaletteEntry& entry)
{
    if (! entry.predicate || entry.predicate())
        return {};
    const auto why = entry.whyUnavailable ? toJuce (entry.whyUnavailable()) : juce::String();
    return why.isNotEmpty() ? why : juce::String ("\"" + toJuce (entry.title) + "\" can't run right now.");
}

void CommandPaletteModal::showRefusal (const PaletteEntry& entry)
{
    // The foot says why until the next key or click; the palette stays open for another choice.
    refusal = whyUnavailable (entry);
    // The key hints make way for the texts; clearRefusal brings them back through
    // updateFooterHints.
    setFooterHints ({}, {});
    setFooterTexts (refusal, "Esc  close");
    repaint();
}

// Called first for each key and click, so it returns at once when there is nothing to take away.
void CommandPaletteModal::clearRefusal()
{
    if (refusal.isEmpty())
        return;
    refusal.clear();
    updateFooterHints();
    repaint();
}

// `slot` counts from 0. The pin is looked up in all entries, not in results, so it runs whatever
// filter or query is on; a pin whose entry is missing does nothing.
void CommandPaletteModal::runFavourite (int slot)
{
    if (! juce::isPositiveAndBelow (slot, (int) favourites.size()))
        return;

    const auto wanted = favourites[(size_t) slot].toStdString();
    for (const auto& entry : entries)
        if (! entry.id.empty() && entry.id == wanted)
        {
            if (! entry.predicate || entry.predicate())
                runEntry (entry);
            else
                showRefusal (entry);
            return;
        }
}

// The first row that shows the selected result, or -1. Headers carry index -1 and are skipped by
// their flag.
int CommandPaletteModal::rowIndexOfSelection() const
{
    for (int r = 0; r < (int) rows.size(); ++r)
        if (! rows[(size_t) r].isHeader && rows[(size_t) r].resultIndex == selected)
            return r;
    return -1;
}

// Steps over headers to the next entry row. At the top or bottom the loop runs out and the
// selection stays where it is: it doesn't wrap round.
void CommandPaletteModal::moveSelection (int direction)
{
    if (results.empty() || rows.empty())
        return;

    const int from = rowIndexOfSelection();
    if (from < 0)
        return;

    const int step = direction < 0 ? -1 : 1;
    for (int r = from + step; r >= 0 && r < (int) rows.size(); r += step)
        if (! rows[(size_t) r].isHeader)
        {
            selected = rows[(size_t) r].resultIndex;
            ensureSelectionVisible();
            repaint();
            return;
        }
}

// Scrolls by whole rows until the selected one is fully in the list. The heights added up here
// must be those paintContent draws with, or the selected row could be left out of sight.
void CommandPaletteModal::ensureSelectionVisible()
{
    const int target = rowIndexOfSelection();
    if (target < 0)
        return;

    // A row above the window, or first in it, becomes the top row.
    if (target <= firstVisibleRow)
    {
        firstVisibleRow = target;
        return;
    }

    // listArea is set by painting and is empty before the first one; one row's height is then
    // assumed.
    const int avail = juce::jmax (listArea.getHeight(), rowHeight);
    // Tries each later top row until everything from it through the target fits. Were rows 40 px
    // high and the list 100 px, going to row 3 from the top fails at 0 and at 1 (120 px) and fits
    // at 2 (80 px). At worst the target itself ends up on top.
    while (firstVisibleRow < target)
    {
        int sum = 0;
        bool reached = false;
        for (int r = firstVisibleRow; r < (int) rows.size(); ++r)
        {
            sum += rows[(size_t) r].isHeader ? headerHeight : rowHeight;
            if (r == target)
            {
                reached = true;
                break;
            }
            if (sum >= avail)
                break;
        }

        if (reached && sum <= avail)
            return;

        ++firstVisibleRow;
    }
}

//============================================================================== input
bool CommandPaletteModal::handleKey (const juce::KeyPress& key)
{
    // Before any key is looked at, so the refusal goes and the "clear all?" question is dropped
    // even by a key that does nothing else.
    clearRefusal();
    if (clearFavouritesArmed)
    {
        clearFavouritesArmed = false;
        repaint();
    }

    const auto mods = key.getModifiers();
    const bool shift = mods.isShiftDown(), ctrl = mods.isCtrlDown(), alt = mods.isAltDown();
    const int code = key.getKeyCode();

    if (ctrl && isLetterKey (key, 'P'))
    {
        close();
        return true;
    }

    // The search field is a text field: Ctrl+A selects what is typed, and what comes next
    // replaces it.
    if (ctrl && ! alt && isLetterKey (key, 'A'))
    {
        // An empty query is never marked as selected, yet the key still counts as used.
        if (! query.empty() && ! queryAllSelected)
        {
            queryAllSelected = true;
            repaint();
        }
        return true;
    }

    if (ctrl && isLetterKey (key, 'F'))
    {
        // toJuce makes a copy of the id, which toggleFavourite needs: its rebuild clears the
        // result the id came from.
        if (const auto* result = selectedResult(); result != nullptr && ! result->entry->id.empty())
            toggleFavourite (toJuce (result->entry->id));
        return true;
    }

    if (code == juce::KeyPress::tabKey)
    {
        cycleFilter (shift ? -1 : 1);
        return true;
    }

    if (ctrl && shift && (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey))
    {
        // Outside the Favourites view, or with a query typed, this changes nothing, but the key is
        // still used up.
        moveSelectedFavourite (code == juce::KeyPress::upKey ? -1 : 1);
        return true;
    }

    if (! shift && ! ctrl && ! alt)
    {
        if (code == juce::KeyPress::upKey)     { moveSelection (-1); return true; }
        if (code == juce::KeyPress::downKey)   { moveSelection (1);  return true; }
        if (code == juce::KeyPress::returnKey) { runSelected();      return true; }
        if (code == juce::KeyPress::backspaceKey)
        {
            if (! query.empty())
            {
                // One byte is one character here, because typing adds only codes 32 to 126. With
                // the whole query selected, a single Backspace empties it.
                if (queryAllSelected)
                    query.clear();
                else
                    query.pop_back();
                queryAllSelected = false;
                refreshResults();
            }
            return true;
        }
        if (code == juce::KeyPress::deleteKey && queryAllSelected)
        {
            query.clear();
            queryAllSelected = false;
            refreshResults();
            return true;
        }
    }

    // Alt+1 gives slot 0 and Alt+9 slot 8, the pins with the badges 1 and 9.
    if (alt && code >= '1' && code <= '9')
    {
        runFavourite (code - '1');
        return true;
    }

    // Only a bare or shifted key types: Ctrl+A or AltGr chords must not add letters here.
    const auto c = key.getTextCharacter();
    if (! ctrl && ! alt && c >= 32 && c <= 126)
    {
        // The first character typed over a selected query replaces it, as the flag is dropped
        // before the next one comes.
        if (queryAllSelected)
            query.clear();
        queryAllSelected = false;
        query.push_back ((char) c);
        refreshResults();
        return true;
    }

    return false;
}

// Tests the rectangles of the last painting, the smaller targets before the rows they may lie in.
void CommandPaletteModal::contentClicked (juce::Point<int> point)
{
    clearRefusal();
    // A click puts the caret back at the end of the text, as in a text field.
    if (queryAllSelected)
    {
        queryAllSelected = false;
        repaint();
    }

    // Empty unless the RECENT header was painted, and an empty rectangle contains no point.
    // Recents go at the first click, while pins need a second one.
    if (clearRecentsRect.contains (point))
    {
        recents.clear();
        if (onClearRecents)
            onClearRecents();
        refreshResults();
        return;
    }

    if (clearFavouritesRect.contains (point))
    {
        // The first click only arms the link, which then reads "clear all?"; the second empties
        // the pins. Any key, a click elsewhere or a change of filter disarms it.
        if (clearFavouritesArmed)
        {
            clearFavouritesArmed = false;
            favourites.clear();
            if (onClearFavourites)
                onClearFavourites();
            refreshResults();
        }
        else
        {
            clearFavouritesArmed = true;
            repaint();
        }
        return;
    }

    if (clearFavouritesArmed)
    {
        clearFavouritesArmed = false;
        repaint();
    }

    for (const auto& [area, mode] : chipRects)
        if (area.contains (point))
        {
            setFilter (mode);
            return;
        }

    // The star lies inside its row, so it is tested first, or a click on it would run the entry.
    // The return also covers an entry without an id: a click on its star does nothing.
    for (const auto& [area, index] : starRects)
        if (area.contains (point))
        {
            // The index dates from the last painting and results may be shorter by now, so it is
            // checked.
            if (juce::isPositiveAndBelow (index, (int) results.size()) && ! results[(size_t) index].entry->id.empty())
                toggleFavourite (toJuce (results[(size_t) index].entry->id));
            return;
        }

    for (const auto& [area, index] : rowRects)
        if (area.contains (point))
        {
            // runSelected works on the selection, so the clicked row is selected first; it also
            // refuses an entry that can't run.
            selected = index;
            runSelected();
            return;
        }
}

// The hand appears over the same rectangles contentClicked tests, and over the close button. A new
// click target has to be added in both places.
juce::MouseCursor CommandPaletteModal::getMouseCursor()
{
    const auto point = getMouseXYRelative();
    const auto inAny = [point] (const std::vector<std::pair<juce::Rectangle<int>, int>>& list)
    {
        return std::any_of (list.begin(), list.end(), [point] (const auto& item) { return item.first.contains (point); });
    };

    if (clearRecentsRect.contains (point) || clearFavouritesRect.contains (point) || inAny (chipRects)
        || inAny (starRects) || inAny (rowRects) || getCloseButtonBounds().contains (point))
        return juce::MouseCursor::PointingHandCursor;

    return juce::MouseCursor::NormalCursor;
}

//============================================================================== drawing
std::vector<juce::Rectangle<int>> CommandPaletteModal::layoutChips (juce::Rectangle<int> band, const std::vector<int>& widths)
{
    std::vector<juce::Rectangle<int>> chips;
    int x = band.getX(), y = band.getY();
    bool firstOnLine = true;
    for (const int width : widths)
    {
        // In a band 100 px wide at x 0, widths 60, 40 and 30 give x 0, then 65 + 40 passes 100 and
        // the second chip starts a new line at x 0, 28 px lower; the third follows it at x 45. The
        // first chip is placed even if it is wider than the band.
        if (! firstOnLine && x + width > band.getRight())
        {
            x = band.getX();
            y += 23 + 5;
            firstOnLine = true;
        }
        chips.push_back ({ x, y, width, 23 });
        x += width + 5;
        firstOnLine = false;
    }
    return chips;
}

// Five outer and five inner points in turn, 36 degrees apart, starting at the top: the quarter
// turn taken off is needed because angle 0 points right. In a 30 px area the outer radius is 15
// and the inner one 6.3.
void CommandPaletteModal::drawStar (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, bool filled, float thickness)
{
    const auto centre = area.getCentre();
    const float outer = juce::jmin (area.getWidth(), area.getHeight()) * 0.5f;

    juce::Path star;
    for (int i = 0; i < 10; ++i)
    {
        const float angle = (float) i * juce::MathConstants<float>::pi / 5.0f - juce::MathConstants<float>::halfPi;
        const float radius = (i % 2 == 0) ? outer : outer * 0.42f;
        const juce::Point<float> point (centre.x + radius * std::cos (angle), centre.y + radius * std::sin (angle));
        if (i == 0)
            star.startNewSubPath (point);
        else
            star.lineTo (point);
    }
    star.closeSubPath();

    g.setColour (colour);
    if (filled)
        g.fillPath (star);
    else
        g.strokePath (star, juce::PathStrokeType (thickness));
}

// `lit` holds character positions in rising order. One pass is enough: `next` moves on only when
// its position is reached, so with 0 and 3 the characters at 0 and 3 get litColour. Positions out
// of order would stay unlit.
void CommandPaletteModal::drawHighlightedText (juce::Graphics& g, const std::string& text, const std::vector<int>& lit,
                                               juce::Rectangle<int> area, const juce::Font& font,
                                               juce::Colour base, juce::Colour litColour)
{
    juce::Graphics::ScopedSaveState save (g);
    g.reduceClipRegion (area);
    g.setFont (font);

    // Titles are UTF-8 (song, instrument and pattern names): drawn, and counted by the positions,
    // character by character, never byte by byte.
    float x = (float) area.getX();
    size_t next = 0;
    const auto decoded = toJuce (text);
    int i = 0;
    for (auto p = decoded.getCharPointer(); ! p.isEmpty(); ++i)
    {
        const bool isLit = next < lit.size() && lit[next] == i;
        if (isLit)
            ++next;

        const juce::String character = juce::String::charToString (p.getAndAdvance());
        g.setColour (isLit ? litColour : base);
        // The box is wider than a character needs, so none is squeezed; the clip region above cuts
        // the title off at the end of `area`.
        g.drawText (character, juce::Rectangle<float> (x, (float) area.getY(), 200.0f, (float) area.getHeight()),
                    juce::Justification::centredLeft, false);
        x += font.getStringWidthFloat (character);
    }
}

// Stacks the search field, the chips and the list, and gathers the click targets as it draws. Each
// part takes no more than is left, so a low window shortens the list first and no height goes
// negative: of 400 px, 42 + 4 + 58 + 4 go to the upper parts and 292 to the list.
void CommandPaletteModal::paintContent (juce::Graphics& g, juce::Rectangle<int> content)
{
    // Emptied before the early returns below, so that a view without rows leaves no old target to
    // click.
    rowRects.clear();
    starRects.clear();
    clearRecentsRect = {};
    clearFavouritesRect = {};

    const int x = content.getX(), w = content.getWidth();
    int y = content.getY(), remaining = content.getHeight();

    const int s = juce::jmin (remaining, 42);
    drawSearchField (g, { x, y, w, s });
    y += s;
    remaining -= s;

    int gap = juce::jmin (remaining, 4);
    y += gap;
    remaining -= gap;
    const int chipsHeight = juce::jmin (remaining, 58);
    drawFilterChips (g, { x, y, w, chipsHeight });
    y += chipsHeight;
    remaining -= chipsHeight;

    gap = juce::jmin (remaining, 4);
    y += gap;
    remaining -= gap;
    // Kept in a member, because ensureSelectionVisible needs the list's height between paintings.
    listArea = { x, y, w, remaining };

    // Tested before the general case of no results. It also covers pins that are all stale, not
    // just an empty pin list.
    if (favouritesView && query.empty() && results.empty())
    {
        drawEmptyFavourites (g, listArea);
        return;
    }

    if (results.empty())
    {
        g.setColour (findColour (QuorColourId::textDim));
        g.setFont (makeUiFont (fonts.regular, 12.5f));
        const auto message = query.empty() ? juce::String ("Start typing to search every action.")
                                           : "No actions match \"" + toJuce (query) + "\"";
        g.drawText (message, juce::Rectangle<int> (x, y, w, juce::jmin (remaining, 76)), juce::Justification::centred, false);
        return;
    }

    int top = y;
    for (int r = juce::jmax (0, firstVisibleRow); r < (int) rows.size(); ++r)
    {
        const auto& row = rows[(size_t) r];
        const int height = row.isHeader ? headerHeight : rowHeight;
        // Only whole rows are drawn; one that would pass the lower edge is left out and gets no
        // click target.
        if (top + height > listArea.getBottom())
            break;

        if (row.isHeader)
            drawHeader (g, { x, top, w, height }, row.label);
        else
            drawRow (g, { x, top, w, height }, results[(size_t) row.resultIndex], row.resultIndex == selected, row.resultIndex);

        top += height;
    }
}

void CommandPaletteModal::drawSearchField (juce::Graphics& g, juce::Rectangle<int> band)
{
    const float x = (float) band.getX(), y = (float) band.getY(), s = (float) band.getHeight();

    g.setColour (atAlphaByte (findColour (QuorColourId::textDim), 178));
    const float r = 0.34f * 14.0f;
    const juce::Point<float> centre (x + 7.0f + r, y + 5.0f + r);
    g.drawEllipse (centre.x - r, centre.y - r, 2.0f * r, 2.0f * r, 1.4f);
    g.drawLine (centre.x + 0.7f * r, centre.y + 0.7f * r, x + 20.0f, y + s - 4.0f, 1.4f);

    const auto font = makeUiFont (fonts.regular, 15.5f);
    g.setFont (font);
    const auto text = toJuce (query);
    // Starts 32 px in, clear of the magnifier, and ends 2 px before the band's right edge.
    const juce::Rectangle<int> textArea (band.getX() + 32, band.getY(), band.getWidth() - 34, band.getHeight());
    if (query.empty())
    {
        g.setColour (atAlphaByte (findColour (QuorColourId::textDim), 153));
        g.drawText ("Search actions, settings and help...", textArea, juce::Justification::centredLeft, false);
    }
    else
    {
        g.setColour (findColour (QuorColourId::text));
        g.drawText (text, textArea, juce::Justification::centredLeft, false);
    }

    if (queryAllSelected && ! query.empty())
    {
        // The selection behind the text, as a text field marks it.
        g.setColour (atAlphaByte (accent, 90));
        g.fillRect (textArea.getX() - 1, band.getY() + band.getHeight() / 2 - 11, textWidth (font, text) + 2, 22);
        g.setColour (findColour (QuorColourId::text));
        // Drawn again, as the fill has just covered the first drawing.
        g.drawText (text, textArea, juce::Justification::centredLeft, false);
    }

    // The text starts at 32, so the caret at 34 plus its width stands 2 px after the last
    // character. In an empty field it stands at the start of the prompt.
    const int caretX = band.getX() + 30 + (query.empty() ? 0 : textWidth (font, text)) + 4;
    g.setColour (accent);
    g.fillRect (caretX, band.getY() + band.getHeight() / 2 - 9, 2, 18);

    g.setColour (findColour (QuorColourId::outline));
    g.fillRect (band.getX(), band.getBottom() - 1, band.getWidth(), 1);
}

void CommandPaletteModal::drawFilterChips (juce::Graphics& g, juce::Rectangle<int> band)
{
    chipRects.clear();

    const auto font = makeUiFont (fonts.medium, 10.5f);
    const auto gold = findColour (QuorColourId::keyHint);
    const int mode = currentFilterMode();
    const int pins = (int) favourites.size();
    const auto favouritesLabel = favouritesChipLabel();

    struct Chip { juce::String label; int mode; };
    // Each chip carries its mode, which goes into chipRects and from there to setFilter. The order
    // must match cycleFilter.
    std::vector<Chip> chips { { "All", allMode }, { favouritesLabel, favouritesMode } };
    for (int n = 1; n <= (int) categories.size(); ++n)
        chips.push_back ({ categories[(size_t) n - 1], n });
    chips.push_back ({ "No shortcut", noShortcutMode });

    std::vector<int> widths;
    // The Favourites chip needs room for its star: 18 px on the left, and 15 px around the label.
    // Other chips have 9 px on each side of theirs.
    for (const auto& chip : chips)
        widths.push_back (textWidth (font, chip.label) + (chip.mode == favouritesMode ? 33 : 18));

    const auto areas = layoutChips (band, widths);
    g.setFont (font);

    for (size_t i = 0; i < chips.size(); ++i)
    {
        const auto& chip = chips[i];
        const auto area = areas[i];
        const auto areaF = area.toFloat();
        const bool isSelected = chip.mode == mode;
        chipRects.push_back ({ area, chip.mode });

        if (chip.mode == favouritesMode)
        {
            const bool starFilled = pins > 0 || isSelected;
            juce::Colour content;
            if (isSelected)
            {
                g.setColour (gold);
                g.fillRoundedRectangle (areaF, 11.5f);
                content = findColour (QuorColourId::textOnAccent);
            }
            else
            {
                g.setColour (findColour (QuorColourId::panel));
                g.fillRoundedRectangle (areaF, 11.5f);

                juce::Path outline;
                outline.addRoundedRectangle (areaF.reduced (0.5f), 11.5f);
                // With nothing pinned the outline is dashed. createDashedStroke returns the dashes
                // as shapes, so they are filled, not stroked again.
                if (pins == 0)
                {
                    juce::Path dashed;
                    const float dashes[] = { 3.0f, 3.0f };
                    juce::PathStrokeType (1.0f).createDashedStroke (dashed, outline, dashes, 2);
                    g.setColour (atAlphaByte (findColour (QuorColourId::textDim), 178));
                    g.fillPath (dashed);
                }
                else
                {
                    g.setColour (atAlphaByte (gold, 153));
                    g.strokePath (outline, juce::PathStrokeType (1.0f));
                }
                content = pins > 0 ? gold : atAlphaByte (findColour (QuorColourId::text), 199);
            }

            drawStar (g, { areaF.getX() + 4.95f, areaF.getY() + 5.0f, 13.0f, 13.0f }, isSelected ? content : gold, starFilled, 1.4f);
            g.setColour (content);
            g.drawText (chip.label, juce::Rectangle<int> (area.getX() + 18, area.getY(), area.getWidth() - 18, 23),
                        juce::Justification::centred, false);
            // The Favourites chip is complete here; the code below colours the other ones.
            continue;
        }

        if (isSelected)
        {
            g.setColour (accent);
            g.fillRoundedRectangle (areaF, 11.5f);
            g.setColour (findColour (QuorColourId::textOnAccent));
        }
        else
        {
            g.setColour (findColour (QuorColourId::surface));
            g.fillRoundedRectangle (areaF, 11.5f);
            g.setColour (lightenTowardsWhite (findColour (QuorColourId::outline), 20.0f / 23.0f));
            g.drawRoundedRectangle (areaF.reduced (0.5f), 11.5f, 1.0f);
            g.setColour (atAlphaByte (findColour (QuorColourId::text), 217));
        }
        g.drawText (chip.label, area, juce::Justification::centred, false);
    }
}

void CommandPaletteModal::drawHeader (juce::Graphics& g, juce::Rectangle<int> row, const juce::String& label)
{
    // The label decides whether a "clear" link is drawn, so the strings must stay the ones
    // refreshResults puts into its rows.
    const bool isFavourites = label == "FAVOURITES";
    g.setColour (isFavourites ? findColour (QuorColourId::keyHint) : atAlpha (findColour (QuorColourId::textDim), 0.65f));
    g.setFont (makeSpacedFont (makeUiFont (fonts.regular, 10.0f)));
    g.drawText (label, juce::Rectangle<int> (row.getX() + 10, row.getY(), row.getWidth() - 20, 21), juce::Justification::bottomLeft, false);

    if (! isFavourites && label != "RECENT")
        return;

    const bool armed = isFavourites && clearFavouritesArmed;
    const juce::String link = armed ? "clear all?" : "clear";
    const auto linkFont = makeUiFont (fonts.regular, 10.0f);
    // The link changes its width when armed, so its rectangle is worked out from the text shown
    // now and stays aligned on the right.
    const int width = textWidth (linkFont, link) + 12;
    const int linkX = row.getRight() - 8 - width;

    g.setFont (linkFont);
    g.setColour (armed ? findColour (QuorColourId::bad) : atAlpha (findColour (QuorColourId::textDim), 0.8f));
    g.drawText (link, juce::Rectangle<int> (linkX, row.getY(), width, 21), juce::Justification::bottomRight, false);

    (isFavourites ? clearFavouritesRect : clearRecentsRect) = { linkX, row.getY(), width, headerHeight };
}

void CommandPaletteModal::drawRow (juce::Graphics& g, juce::Rectangle<int> row, const SearchMatches& result,
                                   bool isSelected, int resultIndex)
{
    // Holds the index of the result, not of the row, as contentClicked puts it straight into the
    // selection.
    rowRects.push_back ({ row, resultIndex });

    const auto& entry = *result.entry;
    // The predicate is asked at every painting of the row, so it should be quick and change
    // nothing. At 0.4 the row is faded but can still be selected.
    const float factor = (entry.predicate && ! entry.predicate()) ? 0.4f : 1.0f;
    const int x = row.getX(), y = row.getY(), w = row.getWidth(), h = row.getHeight();
    const auto gold = findColour (QuorColourId::keyHint);
    const auto textDim = findColour (QuorColourId::textDim);

    if (isSelected)
    {
        g.setColour (findColour (QuorColourId::panel).overlaidWith (atAlphaByte (accent, 33)));
        g.fillRoundedRectangle (juce::Rectangle<float> ((float) x + 2, (float) y + 1, (float) w - 4, (float) h - 2), 6.0f);
        g.setColour (accent);
        g.fillRoundedRectangle (juce::Rectangle<float> ((float) x + 2, (float) y + 7, 2.0f, (float) h - 14), 1.0f);
    }

    // Leading column: the pin's slot badge in the Favourites view, else the category's initial.
    const juce::Rectangle<int> column (x + 10, y + 1, 24, h - 2);
    if (const int badge = pinBadge (entry); badge > 0)
    {
        const auto box = juce::Rectangle<float> (18.0f, 18.0f).withCentre (column.toFloat().getCentre());
        // Multiplied into the colour's own alpha: for an opaque gold on a row that can't run, the
        // fill is 0.4 * 0.16 = 0.064.
        const float goldAlpha = gold.getFloatAlpha();
        g.setColour (gold.withAlpha (goldAlpha * factor * 0.16f));
        g.fillRoundedRectangle (box, 5.0f);
        g.setColour (gold.withAlpha (goldAlpha * factor * 0.55f));
        g.drawRoundedRectangle (box.reduced (0.5f), 5.0f, 1.0f);
        g.setColour (dimmed (gold, factor));
        g.setFont (makeUiFont (fonts.medium, 11.0f));
        g.drawText (juce::String (badge), box, juce::Justification::centred, false);
    }
    else if (! entry.category.empty())
    {
        // Decoded before the first character is taken, so an initial of several bytes stays whole.
        const auto initial = juce::String::charToString (toJuce (entry.category)[0]).toUpperCase();
        g.setColour (dimmed (isSelected ? accent : atAlphaByte (textDim, 153), factor));
        g.setFont (makeUiFont (fonts.medium, 12.0f));
        g.drawText (initial, column, juce::Justification::centred, false);
    }

    // Text area, with the pin star in its rightmost 22 px.
    const int textX = x + 38, textW = w - 40;
    const juce::Rectangle<int> starColumn (textX + textW - 22, y + 1, 22, h - 2);
    // Recorded for an entry without an id too; contentClicked then ignores the click instead of
    // running the row.
    starRects.push_back ({ starColumn, resultIndex });
    const auto starArea = juce::Rectangle<float> (14.0f, 14.0f).withCentre (starColumn.toFloat().getCentre());
    if (isFavourite (entry))
        drawStar (g, starArea, dimmed (gold, factor), true, 1.3f);
    else
        drawStar (g, starArea, atAlpha (textDim, isSelected ? 0.55f : 0.28f), false, 1.3f);

    // In a row 600 px wide the text area has 560 px, and 536 are left beside the star. A 60 px
    // shortcut chip starts at 476 of them and leaves 468 for the title.
    int titleWidth = textW - 22 - 2;
    if (! entry.shortcut.empty())
    {
        const auto chipFont = makeUiFont (fonts.medium, 11.0f);
        const auto shortcut = toJuce (entry.shortcut);
        const int chipWidth = textWidth (chipFont, shortcut) + 14;
        const int chipY = y + (h - 22) / 2 + 1;
        // A chip wider than the space is centred on it. titleWidth falls below zero after that,
        // which is why it is held to 0 further down.
        const int chipX = titleWidth >= chipWidth ? textX + titleWidth - chipWidth
                                                  : textX + (titleWidth - chipWidth) / 2;
        const auto chip = juce::Rectangle<int> (chipX, chipY, chipWidth, 20).toFloat();

        g.setColour (lightenTowardsWhite (findColour (QuorColourId::surface), 10.0f / 11.0f));
        g.fillRoundedRectangle (chip, 4.0f);
        g.setColour (findColour (QuorColourId::outline));
        g.drawRoundedRectangle (chip.reduced (0.5f), 4.0f, 1.0f);
        g.setColour (atAlpha (findColour (QuorColourId::text), 191.0f / 255.0f * factor));
        g.setFont (chipFont);
        g.drawText (shortcut, chip, juce::Justification::centred, false);

        titleWidth -= chipWidth + 8;
    }

    const int inner = h - 2;
    // A command that cannot run says why in place of what it does.
    const auto why = entry.whyUnavailable && factor < 1.0f ? toJuce (entry.whyUnavailable()) : juce::String();
    // With a second line the title takes half the height plus 2 px, and the line below gets the
    // rest; otherwise it fills the row and is centred. The general sentence of whyUnavailable is
    // not used here, so an entry that gives no reason keeps its description.
    const int titleHeight = entry.description.empty() && why.isEmpty() ? inner : juce::jmin (inner, inner / 2 + 2);
    const juce::Rectangle<int> titleArea (textX, y + 1, juce::jmax (0, titleWidth), titleHeight);
    const auto text = findColour (QuorColourId::text);
    drawHighlightedText (g, entry.title, result.positions, titleArea, makeUiFont (fonts.medium, 13.5f),
                         dimmed (atAlpha (text, isSelected ? 1.0f : 0.9f), factor), dimmed (accent, factor));

    if (! entry.description.empty() || why.isNotEmpty())
    {
        g.setColour (atAlpha (textDim, 217.0f / 255.0f * factor));
        g.setFont (makeUiFont (fonts.regular, 11.0f));
        g.drawText (why.isNotEmpty() ? why : toJuce (entry.description), juce::Rectangle<int> (textX, y + 1 + titleHeight, juce::jmax (0, titleWidth), inner - titleHeight),
                    juce::Justification::topLeft, true);
    }
}

// Fixed offsets from the top of the list, for a star, two lines and the key. The two lines share
// what is left after 86 px, the first one served first, so in a low list they shrink to nothing
// rather than to a negative height.
void CommandPaletteModal::drawEmptyFavourites (juce::Graphics& g, juce::Rectangle<int> list)
{
    const auto gold = findColour (QuorColourId::keyHint);
    const int x = list.getX(), W = juce::jmax (list.getWidth(), 0), T = list.getY(), H = list.getHeight();

    drawStar (g, { (float) x + (float) W / 2.0f - 15.0f, (float) T + 22.0f, 30.0f, 30.0f }, atAlpha (gold, 0.85f), false, 1.6f);

    const int rest = juce::jmax (H - 86, 0);
    const int a = juce::jmin (rest, 20);
    g.setColour (findColour (QuorColourId::text));
    g.setFont (makeUiFont (fonts.medium, 13.0f));
    g.drawText ("No favourites yet", juce::Rectangle<int> (x, T + 64, W, a), juce::Justification::centred, false);

    const int b = juce::jmin (rest - a, 18);
    g.setColour (findColour (QuorColourId::textDim));
    g.setFont (makeUiFont (fonts.regular, 11.5f));
    g.drawText ("Highlight any command, then pin it with", juce::Rectangle<int> (x, T + a + 64, W, b), juce::Justification::centred, false);

    const auto keyFont = makeUiFont (fonts.medium, 11.5f);
    const int cw = textWidth (keyFont, "Ctrl+F") + 20;
    // Follows the lines' real heights: with 20 and 18 px they start at 64 and 84, and the key
    // stands 8 px below the second, at 110.
    const auto chip = juce::Rectangle<int> (x + W / 2 - cw / 2, T + a + 72 + b, cw, 24).toFloat();
    g.setColour (atAlpha (gold, 0.16f));
    g.fillRoundedRectangle (chip, 5.0f);
    g.setColour (atAlpha (gold, 0.65f));
    g.drawRoundedRectangle (chip.reduced (0.5f), 5.0f, 1.0f);
    g.setColour (gold);
    g.setFont (keyFont);
    g.drawText ("Ctrl+F", chip, juce::Justification::centred, false);
}
} // namespace quornote
