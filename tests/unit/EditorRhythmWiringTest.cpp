// The RHYTHM section inside the real editor: rhythm edits become undo steps on the processor,
// STAMP writes the grid as one undo step, the tabs switch and store the mode, and the steps
// panel's folds are stored.
#include "GridInternals.h"
#include "EditorHarness.h"
#include "ProcessorInternals.h"
#include "GuiEvents.h"
#include "core/StateKeys.h"
#include "ui/rhythm/RhythmTables.h"

#include <gtest/gtest.h>

namespace editor_rhythm_wiring_test
{
namespace keys = core::stateKeys;
using testing_support::EditorHarness;
using testing_support::mouseAt;

// The text is built from the cursor indices, shown counting from one, plus the track's name when
// it has one. A lane is named for the track with three note columns but not for the first track.
TEST (EditorRhythm, TargetTextNamesTrackAndLane)
{
    EditorHarness harness;
    auto& song = inside (harness.processor).song;
    // Tracks start with a default name (the third one reads "Track 3"), so the name is cleared to
    // get the form without it.
    song.tracks[0].name.clear();
    song.tracks[1].name = "Bass";
    song.setNoteColumnCount (1, 3);
    auto& e = harness.open();

    inside (inside (e).patternEditor).cursorTrack = 0;
    EXPECT_EQ (inside (e).rhythmTargetText(), "-> track 1");
    EXPECT_EQ (inside (e).rhythmPanel.getTargetLabel(), "-> track 1");

    inside (inside (e).patternEditor).cursorTrack = 1;
    inside (inside (e).patternEditor).cursorLane = 2;
    EXPECT_EQ (inside (e).rhythmTargetText(), "-> track 2 Bass lane 3");
    // With three note columns the last lane index is 2, so 9 is pulled back to 2 and shown as lane
    // 3.
    inside (inside (e).patternEditor).cursorLane = 9;
    EXPECT_EQ (inside (e).rhythmTargetText(), "-> track 2 Bass lane 3") << "the lane is clamped to the shown lanes";

    // Index 20 gives just its number, 21, with neither name nor lane, although cursorLane still
    // holds 9.
    inside (inside (e).patternEditor).cursorTrack = 20;
    EXPECT_EQ (inside (e).rhythmTargetText(), "-> track 21");
}

// Compares three pictures of the panel: before the cursor moves, after the move and one poll, and
// after a forced repaint. If the poll did not ask for a repaint, the second picture would still
// come from the old buffer and differ from the third.
TEST (EditorRhythm, TheStatusLineFollowsTheCursorToTheTrackStampWrites)
{
    EditorHarness harness;
    auto& p = harness.processor;
    p.setRhythmMode (0);
    p.setRhythmFolded (false);
    auto& e = harness.open (1400, 800);   // wide enough for the status line beside the buttons
    auto& panel = inside (e).rhythmPanel;
    auto* parent = panel.getParentComponent();
    ASSERT_NE (parent, nullptr);

    // Buffered, the panel shows what it painted last until it is asked to paint again, as it
    // does on the screen between repaints.
    panel.setBufferedToImage (true);
    // The parent is painted and the panel's area cut out of it, because JUCE uses a component's
    // buffered image when it is drawn as a child, not when it is painted directly. The copy
    // detaches the cut-out from the full picture.
    const auto shown = [&] { return testing_support::paintToImage (*parent).getClippedImage (panel.getBounds()).createCopy(); };
    // Counts unequal pixels. The loops take their size from the first image, which works because
    // both pictures are cut to the same panel bounds.
    const auto differing = [] (const juce::Image& a, const juce::Image& b)
    {
        int count = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    ++count;
        return count;
    };

    inside (inside (e).patternEditor).cursorTrack = 0;
    // The poll is run by hand, so the test does not depend on when the timer fires. This first run
    // fills the buffer with the label for track 1.
    inside (e).transportPoll.timerCallback();
    const auto first = shown();

    inside (inside (e).patternEditor).cursorTrack = 2;
    inside (e).transportPoll.timerCallback();
    const auto moved = shown();
    EXPECT_EQ (panel.getTargetLabel(), "-> track 3 Track 3");

    // The forced repaint supplies the reference picture. It must differ from the first one, or the
    // equality check after it would pass even if the label were never drawn.
    panel.repaint();
    const auto fresh = shown();
    EXPECT_GT (differing (first, fresh), 0) << "the line names another track now";
    EXPECT_EQ (differing (moved, fresh), 0) << "the panel showed the cursor's track after the poll";
}

// The undo history belongs to the processor, so an edit made in one editor can be undone and
// redone from the next one.
TEST (EditorRhythm, PanelEditsAreUndoStepsThatSurviveTheEditor)
{
    EditorHarness harness;
    auto& p = harness.processor;
    auto& e = harness.open();
    // Taken before the dial changes, because the edit is reported together with the state that
    // undo has to restore.
    const auto before = p.getRhythmState();

    // Setting the dial changes the panel's own state; emitStateEdit then passes that state to the
    // processor as a named undo step. Dial 0 is the hit count.
    inside (e).rhythmPanel.setDialValue (0, 9);
    inside (e).rhythmPanel.emitStateEdit (before, "Rhythm: hits");
    EXPECT_EQ (p.getRhythmState().hits, 9);
    EXPECT_EQ (p.getUndoName(), "Rhythm: hits");

    harness.close();
    auto& reopened = harness.open();
    EXPECT_EQ (inside (reopened).rhythmPanel.state.hits, 9);
    inside (reopened).patternEditor.undo();
    EXPECT_EQ (p.getRhythmState(), before);
    EXPECT_EQ (inside (reopened).rhythmPanel.state, before) << "the undo refresh pushes the stored state into the panel";
    inside (reopened).patternEditor.redo();
    EXPECT_EQ (p.getRhythmState().hits, 9);
    harness.pump();
}

// Wheel movement changes the panel at once but is recorded later, from the panel's timer. An undo
// in between has to drop the waiting change; recording it afterwards would add a new undo step and
// cost the redo entry.
TEST (EditorRhythm, UndoDuringAWheelBurstDropsTheBurstAndKeepsRedo)
{
    EditorHarness harness;
    auto& p = harness.processor;
    auto& e = harness.open();
    auto& panel = inside (e).rhythmPanel;

    panel.setDialValue (1, 12);
    // The default state is given as the state before the edit, so the undo below must lead back to
    // exactly that.
    panel.emitStateEdit (quornote::RhythmState(), "Rhythm: steps");
    ASSERT_EQ (p.getNumUndoEntries(), 1u);

    panel.mouseWheelMove (mouseAt (panel, panel.dialAreas[4].getCentre()), testing_support::wheel (0.1f));
    inside (e).patternEditor.undo();
    // Fires the timer by hand at the point where a waiting burst would be recorded. Nothing may
    // come of it: the counts below stay at no undo and one redo entry.
    panel.timerCallback();
    harness.pump();

    EXPECT_EQ (p.getNumUndoEntries(), 0u);
    EXPECT_EQ (p.getNumRedoEntries(), 1u);
    EXPECT_EQ (p.getRhythmState(), quornote::RhythmState());
    EXPECT_EQ (panel.state, quornote::RhythmState());
}

// Runs the panel's stamp callback with the first groove preset and checks the cells, the report
// and the undo entry it leaves.
TEST (EditorRhythm, StampWritesTheCursorLaneAsOneUndoStep)
{
    EditorHarness harness;
    auto& p = harness.processor;
    auto& e = harness.open();
    // A copy by value, so it keeps the old cells while the stamp changes the song's own pattern.
    const auto original = inside (p).song.patterns[0];

    inside (inside (e).patternEditor).cursorTrack = 1;
    inside (e).patternEditor.setCursorRow (4);
    p.setActiveInstrument (1);   // notes name instrument 2
    inside (e).rhythmPanel.onStamp (quornote::getGroovePresets (nullptr)[0].state);

    const auto& pattern = p.getSong().patterns[0];
    // The stamp starts at the cursor row, 4, and not at the top of the pattern. The other note
    // checked lies three rows further down and an octave higher, 48 against 36.
    EXPECT_EQ (pattern.getCell (4, 1).note, 36);
    EXPECT_EQ (pattern.getCell (7, 1).note, 48);
    // Cells store instruments counting from one, so active index 1 is written as 2.
    EXPECT_EQ (pattern.getCell (7, 1).instrument, 2);
    EXPECT_EQ (inside (e).rhythmPanel.statusText, "wrote 5 notes, track 2 (repeated to fill)");
    EXPECT_EQ (p.getUndoName(), "Rhythm fill");
    EXPECT_EQ (p.getNumUndoEntries(), 1u);

    inside (e).patternEditor.undo();
    // The whole pattern is compared, so one undo has to take back the five notes together and
    // leave no other cell changed.
    EXPECT_EQ (p.getSong().patterns[0], original);
    harness.pump();
}

// With no track to write to, the stamp must leave both the undo history and the panel's report
// alone.
TEST (EditorRhythm, StampOnASongWithoutTracksOnlyRefocuses)
{
    EditorHarness harness;
    auto& p = harness.processor;
    core::Song bare;
    // The song still has a 16-row pattern in its sequence, so it is the tracks that are lacking
    // and not a place to stamp.
    bare.sequence.push_back (bare.addPattern (16));
    p.setSong (std::move (bare), false);
    auto& e = harness.open();

    // A marker text: if the stamp reported anything, it would be overwritten.
    inside (e).rhythmPanel.setStatusText ("earlier report");
    inside (e).stampRhythm (quornote::RhythmState());
    EXPECT_EQ (p.getNumUndoEntries(), 0u);
    EXPECT_EQ (inside (e).rhythmPanel.statusText, "earlier report");
    harness.pump();
}

// Tab positions and mode ids run in opposite order: the tab at position 0 stands for mode 1, the
// steps, and the tab at position 1 for mode 0, the rhythm panel.
TEST (EditorRhythm, TabsSwitchTheModeAndStoreIt)
{
    EditorHarness harness;
    auto& p = harness.processor;
    // Mode and fold are set before opening, so the first visibility check does not rest on the
    // defaults.
    p.setRhythmMode (1);
    p.setRhythmFolded (false);
    auto& e = harness.open();
    ASSERT_TRUE (inside (e).stepsPanel.isVisible());

    inside (e).modeTabs.mouseUp (mouseAt (inside (e).modeTabs, inside (e).modeTabs.tabBounds (1).getCentre()));
    EXPECT_EQ ((int) inside (p).parameters.state.getProperty (keys::rhythmMode), 0);
    EXPECT_EQ (inside (e).modeTabs.currentId, 0);
    EXPECT_FALSE (inside (e).rhythmFold.isSamplerToggleOn());
    EXPECT_TRUE (inside (e).rhythmPanel.isVisible());
    EXPECT_FALSE (inside (e).stepsPanel.isVisible());

    inside (e).modeTabs.mouseUp (mouseAt (inside (e).modeTabs, inside (e).modeTabs.tabBounds (0).getCentre()));
    EXPECT_EQ ((int) inside (p).parameters.state.getProperty (keys::rhythmMode), 1);
    EXPECT_TRUE (inside (e).stepsPanel.isVisible());
    harness.pump();
}

// The tab at position 1 stands for mode 0, which is already the current mode. Releasing on it must
// therefore unfold the section and give the grid the focus without a change to the stored mode.
TEST (EditorRhythmOnDesktop, ReleasingOnTheCurrentTabUnfoldsAndRefocusesWithoutStoring)
{
    EditorHarness harness;
    auto& p = harness.processor;
    p.setRhythmMode (0);
    p.setRhythmFolded (true);
    p.setTrackerFolded (false);
    auto& e = harness.open();
    harness.showOnDesktop();
    ASSERT_TRUE (inside (e).rhythmFold.isFolded());

    int stores = 0;
    // Counts reported changes of the mode property and passes over other keys, so storing the fold
    // state in the same tree would not be counted.
    struct Counter : juce::ValueTree::Listener
    {
        explicit Counter (int& n) : count (n) {}
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& key) override
        {
            if (key == keys::rhythmMode)
                ++count;
        }
        int& count;
    } counter (stores);
    inside (p).parameters.state.addListener (&counter);

