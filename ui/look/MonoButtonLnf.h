// Sets the chrome bar's button texts in a face of the monospace family; backgrounds and text
// drawing stay the framework's. Owned by the chrome bar.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quornote
{
class MonoButtonLnf : public juce::LookAndFeel_V4
{
public:
    MonoButtonLnf() = default;
    ~MonoButtonLnf() override = default;

    /** With a face: min (0.65 h, 15); without: the default face at min (0.6 h, 16). */
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;

    juce::Typeface::Ptr typeface;
};

/** The master gain as text: "MUTED" at 0 or below, "0.0 dB" at 1 or above, else one decimal. */
juce::String formatMasterGain (float gain);
} // namespace quornote
