#include "core/SessionFileCheck.h"

#include "core/StateKeys.h"
#include "formats/PlainXml.h"

#include <array>
#include <climits>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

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
    and quoted values only, and no value holds a '<'. `large` is where the door found the one
    large value: it is stepped over, not searched again for its end. */
std::optional<Span> sessionValueIn (std::string_view xml, formats::PlainXmlSpan large)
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
                const auto close = open + 1 == large.start ? large.end : xml.find (xml[open], open + 1);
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

/** The framework's own encoding of bytes in text, as its settings holder keeps the session: their
    count, a '.', six bits a character, the lowest first, any other character skipped. Decoded a
    stretch at a time, so that a session can be looked over without holding all of it. */
class SessionDecoder
{
public:
    /** The decoder of a value, or none when it is not in that encoding, holds a reference (the
        framework's parser would read it first, and its writer never writes one there) or claims
        more bytes than its characters hold. */
    static std::optional<SessionDecoder> of (std::string_view value)
    {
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
        return SessionDecoder (digits, (std::size_t) size);
    }

    /** The bytes the value claims. */
    std::size_t size() const noexcept { return claimed; }

    /** Decodes the next `count` bytes (at most those left of the claim) into `out`; those past
        what the characters hold are zero, as the framework's decoder leaves them. */
    void decode (std::uint8_t* out, std::size_t count) noexcept
    {
        count = std::min (count, claimed - handedOut);
        handedOut += count;
        const auto end = out + count;
        while (out < end && next < digits.size())
        {
            // Four characters are three bytes while no character has been skipped: the whole
            // value, as the framework writes it.
            if (held == 0 && next + 4 <= digits.size() && end - out >= 3)
            {
                const int a = digitOf[(unsigned char) digits[next]], b = digitOf[(unsigned char) digits[next + 1]],
                          c = digitOf[(unsigned char) digits[next + 2]], d = digitOf[(unsigned char) digits[next + 3]];
                if ((a | b | c | d) >= 0)
                {
                    const auto three = (std::uint32_t) a | (std::uint32_t) b << 6 | (std::uint32_t) c << 12 | (std::uint32_t) d << 18;
                    out[0] = (std::uint8_t) three;
                    out[1] = (std::uint8_t) (three >> 8);
                    out[2] = (std::uint8_t) (three >> 16);
                    out += 3;
                    next += 4;
                    continue;
                }
            }

            const auto digit = digitOf[(unsigned char) digits[next++]];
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
        // The characters are spent: what bits are left, then nothing.
        if (out < end)
        {
            *out++ = (std::uint8_t) bits;
            bits = 0;
            held = 0;
            std::fill (out, end, std::uint8_t (0));
        }
    }

private:
    SessionDecoder (std::string_view digitsOfValue, std::size_t size) noexcept : digits (digitsOfValue), claimed (size) {}

    static constexpr char table[] = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";
    static inline const std::array<std::int8_t, 256> digitOf = []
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

    std::string_view digits;
    std::size_t claimed = 0, handedOut = 0, next = 0;
    std::uint32_t bits = 0;
    int held = 0;
};

/** Watches a chunk's XML text go by a stretch at a time and tells, as soon as it is sure, that the
    door would refuse it for its size: the door lets through no more than
    maxXmlBytesBesidesLargestValue bytes besides the one large value, the song ("quorBlob"). So a
    longer text passes only when the song's value opens within that many bytes (all before it is
    besides it) and runs on, free of its quote, '<' and zero bytes, for as long as the text goes
    past them. The one large value of 100 MB a crafted session holds is told from its first
    sixteen, not decoded whole. */
class SongValueWatch
{
public:
    /** Looks at the next stretch of the text. */
    void see (const std::uint8_t* bytes, std::size_t count)
    {
        if (gaveUp)
            return;
        // Where the song's value may open, each byte is looked at; past it only the ends of the
        // values still open are searched for.
        const auto opening = seen >= besides ? 0 : (std::size_t) std::min<std::uint64_t> (count, besides - seen);
        for (std::size_t i = 0; i < opening && ! gaveUp; ++i)
            step ((char) bytes[i], seen + i);
        for (auto& open : values)
            if (open.has_value() && ! gaveUp)
                endAt (open, bytes + opening, count - opening, seen + opening);
        if (! gaveUp && std::memchr (bytes + opening, 0, count - opening) != nullptr)
            gaveUp = true;   // the text ends there: the door decides
        seen += count;
    }

