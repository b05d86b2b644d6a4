// The grid inside the real editor on a real processor: typed notes are written, published and
// heard; undo and redo reach the toast; Space and Shift+Space reach the transport.
#include "EditorHarness.h"
#include "ProcessorInternals.h"
#include "SequenceStripInternals.h"
#include "GridTestSupport.h"
#include "ui/rhythm/RhythmTables.h"

#include <gtest/gtest.h>

namespace editor_pattern_wiring_test
{
using namespace testing_support;

namespace
{
class EditorGrid : public ::testing::Test
{
protected:
    EditorGrid()
    {
        harness.open();
        keys.down = { 'z', 'x', 'c' };   // held: no release ends the notes while the test looks
        liveInside (harness.processor).previewRing.discardPending();
    }

    PatternEditor& grid() { return inside (*harness.editor).patternEditor; }
    bool press (const juce::KeyPress& key) { return grid().keyPressed (key); }

    FakeKeyState keys;
    platform::ScopedKeyStateOverride keyOverride { keys };
    EditorHarness harness;
};
} // namespace

TEST_F (EditorGrid, TypedNotesAreWrittenPublishedAndHeard)
{
    auto& processor = harness.processor;
    ASSERT_TRUE (press (named (juce::KeyPress::escapeKey)));
    inside (processor).snapshots.acquire();

    const char keysTyped[] = { 'z', 'x', 'c' };
    const int notes[] = { 48, 50, 52 };
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_TRUE (press (typed ((juce::juce_wchar) keysTyped[i])));
        EXPECT_EQ (processor.getSong().patterns[0].getCell (i, 0).note, notes[i]);

        // What the audio thread takes at its next block holds the note already.
        ASSERT_TRUE (inside (processor).snapshots.acquire());
        EXPECT_EQ (inside (processor).snapshots.current().patterns[0].cell (i, 0).note, notes[i]);
    }
    EXPECT_EQ (grid().getCursorRow(), 3);

    std::vector<core::PreviewEvent> events;
    liveInside (processor).previewRing.popAll ([&] (const core::PreviewEvent& e) { events.push_back (e); });
    ASSERT_EQ (events.size(), 3u);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (events[(size_t) i].on, 1);
        EXPECT_EQ (events[(size_t) i].note, notes[i]);
        EXPECT_EQ (events[(size_t) i].instrument, 0);
    }

    EXPECT_TRUE (press (named (juce::KeyPress::upKey)));
    EXPECT_TRUE (press (named (juce::KeyPress::rightKey)));
    EXPECT_EQ (grid().getCursorRow(), 2);
    EXPECT_EQ (inside (grid()).getCursorSubColumn(), 1);
}

TEST_F (EditorGrid, UndoAndRedoReachTheToast)
{
    auto& toast = inside (*harness.editor).toast;
    EXPECT_TRUE (press (juce::KeyPress ('z', ctrlMod, 0)));
    EXPECT_EQ (toast.message, "Nothing to undo");

    ASSERT_TRUE (press (named (juce::KeyPress::escapeKey)));
    ASSERT_TRUE (press (typed ('z')));
    EXPECT_TRUE (press (juce::KeyPress ('z', ctrlMod, 0)));
    EXPECT_EQ (toast.message, "Undid: Edit note");
    EXPECT_EQ (harness.processor.getSong().patterns[0].getCell (0, 0).note, 255);
    EXPECT_TRUE (press (juce::KeyPress ('y', ctrlMod, 0)));
    EXPECT_EQ (toast.message, "Redid: Edit note");
    EXPECT_EQ (harness.processor.getSong().patterns[0].getCell (0, 0).note, 48);
    harness.pump();   // the posted refocus runs against a live editor
}

TEST_F (EditorGrid, ShiftSpacePlaysFromTheCursorRowAndSpaceBelongsToTheHost)
{
    auto& processor = harness.processor;
    EXPECT_FALSE (press (named (juce::KeyPress::spaceKey)));   // the plug-in: the host's key
    EXPECT_FALSE (processor.isTransportPlaying());

    grid().setCursorRow (5);
    EXPECT_TRUE (press (named (juce::KeyPress::spaceKey, shiftMod)));
    EXPECT_TRUE (processor.isTransportPlaying());
    EXPECT_EQ (liveInside (processor).playFromSlot.load(), 0);
    EXPECT_EQ (liveInside (processor).playFromRow.load(), 5);

    EXPECT_TRUE (press (named (juce::KeyPress::spaceKey, shiftMod)));   // a second press stops
    EXPECT_FALSE (processor.isTransportPlaying());
    EXPECT_EQ (liveInside (processor).playFromSlot.load(), -1);
    EXPECT_EQ (liveInside (processor).playFromRow.load(), -1);

    // With the Space setting at 1 the rows swap: Shift+Space plays from the top.
    inside (*harness.editor).spaceMode = 1;
    EXPECT_TRUE (press (named (juce::KeyPress::spaceKey, shiftMod)));
    EXPECT_EQ (liveInside (processor).playFromRow.load(), -1);
    harness.pump();
}

