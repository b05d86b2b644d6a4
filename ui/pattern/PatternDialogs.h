// The grid's own small windows: the value popups it shows in a call-out bubble when the editor
// raises no picker, and the readers of what the user types into its prompts. Used by the grid only.
#pragma once

#include "model/Song.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A decimal number as the standard string-to-long conversion reads it, saturating instead of overflowing. */
long long parseDecimalSaturating (const juce::String& text);

/** Every hexadecimal digit of the text in order, other characters skipped; the last eight digits as a
    signed 32-bit value; 0 for none. */
int parseHexPrompt (const juce::String& text);

namespace patternpopups
{
/** Closes the call-out bubble around a popup, if it sits in one. */
void dismissEnclosingCallOut (juce::Component& popup);

/** One slider and "Insert": tempo, fades, a plain value and the amount of an extended effect. */
class InsertPopup : public juce::Component
{
public:
    InsertPopup (const juce::String& title, const juce::String& valueLabel, int labelWidth, int boxWidth,
                 double minimum, double maximum, double step, double initial, std::function<void (int)> onInsert);
    void resized() override;
    void pressInsert();

    std::function<void (int)> onInsert;
    juce::Label titleLabel, valueLabel;
    juce::Slider slider;
    juce::TextButton insertButton { "Insert" };

private:
    int labelWidth;
};

class SetBpmPopup : public InsertPopup
{
public:
    SetBpmPopup (int initialTempo, std::function<void (int)> onInsert);
};

class GenericSliderPopup : public InsertPopup
{
public:
    GenericSliderPopup (const juce::String& title, const juce::String& valueLabel, double minimum, double maximum,
                        double step, double initial, std::function<void (int)> onInsert);
};

class FadePopup : public InsertPopup
{
public:
    FadePopup (bool fadeIn, int initialLines, std::function<void (int)> onInsert);
};

class PitchSlidePopup : public juce::Component
{
public:
    PitchSlidePopup (int fromNote, int toNote, int lines,
                     std::function<void (std::uint8_t from, std::uint8_t to, int lines)> onInsert);
    void resized() override;
    void pressInsert();

    std::function<void (std::uint8_t, std::uint8_t, int)> onInsert;
    juce::Label titleLabel, fromLabel, toLabel, lengthLabel;
    juce::ComboBox fromBox, toBox;
    juce::Slider lengthSlider;
    juce::TextButton insertButton { "Insert" };
};

/** Sets a track's default volume live: every change of the slider goes to onChange (0..127),
    whose owner writes it into the song. */
class VolumePopup : public juce::Component
{
public:
    VolumePopup (const core::Song& song, int track, std::function<void (int volume)> onChange);
    void resized() override;

    const core::Song& song;
    int track;
    std::function<void (int volume)> onChange;
    juce::Label label;
    juce::Slider slider;
    juce::TextButton muteButton { "Mute" }, fullButton { "Full" };
};

/** Reads and writes pan as "L 25", "C", "R 50". */
class PanSlider : public juce::Slider
{
public:
    juce::String getTextFromValue (double value) override;
    double getValueFromText (const juce::String& text) override;
};

/** Sets a track's pan live: every change of the slider goes to onChange (0..1), whose owner
    writes it into the song. */
class PanPopup : public juce::Component
{
public:
    PanPopup (const core::Song& song, int track, std::function<void (float pan)> onChange);
    void resized() override;

    const core::Song& song;
    int track;
    std::function<void (float pan)> onChange;
    juce::Label label;
    PanSlider slider;
    juce::TextButton centreButton { "Center" };
};
} // namespace patternpopups
