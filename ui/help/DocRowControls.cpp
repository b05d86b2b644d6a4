// The slider and choice controls of the settings rows. They know nothing of settings: each holds
// its value, draws it and reports the user's changes.
#include "QuorNoteDocPane.h"

#include "ui/look/ColourTheme.h"

#include <cmath>

namespace quornote
{
namespace
{
// A null typeface is allowed and falls back to the default font at the same height, so the
// controls can draw before setTypeface has been called.
juce::Font controlFont (const juce::Typeface::Ptr& typeface, float height)
{
    if (typeface == nullptr)
        return juce::Font (height);
    return juce::Font (typeface).withHeight (height);
}

/** Nearest integer in single precision, exact halves to the even one. */
int roundHalfEven (float v)
{
    // std::nearbyint follows the current rounding mode, which by default gives 2 for 2.5 and 4 for
    // 3.5.
    return (int) std::nearbyint (v);
}
} // namespace

//============================================================================== Slider
QuorNoteDocPane::DocSliderControl::DocSliderControl()
{
    // Neither clicks nor tabbing move the keyboard focus here, so it stays with the component that
    // had it.
    setMouseClickGrabsKeyboardFocus (false);
    setWantsKeyboardFocus (false);
}

// The current value is clamped into the new range silently: onChange is not called, and the value
// is not moved onto the step grid until the next setValue.
void QuorNoteDocPane::DocSliderControl::setRange (int newMinimum, int newMaximum, int newStep)
{
    minimum = newMinimum;
    maximum = newMaximum;
    // A step below 1 becomes 1, so a wheel notch always has a distance to move.
    step = newStep < 2 ? 1 : newStep;
    value = juce::jlimit (minimum, juce::jmax (minimum, maximum), value);
    repaint();
}

// The default is kept as given, while setValue snaps. It must lie in the range and on the step
// grid, or the value after a reset will not equal it and the pill will not dim.
void QuorNoteDocPane::DocSliderControl::setDefaultValue (int newValue)
{
    defaultValue = newValue;
    repaint();
}

void QuorNoteDocPane::DocSliderControl::setSuffix (const juce::String& text)
{
    suffix = text;
    repaint();
}

void QuorNoteDocPane::DocSliderControl::setMarks (std::vector<int> values)
{
    marks = std::move (values);
    repaint();
}

void QuorNoteDocPane::DocSliderControl::setTypeface (juce::Typeface::Ptr face)
{
    typeface = std::move (face);
    repaint();
}

// Steps are counted from the minimum, not from zero. With minimum 50 and step 5, 62 becomes 64 -
// (14 % 5) = 60 and 63 becomes 65 - (15 % 5) = 65. Clamping first keeps the remainder from going
// negative.
int QuorNoteDocPane::DocSliderControl::snapped (int v) const
{
    const int top = juce::jmax (minimum, maximum);
    v = juce::jlimit (minimum, top, v);

    if (step > 1)
    {
        v = v + step / 2 - ((v + step / 2 - minimum) % step);
        // Rounding up can pass the top: with range 0 to 98 and step 5, 98 goes to 100 and is
        // brought back to 98, so the maximum stays reachable off the grid.
        v = juce::jlimit (minimum, top, v);
    }

    return v;
}

// The comparison comes after snapping, so a drag within one step neither repaints nor reports.
// Pass notify as false when showing a stored setting, otherwise onChange would write it straight
// back.
void QuorNoteDocPane::DocSliderControl::setValue (int newValue, bool notify)
{
    newValue = snapped (newValue);
    if (newValue == value)
        return;

    value = newValue;
    repaint();

    if (notify && onChange)
        onChange (value);
}

int QuorNoteDocPane::DocSliderControl::trackLength() const
{
    // The 186 pixels are the 10 before the track plus 176 for the value text and the reset pill.
    // The floor of 40 also keeps valueForX from dividing by zero in a narrow row.
    return juce::jmax (getWidth() - 186, 40);
}

int QuorNoteDocPane::DocSliderControl::xForValue (int v) const
{
    // A range of one value would divide by zero below, so the thumb rests at the track's left end.
    if (minimum == maximum)
        return 10;

    return 10 + roundHalfEven ((float) trackLength() * (float) (v - minimum) / (float) (maximum - minimum));
}

int QuorNoteDocPane::DocSliderControl::valueForX (int x) const
{
    // Positions beyond either end of the track give the minimum or the maximum, which lets a drag
    // run past them.
    const float fraction = juce::jlimit (0.0f, 1.0f, (float) (x - 10) / (float) trackLength());
    int offset = roundHalfEven ((float) (maximum - minimum) * fraction);

    if (step < 2)
        return minimum + offset;

    // The offset from the minimum is rounded to a step. With a 200 pixel track, range 50 to 150
    // and step 5, x = 64 gives 0.27, offset 27, then 29 - 4 = 25, so 75.
    offset = (offset + step / 2) - ((offset + step / 2) % step);
    return juce::jlimit (minimum, juce::jmax (minimum, maximum), minimum + offset);
}

// The left edge of 10 is repeated in xForValue, valueForX and the filled part in paint; change
// them together.
juce::Rectangle<int> QuorNoteDocPane::DocSliderControl::trackBounds() const     { return { 10, 17, trackLength(), 6 }; }
juce::Rectangle<int> QuorNoteDocPane::DocSliderControl::valueTextBounds() const { return { getWidth() - 164, 0, 56, 52 }; }
juce::Rectangle<int> QuorNoteDocPane::DocSliderControl::resetPillBounds() const { return { getWidth() - 96, 14, 96, 24 }; }

juce::Font QuorNoteDocPane::DocSliderControl::fontOfHeight (float height) const
{
    return controlFont (typeface, height);
}

void QuorNoteDocPane::DocSliderControl::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    // The wheel acts on the slider only after a press and until the pointer leaves, so scrolling
    // the page across a row does not change its setting.
    takesWheel = true;

