/*
 * Keeps the current watch per thread, set and restored by nestable scopes.
 */
#include "formats/LoadWatch.h"

namespace formats
{
namespace
{
thread_local LoadWatch* watchOfThisThread = nullptr;
}

LoadWatch::Scope::Scope (LoadWatch& watch) noexcept : previous (watchOfThisThread)
{
    watchOfThisThread = &watch;
}

LoadWatch::Scope::~Scope()
{
    // Scopes must end innermost first, on their own thread; the outermost restores null.
    watchOfThisThread = previous;
}

LoadWatch* currentLoadWatch() noexcept
{
    return watchOfThisThread;
}

} // namespace formats
