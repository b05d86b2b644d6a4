// libFuzzer target: the processor's session restore (setStateInformation) in both forms. Every
// input is handed over four ways: as it is, as the XML of the current form, as the song file of a
// current-form chunk, and as the song file of an old-form chunk. The processor must keep running,
// keep a playable song and never take the host down.
#include "PlayableSong.h"
#include "core/QuorNoteAudioProcessor.h"

#include <cstddef>
#include <cstdint>

namespace
{
QuorNoteAudioProcessor& processor()
{
    static auto* messageManager = juce::MessageManager::getInstance();
    static QuorNoteAudioProcessor instance;
    juce::ignoreUnused (messageManager);
    return instance;
}

juce::MemoryBlock currentFormWithSong (const std::uint8_t* data, std::size_t size)
{
    static const juce::MemoryBlock templateChunk = []
    {
        QuorNoteAudioProcessor fresh;
        juce::MemoryBlock chunk;
        fresh.getStateInformation (chunk);
        return chunk;
    }();

    auto xml = juce::AudioProcessor::getXmlFromBinary (templateChunk.getData(), (int) templateChunk.getSize());
    xml->setAttribute ("quorBlob", juce::Base64::toBase64 (data, size));
    juce::MemoryBlock chunk;
    juce::AudioProcessor::copyXmlToBinary (*xml, chunk);
    return chunk;
}

void restore (const void* data, std::size_t size)
{
    auto& p = processor();
    p.setStateInformation (data, (int) size);
    trapUnlessPlayable (p.getSong());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 24))
        return 0;

    restore (data, size);

    juce::MemoryOutputStream xml;
    xml.write ("VC2!", 4);
    xml.writeInt ((int) size);
    xml.write (data, size);
    xml.writeByte (0);
    restore (xml.getData(), xml.getDataSize());

    const auto current = currentFormWithSong (data, size);
    restore (current.getData(), current.getSize());

    juce::MemoryOutputStream legacy;
    legacy.write ("QRNO", 4);
    legacy.writeInt (1);
    legacy.writeFloat (0.5f);
    legacy.write (data, size);
    restore (legacy.getData(), legacy.getDataSize());
    return 0;
}
