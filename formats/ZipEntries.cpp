#include "formats/ZipEntries.h"

#include "formats/FileGate.h"
#include "formats/FileProblems.h"
#include "formats/LoadWatch.h"
#include "formats/WatchedInput.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace formats
{

namespace
{
    constexpr juce::int64 endRecordBytes = 22;
    constexpr juce::int64 mostCommentBytes = 65535;
    constexpr juce::int64 mostDirectoryBytes = juce::int64 (16) << 20;
    constexpr juce::int64 mostZip64RecordsBytes = 56 + 20 + 65536;   // end record, locator, extensible data
    // Deflate makes at most 1032 bytes of one (a run of 258-byte matches of one bit each).
    constexpr juce::int64 mostInflatedPerByte = 1032;

    /** The most bytes of an entry that the song and instrument readers take into memory, by the
        kind its name ends in; 0 for one they read as a stream (sample audio) or never read. */
    juce::int64 mostBytesReadOf (const juce::String& name)
    {
        if (name.endsWith (".json"))
            return (juce::int64) maxJsonEntryBytes;
        if (name.endsWith (".bin"))
            return (juce::int64) maxPatternEntryBytes;
        return 0;
    }

    std::uint32_t le16 (const juce::uint8* p) noexcept { return (std::uint32_t) p[0] | ((std::uint32_t) p[1] << 8); }
    std::uint32_t le32 (const juce::uint8* p) noexcept { return le16 (p) | (le16 (p + 2) << 16); }

    /** What an entry of the directory at `record` claims beyond what lies before the directory at
        `directoryAt`; empty when it fits. */
    juce::String overclaim (const juce::uint8* record, juce::int64 directoryAt)
    {
        const bool stored = le16 (record + 10) == 0;
        const auto compressed = (juce::int64) le32 (record + 20);
        const auto uncompressed = (juce::int64) le32 (record + 24);
        const auto localHeader = (juce::int64) le32 (record + 42);
        const bool fits = localHeader + 30 + compressed <= directoryAt
                          && uncompressed <= (stored ? compressed : compressed * mostInflatedPerByte + mostInflatedPerByte);
        if (fits)
            return {};
        const auto name = juce::String::fromUTF8 (reinterpret_cast<const char*> (record + 46), (int) le16 (record + 28));
        return "its entry \"" + name + "\" claims more bytes than the archive holds";
    }
}

std::unique_ptr<juce::ZipFile> openCheckedArchive (std::unique_ptr<juce::InputStream> input, juce::String& damage)
{
    damage.clear();
    const auto total = input != nullptr ? input->getTotalLength() : 0;
    if (total < endRecordBytes)
        return nullptr;

    // The directory's end record closes the archive, after a comment of at most 64 KB. The
    // framework would read everything from wherever it starts looking to the end.
    const auto tailBytes = std::min (total, endRecordBytes + mostCommentBytes);
    juce::HeapBlock<juce::uint8> tail ((size_t) tailBytes);
    if (! input->setPosition (total - tailBytes) || input->read (tail.get(), (int) tailBytes) != (int) tailBytes)
    {
        damage = "it could not be read to its end";
        return nullptr;
    }

    juce::int64 found = tailBytes - endRecordBytes;
    while (found >= 0 && le32 (tail.get() + found) != 0x06054b50)
        --found;
    if (found < 0)
        return nullptr;

    const auto* end = tail.get() + found;
    const auto endAt = total - tailBytes + found;
    const auto entries = (int) le16 (end + 10);
    const auto directoryBytes = (juce::int64) le32 (end + 12);
    const auto directoryAt = (juce::int64) le32 (end + 16);
    if (directoryAt + directoryBytes > endAt)
    {
        damage = "its zip directory claims more bytes than the archive holds";
        return nullptr;
    }
    if (directoryBytes > mostDirectoryBytes)
    {
        damage = "its zip directory is larger than " + juce::String (mostDirectoryBytes >> 20) + " MB";
        return nullptr;
    }
    // Only a zip64 record may lie between the two; the framework reads all that lies between.
    if (endAt - directoryAt - directoryBytes > mostZip64RecordsBytes)
    {
        damage = "its zip directory does not end where its end record begins";
        return nullptr;
    }

    // Every entry as the framework will read it: from where the end record says the directory
    // starts (or 4 bytes before, where some writers' directories start) to the end, one record
    // after the other, as many as the end record counts and as far as the bytes reach.
    auto from = directoryAt;
    if (from >= 4)
    {
        juce::uint8 signature[8] = {};
        if (input->setPosition (from - 4) && input->read (signature, 8) == 8
            && le32 (signature + 4) != 0x02014b50 && le32 (signature) == 0x02014b50)
            from -= 4;
    }
    const auto size = (std::size_t) (endAt + endRecordBytes - from);
    juce::HeapBlock<juce::uint8> directory (size);
    if (! input->setPosition (from) || input->read (directory.get(), (int) size) != (int) size)
    {
        damage = "its zip directory could not be read";
        return nullptr;
    }
    std::size_t at = 0;
    for (int i = 0; i < entries && at + 46 <= size; ++i)
    {
        const auto* record = directory.get() + at;
        if (at + 46 + le16 (record + 28) > size)
            break;
        if (damage = overclaim (record, from); damage.isNotEmpty())
            return nullptr;
        at += 46 + le16 (record + 28) + le16 (record + 30) + le16 (record + 32);
    }

    // Seen through a view that ends with the end record, the framework finds that record first.
    auto* archive = input.release();
    return std::make_unique<juce::ZipFile> (new juce::SubregionStream (archive, 0, endAt + endRecordBytes, true), true);
}

std::unique_ptr<juce::ZipFile> openArchiveFile (const juce::File& file, const juce::String& whatItShouldBe, juce::String& error)
{
    std::unique_ptr<juce::InputStream> input = openFileToRead (file, whatItShouldBe, maxArchiveFileBytes, error);
    if (input == nullptr)
        return nullptr;

    WatchedInput* watched = nullptr;
    if (auto* watch = currentLoadWatch())
    {
        auto wrapped = std::make_unique<WatchedInput> (std::move (input), *watch, false);
        watched = wrapped.get();
        input = std::move (wrapped);
    }

    // A zip starts with its first entry's header, or, when it holds nothing, with its directory's end.
    juce::uint8 head[4] = {};
    if (input->read (head, 4) != 4 || head[0] != 'P' || head[1] != 'K' || ! ((head[2] == 3 && head[3] == 4) || (head[2] == 5 && head[3] == 6)))
    {
        error = file.getFullPathName() + " is not " + whatItShouldBe + ".";
        return nullptr;
    }

    juce::String damage;
    auto archive = openCheckedArchive (std::move (input), damage);
    if (archive == nullptr)
        error = file.getFullPathName() + " is damaged: " + (damage.isNotEmpty() ? damage : juce::String ("it has no zip directory at its end")) + ".";
    else if (watched != nullptr)
        watched->startReporting();
    return archive;
}

//============================================================================== ZipWriter
struct ZipWriter::Entry
{
    std::unique_ptr<juce::InputStream> content;
    int level = 9;
    juce::String name;
    juce::Time time;
    std::uint32_t checksum = 0;
    juce::int64 compressedSize = 0, uncompressedSize = 0, headerStart = 0;
};

ZipWriter::ZipWriter() = default;
ZipWriter::~ZipWriter() = default;
ZipWriter::ZipWriter (ZipWriter&&) noexcept = default;
ZipWriter& ZipWriter::operator= (ZipWriter&&) noexcept = default;

void ZipWriter::addEntry (std::unique_ptr<juce::InputStream> content, int level, const juce::String& name, juce::Time time)
{
    auto entry = std::make_unique<Entry>();
    entry->content = std::move (content);
    entry->level = juce::jlimit (0, 9, level);
    entry->name = name;
    entry->time = time;
    entries.push_back (std::move (entry));
}

namespace
{
    /** What an entry's header says of it. */
    struct EntryFields
    {
        const juce::String& name;
        juce::Time time;
        int level;
        std::uint32_t checksum;
        juce::int64 compressedSize, uncompressedSize;
    };

    /** What the framework's writer puts before each entry and again in the directory. */
    void writeFlagsAndSizes (juce::OutputStream& target, const EntryFields& e)
    {
        const auto t = e.time;
        target.writeShort (10);                        // version needed
        target.writeShort ((short) (1 << 11));         // the name is UTF-8
        target.writeShort (e.level > 0 ? (short) 8 : (short) 0);
        // The framework's own packing of the time (its seconds not halved), kept so that the bytes stay its own.
        target.writeShort ((short) (t.getSeconds() + (t.getMinutes() << 5) + (t.getHours() << 11)));
        target.writeShort ((short) (t.getDayOfMonth() + ((t.getMonth() + 1) << 5) + ((t.getYear() - 1980) << 9)));
        target.writeInt ((int) e.checksum);
        target.writeInt ((int) (std::uint32_t) e.compressedSize);
        target.writeInt ((int) (std::uint32_t) e.uncompressedSize);
        target.writeShort ((short) (e.name.toUTF8().sizeInBytes() - 1));
        target.writeShort (0);                         // no extra field
    }

    /** zlib's deflate of one entry, ended however the entry's writing ends. */
    struct Deflater
    {
        z_stream stream {};
        bool open = false;

        explicit Deflater (int level)
        {
            open = deflateInit2 (&stream, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK;
        }
        ~Deflater() { if (open) deflateEnd (&stream); }
        Deflater (const Deflater&) = delete;
        Deflater& operator= (const Deflater&) = delete;

        /** Deflates the bytes (all of them, then the end when `last`) into the target. */
        bool deflateInto (juce::OutputStream& target, const unsigned char* data, size_t size, bool last, std::vector<unsigned char>& out)
        {
            stream.next_in = const_cast<unsigned char*> (data);
            stream.avail_in = (uInt) size;
            for (;;)
            {
                stream.next_out = out.data();
                stream.avail_out = (uInt) out.size();
                const auto result = deflate (&stream, last ? Z_FINISH : Z_NO_FLUSH);
                if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
                    return false;
                const auto produced = out.size() - stream.avail_out;
                if (produced > 0 && ! target.write (out.data(), produced))
                    return false;
                if (last ? result == Z_STREAM_END : stream.avail_in == 0 && stream.avail_out != 0)
                    return true;
            }
        }
    };
}

bool ZipWriter::writeToStream (juce::OutputStream& target) const
{
    const auto fileStart = target.getPosition();
    std::vector<unsigned char> in (65536), out (65536);

    for (const auto& entry : entries)
    {
        auto& e = *entry;
        e.headerStart = target.getPosition() - fileStart;
        target.writeInt (0x04034b50);
        writeFlagsAndSizes (target, { e.name, e.time, e.level, 0, 0, 0 });
        target << e.name;
        const auto dataStart = target.getPosition();

        // The data goes out as it is read; the header is written again with its sizes after it.
        std::unique_ptr<Deflater> deflater;
        if (e.level > 0)
        {
            deflater = std::make_unique<Deflater> (e.level);
            if (! deflater->open)
                return false;
        }
        std::uint32_t checksum = (std::uint32_t) crc32 (0, nullptr, 0);
        juce::int64 read = 0;
        if (e.content != nullptr)
        {
            while (! e.content->isExhausted())
            {
                const auto got = e.content->read (in.data(), (int) in.size());
                if (got < 0)
                    return false;
                if (got == 0)
                    break;
                checksum = (std::uint32_t) crc32 (checksum, in.data(), (uInt) got);
                read += got;
                if (deflater != nullptr ? ! deflater->deflateInto (target, in.data(), (size_t) got, false, out)
                                        : ! target.write (in.data(), (size_t) got))
                    return false;
            }
            e.content.reset();
        }
        if (deflater != nullptr && ! deflater->deflateInto (target, nullptr, 0, true, out))
            return false;

        e.checksum = checksum;
        e.uncompressedSize = read;
        e.compressedSize = target.getPosition() - dataStart;
        const auto end = target.getPosition();
        if (! target.setPosition (fileStart + e.headerStart + 4))
            return false;
        writeFlagsAndSizes (target, { e.name, e.time, e.level, e.checksum, e.compressedSize, e.uncompressedSize });
        if (! target.setPosition (end))
            return false;
    }

    const auto directoryStart = target.getPosition();
    for (const auto& entry : entries)
    {
        const auto& e = *entry;
        target.writeInt (0x02014b50);
        target.writeShort (0x0014);                    // version made by
        writeFlagsAndSizes (target, { e.name, e.time, e.level, e.checksum, e.compressedSize, e.uncompressedSize });
        target.writeShort (0);                         // comment
        target.writeShort (0);                         // disk
        target.writeShort (0);                         // internal attributes
        target.writeInt (0);                           // external attributes
        target.writeInt ((int) (std::uint32_t) e.headerStart);
        target << e.name;
    }
    const auto directoryEnd = target.getPosition();

    // As the framework writes it: past 65,535 entries or 4 GB the count and places wrap, which
    // whyArchiveIsNotWhole then finds.
    target.writeInt (0x06054b50);
    target.writeShort (0);
    target.writeShort (0);
    target.writeShort ((short) entries.size());
    target.writeShort ((short) entries.size());
    target.writeInt ((int) (directoryEnd - directoryStart));
    target.writeInt ((int) (directoryStart - fileStart));
    target.writeShort (0);
    return true;
}

namespace
{
    void addEntry (ZipWriter& zip, const juce::String& name, const juce::MemoryBlock& bytes, int level)
    {
        // The framework's copy of an empty block hands memcpy a null pointer; an empty entry needs no copy.
        auto stream = bytes.isEmpty() ? std::make_unique<juce::MemoryInputStream> (nullptr, 0, false)
                                      : std::make_unique<juce::MemoryInputStream> (bytes, true);
        zip.addEntry (std::move (stream), level, name, juce::Time::getCurrentTime());
    }
}

void addMemoryEntry (ZipWriter& zip, const juce::String& name, const juce::MemoryBlock& bytes)
{
    addEntry (zip, name, bytes, 9);
}

void addTextEntry (ZipWriter& zip, const juce::String& name, const juce::String& text)
{
    const auto utf8 = text.toUTF8();
    addMemoryEntry (zip, name, juce::MemoryBlock (utf8.getAddress(), utf8.sizeInBytes() - 1));
}

void addStoredEntry (ZipWriter& zip, const juce::String& name, const juce::MemoryBlock& bytes)
{
    addEntry (zip, name, bytes, 0);
}

void addStreamEntry (ZipWriter& zip, const juce::String& name, std::unique_ptr<juce::InputStream> input, int level)
{
    zip.addEntry (std::move (input), level, name, juce::Time::getCurrentTime());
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

        // Deflated data that breaks off ends the stream early: what came is not the entry.
        if (const auto* entry = zip.getEntry (index); entry != nullptr && (juce::int64) read.getSize() < entry->uncompressedSize)
            return EntryRead::damaged;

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

namespace
{
    /** Byte order of the names' UTF-8, which the strings hold as they are. */
    bool nameBefore (const juce::String& a, const juce::String& b)
    {
        return std::strcmp (a.toRawUTF8(), b.toRawUTF8()) < 0;
    }
}

ZipEntryIndex::ZipEntryIndex (juce::ZipFile& archive) : zip (archive)
{
    const int count = zip.getNumEntries();
    byName.reserve ((std::size_t) std::max (0, count));
    // Some zip tools write the folders of a name with backslashes; the name is the same.
    for (int i = 0; i < count; ++i)
        if (const auto* entry = zip.getEntry (i))
            byName.emplace_back (entry->filename.replaceCharacter ('\\', '/'), i);

    std::sort (byName.begin(), byName.end(), [] (const auto& a, const auto& b)
    {
        return nameBefore (a.first, b.first) || (! nameBefore (b.first, a.first) && a.second < b.second);
    });
    byName.erase (std::unique (byName.begin(), byName.end(), [] (const auto& a, const auto& b) { return a.first == b.first; }),
                  byName.end());
}

int ZipEntryIndex::find (const juce::String& name) const
{
    const auto found = std::lower_bound (byName.begin(), byName.end(), name,
                                         [] (const auto& entry, const juce::String& n) { return nameBefore (entry.first, n); });
    return found != byName.end() && found->first == name ? found->second : -1;
}

juce::StringArray ZipEntryIndex::namesStartingWith (const juce::String& prefix) const
{
    juce::StringArray names;
    auto at = std::lower_bound (byName.begin(), byName.end(), prefix,
                                [] (const auto& entry, const juce::String& n) { return nameBefore (entry.first, n); });
    // Bytes compared as bytes: a stored name need not be whole UTF-8.
    const auto prefixBytes = prefix.getNumBytesAsUTF8();
    for (; at != byName.end() && std::strncmp (at->first.toRawUTF8(), prefix.toRawUTF8(), prefixBytes) == 0; ++at)
        names.add (at->first);
    return names;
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
    const auto got = std::max (0, stream->source->read (stream->head.getData(), (int) headSize));
    stream->head.setSize ((size_t) got);
    stream->sourcePosition = got;
    if (got < headSize)
        stream->endsAt (got);
    return stream;
}

ZipEntryStream::ZipEntryStream (juce::ZipFile& z, int i, juce::int64 statedLength) : zip (z), index (i), length (statedLength) {}

bool ZipEntryStream::reopen()
{
    source.reset (zip.createStreamForEntry (index));
    sourcePosition = 0;
    return source != nullptr;
}

void ZipEntryStream::endsAt (juce::int64 realEnd) noexcept
{
    // From here on the entry is as long as its data, so that every reader and skip over it ends.
    short_ = true;
    length = std::min (length, realEnd);
    position = std::min (position, length);
}

bool ZipEntryStream::skipSourceTo (juce::int64 target)
{
    // Not the framework's skip: over a source whose data ends early it would wait for ever.
    // A cancelled load ends it too: a long run of silence inflates for a good while from the few
    // bytes of the archive the load's watch sees.
    char scratch[16384];
    while (sourcePosition < target)
    {
        const auto got = loadCancelled() ? 0 : source->read (scratch, (int) std::min<juce::int64> (target - sourcePosition, (juce::int64) sizeof (scratch)));
        if (got <= 0)
        {
            endsAt (sourcePosition);
            return false;
        }
        sourcePosition += got;
    }
    return true;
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
    if (! skipSourceTo (position))
        return done;

    const auto got = std::max (0, source->read (dest + done, wanted));
    sourcePosition += got;
    position += got;
    if (got < wanted)
        endsAt (sourcePosition);
    return done + got;
}

bool ZipEntryStream::holdsItsStatedLength()
{
    return ! short_ && skipSourceTo (length);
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
    return readZipEntry (ZipEntryIndex (zip), name, bytes, maxBytes);
}

EntryRead readZipEntryText (juce::ZipFile& zip, const juce::String& name, juce::String& text)
{
    juce::MemoryBlock bytes;
    return textOf (readZipEntry (zip, name, bytes, maxJsonEntryBytes), bytes, text);
}

void MissingEntries::add (const juce::String& entry, const juce::String& consequence)
{
    const auto [place, added] = placeOf.try_emplace (entry, entries.size());
    if (! added)
    {
        ++alsoSilent[(size_t) place->second];
        return;
    }
    entries.add (entry);
    consequences.add (consequence);
    alsoSilent.push_back (0);
}

juce::String MissingEntries::describe (const juce::String& opened) const
{
    if (entries.isEmpty())
        return {};
    constexpr int named = 3;
    juce::StringArray parts;
    for (int i = 0; i < std::min (named, entries.size()); ++i)
    {
        const auto more = alsoSilent[(size_t) i];
        const auto sharers = more == 0 ? juce::String()
                           : more == 1 ? ", nor has the sample that shares it"
                                       : ", nor have the " + juce::String (more) + " samples that share it";
        parts.add (entries[i] + " (" + consequences[i] + sharers + ")");
    }
    if (entries.size() == 1)
        return opened + " without " + parts[0] + ".";

    const auto last = entries.size() > named ? juce::String (entries.size() - named) + " more" : parts[parts.size() - 1];
    if (entries.size() <= named)
        parts.remove (parts.size() - 1);
    return opened + " without " + juce::String (entries.size()) + " of its entries: " + parts.joinIntoString (", ") + " and " + last + ".";
}

juce::String whyArchiveIsNotWhole (std::unique_ptr<juce::InputStream> written)
{
    // The framework's writer keeps the count of entries in 16 bits and the directory's place in 32,
    // so past 65,535 entries or 4 GB its end record no longer describes the directory before it.
    const auto total = written != nullptr ? written->getTotalLength() : 0;
    juce::uint8 end[endRecordBytes] = {};
    if (total < endRecordBytes || ! written->setPosition (total - endRecordBytes)
        || written->read (end, (int) endRecordBytes) != (int) endRecordBytes || le32 (end) != 0x06054b50)
        return "it has no zip directory at its end";

    const auto directoryBytes = (juce::int64) le32 (end + 12);
    if ((juce::int64) le32 (end + 16) + directoryBytes != total - endRecordBytes || directoryBytes > mostDirectoryBytes)
        return "its zip directory is not where its end record says (it would hold more than a zip file can)";

    juce::HeapBlock<juce::uint8> directory ((size_t) directoryBytes);
    if (! written->setPosition (total - endRecordBytes - directoryBytes)
        || written->read (directory.get(), (int) directoryBytes) != (int) directoryBytes)
        return "its zip directory could not be read";
    std::int64_t records = 0;
    juce::int64 at = 0;
    for (; at + 46 <= directoryBytes && le32 (directory + at) == 0x02014b50; ++records)
        at += 46 + le16 (directory + at + 28) + le16 (directory + at + 30) + le16 (directory + at + 32);
    if (at != directoryBytes)
        return "its zip directory is damaged";
    if (records != (std::int64_t) le16 (end + 10))
        return "it holds " + juce::String (records) + " entries, more than the 65,535 a zip file can count";

    juce::String damage;
    const auto archive = openCheckedArchive (std::move (written), damage);
    if (archive == nullptr)
        return damage.isNotEmpty() ? damage : juce::String ("it does not open as a zip archive");
    if (archive->getNumEntries() != (int) records)
        return "it opens with " + juce::String (archive->getNumEntries()) + " of its " + juce::String (records) + " entries";
    // The readers' own limits on what they take of an entry.
    for (int i = 0; i < archive->getNumEntries(); ++i)
    {
        const auto* entry = archive->getEntry (i);
        const auto most = mostBytesReadOf (entry->filename);
        if (most > 0 && entry->uncompressedSize > most)
            return "its entry \"" + entry->filename + "\" holds " + juce::String ((entry->uncompressedSize + (1 << 20) - 1) >> 20)
                 + " MB, more than its reader takes (" + juce::String (most >> 20) + " MB)";
    }
    return {};
}

bool writeArchiveInPlace (const ZipWriter& zip, const juce::File& target, juce::String& error)
{
    const auto readsBackWhole = [&target] (const juce::File& written, juce::String& why)
    {
        const auto cause = whyArchiveIsNotWhole (std::make_unique<juce::FileInputStream> (written));
        if (cause.isNotEmpty())
            why = "what was written would not read back whole (" + cause + "); " + target.getFullPathName()
                + " was left as it was";
        return cause.isEmpty();
    };
    return writeFileInPlace (target, error, [&zip, &target] (juce::OutputStream& stream, juce::String& why)
    {
        if (zip.writeToStream (stream))
            return true;
        why = loadCancelled() ? juce::String (saveCancelledMessage)
                              : "the archive could not be put together (" + target.getFullPathName() + ")";
        return false;
    }, readsBackWhole);
}

namespace
{
    /** Writes into a memory block that it grows as it goes and never shrinks on its own: the
        framework's memory stream gives back what it did not use as it goes, and when memory runs
        out there, it throws from its destructor, which ends the process. */
    class BlockOutput : public juce::OutputStream
    {
    public:
        explicit BlockOutput (juce::MemoryBlock& target) : block (target) {}

        bool write (const void* data, size_t count) override
        {
            const auto end = position + count;
            if (end > block.getSize())
                block.setSize (std::max (end, block.getSize() * 2), false);
            std::memcpy (static_cast<char*> (block.getData()) + position, data, count);
            position = end;
            written = std::max (written, end);
            return true;
        }
        bool setPosition (juce::int64 at) override
        {
            if (at < 0 || (size_t) at > written)
                return false;
            position = (size_t) at;
            return true;
        }
        juce::int64 getPosition() override { return (juce::int64) position; }
        void flush() override {}

        /** Gives back the room beyond what was written; throws std::bad_alloc when it cannot. */
        void trim() { block.setSize (written, false); }

    private:
        juce::MemoryBlock& block;
        size_t position = 0, written = 0;
    };
} // namespace

bool writeArchiveToMemory (const ZipWriter& zip, juce::MemoryBlock& bytes, juce::String& error)
{
    bytes.reset();
    {
        BlockOutput out (bytes);
        if (! zip.writeToStream (out))
        {
            error = "the archive could not be put together";
            return false;
        }
        out.trim();
    }
    const auto cause = whyArchiveIsNotWhole (std::make_unique<juce::MemoryInputStream> (bytes, false));
    if (cause.isEmpty())
        return true;
    error = "what was written would not read back whole (" + cause + ")";
    bytes.reset();
    return false;
}

} // namespace formats
