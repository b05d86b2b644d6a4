/*
 * Checks how tempo, lines per beat and a tick setting become row and tick lengths in samples, and
 * how those lengths turn into tick events inside audio blocks. Each timing test calls update first
 * and then, where it needs events, collectEvents block by block; tickPhase, the distance from the
 * block start to the next tick, and tickCounter carry the position across blocks. The last two
 * tests cover a xorshift generator that hands out its low byte and pan gains whose squares sum to
 * one.
 */
#include "engine/RenderMath.h"
#include "engine/RowTiming.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace row_timing_test
{
TEST (RowTiming, TicksPerRowDerivedFromLinesPerBeat)
{
    struct Case { int lines; int setting; int ticks; };
    // A setting above zero is taken as it stands; zero or less derives 24 / lines, rounded and
    // held at 1 or more: 24 / 16 = 1.5 gives 2, and 24 / 49 rounds to 0 and becomes 1.
    const Case cases[] = {
        { 4, 0, 6 }, { 8, 0, 3 }, { 16, 0, 2 }, { 48, 0, 1 }, { 49, 0, 1 }, { 200, 0, 1 },
        { 1, 0, 24 }, { 5, 0, 5 }, { 4, -2, 6 }, { 4, 3, 3 }, { 16, 12, 12 },
    };
    for (const auto& c : cases)
    {
        engine::RowTiming t;
        t.update (44100.0, 120.0, c.lines, c.setting);
        EXPECT_EQ (t.ticksPerRow, c.ticks) << c.lines << " lines, setting " << c.setting;
    }
}

TEST (RowTiming, RowAndTickLengthsAt120Bpm)
{
    engine::RowTiming t;
    t.update (44100.0, 120.0, 4, 0);
    EXPECT_EQ (t.samplesPerRow, 5512.5);
    EXPECT_EQ (t.samplesPerTick, 918.75);
}

TEST (RowTiming, RowOnsetsAccumulateExactlyAcrossBlocks)
{
    engine::RowTiming t;
    t.update (44100.0, 120.0, 4, 0);

    std::vector<long> rowStarts;
    int offsets[128], ticks[128];
    for (int block = 0; block < 200; ++block)
    {
        const int n = t.collectEvents (512, offsets, ticks);
        for (int e = 0; e < n; ++e)
            if (ticks[e] == 0)
                rowStarts.push_back (block * 512L + offsets[e]);
    }

    // 200 blocks hold 102400 samples, about 18.6 rows, so rows 0 to 18 start inside them.
    ASSERT_GE (rowStarts.size(), 18u);
    for (size_t r = 0; r < rowStarts.size(); ++r)
        EXPECT_EQ (rowStarts[r], (long) std::floor (5512.5 * (double) r)) << "row " << r;
}

TEST (RowTiming, TickOffsetsAreTruncated)
{
    engine::RowTiming t;
    t.update (44100.0, 120.0, 4, 0);
    int offsets[128], ticks[128];
    const int n = t.collectEvents (4096, offsets, ticks);
    ASSERT_EQ (n, 5);
    const int expectedOffsets[] = { 0, 918, 1837, 2756, 3675 };
    for (int e = 0; e < n; ++e)
    {
        EXPECT_EQ (offsets[e], expectedOffsets[e]);
        EXPECT_EQ (ticks[e], e);
    }
    // The sixth tick is due at 4593.75, which is 497.75 samples into the next block.
    EXPECT_EQ (t.tickPhase, 5.0 * 918.75 - 4096.0);
    EXPECT_EQ (t.tickCounter, 5);
}

TEST (RowTiming, ShortBlockOnlyMovesThePhase)
{
    engine::RowTiming t;
    t.update (44100.0, 120.0, 4, 0);
    t.tickPhase = 500.0;
    int offsets[128], ticks[128];
    EXPECT_EQ (t.collectEvents (100, offsets, ticks), 0);
    EXPECT_EQ (t.tickPhase, 400.0);
}

TEST (RowTiming, EventsBeyond128AreTakenInTheNextBlock)
{
    engine::RowTiming t;
    t.update (1000.0, 120.0, 4, 100);   // 125 samples a row, 1.25 a tick
    int offsets[128], ticks[128];
    EXPECT_EQ (t.collectEvents (512, offsets, ticks), 128);
    // The full arrays stop collection at 160 samples, so the phase goes negative (-352) and the
    // overdue tick lands at offset 0 next time.
    EXPECT_EQ (t.tickPhase, 128 * 1.25 - 512.0);

    const int n = t.collectEvents (512, offsets, ticks);
    EXPECT_EQ (n, 128);
    EXPECT_EQ (offsets[0], 0);
    EXPECT_EQ (ticks[0], 28) << "the tick count goes on where it stopped";
}

TEST (RowTiming, UnusableTempoAndLinesFallBackToDefaults)
{
    // NaN fails every ordered comparison and infinity passes a plain "above zero" check, so each
    // needs its own case.
    const double badTempos[] = { 0.0, -5.0, std::nan (""), INFINITY };
    for (double bpm : badTempos)
    {
        engine::RowTiming t;
        t.update (44100.0, bpm, 0, 0);
        EXPECT_EQ (t.samplesPerRow, 5512.5) << bpm;
        EXPECT_EQ (t.ticksPerRow, 6);
    }
}

TEST (RandomGenerator, XorshiftFromTheSeed)
{
    std::uint32_t x = engine::randomSeed;
    std::uint32_t expected = engine::randomSeed;
    for (int i = 0; i < 5; ++i)
    {
        expected ^= expected << 13;
        expected ^= expected >> 17;
        expected ^= expected << 5;
        EXPECT_EQ (engine::nextRandom (x), expected & 0xFF);
        EXPECT_EQ (x, expected);
    }
}

TEST (PanLaw, ConstantPower)
{
    for (float p : { 0.0f, 0.25f, 0.5f, 1.0f })
    {
        float l, r;
        engine::panGains (p, l, r);
        EXPECT_NEAR (l * l + r * r, 1.0f, 1e-6f);
    }
    float l, r;
    engine::panGains (0.0f, l, r);
    EXPECT_EQ (l, 1.0f);
    EXPECT_NEAR (r, 0.0f, 1e-7f);
}
} // namespace row_timing_test
