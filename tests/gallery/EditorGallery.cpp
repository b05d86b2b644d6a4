// The editor's pictures: the whole editor at its opening size with a real module's song, once
// plain, once with an action toast and a status line and once with the status line naming the
// files a load of several could not read; the editor in sampler mode and in steps
// mode; at its smallest size at 100, 150, 160 and 200 % zoom (at 200 % also with RHYTHM's
// generator opened by hand); and over it the Delete instrument question as the palette asks it
// (for the song's first instrument that notes use), the "Since the last session" card naming two long
// paths (at 100 % and at 200 % in the smallest window), and, opened through the editor's openers, a list
// picker, a value picker of each kind, the palette's lines-per-beat picker
// and its tempo and loop-start pickers holding a typed number.
#include "WrapperType.h"
#include "BadSoundFiles.h"
#include "GalleryEditor.h"
#include "PaletteCatalogueInternals.h"
#include "ui/editor/SoundFileWords.h"

namespace
{
GalleryPicture pictureOf (const juce::String& name, std::shared_ptr<EditorPicture> picture)
{
    return editorPictureOf (name, picture, picture->editor());
}

/** The editor painted now: a call-out box off the display does not stay open until later. */
GalleryPicture frozenPictureOf (const juce::String& name, const EditorPicture& picture)
{
    auto image = std::make_unique<juce::ImageComponent>();
    image->setImage (picture.harness.snapshot());
    image->setSize (picture.harness.editor->getWidth(), picture.harness.editor->getHeight());
    return makeGalleryPicture (name, std::move (image));
}

/** Runs the palette command of this title on the picture's editor, and types the digits into the
    value picker it opens. */
void openPaletteValuePicker (EditorPicture& picture, const juce::String& title, const juce::String& digits = {})
{
    quornote::CatalogueBuilder catalogue;
    PaletteCatalogueInternals::of (picture.editor()).registerFixedCommands (catalogue);
    for (const auto& entry : catalogue.entries)
        if (entry.title == title)
            entry.action();
    auto& harness = picture.harness;
    harness.pumpUntil ([&harness] { return harness.find<quornote::ValuePicker>() != nullptr; });
    if (auto* picker = harness.find<quornote::ValuePicker>())
        for (const auto digit : digits)
            picker->keyPressed (juce::KeyPress ((int) digit, juce::ModifierKeys(), digit));
    harness.pump();
}
} // namespace

