// The colour of a sample, shared by every view that paints one (sample list rows and their drag
// image, keymap zones), so a sample looks the same wherever it appears.
#pragma once

#include <cmath>
#include <juce_graphics/juce_graphics.h>

namespace quornote
{
/** The seed a sample is coloured by: its own colour seed once it has one, else its place in the
    instrument, so samples loaded together still differ. */
inline int sampleColourSeed (int colourSeed, int sampleIndex) noexcept
{
    return colourSeed >= 0 ? colourSeed : sampleIndex;
}

/** Hues step by 0.137 of the wheel, so neighbouring seeds never sit close together. */
inline juce::Colour zoneColour (int seed)
{
    const double h = (double) seed * 0.137 + 0.08;
    return juce::Colour::fromHSV ((float) (h - std::floor (h)), 0.62f, 0.85f, 1.0f);
}
} // namespace quornote
