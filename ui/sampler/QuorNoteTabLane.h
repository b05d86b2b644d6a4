// The thin lane above the compact waveform editor that holds the instrument bar, inset from its
// sides and hidden when too narrow for it. Owned by QuorNoteEditor.
#pragma once

#include "QuorNoteInstrumentBar.h"
#include "ui/look/ColourTheme.h"

class QuorNoteTabLane : public juce::Component
{
public:
    QuorNoteTabLane()
    {
        setOpaque (true);
        addAndMakeVisible (bar);
    }

    QuorNoteInstrumentBar bar;

    void paint (juce::Graphics& g) override
    {
        g.fillAll (findColour (quornote::QuorColourId::surface));
        g.setColour (findColour (quornote::QuorColourId::outline));
        g.fillRect (0, getHeight() - 1, getWidth(), 1);
    }

    void resized() override
    {
        const int w = getWidth(), h = getHeight();
        const bool fits = w > 0 && h > 0 && std::max (0, w - 28) >= 96;
        bar.setVisible (fits);
        if (fits)
            bar.setBounds (14, (h - 31) / 2, w - 28, 30);
    }

private:
    JUCE_DECLARE_NON_COPYABLE (QuorNoteTabLane)
};
