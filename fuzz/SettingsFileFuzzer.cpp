// libFuzzer target: QuorStation's settings file as it lies on disk, which anything may have
// written. The look it gets before the framework's reader opens it never fails on what it is
// given, and a file it lets through is one the framework reads as a document of properties.
#include "core/SessionFileCheck.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const std::string_view file (reinterpret_cast<const char*> (data), size);
    if (core::whySettingsFileUnreadable (file).isNotEmpty())
        return 0;

    // The text QuorStation reads of the file, as its reader then parses it.
    std::string converted;
    const auto text = core::settingsTextOf (file, converted).value();
    const auto xml = juce::parseXML (juce::String::fromUTF8 (text.data(), static_cast<int> (text.size())));
    if (xml == nullptr || ! xml->hasTagName ("PROPERTIES"))
        __builtin_trap();
    return 0;
}
