// Counts heap operations (the global operator new and delete of the test program, defined in
// unit/HeapCounter.cpp) made on a thread while it has counting switched on.
#pragma once

namespace heapcount
{

/** Switches counting on for this thread while it lives. */
struct ScopedCounting
{
    ScopedCounting();
    ~ScopedCounting();
};

/** Allocations and frees counted since the last reset, on every thread that counted. */
int allocations();
int frees();
void reset();

} // namespace heapcount
