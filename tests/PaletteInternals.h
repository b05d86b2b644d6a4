// What a test sees inside the command palette that the program does not: its results, rows and
// filter state, the areas its clicks hit, and the steps its keys and clicks take.
#pragma once

#include "ui/palette/CommandPaletteModal.h"

// Wraps a living command palette so that a test can read and change its state and call its steps
// directly. The public fields are references bound in the constructor, so they show the palette's
// present state and assigning to one changes the palette itself. The methods hand their arguments
// to the palette's own code. Nothing is owned or copied here, so the wrapper must not be used
// after the palette is gone.
struct PaletteInternals
{
    using Modal = quornote::CommandPaletteModal;

    explicit PaletteInternals (Modal& p)
        : entries (p.entries), query (p.query), results (p.results), rows (p.rows), selected (p.selected),
          rowRects (p.rowRects), category (p.category), noShortcutOnly (p.noShortcutOnly), categories (p.categories),
          chipRects (p.chipRects), recents (p.recents), clearRecentsRect (p.clearRecentsRect),
          clearFavouritesRect (p.clearFavouritesRect), starRects (p.starRects), favourites (p.favourites),
          favouritesView (p.favouritesView), clearFavouritesArmed (p.clearFavouritesArmed), listArea (p.listArea),
          firstVisibleRow (p.firstVisibleRow), palette (p)
    {
    }

    void setFilter (int mode)                                   { palette.setFilter (mode); }
    // Recents are given by title but favourites by id. Both are plain strings, so the compiler
    // won't catch one passed for the other.
    void setRecents (std::vector<juce::String> titles)          { palette.setRecents (std::move (titles)); }
    void setFavourites (std::vector<juce::String> ids)          { palette.setFavourites (std::move (ids)); }
    bool isCurrentlyModal() const                               { return palette.isCurrentlyModal(); }
    // Returned by value, so the rectangle stays as it was at the call, unlike listArea and the
    // other rectangle fields, which follow the palette.
    juce::Rectangle<int> getCardBounds() const                  { return palette.getCardBounds(); }
    int currentFilterMode() const                               { return palette.currentFilterMode(); }
    void toggleFavourite (const juce::String& id)               { palette.toggleFavourite (id); }
    void moveSelectedFavourite (int delta)                      { palette.moveSelectedFavourite (delta); }
    int pinBadge (const PaletteEntry& entry) const    { return palette.pinBadge (entry); }
    juce::String favouritesChipLabel() const                    { return palette.favouritesChipLabel(); }
    void runSelected()                                          { palette.runSelected(); }
    void moveSelection (int direction)                          { palette.moveSelection (direction); }
    juce::Rectangle<int> getPreferredSize() const               { return palette.getPreferredSize(); }
    void paintContent (juce::Graphics& g, juce::Rectangle<int> area) { palette.paintContent (g, area); }
    void contentClicked (juce::Point<int> at)                   { palette.contentClicked (at); }

    // Static, like layoutChips below, so text drawing and chip layout can be tested without
    // building a palette.
    static void drawHighlightedText (juce::Graphics& g, const std::string& text, const std::vector<int>& lit, juce::Rectangle<int> area,
                                     const juce::Font& font, juce::Colour base, juce::Colour litColour)
    {
        Modal::drawHighlightedText (g, text, lit, area, font, base, litColour);
    }
    static std::vector<juce::Rectangle<int>> layoutChips (juce::Rectangle<int> band, const std::vector<int>& widths)
    {
        return Modal::layoutChips (band, widths);
    }

    // Replacing a list's contents keeps these references good, but a reference to one of its
    // elements can dangle once the palette refills the list.
    std::vector<PaletteEntry>& entries;
    std::string& query;
    std::vector<quornote::SearchMatches>& results;
    std::vector<quornote::PaletteRow>& rows;
    // Writing here sets the number and nothing more; moveSelection goes through the palette's own
    // step. Copying it into a plain int gives a value that no longer follows the palette.
    int& selected;
    std::vector<std::pair<juce::Rectangle<int>, int>>& rowRects;
    juce::String& category;
    bool& noShortcutOnly;
    std::vector<juce::String>& categories;
    std::vector<std::pair<juce::Rectangle<int>, int>>& chipRects;
    std::vector<juce::String>& recents;
    juce::Rectangle<int>& clearRecentsRect;
    juce::Rectangle<int>& clearFavouritesRect;
    std::vector<std::pair<juce::Rectangle<int>, int>>& starRects;
    // Assigning here bypasses setFavourites, and with it whatever else the palette does when its
    // favourites are set.
    std::vector<juce::String>& favourites;
    bool& favouritesView;
    bool& clearFavouritesArmed;
    juce::Rectangle<int>& listArea;
    int& firstVisibleRow;

private:
    // Used for the method calls; the fields above are bound to the same object, so both views
    // agree.
    Modal& palette;
};
