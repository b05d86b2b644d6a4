// Where the notes a user only wants to hear go in: the live-note queue the audio block plays
// from. The processor implements it; the auditioner holds it by reference.
#pragma once

#include "core/LiveNoteRing.h"

#include <cstdint>

namespace core
{

class LiveNoteInput
{
public:
    virtual ~LiveNoteInput() = default;

    /** Message thread: queues a live note for the next block; dropped when the note is above 127
        or 64 notes are already pending. */
    virtual void queuePreviewEvent (std::int16_t instrument, int note, float velocity, bool on,
                                    std::uint32_t offsetFrames = 0, bool oneShot = false,
                                    PreviewLane lane = playedLane) = 0;
};

} // namespace core
