/*
 * Drives the help panel directly, calling its mouse, key, link and timer handlers instead of
 * running a real window. The fixture owns the processor and the panel, counts close requests and
 * supplies a clock that moves only when a test advances it. The tests follow the panel's switching
 * between its Help and Settings panes, the links that cross from one to the other, and the
 * geometry that decides whether a press closes it. A separate test checks the built-in application
 * icon.
 */
#include <gtest/gtest.h>

#include "GuiEvents.h"
#include "MessagePump.h"
#include "WrapperType.h"
#include "core/QuorNoteAudioProcessor.h"
#include "ui/help/QuorNoteHelpPanel.h"
#include "ui/look/AppIcon.h"
#include "ui/look/QuorLookAndFeel.h"

namespace help_panel_test
{
using namespace quornote;
using testing_support::mouseAt;

namespace
{
// Member order matters: the panel is declared after the look and feel and the processor it uses,
// so it is destroyed before them.
struct PanelFixture : ::testing::Test
{
    PanelFixture()
    {
        panel.setLookAndFeel (&lnf);
        panel.setSize (1200, 900);
        panel.onClose = [this] { ++closes; };
        // Both panes read the fixture's clock, so flash timing can be tested to the millisecond
        // without waiting.
        panel.helpPane.millisecondCounter = [this] { return now; };
        panel.settingsPane.millisecondCounter = [this] { return now; };
    }

    // Detaches the look and feel first, since JUCE expects none to be destroyed while a component
    // still uses it.
    ~PanelFixture() override { panel.setLookAndFeel (nullptr); }

