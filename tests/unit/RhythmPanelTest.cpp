// The EUCLID panel headless: its layout by size, its texts, and how drags, wheel bursts, typed
// values and clicks become edits; and the STEPS | EUCLID tabs.
#include "GuiEvents.h"
#include "MessagePump.h"
#include "ui/look/ColourTheme.h"
#include "ui/look/QuorLookAndFeel.h"
#include "ui/rhythm/QuorNoteModeTabs.h"
#include "ui/rhythm/QuorNoteRhythmPanel.h"

#include <gtest/gtest.h>

namespace rhythm_panel_test
{
using namespace quornote;
using testing_support::mouseAt;
using testing_support::wheel;

namespace
{
// One reported change, with the whole state on both sides of it, so a test can check where the
// edit started as well as where it ended.
struct Edit
{
    RhythmState before, after;
    juce::String name;
};

/** A panel at a size with its callbacks recording what it reports, in order. */
struct PanelRig
{
    explicit PanelRig (int width = 640, int height = 90)
    {
        panel.setLookAndFeel (&lnf);
        panel.setSize (width, height);
        // Edits, stamps and the two open requests also go into one events list, because some tests
        // check the order between different callbacks. onInteractionDone is just counted.
        panel.onStateEdited = [this] (const RhythmState& before, const RhythmState& after, juce::String name)
        {
            edits.push_back ({ before, after, name });
            events.add ("edit " + name);
        };
        panel.onStamp = [this] (const RhythmState& s) { stamped.push_back (s); events.add ("stamp"); };
        panel.onInteractionDone = [this] { ++done; };
        panel.onOpenLibrary = [this] { events.add ("library"); };
        panel.onPickScale = [this] { events.add ("scale"); };
    }

    // The panel lets go of lnf before the members are destroyed.
    ~PanelRig() { panel.setLookAndFeel (nullptr); }

    juce::Point<int> dialCentre (int dial) const { return panel.dialAreas[(size_t) dial].getCentre(); }

    // The move and the release both carry the starting point and the flag for a moved mouse, so
    // the panel sees one drag and not a click at the end point.
    void drag (juce::Point<int> from, juce::Point<int> to, juce::ModifierKeys mods = {})
    {
        panel.mouseDown (mouseAt (panel, from, mods));
        panel.mouseDrag (mouseAt (panel, to, mods, 1, true, from));
        panel.mouseUp (mouseAt (panel, to, mods, 1, true, from));
    }

    // The same press and release without the moved flag, which makes it a click.
    void click (juce::Point<int> at)
    {
        panel.mouseDown (mouseAt (panel, at));
        panel.mouseUp (mouseAt (panel, at));
    }

    // Sends a single wheel event. The resulting edit stays pending until the timer, a flush or
    // some other action ends the burst.
    void wheelAt (juce::Point<int> at, float delta, juce::ModifierKeys mods = {})
    {
        panel.mouseWheelMove (mouseAt (panel, at, mods), wheel (delta));
    }

