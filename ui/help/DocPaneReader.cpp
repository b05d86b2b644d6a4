// How the reader finds something in the document pane: the contents column with its group
// headings and Home row, the help home page of topic cards, and the search.
#include "QuorNoteDocPane.h"
#include "DocPaneGeometry.h"

#include "core/ProductName.h"
#include "ui/look/ColourTheme.h"

#include <cmath>

namespace quornote
{
namespace
{
using namespace docpane;
// Rows are 38 high on a pitch of 42, so 4 pixels between two rows belong to neither. Each group
// heading pushes the rows after it down by a further 26.
constexpr int rowPitch = 42;
constexpr int rowHeight = 38;
constexpr int headingHeight = 26;
constexpr int homeCardHeight = 78;
// Cards 78 high on a pitch of 90 leave 12 pixels between rows, the same as the gap between
// columns.
constexpr int homeRowPitch = 90;
// Room for the welcome line (from 18 to 42) and the hint below it (from 42 to 64).
constexpr int homeFirstOffset = 64;

// Rounds up so that a rule or badge placed after the text never cuts into its last pixel.
int roundedUpWidth (const juce::Font& font, const juce::String& text)
{
    return (int) std::ceil (font.getStringWidthFloat (text));
}

// Takes the full width of the column, though the row is drawn only from x 10 to 204. Its height
// matches the drawn one: 42 to 75 inclusive.
bool inHomeRow (juce::Point<int> p)
{
    return p.x >= 0 && p.x < contentsWidth && p.y >= 42 && p.y < 76;
}
} // namespace

//============================================================================== Groups and search
juce::String QuorNoteDocPane::groupForSection (const juce::String& id) const
{
    // The two modes group their sections separately: "samples" is under Editing here and under
    // Make Sound below. An unknown id falls into the last group of its mode. Headings are started
    // wherever the group changes from one section to the next, so sections of one group must stand
    // together in the list or their heading appears twice.
    if (mode == 1)
    {
        if (id == "general" || id == "midi")   return "Setup";
        if (id == "samples" || id == "grid")   return "Editing";
        return "About";
    }

    if (id == "quickstart" || id == "whatsnew")                    return "Get Started";
    if (id == "samples" || id == "kit_midi" || id == "rhythm")     return "Make Sound";
    if (id == "grid" || id == "effects")                           return "Sequence";
    if (id == "daw" || id == "display")                            return "Integrate & Tweak";
    return "Reference";
}

bool QuorNoteDocPane::sectionMatchesSearch (const juce::String& sectionId) const
{
    // Without a search every section is listed, even one with no pages; with a search, such a
    // section never matches.
    if (searchText.isEmpty())
        return true;

    for (const auto& page : pages())
        if (page.sectionId == sectionId && pageMatchesSearch (page))
            return true;

    return false;
}

// The pointers lead into sections(), which lets callers work out a section's place in the full
// list. An index into this result is a different number as soon as a search hides a section.
std::vector<const DocSection*> QuorNoteDocPane::listedSections() const
{
    std::vector<const DocSection*> listed;
    for (const auto& section : sections())
        if (sectionMatchesSearch (section.id))
            listed.push_back (&section);
    return listed;
}

void QuorNoteDocPane::applySearchText()
{
    // Trimmed, so a field holding only blanks counts as no search.
    searchText = searchField.getText().trim();
    contentScroll = 0;

    // A search from the home page, or one the open section cannot answer, moves to the first
    // section that can; with no answer anywhere the reader stays where it is.
    if (searchText.isNotEmpty() && (currentSectionId.isEmpty() || ! sectionMatchesSearch (currentSectionId)))
    {
        for (const auto& section : sections())
        {
            if (sectionMatchesSearch (section.id))
            {
                currentSectionId = section.id;
                break;
            }
        }
    }

    repaint();
}

//============================================================================== Contents geometry
int QuorNoteDocPane::contentsViewTop() const     { return mode == 1 ? 68 : 102; }
// The amounts taken off are contentsViewTop plus 8, which leaves a margin of 8 pixels at the
// bottom. At least 1, so the thumb's length is never worked out from a negative height.
int QuorNoteDocPane::contentsViewHeight() const  { return juce::jmax (1, getHeight() - (mode == 1 ? 76 : 110)); }

// Gives the top of a row before scrolling, below its own heading if it starts a group. With mode 0
// and groups of two, row 2 starts the second group: 102 + 2 * 42 + 2 * 26 = 238. paintContentsList
// works out the same position as it goes, so the two must change together or clicks miss the drawn
// rows.
int QuorNoteDocPane::contentsRowTop (int listedIndex) const
{
    const auto listed = listedSections();
    int headings = 0;
    juce::String previousGroup;

    for (int i = 0; i <= listedIndex && i < (int) listed.size(); ++i)
    {
        const auto group = groupForSection (listed[(size_t) i]->id);
        if (i == 0 || group != previousGroup)
            ++headings;
        previousGroup = group;
    }

    return contentsViewTop() + rowPitch * listedIndex + headingHeight * headings;
}

// Counts headings by the same rule as contentsRowTop: six rows in three groups are 6 * 42 + 3 * 26
// = 330 high.
int QuorNoteDocPane::contentsHeight() const
{
    const auto listed = listedSections();
    if (listed.empty())
        return 0;

    int headings = 0;
    juce::String previousGroup;
    for (size_t i = 0; i < listed.size(); ++i)
    {
        const auto group = groupForSection (listed[i]->id);
        if (i == 0 || group != previousGroup)
            ++headings;
        previousGroup = group;
    }

    return rowPitch * (int) listed.size() + headingHeight * headings;
}

juce::Rectangle<int> QuorNoteDocPane::contentsThumbBounds() const
{
    const int V = contentsViewHeight();
    const int C = contentsHeight();

    // An empty rectangle means that everything fits; painting then draws nothing and no press can
    // land in it.
    if (C - V < 1)
        return {};

    const int maxScroll = C - V;
    // The thumb takes the same share of the view as the view does of the list, but at least 24
    // pixels so it can be grabbed. A view of 400 on a list of 800 gives 200; scrolled by 200 of
    // the possible 400, the thumb starts 100 down.
    const int length = juce::jmax (24, juce::roundToInt ((float) V * (float) V / (float) juce::jmax (C, 1)));
    // Clamped because a search can shorten the list while contentsScroll still holds an older,
    // larger value.
    const float position = (float) juce::jmin (juce::jmax (contentsScroll, 0), maxScroll) / (float) maxScroll;
    return { 216, contentsViewTop() + juce::roundToInt (position * (float) (V - length)), 5, length };
}

// Returns an index into listedSections(), not into sections(), or -1 over a heading, a gap or
// empty space. The whole width of the column counts, beyond the drawn edges of a row.
int QuorNoteDocPane::listedIndexAt (juce::Point<int> p) const
{
    if (p.x < 0 || p.x >= contentsWidth)
        return -1;

    const auto listed = listedSections();
    for (int i = 0; i < (int) listed.size(); ++i)
    {
        const int y = contentsRowTop (i) - contentsScroll;
        if (p.y >= y && p.y < y + rowHeight)
            return i;
    }

    return -1;
}

//============================================================================== Contents painting
void QuorNoteDocPane::paintContentsColumn (juce::Graphics& g)
{
    const int h = getHeight();
    g.setColour (findColour (QuorColourId::surface));
    g.fillRect (0, bandHeight, contentsWidth, h - bandHeight);

    if (h > bandHeight)
    {
        g.setColour (atAlphaByte (findColour (QuorColourId::outline), 0x73));
        g.fillRect (contentsWidth, bandHeight, 1, h - bandHeight);
    }

    // Mode 1 has no Home row, which is why its CONTENTS label and its list start 34 pixels higher.
    if (mode == 0)
        paintHomeRow (g);

    g.setColour (atAlphaByte (findColour (QuorColourId::text), 0x9E));
    g.setFont (paneBoldFont (10.5f));
    g.drawText ("CONTENTS", 10, mode == 1 ? 42 : 76, 204, 22, juce::Justification::centredLeft, false);

    {
        // Keeps scrolled rows from being drawn over the Home row and the label. The block ends
        // before the thumb is painted, so the thumb is not clipped.
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (0, contentsViewTop(), contentsWidth, h - contentsViewTop());
        paintContentsList (g);
    }

    paintContentsThumb (g);
}

void QuorNoteDocPane::paintHomeRow (juce::Graphics& g)
{
    // An empty currentSectionId stands for the home page.
    const bool selected = currentSectionId.isEmpty();
    const auto accent = findColour (QuorColourId::accent);
    const juce::Rectangle<float> row (10.0f, 42.0f, 194.0f, 34.0f);

    if (selected)
    {
        g.setColour (atAlphaByte (accent, 0x26));
        g.fillRoundedRectangle (row, 5.0f);
        g.setColour (atAlphaByte (accent, 0x8C));
        g.drawRoundedRectangle (row, 5.0f, 1.0f);
    }
    else if (homeRowHovered)
    {
        g.setColour (atAlphaByte (findColour (QuorColourId::background), 0x66));
        g.fillRoundedRectangle (row, 5.0f);
    }

    g.setColour (atAlphaByte (accent, selected ? 0xA6 : 0x4C));
    g.fillRoundedRectangle (15.0f, 49.0f, 20.0f, 20.0f, 3.0f);

    // The house inside the icon box: inner box inset 0.24 of the width and 0.22 of the height,
    // roof from its top centre down to half its height, walls inset 0.2 of its width.
    const float bx = 15.0f, by = 49.0f, bw = 20.0f, bh = 20.0f;
    // In numbers, the inner box starts at (19.8, 53.4) and measures 10.4 by 11.2; the eaves lie at
    // y 59 and the walls stand 2.08 in from each side.
    const float ix = bx + 0.24f * bw, iy = by + 0.22f * bh, iw = bw - 0.48f * bw, ih = bh - 0.44f * bh;
    const float eaves = iy + ih / 2.0f, wallInset = 0.2f * iw;
    juce::Path house;
    house.startNewSubPath (ix + iw / 2.0f, iy);
    house.lineTo (ix + iw, eaves);
    house.lineTo (ix + iw - wallInset, eaves);
    house.lineTo (ix + iw - wallInset, iy + ih);
    house.lineTo (ix + wallInset, iy + ih);
    house.lineTo (ix + wallInset, eaves);
    house.lineTo (ix, eaves);
    house.closeSubPath();
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (selected ? 0xF2 : 0xD9)));
    g.fillPath (house);

    g.setColour (findColour (selected ? QuorColourId::text : QuorColourId::textDim));
    g.setFont (paneFont (13.5f));
    g.drawText ("Home", 48, 42, 156, 34, juce::Justification::centredLeft, false);
}

