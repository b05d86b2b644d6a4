/*
 * Loads a module file into one heap block and lets the importer give decoded stretches back to the
 * system page by page. Release marks whole pages in a bitmap once the platform has discarded them,
 * and restore reads marked pages again from the stream that load kept open. Both get their page
 * ranges from pagesOf. The ModuleByteReader methods at the end forward to the same object and do
 * nothing for a reader without a file.
 */
#include "formats/ModuleFileBytes.h"

#include "platform/Platform.h"

#include <algorithm>

bool ModuleFileBytes::load (std::unique_ptr<juce::FileInputStream> opened)
{
    input = std::move (opened);
    const auto length = input != nullptr ? input->getTotalLength() : -1;
    if (length < 0)
        return false;

    // Sized once, read once: no growing block whose copies the import would hold besides.
    size = (std::uint64_t) length;
    // At least one byte is allocated, so an empty file still loads with a valid block and no
    // pages.
    block.malloc ((size_t) std::max<std::uint64_t> (size, 1));
    if (size > 0 && input->read (block.get(), (int) size) != (int) size)
        return false;

    pageSize = platform::getMemoryPageSize();
    const auto start = (std::uint64_t) reinterpret_cast<std::uintptr_t> (block.get());
    // The outer modulo gives 0 for a block that already starts on a page boundary.
    firstPage = (pageSize - start % pageSize) % pageSize;
    released.assign (size > firstPage ? (size_t) ((size - firstPage) / pageSize) : 0, false);
    return true;
}

std::pair<std::uint64_t, std::uint64_t> ModuleFileBytes::pagesOf (std::uint64_t offset, std::uint64_t length, bool whole) const noexcept
{
    const auto pages = (std::uint64_t) released.size();
    if (offset >= size || length == 0 || pageSize == 0)
        return { 0, 0 };

    // Clamping the length before adding keeps offset + length from wrapping around.
    const auto end = std::min (size, offset + std::min (length, size - offset));
    const auto from = std::max (offset, firstPage) - firstPage;
    const auto to = end > firstPage ? end - firstPage : 0;

    // With 4096-byte pages, firstPage 1000 and at least three pages, offset 3000 and length 10000
    // give from 2000 and to 12000: whole yields [1, 2), partly yields [0, 3).
    const auto first = whole ? (from + pageSize - 1) / pageSize : from / pageSize;
    const auto last = std::min (pages, whole ? to / pageSize : (to + pageSize - 1) / pageSize);
    // A range inside a single page rounds to a first above last; the minimum makes that an empty
    // range.
    return { std::min (first, last), last };
}

void ModuleFileBytes::release (std::uint64_t offset, std::uint64_t length) noexcept
{
    auto [first, end] = pagesOf (offset, length, true);

    // A body handed back slice by slice asks again for the pages before: only the new ones go.
    while (first < end && released[(size_t) first])
        ++first;

    // Pages are marked only after the discard succeeds; otherwise their bytes are still intact and
    // need no restoring.
    if (first == end || ! platform::discardMemoryPages (block.get() + firstPage + first * pageSize, (size_t) ((end - first) * pageSize)))
        return;

    for (auto k = first; k < end; ++k)
    {
        if (released[(size_t) k])
            continue;
        released[(size_t) k] = true;
        lowestReleased = releasedCount == 0 ? k : std::min (lowestReleased, k);
        highestReleased = releasedCount == 0 ? k : std::max (highestReleased, k);
        ++releasedCount;
    }
}

void ModuleFileBytes::restore (std::uint64_t offset, std::uint64_t length) noexcept
{
    if (releasedCount == 0)
        return;

    // Pages merely touched by the range count here, since a read needs every byte it covers. The
    // lowest and highest marks only narrow the search and may be wider than what is still
    // released.
    const auto [first, end] = pagesOf (offset, length, false);
    for (auto k = std::max (first, lowestReleased); k < end && k <= highestReleased; ++k)
    {
        if (! released[(size_t) k])
            continue;

        const auto at = firstPage + k * pageSize;
        auto* target = block.get() + at;
        if (! input->setPosition ((juce::int64) at) || input->read (target, (int) pageSize) != (int) pageSize)
            lost = true;

        // The mark is cleared even after a failed read, so the page is not tried again; lost stays
        // set and carries the failure.
        released[(size_t) k] = false;
        --releasedCount;
    }
}

//==============================================================================
void ModuleByteReader::release (std::uint64_t offset, std::uint64_t length) const noexcept
{
    if (file != nullptr)
        file->release (offset, length);
}

void ModuleByteReader::restore (std::uint64_t offset, std::uint64_t length) const noexcept
{
    if (file != nullptr)
        file->restore (offset, length);
}

bool ModuleByteReader::hasLostBytes() const noexcept
{
    return file != nullptr && file->hasLostBytes();
}
