// Loads the built QuorNote.vst3 through JUCE's own VST3 host, as a DAW would.
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <iostream>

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
/** The state chunk that the helper program writes with these options, made by the processor
    itself; empty when the helper fails. */
juce::MemoryBlock chunkFromTool (juce::StringArray options, int timeoutMs)
{
    const auto file = juce::File::createTempFile (".chunk");
    juce::ChildProcess tool;
    juce::MemoryBlock chunk;
    options.insert (0, QUOR_STATE_CHUNK_TOOL);
    options.add (file.getFullPathName());
    if (tool.start (options, 0) && tool.waitForProcessToFinish (timeoutMs) && tool.getExitCode() == 0)
        file.loadFileAsData (chunk);
    file.deleteFile();
    return chunk;
}

/** The state chunk of a song with two sampled instruments (0 quiet, 1 loud) and a note of
    instrument 1 on row 1 of its first pattern; empty when the chunk cannot carry a song. */
juce::MemoryBlock sampledSongChunk()
{
    return chunkFromTool ({}, 60000);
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

TEST (Vst3Plugin, OpensItsEditorTwiceInARow)
{
    juce::PluginDescription desc;
    auto plugin = loadPlugin (desc);
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (plugin->hasEditor());

    // A host opens the plug-in's window, closes it, and opens it again with the same instance.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round);
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->getWidth(), 920);
        EXPECT_EQ (editor->getHeight(), 667);
        // Shown in a window of the host, as a DAW shows it.
        {
            juce::DocumentWindow window ("host", juce::Colours::black, 0);
            window.setContentNonOwned (editor.get(), true);
            window.addToDesktop();
            window.setVisible (true);
            for (int i = 0; i < 20; ++i)
                juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
            EXPECT_EQ (editor->getWidth(), 920);
            EXPECT_EQ (editor->getHeight(), 667);
            window.clearContentComponent();
        }

        plugin->editorBeingDeleted (editor.get());
        editor.reset();
    }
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
    ASSERT_TRUE (host.install()) << "the helper's state chunk carries no song";

    EXPECT_EQ (host.process(), 0.0f);
    EXPECT_GT (host.process (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127)), 0.01f);
    EXPECT_GT (host.process(), 0.01f);
    host.process (juce::MidiMessage::noteOff (1, 60));
    EXPECT_EQ (host.process(), 0.0f);
}

