/*
 * Shows a reader for documents built from sections, pages and typed blocks, with a search field
 * above and a contents column beside them; mode 1 takes the settings lists, other modes the help
 * lists. The current section id and the search text decide which page cards appear, and fold state
 * and text scale decide how tall they are. Scroll limits, the thumb and jumps to a page come from
 * measuring those cards, while painting walks the same cards with the same steps, so the two sets
 * of numbers must change together. Painting also records where links and foldable cards landed,
 * and mouse presses are tested against those records. Input handlers change the state and ask for
 * a repaint, which rebuilds the picture and the records.
 */
#include "QuorNoteDocPane.h"
#include "DocPaneGeometry.h"
#include "SettingsCatalogue.h"

#include "ui/look/ColourTheme.h"
#include "ui/look/FontSet.h"

#include <cmath>

namespace quornote
{
namespace
{
using namespace docpane;
// The header card starts 18 px below the content top and is 60 px high; another 18 px gap gives
// 96. contentHeight(), scrollToPage() and paintSection() all start counting cards from here.
constexpr int firstCardOffset = 96;  // below the content top: the header card and its gap
constexpr int contentEndPadding = 18;
// The height reported for a section that has no pages at all. A section whose pages are merely
// hidden by the search is measured by the normal sum instead, which then gives 96 + 18 = 114.
constexpr int noPagesHeight = 196;
constexpr juce::uint32 flashMs = 600;

// The fraction is limited after scaling because the cast to a byte would wrap: 1.2 gives 306,
// which would become 50 rather than 255.
juce::Colour withAlphaFraction (juce::Colour colour, float fraction)
{
    return colour.withAlpha ((juce::uint8) juce::jlimit (0, 255, (int) std::nearbyint (fraction * 255.0f)));
}

// Falls back to ascent plus descent when the font reports no positive height, so that line and
// block heights derived from it don't collapse to their fixed padding.
float fontHeightOf (const juce::Font& font)
{
    const auto h = font.getHeight();
    return h > 0.0f ? h : font.getAscent() + font.getDescent();
}

// Measuring and painting both build their wrapped text here, so the same text, font and width
// break into the same lines in both. The width is kept at 1 or more for very narrow panes, and the
// huge height limit keeps long text from being cut off.
juce::TextLayout layoutText (const juce::String& text, const juce::Font& font, juce::Colour colour, int width)
{
    juce::AttributedString attributed;
    attributed.setWordWrap (juce::AttributedString::byWord);
    attributed.setJustification (juce::Justification::left);
    attributed.setLineSpacing (1.2f);
    attributed.append (text, font, colour);

    juce::TextLayout layout;
    layout.createLayout (attributed, (float) juce::jmax (1, width), 10000000.0f);
    return layout;
}

// Lays the text out just to read its height. The colour has no effect on that, so black serves for
// all callers.
int laidOutHeight (const juce::String& text, const juce::Font& font, int width)
{
    return (int) std::ceil (layoutText (text, font, juce::Colours::black, width).getHeight());
}

/** The height a text block is measured at: its layout rounded up, plus 2. */
int measuredText (const juce::String& text, const juce::Font& font, int width)
{
    return laidOutHeight (text, font, width) + 2;
}

juce::String bulletItem (const juce::String& item)                 { return "  -  " + item; }
juce::String numberedItem (int number, const juce::String& item)  { return juce::String (number) + ".  " + item; }

float glyphWidth (const juce::Font& font, const juce::String& text)
{
    return font.getStringWidthFloat (text);
}
} // namespace

//==============================================================================
int textSizeIndexForScale (float scale)
{
    int best = 0;
    float bestDistance = std::abs (scale - readingTextScales[0]);

    for (int i = 1; i < 5; ++i)
    {
        const float distance = std::abs (scale - readingTextScales[i]);
        if (distance < bestDistance)
        {
            best = i;
            bestDistance = distance;
        }
    }

    return best;
}

// Out-of-range indices are limited to the first or last entry: -1 reads entry 0 and 9 reads entry
// 4.
float scaleForTextSizeIndex (int index)
{
    return readingTextScales[juce::jlimit (0, 4, index)];
}

// A link without a label shows its kind and target instead, so kind "help" with target "intro"
// reads "help -> intro".
juce::String docLinkLabel (const DocLink& link)
{
    return link.label.isNotEmpty() ? link.label : link.kind + " -> " + link.target;
}

juce::String docButtonLabel (const DocLink& link)
{
    return link.label.isNotEmpty() ? link.label : juce::String ("Open link");
}

// The second message has a line break in it, which paintSection() splits on before drawing. An
// empty search means the section itself has no pages to show.
juce::String emptySectionMessage (const juce::String& searchText)
{
    if (searchText.isEmpty())
        return "Content for this section is being written.";

    return "No matches for \"" + searchText + "\" in this section.\nClear the search field to see everything again.";
}

//==============================================================================
QuorNoteDocPane::QuorNoteDocPane (int paneMode)
    : mode (paneMode)
{
    // Mode 1 opens on its first section. In mode 0 the id stays empty, which paint(),
    // contentHeight() and mouseDown() take to mean the home page.
    if (mode == 1 && ! sections().empty())
        currentSectionId = sections().front().id;

    // An opaque component has to cover its whole area itself, which paint() does with its first
    // fill.
    setOpaque (true);

    searchField.setMultiLine (false, false);
    searchField.setReturnKeyStartsNewLine (false);
    searchField.setCaretVisible (true);
    searchField.setPopupMenuEnabled (true);
    searchField.setTextToShowWhenEmpty ("Search the docs...", juce::Colours::grey);
    // The field's own background, outlines and shadow are made invisible because paint() draws the
    // rounded frame behind it.
    for (auto id : { juce::TextEditor::backgroundColourId, juce::TextEditor::outlineColourId,
                     juce::TextEditor::focusedOutlineColourId, juce::TextEditor::shadowColourId })
        searchField.setColour (id, juce::Colours::transparentBlack);
    searchField.onTextChange = [this] { applySearchText(); };
    // Esc typed into the search goes on to the help panel, which closes on it.
    searchField.setEscapeAndReturnKeysConsumed (false);
    addAndMakeVisible (searchField);
}

// Both timers are stopped before any member is destroyed, so neither can tick while the pane is
// being taken apart.
QuorNoteDocPane::~QuorNoteDocPane()
{
    liveControlsPoll.stopTimer();
    stopTimer();
}

// Lists given to useDocuments() win over the built-in ones. sections() and pages() choose in the
// same way, so the two lists they return belong together.
const std::vector<DocSection>& QuorNoteDocPane::sections() const
{
    if (sectionOverride != nullptr)
        return *sectionOverride;
    return mode == 1 ? settingsSections() : helpTopics();
}

const std::vector<DocPage>& QuorNoteDocPane::pages() const
{
    if (pageOverride != nullptr)
        return *pageOverride;
    return mode == 1 ? settingsCatalogue() : helpPages();
}

// Only the addresses of the two lists are kept. The caller must keep both alive and in place for
// as long as this pane uses them, so passing temporaries would leave dangling pointers.
void QuorNoteDocPane::useDocuments (const std::vector<DocSection>& sectionList, const std::vector<DocPage>& pageList)
{
    sectionOverride = &sectionList;
    pageOverride = &pageList;

    // Mode 1 has no home page, so it moves straight to the first section of the new list, or to an
    // empty id if there is none. Mode 0 keeps the section it was on.
    if (mode == 1)
        currentSectionId = sectionList.empty() ? juce::String() : sectionList.front().id;

    repaint();
}

//============================================================================== Fonts
void QuorNoteDocPane::setTypeface (juce::Typeface::Ptr newTypeface)
{
    typeface = std::move (newTypeface);
    // The bold face is dropped first and set again only if the embedded one has the same family
    // name as the new typeface. Otherwise paneBoldFont() would mix two families; with no bold face
    // it asks the regular font for a bold style instead.
    boldTypeface = nullptr;

    // The family's own bold cut stands in for a bold style of the shared face, which the
    // framework cannot derive from a face made from memory.
    if (typeface != nullptr)
        if (auto bold = createEmbeddedTypeface (EmbeddedFace::bold); bold != nullptr && bold->getName() == typeface->getName())
            boldTypeface = bold;

    updateFonts();
    repaint();
}

void QuorNoteDocPane::updateFonts()
{
    // Also what is typed already, not only the text typed from now on.
    searchField.applyFontToAllText (paneFont (13.5f));
}

// The single source of regular fonts for the pane. Until a typeface is set it gives the
// framework's default font at the same height, so painting works before setTypeface() is called.
juce::Font QuorNoteDocPane::paneFont (float height) const
{
    if (typeface == nullptr)
        return juce::Font (height);
    return juce::Font (typeface).withHeight (height);
}

juce::Font QuorNoteDocPane::paneBoldFont (float height) const
{
    if (boldTypeface != nullptr)
        return juce::Font (boldTypeface).withHeight (height);
    return paneFont (height).boldened();
}

juce::Font QuorNoteDocPane::bodyFont() const   { return paneFont (13.5f * docScale); }
juce::Font QuorNoteDocPane::titleFont() const  { return paneBoldFont (14.0f * docScale); }

//============================================================================== Selection and search
void QuorNoteDocPane::openPage (const juce::String& sectionId)
{
    if (sectionId == currentSectionId)
        return;

    currentSectionId = sectionId;
    contentScroll = 0;
    repaint();
}

// The text is changed without a notification, so the field's change callback doesn't run; the
// stored search text and the scroll position are therefore reset here by hand.
void QuorNoteDocPane::clearSearch()
{
    if (searchField.getText().isEmpty() && searchText.isEmpty())
        return;

    searchField.setText ({}, juce::dontSendNotification);
    searchText.clear();
    contentScroll = 0;
    repaint();
}

// Case is ignored, and an empty search matches any page. The title, block texts, link labels and
// list items are searched, also in a folded page, so a card can be shown for a word that isn't
// visible until it is opened. Link targets and setting keys are not looked at.
bool QuorNoteDocPane::pageMatchesSearch (const DocPage& page) const
{
    if (searchText.isEmpty())
        return true;

    const auto needle = searchText.toLowerCase();
    const auto holds = [&needle] (const juce::String& text) { return text.toLowerCase().contains (needle); };

    if (holds (page.title))
        return true;

    for (const auto& block : page.blocks)
    {
        if (holds (block.text) || holds (block.link.label))
            return true;
        for (const auto& item : block.items)
            if (holds (item))
                return true;
    }

    return false;
}

// Returns the section's pages that pass the search, in their original order. The pointers lead
// into the list behind pages(), so they must not be kept after that list changes.
std::vector<const DocPage*> QuorNoteDocPane::shownPages (const juce::String& sectionId) const
{
    auto list = pagesInSection (pages(), sectionId);
    list.erase (std::remove_if (list.begin(), list.end(), [this] (const DocPage* p) { return ! pageMatchesSearch (*p); }), list.end());
    return list;
}

//============================================================================== Measuring
bool QuorNoteDocPane::isFolded (const DocPage& page) const
{
    return page.collapsible && expandedPages.count (page.id) == 0;
}

// Gives the vertical space a block takes, its gap to the next block included. Here width is the
// text column, 32 px less than the card. paintBlock() moves down by its own sums, so a change to a
// size in one needs the same change in the other; otherwise blocks run out of the card or leave a
// hole in it.
int QuorNoteDocPane::measureBlock (const DocBlock& block, const juce::Font& body, int width) const
{
    const float b = fontHeightOf (body);

    switch (block.kind)
    {
        case DocBlockKind::Paragraph:    return measuredText (block.text, body.withHeight (b), width) + 8;
        case DocBlockKind::Note:         return measuredText (block.text, body.withHeight (b - 1.0f), width) + 8;
        case DocBlockKind::Link:         return (int) std::floor (b) + 12;
        case DocBlockKind::UrlButton:    return 42;
        case DocBlockKind::Toggle:       return 40;
        case DocBlockKind::Slider:       return 66;
        case DocBlockKind::Choice:       return 46;
        // For a body height of 13.5, 1.25 * 13.5 = 16.875 rounds to 17, giving 37. paintBlock()
        // reaches the same 37 as c = 29 plus a gap of 8.
        case DocBlockKind::Heading:      return juce::roundToInt (1.25f * b) + 20;
        case DocBlockKind::Subheading:   return juce::roundToInt (0.95f * b) + 16;
        // The text wraps 24 px narrower than the column, to leave room for the box's bar and
        // padding. That equals the w - 56 used when painting, as the column is already w - 32.
        case DocBlockKind::Callout:      return laidOutHeight (block.text, body.withHeight (b), width - 24) + 24;
        // Key rows have a fixed height and don't wrap, so three items take 3 * 22 + 8 = 74
        // whatever their text.
        case DocBlockKind::KeyList:      return 22 * (int) block.items.size() + 8;

        case DocBlockKind::BulletList:
        case DocBlockKind::NumberedList:
        {
            int sum = 0;
            for (size_t i = 0; i < block.items.size(); ++i)
            {
                const auto& item = block.items[i];
                const auto text = block.kind == DocBlockKind::BulletList ? bulletItem (item) : numberedItem ((int) i + 1, item);
                sum += measuredText (text, body.withHeight (b), width) + 2;
            }
            return sum + 8;
        }
    }

    return 0;
}

// A folded card is the title line plus 24 px of padding: with a title height of 14, t is 18 and
// the card is 42 high. An open card adds the measured heights of its blocks.
int QuorNoteDocPane::pageCardHeight (const DocPage& page, int width) const
{
    const float t = fontHeightOf (titleFont()) + 4.0f;
    int blocksHeight = 0;

    if (! isFolded (page))
    {
        const auto body = bodyFont();
        for (const auto& block : page.blocks)
            blocksHeight += measureBlock (block, body, width - 32);
    }

    // A lone list without items measures 8, which is nothing but its trailing gap, so the card
    // gets no extra height for it.
    if (blocksHeight <= 8)
        blocksHeight = 0;

    return (int) std::floor (t) + 24 + blocksHeight;
}

// The full height of what the content area can scroll through. Two folded cards of 42 px give 96 +
// 52 + 52 + 18 = 218, each card bringing a 10 px gap with it. A section id that isn't in the list
// gives 0, hence no scrolling.
int QuorNoteDocPane::contentHeight()
{
    if (mode == 0 && currentSectionId.isEmpty())
        return homePageHeight();

    if (findSection (sections(), currentSectionId) == nullptr)
        return 0;

    if (pagesInSection (pages(), currentSectionId).empty())
        return noPagesHeight;

    int height = firstCardOffset;
    for (const auto* page : shownPages (currentSectionId))
        height += pageCardHeight (*page, getWidth() - cardInset) + 10;

    return height + contentEndPadding;
}

int QuorNoteDocPane::contentMaxScroll()
{
    return juce::jmax (0, contentHeight() - (getHeight() - contentTop));
}

// Returns an empty rectangle when the content fits, so nothing is drawn and no press can land on
// it. That early return also keeps maxScroll at 1 or more for the division below.
juce::Rectangle<int> QuorNoteDocPane::contentThumbBounds()
{
    const int viewHeight = getHeight() - contentTop;
    const int total = contentHeight();

    if (total - viewHeight < 1)
        return {};

    const int maxScroll = total - viewHeight;
    const int track = getHeight() - 47;
    // The thumb's share of the track is the view's share of the content, but at least 24 px so it
    // can still be grabbed. If a quarter of the content is visible on a 400 px track, the thumb is
    // 100 px long and its top moves between 43 and 343.
    const int length = juce::jmax (24, juce::roundToInt ((float) viewHeight * (float) track / (float) juce::jmax (total, 1)));
    // The scroll value is limited here as well, because the content may have become shorter since
    // it was last set, for example through folding a page.
    const float position = (float) juce::jmin (juce::jmax (contentScroll, 0), maxScroll) / (float) maxScroll;
    const int top = 43 + juce::roundToInt (position * (float) (track - length));

    return { getWidth() - 8, top, 5, length };
}

//============================================================================== Painting
void QuorNoteDocPane::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();

