// A song replaced by another is freed on the processor's release thread: the message thread that
// installs the new song frees none of the old one's audio or patterns (the counting allocator of
// AllocationCounter.h watches it), and the old song is gone once the release thread is done.
#include "core/QuorNoteAudioProcessor.h"
#include "ProcessorInternals.h"

#include <gtest/gtest.h>

#include "AllocationCounter.h"

namespace song_release_test
{
namespace
{
/** A song of one 64 MB sample and a thousand patterns. */
core::Song bigSong()
{
    core::Song song;
    song.addTrack ("Track 1");
    core::Instrument instrument;
    core::Sample sample;
    sample.frames.assign ((size_t) 16 << 20, 0.25f);
    instrument.samples.push_back (std::move (sample));
    instrument.regions.push_back ({ 0, 0, 119 });
    song.instruments.push_back (std::move (instrument));
    for (int p = 0; p < 1000; ++p)
        song.addPattern (64);
    song.sequence = { 0 };
    return song;
}

core::Song smallSong()
{
    core::Song song;
    song.addTrack ("Track 1");
    song.addPattern (64);
    song.sequence = { 0 };
    return song;
}
} // namespace

TEST (SongRelease, AReplacedSongIsFreedAwayFromTheMessageThread)
{
    if (! alloccount::countsHere)
        GTEST_SKIP() << "the sanitizer's allocator counts nothing";

    QuorNoteAudioProcessor processor;
    processor.setSong (bigSong(), false);
    const std::weak_ptr<const core::SampleFrames::Buffer> audio = inside (processor).song.instruments[0].samples[0].frames.shared();

    {
        alloccount::Scope scope;
        // Three more publications move the big song's snapshot out of every slot of the exchange.
        for (int i = 0; i < 3; ++i)
            processor.setSong (smallSong(), false);
        processor.releaseRetiredAudio();
        EXPECT_GT (scope.heldBytes(), -(std::int64_t) (1 << 20));
    }

    inside (processor).releaser.waitUntilFreed();
    EXPECT_TRUE (audio.expired());
}
} // namespace song_release_test
