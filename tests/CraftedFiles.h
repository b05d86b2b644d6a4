// Damaged and hostile files made byte by byte: audio headers that lie, and (below) song and
// instrument archives that claim far more than they hold. Shared by the unit tests and by the
// helper program that hands the same files to the real plug-in.
#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

namespace crafted
{

inline void putLE (juce::MemoryOutputStream& out, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.writeByte ((char) (value >> (8 * i)));
}

/** A RIFF WAVE file with a plain 16-byte format chunk (format tag 1 = integer, 3 = float) and the
    given data; `claimedDataBytes` overrides the data chunk's length field when not 0. */
inline juce::MemoryBlock rawWav (int formatTag, int channels, int rate, int bits, const juce::MemoryBlock& data,
                                 std::uint32_t claimedDataBytes = 0)
{
    juce::MemoryOutputStream out;
    const auto dataBytes = claimedDataBytes != 0 ? claimedDataBytes : (std::uint32_t) data.getSize();
    const int blockAlign = std::max (1, channels * bits / 8);
    out.write ("RIFF", 4);
    putLE (out, 36 + data.getSize(), 4);
    out.write ("WAVEfmt ", 8);
    putLE (out, 16, 4);
    putLE (out, (std::uint64_t) formatTag, 2);
    putLE (out, (std::uint64_t) channels, 2);
    putLE (out, (std::uint64_t) rate, 4);
    putLE (out, (std::uint64_t) (rate * blockAlign), 4);
    putLE (out, (std::uint64_t) blockAlign, 2);
    putLE (out, (std::uint64_t) bits, 2);
    out.write ("data", 4);
    putLE (out, dataBytes, 4);
    out.write (data.getData(), data.getSize());
    return out.getMemoryBlock();
}

/** An RF64 file of 16-bit mono whose 64-bit data length claims `dataBytes`, with 16 real bytes. */
inline juce::MemoryBlock rf64Wav (std::uint64_t dataBytes)
{
    juce::MemoryOutputStream out;
    out.write ("RF64", 4);
    putLE (out, 0xffffffffu, 4);
    out.write ("WAVEds64", 8);
    putLE (out, 28, 4);
    putLE (out, dataBytes + 100, 8);   // RIFF size
    putLE (out, dataBytes, 8);         // data size
    putLE (out, dataBytes / 2, 8);     // frame count
    putLE (out, 0, 4);                 // table length
    out.write ("fmt ", 4);
    putLE (out, 16, 4);
    putLE (out, 1, 2);
    putLE (out, 1, 2);
    putLE (out, 44100, 4);
    putLE (out, 88200, 4);
    putLE (out, 2, 2);
    putLE (out, 16, 2);
    out.write ("data", 4);
    putLE (out, 0xffffffffu, 4);
    out.writeRepeatedByte (0, 16);
    return out.getMemoryBlock();
}

/** A FLAC stream of nothing but its STREAMINFO block, claiming `totalFrames` frames of 16-bit mono. */
inline juce::MemoryBlock flacHeaderOnly (std::uint64_t totalFrames)
{
    juce::MemoryOutputStream out;
    out.write ("fLaC", 4);
    const std::uint8_t blockHeader[] = { 0x80, 0, 0, 34 };   // last block, STREAMINFO, 34 bytes
    out.write (blockHeader, 4);
    const std::uint8_t sizes[] = { 0x10, 0x00, 0x10, 0x00, 0, 0, 0, 0, 0, 0 };   // 4096-frame blocks
    out.write (sizes, sizeof (sizes));
    const std::uint64_t packed = ((std::uint64_t) 44100 << 44) | ((std::uint64_t) 0 << 41) | ((std::uint64_t) 15 << 36)
                               | (totalFrames & ((std::uint64_t (1) << 36) - 1));
    for (int i = 7; i >= 0; --i)
        out.writeByte ((char) (packed >> (8 * i)));
    out.writeRepeatedByte (0, 16);   // MD5
    return out.getMemoryBlock();
}

/** MPEG-1 layer III frames of 104 bytes (44.1 kHz, 32 kbit/s) in joint stereo with intensity
    stereo on (and mid/side too when `midSide`), each header followed by random bytes: side
    information, scale factors and Huffman data that say whatever they happen to say. Two such
    headers in a row are all that marks a file as MP3; the bytes are cut to `bytes`. */
inline juce::MemoryBlock mp3IntensityStereoGarbage (int seed, size_t bytes, bool midSide)
{
    constexpr int frameBytes = 104;
    juce::Random random (seed);
    juce::MemoryOutputStream out;
    while (out.getDataSize() < bytes)
    {
        const std::uint8_t header[] = { 0xff, 0xfb, 0x10, (std::uint8_t) (midSide ? 0x70 : 0x50) };
        out.write (header, sizeof (header));
        for (int i = (int) sizeof (header); i < frameBytes; ++i)
            out.writeByte ((char) random.nextInt (256));
    }
    return { out.getData(), bytes };
}

//==============================================================================
// Archives

using Entry = std::pair<juce::String, juce::MemoryBlock>;

inline juce::MemoryBlock bytesOf (const juce::String& text)
{
    return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
}

/** A zip of the entries in order, deflated (or stored, level 0). */
inline juce::MemoryBlock zipOf (const std::vector<Entry>& entries, int level = 9)
{
    juce::ZipFile::Builder zip;
    for (const auto& [name, bytes] : entries)
        zip.addEntry (new juce::MemoryInputStream (bytes, true), level, name, juce::Time (2024, 0, 1, 0, 0));
    juce::MemoryOutputStream out;
    zip.writeToStream (out, nullptr);
    return out.getMemoryBlock();
}

/** The archive written again as another zip tool would write it: each entry, in order, under the
    name `rename` gives it, or left out where that is empty. */
inline juce::MemoryBlock rezipped (const juce::MemoryBlock& zipBytes, const std::function<juce::String (const juce::String&)>& rename)
{
    juce::ZipFile zip (new juce::MemoryInputStream (zipBytes, false), true);
    juce::ZipFile::Builder builder;
    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        const auto name = rename (zip.getEntry (i)->filename);
        std::unique_ptr<juce::InputStream> entry (zip.createStreamForEntry (i));
        if (name.isEmpty() || entry == nullptr)
            continue;
        juce::MemoryBlock bytes;
        entry->readIntoMemoryBlock (bytes);
        builder.addEntry (new juce::MemoryInputStream (bytes, true), 9, name, zip.getEntry (i)->fileTime);
    }
    juce::MemoryOutputStream out;
    builder.writeToStream (out, nullptr);
    return out.getMemoryBlock();
}

