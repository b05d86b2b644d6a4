// Damaged and hostile files made byte by byte: audio headers that lie, and (below) song and
// instrument archives that claim far more than they hold. Shared by the unit tests and by the
// helper program that hands the same files to the real plug-in.
#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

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

} // namespace crafted
