// The capture flyout: geometry and hit tests as functions of the size, then keys, mouse and painting.
#include "ui/dialogs/CaptureFlyout.h"

#include "ui/look/ColourTheme.h"
#include "ui/look/QuorModalShell.h"

namespace quornote
{
namespace
{
// A missing typeface falls back to the default font at the same height, so text is still drawn and
// the fixed row heights still fit.
juce::Font fontOf (const juce::Typeface::Ptr& face, float height)
{
    return face != nullptr ? juce::Font (face).withHeight (height) : juce::Font (height);
}

// Symbols outside ASCII have to go through here, because building a juce::String straight from a
// char pointer does not read it as UTF-8.
juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }
} // namespace

// The split is held to the slider's range of 2 to 12 beats, and a tempo that is not above zero
// becomes 120, so the seconds shown beside the slider can be worked out by division.
CaptureFlyout::CaptureFlyout (std::vector<CaptureTake> takeList, juce::String label, juce::Colour accentColour,
                              const FontSet& f, int split, double tempo, std::function<void (int, int, int)> captureHandler)
    : takes (std::move (takeList)), bufferLabel (std::move (label)), accent (accentColour), fonts (f),
      onCapture (std::move (captureHandler)), splitBeats (juce::jlimit (2, 12, split)), tempoBpm (tempo > 0.0 ? tempo : 120.0)
{
    setWantsKeyboardFocus (true);
    // The flyout takes the clicks itself and passes none to children: its controls are painted
    // shapes, found by the hit tests below.
    setInterceptsMouseClicks (true, false);
}

//============================================================================== state
void CaptureFlyout::setTakes (std::vector<CaptureTake> newTakes)
{
    takes = std::move (newTakes);
    // The selection is a position in the list, not a particular take. If five takes shrink to two,
    // position 4 becomes 1; an empty list gives 0, so users of selectedTake still check it against
    // the count.
    selectedTake = juce::jlimit (0, juce::jmax (takeCount() - 1, 0), selectedTake);
    // Starting from the top lets updateScroll move down only as far as the selection needs: with 8
    // takes, 4 rows and position 6 selected, the offset becomes 3.
    scrollOffset = 0;
    updateScroll();
    repaint();
}

void CaptureFlyout::repaintTakeRow (int take)
{
    // A take that is scrolled away, out of range or -1 has empty bounds, so callers can pass any
    // value and no repaint is asked for.
    const auto row = getTakeRowBounds (take);
    if (! row.isEmpty())
        repaint (row);
}

void CaptureFlyout::setPreviewingTake (int take)
{
    // Repeating the take that is already set leaves its progress alone; only a change starts the
    // play head again at 0. The value is a list position, while the preview callbacks hand out the
    // take's own index field.
    if (take == previewingTake)
        return;
    const int old = previewingTake;
    previewingTake = take;
    previewProgress = 0.0;
    // Both rows change: the old one loses its play head and stop symbol, the new one gains them.
    repaintTakeRow (old);
    repaintTakeRow (take);
}

void CaptureFlyout::setPreviewProgress (double progress)
{
    // The value is kept even while nothing is previewed, but only a previewed row has a play head
    // to redraw.
    previewProgress = juce::jlimit (0.0, 1.0, progress);
    if (previewingTake >= 0)
        repaintTakeRow (previewingTake);
}

void CaptureFlyout::setPreviewThrough (int instrument, const juce::String& label)
{
    // A negative instrument means that no number is drawn before the label; paint also picks the
    // label's colour and font from that.
    previewInstrument = instrument;
    previewInstrumentLabel = label.isEmpty() ? juce::String ("As recorded") : label;
    repaint();
}

void CaptureFlyout::close()
{
    // onClose may lead the owner to delete the flyout, so callers in this file touch no member
    // once this has returned.
    closeModalOnce (*this, closed, onClose);
}

//============================================================================== geometry
int CaptureFlyout::rowClamp() const { return juce::jlimit (1, 5, (getHeight() - 218) / 42); }

// At least one row is kept even with no takes, to leave room for the empty message. At height 400,
// (400 - 218) / 42 gives room for 4 rows, so 2 takes show 2 rows and 9 takes show 4.
int CaptureFlyout::getVisibleRowCount() const { return juce::jmin (rowClamp(), juce::jmax (takeCount(), 1)); }

// Places the card at the anchor, pushed back to stay 8 from the edges. In a window 1000 wide the
// largest x is 984 - 320 + 8 = 672, so an anchor at 900 gives 672 and the right edge lands on 992.
// The inner jmax keeps the upper limit from falling below 8 when the window is too small.
juce::Rectangle<int> CaptureFlyout::getCardBounds() const
{
    const int innerW = juce::jmax (getWidth() - 16, 0), innerH = juce::jmax (getHeight() - 16, 0);
    const int w = juce::jmin (innerW, 320);
    const int h = 202 + 42 * getVisibleRowCount();
    const int x = juce::jlimit (8, juce::jmax (innerW - w + 8, 8), anchor.x);
    const int y = juce::jlimit (8, juce::jmax (innerH - h + 8, 8), anchor.y);
    return { x, y, w, h };
}

