// The editor's fixed commands as the palette lists them (order, ids, texts, availability) and
// each of them run once on a real editor holding a real module.
#include "GridInternals.h"
#include "EditorHarness.h"
#include "PaletteCatalogueInternals.h"
#include "ProcessorInternals.h"
#include "SequenceStripInternals.h"
#include "WrapperType.h"

#include "core/RecentSongs.h"
#include "core/StateKeys.h"
#include "formats/SongFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace command_catalogue_test
{
using testing_support::EditorHarness;

namespace
{
/** The fixed commands, built as the palette's catalogue builds them, with their final ids. */
std::vector<PaletteEntry> fixedCommands (QuorNoteEditor& e)
{
    quornote::CatalogueBuilder b;
    PaletteCatalogueInternals::of (e).registerFixedCommands (b);
    fillEmptyPaletteIds (b.entries);
    makePaletteIdsUnique (b.entries);
    // The recent songs depend on what this machine opened last; they are checked on their own.
    std::vector<PaletteEntry> list;
    for (auto& entry : b.entries)
        if (entry.title.rfind ("Open recent: ", 0) != 0 && entry.title != "Clear recent files")
            list.push_back (std::move (entry));
    return list;
}

const PaletteEntry* find (const std::vector<PaletteEntry>& list, const std::string& title)
{
    for (const auto& entry : list)
        if (entry.title == title)
            return &entry;
    return nullptr;
}

/** Closes whatever a command left open over the editor, unanswered. */
void dismissAll (QuorNoteEditor& e)
{
    e.dialogHost().activeModal().reset();
    e.dialogHost().activePicker().reset();
    e.dialogHost().rhythmLibraryPicker().reset();
    e.dialogHost().effectPickerModal().reset();
    e.dialogHost().lensLegendModal().reset();
    e.dialogHost().samplerHelpModal().reset();
    if (inside (e).openValuePicker != nullptr)
        inside (e).openValuePicker->close();
}

bool available (const PaletteEntry& entry) { return ! entry.predicate || entry.predicate(); }

/** The editor over a real module, with file choosers answered by nobody. */
struct Catalogue : ::testing::Test
{
    EditorHarness h;
    std::vector<EditorInternals::FileChooserRequest> choosers;

    QuorNoteEditor& open()
    {
        auto& e = h.open();
        inside (e).showFileChooser = [this] (EditorInternals::FileChooserRequest r) { choosers.push_back (std::move (r)); };
        inside (e).importModule (juce::File (QUOR_TEST_DATA_DIR).getChildFile ("modules/menu.xm").getFullPathName());
        h.finishLoad();
        h.pump();
        return e;
    }

    /** After a command has run: whatever it asked is answered, choosers cancelled, modals and pickers dismissed. */
    void answerEverything (QuorNoteEditor& e)
    {
        h.pump();
        for (auto& r : choosers)
            if (r.onResult)
                r.onResult ({});
        choosers.clear();
        dismissAll (e);
        h.pump();
    }

    void run (QuorNoteEditor& e, const std::string& title)
    {
        const auto list = fixedCommands (e);
        const auto* entry = find (list, title);
        ASSERT_NE (entry, nullptr) << title;
        entry->action();
        h.pump();
    }
};
} // namespace

TEST_F (Catalogue, OrderIdsAndShortcutsInBothDeliverables)
{
    for (const bool standalone : { true, false })
    {
        testing_support::ScopedWrapperType wrapper (standalone ? juce::AudioProcessor::wrapperType_Standalone
                                                               : juce::AudioProcessor::wrapperType_VST3);
        auto& e = open();
        const auto list = fixedCommands (e);
        SCOPED_TRACE (standalone ? "standalone" : "plug-in");

        EXPECT_EQ ((int) list.size(), standalone ? 189 : 188);
        EXPECT_EQ (list.front().title, "New song");
        EXPECT_EQ (list.back().title, "Jump to next bookmark");
        EXPECT_EQ (find (list, "Set tempo (BPM)...") != nullptr, standalone);

        std::set<std::string> ids;
        int shortcuts = 0;
        for (const auto& entry : list)
        {
            EXPECT_TRUE (ids.insert (entry.id).second) << entry.id;
            EXPECT_TRUE (entry.action != nullptr) << entry.title;
            shortcuts += entry.shortcut.empty() ? 0 : 1;
        }
        EXPECT_EQ (shortcuts, 21);
        EXPECT_TRUE (ids.count ("rhythm.pick-scale"));
        EXPECT_TRUE (ids.count ("pattern.transpose-1-semitone") && ids.count ("pattern.transpose-1-semitone-2"));

        std::vector<std::string> headers;
        for (const auto& entry : list)
            if (headers.empty() || headers.back() != entry.category)
                headers.push_back (entry.category);
        const std::vector<std::string> expected { "File", "Edit", "View", "Playback", "Help", "Transport", "Settings", "Rhythm",
                                                  "Steps", "Arrange", "Sample", "Keyzones", "Sample", "Instrument", "Transport",
                                                  "Arrange", "Pattern", "File", "Settings", "Transport", "Pattern", "View",
                                                  "Settings", "Pattern", "View" };
        EXPECT_EQ (headers, expected);

        const auto* whatsNew = find (list, "What's new");
        ASSERT_NE (whatsNew, nullptr);
        EXPECT_EQ (whatsNew->description, std::string ("See the latest additions to ") + (standalone ? "QuorStation" : "QuorNote") + ".");
        EXPECT_EQ (available (*find (list, "Audio settings...")), inside (e).deviceManager != nullptr);
        h.close();
    }
}

TEST_F (Catalogue, BuildTimeTexts)
{
    h.processor.setTheme (2);
    auto& e = open();
    h.processor.setRhythmState ([]
    {
        quornote::RhythmState s;
        s.playMode = 3;
        return s;
    }());
    inside (inside (e).audioProcessor).song.lpb = 4;
    const auto list = fixedCommands (e);

    for (const char* theme : { "Classic", "Bright", "Phosphor" })
        EXPECT_EQ (find (list, std::string ("Theme: ") + theme)->description, std::string ("Switch to the ") + theme + " theme.");
    EXPECT_EQ (find (list, "Theme: Petrol")->description, "The current theme.");
    EXPECT_EQ (find (list, "Rhythm notes: Major triad")->description, "Each hit spreads a major triad across the lanes. (current)");
    EXPECT_EQ (find (list, "Rhythm notes: Single note")->description, "Each hit plays one note.");
    EXPECT_EQ (find (list, "Steps lens: HITS")->description, "Click a step to place or clear a note. (current)");
    EXPECT_EQ (find (list, "Arm / disarm MIDI record")->description,
               "Live MIDI recording is currently off. Arm it, then play to record into the grid.");
    EXPECT_EQ (find (list, "Set LPB (Lines per beat)...")->description, "How many grid rows make one beat. Currently 4.");
    EXPECT_EQ (find (list, "Page: Beat")->description, "Set how far Page Up / Page Down jumps (Beat).");
    EXPECT_FALSE (available (*find (list, "Pick scale")));
}

TEST_F (Catalogue, AvailabilityFollowsTheState)
{
    auto& e = open();
    auto list = fixedCommands (e);
    auto& song = inside (inside (e).audioProcessor).song;

    // Scale modes only.
    for (int mode = 0; mode < 13; ++mode)
    {
        auto s = h.processor.getRhythmState();
        s.playMode = mode;
        h.processor.setRhythmState (s);
        EXPECT_EQ (available (*find (list, "Pick scale")), mode >= 9 && mode <= 12) << mode;
    }

    struct LpbCase { int lpb; bool canDouble, canHalve; };
    for (const auto c : { LpbCase { 128, true, true }, LpbCase { 129, false, false }, LpbCase { 6, true, true },
                          LpbCase { 7, true, false }, LpbCase { 1, true, false } })
    {
        song.lpb = c.lpb;
        EXPECT_EQ (available (*find (list, "Double the grid")), c.canDouble) << c.lpb;
        EXPECT_EQ (available (*find (list, "Halve the grid")), c.canHalve) << c.lpb;
    }
    song.lpb = 4;

    // The row limit dims the doublings instead of letting every run double again.
    ASSERT_FALSE (song.patterns.empty());
    const int slotPattern = song.sequence.at ((size_t) inside (e).sequenceStrip->getCurrentSlot());
    auto& pattern = song.patterns[(size_t) slotPattern];
    EXPECT_TRUE (available (*find (list, "Expand pattern rows (x2)")));
    const auto savedPattern = pattern;
    pattern.resize (core::maxPatternRows, pattern.rows.empty() ? 1 : (int) pattern.rows[0].size());
    EXPECT_FALSE (available (*find (list, "Expand pattern rows (x2)")));
    EXPECT_FALSE (available (*find (list, "Double the grid")));
    pattern = savedPattern;

    // Instruments up to the limit.
    const auto savedInstruments = song.instruments;
    song.instruments.resize (256);
    EXPECT_FALSE (available (*find (list, "Add instrument")));
    EXPECT_FALSE (available (*find (list, "Duplicate instrument")));
    song.instruments = savedInstruments;
    EXPECT_TRUE (available (*find (list, "Add instrument")));

    // Capture follows the setting without a rebuild.
    for (const bool on : { true, false })
    {
        h.processor.setCaptureEnabled (on);
        for (const char* title : { "Grab last take (at cursor)", "Grab last take (new pattern)", "Clear capture buffer" })
            EXPECT_EQ (available (*find (list, title)), on) << title;
    }

    // Clearing needs edit mode.
    inside (e).patternEditor.setEditMode (false);
    EXPECT_FALSE (available (*find (list, "Clear notes")));
    inside (e).patternEditor.setEditMode (true);
    EXPECT_TRUE (available (*find (list, "Clear notes")));
    inside (e).patternEditor.setEditMode (false);

    // Zoom entries: off on KEYZONES with the panel waveform hidden.
    inside (e).samplerView.setVisible (true);
    inside (e).samplerWaveformHidden = true;
    inside (e).waveformEditor.setVisible (false);
    for (const char* title : { "Zoom in (waveform)", "Zoom out (waveform)", "Zoom to fit (waveform)" })
        EXPECT_FALSE (available (*find (list, title))) << title;
    inside (e).samplerWaveformHidden = false;
    EXPECT_TRUE (available (*find (list, "Zoom in (waveform)")));

    // Track commands need the cursor on a track.
    inside (inside (e).patternEditor).cursorTrack = (int) song.tracks.size();
    EXPECT_FALSE (available (*find (list, "Mute / unmute this track")));
    EXPECT_FALSE (available (*find (list, "Add lane to track")));
    EXPECT_TRUE (available (*find (list, "Mute all tracks / unmute all")));
    inside (inside (e).patternEditor).cursorTrack = 0;
    EXPECT_TRUE (available (*find (list, "Mute / unmute this track")));
}

TEST_F (Catalogue, ExpandAndShrinkPatternRowsKeepToTheSequenceLock)
{
    auto& e = open();
    auto& strip = *inside (e).sequenceStrip;
    auto& song = inside (inside (e).audioProcessor).song;
    const int pattern = song.sequence.at ((size_t) strip.getCurrentSlot());
    const auto rowsOf = [&] { return song.patterns[(size_t) pattern].getNumRows(); };

    for (const bool locked : { true, false })
    {
        SCOPED_TRACE (locked ? "locked" : "unlocked");
        if (strip.isSequenceLocked() != locked)
            inside (strip).toggleSequenceLock();
        const auto list = fixedCommands (e);
        for (const char* title : { "Expand pattern rows (x2)", "Shrink pattern rows (/2)" })
            EXPECT_EQ (available (*find (list, title)), ! locked) << title;

        // Run as a list built before the lock would run them: a locked sequence keeps its lengths.
        const int rows = rowsOf();
        const auto steps = inside (e).audioProcessor.getNumUndoEntries();
        run (e, "Expand pattern rows (x2)");
        EXPECT_EQ (rowsOf(), locked ? rows : rows * 2);
        run (e, "Shrink pattern rows (/2)");
        answerEverything (e);
        EXPECT_EQ (rowsOf(), rows);
        EXPECT_EQ (inside (e).audioProcessor.getNumUndoEntries(), locked ? steps : steps + 2);
    }
}

// A setting's switch in the palette quotes the setting as stored when the catalogue is built and
// stores its other state when run, in both directions.
TEST_F (Catalogue, SettingSwitchesQuoteAndFlipTheirSetting)
{
    struct Case { const char* title; core::Setting setting; const char* prefix; const char* onText; const char* offText; };
    const Case cases[] = {
        { "Toggle tooltips", core::Setting::showTooltips, "Hover help is currently ", "on.", "off." },
        { "Toggle hover chip", core::Setting::hudEnabled, "The sample hover readout is currently ", "on.", "off." },
        { "Toggle click to audition", core::Setting::clickAuditionEnabled, "Clicking a sample to preview it is currently ", "on.", "off." },
        { "Toggle note release (typing)", core::Setting::autoNoteOff, "Typed-note note-off is currently ", "on.", "off." },
        { "Toggle note release (MIDI keyboard)", core::Setting::midiNoteOff, "Played-note note-off is currently ", "on.", "off." },
        { "Toggle capture buffer", core::Setting::captureEnabled, "Keeping a rolling capture buffer is currently ", "on.", "off." },
        { "Toggle chord names (Standard / Friendly)", core::Setting::chordFriendly, "Chord names are currently ", "Friendly.", "Standard." },
        { "Toggle default offset code (9xx / Oxx)", core::Setting::offsetPreferOxx, "New send-to-grid offsets currently use ",
          "Oxx (percent).", "9xx (frame)." },
        { "Toggle respond to MIDI Program Change", core::Setting::midiProgramChangeEnabled,
          "Program Change switching instruments is currently ", "on.", "off." },
        { "Toggle auto-snap to zero crossing", core::Setting::autoZc,
          "Snap loop edits to the nearest zero crossing to avoid clicks. Currently ", "on.", "off." },
        { "Toggle auto-preview on click", core::Setting::autoPreviewOnClick, "Hear a sample when you click its row. Currently ", "on.", "off." },
        { "Toggle welcome tips", core::Setting::welcomeShown, nullptr, nullptr, nullptr },
    };

    auto& e = open();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.title);
        for (int pass = 0; pass < 2; ++pass)
        {
            const bool before = h.processor.flag (c.setting);
            if (c.prefix != nullptr)
            {
                EXPECT_EQ (find (fixedCommands (e), c.title)->description, std::string (c.prefix) + (before ? c.onText : c.offText));
            }
            run (e, c.title);
            answerEverything (e);
            EXPECT_EQ (h.processor.flag (c.setting), ! before);
            if (c.setting == core::Setting::captureEnabled || c.setting == core::Setting::midiProgramChangeEnabled)
            {
                EXPECT_EQ (h.processor.getAudioThreadCopy (c.setting), before ? 0.0 : 1.0);
            }
        }
    }

    for (const bool poly : { false, true })
    {
        run (e, poly ? "Record voices: Poly" : "Record voices: Mono");
        EXPECT_EQ (h.processor.flag (core::Setting::recordPoly), poly);
    }
}

