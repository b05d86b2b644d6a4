// The length in seconds of one pass of a song, found by stepping its rows the way the renderers
// play them, without rendering audio. Called by the export (its estimate and its frame count)
// and by the editor (the durations of its scopes).
#pragma once

#include "model/Song.h"
#include "engine/SongSnapshot.h"

#include <cstdint>

namespace engine
{

/** The slots a pass covers: it starts at row 0 of firstSlot and ends when the position leaves
    firstSlot..lastSlot (lastSlot -1 = the last slot of the sequence). */
struct SongLengthScope
{
    std::int32_t firstSlot = 0;
    std::int32_t lastSlot = -1;
};

/** The longest pass that is counted; a song that never ends (two pattern loops feeding each
    other, say) reports this. */
inline constexpr double maxSongLengthSeconds = 24.0 * 3600.0;

/** Seconds of one pass through the scope of the song, at the song's starting tempo, speed and
    lines per beat, following every tempo and speed change, jump, break, pattern delay and
    pattern loop as the renderers do. The pass ends where the offline renderer ends a song
    played once: when the sequence runs out or the song comes back to a row it already played
    outside a running pattern loop; the snapshot's own loop settings are not followed. Songs
    imported from modules count whole-sample ticks, so their length depends a little on the
    rate they are rendered at. 0 for an empty sequence or a first slot that names no pattern. */
double songLengthSeconds (const SongSnapshot& snapshot, const SongLengthScope& scope = {}, double sampleRate = 44100.0);

/** The same for a song in the document, without copying its sample audio. */
double songLengthSeconds (const core::Song& song, const SongLengthScope& scope = {}, double sampleRate = 44100.0);

/** Seconds of one pass of one pattern played on its own (as the export of the current pattern
    plays it); 0 for an index that names no pattern. */
double patternLengthSeconds (const core::Song& song, int patternIndex, double sampleRate = 44100.0);

} // namespace engine
