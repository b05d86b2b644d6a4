// Song edits made beside the grid, each the way a user makes it, then Ctrl+Z typed to the window:
// an edit the history keeps (lines per beat, a pattern's or a track's name) is undone and the song
// is the saved one again; one it keeps no step for (the tempo, the playback style, an instrument's
// name, a slot pointed at another pattern) stays, and the song counts as changed until it is
// saved. An edit to the value already there leaves the song as saved.
#include "EditorHarness.h"
#include "ProcessorInternals.h"
#include "SequenceStripInternals.h"
#include "GuiEvents.h"
#include "WrapperType.h"
#include "GridInternals.h"

#include <gtest/gtest.h>

namespace song_edit_rules_test
{
using testing_support::EditorHarness;
using testing_support::mouseAt;

namespace
{
const juce::ModifierKeys ctrl (juce::ModifierKeys::ctrlModifier);

/** QuorStation's editor on the desktop over a saved song: one track "Drums", three patterns in
    slots 0..2, one instrument "Lead", 120 BPM, 4 lines per beat, the smooth style. */
struct Desk
{
    Desk()
    {
        core::Song song;
        song.addTrack ("Drums");
        for (int i = 0; i < 3; ++i)
        {
            song.addPattern (64);
            song.sequence.push_back (i);
        }
        song.instruments.emplace_back().name = "Lead";
        h.processor.setSong (std::move (song), false);
        h.processor.setWelcomeShown (false);
        h.processor.setTransportFolded (false);
        h.open();
        h.showOnDesktop();
        inside (h.processor).markSongSaved();
    }

    QuorNoteEditor& editor() { return *h.editor; }
    core::Song& song() { return inside (h.processor).song; }

    /** Types over the text of the field that holds the keys and presses Return. */
    void answerPrompt (const juce::String& text)
    {
        ASSERT_TRUE (h.pumpUntil ([] { return dynamic_cast<juce::TextEditor*> (EditorHarness::focused()) != nullptr; }));
        h.pressKey (juce::KeyPress ('a', ctrl, 1));   // as the display reports Ctrl+A
        for (const auto c : text)
            h.pressKey (juce::KeyPress ((int) c, {}, c));
        h.pressKey (juce::KeyPress (juce::KeyPress::returnKey));
        h.pump();
    }

    void typeTempo (const juce::String& text)
    {
        auto& strip = inside (editor()).transportStrip;
        strip.mouseDoubleClick (mouseAt (strip, strip.tempoItem.bounds.getCentre(), {}, 2));
        answerPrompt (text);
    }

    /** Ctrl+Z typed to the window once the grid holds the keys again. */
    void undoFromTheGrid()
    {
        ASSERT_TRUE (h.pumpUntil ([this] { return inside (editor()).patternEditor.hasKeyboardFocus (true); }));
        h.pressKey (juce::KeyPress ('z', ctrl, 0));
    }

    testing_support::ScopedWrapperType standalone { juce::AudioProcessor::wrapperType_Standalone };
    EditorHarness h;
};

struct Edit
{
    const char* what;
    std::function<void (Desk&)> make;
    std::function<std::string (Desk&)> value;   // what the edit changes, read back
    bool undoes;
};

const Edit edits[] = {
    { "lines per beat from its menu", [] (Desk& d) { inside (*inside (d.editor()).sequenceStrip).handleLinesPerBeatMenuResult (4008); },
      [] (Desk& d) { return std::to_string (d.song().lpb); }, true },
    { "a pattern renamed through its prompt", [] (Desk& d)
      {
          inside (*inside (d.editor()).sequenceStrip).handleSlotMenuResult (1, 0, 0);   // "Rename pattern..."
          d.answerPrompt ("Verse");
      },
      [] (Desk& d) { return d.song().patterns[0].name; }, true },
    { "a track renamed through its prompt", [] (Desk& d)
      {
          inside (inside (d.editor()).patternEditor).handleTrackMenuResult (0, 1);   // "Rename Track..."
          d.answerPrompt ("Bass");
      },
      [] (Desk& d) { return d.song().tracks[0].name; }, true },
    { "the tempo typed into the transport strip", [] (Desk& d) { d.typeTempo ("140"); },
      [] (Desk& d) { return std::to_string (d.song().bpm); }, false },
    { "the playback style from the main menu", [] (Desk& d) { inside (d.editor()).handleMainMenuResult (300); },
      [] (Desk& d) { return std::to_string ((int) d.song().moduleStyle); }, false },
    { "an instrument renamed through its prompt", [] (Desk& d)
      {
          inside (d.editor()).promptRenameInstrument (0);
          d.answerPrompt ("Pad");
      },
      [] (Desk& d) { return d.song().instruments[0].name; }, false },
    { "a slot pointed at another pattern through its picker", [] (Desk& d)
      {
          auto& strip = *inside (d.editor()).sequenceStrip;
          inside (strip).handleSlotMenuResult (14, 0, 0);   // "Change to pattern..."
          d.h.pump();
          ASSERT_NE (d.editor().dialogHost().activePicker().get(), nullptr);
          for (auto c : juce::String ("02"))
              d.h.pressKey (juce::KeyPress ((int) c, {}, c));
          d.h.pressKey (juce::KeyPress (juce::KeyPress::returnKey));
      },
      [] (Desk& d) { return std::to_string (d.song().sequence[0]); }, false },
};
} // namespace

TEST (SongEditRulesOnDesktop, AnEditUndoesOrKeepsTheSongChangedByItsRule)
{
    for (const auto& edit : edits)
    {
        SCOPED_TRACE (edit.what);
        Desk d;
        const auto before = edit.value (d);
        edit.make (d);
        const auto after = edit.value (d);
        ASSERT_NE (after, before) << "the edit was made";
        EXPECT_TRUE (d.h.processor.isSongChangedSinceSaved());
        ASSERT_TRUE (inside (d.h.processor).snapshots.acquire()) << "the audio thread has it";

        d.undoFromTheGrid();
        if (edit.undoes)
        {
            EXPECT_EQ (edit.value (d), before);
            EXPECT_FALSE (d.h.processor.isSongChangedSinceSaved()) << "undone back to the saved song";
        }
        else
        {
            EXPECT_EQ (edit.value (d), after) << "no undo step holds it";
            EXPECT_TRUE (d.h.processor.isSongChangedSinceSaved()) << "changed until saved";
        }
    }
}

TEST (SongEditRulesOnDesktop, AnEditToTheValueAlreadyThereLeavesTheSongSaved)
{
    const std::pair<const char*, std::function<void (Desk&)>> sameEdits[] = {
        { "the tempo typed as it stands", [] (Desk& d) { d.typeTempo ("120"); } },
        { "the playback style it has", [] (Desk& d) { inside (d.editor()).handleMainMenuResult (301); } },
        { "the lines per beat it has", [] (Desk& d) { inside (*inside (d.editor()).sequenceStrip).handleLinesPerBeatMenuResult (4004); } },
        { "an instrument given its own name", [] (Desk& d)
          {
              inside (d.editor()).promptRenameInstrument (0);
              d.answerPrompt ("Lead");
          } },
    };
    for (const auto& [what, edit] : sameEdits)
    {
        SCOPED_TRACE (what);
        Desk d;
        const auto song = d.song();
        edit (d);
        EXPECT_EQ (d.song(), song);
        EXPECT_FALSE (d.h.processor.isSongChangedSinceSaved());
        EXPECT_EQ (d.h.processor.getNumUndoEntries(), 0u);
    }
}
} // namespace song_edit_rules_test
