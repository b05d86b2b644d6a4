/*
 * Drives the plug-in processor one audio block at a time and checks what comes out: samples,
 * voices, captured events and published playback state. Input reaches a block through MIDI
 * messages, the preview queue, a fake host play head, or fields set directly through `inside` and
 * `liveInside`. An edit to the song takes effect after `publishSong`, so tests edit, publish, then
 * process or prepare. The `LiveBlock` tests share a fixture with a ready processor and one reused
 * output buffer, while the `LiveBlockTiming` tests build constant-level processors to compare
 * start and release positions sample by sample. Two tests add a second thread that works on the
 * processor while blocks are rendered.
 */
#include "core/QuorNoteAudioProcessor.h"
#include "ProcessorInternals.h"
#include "engine/OfflineRenderer.h"
#include "EngineTestHelpers.h"
#include "TestSongs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <thread>

namespace live_audio_block_test
{
namespace
{
constexpr double rate = 44100.0;
// At 44.1 kHz a block is about 11.6 ms, and it is twice the 256-sample release fade, so a note
// released at the first sample of a block has gone silent before the next block.
constexpr int blockSize = 512;

/** A looping sample so that a held note sounds for as long as the test wants. */
core::Instrument loopingInstrument (float level = 0.5f)
{
    // 4410 frames at this rate are a tenth of a second, far less than the tests hold a note, hence
    // the loop.
    auto sample = enginetest::makeSample (4410, rate);
    // The gain is relative to 0.75: the default level of 0.5 multiplies each frame by about 0.667.
    for (auto& v : sample.frames.edit())
        v *= level / 0.75f;
    sample.loopType = 1;
    // The loop covers the sample from its first frame to its last; `loopEnd` is one past the last
    // frame.
    sample.loopStart = 0;
    sample.loopEnd = 4410;
    return enginetest::makeInstrument (std::move (sample));
}

// Stands in for the host's transport. A test sets the position by hand before a block, and nothing
// advances it between blocks, so a test that wants normal playback must move it itself.
struct FakePlayHead : juce::AudioPlayHead
{
    juce::AudioPlayHead::PositionInfo info;
    bool hasPosition = true;

    juce::Optional<PositionInfo> getPosition() const override
    {
        // An empty result is how JUCE reports that the host has no position to give, which differs
        // from a stopped transport.
        if (! hasPosition)
            return {};
        return info;
    }

    // `ppq` counts quarter notes from the start: with four rows to a beat, 4.0 is row 16, the
    // first row of the second 16-row slot.
    void set (bool playing, double ppq, double bpm)
    {
        info.setIsPlaying (playing);
        info.setPpqPosition (ppq);
        info.setBpm (bpm);
    }
};

// Gives each test a new processor with a two-slot song and two looping instruments, already
// prepared, plus helpers to run one block and count voices. No play head is set and the transport
// is not started, so sound comes from live notes until a test changes that.
struct LiveBlock : ::testing::Test
{
    std::unique_ptr<QuorNoteAudioProcessor> processor = std::make_unique<QuorNoteAudioProcessor>();
    // Members are initialised in the order they are declared, so this reference has to stay below
    // `processor`.
    QuorNoteAudioProcessor& p = *processor;
    juce::AudioBuffer<float> buffer { 2, blockSize };

    void SetUp() override
    {
        core::Song song = testsongs::makeSong ({ 1, 1 }, 16, 2);
        song.instruments.push_back (loopingInstrument());
        song.instruments.push_back (loopingInstrument());
        inside (p).song = song;
        // Publishing comes first because `prepareToPlay` takes its settings from the published
        // song and not from the one edited through `inside`.
        p.publishSong();
        p.prepareToPlay (rate, blockSize);
    }

    float process (juce::MidiBuffer midi = {})
    {
        // With the size unchanged the buffer keeps the previous block's samples. A test that
        // expects silence therefore also shows that the processor overwrites old output.
        buffer.setSize (buffer.getNumChannels(), blockSize, false, false, true);
        p.processBlock (buffer, midi);
        // Peak over both channels of the block just rendered; the samples stay in `buffer` for
        // closer checks.
        return buffer.getMagnitude (0, blockSize);
    }

    static juce::MidiBuffer midiOf (std::initializer_list<juce::MidiMessage> messages, int position = 0)
    {
        // The messages share one sample position, and `MidiBuffer` keeps events of equal position
        // in the order they were added, so the list order is the playing order.
        juce::MidiBuffer midi;
        for (const auto& m : messages)
            midi.addEvent (m, position);
        return midi;
    }

    int activeVoices() const
    {
        // Counts after the block has ended: a voice still fading is included, one whose fade
        // finished inside the block is not.
        int n = 0;
        for (const auto& v : liveInside (p).render.voices)
            n += v.active != 0 ? 1 : 0;
        return n;
    }
};
} // namespace

TEST_F (LiveBlock, MidiNoteOnSoundsAndNoteOffReleases)
{
    EXPECT_EQ (process(), 0.0f);
    // The note lies at sample 300, so the block has to be split there: the peak proves that it
    // sounds, and the check of the first 300 samples below proves that it does not sound early.
    EXPECT_GT (process (midiOf ({ juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) }, 300)), 0.05f);
    EXPECT_EQ (activeVoices(), 1);
    EXPECT_EQ (buffer.getMagnitude (0, 0, 300), 0.0f);

    // The release falls on sample 0 and its fade fits in this block, so the next one must be
    // exactly zero.
    process (midiOf ({ juce::MidiMessage::noteOff (1, 60) }));
    EXPECT_EQ (process(), 0.0f);
    EXPECT_EQ (activeVoices(), 0);
}

TEST_F (LiveBlock, ASampleOfNonFiniteValuesPlaysFiniteOutput)
{
    auto& frames = inside (p).song.instruments[0].samples[0].frames.edit();
    // Steps of seven alternate between even and odd indices, so both bad values occur: frame 0 is
    // NaN, frame 7 is minus infinity, frame 14 is NaN again.
    for (size_t i = 0; i < frames.size(); i += 7)
        frames[i] = i % 2 == 0 ? std::numeric_limits<float>::quiet_NaN() : -std::numeric_limits<float>::infinity();
    // The song edited above is not the one the audio side plays until it is published.
    p.publishSong();

    process (midiOf ({ juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) }));
    for (int block = 0; block < 20; ++block)
    {
        process();
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (c, i))) << block << " " << i;
    }
}