TEST_F (Catalogue, ActionsAtTheirEdges)
{
    auto& e = open();

    // A play mode is one undoable edit, and no edit when already set.
    run (e, "Rhythm notes: Scale up");
    EXPECT_EQ (h.processor.getRhythmState().playMode, 9);
    EXPECT_EQ (h.processor.getUndoName(), "Rhythm: play");
    const auto undoCount = h.processor.getNumUndoEntries();
    run (e, "Rhythm notes: Scale up");
    EXPECT_EQ (h.processor.getNumUndoEntries(), undoCount);

    // Follow remembers the mode it left.
    struct FollowCase { int from, middle, back; };
    for (const auto c : { FollowCase { 0, 2, 0 }, FollowCase { 1, 2, 1 } })
    {
        inside (e).patternEditor.setViewMode (c.from);
        run (e, "Toggle follow playback");
        EXPECT_FALSE (inside (e).patternEditor.isFollowingPlayback());
        run (e, "Toggle follow playback");
        EXPECT_EQ (inside (inside (e).patternEditor).cinemaMode ? 0 : (inside (e).patternEditor.isFollowingPlayback() ? 1 : 2), c.back) << c.from;
    }

    // Play / Stop in cursor-row mode, then Panic dropping a start not yet taken.
    run (e, "Play from: Cursor row");
    inside (e).patternEditor.setCursorRow (5);
    liveInside (h.processor).transportPlaying.store (false);
    run (e, "Play / Stop");
    EXPECT_TRUE (h.processor.isTransportPlaying());
    EXPECT_EQ (liveInside (h.processor).playFromSlot.load(), inside (e).sequenceStrip->getCurrentSlot());
    EXPECT_EQ (liveInside (h.processor).playFromRow.load(), 5);
    run (e, "Panic - stop everything");
    EXPECT_FALSE (h.processor.isTransportPlaying());
    EXPECT_EQ (liveInside (h.processor).playFromSlot.load(), -1);
    EXPECT_EQ (liveInside (h.processor).playFromRow.load(), -1);
    EXPECT_TRUE (liveInside (h.processor).panicRequest.load());

    // Mute toggles back to the level it left; with none stored it comes back at full.
    h.processor.setMonitorGain (0.8f);
    run (e, "Mute / unmute master volume");
    EXPECT_EQ (h.processor.getMonitorGain(), 0.0f);
    run (e, "Mute / unmute master volume");
    EXPECT_NEAR (h.processor.getMonitorGain(), 0.8f, 1.0e-6f);
    inside (h.processor).parameters.state.removeProperty (core::stateKeys::monitorPreMute, nullptr);
    h.processor.setMonitorGain (0.0f);
    run (e, "Mute / unmute master volume");
    EXPECT_EQ (h.processor.getMonitorGain(), 1.0f);

    // Transpose a note near the top: clamped to the last note.
    inside (e).patternEditor.setEditMode (true);
    auto& pattern = inside (inside (e).audioProcessor).song.patterns[(size_t) inside (e).patternEditor.getPatternIndex()];
    inside (e).patternEditor.setCursorRow (0);
    inside (inside (e).patternEditor).cursorTrack = 0;
    inside (inside (e).patternEditor).cursorLane = 0;
    inside (inside (e).patternEditor).clearSelectionAnchor();
    pattern.rows[0][0].note = 115;
    run (e, "Transpose +1 octave");
    EXPECT_EQ (pattern.rows[0][0].note, 119);

    // The capture buffer cleared: nothing to grab.
    h.processor.setCaptureEnabled (true);
    run (e, "Clear capture buffer");
    const auto before = inside (inside (e).audioProcessor).song.patterns;
    run (e, "Grab last take (at cursor)");
    EXPECT_EQ (inside (e).audioProcessor.getSong().patterns.size(), before.size());

    // A pattern appended as long as the one playing (48 rows), removed again by one undo.
    {
        auto& song = inside (inside (e).audioProcessor).song;
        song.patterns[(size_t) inside (e).audioProcessor.getCurrentPatternIndex()].playLength = 48;
        const auto patternCount = song.patterns.size();
        const auto sequenceLength = song.sequence.size();
        run (e, "Append pattern");
        ASSERT_EQ (song.patterns.size(), patternCount + 1);
        EXPECT_EQ (song.patterns.back().getPlayLength(), 48);
        EXPECT_EQ (song.sequence.size(), sequenceLength + 1);
        EXPECT_EQ (song.sequence.back(), (int) patternCount);
        inside (e).patternEditor.undo();
        EXPECT_EQ (song.patterns.size(), patternCount);
        EXPECT_EQ (song.sequence.size(), sequenceLength);
    }

    // The quantize reaches the strip and the setting within a settings poll.
    run (e, "Record quantize: Every 4 lines");
    EXPECT_EQ (inside (e).patternEditor.getRecordQuantize(), 4);
    h.pumpUntil ([&] { return inside (e).settingsCache.quantizeGrid == 4; });
    EXPECT_EQ (inside (e).settingsCache.quantizeGrid, 4);

    // "Double the grid" on 64 rows gives 128, undone exactly.
    inside (inside (e).audioProcessor).song.lpb = 4;
    const auto patternsBefore = inside (inside (e).audioProcessor).song.patterns;
    run (e, "Double the grid");
    EXPECT_EQ (inside (e).audioProcessor.getSong().lpb, 8);
    EXPECT_EQ (inside (e).audioProcessor.getSong().patterns[0].getPlayLength(), 2 * patternsBefore[0].getPlayLength());
    inside (e).patternEditor.undo();
    EXPECT_EQ (inside (e).audioProcessor.getSong().lpb, 4);
    EXPECT_EQ (inside (e).audioProcessor.getSong().patterns[0].getPlayLength(), patternsBefore[0].getPlayLength());

    // The playback style publishes only on a change.
    run (e, "Playback style: Authentic");
    EXPECT_EQ (h.processor.getModuleStyle(), core::ModuleStyle::Authentic);
    run (e, "Playback style: Quor");
    EXPECT_EQ (h.processor.getModuleStyle(), core::ModuleStyle::Quor);
}

