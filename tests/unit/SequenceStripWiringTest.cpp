// The sequence strip inside the real editor: what its clicks, menus and edits do to the grid,
// the processor's requests and settings, the published song and the undo history.
#include "GridInternals.h"
#include "EditorHarness.h"
#include "PaletteCatalogueInternals.h"
#include "ProcessorInternals.h"
#include "SequenceStripInternals.h"
#include "GuiEvents.h"

#include <gtest/gtest.h>

namespace sequence_strip_wiring_test
{
using testing_support::EditorHarness;
using testing_support::mouseAt;

namespace
{
using testing_support::leftButton;

/** Three patterns of 64 rows in slots 0, 1, 2, unlocked. */
void installSong (QuorNoteAudioProcessor& p, int patterns = 3)
{
    core::Song song;
    song.addTrack ("Track 1");
    for (int i = 0; i < patterns; ++i)
        song.addPattern (64);
    // Slot i plays pattern i, so the tests can use one number for a slot and for the pattern it
    // shows.
    for (int i = 0; i < patterns; ++i)
        song.sequence.push_back (i);
    p.setSong (std::move (song), false);
}

// Slots are taken as 34 pixels apart from x = 80: slot 2 gives x = 80 + 68 + 16 = 164. The lock (x
// = 10) and the EDIT badge (x = 50) are clicked to the left of that.
juce::Point<int> slotCentre (int slot) { return { 80 + 34 * slot + 16, 12 }; }

struct Wired
{
    Wired()
    {
        // The song and the welcome setting are in place before the editor opens, so the editor is
        // built on the three patterns and needs no later change to reach its starting state.
        installSong (h.processor);
        h.processor.setWelcomeShown (false);
        h.open();
    }

    // Looked up through the editor on each call, so it may only be used once h.open() has run.
    QuorNoteSequenceStrip& strip() { return *inside (*h.editor).sequenceStrip; }
    // A double click is sent as one press and release that already carry the count 2, followed by
    // mouseDoubleClick; the strip sees no separate first click. Pumping comes last, so the caller
    // checks the state after pending messages have run.
    void click (juce::Point<int> p, int clicks = 1)
    {
        strip().mouseDown (mouseAt (strip(), p, leftButton, clicks));
        strip().mouseUp (mouseAt (strip(), p, {}, clicks));
        if (clicks == 2)
            strip().mouseDoubleClick (mouseAt (strip(), p, leftButton, 2));
        h.pump();
    }

