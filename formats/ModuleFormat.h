// Which tracker format a module's bytes hold, and the import that follows the bytes rather than
// the file's name. Free functions over bytes in memory; used by every module file importer.
#pragma once

#include "formats/ModuleImportResult.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <optional>

enum class ModuleFormat { unknown, mod, s3m, it, xm };

/** The format the bytes' own signature names: "Extended Module: " (XM), "IMPM" (IT), "SCRM" at
    offset 44 (S3M) or a ProTracker tag at offset 1080 (MOD). A 15-sample MOD carries no
    signature: unknown. */
ModuleFormat detectModuleFormat (const void* data, std::size_t size) noexcept;

/** Imports the bytes with the importer their signature names, or with `byName` (the format the
    file's name gives) when they carry none; a file called ".mod" that holds an XM module imports
    as the XM module it is. */
std::optional<ModuleImportResult> importModuleData (const void* data, std::size_t size, ModuleFormat byName,
                                                    juce::String* whyRefused = nullptr);

/** Reads the file and imports it as importModuleData() does. Sample data goes from memory as it
    is decoded, so the import never holds the whole file beside the audio made of it. */
std::optional<ModuleImportResult> importModuleFile (const juce::File& file, ModuleFormat byName, juce::String* whyRefused);
