/*
 * Edits one integer through a fader, chips, digit keys, step keys and drags on the readout. Steps,
 * drags, chips and typed numbers go through setFaderValue(), which moves the fader; its change
 * callback, faderValueChanged(), is where the value is updated after construction and passed to
 * onChange. Typed digits are a pending state: readout and thumb show them, but the value stays as
 * it was until takeTypedValue() sets them or another change drops them. Closing only asks the
 * call-out box to dismiss; the outcome is reported from the destructor, which reads the flags set
 * before it: cancelled, cleared, abandoned or owner gone.
 */
#include "ValuePicker.h"
#include "ColourTheme.h"
#include "DrawingHelpers.h"
#include "FocusCycle.h"
#include "QuorLookAndFeel.h"
#include "QuorModalShell.h"

#include <cmath>

namespace quornote
{
// The bounds may arrive in either order and are sorted here, so minimum <= maximum holds from now
// on, and the initial value is limited to them. The default is stored as given and may lie outside
// the range.
ValuePicker::ValuePicker (juce::String titleToUse, juce::String subtitleToUse, int initial, int minimumValue, int maximumValue,
                          int defaultToUse, juce::Colour accent, FontSet fontsToUse, int horizontalFlag, int mode,
                          std::vector<Chip> chipList, std::function<void (int)> changeCallback, bool useDbScale, bool useLogScale)
    : title (std::move (titleToUse)), subtitle (std::move (subtitleToUse)),
      value (juce::jlimit (juce::jmin (minimumValue, maximumValue), juce::jmax (minimumValue, maximumValue), initial)),
      minimum (juce::jmin (minimumValue, maximumValue)), maximum (juce::jmax (minimumValue, maximumValue)),
      defaultValue (defaultToUse), heldLowest (minimum), heldHighest (maximum), accentColour (accent), fonts (std::move (fontsToUse)),
      horizontal (horizontalFlag), displayMode (mode), onChange (std::move (changeCallback)),
      dbScale (useDbScale), logScale (useLogScale)
{
    // Taken after limiting, so Escape and Ctrl+Z return to a value the range allows, not to the
    // raw argument.
    initialValue = value;
    setOpaque (false);
    setWantsKeyboardFocus (true);

    faderLnf = makePremiumFaderLnf();
    fader.setSliderStyle (horizontal == 1 ? juce::Slider::LinearHorizontal : juce::Slider::LinearVertical);
    fader.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    if (minimum < maximum)
        fader.setRange ((double) minimum, (double) maximum, 1.0);
    else
        fader.setRange ((double) minimum, (double) minimum + 1.0, 1.0);   // a slider needs a span; the value stays put

    if (minimum < maximum)
    {
        const double span = (double) (maximum - minimum);
        double centre = 0.0;
        // The value to put at the middle of the fader. On the dB scale it is the one 12 dB below
        // the maximum, about a quarter of it (127 gives 31.9); on the log scale it is the
        // geometric mean (20 to 20000 gives about 632).
        if (dbScale)
            centre = maximum * std::pow (10.0, -0.6);
        else if (logScale)
            centre = std::sqrt ((double) minimum * (double) maximum);

        // The slider raises the proportion (value - minimum) / span to the skew, so this exponent
        // makes the centre come out at 0.5. A centre on or outside the bounds would give a useless
        // logarithm, so the fader stays linear then, as with a log scale from 0.
        if ((dbScale || logScale) && centre > minimum && centre < maximum)
            fader.setSkewFactor (std::log (0.5) / std::log ((centre - minimum) / span), false);
    }

    // Set silently and before onValueChange is attached, so opening the picker reports no change.
    fader.setValue ((double) value, juce::dontSendNotification);
    fader.setDoubleClickReturnValue (true, (double) defaultValue);
    fader.setMouseClickGrabsKeyboardFocus (false);
    fader.setLookAndFeel (faderLnf.get());
    fader.onValueChange = [this] { faderValueChanged(); };
    addAndMakeVisible (fader);

    for (const auto& chip : chipList)
    {
        auto button = std::make_unique<ChipButton> (chip.label);
        button->colour = accentColour;
        button->fonts = &fonts;
        button->setMouseClickGrabsKeyboardFocus (false);
        // The chip is captured by value because chipList ends with the constructor, while the
        // button lives on.
        button->onClick = [this, chip]
        {
            if (chip.isClear)
            {
                // Raised before close(), since the destructor reads it to choose onClear over
                // onCommit. The value itself is left alone.
                clearRequested = true;
                close();
            }
            else
            {
                setFaderValue (chip.value);
            }
        };
        addAndMakeVisible (*button);
        chips.push_back (std::move (button));
    }

    okButton = std::make_unique<ChipButton> ("OK");
    okButton->colour = accentColour;
    okButton->fonts = &fonts;
    okButton->primary = true;
    okButton->setMouseClickGrabsKeyboardFocus (false);
    okButton->onClick = [this]
    {
        takeTypedValue();
        close();
    };
    addAndMakeVisible (*okButton);

    updateValueText();
    refreshFaderColours();
    // Comes last because setSize() runs resized(), which dereferences okButton and lays out the
    // chips.
    setSize (horizontal == 1 ? 224 : 130, horizontal == 1 ? 244 : 300);
}

ValuePicker::~ValuePicker()
{
    // The box can outlive the picker and holds a bare pointer to boxKeys, which is about to go. If
    // the box went first, the safe pointer is null and there is nothing to remove.
    if (auto* box = listenedBox.getComponent())
        box->removeKeyListener (&boxKeys);
    fader.setLookAndFeel (nullptr);

    // Closed by the owner's own destruction (the plug-in window going away): the callbacks would
    // reach into a component that no longer exists.
    const bool ownerGone = abandoned || (ownerWatched && owner == nullptr);

    if (! ownerGone)
    {
        if (! cancelled)
        {
            // Digits still pending are set first, so closing by a click outside commits what the
            // readout showed. onChange hears that number before onCommit does.
            takeTypedValue();
            // A clear chip with no onClear assigned falls through to an ordinary commit of the
            // value.
            if (clearRequested && onClear)
                onClear();
            else if (onCommit)
                onCommit (value);
        }

        if (onDismiss)
            onDismiss();
    }

    okButton.reset();
    chips.clear();
}

void ValuePicker::setOwner (juce::Component* ownerComponent)
{
    owner = ownerComponent;
    // Remembers that an owner was given at all: a null owner pointer alone can't tell "never set"
    // from "deleted since", and only the latter silences the callbacks.
    ownerWatched = ownerComponent != nullptr;
}

void ValuePicker::holdWithin (int lowest, int highest)
{
    // The span is widened to include the present value: with 50 held in a range of 0 to 1000,
    // asking for 100..400 keeps 50..400. This also guarantees heldLowest <= heldHighest, which
    // held() relies on, even if the arguments come in the wrong order.
    heldLowest = juce::jlimit (minimum, maximum, juce::jmin (lowest, value));
    heldHighest = juce::jlimit (minimum, maximum, juce::jmax (highest, value));
    showTypedValue();
}

void ValuePicker::setFaderValue (int v)
{
    // Digits are cleared before the fader moves, so faderValueChanged() finds none. With value 64
    // and "100" typed, the thumb already stands at 100; it goes silently back to 64, then to 100,
    // and onChange gets 100. The second call is synchronous, so value is up to date on return.
    const bool wasTyping = typedDigits.isNotEmpty();
    typedDigits.clear();
    // The thumb stood at the typed number: from the value again, so that setting it is a change.
    fader.setValue ((double) value, juce::dontSendNotification);
    fader.setValue ((double) held (v), juce::sendNotificationSync);
    if (wasTyping)
    {
        // The readout showed the digits, and an unchanged value repaints nothing of its own.
        updateValueText();
        repaint();
    }
}

void ValuePicker::takeTypedValue()
{
    if (typedDigits.isNotEmpty())
        setFaderValue (getTypedValue());
}

// Returns true when the key was used up. Shift is let through, but Ctrl, Alt and Command
// combinations are left to the shortcuts in keyPressed().
bool ValuePicker::typeDigit (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    if (! takesTypedValue || mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown())
        return false;

    const auto ch = key.getTextCharacter();
    // With no digits pending Backspace isn't consumed here. Removing the last digit brings the
    // readout and thumb back to the unchanged value.
    if (key.getKeyCode() == juce::KeyPress::backspaceKey && typedDigits.isNotEmpty())
    {
        typedDigits = typedDigits.dropLastCharacters (1);
        showTypedValue();
        return true;
    }
    if (ch < '0' || ch > '9')
        return false;

    // Every digit is taken, so that what the user typed is what the readout reads against the
    // range: a number too large is held at the maximum, not cut to fewer digits. Nine digits
    // are past every range a picker has and still a whole number.
    if (typedDigits == "0")
        typedDigits.clear();
    // Nine digits reach at most 999999999, which fits an int. A tenth is swallowed without being
    // added, so it can't trigger anything else.
    if (typedDigits.length() < maximumTypedDigits)
        typedDigits << juce::String::charToString (ch);
    showTypedValue();
    return true;
}

int ValuePicker::getTypedValue() const
{
    return held (typedDigits.getIntValue());
}

int ValuePicker::getShownValue() const
{
    return typedDigits.isNotEmpty() ? getTypedValue() : value;
}

void ValuePicker::showTypedValue()
{
    // The readout shows what Return sets: the typed number held within the range. The thumb
    // stands there too, so that a turn of the wheel on the fader counts from it.
    if (typedDigits.isEmpty())
        updateValueText();
    else
        valueText = juce::String (getTypedValue());
    fader.setValue ((double) getShownValue(), juce::dontSendNotification);
    repaint();
}

void ValuePicker::nudge (int delta)
{
    // A step after typed digits counts from the number they show, not from the value before them.
    if (delta == 0)
        return;
    setFaderValue (getShownValue() + delta);
}

void ValuePicker::close()
{
    if (auto* box = findOpenCallOutBox (this))
        box->dismiss();
}

void ValuePicker::cancel()
{
    // The fader goes back first so that onChange undoes the live changes; the cancelled flag then
    // keeps the destructor from committing. Pending digits are dropped on the way.
    setFaderValue (initialValue);
    cancelled = true;
    close();
}

void ValuePicker::parentHierarchyChanged()
{
    // The colours are looked up through the parents, so a new parent can change them.
    refreshFaderColours();

    auto* box = findOpenCallOutBox (this);
    // Called for a change anywhere up the hierarchy; when the box is still the same one, the
    // listener must not be moved.
    if (box == listenedBox.getComponent())
        return;
    if (auto* old = listenedBox.getComponent())
        old->removeKeyListener (&boxKeys);
    listenedBox = box;
    if (box != nullptr)
        box->addKeyListener (&boxKeys);
}

bool ValuePicker::BoxKeys::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // Every Escape that reaches the box closes the picker as a cancel: the picker's own plain
    // Escape never gets here, and the box would dismiss on any other and so commit.
    if (key.getKeyCode() != juce::KeyPress::escapeKey)
        return false;
    // Key listeners are asked before the component's own keyPressed(), so returning true keeps the
    // box from handling this Escape itself.
    picker.cancel();
    return true;
}

