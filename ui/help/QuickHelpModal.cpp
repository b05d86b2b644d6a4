/*
 * Draws a card of gesture hints with one tab per topic, and supplies the texts for two such cards,
 * one about the sample waveform and one about the step grid. The topic lists are built once and
 * handed to the shared modal, which keeps them beside the index of the selected topic. Painting
 * picks a tab layout by width, draws the selected topic and records where each tab landed. Clicks
 * and the mouse cursor are tested against those recorded boxes, so they work only after a paint. A
 * click on another tab changes the index and repaints.
 */
#include "QuickHelpModal.h"

#include "ui/look/ColourTheme.h"
#include "ui/look/DrawingHelpers.h"

namespace quornote
{
namespace
{
constexpr juce::uint32 cardAccent = 0xff9aa4ae;
constexpr float quickHelpBackdrop = 0.42f;

// Takes the font by value, so the caller's copy keeps its spacing. The factor is a share of the
// font height: at 9.0 it adds about 0.54 pixels between letters.
juce::Font kerned (juce::Font font)
{
    font.setExtraKerningFactor (0.06f);
    return font;
}

QuickHelpLayout samplerLayout()
{
    return {};
}

QuickHelpLayout lensLegendLayout()
{
    QuickHelpLayout layout;
    // One pixel taller than the base layout needs for four rows, so that all five HITS rows show.
    layout.contentHeight = 211;
    return layout;
}
} // namespace

//============================================================================== Topics
std::vector<QuickHelpTopic> samplerHelpTopics (int context)
{
    // List order is tab order, and also the numbering that the initial topic refers to. These four
    // come first in both variants, so indices 0 to 3 mean the same topic whatever the context.
    std::vector<QuickHelpTopic> topics {
        { "PLAY", "PLAY", "Click the waveform to hear the sound from that exact point.", 0xff3aa6a0,
          { { "click", "hear it from here" }, { "click past loop end", "play it once, ignore the loop" } } },
        { "LOOP", "LOOP", "Set and move the loop right on the waveform. One Ctrl+Z per edit.", 0xff5aa9e6,
          { { "Alt+drag", "draw a loop in one stroke" }, { "drag an end", "move that end (Shift = finer)" },
            { "right-click", "to selection, type, snap, clear" } } },
        { "SELECT", "SELECT", "Drag across the wave to pick a range - the tools and command menu (Ctrl+P) work on it.", 0xff5fb463,
          { { "drag", "pick a range" }, { "drag the edges", "resize it; Shift = finer" }, { "Esc / empty click", "clear it" } } },
        { "VIEW", "VIEW", "Zoom in to work up close, and slide across. A little tag by the cursor shows the position.", 0xffe0a030,
          { { "wheel", "zoom in and out at the cursor" }, { "Shift+wheel", "slide sideways" },
            { "Ctrl/Alt+wheel", "zoom the whole window" }, { "the bar below", "slide, zoom edges, dbl-click fits" } } },
    };

    // Only context 1 gets the three extra topics, at indices 4 to 6. Asking for topic 5 in another
    // context lands on index 3, VIEW, because the modal clamps the index.
    if (context == 1)
    {
        topics.push_back ({ "TOOLS", "TOOLS", "The toolbar buttons change the sample, and you can always undo.", 0xffe07a4a,
                            { { "any time", "Normalize, Reverse, Fade, and more" },
                              { "with a selection", "Crop, Cut, Copy, Paste, Silence" } } });
        topics.push_back ({ "TABS", "TABS", "These tabs switch what you are editing.", 0xffd67aa6,
                            { { "Waveform", "edit the sample's audio" }, { "Keyzones", "map samples across the keyboard" },
                              { "Slice / FX", "on the way" } } });
        topics.push_back ({ "GRID", "SEND TO GRID", "Play a sample from a chosen point inside your pattern.", 0xff9a7ad6,
                            { { "right-click", "set a start point (9xx or Oxx)" }, { "cursor row", "start point marks on the wave" } } });
    }

    return topics;
}

// The volume figures are plain text worked out by hand: 80 is 0x50, and 80 / 127 is about 63%.
// HITS has the most rows, five, so its rows decide the content height set in lensLegendLayout(); a
// longer topic needs that height raised too.
std::vector<QuickHelpTopic> lensLegendTopics()
{
    return {
        { "HITS", "HITS",
          "Turn steps on and off. A hit's volume is 0-127, shown below as volume / hex / percent  (so 127 = 0x7F = 100%; hex is the classic tracker style).",
          0xff5fb463,
          { { "click", "full    127 / 0x7F / 100%" }, { "click again", "turn the step off" },
            { "Shift + click", "medium  80 / 0x50 / 63%" }, { "Alt + click", "soft    40 / 0x28 / 31%" },
            { "drag / Alt+scroll", "set the volume" } } },
        { "VOL", "VOLUME",
          "See and set how loud each hit is: 0-127 (or hex 00-7F; 127 = full). '--' means no value set, which plays full.",
          0xff5aa9e6,
          { { "drag / Alt+scroll", "set the volume (Shift = finer)" }, { "click", "turn the step on or off" } } },
        { "FX", "EFFECTS",
          "Add an effect to a step - like a volume slide or a pitch slide. Uses the classic tracker effect codes.",
          0xffe0a030,
          { { "click", "choose an effect from a list" }, { "drag / Alt+scroll", "change the value (Shift = finer)" },
            { "right-click", "remove the effect" } } },
        { "NOTE", "NOTE",
          "The pitch each hit plays (like C-5). Great for basslines and melodies; drums usually stay on one note.",
          0xff9a7ad6,
          { { "drag / Alt+scroll", "move the pitch (Shift = finer)" }, { "right-click", "pick this step's note" },
            { "click", "turn the step on or off" } } },
    };
}

//============================================================================== Modal
QuickHelpModal::QuickHelpModal (const juce::String& titleText, const juce::String& subtitleText, const juce::String& header,
                                const juce::String& footerHint, std::vector<QuickHelpTopic> topicList, int initialTopic,
                                FontSet fontSet, QuickHelpLayout layoutToUse, float opacity)
    : QuorModalShell (titleText, subtitleText, juce::Colour (cardAccent), std::move (fontSet), opacity),
      topics (std::move (topicList)),
      tabHeader (header),
      layout (layoutToUse)
{
    // Clamps a requested index into the list, so 9 with four topics selects 3. The empty list is
    // handled apart because jlimit needs its upper limit to be no lower than its lower one, and
    // size - 1 would be -1.
    selectedTopic = topics.empty() ? 0 : juce::jlimit (0, (int) topics.size() - 1, initialTopic);
    // One empty box per topic, so a click that arrives before the first paint matches no tab.
    tabBounds.assign (topics.size(), {});
    setFooterTexts (footerHint, "Esc to close");
}

// The layout's height covers the content alone, so the shell's header and footer are added here.
// Changing either of them leaves the room for rows as it was.
juce::Rectangle<int> QuickHelpModal::getPreferredSize() const
{
    return { 0, 0, layout.cardWidth, layout.contentHeight + getHeaderHeight() + getFooterHeight() };
}

void QuickHelpModal::paintContent (juce::Graphics& g, juce::Rectangle<int> area)
{
    // Geometry from the previous paint is dropped first, since the size may have changed. The
    // boxes must be sized to the topic count here because both tab painters write to them by
    // index.
    tabBounds.assign (topics.size(), {});
    chipBounds.clear();
    topicArea = {};

    const int x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    // Wide areas put the tabs in a column at the left with the topic beside it; narrower ones put
    // them in a row on top with the topic below.
    if (w >= layout.sideTabsMinWidth)
    {
        const int stripWidth = juce::jmin (w, layout.tabStripWidth);
        paintTabColumn (g, { x, y, stripWidth, h });

        if (h > 0)
        {
            g.setColour (findColour (QuorColourId::outline));
            g.fillRect (x + stripWidth + 6, y, 1, h);
        }

        // The 14 pixels hold the divider: 6 before it, 1 for the line and 7 after it. In a tight
        // area the gap shrinks to what is left, so the topic's width stops at zero.
        const int gap = juce::jmin (w - stripWidth, 14);
        paintTopic (g, { x + stripWidth + gap, y, w - stripWidth - gap, h });
    }
    else
    {
        const int stripHeight = juce::jmin (h, 28);
        paintTabRow (g, { x, y, w, stripHeight });
        const int gap = juce::jmin (h - stripHeight, 8);
        paintTopic (g, { x, y + stripHeight + gap, w, h - stripHeight - gap });
    }
}

void QuickHelpModal::paintTabColumn (juce::Graphics& g, juce::Rectangle<int> strip)
{
    const int x = strip.getX(), y = strip.getY(), w = strip.getWidth(), h = strip.getHeight();
    const int headerHeight = juce::jmin (h, 16);

    g.setColour (atAlphaByte (findColour (QuorColourId::textDim), 204));
    g.setFont (kerned (makeUiFont (fonts.regular, 9.0f)));
    g.drawText (tabHeader, x + 4, y, juce::jmax (0, w - 4), headerHeight, juce::Justification::centredLeft, false);

    // Tabs start 2 pixels below the header, but those 2 are not taken from the remaining height.
    // The 4 pixel gap under each tab absorbs them: with h = 100 the slots share 84 pixels from y +
    // 18, so a last slot that uses them up ends at y + 102 and its tab at y + 98.
    int top = y + headerHeight + 2;
    int left = h - headerHeight;
    const auto labelFont = kerned (makeUiFont (fonts.medium, 11.0f));

    for (size_t i = 0; i < topics.size(); ++i)
    {
        // Once the height runs out, slots shrink to zero and the remaining tabs get empty boxes,
        // which cannot be clicked.
        const int slot = juce::jmin (left, layout.tabSlotHeight);
        const juce::Rectangle<int> tab (x, top, juce::jmax (w, 0), juce::jmax (slot - 4, 0));
        tabBounds[i] = tab;
        left -= slot;
        top += slot;

        const bool selected = (int) i == selectedTopic;
        const auto accent = juce::Colour (topics[i].accent);
        g.setColour (selected ? accent : atAlphaByte (accent, 36));
        g.fillRoundedRectangle (tab.toFloat(), 7.0f);

        g.setColour (selected ? juce::Colour (0xff10161a) : accent);
        g.setFont (labelFont);
        g.drawText (topics[i].label, x + 12, tab.getY(), juce::jmax (0, w - 24), tab.getHeight(), juce::Justification::centredLeft, false);
    }
}

void QuickHelpModal::paintTabRow (juce::Graphics& g, juce::Rectangle<int> strip)
{
    const int n = (int) topics.size();
    // Shares the width left after the n - 1 gaps of 5 pixels. For 300 pixels and four tabs that is
    // 285 / 4 = 71, and the row fills 299. The jmax avoids a division by zero when there are no
    // topics.
    const int tabWidth = (strip.getWidth() - 5 * n + 5) / juce::jmax (n, 1);
    const auto labelFont = makeUiFont (fonts.medium, 8.5f);

    for (int i = 0; i < n; ++i)
    {
        const juce::Rectangle<int> tab (strip.getX() + i * (tabWidth + 5), strip.getY(), tabWidth, strip.getHeight());
        tabBounds[(size_t) i] = tab;

        const bool selected = i == selectedTopic;
        const auto accent = juce::Colour (topics[(size_t) i].accent);
        g.setColour (selected ? accent : atAlphaByte (accent, 36));
        g.fillRoundedRectangle (tab.toFloat(), 6.0f);

        g.setColour (selected ? juce::Colour (0xff10161a) : accent);
        g.setFont (labelFont);
        g.drawText (topics[(size_t) i].label, tab.getX() + 4, tab.getY(), juce::jmax (0, tabWidth - 8),
                    juce::jmax (0, tab.getHeight()), juce::Justification::centred, false);
    }
}

void QuickHelpModal::paintTopic (juce::Graphics& g, juce::Rectangle<int> area)
{
    // Must come before the lookup below, as selectedTopic is 0 even for an empty list.
    if (topics.empty())
        return;

    const auto& t = topics[(size_t) selectedTopic];
    const auto accent = juce::Colour (t.accent);
    int x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    topicArea = area;

    // From here down each part takes at most what is left of h and then moves y on by the same
    // amount. In a short area the lower parts shrink to nothing and h does not go below zero.
    const int headingHeight = juce::jmin (h, 20);
    g.setColour (accent);
    g.setFont (kerned (makeUiFont (fonts.medium, 12.5f)));
    g.drawText (t.heading, x, y, w, headingHeight, juce::Justification::centredLeft, false);
    y += headingHeight;
    h -= headingHeight;

    const int afterHeading = juce::jmin (h, 3);
    y += afterHeading;
    h -= afterHeading;

    const int descriptionHeight = juce::jmin (h, layout.descriptionHeight);
    g.setColour (findColour (QuorColourId::textDim));
    g.setFont (makeUiFont (fonts.regular, 10.5f));
    g.drawFittedText (t.description, x, y, w, descriptionHeight, juce::Justification::topLeft, layout.descriptionMaxLines);
    y += descriptionHeight;
    h -= descriptionHeight;

    const int beforeLine = juce::jmin (h, 4);
    y += beforeLine;
    h -= beforeLine;
    if (w > 0)
    {
        g.setColour (atAlphaByte (accent, 89));
        g.fillRect (x, y, w, 1);
    }

    const int afterLine = juce::jmin (h, 8);
    y += afterLine;
    h -= afterLine;

    const auto chipFont = makeUiFont (fonts.medium, 10.5f);
    const auto meaningFont = makeUiFont (fonts.regular, 11.0f);
    // K is the width of the gesture column, at most half the area so that the meanings keep room.
    // With w = 200 and a column setting of 150 it becomes 100.
    const int K = juce::jmin (w / 2, layout.gestureColumnWidth, w);
    const int m = juce::jmin (w - K, 12);

    for (const auto& row : t.rows)
    {
        // Rows that no longer fit are dropped from the end without any sign, so the most useful
        // gestures belong first in a topic.
        if (h < layout.rowHeight)
            break;

        const int top = y;
        y += 24;
        h -= 24;

        // The chip is as wide as its text plus 8 pixels on each side, and its right edge sits on
        // the column edge. With K = 150 and 60 pixels of text it is 76 wide and starts at x + 74.
        const int c = measureTextWidth (chipFont, row.gesture) + 16;
        const juce::Rectangle<int> chip (x + K - c, top + (24 - 19) / 2, c, 19);
        chipBounds.push_back (chip);

        g.setColour (atAlphaByte (accent, 31));
        g.fillRoundedRectangle (chip.toFloat(), 5.0f);
        g.setColour (atAlphaByte (accent, 140));
        // The half pixel offset centres the 1 pixel stroke on whole pixels. Together with a width
        // of c - 1 and a height of 18 it keeps the outline inside the 19 pixel chip.
        g.drawRoundedRectangle ((float) chip.getX() + 0.5f, (float) chip.getY() + 0.5f, (float) juce::jmax (0, c - 1), 18.0f, 5.0f, 1.0f);

        g.setColour (findColour (QuorColourId::text));
        g.setFont (chipFont);
        g.drawText (row.gesture, chip, juce::Justification::centred, false);

        g.setColour (atAlphaByte (findColour (QuorColourId::text), 217));
        g.setFont (meaningFont);
        // Meanings that are too long end in an ellipsis, since the last argument is true here and
        // false for the chip text.
        g.drawText (row.meaning, x + K + m, top, w - K - m, 24, juce::Justification::centredLeft, true);
    }
}

// Uses the boxes of the last paint, so the position must be in the same coordinates as the area
// given to paintContent().
void QuickHelpModal::contentClicked (juce::Point<int> position)
{
    for (size_t i = 0; i < tabBounds.size(); ++i)
    {
        if (! tabBounds[i].isEmpty() && tabBounds[i].contains (position))
        {
            const int chosen = juce::jlimit (0, juce::jmax (0, (int) topics.size() - 1), (int) i);
            // Clicking the selected tab changes nothing, so no repaint is asked for.
            if (chosen != selectedTopic)
            {
                selectedTopic = chosen;
                repaint();
            }
            return;
        }
    }
}

// Shows the hand over whatever reacts to a click: the tabs as last painted, then the shell's close
// button.
juce::MouseCursor QuickHelpModal::getMouseCursor()
{
    const auto p = getMouseXYRelative();

    for (const auto& tab : tabBounds)
        if (! tab.isEmpty() && tab.contains (p))
            return juce::MouseCursor::PointingHandCursor;

    if (getCloseButtonBounds().contains (p))
        return juce::MouseCursor::PointingHandCursor;

    return juce::MouseCursor::NormalCursor;
}

//============================================================================== The two cards
SamplerHelpModal::SamplerHelpModal (int helpContext, int topic, FontSet f)
    : QuickHelpModal ("SAMPLER  -  QUICK HELP",
                      helpContext == 1 ? "everything in the sampler view - click a topic on the left"
                                       : "the waveform gestures - click a topic on the left",
                      "TOPICS", "click a topic on the left", samplerHelpTopics (helpContext), topic,
                      std::move (f), samplerLayout(), quickHelpBackdrop),
      context (helpContext),
      initialTopic (topic)
{
}

// The base class clamps its own copy of the topic index, while initialTopic here keeps the number
// exactly as it was requested.
LensLegendModal::LensLegendModal (int topic, FontSet f)
    : QuickHelpModal ("STEP GRID  -  QUICK HELP", "each view shows a different part of a step - click or scroll to edit",
                      "VIEWS", "click a view on the left", lensLegendTopics(), topic,
                      std::move (f), lensLegendLayout(), quickHelpBackdrop),
      initialTopic (topic)
{
}
} // namespace quornote
