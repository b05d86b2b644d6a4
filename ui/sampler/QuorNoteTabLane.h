// The thin lane above the compact waveform editor that holds the instrument bar. Owned by
// QuorNoteEditor.
#pragma once

#include "QuorNoteInstrumentBar.h"

class QuorNoteTabLane : public juce::Component
{
public:
    QuorNoteTabLane()
    {
        setOpaque (true);
        addAndMakeVisible (bar);
    }

    QuorNoteInstrumentBar bar;

    void paint (juce::Graphics& g) override { g.fillAll (findColour (quornote::QuorColourId::background)); }
    void resized() override                 { bar.setBounds (getLocalBounds()); }

private:
    JUCE_DECLARE_NON_COPYABLE (QuorNoteTabLane)
};
