// Interpolated reads of a sample that load its frames in contiguous windows of 32 floats and pick
// each sample's pair out of them, instead of fetching every frame on its own: sixteen positions
// at a time, on processors with 512-bit vectors. The values are those of reading each position
// alone, bit for bit.
#pragma once

#include <cstdint>

namespace engine
{

/** Whether this processor has the windowed reader (else the readers go frame by frame). */
bool hasFrameWindows() noexcept;

/** The largest average step (frames a position) at which sixteen positions of a sample of this
    many channels lie within one window: above it the windows seldom pay. */
double frameWindowsReach (int channels) noexcept;

/** For each of count positions the frame value there: the lower frame alone (nearest), else the
    linear interpolation to the next frame; positions are clamped to 0..lastIndex and the next
    frame to lastIndex, as the voice's general reader does. Positions must be numbers below 2^31. */
void readMonoFrames (bool nearest, const float* data, std::int64_t lastIndex, const double* positions,
                     float* values, int count) noexcept;

/** The same for a two-channel sample, its frames interleaved. */
void readStereoFrames (bool nearest, const float* data, std::int64_t lastIndex, const double* positions,
                       float* left, float* right, int count) noexcept;

} // namespace engine