void ValuePicker::faderValueChanged()
{
    // The fader moved by the pointer: what was typed gives way.
    if (typedDigits.isNotEmpty())
    {
        typedDigits.clear();
        updateValueText();
        repaint();
    }

    // The thumb stops where a held span ends, as it does at the end of the range.
    const int newValue = held (juce::roundToInt (fader.getValue()));
    if (! juce::approximatelyEqual (fader.getValue(), (double) newValue))
        fader.setValue ((double) newValue, juce::dontSendNotification);
    if (newValue == value)
        return;

    // Stored before onChange runs, so a callback that asks getValue() or getValueText() gets the
    // new state.
    value = newValue;
    updateValueText();
    repaint();
    if (onChange)
        onChange (value);
}

juce::String ValuePicker::toPaddedHex (int v)
{
    // At least two digits: 10 gives "0a", 4096 gives "1000". The unsigned cast turns a negative
    // value into its eight-digit two's complement form.
    return juce::String::toHexString ((juce::uint32) v).paddedLeft ('0', 2);
}

juce::String ValuePicker::formatDecibels (int v, int maxValue)
{
    // The logarithm has no finite result at zero, and a ratio needs a positive maximum. Otherwise
    // 10 of 100 gives "-20.0 dB".
    if (v <= 0 || maxValue <= 0)
        return "-inf dB";
    return juce::String (20.0 * std::log10 ((double) v / (double) maxValue), 1) + " dB";
}

