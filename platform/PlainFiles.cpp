#include "platform/PlainFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform
{
namespace
{
    FileIdentity identityFrom (const struct stat& info)
    {
        return { (std::uint64_t) info.st_dev, (std::uint64_t) info.st_ino, (std::uint64_t) info.st_size,
                 (std::int64_t) info.st_mtim.tv_sec * 1000000000 + (std::int64_t) info.st_mtim.tv_nsec };
    }

    /** Opens a name for reading or writing as itself: a link is refused (O_NOFOLLOW) and a pipe or
        device is never waited on (O_NONBLOCK); what opened is kept only when it is a regular file. */
    int openPlain (const juce::File& file, int flags)
    {
        const int fd = ::open (file.getFullPathName().toRawUTF8(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
        if (fd < 0)
            return -1;
        struct stat info {};
        if (::fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode))
        {
            ::close (fd);
            errno = EINVAL;
            return -1;
        }
        return fd;
    }

    /** Puts `from` at `to` only where no file stands yet. */
    bool placeWhereNone (const char* from, const char* to)
    {
        if (::renameat2 (AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
            return true;
        if (errno != EINVAL && errno != ENOSYS)
            return false;
        // A file system without that renaming: a second name made where none stands, the first dropped.
        if (::link (from, to) != 0)
            return false;
        ::unlink (from);
        return true;
    }
} // namespace

bool isPlainFile (const juce::File& file)
{
    struct stat info {};
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}

std::optional<juce::MemoryBlock> readSmallPlainFile (const juce::File& file, std::size_t maxBytes)
{
    const int fd = openPlain (file, O_RDONLY);
    if (fd < 0)
        return std::nullopt;

    juce::MemoryBlock bytes (maxBytes + 1);
    std::size_t got = 0;
    while (got <= maxBytes)
    {
        const auto n = ::read (fd, static_cast<char*> (bytes.getData()) + got, maxBytes + 1 - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += (std::size_t) n;
    }
    ::close (fd);
    if (got > maxBytes)
        return std::nullopt;
    bytes.setSize (got);
    return bytes;
}

juce::String writePlainFile (const juce::File& file, const void* bytes, std::size_t size)
{
    const int fd = openPlain (file, O_WRONLY | O_CREAT | O_TRUNC);
    if (fd < 0)
        return std::strerror (errno);

    juce::String why;
    std::size_t done = 0;
    while (done < size)
    {
        const auto n = ::write (fd, static_cast<const char*> (bytes) + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            why = std::strerror (n < 0 ? errno : EIO);
            break;
        }
        done += (std::size_t) n;
    }
    if (why.isEmpty() && ::fsync (fd) != 0)
        why = std::strerror (errno);
    if (::close (fd) != 0 && why.isEmpty())
        why = std::strerror (errno);
    return why;
}

std::optional<FileIdentity> identityOf (const juce::File& file)
{
    struct stat info {};
    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return std::nullopt;
    return identityFrom (info);
}

Replacement replaceIfUnchanged (const juce::File& replacement, const juce::File& target,
                                const std::optional<FileIdentity>& expected, std::optional<FileIdentity>& placed)
{
    const auto from = replacement.getFullPathName().toStdString();
    const auto to = target.getFullPathName().toStdString();

    // Another program may put a new file in place between the looks below: each time it did, the
    // look is made again at the file now there.
    for (int look = 0; look < 100; ++look)
    {
        const int held = ::open (to.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (held < 0)
        {
            if (errno != ENOENT)
                return Replacement::failed;
            const auto ours = identityOf (replacement);
            if (placeWhereNone (from.c_str(), to.c_str()))
            {
                placed = ours;
                return Replacement::done;
            }
            if (errno == EEXIST)
                continue;
            return Replacement::failed;
        }

        while (::flock (held, LOCK_EX) != 0)
            if (errno != EINTR)
            {
                ::close (held);
                return Replacement::failed;
            }

        struct stat locked {}, named {};
        if (::fstat (held, &locked) != 0)
        {
            ::close (held);
            return Replacement::failed;
        }
        if (::stat (to.c_str(), &named) != 0 || named.st_dev != locked.st_dev || named.st_ino != locked.st_ino)
        {
            // Replaced while this waited for the lock.
            ::close (held);
            continue;
        }
        if (! expected.has_value() || identityFrom (locked) != *expected)
        {
            placed = identityFrom (locked);
            ::close (held);
            return Replacement::changedMeanwhile;
        }

        const auto ours = identityOf (replacement);
        const bool renamed = ::rename (from.c_str(), to.c_str()) == 0;
        if (renamed)
            placed = ours;
        ::close (held);
        return renamed ? Replacement::done : Replacement::failed;
    }
    return Replacement::failed;
}
} // namespace platform
