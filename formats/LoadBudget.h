// The memory one read of a song or instrument file may take. The reader owns one for the read and
// books every allocation the file asks for (cells, patterns, instruments, samples, envelope
// points, parsed documents, decoded audio) before making it, so a small file cannot claim gigabytes.
#pragma once

#include "model/Song.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace formats
{

class LoadBudget
{
public:
    /** 1.5 GiB in all: room for the largest sample the decoder makes (2^28 floats, 1 GiB) with half
        a gigabyte beside it. A song is held several times over once it plays (song, snapshot,
        undo), so a file beyond this could not be worked with anyway; real songs stay far below. */
    static constexpr std::uint64_t defaultBytes = std::uint64_t (1536) << 20;

    /** Of it, at most 128 MiB for everything but sample audio. The largest real layouts (256
        patterns of 256 rows across all 128 note columns, 256 instruments of full key maps) need
        about a quarter of that; a file of a few kilobytes that asks for millions of rows or empty
        samples is refused before any of them exists. */
    static constexpr std::uint64_t defaultStructureBytes = std::uint64_t (128) << 20;

    LoadBudget() noexcept = default;
    LoadBudget (std::uint64_t totalBytes, std::uint64_t structureBytes) noexcept
        : total (totalBytes), structureTotal (std::min (structureBytes, totalBytes)) {}

    /** Books `count` records of `bytesEach` of the song's structure; false, booking nothing, when
        they do not fit. */
    bool takeStructure (std::uint64_t count, std::uint64_t bytesEach) noexcept
    {
        if (bytesEach != 0 && count > (structureTotal - structureUsed) / bytesEach)
            return refuse (structureTotal);
        if (! take (count * bytesEach))
            return false;
        structureUsed += count * bytesEach;
        return true;
    }

    /** True when `bytes` more would still fit; a false answer counts as a refusal. */
    bool allows (std::uint64_t bytes) noexcept { return bytes <= total - used || refuse (total); }

    /** Records that something (audio whose size shows only while it decodes) did not fit. */
    void refuseAudio() noexcept { refuse (total); }

    /** Books decoded sample audio; false, booking nothing, when it does not fit. */
    bool takeAudio (std::uint64_t bytes) noexcept { return take (bytes); }

    /** What may still be booked in all. */
    std::uint64_t bytesLeft() const noexcept { return total - used; }
    std::uint64_t bytesUsed() const noexcept { return used; }

    /** The limits it was made with: in all, and for everything but sample audio. */
    std::uint64_t limit() const noexcept { return total; }
    std::uint64_t structureLimit() const noexcept { return structureTotal; }

    /** The sentence for the user when a booking failed: `what` ("The song") is too large. */
    juce::String refusal (const juce::String& what) const
    {
        return what + " is too large to load: it would need more than "
             + juce::String ((juce::int64) (refusedAt >> 20)) + " MB.";
    }

private:
    std::uint64_t total = defaultBytes;
    std::uint64_t structureTotal = defaultStructureBytes;
    std::uint64_t used = 0;
    std::uint64_t structureUsed = 0;
    std::uint64_t refusedAt = 0;

    bool take (std::uint64_t bytes) noexcept
    {
        if (bytes > total - used)
            return refuse (total);
        used += bytes;
        return true;
    }

    bool refuse (std::uint64_t limit) noexcept
    {
        refusedAt = limit;
        return false;
    }
};

/** What the model's records cost on the heap, allocator overhead included (a 16-byte granule and
    an 8-byte header per allocation). Close enough to keep the budget honest, never below. */
namespace loadcost
{
    constexpr std::uint64_t heap (std::uint64_t bytes) noexcept { return bytes == 0 ? 0 : ((bytes + 8 + 15) / 16) * 16; }
    constexpr std::uint64_t text (std::uint64_t characters) noexcept { return characters < 16 ? 0 : heap (characters + 1); }

    constexpr std::uint64_t patternRow (int columns) noexcept
    {
        return sizeof (core::PatternRow) + heap ((std::uint64_t) std::max (0, columns) * sizeof (core::NoteColumn));
    }

    constexpr std::uint64_t pattern = sizeof (core::Pattern);
    constexpr std::uint64_t patternDescription = 64;   // what the song reader keeps of a pattern's entry until the tracks are known
    constexpr std::uint64_t bookmark = 96;   // a map node with its key and an empty label
    constexpr std::uint64_t track = sizeof (core::Track);
    constexpr std::uint64_t instrument = sizeof (core::Instrument);
    constexpr std::uint64_t sample = sizeof (core::Sample);
    constexpr std::uint64_t region = sizeof (core::KeyRegion);
    constexpr std::uint64_t envelopePoint = sizeof (core::EnvelopePoint);
    constexpr std::uint64_t sequenceEntry = sizeof (std::int32_t);
} // namespace loadcost

} // namespace formats
