// The inspector: texts built from the sample's facts, the tune layout at each width, dots, the
// gestures and what they report, the preview poll, and the tooltips.
#include "GuiEvents.h"
#include "core/QuorNoteAudioProcessor.h"
#include "ui/panels/QuorNoteInspector.h"

#include <gtest/gtest.h>

namespace inspector_test
{
using namespace quornote;
using testing_support::mouseAt;
using Inspector = QuorNoteInspector;

namespace
{
using testing_support::leftButton;

// The baseline the tests alter a field at a time. Its figures agree with each other: 66150 frames
// at 44100 Hz last 1.5 s. Tempo, tune and bit depth keep their defaults, which some tests rely on.
Inspector::SampleInfo aSample()
{
    Inspector::SampleInfo i;
    i.hasSample = true;
    i.name = "Kick";
    i.slotNumber = 3;
    i.rootNote = 60;
    i.rootSource = Inspector::RootSource::FromFile;
    i.durationSeconds = 1.5;
    i.frameCount = 66150;
    i.sampleRate = 44100.0;
    i.channels = 2;
    i.loopTypeText = "Forward";
    i.loopStart = 100;
    i.loopEnd = 1000;
    i.usageCount = 2;
    return i;
}

/** An inspector of a width, painted once so that its controls react. */
struct Shown
{
    // The callbacks are set after the first paint, so the log holds only what a test's own
    // gestures cause. They capture this, so a Shown has to stay where it was built.
    explicit Shown (Inspector::SampleInfo info = aSample(), int width = 280)
    {
        inspector.setSize (width, 520);
        inspector.setInfo (info);
        paint();
        // Each callback adds a short word and its arguments to the log, so one string comparison
        // checks which callbacks ran, in what order and with what values. Field 0 is the pitch box
        // and 1 the fine box.
        inspector.onTuneDragStart = [this] (int f) { events.add ("start " + juce::String (f)); };
        inspector.onTuneDrag = [this] (int f, int d, bool fine) { events.add ("drag " + juce::String (f) + " " + juce::String (d) + (fine ? " fine" : "")); };
        inspector.onTuneDragEnd = [this] { events.add ("end"); };
        inspector.onTuneDragCancel = [this] { events.add ("cancel"); };
        inspector.onReturnFocus = [this] { events.add ("focus"); };
        // Logged as the enumerator's number, so reordering TuneAction changes the expected
        // strings: 0 and 1 step the pitch down and up, 2 and 3 the fine tune down and up, and 4 is
        // the reset.
        inspector.onTuneAction = [this] (Inspector::TuneAction a) { events.add ("action " + juce::String ((int) a)); };
        inspector.onHeaderClicked = [this] { events.add ("header"); };
        inspector.onKeyTrackingChanged = [this] (bool t) { events.add (t ? "track" : "fixed"); };
        inspector.onAutoPreviewChanged = [this] (bool on) { events.add (on ? "auto on" : "auto off"); };
        inspector.onPreviewStart = [this] (bool loop) { events.add (loop ? "play loop" : "play"); };
        inspector.onPreviewStop = [this] { events.add ("stop"); };
        inspector.onRootClicked = [this] (juce::Point<int>) { events.add ("root"); };
        inspector.onTuneValueEntered = [this] (int f, int v) { events.add ("typed " + juce::String (f) + " " + juce::String (v)); };
    }

    void paint() { testing_support::paintToImage (inspector); }
    void down (juce::Point<int> p) { inspector.mouseDown (mouseAt (inspector, p, leftButton)); }
    // The release also carries the point of the press, and counts as moved when the two differ.
    // That is what separates a click from a drag.
    void up (juce::Point<int> p, juce::Point<int> from) { inspector.mouseUp (mouseAt (inspector, p, leftButton, 1, p != from, from)); }
    juce::String joined() const { return events.joinIntoString (", "); }