TEST_F (Catalogue, EveryCommandRunsOnARealEditor)
{
    for (const bool standalone : { true, false })
    {
        testing_support::ScopedWrapperType wrapper (standalone ? juce::AudioProcessor::wrapperType_Standalone
                                                               : juce::AudioProcessor::wrapperType_VST3);
        auto& e = open();
        inside (e).presentSamplerMenu = [] (juce::PopupMenu, juce::Point<int>, std::function<void (int)>) {};
        const auto count = fixedCommands (e).size();
        int ran = 0;
        for (size_t i = 0; i < count; ++i)
        {
            // Built afresh each time: earlier commands may have changed what the entries say.
            const auto list = fixedCommands (e);
            if (i >= list.size())
                break;
            const auto& entry = list[i];
            SCOPED_TRACE (entry.title);
            if (entry.title == "New song" || entry.title == "Open..." || entry.title.rfind ("Import", 0) == 0)
                continue;   // they replace the song the rest runs on; their own tests open them
            if (! available (entry))
                continue;
            entry.action();
            ++ran;
            answerEverything (e);
        }
        EXPECT_GT (ran, 100);
        h.close();
    }
}

TEST_F (Catalogue, EveryRegisteredCommandRunsThroughTheRegistry)
{
    // The registry is what the palette and the favourite keys run: the fixed commands with their
    // final ids, the help and settings entries after them.
    for (const bool standalone : { true, false })
    {
        SCOPED_TRACE (standalone ? "QuorStation" : "plug-in");
        testing_support::ScopedWrapperType wrapper (standalone ? juce::AudioProcessor::wrapperType_Standalone
                                                               : juce::AudioProcessor::wrapperType_VST3);
        auto& e = open();
        inside (e).presentSamplerMenu = [] (juce::PopupMenu, juce::Point<int>, std::function<void (int)>) {};
        inside (e).buildCommandCatalogue (true);

        std::vector<juce::String> ids;
        for (const auto& command : inside (e).runnableCommands)
            ids.push_back (command.id);
        EXPECT_EQ (std::set<juce::String> (ids.begin(), ids.end()).size(), ids.size());
        EXPECT_GT (ids.size(), fixedCommands (e).size());

        int ran = 0;
        for (const auto& id : ids)
        {
            SCOPED_TRACE (id);
            // They replace the song the rest runs on; their own tests open them.
            if (id.startsWith ("file.new-song") || id.startsWith ("file.open") || id.startsWith ("file.import"))
                continue;

            // Built afresh each time, as the palette does: earlier commands may have changed what exists.
            inside (e).buildCommandCatalogue (true);
            const auto found = std::find_if (inside (e).runnableCommands.begin(), inside (e).runnableCommands.end(),
                                             [&] (const auto& command) { return command.id == id; });
            if (found == inside (e).runnableCommands.end() || (found->isAvailable && ! found->isAvailable()))
                continue;
            const auto action = found->action;   // the registry may be rebuilt while it runs
            action();
            ++ran;
            answerEverything (e);
        }
        EXPECT_GT (ran, 100);
        h.close();
    }
}

