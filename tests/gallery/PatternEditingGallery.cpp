// The grid while editing: a block selected by dragging and a track header dragged towards a new place
// with its drop marker; beside it the six value popups of the cell and track menus.
#include "GridInternals.h"
#include "GalleryRegistry.h"
#include "ProcessorInternals.h"

#include "core/QuorNoteAudioProcessor.h"
#include "ui/look/ColourTheme.h"
#include "ui/look/QuorLookAndFeel.h"
#include "ui/pattern/PatternDialogs.h"
#include "ui/pattern/PatternEditor.h"

using namespace quornote;

namespace
{
class PatternEditingSheet : public juce::Component
{
public:
    PatternEditingSheet (int themeIndex, core::Song song)
    {
        lnf.setTheme (makeThemeForIndex (themeIndex));
        setLookAndFeel (&lnf);

        // The pattern with the most notes, so that the block holds some.
        int shownPattern = 0, mostNotes = -1;
        for (int p = 0; p < (int) song.patterns.size(); ++p)
        {
            int notes = 0;
            for (const auto& row : song.patterns[(size_t) p].rows)
                for (const auto& cell : row)
                    notes += cell.note < 120 ? 1 : 0;
            if (notes > mostNotes)
            {
                mostNotes = notes;
                shownPattern = p;
            }
        }
        processor.setSong (std::move (song), false);

        grid.stopTimer();
        grid.setGridTypeface (createEmbeddedTypeface (EmbeddedFace::grid));
        addAndMakeVisible (grid);
        grid.setBounds (0, 0, 1100, 420);
        grid.setPatternIndex (shownPattern);
        grid.setViewMode (PatternEditor::viewClassic);

        // A block dragged from row 2 of the first track to row 9 of the second, and the third
        // track's header held over the first's.
        inside (grid).selectionAnchorRow = 2;
        inside (grid).selectionAnchorColumn = 0;
        grid.setCursorRow (9);
        inside (grid).cursorTrack = juce::jmin (1, (int) inside (processor).song.tracks.size() - 1);
        inside (grid).cursorSubColumn = 3;
        if (processor.getSong().tracks.size() > 2)
        {
            inside (grid).headerPressed = inside (grid).headerDragging = true;
            inside (grid).draggedTrack = 2;
            inside (grid).headerDragX = inside (grid).getTrackX (0) + 150;
            inside (grid).headerGrabOffset = 40;
            inside (grid).dropSlot = inside (grid).trackDropSlotAt (inside (grid).headerDragX, 2);
        }

        using namespace patternpopups;
        inside (processor).song.tracks[0].pan = 0.25f;
        popups.add (new SetBpmPopup (125, {}));
        popups.add (new GenericSliderPopup ("EC  Note Cut", "Amount (0-F):", 0.0, 15.0, 1.0, 4.0, {}));
        popups.add (new FadePopup (true, 16, {}));
        popups.add (new PitchSlidePopup (60, 67, 16, {}));
        popups.add (new VolumePopup (inside (processor).song, 0, {}));
        popups.add (new PanPopup (inside (processor).song, 0, {}));

        int x = 10, y = 440;
        for (int i = 0; i < popups.size(); ++i)
        {
            auto* popup = popups[i];
            if (i == 3)
            {
                x = 10;
                y = 440 + 150;
            }
            addAndMakeVisible (popup);
            popup->setTopLeftPosition (x, y);
            x += popup->getWidth() + 20;
        }
        setSize (1100, 850);
    }

    ~PatternEditingSheet() override
    {
        popups.clear();
        setLookAndFeel (nullptr);
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (lnf.findColour (QuorColourId::panel));
        // The bubble each popup sits in when it opens.
        g.setColour (lnf.findColour (QuorColourId::surface));
        for (auto* popup : popups)
            g.fillRoundedRectangle (popup->getBounds().expanded (4).toFloat(), 6.0f);
    }

private:
    QuorLookAndFeel lnf;
    QuorNoteAudioProcessor processor;
    PatternEditor grid { inside (processor).song, processor.getPlaybackState(), processor, processor };
    juce::OwnedArray<juce::Component> popups;
};
} // namespace

static const GalleryRegistrar patternEditingPictures ("pattern-edit", [] (const GalleryContext& context)
{
    return std::vector<GalleryPicture> {
        makeGalleryPicture ("pattern-edit", std::make_unique<PatternEditingSheet> (context.themeIndex, context.song))
    };
});