    Inspector inspector;
    juce::StringArray events;
};
} // namespace

// The tune is split into the nearest whole semitone and the cents left over: 1.6 gives +2 st and
// -40 ct. The shown parts have limits but the total does not: 60 shows +48 st and +50 ct beside =
// +60.00 st. A half stays at the lower semitone here, 0.5 being +0 st and +50 ct.
TEST (Inspector, FormatTuneSplitsSemitonesAndCents)
{
    struct Case { float tune, fine; const char *pitch, *cents, *total, *automatic; };
    for (const auto& c : { Case { 0.0f, 0.0f, "+0 st", "+0 ct", "= +0.00 st", "" },
                           Case { -0.25f, 0.0f, "+0 st", "-25 ct", "= -0.25 st", "" },
                           Case { 1.6f, 0.0f, "+2 st", "-40 ct", "= +1.60 st", "" },
                           Case { 0.5f, 0.0f, "+0 st", "+50 ct", "= +0.50 st", "" },
                           Case { 60.0f, 0.0f, "+48 st", "+50 ct", "= +60.00 st", "" },
                           Case { -3.0f, 0.0f, "-3 st", "+0 ct", "= -3.00 st", "" },
                           Case { 1.0f, 0.25f, "+1 st", "+0 ct", "= +1.25 st", "+25 auto" },
                           Case { 0.0f, -0.07f, "+0 st", "+0 ct", "= -0.07 st", "-7 auto" } })
    {
        SCOPED_TRACE (c.tune);
        Inspector i;
        auto info = aSample();
        // The automatic part is added to the total only. With tune 1.0 and fine 0.25 the boxes
        // still read +1 st and +0 ct, while the total is +1.25 st.
        info.fineTuning = c.fine;
        i.setInfo (info);
        // Called with a tune of its own, apart from the one in the info; setInfo is needed first
        // for the fine tuning.
        i.formatTune (c.tune);
        EXPECT_EQ (i.pitchText, c.pitch);
        EXPECT_EQ (i.fineText, c.cents);
        EXPECT_EQ (i.totalText, c.total);
        EXPECT_EQ (i.autoTuneText, c.automatic);
    }
}

TEST (Inspector, TextsOfTheSampleFacts)
{
    Inspector i;
    auto info = aSample();
    // Rounded to a whole number for display, so 119.6 reads 120 BPM.
    info.tempoBpm = 119.6f;
    i.setInfo (info);
    EXPECT_EQ (i.slotText, "03");
    EXPECT_EQ (i.kindText, "Sample");
    EXPECT_EQ (i.rootText, "C-5");
    EXPECT_EQ (i.tempoText, "120 BPM");
    EXPECT_EQ (i.lengthText, "1.50 s");
    EXPECT_EQ (i.rateText, "44.1 kHz");
    // aSample leaves the bit depth unset, and that is shown as 32-bit float.
    EXPECT_EQ (i.bitText, "32-bit float");
    EXPECT_EQ (i.channelsText, "Stereo");
    EXPECT_EQ (i.loopText, "Forward");
    EXPECT_EQ (i.usageText, "2 patterns");
    EXPECT_EQ (i.keyTrackingHelp, "Detunes on top of Root + the played key.");
    EXPECT_EQ (i.well.loopType, 1);
    EXPECT_EQ (i.well.loopEnd, 1000);

    info.isModuleSample = true;
    // A module sample's rate is marked as approximate: 8363 Hz becomes ~8.4 kHz.
    info.sampleRate = 8363.0;
    info.bitDepth = 16;
    info.keyTracking = false;
    info.loopTypeText = {};
    // Slots are shown in hexadecimal with at least two digits: 300 = 1 x 256 + 2 x 16 + 12, so
    // 12C.
    info.slotNumber = 300;
    i.setInfo (info);
    EXPECT_EQ (i.rateText, "~8.4 kHz");
    EXPECT_EQ (i.kindText, "Module sample");
    EXPECT_EQ (i.bitText, "16 bit");
    EXPECT_EQ (i.loopText, "None");
    EXPECT_EQ (i.slotText, "12C");
    EXPECT_EQ (i.well.loopType, 0);
    EXPECT_EQ (i.keyTrackingHelp, "Fixed one-shot - Root is just a label. Tune sets its pitch.");
}

// Separates unknown from zero: a usage of -1 gives a dash, while 0 is a real count and reads "0
// patterns". One is the only singular.
TEST (Inspector, ChannelsUsageAndEmptyValues)
{
    struct Case { int channels; const char* channelText; int usage; const char* usageText; };
    for (const auto& c : { Case { 0, "--", -1, "--" }, Case { 1, "Mono", 1, "1 pattern" },
                           Case { 6, "6 ch", 0, "0 patterns" } })
    {
        Inspector i;
        auto info = aSample();
        info.channels = c.channels;
        info.usageCount = c.usage;
        // The duration is still 1.5 s here, so the dash comes from the missing frames.
        info.frameCount = 0;
        i.setInfo (info);
        EXPECT_EQ (i.channelsText, c.channelText);
        EXPECT_EQ (i.usageText, c.usageText);
        EXPECT_EQ (i.lengthText, "--");
    }

    Inspector i;
    // A default SampleInfo means no sample: value fields turn into dashes, while the kind, the
    // total and the key-tracking help go blank.
    i.setInfo ({});
    for (auto* t : { &i.rootText, &i.tempoText, &i.lengthText, &i.rateText, &i.bitText, &i.channelsText,
                     &i.loopText, &i.usageText, &i.pitchText, &i.fineText })
        EXPECT_EQ (*t, "--");
    EXPECT_TRUE (i.kindText.isEmpty() && i.totalText.isEmpty() && i.keyTrackingHelp.isEmpty());
}

TEST (Inspector, SetUsageChangesOnlyOnDifferentFiguresEvenWithoutASample)
{
    Inspector i;
    i.setInfo ({});
    Inspector::UsageInfo u;
    u.patterns = 4;
    i.setUsage (u);
    EXPECT_EQ (i.usageText, "4 patterns");
    EXPECT_EQ (i.info.usageCount, 4);
    // A marker in the text: had the second, identical call rebuilt it, "4 patterns" would be back.
    i.usageText = "unchanged";
    i.setUsage (u);
    EXPECT_EQ (i.usageText, "unchanged");
}

// A detected root turns green from a confidence of 0.9 and is gold below that. Roots from the file
// or set by the user are green even at confidence 0. Without a root there is no dot, however high
// the confidence.
TEST (Inspector, DotsOfTheRootAndTempoChips)
{
    struct Case { Inspector::RootSource source; float confidence; int root; juce::uint32 colour; };
    const auto none = juce::Colours::transparentBlack.getARGB();
    for (const auto& c : { Case { Inspector::RootSource::Detected, 0.89f, 60, Inspector::gold },
                           Case { Inspector::RootSource::Detected, 0.9f, 60, Inspector::green },
                           Case { Inspector::RootSource::FromFile, 0.0f, 60, Inspector::green },
                           Case { Inspector::RootSource::UserSet, 0.0f, 60, Inspector::green },
                           Case { Inspector::RootSource::Detected, 1.0f, -1, none } })
    {
        Inspector i;
        auto info = aSample();
        info.rootSource = c.source;
        info.rootConfidence = c.confidence;
        info.rootNote = c.root;
        i.setInfo (info);
        EXPECT_EQ (i.rootDotColour().getARGB(), c.colour);
    }

    Inspector i;
    auto info = aSample();
    i.setInfo (info);
    // aSample has no tempo, so its chip shows a dash and no dot.
    EXPECT_TRUE (i.tempoDotColour().isTransparent());
    EXPECT_EQ (i.tempoText, "--");
    info.tempoBpm = 128.0f;
    info.tempoSource = Inspector::TempoSource::Estimated;
    i.setInfo (info);
    EXPECT_EQ (i.tempoDotColour().getARGB(), Inspector::gold);
    info.tempoSource = Inspector::TempoSource::FromFileName;
    i.setInfo (info);
    EXPECT_EQ (i.tempoDotColour().getARGB(), Inspector::green);
}

// At 233 px the block grows from 48 to 66 px. The reset button's right edge is then 176 + 44 =
// 220, a margin of 13 px, and the block ends at 89 + 66 = 155.
TEST (Inspector, TheTuneBlockIsNarrowBelow234Pixels)
{
    const auto narrow = Inspector::computeTuneLayout (233);
    EXPECT_TRUE (narrow.narrow);
    EXPECT_EQ (narrow.height, 66);
    EXPECT_EQ (narrow.boxWidth, 60);
    EXPECT_EQ (narrow.reset, juce::Rectangle<int> (233 - 57, 119, 44, 16));
    EXPECT_EQ (narrow.bottom, 155);

    const auto wide = Inspector::computeTuneLayout (234);
    EXPECT_FALSE (wide.narrow);
    EXPECT_EQ (wide.height, 48);
    EXPECT_EQ (wide.boxWidth, 40);
    EXPECT_EQ (wide.reset.getY(), 95);
    EXPECT_EQ (wide.fineBox, juce::Rectangle<int> (129, 91, 40, 24));

    EXPECT_EQ (Inspector::computeTuneLayout (150).boxWidth, 30);
    // The facts move down with the taller block: 507 - 489 = 18 px, the same as 66 - 48.
    EXPECT_EQ (Inspector::computeLayout (300).facts[5].getBottom(), 489);
    EXPECT_EQ (Inspector::computeLayout (200).facts[5].getBottom(), 507);
}

// The hit rectangles are filled in by painting, so until then a press finds nothing even though
// the size and sample are set. A test that builds its own Inspector must paint before it clicks.
TEST (Inspector, NoControlReactsBeforeTheFirstPaint)
{
    Inspector i;
    i.setSize (280, 520);
    i.setInfo (aSample());
    int headers = 0;
    i.onHeaderClicked = [&] { ++headers; };
    i.mouseDown (mouseAt (i, { 100, 10 }, leftButton));
    EXPECT_EQ (headers, 0);
    EXPECT_TRUE (i.getTuneArea().isEmpty());
    testing_support::paintToImage (i);
    i.mouseDown (mouseAt (i, { 100, 10 }, leftButton));
    EXPECT_EQ (headers, 1);
    // The width less 13 px on either side, 280 - 26 = 254, with the height of the wide layout.
    EXPECT_EQ (i.getTuneArea(), juce::Rectangle<int> (13, 89, 254, 48));
}

// The press opens a tune gesture at once, before it is known whether a drag follows. A release on
// the same spot therefore has to cancel it, so that no gesture stays open.
TEST (Inspector, AClickOnATuneBoxWithoutMovingCancelsWithoutReturningFocus)
{
    Shown s;
    const auto box = s.inspector.hits.tune.pitchBox.getCentre();
    s.down (box);
    s.up (box, box);
    EXPECT_EQ (s.joined(), "start 0, cancel");
}

// The distance is x movement minus y movement, as y grows downwards: (3, -9) gives 12 and (-2, 4)
// gives -6. Both are measured from the press, not from the previous event, so a receiver must not
// add them up. Shift only sets the fine flag; the distance is the same.
TEST (Inspector, ADragReportsTheDistanceRightAndUpAndEndsWithFocus)
{
    Shown s;
    const auto box = s.inspector.hits.tune.fineBox.getCentre();
    s.down (box);
    s.inspector.mouseDrag (mouseAt (s.inspector, box + juce::Point<int> (3, -9), leftButton, 1, true, box));
    s.inspector.mouseDrag (mouseAt (s.inspector, box + juce::Point<int> (-2, 4),
                                    juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier),
                                    1, true, box));
    s.up (box + juce::Point<int> (-2, 4), box);
    EXPECT_EQ (s.joined(), "start 1, drag 1 12, drag 1 -6 fine, end, focus");
}

