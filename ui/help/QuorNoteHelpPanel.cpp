/*
 * Lays out and paints the overlay and passes clicks, links, keys and focus between the tab strip
 * and the two document panes. A tab click goes from the strip through onTabChanged to setTab,
 * which keeps currentTab, the strip's selection and the panes' visibility in step; cross links,
 * showHelpHome and showHelpTopic take the same route. Layout, painting and mouse presses work out
 * geometryFor from the current size, so the button is pressed where it was drawn. Closing is left
 * to the owner through onClose.
 */
#include "QuorNoteHelpPanel.h"
#include "DocModel.h"
#include "core/ProductName.h"

#include "ui/look/ColourTheme.h"
#include "ui/look/FontSet.h"

using namespace quornote;

namespace
{
constexpr int tabWidth = 140;
constexpr int tabPitch = 146;
constexpr int stripHeight = 38;

// A missing typeface gives JUCE's default font at the same height. A font made from a typeface
// starts at a default height, so the height is set afterwards.
juce::Font fontOn (const juce::Typeface::Ptr& face, float height)
{
    if (face == nullptr)
        return juce::Font (height);
    return juce::Font (face).withHeight (height);
}

/** The surface one step brighter: each channel moves 1/1.04 of its way from white. */
juce::Colour brightenedSurface (juce::Colour c)
{
    // A channel of 28 lies 227 below white; 227 / 1.04 is about 218.3, which gives 37. Black rises
    // to 10 and 255 stays 255, so no channel gets darker.
    const auto lift = [] (juce::uint8 v) { return (juce::uint8) juce::jlimit (0, 255, juce::roundToInt (255.0f - (255.0f - (float) v) / 1.04f)); };
    return juce::Colour (lift (c.getRed()), lift (c.getGreen()), lift (c.getBlue()), c.getAlpha());
}
} // namespace

//============================================================================== TabStrip
QuorNoteHelpPanel::TabStrip::TabStrip()
{
    setOpaque (false);
}

void QuorNoteHelpPanel::TabStrip::setSelectedTab (int tab)
{
    if (tab == selectedTab)
        return;
    selectedTab = tab;
    repaint();
}

// The six pixels from 140 to 145 belong to neither tab, so a press there changes nothing.
int QuorNoteHelpPanel::TabStrip::tabAt (int x)
{
    if (x >= 0 && x < tabWidth)
        return 0;
    if (x >= tabPitch && x < tabPitch + tabWidth)
        return 1;
    return -1;
}

void QuorNoteHelpPanel::TabStrip::mouseDown (const juce::MouseEvent& e)
{
    const int tab = tabAt (e.getPosition().x);
    if (tab < 0 || tab == selectedTab)
        return;

    // The selection is stored before the callback runs. The panel's setTab then calls
    // setSelectedTab with the same tab, which returns at once without a second repaint.
    selectedTab = tab;
    repaint();
    if (onTabChanged)
        onTabChanged (tab);
}

void QuorNoteHelpPanel::TabStrip::paint (juce::Graphics& g)
{
    const auto surface = findColour (QuorColourId::surface);
    g.fillAll (surface);
    g.setFont (fontOn (typeface, 15.0f));

    for (int i = 0; i < 2; ++i)
    {
        const int x = tabPitch * i;
        const bool selected = i == selectedTab;

        g.setColour (selected ? brightenedSurface (surface) : surface);
        g.fillRect (x, 0, tabWidth, stripHeight);

        g.setColour (atAlphaByte (findColour (QuorColourId::outline), 0x73));
        g.fillRect (x, 37, tabWidth, 1);

        if (selected)
        {
            // Drawn after the outline, so on the selected tab the accent bar at y 35 to 37 covers
            // the outline's row at 37.
            g.setColour (findColour (QuorColourId::accent));
            g.fillRect (x, 35, tabWidth, 3);
        }

        g.setColour (findColour (selected ? QuorColourId::text : QuorColourId::textDim));
        g.drawText (i == 0 ? "Help" : "Settings", x, 0, tabWidth, stripHeight, juce::Justification::centred, false);
    }
}

