// The command palette's pictures: opened over the editor that holds the gallery's real module
// song. With a few commands of its own in place of the catalogue: the empty query with RECENT,
// a query with lit letters and an unavailable row, the Favourites view with its badges, and the
// empty Favourites card. Over the editor's whole catalogue: the empty query, the "No shortcut"
// filter and the Sample category.
#include "PaletteInternals.h"
#include "GalleryEditor.h"

#include <algorithm>

using namespace quornote;

namespace
{
// Poses the command palette over an editor and hands each result to the gallery as a picture. Each
// one starts from an EditorWithPalette, whose constructor seeds recents and favourites into the
// processor, chooses between these commands and the editor's own, and then builds the catalogue.
// An optional prepare step types, filters or moves the selection on the open palette before the
// picture is stored. The order matters: the catalogue has to be chosen before it is built, and the
// palette may be reached only after that.
void addGalleryCommands (CatalogueBuilder& b)
{
    const auto none = [] {};
    b.addCommand ("New song", "Start a fresh, empty song.", "File", "", { "clear" }, none);
    b.addCommand ("Save", "Save the song as a .quor file.", "File", "", { "store" }, none);
    b.addCommand ("Save as...", "Save the song to a new file.", "File", "", {}, none);
    b.addCommand ("Open...", "Open a .quor song from disk.", "File", "", { "load" }, none);
    b.addCommand ("Import module...", "Load an XM / MOD / S3M / IT tracker module.", "File", "", { "xm", "mod", "it", "s3m" }, none);
    b.addCommand ("Import sample...", "Load a WAV / AIFF / FLAC as an instrument.", "File", "", { "wav", "audio" }, none);
    // The predicate returns false, which makes this the unavailable row. Its name starts with
    // "Imp" like the two above it, so the "imp" query can bring it up, and it is also one of the
    // pins.
    b.addCommandWithPredicate ("Import instrument (.quorinst)...", "The instrument list is full.", "File", {},
                               [] { return false; }, none);
    b.addCommand ("Export audio...", "Render the song, loop or pattern to an audio file.", "File", "", { "render", "bounce" }, none);
    b.addCommand ("Undo", "Step back one edit.", "Edit", "Ctrl+Z", {}, none);
    b.addCommand ("Redo", "Step forward one edit.", "Edit", "Ctrl+Y", {}, none);
    b.addCommand ("Zoom to 100%", "Reset the whole-plugin zoom.", "View", "", { "size", "reset" }, none);
    b.addCommand ("Toggle on-screen keyboard", "Show or hide the click-to-play piano.", "View", "", { "piano" }, none);
    b.addCommand ("Playback style: Authentic", "Play imported modules the original tracker way.", "Playback", "", { "ft2", "mod" }, none);
    b.addCommand ("Playback style: Quor", "Play imported modules the smooth way.", "Playback", "", {}, none);
    b.addCommand ("Play / Stop", "Start or stop the song.", "Transport", "Space", { "start" }, none);
    b.addCommand ("Open Settings", "Open the settings page.", "Help", "", { "preferences", "options" }, none);
}

/** The editor with its palette open, built as Ctrl+P builds it. */
struct EditorWithPalette
{
    EditorWithPalette (const GalleryContext& context, juce::StringArray recents, juce::StringArray pins, bool wholeCatalogue = false)
        : picture (context, [&] (QuorNoteAudioProcessor& p)
          {
              // Added from last to first, so the first name in the list is the latest one added:
              // for { "Export audio...", "Undo" }, Undo goes in first and Export audio... after
              // it. An empty list makes no pass.
              for (int i = recents.size(); --i >= 0;)
                  p.addPaletteRecent (recents[i]);
              // Pins are ids such as "edit.undo", while recents are display names. The call is a
              // toggle, so list each id only once.
              for (const auto& pin : pins)
                  p.togglePaletteFavourite (pin);
          })
    {
        auto& e = picture.editor();
        // Both settings have to be in place before buildCommandCatalogue below, which is what uses
        // them. For the whole catalogue they are left alone, so the editor registers its own
        // commands.
        if (! wholeCatalogue)
        {
            inside (e).registerFixedCommands = false;
            inside (e).addTestCommands = addGalleryCommands;
        }
        inside (e).buildCommandCatalogue (false);
    }

