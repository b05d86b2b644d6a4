/*
 * Draws and drives a filterable chooser in which `items` holds the full set and `filtered` holds
 * the indices of the entries that match the typed text. Selection, hover and scrolling count
 * positions in `filtered`, so reaching an item takes two lookups. Typing rebuilds `filtered`
 * through refilter(), which also puts the selection and `topRow` back in range. Painting and hit
 * testing both take their geometry from getCardBounds() and getCellBounds(), so what is drawn and
 * what can be clicked stay in step. A pick closes the picker first and reports the value
 * afterwards.
 */
#include "QuorPicker.h"
#include "ColourTheme.h"
#include "QuorModalShell.h"

namespace quornote
{
QuorPicker::QuorPicker (juce::String titleToUse, juce::String glyphToUse, juce::Colour glyphColourToUse,
                        std::vector<QuorPickerItem> itemsToUse, int mode, juce::Colour accent, FontSet fontsToUse,
                        std::function<void (int)> pickCallback)
    : title (std::move (titleToUse)), glyph (std::move (glyphToUse)),
      glyphColour (glyphColourToUse), accentColour (accent), fonts (std::move (fontsToUse)),
      items (std::move (itemsToUse)), layoutMode (mode), onPick (std::move (pickCallback))
{
    // The picker takes mouse events itself and offers none to child components, as its cells are
    // painted rather than being components.
    setInterceptsMouseClicks (true, false);
    setWantsKeyboardFocus (true);

    // The filter is still empty here, so this fills `filtered` with every index and the loop below
    // can look for the current item by position. When several items are marked current, the first
    // one wins; when none is, the selection stays at 0.
    refilter();
    for (size_t i = 0; i < filtered.size(); ++i)
        if (items[(size_t) filtered[i]].current)
        {
            selectedIndex = (int) i;
            break;
        }
    ensureSelectionVisible();
}

QuorPicker::~QuorPicker() = default;

void QuorPicker::close()
{
    closeModalOnce (*this, closed, onDismiss);
}

// An empty `filtered` leaves selectedIndex at 0, which fails the range test, so Enter with no
// matches just closes without calling onPick.
void QuorPicker::pickSelected()
{
    if (selectedIndex >= 0 && selectedIndex < (int) filtered.size())
    {
        // The value and the callback are copied before close(), because that runs onDismiss.
        // Nothing after close() reads a member of the picker.
        const int value = items[(size_t) filtered[(size_t) selectedIndex]].value;
        auto pick = onPick;
        close();
        if (pick)
            pick (value);
    }
    else
    {
        close();
    }
}

// The automatic mode gives a grid when every label has at most four characters: "Bold" still fits,
// while one "Light" turns the whole picker into a list. It tests `items` rather than `filtered`,
// so the layout can't flip while the user types. An empty picker in automatic mode counts as a
// list.
bool QuorPicker::isGrid() const
{
    if (layoutMode == grid) return true;
    if (layoutMode == list) return false;
    if (items.empty()) return false;

    for (const auto& item : items)
        if (item.label.length() > 4)
            return false;
    return true;
}

int QuorPicker::rowCount() const
{
    const int n = (int) filtered.size();
    // Rounds up so that a part-filled last row counts: 13 matches in 6 columns give (13 + 5) / 6 =
    // 3 rows.
    return isGrid() ? (n + gridColumns - 1) / gridColumns : n;
}

// The 134 is the card's fixed 118 pixels plus 16 for the margins, and each row takes 30. A height
// of 300 gives 166 / 30 = 5 rows, and eight is the limit. At least one row is kept even with no
// matches, which leaves space for the message that paint() shows. Before the picker has a size the
// result is 1.
int QuorPicker::visibleRowCount() const
{
    const int H = juce::jmax (16, getHeight());
    return juce::jmin (juce::jmax (1, rowCount()), juce::jlimit (1, 8, (H - 134) / 30));
}

// Places the card at `anchor` but keeps 8 pixels free at the edges where it fits. With a width of
// 800 the card is 300 wide and x is at most 800 - 16 - 300 + 8 = 492, so its right edge is at 792.
// If the space is too small, the top left corner wins and stays at 8. The height follows the
// visible rows, so the card shrinks as the filter narrows the matches.
juce::Rectangle<int> QuorPicker::getCardBounds() const
{
    const int W = getWidth(), H = getHeight();
    const int cw = juce::jmin (300, juce::jmax (0, W - 16));
    const int ch = 118 + 30 * visibleRowCount();
    const int x = anchor.x < 8 ? 8 : juce::jmin (anchor.x, juce::jmax (8, W - 16 - cw + 8));
    const int y = anchor.y < 8 ? 8 : juce::jmin (anchor.y, juce::jmax (8, H - 16 - ch + 8));
    return { x, y, cw, ch };
}

// Takes a position in `filtered`, not in `items`. Positions out of range or scrolled out of view
// give an empty rectangle, which paint() skips and cellAt() can never hit.
juce::Rectangle<int> QuorPicker::getCellBounds (int i) const
{
    if (i < 0 || i >= (int) filtered.size())
        return {};

    const auto card = getCardBounds();
    const bool gridMode = isGrid();
    int row = gridMode ? i / gridColumns : i;
    const int column = gridMode ? i % gridColumns : 0;
    // From here on the row is relative to the first visible one, so rows scrolled off the top
    // become negative.
    row -= topRow;
    if (row < 0 || row >= visibleRowCount())
        return {};

    const int y = card.getY() + 74 + 30 * row;
    if (! gridMode)
        return { card.getX() + 10, y, card.getWidth() - 20, 28 };

    // The 45 is two side paddings of 10 plus five gaps of 5. A 300 pixel card gives 255 / 6 = 42
    // per cell, and the 3 pixels lost to the integer division stay free at the right.
    const int g = (card.getWidth() - 45) / gridColumns;
    return { card.getX() + 10 + column * (g + 5), y, g, 27 };
}

// A point in the gap between two cells belongs to neither and gives -1.
int QuorPicker::cellAt (juce::Point<int> p) const
{
    for (int i = 0; i < (int) filtered.size(); ++i)
        if (getCellBounds (i).contains (p))
            return i;
    return -1;
}

// Matches the typed text anywhere in a label, ignoring case; `detail` is not searched. This has to
// run after each change of filterText, or `filtered` goes on describing the old text.
void QuorPicker::refilter()
{
    filtered.clear();
    const auto needle = filterText.toLowerCase();
    for (size_t i = 0; i < items.size(); ++i)
        if (needle.isEmpty() || items[i].label.toLowerCase().contains (needle))
            filtered.push_back ((int) i);

    // The selection keeps its position, not its item: position 5 becomes 2 when three matches
    // remain. The inner jmax keeps the upper limit from becoming -1 when nothing matches.
    selectedIndex = juce::jlimit (0, juce::jmax (0, (int) filtered.size() - 1), selectedIndex);
    topRow = 0;
    ensureSelectionVisible();
}

// Scrolls by the smallest amount that shows the selected row. With 5 visible rows and topRow at 0,
// selecting row 7 gives 7 + 1 - 5 = 3, so rows 3 to 7 are shown.
void QuorPicker::ensureSelectionVisible()
{
    if (filtered.empty())
    {
        topRow = 0;
        return;
    }

    const int r = isGrid() ? selectedIndex / gridColumns : selectedIndex;
    const int v = visibleRowCount();
    if (r < topRow) topRow = r;
    if (r >= topRow + v) topRow = r + 1 - v;
    // Needed when the row count or the height has changed: it stops the view from scrolling past
    // the last row and leaving blank space under it.
    topRow = juce::jlimit (0, juce::jmax (0, rowCount() - v), topRow);
}

void QuorPicker::resized()
{
    // The constructor placed the selection before the picker had a height, as if one row were
    // visible: the first real size shows the rows above the current entry too, as far as they fit.
    // Later sizes keep the scroll and only keep the selection in view.
    if (! sizedOnce && getHeight() > 0)
    {
        sizedOnce = true;
        // In a list of 20 with entry 7 current, the constructor left topRow at 7. Starting again
        // from 0 with 5 visible rows ends at 3, so four entries show above the current one.
        topRow = 0;
    }
    ensureSelectionVisible();
    repaint();
}

// Adds both offsets to one running index and clamps it without wrapping. In a grid, left and right
// therefore cross row ends, and up from position 3 gives -3, which becomes 0. In a list a column
// step equals a row step, so left and right act like up and down.
void QuorPicker::moveSelection (int rows, int columns)
{
    if (filtered.empty())
        return;

    const int stride = isGrid() ? gridColumns : 1;
    selectedIndex = juce::jlimit (0, (int) filtered.size() - 1, selectedIndex + columns + rows * stride);
    ensureSelectionVisible();
    repaint();
}

juce::String QuorPicker::getCountText() const
{
    if (filterText.isNotEmpty())
        return juce::String ((int) filtered.size()) + " of " + juce::String ((int) items.size());
    return juce::String ((int) items.size()) + " items";
}

//==============================================================================
bool QuorPicker::keyPressed (const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    const bool plain = hasNoModifier (key);

    if (plain && code == juce::KeyPress::escapeKey)
    {
        // Escape works in two stages: the first press clears a filter, and a press with no filter
        // closes.
        if (filterText.isNotEmpty())
        {
            filterText.clear();
            refilter();
            repaint();
        }
        else
        {
            close();
        }
        return true;
    }

    if (plain && code == juce::KeyPress::returnKey)       { pickSelected(); return true; }
    if (plain && code == juce::KeyPress::pageUpKey)       { moveSelection (-visibleRowCount(), 0); return true; }
    if (plain && code == juce::KeyPress::pageDownKey)     { moveSelection (visibleRowCount(), 0); return true; }
    if (plain && code == juce::KeyPress::upKey)           { moveSelection (-1, 0); return true; }
    if (plain && code == juce::KeyPress::downKey)         { moveSelection (1, 0); return true; }
    if (plain && code == juce::KeyPress::leftKey)         { moveSelection (0, -1); return true; }
    if (plain && code == juce::KeyPress::rightKey)        { moveSelection (0, 1); return true; }

    if (plain && code == juce::KeyPress::backspaceKey)
    {
        if (filterText.isNotEmpty())
        {
            filterText = filterText.dropLastCharacters (1);
            refilter();
            repaint();
        }
        // Backspace counts as handled even with an empty filter, so it is not passed on to another
        // component.
        return true;
    }

    // Reached after the command keys, and without the modifier test, since Shift may be needed to
    // type a character. Control characters and delete (127) are refused; a space is a normal part
    // of the filter.
    const auto ch = key.getTextCharacter();
    if (ch >= 32 && ch != 127)
    {
        filterText += juce::String::charToString (ch);
        refilter();
        repaint();
        return true;
    }

    return false;
}

void QuorPicker::mouseMove (const juce::MouseEvent& e)
{
    const int hover = getCardBounds().contains (e.getPosition()) ? cellAt (e.getPosition()) : -1;
    // Repaints when the pointer enters another cell or leaves the cells, not on every movement.
    if (hover != hoverIndex)
    {
        hoverIndex = hover;
        repaint();
    }
}

// A press just moves the selection; the pick waits for mouseUp(). When `scaffold` answers true,
// the press is dealt with and the selection stays as it was.
void QuorPicker::mouseDown (const juce::MouseEvent& e)
{
    if (scaffold.closeOnPressOutside (e))
        return;

    const int cell = cellAt (e.getPosition());
    if (cell >= 0)
        selectedIndex = cell;
}

void QuorPicker::mouseUp (const juce::MouseEvent& e)
{
    // The release can follow a press that already closed the picker, and must not pick then.
    if (closed || ! getCardBounds().contains (e.getPosition()))
        return;

    const int cell = cellAt (e.getPosition());
    // Pressing cell 2 and releasing over cell 4 picks nothing, so a press can be abandoned by
    // dragging away.
    if (cell >= 0 && cell == selectedIndex)
        pickSelected();
}

void QuorPicker::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (e.mods.isCtrlDown())
        return juce::Component::mouseWheelMove (e, wheel);   // the editor zooms, over a picker too
    if (wheel.deltaY == 0.0f)
        return;

