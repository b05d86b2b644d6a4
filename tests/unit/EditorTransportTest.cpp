// The editor's transport: the strip's and the folded header's callbacks driving the real
// processor's blocks, the transport readout, record arm, the last take, and the folded controls.
#include "GridInternals.h"
#include "EditorHarness.h"
#include "ProcessorInternals.h"
#include "GuiEvents.h"
#include "WrapperType.h"

#include <gtest/gtest.h>

namespace editor_transport_test
{
using testing_support::EditorHarness;
using testing_support::mouseAt;
using testing_support::wheel;
using testing_support::ScopedWrapperType;

namespace
{
/** An editor with TRANSPORT open over a prepared processor whose blocks the test runs. */
struct EditorTransport : ::testing::Test
{
    // p refers into h, so h has to be declared first. e stays null until SetUp has opened the
    // editor.
    EditorHarness h;
    QuorNoteAudioProcessor& p = h.processor;
    QuorNoteEditor* e = nullptr;
    // Two channels of 512 samples, the block size given to prepareToPlay. At 44100 Hz one block is
    // about 11.6 ms of song time.
    juce::AudioBuffer<float> buffer { 2, 512 };
    // The readout's time in milliseconds. It moves only when a test adds to it, so time limits can
    // be checked to the millisecond.
    juce::uint32 now = 5000;

    void SetUp() override
    {
        p.setTransportFolded (false);
        p.setWelcomeShown (false);
        p.prepareToPlay (44100.0, 512);
        e = &h.open (920, 667);
        inside (*e).transportPoll.stopTimer();   // the test runs the readout itself
        // The lambda reads the fixture's member at each call, so a later change to now is seen
        // without setting the clock again.
        inside (*e).readoutClock = [this] { return now; };
    }

    // Runs one block by hand, as no audio device does it here. The buffer is cleared first, so
    // what it holds afterwards comes from this block alone. The MIDI is taken by value because
    // processBlock may change it.
    void block (juce::MidiBuffer midi = {})
    {
        buffer.clear();
        p.processBlock (buffer, midi);
    }

    // Sends a mouse-down with no release to the centre of a rectangle given in the strip's own
    // coordinates. The strip's controls therefore have to act on the press itself.
    void press (juce::Rectangle<int> control)
    {
        inside (*e).transportStrip.mouseDown (mouseAt (inside (*e).transportStrip, control.getCentre()));
    }

    // Puts the note at sample 0 and runs a whole block with it, so each call also moves the
    // processor on by 512 samples.
    void noteOn (int note, juce::uint8 velocity)
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, note, velocity), 0);
        block (midi);
    }

    /** Pixels of the folded summary's area close to a colour. */
    int pixelsNear (juce::Colour colour, juce::Rectangle<int> area)
    {
        // The image starts fully transparent. Together with the alpha check below, this keeps
        // unpainted pixels from being counted.
        juce::Image image (juce::Image::ARGB, 260, 16, true);
        {
            // The inner scope ends the graphics context before the pixels are read, so all drawing
            // has reached the image by then.
            juce::Graphics g (image);
            inside (*e).paintFoldedTransportSummary (g, { 0, 0, 260, 16 });
        }
        int n = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto c = image.getPixelAt (x, y);
                if (std::abs (c.getRed() - colour.getRed()) < 24 && std::abs (c.getGreen() - colour.getGreen()) < 24
                    && std::abs (c.getBlue() - colour.getBlue()) < 24 && c.getAlpha() > 200)
                    ++n;
            }
        return n;
    }
};
} // namespace

//============================================================================== play and position
TEST_F (EditorTransport, PlayStartsTheSongAtItsStartAndPlayAgainStops)
{
    auto& strip = inside (*e).transportStrip;
    press (strip.playRect);
    EXPECT_TRUE (p.isTransportPlaying());
    // The press alone sets isTransportPlaying. The playback state is checked only after a block,
    // since the processing has to take up the request first.
    block();
    EXPECT_TRUE (p.getPlaybackState().playing.load());
    EXPECT_EQ (p.getPlaybackState().sequenceSlot.load(), 0);
    EXPECT_EQ (p.getPlaybackState().row.load(), 0);
    // Forty blocks are 20480 samples, about 0.46 s, which is long enough to leave row 0.
    for (int i = 0; i < 40; ++i)
        block();
    EXPECT_GT (p.getPlaybackState().row.load(), 0);

    // A start position another control left pending goes with the stop.
    liveInside (p).playFromSlot = 3;
    liveInside (p).playFromRow = 8;
    press (strip.playRect);
    EXPECT_FALSE (p.isTransportPlaying());
    // A value of -1 means that no start position is waiting. If 3 and 8 were kept, the next play
    // could start there instead of at row 0, which is checked further down.
    EXPECT_EQ (liveInside (p).playFromSlot.load(), -1);
    EXPECT_EQ (liveInside (p).playFromRow.load(), -1);
    block();
    EXPECT_FALSE (p.getPlaybackState().playing.load());

    // The poll timer is stopped in SetUp, so the strip learns of the stop only through this call.
    inside (*e).updateTransportReadout();
    EXPECT_FALSE (strip.playing);

    press (strip.playRect);
    block();
    EXPECT_EQ (p.getPlaybackState().row.load(), 0);
    inside (*e).updateTransportReadout();
    EXPECT_TRUE (strip.playing);
    EXPECT_TRUE (inside (*e).foldedPlay.playing);
    EXPECT_TRUE (inside (*e).foldedReadoutTexts.playing);
}

