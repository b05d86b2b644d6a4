// Texts the pattern grid builds from cell bytes: note names, row numbers and hexadecimal values.
// Free functions, also used by the rhythm generator's steps panel and the pattern presets.
#pragma once

#include <juce_core/juce_core.h>

/** Name of a note byte: pitch class and note / 12 ("C-4" for 48, "C-5" for 60). Only the low 8 bits
    count and nothing is range-checked: 254 gives "D-21". */
juce::String formatNoteName (int note);

/** A row number as the gutter shows it: upper-case hexadecimal, at least three digits ("01F"). */
juce::String formatRowNumber (int row);

/** A byte as two upper-case hexadecimal digits ("0C"). */
juce::String formatHexByte (int value);