// The rows sit at fixed offsets from the card's top: target 45, mode 68, description 90, split
// band 104, preview band 134, takes from 164, and a footer in the last 28. paint repeats several
// of these numbers, so moving a row means changing both places.
juce::Rectangle<int> CaptureFlyout::getTargetRowBounds() const
{
    const auto c = getCardBounds();
    return { c.getX() + 10, c.getY() + 45, c.getWidth() - 20, 20 };
}

juce::Rectangle<int> CaptureFlyout::getModeRowBounds() const
{
    const auto c = getCardBounds();
    return { c.getX() + 10, c.getY() + 68, c.getWidth() - 20, 20 };
}

juce::Rectangle<int> CaptureFlyout::getSplitTrackBounds() const
{
    const auto c = getCardBounds();
    // The 224 is 118 for the caption on the left and 106 for the value text on the right, which
    // leaves 96 in a card 320 wide. The minimum of 24 keeps a usable track, and a divisor above
    // zero, in a narrow card.
    return { c.getX() + 118, c.getY() + 117, juce::jmax (c.getWidth() - 224, 24), 4 };
}

// The track is only 4 high, so presses are accepted in a band 26 high with the same centre line,
// 119 below the card's top.
juce::Rectangle<int> CaptureFlyout::getSplitHitBounds() const
{
    const auto c = getCardBounds();
    return { c.getX() + 118, c.getY() + 106, getSplitTrackBounds().getWidth(), 26 };
}

juce::Rectangle<int> CaptureFlyout::getPreviewThroughBounds() const
{
    const auto c = getCardBounds();
    return { c.getX() + 116, c.getY() + 138, c.getWidth() - 126, 22 };
}

juce::Rectangle<int> CaptureFlyout::getPreviewFieldHitBounds() const
{
    const auto c = getCardBounds();
    // These edges describe the same rectangle as the painted field: 116 + (width - 126) ends 10
    // short of the card's right side.
    return juce::Rectangle<int>::leftTopRightBottom (c.getX() + 116, c.getY() + 138, c.getRight() - 10, c.getY() + 160);
}

juce::Rectangle<int> CaptureFlyout::getTakeListBounds() const
{
    const auto c = getCardBounds();
    // 192 is the 164 above the list plus the 28 of the footer. Only the empty message uses this
    // area; takes are placed row by row.
    return { c.getX() + 10, c.getY() + 164, c.getWidth() - 20, c.getHeight() - 192 };
}

// Rows are 38 high and repeat every 42. With an offset of 2, take 3 is row 1 and starts 206 below
// the card's top. An empty result means that the take is not on screen, and the buttons, hit tests
// and painting rely on that.
juce::Rectangle<int> CaptureFlyout::getTakeRowBounds (int take) const
{
    const int r = take - scrollOffset;
    if (take < 0 || take >= takeCount() || r < 0 || r >= getVisibleRowCount())
        return {};
    const auto c = getCardBounds();
    return { c.getX() + 10, c.getY() + 164 + 42 * r, c.getWidth() - 20, 38 };
}

// The play button covers 92 to 66 from the row's right edge and the capture button 62 to 6, so 4
// pixels lie between them and a press can hit only one.
juce::Rectangle<int> CaptureFlyout::getPlayButtonBounds (int take) const
{
    const auto row = getTakeRowBounds (take);
    if (row.isEmpty())
        return {};
    return { row.getRight() - 92, row.getY() + row.getHeight() / 2 - 9, 26, 18 };
}

juce::Rectangle<int> CaptureFlyout::getCaptureButtonBounds (int take) const
{
    const auto row = getTakeRowBounds (take);
    if (row.isEmpty())
        return {};
    return { row.getRight() - 62, row.getY() + row.getHeight() / 2 - 9, 56, 18 };
}

juce::Rectangle<int> CaptureFlyout::getClearButtonBounds() const
{
    // With no takes the empty rectangle contains no point, so press and hover need no check of
    // their own.
    if (takes.empty())
        return {};
    const auto c = getCardBounds();
    return { c.getRight() - 54, c.getBottom() - 22, 44, 16 };
}

int CaptureFlyout::hitTargetSegment (juce::Point<int> p) const
{
    const auto s = getTargetRowBounds();
    // 0 is the left half (at the cursor), 1 the right half (a new pattern), -1 a miss. The split
    // at half the width matches the divider drawn by drawSegmented.
    return s.contains (p) ? (p.x < s.getX() + s.getWidth() / 2 ? 0 : 1) : -1;
}

int CaptureFlyout::hitModeSegment (juce::Point<int> p) const
{
    const auto s = getModeRowBounds();
    // Merge or overwrite matters only when placing at the cursor; for a new pattern the control is
    // painted disabled and answers as a miss.
    if (target != 0 || ! s.contains (p))
        return -1;
    return p.x < s.getX() + s.getWidth() / 2 ? 0 : 1;
}

int CaptureFlyout::hitPlayButton (juce::Point<int> p) const
{
    for (int take = scrollOffset; take < juce::jmin (takeCount(), scrollOffset + getVisibleRowCount()); ++take)
        if (getPlayButtonBounds (take).contains (p))
            return take;
    return -1;
}

