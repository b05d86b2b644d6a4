// The sampler view shell inside the editor in sampler mode, over three of the gallery song's
// samples mapped as three zones: WAVEFORM with a selection (the scope chip and the underlined
// buttons), and KEYZONES with the zones, one selected, and the sample list; and the shell's
// button rows alone at a width where every label and the chip's text fit.
#include "GalleryEditor.h"
#include "ProcessorInternals.h"
#include "GallerySamples.h"

#include "ui/look/ColourTheme.h"
#include "ui/look/QuorLookAndFeel.h"

namespace
{
void prepareKit (QuorNoteAudioProcessor& p)
{
    auto kit = gatherGallerySamples (inside (p).song, 3);
    const int spans[3][2] = { { 36, 47 }, { 48, 59 }, { 60, 76 } };
    for (int i = 0; i < (int) kit.samples.size(); ++i)
    {
        kit.regions.push_back ({ i, (std::uint8_t) spans[i][0], (std::uint8_t) spans[i][1] });
        kit.samples[(size_t) i].rootNote = (std::uint8_t) (spans[i][0] + 6);
    }
    inside (p).song.instruments.insert (inside (p).song.instruments.begin(), kit);
    p.setActiveInstrument (0);
    p.setSamplerMode (1);
    p.setTrackerFolded (true);
    p.setRhythmFolded (true);
}

/** The shell on its own, wide, with a selection of a known length and a filled clipboard. */
class WideShell : public juce::Component
{
public:
    WideShell (const GalleryContext& context)
    {
        lnf.setTheme (quornote::makeThemeForIndex (context.themeIndex));
        setLookAndFeel (&lnf);
        inside (processor).song.instruments = { gatherGallerySamples (context.song, 1) };
        auto& sample = inside (processor).song.instruments[0].samples[0];
        processor.setActiveInstrument (0);
        inside (processor).sampleSelection = commands::SampleSelection::make (0, (int) juce::jmin<double> ((double) sample.getNumFrames() - 1.0, 0.25 * sample.sampleRate));
        inside (processor).sampleClipboard.values = { 0.0f };
        shell.setFonts (context.fonts);
        addAndMakeVisible (shell);
        setSize (1140, 100);
        shell.timerCallback();
    }

    ~WideShell() override { setLookAndFeel (nullptr); }

    void resized() override { shell.setBounds (getLocalBounds()); }
    void paint (juce::Graphics& g) override { g.fillAll (findColour (quornote::QuorColourId::surface)); }

private:
    quornote::QuorLookAndFeel lnf;
    QuorNoteAudioProcessor processor;
    quornote::SamplerViewShell shell { processor, processor };
};

GalleryPicture shellPicture (const GalleryContext& context, const juce::String& name, int tab)
{
    auto picture = std::make_shared<EditorPicture> (context, [tab] (QuorNoteAudioProcessor& p)
    {
        prepareKit (p);
        if (tab == 0)
        {
            const auto frames = (int) inside (p).song.instruments[0].samples[0].getNumFrames();
            inside (p).sampleSelection = commands::SampleSelection::make (frames * 3 / 10, frames * 11 / 20);
        }
    });

    auto& shell = inside (picture->editor()).samplerView;
    shell.setActiveTab (tab);
    if (tab != 0)
        shell.keymapStrip.onZoneClicked (1);
    shell.timerCallback();
    picture->harness.pump();
    return editorPictureOf (name, picture, picture->editor());
}
} // namespace

static const GalleryRegistrar samplerShellPictures ("sampler-shell", [] (const GalleryContext& context)
{
    return std::vector<GalleryPicture> { shellPicture (context, "sampler-shell-waveform", 0),
                                         makeGalleryPicture ("sampler-shell-wide", std::make_unique<WideShell> (context)),
                                         shellPicture (context, "sampler-shell-keyzones", 1) };
});
