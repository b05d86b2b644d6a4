#include "core/SettingsStore.h"

#include "core/StateKeys.h"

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

void SettingsStore::replaceWith (const juce::ValueTree& restored)
{
    parameters.replaceState (restored);
}

void SettingsStore::remove (const juce::Identifier& key)
{
    parameters.state.removeProperty (key, nullptr);
}

juce::ValueTree SettingsStore::copyForSession (const juce::String& songBlob, const juce::String& songFile,
                                               const juce::String& savedFingerprint, bool songInFile) const
{
    auto state = parameters.copyState();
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
