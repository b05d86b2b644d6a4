// The wheel with the deltas JUCE reports on Linux (50/256 a notch): every notch moves the grid a
// row or a track and the sequence strip a slot, and fractions of smooth wheels add up.
#include "EditorHarness.h"
#include "ProcessorInternals.h"
#include "GridTestSupport.h"
#include "GuiEvents.h"
#include "SequenceStripRig.h"

#include "ui/look/WheelSteps.h"

namespace wheel_notch_test
{
using testing_support::linuxWheelNotch;

// Checks first how a raw wheel delta becomes whole steps, then that the components built on it
// respond to the same small delta. The grid tests call the mouse handler directly on a fixture and
// the strip test goes through its rig, while the Ctrl tests open a whole editor on the desktop and
// send the notch through its window, so that finding the component under the pointer is tested
// too. Position and zoom carry over from one notch to the next, so the expected values within a
// test depend on the order of its lines.
TEST (WheelSteps, NotchesMoveAtLeastOneStepAndFractionsCarry)
{
    // `steps` is the expected result of each delta in turn. For the first row a notch is 50/256 *
    // 6 = 1.17 steps: 1.17 gives 1 and leaves 0.17, 1.34 gives 1 and leaves 0.34, and 1.52 rounds
    // to 2. At 1.5 a unit a notch is only 0.29 of a step, yet it must still give 1. In the turn
    // row the carried 0.3 has to go when the sign changes: -0.3 then gives 0 and -0.6 gives -1,
    // where a kept carry would have left the last delta at 0.
    struct Case { const char* name; std::vector<float> deltas; float perUnit; bool smooth; std::vector<int> steps; };
    const Case cases[] = {
        { "Linux notches, six a unit", { -linuxWheelNotch, -linuxWheelNotch, -linuxWheelNotch }, 6.0f, false, { -1, -1, -2 } },
        { "Linux notches, 1.5 a unit", { linuxWheelNotch, linuxWheelNotch }, 1.5f, false, { 1, 1 } },
        { "whole units round half to even", { 1.0f, 1.0f }, 1.5f, false, { 2, 1 } },
        { "smooth fractions add up", { 0.1f, 0.1f, 0.1f, 0.1f }, 3.0f, true, { 0, 1, 0, 0 } },
        { "a turn drops the carry", { 0.1f, -0.1f, -0.1f }, 3.0f, true, { 0, 0, -1 } },
        { "zero moves nothing", { 0.0f }, 6.0f, false, { 0 } },
    };
    for (const auto& c : cases)
    {
        // A new object for each case keeps one case's remainder out of the next; within a case the
        // same object takes all the deltas, since the carry is what is tested.
        quornote::WheelSteps wheel;
        std::vector<int> steps;
        for (const auto d : c.deltas)
            steps.push_back (wheel.take (d, c.perUnit, c.smooth));
        EXPECT_EQ (steps, c.steps) << c.name;
    }

    quornote::WheelSteps strip;
    // The last argument is the least a notch may move: 50/256 * 30 is about 5.9, far short of 34,
    // so the result is 34 with the delta's sign.
    EXPECT_EQ (strip.take (-linuxWheelNotch, 30.0f, false, 34), -34);
}

namespace
{
class GridWheel : public testing_support::GridFixture
{
protected:
    GridWheel()
    {
        // Rows and tracks beyond the default song give the view somewhere to scroll in both
        // directions.
        inside (processor).song.patterns[0].resize (64, inside (processor).song.getTotalNoteColumns());
        for (int i = 0; i < 8; ++i)
            inside (processor).song.addTrack ("T");
        grid->setViewMode (PatternEditor::viewClassic);
    }

