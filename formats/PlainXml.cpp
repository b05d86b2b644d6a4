#include "PlainXml.h"

#include <algorithm>
#include <climits>
#include <string_view>

namespace formats
{
namespace
{
bool startsAt (std::string_view text, std::size_t at, std::string_view prefix)
{
    return text.substr (at, prefix.size()) == prefix;
}

bool startsAtIgnoringCase (std::string_view text, std::size_t at, std::string_view prefix)
{
    const auto part = text.substr (at, prefix.size());
    return part.size() == prefix.size()
        && std::equal (part.begin(), part.end(), prefix.begin(),
                       [] (char a, char b) { return juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) a) == (juce::juce_wchar) b; });
}

/** The length of the reference starting with the '&' at `at` when the parser reads it as one
    character, as far as the parser reads it; 0 for any other. The parser looks up any other name
    in the document type and, finding none, jumps to the next ';' wherever it is: that could hide
    tags from this scan that the parser then reads. */
std::size_t referenceLength (std::string_view text, std::size_t at)
{
    for (std::string_view name : { "amp;", "lt;", "gt;", "quot;", "apos;" })
        if (startsAtIgnoringCase (text, at + 1, name))
            return 1 + name.size();

    if (! startsAt (text, at + 1, "#"))
        return 0;
    const bool hex = startsAtIgnoringCase (text, at + 2, "x");
    const auto digits = at + (hex ? 3 : 2);
    auto end = digits;
    while (end < text.size() && (hex ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) text[end]) >= 0
                                     : (text[end] >= '0' && text[end] <= '9')))
        ++end;
    // The parser's own limits on the digits it reads before the ';'.
    if (end == digits || end - digits > (hex ? 8u : 12u) || end >= text.size() || text[end] != ';')
        return 0;
    return end + 1 - at;
}
} // namespace

bool isPlainXml (const char* text, std::size_t size)
{
    std::string_view xml (text, size);
    if (const auto zero = xml.find ('\0'); zero != std::string_view::npos)
        xml = xml.substr (0, zero);
    // Broken UTF-8 makes the parser step past the end of its text.
    if (xml.size() > (std::size_t) INT_MAX || ! juce::CharPointer_UTF8::isValidString (xml.data(), (int) xml.size()))
        return false;

    int depth = 0;
    bool insideAnElement = false;
    for (std::size_t at = 0; at < xml.size(); ++at)
    {
        if (xml[at] == '&')
        {
            const auto length = referenceLength (xml, at);
            if (length == 0)
                return false;
            at += length - 1;
            continue;
        }
        if (xml[at] != '<')
            continue;

        auto skipTo = [&] (std::size_t from, std::string_view end)
        {
            const auto found = xml.find (end, from);
            return found == std::string_view::npos ? found : found + end.size() - 1;
        };
        std::size_t end = 0;
        if (startsAt (xml, at, "<!--"))
            end = skipTo (at + 4, "-->");
        else if (startsAt (xml, at, "<![CDATA["))
            end = skipTo (at + 9, "]]>");
        else if (startsAt (xml, at, "<!"))
            return false;   // a document type, an entity declaration or the like
        else if (startsAt (xml, at, "<?"))
            end = insideAnElement ? std::string_view::npos : skipTo (at + 2, "?>");
        else
        {
            // A tag up to its '>', its quoted values passed over. No '<' may stand in it: past
            // some malformed tags the parser goes on reading what follows as text and elements.
            char quote = 0;
            for (end = at + 1; end < xml.size(); ++end)
            {
                const auto c = xml[end];
                if (c == '<' || (c == '&' && quote == 0))
                    return false;
                if (c == '&')
                {
                    const auto length = referenceLength (xml, end);
                    if (length == 0)
                        return false;
                    end += length - 1;
                }
                else if (quote != 0)
                    quote = c == quote ? 0 : quote;
                else if (c == '"' || c == '\'')
                    quote = c;
                else if (c == '>')
                    break;
            }
            if (end >= xml.size())
                return false;

            if (xml[at + 1] == '/')
                depth = std::max (0, depth - 1);
            else if (xml[end - 1] != '/' && ++depth > maxXmlDepth)
                return false;
            insideAnElement = true;
        }

        if (end == std::string_view::npos)
            return false;
        at = end;
    }
    return true;
}

std::unique_ptr<juce::XmlElement> parsePlainXml (const char* text, std::size_t size)
{
    if (! isPlainXml (text, size))
        return nullptr;
    const std::string_view xml (text, std::min (size, std::string_view (text, size).find ('\0')));
    return juce::XmlDocument (juce::String::fromUTF8 (xml.data(), (int) xml.size())).getDocumentElement();
}

} // namespace formats