    // Looked up afresh on each call and dereferenced without a check, so it needs the palette that
    // the constructor opened.
    CommandPaletteModal& palette() { return *picture.editor().dialogHost().commandPalette().get(); }

    /** Moving the selection scrolls by the list area of the last paint, as it does on screen. */
    void moveDown (int steps)
    {
        // The image is thrown away; only the paint is wanted, and it has to come before the first
        // step.
        juce::ignoreUnused (palette().createComponentSnapshot (palette().getLocalBounds()));
        for (int i = 0; i < steps; ++i)
            PaletteInternals (palette()).moveSelection (1);
    }

    void type (const std::string& text)
    {
        // Sends one key press per byte, so the text must be plain ASCII; an accented letter in
        // UTF-8 would arrive as two wrong keys.
        for (const char c : text)
            palette().keyPressed (juce::KeyPress (c, {}, (juce::juce_wchar) c));
    }

    EditorPicture picture;
};
} // namespace

static const GalleryRegistrar palettePictures ("palette", [] (const GalleryContext& context)
{
    std::vector<GalleryPicture> pictures;
    // Nine of these ten ids belong to commands in addGalleryCommands; "gone.command" belongs to
    // none, so it stands for a favourite whose command no longer exists.
    const juce::StringArray pins { "edit.undo", "file.import-module", "transport.play-stop", "view.zoom-to-100",
                                   "file.import-instrument-quorinst", "file.save", "edit.redo", "gone.command",
                                   "file.export-audio", "view.toggle-on-screen-keyboard" };
    const auto add = [&] (const juce::String& name, juce::StringArray recents, juce::StringArray favourites,
                          const std::function<void (EditorWithPalette&)>& prepare)
    {
        auto picture = std::make_shared<EditorWithPalette> (context, recents, favourites);
        // An empty function is a valid argument, meaning the palette is shown as it opened;
        // calling it unchecked would throw.
        if (prepare)
            prepare (*picture);
        // The holder goes along with the editor because the editor lives inside it, and the
        // reference is good only as long as the holder is.
        pictures.push_back (editorPictureOf (name, picture, picture->picture.editor()));
    };

    add ("palette-recent", { "Export audio...", "Undo" }, { "edit.undo", "file.save" }, {});
    add ("palette-query", {}, { "file.import-module" }, [] (EditorWithPalette& e)
    {
        // The query comes first because it decides which rows there are to move through.
        e.type ("imp");
        e.moveDown (2);
    });
    add ("palette-favourites", {}, pins, [] (EditorWithPalette& e)
    {
        PaletteInternals (e.palette()).setFilter (CommandPaletteModal::favouritesMode);
        e.moveDown (1);
    });
    add ("palette-favourites-empty", {}, {}, [] (EditorWithPalette& e)
    {
        PaletteInternals (e.palette()).setFilter (CommandPaletteModal::favouritesMode);
    });

    // The same steps as add, but with the editor's full catalogue and neither recents nor
    // favourites.
    const auto addWhole = [&] (const juce::String& name, const std::function<void (EditorWithPalette&)>& prepare)
    {
        auto picture = std::make_shared<EditorWithPalette> (context, juce::StringArray(), juce::StringArray(), true);
        if (prepare)
            prepare (*picture);
        pictures.push_back (editorPictureOf (name, picture, picture->picture.editor()));
    };
    addWhole ("palette-catalogue", {});
    addWhole ("palette-catalogue-no-shortcut", [] (EditorWithPalette& e)
    {
        PaletteInternals (e.palette()).setFilter (CommandPaletteModal::noShortcutMode);
    });
    addWhole ("palette-catalogue-sample", [] (EditorWithPalette& e)
    {
        const auto& categories = PaletteInternals (e.palette()).categories;
        const auto sample = std::find (categories.begin(), categories.end(), juce::String ("Sample"));
        // Category filters are numbered one above their index, so a category at index 2 is filter
        // 3. If there is no Sample category the filter stays as it was, and the selection moves
        // through the unfiltered list.
        if (sample != categories.end())
            PaletteInternals (e.palette()).setFilter ((int) (sample - categories.begin()) + 1);
        e.moveDown (3);
    });
    return pictures;
});
