/*
 * Lays out and paints a bar with the product title at the left, undo and redo beside it, and the
 * remaining controls grouped at the right. When the width changes, resized measures the title,
 * picks a level from layoutLevels and places or hides the children by it; narrower levels shrink
 * or drop controls. Clicks, gain changes and the MIDI drag are passed to the owner through
 * callbacks that may be left unset, and the owner feeds zoom, undo state and edition back through
 * setters. The nested button and chip classes paint themselves with the bar's typefaces.
 */
#include "QuorNoteChromeBar.h"

#include "core/ProductName.h"
#include "ui/look/ColourTheme.h"
#include "ui/look/FontSet.h"


namespace cid = quornote::QuorColourId;

namespace
{
/** A text's width as its glyphs lay out on one line. */
float glyphWidth (const juce::String& s, const juce::Font& font)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, s, 0.0f, 0.0f);
    // The count of -1 takes in all glyphs, and true lets whitespace count toward the width.
    return glyphs.getBoundingBox (0, -1, true).getWidth();
}

// Used both to measure the subtitle in getTitleWidth and to draw it in paint, so the reserved
// width fits the spaced-out letters.
juce::Font subtitleFont (juce::Typeface::Ptr mono)
{
    return quornote::makeUiFont (mono, 9.0f).withExtraKerningFactor (0.22f);
}

const juce::Colour midiGreen (0xff5fb463);
using quornote::amber;
} // namespace

//==============================================================================
const std::array<QuorNoteChromeBar::LayoutLevel, 8> QuorNoteChromeBar::layoutLevels { {
    { false, 188, 0, true,  true,  false },
    { false, 140, 1, true,  true,  false },
    { true,  140, 1, true,  true,  false },
    { true,  92,  2, true,  true,  false },
    { true,  92,  2, true,  false, false },
    { true,  92,  2, false, false, false },
    { true,  0,   2, false, false, true  },
    { true,  0,   2, false, false, false },
} };

// Adds up the width a level takes between the title and the zoom button. Level 0 needs 312 + 30 +
// 188 + 14 = 544, level 1 needs 496. These sums mirror the positions set in resized, so a changed
// button size or gap must be changed in both places.
int QuorNoteChromeBar::neededWidth (int level, int current)
{
    const auto& l = layoutLevels[(size_t) level];
    int need = l.showMidiChip ? (l.compactUndoRedo ? 152 : 312) : (l.compactUndoRedo ? 84 : 244);
    if (l.showKeyboardButton)
        need += 30;
    if (l.meterWidth > 0)
        need += l.meterWidth + 14;
    else if (l.showVolChip)
        need += 48;
    // Going back to a roomier level costs 14 px extra, so the layout does not flicker between two
    // levels while the window is dragged around a limit. With 550 available, a bar at level 0
    // stays there (544), but one at level 1 also stays, because level 0 now asks for 558.
    if (level < current)
        need += 14;
    return need;
}

int QuorNoteChromeBar::chooseLevel (int available, int current)
{
    // The first level that fits wins, so the table has to run from the roomiest to the tightest.
    // When not even the last one fits, it is used all the same.
    for (int i = 0; i < (int) layoutLevels.size(); ++i)
        if (neededWidth (i, current) <= available)
            return i;
    return (int) layoutLevels.size() - 1;
}

