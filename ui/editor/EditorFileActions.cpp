// The editor's file actions: new, open and save of songs with the recent list, module and .xi
// imports through the import dialog, instrument files in and out, folders of samples, and the
// deletion of an instrument. Failures go to the status line, never to a dialog.
#include "QuorNoteEditor.h"

#include "edits/InstrumentCommands.h"
#include "core/RecentSongs.h"
#include "formats/FileGate.h"
#include "formats/InstrumentExport.h"
#include "formats/InstrumentFile.h"
#include "formats/SongFile.h"
#include "formats/ItImport.h"
#include "formats/ModImport.h"
#include "formats/S3mImport.h"
#include "formats/XmImport.h"
#include "ui/editor/EditorFileRules.h"

namespace QuorColourId = quornote::QuorColourId;

namespace
{
using SafeEditor = juce::Component::SafePointer<QuorNoteEditor>;
using Browser = juce::FileBrowserComponent;

constexpr int openFile = Browser::openMode | Browser::canSelectFiles;
constexpr int saveFile = Browser::saveMode | Browser::canSelectFiles | Browser::warnAboutOverwriting;

/** The file name a message shows for a path (the whole text when it names no file). */
juce::String fileNameOf (const juce::String& path)
{
    return juce::File::isAbsolutePath (path) ? juce::File (path).getFileName() : path;
}

/** The file a path names, or no file for an empty or relative one. */
juce::File fileOf (const juce::String& path)
{
    return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
}

/** What a refused import says after its prefix: for a path that names no file to read (a folder,
    a device, a pipe) the reader's refusal, which says what it is; else the file's name and the
    reader's reason, so that the user learns what is wrong with the file. */
juce::String namedRefusal (const juce::File& file, const juce::String& whyNot, const juce::String& fileName)
{
    if (whyNot.isEmpty())
        return fileName;
    return formats::kindOfFile (file) != formats::FileKind::regular ? whyNot : fileName + " -- " + whyNot;
}

/** What the instrument export writes through: the editor's status line and focus. */
struct ExportHost : formats::InstrumentExportHost
{
    explicit ExportHost (QuorNoteEditor& e) : editor (e) {}
    void showStatusMessage (const juce::String& message) override { editor.setStatusMessage (message); }
    void refocusPatternEditorAsync() override                   { editor.refocusPatternEditorAsync(); }
    QuorNoteEditor& editor;
};
} // namespace

//============================================================================== choosers
QuorNoteEditor::FileChooserRequest QuorNoteEditor::makeChooserRequest (const juce::String& title, const juce::File& initial,
                                                                       const juce::String& filter, int chooserFlags,
                                                                       std::function<void (QuorNoteEditor&, const juce::File&)> handler)
{
    FileChooserRequest request { title, initial, filter, chooserFlags, {} };
    request.onResult = [safe = SafeEditor (this), handler = std::move (handler)] (const juce::Array<juce::File>& chosen)
    {
        if (safe != nullptr)
            handler (*safe, chosen.isEmpty() ? juce::File() : chosen.getFirst());
    };
    return request;
}

//============================================================================== new, save, open
void QuorNoteEditor::confirmNewSong()
{
    openModalAsync ("New song?",
                    "This clears the current song -- pattern, samples and settings -- and starts fresh. It can't be "
                    "undone, so save first if you want to keep your work.",
                    false, {}, "New song", "Cancel", true,
                    [safe = SafeEditor (this)] (const juce::String&)
                    {
                        if (safe != nullptr)
                            safe->startNewSong();
                    });
}

void QuorNoteEditor::startNewSong()
{
    try
    {
        audioProcessor.newSong();
    }
    catch (const std::bad_alloc&)
    {
        // The old song, its file and its history are still in place.
        setStatusMessage ("Not enough memory to start a new song.");
        refocusPatternEditorAsync();
        return;
    }

    resetAfterSongChange();
    refocusPatternEditorAsync();
}

void QuorNoteEditor::saveSong()
{
    const auto file = audioProcessor.getSongFile();
    if (file == juce::File())
    {
        saveSongAs();
        return;
    }

    writeSongFile (file);
    refocusPatternEditorAsync();
}

