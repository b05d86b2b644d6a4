// The dialogs' pictures: the export dialog (editing, FLAC with normalise, rendering at 40 %,
// finished, failed) and the audio settings card, each opened in its slot over the editor that
// holds the gallery's real module song.
#include "FakeSoundCard.h"
#include "GalleryEditor.h"
#include "ui/dialogs/AudioSettingsModal.h"
#include "ui/dialogs/ExportAudioDialog.h"
#include "ui/look/ColourTheme.h"

using namespace quornote;

namespace
{
/** The three scopes as the editor offers them for the song. */
std::vector<ExportAudioDialog::ScopeOption> scopesOf (const core::Song& song)
{
    const auto snap = engine::buildSongSnapshot (song);
    const auto about = [] (double seconds) { return " (about " + ExportAudioDialog::formatDuration (seconds) + ")."; };
    const double whole = exportSongSeconds (snap, 48000.0);
    const int pattern = snap.sequence.empty() ? 0 : snap.sequence.front();
    const double one = exportSongSeconds (makeExportSnapshot (snap, { engine::RenderScope::currentPattern, pattern }), 48000.0);

    return {
        { "Whole song", { engine::RenderScope::wholeSong, -1 }, whole, ! snap.sequence.empty(),
          "The full sequence, slot 00 to the end" + about (whole) },
        { "Loop range", { engine::RenderScope::loopRange, -1 }, 0.0, false, "No loop range is set (the [ and ] markers)." },
        { "Current pattern", { engine::RenderScope::currentPattern, pattern }, one, one > 0.0,
          "Just pattern " + juce::String (pattern) + about (one) },
    };
}

/** The editor with an export dialog or the audio settings card over it. */
struct EditorWithDialog
{
    explicit EditorWithDialog (const GalleryContext& context) : picture (context) {}

    QuorNoteEditor& editor() { return picture.editor(); }

    ExportAudioDialog& openExport (const GalleryContext& context)
    {
        auto dialog = std::make_unique<ExportAudioDialog> (scopesOf (context.song), 48000.0, context.module.getFileNameWithoutExtension(),
                                                           juce::File::getSpecialLocation (juce::File::tempDirectory),
                                                           editor().findColour (QuorColourId::accent).getARGB(), context.fonts,
                                                           [] (const engine::RenderScope&) { return engine::SongSnapshot(); });
        return editor().dialogHost().exportAudioDialog().open (std::move (dialog), inside (editor()).content);
    }

    testing_support::FakeSoundCard card;   // the device type the manager owns reads it
    juce::AudioDeviceManager devices;   // outlives the card, which is deleted with the editor
    EditorPicture picture;
};
} // namespace

static const GalleryRegistrar dialogPictures ("dialogs", [] (const GalleryContext& context)
{
    std::vector<GalleryPicture> pictures;
    const auto add = [&] (const juce::String& name, const std::function<void (EditorWithDialog&)>& open)
    {
        auto picture = std::make_shared<EditorWithDialog> (context);
        open (*picture);
        pictures.push_back (editorPictureOf (name, picture, picture->editor()));
    };
    const auto name = context.module.getFileNameWithoutExtension() + ".wav";

    add ("export-editing", [&] (EditorWithDialog& e) { e.openExport (context); });
    add ("export-flac", [&] (EditorWithDialog& e)
    {
        auto& d = e.openExport (context);
        d.getFormatControl().setSelectedIndex (exportFlac);
        d.getScopeControl().setSelectedIndex (2);
        d.getNormalizeControl().setSelectedIndex (1);
    });
    add ("export-rendering", [&] (EditorWithDialog& e) { e.openExport (context).showProgressForPreview (0.4f); });
    add ("export-finished", [&] (EditorWithDialog& e)
    {
        e.openExport (context).finishExport (true, "Exported \"" + name + "\"  (4.4 MB, cut at 10:00)");
    });
    add ("export-failed", [&] (EditorWithDialog& e)
    {
        e.openExport (context).finishExport (false, "Export failed. Check that the destination is writable.\n"
                                                    "Writing " + name + " in /home/user/Music failed: No space left on device");
    });
    add ("export-replace", [&] (EditorWithDialog& e)
    {
        // An earlier take of the default name: the first Export asks before replacing it.
        auto& d = e.openExport (context);
        d.getOutputFile().replaceWithText ("an earlier take");
        d.startExport();
        d.getOutputFile().deleteFile();
    });
    add ("audio-settings", [&] (EditorWithDialog& e)
    {
        e.devices.initialise (0, 2, nullptr, false);
        e.editor().dialogHost().audioSettingsModal().open (std::make_unique<AudioSettingsModal> (e.devices, e.editor().findColour (QuorColourId::accent),
                                                                                  context.fonts),
                                            inside (e.editor()).content);
    });
    add ("audio-settings-output-gone", [&] (EditorWithDialog& e)
    {
        // The output stopped, and QuorStation closed it, still chosen.
        e.card.outputs = { "default", "sysdefault:CARD=PCH" };
        e.card.installIn (e.devices, "default");
        e.devices.closeAudioDevice();
        e.editor().dialogHost().audioSettingsModal().open (std::make_unique<AudioSettingsModal> (e.devices, e.editor().findColour (QuorColourId::accent),
                                                                                  context.fonts),
                                            inside (e.editor()).content);
    });
    return pictures;
});
