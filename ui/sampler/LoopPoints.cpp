#include "LoopPoints.h"

#include <algorithm>
#include <cmath>

namespace quornote
{
LoopPoints loopWithStartAt (LoopPoints before, std::int64_t x, std::int64_t n) noexcept
{
    if (n <= 0)
        return before;
    auto s = std::clamp<std::int64_t> (x, 0, n - 1);
    if (before.start < before.end && s >= (std::int64_t) before.end)
        s = (std::int64_t) before.end - 1;
    if (before.type == 0)
        return { 1, (std::uint32_t) s, (std::uint32_t) n };
    return { before.type, (std::uint32_t) s, before.end };
}

LoopPoints loopWithEndAt (LoopPoints before, std::int64_t x, std::int64_t n) noexcept
{
    if (n <= 0)
        return before;
    auto e = std::clamp<std::int64_t> (x, 0, n);
    if ((std::int64_t) before.start >= e)
        e = std::min<std::int64_t> ((std::int64_t) before.start + 1, n);
    return { before.type == 0 ? (std::uint8_t) 1 : before.type, before.start, (std::uint32_t) e };
}

TuneParts splitTune (float tune) noexcept
{
    const auto semitones = (int) std::clamp (std::nearbyint ((double) tune), -48.0, 48.0);
    const auto cents = (int) std::clamp (std::nearbyint (((double) tune - semitones) * 100.0), -50.0, 50.0);
    return { semitones, cents };
}

float joinTune (TuneParts parts) noexcept
{
    return (float) parts.cents / 100.0f + (float) parts.semitones;
}
} // namespace quornote
