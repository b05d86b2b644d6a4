#include "engine/SnapshotExchange.h"

namespace engine
{

void SnapshotExchange::publish (const core::Song& song)
{
    publish (buildSongSnapshot (song));
}

void SnapshotExchange::publish (SongSnapshot&& snapshot)
{
    slots[(std::size_t) writer] = std::move (snapshot);

    // The slot we get back is either the previous, never taken publication or the one the audio
    // thread has just given up: in both cases nobody reads it any more.
    writer = middle.exchange (writer | freshFlag) & slotMask;
}

bool SnapshotExchange::acquire() noexcept
{
    // Only this thread clears the fresh mark, so once seen it stays until our exchange.
    if ((middle.load() & freshFlag) == 0)
        return false;

    inUse = middle.exchange (inUse) & slotMask;
    return true;
}

int SnapshotExchange::getLatestSlot() const noexcept
{
    const int m = middle.load();
    return (m & freshFlag) != 0 ? (m & slotMask) : -1;
}

} // namespace engine
