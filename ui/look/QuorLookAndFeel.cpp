/*
 * Draws buttons, text editors, menus, sliders and tooltips in the colours of a theme. setTheme
 * stores the theme and then copies it into the framework's colour ids, so widgets painted by the
 * base class, and components that ask by id, match the methods here that read a theme slot
 * directly. Menus and tooltips take two passes, one that measures and one that paints, and the two
 * must agree on margins and fonts or text is cut off. For tooltips both passes go through
 * buildTooltipLayout, which styles the lines and wraps them to a given width.
 */
#include "QuorLookAndFeel.h"

#include <juce_gui_extra/juce_gui_extra.h>

namespace quornote
{
juce::String getSystemUiTypefaceName()
{
    return juce::Font::getDefaultSansSerifFontName();
}

QuorLookAndFeel::QuorLookAndFeel()
{
    font = juce::Font (getSystemUiTypefaceName(), 14.0f, juce::Font::plain);
    // Replaces the 14 given above, so buttons, labels and menus are set at 13.
    font.setHeight (13.0f);
    // Fills the colour ids during construction, so that a component finds theme colours from its
    // first paint.
    setTheme (makeClassicTheme());
}

QuorLookAndFeel::~QuorLookAndFeel() = default;

void QuorLookAndFeel::setTheme (const ColourTheme& newTheme)
{
    // Stored first, because applyThemeColours reads the member. Setting colours on a look and feel
    // repaints nothing by itself, so a visible component shows the new theme at its next repaint.
    theme = newTheme;
    applyThemeColours();
}

// Writes the application's own ids first, then groups of framework ids that share a slot. Ids not
// listed keep what the base class gave them. A colour set by hand on this object for a listed id
// is overwritten at the next theme change; one set on a single component still wins there.
void QuorLookAndFeel::applyThemeColours()
{
    using S = ColourTheme;
    auto set = [this] (int id, juce::Colour c) { setColour (id, c); };
    auto c = [this] (S::Slot s) { return theme.get (s); };

    set (QuorColourId::background,   c (S::background));
    set (QuorColourId::panel,        c (S::panel));
    set (QuorColourId::surface,      c (S::surface));
    set (QuorColourId::outline,      c (S::outline));
    set (QuorColourId::text,         c (S::text));
    set (QuorColourId::textDim,      c (S::textDim));
    set (QuorColourId::accent,       c (S::accent));
    set (QuorColourId::accentDim,    c (S::accentDim));
    set (QuorColourId::textOnAccent, c (S::textOnAccent));
    set (QuorColourId::tint,         c (S::tint));
    set (QuorColourId::good,         c (S::good));
    set (QuorColourId::bad,          c (S::bad));
    // A constant rather than a theme slot, so it stays the same whichever theme is set.
    set (QuorColourId::keyHint,      juce::Colour (keyHintArgb));
    set (QuorColourId::playhead,     c (S::playhead));
    set (QuorColourId::cursorRow,    c (S::cursorRow));
    set (QuorColourId::cursorCell,   c (S::cursorCell));
    set (QuorColourId::editMode,     c (S::editMode));
    set (QuorColourId::noteText,       c (S::noteText));
    set (QuorColourId::instrumentText, c (S::instrumentText));
    set (QuorColourId::volumeText,     c (S::volumeText));
    set (QuorColourId::effectText,     c (S::effectText));
    set (QuorColourId::emptyText,      c (S::emptyText));
    set (QuorColourId::rowNumberText,  c (S::rowNumberText));
    set (QuorColourId::beatRow,      c (S::beatRow));

    using namespace juce;

    const auto background = c (S::background);
    // The list type is spelled out because the ids are enumerators of different enum types, from
    // which a braced list cannot deduce a common one.
    for (int id : std::initializer_list<int> { ResizableWindow::backgroundColourId, AlertWindow::backgroundColourId,
                    TabbedComponent::backgroundColourId, KeyMappingEditorComponent::backgroundColourId })
        set (id, background);

    const auto panel = c (S::panel);
    for (int id : std::initializer_list<int> { TextEditor::backgroundColourId, Slider::backgroundColourId, Slider::textBoxBackgroundColourId,
                    ListBox::backgroundColourId, ComboBox::backgroundColourId, ScrollBar::backgroundColourId,
                    ScrollBar::trackColourId, TreeView::backgroundColourId, ProgressBar::backgroundColourId,
                    TooltipWindow::backgroundColourId, BubbleComponent::backgroundColourId })
        set (id, panel);

    const auto surface = c (S::surface);
    for (int id : std::initializer_list<int> { TextButton::buttonColourId, Slider::trackColourId, ComboBox::buttonColourId,
                    TableHeaderComponent::backgroundColourId })
        set (id, surface);

    // The track above takes the panel colour, so the thumb uses a lighter shade of surface to
    // stand out from it.
    set (ScrollBar::thumbColourId, surface.brighter (0.2f));

    const auto outline = c (S::outline);
    for (int id : std::initializer_list<int> { TextEditor::outlineColourId, Slider::textBoxOutlineColourId, ListBox::outlineColourId,
                    AlertWindow::outlineColourId, ComboBox::outlineColourId, TreeView::linesColourId,
                    TableHeaderComponent::outlineColourId, GroupComponent::outlineColourId,
                    TooltipWindow::outlineColourId, BubbleComponent::outlineColourId,
                    TabbedComponent::outlineColourId, TabbedButtonBar::tabOutlineColourId })
        set (id, outline);

    const auto text = c (S::text);
    for (int id : std::initializer_list<int> { Label::textColourId, TextButton::textColourOffId, TextButton::textColourOnId,
                    TextEditor::textColourId, TextEditor::highlightedTextColourId, CaretComponent::caretColourId,
                    Slider::textBoxTextColourId, ListBox::textColourId, PopupMenu::textColourId,
                    PopupMenu::highlightedTextColourId, AlertWindow::textColourId, ComboBox::textColourId,
                    ToggleButton::textColourId, TableHeaderComponent::textColourId, TooltipWindow::textColourId,
                    TabbedButtonBar::frontTextColourId, KeyMappingEditorComponent::textColourId })
        set (id, text);

    const auto textDim = c (S::textDim);
    for (int id : std::initializer_list<int> { PopupMenu::headerTextColourId, ComboBox::arrowColourId, ToggleButton::tickDisabledColourId,
                    GroupComponent::textColourId, TabbedButtonBar::tabTextColourId })
        set (id, textDim);

    const auto accent = c (S::accent);
    for (int id : std::initializer_list<int> { TextButton::buttonOnColourId, TextEditor::focusedOutlineColourId, Slider::thumbColourId,
                    PopupMenu::highlightedBackgroundColourId, ComboBox::focusedOutlineColourId,
                    ToggleButton::tickColourId, TreeView::dragAndDropIndicatorColourId,
                    TreeView::selectedItemBackgroundColourId, TableHeaderComponent::highlightColourId,
                    HyperlinkButton::textColourId, ProgressBar::foregroundColourId,
                    TabbedButtonBar::frontOutlineColourId })
        set (id, accent);

    // 0x8C is 140 of 255, about 55 percent, so the editor's background shows through the selection
    // while selected text keeps the colour set above.
    set (TextEditor::highlightColourId, atAlphaByte (accent, 0x8C));

    // The popup background has to be transparent: the framework decides from this colour whether
    // the menu window is opaque, and an opaque one could not show what lies behind the margin
    // around the card painted by drawPopupMenuBackground.
    for (int id : std::initializer_list<int> { Label::backgroundColourId, TextEditor::shadowColourId, PopupMenu::backgroundColourId })
        set (id, Colour (0x00000000));
}

//==============================================================================
void QuorLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                            bool highlighted, bool down)
{
    auto base = backgroundColour;
    // Pressed is tested before hovered, since a pressed button normally has the mouse over it as
    // well.
    if (down)             base = base.darker (0.18f);
    else if (highlighted) base = base.brighter (0.12f);

    const bool on = button.getToggleState();
    // Replaces the shaded colour, so a toggled button looks the same whether hovered, pressed or
    // idle.
    if (on)
        base = slot (ColourTheme::accent);

    // The half-pixel inset lets the one-pixel outline cover whole pixels instead of blurring over
    // two: a width of 80 gives edges at 0.5 and 79.5.
    const auto area = juce::Rectangle<float> (0.5f, 0.5f,
                                              juce::jmax (0.0f, (float) button.getWidth() - 1.0f),
                                              juce::jmax (0.0f, (float) button.getHeight() - 1.0f));
    g.setColour (base);
    g.fillRoundedRectangle (area, 4.0f);
    g.setColour (slot (ColourTheme::outline));
    g.drawRoundedRectangle (area, 4.0f, 1.0f);

    if (button.hasKeyboardFocus (false))
        drawThemeOutline (*this, g, area, 4.0f, on ? 1 : 0);
}

