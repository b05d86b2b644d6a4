// What each effect code of a pattern cell means to the user: its grid letter, name, help sentence,
// fader layout and a one-line description of a code and parameter. Pure functions; owns nothing.
#pragma once

#include "ui/pattern/EffectDescriptor.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <vector>

struct EffectFaderLabels
{
    bool split = false;
    juce::String highLabel;
    juce::String lowLabel;
};

/** The codes the effect picker offers, in its order. */
inline constexpr std::array<std::uint8_t, 25> pickerEffectOrder {
    0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 25, 10, 11, 12, 13, 14, 15, 16, 17, 20, 26, 21, 22, 23, 24
};

// Every function reads only the low 8 bits of its code and parameter.
juce::String effectName (int code);
juce::String effectHelpText (int code);
char effectLetter (int code);
EffectFaderLabels effectFaderLabels (int code);
juce::String describeEffect (int code, int param);
juce::String retriggerVolumeLabel (int x);
std::vector<EffectDescriptor> buildEffectDescriptors();

/** The effect bytes an effect picker's answer writes. */
struct PickedEffect
{
    std::uint8_t code = 0;
    std::uint8_t param = 0;
};

/** The one reading of a picker's answer, for the grid and the steps panel alike: a negative code
    is the picker's "no effect" and clears (0, 0); any other code is held to the highest the
    picker offers (28) and the parameter to a byte. */
PickedEffect readPickedEffect (int code, int parameter);