// Only the sign of the wheel movement matters: 0.5 and 0.2 each make a single step, and 0 makes
// none. Without Alt the event goes on to the parent, so that a surrounding view can scroll.
TEST (Inspector, TheWheelNudgesWithAltOnlyAndOtherwiseScrollsTheParent)
{
    struct Parent : juce::Component
    {
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { ++wheels; }
        int wheels = 0;
    } parent;
    Shown s;
    parent.addAndMakeVisible (s.inspector);
    const auto pitch = s.inspector.hits.tune.pitchBox.getCentre();
    const auto fine = s.inspector.hits.tune.fineBox.getCentre();
    const juce::ModifierKeys alt (juce::ModifierKeys::altModifier);

    s.inspector.mouseWheelMove (mouseAt (s.inspector, pitch, alt), testing_support::wheel (0.5f));
    s.inspector.mouseWheelMove (mouseAt (s.inspector, pitch, alt), testing_support::wheel (-0.5f));
    s.inspector.mouseWheelMove (mouseAt (s.inspector, fine, alt), testing_support::wheel (0.2f));
    s.inspector.mouseWheelMove (mouseAt (s.inspector, fine, alt), testing_support::wheel (-0.2f));
    s.inspector.mouseWheelMove (mouseAt (s.inspector, fine, alt), testing_support::wheel (0.0f));
    EXPECT_EQ (s.joined(), "action 1, action 0, action 3, action 2");
    EXPECT_EQ (parent.wheels, 0);

    s.inspector.mouseWheelMove (mouseAt (s.inspector, pitch), testing_support::wheel (0.5f));
    EXPECT_EQ (parent.wheels, 1);
    EXPECT_EQ (s.events.size(), 4);
    // Alt away from the tune boxes changes no value.
    s.inspector.mouseWheelMove (mouseAt (s.inspector, { 100, 300 }, alt), testing_support::wheel (0.5f));
    EXPECT_EQ (s.events.size(), 4);
    parent.removeChildComponent (&s.inspector);
}