//==============================================================================
QuorNoteChromeBar::QuorNoteChromeBar()
{
    displayTypeface = quornote::createEmbeddedTypeface (quornote::EmbeddedFace::display);
    monoTypeface = quornote::createEmbeddedTypeface (quornote::EmbeddedFace::regular);
    monoButtonLnf.typeface = monoTypeface;

    // Clicking a control leaves the keyboard focus where it was, so typing still reaches the view
    // the user was working in. All children start visible; resized hides those the chosen level
    // leaves out.
    for (auto* c : std::initializer_list<juce::Component*> { &zoomButton, &keyboardButton, &menuButton, &sensChip, &midiChip,
                                                               &meter, &volChip, &undoButton, &redoButton })
    {
        c->setMouseClickGrabsKeyboardFocus (false);
        addAndMakeVisible (c);
    }

    zoomButton.setLookAndFeel (&monoButtonLnf);
    midiChip.setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    // There is no history to act on until setUndoRedoState reports one.
    undoButton.setEnabled (false);
    redoButton.setEnabled (false);

    // The chip is updated before the owner is told and even while it is hidden, so it already
    // holds the right gain when a narrower level brings it into view.
    meter.onGainChange = [this] (float g)
    {
        volChip.setValue (g);
        if (onMasterGainChange)
            onMasterGainChange (g);
    };
    // The handlers look up the owner's callback at click time, so it can be assigned after
    // construction. The test is needed because calling an empty std::function throws.
    zoomButton.onClick = [this] { if (onZoomReset) onZoomReset(); };
    keyboardButton.onClick = [this] { if (onKeyboardToggle) onKeyboardToggle(); };
    menuButton.onClick = [this] { if (onMenu) onMenu(); };
    undoButton.onClick = [this] { if (onUndo) onUndo(); };
    redoButton.onClick = [this] { if (onRedo) onRedo(); };

    // The leading :: picks the free function; without it the name would mean the bar's own member,
    // which setStandalone changes and the title uses.
    const bool standalone = ::isStandalone();
    const auto product = getProductName();
    undoButton.setTooltip ("Undo\nNothing to undo yet.\n\nShortcut:  Ctrl+Z.");
    redoButton.setTooltip ("Redo\nNothing to redo yet.\n\nShortcut:  Ctrl+Y, or Ctrl+Shift+Z.");
    menuButton.setTooltip (juce::String ("Menu\nEverything that isn't on screen: your songs, your files, settings and help.\n\n"
                                         "Songs:  New, Save, Save As, Open, and your recent ones.\n"
                                         "Export:  the song as audio, or an instrument to a file.\n"
                                         "Import:  a tracker module (.xm, .mod, .s3m, .it), a sample, or an instrument.\n")
                           + (standalone ? "Also:  Playback style, Audio settings, Command palette, Settings and Help."
                                         : "Also:  Playback style, Command palette, Settings and Help."));
    keyboardButton.setTooltip ("On-Screen Keyboard\nShows which key on your computer plays which note.\n\n"
                               "Click a key:  hear that note.\n"
                               "Keep it open:  click the pin dot -- otherwise it closes when you click away.");
    zoomButton.setTooltip ("Zoom\nScales all of " + product + ", 50% to 200%.\n\n"
                           "Click:  back to 100%.\nZoom in/out:  Ctrl+scroll anywhere, 5% a step.");
    midiChip.setTooltip (juce::String ("Drag Out MIDI\nDrag this out to save the current pattern as a MIDI file.\n\n")
                         + (standalone ? "Drop it on:  any DAW's arrangement, a folder, or the desktop.\n"
                                       : "Drop it on:  your DAW's arrangement, a folder, or the desktop.\n")
                         + "Comes across:  the notes, their velocity (how hard each one hits), and each instrument's own MIDI channel.\n"
                           "Left behind:  the effect columns, and any timing finer than one row.");
}

// The button must let go of the look before the members are destroyed, as JUCE does not allow a
// LookAndFeel to die while a component still uses it. A different look set on the button in the
// meantime is left alone.
QuorNoteChromeBar::~QuorNoteChromeBar()
{
    if (&zoomButton.getLookAndFeel() == &monoButtonLnf)
        zoomButton.setLookAndFeel (nullptr);
}

juce::String QuorNoteChromeBar::productWord()
{
    return getProductName();
}

void QuorNoteChromeBar::setStandalone (bool on)
{
    if (on == isStandalone)
        return;
    isStandalone = on;
    // A bar without a size has nothing to place yet; it is laid out when it first gets bounds.
    if (! getLocalBounds().isEmpty())
        resized();   // the title's width moves the undo and redo buttons
    repaint();
}

