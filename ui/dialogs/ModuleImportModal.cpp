// The import card's layout, texts, choices and painting.
#include "ModuleImportModal.h"

#include "DialogCard.h"
#include "ui/look/ColourTheme.h"
#include "ui/look/QuorModalShell.h"

namespace quornote
{
namespace
{
// Sum of the Amiga rows that computeLayout() takes, gaps included: 13 + 13 for the label, 6 + 46
// for the cards, 8 + 40 for the explanation, so 126. Change it together with those rows, or the
// card comes out too tall or too short when the section is hidden.
constexpr int amigaSectionHeight = 126;

/** Takes `gap` and then `nominal` pixels from the top of the column, or what is left of them. */
juce::Rectangle<int> takeRow (juce::Rectangle<int>& column, int gap, int nominal)
{
    // Gap and row are cut from the caller's column, so rows must be asked for from top to bottom.
    // With 30 pixels left, a gap of 13 and a nominal 46 give a row 17 high, and the rows after it
    // get height 0.
    column.removeFromTop (juce::jmin (column.getHeight(), gap));
    return column.removeFromTop (juce::jmin (column.getHeight(), nominal));
}

/** A face made at `made` px and then drawn at `drawn` px. */
juce::Font fontAt (juce::Typeface::Ptr face, float made, float drawn)
{
    auto font = makeUiFont (face, made);
    font.setHeight (drawn);
    return font;
}

// The colours are looked up through the component passed in, since this free function has none of
// its own to ask.
void fillBox (juce::Graphics& g, const juce::Component& c, juce::Rectangle<int> box, float corner)
{
    const auto area = box.toFloat();
    g.setColour (c.findColour (QuorColourId::background));
    g.fillRoundedRectangle (area, corner);
    g.setColour (c.findColour (QuorColourId::outline));
    g.drawRoundedRectangle (area, corner, 1.0f);
}

// The position in this list is the fact's index, shared with factValue(), the tips in
// factTooltip() and the grid cells. Reordering or adding a fact means changing all of them, and
// the count of 8 in the loops.
const char* const factNames[] = { "Title", "Speed", "Rows/beat", "Channels", "Patterns", "Instruments", "Play order", "Format" };

// Appends a plain "s", so it suits just words that form their plural that way: 1 gives "1 item", 3
// gives "3 items".
juce::String plural (int n, const char* word)
{
    return juce::String (n) + " " + word + (n == 1 ? "" : "s");
}
} // namespace

// The initial style and model are the starting selection. Presses and arrow keys change the
// members alone, and the handler hears of the choice when the user confirms.
ModuleImportModal::ModuleImportModal (ModuleImportReport importReport, core::ModuleStyle initialStyle,
                                      core::AmigaResampling initialModel, bool showAmigaSection, juce::uint32 accentArgb,
                                      FontSet f, ImportHandler handler)
    : report (std::move (importReport)), style (initialStyle), amigaModel (initialModel), showAmiga (showAmigaSection),
      accent (accentArgb), fonts (std::move (f)), onImport (std::move (handler))
{
    // A JUCE component does not take keyboard focus by default, and without it keyPressed() would
    // not get the arrow keys.
    setWantsKeyboardFocus (true);
    importButton.setColour (juce::TextButton::buttonColourId, juce::Colour (accent));
    importButton.onClick = [this] { confirm(); };
    cancelButton.onClick = [this] { close(); };
    addAndMakeVisible (importButton);
    addAndMakeVisible (cancelButton);
}

void ModuleImportModal::confirm()
{
    // The handler runs before the card closes, while the members it is given are still there. Once
    // `closed` is set, a further confirm imports nothing. When the Amiga section is hidden, the
    // model handed on is the one the constructor received.
    if (! closed && onImport)
        onImport (style, amigaModel);
    close();
}

// Cancelling and confirming both end here. The flag passed along is the one confirm() tests before
// it imports.
void ModuleImportModal::close()
{
    closeModalOnce (*this, closed, onClose);
}

//============================================================================== geometry
int ModuleImportModal::getListHeight() const
{
    // An empty report needs 40 pixels for its one line with the tick. Otherwise each row takes 38
    // and the list stops growing at six rows, 228 pixels, however many notes there are.
    return report.notes.empty() ? 40 : 38 * juce::jmin ((int) report.notes.size(), 6);
}

int ModuleImportModal::preferredCardHeight() const
{
    // The 600 is everything but the list, with the Amiga section: 2 x 20 padding, 481 for the rows
    // down to the Amiga explanation, 26 for the fidelity label, 6 above the list and 47 for the
    // footer with its gap. Any row height changed in computeLayout() must be changed here too.
    return 600 + getListHeight() - (showAmiga ? 0 : amigaSectionHeight);
}

juce::Rectangle<int> ModuleImportModal::getCardBounds() const
{
    const int w = getWidth(), h = getHeight();
    // Keeps 16 pixels free on either side while the window is narrow: 400 wide gives a card of
    // 368, and from 572 up it stays at 540. The outer jmax keeps a window smaller than the margins
    // from giving a negative size.
    const int cardWidth = juce::jmax (0, juce::jmin (w - 32, 540));
    const int cardHeight = juce::jmax (0, juce::jmin (h - 32, preferredCardHeight()));
    return { w / 2 - cardWidth / 2, h / 2 - cardHeight / 2, cardWidth, cardHeight };
}

// Worked out afresh from the current size, the number of notes and showAmiga, with nothing cached.
// Painting, mouse hits, tooltips and the button positions all read it, so what is drawn and what
// reacts stay in the same place.
ModuleImportLayout ModuleImportModal::computeLayout() const
{
    ModuleImportLayout l;
    l.card = getCardBounds();
    l.content = l.card.reduced (20);
    const int w = l.content.getWidth();
    auto column = l.content;

    l.title = takeRow (column, 0, 24);
    l.subtitle = takeRow (column, 0, 17);
    l.songLabel = takeRow (column, 13, 13);
    l.tempoBox = takeRow (column, 6, 56);
    l.factsGrid = takeRow (column, 8, 92);
    l.styleLabel = takeRow (column, 13, 13);
    auto styleRow = takeRow (column, 6, 46);
    // Half the row less the 8 pixel gap: a content width of 500 gives 246. The second card takes
    // whatever remains, so an odd width loses no pixel.
    l.authenticCard = styleRow.removeFromLeft (juce::jmin (w, (w - 8) / 2));
    styleRow.removeFromLeft (juce::jmin (styleRow.getWidth(), 8));
    l.quorCard = styleRow;
    l.styleExplanation = takeRow (column, 8, 40);

    // When the section is hidden its rectangles stay empty and the rows below move up by
    // amigaSectionHeight.
    if (showAmiga)
    {
        l.amigaLabel = takeRow (column, 13, 13);
        auto amigaRow = takeRow (column, 6, 46);
        // Two gaps of 8 come off before dividing. For 500 that is 161 each for the first two
        // cards, and the last takes the remaining 162.
        const int third = (w - 16) / 3;
        l.a1200Card = amigaRow.removeFromLeft (juce::jmin (amigaRow.getWidth(), third));
        amigaRow.removeFromLeft (juce::jmin (amigaRow.getWidth(), 8));
        l.a500Card = amigaRow.removeFromLeft (juce::jmin (amigaRow.getWidth(), third));
        amigaRow.removeFromLeft (juce::jmin (amigaRow.getWidth(), 8));
        l.offCard = amigaRow;
        l.amigaExplanation = takeRow (column, 8, 40);
    }

    // The footer is taken from the bottom before the fidelity rows, so on a short card the list
    // shrinks first and the buttons keep their room. Example: a 600 pixel window gives a card of
    // 568 and content of 528; with the Amiga section 481 are used above, the 47 left go to the
    // footer and its gap, and the list is empty.
    l.footer = column.removeFromBottom (juce::jmin (column.getHeight(), 34));
    column.removeFromBottom (juce::jmin (column.getHeight(), 13));
    l.fidelityLabel = takeRow (column, 13, 13);
    l.fidelityList = takeRow (column, 6, getListHeight());
    return l;
}

juce::Rectangle<int> ModuleImportModal::getFactCellBounds (juce::Rectangle<int> grid, int index)
{
    // Four columns with three gaps of 8, so a grid 500 wide gives cells of 119. Rows repeat every
    // 50 pixels, 42 of cell and 8 of gap, which makes two rows exactly the 92 of the facts row.
    // Index 5 lands in the second column of the second row, at x + 127, y + 50.
    const int c = (grid.getWidth() - 24) / 4;
    return { grid.getX() + (index % 4) * (c + 8), grid.getY() + (index / 4) * 50, c, 42 };
}

//============================================================================== texts
juce::String ModuleImportModal::productWord() const
{
    return report.isStandalone ? "QuorStation" : "QuorNote";
}

juce::String ModuleImportModal::tempoText (double bpm)
{
    // A whole tempo shows without decimals, others with one: 125.0 reads "125" and 125.5 reads
    // "125.5".
    return bpm == std::floor (bpm) ? juce::String ((juce::int64) bpm) : juce::String (bpm, 1);
}

juce::String ModuleImportModal::tempoSentence() const
{
    // The standalone program plays at the module's tempo by itself. As a plugin it follows the
    // host, so the user has to set the tempo there and the sentence must say so.
    const auto t = tempoText (report.bpm);
    if (report.isStandalone)
        return "Original tempo. " + productWord() + " plays this at the module's own " + t + " BPM - nothing to set.";
    return "Set your DAW to " + t + " BPM to hear this at the original speed. The plugin follows the host transport, "
           "so it can't set the tempo for you.";
}

juce::String ModuleImportModal::styleExplanation() const
{
    // Whatever is not Authentic gets the second text, so a further style would need its own branch
    // here.
    if (style == core::ModuleStyle::Authentic)
        return "Authentic plays the module the way the original tracker did -- per-tick volume slides, arpeggio "
               "strums and stepped effects. Sounds like the original.";
    return "Quor plays it the modern " + productWord() + " way -- smooth, continuous slides and vibrato, "
           "longer-feeling notes. Great if you plan to remix it.";
}

juce::String ModuleImportModal::amigaExplanation() const
{
    if (amigaModel == core::AmigaResampling::A1200)
        return "A1200 -- bright, like the later Amiga (no fixed filter). Change it any time in Settings; it colours this song only.";
    if (amigaModel == core::AmigaResampling::A500)
        return "A500 -- warm and rounded, the classic Amiga speaker filter. Change it any time in Settings; it colours this song only.";
    return "Off -- clean modern playback, no Amiga colouring.";
}

juce::String ModuleImportModal::factValue (int index) const
{
    // Indexes follow factNames. The default case is the format, and an empty format reads "XM".
    switch (index)
    {
        case 0:  return report.title.isEmpty() ? juce::String ("(untitled)") : report.title;
        case 1:  return juce::String (report.speed);
        case 2:  return juce::String (report.rowsPerBeat);
        case 3:  return juce::String (report.channels);
        case 4:  return juce::String (report.patterns);
        case 5:  return juce::String (report.instruments);
        case 6:  return juce::String (report.playOrder);
        default: return report.format.isEmpty() ? juce::String ("XM") : report.format;
    }
}

juce::String ModuleImportModal::factTooltip (int index)
{
    struct Tip { const char* description; std::vector<const char*> details; };
    // Static, so the table with its vectors is built once, at the first call. Its order must match
    // factNames, because one index reads both.
    static const Tip tips[] = {
        { "The name the module's author saved inside the file.",
          { "Blank:  shows \"(untitled)\" -- plenty of modules never had one." } },
        { "Ticks per row -- the classic tracker \"speed\". 6 is standard.",
          { "In the module:  Speed and BPM together set how fast the rows play.",
            "Here:  it becomes Rows/beat, next to this -- that is what paces the song once imported.",
            "Kept:  the number itself still sets how finely effects step inside a row." } },
        { "How many grid rows make up one beat -- how fine the timing grid is.",
          { "Worked out:  from the module's Speed. Modules don't store this themselves.",
            "Paces:  with BPM, this is what sets how fast rows play after import." } },
        { "How many sounds the module can play at once.", { "Becomes:  one track each in the grid." } },
        { "Reusable blocks of rows the song is built from.",
          { "Reuse:  one pattern can play many times over -- see Play order." } },
        { "The sounds the song plays -- its samples.", { "Becomes:  one instrument each, ready to play or edit." } },
        { "How many pattern-slots the song plays through, in order.",
          { "Higher:  usually more than Patterns, because patterns repeat." } },
        { "The tracker format this file was saved in.", { "Reads:  XM, MOD, S3M and IT." } },
    };
    // The index goes straight into two plain arrays below, so anything outside 0..7 has to leave
    // here with an empty text.
    if (index < 0 || index >= 8)
        return {};

    // The result is the fact's name, its description, a blank line, then one line per detail. The
    // blank line comes from the newline ending the description plus the one put before the first
    // detail.
    juce::String text = juce::String (factNames[index]) + "\n" + tips[index].description + "\n";
    for (const auto* line : tips[index].details)
        text << "\n" << line;
    return text;
}

int ModuleImportModal::shownNoteRows() const
{
    const int n = (int) report.notes.size();
    // Six notes fit the six rows. From seven on, the sixth row is given up to the "more" line, so
    // five notes are shown.
    return n <= 6 ? n : 5;
}

juce::String ModuleImportModal::itemCountText() const
{
    return report.notes.empty() ? juce::String() : plural ((int) report.notes.size(), "item");
}

juce::String ModuleImportModal::moreLineText() const
{
    const int n = (int) report.notes.size();
    // Counts the notes beyond the five shown: seven notes give "+ 2 more". It is empty for six or
    // fewer, when each note has a row of its own.
    return n > 6 ? "+ " + juce::String (n - 5) + " more" : juce::String();
}

juce::String ModuleImportModal::cellCountText (int count)
{
    return count > 0 ? plural (count, "cell") : juce::String();
}

juce::String ModuleImportModal::countText (const ModuleImportNote& note)
{
    using Counted = ModuleImportNote::Counted;
    // A count of zero or less means there is nothing to tell, and the text stays empty.
    if (note.count <= 0)
        return {};
    // Notes that count neither samples nor instruments are worded as cells.
    return note.counted == Counted::samples     ? plural (note.count, "sample")
         : note.counted == Counted::instruments ? plural (note.count, "instrument")
                                                : cellCountText (note.count);
}

//============================================================================== input
void ModuleImportModal::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    const auto l = computeLayout();
    // A press on an option returns before the scaffold sees it, so choosing never counts as a
    // press outside the card. The selection moves at once, but nothing is imported yet.
    if (l.authenticCard.contains (p) || l.quorCard.contains (p))
    {
        style = l.authenticCard.contains (p) ? core::ModuleStyle::Authentic : core::ModuleStyle::Quor;
        repaint();
        return;
    }
    if (showAmiga && (l.a1200Card.contains (p) || l.a500Card.contains (p) || l.offCard.contains (p)))
    {
        // The enclosing test has already put the press on one of the three cards, so the last
        // branch can only be Off.
        amigaModel = l.a1200Card.contains (p) ? core::AmigaResampling::A1200
                   : l.a500Card.contains (p)  ? core::AmigaResampling::A500
                                              : core::AmigaResampling::Off;
        repaint();
        return;
    }
    scaffold.closeOnPressOutside (e);
}

