// A small VST3 host that keeps the built plug-in playing into the system's sound device with its
// editor open, as a DAW does, so that a script can read from /proc what the plug-in costs.
// Usage: vst3_load_host BUNDLE CHUNK [--no-editor]
//   CHUNK is a state chunk of the processor (make_state_chunk writes one); the host's tempo is
//   its song's own. With --no-editor the host's window stays empty, for the host's own share.
//   Prints the sound device, then "ready" once the device plays and the window shows. Reads
//   commands from its input, one a line: "play" starts the host's transport from the start of
//   the song, "stop" stops it, "quit" (or the end of the input) ends the program. The host's
//   threads but the first are named "host:..." once it is ready; the others are the plug-in's.
#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>

namespace
{
/** The ids of this process's threads. */
std::set<std::string> threadIds()
{
    std::set<std::string> ids;
    for (const auto& task : std::filesystem::directory_iterator ("/proc/self/task"))
        ids.insert (task.path().filename().string());
    return ids;
}

/** Names the host's own threads but its message thread (which the plug-in's editor shares)
    "host:<name>", so that a reading of /proc tells them from those that the plug-in started: its
    copy of the framework has threads of the same names. */
void markHostThreads (const std::set<std::string>& ids)
{
    const auto self = std::to_string (::getpid());
    for (const auto& id : ids)
    {
        if (id == self)
            continue;
        const auto comm = "/proc/self/task/" + id + "/comm";
        std::string name;
        std::getline (std::ifstream (comm), name);
        std::ofstream (comm) << ("host:" + name).substr (0, 15);
    }
}

/** The chunk as a user left the plug-in: the welcome card off and this version seen, so that
    the editor opens on the song. */
juce::MemoryBlock asUserLeftIt (const juce::MemoryBlock& chunk, const juce::String& version)
{
    auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
    if (xml == nullptr)
        return {};
    xml->setAttribute ("welcomeShown", 0);
    xml->setAttribute ("lastSeenVersion", version);
    juce::MemoryBlock edited;
    juce::AudioProcessor::copyXmlToBinary (*xml, edited);
    return edited;
}

/** The tempo the chunk's song is written at, or 0 when the chunk holds no readable song. */
double songTempo (const juce::MemoryBlock& chunk)
{
    auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
    juce::MemoryOutputStream songFile;
    if (xml == nullptr || ! juce::Base64::convertFromBase64 (songFile, xml->getStringAttribute ("quorBlob")))
        return 0.0;
    juce::MemoryInputStream in (songFile.getData(), songFile.getDataSize(), false);
    juce::ZipFile zip (in);
    const auto* entry = zip.getEntry ("song.json");
    std::unique_ptr<juce::InputStream> json (entry != nullptr ? zip.createStreamForEntry (*entry) : nullptr);
    if (json == nullptr)
        return 0.0;
    return (double) juce::JSON::parse (json->readEntireStreamAsString())["transport"]["bpm"];
}

/** The host's transport and audio callback: the plug-in renders every block the device asks for,
    with the host's play head playing or stopped. */
class HostTransport : public juce::AudioIODeviceCallback, private juce::AudioPlayHead
{
public:
    HostTransport (juce::AudioPluginInstance& p, double bpm) : plugin (p), tempo (bpm) {}

    void play (bool shouldPlay)
    {
        if (shouldPlay)
            restart = true;
        playing = shouldPlay;
    }

    void audioDeviceAboutToStart (juce::AudioIODevice* device) override
    {
        sampleRate = device->getCurrentSampleRate();
        const int block = device->getCurrentBufferSizeSamples();
        plugin.setPlayConfigDetails (0, 2, sampleRate, block);
        plugin.prepareToPlay (sampleRate, block);
        plugin.setPlayHead (this);
    }

    void audioDeviceStopped() override
    {
        plugin.setPlayHead (nullptr);
        plugin.releaseResources();
    }

    void audioDeviceIOCallbackWithContext (const float* const*, int, float* const* outputs, int numOutputs,
                                           int numSamples, const juce::AudioIODeviceCallbackContext&) override
    {
        if (restart.exchange (false))
            position = 0;
        blockPlaying = playing.load();

        juce::AudioBuffer<float> buffer (outputs, juce::jmin (numOutputs, 2), numSamples);
        buffer.clear();
        if (numOutputs >= 2)
            plugin.processBlock (buffer, midi);
        midi.clear();
        if (blockPlaying)
            position += numSamples;
    }

private:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (tempo);
        info.setTimeSignature (TimeSignature { 4, 4 });
        info.setIsPlaying (blockPlaying);
        info.setTimeInSamples (position);
        info.setTimeInSeconds ((double) position / sampleRate);
        info.setPpqPosition ((double) position / sampleRate * tempo / 60.0);
        return info;
    }