TEST_F (LiveBlock, NoteOnWithVelocityZeroIsANoteOff)
{
    process (midiOf ({ juce::MidiMessage::noteOn (1, 64, (juce::uint8) 90) }));
    juce::MidiBuffer zero;
    // Raw bytes spell out a note-on status for channel 1, note 64, velocity 0, which the MIDI
    // standard defines as a note off.
    const juce::uint8 bytes[] = { 0x90, 64, 0 };
    zero.addEvent (bytes, 3, 0);
    process (zero);
    EXPECT_EQ (process(), 0.0f);
}

TEST_F (LiveBlock, SecondNoteOnOfTheSameNoteReleasesTheFirst)
{
    process (midiOf ({ juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) }));
    process (midiOf ({ juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) }));
    // The extra block leaves the first voice ample time to finish its fade; the one voice still
    // counted is the second note.
    process();
    EXPECT_EQ (activeVoices(), 1);
}

TEST_F (LiveBlock, ShortAndSystemMessagesAreSkippedWithoutReadingMissingBytes)
{
    juce::MidiBuffer midi;
    // The first two are one-byte system messages, timing clock and active sensing. The third stops
    // after its note number, so a reader that assumed three bytes would run past its end.
    const juce::uint8 clock[] = { 0xF8 }, sensing[] = { 0xFE }, cut[] = { 0x90, 60 }, program[] = { 0xC0, 1 };
    midi.addEvent (clock, 1, 0);
    midi.addEvent (sensing, 1, 1);
    midi.addEvent (cut, 2, 2);          // a note on without its velocity byte
    midi.addEvent (program, 2, 3);      // a whole two-byte message
    EXPECT_EQ (process (midi), 0.0f);
    EXPECT_EQ (activeVoices(), 0);
    // The program change comes last in the buffer, so seeing its notice shows that the skipped
    // messages did not end the reading of the block.
    EXPECT_EQ (liveInside (p).programChangeNotice.load(), 1);
}

TEST_F (LiveBlock, ProgramChangeSelectsAnExistingInstrumentWhenEnabled)
{
    // The song has two instruments, so valid programs are 0 and 1. JUCE keeps the low seven bits
    // of the number, which turns 200 into 72, still out of range. A notice of -1 means that none
    // was raised.
    process (midiOf ({ juce::MidiMessage::programChange (1, 200) }));
    EXPECT_EQ (liveInside (p).programChangeNotice.load(), -1);
    EXPECT_EQ (p.getActiveInstrument(), 0);

    // Channel 3 instead of 1: the program is followed whichever of these channels it arrives on.
    process (midiOf ({ juce::MidiMessage::programChange (3, 1) }));
    EXPECT_EQ (liveInside (p).programChangeNotice.load(), 1);
    EXPECT_EQ (p.getActiveInstrument(), 1);

    // The notice and the active instrument go back to their starting values, otherwise the results
    // of the accepted change would hide whether the disabled one was ignored.
    liveInside (p).programChangeNotice = -1;
    liveInside (p).activeInstrument = 0;
    liveInside (p).midiProgramChangeEnabled = false;
    process (midiOf ({ juce::MidiMessage::programChange (1, 1) }));
    EXPECT_EQ (liveInside (p).programChangeNotice.load(), -1);
    EXPECT_EQ (p.getActiveInstrument(), 0);
}

TEST_F (LiveBlock, AllNotesOffReleasesEveryLiveNote)
{
    // Two different notes are needed, since a release of just the latest note would otherwise
    // pass.
    process (midiOf ({ juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), juce::MidiMessage::noteOn (1, 67, (juce::uint8) 100) }));
    process (midiOf ({ juce::MidiMessage::allNotesOff (1) }));
    EXPECT_EQ (process(), 0.0f);
}

TEST_F (LiveBlock, CaptureRecordsSampleTimesAndNoteOffsWithoutInstrument)
{
    // A silent block first moves the sample clock to 512, so the times below prove that capture
    // adds the block's start to the event's offset.
    process();
    process (midiOf ({ juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127) }, 100));
    process (midiOf ({ juce::MidiMessage::noteOff (1, 60) }, 7));

    std::vector<core::CapturedEvent> events;
    ASSERT_EQ (p.getCapturedEvents (events), 2u);
    // Times count samples since preparation: 512 + 100 = 612 for the note on, 2 * 512 + 7 = 1031
    // for the note off.
    EXPECT_EQ (events[0].time, blockSize + 100);
    EXPECT_EQ (events[0].instrument, 0);
    EXPECT_EQ (events[0].on, 1);
    // MIDI velocity is scaled to 0..1, and 127 becomes 1.0.
    EXPECT_FLOAT_EQ (events[0].velocity, 1.0f);
    EXPECT_EQ (events[1].time, 2 * blockSize + 7);
    // A note off carries -1 in place of an instrument, as the active instrument may have changed
    // since the note began.
    EXPECT_EQ (events[1].instrument, -1);
    EXPECT_EQ (events[1].on, 0);
    EXPECT_EQ (p.getCapturedNoteOns(), 1);

    liveInside (p).captureEnabled = false;
    process (midiOf ({ juce::MidiMessage::noteOn (1, 62, (juce::uint8) 127) }));
    // Still two events: the new note was not captured, and the earlier call that read the events
    // did not remove them.
    EXPECT_EQ (p.getCapturedEvents (events), 2u);
}