/** The zip with the sizes its directory and local header give for the entry `name` replaced:
    what an archive cut or damaged after it was written claims. */
inline juce::MemoryBlock withClaimedSizes (juce::MemoryBlock zip, const juce::String& name,
                                          std::uint32_t compressedBytes, std::uint32_t uncompressedBytes)
{
    auto* bytes = static_cast<std::uint8_t*> (zip.getData());
    const auto size = zip.getSize();
    const auto u16 = [bytes] (size_t at) { return (std::uint32_t) bytes[at] | ((std::uint32_t) bytes[at + 1] << 8); };
    const auto u32 = [&u16] (size_t at) { return u16 (at) | (u16 (at + 2) << 16); };
    const auto put32 = [bytes] (size_t at, std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes[at + (size_t) i] = (std::uint8_t) (v >> (8 * i));
    };

    const auto end = size - 22;   // the writer adds no comment
    auto at = (size_t) u32 (end + 16);
    for (std::uint32_t entry = 0; entry < u16 (end + 10); ++entry)
    {
        const auto nameLength = u16 (at + 28);
        const auto local = (size_t) u32 (at + 42);
        if (juce::String::fromUTF8 ((const char*) bytes + at + 46, (int) nameLength) == name)
        {
            put32 (at + 20, compressedBytes);
            put32 (at + 24, uncompressedBytes);
            put32 (local + 18, compressedBytes);
            put32 (local + 22, uncompressedBytes);
        }
        at += 46 + nameLength + u16 (at + 30) + u16 (at + 32);
    }
    return zip;
}

/** The size the directory gives for the entry `name`: compressed (true) or not. */
inline std::uint32_t claimedSize (const juce::MemoryBlock& zip, const juce::String& name, bool compressed)
{
    const auto* bytes = static_cast<const std::uint8_t*> (zip.getData());
    const auto u16 = [bytes] (size_t at) { return (std::uint32_t) bytes[at] | ((std::uint32_t) bytes[at + 1] << 8); };
    const auto u32 = [&u16] (size_t at) { return u16 (at) | (u16 (at + 2) << 16); };
    const auto end = zip.getSize() - 22;
    auto at = (size_t) u32 (end + 16);
    for (std::uint32_t entry = 0; entry < u16 (end + 10); ++entry)
    {
        const auto nameLength = u16 (at + 28);
        if (juce::String::fromUTF8 ((const char*) bytes + at + 46, (int) nameLength) == name)
            return u32 (at + (compressed ? 20 : 24));
        at += 46 + nameLength + u16 (at + 30) + u16 (at + 32);
    }
    return 0;
}

