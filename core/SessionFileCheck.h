// A saved session looked over before the framework reads it: QuorStation's settings file as it
// lies on disk, and the state chunk it keeps (as a host keeps ours). The framework's readers parse
// a settings file whole, and more than once, before the session in it reaches the processor's XML
// door; a file whose session the door would refuse is told apart here, from its bytes, so that it
// never reaches them. Free functions.
#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <string_view>

namespace core
{

/** The XML text of a state chunk in the framework's binary form ("VC2!", its length, the text),
    within the chunk's bytes; empty for a chunk of another form or with no text. */
std::string_view stateChunkXml (const char* bytes, std::size_t size) noexcept;

/** Whether a state chunk's XML text, when it has one, passes the door (formats/PlainXml.h) with
    the song as its one large value: the check the processor makes before it parses a chunk. */
bool stateChunkPassesTheDoor (const char* bytes, std::size_t size);

/** Why QuorStation's settings file (`text`, its bytes as read) cannot be handed to the framework's
    reader, in words for the user ("it is damaged", "its session is damaged"), or empty when it
    may. It may when it is plain XML within the door's bounds with the session as its one large
    value, the rest of it is a "PROPERTIES" document whose values the framework parses again as
    XML pass the door too, and the session it keeps is in the framework's encoding and, when it is
    a chunk of XML, passes the door as the processor checks it. The session's value is never
    handed to the framework's XML parser here: it may be hundreds of megabytes. */
juce::String whySettingsFileUnreadable (std::string_view text);

} // namespace core
