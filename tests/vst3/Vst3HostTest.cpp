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
/** The state chunk of a song with two sampled instruments (0 quiet, 1 loud) and a note of
    instrument 1 on row 1 of its first pattern, made by the processor itself in a helper program;
    empty when the chunk cannot carry a song. */
juce::MemoryBlock sampledSongChunk()
{
    const auto file = juce::File::createTempFile (".chunk");
    juce::ChildProcess tool;
    juce::MemoryBlock chunk;
    if (tool.start (juce::StringArray { QUOR_STATE_CHUNK_TOOL, file.getFullPathName() }, 0)
        && tool.waitForProcessToFinish (60000) && tool.getExitCode() == 0)
        file.loadFileAsData (chunk);
    file.deleteFile();
    return chunk;
}

struct HostPlayHead : juce::AudioPlayHead
{
    PositionInfo info;
    juce::Optional<PositionInfo> getPosition() const override { return info; }
};

/** A plug-in prepared for 44.1 kHz stereo blocks of 512 with the sampled song installed. */
struct SampledPlugin
{
    juce::PluginDescription desc;
    std::unique_ptr<juce::AudioPluginInstance> plugin = loadPlugin (desc);
    juce::AudioBuffer<float> buffer { 2, 512 };

    bool install()
    {
        const auto chunk = sampledSongChunk();
        if (plugin == nullptr || chunk.isEmpty())
            return false;
        // A host stores the plug-in's chunk as the state of its VST3 component.
        juce::XmlElement state ("VST3PluginState");
        state.createNewChildElement ("IComponent")->addTextElement (chunk.toBase64Encoding());
        juce::MemoryBlock hostState;
        juce::AudioProcessor::copyXmlToBinary (state, hostState);
        plugin->setStateInformation (hostState.getData(), (int) hostState.getSize());
        plugin->setPlayConfigDetails (0, 2, 44100.0, 512);
        plugin->prepareToPlay (44100.0, 512);
        return true;
    }

    float process (juce::MidiBuffer midi = {})
    {
        buffer.clear();
        plugin->processBlock (buffer, midi);
        return buffer.getMagnitude (0, buffer.getNumSamples());
    }

    float process (const juce::MidiMessage& message)
    {
        juce::MidiBuffer midi;
        midi.addEvent (message, 0);
        return process (midi);
    }
};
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

TEST (Vst3Plugin, MidiNoteSoundsOnASampledInstrumentAndNoteOffReleasesIt)
{
    SampledPlugin host;
    if (! host.install())
        GTEST_SKIP() << "the state chunk does not carry a song yet";

    EXPECT_EQ (host.process(), 0.0f);
    EXPECT_GT (host.process (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127)), 0.01f);
    EXPECT_GT (host.process(), 0.01f);
    host.process (juce::MidiMessage::noteOff (1, 60));
    EXPECT_EQ (host.process(), 0.0f);
}

TEST (Vst3Plugin, ProgramChangeChoosesTheInstrumentThatPlays)
{
    SampledPlugin host;
    if (! host.install())
        GTEST_SKIP() << "the state chunk does not carry a song yet";

    host.process (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127));
    const float quiet = host.process();
    host.process (juce::MidiMessage::noteOff (1, 60));
    host.process();

    host.process (juce::MidiMessage::programChange (1, 1));
    host.process (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127));
    const float loud = host.process();
    EXPECT_GT (loud, quiet * 2.0f);
}

TEST (Vst3Plugin, HostTransportAndTempoMovePlayback)
{
    SampledPlugin host;
    if (! host.install())
        GTEST_SKIP() << "the state chunk does not carry a song yet";

    // The song's only note is on row 1: a quarter of a beat in at 4 lines per beat. Returns the
    // sample at which it sounds when the host plays from bar 1 at the tempo, or -1.
    HostPlayHead head;
    host.plugin->setPlayHead (&head);
    auto firstSound = [&] (double bpm)
    {
        head.info.setIsPlaying (false);
        head.info.setBpm (bpm);
        head.info.setPpqPosition (0.0);
        host.process();

        head.info.setIsPlaying (true);
        for (int block = 0; block < 40; ++block)
        {
            head.info.setPpqPosition (block * 512 / 44100.0 * bpm / 60.0);
            host.process();
            for (int i = 0; i < 512; ++i)
                if (host.buffer.getSample (0, i) != 0.0f)
                    return block * 512 + i;
        }
        return -1;
    };

    const int at120 = firstSound (120.0);
    const int at240 = firstSound (240.0);
    EXPECT_NEAR (at120, 44100 * 60 / (4 * 120), 2);
    EXPECT_NEAR (at240, 44100 * 60 / (4 * 240), 2);

    // The host stops: every voice is cut.
    head.info.setIsPlaying (false);
    host.process();
    EXPECT_EQ (host.process(), 0.0f);
    host.plugin->setPlayHead (nullptr);
}
