// Turns the wheel deltas the system reports into whole steps of a panel (rows, tracks, pixels).
// Each scrolling panel keeps one per direction it scrolls in.
#pragma once

#include <cmath>
#include <cstdlib>

namespace quornote
{
/** Systems report very different deltas for one notch (Linux 50/256, Windows 120/512, a
    trackpad a trickle of small ones). Fractions carry over to the next event in the same
    direction, and one notch of a stepped wheel always moves at least `minimumPerNotch` steps. */
class WheelSteps
{
public:
    /** The whole steps `delta` × `perUnit` comes to with what was carried (halves to even);
        positive with the delta. */
    int take (float delta, float perUnit, bool smooth, int minimumPerNotch = 1)
    {
        if (delta == 0.0f)
            return 0;

        // A turn the other way starts afresh: what was left belonged to the old direction.
        const int direction = delta > 0.0f ? 1 : -1;
        if (direction != lastDirection)
            carry = 0.0f;
        lastDirection = direction;

        carry += delta * perUnit;
        const auto steps = (int) std::nearbyint (carry);
        if (! smooth && std::abs (steps) < minimumPerNotch)
        {
            carry = 0.0f;
            return direction * minimumPerNotch;
        }
        carry -= (float) steps;
        return steps;
    }

private:
    float carry = 0.0f;
    int lastDirection = 0;
};
} // namespace quornote