int CaptureFlyout::hitCaptureButton (juce::Point<int> p) const
{
    for (int take = scrollOffset; take < juce::jmin (takeCount(), scrollOffset + getVisibleRowCount()); ++take)
        if (getCaptureButtonBounds (take).contains (p))
            return take;
    return -1;
}

// A row's area includes both of its buttons, so mouseDown has to try the button hit tests before
// this one.
int CaptureFlyout::hitTakeRow (juce::Point<int> p) const
{
    for (int take = scrollOffset; take < juce::jmin (takeCount(), scrollOffset + getVisibleRowCount()); ++take)
        if (getTakeRowBounds (take).contains (p))
            return take;
    return -1;
}

int CaptureFlyout::splitBeatsForX (int x) const
{
    const auto c = getCardBounds();
    // Turns x into a fraction of the track, then into one of ten steps from 2. In a card 320 wide,
    // 48 pixels along the track is 0.5, so 2 + 5 = 7 beats. Positions beyond either end stay at 2
    // or 12, which lets a drag run past the track.
    const double t = juce::jlimit (0.0, 1.0, (double) (x - c.getX() - 118) / (double) juce::jmax (c.getWidth() - 224, 24));
    return juce::jmin (12, 2 + (int) std::round (t * 10.0));
}

juce::String CaptureFlyout::splitText (int beats, double tempo)
{
    // 5 beats at 120 give 5 * 60 / 120 = 2.5 seconds.
    const double seconds = beats * 60.0 / (tempo > 0.0 ? tempo : 120.0);
    return juce::String (beats) + " beats " + utf8 ("\xc2\xb7 ~") + juce::String (seconds, 1) + "s";
}

//============================================================================== selection
void CaptureFlyout::updateScroll()
{
    if (takes.empty())
    {
        scrollOffset = 0;
        return;
    }
    const int n = takeCount();
    const int d = juce::jmin (juce::jmax (n, 1), rowClamp());
    int s = selectedTake;
    // Moves the offset no more than needed. With 4 rows and an offset of 2, takes 2 to 5 are
    // shown: selecting 4 changes nothing, selecting 1 gives offset 1, and selecting 6 gives 6 - 4
    // + 1 = 3.
    if (s >= scrollOffset)
        s = s < scrollOffset + d ? scrollOffset : s - d + 1;
    // The upper bound stops blank rows from showing below the last take.
    scrollOffset = juce::jmax (0, juce::jmin (n - d, s));
}

void CaptureFlyout::moveSelection (int delta)
{
    if (takes.empty())
        return;
    // The selection stops at the ends instead of wrapping, so a page step larger than the list
    // lands on the first or last take.
    selectedTake = juce::jlimit (0, takeCount() - 1, selectedTake + delta);
    updateScroll();
    repaint();
}

void CaptureFlyout::captureSelected()
{
    // With no takes there is nothing to hand over, and Enter merely closes the flyout.
    if (selectedTake >= 0 && selectedTake < takeCount())
    {
        const int take = takes[(size_t) selectedTake].index;
        // A new pattern is reported with mode 0 whatever placeMode holds. placeMode itself is
        // kept, so going back to the cursor target shows the earlier choice.
        const int mode = target == 1 ? 0 : placeMode;
        const int where = target;
        auto handler = onCapture;   // the close may let the owner delete this flyout
        close();
        // Runs after the close and uses local copies only. The arguments are the take's index, the
        // target and the mode, in that order.
        if (handler)
            handler (take, where, mode);
        return;
    }
    close();
}

//============================================================================== keys
bool CaptureFlyout::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    // A key with a modifier is left unhandled, so shortcuts can travel on to the parent
    // components.
    if (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown())
        return false;

    const int code = key.getKeyCode();
    if (code == juce::KeyPress::escapeKey)
        close();
    else if (code == juce::KeyPress::returnKey)
        captureSelected();
    else if (code == juce::KeyPress::spaceKey)
    {
        // selectedTake is 0 even when the list is empty, so the count has to be tested before
        // indexing. Space still counts as handled in that case.
        if (selectedTake >= 0 && selectedTake < takeCount())
        {
            // Space works as a toggle on the selected take. previewingTake is not changed here; it
            // follows when setPreviewingTake is called.
            if (selectedTake == previewingTake)
            {
                if (onStopPreview)
                    onStopPreview();
            }
            else if (onPreviewTake)
            {
                onPreviewTake (takes[(size_t) selectedTake].index);
            }
        }
    }
    else if (code == juce::KeyPress::pageUpKey)
        moveSelection (-getVisibleRowCount());
    else if (code == juce::KeyPress::pageDownKey)
        moveSelection (getVisibleRowCount());
    else if (code == juce::KeyPress::upKey)
        moveSelection (-1);
    else if (code == juce::KeyPress::downKey)
        moveSelection (1);
    else if (code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey)
    {
        // Left and right match the sides of the two target segments. The merge or overwrite choice
        // has no key.
        const int wanted = code == juce::KeyPress::leftKey ? 0 : 1;
        if (wanted != target)
        {
            target = wanted;
            repaint();
        }
    }
    else
        return false;
    return true;
}