/** A song file of the given song document followed by further entries. */
inline juce::MemoryBlock songFile (const juce::String& songJson, std::vector<Entry> more = {}, int level = 9)
{
    std::vector<Entry> entries { { "manifest.json", bytesOf ("{\"minimum_reader_version\": 1}") },
                                 { "song.json", bytesOf (songJson) } };
    entries.insert (entries.end(), more.begin(), more.end());
    return zipOf (entries, level);
}

/** A song named "crafted" whose first instrument has the given document and entries under it. */
inline juce::MemoryBlock songWithInstrument (const juce::String& instrumentJson, std::vector<Entry> audio = {}, int level = 9)
{
    std::vector<Entry> more { { "instruments/0001.json", bytesOf (instrumentJson) } };
    for (auto& [name, bytes] : audio)
        more.push_back ({ "instruments/0001/" + name, bytes });
    return songFile ("{\"name\": \"crafted\"}", more, level);
}

/** An instrument file of the given document and sample entries. */
inline juce::MemoryBlock instrumentFile (const juce::String& instrumentJson, std::vector<Entry> audio = {}, int level = 9)
{
    std::vector<Entry> entries { { "manifest.json", bytesOf ("{\"magic\": \"QUORINST\", \"minimum_reader_version\": 1}") },
                                 { "instrument.json", bytesOf (instrumentJson) } };
    for (auto& [name, bytes] : audio)
        entries.push_back ({ "samples/" + name, bytes });
    return zipOf (entries, level);
}

/** `count` copies of `item` joined by commas. */
inline juce::String repeated (const juce::String& item, int count)
{
    juce::MemoryOutputStream out;
    for (int i = 0; i < count; ++i)
    {
        if (i > 0)
            out << ",";
        out << item;
    }
    return out.toString();
}

/** 16-bit mono silence of the given length. */
inline juce::MemoryBlock silentWav (int frames)
{
    return rawWav (1, 1, 44100, 16, juce::MemoryBlock ((size_t) frames * 2, true));
}

/** 16-bit mono silence of `frames` frames whose RIFF size is `riffSize` (0 or 0xFFFFFFFF as a
    recorder that writes as it goes leaves it), followed after the data by a chunk `id` that claims
    `claimedBytes` and holds 16. */
inline juce::MemoryBlock wavWithChunkAfterData (std::uint32_t riffSize, const char* id, std::uint32_t claimedBytes, int frames = 64)
{
    auto wav = silentWav (frames);
    juce::MemoryOutputStream out;
    out.write (wav.getData(), wav.getSize());
    out.write (id, 4);
    putLE (out, claimedBytes, 4);
    out.writeRepeatedByte (0, 16);
    auto bytes = out.getMemoryBlock();
    for (int i = 0; i < 4; ++i)
        static_cast<std::uint8_t*> (bytes.getData())[4 + i] = (std::uint8_t) (riffSize >> (8 * i));
    return bytes;
}

/** An archive whose sample entry `name` is deflated from the first `keptBytes` of `wav` while it
    claims the whole: the data ends before the size the entry states. */
template <typename MakeArchive>
juce::MemoryBlock withShortEntry (MakeArchive&& make, const juce::String& name, const juce::MemoryBlock& wav, size_t keptBytes)
{
    const auto zip = make (juce::MemoryBlock (wav.getData(), std::min (keptBytes, wav.getSize())));
    return withClaimedSizes (zip, name, claimedSize (zip, name, true), (std::uint32_t) wav.getSize());
}

/** 822 MB: what the entry of a stored sample claims in the damaged archives of a few hundred bytes. */
constexpr std::uint32_t overclaimedEntryBytes = std::uint32_t (822) << 20;

inline juce::MemoryBlock nonFiniteFloatWav()
{
    const float values[] = { 0.5f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity(), -0.5f, 0.25f };
    return rawWav (3, 1, 44100, 32, juce::MemoryBlock (values, sizeof (values)));
}

//==============================================================================
/** A damaged or hostile file and what reading it must give. */
struct CraftedFile
{
    juce::String name;
    juce::MemoryBlock bytes;
    juce::String expectedError;   // empty: the file is sound (if odd) and loads
};

inline const juce::String songTooLarge ("The song is too large to load: it would need more than 128 MB.");

/** Song files whose sample entry ends before the size it states, claims more than the archive
    holds, or holds a WAV whose chunk after the data claims 4 GB. */