TEST_F (LiveBlock, ArmedRecordingQueuesNotesForThePattern)
{
    // Played before recording is armed, so this note must not appear in the queue or among the
    // events popped later.
    process (midiOf ({ juce::MidiMessage::noteOn (1, 61, (juce::uint8) 64) }));
    EXPECT_EQ (p.getNumPendingLiveRecordEvents(), 0u);

    liveInside (p).midiRecordArmed = true;
    process (midiOf ({ juce::MidiMessage::noteOn (1, 62, (juce::uint8) 127), juce::MidiMessage::noteOff (1, 62) }));

    std::vector<core::LiveRecordEvent> events;
    // Popping empties the ring, so the events are copied out to be checked afterwards. Both
    // messages had the same sample position, and the note on must still come first.
    liveInside (p).liveRecordRing.popAll ([&] (const core::LiveRecordEvent& e) { events.push_back (e); });
    ASSERT_EQ (events.size(), 2u);
    EXPECT_EQ (events[0].note, 62);
    EXPECT_EQ (events[0].on, 1);
    EXPECT_EQ (events[0].instrument, 0);
    EXPECT_FLOAT_EQ (events[0].velocity, 1.0f);
    EXPECT_EQ (events[1].on, 0);
    EXPECT_EQ (events[1].instrument, -1);
}

TEST_F (LiveBlock, LiveNotesFromTheRingPlayAndReleaseMidiNotes)
{
    p.queuePreviewEvent (0, 72, 0.8f, true);
    EXPECT_GT (process(), 0.05f);

    // A release from the ring also ends a voice that MIDI started on that note.
    p.queuePreviewEvent (0, 72, 0.0f, false);
    // The note starts from MIDI and is ended from the preview ring, so both sources must look up
    // the same record of sounding notes.
    process (midiOf ({ juce::MidiMessage::noteOn (1, 48, (juce::uint8) 100) }));
    p.queuePreviewEvent (0, 48, 0.0f, false);
    // The release fades during this block, and the one after it has to be silent.
    process();
    EXPECT_EQ (process(), 0.0f);

    // MIDI notes end at 127. No block runs between this call and the check, so an empty ring means
    // that the note was refused on queueing and not consumed later.
    p.queuePreviewEvent (0, 128, 1.0f, true);
    EXPECT_EQ (liveInside (p).previewRing.getNumPending(), 0u);
}

TEST_F (LiveBlock, SeventyQueuedNotesPlayTheFirstSixtyFour)
{
    // The notes are queued with no block between them and have different numbers, so none releases
    // another and a single block meets more notes than it can start.
    for (int i = 0; i < 70; ++i)
        p.queuePreviewEvent (0, i, 0.1f, true);
    process();
    EXPECT_EQ (activeVoices(), 64);
}

TEST_F (LiveBlock, ALiveVoiceReusedByAnotherNoteIsNotReleasedForTheOldNote)
{
    p.queuePreviewEvent (0, 60, 1.0f, true, 0, true);   // one shot: ends by itself
    process();
    for (auto& v : liveInside (p).render.voices)
        v.active = 0;                                  // as if it had played to its end
    p.queuePreviewEvent (0, 65, 1.0f, true);            // takes the same pool voice
    process();
    // The first note's entry may still name the voice that note 65 now uses. Releasing note 60
    // must recognise that the voice has changed hands.
    p.queuePreviewEvent (0, 60, 0.0f, false);
    // Two blocks give a wrongly released voice time to fade out and vanish from the count.
    process();
    process();
    EXPECT_EQ (activeVoices(), 1);
}

TEST_F (LiveBlock, HostStartOnABoundaryPlaysTheRowAtTheFirstSample)
{
    inside (p).song.patterns[1].rows[0][0].note = 60;
    // Instrument numbers in pattern cells count from one, so 1 is the first instrument, unlike the
    // zero-based numbers in captured events.
    inside (p).song.patterns[1].rows[0][0].instrument = 1;
    p.publishSong();

    FakePlayHead head;
    // Beat 4 at four rows a beat is row 16, which is exactly slot 1, row 0, so no wait for a later
    // row is allowed.
    head.set (true, 4.0, 120.0);
    p.setPlayHead (&head);
    EXPECT_GT (process(), 0.0f);
    // Three samples are added together because a voice ramps in from zero, so the very first one
    // may be silent even when the note starts on time.
    EXPECT_GT (std::abs (buffer.getSample (0, 0)) + std::abs (buffer.getSample (0, 1)) + std::abs (buffer.getSample (0, 2)), 0.0f);
    EXPECT_EQ (p.getPlaybackState().sequenceSlot.load(), 1);
    EXPECT_EQ (p.getPlaybackState().row.load(), 0);
    EXPECT_TRUE (p.getPlaybackState().playing.load());

    head.set (false, 4.05, 120.0);
    // The block that sees the host stop may still hold the fade, so silence is required from the
    // next block on.
    process();
    EXPECT_FALSE (p.getPlaybackState().playing.load());
    EXPECT_EQ (process(), 0.0f);
    // The processor keeps a pointer to the play head and outlives this local, so it is detached
    // before `head` is destroyed. The other play head tests end the same way.
    p.setPlayHead (nullptr);
}

TEST_F (LiveBlock, HostStartBetweenRowsWaitsForTheNextRowBoundary)
{
    FakePlayHead head;
    // Beat 4.1 is row 16.4. Row 16 has already begun, so the next one to play is row 17, that is
    // slot 1, row 1.
    head.set (true, 4.1, 120.0);
    p.setPlayHead (&head);
    process();
    EXPECT_EQ (liveInside (p).render.sequencePosition, 1);
    EXPECT_EQ (liveInside (p).render.row, 1);
    const double samplesPerRow = rate * 60.0 / (4 * 120.0);
    // `tickPhase` is the number of samples left until that row. A row lasts 5512.5 samples, so 0.6
    // of it is 3307.5, and 2795.5 remain after one block of 512.
    EXPECT_NEAR (liveInside (p).render.timing.tickPhase, 0.6 * samplesPerRow - blockSize, 1.0);
    p.setPlayHead (nullptr);
}

