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

/** The largest average step (frames a position) at which the windowed reader pays for a sample
    of this many channels: where sixteen positions lie within one window, except for interpolated
    two-channel reads, which fetch each frame with its successor wherever the frames lie. */
double frameWindowsReach (int channels, bool nearest) noexcept;

/** For each of count positions the frame value there: the lower frame alone (nearest), else the
    linear interpolation to the next frame; positions are clamped to 0..lastIndex and the next
    frame to lastIndex, as the voice's general reader does. Positions must be numbers below 2^31. */
void readMonoFrames (bool nearest, const float* data, std::int64_t lastIndex, const double* positions,
                     float* values, int count) noexcept;

/** The same for a two-channel sample, its frames interleaved. */
void readStereoFrames (bool nearest, const float* data, std::int64_t lastIndex, const double* positions,
                       float* left, float* right, int count) noexcept;

/** Adds each of count values of a one-channel sample, at the positions pos + k * step
    (k = 0 .. count - 1, each within 0 .. lastIndex, and so the frame after it unless nearest),
    times gain and then times panLeft to left and times panRight to right (either may be null),
    as the voice mixes the frames it has read: the lower frame alone (nearest), else the linear
    interpolation to the next, as readMonoFrames reads them. The same sums, but without storing
    positions or values on the way. lastValue is the last position's value. False where the
    processor lacks 512-bit vectors (nothing is added then). */
bool mixMonoFrames (bool nearest, const float* data, std::int64_t lastIndex, double pos, double step, int count, float gain,
                    float panLeft, float panRight, float* left, float* right, float& lastValue) noexcept;

/** The values of a one-channel sample at the positions pos + k * step (k = 0 .. count - 1, each
    within 0 .. lastIndex, and so the frame after it unless nearest) into values, as
    readMonoFrames gives them for those positions. False where the processor lacks 512-bit
    vectors or count is below 16 (nothing is read then). */
bool readMonoFramesAt (bool nearest, const float* data, std::int64_t lastIndex, double pos, double step, int count, float* values) noexcept;

/** The positions pos + direction * steps[k] added one after the other gives, the first count
    into positions (positions[0] = pos) and the one after the last into end, bit for bit, but
    without the chain of additions: where every sum stays within pos's power of two, each adds
    the step rounded to a multiple of pos's last place, and those multiples add up exactly in
    any order. reach bounds the steps' total size (see the voice's stepsReach). False where that
    does not hold (or a step lies half-way between two multiples, or the processor lacks 512-bit
    vectors): the caller then adds one by one. */
bool runningPositions (double pos, double direction, const double* steps, double reach, int count,
                       double* positions, double& end) noexcept;

} // namespace engine
