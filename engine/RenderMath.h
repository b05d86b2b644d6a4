// Small shared rules of the render routines: the random generator, the constant-power pan law
// and the LFO shapes. Free functions without state; every renderer calls them.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

namespace engine
{

/** Seed of every renderer's random generator, so renders repeat exactly. */
constexpr std::uint32_t randomSeed = 0x12345678u;

/** Advances the xorshift generator and returns the low byte of the new state. */
inline std::uint8_t nextRandom (std::uint32_t& x) noexcept
{
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return (std::uint8_t) (x & 0xFFu);
}

/** Pan gain of a centred note before the pan law has run (float bits 0x3F3504F4). */
inline const float centrePanGain = std::bit_cast<float> (0x3F3504F4u);

/** Constant-power pan in single precision: left = cos (p * pi/2), right = sin (p * pi/2). */
inline void panGains (float pan, float& left, float& right) noexcept
{
    const float angle = pan * 1.5707964f;
    left = std::cos (angle);
    right = std::sin (angle);
}

/** The angle whose sine the sine-shaped LFOs take at a phase of 0..1. */
inline float lfoSineInput (float phase) noexcept
{
    constexpr float twoPi = 6.2831853f;
    return twoPi * phase;
}

/** LFO shapes over a phase of 0..1: 0 sine, 1 falling saw, 2 square, 3 inverted sine. */
inline float lfoValue (float phase, std::uint8_t waveform) noexcept
{
    switch (waveform)
    {
        case 1:  return 1.0f - 2.0f * phase;
        case 2:  return phase < 0.5f ? 1.0f : -1.0f;
        case 3:  return -std::sin (lfoSineInput (phase));
        default: return std::sin (lfoSineInput (phase));
    }
}

/** Per-sample change of a step that moves it by `amount` sixteenths of a semitone over one row of
    rowLength samples (a linear glide); 0 when there is nothing to slide. */
inline double slideIncrementPerSample (double step, double amount, double rowLength) noexcept
{
    if (rowLength <= 0.0 || amount == 0.0 || step <= 0.0)
        return 0.0;
    return (std::exp2 (amount * 0.0625 / 12.0) * step - step) / rowLength;
}

} // namespace engine
