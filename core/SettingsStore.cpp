/*
 * Typed reads and writes of the settings, all against the one tree in parameters.state. A
 * setting's row from specOf picks the conversion and the limits, and keyOf gives the property it
 * lives under; both typed writes end in the keyed write, which sets it without an undo manager. A
 * restored tree takes another path: knownPartOf filters it by key, length and parameter id, then
 * it replaces the state whole. Values are not range-checked there, so number limits them as it
 * reads.
 */
#include "core/SettingsStore.h"

#include "core/StateKeys.h"

#include <cmath>

namespace core
{

double SettingsStore::number (Setting setting) const
{
    const auto& spec = specOf (setting);
    const auto stored = parameters.state.getProperty (stateKeys::keyOf (setting));
    if (stored.isVoid())
        return spec.fallback;

    switch (spec.type)
    {
        case SettingType::flag:  return (bool) stored ? 1.0 : 0.0;
        // A property restored as text converts here too: "12" reads as 12 before the row's limits
        // apply.
        case SettingType::whole: return limitedRead (spec, (int) stored);
        case SettingType::real:  return limitedRead (spec, (double) stored);
        case SettingType::text:  return 0.0;
    }
    return spec.fallback;
}

juce::String SettingsStore::text (Setting setting) const
{
    return parameters.state.getProperty (stateKeys::keyOf (setting), juce::String()).toString();
}

void SettingsStore::write (Setting setting, double value)
{
    const auto& spec = specOf (setting);
    const auto& key = stateKeys::keyOf (setting);
    switch (spec.type)
    {
        case SettingType::flag:
            // Any number but zero counts as set: 0.3 stores true, just as 1 does.
            write (key, value != 0.0);
            break;
        case SettingType::whole:
            write (key, (int) limitedWrite (spec, value));
            break;
        case SettingType::real:
            // Infinities are dropped along with NaN, and the value already stored stays.
            if (std::isfinite (value))
                write (key, limitedWrite (spec, value));
            break;
        case SettingType::text:
            jassertfalse;   // a text setting is written as text
            break;
    }
}

void SettingsStore::write (Setting setting, const juce::String& value)
{
    jassert (specOf (setting).type == SettingType::text);
    write (stateKeys::keyOf (setting), value);
}

void SettingsStore::write (const juce::Identifier& key, const juce::var& value)
{
    parameters.state.setProperty (key, value, nullptr);
}

juce::var SettingsStore::read (const juce::Identifier& key, const juce::var& fallback) const
{
    return parameters.state.getProperty (key, fallback);
}

namespace
{
/** The longest setting kept from a restored session: far beyond any this program writes (a path,
    a list of command names); only the song, which its file's limits bound, may be longer. */
constexpr int maxSettingBytes = 65536;
} // namespace

// Builds a new tree instead of pruning the one given: a ValueTree refers to shared data, so
// removing properties would change the caller's tree.
juce::ValueTree SettingsStore::knownPartOf (const juce::ValueTree& restored) const
{
    // In the order the session holds them, as the tree was written.
    juce::ValueTree known (restored.getType());
    for (int i = 0; i < restored.getNumProperties(); ++i)
    {
        const auto key = restored.getPropertyName (i);
        Setting setting {};
        const auto isKnown = key == stateKeys::quorBlob || key == stateKeys::songFile || key == stateKeys::songSaved
                          || key == stateKeys::songInFile
                          || stateKeys::findSetting (key, setting);
        const auto& value = restored.getProperty (key);
        // The limit counts UTF-8 bytes, not characters: 40000 two-byte letters make 80000 bytes
        // and are dropped. A value too long is left out whole, not cut.
        if (isKnown && (key == stateKeys::quorBlob || value.toString().getNumBytesAsUTF8() <= (size_t) maxSettingBytes))
            known.setProperty (key, value, nullptr);
    }

    // The framework keeps each parameter in a child of its own, by id; any other child is unknown.
    for (const auto& child : restored)
    {
        const auto id = child.getProperty ("id").toString();
        if (! child.hasType ("PARAM") || parameters.getParameter (id) == nullptr)
            continue;
        // Made afresh with id and value only, so other properties or children of a restored
        // parameter do not come along.
        juce::ValueTree parameter (child.getType());
        parameter.setProperty ("id", id, nullptr);
        if (child.hasProperty ("value"))
            parameter.setProperty ("value", child.getProperty ("value"), nullptr);
        known.appendChild (parameter, nullptr);
    }
    return known;
}

// A setting the restored tree lacks does not keep its old value: number then gives the row's
// fallback.
void SettingsStore::replaceWith (const juce::ValueTree& restored)
{
    parameters.replaceState (knownPartOf (restored));
}

void SettingsStore::remove (const juce::Identifier& key)
{
    parameters.state.removeProperty (key, nullptr);
}

juce::ValueTree SettingsStore::copyForSession (const juce::String& songBlob, const juce::String& songFile,
                                               const juce::String& savedFingerprint, bool songInFile) const
{
    auto state = parameters.copyState();
    // An empty argument adds nothing but clears nothing either: a quorBlob that replaceWith let
    // into the tree is copied along unless remove has taken it out first.
    if (songBlob.isNotEmpty())
        state.setProperty (stateKeys::quorBlob, songBlob, nullptr);
    if (songFile.isNotEmpty())
        state.setProperty (stateKeys::songFile, songFile, nullptr);
    if (savedFingerprint.isNotEmpty())
        state.setProperty (stateKeys::songSaved, savedFingerprint, nullptr);
    if (songInFile)
        state.setProperty (stateKeys::songInFile, true, nullptr);
    return state;
}

} // namespace core
