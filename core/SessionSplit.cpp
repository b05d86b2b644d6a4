#include "core/SessionSplit.h"

#include "core/Base64Text.h"
#include "core/SessionFileCheck.h"

#include <array>
#include <bit>
#include <climits>
#include <cstring>
#include <memory>
#include <string>

namespace core
{
namespace
{
constexpr auto notFound = std::string_view::npos;

bool isBlank (char c) noexcept
{
    return c == ' ' || (c >= 9 && c <= 13);
}

/** The framework's reader matches the names of elements ignoring case. */
bool isValueElement (std::string_view tag) noexcept
{
    constexpr std::string_view name = "VALUE";
    if (tag.size() != name.size())
        return false;
    for (std::size_t i = 0; i < name.size(); ++i)
        if ((tag[i] & ~0x20) != name[i])
            return false;
    return true;
}

} // namespace

namespace
{
/** The session's element as the framework's writer lays the file out, found by searching for the
    large value's closing quote only. */
std::optional<SessionElement> locateSessionElement (std::string_view xml)
{
    std::optional<SessionElement> found;
    int depth = 0;
    for (auto at = xml.find ('<'); at != notFound; at = xml.find ('<', at + 1))
    {
        const auto skipPast = [&] (std::string_view end)
        {
            const auto e = xml.find (end, at);
            return e == notFound ? notFound : e + end.size() - 1;
        };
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
            while (p < xml.size() && ! isBlank (xml[p]) && xml[p] != '>' && xml[p] != '/')
                ++p;
            const auto tag = xml.substr (at + 1, p - at - 1);
            std::string_view name;
            std::optional<std::pair<std::size_t, std::size_t>> value;
            for (;;)
            {
                while (p < xml.size() && isBlank (xml[p]))
                    ++p;
                if (p >= xml.size() || xml[p] == '>' || xml[p] == '/')
                    break;
                const auto equals = xml.find ('=', p);
                if (equals == notFound)
                    return std::nullopt;
                auto attribute = xml.substr (p, equals - p);
                while (! attribute.empty() && isBlank (attribute.back()))
                    attribute.remove_suffix (1);
                auto open = equals + 1;
                while (open < xml.size() && isBlank (xml[open]))
                    ++open;
                if (open >= xml.size() || (xml[open] != '"' && xml[open] != '\''))
                    return std::nullopt;
                // The large value is stepped over by a search for its quote, not looked at.
                const auto close = xml.find (xml[open], open + 1);
                if (close == notFound)
                    return std::nullopt;
                if (attribute == "name")
                    name = xml.substr (open + 1, close - open - 1);
                else if (attribute == "val")
                    value = std::make_pair (open + 1, close);
                p = close + 1;
            }
            if (p >= xml.size())
                return std::nullopt;
            const bool empty = xml[p] == '/';
            const auto end = xml.find ('>', p);
            if (end == notFound)
                return std::nullopt;
            if (depth == 1 && isValueElement (tag) && name == "filterState")
            {
                // A session kept otherwise than as one value of an empty element is not taken apart.
                if (! empty || ! value.has_value())
                    return std::nullopt;
                found = SessionElement { at, end + 1, value->first, value->second };
            }
            if (! empty)
                ++depth;
            at = end;
        }
        if (at == notFound)
            break;
    }
    return found;
}
} // namespace

std::optional<SessionElement> findSessionElement (std::string_view text)
{
    const auto found = locateSessionElement (text);
    if (! found.has_value())
        return std::nullopt;

    // The session check reads the file as the framework's reader does: with a stand-in for the
    // value (an empty block), it must take the same element and let the rest of the file through.
    constexpr std::string_view standIn = "0.";
    std::string small (text.substr (0, found->valueStart));
    small.append (standIn);
    small.append (text.substr (found->valueEnd));
    std::optional<formats::PlainXmlSpan> asRead;
    if (whySettingsTextUnreadable (small, &asRead).isNotEmpty() || ! asRead.has_value()
        || asRead->start != found->valueStart || asRead->end != found->valueStart + standIn.size())
        return std::nullopt;
    return found;
}

