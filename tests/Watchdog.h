// Ends the test program when a scope has not ended within its time: a read that loops or waits for
// ever (on a damaged entry, on a pipe nobody writes into) would otherwise hold the whole run, as it
// would hold a host or the window.
#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>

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

} // namespace testing_support
