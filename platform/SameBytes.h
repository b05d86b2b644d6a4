// Whether two runs of bytes hold the same bytes, for every comparison of blocks the program makes.
// An empty run may have no address at all (an empty juce::MemoryBlock's data is null), and
// memcmp must never be handed a null pointer, not even for no bytes: the framework's
// MemoryBlock::operator== and matches() do hand it one, so they are not used.
#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstring>

namespace platform
{
inline bool sameBytes (const void* a, std::size_t aSize, const void* b, std::size_t bSize) noexcept
{
    return aSize == bSize && (aSize == 0 || std::memcmp (a, b, aSize) == 0);
}

inline bool sameBytes (const juce::MemoryBlock& a, const juce::MemoryBlock& b) noexcept
{
    return sameBytes (a.getData(), a.getSize(), b.getData(), b.getSize());
}
} // namespace platform