juce::Font QuorLookAndFeel::getTextButtonFont (juce::TextButton&, int)  { return font; }
juce::Font QuorLookAndFeel::getLabelFont (juce::Label&)                 { return font; }
juce::Font QuorLookAndFeel::getPopupMenuFont()                          { return font; }

void QuorLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    // Asked through the virtual method instead of reading the member, so an override of the button
    // font takes effect here too.
    g.setFont (getTextButtonFont (button, button.getHeight()));

    juce::Colour colour;
    // The toggle state comes first because the button is then filled with the accent, whatever its
    // own colour. Otherwise the choice rests on the button's unshaded colour, so hovering or
    // pressing does not flip the text between dark and light.
    if (button.getToggleState())
        colour = slot (ColourTheme::textOnAccent);
    else if (perceivedBrightness (button.findColour (juce::TextButton::buttonColourId)) > 0.55f)
        colour = juce::Colour (0xFF101010);
    else
        colour = slot (ColourTheme::text);

    g.setColour (colour);

    // At a width of 18, an inset of 6 would leave 6 pixels for the text; an inset of 1 leaves 16.
    const int inset = button.getWidth() < 20 ? 1 : 6;
    const auto area = juce::Rectangle<int> (inset, 2, juce::jmax (0, button.getWidth() - 2 * inset),
                                            juce::jmax (0, button.getHeight() - 4));
    // One line, squeezed to no less than 90 percent of its width before the text is shortened.
    g.drawFittedText (button.getButtonText(), area, juce::Justification::centred, 1, 0.9f);
}

void QuorLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // Asks the editor rather than the theme, so a colour set on one editor is honoured.
    g.setColour (editor.findColour (juce::TextEditor::backgroundColourId));
    g.fillRoundedRectangle (juce::Rectangle<float> (0.0f, 0.0f, (float) width, (float) height), 3.0f);
}

void QuorLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    // The focus may sit in a child of the editor, so parents count too; the pointer is null when
    // no component has the focus.
    const bool focusInside = focused != nullptr && (focused == &editor || editor.isParentOf (focused));

    g.setColour (editor.findColour (focusInside ? juce::TextEditor::focusedOutlineColourId
                                                : juce::TextEditor::outlineColourId));
    g.drawRoundedRectangle (juce::Rectangle<float> (0.5f, 0.5f, juce::jmax (0.0f, (float) width - 1.0f),
                                                    juce::jmax (0.0f, (float) height - 1.0f)), 3.0f, 1.0f);
}

//==============================================================================
void QuorLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    // Leaves six pixels on each side for the shadow to show in, so a 200 x 100 window holds a 188
    // x 88 card.
    const auto card = juce::Rectangle<float> (6.0f, 6.0f, juce::jmax (0.0f, (float) width - 12.0f),
                                              juce::jmax (0.0f, (float) height - 12.0f));
    juce::Path path;
    path.addRoundedRectangle (card, 8.0f);
    // Drawn before the card, which then covers the part of the shadow that falls beneath it.
    juce::DropShadow (juce::Colours::black.withAlpha ((juce::uint8) 0x8C), 10, { 0, 2 }).drawForPath (g, path);

    g.setColour (slot (ColourTheme::surface));
    g.fillRoundedRectangle (card, 8.0f);
    g.setColour (atAlphaByte (slot (ColourTheme::accent), 0x73));
    g.drawRoundedRectangle (juce::Rectangle<float> (6.5f, 6.5f, juce::jmax (0.0f, (float) width - 13.0f),
                                                    juce::jmax (0.0f, (float) height - 13.0f)), 8.0f, 1.2f);
}

void QuorLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                         bool isSeparator, bool isActive, bool isHighlighted, bool isTicked,
                                         bool hasSubMenu, const juce::String& text, const juce::String& shortcutKeyText,
                                         const juce::Drawable*, const juce::Colour* textColour)
{
    const float x = (float) area.getX(), y = (float) area.getY();
    const int h = area.getHeight();

    // A separator ignores the text, tick and arrow and ends here, with one line along the top of
    // its area.
    if (isSeparator)
    {
        if (h > 0)
        {
            g.setColour (slot (ColourTheme::outline));
            g.fillRect (juce::Rectangle<int> (area.getX() + 6, area.getY(), juce::jmax (0, area.getWidth() - 12), 1));
        }
        return;
    }

    juce::Colour colour;
    // A disabled item gets no accent bar even under the mouse and falls through to the dim colour.
    if (isHighlighted && isActive)
    {
        g.setColour (slot (ColourTheme::accent));
        g.fillRoundedRectangle (juce::Rectangle<float> (x + 4.0f, y + 1.0f, juce::jmax (0.0f, (float) area.getWidth() - 8.0f),
                                                        juce::jmax (0.0f, (float) h - 2.0f)), 5.0f);
        colour = slot (ColourTheme::textOnAccent);
    }
    else
    {
        colour = slot (isActive ? ColourTheme::text : ColourTheme::textDim);
    }

    const auto menuFont = getPopupMenuFont();
    g.setFont (menuFont);

    // What remains of r after each cut becomes the text area, so the order of the cuts sets the
    // layout. For an item 200 wide at x = 0 with a submenu and no shortcut, the tick column takes
    // 18, the right margin 12 and the arrow 14, leaving 18 to 174; the text is then drawn from 24
    // to 168.
    auto r = area;
    const int column = juce::jmin (r.getWidth(), 18);
    // Removed whether or not the item is ticked, so the texts of ticked and unticked items line
    // up.
    r.removeFromLeft (column);
    // Height of the tick and arrow with 4 pixels kept above and below, and 0 when the item is
    // lower than 8.
    const float e = (float) juce::jmax (h - 8, 0);

    if (isTicked)
    {
        const float t = (float) juce::jmax (column - 8, 0);
        juce::Path tick;
        // With a height of 24 and the full column, e is 16 and t is 10, so the stroke runs through
        // (6, 12), (8, 17) and (13, 6) relative to the item's corner.
        tick.startNewSubPath (x + 6.0f, y + 4.0f + e / 2.0f);
        tick.lineTo (x + 3.0f + t / 2.0f, y + 1.0f + e);
        tick.lineTo (x + 3.0f + t, y + 6.0f);
        g.setColour (colour);
        g.strokePath (tick, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }

    r.removeFromRight (juce::jmin (r.getWidth(), 12));

    if (hasSubMenu)
    {
        const int s = juce::jmin (r.getWidth(), 14);
        const auto strip = r.removeFromRight (s);
        const float a = (float) strip.getX() + 4.0f;
        juce::Path arrow;
        arrow.startNewSubPath (a, y + 4.0f);
        arrow.lineTo (a + (float) juce::jmax (s - 8, 0), y + 4.0f + e / 2.0f);
        arrow.lineTo (a, y + 4.0f + e);
        g.setColour (colour);
        g.strokePath (arrow, juce::PathStrokeType (1.5f));
    }

    if (shortcutKeyText.isNotEmpty())
    {
        // Text 30 pixels wide asks for 44 and gets the minimum of 60. The jmin below stops it from
        // taking more than is left, in which case the item text gets no room.
        const int wanted = juce::jmax (juce::roundToInt (menuFont.getStringWidthFloat (shortcutKeyText)) + 14, 60);
        const auto shortcutArea = r.removeFromRight (juce::jmin (wanted, r.getWidth()));
        g.setColour (isHighlighted ? atAlphaByte (slot (ColourTheme::textOnAccent), 0xBF) : slot (ColourTheme::textDim));
        g.drawText (shortcutKeyText, shortcutArea, juce::Justification::centredRight, false);
    }

    // Applied after the tick and arrow are drawn, so an item's own colour reaches its text alone.
    // Disabled and highlighted items keep the colours chosen above, which suit their backgrounds.
    if (textColour != nullptr && isActive && ! isHighlighted)
        colour = *textColour;

    g.setColour (colour);
    g.drawFittedText (text, juce::Rectangle<int> (r.getX() + 6, area.getY(), juce::jmax (0, r.getWidth() - 12), h),
                      juce::Justification::centredLeft, 1);
}

void QuorLookAndFeel::getIdealPopupMenuItemSizeWithOptions (const juce::String& text, bool isSeparator,
                                                            int standardMenuItemHeight, int& idealWidth,
                                                            int& idealHeight, const juce::PopupMenu::Options&)
{
    if (isSeparator)
    {
        idealWidth = 50;
        // A standard height of zero or less means none was given, hence the fixed 10.
        idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight / 2 : 10;
        return;
    }

    const auto menuFont = getPopupMenuFont();
    // With the 13-pixel menu font this gives 17; a larger standard height wins.
    idealHeight = juce::roundToInt (menuFont.getHeight() * 1.3f);
    if (standardMenuItemHeight > 0)
        idealHeight = juce::jmax (standardMenuItemHeight, idealHeight);

    // The 70 covers what drawPopupMenuItem takes from the width: 18 for the tick, 12 at the right,
    // 14 for the arrow and 12 around the text, 56 in all, with 14 to spare. Widening one of those
    // parts uses up that reserve.
    idealWidth = juce::roundToInt (menuFont.getStringWidthFloat (text)) + 70;
}

// Asks for no window shadow from the system, since drawPopupMenuBackground paints its own.
int QuorLookAndFeel::getMenuWindowFlags()       { return 0; }
// Six pixels outside the card plus four inside it, so items stay clear of the card's edge; it has
// to grow with the card's inset.
int QuorLookAndFeel::getPopupMenuBorderSize()   { return 10; }

void QuorLookAndFeel::drawMenuBarBackground (juce::Graphics& g, int width, int height, bool, juce::MenuBarComponent&)
{
    g.fillAll (slot (ColourTheme::panel));
    g.setColour (slot (ColourTheme::outline));
    g.fillRect (0, height - 1, width, 1);
}

void QuorLookAndFeel::drawMenuBarItem (juce::Graphics& g, int width, int height, int, const juce::String& itemText,
                                       bool isMouseOverItem, bool isMenuOpen, bool, juce::MenuBarComponent&)
{
    // The open state goes first, because the mouse is often still over the item whose menu is
    // open.
    if (isMenuOpen)
    {
        g.setColour (slot (ColourTheme::accent));
        g.fillRect (0, 0, width, height);
    }
    else if (isMouseOverItem)
    {
        g.setColour (slot (ColourTheme::surfaceHover));
        g.fillRect (0, 0, width, height);
    }

    g.setFont (font);
    g.setColour (slot (isMenuOpen ? ColourTheme::textOnAccent : ColourTheme::text));
    g.drawText (itemText, 0, 0, width, height, juce::Justification::centred, true);
}

//==============================================================================
void QuorLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown,
                                    int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox& box)
{
    LookAndFeel_V4::drawComboBox (g, width, height, isButtonDown, buttonX, buttonY, buttonW, buttonH, box);

    // The ring follows the base class's drawing, which would otherwise paint over it. Passing
    // false counts focus on the box itself and not on a child, such as the text field of an
    // editable box.
    if (box.hasKeyboardFocus (false))
    {
        g.setColour (slot (ColourTheme::accent));
        g.drawRoundedRectangle (juce::Rectangle<float> (1.5f, 1.5f, juce::jmax (0.0f, (float) width - 3.0f),
                                                        juce::jmax (0.0f, (float) height - 3.0f)), 2.5f, 2.0f);
    }
}

void QuorLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                        float sliderPos, float minSliderPos, float maxSliderPos,
                                        juce::Slider::SliderStyle style, juce::Slider& slider)
{
    using SS = juce::Slider::SliderStyle;
    const float fx = (float) x, fy = (float) y, fw = (float) width, fh = (float) height;

    if (style == SS::LinearHorizontal || style == SS::LinearBar)
    {
        const float cy = fy + fh / 2.0f;
        g.setColour (slot (ColourTheme::surface));
        g.fillRoundedRectangle (fx, cy - 2.0f, fw, 4.0f, 2.0f);
        g.setColour (slot (ColourTheme::accent));
        // sliderPos is the thumb's centre in pixels, so the bar ends beneath the thumb; the clamp
        // covers a position left of the track.
        g.fillRoundedRectangle (fx, cy - 2.0f, juce::jmax (0.0f, sliderPos - fx), 4.0f, 2.0f);

        const auto thumb = juce::Rectangle<float> (12.0f, 12.0f).withCentre ({ sliderPos, cy });
        // Filled with the accent still set from the bar, so a colour change placed between the two
        // would alter the thumb.
        g.fillEllipse (thumb);
        g.setColour (slot (ColourTheme::text));
        g.drawEllipse (thumb, 1.0f);
        return;
    }

    if (style == SS::LinearVertical || style == SS::LinearBarVertical)
    {
        const float cx = fx + fw / 2.0f;
        g.setColour (slot (ColourTheme::surface));
        g.fillRoundedRectangle (cx - 2.0f, fy, 4.0f, fh, 2.0f);
        g.setColour (slot (ColourTheme::accent));
        // Values grow upwards, so the bar hangs from the thumb to the bottom: with y = 0, a height
        // of 100 and the thumb at 30, it is 70 high.
        g.fillRoundedRectangle (cx - 2.0f, sliderPos, 4.0f, juce::jmax (0.0f, fy + fh - sliderPos), 2.0f);

        const auto thumb = juce::Rectangle<float> (12.0f, 12.0f).withCentre ({ cx, sliderPos });
        g.fillEllipse (thumb);
        g.setColour (slot (ColourTheme::text));
        g.drawEllipse (thumb, 1.0f);
        return;
    }

    // Remaining styles, such as those with two or three thumbs, are left to the base class, which
    // takes its colours from the ids filled by applyThemeColours.
    LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
}

