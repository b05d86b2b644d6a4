// Names as the song model keeps them (UTF-8 text) and as files bring them: tracker modules keep
// theirs as 8-bit text. Free functions for the module importers and the writers of our own files.
#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <string_view>

namespace formats
{

/** True when the bytes are UTF-8 throughout: every character whole, in its shortest form and at
    most U+10FFFF (the framework's decoder reads a longer form as the character it spells, which
    the XML door must not let by). A surrogate half counts as a character: the JSON reader of our files makes one
    of each half of a character beyond the basic plane, and such a name is kept as it is. */
bool isUtf8Text (std::string_view bytes) noexcept;

/** A name a file keeps as 8-bit text, as UTF-8. Bytes that are UTF-8 text already (every ASCII
    name among them) stay as they are; any other name is read one byte a character of ISO 8859-1,
    as the song names of MOD, S3M and IT are. */
std::string utf8FromEightBitText (std::string_view bytes);

/** A name of the song model as text, up to its first zero byte. The model keeps UTF-8; a name that
    is not is read by the rule above rather than stepped through as UTF-8, which runs past its end. */
juce::String nameText (const std::string& name);

} // namespace formats