//============================================================================== mouse
void CaptureFlyout::setSplitFromX (int x)
{
    const int beats = splitBeatsForX (x);
    // Many pixels share one beat value, about 9.6 of them in a card 320 wide, so a drag repaints
    // and notifies only when it reaches another step.
    if (beats == splitBeats)
        return;
    splitBeats = beats;
    repaint();
    if (onSplitBeatsChanged)
        onSplitBeatsChanged (beats);
}

void CaptureFlyout::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    // Forgets a capture press whose release did not arrive, so that a later release can't trigger
    // it.
    pressedCaptureRow = -1;

    // The press may have closed the flyout and let it be deleted, so nothing after this may run.
    if (scaffold.closeOnPressOutside (e))
        return;
    const auto card = getCardBounds();
    if (getClearButtonBounds().contains (p))
    {
        // Copied before the close for the same reason as in captureSelected: the member may be
        // gone by the time it is called.
        auto handler = onClearBuffer;
        close();
        if (handler)
            handler();
        return;
    }
    if (const int segment = hitTargetSegment (p); segment >= 0)
    {
        if (segment != target)
        {
            target = segment;
            repaint();
        }
        return;
    }
    if (const int segment = hitModeSegment (p); segment >= 0)
    {
        if (segment != placeMode)
        {
            placeMode = segment;
            repaint();
        }
        return;
    }
    if (getPreviewFieldHitBounds().contains (p))
    {
        // Hands over the lower left corner of the field in screen coordinates, so a menu can open
        // directly beneath it.
        if (onChoosePreviewThrough)
            onChoosePreviewThrough (localPointToGlobal (juce::Point<int> (card.getX() + 116, card.getY() + 160)));
        return;
    }
    if (getSplitHitBounds().contains (p))
    {
        // From here mouseDrag moves the slider until the release. The knob jumps to the press at
        // once, without waiting for a drag.
        draggingSplit = true;
        setSplitFromX (p.x);
        return;
    }
    if (const int take = hitPlayButton (p); take >= 0)
    {
        // Playing a take also selects it, so a following Enter captures the one just heard.
        selectedTake = take;
        repaint();
        if (take == previewingTake)
        {
            if (onStopPreview)
                onStopPreview();
        }
        else if (onPreviewTake)
        {
            onPreviewTake (takes[(size_t) take].index);
        }
        return;
    }
    if (const int take = hitCaptureButton (p); take >= 0)
    {
        selectedTake = take;
        // The press only arms the button. The capture happens in mouseUp if the release is still
        // on it, so sliding off cancels it.
        pressedCaptureRow = take;
        repaint();
        return;
    }
    // The row that was hit is already visible, so the selection changes without updateScroll.
    if (const int take = hitTakeRow (p); take >= 0 && take != selectedTake)
    {
        selectedTake = take;
        repaint();
    }
}

void CaptureFlyout::mouseDrag (const juce::MouseEvent& e)
{
    // Only x counts, so the pointer may leave the slider's band vertically while dragging.
    if (draggingSplit)
        setSplitFromX (e.getPosition().x);
}

void CaptureFlyout::mouseUp (const juce::MouseEvent& e)
{
    if (draggingSplit)
    {
        draggingSplit = false;
        return;
    }
    const int pressed = pressedCaptureRow;
    // Cleared before captureSelected, after which the flyout may no longer exist.
    pressedCaptureRow = -1;
    // The bounds are worked out again at the release: if the list has scrolled meanwhile, the
    // button has moved, or is empty once its row is out of view.
    if (pressed >= 0 && getCaptureButtonBounds (pressed).contains (e.getPosition()))
    {
        selectedTake = pressed;
        captureSelected();
    }
}

// Returns the split to 5 beats, the value marked by the small tick on the track. The presses have
// already moved the slider to the pointer, so this comes last and overrides them; if they landed
// on 5 there is nothing to do or report.
void CaptureFlyout::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (! getSplitHitBounds().contains (e.getPosition()) || splitBeats == 5)
        return;
    draggingSplit = false;
    splitBeats = 5;
    repaint();
    if (onSplitBeatsChanged)
        onSplitBeatsChanged (5);
}

void CaptureFlyout::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (e.mods.isCtrlDown())
        return juce::Component::mouseWheelMove (e, wheel);   // the editor zooms, over the flyout too
    if (wheel.deltaY == 0.0f)
        return;
    const int visible = juce::jmin (juce::jmax (takeCount(), 1), rowClamp());
    // Each event scrolls one row, whatever the size of the delta, and a positive delta moves
    // towards the first take. With 8 takes and 4 rows the offset stays within 0 to 4. The
    // selection does not follow, so it can leave the visible rows.
    const int offset = juce::jlimit (0, juce::jmax (takeCount() - visible, 0), scrollOffset + (wheel.deltaY > 0.0f ? -1 : 1));
    if (offset != scrollOffset)
    {
        scrollOffset = offset;
        repaint();
    }
}