bool ModuleImportModal::keyPressed (const juce::KeyPress& key)
{
    // The confirm action and the handling of the card's own keys go to the scaffold as callbacks.
    // The second one holds `key` by reference and is therefore valid only during this call.
    return scaffold.keyPressed (key, [this] { confirm(); }, [this, &key]
    {
        const auto mods = key.getModifiers();
        // With two styles, left and right do the same: each switches to the other one. An arrow
        // with Shift, Ctrl or Alt is reported as not used. The Amiga model has no key here.
        const bool arrow = key.getKeyCode() == juce::KeyPress::leftKey || key.getKeyCode() == juce::KeyPress::rightKey;
        if (! arrow || mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown())
            return false;
        style = style == core::ModuleStyle::Authentic ? core::ModuleStyle::Quor : core::ModuleStyle::Authentic;
        repaint();
        return true;
    });
}

juce::String ModuleImportModal::getTooltip()
{
    // One component paints all the cells, so the cell under the mouse is found from the same
    // bounds that paintFacts() uses. Over the gaps and the rest of the card there is no tooltip.
    const auto grid = computeLayout().factsGrid;
    const auto mouse = getMouseXYRelative();
    for (int i = 0; i < 8; ++i)
        if (getFactCellBounds (grid, i).contains (mouse))
            return factTooltip (i);
    return {};
}

