// The grid's tracks on a real processor: the track menu, mute and solo, lanes, adding, moving and
// deleting tracks, renaming, the volume and pan pickers and their fallback popups.
#include "GridTestSupport.h"
#include "ProcessorInternals.h"
#include "GuiEvents.h"
#include "MessagePump.h"

#include "edits/UndoHistory.h"
#include "ui/pattern/PatternDialogs.h"

namespace pattern_tracks_test
{
using namespace testing_support;

namespace
{
// Runs the grid against a song held by a real processor. Tests prepare the song by direct writes
// and then act through the grid, so the undo entries they check come from the grid's own edits.
class GridTracks : public GridFixture
{
protected:
    // Cells are addressed by song-wide column, so pattern 0 must be as wide as the song's note
    // columns.
    GridTracks() { inside (processor).song.patterns[0].resize (64, inside (processor).song.getTotalNoteColumns()); }

    core::Song& song() { return inside (processor).song; }

    // Descends into submenus, as the iterator's true asks. The pointer refers into the given menu,
    // so with a temporary menu it must be used within the same expression. Null means no entry has
    // the id.
    static const juce::PopupMenu::Item* findItem (const juce::PopupMenu& menu, int id)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (it.getItem().itemID == id)
                return &it.getItem();
        return nullptr;
    }

    static bool hasText (const juce::PopupMenu& menu, const juce::String& text)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (it.getItem().text == text)
                return true;
        return false;
    }

    // Clears the other flags first, so the listed tracks become the exact soloed set; the indices
    // must exist.
    void setSolos (std::initializer_list<int> soloed)
    {
        for (auto& t : song().tracks)
            t.soloed = false;
        for (int t : soloed)
            song().tracks[(size_t) t].soloed = true;
    }

    std::vector<int> soloed()
    {
        std::vector<int> result;
        for (int t = 0; t < (int) song().tracks.size(); ++t)
            if (song().tracks[(size_t) t].soloed)
                result.push_back (t);
        return result;
    }

    // One letter per position, A for track 0, so a track can be recognised after its index
    // changes.
    void nameTracks()
    {
        for (int t = 0; t < (int) song().tracks.size(); ++t)
            song().tracks[(size_t) t].name = std::string (1, (char) ('A' + t));
    }

    std::string order()
    {
        std::string result;
        for (auto& t : song().tracks)
            result += t.name;
        return result;
    }
};
} // namespace

TEST_F (GridTracks, SoloOnlyThisTrackAndMuteAll)
{
    while (song().tracks.size() < 6)
        song().addTrack ({});

    // Track 1 shares its solo with track 4, so the first toggle must drop 4 and keep 1. The second
    // finds 1 alone and clears it.
    setSolos ({ 1, 4 });
    grid->toggleSolo (1);
    EXPECT_EQ (soloed(), std::vector<int> { 1 });
    grid->toggleSolo (1);
    EXPECT_TRUE (soloed().empty());
    grid->toggleTrackSolo (3);
    grid->toggleTrackSolo (0);
    EXPECT_EQ (soloed(), (std::vector<int> { 0, 3 }));
    EXPECT_EQ (undoName(), "Mute / solo");

    // With one track still unmuted, toggleMuteAll mutes the rest instead of inverting the flags;
    // it unmutes once all are muted.
    for (auto& t : song().tracks)
        t.muted = true;
    song().tracks[2].muted = false;
    grid->toggleMuteAll();
    for (auto& t : song().tracks)
        EXPECT_TRUE (t.muted);
    grid->toggleMuteAll();
    for (auto& t : song().tracks)
        EXPECT_FALSE (t.muted);
    grid->toggleMute (2);
    EXPECT_TRUE (song().tracks[2].muted);
    EXPECT_EQ (soloed(), (std::vector<int> { 0, 3 }));   // mutes leave solos alone
}

