// Sums of one step added again and again, as a float or double chain of additions gives them,
// worked out without the chain where the arithmetic allows: the sound depends on every bit of a
// voice's position, envelope position, LFO phase and fadeout level, so these must come out the same.
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace engine
{

/** How many sums, of up to count, adding step to pos one after the other give pos + j * rounded
    exactly (j = 1, 2, ...): those whose exact value stays within pos's power of two, where
    each rounds the step to the same multiple of the last place (unless the step lies exactly
    half-way between two), and those multiples add up without rounding. 0 where not even the
    first does, or pos is not a positive number of ordinary size. */
template <typename Real>
inline int multiplesRun (Real pos, Real step, int count, Real& rounded) noexcept
{
    using Bits = std::conditional_t<std::is_same_v<Real, double>, std::uint64_t, std::uint32_t>;
    constexpr int fractionBits = std::numeric_limits<Real>::digits - 1;
    constexpr Bits largestExponent = (Bits (1) << (sizeof (Real) * 8 - 1 - fractionBits)) - 2;
    if (! (pos > Real (0)) || count <= 0 || ! std::isfinite (step))
        return 0;
    const auto exponent = std::bit_cast<Bits> (pos) >> fractionBits;   // pos is positive: no sign bit
    if (exponent <= Bits (fractionBits + 1) || exponent >= largestExponent)
        return 0;
    const Real low = std::bit_cast<Real> (Bits (exponent << fractionBits)), high = Real (2) * low;
    const Real lastPlace = std::bit_cast<Real> (Bits ((exponent - fractionBits) << fractionBits));
    const Real units = step / lastPlace;   // exact: a power of two
    if (std::abs (units - std::trunc (units)) == Real (0.5))
        return 0;
    rounded = (pos + step) - pos;   // exact where the sum stays within pos's power of two
    if (rounded == Real (0))
        return count;   // the step is lost in the sum: each sum is the same one, giving pos again

    // The exact j-th sum lies within half a last place of pos + j * rounded, a multiple of the
    // last place: strictly between low and high, that keeps the sum within the power of two
    // (on low or high it could round on the finer places below low, or the coarser above high).
    const auto inRange = [&] (int j)
    {
        const Real sum = pos + (Real) j * rounded;
        return sum < high && sum > low;
    };
    if (! inRange (1))
        return 0;
    const Real room = rounded > Real (0) ? (high - pos) / rounded : (pos - low) / -rounded;
    int run = room < (Real) count ? std::max (1, (int) room) : count;
    while (run > 1 && ! inRange (run))   // the division may have rounded up
        --run;
    return run;
}

/** Whether all count sums are pos + j * rounded (see multiplesRun). */
inline bool sumsAreMultiples (double pos, double step, int count, double& rounded) noexcept
{
    return count > 0 && multiplesRun (pos, step, count, rounded) == count;
}

} // namespace engine