//============================================================================== layout
void ModuleImportModal::parentSizeChanged()
{
    scaffold.parentSizeChanged();
}

void ModuleImportModal::resized()
{
    // Laid out from the right edge: Import 112, a gap of 9, Cancel 112, so 233 pixels in all. The
    // hint that paint() draws at the left of the footer has to stay clear of these.
    auto footer = computeLayout().footer;
    importButton.setBounds (footer.removeFromRight (juce::jmin (footer.getWidth(), 112)));
    footer.removeFromRight (juce::jmin (footer.getWidth(), 9));
    cancelButton.setBounds (footer.removeFromRight (juce::jmin (footer.getWidth(), 112)));
}

//============================================================================== painting
void ModuleImportModal::paint (juce::Graphics& g)
{
    const auto l = computeLayout();
    const auto accentColour = juce::Colour (accent);
    // Goes first, as everything else is drawn on top of it. JUCE paints the two child buttons
    // after this method returns.
    paintBackdropAndCard (g, *this, l.card, accentColour, compactCardStyle);

    g.setColour (accentColour);
    g.setFont (fontAt (fonts.bold, 14.0f, 17.0f));
    g.drawText ("Import module", l.title, juce::Justification::centredLeft, false);

    // A copy, because the format is appended to it; the report keeps the bare file name.
    auto subtitle = report.fileName;
    if (report.format.isNotEmpty())
        subtitle << "  -  " << report.format << " module";
    g.setColour (findColour (QuorColourId::textDim));
    g.setFont (makeUiFont (fonts.regular, 12.0f));
    g.drawFittedText (subtitle, l.subtitle, juce::Justification::centredLeft, 1);

    auto labelFont = makeUiFont (fonts.medium, 8.5f);
    labelFont.setExtraKerningFactor (0.06f);
    // Sets colour and font on every call, since the paint helpers run between the labels and leave
    // their own behind.
    const auto label = [&] (const juce::String& text, juce::Rectangle<int> area)
    {
        g.setColour (findColour (QuorColourId::textDim));
        g.setFont (labelFont);
        g.drawText (text.toUpperCase(), area, juce::Justification::centredLeft, false);
    };
    label ("Song", l.songLabel);
    paintTempo (g, l.tempoBox);
    paintFacts (g, l.factsGrid);

    label ("Playback style", l.styleLabel);
    paintOption (g, l.authenticCard, "Authentic", "Original tracker", style == core::ModuleStyle::Authentic);
    paintOption (g, l.quorCard, "Quor", "Smooth, modern", style == core::ModuleStyle::Quor);
    paintExplanation (g, l.styleExplanation, styleExplanation());

    if (showAmiga)
    {
        label ("Amiga sound (this song)", l.amigaLabel);
        paintOption (g, l.a1200Card, "A1200", "Bright", amigaModel == core::AmigaResampling::A1200);
        paintOption (g, l.a500Card, "A500", "Warm", amigaModel == core::AmigaResampling::A500);
        paintOption (g, l.offCard, "Off", "Modern", amigaModel == core::AmigaResampling::Off);
        paintExplanation (g, l.amigaExplanation, amigaExplanation());
    }

    // Heading and count share one row, the heading at the left and the count at the right. Without
    // notes there is no count to draw.
    label (report.notes.empty() ? "Import fidelity" : "Approximated on import", l.fidelityLabel);
    if (! report.notes.empty())
    {
        // The dim accent is a fill shade, close to the card's own colour in every theme: the count
        // is text, so it takes the accent itself.
        g.setColour (findColour (QuorColourId::accent));
        g.setFont (fontAt (fonts.regular, 10.0f, 11.0f));
        g.drawText (itemCountText(), l.fidelityLabel, juce::Justification::centredRight, false);
    }
    paintFidelity (g, l);

    g.setColour (findColour (QuorColourId::textDim));
    g.setFont (fontAt (fonts.regular, 10.0f, 10.5f));
    // Leaves out the 233 pixels of the buttons and 14 more as a gap. On content 500 wide the hint
    // gets 253 and may wrap to two lines.
    g.drawFittedText ("You can switch playback style later from the menu.",
                      l.footer.withWidth (juce::jmax (0, l.footer.getWidth() - 247)), juce::Justification::centredLeft, 2);
}

