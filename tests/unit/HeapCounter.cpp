// The global operator new and delete of the test program: plain malloc and free, counted on a
// thread while it has counting switched on (HeapCounter.h).
#include "HeapCounter.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace
{
// Each thread has its own switch, so allocations made by other threads while a test counts are
// left out. The two totals below are shared between threads and therefore atomic.
thread_local bool countingHere = false;
std::atomic<int> allocationCount { 0 };
std::atomic<int> freeCount { 0 };

void* allocate (std::size_t size, std::size_t alignment = 0)
{
    // Counted before the attempt, so a request that then fails still adds one.
    if (countingHere)
        ++allocationCount;

    void* p = nullptr;
    // malloc already aligns for std::max_align_t, so only stricter requests need posix_memalign.
    // Where that alignment is 16, a request for 32 goes there, while 16 or the default 0 goes to
    // malloc.
    if (alignment > alignof (std::max_align_t))
    {
        // A zero size becomes one byte because operator new must return a non-null pointer even
        // for an empty request, and malloc (0) may return null. After a failure p is set back to
        // null, which callers read as out of memory.
        if (posix_memalign (&p, alignment, size == 0 ? 1 : size) != 0)
            p = nullptr;
    }
    else
    {
        p = std::malloc (size == 0 ? 1 : size);
    }
    return p;
}

void release (void* p) noexcept
{
    // Deleting null is legal and does nothing, so it must not add to the frees.
    if (p == nullptr)
        return;
    if (countingHere)
        ++freeCount;
    // free accepts blocks from posix_memalign as well as malloc, which lets the aligned and plain
    // deletes share this path.
    std::free (p);
}

void* allocateOrThrow (std::size_t size, std::size_t alignment = 0)
{
    if (auto* p = allocate (size, alignment))
        return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new (std::size_t n) { return allocateOrThrow (n); }
void* operator new[] (std::size_t n) { return allocateOrThrow (n); }
// The nothrow forms report failure as null. They call allocate directly, since an exception
// leaving a noexcept function would end the program.
void* operator new (std::size_t n, const std::nothrow_t&) noexcept { return allocate (n); }
void* operator new[] (std::size_t n, const std::nothrow_t&) noexcept { return allocate (n); }
void* operator new (std::size_t n, std::align_val_t a) { return allocateOrThrow (n, (std::size_t) a); }
void* operator new[] (std::size_t n, std::align_val_t a) { return allocateOrThrow (n, (std::size_t) a); }
void* operator new (std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept { return allocate (n, (std::size_t) a); }
void* operator new[] (std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept { return allocate (n, (std::size_t) a); }
void operator delete (void* p) noexcept { release (p); }
void operator delete[] (void* p) noexcept { release (p); }
void operator delete (void* p, std::size_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t) noexcept { release (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { release (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { release (p); }
void operator delete (void* p, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { release (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { release (p); }
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept { release (p); }
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept { release (p); }

namespace heapcount
{
// The switch belongs to the constructing thread, so the object must be destroyed on that same
// thread. Totals carry over from one scope to the next until reset().
ScopedCounting::ScopedCounting() { countingHere = true; }
ScopedCounting::~ScopedCounting() { countingHere = false; }
int allocations() { return allocationCount.load(); }
int frees() { return freeCount.load(); }
void reset() { allocationCount = 0; freeCount = 0; }
} // namespace heapcount
