#include "core/SettingsStore.h"

#include "core/StateKeys.h"

#include <algorithm>
#include <iterator>

namespace core
{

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

juce::ValueTree SettingsStore::knownPartOf (const juce::ValueTree& restored) const
{
    // In the order the session holds them, as the tree was written.
    juce::ValueTree known (restored.getType());
    for (int i = 0; i < restored.getNumProperties(); ++i)
    {
        const auto key = restored.getPropertyName (i);
        const auto isKnown = std::any_of (std::begin (stateKeys::sessionKeys), std::end (stateKeys::sessionKeys),
                                          [&key] (const juce::Identifier* sessionKey) { return *sessionKey == key; });
        const auto& value = restored.getProperty (key);
        if (isKnown && (key == stateKeys::quorBlob || value.toString().getNumBytesAsUTF8() <= (size_t) maxSettingBytes))
            known.setProperty (key, value, nullptr);
    }

    // The framework keeps each parameter in a child of its own, by id; any other child is unknown.
    for (const auto& child : restored)
    {
        const auto id = child.getProperty ("id").toString();
        if (! child.hasType ("PARAM") || parameters.getParameter (id) == nullptr)
            continue;
        juce::ValueTree parameter (child.getType());
        parameter.setProperty ("id", id, nullptr);
        if (child.hasProperty ("value"))
            parameter.setProperty ("value", child.getProperty ("value"), nullptr);
        known.appendChild (parameter, nullptr);
    }
    return known;
}

void SettingsStore::replaceWith (const juce::ValueTree& restored)
{
    parameters.replaceState (knownPartOf (restored));
}

void SettingsStore::remove (const juce::Identifier& key)
{
    parameters.state.removeProperty (key, nullptr);
}

juce::ValueTree SettingsStore::copyForSession (const juce::String& songBlob, const juce::String& songFile,
                                               const juce::String& savedFingerprint) const
{
    auto state = parameters.copyState();
    if (songBlob.isNotEmpty())
        state.setProperty (stateKeys::quorBlob, songBlob, nullptr);
    if (songFile.isNotEmpty())
        state.setProperty (stateKeys::songFile, songFile, nullptr);
    if (savedFingerprint.isNotEmpty())
        state.setProperty (stateKeys::songSaved, savedFingerprint, nullptr);
    return state;
}

} // namespace core