TEST_F (GridTracks, DeletingATrackWithFirstLaneContentAsksFirst)
{
    std::vector<PatternEditor::QuorModalSpec> specs;
    grid->requestModal = [&specs] (const PatternEditor::QuorModalSpec& spec) { specs.push_back (spec); return true; };
    // With the names empty the message has to build its label from the position: index 2 gives
    // 'Track 3'.
    for (auto& t : song().tracks)
        t.name.clear();

    // Content only in the second lane or only in the second effect pair: removed at once.
    song().setNoteColumnCount (1, 2);
    // The second lane is one column past the track's first, whereas effect2 below sits in the
    // first lane.
    song().patterns[0].getCell (3, song().getFirstColumnOfTrack (1) + 1).note = 48;
    song().patterns[0].getCell (4, song().getFirstColumnOfTrack (1)).effect2 = 5;
    const auto before = song().tracks.size();
    inside (*grid).deleteTrack (1);
    EXPECT_TRUE (specs.empty());
    EXPECT_EQ (song().tracks.size(), before - 1);

    song().patterns[0].getCell (9, song().getFirstColumnOfTrack (2)).note = 48;
    inside (*grid).deleteTrack (2);
    ASSERT_EQ (specs.size(), 1u);
    EXPECT_EQ (specs[0].title, "Delete Track");
    EXPECT_EQ (specs[0].message, "'Track 3' contains notes or effects.\nDelete it? You can undo this action.");
    EXPECT_EQ (specs[0].confirmText, "Delete");
    EXPECT_EQ (specs[0].cancelText, "Cancel");
    EXPECT_TRUE (specs[0].destructive);
    EXPECT_FALSE (specs[0].withTextField);
    EXPECT_EQ (song().tracks.size(), before - 1);
    specs[0].onConfirm ({});
    EXPECT_EQ (song().tracks.size(), before - 2);

    // A confirmation answered after the track went, or after the grid closed, does nothing.
    song().addTrack ({});
    song().patterns[0].getCell (0, song().getFirstColumnOfTrack (1)).note = 48;
    inside (*grid).deleteTrack (1);
    ASSERT_EQ (specs.size(), 2u);
    // removeTrack deletes without asking. The track that moved down to index 1 must survive the
    // stale confirmation, which therefore cannot go by the index alone.
    inside (*grid).removeTrack (1);
    const auto count = song().tracks.size();
    specs[1].onConfirm ({});
    EXPECT_EQ (song().tracks.size(), count);

    song().patterns[0].getCell (0, 0).note = 48;
    inside (*grid).deleteTrack (0);
    // Copied out because it is called once the grid is destroyed; it has to notice that and leave
    // the song alone.
    auto late = specs.back().onConfirm;
    grid->setLookAndFeel (nullptr);
    grid.reset();
    late ({});
    EXPECT_EQ (song().tracks.size(), count);
}

TEST_F (GridTracks, DeleteConfirmationFallsBackToAnAlertWindowAfterTheEvent)
{
    grid->requestModal = nullptr;
    song().patterns[0].getCell (0, song().getFirstColumnOfTrack (1)).note = 48;
    const auto before = song().tracks.size();
    inside (*grid).deleteTrack (1);
    EXPECT_EQ (inside (*grid).openAlerts.size(), 0);   // it opens from a posted call
    pumpMessages();
    ASSERT_EQ (inside (*grid).openAlerts.size(), 1);
    // 1 is the confirming result. The modal callback runs from the message loop after
    // exitModalState returns, so the deletion needs a second pump.
    inside (*grid).openAlerts[0]->exitModalState (1);
    pumpMessages();
    EXPECT_EQ (song().tracks.size(), before - 1);
}

