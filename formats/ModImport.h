// Import of ProTracker-family modules (.mod, 15 and 31 samples) as complete songs. Free
// functions; the caller owns what they return and installs it.
#pragma once

#include "formats/ModuleConversion.h"
#include "formats/ModuleImportResult.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>

/** Counts of the dropped MOD effects, reported as import notes. */
struct ModEffectTallies
{
    std::int32_t finePanning = 0;   // E8x
    std::int32_t invertLoop = 0;    // EFx
};

/** The module as a song, or nothing when the file is refused (a short reason in `whyRefused`
    when one is given; the caller words the failure). */
std::optional<ModuleImportResult> importModFile (const juce::File& file, juce::String* whyRefused = nullptr);

/** The same import over bytes already in memory. */
std::optional<ModuleImportResult> importModData (const void* data, std::size_t size, juce::String* whyRefused = nullptr);

/** The same import over a reader, which may hand back the memory of a file's samples. */
std::optional<ModuleImportResult> importModData (const ModuleByteReader& bytes, juce::String* whyRefused);

/** The bytes carry a ProTracker-family tag at offset 1080 ("M.K.", "8CHN", "16CN", ...). */
bool isTaggedModData (const void* data, std::size_t size) noexcept;

/** Index 0..35 of the nearest Amiga period (the lower index on a tie), or -1 below period 1. */
int modPeriodToNote (std::int32_t period) noexcept;

/** The classic effect table for MOD effects 0..15; dropped E8x and EFx are tallied. */
moduleimport::ConvertedEffect convertModEffect (std::uint8_t effect, std::uint8_t param, ModEffectTallies& tallies) noexcept;