TEST (Vst3Plugin, ProgramChangeChoosesTheInstrumentThatPlays)
{
    SampledPlugin host;
    ASSERT_TRUE (host.install()) << "the helper's state chunk carries no song";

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
    ASSERT_TRUE (host.install()) << "the helper's state chunk carries no song";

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

namespace
{
// The host keeps a VST3 plug-in's state as XML holding the component's state in base64; the
// component's state is the processor's own chunk followed by the framework's private trailer.
juce::MemoryBlock processorChunk (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock hostState;
    plugin.getStateInformation (hostState);
    auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    auto* component = xml != nullptr ? xml->getChildByName ("IComponent") : nullptr;
    juce::MemoryBlock bytes;
    if (component == nullptr || ! bytes.fromBase64Encoding (component->getAllSubText().trim()) || bytes.getSize() < 9)
        return {};
    const auto length = juce::ByteOrder::littleEndianInt (static_cast<const char*> (bytes.getData()) + 4);
    if ((size_t) length + 9 > bytes.getSize())
        return {};
    return juce::MemoryBlock (bytes.getData(), (size_t) length + 9);
}

/** A VST3 preset whose component state is the chunk: the preset's header ("VST3", its version,
    the plug-in's class id, where its list of chunks lies), the chunk, and the list of that one
    chunk. Empty when the plug-in gives no preset to take the header from. */
juce::MemoryBlock presetHolding (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& chunk)
{
    struct Visitor : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { current = client.getPreset(); }
        juce::MemoryBlock current;
    } visitor;
    plugin.getExtensions (visitor);
    if (visitor.current.getSize() < 48)
        return {};

    juce::MemoryOutputStream preset;
    preset.preallocate (chunk.getSize() + 100);
    preset.write (visitor.current.getData(), 40);
    preset.writeInt64 ((juce::int64) (48 + chunk.getSize()));
    preset << chunk;
    preset.write ("List", 4);
    preset.writeInt (1);
    preset.write ("Comp", 4);
    preset.writeInt64 (48);
    preset.writeInt64 ((juce::int64) chunk.getSize());
    return preset.getMemoryBlock();
}

/** Hands the plug-in a preset the way a host reads a project's or a preset's state back: through
    IComponent::setState over a binary stream. (The framework's host wraps a chunk in XML and
    base64 first, which for a chunk of a hundred megabytes takes the host itself half a minute.)
    False when the preset was not taken. */
bool setPreset (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& preset)
{
    struct Visitor : juce::ExtensionsVisitor
    {
        explicit Visitor (const juce::MemoryBlock& p) : presetBytes (p) {}
        void visitVST3Client (const VST3Client& client) override { taken = client.setPreset (presetBytes); }
        const juce::MemoryBlock& presetBytes;
        bool taken = false;
    } visitor (preset);
    plugin.getExtensions (visitor);
    return visitor.taken;
}

void setProcessorChunk (juce::AudioPluginInstance& plugin, const void* data, size_t size)
{
    juce::XmlElement state ("VST3PluginState");
    state.createNewChildElement ("IComponent")->addTextElement (juce::MemoryBlock (data, size).toBase64Encoding());
    juce::MemoryBlock hostState;
    juce::AudioProcessor::copyXmlToBinary (state, hostState);
    plugin.setStateInformation (hostState.getData(), (int) hostState.getSize());
}

std::unique_ptr<juce::XmlElement> chunkXml (const juce::MemoryBlock& chunk)
{
    if (chunk.getSize() < 9 || std::memcmp (chunk.getData(), "VC2!", 4) != 0)
        return nullptr;
    return juce::parseXML (juce::String::fromUTF8 (static_cast<const char*> (chunk.getData()) + 8, (int) chunk.getSize() - 9));
}

/** The song file inside a state, rebuilt with another tempo and a note in the first cell. */
juce::String editedSongBlob (const juce::String& blob)
{
    juce::MemoryOutputStream decoded;
    if (! juce::Base64::convertFromBase64 (decoded, blob))
        return {};
    juce::MemoryInputStream in (decoded.getData(), decoded.getDataSize(), false);
    juce::ZipFile zip (in);

    juce::ZipFile::Builder builder;
    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        const auto name = zip.getEntry (i)->filename;
        std::unique_ptr<juce::InputStream> entry (zip.createStreamForEntry (i));
        juce::MemoryBlock bytes;
        entry->readIntoMemoryBlock (bytes);

        if (name == "song.json")
        {
            auto text = bytes.toString();
            auto json = juce::JSON::parse (text);
            json["transport"].getDynamicObject()->setProperty ("bpm", 137.0);
            text = juce::JSON::toString (json);
            bytes = juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8());
        }
        else if (name.startsWith ("patterns/") && bytes.getSize() > 12)
        {
            static_cast<char*> (bytes.getData())[12] = 48;   // note of row 0, column 0
        }
        builder.addEntry (new juce::MemoryInputStream (bytes, true), 9, name, juce::Time::getCurrentTime());
    }

    juce::MemoryOutputStream out;
    builder.writeToStream (out, nullptr);
    return juce::Base64::toBase64 (out.getData(), out.getDataSize());
}
} // namespace

