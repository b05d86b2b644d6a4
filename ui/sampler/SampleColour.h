// The colour of a sample, shared by every view that paints one (sample list rows and their drag
// image, keymap zones), so a sample looks the same wherever it appears; and the shading rules the
// sampler views apply to theme and sample colours.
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

/** The colour with red, green and blue multiplied by `scale`, alpha kept: the sampler's darker
    shades of a theme colour. */
inline juce::Colour scaledRgb (juce::Colour c, float scale)
{
    return juce::Colour::fromFloatRGBA (c.getFloatRed() * scale, c.getFloatGreen() * scale,
                                        c.getFloatBlue() * scale, c.getFloatAlpha());
}

/** The colour moved towards white: each component becomes 255 - (255 - c) x keep. */
inline juce::Colour lightened (juce::Colour c, float keep)
{
    auto comp = [keep] (juce::uint8 v) { return (juce::uint8) juce::roundToInt (255.0f - (255.0f - (float) v) * keep); };
    return juce::Colour (comp (c.getRed()), comp (c.getGreen()), comp (c.getBlue()), c.getAlpha());
}

/** Hues step by 0.137 of the wheel, so neighbouring seeds never sit close together. */
inline juce::Colour zoneColour (int seed)
{
    const double h = (double) seed * 0.137 + 0.08;
    return juce::Colour::fromHSV ((float) (h - std::floor (h)), 0.62f, 0.85f, 1.0f);
}
} // namespace quornote
