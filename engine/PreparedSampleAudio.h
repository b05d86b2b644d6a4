// A copy of one sample's audio made ahead of time, off the message thread, for the next snapshot
// of the song, and the snapshot builders that take it.
#pragma once

#include "engine/SongSnapshot.h"

#include <atomic>
#include <vector>

namespace engine
{

/** The audio of a sample copied beforehand for the audio thread: the next snapshot of the song
    takes it instead of copying a large sample while the editor waits. It belongs to the sample
    whose frames buffer lies at `source` and holds as many values; any other sample is copied as
    usual, and a copy that met no such sample stays here. */
struct PreparedSampleAudio
{
    const float* source = nullptr;
    std::vector<float> frames;

    /** Copies the sample's audio, a part at a time; false (and nothing prepared) when memory runs
        out or `stop`, when given, is set meanwhile. */
    bool prepare (const core::Sample&, const std::atomic<bool>* stop = nullptr);
};

SnapshotInstrument makeSnapshotInstrument (const core::Instrument&, PreparedSampleAudio* prepared);
SongSnapshot buildSongSnapshot (const core::Song&, PreparedSampleAudio* prepared);

} // namespace engine
