#include "DialogGallery.h"

#include "engine/SongSnapshot.h"
#include "ui/dialogs/AudioSettingsModal.h"
#include "ui/dialogs/ExportAudioDialog.h"
#include "ui/look/ColourTheme.h"
#include "ui/look/QuorLookAndFeel.h"

using namespace quornote;

namespace
{
constexpr int sheetWidth = 920, sheetHeight = 667;

/** Two 64-row patterns at 125 BPM, no loop markers: what the editor would offer for it. */
std::vector<ExportAudioDialog::ScopeOption> smallSongScopes()
{
    return {
        { "Whole song", { engine::RenderScope::wholeSong, -1 }, 15.36, true, "The full sequence, slot 00 to the end (about 0:15)." },
        { "Loop range", { engine::RenderScope::loopRange, -1 }, 0.0, false, "No loop range is set (the [ and ] markers)." },
        { "Current pattern", { engine::RenderScope::currentPattern, 1 }, 7.68, true, "Just pattern 1 (about 0:08)." },
    };
}

/** An editor-sized layer in one theme with a stand-in of the editor's panels under the dialog. */
class Backdrop : public juce::Component
{
public:
    explicit Backdrop (int themeIndex)
    {
        lnf.setTheme (makeThemeForIndex (themeIndex));
        setLookAndFeel (&lnf);
        setSize (sheetWidth, sheetHeight);
    }

    ~Backdrop() override
    {
        deleteAllChildren();
        setLookAndFeel (nullptr);
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (findColour (QuorColourId::background));
        g.setColour (findColour (QuorColourId::panel));
        g.fillRect (0, 0, getWidth(), 44);
        for (int row = 0; row < 28; ++row)
        {
            g.setColour (findColour (row % 4 == 0 ? QuorColourId::beatRow : QuorColourId::background));
            g.fillRect (220, 60 + row * 20, getWidth() - 240, 20);
            g.setColour (findColour (QuorColourId::noteText).withAlpha (0.6f));
            g.drawText (juce::String (row).paddedLeft ('0', 2) + "   C-4 01 40 ...", 230, 60 + row * 20, 300, 20,
                        juce::Justification::centredLeft);
        }
    }

    QuorLookAndFeel lnf;
};

template <typename Dialog>
Dialog& place (Backdrop& backdrop, Dialog* dialog)
{
    backdrop.addAndMakeVisible (dialog);
    dialog->setBounds (backdrop.getLocalBounds());
    return *dialog;
}

ExportAudioDialog* makeExportDialog (Backdrop& backdrop, const FontSet& fonts)
{
    auto* d = new ExportAudioDialog (smallSongScopes(), 48000.0, "demo", juce::File::getSpecialLocation (juce::File::tempDirectory),
                                     backdrop.findColour (QuorColourId::accent).getARGB(), fonts,
                                     [] (const engine::RenderScope&) { return engine::SongSnapshot(); });
    return &place (backdrop, d);
}

/** The audio settings card needs a device manager that outlives it. */
class AudioSettingsSheet : public Backdrop
{
public:
    AudioSettingsSheet (int themeIndex, const FontSet& fonts) : Backdrop (themeIndex)
    {
        devices.initialise (0, 2, nullptr, false);
        place (*this, new AudioSettingsModal (devices, findColour (QuorColourId::accent), fonts));
    }

    ~AudioSettingsSheet() override { deleteAllChildren(); }

    juce::AudioDeviceManager devices;
};
} // namespace

std::vector<GalleryPicture> makeDialogPictures (int themeIndex, const FontSet& fonts)
{
    std::vector<GalleryPicture> pictures;

    {
        auto backdrop = std::make_unique<Backdrop> (themeIndex);
        makeExportDialog (*backdrop, fonts);
        pictures.push_back ({ "export-editing", {}, std::move (backdrop) });
    }
    {
        auto backdrop = std::make_unique<Backdrop> (themeIndex);
        auto* d = makeExportDialog (*backdrop, fonts);
        d->getFormatControl().setSelectedIndex (exportFlac);
        d->getScopeControl().setSelectedIndex (2);
        d->getNormalizeControl().setSelectedIndex (1);
        pictures.push_back ({ "export-flac", {}, std::move (backdrop) });
    }
    {
        auto backdrop = std::make_unique<Backdrop> (themeIndex);
        makeExportDialog (*backdrop, fonts)->showProgressForPreview (0.4f);
        pictures.push_back ({ "export-rendering", {}, std::move (backdrop) });
    }
    {
        auto backdrop = std::make_unique<Backdrop> (themeIndex);
        makeExportDialog (*backdrop, fonts)->finishExport (true, "Exported \"demo.wav\"  (4.4 MB)");
        pictures.push_back ({ "export-finished", {}, std::move (backdrop) });
    }
    {
        auto backdrop = std::make_unique<Backdrop> (themeIndex);
        makeExportDialog (*backdrop, fonts)->finishExport (false, "Export failed. Check that the destination is writable.");
        pictures.push_back ({ "export-failed", {}, std::move (backdrop) });
    }
    pictures.push_back ({ "audio-settings", {}, std::make_unique<AudioSettingsSheet> (themeIndex, fonts) });
    return pictures;
}
