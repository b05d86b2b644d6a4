/*
 * Drives the rows of the settings pane against a real processor, in both directions: a press or
 * menu pick on a row writes to the processor, and a change made on the processor shows in the row
 * after a poll or a refresh. Rows are made when their section is painted, so a section has to be
 * shown before its rows are touched. The poll's timer callback is called by hand, which spares the
 * tests any waiting. The Amiga test also watches the snapshots the processor publishes, and the
 * last two tests cover a pane without a processor and the conditions that start and stop the
 * timer.
 */
#include <gtest/gtest.h>
#include "ProcessorInternals.h"

#include "GuiEvents.h"
#include "core/QuorNoteAudioProcessor.h"
#include "core/StateKeys.h"
#include "formats/ModImport.h"
#include "ui/help/QuorNoteDocPane.h"
#include "ui/look/QuorLookAndFeel.h"

namespace doc_pane_settings_rows_test
{
using namespace quornote;

namespace
{
struct SettingsRows : ::testing::Test
{
    // The processor is set before anything is painted, because rows get their callbacks when they
    // are made; a pane without one makes rows with empty callbacks. The width of 1100 is what the
    // layout test's numbers are worked from.
    SettingsRows()
    {
        pane.setLookAndFeel (&lnf);
        pane.settings = &processor;
        pane.setSize (1100, 700);
    }

    ~SettingsRows() override
    {
        // Detaches the look and feel while both objects still exist, since the pane only refers to
        // it.
        pane.setLookAndFeel (nullptr);
    }

    /** Shows a section the way the settings page does: its cards are painted, which makes their rows. */
    void show (const juce::String& section)
    {
        pane.openPage (section);
        testing_support::paintToImage (pane);
    }

    // Stands in for one tick of the timer, which does not run by itself here because the fixture's
    // pane is not on screen.
    void poll() { pane.liveControlsPoll.timerCallback(); }

    // The lookups use at(), so a key whose section has not been painted yet throws instead of
    // adding an empty row. A row stays in its map, hidden, after another section is shown.
    DocToggleSwitch& toggle (const juce::String& key)                   { return *pane.toggleRows.at (key); }
    QuorNoteDocPane::DocSliderControl& slider (const juce::String& key) { return *pane.sliderRows.at (key); }
    QuorNoteDocPane::DocChoiceControl& choice (const juce::String& key) { return *pane.choiceRows.at (key); }

    /** Takes whatever the audio thread would take, then remembers where the next publication goes. */
    void drainPublications()
    {
        // The pending snapshot is taken first, so that a later successful acquire can only come
        // from a publication made after this call.
        inside (processor).snapshots.acquire();
        writerSlot = inside (processor).snapshots.getWriterSlot();
    }

    // Needs drainPublications() beforehand. The writer slot has to differ from the remembered one,
    // the first acquire has to deliver something and the second has to find nothing left. The slot
    // is compared before the acquires, and the call uses up the snapshot, so it can be asked once
    // per drain.
    bool publishedOnce()
    {
        const bool moved = inside (processor).snapshots.getWriterSlot() != writerSlot;
        const bool fresh = inside (processor).snapshots.acquire();
        return moved && fresh && ! inside (processor).snapshots.acquire();
    }