void QuorNoteDocPane::paintContentsList (juce::Graphics& g)
{
    const auto listed = listedSections();
    const auto& all = sections();
    juce::String previousGroup;
    int headings = 0;

    for (int n = 0; n < (int) listed.size(); ++n)
    {
        const auto& section = *listed[(size_t) n];
        const auto accent = juce::Colour (section.accent);
        const auto group = groupForSection (section.id);
        const bool startsGroup = n == 0 || group != previousGroup;
        previousGroup = group;
        if (startsGroup)
            ++headings;

        // `headings` already includes the one this row may start, so the result equals
        // contentsRowTop (n) less the scroll.
        const int y = contentsViewTop() + rowPitch * n + headingHeight * headings - contentsScroll;

        if (startsGroup)
        {
            const auto font = paneBoldFont (11.5f);
            const auto name = group.toUpperCase();
            g.setColour (accent.brighter (0.12f).withAlpha (accent.getAlpha()));
            g.setFont (font);
            // The heading fills the upper 22 of the 26 pixels above the row, leaving 4 before it.
            g.drawText (name, 12, y - 26, 204, 22, juce::Justification::bottomLeft, false);

            const int lw = roundedUpWidth (font, name);
            // The rule starts 8 pixels after the text, which itself starts at 12, and fades out at
            // x 212. The test drops it when fewer than 9 pixels would be left: a name 183 wide
            // still gets 192 - 183 = 9.
            if (lw < 184)
            {
                g.setGradientFill (juce::ColourGradient (atAlphaByte (accent, 0x61), (float) (lw + 20), 0.0f,
                                                         atAlphaByte (accent, 0), 212.0f, 0.0f, false));
                g.fillRect (lw + 20, y - 10, 192 - lw, 1);
            }
        }

        // `section` is an element of the vector behind `all`, so the difference of the addresses
        // is its index in the full list. hoveredContentsIndex holds that index too, and so keeps
        // meaning the same section when a search changes the rows.
        const int fullIndex = (int) (&section - all.data());
        const bool selected = section.id == currentSectionId;
        const juce::Rectangle<float> row (10.0f, (float) y, 194.0f, 38.0f);

        if (selected)
        {
            g.setColour (atAlphaByte (accent, 0x26));
            g.fillRoundedRectangle (row, 5.0f);
            g.setColour (atAlphaByte (accent, 0x8C));
            g.drawRoundedRectangle (row, 5.0f, 1.0f);
        }
        else if (hoveredContentsIndex == fullIndex)
        {
            g.setColour (atAlphaByte (findColour (QuorColourId::background), 0x66));
            g.fillRoundedRectangle (row, 5.0f);
        }

        const juce::Rectangle<int> tile (14, y + 7, 22, 24);
        g.setColour (atAlphaByte (accent, selected ? 0xA6 : 0x4C));
        g.fillRoundedRectangle (tile.toFloat(), 3.0f);

        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (selected ? 0xF2 : 0xD9)));
        g.setFont (paneFont (12.5f));
        g.drawText (section.glyph, tile, juce::Justification::centred, false);

        g.setColour (atAlphaByte (findColour (QuorColourId::textDim), selected ? 0xBF : 0x8C));
        g.setFont (paneFont (11.5f));
        // Numbers the rows as listed, so the numbers close up while a search hides sections.
        g.drawText (juce::String (n + 1), 178, y, 18, 38, juce::Justification::centredRight, false);

        g.setColour (findColour (selected ? QuorColourId::text : QuorColourId::textDim));
        g.setFont (paneFont (13.5f));
        g.drawText (section.title, 48, y, 130, 38, juce::Justification::centredLeft, true);
    }
}