void CaptureFlyout::mouseMove (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    const int row = hitTakeRow (p), play = hitPlayButton (p), targetSeg = hitTargetSegment (p), modeSeg = hitModeSegment (p);
    const bool clear = getClearButtonBounds().contains (p), field = getPreviewFieldHitBounds().contains (p);
    // The pointer reports many moves within the same area, so the whole flyout is repainted only
    // when one of the six hover states differs.
    if (row == hoveredRow && play == hoveredPlayButton && targetSeg == hoveredTargetSegment && modeSeg == hoveredModeSegment
        && clear == clearHovered && field == previewFieldHovered)
        return;
    hoveredRow = row;
    hoveredPlayButton = play;
    hoveredTargetSegment = targetSeg;
    hoveredModeSegment = modeSeg;
    clearHovered = clear;
    previewFieldHovered = field;
    repaint();
}

//============================================================================== painting
void CaptureFlyout::drawSegmented (juce::Graphics& g, juce::Rectangle<int> s, const juce::String& left,
                                   const juce::String& right, int selected, int hovered, juce::Colour colour, bool enabled)
{
    const auto surface = findColour (QuorColourId::surface);
    const auto raised = surface.brighter (0.05f);
    const auto sf = s.toFloat();
    g.setColour (enabled ? surface : surface.withAlpha (0.4f));
    g.fillRoundedRectangle (sf, 5.0f);

    const int leftWidth = s.getWidth() / 2;
    // An odd width gives its spare pixel to the right half, as the integer division in the hit
    // tests does.
    const juce::Rectangle<int> halves[] = { s.withWidth (leftWidth), s.withTrimmedLeft (leftWidth) };
    const juce::String labels[] = { left, right };
    for (int i = 0; i < 2; ++i)
    {
        const auto half = halves[i];
        const juce::Rectangle<float> inner ((float) half.getX() + 1.0f, (float) s.getY() + 1.0f,
                                            (float) half.getWidth() - 2.0f, (float) s.getHeight() - 2.0f);
        // A disabled control shows neither selection nor hover, though the caller still passes
        // both.
        if (enabled && i == selected)
        {
            g.setColour (colour.withAlpha (0.2f));
            g.fillRoundedRectangle (inner, 4.0f);
        }
        else if (enabled && i == hovered)
        {
            g.setColour (raised.withAlpha (0.6f));
            g.fillRoundedRectangle (inner, 4.0f);
        }
        const bool isSelected = enabled && i == selected;
        g.setColour (! enabled ? findColour (QuorColourId::textDim).withAlpha (0.45f)
                     : isSelected ? colour.brighter (0.2f) : findColour (QuorColourId::text).withAlpha (0.75f));
        g.setFont (fontOf (isSelected ? fonts.medium : fonts.regular, 10.5f));
        g.drawText (labels[i], half, juce::Justification::centred, false);
    }

    const auto line = findColour (QuorColourId::outline).withAlpha (enabled ? 1.0f : 0.4f);
    g.setColour (line);
    g.drawRoundedRectangle (sf.reduced (0.5f), 5.0f, 1.0f);
    const float mid = (float) (s.getX() + s.getWidth() / 2);
    g.drawLine (mid, (float) s.getY() + 3.0f, mid, (float) s.getBottom() - 3.0f, 1.0f);
}

