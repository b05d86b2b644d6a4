// One effect as the effect picker offers it: the record the pattern editor builds and the effect
// picker dialog lists. Plain value, copied by whoever holds a request.
#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

struct EffectDescriptor
{
    std::int32_t code = 0;
    juce::String label;             // letter, " - " and name
    juce::String helpText;
    std::int32_t minValue = 0;
    std::int32_t maxValue = 255;
    std::int32_t markValue = 0;
    bool splitNibbles = false;
    juce::String highNibbleLabel;
    juce::String lowNibbleLabel;
};
