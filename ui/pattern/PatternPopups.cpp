// The grid's value popups shown in a call-out bubble, and the readers of prompt text.
#include "ui/pattern/PatternDialogs.h"
#include "ui/pattern/GridText.h"

#include <cmath>

// Reads hexadecimal prompt text and builds the small forms shown in a call-out bubble. The insert
// popups and the pitch slide keep their values to themselves until the Insert button is pressed,
// then hand them to a callback and dismiss the bubble around them. The volume and pan popups work
// live instead: a change of their slider goes straight to the callback, after a check that the
// track is still valid. Starting values are set without notification, so opening a popup does not
// report a change.
int parseHexPrompt (const juce::String& text)
{
    std::uint32_t value = 0;
    for (auto c : text)
    {
        // Characters that are not hex digits give -1 and are skipped, so "0x1F" takes 0, 1 and F
        // and reads as 31. Text without a hex digit gives 0, the same as a typed zero.
        const int digit = juce::CharacterFunctions::getHexDigitValue (c);
        if (digit >= 0)
            value = (value << 4) | (std::uint32_t) digit;   // older digits fall off the top after eight
    }
    // Eight digits with the top bit set come back negative: "FFFFFFFF" gives -1. Callers that need
    // a range must apply it themselves.
    return (int) value;
}

namespace patternpopups
{
namespace
{
juce::Font titleFont() { return juce::Font (14.0f, juce::Font::bold); }

void setUpLabel (juce::Label& label, const juce::String& text, juce::Justification justification, juce::Font font)
{
    label.setText (text, juce::dontSendNotification);
    label.setJustificationType (justification);
    label.setFont (font);
}

/** A signed decimal integer after leading white space; 0 when there are no digits. */
int readInteger (const juce::String& text)
{
    // The clamp happens in long long, before the narrowing cast, so "99999999999" reads as
    // 2147483647 instead of whatever its low 32 bits hold.
    return (int) juce::jlimit ((long long) std::numeric_limits<int>::min(), (long long) std::numeric_limits<int>::max(),
                               parseDecimalSaturating (text));
}
} // namespace

void dismissEnclosingCallOut (juce::Component& popup)
{
    // The search climbs through the parents, so the popup need not be the box's direct child.
    // Outside a call-out box this does nothing.
    if (auto* box = popup.findParentComponentOfClass<juce::CallOutBox>())
        box->dismiss();
}

//============================================================================== Insert popups
InsertPopup::InsertPopup (const juce::String& title, const juce::String& label, int labelWidthIn, int boxWidth,
                          double minimum, double maximum, double step, double initial, std::function<void (int)> insert)
    : onInsert (std::move (insert)), labelWidth (labelWidthIn)
{
    setUpLabel (titleLabel, title, juce::Justification::centred, titleFont());
    setUpLabel (valueLabel, label, juce::Justification::centredRight, juce::Font (14.0f));
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, boxWidth, 22);
    // The range has to be set before the value, because a slider clamps a new value to the range
    // it has at that moment. In the other order a tempo of 125 would be cut to the default maximum
    // of 10.
    slider.setRange (minimum, maximum, step);
    slider.setValue (initial, juce::dontSendNotification);
    insertButton.onClick = [this] { pressInsert(); };

    // The element type is spelled out because the pointers have different types and a plain braced
    // list could not deduce a common one.
    for (auto* c : std::initializer_list<juce::Component*> { &titleLabel, &valueLabel, &slider, &insertButton })
        addAndMakeVisible (c);
}

void InsertPopup::resized()
{
    auto area = getLocalBounds().reduced (10);
    titleLabel.setBounds (area.removeFromTop (20));
    area.removeFromTop (8);
    auto row = area.removeFromTop (28);
    valueLabel.setBounds (row.removeFromLeft (labelWidth));
    row.removeFromLeft (4);
    slider.setBounds (row);
    area.removeFromTop (10);
    // The strips add up to 94 pixels, 114 with both margins, which fits the 130 pixel height the
    // derived popups choose. Taller rows need a larger setSize there.
    insertButton.setBounds (area.removeFromTop (28).withSizeKeepingCentre (100, 26));
}

void InsertPopup::pressInsert()
{
    // The callback runs before the bubble is dismissed, while the slider is still there to be
    // read. An empty callback is allowed; the button then only closes the bubble.
    if (onInsert)
        onInsert (juce::roundToInt (slider.getValue()));
    dismissEnclosingCallOut (*this);
}