// The controls act on the press; no release is sent. Switching loop hold reports nothing by itself
// and shows only in the later "play loop", and the host tempo switch and the facts stay silent.
TEST (Inspector, ClicksOnTheControls)
{
    Shown s;
    const auto& h = s.inspector.hits;
    s.down (h.header.getCentre());
    s.down (h.rootChip.getCentre());
    s.down (h.tune.reset.getCentre());
    // The callback here only logs. The inspector's info still says tracking, which is why the next
    // click on the track segment counts as no change.
    s.down (h.fixedSegment.getCentre());
    s.down (h.trackSegment.getCentre());       // already tracking: only focus
    s.down (h.autoPreviewSwitch.getCentre());
    s.down (h.loopHoldToggle.getCentre());
    s.down (h.previewButton.getCentre());
    s.down (h.hostTempoSwitch.getCentre());
    s.down (h.facts[0].getCentre());
    EXPECT_EQ (s.joined(), "header, root, action 4, fixed, focus, focus, auto off, play loop");
    EXPECT_FALSE (s.inspector.getAutoPreview());
    EXPECT_TRUE (s.inspector.getPreviewLoopHold());

    // The same button now reports a stop, as the preview counts as running.
    s.inspector.setPreviewPlaying (true);
    s.events.clear();
    s.down (h.previewButton.getCentre());
    EXPECT_EQ (s.joined(), "stop");
}

