// The runs of multiples must give every bit of the chained sums they stand for: a voice's
// position, envelope position, LFO phase and fadeout level all take them.
#include "engine/ExactSums.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace exact_sums_test
{
namespace
{

/** Runs multiplesRun and checks each sum it vouches for against the chain of additions;
    returns the run. */
template <typename Real>
int checkedRun (Real pos, Real step, int count)
{
    Real rounded = 0;
    const int run = engine::multiplesRun (pos, step, count, rounded);
    EXPECT_GE (run, 0);
    EXPECT_LE (run, count);
    Real chained = pos;
    for (int j = 1; j <= run; ++j)
    {
        chained += step;
        if (chained != pos + (Real) j * rounded)
        {
            ADD_FAILURE() << "pos " << pos << " step " << step << ": sum " << j << " is " << chained
                          << ", the run says " << pos + (Real) j * rounded;
            break;
        }
    }
    return run;
}

} // namespace

TEST (ExactSums, RunsCoverTheSumsWithinOnePowerOfTwo)
{
    struct Case { double pos, step; int count, run; };
    const double lastPlaceAtOne = std::numeric_limits<double>::epsilon(), lastPlaceAt64 = 64.0 * lastPlaceAtOne;
    const Case cases[] = {
        { 100.0, 0.37, 64, 64 },                       // well inside 64..128
        { 100.0, -0.37, 64, 64 },                      // downwards too
        { 127.0, 0.37, 64, 2 },                        // the third sum would pass 128
        { 64.0, -0.01, 8, 0 },                         // the first sum falls below 64
        { 64.0 + 2.0 * lastPlaceAt64, -1.4 * lastPlaceAt64, 4, 1 },    // the second rounds on the finer places below 64
        { 128.0 - 2.0 * lastPlaceAt64, 0.6 * lastPlaceAt64, 4, 1 },    // the second reaches 128, where they double
        { 1.5, 0.5 * lastPlaceAtOne, 16, 0 },          // exactly half a last place: ties round either way
        { 1.5, 0.25 * lastPlaceAtOne, 16, 16 },        // below half a last place: the sum stays put
        { 0.0, 0.5, 8, 0 },                            // no power of two to stay within
        { -3.0, 0.5, 8, 0 },
        { 100.0, std::numeric_limits<double>::infinity(), 8, 0 },
        { 100.0, std::numeric_limits<double>::quiet_NaN(), 8, 0 },
        { 1.0e6, 1.0e-12, 128, 128 },
        { 1.0, 0.0, 64, 64 },                          // on a power of two, a step of nothing
        { 1.0, -0.2 * lastPlaceAtOne, 64, 64 },        // or one lost in the sum
        { 1.0, -0.4 * lastPlaceAtOne, 64, 0 },         // but not one that rounds to the finer places below
    };
    for (const auto& c : cases)
        EXPECT_EQ (checkedRun (c.pos, c.step, c.count), c.run) << "pos " << c.pos << " step " << c.step;

    // Single precision, as fadeouts and LFO phases take it.
    EXPECT_EQ (checkedRun (0.8f, -1.0e-4f, 128), 128);
    EXPECT_EQ (checkedRun (1.0f, -0.0f, 128), 128);   // a fadeout that does not fade
    EXPECT_EQ (checkedRun (0.25f, 0.001f, 128), 128);
    EXPECT_EQ (checkedRun (0.999f, 0.001f, 8), 0);   // the first sum reaches 1
    EXPECT_EQ (checkedRun (0.5f + 0x1p-23f, -1.4f * 0x1p-24f, 4), 1);
}

TEST (ExactSums, RandomRunsMatchTheChainedSums)
{
    std::mt19937 random (12345);
    std::uniform_real_distribution<double> exponent (-12.0, 20.0), stepExponent (-30.0, 4.0);
    std::uniform_int_distribution<int> counts (1, 256);
    int longRuns = 0;
    for (int i = 0; i < 20000; ++i)
    {
        const double pos = std::exp2 (exponent (random));
        const double step = std::exp2 (stepExponent (random)) * (random() % 2 == 0 ? 1.0 : -1.0);
        const int count = counts (random);
        longRuns += checkedRun (pos, step, count) == count ? 1 : 0;
        checkedRun ((float) pos, (float) step, count);
        // Steps of few bits, as sample rates and tick lengths give them, often lie half-way.
        checkedRun (pos, std::ldexp (std::round (step * 1024.0), -10) + std::ldexp (1.0, -11), count);
    }
    EXPECT_GT (longRuns, 5000);   // most runs take the whole count: the shortcut is taken
}
} // namespace exact_sums_test