bool QuorNoteEditor::writeSongFile (const juce::File& file)
{
    juce::String error;
    if (! audioProcessor.saveSongFile (file, error))
    {
        setStatusMessage ("Could not save: " + (error.isNotEmpty() ? error : file.getFileName()));
        return false;
    }

    core::addRecentSong (file);
    return true;
}

void QuorNoteEditor::saveSongAs()
{
    const auto& current = audioProcessor.getSongFile();
    showFileChooser (makeChooserRequest ("Save the " + getProductName() + " song",
                                         current.existsAsFile() ? current : juce::File(), "*.quor", saveFile,
                                         [] (QuorNoteEditor& editor, const juce::File& chosen) { editor.saveSongAsChosen (chosen); }));
}

void QuorNoteEditor::saveSongAsChosen (const juce::File& chosen)
{
    if (chosen != juce::File())
    {
        writeSongFile (quornote::withSongFileExtension (chosen));
    }

    refocusPatternEditorAsync();
}

void QuorNoteEditor::showOpenSongDialog()
{
    const auto& current = audioProcessor.getSongFile();
    showFileChooser (makeChooserRequest ("Open a " + getProductName() + " song",
                                         current.existsAsFile() ? current.getParentDirectory() : juce::File(),
                                         "*.quor", openFile,
                                         [] (QuorNoteEditor& editor, const juce::File& chosen)
                                         {
                                             if (chosen == juce::File())
                                                 editor.refocusPatternEditorAsync();
                                             else
                                                 editor.openSong (chosen.getFullPathName());
                                         }));
}

bool QuorNoteEditor::refuseUnreadableSong (const juce::File& file, const juce::String& path)
{
    // A folder, a device or a pipe is there, but no song file: it is named for what it is. Nothing
    // is opened to find out, so a pipe nobody writes into never holds the window.
    const auto kind = formats::kindOfFile (file);
    if (kind == formats::FileKind::regular)
        return false;

    setStatusMessage (kind == formats::FileKind::missing ? "That song file is missing: " + fileNameOf (path)
                                                          : "Could not open that song: " + formats::whyNotReadable (file, "a song file"));
    refocusPatternEditorAsync();
    return true;
}

void QuorNoteEditor::openSong (const juce::String& path)
{
    const auto file = fileOf (path);
    if (refuseUnreadableSong (file, path))
        return;

    replaceSongAfterAsking ([file] (QuorNoteEditor& editor) { editor.openSongNow (file); });
}

void QuorNoteEditor::replaceSongAfterAsking (std::function<void (QuorNoteEditor&)> replace)
{
    if (! audioProcessor.isSongChangedSinceSaved())
    {
        replace (*this);
        return;
    }

    openModalAsync ("Replace song?",
                    "The current song has changes that are not saved. This replaces it -- pattern, samples and "
                    "settings -- and it can't be undone, so save first if you want to keep your work.",
                    false, {}, "Replace song", "Cancel", true,
                    [safe = SafeEditor (this), replace = std::move (replace)] (const juce::String&)
                    {
                        if (safe != nullptr)
                            replace (*safe);
                    });
}

void QuorNoteEditor::openSongNow (const juce::File& file)
{
    // The file may have gone, or been replaced, while the question was open.
    if (refuseUnreadableSong (file, file.getFullPathName()))
        return;

    // The question before the load covered the song as it stands now.
    const auto stateAtStart = audioProcessor.getSongState();
    const bool changedAtStart = audioProcessor.isSongChangedSinceSaved();
    startBackgroundLoad (file, LoadKind::song, [this, file, stateAtStart, changedAtStart] (formats::LoadWatch&) -> quornote::BackgroundLoad::Finish
    {
        juce::String error;
        auto read = formats::loadSongFile (file, error);
        if (read == nullptr)
            return [this, file, error]
            {
                // The current song stays.
                setStatusMessage ("Could not open that song: " + (error.isNotEmpty() ? error : file.getFileName()));
                refocusPatternEditorAsync();
            };

        // The snapshot the audio thread renders is built here too: installing copies nothing.
        auto song = std::make_shared<engine::ReadySong> (engine::makeReadySong (std::move (*read)));
        read.reset();
        return [this, song, file, stateAtStart, changedAtStart] { installOpenedSong (song, file, stateAtStart, changedAtStart); };
    });
}