//============================================================================== Panel
QuorNoteHelpPanel::Geometry QuorNoteHelpPanel::geometryFor (int W, int H)
{
    // The card keeps 32 pixels free on each side until it reaches 1100 x 820: at 1280 x 800 it is
    // 1100 x 736 at (90, 32). Its size is held at 40 or more, and the second term of cardX and
    // cardY recentres it then: a width of 80 gives fitW 16, cardW 40 and cardX 32 - 12 = 20.
    const int fitW = juce::jmin (W - 64, 1100), fitH = juce::jmin (H - 64, 820);
    const int cardW = juce::jmax (40, fitW), cardH = juce::jmax (40, fitH);
    const int cardX = (W - fitW) / 2 + (fitW - cardW) / 2;
    const int cardY = (H - fitH) / 2 + (fitH - cardH) / 2;

    Geometry geometry;
    geometry.card = { cardX, cardY, cardW, cardH };
    geometry.inner = { cardX + 24, cardY + 24, juce::jmax (0, cardW - 48), juce::jmax (0, cardH - 48) };
    geometry.header = geometry.inner.withHeight (juce::jmin (44, geometry.inner.getHeight()));
    // Right-aligned in the inner area and centred on the header: the inset of 24 less half the
    // button's height of 28 leaves the 10.
    geometry.button = { geometry.inner.getRight() - 104, cardY + 10 + geometry.header.getHeight() / 2, 104, 28 };
    return geometry;
}

QuorNoteHelpPanel::QuorNoteHelpPanel (core::TypedSettings& s)
    : settings (s),
      typeface (createEmbeddedTypeface (EmbeddedFace::regular)),
      communityUrl (communityInviteUrl())
{
    helpPane.setTypeface (typeface);
    addAndMakeVisible (helpPane);

    tabStrip.typeface = typeface;
    tabStrip.setSelectedTab (0);
    tabStrip.onTabChanged = [this] (int tab) { setTab (tab); };
    addAndMakeVisible (tabStrip);

    // The settings pane starts hidden, matching currentTab 0. Both panes keep a pointer to the
    // caller's settings, which must outlive the panel.
    settingsPane.setTypeface (typeface);
    settingsPane.settings = &settings;
    addChildComponent (settingsPane);
    helpPane.settings = &settings;

    // A link of another kind is ignored. The tab is switched first, so that the pane is visible
    // and its rows are refreshed before the page is scrolled to and flashed.
    helpPane.onCrossLink = [this] (const juce::String& kind, const juce::String& target)
    {
        if (kind != "settings")
            return;
        setTab (1);
        settingsPane.revealPage (target);
    };

    settingsPane.onCrossLink = [this] (const juce::String& kind, const juce::String& target)
    {
        if (kind != "help")
            return;
        setTab (0);
        helpPane.revealPage (target);
    };

    setWantsKeyboardFocus (true);
}

QuorNoteHelpPanel::~QuorNoteHelpPanel() = default;

juce::Font QuorNoteHelpPanel::makePanelFont (float height) const
{
    return fontOn (typeface, height);
}

juce::String QuorNoteHelpPanel::titleText()
{
    return getProductName() + "  -  Help";
}

void QuorNoteHelpPanel::setTab (int tab)
{
    tab = juce::jlimit (0, 1, tab);
    // currentTab and the visibility are set before the focus moves, because focusSearchField picks
    // the field by currentTab and skips one that isn't showing.
    currentTab = tab;
    tabStrip.setSelectedTab (tab);
    helpPane.setVisible (tab == 0);
    settingsPane.setVisible (tab == 1);

    if (tab == 1)
        settingsPane.refreshSettingsRows();

    // Focus can only go to a panel that is on screen; the editor gives it again when it shows it.
    // The panel may have it already, from the page hidden just now.
    if (isShowing())
    {
        grabKeyboardFocus();
        focusSearchField();
        // Each page keeps its own last search and shows it again whole, so that a word typed next
        // starts a new search instead of being added to the old one.
        (tab == 1 ? settingsPane : helpPane).searchField.selectAll();
    }
}

void QuorNoteHelpPanel::showHelpHome()
{
    setTab (0);
    helpPane.openPage ({});
}

void QuorNoteHelpPanel::showHelpTopic (const juce::String& topicId)
{
    setTab (0);
    helpPane.clearSearch();
    helpPane.openPage (topicId);
}

