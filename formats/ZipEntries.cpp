#include "formats/ZipEntries.h"

#include "formats/FileProblems.h"

#include <cstring>

namespace formats
{

namespace
{
    void addEntry (juce::ZipFile::Builder& zip, const juce::String& name, const juce::MemoryBlock& bytes, int level)
    {
        // The framework's copy of an empty block hands memcpy a null pointer; an empty entry needs no copy.
        auto* stream = bytes.isEmpty() ? new juce::MemoryInputStream (nullptr, 0, false)
                                       : new juce::MemoryInputStream (bytes, true);
        zip.addEntry (stream, level, name, juce::Time::getCurrentTime());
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

        // Written straight into the result, which the stream trims to what came when it goes.
        juce::MemoryBlock read;
        {
            juce::MemoryOutputStream out (read, false);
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
        }

        bytes.swapWith (read);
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

//==============================================================================
namespace
{
    constexpr juce::int64 entryHeadBytes = 65536;
}

std::unique_ptr<ZipEntryStream> ZipEntryStream::open (juce::ZipFile& zip, int index)
{
    const auto* entry = index >= 0 ? zip.getEntry (index) : nullptr;
    if (entry == nullptr)
        return nullptr;

    std::unique_ptr<ZipEntryStream> stream (new ZipEntryStream (zip, index, std::max<juce::int64> (0, entry->uncompressedSize)));
    if (! stream->reopen())
        return nullptr;

    // The headers every reader looks at first, read once and kept.
    const auto headSize = std::min (stream->length, entryHeadBytes);
    stream->head.setSize ((size_t) headSize);
    const auto got = stream->source->read (stream->head.getData(), (int) headSize);
    stream->head.setSize ((size_t) std::max (0, got));
    stream->sourcePosition = (juce::int64) stream->head.getSize();
    stream->short_ = stream->sourcePosition < headSize;
    return stream;
}

ZipEntryStream::ZipEntryStream (juce::ZipFile& z, int i, juce::int64 statedLength) : zip (z), index (i), length (statedLength) {}

bool ZipEntryStream::reopen()
{
    source.reset (zip.createStreamForEntry (index));
    sourcePosition = 0;
    return source != nullptr;
}

bool ZipEntryStream::setPosition (juce::int64 newPosition)
{
    position = juce::jlimit<juce::int64> (0, length, newPosition);
    return true;
}

int ZipEntryStream::read (void* destBuffer, int maxBytesToRead)
{
    auto* dest = static_cast<char*> (destBuffer);
    int done = 0;
    auto wanted = (int) std::min<juce::int64> (std::max (0, maxBytesToRead), length - position);

    // Whatever lies in the kept head comes from there.
    const auto headSize = (juce::int64) head.getSize();
    if (wanted > 0 && position < headSize)
    {
        const auto n = (int) std::min<juce::int64> (wanted, headSize - position);
        std::memcpy (dest, static_cast<const char*> (head.getData()) + position, (size_t) n);
        done += n;
        wanted -= n;
        position += n;
    }

    if (wanted <= 0)
        return done;

    // The entry is inflated in order: backwards means from the start again, forwards reads on.
    if (sourcePosition > position && ! reopen())
        return done;
    if (sourcePosition < position)
    {
        // Data that ends within the skip shows as the short read that follows.
        source->skipNextBytes (position - sourcePosition);
        sourcePosition = position;
    }

    const auto got = std::max (0, source->read (dest + done, wanted));
    sourcePosition += got;
    position += got;
    if (got < wanted)
        short_ = true;
    return done + got;
}

std::unique_ptr<ZipEntryStream> openZipEntry (const ZipEntryIndex& entries, const juce::String& name)
{
    return ZipEntryStream::open (entries.getZip(), entries.find (name));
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