    void notch (float delta, juce::ModifierKeys mods = {})
    {
        // The modifiers travel inside the event here, so the global modifier state needs no
        // change.
        grid->mouseWheelMove (testing_support::mouseAt (*grid, { 300, 200 }, mods), testing_support::wheel (delta));
    }
};
} // namespace

TEST_F (GridWheel, OneLinuxNotchMovesOneRowAndWithShiftOneTrack)
{
    notch (-linuxWheelNotch);
    EXPECT_EQ (inside (*grid).getTopRow(), 1);
    notch (-linuxWheelNotch);
    EXPECT_EQ (inside (*grid).getTopRow(), 2);
    notch (linuxWheelNotch);
    EXPECT_EQ (inside (*grid).getTopRow(), 1);

    notch (-linuxWheelNotch, testing_support::shiftMod);
    EXPECT_EQ (inside (*grid).firstVisibleTrack, 1);
    // A notch with Shift must leave the rows where the plain notches put them.
    EXPECT_EQ (inside (*grid).getTopRow(), 1);
    notch (-linuxWheelNotch, testing_support::shiftMod);
    EXPECT_EQ (inside (*grid).firstVisibleTrack, 2);
    notch (linuxWheelNotch, testing_support::shiftMod);
    EXPECT_EQ (inside (*grid).firstVisibleTrack, 1);

    // In this view a plain notch is measured by the cursor row, not the top row. The first visible
    // track is still 1 from the steps above, which is why one notch back ends at 0.
    grid->setViewMode (PatternEditor::viewCinema);
    grid->setCursorRow (10);
    notch (-linuxWheelNotch);
    EXPECT_EQ (grid->getCursorRow(), 11);
    notch (linuxWheelNotch, testing_support::shiftMod);
    EXPECT_EQ (inside (*grid).firstVisibleTrack, 0);
}

TEST (StripWheel, OneLinuxNotchScrollsTheStripBySlot)
{
    std::vector<std::int32_t> sequence (40, 0);
    sequence_strip_testing::Rig rig (sequence_strip_testing::makeSong (1, sequence));
    ASSERT_EQ (inside (*rig.strip).scrollX, 0);

    rig.wheel ({ 300, 20 }, -linuxWheelNotch);
    EXPECT_EQ (inside (*rig.strip).scrollX, QuorNoteSequenceStrip::slotPitch);
    rig.wheel ({ 300, 20 }, -linuxWheelNotch);
    EXPECT_EQ (inside (*rig.strip).scrollX, 2 * QuorNoteSequenceStrip::slotPitch);
    rig.wheel ({ 300, 20 }, linuxWheelNotch);
    EXPECT_EQ (inside (*rig.strip).scrollX, QuorNoteSequenceStrip::slotPitch);
}

//============================================================================== Ctrl+wheel zooms everywhere
namespace
{
/** One wheel notch at the centre of `target`, delivered to the editor's window as the display
    delivers it, with the modifiers held. */
void notchThroughPeer (testing_support::EditorHarness& h, juce::Component& target, juce::ModifierKeys mods)
{
    // The editor must already be on the desktop, or there is no peer. A failed assertion here
    // leaves only this helper; the calling test goes on.
    auto* peer = h.editor->getPeer();
    ASSERT_NE (peer, nullptr);
    const auto at = h.editor->getLocalPoint (&target, target.getLocalBounds().getCentre()).toFloat();
    const auto held = juce::ModifierKeys::currentModifiers;
    // The wheel call below takes no modifiers of its own, so JUCE reads them from this global. It
    // is put back afterwards so that held keys don't leak into later events.
    juce::ModifierKeys::currentModifiers = mods;
    // The move puts the mouse source over the target before the wheel turns.
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods, juce::MouseInputSource::defaultPressure,
                            0.0f, juce::Time::currentTimeMillis());
    peer->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, at, juce::Time::currentTimeMillis(),
                            testing_support::wheel (linuxWheelNotch));
    juce::ModifierKeys::currentModifiers = held;
    h.pump();
}
} // namespace

