/*
 * Turns integers into short display texts with stateless functions that do no range checks.
 */
#include "ui/pattern/GridText.h"

#include "ui/look/NoteNames.h"

juce::String formatNoteName (int note)
{
    const int n = note & 0xFF;
    return juce::String (quornote::noteNameTable[(size_t) (n % 12)]) + juce::String (n / 12);
}

juce::String formatRowNumber (int row)
{
    // Padding only widens, so 4096 stays "1000".
    return juce::String::toHexString (row).toUpperCase().paddedLeft ('0', 3);
}

juce::String formatHexByte (int value)
{
    return juce::String::toHexString (value & 0xFF).toUpperCase().paddedLeft ('0', 2);
}
