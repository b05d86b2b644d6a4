// A song read on a background load's thread together with the snapshot the audio thread will
// render of it, built there too, so that putting a long song in place copies nothing on the
// message thread. Made by the load; the processor's install takes both.
#pragma once

#include "engine/SongSnapshot.h"

#include <utility>

namespace engine
{

struct ReadySong
{
    core::Song song;
    SongSnapshot snapshot;   // of the song's patterns, instruments, tracks and sequence as they are
};

/** Pairs the song with a snapshot of it; throws std::bad_alloc as building a snapshot does. Only
    the song's settings may change before it is installed (copySongSettings puts them into the
    snapshot then). */
inline ReadySong makeReadySong (core::Song&& song)
{
    ReadySong ready { std::move (song), {} };
    ready.snapshot = buildSongSnapshot (ready.song);
    return ready;
}

} // namespace engine
