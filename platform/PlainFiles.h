// Files met by their names in a folder others write to too (the user, another instance of the
// program): what a name stands for is looked at before it is read or written, so that a link, a
// pipe or a device under a name the program uses is never followed, waited on or read without end,
// and a file is replaced only while it is still the one the program knows.
#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <optional>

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

/** Which file a name stands for at a moment: a write that puts a new file in its place, or
    changes it, makes another identity. */
struct FileIdentity
{
    std::uint64_t device = 0, inode = 0, size = 0;
    std::int64_t modifiedNs = 0;

    bool operator== (const FileIdentity& other) const noexcept
    {
        return device == other.device && inode == other.inode && size == other.size && modifiedNs == other.modifiedNs;
    }
    bool operator!= (const FileIdentity& other) const noexcept { return ! operator== (other); }
};

/** The identity of the file `file` names (a link's target); none when there is none. */
std::optional<FileIdentity> identityOf (const juce::File& file);

/** How replaceIfUnchanged ended. */
enum class Replacement
{
    done,
    failed,
    /** The file in the target's place is no longer the one expected: it was left as it is. */
    changedMeanwhile
};

/** Puts `replacement` (a file in the target's folder) in the place of `target`, only while the
    file there is still `expected` (none: no file there), and says in `placed` which file is there
    now. A file gone since is no change. The look and the renaming are one step for every program
    that replaces the file this way (the file in place is locked meanwhile, a lock that ends with
    its holder), so two programs writing one file never write over each other unseen. */
Replacement replaceIfUnchanged (const juce::File& replacement, const juce::File& target,
                                const std::optional<FileIdentity>& expected, std::optional<FileIdentity>& placed);
} // namespace platform