void ModuleImportModal::paintTempo (juce::Graphics& g, juce::Rectangle<int> box)
{
    fillBox (g, *this, box, 8.0f);
    const auto inner = box.reduced (12, 8);
    const auto t = tempoText (report.bpm);

    const auto numberFont = makeUiFont (fonts.bold, 25.0f);
    // The number takes its measured width plus 4 pixels of slack, but at most 118, so that "BPM"
    // can follow close behind it.
    const int numberWidth = juce::jmin (118, inner.getWidth(), (int) std::ceil (numberFont.getStringWidthFloat (t)) + 4);
    g.setColour (findColour (QuorColourId::text));
    g.setFont (numberFont);
    g.drawText (t, inner.withWidth (numberWidth), juce::Justification::centredLeft, false);

    g.setColour (findColour (QuorColourId::textDim));
    g.setFont (fontAt (fonts.regular, 10.0f, 11.0f));
    // Number and unit together stay within the first 118 pixels: a number 50 wide leaves 68 for
    // the unit.
    g.drawText ("BPM", inner.withX (inner.getX() + numberWidth).withWidth (juce::jmax (0, juce::jmin (118, inner.getWidth()) - numberWidth)),
                juce::Justification::centredLeft, false);

    g.setFont (fontAt (fonts.regular, 12.0f, 11.5f));
    // Starts at 126, 8 pixels after the column of the number, whatever the tempo's width. The
    // sentences therefore do not shift with the value.
    g.drawFittedText (tempoSentence(), inner.withTrimmedLeft (juce::jmin (inner.getWidth(), 126)), juce::Justification::centredLeft, 3);
}

