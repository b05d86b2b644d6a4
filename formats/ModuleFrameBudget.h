// The cap on sample frames one module import may allocate in total, and the decoded sample bodies
// it shares. Each importer keeps one of each on its stack; they stop hostile files whose sample
// headers all point at the same large body.
#pragma once

#include "model/SampleFrames.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <tuple>

/** Frames handed out so far against a fixed allowance. No genuine module comes near the default
    (half a gigabyte of float frames); a file that would pass it is refused by its importer. */
struct ModuleFrameBudget
{
    static constexpr std::uint64_t defaultFrames = std::uint64_t (1) << 27;

    std::uint64_t remaining = defaultFrames;

    ModuleFrameBudget() noexcept = default;

    /** The frames a file of `fileBytes` can really hold when its densest sample storage makes
        `framesPerByte` frames of each byte, `copies` times over for the forms a body's audio may
        take (a volume baked into it); never more than the default. Bodies do not overlap in a
        genuine file, so its audio stays within this; a file whose headers name the same bytes
        again and again gets no more audio than its bytes hold. */
    ModuleFrameBudget (std::uint64_t fileBytes, std::uint64_t framesPerByte, std::uint64_t copies = 1) noexcept
        : remaining (std::min (defaultFrames, fileBytes * framesPerByte * copies)) {}

    /** Books `frames`; false (and nothing booked) when they do not fit in what is left. */
    bool take (std::uint64_t frames) noexcept
    {
        if (frames > remaining)
            return false;
        remaining -= frames;
        return true;
    }
};

/** The audio decoded from each sample body of a module, by where the body lies, how long it is
    and how it is stored (and what volume was baked into it): headers naming the same body get the
    same buffer, decoded once. */
class ModuleSampleBodies
{
public:
    struct Key
    {
        std::uint64_t offset = 0, length = 0;
        std::uint32_t storage = 0;      // the format's own flags that change the decoding
        std::uint32_t variant = 0;      // anything applied after decoding (a gain's bits)

        bool operator< (const Key& other) const noexcept
        {
            return std::tie (offset, length, storage, variant) < std::tie (other.offset, other.length, other.storage, other.variant);
        }
    };

    /** The audio decoded before for the key, or null. */
    const core::SampleFrames* find (const Key& key) const
    {
        const auto found = decoded.find (key);
        return found != decoded.end() ? &found->second : nullptr;
    }

    /** Keeps the decoded audio (sharing its buffer) for the headers still to come. */
    void keep (const Key& key, const core::SampleFrames& frames) { decoded.emplace (key, frames); }

    /** Lets go of every buffer, so that what the samples hold is theirs alone again. */
    void clear() noexcept { decoded.clear(); }

private:
    std::map<Key, core::SampleFrames> decoded;
};