//==============================================================================
std::optional<SessionValue> SessionValue::of (std::string_view value)
{
    const auto size = blockTextSize (value);
    if (! size.has_value())
        return std::nullopt;
    const auto digits = value.substr (value.find ('.') + 1);
    // The framework's decoder skips a character outside its digits, which moves every bit after it.
    // A value holding a '<' the door refuses in any value of the file.
    // Eight characters at a time, a value being hundreds of megabytes: each byte is ASCII, at least
    // '+' (43: adding 0x55 sets its top bit), at most 'z' (122: adding 5 leaves it clear) and no '<'
    // (a byte that is zero once '<' is taken from it by exclusive or).
    static_assert (std::endian::native == std::endian::little, "the eight-byte scans take the first byte as the lowest");
    constexpr std::uint64_t ones = 0x0101010101010101u, tops = 0x8080808080808080u;
    std::uint64_t outside = 0, angles = 0;
    std::size_t at = 0;
    for (; at + 8 <= digits.size(); at += 8)
    {
        std::uint64_t eight = 0;
        std::memcpy (&eight, digits.data() + at, 8);
        const auto angled = eight ^ ('<' * ones);
        outside |= (eight & tops) | (~(eight + 0x55 * ones) & tops) | ((eight + 5 * ones) & tops);
        angles |= (angled - ones) & ~angled & tops;
    }
    for (; at < digits.size(); ++at)
    {
        outside |= (std::uint64_t) ((unsigned char) digits[at] - 43u >= 80u);
        angles |= (std::uint64_t) (digits[at] == '<');
    }
    if (angles != 0)
        return std::nullopt;
    if (outside == 0)
        return SessionValue (digits, *size, nullptr);

    // A value an editor wrapped over lines: its digits are gathered without the breaks, which the
    // decoder skips. Any other character outside the digits (a reference, a quote that would end
    // the value as it is written back) leaves the value to be read whole.
    auto gathered = std::make_shared<std::string> (digits.size(), '\0');
    auto* out = gathered->data();
    const auto* run = digits.data();
    const auto* const end = run + digits.size();
    while (run < end)
    {
        // Eight digits at a time, as above; in a word that holds another character, the digits
        // before it (no carry reaches a lower byte, and the first byte is the lowest).
        std::size_t digitsAhead = 0;
        if (end - run >= 8)
        {
            std::uint64_t eight = 0;
            std::memcpy (&eight, run, 8);
            const auto others = (eight & tops) | (~(eight + 0x55 * ones) & tops) | ((eight + 5 * ones) & tops);
            digitsAhead = others == 0 ? 8 : (std::size_t) std::countr_zero (others) / 8;
        }
        else
        {
            while (run + digitsAhead < end && (unsigned char) run[digitsAhead] - 43u < 80u)
                ++digitsAhead;
        }
        std::memcpy (out, run, digitsAhead);
        out += digitsAhead;
        run += digitsAhead;
        if (run < end && digitsAhead < 8)
        {
            if (! isBlank (*run))
                return std::nullopt;
            ++run;
        }
    }
    gathered->resize ((std::size_t) (out - gathered->data()));
    const std::string_view gatheredDigits (*gathered);
    return SessionValue (gatheredDigits, *size, std::move (gathered));
}

void SessionValue::decode (std::size_t from, std::size_t count, std::uint8_t* out) const noexcept
{
    const auto& sixBits = blockTextDigits();
    from = std::min (from, claimed);
    count = std::min (count, claimed - from);
    const auto end = out + count;

    auto next = from * 8 / 6;
    const auto skip = (int) (from * 8 % 6);
    const auto digitAt = [&] (std::size_t i) -> std::uint32_t { return i < digits.size() ? (std::uint32_t) sixBits[(unsigned char) digits[i]] : 0u; };

    std::uint32_t bits = 0;
    int held = 0;
    if (skip != 0)
    {
        bits = digitAt (next++) >> skip;
        held = 6 - skip;
    }
    while (out < end)
    {
        // Four characters are three bytes once the bits line up: most of a value.
        if (held == 0 && end - out >= 3 && next + 4 <= digits.size())
        {
            const auto three = (std::uint32_t) sixBits[(unsigned char) digits[next]] | (std::uint32_t) sixBits[(unsigned char) digits[next + 1]] << 6
                             | (std::uint32_t) sixBits[(unsigned char) digits[next + 2]] << 12
                             | (std::uint32_t) sixBits[(unsigned char) digits[next + 3]] << 18;
            out[0] = (std::uint8_t) three;
            out[1] = (std::uint8_t) (three >> 8);
            out[2] = (std::uint8_t) (three >> 16);
            out += 3;
            next += 4;
            continue;
        }
        while (held < 8)
        {
            bits |= digitAt (next++) << held;
            held += 6;
        }
        *out++ = (std::uint8_t) bits;
        bits >>= 8;
        held -= 8;
    }
}