TEST_F (GridTracks, LanesAreHiddenShownAddedAndKeptByContent)
{
    // noteColumns is what the track stores and visibleColumns what it shows. The two part when a
    // lane with notes is hidden, which is what the steps below follow.
    song().setNoteColumnCount (0, 4);
    song().tracks[0].visibleColumns = 4;
    grid->removeLane (0);
    EXPECT_EQ (song().tracks[0].noteColumns, 3);   // the empty last lane goes
    EXPECT_EQ (song().tracks[0].visibleColumns, 3);
    EXPECT_EQ (undoName(), "Remove lane");
    EXPECT_EQ (inside (*grid).flashedHeaderTrack, 0);

    // Undo restores the fourth lane, so song column 3 is again track 0's last lane when the note
    // goes in.
    processor.undo();
    song().patterns[0].getCell (5, 3).note = 50;
    grid->removeLane (0);
    EXPECT_EQ (song().tracks[0].noteColumns, 4);   // a lane with notes stays hidden
    EXPECT_EQ (song().tracks[0].visibleColumns, 3);
    // The hidden lane comes back instead of a fifth being made, and the cursor goes to it.
    grid->addLane (0);
    EXPECT_EQ (song().tracks[0].noteColumns, 4);
    EXPECT_EQ (song().tracks[0].visibleColumns, 4);
    EXPECT_EQ (grid->getCursorLane(), 3);

    // 255 counts as no note, so lane 0 is the last one with content and one lane stays.
    song().patterns[0].getCell (5, 3).note = 255;
    song().patterns[0].getCell (1, 0).note = 50;
    grid->keepLanesWithNotes (0);
    EXPECT_EQ (song().tracks[0].visibleColumns, 1);
    processor.undo();
    // Lanes are kept up to the last one with notes: lane 2 gives 2 + 1 = 3, including the empty
    // lane 1.
    song().patterns[0].getCell (1, 2).note = 50;
    grid->keepLanesWithNotes (0);
    EXPECT_EQ (song().tracks[0].visibleColumns, 3);
    EXPECT_EQ (undoName(), "Keep lanes with notes");

    // Ten lanes, or 128 columns in the song: "Add lane" changes nothing and is disabled.
    song().setNoteColumnCount (1, 10);
    song().tracks[1].visibleColumns = 10;
    const auto tenLanes = song().tracks[1];
    grid->addLane (1);
    EXPECT_EQ (song().tracks[1], tenLanes);
    EXPECT_FALSE (findItem (inside (*grid).buildTrackMenu (1), 80)->isEnabled);

    // Here the song's total is the limit, not the ten lanes of a single track.
    while (song().getTotalNoteColumns() < 128)
        song().addTrack ({});
    const int last = (int) song().tracks.size() - 1;
    const auto full = song().tracks[(size_t) last];
    grid->addLane (last);
    EXPECT_EQ (song().tracks[(size_t) last], full);
    EXPECT_FALSE (findItem (inside (*grid).buildTrackMenu (last), 80)->isEnabled);
}

TEST_F (GridTracks, InsertingAndDuplicatingKeepTheCursorOnItsTrack)
{
    nameTracks();
    // The cursor is on C. Inserting at 2 pushes C to 3, the copy of B placed at 2 pushes it to 4,
    // and moving it to 0 takes the cursor along.
    inside (*grid).cursorTrack = 2;
    inside (*grid).insertTrackAt (2);
    EXPECT_EQ (grid->getCursorTrack(), 3);
    EXPECT_EQ (song().tracks[3].name, "C");

    inside (*grid).duplicateTrack (1);
    EXPECT_EQ (song().tracks[2].name, "B copy");
    EXPECT_EQ (grid->getCursorTrack(), 4);
    EXPECT_EQ (song().tracks[4].name, "C");

    inside (*grid).moveTrack (4, 0);
    EXPECT_EQ (grid->getCursorTrack(), 0);
    EXPECT_EQ (song().tracks[0].name, "C");
}