    // Declared before panel, so the look and feel is destroyed after the component that uses it.
    QuorLookAndFeel lnf;
    QuorNoteRhythmPanel panel;
    std::vector<Edit> edits;
    std::vector<RhythmState> stamped;
    juce::StringArray events;
    int done = 0;
};
} // namespace

TEST (RhythmPanel, LayoutAtItsUsualSize)
{
    PanelRig rig;
    const auto& p = rig.panel;
    EXPECT_EQ (p.ringArea, juce::Rectangle<int> (12, 6, 78, 78));
    // Dials are 50 px wide with gaps of 6, hence the step of 56. The sixth ends at 102 + 280 + 50
    // = 432.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (p.dialAreas[(size_t) i], juce::Rectangle<int> (102 + 56 * i, 15, 50, 20)) << i;
    EXPECT_EQ (p.nameArea, juce::Rectangle<int> (478, 15, 150, 20));
    EXPECT_EQ (p.nameMode, 2);
    EXPECT_EQ (p.stripArea, juce::Rectangle<int> (102, 41, 526, 14));
    EXPECT_EQ (p.stampArea, juce::Rectangle<int> (102, 67, 66, 19));
    EXPECT_EQ (p.gapsArea, juce::Rectangle<int> (176, 67, 96, 19));
    EXPECT_EQ (p.helpArea, juce::Rectangle<int> (612, 68, 16, 16));
    EXPECT_EQ (p.scaleArea, juce::Rectangle<int> (282, 67, 150, 19));
}

TEST (RhythmPanel, NameModeAndRingFollowTheSize)
{
    struct Case { int width, height, nameMode, ringSize, ringY; };
    // The widths lie on both sides of each limit: 381 and 382 for mode 1, 503 and 504 for mode 2.
    // The ring is centred in the height: (60 - 54) / 2 = 3 and (120 - 78) / 2 = 21.
    const Case cases[] = {
        { 381, 90, 0, 78, 6 }, { 382, 90, 1, 78, 6 }, { 503, 90, 1, 78, 6 }, { 504, 90, 2, 78, 6 },
        { 640, 60, 2, 54, 3 }, { 640, 66, 2, 54, 6 }, { 640, 120, 2, 78, 21 },
    };
    for (const auto& c : cases)
    {
        PanelRig rig (c.width, c.height);
        EXPECT_EQ (rig.panel.nameMode, c.nameMode) << c.width;
        EXPECT_EQ (rig.panel.ringArea.getWidth(), c.ringSize) << c.height;
        EXPECT_EQ (rig.panel.ringArea.getY(), c.ringY) << c.height;
    }

    PanelRig narrow (381, 90);
    // The 267 px are what remains of 381 after 102 on the left and 12 on the right. Five gaps take
    // 30, and 237 / 6 is rounded down to 39.
    EXPECT_EQ (narrow.panel.dialAreas[0].getWidth(), 39) << "(267 - 30) / 6";
    narrow.click (narrow.panel.nameArea.withWidth (10).getCentre());
    EXPECT_TRUE (narrow.events.isEmpty()) << "no name area: an ordinary click";
    EXPECT_EQ (narrow.done, 1);
}

TEST (RhythmPanel, TextsOfTheState)
{
    PanelRig rig;
    EXPECT_EQ (rig.panel.formulaText(), "E(5,16)");
    EXPECT_EQ (rig.panel.presetNameText(), "Bossa groove");

    auto gaps = RhythmState();
    gaps.gaps = true;
    rig.panel.setState (gaps);
    // Gaps mode plays the rests instead of the hits: 16 steps less 5 hits gives 11.
    EXPECT_EQ (rig.panel.formulaText(), "E(11,16)");
    EXPECT_EQ (rig.panel.presetNameText(), "gaps of: Bossa-Nova (Brazil)");

    auto rotated = RhythmState();
    rotated.rotation = 3;
    rig.panel.setState (rotated);
    // A rotated rhythm is a different pattern and no longer carries the preset's name.
    EXPECT_EQ (rig.panel.presetNameText(), "");

    auto values = RhythmState();
    // The octave is the note divided by 12, and the dash is a separator, not a minus sign. 12
    // gives C in octave 1, and 107 = 8 * 12 + 11 gives B in octave 8.
    values.baseNote = 12;
    rig.panel.setState (values);
    EXPECT_EQ (rig.panel.dialValueText (4), "C-1");
    values.baseNote = 107;
    values.playMode = 0;
    rig.panel.setState (values);
    EXPECT_EQ (rig.panel.dialValueText (4), "B-8");
    EXPECT_EQ (rig.panel.dialValueText (5), "1");
}

TEST (RhythmPanel, DraggingADialIsOneEditAtMouseUp)
{
    PanelRig rig;
    const auto hits = rig.dialCentre (0);
    // A dial moves one step for 8 px, and upwards raises the value. 23 px hold two whole steps, so
    // 5 hits become 7 and the remaining 7 px are dropped.
    rig.drag (hits, hits.translated (0, -23));
    ASSERT_EQ (rig.edits.size(), 1u);
    EXPECT_EQ (rig.edits[0].name, "Rhythm: hits");
    EXPECT_EQ (rig.edits[0].before.hits, 5);
    EXPECT_EQ (rig.edits[0].after.hits, 7);
    EXPECT_EQ (rig.done, 1);

    rig.drag (hits, hits.translated (0, -23), juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (rig.edits.size(), 1u) << "with Shift 23 px are no step";

    // The value rises during the drag and returns before the release. The edit compares the states
    // at press and release, so an unchanged state reports nothing.
    rig.panel.mouseDown (mouseAt (rig.panel, hits));
    rig.panel.mouseDrag (mouseAt (rig.panel, hits.translated (0, -40), {}, 1, true, hits));
    rig.panel.mouseDrag (mouseAt (rig.panel, hits, {}, 1, true, hits));
    rig.panel.mouseUp (mouseAt (rig.panel, hits, {}, 1, true, hits));
    EXPECT_EQ (rig.edits.size(), 1u) << "back at the start before release";
}

TEST (RhythmPanel, DragsClampAndWrap)
{
    PanelRig rig;
    const auto steps = rig.dialCentre (1);
    // 96 px down is twelve steps. The hits must not exceed the steps, so they drop from 5 to 4
    // within the same edit.
    rig.drag (steps, steps.translated (0, 8 * 12));   // 16 → 4, below the 5 hits
    ASSERT_EQ (rig.edits.size(), 1u);
    EXPECT_EQ (rig.edits[0].name, "Rhythm: steps");
    EXPECT_EQ (rig.edits[0].after.steps, 4);
    EXPECT_EQ (rig.edits[0].after.hits, 4);

    // 12 is the last play mode. One step up goes round to 0, whereas hits and steps stop at their
    // limits.
    auto lastMode = RhythmState();
    lastMode.playMode = 12;
    rig.panel.setState (lastMode);
    const auto play = rig.dialCentre (5);
    rig.drag (play, play.translated (0, -8));
    EXPECT_EQ (rig.panel.state.playMode, 0);
    EXPECT_EQ (rig.panel.dialValueText (5), "1");

    const auto ring = rig.panel.ringArea.getCentre();
    rig.panel.setState (RhythmState());
    // The ring turns one step for 14 px sideways. 17 steps modulo 16 leave a rotation of 1.
    rig.drag (ring, ring.translated (14 * 17, 0));
    EXPECT_EQ (rig.panel.state.rotation, 1) << "17 steps right wraps round 16";
    EXPECT_EQ (rig.edits.back().name, "Rhythm: rotate");
}

TEST (RhythmPanel, AWheelBurstIsOneEdit)
{
    PanelRig rig;
    const auto hits = rig.dialCentre (0);
    // Each wheel event counts as one step however small its delta, so five of them raise the hits
    // from 5 to 10. The state changes at once, but the edit waits for the timer.
    for (int i = 0; i < 5; ++i)
        rig.wheelAt (hits, 0.1f);
    EXPECT_TRUE (rig.edits.empty());
    EXPECT_TRUE (rig.panel.isTimerRunning());
    EXPECT_EQ (rig.panel.state.hits, 10);

    // Called directly, so the test need not wait for the timer to run out.
    rig.panel.timerCallback();
    ASSERT_EQ (rig.edits.size(), 1u);
    EXPECT_EQ (rig.edits[0].name, "Rhythm: hits");
    EXPECT_EQ (rig.edits[0].before.hits, 5);
    EXPECT_EQ (rig.edits[0].after.hits, 10);
    EXPECT_EQ (rig.done, 0) << "the wheel leaves the focus alone";

    // Moving to the note dial stores the pending hits burst straight away. The note burst then
    // stays open until it is flushed, which makes the third edit.
    rig.wheelAt (hits, -0.1f);
    rig.wheelAt (rig.dialCentre (4), 0.1f);
    ASSERT_EQ (rig.edits.size(), 2u) << "another dial ends the burst at once";
    EXPECT_EQ (rig.edits[1].name, "Rhythm: hits");
    rig.panel.flushWheelEdit();
    ASSERT_EQ (rig.edits.size(), 3u);
    EXPECT_EQ (rig.edits[2].name, "Rhythm: note");

    // Over the ring the plain wheel changes the hits and Shift changes the steps. These are two
    // different values, so the second event ends the first burst and two edits come out.
    rig.wheelAt (rig.panel.ringArea.getCentre(), 0.1f);
    rig.wheelAt (rig.panel.ringArea.getCentre(), 0.1f, juce::ModifierKeys::shiftModifier);
    rig.panel.flushWheelEdit();
    EXPECT_EQ (rig.edits[3].name, "Rhythm: hits");
    EXPECT_EQ (rig.edits[4].name, "Rhythm: steps");

    const auto count = rig.edits.size();
    for (auto spot : { rig.panel.nameArea.getCentre(), rig.panel.stripArea.getCentre(), rig.panel.stampArea.getCentre() })
        rig.wheelAt (spot, 0.1f);
    rig.panel.flushWheelEdit();
    EXPECT_EQ (rig.edits.size(), count) << "the wheel does nothing over the name, the strip or the buttons";
}

TEST (RhythmPanel, WheelOverTheScaleTextStepsOctaves)
{
    PanelRig rig;
    const auto scale = rig.panel.scaleArea.getCentre();
    // The default play mode uses no scale, so the area exists in the layout but has nothing to
    // turn.
    rig.wheelAt (scale, 0.1f);
    rig.panel.flushWheelEdit();
    EXPECT_TRUE (rig.edits.empty()) << "outside scale modes the spot ignores the wheel";

    auto walk = RhythmState();
    walk.playMode = 9;
    rig.panel.setState (walk);
    // The octaves stand at 4 after five wheel events, and the whole run is stored as one edit.
    for (int i = 0; i < 5; ++i)
        rig.wheelAt (scale, 0.1f);
    EXPECT_EQ (rig.panel.state.octaves, 4);
    rig.panel.flushWheelEdit();
    ASSERT_EQ (rig.edits.size(), 1u);
    EXPECT_EQ (rig.edits[0].name, "Rhythm: octaves");
}

TEST (RhythmPanel, SetStateDropsAPendingBurstAndADrag)
{
    PanelRig rig;
    rig.wheelAt (rig.dialCentre (0), 0.1f);
    // The new state replaces the one the burst was built on. Storing the burst afterwards would
    // report an edit from a state that is gone, so the timer is stopped and a late callback finds
    // nothing to store.
    rig.panel.setState (RhythmState());
    EXPECT_FALSE (rig.panel.isTimerRunning());
    rig.panel.timerCallback();
    EXPECT_TRUE (rig.edits.empty());

    const auto hits = rig.dialCentre (0);
    rig.panel.mouseDown (mouseAt (rig.panel, hits));
    rig.panel.mouseDrag (mouseAt (rig.panel, hits.translated (0, -30), {}, 1, true, hits));
    // Replaces the state in the middle of a drag. The later move must not change the new state,
    // and the release is placed over the stamp button to show that it triggers nothing.
    rig.panel.setState (RhythmState());
    rig.panel.mouseDrag (mouseAt (rig.panel, hits.translated (0, -60), {}, 1, true, hits));
    rig.panel.mouseUp (mouseAt (rig.panel, rig.panel.stampArea.getCentre(), {}, 1, true, hits));
    EXPECT_TRUE (rig.edits.empty());
    EXPECT_TRUE (rig.stamped.empty()) << "the abandoned drag's release is no click";
    EXPECT_EQ (rig.panel.state, RhythmState());
}

TEST (RhythmPanel, TypedValuesAreClampedAndStored)
{
    // The last three numbers are the state expected after the commit. Each case starts from the
    // defaults of 5 hits, 16 steps and 2 accents.
    struct Case { int dial; const char* text; int hits, steps, accents; };
    // Hits are held between 1 and the steps, so 40 becomes 16 and an empty text becomes 1. Steps
    // do not go below 2, so -3 gives 2 and pulls the hits down with it. Accents follow the hits
    // down. "1-2" is read as 1.
    const Case cases[] = {
        { 0, "40", 16, 16, 2 }, { 3, "5", 5, 16, 5 }, { 0, "", 1, 16, 1 }, { 1, "-3", 2, 2, 2 }, { 0, "1-2", 1, 16, 1 },
    };
    for (const auto& c : cases)
    {
        PanelRig rig;
        rig.panel.openNumericEntry (c.dial);
        EXPECT_TRUE (rig.panel.numericEntry.isVisible());
        EXPECT_EQ (rig.panel.numericEntry.getBounds(), rig.panel.dialAreas[(size_t) c.dial]);
        // Set without a notification, so that the commit below is the one thing that acts on the
        // text.
        rig.panel.numericEntry.setText (c.text, juce::dontSendNotification);
        rig.panel.commitNumericEntry();
        EXPECT_FALSE (rig.panel.numericEntry.isVisible());
        EXPECT_EQ (rig.panel.state.hits, c.hits) << c.text;
        EXPECT_EQ (rig.panel.state.steps, c.steps) << c.text;
        EXPECT_EQ (rig.panel.state.accents, c.accents) << c.text;
        EXPECT_EQ (rig.done, 1);
    }

    PanelRig three;
    auto s = RhythmState();
    // With 3 hits the typed 5 is cut to 3, which shows that the limit for accents is the hits and
    // not the steps.
    s.hits = 3;
    three.panel.setState (s);
    three.panel.openNumericEntry (3);
    three.panel.numericEntry.setText ("5", juce::dontSendNotification);
    three.panel.commitNumericEntry();
    EXPECT_EQ (three.panel.state.accents, 3);

    PanelRig escape;
    escape.panel.openNumericEntry (0);
    escape.panel.numericEntry.setText ("9", juce::dontSendNotification);
    // Cancelling drops the text without an edit but still reports the end of the interaction once,
    // so the owner can take the focus back.
    escape.panel.cancelNumericEntry();
    EXPECT_EQ (escape.panel.state, RhythmState());
    EXPECT_TRUE (escape.edits.empty());
    EXPECT_EQ (escape.done, 1);
}

TEST (RhythmPanel, OnlyTheFirstFourDialsCanBeTyped)
{
    PanelRig rig;
    // The note and play mode dials show names instead of plain numbers. A double click on them
    // leaves entryDial at -1, its value for no open entry.
    for (int dial : { 4, 5 })
    {
        rig.panel.mouseDoubleClick (mouseAt (rig.panel, rig.dialCentre (dial), {}, 2));
        EXPECT_EQ (rig.panel.entryDial, -1) << dial;
    }
    rig.panel.mouseDoubleClick (mouseAt (rig.panel, rig.dialCentre (2), {}, 2));
    EXPECT_EQ (rig.panel.entryDial, 2);

    // A press elsewhere commits the open entry first.
    rig.panel.numericEntry.setText ("3", juce::dontSendNotification);
    rig.click (rig.panel.helpArea.getCentre());
    EXPECT_EQ (rig.panel.state.rotation, 3);
    ASSERT_EQ (rig.edits.size(), 1u);
    EXPECT_EQ (rig.edits[0].name, "Rhythm: rotate");
}

TEST (RhythmPanel, APlainClickOnADialRefocusesLaterUnlessADoubleClickOpensTheEntry)
{
    PanelRig rig;
    // A single click may turn out to be the first half of a double click, so the report is put off
    // until the message loop runs. That is why done is still 0 here.
    rig.click (rig.dialCentre (0));
    EXPECT_EQ (rig.done, 0);
    testing_support::pumpMessages();
    EXPECT_EQ (rig.done, 1);

    rig.click (rig.dialCentre (0));
    // The double click arrives before the messages are pumped. It has to cancel the report still
    // waiting from the first click, or the owner would take the focus from the open entry.
    rig.panel.mouseDoubleClick (mouseAt (rig.panel, rig.dialCentre (0), {}, 2));
    testing_support::pumpMessages();
    EXPECT_EQ (rig.done, 1) << "the entry keeps the keyboard focus";
    rig.panel.cancelNumericEntry();
}

TEST (RhythmPanel, StampDuringABurstStoresTheBurstFirst)
{
    PanelRig rig;
    rig.wheelAt (rig.dialCentre (0), 0.1f);
    // The pending wheel step has raised the hits to 6. The click stores that edit first, so the
    // stamp uses a state that has already been reported.
    rig.click (rig.panel.stampArea.getCentre());
    EXPECT_EQ (rig.events, juce::StringArray ({ "edit Rhythm: hits", "stamp" }));
    ASSERT_EQ (rig.stamped.size(), 1u);
    EXPECT_EQ (rig.stamped[0].hits, 6);
    EXPECT_EQ (rig.done, 1);
}

TEST (RhythmPanel, ClicksOnNameScaleAndGaps)
{
    PanelRig rig;
    rig.click (rig.panel.nameArea.getCentre());
    EXPECT_EQ (rig.events, juce::StringArray ({ "library" }));
    EXPECT_EQ (rig.done, 0) << "the library needs the keyboard itself";

    rig.click (rig.panel.scaleArea.getCentre());
    EXPECT_EQ (rig.events.size(), 1) << "no scale text outside scale modes";
    auto walk = RhythmState();
    // Mode 11 is a scale mode, so the same spot that was ignored before now asks for the scale.
    walk.playMode = 11;
    rig.panel.setState (walk);
    rig.click (rig.panel.scaleArea.getCentre());
    EXPECT_EQ (rig.events[1], "scale");

    // The button toggles, so two clicks return to the start. Each click is an edit of its own, and
    // they are not merged like wheel steps.
    rig.click (rig.panel.gapsArea.getCentre());
    rig.click (rig.panel.gapsArea.getCentre());
    ASSERT_EQ (rig.edits.size(), 2u);
    EXPECT_TRUE (rig.edits[0].after.gaps);
    EXPECT_FALSE (rig.edits[1].after.gaps);
    EXPECT_EQ (rig.edits[1].name, "Rhythm: gaps");
}

TEST (RhythmPanel, StatusLineShowsTheReportUntilTheNextChange)
{
    PanelRig rig;
    rig.panel.getTargetLabel = [] { return juce::String ("-> track 2 Bass lane 3"); };
    rig.panel.setStatusText ("wrote 5 notes, track 2");
    EXPECT_EQ (rig.panel.statusText, "wrote 5 notes, track 2");
    // The report disappears with the first change of the state, before the burst has been stored
    // as an edit.
    rig.wheelAt (rig.dialCentre (0), 0.1f);
    EXPECT_TRUE (rig.panel.statusText.isEmpty());
}

TEST (RhythmPanel, TooltipsByPlace)
{
    PanelRig rig;
    auto& p = rig.panel;
    struct Case { juce::Point<int> at; const char* startsWith; };
    // The scale text has no tip here because the default mode uses no scale. The last point, at y
    // = 88, lies just below the buttons, which end at 67 + 19 = 86.
    const Case cases[] = {
        { p.dialAreas[0].getCentre(), "Hits\n" }, { p.dialAreas[1].getCentre(), "Steps\n" },
        { p.dialAreas[2].getCentre(), "Rotate\n" }, { p.dialAreas[3].getCentre(), "Accents\n" },
        { p.dialAreas[4].getCentre(), "Note\n" }, { p.dialAreas[5].getCentre(), "Play mode\n" },
        { p.stampArea.getCentre(), "Stamp\n" }, { p.gapsArea.getCentre(), "Gaps\n" },
        { p.ringArea.getCentre(), "Rhythm ring\n" }, { p.nameArea.getCentre(), "Rhythm name\n" },
        { p.helpArea.getCentre(), "Euclidean rhythms\n" }, { p.scaleArea.getCentre(), "" },
        { { 300, 88 }, "" },
    };
    for (const auto& c : cases)
    {
        const auto tip = p.tooltipAt (c.at);
        // Needs its own check, because every string starts with an empty one and a wrong tip would
        // pass.
        if (juce::String (c.startsWith).isEmpty())
            EXPECT_TRUE (tip.isEmpty()) << tip;
        else
            EXPECT_TRUE (tip.startsWith (c.startsWith)) << c.startsWith << " got " << tip;
    }

    auto walk = RhythmState();
    walk.playMode = 12;
    p.setState (walk);
    EXPECT_TRUE (p.tooltipAt (p.scaleArea.getCentre()).startsWith ("Scale\n"));
}

TEST (RhythmPanel, PaintsTheAccentedHitsAndTheStamp)
{
    PanelRig rig;
    const auto image = testing_support::paintToImage (rig.panel);
    // Read 4 px inside the left edge, to get the fill and not the label in the middle.
    const auto stamp = image.getPixelAt (rig.panel.stampArea.getX() + 4, rig.panel.stampArea.getCentreY());
    EXPECT_EQ (stamp.getARGB(), 0xFFE0A030u);

    // Step 0 of the strip is an accented hit, step 1 a rest.
    const auto strip = rig.panel.stripArea;
    EXPECT_EQ (image.getPixelAt (strip.getX() + 5, strip.getCentreY()).getARGB(), juce::Colour (230, 179, 89).getARGB());
    // 16 steps share 526 px, about 32.9 each. An offset of 5 + 32 = 37 is therefore inside step 1.
    EXPECT_NE (image.getPixelAt (strip.getX() + 5 + 32, strip.getCentreY()).getARGB(), juce::Colour (230, 179, 89).getARGB());

    // The top dot of the ring is step 0, accented.
    const auto ring = rig.panel.ringArea;
    EXPECT_EQ (image.getPixelAt (ring.getCentreX(), ring.getY() + 12).getARGB(), juce::Colour (230, 179, 89).getARGB());
}

//==============================================================================
TEST (ModeTabs, GeometryAndDivider)
{
    QuorLookAndFeel lnf;
    QuorNoteModeTabs tabs;
    tabs.setLookAndFeel (&lnf);
    // An odd width shows where the spare pixel goes: the left tab takes 60 and the right one 61,
    // without a gap.
    tabs.setSize (121, 16);
    EXPECT_EQ (tabs.tabBounds (0), juce::Rectangle<int> (0, 0, 60, 16));
    EXPECT_EQ (tabs.tabBounds (1), juce::Rectangle<int> (60, 0, 61, 16));
    EXPECT_EQ (tabs.tabAt ({ 59, 4 }), 0);
    // x = 60 already belongs to the right tab, and the pixel row at y = 16 is just outside. Right
    // and bottom edges do not count as inside.
    EXPECT_EQ (tabs.tabAt ({ 60, 4 }), 1);
    EXPECT_EQ (tabs.tabAt ({ 60, 16 }), -1);

    const auto image = testing_support::paintToImage (tabs);
    const auto outline = tabs.findColour (QuorColourId::outline);
    // The divider is one pixel wide and is drawn in the first column of the right tab.
    EXPECT_EQ (image.getPixelAt (60, 8).getARGB(), outline.getARGB());
    EXPECT_NE (image.getPixelAt (61, 8).getARGB(), outline.getARGB());
    // EUCLID (the right tab) is current: its fill is amber over the surface.
    const auto leftFill = image.getPixelAt (4, 3);
    // 64 is the same 4 px inset as on the left, counted from the right tab's edge at 60. The amber
    // is translucent, so the expected colour is worked out by laying it over the surface.
    const auto rightFill = image.getPixelAt (64, 3);
    EXPECT_EQ (leftFill.getARGB(), tabs.findColour (QuorColourId::surface).getARGB());
    EXPECT_EQ (rightFill.getARGB(), tabs.findColour (QuorColourId::surface).overlaidWith (juce::Colour (0x29E0A030)).getARGB());
    tabs.setLookAndFeel (nullptr);
}

TEST (ModeTabs, SelectionAndReports)
{
    QuorNoteModeTabs tabs;
    tabs.setSize (121, 16);
    std::vector<int> reported;
    tabs.onTabSelected = [&] (int id) { reported.push_back (id); };

    // Ids do not follow the positions: id 0 is the right tab, as the clicks at x = 90 below show,
    // while tabBounds and tabAt count from the left.
    EXPECT_EQ (tabs.currentId, 0);
    // 5 is no tab's id, so the call leaves the current tab alone.
    tabs.setCurrentTab (5);
    EXPECT_EQ (tabs.currentId, 0);
    tabs.setCurrentTab (1);
    EXPECT_EQ (tabs.currentId, 1);
    EXPECT_TRUE (reported.empty()) << "setCurrentTab never reports";

    // Tab 1 was current, so the first click switches and reports. The second changes nothing and
    // still reports.
    tabs.mouseUp (mouseAt (tabs, { 90, 8 }));
    EXPECT_EQ (tabs.currentId, 0);
    tabs.mouseUp (mouseAt (tabs, { 90, 8 }));
    EXPECT_EQ (reported, (std::vector<int> { 0, 0 })) << "the current tab reports again";

    tabs.mouseUp (mouseAt (tabs, { 10, 8 }, {}, 1, true, { 90, 8 }));
    EXPECT_EQ (reported.size(), 2u) << "a release after a drag does nothing";
    // The release is 4 px below the 16 px high tabs, so it hits neither and the count stays at 2.
    tabs.mouseUp (mouseAt (tabs, { 10, 20 }));
    EXPECT_EQ (reported.size(), 2u);
}
} // namespace rhythm_panel_test