    if (resetPillBounds().contains (p))
    {
        dragging = false;
        if (value == defaultValue)
            return;

        // Both callbacks run, in this order. As bindSliderRow sets them, onChange stores the
        // slider's default and onReset then stores the table's fallback, which therefore has the
        // last word.
        setValue (defaultValue, true);
        if (onReset)
            onReset();
        return;
    }

    // Only the height is tested, since valueForX clamps x. A press on the pill returned earlier
    // with dragging off, so moving on from it does not drag the thumb.
    dragging = p.y < 46;
    if (dragging)
        setValue (valueForX (p.x), true);
}

void QuorNoteDocPane::DocSliderControl::mouseDrag (const juce::MouseEvent& e)
{
    if (dragging)
        setValue (valueForX (e.getPosition().x), true);
}

void QuorNoteDocPane::DocSliderControl::mouseUp (const juce::MouseEvent&)
{
    dragging = false;
}

void QuorNoteDocPane::DocSliderControl::mouseExit (const juce::MouseEvent&)
{
    takesWheel = false;
}

void QuorNoteDocPane::DocSliderControl::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // The base class hands the event to the parent, which leaves Ctrl and wheel, and plain
    // scrolling, to the components around the slider.
    if (e.mods.isCtrlDown() || ! takesWheel)
    {
        Component::mouseWheelMove (e, wheel);
        return;
    }

    // Each event moves one step whatever its size; a purely sideways one changes nothing.
    if (wheel.deltaY != 0.0f)
        setValue (value + (wheel.deltaY > 0.0f ? step : -step), true);
}

juce::MouseCursor QuorNoteDocPane::DocSliderControl::getMouseCursor()
{
    return juce::MouseCursor::PointingHandCursor;
}

