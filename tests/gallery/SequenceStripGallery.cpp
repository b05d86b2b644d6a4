// The sequence strip in one theme, stacked on one sheet: wide and narrow, locked, loop markers,
// a playing and a pending slot, hover chevrons and a hovered length box, a drop indicator while
// a slot is dragged, a scrolled row, and an empty sequence. The song is a real module's.
#include "GalleryRegistry.h"

#include "../GuiEvents.h"
#include "SequenceStripInternals.h"
#include "core/QuorNoteAudioProcessor.h"
#include "engine/PlaybackState.h"
#include "ui/look/ColourTheme.h"
#include "ui/look/QuorLookAndFeel.h"
#include "ui/sequence/QuorNoteSequenceStrip.h"

using namespace quornote;

namespace
{
// Stacks six sequence strips in different states on one sheet. The constructor first pads the song
// so that the slots it points at exist, and makes an empty copy; then add() creates a strip, and
// the lines after it push that strip into its state through setters, internals and simulated mouse
// events. The strips are given the same door and clock, and five of them the same song, so the
// song must be complete before the first add(). Timers are stopped, and states that need a tick
// get one by hand.
class SequenceStripSheet : public juce::Component
{
public:
    SequenceStripSheet (const GalleryContext& context)
    {
        fonts = context.fonts;
        lnf.setTheme (makeThemeForIndex (context.themeIndex));
        setLookAndFeel (&lnf);

        song = context.song;
        if (song.patterns.empty())
            song.addPattern (64);
        // The lengths alternate: a song with one pattern gains patterns of 64, 24, 64, 24 and 64
        // rows.
        while (song.patterns.size() < 6)
            song.addPattern (song.patterns.size() % 2 == 0 ? 24 : 64);
        // New slots run through the patterns in turn: with 6 patterns, slot 13 gets pattern 1.
        while (song.sequence.size() < 24)
            song.sequence.push_back ((std::int32_t) (song.sequence.size() % song.patterns.size()));
        song.patterns[1].resize (24, song.getTotalNoteColumns());
        song.seqLoopStart = 1;
        song.seqLoopEnd = 3;
        emptySong = song;
        emptySong.sequence.clear();
        // The copied loop 1..3 would name slots the empty sequence does not have.
        emptySong.seqLoopStart = emptySong.seqLoopEnd = -1;

        playing.playing = true;
        playing.sequenceSlot = 1;

        add ("Wide: slot 2 current, mouse on the right chevron of slot 3, loop [1 .. 3]", song, stopped, 640);
        strips.back()->setCurrentSlot (2, false);
        // Slots start at x = 80 and are 34 wide, so slot 3 covers 182..216 and 212 is near its
        // right edge, on the chevron.
        hover (*strips.back(), 80 + 34 * 3 + 30, 12);

        add ("Wide: slot 1 playing, slot 4 pending, slot 5 just edited, edit mode on, the Oct box hovered", song, playing, 640);
        auto& busy = *strips.back();
        busy.setEditMode (true);
        inside (busy).pendingSlot = 4;
        busy.timerCallback();
        clock += 400;
        // Dated 60 ms back from the clock that was just moved on: 500400 - 60 = 500340, an edit
        // recent enough to show as just made.
        inside (busy).editFlashTimes[5] = clock - 60;
        hover (busy, busy.getWidth() - 300, 12);

        add ("Wide: locked, note release off, step Off, page 16, scope All", song, stopped, 640);
        auto& locked = *strips.back();
        locked.setSequenceLocked (true);
        locked.setAutoNoteOff (false);
        locked.setEditStep (0);
        locked.setPageMode (4);
        locked.setInsertScope (2);
        hover (locked, 80 + 34 * 2 + 12, 12);

        add ("Wide: scrolled, slot 3 dragged to gap 7, length box of slot 8 hovered with a 128-row preview", song, stopped, 640);
        auto& dragged = *strips.back();
        inside (dragged).scrollX = 120;
        // The scroll is limited first, and the positions below read scrollX back, so they hit the
        // right slot even if 120 was cut down.
        inside (dragged).constrainScroll();
        inside (dragged).previewLengthSlot = 8;
        inside (dragged).previewLength = 128;
        // At a scroll of 120 this is 80 + 272 - 120 + 12 = 244, inside slot 8; y = 27 reaches the
        // length box under the slot.
        hover (dragged, 80 + 34 * 8 - inside (dragged).scrollX + 12, 27);
        // Four pixels left of where slot 7 starts, which means the gap before it. The drag is
        // never ended, so the indicator stays.
        dragged.itemDragEnter ({ juce::var ("quorseq:3"), nullptr, { 80 + 34 * 7 - inside (dragged).scrollX - 4, 12 } });

        add ("Narrow (467): status button, the row scrolled to the end, the status button hovered", song, stopped, 467);
        auto& narrow = *strips.back();
        // Far beyond the row's end on purpose; constrainScroll() brings it back to the last
        // position.
        inside (narrow).scrollX = 100000;
        inside (narrow).constrainScroll();
        hover (narrow, narrow.getWidth() - 20, 12);

        add ("Empty sequence", emptySong, stopped, 640);
        hover (*strips.back(), 90, 12);

        setSize (680, 12 + (int) strips.size() * 62);
    }

    ~SequenceStripSheet() override
    {
        // The strips go before the look and feel is detached, which must happen while lnf still
        // exists.
        strips.clear();
        setLookAndFeel (nullptr);
    }

    void resized() override
    {
        for (size_t i = 0; i < strips.size(); ++i)
            strips[i]->setBounds (20, 30 + (int) i * 62, strips[i]->getWidth(), 36);
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (findColour (QuorColourId::background));
        g.setColour (findColour (QuorColourId::textDim));
        g.setFont (12.0f);
        for (int i = 0; i < captions.size(); ++i)
            g.drawText (captions[i], 20, 10 + i * 62, getWidth() - 30, 18, juce::Justification::left);
    }

private:
    void add (const juce::String& caption, core::Song& source, engine::PlaybackState& transport, int width)
    {
        captions.add (caption);
        auto strip = std::make_unique<QuorNoteSequenceStrip> (source, transport, door);
        inside (*strip).setClock ([this] { return clock; });
        strip->setFonts (fonts);
        strip->setSize (width, 36);
        addAndMakeVisible (*strip);
        // From here on only a direct timerCallback() moves a strip, so the picture does not depend
        // on when it is drawn.
        strip->stopTimer();
        strips.push_back (std::move (strip));
    }

    static void hover (QuorNoteSequenceStrip& strip, int x, int y)
    {
        // The position is in the strip's own coordinates, so it holds before resized() has placed
        // the strip; only its size must be set.
        strip.mouseMove (testing_support::mouseAt (strip, { x, y }));
    }

public:
    quornote::FontSet fonts;

private:
    QuorLookAndFeel lnf;
    core::Song song, emptySong;
    engine::PlaybackState stopped, playing;
    QuorNoteAudioProcessor door;   // the pictures make no edits
    juce::uint32 clock = 500000;
    juce::StringArray captions;
    // Declared last and so destroyed first, while the song, transports and door handed to the
    // strips by reference still exist.
    std::vector<std::unique_ptr<QuorNoteSequenceStrip>> strips;
};
} // namespace

static const GalleryRegistrar sequenceStripPictures ("sequence-strip", [] (const GalleryContext& context)
{
    return std::vector<GalleryPicture> { makeGalleryPicture ("sequence-strip", std::make_unique<SequenceStripSheet> (context)) };
});