inline std::vector<CraftedFile> damagedEntrySongFiles()
{
    const juce::String oneSample ("{\"samples\": [{\"index\": 0, \"name\": \"s\"}], \"regions\": [{\"sample_index\": 0}]}");
    std::vector<CraftedFile> files;
    const auto songOf = [oneSample] (int level)
    {
        return [oneSample, level] (juce::MemoryBlock wav) { return songWithInstrument (oneSample, { { "0.wav", wav } }, level); };
    };
    const juce::String entry ("instruments/0001/0.wav");
    files.push_back ({ "sample entry inflating short inside its header", withShortEntry (songOf (9), entry, silentWav (2000), 30),
                       "Could not decode sample for instrument 1: The audio ends before the size its entry states." });
    files.push_back ({ "sample entry inflating short inside its frames", withShortEntry (songOf (9), entry, silentWav (2000), 2000),
                       "Could not decode sample for instrument 1: The audio ends before the size its entry states." });
    const auto whole = songOf (9) (silentWav (2000));
    files.push_back ({ "whole WAV in an entry claiming three times its size",
                       withClaimedSizes (whole, entry, claimedSize (whole, entry, true), 3 * (std::uint32_t) silentWav (2000).getSize()),
                       "Could not decode sample for instrument 1: The audio ends before the size its entry states." });
    const auto stored = songOf (0) (silentWav (100));
    files.push_back ({ "stored sample entry claiming 822 MB", withClaimedSizes (stored, entry, overclaimedEntryBytes, overclaimedEntryBytes),
                       "The song is damaged: its entry \"" + entry + "\" claims more bytes than the archive holds." });
    files.push_back ({ "streamed WAV with a bext after the data claiming 4 GB",
                       songOf (9) (wavWithChunkAfterData (0, "bext", 0xfffffff0u)), {} });
    return files;
}

/** The same as instrument files. */
inline std::vector<CraftedFile> damagedEntryInstrumentFiles()
{
    std::vector<CraftedFile> files;
    const juce::String hat ("{\"samples\": [{\"name\": \"hat\"}]}");
    const auto instrumentOf = [hat] (int level)
    {
        return [hat, level] (juce::MemoryBlock wav) { return instrumentFile (hat, { { "0.wav", wav } }, level); };
    };
    files.push_back ({ "instrument: sample entry inflating short",
                       withShortEntry (instrumentOf (9), "samples/0.wav", silentWav (2000), 30),
                       "Could not decode sample 0 (\"hat\"). The audio ends before the size its entry states." });
    files.push_back ({ "instrument: stored sample entry claiming 822 MB",
                       withClaimedSizes (instrumentOf (0) (silentWav (100)), "samples/0.wav", overclaimedEntryBytes, overclaimedEntryBytes),
                       "The instrument is damaged: its entry \"samples/0.wav\" claims more bytes than the archive holds." });
    files.push_back ({ "instrument: streamed WAV with a bext after the data claiming 4 GB",
                       instrumentOf (0) (wavWithChunkAfterData (0, "bext", 0xfffffff0u)), {} });
    return files;
}

