#include <gtest/gtest.h>

#include "ui/look/ColourTheme.h"
#include "ui/look/QuorLookAndFeel.h"

namespace colour_theme_test
{
using namespace quornote;

namespace
{
struct ThemeCase
{
    int index;
    const char* name;
    juce::uint32 background, panel, text, textOnAccent, accent0, accent11;
};

const ThemeCase themeCases[] = {
    { 0, "Classic",  0xFF1A1A1F, 0xFF232330, 0xFFE8E8F0, 0xFFFFFFFF, 0xFF5AC8FA, 0xFFFF8AA8 },
    { 1, "Bright",   0xFF1C2027, 0xFF262B34, 0xFFEEF0F5, 0xFFFFFFFF, 0xFF5AC8FA, 0xFFFF8AA8 },
    { 2, "Petrol",   0xFF0A181C, 0xFF0F2228, 0xFFDCEEF0, 0xFF0A181C, 0xFF40D0D8, 0xFF205060 },
    { 3, "Phosphor", 0xFF0E0A06, 0xFF14100A, 0xFFFFB850, 0xFF0E0A06, 0xFFFFE098, 0xFFF06848 },
};
}

TEST (ColourTheme, EachThemeHasItsTable)
{
    for (const auto& c : themeCases)
    {
        SCOPED_TRACE (c.name);
        const auto theme = makeThemeForIndex (c.index);
        EXPECT_EQ (theme.colours[ColourTheme::background], c.background);
        EXPECT_EQ (theme.colours[ColourTheme::panel], c.panel);
        EXPECT_EQ (theme.colours[ColourTheme::text], c.text);
        EXPECT_EQ (theme.colours[ColourTheme::textOnAccent], c.textOnAccent);
        EXPECT_EQ (theme.accents[0], c.accent0);
        EXPECT_EQ (theme.accents[11], c.accent11);
        EXPECT_STREQ (getThemeName (c.index), c.name);

        for (auto colour : theme.colours)
            EXPECT_NE (colour, 0u) << "every slot is set";
        for (auto* name : theme.accentNames)
            ASSERT_NE (name, nullptr);
    }
}

TEST (ColourTheme, AccentNamesFollowTheTable)
{
    EXPECT_STREQ (makeClassicTheme().accentNames[4], "Tangerine");
    EXPECT_STREQ (makePetrolTheme().accentNames[8], "Sky Pink");
    EXPECT_STREQ (makePhosphorTheme().accentNames[10], "Phosphor Lime");
}

TEST (ColourTheme, IndexOutsideTheRangeGivesBright)
{
    for (int index : { -1, 4, 99 })
        EXPECT_EQ (makeThemeForIndex (index).colours, makeBrightTheme().colours) << index;

    EXPECT_EQ (makeBrightTheme().colours[ColourTheme::background], 0xFF1C2027u);
}

TEST (ColourTheme, AccentsRepeatEveryTwelve)
{
    const auto theme = makePetrolTheme();
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ (theme.getAccent (i).getARGB(), theme.accents[(size_t) (i % 12)]) << i;

    EXPECT_EQ (theme.getAccent (12), theme.getAccent (0));
    EXPECT_EQ (theme.getAccent (13), theme.getAccent (1));
}

TEST (ColourTheme, KeyHintIsAmberInEveryTheme)
{
    QuorLookAndFeel lnf;
    for (int index = 0; index < 4; ++index)
    {
        lnf.setTheme (makeThemeForIndex (index));
        EXPECT_EQ (lnf.findColour (QuorColourId::keyHint).getARGB(), 0xFFE9A23Bu) << index;
    }
}

TEST (ColourTheme, LookAndFeelPublishesTheThemeUnderOurIdsAndTheFrameworks)
{
    QuorLookAndFeel lnf;
    EXPECT_EQ (lnf.findColour (QuorColourId::background).getARGB(), 0xFF1A1A1Fu) << "starts Classic";

    lnf.setTheme (makePhosphorTheme());
    const auto theme = makePhosphorTheme();

    EXPECT_EQ (lnf.findColour (QuorColourId::text).getARGB(), 0xFFFFB850u);
    EXPECT_EQ (lnf.findColour (QuorColourId::textOnAccent).getARGB(), 0xFF0E0A06u);
    EXPECT_EQ (lnf.findColour (QuorColourId::beatRow).getARGB(), theme.colours[ColourTheme::beatRow]);
    EXPECT_EQ (lnf.findColour (QuorColourId::rowNumberText).getARGB(), theme.colours[ColourTheme::rowNumberText]);

    juce::TextEditor editor;
    editor.setLookAndFeel (&lnf);
    EXPECT_EQ (editor.findColour (juce::TextEditor::backgroundColourId).getARGB(), theme.colours[ColourTheme::panel]);
    EXPECT_EQ (editor.findColour (juce::TextEditor::textColourId).getARGB(), theme.colours[ColourTheme::text]);
    EXPECT_EQ (editor.findColour (juce::CaretComponent::caretColourId).getARGB(), theme.colours[ColourTheme::text]);
    EXPECT_EQ (editor.findColour (juce::TextEditor::highlightColourId).getARGB(),
               (theme.colours[ColourTheme::accent] & 0x00FFFFFFu) | 0x8C000000u);
    editor.setLookAndFeel (nullptr);

    EXPECT_EQ (lnf.findColour (juce::ScrollBar::thumbColourId), theme.get (ColourTheme::surface).brighter (0.2f));
    EXPECT_EQ (lnf.findColour (juce::PopupMenu::backgroundColourId).getARGB(), 0u);
    EXPECT_EQ (lnf.findColour (juce::ResizableWindow::backgroundColourId).getARGB(), theme.colours[ColourTheme::background]);
}

TEST (ColourTheme, AccentLookupFollowsTheComponentsLookAndFeel)
{
    QuorLookAndFeel lnf;
    lnf.setTheme (makeBrightTheme());

    juce::Component parent, child;
    parent.addChildComponent (child);
    parent.setLookAndFeel (&lnf);
    EXPECT_EQ (findAccentColour (child, 14).getARGB(), makeBrightTheme().accents[2]);
    parent.setLookAndFeel (nullptr);

    juce::LookAndFeel_V4 foreign;
    foreign.setColour (QuorColourId::text, juce::Colour (0xFF123456));
    child.setLookAndFeel (&foreign);
    EXPECT_EQ (findAccentColour (child, 3).getARGB(), 0xFF123456u);
    child.setLookAndFeel (nullptr);
}

TEST (ColourTheme, DerivedShadesTruncate)
{
    const juce::Colour c (0x80102030);
    EXPECT_EQ (lightenTowardsWhite (c, 0.5f).getARGB(), 0x80878F97u);  // 255 - 239/2 = 135.5 -> 135
    EXPECT_EQ (scaleChannels (c, 0.8f).getARGB(), 0x800C1926u);
    EXPECT_EQ (atAlpha (c, 0.55f).getAlpha(), 140);
    EXPECT_EQ (atAlphaByte (c, 0x8C).getARGB(), 0x8C102030u);
}
} // namespace colour_theme_test