    // The focus is first put on the rhythm panel, so the last check shows that the release moved
    // it to the grid.
    inside (e).rhythmPanel.grabKeyboardFocus();
    inside (e).modeTabs.mouseUp (mouseAt (inside (e).modeTabs, inside (e).modeTabs.tabBounds (1).getCentre()));
    harness.pump();
    // The tree keeps a plain pointer to its listener, and the processor outlives this local
    // counter, so the counter has to be removed before it goes out of scope.
    inside (p).parameters.state.removeListener (&counter);

    EXPECT_EQ (stores, 0);
    EXPECT_FALSE (inside (e).rhythmFold.isFolded());
    EXPECT_EQ (EditorHarness::focused(), &inside (e).patternEditor);
}

TEST (EditorRhythm, ReopeningWithStepsModeShowsStepsAndWritesNothing)
{
    EditorHarness harness;
    auto& p = harness.processor;
    p.setRhythmMode (1);
    // A ValueTree variable shares its data with the tree it was taken from. Without createCopy,
    // both sides of the comparisons below would read the same values and agree whatever opening
    // the editor did.
    const auto before = inside (p).parameters.state.createCopy();
    auto& e = harness.open();
    EXPECT_EQ (inside (e).modeTabs.currentId, 1);
    EXPECT_TRUE (inside (e).rhythmFold.isSamplerToggleOn());
    EXPECT_EQ (inside (p).parameters.state.getProperty (keys::rhythmMode), before.getProperty (keys::rhythmMode));
    EXPECT_EQ (inside (p).parameters.state.getProperty (keys::rhythmState), before.getProperty (keys::rhythmState));
}

