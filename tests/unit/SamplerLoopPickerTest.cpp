// The loop-point pickers: their range, chips and subtitle, the loop previewed while the value
// moves, one "Set loop" on commit and none on cancel, and the loop put back when the editor
// closes under an open picker; and the palette's general value picker.
#include "EditorHarness.h"
#include "ProcessorInternals.h"
#include "SamplerShellRig.h"

#include <gtest/gtest.h>

namespace sampler_loop_picker_test
{
using testing_support::EditorHarness;
using testing_support::keyRegion;
using testing_support::sineSample;

namespace
{
/** An editor on the desktop over one instrument of a one-second sample at 44100 Hz. */
struct PickerRig
{
    // Holds the processor and the open editor. The song is written into the processor before the
    // editor opens, so the editor sees the instrument from the start.
    EditorHarness h;
    // Points at the harness's editor and must not be used after h.close().
    QuorNoteEditor* e = nullptr;

    // At 44100 Hz the default loop runs from frame 4410 to 33075, that is from 100 ms to 750 ms of
    // a 1000 ms sample.
    explicit PickerRig (int loopType = 1, std::uint32_t start = 4410, std::uint32_t end = 33075, int frames = 44100)
    {
        auto sample = sineSample ("Pad", frames);
        sample.loopType = (std::uint8_t) loopType;
        sample.loopStart = start;
        sample.loopEnd = end;
        core::Instrument instrument;
        instrument.samples = { sample };
        instrument.regions = { keyRegion (0, 0, 119) };
        inside (h.processor).song.instruments = { instrument };
        liveInside (h.processor).activeInstrument = 0;
        e = &h.open();
        h.showOnDesktop();
    }

