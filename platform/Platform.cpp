/*
 * Thin wrappers over sysconf, madvise, sigaction and the framework's clock and special folders;
 * they share no state, and only ignoreBrokenPipes() changes a setting of the whole process.
 */
#include "platform/Platform.h"

#include <csignal>
#include <sys/mman.h>
#include <unistd.h>

namespace platform
{
std::uint64_t getPhysicalMemoryBytes()
{
    const long pages = ::sysconf (_SC_PHYS_PAGES);
    const long pageSize = ::sysconf (_SC_PAGESIZE);
    // sysconf answers -1 for what it cannot tell; caught here, before the casts below would make a
    // huge unsigned number of it.
    if (pages <= 0 || pageSize <= 0)
        return 0;
    // Widened before multiplying, so that a 32-bit long cannot overflow: 2097152 pages of 4096
    // bytes make 8589934592.
    return (std::uint64_t) pages * (std::uint64_t) pageSize;
}

std::size_t getMemoryPageSize()
{
    const long pageSize = ::sysconf (_SC_PAGESIZE);
    return pageSize > 0 ? (std::size_t) pageSize : 4096;
}

bool discardMemoryPages (void* start, std::size_t bytes)
{
    // An empty block succeeds without a system call, whatever its address. The zeros read
    // afterwards hold for private anonymous memory; a private file mapping would show the file's
    // bytes again.
    return bytes == 0 || ::madvise (start, bytes, MADV_DONTNEED) == 0;
}

std::uint32_t getMillisecondCounter()
{
    return juce::Time::getMillisecondCounter();
}

juce::File getUserDataFolder (const juce::String& subFolder)
{
    auto base = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    if (subFolder.isEmpty())
        return base;
    auto folder = base.getChildFile (subFolder);
    folder.createDirectory();
    return folder;
}

juce::File getTempFolder()
{
    return juce::File::getSpecialLocation (juce::File::tempDirectory);
}

juce::File getUserMusicFolder()
{
    return juce::File::getSpecialLocation (juce::File::userMusicDirectory);
}

juce::File getUserDocumentsFolder()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
}

juce::File getUserHomeFolder()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

void ignoreBrokenPipes()
{
    // Ignored rather than handled: the disposition is the process's, so it holds on the threads the
    // framework and the sound libraries start, and every such write reports EPIPE to its caller.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset (&ignore.sa_mask);
    ::sigaction (SIGPIPE, &ignore, nullptr);
}
} // namespace platform
