// Lock-free hand-over of song snapshots from the message thread (the only writer) to the audio
// thread (the only reader) through three slots. A member of the processor.
#pragma once

#include "engine/SongSnapshot.h"

#include <array>
#include <atomic>
#include <memory>
#include <vector>

namespace core { struct Song; class BackgroundRelease; }

namespace engine
{

/** Three snapshot slots: one the audio thread renders from, one the message thread builds into,
    and the one in between, which holds the latest publication.

    The slot in between and its "fresh" mark live in one atomic word, so a hand-over in either
    direction is a single exchange: the writer can never pick a slot that the reader is about to
    take, and the reader never allocates, frees or waits. A publication that the audio thread has
    not taken yet is simply replaced by the next one.

    Channels and voices keep sample audio alive after their snapshot is gone. So that the audio thread never drops the last reference, the exchange holds one more
    reference to all it published and lets go of it on the message thread once nothing else
    holds it (the audio then goes on the release thread, when there is one). */
class SnapshotExchange
{
public:
    SnapshotExchange() = default;

    /** Message thread only: from now on the snapshots and sample audio let go of are freed on
        `release`'s thread, which must outlive this exchange's last publish; null frees them here. */
    void freeOn (core::BackgroundRelease* release) noexcept { releaser = release; }

    /** Message thread only: builds a snapshot of the song and makes it the latest. The snapshot
        that was in the writer's slot is destroyed here, on the message thread, or handed to the
        release thread. */
    void publish (const core::Song& song);

    /** Message thread only: hands over a snapshot built elsewhere. */
    void publish (SongSnapshot&& snapshot);

    /** Message thread only: frees the sample audio that no snapshot, channel or voice holds any more.
        Every publish does this; a caller may also do it now and then, so that audio a voice
        stopped playing is freed without waiting for the next edit. */
    void releaseRetired();

    /** Message thread only: whether a channel or a voice still holds audio that no publication
        holds any more, which releaseRetired frees once they let go of it. */
    bool playersHoldRetired() const;

    /** Audio thread only, once at the start of a block: takes the latest publication if there is
        one; true when a new snapshot was taken. */
    bool acquire() noexcept;

    /** Audio thread only: the snapshot to render from until the next successful acquire. */
    const SongSnapshot& current() const noexcept { return slots[(std::size_t) inUse]; }

    /** The slot indices, for tests and diagnostics. */
    int getInUseSlot() const noexcept { return inUse; }
    int getWriterSlot() const noexcept { return writer; }
    int getLatestSlot() const noexcept;

private:
    static constexpr int slotMask = 3;
    static constexpr int freshFlag = 4;

    std::array<SongSnapshot, 3> slots;
    std::atomic<int> middle { 2 };     // slot index | freshFlag when published and not yet taken
    int writer = 1;                    // message thread only
    int inUse = 0;                     // audio thread only
    std::vector<SharedSample> retained;   // message thread only
    core::BackgroundRelease* releaser = nullptr;

    static_assert (std::atomic<int>::is_always_lock_free);
};

} // namespace engine
