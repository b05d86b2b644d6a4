// The soft limiter at the end of every render path: transparent up to 0.8, then a tanh knee
// that approaches 0.95 and never reaches it. Free function; live block and offline renderer call it.
#pragma once

namespace engine
{

/** Limits both buffers in place (either may be null). */
void softLimit (float* left, float* right, int count) noexcept;

/** The curve for one value. */
float softLimitSample (float x) noexcept;

} // namespace engine
