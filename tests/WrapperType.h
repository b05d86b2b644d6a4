// Makes the processor (and everything that asks which deliverable runs) believe it runs as the
// standalone program or as a plug-in, for the lifetime of the object.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace testing_support
{
struct ScopedWrapperType
{
    explicit ScopedWrapperType (juce::AudioProcessor::WrapperType type)
        : previous (juce::PluginHostType::jucePlugInClientCurrentWrapperType)
    {
        juce::PluginHostType::jucePlugInClientCurrentWrapperType = type;
    }
    ~ScopedWrapperType() { juce::PluginHostType::jucePlugInClientCurrentWrapperType = previous; }

    juce::AudioProcessor::WrapperType previous;
};
} // namespace testing_support