void QuorNoteEditor::installOpenedSong (std::shared_ptr<engine::ReadySong> song, const juce::File& file, std::uint64_t stateAtStart,
                                        bool changedAtStart)
{
    // Work done on the song while the file loaded was not there when the user was asked.
    const bool editedMeanwhile = audioProcessor.isSongChangedSinceSaved()
                                 && (! changedAtStart || audioProcessor.getSongState() != stateAtStart);
    const auto install = [song, file] (QuorNoteEditor& editor) { editor.installOpenedSongNow (std::move (*song), file); };
    if (editedMeanwhile)
        replaceSongAfterAsking (install);
    else
        install (*this);
}

void QuorNoteEditor::installOpenedSongNow (engine::ReadySong&& song, const juce::File& file)
{
    // The processor installs the song (undo history emptied) as opened from the file, or keeps the
    // current one when memory runs out.
    juce::String error;
    if (! audioProcessor.installOpenedSong (std::move (song), file, error))
    {
        setStatusMessage ("Could not open that song: " + error);
        refocusPatternEditorAsync();
        return;
    }

    resetAfterSongChange();
    core::addRecentSong (file);
    refocusPatternEditorAsync();
}

void QuorNoteEditor::resetAfterSongChange()
{
    clearStatusMessage();

    // A file still loading was meant for the song that was replaced, and so was one that a song
    // being opened took the place of. A load started after the replacement (which the settings
    // poll may notice only later) was meant for the song now shown, and goes on.
    if (backgroundLoad != nullptr && runningLoadSong != audioProcessor.getSongIdentity())
    {
        const auto file = backgroundLoad->getFile();
        cancelBackgroundLoad();
        setStatusMessage (droppedForReplacedSong (runningLoadKind, file));
    }
    else if (droppedForNextSong.isNotEmpty())
    {
        setStatusMessage (std::exchange (droppedForNextSong, {}));
    }

    // The processor chose the new song's current instrument; note entry takes the same one.
    seenSongIdentity = audioProcessor.getSongIdentity();
    patternEditor.setCurrentInstrumentNumber (audioProcessor.getActiveInstrument() + 1);
    refreshInstrumentPanels();

    if (sequenceStrip != nullptr)
    {
        // An open value run, a copied pattern and a pending slot all named the old song.
        sequenceStrip->songReplaced();
        sequenceStrip->setCurrentSlot (0, true);
        sequenceStrip->clampScroll();
    }
    // A note held across the change would put its key-off into the new song's cells.
    patternEditor.clearHeldRecordNotes();

    const auto& song = audioProcessor.getSong();
    const int first = song.sequence.empty() ? 0 : song.sequence.front();
    patternEditor.setPatternIndex (juce::jlimit (0, juce::jmax (0, (int) song.patterns.size() - 1), first));
    // The new song is read from its start: the cursor on its first row, where a note typed lands.
    patternEditor.setTopRow (0);
    patternEditor.setCursorRow (0);
    patternEditor.clampCursor();
    patternEditor.scrollToCursor();
    patternEditor.repaint();
    patternEditor.refreshAfterSongChange();

    updateSongLength();
    repaint();
}

void QuorNoteEditor::refreshAfterInstrumentChange()
{
    // The edit went through the processor's door, which published the song and told the host of
    // its document; the host also learns that the processor's programs may differ.
    audioProcessor.updateHostDisplay();
    refreshInstrumentPanels();
    patternEditor.refreshAfterSongChange();
}

//============================================================================== modules
void QuorNoteEditor::showImportModuleDialog()
{
    showFileChooser (makeChooserRequest ("Import a module (.xm / .mod / .s3m / .it) or instrument (.xi)", {},
                                         "*.xm;*.mod;*.s3m;*.it;*.xi", openFile,
                                         [] (QuorNoteEditor& editor, const juce::File& chosen) { editor.moduleFileChosen (chosen); }));
}

