/*
 * Picks the chrome buttons' font and converts the master gain between its linear value, decibel
 * text and a 60-dB scale.
 */
#include "MonoButtonLnf.h"
#include "FontSet.h"

#include <cmath>

namespace quornote
{
juce::Font MonoButtonLnf::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    if (typeface != nullptr)
        return makeUiFont (typeface, juce::jmin (0.65f * (float) buttonHeight, 15.0f));

    return juce::Font (juce::jmin (0.6f * (float) buttonHeight, 16.0f));
}

juce::String formatMasterGain (float gain)
{
    // The negated test also catches NaN, which fails an ordered comparison.
    if (! (gain > 0.0f))
        return "MUTED";

    if (gain >= 1.0f)
        return "0.0 dB";

    return juce::String (20.0 * std::log10 ((double) gain), 1) + " dB";
}

float gainToMeterFraction (float gain)
{
    if (! (gain > 0.0f))
        return 0.0f;
    // A gain of 0.1 is -20 dB, so -20 / 60 + 1 gives 0.667.
    return juce::jlimit (0.0f, 1.0f, 20.0f * std::log10 (gain) / 60.0f + 1.0f);
}

float meterFractionToGain (float fraction)
{
    if (! (fraction > 0.0f))
        return 0.0f;
    return std::pow (10.0f, (60.0f * juce::jmin (fraction, 1.0f) - 60.0f) / 20.0f);
}
} // namespace quornote
