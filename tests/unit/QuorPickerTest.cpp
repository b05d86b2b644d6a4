/*
 * Builds pickers of a known size and drives them with key presses and mouse events passed directly
 * to their handlers, then reads back the selection, scroll position, filter and card geometry.
 * Picked values land in a vector owned by the test, and dismissals are counted through onDismiss,
 * so a test can tell a pick from a plain close. No window is opened.
 */
#include <gtest/gtest.h>

#include "GuiEvents.h"
#include "ui/look/QuorPicker.h"

#include <algorithm>
#include <tuple>

namespace quor_picker_test
{
using namespace quornote;
using testing_support::mouseAt;

namespace
{
// Values are ten times the index, so a test that gets an index where a value is due will fail: the
// third label has index 2 and value 20. The argument current is an index, compared before the
// multiplication, and -1 marks no item as current.
std::vector<QuorPickerItem> itemsFrom (std::initializer_list<const char*> labels, int current = -1)
{
    std::vector<QuorPickerItem> items;
    int value = 0;
    for (auto* label : labels)
    {
        items.push_back ({ value * 10, label, {}, value == current });
        ++value;
    }
    return items;
}

// The callback keeps the pointer to picks, so the vector has to outlive the picker; without one,
// picks are ignored. The size is set after construction, which is when the list first learns how
// many rows fit. With the default mode the picker chooses between grid and list from its labels.
std::unique_ptr<QuorPicker> makePicker (std::vector<QuorPickerItem> items, std::vector<int>* picks = nullptr, int mode = 0)
{
    auto picker = std::make_unique<QuorPicker> ("Scale", "S", juce::Colours::orange, std::move (items), mode,
                                                juce::Colours::skyblue, FontSet {},
                                                [picks] (int v) { if (picks != nullptr) picks->push_back (v); });
    picker->setSize (800, 600);
    return picker;
}

const juce::KeyPress escapeKey (juce::KeyPress::escapeKey);
}

TEST (QuorPicker, ShortLabelsMakeAGrid)
{
    // Labels of up to three characters give a grid here, while a single five-letter label is
    // enough for a list. An empty picker is not a grid, and asking for the grid mode overrides the
    // labels.
    EXPECT_TRUE (makePicker (itemsFrom ({ "C", "C#", "Dm7", "Ebm" }))->isGrid());
    EXPECT_FALSE (makePicker (itemsFrom ({ "C", "Major" }))->isGrid());
    EXPECT_FALSE (makePicker ({})->isGrid());
    EXPECT_TRUE (makePicker (itemsFrom ({ "Major" }), nullptr, QuorPicker::grid)->isGrid());
}

// Fourteen items in six columns make three rows, the last holding only 12 and 13. Down from 12
// would reach 18 and is held at 13, the last item; up from 13 goes back six to 7. Two steps left
// then pass 6, the first cell of the second row, and end on 5.
TEST (QuorPicker, GridRowsAndClampedMoves)
{
    std::vector<QuorPickerItem> items;
    for (int i = 0; i < 14; ++i)
        items.push_back ({ i, juce::String (i), {}, i == 12 });
    auto picker = makePicker (std::move (items));

    EXPECT_EQ (picker->rowCount(), 3);
    EXPECT_EQ (picker->getSelectedIndex(), 12) << "opens on the current item";
    picker->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    EXPECT_EQ (picker->getSelectedIndex(), 13);
    picker->keyPressed (juce::KeyPress (juce::KeyPress::upKey));
    EXPECT_EQ (picker->getSelectedIndex(), 7);
    picker->keyPressed (juce::KeyPress (juce::KeyPress::leftKey));
    picker->keyPressed (juce::KeyPress (juce::KeyPress::leftKey));
    EXPECT_EQ (picker->getSelectedIndex(), 5) << "left from the first column wraps to the row above";
}

TEST (QuorPicker, VisibleRowsFollowTheHeight)
{
    std::vector<QuorPickerItem> items;
    for (int i = 0; i < 40; ++i)
        items.push_back ({ i, "Item " + juce::String (i), {}, false });
    auto picker = makePicker (std::move (items));
    picker->setSize (800, 500);
    EXPECT_EQ (picker->visibleRowCount(), 8);
    picker->setSize (800, 200);
    // With little height the row count shrinks so that the card still fits: at 178 it stays within
    // the 200 of the picker.
    EXPECT_EQ (picker->visibleRowCount(), 2);
    EXPECT_EQ (picker->getCardBounds().getHeight(), 118 + 60);
}

// The list scrolls no further than it must to show the current entry, which then sits on the
// bottom row. With eight rows, entry 20 gives 20 - 7 = 13 as the top row, and entry 11 of 12 gives
// 4. Entries 0 to 7, or no current entry at all, leave the list at the top.
TEST (QuorPicker, AListOpensWithTheCurrentEntryInViewAndTheRowsAboveIt)
{
    // (items, current entry) → first visible row once the picker has its size (8 rows fit).
    const std::tuple<int, int, int> cases[] = {
        { 3, 2, 0 },     // a short list shows every row, not the current one alone
        { 8, 7, 0 },
        { 12, 11, 4 },   // the last entry current: the last eight rows
        { 40, 20, 13 },  // the current entry on the bottom row, seven rows above it
        { 40, 3, 0 },
        { 40, -1, 0 },
    };
    for (const auto& [count, current, top] : cases)
    {
        SCOPED_TRACE (juce::String (count) + " items, current " + juce::String (current));
        std::vector<QuorPickerItem> items;
        for (int i = 0; i < count; ++i)
            items.push_back ({ i, "Instrument " + juce::String (i), {}, i == current });
        auto picker = makePicker (std::move (items), nullptr, QuorPicker::list);

        EXPECT_EQ (picker->getTopRow(), top);
        EXPECT_EQ (picker->visibleRowCount(), std::min (count, 8));
        for (int i = top; i < top + picker->visibleRowCount(); ++i)
            EXPECT_FALSE (picker->getCellBounds (i).isEmpty()) << i;
        // Without a current entry there is no cell to look for, and -1 is not a valid index.
        if (current >= 0)
        {
            EXPECT_FALSE (picker->getCellBounds (current).isEmpty());
        }
    }
}

TEST (QuorPicker, ALaterResizeKeepsTheScrollAndTheSelectionInView)
{
    std::vector<QuorPickerItem> items;
    for (int i = 0; i < 40; ++i)
        items.push_back ({ i, "Item " + juce::String (i), {}, i == 20 });
    auto picker = makePicker (std::move (items), nullptr, QuorPicker::list);
    ASSERT_EQ (picker->getTopRow(), 13);

    picker->keyPressed (juce::KeyPress (juce::KeyPress::upKey));   // 19, still in view
    picker->setSize (800, 590);
    EXPECT_EQ (picker->getTopRow(), 13);
    picker->setSize (800, 200);   // two rows: the selection (19) stays in view
    // Rows 13 and 14 alone would hide entry 19, so the list scrolls until 19 is on the lower of
    // the two rows, with 18 at the top.
    EXPECT_EQ (picker->getTopRow(), 18);
}

TEST (QuorPicker, FilterMatchesLabelsWithoutCaseAndCounts)
{
    auto items = itemsFrom ({ "major", "minor", "Dorian" });
    // This detail contains the text typed below, so the entry would turn up in the result if
    // details were searched as well as labels.
    items[2].detail = "mode of major";
    auto picker = makePicker (std::move (items));
    EXPECT_EQ (picker->getCountText(), "3 items");

    picker->keyPressed (juce::KeyPress ('M', juce::ModifierKeys::shiftModifier, 'M'));
    picker->keyPressed (juce::KeyPress ('A', juce::ModifierKeys::shiftModifier, 'A'));
    EXPECT_EQ (picker->getFilterText(), "MA");
    // The filtered list holds indices into the original items, not their values: 0 stands for
    // "major". Typing in capitals makes no difference to the match.
    EXPECT_EQ (picker->getFiltered(), (std::vector<int> { 0 })) << "details never match";
    EXPECT_EQ (picker->getCountText(), "1 of 3");

    EXPECT_TRUE (picker->keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey)));
    EXPECT_EQ (picker->getFilterText(), "M");
    EXPECT_EQ (picker->getFiltered().size(), 2u);
}

