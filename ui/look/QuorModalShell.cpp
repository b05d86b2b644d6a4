/*
 * Draws and runs the frame that modal cards share: backdrop, card, header, close button and
 * footer. Every rectangle is worked out afresh from the component's size, so painting and mouse
 * handling agree without stored bounds. A parent resize goes through fillParent to resized and on
 * to layoutContent, while presses inside the card, keys other than plain Escape and the inner
 * painting go to contentClicked, handleKey and paintContent. The free functions at the top carry
 * the closing and sizing rules, and also serve modals that are not built on this shell.
 */
#include "QuorModalShell.h"
#include "ColourTheme.h"

namespace quornote
{
// Index 0 is the frontmost modal component. Asking does not create the manager; when there is
// none, nothing is modal.
bool isTopmostActiveModal (const juce::Component& component)
{
    if (auto* manager = juce::ModalComponentManager::getInstanceWithoutCreating())
        return manager->getModalComponent (0) == &component;

    return false;
}

void closeModalOnce (juce::Component& modal, bool& closing, const std::function<void()>& onClose)
{
    if (closing)
        return;

    // Set before anything else runs, so that a close() called again from within exitModalState or
    // onClose returns at once. The flag is the caller's own member and has to live as long as the
    // modal.
    closing = true;

    // A modal with another one above it keeps its modal state here, but still stops taking clicks
    // and still calls onClose.
    if (isTopmostActiveModal (modal))
        modal.exitModalState (0);

    // The owner releases the modal on a later turn of the message loop, but a click queued behind
    // the key or click that closed it is handled before that: still covering the window, the
    // closed modal would take that click for itself and the control under it would never hear of
    // it. It keeps the keys until then, so that they are handed back from where they were.
    modal.setInterceptsMouseClicks (false, false);

    // Comes last, so that nothing here touches the modal once its owner has been told.
    if (onClose)
        onClose();
}

void fillParent (juce::Component& modal)
{
    // Bounds are relative to the parent, hence the origin at 0, 0. Without a parent the present
    // bounds stay.
    if (auto* parent = modal.getParentComponent())
        modal.setBounds (0, 0, parent->getWidth(), parent->getHeight());
}

bool hasNoModifier (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    return ! (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown());
}

QuorModalShell::QuorModalShell (juce::String titleToUse, juce::String subtitleToUse, juce::Colour accent,
                                FontSet fontsToUse, float opacity)
    : title (std::move (titleToUse)),
      subtitle (std::move (subtitleToUse)),
      accentColour (accent),
      fonts (std::move (fontsToUse)),
      backdropOpacity (opacity)
{
    // Lets the shell take the focus itself, so that keyPressed can hear Escape even when the
    // content has no control to focus.
    setWantsKeyboardFocus (true);
}

QuorModalShell::~QuorModalShell() = default;

void QuorModalShell::close()
{
    closeModalOnce (*this, closing, onClose);
}

// Hints on either side take the place of the footer texts, which paint then leaves out. They can
// also change the footer's height and so the content area, but this only repaints and does not run
// layoutContent.
void QuorModalShell::setFooterHints (std::vector<FooterHint> left, std::vector<FooterHint> right)
{
    leftHints = std::move (left);
    rightHints = std::move (right);
    repaint();
}

// Asks for no repaint, unlike setFooterHints: a caller that changes the texts on screen has to do
// so itself.
void QuorModalShell::setFooterTexts (juce::String left, juce::String right)
{
    footerLeftText = std::move (left);
    footerRightText = std::move (right);
}

juce::Rectangle<int> QuorModalShell::getCardBounds() const
{
    const auto preferred = getPreferredSize();
    const int W = getWidth(), H = getHeight();
    // Keeps 16 px free on each side: in a window of 800 x 600 a preferred 500 x 700 becomes 500 x
    // 568 at 150, 16. The floor of 40 wins in a window smaller than 72, where that margin shrinks
    // or is lost.
    const int w = juce::jmax (40, juce::jmin (W - 32, preferred.getWidth()));
    const int h = juce::jmax (40, juce::jmin (H - 32, preferred.getHeight()));
    return { W / 2 - w / 2, H / 2 - h / 2, w, h };
}

int QuorModalShell::getHeaderHeight() const
{
    return subtitle.isNotEmpty() ? 54 : 38;
}

int QuorModalShell::getFooterHeight() const
{
    if (! leftHints.empty() || ! rightHints.empty())
        return 30;

    if (footerLeftText.isNotEmpty() || footerRightText.isNotEmpty())
        return 26;

    return 0;
}

juce::Rectangle<int> QuorModalShell::getContentBounds() const
{
    const auto card = getCardBounds();
    // The header and then the footer are limited to the height there is, and 8 px stay free above
    // and below the content. A card of 500 x 568 with a subtitle and hints leaves 468 x (568 - 54
    // - 30 - 16) = 468 x 468.
    const int hh = juce::jmin (card.getHeight(), getHeaderHeight());
    const int f = getFooterHeight();
    return { card.getX() + 16, card.getY() + hh + 8, juce::jmax (card.getWidth() - 32, 0),
             juce::jmax (card.getHeight() - hh - juce::jmin (card.getHeight() - hh, f) - 16, 0) };
}

juce::Rectangle<int> QuorModalShell::getCloseButtonBounds() const
{
    const auto card = getCardBounds();
    // paint draws the button's frame and cross from its own copy of these offsets, so a change
    // here has to be made there too.
    return { card.getRight() - 30, card.getY() + 11, 18, 18 };
}

//==============================================================================
void QuorModalShell::mouseDown (const juce::MouseEvent& e)
{
    const auto pos = e.getPosition();

    // Tested before the card, because the button lies inside it and its press would otherwise go
    // to the content. A press outside the card closes as well.
    if (getCloseButtonBounds().contains (pos))
        close();
    else if (getCardBounds().contains (pos))
        contentClicked (pos);
    else
        close();
}

juce::MouseCursor QuorModalShell::getMouseCursor()
{
    return getCloseButtonBounds().contains (getMouseXYRelative()) ? juce::MouseCursor::PointingHandCursor
                                                                  : juce::MouseCursor::NormalCursor;
}

bool QuorModalShell::keyPressed (const juce::KeyPress& key)
{
    // Escape with Shift, Ctrl or Alt held is not a close: it goes on to handleKey like other keys.
    if (key.getKeyCode() == juce::KeyPress::escapeKey && hasNoModifier (key))
    {
        close();
        return true;
    }

    // Undo and redo keys included: the editor keeps every key a modal leaves from the song.
    return handleKey (key);
}

void QuorModalShell::resized()
{
    layoutContent (getContentBounds());
}

void QuorModalShell::parentSizeChanged()
{
    fillParent (*this);
}

void QuorModalShell::paint (juce::Graphics& g)
{
    // The limit keeps an opacity outside 0 to 1 from wrapping round in the 8-bit alpha; 0.5 gives
    // 128.
    g.fillAll (juce::Colours::black.withAlpha ((juce::uint8) juce::jlimit (0, 255, juce::roundToInt (backdropOpacity * 255.0f))));

    const auto card = getCardBounds();
    const auto cardF = card.toFloat();
    const float x = cardF.getX(), y = cardF.getY(), w = cardF.getWidth(), h = cardF.getHeight();

    juce::Path cardPath;
    cardPath.addRoundedRectangle (cardF, 11.0f);
    juce::DropShadow (juce::Colours::black.withAlpha ((juce::uint8) 0x99), 20, { 0, 5 }).drawForPath (g, cardPath);

    g.setColour (findColour (QuorColourId::surface));
    g.fillPath (cardPath);

    g.setColour (atAlphaByte (accentColour, 0x8C));
    g.drawRoundedRectangle (x + 0.5f, y + 0.5f, w - 1.0f, h - 1.0f, 11.0f, 1.4f);

    const int headerHeight = juce::jmin (card.getHeight(), getHeaderHeight());
    {
        juce::Graphics::ScopedSaveState save (g);
        // The accent bar is a plain rectangle; the clip makes it follow the card's rounded
        // top-left corner.
        g.reduceClipRegion (cardPath);
        g.setColour (accentColour);
        g.fillRect (juce::Rectangle<float> (x, y, 3.0f, (float) headerHeight));
    }

    // The text starts 20 px in and ends 42 px before the right edge, 12 px short of the close
    // button.
    const int textWidth = juce::jmax (0, card.getWidth() - 62);
    g.setColour (accentColour);
    g.setFont (makeSpacedFont (makeUiFont (fonts.medium, 11.5f)));
    g.drawText (title, juce::Rectangle<int> (card.getX() + 20, card.getY() + juce::jmin (9, card.getHeight()),
                                             textWidth, juce::jmin (17, juce::jmax (0, card.getHeight() - 9))),
                juce::Justification::centredLeft, false);

    if (subtitle.isNotEmpty())
    {
        g.setColour (findColour (QuorColourId::textDim));
        g.setFont (makeUiFont (fonts.regular, 10.0f));
        g.drawText (subtitle, juce::Rectangle<int> (card.getX() + 20, card.getY() + 28, textWidth,
                                                    juce::jmin (14, juce::jmax (0, card.getHeight() - 28))),
                    juce::Justification::centredLeft, false);
    }

    if (card.getWidth() > 2)
    {
        g.setColour (findColour (QuorColourId::outline));
        g.fillRect (card.getX() + 1, card.getY() + headerHeight, card.getWidth() - 2, 1);
    }

    // The box is 18 px wide and centred 21 px from the right edge and 20 px down; the cross
    // reaches 4 px from that centre each way.
    const float right = (float) card.getRight(), top = (float) card.getY();
    g.setColour (findColour (QuorColourId::outline));
    g.drawRoundedRectangle (right - 30.0f + 0.5f, top + 11.0f + 0.5f, 17.0f, 17.0f, 4.0f, 1.0f);
    g.setColour (findColour (QuorColourId::textDim));
    g.drawLine (right - 25.0f, top + 16.0f, right - 17.0f, top + 24.0f, 1.3f);
    g.drawLine (right - 25.0f, top + 24.0f, right - 17.0f, top + 16.0f, 1.3f);

    if (const int f = getFooterHeight(); f > 0)
    {
        {
            juce::Graphics::ScopedSaveState save (g);
            // Keeps the square footer band inside the card's rounded bottom corners.
            g.reduceClipRegion (cardPath);
            g.setColour (findColour (QuorColourId::panel));
            g.fillRect (card.getX(), card.getBottom() - f, card.getWidth(), f);
            g.setColour (findColour (QuorColourId::outline));
            g.fillRect (card.getX() + 1, card.getBottom() - f, juce::jmax (0, card.getWidth() - 2), 1);
        }

        const auto band = juce::Rectangle<int> (card.getX(), card.getBottom() - f, card.getWidth(), f).reduced (16, 0);

        if (leftHints.empty() && rightHints.empty())
        {
            g.setColour (findColour (QuorColourId::textDim));
            g.setFont (makeUiFont (fonts.regular, 9.5f));
            g.drawText (footerLeftText, band, juce::Justification::centredLeft, false);
            g.drawText (footerRightText, band, juce::Justification::centredRight, false);
        }
        else
        {
            paintFooterHints (g, band, leftHints, true);
            paintFooterHints (g, band, rightHints, false);
        }
    }

    // Drawn last, over the frame. The earlier clips have been restored and none is set for the
    // content bounds, so the content has to keep within them itself.
    paintContent (g, getContentBounds());
}

void QuorModalShell::paintFooterHints (juce::Graphics& g, juce::Rectangle<int> band,
                                       const std::vector<FooterHint>& hints, bool alignLeft) const
{
    // Also protects the gap count below: size() - 1 on an empty list would wrap round to a huge
    // number.
    if (hints.empty())
        return;

    const auto chipFont = makeUiFont (fonts.medium, 9.5f);
    const auto wordFont = makeUiFont (fonts.regular, 9.5f);

    // The widths are measured before anything is drawn, because a right-aligned group needs its
    // total to know where its first chip starts.
    std::vector<int> chipWidths, wordWidths;
    int groupWidth = 0;
    for (const auto& hint : hints)
    {
        // The key gets 6 px of room on each side, and a narrow one still gets a chip as wide as it
        // is high, 16.
        const int chip = hint.arrows ? 24 : juce::jmax (16, (int) chipFont.getStringWidthFloat (hint.key) + 12);
        // Includes the 5 px between chip and word, which drawing takes off again. A hint without
        // an action takes no room for either.
        const int word = hint.action.isEmpty() ? 0 : (int) wordFont.getStringWidthFloat (hint.action) + 5;
        chipWidths.push_back (chip);
        wordWidths.push_back (word);
        groupWidth += chip + word;
    }
    // Gaps stand only between hints: an arrow chip with a 30 px word and a bare 16 px chip take 24
    // + 35 + 13 + 16 = 88.
    groupWidth += 13 * (int) (hints.size() - 1);

    int x = alignLeft ? band.getX() : band.getRight() - groupWidth;
    // Centres the 16 px chip in the band: 7 px down in a footer of 30.
    const int top = band.getY() + band.getHeight() / 2 - 8;
    const auto keyHint = findColour (QuorColourId::keyHint);

    for (size_t i = 0; i < hints.size(); ++i)
    {
        const auto& hint = hints[i];
        const int chipWidth = chipWidths[i], wordWidth = wordWidths[i];

        const auto chipFill    = hint.emphasised ? atAlphaByte (keyHint, 0x29) : findColour (QuorColourId::surface);
        const auto chipOutline = hint.emphasised ? atAlphaByte (keyHint, 0x99) : findColour (QuorColourId::outline);
        const auto keyColour   = hint.emphasised ? keyHint : atAlphaByte (findColour (QuorColourId::text), 0xD9);
        const auto wordColour  = hint.emphasised ? atAlphaByte (keyHint, 0xD9) : findColour (QuorColourId::textDim);

        const auto chip = juce::Rectangle<float> ((float) x, (float) top, (float) chipWidth, 16.0f);
        g.setColour (chipFill);
        g.fillRoundedRectangle (chip, 4.0f);
        g.setColour (chipOutline);
        g.drawRoundedRectangle (chip.getX() + 0.5f, chip.getY() + 0.5f, chip.getWidth() - 1.0f, 15.0f, 4.0f, 1.0f);

        g.setColour (keyColour);
        if (hint.arrows)
        {
            // An up and a down triangle, each 5 px wide and 5 high, side by side around the
            // centre. Together they span 16 px, which leaves 4 on each side of the 24 px chip.
            const float cx = chip.getCentreX(), t = chip.getY() + 5.5f, b = chip.getY() + 10.5f;
            juce::Path arrows;
            arrows.addTriangle (cx - 5.5f - 2.5f, b, cx - 5.5f + 2.5f, b, cx - 5.5f, t);
            arrows.addTriangle (cx + 5.5f - 2.5f, t, cx + 5.5f + 2.5f, t, cx + 5.5f, b);
            g.fillPath (arrows);
        }
        else
        {
            g.setFont (chipFont);
            g.drawText (hint.key, chip, juce::Justification::centred, false);
        }

        if (hint.action.isNotEmpty())
        {
            g.setColour (wordColour);
            g.setFont (wordFont);
            g.drawText (hint.action, juce::Rectangle<int> (x + chipWidth + 5, band.getY(), wordWidth - 5, band.getHeight()),
                        juce::Justification::centredLeft, false);
        }

        x += chipWidth + wordWidth + 13;
    }
}
} // namespace quornote
