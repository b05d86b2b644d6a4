// exp2f and sinf worked out in line, step for step as the C library on this platform computes
// them (its tables, polynomials and rounding), so per-sample vibrato costs no library call and
// sounds the same. Voice uses the block forms; a check at start-up falls back to the library.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

namespace engine::inlinemath
{

/** a * b + c, rounded once where the library's own code is built with fused multiply-adds. */
template <bool fused>
[[gnu::always_inline]] inline double mulAdd (double a, double b, double c) noexcept
{
    if constexpr (fused)
        return __builtin_fma (a, b, c);
    else
        return a * b + c;
}

/** 2^(k/32) for k = 0..31, less k in the exponent field: adding k's bits back gives 2^(k/32)
    for any whole k in range. */
inline constexpr std::uint64_t exp2Table[32] = {
    0x3ff0000000000000, 0x3fefd9b0d3158574, 0x3fefb5586cf9890f, 0x3fef9301d0125b51,
    0x3fef72b83c7d517b, 0x3fef54873168b9aa, 0x3fef387a6e756238, 0x3fef1e9df51fdee1,
    0x3fef06fe0a31b715, 0x3feef1a7373aa9cb, 0x3feedea64c123422, 0x3feece086061892d,
    0x3feebfdad5362a27, 0x3feeb42b569d4f82, 0x3feeab07dd485429, 0x3feea47eb03a5585,
    0x3feea09e667f3bcd, 0x3fee9f75e8ec5f74, 0x3feea11473eb0187, 0x3feea589994cce13,
    0x3feeace5422aa0db, 0x3feeb737b0cdc5e5, 0x3feec49182a3f090, 0x3feed503b23e255d,
    0x3feee89f995ad3ad, 0x3feeff76f2fb5e47, 0x3fef199bdd85529c, 0x3fef3720dcef9069,
    0x3fef5818dcfba487, 0x3fef7c97337b9b5f, 0x3fefa4afa2a490da, 0x3fefd0765b6e4540,
};

/** Whether the in-line exp2f covers x: below 128 in size (not infinite, not a number). */
inline bool exp2Covers (float x) noexcept
{
    return ((std::bit_cast<std::uint32_t> (x) >> 20) & 0x7ffu) < 0x430u;
}

/** exp2f where exp2Covers (x): 2^x = 2^(k/32) * 2^r with |r| <= 1/64, 2^r by a cubic. */
template <bool fused>
[[gnu::always_inline]] inline float exp2Covered (float x) noexcept
{
    constexpr double shift = 0x1.8p+52 / 32.0;
    const double xd = (double) x;
    double kd = xd + shift;
    const auto ki = std::bit_cast<std::uint64_t> (kd);
    kd -= shift;
    const double r = xd - kd;

    const double s = std::bit_cast<double> (exp2Table[ki % 32] + (ki << 47));
    const double z = mulAdd<fused> (0x1.c6af84b912394p-5, r, 0x1.ebfce50fac4f3p-3);
    const double r2 = r * r;
    double y = mulAdd<fused> (0x1.62e42ff0c52d6p-1, r, 1.0);
    y = mulAdd<fused> (z, r2, y);
    return (float) (y * s);
}

/** exp2f; what the in-line form does not cover goes to the library (which also sets errors). */
template <bool fused>
[[gnu::always_inline]] inline float exp2 (float x) noexcept
{
    return exp2Covers (x) ? exp2Covered<fused> (x) : std::exp2 (x);
}

/** The sine and cosine polynomials about 0 (within a quarter turn either way). */
struct SinePolynomials
{
    double c0, c1, c2, c3, c4;
    double s1, s2, s3;
};

inline constexpr SinePolynomials sinePolynomials {
    1.0, -0x1.ffffffd0c621cp-2, 0x1.55553e1068f19p-5, -0x1.6c087e89a359dp-10, 0x1.99343027bf8c3p-16,
    -0x1.555545995a603p-3, 0x1.1107605230bc4p-7, -0x1.994eb3774cf24p-13
};

/** Whether the in-line sinf covers y: below 120 in size (not infinite, not a number). */
inline bool sinCovers (float y) noexcept
{
    return ((std::bit_cast<std::uint32_t> (y) >> 20) & 0x7ffu) < 0x42fu;
}

/** sinf where sinCovers (y): below about 0.75 in size by the polynomial (below 2^-12, y
    itself), else after one reduction by a quarter turn. Without branches: the small case is
    the reduction by no turn, and the quadrant's negated table negates the result exactly (both polynomials are odd or even). */
template <bool fused>
[[gnu::always_inline]] inline float sinCovered (float y) noexcept
{
    const auto top = (std::bit_cast<std::uint32_t> (y) >> 20) & 0x7ffu;
    const double x = (double) y;
    const double r = x * 0x1.45f306dc9c883p+23;   // quarter turns, times 2^24
    const auto reduces = (std::int32_t) -(std::int32_t) (top >= 0x3f4u);
    const std::int32_t n = (((std::int32_t) r + 0x800000) >> 24) & reduces;
    const double reduced = mulAdd<fused> (-(double) n, 0x1.921fb54442d18p0, x);
    const double x2 = reduced * reduced;
    const auto& t = sinePolynomials;

    const double x3 = reduced * x2;
    const double s1 = mulAdd<fused> (x2, t.s3, t.s2);
    const double x7 = x3 * x2;
    const double sine = mulAdd<fused> (x7, s1, mulAdd<fused> (x3, t.s1, reduced));

    const double x4 = x2 * x2;
    const double c2 = mulAdd<fused> (x2, t.c4, t.c3);
    const double c1 = mulAdd<fused> (x2, t.c1, t.c0);
    const double x6 = x4 * x2;
    const double cosine = mulAdd<fused> (x6, c2, mulAdd<fused> (x4, t.c2, c1));

    // Selections by bits rather than branches: the cosine for odd quadrants, the sign flipped
    // for the two lower ones, and y itself below 2^-12.
    const auto odd = (std::uint64_t) 0 - (std::uint64_t) (n & 1);
    auto bits = (std::bit_cast<std::uint64_t> (sine) & ~odd) | (std::bit_cast<std::uint64_t> (cosine) & odd);
    bits ^= (std::uint64_t) (n & 2) << 62;
    const auto tiny = (std::uint32_t) 0 - (std::uint32_t) (top < 0x398u);
    const auto result = std::bit_cast<std::uint32_t> ((float) std::bit_cast<double> (bits));
    return std::bit_cast<float> ((result & ~tiny) | (std::bit_cast<std::uint32_t> (y) & tiny));
}

/** sinf, step for step as the library's; beyond 120 in size (and for what is not a number) the
    library itself. */
template <bool fused>
[[gnu::always_inline]] inline float sin (float y) noexcept
{
    return sinCovers (y) ? sinCovered<fused> (y) : std::sin (y);
}

/** How the block forms below compute: the library's own calls, or one of the in-line forms. */
enum class Form { library, plain, fused };

/** The form chosen at start-up: the in-line form that matches the library on this machine (the
    one with fused multiply-adds where the processor has them), checked against the library over
    a spread of inputs; the library where neither matches. */
Form chosenForm() noexcept;

/** values[k] = exp2f (values[k]) and sinf (values[k]) for count values, in the chosen form. */
void exp2Block (float* values, int count) noexcept;
void sinBlock (float* values, int count) noexcept;

/** The same in a given form (tests compare the forms with the library). */
void exp2Block (Form form, float* values, int count) noexcept;
void sinBlock (Form form, float* values, int count) noexcept;

} // namespace engine::inlinemath
