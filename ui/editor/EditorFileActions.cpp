// The editor's file actions: the song-file rules (new, open and save of songs with the recent
// list, module and .xi imports through the import dialog, instrument files in and out) and what
// the editor asks of them, folders of samples, and the deletion of an instrument. Failures go to
// the status line, never to a dialog.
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
using LoadKind = quornote::BackgroundLoader::Kind;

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

/** A save chooser's request that asks about the file a save of the chosen name writes (`settle`
    gives it its extension) and refuses a device or the like, said as no `whatItIs`, before that. */
quornote::FileChooserRequest asSaveOf (quornote::FileChooserRequest request, const juce::String& whatItIs,
                                       juce::File (*settle) (const juce::File&))
{
    request.fileToWrite = settle;
    request.whyNotWritable = [whatItIs] (const juce::File& file) { return formats::whyNotWritable (file, whatItIs); };
    return request;
}

/** What a failed save says: the writer's reason, or the file's name when it gave none. */
juce::String couldNotSave (const juce::String& error, const juce::File& file)
{
    return "Could not save: " + (error.isNotEmpty() ? error : file.getFileName());
}
} // namespace

namespace quornote
{
using SafeRules = juce::WeakReference<EditorFileRules>;

EditorFileRules::EditorFileRules (Editor& e, QuorNoteAudioProcessor& p, BackgroundLoader& l)
    : editor (e), processor (p), loader (l)
{
}

EditorFileRules::~EditorFileRules()
{
    dropPendingImport();
    if (sessionSongWaiting != nullptr)
        processor.getReleaser().release (std::move (sessionSongWaiting));
}

//============================================================================== choosers
FileChooserRequest EditorFileRules::makeChooserRequest (const juce::String& title, const juce::File& initial,
                                                        const juce::String& filter, int chooserFlags,
                                                        std::function<void (EditorFileRules&, const juce::File&)> handler)
{
    FileChooserRequest request { title, initial, filter, chooserFlags, {} };
    request.onResult = [safe = SafeRules (this), handler = std::move (handler)] (const juce::Array<juce::File>& chosen)
    {
        if (auto* rules = safe.get())
            handler (*rules, chosen.isEmpty() ? juce::File() : chosen.getFirst());
    };
    return request;
}

//============================================================================== new, save, open
void EditorFileRules::confirmNewSong()
{
    // A new song put in place of the session's song still to come replaces that one too.
    const juce::String session = ! processor.isSessionSongToCome() ? juce::String()
                                 : processor.isSessionSongToComeInNoFile()
                                     ? " The last session's song has not come in yet: it is lost too, as no song file keeps it."
                                     : " The last session's song has not come in yet: the next start no longer brings it back "
                                       "(its file stays as it is).";
    editor.askToConfirm ("New song?",
                         "This clears the current song -- pattern, samples and settings -- and starts fresh. It can't be "
                         "undone, so save first if you want to keep your work." + session,
                         "New song",
                         [safe = SafeRules (this), asked = askingAboutAnotherSong()]
                         {
                             if (auto* rules = safe.get())
                                 rules->startNewSong();
                         });
}

void EditorFileRules::startNewSong()
{
    try
    {
        processor.newSong();
    }
    catch (const std::bad_alloc&)
    {
        // The old song, its file and its history are still in place.
        editor.setStatusMessage ("Not enough memory to start a new song.");
        editor.refocusPatternEditorAsync();
        return;
    }

    editor.resetAfterSongChange();
    editor.refocusPatternEditorAsync();
}

void EditorFileRules::saveSong()
{
    const auto file = processor.getSongFile();
    if (file == juce::File())
    {
        saveSongAs();
        return;
    }

    writeSongFile (file);
    editor.refocusPatternEditorAsync();
}

bool EditorFileRules::writeSongFile (const juce::File& file)
{
    // The song as it stands now is what gets written; the window goes on answering, and what is
    // done meanwhile leaves the song changed once it is written.
    std::shared_ptr<core::SongWrite> write;
    try
    {
        write = processor.prepareSongWrite();
    }
    catch (const std::bad_alloc&)
    {
        editor.setStatusMessage (couldNotSave ("Not enough memory to save this song.", file));
        return false;
    }

    return loader.start (file, LoadKind::songSave, [this, write, file] (formats::LoadWatch&) -> BackgroundLoad::Finish
    {
        juce::String error;
        if (! write->writeTo (file, error))
            return [this, file, error] { editor.setStatusMessage (couldNotSave (error, file)); };

        return [this, write, file]
        {
            processor.songWritten (*write, file);
            core::addRecentSong (file);
        };
    });
}

void EditorFileRules::saveSongAs()
{
    const auto& current = processor.getSongFile();
    auto request = makeChooserRequest ("Save the " + getProductName() + " song", current.existsAsFile() ? current : juce::File(),
                                       "*.quor", saveFile,
                                       [] (EditorFileRules& rules, const juce::File& chosen) { rules.saveSongAsChosen (chosen); });
    editor.showFileChooser (asSaveOf (std::move (request), "a song file", withSongFileExtension));
}

void EditorFileRules::saveSongAsChosen (const juce::File& chosen)
{
    if (chosen != juce::File())
    {
        writeSongFile (withSongFileExtension (chosen));
    }

    editor.refocusPatternEditorAsync();
}

void EditorFileRules::showOpenSongDialog()
{
    const auto& current = processor.getSongFile();
    editor.showFileChooser (makeChooserRequest ("Open a " + getProductName() + " song",
                                                current.existsAsFile() ? current.getParentDirectory() : juce::File(),
                                                "*.quor", openFile,
                                                [] (EditorFileRules& rules, const juce::File& chosen)
                                                {
                                                    if (chosen == juce::File())
                                                        rules.editor.refocusPatternEditorAsync();
                                                    else
                                                        rules.openSong (chosen.getFullPathName());
                                                }));
}

bool EditorFileRules::refuseUnreadableSong (const juce::File& file, const juce::String& path)
{
    // A folder, a device or a pipe is there, but no song file: it is named for what it is. Nothing
    // is opened to find out, so a pipe nobody writes into never holds the window.
    const auto kind = formats::kindOfFile (file);
    if (kind == formats::FileKind::regular)
        return false;

    editor.setStatusMessage (kind == formats::FileKind::missing ? "That song file is missing: " + fileNameOf (path)
                                                                 : "Could not open that song: " + formats::whyNotReadable (file, "a song file"));
    editor.refocusPatternEditorAsync();
    return true;
}

void EditorFileRules::openSong (const juce::String& path)
{
    const auto file = fileOf (path);
    if (refuseUnreadableSong (file, path))
        return;

    replaceSongAfterAsking ([file] (EditorFileRules& rules) { rules.openSongNow (file); });
}

juce::String EditorFileRules::replaceQuestion (Incoming incoming) const
{
    const bool changed = processor.isSongChangedSinceSaved();
    // The session's song, until it comes in, is the song the session keeps, whatever stands in for
    // it meanwhile: a song put in its place is asked for, naming it, and so is work done on the
    // song standing in, which its arrival would replace.
    if (incoming == Incoming::sessionSong)
    {
        if (! changed)
            return {};
        return "The last session's song has come in, and the song shown has changes made since the start that are "
               "not saved. Replace song puts the last session's song in their place: those changes are lost. Cancel "
               "keeps the song shown; the last session's song then stays in the session, and the next start "
               "brings it back (the song shown is kept beside it as a song file when QuorStation quits).";
    }

    if (processor.isSessionSongToCome())
    {
        const juce::String lost = processor.isSessionSongToComeInNoFile()
                                      ? "the last session's song, which no song file keeps, is lost"
                                      : "the next start no longer brings the last session's song back (its file stays as it is)";
        // Its read may have been cancelled, or its arrival declined: then it comes at the next start.
        const juce::String kept = isSessionSongComingIn() ? " Cancel keeps the last session's song coming in."
                                                          : " Cancel keeps the last session's song in the session: the next start brings it back.";
        return "The last session's song has not come in yet" + juce::String (changed ? ", and the song shown has changes that are not saved." : ".")
               + " Replace song opens this one in its place: " + lost + (changed ? ", and so are those changes." : ".") + kept;
    }

    if (! changed)
        return {};
    // A module just imported holds no work done here: what is true of it is that no song file
    // keeps it.
    const juce::String what = processor.isSongAnUntouchedImport() ? "The imported module is not saved as a song."
                                                                  : "The current song has changes that are not saved.";
    return what + " This replaces it -- pattern, samples and settings -- and it can't be undone, so save first if you "
                  "want to keep your work.";
}

void EditorFileRules::replaceSongAfterAsking (std::function<void (EditorFileRules&)> replace, Incoming incoming)
{
    // Until the question is answered, another song is on its way: the session's song, should it be
    // read meanwhile, waits for the answer.
    const auto asked = incoming == Incoming::otherSong ? askingAboutAnotherSong() : nullptr;

    // A save under way is let finish first: the question is asked only of work it did not save.
    if (loader.isSaving())
    {
        loader.whenWritesEnd ([safe = SafeRules (this), replace = std::move (replace), incoming, asked]
        {
            if (auto* rules = safe.get())
                rules->replaceSongAfterAsking (replace, incoming);
        });
        return;
    }

    const auto question = replaceQuestion (incoming);
    if (question.isEmpty())
    {
        replace (*this);
        return;
    }

    editor.askToConfirm ("Replace song?", question, "Replace song",
                         [safe = SafeRules (this), replace = std::move (replace), asked]
                         {
                             if (auto* rules = safe.get())
                                 replace (*rules);
                         });
}

void EditorFileRules::openSongNow (const juce::File& file)
{
    // The file may have gone, or been replaced, while the question was open.
    if (refuseUnreadableSong (file, file.getFullPathName()))
        return;

    // The question before the load covered the song as it stands now.
    const auto stateAtStart = processor.getSongState();
    const bool changedAtStart = processor.isSongChangedSinceSaved();
    loader.start (file, LoadKind::song, [this, file, stateAtStart, changedAtStart] (formats::LoadWatch&) -> BackgroundLoad::Finish
    {
        // The file stands for the song's bytes while it stays as it was read.
        const auto stamp = core::FileStamp::withContentsOf (file);
        juce::String error, whatWasMissing;
        auto read = formats::loadSongFile (file, error, &whatWasMissing);
        if (read == nullptr)
            return [this, file, error]
            {
                // The current song stays. A module is no song file, but the menu has the way in for it.
                const auto hint = isModuleExtension (lowerExtensionOf (file.getFullPathName()))
                                      ? " Modules come in through Menu -> " + juce::String (importModuleMenuItem)
                                      : juce::String();
                editor.setStatusMessage ("Could not open that song: " + (error.isNotEmpty() ? error : file.getFileName()) + hint);
                editor.refocusPatternEditorAsync();
            };

        // The snapshot the audio thread renders is built here too: installing copies nothing.
        auto song = std::make_shared<engine::ReadySong> (engine::makeReadySong (std::move (*read)));
        read.reset();
        // The file stands for the song even when it lacks entries, as for the session's song: a
        // session names it instead of carrying the song written anew, its samples silent without
        // a word, and each start that reads it names what it lacks again.
        const auto readStamp = core::FileStamp::of (file) == stamp ? stamp : core::FileStamp {};
        return [this, song, file, stateAtStart, changedAtStart, readStamp, whatWasMissing]
        {
            installOpenedSong (song, file, readStamp, stateAtStart, changedAtStart, whatWasMissing);
        };
    });
}

void EditorFileRules::installOpenedSong (std::shared_ptr<engine::ReadySong> song, const juce::File& file, const core::FileStamp& stamp,
                                         std::uint64_t stateAtStart, bool changedAtStart, const juce::String& whatWasMissing)
{
    // Work done on the song while the file loaded was not there when the user was asked.
    const bool editedMeanwhile = processor.isSongChangedSinceSaved()
                                 && (! changedAtStart || processor.getSongState() != stateAtStart);
    const auto install = [song, file, stamp, whatWasMissing] (EditorFileRules& rules)
    {
        rules.installOpenedSongNow (std::move (*song), file, stamp, whatWasMissing);
    };
    if (editedMeanwhile)
        replaceSongAfterAsking (install);
    else
        install (*this);
}

void EditorFileRules::installOpenedSongNow (engine::ReadySong&& song, const juce::File& file, const core::FileStamp& stamp,
                                           const juce::String& whatWasMissing)
{
    // The processor installs the song (undo history emptied) as opened from the file, or keeps the
    // current one when memory runs out.
    juce::String error;
    if (! processor.installOpenedSong (std::move (song), file, error, stamp))
    {
        editor.setStatusMessage ("Could not open that song: " + error);
        editor.refocusPatternEditorAsync();
        return;
    }

    editor.resetAfterSongChange();
    core::addRecentSong (file);
    // The song is open, without what its file lacked: the user learns what that was.
    if (whatWasMissing.isNotEmpty())
        editor.setStatusMessage (whatWasMissing);
    editor.refocusPatternEditorAsync();
}

//============================================================================== modules
void EditorFileRules::showImportModuleDialog()
{
    editor.showFileChooser (makeChooserRequest ("Import a module (.xm / .mod / .s3m / .it) or instrument (.xi)", {},
                                                "*.xm;*.mod;*.s3m;*.it;*.xi", openFile,
                                                [] (EditorFileRules& rules, const juce::File& chosen) { rules.moduleFileChosen (chosen); }));
}

void EditorFileRules::moduleFileChosen (const juce::File& chosen)
{
    if (chosen == juce::File())
    {
        editor.refocusPatternEditorAsync();
        return;
    }

    // Whatever was chosen, a name typed without a module's extension too, goes where a drop of it
    // goes: the reader's gate refuses a folder, a device or a pipe and the status line says so.
    if (chosen.getFileExtension().toLowerCase() == ".xi")
        importXiInstrument (chosen);
    else
        importModule (chosen.getFullPathName());
}

void EditorFileRules::importModule (const juce::String& path)
{
    editor.setStatusMessage ({});

    // A dialog still open for an earlier import installs nothing once another is asked for.
    dropPendingImport();
    ++pendingImportId;

    const auto file = fileOf (path);
    if (file == juce::File())
    {
        editor.setStatusMessage ("Could not import that module: " + namedRefusal (file, {}, fileNameOf (path)));
        editor.refocusPatternEditorAsync();
        return;
    }

    loader.start (file, LoadKind::module, [this, file, path] (formats::LoadWatch&) -> BackgroundLoad::Finish
    {
        const auto extension = lowerExtensionOf (path);
        juce::String whyNot;
        auto read = extension == ".mod" ? importModFile (file, &whyNot)
                  : extension == ".s3m" ? importS3mFile (file, &whyNot)
                  : extension == ".it"  ? importItFile (file, &whyNot)
                                        : importXmFile (file, &whyNot);
        if (! read)
            return [this, file, whyNot, path]
            {
                editor.setStatusMessage ("Could not import that module: " + namedRefusal (file, whyNot, fileNameOf (path)));
                editor.refocusPatternEditorAsync();
            };

        auto result = std::make_shared<ModuleImportResult> (std::move (*read));
        auto snapshot = std::make_shared<engine::SongSnapshot> (engine::buildSongSnapshot (result->song));
        return [this, file, result, snapshot] { showImportedModule (std::move (*result), std::move (*snapshot), file); };
    });
}

void EditorFileRules::showImportedModule (ModuleImportResult&& result, engine::SongSnapshot&& snapshot, const juce::File& file)
{
    const auto extension = lowerExtensionOf (file.getFullPathName());
    auto report = makeModuleImportReport (result, file, processor.wrapperType == juce::AudioProcessor::wrapperType_Standalone);
    const auto style = result.song.moduleStyle;
    const auto model = result.song.amigaResampling;

    // The current song stays untouched until the user confirms in the dialog.
    editor.pendingImportedSong() = std::make_unique<engine::ReadySong> (engine::ReadySong { std::move (result.song), std::move (snapshot) });
    const auto importId = ++pendingImportId;

    juce::MessageManager::callAsync ([safe = SafeRules (this), report = std::move (report), style, model,
                                      showAmiga = extension == ".mod", importId]() mutable
    {
        auto* rules = safe.get();
        if (rules == nullptr)
            return;

        rules->editor.showModuleImport (std::move (report), style, model, showAmiga,
            [safe, importId] (core::ModuleStyle chosenStyle, core::AmigaResampling chosenModel)
            {
                if (auto* r = safe.get())
                    r->installImportedSong (chosenStyle, chosenModel, importId);
            },
            // Only the slot's open dialog is ever released, so this release is that of this import.
            [safe, importId]
            {
                if (auto* r = safe.get())
                {
                    if (r->pendingImportId == importId)
                        r->dropPendingImport();
                    r->editor.refocusPatternEditorAsync();
                    r->sessionSongMayComeIn();
                }
            });
    });
}

void EditorFileRules::dropPendingImport()
{
    // A module's song can hold thousands of patterns and samples: it is freed off this thread.
    if (auto& pending = editor.pendingImportedSong(); pending != nullptr)
        processor.getReleaser().release (std::move (pending));
}

//============================================================================== the session's song, coming in
bool EditorFileRules::isAnotherSongOnItsWay()
{
    return loader.isRunning (LoadKind::song) || loader.isRunning (LoadKind::module) || editor.pendingImportedSong() != nullptr
           || songsAskedAbout > 0;
}

bool EditorFileRules::isSessionSongComingIn() const
{
    return loader.isRunning (LoadKind::sessionSong) || sessionSongWaiting != nullptr;
}

std::shared_ptr<void> EditorFileRules::askingAboutAnotherSong()
{
    ++songsAskedAbout;
    // Let go of as the question's dialog is freed, in the middle of its slot's work: the count goes
    // down, and the session's song looks again, on a later turn.
    return { nullptr, [safe = SafeRules (this)] (void*)
    {
        juce::MessageManager::callAsync ([safe]
        {
            if (auto* rules = safe.get())
            {
                --rules->songsAskedAbout;
                rules->sessionSongMayComeIn();
            }
        });
    } };
}

void EditorFileRules::letSessionSongIn (std::function<bool()> awaited, std::function<bool (juce::String&)> install,
                                        const juce::String& whatWasMissing)
{
    auto arrival = [awaited, install, whatWasMissing] (EditorFileRules& rules)
    {
        // Another song put in its place meanwhile was chosen, asked first.
        if (! awaited())
            return;

        // Work begun meanwhile on the song the window showed is asked for, naming the song that
        // comes: it is neither dropped nor lost without a word.
        rules.replaceSongAfterAsking ([awaited, install, whatWasMissing] (EditorFileRules& r)
        {
            juce::String why;
            if (! awaited())
                return;
            if (! install (why))
            {
                r.editor.setStatusMessage ("Could not open the session's song: " + why);
                return;
            }
            r.editor.resetAfterSongChange();
            if (whatWasMissing.isNotEmpty())
                r.editor.setStatusMessage (whatWasMissing);
        }, Incoming::sessionSong);
    };

    if (sessionSongWaiting != nullptr)
        processor.getReleaser().release (std::move (sessionSongWaiting));
    sessionSongWaiting = std::move (arrival);
    sessionSongMayComeIn();
}

void EditorFileRules::sessionSongMayComeIn()
{
    if (sessionSongWaiting == nullptr)
        return;
    if (isAnotherSongOnItsWay())
    {
        // The end of a read is heard of here; the import dialog's release and the question's answer
        // look again themselves.
        if (loader.isRunning (LoadKind::song) || loader.isRunning (LoadKind::module))
            loader.whenSongReadsEnd ([safe = SafeRules (this)]
            {
                if (auto* rules = safe.get())
                    rules->sessionSongMayComeIn();
            });
        return;
    }

    auto arrival = std::exchange (sessionSongWaiting, nullptr);
    arrival (*this);
    // What it did not take (the song, when another came in its place) is freed off this thread.
    processor.getReleaser().release (std::move (arrival));
}

void EditorFileRules::installImportedSong (core::ModuleStyle style, core::AmigaResampling model, std::uint64_t importId)
{
    // A later import replaced this dialog's song: it installs nothing, not even the newer song.
    auto& pending = editor.pendingImportedSong();
    if (pending == nullptr || importId != pendingImportId)
        return;

    // The dialog releases its pending song when it closes; a question still open keeps its own.
    std::shared_ptr<engine::ReadySong> song = std::move (pending);
    song->song.moduleStyle = style;
    song->song.amigaResampling = model;
    replaceSongAfterAsking ([song] (EditorFileRules& rules) { rules.installImportedSongNow (std::move (*song)); });
}

void EditorFileRules::installImportedSongNow (engine::ReadySong&& song)
{
    try
    {
        // The module holds work no song file keeps yet, and "Save" must not overwrite the song that
        // was open before with it: it comes in unsaved and with no file.
        processor.importSong (std::move (song));
    }
    catch (const std::bad_alloc&)
    {
        editor.setStatusMessage ("Not enough memory to import that module.");
        return;
    }

    editor.resetAfterSongChange();
}

void EditorFileRules::importXiInstrument (const juce::File& file)
{
    loader.start (file, LoadKind::instrument, [this, file] (formats::LoadWatch&) -> BackgroundLoad::Finish
    {
        juce::String whyNot;
        auto imported = importXiFile (file, &whyNot);
        if (! imported)
            return [this, file, whyNot]
            {
                editor.setStatusMessage ("Could not import that .xi: " + namedRefusal (file, whyNot, file.getFileName()));
                editor.refocusPatternEditorAsync();
            };

        auto instrument = std::make_shared<core::Instrument> (std::move (imported->instrument));
        return [this, instrument] { appendImportedInstrument (std::move (*instrument)); };
    });
}

void EditorFileRules::appendImportedInstrument (core::Instrument instrument, const juce::String& whatWasMissing)
{
    const auto& song = processor.getSong();
    if ((int) song.instruments.size() >= maxInstruments)
    {
        editor.setStatusMessage ("The instrument list is full.");
        processor.getReleaser().release (std::move (instrument));
    }
    else if (processor.performBuilt ([&] (core::Song& target) { return std::make_unique<commands::AddBuiltInstrumentCommand> (target, std::move (instrument)); }))
    {
        processor.setActiveInstrument ((int) song.instruments.size() - 1);
        editor.refreshAfterInstrumentChange();
        if (whatWasMissing.isNotEmpty())
            editor.setStatusMessage (whatWasMissing);
    }
    editor.refocusPatternEditorAsync();
}

//============================================================================== instrument files
void EditorFileRules::showImportInstrumentDialog()
{
    editor.showFileChooser (makeChooserRequest ("Import instrument", {}, "*.quorinst", openFile,
                                                [] (EditorFileRules& rules, const juce::File& chosen) { rules.instrumentFileChosen (chosen); }));
}

void EditorFileRules::instrumentFileChosen (const juce::File& chosen)
{
    if (chosen == juce::File())
    {
        editor.refocusPatternEditorAsync();
        return;
    }

    loader.start (chosen, LoadKind::instrument, [this, chosen] (formats::LoadWatch&) -> BackgroundLoad::Finish
    {
        auto instrument = std::make_shared<core::Instrument>();
        juce::String error, whatWasMissing;
        if (! formats::loadInstrumentFile (chosen, *instrument, error, &whatWasMissing))
            return [this, chosen, error]
            {
                editor.setStatusMessage ("Could not import instrument: " + (error.isNotEmpty() ? error : chosen.getFileName()));
                editor.refocusPatternEditorAsync();
            };

        return [this, instrument, whatWasMissing] { appendImportedInstrument (std::move (*instrument), whatWasMissing); };
    });
}

void EditorFileRules::showExportInstrumentDialog()
{
    const auto& song = processor.getSong();
    const int active = processor.getActiveInstrument();
    if (const auto refusal = formats::instrumentExportRefusal (song, active); refusal.isNotEmpty())
    {
        editor.setStatusMessage (refusal);
        return;
    }

    // The instrument as it is now is what gets written, whatever happens to its slot meanwhile.
    auto instrument = std::make_shared<const core::Instrument> (song.instruments[(size_t) active]);
    auto request = makeChooserRequest ("Export instrument", {}, "*.quorinst", saveFile,
                                       [instrument] (EditorFileRules& rules, const juce::File& chosen)
                                       {
                                           rules.exportInstrument (instrument, chosen);
                                       });
    editor.showFileChooser (asSaveOf (std::move (request), "an instrument file", formats::withInstrumentFileExtension));
}

void EditorFileRules::exportInstrument (std::shared_ptr<const core::Instrument> instrument, const juce::File& chosen)
{
    if (chosen != juce::File())
    {
        const auto target = formats::withInstrumentFileExtension (chosen);
        loader.start (target, LoadKind::instrumentSave, [this, instrument, target] (formats::LoadWatch&) -> BackgroundLoad::Finish
        {
            juce::String error;
            if (formats::saveInstrumentFile (*instrument, target, error))
                return [] {};
            return [this, error, target] { editor.setStatusMessage (formats::instrumentExportFailure (error, target)); };
        });
    }

    editor.refocusPatternEditorAsync();
}

void EditorFileRules::loadSessionSong()
{
    const auto file = processor.getSessionSongFile();
    if (file == juce::File())
        return;

    if (! file.existsAsFile())
    {
        editor.setStatusMessage ("The session's song file is missing: " + file.getFullPathName());
        return;
    }

    loader.start (file, LoadKind::sessionSong, [this, file] (formats::LoadWatch&) -> BackgroundLoad::Finish
    {
        const auto stamp = core::FileStamp::withContentsOf (file);
        juce::String error, whatWasMissing;
        auto read = formats::loadSongFile (file, error, &whatWasMissing);
        if (read == nullptr)
            return [this, file, error]
            {
                editor.setStatusMessage ("Could not open the session's song: " + (error.isNotEmpty() ? error : file.getFileName()));
            };

        auto song = std::make_shared<engine::ReadySong> (engine::makeReadySong (std::move (*read)));
        read.reset();
        // The file stands for the song even when it lacks entries, as when a host restores the
        // session: the session goes on naming it, and the next start names what it lacks again
        // instead of restoring the song written anew, its samples silent without a word.
        const auto readStamp = core::FileStamp::of (file) == stamp ? stamp : core::FileStamp {};
        return [this, song, file, readStamp, whatWasMissing]
        {
            letSessionSongIn ([this, file] { return processor.isSessionSongAwaited (file); },
                              [this, song, file, readStamp] (juce::String& why)
                              {
                                  return processor.installSessionSong (std::move (*song), file, readStamp, why);
                              },
                              whatWasMissing);
        };
    });
}

void EditorFileRules::loadSessionSongBytes (const juce::File& settingsFile, SessionSongBytes songBytes)
{
    if (! processor.isSessionSongAwaited())
        return;

    loader.start (settingsFile, LoadKind::sessionSong, [this, songBytes] (formats::LoadWatch& watch) -> BackgroundLoad::Finish
    {
        auto bytes = std::make_shared<juce::MemoryBlock>();
        juce::String error, whatWasMissing;
        std::shared_ptr<engine::ReadySong> song;
        juce::String fingerprint;
        try
        {
            if (songBytes (watch, *bytes, error))
            {
                if (auto read = formats::readSongFromMemory (bytes->getData(), bytes->getSize(), error, &whatWasMissing))
                {
                    fingerprint = core::songFingerprint (bytes->getData(), bytes->getSize());
                    song = std::make_shared<engine::ReadySong> (engine::makeReadySong (std::move (*read)));
                }
            }
        }
        catch (const std::bad_alloc&)
        {
            song.reset();
            error = "not enough memory";
        }

        if (song == nullptr)
        {
            if (watch.wasCancelled())
                return [] {};
            return [this, error]
            {
                editor.setStatusMessage ("Could not open the session's song: " + (error.isNotEmpty() ? error : juce::String ("it is damaged")));
            };
        }

        std::shared_ptr<const juce::MemoryBlock> kept = std::move (bytes);
        return [this, song, kept, fingerprint, whatWasMissing]
        {
            letSessionSongIn ([this] { return processor.isSessionSongAwaited(); },
                              [this, song, kept, fingerprint] (juce::String& why)
                              {
                                  return processor.installSessionSongBytes (std::move (*song), kept, fingerprint, why);
                              },
                              whatWasMissing);
        };
    });
}
} // namespace quornote