    EditorHarness h;
};
} // namespace

TEST (SequenceStripWiring, ASlotClickShowsItsPatternInTheGrid)
{
    Wired w;
    // The grid starts on pattern 0, so the 2 found below can only come from the click.
    EXPECT_EQ (inside (*w.h.editor).patternEditor.getPatternIndex(), 0);
    w.click (slotCentre (2));
    EXPECT_EQ (w.strip().getCurrentSlot(), 2);
    EXPECT_EQ (inside (*w.h.editor).patternEditor.getPatternIndex(), 2);
    EXPECT_EQ (inside (*w.h.editor).patternEditor.getSongRowOffset(), 128) << "two 64-row slots before the current one";
}

TEST (SequenceStripWiring, ThePlusButtonAppendsOnePatternAsOneUndoStep)
{
    Wired w;
    auto& p = w.h.processor;
    // The undo count is compared with this one, not with a fixed number, so entries left by the
    // setup don't matter.
    const auto entries = p.getNumUndoEntries();
    w.click (inside (w.strip()).addButtonBounds().getCentre());
    EXPECT_EQ (p.getSong().patterns.size(), 4u);
    EXPECT_EQ (p.getSong().sequence, (std::vector<std::int32_t> { 0, 1, 2, 3 }));
    EXPECT_EQ (p.getNumUndoEntries(), entries + 1);
    EXPECT_EQ (p.getUndoName(), "Edit patterns");
}

TEST (SequenceStripWiring, DoubleClickPlaysWhenStoppedAndQueuesWhilePlaying)
{
    Wired w;
    auto& p = w.h.processor;
    w.click (slotCentre (1), 2);
    EXPECT_EQ (liveInside (p).playFromSlot.load(), 1);
    EXPECT_TRUE (p.isTransportPlaying());
    EXPECT_EQ (liveInside (p).queuedSlot.load(), -1);

    // The first double click left 1 here. Put back to -1, it shows below that a double click
    // during playback queues its slot and asks for no new start.
    liveInside (p).playFromSlot = -1;
    // Playback is set by hand: the strip is to find the transport running in slot 0, with no audio
    // needed to get there.
    p.getPlaybackState().playing = true;
    p.getPlaybackState().sequenceSlot = 0;
    w.click (slotCentre (2), 2);
    EXPECT_EQ (liveInside (p).queuedSlot.load(), 2);
    EXPECT_EQ (liveInside (p).playFromSlot.load(), -1);
    EXPECT_EQ (inside (w.strip()).pendingSlot, 2);
    p.getPlaybackState().playing = false;
}

TEST (SequenceStripWiring, AppendingAPatternWhileLockedChangesNothingAndSaysSo)
{
    Wired w;
    auto& p = w.h.processor;
    auto& e = *w.h.editor;
    w.click ({ 10, 12 });   // the lock
    // Stops here if the click missed the lock; the refusals below would mean nothing on an
    // unlocked sequence.
    ASSERT_TRUE (w.strip().isSequenceLocked());

    quornote::CatalogueBuilder b;
    PaletteCatalogueInternals::of (e).registerCaptureRecordingCommands (b);
    // Finds the command by its title. If no entry had that title nothing would run, and the toast
    // check below would fail on an empty message.
    const auto appendFromThePalette = [&b]
    {
        for (const auto& entry : b.entries)
            if (entry.title == "Append pattern")
                entry.action();
    };

    // This is a copy, so it keeps the patterns and the sequence as they were before either
    // attempt.
    const auto song = inside (p).song;
    const auto entries = p.getNumUndoEntries();
    for (const auto& add : std::vector<std::function<void()>> { appendFromThePalette,
                                                              [&w] { w.click (inside (w.strip()).addButtonBounds().getCentre()); } })
    {
        // Emptied in each round, so the second way of adding can't pass on the message the first
        // one left.
        inside (e).toast.message = {};
        add();
        w.h.pump();
        EXPECT_EQ (p.getSong().patterns.size(), song.patterns.size());
        EXPECT_EQ (p.getSong().sequence, song.sequence);
        EXPECT_EQ (p.getNumUndoEntries(), entries);
        EXPECT_EQ (inside (e).toast.message, "The sequence is locked. Unlock it to add a pattern.");
    }

    // A second click on the lock opens it. The same palette action then works, which shows that
    // the lock alone held it back.
    w.click ({ 10, 12 });
    appendFromThePalette();
    EXPECT_EQ (p.getSong().patterns.size(), song.patterns.size() + 1) << "unlocked, the palette appends";
}

TEST (SequenceStripWiring, StatusControlsReachTheGridAndTheSettings)
{
    Wired w;
    auto& p = w.h.processor;
    auto& grid = inside (*w.h.editor).patternEditor;
    auto& s = w.strip();

    inside (s).handleOctaveMenuResult (6005);
    EXPECT_EQ (grid.getOctave(), 5);

    // The step is held to 0..16: 20 is stored as 16 and -3 as 0. The strip has to show the value
    // that was kept, not the one it sent, and the grid and the processor have to agree with it.
    s.onEditStepChanged (20);
    EXPECT_EQ (p.getEditStep(), 16);
    EXPECT_EQ (grid.getEditStep(), 16);
    EXPECT_EQ (inside (s).editStep, 16);
    s.onEditStepChanged (-3);
    EXPECT_EQ (p.getEditStep(), 0);
    EXPECT_EQ (inside (s).editStep, 0);

    inside (s).handlePageMenuResult (5003);
    EXPECT_EQ (p.getPageMode(), 3);
    EXPECT_EQ (grid.getPageMode(), 3);
    EXPECT_EQ (inside (s).pageMode, 3);
    inside (s).handleInsertScopeMenuResult (5101);
    EXPECT_EQ (p.getInsertScope(), 1);
    EXPECT_EQ (grid.getInsertScope(), 1);

    // Read before the menu is used, so the test checks that the value flips and holds whichever
    // way the setting starts.
    const bool release = p.isAutoNoteOff();
    EXPECT_EQ (inside (s).autoNoteOff, release);
    inside (s).handleStatusMenuResult (6);
    EXPECT_EQ (p.isAutoNoteOff(), ! release);
    EXPECT_EQ (grid.isAutoNoteOff(), ! release);
    EXPECT_EQ (inside (s).autoNoteOff, ! release);

    const bool before = grid.isEditMode();
    w.click ({ 50, 12 });
    EXPECT_EQ (grid.isEditMode(), ! before);
    EXPECT_EQ (inside (s).editMode, ! before);

    w.click ({ 10, 12 });
    EXPECT_TRUE (p.isSequenceLocked());
    EXPECT_TRUE (s.isSequenceLocked());
}

TEST (SequenceStripWiring, StripEditsArePublished)
{
    Wired w;
    auto& p = w.h.processor;
    // Slot 1 is current and holds pattern 1. Inserting there repeats that pattern, so 0, 1, 2
    // becomes 0, 1, 1, 2.
    w.strip().setCurrentSlot (1, true);
    inside (w.strip()).insertSlot (1);
    EXPECT_EQ (p.getSong().sequence, (std::vector<std::int32_t> { 0, 1, 1, 2 }));
    ASSERT_TRUE (inside (p).snapshots.acquire());
    EXPECT_EQ (inside (p).snapshots.current().sequence, p.getSong().sequence);

    inside (w.strip()).handleLinesPerBeatMenuResult (4008);
    EXPECT_EQ (p.getSong().lpb, 8);
    // Acquired a second time: the new lines per beat must be published too, not just stored in the
    // processor's own song.
    ASSERT_TRUE (inside (p).snapshots.acquire());
    EXPECT_EQ (p.getUndoName(), "Change LPB");
}

TEST (SequenceStripWiring, AStripEditUndoneBackToTheSavedSongLeavesItUnchanged)
{
    // A slot inserted through the menu of the slot clicked, a pattern renamed through its prompt:
    // each undone from the grid, the song is the saved one again and the next song opens at once.
    const std::pair<const char*, std::function<void (Wired&)>> edits[] = {
        { "a slot inserted", [] (Wired& w) { inside (w.strip()).insertSlot (1); } },
        { "a pattern renamed", [] (Wired& w) { inside (w.strip()).renamePattern (0, "Verse"); } },
        { "a loop marker", [] (Wired& w) { inside (w.strip()).toggleLoopEnd (1); } },
    };
    for (const auto& [name, edit] : edits)
    {
        SCOPED_TRACE (name);
        // Each edit gets an editor of its own, so neither undo entries nor the saved mark carry
        // over from the one before.
        Wired w;
        auto& p = w.h.processor;
        inside (p).markSongSaved();
        edit (w);
        // Checked before the undo; otherwise an edit that did nothing would pass the last check as
        // well.
        EXPECT_TRUE (p.isSongChangedSinceSaved());

        auto& grid = inside (*w.h.editor).patternEditor;
        EXPECT_TRUE (grid.keyPressed (juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 'z')));
        w.h.pump();
        EXPECT_FALSE (p.isSongChangedSinceSaved());
    }
}