void ValuePicker::updateValueText()
{
    // The dB scale overrides the display mode. Its secondary text already carries the word "hex",
    // which getSecondaryLine() adds itself in the plain hex mode.
    if (dbScale)
    {
        valueText = formatDecibels (value, maximum);
        secondaryText = juce::String (value) + " / " + toPaddedHex (value) + " hex";
        return;
    }

    switch (displayMode)
    {
        case pan:
            valueText = value == 0 ? juce::String ("C") : (value < 0 ? "L " + juce::String (-value) : "R " + juce::String (value));
            secondaryText = {};
            break;
        case decimalWithDefault:
            valueText = juce::String (value);
            // Left empty on purpose for getSecondaryLine(), which shows the default in its place.
            secondaryText = {};
            break;
        default:
            valueText = juce::String (value);
            secondaryText = toPaddedHex (value);
            break;
    }
}

juce::String ValuePicker::getSecondaryLine() const
{
    // A typed number past the range says so, and what the readout holds it at.
    if (typedDigits.isNotEmpty())
    {
        const int typed = typedDigits.getIntValue();
        // With a maximum of 127 and "300" typed, the readout shows 127 and this line reads "typed
        // 300, max 127".
        if (typed > heldHighest)
            return "typed " + typedDigits + ", max " + juce::String (heldHighest);
        if (typed < heldLowest)
            return "typed " + typedDigits + ", min " + juce::String (heldLowest);
    }

    if (secondaryText.isNotEmpty())
        return (! dbScale && displayMode == decimalWithHex) ? secondaryText + " hex" : secondaryText;

    if (! dbScale && displayMode == decimalWithDefault && minimum <= defaultValue && defaultValue <= maximum)
        return "default " + juce::String (defaultValue);

    return {};
}

