#include "core/QuorNoteAudioProcessor.h"

QuorNoteAudioProcessor::QuorNoteAudioProcessor()
    : AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
}

QuorNoteAudioProcessor::~QuorNoteAudioProcessor() = default;

bool QuorNoteAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    if (layouts.inputBuses.size() > 0 && ! layouts.getMainInputChannelSet().isDisabled())
        return false;

    const auto out = layouts.getMainOutputChannelSet();
    return out == juce::AudioChannelSet::mono() || out == juce::AudioChannelSet::stereo();
}

void QuorNoteAudioProcessor::prepareToPlay (double, int) {}
void QuorNoteAudioProcessor::releaseResources() {}

void QuorNoteAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    buffer.clear();
}

juce::AudioProcessorEditor* QuorNoteAudioProcessor::createEditor() { return nullptr; }
bool QuorNoteAudioProcessor::hasEditor() const { return false; }

const juce::String QuorNoteAudioProcessor::getName() const { return "QuorNote"; }
bool QuorNoteAudioProcessor::acceptsMidi() const { return true; }
bool QuorNoteAudioProcessor::producesMidi() const { return false; }
bool QuorNoteAudioProcessor::isMidiEffect() const { return false; }
double QuorNoteAudioProcessor::getTailLengthSeconds() const { return 0.0; }

int QuorNoteAudioProcessor::getNumPrograms() { return 1; }
int QuorNoteAudioProcessor::getCurrentProgram() { return 0; }
void QuorNoteAudioProcessor::setCurrentProgram (int) {}
const juce::String QuorNoteAudioProcessor::getProgramName (int) { return {}; }
void QuorNoteAudioProcessor::changeProgramName (int, const juce::String&) {}

void QuorNoteAudioProcessor::getStateInformation (juce::MemoryBlock&) {}
void QuorNoteAudioProcessor::setStateInformation (const void*, int) {}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new QuorNoteAudioProcessor();
}