void QuorNoteChromeBar::setZoomPercent (int percent)
{
    const auto textOfZoom = juce::String (percent) + "%";
    if (zoomButton.getButtonText() != textOfZoom)
        zoomButton.setButtonText (textOfZoom);
}

// The names are used only when the matching flag is true. The hint does more than label the
// button: paintButton draws the muted, idle look for an empty hint, so an available step needs a
// name that is not empty.
void QuorNoteChromeBar::setUndoRedoState (bool canUndo, const juce::String& undoName, bool canRedo, const juce::String& redoName)
{
    // The warning about the host's own Ctrl+Z makes sense only inside a host, so it is empty when
    // standalone. It is added to the undo tooltip alone.
    const auto hostWarning = ::isStandalone() ? juce::String()
                                              : "Safest:  this button always undoes inside " + getProductName()
                                                    + " -- once you have clicked your DAW, its own Ctrl+Z can undo the wrong thing.\n";

    undoButton.setEnabled (canUndo);
    undoButton.setHintText (canUndo ? undoName : juce::String());
    undoButton.setTooltip ("Undo\n" + (canUndo ? "Takes back " + undoName + "." : juce::String ("Nothing to undo yet."))
                           + "\n\nShortcut:  Ctrl+Z.\n" + hostWarning);

    redoButton.setEnabled (canRedo);
    redoButton.setHintText (canRedo ? redoName : juce::String());
    redoButton.setTooltip ("Redo\n" + (canRedo ? "Puts " + redoName + " back." : juce::String ("Nothing to redo yet -- undo something first."))
                           + "\n\nShortcut:  Ctrl+Y, or Ctrl+Shift+Z.");
}

// Gives the x where the undo button starts, not just the width of the text. The wider of the two
// lines counts, plus 30 for the 14 px left margin and a 16 px gap. With a word of 70.4 and a
// subtitle of 82.6 the result is 83 + 30 = 113.
int QuorNoteChromeBar::getTitleWidth() const
{
    const auto word = isStandalone ? juce::String ("QuorStation") : juce::String ("QuorNote");
    const float w1 = glyphWidth (word, quornote::makeUiFont (displayTypeface, 16.0f));
    const float w2 = isStandalone ? 0.0f : glyphWidth ("VST EDITION", subtitleFont (monoTypeface));
    return juce::roundToInt (juce::jmax (w1, w2)) + 30;
}

