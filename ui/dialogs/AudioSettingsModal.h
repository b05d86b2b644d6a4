// QuorStation's audio and MIDI device settings over the editor. Stand-in until the dialog
// lands: its constructor and close protocol. Owned by the editor's slot.
#pragma once

#include "ui/look/FontSet.h"
#include "ui/look/PlaceholderPainter.h"

namespace juce { class AudioDeviceManager; }

namespace quornote
{
class AudioSettingsModal : public PlaceholderModal
{
public:
    AudioSettingsModal (juce::AudioDeviceManager& manager, juce::Colour accentColour, const FontSet& f)
        : PlaceholderModal ("AudioSettingsModal"), deviceManager (manager), accent (accentColour), fonts (f) {}

    juce::AudioDeviceManager& deviceManager;
    juce::Colour accent;
    FontSet fonts;
};
} // namespace quornote