void ValuePicker::refreshFaderColours()
{
    if (faderLnf == nullptr)
        return;

    faderLnf->accentColour = accentColour;
    faderLnf->grooveColour = findColour (QuorColourId::background, true);
    faderLnf->grooveEdgeColour = findColour (QuorColourId::outline, true);
    faderLnf->thumbColour = lightenTowardsWhite (findColour (QuorColourId::surface, true), 5.0f / 7.0f);
    faderLnf->labelColour = findColour (QuorColourId::textDim, true);
    faderLnf->defaultValue = defaultValue;
    faderLnf->minimum = minimum;
    faderLnf->maximum = maximum;
    faderLnf->centreOrigin = displayMode == pan;
    faderLnf->decibelMarks = dbScale;
    repaint();
}

//==============================================================================
void ValuePicker::resized()
{
    const int iw = juce::jmax (0, getWidth() - 22), ih = juce::jmax (0, getHeight() - 22);
    const int top = 11, bottom = 11 + ih;

    // These 96 pixels are the sum of the rows paint() draws: 20 + 34 + 3 + 26 + 13. getValueArea()
    // starts at 68 and is 39 high for the same reason, so the three must change together.
    const int header = juce::jmin (96, ih);
    int y = top + header;
    y = juce::jmin (bottom, y + 8);

    // OK and the chip row are stacked up from the bottom and the fader gets what is left: at 130 x
    // 300 it runs from 115 for 104 pixels. The chip row's space is kept even with no chips.
    const int okHeight = juce::jmin (30, bottom - y);
    const int okY = bottom - okHeight;
    const int chipGapBelow = juce::jmin (6, okY - y);
    const int chipRowBottom = okY - chipGapBelow;
    const int chipHeight = juce::jmin (26, chipRowBottom - y);
    const int chipY = chipRowBottom - chipHeight;
    const int faderGap = juce::jmin (8, chipY - y);
    const int faderHeight = juce::jmax (0, chipY - faderGap - y);

    fader.setBounds (11, y, iw, faderHeight);
    okButton->setBounds (11, okY, iw, okHeight);

    const int n = (int) chips.size();
    if (n > 0)
    {
        const int chipWidth = (iw - 6 * n + 6) / n;
        int x = 11, remaining = iw;
        for (int i = 0; i < n; ++i)
        {
            // The last chip takes the remainder of the division. Three chips in 202 pixels are 63,
            // 63 and 64 wide with gaps of 6, so the row ends flush with the OK button.
            if (i == n - 1)
            {
                chips[(size_t) i]->setBounds (x, chipY, juce::jmax (0, remaining), chipHeight);
                break;
            }
            const int w = juce::jmax (0, juce::jmin (remaining, chipWidth));
            const int gap = juce::jmax (0, juce::jmin (remaining - w, 6));
            chips[(size_t) i]->setBounds (x, chipY, w, chipHeight);
            x += w + gap;
            remaining -= w + gap;
        }
    }
}