void QuorNoteDocPane::DocSliderControl::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const auto outline = findColour (QuorColourId::outline);
    const auto surface = findColour (QuorColourId::surface);

    g.setColour (surface.brighter (0.06f));
    g.fillRoundedRectangle (trackBounds().toFloat(), 3.0f);

    const int thumbX = xForValue (value);
    // At the minimum the thumb sits at 10 and the filled part would have no width.
    if (thumbX - 10 > 0)
    {
        g.setColour (atAlphaByte (findColour (QuorColourId::accent), 217));
        g.fillRoundedRectangle (10.0f, 17.0f, (float) (thumbX - 10), 6.0f, 3.0f);
    }

    const juce::Rectangle<float> thumb ((float) thumbX - 8.0f, 12.0f, 16.0f, 16.0f);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 242));
    g.fillEllipse (thumb);
    g.setColour (atAlphaByte (outline, 204));
    g.drawEllipse (thumb, 1.0f);

    g.setFont (fontOfHeight (10.0f));
    for (const int mark : marks)
    {
        const int x = xForValue (mark);
        g.setColour (atAlphaByte (outline, 166));
        g.fillRect (x, 29, 1, 5);
        g.setColour (findColour (QuorColourId::textDim));
        g.drawText (juce::String (mark), x - 20, 35, 40, 12, juce::Justification::centred, false);
    }

    g.setColour (findColour (QuorColourId::text));
    g.setFont (fontOfHeight (14.0f));
    g.drawText (juce::String (value) + suffix, valueTextBounds(), juce::Justification::centredRight, false);

    // The pill dims exactly when mouseDown would ignore a press on it.
    const bool atDefault = value == defaultValue;
    g.setColour (surface.brighter (atDefault ? 0.02f : 0.1f));
    g.fillRoundedRectangle (resetPillBounds().toFloat(), 12.0f);
    g.setColour (atAlphaByte (outline, atDefault ? 76 : 217));
    g.drawRoundedRectangle ((float) w - 95.5f, 14.5f, 95.0f, 23.0f, 12.0f, 1.0f);
    g.setFont (fontOfHeight (12.0f));
    g.drawText ("Reset to " + juce::String (defaultValue) + suffix, resetPillBounds(), juce::Justification::centred, false);
}

//============================================================================== Choice
QuorNoteDocPane::DocChoiceControl::DocChoiceControl()
{
    setMouseClickGrabsKeyboardFocus (false);
    setWantsKeyboardFocus (false);
}

void QuorNoteDocPane::DocChoiceControl::setOptions (std::vector<juce::String> labels, std::vector<DocSwatch> newSwatches)
{
    options = std::move (labels);
    swatches = std::move (newSwatches);

    // A shorter list sends an index past its end back to the first option, without calling
    // onChange.
    if (selectedIndex >= (int) options.size())
        selectedIndex = 0;

    repaint();
}

void QuorNoteDocPane::DocChoiceControl::setTypeface (juce::Typeface::Ptr face)
{
    typeface = std::move (face);
    repaint();
}

void QuorNoteDocPane::DocChoiceControl::setSelectedIndex (int index, bool notify)
{
    // The order of the two limits matters: an empty list gives -1, meaning no selection, while
    // with three options 7 becomes 2 and -4 becomes 0. Options must therefore be set before the
    // index, as ensureChoiceRow does by binding last.
    index = juce::jmin (juce::jmax (index, 0), (int) options.size() - 1);
    if (index == selectedIndex)
        return;

    selectedIndex = index;
    repaint();

    if (notify && onChange)
        onChange (selectedIndex);
}

int QuorNoteDocPane::DocChoiceControl::labelLeft() const
{
    // Swatches may be fewer than options, so the indent depends on the selected one. Three boxes
    // from 12 to 48 leave 11 pixels before the label at 59.
    return selectedIndex >= 0 && selectedIndex < (int) swatches.size() ? 59 : 12;
}

juce::PopupMenu QuorNoteDocPane::DocChoiceControl::buildMenu() const
{
    juce::PopupMenu menu;

    for (size_t i = 0; i < options.size(); ++i)
    {
        juce::PopupMenu::Item item (options[i]);
        // Item IDs start at 1 because a menu result of 0 means it was dismissed; applyMenuResult
        // takes the 1 off again.
        item.itemID = (int) i + 1;
        item.isTicked = (int) i == selectedIndex;
        if (i < swatches.size())
            item.colour = juce::Colour (swatches[i].colours[1]);
        menu.addItem (std::move (item));
    }

    return menu;
}

