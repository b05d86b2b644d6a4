// Numbers as the program says them to the user: counts with their thousands marked, rates in Hz.
// Free functions, used by the readers' and the measure's sentences.
#pragma once

#include <juce_core/juce_core.h>

#include <cmath>
#include <cstdint>

namespace formats
{
/** "7", "8,363", "2,147,483,648". */
inline juce::String groupedDigits (std::uint64_t n)
{
    auto digits = juce::String ((juce::int64) n);
    for (int at = digits.length() - 3; at > 0; at -= 3)
        digits = digits.substring (0, at) + "," + digits.substring (at);
    return digits;
}

/** A rate a file states, in Hz: "44,100 Hz", "-8,363 Hz", "0.5 Hz"; "no number" for NaN and
    "an infinite number of Hz" for an infinity, so that a sentence can say any value it met. */
inline juce::String hertzText (double rate)
{
    if (std::isnan (rate))
        return "no number";
    if (std::isinf (rate))
        return "an infinite number of Hz";
    const bool whole = std::abs (rate) < 1.0e18 && rate == std::floor (rate);
    return (whole ? (rate < 0 ? "-" : "") + groupedDigits ((std::uint64_t) std::abs (rate)) : juce::String (rate)) + " Hz";
}
} // namespace formats
