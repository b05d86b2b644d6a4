// The searchable library of grooves and rhythm shapes: a card over the dimmed editor with a search
// line, group tabs, six rows and a footer that previews a row. Owned by the editor's slot while open.
#pragma once

#include "model/RhythmState.h"
#include "ui/look/FontSet.h"

#include <functional>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

namespace quornote
{
class RhythmLibraryPicker : public juce::Component
{
public:
    struct Entry
    {
        juce::String name;
        juce::String group;
        juce::String description;
        juce::String detail;
        int hits = 0, steps = 0, rotation = 0;
        bool isGroove = false;
        int tableIndex = 0;
    };

    /** Where the parts of the picker go for a picker of the given size. */
    struct Layout
    {
        juce::Rectangle<int> card, title, search, tabs, rows, footer;
    };

    static constexpr int rowHeight = 38;
    static constexpr int shownRows = 6;

    /** Fills the entries and the tabs from the tables and selects what `current` is: its groove,
        else (on the shapes' tab) its shape, else the first row of `initialGroup`. */
    RhythmLibraryPicker (juce::Colour accentColour, FontSet fonts, const RhythmState& current,
                         juce::String initialGroup, std::function<void (bool isGroove, int tableIndex)> onPick);
    ~RhythmLibraryPicker() override;

    /** Called once when the picker closes, after a pick or without one. */
    std::function<void()> onClose;
    std::function<void (bool isGroove, int tableIndex)> onPick;

    static Layout computeLayout (int width, int height);

    /** The play mode of a groove as its row shows it: "single", "OCT" …, "scl+ Minor pentatonic". */
    static juce::String grooveModeText (const RhythmState& state);

    /** "1-6 / 23": the rows shown and how many there are. */
    static juce::String scrollIndicatorText (int scroll, int count);

    /** The shape's ring: the steps on a circle from the top, the hits joined and dotted. */
    static void drawMiniRing (juce::Graphics& g, juce::Rectangle<float> area, int hits, int steps, int rotation,
                              juce::Colour hitColour, juce::Colour restColour);

    void applyFilter();
    int rowAt (juce::Point<int> point) const;
    int tabAt (juce::Point<int> point) const;
    juce::Rectangle<int> getTabBounds (int index) const;
    juce::Rectangle<int> getRowBounds (int index) const;
    void moveSelection (int delta);

    /** Once: leaves modal state when topmost, hides, then calls onClose. Never deletes. */
    void close();
    /** Picks the selected row, then closes; only closes when no row is selected. */
    void pickSelected();

    const std::vector<Entry>& getEntries() const noexcept   { return entries; }
    const juce::StringArray& getGroups() const noexcept     { return groups; }
    const std::vector<int>& getVisible() const noexcept     { return visible; }
    const juce::String& getFilter() const noexcept          { return filter; }
    int getSelectedGroup() const noexcept                   { return selectedGroup; }
    int getSelectedRow() const noexcept                     { return selectedRow; }
    int getScroll() const noexcept                          { return scroll; }
    int getHoverRow() const noexcept                        { return hoverRow; }
    int getHoverTab() const noexcept                        { return hoverTab; }
    bool isClosing() const noexcept                         { return closing; }
    const Layout& getLayout() const noexcept                { return layout; }

    /** What the list says when it has no rows. */
    juce::String emptyListText() const;

    /** The entry of a row of visible, or null outside it. */
    const Entry* entryOfRow (int row) const;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

private:
    void buildEntries();
    void selectInitial (const RhythmState& current, const juce::String& initialGroup);
    void scrollToSelection();
    void restartRows();
    void paintSearch (juce::Graphics&) const;
    void paintTabs (juce::Graphics&) const;
    void paintRows (juce::Graphics&) const;
    void paintFooter (juce::Graphics&) const;

    juce::Colour accent;
    FontSet fonts;
    std::vector<Entry> entries;
    juce::StringArray groups;
    std::vector<int> visible;
    juce::String filter;
    int selectedGroup = 0;
    int selectedRow = 0;
    int scroll = 0;
    int hoverRow = -1;
    int hoverTab = -1;
    bool closing = false;
    Layout layout;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RhythmLibraryPicker)
};
} // namespace quornote
