/*
 * Builds a single component that shows the reusable widgets side by side, each in a fixed state,
 * under one colour theme. The constructor sets the theme first, then copies colours out of it,
 * puts each widget into its state, and ends with setSize, which makes JUCE call resized() for the
 * layout. Panel heights and picker sizes come from the widgets themselves, so their state has to
 * be set before that layout runs. The factory at the end hands the sheet out as a plain
 * juce::Component.
 */
#include "GalleryWidgets.h"

#include "ui/look/Card.h"
#include "ui/look/ColourTheme.h"
#include "ui/look/DocToggleSwitch.h"
#include "ui/look/FoldablePanel.h"
#include "ui/look/QuorLookAndFeel.h"
#include "ui/look/QuorPicker.h"
#include "ui/look/QuorSegmentedControl.h"
#include "ui/look/SurfaceShadow.h"
#include "ui/look/ValuePicker.h"

using namespace quornote;

namespace
{
class WidgetSheet : public juce::Component
{
public:
    // The accent comes from accentOf, not from lnf, because the initialiser list runs before the
    // constructor body has given lnf its theme.
    WidgetSheet (int themeIndex, const FontSet& fonts)
        : shadow (8.0f),
          volume ("VOLUME", "Note volume of the cell. Drag the readout or use the arrows.", 40, 0, 64, 64,
                  accentOf (themeIndex), fonts, 1, ValuePicker::decimalWithHex,
                  { { "Mute", 0, false }, { "Half", 20, false }, { "Full", 64, false } }, {}, false, false),
          gain ("GAIN", "Sample gain", 64, 0, 127, 100, accentOf (themeIndex), fonts, 0, 0,
                { { "Mute", 0, false }, { "Full", 127, false }, { "Clear", 0, true } }, {}, true, false),
          pan ("PAN", "Track pan", -12, -32, 32, 0, accentOf (themeIndex), fonts, 1, ValuePicker::pan,
               { { "L", -32, false }, { "C", 0, false }, { "R", 32, false } }, {}, false, false),
          gridPicker ("Root note", "#", juce::Colour (0xFFFFD34C), noteItems(), 0, accentOf (themeIndex), fonts, {}),
          listPicker ("Scale", "S", juce::Colour (0xFF5AD8A6), scaleItems(), 0, accentOf (themeIndex), fonts, {})
    {
        // Has to come before the getTheme() and findColour() calls below, which copy colours at
        // once.
        lnf.setTheme (makeThemeForIndex (themeIndex));
        setLookAndFeel (&lnf);

        // Added before the card, so JUCE's child order paints the shadow behind it.
        addAndMakeVisible (shadow);
        addAndMakeVisible (card);
        card.setFonts (fonts);
        card.setGlyph ("~/");
        card.setTitle ("SAMPLES");
        card.setAccentColour (lnf.getTheme().getAccent (0));

        for (auto* p : { &expanded, &folded })
        {
            p->setFonts (fonts);
            p->card.setAccentColour (lnf.getTheme().getAccent (p == &expanded ? 2 : 5));
            addAndMakeVisible (*p);
        }
        expanded.card.setGlyph ("::");
        expanded.card.setTitle ("TRACKER");
        expanded.setHelpButtonVisible (true);
        expanded.enableSamplerToggle();
        expanded.setContentHeight (80);
        folded.card.setGlyph (">");
        folded.card.setTitle ("TRANSPORT");
        folded.setContentHeight (60);
        folded.setFolded (true, false);
        // Capturing this is sound because the callback is held by a member and so goes away with
        // the sheet. findColour is the sheet's own, which resolves through lnf.
        folded.paintFoldedSummary = [this] (juce::Graphics& g, juce::Rectangle<int> area)
        {
            g.setColour (findColour (QuorColourId::textDim));
            g.drawText ("125 BPM  00:42", area, juce::Justification::centredRight);
        };

        segments.setSegments ({ "WAV", "FLAC", "OGG" }, 1);
        segments.setSegmentEnabled (2, false);
        segments.selectedFillColour = lnf.findColour (QuorColourId::accent);
        segments.selectedTextColour = lnf.findColour (QuorColourId::textOnAccent);
        segments.textColour = lnf.findColour (QuorColourId::text);
        segments.backgroundColour = lnf.findColour (QuorColourId::panel);
        segments.outlineColour = lnf.findColour (QuorColourId::outline);
        addAndMakeVisible (segments);

        // Only this switch is told its state; switchOn is shown as it was constructed.
        switchOff.setOn (false, false);
        addAndMakeVisible (switchOn);
        addAndMakeVisible (switchOff);

        for (auto* picker : { &volume, &gain, &pan })
            addAndMakeVisible (*picker);

        // Each picker gets a layer as its parent, so both can stand open next to each other, each
        // filling only its own area.
        addAndMakeVisible (gridLayer);
        addAndMakeVisible (listLayer);
        gridLayer.addAndMakeVisible (gridPicker);
        listLayer.addAndMakeVisible (listPicker);
        gridPicker.anchor = { 20, 20 };
        listPicker.anchor = { 20, 20 };
        // Hands a typed "o" straight to the picker, which needs no window or keyboard focus, so
        // the sheet shows the list after a key.
        listPicker.keyPressed (juce::KeyPress ('o', {}, 'o'));

        // Stays last: it calls resized(), which reads the heights set above.
        setSize (1400, 800);
    }