// No block runs between the stop and the readout, so the transport, both play buttons and the
// level must be reset without any help from the audio processing.
TEST_F (EditorTransport, AnOutputGoneWhilePlayingStopsTheTransportAndTheNextOutputStartsSilent)
{
    auto& strip = inside (*e).transportStrip;
    press (strip.playRect);
    for (int i = 0; i < 20; ++i)
        block();
    inside (*e).updateTransportReadout();
    ASSERT_TRUE (strip.playing);

    // The device's thread has ended: no block runs, and QuorStation says so to the processor.
    p.stopWithoutOutput();
    inside (*e).updateTransportReadout();
    EXPECT_FALSE (p.isTransportPlaying());
    EXPECT_FALSE (strip.playing) << "no stop button on a transport that does not play";
    EXPECT_FALSE (inside (*e).foldedPlay.playing);
    // No later block would bring this peak down, so the stop has to set it to zero itself.
    EXPECT_FLOAT_EQ (p.getPlaybackState().peakLeft.load(), 0.0f);

    // Another output opens: nothing plays until the user asks, and play starts the song again.
    p.prepareToPlay (48000.0, 256);
    block();
    // Preparing for a new output must not resume the song that was cut off; only the press below
    // starts it, from row 0.
    EXPECT_FALSE (p.getPlaybackState().playing.load());
    EXPECT_EQ (buffer.getMagnitude (0, 512), 0.0f);
    press (strip.playRect);
    block();
    EXPECT_TRUE (p.getPlaybackState().playing.load());
    EXPECT_EQ (p.getPlaybackState().row.load(), 0);
}

TEST_F (EditorTransport, PositionReadoutShowsTheLowBytesOfSlotAndRow)
{
    // 300 is 0x12C, of which only the low byte 2C is shown; 17 is 0x11. The text has two hex
    // digits on each side, whatever the size of the numbers.
    p.getPlaybackState().sequenceSlot = 300;
    p.getPlaybackState().row = 17;
    inside (*e).updateTransportReadout();
    EXPECT_EQ (inside (*e).transportStrip.positionText, "2C:11");
    EXPECT_EQ (inside (*e).foldedReadoutTexts.positionText, "2C:11");

    p.getPlaybackState().sequenceSlot = 0;
    p.getPlaybackState().row = 0x3F;
    inside (*e).updateTransportReadout();
    EXPECT_EQ (inside (*e).transportStrip.positionText, "00:3F");
}

TEST_F (EditorTransport, ANewSongStartsAtItsStart)
{
    // The song played a while and was stopped; the cursor went down the pattern.
    auto& strip = inside (*e).transportStrip;
    press (strip.playRect);
    // 120 blocks are about 1.4 s of playing, so both the position and the play time have moved
    // away from zero.
    for (int i = 0; i < 120; ++i)
        block();
    press (strip.playRect);
    block();
    inside (*e).updateTransportReadout();
    // Without these two checks the test could pass on readouts that had never left their start
    // values.
    ASSERT_NE (strip.positionText, "00:00");
    ASSERT_NE (strip.elapsedText, "0:00.0");
    inside (*e).patternEditor.setCursorRow (12);
    inside (*e).patternEditor.scrollToCursor();

    // New song, confirmed as the user confirms it.
    inside (*e).confirmNewSong();
    // The question opens asynchronously, so the message loop has to run before the dialog can be
    // found.
    h.pump();
    ASSERT_NE (e->dialogHost().activeModal().get(), nullptr);
    // triggerClick only posts the click. The pump after it delivers the click and lets the new
    // song be put in place.
    e->dialogHost().activeModal().get()->getConfirmButton().triggerClick();
    h.pump();
    block();
    inside (*e).updateTransportReadout();

    EXPECT_EQ (strip.positionText, "00:00");
    EXPECT_EQ (inside (*e).foldedReadoutTexts.positionText, "00:00");
    EXPECT_EQ (strip.elapsedText, "0:00.0");
    EXPECT_EQ (inside (*e).patternEditor.getCursorRow(), 0);
    EXPECT_EQ (inside (inside (*e).patternEditor).getTopRow(), 0);
}

using EditorTransportOnDesktop = EditorTransport;

