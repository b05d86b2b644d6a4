// The main menu behind the chrome bar's menu button, and the two dialogs it opens directly: the
// audio export and QuorStation's audio settings.
#include "QuorNoteEditor.h"

#include "core/RecentSongs.h"
#include "platform/Platform.h"
#include "ui/editor/EditorFileRules.h"

namespace QuorColourId = quornote::QuorColourId;

namespace
{
// Ids shared by the menu builder and its result handler. A recent song at index i takes 100 + i,
// so index 2 is 102; indexes up to 98 stay below clearRecentId at 199, which the handler matches
// first. None is 0, because JUCE reports 0 for a menu closed without a choice.
enum MenuId
{
    saveId = 1, saveAsId = 2, openId = 3, exportAudioId = 4, exportInstrumentId = 5, importModuleId = 6,
    importSampleId = 7, importInstrumentId = 8, newId = 9, settingsId = 10, helpId = 11, audioSettingsId = 12,
    paletteId = 13, firstRecentId = 100, clearRecentId = 199, noRecentId = 998, authenticId = 300, smoothId = 301
};
} // namespace

//============================================================================== main menu
juce::PopupMenu QuorNoteEditor::buildMainMenu (const juce::StringArray& recentPaths, core::ModuleStyle style,
                                               bool withAudioSettings)
{
    // The menu is built from the arguments alone. A recent song's id carries its index in
    // recentPaths, so the list given here and the one given to the result handler must have the
    // same entries in the same order.
    juce::PopupMenu recent;
    if (recentPaths.isEmpty())
    {
        // Disabled, so it cannot be chosen and noRecentId needs no case in the handler.
        recent.addItem (noRecentId, "(No recent songs)", false);
    }
    else
    {
        // Names only: two songs of one name in different folders show alike and open their own paths.
        for (int i = 0; i < recentPaths.size(); ++i)
            recent.addItem (firstRecentId + i, juce::File::isAbsolutePath (recentPaths[i]) ? juce::File (recentPaths[i]).getFileName()
                                                                                          : recentPaths[i]);
        recent.addSeparator();
        recent.addItem (clearRecentId, "Clear recent");
    }

    // The tick follows the style passed in, so the menu has to be rebuilt each time it is shown to
    // stay right after a change of style.
    juce::PopupMenu styles;
    styles.addItem (authenticId, "Authentic (original tracker)", true, style == core::ModuleStyle::Authentic);
    styles.addItem (smoothId, "Quor (smooth)", true, style == core::ModuleStyle::Quor);

    juce::PopupMenu menu;
    menu.addItem (newId, "New");
    menu.addSeparator();
    menu.addItem (saveId, "Save");
    menu.addItem (saveAsId, "Save As...");
    menu.addItem (openId, "Open...");
    // With no recent songs the submenu itself is disabled too.
    menu.addSubMenu ("Open Recent", recent, ! recentPaths.isEmpty());
    menu.addSeparator();
    menu.addItem (exportAudioId, "Export audio...");
    menu.addItem (exportInstrumentId, "Export instrument (.quorinst)...");
    menu.addSeparator();
    menu.addItem (importModuleId, quornote::importModuleMenuItem);
    menu.addItem (importSampleId, quornote::importSampleMenuItem);
    menu.addItem (importInstrumentId, "Import instrument (.quorinst)...");
    menu.addSeparator();
    menu.addSubMenu ("Playback style", styles, true);
    menu.addSeparator();
    // showMainMenu passes true only when the editor has a device manager, which the audio settings
    // dialog needs.
    if (withAudioSettings)
        menu.addItem (audioSettingsId, "Audio settings...");
    menu.addItem (paletteId, "Command palette...");
    menu.addItem (settingsId, "Settings...");
    menu.addItem (helpId, "Help...");
    return menu;
}

void QuorNoteEditor::showMainMenu()
{
    // One load of the list feeds both the menu and the handler. Loading it again when an item is
    // picked could shift the indexes and open a different song from the one clicked.
    const auto recent = core::loadRecentSongs();
    auto menu = buildMainMenu (recent, audioProcessor.getSong().moduleStyle, deviceManager != nullptr);

    // Under the menu button's left edge.
    const auto& button = chromeBar.menuButton;
    const auto position = button.localPointToGlobal (juce::Point<int> (0, button.getHeight()));
    quornote::showStyledPopupMenu (&chromeBar, menuLookAndFeel, std::move (menu), position, makeMainMenuHandler (recent),
                                   getMainMenuScale());
}

// Multiplies the editor's own scale by the zoom: a component scale of 1.25 at a zoom of 1.5 gives
// 1.875.
float QuorNoteEditor::getMainMenuScale() const
{
    // As large as the user zoom makes everything else.
    return juce::Component::getApproximateScaleFactorForComponent (this) * userZoom;
}

