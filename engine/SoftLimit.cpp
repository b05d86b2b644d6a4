#include "engine/SoftLimit.h"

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

void softLimit (float* left, float* right, int count) noexcept
{
    for (float* side : { left, right })
    {
        if (side == nullptr)
            continue;

        // Most blocks stay within the knee, where the curve changes nothing: one pass that the
        // compiler vectorises finds out (a value that is not a number fails the test too).
        unsigned outside = 0;
        for (int i = 0; i < count; ++i)
            outside |= std::abs (side[i]) <= knee ? 0u : 1u;
        if (outside == 0)
            continue;

        for (int i = 0; i < count; ++i)
            side[i] = softLimitSample (side[i]);
    }
}

} // namespace engine