// Calls mouseUp on a button of 14 by 14 pixels: x = 7 is on it and toggles play, x = 40 is beside
// it and must leave the transport as it is. Both releases are meant to give the keyboard back to
// the grid.
TEST_F (EditorTransportOnDesktop, FoldedPlayButtonTogglesOnlyWhenReleasedOnItAndAlwaysRefocuses)
{
    h.showOnDesktop();
    auto& button = inside (*e).foldedPlay;
    button.setBounds (0, 0, 14, 14);

    button.mouseUp (mouseAt (button, { 7, 7 }));
    EXPECT_TRUE (p.isTransportPlaying());
    block();
    EXPECT_TRUE (p.getPlaybackState().playing.load());

    // The strip's value field is shown only to take the focus away from the grid. The check below
    // confirms that it did, otherwise the return of the focus would prove nothing.
    inside (*e).transportStrip.valueEditor.setVisible (true);
    inside (*e).transportStrip.valueEditor.grabKeyboardFocus();
    ASSERT_NE (EditorHarness::focused(), &inside (*e).patternEditor);
    inside (*e).transportStrip.valueEditor.setVisible (false);

    button.mouseUp (mouseAt (button, { 40, 7 }));
    EXPECT_TRUE (p.isTransportPlaying());
    // The focus may change only after some messages have been handled, so the test waits for it
    // before checking.
    h.pumpUntil ([&] { return EditorHarness::focused() == &inside (*e).patternEditor; });
    EXPECT_EQ (EditorHarness::focused(), &inside (*e).patternEditor);

    button.mouseUp (mouseAt (button, { 7, 7 }));
    EXPECT_FALSE (p.isTransportPlaying());
    EXPECT_EQ (liveInside (p).playFromSlot.load(), -1);
}

//============================================================================== loop, metronome, follow
TEST_F (EditorTransport, LoopCyclesThroughPatternRangeAndSongInTheStandaloneProgram)
{
    // Only the standalone program has Off in its loop cycle. The harness otherwise runs as a
    // plug-in, where that step is left out, so the wrapper type is replaced for the length of this
    // test.
    ScopedWrapperType standalone (juce::AudioProcessor::wrapperType_Standalone);
    p.setLoopMode (0);
    inside (p).song.seqLoopStart = 2;
    inside (p).song.seqLoopEnd = 5;

    // Starting from Off, each press gives the next entry: codes 3, 2, 1, 0, then 3 again. The
    // folded header writes "Off " with a trailing space, making it four characters like Patt and
    // Song.
    const struct { const char* chip; const char* folded; int code; } expected[] = {
        { "Patt", "Patt", 3 }, { "[2-5]", "[2-5]", 2 }, { "Song", "Song", 1 }, { "Off", "Off ", 0 }, { "Patt", "Patt", 3 },
    };
    inside (*e).updateTransportReadout();
    EXPECT_EQ (inside (*e).transportStrip.loopChipLabel(), "Off");
    for (const auto& step : expected)
    {
        press (inside (*e).transportStrip.loopRect);
        inside (*e).updateTransportReadout();
        EXPECT_EQ (inside (*e).transportStrip.loopMode, step.code);
        EXPECT_EQ (inside (*e).transportStrip.loopChipLabel(), step.chip);
        EXPECT_EQ (inside (*e).foldedReadoutTexts.loopLabel, step.folded);
    }

    // Without a range the cycle skips it.
    inside (p).song.seqLoopStart = -1;
    // The loop above ended on Patt. With a start of -1 there is no range, so the next press goes
    // straight on to Song.
    press (inside (*e).transportStrip.loopRect);
    inside (*e).updateTransportReadout();
    EXPECT_EQ (inside (*e).transportStrip.loopChipLabel(), "Song");
}

TEST_F (EditorTransport, PlugInLoopNeverTurnsOff)
{
    // This mode reads as Song here. In the standalone program Off would come next, but in a
    // plug-in the following click must give Patt.
    p.setLoopMode (3);
    inside (*e).updateTransportReadout();
    EXPECT_EQ (inside (*e).transportStrip.loopChipLabel(), "Song");
    inside (*e).foldedControls.onLoopClicked();
    inside (*e).updateTransportReadout();
    EXPECT_EQ (inside (*e).transportStrip.loopChipLabel(), "Patt");
}

TEST_F (EditorTransport, MetronomeFlipsTheAudioThreadsFlagAndTheButton)
{
    // No block and no readout update follows the press: the click itself must set both the flag
    // the audio thread reads and the button's state.
    press (inside (*e).transportStrip.metronomeRect);
    EXPECT_TRUE (p.getPlaybackState().metronomeOn.load());
    EXPECT_TRUE (inside (*e).transportStrip.metronomeOn);
    press (inside (*e).transportStrip.metronomeRect);
    EXPECT_FALSE (p.getPlaybackState().metronomeOn.load());
    EXPECT_FALSE (inside (*e).transportStrip.metronomeOn);
}