    g.fillAll (findColour (QuorColourId::surface));

    g.setColour (atAlphaByte (findColour (QuorColourId::panel), 0x8C));
    g.fillRect (0, 0, w, bandHeight);

    if (w > 0)
    {
        g.setColour (atAlphaByte (findColour (QuorColourId::outline), 0x73));
        g.fillRect (0, bandHeight, w, 1);
    }

    const juce::Rectangle<float> frame (10.0f, 6.0f, (float) juce::jmax (w - 20, 0), 26.0f);
    g.setColour (findColour (QuorColourId::surface).darker (0.1f));
    g.fillRoundedRectangle (frame, 4.0f);
    g.setColour (atAlphaByte (findColour (QuorColourId::outline), 0x73));
    g.drawRoundedRectangle (frame, 4.0f, 0.75f);

    applySearchFieldColours();
    paintContentsColumn (g);

    g.setColour (atAlphaByte (findColour (QuorColourId::panel), 0x59));
    g.fillRect (contentLeft, contentTop, w - contentLeft, h - contentTop);

    if (mode == 0 && currentSectionId.isEmpty())
    {
        paintHomePage (g);
        return;
    }

    if (const auto* section = findSection (sections(), currentSectionId))
        paintSection (g, *section);
}

void QuorNoteDocPane::applySearchFieldColours()
{
    // Only on a change: re-colouring the field repaints it, which would paint the pane again.
    const auto textColour = findColour (QuorColourId::text);
    // The hint and text colours are each compared with the last one applied, so a change of theme
    // is picked up at the next paint without the owner having to announce it.
    const auto hintColour = atAlphaByte (findColour (QuorColourId::textDim), 0xB2);

    if (hintColour != appliedSearchHintColour)
    {
        appliedSearchHintColour = hintColour;
        searchField.setTextToShowWhenEmpty ("Search the docs...", hintColour);
    }

    if (textColour != appliedSearchTextColour)
    {
        appliedSearchTextColour = textColour;
        searchField.setColour (juce::TextEditor::textColourId, textColour);
        searchField.applyColourToAllText (textColour);
    }
}

