// Entries of the zip archives the program writes and reads (song and instrument files):
// adding in-memory entries, reading bounded entries back and putting a finished archive in place.
#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <unordered_map>

namespace formats
{

/** Largest entry the readers take into memory, by kind. JSON documents and pattern blocks are
    small in any real file; the sample bound leaves room for long stereo recordings. */
constexpr std::size_t maxJsonEntryBytes = (std::size_t) 16 << 20;
constexpr std::size_t maxPatternEntryBytes = (std::size_t) 64 << 20;
constexpr std::size_t maxSampleEntryBytes = (std::size_t) 1 << 30;

enum class EntryRead
{
    found,      // the bytes were read completely
    missing,    // no entry of that exact name, or its stream could not be opened
    tooLarge    // the entry holds more than the caller's bound; nothing was kept
};

/** Adds a copy of the bytes, deflated at level 9 and stamped with the current time. */
void addMemoryEntry (juce::ZipFile::Builder& zip, const juce::String& name, const juce::MemoryBlock& bytes);

/** Adds the text's UTF-8 bytes (no terminator) through addMemoryEntry. */
void addTextEntry (juce::ZipFile::Builder& zip, const juce::String& name, const juce::String& text);

/** Adds a copy of the bytes without compression, stamped with the current time. */
void addStoredEntry (juce::ZipFile::Builder& zip, const juce::String& name, const juce::MemoryBlock& bytes);

/** The entries of an open archive by exact name (case-sensitive; the first of equal names),
    gathered once so that a reader looking up thousands of entries does not scan the list each time. */
class ZipEntryIndex
{
public:
    explicit ZipEntryIndex (juce::ZipFile& zip);

    /** The index of the first entry named exactly `name`, or -1. */
    int find (const juce::String& name) const;

    juce::ZipFile& getZip() const noexcept { return zip; }
    int size() const noexcept { return (int) firstByName.size(); }

private:
    juce::ZipFile& zip;
    std::unordered_map<juce::String, int> firstByName;
};

/** Reads the first entry named exactly `name` (case-sensitive). The entry's declared size is not
    trusted: reading stops as soon as more than `maxBytes` come out of the stream. */
EntryRead readZipEntry (const ZipEntryIndex& entries, const juce::String& name, juce::MemoryBlock& bytes, std::size_t maxBytes);

/** readZipEntry of a JSON entry (at most maxJsonEntryBytes), decoded as UTF-8. */
EntryRead readZipEntryText (const ZipEntryIndex& entries, const juce::String& name, juce::String& text);

/** The same over the archive itself, looking the name up in its list (for one-off reads). */
EntryRead readZipEntry (juce::ZipFile& zip, const juce::String& name, juce::MemoryBlock& bytes, std::size_t maxBytes);
EntryRead readZipEntryText (juce::ZipFile& zip, const juce::String& name, juce::String& text);

/** Writes the archive through writeFileInPlace (FileProblems.h): a failure or a kill never leaves
    a damaged target or a file named like it, and a link stays a link. False with `error` set to
    the message for the user. */
bool writeArchiveInPlace (const juce::ZipFile::Builder& zip, const juce::File& target, juce::String& error);

} // namespace formats
