// The one door through which outside XML reaches the framework's parser: a host's state chunk,
// QuorStation's session file and the values it holds. The framework's parser expands entities
// declared in a document type for ever and recurses once per nested element, and much of its work
// grows with the square of what it is given (it grows a value one reference at a time, keeps every
// name in one sorted pool, looks each attribute up among those set before), so a crafted text of a
// few bytes or a few hundred kilobytes can take the program down or stall it for minutes; this door
// lets through only plain XML of the size and shape the framework's writer makes of our documents.
// Free functions.
#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace formats
{

// What the door lets through. Our documents are small beside these: a state chunk is two elements,
// one with about fifty attributes, and a dozen references in its texts; the session file is a few
// values, one of which (the audio device's setup) is a document of a few elements of its own. The
// one large thing either holds is a single value, the session's song.

/** The deepest nesting of elements. Our documents nest three or four deep; 64 leaves room for
    more while the parser, the tree copied from its result and their destructors, all recursive
    per level, stay within a few tens of kilobytes of stack on the smallest thread a host calls us on. */
constexpr int maxXmlDepth = 64;

/** Elements (text between them counts as one) and attributes, in all and on one element. */
constexpr int maxXmlElements = 4096;
constexpr int maxXmlAttributes = 16384;
constexpr int maxXmlAttributesPerElement = 1024;

/** Distinct names of elements and attributes: each goes into the framework's one pool of names for
    as long as the program runs. */
constexpr int maxXmlNames = 1024;

/** Character references in all, and the parser's work on them: it copies a value again for each
    reference in it, so a value's references times its bytes, summed over the values. */
constexpr std::uint64_t maxXmlReferences = 65536;
constexpr std::uint64_t maxXmlReferenceWork = std::uint64_t (64) << 20;

/** The bytes of the text besides its one large value, the largest of the attribute the caller
    names. That one may be as large as the text can be: it is the session's song, which the song
    file's own limits bound. */
constexpr std::uint64_t maxXmlBytesBesidesLargestValue = std::uint64_t (16) << 20;

/** Where a value stands in a text: the index of its first byte and of its closing quote. */
struct PlainXmlSpan
{
    std::size_t start = 0, end = 0;
};

/** A start tag as the door's scan meets it, for a caller that reads a text the door lets through
    (QuorStation's settings file): how many elements enclose it (0 for the document element), its
    name, and its attributes in the order written, each with where its value stands as written
    (references unread). */
struct PlainXmlTag
{
    int depth = 0;
    std::string_view name;
    std::vector<std::pair<std::string_view, PlainXmlSpan>> attributes;
};

/** Whether UTF-8 text is XML as the framework's writer makes it, within the bounds above: whole
    UTF-8 with no document type, entity declaration or other "<!" than comments and character data,
    no entity but the five predefined ones and numbered characters, tags of names, whitespace and
    quoted values only (no '<' inside a tag), no processing instruction after the first element
    starts (the parser never finishes one among an element's children), no nesting deeper than
    maxXmlDepth. `largeValueName` names the attribute whose value may be the one large value
    (a state chunk's "quorBlob"); any attribute's when it is empty. The text ends at its size or
    at a zero byte. When it passes and `largestValue` is given, it is set to where the largest
    value of that name stands (the last of equals; (0, 0) for a text with none), found by the
    same scan: the caller need not look for it again in a text of hundreds of megabytes. */
bool isPlainXml (const char* text, std::size_t size, std::string_view largeValueName = {},
                 PlainXmlSpan* largestValue = nullptr);

/** isPlainXml, with `onTag` called for each start tag in the order the scan meets them (a text it
    refuses may have had some of its tags reported first). */
bool isPlainXml (const char* text, std::size_t size, std::string_view largeValueName, PlainXmlSpan* largestValue,
                 const std::function<void (const PlainXmlTag&)>& onTag);

/** Whether isPlainXml refuses, whatever follows, every text that starts with these `size` bytes:
    the bytes the scan reads of them before it stops lie besides the one large value by more than
    the bound, up to where a value that may be the large one starts that they do not close. A
    large text whose start this refuses need not be read whole to be refused. False when the start
    is itself a text the door lets through. */
bool refusesEveryTextStartingWith (const char* text, std::size_t size, std::string_view largeValueName);

/** The document element of `text` when isPlainXml lets it through and it parses; else null, with
    `refusedAtTheDoor` (when given) set when it was isPlainXml that refused it. The text is scanned
    once. */
std::unique_ptr<juce::XmlElement> parsePlainXml (const char* text, std::size_t size, std::string_view largeValueName = {},
                                                 bool* refusedAtTheDoor = nullptr);

} // namespace formats
