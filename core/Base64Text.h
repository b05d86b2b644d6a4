// Base64 of a song's bytes as a state chunk carries it (the standard alphabet, '=' padding, no line
// breaks), spelt straight into memory sized once: the framework's own coder goes one character at a
// time through a stream that grows as it goes, which costs seconds on a song of hundreds of
// megabytes. Free functions; any thread.
#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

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

} // namespace core
