// The grid after chord entry and capture: a chord typed with Shift (the first track grown to three
// lanes in one step, the chord flashing on its row, the cursor one edit step below), and a captured
// take dropped at the cursor (merged into free lanes, with key-offs) or into a new pattern.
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
/** A grid over a real song showing its first sequence slot, after an action on it. */
class GridActionSheet : public juce::Component
{
public:
    using Action = std::function<void (PatternEditor&, core::Song&)>;

    GridActionSheet (int themeIndex, core::Song song, const Action& action)
    {
        lnf.setTheme (makeThemeForIndex (themeIndex));
        setLookAndFeel (&lnf);
        processor.setSong (std::move (song), false);

        grid.stopTimer();
        grid.setGridTypeface (createEmbeddedTypeface (EmbeddedFace::grid));
        addAndMakeVisible (grid);
        grid.setBounds (0, 0, 1100, 420);
        grid.setPatternIndex (processor.getSong().sequence.empty() ? 0 : processor.getSong().sequence[0]);
        grid.setViewMode (PatternEditor::viewClassic);
        action (grid, inside (processor).song);
        setSize (1100, 420);
    }

    ~GridActionSheet() override { setLookAndFeel (nullptr); }

    void paint (juce::Graphics& g) override { g.fillAll (lnf.findColour (QuorColourId::panel)); }

private:
    QuorLookAndFeel lnf;
    QuorNoteAudioProcessor processor;
    PatternEditor grid { inside (processor).song, processor.getPlaybackState(), processor, processor };
};

void typeChord (PatternEditor& grid, core::Song& song)
{
    // A free row of the first track, so the chord starts in lane 0.
    if (auto* pattern = song.isValidPattern (grid.getPatternIndex()) ? &song.patterns[(size_t) grid.getPatternIndex()] : nullptr)
    {
        int row = 4;
        while (row < pattern->getNumRows() - 1 && pattern->getCell (row, 0).note != core::NoteColumn::emptyNote)
            ++row;
        grid.setCursorRow (row);
    }
    grid.setEditMode (true);
    const juce::ModifierKeys shift { juce::ModifierKeys::shiftModifier };
    for (auto c : { 'Z', 'C', 'B' })
        grid.keyPressed (juce::KeyPress (c, shift, (juce::juce_wchar) c));
    grid.timerCallback();   // Shift is up: the chord is written
}

/** A chord held for four rows, then a line of four notes, at 120 BPM and 4 lines per beat. */
std::vector<PatternEditor::CaptureEvent> takeEvents (double rate)
{
    const double rowSamples = rate * 60.0 / (120.0 * 4.0);
    std::vector<PatternEditor::CaptureEvent> events;
    const auto add = [&] (double row, int note, bool on)
    {
        events.push_back ({ (std::int64_t) (row * rowSamples), note, on ? 0.8f : 0.0f, 0, on });
    };
    for (int note : { 48, 52, 55 })
        add (0.0, note, true);
    for (int note : { 48, 52, 55 })
        add (3.9, note, false);
    int row = 4;
    for (int note : { 60, 62, 64, 67 })
    {
        add (row + 0.1, note, true);
        add (row + 1.6, note, false);
        row += 2;
    }
    return events;
}

void captureTake (PatternEditor& grid, core::Song& song, bool toNewPattern)
{
    song.bpm = 120.0;
    song.lpb = 4;
    grid.setCursorRow (2);
    inside (grid).cursorTrack = song.tracks.size() > 1 ? 1 : 0;
    grid.onCapturedToNewPattern = [&grid, &song] (int slot)
    {
        if (slot >= 0 && slot < (int) song.sequence.size())
            grid.setPatternIndex (song.sequence[(size_t) slot]);
    };
    grid.captureToPattern (takeEvents (48000.0), 48000.0, toNewPattern, false, 2);
}
} // namespace

static const GalleryRegistrar patternChordPictures ("pattern-chord", [] (const GalleryContext& context)
{
    return std::vector<GalleryPicture> {
        makeGalleryPicture ("pattern-chord", std::make_unique<GridActionSheet> (context.themeIndex, context.song, typeChord))
    };
});

static const GalleryRegistrar patternCapturePictures ("pattern-capture", [] (const GalleryContext& context)
{
    const auto atCursor = [] (PatternEditor& grid, core::Song& song) { captureTake (grid, song, false); };
    const auto intoNew = [] (PatternEditor& grid, core::Song& song) { captureTake (grid, song, true); };
    return std::vector<GalleryPicture> {
        makeGalleryPicture ("pattern-capture", std::make_unique<GridActionSheet> (context.themeIndex, context.song, atCursor)),
        makeGalleryPicture ("pattern-capture-new", std::make_unique<GridActionSheet> (context.themeIndex, context.song, intoNew))
    };
});
