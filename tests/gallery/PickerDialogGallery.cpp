// The module import card (a .mod with seven notes, an .xm imported cleanly, an .s3m whose notes
// count samples and instruments) and the effect
// picker (single value, nibbles, Multi-Retrigger), each opened in its slot over the editor that
// holds the gallery's real module song.
#include "GalleryEditor.h"
#include "ui/dialogs/EffectPickerModal.h"
#include "ui/dialogs/ModuleImportModal.h"
#include "ui/look/ColourTheme.h"
#include "ui/pattern/EffectVocabulary.h"

using namespace quornote;

namespace
{
// Opens the module import card and the effect picker over a fresh editor for each picture. The
// import report takes its title and counts from the gallery's song, while its file name, format,
// timing and notes are made up here. Both importCard and effectPicker go through add, which sizes
// the editor, runs the opening step, pumps the harness and stores the picture. The dialogs' result
// callbacks do nothing, so no choice made in them reaches the song.
ModuleImportReport reportOf (const GalleryContext& context, const juce::String& fileName, const juce::String& format,
                             int notes)
{
    const auto& song = context.song;
    ModuleImportReport report;
    report.fileName = fileName;
    report.title = juce::String::fromUTF8 (song.name.c_str()).trim();
    report.format = format;
    // A MOD gets a whole tempo and any other format a fractional one, so the cards show both kinds
    // of number.
    report.bpm = format == "MOD" ? 125.0 : 137.5;
    report.speed = 6;
    report.rowsPerBeat = 4;
    report.channels = (int) song.tracks.size();
    report.patterns = (int) song.patterns.size();
    report.instruments = (int) song.instruments.size();
    report.playOrder = (int) song.sequence.size();
    report.isStandalone = format == "MOD";

    // Mixes notes with and without an explanation, and with counts from 0 to 12, to show the
    // different forms a row can take.
    const ModuleImportNote samples[] = {
        { "E3x - Glissando control", "Slides move smoothly instead of in semitone steps.", 12, 1 },
        { "Funk repeat (EFx)", {}, 1, 1 },
        { "Sample loop starts past the end", "Loop start clamped to the sample's length.", 0, 0 },
        { "Panning envelope on instrument 3", {}, 0, 0 },
        { "Pattern break into a missing row", "Jumps to the first row instead.", 4, 1 },
        { "Fine tune outside the usual range", {}, 0, 0 },
        { "Invert loop (EFx)", "Plays as an ordinary loop.", 2, 1 },
    };
    // The 7 has to match the length of samples. Asking for 0 gives an empty list, 7 gives each
    // note once, and an eighth would repeat the first.
    for (int i = 0; i < notes; ++i)
        report.notes.push_back (samples[i % 7]);
    return report;
}

// Owns the editor for one picture; add shares it with the stored picture so that the editor stays
// alive.
struct EditorWithPicker
{
    explicit EditorWithPicker (const GalleryContext& context) : picture (context) {}
    QuorNoteEditor& editor() { return picture.editor(); }
    EditorPicture picture;
};
} // namespace

static const GalleryRegistrar pickerDialogPictures ("picker-dialogs", [] (const GalleryContext& context)
{
    std::vector<GalleryPicture> pictures;
    const auto add = [&] (const juce::String& name, int height, const std::function<void (EditorWithPicker&)>& open)
    {
        auto picture = std::make_shared<EditorWithPicker> (context);
        // Sized before the dialog opens, so that it is opened at the height the picture will have.
        picture->picture.harness.setSize (920, height);
        open (*picture);
        picture->picture.harness.pump();
        pictures.push_back (editorPictureOf (name, picture, picture->editor()));
    };

    const auto importCard = [&] (const juce::String& name, const juce::String& file, const juce::String& format, int notes,
                                 bool amiga, const std::vector<ModuleImportNote>& ownNotes = {})
    {
        // Capturing by reference is fine because add runs this step before it returns and does not
        // keep it.
        add (name, 900, [&] (EditorWithPicker& e)
        {
            auto& ed = e.editor();
            auto report = reportOf (context, file, format, notes);
            // A picture's own notes follow the sample ones; with a count of 0 they are the only
            // ones on the card.
            report.notes.insert (report.notes.end(), ownNotes.begin(), ownNotes.end());
            // The report is moved into the dialog, so any change to it has to be made above.
            ed.dialogHost().moduleImportModal().open (std::make_unique<ModuleImportModal> (
                                           std::move (report), core::ModuleStyle::Authentic,
                                           core::AmigaResampling::A1200, amiga, ed.findColour (QuorColourId::accent).getARGB(),
                                           context.fonts, [] (core::ModuleStyle, core::AmigaResampling) {}),
                                       inside (ed).content);
        });
    };
    importCard ("import-mod-notes", "space_debris.mod", "MOD", 7, true);
    // No sample notes and no own notes: the card of an import with nothing to report.
    importCard ("import-xm-clean", "chiptune.xm", "XM", 0, false);
    using Counted = ModuleImportNote::Counted;
    // The first note counts instruments and the last counts samples; the middle one leaves the
    // field at its default, so all three wordings of a count can be compared.
    importCard ("import-s3m-counts", "second reality.s3m", "S3M", 0, false,
                { { "Adlib/OPL instruments", "FM (OPL2) instruments are not synthesised; those channels are silent.", 12, 1,
                    Counted::instruments },
                  { "Unsupported effects", "Some effects had no equivalent and were dropped.", 37, 1 },
                  { "Sample rates", "Rates above 268,435,455 Hz, more than a song file keeps, play at 268,435,455 Hz.", 1, 1,
                    Counted::samples } });

    const auto effectPicker = [&] (const juce::String& name, int code, int parameter)
    {
        add (name, 667, [&] (EditorWithPicker& e)
        {
            auto& ed = e.editor();
            ed.dialogHost().effectPickerModal().open (std::make_unique<EffectPickerModal> (buildEffectDescriptors(), code, parameter,
                                                                            ed.findColour (QuorColourId::effectText),
                                                                            context.fonts, [] (int, int) {}),
                                       inside (ed).content);
        });
    };
    // The three pictures differ in how the parameter is read: 0xC8 as the single value 200, 0x3A
    // as the nibbles 3 and 10, and 0x41 as 4 and 1 for the retrigger.
    effectPicker ("effect-single", 12, 0xC8);
    effectPicker ("effect-nibbles", 4, 0x3A);
    effectPicker ("effect-retrigger", 22, 0x41);
    return pictures;
});
