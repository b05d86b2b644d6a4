// What the musician aims at is what a key, a click or a choice reaches: a new song starts with
// nothing selected, keys go to what is on top and back to the grid when it closes, the grid shows
// its rows from the top after the sampler, and a command that cannot run says why. Keys and
// clicks go in through the window's peer, as the display delivers them.
#include "DisplayInput.h"
#include "EditorHarness.h"
#include "InstrumentSongs.h"
#include "ModuleFixtureBytes.h"
#include "TempFolder.h"
#include "formats/SongFile.h"

#include <gtest/gtest.h>
#include <string>

using testing_support::EditorHarness;

namespace aimed
{
/** Notes on rows 0 to 7 of the first track. */
core::Song songWithNotes (const std::string& name)
{
    auto song = testsongs::defaultSongWithInstruments (2);
    song.name = name;
    auto& pattern = song.patterns.front();
    for (int row = 0; row < 8; ++row)
    {
        pattern.getCell (row, 0).note = (std::uint8_t) (48 + row);
        pattern.getCell (row, 0).instrument = 1;
    }
    return song;
}

/** The smallest four-channel module: no samples, one empty pattern. */
juce::File writeTinyModule (const juce::File& folder)
{
    ModuleFixtureBytes m;
    m.text ("tiny", 20);
    for (int s = 0; s < 31; ++s)
        m.text ("", 22).u16be (0).u8 (0).u8 (64).u16be (0).u16be (1);
    m.u8 (1).u8 (127).zeros (128).text ("M.K.", 4).zeros (64 * 4 * 4);
    auto file = folder.getChildFile ("tiny.mod");
    file.replaceWithData (m.b.data(), m.b.size());
    return file;
}

/** The point of a cell of the first track's first lane, in the grid's coordinates, while the grid
    shows its rows from row 0 and its tracks have one lane each. */
juce::Point<int> cellPoint (int row)
{
    return { PatternEditor::gutterWidth + 12,
             PatternEditor::headerHeight + PatternEditor::columnLabelHeight + row * PatternEditor::rowHeight + 4 };
}

/** The rows whose cells differ between two songs' first patterns. */
std::vector<int> changedRows (const core::Song& a, const core::Song& b)
{
    std::vector<int> rows;
    const auto& p = a.patterns.front();
    const auto& q = b.patterns.front();
    for (int row = 0; row < juce::jmin (p.getNumRows(), q.getNumRows()); ++row)
        for (int column = 0; column < juce::jmin (a.getTotalNoteColumns(), b.getTotalNoteColumns()); ++column)
            if (! (p.getCell (row, column) == q.getCell (row, column)))
            {
                rows.push_back (row);
                break;
            }
    return rows;
}

/** An editor on the desktop holding a song with notes, the grid with the keys and EDIT on. */
struct OnDesktop
{
    OnDesktop()
    {
        h.processor.setSong (songWithNotes ("Before"), false);
        h.open (1000, 760);
        h.showOnDesktop();
        grid().setEditMode (true);
        h.pumpUntil ([this] { return EditorHarness::focused() == &grid(); });
    }

    ~OnDesktop() { folder.deleteRecursively(); }

    QuorNoteEditor& editor() { return *h.editor; }
    PatternEditor& grid() { return *h.find<PatternEditor>(); }

    /** Answers a "Replace song?" question, when one is asked. */
    void replaceIfAsked()
    {
        h.pump();
        if (auto* question = editor().dialogHost().activeModal().get(); question != nullptr && question->getTitle() == "Replace song?")
            question->confirm();
        h.pump();
    }

    EditorHarness h;
    juce::File folder = juce::File::createTempFile ("aimed");
};

struct Replacement
{
    const char* route;
    std::function<void (OnDesktop&, const juce::File& song)> run;
};

//============================================================================== a replaced song
TEST (ReplacedSongOnDesktop, EveryRouteStartsWithNothingSelectedAndDeleteClearsTheCursorCell)
{
    const std::vector<Replacement> routes = {
        { "Open...", [] (OnDesktop& t, const juce::File& song)
          {
              inside (t.editor()).showFileChooser = [song] (EditorInternals::FileChooserRequest request) { request.onResult ({ song }); };
              inside (t.editor()).showOpenSongDialog();
          } },
        { "Open Recent", [] (OnDesktop& t, const juce::File& song) { inside (t.editor()).handleMainMenuResult (100, { song.getFullPathName() }); } },
        { "dropped song", [] (OnDesktop& t, const juce::File& song) { t.editor().filesDropped ({ song.getFullPathName() }, 300, 300); } },
        { "New", [] (OnDesktop& t, const juce::File&)
          {
              inside (t.editor()).handleMainMenuResult (9, {});
              t.h.pumpUntil ([&t] { return t.editor().dialogHost().activeModal().get() != nullptr; });
              t.editor().dialogHost().activeModal().get()->confirm();
          } },
        { "Import module", [] (OnDesktop& t, const juce::File&)
          {
              t.folder.createDirectory();
              inside (t.editor()).importModule (writeTinyModule (t.folder).getFullPathName());
              t.h.finishLoad();
              t.h.pumpUntil ([&t] { return t.editor().dialogHost().moduleImportModal().get() != nullptr; });
              if (auto* dialog = t.editor().dialogHost().moduleImportModal().get())
                  dialog->confirm();
          } },
        { "session or host restore", [] (OnDesktop& t, const juce::File& song)
          {
              // A processor that held the other song gives its state; the one under the editor takes it.
              QuorNoteAudioProcessor other;
              juce::String error;
              auto read = formats::loadSongFile (song, error);
              other.setSong (std::move (*read), true);
              juce::MemoryBlock state;
              other.getStateInformation (state);
              t.h.processor.setStateInformation (state.getData(), (int) state.getSize());
              // What the editor's poll does on its next turn.
              inside (t.editor()).syncSettingsFromProcessor();
          } },
    };

    testing_support::TempFolder temp;
    const auto next = temp.dir.getChildFile ("next.quor");
    juce::String error;
    ASSERT_TRUE (formats::saveSongFile (songWithNotes ("Next"), next, error)) << error;

    for (const auto& route : routes)
    {
        SCOPED_TRACE (route.route);
        OnDesktop t;
        auto& grid = t.grid();

        // A right-click on row 4 marks it; the cell menu is closed without a choice.
        testing_support::clickOnDisplay (grid, juce::ModifierKeys::rightButtonModifier, cellPoint (4));
        ASSERT_NE (testing_support::waitForMenu(), nullptr);
        t.h.pressKey (juce::KeyPress (juce::KeyPress::escapeKey));
        testing_support::pumpUntilHolds ([] { return testing_support::openMenuWindow() == nullptr; });
        ASSERT_TRUE (grid.hasSelection());

        route.run (t, next);
        t.replaceIfAsked();
        t.h.finishLoad();
        ASSERT_NE (t.h.processor.getSong().name, "Before");
        EXPECT_FALSE (grid.hasSelection());

        // Delete on row 0 with EDIT on clears that cell only.
        t.h.pumpUntil ([&t] { return EditorHarness::focused() == &t.grid(); });
        grid.setEditMode (true);
        ASSERT_EQ (grid.getCursorRow(), 0);
        const auto before = t.h.processor.getSong();
        t.h.pressKey (juce::KeyPress (juce::KeyPress::deleteKey));
        const auto changed = changedRows (before, t.h.processor.getSong());
        EXPECT_LE (changed.size(), 1u);
        if (! changed.empty())
        {
            EXPECT_EQ (changed.front(), 0);
        }
    }
}
} // namespace aimed
