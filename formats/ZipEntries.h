// Entries of the zip archives the program writes and reads (song and instrument files):
// adding in-memory entries, reading bounded entries back and putting a finished archive in place.
#pragma once

#include "formats/SampleDecode.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace formats
{

/** Largest entry the readers take into memory, by kind. JSON documents and pattern blocks are
    small in any real file; sample audio is never taken whole (ZipEntryStream). */
constexpr std::size_t maxJsonEntryBytes = (std::size_t) 16 << 20;
constexpr std::size_t maxPatternEntryBytes = (std::size_t) 64 << 20;

enum class EntryRead
{
    found,      // the bytes were read completely
    missing,    // no entry of that exact name, or its stream could not be opened
    tooLarge,   // the entry holds more than the caller's bound; nothing was kept
    damaged     // its data ends before the size the archive states for it; nothing was kept
};

/** What a read found missing from an archive: each entry that the file's own documents call for
    but that it does not hold (or that could not be opened), with what the read made of that. */
class MissingEntries
{
public:
    /** `entry` is the name the file should hold ("patterns/0003.bin"), `consequence` what it
        leaves ("pattern 3 is empty"). An entry added again is audio that samples share: it is
        named once, with its first consequence and how many more samples it leaves silent. */
    void add (const juce::String& entry, const juce::String& consequence);

    bool isEmpty() const noexcept { return entries.isEmpty(); }

    /** The one sentence the user is shown, after `opened` ("The song opened"): "The song opened
        without patterns/0003.bin (pattern 3 is empty)."; with several, the count and the first
        three ("... without 5 of its entries: a (...), b (...), c (...) and 2 more."). */
    juce::String describe (const juce::String& opened) const;

private:
    juce::StringArray entries, consequences;
    std::vector<int> alsoSilent;                  // by entry: the samples named after the first
    std::map<juce::String, int> placeOf;          // each entry's place in the list
};

/** The archive in `input`, opened for reading once its directory was found at its end and what it
    claims was held against the bytes it lies in: the directory lies within the archive and is at
    most 16 MB, every entry's data lies before it, a stored entry is no longer than its bytes and
    a deflated one no longer than deflate can make of them. Null otherwise, with `damage` saying
    what claims too much ("its entry "x" claims more bytes than the archive holds"), or empty when
    there is no zip directory at all. Nothing near the archive's size is read on the way: its last
    64 KB and its directory. */
std::unique_ptr<juce::ZipFile> openCheckedArchive (std::unique_ptr<juce::InputStream> input, juce::String& damage);

/** openCheckedArchive of a file the user chose, opened through the file gate (FileGate.h). A file
    that is no regular file, does not start as a zip archive does, or is damaged is refused at once
    with a message for the user that names it. */
std::unique_ptr<juce::ZipFile> openArchiveFile (const juce::File& file, const juce::String& whatItShouldBe, juce::String& error);

/** The archives the program writes, in the bytes the framework's zip writer makes of them, but
    written straight into their target as each entry's stream is read and deflated: no entry is
    held whole in memory on the way, and memory running out is an exception that leaves the writer
    as any other does (the framework's compressor would throw it from its destructor, which ends the
    process). The target must be able to go back: each entry's header is written again with its
    sizes once its data is written. */
class ZipWriter
{
public:
    ZipWriter();
    ~ZipWriter();
    ZipWriter (ZipWriter&&) noexcept;
    ZipWriter& operator= (ZipWriter&&) noexcept;

    /** Adds the entry `name`, whose bytes the stream gives when the archive is written, deflated
        at `level` (0 stores them), stamped with `time`. */
    void addEntry (std::unique_ptr<juce::InputStream> content, int level, const juce::String& name, juce::Time time);

    /** Writes the entries added so far, in order, then the directory; false when a stream failed
        or the target took no more bytes. Throws what the streams and the target throw (std::bad_alloc
        when memory runs out). Once only: the entries' streams are read up. */
    bool writeToStream (juce::OutputStream& target) const;

private:
    struct Entry;
    std::vector<std::unique_ptr<Entry>> entries;

    JUCE_DECLARE_NON_COPYABLE (ZipWriter)
};

/** Adds a copy of the bytes, deflated at level 9 and stamped with the current time. */
void addMemoryEntry (ZipWriter& zip, const juce::String& name, const juce::MemoryBlock& bytes);

/** Adds the text's UTF-8 bytes (no terminator) through addMemoryEntry. */
void addTextEntry (ZipWriter& zip, const juce::String& name, const juce::String& text);

/** Adds a copy of the bytes without compression, stamped with the current time. */
void addStoredEntry (ZipWriter& zip, const juce::String& name, const juce::MemoryBlock& bytes);

/** Adds what the stream gives when the archive is written (at `level`, 0 storing it), stamped with
    the current time; the archive takes the stream. */
void addStreamEntry (ZipWriter& zip, const juce::String& name, std::unique_ptr<juce::InputStream> input, int level);

/** The entries of an open archive by exact name (case-sensitive; the first of equal names; a
    backslash in a stored name read as the "/" that some zip tools write it for), gathered once so
    that a reader looking up thousands of entries does not scan the list each time.
    The names are sorted, not hashed: an archive's names are chosen by whoever wrote it, and names
    that share a hash would make a table of them quadratic. */
class ZipEntryIndex
{
public:
    explicit ZipEntryIndex (juce::ZipFile& zip);

    /** The index of the first entry named exactly `name`, or -1. */
    int find (const juce::String& name) const;

    /** The names that start with `prefix`, in the order of their bytes. */
    juce::StringArray namesStartingWith (const juce::String& prefix) const;

    juce::ZipFile& getZip() const noexcept { return zip; }
    int size() const noexcept { return (int) byName.size(); }

private:
    juce::ZipFile& zip;
    std::vector<std::pair<juce::String, int>> byName;   // sorted by name, then index; one of each name
};

/** One entry of an open archive as a stream a decoder can seek in, read straight from the archive
    without holding the entry. A position is only reached when something is read there, so a
    reader that steps over the sound data to the end of the entry costs nothing, and going back
    opens the entry again. Its first 64 KB, where the headers are, are kept, so that looking at
    them twice reads them once. The entry's stated size is its length, and only a claim: once a
    read finds the data ending before it, the stream is as long as its data and exhausted there,
    so that every read and skip over it ends, and fellShort() says so. */
class ZipEntryStream : public ClaimedLengthInput
{
public:
    /** Null when the archive has no such entry or cannot open it. */
    static std::unique_ptr<ZipEntryStream> open (juce::ZipFile& zip, int index);

    juce::int64 getTotalLength() override { return length; }
    bool isExhausted() override { return position >= length; }
    juce::int64 getPosition() override { return position; }
    bool setPosition (juce::int64 newPosition) override;
    int read (void* destBuffer, int maxBytesToRead) override;
    bool fellShort() const noexcept override { return short_; }
    bool holdsItsStatedLength() override;

private:
    ZipEntryStream (juce::ZipFile&, int index, juce::int64 length);
    bool reopen();
    void endsAt (juce::int64 realEnd) noexcept;
    bool skipSourceTo (juce::int64 target);

    juce::ZipFile& zip;
    int index;
    juce::int64 length, position = 0;
    juce::MemoryBlock head;
    std::unique_ptr<juce::InputStream> source;
    juce::int64 sourcePosition = 0;
    bool short_ = false;
};

/** The entry named exactly `name` as a stream (null when there is none). */
std::unique_ptr<ZipEntryStream> openZipEntry (const ZipEntryIndex& entries, const juce::String& name);

/** Reads the first entry named exactly `name` (case-sensitive). The entry's declared size is not
    trusted: reading stops as soon as more than `maxBytes` come out of the stream, and data that
    ends before it is damaged. */
EntryRead readZipEntry (const ZipEntryIndex& entries, const juce::String& name, juce::MemoryBlock& bytes, std::size_t maxBytes);

/** readZipEntry of a JSON entry (at most maxJsonEntryBytes), decoded as UTF-8. */
EntryRead readZipEntryText (const ZipEntryIndex& entries, const juce::String& name, juce::String& text);

/** The same over the archive itself, looking the name up in its list (for one-off reads). */
EntryRead readZipEntry (juce::ZipFile& zip, const juce::String& name, juce::MemoryBlock& bytes, std::size_t maxBytes);
EntryRead readZipEntryText (juce::ZipFile& zip, const juce::String& name, juce::String& text);

/** Why an archive just written would not read back with every entry it was given (more entries
    than a zip file counts, more bytes than it addresses, an entry larger than its reader takes:
    a document beyond maxJsonEntryBytes, a pattern block beyond maxPatternEntryBytes), or empty
    when it reads back whole: the check every archive the program writes passes before it is kept. */
juce::String whyArchiveIsNotWhole (std::unique_ptr<juce::InputStream> written);

/** Writes the archive through writeFileInPlace (FileProblems.h): a failure or a kill never leaves
    a damaged target or a file named like it, and a link stays a link, and what was written only
    replaces the target when it reads back whole (whyArchiveIsNotWhole). False with `error` set to
    the message for the user; a write stopped through the thread's load watch leaves the target as
    it was and says saveCancelledMessage. */
bool writeArchiveInPlace (const ZipWriter& zip, const juce::File& target, juce::String& error);

/** Writes the archive into `bytes`; false, with `bytes` emptied and `error` set, when it could not
    be written or would not read back whole. */
bool writeArchiveToMemory (const ZipWriter& zip, juce::MemoryBlock& bytes, juce::String& error);

/** What a write that was asked to stop says of itself. */
inline constexpr const char* saveCancelledMessage = "The save was cancelled.";

} // namespace formats