void ModuleImportModal::paintFacts (juce::Graphics& g, juce::Rectangle<int> grid)
{
    for (int i = 0; i < 8; ++i)
    {
        // The cells have a fixed height, so on a short card they would reach past the grid. The
        // part outside is cut off, and a cell with nothing left is skipped.
        const auto cell = getFactCellBounds (grid, i).getIntersection (grid);
        if (cell.isEmpty())
            continue;
        fillBox (g, *this, cell, 7.0f);
        auto inner = cell.reduced (9, 6);
        g.setColour (findColour (QuorColourId::textDim));
        g.setFont (fontAt (fonts.regular, 10.0f, 9.5f));
        // The name takes the top 12 of the 30 pixels inside the cell. removeFromTop() shrinks
        // `inner`, which leaves 18 for the value below.
        g.drawText (factNames[i], inner.removeFromTop (juce::jmin (inner.getHeight(), 12)), juce::Justification::centredLeft, false);
        g.setColour (findColour (QuorColourId::text));
        g.setFont (fontAt (fonts.medium, 12.0f, 13.0f));
        g.drawFittedText (factValue (i), inner, juce::Justification::centredLeft, 1);
    }
}

void ModuleImportModal::paintOption (juce::Graphics& g, juce::Rectangle<int> card, const juce::String& title,
                                     const juce::String& caption, bool selected)
{
    if (card.isEmpty())
        return;

    juce::Colour titleColour, captionColour;
    if (selected)
    {
        const auto fill = juce::Colour (accent);
        g.setColour (fill);
        g.fillRoundedRectangle (card.toFloat(), 7.0f);
        // The accent is chosen by the caller and may be light or dark, so the text colour is
        // derived from it rather than from the theme. The caption is the same colour at 184 of
        // 255, about 72 percent.
        titleColour = fill.contrasting (1.0f);
        captionColour = titleColour.withAlpha ((juce::uint8) 184);
    }
    else
    {
        fillBox (g, *this, card, 7.0f);
        titleColour = findColour (QuorColourId::text);
        captionColour = findColour (QuorColourId::textDim);
    }

    auto text = card.reduced (8, 5);
    const int h = text.getHeight();
    g.setColour (titleColour);
    g.setFont (fontAt (fonts.medium, 12.0f, 13.5f));
    // The title gets slightly more than half: of the 36 pixels inside a 46 pixel card it takes 21,
    // and the caption keeps 15. The jmin matters for very low cards, where h / 2 + 3 exceeds h.
    g.drawText (title, text.removeFromTop (juce::jmin (h, h / 2 + 3)), juce::Justification::centred, false);
    g.setColour (captionColour);
    g.setFont (makeUiFont (fonts.regular, 10.0f));
    g.drawText (caption, text, juce::Justification::centred, false);
}

