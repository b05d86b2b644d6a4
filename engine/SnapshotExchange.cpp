#include "engine/SnapshotExchange.h"

#include "model/BackgroundRelease.h"

#include <algorithm>
#include <iterator>
#include <new>
#include <utility>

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

    {
        auto replaced = std::exchange (slots[(std::size_t) writer], std::move (snapshot));
        if (releaser != nullptr)
        {
            // The exchange holds a reference of its own to every sample it published, so letting
            // go of the replaced snapshot's ones here frees no audio, and releaseRetired below
            // sees at once which audio nothing holds any more.
            for (auto& instrument : replaced.instruments)
                for (auto& sample : instrument.samples)
                    sample.reset();
            releaser->release (std::move (replaced));
        }
    }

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
    const auto unheld = std::partition (retained.begin(), retained.end(),
                                        [] (const SharedSample& sample) { return sample.use_count() != 1; });
    if (releaser != nullptr && unheld != retained.end())
    {
        try
        {
            releaser->release (std::vector<SharedSample> (std::make_move_iterator (unheld), std::make_move_iterator (retained.end())));
        }
        catch (const std::bad_alloc&) {}   // they are freed here instead
    }
    retained.erase (unheld, retained.end());
}

bool SnapshotExchange::playersHoldRetired() const
{
    // The audio thread only reads the slots, so their samples can be counted here: what holds a
    // retained sample beyond our own reference and the slots' is a channel or a voice.
    std::vector<const SnapshotSample*> inSlots;
    for (const auto& slot : slots)
        for (const auto& instrument : slot.instruments)
            for (const auto& sample : instrument.samples)
                if (sample != nullptr)
                    inSlots.push_back (sample.get());
    std::sort (inSlots.begin(), inSlots.end());

    return std::any_of (retained.begin(), retained.end(), [&inSlots] (const SharedSample& sample)
    {
        const auto [first, last] = std::equal_range (inSlots.begin(), inSlots.end(), sample.get());
        return sample.use_count() > 1 + (last - first);
    });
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
