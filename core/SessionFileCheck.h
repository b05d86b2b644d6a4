// A saved session looked over before the framework reads it: QuorStation's settings file as it
// lies on disk, and the state chunk it keeps (as a host keeps ours). The framework's readers parse
// a settings file whole, and more than once, before the session in it reaches the processor's XML
// door; a file whose session the door would refuse is told apart here, from its bytes, so that it
// never reaches them. Free functions.
#pragma once

#include "formats/PlainXml.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace core
{

/** The XML text of a state chunk in the framework's binary form ("VC2!", its length, the text),
    within the chunk's bytes; empty for a chunk of another form or with no text. */
std::string_view stateChunkXml (const char* bytes, std::size_t size) noexcept;

/** Whether a state chunk's XML text, when it has one, passes the door (formats/PlainXml.h) with
    the song as its one large value: the check the processor makes before it parses a chunk. */
bool stateChunkPassesTheDoor (const char* bytes, std::size_t size);

/** Whether a settings file was saved in UTF-16: it begins with that encoding's byte-order mark,
    in either order, as an editor may save it. */
bool isUtf16File (std::string_view file) noexcept;

/** How a settings file spells its text. */
enum class TextForm
{
    utf8,
    utf16LittleEndian,
    utf16BigEndian
};

/** A settings file's text where it lies, unconverted: its bytes past its byte-order mark (a file in
    UTF-16 without a last byte that makes no unit of two, as the framework's reader leaves it out)
    and how they spell the text. */
struct FileText
{
    std::string_view bytes;
    TextForm form = TextForm::utf8;

    /** Bytes a unit of the text: one in UTF-8, two in UTF-16. */
    std::size_t unitBytes() const noexcept { return form == TextForm::utf8 ? 1 : 2; }
};

/** The text of a settings file (its bytes as mapped) where it lies: see FileText. */
FileText fileTextOf (std::string_view file) noexcept;

/** A stretch of UTF-16 (whole units of two bytes, in the byte order given) in UTF-8; none when it
    is not UTF-16 (half a surrogate pair alone). Throws std::bad_alloc when memory runs out. */
std::optional<std::string> utf8OfUtf16 (std::string_view units, bool bigEndian);

/** The UTF-8 of the bytes [from, to) of a file's text (whole units, at places where no character
    is cut), as utf8OfUtf16 gives it for a text in UTF-16. Throws std::bad_alloc. */
std::optional<std::string> utf8Of (const FileText& text, std::size_t from, std::size_t to);

/** The text of a settings file saved in UTF-16 (isUtf16File), in UTF-8 and without its mark: the
    whole file, which the framework's reader would read only as far as its first 8 KB. A last byte
    that makes no unit of two is left out, as that reader leaves it; none for a file whose text is
    not UTF-16 (half a surrogate pair alone). Throws std::bad_alloc when memory runs out. */
std::optional<std::string> utf8OfUtf16File (std::string_view file);

/** The text QuorStation reads of a settings file: a file in UTF-8 past its byte-order mark, one
    in UTF-16 in UTF-8 (utf8OfUtf16File, into `converted`); none for a file in UTF-16 whose text is
    not. Throws std::bad_alloc when memory runs out. */
std::optional<std::string_view> settingsTextOf (std::string_view file, std::string& converted);

/** Why QuorStation's settings file (`text`, its bytes as read) cannot be handed to the framework's
    reader, in words for the user ("it is damaged", "its session is damaged"), or empty when it
    may. The file is read as that reader reads it (past a UTF-8 byte-order mark, a file in UTF-16
    as utf8OfUtf16File gives it, either quote, the last "filterState" among the document's values,
    references read) by the door's own scan. It
    may when it is plain XML within the door's bounds with the session as its one large value, the
    rest of it is a "PROPERTIES" document whose values the framework parses again as XML pass the
    door too, and the session it keeps is in the framework's encoding and a chunk the processor
    takes: the older form, or the framework's binary form whose XML passes the door as the
    processor checks it. A chunk of no form is refused from its first bytes. The session's value
    reaches the framework's XML parser here only when it holds references, which the door bounds. */
juce::String whySettingsFileUnreadable (std::string_view text);

/** whySettingsFileUnreadable of the text QuorStation reads of the file (a UTF-8 file past its
    byte-order mark, a file in UTF-16 as utf8OfUtf16File gives it), saying too where the session's
    value stands in `text` (from its first byte to its closing quote) when it holds one; the reader
    takes that one. */
juce::String whySettingsTextUnreadable (std::string_view text, std::optional<formats::PlainXmlSpan>* sessionValue = nullptr);

} // namespace core
