/*
 * Picks the importer for a module by the signature in its bytes, falling back on the format the
 * caller supplies, and checks the outcome before handing it on. Both public imports, from memory
 * and from a file, go through importByFormat, which refuses a song too large for a song file. The
 * file path also refuses a result when released pages could not be read back.
 */
#include "formats/ModuleFormat.h"

#include "formats/ItImport.h"
#include "formats/ModImport.h"
#include "formats/S3mImport.h"
#include "formats/SongLimits.h"
#include "formats/XmImport.h"

#include <cstdint>
#include <cstring>

ModuleFormat detectModuleFormat (const void* data, std::size_t size) noexcept
{
    const auto* bytes = static_cast<const std::uint8_t*> (data);
    if (bytes == nullptr)
        return ModuleFormat::unknown;

    // Compares only when the whole text lies inside the data, so short input simply fails to
    // match: SCRM at offset 44 needs at least 48 bytes.
    auto hasAt = [bytes, size] (std::size_t offset, const char* text)
    {
        const auto length = std::strlen (text);
        return size >= offset + length && std::memcmp (bytes + offset, text, length) == 0;
    };

    if (hasAt (0, "Extended Module: "))
        return ModuleFormat::xm;
    if (hasAt (0, "IMPM"))
        return ModuleFormat::it;
    if (hasAt (44, "SCRM"))
        return ModuleFormat::s3m;
    if (isTaggedModData (data, size))
        return ModuleFormat::mod;
    return ModuleFormat::unknown;
}

/** The import the bytes' signature names, or the file name's format when they carry none. */
static std::optional<ModuleImportResult> importWithImporter (const ModuleByteReader& bytes, ModuleFormat byName,
                                                             juce::String* whyRefused)
{
    const auto bySignature = detectModuleFormat (bytes.data, (std::size_t) bytes.size);
    // The name decides only when the signature is unknown, as for a 15-sample MOD. If both are
    // unknown, the switch falls through to the refusal below.
    switch (bySignature != ModuleFormat::unknown ? bySignature : byName)
    {
        case ModuleFormat::xm:  return importXmData (bytes, whyRefused);
        case ModuleFormat::it:  return importItData (bytes, whyRefused);
        case ModuleFormat::s3m: return importS3mData (bytes, whyRefused);
        case ModuleFormat::mod: return importModData (bytes, whyRefused);
        case ModuleFormat::unknown: break;
    }
    if (whyRefused != nullptr)
        *whyRefused = "Not a module.";
    return std::nullopt;
}

/** The import, refused when its song holds more than a song file can: such a song could be
    played but never saved, nor kept in a host's project. */
static std::optional<ModuleImportResult> importByFormat (const ModuleByteReader& bytes, ModuleFormat byName,
                                                         juce::String* whyRefused)
{
    // The limits can be checked only on the finished song. When the importer itself refuses, its
    // own reason is left in place.
    auto result = importWithImporter (bytes, byName, whyRefused);
    if (result.has_value())
        if (const auto refusal = formats::whySongFileCannotHold (result->song, "The module has"); refusal.isNotEmpty())
            return moduleimport::refuse<ModuleImportResult> (whyRefused, refusal);
    return result;
}

std::optional<ModuleImportResult> importModuleData (const void* data, std::size_t size, ModuleFormat byName,
                                                    juce::String* whyRefused)
{
    // This reader has no ModuleFileBytes behind it, so releasing and restoring leave the caller's
    // memory alone.
    return importByFormat (ModuleByteReader (data, size), byName, whyRefused);
}

std::optional<ModuleImportResult> importModuleFile (const juce::File& file, ModuleFormat byName, juce::String* whyRefused)
{
    const auto bytes = moduleimport::loadModuleFile (file, whyRefused);
    if (bytes == nullptr)
        return std::nullopt;

    // The reader points into the block that bytes owns, so bytes has to outlive the import.
    auto result = importByFormat (bytes->reader(), byName, whyRefused);
    // Pages are read again while the import runs, so a failure is known only afterwards. The song
    // is then dropped even though the importer accepted it, because it may hold audio that is not
    // the file's.
    if (result.has_value() && bytes->hasLostBytes())
        return moduleimport::refuse<ModuleImportResult> (whyRefused, "The file could not be read.");
    return result;
}
