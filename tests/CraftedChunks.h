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

} // namespace crafted
