#include "core/RecentSongs.h"

#include "formats/FileGate.h"
#include "formats/FileProblems.h"
#include "platform/Platform.h"

namespace core
{
namespace
{
constexpr int maxRecentSongs = 10;

// Ten paths of the longest length a file system allows (4096 bytes) with their line breaks.
constexpr int maxRecentSongsFileBytes = 64 * 1024;

void writeRecentSongsList (const juce::StringArray& entries)
{
    // Put in place whole, as every file the program writes, so that a concurrent reader in
    // another instance never sees half a list. A list that cannot be written stays as it was.
    juce::String ignored;
    formats::writeFileInPlace (getRecentSongsFile(), ignored, [&entries] (juce::OutputStream& out, juce::String&)
    {
        return out.writeText (entries.joinIntoString ("\r\n"), false, false, nullptr);
    });
}
} // namespace

juce::File getRecentSongsFile()
{
    return platform::getUserDataFolder ("QuorNote").getChildFile ("recent_songs.txt");
}

juce::StringArray readRecentSongsList()
{
    // Through the file gate: a pipe or device in its place must not hold the program.
    juce::String whyNot;
    const auto input = formats::openFileToRead (getRecentSongsFile(), "the recent-songs list",
                                                std::numeric_limits<std::int64_t>::max(), whyNot);
    return input != nullptr ? readRecentSongsList (*input) : juce::StringArray();
}

juce::StringArray readRecentSongsList (juce::InputStream& input)
{
    // The file is shared with every instance and lies in the user's folder: whatever it has
    // grown into, only its start is read.
    juce::MemoryBlock bytes;
    input.readIntoMemoryBlock (bytes, maxRecentSongsFileBytes + 1);
    const auto* data = static_cast<const juce::uint8*> (bytes.getData());

    // Cut there, only whole lines are kept: a partial path must not be written back.
    if (bytes.getSize() > (size_t) maxRecentSongsFileBytes)
    {
        auto end = (size_t) maxRecentSongsFileBytes;
        while (end > 0 && data[end - 1] != '\n' && data[end - 1] != '\r')
            --end;
        bytes.setSize (end);
        data = static_cast<const juce::uint8*> (bytes.getData());
    }

    // Text that is not whole UTF-8 (nor marked as UTF-16) is unreadable: splitting it into lines
    // would step through the damaged bytes blindly.
    const bool utf16 = bytes.getSize() >= 2 && ((data[0] == 0xff && data[1] == 0xfe) || (data[0] == 0xfe && data[1] == 0xff));
    if (! utf16 && ! juce::CharPointer_UTF8::isValidString (static_cast<const char*> (bytes.getData()), (int) bytes.getSize()))
        return {};

    // UTF-8 is read here rather than by the framework's converter, which reads a byte beyond a
    // file that holds nothing but its byte-order mark.
    juce::String text;
    if (utf16)
    {
        text = juce::String::createStringFromData (bytes.getData(), (int) bytes.getSize());
    }
    else
    {
        const auto* start = static_cast<const char*> (bytes.getData());
        auto size = (int) bytes.getSize();
        if (size >= 3 && juce::CharPointer_UTF8::isByteOrderMark (start))
        {
            start += 3;
            size -= 3;
        }
        text = juce::String::fromUTF8 (start, size);
    }

    juce::StringArray lines;
    lines.addLines (text);

    // Empty lines (a hand-edited file, a trailing line break) name nothing; dropping them keeps
    // them from being written back.
    lines.removeEmptyStrings();
    lines.removeRange (maxRecentSongs, lines.size());
    return lines;
}

juce::StringArray loadRecentSongs()
{
    juce::StringArray result;
    for (const auto& entry : readRecentSongsList())
        if (entry.isNotEmpty() && juce::File::isAbsolutePath (entry) && juce::File (entry).existsAsFile())
            result.add (juce::File (entry).getFullPathName());
    return result;
}

void addRecentSong (const juce::File& file)
{
    if (file.getFullPathName().isEmpty() || ! file.existsAsFile())
        return;

    const auto path = file.getFullPathName();
    auto entries = readRecentSongsList();
    entries.removeString (path, false);
    entries.insert (0, path);
    entries.removeRange (maxRecentSongs, entries.size());
    writeRecentSongsList (entries);
}

void clearRecentSongs()
{
    writeRecentSongsList ({});
}
} // namespace core