TEST_F (GridTracks, TheMenuShowsVolumePanAndLaneState)
{
    // Pan runs from 0 to 1 with 0.5 in the centre; the label is the distance from it times 100, so
    // 0.25 gives L 25.
    const std::pair<float, const char*> pans[] = { { 0.5f, "C" }, { 0.25f, "L 25" }, { 1.0f, "R 50" } };
    for (const auto& [pan, label] : pans)
        EXPECT_EQ (PatternEditorInternals::formatPanLabel (pan), label);

    song().tracks[0].pan = 0.25f;
    const auto menu = inside (*grid).buildTrackMenu (0);
    EXPECT_EQ (findItem (menu, 52)->text, "Track Volume...   (127)");
    EXPECT_EQ (findItem (menu, 53)->text, "Track Pan...      (L 25)");
    EXPECT_TRUE (hasText (menu, "Mixer  -  Track 1"));
    EXPECT_TRUE (hasText (menu, "Lanes  (1 lane)"));
    EXPECT_FALSE (findItem (menu, 81)->isEnabled);
    EXPECT_FALSE (findItem (menu, 82)->isEnabled);
    EXPECT_NE (findItem (menu, 112), nullptr);   // the theme's accents
    // Entry 60 unfolds the track and is offered while it is folded.
    EXPECT_EQ (findItem (menu, 60), nullptr);

    song().tracks[0].foldState = PatternEditor::foldFolded;
    EXPECT_NE (findItem (inside (*grid).buildTrackMenu (0), 60), nullptr);
    inside (*grid).handleTrackMenuResult (0, 60);
    EXPECT_EQ (song().tracks[0].foldState, PatternEditor::foldFull);
    inside (*grid).handleTrackMenuResult (0, 61);
    EXPECT_EQ (song().tracks[0].foldState, PatternEditor::foldEffects);
    inside (*grid).handleTrackMenuResult (0, 61);
    EXPECT_EQ (song().tracks[0].foldState, PatternEditor::foldFull);

    // Accent entries start at id 101, so 103 picks accent 2; entry 100 puts the colour back to 0.
    inside (*grid).handleTrackMenuResult (0, 103);
    EXPECT_EQ (song().tracks[0].color, (std::int32_t) lnf.getTheme().getAccent (2).getARGB());
    inside (*grid).handleTrackMenuResult (0, 100);
    EXPECT_EQ (song().tracks[0].color, 0);
}

TEST_F (GridTracks, APickerMovedManyTimesCommitsOneEntry)
{
    std::vector<PatternEditor::ValuePickerSpec> specs;
    grid->requestValuePicker = [&specs] (const PatternEditor::ValuePickerSpec& spec) { specs.push_back (spec); return true; };

    inside (*grid).openTrackVolumePicker (1);
    ASSERT_EQ (specs.size(), 1u);
    EXPECT_EQ (specs[0].title, "Volume");
    EXPECT_EQ (specs[0].subtitle, "How loud this track is.");
    EXPECT_EQ (specs[0].value, 127);
    EXPECT_EQ (specs[0].anchor, grid->getTrackHeaderBounds (1));
    // Live changes reach the song without an undo entry.
    for (int v : { 100, 90, 80, 70 })
        specs[0].onChange (v);
    EXPECT_EQ (song().tracks[1].defaultVolume, 70);
    EXPECT_FALSE (processor.canUndo());
    // The single entry spans from the value at opening to the committed one, so undo goes from 64
    // to 127 and not to the last dragged 70.
    specs[0].onCommit (64);
    EXPECT_EQ (song().tracks[1].defaultVolume, 64);
    EXPECT_EQ (undoName(), "Track volume");
    processor.undo();
    EXPECT_EQ (song().tracks[1].defaultVolume, 127);
    EXPECT_FALSE (processor.canUndo());

    inside (*grid).openTrackPanPicker (1);
    ASSERT_EQ (specs.size(), 2u);
    EXPECT_EQ (specs[1].minimum, -50);
    EXPECT_EQ (specs[1].maximum, 50);
    // -20 / 100 + 0.5 = 0.3 on the song's pan scale.
    specs[1].onChange (-20);
    EXPECT_FLOAT_EQ (song().tracks[1].pan, 0.3f);
    specs[1].onChange (0);   // Escape puts the start value back through onChange
    specs[1].onCommit (0);
    EXPECT_FALSE (processor.canUndo());
    EXPECT_FLOAT_EQ (song().tracks[1].pan, 0.5f);

    // The track gone before the answer: nothing.
    inside (*grid).openTrackVolumePicker (3);
    inside (*grid).removeTrack (3);
    // Clears whatever the removal recorded, so that canUndo would reveal an entry made by the late
    // callbacks.
    inside (processor).undoHistory.clear();
    specs.back().onChange (10);
    specs.back().onCommit (10);
    EXPECT_FALSE (processor.canUndo());
}

