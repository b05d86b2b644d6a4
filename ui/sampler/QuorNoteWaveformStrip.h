// The never-shown model of the active sample on which the loop actions and the zero-crossing
// search run. Stand-in until the strip lands. Owned by QuorNoteEditor (two of them).
#pragma once

#include "ui/look/FontSet.h"

#include <cstdint>

class QuorNoteAudioProcessor;
class QuorNoteEditor;

class QuorNoteWaveformStrip : public juce::Component
{
public:
    QuorNoteWaveformStrip (QuorNoteAudioProcessor& p, QuorNoteEditor* owner) : processor (p), editor (owner) {}

    QuorNoteAudioProcessor& processor;
    QuorNoteEditor* editor;
    quornote::FontSet fonts;
    const float* sampleData = nullptr;
    std::int32_t numFrames = 0;
    std::int32_t numChannels = 1;

    void setFonts (const quornote::FontSet& f) { fonts = f; }
    std::int32_t getNumFrames() const          { return numFrames; }

    // The strip's own work; empty until the strip lands.
    void sampleChanged() {}
    void sampleEdited() {}
    std::int64_t findNearestZeroCrossing (std::int64_t frame) const { return frame; }
    void performAction (int /*code*/, std::int64_t /*frame*/) {}

private:
    JUCE_DECLARE_NON_COPYABLE (QuorNoteWaveformStrip)
};
