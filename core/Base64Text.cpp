#include "core/Base64Text.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace core
{
namespace
{
constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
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

constexpr std::array<std::array<char, 2>, 4096> makePairs()
{
    std::array<std::array<char, 2>, 4096> pairs {};
    for (std::size_t i = 0; i < pairs.size(); ++i)
        pairs[i] = { alphabet[i >> 6], alphabet[i & 63] };
    return pairs;
}
constexpr auto pairs = makePairs();
} // namespace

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

    bytes.setSize (size / 4 * 3);
    auto* out = static_cast<std::uint8_t*> (bytes.getData());
    const auto* in = reinterpret_cast<const std::uint8_t*> (text);
    for (const auto* const end = in + size; in != end; in += 4)
    {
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

} // namespace core
