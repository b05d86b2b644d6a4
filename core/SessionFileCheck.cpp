#include "core/SessionFileCheck.h"

#include "core/StateKeys.h"
#include "formats/PlainXml.h"

#include <array>
#include <climits>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

namespace core
{

std::string_view stateChunkXml (const char* bytes, std::size_t size) noexcept
{
    if (bytes == nullptr || size <= 8 || std::memcmp (bytes, "VC2!", 4) != 0)
        return {};
    const auto length = (std::size_t) juce::ByteOrder::littleEndianInt (bytes + 4);
    return { bytes + 8, std::min (size - 8, length) };
}

bool stateChunkPassesTheDoor (const char* bytes, std::size_t size)
{
    const auto xml = stateChunkXml (bytes, size);
    return xml.empty() || formats::isPlainXml (xml.data(), xml.size(), stateKeys::quorBlob.toString().toStdString());
}

namespace
{
constexpr auto npos = std::string_view::npos;

/** Where a value stands in the text: from its first byte to its closing quote. */
struct Span
{
    std::size_t start = 0, end = 0;
};

bool isSpace (char c)
{
    return c == ' ' || (c >= 9 && c <= 13);
}

/** The "val" of the last value named "filterState" among the document element's children, as
    the framework's reader would take it; none when the file holds no session. `xml` has passed
    the door, so every '<' outside comments and character data starts a tag, a tag holds a name
    and quoted values only, and no value holds a '<'. */
std::optional<Span> sessionValueIn (std::string_view xml)
{
    std::optional<Span> found;
    int depth = 0;
    for (auto at = xml.find ('<'); at != npos; at = xml.find ('<', at + 1))
    {
        auto skipPast = [&] (std::string_view end) { const auto e = xml.find (end, at); return e == npos ? npos : e + end.size() - 1; };
        if (xml.substr (at, 4) == "<!--")
            at = skipPast ("-->");
        else if (xml.substr (at, 9) == "<![CDATA[")
            at = skipPast ("]]>");
        else if (xml.substr (at, 2) == "<?")
            at = skipPast ("?>");
        else if (xml.substr (at, 2) == "</")
        {
            --depth;
            at = xml.find ('>', at);
        }
        else
        {
            auto p = at + 1;
            while (p < xml.size() && ! isSpace (xml[p]) && xml[p] != '>' && xml[p] != '/')
                ++p;
            const auto tag = xml.substr (at + 1, p - at - 1);
            std::string_view name;
            std::optional<Span> value;
            for (;;)
            {
                while (p < xml.size() && isSpace (xml[p]))
                    ++p;
                if (p >= xml.size() || xml[p] == '>' || xml[p] == '/')
                    break;
                const auto equals = xml.find ('=', p);
                if (equals == npos)
                    return found;
                auto attribute = xml.substr (p, equals - p);
                while (! attribute.empty() && isSpace (attribute.back()))
                    attribute.remove_suffix (1);
                const auto open = xml.find_first_of ("\"'", equals);
                if (open == npos)
                    return found;
                const auto close = xml.find (xml[open], open + 1);
                if (close == npos)
                    return found;
                if (attribute == "name")
                    name = xml.substr (open + 1, close - open - 1);
                else if (attribute == "val")
                    value = Span { open + 1, close };
                p = close + 1;
            }
            if (p >= xml.size())
                return found;
            const bool empty = xml[p] == '/';
            if (depth == 1 && tag == "VALUE" && name == "filterState" && value.has_value())
                found = value;
            if (! empty)
                ++depth;
            at = xml.find ('>', p);
        }
        if (at == npos)
            break;
    }
    return found;
}

/** The chunk the framework's settings holder makes of the session's value (the framework's own
    encoding of bytes in text: their count, a '.', six bits a character, the lowest first, any
    other character skipped), or none when the value is not in that encoding, holds a reference
    (the framework's parser would read it first, and its writer never writes one there) or
    claims more bytes than its characters hold. The framework's decoder sets one bit range a
    character, a second or more for a session of a hundred megabytes. */
std::optional<juce::MemoryBlock> sessionChunk (std::string_view value)
{
    static constexpr char table[] = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";
    static const auto digitOf = []
    {
        std::array<std::int8_t, 256> digits {};
        digits.fill (-1);
        for (int i = 0; i < 64; ++i)
            digits[(unsigned char) table[i]] = (std::int8_t) i;
        // The framework's decoder reads these between '+' and 'z', outside the table, as 0.
        for (int c = '+'; c < '+' + 80; ++c)
            if (digits[(unsigned char) c] < 0)
                digits[(unsigned char) c] = 0;
        return digits;
    }();

    const auto dot = value.find ('.');
    if (dot == npos || dot == 0 || dot > 10 || value.find ('&') != npos)
        return std::nullopt;
    std::uint64_t size = 0;
    for (const auto c : value.substr (0, dot))
    {
        if (c < '0' || c > '9')
            return std::nullopt;
        size = size * 10 + (std::uint64_t) (c - '0');
    }
    const auto digits = value.substr (dot + 1);
    if (size > (std::uint64_t) INT_MAX || size > digits.size() * 6 / 8 + 1)
        return std::nullopt;

    // Room for every byte the characters hold, cut to the count the value claims after.
    juce::MemoryBlock chunk (std::max ((size_t) size, digits.size() * 6 / 8 + 1), false);
    auto* out = static_cast<std::uint8_t*> (chunk.getData());
    std::uint32_t bits = 0;
    int held = 0;
    for (std::size_t i = 0; i < digits.size();)
    {
        // Four characters are three bytes while no character has been skipped: the whole value,
        // as the framework writes it.
        if (held == 0 && i + 4 <= digits.size())
        {
            const int a = digitOf[(unsigned char) digits[i]], b = digitOf[(unsigned char) digits[i + 1]],
                      c = digitOf[(unsigned char) digits[i + 2]], d = digitOf[(unsigned char) digits[i + 3]];
            if ((a | b | c | d) >= 0)
            {
                const auto three = (std::uint32_t) a | (std::uint32_t) b << 6 | (std::uint32_t) c << 12 | (std::uint32_t) d << 18;
                out[0] = (std::uint8_t) three;
                out[1] = (std::uint8_t) (three >> 8);
                out[2] = (std::uint8_t) (three >> 16);
                out += 3;
                i += 4;
                continue;
            }
        }

        const auto digit = digitOf[(unsigned char) digits[i++]];
        if (digit < 0)
            continue;
        bits |= (std::uint32_t) digit << held;
        held += 6;
        if (held >= 8)
        {
            *out++ = (std::uint8_t) bits;
            bits >>= 8;
            held -= 8;
        }
    }
    if (held > 0)
        *out = (std::uint8_t) bits;
    chunk.setSize ((size_t) size);
    return chunk;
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

juce::String whySettingsFileUnreadable (std::string_view file)
{
    if (! formats::isPlainXml (file.data(), file.size(), "val"))
        return "it is damaged";

    // The door let through one large value; when it is not the session, it is not ours.
    const auto session = sessionValueIn (file);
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
    if (! session.has_value())
        return {};

    const auto chunk = sessionChunk (file.substr (session->start, session->end - session->start));
    if (! chunk.has_value() || ! stateChunkPassesTheDoor (static_cast<const char*> (chunk->getData()), chunk->getSize()))
        return "its session is damaged";
    return {};
}

} // namespace core