static const GalleryRegistrar editorPictures ("editor", [] (const GalleryContext& context)
{
    std::vector<GalleryPicture> pictures;
    pictures.push_back (pictureOf ("editor", std::make_shared<EditorPicture> (context)));

    auto messages = std::make_shared<EditorPicture> (context);
    auto& editor = *messages->harness.editor;
    inside (editor).toast.now = [] { return (juce::uint32) 1000; };
    inside (editor).toast.show ("Undid: Edit note");
    editor.setStatusMessage ("Could not open \"menu.quor\": the file is not a QuorNote song.");
    pictures.push_back (pictureOf ("editor-messages", messages));

    // Several sound files loaded at once, four of them unreadable: the one message naming them.
    auto several = std::make_shared<EditorPicture> (context);
    {
        const auto folder = juce::File::createTempFile ("sounds");
        folder.createDirectory();
        std::vector<quornote::SoundFileProblem> problems;
        for (const auto& file : testaudio::writeBadSoundFiles (folder))
        {
            core::Sample sample;
            bool unreadable = false;
            problems.emplace_back();
            quornote::readSoundFile (file, sample, unreadable, nullptr, &problems.back());
        }
        folder.deleteRecursively();
        several->harness.editor->setStatusMessage (quornote::describeFilesNotLoaded (problems));
    }
    pictures.push_back (pictureOf ("editor-messages-files", several));

    pictures.push_back (pictureOf ("editor-sampler", std::make_shared<EditorPicture> (context, [] (QuorNoteAudioProcessor& p)
    {
        p.setSamplerMode (1);
        p.setTrackerFolded (true);
        p.setRhythmFolded (true);
        p.setTransportFolded (false);
    })));

    pictures.push_back (pictureOf ("editor-steps", std::make_shared<EditorPicture> (context, [] (QuorNoteAudioProcessor& p)
    {
        p.setRhythmMode (1);
        p.setRhythmFolded (false);
        p.setSamplesFolded (true);
    })));

    // The smallest window at 100, 150, 160 and 200 %: panels fold to leave the grid its rows, and
    // at 200 % the smallest window is a little taller; at 160 and 200 % also with the steps open
    // above the grid as the session had them.
    for (const int zoom : { 100, 150, 160, 200 })
    {
        auto small = std::make_shared<EditorPicture> (context, [zoom] (QuorNoteAudioProcessor& p) { p.setUserZoomPercent (zoom); });
        const auto smallest = QuorNoteEditor::smallestSizeAt (zoom);
        small->harness.setSize (smallest.x, smallest.y);
        pictures.push_back (pictureOf ("editor-minimum-zoom" + juce::String (zoom), small));
    }
    for (const int zoom : { 160, 200 })
    {
        auto steps = std::make_shared<EditorPicture> (context, [zoom] (QuorNoteAudioProcessor& p)
        {
            p.setUserZoomPercent (zoom);
            p.setRhythmMode (1);
            p.setRhythmFolded (false);
        });
        const auto smallest = QuorNoteEditor::smallestSizeAt (zoom);
        steps->harness.setSize (smallest.x, smallest.y);
        pictures.push_back (pictureOf ("editor-minimum-steps-zoom" + juce::String (zoom), steps));
    }

    // The smallest window at 200 % with RHYTHM's generator (EUCLID) opened by hand over the grid.
    auto euclid = std::make_shared<EditorPicture> (context, [] (QuorNoteAudioProcessor& p)
    {
        p.setUserZoomPercent (200);
        p.setRhythmMode (0);
    });
    const auto smallestAt200 = QuorNoteEditor::smallestSizeAt (200);
    euclid->harness.setSize (smallestAt200.x, smallestAt200.y);
    inside (*euclid->harness.editor).rhythmFold.requestFold (false, false);
    euclid->harness.pump();
    euclid->harness.editor->resized();   // the room the opened panel asked for is made as it lays out
    euclid->harness.pump();
    pictures.push_back (pictureOf ("editor-minimum-euclid-zoom200", euclid));

    auto confirm = std::make_shared<EditorPicture> (context);
    {
        auto& confirmEditor = confirm->editor();
        // The first instrument a cell plays.
        int used = 0;
        for (const auto& pattern : confirm->harness.processor.getSong().patterns)
            for (const auto& row : pattern.rows)
                for (const auto& cell : row)
                    if (used == 0 && cell.instrument != 0)
                        used = cell.instrument;
        inside (confirmEditor).selectInstrument (std::max (0, used - 1), true);
        quornote::CatalogueBuilder catalogue;
        PaletteCatalogueInternals::of (confirmEditor).registerFixedCommands (catalogue);
        for (const auto& entry : catalogue.entries)
            if (entry.title == "Delete instrument")
                entry.action();
        confirm->harness.pump();
    }
    pictures.push_back (pictureOf ("editor-confirm", confirm));

    // What the last session left, two songs kept beside it named by their long paths, at 100 % and
    // at 200 % in the smallest window, where the card scrolls.
    for (const int zoom : { 100, 200 })
    {
        auto since = std::make_shared<EditorPicture> (context, [zoom] (QuorNoteAudioProcessor& p) { p.setUserZoomPercent (zoom); });
        const auto smallest = QuorNoteEditor::smallestSizeAt (zoom);
        since->harness.setSize (smallest.x, smallest.y);
        since->editor().showStartNotice ("The song changed while the last session's song came in is kept as "
                                         "/home/musician/.config/QuorStation/Song of 2026-12-18 03-17-42 beside the session.quor.\n"
                                         "The saved session could not be read (the file was cut short); QuorStation started with a "
                                         "new song. The damaged file is kept as /home/musician-with-a-long-name/.config/QuorStation/"
                                         "QuorStation.settings.damaged-20261218-031742.");
        since->harness.pumpUntil ([&since] { return since->editor().dialogHost().activeModal().get() != nullptr; });
        since->harness.pump();
        pictures.push_back (pictureOf ("editor-since-last-session-zoom" + juce::String (zoom), since));
    }

    auto picker = std::make_shared<EditorPicture> (context);
    std::vector<quornote::QuorPickerItem> items;
    for (int i = 0; i < 12; ++i)
        items.push_back ({ i, juce::String::toHexString (i).paddedLeft ('0', 2).toUpperCase(), "Pattern " + juce::String (i + 1), i == 2 });
    inside (*picker->harness.editor).openQuorPickerAsync ("Pattern in slot 03", std::move (items), {}, quornote::QuorPicker::grid);
    picker->harness.pump();
    if (auto* opened = picker->harness.editor->dialogHost().activePicker().get())
    {
        opened->anchor = { 180, 260 };      // where the mouse would be
        opened->resized();
    }
    pictures.push_back (pictureOf ("editor-picker", picker));

    struct Request { const char* name; int kind, minimum, maximum, value; bool offerClear; };
    for (const auto& r : { Request { "volume", 0, 0, 64, 48, false }, Request { "pan", 1, -64, 64, -20, true },
                           Request { "effect", 2, 0, 255, 0x40, true }, Request { "plain", 3, 1, 32, 6, false } })
    {
        auto value = std::make_shared<EditorPicture> (context);
        auto& valueEditor = *value->harness.editor;
        PatternEditor::ValuePickerSpec spec;
        spec.kind = r.kind;
        spec.title = juce::String (r.name).toUpperCase();
        spec.subtitle = "track 2, row 0C";
        spec.value = r.value;
        spec.minimum = r.minimum;
        spec.maximum = r.maximum;
        spec.defaultValue = r.kind == 3 ? 4 : r.minimum;
        spec.anchor = { 220, 120, 30, 16 };
        spec.offerClear = r.offerClear;
        inside (valueEditor).patternEditor.requestValuePicker (spec);
        value->harness.pump();
        pictures.push_back (frozenPictureOf (juce::String ("editor-value-") + r.name, *value));
    }

    // The palette's own pickers read their value as it is: lines per beat, not a level.
    auto lpb = std::make_shared<EditorPicture> (context);
    openPaletteValuePicker (*lpb, "Set LPB (Lines per beat)...");
    pictures.push_back (frozenPictureOf ("editor-value-lpb", *lpb));

    // A typed tempo past the range: the readout holds it at the limit, and the line below says so.
    // The tempo is QuorStation's own to set.
    const testing_support::ScopedWrapperType standalone (juce::AudioProcessor::wrapperType_Standalone);
    auto tempo = std::make_shared<EditorPicture> (context);
    openPaletteValuePicker (*tempo, "Set tempo (BPM)...", "5000");
    pictures.push_back (frozenPictureOf ("editor-value-typed-past-range", *tempo));

    // A loop start typed past the loop's end at 600 ms of a 1.428 s sound: held a millisecond
    // before it, and the line below says so.
    auto loopStart = std::make_shared<EditorPicture> (context, [] (QuorNoteAudioProcessor& p)
    {
        core::Sample sample;
        sample.name = "Pad";
        sample.sampleRate = 44100.0;
        for (int i = 0; i < 62975; ++i)
            sample.frames.push_back (0.5f * std::sin ((float) i * 0.07f));
        sample.loopType = 1;
        sample.loopEnd = 26460;
        core::Instrument instrument;
        instrument.name = "Pad";
        instrument.samples = { sample };
        instrument.regions = { { 0, 0, 119 } };
        auto song = p.getSong();
        song.instruments = { instrument };
        p.setSong (std::move (song), false);
        p.setActiveInstrument (0);
    });
    openPaletteValuePicker (*loopStart, "Set loop start...", "1000");
    pictures.push_back (frozenPictureOf ("editor-value-loop-start-held", *loopStart));

    return pictures;
});
