// The test binary's own malloc family: each call goes to the C library's allocator, and while an
// alloccount::Scope is open on the calling thread the bytes are counted (and may be refused).
#include "AllocationCounter.h"

#include <cerrno>
#include <cstring>
#include <malloc.h>

extern "C"
{
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);
void __libc_free (void*);
}

namespace
{
// Plain data in the executable's own thread-local block: reading it never allocates.
struct Counter
{
    bool armed = false;
    std::int64_t held = 0;
    std::int64_t peak = 0;
    std::int64_t ceiling = 0;
    std::int64_t refused = 0;
    std::int64_t allocations = 0;
    std::int64_t frees = 0;
};

thread_local Counter counter;

// Only the counting allocator below calls these: a sanitizer build leaves them unused.
[[maybe_unused]] bool refuses (std::size_t bytes, std::size_t releasing = 0) noexcept
{
    if (! counter.armed || counter.ceiling <= 0)
        return false;
    if (counter.held - (std::int64_t) releasing + (std::int64_t) bytes <= counter.ceiling)
        return false;
    ++counter.refused;
    return true;
}

[[maybe_unused]] void add (void* block) noexcept
{
    if (counter.armed && block != nullptr)
    {
        ++counter.allocations;
        counter.held += (std::int64_t) malloc_usable_size (block);
        if (counter.held > counter.peak)
            counter.peak = counter.held;
    }
}

[[maybe_unused]] void remove (void* block) noexcept
{
    if (counter.armed && block != nullptr)
    {
        ++counter.frees;
        counter.held -= (std::int64_t) malloc_usable_size (block);
    }
}
} // namespace

// A sanitizer build keeps the sanitizer's own allocator: nothing is counted or refused there.
#if ! defined (__SANITIZE_THREAD__) && ! defined (__SANITIZE_ADDRESS__)
extern "C"
{
void* malloc (std::size_t bytes)
{
    if (refuses (bytes))
    {
        errno = ENOMEM;
        return nullptr;
    }
    auto* block = __libc_malloc (bytes);
    add (block);
    return block;
}

void* calloc (std::size_t count, std::size_t size)
{
    if (size != 0 && count > (std::size_t) -1 / size)
        return __libc_calloc (count, size);   // the library reports the overflow
    if (refuses (count * size))
    {
        errno = ENOMEM;
        return nullptr;
    }
    auto* block = __libc_calloc (count, size);
    add (block);
    return block;
}

void* realloc (void* old, std::size_t bytes)
{
    const auto oldSize = old != nullptr ? malloc_usable_size (old) : 0;
    if (bytes != 0 && refuses (bytes, oldSize))
    {
        errno = ENOMEM;
        return nullptr;
    }
    remove (old);
    auto* block = __libc_realloc (old, bytes);
    if (block == nullptr && bytes != 0 && old != nullptr)
        add (old);   // the old block stays when growing fails
    add (block);
    return block;
}

void free (void* block)
{
    remove (block);
    __libc_free (block);
}
}
#endif

namespace alloccount
{
Scope::Scope (std::size_t failAboveBytes) noexcept
{
    counter = {};
    counter.ceiling = (std::int64_t) failAboveBytes;
    counter.armed = true;
}

Scope::~Scope()
{
    counter.armed = false;
}

std::int64_t Scope::peakBytes() const noexcept { return counter.peak; }
std::int64_t Scope::heldBytes() const noexcept { return counter.held; }
std::int64_t Scope::refusals() const noexcept { return counter.refused; }
std::int64_t Scope::allocations() const noexcept { return counter.allocations; }
std::int64_t Scope::frees() const noexcept { return counter.frees; }
} // namespace alloccount