void QuorNoteEditor::moduleFileChosen (const juce::File& chosen)
{
    if (chosen == juce::File())
    {
        refocusPatternEditorAsync();
        return;
    }

    // Whatever was chosen, a name typed without a module's extension too, goes where a drop of it
    // goes: the reader's gate refuses a folder, a device or a pipe and the status line says so.
    if (chosen.getFileExtension().toLowerCase() == ".xi")
        importXiInstrument (chosen);
    else
        importModule (chosen.getFullPathName());
}

void QuorNoteEditor::importModule (const juce::String& path)
{
    clearStatusMessage();

    // A dialog still open for an earlier import installs nothing once another is asked for.
    dropPendingImport();
    ++pendingImportId;

    const auto file = fileOf (path);
    if (file == juce::File())
    {
        setStatusMessage ("Could not import that module: " + namedRefusal (file, {}, fileNameOf (path)));
        refocusPatternEditorAsync();
        return;
    }

    startBackgroundLoad (file, LoadKind::module, [this, file, path] (formats::LoadWatch&) -> quornote::BackgroundLoad::Finish
    {
        const auto extension = quornote::lowerExtensionOf (path);
        juce::String whyNot;
        auto read = extension == ".mod" ? importModFile (file, &whyNot)
                  : extension == ".s3m" ? importS3mFile (file, &whyNot)
                  : extension == ".it"  ? importItFile (file, &whyNot)
                                        : importXmFile (file, &whyNot);
        if (! read)
            return [this, file, whyNot, path]
            {
                setStatusMessage ("Could not import that module: " + namedRefusal (file, whyNot, fileNameOf (path)));
                refocusPatternEditorAsync();
            };

        auto result = std::make_shared<ModuleImportResult> (std::move (*read));
        auto snapshot = std::make_shared<engine::SongSnapshot> (engine::buildSongSnapshot (result->song));
        return [this, file, result, snapshot] { showImportedModule (std::move (*result), std::move (*snapshot), file); };
    });
}

void QuorNoteEditor::showImportedModule (ModuleImportResult&& result, engine::SongSnapshot&& snapshot, const juce::File& file)
{
    const auto extension = quornote::lowerExtensionOf (file.getFullPathName());
    auto report = quornote::makeModuleImportReport (result, file,
                                                    audioProcessor.wrapperType == juce::AudioProcessor::wrapperType_Standalone);
    const auto style = result.song.moduleStyle;
    const auto model = result.song.amigaResampling;

    // The current song stays untouched until the user confirms in the dialog.
    pendingImportedSong = std::make_unique<engine::ReadySong> (engine::ReadySong { std::move (result.song), std::move (snapshot) });
    const auto importId = ++pendingImportId;

    juce::MessageManager::callAsync ([safe = SafeEditor (this), report = std::move (report), style, model,
                                      showAmiga = extension == ".mod", importId]() mutable
    {
        if (safe != nullptr)
            safe->showModuleImportNow (std::move (report), style, model, showAmiga, importId);
    });
}

void QuorNoteEditor::dropPendingImport()
{
    // A module's song can hold thousands of patterns and samples: it is freed off this thread.
    if (pendingImportedSong != nullptr)
        audioProcessor.getReleaser().release (std::move (pendingImportedSong));
}

void QuorNoteEditor::showModuleImportNow (ModuleImportReport report, core::ModuleStyle style, core::AmigaResampling model,
                                          bool showAmiga, std::uint64_t importId)
{
    auto modal = std::make_unique<quornote::ModuleImportModal> (
        std::move (report), style, model, showAmiga, findColour (QuorColourId::accent).getARGB(), fonts,
        [safe = SafeEditor (this), importId] (core::ModuleStyle chosenStyle, core::AmigaResampling chosenModel)
        {
            if (safe != nullptr)
                safe->installImportedSong (chosenStyle, chosenModel, importId);
        });

    // Only the slot's open dialog is ever released, so this release is that of this import.
    moduleImportModal.onReleased = [this, importId]
    {
        if (pendingImportId == importId)
            dropPendingImport();
        refocusPatternEditorAsync();
    };

    postKeyboardFocus (moduleImportModal.open (std::move (modal), content));
}

