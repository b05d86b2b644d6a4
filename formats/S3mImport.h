// Import of Scream Tracker 3 modules (.s3m) as complete songs. Free functions; the caller owns
// what they return and installs it.
#pragma once

#include "formats/ModuleConversion.h"
#include "formats/ModuleImportResult.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>

/** Counts of the dropped S3M effects, reported as import notes. */
struct S3mEffectTallies
{
    std::int32_t channelVolume = 0;     // M, N
    std::int32_t special = 0;           // S sub-commands without counterpart
    std::int32_t unsupported = 0;       // W..Z and numbers above 26
};

/** The module as a song, or nothing when the file is refused (a short reason in `whyRefused`
    when one is given; the caller words the failure). */
std::optional<ModuleImportResult> importS3mFile (const juce::File& file, juce::String* whyRefused = nullptr);

/** The same import over bytes already in memory. */
std::optional<ModuleImportResult> importS3mData (const void* data, std::size_t size, juce::String* whyRefused = nullptr);

/** The same import over a reader, which may hand back the memory of a file's samples. */
std::optional<ModuleImportResult> importS3mData (const ModuleByteReader& bytes, juce::String* whyRefused);

/** The letter table in its S3M form; what is dropped is tallied. */
moduleimport::ConvertedEffect convertS3mEffect (std::uint8_t letter, std::uint8_t param, S3mEffectTallies& tallies) noexcept;