TEST (Vst3Plugin, StateChunkCarriesSettingsParameterAndSong)
{
    juce::PluginDescription desc;
    auto plugin = loadPlugin (desc);
    ASSERT_NE (plugin, nullptr);

    const auto chunk = processorChunk (*plugin);
    ASSERT_GT (chunk.getSize(), 9u);
    EXPECT_EQ (std::memcmp (chunk.getData(), "VC2!", 4), 0);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (static_cast<const char*> (chunk.getData()) + 4), chunk.getSize() - 9);

    auto xml = chunkXml (chunk);
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("QUORNOTE_STATE"));
    ASSERT_TRUE (xml->hasAttribute ("quorBlob"));
    ASSERT_NE (xml->getChildByAttribute ("id", "sliceSensitivity"), nullptr);

    // A crafted session with another song goes into a fresh instance and comes back unchanged.
    const auto edited = editedSongBlob (xml->getStringAttribute ("quorBlob"));
    ASSERT_TRUE (edited.isNotEmpty());
    xml->setAttribute ("quorBlob", edited);
    xml->setAttribute ("theme", 2);
    juce::MemoryBlock crafted;
    juce::AudioProcessor::copyXmlToBinary (*xml, crafted);

    auto first = loadPlugin (desc);
    setProcessorChunk (*first, crafted.getData(), crafted.getSize());
    const auto once = processorChunk (*first);

    auto second = loadPlugin (desc);
    setProcessorChunk (*second, once.getData(), once.getSize());
    const auto twice = processorChunk (*second);

    auto onceXml = chunkXml (once);
    auto twiceXml = chunkXml (twice);
    ASSERT_NE (onceXml, nullptr);
    ASSERT_NE (twiceXml, nullptr);
    EXPECT_EQ (onceXml->getIntAttribute ("theme"), 2);

    // The song files inside hold the same documents (zip entry times may differ) and the edit.
    const auto songJsonOf = [] (const juce::XmlElement& state)
    {
        juce::MemoryOutputStream songBytes;
        juce::Base64::convertFromBase64 (songBytes, state.getStringAttribute ("quorBlob"));
        juce::MemoryInputStream in (songBytes.getData(), songBytes.getDataSize(), false);
        juce::ZipFile zip (in);
        std::unique_ptr<juce::InputStream> entry (zip.createStreamForEntry (zip.getIndexOfFileName ("song.json")));
        return entry != nullptr ? entry->readEntireStreamAsString() : juce::String();
    };
    const auto songJson = songJsonOf (*onceXml);
    EXPECT_DOUBLE_EQ ((double) juce::JSON::parse (songJson)["transport"]["bpm"], 137.0);
    EXPECT_EQ (songJson, songJsonOf (*twiceXml));

    // The saved mark beside each song names that save's bytes.
    for (const auto* key : { "quorBlob", "songSaved" })
    {
        onceXml->removeAttribute (key);
        twiceXml->removeAttribute (key);
    }
    EXPECT_TRUE (onceXml->isEquivalentTo (twiceXml.get(), false));
}

TEST (Vst3Plugin, LegacyChunkSetsTheParameter)
{
    struct Case { float stored; float expected; };
    for (auto c : { Case { 0.25f, 0.25f }, Case { std::numeric_limits<float>::quiet_NaN(), 0.5f },
                    Case { -3.0f, 0.0f }, Case { 7.0f, 1.0f } })
    {
        juce::PluginDescription desc;
        auto plugin = loadPlugin (desc);
        ASSERT_NE (plugin, nullptr);

        juce::MemoryOutputStream out;
        out.write ("QRNO", 4);
        out.writeInt (1);
        out.writeFloat (c.stored);
        setProcessorChunk (*plugin, out.getData(), out.getDataSize());

        auto xml = chunkXml (processorChunk (*plugin));
        ASSERT_NE (xml, nullptr);
        auto* param = xml->getChildByAttribute ("id", "sliceSensitivity");
        ASSERT_NE (param, nullptr);
        EXPECT_NEAR (param->getDoubleAttribute ("value"), c.expected, 1e-6) << c.stored;
    }
}

TEST (Vst3Plugin, RestoringAndPlayingDoNotMarkTheProjectChanged)
{
    // Edits of the song tell the host through the non-parameter-state flag (the processor's
    // tests show every edit does); what the host itself does to the plug-in must not.
    struct HostListener : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            if (details.nonParameterStateChanged)
                ++documentChanges;
        }
        int documentChanges = 0;
    };

    SampledPlugin host;
    HostListener listener;
    ASSERT_NE (host.plugin, nullptr);
    host.plugin->addListener (&listener);
    ASSERT_TRUE (host.install()) << "the helper's state chunk carries no song";
    host.process (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127));
    host.process (juce::MidiMessage::programChange (1, 1));
    for (int i = 0; i < 10; ++i)
        host.process();
    for (int i = 0; i < 100; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);

    EXPECT_EQ (listener.documentChanges, 0);
    host.plugin->removeListener (&listener);
}