//============================================================================== what the file rules ask of the editor
void QuorNoteEditor::FileRulesEditor::setStatusMessage (const juce::String& message) { editor.setStatusMessage (message); }
void QuorNoteEditor::FileRulesEditor::refocusPatternEditorAsync()                   { editor.refocusPatternEditorAsync(); }
void QuorNoteEditor::FileRulesEditor::showFileChooser (FileChooserRequest request)  { editor.showFileChooser (std::move (request)); }
void QuorNoteEditor::FileRulesEditor::resetAfterSongChange()                        { editor.resetAfterSongChange(); }
void QuorNoteEditor::FileRulesEditor::refreshAfterInstrumentChange()                { editor.refreshAfterInstrumentChange(); }
std::unique_ptr<engine::ReadySong>& QuorNoteEditor::FileRulesEditor::pendingImportedSong() { return editor.pendingImportedSong; }

void QuorNoteEditor::FileRulesEditor::askToConfirm (const juce::String& title, const juce::String& message,
                                                    const juce::String& confirmText, std::function<void()> onConfirm)
{
    editor.openModalAsync (title, message, false, {}, confirmText, "Cancel", true,
                           [onConfirm = std::move (onConfirm)] (const juce::String&) { onConfirm(); });
}

void QuorNoteEditor::FileRulesEditor::showModuleImport (ModuleImportReport report, core::ModuleStyle style,
                                                        core::AmigaResampling model, bool showAmiga,
                                                        std::function<void (core::ModuleStyle, core::AmigaResampling)> onImport,
                                                        std::function<void()> onReleased)
{
    auto modal = std::make_unique<quornote::ModuleImportModal> (std::move (report), style, model, showAmiga,
                                                                editor.findColour (QuorColourId::accent).getARGB(), editor.fonts,
                                                                std::move (onImport));
    editor.dialogs.moduleImportModal().onReleased = std::move (onReleased);
    postKeyboardFocus (editor.dialogs.moduleImportModal().open (std::move (modal), editor.content));
}