juce::MemoryBlock SessionValue::decodeAll() const
{
    juce::MemoryBlock chunk (claimed, false);
    decode (0, claimed, static_cast<std::uint8_t*> (chunk.getData()));
    return chunk;
}

std::optional<SessionValue::SongText> SessionValue::findSongText (std::size_t searched) const
{
    std::array<std::uint8_t, 8> head {};
    if (claimed <= 9)
        return std::nullopt;
    decode (0, head.size(), head.data());
    if (std::memcmp (head.data(), "VC2!", 4) != 0)
        return std::nullopt;
    const auto textEnd = 8 + std::min (claimed - 8, (std::size_t) juce::ByteOrder::littleEndianInt (head.data() + 4));

    // Quotes in values are always escaped, so this is the attribute wherever it stands.
    static constexpr std::string_view opening = " quorBlob=\"";
    const auto searchEnd = std::min (textEnd, 8 + searched);
    std::size_t start = 0;
    {
        std::vector<std::uint8_t> stretch;
        constexpr std::size_t step = 1 << 16;
        for (std::size_t from = 8; from < searchEnd && start == 0; from += step)
        {
            const auto count = std::min (step + opening.size() - 1, searchEnd - from);
            stretch.resize (count);
            decode (from, count, stretch.data());
            const std::string_view text (reinterpret_cast<const char*> (stretch.data()), count);
            if (const auto at = text.find (opening); at != notFound)
                start = from + at + opening.size();
        }
    }
    if (start == 0)
        return std::nullopt;

    // Base64 holds no quote: the first one after the song's start ends it. It is looked for from
    // the end of the text, where all that follows the song stands, in a window that grows.
    for (std::size_t window = 1 << 16;; window *= 4)
    {
        const auto from = textEnd - std::min (window, textEnd - start);
        std::vector<std::uint8_t> tail (textEnd - from);
        decode (from, tail.size(), tail.data());
        if (const auto* quote = static_cast<const std::uint8_t*> (std::memchr (tail.data(), '"', tail.size())); quote != nullptr)
            return SongText { start, from + (std::size_t) (quote - tail.data()) };
        if (from == start || window > searched)
            return std::nullopt;
    }
}

juce::MemoryBlock SessionValue::withoutSong (SongText text) const
{
    const auto removed = text.end - text.start;
    juce::MemoryBlock chunk (claimed - removed, false);
    auto* out = static_cast<std::uint8_t*> (chunk.getData());
    decode (0, text.start, out);
    decode (text.end, claimed - text.end, out + text.start);
    const auto length = juce::ByteOrder::littleEndianInt (out + 4) - (juce::uint32) removed;
    const auto stored = juce::ByteOrder::swapIfBigEndian (length);
    std::memcpy (out + 4, &stored, 4);
    return chunk;
}

bool SessionValue::decodeSong (SongText text, juce::MemoryBlock& bytes, const std::function<bool()>& keepGoing,
                               const std::function<void (float)>& progress) const
{
    bytes.reset();
    const auto size = text.end - text.start;
    juce::MemoryBlock base64 (size, false);
    auto* out = static_cast<std::uint8_t*> (base64.getData());
    // A stretch a multiple of three bytes long keeps the characters lined up with them.
    constexpr std::size_t step = std::size_t (3) << 20;
    for (std::size_t done = 0; done < size; done += step)
    {
        if (keepGoing != nullptr && ! keepGoing())
            return false;
        decode (text.start + done, std::min (step, size - done), out + done);
        if (progress != nullptr)
            progress (0.8f * (float) (done + step) / (float) size);
    }
    if (keepGoing != nullptr && ! keepGoing())
        return false;
    const auto read = readBase64 (static_cast<const char*> (base64.getData()), size, bytes);
    if (progress != nullptr)
        progress (0.9f);
    return read;
}

} // namespace core
