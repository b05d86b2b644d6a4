// The editor's file actions run on real files through the real readers and writers: songs opened
// and saved, modules and instruments imported, folders of samples, file drops and the main menu.
// Choosers are answered by calling their result handlers.
#include "CraftedChunks.h"
#include "CraftedFiles.h"
#include "EditorFileInternals.h"
#include "TempFolder.h"
#include "EditorHarness.h"
#include "GridTestSupport.h"
#include "TestAudio.h"
#include "DisplayInput.h"
#include "InstrumentSongs.h"
#include "S3mFixture.h"
#include "XmFixture.h"
#include "core/RecentSongs.h"
#include "formats/InstrumentFile.h"
#include "formats/SongFile.h"
#include "formats/XmImport.h"
#include "ui/editor/EditorFileRules.h"
#include "platform/SameBytes.h"

#include <gtest/gtest.h>

namespace editor_file_actions_test
{
using testing_support::EditorHarness;

namespace
{
using Request = EditorInternals::FileChooserRequest;

using testing_support::TempFolder;

// One region covers notes 0 to 119. With withSample false that region has no sample behind it,
// which is what the export test uses as an empty slot.
core::Instrument instrumentNamed (const std::string& name, bool withSample = true)
{
    core::Instrument instrument;
    instrument.name = name;
    if (withSample)
        instrument.samples.push_back (testaudio::makeSample (name, 1, 64));
    instrument.regions.push_back ({ 0, 0, 119 });
    return instrument;
}

// An ASSERT in a helper ends the helper only, not the test that called it; the failure is recorded
// and the caller runs on.
void writeWav (const juce::File& file, int frames = 2000)
{
    const auto bytes = testaudio::makeWav (1, frames);
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
}

// Writes a quiet sine, mono and 16-bit. The released stream passes to the writer, and the file is
// complete once the writer is destroyed at the end of the function, so it must not be read before
// then.
void writeFlac (const juce::File& file, int frames = 2000)
{
    juce::AudioBuffer<float> buffer (1, frames);
    for (int f = 0; f < frames; ++f)
        buffer.setSample (0, f, 0.2f * std::sin ((float) f * 0.05f));
    juce::FlacAudioFormat flac;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        flac.createWriterFor (file.createOutputStream().release(), 44100.0, 1, 16, {}, 0));
    ASSERT_NE (writer, nullptr);
    writer->writeFromAudioSampleBuffer (buffer, 0, frames);
}

/** An .xi instrument file of one 8-bit sample of `frames` delta bytes. */
void writeXi (const juce::File& file, const std::string& name, int frames)
{
    juce::MemoryOutputStream x;
    // Writes a field of fixed width: longer text is cut and shorter text is filled up with zero
    // bytes. An empty string therefore writes a run of zeros, used below for the blocks that are
    // left blank.
    const auto text = [&x] (const std::string& s, size_t width)
    {
        for (size_t i = 0; i < width; ++i)
            x.writeByte (i < s.size() ? s[i] : 0);
    };
    // The layout has no markers between its fields, so every width has to be exact: one byte too
    // many here would shift all that follows.
    text ("Extended Instrument: ", 21);
    text (name, 22);
    x.writeByte (0x1A);
    text ("FastTracker v2.00", 20);
    x.writeShort (0x0102);
    // These 206 zero bytes leave the envelopes off and send every note of the key map to the first
    // sample.
    text ({}, 96 + 48 + 48 + 14);       // key map, envelopes, their counts and flags, vibrato
    x.writeShort (0);                    // fadeout
    text ({}, 2 + 20);                   // reserved
    x.writeShort (1);
    x.writeInt (frames);                 // length, loop start, loop length
    x.writeInt (0);
    x.writeInt (0);
    x.writeByte (64);                    // volume, finetune, type, panning, relative note, reserved
    x.writeByte (0);
    x.writeByte (0);
    x.writeByte ((char) 128);
    x.writeByte (0);
    x.writeByte (0);
    text ("smp", 22);
    // The bytes are differences from the frame before: 40 first and 0 after it give a sample that
    // stays at 40 for its whole length.
    for (int i = 0; i < frames; ++i)
        x.writeByte (i == 0 ? 40 : 0);
    ASSERT_TRUE (file.replaceWithData (x.getData(), x.getDataSize()));
}

// Looks only in the modules folder itself and returns an empty File when nothing matches, which
// the callers turn into a skip. The listing is not sorted, so a test may not count on which module
// it gets.
juce::File firstModule (const juce::String& pattern)
{
    const auto files = juce::File (QUOR_TEST_DATA_DIR "/modules").findChildFiles (juce::File::findFiles, false, pattern);
    return files.isEmpty() ? juce::File() : files.getFirst();
}

/** An editor whose choosers are caught instead of shown, over an empty recent-songs list. */
struct FileActions : ::testing::Test
{
    // The recent list is stored outside the fixture and would carry over from an earlier test, so
    // it is cleared before the editor opens. The chooser hook belongs to the editor object: after
    // h.close() and h.open() it would have to be set again.
    FileActions()
    {
        core::clearRecentSongs();
        h.open();
        inside (editor()).showFileChooser = [this] (Request r) { requests.push_back (std::move (r)); };
    }

    // Looks the editor up anew on each call, so it gives the current one after a reopen. It must
    // not be called between h.close() and h.open().
    QuorNoteEditor& editor() { return *h.editor; }
    // The live song itself. Writing through it goes past the commands, so such a change is no undo
    // step, and helpers that add instruments this way publish the song afterwards.
    core::Song& song() { return inside (h.processor).song; }
    int instrumentCount() { return (int) song().instruments.size(); }
    int activeInstrument() { return h.processor.getActiveInstrument(); }

    /** Answers the last chooser: no file for a cancel. */
    void answer (const juce::File& file = {})
    {
        // The request is moved out and removed before its handler runs, because the handler may
        // open another chooser and add to the same list. An empty array is what a cancelled
        // chooser reports.
        ASSERT_FALSE (requests.empty());
        auto request = std::move (requests.back());
        requests.pop_back();
        request.onResult (file == juce::File() ? juce::Array<juce::File>() : juce::Array<juce::File> { file });
    }

    /** The song as it stands becomes the one in `file`, as a save to it makes it. */
    void saveTo (const juce::File& file)
    {
        // Saves through the processor at once, without the editor's loading turn, and so leaves
        // the recent-songs list alone.
        juce::String error;
        ASSERT_TRUE (h.processor.saveSongFile (file, error)) << error;
    }

    /** The song with "Kick" added as its last instrument, saved as kit.quor; what names the
        Kick's audio in that file, and what a song opened without that entry says. */
    struct Kit
    {
        juce::File file;
        // The instrument's 1-based number, as the archive's folder and the messages use it; its
        // index is one less.
        int number;
        juce::String sampleEntry, openedWithoutIt;
    };
    // The Kick goes in last, so the instrument count after adding it is its 1-based number. The
    // song is published before it is written to the file.
    Kit saveKit()
    {
        song().instruments.push_back (instrumentNamed ("Kick"));
        h.processor.publishSong();
        const auto number = instrumentCount();
        const auto file = temp.dir.getChildFile ("kit.quor");
        saveTo (file);
        // The folder name is the padded number and the file is the sample's index, 0 for the
        // Kick's only sample. The message expected below names the same path, so both are built
        // from one string.
        const auto entry = "instruments/" + formats::padEntryNumber (number) + "/0.wav";
        return { file, number, entry,
                 "The song opened without " + entry + " (sample 0 \"Kick\" of instrument " + juce::String (number) + " has no audio)." };
    }

    // Only adds, up to count: a song that already has more keeps them, so a test that needs an
    // exact number clears the list first. Names follow the index (i0, i1 and so on), which keeps
    // them distinct and never empty.
    void fillInstruments (int count)
    {
        while (instrumentCount() < count)
            song().instruments.push_back (instrumentNamed ("i" + std::to_string (instrumentCount())));
        h.processor.publishSong();
    }

    // Dialogs open on a later turn, hence the pump first. The result is null when none is open,
    // and the pointer is good only until that dialog has closed.
    quornote::QuorModal* modalAfterPump()
    {
        h.pump();
        return editor().dialogHost().activeModal().get();
    }

    // Members are destroyed in reverse: waiting requests first, then the temporary folder, then
    // the harness with the editor.
    EditorHarness h;
    TempFolder temp;
    std::vector<Request> requests;
};
} // namespace

//============================================================================== songs
TEST_F (FileActions, OpeningAMissingFileSaysItIsMissingAndAFolderThatItIsAFolder)
{
    // The name marks the current song: if it is still there at the end, no failed open replaced
    // the song.
    song().name = "Kept";
    // These refusals come straight from openSong, before any file is read, so no load has to be
    // finished. A missing file is named without its folder, while a folder is given with its full
    // path.
    inside (editor()).openSong ("/nope.quor");
    EXPECT_EQ (inside (editor()).statusMessage, "That song file is missing: nope.quor");

    inside (editor()).openSong (temp.dir.getFullPathName());
    EXPECT_EQ (inside (editor()).statusMessage, "Could not open that song: " + temp.dir.getFullPathName() + " is a folder, not a song file.");

    inside (editor()).openSong ({});
    EXPECT_EQ (inside (editor()).statusMessage, "That song file is missing: ");
    EXPECT_EQ (song().name, "Kept");
}

TEST_F (FileActions, AnUnreadableSongKeepsTheCurrentOne)
{
    song().name = "Kept";
    const auto bad = temp.dir.getChildFile ("bad.quor");
    bad.replaceWithText ("not a song at all");
    inside (editor()).openSong (bad.getFullPathName());
    // The refusal is known only when the background read has ended, so the checks wait for it.
    ASSERT_TRUE (h.finishLoad());

    EXPECT_TRUE (inside (editor()).statusMessage.startsWith ("Could not open that song: ")) << inside (editor()).statusMessage;
    // The message must be longer than its opening words, which proves that a reason follows
    // without tying the test to its wording.
    EXPECT_GT (inside (editor()).statusMessage.length(), juce::String ("Could not open that song: ").length());
    EXPECT_EQ (song().name, "Kept");
    // A failed open must neither make the bad file the song's own, where the next Save would
    // write, nor list it as recent.
    EXPECT_EQ (h.processor.getSongFile(), juce::File());
    EXPECT_TRUE (core::loadRecentSongs().isEmpty());
}

TEST_F (FileActions, AFileWithoutAnEntryItCallsForOpensAndTheStatusLineNamesIt)
{
    // A song and an instrument saved here, whose archives a zip tool wrote again: once with
    // backslashes in the names, once without the audio of a sample.
    const auto kit = saveKit();
    const auto number = kit.number;
    const auto& saved = kit.file;
    juce::String error;
    const auto instrumentFile = temp.dir.getChildFile ("snare.quorinst");
    ASSERT_TRUE (formats::saveInstrumentFile (instrumentNamed ("Snare"), instrumentFile, error)) << error;

    // Writes a copy of an archive with each entry passed through rename; an empty new name leaves
    // the entry out. Size and content are taken from the copy in memory, so the source file stays
    // as it was for the next case.
    const auto rezip = [this] (const juce::File& from, const juce::String& name, const std::function<juce::String (const juce::String&)>& rename)
    {
        juce::MemoryBlock bytes;
        from.loadFileAsData (bytes);
        const auto rezipped = crafted::rezipped (bytes, rename);
        const auto file = temp.dir.getChildFile (name);
        EXPECT_TRUE (file.replaceWithData (rezipped.getData(), rezipped.getSize()));
        return file;
    };
    const auto backslashes = [] (const juce::String& name) { return name.replaceCharacter ('/', '\\'); };
    // The inner function keeps its own copy of entry, because it is called after the outer one has
    // returned.
    const auto without = [] (const juce::String& entry) { return [entry] (const juce::String& name) { return name == entry ? juce::String() : name; }; };

    struct Case
    {
        juce::File file;
        juce::String said;
    };
    // An empty said stands for a file that opens without a word: the reader has to accept
    // backslashes as separators and find every entry.
    const Case songs[] = {
        { rezip (saved, "backslashes.quor", backslashes), {} },
        { rezip (saved, "lacking.quor", without (kit.sampleEntry)), kit.openedWithoutIt },
    };
    for (const auto& c : songs)
    {
        SCOPED_TRACE (c.file.getFileName());
        inside (editor()).showOpenSongDialog();
        answer (c.file);
        ASSERT_TRUE (h.finishLoad());
        EXPECT_EQ (h.processor.getSongFile(), c.file);
        EXPECT_EQ (inside (editor()).statusMessage, c.said);
        ASSERT_EQ (instrumentCount(), number);
        // A message is expected exactly when audio is missing, so said also tells whether the
        // Kick's frames should be empty.
        EXPECT_EQ (song().instruments[(size_t) number - 1].samples[0].frames.empty(), c.said.isNotEmpty());
    }

    const Case instruments[] = {
        { rezip (instrumentFile, "backslashes.quorinst", backslashes), {} },
        { rezip (instrumentFile, "lacking.quorinst", without ("samples/0.wav")),
          "The instrument opened without samples/0.wav (sample 0 \"Snare\" has no audio)." },
    };
    for (const auto& c : instruments)
    {
        SCOPED_TRACE (c.file.getFileName());
        // The last song opened above left its own message, which would otherwise be taken for the
        // first instrument's.
        inside (editor()).clearStatusMessage();
        const auto before = instrumentCount();
        inside (editor()).showImportInstrumentDialog();
        answer (c.file);
        ASSERT_TRUE (h.finishLoad());
        // An import adds at the end even when the sample has no audio, so back() is the instrument
        // just read.
        ASSERT_EQ (instrumentCount(), before + 1);
        EXPECT_EQ (inside (editor()).statusMessage, c.said);
        EXPECT_EQ (song().instruments.back().samples[0].frames.empty(), c.said.isNotEmpty());
    }
}