// The log stays empty for all of these, so not even the focus is handed back.
TEST (Inspector, WithoutASampleOnlyTheHeaderReacts)
{
    Shown s (Inspector::SampleInfo {});
    const auto& h = s.inspector.hits;
    for (auto r : { h.rootChip, h.tune.pitchBox, h.tune.reset, h.fixedSegment, h.autoPreviewSwitch, h.previewButton })
        s.down (r.getCentre());
    EXPECT_TRUE (s.events.isEmpty());
    s.down (h.header.getCentre());
    EXPECT_EQ (s.joined(), "header");
}

// Reading stops at the first character that does not belong to the number, so "3-4" gives 3. Empty
// text is not a cancel: it reports 0.
TEST (Inspector, ATypedValueIsReadUpToTheFirstOtherCharacter)
{
    struct Case { const char* typed; int value; };
    for (const auto& c : { Case { "12", 12 }, Case { "-7", -7 }, Case { "+5", 5 }, Case { "", 0 }, Case { "3-4", 3 } })
    {
        Shown s;
        s.inspector.beginValueEdit (1);
        EXPECT_TRUE (s.inspector.valueEditor.isVisible());
        EXPECT_EQ (s.inspector.valueEditor.getBounds(), s.inspector.hits.tune.fineBox);
        s.inspector.valueEditor.setText (c.typed, false);
        // Return is simulated through the editor's own callback. It reports the value once and
        // closes the field, and editingField goes back to -1, meaning none is open.
        s.inspector.valueEditor.onReturnKey();
        EXPECT_EQ (s.joined(), "typed 1 " + juce::String (c.value));
        EXPECT_FALSE (s.inspector.valueEditor.isVisible());
        EXPECT_EQ (s.inspector.editingField, -1);
    }

    Shown s;
    auto info = aSample();
    info.tune = -2.3f;
    s.inspector.setInfo (info);
    s.inspector.beginValueEdit (0);
    // The field opens with the rounded semitones, -2 for a tune of -2.3, and without the unit.
    EXPECT_EQ (s.inspector.valueEditor.getText(), "-2");
    // Escape closes the field and gives the focus back without reporting a value. A focus loss
    // arriving afterwards must find nothing open, or it would report one after all.
    s.inspector.valueEditor.onEscapeKey();
    EXPECT_EQ (s.joined(), "focus");
    s.inspector.valueEditor.onFocusLost();       // nothing open: nothing
    EXPECT_EQ (s.joined(), "focus");
}