namespace
{
/** The name in the song document of the song a plug-in would save now. */
juce::String songNameIn (juce::AudioPluginInstance& plugin)
{
    auto xml = chunkXml (processorChunk (plugin));
    if (xml == nullptr)
        return {};
    juce::MemoryOutputStream songBytes;
    juce::Base64::convertFromBase64 (songBytes, xml->getStringAttribute ("quorBlob"));
    juce::MemoryInputStream in (songBytes.getData(), songBytes.getDataSize(), false);
    juce::ZipFile zip (in);
    std::unique_ptr<juce::InputStream> entry (zip.createStreamForEntry (zip.getIndexOfFileName ("song.json")));
    return entry != nullptr ? juce::JSON::parse (entry->readEntireStreamAsString())["name"].toString() : juce::String();
}

bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (c, i)))
                return false;
    return true;
}
} // namespace

TEST (Vst3Plugin, DamagedAndHostileSongsInStateChunksLeaveThePreviousSongPlaying)
{
    // The crafted song files of the unit tests, as the state chunks a host could hand back.
    const auto folder = juce::File::createTempFile ("crafted");
    juce::ChildProcess tool;
    ASSERT_TRUE (tool.start (juce::StringArray { QUOR_STATE_CHUNK_TOOL, "--crafted", folder.getFullPathName() }, 0));
    // Generous: a sanitized build makes the crafted songs several times slower.
    ASSERT_TRUE (tool.waitForProcessToFinish (600000));
    ASSERT_EQ (tool.getExitCode(), 0u);
    juce::StringArray list;
    list.addLines (folder.getChildFile ("crafted.txt").loadFileAsString());
    ASSERT_GT (list.size(), 20);

    SampledPlugin host;
    ASSERT_TRUE (host.install()) << "the helper's state chunk carries no song";
    const auto sampled = processorChunk (*host.plugin);
    const auto previousName = songNameIn (*host.plugin);
    ASSERT_TRUE (previousName.isNotEmpty());

    for (const auto& line : list)
    {
        const auto fields = juce::StringArray::fromTokens (line, "\t", {});
        ASSERT_EQ (fields.size(), 3) << line;
        const bool loads = fields[1] == "loads";

        setProcessorChunk (*host.plugin, sampled.getData(), sampled.getSize());
        juce::MemoryBlock chunk;
        ASSERT_TRUE (folder.getChildFile (fields[0]).loadFileAsData (chunk));
        const auto preset = presetHolding (*host.plugin, chunk);
        chunk.reset();

        const auto start = juce::Time::getMillisecondCounterHiRes();
        ASSERT_TRUE (setPreset (*host.plugin, preset)) << fields[2];
        const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;
        // How long each restore takes is printed, not bounded: the crafted songs and chunks that
        // once stalled a host are timed by bench/CraftedChunkBench.
        std::cout << "| " << fields[2].paddedRight (' ', 48) << " | " << juce::String (elapsed, 1).paddedLeft (' ', 9) << " ms |\n";

        EXPECT_EQ (songNameIn (*host.plugin), loads ? juce::String ("crafted") : previousName) << fields[2];
        // Nothing of a refused chunk is kept to be handed back again.
        if (! loads)
        {
            EXPECT_LT (processorChunk (*host.plugin).getSize(), (size_t) 1 << 20) << fields[2];
        }

        const auto level = host.process (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127));
        EXPECT_TRUE (allFinite (host.buffer)) << fields[2];
        if (! loads)
        {
            EXPECT_GT (level, 0.01f) << fields[2] << ": the previous song no longer plays";
        }
        for (int i = 0; i < 8; ++i)
        {
            host.process();
            EXPECT_TRUE (allFinite (host.buffer)) << fields[2];
        }
        host.process (juce::MidiMessage::noteOff (1, 60));
        for (int i = 0; i < 4; ++i)
            host.process();
    }

    folder.deleteRecursively();
}