// The handler keeps its own copy of the paths, since it runs after showMainMenu has returned and
// its local list is gone. If the editor has been deleted by then, the choice is dropped.
std::function<void (int)> QuorNoteEditor::makeMainMenuHandler (juce::StringArray recentPaths)
{
    return [safe = juce::Component::SafePointer<QuorNoteEditor> (this), recentPaths = std::move (recentPaths)] (int id)
    {
        if (safe != nullptr)
            safe->handleMainMenuResult (id, recentPaths);
    };
}

// Maps a chosen id to its action. The fixed ids are matched first, and what remains is tried as a
// recent song; an id outside that range, such as the 0 of a dismissed menu, does nothing.
void QuorNoteEditor::handleMainMenuResult (int id, const juce::StringArray& recentPaths)
{
    switch (id)
    {
        case newId:              confirmNewSong(); return;
        case saveId:             saveSong(); return;
        case saveAsId:           saveSongAs(); return;
        case openId:             showOpenSongDialog(); return;
        case exportAudioId:      showExportAudioDialog(); return;
        case exportInstrumentId: showExportInstrumentDialog(); return;
        case importModuleId:     showImportModuleDialog(); return;
        case importSampleId:     chooseSamplesToImport(); return;
        case importInstrumentId: showImportInstrumentDialog(); return;
        case paletteId:          postCommandPalette (false); return;
        case clearRecentId:      core::clearRecentSongs(); return;

        case audioSettingsId:
            if (deviceManager != nullptr)
                showAudioSettings();
            return;

        // Both items open the same panel and differ only in the argument: 1 for Settings, 0 for
        // Help.
        case settingsId:
        case helpId:
            showHelpPanel (id == settingsId ? 1 : 0);
            return;

        case authenticId:
        case smoothId:
        {
            // Not an undoable edit: it reaches the audio with the published song and is saved with it.
            audioProcessor.setModuleStyle (id == authenticId ? core::ModuleStyle::Authentic : core::ModuleStyle::Quor);
            return;
        }

        default:
            // The upper bound comes from the list the menu was built with. With three paths, 100
            // to 102 open indexes 0 to 2, and 103 is ignored.
            if (id >= firstRecentId && id < firstRecentId + recentPaths.size())
                openSong (recentPaths[id - firstRecentId]);
            return;
    }
}

//============================================================================== dialogs opened directly
void QuorNoteEditor::showExportAudioDialog()
{
    // One export dialog at a time: asking again while it is open leaves it as it is.
    if (dialogs.exportAudioDialog().get() != nullptr)
        return;

    // The rate can be 0 before the host has prepared the processor. The scopes then fall back to
    // 48000, while the dialog below still receives the unmodified rate.
    const double hostRate = audioProcessor.getSampleRate();
    auto scopes = quornote::makeExportScopes (engine::buildSongSnapshot (audioProcessor.getSong()),
                                              audioProcessor.getCurrentSequenceSlot(),
                                              hostRate > 0.0 ? hostRate : 48000.0);

    // These defaults hold for a song with no file on disk. A saved song replaces both, so
    // "Beat.ext" in a folder gives the name "Beat" and that folder. If there is no music folder
    // either, the folder stays an empty juce::File.
    juce::String name = "Untitled";
    juce::File folder;
    if (const auto& songFile = audioProcessor.getSongFile(); songFile.existsAsFile())
    {
        name = songFile.getFileNameWithoutExtension();
        folder = songFile.getParentDirectory();
    }
    else if (const auto music = platform::getUserMusicFolder(); music.isDirectory())
    {
        folder = music;
    }

    // The render thread gets the snapshot built here on the message thread, never the editor.
    auto builder = [safe = juce::Component::SafePointer<QuorNoteEditor> (this)] (const engine::RenderScope&)
    {
        // The song is read when the builder is called, so edits made while the dialog is open are
        // included. The requested scope is ignored here: the snapshot is built from the whole
        // song. Without an editor the result is a default snapshot.
        return safe != nullptr ? engine::buildSongSnapshot (safe->audioProcessor.getSong()) : engine::SongSnapshot();
    };

    auto dialog = std::make_unique<quornote::ExportAudioDialog> (std::move (scopes), hostRate, name, folder,
                                                                 findColour (QuorColourId::accent).getARGB(), fonts,
                                                                 std::move (builder));
    dialog->showFileChooser = [safe = juce::Component::SafePointer<QuorNoteEditor> (this)] (FileChooserRequest request)
    {
        if (safe != nullptr)
            safe->showFileChooser (std::move (request));
    };
    // The dialog's callbacks are set before this point because open takes over its ownership.
    // Focus is posted to the dialog that open returns.
    postKeyboardFocus (dialogs.exportAudioDialog().open (std::move (dialog), content));
}

void QuorNoteEditor::showAudioSettings()
{
    // The device manager is dereferenced below, so a null one must stop here even though the menu
    // handler has already checked it.
    if (dialogs.audioSettingsModal().get() != nullptr || deviceManager == nullptr)
        return;

    postKeyboardFocus (dialogs.audioSettingsModal().open (std::make_unique<quornote::AudioSettingsModal> (
                                                    *deviceManager, findColour (QuorColourId::accent), fonts),
                                                content));
}
