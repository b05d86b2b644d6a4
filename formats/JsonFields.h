// Reading and writing the JSON text of the program's own files (song and instrument files).
// Free functions with no state; the file readers and writers of formats/ are their only users.
#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace formats
{

/** The multi-line JSON text of a value, floating values with at most 15 decimal places. */
juce::String toJsonText (const juce::var& value);

/** The parsed value of a JSON text, or a void value when it does not parse. Text nested deeper
    than the parser can safely recurse, or holding a digit run longer than any number this program
    writes (the parser would overflow on it), also reads as void. */
juce::var parseJsonText (const juce::String& text);

/** About how many bytes the framework's parser allocates for the text, never much less: the
    readers book it in their load budget before parsing. */
std::uint64_t jsonParseCost (const juce::String& text);

/** A new, empty JSON object; keys keep the order in which setKey adds them. */
juce::var makeJsonObject();
void setKey (juce::var& object, const juce::Identifier& key, const juce::var& value);

/** True when `value` is an object holding `key` with any value but a method (null counts). */
bool hasKey (const juce::var& value, const juce::Identifier& key);

/** The key's value converted by the framework's rules (null reads as 0, false or empty text,
    text reads as the number it starts with, floating as integer by truncation), or the
    default when the value is not an object or lacks the key. Out-of-range numbers saturate
    instead of overflowing, and a non-finite floating value reads as the default. */
int getIntProperty (const juce::var& value, const juce::Identifier& key, int defaultValue);
std::int64_t getInt64Property (const juce::var& value, const juce::Identifier& key, std::int64_t defaultValue);
bool getBoolProperty (const juce::var& value, const juce::Identifier& key, bool defaultValue);
double getDoubleProperty (const juce::var& value, const juce::Identifier& key, double defaultValue);
/** getDoubleProperty for a single-precision field: values beyond float's range saturate. */
float getFloatProperty (const juce::var& value, const juce::Identifier& key, double defaultValue);
juce::String getStringProperty (const juce::var& value, const juce::Identifier& key, const juce::String& defaultValue);

/** A value (an array element, say) converted to an integer by the same rules. */
std::int64_t varToInt64 (const juce::var& value);
int varToInt (const juce::var& value);

/** The elements of the key's value when it is an array, else null. */
const juce::Array<juce::var>* getArrayProperty (const juce::var& value, const juce::Identifier& key);

/** Clamps into lo..hi; the small codes and levels of the files are read through it. */
template <typename T>
T clampTo (std::int64_t v, std::int64_t lo, std::int64_t hi)
{
    return (T) (v < lo ? lo : (v > hi ? hi : v));
}

} // namespace formats
