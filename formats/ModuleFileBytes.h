// A module file read whole into memory for its importer, which hands back the pages of sample data
// it has decoded and gets them read again should a later read need them. Owned by the file import.
#pragma once

#include "formats/ModuleByteReader.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>
#include <vector>

class ModuleFileBytes
{
public:
    /** Reads the whole of a file that the file gate opened (and bounded); false when it reads
        short. The stream is kept to read released pages again. */
    bool load (std::unique_ptr<juce::FileInputStream> opened);

    /** A reader over the bytes that releases and restores through this object. */
    ModuleByteReader reader() { return ModuleByteReader (block.get(), size, this); }

    /** Gives the memory of the whole pages within the range back to the system. Their bytes read
        as zeros until restore() reads them from the file again. */
    void release (std::uint64_t offset, std::uint64_t length) noexcept;

    /** Reads the released pages within the range from the file again. A failed read is kept:
        hasLostBytes() then says the import saw bytes that are not the file's. */
    void restore (std::uint64_t offset, std::uint64_t length) noexcept;

    bool hasLostBytes() const noexcept { return lost; }

private:
    std::unique_ptr<juce::FileInputStream> input;
    juce::HeapBlock<std::uint8_t, true> block;   // throws when memory runs out
    std::uint64_t size = 0;

    // Page k of `released` spans [firstPage + k * pageSize, + pageSize) of the block; the bytes
    // before the first whole page and after the last are never released.
    std::uint64_t pageSize = 0, firstPage = 0;
    std::vector<bool> released;
    std::uint64_t releasedCount = 0, lowestReleased = 0, highestReleased = 0;
    bool lost = false;

    /** The pages lying wholly (`whole`) or partly within the range, as [first, end). */
    std::pair<std::uint64_t, std::uint64_t> pagesOf (std::uint64_t offset, std::uint64_t length, bool whole) const noexcept;
};