// The poll is called by hand in place of the timer. The position source answers once with 0.25 and
// then fails, as a voice does that has ended.
TEST (Inspector, ThePreviewPollMovesThePlayheadAndEndsWhenTheVoiceGoes)
{
    Shown s;
    std::vector<double> positions { 0.25 };
    s.inspector.getPreviewPosition = [&] (double& p)
    {
        if (positions.empty())
            return false;
        p = positions.front();
        positions.erase (positions.begin());
        return true;
    };
    s.inspector.setPreviewPlaying (true);
    s.inspector.timerCallback();
    EXPECT_DOUBLE_EQ (s.inspector.well.playheadPos, 0.25);
    EXPECT_TRUE (s.inspector.well.playing);
    // Position times duration: 0.25 x 1.5 = 0.375 s, shown as .38. The second case carries into
    // minutes, 125.07 s being 2:05.07.
    EXPECT_EQ (Inspector::formatElapsed (0.25, 1.5), "0:00.38");
    EXPECT_EQ (Inspector::formatElapsed (1.0, 125.07), "2:05.07");
    s.inspector.timerCallback();                   // seen, then gone: over at once
    EXPECT_EQ (s.joined(), "stop");
    EXPECT_TRUE (s.inspector.previewPlaying);      // only the editor's stop path clears it
}

// A preview whose voice has not been seen yet gets some patience: 15 failed polls pass quietly and
// the 16th reports the stop. Once a position has been seen, the first failure is enough.
TEST (Inspector, SixteenFailedPollsEndAPreviewThatNeverStarted)
{
    Shown s;
    s.inspector.getPreviewPosition = [] (double&) { return false; };
    s.inspector.setPreviewPlaying (true);
    for (int i = 0; i < 15; ++i)
        s.inspector.timerCallback();
    EXPECT_TRUE (s.events.isEmpty());
    s.inspector.timerCallback();
    EXPECT_EQ (s.joined(), "stop");
}

// The slot number decides whether the info is about another instrument. A new one clears the
// preview state and the timer but makes no stop call, so whoever switches slots has to end the
// sound.
TEST (Inspector, AnotherSlotWhilePreviewingResetsThePreviewRowWithoutStopping)
{
    Shown s;
    s.inspector.setPreviewPlaying (true);
    s.inspector.previewPosition = 0.5;
    auto other = aSample();
    other.slotNumber = 4;
    s.inspector.setInfo (other);
    EXPECT_FALSE (s.inspector.previewPlaying);
    EXPECT_FALSE (s.inspector.isTimerRunning());
    EXPECT_FALSE (s.inspector.well.playing);
    EXPECT_TRUE (s.events.isEmpty());

    s.inspector.setPreviewPlaying (true);
    s.inspector.setInfo (other);               // the same slot keeps the preview
    EXPECT_TRUE (s.inspector.previewPlaying);
}