TEST_F (Catalogue, RecentSongsOfOneNameEachOpenTheirOwnPath)
{
    auto& e = open();
    const auto root = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("recent", "");
    const auto a = root.getChildFile ("a").getChildFile ("song.quor");
    const auto b = root.getChildFile ("b.dir").getChildFile ("song.quor");
    for (const auto& [file, bpm] : { std::pair { a, 91.0 }, std::pair { b, 137.0 } })
    {
        ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
        auto song = makeDefaultSong();
        song.bpm = bpm;
        juce::String error;
        ASSERT_TRUE (formats::saveSongFile (song, file, error)) << error;
    }
    core::clearRecentSongs();
    core::addRecentSong (a);
    core::addRecentSong (b);   // newest first

    quornote::CatalogueBuilder builder;
    PaletteCatalogueInternals::of (e).registerRecentTextSizeSoundCommands (builder);
    std::vector<PaletteEntry> recents;
    for (const auto& entry : builder.entries)
        if (entry.title.rfind ("Open recent: ", 0) == 0)
            recents.push_back (entry);
    const auto* clear = find (builder.entries, "Clear recent files");
    ASSERT_NE (clear, nullptr);

    // One title for both (a dot in a folder name cuts nothing); each opens the path it lists.
    ASSERT_EQ (recents.size(), 2u);
    const std::pair<juce::File, double> expected[] = { { b, 137.0 }, { a, 91.0 } };
    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ (recents[i].title, "Open recent: song");
        EXPECT_EQ (recents[i].description, "Open " + expected[i].first.getFullPathName().toStdString());
        recents[i].action();
        ASSERT_TRUE (h.finishLoad());
        EXPECT_EQ (h.processor.getSongFile(), expected[i].first);
        EXPECT_DOUBLE_EQ (h.processor.getSong().bpm, expected[i].second);
    }

    clear->action();
    EXPECT_TRUE (core::loadRecentSongs().isEmpty());
    EXPECT_TRUE (root.deleteRecursively());
}