void QuorNoteHelpPanel::mouseDown (const juce::MouseEvent& e)
{
    const auto geometry = geometryFor (getWidth(), getHeight());
    const auto p = e.getPosition();
    const auto& button = geometry.button;

    // Tested before the card, since the button lies on it. A press on it ends here even when
    // openUrl is empty.
    if (communityUrl.isNotEmpty() && p.x >= button.getX() && p.x < geometry.inner.getRight()
        && p.y >= button.getY() && p.y < button.getY() + 28)
    {
        if (openUrl)
            openUrl (communityUrl);
        return;
    }

    if (geometry.card.contains (p))
        return;

    if (onClose)
        onClose();
}

// Colours are looked up while painting, so a repaint is enough to show a new theme.
void QuorNoteHelpPanel::lookAndFeelChanged()
{
    repaint();
}

void QuorNoteHelpPanel::paint (juce::Graphics& g)
{
    const auto geometry = geometryFor (getWidth(), getHeight());
    const auto card = geometry.card.toFloat();

    g.fillAll (juce::Colours::black.withAlpha ((juce::uint8) 0x9E));

    g.setColour (findColour (QuorColourId::surface));
    g.fillRoundedRectangle (card, 6.0f);
    g.setColour (findColour (QuorColourId::outline));
    g.drawRoundedRectangle (card, 6.0f, 1.0f);

    g.setColour (findColour (QuorColourId::text));
    g.setFont (makePanelFont (22.0f));
    g.drawText (titleText(), geometry.header, juce::Justification::centredLeft, false);

    // No invite address is known to this build: the button is drawn only when one is set.
    if (communityUrl.isEmpty())
        return;

    const float bx = (float) geometry.button.getX(), by = (float) geometry.button.getY();
    // A translucent rim reaches three pixels past the button on each side; the border is inset by
    // half a pixel, so its one-pixel line stays inside the 104 x 28 shape.
    g.setColour (juce::Colour (0x4C5865F2));
    g.fillRoundedRectangle (bx - 3.0f, by - 3.0f, 110.0f, 34.0f, 9.0f);
    g.setColour (juce::Colour (0xFF5865F2));
    g.fillRoundedRectangle (bx, by, 104.0f, 28.0f, 7.0f);
    g.setColour (juce::Colour (0xFF838CF5));
    g.drawRoundedRectangle (bx + 0.5f, by + 0.5f, 103.0f, 27.0f, 7.0f, 1.0f);

    juce::Path bubble;
    bubble.addRoundedRectangle (bx + 5.0f, by + 9.0f, 12.0f, 8.5f, 2.5f);
    bubble.addTriangle (bx + 8.0f, by + 17.0f, bx + 10.5f, by + 20.0f, bx + 12.0f, by + 17.0f);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xF2));
    g.fillPath (bubble);
    g.setFont (makePanelFont (12.5f));
    g.drawText ("Discord", (int) bx + 24, (int) by, 80, 28, juce::Justification::centredLeft, false);
}

// Escape counts only without Shift, Ctrl or Alt; for other keys false lets JUCE offer them to the
// parent.
bool QuorNoteHelpPanel::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    if (key.getKeyCode() != juce::KeyPress::escapeKey || mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown())
        return false;

    if (onClose)
        onClose();
    return true;
}

void QuorNoteHelpPanel::focusGained (FocusChangeType)
{
    focusSearchField();
}

void QuorNoteHelpPanel::focusSearchField()
{
    auto& field = (currentTab == 1 ? settingsPane : helpPane).searchField;
    if (field.isShowing())
        field.grabKeyboardFocus();
}

void QuorNoteHelpPanel::resized()
{
    const auto geometry = geometryFor (getWidth(), getHeight());
    auto below = geometry.inner.withTrimmedTop (geometry.header.getHeight());

    // Each slice is capped by the height left, so a tiny panel ends with empty panes. At 1280 x
    // 800 the inner height of 688 loses 44, 38 and 10, which leaves 596 for them.
    tabStrip.setBounds (below.removeFromTop (juce::jmin (38, below.getHeight())));
    below.removeFromTop (juce::jmin (10, below.getHeight()));
    helpPane.setBounds (below);
    settingsPane.setBounds (below);
}