void CaptureFlyout::paintTakeRow (juce::Graphics& g, int takeIndex)
{
    // This check also protects the indexing below, since bounds are non-empty only for a valid
    // position.
    const auto r = getTakeRowBounds (takeIndex);
    if (r.isEmpty())
        return;
    const auto& take = takes[(size_t) takeIndex];
    const auto bg = findColour (QuorColourId::background);
    const auto raised = findColour (QuorColourId::surface).brighter (0.05f);
    const float m = (float) (r.getY() + r.getHeight() / 2);
    const float x0 = (float) r.getX() + 6.0f;

    if (takeIndex == selectedTake)
    {
        g.setColour (accent.withAlpha (0.16f));
        g.fillRoundedRectangle (r.toFloat(), 6.0f);
        g.setColour (accent);
        g.drawRoundedRectangle (r.toFloat().reduced (0.75f), 6.0f, 1.2f);
    }
    else if (takeIndex == hoveredRow)
    {
        g.setColour (raised.withAlpha (0.6f));
        g.fillRoundedRectangle (r.toFloat(), 6.0f);
    }

    // The take's small piano roll.
    g.setColour (bg.darker (0.2f));
    g.fillRoundedRectangle (x0, m - 13.0f, 66.0f, 26.0f, 3.0f);
    g.setColour (findColour (QuorColourId::outline).withAlpha (0.5f));
    g.drawRoundedRectangle (x0 + 0.5f, m - 12.5f, 65.0f, 25.0f, 3.0f, 1.0f);

    // Finds the time and pitch extent used to scale the notes. end starts at 1, so a take without
    // notes can't cause a division by zero, and a note of zero length counts as one line.
    int end = 1, lo = 127, hi = 0;
    for (const auto& n : take.notes)
    {
        end = juce::jmax (end, n.startLine + juce::jmax (n.lengthLines, 1));
        lo = juce::jmin (lo, n.pitch);
        hi = juce::jmax (hi, n.pitch);
    }
    // A take on a single pitch has hi equal to lo; the minimum of 1 keeps the division valid and
    // puts its notes at the bottom.
    const float range = (float) juce::jmax (hi - lo, 1);
    g.setColour (accent);
    for (const auto& n : take.notes)
    {
        const float x = x0 + 3.0f + (float) n.startLine / (float) end * 60.0f;
        // Higher pitches are drawn further up. The lowest works out at m + 9 and the highest at m
        // - 11; the limits pull them to m + 8 and m - 10, so the bars of height 2 stay inside the
        // box.
        const float top = juce::jlimit (m - 10.0f, m + 8.0f, (m + 10.0f) - (float) (n.pitch - lo) / range * 20.0f - 1.0f);
        // Very short notes are widened to 1.5 so they stay visible, but no bar runs past the right
        // margin.
        const float width = juce::jmin (x0 + 63.0f - x, juce::jmax ((float) juce::jmax (n.lengthLines, 1) / (float) end * 60.0f, 1.5f));
        if (width > 0.0f)
            g.fillRoundedRectangle (x, top, width, 2.0f, 1.0f);
    }

    if (takeIndex == previewingTake)
    {
        // The cap at 65 keeps the line, one pixel wide, inside the box when the progress reaches
        // 1.
        const int head = juce::jmin (65, juce::roundToInt (previewProgress * 66.0));
        g.setColour (accent.brighter (0.45f));
        g.fillRect (x0 + (float) head, m - 12.0f, 1.0f, 24.0f);
    }

    const int textX = (int) x0 + 75;
    // The text ends 100 before the row's right edge, 8 short of the play button. In a row 300 wide
    // that leaves 119.
    const int textW = r.getRight() - 100 - textX;
    const auto ageFont = fontOf (fonts.medium, 10.5f);
    g.setColour (findColour (QuorColourId::text));
    g.setFont (ageFont);
    g.drawText (take.ageText, textX, r.getY() + 5, textW, 14, juce::Justification::centredLeft, false);

    if (take.isChord)
    {
        // The tag follows the measured age text by 8 but starts no later than textW - 42, so its
        // 38 pixels end before the buttons. With 119 available, text 50 wide puts it at 58, and
        // long text stops it at 77.
        const int c = juce::jmax (juce::jmin ((int) (ageFont.getStringWidthFloat (take.ageText) + 8.0f), textW - 42), 0);
        const auto tag = juce::Rectangle<int> (textX + c, r.getY() + 6, 38, 12);
        const auto theme = findColour (QuorColourId::accent);
        g.setColour (theme.withAlpha (0.16f));
        g.fillRoundedRectangle (tag.toFloat(), 6.0f);
        g.setColour (theme.withAlpha (0.85f));
        g.setFont (fontOf (fonts.regular, 8.5f));
        g.drawText ("chord", tag, juce::Justification::centred, false);
    }

    g.setColour (findColour (QuorColourId::textDim));
    // This font also serves the play symbol and the capture label below, which set none of their
    // own.
    g.setFont (fontOf (fonts.regular, 9.5f));
    g.drawText (take.summaryText, textX, r.getY() + 20, textW, 13, juce::Justification::centredLeft, false);

    const bool playing = takeIndex == previewingTake;
    // Playing outranks hover in the choices below, so a playing take keeps its strongest look with
    // the pointer on it.
    const bool playHot = playing || takeIndex == hoveredPlayButton;
    const auto play = getPlayButtonBounds (takeIndex);
    g.setColour (accent.withAlpha (playing ? 0.22f : playHot ? 0.16f : 0.08f));
    g.fillRoundedRectangle (play.toFloat(), 4.0f);
    g.setColour (accent.withAlpha (playing ? 0.85f : playHot ? 0.7f : 0.45f));
    // 25 x 17 is the button's 26 x 18 less the half pixel inset that keeps the line sharp, so it
    // has to change along with getPlayButtonBounds.
    g.drawRoundedRectangle ((float) play.getX() + 0.5f, (float) play.getY() + 0.5f, 25.0f, 17.0f, 4.0f, 1.0f);
    g.setColour (playing ? accent.brighter (0.3f) : accent);
    g.drawText (utf8 (playing ? "\xe2\x96\xa0" : "\xe2\x96\xb6"), play, juce::Justification::centred, false);

    // The capture button lights up for the whole selected or hovered row, unlike the play button,
    // which reacts only to the pointer on itself.
    const bool captureHot = takeIndex == selectedTake || takeIndex == hoveredRow;
    const auto capture = getCaptureButtonBounds (takeIndex);
    g.setColour (accent.withAlpha (captureHot ? 0.2f : 0.1f));
    g.fillRoundedRectangle (capture.toFloat(), 4.0f);
    g.setColour (accent.withAlpha (captureHot ? 0.75f : 0.45f));
    g.drawRoundedRectangle ((float) capture.getX() + 0.5f, (float) capture.getY() + 0.5f, 55.0f, 17.0f, 4.0f, 1.0f);
    g.setColour (captureHot ? accent.brighter (0.25f) : accent);
    g.drawText (utf8 ("Capture \xe2\x86\x92"), capture, juce::Justification::centred, false);
}

