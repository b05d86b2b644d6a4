// The grid after a captured take: a held chord and a short line dropped at the cursor (merged
// into free lanes, with key-offs), and the same take captured into a new pattern of its own.
#include "GalleryRegistry.h"

#include "core/QuorNoteAudioProcessor.h"
#include "ui/look/ColourTheme.h"
#include "ui/look/QuorLookAndFeel.h"
#include "ui/pattern/PatternEditor.h"

using namespace quornote;

namespace
{
/** A chord held for four rows, then a line of four notes, at 120 BPM and 4 lines per beat. */
std::vector<PatternEditor::CaptureEvent> takeEvents (double rate)
{
    // Samples in one row: 60 / (120 * 4) is 0.125 seconds, so 6000 samples at 48000 Hz. The sheet
    // has to give its song the same tempo and lines per beat for the rows to line up.
    const double rowSamples = rate * 60.0 / (120.0 * 4.0);
    std::vector<PatternEditor::CaptureEvent> events;
    const auto add = [&] (double row, int note, bool on)
    {
        // Rows may be fractional; the position is cut to a whole sample. Note-offs carry zero
        // velocity.
        events.push_back ({ (std::int64_t) (row * rowSamples), note, on ? 0.8f : 0.0f, 0, on });
    };
    for (int note : { 48, 52, 55 })
        add (0.0, note, true);
    // Released just before row 4, so the chord is over when the line begins at 4.1.
    for (int note : { 48, 52, 55 })
        add (3.9, note, false);
    int row = 4;
    for (int note : { 60, 62, 64, 67 })
    {
        // Each note lasts one and a half rows and ends before the next starts: the first runs from
        // 4.1 to 5.6, the second starts at 6.1.
        add (row + 0.1, note, true);
        add (row + 1.6, note, false);
        row += 2;
    }
    return events;
}

// Does all its work in the constructor: loads its own copy of the song, poses the grid and cursor,
// then feeds the take through the grid's capture, leaving the finished result to be painted.
class PatternCaptureSheet : public juce::Component
{
public:
    PatternCaptureSheet (int themeIndex, core::Song song, bool toNewPattern)
    {
        lnf.setTheme (makeThemeForIndex (themeIndex));
        setLookAndFeel (&lnf);
        // Matches the tempo that takeEvents assumes, and is set before the song is moved into the
        // processor.
        song.bpm = 120.0;
        song.lpb = 4;
        processor.setSong (std::move (song), false);

        grid.stopTimer();
        grid.setGridTypeface (createEmbeddedTypeface (EmbeddedFace::grid));
        addAndMakeVisible (grid);
        grid.setBounds (0, 0, 1100, 420);
        const int shownPattern = processor.song.sequence.empty() ? 0 : processor.song.sequence[0];
        grid.setPatternIndex (shownPattern);
        grid.setViewMode (PatternEditor::viewClassic);
        grid.cursorRow = 2;
        grid.cursorTrack = processor.song.tracks.size() > 1 ? 1 : 0;

        // Set before the capture so that it is there when a new pattern is made. It receives a
        // sequence slot, not a pattern index, hence the lookup; a slot outside the sequence leaves
        // the grid where it was.
        grid.onCapturedToNewPattern = [this] (int slot)
        {
            const auto& s = processor.song;
            if (slot >= 0 && slot < (int) s.sequence.size())
                grid.setPatternIndex (s.sequence[(size_t) slot]);
        };
        grid.captureToPattern (takeEvents (48000.0), 48000.0, toNewPattern, false, 2);
        setSize (1100, 420);
    }

    // Detached here because lnf is a member and must not be destroyed while the component still
    // uses it.
    ~PatternCaptureSheet() override { setLookAndFeel (nullptr); }

    void paint (juce::Graphics& g) override { g.fillAll (lnf.findColour (QuorColourId::panel)); }

private:
    QuorLookAndFeel lnf;
    QuorNoteAudioProcessor processor;
    // Built from parts of the processor, so it has to be declared after it; it is then also
    // destroyed first.
    PatternEditor grid { processor.song, processor.playbackState, processor.snapshots, processor.undoHistory };
};
} // namespace

static const GalleryRegistrar patternCapturePictures ("pattern-capture", [] (const GalleryContext& context)
{
    return std::vector<GalleryPicture> {
        makeGalleryPicture ("pattern-capture", std::make_unique<PatternCaptureSheet> (context.themeIndex, context.song, false)),
        makeGalleryPicture ("pattern-capture-new", std::make_unique<PatternCaptureSheet> (context.themeIndex, context.song, true))
    };
});