void ModuleImportModal::paintExplanation (juce::Graphics& g, juce::Rectangle<int> box, const juce::String& text)
{
    // On a short card the row may have no height left, and then neither box nor text is drawn.
    if (box.isEmpty())
        return;
    fillBox (g, *this, box, 7.0f);
    g.setColour (findColour (QuorColourId::textDim));
    g.setFont (fontAt (fonts.regular, 12.0f, 11.5f));
    g.drawFittedText (text, box.reduced (11, 6), juce::Justification::centredLeft, 2);
}

void ModuleImportModal::paintFidelity (juce::Graphics& g, const ModuleImportLayout& l)
{
    const auto box = l.fidelityList;
    if (box.isEmpty())
        return;
    fillBox (g, *this, box, 7.0f);

    // The rows below have a fixed pitch of 38 and do not look at the box height, so a list
    // squeezed by a short card would draw over the footer. The clip cuts them at the box and is
    // undone on either way out.
    juce::Graphics::ScopedSaveState clipped (g);
    g.reduceClipRegion (box);

    if (report.notes.empty())
    {
        const auto good = findColour (QuorColourId::good);
        const float x = (float) box.getX(), cy = (float) box.getCentreY();
        juce::Path tick;
        tick.startNewSubPath (x + 13.0f, cy);
        tick.lineTo (x + 17.0f, cy + 4.0f);
        tick.lineTo (x + 24.0f, cy - 5.0f);
        g.setColour (good);
        g.strokePath (tick, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        g.setFont (fontAt (fonts.regular, 12.0f, 12.0f));
        // Begins 33 pixels in, past the tick that ends at 24, and stops 13 short of the right
        // edge.
        g.drawText ("Everything imported cleanly -- no effects dropped or approximated.",
                    juce::Rectangle<int> (box.getX() + 33, box.getY(), juce::jmax (0, box.getWidth() - 46), box.getHeight()),
                    juce::Justification::centredLeft, false);
        return;
    }

    const int shown = shownNoteRows();
    // Room for the dot, which covers 12 to 18, and a gap of 8. The right side keeps 12 pixels, so
    // a box 500 wide has 462 for text.
    const int textX = box.getX() + 26;
    const int textWidth = juce::jmax (0, box.getRight() - 12 - textX);
    for (int i = 0; i < shown; ++i)
    {
        const auto& note = report.notes[(size_t) i];
        const int rowY = box.getY() + i * 38;
        // Any flag other than zero marks the note with the theme's "bad" colour.
        g.setColour (findColour (note.flag != 0 ? QuorColourId::bad : QuorColourId::accentDim));
        g.fillEllipse ((float) box.getX() + 12.0f, (float) rowY + 8.0f, 6.0f, 6.0f);

        juce::Rectangle<int> text (textX, rowY + 5, textWidth, 28);
        if (note.count > 0)
        {
            // 64 pixels, or what a longer count ("12 instruments") needs.
            const auto font = fontAt (fonts.regular, 10.0f, 10.5f);
            const auto count = countText (note);
            const auto wanted = juce::jmax (64, (int) std::ceil (font.getStringWidthFloat (count)) + 4);
            // The count is cut from the right of `text` before the title is drawn, so title and
            // detail are fitted into what remains and cannot run under it.
            const auto countArea = text.removeFromRight (juce::jmin (text.getWidth(), wanted));
            g.setColour (findColour (QuorColourId::textDim));
            g.setFont (font);
            g.drawText (count, countArea, juce::Justification::centredRight, false);
        }

        if (note.detail.isNotEmpty())
        {
            // The title takes 16 of the 28 pixels and the detail the 12 below. A note without
            // detail uses the full height instead and may wrap to two lines.
            const auto titleArea = text.removeFromTop (juce::jmin (28, 28 / 2 + 2));
            g.setColour (findColour (QuorColourId::text));
            g.setFont (fontAt (fonts.regular, 12.0f, 12.0f));
            g.drawText (note.title, titleArea, juce::Justification::bottomLeft, true);
            g.setColour (findColour (QuorColourId::textDim));
            g.setFont (fontAt (fonts.regular, 10.0f, 10.5f));
            g.drawFittedText (note.detail, text, juce::Justification::topLeft, 1);
        }
        else
        {
            g.setColour (findColour (QuorColourId::text));
            g.setFont (fontAt (fonts.regular, 12.0f, 11.5f));
            g.drawFittedText (note.title, text, juce::Justification::centredLeft, 2);
        }
    }

    if (moreLineText().isNotEmpty())
    {
        auto more = fontAt (fonts.regular, 12.0f, 11.5f);
        more.setItalic (true);
        g.setColour (findColour (QuorColourId::textDim));
        g.setFont (more);
        // Sits in the sixth row, which shownNoteRows() left free: from 194 to 224 within the 228
        // pixels of a full list.
        g.drawText (moreLineText(), juce::Rectangle<int> (textX, box.getY() + 5 * 38 + 4, textWidth, 30),
                    juce::Justification::centredLeft, false);
    }
}
} // namespace quornote
