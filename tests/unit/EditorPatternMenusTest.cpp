// The grid's cell menu inside the real editor on a real processor: an effect chosen from the menu
// goes through the editor's value picker, lands in the cell and undoes; the grid's own prompt
// writes the same when the editor raises nothing.
#include "EditorHarness.h"
#include "ProcessorInternals.h"
#include "GridTestSupport.h"
#include "GuiEvents.h"

#include <gtest/gtest.h>

namespace editor_pattern_menus_test
{
using namespace testing_support;

namespace
{
class EditorGridMenus : public ::testing::Test
{
protected:
    EditorGridMenus() { harness.open(); }

    PatternEditor& grid() { return inside (*harness.editor).patternEditor; }
    bool press (const juce::KeyPress& key) { return grid().keyPressed (key); }

    FakeKeyState keys;
    platform::ScopedKeyStateOverride keyOverride { keys };
    EditorHarness harness;
};
} // namespace

using EditorGridMenusOnDesktop = EditorGridMenus;   // puts the editor in a real window

TEST_F (EditorGridMenusOnDesktop, ACellMenuEffectGoesThroughTheEditorsValuePickerAndUndoes)
{
    harness.showOnDesktop();
    auto& g = grid();
    auto& cell = inside (harness.processor).song.patterns[0].getCell (2, 0);
    cell.effect = 12;
    cell.param = 0x70;

    const juce::Point<int> p { inside (g).getLaneX (0, 0) + 5, inside (g).getGridTop() + (2 - inside (g).getFirstVisibleRow()) * PatternEditor::rowHeight + 8 };
    g.mouseDown (mouseAt (g, p, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier)));
    EXPECT_EQ (inside (g).selectionAnchorRow, 2);
    juce::PopupMenu::dismissAllActiveMenus();
    harness.pump();

    g.handleCellMenuResult (72, 2, 0, 0);   // "C   Set Volume"
    harness.pump();
    auto* picker = inside (*harness.editor).openValuePicker.getComponent();
    ASSERT_NE (picker, nullptr);
    EXPECT_EQ (picker->getValue(), 112);
    picker->nudge (1);
    picker->close();
    harness.pump();
    EXPECT_EQ (cell.effect, 12);
    EXPECT_EQ (cell.param, 113);

    ASSERT_TRUE (press (named ('Z', ctrlMod)));
    EXPECT_EQ (cell.param, 0x70);

    // Without the editor's requests the grid's own prompt writes the same.
    g.requestValuePicker = nullptr;
    g.requestModal = nullptr;
    g.requestEffectPicker = nullptr;
    g.handleCellMenuResult (72, 2, 0, 0);
    ASSERT_EQ (inside (g).openAlerts.size(), 1);
    inside (g).openAlerts[0]->getTextEditor ("param")->setText ("71");
    inside (g).openAlerts[0]->exitModalState (1);
    harness.pump();
    EXPECT_EQ (cell.effect, 12);
    EXPECT_EQ (cell.param, 0x71);
}
} // namespace editor_pattern_menus_test
