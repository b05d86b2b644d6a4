// The transport's pictures: a sheet of transport strips at twice their size (standalone full,
// compact and narrow, the plug-in's full strip; playing, armed, a take open, options changed,
// hovers) and the editor with TRANSPORT open and folded while a song plays.
#include "GalleryEditor.h"
#include "ProcessorInternals.h"

#include "ui/look/ColourTheme.h"
#include "ui/look/QuorLookAndFeel.h"
#include "ui/panels/QuorNoteTransportStrip.h"

#include "../GuiEvents.h"

using namespace quornote;

namespace
{
// Builds two kinds of picture: a sheet of separate strips put into fixed states through their
// setters, and whole editors whose processor and song are given the values of a playing song. The
// sheet lays its strips out at logical size and lets a transform enlarge them, while its labels
// and backgrounds are drawn in sheet pixels, so resized and paint must agree on where a row lies.
// The registrar at the end builds the sheet first, then one editor for each fold state.
constexpr float zoom = 2.0f;

class TransportSheet : public juce::Component
{
public:
    TransportSheet (int themeIndex, const FontSet& fonts)
    {
        lnf.setTheme (makeThemeForIndex (themeIndex));
        setLookAndFeel (&lnf);

        // Widths are before the zoom: 700 covers 1400 px of the sheet. The order matters, as the
        // code below picks the strips by index 0 to 3.
        const struct { const char* label; int width; bool standalone; } rows[] = {
            { "Standalone, full: playing, record armed, a take open, 3 takes, Mono at 4 lines, loop range, hover on tempo", 700, true },
            { "Standalone, compact: stopped, capture on, metronome and follow on, Cursor mode, hover on the space switch's left half", 600, true },
            { "Standalone, narrow: the More button holds loop, metronome and follow", 520, true },
            { "Plug-in, full: the tempo follows the host, no TAP; capture off", 640, false },
        };

        for (const auto& row : rows)
        {
            auto* strip = strips.add (new QuorNoteTransportStrip());
            labels.add (row.label);
            widths.push_back (row.width);
            strip->setStandalone (row.standalone);
            strip->setFonts (fonts);
            strip->setProductName (row.standalone ? "QuorStation" : "QuorNote");
            // The transform scales a strip's position as well as its size, which is why resized
            // divides by zoom.
            strip->setTransform (juce::AffineTransform::scale (zoom));
            addAndMakeVisible (strip);
        }

        auto& full = *strips[0];
        full.setPlaying (true);
        full.setRecordArmed (true);
        full.setRecordPoly (false);
        full.setRecordQuantize (4);
        full.setCaptureTakeOpen (true);
        full.setCaptureLevel (0.8f);
        full.setCaptureTakeCount (3);
        full.setLoopMode (2, "2-5");
        full.setPositionText ("2C:11");
        full.setElapsedText ("1:05.3");
        full.setTempo (127.5);

        auto& compact = *strips[1];
        compact.setMetronome (true);
        compact.setFollowPlayback (true);
        compact.setSpaceMode (1);
        compact.setCaptureTakeCount (1);
        compact.setLoopMode (3, {});
        compact.setPositionText ("00:00");
        compact.setElapsedText ("0:00.0");

        auto& narrow = *strips[2];
        narrow.setPositionText ("03:1F");
        narrow.setElapsedText ("0:12.4");
        narrow.setLoopMode (1, {});

        auto& plugin = *strips[3];
        plugin.setCaptureEnabled (false);
        plugin.setPositionText ("00:04");
        plugin.setElapsedText ("0:01.0");
        plugin.setTempo (98.0);
        plugin.setMetronome (true);

        // Calls resized, which gives the strips their bounds, so it has to come before the hovers,
        // which aim at rectangles inside the strips. The height of 40 + 4 * 80 = 360 holds the
        // four rows.
        setSize (1440, 40 + 4 * 80);

        // Hovers, as the pointer would leave them.
        full.mouseMove (testing_support::mouseAt (full, full.tempoItem.bounds.getCentre()));
        // The offset is in the strip's own units, before the zoom; at the exact centre the pointer
        // would be on the border of the two halves.
        compact.mouseMove (testing_support::mouseAt (compact, compact.spaceSwitchRect.getCentre().translated (-10, 0)));
    }

    ~TransportSheet() override { setLookAndFeel (nullptr); }

    void resized() override
    {
        // The transform multiplies these again: row 1 is set at y = 120 / 2 = 60 and shows at 120.
        // The division is exact for a zoom of 2; with 3, 40 / 3 = 13 would show at 39, off the
        // background that paint draws.
        for (int i = 0; i < strips.size(); ++i)
            strips[i]->setBounds (10 / (int) zoom, (40 + i * 80) / (int) zoom, widths[(size_t) i], 22);
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (findColour (QuorColourId::panel));
        g.setFont (13.0f);
        for (int i = 0; i < strips.size(); ++i)
        {
            g.setColour (findColour (QuorColourId::textDim));
            // The label takes y 20 to 38 of its 80 px row, just above the strip at 40.
            g.drawText (labels[i], 12, 20 + i * 80, 1400, 18, juce::Justification::left);
            g.setColour (findColour (QuorColourId::surface));
            g.fillRect (juce::Rectangle<int> (10, 40 + i * 80, (int) (widths[(size_t) i] * zoom), (int) (22 * zoom)));
        }
    }

private:
    QuorLookAndFeel lnf;
    juce::OwnedArray<QuorNoteTransportStrip> strips;
    juce::StringArray labels;
    // Runs parallel to strips and labels: one index names the same row in all three.
    std::vector<int> widths;
};

/** The editor while a song plays: slot 0x2C, row 0x11, 1:05.3 in, 127.5 BPM, looping slots 2-5. */
void playInEditor (QuorNoteEditor& editor)
{
    auto& p = inside (editor).audioProcessor;
    // The state is written directly and no playback is started, so the values shown do not depend
    // on audio running.
    p.getPlaybackState().playing = true;
    p.getPlaybackState().sequenceSlot = 0x2C;
    p.getPlaybackState().row = 0x11;
    p.getPlaybackState().metronomeOn = true;
    // 65.26 s is one minute and 5.26 s, which rounds to the 1:05.3 named above.
    liveInside (p).elapsedSeconds = 65.26;
    liveInside (p).currentTempo = 127.5;
    inside (p).song.loopSequence = true;
    inside (p).song.seqLoopStart = 2;
    inside (p).song.seqLoopEnd = 5;
    inside (editor).toggleMidiRecordArm();
    // Has to follow the writes above, so that the readout is refreshed from the new values.
    inside (editor).updateTransportReadout();
    editor.resized();
}
} // namespace

static const GalleryRegistrar transportPictures ("transport", [] (const GalleryContext& context)
{
    std::vector<GalleryPicture> pictures;
    pictures.push_back (makeGalleryPicture ("transport-strips", std::make_unique<TransportSheet> (context.themeIndex, context.fonts)));

    auto open = std::make_shared<EditorPicture> (context, [] (QuorNoteAudioProcessor& p) { p.setTransportFolded (false); });
    playInEditor (open->editor());
    pictures.push_back (editorPictureOf ("transport-open", open, open->editor()));

    // A second editor of its own, so the record arm toggled in the first one is not toggled back.
    auto folded = std::make_shared<EditorPicture> (context, [] (QuorNoteAudioProcessor& p) { p.setTransportFolded (true); });
    playInEditor (folded->editor());
    pictures.push_back (editorPictureOf ("transport-folded", folded, folded->editor()));
    return pictures;
});