TEST_F (LiveBlock, HostJumpsAreFollowedOnlyBeyondTheTolerance)
{
    FakePlayHead head;
    head.set (true, 0.0, 120.0);
    p.setPlayHead (&head);
    process();

    // Normal advance: no relocation, the sequencer keeps its own position.
    const double perBlock = blockSize / rate * 2.0;
    head.set (true, perBlock, 120.0);
    process();
    const int rowBefore = liveInside (p).render.row;
    // After two blocks the sequencer stands near beat 0.046, while the host now reports about
    // 0.018. That lag of 0.028 beats, roughly a ninth of a row, is small enough to be ignored, so
    // the row must not move back.
    head.set (true, perBlock - 0.005, 120.0);
    process();
    EXPECT_GE (liveInside (p).render.row, rowBefore);

    // A jump to bar 2 (beat 4 = row 16 = slot 1) is followed.
    head.set (true, 4.0, 120.0);
    process();
    EXPECT_EQ (p.getPlaybackState().sequenceSlot.load(), 1);
    p.setPlayHead (nullptr);
}

TEST_F (LiveBlock, HostTempoLeadsTheTiming)
{
    FakePlayHead head;
    head.set (true, 0.0, 140.0);
    p.setPlayHead (&head);
    process();
    EXPECT_DOUBLE_EQ (p.getCurrentTempo(), 140.0);
    // The host's 140 BPM gives 44100 * 60 / 560 = 4725 samples a row.
    EXPECT_NEAR (liveInside (p).render.timing.samplesPerRow, rate * 60.0 / (4 * 140.0), 1e-6);

    // A negative tempo would give a negative row length, so it must be replaced: the processor
    // falls back to 120.
    head.set (true, 0.02, -5.0);
    process();
    EXPECT_DOUBLE_EQ (p.getCurrentTempo(), 120.0);
    p.setPlayHead (nullptr);
}

TEST_F (LiveBlock, HostPlayingClearsTheInternalTransport)
{
    // Both transports claim to run at once; the host wins, and the internal flag is cleared so
    // that playback does not carry on by itself once the host stops.
    liveInside (p).transportPlaying = true;
    FakePlayHead head;
    head.set (true, 0.0, 120.0);
    p.setPlayHead (&head);
    process();
    EXPECT_FALSE (p.isTransportPlaying());
    p.setPlayHead (nullptr);
}

TEST_F (LiveBlock, InternalTransportStartsAtTheRequestedSlotAndRow)
{
    liveInside (p).playFromSlot = 1;
    liveInside (p).playFromRow = 8;
    liveInside (p).transportPlaying = true;
    process();
    EXPECT_EQ (p.getPlaybackState().sequenceSlot.load(), 1);
    EXPECT_EQ (p.getPlaybackState().row.load(), 8);

    liveInside (p).transportPlaying = false;
    // A block has to run while the transport is off. If the flag went off and on again between two
    // blocks, the audio side would see no change and would not start anew.
    process();
    liveInside (p).playFromSlot = 7;     // past the two slots of the sequence
    liveInside (p).playFromRow = 40;     // slot 0 then has 16 rows
    liveInside (p).transportPlaying = true;
    process();
    EXPECT_EQ (p.getPlaybackState().sequenceSlot.load(), 0);
    EXPECT_EQ (p.getPlaybackState().row.load(), 15);

    liveInside (p).transportPlaying = false;
    process();
    // No slot or row is requested this time. Starting at 0, 0 shows that the previous request was
    // used up and is not applied again.
    liveInside (p).transportPlaying = true;
    process();
    EXPECT_EQ (p.getPlaybackState().sequenceSlot.load(), 0);
    EXPECT_EQ (p.getPlaybackState().row.load(), 0);
}

TEST_F (LiveBlock, StoppingTheTransportCutsEveryVoiceButStoppedNotesRingOn)
{
    liveInside (p).transportPlaying = true;
    process (midiOf ({ juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) }));
    liveInside (p).transportPlaying = false;
    process();
    EXPECT_EQ (activeVoices(), 0);

    // The transport is already off here. What cuts voices is the change from playing to stopped,
    // so a note played afterwards sounds on for as long as it is held.
    process (midiOf ({ juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) }));
    process();
    EXPECT_EQ (activeVoices(), 1);
}

TEST_F (LiveBlock, PanicReleasesVoicesButKeepsTheTransport)
{
    liveInside (p).transportPlaying = true;
    process (midiOf ({ juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) }));
    // A request to stop one instrument is left pending together with the panic. It must be back at
    // -1 after the block, or it would cut notes of instrument 0 played later.
    liveInside (p).stopInstrumentRequest = 0;
    liveInside (p).panicRequest = true;
    process();
    EXPECT_TRUE (p.isTransportPlaying());
    EXPECT_EQ (activeVoices(), 0);
    EXPECT_EQ (liveInside (p).stopInstrumentRequest.load(), -1);
}

TEST_F (LiveBlock, LoopRefreshGivesSoundingVoicesTheNewLoop)
{
    // -1 is the value for no request, so asking for it leaves nothing pending.
    p.requestLoopRefresh (-1);
    EXPECT_EQ (liveInside (p).loopRefreshRequest.load(), -1);

    // The voice starts with the full 4410-frame loop and plays a whole block, so it can be well
    // past frame 200 when the loop shrinks.
    process (midiOf ({ juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) }));
    inside (p).song.instruments[0].samples[0].loopStart = 100;
    inside (p).song.instruments[0].samples[0].loopEnd = 200;
    // The song is published before the refresh is requested, so the block that handles the request
    // already finds the new loop points.
    p.publishSong();
    p.requestLoopRefresh (0);
    EXPECT_EQ (liveInside (p).loopRefreshRequest.load(), 0);
    process();

    int refreshed = 0;
    for (const auto& v : liveInside (p).render.voices)
        if (v.active != 0)
        {
            ++refreshed;
            EXPECT_EQ (v.loopOverride, 1);
            EXPECT_EQ (v.loopStartOverride, 100u);
            EXPECT_EQ (v.loopEndOverride, 200u);
            // The position must lie in the half-open range 100 to 200. A voice left beyond the new
            // end would go on reading frames outside its loop.
            EXPECT_GE (v.position, 100.0);
            EXPECT_LT (v.position, 200.0);
        }
    // Without this count the checks inside the loop would pass when no voice was active.
    EXPECT_EQ (refreshed, 1);
}

