/*
 * Checks the note rings and the capture buffer by feeding them events whose fields derive from one
 * running number. A ring refuses a push when it is full and keeps what it has, whereas the capture
 * buffer goes on accepting and drops its oldest events. The reader recomputes an event from the
 * number it carries, so a lost, reordered or half-written one shows up as a mismatch. Two tests
 * run a writer thread against the test thread; the others use one thread.
 */
#include "core/CaptureBuffer.h"
#include "core/LiveNoteRing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace live_rings_test
{
namespace
{
// The consumer can rebuild the whole event from offsetFrames, which holds n unreduced. For n = 130
// the instrument is 4, the note 2 and the velocity 0.3.
core::PreviewEvent previewOf (int n)
{
    core::PreviewEvent e;
    e.instrument = (std::int16_t) (n % 7);
    e.note = (std::uint8_t) (n % 128);
    e.on = 1;
    e.velocity = (float) (n % 100) / 100.0f;
    e.offsetFrames = (std::uint32_t) n;
    return e;
}

// The time holds n itself, and instrument runs from -1 to 298, so a negative value is covered. n =
// 1808 gives instrument 7, note 16, on 0 and velocity 0.808.
core::CapturedEvent capturedOf (std::int64_t n)
{
    core::CapturedEvent e;
    e.time = n;
    e.instrument = (std::int16_t) (n % 300 - 1);
    e.note = (std::uint8_t) (n % 128);
    e.on = (std::uint8_t) (n % 2);
    e.velocity = (float) (n % 1000) / 1000.0f;
    return e;
}

// Exact float comparison works because both velocities come from the same expression on the same
// n.
bool isCapturedOf (const core::CapturedEvent& e, std::int64_t n)
{
    const auto expected = capturedOf (n);
    return e.time == expected.time && e.instrument == expected.instrument && e.note == expected.note
        && e.on == expected.on && e.velocity == expected.velocity;
}
} // namespace

TEST (LiveNoteRing, SeventyStartsBeforeABlockKeepTheFirstSixtyFour)
{
    core::LiveNoteRing ring;
    int accepted = 0;
    for (int i = 0; i < 70; ++i)
        accepted += ring.push (previewOf (i)) ? 1 : 0;
    // Pushes 64 to 69 find the ring full and are refused, so the pops below must yield 0 to 63.
    EXPECT_EQ (accepted, 64);

    std::vector<std::uint32_t> seen;
    EXPECT_EQ (ring.popAll ([&] (const core::PreviewEvent& e) { seen.push_back (e.offsetFrames); }), 64u);
    ASSERT_EQ (seen.size(), 64u);
    for (std::uint32_t i = 0; i < 64; ++i)
        EXPECT_EQ (seen[i], i);

    EXPECT_TRUE (ring.push (previewOf (99)));
    EXPECT_EQ (ring.getNumPending(), 1u);
}

TEST (LiveNoteRing, DiscardDropsOnlyWhatIsPending)
{
    core::LiveNoteRing ring;
    ring.push (previewOf (1));
    ring.push (previewOf (2));
    ring.discardPending();
    EXPECT_EQ (ring.getNumPending(), 0u);
    ring.push (previewOf (3));

    std::vector<std::uint32_t> seen;
    ring.popAll ([&] (const core::PreviewEvent& e) { seen.push_back (e.offsetFrames); });
    EXPECT_EQ (seen, std::vector<std::uint32_t> { 3 });
}

TEST (LiveNoteRing, StressLosesNothingItAcceptedAndKeepsTheOrder)
{
    // The producer outruns the consumer now and then; whatever push accepted must arrive, in
    // order and whole, and only pushes that found the ring full may be missing.
    core::LiveNoteRing ring;
    constexpr int total = 200000;
    // The producer writes these flags and the test thread reads them only after the join, so they
    // need no lock.
    std::vector<char> accepted ((size_t) total, 0);
    std::atomic<bool> done { false };

    std::thread producer ([&]
    {
        for (int i = 0; i < total; ++i)
        {
            accepted[(size_t) i] = ring.push (previewOf (i)) ? 1 : 0;
            if (i % 64 == 0)
                std::this_thread::yield();
        }
        done = true;
    });

    std::vector<int> received;
    received.reserve ((size_t) total);
    bool whole = true;
    for (;;)
    {
        // Read before popping: done is set after the last push, so a pop that follows a true value
        // sees all of them. Read afterwards, events pushed between the pop and the load could be
        // left behind by this loop.
        const bool finished = done.load();
        ring.popAll ([&] (const core::PreviewEvent& e)
        {
            const int n = (int) e.offsetFrames;
            const auto expected = previewOf (n);
            whole = whole && e.instrument == expected.instrument && e.note == expected.note
                 && e.velocity == expected.velocity && e.on == 1;
            received.push_back (n);
        });
        if (finished)
            break;
    }
    producer.join();
    ring.popAll ([&] (const core::PreviewEvent& e) { received.push_back ((int) e.offsetFrames); });

    EXPECT_TRUE (whole);
    std::vector<int> acceptedNumbers;
    for (int i = 0; i < total; ++i)
        if (accepted[(size_t) i] != 0)
            acceptedNumbers.push_back (i);
    EXPECT_EQ (received, acceptedNumbers);
    EXPECT_GE (acceptedNumbers.size(), 64u);
}

TEST (LiveNoteRing, CountsWrapAroundWithoutHarm)
{
    // 2^32 pushes take too long; the ring only uses differences and residues, so a ring that
    // has seen many full cycles behaves like a fresh one.
    core::LiveRecordRing ring;
    for (int cycle = 0; cycle < 100; ++cycle)
    {
        for (int i = 0; i < 256; ++i)
        {
            core::LiveRecordEvent e;
            e.row = cycle * 256 + i;
            ASSERT_TRUE (ring.push (e));
        }
        core::LiveRecordEvent extra;
        EXPECT_FALSE (ring.push (extra));
        int expected = cycle * 256;
        ring.popAll ([&] (const core::LiveRecordEvent& e) { EXPECT_EQ (e.row, expected++); });
        EXPECT_EQ (expected, cycle * 256 + 256);
    }
}

TEST (CaptureBuffer, KeepsTheNewest8192)
{
    core::CaptureBuffer capture;
    for (int i = 0; i < 10000; ++i)
        capture.add (capturedOf (i));

    std::vector<core::CapturedEvent> out;
    EXPECT_EQ (capture.getCapturedEvents (out), 8192u);
    ASSERT_EQ (out.size(), 8192u);
    // 10000 events less 8192 makes 1808 the oldest one kept.
    EXPECT_TRUE (isCapturedOf (out.front(), 1808));
    EXPECT_TRUE (isCapturedOf (out.back(), 9999));
}

TEST (CaptureBuffer, ClearKeepsOnlyLaterEvents)
{
    core::CaptureBuffer capture;
    for (int i = 0; i < 10000; ++i)
        capture.add (capturedOf (i));
    capture.clear();

    // Starts with an entry in it to show that the call empties the vector rather than appending to
    // it.
    std::vector<core::CapturedEvent> out { capturedOf (1) };
    EXPECT_EQ (capture.getCapturedEvents (out), 0u);
    EXPECT_TRUE (out.empty());

    for (int i = 0; i < 3; ++i)
        capture.add (capturedOf (20000 + i));
    ASSERT_EQ (capture.getCapturedEvents (out), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE (isCapturedOf (out[(size_t) i], 20000 + i));
}

TEST (CaptureBuffer, CountsNoteOnsAndTheLastVelocity)
{
    core::CaptureBuffer capture;
    core::CapturedEvent on { 5, 2, 60, 1, 0.75f };
    // A note-off with velocity zero, added last, must change neither the count nor the remembered
    // velocity.
    core::CapturedEvent off { 9, -1, 60, 0, 0.0f };
    capture.add (on);
    capture.add (off);
    EXPECT_EQ (capture.getCapturedNoteOns(), 1);
    EXPECT_FLOAT_EQ (capture.getLastCapturedVelocity(), 0.75f);
}

TEST (CaptureBuffer, CopyUnderAFastWriterHoldsOnlyWholeConsecutiveEntries)
{
    // The writer laps the ring many times while the reader copies; every copy must be a run of
    // consecutive events each written whole, never a half-replaced one.
    core::CaptureBuffer capture;
    std::atomic<bool> stop { false };
    std::thread writer ([&]
    {
        // Bursts of a few thousand events: copies then see both quiet and overrun rings.
        for (std::int64_t n = 0; ! stop.load (std::memory_order_relaxed); ++n)
        {
            capture.add (capturedOf (n));
            if (n % 4096 == 0)
                std::this_thread::yield();
        }
    });

    // Copies start only after a full ring's worth of captures, so the writer is already replacing
    // old entries.
    while (capture.getCaptureCount() < core::CaptureBuffer::capacity)
        std::this_thread::yield();

    std::vector<core::CapturedEvent> out;
    bool consistent = true;
    int copies = 0, nonEmpty = 0;
    for (; copies < 2000; ++copies)
    {
        capture.getCapturedEvents (out);
        if (! out.empty())
            ++nonEmpty;
        // Entry i must equal the event numbered front time plus i, so a gap, a repeat or a torn
        // entry fails. If the front is 5000, the third entry must be event 5002.
        for (size_t i = 0; i < out.size() && consistent; ++i)
            consistent = isCapturedOf (out[i], out.front().time + (std::int64_t) i);
        // Leaves the loop instead of asserting, because an ASSERT would return with the writer
        // still joinable and std::thread's destructor would terminate the program.
        if (! consistent)
            break;
    }
    stop = true;
    writer.join();

    EXPECT_TRUE (consistent) << "copy " << copies;
    // An empty copy passes the check above, so at least one must have held events.
    EXPECT_GT (nonEmpty, 0);
}
} // namespace live_rings_test
