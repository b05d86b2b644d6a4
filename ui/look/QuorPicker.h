// The keyboard-first chooser for one-of-many choices: a card over a dimmed editor with a filter
// field and a list or grid of items. Owned by the editor while open.
#pragma once

#include "FontSet.h"
#include "ModalScaffold.h"

#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>
#include <vector>

namespace quornote
{
struct QuorPickerItem
{
    int value = 0;
    juce::String label;
    juce::String detail;
    bool current = false;
};

class QuorPicker : public juce::Component
{
public:
    enum LayoutMode { automatic = 0, grid = 1, list = 2 };
    static constexpr int gridColumns = 6;

    QuorPicker (juce::String title, juce::String glyph, juce::Colour glyphColour, std::vector<QuorPickerItem> items,
                int layoutMode, juce::Colour accentColour, FontSet fonts, std::function<void (int)> onPick);
    ~QuorPicker() override;

    std::function<void()> onDismiss;
    juce::Point<int> anchor;

    /** Runs once: leaves modal state when topmost, then calls onDismiss. Never deletes. */
    void close();
    /** Picks the selected item (closing first), or only closes when nothing is selected. */
    void pickSelected();

    bool isGrid() const;
    int rowCount() const;
    int visibleRowCount() const;
    juce::Rectangle<int> getCardBounds() const;
    juce::Rectangle<int> getCellBounds (int filteredIndex) const;

    const juce::String& getFilterText() const noexcept      { return filterText; }
    const std::vector<int>& getFiltered() const noexcept     { return filtered; }
    int getSelectedIndex() const noexcept                     { return selectedIndex; }
    int getTopRow() const noexcept                            { return topRow; }
    bool isClosed() const noexcept                            { return closed; }
    juce::String getCountText() const;

    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void resized() override;

private:
    void refilter();
    void ensureSelectionVisible();
    void moveSelection (int rows, int columns);
    int cellAt (juce::Point<int> p) const;

    juce::String title, glyph, filterText;
    juce::Colour glyphColour, accentColour;
    FontSet fonts;
    std::vector<QuorPickerItem> items;
    std::vector<int> filtered;
    int layoutMode;
    int selectedIndex = 0;
    int topRow = 0;
    int hoverIndex = -1;
    bool closed = false;
    bool sizedOnce = false;
    std::function<void (int)> onPick;

    ModalScaffold scaffold { *this, [this] { return getCardBounds(); }, [this] { close(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuorPicker)
};
} // namespace quornote