TEST_F (LiveBlock, MonoOutputGetsTheAverageAndExtraChannelsStaySilent)
{
    process (midiOf ({ juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) }));
    // A copy, because the stereo result is needed after the processor has rendered more blocks.
    juce::AudioBuffer<float> stereo (buffer);

    // Preparing again resets the voices, so the mono render starts from the same state as the
    // stereo one and the two can be compared sample by sample.
    p.prepareToPlay (rate, blockSize);
    juce::AudioBuffer<float> mono (1, blockSize);
    juce::MidiBuffer midi = midiOf ({ juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) });
    p.processBlock (mono, midi);
    for (int i = 0; i < blockSize; i += 37)
        EXPECT_NEAR (mono.getSample (0, i), 0.5f * (stereo.getSample (0, i) + stereo.getSample (1, i)), 1e-5f);

    // A new `AudioBuffer` has undefined contents, so silence in channels 2 and 3 has to be written
    // by the processor.
    juce::AudioBuffer<float> four (4, blockSize);
    juce::MidiBuffer none;
    p.processBlock (four, none);
    EXPECT_GT (four.getMagnitude (0, 0, blockSize), 0.0f);
    EXPECT_EQ (four.getMagnitude (2, 0, blockSize), 0.0f);
    EXPECT_EQ (four.getMagnitude (3, 0, blockSize), 0.0f);
}

TEST_F (LiveBlock, MonitorGainRampsOverTwentyMilliseconds)
{
    process (midiOf ({ juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127) }));
    // 20 ms at 44.1 kHz are 882 samples, which is longer than a block, so the ramp has to carry
    // over from one block to the next.
    EXPECT_EQ (liveInside (p).monitorGainRamp.length, 882);
    liveInside (p).monitorGain = 0.5f;
    process();
    EXPECT_EQ (liveInside (p).monitorGainRamp.samplesRemaining, 882 - blockSize);
    // After 512 of 882 samples the gain has covered 58% of the way from 1.0 to 0.5, about 0.71.
    EXPECT_NEAR (liveInside (p).monitorGainRamp.current, 1.0f - 0.5f * blockSize / 882.0f, 1e-4f);
    // The remaining 370 samples fit in this block. The ramp must stop exactly at its target
    // instead of running past it.
    process();
    EXPECT_EQ (liveInside (p).monitorGainRamp.samplesRemaining, 0);
    EXPECT_FLOAT_EQ (liveInside (p).monitorGainRamp.current, 0.5f);
}

TEST_F (LiveBlock, PlayheadsListAtMostFourVoicesAndMetersFollowTheOutput)
{
    // Six notes sound at once, two more than the playhead list holds.
    for (int note = 50; note < 56; ++note)
        p.queuePreviewEvent (0, note, 0.1f, true);
    process();
    EXPECT_EQ (p.getPlayheadCount(), 4);
    EXPECT_NEAR (p.getPlaybackState().peakLeft.load(), buffer.getMagnitude (0, 0, blockSize), 1e-6f);
    EXPECT_NEAR (p.getPlaybackState().peakRight.load(), buffer.getMagnitude (1, 0, blockSize), 1e-6f);
    EXPECT_GE (p.getPlaybackState().cpuLoad.load(), 0.0f);
    EXPECT_LE (p.getPlaybackState().cpuLoad.load(), 1.0f);

    // Instrument 9 does not exist. The six voices still sound, but the playheads belong to the
    // active instrument, so none are listed.
    liveInside (p).activeInstrument = 9;
    process();
    EXPECT_EQ (p.getPlayheadCount(), 0);
}

TEST_F (LiveBlock, EmptyBlockOnlyAdoptsTheSnapshot)
{
    // Hosts may send blocks of zero samples. The sample counter must not move, since captured
    // event times are based on it.
    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;
    p.processBlock (empty, midi);
    EXPECT_EQ (p.getSamplesProcessed(), 0u);
    process();
    EXPECT_EQ (p.getSamplesProcessed(), (std::uint64_t) blockSize);
}

TEST_F (LiveBlock, MessageThreadTrafficDuringBlocksStaysConsistent)
{
    // The user interface queues notes, sends requests, reads the capture and publishes songs
    // while the audio thread renders; run under ThreadSanitizer this shows every shared value
    // crosses threads through an atomic.
    std::atomic<bool> stop { false };
    std::thread ui ([&]
    {
        std::vector<core::CapturedEvent> captured;
        for (int i = 0; ! stop.load(); ++i)
        {
            // Notes from 40 to 79 in turn, alternating between on and off, so both kinds of event
            // keep passing through the ring.
            p.queuePreviewEvent (0, 40 + i % 40, 0.5f, i % 2 == 0);
            p.getCapturedEvents (captured);
            liveInside (p).liveRecordRing.popAll ([] (const core::LiveRecordEvent&) {});
            // The differing periods of 50, 30 and 200 turns make the requests meet in changing
            // combinations, alone as well as together.
            if (i % 50 == 0)
                liveInside (p).panicRequest = true;
            if (i % 30 == 0)
                liveInside (p).stopInstrumentRequest = 0;
            if (i % 200 == 0)
                p.publishSong();
            (void) p.getPlaybackState().peakLeft.load();
            (void) p.getPlayheadCount();
            std::this_thread::yield();
        }
    });

    liveInside (p).midiRecordArmed = true;
    liveInside (p).transportPlaying = true;
    for (int block = 0; block < 400; ++block)
    {
        // An even block starts a note and the odd block after it ends that same note: block 0
        // plays 30, and block 1 computes 31 and releases 30.
        const int note = 30 + block % 50;
        process (midiOf ({ block % 2 == 0 ? juce::MidiMessage::noteOn (1, note, (juce::uint8) 100)
                                          : juce::MidiMessage::noteOff (1, note - 1) }));
        for (int ch = 0; ch < 2; ++ch)
            ASSERT_TRUE (std::isfinite (buffer.getMagnitude (ch, 0, blockSize)));
    }
    stop = true;
    // The thread uses `stop` and the processor by reference, so it must have ended before either
    // is destroyed.
    ui.join();
}

