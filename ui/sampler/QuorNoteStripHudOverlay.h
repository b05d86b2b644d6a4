// A click-through overlay over a waveform strip; the editor keeps both of its overlays hidden.
// Owned by QuorNoteEditor.
#pragma once

#include "QuorNoteWaveformStrip.h"

class QuorNoteStripHudOverlay : public juce::Component
{
public:
    explicit QuorNoteStripHudOverlay (QuorNoteWaveformStrip& s) : strip (s)
    {
        setInterceptsMouseClicks (false, false);
    }

    QuorNoteWaveformStrip& strip;

private:
    JUCE_DECLARE_NON_COPYABLE (QuorNoteStripHudOverlay)
};