TEST (Vst3Plugin, AStateHoldingA256MegabyteSampleLoadsWholeAndPlays)
{
    const auto chunk = chunkFromTool ({ "--big-sample" }, 600000);
    ASSERT_FALSE (chunk.isEmpty()) << "the helper wrote no chunk";

    juce::PluginDescription desc;
    auto plugin = loadPlugin (desc);
    ASSERT_NE (plugin, nullptr);
    plugin->setPlayConfigDetails (0, 2, 44100.0, 512);
    plugin->prepareToPlay (44100.0, 512);

    // How long it takes is the benchmark's business; it is only told here.
    const auto start = juce::Time::getMillisecondCounterHiRes();
    setProcessorChunk (*plugin, chunk.getData(), chunk.getSize());
    ::testing::Test::RecordProperty ("load_ms", juce::String (juce::Time::getMillisecondCounterHiRes() - start, 0).toStdString());

    // The song before held no instrument: a note sounds only when the big sample came in.
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127), 0);
    float level = 0.0f;
    for (int i = 0; i < 8; ++i)
    {
        buffer.clear();
        plugin->processBlock (buffer, midi);
        midi.clear();
        level = std::max (level, buffer.getMagnitude (0, buffer.getNumSamples()));
    }
    EXPECT_GT (level, 0.01f);
}

namespace
{
/** What the state host tool printed of one round (a restore and two hand-backs) of the chunk the
    helper program writes with `options`, run under an address limit of `limitMb` when given; empty
    when the tool did not end by itself with status 0 within ten minutes. */
juce::StringPairArray stateRound (const juce::StringArray& options, int limitMb = 0)
{
    const auto chunk = chunkFromTool (options, 600000);
    EXPECT_FALSE (chunk.isEmpty()) << "the helper wrote no chunk";
    const auto file = juce::File::createTempFile (".chunk");
    file.replaceWithData (chunk.getData(), chunk.getSize());

    juce::StringArray command { QUOR_STATE_HOST_TOOL, bundle().getFullPathName(), file.getFullPathName() };
    if (limitMb > 0)
        command.addArray ({ "--address-limit-mb", juce::String (limitMb) });
    juce::ChildProcess tool;
    juce::StringPairArray printed;
    if (tool.start (command))
    {
        const auto output = tool.readAllProcessOutput();
        if (tool.waitForProcessToFinish (600000) && tool.getExitCode() == 0)
            for (const auto& line : juce::StringArray::fromLines (output))
                if (line.containsChar (' '))
                    printed.set (line.upToFirstOccurrenceOf (" ", false, false), line.fromFirstOccurrenceOf (" ", false, false));
        if (printed.size() == 0)
            ADD_FAILURE() << "the state host did not live: " << output;
    }
    file.deleteFile();
    return printed;
}
} // namespace

// A project whose song holds a deflated 512 MB sample: restored and handed back twice as a host
// saving twice does, the song carried both times. How long and how much memory it took is the
// benchmark's business; it is only told here.
TEST (Vst3Plugin, AStateHoldingA512MegabyteSampleIsHandedBackWithItsSong)
{
    const auto round = stateRound ({ "--silence", "512", "1" });
    ASSERT_TRUE (round.containsKey ("handed")) << round.getDescription();
    EXPECT_TRUE (round["handed"].endsWith ("song yes")) << round["handed"];
    for (const auto* key : { "restore_ms", "first_ms", "second_ms", "peak_MB" })
        ::testing::Test::RecordProperty (key, round[key].toStdString());
}

// Four samples naming one 256 MB entry share it once restored, and the hand-back writes it once:
// under a 3 GiB address limit the host lives and keeps the song.
TEST (Vst3Plugin, FourSamplesOfOne256MegabyteEntryAreHandedBackUnderA3GiBLimit)
{
#if defined (__SANITIZE_ADDRESS__) || defined (__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitized host maps more than the address limit for its shadow memory alone";
#endif
    const auto round = stateRound ({ "--silence", "256", "4" }, 3072);
    ASSERT_TRUE (round.containsKey ("handed")) << round.getDescription();
    EXPECT_TRUE (round["handed"].endsWith ("song yes")) << round["handed"];
}

