// The sampler's drawing components in one theme: the waveform editor zoomed in with a selection,
// a loop, two playheads, the offset marker and the open offset HUD; a waveform well; the keymap
// strip with overlapping zones, one selected, and a drop key. Samples come from a real module.
#include "GalleryRegistry.h"
#include "ProcessorInternals.h"
#include "WaveformEditorInternals.h"
#include "GallerySamples.h"

#include "core/QuorNoteAudioProcessor.h"
#include "ui/look/ColourTheme.h"
#include "ui/look/QuorLookAndFeel.h"
#include "ui/sampler/QuorNoteKeymapStrip.h"
#include "ui/sampler/QuorNoteWaveformEditor.h"
#include "ui/sampler/QuorNoteWaveformWell.h"

#include "../GuiEvents.h"

using namespace quornote;

namespace
{
// Draws the waveform editor, the waveform well and the keymap strip on one sheet, frozen in a
// state that normally needs playback, a drag and a resting mouse. The constructor puts a kit of
// song samples into its own processor, then wires the components to it: editor and well read the
// first sample through one shared callback, and the strip works on the processor itself. Only
// after setSize() has laid them out does it zoom, drag and move the mouse, and it then drives the
// editor's timer by hand on a made-up clock.
class SamplerSheet : public juce::Component
{
public:
    SamplerSheet (int themeIndex, const FontSet& fonts, const core::Song& song)
    {
        lnf.setTheme (makeThemeForIndex (themeIndex));
        setLookAndFeel (&lnf);

        auto kit = gatherGallerySamples (song, 5);
        // Overlapping zones: two samples share keys 52..55; the rest sit apart.
        const int spans[5][2] = { { 36, 47 }, { 48, 55 }, { 52, 64 }, { 67, 71 }, { 72, 84 } };
        // The sample number also picks the row of spans, so the five samples asked for above and
        // the five rows belong together.
        for (int i = 0; i < (int) kit.samples.size(); ++i)
            kit.regions.push_back ({ i, (std::uint8_t) spans[i][0], (std::uint8_t) spans[i][1] });
        inside (processor).song.instruments = { kit };
        liveInside (processor).activeInstrument = 0;
        // Note 60 lies in the zone 52..64 alone; the selected zone ends at 55.
        liveInside (processor).playheads[0].note = 60;
        liveInside (processor).playheadCount = 1;

        const auto& sample = processor.getSong().instruments[0].samples[0];
        frames = (int) sample.getNumFrames();
        // Looks the sample up afresh on each call instead of keeping a pointer to its data. A
        // sample without frames gives false, and the channel count is at least 1.
        const auto source = [this] (const float*& data, int& count, int& channels)
        {
            const auto& s = processor.getSong().instruments[0].samples[0];
            data = s.frames.data();
            channels = std::max (1, s.channels);
            count = (int) s.getNumFrames();
            return count > 0;
        };

        addAndMakeVisible (editor);
        editor.setSampleSource (source);
        editor.setFonts (fonts);
        editor.setMergeChannels (false);
        // The editor reads its time from the member now, so the animation depends on the steps
        // below and not on how fast the machine is.
        inside (editor).setClock ([this] { return now; });
        // The positions are shares of the sample's length, kept apart so that they can be told
        // from each other: with 1000 frames the selection is 300..400, the marker 450, the loop
        // 500..800 and the playheads 550 and 620.
        editor.setLoopMarkers (1, frames * 5 / 10, frames * 8 / 10);
        editor.setSelection (true, frames * 3 / 10, frames * 4 / 10);
        editor.getHudInfo = [] { return QuorNoteWaveformEditor::HudInfo { true, 44100.0, false }; };
        editor.getMarkerInfo = [this] { return QuorNoteWaveformEditor::MarkerInfo { true, frames * 45 / 100, '9' }; };
        editor.getPlayheads = [this]
        {
            QuorNoteWaveformEditor::PlayheadSample p;
            p.count = 2;
            p.positions[0] = frames * 55 / 100;
            p.positions[1] = frames * 62 / 100;
            p.notes[0] = 255;
            p.notes[1] = 64;
            return p;
        };

        addAndMakeVisible (well);
        well.source = source;
        well.fonts = fonts;
        well.setLoop (1, frames / 2, frames);
        well.setPlayhead (true, 0.3);

        addAndMakeVisible (strip);
        strip.setFonts (fonts);
        // Needs the kit's regions, which were put into the processor above.
        strip.fitKeyRangeToZones();
        strip.setSelectedZone (1);

        // Calls resized(), which gives the children their bounds; the drag and mouse positions
        // below are in those children's own coordinates.
        setSize (980, 560);
        // No drop or exit follows, so the strip is still in mid-drag when it is drawn.
        strip.itemDragMove ({ juce::var ("quorkeysample:3"), nullptr, { 700, 20 } });
        strip.updateKeyActivity();

        // Zoomed in by six steps around the loop, then the timer runs long enough for the marker
        // to settle and the HUD under the mouse to open fully.
        for (int i = 0; i < 6; ++i)
            editor.zoomIn();
        inside (editor).well.updatePeakCache();
        editor.mouseMove (testing_support::mouseAt (editor, { 420, 60 }));
        // The clock moves before each tick, so the timer sees 20 ms pass every time: 60 ticks make
        // 1200 ms.
        for (int i = 0; i < 60; ++i)
        {
            now += 20;
            editor.timerCallback();
        }
    }

    ~SamplerSheet() override { setLookAndFeel (nullptr); }

    void resized() override
    {
        editor.setBounds (10, 30, getWidth() - 20, 260);
        well.setBounds (10, 320, getWidth() - 20, 80);
        strip.setBounds (10, 430, getWidth() - 20, 120);
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (findColour (QuorColourId::surface));
        g.setColour (findColour (QuorColourId::textDim));
        g.setFont (13.0f);
        g.drawText ("Waveform editor (zoomed, selection, loop, two playheads, 9xx marker, HUD)", 12, 8, 900, 18, juce::Justification::left);
        g.drawText ("Waveform well (loop, playhead)", 12, 298, 900, 18, juce::Justification::left);
        g.drawText ("Keymap strip (overlapping zones, zone 2 selected, drop key)", 12, 408, 900, 18, juce::Justification::left);
    }

private:
    QuorLookAndFeel lnf;
    // Declared before strip, whose initialiser takes references to it.
    QuorNoteAudioProcessor processor;
    QuorNoteWaveformEditor editor;
    QuorNoteWaveformWell well;
    QuorNoteKeymapStrip strip { processor, processor };
    int frames = 0;
    std::uint32_t now = 100000;
};
} // namespace

static const GalleryRegistrar samplerPictures ("sampler", [] (const GalleryContext& context)
{
    return std::vector<GalleryPicture> {
        makeGalleryPicture ("sampler", std::make_unique<SamplerSheet> (context.themeIndex, context.fonts, context.song))
    };
});
