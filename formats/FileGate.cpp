#include "formats/FileGate.h"

#include "formats/FileProblems.h"

#include <filesystem>
#include <system_error>

namespace formats
{

FileKind kindOfFile (const juce::File& file)
{
    if (file.getFullPathName().isEmpty())
        return FileKind::missing;

    // The status of the path, never an open: that alone would wait on a pipe nobody writes into.
    std::error_code ec;
    using std::filesystem::file_type;
    const auto status = std::filesystem::status (std::filesystem::path (file.getFullPathName().toStdString()), ec);
    if (ec == std::errc::too_many_symbolic_link_levels)
        return FileKind::linkLoop;
    switch (status.type())
    {
        case file_type::regular:   return FileKind::regular;
        case file_type::directory: return FileKind::folder;
        case file_type::block:
        case file_type::character: return FileKind::device;
        case file_type::fifo:      return FileKind::pipe;
        case file_type::socket:    return FileKind::socket;
        case file_type::not_found:
        case file_type::none:      return FileKind::missing;
        case file_type::symlink:   // a link is followed: its target's kind is told
        case file_type::unknown:
        default:                   return ec ? FileKind::missing : FileKind::other;
    }
}

bool isRegularFile (const juce::File& file)
{
    return kindOfFile (file) == FileKind::regular;
}

namespace
{
    juce::String sizeText (std::int64_t bytes)
    {
        if (bytes >= (std::int64_t (1) << 30) && bytes % (std::int64_t (1) << 30) == 0)
            return juce::String (bytes >> 30) + " GB";
        if (bytes >= (1 << 20))
            return juce::String (bytes >> 20) + " MB";
        if (bytes >= (1 << 10))
            return juce::String (bytes >> 10) + " KB";
        return juce::String (bytes) + " bytes";
    }

    /** `subject`: the file's full path, or "It" in a message that names the file before. */
    juce::String tooLarge (const juce::String& subject, const juce::String& whatItShouldBe, std::int64_t maxBytes)
    {
        return subject + " is too large to be " + whatItShouldBe + " (" + sizeText (maxBytes) + " at most).";
    }
}

namespace
{
    /** What the path is, when that is no plain file to read or write ("… is a device, not a song
        file."); empty for a plain file and for nothing. */
    juce::String whyNotAPlainFile (const juce::String& subject, FileKind kind, const juce::String& whatItShouldBe)
    {
        const auto isNot = [&] (const char* itIs) { return subject + " is " + itIs + ", not " + whatItShouldBe + "."; };
        switch (kind)
        {
            case FileKind::folder:   return isNot ("a folder");
            case FileKind::device:   return isNot ("a device");
            case FileKind::pipe:     return isNot ("a pipe");
            case FileKind::socket:   return isNot ("a socket");
            case FileKind::linkLoop: return isNot ("a loop of symbolic links");
            case FileKind::other:    return isNot ("no plain file");
            case FileKind::missing:
            case FileKind::regular:  break;
        }
        return {};
    }
}

juce::String whyNotReadable (const juce::File& file, const juce::String& whatItShouldBe, std::int64_t maxBytes)
{
    const auto kind = kindOfFile (file);
    if (kind == FileKind::missing)
        return "File does not exist: " + file.getFullPathName();
    if (kind != FileKind::regular)
        return whyNotAPlainFile (file.getFullPathName(), kind, whatItShouldBe);
    return file.getSize() > maxBytes ? tooLarge (file.getFullPathName(), whatItShouldBe, maxBytes) : juce::String();
}

juce::String whyNotReadableNamed (const juce::File& file, const juce::String& whatItShouldBe, std::int64_t maxBytes)
{
    const auto kind = kindOfFile (file);
    if (kind == FileKind::missing)
        return "It is no longer there.";
    if (kind != FileKind::regular)
        return whyNotAPlainFile ("It", kind, whatItShouldBe);
    if (file.getSize() > maxBytes)
        return tooLarge ("It", whatItShouldBe, maxBytes);

    // A plain file of its size: whatever is left is the system's refusal to open it.
    juce::FileInputStream stream (file);
    return stream.openedOk() ? juce::String()
                             : "It could not be opened: " + writeFailureCause (stream.getStatus().getErrorMessage()) + ".";
}

juce::String whyNotWritable (const juce::File& file, const juce::String& whatItShouldBe)
{
    return whyNotAPlainFile (file.getFullPathName(), kindOfFile (file), whatItShouldBe);
}

std::unique_ptr<juce::FileInputStream> openFileToRead (const juce::File& file, const juce::String& whatItShouldBe,
                                                       std::int64_t maxBytes, juce::String& whyNot)
{
    if (auto why = whyNotReadable (file, whatItShouldBe, maxBytes); why.isNotEmpty())
    {
        whyNot = why;
        return nullptr;
    }

    auto stream = std::make_unique<juce::FileInputStream> (file);
    if (! stream->openedOk())
    {
        whyNot = "Could not read " + file.getFullPathName() + ": " + writeFailureCause (stream->getStatus().getErrorMessage()) + ".";
        return nullptr;
    }

    // It may have grown since it was looked at; the readers trust the size of what they opened.
    if (stream->getTotalLength() > maxBytes)
    {
        whyNot = tooLarge (file.getFullPathName(), whatItShouldBe, maxBytes);
        return nullptr;
    }
    return stream;
}

} // namespace formats