TEST (SequenceStripWiring, TheStripStartsFromTheStoredSettingsAndTheLock)
{
    // Wired opens the editor in its constructor, which is too late here: the settings must be
    // stored before the strip is built.
    EditorHarness h;
    installSong (h.processor);
    h.processor.setEditStep (3);
    h.processor.setPageMode (4);
    h.processor.setInsertScope (2);
    h.processor.setAutoNoteOff (false);
    // Set after installSong, which hands its song over as unlocked.
    inside (h.processor).sequenceLocked = true;
    h.open();

    auto& s = *inside (*h.editor).sequenceStrip;
    EXPECT_EQ (inside (s).editStep, 3);
    EXPECT_EQ (inside (s).pageMode, 4);
    EXPECT_EQ (inside (s).insertScope, 2);
    EXPECT_FALSE (inside (s).autoNoteOff);
    EXPECT_TRUE (s.isSequenceLocked());
    // This test stores no octave, so the strip is held to whatever the grid starts with.
    EXPECT_EQ (inside (s).octave, inside (*h.editor).patternEditor.getOctave());
    EXPECT_EQ (h.processor.getEditStep(), 3) << "restoring writes nothing back";
}

TEST (SequenceStripWiring, CtrlZInTheGridTakesBackThePlusAndTheStripFollows)
{
    Wired w;
    auto& p = w.h.processor;
    auto& grid = inside (*w.h.editor).patternEditor;
    w.click (inside (w.strip()).addButtonBounds().getCentre());
    ASSERT_EQ (p.getSong().patterns.size(), 4u);
    // Slot 3 exists only because of the plus. The undo takes it away while it is current, so the
    // strip must fall back to a slot from 0 to 2 and the grid must show that slot's pattern.
    w.strip().setCurrentSlot (3, true);
    EXPECT_EQ (grid.getPatternIndex(), 3);

    EXPECT_TRUE (grid.keyPressed (juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 'z')));
    w.h.pump();
    EXPECT_EQ (p.getSong().patterns.size(), 3u);
    EXPECT_EQ (p.getSong().sequence, (std::vector<std::int32_t> { 0, 1, 2 }));
    EXPECT_LE (w.strip().getCurrentSlot(), 2);
    EXPECT_EQ (grid.getPatternIndex(), p.getSong().sequence[(size_t) w.strip().getCurrentSlot()]);
    ASSERT_TRUE (inside (p).snapshots.acquire());
    EXPECT_EQ (inside (p).snapshots.current().patterns.size(), 3u);
}

