#include "formats/NameText.h"

#include <cstdint>
#include <cstring>

namespace formats
{

namespace
{
/** Whether the eight bytes at `text` are all ASCII. */
bool areAscii (const char* text) noexcept
{
    std::uint64_t eight = 0;
    std::memcpy (&eight, text, sizeof (eight));
    return (eight & 0x8080808080808080u) == 0;
}
} // namespace

bool isUtf8Text (std::string_view bytes) noexcept
{
    const auto size = bytes.size();
    for (std::size_t at = 0; at < size;)
    {
        // Eight plain ASCII bytes at a time: the XML door reads a session's song of hundreds of
        // megabytes through here.
        if (size - at >= 8 && areAscii (bytes.data() + at))
        {
            at += 8;
            continue;
        }
        const auto lead = static_cast<unsigned char> (bytes[at]);
        if (lead < 0x80)
        {
            ++at;
            continue;
        }
        const std::size_t length = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : 2;
        if (lead < 0xc2 || lead > 0xf4 || size - at < length)
            return false;
        // The least and most a second byte may be after this lead: shortest form, at most U+10FFFF.
        const auto second = static_cast<unsigned char> (bytes[at + 1]);
        const unsigned char least = lead == 0xe0 ? 0xa0 : lead == 0xf0 ? 0x90 : 0x80;
        const unsigned char most = lead == 0xf4 ? 0x8f : 0xbf;
        if (second < least || second > most)
            return false;
        for (std::size_t i = 2; i < length; ++i)
            if ((static_cast<unsigned char> (bytes[at + i]) & 0xc0) != 0x80)
                return false;
        at += length;
    }
    return true;
}

std::string utf8FromEightBitText (std::string_view bytes)
{
    if (isUtf8Text (bytes))
        return std::string (bytes);

    std::string text;
    text.reserve (2 * bytes.size());
    for (const auto c : bytes)
    {
        const auto byte = static_cast<unsigned char> (c);
        if (byte < 0x80)
        {
            text.push_back (c);
            continue;
        }
        text.push_back (static_cast<char> (0xc0 | (byte >> 6)));
        text.push_back (static_cast<char> (0x80 | (byte & 0x3f)));
    }
    return text;
}

juce::String nameText (const std::string& name)
{
    const std::string_view bytes (name.c_str(), std::strlen (name.c_str()));
    if (isUtf8Text (bytes))
        return juce::String::fromUTF8 (bytes.data(), (int) bytes.size());

    const auto text = utf8FromEightBitText (bytes);
    return juce::String::fromUTF8 (text.data(), (int) text.size());
}

} // namespace formats