namespace
{
/** A looping sample of one steady level: a voice of it ramps in over its attack and then holds
    still, so where it starts and stops can be read off the output. */
core::Instrument steadyInstrument (float level)
{
    core::Sample sample;
    sample.name = "steady";
    sample.sampleRate = rate;
    sample.channels = 1;
    // With equal frames, interpolation, pitch and the loop's seam leave the value unchanged, so a
    // change in the output comes from a gain and not from the sample.
    sample.frames.assign (4410, level);
    sample.loopType = 1;
    sample.loopStart = 0;
    sample.loopEnd = 4410;
    return enginetest::makeInstrument (std::move (sample));
}

/** A processor with steady instruments, prepared for blocks of `prepared` samples. */
std::unique_ptr<QuorNoteAudioProcessor> steadyProcessor (double sampleRate, int prepared)
{
    auto processor = std::make_unique<QuorNoteAudioProcessor>();
    core::Song song = testsongs::makeSong ({ 1 }, 16, 2);
    song.instruments.push_back (steadyInstrument (0.2f));
    // The two levels differ so that the instruments can be told apart in the output.
    song.instruments.push_back (steadyInstrument (0.3f));
    inside (*processor).song = song;
    processor->publishSong();
    processor->prepareToPlay (sampleRate, prepared);
    return processor;
}

/** Left output of consecutive blocks of `block` samples; `midiOfBlock (index)` gives each its MIDI. */
template <typename MidiOfBlock>
std::vector<float> renderBlocks (QuorNoteAudioProcessor& p, int block, int blocks, MidiOfBlock&& midiOfBlock)
{
    std::vector<float> out;
    juce::AudioBuffer<float> buffer (2, block);
    for (int b = 0; b < blocks; ++b)
    {
        juce::MidiBuffer midi = midiOfBlock (b);
        p.processBlock (buffer, midi);
        // Blocks are joined end to end, so index i of the result is sample i % `block` of block i
        // / `block`, and the tests can work with absolute sample positions.
        out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + block);
    }
    return out;
}

float peakOf (const std::vector<float>& out, int from, int to)
{
    float m = 0.0f;
    // The range is half open and clipped to the samples that exist. An empty range yields 0, so a
    // check for silence means something only when enough blocks were rendered.
    for (int i = std::max (0, from); i < std::min (to, (int) out.size()); ++i)
        m = std::max (m, std::abs (out[(size_t) i]));
    return m;
}

// One pairing of the size announced to `prepareToPlay` with the size actually passed to
// `processBlock`.
struct BlockCase
{
    int prepared, block;
};
// The last pair passes blocks eight times the prepared size, so event positions must stay right
// when the processor splits a block into pieces.
constexpr BlockCase blockCases[] = { { 64, 64 }, { 512, 512 }, { 4096, 4096 }, { 512, 4096 } };
} // namespace

TEST (LiveBlockTiming, MidiNoteOnsStartTheirVoicesAtTheirSample)
{
    for (const auto [prepared, block] : blockCases)
    {
        // The note at the first sample of the block is the reference every later start must match.
        std::vector<float> reference;
        // Position 0 must stay first in this list, as its run fills the reference for the others.
        for (const int position : { 0, 100, block - 1 })
        {
            // A block of 64 samples has no sample 100.
            if (position >= block)
                continue;
            auto p = steadyProcessor (rate, prepared);
            // Small blocks need more of them to show the voice's full attack: 11 blocks of 64, 4
            // of 512 or 3 of 4096.
            const int blocks = 3 + 512 / block;
            const auto out = renderBlocks (*p, block, blocks, [&] (int b)
            {
                juce::MidiBuffer midi;
                if (b == 1)
                    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), position);
                return midi;
            });
            if (position == 0)
                reference = out;

            const int start = block + position;
            SCOPED_TRACE (testing::Message() << "block " << block << " prepared " << prepared << " note at " << position);
            // The range includes the start sample itself, since the attack begins at zero gain.
            // The first sample above zero is the one after it.
            EXPECT_EQ (peakOf (out, 0, start + 1), 0.0f);
            EXPECT_GT (std::abs (out[(size_t) start + 1]), 0.0f);
            // The two outputs are compared from their own start positions: moving the note within
            // the block may shift the sound but not change it.
            for (int k = 0; start + k < (int) out.size(); ++k)
                ASSERT_NEAR (out[(size_t) (start + k)], reference[(size_t) (block + k)], 1e-6f) << k;

            std::vector<core::CapturedEvent> captured;
            ASSERT_EQ (p->getCapturedEvents (captured), 1u);
            // The captured time must name the same sample at which the voice is heard to start.
            EXPECT_EQ (captured[0].time, start);
        }
    }
}

TEST (LiveBlockTiming, NoteOffsAndAllNotesOffReleaseAtTheirSample)
{
    const juce::MidiMessage releases[] = { juce::MidiMessage::noteOff (1, 60),
                                           juce::MidiMessage::allNotesOff (1),
                                           juce::MidiMessage::allSoundOff (1) };
    for (const auto [prepared, block] : blockCases)
        for (const auto& release : releases)
            for (const int position : { 0, 100, block - 1 })
            {
                if (position >= block)
                    continue;
                // The note has ramped in fully before the block that releases it, and the blocks
                // after it hold the whole release.
                auto p = steadyProcessor (rate, prepared);
                // At least 512 samples pass before the release: block 9 for a size of 64, block 2
                // for 512, block 1 for 4096.
                const int releaseBlock = 1 + 512 / block;
                // Covers the release position plus twice the fade. For blocks of 64 and position
                // 63 that is 18 blocks, or 1152 samples, while the fade ends at 639 + 256 = 895.
                const int blocks = releaseBlock + 1 + (position + 2 * engine::declickSamples) / block;
                const auto out = renderBlocks (*p, block, blocks, [&] (int b)
                {
                    juce::MidiBuffer midi;
                    if (b == 0)
                        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
                    if (b == releaseBlock)
                        midi.addEvent (release, position);
                    return midi;
                });

                const int at = releaseBlock * block + position;
                SCOPED_TRACE (testing::Message() << "block " << block << " prepared " << prepared << " "
                                                 << release.getDescription() << " at " << position);
                const float steady = out[(size_t) at - 1];
                EXPECT_GT (steady, 0.05f);
                // The same value 300 samples earlier proves that the attack was over, so `steady`
                // is the full level.
                EXPECT_FLOAT_EQ (out[(size_t) at - 300], steady);
                EXPECT_LT (out[(size_t) at + 1], steady);
                // Half the level at half the fade length, within 2%, shows a straight-line fade
                // that began at the release sample.
                EXPECT_NEAR (out[(size_t) at + engine::declickSamples / 2], steady * 0.5f, steady * 0.02f);
                EXPECT_EQ (peakOf (out, at + engine::declickSamples, (int) out.size()), 0.0f);
            }
}

