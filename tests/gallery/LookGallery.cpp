// The gallery's look pictures: the look-and-feel classes, the modals and the reusable widgets
// in one colour theme.
#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/look/CalloutBubbleLnf.h"
#include "ui/look/ColourTheme.h"
#include "ui/look/DrawingHelpers.h"
#include "ui/look/FontSet.h"
#include "ui/look/MonoButtonLnf.h"
#include "ui/look/PremiumFaderLnf.h"
#include "ui/look/QuorLookAndFeel.h"
#include "ui/look/QuorMenuLnf.h"
#include "ui/look/QuorModal.h"
#include "ui/look/QuorModalShell.h"

#include "GalleryWidgets.h"
#include "GalleryRegistry.h"

using namespace quornote;

namespace
{
// A small concrete QuorModalShell, supplying only a size, footer hints and placeholder content, so
// that the shell itself can be shown.
class DemoShell : public QuorModalShell
{
public:
    DemoShell (juce::Colour accent, FontSet f) : QuorModalShell ("COMMAND PALETTE", "Search commands, settings and help", accent, std::move (f), 0.45f)
    {
        setFooterHints ({ { "Esc", "close" }, { {}, "move", false, true } },
                        { { "Alt+1-9", "run", true }, { "Ctrl+Shift", "reorder", true } });
    }

    // Smaller than the 660 x 330 layer LookSheet gives the shell, which leaves space round it.
    juce::Rectangle<int> getPreferredSize() const override { return { 520, 260 }; }

    void paintContent (juce::Graphics& g, juce::Rectangle<int> area) override
    {
        g.setColour (findColour (QuorColourId::text));
        // These fonts are the base class's; the constructor's own parameter was moved into it.
        g.setFont (makeUiFont (fonts.regular, 13.0f));
        g.drawText ("content area", area, juce::Justification::centred);
    }
};

/** Paints popup-menu items and other look-and-feel pieces that have no component of their own. */
class LookPieces : public juce::Component
{
public:
    // Keeps references to both look and feels, so they must outlive this component. They need no
    // theme yet, as their colours are read only in paint.
    LookPieces (QuorLookAndFeel& l, CalloutBubbleLnf& b, FontSet f) : lnf (l), bubble (b), fonts (std::move (f)) {}