TEST_F (Catalogue, TheLinesPerBeatPickerSpansTheWholeRange)
{
    auto& e = open();
    const auto openPicker = [&]
    {
        run (e, "Set LPB (Lines per beat)...");
        h.pumpUntil ([&] { return inside (e).openValuePicker != nullptr; });
        return inside (e).openValuePicker.getComponent();
    };

    // Opened at 96 and closed: 96 stays and nothing is recorded.
    inside (inside (e).audioProcessor).song.lpb = 96;
    const auto steps = h.processor.getNumUndoEntries();
    auto* picker = openPicker();
    ASSERT_NE (picker, nullptr);
    EXPECT_EQ (picker->getValue(), 96);
    EXPECT_DOUBLE_EQ (picker->getFader().getMaximum(), 256.0);
    picker->close();
    h.pump();
    EXPECT_EQ (inside (e).audioProcessor.getSong().lpb, 96);
    EXPECT_EQ (h.processor.getNumUndoEntries(), steps);

    // Moved to 64 and closed: one "Change LPB".
    picker = openPicker();
    ASSERT_NE (picker, nullptr);
    picker->getFader().setValue (64.0, juce::sendNotificationSync);
    picker->close();
    h.pump();
    EXPECT_EQ (inside (e).audioProcessor.getSong().lpb, 64);
    EXPECT_EQ (h.processor.getNumUndoEntries(), steps + 1);
    EXPECT_EQ (h.processor.getUndoName(), "Change LPB");
}
} // namespace command_catalogue_test