    QuorLookAndFeel lnf;
    QuorNoteAudioProcessor processor;
    QuorNoteHelpPanel panel { processor };
    int closes = 0;
    juce::uint32 now = 1000;
};
} // namespace

TEST_F (PanelFixture, StartsOnHelpAndLaysTheCardOut)
{
    EXPECT_EQ (panel.currentTab, 0);
    EXPECT_TRUE (panel.helpPane.isVisible());
    EXPECT_FALSE (panel.settingsPane.isVisible());
    EXPECT_EQ (panel.settingsPane.settings, &processor);
    EXPECT_EQ (panel.helpPane.settings, &processor);

    const auto g = QuorNoteHelpPanel::geometryFor (1200, 900);
    // The margins are 50 and 40 pixels, and padding of 24 puts the content at 74, 64 with a size
    // of 1052 by 772. The tab strip starts 44 below that and is 38 high. After a gap of 10 the
    // panes begin at y 156 and take the remaining 680.
    EXPECT_EQ (g.card, juce::Rectangle<int> (50, 40, 1100, 820));
    EXPECT_EQ (panel.tabStrip.getBounds(), juce::Rectangle<int> (74, 64 + 44, 1052, 38));
    EXPECT_EQ (panel.helpPane.getBounds(), juce::Rectangle<int> (74, 64 + 44 + 38 + 10, 1052, 772 - 44 - 38 - 10));
    EXPECT_EQ (panel.settingsPane.getBounds(), panel.helpPane.getBounds());
    // Nothing is compared; this only runs the paint code once at full size.
    testing_support::paintToImage (panel);
}

TEST_F (PanelFixture, TitleNamesTheRunningDeliverable)
{
    {
        testing_support::ScopedWrapperType standalone (juce::AudioProcessor::wrapperType_Standalone);
        EXPECT_EQ (QuorNoteHelpPanel::titleText(), "QuorStation  -  Help");
    }
    {
        testing_support::ScopedWrapperType plugin (juce::AudioProcessor::wrapperType_VST3);
        EXPECT_EQ (QuorNoteHelpPanel::titleText(), "QuorNote  -  Help");
    }
}

TEST_F (PanelFixture, SetTabClampsAndShowsOnePane)
{
    // Indexes out of range go to the nearest tab: 7 becomes 1 and -3 becomes 0.
    panel.setTab (7);
    EXPECT_EQ (panel.currentTab, 1);
    EXPECT_EQ (panel.tabStrip.selectedTab, 1);
    EXPECT_TRUE (panel.settingsPane.isVisible());
    EXPECT_FALSE (panel.helpPane.isVisible());

    panel.setTab (-3);
    EXPECT_EQ (panel.currentTab, 0);
    EXPECT_TRUE (panel.helpPane.isVisible());

    panel.helpPane.openPage ("grid");
    panel.showHelpHome();
    EXPECT_TRUE (panel.helpPane.currentSectionId.isEmpty());
}

TEST_F (PanelFixture, TabStripFiresOnlyForTheOtherTab)
{
    auto& strip = panel.tabStrip;
    int fired = 0;
    // Replaces the panel's own handler, so what follows shows the strip updating selectedTab by
    // itself.
    strip.onTabChanged = [&] (int) { ++fired; };

    // Tab 0 covers x 0 to 139 and tab 1 covers 146 to 285, with a gap of six pixels between. These
    // presses hit the tab already selected, the gap, or the space beyond the last tab, so none may
    // fire.
    const int xs[] = { 10, 140, 143, 145, 300 };
    for (int x : xs)
        strip.mouseDown (mouseAt (strip, { x, 10 }));
    EXPECT_EQ (fired, 0);

    strip.mouseDown (mouseAt (strip, { 146, 10 }));
    EXPECT_EQ (fired, 1);
    EXPECT_EQ (strip.selectedTab, 1);
    strip.mouseDown (mouseAt (strip, { 200, 30 }));
    EXPECT_EQ (fired, 1);

    EXPECT_EQ (QuorNoteHelpPanel::TabStrip::tabAt (139), 0);
    EXPECT_EQ (QuorNoteHelpPanel::TabStrip::tabAt (285), 1);
    EXPECT_EQ (QuorNoteHelpPanel::TabStrip::tabAt (286), -1);
}

TEST_F (PanelFixture, EscClosesOnlyWithoutModifiers)
{
    using juce::KeyPress;
    using juce::ModifierKeys;
    // A false result leaves the key unconsumed, so JUCE can offer it to a parent component.
    EXPECT_FALSE (panel.keyPressed (KeyPress (KeyPress::escapeKey, ModifierKeys::ctrlModifier, 0)));
    EXPECT_FALSE (panel.keyPressed (KeyPress (KeyPress::escapeKey, ModifierKeys::shiftModifier, 0)));
    EXPECT_FALSE (panel.keyPressed (KeyPress (KeyPress::escapeKey, ModifierKeys::altModifier, 0)));
    EXPECT_FALSE (panel.keyPressed (KeyPress ('a')));
    EXPECT_EQ (closes, 0);
    EXPECT_TRUE (panel.keyPressed (KeyPress (KeyPress::escapeKey)));
    EXPECT_EQ (closes, 1);

    // Typed into the search field, Esc is left for the panel.
    EXPECT_FALSE (panel.helpPane.searchField.keyPressed (KeyPress (KeyPress::escapeKey)));
}

TEST_F (PanelFixture, BackdropClosesAndTheCardDoesNot)
{
    panel.mouseDown (mouseAt (panel, { 60, 50 }));     // inside the card's padding
    EXPECT_EQ (closes, 0);
    panel.mouseDown (mouseAt (panel, { 10, 10 }));
    EXPECT_EQ (closes, 1);
    panel.mouseDown (mouseAt (panel, { 1199, 899 }));
    EXPECT_EQ (closes, 2);
}

TEST_F (PanelFixture, TinyWindowKeepsAFortyPixelCardAndItsButton)
{
    // The padding would need 48 pixels, more than the 40 of the card, so the inner width stops at
    // 0 instead of going negative. The button then lies 80 pixels left of the card, where a press
    // would otherwise count as backdrop.
    const auto g = QuorNoteHelpPanel::geometryFor (90, 90);
    EXPECT_EQ (g.card.getWidth(), 40);
    EXPECT_EQ (g.card.getHeight(), 40);
    EXPECT_EQ (g.inner.getWidth(), 0);
    EXPECT_EQ (g.button.getX(), g.card.getX() - 80);

    // With an invite address set, a press there opens it instead of closing the panel.
    juce::String opened;
    panel.communityUrl = "https://example.invalid/invite";
    // Captures the address so that no browser is opened by the test.
    panel.openUrl = [&] (const juce::String& url) { opened = url; };
    panel.setSize (90, 90);
    panel.mouseDown (mouseAt (panel, { g.button.getX() + 10, g.button.getY() + 5 }));
    EXPECT_EQ (opened, panel.communityUrl);
    EXPECT_EQ (closes, 0);

    // Without one (this build), there is no button: the same press is on the backdrop.
    panel.communityUrl.clear();
    panel.mouseDown (mouseAt (panel, { g.button.getX() + 10, g.button.getY() + 5 }));
    EXPECT_EQ (closes, 1);
}

TEST_F (PanelFixture, HelpLinkToASettingRevealsItAndBack)
{
    panel.setTab (0);
    panel.helpPane.onCrossLink ("settings", "general.theme");
    EXPECT_EQ (panel.currentTab, 1);
    EXPECT_EQ (panel.settingsPane.currentSectionId, "general");
    EXPECT_EQ (panel.settingsPane.flashPageId, "general.theme");
    // The flash lasts 600 ms: it is still there after 599 and gone at exactly 600. The timer
    // callback is called by hand because no message loop runs here.
    now += 599;
    panel.settingsPane.timerCallback();
    EXPECT_EQ (panel.settingsPane.flashPageId, "general.theme");
    now += 1;
    panel.settingsPane.timerCallback();
    EXPECT_TRUE (panel.settingsPane.flashPageId.isEmpty());

    panel.settingsPane.onCrossLink ("help", "kit_midi.program_change");
    EXPECT_EQ (panel.currentTab, 0);
    EXPECT_EQ (panel.helpPane.currentSectionId, "kit_midi");
    EXPECT_EQ (panel.helpPane.flashPageId, "kit_midi.program_change");

    // Other kinds are ignored.
    panel.helpPane.onCrossLink ("url", "general.theme");
    EXPECT_EQ (panel.currentTab, 0);
}

TEST_F (PanelFixture, SettingsTabShowsAThemeChangedElsewhere)
{
    panel.setTab (1);
    testing_support::paintToImage (panel.settingsPane);
    // Stops the test if the row is missing, since at() would throw.
    ASSERT_EQ (panel.settingsPane.choiceRows.count ("general.theme"), 1u);
    // The reference is held across two tab switches, so returning to Settings must update the
    // existing row and not replace it.
    auto& row = *panel.settingsPane.choiceRows.at ("general.theme");

    panel.setTab (0);
    processor.setTheme (3);
    EXPECT_NE (row.getSelectedIndex(), 3);   // nothing refreshes while Help is current
    panel.setTab (1);
    EXPECT_EQ (row.getSelectedIndex(), 3);
}

TEST (ApplicationIcon, IsCompiledIntoTheProgram)
{
    const auto icon = createApplicationIcon();
    // The size and pixel checks mean nothing for an invalid image, so the test stops here.
    ASSERT_TRUE (icon.isValid());
    EXPECT_EQ (icon.getWidth(), 256);
    EXPECT_EQ (icon.getHeight(), 256);
    EXPECT_EQ (icon.getPixelAt (128, 60).getARGB(), 0xFF3A7FBFu);   // the ring, in the default accent
}
} // namespace help_panel_test