void QuorNoteDocPane::paintContentsThumb (juce::Graphics& g)
{
    const auto thumb = contentsThumbBounds();
    if (thumb.getWidth() < 1 || thumb.getHeight() < 1)
        return;

    // A drag outranks hovering: the thumb stays at its strongest even when the mouse leaves it.
    const int alpha = dragZone == 2 ? 0xB2 : (hoverZone == 2 ? 0x80 : 0x38);
    g.setColour (atAlphaByte (findColour (QuorColourId::text), alpha));
    g.fillRoundedRectangle (thumb.toFloat(), 2.5f);
}

//============================================================================== Home page
int QuorNoteDocPane::homeColumns() const
{
    // The margins around the cards take 273. Two columns need (iw + 12) / 220 to reach 2, so iw of
    // 428, a pane 701 wide; anything narrower gets one.
    const int iw = juce::jmax (getWidth() - 273, 1);
    return juce::jlimit (1, 2, (iw + 12) / 220);
}

// Walks the topics as paintHomePage does, with `c` counting the cards in the unfinished row; a
// change to either layout must be made in both. Three topics of one group in two columns give 64 +
// 26 + 90 + 90 + 18 = 288.
int QuorNoteDocPane::homePageHeight() const
{
    const int columns = homeColumns();
    int height = homeFirstOffset, c = 0;
    juce::String previousGroup;

    for (size_t i = 0; i < sections().size(); ++i)
    {
        const auto group = groupForSection (sections()[i].id);
        if (i == 0 || group != previousGroup)
        {
            // A new group never continues a row: one left part filled is closed first, so that the
            // heading falls below its cards.
            if (c != 0)
            {
                height += homeRowPitch;
                c = 0;
            }
            height += headingHeight;
        }
        previousGroup = group;

        if (++c == columns)
        {
            height += homeRowPitch;
            c = 0;
        }
    }

    // A last row that is not full has not been added yet.
    if (c != 0)
        height += homeRowPitch;

    return height + 18;
}