TEST_F (GridTracks, WithoutAPickerTheTrackPopupsChangeTheTrackLive)
{
    grid->requestValuePicker = nullptr;
    inside (*grid).openTrackVolumePicker (0);
    ASSERT_EQ (inside (*grid).openCallOuts.size(), 1);
    auto* popup = dynamic_cast<patternpopups::VolumePopup*> (inside (*grid).openCallOuts[0]->getChildComponent (0));
    ASSERT_NE (popup, nullptr);
    int changes = 0;
    // The popup's callback is kept and wrapped, so calls are counted and still reach the track.
    auto publish = popup->onChange;
    popup->onChange = [&] (int volume) { ++changes; publish (volume); };
    // triggerClick posts the click, so it takes effect when messages are pumped.
    popup->muteButton.triggerClick();
    pumpMessages();
    EXPECT_EQ (song().tracks[0].defaultVolume, 0);
    EXPECT_EQ (changes, 1);
    popup->muteButton.triggerClick();
    pumpMessages();
    EXPECT_EQ (changes, 1);
    EXPECT_FALSE (processor.canUndo());

    grid->setLookAndFeel (nullptr);
    grid.reset();   // closes the bubble with the grid
    pumpMessages();
}

TEST_F (GridTracks, PanTextIsReadAndWrittenAsLeftCentreRight)
{
    patternpopups::PanSlider slider;
    slider.setRange (-50.0, 50.0, 1.0);
    // Letter case and the space do not matter, L negates, a bare number keeps its sign, and text
    // without a number reads as 0, the centre.
    const std::pair<const char*, double> reads[] = {
        { "l 25", -25.0 }, { "R10", 10.0 }, { "c", 0.0 }, { "-7", -7.0 }, { "x", 0.0 }, { " L", 0.0 },
    };
    for (const auto& [text, value] : reads)
        EXPECT_EQ (slider.getValueFromText (text), value) << text;
    EXPECT_EQ (slider.getTextFromValue (-1.0), "L 1");
    EXPECT_EQ (slider.getTextFromValue (0.0), "C");
    EXPECT_EQ (slider.getTextFromValue (50.0), "R 50");
}

TEST_F (GridTracks, RenameGoesThroughTheModalAndIgnoresEmptyText)
{
    std::vector<PatternEditor::QuorModalSpec> specs;
    grid->requestModal = [&specs] (const PatternEditor::QuorModalSpec& spec) { specs.push_back (spec); return true; };
    song().tracks[1].name = "Bass";
    inside (*grid).promptRenameTrack (1);
    ASSERT_EQ (specs.size(), 1u);
    EXPECT_EQ (specs[0].title, "Rename Track");
    EXPECT_EQ (specs[0].initialText, "Bass");
    EXPECT_EQ (specs[0].confirmText, "Rename");
    // The spec is a copy, so it can be confirmed twice: empty text keeps the name, then Lead
    // replaces it.
    specs[0].onConfirm ({});
    EXPECT_EQ (song().tracks[1].name, "Bass");
    specs[0].onConfirm ("Lead");
    EXPECT_EQ (song().tracks[1].name, "Lead");
    EXPECT_EQ (undoName(), "Rename track");
}
} // namespace pattern_tracks_test
