/*
 * Exercises the hand-over of song snapshots from a publishing thread to a reading thread. The
 * numbered songs derive their tempo, row count, notes and sample values from one number, so the
 * completeness check can recompute each part from the tempo and notice a mixture of two
 * publications. The first test runs both sides at once and counts heap operations on the reader;
 * the other two run on one thread and follow which slot is in use, latest or next to be written.
 */
#include "engine/SnapshotExchange.h"

#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

namespace snapshot_exchange_test
{
// The reader side of the exchange must never allocate or free (AllocationCounter.h counts it).
namespace
{

/** A song whose every part says which publication it belongs to. */
core::Song makeNumberedSong (int n)
{
    core::Song song;
    song.bpm = (double) n;
    song.addTrack ("t");
    // The row and frame counts use different moduli, so neighbouring publications differ in shape
    // as well as in values: 20 gives 7 rows and 71 frames, 21 gives 1 row and 72.
    song.addPattern (1 + n % 7);
    song.sequence.push_back (0);
    for (auto& row : song.patterns[0].rows)
        row[0].note = (std::uint8_t) (n % 100);

    core::Instrument inst;
    core::Sample sample;
    sample.frames.assign (64 + (size_t) (n % 13), (float) n);
    inst.samples.push_back (sample);
    inst.regions.push_back ({ 0, 0, 119 });
    song.instruments.push_back (inst);
    return song;
}

bool isComplete (const engine::SongSnapshot& s)
{
    const int n = (int) s.bpm;
    if (n == 120)
        return s.patterns.empty();   // the default snapshot before the first publication
    if (s.patterns.size() != 1 || s.patterns[0].rows != 1 + n % 7 || s.instruments.size() != 1)
        return false;
    for (const auto& c : s.patterns[0].cells)
        if (c.note != n % 100)
            return false;
    const auto& frames = s.instruments[0].samples[0]->frames;
    if (frames.size() != 64 + (size_t) (n % 13))
        return false;
    for (auto f : frames)
        if (f != (float) n)
            return false;
    return true;
}

} // namespace

TEST (SnapshotExchange, ReaderSeesOnlyCompleteSnapshotsAndFreesNothing)
{
    engine::SnapshotExchange exchange;
    std::atomic<bool> done { false };
    int incomplete = 0, backwards = 0, taken = 0;
    std::atomic<std::int64_t> heapOperationsOnReader { 0 };

    std::thread reader ([&]
    {
        alloccount::Scope counting;
        double last = 0.0;
        while (! done.load())
        {
            if (exchange.acquire())
                ++taken;
            const auto& s = exchange.current();
            if (! isComplete (s))
                ++incomplete;
            // The default snapshot's 120 would otherwise stay in last and make publication 1 look
            // like a step back.
            if (s.bpm != 120.0)
            {
                if (s.bpm < last)
                    ++backwards;
                last = s.bpm;
            }
        }
        heapOperationsOnReader = counting.allocations() + counting.frees();
    });

    // 120 marks the default snapshot, so 121 goes out twice in its place; the reader counts a fall
    // in tempo, not a repeat, as backwards.
    for (int n = 1; n <= 20000; ++n)
        exchange.publish (makeNumberedSong (n == 120 ? 121 : n));

    done = true;
    reader.join();

    EXPECT_EQ (incomplete, 0);
    EXPECT_EQ (backwards, 0);
    EXPECT_GT (taken, 0);
    EXPECT_EQ (heapOperationsOnReader.load(), 0);

    // With the reader joined, this thread may take its side; the result holds whether or not the
    // reader had already taken the last song.
    exchange.acquire();
    EXPECT_EQ (exchange.current().bpm, 20000.0);
}

TEST (SnapshotExchange, SecondPublicationReplacesAnUntakenFirst)
{
    engine::SnapshotExchange exchange;
    EXPECT_FALSE (exchange.acquire());

    exchange.publish (makeNumberedSong (1));
    const int firstSlot = exchange.getLatestSlot();
    exchange.publish (makeNumberedSong (2));

    EXPECT_EQ (exchange.getWriterSlot(), firstSlot) << "the first publication's slot is written next";
    EXPECT_TRUE (exchange.acquire());
    EXPECT_EQ (exchange.current().bpm, 2.0);
    EXPECT_FALSE (exchange.acquire());
    EXPECT_EQ (exchange.current().bpm, 2.0);
}

TEST (SnapshotExchange, PublishingWithoutAReaderCyclesTheTwoFreeSlots)
{
    engine::SnapshotExchange exchange;
    const int inUse = exchange.getInUseSlot();
    for (int n = 1; n < 20; ++n)
    {
        exchange.publish (makeNumberedSong (n));
        EXPECT_NE (exchange.getWriterSlot(), inUse);
        EXPECT_NE (exchange.getLatestSlot(), inUse);
        EXPECT_NE (exchange.getWriterSlot(), exchange.getLatestSlot());
    }
    EXPECT_EQ (exchange.getInUseSlot(), inUse);
    EXPECT_TRUE (exchange.acquire());
    EXPECT_EQ (exchange.current().bpm, 19.0);
}
} // namespace snapshot_exchange_test
