// The live block neither allocates nor frees memory: the test program's counting allocator
// (AllocationCounter.h) watches the thread while it is inside processBlock.
#include "edits/InstrumentCommands.h"
#include "edits/PatternCommands.h"
#include "ProcessorInternals.h"
#include "core/QuorNoteAudioProcessor.h"
#include "EngineTestHelpers.h"
#include "TestSongs.h"

#include <gtest/gtest.h>

#include "AllocationCounter.h"
#include "DisplayInput.h"

namespace audio_thread_allocation_test
{
namespace
{
constexpr double rate = 44100.0;
constexpr int prepared = 256;

/** A looping instrument whose volume and pan envelopes have many points. */
core::Instrument envelopedInstrument (int points)
{
    auto sample = enginetest::makeSample (8000, rate);
    sample.loopType = 1;
    sample.loopEnd = 8000;
    auto instrument = enginetest::makeInstrument (std::move (sample));
    for (auto* envelope : { &instrument.volumeEnvelope, &instrument.panEnvelope })
    {
        envelope->enabled = true;
        for (int i = 0; i < points; ++i)
            envelope->points.push_back ({ i * 3, (float) (i % 7) / 7.0f });
    }
    return instrument;
}

struct CountingBlocks
{
    QuorNoteAudioProcessor& processor;
    juce::AudioBuffer<float> buffer { 2, prepared };
    std::int64_t allocations = 0, frees = 0;   // inside processBlock, since the last reset

    void reset() { allocations = frees = 0; }

    /** One block, counting on this thread while the processor renders it. */
    void play (int samples = prepared, juce::MidiBuffer midi = {})
    {
        buffer.setSize (2, samples, false, false, true);
        alloccount::Scope counting;
        processor.processBlock (buffer, midi);
        allocations += counting.allocations();
        frees += counting.frees();
    }

