// The grid after a chord typed with Shift: the first track grown to three lanes in one step, the
// chord flashing on its row and the cursor one edit step below.
#include "GalleryRegistry.h"

#include "core/QuorNoteAudioProcessor.h"
#include "ui/look/ColourTheme.h"
#include "ui/look/QuorLookAndFeel.h"
#include "ui/pattern/PatternEditor.h"

using namespace quornote;

namespace
{
class PatternChordSheet : public juce::Component
{
public:
    PatternChordSheet (int themeIndex, core::Song song)
    {
        lnf.setTheme (makeThemeForIndex (themeIndex));
        setLookAndFeel (&lnf);
        processor.setSong (std::move (song), false);

        grid.stopTimer();
        grid.setGridTypeface (createEmbeddedTypeface (EmbeddedFace::grid));
        addAndMakeVisible (grid);
        grid.setBounds (0, 0, 1100, 420);
        const int shownPattern = processor.song.sequence.empty() ? 0 : processor.song.sequence[0];
        grid.setPatternIndex (shownPattern);
        grid.setViewMode (PatternEditor::viewClassic);

        // A free row of the first track, so the chord starts in lane 0.
        if (auto* pattern = processor.song.isValidPattern (shownPattern) ? &processor.song.patterns[(size_t) shownPattern] : nullptr)
        {
            int row = 4;
            while (row < pattern->getNumRows() - 1 && pattern->getCell (row, 0).note != core::NoteColumn::emptyNote)
                ++row;
            grid.cursorRow = row;
        }
        grid.editMode = true;
        const juce::ModifierKeys shift { juce::ModifierKeys::shiftModifier };
        for (auto c : { 'Z', 'C', 'B' })
            grid.keyPressed (juce::KeyPress (c, shift, (juce::juce_wchar) c));
        grid.timerCallback();   // Shift is up: the chord is written
        setSize (1100, 420);
    }

    ~PatternChordSheet() override { setLookAndFeel (nullptr); }

    void paint (juce::Graphics& g) override { g.fillAll (lnf.findColour (QuorColourId::panel)); }

private:
    QuorLookAndFeel lnf;
    QuorNoteAudioProcessor processor;
    PatternEditor grid { processor.song, processor.playbackState, processor.snapshots, processor.undoHistory };
};
} // namespace

static const GalleryRegistrar patternChordPictures ("pattern-chord", [] (const GalleryContext& context)
{
    return std::vector<GalleryPicture> {
        makeGalleryPicture ("pattern-chord", std::make_unique<PatternChordSheet> (context.themeIndex, context.song))
    };
});
