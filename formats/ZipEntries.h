// Entries of the zip archives the program writes and reads (song and instrument files):
// adding in-memory entries, reading bounded entries back and putting a finished archive in place.
#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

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

/** Reads the first entry named exactly `name` (case-sensitive). The entry's declared size is not
    trusted: reading stops as soon as more than `maxBytes` come out of the stream. */
EntryRead readZipEntry (juce::ZipFile& zip, const juce::String& name, juce::MemoryBlock& bytes, std::size_t maxBytes);

/** readZipEntry of a JSON entry, decoded as UTF-8. An oversized entry reads as found but empty,
    which parses as no document. */
bool readZipEntryText (juce::ZipFile& zip, const juce::String& name, juce::String& text);

/** Writes the archive to a temporary file beside `target` and then replaces `target` with it, so
    a failure never leaves a damaged target. Creates missing parent folders. The temporary file
    never outlives the call. False with `error` set to the message for the user. */
bool writeArchiveInPlace (const juce::ZipFile::Builder& zip, const juce::File& target, juce::String& error);

} // namespace formats
