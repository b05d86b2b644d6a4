/*
 * Synthesises a decaying sine burst. start() fixes the pitch step and envelope lengths, and
 * render() counts the remaining samples down across calls, so before a start it adds nothing.
 */
#include "engine/MetronomeClick.h"

#include <algorithm>
#include <cmath>

namespace engine
{

namespace { constexpr double twoPi = 6.283185307179586; }

void MetronomeClick::start (double frequency, float newLevel, double sampleRate, double seconds) noexcept
{
    phase = 0.0;
    phaseStep = sampleRate > 0.0 ? frequency * twoPi / sampleRate : 0.0;
    level = newLevel;
    length = std::max (1, (int) (sampleRate * seconds));
    remaining = length;
    // The rise takes an eighth of the click, at most 64 samples: a length of 960 gives 64, one of
    // 80 gives 10, and below 8 there is no rise.
    attack = std::min (length / 8, 64);
}

void MetronomeClick::render (float* left, float* right, int count) noexcept
{
    for (int i = 0; i < count && remaining > 0; ++i)
    {
        const int elapsed = length - remaining;
        double envelope;
        if (elapsed < attack)
        {
            envelope = (double) elapsed / (double) std::max (attack, 1);
        }
        else
        {
            // The fall begins at full level where the rise ends: with length 960 and attack 64,
            // remaining is 896 and so is d, giving 1. Squaring makes it drop fast, then tail off.
            const double d = (double) std::max (length - attack, 1);
            const double r = (double) remaining / d;
            envelope = r * r;
        }

        const auto value = (float) (std::sin (phase) * envelope * level);
        if (left != nullptr)
            left[i] += value;
        if (right != nullptr)
            right[i] += value;

        phase += phaseStep;
        if (phase >= twoPi)
            phase -= twoPi;
        --remaining;
    }
}

} // namespace engine
