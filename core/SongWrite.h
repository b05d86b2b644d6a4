// One write of the song as it stood when it was asked for, and what the processor keeps of the last
// one: the song file's bytes, or the file that holds them while it stays as it was, so that an
// unchanged song is never encoded twice. The processor makes a SongWrite on the message thread; it
// runs on any thread; the processor takes what it leaves back on the message thread.
#pragma once

#include "model/Song.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>

namespace core
{

/** Names the song as it stands: which song was installed, the state of its history, and how many
    changes it took beside the history (edits that keep no undo step) and as previews of a gesture. */
struct SongVersion
{
    std::uint64_t identity = 0, historyState = 0, outsideEdits = 0, previews = 0;

    bool operator== (const SongVersion& other) const noexcept
    {
        return identity == other.identity && historyState == other.historyState && outsideEdits == other.outsideEdits
            && previews == other.previews;
    }
    bool operator!= (const SongVersion& other) const noexcept { return ! operator== (other); }
};

/** A file's size and modification time when it was looked at, and, once worked out, the
    fingerprint of the bytes it held then (`contents`). Size and time changing tell a reader that
    the file was written meanwhile; only the bytes tell that it still holds what was written or
    read, since another program can write a file in place and put its size and time back. */
struct FileStamp
{
    juce::int64 size = -1;
    juce::int64 modifiedMs = 0;
    juce::String contents;

    /** The file's stamp now, without its contents; none (size -1) when it is no regular file. */
    static FileStamp of (const juce::File& file);
    /** The same with the fingerprint of the bytes the file holds (it reads the whole file). */
    static FileStamp withContentsOf (const juce::File& file);
    bool isValid() const noexcept { return size >= 0; }
    /** The same size and time (the contents are not compared: see stillHeldBy). */
    bool operator== (const FileStamp& other) const noexcept { return size == other.size && modifiedMs == other.modifiedMs; }
    bool operator!= (const FileStamp& other) const noexcept { return ! operator== (other); }

    /** Whether `file` holds the bytes this stamp's contents name, as it stands now (it reads the
        whole file); false for a stamp without contents or a file that is gone. */
    bool stillHeldBy (const juce::File& file) const;

    /** "size:milliseconds", as a session keeps it; parse() gives an invalid stamp for anything else. */
    juce::String toText() const;
    static FileStamp parse (const juce::String& text);
};

/** What the last write or read of the song left: the song file's bytes, or the file holding them
    as it stood then, for the song of `version`. */
struct KeptSong
{
    SongVersion version;
    std::shared_ptr<const juce::MemoryBlock> bytes;
    juce::File file;
    FileStamp stamp;
    /** The fingerprint of `bytes` (or of the file's bytes), once worked out. */
    juce::String fingerprint;

    /** Whether anything is kept for that song. */
    bool holds (const SongVersion& song) const noexcept { return version == song && (bytes != nullptr || hasFile()); }
    bool hasFile() const noexcept { return file != juce::File() && stamp.isValid(); }
    /** Whether the kept file still holds the bytes it held when it was written or read (it reads
        the whole file). */
    bool fileUnchanged() const { return hasFile() && stamp.stillHeldBy (file); }
};

/** Tells one song file's bytes from another's (64-bit FNV-1a, in hexadecimal). */
juce::String songFingerprint (const void* data, std::size_t size);

/** songFingerprint of the bytes a regular file holds, read where they lie; empty when it cannot be
    read. */
juce::String fileFingerprint (const juce::File& file);

class SongWrite
{
public:
    /** The song as it stands (its audio shared, not copied), with what was kept of it. */
    SongWrite (const Song& song, const SongVersion& version, const KeptSong& kept);

    /** Writes the song to the file in place: nothing when the kept file is that file and unchanged,
        a copy of the kept file or bytes when they still hold the song, else the song encoded. False
        with `error` set for the user. Any thread. */
    bool writeTo (const juce::File& target, juce::String& error);

    /** The song file's bytes: the kept ones, the kept file's while it is unchanged, else the song
        encoded now. Null with `error` set when it could not be written (memory running out among
        other things). Any thread. */
    std::shared_ptr<const juce::MemoryBlock> bytes (juce::String& error);

    const SongVersion& getVersion() const noexcept { return version; }
    /** After writeTo or bytes: what the song's file or bytes now are, for the processor to keep. */
    const KeptSong& getResult() const noexcept { return result; }

private:
    bool copyKeptFile (const juce::File& target, juce::String& error);

    std::shared_ptr<const Song> song;
    SongVersion version;
    KeptSong kept, result;
};

} // namespace core
