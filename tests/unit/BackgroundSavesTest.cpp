// Saves beside the window: Save, Save As and an instrument's export of a song holding a 256 MB
// sample write on a worker with the pill while keys typed to the window's peer go on being handled;
// what is done meanwhile stays and leaves the song unsaved; Cancel in the pill leaves the earlier
// file; a song asked for waits for the save; an instrument being read goes on when a module dropped
// meanwhile is not imported; and a session that named its song's file reads it beside the window.
// A save's work waits at a gate until the keys were handled: no clock decides what is seen.
#include "EditorFileInternals.h"
#include "EditorHarness.h"
#include "GridTestSupport.h"
#include "DisplayInput.h"
#include "ItFixture.h"
#include "WorkGate.h"
#include "TempFolder.h"
#include "Watchdog.h"
#include "WrapperType.h"
#include "ProcessorInternals.h"
#include "formats/InstrumentFile.h"
#include "formats/SongFile.h"
#include "platform/SameBytes.h"

#include <gtest/gtest.h>

#include <chrono>

namespace background_saves_test
{
using namespace testing_support;

namespace
{
constexpr int longFrames = 1 << 26;   // 256 MB of float audio

/** A mono sample of 2^26 frames: a short click, then silence, so that its file deflates small. */
core::Instrument longInstrument (const std::string& name)
{
    core::Sample sample;
    sample.name = name;
    std::vector<float> frames ((size_t) longFrames, 0.0f);
    for (int i = 0; i < 64; ++i)
        frames[(size_t) i] = (i % 2 == 0 ? 0.5f : -0.5f);
    sample.frames = std::move (frames);
    core::Instrument instrument;
    instrument.name = name;
    instrument.samples.push_back (std::move (sample));
    instrument.regions.push_back ({ 0, 0, 119 });
    return instrument;
}

struct BackgroundSavesOnDesktop : ::testing::Test
{
    BackgroundSavesOnDesktop()
    {
        h.processor.setWelcomeShown (true);
        h.open();
        files().loader.beforeWork = [this] (quornote::BackgroundLoader::Kind, const formats::LoadWatch& watch)
        {
            gate.hold (watch);
        };
        inside (editor()).showFileChooser = [this] (EditorInternals::FileChooserRequest request) { requests.push_back (std::move (request)); };
        h.showOnDesktop();
    }

    QuorNoteEditor& editor() { return *h.editor; }
    EditorFileInternals files() { return EditorFileInternals (editor()); }
    const core::Song& song() { return h.processor.getSong(); }

    /** Answers the chooser the editor asked for last with `file`. */
    void answer (const juce::File& file)
    {
        ASSERT_FALSE (requests.empty());
        auto request = std::move (requests.back());
        requests.clear();
        request.onResult ({ file });
        h.pump();
    }

    void clickMainMenu (const juce::String& item)
    {
        clickOnDisplay (inside (editor()).chromeBar.menuButton);
        ASSERT_TRUE (clickMenuItem (item)) << item;
    }

    /** Keys pressed to the window's peer while the save's work is held: each moves the grid's
        cursor, and the save is still running once it has. Returns how many were handled while it ran. */
    int keysHandledWhileSaving()
    {
        int handled = 0;
        for (int i = 0; i < 6; ++i)
        {
            const auto row = inside (editor()).patternEditor.getCursorRow();
            h.pressKey (juce::KeyPress (i % 2 == 0 ? juce::KeyPress::downKey : juce::KeyPress::upKey));
            if (files().loader.isSaving() && inside (editor()).patternEditor.getCursorRow() != row)
                ++handled;
        }
        return handled;
    }

