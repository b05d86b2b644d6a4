// The export dialog and the audio settings card opened over the real editor, which holds a small
// real song (a module of the test data, else a short made-up song), in one theme.
#include "DialogGallery.h"

#include "formats/XmImport.h"
#include "ui/dialogs/AudioSettingsModal.h"
#include "ui/dialogs/ExportAudioDialog.h"
#include "ui/editor/QuorNoteEditor.h"
#include "ui/look/ColourTheme.h"

#include "../MessagePump.h"

using namespace quornote;

namespace
{
core::Song smallSong()
{
    if (auto imported = importXmFile (juce::File (QUOR_SOURCE_DIR).getChildFile ("testdata/modules/menu.xm")))
        return std::move (imported->song);

    core::Song song;
    song.addTrack ("Track 1");
    song.addPattern (64);
    song.sequence = { 0 };
    return song;
}

/** The three scopes as the editor offers them for this song. */
std::vector<ExportAudioDialog::ScopeOption> scopesOf (const core::Song& song)
{
    const auto snap = engine::buildSongSnapshot (song);
    const double rowSeconds = 60.0 / ((snap.linesPerBeat >= 1 ? snap.linesPerBeat : 4) * (snap.bpm > 0.0 ? snap.bpm : 120.0));
    const auto about = [] (double seconds) { return " (about " + ExportAudioDialog::formatDuration (seconds) + ")."; };
    const double whole = snap.countSequenceRows() * rowSeconds;
    const int pattern = snap.sequence.empty() ? 0 : snap.sequence.front();
    const double one = pattern < (int) snap.patterns.size() ? snap.patterns[(size_t) pattern].rows * rowSeconds : 0.0;

    return {
        { "Whole song", { engine::RenderScope::wholeSong, -1 }, whole, ! snap.sequence.empty(),
          "The full sequence, slot 00 to the end" + about (whole) },
        { "Loop range", { engine::RenderScope::loopRange, -1 }, 0.0, false, "No loop range is set (the [ and ] markers)." },
        { "Current pattern", { engine::RenderScope::currentPattern, pattern }, one, one > 0.0,
          "Just pattern " + juce::String (pattern) + about (one) },
    };
}

struct EditorWithSong
{
    QuorNoteAudioProcessor processor;
    juce::AudioDeviceManager devices;
};

/** The editor at its opening size in the theme, with the song loaded and its posted calls run. */
GalleryPicture openEditor (const juce::String& name, int themeIndex)
{
    auto owner = std::make_shared<EditorWithSong>();
    owner->processor.song = smallSong();
    owner->processor.setWelcomeShown (false);                                 // no welcome card over the dialogs
    owner->processor.setLastSeenVersion (JucePlugin_VersionString);
    owner->processor.setTheme (themeIndex);

    auto editor = std::make_shared<QuorNoteEditor> (owner->processor);
    editor->setSize (920, 667);
    editor->applyTheme (themeIndex);
    testing_support::pumpMessages();
    return { name, owner, editor };
}

QuorNoteEditor& editorOf (const GalleryPicture& picture)
{
    return static_cast<QuorNoteEditor&> (*picture.component);
}

ExportAudioDialog& openExportDialog (const GalleryPicture& picture, const FontSet& fonts)
{
    auto& editor = editorOf (picture);
    auto& song = static_cast<EditorWithSong*> (picture.keepAlive.get())->processor.song;
    auto dialog = std::make_unique<ExportAudioDialog> (scopesOf (song), 48000.0, "menu", juce::File::getSpecialLocation (juce::File::tempDirectory),
                                                       editor.findColour (QuorColourId::accent).getARGB(), fonts,
                                                       [] (const engine::RenderScope&) { return engine::SongSnapshot(); });
    return editor.exportAudioDialog.open (std::move (dialog), editor.content);
}
} // namespace

std::vector<GalleryPicture> makeDialogPictures (int themeIndex, const FontSet& fonts)
{
    std::vector<GalleryPicture> pictures;

    pictures.push_back (openEditor ("export-editing", themeIndex));
    openExportDialog (pictures.back(), fonts);

    pictures.push_back (openEditor ("export-flac", themeIndex));
    {
        auto& d = openExportDialog (pictures.back(), fonts);
        d.getFormatControl().setSelectedIndex (exportFlac);
        d.getScopeControl().setSelectedIndex (2);
        d.getNormalizeControl().setSelectedIndex (1);
    }

    pictures.push_back (openEditor ("export-rendering", themeIndex));
    openExportDialog (pictures.back(), fonts).showProgressForPreview (0.4f);

    pictures.push_back (openEditor ("export-finished", themeIndex));
    openExportDialog (pictures.back(), fonts).finishExport (true, "Exported \"menu.wav\"  (4.4 MB)");

    pictures.push_back (openEditor ("export-failed", themeIndex));
    openExportDialog (pictures.back(), fonts).finishExport (false, "Export failed. Check that the destination is writable.");

    pictures.push_back (openEditor ("audio-settings", themeIndex));
    {
        auto& editor = editorOf (pictures.back());
        auto& devices = static_cast<EditorWithSong*> (pictures.back().keepAlive.get())->devices;
        devices.initialise (0, 2, nullptr, false);
        editor.audioSettingsModal.open (std::make_unique<AudioSettingsModal> (devices, editor.findColour (QuorColourId::accent), fonts),
                                        editor.content);
    }

    return pictures;
}

static const GalleryRegistrar dialogPictures ("dialogs", [] (const GalleryContext& context)
{
    return makeDialogPictures (context.themeIndex, context.fonts);
});