TEST_F (FileActions, ASongTheHostHandsBackWithoutAnEntryIsNamedOnTheStatusLine)
{
    // The host's saved state of a song whose archive lost a sample's audio: said once when the
    // host restores it with the editor open, and once more when the editor opens after it.
    const auto kit = saveKit();
    juce::MemoryBlock bytes;
    ASSERT_TRUE (kit.file.loadFileAsData (bytes));
    // The same saved archive twice as the state a host would keep, once without the Kick's audio
    // and once whole.
    const auto lacking = crafted::currentFormChunk (crafted::rezipped (bytes, [&] (const juce::String& name)
                                                                       { return name == kit.sampleEntry ? juce::String() : name; }));
    const auto whole = crafted::currentFormChunk (bytes);

    inside (editor()).clearStatusMessage();
    h.processor.setStateInformation (lacking.getData(), (int) lacking.getSize());
    // The call a poll would make is made by hand, so the test does not wait for a timer. It
    // carries the notice from the processor to the status line.
    inside (editor()).syncSettingsFromProcessor();
    EXPECT_EQ (inside (editor()).statusMessage, kit.openedWithoutIt);
    ASSERT_EQ (instrumentCount(), kit.number);
    EXPECT_TRUE (song().instruments.back().samples[0].frames.empty());

    // Told once: the next polls leave a cleared line cleared.
    inside (editor()).clearStatusMessage();
    inside (editor()).syncSettingsFromProcessor();
    EXPECT_EQ (inside (editor()).statusMessage, "");

    // The editor a host opens after the restore tells it again.
    h.close();
    // A new editor has shown nothing yet, so the notice has to be kept by the processor, not by
    // the editor that showed it first.
    h.open();
    inside (editor()).syncSettingsFromProcessor();
    EXPECT_EQ (inside (editor()).statusMessage, kit.openedWithoutIt);

    // The whole song restored after it says nothing.
    inside (editor()).clearStatusMessage();
    // The line was cleared just before, so an empty message here means that the notice for the
    // lacking song was not told again for the whole one.
    h.processor.setStateInformation (whole.getData(), (int) whole.getSize());
    inside (editor()).syncSettingsFromProcessor();
    EXPECT_EQ (inside (editor()).statusMessage, "");
    EXPECT_FALSE (song().instruments.back().samples[0].frames.empty());
}

TEST_F (FileActions, SaveAfterNewAsksForAFileAndSaveAsSettlesTheExtension)
{
    // The song has never been saved, so Save has no file to write to and has to ask like Save As.
    editor().saveSong();
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0].title, "Save the QuorNote song");
    EXPECT_EQ (requests[0].filter, "*.quor");
    EXPECT_TRUE (requests[0].flags & juce::FileBrowserComponent::saveMode);
    EXPECT_TRUE (requests[0].flags & juce::FileBrowserComponent::warnAboutOverwriting);

    // The dot of the folder's name is no extension.
    const auto folder = temp.dir.getChildFile ("my.songs");
    folder.createDirectory();
    answer (folder.getChildFile ("tune"));
    ASSERT_TRUE (h.finishLoad());

    const auto written = folder.getChildFile ("tune.quor");
    EXPECT_TRUE (written.existsAsFile());
    EXPECT_EQ (h.processor.getSongFile(), written);
    EXPECT_EQ (core::loadRecentSongs(), juce::StringArray (written.getFullPathName()));

    // Now "Save" writes there without asking; Save As proposes that file.
    written.deleteFile();
    editor().saveSong();
    EXPECT_TRUE (requests.empty());
    ASSERT_TRUE (h.finishLoad());
    EXPECT_TRUE (written.existsAsFile());
    inside (editor()).saveSongAs();
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0].initialLocation, written);
    // A foreign extension is replaced, not added to: other.txt becomes other.quor.
    answer (temp.dir.getChildFile ("other.txt"));
    ASSERT_TRUE (h.finishLoad());
    EXPECT_TRUE (temp.dir.getChildFile ("other.quor").existsAsFile());
    EXPECT_FALSE (temp.dir.getChildFile ("other.txt").exists());
}

TEST_F (FileActions, AFailedSaveKeepsTheFileAndTheRecentList)
{
    const auto good = temp.dir.getChildFile ("good.quor");
    inside (editor()).saveSongAs();
    answer (good);
    ASSERT_TRUE (h.finishLoad());
    ASSERT_EQ (h.processor.getSongFile(), good);
    const auto recent = core::loadRecentSongs();

    // A plain file used as a folder makes the write fail whatever rights the test runs with.
    const auto blocker = temp.dir.getChildFile ("blocker");
    blocker.replaceWithText ("x");
    inside (editor()).saveSongAs();
    answer (blocker.getChildFile ("song"));
    ASSERT_TRUE (h.finishLoad());
    EXPECT_TRUE (inside (editor()).statusMessage.startsWith ("Could not save: ")) << inside (editor()).statusMessage;
    EXPECT_EQ (h.processor.getSongFile(), good);
    EXPECT_EQ (core::loadRecentSongs(), recent);

    // A successful save leaves the message; "Save" to a path that cannot be written says so.
    editor().saveSong();
    ASSERT_TRUE (h.finishLoad());
    EXPECT_TRUE (inside (editor()).statusMessage.startsWith ("Could not save: "));
    // The song's file sits in a folder that has since become a plain file.
    const auto gone = temp.dir.getChildFile ("gone");
    ASSERT_TRUE (gone.createDirectory());
    // Saving through the processor makes this path the song's file without touching the recent
    // list, so the last check below can still compare with the list taken earlier.
    saveTo (gone.getChildFile ("x.quor"));
    ASSERT_TRUE (gone.deleteRecursively());
    gone.replaceWithText ("x");
    // Cleared so that the message checked next can come only from this save and not from the one
    // that failed before.
    inside (editor()).statusMessage.clear();
    editor().saveSong();
    ASSERT_TRUE (h.finishLoad());
    EXPECT_TRUE (inside (editor()).statusMessage.startsWith ("Could not save: "));
    // A failed Save keeps the song tied to its path, so the user can try again once the folder is
    // back.
    EXPECT_EQ (h.processor.getSongFile(), gone.getChildFile ("x.quor"));
    EXPECT_EQ (core::loadRecentSongs(), recent);
}

