// The sample-offset commands a frame can be reached by from the pattern grid: 9xx counts the
// frame in steps of 256, Oxx places it on a 0..255 scale of the sample's length. The waveform
// editor's readout, its context menu and the grid writer all use these one rules.
#pragma once

#include <cstdint>
#include <juce_core/juce_core.h>

namespace quornote
{
/** The last frame 9xx can reach: parameter FF times 256. */
inline constexpr std::int64_t maxNineOffsetFrame = 255 * 256;

/** The 9xx parameter that starts a note at the frame, or -1 when 9xx cannot reach it.
    A negative frame counts as frame 0. */
inline int nineOffsetParameter (std::int64_t frame) noexcept
{
    const auto f = frame < 0 ? (std::int64_t) 0 : frame;
    return f > maxNineOffsetFrame ? -1 : (int) (f >> 8);
}

/** The Oxx parameter nearest the frame (halves up), clamped to 0..255, or -1 for a sample of
    fewer than two frames. 64-bit throughout: frame x 255 passes 32 bits from 8.4 M frames. */
inline int oxxOffsetParameter (std::int64_t frame, std::int64_t numFrames) noexcept
{
    if (numFrames < 2)
        return -1;
    const auto f = frame < 0 ? (std::int64_t) 0 : frame;
    const auto v = (f * 255 + (numFrames - 1) / 2) / (numFrames - 1);
    return (int) juce::jlimit<std::int64_t> (0, 255, v);
}

/** The share of the sample an Oxx parameter stands for, in tenths of a percent cut down, as
    "50.1" for 80 (hex). */
inline juce::String formatOxxPercent (int parameter)
{
    const int whole = parameter * 1000 / 2550;
    const int tenth = parameter * 1000 / 255 - whole * 10;
    return juce::String (whole) + "." + juce::String (tenth);
}
} // namespace quornote