unsigned long firstChildWindow (unsigned long parent);
bool windowSize (unsigned long window, int& width, int& height);
bool sendCtrlWheel (unsigned long window, int x, int y, bool up);
void watchWindowChanges (unsigned long window);
int windowChangesSinceLastCall();

namespace
{
/** A host's audio thread: plays the song from the host's transport, advancing a block at a time,
    and sends a MIDI note that is held and released again and again, while the test works the
    editor on the message thread. It paces itself a little faster than real time and never waits
    on anything else. */
class HostAudioThread : private juce::Thread
{
public:
    explicit HostAudioThread (juce::AudioPluginInstance& p) : juce::Thread ("host audio"), plugin (p)
    {
        head.info.setBpm (120.0);
        head.info.setTimeSignature (juce::AudioPlayHead::TimeSignature { 4, 4 });
        head.info.setIsPlaying (true);
        plugin.setPlayHead (&head);
        startThread (juce::Thread::Priority::high);
    }

    ~HostAudioThread() override
    {
        stopThread (10000);
        plugin.setPlayHead (nullptr);
    }

    struct Counts { int blocks = 0, soundingBlocks = 0; };
    Counts counts() const { return { blocks.load(), soundingBlocks.load() }; }
    bool allFinite() const { return ! nonFinite.load(); }
    double longestBlockMs() const { return longestMs.load(); }

private:
    void run() override
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        juce::int64 position = 0;
        for (int block = 0; ! threadShouldExit(); ++block)
        {
            head.info.setTimeInSamples (position);
            head.info.setTimeInSeconds ((double) position / 44100.0);
            head.info.setPpqPosition ((double) position / 44100.0 * 120.0 / 60.0);

            midi.clear();
            if (block % 32 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 60 + (block / 32) % 12, (juce::uint8) 110), 17);
            else if (block % 32 == 24)
                midi.addEvent (juce::MidiMessage::noteOff (1, 60 + (block / 32) % 12), 300);

            buffer.clear();
            const auto start = juce::Time::getMillisecondCounterHiRes();
            plugin.processBlock (buffer, midi);
            longestMs = juce::jmax (longestMs.load(), juce::Time::getMillisecondCounterHiRes() - start);

            for (int c = 0; c < buffer.getNumChannels(); ++c)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    if (! std::isfinite (buffer.getSample (c, i)))
                        nonFinite = true;
            if (buffer.getMagnitude (0, buffer.getNumSamples()) > 1.0e-4f)
                ++soundingBlocks;
            ++blocks;
            position += buffer.getNumSamples();
            juce::Thread::sleep (1);
        }
    }

    juce::AudioPluginInstance& plugin;
    HostPlayHead head;
    std::atomic<int> blocks { 0 }, soundingBlocks { 0 };
    std::atomic<bool> nonFinite { false };
    std::atomic<double> longestMs { 0.0 };
};

/** Runs the message loop until the condition holds or the time is up (then false). The limit
    only has to catch a hang: painting the editor at its largest size takes seconds on a virtual
    display, many more under a sanitizer. */
template <typename Condition>
bool pumpUntil (Condition done, double limitMs = 120000.0)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    while (! done())
    {
        if (juce::Time::getMillisecondCounterHiRes() - start > limitMs)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
    return true;
}

/** Whether the host audio thread goes on making sound: a few dozen more blocks, most sounding,
    while the message loop runs. */
bool soundKeepsComing (const HostAudioThread& audio)
{
    const auto before = audio.counts();
    return pumpUntil ([&]
    {
        const auto now = audio.counts();
        return now.blocks - before.blocks >= 48 && now.soundingBlocks - before.soundingBlocks >= 24;
    });
}

/** A host's window around a plug-in's editor, shown on the desktop. */
struct HostWindow
{
    explicit HostWindow (juce::AudioProcessorEditor& editor) : window ("host", juce::Colours::black, 0)
    {
        window.setContentNonOwned (&editor, true);
        window.addToDesktop();
        window.setVisible (true);
    }
    ~HostWindow() { window.clearContentComponent(); }

    juce::DocumentWindow window;
};