TEST_F (FileActions, CancellingTheChoosersChangesNothing)
{
    inside (editor()).saveSongAs();
    answer();
    inside (editor()).showOpenSongDialog();
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0].title, "Open a QuorNote song");
    answer();

    EXPECT_EQ (inside (editor()).statusMessage, "");
    EXPECT_EQ (h.processor.getSongFile(), juce::File());
    // A cancelled Save As must not leave even an empty file behind.
    EXPECT_EQ (temp.dir.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

TEST_F (FileActions, AnOpenedSongStartsAtItsFirstSlotWithNothingToUndo)
{
    // A saved song of three patterns whose sequence starts with pattern 2.
    auto saved = makeDefaultSong();
    saved.name = "Opened";
    saved.patterns.resize (3, saved.patterns[0]);
    // Starting with pattern 2 separates the first slot of the sequence from the first pattern: the
    // grid must show pattern 2, not pattern 0.
    saved.sequence = { 2, 0, 1 };
    saved.instruments = { instrumentNamed ("a"), instrumentNamed ("b"), instrumentNamed ("c") };
    const auto file = temp.dir.getChildFile ("opened.quor");
    juce::String error;
    ASSERT_TRUE (formats::saveSongFile (saved, file, error)) << error;

    // An earlier entry in the recent list lets the end of the test check the order, newest first.
    // The file is never opened, so its content does not matter.
    const auto older = temp.dir.getChildFile ("older.quor");
    older.replaceWithText ("x");
    core::addRecentSong (older);
    // Leaves traces of the old song in the editor: instrument 2 current, an undo entry, the grid
    // scrolled to row 7 and an old message. Opening a song has to clear all of them.
    fillInstruments (3);
    h.processor.setActiveInstrument (2);
    inside (editor()).deleteInstrument (0);
    ASSERT_TRUE (h.processor.canUndo());
    inside (editor()).patternEditor.setTopRow (7);
    inside (editor()).statusMessage = "old error";

    inside (editor()).showOpenSongDialog();
    answer (file);
    // The deletion was never saved: the song is replaced once that is confirmed.
    auto* question = modalAfterPump();
    ASSERT_NE (question, nullptr);
    question->confirm();
    ASSERT_TRUE (h.finishLoad());

    EXPECT_EQ (song().name, "Opened");
    EXPECT_EQ (inside (editor()).statusMessage, "");
    EXPECT_EQ (activeInstrument(), 0);
    EXPECT_EQ (inside (editor()).patternEditor.getPatternIndex(), 2);
    EXPECT_EQ (inside (inside (editor()).patternEditor).getTopRow(), 0);
    // The strip is optional in the editor, so its slot is checked only where there is one.
    if (inside (editor()).sequenceStrip != nullptr)
    {
        EXPECT_EQ (inside (editor()).sequenceStrip->getCurrentSlot(), 0);
    }
    EXPECT_FALSE (h.processor.canUndo());
    EXPECT_EQ (h.processor.getSongFile(), file);
    EXPECT_EQ (core::loadRecentSongs(), juce::StringArray (file.getFullPathName(), older.getFullPathName()));
}

// Which button holds the focus is only true of a real window, so this one runs with the other
// window tests, alone on its display.
using FileActionsOnDesktop = FileActions;

TEST_F (FileActionsOnDesktop, NewSongAsksFirstWithCancelFocused)
{
    h.showOnDesktop();
    song().name = "Mine";
    // The song is saved right before New is chosen, and the question still has to come: New asks
    // whether or not there are unsaved changes.
    saveTo (temp.dir.getChildFile ("mine.quor"));

    inside (editor()).confirmNewSong();
    auto* modal = modalAfterPump();
    ASSERT_NE (modal, nullptr);
    EXPECT_EQ (modal->getTitle(), "New song?");
    EXPECT_EQ (modal->getMessage(), "This clears the current song -- pattern, samples and settings -- and starts fresh. "
                                    "It can't be undone, so save first if you want to keep your work.");
    EXPECT_EQ (modal->getConfirmButton().getButtonText(), "New song");
    EXPECT_EQ (modal->getCancelButton().getButtonText(), "Cancel");
    // The focus moves when the display answers, which on a busy machine can come a moment later.
    h.pumpUntil ([modal] { return EditorHarness::focused() == &modal->getCancelButton(); });
    EXPECT_EQ (EditorHarness::focused(), &modal->getCancelButton());

    // Return acts on the focused button, which is Cancel, so a hasty key press keeps the song and
    // its file.
    modal->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    h.pump();
    EXPECT_EQ (editor().dialogHost().activeModal().get(), nullptr);
    EXPECT_EQ (song().name, "Mine");
    EXPECT_EQ (h.processor.getSongFile(), temp.dir.getChildFile ("mine.quor"));

    // Asked again because the first dialog is gone; its pointer may not be used any more.
    inside (editor()).confirmNewSong();
    modal = modalAfterPump();
    ASSERT_NE (modal, nullptr);
    modal->confirm();
    h.pump();
    EXPECT_EQ (song().name, makeDefaultSong().name);
    EXPECT_EQ (h.processor.getSongFile(), juce::File());
}

TEST_F (FileActionsOnDesktop, WorkTypedBeforeARestartIsStillAskedForAfterIt)
{
    auto other = makeDefaultSong();
    other.name = "Other";
    const auto otherFile = temp.dir.getChildFile ("other.quor");
    juce::String error;
    ASSERT_TRUE (formats::saveSongFile (other, otherFile, error)) << error;

    // A note typed through the window, then the session is written as the program quits.
    testing_support::FakeKeyState keys;
    platform::ScopedKeyStateOverride keyOverride { keys };
    h.processor.setWelcomeShown (false);
    h.close();
    h.open();
    h.showOnDesktop();
    h.pressKey (testing_support::named (juce::KeyPress::escapeKey));
    ASSERT_TRUE (inside (editor()).patternEditor.isEditMode());
    h.pressKey (testing_support::typed ('z'));
    // The typed key reached the grid as note 48; without this check a lost key press would make
    // the rest of the test compare empty songs.
    ASSERT_EQ (song().patterns[0].getCell (0, 0).note, 48);
    // The session is taken while the typed note is in no song file: it exists only in the
    // processor's state, and that is what the restarted program has to know.
    juce::MemoryBlock session;
    h.processor.getStateInformation (session);
    h.close();

    // Started again from the session, in a processor of its own.
    EditorHarness restarted;
    restarted.processor.setStateInformation (session.getData(), (int) session.getSize());
    ASSERT_EQ (restarted.processor.getSong().patterns[0].getCell (0, 0).note, 48);
    auto& e = restarted.open();
    // The second editor has a hook of its own, but it fills the fixture's list, so answer() works
    // for this editor as well.
    inside (e).showFileChooser = [this] (Request r) { requests.push_back (std::move (r)); };
    // Runs one way of replacing the song and tells whether it stopped at the question, which is
    // then closed as a cancel. The result of finishLoad is not checked, since the helper serves
    // routes that stop to ask as well as routes that load.
    const auto asks = [&] (const std::function<void()>& replace)
    {
        replace();
        restarted.finishLoad();
        auto* question = e.dialogHost().activeModal().get();
        if (question == nullptr)
            return false;
        EXPECT_EQ (question->getTitle(), "Replace song?");
        question->close();
        restarted.pump();
        return true;
    };
    const auto openThroughTheChooser = [&] (const juce::File& file)
    {
        inside (e).showOpenSongDialog();
        answer (file);
    };

    // Open Recent's first entry, as the main menu hands it on.
    const auto openRecent = [&] (const juce::File& file) { inside (e).handleMainMenuResult (100, { file.getFullPathName() }); };

    EXPECT_TRUE (asks ([&] { openThroughTheChooser (otherFile); }));
    EXPECT_TRUE (asks ([&] { openRecent (otherFile); }));
    EXPECT_TRUE (asks ([&] { e.filesDropped ({ otherFile.getFullPathName() }, 0, 0); }));
    EXPECT_EQ (restarted.processor.getSong().patterns[0].getCell (0, 0).note, 48) << "a question answered with Cancel keeps the work";

    // Saved, the song is replaced without a question, whichever way the next one comes.
    const auto mine = temp.dir.getChildFile ("mine.quor");
    // The restored song has no file yet, so Save asks for one and the next line answers.
    e.saveSong();
    answer (mine);
    ASSERT_TRUE (restarted.finishLoad());
    ASSERT_TRUE (mine.existsAsFile());
    EXPECT_FALSE (asks ([&] { e.filesDropped ({ otherFile.getFullPathName() }, 0, 0); }));
    EXPECT_EQ (restarted.processor.getSong().name, "Other");
    // Opening the saved file again brings note 48 back, which shows that the typed work really
    // went into it.
    EXPECT_FALSE (asks ([&] { openThroughTheChooser (mine); }));
    EXPECT_EQ (restarted.processor.getSong().patterns[0].getCell (0, 0).note, 48);
}

//============================================================================== modules
TEST_F (FileActions, RealModulesOfEachFormatOpenTheImportDialog)
{
    struct Case { const char* pattern; const char* format; bool amiga; };
    // Only the MOD case expects the Amiga choice in the dialog.
    for (const auto& c : { Case { "*.mod", "MOD", true }, Case { "*.s3m", "S3M", false }, Case { "*.xm", "XM", false },
                           Case { "*.it", "IT", false } })
    {
        SCOPED_TRACE (c.pattern);
        const auto module = firstModule (c.pattern);
        // A skip leaves the whole test, so one missing format ends the loop for those after it
        // too.
        if (module == juce::File())
            GTEST_SKIP() << "test data missing";

        // A saved song with a known name gives the cancel at the end of the loop something to
        // compare with.
        song().name = "Before";
        saveTo (temp.dir.getChildFile ("before.quor"));
        inside (editor()).importModule (module.getFullPathName());
        EXPECT_EQ (inside (editor()).statusMessage, "");
        EXPECT_EQ (editor().dialogHost().moduleImportModal().get(), nullptr);     // the dialog comes once the module is read
        EXPECT_EQ (EditorFileInternals (editor()).pill.getText(), "Loading " + module.getFileName());
        ASSERT_TRUE (h.finishLoad());
        // From here the imported song waits in the editor until its dialog is confirmed or closed;
        // the current song is untouched so far.
        ASSERT_TRUE (EditorFileInternals (editor()).hasPendingImport());

        h.pump();
        auto* dialog = editor().dialogHost().moduleImportModal().get();
        ASSERT_NE (dialog, nullptr);
        EXPECT_EQ (dialog->report.fileName, module.getFileName());
        EXPECT_EQ (dialog->report.format, c.format);
        EXPECT_EQ (dialog->showAmiga, c.amiga);
        EXPECT_GT (dialog->report.patterns, 0);
        EXPECT_FALSE (dialog->report.isStandalone);

        // Cancel: song, history and file as they were; the pending song is freed.
        dialog->close();
        h.pump();
        EXPECT_EQ (editor().dialogHost().moduleImportModal().get(), nullptr);
        EXPECT_FALSE (EditorFileInternals (editor()).hasPendingImport());
        EXPECT_EQ (song().name, "Before");
        EXPECT_EQ (h.processor.getSongFile(), temp.dir.getChildFile ("before.quor"));
    }
}

TEST_F (FileActions, ImportInstallsTheChosenStyleAndThenSaveAsksForAFile)
{
    const auto module = firstModule ("*.mod");
    if (module == juce::File())
        GTEST_SKIP() << "test data missing";

    // An upper-case extension imports all the same.
    const auto upper = temp.dir.getChildFile ("LOUD.MOD");
    ASSERT_TRUE (module.copyFileTo (upper));
    const auto before = temp.dir.getChildFile ("before.quor");
    saveTo (before);
    // The bytes of the song that was open before are kept, to compare with the file after the
    // import and the Save.
    juce::MemoryBlock beforeBytes;
    ASSERT_TRUE (before.loadFileAsData (beforeBytes));
    // Deleting one of the instruments leaves an undo entry and an unsaved change. The first gives
    // the later canUndo check something to clear, the second brings up the question after the
    // dialog.
    fillInstruments (2);
    inside (editor()).deleteInstrument (1);

    inside (editor()).importModule (upper.getFullPathName());
    ASSERT_TRUE (h.finishLoad());
    auto* dialog = editor().dialogHost().moduleImportModal().get();
    ASSERT_NE (dialog, nullptr);
    EXPECT_TRUE (dialog->showAmiga);
    const auto patterns = dialog->report.patterns;
    // The choices are set on the dialog before it is confirmed, and the installed song has to
    // carry them.
    dialog->style = core::ModuleStyle::Authentic;
    dialog->amigaModel = core::AmigaResampling::A1200;
    dialog->confirm();
    auto* question = modalAfterPump();
    ASSERT_NE (question, nullptr);
    question->confirm();
    h.pump();

    EXPECT_EQ ((int) song().patterns.size(), patterns);
    EXPECT_EQ (song().moduleStyle, core::ModuleStyle::Authentic);
    EXPECT_EQ (song().amigaResampling, core::AmigaResampling::A1200);
    EXPECT_FALSE (h.processor.canUndo());
    EXPECT_FALSE (EditorFileInternals (editor()).hasPendingImport());
    EXPECT_EQ (editor().dialogHost().moduleImportModal().get(), nullptr);

    // The module must not overwrite the song that was open before, and it is work in no file yet.
    EXPECT_TRUE (h.processor.isSongChangedSinceSaved());
    // The import gave up the link to before.quor, so Save opens a chooser instead of writing to
    // that file.
    editor().saveSong();
    EXPECT_EQ (requests.size(), 1u);
    juce::MemoryBlock afterBytes;
    ASSERT_TRUE (before.loadFileAsData (afterBytes));
    EXPECT_TRUE (platform::sameBytes (afterBytes, beforeBytes));
}

TEST_F (FileActions, OfTwoImportsOnlyTheSecondSongIsInstalled)
{
    const auto first = firstModule ("*.s3m"), second = firstModule ("*.xm");
    if (first == juce::File() || second == juce::File())
        GTEST_SKIP() << "test data missing";

    // Both in one turn: the second takes the first one's place.
    inside (editor()).importModule (first.getFullPathName());
    inside (editor()).importModule (second.getFullPathName());
    ASSERT_TRUE (h.finishLoad());
    ASSERT_NE (editor().dialogHost().moduleImportModal().get(), nullptr);
    EXPECT_EQ (editor().dialogHost().moduleImportModal().get()->report.fileName, second.getFileName());
    editor().dialogHost().moduleImportModal().get()->confirm();
    h.pump();
    EXPECT_FALSE (EditorFileInternals (editor()).hasPendingImport());
    const auto secondPatterns = song().patterns.size();
    // The same file read directly by the importer gives the pattern count to expect, so the test
    // needs no number fixed for one module.
    EXPECT_EQ (secondPatterns, importXmFile (second)->song.patterns.size());

    // A dialog still open when the next import arrives installs nothing, and its release keeps
    // the newer song for the newer dialog.
    song().name = "Kept";
    // Now the first import gets as far as an open dialog before the second one starts. Confirming
    // that old dialog must not install anything, neither its own song nor the newer one still
    // loading.
    inside (editor()).importModule (first.getFullPathName());
    ASSERT_TRUE (h.finishLoad());
    auto* stale = editor().dialogHost().moduleImportModal().get();
    ASSERT_NE (stale, nullptr);
    inside (editor()).importModule (second.getFullPathName());
    stale->confirm();
    EXPECT_EQ (song().name, "Kept");
    ASSERT_TRUE (h.finishLoad());
    // The old dialog has closed in the meantime, and its release must not have freed the song that
    // belongs to the new one.
    ASSERT_TRUE (EditorFileInternals (editor()).hasPendingImport());
    ASSERT_NE (editor().dialogHost().moduleImportModal().get(), nullptr);
    EXPECT_EQ (editor().dialogHost().moduleImportModal().get()->report.fileName, second.getFileName());
    editor().dialogHost().moduleImportModal().get()->confirm();
    // The song it replaces is an import, in no song file: the user is asked first.
    auto* question = modalAfterPump();
    ASSERT_NE (question, nullptr);
    EXPECT_EQ (question->getTitle(), "Replace song?");
    question->confirm();
    h.pump();
    EXPECT_NE (song().name, "Kept");
    EXPECT_EQ (song().patterns.size(), secondPatterns);
}

TEST_F (FileActions, ADamagedModuleSaysSoAndOpensNothing)
{
    const auto broken = temp.dir.getChildFile ("broken.it");
    // The text starts with the four letters of an IT file's signature, so the reader accepts the
    // beginning and fails on what is missing after it.
    broken.replaceWithText ("IMPM but nothing after it");
    song().name = "Kept";
    inside (editor()).importModule (broken.getFullPathName());
    ASSERT_TRUE (h.finishLoad());
    // The name and the reader's reason, so that the user knows what is wrong with the file.
    EXPECT_TRUE (inside (editor()).statusMessage.startsWith ("Could not import that module: broken.it -- ")) << inside (editor()).statusMessage;
    EXPECT_TRUE (inside (editor()).statusMessage.endsWith (".")) << "the reason follows";
    EXPECT_EQ (editor().dialogHost().moduleImportModal().get(), nullptr);
    EXPECT_FALSE (EditorFileInternals (editor()).hasPendingImport());
    EXPECT_EQ (song().name, "Kept");

    // The chooser takes modules and .xi; anything else only hands the focus back.
    inside (editor()).showImportModuleDialog();
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0].title, "Import a module (.xm / .mod / .s3m / .it) or instrument (.xi)");
    EXPECT_EQ (requests[0].filter, "*.xm;*.mod;*.s3m;*.it;*.xi");
    const auto text = temp.dir.getChildFile ("notes.txt");
    text.replaceWithText ("x");
    // The wrong kind of file starts no load, so a pump is enough before looking for a dialog.
    answer (text);
    h.pump();
    EXPECT_EQ (editor().dialogHost().moduleImportModal().get(), nullptr);
}

TEST_F (FileActions, AnXiInstrumentIsAppendedAsOneUndoStep)
{
    // Two instruments are there already, so the imported one has to land at index 2 and become
    // current.
    fillInstruments (2);
    const auto xi = temp.dir.getChildFile ("Strings.xi");
    writeXi (xi, "Strings", 100);

    inside (editor()).showImportModuleDialog();
    answer (xi);
    ASSERT_TRUE (h.finishLoad());
    ASSERT_EQ (instrumentCount(), 3);
    EXPECT_EQ (activeInstrument(), 2);
    EXPECT_EQ (h.processor.getUndoName(), "Import instrument");
    h.processor.undo();
    EXPECT_EQ (instrumentCount(), 2);

    const auto bad = temp.dir.getChildFile ("bad.xi");
    bad.replaceWithText ("Extended Instrument: but nothing more");
    // Enters where the chooser's answer would arrive. The .xi extension leads to the instrument
    // reader, which is why the message speaks of an .xi and not of a module.
    EditorFileInternals (editor()).moduleFileChosen (bad);
    ASSERT_TRUE (h.finishLoad());
    EXPECT_TRUE (inside (editor()).statusMessage.startsWith ("Could not import that .xi: bad.xi -- ")) << inside (editor()).statusMessage;

    // 256 is the most the list holds. The good file that imported before is now refused, and
    // without an undo entry, because an empty step would make the next undo appear to do nothing.
    fillInstruments (256);
    const auto undoSteps = h.processor.getNumUndoEntries();
    EditorFileInternals (editor()).moduleFileChosen (xi);
    ASSERT_TRUE (h.finishLoad());
    EXPECT_EQ (inside (editor()).statusMessage, "The instrument list is full.");
    EXPECT_EQ (instrumentCount(), 256);
    EXPECT_EQ (h.processor.getNumUndoEntries(), undoSteps);
}