void QuorNoteEditor::installImportedSong (core::ModuleStyle style, core::AmigaResampling model, std::uint64_t importId)
{
    // A later import replaced this dialog's song: it installs nothing, not even the newer song.
    if (pendingImportedSong == nullptr || importId != pendingImportId)
        return;

    // The dialog releases its pending song when it closes; a question still open keeps its own.
    std::shared_ptr<engine::ReadySong> song = std::move (pendingImportedSong);
    song->song.moduleStyle = style;
    song->song.amigaResampling = model;
    replaceSongAfterAsking ([song] (QuorNoteEditor& editor) { editor.installImportedSongNow (std::move (*song)); });
}

void QuorNoteEditor::installImportedSongNow (engine::ReadySong&& song)
{
    try
    {
        // The module holds work no song file keeps yet, and "Save" must not overwrite the song that
        // was open before with it: it comes in unsaved and with no file.
        audioProcessor.importSong (std::move (song));
    }
    catch (const std::bad_alloc&)
    {
        setStatusMessage ("Not enough memory to import that module.");
        return;
    }

    resetAfterSongChange();
}

void QuorNoteEditor::importXiInstrument (const juce::File& file)
{
    startBackgroundLoad (file, LoadKind::instrument, [this, file] (formats::LoadWatch&) -> quornote::BackgroundLoad::Finish
    {
        juce::String whyNot;
        auto imported = importXiFile (file, &whyNot);
        if (! imported)
            return [this, file, whyNot]
            {
                setStatusMessage ("Could not import that .xi: " + namedRefusal (file, whyNot, file.getFileName()));
                refocusPatternEditorAsync();
            };

        auto instrument = std::make_shared<core::Instrument> (std::move (imported->instrument));
        return [this, instrument] { appendImportedInstrument (std::move (*instrument)); };
    });
}

void QuorNoteEditor::appendImportedInstrument (core::Instrument instrument)
{
    const auto& song = audioProcessor.getSong();
    if ((int) song.instruments.size() >= quornote::maxInstruments)
    {
        setStatusMessage ("The instrument list is full.");
        audioProcessor.getReleaser().release (std::move (instrument));
    }
    else if (audioProcessor.performBuilt ([&] (core::Song& target) { return std::make_unique<commands::AddBuiltInstrumentCommand> (target, std::move (instrument)); }))
    {
        audioProcessor.setActiveInstrument ((int) song.instruments.size() - 1);
        refreshAfterInstrumentChange();
    }
    refocusPatternEditorAsync();
}

//============================================================================== instrument files
void QuorNoteEditor::showImportInstrumentDialog()
{
    showFileChooser (makeChooserRequest ("Import instrument", {}, "*.quorinst", openFile,
                                         [] (QuorNoteEditor& editor, const juce::File& chosen) { editor.instrumentFileChosen (chosen); }));
}

void QuorNoteEditor::instrumentFileChosen (const juce::File& chosen)
{
    if (chosen == juce::File())
    {
        refocusPatternEditorAsync();
        return;
    }

    startBackgroundLoad (chosen, LoadKind::instrument, [this, chosen] (formats::LoadWatch&) -> quornote::BackgroundLoad::Finish
    {
        auto instrument = std::make_shared<core::Instrument>();
        juce::String error;
        if (! formats::loadInstrumentFile (chosen, *instrument, error))
            return [this, chosen, error]
            {
                setStatusMessage ("Could not import instrument: " + (error.isNotEmpty() ? error : chosen.getFileName()));
                refocusPatternEditorAsync();
            };

        return [this, instrument] { appendImportedInstrument (std::move (*instrument)); };
    });
}