TEST (CtrlWheelOnDesktop, ZoomsOverEveryPanelAndEveryPicker)
{
    testing_support::EditorHarness h;
    auto& e = h.open (1100, 760);
    h.showOnDesktop();
    const juce::ModifierKeys ctrl (juce::ModifierKeys::ctrlModifier);

    // Targets are functions because the pickers don't exist until their case opens them. The order
    // matters: the rhythm library's case first closes the list picker left by the case before it.
    struct Case { const char* name; std::function<juce::Component*()> target; };
    const Case cases[] = {
        { "grid", [&] { return &inside (e).patternEditor; } },
        { "sequence strip", [&] { return inside (e).sequenceStrip.get(); } },
        { "inspector", [&] { return &inside (e).inspector; } },
        { "chrome bar", [&] { return &inside (e).chromeBar; } },
        { "list picker", [&]
          {
              inside (e).openQuorPickerAsync ("Pick", { { 1, "01", "One", false }, { 2, "02", "Two", false } }, [] (int) {}, 0);
              // The picker opens asynchronously, so messages must run before it can be fetched.
              h.pump();
              return (juce::Component*) e.dialogHost().activePicker().get();
          } },
        { "rhythm library", [&]
          {
              e.dialogHost().activePicker().reset();
              inside (e).openRhythmLibraryAsync ({});
              h.pump();
              return (juce::Component*) e.dialogHost().rhythmLibraryPicker().get();
          } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto* target = c.target();
        ASSERT_NE (target, nullptr);
        ASSERT_TRUE (target->isShowing());
        // Read afresh for each case, as the zoom builds up: from 100, the first case ends at 105
        // and the second at 110.
        const int before = h.processor.getUserZoomPercent();
        notchThroughPeer (h, *target, ctrl);
        EXPECT_EQ (h.processor.getUserZoomPercent(), before + 5);
        // Brings the zoom back to 100 % so that a longer list of cases would not keep climbing;
        // the setter takes a factor, the getter gives percent.
        if (h.processor.getUserZoomPercent() >= 130)
            inside (e).setUserZoom (1.0f);
    }
}

TEST (CtrlWheelOnDesktop, OverTheKeyzonesAPlainNotchZoomsTheKeysAndCtrlTheEditor)
{
    testing_support::EditorHarness h;
    // The processor is set up before the editor opens, so that the editor starts in this state.
    h.processor.setSamplerMode (1);
    h.processor.setWelcomeShown (false);
    h.processor.setLastSeenVersion ("0.3.1");
    auto& e = h.open (1100, 760);
    h.showOnDesktop();
    inside (e).samplerView.setActiveTab (1);
    h.pump();
    auto& keys = inside (e).samplerView.keymapStrip;
    ASSERT_TRUE (keys.isShowing());
    // Makes sure the strip itself is what lies under the pointer at its centre; otherwise the
    // notch would reach another component and the spans below would prove nothing.
    ASSERT_EQ (e.getComponentAt (e.getLocalPoint (&keys, keys.getLocalBounds().getCentre())), &keys);
    // Both end keys count, hence the 1: keys 36 to 95 are a span of 60.
    const auto span = [&keys] { return keys.highKey - keys.lowKey + 1; };
    const int spanBefore = span();

    notchThroughPeer (h, keys, {});
    // A span of 60 keys, for example, would become 51. The editor's own zoom must stay at 100.
    EXPECT_EQ (span(), (int) std::nearbyint (spanBefore * 0.85)) << "one Linux notch, one zoom step of the keys";
    EXPECT_EQ (h.processor.getUserZoomPercent(), 100);

    // Taken again because the plain notch has just changed the span; the Ctrl notch is compared
    // with this value.
    const int spanZoomed = span();
    notchThroughPeer (h, keys, juce::ModifierKeys (juce::ModifierKeys::ctrlModifier));
    EXPECT_EQ (span(), spanZoomed) << "Ctrl+wheel leaves the keys";
    EXPECT_EQ (h.processor.getUserZoomPercent(), 105);
}
} // namespace wheel_notch_test
