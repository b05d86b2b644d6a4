// The look and feel of the whole editor: holds the active colour theme, publishes it under the
// system's and the framework's colour ids and draws the framework widgets flat and dark.
#pragma once

#include "ColourTheme.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace quornote
{
class QuorLookAndFeel : public juce::LookAndFeel_V4
{
public:
    QuorLookAndFeel();
    ~QuorLookAndFeel() override;

    /** Copies the whole theme and publishes it. Repaints nothing: the owner then tells its
        component tree that the look and feel changed. */
    void setTheme (const ColourTheme& newTheme);
    const ColourTheme& getTheme() const noexcept     { return theme; }

    /** Publishes the held theme in the colour table, under our ids and the framework's. */
    void applyThemeColours();

    juce::Colour slot (ColourTheme::Slot s) const noexcept { return theme.get (s); }

    //==============================================================================
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool highlighted, bool down) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;

    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area,
                            bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                            const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSizeWithOptions (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                               int& idealWidth, int& idealHeight, const juce::PopupMenu::Options&) override;
    int getMenuWindowFlags() override;
    void drawMenuBarBackground (juce::Graphics&, int width, int height, bool isMouseOverBar, juce::MenuBarComponent&) override;
    void drawMenuBarItem (juce::Graphics&, int width, int height, int itemIndex, const juce::String& itemText,
                          bool isMouseOverItem, bool isMenuOpen, bool isMouseOverBar, juce::MenuBarComponent&) override;
    int getPopupMenuBorderSize() override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;

    juce::Font getLabelFont (juce::Label&) override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle, juce::Slider&) override;

    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    /** The face the look and feel sets labels, buttons and menus in. */
    const juce::Font& getUiFont() const noexcept    { return font; }

private:
    ColourTheme theme;
    juce::Font font;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuorLookAndFeel)
};

/** The name of the system's UI face; the framework's default sans face stands in for the
    Windows face the design names, at the same heights. */
juce::String getSystemUiTypefaceName();

/** The keyboard-focus ring of a widget: 2 px over the rectangle inset by 1.5, corner reduced by
    1.5, in `accent` (colour index 0) or `textOnAccent` (1). */
void drawThemeOutline (const QuorLookAndFeel& lnf, juce::Graphics& g, juce::Rectangle<float> area,
                       float cornerSize, int colourIndex);

/** The tooltip face: the system UI face at 14.5. */
juce::Font makeTooltipFont();

/** Tooltip text laid out in reading order: a bold, brighter first line, then lines whose
    "Label:" prefix is dimmed. */
juce::TextLayout buildTooltipLayout (const juce::String& text, juce::Colour colour, float maxWidth);
} // namespace quornote
