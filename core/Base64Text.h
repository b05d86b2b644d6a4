// Base64 of a song's bytes as a state chunk carries it (the standard alphabet, '=' padding, no line
// breaks), spelt straight into memory sized once: the framework's own coder goes one character at a
// time through a stream that grows as it goes, which costs seconds on a song of hundreds of
// megabytes. Beside it the framework's own text form of a memory block, in which QuorStation's
// settings file keeps the session, read the same way. Free functions; any thread.
#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace core
{

/** The characters `bytes` bytes take in Base64. */
constexpr std::size_t base64Length (std::size_t bytes) noexcept { return (bytes + 2) / 3 * 4; }

/** Writes base64Length (size) characters of `data` to `out`. */
void writeBase64 (const void* data, std::size_t size, char* out) noexcept;

/** The bytes `text` spells, into `bytes`, taking what the framework's decoder takes and giving
    what it gives (groups of four, '=' only as a group's third or fourth character). False, with
    `bytes` empty, for any other text. Throws std::bad_alloc when memory runs out. */
bool readBase64 (const char* text, std::size_t size, juce::MemoryBlock& bytes);

/** The bytes a value in the framework's own text form of a memory block claims
    (juce::MemoryBlock::toBase64Encoding: their count, a '.', six bits a character, the lowest
    first); none for a value whose count is not one to ten plain digits (after any spaces), or that
    claims more bytes than its characters hold (the framework would make a block of that size,
    whatever the text). */
std::optional<std::size_t> blockTextSize (std::string_view value) noexcept;

/** blockTextSize of a value given as its start up to and with its first '.' and the count of the
    characters after it, for a value not spelt in one string. */
std::optional<std::size_t> blockTextSize (std::string_view countAndDot, std::size_t charactersAfterDot) noexcept;

/** What each character of such a value stands for as that decoder reads it: six bits, or -1 for a
    character it skips. */
const std::array<std::int8_t, 256>& blockTextDigits() noexcept;

/** The framework's own text form of the bytes, as juce::MemoryBlock::toBase64Encoding spells it,
    character for character, but spelt straight into a text sized once. Throws std::bad_alloc when
    memory runs out. */
juce::String blockText (const void* data, std::size_t size);

/** The first `limit` bytes (all by default) of those such a value claims, into `bytes`, as
    MemoryBlock::fromBase64Encoding reads them: characters outside its table are skipped, bytes the
    characters do not reach are zero. False, with `bytes` empty, when blockTextSize gives none.
    Throws std::bad_alloc when memory runs out. */
bool readBlockText (std::string_view value, juce::MemoryBlock& bytes, std::size_t limit = SIZE_MAX);

} // namespace core