// The folded tracks are stored as a comma-separated list in ascending order: 5 and 2 become "2,5".
// With no folds the text is empty.
TEST (EditorRhythm, LaneFoldsAreStoredAsText)
{
    EditorHarness harness;
    auto& p = harness.processor;
    auto& e = harness.open();
    inside (e).stepsPanel.foldedTracks = { 5, 2 };
    inside (e).stepsPanel.onLaneFoldsChanged();
    EXPECT_EQ (p.getStepCollapsed(), "2,5");
    inside (e).stepsPanel.foldedTracks.clear();
    inside (e).stepsPanel.onLaneFoldsChanged();
    EXPECT_EQ (p.getStepCollapsed(), "");
}

// The appended pattern makes 1 the last slot, so a request for slot 7 ends at 1. The steps panel
// must then agree with the grid on the pattern shown and on following playback.
TEST (EditorRhythm, StepsPanelSelectsSlotsAndFollowsTheGrid)
{
    EditorHarness harness;
    auto& p = harness.processor;
    inside (p).song.sequence.push_back (inside (p).song.addPattern (8));
    auto& e = harness.open();
    inside (e).stepsPanel.onSelectSlot (7);
    EXPECT_EQ (inside (e).sequenceStrip->getCurrentSlot(), 1);
    EXPECT_EQ (inside (e).stepsPanel.isFollowing(), inside (e).patternEditor.isFollowingPlayback());
    EXPECT_EQ (inside (e).stepsPanel.getCurrentPattern(), inside (e).patternEditor.getPatternIndex());
    harness.pump();
}

