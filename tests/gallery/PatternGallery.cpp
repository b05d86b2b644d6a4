// The pattern grid over the gallery's real module, twice: Cinema while stopped, with the cursor in
// edit mode on an effect parameter and a flashed header; Classic with a block selected, a held play
// row and the neighbouring tracks folded two ways (Effects folded and Folded).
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
// Poses two grids over the one song held by a single processor, so folds, the extra note column
// and the bookmark appear in both. The constructor does everything in order: it edits its own copy
// of the song, picks the pattern to show, moves the song into the processor, then sets each grid's
// view, cursor and selection. Much of that state is written straight into the grids' internals
// instead of being reached through mouse or keyboard input. After the move, the song must be read
// from the processor.
class PatternSheet : public juce::Component
{
public:
    PatternSheet (int themeIndex, core::Song song)
    {
        lnf.setTheme (makeThemeForIndex (themeIndex));
        setLookAndFeel (&lnf);

        if (song.tracks.size() > 3)
        {
            song.tracks[2].foldState = PatternEditor::foldEffects;
            song.tracks[3].foldState = PatternEditor::foldFolded;
        }
        // Gives the first track a second lane, which the Classic grid's cursor is placed in below.
        if (! song.tracks.empty())
            song.setNoteColumnCount (0, 2);
        // The busiest pattern after the first slot, so that Cinema also shows the slot before it.
        int shownSlot = 0, mostNotes = -1;
        // Starting mostNotes at -1 lets even a pattern without notes be chosen, and a tie keeps
        // the earlier slot. With a single slot the loop never runs and slot 0 is shown.
        for (int slot = 1; slot < (int) song.sequence.size(); ++slot)
        {
            const int p = song.sequence[(size_t) slot];
            if (! song.isValidPattern (p))
                continue;
            int notes = 0;
            // Only note values below 120 count: 119 does, 120 does not.
            for (const auto& row : song.patterns[(size_t) p].rows)
                for (const auto& cell : row)
                    notes += cell.note < 120 ? 1 : 0;
            if (notes > mostNotes)
            {
                mostNotes = notes;
                shownSlot = slot;
            }
        }
        const int shownPattern = song.sequence.empty() ? 0 : song.sequence[(size_t) shownSlot];
        if (song.isValidPattern (shownPattern))
            song.patterns[(size_t) shownPattern].bookmarks[16] = "verse";
        processor.setSong (std::move (song), false);

        const auto face = createEmbeddedTypeface (EmbeddedFace::grid);
        for (auto* grid : { &cinema, &classic })
        {
            // With the timer stopped, no tick can disturb the state posed below.
            grid->stopTimer();
            grid->setGridTypeface (face);
            addAndMakeVisible (*grid);
        }

        // Adds up the play lengths of the slots before the shown one: if slot 2 is shown after
        // lengths of 64 and 48, the offset is 112.
        int rowsBefore = 0;
        for (int slot = 0; slot < shownSlot; ++slot)
            rowsBefore += inside (processor).song.patterns[(size_t) inside (processor).song.sequence[(size_t) slot]].getPlayLength();
        for (auto* grid : { &cinema, &classic })
        {
            grid->setPatternIndex (shownPattern);
            grid->setSongRowOffset (rowsBefore);
        }

        cinema.setBounds (0, 0, 1100, 420);
        cinema.setViewMode (PatternEditor::viewCinema);
        cinema.setEditMode (true);
        cinema.setCursorRow (3);
        // Kept equal to the cursor row set just above.
        inside (cinema).cinemaAnchorRow = 3;
        inside (cinema).cursorTrack = 1;
        inside (cinema).cursorSubColumn = 7;
        cinema.flashTrackHeader (1);

        classic.setBounds (0, 430, 1100, 420);
        classic.setViewMode (PatternEditor::viewClassic);
        classic.setCursorRow (9);
        inside (classic).cursorLane = 1;
        // The block runs from this anchor to the cursor, so it covers rows 4 to 9; the play row at
        // 12 stays clear of it.
        inside (classic).selectionAnchorRow = 4;
        inside (classic).selectionAnchorColumn = 0;
        inside (classic).lastPlayRow = 12;
        classic.showStatus ("Copied");

        // The second grid starts at 430 and is 420 high, which makes 850, with a gap of 10 between
        // the two.
        setSize (1100, 850);
    }

    ~PatternSheet() override { setLookAndFeel (nullptr); }

    void paint (juce::Graphics& g) override { g.fillAll (lnf.findColour (QuorColourId::panel)); }

private:
    // Order matters: both grids are built from the processor, so it must come before them and
    // outlive them.
    QuorLookAndFeel lnf;
    QuorNoteAudioProcessor processor;
    PatternEditor cinema { inside (processor).song, processor.getPlaybackState(), processor, processor };
    PatternEditor classic { inside (processor).song, processor.getPlaybackState(), processor, processor };
};
} // namespace

static const GalleryRegistrar patternPictures ("pattern", [] (const GalleryContext& context)
{
    return std::vector<GalleryPicture> { makeGalleryPicture ("pattern", std::make_unique<PatternSheet> (context.themeIndex, context.song)) };
});