    // Detaches lnf while it still exists, since JUCE asserts when a look and feel is destroyed
    // while in use.
    ~WidgetSheet() override { setLookAndFeel (nullptr); }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (findColour (QuorColourId::background));
    }

    void resized() override
    {
        card.setBounds (32, 32, 300, 160);
        // Leaves 12 px round the card for the shadow: a card at 32, 32 of 300 x 160 gives 20, 20
        // and 324 x 184.
        shadow.setBounds (card.getBounds().expanded (12));
        // The panel keeps its own height. The folded one starts at y 150, so this one has room for
        // 130 px before they overlap.
        expanded.setBounds (360, 20, 420, expanded.getHeight());
        folded.setBounds (360, 150, 420, folded.getHeight());
        segments.setBounds (360, 190, 240, 30);
        switchOn.setBounds (620, 196, 36, 18);
        switchOff.setBounds (670, 196, 36, 18);

        auto drawBubbleBehind = [] (juce::Component& c) { return c.getBounds(); };
        juce::ignoreUnused (drawBubbleBehind);
        // Only positions are set here, so each picker keeps the size it already has.
        volume.setTopLeftPosition (820, 20);
        gain.setTopLeftPosition (1070, 20);
        pan.setTopLeftPosition (820, 290);

        gridLayer.setBounds (20, 250, 380, 520);
        listLayer.setBounds (420, 250, 380, 520);
        // Relative to the layer, so the layers must have their bounds first.
        gridPicker.setBounds (gridLayer.getLocalBounds());
        listPicker.setBounds (listLayer.getLocalBounds());
    }

    void paintOverChildren (juce::Graphics&) override {}

private:
    static juce::Colour accentOf (int themeIndex)   { return makeThemeForIndex (themeIndex).get (ColourTheme::accent); }

    static std::vector<QuorPickerItem> noteItems()
    {
        std::vector<QuorPickerItem> items;
        const char* names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
        for (int i = 0; i < 12; ++i)
            items.push_back ({ i, names[i], {}, i == 4 });
        return items;
    }

    static std::vector<QuorPickerItem> scaleItems()
    {
        return { { 0, "Major", "7 notes", false }, { 1, "Minor", "7 notes", true }, { 2, "Dorian", "mode", false },
                 { 3, "Mixolydian", "mode", false }, { 4, "Pentatonic", "5 notes", false }, { 5, "Chromatic", "12 notes", false } };
    }

    // Declared first and so destroyed last, after the widgets that draw with it.
    QuorLookAndFeel lnf;
    SurfaceShadow shadow;
    Card card;
    FoldablePanel expanded, folded;
    QuorSegmentedControl segments;
    DocToggleSwitch switchOn, switchOff;
    ValuePicker volume, gain, pan;
    juce::Component gridLayer, listLayer;
    QuorPicker gridPicker, listPicker;
};
}

std::unique_ptr<juce::Component> makeWidgetSheet (int themeIndex, const FontSet& fonts)
{
    return std::make_unique<WidgetSheet> (themeIndex, fonts);
}