TEST_F (EditorTransport, FollowReturnsToTheViewItLeftAndStoresTheViewMode)
{
    auto& grid = inside (*e).patternEditor;
    // Views 0 and 1 both follow playback. Running both shows that the second press returns to the
    // view that was left and not to a fixed one.
    for (int view : { 0, 1 })
    {
        p.setViewMode (view);
        // The view was set on the processor only, so the grid has to be brought into line before
        // the first press.
        inside (*e).syncSettingsFromProcessor();
        inside (*e).updateTransportReadout();
        EXPECT_EQ (grid.getViewMode(), view);
        EXPECT_TRUE (inside (*e).transportStrip.followOn);

        press (inside (*e).transportStrip.followRect);
        EXPECT_FALSE (grid.isFollowingPlayback());
        // Following off is stored as view mode 2, so the view to return to must be remembered
        // apart from the stored mode.
        EXPECT_EQ (p.getViewMode(), 2);
        EXPECT_FALSE (inside (*e).transportStrip.followOn);

        press (inside (*e).transportStrip.followRect);
        EXPECT_TRUE (grid.isFollowingPlayback());
        EXPECT_EQ (inside (grid).cinemaMode, view == 0);
        EXPECT_EQ (p.getViewMode(), view);
        EXPECT_EQ (inside (*e).settingsCache.viewMode, view);
        EXPECT_TRUE (inside (*e).transportStrip.followOn);
    }
}

//============================================================================== tempo, record options, Space mode
TEST_F (EditorTransport, StripTempoSetsTheSongTempoAndTheReadoutShowsThePlayedOne)
{
    inside (*e).transportStrip.onTempoChange (140.0);
    EXPECT_EQ (p.getSong().bpm, 140.0);
    // Tempos above the range are limited and not refused: 5000 is stored as 999.
    inside (*e).transportStrip.onTempoChange (5000.0);
    EXPECT_EQ (p.getSong().bpm, 999.0);

    // The played tempo can differ from the song's, which is 999 at this point. The readouts must
    // take 133.3 from the processor's current tempo.
    liveInside (p).currentTempo = 133.3;
    inside (*e).updateTransportReadout();
    EXPECT_EQ (inside (*e).transportStrip.tempoItem.value, 133.3);
    EXPECT_EQ (inside (*e).foldedControls.tempo, 133.3);
    EXPECT_EQ (inside (*e).foldedReadoutTexts.tempoText, "133.3 BPM");
}

TEST_F (EditorTransport, RecordOptionsReachTheGridTheStripAndTheSettings)
{
    auto& strip = inside (*e).transportStrip;
    // 4 and 8 are kept, while 3 and 0 fall back to 1. The order matters: each fallback follows a
    // different value (4 then 1, 8 then 1), so a call that was simply ignored would be noticed.
    for (auto [lines, expected] : { std::pair { 4, 4 }, std::pair { 3, 1 }, std::pair { 8, 8 }, std::pair { 0, 1 } })
    {
        strip.onRecordQuantizeChange (lines);
        EXPECT_EQ (inside (*e).patternEditor.getRecordQuantize(), expected) << lines;
        EXPECT_EQ (strip.recordQuantize, expected);
        EXPECT_EQ (p.getQuantizeGrid(), expected);
        EXPECT_EQ (inside (*e).settingsCache.quantizeGrid, expected);
    }

    // These are result codes of the strip's options menu, passed in directly so that no menu has
    // to open: 102 turns poly recording off, 301 turns note-off recording on and 302 turns it off
    // again.
    strip.handleRecordOptionsResult (102);
    EXPECT_FALSE (p.isRecordPoly());
    strip.handleRecordOptionsResult (301);
    EXPECT_TRUE (p.isMidiNoteOff());
    EXPECT_TRUE (inside (*e).patternEditor.isMidiNoteOff());
    EXPECT_TRUE (strip.noteReleaseEnd);
    strip.handleRecordOptionsResult (302);
    EXPECT_FALSE (p.isMidiNoteOff());
    EXPECT_FALSE (strip.noteReleaseEnd);
}

TEST_F (EditorTransport, SpaceModeIsCachedClampedAndStored)
{
    // The value 5 is limited to 1 before it is cached in the editor and stored in the processor,
    // so the two cannot differ.
    inside (*e).transportStrip.onSpaceModeChange (5);
    EXPECT_EQ (inside (*e).spaceMode, 1);
    EXPECT_EQ (p.getSpaceMode(), 1);
    press (inside (*e).transportStrip.spaceSwitchRect.withTrimmedRight (30));   // already the strip's half
    EXPECT_EQ (inside (*e).spaceMode, 1);
    // Pressing the right half first makes the press on the left half a real change for the strip,
    // so it reaches the editor and 0 is stored.
    press (inside (*e).transportStrip.spaceSwitchRect.withTrimmedLeft (30));
    press (inside (*e).transportStrip.spaceSwitchRect.withTrimmedRight (30));
    EXPECT_EQ (inside (*e).spaceMode, 0);
    EXPECT_EQ (p.getSpaceMode(), 0);
}

