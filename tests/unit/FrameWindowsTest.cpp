#include "engine/FrameWindows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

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
            ASSERT_EQ (right[(size_t) i], readAlone (nearest, data, channels, 1, positions[(size_t) i])) << what << " at " << i;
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