    // Outlives the editor, whose jobs it may hold until the editor cancels them.
    WorkGate gate;
    EditorHarness h;
    TempFolder temp;
    std::vector<EditorInternals::FileChooserRequest> requests;
};
} // namespace

TEST_F (BackgroundSavesOnDesktop, SavesWriteBesideTheWindowAndKeepWhatIsDoneMeanwhile)
{
    Watchdog watchdog (std::chrono::seconds (300), "the background saves");
    auto big = makeDefaultSong();
    big.name = "Big";
    big.instruments.push_back (longInstrument ("long"));
    h.processor.setSong (std::move (big), false);
    inside (editor()).resetAfterSongChange();

    // Save As from the main menu: the chooser, then the pill while the song is written. The save's
    // work waits until keys were handled meanwhile.
    const auto file = temp.file ("big.quor");
    inside (editor()).patternEditor.setEditMode (true);
    gate.shut();
    clickMainMenu ("Save As...");
    answer (temp.file ("big"));
    ASSERT_TRUE (files().loader.isSaving());
    EXPECT_TRUE (files().pill.isVisible());
    EXPECT_TRUE (files().pill.getText().startsWith ("Saving big.quor")) << files().pill.getText();
    EXPECT_EQ (keysHandledWhileSaving(), 6);

    // A note typed while it is written stays, and the song is unsaved once it is written: the file
    // holds the song as it was when the save began.
    ASSERT_TRUE (files().loader.isSaving());
    const auto patternsBefore = song().patterns;
    h.pressKey (juce::KeyPress ('z', {}, 'z'));
    ASSERT_FALSE (song().patterns == patternsBefore);
    gate.open();
    ASSERT_TRUE (h.finishLoad());
    EXPECT_FALSE (files().pill.isVisible());
    EXPECT_EQ (h.processor.getSongFile(), file);
    EXPECT_TRUE (h.processor.isSongChangedSinceSaved());
    juce::String error;
    const auto written = formats::loadSongFile (file, error);
    ASSERT_NE (written, nullptr) << error;
    EXPECT_EQ (written->name, "Big");
    EXPECT_EQ ((int) written->instruments[0].samples[0].getNumFrames(), longFrames);
    EXPECT_TRUE (written->patterns == patternsBefore);

    // Save writes the song as it now stands, and leaves it saved.
    gate.shut();
    clickMainMenu ("Save");
    ASSERT_TRUE (files().loader.isSaving());
    EXPECT_EQ (keysHandledWhileSaving(), 6);
    gate.open();
    ASSERT_TRUE (h.finishLoad());
    EXPECT_FALSE (h.processor.isSongChangedSinceSaved());
    EXPECT_TRUE (formats::loadSongFile (file, error)->patterns == song().patterns);

    // Cancel in the pill leaves the file as it was and the song unsaved.
    juce::MemoryBlock before;
    ASSERT_TRUE (file.loadFileAsData (before));
    h.processor.setTempo (141.0);
    gate.shut();
    clickMainMenu ("Save");
    ASSERT_TRUE (files().loader.isSaving());
    clickOnDisplay (files().pill.cancelButton);
    gate.open();
    EXPECT_FALSE (files().loader.isSaving());
    EXPECT_FALSE (files().pill.isVisible());
    juce::MemoryBlock after;
    ASSERT_TRUE (file.loadFileAsData (after));
    EXPECT_TRUE (platform::sameBytes (after, before));
    EXPECT_TRUE (h.processor.isSongChangedSinceSaved());
    EXPECT_EQ (temp.names(), juce::StringArray ("big.quor"));

    // An instrument's export is written beside the window too.
    h.processor.setActiveInstrument (0);
    gate.shut();
    clickMainMenu ("Export instrument (.quorinst)...");
    answer (temp.file ("long.wav"));
    ASSERT_TRUE (files().loader.isSaving());
    EXPECT_EQ (files().pill.getText().upToFirstOccurrenceOf (" --", false, false), "Saving long.quorinst");
    EXPECT_EQ (keysHandledWhileSaving(), 6);
    gate.open();
    ASSERT_TRUE (h.finishLoad());
    core::Instrument exported;
    ASSERT_TRUE (formats::loadInstrumentFile (temp.file ("long.quorinst"), exported, error)) << error;
    EXPECT_EQ ((int) exported.samples[0].getNumFrames(), longFrames);

    // A song asked for while the song is saved waits for the save: what it saved is not asked about.
    const auto other = temp.file ("other.quor");
    ASSERT_TRUE (formats::saveSongFile (makeDefaultSong(), other, error)) << error;
    gate.shut();
    clickMainMenu ("Save");
    ASSERT_TRUE (files().loader.isSaving());
    editor().filesDropped ({ other.getFullPathName() }, 10, 10);
    gate.open();
    ASSERT_TRUE (h.finishLoad());
    EXPECT_EQ (editor().dialogHost().activeModal().get(), nullptr);
    EXPECT_EQ (h.processor.getSongFile(), other);
    EXPECT_EQ (formats::loadSongFile (file, error)->bpm, 141.0);
}

TEST_F (BackgroundSavesOnDesktop, AnInstrumentBeingReadGoesOnWhenAModuleDroppedMeanwhileIsNotImported)
{
    Watchdog watchdog (std::chrono::seconds (300), "an instrument read beside a module");
    juce::String error;
    const auto instrumentFile = temp.file ("big256.quorinst");
    ASSERT_TRUE (formats::saveInstrumentFile (longInstrument ("pad"), instrumentFile, error)) << error;
    const auto module = temp.file ("many.it");
    {
        ItModuleDesc desc;
        desc.samples.push_back ({ "s", 1, 64, 1, 32, -1, 0, 0, 8363, { 1, 2, 3, 4 } });
        desc.patterns.assign (4000, ItPatternDesc { packItPattern (64, { { 0, 0, 60, 1 }, { 63, 1, 62, 1 } }), 64 });
        const auto bytes = makeIt (desc);
        ASSERT_TRUE (module.replaceWithData (bytes.b.data(), bytes.b.size()));
    }
    const auto instrumentsBefore = song().instruments.size();

    // The module's dialog is closed with its Cancel, then its read with the pill's: the
    // instrument lands in the song it was read for, and nothing says it was not added.
    for (const bool cancelInDialog : { true, false })
    {
        SCOPED_TRACE (cancelInDialog ? "the import dialog's Cancel" : "the pill's Cancel");
        const auto count = song().instruments.size();
        EditorFileInternals (editor()).instrumentFileChosen (instrumentFile);
        ASSERT_TRUE (files().loader.isLoading());
        editor().filesDropped ({ module.getFullPathName() }, 10, 10);
        EXPECT_TRUE (files().pill.getText().startsWith ("Loading many.it")) << files().pill.getText();
        if (cancelInDialog)
        {
            ASSERT_TRUE (h.pumpUntil ([this] { return editor().dialogHost().moduleImportModal().get() != nullptr; }));
            auto* dialog = editor().dialogHost().moduleImportModal().get();
            ASSERT_TRUE (h.pumpUntil ([dialog] { return dialog->cancelButton.isShowing(); }));
            clickOnDisplay (dialog->cancelButton);
            h.pumpUntil ([this] { return editor().dialogHost().moduleImportModal().get() == nullptr; });
        }
        else
        {
            clickOnDisplay (files().pill.cancelButton);
        }
        ASSERT_TRUE (h.finishLoad());
        EXPECT_EQ (song().instruments.size(), count + 1);
        EXPECT_EQ (song().instruments.back().name, "pad");
        EXPECT_FALSE (inside (editor()).statusMessage.contains ("was not added")) << inside (editor()).statusMessage;
    }
    EXPECT_EQ (song().instruments.size(), instrumentsBefore + 2);

    // Imported, the module does take the song's place, and only then is the instrument dropped.
    inside (h.processor).markSongSaved();
    EditorFileInternals (editor()).instrumentFileChosen (instrumentFile);
    editor().filesDropped ({ module.getFullPathName() }, 10, 10);
    ASSERT_TRUE (h.pumpUntil ([this] { return editor().dialogHost().moduleImportModal().get() != nullptr; }));
    if (files().loader.isLoading())
    {
        editor().dialogHost().moduleImportModal().get()->confirm();
        h.pump();
        EXPECT_EQ (inside (editor()).statusMessage, "big256.quorinst was not added: the song it was loading for was replaced.");
    }
    ASSERT_TRUE (h.finishLoad());
    EXPECT_EQ (song().patterns.size(), 4000u);
}

TEST (SessionSongOnDesktop, ASessionThatNamedItsSongsFileReadsItBesideTheWindow)
{
    const ScopedWrapperType standalone (juce::AudioProcessor::wrapperType_Standalone);
    TempFolder temp;
    const auto file = temp.file ("big.quor");
    juce::String error;
    {
        auto big = makeDefaultSong();
        big.name = "Big";
        big.instruments.push_back (longInstrument ("long"));
        ASSERT_TRUE (formats::saveSongFile (big, file, error)) << error;
    }
    juce::MemoryBlock session;
    {
        QuorNoteAudioProcessor before;
        before.setWelcomeShown (true);
        ASSERT_TRUE (before.openSongFile (file, error)) << error;
        before.setActiveInstrument (0);
        before.getStateInformation (session);
    }

    EditorHarness h;
    h.processor.setStateInformation (session.getData(), (int) session.getSize());
    h.open();
    h.showOnDesktop();
    EXPECT_TRUE (EditorFileInternals (*h.editor).loader.isLoading());
    EXPECT_EQ (EditorFileInternals (*h.editor).pill.getText().upToFirstOccurrenceOf (" --", false, false), "Loading big.quor");
    EXPECT_TRUE (h.pressKey (juce::KeyPress (juce::KeyPress::downKey)));
    ASSERT_TRUE (h.finishLoad());
    EXPECT_EQ (h.processor.getSong().name, "Big");
    EXPECT_EQ (h.processor.getSongFile(), file);
    EXPECT_FALSE (h.processor.isSongChangedSinceSaved());
    EXPECT_TRUE (inside (*h.editor).statusMessage.isEmpty()) << inside (*h.editor).statusMessage;
    h.close();

    // A note typed into the song shown while the session's song is read is neither dropped nor
    // lost without a word: the session's song comes in once the user says so.
    testing_support::FakeKeyState keys;
    platform::ScopedKeyStateOverride keyOverride { keys };
    EditorHarness typed;
    typed.processor.setStateInformation (session.getData(), (int) session.getSize());
    typed.open();
    typed.showOnDesktop();
    ASSERT_TRUE (EditorFileInternals (*typed.editor).loader.isLoading());
    const auto patternsBefore = typed.processor.getSong().patterns;
    typed.pressKey (testing_support::named (juce::KeyPress::escapeKey));
    typed.pressKey (testing_support::typed ('z'));
    ASSERT_FALSE (typed.processor.getSong().patterns == patternsBefore);
    ASSERT_TRUE (typed.processor.isSongChangedSinceSaved());
    ASSERT_TRUE (typed.finishLoad());
    auto* question = typed.editor->dialogHost().activeModal().get();
    ASSERT_NE (question, nullptr);
    EXPECT_EQ (question->getTitle(), "Replace song?");
    EXPECT_FALSE (typed.processor.getSong().patterns == patternsBefore);
    question->confirm();
    typed.pump();
    EXPECT_EQ (typed.processor.getSong().name, "Big");
    EXPECT_EQ (typed.processor.getSongFile(), file);
}
} // namespace background_saves_test