    void paint (juce::Graphics& g) override
    {
        const int menuW = 220, menuH = 176;
        lnf.drawPopupMenuBackground (g, menuW, menuH);
        // The rows step down by their own heights, starting at y 14, 38, 62, 70, 94 and 118. The
        // last ends at 142, inside the 176 px background.
        auto row = juce::Rectangle<int> (10, 14, menuW - 20, 24);
        // The five flags are JUCE's separator, active, highlighted, ticked and submenu. This row
        // is ticked, and the ones below show highlighted, separator, submenu and inactive in turn.
        lnf.drawPopupMenuItem (g, row, false, true, false, true, false, "New Song", "Ctrl+N", nullptr, nullptr);
        row.translate (0, 24);
        lnf.drawPopupMenuItem (g, row, false, true, true, false, false, "Open Song...", "Ctrl+O", nullptr, nullptr);
        row.translate (0, 24);
        // withHeight returns a copy, so row itself stays 24 px high for the items after the
        // separator.
        lnf.drawPopupMenuItem (g, row.withHeight (8), true, true, false, false, false, {}, {}, nullptr, nullptr);
        row.translate (0, 8);
        lnf.drawPopupMenuItem (g, row, false, true, false, false, true, "Recent Songs", {}, nullptr, nullptr);
        row.translate (0, 24);
        lnf.drawPopupMenuItem (g, row, false, false, false, false, false, "Export Audio (disabled)", {}, nullptr, nullptr);
        row.translate (0, 24);
        // Needs a name because the item takes its text colour by pointer; the other rows pass null
        // there.
        const auto red = lnf.findColour (QuorColourId::bad);
        lnf.drawPopupMenuItem (g, row, false, true, false, false, false, "Delete Instrument", {}, nullptr, &red);

        {
            // Restores origin and clip at the end of the block, so the next piece starts again
            // from the component's own coordinates.
            juce::Graphics::ScopedSaveState s (g);
            g.setOrigin (240, 10);
            const juce::String tip = "Slice Sensitivity\nHow eagerly transients become slices.\nShortcut: Ctrl+Shift+S\nRange: 0 to 100 %";
            // Only the width and height are used; the tooltip is drawn at the moved origin. The
            // 1000 x 1000 area is just room to measure in.
            const auto bounds = lnf.getTooltipBounds (tip, { 0, 0 }, { 0, 0, 1000, 1000 });
            g.reduceClipRegion (0, 0, bounds.getWidth(), bounds.getHeight());
            lnf.drawTooltip (g, tip, bounds.getWidth(), bounds.getHeight());
        }

        {
            juce::Graphics::ScopedSaveState s (g);
            g.setOrigin (240, 120);
            g.reduceClipRegion (0, 0, 240, 24);
            lnf.drawMenuBarBackground (g, 240, 24, false, dummyBar);
            juce::Graphics::ScopedSaveState s2 (g);
            // The last three flags are item hovered, menu open and bar hovered: File is drawn
            // open, Edit hovered, and View plain.
            lnf.drawMenuBarItem (g, 60, 24, 0, "File", false, true, true, dummyBar);
            // Origins add up, so the three items land at x 240, 300 and 360.
            g.setOrigin (60, 0);
            lnf.drawMenuBarItem (g, 60, 24, 1, "Edit", true, false, true, dummyBar);
            g.setOrigin (60, 0);
            lnf.drawMenuBarItem (g, 60, 24, 2, "View", false, false, true, dummyBar);
        }

        {
            juce::Path bubblePath;
            bubblePath.addRoundedRectangle (juce::Rectangle<float> (520.0f, 16.0f, 150.0f, 90.0f), 11.0f);
            // The arrow's base sits on the lower edge of the rectangle, at y 16 + 90 = 106, and
            // its tip at x 595 is under the middle, 520 + 75.
            bubblePath.addTriangle (585.0f, 106.0f, 605.0f, 106.0f, 595.0f, 118.0f);
            // The call takes an image by reference as its cache. A fresh empty one on each paint
            // means nothing is carried over from an earlier theme or size.
            juce::Image none;
            bubble.fillColour = lnf.findColour (QuorColourId::surface);
            bubble.outlineColour = lnf.findColour (QuorColourId::accent);
            bubble.drawCallOutBoxBackground (dummyBox, g, bubblePath, none);
        }

        ColouredTextRun run;
        run.showSwatch = true;
        run.swatchColour = lnf.getTheme().getAccent (1);
        run.segments = { { "PLAY", lnf.findColour (QuorColourId::playhead) },
                         { "03:14", lnf.findColour (QuorColourId::text) },
                         { "125.00 BPM", lnf.findColour (QuorColourId::textDim) } };
        drawColouredTextRun (run, g, { 240, 156, 420, 20 }, makeUiFont (fonts.regular, 13.0f));
    }

private:
    QuorLookAndFeel& lnf;
    CalloutBubbleLnf& bubble;
    FontSet fonts;
    juce::MenuBarComponent dummyBar;
    juce::Component dummyContent, dummyParent;
    juce::CallOutBox dummyBox { dummyContent, { 0, 0, 10, 10 }, &dummyParent };
};

// Builds the theme afresh so that LookSheet's initialiser list can use the accent before lnf has a
// theme.
juce::Colour accentOf (int themeIndex)
{
    return makeThemeForIndex (themeIndex).get (ColourTheme::accent);
}

// Shows stock JUCE controls under QuorLookAndFeel, two faders and a button with look and feels of
// their own, the hand-painted LookPieces, and four modals. The constructor sets all states and
// colours, and its closing setSize starts the layout in resized().
class LookSheet : public juce::Component
{
public:
    LookSheet (int themeIndex, const FontSet& fonts)
        : pieces (lnf, bubble, fonts),
          confirm ("Delete pattern?", "Pattern 07 is used in 3 slots of the sequence. This cannot be undone.",
                   false, {}, "Delete", "Cancel", true, accentOf (themeIndex), fonts, {}),
          prompt ("Rename instrument", {}, true, "Kick 909", "Rename", "Cancel", false, accentOf (themeIndex), fonts, {}),
          info ("Saved", "The song was written to disk.", false, {}, "OK", {}, false, accentOf (themeIndex), fonts, {}),
          shell (makeThemeForIndex (themeIndex).get (ColourTheme::accent), fonts)
    {
        lnf.setTheme (makeThemeForIndex (themeIndex));
        setLookAndFeel (&lnf);

        for (auto* b : { &plainButton, &onButton, &lightButton, &narrowButton })
            addAndMakeVisible (*b);
        plainButton.setButtonText ("Render");
        onButton.setButtonText ("Loop");
        onButton.setToggleState (true, juce::dontSendNotification);
        lightButton.setButtonText ("Light");
        // White set on the button itself overrides the theme, so the look has to cope with a light
        // fill even in a dark theme.
        lightButton.setColour (juce::TextButton::buttonColourId, juce::Colours::white);
        narrowButton.setButtonText ("x");

        monoLnf.typeface = fonts.medium;
        // Set on this button alone; the other buttons inherit lnf from the sheet.
        monoButton.setLookAndFeel (&monoLnf);
        monoButton.setButtonText ("125%");
        addAndMakeVisible (monoButton);

        editor.setText ("A text editor");
        addAndMakeVisible (editor);
        // Item ids start at 1, because a combo box uses 0 for no selection; id 1 is "Authentic".
        combo.addItemList ({ "Authentic", "Smooth" }, 1);
        combo.setSelectedId (1);
        addAndMakeVisible (combo);
        label.setText ("A label", juce::dontSendNotification);
        addAndMakeVisible (label);
        toggle.setButtonText ("Toggle button");
        toggle.setToggleState (true, juce::dontSendNotification);
        addAndMakeVisible (toggle);

        hSlider.setSliderStyle (juce::Slider::LinearHorizontal);
        hSlider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        hSlider.setValue (6.5);
        vSlider.setSliderStyle (juce::Slider::LinearVertical);
        vSlider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        vSlider.setValue (3.0);
        rotary.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        rotary.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        rotary.setValue (7.0);
        for (auto* s : { &hSlider, &vSlider, &rotary })
        {
            // The same range a new juce::Slider starts with, so the values 6.5, 3 and 7 set above
            // are kept. With another range, the values would have to be set after this line.
            s->setRange (0.0, 10.0);
            addAndMakeVisible (*s);
        }

        const auto theme = makeThemeForIndex (themeIndex);
        for (auto* fader : { &faderH, &faderV })
        {
            // The colours are copied into each fader's own look and feel, which doesn't draw on
            // the sheet's theme here.
            fader->lnf->accentColour = theme.get (ColourTheme::accent);
            fader->lnf->grooveColour = theme.get (ColourTheme::deep);
            fader->lnf->grooveEdgeColour = theme.get (ColourTheme::outline);
            fader->lnf->labelColour = theme.get (ColourTheme::textDim);
            fader->slider.setLookAndFeel (fader->lnf.get());
            fader->slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
            // Must come before the setValue calls below: in the slider's default range of 0 to 10,
            // a value of 90 would be cut to 10.
            fader->slider.setRange (0.0, 127.0, 1.0);
            addAndMakeVisible (fader->slider);
        }
        faderH.slider.setSliderStyle (juce::Slider::LinearHorizontal);
        // The value of 90 lies away from the default of 64, so a fill that starts at the centre
        // can be told from one that starts at the end.
        faderH.lnf->centreOrigin = true;
        faderH.lnf->defaultValue = 64;
        faderH.slider.setValue (90.0);
        faderV.slider.setSliderStyle (juce::Slider::LinearVertical);
        faderV.lnf->decibelMarks = true;
        faderV.lnf->defaultValue = 100;
        faderV.slider.setValue (64.0);

        addAndMakeVisible (pieces);
        // One layer per modal, so that all four can be open at once, each confined to its own
        // quarter.
        for (auto* m : { &confirmLayer, &promptLayer, &infoLayer, &shellLayer })
            addAndMakeVisible (*m);
        confirmLayer.addAndMakeVisible (confirm);
        promptLayer.addAndMakeVisible (prompt);
        infoLayer.addAndMakeVisible (info);
        shellLayer.addAndMakeVisible (shell);

        // Comes last, once every child is in place for resized().
        setSize (1400, 1060);
    }