//============================================================================== instrument files
TEST_F (FileActions, InstrumentFilesImportAsTheLastSlot)
{
    fillInstruments (1);
    const auto file = temp.dir.getChildFile ("bass.quorinst");
    juce::String error;
    ASSERT_TRUE (formats::saveInstrumentFile (instrumentNamed ("Bass"), file, error)) << error;

    inside (editor()).showImportInstrumentDialog();
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0].title, "Import instrument");
    EXPECT_EQ (requests[0].filter, "*.quorinst");
    answer (file);
    ASSERT_TRUE (h.finishLoad());
    ASSERT_EQ (instrumentCount(), 2);
    EXPECT_EQ (song().instruments[1].name, "Bass");
    EXPECT_EQ (activeInstrument(), 1);
    EXPECT_EQ (h.processor.getUndoName(), "Import instrument");
    // One undo takes the instrument out again, so the import was a single step.
    h.processor.undo();
    EXPECT_EQ (instrumentCount(), 1);

    const auto bad = temp.dir.getChildFile ("bad.quorinst");
    bad.replaceWithText ("garbage");
    // The failed file must not leave a half-read instrument in the list, hence the count after it.
    EditorFileInternals (editor()).instrumentFileChosen (bad);
    ASSERT_TRUE (h.finishLoad());
    EXPECT_TRUE (inside (editor()).statusMessage.startsWith ("Could not import instrument: ")) << inside (editor()).statusMessage;
    EXPECT_EQ (instrumentCount(), 1);

    // The file is the one that imported a moment ago, so only the full list can be the reason it
    // is refused.
    fillInstruments (256);
    const auto undoSteps = h.processor.getNumUndoEntries();
    EditorFileInternals (editor()).instrumentFileChosen (file);
    ASSERT_TRUE (h.finishLoad());
    EXPECT_EQ (inside (editor()).statusMessage, "The instrument list is full.");
    EXPECT_EQ (h.processor.getNumUndoEntries(), undoSteps);
}

TEST_F (FileActions, ExportRefusesAnEmptySlotWithoutAChooser)
{
    // The slot has a name and a region but no sample, and that counts as empty for an export.
    song().instruments = { instrumentNamed ("empty", false) };
    h.processor.publishSong();
    h.processor.setActiveInstrument (0);
    inside (editor()).showExportInstrumentDialog();
    EXPECT_EQ (inside (editor()).statusMessage, "No instrument to export -- the active slot is empty.");
    EXPECT_TRUE (requests.empty());

    // Index 5 lies past the list of one. It gets the same answer as an empty slot, and again no
    // chooser opens.
    h.processor.setActiveInstrument (5);
    inside (editor()).statusMessage.clear();
    inside (editor()).showExportInstrumentDialog();
    EXPECT_EQ (inside (editor()).statusMessage, "No instrument to export -- the active slot is empty.");
    EXPECT_TRUE (requests.empty());
}

TEST_F (FileActions, ExportWritesTheInstrumentChosenWhateverHappenedToItsSlot)
{
    // meanwhile is what happens to the song between opening the chooser and answering it.
    struct Case { const char* name; std::function<void (QuorNoteEditor&, core::Song&)> meanwhile; };
    // Deleting index 1 removes the instrument itself; deleting index 0 moves it to another slot;
    // renaming changes it in place. In each case the file must still hold "Two", so the instrument
    // has to be settled when the chooser opens and not looked up when it is answered.
    for (const auto& c : { Case { "deleted", [] (QuorNoteEditor& e, core::Song&) { inside (e).deleteInstrument (1); } },
                           Case { "refilled", [] (QuorNoteEditor& e, core::Song&) { inside (e).deleteInstrument (0); } },
                           Case { "renamed", [] (QuorNoteEditor&, core::Song& s) { s.instruments[1].name = "Other"; } } })
    {
        SCOPED_TRACE (c.name);
        song().instruments = { instrumentNamed ("One"), instrumentNamed ("Two") };
        h.processor.publishSong();
        h.processor.setActiveInstrument (1);

        inside (editor()).showExportInstrumentDialog();
        ASSERT_EQ (requests.size(), 1u);
        EXPECT_EQ (requests[0].title, "Export instrument");
        EXPECT_TRUE (requests[0].flags & juce::FileBrowserComponent::saveMode);
        c.meanwhile (editor(), song());
        // The sound extension is replaced by the instrument one, and nothing may be written under
        // the name that was typed.
        answer (temp.dir.getChildFile ("kick.wav"));
        ASSERT_TRUE (h.finishLoad());

        const auto written = temp.dir.getChildFile ("kick.quorinst");
        core::Instrument read;
        juce::String error;
        ASSERT_TRUE (formats::loadInstrumentFile (written, read, error)) << error;
        EXPECT_EQ (read.name, "Two");
        EXPECT_FALSE (temp.dir.getChildFile ("kick.wav").exists());
        // Without this the next case could pass by reading the file this one wrote.
        written.deleteFile();
    }
}

//============================================================================== folders of samples
TEST_F (FileActions, AFolderLoadsItsOwnAudioFilesOnePerSlot)
{
    const auto folder = temp.dir.getChildFile ("kit");
    folder.createDirectory();
    // Holds one of each kind: two audio files, a text file and a folder with audio of its own. The
    // upper-case B also checks the order, as it would come before the a if capitals were sorted
    // first.
    writeWav (folder.getChildFile ("a.wav"));
    writeFlac (folder.getChildFile ("B.flac"));
    folder.getChildFile ("c.txt").replaceWithText ("x");
    folder.getChildFile ("d").createDirectory();
    writeWav (folder.getChildFile ("d/d.wav"));

    inside (editor()).showLoadSampleFolderDialog();
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0].title, "Load a folder of samples");
    EXPECT_TRUE (requests[0].flags & juce::FileBrowserComponent::canSelectDirectories);
    const auto before = instrumentCount();
    answer (folder);
    // Several files are read beside the window, one after another.
    ASSERT_TRUE (h.finishLoad());

    ASSERT_EQ (instrumentCount(), before + 2);
    EXPECT_EQ (song().instruments[(size_t) before].name, "a");
    EXPECT_EQ (song().instruments[(size_t) before + 1].name, "B");
    // The last sample loaded is the current one, not the first.
    EXPECT_EQ (activeInstrument(), before + 1);
    // What else the folder holds is named in the report, with why it did not load.
    auto* report = modalAfterPump();
    ASSERT_NE (report, nullptr);
    // The three escaped bytes are a bullet in UTF-8, so the text has to be built with fromUTF8;
    // the plain String constructor expects ASCII.
    EXPECT_EQ (report->getTitle(), "Folder loaded");
    EXPECT_EQ (report->getMessage(), juce::String::fromUTF8 ("2 samples loaded, one per slot.\n\nCould not load 2 files:\n"
                                                             "\xe2\x80\xa2 c.txt -- A folder load takes .wav, .aif, .aiff, .flac and .ogg files.\n"
                                                             "\xe2\x80\xa2 d -- It is a folder inside the folder; only the folder's own files load."));
    EXPECT_EQ (report->getConfirmButton().getButtonText(), "OK");
}

TEST_F (FileActions, FolderReportsCountWhatWasLoaded)
{
    // filled is how many instruments the song has before the load; the expected message leaves out
    // the sentence about the full kit and the list of failed files, which are added below.
    struct Case { const char* name; std::vector<const char*> goodFiles; std::vector<const char*> badFiles; int filled;
                  const char* title; const char* message; };
    const auto full = "\n\nThe kit is full (max 256 slots) -- some files were not loaded.";
    for (const auto& c : { Case { "none", {}, {}, 0, "No samples found",
                                  "That folder has no audio files (.wav, .aif, .aiff, .flac, .ogg)." },
                           Case { "one", { "kick.wav" }, {}, 0, "Folder loaded", "1 sample loaded, one per slot." },
                           Case { "undecodable", { "a.wav" }, { "broken.wav" }, 0, "Folder loaded", "1 sample loaded, one per slot." },
                           Case { "kit full", { "a.wav" }, {}, 256, "Folder loaded", "0 samples loaded, one per slot." },
                           Case { "fills up", { "a.wav", "b.wav", "c.wav" }, {}, 255, "Folder loaded", "1 sample loaded, one per slot." } })
    {
        SCOPED_TRACE (c.name);
        // fillInstruments only adds, so the list is emptied first; otherwise a case with few
        // instruments would inherit the 256 of another.
        song().instruments.clear();
        fillInstruments (c.filled);
        const auto folder = temp.dir.getChildFile (c.name);
        folder.createDirectory();
        for (auto* f : c.goodFiles)
            writeWav (folder.getChildFile (f));
        for (auto* f : c.badFiles)
            folder.getChildFile (f).replaceWithText ("not audio");

        inside (editor()).loadSampleFolder (folder);
        ASSERT_TRUE (h.finishLoad());
        auto* report = modalAfterPump();
        ASSERT_NE (report, nullptr);
        EXPECT_EQ (report->getTitle(), c.title);
        // The sentence is due when the good files do not all fit: 255 + 3 is 258 and 256 + 1 is
        // 257, both above 256, while one file in an empty kit fits.
        const bool kitFull = c.filled + (int) c.goodFiles.size() > 256;
        // A file that could not be read is named in the report, not behind it.
        const auto counted = juce::String (c.message) + (kitFull ? full : "");
        if (c.badFiles.empty())
        {
            EXPECT_EQ (report->getMessage(), counted);
        }
        else
        {
            // Only the start is compared, because the reader's own reason follows the file name.
            EXPECT_TRUE (report->getMessage().startsWith (counted + juce::String::fromUTF8 ("\n\nCould not read that file:\n\xe2\x80\xa2 broken.wav -- "))) << report->getMessage();
        }
        // The dialog tells everything, so the status line must not repeat it.
        EXPECT_TRUE (inside (editor()).statusMessage.isEmpty()) << inside (editor()).statusMessage;
        // The report has to be gone before the next case, or modalAfterPump would return the old
        // one.
        report->confirm();
        h.pump();
    }
}

TEST_F (FileActions, CancellingTheFolderChooserShowsNothing)
{
    const auto before = instrumentCount();
    inside (editor()).showLoadSampleFolderDialog();
    answer();
    // A folder that no longer exists is treated like a cancel: no report and no new instrument.
    inside (editor()).sampleFolderChosen (temp.dir.getChildFile ("missing"));
    EXPECT_EQ (modalAfterPump(), nullptr);
    EXPECT_EQ (instrumentCount(), before);
}

//============================================================================== deleting instruments
TEST_F (FileActions, DeletingKeepsASensibleInstrumentActive)
{
    // expected is the current index after the deletion. Deleting the current one at 1 of 3 makes 0
    // current; deleting 0 while 2 is current moves it to 1, so the same instrument stays current;
    // deleting behind it changes nothing. The last one deleted leaves 0, and the indices 3 and -1
    // are refused.
    struct Case { int count; int active; int deleted; int expected; };
    for (const auto& c : { Case { 3, 1, 1, 0 }, Case { 3, 0, 0, 0 }, Case { 3, 2, 0, 1 }, Case { 3, 0, 2, 0 },
                           Case { 1, 0, 0, 0 }, Case { 3, 1, 3, 1 }, Case { 3, 1, -1, 1 } })
    {
        SCOPED_TRACE (juce::String (c.count) + " active " + juce::String (c.active) + " deleted " + juce::String (c.deleted));
        song().instruments.clear();
        fillInstruments (c.count);
        h.processor.setActiveInstrument (c.active);
        const auto undoSteps = h.processor.getNumUndoEntries();
        // Taken before the deletion, because the index means another instrument afterwards. An
        // empty name marks an index outside the list; the names from fillInstruments are never
        // empty, so the two cannot be mixed up.
        const auto name = c.deleted >= 0 && c.deleted < c.count ? song().instruments[(size_t) c.deleted].name : std::string();

        inside (editor()).deleteInstrument (c.deleted);
        EXPECT_EQ (activeInstrument(), c.expected);
        if (name.empty())
        {
            EXPECT_EQ (h.processor.getNumUndoEntries(), undoSteps);
            continue;
        }
        EXPECT_EQ (instrumentCount(), c.count - 1);
        EXPECT_EQ (h.processor.getUndoName(), "Delete instrument");
        // The undo has to put the instrument back at its old index, not at the end of the list.
        h.processor.undo();
        EXPECT_EQ (song().instruments[(size_t) c.deleted].name, name);
    }
}

//============================================================================== drops
TEST_F (FileActions, TheEditorTakesFoldersSoundsModulesAndSongs)
{
    // wanted is the answer the editor should give while the files are still being dragged.
    struct Case { juce::StringArray paths; bool wanted; };
    const auto dir = temp.dir.getFullPathName();
    // Apart from the folder, none of these paths exists, so the answer comes from the names alone.
    // One usable file among others is enough, the case of the extension does not matter, and a dot
    // in a folder's name does not count as an extension.
    for (const auto& c : { Case { { dir + "/a.tar.gz" }, false }, Case { {}, false }, Case { { dir + "/KICK.WAV" }, true },
                           Case { { dir + "/x.gz", dir + "/t.it" }, true }, Case { { dir }, true },
                           Case { { dir + "/song.quor" }, true }, Case { { dir + "/my.samples/kick" }, false } })
        EXPECT_EQ (editor().isInterestedInFileDrag (c.paths), c.wanted) << c.paths.joinIntoString (" ");
}

