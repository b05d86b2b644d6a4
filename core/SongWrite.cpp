/*
 * Writes one copy of the song to a file or into memory from the cheapest source that still holds
 * it: kept bytes, then the kept file, then a fresh encoding. A kept file counts only while the
 * fingerprint of its bytes matches the one in its stamp; size and time do not decide it. Both
 * writeTo and bytes leave in result what now holds the song, so getResult is read after them, and
 * as they share it without a lock, calls on one object must not overlap.
 */
#include "core/SongWrite.h"

#include "formats/FileProblems.h"
#include "formats/LoadWatch.h"
#include "formats/SongFile.h"
#include "formats/ZipEntries.h"

#include <new>
#include <stdexcept>

namespace core
{

FileStamp FileStamp::of (const juce::File& file)
{
    if (! file.existsAsFile())
        return {};
    return { file.getSize(), file.getLastModificationTime().toMilliseconds(), {} };
}

FileStamp FileStamp::withContentsOf (const juce::File& file)
{
    auto stamp = of (file);
    // When the bytes cannot be read, contents stays empty: the stamp is still valid, but
    // stillHeldBy refuses it.
    if (stamp.isValid())
        stamp.contents = fileFingerprint (file);
    return stamp;
}

bool FileStamp::stillHeldBy (const juce::File& file) const
{
    // The test for empty contents comes first because an unreadable file's fingerprint is empty as
    // well, and two empty texts would pass as a match.
    return contents.isNotEmpty() && file.existsAsFile() && fileFingerprint (file) == contents;
}

juce::String FileStamp::toText() const
{
    return isValid() ? juce::String (size) + ":" + juce::String (modifiedMs) : juce::String();
}

FileStamp FileStamp::parse (const juce::String& text)
{
    const auto size = text.upToFirstOccurrenceOf (":", false, false);
    const auto time = text.fromFirstOccurrenceOf (":", false, false);
    // A time may be negative (before 1970) but a size may not, so "1200:-5" is taken and "-1:5" is
    // refused. A parsed stamp has no contents and so never passes stillHeldBy.
    if (size.isEmpty() || time.isEmpty() || ! size.containsOnly ("0123456789") || ! time.containsOnly ("-0123456789"))
        return {};
    return { size.getLargeIntValue(), time.getLargeIntValue(), {} };
}

juce::String songFingerprint (const void* data, std::size_t size)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (const auto* byte = static_cast<const std::uint8_t*> (data), * end = byte + size; byte != end; ++byte)
        hash = (hash ^ *byte) * 1099511628211ull;
    return juce::String::toHexString ((juce::int64) hash);
}

juce::String fileFingerprint (const juce::File& file)
{
    if (! file.existsAsFile())
        return {};
    // Mapping an empty file gives no data, which below means a failed read; hashing zero bytes
    // gives the hash's start value instead, so an empty file still has a fingerprint.
    if (file.getSize() == 0)
        return songFingerprint (nullptr, 0);
    const juce::MemoryMappedFile mapped (file, juce::MemoryMappedFile::readOnly);
    if (mapped.getData() == nullptr)
        return {};
    return songFingerprint (mapped.getData(), mapped.getSize());
}

//==============================================================================
SongWrite::SongWrite (const Song& songToWrite, const SongVersion& songVersion, const KeptSong& keptSong)
    : song (std::make_shared<const Song> (songToWrite)), version (songVersion),
      kept (keptSong.holds (songVersion) ? keptSong : KeptSong {})
{
    // The kept song was dropped above unless it belongs to this very version, so the methods below
    // need not compare versions again.
    result.version = version;
}

bool SongWrite::copyKeptFile (const juce::File& target, juce::String& error)
{
    // Tells a copy that lost its source, which is encoded instead, from a cancelled save or a
    // failed write, which goes back to the caller with its error.
    bool sourceMoved = false;
    const bool copied = formats::writeFileInPlace (target, error, [this, &sourceMoved] (juce::OutputStream& out, juce::String& why)
    {
        juce::FileInputStream in (kept.file);
        if (! in.openedOk())
        {
            sourceMoved = true;
            return false;
        }
        juce::HeapBlock<char> buffer (1 << 20);
        for (;;)
        {
            if (formats::loadCancelled())
            {
                why = formats::saveCancelledMessage;
                return false;
            }
            const auto got = in.read (buffer.get(), 1 << 20);
            // A read that fails part way ends here too; the short copy is then caught by the
            // fingerprint check below.
            if (got <= 0)
                return true;
            if (! out.write (buffer.get(), (size_t) got))
                return false;
        }
    },
    [this, &sourceMoved] (const juce::File& written, juce::String&)
    {
        // The song's file was written again meanwhile (another program, another window): what was
        // copied may be neither, and the song is encoded instead.
        sourceMoved = ! kept.stamp.stillHeldBy (written);
        return ! sourceMoved;
    });

    if (! copied && sourceMoved)
    {
        error.clear();
        return formats::saveSongFile (*song, target, error);
    }
    return copied;
}

bool SongWrite::writeTo (const juce::File& target, juce::String& error)
{
    const auto destination = formats::writeDestinationOf (target);
    result = {};
    result.version = version;

    // Saving an unchanged song over the unchanged file that holds it changes nothing.
    if (kept.hasFile() && kept.file == destination && kept.fileUnchanged())
    {
        // The cheap path comparison runs before fileUnchanged, which reads the whole file.
        result = kept;
        return true;
    }

    bool written = false;
    if (kept.bytes != nullptr)
    {
        const auto& bytesKept = *kept.bytes;
        written = formats::writeFileInPlace (target, error, [&bytesKept] (juce::OutputStream& out, juce::String&)
        {
            return out.write (bytesKept.getData(), bytesKept.getSize());
        });
        result.bytes = kept.bytes;
        result.fingerprint = kept.fingerprint;
    }
    else if (kept.fileUnchanged())
    {
        written = copyKeptFile (target, error);
    }
    else
    {
        written = formats::saveSongFile (*song, target, error);
    }

    if (! written)
        return false;

    result.file = destination;
    // What the file holds is known from here on by its bytes, not its size and time.
    result.stamp = FileStamp::of (destination);
    // Kept bytes may bring their fingerprint along, which saves reading the file again; after a
    // copy or an encoding it is empty and is worked out from the destination.
    result.stamp.contents = result.fingerprint.isNotEmpty() ? result.fingerprint : fileFingerprint (destination);
    return true;
}

std::shared_ptr<const juce::MemoryBlock> SongWrite::bytes (juce::String& error)
{
    try
    {
        if (kept.bytes != nullptr)
        {
            result = kept;
            return kept.bytes;
        }

        if (kept.fileUnchanged())
        {
            auto read = std::make_shared<juce::MemoryBlock>();
            // The file could be written between the check above and this load, so the loaded bytes
            // are checked themselves; on a mismatch the song is encoded below.
            if (kept.file.loadFileAsData (*read) && songFingerprint (read->getData(), read->getSize()) == kept.stamp.contents)
            {
                result = kept;
                result.bytes = read;
                return read;
            }
        }

        auto encoded = std::make_shared<juce::MemoryBlock>();
        if (! formats::writeSongToMemory (*song, *encoded, error))
            return nullptr;
        // Fresh bytes belong to no file yet, so file, stamp and fingerprint stay empty, and
        // StateChunkWrite works the fingerprint out when it needs one.
        result = {};
        result.version = version;
        result.bytes = encoded;
        return encoded;
    }
    catch (const std::bad_alloc&) {}
    catch (const std::length_error&) {}

    error = "Not enough memory to save this song.";
    return nullptr;
}

} // namespace core
