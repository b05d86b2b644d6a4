// A gate the editor's background jobs wait at before their work, for tests that must see what the
// window does while a job runs however fast or slow the machine is.
#pragma once

#include "formats/LoadWatch.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace testing_support
{
/** Holds the work of the editor's jobs on their own threads while it is shut: a save or a read
    started then runs, its pill up, but writes or reads nothing until the gate opens, so what the
    window does meanwhile is seen however fast or slow the machine is. A job cancelled meanwhile
    goes through. */
class WorkGate
{
public:
    void shut()
    {
        const std::scoped_lock lock (mutex);
        isOpen = false;
        passes = 0;
    }

    void open()
    {
        {
            const std::scoped_lock lock (mutex);
            isOpen = true;
        }
        opened.notify_all();
    }

    /** Lets the next `count` jobs through while the gate stays shut for those after them. */
    void letThrough (int count)
    {
        {
            const std::scoped_lock lock (mutex);
            passes += count;
        }
        opened.notify_all();
    }

    /** What the loader's jobs call before their work. */
    void hold (const formats::LoadWatch& watch)
    {
        std::unique_lock lock (mutex);
        // A cancel says nothing to the gate: the job looks at it now and then.
        while (! isOpen && passes == 0 && ! watch.wasCancelled())
            opened.wait_for (lock, std::chrono::milliseconds (5));
        if (! isOpen && passes > 0 && ! watch.wasCancelled())
            --passes;
    }

private:
    std::mutex mutex;
    std::condition_variable opened;
    bool isOpen = true;
    int passes = 0;
};
} // namespace testing_support