    /** Whether the door would refuse the text, from what has been seen. */
    bool refuses() const noexcept
    {
        if (gaveUp || seen <= besides)
            return false;
        for (const auto& open : values)
            if (open.has_value())
                return false;
        return longestClosed < seen - besides;
    }

private:
    static constexpr auto besides = formats::maxXmlBytesBesidesLargestValue;
    static constexpr std::string_view songName = "quorBlob";

    /** A value that may be the song's, open since this index: one for each kind of quote. */
    using Open = std::optional<std::uint64_t>;

    Open& valueQuotedBy (char quote) noexcept { return values[quote == '"' ? 0 : 1]; }
    static char quoteOf (std::size_t which) noexcept { return which == 0 ? '"' : '\''; }

    void close (Open& open, std::uint64_t at) noexcept
    {
        longestClosed = std::max (longestClosed, at - *open);
        open.reset();
    }

    /** Ends the value `open` at the first of its quote, '<' or a zero byte in the stretch. */
    void endAt (Open& open, const std::uint8_t* bytes, std::size_t count, std::uint64_t first)
    {
        const auto quote = quoteOf ((std::size_t) (&open - values.data()));
        const std::uint8_t* end = nullptr;
        for (const auto c : { quote, '<', '\0' })
            if (const auto* found = static_cast<const std::uint8_t*> (std::memchr (bytes, c, count)); found != nullptr)
                end = end == nullptr ? found : std::min (end, found);
        if (end != nullptr)
            close (open, first + (std::uint64_t) (end - bytes));
    }

    void step (char c, std::uint64_t at)
    {
        if (c == '\0')
        {
            gaveUp = true;
            return;
        }
        for (std::size_t which = 0; which < values.size(); ++which)
            if (values[which].has_value() && (c == quoteOf (which) || c == '<'))
                close (values[which], at);

        // "quorBlob", any spaces, '=', any spaces and a quote open a value that may be the song's.
        const bool space = c == ' ' || (c >= 9 && c <= 13);
        if (phase == Phase::afterName && (space || c == '='))
        {
            phase = c == '=' ? Phase::afterEquals : phase;
            return;
        }
        if (phase == Phase::afterEquals && space)
            return;
        if (phase == Phase::afterEquals && (c == '"' || c == '\''))
        {
            if (auto& open = valueQuotedBy (c); ! open.has_value())
                open = at + 1;
            phase = Phase::none;
            return;
        }
        phase = Phase::none;
        matched = c == songName[matched] ? matched + 1 : (c == songName[0] ? 1 : 0);
        if (matched == songName.size())
        {
            phase = Phase::afterName;
            matched = 0;
        }
    }

    enum class Phase { none, afterName, afterEquals };
    Phase phase = Phase::none;
    std::size_t matched = 0;
    std::array<Open, 2> values;
    std::uint64_t seen = 0, longestClosed = 0;
    bool gaveUp = false;
};

/** Whether the session's value (`value`, as it stands in the file) is in the framework's encoding
    and the chunk it holds passes the door as the processor checks it. A chunk whose text is longer
    than the door lets through besides the song is looked over as it is decoded, and refused as
    soon as it is plain that its one large value is not the song; only one that may pass is
    decoded whole for the door. */
bool sessionPassesTheDoor (std::string_view value)
{
    auto decoder = SessionDecoder::of (value);
    if (! decoder.has_value())
        return false;

    std::array<std::uint8_t, 8> head {};
    auto watching = *decoder;
    watching.decode (head.data(), head.size());
    if (const auto textBytes = stateChunkXmlSize (reinterpret_cast<const char*> (head.data()), decoder->size());
        textBytes > formats::maxXmlBytesBesidesLargestValue)
    {
        SongValueWatch watch;
        std::vector<std::uint8_t> stretch ((std::size_t) 1 << 20);
        for (auto left = textBytes; left > 0 && ! watch.refuses();)
        {
            const auto count = std::min (left, stretch.size());
            watching.decode (stretch.data(), count);
            watch.see (stretch.data(), count);
            left -= count;
        }
        if (watch.refuses())
            return false;
    }

    juce::MemoryBlock chunk (decoder->size(), false);
    decoder->decode (static_cast<std::uint8_t*> (chunk.getData()), chunk.getSize());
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

juce::String whySettingsFileUnreadable (std::string_view file)
{
    // The door let through one large value; when it is not the session, it is not ours.
    formats::PlainXmlSpan large;
    if (! formats::isPlainXml (file.data(), file.size(), "val", &large))
        return "it is damaged";
    const auto session = sessionValueIn (file, large);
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

    if (! sessionPassesTheDoor (file.substr (session->start, session->end - session->start)))
        return "its session is damaged";
    return {};
}

} // namespace core