void ValuePicker::paint (juce::Graphics& g)
{
    const int w = juce::jmax (0, getWidth() - 22), h = juce::jmax (0, getHeight() - 22);
    int remaining = h;
    int y = 11;
    // Hands out height from the top until none is left, so in a picker too small the lower rows
    // shrink to nothing first.
    auto take = [&remaining] (int wanted) { const int got = juce::jlimit (0, juce::jmax (0, remaining), wanted); remaining -= got; return got; };

    const int t = take (20);
    g.setColour (accentColour);
    g.fillRoundedRectangle (11.0f, 13.0f, 3.0f, (float) juce::jmax (0, t - 4), 1.5f);

    auto titleFont = makeUiFont (fonts.bold, 17.0f);
    titleFont.setExtraKerningFactor (0.06f);
    g.setFont (titleFont);
    const int inset = juce::jmin (w, 8);
    g.drawFittedText (title, juce::Rectangle<int> (11 + inset, 11, w - inset, t), juce::Justification::centredLeft, 1, 0.6f);
    y += t;

    const int subtitleHeight = take (34);
    g.setColour (findColour (QuorColourId::textDim));
    g.setFont (makeUiFont (fonts.regular, 12.5f));
    g.drawFittedText (subtitle, juce::Rectangle<int> (11, y, w, subtitleHeight), juce::Justification::topLeft, 2, 0.7f);
    y += subtitleHeight;
    y += take (3);

    const int readoutHeight = take (26);
    g.setColour (displayMode == decimalWithDefault && ! dbScale ? accentColour : findColour (QuorColourId::text));
    g.setFont (makeUiFont (fonts.bold, 25.0f));
    g.drawText (valueText, juce::Rectangle<int> (11, y, w, readoutHeight), juce::Justification::centred, false);
    y += readoutHeight;

    const int lineHeight = take (13);
    const auto line = getSecondaryLine();
    if (line.isNotEmpty())
    {
        g.setColour (secondaryText.isNotEmpty() ? accentColour : findColour (QuorColourId::textDim));
        g.setFont (makeUiFont (fonts.medium, 12.5f));
        g.drawText (line, juce::Rectangle<int> (11, y, w, lineHeight), juce::Justification::centred, false);
    }
}

//==============================================================================
void ValuePicker::mouseDown (const juce::MouseEvent& e)
{
    if (getValueArea().contains (e.getPosition()))
    {
        dragging = true;
        // Starting from the shown value lets a drag continue from typed digits.
        dragStartValue = getShownValue();
        dragStartX = e.x;
    }
}

void ValuePicker::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging)
        return;

    const double perStep = e.mods.isShiftDown() ? 10.0 : 3.0;
    // Computed from the start of the drag, not the last event, so rounding doesn't add up: 30
    // pixels are 10 steps, or 3 with Shift. Pressing Shift midway rescales the whole distance.
    setFaderValue (dragStartValue + juce::roundToInt ((e.x - dragStartX) / perStep));
}

void ValuePicker::mouseUp (const juce::MouseEvent&)
{
    dragging = false;
}

void ValuePicker::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (getValueArea().contains (e.getPosition()))
        setFaderValue (defaultValue);
}

juce::MouseCursor ValuePicker::getMouseCursor()
{
    return getValueArea().contains (getMouseXYRelative()) ? juce::MouseCursor::LeftRightResizeCursor
                                                          : juce::MouseCursor::ParentCursor;
}