    // Moves one row per wheel event, whatever the size of deltaY. The selection stays put and may
    // scroll out of view; the next key that moves it brings it back.
    const int newTop = juce::jlimit (0, juce::jmax (0, rowCount() - visibleRowCount()), topRow + (wheel.deltaY > 0.0f ? -1 : 1));
    if (newTop != topRow)
    {
        topRow = newTop;
        repaint();
    }
}

//==============================================================================
void QuorPicker::paint (juce::Graphics& g)
{
    const auto c1 = findColour (QuorColourId::background);
    const auto c3 = findColour (QuorColourId::surface);
    const auto c4 = findColour (QuorColourId::outline);
    const auto c5 = findColour (QuorColourId::text);
    const auto c6 = findColour (QuorColourId::textDim);
    const auto c3Light = lightenTowardsWhite (c3, 20.0f / 21.0f);

    g.fillAll (juce::Colours::black.withAlpha ((juce::uint8) 76));

    const auto card = getCardBounds();
    const float x = (float) card.getX(), y = (float) card.getY(), cw = (float) card.getWidth(), ch = (float) card.getHeight();

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 89));
    g.fillRoundedRectangle (x - 1.0f, y + 2.0f, cw + 2.0f, ch + 2.0f, 12.0f);
    g.setColour (c1);
    g.fillRoundedRectangle (x, y, cw, ch, 12.0f);
    g.setColour (lightenTowardsWhite (c4, 25.0f / 27.0f));
    // The half-pixel inset puts the centre of the one-pixel stroke in the middle of a pixel, so
    // the border stays sharp and inside the card.
    g.drawRoundedRectangle (x + 0.5f, y + 0.5f, cw - 1.0f, ch - 1.0f, 12.0f, 1.0f);

    if (glyph.isNotEmpty())
    {
        g.setColour (glyphColour.withAlpha (0.16f));
        g.fillRoundedRectangle (x + 10.0f, y + 9.0f, 26.0f, 18.0f, 5.0f);
        g.setColour (glyphColour.withAlpha (0.55f));
        g.drawRoundedRectangle (x + 10.5f, y + 9.5f, 25.0f, 17.0f, 5.0f, 1.0f);
        g.setColour (glyphColour);
        g.setFont (makeUiFont (fonts.bold, 11.0f));
        g.drawText (glyph, juce::Rectangle<float> (x + 10.0f, y + 9.0f, 26.0f, 18.0f), juce::Justification::centred, false);
    }

    g.setColour (c5);
    g.setFont (makeUiFont (fonts.bold, 13.5f));
    g.drawText (title, juce::Rectangle<int> (card.getX() + (glyph.isNotEmpty() ? 44 : 10), card.getY() + 8, card.getWidth() - 90, 20),
                juce::Justification::centredLeft, true);

    g.setColour (c6);
    g.setFont (makeUiFont (fonts.regular, 10.5f));
    g.drawText (getCountText(), juce::Rectangle<int> (card.getRight() - 100, card.getY() + 8, 90, 20),
                juce::Justification::centredRight, false);

    g.setColour (scaleChannels (c1, 0.8f));
    g.fillRoundedRectangle (x + 10.0f, y + 36.0f, cw - 20.0f, 30.0f, 8.0f);
    g.setColour (c4);
    g.drawRoundedRectangle (x + 10.5f, y + 36.5f, cw - 21.0f, 29.0f, 8.0f, 1.0f);

    {
        const float cx = x + 22.0f, cy = y + 51.0f;
        g.setColour (atAlphaByte (c6, 153));
        g.drawEllipse (cx - 4.0f, cy - 4.0f, 7.0f, 7.0f, 1.3f);
        g.drawLine (cx + 1.5f, cy + 1.5f, cx + 5.0f, cy + 5.0f, 1.3f);
    }

    const auto filterBox = juce::Rectangle<int> (card.getX() + 36, card.getY() + 36, card.getWidth() - 54, 30);
    if (filterText.isNotEmpty())
    {
        // The same font object draws the text and measures it for the caret, which stands 2 pixels
        // after the last character. The 36 in the caret's position has to match the left edge of
        // filterBox.
        const auto font = makeUiFont (fonts.medium, 12.5f);
        g.setFont (font);
        g.setColour (c5);
        g.drawText (filterText, filterBox, juce::Justification::centredLeft, false);
        g.setColour (accentColour);
        g.fillRect (juce::Rectangle<float> (x + 36.0f + font.getStringWidthFloat (filterText) + 2.0f, y + 44.0f, 1.5f, 14.0f));
    }
    else
    {
        g.setFont (makeUiFont (fonts.regular, 12.5f));
        g.setColour (c5.withAlpha (0.7f));
        g.drawText ("Type to filter...", filterBox, juce::Justification::centredLeft, false);
    }

    const bool gridMode = isGrid();
    for (int i = 0; i < (int) filtered.size(); ++i)
    {
        const auto cell = getCellBounds (i);
        // Rows scrolled out of view have empty bounds.
        if (cell.isEmpty())
            continue;

        const auto& item = items[(size_t) filtered[(size_t) i]];
        const auto cf = cell.toFloat();
        const bool selected = i == selectedIndex, hovered = i == hoverIndex;

        if (gridMode)
        {
            // In the grid the current item is filled with the accent colour, so an accent outline
            // for the selection would not show on it and is left out.
            g.setColour (item.current ? accentColour : (hovered ? c3Light : c3));
            g.fillRoundedRectangle (cf, 6.0f);
            if (! item.current)
            {
                if (selected)
                {
                    g.setColour (accentColour);
                    g.drawRoundedRectangle (cf.reduced (0.75f), 6.0f, 1.5f);
                }
                else
                {
                    g.setColour (hovered ? c4.withAlpha (0.9f) : juce::Colours::transparentBlack);
                    g.drawRoundedRectangle (cf.reduced (0.5f), 6.0f, 1.0f);
                }
            }
            g.setFont (makeUiFont (item.current ? fonts.bold : fonts.medium, 12.5f));
            g.setColour (item.current ? c1 : atAlphaByte (c5, 230));
            g.drawText (item.label, cell, juce::Justification::centred, false);
        }
        else
        {
            if (item.current)
            {
                g.setColour (atAlphaByte (accentColour, 51));
                g.fillRoundedRectangle (cf, 6.0f);
                g.setColour (accentColour);
                g.fillRoundedRectangle (cf.getX(), cf.getY() + 3.0f, 2.0f, cf.getHeight() - 6.0f, 1.0f);
            }
            // Drawn after the current item's tint and bar, so the selection lies over them. A
            // selected row ignores hovering.
            if (selected)
            {
                g.setColour (c3Light);
                g.fillRoundedRectangle (cf, 6.0f);
                g.setColour (accentColour);
                g.drawRoundedRectangle (cf.reduced (0.75f), 6.0f, 1.3f);
            }
            else if (hovered)
            {
                g.setColour (c3Light.withAlpha (0.6f));
                g.fillRoundedRectangle (cf, 6.0f);
            }

            const int w = cell.getWidth();
            const bool hasDetail = item.detail.isNotEmpty();
            g.setColour (item.current ? c5 : atAlphaByte (c5, 224));
            g.setFont (makeUiFont (fonts.regular, 12.5f));
            // A detail text reserves 70 pixels on the right: in a 280 pixel row the label gets 280
            // - 12 - 70 = 198, or 256 without a detail. The jmax calls keep the width from going
            // negative on a very narrow card.
            g.drawText (item.label, juce::Rectangle<int> (cell.getX() + 12, cell.getY(),
                                                          juce::jmax (0, juce::jmax (0, w - 12) - (hasDetail ? 70 : 12)), cell.getHeight()),
                        juce::Justification::centredLeft, true);
            if (hasDetail)
            {
                g.setColour (atAlphaByte (c6, 178));
                g.setFont (makeUiFont (fonts.regular, 10.5f));
                g.drawText (item.detail, juce::Rectangle<int> (cell.getX(), cell.getY(), juce::jmax (0, w - 12), cell.getHeight()),
                            juce::Justification::centredRight, false);
            }
        }
    }

    if (filtered.empty())
    {
        g.setColour (c6);
        g.setFont (makeUiFont (fonts.regular, 12.0f));
        // The 108 is the 74 pixels above the rows plus the 34 below the footer line, so the
        // message is centred in the space between them.
        g.drawText ("No matches", juce::Rectangle<int> (card.getX() + 10, card.getY() + 74, card.getWidth() - 20, card.getHeight() - 108),
                    juce::Justification::centred, false);
    }

    g.setColour (atAlphaByte (c4, 153));
    g.fillRect (juce::Rectangle<float> (x + 10.0f, y + ch - 34.0f, cw - 20.0f, 1.0f));

    // CharPointer_UTF8 is needed because the literal holds bytes outside ASCII. The width
    // estimates below use length(), which counts characters and not bytes.
    const juce::String keys[] = { juce::String (juce::CharPointer_UTF8 ("\xe2\x86\x91 \xe2\x86\x93")), "Enter", "Esc" };
    const juce::String labels[] = { "move", "select", "close" };
    // Widths are estimated from character counts instead of being measured, so that the starting x
    // is known before drawing. "Enter" counts as (int) 37.5 = 37, which makes its chip 16 + 37 =
    // 53 pixels wide. The factors here and in the drawing loop belong together.
    int total = 0;
    for (int i = 0; i < 3; ++i)
        total += 40 + (int) (7.5 * keys[i].length()) + (int) (6.5 * labels[i].length());

    int hx = card.getX() + card.getWidth() / 2 - total / 2;
    const int hy = card.getBottom() - 26;
    g.setFont (makeUiFont (fonts.regular, 10.5f));
    for (int i = 0; i < 3; ++i)
    {
        const int chipWidth = 16 + (int) (7.5 * keys[i].length());
        const int labelWidth = 4 + (int) (6.5 * labels[i].length());
        const auto chip = juce::Rectangle<float> ((float) hx, (float) hy, (float) chipWidth, 18.0f);
        g.setColour (c3);
        g.fillRoundedRectangle (chip, 4.0f);
        g.setColour (c4);
        g.drawRoundedRectangle (chip.reduced (0.5f), 4.0f, 1.0f);
        g.setColour (c6);
        g.drawText (keys[i], chip, juce::Justification::centred, false);
        g.setColour (atAlphaByte (c6, 204));
        g.drawText (labels[i], juce::Rectangle<int> (hx + chipWidth + 6, hy, labelWidth, 18), juce::Justification::centredLeft, false);
        hx += chipWidth + labelWidth + 24;
    }
}
} // namespace quornote
