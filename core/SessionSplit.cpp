#include "core/SessionSplit.h"

#include "core/Base64Text.h"
#include "core/SessionFileCheck.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace core
{
namespace
{
constexpr auto notFound = std::string_view::npos;

bool isBlank (char c) noexcept
{
    return c == ' ' || (c >= 9 && c <= 13);
}

/** A file's text read a unit at a time where it lies, in UTF-8 or UTF-16 (places are units): only
    its structure is looked at, all of it in ASCII. A unit of UTF-16 that is no ASCII character
    reads as 0x80; UTF-8 reads as its bytes. */
class Units
{
public:
    explicit Units (const FileText& text) noexcept
        : bytes (text.bytes), wide (text.form != TextForm::utf8), lane (text.form == TextForm::utf16BigEndian ? 1u : 0u),
          count (wide ? text.bytes.size() / 2 : text.bytes.size())
    {
    }

    std::size_t size() const noexcept { return count; }

    char operator[] (std::size_t i) const noexcept
    {
        if (! wide)
            return bytes[i];
        const auto ascii = bytes[2 * i + lane];
        return bytes[2 * i + 1 - lane] == 0 && (unsigned char) ascii < 0x80 ? ascii : '\x80';
    }

    /** The first unit from `from` on that is the ASCII character `c`. */
    std::size_t find (char c, std::size_t from) const noexcept
    {
        if (! wide)
            return bytes.find (c, from);
        // The large value is stepped over at the speed of memchr: its units hold no quote.
        for (auto at = 2 * from + lane; at < 2 * count;)
        {
            const auto* hit = static_cast<const char*> (std::memchr (bytes.data() + at, c, 2 * count - at));
            if (hit == nullptr)
                return notFound;
            const auto b = (std::size_t) (hit - bytes.data());
            if ((b - lane) % 2 == 0 && bytes[b + 1 - 2 * lane] == 0)
                return b / 2;
            at = b + 1;
        }
        return notFound;
    }

    std::size_t find (std::string_view s, std::size_t from) const noexcept
    {
        for (auto at = find (s[0], from); at != notFound; at = find (s[0], at + 1))
            if (startsWith (at, s))
                return at;
        return notFound;
    }

    bool startsWith (std::size_t at, std::string_view s) const noexcept
    {
        if (at > count || count - at < s.size())
            return false;
        for (std::size_t k = 0; k < s.size(); ++k)
            if ((*this)[at + k] != s[k])
                return false;
        return true;
    }

    bool spells (std::size_t from, std::size_t to, std::string_view s) const noexcept
    {
        return to - from == s.size() && startsWith (from, s);
    }

    /** The framework's reader matches the names of elements ignoring case. */
    bool spellsIgnoringCase (std::size_t from, std::size_t to, std::string_view upperCase) const noexcept
    {
        if (to - from != upperCase.size())
            return false;
        for (std::size_t k = 0; k < upperCase.size(); ++k)
            if (((*this)[from + k] & ~0x20) != upperCase[k])
                return false;
        return true;
    }

private:
    std::string_view bytes;
    bool wide;
    std::size_t lane;
    std::size_t count;
};

/** The session's element as the framework's writer lays the file out, found by searching for the
    large value's closing quote only; places in units. */
std::optional<SessionElement> locateSessionElement (const Units& xml)
{
    std::optional<SessionElement> found;
    int depth = 0;
    const auto size = xml.size();
    for (auto at = xml.find ('<', 0); at != notFound; at = xml.find ('<', at + 1))
    {
        const auto skipPast = [&] (std::string_view end)
        {
            const auto e = xml.find (end, at);
            return e == notFound ? notFound : e + end.size() - 1;
        };
        if (xml.startsWith (at, "<!--"))
            at = skipPast ("-->");
        else if (xml.startsWith (at, "<![CDATA["))
            at = skipPast ("]]>");
        else if (xml.startsWith (at, "<?"))
            at = skipPast ("?>");
        else if (xml.startsWith (at, "</"))
        {
            --depth;
            at = xml.find ('>', at);
        }
        else
        {
            auto p = at + 1;
            while (p < size && ! isBlank (xml[p]) && xml[p] != '>' && xml[p] != '/')
                ++p;
            const auto tagEnd = p;
            bool named = false;
            std::optional<std::pair<std::size_t, std::size_t>> value;
            for (;;)
            {
                while (p < size && isBlank (xml[p]))
                    ++p;
                if (p >= size || xml[p] == '>' || xml[p] == '/')
                    break;
                const auto equals = xml.find ('=', p);
                if (equals == notFound)
                    return std::nullopt;
                auto attributeEnd = equals;
                while (attributeEnd > p && isBlank (xml[attributeEnd - 1]))
                    --attributeEnd;
                auto open = equals + 1;
                while (open < size && isBlank (xml[open]))
                    ++open;
                if (open >= size || (xml[open] != '"' && xml[open] != '\''))
                    return std::nullopt;
                // The large value is stepped over by a search for its quote, not looked at.
                const auto close = xml.find (xml[open], open + 1);
                if (close == notFound)
                    return std::nullopt;
                if (xml.spells (p, attributeEnd, "name"))
                    named = xml.spells (open + 1, close, "filterState");
                else if (xml.spells (p, attributeEnd, "val"))
                    value = std::make_pair (open + 1, close);
                p = close + 1;
            }
            if (p >= size)
                return std::nullopt;
            const bool empty = xml[p] == '/';
            const auto end = xml.find ('>', p);
            if (end == notFound)
                return std::nullopt;
            if (depth == 1 && xml.spellsIgnoringCase (at + 1, tagEnd, "VALUE") && named)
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
    return findSessionElement (FileText { text, TextForm::utf8 });
}

std::optional<SessionElement> findSessionElement (const FileText& text)
{
    auto found = locateSessionElement (Units (text));
    if (! found.has_value())
        return std::nullopt;
    const auto unit = text.unitBytes();
    found = SessionElement { found->elementStart * unit, found->elementEnd * unit, found->valueStart * unit, found->valueEnd * unit };

    // The session check reads the file as the framework's reader does: with a stand-in for the
    // value (an empty block), it must take the same element and let the rest of the file through.
    // Only the text around the value is in UTF-8 for it.
    constexpr std::string_view standIn = "0.";
    auto small = utf8Of (text, 0, found->valueStart);
    const auto after = utf8Of (text, found->valueEnd, text.bytes.size());
    if (! small.has_value() || ! after.has_value())
        return std::nullopt;
    const auto valueStart = small->size();
    small->append (standIn);
    small->append (*after);
    std::optional<formats::PlainXmlSpan> asRead;
    if (whySettingsTextUnreadable (*small, &asRead).isNotEmpty() || ! asRead.has_value()
        || asRead->start != valueStart || asRead->end != valueStart + standIn.size())
        return std::nullopt;
    return found;
}

//==============================================================================
namespace
{
/** Digits a value with breaks notes the place of, one in so many: a stretch read from anywhere in
    it starts at most this many digits before. Their bytes, 3072, are a whole number of groups. */
constexpr std::size_t stretchDigits = 4096;
constexpr std::size_t stretchBytes = stretchDigits * 6 / 8;

/** Decodes `count` bytes from byte `from` of a value whose digits from digit `base` on are
    `window`, which holds every digit of the value those bytes need; past the value's last digit
    the bits are zero. */
void decodeDigits (std::string_view window, std::size_t base, std::size_t from, std::size_t count, std::uint8_t* out) noexcept
{
    const auto& sixBits = blockTextDigits();
    const auto end = out + count;
    const auto windowEnd = base + window.size();

    auto next = from * 8 / 6;
    const auto skip = (int) (from * 8 % 6);
    const auto digitAt = [&] (std::size_t i) -> std::uint32_t
    {
        return i < windowEnd ? (std::uint32_t) sixBits[(unsigned char) window[i - base]] : 0u;
    };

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
        if (held == 0 && end - out >= 3 && next + 4 <= windowEnd)
        {
            const auto* four = window.data() + (next - base);
            const auto three = (std::uint32_t) sixBits[(unsigned char) four[0]] | (std::uint32_t) sixBits[(unsigned char) four[1]] << 6
                             | (std::uint32_t) sixBits[(unsigned char) four[2]] << 12
                             | (std::uint32_t) sixBits[(unsigned char) four[3]] << 18;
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

/** Whether a character is one the framework's decoder reads (not one it skips), and no '<'. */
bool isDigit (unsigned char c) noexcept
{
    return c - 43u < 80u && c != '<';
}
} // namespace

std::optional<SessionValue> SessionValue::of (std::string_view value, TextForm form)
{
    SessionValue read;
    read.whole = value;
    read.unitBytes = form == TextForm::utf8 ? 1 : 2;
    read.lane = form == TextForm::utf16BigEndian ? 1 : 0;
    const auto unit = read.unitBytes, lane = read.lane;

    const Units units (FileText { value, form });
    const auto dot = units.find ('.', 0);
    if (dot == notFound)
        return std::nullopt;
    std::optional<std::size_t> size;
    if (unit == 1)
    {
        size = blockTextSize (value.substr (0, dot + 1), value.size() - dot - 1);
    }
    else if (dot < 64)
    {
        std::string countAndDot;
        for (std::size_t i = 0; i <= dot; ++i)
            countAndDot += units[i];
        size = blockTextSize (countAndDot, units.size() - dot - 1);
    }
    if (! size.has_value())
        return std::nullopt;
    read.claimed = *size;
    const auto digits = read.digits = value.substr ((dot + 1) * unit);

    // The framework's decoder skips a character outside its digits, which moves every bit after it.
    // A value holding a '<' the door refuses in any value of the file. A value an editor wrapped
    // over lines is read past its breaks, with the place of every stretchDigits-th digit noted; any
    // other character outside the digits (a reference, a quote that would end the value as it is
    // written back) leaves the value to be read whole.
    // Eight bytes at a time, a value being hundreds of megabytes: each character is ASCII, at least
    // '+' (43: adding 0x55 sets its top bit), at most 'z' (122: adding 5 leaves it clear) and no '<'
    // (a byte that is zero once '<' is taken from it by exclusive or); in UTF-16 the other byte of
    // each unit is zero.
    static_assert (std::endian::native == std::endian::little, "the eight-byte scans take the first byte as the lowest");
    constexpr std::uint64_t ones = 0x0101010101010101u, tops = 0x8080808080808080u;
    const std::uint64_t characterTops = unit == 1 ? tops : lane == 0 ? 0x0080008000800080u : 0x8000800080008000u;
    const std::uint64_t zeros = unit == 1 ? 0u : lane == 0 ? 0xFF00FF00FF00FF00u : 0x00FF00FF00FF00FFu;

    std::shared_ptr<std::vector<std::size_t>> starts;
    std::size_t count = 0;
    const auto noteDigits = [&] (std::size_t at, std::size_t n)
    {
        if (starts != nullptr)
            for (auto next = starts->size() * stretchDigits; next < count + n; next += stretchDigits)
                starts->push_back (at + (next - count) * unit);
        count += n;
    };
    for (std::size_t at = 0; at < digits.size();)
    {
        if (digits.size() - at >= 8)
        {
            std::uint64_t eight = 0;
            std::memcpy (&eight, digits.data() + at, 8);
            const auto angled = eight ^ ('<' * ones);
            const auto others = ((eight & tops) | (~(eight + 0x55 * ones) & tops) | ((eight + 5 * ones) & tops)
                                 | ((angled - ones) & ~angled & tops)) & characterTops;
            if (others == 0 && (eight & zeros) == 0)
            {
                noteDigits (at, 8 / unit);
                at += 8;
                continue;
            }
        }
        for (const auto wordEnd = std::min (digits.size(), at + 8); at < wordEnd; at += unit)
        {
            const auto c = (unsigned char) digits[at + lane];
            if (unit == 2 && digits[at + 1 - lane] != 0)
                return std::nullopt;
            if (isDigit (c))
            {
                noteDigits (at, 1);
            }
            else if (isBlank ((char) c))
            {
                // The first break: the digits before it lie one after another.
                if (starts == nullptr)
                {
                    starts = std::make_shared<std::vector<std::size_t>>();
                    for (std::size_t next = 0; next < count; next += stretchDigits)
                        starts->push_back (next * unit);
                }
            }
            else
            {
                return std::nullopt;
            }
        }
    }
    read.digitCount = count;
    read.blockStarts = std::move (starts);
    return read;
}

void SessionValue::copyDigits (std::size_t first, std::size_t count, char* out) const noexcept
{
    if (blockStarts == nullptr)
    {
        if (unitBytes == 1)
            std::memcpy (out, digits.data() + first, count);
        else
            for (std::size_t i = 0; i < count; ++i)
                out[i] = digits[(first + i) * 2 + lane];
        return;
    }
    const auto block = first / stretchDigits;
    auto skip = first - block * stretchDigits;
    for (auto at = (*blockStarts)[block]; count > 0; at += unitBytes)
    {
        const auto c = (unsigned char) digits[at + lane];
        if (! isDigit (c))
            continue;
        if (skip > 0)
        {
            --skip;
            continue;
        }
        *out++ = (char) c;
        --count;
    }
}

void SessionValue::decode (std::size_t from, std::size_t count, std::uint8_t* out) const noexcept
{
    from = std::min (from, claimed);
    count = std::min (count, claimed - from);
    if (digitsLieTogether())
    {
        decodeDigits (digits, 0, from, count, out);
        return;
    }

    // Digits that do not lie one after another are gathered a block at a time.
    std::array<char, stretchDigits + 4> gathered;
    while (count > 0)
    {
        const auto n = std::min (count, stretchBytes - from % stretchBytes);
        const auto first = from * 8 / 6;
        const auto last = std::max (first, std::min (digitCount, ((from + n) * 8 + 5) / 6));
        copyDigits (first, last - first, gathered.data());
        decodeDigits (std::string_view (gathered.data(), last - first), first, from, n, out);
        from += n;
        out += n;
        count -= n;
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

bool SessionValue::writeText (juce::OutputStream& out, const std::function<bool()>& keepGoing) const
{
    if (unitBytes == 1)
    {
        constexpr std::size_t stretch = std::size_t (4) << 20;
        for (std::size_t at = 0; at < whole.size(); at += stretch)
            if ((keepGoing != nullptr && ! keepGoing()) || ! out.write (whole.data() + at, std::min (stretch, whole.size() - at)))
                return false;
        return true;
    }
    // Every character of the value is ASCII: a unit's ASCII byte is its UTF-8.
    std::vector<char> ascii (1 << 16);
    for (std::size_t at = 0; at < whole.size();)
    {
        if (keepGoing != nullptr && ! keepGoing())
            return false;
        std::size_t n = 0;
        for (; n < ascii.size() && at < whole.size(); ++n, at += 2)
            ascii[n] = whole[at + lane];
        if (! out.write (ascii.data(), n))
            return false;
    }
    return true;
}

} // namespace core
