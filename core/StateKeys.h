// Identifiers of the processor's state tree: the tree type and every property it may hold (the
// settings' come from the settings table).
// Created once at start-up and compared by identity; owned by nobody (static data).
#pragma once

#include "core/SettingsTable.h"

#include <juce_core/juce_core.h>

namespace core::stateKeys
{
// The tree type, also the XML tag of the session state chunk.
inline const juce::Identifier QUORNOTE_STATE { "QUORNOTE_STATE" };

// The whole song file in base64; present only in the copy written into a state chunk.
inline const juce::Identifier quorBlob { "quorBlob" };
// Beside it, where the song came from and whether that file holds it: the full path of the file it
// was opened from or saved to (absent when none), and, only while the song is as that file holds
// it, a fingerprint of the song's bytes in quorBlob. A fingerprint that does not match the blob (a
// build that knows neither key kept them in its tree and wrote another song) marks nothing.
inline const juce::Identifier songFile { "songFile" };
inline const juce::Identifier songSaved { "songSaved" };
// QuorStation's own session names the file instead of carrying the song while the song is as that
// file holds it: the song is then read from the file beside the window at the next start.
inline const juce::Identifier songInFile { "songInFile" };

// The settings, one key a row of the settings table (core/SettingsTable.h).
#define QUOR_STATE_KEY(key, ...) inline const juce::Identifier key { #key };
QUOR_SETTINGS (QUOR_STATE_KEY)
#undef QUOR_STATE_KEY

/** The key a setting is stored under. */
inline const juce::Identifier& keyOf (Setting setting)
{
    static const juce::Identifier* const keys[] = {
#define QUOR_STATE_KEY_ADDRESS(key, ...) &key,
        QUOR_SETTINGS (QUOR_STATE_KEY_ADDRESS)
#undef QUOR_STATE_KEY_ADDRESS
    };
    return *keys[static_cast<std::size_t> (setting)];
}

/** The setting stored under a key; false when the key is none of the settings'. */
inline bool findSetting (const juce::Identifier& key, Setting& found)
{
    for (const auto setting : allSettings())
        if (keyOf (setting) == key)
        {
            found = setting;
            return true;
        }
    return false;
}

// The automatable parameter, stored by the framework as a child of the same tree.
inline const juce::String sliceSensitivityParameterId { "sliceSensitivity" };
} // namespace core::stateKeys
