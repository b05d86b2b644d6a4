// The steps panel in one theme, stacked on one sheet: a real module's first pattern with a
// three-lane track and a folded two-lane track, in each lens; a volume run with its readout; a
// toast over a folded row; a narrow panel scrolled to a lane (sticky band); and no song.
#include "GalleryRegistry.h"

#include "ui/look/ColourTheme.h"
#include "ui/look/QuorLookAndFeel.h"
#include "ui/rhythm/QuorNoteStepsPanel.h"

using namespace quornote;

namespace
{
// Fills a copy of the context's song with known notes, then shows that one song in a stack of
// panels that differ in lens, size and state. The sheet's constructor works in order: theme, song,
// panels, and last the sheet's own size, which places the panels. The panels are given pointers to
// the sheet's song and playback state, so both must outlive them. The registrar at the end hands
// the sheet over as a single picture.
constexpr int sheetWidth = 900;

class StepsSheet : public juce::Component
{
public:
    explicit StepsSheet (const GalleryContext& context)
    {
        fonts = context.fonts;
        lnf.setTheme (makeThemeForIndex (context.themeIndex));
        setLookAndFeel (&lnf);

        song = context.song;
        while (song.tracks.size() < 4)
            song.addTrack ("Track");
        if (song.patterns.empty())
            song.addPattern (64);
        // A sequence of fewer than two slots becomes three slots of pattern 0, which exists by now
        // even if the song came empty.
        if (song.sequence.size() < 2)
            song.sequence = { 0, 0, 0 };
        song.tracks[1].name = "Chords";
        // The lane counts are set before getFirstColumnOfTrack is asked below, as three lanes in
        // track 1 move the columns of track 2.
        song.setNoteColumnCount (1, 3);
        song.setNoteColumnCount (2, 2);
        song.instruments.resize (juce::jmax ((size_t) 2, song.instruments.size()));
        auto& pattern = song.patterns[0];
        const int first = song.getFirstColumnOfTrack (1);
        for (int row = 0; row < pattern.getNumRows(); row += 4)
            for (int lane = 0; lane < 3; ++lane)
            {
                auto& cell = pattern.getCell (row, first + lane);
                // The lanes give 48, 52 and 56; rows 8, 24, 40 and so on lie two higher, at 50, 54
                // and 58.
                cell.note = (std::uint8_t) (48 + lane * 4 + (row % 16 == 8 ? 2 : 0));
                cell.instrument = 1;
                // The remainder keeps volumes within 40 to 127: row 16 gives 40 + 80 = 120, row 20
                // wraps to 40 + 12 = 52.
                cell.volume = (std::uint8_t) (40 + (row * 5) % 88);
                if (row % 8 == 4)
                {
                    cell.effect = 12;
                    cell.param = 0x30;
                }
            }
        const int second = song.getFirstColumnOfTrack (2);
        // Rows 2, 8, 14 and 20 alternate between the two lanes, as row / 6 gives 0, 1, 2 and 3.
        for (int row = 2; row < pattern.getNumRows(); row += 6)
            pattern.getCell (row, second + (row / 6) % 2).note = 60;

        add ("HITS, 900 px: a three-lane track, a folded two-lane track, sequence of several slots", 0, sheetWidth, 240);
        add ("VOL, a volume run on Chords lane 2 (readout)", 1, sheetWidth, 240);
        auto& vol = *panels.back();
        vol.beginValueEdit (1, 1, 4);
        vol.valueEdit.begin (100);
        // Nothing ends the edit here, so the panel is painted in the middle of the run.
        vol.valueEdit.update (112);
        add ("FX, after a click into the folded steps (toast)", 2, sheetWidth, 240);
        auto& fx = *panels.back();
        fx.toastText = "Unfold to edit steps";
        fx.toastStart = juce::jmax ((juce::uint32) 1, juce::Time::getMillisecondCounter());
        fx.toastX = 420;
        fx.toastY = 150;
        add ("NOTE, 520 px, scrolled to a lane (sticky band)", 3, 520, 120);
        panels.back()->firstVisibleRow = 3;
        add ("HITS, 400 px", 0, 400, 150);
        add ("No song", 0, 400, 60);
        // add has already attached the song, so a second attach takes it away again.
        panels.back()->attach (nullptr, nullptr, {}, {}, {}, {});

        int height = 30;
        for (auto& panel : panels)
            height += panel->getHeight() + 30;
        // Comes last because setSize calls resized, which can place only panels that exist. The
        // height is 30 + 1050 of panels + 6 * 30 = 1260.
        setSize (sheetWidth + 40, height);
    }

    ~StepsSheet() override
    {
        panels.clear();
        // lnf is a member and is destroyed before the Component base, so the base must let go of
        // it here.
        setLookAndFeel (nullptr);
    }

    void resized() override
    {
        int y = 30;
        for (auto& panel : panels)
        {
            panel->setTopLeftPosition (20, y);
            y += panel->getHeight() + 30;
        }
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (findColour (QuorColourId::background));
        g.setFont (12.0f);
        for (size_t i = 0; i < panels.size(); ++i)
        {
            g.setColour (findColour (QuorColourId::textDim));
            g.drawText (captions[(int) i], 20, panels[i]->getY() - 22, getWidth() - 30, 18, juce::Justification::left);
            g.setColour (findColour (QuorColourId::panel));
            g.fillRect (panels[i]->getBounds());
        }
    }

private:
    void add (const juce::String& caption, int lens, int width, int height)
    {
        captions.add (caption);
        auto panel = std::make_unique<QuorNoteStepsPanel>();
        panel->setFonts (fonts);
        panel->attach (&song, &playback, [] { return 0; }, [] { return 0; }, [] { return 1; }, [] { return 1; });
        panel->lens = lens;
        panel->foldedTracks = { 2 };
        panel->fixedHeight = height;
        panel->setSize (width, height);
        addAndMakeVisible (*panel);
        // The vector holds pointers, so references such as vol and fx stay good when it grows.
        panels.push_back (std::move (panel));
    }

    QuorLookAndFeel lnf;
    FontSet fonts;
    core::Song song;
    engine::PlaybackState playback;
    juce::StringArray captions;
    std::vector<std::unique_ptr<QuorNoteStepsPanel>> panels;
};
} // namespace

static const GalleryRegistrar stepsPictures ("steps", [] (const GalleryContext& context)
{
    std::vector<GalleryPicture> pictures;
    pictures.push_back (makeGalleryPicture ("steps-panel", std::make_unique<StepsSheet> (context)));
    return pictures;
});
