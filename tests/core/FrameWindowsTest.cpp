#include "engine/FrameWindows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace frame_windows_test
{
namespace
{

/** One position read alone from channel c of an interleaved sample: the lower frame, or the line
    to the next, clamped to the sample. */
float readAlone (bool nearest, const std::vector<float>& data, int channels, int c, double position)
{
    const auto lastIndex = (std::int64_t) data.size() / channels - 1;
    const auto i0 = (std::int64_t) std::clamp (position, 0.0, (double) lastIndex);
    const float f0 = data[(size_t) (i0 * channels + c)];
    if (nearest)
        return f0;
    const float f1 = data[(size_t) (std::min (i0 + 1, lastIndex) * channels + c)];
    return f0 + (f1 - f0) * (float) (position - (double) i0);
}

/** Reads the positions through the windowed reader and checks each value against readAlone. */
void expectReadAlone (bool nearest, const std::vector<float>& data, int channels, const std::vector<double>& positions,
                      const std::string& what)
{
    const int count = (int) positions.size();
    const auto lastIndex = (std::int64_t) data.size() / channels - 1;
    std::vector<float> left ((size_t) count, 99.0f), right ((size_t) count, 99.0f);
    if (channels == 1)
        engine::readMonoFrames (nearest, data.data(), lastIndex, positions.data(), left.data(), count);
    else
        engine::readStereoFrames (nearest, data.data(), lastIndex, positions.data(), left.data(), right.data(), count);
    for (int i = 0; i < count; ++i)
    {
        ASSERT_EQ (left[(size_t) i], readAlone (nearest, data, channels, 0, positions[(size_t) i])) << what << " at " << i;
        if (channels == 2)
        {
            ASSERT_EQ (right[(size_t) i], readAlone (nearest, data, channels, 1, positions[(size_t) i])) << what << " at " << i;
        }
    }
}

} // namespace

TEST (FrameWindows, ReadsEveryPositionAsReadAlone)
{
    // Steps from far below a frame to several frames, forwards and backwards, from the sample's
    // start to beyond its end (clamped there), in counts that leave a remainder after groups of
    // eight; then positions in no order at all (groups whose frames lie apart).
    std::mt19937 random (59);
    std::uniform_real_distribution<float> value (-1.0f, 1.0f);
    struct Case { double start, step; int count; };
    const Case cases[] = {
        { 0.0, 0.17, 128 }, { 3.3, 0.999, 128 }, { 10.25, 1.0, 64 }, { 20.5, 1.9, 100 },
        { 5.0, 2.6, 77 }, { 250.1, -0.7, 128 }, { 280.0, 0.45, 128 }, { 299.0, 0.0, 16 },
        { -0.6, 0.1, 24 }, { -5.0, 1.3, 40 }, { 1.0e-9, 3.0e-7, 128 }, { 150.0, 0.2, 5 },
        { 1.5, 3.7, 77 }, { 250.0, -2.45, 100 }, { 260.0, 2.2, 19 },
    };

    for (int channels : { 1, 2 })
    {
        std::vector<float> data ((size_t) (300 * channels));
        for (auto& v : data)
            v = value (random);

        for (bool nearest : { false, true })
        {
            for (const auto& c : cases)
            {
                std::vector<double> positions ((size_t) c.count);
                double pos = c.start;
                for (auto& p : positions)
                {
                    p = pos;
                    pos += c.step;
                }
                expectReadAlone (nearest, data, channels, positions,
                                 "channels " + std::to_string (channels) + " nearest " + std::to_string (nearest)
                                     + " start " + std::to_string (c.start) + " step " + std::to_string (c.step));
            }

            std::uniform_real_distribution<double> anywhere (-2.0, 305.0);
            std::vector<double> positions (203);
            for (auto& p : positions)
                p = anywhere (random);
            expectReadAlone (nearest, data, channels, positions, "channels " + std::to_string (channels) + " in no order");
        }
    }
}

TEST (FrameWindows, RunningPositionsAreTheSumsOneAfterTheOther)
{
    // Wherever it gives positions they are the chain's, bit for bit: steps that vary (as under
    // vibrato), either way, from positions far inside a power of two or close to its ends, counts
    // that leave a remainder after groups of eight, and steps half-way between two last places.
    std::mt19937 random (59);
    std::uniform_real_distribution<double> size (0.2, 3.9), wobble (0.97, 1.03);
    const double starts[] = { 0.75, 3.1, 1000.7, 1023.5, 1024.0, 1500.25, 65535.9, 1048577.3 };
    int given = 0;
    for (double start : starts)
    {
        for (double direction : { 1.0, -1.0 })
        {
            for (int count : { 1, 7, 8, 100, 128 })
            {
                const double step = size (random);
                std::vector<double> steps ((size_t) count), positions ((size_t) count, -1.0), chain ((size_t) count);
                double reach = 0.0;
                for (auto& s : steps)
                {
                    s = step * wobble (random);
                    reach += s;
                }
                double pos = start;
                for (int k = 0; k < count; ++k)
                {
                    chain[(size_t) k] = pos;
                    pos += direction * steps[(size_t) k];
                }

                double end = 0.0;
                if (! engine::runningPositions (start, direction, steps.data(), reach, count, positions.data(), end))
                    continue;
                ++given;
                EXPECT_EQ (end, pos) << start << " " << direction << " " << count;
                for (int k = 0; k < count; ++k)
                    ASSERT_EQ (positions[(size_t) k], chain[(size_t) k]) << start << " " << direction << " " << count << " at " << k;
            }
        }
    }
    if (engine::hasFrameWindows())
    {
        EXPECT_GT (given, 10);   // the cases well inside a power of two
    }

    // Steps 1.5 and 2.5 last places beyond a whole frame (between 1024 and 2048): the sums round
    // each to an even multiple, which depends on the position as well, so these are left to the chain.
    const double lastPlace = std::ldexp (1.0, 10 - 52);
    const std::vector<double> halfway { 1.0, 1.0 + 1.5 * lastPlace, 1.0, 1.0 + 2.5 * lastPlace };
    std::vector<double> positions (halfway.size());
    double end = 0.0;
    EXPECT_FALSE (engine::runningPositions (1536.0 + 3.0 * lastPlace, 1.0, halfway.data(), 5.0, 4, positions.data(), end));
}
} // namespace frame_windows_test
