// Sounds notes played outside the audio path (computer keys, on-screen keys, previews) and ends
// them again. Stand-in until the auditioner lands: it keeps its note flags but plays nothing.
// Owned by QuorNoteEditor.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <juce_events/juce_events.h>

class QuorNoteAudioProcessor;

class QuorNoteAuditioner : public juce::Timer
{
public:
    QuorNoteAuditioner (QuorNoteAudioProcessor& p, std::function<int()> resolver)
        : processor (p), resolveInstrument (std::move (resolver))
    {
        keySlots.fill (-1);
    }

    ~QuorNoteAuditioner() override { stopTimer(); }

    std::function<void (int, bool)> onNoteStateChanged;
    QuorNoteAudioProcessor& processor;
    std::function<int()> resolveInstrument;
    std::array<std::int16_t, 256> keySlots {};
    std::array<bool, 128> notesOn {};

    void noteOn (int note, bool /*flag*/)
    {
        if (note < 0 || note > 127 || ! resolveInstrument || resolveInstrument() < 0 || notesOn[(size_t) note])
            return;
        notesOn[(size_t) note] = true;
        if (onNoteStateChanged)
            onNoteStateChanged (note, true);
    }

    void noteOff (int note)
    {
        if (note < 0 || note > 127 || ! notesOn[(size_t) note])
            return;
        notesOn[(size_t) note] = false;
        if (onNoteStateChanged)
            onNoteStateChanged (note, false);
    }

    void noteOnForKey (int /*keyCode*/, int /*note*/) {}

    void timerCallback() override {}

private:
    JUCE_DECLARE_NON_COPYABLE (QuorNoteAuditioner)
};
