// Damaged and hostile files made byte by byte: audio headers that lie, and (below) song and
// instrument archives that claim far more than they hold. Shared by the unit tests and by the
// helper program that hands the same files to the real plug-in.
#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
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
inline juce::MemoryBlock instrumentFile (const juce::String& instrumentJson, std::vector<Entry> audio = {})
{
    std::vector<Entry> entries { { "manifest.json", bytesOf ("{\"magic\": \"QUORINST\", \"minimum_reader_version\": 1}") },
                                 { "instrument.json", bytesOf (instrumentJson) } };
    for (auto& [name, bytes] : audio)
        entries.push_back ({ "samples/" + name, bytes });
    return zipOf (entries);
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
