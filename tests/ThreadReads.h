// What a thread has read so far through the system's read calls, and memory of the system's own
// whose pages show which of them anything looked at: counts of the work a reader did with a file
// or a buffer, which no slower build and no busy machine changes, unlike the time it took.
#pragma once

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace testing_support
{

/** The bytes the calling thread has read through read calls (files, pipes, devices) and how many
    such calls it made, from /proc: the difference of two makes what a reader read between them,
    without the reads that took the first one. */
struct ThreadReads
{
    std::int64_t bytes = 0, calls = 0;

    static ThreadReads now()
    {
        ThreadReads reads;
        const int io = open ("/proc/thread-self/io", O_RDONLY | O_CLOEXEC);
        if (io < 0)
            return reads;
        char text[4096];
        std::size_t length = 0;
        for (ssize_t got = 1; got > 0 && length < sizeof (text) - 1; length += (std::size_t) std::max<ssize_t> (got, 0))
        {
            got = read (io, text + length, sizeof (text) - 1 - length);
            ++reads.ownCalls;
            reads.ownBytes += std::max<ssize_t> (got, 0);
        }
        close (io);
        text[length] = 0;

        // The figures are made as the first read asks for them, before any of these reads count.
        std::istringstream fields (text);
        std::string key;
        std::int64_t value = 0;
        while (fields >> key >> value)
        {
            if (key == "rchar:")
                reads.bytes = value;
            else if (key == "syscr:")
                reads.calls = value;
        }
        return reads;
    }

    ThreadReads operator- (const ThreadReads& earlier) const
    {
        return { bytes - earlier.bytes - earlier.ownBytes, calls - earlier.calls - earlier.ownCalls };
    }

private:
    ThreadReads (std::int64_t b, std::int64_t c) : bytes (b), calls (c) {}
    ThreadReads() = default;

    std::int64_t ownBytes = 0, ownCalls = 0;
};

/** Zeroed memory mapped from the system for a buffer handed to a reader (a host's state chunk):
    no page of it is in memory until something reads or writes it, so the pages in memory afterwards
    are those that were looked at. */
class MappedBuffer
{
public:
    explicit MappedBuffer (std::size_t bytes) : size (bytes)
    {
        auto* mapped = mmap (nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        data = mapped == MAP_FAILED ? nullptr : static_cast<char*> (mapped);
    }

    ~MappedBuffer()
    {
        if (data != nullptr)
            munmap (data, size);
    }

    MappedBuffer (const MappedBuffer&) = delete;
    MappedBuffer& operator= (const MappedBuffer&) = delete;

    /** The bytes of the pages that were read or written since the buffer was made. */
    std::int64_t bytesLookedAt() const
    {
        const auto page = (std::size_t) sysconf (_SC_PAGESIZE);
        std::vector<unsigned char> resident ((size + page - 1) / page);
        if (data == nullptr || mincore (data, size, resident.data()) != 0)
            return -1;
        std::int64_t pages = 0;
        for (auto r : resident)
            pages += r & 1;
        return pages * (std::int64_t) page;
    }

    char* data = nullptr;
    const std::size_t size;
};

} // namespace testing_support
