// QuorStation's settings file taken apart so that its window need not wait for the session's song:
// where the session's value stands in the file, the state chunk that value encodes without its
// song's text (the small settings, restored before the window shows) and that text alone, decoded
// beside the window. The value is read where it lies (a mapped file), never copied whole into a
// string: a file in UTF-16 has only the text around the value converted, and a value an editor
// wrapped over lines is read past its breaks. Free functions and a value type; any thread.
#pragma once

#include "core/SessionFileCheck.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace core
{

/** Where the session's element of a settings file stands: the last "VALUE" named "filterState"
    among the document element's children, as the framework's reader takes it. */
struct SessionElement
{
    std::size_t elementStart = 0, elementEnd = 0;   // from its '<' to past its end
    std::size_t valueStart = 0, valueEnd = 0;       // from the value's first byte to its closing quote
};

/** The session's element of a settings file as the framework's writer lays it out (an element of
    its own, its value quoted, no comments or character data inside the document element's
    values); none when the file holds no session, is laid out otherwise, or the session check
    (core/SessionFileCheck.h), reading the file with a stand-in for the value, takes another
    element or refuses the rest of the file. Reads the file's large value by searching for its
    closing quote only. `text` is the file as QuorStation reads it (whySettingsTextUnreadable):
    UTF-8, past its byte-order mark. */
std::optional<SessionElement> findSessionElement (std::string_view text);

/** findSessionElement of a file's text where it lies (fileTextOf), in UTF-8 or UTF-16: the places
    are bytes of `text.bytes`. Only the text before the value and after it is converted to UTF-8,
    for the check. */
std::optional<SessionElement> findSessionElement (const FileText& text);

/** A session value in the framework's memory-block text (its byte count, a '.', six bits a
    character, the lowest first), read where it lies: any stretch of the bytes it spells is decoded
    without the ones before it. */
class SessionValue
{
public:
    /** The value's reader, or none when it is not in that form or holds a character the
        framework's decoder skips (its writer writes none) other than a line break or a space, as
        an editor may wrap it with; such a value is read past them. `value` is the value's bytes as
        they lie in a file's text of the form given, and must outlive the reader. */
    static std::optional<SessionValue> of (std::string_view value, TextForm form = TextForm::utf8);

    /** The bytes the value spells: the state chunk. */
    std::size_t size() const noexcept { return claimed; }

    /** Decodes `count` bytes from byte `from` (within size()) into `out`; those the characters do
        not reach are zero, as the framework's decoder leaves them. */
    void decode (std::size_t from, std::size_t count, std::uint8_t* out) const noexcept;

    /** The chunk's bytes whole (for a chunk that is small). */
    juce::MemoryBlock decodeAll() const;

    /** Where the song's text stands in a chunk of the framework's binary form (the value of
        "quorBlob", in chunk bytes), found within the first `searched` bytes of its XML text;
        none for a chunk without one there. */
    struct SongText
    {
        std::size_t start = 0, end = 0;
    };
    std::optional<SongText> findSongText (std::size_t searched) const;

    /** The chunk with its song's text taken out (an empty "quorBlob" in its place, the length in
        its header set again): the small settings. */
    juce::MemoryBlock withoutSong (SongText text) const;

    /** The song's bytes: its text decoded from the chunk, then from Base64. False, with `bytes`
        empty, for text that is not Base64 or when `keepGoing` said to stop; `progress` hears the
        share of the text done. Throws std::bad_alloc when memory runs out. */
    bool decodeSong (SongText text, juce::MemoryBlock& bytes, const std::function<bool()>& keepGoing,
                     const std::function<void (float)>& progress) const;

    /** Writes the value as it lies, in UTF-8 (its characters are all ASCII): what a settings file
        written again carries over. False when the stream fails, or when `keepGoing`, asked before
        every stretch of the value is read, said to stop. */
    bool writeText (juce::OutputStream& out, const std::function<bool()>& keepGoing = {}) const;

private:
    SessionValue() = default;

    /** Copies `count` of the value's digits from digit `first` on into `out`, past any breaks. */
    void copyDigits (std::size_t first, std::size_t count, char* out) const noexcept;
    /** Whether the digits lie one after another, one byte each: read where they lie. */
    bool digitsLieTogether() const noexcept { return unitBytes == 1 && blockStarts == nullptr; }

    std::string_view whole;                 // the value as it lies
    std::string_view digits;                // its bytes after the '.'
    std::size_t unitBytes = 1, lane = 0;    // a character's bytes, and which of them is its ASCII
    std::size_t digitCount = 0;
    std::size_t claimed = 0;
    // For a value with breaks: where every stretchDigits-th digit lies in `digits`.
    std::shared_ptr<const std::vector<std::size_t>> blockStarts;
};

} // namespace core
