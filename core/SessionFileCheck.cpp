#include "core/SessionFileCheck.h"

#include "core/Base64Text.h"
#include "core/StateKeys.h"
#include "formats/PlainXml.h"

#include <cstring>
#include <new>
#include <optional>
#include <string>

namespace core
{

namespace
{
/** The length of a state chunk's XML text from the chunk's first eight bytes and its size. */
std::size_t stateChunkXmlSize (const char* head, std::size_t size) noexcept
{
    if (head == nullptr || size <= 8 || std::memcmp (head, "VC2!", 4) != 0)
        return 0;
    return std::min (size - 8, (std::size_t) juce::ByteOrder::littleEndianInt (head + 4));
}
} // namespace

std::string_view stateChunkXml (const char* bytes, std::size_t size) noexcept
{
    if (const auto length = stateChunkXmlSize (bytes, size); length > 0)
        return { bytes + 8, length };
    return {};
}

bool stateChunkPassesTheDoor (const char* bytes, std::size_t size)
{
    const auto xml = stateChunkXml (bytes, size);
    return xml.empty() || formats::isPlainXml (xml.data(), xml.size(), stateKeys::quorBlob.toString().toStdString());
}

namespace
{
constexpr auto npos = std::string_view::npos;

/** The text a UTF-8 file holds past its byte-order mark, which the framework's reader of a file
    skips (its parser of a string does not, nor a second one). */
std::string_view withoutByteOrderMark (std::string_view file)
{
    constexpr std::string_view mark = "\xEF\xBB\xBF";
    return file.substr (0, mark.size()) == mark ? file.substr (mark.size()) : file;
}

/** An attribute's value as the framework's parser reads it: as written, unless it holds a
    reference, which only the framework's parser reads here (the door has bounded them). */
juce::String valueAsRead (std::string_view xml, formats::PlainXmlSpan span)
{
    const auto written = xml.substr (span.start, span.end - span.start);
    if (written.find ('&') == npos)
        return juce::String::fromUTF8 (written.data(), (int) written.size());
    // The framework's parser reads a reference's name past the end of its text when the name holds
    // bytes that are not UTF-8; such a value is no text the framework's writer made.
    if (! juce::CharPointer_UTF8::isValidString (written.data(), (int) written.size()))
        return {};
    std::string alone = "<v v=";
    alone += xml[span.end];
    alone.append (written);
    alone += xml[span.end];
    alone += "/>";
    const auto element = juce::parseXML (juce::String::fromUTF8 (alone.data(), (int) alone.size()));
    return element != nullptr ? element->getStringAttribute ("v") : juce::String();
}

/** Where the framework's settings reader takes the session from, found by the door's own scan of
    the file: the "val" of the last element "VALUE" named "filterState" among the document
    element's children (each element's first attribute of a name counts); none when the file holds
    no session. False when the door refuses the file; `large` is then where its one large value is. */
bool findSession (std::string_view xml, formats::PlainXmlSpan& large, std::optional<formats::PlainXmlSpan>& session)
{
    int documentElements = 0;
    return formats::isPlainXml (xml.data(), xml.size(), "val", &large, [&] (const formats::PlainXmlTag& tag)
    {
        // The framework reads the first document element alone.
        documentElements += tag.depth == 0 ? 1 : 0;
        // Its elements' names are matched ignoring case, its attributes' names exactly.
        if (documentElements != 1 || tag.depth != 1
            || ! juce::String::fromUTF8 (tag.name.data(), (int) tag.name.size()).equalsIgnoreCase ("VALUE"))
            return;
        std::optional<formats::PlainXmlSpan> name, value;
        for (const auto& [attribute, span] : tag.attributes)
        {
            if (attribute == "name" && ! name.has_value())
                name = span;
            else if (attribute == "val" && ! value.has_value())
                value = span;
        }
        if (name.has_value() && value.has_value() && valueAsRead (xml, *name) == "filterState")
            session = value;
    });
}

/** Whether the session's value (as it stands in the file) is in the framework's encoding and the
    chunk it holds is one the processor restores or passes to its door: the framework's binary
    form with XML that passes the door as the processor checks it, or the older form. A chunk of
    no form is refused from its first bytes, however large it claims to be. */
bool sessionPassesTheDoor (std::string_view xml, formats::PlainXmlSpan span)
{
    const auto written = xml.substr (span.start, span.end - span.start);
    std::string read;
    if (written.find ('&') != npos)
        read = valueAsRead (xml, span).toStdString();
    const auto value = written.find ('&') != npos ? std::string_view (read) : written;

    const auto size = blockTextSize (value);
    if (! size.has_value())
        return false;
    // The processor takes nothing from fewer bytes than a chunk's header and its end.
    if (*size < 9)
        return true;

    juce::MemoryBlock chunk;
    readBlockText (value, chunk, 12);
    const auto* head = static_cast<const char*> (chunk.getData());
    if (*size >= 12 && std::memcmp (head, "QRNO", 4) == 0)
        return true;   // the older form: the song reader's own limits hold its song
    if (std::memcmp (head, "VC2!", 4) != 0 || juce::ByteOrder::littleEndianInt (head + 4) == 0)
        return false;

    // A chunk of hundreds of megabytes whose text the door refuses from its start (a value besides
    // the song's larger than the door's bound) is refused without being decoded whole.
    const auto xmlBytes = std::min (*size - 8, (std::size_t) juce::ByteOrder::littleEndianInt (head + 4));
    constexpr auto enoughToDecide = (std::size_t) formats::maxXmlBytesBesidesLargestValue + (1 << 16);
    if (xmlBytes > enoughToDecide)
    {
        readBlockText (value, chunk, 8 + enoughToDecide);
        if (formats::refusesEveryTextStartingWith (static_cast<const char*> (chunk.getData()) + 8, enoughToDecide,
                                                   stateKeys::quorBlob.toString().toStdString()))
            return false;
    }

    readBlockText (value, chunk);
    return stateChunkPassesTheDoor (static_cast<const char*> (chunk.getData()), chunk.getSize());
}

/** The settings file without the session's value: what the framework's parser may read here. */
bool restIsReadable (std::string_view rest)
{
    const auto xml = formats::parsePlainXml (rest.data(), rest.size(), "val");
    if (xml == nullptr || ! xml->hasTagName ("PROPERTIES"))
        return false;
    // The framework parses the audio device's setup from its value again, and at each save any
    // value that reads as XML.
    for (auto* value : xml->getChildIterator())
    {
        const auto text = value->getStringAttribute ("val");
        if (text.containsChar ('<') && ! formats::isPlainXml (text.toRawUTF8(), text.getNumBytesAsUTF8()))
            return false;
    }
    return true;
}
} // namespace

bool isUtf16File (std::string_view file) noexcept
{
    return file.substr (0, 2) == "\xFF\xFE" || file.substr (0, 2) == "\xFE\xFF";
}

FileText fileTextOf (std::string_view file) noexcept
{
    if (! isUtf16File (file))
        return { withoutByteOrderMark (file), TextForm::utf8 };
    const auto units = file.substr (2, (file.size() - 2) / 2 * 2);
    return { units, file[0] == '\xFE' ? TextForm::utf16BigEndian : TextForm::utf16LittleEndian };
}

std::optional<std::string> utf8OfUtf16 (std::string_view bytes, bool bigEndian)
{
    const auto units = bytes.size() / 2;
    const auto unitAt = [&] (std::size_t i)
    {
        const auto first = (unsigned char) bytes[2 * i], second = (unsigned char) bytes[2 * i + 1];
        return (char32_t) (bigEndian ? (first << 8 | second) : (second << 8 | first));
    };

    std::string text;
    text.reserve (units + units / 2);
    for (std::size_t i = 0; i < units; ++i)
    {
        auto c = unitAt (i);
        if (c >= 0xDC00 && c < 0xE000)
            return std::nullopt;
        if (c >= 0xD800 && c < 0xDC00)
        {
            const auto low = i + 1 < units ? unitAt (i + 1) : 0;
            if (low < 0xDC00 || low >= 0xE000)
                return std::nullopt;
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            ++i;
        }
        if (c < 0x80)
        {
            text += (char) c;
        }
        else if (c < 0x800)
        {
            text += (char) (0xC0 | c >> 6);
            text += (char) (0x80 | (c & 0x3F));
        }
        else if (c < 0x10000)
        {
            text += (char) (0xE0 | c >> 12);
            text += (char) (0x80 | ((c >> 6) & 0x3F));
            text += (char) (0x80 | (c & 0x3F));
        }
        else
        {
            text += (char) (0xF0 | c >> 18);
            text += (char) (0x80 | ((c >> 12) & 0x3F));
            text += (char) (0x80 | ((c >> 6) & 0x3F));
            text += (char) (0x80 | (c & 0x3F));
        }
    }
    return text;
}

std::optional<std::string> utf8OfUtf16File (std::string_view file)
{
    if (! isUtf16File (file))
        return std::nullopt;
    const auto text = fileTextOf (file);
    return utf8OfUtf16 (text.bytes, text.form == TextForm::utf16BigEndian);
}

std::optional<std::string> utf8Of (const FileText& text, std::size_t from, std::size_t to)
{
    const auto stretch = text.bytes.substr (from, to - from);
    if (text.form == TextForm::utf8)
        return std::string (stretch);
    return utf8OfUtf16 (stretch, text.form == TextForm::utf16BigEndian);
}

std::optional<std::string_view> settingsTextOf (std::string_view file, std::string& converted)
{
    if (! isUtf16File (file))
        return withoutByteOrderMark (file);
    auto text = utf8OfUtf16File (file);
    if (! text.has_value())
        return std::nullopt;
    converted = std::move (*text);
    return converted;
}

juce::String whySettingsFileUnreadable (std::string_view file)
{
    try
    {
        std::string converted;
        const auto text = settingsTextOf (file, converted);
        return text.has_value() ? whySettingsTextUnreadable (*text, nullptr) : juce::String ("it is damaged");
    }
    catch (const std::bad_alloc&)
    {
        return "it is too large for the memory left";
    }
}

juce::String whySettingsTextUnreadable (std::string_view file, std::optional<formats::PlainXmlSpan>* sessionValue)
{
    // The door lets through one large value besides a bounded rest; it must be the session.
    formats::PlainXmlSpan large;
    std::optional<formats::PlainXmlSpan> session;
    if (! findSession (file, large, session))
        return "it is damaged";
    const auto sessionBytes = session.has_value() ? session->end - session->start : 0;
    if (file.size() - sessionBytes > formats::maxXmlBytesBesidesLargestValue)
        return "it is damaged";
    {
        std::string rest (file.substr (0, session.has_value() ? session->start : file.size()));
        if (session.has_value())
            rest.append (file.substr (session->end));
        if (! restIsReadable (rest))
            return "it is damaged";
    }
    if (sessionValue != nullptr && session.has_value())
        *sessionValue = session;
    if (! session.has_value())
        return {};

    try
    {
        if (! sessionPassesTheDoor (file, *session))
            return "its session is damaged";
    }
    catch (const std::bad_alloc&)
    {
        return "its session is too large for the memory left";
    }
    return {};
}

} // namespace core
