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

/** A gain's place on the 60-dB meter and volume scale: 0 at -60 dB and below (and for 0), 1 at
    0 dB and above. */
float gainToMeterFraction (float gain);

/** The gain at a place on that scale: 0 at 0 and below, 1 at 1 and above. */
float meterFractionToGain (float fraction);
} // namespace quornote