TEST_F (FileActions, AModuleAmongSoundFilesImportsOnlyTheModule)
{
    const auto module = firstModule ("*.xm");
    if (module == juce::File())
        GTEST_SKIP() << "test data missing";
    writeWav (temp.dir.getChildFile ("a.wav"));
    const auto before = instrumentCount();

    // The sound comes first in the list, so the module has to win by its kind and not by its
    // place. The sound is dropped and adds no instrument.
    editor().filesDropped ({ temp.dir.getChildFile ("a.wav").getFullPathName(), module.getFullPathName() }, 0, 0);
    EXPECT_EQ (instrumentCount(), before);
    ASSERT_TRUE (h.finishLoad());
    ASSERT_TRUE (EditorFileInternals (editor()).hasPendingImport());
    h.pump();
    ASSERT_NE (editor().dialogHost().moduleImportModal().get(), nullptr);
    EXPECT_EQ (editor().dialogHost().moduleImportModal().get()->report.fileName, module.getFileName());
}

TEST_F (FileActions, ADroppedSongOpensAsOpenWould)
{
    auto saved = makeDefaultSong();
    saved.name = "Dropped";
    const auto file = temp.dir.getChildFile ("dropped.quor");
    juce::String error;
    ASSERT_TRUE (formats::saveSongFile (saved, file, error)) << error;
    writeWav (temp.dir.getChildFile ("a.wav"));

    // The same with a song: it is opened and the sound beside it is not added to it, which the
    // instrument count confirms.
    editor().filesDropped ({ temp.dir.getChildFile ("a.wav").getFullPathName(), file.getFullPathName() }, 0, 0);
    ASSERT_TRUE (h.finishLoad());
    EXPECT_EQ (song().name, "Dropped");
    EXPECT_EQ (song().instruments.size(), saved.instruments.size());
    EXPECT_EQ (h.processor.getSongFile(), file);
    EXPECT_EQ (core::loadRecentSongs()[0], file.getFullPathName());

    // A song that is gone is reported at once, in the words that opening it would give.
    editor().filesDropped ({ temp.dir.getChildFile ("gone.quor").getFullPathName() }, 0, 0);
    EXPECT_EQ (inside (editor()).statusMessage, "That song file is missing: gone.quor");
}

//============================================================================== replacing a changed song
TEST_F (FileActions, AChangedSongIsOnlyReplacedAfterAsking)
{
    const auto module = firstModule ("*.xm");
    if (module == juce::File())
        GTEST_SKIP() << "test data missing";

    // A song with a name of its own, so a replacement can be told from the song called "Mine".
    auto other = makeDefaultSong();
    other.name = "Other";
    const auto otherFile = temp.dir.getChildFile ("other.quor");
    juce::String error;
    ASSERT_TRUE (formats::saveSongFile (other, otherFile, error)) << error;

    // Each way in which a song replaces the one open, through the path the user takes.
    struct Way
    {
        const char* name;
        // Starts the replacement and leaves off where a question may come, so the loop can use the
        // same steps with and without one.
        std::function<void (FileActions&)> run;
    };
    const Way ways[] = {
        { "Open...", [&] (FileActions& t) { inside (t.editor()).showOpenSongDialog(); t.answer (otherFile); } },
        { "Open Recent", [&] (FileActions& t) { inside (t.editor()).handleMainMenuResult (100, { otherFile.getFullPathName() }); } },
        { "dropped song", [&] (FileActions& t) { t.editor().filesDropped ({ otherFile.getFullPathName() }, 0, 0); } },
        { "Import module", [&] (FileActions& t)
          {
              // The import needs its own dialog confirmed before the song would be replaced. An
              // ASSERT in here ends only this function, and the loop goes on to its own checks.
              inside (t.editor()).importModule (module.getFullPathName());
              ASSERT_TRUE (t.h.finishLoad());
              t.h.pumpUntil ([&t] { return t.editor().dialogHost().moduleImportModal().get() != nullptr; });
              ASSERT_NE (t.editor().dialogHost().moduleImportModal().get(), nullptr);
              t.editor().dialogHost().moduleImportModal().get()->confirm();
          } },
    };

    const auto mine = temp.dir.getChildFile ("mine.quor");
    for (const auto& way : ways)
    {
        SCOPED_TRACE (way.name);
        // Every way starts from the same point: a fresh song saved as mine.quor, so that nothing
        // left by the way before counts as a change.
        h.processor.setSong (makeDefaultSong(), false);
        song().name = "Mine";
        fillInstruments (2);
        inside (editor()).saveSongAs();
        answer (mine);
        ASSERT_TRUE (h.finishLoad());
        ASSERT_EQ (h.processor.getSongFile(), mine);

        // An edit after the save: the question comes first, and Cancel keeps everything.
        inside (editor()).deleteInstrument (1);
        ASSERT_TRUE (h.processor.isSongChangedSinceSaved());
        way.run (*this);
        auto* question = modalAfterPump();
        ASSERT_NE (question, nullptr);
        EXPECT_EQ (question->getTitle(), "Replace song?");
        EXPECT_EQ (question->getConfirmButton().getButtonText(), "Replace song");
        EXPECT_EQ (question->getCancelButton().getButtonText(), "Cancel");
        question->close();
        h.pump();
        EXPECT_EQ (editor().dialogHost().activeModal().get(), nullptr);
        EXPECT_EQ (song().name, "Mine");
        EXPECT_EQ (instrumentCount(), 1);
        EXPECT_EQ (h.processor.getSongFile(), mine);
        EXPECT_EQ (h.processor.getUndoName(), "Delete instrument");
        // For an import the song was already read and waiting; cancelling the question has to
        // release it too.
        EXPECT_FALSE (EditorFileInternals (editor()).hasPendingImport());

        // Undone back to the saved song, it is replaced at once.
        h.processor.undo();
        EXPECT_FALSE (h.processor.isSongChangedSinceSaved());
        way.run (*this);
        ASSERT_TRUE (h.finishLoad());
        EXPECT_EQ (editor().dialogHost().activeModal().get(), nullptr);
        EXPECT_NE (song().name, "Mine");

        // Changed again and confirmed: replaced.
        song().name = "Mine";
        // The name was written straight into the song, so this moment is declared the saved one.
        // The deletion that follows is then the change that brings the question.
        inside (h.processor).markSongSaved();
        // Makes sure that index 1 exists whatever song was installed last.
        fillInstruments (2);
        inside (editor()).deleteInstrument (1);
        way.run (*this);
        question = modalAfterPump();
        ASSERT_NE (question, nullptr);
        question->confirm();
        ASSERT_TRUE (h.finishLoad());
        EXPECT_NE (song().name, "Mine");
        EXPECT_FALSE (h.processor.canUndo());
        // An opened song is its file; an imported module is in no song file yet.
        EXPECT_EQ (h.processor.isSongChangedSinceSaved(), juce::String (way.name) == "Import module");
    }
}

TEST_F (FileActions, ASavedSongIsReplacedAtOnceAndAnEditOutsideTheHistoryCounts)
{
    auto other = makeDefaultSong();
    other.name = "Other";
    const auto otherFile = temp.dir.getChildFile ("other.quor");
    juce::String error;
    ASSERT_TRUE (formats::saveSongFile (other, otherFile, error)) << error;

    fillInstruments (2);
    // The deletion comes before the save, so its undo entry is still there while the song counts
    // as unchanged: it is the state at the save that matters, not whether there is something to
    // undo.
    inside (editor()).deleteInstrument (1);
    song().name = "Mine";
    inside (editor()).saveSongAs();
    answer (temp.dir.getChildFile ("mine.quor"));
    ASSERT_TRUE (h.finishLoad());
    EXPECT_FALSE (h.processor.isSongChangedSinceSaved());
    inside (editor()).openSong (otherFile.getFullPathName());
    ASSERT_TRUE (h.finishLoad());
    EXPECT_EQ (editor().dialogHost().activeModal().get(), nullptr);
    EXPECT_EQ (song().name, "Other");

    // A new playback style is no undo step, yet it is a change of the song.
    inside (editor()).handleMainMenuResult (300);
    EXPECT_TRUE (h.processor.isSongChangedSinceSaved());
    inside (editor()).openSong (otherFile.getFullPathName());
    // No load is finished here: the question comes first, and the song on screen stays until it is
    // answered.
    ASSERT_NE (modalAfterPump(), nullptr);
    EXPECT_EQ (editor().dialogHost().activeModal().get()->getTitle(), "Replace song?");
}

TEST_F (FileActions, DroppedSoundsStopWhenTheKitIsFull)
{
    // One slot is left for the three sounds below, so just the first of them can load.
    fillInstruments (255);
    juce::StringArray paths;
    for (auto name : { "one.wav", "TWO.WAV", "three.flac" })
    {
        const auto file = temp.dir.getChildFile (name);
        if (file.hasFileExtension ("flac"))
            writeFlac (file);
        else
            writeWav (file);
        paths.add (file.getFullPathName());
    }
    // This file is never created. It is named in the message for its extension, before anyone
    // tries to read it.
    paths.add (temp.dir.getChildFile ("ignored.txt").getFullPathName());

    editor().fileDragEnter (paths, 0, 0);
    EXPECT_TRUE (inside (editor()).filesDragHover);
    editor().filesDropped (paths, 0, 0);
    EXPECT_FALSE (inside (editor()).filesDragHover);
    ASSERT_TRUE (h.finishLoad());
    EXPECT_EQ (instrumentCount(), 256);
    EXPECT_EQ (song().instruments.back().name, "one");
    // What the drop held that is no sound is named too.
    EXPECT_EQ (inside (editor()).statusMessage, "Could not load that file: ignored.txt -- A drop here takes .wav, .aif, .aiff, .flac and "
                                                ".ogg files, folders of them, modules and songs. Kit is full -- max 256 slots.");
    // Loose files report on the status line; the dialog is for folders.
    EXPECT_EQ (modalAfterPump(), nullptr);
}

TEST_F (FileActions, DroppedFoldersLoadInOrderWithOneReport)
{
    const auto first = temp.dir.getChildFile ("first"), second = temp.dir.getChildFile ("second");
    first.createDirectory();
    second.createDirectory();
    // As plain text kick10 comes before kick2. The expected order has kick2 first, so numbers in
    // names are compared by value.
    writeWav (first.getChildFile ("kick10.wav"));
    writeWav (first.getChildFile ("kick2.wav"));
    writeWav (second.getChildFile ("snare.wav"));
    const auto before = instrumentCount();

    // Two folders in one drop are one load, reported once with the sum of both: 2 + 1 samples.
    editor().filesDropped ({ first.getFullPathName(), second.getFullPathName() }, 0, 0);
    ASSERT_TRUE (h.finishLoad());
    ASSERT_EQ (instrumentCount(), before + 3);
    EXPECT_EQ (song().instruments[(size_t) before].name, "kick2");
    EXPECT_EQ (song().instruments[(size_t) before + 1].name, "kick10");
    EXPECT_EQ (song().instruments[(size_t) before + 2].name, "snare");
    auto* report = modalAfterPump();
    ASSERT_NE (report, nullptr);
    EXPECT_EQ (report->getTitle(), "Drop loaded");
    EXPECT_EQ (report->getMessage(), "3 samples loaded, one per slot.");

    // An empty folder's drop says there are none.
    report->confirm();
    h.pump();
    const auto empty = temp.dir.getChildFile ("empty");
    empty.createDirectory();
    editor().filesDropped ({ empty.getFullPathName() }, 0, 0);
    // There is nothing to read in an empty folder, so the report comes without a load to wait for.
    report = modalAfterPump();
    ASSERT_NE (report, nullptr);
    EXPECT_EQ (report->getTitle(), "No samples found");
    EXPECT_EQ (report->getMessage(), "The drop held no audio files (.wav, .aif, .aiff, .flac, .ogg).");
}

TEST_F (FileActions, HoveringFilesCoverTheEditorInTheAccent)
{
    // The editor is drawn before the drag, so each covered pixel can be worked out from its own
    // background.
    const auto plain = h.snapshot();
    editor().fileDragEnter ({ "/x/a.wav" }, 0, 0);
    const auto covered = h.snapshot();
    const auto accent = editor().findColour (quornote::QuorColourId::accent);

    // The middle and two places near the edges, so a cover over only part of the editor would
    // fail.
    for (const auto point : { juce::Point<int> (editor().getWidth() / 2, editor().getHeight() / 2),
                              juce::Point<int> (40, 300), juce::Point<int> (editor().getWidth() - 30, 20) })
    {
        // An alpha of 0x99 is 153 of 255, so the accent makes up 60 percent of the result. The
        // checks allow 2 steps per channel for rounding in the drawing.
        const auto expected = plain.getPixelAt (point.x, point.y).overlaidWith (accent.withAlpha ((juce::uint8) 0x99));
        const auto got = covered.getPixelAt (point.x, point.y);
        EXPECT_NEAR (got.getRed(), expected.getRed(), 2) << point.toString();
        EXPECT_NEAR (got.getGreen(), expected.getGreen(), 2) << point.toString();
        EXPECT_NEAR (got.getBlue(), expected.getBlue(), 2) << point.toString();
    }

    editor().fileDragExit ({ "/x/a.wav" });
    EXPECT_FALSE (inside (editor()).filesDragHover);
    // After the drag leaves, the pixel must be exactly the old one, with no tolerance, since
    // nothing is blended any more.
    EXPECT_EQ (h.snapshot().getPixelAt (40, 300), plain.getPixelAt (40, 300));
}