void QuorNoteDocPane::paintSection (juce::Graphics& g, const DocSection& section)
{
    const int w = getWidth(), h = getHeight();
    const auto accent = juce::Colour (section.accent);
    const float s = docScale;

    {
        // The clip keeps scrolled cards out of the top band and the contents column. It ends with
        // this scope, so the scroll thumb is drawn afterwards without it and on top of the cards.
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (contentLeft, contentTop, w - contentLeft, h - contentTop);

        // The click records are rebuilt at each paint of a section, since scrolling, folding,
        // searching and scaling all move the cards. Without the clearing, presses would still hit
        // places from earlier paints.
        foldHits.clear();
        linkHits.clear();
        rowsPlacedThisPaint.clear();

        // The content's origin in pane coordinates; scrolling down moves it up. Everything inside
        // the clip is placed from it, so click records need no scroll correction later.
        const int y0 = contentTop - contentScroll;
        const int iw = w - cardInset;

        // The header card: glyph tile and section title.
        const juce::Rectangle<float> header ((float) cardLeft, (float) (y0 + 18), (float) iw, 60.0f);
        g.setColour (atAlphaByte (accent, 0x1F));
        g.fillRoundedRectangle (header, 6.0f);
        g.setColour (atAlphaByte (accent, 0x8C));
        g.drawRoundedRectangle (header, 6.0f, 1.0f);

        // Tile, gap and title share the space from 265 to 40 px before the right edge. At a width
        // of 700, room is 395, the title starts at 323 with 337 px and ends at 660. At 330, room
        // is 25: the tile shrinks to 25 and the gap and title get 0, so no width goes negative.
        const int room = juce::jmax (w - 305, 0);
        const int tw = juce::jmin (room, 44);
        const juce::Rectangle<int> tile (265, y0 + 32, tw, 32);
        g.setColour (atAlphaByte (accent, 0x59));
        g.fillRoundedRectangle (tile.toFloat(), 5.0f);
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xF2));
        g.setFont (paneFont (17.0f * s));
        g.drawText (section.glyph, tile, juce::Justification::centred, false);

        const int gap = juce::jmin (room - tw, 14);
        g.setColour (accent);
        g.setFont (paneFont (19.0f * s));
        g.drawText (section.title, 265 + tw + gap, y0 + 28, room - tw - gap, 40, juce::Justification::centredLeft, true);

        const auto shown = shownPages (section.id);

        if (shown.empty())
        {
            g.setColour (atAlphaByte (findColour (QuorColourId::textDim), 0x8C));
            // One text line a message line: the framework's single-line drawing ignores the break.
            const auto font = paneFont (13.5f);
            const int lineHeight = (int) std::ceil (fontHeightOf (font) * 1.35f);
            g.setFont (font);
            const auto lines = juce::StringArray::fromLines (emptySectionMessage (searchText));
            for (int i = 0; i < lines.size(); ++i)
                g.drawText (lines[i], juce::Rectangle<int> (cardLeft, y0 + 102, iw, h - y0 - 126)
                                          .withTrimmedTop (i * lineHeight).withHeight (lineHeight),
                            juce::Justification::centredTop, false);
            // This early way out skips the call after the cards, so it needs its own. No block is
            // painted here that could place a setting row.
            hideUnplacedRows();
            return;
        }

        // The start of 96 and the step of card height plus 10 are the same as in contentHeight()
        // and scrollToPage(). If they differed, the scroll range would end too early or too late
        // and jumps would miss their card.
        int y = y0 + firstCardOffset;
        for (const auto* page : shown)
            y += paintPageCard (g, *page, section, cardLeft, y, iw) + 10;

        hideUnplacedRows();
    }

    paintContentThumb (g);
}