//============================================================================== layout
void QuorNoteChromeBar::resized()
{
    const int w = getWidth(), h = getHeight();
    const int t = getTitleWidth();

    // The zoom button and the menu take the last 150 px and a 6 px gap, so 156 and the title come
    // off first. With w = 800 and t = 113, 531 px remain: too few for level 0 (544), enough for
    // level 1 (496). The previous index goes in so that chooseLevel can hold on to it.
    layoutIndex = chooseLevel (w - 156 - t, layoutIndex);
    layout = layoutLevels[(size_t) layoutIndex];
    compactUndoRedo = layout.compactUndoRedo;
    undoButton.setCompact (compactUndoRedo);
    redoButton.setCompact (compactUndoRedo);
    meter.setMode (layout.meterMode);

    // The buttons are 22 high, but 23 is subtracted because paint draws a 1 px line along the
    // bottom. The meter's 27 and the chip's 15 follow the same rule.
    const int y = (h - 23) / 2;
    zoomButton.setBounds (w - 150, y, 52, 22);
    menuButton.setBounds (w - 92, y, 78, 22);

    midiChip.setVisible (layout.showMidiChip);
    midiChip.setBounds (w - 218, y, 62, 22);

    // Without the MIDI chip the group begins 6 px left of the zoom button; with it, 6 px left of
    // the chip at w - 218.
    const int rightGroup = layout.showMidiChip ? 224 : 156;
    keyboardButton.setVisible (layout.showKeyboardButton);
    keyboardButton.setBounds (w - rightGroup - 24, y, 24, 22);

    // R is the left edge of what is placed so far. The meter or the volume chip ends 14 px before
    // it.
    const int R = w - rightGroup - (layout.showKeyboardButton ? 24 : 0);

    meter.setVisible (layout.meterWidth > 0);
    if (layout.meterWidth > 0)
    {
        // The level's width is a minimum; the meter grows to fill the space after the redo button.
        // In the example R is 552, so W = max(140, 552 - 258 - 113) = 181 and the meter runs from
        // 357 to 538. The 98 and 258 are the undo and redo space, 84 or 244, plus the 14 px gap.
        const int W = juce::jmax (layout.meterWidth, R - (compactUndoRedo ? 98 : 258) - t);
        meter.setBounds (R - W - 14, (h - 27) / 2, W, 26);
    }

    volChip.setVisible (layout.showVolChip);
    volChip.setBounds (R - 48, y, 34, 22);

    const int buttonWidth = compactUndoRedo ? 30 : 110;
    undoButton.setBounds (t, y, buttonWidth, 22);
    redoButton.setBounds (t + (compactUndoRedo ? 36 : 116), y, buttonWidth, 22);

    // The sensitivity chip goes left of the right-hand group as the level's nominal widths place
    // it, or is parked out of sight. A meter widened to fill the middle would start where the
    // chip goes: the chip takes that place and the meter starts 12 px after it, never under it.
    const int G = layout.meterWidth > 0       ? R - layout.meterWidth - 14
                : layout.showVolChip          ? R - 48
                : layout.showKeyboardButton   ? R
                : layout.showMidiChip         ? w - 218
                                              : w - 156;
    const int sensY = (h - 15) / 2;
    // The chip needs 40 px left of the group and must not reach into the undo and redo space. In
    // the example G is 398, and 358 is not below 357, so it just fits; at w = 798 it would be
    // parked. It stays visible as a component, only outside the bar.
    if (G - 40 < t + (compactUndoRedo ? 84 : 244))
    {
        sensChip.setBounds (-1000, sensY, 28, 14);
        return;
    }

    const bool meterWidened = layout.meterWidth > 0 && meter.getWidth() > layout.meterWidth;
    const int chipX = meterWidened ? meter.getX() : G - 40;
    sensChip.setBounds (chipX, sensY, 28, 14);
    // Moving the left edge keeps the right edge in place. The room test above already left 40 px
    // to spare, so the meter never falls below its level's width: here it shrinks from 181 to 141,
    // against a minimum of 140.
    if (meterWidened)
        meter.setBounds (meter.getBounds().withLeft (chipX + 40));
}

//============================================================================== painting
void QuorNoteChromeBar::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    g.fillAll (findColour (cid::surface));
    g.setColour (findColour (cid::outline));
    g.fillRect (0, h - 1, w, 1);

    // Takes the margin and gap off again, leaving the width of the wider text line, in which both
    // lines are centred.
    const int block = getTitleWidth() - 30;
    // Title and subtitle are centred as a block of 29 px; standalone has no subtitle, so 11 px are
    // given back and the word is centred alone. At h = 40 the word starts at 5 or at 11. A bar too
    // low for the block starts it at 0 instead of above the edge.
    const int y = juce::jmax (0, (h - 29 + (isStandalone ? 11 : 0)) / 2);
    const auto word = isStandalone ? juce::String ("QuorStation") : juce::String ("QuorNote");
    const auto font = quornote::makeUiFont (displayTypeface, 16.0f);

    // "Quor" in the text colour, the rest in the accent, the whole word centred in the block.
    juce::AttributedString title;
    title.append (word.substring (0, 4), font, findColour (cid::text));
    title.append (word.substring (4), font, findColour (cid::accent));
    title.setJustification (juce::Justification::centredTop);
    title.setWordWrap (juce::AttributedString::none);
    title.draw (g, juce::Rectangle<float> (14.0f, (float) y, (float) block, 17.0f));

    if (! isStandalone)
    {
        g.setColour (findColour (cid::textDim));
        g.setFont (subtitleFont (monoTypeface));
        g.drawText ("VST EDITION", juce::Rectangle<int> (14, y + 18, block, 10), juce::Justification::centred, false);
    }
}

