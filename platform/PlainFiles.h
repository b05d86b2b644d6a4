// Files met by their names in a folder others write to too (the user, another instance of the
// program): what a name stands for is looked at before it is read or written, so that a link, a
// pipe or a device under a name the program uses is never followed, waited on or read without end,
// and a file is replaced only while it is still the write the program knows.
#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace platform
{
/** Whether `file` names a regular file itself: a link (even to one), a folder, a pipe or a device
    is not. */
bool isPlainFile (const juce::File& file);

/** The bytes of a regular file of at most `maxBytes` (isPlainFile), read without following a link
    or waiting on a pipe; none for anything else or a larger file. */
std::optional<juce::MemoryBlock> readSmallPlainFile (const juce::File& file, std::size_t maxBytes);

/** Writes `size` bytes into a regular file at `file`, made or emptied first, never through a link
    and never waiting on a pipe or device found there; the system's word for why it could not, or
    empty. */
juce::String writePlainFile (const juce::File& file, const void* bytes, std::size_t size);

/** Makes an empty regular file at `file` only where nothing stands under its name yet (two programs
    asking for one name at once: one of them gets it); whether it made it. */
bool createNewPlainFile (const juce::File& file);

/** A regular file's bytes mapped where they lie, its descriptor held: a file far larger than
    memory is read without being copied. Another program that shortens the file in place (an editor
    saving over it, a truncation) leaves the mapped pages past its new end unreadable, and a read
    there ends the program: the mapped bytes are read only while stillWhole() says the file holds
    them all. A file replaced by a rename leaves the mapping whole. */
class MappedFile
{
public:
    /** Maps the file `file` names (a link's target); nothing mapped when it is no regular file,
        is empty or cannot be mapped. */
    explicit MappedFile (const juce::File& file);
    ~MappedFile();

    const char* data() const noexcept { return address; }
    std::size_t size() const noexcept { return length; }
    std::string_view bytes() const noexcept { return { address, length }; }

    /** Whether the file still holds every byte mapped: it was not shortened since. It says so of
        this moment only: another program may still shorten the file after. */
    bool stillWhole() const noexcept;

private:
    int descriptor = -1;
    const char* address = nullptr;
    std::size_t length = 0;

    JUCE_DECLARE_NON_COPYABLE (MappedFile)
};

/** Which file a name stands for at a moment, and its size and time then. */
struct FileIdentity
{
    std::uint64_t device = 0, inode = 0, size = 0;
    std::int64_t modifiedNs = 0;

    /** The one meaning of "the same file" here: the same file in the same place (device and
        inode). A touch or bytes copied into it leave it the same file; a new file put in its
        place is another. Its size and time say nothing of which write it holds (a program can put
        both back), so they take no part. */
    bool isSameFileAs (const FileIdentity& other) const noexcept { return device == other.device && inode == other.inode; }
};

/** The identity of the file `file` names (a link's target); none when there is none. */
std::optional<FileIdentity> identityOf (const juce::File& file);

/** The file a write of `target` replaces: `target` itself, or what its chain of links points to,
    so that a file reached through a link stays a link. */
juce::File writeDestinationOf (const juce::File& target);

/** A file at a name as the program that writes it knows it: which file stands there, and the mark
    that program left in the file's first bytes to say which of its writes the file is. The mark
    is what the file holds, so a file touched, copied back or rewritten in place by another program
    is still known by it; only a file without a mark is known by where it lies. */
struct MarkedFile
{
    std::optional<FileIdentity> identity;   // none: no file
    juce::String mark;                      // empty: the file holds none
};

/** Finds the writer's mark in the first bytes of a file (at most markSearchBytes of them); empty
    when they hold none. */
using MarkReader = std::function<juce::String (std::string_view head)>;
constexpr std::size_t markSearchBytes = 64 * 1024;

/** The file `file` names now (a link's target) with the mark `markOf` finds in it. */
MarkedFile markedFileOf (const juce::File& file, const MarkReader& markOf);

/** Whether `found` is the write `expected` describes: the same mark, where either holds one; else
    the same file (FileIdentity::isSameFileAs: a touch, or bytes copied into it, is no other write).
    A file gone since is no other write; a file where none was expected is one. */
bool isSameWrite (const MarkedFile& expected, const MarkedFile& found);

/** How replaceIfUnchanged ended. */
enum class Replacement
{
    done,
    failed,
    /** The file in the target's place is another write than the one expected: it was left as it is. */
    changedMeanwhile
};

/** Puts `replacement` in the place of `target` (a link's target, writeDestinationOf: the link
    stays; `replacement` lies in that file's folder), only while the file there is still the write
    `expected` describes (isSameWrite), and says in `placed` which file stands there after: the
    replacement, or the other write found in its place. The look and the renaming are one step for
    every program that replaces the file this way: the file in place is locked meanwhile, a lock
    that ends with its holder. A file system that refuses locks (ENOLCK, EOPNOTSUPP, ENOSYS) is
    written all the same, unlocked: the lock guards two writers, it is never a condition of writing.
    The replacement must lie in the folder of the file it replaces. */
Replacement replaceIfUnchanged (const juce::File& replacement, const juce::File& target, const MarkedFile& expected,
                                const MarkReader& markOf, MarkedFile& placed);

/** The call that locks a file in place (the system's flock); a test puts in one that fails as a
    file system without locks does. */
extern int (*lockFileCall) (int descriptor, int operation);

/** Adds `text` to the end of a regular file at `file`, made when there is none, in one write (two
    programs adding lines at once never mix them), never through a link and never waiting on a pipe
    or device found there; the system's word for why it could not, or empty. */
juce::String appendToPlainFile (const juce::File& file, const juce::String& text);

/** Room on the disk taken at the start of a run for the few lines it may have to leave for the
    next start, so that they can still be written once the disk has filled up: a regular file of
    the run's own, its room reserved (filled with nothing), locked for as long as the run holds it.
    What is written goes into that room; the file keeps just what was written when the run lets it
    go, and goes itself when nothing was (a run killed first leaves what it wrote followed by the
    room's empty bytes). */
class ReservedNote
{
public:
    /** Makes `file` where nothing stands under its name and reserves `bytes` for it; nothing is
        reserved (isReserved false) where it cannot be. */
    ReservedNote (const juce::File& file, std::size_t bytes);
    ~ReservedNote();

    bool isReserved() const noexcept { return descriptor >= 0; }
    const juce::File& getFile() const noexcept { return file; }

    /** Writes `text` after what was written before, within the room; the system's word for why it
        could not (no room left, none reserved), or empty. */
    juce::String add (const juce::String& text);

    /** Whether a running program holds the reserved note at `file` (its lock). */
    static bool isHeld (const juce::File& file);

private:
    juce::File file;
    int descriptor = -1;
    std::size_t room = 0, used = 0;

    JUCE_DECLARE_NON_COPYABLE (ReservedNote)
};
} // namespace platform
