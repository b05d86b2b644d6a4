// What a read running in the background is told and tells: whether it should stop, and how much of
// its file it has read. The background load sets a watch up for its own thread while the readers
// run there; the readers ask it between entries and inside their long decode loops. A read on any
// other thread (the host restoring its project, a test) has no watch: it never stops early.
#pragma once

#include <atomic>

namespace formats
{

class LoadWatch
{
public:
    /** Asks the read watched by this to stop at its next check. Any thread. */
    void cancel() noexcept { cancelled.store (true, std::memory_order_relaxed); }
    bool wasCancelled() const noexcept { return cancelled.load (std::memory_order_relaxed); }

    /** The share of its file the read has seen, 0 to 1, or below 0 while no reader has said. */
    float getProgress() const noexcept { return progress.load (std::memory_order_relaxed); }
    void setProgress (float share) noexcept { progress.store (share, std::memory_order_relaxed); }

    /** Makes the watch that of the calling thread while it lasts. */
    class Scope
    {
    public:
        explicit Scope (LoadWatch& watch) noexcept;
        ~Scope();
        Scope (const Scope&) = delete;
        Scope& operator= (const Scope&) = delete;

    private:
        LoadWatch* previous;
    };

private:
    std::atomic<bool> cancelled { false };
    std::atomic<float> progress { -1.0f };
};

/** The watch of the calling thread, or null. */
LoadWatch* currentLoadWatch() noexcept;

/** True when the read running on this thread was asked to stop. A reader that finds it so gives up
    as though the file had failed, saying loadCancelledMessage; what it read is thrown away. */
inline bool loadCancelled() noexcept
{
    const auto* watch = currentLoadWatch();
    return watch != nullptr && watch->wasCancelled();
}

/** What a read that was asked to stop says of itself. */
inline constexpr const char* loadCancelledMessage = "The load was cancelled.";

} // namespace formats