/** Song files, each a few kilobytes (the archive of 10,000 entries aside, whose size is its point). */
inline std::vector<CraftedFile> craftedSongFiles()
{
    const juce::String oneSample ("{\"samples\": [{\"index\": 0, \"name\": \"s\"}], \"regions\": [{\"sample_index\": 0}]}");
    std::vector<CraftedFile> files;

    files.push_back ({ "12-bit WAV entry", songWithInstrument (oneSample, { { "0.wav", rawWav (1, 1, 44100, 12, juce::MemoryBlock (96, true)) } }),
                       "Could not decode sample for instrument 1" });
    files.push_back ({ "4-bit stereo WAV entry", songWithInstrument (oneSample, { { "0.wav", rawWav (1, 2, 44100, 4, juce::MemoryBlock (96, true)) } }),
                       "Could not decode sample for instrument 1" });
    files.push_back ({ "float WAV with NaN and infinity", songWithInstrument (oneSample, { { "0.wav", nonFiniteFloatWav() } }), {} });

    files.push_back ({ "33.5 million one-column rows",
                       songFile ("{\"patterns\": [" + repeated ("{\"num_lines\": 4096}", 8192) + "]}"), songTooLarge });

    juce::String tracks ("{\"tracks\": [" + repeated ("{\"note_columns\": 2}", 64) + "]}");
    files.push_back ({ "600 empty patterns across 128 columns",
                       songFile ("{\"patterns\": [" + repeated ("{\"num_lines\": 4096}", 600) + "]}", { { "tracks.json", bytesOf (tracks) } }),
                       songTooLarge });

    files.push_back ({ "FLAC entry claiming 2^35 frames, holding none",
                       songWithInstrument (oneSample, { { "0.wav", flacHeaderOnly (std::uint64_t (1) << 35) } }), {} });

    files.push_back ({ "four samples on one WAV entry",
                       songWithInstrument ("{\"samples\": [" + repeated ("{\"index\": 0}", 4) + "]}", { { "0.wav", silentWav (200000) } }), {} });

    files.push_back ({ "a million empty samples", songWithInstrument ("{\"samples\": [" + repeated ("{}", 1000000) + "]}"), songTooLarge });

    files.push_back ({ "100,000 envelope points",
                       songWithInstrument ("{\"volume_envelope\": {\"enabled\": true, \"points\": ["
                                           + repeated ("{\"tick\": 1, \"value\": 0.5}", 100000) + "]}}"), {} });

    {
        juce::String samples;
        std::vector<Entry> audio;
        for (int i = 0; i < 10000; ++i)
        {
            samples << (i > 0 ? "," : "") << "{\"index\": " << i << "}";
            audio.push_back ({ juce::String (i) + ".wav", silentWav (1) });
        }
        files.push_back ({ "10,000 zip entries", songWithInstrument ("{\"samples\": [" + samples + "]}", audio, 0), {} });
    }

    for (auto& file : damagedEntrySongFiles())
        files.push_back (std::move (file));

    files.push_back ({ "no song document", zipOf ({ { "manifest.json", bytesOf ("{}") } }), "Missing song.json" });
    files.push_back ({ "song document over its limit",
                       songFile (juce::String::repeatedString (" ", 16 << 20) + "{}"), "song.json is too large to read." });
    files.push_back ({ "song document that is not JSON", songFile ("{\"name\": \"cut"),
                       "song.json is damaged: it holds no JSON object." });
    return files;
}

/** Instrument files. */
inline std::vector<CraftedFile> craftedInstrumentFiles()
{
    std::vector<CraftedFile> files;
    files.push_back ({ "instrument: 12-bit WAV entry",
                       instrumentFile ("{\"samples\": [{\"name\": \"hat\"}]}", { { "0.wav", rawWav (1, 1, 44100, 12, juce::MemoryBlock (96, true)) } }),
                       "Could not decode sample 0 (\"hat\")." });
    files.push_back ({ "instrument: a million empty samples", instrumentFile ("{\"samples\": [" + repeated ("{}", 1000000) + "]}"),
                       "The instrument is too large to load: it would need more than 128 MB." });
    files.push_back ({ "instrument: 100,000 envelope points",
                       instrumentFile ("{\"pan_envelope\": {\"enabled\": true, \"points\": [" + repeated ("{\"tick\": 2}", 100000) + "]}}"), {} });
    for (auto& file : damagedEntryInstrumentFiles())
        files.push_back (std::move (file));
    files.push_back ({ "instrument: document over its limit",
                       instrumentFile (juce::String::repeatedString (" ", 16 << 20) + "{}"), "instrument.json is too large to read." });
    return files;
}

/** An XM module of 128 instruments, each claiming 65,535 samples with a sample header size of 0. */
inline std::vector<std::uint8_t> xmWithZeroSampleHeaderSizes()
{
    juce::MemoryOutputStream out;
    out.write ("Extended Module: ", 17);
    out.writeRepeatedByte (0, 20);
    out.writeByte (0x1a);
    out.writeRepeatedByte (0, 20);
    putLE (out, 0x0104, 2);
    putLE (out, 276, 4);      // header size: patterns start at 60 + 276
    putLE (out, 1, 2);        // song length
    putLE (out, 0, 2);
    putLE (out, 2, 2);        // channels
    putLE (out, 0, 2);        // patterns
    putLE (out, 128, 2);      // instruments
    putLE (out, 0, 2);
    putLE (out, 6, 2);
    putLE (out, 125, 2);
    out.writeRepeatedByte (0, 256);

    for (int i = 0; i < 128; ++i)
    {
        putLE (out, 243, 4);
        out.writeRepeatedByte ('i', 22);
        out.writeByte (0);
        putLE (out, 0xffff, 2);   // samples
        putLE (out, 0, 4);        // sample header size
        out.writeRepeatedByte (0, 96 + 48 + 48 + 14 + 4);
    }

    const auto* data = static_cast<const std::uint8_t*> (out.getData());
    return { data, data + out.getDataSize() };
}

} // namespace crafted
