// One session state chunk as the processor stood when it was asked for: a copy of the settings and
// what writes the song, made on the message thread (or with the edits held) and put together on any
// thread, so that QuorStation can write a big session beside its window. Made by the processor,
// owned by whoever asked for it; the processor keeps the song bytes it leaves.
#pragma once

#include "core/SongWrite.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace core
{

class StateChunkWrite
{
public:
    /** The chunk of `settings` (a copy only this write touches) with the song that `song` writes,
        marked as saved in `songFile` when `saved`; or, with no song write, naming `songFile` as
        the song's keeper (QuorStation's own session). */
    StateChunkWrite (juce::ValueTree settings, std::shared_ptr<SongWrite> song, const juce::File& songFile, bool saved);

    /** Puts the chunk together in the framework's binary form. When the song cannot be written or
        memory runs out for it, the chunk holds the settings without it and getProblem() says why.
        Any thread, once. */
    void make (juce::MemoryBlock& chunk);

    /** The song's write, for its result (null when the chunk names the song's file instead). */
    const SongWrite* getSongWrite() const noexcept { return song.get(); }
    /** The fingerprint of the song's bytes the chunk marked as saved (empty for none). */
    const juce::String& getFingerprint() const noexcept { return fingerprint; }
    /** Why the chunk holds no song although there was one, in words for the user; else empty. */
    const juce::String& getProblem() const noexcept { return problem; }

private:
    juce::ValueTree settings;
    std::shared_ptr<SongWrite> song;
    juce::File songFile;
    bool saved = false;
    juce::String fingerprint, problem;
};

} // namespace core