    // Each component with a look and feel of its own lets go of it before the members are
    // destroyed, and the sheet does the same with lnf.
    ~LookSheet() override
    {
        monoButton.setLookAndFeel (nullptr);
        faderH.slider.setLookAndFeel (nullptr);
        faderV.slider.setLookAndFeel (nullptr);
        setLookAndFeel (nullptr);
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (findColour (QuorColourId::background));
    }

    void resized() override
    {
        plainButton.setBounds (20, 20, 100, 28);
        onButton.setBounds (130, 20, 100, 28);
        lightButton.setBounds (240, 20, 100, 28);
        narrowButton.setBounds (350, 20, 18, 28);
        monoButton.setBounds (380, 20, 80, 30);
        editor.setBounds (20, 60, 200, 28);
        combo.setBounds (230, 60, 160, 28);
        label.setBounds (400, 60, 120, 28);
        toggle.setBounds (20, 96, 200, 24);
        hSlider.setBounds (20, 130, 240, 24);
        vSlider.setBounds (280, 96, 24, 120);
        rotary.setBounds (320, 100, 80, 80);
        faderH.slider.setBounds (20, 170, 240, 60);
        faderV.slider.setBounds (440, 96, 90, 200);
        pieces.setBounds (600, 10, 780, 190);

        confirmLayer.setBounds (20, 310, 660, 330);
        promptLayer.setBounds (700, 310, 660, 330);
        infoLayer.setBounds (20, 660, 660, 330);
        shellLayer.setBounds (700, 660, 660, 330);
        // The list type is spelled out because the pointers are of two classes, QuorModal and
        // DemoShell, and auto could not deduce a common one. Each modal reads its parent's size,
        // so the layers must be placed first.
        for (auto* m : std::initializer_list<juce::Component*> { &confirm, &prompt, &info, &shell })
            m->setBounds (m->getParentComponent()->getLocalBounds());
    }

private:
    // The look and feel is declared before the slider that points to it, so the slider is
    // destroyed first.
    struct Fader
    {
        std::unique_ptr<PremiumFaderLnf> lnf = makePremiumFaderLnf();
        juce::Slider slider;
    };

