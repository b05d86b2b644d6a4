// The command palette: searches the command catalogue, settings and help, filters it by chips,
// keeps recents and pinned favourites, and runs the choice. Created, fed and owned by the
// editor's slot from one catalogue build until it closes.
#pragma once

#include "FuzzyMatch.h"
#include "ui/look/QuorModalShell.h"

struct PaletteInternals;

namespace quornote
{
/** One display row of the palette: a section header or an entry of `results`. */
struct PaletteRow
{
    bool isHeader = false;
    juce::String label;        // header text; empty for entry rows
    int resultIndex = -1;      // into results; -1 for headers
};

class CommandPaletteModal : public QuorModalShell
{
public:
    /** Filter modes; n >= 1 is the category categories[n - 1]. */
    enum FilterMode : int { allMode = 0, favouritesMode = -2, noShortcutMode = -1 };

    CommandPaletteModal (FontSet fonts, juce::Colour accent);
    ~CommandPaletteModal() override;

    std::function<void (const juce::String& title)> onRecordRecent;
    std::function<void()> onClearRecents;
    std::function<void (const juce::String& id)> onToggleFavourite;
    std::function<void()> onClearFavourites;
    std::function<void (const juce::String& id, int delta)> onMoveFavourite;

    /** Takes the catalogue over, lists its categories, and resets filter and query. */
    void setEntries (std::vector<PaletteEntry> entries);
    void setRecents (std::vector<juce::String> titles);
    void setFavourites (std::vector<juce::String> ids);

    /** Why the command last chosen could not run, shown in the foot until the next key or click;
        empty when nothing was refused. */
    const juce::String& getRefusal() const noexcept { return refusal; }
    /** Why an entry cannot run now: its own sentence, or a plain one when it has none; empty
        while it can run. */
    static juce::String whyUnavailable (const PaletteEntry&);

private:
    friend struct ::PaletteInternals;

    /** Shows All, Favourites, No shortcut or a category (FilterMode, or n >= 1 for categories[n - 1]). */
    void setFilter (int mode);
    /** One line of text whose characters at the ascending positions are drawn lit; clipped, no ellipsis. */
    static void drawHighlightedText (juce::Graphics&, const std::string& text, const std::vector<int>& lit,
                                     juce::Rectangle<int> area, const juce::Font& font, juce::Colour base, juce::Colour litColour);
    /** Lays chips of these widths out from the band's top-left: 23 high, 5 apart, a chip that
        would end past the right edge (and is not first on its line) starting a line 28 px lower. */
    static std::vector<juce::Rectangle<int>> layoutChips (juce::Rectangle<int> band, const std::vector<int>& widths);

    static constexpr int headerHeight = 24, rowHeight = 38;

    //============================================================================== model
    int currentFilterMode() const;
    /** Steps through All, Favourites, the categories, No shortcut (Tab +1, Shift+Tab -1). */
    void cycleFilter (int direction);

    void toggleFavourite (const juce::String& id);
    bool isFavourite (const PaletteEntry&) const;
    /** Moves the selected pin within the pins (Favourites view, empty query only). */
    void moveSelectedFavourite (int delta);

    /** The slot (1..9) whose badge the entry's row shows in the Favourites view; 0 for none. */
    int pinBadge (const PaletteEntry&) const;
    /** "Favourites", with two spaces and the count of stored pins (stale ones too) when there are any. */
    juce::String favouritesChipLabel() const;

    /** Rebuilds results and rows from entries, lists, filter and query; selects the top command. */
    void refreshResults();
    void updateFooterHints();

    //============================================================================== actions
    void runSelected();
    /** Runs the command pinned at this slot (from 0), whatever the view shows. */
    void runFavourite (int slot);
    void moveSelection (int direction);
    void ensureSelectionVisible();

    //============================================================================== shell
    juce::Rectangle<int> getPreferredSize() const override;
    void paintContent (juce::Graphics&, juce::Rectangle<int> content) override;
    void contentClicked (juce::Point<int>) override;
    bool handleKey (const juce::KeyPress&) override;
    juce::MouseCursor getMouseCursor() override;

    /** A five-pointed star in the rectangle, filled or outlined. */
    static void drawStar (juce::Graphics&, juce::Rectangle<float> area, juce::Colour colour, bool filled, float thickness);

    void drawSearchField (juce::Graphics&, juce::Rectangle<int> band);
    void drawFilterChips (juce::Graphics&, juce::Rectangle<int> band);
    void drawRow (juce::Graphics&, juce::Rectangle<int> row, const SearchMatches&, bool isSelected, int resultIndex);
    void drawEmptyFavourites (juce::Graphics&, juce::Rectangle<int> list);
    void drawHeader (juce::Graphics&, juce::Rectangle<int> row, const juce::String& label);

    const SearchMatches* selectedResult() const;
    /** Records the title as recent, closes, then runs a copy of the action (closing starts the release). */
    void runEntry (const PaletteEntry&);
    void showRefusal (const PaletteEntry&);
    void clearRefusal();
    int rowIndexOfSelection() const;

    //============================================================================== state
    std::vector<PaletteEntry> entries;
    std::string query;
    /** Ctrl+A selected the whole query: the next character typed replaces it, Backspace or
        Delete empties it. */
    bool queryAllSelected = false;
    std::vector<SearchMatches> results;
    std::vector<PaletteRow> rows;
    int selected = 0;
    int firstVisibleRow = 0;
    std::vector<std::pair<juce::Rectangle<int>, int>> rowRects;
    juce::String category { "All" };
    bool noShortcutOnly = false;
    std::vector<juce::String> categories;
    std::vector<std::pair<juce::Rectangle<int>, int>> chipRects;
    std::vector<juce::String> recents;
    juce::Rectangle<int> clearRecentsRect;
    juce::Rectangle<int> clearFavouritesRect;
    std::vector<std::pair<juce::Rectangle<int>, int>> starRects;
    std::vector<juce::String> favourites;
    bool favouritesView = false;
    bool clearFavouritesArmed = false;
    juce::Rectangle<int> listArea;
    juce::Colour accent;
    juce::String refusal;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CommandPaletteModal)
};
} // namespace quornote
