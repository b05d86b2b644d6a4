// The editor's song-file rules, a class the editor owns and reaches through a narrow interface,
// and the rules behind its file actions that need no editor: which files a drop or a folder load
// takes and in what order, the names songs are saved under, the export dialog's choices and the
// module import's report (free functions, tested as tables).
#pragma once

#include "core/SongWrite.h"
#include "engine/ReadySong.h"
#include "engine/SongSnapshot.h"
#include "formats/SoundFileKinds.h"
#include "formats/ModuleImportResult.h"
#include "ui/dialogs/ExportAudioDialog.h"
#include "ui/dialogs/ModuleImportModal.h"
#include "ui/editor/BackgroundLoad.h"
#include "ui/editor/SampleFileLoad.h"
#include "ui/look/FileChooserWindow.h"

#include <juce_core/juce_core.h>

#include <vector>

class QuorNoteAudioProcessor;
struct EditorFileInternals;

namespace quornote
{
/** Most instruments a song holds: imports, folder loads and drops stop here. */
constexpr int maxInstruments = 256;

/** The extension of a path as juce::File gives it, lower-cased (".wav"); empty when the last dot
    lies in a folder's name or there is none. */
juce::String lowerExtensionOf (const juce::String& path);

/** Whether a drop on the editor or a folder load reads a file of the lower-cased extension (the
    kinds of formats/SoundFileKinds.h the two share). */
bool isAudioExtension (const juce::String& lowerExtension);

/** ".xm", ".mod", ".s3m", ".it". */
bool isModuleExtension (const juce::String& lowerExtension);

/** The main menu's item that imports a module, as the menu and the words pointing to it name it. */
inline constexpr const char* importModuleMenuItem = "Import module (.xm / .mod / .s3m / .it / .xi)...";
/** The main menu's item that imports sound files as instruments, MP3 too. */
inline constexpr const char* importSampleMenuItem = "Import sample...";

/** The ways sound files come in; which kinds each reads is the table of formats/SoundFileKinds.h. */
using SoundFileRoute = formats::SoundFileRoute;

/** Whether the route takes a file of the lower-cased extension, as the table of kinds says. */
bool routeTakesExtension (SoundFileRoute route, const juce::String& lowerExtension);

/** The extensions the route reads as words: ".wav, .aif, .aiff, .flac and .ogg". */
juce::String extensionsInWords (SoundFileRoute route, const juce::String& lastJoin = " and ");

/** The kinds the route reads as words: "WAV, AIFF, FLAC or OGG". */
juce::String kindsInWords (SoundFileRoute route, const juce::String& lastJoin = " or ");

/** Why the route does not take what the path names, as the user is told it (an MP3 where
    Import sample... reads it, a folder, a file of another kind); empty when it takes it. */
juce::String whyRouteDoesNotTake (SoundFileRoute route, const juce::String& path);

/** A file the route did not take, named with the reason. */
SoundFileProblem notTakenProblem (const juce::String& path, const juce::String& reason);

/** The paths of a drop that the route passed over, each named with why: what it does not take,
    or, on the instrument bar, which loads one file of a drop, that it loaded another. */
std::vector<SoundFileProblem> passedOverInDrop (SoundFileRoute route, const juce::StringArray& paths);

/** File names in natural order, ignoring case: runs of digits compare by their value, so kick2
    comes before kick10 and Snare.wav equals snare.wav. Negative, 0 or positive. */
int compareFileNamesNaturally (const juce::File& a, const juce::File& b);

/** The folder's own visible audio files (no sub-folders) in natural name order; empty when the
    folder does not exist or is no folder. */
juce::Array<juce::File> listAudioFilesInFolder (const juce::File& folder);

/** What a folder load finds in a folder: its own visible audio files, as listAudioFilesInFolder
    lists them, and everything else visible in it (files of other kinds, folders inside it) in the
    same order, each named with why it is not loaded. */
struct FolderContents
{
    juce::Array<juce::File> audioFiles;
    std::vector<SoundFileProblem> notTaken;
};
FolderContents listFolderForLoad (const juce::File& folder);

/** The report after a folder load or a drop that held folders (`dropped`): "Folder loaded" or
    "Drop loaded" with the samples loaded, one per slot, and a full kit; "No samples found" when
    it found no audio file. */
struct FolderReport
{
    juce::String title, message;
};
FolderReport makeFolderReport (int loaded, bool kitFull, bool noAudioFiles, bool dropped);

/** The file "Save As" writes: any extension but ".quor" (in any case) becomes ".quor", a name
    without one gains it. */
juce::File withSongFileExtension (const juce::File& chosen);

/** Whole seconds, halves away from zero, as M:SS ("1:15", "0:05", "60:00"). */
juce::String formatMinutesSeconds (double seconds);

/** The export dialog's three choices (whole song, loop range, current pattern) for a snapshot
    of the song, the transport's current sequence slot and the rate the export renders at. A
    native song's lengths are its rows at the starting tempo; a module song's are the engine's
    one pass through the range, as the export will play it. */
std::vector<ExportAudioDialog::ScopeOption> makeExportScopes (const engine::SongSnapshot& snapshot, int currentSlot,
                                                              double sampleRate);

/** The import dialog's summary of a module import read from `file`. */
ModuleImportReport makeModuleImportReport (const ModuleImportResult& result, const juce::File& file, bool standalone);

/** The editor's song-file rules: a new song, opening and saving songs with the recent list, the
    question before a changed song is replaced, module imports through the import dialog, and
    instrument files in and out. Long reads go through the editor's background loader; failures go
    to the status line, never to a dialog. Owned by the editor, which it reaches only through
    `Editor`. */
class EditorFileRules
{
public:
    /** What the file rules ask of the editor. */
    class Editor
    {
    public:
        virtual ~Editor() = default;
        /** Shows a failure on the status line; empty clears it. */
        virtual void setStatusMessage (const juce::String& message) = 0;
        virtual void refocusPatternEditorAsync() = 0;
        /** Posts a question with a destructive confirm button and Cancel; `onConfirm` runs only
            when the user confirms. */
        virtual void askToConfirm (const juce::String& title, const juce::String& message, const juce::String& confirmText,
                                   std::function<void()> onConfirm) = 0;
        /** Shows a file chooser in front of the editor's window; the answer comes later. */
        virtual void showFileChooser (FileChooserRequest request) = 0;
        /** Selection, cursor and views back to the start after the song was replaced. */
        virtual void resetAfterSongChange() = 0;
        /** Refreshes the views after instruments were added or removed. */
        virtual void refreshAfterInstrumentChange() = 0;
        /** Opens the module import dialog over the editor; `onImport` runs when the user confirms,
            `onReleased` once the dialog has gone (after Import and Cancel alike). */
        virtual void showModuleImport (ModuleImportReport report, core::ModuleStyle style, core::AmigaResampling model,
                                       bool showAmiga, std::function<void (core::ModuleStyle, core::AmigaResampling)> onImport,
                                       std::function<void()> onReleased) = 0;
        /** The editor's slot for the song of the last module import, waiting for the user's
            decision in the import dialog; the rules fill it, install it and free it. */
        virtual std::unique_ptr<engine::ReadySong>& pendingImportedSong() = 0;
    };