    // The three look and feels come before every component that uses them. pieces in particular
    // binds references to lnf and bubble in the initialiser list, which runs in this order.
    QuorLookAndFeel lnf;
    CalloutBubbleLnf bubble;
    MonoButtonLnf monoLnf;
    juce::TextButton plainButton, onButton, lightButton, narrowButton, monoButton;
    juce::TextEditor editor;
    juce::ComboBox combo;
    juce::Label label;
    juce::ToggleButton toggle;
    juce::Slider hSlider, vSlider, rotary;
    Fader faderH, faderV;
    LookPieces pieces;
    juce::Component confirmLayer, promptLayer, infoLayer, shellLayer;
    QuorModal confirm, prompt, info;
    DemoShell shell;
};

} // namespace

static const GalleryRegistrar lookPictures ("look", [] (const GalleryContext& context)
{
    std::vector<GalleryPicture> pictures;
    pictures.push_back (makeGalleryPicture ("look", std::make_unique<LookSheet> (context.themeIndex, context.fonts)));
    // The unique_ptr from the factory becomes a shared_ptr, since a picture shares ownership of
    // its component. The null in the middle is the place where the help pictures put their
    // processor; these widgets need none.
    if (auto widgets = makeWidgetSheet (context.themeIndex, context.fonts))
        pictures.push_back ({ "widgets", nullptr, std::shared_ptr<juce::Component> (std::move (widgets)) });
    return pictures;
});
