// A sample of an instrument recorded when a gesture or a deferred edit began, and the check that
// it is still there and still the same sample when the edit is made. Held by value by the editor.
#pragma once

#include "model/Song.h"

namespace core
{
struct SampleRef
{
    int instrument = -1;
    int sample = -1;
    /** The sample's frame store when recorded: a deleted or replaced sample has another one, and
        a sample that moved to another index keeps its own. */
    std::uint64_t frames = 0;
    std::size_t numFloats = 0;
    std::int32_t channels = 0;

    /** The sample at the indices now; an empty reference when there is none. */
    static SampleRef of (const Song& song, int instrumentIndex, int sampleIndex) noexcept
    {
        const auto* s = lookUp (song, instrumentIndex, sampleIndex);
        if (s == nullptr)
            return {};
        return { instrumentIndex, sampleIndex, s->frames.getStoreId(), s->frames.size(), s->channels };
    }

    /** The recorded sample when the instrument still exists, the index is still below its sample
        count and the sample there is the one recorded; null otherwise. */
    const Sample* resolve (const Song& song) const noexcept
    {
        const auto* s = lookUp (song, instrument, sample);
        if (s == nullptr || s->frames.getStoreId() != frames || s->frames.size() != numFloats || s->channels != channels)
            return nullptr;
        return s;
    }

    /** resolve for an edit of the recorded sample. */
    Sample* resolve (Song& song) const noexcept
    {
        return const_cast<Sample*> (resolve (static_cast<const Song&> (song)));
    }

    bool isValid (const Song& song) const noexcept    { return resolve (song) != nullptr; }

private:
    static const Sample* lookUp (const Song& song, int instrumentIndex, int sampleIndex) noexcept
    {
        if (instrumentIndex < 0 || instrumentIndex >= (int) song.instruments.size())
            return nullptr;
        const auto& samples = song.instruments[(size_t) instrumentIndex].samples;
        if (sampleIndex < 0 || sampleIndex >= (int) samples.size())
            return nullptr;
        return &samples[(size_t) sampleIndex];
    }
};
} // namespace core