void CaptureFlyout::paintKeyHints (juce::Graphics& g, juce::Rectangle<int> card)
{
    const std::pair<juce::String, juce::String> pairs[] = { { utf8 ("\xe2\x86\x91 \xe2\x86\x93"), "move" },
                                                            { "Enter", "capture" }, { "Esc", "close" } };
    int group = 0;
    for (const auto& [key, action] : pairs)
        group += 7 * key.length() + 6 * action.length() + 33;

    int cx = card.getX() + card.getWidth() / 2 - group / 2;
    const int cy = card.getBottom() - 22;
    g.setFont (fontOf (fonts.regular, 10.0f));
    for (const auto& [key, action] : pairs)
    {
        const int chipW = 14 + 7 * key.length();
        g.setColour (findColour (QuorColourId::surface));
        g.fillRoundedRectangle ((float) cx, (float) cy, (float) chipW, 16.0f, 4.0f);
        g.setColour (findColour (QuorColourId::outline));
        g.drawRoundedRectangle ((float) cx + 0.5f, (float) cy + 0.5f, (float) chipW - 1.0f, 15.0f, 4.0f, 1.0f);
        g.setColour (findColour (QuorColourId::textDim));
        g.drawText (key, cx, cy, chipW, 16, juce::Justification::centred, false);
        const int actionW = 4 + 6 * action.length();
        g.setColour (findColour (QuorColourId::textDim).withAlpha (0.8f));
        g.drawText (action, cx + chipW + 5, cy, actionW, 16, juce::Justification::centredLeft, false);
        // For "Enter" and "capture" the chip is 49 and the action 46, so the next pair starts 49 +
        // 5 + 46 + 14 = 114 further on.
        cx += chipW + 5 + actionW + 14;
    }
}

