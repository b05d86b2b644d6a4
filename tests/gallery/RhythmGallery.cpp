// The rhythm generator's pictures: the EUCLID panel on one sheet (the default state, gaps, a
// scale walk with a stamp report, 32 steps, the narrow widths) with the STEPS | EUCLID tabs; and
// the editor with the EUCLID panel open after a stamp into the real song's first pattern.
#include "GridInternals.h"
#include "GalleryEditor.h"

#include "ui/look/ColourTheme.h"
#include "ui/look/QuorLookAndFeel.h"
#include "ui/rhythm/QuorNoteModeTabs.h"
#include "ui/rhythm/QuorNoteRhythmPanel.h"
#include "ui/rhythm/RhythmTables.h"

using namespace quornote;

namespace
{
// Builds two pictures: a sheet of six generator panels with two tab strips, and a whole editor
// with a rhythm stamped into its song. The sheet's constructor calls add() for a panel at a time,
// which keeps caption and panel under the same index, and then sets its size; resized() and
// paint() both place row i from rowHeight. The editor picture runs on a real processor and needs a
// pump after the stamp.
constexpr int rowHeight = 122;

class RhythmSheet : public juce::Component
{
public:
    explicit RhythmSheet (const GalleryContext& context)
    {
        lnf.setTheme (makeThemeForIndex (context.themeIndex));
        setLookAndFeel (&lnf);
        fonts = context.fonts;

        add ("Default state, 640 x 90: Bossa groove", RhythmState(), 640);

        auto gaps = RhythmState();
        gaps.gaps = true;
        add ("Fill the gaps on: E(11,16), gaps of the shape", gaps, 640);

        // A copy of the preset, so rotating it leaves the table as it was; the rotated state no
        // longer equals the groove, hence the caption's "no name".
        auto walk = getGroovePresets (nullptr)[4].state;   // Pentatonic riff
        walk.rotation = 1;
        add ("Scale walk (scl+ Minor pentatonic), rotated (no name), after a stamp", walk, 640);
        // The text is set by hand because nothing is stamped on the sheet.
        panels.back()->setStatusText ("wrote 7 notes, track 2 lane 2 (repeated to fill)");

        auto dense = RhythmState();
        dense.hits = 13;
        dense.steps = 32;
        dense.accents = 4;
        // Twelve notes to an octave, counted from 0: 107 = 8 * 12 + 11, the B-8 of the caption.
        dense.baseNote = 107;
        dense.playMode = 6;
        add ("32 steps, 13 hits, 4 accents, note B-8, 7th chords", dense, 640);

        add ("Width 460: the formula only", RhythmState(), 460);
        add ("Width 380: no name area", getGroovePresets (nullptr)[0].state, 380);

        for (int id : { 0, 1 })
        {
            auto tab = std::make_unique<QuorNoteModeTabs>();
            tab->setFonts (fonts);
            tab->setCurrentTab (id);
            addAndMakeVisible (*tab);
            tabs.push_back (std::move (tab));
        }

        // Sized last, because resized() walks the panels and tabs made above. Six panels give 30 +
        // 6 * 122 + 60 = 822, with the tabs at 762.
        setSize (700, 30 + (int) panels.size() * rowHeight + 60);
    }

    ~RhythmSheet() override
    {
        // The children go while the look and feel is still alive, and it is detached before the
        // member lnf is destroyed, since the Component base outlives the members.
        panels.clear();
        tabs.clear();
        setLookAndFeel (nullptr);
    }

    void resized() override
    {
        // The width stays as add() set it, so the narrow panels keep their 460 and 380.
        for (size_t i = 0; i < panels.size(); ++i)
            panels[i]->setBounds (20, 30 + (int) i * rowHeight, panels[i]->getWidth(), 90);
        const int y = 30 + (int) panels.size() * rowHeight;
        for (size_t i = 0; i < tabs.size(); ++i)
            tabs[i]->setBounds (20 + (int) i * 160, y, 121, 16);
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (findColour (QuorColourId::background));
        g.setColour (findColour (QuorColourId::textDim));
        g.setFont (12.0f);
        for (int i = 0; i < captions.size(); ++i)
            g.drawText (captions[i], 20, 8 + i * rowHeight, getWidth() - 30, 18, juce::Justification::left);
        g.drawText ("Mode tabs, 121 px: EUCLID current, STEPS current", 20, 8 + (int) panels.size() * rowHeight,
                    getWidth() - 30, 18, juce::Justification::left);

        // The card's surface under each panel, as in the editor.
        g.setColour (findColour (QuorColourId::panel));
        for (const auto& panel : panels)
            g.fillRect (panel->getBounds());
    }

private:
    void add (const juce::String& caption, const RhythmState& state, int width)
    {
        captions.add (caption);
        auto panel = std::make_unique<QuorNoteRhythmPanel>();
        panel->setFonts (fonts);
        panel->setState (state);
        panel->getTargetLabel = [] { return juce::String ("-> track 2 Bass lane 2"); };
        panel->setSize (width, 90);
        addAndMakeVisible (*panel);
        panels.push_back (std::move (panel));
    }

    QuorLookAndFeel lnf;
    FontSet fonts;
    juce::StringArray captions;
    std::vector<std::unique_ptr<QuorNoteRhythmPanel>> panels;
    std::vector<std::unique_ptr<QuorNoteModeTabs>> tabs;
};
} // namespace

static const GalleryRegistrar rhythmPictures ("rhythm", [] (const GalleryContext& context)
{
    std::vector<GalleryPicture> pictures;
    pictures.push_back (makeGalleryPicture ("rhythm-panel", std::make_unique<RhythmSheet> (context)));

    auto stamped = std::make_shared<EditorPicture> (context, [] (QuorNoteAudioProcessor& p)
    {
        p.setRhythmMode (0);
        p.setRhythmFolded (false);
        p.setSamplesFolded (true);
        p.setRhythmState (getGroovePresets (nullptr)[0].state);
    });
    auto& editor = stamped->editor();
    inside (inside (editor).patternEditor).cursorTrack = 1;
    inside (editor).patternEditor.setCursorRow (4);
    // The stamp takes the state the panel holds, not the preset again, and comes after the cursor
    // has been placed.
    inside (editor).stampRhythm (inside (editor).rhythmPanel.state);
    stamped->harness.pump();
    pictures.push_back (editorPictureOf ("rhythm-editor", stamped, editor));
    return pictures;
});
