// The grid's status strip and overlays: the effect readout with its clamp, a badged clipboard message,
// a named bookmark with its bubble, an instrument dragged over a cell, both scroll bars (top); a pending
// chord's bubble and a track header dragged with its drop marker (bottom).
#include "GridInternals.h"
#include "GalleryRegistry.h"
#include "ProcessorInternals.h"

#include "core/QuorNoteAudioProcessor.h"
#include "ui/look/ColourTheme.h"
#include "ui/look/QuorLookAndFeel.h"
#include "ui/pattern/PatternEditor.h"

using namespace quornote;

namespace
{
class PatternOverlaySheet : public juce::Component
{
public:
    PatternOverlaySheet (int themeIndex, core::Song song)
    {
        lnf.setTheme (makeThemeForIndex (themeIndex));
        setLookAndFeel (&lnf);
        processor.setSong (std::move (song), false);
        while (processor.getSong().tracks.size() < 8)
            inside (processor).song.addTrack ("Track " + std::to_string (inside (processor).song.tracks.size() + 1));
        inside (processor).song.tracks[1].foldState = PatternEditor::foldEffects;

        const int shown = inside (processor).song.sequence.empty() ? 0 : inside (processor).song.sequence[0];
        for (auto* grid : { &top, &bottom })
        {
            grid->stopTimer();
            grid->millisecondClock = [] { return 50000u; };
            grid->setGridTypeface (createEmbeddedTypeface (EmbeddedFace::grid));
            addAndMakeVisible (*grid);
            grid->setPatternIndex (shown);
            grid->setViewMode (PatternEditor::viewClassic);
        }
        top.setBounds (0, 0, 900, 360);
        bottom.setBounds (0, 370, 900, 360);

        auto& pattern = inside (processor).song.patterns[(size_t) juce::jmax (0, shown)];
        const int rows = pattern.getNumRows();

        // Top: the cursor on a Set Volume above its top, a copy message, a section and a drop.
        top.setCursorRow (juce::jmin (6, rows - 1));
        inside (top).cursorSubColumn = 6;
        if (top.getCursorRow() >= 0)
        {
            auto& c = pattern.getCell (top.getCursorRow(), 0);
            c.effect = 12;
            c.param = 0x90;
        }
        top.setRecordQuantize (4);
        top.showClipboardStatus ("Copied", 1, ClipboardExtent::pattern);
        inside (top).statusTime = 50000u - 300u;
        pattern.bookmarks[juce::jmin (4, rows - 1)] = "Chorus";
        inside (top).hoverBookmarkRow = juce::jmin (4, rows - 1);
        inside (top).dropHoverRow = juce::jmin (10, rows - 1);
        inside (top).dropHoverTrack = 2;
        top.setTopRow (2);
        inside (top).firstVisibleTrack = 1;

        // Bottom: a chord waiting for Shift to come up, and a header being dragged.
        inside (bottom).pendingChord = true;
        inside (bottom).chordRow = juce::jmin (8, rows - 1);
        inside (bottom).chordTrack = 0;
        for (int note : { 48, 52, 55 })
        {
            core::NoteColumn c;
            c.note = (std::uint8_t) note;
            inside (bottom).chordCells.push_back (c);
        }
        inside (bottom).headerDragging = true;
        inside (bottom).draggedTrack = 0;
        inside (bottom).dropSlot = 2;
        bottom.showStatus ("Chord: C");
        inside (bottom).statusTime = 50000u - 1750u;   // half faded

        setSize (900, 730);
    }

    ~PatternOverlaySheet() override { setLookAndFeel (nullptr); }

    void paint (juce::Graphics& g) override { g.fillAll (lnf.findColour (QuorColourId::panel)); }

private:
    QuorLookAndFeel lnf;
    QuorNoteAudioProcessor processor;
    PatternEditor top { inside (processor).song, processor.getPlaybackState(), processor, processor };
    PatternEditor bottom { inside (processor).song, processor.getPlaybackState(), processor, processor };
};
} // namespace

static const GalleryRegistrar patternOverlayPictures ("pattern-overlays", [] (const GalleryContext& context)
{
    return std::vector<GalleryPicture> {
        makeGalleryPicture ("pattern-overlays", std::make_unique<PatternOverlaySheet> (context.themeIndex, context.song))
    };
});
