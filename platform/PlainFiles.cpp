/*
 * Reads, writes, maps and replaces files directly through Linux system calls. Opens made through
 * openPlain take only a regular file under its own name, while identities, marks and replacements
 * are taken from the file a link leads to. A replacement compares the identity and mark the caller
 * expects with those of the file now in place, under a lock on that open file, and then renames
 * the finished file over it. A ReservedNote claims its disk space at the start and holds a lock
 * while it lives, which isHeld can test through an open of its own.
 */
#include "platform/PlainFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform
{
namespace
{
    FileIdentity identityFrom (const struct stat& info)
    {
        // The time is folded into one count of nanoseconds: 2 s and 5 ns give 2000000005.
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
        // The type is asked of the descriptor, not the name, so the answer belongs to the file
        // that was opened even if the name changes meanwhile.
        struct stat info {};
        if (::fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode))
        {
            ::close (fd);
            // Set after the close, which may change errno itself; callers turn errno into the
            // message they return.
            errno = EINVAL;
            return -1;
        }
        return fd;
    }

    /** The file open at `fd` with the mark `markOf` finds in its first bytes. */
    MarkedFile markedFileAt (int fd, const MarkReader& markOf)
    {
        struct stat info {};
        if (::fstat (fd, &info) != 0)
            return {};
        MarkedFile found { identityFrom (info), {} };
        std::string head (std::min ((std::size_t) info.st_size, markSearchBytes), '\0');
        std::size_t got = 0;
        // A read may bring fewer bytes than asked, so the loop goes on from got. pread takes its
        // own offset and leaves the descriptor's position alone.
        while (got < head.size())
        {
            const auto n = ::pread (fd, head.data() + got, head.size() - got, (off_t) got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += (std::size_t) n;
        }
        // Cuts the unread tail, so that markOf is not shown filler zeros when the file shrank
        // after its size was taken.
        head.resize (got);
        if (markOf)
            found.mark = markOf (head);
        return found;
    }

    /** Locks the file open at `fd` for the look and the renaming. A file system that refuses locks
        (ENOLCK from a home on NFS without its lock service, EOPNOTSUPP, ENOSYS) leaves it unlocked:
        the lock guards two writers, it never decides whether the file is written. */
    void lockUnlessRefused (int fd)
    {
        // Only an interrupted call is repeated. Any other failure ends the loop without a lock,
        // and the caller carries on.
        while (lockFileCall (fd, LOCK_EX) != 0 && errno == EINTR)
        {
        }
    }

    /** Puts `from` at `to` only where no file stands yet. */
    bool placeWhereNone (const char* from, const char* to)
    {
        // The kernel tests for an existing file and renames in one step, so a file that appears in
        // between is not overwritten.
        if (::renameat2 (AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
            return true;
        // These two errors mean the flag or the call is not supported. Others, EEXIST among them,
        // stay in errno, which replaceIfUnchanged reads next.
        if (errno != EINVAL && errno != ENOSYS)
            return false;
        // A file system without that renaming: a second name made where none stands, the first dropped.
        if (::link (from, to) != 0)
            return false;
        ::unlink (from);
        return true;
    }
} // namespace

MappedFile::MappedFile (const juce::File& file)
{
    descriptor = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat info {};
    // An empty file is turned away because mmap refuses a length of 0. The address and length are
    // set only once the mapping exists; the descriptor is closed by the destructor either way.
    if (descriptor < 0 || ::fstat (descriptor, &info) != 0 || ! S_ISREG (info.st_mode) || info.st_size <= 0)
        return;
    void* mapped = ::mmap (nullptr, (std::size_t) info.st_size, PROT_READ, MAP_SHARED, descriptor, 0);
    if (mapped == MAP_FAILED)
        return;
    ::madvise (mapped, (std::size_t) info.st_size, MADV_SEQUENTIAL);
    address = static_cast<const char*> (mapped);
    length = (std::size_t) info.st_size;
}

MappedFile::~MappedFile()
{
    if (address != nullptr)
        ::munmap (const_cast<char*> (address), length);
    if (descriptor >= 0)
        ::close (descriptor);
}

// Asks the open descriptor, so it measures the mapped file even when its name now leads to
// another. Touching a mapped page past the end of a shortened file raises SIGBUS; a file that has
// grown still counts as whole.
bool MappedFile::stillWhole() const noexcept
{
    struct stat info {};
    return address != nullptr && ::fstat (descriptor, &info) == 0 && info.st_size >= 0 && (std::size_t) info.st_size >= length;
}

bool isPlainFile (const juce::File& file)
{
    struct stat info {};
    // lstat looks at the link itself, so a link is not plain whatever it points to.
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}

std::optional<juce::MemoryBlock> readSmallPlainFile (const juce::File& file, std::size_t maxBytes)
{
    const int fd = openPlain (file, O_RDONLY);
    if (fd < 0)
        return std::nullopt;

    // One byte more than allowed tells a full file from one too long: with a limit of 10, a file
    // of 10 bytes stops at 10, while a longer one reaches 11 and is refused.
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
    // O_TRUNC drops the old content as soon as the open succeeds, so after a later error the file
    // holds only what was written by then.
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
            // A write that returns 0 sets no errno, so EIO stands in for the reason.
            why = std::strerror (n < 0 ? errno : EIO);
            break;
        }
        done += (std::size_t) n;
    }
    if (why.isEmpty() && ::fsync (fd) != 0)
        why = std::strerror (errno);
    // The file is closed whatever happened before, but the first error is the one reported. Some
    // file systems report a failed write only here.
    if (::close (fd) != 0 && why.isEmpty())
        why = std::strerror (errno);
    return why;
}

bool createNewPlainFile (const juce::File& file)
{
    // O_EXCL makes the test for an existing name and the creation one step, so of two callers
    // racing for a name only one gets true.
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    ::close (fd);
    return true;
}

std::optional<FileIdentity> identityOf (const juce::File& file)
{
    struct stat info {};
    // stat follows links, so this is the identity of the file behind the name, unlike the test in
    // isPlainFile.
    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return std::nullopt;
    return identityFrom (info);
}

juce::File writeDestinationOf (const juce::File& target)
{
    auto destination = target;
    // A bound, for a loop of links.
    for (int hop = 0; hop < 40 && destination.isSymbolicLink(); ++hop)
    {
        std::error_code ec;
        const auto pointsTo = std::filesystem::read_symlink (std::filesystem::path (destination.getFullPathName().toStdString()), ec);
        if (ec)
            break;
        // A relative link is read from the folder that holds it: in folder a/b, a link to
        // ../c/song leads to a/c/song.
        destination = pointsTo.is_absolute()
                          ? juce::File (juce::String (pointsTo.string()))
                          : destination.getParentDirectory().getChildFile (juce::String (pointsTo.string()));
    }
    return destination;
}

MarkedFile markedFileOf (const juce::File& file, const MarkReader& markOf)
{
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {};
    const auto found = markedFileAt (fd, markOf);
    ::close (fd);
    return found;
}

bool isSameWrite (const MarkedFile& expected, const MarkedFile& found)
{
    // With no file in place there is nothing to overwrite, so this counts as unchanged. A file
    // found where none was expected counts as changed.
    if (! found.identity.has_value())
        return true;
    if (! expected.identity.has_value())
        return false;
    // A mark on either side decides alone: equal marks mean the same write even if the identity
    // differs, and a mark on one side only means another write. Identities are compared only when
    // neither has one.
    if (expected.mark.isNotEmpty() || found.mark.isNotEmpty())
        return expected.mark == found.mark;
    return expected.identity->isSameFileAs (*found.identity);
}

// A variable, so the call that lockUnlessRefused makes can be exchanged. ReservedNote calls flock
// directly and is not affected.
int (*lockFileCall) (int, int) = ::flock;

// Links are resolved first, so the file behind a link is replaced and the link stays. Each look
// opens the file in place, locks it, checks that the name still leads to it, compares it with
// expected and renames. placed is set to the new file on success and to the file found on
// changedMeanwhile; on failure it is left as it was.
Replacement replaceIfUnchanged (const juce::File& replacement, const juce::File& target, const MarkedFile& expected,
                                const MarkReader& markOf, MarkedFile& placed)
{
    const auto from = replacement.getFullPathName().toStdString();
    const auto to = writeDestinationOf (target).getFullPathName().toStdString();
    // Another program may put a new file in place between the looks below: each time it did, the
    // look is made again at the file now there.
    for (int look = 0; look < 100; ++look)
    {
        const int held = ::open (to.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (held < 0)
        {
            if (errno != ENOENT)
                return Replacement::failed;
            // Read before the move, because afterwards the name may already lead to another
            // program's file. Moving changes neither inode, size nor modification time, so the
            // identity still fits.
            const auto written = markedFileOf (replacement, markOf);
            if (placeWhereNone (from.c_str(), to.c_str()))
            {
                placed = written;
                return Replacement::done;
            }
            if (errno == EEXIST)
                continue;
            return Replacement::failed;
        }

        lockUnlessRefused (held);

        struct stat named {};
        const auto found = markedFileAt (held, markOf);
        // The lock belongs to the open file, not to its name. If another writer renamed over it
        // during the wait, this lock is on a file no longer in place and the look starts again.
        if (! found.identity.has_value() || ::stat (to.c_str(), &named) != 0 || ! identityFrom (named).isSameFileAs (*found.identity))
        {
            // Replaced while this waited for the lock.
            ::close (held);
            continue;
        }
        if (! isSameWrite (expected, found))
        {
            placed = found;
            ::close (held);
            return Replacement::changedMeanwhile;
        }

        const auto written = markedFileOf (replacement, markOf);
        // The lock on the old file lasts until held is closed. A writer waiting for it then fails
        // the name check above and looks at the new file.
        const bool renamed = ::rename (from.c_str(), to.c_str()) == 0;
        if (renamed)
            placed = written;
        ::close (held);
        return renamed ? Replacement::done : Replacement::failed;
    }
    return Replacement::failed;
}

ReservedNote::ReservedNote (const juce::File& fileToUse, std::size_t bytes) : file (fileToUse)
{
    const auto path = file.getFullPathName().toRawUTF8();
    const int fd = ::open (path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    // Locked first: a start that finds the file unlocked takes it for one a run left behind.
    if (::flock (fd, LOCK_EX | LOCK_NB) != 0 || ::posix_fallocate (fd, 0, (off_t) bytes) != 0)
    {
        ::unlink (path);
        ::close (fd);
        return;
    }
    // Set only once the file is locked and its space allocated; a negative descriptor tells add
    // and the destructor that there is no note.
    descriptor = fd;
    room = bytes;
}

ReservedNote::~ReservedNote()
{
    if (descriptor < 0)
        return;
    // A note nothing was added to disappears. Otherwise the unused space is cut off: with 4096
    // bytes kept and 120 used, the file ends at 120.
    if (used == 0)
        ::unlink (file.getFullPathName().toRawUTF8());
    else
        while (::ftruncate (descriptor, (off_t) used) != 0 && errno == EINTR) {}
    ::close (descriptor);
}

juce::String ReservedNote::add (const juce::String& text)
{
    if (descriptor < 0)
        return "no room was kept for it";
    const auto size = text.getNumBytesAsUTF8();
    // A text that does not fit is refused whole: with room for 100 bytes and 90 used, 11 more are
    // not written.
    if (used + size > room)
        return std::strerror (ENOSPC);
    std::size_t done = 0;
    while (done < size)
    {
        const auto n = ::pwrite (descriptor, text.toRawUTF8() + done, size - done, (off_t) (used + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return std::strerror (n < 0 ? errno : EIO);
        done += (std::size_t) n;
    }
    // Moves on only when the whole text is in, so the next add overwrites what a failed one left.
    used += size;
    ::fsync (descriptor);
    return {};
}

bool ReservedNote::isHeld (const juce::File& file)
{
    const int fd = openPlain (file, O_RDONLY);
    if (fd < 0)
        return false;
    // The shared lock is refused while a ReservedNote holds its exclusive one. flock ties a lock
    // to one open of the file, so this works within the same process too. A lock gained by the
    // test goes with the close.
    const bool held = ::flock (fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close (fd);
    return held;
}

juce::String appendToPlainFile (const juce::File& file, const juce::String& text)
{
    const int fd = openPlain (file, O_WRONLY | O_CREAT | O_APPEND);
    if (fd < 0)
        return std::strerror (errno);
    const auto size = text.getNumBytesAsUTF8();
    juce::String why;
    for (;;)
    {
        // The text goes out in one write, because O_APPEND finds the end of the file anew for each
        // call and a second piece could land after another writer's text. A short write is
        // reported, not continued.
        const auto n = ::write (fd, text.toRawUTF8(), size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n != (ssize_t) size)
            why = std::strerror (n < 0 ? errno : EIO);
        break;
    }
    if (::close (fd) != 0 && why.isEmpty())
        why = std::strerror (errno);
    return why;
}
} // namespace platform