void QuorNoteDocPane::paintHomePage (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();

    {
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (contentLeft, contentTop, w - contentLeft, h - contentTop);
        // Clears the hit areas of whatever was drawn before; only cardHits is filled again here,
        // since the home page draws no folds or links.
        foldHits.clear();
        cardHits.clear();
        linkHits.clear();

        const int iw = juce::jmax (w - 273, 1);
        const int columns = homeColumns();
        const int y0 = contentTop - contentScroll;

        g.setColour (findColour (QuorColourId::text));
        g.setFont (paneBoldFont (16.5f));
        g.drawText ("Welcome to " + getProductName() + " Help", cardLeft, y0 + 18, iw, 24, juce::Justification::centredLeft, true);

        g.setColour (findColour (QuorColourId::textDim));
        g.setFont (paneFont (12.0f));
        g.drawText ("Pick a topic below, or search the whole manual up top.", cardLeft, y0 + 42, iw, 22,
                    juce::Justification::centredLeft, true);

        // Shares out the width left after the 12-pixel gaps: with iw 428 and two columns, (428 -
        // 24 + 12) / 2 = 208, and 208 + 12 + 208 is 428 again.
        const int cw = (iw - 12 * columns + 12) / columns;
        // The right end of the cards, cardLeft + iw, in both cases: 250 is 249 plus the smallest
        // width of 1.
        const int rightEdge = w - 273 <= 1 ? 250 : w - 24;
        int D = homeFirstOffset, c = 0;
        juce::String previousGroup;

        for (size_t i = 0; i < sections().size(); ++i)
        {
            const auto& topic = sections()[i];
            const auto group = groupForSection (topic.id);

            if (i == 0 || group != previousGroup)
            {
                if (c != 0)
                {
                    D += homeRowPitch;
                    c = 0;
                }

                const auto font = paneBoldFont (10.5f);
                const auto name = group.toUpperCase();
                g.setColour (atAlphaByte (findColour (QuorColourId::textDim), 0xD9));
                g.setFont (font);
                g.drawText (name, cardLeft, y0 + D, iw, 26, juce::Justification::bottomLeft, false);

                const int lw = roundedUpWidth (font, name);
                // The rule starts 10 pixels after the text and runs to the right end of the cards;
                // it is left out when it would be shorter than 9 pixels.
                if (lw + 267 < rightEdge)
                {
                    g.setColour (atAlphaByte (findColour (QuorColourId::outline), 0x73));
                    g.fillRect (lw + 259, y0 + D + 19, iw - lw - 10, 1);
                }

                D += headingHeight;
            }
            previousGroup = group;

            const juce::Rectangle<int> card (cardLeft + c * (cw + 12), y0 + D, cw, homeCardHeight);
            // Recorded where the card is drawn, scroll included, so updateReaderHover can test the
            // mouse position against it directly.
            cardHits.push_back ({ topic.id, card });
            paintHomeCard (g, topic, card);

            if (++c == columns)
            {
                D += homeRowPitch;
                c = 0;
            }
        }
    }

    // Drawn after the clip is restored, over the cards.
    paintContentThumb (g);
}

