// The tour: the whole editor as QuorStation shows it, at its opening size and at its smallest, with
// a small song of its own (three patterns of drums, bass and marimba over samples from a real
// module): the grid, sampler mode on WAVEFORM and on KEYZONES, the rhythm steps, the help panel,
// the command palette and the export dialog open. The README's picture is one of these.
#include "GridInternals.h"
#include "GalleryEditor.h"
#include "ProcessorInternals.h"

#include <cmath>

namespace
{
/** The first sample of the module's song with this name, or a made one when the module is missing. */
core::Sample sampleNamed (const core::Song& module, const std::string& name, float pitch, float noise)
{
    for (const auto& instrument : module.instruments)
        for (const auto& sample : instrument.samples)
            if (sample.name == name && sample.getNumFrames() > 64)
                return sample;

    core::Sample made;
    made.name = name;
    juce::Random random ((juce::int64) name.size());
    const int length = 12000;
    for (int i = 0; i < length; ++i)
    {
        const float fade = std::exp (-6.0f * (float) i / (float) length);
        const float tone = std::sin ((float) i * pitch);
        made.frames.push_back (fade * ((1.0f - noise) * tone + noise * (random.nextFloat() * 2.0f - 1.0f)));
    }
    return made;
}

core::Instrument instrumentOf (const std::string& name, core::Sample sample)
{
    core::Instrument instrument;
    instrument.name = name;
    sample.moduleSample = false;
    instrument.samples.push_back (std::move (sample));
    instrument.regions.push_back ({ 0, 0, 127 });
    return instrument;
}

/** Three patterns a musician might have typed in a first evening: a beat, a bass line and a
    marimba phrase, played as 00 01 01 02. */
core::Song makeTourSong (const core::Song& module)
{
    core::Song song;
    song.name = "First light";
    song.bpm = 118.0;
    song.lpb = 4;
    song.loopSequence = true;
    song.loopWholeSong = true;

    song.instruments = { instrumentOf ("Marimba", sampleNamed (module, "Marimba", 0.06f, 0.0f)),
                         instrumentOf ("Fingered Bass", sampleNamed (module, "Fingered Bass G2", 0.02f, 0.0f)),
                         instrumentOf ("Kick", sampleNamed (module, "Bass", 0.01f, 0.1f)),
                         instrumentOf ("Snare", sampleNamed (module, "Snare", 0.08f, 0.7f)),
                         instrumentOf ("Open hat", sampleNamed (module, "Open hi-hat", 0.3f, 0.95f)) };
    const int instrumentOfTrack[] = { 0, 3, 4, 5, 2, 1 };   // track 1..5 -> its instrument's number

    for (const auto* name : { "Kick", "Snare", "Hat", "Bass", "Marimba" })
        song.addTrack (name);

    const auto put = [&song, &instrumentOfTrack] (int pattern, int row, int track, int note, int volume = -1)
    {
        auto& cell = song.patterns[(size_t) pattern].getCell (row, song.getFirstColumnOfTrack (track - 1));
        cell.note = (std::uint8_t) note;
        cell.instrument = (std::uint8_t) instrumentOfTrack[track];
        if (volume >= 0)
            cell.volume = (std::uint8_t) volume;
    };

    const int bassLine[] = { 36, 36, 43, 36, 39, 39, 41, 43 };
    const int phrase[][2] = { { 0, 72 }, { 3, 75 }, { 6, 79 }, { 10, 77 }, { 12, 75 }, { 16, 72 },
                              { 19, 70 }, { 22, 72 }, { 26, 75 }, { 28, 74 } };
    for (int p = 0; p < 3; ++p)
    {
        song.addPattern (32);
        for (int row = 0; row < 32; ++row)
        {
            if (row % 4 == 0 || (p == 2 && row == 30))
                put (p, row, 1, 48);
            if (row % 8 == 4)
                put (p, row, 2, 60, p == 0 ? 90 : -1);
            if (row % 2 == 0)
                put (p, row, 3, 72, row % 4 == 2 ? 110 : 60);
            if (p > 0 && row % 4 == 0)
                put (p, row, 4, bassLine[(row / 4) % 8] + (p == 2 && row >= 16 ? 5 : 0));
        }
        if (p > 0)
            for (const auto& [row, note] : phrase)
                put (p, row, 5, note + (p == 2 ? 2 : 0), row % 8 == 0 ? 120 : 96);
        if (p == 2)
            song.patterns[2].getCell (31, song.getFirstColumnOfTrack (4)).note = core::NoteColumn::keyOff;
    }
    song.sequence = { 0, 1, 1, 2 };
    return song;
}

/** While this lives the program takes itself for QuorStation: the tour shows the program a
    newcomer starts first. Some texts (the help panel's title) ask when they are painted, so the
    tour's pictures hold it until they have been painted. */
struct AsQuorStation
{
    AsQuorStation() { juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Standalone; }
    ~AsQuorStation() { juce::PluginHostType::jucePlugInClientCurrentWrapperType = previous; }
    const juce::AudioProcessor::WrapperType previous = juce::PluginHostType::jucePlugInClientCurrentWrapperType;
};

/** One stop of the tour: the editor, built and painted as QuorStation's. */
struct TourPicture
{
    TourPicture (std::shared_ptr<AsQuorStation> asStation, const GalleryContext& context,
                 std::function<void (QuorNoteAudioProcessor&)> prepare)
        : standalone (std::move (asStation)), picture (context, std::move (prepare))
    {
    }