void QuorNoteDocPane::paintContentThumb (juce::Graphics& g)
{
    const auto thumb = contentThumbBounds();
    if (thumb.getWidth() < 1 || thumb.getHeight() < 1)
        return;

    // Dragging takes precedence over hovering, so the thumb keeps its strongest shade when the
    // pointer leaves the content area during a drag. Zone 1 stands for the content area and zone 2
    // for the contents column.
    const int alpha = dragZone == 1 ? 0xB2 : (hoverZone == 1 ? 0x80 : 0x38);
    g.setColour (atAlphaByte (findColour (QuorColourId::text), alpha));
    g.fillRoundedRectangle (thumb.toFloat(), 2.5f);
}

// Paints one card at the given position and returns its height, from which the caller places the
// next card. The height is measured before anything is drawn, because the background and border
// must go beneath the blocks.
int QuorNoteDocPane::paintPageCard (juce::Graphics& g, const DocPage& page, const DocSection& section, int x, int y, int w)
{
    const bool folded = isFolded (page);
    const bool open = expandedPages.count (page.id) != 0;
    const auto accent = juce::Colour (section.accent);
    const auto title = titleFont();
    const float t = fontHeightOf (title) + 4.0f;
    const int H = pageCardHeight (page, w);

    float flash = 0.0f;
    if (page.id == flashPageId && flashStartMs != 0)
    {
        // The unsigned subtraction stays correct when the millisecond counter wraps around. The
        // highlight fades in a straight line: after 150 of 600 ms flash is 0.75, giving a border
        // alpha of 191 and a fill alpha of 57.
        const auto elapsed = millisecondCounter() - flashStartMs;
        flash = elapsed < flashMs ? 1.0f - (float) elapsed / (float) flashMs : 0.0f;
    }

    const juce::Rectangle<float> card ((float) x, (float) y, (float) w, (float) H);
    g.setColour (findColour (QuorColourId::surface).brighter (folded ? 0.02f : 0.04f));
    g.fillRoundedRectangle (card, 5.0f);

    if (flash > 0.0f)
    {
        g.setColour (withAlphaFraction (accent, flash * 0.3f));
        g.fillRoundedRectangle (card, 5.0f);
    }

    g.setColour (atAlphaByte (findColour (QuorColourId::outline), folded ? 0x40 : 0x66));
    g.drawRoundedRectangle (card, 5.0f, 1.0f);

    if (flash > 0.0f)
    {
        g.setColour (withAlphaFraction (accent, flash));
        g.drawRoundedRectangle (card.reduced (0.5f), 5.0f, 1.6f);
    }

    const int titleHeight = (int) std::floor (t);

    if (page.collapsible)
    {
        const float cx = (float) x + 20.0f, cy = (float) y + 12.0f + t / 2.0f;
        juce::Path chevron;
        // The arrow points down for an open page and right for a folded one.
        if (open)
        {
            chevron.startNewSubPath (cx - 4.0f, cy - 2.0f);
            chevron.lineTo (cx, cy + 2.4f);
            chevron.lineTo (cx + 4.0f, cy - 2.0f);
        }
        else
        {
            chevron.startNewSubPath (cx - 2.0f, cy - 4.0f);
            chevron.lineTo (cx + 2.4f, cy);
            chevron.lineTo (cx - 2.0f, cy + 4.0f);
        }
        g.setColour (atAlphaByte (findColour (QuorColourId::textDim), 0xCC));
        g.strokePath (chevron, juce::PathStrokeType (1.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

        g.setColour (accent);
        g.setFont (title);
        g.drawText (page.title, x + 34, y + 12, w - 50, titleHeight, juce::Justification::centredLeft, true);

        // The whole card is recorded, not just its title, so a press anywhere on an open page
        // folds it. Links inside it still work because mouseDown() tests them first.
        foldHits.push_back ({ page.id, { x, y, w, H } });
    }
    else
    {
        g.setColour (accent);
        g.setFont (title);
        g.drawText (page.title, x + 16, y + 12, w - 32, titleHeight, juce::Justification::centredLeft, true);
    }

    if (! folded)
    {
        const auto body = bodyFont();
        // Blocks start 16 px below the title line's height, counted from the card top. Of the 24
        // px in pageCardHeight() that leaves 8 at the bottom, in addition to the last block's own
        // gap.
        int running = y + titleHeight + 16;
        for (const auto& block : page.blocks)
            running += paintBlock (g, block, accent, body, x, running, w);
    }

    return H;
}

// Draws one block with its top at R and returns how far the next block moves down. x and w
// describe the whole card; left and L are the text column, inset by 16 px on each side.
int QuorNoteDocPane::paintBlock (juce::Graphics& g, const DocBlock& block, juce::Colour accent, const juce::Font& body,
                                 int x, int R, int w)
{
    const float b = fontHeightOf (body);
    const int L = w - 32;
    const int left = x + 16;
    const auto textColour = findColour (QuorColourId::text);

    // Returns the bare laid-out height, without the padding that measureBlock() adds, so the
    // callers add their own spacing.
    const auto drawLaidOut = [&g] (const juce::String& text, const juce::Font& font, juce::Colour colour, int tx, int ty, int width)
    {
        const auto layout = layoutText (text, font, colour, width);
        const int height = (int) std::ceil (layout.getHeight());
        layout.draw (g, juce::Rectangle<float> ((float) tx, (float) ty, (float) juce::jmax (1, width), (float) height));
        return height;
    };

    switch (block.kind)
    {
        case DocBlockKind::Paragraph:
            drawLaidOut (block.text, body, textColour, left, R, L);
            return measureBlock (block, body, L);

        case DocBlockKind::Note:
            drawLaidOut (block.text, paneFont (12.5f * docScale), findColour (QuorColourId::textDim), left, R, L);
            return measureBlock (block, body, L);

        case DocBlockKind::BulletList:
        case DocBlockKind::NumberedList:
        {
            // Items advance 2 px less than they measure, leaving that room at the card's bottom.
            int y = R;
            for (size_t i = 0; i < block.items.size(); ++i)
            {
                const auto& item = block.items[i];
                const auto text = block.kind == DocBlockKind::BulletList ? bulletItem (item) : numberedItem ((int) i + 1, item);
                y += drawLaidOut (text, body, textColour, left, y, L) + 2;
            }
            return y + 8 - R;
        }

        case DocBlockKind::Link:
        {
            const auto label = docLinkLabel (block.link);
            const int lineHeight = (int) std::floor (b);
            const auto colour = atAlphaByte (accent, 0xF2);
            g.setColour (colour);
            g.setFont (body);
            g.drawText (label, left, R, L, lineHeight + 4, juce::Justification::centredLeft, true);

            const float width = glyphWidth (body, label);
            // The underline and the click area end at the column's edge, as the label itself is
            // shortened there. The click area is a few pixels wider than the text but never passes
            // the column.
            g.fillRect ((float) left, (float) (R + lineHeight + 2), juce::jmin (width + 2.0f, (float) L), 1.0f);
            linkHits.push_back ({ block.link, { left, R, juce::jmin ((int) std::ceil (width) + 4, L), lineHeight + 4 } });
            return lineHeight + 12;
        }

        case DocBlockKind::UrlButton:
        {
            const int bw = juce::jmin (L, 240);
            g.setColour (juce::Colour (0xFF5865F2));
            g.fillRoundedRectangle ((float) left, (float) R, (float) bw, 34.0f, 7.0f);
            g.setColour (juce::Colour (0xFF7983F4));
            g.drawRoundedRectangle ((float) left + 0.5f, (float) R + 0.5f, (float) juce::jmax (bw - 1, 0), 33.0f, 7.0f, 1.0f);
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xF5));
            g.setFont (paneBoldFont (body.getHeight()));
            g.drawText (docButtonLabel (block.link), left, R, bw, 34, juce::Justification::centred, true);
            linkHits.push_back ({ block.link, { left, R, bw, 34 } });
            return 42;
        }

        case DocBlockKind::Toggle:
            // The 52 px wide switch ends at x + w - 16, the right edge of the text column. The
            // three kinds of setting row each advance by their control's height plus 14: 26 to 40,
            // 52 to 66 and 32 to 46.
            ensureToggleRow (block.key, { x + w - 68, R, 52, 26 });
            return 40;

        case DocBlockKind::Slider:
            ensureSliderRow (block, { left, R, L, 52 });
            return 66;

        case DocBlockKind::Choice:
            ensureChoiceRow (block, { left, R, L, 32 });
            return 46;

        case DocBlockKind::Heading:
        {
            const int c = juce::roundToInt (1.25f * b) + 12;
            g.setColour (accent);
            // Bar and text share the centre line R + c / 2. With c = 29 the bar covers R + 6 to R
            // + 23 and the text box R + 2 to R + 27.
            g.fillRect (left, R + 6, 3, c - 12);
            g.setColour (textColour);
            g.setFont (paneBoldFont (1.12f * b));
            g.drawText (block.text, x + 26, R + 2, w - 42, c - 4, juce::Justification::centredLeft, false);
            return c + 8;
        }

        case DocBlockKind::Subheading:
        {
            const int a = juce::roundToInt (0.95f * b) + 8;
            g.setColour (findColour (QuorColourId::textDim));
            g.setFont (paneBoldFont (0.85f * b));
            g.drawText (block.text.toUpperCase(), left, R + 4, L, a - 4, juce::Justification::centredLeft, true);
            return a + 8;
        }

        case DocBlockKind::Callout:
        {
            // The layout is made before the box is drawn because the box takes its height from the
            // text: 8 px above, 8 below, and another 8 as the gap to the next block.
            const auto layout = layoutText (block.text, body, atAlphaByte (textColour, 0xE6), w - 56);
            const int textHeight = (int) std::ceil (layout.getHeight());

            g.setColour (atAlphaByte (accent, 0x14));
            g.fillRoundedRectangle ((float) left, (float) R, (float) L, (float) (textHeight + 16), 5.0f);
            g.setColour (atAlphaByte (accent, 0x4C));
            g.drawRoundedRectangle ((float) left + 0.5f, (float) R + 0.5f, (float) (L - 1), (float) (textHeight + 15), 5.0f, 1.0f);
            g.setColour (atAlphaByte (accent, 0xCC));
            g.fillRect (left, R + 2, 3, textHeight + 12);
            layout.draw (g, juce::Rectangle<float> ((float) (x + 30), (float) (R + 8), (float) juce::jmax (1, w - 56), (float) textHeight));
            return textHeight + 24;
        }

        case DocBlockKind::KeyList:
        {
            const auto keyFont = body.withHeight (0.92f * b);
            int y = R;
            for (const auto& item : block.items)
            {
                // An item holds the keys and their description, separated by the first tab; later
                // tabs stay in the description. Without a tab the whole item becomes the key chip
                // and the description is empty.
                const int tab = item.indexOfChar ('\t');
                const auto keys = tab < 0 ? item : item.substring (0, tab);
                const auto description = tab < 0 ? juce::String() : item.substring (tab + 1);
                const int k = (int) glyphWidth (keyFont, keys);
                const int c = k + 14;

                g.setColour (atAlphaByte (accent, 0x24));
                g.fillRoundedRectangle ((float) left, (float) (y + 2), (float) c, 16.0f, 4.0f);
                g.setColour (atAlphaByte (accent, 0x73));
                g.drawRoundedRectangle ((float) left + 0.5f, (float) y + 2.5f, (float) (c - 1), 15.0f, 4.0f, 1.0f);
                g.setColour (atAlphaByte (textColour, 0xF2));
                g.setFont (keyFont);
                g.drawText (keys, left, y + 2, c, 16, juce::Justification::centred, false);

                g.setColour (atAlphaByte (textColour, 0xD9));
                g.setFont (body);
                // The description starts 10 px after the chip and uses the rest of the column. For
                // keys 50 px wide the chip spans x + 16 to x + 80 and the text begins at x + 90.
                // Text that doesn't fit is shortened, since the row height is fixed.
                g.drawText (description, x + 40 + k, y, L - c - 10, 22, juce::Justification::centredLeft, true);
                y += 22;
            }
            return y + 8 - R;
        }
    }

    return 0;
}

