// The one door through which outside XML reaches the framework's parser: a host's state chunk,
// QuorStation's session file and the values it holds. The framework's parser expands entities
// declared in a document type for ever and recurses once per nested element, so a crafted text
// of a few bytes can take the program down; this door lets through only the plain XML the
// framework's writer makes. Free functions.
#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

namespace formats
{

/** The deepest nesting of elements let through. Our documents nest three or four deep (a session's
    settings file holds the audio device's setup inside a value); 64 leaves room for more while
    the parser, the tree copied from its result and their destructors, all recursive per level,
    stay within a few tens of kilobytes of stack on the smallest thread a host calls us on. */
constexpr int maxXmlDepth = 64;

/** Whether UTF-8 text is XML as the framework's writer makes it: whole UTF-8 with no document
    type, entity declaration or other "<!" than comments and character data, no entity but the
    five predefined ones and numbered characters, no '<' inside a tag, no processing instruction
    after the first element starts (the parser never finishes one among an element's children)
    and no nesting deeper than maxXmlDepth. The text ends at its size or at a zero byte. */
bool isPlainXml (const char* text, std::size_t size);

/** The document element of `text` when isPlainXml lets it through and it parses; else null. */
std::unique_ptr<juce::XmlElement> parsePlainXml (const char* text, std::size_t size);

} // namespace formats