TEST (LiveBlockTiming, AMidiNoteAndARowInOneBlockSoundInTimeOrder)
{
    // 48 kHz, 120 BPM, four lines a beat: a row lasts 6000 samples, so row 1 of the song comes at
    // sample 1904 of the second block of 4096. Its cell plays the second instrument.
    constexpr double rate48 = 48000.0;
    constexpr int block = 4096, rowAt = 6000 - block;

    const auto play = [&] (std::optional<int> midiAt, bool withRow)
    {
        auto p = steadyProcessor (rate48, block);
        if (withRow)
        {
            // Row 1, first column: note 60 on the second instrument. The helper has already
            // published its song, so the changed one must be published again.
            inside (*p).song.patterns[0].getCell (1, 0) = { 60, 2, 255, 0, 0, 0, 0 };
            p->publishSong();
        }
        liveInside (*p).transportPlaying = true;
        return renderBlocks (*p, block, 3, [&] (int b)
        {
            juce::MidiBuffer midi;
            if (b == 1 && midiAt)
                midi.addEvent (juce::MidiMessage::noteOn (1, 72, (juce::uint8) 100), *midiAt);
            return midi;
        });
    };

    // Where each sounds alone: the row's note starts at the row's sample.
    const auto rowAlone = play ({}, true);
    EXPECT_EQ (peakOf (rowAlone, 0, block + rowAt + 1), 0.0f);
    EXPECT_GT (std::abs (rowAlone[(size_t) (block + rowAt + 1)]), 0.0f);

    // Covers positions well before and after the row at 1904, and the samples 1903, 1904 and 1905
    // around it, where a mistake in ordering or splitting would show.
    for (const int midiAt : { 1000, rowAt - 1, rowAt, rowAt + 1, 3500 })
    {
        SCOPED_TRACE (testing::Message() << "MIDI note at " << midiAt);
        const auto noteAlone = play (midiAt, false);
        const auto both = play (midiAt, true);
        EXPECT_EQ (peakOf (noteAlone, 0, block + midiAt + 1), 0.0f);
        EXPECT_GT (std::abs (noteAlone[(size_t) (block + midiAt + 1)]), 0.0f);

        // Together, each starts where it started alone, whichever comes first.
        for (size_t i = 0; i < both.size(); ++i)
            ASSERT_NEAR (both[i], noteAlone[i] + rowAlone[i], 1e-6f) << i;
    }
}

namespace
{
/** Everything the processor renders from the transport's start until it stops by itself, in
    blocks of `block` samples; at most `limit` samples. */
std::vector<float> playUntilTheTransportStops (QuorNoteAudioProcessor& p, int block, int limit, int& stoppedAfter)
{
    std::vector<float> out;
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    liveInside (p).transportPlaying = true;
    stoppedAfter = -1;
    while ((int) out.size() < limit)
    {
        p.processBlock (buffer, midi);
        out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + block);
        // Records the length rendered up to and including the block in which the transport
        // stopped, or leaves -1 if it kept running. Rendering goes on to `limit`, so the tail
        // after the stop can be checked for silence.
        if (stoppedAfter < 0 && ! p.isTransportPlaying())
            stoppedAfter = (int) out.size();
    }
    return out;
}
} // namespace

TEST_F (LiveBlock, TheLastRowPlaysItsFullLengthAndItsNoteFadesBeforeTheTransportStops)
{
    // One pattern of four rows, loop off; the last row holds a long note.
    auto song = testsongs::makeSong ({ 1 }, 4, 1);
    song.instruments.push_back (loopingInstrument());
    // The note has no note off after it, so it is the end of the song that must release it.
    song.patterns[0].getCell (3, 0) = { 60, 1, 255, 0, 0, 0, 0 };
    song.bpm = 120.0;
    p.setSong (std::move (song), false);
    // With looping off the transport has to stop by itself at the end of the last row.
    p.setLoopMode (0);
    p.prepareToPlay (rate, blockSize);

    // 4 * 5512 + 2 = 22050, the same as four exact rows of 5512.5: the halves lost by truncating
    // must be carried over and not dropped.
    const int songEnd = 4 * 5512 + 2;   // four rows of 5512.5 samples, ticks truncated
    int stoppedAfter = -1;
    // 60 blocks are 30720 samples, well past the end of the song and its fade.
    const auto live = playUntilTheTransportStops (p, blockSize, 60 * blockSize, stoppedAfter);

    // The note sounds to the end of its row, then fades over its 256-sample release.
    const auto peak = [&] (int from, int to)
    {
        float m = 0.0f;
        for (int i = from; i < to; ++i)
            m = std::max (m, std::abs (live[(size_t) i]));
        return m;
    };
    EXPECT_GT (peak (songEnd - 400, songEnd - 1), 0.05f);
    EXPECT_GT (peak (songEnd, songEnd + 100), 0.0f);
    EXPECT_EQ (peak (songEnd + engine::declickSamples, (int) live.size()), 0.0f);
    // Upper bound of a linear fade, sampled at every 32nd position. At `songEnd` + 129, for
    // example, the level may be at most half the peak measured before the end.
    for (int i = songEnd + 1; i < songEnd + engine::declickSamples; i += 32)
        EXPECT_LE (std::abs (live[(size_t) i]), peak (songEnd - 400, songEnd) * (1.0f - (float) (i - songEnd - 1) / 256.0f) + 1e-4f) << i;

    // The transport stops in the block where the song ends, and nothing sounds on.
    ASSERT_GT (stoppedAfter, 0);
    // The stop is seen in whole blocks. The song ends inside the 44th, so the expected length is
    // 44 * 512 = 22528, which also leaves room for the fade ending at 22306.
    EXPECT_GE (stoppedAfter, songEnd);
    EXPECT_LT (stoppedAfter, songEnd + blockSize);
    EXPECT_FALSE (p.getPlaybackState().playing.load());
    EXPECT_EQ (activeVoices(), 0);

    // The export of the same song agrees with the live render up to its end.
    auto offline = std::make_unique<engine::OfflineRenderer>();
    std::vector<float> exported;
    offline->render (engine::buildSongSnapshot (p.getSong()), rate, songEnd, 0, 1.0f,
                     [&] (const float* l, const float*, int n) { exported.insert (exported.end(), l, l + n); return true; }, {});
    // The sizes must match before the loop below indexes both vectors.
    ASSERT_EQ ((int) exported.size(), songEnd);
    for (int i = 0; i < songEnd; ++i)
        ASSERT_NEAR (live[(size_t) i], exported[(size_t) i], 1e-6f) << i;
}