//============================================================================== Mouse
void QuorNoteDocPane::mouseMove (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    int zone = 0;
    if (p.x < contentsWidth && p.y > bandHeight)
        zone = 2;
    else if (p.x > contentsWidth && p.y > bandHeight && p.x < getWidth() && p.y < getHeight())
        zone = 1;

    if (zone != hoverZone)
    {
        hoverZone = zone;
        repaint();
    }

    updateReaderHover (p);
}

void QuorNoteDocPane::mouseExit (const juce::MouseEvent&)
{
    // Nothing was highlighted, so leaving the pane needs no repaint.
    if (hoveredContentsIndex == -1 && hoverZone == 0 && ! homeRowHovered && hoveredCardId.isEmpty())
        return;

    hoveredContentsIndex = -1;
    hoverZone = 0;
    homeRowHovered = false;
    hoveredCardId.clear();
    setMouseCursor (juce::MouseCursor::NormalCursor);
    repaint();
}

// The first match takes the press, so the order matters. The thumb lies over the cards and goes
// first; links come before fold areas, since a link in a foldable page lies inside that page's
// fold area and would otherwise just close it.
void QuorNoteDocPane::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();

    if (contentThumbBounds().contains (p))
    {
        dragZone = 1;
        dragStartY = p.y;
        // The drag is worked out from the position and scroll at the moment of the press, so both
        // are stored before the first movement.
        dragStartScroll = contentScroll;
        return;
    }

    if (pressContentsColumn (p))
        return;

    if (mode == 0 && currentSectionId.isEmpty())
    {
        for (const auto& card : cardHits)
        {
            if (card.bounds.contains (p))
            {
                // The id is copied because openPage() changes the pane's state, and the loop is
                // left straight after the call, so the list isn't walked any further.
                const auto id = card.id;
                openPage (id);
                return;
            }
        }
    }

    for (const auto& hit : linkHits)
    {
        if (hit.bounds.contains (p))
        {
            // A copy, so the link stays valid if following it, or the owner's handler behind it,
            // changes the list it came from.
            const auto link = hit.link;
            followLink (link);
            return;
        }
    }

    for (const auto& hit : foldHits)
    {
        if (hit.bounds.contains (p))
        {
            if (expandedPages.count (hit.id) != 0)
                expandedPages.erase (hit.id);
            else
                expandedPages.insert (hit.id);
            repaint();
            return;
        }
    }
}