// Choosing the stored scale records nothing, and a new one is one undo step.
TEST (EditorRhythm, ScalePickerListsTheScalesAndStoresOnlyAChange)
{
    EditorHarness harness;
    auto& p = harness.processor;
    auto& e = harness.open();
    inside (e).pickRhythmScale();
    harness.pump();
    auto* picker = e.dialogHost().activePicker().get();
    ASSERT_NE (picker, nullptr);
    EXPECT_FALSE (picker->isGrid());
    EXPECT_EQ (picker->getFiltered().size(), 16u);

    inside (e).applyRhythmScale (0);   // the stored scale
    EXPECT_EQ (p.getNumUndoEntries(), 0u);
    inside (e).applyRhythmScale (10);
    EXPECT_EQ (p.getRhythmState().scale, 10);
    EXPECT_EQ (inside (e).rhythmPanel.state.scale, 10);
    EXPECT_EQ (p.getUndoName(), "Rhythm: scale");
    // With 16 scales the valid indices are 0 to 15. Both 99 and -1 are ignored, so the undo count
    // stays at the one entry made by scale 10.
    inside (e).applyRhythmScale (99);
    inside (e).applyRhythmScale (-1);
    EXPECT_EQ (p.getNumUndoEntries(), 1u);
    picker->close();
    harness.pump();
}

