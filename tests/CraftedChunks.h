// Session state chunks that carry crafted song files, as a host could hand them back. Shared by
// the unit tests and the helper program of the host test.
#pragma once

#include "core/QuorNoteAudioProcessor.h"

namespace crafted
{

/** The chunk of a fresh processor whose song file is replaced by `songFile`. */
inline juce::MemoryBlock currentFormChunk (const juce::MemoryBlock& songFile)
{
    QuorNoteAudioProcessor source;
    juce::MemoryBlock chunk;
    source.getStateInformation (chunk);
    auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
    xml->setAttribute ("quorBlob", juce::Base64::toBase64 (songFile.getData(), songFile.getSize()));
    juce::MemoryBlock result;
    juce::AudioProcessor::copyXmlToBinary (*xml, result);
    return result;
}

/** A chunk in the framework's form ("VC2!", the text's length, the text and a zero) around any text. */
inline juce::MemoryBlock xmlChunk (const juce::String& text)
{
    juce::MemoryOutputStream out;
    out.write ("VC2!", 4);
    out.writeInt ((int) text.getNumBytesAsUTF8());
    out << text;
    out.writeByte (0);
    return out.getMemoryBlock();
}

/** Documents that take the framework's XML parser down: an entity that refers to itself (68 bytes
    as a chunk), expanded for ever, and 40,000 nested elements, read by one call each. */
inline juce::String selfReferringEntityXml()
{
    return "<!DOCTYPE x [<!ENTITY a \"&&a;\"> ]><QUORNOTE_STATE v=\"&a;\"/>";
}

inline juce::String deeplyNestedXml (int depth = 40000)
{
    return "<QUORNOTE_STATE>" + juce::String::repeatedString ("<a>", depth);
}

} // namespace crafted