void QuorNoteDocPane::mouseDrag (const juce::MouseEvent& e)
{
    if (dragZone == 2)
    {
        dragContentsThumb (e.getPosition().y);
        return;
    }

    if (dragZone != 1)
        return;

    const int maxScroll = contentMaxScroll();
    const int track = getHeight() - 47;
    // The distance the thumb can travel, kept at 1 or more because the next line divides by it.
    const int free = juce::jmax (track - contentThumbBounds().getHeight(), 1);
    // Pointer movement is scaled from thumb travel to content: with a scroll range of 600, a 400
    // px track and a 100 px thumb, 30 px of movement scroll by 60. Counting from the press rather
    // than the previous event keeps rounding errors from adding up.
    const int moved = juce::roundToInt ((float) maxScroll * (float) (e.getPosition().y - dragStartY) / (float) free);
    contentScroll = juce::jlimit (0, maxScroll, dragStartScroll + moved);
    repaint();
}

void QuorNoteDocPane::mouseUp (const juce::MouseEvent&)
{
    if (dragZone == 0)
        return;

    dragZone = 0;
    repaint();
}

void QuorNoteDocPane::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (e.mods.isCtrlDown())
    {
        // Without a settings store, or without vertical movement, there is no size to change, so
        // the event goes to the base class.
        if (settings == nullptr || wheel.deltaY == 0.0f)
        {
            Component::mouseWheelMove (e, wheel);
            return;
        }

        // The size moves by 0.05 per wheel event whatever the strength of the movement; just the
        // direction counts.
        settings->setReal (core::Setting::docFontScale,
                           settings->real (core::Setting::docFontScale) + (wheel.deltaY > 0.0f ? 0.05f : -0.05f));
        // The value is read back rather than calculated again, so the pane uses what the store
        // actually holds.
        docScale = settings->real (core::Setting::docFontScale);
        updateFonts();
        cachedDocScale = docScale;

        // The row shows the size in effect, also when the wheel changed it here.
        if (auto found = choiceRows.find ("general.text_size"); found != choiceRows.end())
            found->second->setSelectedIndex (textSizeIndexForScale (docScale), false);

        repaint();
        return;
    }

    const auto p = e.getPosition();
    // Turning the wheel up gives a positive delta and a negative step, which moves towards the
    // top: a delta of 0.25 scrolls by -30 px.
    const int step = juce::roundToInt (-120.0f * wheel.deltaY);

    if (p.x < contentsWidth && p.y > bandHeight)
    {
        // The view height is the pane height less 76 in mode 1 and less 110 otherwise. resized()
        // limits the contents column with the same numbers, and both places need to agree.
        const int maxScroll = juce::jmax (0, contentsHeight() - juce::jmax (1, getHeight() - (mode == 1 ? 76 : 110)));
        if (maxScroll > 0)
        {
            contentsScroll = juce::jlimit (0, maxScroll, contentsScroll + step);
            repaint();
        }
        return;
    }

    if (p.x >= contentLeft && p.x < getWidth() && p.y >= contentTop && p.y < getHeight())
    {
        const int maxScroll = contentMaxScroll();
        if (maxScroll > 0)
        {
            contentScroll = juce::jlimit (0, maxScroll, contentScroll + step);
            repaint();
        }
    }
}

