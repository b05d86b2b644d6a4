// The cap on sample frames one module import may allocate in total. Each importer keeps one on its
// stack; it stops hostile files whose sample headers all point at the same large body.
#pragma once

#include <cstdint>

/** Frames handed out so far against a fixed allowance. No genuine module comes near the default
    (half a gigabyte of float frames); a file that would pass it is refused by its importer. */
struct ModuleFrameBudget
{
    static constexpr std::uint64_t defaultFrames = std::uint64_t (1) << 27;

    std::uint64_t remaining = defaultFrames;

    /** Books `frames`; false (and nothing booked) when they do not fit in what is left. */
    bool take (std::uint64_t frames) noexcept
    {
        if (frames > remaining)
            return false;
        remaining -= frames;
        return true;
    }
};