//==============================================================================
juce::Rectangle<int> QuorLookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                        juce::Rectangle<int> parentArea)
{
    // White is a placeholder, since the colour has no effect on the measured size; 300 is the
    // width at which long lines wrap.
    const auto layout = buildTooltipLayout (tipText, juce::Colours::white, 300.0f);
    const auto area = parentArea.reduced (6);

    // Margins of 12 at each side and 8 above and below, as in drawTooltip, plus one pixel for the
    // fraction the cast drops: a layout of 120.6 x 34.2 gives 145 x 51.
    int w = (int) layout.getWidth() + 25;
    int h = (int) layout.getHeight() + 17;

    // The measured width leaves out the line-break characters, yet the layout that drawTooltip
    // makes at w - 24 still has to fit them, or a line wraps and the last one is cut off.
    for (int extra = 0; extra < 40; extra += 2)
    {
        // Tests the very width drawTooltip will use, widening by 2 up to 38 extra pixels, and
        // stops at the first width that needs no more lines than the first layout. If none does,
        // the first measurement stands.
        const auto check = buildTooltipLayout (tipText, juce::Colours::white, (float) (w + extra - 24));
        if (check.getNumLines() <= layout.getNumLines())
        {
            w += extra;
            h = (int) check.getHeight() + 17;
            break;
        }
    }

    w = juce::jmin (w, juce::jmax (0, area.getWidth()));
    h = juce::jmin (h, juce::jmax (0, area.getHeight()));

    int x = screenPos.x;
    int y = screenPos.y + 18;
    // Flips above the pointer when there is no room below: with the area ending at 594, a pointer
    // at 580 and a height of 51, the bottom would be 649, so y becomes 511.
    if (y + h > area.getBottom())
        y = screenPos.y - h - 18;

    // Runs after the flip, so a tooltip that fits on neither side is still moved into the area.
    // Width and height were cut to the area beforehand, and jmax keeps the limits in order.
    x = juce::jlimit (area.getX(), area.getX() + juce::jmax (area.getWidth() - w, 0), x);
    y = juce::jlimit (area.getY(), area.getY() + juce::jmax (area.getHeight() - h, 0), y);
    return { x, y, w, h };
}

void QuorLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const float w = (float) width, h = (float) height;
    // Covers the corners outside the rounded card, which the fills below do not reach.
    g.fillAll (findColour (QuorColourId::background));

    g.setColour (findColour (juce::TooltipWindow::backgroundColourId));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 7.0f);
    g.setColour (findColour (juce::TooltipWindow::outlineColourId));
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (0.0f, w - 1.0f), juce::jmax (0.0f, h - 1.0f), 7.0f, 1.0f);
    g.setColour (atAlphaByte (slot (ColourTheme::accent), 0x59));
    g.drawRoundedRectangle (1.5f, 1.5f, juce::jmax (0.0f, w - 3.0f), juce::jmax (0.0f, h - 3.0f), 6.0f, 1.0f);

    // The 24 and the offsets of 12 and 8 below mirror getTooltipBounds; changing them in one place
    // alone makes lines wrap differently from what was measured.
    const auto layout = buildTooltipLayout (text, findColour (juce::TooltipWindow::textColourId), juce::jmax (0.0f, w - 24.0f));
    layout.draw (g, { 12.0f, 8.0f, juce::jmax (0.0f, w - 24.0f), juce::jmax (0.0f, h - 16.0f) });
}