SetBpmPopup::SetBpmPopup (int initialTempo, std::function<void (int)> insert)
    : InsertPopup ("Set Tempo (Fxx)", "BPM:", 60, 50, 20.0, 255.0, 1.0, initialTempo, std::move (insert))
{
    // Setting the size triggers resized(), so it comes after the base constructor has configured
    // and added the children.
    setSize (320, 130);
}

GenericSliderPopup::GenericSliderPopup (const juce::String& title, const juce::String& label, double minimum, double maximum,
                                        double step, double initial, std::function<void (int)> insert)
    : InsertPopup (title, label, 120, 60, minimum, maximum, step, initial, std::move (insert))
{
    setSize (340, 130);
}

FadePopup::FadePopup (bool fadeIn, int initialLines, std::function<void (int)> insert)
    : InsertPopup (fadeIn ? "Fade In" : "Fade Out", "Length (lines):", 110, 50, 2.0, 64.0, 1.0, initialLines, std::move (insert))
{
    setSize (320, 130);
}

//============================================================================== Pitch slide
PitchSlidePopup::PitchSlidePopup (int fromNote, int toNote, int lines,
                                  std::function<void (std::uint8_t, std::uint8_t, int)> insert)
    : onInsert (std::move (insert))
{
    setUpLabel (titleLabel, "Pitch Slide", juce::Justification::centred, titleFont());
    setUpLabel (fromLabel, "From:", juce::Justification::centredRight, juce::Font (14.0f));
    setUpLabel (toLabel, "To:", juce::Justification::centredRight, juce::Font (14.0f));
    setUpLabel (lengthLabel, "Length (lines):", juce::Justification::centredRight, juce::Font (14.0f));

    // Item ids are the note number plus one, because a combo box uses id 0 for "nothing selected".
    // Note 60 therefore has id 61, and pressInsert takes the one off again.
    for (auto* box : { &fromBox, &toBox })
        for (int n = 0; n < 120; ++n)
            box->addItem (formatNoteName (n), n + 1);
    // Clamping keeps the id within 1 to 120, so each box starts with a real selection even for a
    // note outside the list.
    fromBox.setSelectedId (juce::jlimit (0, 119, fromNote) + 1, juce::dontSendNotification);
    toBox.setSelectedId (juce::jlimit (0, 119, toNote) + 1, juce::dontSendNotification);

    lengthSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    lengthSlider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 50, 22);
    // The minimum of 2 matches makePitchSlidePreset, which returns no patch for shorter lengths.
    lengthSlider.setRange (2.0, 64.0, 1.0);
    lengthSlider.setValue (lines, juce::dontSendNotification);
    insertButton.onClick = [this] { pressInsert(); };

    for (auto* c : std::initializer_list<juce::Component*> { &titleLabel, &fromLabel, &toLabel, &lengthLabel, &fromBox, &toBox,
                                                             &lengthSlider, &insertButton })
        addAndMakeVisible (c);
    setSize (360, 170);
}

void PitchSlidePopup::resized()
{
    auto area = getLocalBounds().reduced (10);
    titleLabel.setBounds (area.removeFromTop (20));
    area.removeFromTop (6);
    auto row = area.removeFromTop (28);
    fromLabel.setBounds (row.removeFromLeft (60));
    row.removeFromLeft (4);
    fromBox.setBounds (row.removeFromLeft (80));
    row.removeFromLeft (12);
    toLabel.setBounds (row.removeFromLeft (40));
    row.removeFromLeft (4);
    toBox.setBounds (row.removeFromLeft (80));
    area.removeFromTop (6);
    row = area.removeFromTop (28);
    lengthLabel.setBounds (row.removeFromLeft (110));
    row.removeFromLeft (4);
    lengthSlider.setBounds (row);
    area.removeFromTop (8);
    insertButton.setBounds (area.removeFromTop (28).withSizeKeepingCentre (100, 26));
}

void PitchSlidePopup::pressInsert()
{
    // Ids 1 to 120 become notes 0 to 119 and fit a byte. An empty selection would give 0 - 1,
    // which wraps to 255, so the selection made in the constructor matters.
    if (onInsert)
        onInsert ((std::uint8_t) (fromBox.getSelectedId() - 1), (std::uint8_t) (toBox.getSelectedId() - 1),
                  juce::roundToInt (lengthSlider.getValue()));
    dismissEnclosingCallOut (*this);
}

