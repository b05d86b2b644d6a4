// Import of Impulse Tracker modules (.it) as complete songs, with the decoder of IT-compressed
// sample data. Free functions; the caller owns what they return and installs it.
#pragma once

#include "formats/ModuleConversion.h"
#include "formats/ModuleImportResult.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>
#include <vector>

/** Counts of the dropped IT effects; unknown letters are counted but never reported. */
struct ItEffectTallies
{
    std::int32_t someEffects = 0;       // uncommon S sub-commands, T below 0x20, Y, Z
    std::int32_t unknownLetters = 0;    // numbers above 26
};

/** Reads one compressed block bit by bit, least significant bit first; bits past the block's end
    read as 0 and leave the position at the end. */
class ItBitReader
{
public:
    ItBitReader (const std::uint8_t* blockData, std::uint64_t blockSize) noexcept : data (blockData), size (blockSize) {}

    std::uint32_t readBits (int numBits) noexcept;
    bool isExhausted() const noexcept { return bytePosition >= size; }

private:
    const std::uint8_t* data;
    std::uint64_t size;
    std::uint64_t bytePosition = 0;
    int bitPosition = 0;
};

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