/** The window the plug-in made for its editor inside the host's, or 0. */
unsigned long pluginWindowOf (juce::AudioProcessorEditor& hostEditor)
{
    for (auto* child : hostEditor.getChildren())
        if (auto* embedded = dynamic_cast<juce::XEmbedComponent*> (child))
            return firstChildWindow (embedded->getHostWindowID());
    return 0;
}

juce::Point<int> pluginWindowSize (juce::AudioProcessorEditor& hostEditor)
{
    int w = 0, h = 0;
    return windowSize (pluginWindowOf (hostEditor), w, h) ? juce::Point<int> { w, h } : juce::Point<int>();
}

/** Runs the message loop until the plug-in's window has the host editor's size, the display has
    reported no change of it for a while and every call posted meanwhile has run. The framework's
    host answers each such report with a posted call that holds a plain pointer to its embedding
    component: a window closed before those calls run would crash the host itself, as it does in
    any host built on this framework version (a host's fault, not the plug-in's). */
bool settle (juce::AudioProcessorEditor& hostEditor)
{
    watchWindowChanges (pluginWindowOf (hostEditor));
    auto since = juce::Time::getMillisecondCounterHiRes();
    const bool quiet = pumpUntil ([&]
    {
        const auto time = juce::Time::getMillisecondCounterHiRes();
        if (windowChangesSinceLastCall() > 0
            || pluginWindowSize (hostEditor) != juce::Point<int> (hostEditor.getWidth(), hostEditor.getHeight()))
            since = time;
        return time - since > 300.0;
    });

    // Posted calls run in order: once this one has run, so have the host's.
    auto ran = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([ran] { *ran = true; });
    return pumpUntil ([&] { return *ran; }) && quiet;
}

int userZoomIn (juce::AudioPluginInstance& plugin)
{
    auto xml = chunkXml (processorChunk (plugin));
    return xml != nullptr ? xml->getIntAttribute ("userZoomPercent", -1) : -1;
}
} // namespace

