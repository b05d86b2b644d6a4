/*
 * Brings a setting's value within its row's limits, on the way in and on the way out. limitedWrite
 * runs limitedRead first, so a stored value obeys the same limits as one read.
 */
#include "core/SettingsTable.h"

#include <cmath>

namespace core
{
namespace
{
bool isPowerOfTwo (double value) noexcept
{
    if (value < 1.0 || value != std::floor (value))
        return false;
    const auto whole = static_cast<std::uint64_t> (value);
    return (whole & (whole - 1)) == 0;
}
} // namespace

double limitedRead (const SettingSpec& spec, double value) noexcept
{
    // NaN compares false with both bounds and would pass through the range clamp; infinities take
    // the fallback too, not the nearest limit.
    if (! std::isfinite (value))
        return spec.fallback;

    const auto& limits = spec.limits;
    switch (limits.kind)
    {
        case SettingLimits::Kind::none:
            return value;
        case SettingLimits::Kind::range:
            return value < limits.low ? limits.low : (limits.high < value ? limits.high : value);
        case SettingLimits::Kind::powersOfTwo:
            return value >= limits.low && value <= limits.high && isPowerOfTwo (value) ? value : spec.fallback;
    }
    return value;
}

double limitedWrite (const SettingSpec& spec, double value) noexcept
{
    value = limitedRead (spec, value);
    const int step = spec.limits.step;
    if (step <= 0 || spec.limits.kind != SettingLimits::Kind::range)
        return value;

    // Half a step and more rounds up, as a slider's value does.
    const auto low = static_cast<long long> (spec.limits.low);
    // With low 50 and step 5, 133 gives (83 + 2) / 5 = 17 steps, so 135, and 132 gives 130.
    const auto offset = static_cast<long long> (value) - low;
    return static_cast<double> (low + ((offset + step / 2) / step) * step);
}
} // namespace core