//============================================================================== readouts
TEST_F (EditorTransport, PlayTimeReadsMinutesSecondsAndTenths)
{
    // The time is rounded to tenths before it is split: 59.96 becomes 60.0 and reads 1:00.0, never
    // 0:60.0. Minutes run on past the hour (3725.26 s is 62 minutes and 5.3 s), and a negative
    // time reads as zero.
    const struct { double seconds; const char* text; } cases[] = {
        { 65.26, "1:05.3" }, { 3725.26, "62:05.3" }, { 0.0, "0:00.0" }, { 59.96, "1:00.0" }, { -3.0, "0:00.0" },
    };
    for (const auto& c : cases)
    {
        liveInside (p).elapsedSeconds = c.seconds;
        inside (*e).updateTransportReadout();
        EXPECT_EQ (inside (*e).transportStrip.elapsedText, c.text) << c.seconds;
    }
}

TEST (EditorTransportText, BpmTextIsPaddedToNineCharacters)
{
    // The tempo is rounded to a tenth, and the decimal is dropped when it is zero: 120.02 and
    // 119.96 both read 120. The number is padded on the left to five characters, and " BPM" adds
    // four more, so the text keeps its width as the tempo changes.
    const struct { double bpm; const char* text; } cases[] = {
        { 120.0, "  120 BPM" }, { 120.02, "  120 BPM" }, { 127.5, "127.5 BPM" }, { 20.0, "   20 BPM" },
        { 999.0, "  999 BPM" }, { 119.96, "  120 BPM" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (EditorInternals::formatBpmText (c.bpm), c.text) << c.bpm;
}

TEST_F (EditorTransport, FoldedLoopLabelOffIsDimAndALoopIsGold)
{
    const juce::Colour gold (0xffe7b55f);
    auto& t = inside (*e).foldedReadoutTexts;
    // The texts are set directly and no readout update follows, so only the loop label differs
    // between the two pictures.
    t.playing = false;
    t.positionText = "00:00";
    t.tempoText = "  120 BPM";

    t.loopLabel = "Off ";
    EXPECT_EQ (pixelsNear (gold, { 200, 0, 60, 16 }), 0);
    t.loopLabel = "Song";
    EXPECT_GT (pixelsNear (gold, { 200, 0, 60, 16 }), 5);
}

TEST_F (EditorTransport, FoldedControlsFollowTheLengthOfTheTextsOnlyWhileFolded)
{
    // The label starts as [1-2], five characters, and grows to [10-12], seven. With the transport
    // open the text changes but the click area must stay as it was.
    inside (p).song.loopSequence = true;
    inside (p).song.loopWholeSong = false;
    inside (p).song.seqLoopStart = 1;
    inside (p).song.seqLoopEnd = 2;
    inside (*e).updateTransportReadout();
    const auto openArea = inside (*e).foldedControls.loopArea;

    inside (p).song.seqLoopStart = 10;
    inside (p).song.seqLoopEnd = 12;
    inside (*e).updateTransportReadout();
    EXPECT_EQ (inside (*e).foldedReadoutTexts.loopLabel, "[10-12]");
    EXPECT_EQ (inside (*e).foldedControls.loopArea, openArea);

    // Folding without animation and then pumping gives a loop area laid out for the seven
    // characters, against which the next change is measured.
    inside (*e).transportFold.requestFold (true, false);
    h.pump();
    const auto folded = inside (*e).foldedControls.loopArea;
    // An end before the start is used only for its length: [10-9] is one character shorter, so the
    // area has to shrink with it.
    inside (p).song.seqLoopEnd = 9;
    inside (*e).updateTransportReadout();
    EXPECT_EQ (inside (*e).foldedReadoutTexts.loopLabel, "[10-9]");
    EXPECT_LT (inside (*e).foldedControls.loopArea.getWidth(), folded.getWidth());
}

TEST_F (EditorTransport, MeterHoldsFallAndTheCpuLoadIsAveraged)
{
    auto& meter = inside (*e).chromeBar.meter;
    p.getPlaybackState().peakLeft = 0.5f;
    p.getPlaybackState().peakRight = 0.25f;
    p.getPlaybackState().cpuLoad = 1.0f;
    inside (*e).updateTransportReadout();
    EXPECT_FLOAT_EQ (meter.levelLeft, 0.5f);
    EXPECT_FLOAT_EQ (meter.levelRight, 0.25f);
    // The first reading of 1.0 counts for 0.3 on top of an average of 0. The second gives 0.7 *
    // 0.3 + 0.3 * 1.0 = 0.51.
    EXPECT_FLOAT_EQ (meter.cpu, 0.3f);

    p.getPlaybackState().peakLeft = 0.0f;
    p.getPlaybackState().peakRight = 0.3f;
    inside (*e).updateTransportReadout();
    // A silent channel falls by a factor per readout: 0.5 * 0.85 = 0.425.
    EXPECT_FLOAT_EQ (meter.levelLeft, 0.425f);
    // The held level would have fallen to 0.2125, below the new peak of 0.3, so the meter takes
    // the peak at once.
    EXPECT_FLOAT_EQ (meter.levelRight, 0.3f);
    EXPECT_FLOAT_EQ (meter.cpu, 0.51f);
}

//============================================================================== capture activity
TEST_F (EditorTransport, CapturedNotesPulseTheChipAndOpenATakeForOneSplitGap)
{
    p.setCaptureEnabled (true);
    inside (*e).updateTransportReadout();
    EXPECT_EQ (inside (*e).transportStrip.captureLevel, 0.0f);

    noteOn (60, 127);
    // The note has to be counted by the processor before the readout can notice it, so a failure
    // here points at the capture and not at the chip.
    ASSERT_EQ (p.getCapturedNoteOns(), 1);
    inside (*e).updateTransportReadout();
    EXPECT_NEAR (inside (*e).transportStrip.captureLevel, 0.72f, 0.001f);
    EXPECT_TRUE (inside (*e).transportStrip.captureTakeOpen);

    // 5 beats at 120 BPM: 2.5 s.
    now += 2500;
    inside (*e).updateTransportReadout();
    EXPECT_TRUE (inside (*e).transportStrip.captureTakeOpen);
    // At exactly 2500 ms the take is still open and one millisecond later it is closed, so the
    // limit itself belongs to the take.
    now += 1;
    inside (*e).updateTransportReadout();
    EXPECT_FALSE (inside (*e).transportStrip.captureTakeOpen);

    for (int i = 0; i < 20; ++i)
        inside (*e).updateTransportReadout();
    // After twenty more readouts the pulse must be exactly 0, not just close to it.
    EXPECT_EQ (inside (*e).transportStrip.captureLevel, 0.0f);
}

TEST_F (EditorTransport, CaptureOffShowsNoPulseAndNoOpenTake)
{
    p.setCaptureEnabled (true);
    noteOn (60, 100);
    inside (*e).updateTransportReadout();
    EXPECT_TRUE (inside (*e).transportStrip.captureTakeOpen);

    p.setCaptureEnabled (false);
    // The event goes straight into the ring while capture is off. Finding something new there must
    // neither pulse the chip nor keep the take from before open.
    liveInside (p).captureRing.add ({ 0, 0, 62, 1, 0.9f });
    inside (*e).updateTransportReadout();
    EXPECT_FALSE (inside (*e).transportStrip.captureEnabled);
    EXPECT_EQ (inside (*e).transportStrip.captureLevel, 0.0f);
    EXPECT_FALSE (inside (*e).transportStrip.captureTakeOpen);
}

//============================================================================== record arm and the last take
TEST_F (EditorTransport, RecordArmTogglesAndDisarmDropsPendingRecordEvents)
{
    auto& strip = inside (*e).transportStrip;
    press (strip.recordRect);
    EXPECT_TRUE (p.isMidiRecordArmed());
    EXPECT_TRUE (strip.recordArmed);

    // Both places that hold an unfinished recording are filled by hand: the processor's queue of
    // events and the grid's map of held notes. Disarming must empty both, or notes from this
    // recording could turn up in a later one.
    liveInside (p).liveRecordRing.push ({ 4, 0, 0, 60, 1, 1, 0.8f });
    inside (inside (*e).patternEditor).heldRecordNotes[60] = { 0, 4, 0, 0 };
    press (strip.recordRect);
    EXPECT_FALSE (p.isMidiRecordArmed());
    EXPECT_FALSE (strip.recordArmed);
    EXPECT_EQ (p.getNumPendingLiveRecordEvents(), 0u);
    EXPECT_TRUE (inside (inside (*e).patternEditor).heldRecordNotes.empty());
}

// Tries both the chip and the direct call with an empty capture, then compares the patterns, the
// sequence and the undo count with those from before. An undo step for a grab that did nothing
// would count as a failure too.
TEST_F (EditorTransport, GrabbingWithNothingCapturedLeavesTheSongAlone)
{
    const auto patterns = inside (p).song.patterns.size();
    const auto sequence = inside (p).song.sequence;
    const auto undoSteps = p.getNumUndoEntries();

    // withWidth keeps the left edge, so the press lands 10 pixels into the chip.
    press (inside (*e).transportStrip.captureRect.withWidth (20));
    inside (*e).grabLastTake (1);

    EXPECT_EQ (p.getSong().patterns.size(), patterns);
    EXPECT_EQ (p.getSong().sequence, sequence);
    EXPECT_EQ (p.getNumUndoEntries(), undoSteps);
    EXPECT_EQ (inside (inside (*e).patternEditor).statusText, "Capture: nothing played yet");
}

TEST_F (EditorTransport, CapturedEventsReachTheGridOldestFirstWithTheirInstrument)
{
    p.setCaptureEnabled (true);
    p.setActiveInstrument (0);
    noteOn (60, 127);
    juce::MidiBuffer off;
    // The note-off lies at sample 100 of the second block. The note-on was at sample 0 of the
    // first, so the two are 512 + 100 = 612 samples apart.
    off.addEvent (juce::MidiMessage::noteOff (1, 60), 100);
    block (off);

    const auto events = inside (*e).readCaptureEvents();
    ASSERT_EQ (events.size(), 2u);
    EXPECT_TRUE (events[0].isNoteOn);
    EXPECT_EQ (events[0].note, 60);
    EXPECT_EQ (events[0].instrument, 0);
    EXPECT_NEAR (events[0].velocity, 1.0f, 1e-6f);
    EXPECT_FALSE (events[1].isNoteOn);
    // Only note-ons carry an instrument; a note-off has -1.
    EXPECT_EQ (events[1].instrument, -1);
    EXPECT_EQ (events[1].position - events[0].position, 512 + 100);
}

//============================================================================== folded controls
TEST_F (EditorTransport, FoldedTempoPreviewFreezesTheHeaderUntilTheCommit)
{
    auto& c = inside (*e).foldedControls;
    c.onTempoPreview (121.0);
    EXPECT_TRUE (inside (*e).foldedReadoutTexts.tempoFrozen);
    EXPECT_EQ (inside (*e).foldedReadoutTexts.tempoText, "  121 BPM");
    // This update would normally write the played tempo into the header. While a preview is frozen
    // there it must leave the 121 standing.
    inside (*e).updateTransportReadout();
    EXPECT_EQ (inside (*e).foldedReadoutTexts.tempoText, "  121 BPM");

    c.onTempoCommit (140.0);
    EXPECT_FALSE (inside (*e).foldedReadoutTexts.tempoFrozen);
    EXPECT_EQ (p.getSong().bpm, 140.0);

    // A preview that ends without a commit must release the header too, which then shows the
    // played tempo and not the 150.
    c.onTempoPreview (150.0);
    c.onInteractionEnd();
    inside (*e).updateTransportReadout();
    EXPECT_EQ (inside (*e).foldedReadoutTexts.tempoText, EditorInternals::formatBpmText (p.getCurrentTempo()));
}

TEST_F (EditorTransport, FoldedPlayTooltipIsThePlugInsHere)
{
    // No wrapper type is set here, so the editor is a plug-in's: the host starts the transport and
    // sets the tempo, which is why the tempo cannot be edited.
    EXPECT_TRUE (inside (*e).foldedPlay.getTooltip().contains ("starts your DAW's transport -- QuorNote follows along."));
    EXPECT_FALSE (inside (*e).foldedControls.tempoEditable);
}

namespace
{
// Tests the folded controls alone, with no editor or processor. The callbacks record what they are
// given, and fired keeps the order of commits, loop clicks and ends. Previews are kept out of it,
// as their number depends on the mouse movement.
struct FoldedControls : ::testing::Test
{
    quornote::QuorNoteFoldedControls c;
    std::vector<double> commits, previews;
    juce::StringArray fired;

    void SetUp() override
    {
        c.setBounds (0, 0, 200, 18);
        // The tempo zone covers x 10 to 69 and the loop zone x 100 to 139. The tests use x = 30
        // and x = 110 to hit them and x = 80 for the gap between.
        c.tempoArea = { 10, 0, 60, 18 };
        c.loopArea = { 100, 0, 40, 18 };
        c.tempoEditable = true;
        c.onTempoCommit = [this] (double t) { commits.push_back (t); fired.add ("commit"); };
        c.onTempoPreview = [this] (double t) { previews.push_back (t); };
        c.onLoopClicked = [this] { fired.add ("loop"); };
        c.onInteractionEnd = [this] { fired.add ("end"); };
    }

    // Drags from inside the tempo zone; a positive dy moves up. Screen y grows downwards, hence
    // the minus sign.
    void drag (int dy, juce::ModifierKeys mods = {})
    {
        const juce::Point<int> start (30, 9);
        c.mouseDown (mouseAt (c, start, mods));
        c.mouseDrag (mouseAt (c, start.translated (0, -dy), mods, 1, true, start));
        c.mouseUp (mouseAt (c, start.translated (0, -dy), mods));
    }

    // The double-click has to come first, because a commit without an open field does nothing. The
    // text is set without a change notification, so only the commit reads it.
    void type (const juce::String& text)
    {
        c.mouseDoubleClick (mouseAt (c, { 30, 9 }, {}, 2));
        c.tempoEditor.setText (text, false);
        c.commitTypedTempo();
    }
};
} // namespace

TEST_F (FoldedControls, DragCommitsHalfABeatPerPixelAndShiftATenth)
{
    drag (40);
    // 40 pixels at half a beat each, on top of a starting tempo of 120, give 140.
    EXPECT_EQ (commits, std::vector<double> { 140.0 });
    // The commit left the tempo at its new value, so it is set back: 120 + 40 * 0.1 = 124.
    c.tempo = 120.0;
    drag (40, juce::ModifierKeys::shiftModifier);
    EXPECT_NEAR (commits.back(), 124.0, 1e-9);
    EXPECT_EQ (fired.joinIntoString (","), "commit,end,commit,end");
}

// Two pixels are enough for a preview of 120 + 2 * 0.5 = 121 but not for a commit. The end must
// still be reported, since the editor relies on it to unfreeze its header.
TEST_F (FoldedControls, ASmallDragPreviewsButCommitsNothing)
{
    drag (2);
    ASSERT_FALSE (previews.empty());
    EXPECT_EQ (previews.back(), 121.0);
    EXPECT_TRUE (commits.empty());
    EXPECT_EQ (fired.joinIntoString (","), "end");
}

TEST_F (FoldedControls, TypedTempoIsClampedAndNonsenseCommitsNothing)
{
    type ("2000");
    EXPECT_EQ (commits, std::vector<double> { 999.0 });
    // A zero, a lone point and an empty field set no tempo, not even the lowest one. Each still
    // closes the field and reports an end, hence one commit and four ends in total.
    type ("0");
    type (".");
    type ("");
    EXPECT_EQ (commits.size(), 1u);
    EXPECT_EQ (fired.joinIntoString (","), "commit,end,end,end,end");
    EXPECT_FALSE (c.typing);
    EXPECT_FALSE (c.tempoEditor.isVisible());

    c.mouseDoubleClick (mouseAt (c, { 30, 9 }, {}, 2));
    // The field opens with the tempo last committed, which is the limited 999 and not the 2000
    // that was typed.
    EXPECT_EQ (c.tempoEditor.getText(), "999");
    c.tempoEditor.setText ("150", false);
    c.tempoEditor.onEscapeKey();
    // Escape has already closed the entry, so a commit that arrives after it must not take the
    // 150.
    c.commitTypedTempo();
    EXPECT_EQ (commits.size(), 1u);
}

TEST_F (FoldedControls, WheelStepsAndTheLoopLabelCycles)
{
    c.mouseWheelMove (mouseAt (c, { 30, 9 }), wheel (0.0f));
    c.mouseWheelMove (mouseAt (c, { 30, 9 }, juce::ModifierKeys::shiftModifier), wheel (-1.0f));
    ASSERT_EQ (commits.size(), 2u);
    // 120 + 1 - 0.1 = 120.9: the event with a movement of 0 counts as a whole step up, and Shift
    // makes the step down a tenth.
    EXPECT_NEAR (commits[1], 120.9, 1e-9);

    fired.clear();
    // The loop zone acts on the press, without waiting for a release, and reports the end of the
    // interaction straight after the click.
    c.mouseDown (mouseAt (c, { 110, 9 }));
    EXPECT_EQ (fired.joinIntoString (","), "loop,end");
}

TEST_F (FoldedControls, AWheelStepWhileTypingCountsFromTheTypedTempo)
{
    // 200 typed over 120, then a notch of the wheel up on the field: the typed tempo is set and
    // the step counts from it, as the field reads.
    c.mouseDoubleClick (mouseAt (c, { 30, 9 }, {}, 2));
    c.tempoEditor.setText ("200", false);
    c.mouseWheelMove (mouseAt (c, { 30, 9 }), wheel (testing_support::linuxWheelNotch));
    // Two commits in this order: the typed 200 first, then the step to 201. Counting from the old
    // tempo would have given 121 and lost what was typed.
    EXPECT_EQ (commits, (std::vector<double> { 200.0, 201.0 }));
    EXPECT_FALSE (c.typing);
    EXPECT_FALSE (c.tempoEditor.isVisible());
}

TEST_F (FoldedControls, PlugInTempoIsInertButTheLoopStillCycles)
{
    // With the tempo not editable, drag, wheel and double-click must all do nothing, previews
    // included, since the host owns the tempo. The loop zone does not depend on this flag.
    c.tempoEditable = false;
    drag (40);
    c.mouseWheelMove (mouseAt (c, { 30, 9 }), wheel (1.0f));
    c.mouseDoubleClick (mouseAt (c, { 30, 9 }, {}, 2));
    EXPECT_TRUE (commits.empty());
    EXPECT_TRUE (previews.empty());
    EXPECT_FALSE (c.typing);
    EXPECT_EQ (c.tooltipAt ({ 30, 9 }), "Tempo (beats per minute) -- follows your DAW's transport, so set it in the host.");

    c.mouseDown (mouseAt (c, { 110, 9 }));
    EXPECT_EQ (fired.joinIntoString (","), "loop,end");
}

TEST_F (FoldedControls, OnlyTheTwoZonesTakeTheMouse)
{
    EXPECT_TRUE (c.hitTest (30, 9));
    EXPECT_TRUE (c.hitTest (110, 9));
    // Where hitTest returns false the mouse goes to whatever lies beneath, so the gap between the
    // zones must not claim it.
    EXPECT_FALSE (c.hitTest (80, 9));
    EXPECT_EQ (c.tooltipAt ({ 80, 9 }), "");
    EXPECT_TRUE (c.tooltipAt ({ 110, 9 }).startsWith ("Loop -- click to cycle: Off, loop the current Pattern"));
    EXPECT_EQ (c.tooltipAt ({ 30, 9 }), "Tempo in beats per minute. Drag up/down, scroll, or double-click to type. Saved with the song.");
}
} // namespace editor_transport_test
