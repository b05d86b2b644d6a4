// The grid's bookmarks, presets and wheel inside the real editor: the gutter menu's section name goes
// through the editor's modal, a preset from the cell menu undoes in one step, Ctrl+wheel zooms the editor.
#include "EditorHarness.h"
#include "GridTestSupport.h"
#include "GuiEvents.h"

#include "ui/look/QuorModal.h"

#include <gtest/gtest.h>

namespace editor_pattern_extras_test
{
using namespace testing_support;

namespace
{
// Drives the pattern grid inside an opened editor on a real processor. The fixture opens the
// harness, hands out the editor's grid and the song pattern that grid shows, and turns a row into
// a gutter pixel. The tests give menu results straight to the grid's handlers, pump the message
// loop where an effect is posted, and then read the pattern, the painted pixels or the processor's
// undo state.
class EditorGridExtras : public ::testing::Test
{
protected:
    EditorGridExtras() { harness.open(); }

    PatternEditor& grid() { return inside (*harness.editor).patternEditor; }
    core::Pattern& pattern() { return inside (harness.processor).song.patterns[(size_t) grid().getPatternIndex()]; }

    juce::Point<int> gutterPoint (int row)
    {
        return { 20, inside (grid()).getGridTop() + (row - inside (grid()).getFirstVisibleRow()) * PatternEditor::rowHeight + 8 };
    }

    // The override is built from keys, so keys comes first. Both stand before the harness, so they
    // are in place while the editor opens and outlive it.
    FakeKeyState keys;
    platform::ScopedKeyStateOverride keyOverride { keys };
    EditorHarness harness;
};
} // namespace

TEST_F (EditorGridExtras, TheGutterMenuNamesASectionThroughTheEditorsModal)
{
    auto& g = grid();
    g.setViewMode (PatternEditor::viewClassic);
    g.mouseDown (mouseAt (g, gutterPoint (5), juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier)));
    EXPECT_EQ (g.getCursorRow(), 5);
    juce::PopupMenu::dismissAllActiveMenus();
    harness.pump();

    inside (g).handleBookmarkMenuResult (3, 5);   // "Add bookmark here"
    ASSERT_EQ (pattern().bookmarks.count (5), 1u);
    // Painted with the bookmark already set, so the later difference cannot come from the bookmark
    // merely appearing.
    auto unnamed = paintToImage (g);

    inside (g).handleBookmarkMenuResult (1, 5);   // "Set section name..."
    harness.pump();
    auto* modal = harness.editor->dialogHost().activeModal().get();
    ASSERT_NE (modal, nullptr);
    modal->getTextField().setText ("verse");
    modal->confirm();
    harness.pump();
    EXPECT_EQ (pattern().bookmarks[5], "verse");

    // The dot now carries the section's letter.
    auto named = paintToImage (g);
    // gutterPoint adds 8 to the row's top; taking it off again and adding 3 starts the 10 by 10
    // pixel search just inside row 5.
    const int y = gutterPoint (5).y - 8 + 3;
    bool differs = false;
    for (int py = y; py < y + 10; ++py)
        for (int px = 2; px < 12; ++px)
            differs = differs || unnamed.getPixelAt (px, py) != named.getPixelAt (px, py);
    EXPECT_TRUE (differs);
}

TEST_F (EditorGridExtras, APresetFromTheCellMenuWritesAndUndoesInOneStep)
{
    auto& g = grid();
    auto before = pattern().rows;
    g.handleCellMenuResult (103, 0, 0, 0);   // "Backbeat Snare"
    EXPECT_EQ (pattern().getCell (4, 0).note, 60);
    EXPECT_EQ (harness.processor.getUndoName(), "Insert preset");
    ASSERT_TRUE (g.keyPressed (named ('Z', ctrlMod)));
    EXPECT_EQ (pattern().rows, before);
}

TEST_F (EditorGridExtras, CtrlWheelOverTheGridZoomsTheEditor)
{
    auto& g = grid();
    const float zoom = inside (*harness.editor).userZoom;
    // The grid gets the wheel event but the zoom is read from the editor, so the grid has to pass
    // it on.
    g.mouseWheelMove (mouseAt (g, gutterPoint (3), ctrlMod), wheel (1.0f));
    harness.pump();
    EXPECT_GT (inside (*harness.editor).userZoom, zoom);
    EXPECT_EQ (harness.processor.canUndo(), false);
}
} // namespace editor_pattern_extras_test