void QuorNoteDocPane::paintHomeCard (juce::Graphics& g, const DocSection& topic, juce::Rectangle<int> card)
{
    const bool hovered = hoveredCardId == topic.id;
    const auto accent = juce::Colour (topic.accent);
    const int x = card.getX(), y = card.getY(), cw = card.getWidth();
    // The card's inner width, 12 in from each side, goes to the glyph tile first and `r` is what
    // remains. A card 208 wide has 184 inside: 28 for the tile and 156 for title and badge.
    const int tw = juce::jmin (juce::jmax (cw - 24, 0), 28);
    const int r = juce::jmax (cw - 24, 0) - tw;

    g.setColour (hovered ? findColour (QuorColourId::surface).brighter (0.06f) : findColour (QuorColourId::surface));
    g.fillRoundedRectangle (card.toFloat(), 8.0f);
    g.setColour (hovered ? atAlphaByte (accent, 0xD9) : atAlphaByte (findColour (QuorColourId::outline), 0xB2));
    g.drawRoundedRectangle (card.toFloat(), 8.0f, hovered ? 1.4f : 1.0f);

    const juce::Rectangle<int> tile (x + 12, y + 11, tw, 24);
    g.setColour (atAlphaByte (accent, 0x52));
    g.fillRoundedRectangle (tile.toFloat(), 4.0f);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xE6));
    g.setFont (paneFont (12.5f));
    g.drawText (topic.glyph, tile, juce::Justification::centred, false);

    // The badge counts every page of the topic, whatever the search shows.
    const auto countFont = paneFont (10.5f);
    const auto count = juce::String ((int) pagesInSection (pages(), topic.id).size());
    const int bw = juce::jmax (roundedUpWidth (countFont, count) + 14, 20);
    // The badge's slot cannot exceed `r`, so the widths worked out from r - sw below never turn
    // negative on a narrow card. The pill keeps its full width `bw`, centred on the slot.
    const int sw = juce::jmin (r, bw);
    const int sx = x + 12 + tw + r - sw;
    g.setColour (atAlphaByte (findColour (QuorColourId::textDim), 0x1A));
    g.fillRoundedRectangle ((float) (sx + (sw - bw) / 2), (float) (y + 15), (float) bw, 16.0f, 8.0f);
    g.setColour (findColour (QuorColourId::textDim));
    g.setFont (countFont);
    g.drawText (count, sx, y + 11, sw, 24, juce::Justification::centred, false);

    // A gap of up to 9 before the title, less when the badge leaves less. With r 156 and a badge
    // of 20 the title gets 156 - 20 - 9 = 127.
    const int q = juce::jmin (r - sw, 9);
    g.setColour (findColour (QuorColourId::text));
    g.setFont (paneBoldFont (13.5f));
    g.drawText (topic.title, x + 12 + tw + q, y + 11, r - sw - q, 24, juce::Justification::centredLeft, true);

    g.setColour (findColour (QuorColourId::textDim));
    g.setFont (paneFont (12.0f));
    g.drawFittedText (topic.subtitle, x + 12, y + 41, juce::jmax (cw - 24, 0), 26, juce::Justification::topLeft, 2, 0.95f);
}

