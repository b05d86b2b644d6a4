#include "PlainXml.h"

#include "formats/NameText.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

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

constexpr auto npos = std::string_view::npos;

bool isSpace (char c)
{
    return c == ' ' || (c >= 9 && c <= 13);
}

/** The characters the framework's writer puts in a name, and any of UTF-8's multi-byte ones. */
bool isNameCharacter (char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
        || c == '_' || c == ':' || c == '.' || c == '-' || (unsigned char) c >= 0x80;
}

std::size_t skipSpace (std::string_view text, std::size_t at)
{
    while (at < text.size() && isSpace (text[at]))
        ++at;
    return at;
}

std::size_t endOfName (std::string_view text, std::size_t at)
{
    while (at < text.size() && isNameCharacter (text[at]))
        ++at;
    return at;
}

/** What the scan has met so far; each call says whether the bounds still hold. */
class Tally
{
public:
    explicit Tally (std::string_view nameOfLargeValue) noexcept : largeValueName (nameOfLargeValue) {}

    bool element() noexcept { return ++elements <= maxXmlElements; }
    bool attribute() noexcept { return ++attributes <= maxXmlAttributes; }
    bool reference() noexcept { return ++references <= maxXmlReferences; }

    bool name (std::string_view name)
    {
        names.insert (name);
        return (int) names.size() <= maxXmlNames;
    }

    /** Whether a value of this name may be the one large value. */
    bool mayBeLarge (std::string_view name) const noexcept
    {
        return largeValueName.empty() || name == largeValueName;
    }

    bool value (std::string_view name, std::size_t start, std::uint64_t bytes, std::uint64_t referencesInIt) noexcept
    {
        if (mayBeLarge (name) && bytes >= largestValue)
        {
            largestValue = bytes;
            largest = { start, start + (std::size_t) bytes };
        }
        referenceWork += referencesInIt * bytes;
        return referenceWork <= maxXmlReferenceWork;
    }

    /** Whether a text of `textBytes` bytes fits, or, with the scan `textBytes` into the text, whether
        it still may: what lies besides the largest value so far also lies besides the largest one. */
    bool fits (std::uint64_t textBytes) const noexcept
    {
        return textBytes - std::min (textBytes, largestValue) <= maxXmlBytesBesidesLargestValue;
    }

    /** Where the largest value of the name that may be large stands, the last of equals; (0, 0)
        while there is none. */
    PlainXmlSpan largest;

    /** Where a value of the name that may be large starts whose closing quote the text does not
        hold: the text is cut short inside it. */
    std::optional<std::size_t> unclosedLargeValue;

private:
    std::string_view largeValueName;
    int elements = 0, attributes = 0;
    std::uint64_t references = 0, referenceWork = 0, largestValue = 0;
    // Sorted, not hashed: the names are chosen by whoever wrote the text.
    std::set<std::string_view> names;
};

/** The quoted value starting at `at`: the index of its closing quote, or npos when it holds a '<'
    or a reference the parser does not read as one character, ends at a zero byte (where the text
    does), or passes a bound. A value that may not be the large one is refused as soon as it is
    larger than the text besides it may be, not at its end a hundred megabytes on. */
std::size_t scanValue (std::string_view xml, std::size_t at, std::string_view name, Tally& tally)
{
    // Searched for each character it must not hold rather than read byte by byte: a session's
    // song is a value of up to hundreds of megabytes.
    const auto longest = tally.mayBeLarge (name) ? xml.size() : (std::size_t) maxXmlBytesBesidesLargestValue;
    const auto end = xml.substr (at + 1, longest + 1).find (xml[at]);
    if (end == npos)
    {
        if (tally.mayBeLarge (name))
            tally.unclosedLargeValue = at + 1;
        return npos;
    }
    const auto value = xml.substr (at + 1, end);
    if (value.find ('<') != npos || value.find ('\0') != npos)
        return npos;

    std::uint64_t references = 0;
    for (auto amp = value.find ('&'); amp != npos; amp = value.find ('&', amp + 1))
    {
        const auto length = referenceLength (xml, at + 1 + amp);
        if (length == 0 || ! tally.reference())
            return npos;
        ++references;
    }
    if (! tally.value (name, at + 1, value.size(), references))
        return npos;
    return at + 1 + end;
}

/** The element's tag starting at `at` (its '<' and name): the index of its '>', with `empty` set for
    a tag that closes itself; npos when it is more than a name, whitespace and quoted values, or
    passes a bound. Past some malformed tags the parser goes on reading what follows as text and
    elements, so nothing else may stand in one. */
std::size_t scanTag (std::string_view xml, std::size_t at, Tally& tally, bool& empty, PlainXmlTag* tag)
{
    auto p = endOfName (xml, at + 1);
    if (p == at + 1 || ! tally.element() || ! tally.name (xml.substr (at + 1, p - at - 1)))
        return npos;
    if (tag != nullptr)
        tag->name = xml.substr (at + 1, p - at - 1);

    for (int attributes = 0;;)
    {
        p = skipSpace (xml, p);
        if (p >= xml.size())
            return npos;
        if (xml[p] == '>' || (xml[p] == '/' && p + 1 < xml.size() && xml[p + 1] == '>'))
        {
            empty = xml[p] == '/';
            return empty ? p + 1 : p;
        }

        const auto nameEnd = endOfName (xml, p);
        const auto name = xml.substr (p, nameEnd - p);
        if (nameEnd == p || ++attributes > maxXmlAttributesPerElement || ! tally.attribute() || ! tally.name (name))
            return npos;
        p = skipSpace (xml, nameEnd);
        if (p >= xml.size() || xml[p] != '=')
            return npos;
        p = skipSpace (xml, p + 1);
        if (p >= xml.size() || (xml[p] != '"' && xml[p] != '\''))
            return npos;
        const auto open = p;
        p = scanValue (xml, p, name, tally);
        if (p == npos)
            return npos;
        if (tag != nullptr)
            tag->attributes.push_back ({ name, { open + 1, p } });
        ++p;
    }
}

