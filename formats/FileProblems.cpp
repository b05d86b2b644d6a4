/*
 * Puts a finished file in place and words whatever stops it. writeFileInPlace resolves links,
 * refuses a destination that a rename must not replace, streams the content into a hidden sibling,
 * lets the caller check it once it is closed, and renames it over the destination; leftovers of
 * earlier writes go last. Causes pass through causeInPlainWords, which leaves its own wording
 * unchanged, so a cause already in plain words can be described again with a path. The work is
 * done on the resolved destination, while errors about the file name the target the caller gave.
 */
#include "FileProblems.h"

#include "platform/PlainFiles.h"

#include <cstring>
#include <filesystem>
#include <system_error>

namespace formats
{
namespace
{
std::filesystem::path pathOf (const juce::File& file)
{
    return std::filesystem::path (file.getFullPathName().toStdString());
}

/** The cause a system message names, said plainly; the message itself when it is none of these. */
juce::String causeInPlainWords (const juce::String& systemMessage)
{
    struct Cause { const char* system; const char* plain; };
    static const Cause causes[] = {
        { "No space left on device", "the disk is full" },
        { "Disk quota exceeded", "the disk quota is used up" },
        { "File too large", "the file is too large for this disk" },
        { "Permission denied", "permission was denied" },
        { "Operation not permitted", "permission was denied" },
        { "Read-only file system", "the disk is read-only" },
        { "Is a directory", "it is a folder" },
        { "Not a directory", "a folder on its path is a file" },
        { "File exists", "a file stands in its place" },
        { "No such file or directory", "it does not exist" },
        { "Input/output error", "the disk reported an error" },
    };
    // The phrase is searched for inside the message, ignoring case, so a message that wraps the
    // system's words in others is still recognised.
    for (const auto& cause : causes)
        if (systemMessage.containsIgnoreCase (cause.system))
            return cause.plain;

    const auto trimmed = systemMessage.trim();
    if (trimmed.isEmpty())
        return "it could not be written";
    // Only the first letter is lowered, since the text continues a sentence: "Connection timed
    // out" becomes "connection timed out".
    return trimmed.substring (0, 1).toLowerCase() + trimmed.substring (1);
}

// isTemporaryOf recognises leftovers by this same prefix, so both must use it: "song.quor" gives
// ".song.quor.".
juce::String temporaryPrefixFor (const juce::File& destination)
{
    return "." + destination.getFileName() + ".";
}

constexpr const char* temporarySuffix = ".tmp";
constexpr int temporaryTagLength = 8;

bool isTemporaryOf (const juce::File& candidate, const juce::File& destination)
{
    const auto name = candidate.getFileName();
    const auto prefix = temporaryPrefixFor (destination);
    if (! name.startsWith (prefix) || ! name.endsWith (temporarySuffix))
        return false;
    // For ".song.quor.0a1b2c3d.tmp" the prefix takes 11 characters and the suffix 4 of 23, which
    // leaves the 8 of the tag. The strict test of length and digits keeps a user's own
    // ".song.quor.backup.tmp" from being deleted as a leftover.
    const auto tag = name.substring (prefix.length(), name.length() - (int) std::strlen (temporarySuffix));
    return tag.length() == temporaryTagLength && tag.containsOnly ("0123456789abcdef");
}

juce::File newTemporaryFor (const juce::File& destination)
{
    auto& random = juce::Random::getSystemRandom();
    for (;;)
    {
        // The step through an unsigned 32-bit value keeps a negative number from widening to 16
        // digits; the padding fills short ones, so 255 becomes "000000ff", the form isTemporaryOf
        // expects.
        const auto tag = juce::String::toHexString ((juce::int64) (juce::uint32) random.nextInt())
                             .paddedLeft ('0', temporaryTagLength);
        auto candidate = destination.getSiblingFile (temporaryPrefixFor (destination) + tag + temporarySuffix);
        if (! candidate.exists())
            return candidate;
    }
}

void step (WriteStep reached)
{
    // Calling an empty std::function would throw, so the hook is tested first.
    if (onWriteStep)
        onWriteStep (reached);
}
} // namespace

std::function<void (WriteStep)> onWriteStep;

juce::String writeFailureCause (const juce::String& systemMessage)
{
    return causeInPlainWords (systemMessage);
}

juce::String whyNotReplaceable (const juce::File& destination)
{
    std::error_code ec;
    using std::filesystem::file_type;
    // symlink_status looks at the path itself and not at what a link points to. A path that cannot
    // be examined gives no cause here; the open or the rename then reports the trouble.
    switch (std::filesystem::symlink_status (pathOf (destination), ec).type())
    {
        case file_type::directory: return causeInPlainWords ("Is a directory");
        case file_type::block:
        case file_type::character:
        case file_type::fifo:
        case file_type::socket:    return "it is a device or pipe, not a file";
        case file_type::none:
        case file_type::not_found:
        case file_type::regular:
        case file_type::symlink:
        case file_type::unknown:
        default:                   return {};
    }
}

juce::String describeWriteFailure (const juce::File& file, const juce::String& systemMessage)
{
    return writeFailureCause (systemMessage) + " (" + file.getFullPathName() + ")";
}

juce::File writeDestinationOf (const juce::File& target)
{
    return platform::writeDestinationOf (target);
}

bool writeFileInPlace (const juce::File& target, juce::String& error,
                       const std::function<bool (juce::OutputStream&, juce::String& error)>& write,
                       const std::function<bool (const juce::File& written, juce::String& error)>& check)
{
    const auto destination = writeDestinationOf (target);
    const auto refused = [&destination, &target, &error]
    {
        const auto cause = whyNotReplaceable (destination);
        if (cause.isNotEmpty())
            error = describeWriteFailure (target, cause);
        return cause.isNotEmpty();
    };
    // Asked before anything is created, so a refused write leaves no new folder or temporary file.
    if (refused())
        return false;

    const auto folder = destination.getParentDirectory();
    if (! folder.isDirectory())
    {
        if (const auto made = folder.createDirectory(); made.failed())
        {
            error = "Could not create the folder: " + describeWriteFailure (folder, made.getErrorMessage());
            return false;
        }
    }

    // Goes after the stream has closed: a failure, a refusal or a throw (out of memory in a long
    // export) takes its temporary file with it.
    struct RemovedUnlessRenamed
    {
        juce::File file;
        // Set only once the rename has succeeded; until then each way out of the function deletes
        // the file.
        bool renamed = false;
        ~RemovedUnlessRenamed() { if (! renamed) file.deleteFile(); }
    } temporary { newTemporaryFor (destination) };

    {
        // The buffer holds 65536 bytes, so a full disk may show only when it is flushed; hence the
        // status is asked again after the flush.
        juce::FileOutputStream stream (temporary.file, 1 << 16);
        if (! stream.openedOk())
        {
            error = describeWriteFailure (target, stream.getStatus().getErrorMessage());
            return false;
        }
        step (WriteStep::temporaryOpened);

        juce::String contentError;
        const bool written = write (stream, contentError);
        if (written && stream.getStatus().wasOk())
        {
            step (WriteStep::contentWritten);
            stream.flush();
        }

        // A failure of the stream comes before what the writer says, since a full disk is often
        // why the writer gave up.
        if (! stream.getStatus().wasOk())
            error = describeWriteFailure (target, stream.getStatus().getErrorMessage());
        else if (! written)
            error = contentError.isNotEmpty() ? contentError : describeWriteFailure (target, {});
        if (! written || ! stream.getStatus().wasOk())
            return false;
    }
    step (WriteStep::flushed);

    if (check != nullptr)
    {
        juce::String checkError;
        if (! check (temporary.file, checkError))
        {
            error = checkError.isNotEmpty() ? checkError : describeWriteFailure (target, {});
            return false;
        }
    }

    // Asked again: a long write gives the target time to become something a rename would swap away.
    if (refused())
        return false;

    std::error_code ec;
    if (destination.existsAsFile())
    {
        // The new file keeps the permissions the user gave the old one.
        const auto permissions = std::filesystem::status (pathOf (destination), ec).permissions();
        // Permissions that cannot be read or set do not stop the write: the rename below sets ec
        // afresh.
        if (! ec)
            std::filesystem::permissions (pathOf (temporary.file), permissions, ec);
    }

    // Both names lie in one folder, so the rename replaces the old file in one step and need not
    // copy between disks.
    std::filesystem::rename (pathOf (temporary.file), pathOf (destination), ec);
    if (ec)
    {
        error = describeWriteFailure (target, juce::String (ec.message()));
        return false;
    }
    temporary.renamed = true;
    step (WriteStep::replaced);

    // The pattern only narrows the search; isTemporaryOf decides. A leftover that cannot be
    // deleted does not turn the finished write into a failure.
    for (const auto& sibling : folder.findChildFiles (juce::File::findFiles, false, "*" + juce::String (temporarySuffix)))
        if (isTemporaryOf (sibling, destination))
            sibling.deleteFile();
    return true;
}

} // namespace formats
