// The session state chunk: the binary XML form with the settings and the song, and the legacy form.
#include "core/QuorNoteAudioProcessor.h"
#include "core/StateKeys.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
juce::MemoryBlock stateOf (QuorNoteAudioProcessor& processor)
{
    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);
    return chunk;
}

juce::MemoryBlock legacyChunk (std::int32_t version, float slice)
{
    juce::MemoryOutputStream out;
    out.write ("QRNO", 4);
    out.writeInt (version);
    out.writeFloat (slice);
    return out.getMemoryBlock();
}

juce::String xmlOf (const juce::MemoryBlock& chunk)
{
    return juce::String::fromUTF8 (static_cast<const char*> (chunk.getData()) + 8, (int) chunk.getSize() - 9);
}
} // namespace

TEST (StateChunk, StartsWithMagicAndLengthAndHoldsTheTree)
{
    QuorNoteAudioProcessor processor;
    const auto chunk = stateOf (processor);

    ASSERT_GT (chunk.getSize(), 9u);
    EXPECT_EQ (std::memcmp (chunk.getData(), "VC2!", 4), 0);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (static_cast<const char*> (chunk.getData()) + 4), chunk.getSize() - 9);
    EXPECT_EQ (static_cast<const char*> (chunk.getData())[chunk.getSize() - 1], 0);

    const auto xml = juce::parseXML (xmlOf (chunk));
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("QUORNOTE_STATE"));
    auto* param = xml->getChildByAttribute ("id", "sliceSensitivity");
    ASSERT_NE (param, nullptr);
    EXPECT_DOUBLE_EQ (param->getDoubleAttribute ("value"), 0.5);

    // A fresh processor stores no setting attribute beyond the song.
    for (int i = 0; i < xml->getNumAttributes(); ++i)
        EXPECT_EQ (xml->getAttributeName (i), "quorBlob");
}

TEST (StateChunk, SettingsAndParameterSurviveARoundTrip)
{
    QuorNoteAudioProcessor source;
    source.setTheme (2);
    source.setUserZoomPercent (150);
    source.setMonitorGain (0.25f);
    source.setCaptureEnabled (false);
    source.addPaletteRecent ("file.save");
    source.setSliceSensitivity (0.8f);

    QuorNoteAudioProcessor restored;
    const auto chunk = stateOf (source);
    restored.setStateInformation (chunk.getData(), (int) chunk.getSize());

    EXPECT_EQ (restored.getTheme(), 2);
    EXPECT_EQ (restored.userZoomPercent, 150);
    EXPECT_FLOAT_EQ (restored.getMonitorGain(), 0.25f);
    EXPECT_FLOAT_EQ (restored.monitorGain.load(), 0.25f);
    EXPECT_FALSE (restored.isCaptureEnabled());
    EXPECT_EQ (restored.getPaletteRecents(), juce::StringArray ("file.save"));
    EXPECT_NEAR (restored.getSliceSensitivity(), 0.8f, 1e-6);
    EXPECT_EQ (restored.getLoopMode(), 3);

    const auto again = stateOf (restored);
    EXPECT_EQ (xmlOf (again), xmlOf (chunk));
}

TEST (StateChunk, LegacyFormSetsOnlyTheParameter)
{
    struct Case { float stored; float expected; };
    const Case cases[] = { { 0.25f, 0.25f }, { std::numeric_limits<float>::quiet_NaN(), 0.5f },
                           { std::numeric_limits<float>::infinity(), 0.5f }, { -3.0f, 0.0f }, { 7.0f, 1.0f } };

    for (const auto& c : cases)
    {
        QuorNoteAudioProcessor processor;
        processor.setTheme (0);
        processor.setSliceSensitivity (0.9f);
        const auto chunk = legacyChunk (1, c.stored);
        processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
        EXPECT_NEAR (processor.getSliceSensitivity(), c.expected, 1e-6) << c.stored;
        EXPECT_EQ (processor.getTheme(), 0);
        EXPECT_EQ (processor.song.name, "QuorNote");
    }
}

TEST (StateChunk, DamagedChunksChangeNothing)
{
    QuorNoteAudioProcessor source;
    source.setTheme (3);
    const auto good = stateOf (source);

    juce::MemoryBlock wrongTag;
    {
        auto text = xmlOf (good).replace ("QUORNOTE_STATE", "OTHER_STATE");
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (text), block);
        wrongTag = block;
    }

    juce::MemoryBlock badXml ("VC2!\x05\x00\x00\x00<<<<<\0", 14);
    juce::MemoryBlock zeroLength ("VC2!\x00\x00\x00\x00<a/>\0", 13);
    const juce::MemoryBlock truncated (good.getData(), good.getSize() / 2);
    const juce::MemoryBlock tiny ("VC2!\x01\x00\x00\x00", 8);
    const juce::MemoryBlock unknown ("ABCDEFGHIJKLMNOP", 16);

    for (const juce::MemoryBlock* chunk : std::initializer_list<const juce::MemoryBlock*> { &wrongTag, &badXml, &zeroLength, &truncated, &tiny, &unknown })
    {
        QuorNoteAudioProcessor processor;
        processor.setTheme (1);
        processor.setStateInformation (chunk->getData(), (int) chunk->getSize());
        EXPECT_EQ (processor.getTheme(), 1);
        EXPECT_EQ (processor.song.name, "QuorNote");
    }

    QuorNoteAudioProcessor processor;
    processor.setStateInformation (nullptr, 100);
    processor.setStateInformation (good.getData(), 0);
    EXPECT_EQ (processor.getTheme(), 1);
}