void QuorNoteEditor::showExportInstrumentDialog()
{
    const auto& song = audioProcessor.getSong();
    const int active = audioProcessor.getActiveInstrument();
    if (const auto refusal = formats::instrumentExportRefusal (song, active); refusal.isNotEmpty())
    {
        setStatusMessage (refusal);
        return;
    }

    // The instrument as it is now is what gets written, whatever happens to its slot meanwhile.
    auto instrument = std::make_shared<const core::Instrument> (song.instruments[(size_t) active]);
    showFileChooser (makeChooserRequest ("Export instrument", {}, "*.quorinst", saveFile,
                                         [instrument] (QuorNoteEditor& editor, const juce::File& chosen)
                                         {
                                             ExportHost host (editor);
                                             formats::finishInstrumentExport (&host, *instrument, chosen);
                                         }));
}

//============================================================================== sample folders
void QuorNoteEditor::showLoadSampleFolderDialog()
{
    showFileChooser (makeChooserRequest ("Load a folder of samples", {}, {}, Browser::openMode | Browser::canSelectDirectories,
                                         [] (QuorNoteEditor& editor, const juce::File& chosen) { editor.sampleFolderChosen (chosen); }));
}

void QuorNoteEditor::sampleFolderChosen (const juce::File& chosen)
{
    if (chosen == juce::File())
        return;
    if (chosen.isDirectory())
    {
        loadSampleFolder (chosen);
        return;
    }

    // A path typed into the chooser may name anything: what is no folder is refused, saying what it is.
    const auto whyNot = formats::whyNotReadable (chosen, "a folder");
    setStatusMessage ("Could not load that folder: "
                      + (whyNot.isNotEmpty() ? whyNot : chosen.getFullPathName() + " is a file, not a folder."));
    refocusPatternEditorAsync();
}

void QuorNoteEditor::loadSampleFolder (const juce::File& folder)
{
    clearStatusMessage();

    const auto files = quornote::listAudioFilesInFolder (folder);
    bool kitFull = false;
    const int loaded = appendSampleFiles (files, kitFull);

    repaint();
    refocusPatternEditorAsync();
    reportFolderLoad (loaded, kitFull, files.isEmpty());
}

int QuorNoteEditor::appendSampleFiles (const juce::Array<juce::File>& files, bool& kitFull)
{
    int loaded = 0;
    kitFull = false;
    for (const auto& file : files)
    {
        if (file == juce::File())
            continue;
        if ((int) audioProcessor.getSong().instruments.size() >= quornote::maxInstruments)
        {
            kitFull = true;
            break;
        }
        // Only what became an instrument counts; an unreadable file says so itself.
        if (loadSampleFile (file, 1))
            ++loaded;
    }
    return loaded;
}

void QuorNoteEditor::reportFolderLoad (int loaded, bool kitFull, bool noAudioFiles)
{
    juce::String title, message;
    if (noAudioFiles)
    {
        title = "No samples found";
        message = "That folder has no audio files (.wav, .aif, .aiff, .flac, .ogg).";
    }
    else
    {
        title = "Folder loaded";
        message = juce::String (loaded) + (loaded == 1 ? " sample loaded" : " samples loaded") + ", one per slot.";
        if (kitFull)
            message << "\n\nThe kit is full (max " << quornote::maxInstruments << " slots) -- some files were not loaded.";
    }

    openModalAsync (title, message, false, {}, "OK", {}, false, [] (const juce::String&) {});
}

//============================================================================== deleting an instrument
void QuorNoteEditor::deleteInstrument (int index)
{
    const auto& song = audioProcessor.getSong();
    if (index < 0 || index >= (int) song.instruments.size())
        return;

    const int activeBefore = audioProcessor.getActiveInstrument();
    if (! audioProcessor.performBuilt ([&] (core::Song& target) { return std::make_unique<commands::DeleteInstrumentCommand> (target, index); }))
        return;

    // The instrument that was active stays active at its new index; deleting it selects the one before.
    const int shifted = activeBefore >= index ? activeBefore - 1 : activeBefore;
    const int next = shifted < 0 ? 0 : juce::jmin (shifted, juce::jmax ((int) song.instruments.size() - 1, 0));

    audioProcessor.setActiveInstrument (next);
    patternEditor.setCurrentInstrumentNumber (next + 1);
    refreshAfterInstrumentChange();
}