TEST (Vst3Plugin, EditorResizesZoomsClosesAndReopensWhileTheSongPlays)
{
    SampledPlugin host;
    ASSERT_TRUE (host.install()) << "the helper's state chunk carries no song";
    ASSERT_TRUE (host.plugin->hasEditor());
    auto& plugin = *host.plugin;

    HostAudioThread audio (plugin);
    ASSERT_TRUE (soundKeepsComing (audio)) << "no sound before the editor opens";

    const auto editorSize = [] (juce::AudioProcessorEditor& e) { return juce::Point<int> { e.getWidth(), e.getHeight() }; };
    using Size = juce::Point<int>;

    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        HostWindow shown (*editor);
        ASSERT_TRUE (pumpUntil ([&] { return pluginWindowSize (*editor) == Size (920, 667); }))
            << "the plug-in's window is " << pluginWindowSize (*editor).toString();
        EXPECT_EQ (editorSize (*editor), Size (920, 667));
        EXPECT_TRUE (soundKeepsComing (audio)) << "sound stopped when the editor opened";

        // The user drags the host window's corner: within the limits the editor takes the size;
        // beyond them the host gets the nearest size the editor allows.
        struct Step { Size asked, given; };
        for (auto step : { Step { { 1200, 800 }, { 1200, 800 } }, Step { { 600, 400 }, { 820, 647 } },
                           Step { { 5000, 3600 }, { 4000, 3000 } }, Step { { 700, 900 }, { 820, 900 } },
                           Step { { 920, 667 }, { 920, 667 } } })
        {
            SCOPED_TRACE ("asked " + step.asked.toString().toStdString());
            shown.window.setContentComponentSize (step.asked.x, step.asked.y);
            EXPECT_TRUE (pumpUntil ([&] { return pluginWindowSize (*editor) == step.given; }))
                << "the plug-in's window is " << pluginWindowSize (*editor).toString();
            EXPECT_EQ (editorSize (*editor), step.given);
            EXPECT_TRUE (soundKeepsComing (audio)) << "sound stopped after the resize";
        }

        // Ctrl and the mouse wheel zoom the editor's content; its window keeps its size.
        ASSERT_TRUE (sendCtrlWheel (pluginWindowOf (*editor), 300, 12, true));
        EXPECT_TRUE (pumpUntil ([&] { return userZoomIn (plugin) == 105; })) << userZoomIn (plugin);
        EXPECT_EQ (editorSize (*editor), Size (920, 667));
        EXPECT_EQ (pluginWindowSize (*editor), Size (920, 667));
        EXPECT_TRUE (soundKeepsComing (audio)) << "sound stopped after the zoom";

        // The host scales the plug-in, as for a display with larger pixels: the window grows.
        editor->setScaleFactor (1.5f);
        EXPECT_TRUE (pumpUntil ([&] { return std::abs (editor->getWidth() - 1380) <= 1 && std::abs (editor->getHeight() - 1001) <= 1; }))
            << editorSize (*editor).toString();
        EXPECT_TRUE (soundKeepsComing (audio)) << "sound stopped after the host scaled the editor";
        editor->setScaleFactor (1.0f);
        EXPECT_TRUE (pumpUntil ([&] { return std::abs (editor->getWidth() - 920) <= 1 && std::abs (editor->getHeight() - 667) <= 1; }))
            << editorSize (*editor).toString();

        // The message thread is busy (a host's long task): the audio thread goes on regardless.
        const auto before = audio.counts().blocks;
        const auto start = juce::Time::getMillisecondCounterHiRes();
        while (audio.counts().blocks < before + 24 && juce::Time::getMillisecondCounterHiRes() - start < 120000.0)
            juce::Thread::sleep (2);
        EXPECT_GE (audio.counts().blocks, before + 24) << "the audio thread waited on the message thread";
        ASSERT_TRUE (settle (*editor));
    }

    // Closed: the sound goes on; opened again, the editor has its first size and keeps the zoom.
    EXPECT_TRUE (soundKeepsComing (audio)) << "sound stopped when the editor closed";
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        HostWindow shown (*editor);
        EXPECT_TRUE (pumpUntil ([&] { return pluginWindowSize (*editor) == Size (920, 667); }))
            << "the plug-in's window is " << pluginWindowSize (*editor).toString();
        EXPECT_EQ (userZoomIn (plugin), 105);
        ASSERT_TRUE (sendCtrlWheel (pluginWindowOf (*editor), 300, 12, false));
        EXPECT_TRUE (pumpUntil ([&] { return userZoomIn (plugin) == 100; })) << userZoomIn (plugin);
        EXPECT_TRUE (soundKeepsComing (audio)) << "sound stopped after the editor opened again";
        ASSERT_TRUE (settle (*editor));
    }

    EXPECT_TRUE (audio.allFinite());
    std::cout << "longest block while the editor was worked: " << audio.longestBlockMs() << " ms\n";
}

TEST (Vst3Plugin, IsDestroyedWithItsEditorOpenWhileTheSongPlays)
{
    // The user removes the plug-in while its window is open and the song plays, just after a
    // zoom: the host stops calling it, closes the window and destroys the plug-in at once, before
    // the plug-in's own posted work has run. Under AddressSanitizer (scripts/build.sh asan)
    // nothing is left behind.
    auto host = std::make_unique<SampledPlugin>();
    ASSERT_TRUE (host->install()) << "the helper's state chunk carries no song";

    auto audio = std::make_unique<HostAudioThread> (*host->plugin);
    auto editor = std::unique_ptr<juce::AudioProcessorEditor> (host->plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    auto shown = std::make_unique<HostWindow> (*editor);
    ASSERT_TRUE (pumpUntil ([&] { return pluginWindowSize (*editor) == juce::Point<int> (920, 667); }));
    shown->window.setContentComponentSize (1000, 700);
    ASSERT_TRUE (soundKeepsComing (*audio));
    ASSERT_TRUE (settle (*editor));
    ASSERT_TRUE (sendCtrlWheel (pluginWindowOf (*editor), 300, 12, true));
    ASSERT_TRUE (pumpUntil ([&] { return userZoomIn (*host->plugin) == 105; }));

    audio.reset();
    shown.reset();
    editor.reset();
    host.reset();

    // Whatever the plug-in left queued runs now, against nothing.
    for (int i = 0; i < 20; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    SUCCEED();
}
