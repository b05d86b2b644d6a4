// Numbers as the program says them to the user: counts with their thousands marked, rates in Hz,
// lengths of sound in time.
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

/** A number of a unit as said roughly: "50" of 50.7, "9.3" of 9.33, "2" of 1.99998. From ten on
    the whole part, below it one decimal at most. */
inline juce::String roughNumber (double n)
{
    if (n >= 10.0)
        return groupedDigits ((std::uint64_t) n);
    const auto tenths = std::round (n * 10.0);
    return std::fmod (tenths, 10.0) == 0.0 ? juce::String ((int) (tenths / 10.0)) : juce::String (tenths / 10.0, 1);
}

/** A length of sound as a musician says it: "about 50 minutes", "about 9.3 hours", "about 2 seconds". */
inline juce::String roughDurationText (double seconds)
{
    const auto in = [] (double n, const char* one, const char* many)
    {
        const auto words = roughNumber (n);
        return "about " + words + " " + (words == "1" ? one : many);
    };
    if (seconds < 120.0)
        return in (seconds, "second", "seconds");
    if (seconds < 120.0 * 60.0)
        return in (seconds / 60.0, "minute", "minutes");
    return in (seconds / 3600.0, "hour", "hours");
}

/** A sample rate as a musician says it: "44.1 kHz", "22.05 kHz", "8 kHz", "500 Hz". */
inline juce::String kilohertzText (double rate)
{
    if (! std::isfinite (rate) || std::abs (rate) < 1000.0)
        return hertzText (rate);
    auto text = juce::String (rate / 1000.0, 3);
    while (text.endsWithChar ('0'))
        text = text.dropLastCharacters (1);
    if (text.endsWithChar ('.'))
        text = text.dropLastCharacters (1);
    return text + " kHz";
}
} // namespace formats