    std::shared_ptr<AsQuorStation> standalone;   // first: the editor is built and goes while it holds
    EditorPicture picture;
};
} // namespace

static const GalleryRegistrar tourPictures ("tour", [] (const GalleryContext& context)
{
    const auto standalone = std::make_shared<AsQuorStation>();
    auto tourContext = context;
    tourContext.song = makeTourSong (context.song);

    struct Stop { const char* name; std::function<void (QuorNoteAudioProcessor&)> prepare; std::function<void (QuorNoteEditor&)> open; };
    const std::vector<Stop> stops {
        { "grid", {}, {} },
        { "sampler", {}, [] (QuorNoteEditor& e) { inside (e).samplesFold.setSamplerToggle (true); } },
        { "keyzones", {}, [] (QuorNoteEditor& e)
          {
              inside (e).samplesFold.setSamplerToggle (true);
              inside (e).samplerView.setActiveTab (1);
          } },
        { "steps", [] (QuorNoteAudioProcessor& p) { p.setRhythmMode (1); p.setRhythmFolded (false); }, {} },
        { "help", {}, [] (QuorNoteEditor& e) { inside (e).showHelpPanel (0); } },
        { "palette", {}, [] (QuorNoteEditor& e)
          {
              inside (e).buildCommandCatalogue (false);
              if (auto* palette = e.dialogHost().commandPalette().get())
                  for (const char c : std::string ("tempo"))
                      palette->keyPressed (juce::KeyPress (c, {}, (juce::juce_wchar) c));
          } },
        { "export", {}, [] (QuorNoteEditor& e) { inside (e).showExportAudioDialog(); } },
    };

    struct Size { int width, height; };
    std::vector<GalleryPicture> pictures;
    for (const auto size : { Size { 920, 667 }, Size { 820, 647 } })
        for (const auto& stop : stops)
        {
            // The tempo the transport shows is the one the audio plays, and no audio runs here.
            auto tour = std::make_shared<TourPicture> (standalone, tourContext, [&stop, &tourContext] (QuorNoteAudioProcessor& p)
            {
                liveInside (p).currentTempo.store (tourContext.song.bpm);
                if (stop.prepare)
                    stop.prepare (p);
            });
            auto& picture = tour->picture;
            auto& editor = picture.editor();
            picture.harness.setSize (size.width, size.height);
            inside (editor).patternEditor.setCursorRow (6);
            if (stop.open)
                stop.open (editor);
            inside (editor).updateTransportReadout();   // the transport's poll fills the readout on its first tick
            // Folding panels slide on a timer: the picture is taken once they have come to rest.
            picture.harness.pumpUntil ([&editor]
            {
                for (auto* panel : { &inside (editor).transportFold, &inside (editor).samplesFold, &inside (editor).rhythmFold, &inside (editor).trackerFold })
                    if (panel->isAnimating())
                        return false;
                return true;
            });
            pictures.push_back (editorPictureOf (juce::String ("tour-") + stop.name + "-" + juce::String (size.width) + "x"
                                                     + juce::String (size.height),
                                                 tour, editor));
        }
    return pictures;
});