// A shape replaces hits, steps and rotation and keeps the rest, while a groove replaces the whole
// state. The play mode of 3 set at the start shows the difference.
TEST (EditorRhythm, LibraryPicksSetAShapeOrAGroove)
{
    EditorHarness harness;
    auto& p = harness.processor;
    auto& e = harness.open();
    auto start = quornote::RhythmState();
    start.playMode = 3;
    // This sets the state without an undo entry; the two entries counted further down are the two
    // picks.
    p.setRhythmState (start);

    inside (e).applyRhythmLibraryPick (false, 2);   // Tresillo: hits, steps, rotation only
    auto s = p.getRhythmState();
    EXPECT_EQ (s.hits, 3);
    EXPECT_EQ (s.steps, 8);
    EXPECT_EQ (s.playMode, 3);
    EXPECT_EQ (p.getUndoName(), "Rhythm: Tresillo (Cuba / West Africa)");

    inside (e).applyRhythmLibraryPick (true, 4);
    EXPECT_EQ (p.getRhythmState(), quornote::getGroovePresets (nullptr)[4].state);
    EXPECT_EQ (p.getUndoName(), "Groove: Pentatonic riff");
    EXPECT_EQ (inside (e).rhythmPanel.state, p.getRhythmState());

    // Picking the groove already in effect is no edit, and the indices in the loop below are
    // ignored, so the count stays at two.
    inside (e).applyRhythmLibraryPick (true, 4);
    for (auto [groove, index] : { std::pair { true, -1 }, { true, 19 }, { false, 23 } })
        inside (e).applyRhythmLibraryPick (groove, index);
    EXPECT_EQ (p.getNumUndoEntries(), 2u);

    // Takes back the groove alone, which leaves the 8 steps of the Tresillo picked before it.
    inside (e).patternEditor.undo();
    EXPECT_EQ (p.getRhythmState().steps, 8);
    EXPECT_EQ (inside (e).rhythmPanel.state.steps, 8);
    harness.pump();
}

// The starting state of 3 hits in 8 steps matches the Tresillo shape, so the library must open
// with that group and entry selected.
TEST (EditorRhythm, LibraryOpensInTheModalLayerAndAPickIsOneUndoStep)
{
    EditorHarness harness;
    auto& p = harness.processor;
    auto start = quornote::RhythmState();
    start.hits = 3;
    start.steps = 8;
    start.playMode = 2;
    p.setRhythmState (start);
    auto& e = harness.open();

    inside (e).openRhythmLibraryAsync ({});
    EXPECT_EQ (e.dialogHost().rhythmLibraryPicker().get(), nullptr) << "the request is posted";
    harness.pump();
    auto* picker = e.dialogHost().rhythmLibraryPicker().get();
    ASSERT_NE (picker, nullptr);
    EXPECT_EQ (picker->getParentComponent(), &inside (e).content);
    EXPECT_EQ (picker->getBounds(), inside (e).content.getLocalBounds());
    // Passing false asks whether the picker is modal at all, not whether it is the foremost modal
    // component.
    EXPECT_TRUE (picker->isCurrentlyModal (false));
    EXPECT_EQ (picker->getGroups()[picker->getSelectedGroup()], "Rhythms (shape)");
    EXPECT_EQ (picker->entryOfRow (picker->getSelectedRow())->name, "Tresillo (Cuba / West Africa)");

    // The shape already in effect records nothing; the picker still closes and goes.
    picker->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    harness.pump();
    EXPECT_EQ (e.dialogHost().rhythmLibraryPicker().get(), nullptr);
    EXPECT_EQ (p.getNumUndoEntries(), 0u);

    inside (e).openRhythmLibraryAsync ({});
    harness.pump();
    picker = e.dialogHost().rhythmLibraryPicker().get();
    ASSERT_NE (picker, nullptr);
    // One row down leaves the shape in effect, so this time the return key makes an edit.
    picker->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    // The name is read while the picker is still open, since the return key closes it.
    const auto chosen = picker->entryOfRow (picker->getSelectedRow())->name;
    picker->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    // Checked before the message loop runs again, so the edit has to be made by the key press
    // itself.
    EXPECT_EQ (juce::String (p.getUndoName()), "Rhythm: " + chosen);
    EXPECT_EQ (p.getRhythmState().playMode, 2) << "a shape keeps the sound";
    EXPECT_EQ (inside (e).rhythmPanel.state, p.getRhythmState());
    harness.pump();
    EXPECT_EQ (e.dialogHost().rhythmLibraryPicker().get(), nullptr);
    // An empty pointer in the dialog host does not show that the component has left the editor, so
    // the children are searched as well.
    for (auto* child : inside (e).content.getChildren())
        EXPECT_EQ (dynamic_cast<quornote::RhythmLibraryPicker*> (child), nullptr) << "the closed picker is deleted";

    inside (e).patternEditor.undo();
    EXPECT_EQ (p.getRhythmState(), start);
    EXPECT_EQ (inside (e).rhythmPanel.state, start);
    harness.pump();
}