TEST_F (LiveBlock, AStartRequestFromAnotherThreadIsNeverLost)
{
    // Three patterns looped one at a time: a start at slot 1 or 2 stays there, a lost request
    // plays slot 0, and the slot reported by the last run is never the one asked for next.
    p.setSong (testsongs::makeSong ({ 1, 1 }, 16, 3), false);
    p.setLoopMode (1);
    p.prepareToPlay (rate, blockSize);

    // The audio thread plays short blocks without pause; the user interface starts the
    // transport at a slot and row, waits until that slot plays, stops, and starts again.
    std::atomic<bool> quit { false };
    std::thread audio ([&]
    {
        // 32-sample blocks give the audio thread many chances to look at the request while it is
        // being written.
        juce::AudioBuffer<float> small (2, 32);
        juce::MidiBuffer none;
        while (! quit.load())
            p.processBlock (small, none);
    });

    auto& state = p.getPlaybackState();
    // The bound only ends a wait for a request that was lost; a busy machine may hold the audio
    // thread back for seconds.
    const auto waitFor = [] (auto condition)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + 60000;
        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() > deadline)
                return false;
            std::this_thread::yield();
        }
        return true;
    };

    int lost = 0;
    for (int request = 0; request < 1500 && lost == 0; ++request)
    {
        const int slot = 1 + request % 2;
        // Row and slot are stored before `transportPlaying`, so an audio thread that sees the flag
        // set also finds the complete request.
        liveInside (p).playFromRow = 3 + request % 7;
        liveInside (p).playFromSlot = slot;
        liveInside (p).transportPlaying = true;
        if (! waitFor ([&] { return state.playing.load() && state.sequenceSlot.load() == slot; }))
            ++lost;

        liveInside (p).transportPlaying = false;
        // The request is cleared while stopping, so a leftover slot cannot make the next start
        // look right.
        liveInside (p).playFromSlot = -1;
        liveInside (p).playFromRow = -1;
        // The next start must wait until the audio thread has seen the stop, otherwise it would
        // not notice that playback began again.
        waitFor ([&] { return ! state.playing.load(); });
    }

    quit = true;
    // The thread uses `quit` and the processor by reference, so it has to end before the test
    // returns.
    audio.join();
    EXPECT_EQ (lost, 0);
}

TEST_F (LiveBlock, ABlockLongerThanPreparedPlaysInPiecesWithoutGrowingTheBuffers)
{
    QuorNoteAudioProcessor other;
    // The second processor plays the same song with the same preparation, so the way the blocks
    // are cut is the one difference between the two.
    inside (other).song = inside (p).song;
    other.publishSong();
    other.prepareToPlay (rate, blockSize);

    const auto note = midiOf ({ juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) });
    liveInside (p).transportPlaying = true;
    liveInside (other).transportPlaying = true;

    // One block of 2000 samples against the same music in blocks of the prepared size.
    juce::AudioBuffer<float> large (2, 2000);
    auto midi = note;
    p.processBlock (large, midi);
    // The internal buffer must keep its prepared length. Growing it would mean allocating memory
    // on the audio thread.
    EXPECT_EQ (liveInside (p).leftBuffer.size(), (size_t) blockSize);

    std::vector<float> pieces;
    for (int start = 0; start < 2000; start += blockSize)
    {
        // The 2000 samples are cut into 512, 512, 512 and 464.
        const int n = std::min (blockSize, 2000 - start);
        juce::AudioBuffer<float> piece (2, n);
        auto pieceMidi = start == 0 ? note : juce::MidiBuffer();
        other.processBlock (piece, pieceMidi);
        pieces.insert (pieces.end(), piece.getReadPointer (0), piece.getReadPointer (0) + n);
    }

    ASSERT_GT (large.getMagnitude (0, 0, 2000), 0.05f);
    // Exact equality and no tolerance: a long block cut at the prepared size performs the same
    // arithmetic as separate blocks.
    for (int i = 0; i < 2000; ++i)
        ASSERT_EQ (large.getSample (0, i), pieces[(size_t) i]) << i;
}

TEST_F (LiveBlock, PrepareToPlayTakesThePublishedSongNotTheEditedOne)
{
    inside (p).song.lpb = 8;          // an edit the message thread has not published yet
    inside (p).song.ticksPerRow = 3;
    p.prepareToPlay (rate, blockSize);
    // Still the values of the song published in `SetUp`. Preparing must not read `song` directly,
    // because it may be in the middle of an edit.
    EXPECT_EQ (liveInside (p).render.linesPerBeat, 4);
    EXPECT_EQ (liveInside (p).render.ticksPerRow, 0);

    // Once published, the same edit is taken up by the next preparation.
    p.publishSong();
    p.prepareToPlay (rate, blockSize);
    EXPECT_EQ (liveInside (p).render.linesPerBeat, 8);
    EXPECT_EQ (liveInside (p).render.ticksPerRow, 3);
}
} // namespace live_audio_block_test
