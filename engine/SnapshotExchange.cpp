#include "engine/SnapshotExchange.h"

#include <algorithm>

namespace engine
{

void SnapshotExchange::publish (const core::Song& song)
{
    publish (buildSongSnapshot (song));
}

void SnapshotExchange::publish (SongSnapshot&& snapshot)
{
    for (const auto& instrument : snapshot.instruments)
        for (const auto& sample : instrument.samples)
            if (sample != nullptr)
                retained.push_back (sample);

    slots[(std::size_t) writer] = std::move (snapshot);

    // The slot we get back is either the previous, never taken publication or the one the audio
    // thread has just given up: in both cases nobody reads it any more.
    writer = middle.exchange (writer | freshFlag) & slotMask;

    releaseRetired();
}

void SnapshotExchange::releaseRetired()
{
    // One reference each: a sample published twice (a copied snapshot) would otherwise never
    // be seen as free.
    const auto byAddress = [] (const auto& a, const auto& b) { return a.get() < b.get(); };
    const auto sameAddress = [] (const auto& a, const auto& b) { return a.get() == b.get(); };
    std::sort (retained.begin(), retained.end(), byAddress);
    retained.erase (std::unique (retained.begin(), retained.end(), sameAddress), retained.end());

    // A count of one is our own reference: nothing else holds the sample and nothing can take it
    // again, so it is freed here. Letting go performs the acquiring decrement that orders the
    // free after the audio thread's last use.
    retained.erase (std::remove_if (retained.begin(), retained.end(),
                                    [] (const SharedSample& sample) { return sample.use_count() == 1; }),
                    retained.end());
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