//==============================================================================
void drawThemeOutline (const QuorLookAndFeel& lnf, juce::Graphics& g, juce::Rectangle<float> area,
                       float cornerSize, int colourIndex)
{
    // The ring lies 1.5 pixels inside the area and its radius shrinks by as much, so a corner of 4
    // becomes 2.5 and the curves stay parallel.
    const auto ring = juce::Rectangle<float> (area.getX() + 1.5f, area.getY() + 1.5f,
                                              juce::jmax (0.0f, area.getWidth() - 3.0f),
                                              juce::jmax (0.0f, area.getHeight() - 3.0f));
    g.setColour (lnf.slot (colourIndex == 1 ? ColourTheme::textOnAccent : ColourTheme::accent));
    g.drawRoundedRectangle (ring, juce::jmax (0.0f, cornerSize - 1.5f), 2.0f);
}

juce::Font makeTooltipFont()
{
    return juce::Font (getSystemUiTypefaceName(), 14.5f, juce::Font::plain);
}

namespace
{
    bool isTooltipLabel (const juce::String& line, int colon)
    {
        // Rejects a missing colon, which arrives as -1, as well as a leading one and a label
        // longer than 23 characters.
        if (colon < 1 || colon > 23)
            return false;

        for (int i = 0; i < colon; ++i)
        {
            const auto ch = line[i];
            // Digits are not allowed, so "Shift-click: select" has a label, while in "12:30" the
            // colon is ordinary text.
            const bool allowed = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || ch == ' ' || ch == '/' || ch == '-';
            if (! allowed)
                return false;
        }
        return true;
    }
}

juce::TextLayout buildTooltipLayout (const juce::String& text, juce::Colour colour, float maxWidth)
{
    const auto plain = makeTooltipFont();
    auto bold = plain;
    bold.setBold (true);

    juce::AttributedString attributed;
    attributed.setJustification (juce::Justification::topLeft);

    // A tooltip of one line has no title, so it stays in the plain face.
    if (! text.containsAnyOf ("\r\n"))
    {
        attributed.append (text, plain, colour);
    }
    else
    {
        juce::StringArray lines;
        // Pairs are replaced before single carriage returns; the other way round, each pair would
        // turn into two breaks and leave an empty line.
        const auto normalised = text.replace ("\r\n", "\n").replaceCharacter ('\r', '\n');
        lines.addTokens (normalised, "\n", {});

        // Scales the alpha of the given colour, so 255 becomes 140 and text that is already
        // translucent gets fainter in proportion.
        const auto labelColour = colour.withAlpha ((juce::uint8) juce::jmin (255, juce::roundToInt (colour.getAlpha() * 0.55f)));

        for (int i = 0; i < lines.size(); ++i)
        {
            auto line = lines[i];
            // Puts back the break that splitting removed, except after the last line, where it
            // would add an empty one.
            if (i < lines.size() - 1)
                line << "\n";

            // Handled before the label test, so a title containing a colon stays bold throughout.
            if (i == 0)
            {
                attributed.append (line, bold, colour.brighter (0.4f));
                continue;
            }

            const int colon = line.indexOfChar (':');
            if (isTooltipLabel (line, colon))
            {
                // Splits at the first colon, which stays with the dimmed label; later colons
                // belong to the value.
                attributed.append (line.substring (0, colon + 1), plain, labelColour);
                attributed.append (line.substring (colon + 1), plain, colour);
            }
            else
            {
                attributed.append (line, plain, colour);
            }
        }
    }

    juce::TextLayout layout;
    // The height limit is far beyond a real tooltip, so the width alone shapes the layout and
    // callers can read the full height from it.
    layout.createLayout (attributed, maxWidth, 10000000.0f);
    return layout;
}
} // namespace quornote
