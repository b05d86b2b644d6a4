#include <gtest/gtest.h>

#include "EditorHarness.h"
#include "GuiEvents.h"
#include "ui/look/ColourTheme.h"

namespace doc_pane_in_editor_test
{
using namespace quornote;

TEST (DocPaneInEditor, SettingsPageWritesThroughTheProcessorAndWearsTheEditorsTheme)
{
    testing_support::EditorHarness harness;
    auto& editor = harness.open (1100, 760);
    auto& pane = inside (editor).helpPanel.settingsPane;
    pane.settings = &harness.processor;

    inside (editor).helpPanel.setVisible (true);
    inside (editor).helpPanel.setTab (1);
    EXPECT_TRUE (pane.isVisible());
    testing_support::paintToImage (pane);

    // The rows read their colours through the editor's look and feel.
    EXPECT_EQ (pane.findColour (QuorColourId::surface), makeBrightTheme().get (ColourTheme::surface));

    ASSERT_EQ (pane.choiceRows.count ("general.theme"), 1u);
    pane.choiceRows.at ("general.theme")->applyMenuResult (3);
    EXPECT_EQ (harness.processor.getTheme(), 2);

    // What the editor's settings sync does with it.
    inside (editor).applyTheme (harness.processor.getTheme());
    EXPECT_EQ (pane.findColour (QuorColourId::surface), makePetrolTheme().get (ColourTheme::surface));
    EXPECT_EQ (pane.choiceRows.at ("general.theme")->findColour (QuorColourId::outline),
               makePetrolTheme().get (ColourTheme::outline));

    // A reveal from outside (the palette, a cross link) finds its entry in another section.
    pane.revealPage ("grid.page_mode");
    EXPECT_EQ (pane.currentSectionId, "grid");
    EXPECT_EQ (pane.flashPageId, "grid.page_mode");
    pane.settings = nullptr;
}
} // namespace doc_pane_in_editor_test
