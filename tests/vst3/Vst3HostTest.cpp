// Loads the built QuorNote.vst3 through JUCE's own VST3 host, as a DAW would.
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
juce::File bundle() { return juce::File (QUOR_VST3_BUNDLE); }

std::unique_ptr<juce::AudioPluginInstance> loadPlugin (juce::PluginDescription& found)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, bundle().getFullPathName());
    if (types.size() != 1)
        return nullptr;

    found = *types[0];
    juce::String error;
    auto instance = format.createInstanceFromDescription (found, 44100.0, 512, error);
    EXPECT_TRUE (error.isEmpty()) << error;
    return instance;
}
} // namespace

TEST (Vst3Plugin, BundleIsDescribedAsOneQuorNoteInstrument)
{
    ASSERT_TRUE (bundle().isDirectory()) << bundle().getFullPathName();

    juce::PluginDescription desc;
    auto plugin = loadPlugin (desc);
    ASSERT_NE (plugin, nullptr);

    EXPECT_EQ (desc.name, "QuorNote");
    EXPECT_EQ (desc.version, "0.3.1");
    EXPECT_TRUE (desc.isInstrument);
    EXPECT_EQ (desc.numInputChannels, 0);
    EXPECT_EQ (desc.numOutputChannels, 2);
}

TEST (Vst3Plugin, InstantiatesAndProcessesABlock)
{
    juce::PluginDescription desc;
    auto plugin = loadPlugin (desc);
    ASSERT_NE (plugin, nullptr);

    plugin->setPlayConfigDetails (0, 2, 44100.0, 512);
    plugin->prepareToPlay (44100.0, 512);

    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    midi.addEvent (juce::MidiMessage::noteOff (1, 60), 256);

    for (int block = 0; block < 4; ++block)
        plugin->processBlock (buffer, midi);

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));

    plugin->releaseResources();
}

TEST (Vst3Plugin, HasOneSliceSensitivityParameterAtOneHalf)
{
    juce::PluginDescription desc;
    auto plugin = loadPlugin (desc);
    ASSERT_NE (plugin, nullptr);

    int ours = 0;
    for (auto* parameter : plugin->getParameters())
    {
        // The framework's VST3 client adds its bypass switch and hidden parameters that stand
        // for MIDI controllers.
        if (parameter == plugin->getBypassParameter() || parameter->getName (64).startsWith ("MIDI CC"))
            continue;
        ++ours;
        EXPECT_EQ (parameter->getName (64), "Slice Sensitivity");
        EXPECT_NEAR (parameter->getValue(), 0.5f, 1e-6);
        EXPECT_NEAR (parameter->getDefaultValue(), 0.5f, 1e-6);
        EXPECT_TRUE (parameter->isAutomatable());
    }
    EXPECT_EQ (ours, 1);
}

TEST (Vst3Plugin, HasNoInputAndAcceptsMonoOrStereoOutput)
{
    juce::PluginDescription desc;
    auto plugin = loadPlugin (desc);
    ASSERT_NE (plugin, nullptr);

    EXPECT_EQ (plugin->getBusCount (true), 0);
    ASSERT_EQ (plugin->getBusCount (false), 1);

    for (auto set : { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::mono() })
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.outputBuses.add (set);
        EXPECT_TRUE (plugin->checkBusesLayoutSupported (layout)) << set.getDescription();
    }

    juce::AudioProcessor::BusesLayout surround;
    surround.outputBuses.add (juce::AudioChannelSet::create5point1());
    EXPECT_FALSE (plugin->checkBusesLayoutSupported (surround));
}