// Neither label contains an x, yet the first escape only empties the filter and leaves the picker
// open. The second closes it, and the third finds it closed already, so the dismissal is reported
// once.
TEST (QuorPicker, EscapeClearsTheFilterThenCloses)
{
    int dismissals = 0;
    auto picker = makePicker (itemsFrom ({ "one", "two" }));
    picker->onDismiss = [&] { ++dismissals; };

    picker->keyPressed (juce::KeyPress ('x', {}, 'x'));
    picker->keyPressed (escapeKey);
    EXPECT_EQ (picker->getFilterText(), "");
    EXPECT_FALSE (picker->isClosed());

    picker->keyPressed (escapeKey);
    picker->keyPressed (escapeKey);
    EXPECT_TRUE (picker->isClosed());
    EXPECT_EQ (dismissals, 1);
}

TEST (QuorPicker, ReturnPicksAfterClosing)
{
    std::vector<int> picks;
    int dismissals = 0;
    auto picker = makePicker (itemsFrom ({ "one", "two", "three" }), &picks);
    picker->onDismiss = [&] { ++dismissals; };
    // The five letters of "three" make this a list, so down moves by one entry, from index 0 to 1,
    // whose value is 10. In a grid of six columns the same key would go to the last item instead.
    picker->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    picker->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_EQ (picks, (std::vector<int> { 10 }));
    EXPECT_EQ (dismissals, 1);
}

TEST (QuorPicker, ClicksPickInsideAndCloseOutside)
{
    std::vector<int> picks;
    int dismissals = 0;
    auto picker = makePicker (itemsFrom ({ "one", "two", "three" }), &picks);
    picker->onDismiss = [&] { ++dismissals; };

    // The cell is read before the click because the pick closes the picker. Index 2 carries the
    // value 20.
    const auto cell = picker->getCellBounds (2).getCentre();
    picker->mouseDown (mouseAt (*picker, cell));
    picker->mouseUp (mouseAt (*picker, cell));
    EXPECT_EQ (picks, (std::vector<int> { 20 }));

    std::vector<int> none;
    auto other = makePicker (itemsFrom ({ "one" }), &none);
    int otherDismissals = 0;
    other->onDismiss = [&] { ++otherDismissals; };
    // A point near the bottom right corner of the 800 by 600 picker lies outside the card. The
    // press alone closes the picker, with no release needed, and nothing is picked.
    other->mouseDown (mouseAt (*other, { 790, 590 }));
    EXPECT_TRUE (none.empty());
    EXPECT_EQ (otherDismissals, 1);
}

TEST (QuorPicker, EmptyPickerReadsNoMatches)
{
    auto picker = makePicker ({});
    EXPECT_EQ (picker->getCountText(), "0 items");
    juce::Image image (juce::Image::ARGB, 800, 600, true);
    juce::Graphics g (image);
    picker->paintEntireComponent (g, false);   // draws "No matches" without any item
    // With no entry to pick, return still closes the picker instead of leaving it open or reading
    // an item that is not there.
    picker->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_TRUE (picker->isClosed());
}
} // namespace quor_picker_test