    // Looked up anew on each call, so it stays right when an undo replaces the record.
    core::Sample& sample() { return inside (h.processor).song.instruments[0].samples[0]; }
    quornote::LoopPoints loop() { return { sample().loopType, sample().loopStart, sample().loopEnd }; }
    std::size_t steps() const { return h.processor.getNumUndoEntries(); }
    // Opens the picker for the loop's start or its end. The result is null if no picker came up,
    // so callers assert on it first.
    quornote::ValuePicker* open (bool start)
    {
        inside (*e).showLoopPointPicker (start);
        h.pump();
        return inside (*e).openValuePicker.getComponent();
    }
};
} // namespace

TEST (LoopPointPicker, SubtitleNamesFramePercentAndTime)
{
    // 500 ms at 44100 Hz is frame 22050, half of 44100. At 1000 Hz a frame is a millisecond, so
    // 61234 of 100000 gives 61.2% and 1:01.234. With no frames the 5000 ms are held at 0 and the
    // percentage avoids a division by zero.
    EXPECT_EQ (EditorInternals::formatLoopPoint (true, 500, 44100.0, 44100), "Loop start   frame 22050   50.0%   0:00.500");
    EXPECT_EQ (EditorInternals::formatLoopPoint (false, 61234, 1000.0, 100000), "Loop end   frame 61234   61.2%   1:01.234");
    EXPECT_EQ (EditorInternals::formatLoopPoint (true, 5000, 44100.0, 0), "Loop start   frame 0   0.0%   0:00.000");
}

TEST (LoopPointPicker, OpensOverTheSampleInMilliseconds)
{
    PickerRig r;
    auto* picker = r.open (true);
    ASSERT_NE (picker, nullptr);
    EXPECT_EQ (picker->getValue(), 100);
    EXPECT_DOUBLE_EQ (picker->getFader().getMaximum(), 1000.0);
    ASSERT_EQ (picker->getNumChips(), 4);
    EXPECT_EQ (picker->getChip (2).getButtonText(), "Half");
    EXPECT_EQ (inside (*r.e).calloutLookAndFeel.outlineColour, r.e->findColour (quornote::QuorColourId::accent));

    // Closing commits, unlike Escape. The value is still the 100 ms it opened with, so no undo
    // step may appear.
    picker->close();
    r.h.pump();
    EXPECT_EQ (r.steps(), 0u) << "committing the value it opened with changes nothing";
}

TEST (LoopPointPicker, ChipsAreQuartersOfTheSoundInWholeMilliseconds)
{
    // 44144 frames last 1000.998 ms, which the fader's maximum gives as 1001. The chips round down
    // instead: three quarters is 750.748 ms and yields 750, not 751.
    PickerRig r (1, 4410, 33075, 44144);   // 1001 ms
    auto* picker = r.open (false);
    ASSERT_NE (picker, nullptr);
    EXPECT_DOUBLE_EQ (picker->getFader().getMaximum(), 1001.0);

    // The end stays after the loop's start at 100 ms: "Start" is held at the next millisecond.
    const std::pair<const char*, int> chips[] = { { "Start", 101 }, { "1/4", 250 }, { "Half", 500 }, { "3/4", 750 } };
    ASSERT_EQ (picker->getNumChips(), 4);
    for (int i = 0; i < 4; ++i)
    {
        auto& chip = picker->getChip (i);
        EXPECT_EQ (chip.getButtonText(), chips[i].first);
        ASSERT_TRUE (chip.onClick != nullptr);
        // Called directly, so the value changes before the next line reads it, with no messages to
        // pump.
        chip.onClick();
        EXPECT_EQ (picker->getValue(), chips[i].second) << chips[i].first;
    }
    picker->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    r.h.pump();
    EXPECT_EQ (r.steps(), 0u);
}

TEST (LoopPointPicker, PreviewsWhileMovingAndCommitsOneStep)
{
    PickerRig r;
    const auto before = r.loop();
    auto* picker = r.open (true);
    ASSERT_NE (picker, nullptr);
    // The synchronous notification runs the preview before setValue returns. 500 ms becomes frame
    // 22050 in the sample's record, with no undo step yet.
    picker->getFader().setValue (500.0, juce::sendNotificationSync);
    EXPECT_EQ (r.sample().loopStart, 22050u) << "previewed in the record";
    EXPECT_EQ (r.steps(), 0u);

    picker->close();
    r.h.pump();
    EXPECT_EQ (r.loop(), (quornote::LoopPoints { 1, 22050, before.end }));
    EXPECT_EQ (r.steps(), 1u);
    EXPECT_EQ (r.h.processor.getUndoName(), "Set loop");
    // The undo must lead back to the loop from before the preview. A step recorded on top of the
    // previewed record would restore frame 22050 instead.
    r.h.processor.undo();
    EXPECT_EQ (r.loop(), before);
}

TEST (LoopPointPicker, EscapeLeavesTheLoopAsItWas)
{
    PickerRig r;
    const auto before = r.loop();
    auto* picker = r.open (false);
    ASSERT_NE (picker, nullptr);
    picker->getFader().setValue (900.0, juce::sendNotificationSync);
    // Makes sure that the preview did change the loop, since otherwise the comparison after Escape
    // would prove nothing.
    EXPECT_NE (r.loop(), before);
    picker->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    r.h.pump();
    EXPECT_EQ (r.loop(), before);
    EXPECT_EQ (r.steps(), 0u);
}

TEST (LoopPointPicker, WithoutALoopTheStartPreviewsAForwardLoopToTheEnd)
{
    // Type 0 means no loop. Moving the start to 250 ms previews type 1 from frame 11025 to the
    // sample's end at 44100, and Escape has to restore the type as well as both points.
    PickerRig r (0, 0, 0);
    auto* picker = r.open (true);
    ASSERT_NE (picker, nullptr);
    EXPECT_EQ (picker->getValue(), 0);
    picker->getFader().setValue (250.0, juce::sendNotificationSync);
    EXPECT_EQ (r.loop(), (quornote::LoopPoints { 1, 11025, 44100 }));
    picker->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    r.h.pump();
    EXPECT_EQ (r.loop(), (quornote::LoopPoints {}));

    auto* endPicker = r.open (false);
    ASSERT_NE (endPicker, nullptr);
    EXPECT_EQ (endPicker->getValue(), 1000) << "a loop end of 0 opens at the end of the sample";
    // The picker shows 1000 ms while the record holds 0. Committing without a move must not turn
    // that difference into an edit.
    endPicker->close();
    r.h.pump();
    EXPECT_EQ (r.steps(), 0u);
}

TEST (LoopPointPicker, ClosingTheEditorPutsThePreviewedLoopBack)
{
    PickerRig r;
    const auto before = r.loop();
    auto* picker = r.open (true);
    ASSERT_NE (picker, nullptr);
    picker->getFader().setValue (700.0, juce::sendNotificationSync);
    ASSERT_NE (r.loop(), before);
    // The picker is neither committed nor cancelled here. The loop lives in the processor, which
    // outlasts the editor, so a preview that wasn't put back would remain in the song.
    r.h.close();
    r.h.pump();
    EXPECT_EQ (r.loop(), before);
    EXPECT_EQ (r.steps(), 0u);
}

TEST (LoopPointPickerOnDesktop, GeneralPickerCommitsThroughItsFunction)
{
    EditorHarness h;
    auto& e = h.open();
    h.showOnDesktop();
    int committed = -1;
    // Opens at 3 within -48 to 48 and offers three chips labelled with their numbers. The function
    // receives the value on commit: one nudge makes it 4.
    inside (e).openValuePickerAsync ("Set pitch", "semitones", 3, -48, 48, 0, { -12, 0, 12 }, false, [&] (int v) { committed = v; });
    h.pump();
    auto* picker = inside (e).openValuePicker.getComponent();
    ASSERT_NE (picker, nullptr);
    EXPECT_EQ (picker->getNumChips(), 3);
    EXPECT_EQ (picker->getChip (0).getButtonText(), "-12");
    EXPECT_EQ (EditorHarness::focused(), picker);
    picker->nudge (1);
    picker->close();
    h.pump();
    EXPECT_EQ (committed, 4);
    // The picker held the keyboard focus while open, and closing it has to hand the focus to the
    // pattern editor.
    EXPECT_EQ (EditorHarness::focused(), &inside (e).patternEditor);
}
} // namespace sampler_loop_picker_test
