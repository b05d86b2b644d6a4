// What the grid's copy and paste messages name: the cell, block, track or whole pattern they took
// or wrote, and of a scope, which part of the cells. Driven by the keys a user presses.
#include "GridTestSupport.h"

namespace clipboard_messages_test
{
using namespace testing_support;

namespace
{
struct ClipboardCase
{
    const char* what;
    std::vector<juce::KeyPress> select;   // from row 0 of the first track
    juce::KeyPress copy;
    juce::String copied;
    int tracksBack;                       // Shift+Tab presses that bring the cursor to the first track
    bool toFirstRow;
    juce::String pasted;
};

const juce::KeyPress copyKey = named ('C', ctrlMod);
const juce::KeyPress scopedCopyKey = named ('C', ctrlMod.withFlags (juce::ModifierKeys::shiftModifier));
const juce::KeyPress shiftDown = named (juce::KeyPress::downKey, shiftMod);
const juce::KeyPress shiftEnd = named (juce::KeyPress::endKey, shiftMod);
const juce::KeyPress shiftRight = named (juce::KeyPress::rightKey, shiftMod);
const juce::KeyPress selectAllKey = named ('A', ctrlMod);

class ClipboardMessages : public GridFixture {};

/** A grid of its own for each case of a table. */
struct FreshGrid : GridFixture
{
    void TestBody() override {}
    using GridFixture::press;
    using GridFixture::grid;
};
} // namespace

TEST (ClipboardMessagesTable, CopyAndPasteNameWhatTheyTookAndWrote)
{
    // The song: four tracks of one lane, one pattern of 16 rows.
    const std::vector<ClipboardCase> cases {
        { "the cursor cell", {}, copyKey, "Copied: cell", 0, false, "Pasted: cell" },
        { "three rows of a track", { shiftDown, shiftDown }, copyKey, "Copied: block", 0, false, "Pasted: block" },
        { "a whole track", { shiftEnd }, copyKey, "Copied: track", 0, true, "Pasted: track" },
        { "two whole tracks", { shiftEnd, shiftRight }, copyKey, "Copied: block", 1, true, "Pasted: block" },
        { "the whole pattern", { selectAllKey }, copyKey, "Copied: pattern", 3, true, "Pasted: pattern" },
        { "the whole pattern's notes", { selectAllKey }, scopedCopyKey, "Copied: pattern notes", 3, true, "Pasted: pattern notes" },
        { "one cell's note", {}, scopedCopyKey, "Copied: note", 0, false, "Pasted: note" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        FreshGrid f;
        for (const auto& key : c.select)
            EXPECT_TRUE (f.press (key));
        EXPECT_TRUE (f.press (c.copy));
        EXPECT_EQ (f.grid->getStatusMessage(), c.copied);

        // Pasted where the copy came from, it writes what was copied.
        for (int t = 0; t < c.tracksBack; ++t)
            EXPECT_TRUE (f.press (named (juce::KeyPress::tabKey, shiftMod)));
        if (c.toFirstRow)
            f.grid->setCursorRow (0);
        EXPECT_TRUE (f.press (named ('V', ctrlMod)));
        EXPECT_EQ (f.grid->getStatusMessage(), c.pasted);
    }
}

TEST_F (ClipboardMessages, APasteCutShortByTheEndOfThePatternNamesTheBlockItWrote)
{
    EXPECT_TRUE (press (selectAllKey));
    EXPECT_TRUE (press (copyKey));
    EXPECT_EQ (grid->getStatusMessage(), "Copied: pattern");

    for (int t = 0; t < 3; ++t)
        EXPECT_TRUE (press (named (juce::KeyPress::tabKey, shiftMod)));
    grid->setCursorRow (8);
    EXPECT_TRUE (press (named ('V', ctrlMod)));
    EXPECT_EQ (grid->getStatusMessage(), "Pasted: block");
}
} // namespace clipboard_messages_test