    EditorFileRules (Editor& editor, QuorNoteAudioProcessor& processor, BackgroundLoader& loader);
    ~EditorFileRules();

    /** Asks "New song?"; the confirmation starts the new song. */
    void confirmNewSong();
    /** Saves to the song's file; with none, asks for one as "Save As" does. */
    void saveSong();
    void saveSongAs();
    void showOpenSongDialog();
    /** Opens the song file, first asking whether to replace a song changed since it was saved. */
    void openSong (const juce::String& path);

    void showImportModuleDialog();
    /** Reads a module in the background and asks how to import it; the current song stays until
        the user confirms. Failures go to the status line. */
    void importModule (const juce::String& path);
    /** Appends the instrument an .xi file holds as one undo step. */
    void importXiInstrument (const juce::File& file);
    void showImportInstrumentDialog();
    /** Opens the save chooser for a copy of the active instrument, or says the slot is empty. */
    void showExportInstrumentDialog();

    /** Reads the song file that a restored session of QuorStation named for its song, beside the
        window, and puts it in place while the processor still awaits it, first asking, as an opened
        song does, when the song shown was changed meanwhile. Nothing when the session carried its
        song. */
    void loadSessionSong();

    /** What gives the bytes of QuorStation's session song, on the read's thread: false, saying
        why, when there are none to give (or the read was cancelled). */
    using SessionSongBytes = std::function<bool (formats::LoadWatch&, juce::MemoryBlock& bytes, juce::String& why)>;
    /** Reads the song of QuorStation's session, kept in `settingsFile`, beside the window, and puts
        it in place while the processor still awaits it, first asking, as an opened song does, when
        the song shown was changed meanwhile. Until that song is in, the song shown only stands in
        for it: a song asked for in its place leaves its read running, and once read it waits while
        that song is on its way (letSessionSongIn). */
    void loadSessionSongBytes (const juce::File& settingsFile, SessionSongBytes songBytes);

private:
    friend struct ::EditorFileInternals;

