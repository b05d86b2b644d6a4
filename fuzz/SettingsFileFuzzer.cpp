// libFuzzer target: QuorStation's settings file as it lies on disk, which anything may have
// written. The look it gets before the framework's reader opens it never fails on what it is
// given, and a file it lets through is one the framework reads as a document of properties. A
// session the start takes apart where it lies (in UTF-8 or UTF-16, wrapped or not) spells the
// chunk its value spells in that text, and is written back as that value.
#include "core/Base64Text.h"
#include "core/SessionFileCheck.h"
#include "core/SessionSplit.h"
#include "platform/SameBytes.h"

#include <cstddef>
#include <cstdint>
#include <optional>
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

    std::optional<formats::PlainXmlSpan> session;
    core::whySettingsTextUnreadable (text, &session);
    const auto where = core::fileTextOf (file);
    const auto element = core::findSessionElement (where);
    if (! element.has_value() || ! session.has_value())
        return 0;
    const auto value = core::SessionValue::of (where.bytes.substr (element->valueStart, element->valueEnd - element->valueStart), where.form);
    if (! value.has_value())
        return 0;
    const auto written = text.substr (session->start, session->end - session->start);
    juce::MemoryBlock whole;
    core::readBlockText (written, whole);
    juce::MemoryOutputStream back;
    if (! platform::sameBytes (value->decodeAll(), whole) || ! value->writeText (back)
        || std::string_view (static_cast<const char*> (back.getData()), back.getDataSize()) != written)
        __builtin_trap();
    return 0;
}
