// Counts the heap memory one thread holds while a scope is open, and can make its allocations fail
// beyond a ceiling: the test binary routes malloc and its family through tests/unit/AllocationCounter.cpp.
#pragma once

#include <cstddef>
#include <cstdint>

namespace alloccount
{

/** False in a sanitizer build, which keeps the sanitizer's own allocator: nothing is counted or
    refused there, so a test of a memory ceiling has nothing to stand on. */
#if defined (__SANITIZE_THREAD__) || defined (__SANITIZE_ADDRESS__)
constexpr bool countsHere = false;
#else
constexpr bool countsHere = true;
#endif

/** While alive, counts every block this thread takes from or gives back to the heap (bytes as the
    allocator sizes them). With a ceiling, an allocation that would raise the bytes held since the
    scope began above it fails as the heap does when memory runs out. Scopes do not nest. */
class Scope
{
public:
    explicit Scope (std::size_t failAboveBytes = 0) noexcept;
    ~Scope();

    /** The most bytes held at once since the scope began (frees of older blocks count against it). */
    std::int64_t peakBytes() const noexcept;

    /** The bytes this thread holds now beyond what it held when the scope began: below zero
        when it freed more than it took. */
    std::int64_t heldBytes() const noexcept;

    /** How many allocations the ceiling turned down. */
    std::int64_t refusals() const noexcept;

    /** How many blocks this thread took from the heap, and gave back, since the scope began. */
    std::int64_t allocations() const noexcept;
    std::int64_t frees() const noexcept;

    Scope (const Scope&) = delete;
    Scope& operator= (const Scope&) = delete;
};

} // namespace alloccount