//============================================================================== Mouse
void QuorNoteDocPane::updateReaderHover (juce::Point<int> p)
{
    const int listedIndex = listedIndexAt (p);
    int contentsIndex = -1;
    // Turns the row index into an index of the full list, the form paintContentsList compares. The
    // temporary vector may go at once, because its pointers lead into sections().
    if (listedIndex >= 0)
        contentsIndex = (int) (listedSections()[(size_t) listedIndex] - sections().data());

    const bool homeRow = mode == 0 && p.x >= 0 && p.x < contentsWidth && p.y >= 42 && p.y <= 75;

    juce::String cardId;
    // cardHits dates from the last time the home page was painted, so it is only consulted while
    // that page is open.
    if (mode == 0 && currentSectionId.isEmpty())
    {
        for (const auto& card : cardHits)
        {
            if (card.bounds.contains (p))
            {
                cardId = card.id;
                break;
            }
        }
    }

    // Most mouse moves change nothing; leaving here saves a repaint for each of them.
    if (contentsIndex == hoveredContentsIndex && homeRow == homeRowHovered && cardId == hoveredCardId)
        return;

    hoveredContentsIndex = contentsIndex;
    homeRowHovered = homeRow;
    hoveredCardId = cardId;

    const bool pointing = contentsIndex >= 0 || homeRow || cardId.isNotEmpty();
    setMouseCursor (pointing ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    repaint();
}

bool QuorNoteDocPane::pressContentsColumn (juce::Point<int> p)
{
    // Tested before the rows because the thumb lies inside the column (x 216 to 220), where
    // listedIndexAt would also report a row.
    if (contentsThumbBounds().contains (p))
    {
        dragZone = 2;
        // The drag is measured from this position and scroll; dragContentsThumb relies on both.
        dragStartY = p.y;
        dragStartScroll = contentsScroll;
        return true;
    }

    if (mode == 0 && inHomeRow (p))
    {
        clearSearch();
        currentSectionId.clear();
        contentScroll = 0;
        repaint();
        return true;
    }

    const int listedIndex = listedIndexAt (p);
    if (listedIndex < 0)
        return false;

    // listedIndexAt and this call build the same list, as nothing changes the search between them.
    // The id is copied, so it does not depend on the temporary list.
    const auto id = listedSections()[(size_t) listedIndex]->id;
    openPage (id);
    return true;
}

void QuorNoteDocPane::dragContentsThumb (int y)
{
    const int V = contentsViewHeight();
    const int maxScroll = juce::jmax (0, contentsHeight() - V);
    // The distance the thumb can travel, at least 1 so the division below is never by zero.
    const int free = juce::jmax (V - contentsThumbBounds().getHeight(), 1);
    // The reverse of contentsThumbBounds: with a view of 400 on a list of 800, the thumb travels
    // 200 for 400 of scroll, so 50 pixels of mouse scroll the list by 100. Counting from the
    // press, not from the last move, keeps rounding from adding up and lets the thumb meet the
    // mouse again after it overshoots an end.
    const int moved = juce::roundToInt ((float) maxScroll * (float) (y - dragStartY) / (float) free);
    contentsScroll = juce::jlimit (0, maxScroll, dragStartScroll + moved);
    repaint();
}
} // namespace quornote