//============================================================================== Track volume and pan
VolumePopup::VolumePopup (const core::Song& s, int t, std::function<void (int)> change)
    : song (s), track (t), onChange (std::move (change))
{
    setUpLabel (label, "Volume", juce::Justification::centred, juce::Font (13.0f));
    slider.setSliderStyle (juce::Slider::LinearVertical);
    slider.setTextBoxStyle (juce::Slider::TextBoxAbove, false, 60, 22);
    slider.setRange (0.0, 127.0, 1.0);
    slider.setDoubleClickReturnValue (true, 127.0);
    // For an invalid track the slider stays at 0, and the check in onValueChange keeps its
    // movements from being reported.
    if (song.isValidTrack (track))
        slider.setValue (song.tracks[(size_t) track].defaultVolume, juce::dontSendNotification);
    slider.onValueChange = [this]
    {
        if (! song.isValidTrack (track))
            return;
        if (onChange)
            onChange (juce::jlimit (0, 127, juce::roundToInt (slider.getValue())));
    };
    // The synchronous notification sends the button through the same onValueChange path as a drag.
    // Pressing it when the slider is already at 0 changes nothing, so no callback follows.
    muteButton.onClick = [this] { slider.setValue (0.0, juce::sendNotificationSync); };
    fullButton.onClick = [this] { slider.setValue (127.0, juce::sendNotificationSync); };

    for (auto* c : std::initializer_list<juce::Component*> { &label, &slider, &muteButton, &fullButton })
        addAndMakeVisible (c);
    setSize (140, 240);
}

void VolumePopup::resized()
{
    auto area = getLocalBounds().reduced (8);
    label.setBounds (area.removeFromTop (18));
    auto buttons = area.removeFromBottom (26);
    muteButton.setBounds (buttons.removeFromLeft (56));
    buttons.removeFromLeft (8);
    fullButton.setBounds (buttons.removeFromLeft (56));
    area.removeFromTop (4);
    area.removeFromBottom (4);
    // Only the vertical extent comes from the remaining area; the sides are set from the full
    // width, giving a 120 pixel slider in a 140 pixel popup.
    slider.setBounds (10, area.getY(), getWidth() - 20, area.getHeight());
}

juce::String PanSlider::getTextFromValue (double value)
{
    // Rounding comes first, so the sign test and the printed number agree: -20 shows as "L 20", 0
    // as "C" and 35 as "R 35".
    const int r = juce::roundToInt (value);
    if (r == 0)
        return "C";
    return r < 0 ? "L " + juce::String (-r) : "R " + juce::String (r);
}

double PanSlider::getValueFromText (const juce::String& text)
{
    // This reverses getTextFromValue and also takes plain signed numbers. "L 20" loses its letter,
    // " 20" reads as 20, and the sign is flipped to -20; "-20" gives the same result. Text without
    // digits ends up at 0, the centre.
    const auto t = text.trim();
    if (t.equalsIgnoreCase ("C"))
        return 0.0;
    if (t.startsWithIgnoreCase ("L"))
        return -(double) readInteger (t.substring (1));
    if (t.startsWithIgnoreCase ("R"))
        return (double) readInteger (t.substring (1));
    return (double) readInteger (t);
}

PanPopup::PanPopup (const core::Song& s, int t, std::function<void (float)> change)
    : song (s), track (t), onChange (std::move (change))
{
    setUpLabel (label, "Pan", juce::Justification::centred, juce::Font (13.0f));
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 50, 22);
    slider.setRange (-50.0, 50.0, 1.0);
    slider.setDoubleClickReturnValue (true, 0.0);
    // A pan of 0 to 1 is shown as -50 to 50: 0.25 becomes (0.25 - 0.5) * 100 = -25. The callback
    // below applies the inverse, -25 / 100 + 0.5 = 0.25, so the two formulas must change together.
    if (song.isValidTrack (track))
        slider.setValue (std::nearbyint ((song.tracks[(size_t) track].pan - 0.5f) * 100.0f), juce::dontSendNotification);
    slider.onValueChange = [this]
    {
        if (! song.isValidTrack (track))
            return;
        if (onChange)
            onChange (juce::jlimit (0.0f, 1.0f, (float) slider.getValue() / 100.0f + 0.5f));
    };
    centreButton.onClick = [this] { slider.setValue (0.0, juce::sendNotificationSync); };

    for (auto* c : std::initializer_list<juce::Component*> { &label, &slider, &centreButton })
        addAndMakeVisible (c);
    setSize (280, 80);
}

void PanPopup::resized()
{
    auto area = getLocalBounds().reduced (8);
    label.setBounds (area.removeFromTop (18));
    centreButton.setBounds (area.removeFromBottom (26).withSizeKeepingCentre (80, 24));
    area.removeFromTop (2);
    area.removeFromBottom (2);
    slider.setBounds (area);
}
} // namespace patternpopups