void CaptureFlyout::paint (juce::Graphics& g)
{
    const auto card = getCardBounds();
    const int x = card.getX(), y = card.getY(), w = card.getWidth(), h = card.getHeight();
    const int left = x + 10, inner = w - 20;
    const auto bg = findColour (QuorColourId::background);
    const auto outline = findColour (QuorColourId::outline);
    const auto dim = findColour (QuorColourId::textDim);
    const auto surface = findColour (QuorColourId::surface);

    // Dims the whole component, which reaches beyond the card, so it has to come before the shadow
    // and the card.
    g.fillAll (juce::Colours::black.withAlpha (0.3f));
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.fillRoundedRectangle ((float) x - 1.0f, (float) y + 2.0f, (float) w + 2.0f, (float) h + 2.0f, 10.0f);
    g.setColour (bg);
    g.fillRoundedRectangle (card.toFloat(), 10.0f);
    g.setColour (accent.withAlpha (0.45f));
    g.drawRoundedRectangle (card.toFloat().reduced (0.5f), 10.0f, 1.0f);

    g.setColour (accent.brighter (0.25f));
    g.setFont (fontOf (fonts.bold, 11.0f));
    // The title stops 104 short of the card's width, clear of the buffer label in the right-hand
    // 100.
    g.drawText ("CAPTURE BUFFER", left, y + 7, w - 104, 16, juce::Justification::centredLeft, false);
    if (bufferLabel.isNotEmpty())
    {
        g.setColour (dim);
        g.setFont (fontOf (fonts.regular, 10.0f));
        g.drawText (bufferLabel, x + w - 100, y + 7, 90, 16, juce::Justification::centredRight, false);
    }
    g.setColour (outline.withAlpha (0.6f));
    g.fillRect (left, y + 29, inner, 1);

    g.setColour (dim);
    g.setFont (fontOf (fonts.regular, 9.0f));
    g.drawText ("CAPTURE TO", left, y + 31, 120, 12, juce::Justification::centredLeft, false);
    drawSegmented (g, getTargetRowBounds(), "At cursor", "New pattern", target, hoveredTargetSegment, accent, true);
    drawSegmented (g, getModeRowBounds(), "Merge", "Overwrite", placeMode, hoveredModeSegment,
                   findColour (QuorColourId::accent), target == 0);

    g.setColour (dim.withAlpha (0.85f));
    g.setFont (fontOf (fonts.regular, 9.5f));
    const juce::String description = target == 1 ? "Builds a fresh pattern sized to the take, then selects it."
                                     : placeMode == 0 ? "Merge: drops notes into free lanes at your cursor - never overwrites."
                                                      : "Overwrite: replaces what it lands on - one Ctrl+Z undoes it.";
    g.drawText (description, left, y + 90, inner, 12, juce::Justification::centredLeft, false);

    // New take after.
    g.setColour (accent.withAlpha (0.06f));
    // One pixel is left free on both sides so the tint does not cover the card's outline.
    g.fillRect (x + 1, y + 104, w - 2, 30);
    g.setColour (outline.withAlpha (0.5f));
    g.fillRect (left, y + 104, inner, 1);
    g.setColour (dim);
    g.drawText ("New take after", left, y + 104, 110, 30, juce::Justification::centredLeft, false);

    const auto track = getSplitTrackBounds();
    const auto trackF = track.toFloat();
    // The reverse of splitBeatsForX: 5 beats sit at 3 / 10 of the track, 28.8 pixels along when it
    // is 96 wide.
    const float f = trackF.getX() + (float) (splitBeats - 2) / 10.0f * trackF.getWidth();
    const float cyTrack = trackF.getCentreY();
    g.setColour (accent.withAlpha (0.3f));
    g.fillRoundedRectangle (trackF, 2.0f);
    g.setColour (accent.withAlpha (0.85f));
    g.fillRoundedRectangle (trackF.getX(), trackF.getY(), juce::jmax (f - trackF.getX(), 0.0f), 4.0f, 2.0f);
    g.setColour (dim.withAlpha (0.8f));
    // Marks 0.3 of the track, which is the 5 beats a double click restores. It is drawn before the
    // knob, which covers it at that value.
    g.fillRect (trackF.getX() + 0.3f * trackF.getWidth() - 0.5f, cyTrack - 5.0f, 1.0f, 10.0f);
    g.setColour (accent.brighter (0.4f));
    g.fillEllipse (f - 6.0f, cyTrack - 6.0f, 12.0f, 12.0f);
    g.setColour (bg.darker (0.3f));
    g.drawEllipse (f - 6.0f, cyTrack - 6.0f, 12.0f, 12.0f, 1.5f);
    g.setColour (accent.brighter (0.15f));
    g.setFont (fontOf (fonts.medium, 9.5f));
    g.drawText (splitText (splitBeats, tempoBpm), track.getRight() + 6, y + 104, card.getRight() - 10 - (track.getRight() + 6), 30,
                juce::Justification::centredLeft, false);

    // Preview through.
    g.setColour (accent.withAlpha (0.04f));
    g.fillRect (x + 1, y + 134, w - 2, 30);
    g.setColour (outline.withAlpha (0.5f));
    g.fillRect (left, y + 134, inner, 1);
    g.setColour (dim);
    g.setFont (fontOf (fonts.regular, 9.5f));
    g.drawText ("Preview through", left, y + 134, 108, 30, juce::Justification::centredLeft, false);

    const auto field = getPreviewThroughBounds();
    g.setColour (surface.withAlpha (previewFieldHovered ? 0.9f : 0.55f));
    g.fillRoundedRectangle (field.toFloat(), 5.0f);
    g.setColour (previewFieldHovered ? accent.withAlpha (0.7f) : outline);
    g.drawRoundedRectangle ((float) field.getX() + 0.5f, (float) field.getY() + 0.5f, (float) field.getWidth() - 1.0f, 21.0f, 5.0f, 1.0f);
    const bool numbered = previewInstrument >= 0;
    if (numbered)
    {
        g.setColour (dim);
        // Instruments count from 0 inside and from 1 on screen, so 0 is shown as "01".
        g.drawText (juce::String (previewInstrument + 1).paddedLeft ('0', 2), field.getX() + 9, field.getY(), 18, 22,
                    juce::Justification::centredLeft, false);
    }
    // The label moves from 9 to 31 to clear the number, and its width ends 16 before the field's
    // edge to leave room for the arrow.
    const int labelX = field.getX() + (numbered ? 31 : 9);
    g.setColour (numbered ? findColour (QuorColourId::text).brighter (0.08f) : accent.brighter (0.1f));
    g.setFont (fontOf (numbered ? fonts.regular : fonts.medium, 10.0f));
    g.drawText (previewInstrumentLabel, labelX, field.getY(), field.getRight() - 16 - labelX, 22, juce::Justification::centredLeft, false);
    g.setColour (dim);
    g.setFont (fontOf (fonts.regular, 9.0f));
    g.drawText (utf8 ("\xe2\x96\xbe"), card.getRight() - 25, field.getY(), 13, 22, juce::Justification::centred, false);

    // The row loop below does nothing for an empty list, so the message takes the place of the
    // rows.
    if (takes.empty())
    {
        g.setColour (dim);
        g.setFont (fontOf (fonts.regular, 11.0f));
        g.drawText ("No takes yet - play a few notes.", getTakeListBounds(), juce::Justification::centred, false);
    }
    for (int take = scrollOffset; take < juce::jmin (takeCount(), scrollOffset + getVisibleRowCount()); ++take)
        paintTakeRow (g, take);

    g.setColour (outline.withAlpha (0.6f));
    g.fillRect (left, card.getBottom() - 28, inner, 1);
    paintKeyHints (g, card);

    // Uses the same condition as getClearButtonBounds, so the word appears exactly when it can be
    // pressed.
    if (! takes.empty())
    {
        g.setColour (clearHovered ? accent.brighter (0.2f) : accent.withAlpha (0.75f));
        g.setFont (fontOf (fonts.regular, 10.0f));
        g.drawText ("Clear", getClearButtonBounds(), juce::Justification::centredRight, false);
    }
}
} // namespace quornote