// The header's text changes to an invitation to pick an instrument, and the host tempo switch
// explains itself at any time. The other controls give an empty string, so no tooltip shows.
TEST (Inspector, TooltipsWithoutASampleOnlyAnswerTheHeaderAndHostTempo)
{
    Shown s (Inspector::SampleInfo {});
    const auto& h = s.inspector.hits;
    EXPECT_TRUE (s.inspector.tooltipAt (h.hostTempoSwitch.getCentre()).startsWith ("At host tempo\n\nComing soon"));
    EXPECT_TRUE (s.inspector.tooltipAt (h.header.getCentre()).startsWith ("Instrument panel\n\nPick an instrument"));
    for (auto r : { h.rootChip, h.tempoChip, h.tune.pitchBox, h.previewButton, h.facts[0], h.well, h.autoPreviewSwitch })
        EXPECT_TRUE (s.inspector.tooltipAt (r.getCentre()).isEmpty());
}

TEST (Inspector, TooltipsSpliceInTheValues)
{
    auto info = aSample();
    info.rootSource = Inspector::RootSource::Detected;
    info.rootConfidence = 0.87f;
    info.tune = 1.0f;
    info.fineTuning = 0.25f;
    info.isModuleSample = true;
    info.frameCount = 1000;
    // Lowest and highest note are both 60, and first and last slot both 3, so the tooltip names
    // one note and one slot instead of a range.
    info.usage = { 2, 3, 10, 2, 60, 60, 3, 3 };
    Shown s (info);
    const auto& h = s.inspector.hits;

    EXPECT_TRUE (s.inspector.tooltipAt (h.rootChip.getCentre()).startsWith ("Root: C-5\n\n" + getProductName() + " heard the sample as C-5"));
    EXPECT_TRUE (s.inspector.tooltipAt (h.rootChip.getCentre()).endsWith ("Dot: gold = heard from the audio, 87% sure."));
    // Tune and automatic fine tuning together, 1.0 + 0.25. Both tune boxes share this tooltip.
    EXPECT_TRUE (s.inspector.tooltipAt (h.tune.pitchBox.getCentre()).endsWith ("Tuned now: = +1.25 st."));
    EXPECT_EQ (s.inspector.tooltipAt (h.tune.fineBox.getCentre()), s.inspector.tooltipAt (h.tune.pitchBox.getCentre()));
    EXPECT_TRUE (s.inspector.tooltipAt (h.facts[0].getCentre()).endsWith ("1000 samples, measured at the root note."));
    // Named because the sample comes from a module; the info itself still says 44100 Hz.
    EXPECT_TRUE (s.inspector.tooltipAt (h.facts[1].getCentre()).contains ("8363 Hz"));
    EXPECT_EQ (s.inspector.tooltipAt (h.tune.reset.getCentre()), "Set the tune back to zero.");
    EXPECT_TRUE (s.inspector.tooltipAt (h.well.getCentre()).startsWith ("Waveform\n\n"));
    EXPECT_EQ (s.inspector.tooltipAt (h.tempoChip.getCentre()), "No tempo\n\nThis is a one-shot, not a loop, so there's nothing to measure.");

    const auto usedIn = s.inspector.tooltipAt (h.facts[5].getCentre());
    EXPECT_EQ (usedIn, "Used in\n\nWhere this instrument plays across the song.\n\nPatterns: 2\nPlacements: 3 in the arrangement"
                       "\nSpan: slot 03\nNotes: 10\nTracks: 2\nRange: C-5");

    // Notes of -1 mean that none are known, and the Range line is dropped. Slots 3 to 16 read 03
    // to 10, in hexadecimal.
    info.usage = { 1, 1, 1, 1, -1, -1, 3, 16 };
    info.rootSource = Inspector::RootSource::UserSet;
    s.inspector.setInfo (info);
    EXPECT_TRUE (s.inspector.tooltipAt (h.facts[5].getCentre()).contains ("\nSpan: slots 03 to 10\n"));
    EXPECT_FALSE (s.inspector.tooltipAt (h.facts[5].getCentre()).contains ("Range"));
    EXPECT_TRUE (s.inspector.tooltipAt (h.rootChip.getCentre()).endsWith ("Click to change it."));

    // At least two digits, more when needed, and negative slots are shown as 00.
    EXPECT_EQ (formatSlotHex (0), "00");
    EXPECT_EQ (formatSlotHex (10), "0A");
    EXPECT_EQ (formatSlotHex (300), "12C");
    EXPECT_EQ (formatSlotHex (-4), "00");
}
} // namespace inspector_test
