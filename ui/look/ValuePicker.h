// The small floating editor of one integer value: title, large readout, fader, preset chips and
// "OK". Opened inside a call-out box that owns it; reports live changes and one final value.
#pragma once

#include "FontSet.h"
#include "PremiumFaderLnf.h"

#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>
#include <vector>

namespace quornote
{
class ValuePicker : public juce::Component
{
public:
    enum DisplayMode { decimalWithHex = 0, pan = 1, decimalWithDefault = 2 };

    struct Chip
    {
        juce::String label;
        int value = 0;
        bool isClear = false;
    };

    class ChipButton : public juce::Button
    {
    public:
        explicit ChipButton (const juce::String& label) : juce::Button (label) {}
        void paintButton (juce::Graphics&, bool highlighted, bool down) override;

        juce::Colour colour { 0xFFFFA500 };
        const FontSet* fonts = nullptr;
        bool primary = false;
    };

    ValuePicker (juce::String title, juce::String subtitle, int value, int minimum, int maximum, int defaultValue,
                 juce::Colour accentColour, FontSet fonts, int horizontal, int displayMode, std::vector<Chip> chips,
                 std::function<void (int)> onChange, bool dbScale, bool logScale);
    ~ValuePicker() override;

    std::function<void()> onDismiss;        // last, always (unless abandoned)
    std::function<void (int)> onCommit;     // the final value, unless cancelled or cleared
    std::function<void()> onClear;          // instead of onCommit after a clear chip

    /** The component the callbacks reach into (the editor). Once it is gone the picker's
        destruction commits nothing and calls nothing. */
    void setOwner (juce::Component* owner);

    /** Closing as part of the owner's own destruction: commit nothing, call nothing. */
    void abandon() noexcept                   { abandoned = true; }

    /** Lets the user type the value in digits: the readout shows what Return, OK or closing will
        set, the typed number held within the range (the line below says so when it was held),
        and Backspace takes a digit back; any other change of the value drops what was typed.
        Off unless asked. */
    void setTakesTypedValue (bool takes)      { takesTypedValue = takes; }
    /** Keeps every value the picker sets within lowest..highest, a span of its range that something
        else bounds (a loop point the other point bounds): the fader spans the whole range but stops
        there, and a number typed past it is held there and said so, as one past the range is. The
        value the picker holds now stays within, so that Return alone changes nothing. */
    void holdWithin (int lowest, int highest);
    /** The digits typed and not yet set; empty when none. */
    const juce::String& getTypedDigits() const noexcept    { return typedDigits; }

    /** The line under the title; the loop-point pickers rewrite it as the value moves. */
    void setSubtitle (const juce::String& text)   { subtitle = text; repaint(); }

    void nudge (int delta);
    /** Posts the dismiss command to the call-out box the picker is in, if any. */
    void close();
    /** Returns to the value the picker opened with (reported through onChange) and closes without
        a commit: what Escape does, wherever the keys are inside the picker's call-out box. */
    void cancel();

    int getValue() const noexcept             { return value; }
    const juce::String& getValueText() const noexcept      { return valueText; }
    /** The line under the readout as painted (with " hex" or the default). */
    juce::String getSecondaryLine() const;
    int getBigStep() const noexcept           { return juce::jmax (2, (maximum - minimum) / 16); }
    juce::Slider& getFader() noexcept         { return fader; }
    ChipButton& getChip (int index)           { return *chips[(size_t) index]; }
    int getNumChips() const noexcept          { return (int) chips.size(); }
    ChipButton& getOkButton() noexcept        { return *okButton; }
    juce::Rectangle<int> getValueArea() const { return { 11, 68, juce::jmax (0, getWidth() - 22), 39 }; }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    juce::MouseCursor getMouseCursor() override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;
    void parentHierarchyChanged() override;
    void lookAndFeelChanged() override        { refreshFaderColours(); }

    /** "0.0 dB" at the maximum, "-inf dB" at 0 or with no range. */
    static juce::String formatDecibels (int value, int maximum);
    static juce::String toPaddedHex (int value);

private:
    /** Hears the keys aimed at the call-out box itself (the box holds the focus when nothing in
        the picker does): the box would close on Escape and commit. */
    struct BoxKeys : public juce::KeyListener
    {
        explicit BoxKeys (ValuePicker& p) : picker (p) {}
        bool keyPressed (const juce::KeyPress&, juce::Component*) override;
        ValuePicker& picker;
    };

    void updateValueText();
    /** Sets the typed digits as the value (limited to the range), if any were typed. */
    void takeTypedValue();
    bool typeDigit (const juce::KeyPress&);
    /** The typed number held within the range: what taking it sets. */
    int getTypedValue() const;
    /** What the readout shows: the typed number held within the range while digits are typed, else
        the value. Steps and drags count from it. */
    int getShownValue() const;
    int held (int v) const noexcept           { return juce::jlimit (heldLowest, heldHighest, v); }
    void showTypedValue();
    static constexpr int maximumTypedDigits = 9;
    void refreshFaderColours();
    void faderValueChanged();
    void setFaderValue (int v);

    bool dragging = false;
    int dragStartValue = 0;
    int dragStartX = 0;
    int initialValue = 0;
    bool cancelled = false;
    bool clearRequested = false;
    bool abandoned = false;
    bool ownerWatched = false;
    juce::Component::SafePointer<juce::Component> owner;
    juce::String title, subtitle;
    int value, minimum, maximum, defaultValue;
    int heldLowest, heldHighest;   // the span holdWithin keeps values in; the range when not held
    juce::Colour accentColour;
    FontSet fonts;
    int horizontal;
    int displayMode;
    std::function<void (int)> onChange;
    bool dbScale, logScale;
    juce::String valueText, secondaryText;
    bool takesTypedValue = false;
    juce::String typedDigits;
    std::unique_ptr<PremiumFaderLnf> faderLnf;
    juce::Slider fader;
    std::vector<std::unique_ptr<ChipButton>> chips;
    std::unique_ptr<ChipButton> okButton;
    BoxKeys boxKeys { *this };
    juce::Component::SafePointer<juce::Component> listenedBox;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ValuePicker)
};
} // namespace quornote