//============================================================================== main menu
namespace
{
/** One line a menu entry: "id text" with [off] [ticked], "--" for a separator, "> text" and the
    entries of a submenu indented. */
void describe (const juce::PopupMenu& menu, juce::StringArray& lines, const juce::String& indent = {})
{
    // The iterator walks one level of the menu, so submenus are followed by calling this function
    // again with a deeper indent.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
        {
            lines.add (indent + "--");
            continue;
        }
        // An enabled, unticked entry gets no mark, which keeps the expected lists short.
        const juce::String state = juce::String (item.isEnabled ? "" : " [off]") + (item.isTicked ? " [ticked]" : "");
        if (item.subMenu != nullptr)
        {
            lines.add (indent + "> " + item.text + state);
            describe (*item.subMenu, lines, indent + "  ");
        }
        else
        {
            lines.add (indent + juce::String (item.itemID) + " " + item.text + state);
        }
    }
}

juce::StringArray describe (const juce::PopupMenu& menu)
{
    juce::StringArray lines;
    describe (menu, lines);
    return lines;
}
} // namespace

TEST (MainMenu, EntriesInOrderWithoutRecentSongs)
{
    // No recent songs, the Quor style current and no audio device. With nothing to open, the
    // recent submenu is off and holds one disabled placeholder.
    const auto lines = describe (EditorInternals::buildMainMenu ({}, core::ModuleStyle::Quor, false));
    EXPECT_EQ (lines, juce::StringArray ({ "9 New", "--", "1 Save", "2 Save As...", "3 Open...", "> Open Recent [off]",
                                           "  998 (No recent songs) [off]", "--", "4 Export audio...",
                                           "5 Export instrument (.quorinst)...", "--",
                                           "6 Import module (.xm / .mod / .s3m / .it / .xi)...", "7 Import sample...",
                                           "8 Import instrument (.quorinst)...", "--", "> Playback style",
                                           "  300 Authentic (original tracker)", "  301 Quor (smooth) [ticked]", "--",
                                           "13 Command palette...", "10 Settings...", "11 Help..." }))
        << lines.joinIntoString ("\n");
}

TEST (MainMenu, RecentSongsShowTheirNamesAndAudioSettingsOnlyWithADevice)
{
    const auto lines = describe (EditorInternals::buildMainMenu ({ "/a/tune.quor", "/b/tune.quor", "/c/my.songs/x.quor" },
                                                                core::ModuleStyle::Authentic, true));
    // The entries after it are read by their distance from this line, so its position has to be
    // found first; a missing line would give -1 and wrong neighbours.
    const auto from = lines.indexOf ("> Open Recent");
    ASSERT_GE (from, 0) << lines.joinIntoString ("\n");
    // Ids count up from 100 in the order of the list. Two files of one name show the same text, so
    // the id alone tells them apart.
    EXPECT_EQ (lines[from + 1], "  100 tune.quor");
    EXPECT_EQ (lines[from + 2], "  101 tune.quor");
    EXPECT_EQ (lines[from + 3], "  102 x.quor");
    EXPECT_EQ (lines[from + 4], "  --");
    EXPECT_EQ (lines[from + 5], "  199 Clear recent");
    EXPECT_TRUE (lines.contains ("  300 Authentic (original tracker) [ticked]"));
    EXPECT_TRUE (lines.contains ("  301 Quor (smooth)"));
    // Looked up from its neighbour: the entry for the audio settings stands right before the
    // command palette and appears because a device is present here.
    EXPECT_EQ (lines[lines.indexOf ("13 Command palette...") - 1], "12 Audio settings...");
}

TEST_F (FileActions, MenuChoicesRunTheirActions)
{
    // Two recent songs of one name open their own paths; one deleted meanwhile is told missing.
    auto saved = makeDefaultSong();
    const auto a = temp.dir.getChildFile ("a/tune.quor"), b = temp.dir.getChildFile ("b/tune.quor");
    juce::String error;
    for (const auto& file : { a, b })
    {
        file.getParentDirectory().createDirectory();
        // Each song is named after its folder, a or b, so the name of the open song tells which of
        // the two equal file names was opened.
        saved.name = file.getParentDirectory().getFileName().toStdString();
        ASSERT_TRUE (formats::saveSongFile (saved, file, error)) << error;
    }
    const juce::StringArray listed { a.getFullPathName(), b.getFullPathName() };

    // 101 is the second entry, at index 101 - 100 = 1. The paths come from the list the menu was
    // built with, because opening a song reorders the stored list and would change what the ids
    // mean.
    inside (editor()).handleMainMenuResult (101, listed);
    ASSERT_TRUE (h.finishLoad());
    EXPECT_EQ (song().name, "b");
    inside (editor()).handleMainMenuResult (100, listed);
    ASSERT_TRUE (h.finishLoad());
    EXPECT_EQ (song().name, "a");
    b.deleteFile();
    inside (editor()).handleMainMenuResult (101, listed);
    EXPECT_EQ (inside (editor()).statusMessage, "That song file is missing: tune.quor");
    inside (editor()).handleMainMenuResult (102, listed);     // past the captured list: nothing
    EXPECT_EQ (song().name, "a");

    ASSERT_FALSE (core::loadRecentSongs().isEmpty());
    inside (editor()).handleMainMenuResult (199, listed);
    EXPECT_TRUE (core::loadRecentSongs().isEmpty());

    // Style: set, and choosing the ticked one again changes nothing.
    song().moduleStyle = core::ModuleStyle::Quor;
    inside (editor()).handleMainMenuResult (300);
    EXPECT_EQ (song().moduleStyle, core::ModuleStyle::Authentic);
    inside (editor()).handleMainMenuResult (301);
    EXPECT_EQ (song().moduleStyle, core::ModuleStyle::Quor);
    EXPECT_FALSE (h.processor.canUndo());

    // Choosers and the plug-in's missing audio settings.
    inside (editor()).handleMainMenuResult (8);
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0].title, "Import instrument");
    inside (editor()).handleMainMenuResult (12);
    inside (editor()).handleMainMenuResult (0);
    inside (editor()).handleMainMenuResult (997);
    EXPECT_EQ (editor().dialogHost().audioSettingsModal().get(), nullptr);

    // Settings and Help share one panel and differ in the tab they open: 1 for settings, 0 for
    // help.
    inside (editor()).handleMainMenuResult (10);
    EXPECT_TRUE (inside (editor()).helpPanel.isVisible());
    EXPECT_EQ (inside (editor()).helpPanel.currentTab, 1);
    inside (editor()).handleMainMenuResult (11);
    EXPECT_EQ (inside (editor()).helpPanel.currentTab, 0);
}

TEST_F (FileActions, AChoiceAfterTheEditorClosedIsIgnored)
{
    auto saved = makeDefaultSong();
    saved.name = "Never";
    const auto file = temp.dir.getChildFile ("never.quor");
    juce::String error;
    ASSERT_TRUE (formats::saveSongFile (saved, file, error)) << error;

    song().name = "Kept";
    // The handler is made while the editor lives and called after it is destroyed, as when a menu
    // outlasts its window. It has to notice that the editor is gone before it acts on a choice.
    auto handler = inside (editor()).makeMainMenuHandler ({ file.getFullPathName() });
    h.close();
    handler (100);
    handler (9);
    EXPECT_EQ (song().name, "Kept");
}

TEST_F (FileActions, TheMenuGrowsWithTheUserZoom)
{
    // The menu itself is not shown: a popup window on the shared test display takes the focus
    // from other tests' windows.
    const float display = juce::Component::getApproximateScaleFactorForComponent (&editor());
    EXPECT_NEAR (inside (editor()).getMainMenuScale(), display, 1e-4f);
    inside (editor()).setUserZoom (1.5f);
    h.pump();
    EXPECT_NEAR (inside (editor()).getMainMenuScale(), 1.5f * display, 1e-4f);
}

//============================================================================== export and audio settings
TEST_F (FileActions, TheExportDialogsBrowseAsksThroughTheEditorsChooser)
{
    // Every chooser passes through the editor's one door, the export dialog's too: the door keeps
    // each chooser in front of the window and its file-name box ready for typing.
    inside (editor()).showExportAudioDialog();
    auto* dialog = editor().dialogHost().exportAudioDialog().get();
    ASSERT_NE (dialog, nullptr);
    // triggerClick posts the click instead of running it, so the request arrives only after the
    // pump.
    dialog->getBrowseButton().triggerClick();
    h.pump();
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests.back().title, "Export audio to");
    EXPECT_NE (requests.back().flags & juce::FileBrowserComponent::saveMode, 0);

    const auto chosen = temp.dir.getChildFile ("take.wav");
    // The dialog stays open while its chooser is answered and takes over the chosen file.
    answer (chosen);
    EXPECT_EQ (dialog->getOutputFile(), chosen);
    dialog->close();
    h.pump();
}

TEST_F (FileActions, TheExportDialogProposesTheSongsNameAndFolder)
{
    inside (editor()).showExportAudioDialog();
    auto* dialog = editor().dialogHost().exportAudioDialog().get();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getOutputFile().getFileNameWithoutExtension(), "Untitled");
    const auto music = juce::File::getSpecialLocation (juce::File::userMusicDirectory);
    // A machine may have no music folder, so the location is compared only when there is one.
    if (music.isDirectory())
    {
        EXPECT_EQ (dialog->getOutputFile().getParentDirectory(), music);
    }

    // A second "Export audio..." opens nothing.
    inside (editor()).handleMainMenuResult (4);
    // The same pointer shows that the open dialog was kept and not replaced by a new one, which
    // would lose what the user has set in it.
    EXPECT_EQ (editor().dialogHost().exportAudioDialog().get(), dialog);
    dialog->close();
    h.pump();
    EXPECT_EQ (editor().dialogHost().exportAudioDialog().get(), nullptr);

    const auto demo = temp.dir.getChildFile ("demo.quor");
    inside (editor()).saveSongAs();
    answer (demo);
    ASSERT_TRUE (h.finishLoad());
    // The dialog is opened anew, because the proposed name and folder are looked at when it opens.
    // Now both come from the saved song's file.
    inside (editor()).showExportAudioDialog();
    dialog = editor().dialogHost().exportAudioDialog().get();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getOutputFile().getFileNameWithoutExtension(), "demo");
    EXPECT_EQ (dialog->getOutputFile().getParentDirectory(), temp.dir);
    dialog->close();
    h.pump();

    // The plug-in has no device manager: no audio settings.
    inside (editor()).showAudioSettings();
    EXPECT_EQ (editor().dialogHost().audioSettingsModal().get(), nullptr);
}

//============================================================================== the song replaced
// After a song replaces another, whichever way it came (a module imported through the palette or
// the main menu, a song opened, a new song, a session the host restored), the current instrument
// is one the new song has, and the instrument list, the bar and note entry agree on it.
namespace
{
/** An XM module of three instruments, each one short sample, and one empty pattern. */
juce::File writeModuleOfThreeInstruments (const juce::File& folder)
{
    // One pattern of 16 rows and two channels without notes. Three instruments are fewer than the
    // eight of the song it replaces, so the instrument that was current, index 6, no longer exists
    // afterwards.
    XmModuleDesc module;
    module.patterns.push_back (xmPattern (16, 2, {}));
    for (int i = 0; i < 3; ++i)
    {
        XmInstrumentDesc instrument;
        instrument.name = "mod" + std::to_string (i + 1);
        XmSampleDesc sample;
        // XM samples are stored as differences; deltas8 turns the wave given here into them.
        sample.body = deltas8 ({ 0, 40, 80, 40, 0, -40, -80, -40 });
        instrument.samples.push_back (sample);
        module.instruments.push_back (instrument);
    }
    const auto bytes = module.build();
    auto file = folder.getChildFile ("three.xm");
    file.replaceWithData (bytes.data(), bytes.size());
    return file;
}

/** The editor on the desktop over a song of eight instruments, the seventh current, with its
    choosers answered by the test; RHYTHM open on EUCLID when asked, in a window with room for it. */
struct ReplacedSong
{
    // The song and the settings are put in place before the editor opens. The current instrument
    // is chosen last, as index 6, which lies beyond the end of each song the replacement tests
    // bring in.
    explicit ReplacedSong (bool rhythmOpen = false)
    {
        h.processor.setSong (testsongs::defaultSongWithInstruments (8), false);
        h.processor.setWelcomeShown (false);
        h.processor.setLastSeenVersion ("0.3.1");
        if (rhythmOpen)
        {
            h.processor.setRhythmFolded (false);
            h.processor.setRhythmMode (0);
        }
        auto& e = rhythmOpen ? h.open (1280, 960) : h.open();
        inside (e).showFileChooser = [this] (EditorInternals::FileChooserRequest r) { requests.push_back (std::move (r)); };
        h.showOnDesktop();
        inside (e).selectInstrument (6, true);
    }

    QuorNoteEditor& editor() { return *h.editor; }

    /** Answers the chooser the route opened with `file`. */
    bool answerChooser (const juce::File& file)
    {
        // The routes open their chooser on a later turn, so this waits for it and returns false if
        // none comes. The list is emptied before the handler runs, since the handler may ask
        // again.
        h.pumpUntil ([this] { return ! requests.empty(); });
        if (requests.empty())
            return false;
        auto request = std::move (requests.back());
        requests.clear();
        request.onResult ({ file });
        h.pump();
        return true;
    }

