/*
 * Pins down the colours, font sizes and layout numbers of the look-and-feel classes and drawing
 * helpers. Drawing is checked by painting into an image and reading pixels back, sizes by calling
 * the look-and-feel methods directly with no window open. Components only borrow their
 * look-and-feel, so each test that sets one clears it again while that object still exists.
 */
#include <gtest/gtest.h>

#include "GuiEvents.h"

#include "ui/look/ColourTheme.h"
#include "ui/look/DrawingHelpers.h"
#include "ui/look/FocusCycle.h"
#include "ui/look/MonoButtonLnf.h"
#include "ui/look/PremiumFaderLnf.h"
#include "ui/look/QuorLookAndFeel.h"
#include "ui/look/QuorMenuLnf.h"
#include "ui/look/ScaledPopupLnf.h"
#include "ui/look/FontSet.h"

namespace look_and_feel_test
{
using namespace quornote;

using testing_support::paintToImage;

TEST (QuorLookAndFeel, ToggledOnButtonFillsWithAccentWhateverTheHover)
{
    QuorLookAndFeel lnf;
    lnf.setTheme (makePetrolTheme());
    juce::TextButton button ("Loop");
    button.setLookAndFeel (&lnf);
    button.setSize (80, 24);
    button.setToggleState (true, juce::dontSendNotification);

    juce::Image image (juce::Image::ARGB, 80, 24, true);
    juce::Graphics g (image);
    // Drawn directly with the highlighted flag set, to show that hovering does not alter the
    // accent. Pixel (5, 12) lies near the left edge, halfway up, where no label is drawn.
    lnf.drawButtonBackground (g, button, button.findColour (juce::TextButton::buttonColourId), true, false);
    EXPECT_EQ (image.getPixelAt (5, 12).getARGB(), makePetrolTheme().colours[ColourTheme::accent]);

    button.setToggleState (false, juce::dontSendNotification);
    const auto plain = paintToImage (button);
    EXPECT_EQ (plain.getPixelAt (5, 12).getARGB(), makePetrolTheme().colours[ColourTheme::surface]);
    button.setLookAndFeel (nullptr);
}

TEST (QuorLookAndFeel, LightButtonsGetNearBlackText)
{
    QuorLookAndFeel lnf;
    juce::TextButton button ("MMMMMMMM");
    button.setLookAndFeel (&lnf);
    button.setSize (120, 30);
    // On a white fill only the text can supply a dark pixel; the wide letters make sure that some
    // pixels are fully covered.
    button.setColour (juce::TextButton::buttonColourId, juce::Colours::white);
    const auto image = paintToImage (button);

    float darkest = 1.0f;
    for (int x = 10; x < 110; ++x)
        for (int y = 5; y < 25; ++y)
            darkest = juce::jmin (darkest, image.getPixelAt (x, y).getBrightness());
    EXPECT_LT (darkest, 0.2f);
    button.setLookAndFeel (nullptr);
}

TEST (QuorLookAndFeel, PopupItemSizes)
{
    QuorLookAndFeel lnf;
    int w = 0, h = 0;
    const juce::PopupMenu::Options options;
    // A separator is 50 wide, and 10 high when no standard height is given; with one it takes
    // half, so 24 gives 12.
    lnf.getIdealPopupMenuItemSizeWithOptions ({}, true, 0, w, h, options);
    EXPECT_EQ (w, 50);
    EXPECT_EQ (h, 10);
    lnf.getIdealPopupMenuItemSizeWithOptions ({}, true, 24, w, h, options);
    EXPECT_EQ (h, 12);
    // A text item without a standard height gets 13 * 1.3 = 16.9, rounded to 17; a given height,
    // 30 below, is used as it is.
    lnf.getIdealPopupMenuItemSizeWithOptions ("Open", false, 0, w, h, options);
    EXPECT_EQ (h, juce::roundToInt (13.0f * 1.3f));
    EXPECT_EQ (w, juce::roundToInt (lnf.getUiFont().getStringWidthFloat ("Open")) + 70);
    lnf.getIdealPopupMenuItemSizeWithOptions ("Open", false, 30, w, h, options);
    EXPECT_EQ (h, 30);
    EXPECT_EQ (lnf.getPopupMenuBorderSize(), 10);
    EXPECT_EQ (lnf.getMenuWindowFlags(), 0);
}

TEST (QuorLookAndFeel, TooltipTitleIsBoldAndLabelsAreDimmed)
{
    const auto colour = juce::Colour (0xFFE0E0E0);
    // The first of several lines is the title. The third has a label, drawn at 55 percent alpha
    // (255 * 0.55 rounds to 140), while its value keeps the full colour.
    const auto layout = buildTooltipLayout ("Slice Sensitivity\nHow eagerly transients split.\nShortcut: Ctrl+S\nRange: 0 to 100",
                                            colour, 300.0f);
    ASSERT_EQ (layout.getNumLines(), 4);

    const auto& title = layout.getLine (0);
    ASSERT_GT (title.runs.size(), 0);
    EXPECT_TRUE (title.runs[0]->font.isBold());
    EXPECT_EQ (title.runs[0]->colour, colour.brighter (0.4f));

    const auto& labelled = layout.getLine (2);
    ASSERT_GE (labelled.runs.size(), 2);
    EXPECT_EQ (labelled.runs[0]->colour.getAlpha(), juce::roundToInt (255 * 0.55f));
    EXPECT_EQ (labelled.runs.getLast()->colour, colour);

    const auto plain = buildTooltipLayout ("No line break here", colour, 300.0f);
    ASSERT_EQ (plain.getNumLines(), 1);
    EXPECT_FALSE (plain.getLine (0).runs[0]->font.isBold());

    const auto notLabels = buildTooltipLayout ("T\nA label that is much too long: x\nTrack 2: y", colour, 300.0f);
    for (int line = 1; line < notLabels.getNumLines(); ++line)
        for (auto* run : notLabels.getLine (line).runs)
            EXPECT_EQ (run->colour, colour);
}

TEST (QuorLookAndFeel, TooltipOpensAboveThePointerNearTheBottom)
{
    QuorLookAndFeel lnf;
    const juce::Rectangle<int> screen (0, 0, 1000, 800);
    // The tip normally starts 18 below the pointer, here at 118. From y = 780 it would run past
    // the bottom at 800, so it flips and ends 18 above the pointer, at 762.
    const auto below = lnf.getTooltipBounds ("Tip", { 100, 100 }, screen);
    EXPECT_EQ (below.getY(), 118);
    const auto above = lnf.getTooltipBounds ("Tip", { 100, 780 }, screen);
    EXPECT_EQ (above.getBottom(), 780 - 18);
}

TEST (QuorMenuLnf, FontFollowsTheScaleWithinLimits)
{
    // The font is 13.6 times the scale, with the scale held between 1 and 3: 4.0 gives 40.8 and
    // 0.5 gives 13.6.
    QuorMenuLnf menu;
    EXPECT_FLOAT_EQ (menu.getPopupMenuFont().getHeight(), 13.6f);
    menu.menuScale = 2.0f;
    EXPECT_FLOAT_EQ (menu.getPopupMenuFont().getHeight(), 27.2f);
    menu.menuScale = 4.0f;
    EXPECT_FLOAT_EQ (menu.getPopupMenuFont().getHeight(), 40.8f);
    menu.menuScale = 0.5f;
    EXPECT_FLOAT_EQ (menu.getPopupMenuFont().getHeight(), 13.6f);

    // This one starts from 16 and stops at 24, so 1.25 gives 20 and 3.0 gives no more than 1.5
    // would.
    ScaledPopupLnf choice;
    choice.menuScale = 1.25f;
    EXPECT_FLOAT_EQ (choice.getPopupMenuFont().getHeight(), 20.0f);
    choice.menuScale = 3.0f;
    EXPECT_FLOAT_EQ (choice.getPopupMenuFont().getHeight(), 24.0f);
}

TEST (QuorMenuLnf, PreparingTakesTheThemeOfTheTarget)
{
    QuorLookAndFeel editorLnf;
    editorLnf.setTheme (makePhosphorTheme());
    juce::Component editor, panel;
    editor.addChildComponent (panel);
    editor.setLookAndFeel (&editorLnf);

    QuorMenuLnf menu;
    // The panel has no look-and-feel of its own; JUCE finds the editor's through the parent, and
    // the menu takes its theme from there.
    menu.prepareFor (&panel, 1.5f);
    EXPECT_FLOAT_EQ (menu.menuScale, 1.5f);
    EXPECT_EQ (menu.findColour (QuorColourId::text).getARGB(), 0xFFFFB850u);
    editor.setLookAndFeel (nullptr);

    // A plain JUCE look-and-feel carries no ColourTheme, so the menu keeps the one it was built
    // with.
    juce::LookAndFeel_V4 foreign;
    juce::Component other;
    other.setLookAndFeel (&foreign);
    QuorMenuLnf fresh;
    fresh.prepareFor (&other, 1.0f);
    EXPECT_EQ (fresh.findColour (QuorColourId::background).getARGB(), 0xFF1A1A1Fu) << "keeps Classic";
    other.setLookAndFeel (nullptr);
}

TEST (SpecialLookAndFeels, MasterGainText)
{
    EXPECT_EQ (formatMasterGain (0.0f), "MUTED");
    EXPECT_EQ (formatMasterGain (-1.0f), "MUTED");
    EXPECT_EQ (formatMasterGain (1.0f), "0.0 dB");
    // Gains above 1 are shown as 0 dB. Below it the text is 20 * log10 (gain), so 0.5 gives -6.02,
    // shown with one decimal.
    EXPECT_EQ (formatMasterGain (1.5f), "0.0 dB");
    EXPECT_EQ (formatMasterGain (0.5f), "-6.0 dB");
    EXPECT_EQ (formatMasterGain (0.1f), "-20.0 dB");
}

TEST (SpecialLookAndFeels, ChromeButtonFontHeights)
{
    MonoButtonLnf lnf;
    juce::TextButton button;
    EXPECT_FLOAT_EQ (lnf.getTextButtonFont (button, 30).getHeight(), 16.0f);
    // With a typeface set the height also depends on the button: 15 in one 30 high, 13 in one 20
    // high.
    lnf.typeface = createEmbeddedTypeface (EmbeddedFace::medium);
    EXPECT_FLOAT_EQ (lnf.getTextButtonFont (button, 30).getHeight(), 15.0f);
    EXPECT_FLOAT_EQ (lnf.getTextButtonFont (button, 20).getHeight(), 13.0f);
}

TEST (SpecialLookAndFeels, FaderStartsWithThePickersColours)
{
    const auto fader = makePremiumFaderLnf();
    EXPECT_EQ (fader->accentColour.getARGB(), 0xFFFFA500u);
    EXPECT_EQ (fader->grooveColour.getARGB(), 0xFF14161Cu);
    EXPECT_EQ (fader->maximum, 127);
    EXPECT_FALSE (fader->centreOrigin);

    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    EXPECT_EQ (fader->getSliderThumbRadius (slider), 9);
}

TEST (DrawingHelpers, ColouredTextRunIsRightAlignedAndReportsItsWidth)
{
    const juce::Font font (14.0f);
    ColouredTextRun run;
    juce::Image image (juce::Image::ARGB, 400, 20, true);
    juce::Graphics g (image);

    EXPECT_EQ (drawColouredTextRun (run, g, { 0, 0, 400, 20 }, font), 0);

    run.segments = { { "PLAY", juce::Colours::white }, { "03:14", juce::Colours::white } };
    run.showSwatch = true;
    run.swatchColour = juce::Colours::red;
    // Each segment is rounded up on its own, since rounding only the total could come out a pixel
    // short.
    const int expected = (int) std::ceil (font.getStringWidthFloat ("PLAY")) + (int) std::ceil (font.getStringWidthFloat ("03:14")) + 12 + 6 + 7;
    EXPECT_EQ (drawColouredTextRun (run, g, { 0, 0, 400, 20 }, font), expected);
    // Right alignment puts the run's left end at 400 - expected, so the pixel three further in
    // must be red.
    EXPECT_EQ (image.getPixelAt (400 - expected + 3, 10).getARGB(), 0xFFFF0000u) << "the dot starts the run";

    EXPECT_EQ (drawColouredTextRun (run, g, { 0, 0, 20, 20 }, font), expected) << "too wide: clipped, full width reported";
    EXPECT_EQ (drawColouredTextRun (run, g, { 0, 0, 0, 20 }, font), 0);
}

TEST (DrawingHelpers, FindsOnlyTheEnclosingCallOutBox)
{
    juce::Component loose;
    EXPECT_EQ (findOpenCallOutBox (&loose), nullptr);
    EXPECT_EQ (findOpenCallOutBox (nullptr), nullptr);
}

TEST (FocusCycle, NothingFocusableLeavesFocusAlone)
{
    juce::Component container;
    // JUCE components do not want keyboard focus by default, so the cycle has no candidate and
    // reports false.
    juce::Component child;
    container.addAndMakeVisible (child);
    EXPECT_FALSE (cycleKeyboardFocus (container, true));
}

TEST (QuorLookAndFeel, TooltipKeepsItsLinesInsideTheBoundsItAskedFor)
{
    QuorLookAndFeel lnf;
    const juce::String tip = "Slice Sensitivity\nHow eagerly transients become slices.\nShortcut: Ctrl+Shift+S\nRange: 0 to 100 %";
    const auto bounds = lnf.getTooltipBounds (tip, { 0, 0 }, { 0, 0, 1000, 1000 });
    // Lays the tip out again in the width left after 24 pixels of padding. Bounds that were too
    // narrow would wrap a line and push the count past four.
    const auto layout = buildTooltipLayout (tip, juce::Colours::white, (float) bounds.getWidth() - 24.0f);
    EXPECT_EQ (layout.getNumLines(), 4);
    EXPECT_LE (layout.getHeight(), (float) bounds.getHeight() - 16.0f);
}

TEST (QuorLookAndFeel, ToggledOnTextUsesTextOnAccent)
{
    QuorLookAndFeel lnf;
    lnf.setTheme (makePetrolTheme());   // dark text on a light accent
    juce::TextButton button ("MMMMMMMM");
    button.setLookAndFeel (&lnf);
    button.setSize (120, 30);
    button.setToggleState (true, juce::dontSendNotification);
    const auto image = paintToImage (button);

    float darkest = 1.0f;
    for (int x = 10; x < 110; ++x)
        for (int y = 5; y < 25; ++y)
            darkest = juce::jmin (darkest, image.getPixelAt (x, y).getBrightness());
    // The accent fill is light, so a pixel this dark can only come from the text.
    EXPECT_LT (darkest, 0.2f);
    button.setLookAndFeel (nullptr);
}
} // namespace look_and_feel_test
