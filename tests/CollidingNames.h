// An archive whose entry names all share one hash of the framework's strings (h = 101·h + c):
// each name is a long common stem followed by 16 blocks, each "aÈ" or "bc", which weigh alike.
// Shared by the song reader's test and its benchmark.
#pragma once

#include <juce_core/juce_core.h>

#include <zlib.h>

namespace testing_support
{

/** The i-th of 65,536 names that share one hash. */
inline juce::String collidingName (int i)
{
    juce::String name ("instruments/" + juce::String::repeatedString ("x", 48) + "/");
    for (int block = 0; block < 16; ++block)
        name << ((i >> block) & 1 ? juce::String (juce::CharPointer_UTF8 ("a\xc3\x88")) : juce::String ("bc"));
    return name;
}

/** A name of the same stem and length whose hash is its own: the number in 32 digits. */
inline juce::String plainName (int i)
{
    return "instruments/" + juce::String::repeatedString ("x", 48) + "/" + juce::String (i).paddedLeft ('0', 32);
}

/** A song file (stored entries, as any zip writer may make them) of the manifest, `songJson` and
    `count` empty entries of colliding names (or of plain names, to compare). */
inline juce::MemoryBlock songOfCollidingNames (int count, const juce::String& songJson, bool colliding = true)
{
    struct Entry { juce::String name; juce::MemoryBlock bytes; juce::uint32 offset = 0; };
    std::vector<Entry> entries;
    entries.push_back ({ "manifest.json", juce::MemoryBlock ("{\"minimum_reader_version\": 1}", 29) });
    entries.push_back ({ "song.json", juce::MemoryBlock (songJson.toRawUTF8(), songJson.getNumBytesAsUTF8()) });
    for (int i = 0; i < count; ++i)
        entries.push_back ({ colliding ? collidingName (i) : plainName (i), {} });

    juce::MemoryOutputStream out;
    const auto header = [&out] (const Entry& e, bool central)
    {
        const auto crc = (juce::uint32) crc32 (0, static_cast<const Bytef*> (e.bytes.getData()), (uInt) e.bytes.getSize());
        const auto nameBytes = (short) e.name.getNumBytesAsUTF8();
        out.writeInt (central ? 0x02014b50 : 0x04034b50);
        if (central)
            out.writeShort (20);
        for (short field : { (short) 20, (short) 0x0800, (short) 0, (short) 0, (short) 0x21 })   // version, UTF-8 names, stored, time, date
            out.writeShort (field);
        for (auto field : { crc, (juce::uint32) e.bytes.getSize(), (juce::uint32) e.bytes.getSize() })
            out.writeInt ((int) field);
        out.writeShort (nameBytes);
        out.writeShort (0);
        if (central)
        {
            for (int i = 0; i < 5; ++i)
                out.writeShort (0);   // comment length, disk, internal and (4 bytes) external attributes
            out.writeInt ((int) e.offset);
        }
        out.write (e.name.toRawUTF8(), (size_t) nameBytes);
    };
    for (auto& e : entries)
    {
        e.offset = (juce::uint32) out.getPosition();
        header (e, false);
        out << e.bytes;
    }
    const auto directory = (juce::uint32) out.getPosition();
    for (const auto& e : entries)
        header (e, true);
    const auto directoryBytes = (juce::uint32) out.getPosition() - directory;
    out.writeInt (0x06054b50);
    out.writeShort (0);
    out.writeShort (0);
    out.writeShort ((short) entries.size());
    out.writeShort ((short) entries.size());
    out.writeInt ((int) directoryBytes);
    out.writeInt ((int) directory);
    out.writeShort (0);
    return out.getMemoryBlock();
}

} // namespace testing_support