    /** Confirms the import dialog and a "Replace song?" question when one comes. */
    bool confirmImport()
    {
        // Returns false when no import dialog appears. The question after it is optional: it comes
        // only if the song to be replaced has something unsaved.
        h.pumpUntil ([this] { return editor().dialogHost().moduleImportModal().get() != nullptr; });
        auto* dialog = editor().dialogHost().moduleImportModal().get();
        if (dialog == nullptr)
            return false;
        dialog->confirm();
        h.pump();
        if (auto* question = editor().dialogHost().activeModal().get())
            question->confirm();
        h.pump();
        return true;
    }

    /** Turns EDIT on with Escape and types a note into the grid's first cell, through the peer. */
    core::NoteColumn typeANote()
    {
        auto& e = editor();
        // Keys go to whatever has the focus, so the grid has to have it first. Escape is pressed
        // only when EDIT is off. The first cell is read afterwards, so the cursor must still stand
        // at the top left when this is called.
        h.pumpUntil ([&e] { return EditorHarness::focused() == &inside (e).patternEditor; });
        if (! inside (e).patternEditor.isEditMode())
            h.pressKey (testing_support::named (juce::KeyPress::escapeKey));
        h.pressKey (testing_support::typed ('z'));
        return h.processor.getSong().patterns[(size_t) inside (e).patternEditor.getPatternIndex()].getCell (0, 0);
    }

    // Order matters: the override is in place before the harness is built and is lifted only after
    // the editor is gone, so no key state of the real machine gets in.
    testing_support::FakeKeyState keys;
    platform::ScopedKeyStateOverride keyOverride { keys };
    EditorHarness h;
    testing_support::TempFolder temp;
    std::vector<EditorInternals::FileChooserRequest> requests;
};

void pressTitleInPalette (ReplacedSong& t, const juce::String& title)
{
    // Opens the palette with Ctrl+P and waits until it has the focus; letters sent earlier would
    // land in the grid as notes. Return then takes the first match, so the title has to be one
    // that the palette ranks first.
    t.h.pressKey (juce::KeyPress ('p', juce::ModifierKeys (juce::ModifierKeys::ctrlModifier), 0x10));
    t.h.pumpUntil ([&t] { return t.editor().dialogHost().commandPalette().get() != nullptr && t.editor().dialogHost().commandPalette().get()->hasKeyboardFocus (true); });
    for (const auto c : title)
        t.h.pressKey (juce::KeyPress ((int) c, {}, c));
    t.h.pressKey (juce::KeyPress (juce::KeyPress::returnKey));
}
} // namespace

//============================================================================== deleting a used instrument
namespace
{
/** An S3M of three instruments: instrument 2 plays two notes, one with a volume and a vibrato, one
    beside a speed change; instruments 1 and 3 one note each. */
juce::File writeS3mOfThreeInstruments (const juce::File& folder)
{
    std::vector<S3mInstrumentDesc> instruments;
    // Each sample is 64 equal bytes at a level of its own: 128, 148 and 168.
    for (int i = 0; i < 3; ++i)
        instruments.push_back ({ 1, "ins" + std::to_string (i + 1), std::vector<std::uint8_t> (64, (std::uint8_t) (0x80 + 20 * i)) });
    // The fields run row, channel, note, instrument, volume, effect and parameter. A volume of -1
    // stands for none, and the short entries leave out what follows the instrument.
    const std::vector<S3mCellDesc> cells = { { 0, 0, 0x40, 1 }, { 1, 0, 0x42, 2, 32, 8, 0x44 }, { 2, 1, 0x47, 3 },
                                             { 3, 1, 0x40, 2, -1, 1, 3 } };
    const auto module = makeS3m ({ 0 }, instruments, { cells });
    auto file = folder.getChildFile ("three.s3m");
    file.replaceWithData (module.b.data(), module.b.size());
    return file;
}

// Counts by the 1-based number that cells store, in every row of every pattern, whether or not the
// cell has a note.
int cellsOfInstrument (const core::Song& song, int number)
{
    int uses = 0;
    for (const auto& pattern : song.patterns)
        for (const auto& row : pattern.rows)
            for (const auto& cell : row)
                uses += cell.instrument == number ? 1 : 0;
    return uses;
}
} // namespace

TEST (DeleteInstrumentOnDesktop, TheNotesItCountsGoTheRestAreRenumberedAndOneUndoBringsEveryCellBack)
{
    // prepare brings the song into the state to test and returns false if it could not, which
    // stops the test there.
    struct Case { const char* name; std::function<bool (ReplacedSong&)> prepare; };
    const auto importByThePalette = [] (const juce::File& module)
    {
        // The module is copied into the function, because it is called after the file passed in
        // here has gone out of scope.
        return [module] (ReplacedSong& t)
        {
            pressTitleInPalette (t, "Import module");
            return t.answerChooser (module) && t.confirmImport();
        };
    };
    const juce::File realS3m (QUOR_TEST_DATA_DIR "/modules/autonom.s3m");
    std::vector<Case> cases = {
        { "two notes typed in a native song", [] (ReplacedSong& t)
          {
              // A cell of instrument 3 with volume and effect: once instrument 2 is deleted it
              // must become number 2 and keep everything else.
              inside (t.h.processor).song.patterns[0].getCell (5, 0) = { 67, 3, 30, 0x04, 0x33, 0, 0 };
              inside (t.editor()).selectInstrument (1, true);
              t.typeANote();
              t.h.pressKey (testing_support::typed ('x'));
              return true;
          } },
        { "an S3M imported", [importByThePalette] (ReplacedSong& t)
          {
              return importByThePalette (writeS3mOfThreeInstruments (t.temp.dir)) (t);
          } },
    };
    // The real module is an extra case: where the file is missing, the two built here still run.
    if (realS3m.existsAsFile())
        cases.push_back ({ "a real S3M imported", [importByThePalette, realS3m] (ReplacedSong& t) { return importByThePalette (realS3m) (t); } });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ReplacedSong t;
        ASSERT_TRUE (c.prepare (t));
        // Index 1 is the instrument that cells call number 2. An import makes another one current,
        // so it is selected again for all cases.
        inside (t.editor()).selectInstrument (1, true);
        t.h.pump();

        // A copy, not a reference: it is compared with the song after the deletion and once more
        // after the undo.
        const auto before = t.h.processor.getSong();
        const int uses = cellsOfInstrument (before, 2);
        ASSERT_GT (uses, 0);
        ASSERT_GT (cellsOfInstrument (before, 3), 0) << "an instrument behind it to renumber";

        pressTitleInPalette (t, "Delete instrument");
        t.h.pumpUntil ([&t] { return t.editor().dialogHost().activeModal().get() != nullptr; });
        auto* question = t.editor().dialogHost().activeModal().get();
        ASSERT_NE (question, nullptr);
        EXPECT_TRUE (question->getMessage().contains (" is used by " + juce::String (uses) + " notes"));
        question->confirm();
        t.h.pump();

        const auto& after = t.h.processor.getSong();
        ASSERT_EQ (after.instruments.size(), before.instruments.size() - 1);
        // The old number 2 is gone and the old 3 has taken its place, so the cells now numbered 2
        // must be as many as those numbered 3 before.
        EXPECT_EQ (cellsOfInstrument (after, 2), cellsOfInstrument (before, 3));
        ASSERT_EQ (after.patterns.size(), before.patterns.size());
        for (size_t p = 0; p < before.patterns.size(); ++p)
            for (size_t r = 0; r < before.patterns[p].rows.size(); ++r)
                for (size_t k = 0; k < before.patterns[p].rows[r].size(); ++k)
                {
                    const auto& was = before.patterns[p].rows[r][k];
                    const auto& is = after.patterns[p].rows[r][k];
                    if (was.instrument == 2)
                    {
                        // A cell of the deleted instrument loses its note, number and volume.
                        // Keeping the number would hand the note to the instrument that moved up.
                        EXPECT_EQ (is.note, core::NoteColumn::emptyNote) << "pattern " << p << " row " << r << " cell " << k;
                        EXPECT_EQ (is.instrument, 0);
                        EXPECT_EQ (is.volume, core::NoteColumn::noVolume);
                        continue;
                    }
                    // Every other cell must be equal in all its fields but the number, and that
                    // goes down by one only above 2: 3 becomes 2, while 1 and 0 stay.
                    auto renumbered = was;
                    if (was.instrument > 2)
                        renumbered.instrument = (std::uint8_t) (was.instrument - 1);
                    EXPECT_TRUE (is == renumbered) << "pattern " << p << " row " << r << " cell " << k;
                }

        // The dialog had the focus, and Ctrl+Z works on the grid, so the test waits until the grid
        // has it back.
        t.h.pumpUntil ([&t] { return EditorHarness::focused() == t.h.find<PatternEditor>(); });
        t.h.pressKey (testing_support::named ('z', testing_support::ctrlMod));
        t.h.pump();
        EXPECT_EQ (t.h.processor.getSong().instruments.size(), before.instruments.size());
        EXPECT_TRUE (t.h.processor.getSong().patterns == before.patterns) << "one undo brings every cell back";
    }
}

TEST (SongReplacementOnDesktop, EveryRouteLeavesAnInstrumentTheNewSongHasCurrentEverywhere)
{
    // replace runs one route and returns false if it got stuck; instruments is how many the new
    // song must have.
    struct Route { const char* name; std::function<bool (ReplacedSong&)> replace; int instruments; };
    const std::vector<Route> routes = {
        { "import by the palette", [] (ReplacedSong& t)
          {
              pressTitleInPalette (t, "Import module");
              return t.answerChooser (writeModuleOfThreeInstruments (t.temp.dir)) && t.confirmImport();
          }, 3 },
        { "import by the main menu", [] (ReplacedSong& t)
          {
              // Uses the real menu, opened by a click on its button and answered by a click on the
              // entry, and then goes on like the palette route.
              testing_support::clickOnDisplay (inside (t.editor()).chromeBar.menuButton);
              return testing_support::clickMenuItem ("Import module (.xm / .mod / .s3m / .it / .xi)...")
                     && t.answerChooser (writeModuleOfThreeInstruments (t.temp.dir)) && t.confirmImport();
          }, 3 },
        { "open by the palette", [] (ReplacedSong& t)
          {
              const auto file = t.temp.dir.getChildFile ("two.quor");
              juce::String error;
              // The file is written first, so that a failed save shows as a failed route and not
              // as a song that would not open.
              if (! formats::saveSongFile (testsongs::defaultSongWithInstruments (2), file, error))
                  return false;
              pressTitleInPalette (t, "Open...");
              return t.answerChooser (file) && t.h.finishLoad();
          }, 2 },
        { "new song by the palette", [] (ReplacedSong& t)
          {
              pressTitleInPalette (t, "New song");
              // New song asks before it clears. If the question never came, the route would still
              // return true, but the instrument count checked afterwards would be 8 instead of 0.
              t.h.pumpUntil ([&t] { return t.editor().dialogHost().activeModal().get() != nullptr; });
              if (auto* question = t.editor().dialogHost().activeModal().get())
                  question->confirm();
              t.h.pump();
              return true;
          }, 0 },
        { "a session the host restores", [] (ReplacedSong& t)
          {
              // A second processor produces the session, so the state has passed through the same
              // writer a host would use.
              QuorNoteAudioProcessor other;
              other.setSong (testsongs::defaultSongWithInstruments (3), false);
              other.setWelcomeShown (false);
              other.setLastSeenVersion ("0.3.1");
              other.setActiveInstrument (6);   // a slot the song lacks, as a damaged session may hold
              juce::MemoryBlock session;
              other.getStateInformation (session);
              t.h.processor.setStateInformation (session.getData(), (int) session.getSize());
              // The editor learns of the restored song when it next looks at the processor. The
              // wait ends as soon as the list leaves index 6.
              t.h.pumpUntil ([&t] { return inside (t.editor()).instrumentList.activeIndex != 6; });
              return true;
          }, 3 },
    };

    for (const auto& route : routes)
    {
        SCOPED_TRACE (route.name);
        ReplacedSong t;
        auto& e = t.editor();
        // The grid gives the number that cells store, so index 6 reads as 7 here.
        ASSERT_EQ (inside (e).patternEditor.getCurrentInstrument(), 7);

        ASSERT_TRUE (route.replace (t));
        ASSERT_EQ ((int) t.h.processor.getSong().instruments.size(), route.instruments);

        const int active = t.h.processor.getActiveInstrument();
        EXPECT_GE (active, 0);
        // A new song has no instruments, and then 0 is the one index allowed; jmax keeps the range
        // from being empty.
        EXPECT_LT (active, juce::jmax (1, route.instruments)) << "the current instrument is one the song has";
        EXPECT_EQ (inside (e).instrumentList.activeIndex, active);
        EXPECT_EQ (inside (e).tabLane.bar.selectedIndex, active);
        EXPECT_EQ (inside (e).patternEditor.getCurrentInstrument(), active + 1);

        // The note is the proof that matters to the user: in a song without instruments it is
        // written with number 1, the slot the list would fill first.
        const auto cell = t.typeANote();
        EXPECT_EQ (cell.note, 48);
        EXPECT_EQ ((int) cell.instrument, active + 1) << "a typed note names the instrument the list shows";
    }
}

