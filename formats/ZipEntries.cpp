#include "formats/ZipEntries.h"

#include "formats/FileProblems.h"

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

namespace
{
    EntryRead readEntryAt (juce::ZipFile& zip, int index, juce::MemoryBlock& bytes, std::size_t maxBytes)
    {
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

    EntryRead textOf (EntryRead found, const juce::MemoryBlock& bytes, juce::String& text)
    {
        if (found == EntryRead::found)
            text = juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), (int) bytes.getSize());
        return found;
    }
}

ZipEntryIndex::ZipEntryIndex (juce::ZipFile& archive) : zip (archive)
{
    const int count = zip.getNumEntries();
    firstByName.reserve ((std::size_t) std::max (0, count));
    for (int i = 0; i < count; ++i)
        if (const auto* entry = zip.getEntry (i))
            firstByName.emplace (entry->filename, i);
}

int ZipEntryIndex::find (const juce::String& name) const
{
    const auto found = firstByName.find (name);
    return found != firstByName.end() ? found->second : -1;
}

EntryRead readZipEntry (const ZipEntryIndex& entries, const juce::String& name, juce::MemoryBlock& bytes, std::size_t maxBytes)
{
    return readEntryAt (entries.getZip(), entries.find (name), bytes, maxBytes);
}

EntryRead readZipEntryText (const ZipEntryIndex& entries, const juce::String& name, juce::String& text)
{
    juce::MemoryBlock bytes;
    return textOf (readZipEntry (entries, name, bytes, maxJsonEntryBytes), bytes, text);
}

EntryRead readZipEntry (juce::ZipFile& zip, const juce::String& name, juce::MemoryBlock& bytes, std::size_t maxBytes)
{
    return readEntryAt (zip, zip.getIndexOfFileName (name, false), bytes, maxBytes);
}

EntryRead readZipEntryText (juce::ZipFile& zip, const juce::String& name, juce::String& text)
{
    juce::MemoryBlock bytes;
    return textOf (readZipEntry (zip, name, bytes, maxJsonEntryBytes), bytes, text);
}

bool writeArchiveInPlace (const juce::ZipFile::Builder& zip, const juce::File& target, juce::String& error)
{
    return writeFileInPlace (target, error, [&zip, &target] (juce::OutputStream& stream, juce::String& why)
    {
        if (zip.writeToStream (stream, nullptr))
            return true;
        why = "the archive could not be put together (" + target.getFullPathName() + ")";
        return false;
    });
}

} // namespace formats