    // Members are destroyed in reverse order, so the pane goes first, while the processor and the
    // look and feel it points to are still alive. Keep the pane declared after both.
    QuorLookAndFeel lnf;
    QuorNoteAudioProcessor processor;
    QuorNoteDocPane pane { 1 };
    int writerSlot = -1;
};
} // namespace

TEST_F (SettingsRows, RowsOfTheShownSectionAreCreatedBoundAndPlaced)
{
    show ("general");
    EXPECT_EQ (pane.sliderRows.count ("general.zoom"), 1u);
    EXPECT_EQ (pane.toggleRows.count ("general.welcome_tips"), 1u);
    EXPECT_EQ (pane.toggleRows.count ("general.tooltips"), 1u);
    EXPECT_EQ (pane.choiceRows.count ("general.theme"), 1u);
    EXPECT_EQ (pane.choiceRows.count ("general.text_size"), 1u);
    // Nothing has painted the grid section yet, so its rows do not exist at all, which is
    // different from being hidden.
    EXPECT_EQ (pane.toggleRows.count ("grid.auto_note_off"), 0u);

    // Each control sits across its card's text column, the switch at the card's right edge.
    const int cardWidth = 1100 - 273;
    // The card starts at 249 and is 1100 - 273 = 827 wide, with 16 of padding on each side. The
    // slider therefore starts at 265 and is 795 wide; the switch starts at 249 + 827 - 68 = 1008
    // and ends at 1060, 16 short of the card's edge at 1076.
    EXPECT_EQ (slider ("general.zoom").getBounds().getX(), 249 + 16);
    EXPECT_EQ (slider ("general.zoom").getWidth(), cardWidth - 32);
    EXPECT_EQ (slider ("general.zoom").getHeight(), 52);
    EXPECT_EQ (toggle ("general.tooltips").getBounds().getX(), 249 + cardWidth - 68);
    EXPECT_EQ (toggle ("general.tooltips").getBounds().getWidth(), 52);
    EXPECT_EQ (choice ("general.theme").getHeight(), 32);
    EXPECT_EQ (choice ("general.theme").getSelectedIndex(), 1);
    EXPECT_EQ (slider ("general.zoom").getValue(), 100);

    // Rows of a section that is not shown are hidden, and come back with it.
    show ("grid");
    EXPECT_FALSE (slider ("general.zoom").isVisible());
    EXPECT_TRUE (toggle ("grid.auto_note_off").isVisible());
    EXPECT_FALSE (toggle ("grid.auto_note_off").isOn);
    show ("general");
    EXPECT_TRUE (slider ("general.zoom").isVisible());
    EXPECT_FALSE (toggle ("grid.auto_note_off").isVisible());
}

TEST_F (SettingsRows, RowsWriteTheProcessorsSettings)
{
    show ("general");
    toggle ("general.tooltips").mouseDown (testing_support::mouseAt (toggle ("general.tooltips"), { 5, 5 }));
    EXPECT_FALSE (processor.getShowTooltips());

    // Menu results count from one, as a JUCE menu returns 0 when nothing was picked. Result 3 is
    // therefore index 2, and the same offset holds for the other picks in these tests.
    choice ("general.theme").applyMenuResult (3);
    EXPECT_EQ (processor.getTheme(), 2);

    // The second argument asks for onChange to be called, which is what carries the value to the
    // processor.
    slider ("general.zoom").setValue (150, true);
    EXPECT_EQ (processor.getUserZoomPercent(), 150);

    show ("midi");
    choice ("midi.record_voices").applyMenuResult (2);
    EXPECT_FALSE (processor.isRecordPoly());
    choice ("midi.dragout_velocity").applyMenuResult (4);
    EXPECT_EQ (processor.getDragOutVelocity(), 3);
    toggle ("general.midi_pc").mouseDown (testing_support::mouseAt (toggle ("general.midi_pc"), { 5, 5 }));
    EXPECT_FALSE (processor.isMidiProgramChangeEnabled());

    show ("grid");
    choice ("grid.view_mode").applyMenuResult (3);
    EXPECT_EQ (processor.getViewMode(), 2);
    slider ("grid.capture_split").setValue (9, true);
    EXPECT_EQ (processor.getCaptureSplitBars(), 9);
    // A press 40 pixels from the row's right edge puts the split from 9 back to 5.
    slider ("grid.capture_split").mouseDown (testing_support::mouseAt (slider ("grid.capture_split"), { slider ("grid.capture_split").getWidth() - 40, 20 }));
    EXPECT_EQ (processor.getCaptureSplitBars(), 5);
}

TEST_F (SettingsRows, PickingLargerScalesTheShownPaneAtTheNextPoll)
{
    show ("general");
    const int before = pane.contentHeight();

    choice ("general.text_size").applyMenuResult (4);
    EXPECT_FLOAT_EQ (processor.getDocFontScale(), 1.3f);
    // The pick is stored in the processor at once, but the pane keeps its old scale until the poll
    // notices the difference, so the layout does not change during the pick itself.
    EXPECT_FLOAT_EQ (pane.docScale, 1.0f);

    poll();
    EXPECT_FLOAT_EQ (pane.docScale, 1.3f);
    EXPECT_FLOAT_EQ (pane.cachedDocScale, 1.3f);
    EXPECT_EQ (choice ("general.text_size").getSelectedIndex(), 3);
    EXPECT_GT (pane.contentHeight(), before);
}

TEST_F (SettingsRows, TextSizeRowShowsTheNearestNamedSize)
{
    show ("general");
    // Scales that match no named size must still select a row entry. Values beyond the ends take
    // the first or last one: 0.75 gives index 0 and 2.0 gives index 4.
    const std::pair<float, int> table[] = { { 1.2f, 3 }, { 1.05f, 2 }, { 1.15f, 2 }, { 0.75f, 0 }, { 2.0f, 4 } };
    for (const auto& [scale, index] : table)
    {
        processor.setDocFontScale (scale);
        poll();
        EXPECT_EQ (choice ("general.text_size").getSelectedIndex(), index) << scale;
    }
}

TEST_F (SettingsRows, CtrlWheelOnThePaneMovesItsTextSizeRow)
{
    show ("general");
    processor.setDocFontScale (1.2f);
    poll();
    EXPECT_EQ (choice ("general.text_size").getSelectedIndex(), 3);

    // Two wheel steps down take the scale from 1.2 to 1.1. There is no poll afterwards, so the
    // wheel handler itself has to bring the row up to date.
    pane.mouseWheelMove (testing_support::mouseAt (pane, { 600, 300 }, juce::ModifierKeys::ctrlModifier), testing_support::wheel (-0.25f));
    pane.mouseWheelMove (testing_support::mouseAt (pane, { 600, 300 }, juce::ModifierKeys::ctrlModifier), testing_support::wheel (-0.25f));
    EXPECT_NEAR (processor.getDocFontScale(), 1.1f, 1e-4f);
    EXPECT_EQ (choice ("general.text_size").getSelectedIndex(), 2);
}

TEST_F (SettingsRows, ZoomResetPillReturnsTo100AndIsInertThere)
{
    show ("general");
    processor.setUserZoomPercent (125);
    // Without this poll the row would still show 100, and a press on the pill would do nothing.
    poll();
    auto& zoom = slider ("general.zoom");
    EXPECT_EQ (zoom.getValue(), 125);

    const auto pill = zoom.resetPillBounds().getCentre();
    zoom.mouseDown (testing_support::mouseAt (zoom, pill));
    EXPECT_EQ (processor.getUserZoomPercent(), 100);
    EXPECT_EQ ((int) inside (processor).parameters.state.getProperty (core::stateKeys::userZoomPercent), 100);
    EXPECT_EQ (zoom.getValue(), 100);

    inside (processor).parameters.state.setProperty (core::stateKeys::userZoomPercent, 100, nullptr);
    int changes = 0;
    // The original callback is copied before it is replaced, so the counting wrapper still writes
    // to the processor as before. The count then tells a press that did nothing from one that
    // wrote 100 over 100.
    auto writer = zoom.onChange;
    zoom.onChange = [&changes, writer] (int v) { ++changes; writer (v); };
    zoom.mouseDown (testing_support::mouseAt (zoom, pill));
    EXPECT_EQ (changes, 0);
    EXPECT_EQ (processor.getUserZoomPercent(), 100);
}

TEST_F (SettingsRows, ChangesMadeElsewhereShowAtTheNextPoll)
{
    // All three sections are painted so that their rows exist. Only the midi section is visible at
    // the poll, so the checks on the other two show that hidden rows are updated as well.
    show ("general");
    show ("grid");
    show ("midi");

    processor.setPageMode (4);
    processor.setViewMode (1);
    // Written straight into the state tree, past any setter, so the row has to pick up the stored
    // property.
    inside (processor).parameters.state.setProperty (core::stateKeys::dragOutVelocity, 2, nullptr);
    processor.setWelcomeShown (false);
    processor.setChordFriendly (true);
    processor.setInsertScope (2);
    processor.setCaptureSplitBars (8);
    poll();

    EXPECT_EQ (choice ("grid.page_mode").getSelectedIndex(), 4);
    EXPECT_EQ (choice ("grid.view_mode").getSelectedIndex(), 1);
    EXPECT_EQ (choice ("midi.dragout_velocity").getSelectedIndex(), 2);
    EXPECT_FALSE (toggle ("general.welcome_tips").isOn);
    EXPECT_TRUE (toggle ("grid.chord_names").isOn);
    EXPECT_EQ (choice ("grid.insert_scope").getSelectedIndex(), 2);
    EXPECT_EQ (slider ("grid.capture_split").getValue(), 8);
}

TEST_F (SettingsRows, RefreshShowsEverySettingWithoutWritingBack)
{
    show ("general");
    show ("samples");
    show ("midi");
    show ("grid");

    // Rows fall out of step without a poll; selecting the Settings tab brings them back.
    processor.setTheme (3);
    processor.setRecordPoly (false);
    processor.setViewMode (2);
    inside (processor).parameters.state.setProperty (core::stateKeys::dragOutVelocity, 1, nullptr);
    processor.setUserZoomPercent (175);
    processor.setAutoZc (true);
    processor.setWelcomeShown (false);

    // Each row's callback is swapped for a counter after the settings have changed. A refresh that
    // set a row with notification would raise the count, and in normal use would write the value
    // back to the processor.
    int callbacks = 0;
    for (auto& [key, row] : pane.choiceRows)
        row->onChange = [&callbacks] (int) { ++callbacks; };
    for (auto& [key, row] : pane.toggleRows)
        row->onToggle = [&callbacks] (bool) { ++callbacks; };
    for (auto& [key, row] : pane.sliderRows)
        row->onChange = [&callbacks] (int) { ++callbacks; };

    pane.refreshSettingsRows();
    EXPECT_EQ (callbacks, 0);
    EXPECT_EQ (choice ("general.theme").getSelectedIndex(), 3);
    EXPECT_EQ (choice ("midi.record_voices").getSelectedIndex(), 1);
    EXPECT_EQ (choice ("grid.view_mode").getSelectedIndex(), 2);
    EXPECT_EQ (choice ("midi.dragout_velocity").getSelectedIndex(), 1);
    EXPECT_EQ (slider ("general.zoom").getValue(), 175);
    EXPECT_TRUE (toggle ("samples.auto_zc").isOn);
    EXPECT_TRUE (toggle ("general.welcome_tips").isOn);   // left to the poll
}

TEST_F (SettingsRows, AmigaRowPublishesOnlyRealChanges)
{
    show ("grid");
    auto& amiga = choice ("transport.amiga_model");
    poll();
    EXPECT_EQ (amiga.getSelectedIndex(), 2);

    drainPublications();
    amiga.setSelectedIndex (0, false);   // shown as A1200 without writing, then "Off" picked again
    amiga.applyMenuResult (3);
    EXPECT_EQ (processor.getAmigaResampling(), core::AmigaResampling::Off);
    // The row moved from index 0 to 2 and so had a change to report, but the processor already
    // held Off. Neither a new snapshot nor a moved writer slot may result.
    EXPECT_FALSE (inside (processor).snapshots.acquire());
    EXPECT_EQ (inside (processor).snapshots.getWriterSlot(), writerSlot);

    processor.setAmigaResampling (core::AmigaResampling::A1200);
    poll();
    EXPECT_EQ (amiga.getSelectedIndex(), 0);
    // The switch to A1200 above may have published, so the count starts afresh before the pick
    // that is measured.
    drainPublications();
    amiga.applyMenuResult (2);
    EXPECT_EQ (processor.getAmigaResampling(), core::AmigaResampling::A500);
    EXPECT_TRUE (publishedOnce());
}

TEST_F (SettingsRows, ImportedModuleMovesTheStyleRowToAuthentic)
{
    const juce::File module (QUOR_TEST_DATA_DIR "/modules/area1-game.mod");
    // The module is read from the test data folder; without the file the test is skipped and not
    // failed.
    if (! module.existsAsFile())
        GTEST_SKIP() << "no module at " << module.getFullPathName();

    show ("grid");
    poll();
    EXPECT_EQ (choice ("transport.module_style").getSelectedIndex(), 1);

    auto imported = importModFile (module);
    ASSERT_TRUE (imported.has_value());
    // The song is moved out of the import result, so imported must not be read for it afterwards.
    processor.setSong (std::move (imported->song), true);
    poll();
    EXPECT_EQ (choice ("transport.module_style").getSelectedIndex(), 0);
    EXPECT_EQ (choice ("transport.amiga_model").getSelectedIndex(), 0);

    choice ("transport.module_style").applyMenuResult (2);
    EXPECT_EQ (processor.getModuleStyle(), core::ModuleStyle::Quor);
}

TEST (SettingsRowsWithoutProcessor, NothingBindsOrPolls)
{
    QuorLookAndFeel lnf;
    QuorNoteDocPane pane (1);
    pane.setLookAndFeel (&lnf);
    pane.setSize (1100, 700);
    testing_support::paintToImage (pane);

    ASSERT_EQ (pane.toggleRows.count ("general.tooltips"), 1u);
    EXPECT_FALSE ((bool) pane.toggleRows.at ("general.tooltips")->onToggle);
    EXPECT_TRUE (pane.toggleRows.at ("general.tooltips")->isOn);
    EXPECT_FALSE ((bool) pane.sliderRows.at ("general.zoom")->onChange);
    EXPECT_EQ (pane.sliderRows.at ("general.zoom")->getValue(), 50);   // 0 clamped into the range
    EXPECT_FALSE ((bool) pane.choiceRows.at ("general.theme")->onChange);

    // Both calls have to cope with the null processor and leave the cached theme at 1.
    pane.refreshSettingsRows();
    pane.liveControlsPoll.timerCallback();
    EXPECT_EQ (pane.syncCaches.theme, 1);

    // Claiming to be on screen removes the other reason for a stopped timer, so only the absent
    // processor can keep it from running.
    pane.isOnScreen = [] { return true; };
    pane.setVisible (true);
    EXPECT_FALSE (pane.liveControlsPoll.isTimerRunning());
    pane.setLookAndFeel (nullptr);
}

TEST_F (SettingsRows, PollRunsOnlyWhileThePaneIsShowing)
{
    juce::Component window;
    window.setSize (1100, 700);
    // Adds the pane without making it visible, so that the setVisible call below is a real change.
    window.addChildComponent (pane);

    pane.setVisible (true);   // visible, but its window is not on the desktop
    EXPECT_FALSE (pane.isOnScreen());
    EXPECT_FALSE (pane.liveControlsPoll.isTimerRunning());
    // JUCE reports a visibility change only when the flag really changes, so the pane is hidden
    // again before the next attempt to show it.
    pane.setVisible (false);

    // Native windows are not opened in unit tests: the pane is told it is on screen.
    bool onScreen = true;
    pane.isOnScreen = [&onScreen] { return onScreen; };
    pane.setVisible (true);
    EXPECT_TRUE (pane.liveControlsPoll.isTimerRunning());
    EXPECT_EQ (pane.liveControlsPoll.getTimerInterval(), 100);

    pane.setVisible (false);
    EXPECT_FALSE (pane.liveControlsPoll.isTimerRunning());

    // The pane's check reads this variable by reference, so the next showing sees the new answer
    // without a new function being set.
    onScreen = false;
    pane.setVisible (true);
    EXPECT_FALSE (pane.liveControlsPoll.isTimerRunning());
    window.removeChildComponent (&pane);
}
} // namespace doc_pane_settings_rows_test