    /** A chooser request whose result reaches `handler` with the first chosen file (an empty file
        when cancelled), only while the rules exist. */
    FileChooserRequest makeChooserRequest (const juce::String& title, const juce::File& initial, const juce::String& filter,
                                           int chooserFlags, std::function<void (EditorFileRules&, const juce::File&)> handler);
    void startNewSong();
    void saveSongAsChosen (const juce::File& chosen);
    /** Writes the song as it stands beside the window, then counts it as saved there and puts the
        file first among the recent songs, or says why it could not. False when the write could
        not start (another is running, say). */
    bool writeSongFile (const juce::File& file);
    /** Says why a song cannot be opened from what the path names, when it is no regular file
        ("missing" only for nothing there), and gives the focus back; false for a regular file. */
    bool refuseUnreadableSong (const juce::File& file, const juce::String& path);
    /** What replaces the song shown: the session's song coming in, or another song. */
    enum class Incoming { otherSong, sessionSong };
    /** The "Replace song?" question's words, saying what each answer keeps; empty when nothing
        would be lost: the song shown is as it was opened or saved and, unless `incoming` is the
        session's song, no song of the session is still to come. */
    juce::String replaceQuestion (Incoming incoming) const;
    /** Runs `replace` at once when replaceQuestion has nothing to ask; else only once the user
        confirms the "Replace song?" question (Cancel changes nothing). A save under way is waited
        for first. */
    void replaceSongAfterAsking (std::function<void (EditorFileRules&)> replace, Incoming incoming = Incoming::otherSong);
    /** Reads the song in the background; once read it replaces the current one. */
    void openSongNow (const juce::File& file);
    /** Installs a song read from the file, asking again when the current song was changed while
        it loaded (the question before the load did not cover that work). `stamp` is the file as it
        was read; `whatWasMissing`, the reader's sentence on entries the file lacked, goes to the
        status line once it is installed. */
    void installOpenedSong (std::shared_ptr<engine::ReadySong> song, const juce::File& file, const core::FileStamp& stamp,
                            std::uint64_t stateAtStart, bool changedAtStart, const juce::String& whatWasMissing);
    void installOpenedSongNow (engine::ReadySong&& song, const juce::File& file, const core::FileStamp& stamp,
                              const juce::String& whatWasMissing);

    void moduleFileChosen (const juce::File& chosen);
    /** Asks how to import the module read, whose song's snapshot the read built too. */
    void showImportedModule (ModuleImportResult&& result, engine::SongSnapshot&& snapshot, const juce::File& file);
    void installImportedSong (core::ModuleStyle style, core::AmigaResampling model, std::uint64_t importId);
    void installImportedSongNow (engine::ReadySong&& song);
    /** Lets go of the song an import dialog holds, freeing it on the release thread. */
    void dropPendingImport();

    /** Puts the session's song, once read, in place with `install` (false, saying why, when it
        could not) while the processor still awaits it (`awaited`), asking first when the song shown
        was changed meanwhile; `whatWasMissing` then goes to the status line. At once, or, while
        another song is on its way to take the place of the one shown, once that song has gone in
        (the session's song is then no longer awaited: the user chose, asked first) or was let go
        of (a Cancel, a read that failed). */
    void letSessionSongIn (std::function<bool()> awaited, std::function<bool (juce::String& why)> install,
                           const juce::String& whatWasMissing);
    /** Runs the session song's arrival waiting, unless another song is still on its way. */
    void sessionSongMayComeIn();
    /** Whether a song asked for is on its way to take the place of the one shown: being read,
        waiting in the import dialog, or asked about ("Replace song?", "New song?"). */
    bool isAnotherSongOnItsWay();
    /** Whether the session's song is still coming in this run: its read runs, or it waits, read. */
    bool isSessionSongComingIn() const;
    /** Counts a question about another song taking the shown one's place as open until what is
        returned, held by the question's answer, is let go of. */
    std::shared_ptr<void> askingAboutAnotherSong();

    void instrumentFileChosen (const juce::File& chosen);
    /** Writes the instrument beside the window to the chosen file (".quorinst" settled); says why
        when it could not. */
    void exportInstrument (std::shared_ptr<const core::Instrument> instrument, const juce::File& chosen);
    /** Appends an instrument read from a file as one undo step and makes it active, or says the
        list is full; the keys go back to the grid either way. Once appended, `whatWasMissing` (the
        reader's sentence on entries the file lacked) goes to the status line. */
    void appendImportedInstrument (core::Instrument instrument, const juce::String& whatWasMissing = {});

    Editor& editor;
    QuorNoteAudioProcessor& processor;
    BackgroundLoader& loader;
    /** Counts successful imports: an import dialog installs, and its release frees, only the
        pending song of its own import. */
    std::uint64_t pendingImportId = 0;
    /** Questions open about another song taking the shown one's place. */
    int songsAskedAbout = 0;
    /** The arrival of the session's song, read, waiting for another song on its way. */
    std::function<void (EditorFileRules&)> sessionSongWaiting;

    JUCE_DECLARE_WEAK_REFERENCEABLE (EditorFileRules)
    JUCE_DECLARE_NON_COPYABLE (EditorFileRules)
};
} // namespace quornote