TEST (EditorRhythm, ASecondLibraryRequestReplacesTheOpenPicker)
{
    EditorHarness harness;
    auto& e = harness.open();
    inside (e).openRhythmLibraryAsync ({});
    harness.pump();
    // A SafePointer becomes null when its component is deleted, so the check after the second
    // request proves the first picker is gone without touching freed memory.
    juce::Component::SafePointer<quornote::RhythmLibraryPicker> first (e.dialogHost().rhythmLibraryPicker().get());
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->getGroups()[first->getSelectedGroup()], "World") << "the default state is the Bossa groove";

    inside (e).openRhythmLibraryAsync ({});
    harness.pump();
    EXPECT_EQ (first, nullptr);
    auto* second = e.dialogHost().rhythmLibraryPicker().get();
    ASSERT_NE (second, nullptr);
    EXPECT_TRUE (second->isCurrentlyModal (false));

    second->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    harness.pump();
    EXPECT_EQ (e.dialogHost().rhythmLibraryPicker().get(), nullptr);
    // Looks across the whole application, so a modal state left behind by either picker would show
    // up here.
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
}

// A library request waits in the message queue, so the editor may be gone when it is delivered. It
// must then do nothing.
TEST (EditorRhythm, LibraryRequestPostedBeforeTheEditorDiesOpensNothing)
{
    EditorHarness harness;
    auto& e = harness.open();
    inside (e).openRhythmLibraryAsync ({});
    harness.close();
    harness.pump();
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);

    // A pick made, then the editor closed while the picker is open: undo reaches the processor.
    auto& reopened = harness.open();
    inside (reopened).openRhythmLibraryAsync ({});
    harness.pump();
    auto* picker = reopened.dialogHost().rhythmLibraryPicker().get();
    ASSERT_NE (picker, nullptr);
    picker->keyPressed (juce::KeyPress (juce::KeyPress::rightKey));   // Drums
    picker->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    // Kept as a copy, to compare with what the third editor shows once the second has been closed.
    const auto picked = harness.processor.getRhythmState();
    EXPECT_TRUE (juce::String (harness.processor.getUndoName()).startsWith ("Groove: "));
    harness.close();
    harness.pump();

    auto& third = harness.open();
    EXPECT_EQ (inside (third).rhythmPanel.state, picked);
    inside (third).patternEditor.undo();
    // The pick was the one edit made, so undoing it from a new editor returns to the default
    // state.
    EXPECT_EQ (harness.processor.getRhythmState(), quornote::RhythmState());
    EXPECT_EQ (inside (third).rhythmPanel.state, quornote::RhythmState());
    harness.pump();
}

TEST (EditorRhythmOnDesktop, TheGridHasTheFocusAfterTheLibraryCloses)
{
    EditorHarness h;
    auto& e = h.open();
    h.showOnDesktop();
    inside (e).openRhythmLibraryAsync ({});
    // Opening is posted and the focus may arrive later, so the wait needs both. The null test
    // comes first because with no picker and no focused component the two pointers would compare
    // equal.
    h.pumpUntil ([&] { return e.dialogHost().rhythmLibraryPicker().get() != nullptr && EditorHarness::focused() == e.dialogHost().rhythmLibraryPicker().get(); });
    ASSERT_NE (e.dialogHost().rhythmLibraryPicker().get(), nullptr);
    EXPECT_EQ (EditorHarness::focused(), e.dialogHost().rhythmLibraryPicker().get());

    e.dialogHost().rhythmLibraryPicker().get()->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    h.pump();
    EXPECT_EQ (e.dialogHost().rhythmLibraryPicker().get(), nullptr);
    // The focus may reach the grid after the picker has gone, so it is waited for and not checked
    // straight away.
    h.pumpUntil ([&] { return EditorHarness::focused() == &inside (e).patternEditor; });
    EXPECT_EQ (EditorHarness::focused(), &inside (e).patternEditor);
}

// The panel is made to show scale 7 while the processor keeps its own. Choosing the processor's
// scale changes nothing stored, so there is no undo step, yet the panel must be brought back to
// the stored state.
TEST (EditorRhythm, ScaleChoiceRefreshesThePanelEvenWithoutAnEdit)
{
    EditorHarness harness;
    auto& p = harness.processor;
    auto& e = harness.open();
    auto shown = p.getRhythmState();
    shown.scale = 7;
    inside (e).rhythmPanel.setState (shown);
    inside (e).applyRhythmScale (p.getRhythmState().scale);
    EXPECT_EQ (p.getNumUndoEntries(), 0u);
    EXPECT_EQ (inside (e).rhythmPanel.state, p.getRhythmState());
    harness.pump();
}
} // namespace editor_rhythm_wiring_test
