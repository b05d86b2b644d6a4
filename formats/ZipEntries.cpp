#include "formats/ZipEntries.h"

namespace formats
{

namespace
{
    void addEntry (juce::ZipFile::Builder& zip, const juce::String& name, const juce::MemoryBlock& bytes, int level)
    {
        zip.addEntry (new juce::MemoryInputStream (bytes, true), level, name, juce::Time::getCurrentTime());
    }
}

void addMemoryEntry (juce::ZipFile::Builder& zip, const juce::String& name, const juce::MemoryBlock& bytes)
{
    addEntry (zip, name, bytes, 9);
}

void addTextEntry (juce::ZipFile::Builder& zip, const juce::String& name, const juce::String& text)
{
    const auto utf8 = text.toUTF8();
    addMemoryEntry (zip, name, juce::MemoryBlock (utf8.getAddress(), utf8.sizeInBytes() - 1));
}

void addStoredEntry (juce::ZipFile::Builder& zip, const juce::String& name, const juce::MemoryBlock& bytes)
{
    addEntry (zip, name, bytes, 0);
}

EntryRead readZipEntry (juce::ZipFile& zip, const juce::String& name, juce::MemoryBlock& bytes, std::size_t maxBytes)
{
    const int index = zip.getIndexOfFileName (name, false);
    if (index < 0)
        return EntryRead::missing;

    std::unique_ptr<juce::InputStream> stream (zip.createStreamForEntry (index));
    if (stream == nullptr)
        return EntryRead::missing;

    juce::MemoryOutputStream out;
    char buffer[16384];

    for (;;)
    {
        const int got = stream->read (buffer, (int) sizeof (buffer));
        if (got <= 0)
            break;

        if (out.getDataSize() + (std::size_t) got > maxBytes)
            return EntryRead::tooLarge;

        out.write (buffer, (std::size_t) got);
    }

    bytes = out.getMemoryBlock();
    return EntryRead::found;
}

bool readZipEntryText (juce::ZipFile& zip, const juce::String& name, juce::String& text)
{
    juce::MemoryBlock bytes;
    switch (readZipEntry (zip, name, bytes, maxJsonEntryBytes))
    {
        case EntryRead::missing:  return false;
        case EntryRead::tooLarge: text = {}; return true;
        case EntryRead::found:    break;
    }

    text = juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), (int) bytes.getSize());
    return true;
}

bool writeArchiveInPlace (const juce::ZipFile::Builder& zip, const juce::File& target, juce::String& error)
{
    const auto folder = target.getParentDirectory();
    if (! folder.isDirectory() && ! folder.createDirectory().wasOk())
    {
        error = "Could not create destination folder: " + folder.getFullPathName();
        return false;
    }

    // The temporary object deletes its file when it goes out of scope, whatever happened.
    juce::TemporaryFile temp (target);
    {
        juce::FileOutputStream stream (temp.getFile(), 16384);
        if (! stream.openedOk())
        {
            error = "Could not open temp file for writing: " + temp.getFile().getFullPathName();
            return false;
        }

        if (! zip.writeToStream (stream, nullptr) || ! stream.getStatus().wasOk())
        {
            error = "Failed to write zip data.";
            return false;
        }

        stream.flush();
        if (! stream.getStatus().wasOk())
        {
            error = "Failed to write zip data.";
            return false;
        }
    }

    if (! temp.overwriteTargetFileWithTemporary())
    {
        error = "Could not finalize file: " + target.getFullPathName();
        return false;
    }

    return true;
}

} // namespace formats
