#include "formats/ModuleFormat.h"

#include "formats/ItImport.h"
#include "formats/ModImport.h"
#include "formats/S3mImport.h"
#include "formats/XmImport.h"

#include <cstdint>
#include <cstring>

ModuleFormat detectModuleFormat (const void* data, std::size_t size) noexcept
{
    const auto* bytes = static_cast<const std::uint8_t*> (data);
    if (bytes == nullptr)
        return ModuleFormat::unknown;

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

std::optional<ModuleImportResult> importModuleData (const void* data, std::size_t size, ModuleFormat byName,
                                                    juce::String* whyRefused)
{
    const auto bySignature = detectModuleFormat (data, size);
    switch (bySignature != ModuleFormat::unknown ? bySignature : byName)
    {
        case ModuleFormat::xm:  return importXmData (data, size, whyRefused);
        case ModuleFormat::it:  return importItData (data, size, whyRefused);
        case ModuleFormat::s3m: return importS3mData (data, size, whyRefused);
        case ModuleFormat::mod: return importModData (data, size, whyRefused);
        case ModuleFormat::unknown: break;
    }
    if (whyRefused != nullptr)
        *whyRefused = "Not a module.";
    return std::nullopt;
}