//============================================================================== the current instrument
// Whichever way an instrument becomes current, it is the one the list and the bar show, and the
// one a typed note, a STAMP and a step write: the grid keeps no instrument of its own.
namespace
{
/** What the grid, a STAMP and a step wrote with the instrument current now (1-based numbers, 0
    when nothing was written); each write is taken back after it is read. */
struct WrittenWith
{
    // stamped becomes -1 when the notes of one STAMP name different instruments, so such a mixture
    // can never match the number expected.
    int typed = 0, stamped = 0, stepped = 0;
};

WrittenWith writeWithTheCurrentInstrument (ReplacedSong& t)
{
    WrittenWith written;
    auto& p = t.h.processor;
    auto& grid = *t.h.find<PatternEditor>();
    // Looks the pattern up on each call, so the value is right after an edit or an undo as well.
    const auto cellAt = [&p, &grid] (int row, int column)
    {
        return p.getSong().patterns[(size_t) grid.getPatternIndex()].getCell (row, column);
    };

    // A note typed through the window.
    t.h.pumpUntil ([&grid] { return EditorHarness::focused() == &grid; });
    if (! grid.isEditMode())
        t.h.pressKey (testing_support::named (juce::KeyPress::escapeKey));
    // The place is noted before the key is pressed, because entering a note may move the cursor
    // on.
    const int row = grid.getCursorRow();
    const int column = p.getSong().getFirstColumnOfTrack (grid.getCursorTrack()) + grid.getCursorLane();
    t.h.pressKey (testing_support::typed ('q'));
    if (cellAt (row, column).note < core::NoteColumn::keyOff)
    {
        written.typed = cellAt (row, column).instrument;
        // Undone only if something was written; otherwise the undo would take back the step that
        // made the instrument current.
        p.undo();
    }

    // STAMP, clicked: every note it writes names one instrument.
    auto& euclid = *t.h.find<quornote::QuorNoteRhythmPanel>();
    testing_support::clickOnDisplay (euclid, juce::ModifierKeys::leftButtonModifier, euclid.stampArea.getCentre());
    // The name of the undo entry tells whether the click stamped at all. Without this check an
    // older edit would be undone in its place.
    if (p.getUndoName() == "Rhythm fill")
    {
        for (int r = grid.getCursorRow(); r < p.getSong().patterns[(size_t) grid.getPatternIndex()].getNumRows(); ++r)
            if (const auto cell = cellAt (r, column); cell.note < core::NoteColumn::keyOff)
                written.stamped = written.stamped == 0 || written.stamped == cell.instrument ? cell.instrument : -1;
        p.undo();
    }

    // A step of the STEPS tab, clicked on an empty lane.
    auto& tabs = *t.h.find<quornote::QuorNoteModeTabs>();
    auto& steps = *t.h.find<quornote::QuorNoteStepsPanel>();
    const auto showTab = [&t, &tabs] (juce::Component& shown)
    {
        // Clicks at most both tabs and stops at the one that brings the panel up, so the test need
        // not know which tab belongs to which panel.
        for (int tab = 0; tab < 2 && ! shown.isShowing(); ++tab)
        {
            testing_support::clickOnDisplay (tabs, juce::ModifierKeys::leftButtonModifier, tabs.tabBounds (tab).getCentre());
            t.h.pump();
        }
    };
    showTab (steps);
    // A negative x means that no step was found yet; the search loops use it to stop.
    juce::Point<int> step { -1, -1 };
    t.h.pumpUntil ([&steps, &step]
    {
        int track = 0, lane = 0, index = 0;
        // Looks for a step by asking the panel itself, at every second pixel from the top left, so
        // the test does not depend on the layout. The click goes 3 pixels further in, away from
        // the edge of the step.
        for (int y = 0; y < steps.getHeight() && step.x < 0; y += 2)
            for (int x = 0; x < steps.getWidth() && step.x < 0; x += 2)
                if (steps.hitTestStep (x, y, track, lane, index))
                    step = { x + 3, y + 3 };
        return step.x >= 0;
    });
    // A copy from before the click. Comparing every cell finds the one that was written without
    // having to know its row or column.
    const auto before = p.getSong().patterns[(size_t) grid.getPatternIndex()];
    testing_support::clickOnDisplay (steps, juce::ModifierKeys::leftButtonModifier, step);
    const auto& after = p.getSong().patterns[(size_t) grid.getPatternIndex()];
    for (int r = 0; r < after.getNumRows() && written.stepped == 0; ++r)
        for (int c = 0; c < after.getNumColumns() && written.stepped == 0; ++c)
            if (after.getCell (r, c) != before.getCell (r, c))
            {
                written.stepped = after.getCell (r, c).instrument;
                p.undo();
            }
    // The next use of this helper clicks STAMP first, so the panel that has it is brought back.
    showTab (euclid);
    return written;
}

quornote::QuorNoteInstrumentList& instrumentListOf (ReplacedSong& t)
{
    return *t.h.find<quornote::QuorNoteInstrumentList>();
}

void sendProgramChange (QuorNoteAudioProcessor& p, int program)
{
    // The processor takes MIDI in while it renders, so it is prepared and given one block with the
    // message at its start. The editor hears of the change later, and the caller has to wait for
    // that.
    p.setRateAndBufferSizeDetails (44100.0, 512);
    p.prepareToPlay (44100.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::programChange (1, program), 0);
    p.processBlock (buffer, midi);
}
} // namespace

TEST (CurrentInstrumentOnDesktop, EveryRouteMakesTheInstrumentTheListShowsTheOneEveryWriteNames)
{
    // The song starts with eight instruments, the seventh (index 6) current.
    struct Route { const char* name; std::function<bool (ReplacedSong&)> makeCurrent; int current; };
    // Clicks the middle of the row through the display and reports whether the processor took it
    // over.
    const auto clickRow = [] (ReplacedSong& t, int row)
    {
        auto& rows = instrumentListOf (t).list;
        testing_support::clickOnDisplay (rows, juce::ModifierKeys::leftButtonModifier, rows.getRowPosition (row, true).getCentre());
        return t.h.processor.getActiveInstrument() == row;
    };
    // Eight instruments use the indices 0 to 7, so whatever is appended gets 8. A duplicate of 6
    // goes right behind it to 7, and Alt+Down also leads from 6 to 7. An undone delete returns to
    // the slot it emptied, and an imported module starts at 0.
    const std::vector<Route> routes = {
        { "a click in the list", [clickRow] (ReplacedSong& t) { return clickRow (t, 2); }, 2 },
        { "Import instrument by the palette", [] (ReplacedSong& t)
          {
              const auto file = t.temp.dir.getChildFile ("pad.quorinst");
              juce::String error;
              if (! formats::saveInstrumentFile (instrumentNamed ("pad"), file, error))
                  return false;
              pressTitleInPalette (t, "Import instrument (.quorinst)...");
              return t.answerChooser (file) && t.h.finishLoad();
          }, 8 },
        { "an .xi by Import module", [] (ReplacedSong& t)
          {
              const auto file = t.temp.dir.getChildFile ("strings.xi");
              writeXi (file, "Strings", 100);
              pressTitleInPalette (t, "Import module");
              return t.answerChooser (file) && t.h.finishLoad();
          }, 8 },
        { "Import sample by the palette", [] (ReplacedSong& t)
          {
              const auto file = t.temp.dir.getChildFile ("kick.wav");
              writeWav (file);
              pressTitleInPalette (t, "Import sample...");
              return t.answerChooser (file) && t.h.finishLoad();
          }, 8 },
        { "a sound dropped on the window", [] (ReplacedSong& t)
          {
              const auto file = t.temp.dir.getChildFile ("snare.wav");
              writeWav (file);
              t.editor().filesDropped ({ file.getFullPathName() }, 10, 10);
              return t.h.finishLoad();
          }, 8 },
        { "Add instrument by the palette", [] (ReplacedSong& t) { pressTitleInPalette (t, "Add instrument"); return true; }, 8 },
        { "Duplicate instrument by the palette", [] (ReplacedSong& t) { pressTitleInPalette (t, "Duplicate instrument"); return true; }, 7 },
        { "undo of a delete", [clickRow] (ReplacedSong& t)
          {
              // Index 1 is picked first, so the place the undo returns to differs from the one the
              // song started with.
              if (! clickRow (t, 1))
                  return false;
              pressTitleInPalette (t, "Delete instrument");
              // No note uses this instrument, so it is deleted without a question and the count is
              // down at once.
              if ((int) t.h.processor.getSong().instruments.size() != 7)
                  return false;
              t.h.pumpUntil ([&t] { return EditorHarness::focused() == t.h.find<PatternEditor>(); });
              t.h.pressKey (testing_support::named ('z', testing_support::ctrlMod));
              return (int) t.h.processor.getSong().instruments.size() == 8;
          }, 1 },
        { "Alt+Down", [] (ReplacedSong& t)
          {
              t.h.pumpUntil ([&t] { return EditorHarness::focused() == t.h.find<PatternEditor>(); });
              return t.h.pressKey (testing_support::named (juce::KeyPress::downKey, testing_support::altMod));
          }, 7 },
        { "a MIDI program change", [] (ReplacedSong& t)
          {
              sendProgramChange (t.h.processor, 3);
              // Waits for the list and not for the processor, since the list is what the editor
              // updates last in this route.
              return t.h.pumpUntil ([&t] { return instrumentListOf (t).activeIndex == 3; });
          }, 3 },
        { "a module imported by the palette", [] (ReplacedSong& t)
          {
              pressTitleInPalette (t, "Import module");
              return t.answerChooser (writeModuleOfThreeInstruments (t.temp.dir)) && t.confirmImport();
          }, 0 },
    };

    for (const auto& route : routes)
    {
        SCOPED_TRACE (route.name);
        // Opened with the rhythm panel, because the helper below clicks STAMP and a step. Each
        // route gets an editor of its own and starts from index 6.
        ReplacedSong t (true);
        ASSERT_EQ (t.h.processor.getActiveInstrument(), 6);
        ASSERT_TRUE (route.makeCurrent (t));

        EXPECT_EQ (t.h.processor.getActiveInstrument(), route.current);
        EXPECT_EQ (instrumentListOf (t).activeIndex, route.current) << "the list shows it";
        EXPECT_EQ (inside (t.editor()).tabLane.bar.selectedIndex, route.current) << "the bar shows it";

        const auto written = writeWithTheCurrentInstrument (t);
        // All three ways of writing are compared with the same number; a grid that kept an
        // instrument of its own would fail here even though the list and the bar are right.
        EXPECT_EQ (written.typed, route.current + 1) << "a typed note";
        EXPECT_EQ (written.stamped, route.current + 1) << "a STAMP";
        EXPECT_EQ (written.stepped, route.current + 1) << "a step";
    }
}

TEST (SongWordsOnDesktop, OpeningAModuleAsASongNamesTheMenuItemThatImportsIt)
{
    ReplacedSong t;
    const auto module = writeModuleOfThreeInstruments (t.temp.dir);
    // A module is handed to the song opener on purpose: the refusal should lead the user to the
    // right menu entry.
    pressTitleInPalette (t, "Open...");
    ASSERT_TRUE (t.answerChooser (module));
    ASSERT_TRUE (t.h.finishLoad());

    const juce::String item ("Import module (.xm / .mod / .s3m / .it / .xi)...");
    EXPECT_EQ (t.editor().getStatusMessage(), "Could not open that song: " + module.getFullPathName() + " is not a song file."
                                                  " Modules come in through Menu -> " + item);
    EXPECT_EQ ((int) t.h.processor.getSong().instruments.size(), 8) << "the song stays";

    // The item is the menu's own.
    testing_support::clickOnDisplay (inside (t.editor()).chromeBar.menuButton);
    // The message and the click use the same string, so an entry renamed in the menu but not in
    // the message fails here.
    EXPECT_TRUE (testing_support::clickMenuItem (item));
    EXPECT_TRUE (t.answerChooser ({}));
}

TEST (SongWordsOnDesktop, ReplacingAnImportedModuleSaysWhatIsTrueOfIt)
{
    ReplacedSong t;
    const auto module = writeModuleOfThreeInstruments (t.temp.dir);
    // Imports the module and returns the question that follows, or null. Null also comes back when
    // the chooser never opened, so a caller that expects no question has to check the song as
    // well.
    const auto import = [&t, &module]() -> quornote::QuorModal*
    {
        pressTitleInPalette (t, "Import module");
        if (! t.answerChooser (module))
            return nullptr;
        t.h.pumpUntil ([&t] { return t.editor().dialogHost().moduleImportModal().get() != nullptr; });
        if (auto* dialog = t.editor().dialogHost().moduleImportModal().get())
            dialog->confirm();
        t.h.pump();
        return t.editor().dialogHost().activeModal().get();
    };
    const juce::String rest (" This replaces it -- pattern, samples and settings -- and it can't be undone, so save first if "
                             "you want to keep your work.");

    ASSERT_EQ (import(), nullptr) << "the song was unchanged";
    // Three instruments instead of eight prove that the import went through, which the missing
    // question alone would not.
    ASSERT_EQ ((int) t.h.processor.getSong().instruments.size(), 3);

    // The module as it came in: nothing was changed, but no song file holds it.
    auto* question = import();
    ASSERT_NE (question, nullptr);
    EXPECT_EQ (question->getMessage(), "The imported module is not saved as a song." + rest);
    question->close();
    t.h.pump();

    // A note typed into it is a change.
    t.h.pumpUntil ([&t] { return t.editor().dialogHost().activeModal().get() == nullptr; });
    t.typeANote();
    // The same action now gives the other text: with an edit in the song, the unsaved changes are
    // the reason and no longer that it came from a module.
    question = import();
    ASSERT_NE (question, nullptr);
    EXPECT_EQ (question->getMessage(), "The current song has changes that are not saved." + rest);
    question->close();
    t.h.pump();
}
} // namespace editor_file_actions_test