//============================================================================== Links, reveal and flash
void QuorNoteDocPane::followLink (const DocLink& link)
{
    const juce::String ownKind = mode == 1 ? "settings" : "help";

    if (link.kind == "url")
    {
        if (link.target.isNotEmpty())
            juce::URL (link.target).launchInDefaultBrowser();
        return;
    }

    if (link.kind == ownKind)
    {
        scrollToPage (link.target);
        startFlash (link.target);
        return;
    }

    if (onCrossLink)
        onCrossLink (link.kind, link.target);
}

// Searches the pages of all sections and switches section if needed. Returns false for an unknown
// id, leaving the search and the scroll position untouched. A folded page is brought into view but
// stays folded.
bool QuorNoteDocPane::scrollToPage (const juce::String& pageId)
{
    const DocPage* target = nullptr;
    for (const auto& page : pages())
    {
        if (page.id == pageId)
        {
            target = &page;
            break;
        }
    }

    if (target == nullptr)
        return false;

    // A page the search hides could not be brought into view: the search gives way.
    if (! pageMatchesSearch (*target))
    {
        searchField.setText ({}, juce::dontSendNotification);
        searchText.clear();
    }

    // Set directly instead of through openPage(), since the scroll position is worked out below.
    // It has to happen before the cards are walked and contentHeight() is called, as both depend
    // on the current section.
    if (target->sectionId != currentSectionId)
        currentSectionId = target->sectionId;

    int y = firstCardOffset;
    for (const auto* page : shownPages (currentSectionId))
    {
        if (page == target)
        {
            // Leaves 18 px above the card. With two folded 42 px cards before it, the page starts
            // at 96 + 52 + 52 = 200 and the scroll becomes 182. The lines after this reduce it
            // near the end of the content, or to 0 if everything fits.
            contentScroll = juce::jmax (y - 18, 0);
            const int viewHeight = getHeight() - contentTop;
            const int total = contentHeight();
            contentScroll = viewHeight < total ? juce::jmin (contentScroll, total - viewHeight) : 0;
            repaint();
            return true;
        }

        y += pageCardHeight (*page, getWidth() - cardInset) + 10;
    }

    return false;
}

