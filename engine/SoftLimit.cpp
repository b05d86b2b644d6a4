#include "engine/SoftLimit.h"
#include "engine/VectorClones.h"

#include <algorithm>
#include <cmath>

namespace engine
{

namespace { constexpr float knee = 0.8f; }

float softLimitSample (float x) noexcept
{
    constexpr float width = 0.95f - 0.8f;   // 0.14999998 in single precision, on purpose

    // Nothing that is not a number may reach the host: a broken signal becomes silence.
    if (! std::isfinite (x))
        return 0.0f;

    const float a = std::abs (x);
    if (a <= knee)
        return x;

    // In single precision the curve rounds onto 0.95 for loud input; keep it strictly below.
    constexpr float ceiling = 0.94999993f;
    const float limited = std::min (knee + width * std::tanh ((a - knee) / width), ceiling);
    return x < 0.0f ? -limited : limited;
}

namespace
{
    constexpr int group = 64;

    /** Whether every one of group samples lies within the knee (a value that is not a number
        does not). */
    inline bool withinKnee (const float* samples) noexcept
    {
        unsigned outside = 0;
        for (int i = 0; i < group; ++i)
            outside |= std::abs (samples[i]) <= knee ? 0u : 1u;
        return outside == 0;
    }
}

QUOR_VECTOR_CLONES void softLimit (float* left, float* right, int count) noexcept
{
    // Most samples stay within the knee, where the curve changes nothing: each group of samples
    // is checked first, and only a group with a sample outside takes the curve, sample by
    // sample, so that a loud passage costs the curve only where it is loud.
    for (float* side : { left, right })
    {
        if (side == nullptr)
            continue;

        for (int start = 0; start < count; start += group)
        {
            const int n = std::min (group, count - start);
            float* const samples = side + start;
            if (n == group && withinKnee (samples))
                continue;

            for (int i = 0; i < n; ++i)
                if (! (std::abs (samples[i]) <= knee))
                    samples[i] = softLimitSample (samples[i]);
        }
    }
}

} // namespace engine
