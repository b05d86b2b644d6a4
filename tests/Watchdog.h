// Ends the test program when a scope has not ended within its time: a read that loops or waits for
// ever (on a damaged entry, on a pipe nobody writes into) would otherwise hold the whole run, as it
// would hold a host or the window. Also measures the processor time the scope took.
#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>

#include <time.h>

namespace testing_support
{
class Watchdog
{
public:
    explicit Watchdog (std::chrono::seconds bound = std::chrono::seconds (60), const char* what = "the test")
        : thread ([this, bound, what]
        {
            if (finished.get_future().wait_for (bound) == std::future_status::ready)
                return;
            std::fprintf (stderr, "%s did not end within %d seconds.\n", what, (int) bound.count());
            std::fflush (stdout);
            std::fflush (stderr);
            std::_Exit (1);
        })
    {
    }

    ~Watchdog()
    {
        finished.set_value();
        thread.join();
    }

    Watchdog (const Watchdog&) = delete;
    Watchdog& operator= (const Watchdog&) = delete;

private:
    std::promise<void> finished;
    std::thread thread;
};

/** The processor time this thread has taken, in milliseconds: a loaded machine stretches the wall
    clock of a read, not the work it does. */
inline double threadCpuMilliseconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec * 1000.0 + (double) now.tv_nsec / 1.0e6;
}

/** Runs `work` on this thread under a watchdog and gives the processor time it took. */
template <typename Work>
double cpuMillisecondsOf (Work&& work, const char* what = "a read")
{
    Watchdog watchdog (std::chrono::seconds (60), what);
    const auto start = threadCpuMilliseconds();
    work();
    return threadCpuMilliseconds() - start;
}
} // namespace testing_support
