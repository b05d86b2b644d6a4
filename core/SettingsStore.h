// The session's settings as the state tree holds them. This is the tree's one writer: the
// processor's typed setters, the session restore and the session chunk all go through it, so the
// tree's listeners (the processor's mirrors) hear of every change. It reads and writes each
// setting as its row of the settings table says.
#pragma once

#include "core/SettingsTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace core
{

class SettingsStore
{
public:
    explicit SettingsStore (juce::AudioProcessorValueTreeState& tree) noexcept : parameters (tree) {}

    /** A flag (0 or 1), whole or real setting as its row limits it; the row's fallback when the
        tree holds none. A text setting reads as 0. */
    double number (Setting setting) const;
    /** A text setting; empty when the tree holds none. */
    juce::String text (Setting setting) const;

    /** Stores a flag (0 or 1), whole or real setting as its type, within its row's limits; a
        real that is not a number is not stored. */
    void write (Setting setting, double value);
    /** Stores a text setting. */
    void write (Setting setting, const juce::String& value);

    /** Stores the value; the tree tells its listeners only when the stored value changes. */
    void write (const juce::Identifier& key, const juce::var& value);

    /** The stored value, or `fallback` when the key is missing. */
    juce::var read (const juce::Identifier& key, const juce::var& fallback = {}) const;

    /** Takes the settings a restored session holds, in place of the ones stored: those this
        program knows (the song's keys and the settings table's, each no longer than any this
        program writes, and the parameters). Whatever else a session carries is left out, so it is not kept nor
        written back into the next session. */
    void replaceWith (const juce::ValueTree& restored);

    /** Takes a key out (a copy of the song that a restored session carried). */
    void remove (const juce::Identifier& key);

    /** A copy of the settings for a session chunk, with the song's bytes (in Base64), its file
        and the fingerprint of the bytes the file holds added when given; `songInFile` says that
        the file stands for the song, whose bytes the chunk leaves out. */
    juce::ValueTree copyForSession (const juce::String& songBlob, const juce::String& songFile,
                                    const juce::String& savedFingerprint, bool songInFile = false) const;

    void addListener (juce::ValueTree::Listener* listener)    { parameters.state.addListener (listener); }
    void removeListener (juce::ValueTree::Listener* listener) { parameters.state.removeListener (listener); }

private:
    juce::AudioProcessorValueTreeState& parameters;

    juce::ValueTree knownPartOf (const juce::ValueTree& restored) const;

    JUCE_DECLARE_NON_COPYABLE (SettingsStore)
};

} // namespace core