void QuorNoteDocPane::revealPage (const juce::String& pageId)
{
    if (scrollToPage (pageId))
        startFlash (pageId);
}

void QuorNoteDocPane::startFlash (const juce::String& pageId)
{
    flashPageId = pageId;
    // Zero means that no flash is running, so a counter that happens to read 0 is stored as 1.
    flashStartMs = juce::jmax<juce::uint32> (1, millisecondCounter());
    // Ticks about 60 times a second to animate the fade. Another call during a flash replaces the
    // page and starts the time again.
    startTimer (16);
}

void QuorNoteDocPane::timerCallback()
{
    if (flashPageId.isEmpty() || flashStartMs == 0)
    {
        stopTimer();
        return;
    }

    // When the time is up the state is cleared and the timer stopped, but the repaint below still
    // runs once more to remove the last trace of the highlight.
    if (millisecondCounter() - flashStartMs >= flashMs)
    {
        flashPageId.clear();
        flashStartMs = 0;
        stopTimer();
    }

    repaint();
}

//==============================================================================
void QuorNoteDocPane::resized()
{
    // Lies 10 px inside the frame drawn by paint() at each side, with the same top and height, so
    // the two must be moved together.
    searchField.setBounds (20, 6, juce::jmax (getWidth() - 40, 0), 26);
    // A new width wraps the text differently and a new height shows more or less of it, so the old
    // scroll position may now be past the end. The limit is measured again from the new size.
    contentScroll = juce::jlimit (0, contentMaxScroll(), contentScroll);

    const int contentsView = juce::jmax (1, getHeight() - (mode == 1 ? 76 : 110));
    contentsScroll = juce::jlimit (0, juce::jmax (0, contentsHeight() - contentsView), contentsScroll);
}
} // namespace quornote