bool ValuePicker::keyPressed (const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    const auto mods = key.getModifiers();
    const bool plain = hasNoModifier (key);
    const auto ch = key.getTextCharacter();
    const int big = getBigStep();

    // The order matters: Tab comes first, then digits, so that a typed digit or a Backspace that
    // removes one never reaches the shortcuts below.
    if (code == juce::KeyPress::tabKey)
        return cycleKeyboardFocus (*this, ! mods.isShiftDown());

    if (typeDigit (key))
        return true;

    if (plain && (code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey))   { nudge (1); return true; }
    // Matched by character, not by plain key, because '+' needs Shift on many layouts. Shift also
    // selects the big step: 7 in a range of 0 to 127.
    if (ch == '+' || ch == '=')                                                           { nudge (mods.isShiftDown() ? big : 1); return true; }
    if (plain && (code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey))  { nudge (-1); return true; }
    if (ch == '-' || ch == '_')                                                           { nudge (mods.isShiftDown() ? -big : -1); return true; }
    if (plain && code == juce::KeyPress::pageUpKey)                                       { nudge (big); return true; }
    if (plain && code == juce::KeyPress::pageDownKey)                                     { nudge (-big); return true; }
    // Home and End go to the ends of the held span, which can be narrower than the fader's range.
    if (plain && code == juce::KeyPress::homeKey)                                         { setFaderValue (heldLowest); return true; }
    if (plain && code == juce::KeyPress::endKey)                                          { setFaderValue (heldHighest); return true; }

    if (plain && code == juce::KeyPress::escapeKey)
    {
        cancel();
        return true;
    }

    if (plain && code == juce::KeyPress::returnKey)
    {
        takeTypedValue();
        close();
        return true;
    }

    if (mods.isCtrlDown())
    {
        const auto upper = juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) code);
        if (upper == 'Z' && ! mods.isShiftDown())
        {
            // Unlike cancel(), this leaves the picker open and the cancelled flag down, so closing
            // afterwards commits the initial value.
            setFaderValue (initialValue);
            return true;
        }
    }

    return false;
}

//==============================================================================
void ValuePicker::ChipButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const float wp = (float) juce::jmax (0, getWidth() - 2), hp = (float) juce::jmax (0, getHeight() - 2);
    const auto area = juce::Rectangle<float> (1.0f, 1.0f, wp, hp);

    if (primary)
    {
        g.setColour (colour.withAlpha (down ? 0.95f : (highlighted ? 0.85f : 0.7f)));
        g.fillRoundedRectangle (area, 6.0f);
        g.setColour (colour);
        g.drawRoundedRectangle (1.5f, 1.5f, wp - 1.0f, hp - 1.0f, 6.0f, 1.2f);
        if (fonts != nullptr)
            g.setFont (makeUiFont (fonts->medium, 15.0f));
        // Dark text on a bright accent, white on a dim one, so the label stays readable whatever
        // colour the caller passes.
        g.setColour (perceivedBrightness (colour) > 0.55f ? juce::Colour (0xFF101010) : juce::Colours::white);
    }
    else
    {
        if (down)             g.setColour (colour.withAlpha (0.55f));
        else if (highlighted) g.setColour (colour.withAlpha (0.32f));
        else                  g.setColour (lightenTowardsWhite (findColour (QuorColourId::surface, true), 50.0f / 59.0f));
        g.fillRoundedRectangle (area, 6.0f);
        g.setColour (highlighted || down ? colour : colour.withAlpha ((juce::uint8) 115));
        g.drawRoundedRectangle (area, 6.0f, 1.0f);
        if (fonts != nullptr)
            g.setFont (makeUiFont (fonts->regular, 12.5f));
        g.setColour (findColour (QuorColourId::text, true));
    }

    g.drawText (getButtonText(), getLocalBounds(), juce::Justification::centred, false);

    if (hasKeyboardFocus (false))
        if (auto* quor = dynamic_cast<QuorLookAndFeel*> (&getLookAndFeel()))
            drawThemeOutline (*quor, g, area, 6.0f, primary ? 1 : 0);
}
} // namespace quornote