    juce::AudioPluginInstance& plugin;
    const double tempo;
    double sampleRate = 44100.0;
    std::atomic<bool> playing { false }, restart { false };
    bool blockPlaying = false;
    juce::int64 position = 0;
    juce::MidiBuffer midi;
};

/** The host's window, holding the plug-in's editor or, without one, an empty area of its size. */
class HostWindow : public juce::DocumentWindow
{
public:
    explicit HostWindow (juce::Component& content) : juce::DocumentWindow ("Load host", juce::Colours::black, 0)
    {
        setUsingNativeTitleBar (true);
        setContentNonOwned (&content, true);
        setTopLeftPosition (40, 40);
        addToDesktop();
        setVisible (true);
    }

    ~HostWindow() override { clearContentComponent(); }
};

struct Empty : juce::Component
{
    Empty() { setSize (920, 667); }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::darkgrey); }
};

int run (const juce::File& bundle, const juce::File& chunkFile, bool withEditor)
{
    // The host's threads start before the plug-in loads: its sound device's and, with a timer
    // that runs once, its timer thread.
    juce::AudioDeviceManager devices;
    auto error = devices.initialiseWithDefaultDevices (0, 2);
    auto* device = devices.getCurrentAudioDevice();
    if (error.isNotEmpty() || device == nullptr)
    {
        std::cerr << "no sound device: " << error << "\n";
        return 1;
    }
    const auto before = threadIds().size();
    juce::Timer::callAfterDelay (1, [] {});
    for (int i = 0; i < 500 && threadIds().size() == before; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    const auto hostThreads = threadIds();

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, bundle.getFullPathName());
    if (types.size() != 1)
    {
        std::cerr << "no single plug-in in " << bundle.getFullPathName() << "\n";
        return 1;
    }
    std::unique_ptr<juce::AudioPluginInstance> plugin (format.createInstanceFromDescription (*types[0], 44100.0, 512, error));
    if (plugin == nullptr)
    {
        std::cerr << "the plug-in does not load: " << error << "\n";
        return 1;
    }

    juce::MemoryBlock chunk;
    if (! chunkFile.loadFileAsData (chunk))
    {
        std::cerr << "cannot read " << chunkFile.getFullPathName() << "\n";
        return 1;
    }
    const double tempo = songTempo (chunk);
    chunk = asUserLeftIt (chunk, types[0]->version);
    if (chunk.isEmpty() || ! (tempo > 0.0))
    {
        std::cerr << chunkFile.getFullPathName() << " holds no song\n";
        return 1;
    }
    // A host stores the plug-in's chunk as the state of its VST3 component.
    juce::XmlElement state ("VST3PluginState");
    state.createNewChildElement ("IComponent")->addTextElement (chunk.toBase64Encoding());
    juce::MemoryBlock hostState;
    juce::AudioProcessor::copyXmlToBinary (state, hostState);
    plugin->setStateInformation (hostState.getData(), (int) hostState.getSize());

    HostTransport transport (*plugin, tempo);
    devices.addAudioCallback (&transport);
    std::cout << "device " << device->getName() << " at " << device->getCurrentSampleRate() << " Hz, blocks of "
              << device->getCurrentBufferSizeSamples() << ", song at " << tempo << " BPM" << std::endl;

    std::unique_ptr<juce::AudioProcessorEditor> editor (withEditor ? plugin->createEditorIfNeeded() : nullptr);
    if (withEditor && editor == nullptr)
    {
        std::cerr << "the plug-in gives no editor\n";
        return 1;
    }
    Empty empty;
    auto window = std::make_unique<HostWindow> (editor != nullptr ? static_cast<juce::Component&> (*editor) : empty);
    markHostThreads (hostThreads);
    std::cout << "ready" << std::endl;

    // The commands come on a thread of their own that sleeps in its read: it wakes only for them.
    std::thread commands ([&transport]
    {
        std::string line;
        while (std::getline (std::cin, line) && line != "quit")
        {
            if (line == "play" || line == "stop")
                transport.play (line == "play");
            else
                std::cerr << "unknown command: " << line << "\n";
        }
        juce::MessageManager::callAsync ([] { juce::MessageManager::getInstance()->stopDispatchLoop(); });
    });
    juce::MessageManager::getInstance()->runDispatchLoop();
    commands.join();

    window.reset();
    if (editor != nullptr)
        plugin->editorBeingDeleted (editor.get());
    editor.reset();
    devices.removeAudioCallback (&transport);
    devices.closeAudioDevice();
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 3 || (argc == 4 && juce::String (argv[3]) != "--no-editor") || argc > 4)
    {
        std::cerr << "usage: vst3_load_host BUNDLE CHUNK [--no-editor]\n";
        return 2;
    }
    juce::ScopedJuceInitialiser_GUI gui;
    const auto here = juce::File::getCurrentWorkingDirectory();
    return run (here.getChildFile (argv[1]), here.getChildFile (argv[2]), argc == 3);
}
