// The process's peak resident memory over one measured load, read from /proc, for the load
// benchmarks. A meter per load; nothing is kept between them.
#pragma once

#include <malloc.h>

#include <fstream>
#include <string>

namespace bench
{

/** Resident bytes now ("VmRSS") or at most since the last reset ("VmHWM"), from /proc. */
inline double residentBytes (const char* key)
{
    std::ifstream status ("/proc/self/status");
    std::string line;
    while (std::getline (status, line))
        if (line.rfind (key, 0) == 0)
            return std::stod (line.substr (std::string (key).size() + 1)) * 1024.0;
    return 0.0;
}

/** Starts a new peak: the kernel's high-water mark goes back to what is resident now. */
inline void resetPeak()
{
    std::ofstream ("/proc/self/clear_refs") << "5";
}

/** The peak resident size during a run, above what was resident before it. What an earlier run
    freed is handed back to the system first, so that a run cannot hide in pages kept for reuse. */
struct PeakMeter
{
    PeakMeter() { malloc_trim (0); resetPeak(); before = residentBytes ("VmRSS:"); }
    double grownBytes() const { return residentBytes ("VmHWM:") - before; }
    double before = 0.0;
};

} // namespace bench