//============================================================================== the song-file rules' entries
void QuorNoteEditor::confirmNewSong()                            { fileRules.confirmNewSong(); }
void QuorNoteEditor::saveSong()                                  { fileRules.saveSong(); }
void QuorNoteEditor::saveSongAs()                                { fileRules.saveSongAs(); }
void QuorNoteEditor::showOpenSongDialog()                        { fileRules.showOpenSongDialog(); }
void QuorNoteEditor::openSong (const juce::String& path)         { fileRules.openSong (path); }
void QuorNoteEditor::showImportModuleDialog()                    { fileRules.showImportModuleDialog(); }
void QuorNoteEditor::importModule (const juce::String& path)     { fileRules.importModule (path); }
void QuorNoteEditor::showImportInstrumentDialog()                { fileRules.showImportInstrumentDialog(); }
void QuorNoteEditor::showExportInstrumentDialog()                { fileRules.showExportInstrumentDialog(); }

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

//============================================================================== after the song changed
void QuorNoteEditor::resetAfterSongChange()
{
    clearStatusMessage();

    // A load meant for the song that went stops, and says so.
    backgroundLoader.songReplaced();

    // The processor chose the new song's current instrument, which note entry reads there too.
    seenSongIdentity = audioProcessor.getSongIdentity();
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
    // A block marked in the song that went would reach into the new one's cells.
    patternEditor.dropSelection();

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

    auto contents = quornote::listFolderForLoad (folder);
    refocusPatternEditorAsync();

    // The report comes once the last file is in, large ones too, counts what became a slot and
    // names what did not, the folder's other files too.
    appendSampleFiles (contents.audioFiles, [this, noAudioFiles = contents.audioFiles.isEmpty()] (const SoundFilesLoaded& done)
    {
        repaint();
        // Another song came in meanwhile: what the folder brought went with the song it was for,
        // and the status line says so.
        if (! done.songReplaced)
            reportSoundFolder (done, noAudioFiles, false);
        else
            tellSoundFilesLoaded (done);
    }, std::move (contents.notTaken));
}

void QuorNoteEditor::appendSampleFiles (const juce::Array<juce::File>& files, std::function<void (const SoundFilesLoaded&)> whenDone,
                                        std::vector<quornote::SoundFileProblem> notTaken)
{
    std::vector<SoundFileAim> aims;
    for (const auto& file : files)
        aims.push_back ({ file, SampleLoadMode::append, -1 });
    loadSoundFiles (std::move (aims), std::move (whenDone), std::move (notTaken));
}

void QuorNoteEditor::reportFolderLoad (int loaded, bool kitFull, bool noAudioFiles)
{
    const auto report = quornote::makeFolderReport (loaded, kitFull, noAudioFiles, false);
    openModalAsync (report.title, report.message, false, {}, "OK", {}, false, [] (const juce::String&) {});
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
    refreshAfterInstrumentChange();
}
