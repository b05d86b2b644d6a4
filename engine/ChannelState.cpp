/*
 * Constructs a channel's state, resets it by assigning a fresh one, and steps its volume for a
 * retrigger.
 */
#include "engine/ChannelState.h"

#include "engine/RenderMath.h"

#include <algorithm>

namespace engine
{

// The struct gives these two gains no default, so they must be set here.
ChannelState::ChannelState()
    : notePanLeft (centrePanGain), notePanRight (centrePanGain)
{
}

void ChannelState::reset()
{
    *this = ChannelState();
}

void ChannelState::applyMultiRetrigVolume() noexcept
{
    float v = volume;
    switch (multiRetrigVolumeMode)
    {
        case 1:  v -= 1.0f / 64.0f; break;
        case 2:  v -= 1.0f / 32.0f; break;
        case 3:  v -= 1.0f / 16.0f; break;
        case 4:  v -= 1.0f / 8.0f; break;
        case 5:  v -= 1.0f / 4.0f; break;
        case 6:  v *= 2.0f / 3.0f; break;
        case 7:  v *= 0.5f; break;
        case 9:  v += 1.0f / 64.0f; break;
        case 10: v += 1.0f / 32.0f; break;
        case 11: v += 1.0f / 16.0f; break;
        case 12: v += 1.0f / 8.0f; break;
        case 13: v += 1.0f / 4.0f; break;
        case 14: v *= 1.5f; break;
        case 15: v *= 2.0f; break;
        // Modes 0 and 8 keep the volume.
        default: break;
    }
    // Mode 14 takes 0.75 to 1.125, held at 1; the multiplying modes cannot lift a volume of 0.
    volume = std::clamp (v, 0.0f, 1.0f);
}

} // namespace engine