QuorNoteChromeBar::UndoRedoButton::UndoRedoButton (QuorNoteChromeBar& bar, bool redo)
    : juce::Button (redo ? "Redo" : "Undo"), owner (bar), isRedo (redo)
{
}

void QuorNoteChromeBar::UndoRedoButton::setHintText (const juce::String& hint)
{
    if (hint == label)
        return;
    label = hint;
    repaint();
}

void QuorNoteChromeBar::UndoRedoButton::setCompact (bool on)
{
    if (on == compact)
        return;
    compact = on;
    repaint();
}

// The colours follow the label, not the enabled flag: an empty label wins over pressed, and
// pressed wins over hovered. At rest undo has the accent tint while redo stays neutral.
void QuorNoteChromeBar::UndoRedoButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto textColour = findColour (cid::text);
    const auto accentColour = findColour (cid::accent);
    juce::Colour fill, border, ink;
    if (label.isEmpty())
    {
        fill = quornote::atAlphaByte (textColour, 4);
        border = quornote::atAlphaByte (findColour (cid::outline), 128);
        ink = quornote::atAlphaByte (findColour (cid::textDim), 140);
    }
    else if (down)
    {
        fill = quornote::atAlphaByte (accentColour, 71);
        border = quornote::atAlphaByte (accentColour, 217);
        ink = textColour;
    }
    else if (highlighted)
    {
        fill = quornote::atAlphaByte (accentColour, 41);
        border = quornote::atAlphaByte (accentColour, 153);
        ink = quornote::lightenTowardsWhite (textColour, 0.87f);
    }
    else if (! isRedo)
    {
        fill = quornote::atAlphaByte (accentColour, 31);
        border = quornote::atAlphaByte (accentColour, 122);
        ink = textColour;
    }
    else
    {
        fill = quornote::atAlphaByte (textColour, 8);
        border = findColour (cid::outline);
        ink = textColour;
    }

    // Pulling the box in by half a pixel lets the 1 px outline cover whole pixels instead of
    // blurring across two.
    const auto box = getLocalBounds().toFloat().reduced (0.5f);
    g.setColour (fill);
    g.fillRoundedRectangle (box, 4.0f);
    g.setColour (border);
    g.drawRoundedRectangle (box, 4.0f, 1.0f);

    // A hooked arrow: a half turn over the top, its head at the left end for undo.
    const float h = (float) getHeight();
    // The arrow is drawn in a 14 px square, centred in the compact button (x = 8 at a width of 30)
    // and fixed at the left when a text follows.
    const float ix = compact ? ((float) getWidth() - 14.0f) * 0.5f : 9.5f;
    const float iy = (h - 14.0f) * 0.5f;
    juce::Path arrow;
    arrow.startNewSubPath (ix + 2.5f, iy + 6.0f);
    arrow.lineTo (ix + 8.5f, iy + 6.0f);
    arrow.cubicTo (ix + 14.0f, iy + 6.0f, ix + 14.0f, iy + 12.5f, ix + 8.5f, iy + 12.5f);
    arrow.lineTo (ix + 5.0f, iy + 12.5f);
    arrow.startNewSubPath (ix + 5.5f, iy + 3.0f);
    arrow.lineTo (ix + 2.5f, iy + 6.0f);
    arrow.lineTo (ix + 5.5f, iy + 9.0f);
    // Redo is the same arrow mirrored about the middle of its square, so the tip at ix + 2.5 lands
    // at ix + 11.5.
    if (isRedo)
        arrow.applyTransform (juce::AffineTransform::scale (-1.0f, 1.0f, ix + 7.0f, iy + 7.0f));
    g.setColour (ink);
    g.strokePath (arrow, juce::PathStrokeType (1.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    if (! compact)
    {
        g.setFont (quornote::makeUiFont (owner.monoTypeface, 11.5f));
        // The text starts at 30, past the arrow, and keeps 5 px free at the right; a name too long
        // for that is cut with an ellipsis.
        g.drawText (label.isEmpty() ? juce::String ("-") : label,
                    juce::Rectangle<int> (30, 0, juce::jmax (0, getWidth() - 35), getHeight()),
                    juce::Justification::centredLeft, true);
    }
}

void QuorNoteChromeBar::MenuButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    if (highlighted || down)
    {
        g.setColour (findColour (cid::panel).withAlpha (down ? 0.55f : 0.38f));
        g.fillRoundedRectangle (1.0f, 1.0f, w - 2.0f, h - 2.0f, 6.0f);
    }

    const bool lit = highlighted || down;
    const auto ink = findColour (lit ? cid::text : cid::textDim).withAlpha (lit ? 0.95f : 0.8f);
    g.setColour (ink);

    // The outer two bars lie half a gap above and below the middle. At a height of 22 the gap is
    // 13, so they sit 6.5 px away; in a lower button the gap shrinks with the height.
    const float gap = juce::jmin (h - 9.0f, 13.0f);
    const float length = 1.05f * gap;
    for (int i = -1; i <= 1; ++i)
        g.fillRect (juce::Rectangle<float> (8.0f, h * 0.5f + (float) i * gap * 0.5f - 0.7f, length, 1.4f));

    const float textX = 8.0f + length + 8.0f;
    g.setFont (quornote::makeUiFont (owner.monoTypeface, 12.0f));
    // The word gets the space between the bars and the chevron, which starts at w - 14. The width
    // is held at 0 so that a very narrow button does not produce a negative one.
    g.drawText ("Menu", juce::Rectangle<float> (textX, 0.0f, juce::jmax (0.0f, w - 14.0f - textX), h),
                juce::Justification::centredLeft, false);

    juce::Path chevron;
    const float cx = w - 14.0f, cy = h * 0.5f - 1.75f;
    chevron.startNewSubPath (cx, cy);
    chevron.lineTo (cx + 3.0f, cy + 3.5f);
    chevron.lineTo (cx + 6.0f, cy);
    g.setColour (ink.withMultipliedAlpha (0.9f));
    g.strokePath (chevron, juce::PathStrokeType (1.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void QuorNoteChromeBar::KeyboardButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    // The drawing scales with the shorter side: a 24 by 22 button gives a keyboard of about 14.5
    // by 11, centred.
    const float e = (float) juce::jmin (getWidth(), getHeight());
    const auto keys = juce::Rectangle<float> (0.66f * e, 0.5f * e).withCentre (getLocalBounds().toFloat().getCentre());
    const bool shown = getToggleState();

    const float fillAlpha = shown ? 1.0f : (down ? 1.0f : (highlighted ? 0.95f : 0.8f));
    g.setColour (findColour (cid::text).withAlpha (fillAlpha));
    g.fillRoundedRectangle (keys, 1.5f);

    const auto dark = findColour (cid::background);
    const float step = keys.getWidth() / 4.0f;
    g.setColour (dark.withAlpha (0.8f));
    for (int i = 1; i < 4; ++i)
        g.fillRect (juce::Rectangle<float> (keys.getX() + step * (float) i - 0.5f, keys.getY(), 1.0f, keys.getHeight()));
    g.setColour (dark);
    // Black keys straddle the first two of the three dividing lines; the third is left bare.
    for (int i : { 1, 2 })
        g.fillRect (juce::Rectangle<float> (keys.getX() + step * (float) i - step * 0.3f, keys.getY(), step * 0.6f,
                                            keys.getHeight() * 0.58f));

    // The toggle state is what marks the keyboard as shown: a thicker amber outline instead of the
    // dim one.
    g.setColour (shown ? amber : findColour (cid::textDim).withAlpha (0.85f));
    g.drawRoundedRectangle (keys, 1.5f, shown ? 1.6f : 1.0f);
}

//============================================================================== MIDI chip
bool QuorNoteChromeBar::MidiDragChip::canDragPath (const juce::String& path)
{
    // A path that is not absolute names no file the drag could hand over.
    return path.isNotEmpty() && juce::File::isAbsolutePath (path) && juce::File (path).existsAsFile();
}

void QuorNoteChromeBar::MidiDragChip::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void QuorNoteChromeBar::MidiDragChip::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void QuorNoteChromeBar::MidiDragChip::mouseDrag (const juce::MouseEvent& e)
{
    // One drag at a time, and only after the mouse has clearly moved: a distance of 3.4 rounds to
    // 3 and is ignored, 3.6 rounds to 4 and starts the drag.
    if (dragging || juce::roundToInt (e.getDistanceFromDragStart()) <= 3)
        return;

    dragging = true;
    // The file is asked for only once a drag really begins, so a plain click does not request one.
    // Without a provider the path is empty and canDragPath turns it down.
    const auto path = owner.getMidiDragFile ? owner.getMidiDragFile() : juce::String();

    // The framework's external drag returns at once here and reports its end later, so the chip
    // stays `dragging` until then and tells the owner from the drag's own callback.
    juce::Component::SafePointer<MidiDragChip> safeThis (this);
    // The chip may be deleted before the drag ends, so the callback holds a safe pointer and does
    // nothing once the chip is gone.
    auto finished = [safeThis]
    {
        if (safeThis == nullptr)
            return;
        // Cleared before the owner is told, so the chip is ready for another drag when the owner's
        // callback runs.
        safeThis->dragging = false;
        if (safeThis->owner.onMidiDragFinished)
            safeThis->owner.onMidiDragFinished();
    };

    bool started = false;
    if (canDragPath (path))
    {
        const auto files = juce::StringArray (path);
        // A startExternalDrag that has been set takes the place of JUCE's own drag. It has to keep
        // the same contract: return true when a drag began and call finished at its end. The false
        // passed to JUCE says the files may not be moved, only copied.
        started = startExternalDrag ? startExternalDrag (files, this, finished)
                                    : juce::DragAndDropContainer::performExternalDragDropOfFiles (files, false, this, finished);
    }
    // No drag began, so nobody else will call finished. Without this call the dragging flag would
    // stay set and block later drags, and the owner would not hear that the attempt is over.
    if (! started)
        finished();
}

void QuorNoteChromeBar::MidiDragChip::paint (juce::Graphics& g)
{
    const auto box = getLocalBounds().toFloat().reduced (0.5f);
    g.setColour (midiGreen.withAlpha (hovered ? 0.22f : 0.12f));
    g.fillRoundedRectangle (box, 4.0f);
    g.setColour (midiGreen.withAlpha (hovered ? 0.9f : 0.5f));
    g.drawRoundedRectangle (box, 4.0f, 1.0f);

    // Three notes of a piano roll, lightened toward white.
    const float k = hovered ? 1.0f / 1.4f : 1.0f / 1.12f;
    g.setColour (quornote::lightenTowardsWhite (midiGreen, k));
    const float cy = (float) getHeight() * 0.5f;
    // The three bars are 2.2 high at 4 px steps, reaching from 5.1 above the middle to 5.1 below
    // it, so the group stays centred at other heights.
    g.fillRoundedRectangle (7.5f, cy - 5.1f, 7.0f, 2.2f, 1.0f);
    g.fillRoundedRectangle (10.5f, cy - 1.1f, 8.0f, 2.2f, 1.0f);
    g.fillRoundedRectangle (8.5f, cy + 2.9f, 5.5f, 2.2f, 1.0f);

    g.setColour (findColour (cid::text).withAlpha (hovered ? 1.0f : 0.85f));
    g.setFont (quornote::makeUiFont (owner.monoTypeface, 11.0f));
    g.drawText ("MIDI", juce::Rectangle<int> (26, 0, juce::jmax (0, getWidth() - 26), getHeight()),
                juce::Justification::centredLeft, false);
}