TEST_F (EditorGrid, AnUndoneInstrumentEditSelectsItsInstrument)
{
    auto& processor = harness.processor;
    inside (processor).song.instruments.resize (3);
    inside (*harness.editor).selectUndoLocusInstrument ({ 2, -1, -1, -1 });
    EXPECT_EQ (processor.getActiveInstrument(), 2);
    EXPECT_EQ (grid().getCurrentInstrument(), 3);

    inside (*harness.editor).selectUndoLocusInstrument ({ 7, -1, -1, -1 });   // no such instrument
    inside (*harness.editor).selectUndoLocusInstrument ({ -1, -1, -1, -1 });
    EXPECT_EQ (processor.getActiveInstrument(), 2);

    // An undo that leaves fewer instruments brings the active one back into range.
    inside (processor).song.instruments.resize (1);
    inside (*harness.editor).refreshAfterUndoRedo();
    EXPECT_EQ (processor.getActiveInstrument(), 0);
    EXPECT_EQ (grid().getCurrentInstrument(), 1);
    harness.pump();
}

TEST_F (EditorGrid, AfterAnUndoTheGridShowsThePatternOfTheStripsSlot)
{
    auto& processor = harness.processor;
    auto& song = inside (processor).song;
    song.sequence.push_back (song.addPattern (8));
    inside (*harness.editor).sequenceStrip->setCurrentSlot (1, false);
    grid().setCursorRow (12);
    inside (*harness.editor).refreshAfterUndoRedo();
    EXPECT_EQ (grid().getPatternIndex(), 1);
    EXPECT_EQ (grid().getCursorRow(), 7);
    harness.pump();
}

namespace
{
/** Counts what a host hears of the document: only a non-parameter change marks its project changed. */
struct DocumentChangeCounter : juce::AudioProcessorListener
{
    explicit DocumentChangeCounter (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~DocumentChangeCounter() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (details.nonParameterStateChanged)
            ++count;
    }

    juce::AudioProcessor& processor;
    int count = 0;
};
} // namespace

TEST_F (EditorGrid, EveryPanelEditUndoAndRedoTellsTheHost)
{
    auto& editor = *harness.editor;
    DocumentChangeCounter host (harness.processor);

    // Each step makes a change a host can see (none where nothing changed).
    const std::pair<const char*, std::function<void()>> steps[] = {
        { "a typed note", [&] { press (named (juce::KeyPress::escapeKey)); press (typed ('z')); } },
        { "undo in the grid", [&] { press (juce::KeyPress ('z', ctrlMod, 0)); } },
        { "redo in the grid", [&] { press (juce::KeyPress ('y', ctrlMod, 0)); } },
        { "a track muted from the grid", [&] { grid().toggleMute (1); } },
        { "a rhythm stamp", [&] { inside (editor).rhythmPanel.onStamp (quornote::getGroovePresets (nullptr)[0].state); } },
        { "a sequence strip edit", [&] { inside (*inside (editor).sequenceStrip).renamePattern (0, "Verse"); } },
        { "the main menu's playback style", [&] { inside (editor).handleMainMenuResult (300); } },
        { "a step written from the steps panel", [&] { inside (editor).writeStepCell (harness.processor.getSong().getPatternId (inside (editor).patternEditor.getPatternIndex()), 0, 0, 2, core::NoteColumn {}); } },
    };

    for (const auto& [name, step] : steps)
    {
        SCOPED_TRACE (name);
        const int before = host.count;
        step();
        EXPECT_GT (host.count, before);
    }

    // Nothing to undo past the start, and the same style again, change nothing.
    while (harness.processor.canUndo())
        harness.processor.undo();
    const int atStart = host.count;
    press (juce::KeyPress ('z', ctrlMod, 0));
    inside (editor).handleMainMenuResult (300);
    EXPECT_EQ (host.count, atStart);
    harness.pump();
}
} // namespace editor_pattern_wiring_test