/** The closing tag starting at `at` ("</" and a name): the index of its '>', or npos. */
std::size_t scanClosingTag (std::string_view xml, std::size_t at)
{
    const auto p = skipSpace (xml, endOfName (xml, at + 2));
    return p < xml.size() && xml[p] == '>' ? p : npos;
}

/** The length of the text as the parser reads it (up to a zero byte or its size) when it is plain
    XML within the bounds, else npos. One pass that stops at the first bound passed: a text of a
    hundred megabytes that passes one early costs no more than its first few. */
std::size_t plainXmlLength (const char* text, std::size_t size, Tally& tally, PlainXmlSpan* largestValue,
                            const std::function<void (const PlainXmlTag&)>* onTag = nullptr)
{
    const std::string_view xml (text, std::min (size, (std::size_t) INT_MAX));
    int depth = 0;
    bool insideAnElement = false;
    bool textBefore = false;   // text since the last tag: the parser makes an element of it
    std::size_t at = 0;
    for (; at < xml.size() && xml[at] != '\0'; ++at)
    {
        if (! tally.fits (at))
            return npos;
        if (xml[at] == '&')
        {
            const auto length = referenceLength (xml, at);
            if (length == 0 || ! tally.reference())
                return npos;
            textBefore = true;
            at += length - 1;
            continue;
        }
        if (xml[at] != '<')
        {
            textBefore = textBefore || ! isSpace (xml[at]);
            continue;
        }
        if (std::exchange (textBefore, false) && ! tally.element())
            return npos;

        auto skipTo = [&] (std::size_t from, std::string_view end)
        {
            const auto found = xml.find (end, from);
            if (found == npos || xml.substr (from, found - from).find ('\0') != npos)
                return npos;
            return found + end.size() - 1;
        };
        std::size_t end = 0;
        if (startsAt (xml, at, "<!--"))
            end = skipTo (at + 4, "-->");
        else if (startsAt (xml, at, "<![CDATA["))
            end = tally.element() ? skipTo (at + 9, "]]>") : npos;
        else if (startsAt (xml, at, "<!"))
            return npos;   // a document type, an entity declaration or the like
        else if (startsAt (xml, at, "<?"))
            end = insideAnElement ? npos : skipTo (at + 2, "?>");
        else if (startsAt (xml, at, "</"))
        {
            end = scanClosingTag (xml, at);
            depth = std::max (0, depth - 1);
            insideAnElement = true;
        }
        else
        {
            bool empty = false;
            std::optional<PlainXmlTag> tag;
            if (onTag != nullptr && *onTag)
                tag.emplace().depth = depth;
            end = scanTag (xml, at, tally, empty, tag ? &*tag : nullptr);
            if (end != npos && tag)
                (*onTag) (*tag);
            if (end != npos && ! empty && ++depth > maxXmlDepth)
                return npos;
            insideAnElement = true;
        }

        if (end == npos)
            return npos;
        at = end;
    }

    // Broken UTF-8 makes the parser step past the end of its text. Checked last, as the scan reads
    // bytes alone and is done sooner with most texts it refuses.
    if ((at == xml.size() && size > xml.size()) || ! tally.fits (at)
        || ! isUtf8Text (xml.substr (0, at)))
        return npos;
    if (largestValue != nullptr)
        *largestValue = tally.largest;
    return at;
}
} // namespace

bool isPlainXml (const char* text, std::size_t size, std::string_view largeValueName, PlainXmlSpan* largestValue)
{
    Tally tally (largeValueName);
    return plainXmlLength (text, size, tally, largestValue) != npos;
}

bool isPlainXml (const char* text, std::size_t size, std::string_view largeValueName, PlainXmlSpan* largestValue,
                 const std::function<void (const PlainXmlTag&)>& onTag)
{
    Tally tally (largeValueName);
    return plainXmlLength (text, size, tally, largestValue, &onTag) != npos;
}

bool refusesEveryTextStartingWith (const char* text, std::size_t size, std::string_view largeValueName)
{
    // The scan of the start goes as the scan of the whole text goes until it runs out of bytes.
    // Whatever stopped it, the bytes it read lie besides the text's largest value, up to where a
    // value that may be the large one starts uncut by the end of the start: the bound on them is
    // passed for any text going on from here.
    Tally tally (largeValueName);
    if (plainXmlLength (text, size, tally, nullptr) != npos)
        return false;
    return ! tally.fits (tally.unclosedLargeValue.value_or (std::min (size, (std::size_t) INT_MAX)));
}

std::unique_ptr<juce::XmlElement> parsePlainXml (const char* text, std::size_t size, std::string_view largeValueName,
                                                 bool* refusedAtTheDoor)
{
    Tally tally (largeValueName);
    const auto length = plainXmlLength (text, size, tally, nullptr);
    if (refusedAtTheDoor != nullptr)
        *refusedAtTheDoor = length == npos;
    if (length == npos)
        return nullptr;
    return juce::XmlDocument (juce::String::fromUTF8 (text, (int) length)).getDocumentElement();
}

} // namespace formats