    void note (int instrument, int note, bool on)
    {
        liveInside (processor).activeInstrument = instrument;
        juce::MidiBuffer midi;
        midi.addEvent (on ? juce::MidiMessage::noteOn (1, note, (juce::uint8) 110) : juce::MidiMessage::noteOff (1, note), 0);
        play (prepared, midi);
    }
};
} // namespace

TEST (AudioThreadMemory, TheLiveBlockNeitherAllocatesNorFrees)
{
    QuorNoteAudioProcessor processor;
    auto song = testsongs::makeSong ({ 2, 1 }, 16, 2);
    song.instruments.push_back (envelopedInstrument (100));
    song.instruments.push_back (envelopedInstrument (3));
    for (int row = 0; row < 16; row += 2)
    {
        song.patterns[0].getCell (row, 0) = { (std::uint8_t) (48 + row), 1, 255, 0, 0, 0, 0 };
        song.patterns[1].getCell (row, 2) = { (std::uint8_t) (50 + row), 2, 255, 0x04, 0x44, 0, 0 };
    }
    processor.setSong (std::move (song), false);
    processor.prepareToPlay (rate, prepared);
    CountingBlocks blocks { processor };

    blocks.reset();

    // Live notes with long envelopes, then the song plays under them.
    blocks.note (0, 60, true);
    blocks.note (1, 64, true);
    liveInside (processor).transportPlaying = true;
    for (int i = 0; i < 60; ++i)
        blocks.play();

    // The song is edited while it plays: cells, then a sounding sample is deleted and its
    // instrument too. Further edits rebuild every snapshot slot, so only the voices and the
    // channels still hold the deleted audio; they let go of it when they start new notes.
    const auto edit = [&] (std::unique_ptr<commands::Command> command)
    {
        processor.perform (std::move (command));
        inside (processor).undoHistory.clear();
        for (int i = 0; i < 3; ++i)
        {
            processor.publishSong();
            for (int b = 0; b < 10; ++b)
                blocks.play();
        }
    };
    edit (std::make_unique<commands::NoteEditCommand> (inside (processor).song, 0, 4, 1, core::NoteColumn { 70, 2, 255, 0, 0, 0, 0 }, "Edit note", 0));
    edit (std::make_unique<commands::DeleteSampleCommand> (inside (processor).song, 0, 0));
    edit (std::make_unique<commands::DeleteInstrumentCommand> (inside (processor).song, 0));
    liveInside (processor).panicRequest = true;   // the looping voices end, and new notes take them over
    for (int i = 0; i < 4; ++i)
        blocks.play();
    blocks.note (0, 60, false);
    blocks.note (0, 61, true);   // instrument 0 is now the former instrument 1
    for (int i = 0; i < 80; ++i)
        blocks.play();

    // A block longer than prepared, a stop, a panic, and a new song installed while it plays.
    blocks.play (prepared * 5 + 17);
    liveInside (processor).panicRequest = true;
    blocks.play();
    liveInside (processor).transportPlaying = false;
    blocks.play();
    liveInside (processor).transportPlaying = true;
    processor.setSong (makeDefaultSong(), false);
    for (int i = 0; i < 20; ++i)
        blocks.play();

    EXPECT_EQ (blocks.allocations, 0);
    EXPECT_EQ (blocks.frees, 0);
}

TEST (AudioThreadMemory, AudioAVoiceStillPlaysIsFreedLaterAwayFromTheAudioThread)
{
    QuorNoteAudioProcessor processor;
    auto song = testsongs::makeSong();
    song.instruments.push_back (envelopedInstrument (40));
    song.instruments.push_back (envelopedInstrument (2));
    processor.setSong (std::move (song), false);
    processor.prepareToPlay (rate, prepared);
    CountingBlocks blocks { processor };

    blocks.note (0, 60, true);
    const auto& played = inside (processor).snapshots.current().instruments[0];
    std::weak_ptr<const engine::SnapshotSample> oldSample = played.samples[0];

    // The instrument leaves the song while its note sounds; edits after it rebuild every
    // snapshot slot, and the voice alone plays on with the old audio.
    processor.perform (std::make_unique<commands::DeleteInstrumentCommand> (inside (processor).song, 0));
    inside (processor).undoHistory.clear();
    for (int i = 0; i < 3; ++i)
    {
        processor.publishSong();
        blocks.play();
    }
    EXPECT_FALSE (oldSample.expired());
    blocks.note (0, 60, false);
    for (int i = 0; i < 4; ++i)
        blocks.play();

    // A new note takes the voice over: the audio thread lets go of the old audio, frees nothing.
    blocks.reset();
    blocks.note (0, 62, true);
    EXPECT_EQ (blocks.frees, 0);
    EXPECT_FALSE (oldSample.expired());

    // The message thread lets go of it once no snapshot slot holds it either, and the release
    // thread frees it.
    processor.publishSong();
    blocks.play();
    processor.publishSong();
    processor.releaseRetiredAudio();
    inside (processor).releaser.waitUntilFreed();
    EXPECT_TRUE (oldSample.expired());
}

TEST (AudioThreadMemory, AudioAVoiceLetsGoOfIsFreedWithoutAnotherEdit)
{
    QuorNoteAudioProcessor processor;
    auto song = testsongs::makeSong();
    song.instruments.push_back (envelopedInstrument (40));
    song.instruments.push_back (envelopedInstrument (2));
    processor.setSong (std::move (song), false);
    processor.prepareToPlay (rate, prepared);
    CountingBlocks blocks { processor };

    blocks.note (0, 60, true);
    std::weak_ptr<const engine::SnapshotSample> oldSample = inside (processor).snapshots.current().instruments[0].samples[0];
    processor.perform (std::make_unique<commands::DeleteInstrumentCommand> (inside (processor).song, 0));
    inside (processor).undoHistory.clear();
    for (int i = 0; i < 3; ++i)
    {
        processor.publishSong();
        blocks.play();
    }

    // A new note takes the voice over, and the user edits nothing more: the program frees the old
    // audio by itself while the message loop runs.
    blocks.note (0, 60, false);
    for (int i = 0; i < 4; ++i)
        blocks.play();
    blocks.note (0, 62, true);
    blocks.play();
    EXPECT_FALSE (oldSample.expired());
    EXPECT_TRUE (testing_support::pumpUntilHolds ([&oldSample] { return oldSample.expired(); }));
}
} // namespace audio_thread_allocation_test
