/*
 * Turns bytes into text and back in two forms that both carry six bits a character: standard
 * Base64, highest bits first, and the framework's block text, a byte count and a dot followed by
 * characters that fill each byte from its lowest bits. The lookup tables for both are built at
 * compile time. Each writer works out the length beforehand and stores through a bare pointer, so
 * the size sums and the loops must agree. On the reading side, blockTextSize judges the claimed
 * count before readBlockText allocates anything.
 */
#include "core/Base64Text.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <limits>

namespace core
{
namespace
{
constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Both marks lie above the digits 0 to 63, so a single comparison with 64 catches either, even on
// two values or-ed together.
constexpr std::uint8_t padding = 64, invalid = 255;

constexpr std::array<std::uint8_t, 256> makeValues()
{
    std::array<std::uint8_t, 256> values {};
    for (auto& v : values)
        v = invalid;
    for (std::uint8_t i = 0; i < 64; ++i)
        values[(std::uint8_t) alphabet[i]] = i;
    values['='] = padding;
    return values;
}
constexpr auto values = makeValues();

// Indexed by twelve bits, the upper six choosing the first character: 0x4D6 is 19 and 22, giving
// "TW".
constexpr std::array<std::array<char, 2>, 4096> makePairs()
{
    std::array<std::array<char, 2>, 4096> pairs {};
    for (std::size_t i = 0; i < pairs.size(); ++i)
        pairs[i] = { alphabet[i >> 6], alphabet[i & 63] };
    return pairs;
}
constexpr auto pairs = makePairs();
} // namespace

// The caller provides the room; no terminating zero is written, and a size of 0 writes nothing.
void writeBase64 (const void* data, std::size_t size, char* out) noexcept
{
    const auto* in = static_cast<const std::uint8_t*> (data);
    for (const auto* const wholeEnd = in + size / 3 * 3; in != wholeEnd; in += 3, out += 4)
    {
        // Twelve bits at a time: two characters a look-up.
        const auto bits = ((std::uint32_t) in[0] << 16) | ((std::uint32_t) in[1] << 8) | in[2];
        std::memcpy (out, pairs[bits >> 12].data(), 2);
        std::memcpy (out + 2, pairs[bits & 0xfff].data(), 2);
    }
    if (const auto left = size % 3; left != 0)
    {
        // The loop has left `in` at the one or two bytes over, and absent bytes count as zero
        // bits. The single byte 0x4D becomes 0x4D0000, whose top digits 19 and 16 give "TQ==".
        const auto bits = ((std::uint32_t) in[0] << 16) | (left == 2 ? (std::uint32_t) in[1] << 8 : 0u);
        out[0] = alphabet[bits >> 18];
        out[1] = alphabet[(bits >> 12) & 63];
        out[2] = left == 2 ? alphabet[(bits >> 6) & 63] : '=';
        out[3] = '=';
    }
}

bool readBase64 (const char* text, std::size_t size, juce::MemoryBlock& bytes)
{
    bytes.reset();
    if (size % 4 != 0)
        return false;

    // Room for the most the text can spell; padding makes the result shorter, and the block is cut
    // to the bytes written at the end.
    bytes.setSize (size / 4 * 3);
    auto* out = static_cast<std::uint8_t*> (bytes.getData());
    const auto* in = reinterpret_cast<const std::uint8_t*> (text);
    for (const auto* const end = in + size; in != end; in += 4)
    {
        // The first two characters must be digits, while the last two may also be '='. Once the
        // third is '=', the fourth is not used, though it must still be a known character. "TQ=="
        // gives 19 << 2 | 16 >> 4 = 77, and the low four bits of the second digit are dropped.
        const auto a = values[in[0]], b = values[in[1]], c = values[in[2]], d = values[in[3]];
        if ((a | b) >= padding || c == invalid || d == invalid)
        {
            bytes.reset();
            return false;
        }
        // As the framework reads it: a group ends at its first '=', even inside the text.
        *out++ = (std::uint8_t) ((a << 2) | (b >> 4));
        if (c != padding)
        {
            *out++ = (std::uint8_t) ((b << 4) | (c >> 2));
            if (d != padding)
                *out++ = (std::uint8_t) ((c << 6) | d);
        }
    }
    bytes.setSize ((std::size_t) (out - static_cast<std::uint8_t*> (bytes.getData())));
    return true;
}

//============================================================================== the framework's text form
namespace
{
// Here '.' is digit 0 and 'A' is 1, unlike in the Base64 alphabet above, so the two tables can't
// be exchanged.
constexpr char blockTable[] = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";

constexpr std::array<std::int8_t, 256> makeBlockDigits()
{
    std::array<std::int8_t, 256> digits {};
    for (auto& d : digits)
        d = -1;
    for (int i = 0; i < 64; ++i)
        digits[(unsigned char) blockTable[i]] = (std::int8_t) i;
    // The framework's decoder reads these between '+' and 'z', outside the table, as 0.
    for (int c = '+'; c < '+' + 80; ++c)
        if (digits[(unsigned char) c] < 0)
            digits[(unsigned char) c] = 0;
    return digits;
}
constexpr auto blockDigits = makeBlockDigits();
} // namespace

const std::array<std::int8_t, 256>& blockTextDigits() noexcept
{
    return blockDigits;
}

std::optional<std::size_t> blockTextSize (std::string_view value) noexcept
{
    // Only the first dot ends the count; later ones are digits of value 0.
    const auto dot = value.find ('.');
    if (dot == std::string_view::npos)
        return std::nullopt;
    return blockTextSize (value.substr (0, dot + 1), value.size() - dot - 1);
}

std::optional<std::size_t> blockTextSize (std::string_view countAndDot, std::size_t charactersAfterDot) noexcept
{
    const auto dot = countAndDot.find ('.');
    // The framework reads the count as a number, from its first character that is not a space.
    const auto first = std::min (dot, countAndDot.find_first_not_of (" \t\n\r"));
    if (dot == std::string_view::npos || dot == first || dot - first > 10)
        return std::nullopt;
    // At most ten characters got this far, so the sum stays below 10^10 and cannot overflow 64
    // bits.
    std::uint64_t size = 0;
    for (const auto c : countAndDot.substr (first, dot - first))
    {
        if (c < '0' || c > '9')
            return std::nullopt;
        size = size * 10 + (std::uint64_t) (c - '0');
    }
    // The character limit rounds down and adds one, so a claim may exceed the whole bytes by one:
    // four characters hold three bytes, yet a count of 4 passes and readBlockText leaves the last
    // byte zero. Characters the decoder would skip count here too.
    if (size > (std::uint64_t) std::numeric_limits<int>::max() || size > charactersAfterDot * 6 / 8 + 1)
        return std::nullopt;
    return (std::size_t) size;
}

juce::String blockText (const void* data, std::size_t size)
{
    static constexpr char table[] = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";
    const auto count = juce::String ((juce::uint64) size) + ".";
    // Rounded up to whole characters: 1, 2 and 3 bytes take 2, 3 and 4.
    const auto characters = (size * 8 + 5) / 6;
    juce::String text;
    text.preallocateBytes ((std::size_t) count.getNumBytesAsUTF8() + characters + 1);
    // Taken after the preallocation, which may move the text; everything below writes through this
    // pointer, up to the terminating zero.
    auto* out = text.getCharPointer().getAddress();
    std::memcpy (out, count.toRawUTF8(), (std::size_t) count.getNumBytesAsUTF8());
    out += count.getNumBytesAsUTF8();
    const auto* in = static_cast<const std::uint8_t*> (data);
    // Six bits a character, the lowest first: three bytes make four characters.
    std::size_t i = 0;
    for (; i + 3 <= size; i += 3)
    {
        const auto bits = (std::uint32_t) in[i] | ((std::uint32_t) in[i + 1] << 8) | ((std::uint32_t) in[i + 2] << 16);
        out[0] = table[bits & 63];
        out[1] = table[(bits >> 6) & 63];
        out[2] = table[(bits >> 12) & 63];
        out[3] = table[(bits >> 18) & 63];
        out += 4;
    }
    if (i < size)
    {
        // One or two bytes remain and take two or three characters. The byte 0xFF gives digits 63
        // and 3, so the whole text is "1.+C".
        std::uint32_t bits = 0;
        for (std::size_t b = i; b < size; ++b)
            bits |= (std::uint32_t) in[b] << (8 * (b - i));
        for (std::size_t c = 0, left = (( size - i) * 8 + 5) / 6; c < left; ++c)
            *out++ = table[(bits >> (6 * c)) & 63];
    }
    *out = 0;
    return text;
}

bool readBlockText (std::string_view value, juce::MemoryBlock& bytes, std::size_t limit)
{
    bytes.reset();
    const auto claimed = blockTextSize (value);
    if (! claimed.has_value())
        return false;

    const auto digits = value.substr (value.find ('.') + 1);
    // Cleared on allocation, since the characters may run out before the claimed bytes are filled.
    bytes.setSize (std::min (*claimed, limit), true);
    auto* out = static_cast<std::uint8_t*> (bytes.getData());
    const auto* const end = out + bytes.getSize();
    std::uint32_t bits = 0;
    // Between characters this is 0, 2, 4 or 6, so at most twelve bits are ever waiting.
    int held = 0;
    for (std::size_t next = 0; out < end && next < digits.size();)
    {
        // Four characters are three bytes while no character has been skipped: the whole value,
        // as the framework writes it.
        if (held == 0 && next + 4 <= digits.size() && end - out >= 3)
        {
            const int a = blockDigits[(unsigned char) digits[next]], b = blockDigits[(unsigned char) digits[next + 1]],
                      c = blockDigits[(unsigned char) digits[next + 2]], d = blockDigits[(unsigned char) digits[next + 3]];
            // A skipped character is -1, whose sign bit survives the or, so one test covers all
            // four. The group then goes through the single-character path below, and the fast path
            // resumes once no bits are held.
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

        const auto digit = blockDigits[(unsigned char) digits[next++]];
        if (digit < 0)
            continue;
        // Later characters go above the bits already held. For "1.+C", 63 is held first, then 3 <<
        // 6 makes 255, which is stored as the one claimed byte; the loop ends there and the spare
        // bits are dropped.
        bits |= (std::uint32_t) digit << held;
        held += 6;
        if (held >= 8)
        {
            *out++ = (std::uint8_t) bits;
            bits >>= 8;
            held -= 8;
        }
    }
    // The characters are spent: what bits are left, then zeros (the block was cleared).
    if (out < end)
        *out = (std::uint8_t) bits;
    return true;
}

} // namespace core
