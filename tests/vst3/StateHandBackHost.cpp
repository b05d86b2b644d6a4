// A host's round of a project with the real plug-in: it loads the bundle, hands it a state chunk
// as a DAW opening a project does, then asks for the state back twice, as saving the project twice
// does. Prints how long each step took and the process's peak resident memory, for the measures
// and for the host test, which runs it under an address-space limit to see that it lives.
// Usage: vst3_state_host BUNDLE CHUNK [--address-limit-mb N]
//   Prints "restore_ms R", "first_ms F", "second_ms S", "peak_MB P" and "handed back: <bytes>
//   bytes, song <yes|no>" (whether the last chunk carries a song); exit 0 when the plug-in lived.
#include <juce_audio_processors/juce_audio_processors.h>

#include <fstream>
#include <iostream>
#include <string>
#include <sys/resource.h>

namespace
{
double peakResidentMegabytes()
{
    std::ifstream status ("/proc/self/status");
    std::string line;
    while (std::getline (status, line))
        if (line.rfind ("VmHWM:", 0) == 0)
            return std::stod (line.substr (6)) / 1024.0;
    return 0.0;
}

/** The plug-in's own chunk inside the state the host keeps for its VST3 component. */
juce::MemoryBlock asHostState (const juce::MemoryBlock& chunk)
{
    juce::XmlElement state ("VST3PluginState");
    state.createNewChildElement ("IComponent")->addTextElement (chunk.toBase64Encoding());
    juce::MemoryBlock hostState;
    juce::AudioProcessor::copyXmlToBinary (state, hostState);
    return hostState;
}

/** Whether the host's state holds a plug-in chunk that carries a song. */
bool carriesSong (const juce::MemoryBlock& hostState)
{
    const auto state = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    const auto* component = state != nullptr ? state->getChildByName ("IComponent") : nullptr;
    juce::MemoryBlock chunk;
    if (component == nullptr || ! chunk.fromBase64Encoding (component->getAllSubText()))
        return false;
    const auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
    return xml != nullptr && xml->getStringAttribute ("quorBlob").length() > 100;
}

double nowMs() { return juce::Time::getMillisecondCounterHiRes(); }
} // namespace

int main (int argc, char** argv)
{
    if (argc != 3 && ! (argc == 5 && std::string (argv[3]) == "--address-limit-mb"))
    {
        std::cerr << "usage: vst3_state_host BUNDLE CHUNK [--address-limit-mb N]\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI gui;
    const auto here = juce::File::getCurrentWorkingDirectory();
    juce::MemoryBlock chunk;
    if (! here.getChildFile (argv[2]).loadFileAsData (chunk))
    {
        std::cerr << "cannot read " << argv[2] << "\n";
        return 2;
    }
    const auto hostState = asHostState (chunk);
    chunk.reset();

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, here.getChildFile (argv[1]).getFullPathName());
    juce::String error;
    std::unique_ptr<juce::AudioPluginInstance> plugin (types.size() == 1 ? format.createInstanceFromDescription (*types[0], 44100.0, 512, error)
                                                                         : nullptr);
    if (plugin == nullptr)
    {
        std::cerr << "the plug-in does not load: " << error << "\n";
        return 2;
    }
    plugin->setPlayConfigDetails (0, 2, 44100.0, 512);
    plugin->prepareToPlay (44100.0, 512);

    // The limit holds from here on: what the plug-in asks for while it restores and hands back.
    if (argc == 5)
    {
        const auto bytes = (rlim_t) std::stoll (argv[4]) << 20;
        const rlimit limit { bytes, bytes };
        if (setrlimit (RLIMIT_AS, &limit) != 0)
        {
            std::cerr << "the address limit could not be set\n";
            return 2;
        }
    }

    auto t = nowMs();
    plugin->setStateInformation (hostState.getData(), (int) hostState.getSize());
    std::cout << "restore_ms " << (nowMs() - t) << std::endl;

    juce::MemoryBlock first, second;
    t = nowMs();
    plugin->getStateInformation (first);
    std::cout << "first_ms " << (nowMs() - t) << std::endl;
    t = nowMs();
    plugin->getStateInformation (second);
    std::cout << "second_ms " << (nowMs() - t) << std::endl;
    std::cout << "peak_MB " << peakResidentMegabytes() << std::endl;
    std::cout << "handed back: " << second.getSize() << " bytes, song " << (carriesSong (second) ? "yes" : "no") << std::endl;

    plugin->releaseResources();
    plugin.reset();
    return 0;
}