juce::PopupMenu::Options QuorNoteDocPane::DocChoiceControl::menuOptions()
{
    return juce::PopupMenu::Options()
        .withTargetComponent (this)
        .withTargetScreenArea (getScreenBounds())
        .withMinimumWidth (juce::jmax (getWidth(), 180));
}

void QuorNoteDocPane::DocChoiceControl::showChoiceMenu()
{
    if (options.empty())
        return;

    // The menu grows with the editor's zoom, which reaches the control through its parents.
    popupLnf.menuScale = juce::Component::getApproximateScaleFactorForComponent (this);

    auto menu = buildMenu();
    // The menu refers to this look and feel without copying it, so it must outlive the open menu.
    menu.setLookAndFeel (&popupLnf);
    // The call returns at once and the control may be deleted while the menu is open; the safe
    // pointer is then null and the result is dropped.
    menu.showMenuAsync (menuOptions(), [safe = juce::Component::SafePointer<DocChoiceControl> (this)] (int result)
    {
        if (safe != nullptr)
            safe->applyMenuResult (result);
    });
}

void QuorNoteDocPane::DocChoiceControl::applyMenuResult (int result)
{
    if (result <= 0)
        return;

    // Picking the option already ticked reports nothing, as setSelectedIndex returns early on an
    // equal index.
    setSelectedIndex (result - 1, true);
}

void QuorNoteDocPane::DocChoiceControl::mouseDown (const juce::MouseEvent&)
{
    showChoiceMenu();
}

juce::MouseCursor QuorNoteDocPane::DocChoiceControl::getMouseCursor()
{
    return juce::MouseCursor::PointingHandCursor;
}

void QuorNoteDocPane::DocChoiceControl::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    const int c = h / 2;
    const auto outline = findColour (QuorColourId::outline);

    g.setColour (findColour (QuorColourId::surface));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) w, (float) h, 6.0f);
    g.setColour (outline);
    g.drawRoundedRectangle (0.5f, 0.5f, (float) juce::jmax (w - 1, 0), (float) juce::jmax (h - 1, 0), 6.0f, 1.0f);

    // An empty list can still have index 0 after setOptions, so both conditions are needed before
    // options is indexed.
    if (options.empty() || selectedIndex < 0)
        return;

    const int left = labelLeft();
    // Any indent other than 12 means labelLeft found a swatch for this index, which keeps the
    // lookup below in range.
    if (left != 12)
    {
        const auto& swatch = swatches[(size_t) selectedIndex];
        for (int i = 0; i < 3; ++i)
        {
            const juce::Rectangle<float> box ((float) (12 + 13 * i), (float) (c - 9), 10.0f, 18.0f);
            g.setColour (juce::Colour (swatch.colours[(size_t) i]));
            g.fillRoundedRectangle (box, 2.0f);
            g.setColour (atAlphaByte (outline, 102));
            g.drawRoundedRectangle (box, 2.0f, 0.5f);
        }
    }

    g.setColour (findColour (QuorColourId::text));
    g.setFont (controlFont (typeface, 14.0f));
    // The 26 pixels kept free on the right hold the chevron, which spans w - 23 to w - 15; longer
    // labels end in an ellipsis.
    g.drawText (options[(size_t) selectedIndex], left, 0, w - left - 26, h, juce::Justification::centredLeft, true);

    juce::Path chevron;
    chevron.startNewSubPath ((float) (w - 23), (float) (c - 2));
    chevron.lineTo ((float) (w - 19), (float) (c + 3));
    chevron.lineTo ((float) (w - 15), (float) (c - 2));
    g.setColour (findColour (QuorColourId::textDim));
    g.strokePath (chevron, juce::PathStrokeType (1.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}
} // namespace quornote
