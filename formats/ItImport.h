// Import of Impulse Tracker modules (.it) as complete songs, with the decoder of IT-compressed
// sample data. Free functions; the caller owns what they return and installs it.
#pragma once

#include "formats/ModuleConversion.h"
#include "formats/ModuleImportResult.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

/** Counts of the dropped IT effects; unknown letters are counted but never reported. */
struct ItEffectTallies
{
    std::int32_t someEffects = 0;       // uncommon S sub-commands, T below 0x20, Y, Z
    std::int32_t unknownLetters = 0;    // numbers above 26
};

/** Reads one compressed block's bits, least significant bit first; bits past the block's end
    read as 0 and leave the position at the end. */
class ItBitReader
{
public:
    ItBitReader (const std::uint8_t* blockData, std::uint64_t blockSize) noexcept : data (blockData), size (blockSize) {}

    /** Up to 32 bits. */
    std::uint32_t readBits (int numBits) noexcept;
    bool isExhausted() const noexcept { return bitPosition >= size * 8; }

private:
    const std::uint8_t* data;
    std::uint64_t size;
    std::uint64_t bitPosition = 0;
};

inline std::uint32_t ItBitReader::readBits (int numBits) noexcept
{
    const std::uint64_t end = size * 8;
    if (bitPosition >= end || numBits <= 0)
        return 0;

    // The bytes from the current one on, as many as the block still has (at most eight), least
    // significant first: the bits past the block's end are the zeros never loaded.
    const std::uint64_t byte = bitPosition >> 3;
    const auto available = (int) std::min<std::uint64_t> (size - byte, 8);
    std::uint64_t window = 0;
   #if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    if (available == 8)
        std::memcpy (&window, data + byte, 8);
    else
   #endif
        for (int k = 0; k < available; ++k)
            window |= (std::uint64_t) data[byte + (std::uint64_t) k] << (8 * k);

    const auto value = (std::uint32_t) ((window >> (bitPosition & 7)) & ((std::uint64_t (1) << numBits) - 1));
    bitPosition = std::min (bitPosition + (std::uint64_t) numBits, end);
    return value;
}

/** The module as a song, or nothing when the file is refused (a short reason in `whyRefused`
    when one is given; the caller words the failure). */
std::optional<ModuleImportResult> importItFile (const juce::File& file, juce::String* whyRefused = nullptr);

/** The same import over bytes already in memory. */
std::optional<ModuleImportResult> importItData (const void* data, std::size_t size, juce::String* whyRefused = nullptr);

/** The same import over a reader, which may hand back the memory of a file's samples. */
std::optional<ModuleImportResult> importItData (const ModuleByteReader& bytes, juce::String* whyRefused);

/** Decodes IT-compressed sample data into `output`, which ends up with `frameCount` values in
    the sample's own range (-128..127 or -32768..32767). The delta sums wrap at the sample width
    as the tracker's own decoder does; frames a short or broken block leaves undecoded stay 0. */
void decodeItCompressedSample (const std::uint8_t* source, std::uint64_t sourceLength, std::uint64_t frameCount,
                               bool sixteenBit, bool it215, std::vector<std::int32_t>& output);

/** The most frames compressed data of this many bytes can hold: every frame takes a bit at least. */
std::uint64_t maxItCompressedFrames (std::uint64_t sourceLength) noexcept;

/** The letter table in its IT form; what is dropped is tallied. */
moduleimport::ConvertedEffect convertItEffect (std::uint8_t letter, std::uint8_t param, ItEffectTallies& tallies) noexcept;
