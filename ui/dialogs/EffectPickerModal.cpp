// The effect picker's layout, readout, keys and painting.
#include "EffectPickerModal.h"

#include "DialogCard.h"
#include "ui/look/ColourTheme.h"
#include "ui/look/QuorModalShell.h"
#include "ui/pattern/EffectVocabulary.h"

namespace quornote
{
namespace
{
// A ComboBox reports 0 when nothing is selected, so ids start at 1: "None" takes 1 and effect code
// c takes c + 2. Code 0 therefore has id 2, and getSelectedCode reverses the sum.
constexpr int noneId = 1;
constexpr int multiRetriggerCode = 22;

/** Takes the next `nominal` pixels of the column, or what is left of them. */
juce::Rectangle<int> takeRow (juce::Rectangle<int>& column, int nominal)
{
    return column.removeFromTop (juce::jmin (column.getHeight(), nominal));
}

juce::String hexByte (int value)
{
    // The mask keeps the low byte, and the padding keeps two digits: 10 gives "0A", 128 gives
    // "80".
    return juce::String::toHexString (value & 0xFF).paddedLeft ('0', 2).toUpperCase();
}

/** The thumb lifted five sevenths of the way from the surface colour to white. */
juce::Colour lightened (juce::Colour c)
{
    // Five sevenths of a channel's distance to white remain: 0 becomes 255 - 182 = 73, while 255
    // stays 255. The sum is done in int, so (255 - v) * 5 cannot overflow a byte. Alpha is passed
    // through unchanged.
    const auto lift = [] (juce::uint8 v) { return (juce::uint8) (255 - (255 - v) * 5 / 7); };
    return juce::Colour (lift (c.getRed()), lift (c.getGreen()), lift (c.getBlue()), c.getAlpha());
}
} // namespace

// A pure function of size and mode, called by getCardBounds, resized and paint, so labels,
// controls and the card agree without a stored layout. At full height the rows use the content
// exactly: 256 - 40 = 216 = 26 + 12 + 30 + 12 + 46 + 44 + 12 + 34. Nibble mode adds a gap of 12
// and a row of 46, hence 314. Change a row and the card height has to change with it.
EffectPickerLayout computeEffectPickerLayout (int width, int height, bool nibbleMode)
{
    EffectPickerLayout layout;
    const int cardWidth = juce::jmax (0, juce::jmin (width - 32, 470));
    const int cardHeight = juce::jmax (0, juce::jmin (height - 32, nibbleMode ? 314 : 256));
    layout.card = { width / 2 - cardWidth / 2, height / 2 - cardHeight / 2, cardWidth, cardHeight };

    layout.content = { layout.card.getX() + 20, layout.card.getY() + 20, juce::jmax (0, cardWidth - 40),
                       juce::jmax (0, cardHeight - 40) };
    auto column = layout.content;
    layout.title = takeRow (column, 26);
    takeRow (column, 12);
    layout.effectRow = takeRow (column, 30);
    takeRow (column, 12);
    layout.parameterRow = takeRow (column, 46);
    if (nibbleMode)
    {
        takeRow (column, 12);
        layout.secondParameterRow = takeRow (column, 46);
    }
    // The band's 44 px include the 6 px gap above the text, which leaves 38 px for the
    // description.
    auto band = takeRow (column, 44);
    takeRow (band, 6);
    layout.description = band;
    takeRow (column, 12);
    layout.buttonRow = takeRow (column, 34);
    layout.labelWidth = juce::jmin (layout.content.getWidth(), 70);
    return layout;
}

// A single value returns early, so the special wording for multiRetriggerCode applies in nibble
// mode alone. There, parameter 0x41 gives hi 4 and lo 1: the volume label for 4, then "every 1
// line" and "   0x41".
juce::String effectReadoutText (bool nibbleMode, int effectCode, int parameter)
{
    const auto hex = "   0x" + hexByte (parameter);
    if (! nibbleMode)
        return juce::String (parameter) + hex;

    const int hi = (parameter >> 4) & 15, lo = parameter & 15;
    if (effectCode == multiRetriggerCode)
        return "vol: " + retriggerVolumeLabel (hi) + "   every " + juce::String (lo) + (lo == 1 ? " line" : " lines") + hex;
    return "x:" + juce::String (hi) + "  y:" + juce::String (lo) + hex;
}

//==============================================================================
EffectPickerModal::EffectPickerModal (std::vector<EffectDescriptor> list, int currentCode, int currentParam,
                                      juce::Colour accentColour, const FontSet& f,
                                      std::function<void (int, int)> applyHandler)
    : descriptors (std::move (list)), accent (accentColour), fonts (f), onApply (std::move (applyHandler))
{
    setWantsKeyboardFocus (true);
    // A click on a child leaves the keyboard focus where it is, so Return and Escape keep reaching
    // keyPressed here instead of being used by the combo box or a fader. The casts give the braced
    // list one element type, which the loop needs to deduce it.
    for (juce::Component* child : { static_cast<juce::Component*> (&effectBox), static_cast<juce::Component*> (&valueFader),
                                    static_cast<juce::Component*> (&hiNibbleFader), static_cast<juce::Component*> (&loNibbleFader),
                                    static_cast<juce::Component*> (&applyButton), static_cast<juce::Component*> (&cancelButton) })
        child->setMouseClickGrabsKeyboardFocus (false);

    effectBox.addItem ("(None - clear effect)", noneId);
    // Code -2 would become id 0, which ComboBox reserves for "nothing selected", and an item needs
    // a text; both kinds of entry are left out of the list.
    for (const auto& d : descriptors)
        if (d.label.isNotEmpty() && d.code != -2)
            effectBox.addItem (d.label, d.code + 2);
    // A code that is not in the list matches no item, so getSelectedId then reports 0 and
    // getSelectedCode -2. apply relies on that to leave the cell alone.
    effectBox.setSelectedId (currentCode < 0 ? noneId : currentCode + 2, juce::dontSendNotification);
    effectBox.onChange = [this] { updateForSelection(); };
    addAndMakeVisible (effectBox);

    // Clamped to a byte before a fader sees it. The look has to exist before the setupFader calls,
    // because they hand its pointer to the faders.
    parameter = juce::jlimit (0, 255, currentParam);
    faderLook = makePremiumFaderLnf();
    setupFader (valueFader, 255);
    setupFader (hiNibbleFader, 15);
    setupFader (loNibbleFader, 15);

    valueReadout.setJustificationType (juce::Justification::centredRight);
    valueReadout.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (valueReadout);

    applyButton.onClick = [this] { apply(); };
    cancelButton.onClick = [this] { close(); };
    addAndMakeVisible (applyButton);
    addAndMakeVisible (cancelButton);

    // Runs last because it reads the box and sets the faders, their look and the readout, which
    // the lines above have prepared.
    updateForSelection();
}

EffectPickerModal::~EffectPickerModal()
{
    // The faders hold a plain pointer to faderLook. Detaching them here, while both still exist,
    // means the order in which the members are destroyed does not matter.
    for (auto* fader : { &valueFader, &hiNibbleFader, &loNibbleFader })
        fader->setLookAndFeel (nullptr);
}

void EffectPickerModal::setupFader (juce::Slider& fader, int maximum)
{
    fader.setSliderStyle (juce::Slider::LinearHorizontal);
    fader.setRange (0.0, (double) maximum, 1.0);
    fader.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    fader.setLookAndFeel (faderLook.get());
    // Set after setRange, so giving a fader its first range cannot call updateValueText while the
    // constructor is still building the dialog.
    fader.onValueChange = [this] { updateValueText(); };
    addAndMakeVisible (fader);
}

// The first descriptor with the code wins. The pointer leads into the descriptors vector and stops
// being valid if that vector is changed.
const EffectDescriptor* EffectPickerModal::findDescriptor (int code) const
{
    for (const auto& d : descriptors)
        if (d.code == code)
            return &d;
    return nullptr;
}

int EffectPickerModal::getSelectedCode() const
{
    const int id = effectBox.getSelectedId();
    return id == noneId ? -1 : id - 2;
}

// Brings the controls in line with the selected effect. It has three outcomes: no fader for a
// negative code, two nibble faders for a descriptor with splitNibbles, and one fader otherwise.
// The current parameter is carried over to the new effect, limited to the range that effect
// allows.
void EffectPickerModal::updateForSelection()
{
    const int code = getSelectedCode();
    const auto* found = code >= 0 ? findDescriptor (code) : nullptr;

    nibbleMode = false;
    hiNibbleLabel.clear();
    loNibbleLabel.clear();
    if (code < 0)
    {
        description = "Clears the effect columns in the target cell(s).";
    }
    else if (found != nullptr && found->splitNibbles)
    {
        nibbleMode = true;
        description = found->helpText;
        hiNibbleLabel = found->highNibbleLabel;
        loNibbleLabel = found->lowNibbleLabel;
        // One look serves the three faders, so its range has to follow the mode in use.
        faderLook->minimum = 0;
        faderLook->maximum = 15;
        faderLook->defaultValue = 0;
        // Set silently: a notification from the first fader would run updateValueText, which
        // rebuilds parameter from both faders. With parameter 0x3A and the low fader still at 0,
        // parameter would become 0x30 before the next line could read its low nibble.
        hiNibbleFader.setValue ((parameter >> 4) & 15, juce::dontSendNotification);
        loNibbleFader.setValue (parameter & 15, juce::dontSendNotification);
    }
    else
    {
        // A code without a descriptor still gets a usable fader over the full byte, 0 to 255, with
        // an empty description.
        description = found != nullptr ? found->helpText : juce::String();
        const int minimum = found != nullptr ? found->minValue : 0;
        const int maximum = found != nullptr ? found->maxValue : 255;
        const int marker = found != nullptr ? found->markValue : 0;
        // jmax keeps the range from running backwards when a descriptor's maximum is below its
        // minimum. The range is set before the value, since a slider limits a value to the range
        // it has at that moment.
        valueFader.setRange ((double) minimum, (double) juce::jmax (minimum, maximum), 1.0);
        valueFader.setValue (juce::jlimit (minimum, juce::jmax (minimum, maximum), parameter), juce::dontSendNotification);
        faderLook->minimum = minimum;
        faderLook->maximum = maximum;
        faderLook->defaultValue = marker;
    }

    const bool single = code >= 0 && ! nibbleMode;
    valueFader.setVisible (single);
    valueFader.setEnabled (single);
    hiNibbleFader.setVisible (nibbleMode);
    hiNibbleFader.setEnabled (nibbleMode);
    loNibbleFader.setVisible (nibbleMode);
    loNibbleFader.setEnabled (nibbleMode);
    valueReadout.setVisible (code >= 0);

    // Reads the faders back, so a parameter that was out of range is stored limited: 200 on an
    // effect that ends at 64 becomes 64, and stays 64 when a wider effect is chosen next. The
    // layout then has to be redone because nibbleMode changes the card's height and the fader
    // rows.
    updateValueText();
    resized();
    repaint();
}

void EffectPickerModal::updateValueText()
{
    // Ids 0 (nothing selected) and 1 ("None") have no value to show. Returning here leaves
    // parameter as it was, so going through "None" and on to another effect keeps the value.
    if (effectBox.getSelectedId() < 2)
    {
        valueReadout.setText ({}, juce::dontSendNotification);
        return;
    }

    if (nibbleMode)
    {
        const int hi = (int) hiNibbleFader.getValue(), lo = (int) loNibbleFader.getValue();
        // Packs the two faders into one byte: hi 3 and lo 10 give 48 + 10 = 58, or 0x3A.
        parameter = ((hi & 15) << 4) | (lo & 15);
    }
    else
    {
        parameter = (int) valueFader.getValue();
    }
    valueReadout.setText (effectReadoutText (nibbleMode, getSelectedCode(), parameter), juce::dontSendNotification);
}

void EffectPickerModal::apply()
{
    if (closed)
        return;

    const int code = getSelectedCode();
    // A cell holding an effect the list does not offer opens with nothing selected; applying
    // that keeps the cell's effect rather than clearing it.
    if (code != -2 && onApply)
        onApply (code, code < 0 ? 0 : parameter);
    close();
}

void EffectPickerModal::close()
{
    closeModalOnce (*this, closed, onClose);
}

juce::Rectangle<int> EffectPickerModal::getCardBounds() const
{
    return computeEffectPickerLayout (getWidth(), getHeight(), nibbleMode).card;
}

//============================================================================== input
void EffectPickerModal::mouseDown (const juce::MouseEvent& e)
{
    scaffold.closeOnPressOutside (e);
}

bool EffectPickerModal::keyPressed (const juce::KeyPress& key)
{
    return scaffold.keyPressed (key, [this] { apply(); });
}

//============================================================================== layout and looks
void EffectPickerModal::parentSizeChanged()
{
    scaffold.parentSizeChanged();
}

// findColour looks through the parents, and in the constructor there are none yet. The colours are
// therefore fetched here, when the dialog is added to a parent, and again if it is moved to
// another.
void EffectPickerModal::parentHierarchyChanged()
{
    const auto effectColour = findColour (QuorColourId::effectText);
    valueReadout.setColour (juce::Label::textColourId, effectColour);
    faderLook->accentColour = effectColour;
    faderLook->grooveColour = findColour (QuorColourId::background);
    faderLook->grooveEdgeColour = findColour (QuorColourId::outline);
    faderLook->thumbColour = lightened (findColour (QuorColourId::surface));
    faderLook->centreOrigin = false;
    repaint();
}

void EffectPickerModal::resized()
{
    const auto layout = computeEffectPickerLayout (getWidth(), getHeight(), nibbleMode);
    const int controlX = layout.content.getX() + layout.labelWidth;
    const int controlWidth = layout.content.getWidth() - layout.labelWidth;
    const int readoutWidth = juce::jmin (controlWidth, 124);
    // With the full 430 px of content, the controls have 360: 124 for the readout, a gap of 8 and
    // 228 for the fader. The inner jmin shrinks the gap before the fader's width can fall below
    // zero.
    const int faderWidth = controlWidth - readoutWidth - juce::jmin (controlWidth - readoutWidth, 8);

    const auto controls = [&] (juce::Rectangle<int> row) { return row.withX (controlX).withWidth (controlWidth); };
    effectBox.setBounds (controls (layout.effectRow));

    // The readout shares a row with the last fader, so in nibble mode it stands beside the low
    // nibble and the high one gets the full width.
    const auto faderRow = nibbleMode ? layout.secondParameterRow : layout.parameterRow;
    if (nibbleMode)
    {
        hiNibbleFader.setBounds (controls (layout.parameterRow));
        loNibbleFader.setBounds (controls (faderRow).withWidth (faderWidth));
    }
    else
    {
        valueFader.setBounds (controls (faderRow).withWidth (faderWidth));
    }
    valueReadout.setBounds (controls (faderRow).withTrimmedLeft (controlWidth - readoutWidth));

    const int contentWidth = layout.content.getWidth();
    const int applyWidth = juce::jmin (contentWidth, 108);
    applyButton.setBounds (layout.buttonRow.withTrimmedLeft (contentWidth - applyWidth));
    // Measured from the content's left edge: 430 - 108 - 9 = 313 is where Cancel ends, and its 108
    // px make it start at 205. When the card is narrow, Apply gets its width first and Cancel what
    // is left.
    const int cancelRight = contentWidth - applyWidth - juce::jmin (contentWidth - applyWidth, 9);
    const int cancelWidth = juce::jmin (cancelRight, 108);
    cancelButton.setBounds (layout.buttonRow.withX (layout.content.getX() + cancelRight - cancelWidth).withWidth (cancelWidth));
}

void EffectPickerModal::paint (juce::Graphics& g)
{
    const auto layout = computeEffectPickerLayout (getWidth(), getHeight(), nibbleMode);
    paintBackdropAndCard (g, *this, layout.card, accent, compactCardStyle);

    auto titleFont = makeUiFont (fonts.bold, 20.0f);
    titleFont.setExtraKerningFactor (0.06f);
    g.setColour (accent);
    g.setFont (titleFont);
    g.drawText ("Set Effect", layout.title, juce::Justification::centredLeft, false);

    const auto label = [&] (juce::Rectangle<int> row) { return row.withWidth (layout.labelWidth); };
    g.setColour (findColour (QuorColourId::text));
    g.setFont (makeUiFont (fonts.regular, 14.0f));
    g.drawText ("Effect:", label (layout.effectRow), juce::Justification::centredLeft, false);
    if (nibbleMode)
    {
        // The nibble names come from the descriptor and may be wider than the 70 px column, so
        // they are drawn fitted, which squeezes them where drawText would cut them off.
        g.drawFittedText (hiNibbleLabel + ":", label (layout.parameterRow), juce::Justification::centredLeft, 1);
        g.drawFittedText (loNibbleLabel + ":", label (layout.secondParameterRow), juce::Justification::centredLeft, 1);
    }
    else
    {
        g.drawText ("Param:", label (layout.parameterRow), juce::Justification::centredLeft, false);
    }

    if (description.isNotEmpty() && ! layout.description.isEmpty())
    {
        juce::AttributedString text;
        text.setJustification (juce::Justification::topLeft);
        text.setWordWrap (juce::AttributedString::byWord);
        text.append (description, makeUiFont (fonts.regular, 13.0f), findColour (QuorColourId::textDim));
        // Wrapped text can run on below its area, so the clip cuts it off before it reaches the
        // buttons; the saved state puts the old clip back at the end of the block.
        juce::Graphics::ScopedSaveState clipped (g);
        g.reduceClipRegion (layout.description);
        text.draw (g, layout.description.toFloat());
    }
}
} // namespace quornote