TEST (SequenceStripWiring, TheOctaveBoxSetsTheOctaveTheGridWritesWith)
{
    Wired w;
    auto& p = w.h.processor;
    auto& grid = inside (*w.h.editor).patternEditor;
    inside (w.strip()).handleOctaveMenuResult (6005);
    // The badge toggles, so it is clicked only when edit mode is off; a click made regardless
    // could switch it off.
    if (! grid.isEditMode())
        w.click ({ 50, 12 });   // the EDIT badge
    ASSERT_TRUE (grid.isEditMode());
    // Row, track and lane are all set, so the note lands in the cell read below.
    grid.setCursorRow (0);
    inside (grid).cursorTrack = 0;
    inside (grid).cursorLane = 0;

    // Without Ctrl the same key writes a note instead of undoing. In octave 5 it gives 5 * 12 =
    // 60.
    EXPECT_TRUE (grid.keyPressed (juce::KeyPress ('z', {}, 'z')));
    EXPECT_EQ (p.getSong().patterns[0].getCell (0, 0).note, 60);
}

TEST (SequenceStripWiring, StripEditsRefreshTheActiveInstrumentsUsage)
{
    EditorHarness h;
    installSong (h.processor);
    auto& song = inside (h.processor).song;
    core::Instrument instrument;
    instrument.name = "Lead";
    song.instruments.push_back (instrument);
    // Patterns 1 and 2 use the instrument and pattern 0 doesn't. Cells number instruments from 1,
    // while countInstrumentUsage takes the same one as 0.
    for (int pattern = 1; pattern < 3; ++pattern)
    {
        auto& cell = song.patterns[(size_t) pattern].getCell (4, 0);
        cell.note = 60;
        cell.instrument = 1;
    }
    h.processor.setWelcomeShown (false);
    h.open();
    auto& e = *h.editor;
    // The inspector is given its count by hand once. After the deletion the test doesn't set it
    // again, so the drop from 2 to 1 must come from the strip's edit.
    inside (e).inspector.setUsage (inside (e).countInstrumentUsage (0));
    EXPECT_EQ (inside (e).inspector.info.usage.patterns, 2);

    inside (*inside (e).sequenceStrip).deletePattern (2);
    EXPECT_EQ (inside (e).inspector.info.usage.patterns, 1);
    EXPECT_EQ (inside (e).inspector.info.usage, inside (e).countInstrumentUsage (0));
}

TEST (SequenceStripWiring, ANewSongClearsWhatTheStripHeldOfTheOldOne)
{
    Wired w;
    auto& e = *w.h.editor;
    auto& s = w.strip();
    // A copied pattern, a pending slot and a held note are planted first, so that the reset has
    // something to clear.
    inside (s).copiedPattern = inside (s).song.getPatternId (2);
    ASSERT_TRUE (inside (s).copiedPattern.isValid());
    inside (s).pendingSlot = 1;
    inside (inside (e).patternEditor).heldRecordNotes[60] = { 0, 4, 0, 0 };

    // Called without replacing the song: the copied id would still be found in it, so it must be
    // the reset that drops the copy.
    inside (e).resetAfterSongChange();
    EXPECT_FALSE (inside (s).copiedPattern.isValid());
    EXPECT_EQ (inside (s).pendingSlot, -1);
    EXPECT_EQ (s.getCurrentSlot(), 0);
    EXPECT_TRUE (inside (inside (e).patternEditor).heldRecordNotes.empty());
}

TEST (SequenceStripWiringOnDesktop, TheEditBadgeSwitchedOnGivesTheGridTheFocus)
{
    Wired w;
    auto& e = *w.h.editor;
    w.h.showOnDesktop();
    if (inside (e).patternEditor.isEditMode())
        w.click ({ 50, 12 });
    ASSERT_FALSE (inside (e).patternEditor.isEditMode());

    // The strip's grab is dropped while the window is between losing and regaining the system's
    // focus (the click above may have asked for it again): it grabs until it has the keys.
    inside (e).sequenceStrip->setWantsKeyboardFocus (true);
    // JUCE gives the focus only to a component that wants it, which is why the strip was switched
    // to do so before this wait.
    w.h.pumpUntil ([&]
    {
        if (EditorHarness::focused() != inside (e).sequenceStrip.get())
            inside (e).sequenceStrip->grabKeyboardFocus();
        return EditorHarness::focused() == inside (e).sequenceStrip.get();
    });
    // If the grid already had the focus, the last check would pass without the badge doing
    // anything.
    ASSERT_NE (EditorHarness::focused(), &inside (e).patternEditor);

    w.click ({ 50, 12 });
    EXPECT_TRUE (inside (e).patternEditor.isEditMode());
    // The focus may arrive some messages after the click, so it is waited for. The wait's result
    // isn't used; the check after it decides.
    w.h.pumpUntil ([&] { return EditorHarness::focused() == &inside (e).patternEditor; });
    EXPECT_EQ (EditorHarness::focused(), &inside (e).patternEditor);
}
} // namespace sequence_strip_wiring_test
