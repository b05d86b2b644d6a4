/*
 * Handed-over objects queue up under one mutex until a worker thread takes the whole queue at once
 * and destroys it. The wake condition rouses the worker, and done rouses callers waiting for the
 * queue to drain.
 */
#include "model/BackgroundRelease.h"

namespace core
{

BackgroundRelease::BackgroundRelease() : thread ([this] { run(); }) {}

BackgroundRelease::~BackgroundRelease()
{
    {
        const std::lock_guard<std::mutex> hold (lock);
        stopping = true;
    }
    wake.notify_one();
    thread.join();
}

void BackgroundRelease::hand (std::unique_ptr<Held> held)
{
    {
        const std::lock_guard<std::mutex> hold (lock);
        queue.push_back (std::move (held));
    }
    wake.notify_one();
}

void BackgroundRelease::waitUntilFreed()
{
    std::unique_lock<std::mutex> hold (lock);
    done.wait (hold, [this] { return queue.empty() && ! freeing; });
}

void BackgroundRelease::run()
{
    std::unique_lock<std::mutex> hold (lock);
    for (;;)
    {
        wake.wait (hold, [this] { return stopping || ! queue.empty(); });
        // Tested instead of stopping, so a stop request with objects still queued frees them
        // before the thread returns.
        if (queue.empty())
            return;

        // Freed outside the lock, so that a hand-over never waits for a free.
        auto batch = std::move (queue);
        queue.clear();
        // The queue is already empty here, so without this flag waitUntilFreed would return while
        // the batch is still being destroyed.
        freeing = true;
        hold.unlock();
        batch.clear();
        hold.lock();
        freeing = false;
        done.notify_all();
    }
}

} // namespace core
