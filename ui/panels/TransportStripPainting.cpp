// How the transport strip draws its controls. The strip fills no background: the TRANSPORT
// card shows through.
#include "QuorNoteTransportStrip.h"

#include "ui/look/ColourTheme.h"

namespace quornote
{
namespace
{
// The fixed colours below are ARGB and don't change with the look; the background and the two text
// colours are fetched through findColour instead, so those follow the theme. Gold marks a lit
// label and skyBlue an unlit one, while green belongs to capture and red to record.
const juce::Colour gold (0xffe9bd70);
const juce::Colour skyBlue (0xff80bceb);
const juce::Colour blue (0xff5aa9e6);
const juce::Colour lightBlue (0xff84bfec);
const juce::Colour red (0xffe0484d);
const juce::Colour green (0xff5fb463);
const juce::Colour lightGreen (0xff88c78b);
// The same blue as above with its own alpha of 0x38, about 22 percent, so it can go straight to
// setColour without withAlpha.
const juce::Colour idleOutline (0x385aa9e6);

/** The fill of a control at rest: the background a shade brighter, half see-through. */
juce::Colour idleFill (const juce::Component& c)
{
    // withAlpha has a byte overload (0 to 255) and a float overload (0 to 1). The cast picks the
    // byte one; a plain int would be ambiguous between the two and wouldn't compile.
    return c.findColour (QuorColourId::background).brighter (0.04f).withAlpha ((juce::uint8) 0x8c);
}

// Draws an open V pointing down. The arms start 0.375 of halfWidth above cy and the tip lies
// 0.5625 below it, so with halfWidth 5 the shape runs from 1.875 px above to about 2.8 px below
// the given centre.
void strokeChevron (juce::Graphics& g, float cx, float cy, float halfWidth, float thickness)
{
    juce::Path p;
    p.startNewSubPath (cx - halfWidth, cy - halfWidth * 0.375f);
    p.lineTo (cx, cy + halfWidth * 0.5625f);
    p.lineTo (cx + halfWidth, cy - halfWidth * 0.375f);
    g.strokePath (p, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
} // namespace

// Falls back to JUCE's default font at the same size while no medium typeface is set. The two
// differ in glyph widths, so the painters measure their text with the font returned here instead
// of relying on stored widths.
juce::Font QuorNoteTransportStrip::labelFont() const
{
    return fonts.medium != nullptr ? makeUiFont (fonts.medium, 11.0f) : juce::Font (11.0f);
}

// The same fallback as labelFont, for the secondary text that paintChipLabel sets beside a main
// label.
juce::Font QuorNoteTransportStrip::smallFont() const
{
    return fonts.regular != nullptr ? makeUiFont (fonts.regular, 9.0f) : juce::Font (9.0f);
}

// The short wording for the chip, where "Patt" saves room; loopLabel gives the full word for the
// menu and the tooltip. Mode 2 wraps the range text, so "2-5" becomes "[2-5]", and a mode without
// a case reads "Off".
juce::String QuorNoteTransportStrip::loopChipLabel() const
{
    switch (loopMode)
    {
        case 1:  return "Song";
        case 2:  return "[" + loopRangeText + "]";
        case 3:  return "Patt";
        default: return "Off";
    }
}

juce::String QuorNoteTransportStrip::captureCountText() const
{
    // A negative count is treated like zero, and the narrow layout gets no text because
    // paintCapture draws only the bars there.
    if (! captureEnabled || captureTakeCount <= 0 || layoutMode == 2)
        return {};
    // The two escaped bytes are the UTF-8 form of the middle dot. They go through fromUTF8 because
    // a plain char literal given to juce::String is expected to be ASCII. One take reads "· 1
    // take", three read "· 3 takes".
    return juce::String::fromUTF8 ("\xc2\xb7 ") + juce::String (captureTakeCount)
           + (captureTakeCount == 1 ? " take" : " takes");
}

// The common shell of the position, loop, More, tempo and TAP chips. Active is tested before
// hovered, so a lit chip keeps its fill under the mouse, and both states share the bright outline.
void QuorNoteTransportStrip::paintChip (juce::Graphics& g, juce::Rectangle<int> area, bool hovered, bool active) const
{
    const auto r = area.toFloat();
    if (active)
        g.setColour (amber.withAlpha ((juce::uint8) 0x29));
    else if (hovered)
        g.setColour (amber.withAlpha ((juce::uint8) 0x2e));
    else
        g.setColour (idleFill (*this));
    g.fillRoundedRectangle (r, 3.0f);

    g.setColour (active || hovered ? amber.withAlpha ((juce::uint8) 0xd9) : idleOutline);
    // Pulling the rectangle in by half a pixel puts the 1 px stroke wholly inside the chip. Drawn
    // on the edge itself, half of the line would fall outside and blur over two pixel rows.
    g.drawRoundedRectangle (r.reduced (0.5f), 3.0f, 1.0f);
}

// Centres the main text and the optional small text as one block. With a main width of 40 and a
// small width of 20 the block is 40 + 4 + 20 = 64, so in a chip 100 px wide it starts 18 px from
// the left edge.
void QuorNoteTransportStrip::paintChipLabel (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& main,
                                             const juce::String& small, bool lit) const
{
    const auto big = labelFont();
    const auto little = smallFont();
    const float mainWidth = big.getStringWidthFloat (main);
    const float smallWidth = small.isNotEmpty() ? little.getStringWidthFloat (small) : 0.0f;
    // The 4 px gap counts only when there is small text; otherwise a lone main label would sit 2
    // px left of centre.
    const float total = mainWidth + (small.isNotEmpty() ? 4.0f + smallWidth : 0.0f);
    const float x = (float) area.getX() + ((float) area.getWidth() - total) * 0.5f;

    g.saveState();
    // Text wider than the chip makes x fall left of it, and the clip then trims both ends evenly
    // instead of letting the label run over its neighbours. The saved state is restored at the end
    // so that the clip doesn't reach the next painter.
    g.reduceClipRegion (area);
    g.setFont (big);
    g.setColour (lit ? gold : skyBlue);
    // The extra pixel of width keeps rounding in the measured width from costing the last glyph.
    g.drawText (main, juce::Rectangle<float> (x, (float) area.getY(), mainWidth + 1.0f, (float) area.getHeight()),
                juce::Justification::centredLeft, false);

    if (small.isNotEmpty())
    {
        g.setFont (little);
        g.setColour (findColour (QuorColourId::textDim).withAlpha ((juce::uint8) 0xbf));
        // The box is 1 px taller than the chip, which moves the vertically centred small text down
        // by half a pixel against the main text.
        g.drawText (small, juce::Rectangle<float> (x + mainWidth + 4.0f, (float) area.getY(), smallWidth + 1.0f,
                                                   (float) area.getHeight() + 1.0f),
                    juce::Justification::centredLeft, false);
    }
    g.restoreState();
}

// Draws from the stored rectangles and display state and changes neither. Each control is skipped
// when its rectangle is empty, which is how a layout leaves one out. The painters choose their own
// colours before drawing, so none depends on what the previous one left in the Graphics context.
void QuorNoteTransportStrip::paint (juce::Graphics& g)
{
    paintPlay (g);
    paintRecord (g);
    paintRecordOptions (g);
    paintCapture (g);
    paintSpaceSwitch (g);
    paintMetronome (g);
    paintFollow (g);

    if (! positionRect.isEmpty())
    {
        // Hover is passed as false because the position field has no entry in
        // TransportStripControl; it lights up only while playing. In the narrow layout the elapsed
        // time is replaced by an empty string, so the position is centred alone.
        paintChip (g, positionRect, false, playing);
        paintChipLabel (g, positionRect, positionText, layoutMode == 2 ? juce::String() : elapsedText, playing);
    }

    paintLoop (g);
    paintMore (g);

    // The drawn value is left out while the tempo is being edited, so that the old number doesn't
    // show along with the one being typed.
    if (! tempoItem.bounds.isEmpty() && editItem != &tempoItem)
    {
        // Without the standalone flag the field can't be edited, so it must not light up under the
        // mouse as if it could.
        const bool hovered = tempoItem.editable && hoveredItem == &tempoItem;
        paintChip (g, tempoItem.bounds, hovered, false);
        paintChipLabel (g, tempoItem.bounds, formatValue (tempoItem.value, tempoItem.integerOnly), tempoItem.unit, hovered);
    }

    paintTap (g);
}

// Shows the stop square while playing and the play triangle otherwise. Playing outranks hover in
// the fill, and the outline ignores hover altogether, which is why this doesn't use paintChip.
void QuorNoteTransportStrip::paintPlay (juce::Graphics& g) const
{
    if (playRect.isEmpty())
        return;

    const auto r = playRect.toFloat();
    const bool hovered = hoveredControl == TransportStripControl::play;

    if (playing)
        g.setColour (amber.withAlpha ((juce::uint8) 0x29));
    else if (hovered)
        g.setColour (amber.withAlpha ((juce::uint8) 0x1a));
    else
        g.setColour (idleFill (*this));
    g.fillRoundedRectangle (r, 3.0f);
    g.setColour (playing ? amber.withAlpha ((juce::uint8) 0xd9) : idleOutline);
    g.drawRoundedRectangle (r.reduced (0.5f), 3.0f, 1.0f);

    if (playing)
    {
        g.setColour (amber);
        // The insets are fractions of the button, taken from both sides, so 36 percent of the
        // width and 40 percent of the height remain. A 30 x 24 button gets a stop mark of 10.8 x
        // 9.6 px.
        g.fillRoundedRectangle (r.reduced (r.getWidth() * 0.32f, r.getHeight() * 0.30f), 1.5f);
    }
    else
    {
        juce::Path triangle;
        triangle.addTriangle (r.getX() + 0.3f * r.getWidth(), r.getY() + 0.26f * r.getHeight(),
                              r.getX() + 0.3f * r.getWidth(), r.getY() + 0.74f * r.getHeight(),
                              r.getX() + 0.7f * r.getWidth(), r.getY() + 0.5f * r.getHeight());
        g.setColour (hovered ? lightBlue : blue);
        g.fillPath (triangle);
    }
}

// Tells four states apart: idle, hovered, armed and recording. The fill, outline and dot test them
// in the same order, strongest first, so a new state has to be added to all three.
void QuorNoteTransportStrip::paintRecord (juce::Graphics& g) const
{
    if (recordRect.isEmpty())
        return;

    const auto r = recordRect.toFloat();
    const bool hovered = hoveredControl == TransportStripControl::record;
    // Armed alone means waiting for playback; only both flags together count as recording. The
    // record tooltip splits its texts by the same two flags.
    const bool recording = recordArmed && playing;

    if (recording)
        g.setColour (red.withAlpha ((juce::uint8) 0x33));
    else if (recordArmed)
        g.setColour (red.withAlpha ((juce::uint8) 0x1f));
    else if (hovered)
        g.setColour (red.withAlpha ((juce::uint8) 0x14));
    else
        g.setColour (idleFill (*this));
    g.fillRoundedRectangle (r, 3.0f);

    if (recording)
    {
        // A halo in the same red. Half a pixel of expansion plus half of the 1.5 px stroke takes
        // it 1.25 px beyond recordRect, so its painted area is a little larger than the button's
        // own rectangle.
        g.setColour (juce::Colour (0x33e0484d));
        g.drawRoundedRectangle (r.expanded (0.5f), 3.5f, 1.5f);
    }

    if (recording)
        g.setColour (red.withAlpha (0.95f));
    else if (recordArmed)
        g.setColour (red.withAlpha (0.7f));
    else
        g.setColour (hovered ? red.withAlpha ((juce::uint8) 0x80) : idleOutline);
    g.drawRoundedRectangle (r.reduced (0.5f), 3.0f, 1.0f);

    // Taking the shorter side keeps the dot round and inside the button whatever its proportions:
    // at 24 px it is about 8.2 px across.
    const float d = 0.34f * juce::jmin (r.getWidth(), r.getHeight());
    const auto dot = juce::Rectangle<float> (d, d).withCentre (r.getCentre());
    if (recording)
    {
        g.setColour (red);
        g.fillEllipse (dot);
    }
    else
    {
        // Armed and idle both get a hollow ring and differ in strength; the filled dot is kept for
        // recording, so that state can be told by shape as well as colour.
        g.setColour (recordArmed ? red : red.withAlpha ((juce::uint8) (hovered ? 0xd9 : 0x8c)));
        g.drawEllipse (dot, 1.6f);
    }
}

// Only a chevron without a chip behind it. Its colour follows the armed state, so it reads as part
// of the record button.
void QuorNoteTransportStrip::paintRecordOptions (juce::Graphics& g) const
{
    if (recordOptionsRect.isEmpty())
        return;

    const auto r = recordOptionsRect.toFloat();
    const bool hovered = hoveredControl == TransportStripControl::recordOptions;

    if (recordArmed)
        g.setColour (red.withAlpha (hovered ? 0.95f : 0.7f));
    else
        g.setColour (blue.withAlpha ((juce::uint8) (hovered ? 0xd9 : 0x73)));
    // The chevron takes 44 percent of the width on each side up to 5 px: a 10 px wide rectangle
    // gives 4.4, and from about 11.4 px on the size stays fixed.
    strokeChevron (g, r.getCentreX(), r.getCentreY(), juce::jmin (5.0f, 0.44f * r.getWidth()), 1.4f);

    // A small square in the upper right corner shows that recording is set to Mono or to a
    // quantize grid, without opening the menu. A quantize of 1 or less means off, and the note
    // release choice doesn't affect the mark.
    if (! recordPoly || recordQuantize > 1)
    {
        g.setColour (amber.withAlpha (hovered ? 0.95f : 0.75f));
        g.fillRect (r.getRight() - 4.0f, r.getY() + 2.0f, 3.0f, 3.0f);
    }
}

// Draws the chip and its caret as one control: a shared frame, four level bars, the label with the
// take count, and a divider before the caret. The bars and frame appear in every layout, while the
// text is left out in the narrow one.
void QuorNoteTransportStrip::paintCapture (juce::Graphics& g) const
{
    if (captureRect.getWidth() <= 0 || captureRect.getHeight() <= 0)
        return;

    const auto r = captureRect.toFloat();
    // The pointer over either part brightens the whole frame; menuHovered further down singles out
    // the caret.
    const bool over = hoveredControl == TransportStripControl::capture || hoveredControl == TransportStripControl::captureMenu;
    const bool on = captureEnabled;
    // An open take counts only while capture is enabled, so a leftover captureTakeOpen can't make
    // a switched-off chip look live.
    const bool open = on && captureTakeOpen;

    if (open)
        g.setColour (green.withAlpha ((juce::uint8) 0x38));
    else if (on)
        g.setColour (green.withAlpha (over ? 0.16f : 0.11f));
    else
        g.setColour (idleFill (*this));
    g.fillRoundedRectangle (r, 3.0f);

    if (open)
    {
        g.setColour (lightGreen.withAlpha ((juce::uint8) 0xf2));
        g.drawRoundedRectangle (r.reduced (0.7f), 3.0f, 1.4f);
        // The dot never drops below 55 percent opacity, so an open take stays visible in silence.
        // A level of 0.5 gives 0.55 + 0.225 = 0.775, and the limit holds the result in range even
        // for a level outside 0 to 1.
        g.setColour (juce::Colour (0xff8cc98f).withAlpha (juce::jlimit (0.55f, 1.0f, 0.55f + 0.45f * captureLevel)));
        g.fillEllipse (r.getX() + 3.5f, r.getY() + 3.5f, 4.0f, 4.0f);
    }
    else
    {
        g.setColour (on ? juce::Colour (0x8c5fb463) : idleOutline);
        g.drawRoundedRectangle (r.reduced (0.5f), 3.0f, 1.0f);
    }

    // Level bars standing on a line 5 px below the chip's middle.
    const float level = on ? captureLevel : 0.0f;
    const float baseLine = r.getCentreY() + 5.0f;
    // Uneven resting heights, so the bars still read as a meter at level 0. With capture off the
    // level is forced to 0 above, whatever captureLevel last held.
    const float rests[] = { 4.0f, 7.0f, 4.5f, 6.0f };
    g.setColour (on ? green.brighter (0.5f * level) : findColour (QuorColourId::textDim).withAlpha ((juce::uint8) 0x99));
    for (int i = 0; i < 4; ++i)
    {
        // Each bar grows from its resting height towards a common 11 px. At level 0.5 the four are
        // 7.5, 9, 7.75 and 8.5 px high, and at level 1 they are all 11.
        const float height = rests[i] + (11.0f - rests[i]) * level;
        g.fillRect (r.getX() + 7.0f + 3.0f * (float) i, baseLine - height, 2.0f, height);
    }

    const auto menu = captureMenuRect.toFloat();
    if (layoutMode != 2)
    {
        const auto font = labelFont();
        g.setFont (font);
        g.setColour (on ? lightGreen : findColour (QuorColourId::textDim));
        // The last bar ends 18 px from the chip's left edge (7 + 3 * 3 + 2), which leaves 5 px
        // before the label.
        const float capX = r.getX() + 23.0f;
        const float capWidth = font.getStringWidthFloat ("CAP");
        g.drawText ("CAP", juce::Rectangle<float> (capX, r.getY(), capWidth + 1.0f, r.getHeight()),
                    juce::Justification::centredLeft, false);

        const float countX = capX + capWidth + 5.0f;
        // The count must end 6 px before the caret. If the label already reaches that limit, the
        // count is dropped, since the clip width would be zero or negative.
        const float limit = menu.getX() - 6.0f;
        const auto text = captureCountText();
        if (text.isNotEmpty() && countX < limit)
        {
            g.saveState();
            g.reduceClipRegion (juce::Rectangle<float> (countX, r.getY(), limit - countX, r.getHeight()).toNearestInt());
            g.setColour (green.withAlpha (0.55f));
            // The text box runs 40 px past the clip on purpose. drawText leaves out whole glyphs
            // that don't fit its box, so a box as narrow as the clip would lose letters where this
            // one shows them cut at the edge.
            g.drawText (text, juce::Rectangle<float> (countX, r.getY(), limit - countX + 40.0f, r.getHeight()),
                        juce::Justification::centredLeft, false);
            g.restoreState();
        }
    }

    if (menu.getWidth() > 0.0f)
    {
        g.setColour ((on ? green : blue).withAlpha ((juce::uint8) 0x38));
        // The divider takes its x from the caret's rectangle but its height from the chip's, 3 px
        // short at both ends, so it stays clear of the frame.
        g.fillRect (menu.getX(), r.getY() + 3.0f, 1.0f, r.getHeight() - 6.0f);

        const bool menuHovered = hoveredControl == TransportStripControl::captureMenu;
        g.setColour (on ? green.withAlpha (menuHovered ? 0.95f : 0.7f) : blue.withAlpha (menuHovered ? 0.85f : 0.45f));
        juce::Path chevron;
        const float cx = menu.getCentreX(), cy = menu.getCentreY();
        // The same proportions as strokeChevron with a half width of 3.2, since 3.2 * 0.375 = 1.2
        // and 3.2 * 0.5625 = 1.8.
        chevron.startNewSubPath (cx - 3.2f, cy - 1.2f);
        chevron.lineTo (cx, cy + 1.8f);
        chevron.lineTo (cx + 3.2f, cy - 1.2f);
        g.strokePath (chevron, juce::PathStrokeType (1.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
}

// Draws one frame with two halves, where half 0 stands for the pattern mode and half 1 for the
// cursor mode. The half's index is compared directly with spaceMode and hoveredSpaceHalf, so those
// values must keep this numbering.
void QuorNoteTransportStrip::paintSpaceSwitch (juce::Graphics& g) const
{
    const auto& s = spaceSwitchRect;
    if (s.getWidth() <= 0 || s.getHeight() <= 0)
        return;

    const auto r = s.toFloat();
    g.setColour (idleFill (*this));
    g.fillRoundedRectangle (r, 3.0f);
    g.setColour (idleOutline);
    g.drawRoundedRectangle (r.reduced (0.5f), 3.0f, 1.0f);

    // Integer division gives the odd pixel to the right half: a width of 45 splits into 22 and 23.
    // The right half is cut from the same number, so the two meet without a gap or an overlap.
    const int leftWidth = s.getWidth() / 2;
    const juce::Rectangle<int> halves[2] = { s.withWidth (leftWidth), s.withTrimmedLeft (leftWidth) };

    for (int half = 0; half < 2; ++half)
    {
        const auto h = halves[half].toFloat();
        // The chosen half is tested first and so keeps its stronger tint under the mouse. A
        // hoveredSpaceHalf of -1 matches neither half.
        if (half == spaceMode)
        {
            g.setColour (amber.withAlpha (0.16f));
            g.fillRoundedRectangle (h.reduced (1.5f), 2.0f);
        }
        else if (half == hoveredSpaceHalf)
        {
            g.setColour (amber.withAlpha (0.09f));
            g.fillRoundedRectangle (h.reduced (1.5f), 2.0f);
        }
    }

    g.setColour (juce::Colour (0x2e5aa9e6));
    g.fillRect ((float) (s.getX() + leftWidth), r.getY() + 3.0f, 1.0f, r.getHeight() - 6.0f);

    // A second pass, so that both glyphs lie above the tints and the divider.
    for (int half = 0; half < 2; ++half)
    {
        const auto h = halves[half].toFloat();
        // Half the glyph's extent: a half whose shorter side is 20 px gives 6, and the square for
        // the pattern mode is then 12 px across.
        const float size = 0.3f * juce::jmin (h.getWidth(), h.getHeight());
        const float cx = h.getCentreX(), cy = h.getCentreY();

        if (half == spaceMode)
            g.setColour (amber);
        else if (half == hoveredSpaceHalf)
            g.setColour (findColour (QuorColourId::text));
        else
            g.setColour (findColour (QuorColourId::textDim));

        if (half == 0)
        {
            g.drawRoundedRectangle (juce::Rectangle<float> (2.0f * size, 2.0f * size).withCentre ({ cx, cy }), 1.5f, 1.2f);
        }
        else
        {
            juce::Path arrow;
            // The cursor glyph is a triangle pointing down at a bar. Its tip ends 0.15 of size
            // below the centre and the bar starts at 0.55, which keeps them visibly apart.
            arrow.addTriangle (cx - 0.75f * size, cy - size, cx + 0.75f * size, cy - size, cx, cy + 0.15f * size);
            g.fillPath (arrow);
            g.fillRect (cx - size, cy + 0.55f * size, 2.0f * size, 1.6f);
        }
    }
}

// Has to be called before the glyph is drawn, since paintMetronome and paintFollow set no colour
// of their own. When the toggle is off nothing is filled, and hover shows only in the brighter
// glyph.
void QuorNoteTransportStrip::paintToggleBackdrop (juce::Graphics& g, juce::Rectangle<float> r, bool on, bool hovered) const
{
    if (on)
    {
        g.setColour (amber.withAlpha ((juce::uint8) 0x2e));
        g.fillRoundedRectangle (r, 4.0f);
    }
    // The glyph's colour.
    g.setColour (on ? amber : findColour (hovered ? QuorColourId::text : QuorColourId::textDim));
}

void QuorNoteTransportStrip::paintMetronome (juce::Graphics& g) const
{
    if (metronomeRect.isEmpty())
        return;

    const auto r = metronomeRect.toFloat();
    paintToggleBackdrop (g, r, metronomeOn, hoveredControl == TransportStripControl::metronome);

    // A tapering body with a pendulum arm and its bob.
    const float s = juce::jmin (r.getWidth(), r.getHeight());
    const float cx = r.getCentreX(), cy = r.getCentreY();
    // The body's measures are fractions of s, so the glyph scales with the button. At s = 20 it
    // runs from 7.2 px above the centre to 6.8 px below.
    const float top = cy - 0.36f * s, bottom = cy + 0.34f * s;
    juce::Path body;
    body.startNewSubPath (cx - 0.11f * s, top);
    body.lineTo (cx + 0.11f * s, top);
    body.lineTo (cx + 0.28f * s, bottom);
    body.lineTo (cx - 0.28f * s, bottom);
    body.closeSubPath();
    g.strokePath (body, juce::PathStrokeType (1.2f, juce::PathStrokeType::curved));

    // The arm leans right from a pivot just above the base to a tip near the top edge. At s = 20
    // it goes from 4 px below the centre to 6.8 px above it and 4.4 px to the right.
    const juce::Point<float> pivot (cx, bottom - 0.14f * s), tip (cx + 0.22f * s, top + 0.02f * s);
    g.drawLine ({ pivot, tip }, 1.2f);
    // Places the bob 55 percent of the way up the arm by interpolation, so it stays on the line if
    // either end is moved.
    const auto bob = pivot + (tip - pivot) * 0.55f;
    g.fillEllipse (juce::Rectangle<float> (3.2f, 3.2f).withCentre (bob));
}

void QuorNoteTransportStrip::paintFollow (juce::Graphics& g) const
{
    if (followRect.isEmpty())
        return;

    const auto r = followRect.toFloat();
    paintToggleBackdrop (g, r, followOn, hoveredControl == TransportStripControl::follow);

    // An eye: two lids and a pupil, struck through when follow is off.
    const float s = juce::jmin (r.getWidth(), r.getHeight());
    const float cx = r.getCentreX(), cy = r.getCentreY();
    const float hw = 0.36f * s, lid = 0.26f * s;
    juce::Path lids;
    lids.startNewSubPath (cx - hw, cy);
    // A quadratic curve rises only half as far as its control point, so the lid's peak is 0.8 of
    // lid from the centre line. At s = 20 the control point is 8.32 px away and the curve reaches
    // 4.16.
    lids.quadraticTo (cx, cy - lid * 1.6f, cx + hw, cy);
    // Starting again at the left corner makes the lower lid a separate open curve, so both lids
    // run left to right.
    lids.startNewSubPath (cx - hw, cy);
    lids.quadraticTo (cx, cy + lid * 1.6f, cx + hw, cy);
    g.strokePath (lids, juce::PathStrokeType (1.3f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    // The pupil shrinks when follow is off, so the state shows in the shape as well as in the
    // colour.
    const float pupil = followOn ? 2.0f : 1.4f;
    g.fillEllipse (cx - pupil, cy - pupil, 2.0f * pupil, 2.0f * pupil);

    if (! followOn)
        g.drawLine (cx - hw * 0.8f, cy + hw * 0.8f, cx + hw * 0.8f, cy - hw * 0.8f, 1.2f);
}

void QuorNoteTransportStrip::paintLoop (juce::Graphics& g) const
{
    if (loopRect.isEmpty())
        return;

    const bool hovered = hoveredControl == TransportStripControl::loop;
    const bool active = loopMode != 0;
    paintChip (g, loopRect, hovered, active);

    const auto label = loopChipLabel();

    const auto font = labelFont();
    const float labelWidth = font.getStringWidthFloat (label);
    const auto r = loopRect.toFloat();
    // The block to centre is the 13 px arrow box, a 5 px gap and the label. In a 70 px chip with a
    // 22 px label it starts at (70 - 22 - 18) / 2 = 15 px, and the label 18 px after that.
    const float glyphX = r.getX() + (r.getWidth() - labelWidth - 18.0f) * 0.5f;
    const float glyphY = r.getCentreY() - 6.0f;
    const auto colour = active ? gold : findColour (QuorColourId::textDim).withAlpha ((juce::uint8) 0xbf);

    g.saveState();
    // A long range label can be wider than the chip; the clip keeps it and the arrow off the
    // neighbouring controls.
    g.reduceClipRegion (loopRect);
    g.setColour (colour);

    // A circular arrow in a 13 x 12 box.
    const juce::Point<float> centre (glyphX + 6.5f, glyphY + 6.0f);
    const float radius = 4.2f;
    juce::Path arc;
    // JUCE measures these angles clockwise from the top. The arc runs from 0.6 to 2π - 0.2
    // radians, leaving a gap of 0.8 radians, about 46 degrees, near the top for the arrow head.
    arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, 0.6f, juce::MathConstants<float>::twoPi - 0.2f, true);
    g.strokePath (arc, juce::PathStrokeType (1.3f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    // Uses the arc's radius and end angle so that the head sits on the end of the stroke. A change
    // to either has to be made in both places.
    const auto end = centre.getPointOnCircumference (radius, juce::MathConstants<float>::twoPi - 0.2f);
    juce::Path head;
    head.addTriangle (end.x - 2.6f, end.y - 1.4f, end.x + 1.6f, end.y - 2.6f, end.x + 0.2f, end.y + 1.6f);
    g.fillPath (head);

    g.setFont (font);
    g.drawText (label, juce::Rectangle<float> (glyphX + 18.0f, r.getY(), labelWidth + 1.0f, r.getHeight()),
                juce::Justification::centredLeft, false);
    g.restoreState();
}

void QuorNoteTransportStrip::paintMore (juce::Graphics& g) const
{
    // The More chip belongs to the narrow layout alone, so the mode is checked as well as the
    // rectangle.
    if (layoutMode != 2 || moreRect.isEmpty())
        return;

    const bool hovered = hoveredControl == TransportStripControl::more;
    paintChip (g, moreRect, hovered, false);

    const auto font = labelFont();
    const float textWidth = font.getStringWidthFloat ("More");
    const auto r = moreRect.toFloat();
    // Centres the word, a 4.5 px gap and the 6 px triangle together: with a 25 px word in a 60 px
    // chip the block starts at (60 - 35.5) / 2 = 12.25 px.
    const float x = r.getX() + (r.getWidth() - (textWidth + 4.5f + 6.0f)) * 0.5f;

    g.saveState();
    g.reduceClipRegion (moreRect);
    g.setColour (hovered ? gold : skyBlue);
    g.setFont (font);
    g.drawText ("More", juce::Rectangle<float> (x, r.getY(), textWidth + 1.0f, r.getHeight()),
                juce::Justification::centredLeft, false);
    juce::Path triangle;
    const float tx = x + textWidth + 4.5f, ty = r.getCentreY() - 1.5f;
    triangle.addTriangle (tx, ty, tx + 6.0f, ty, tx + 3.0f, ty + 4.0f);
    g.fillPath (triangle);
    g.restoreState();
}

void QuorNoteTransportStrip::paintTap (juce::Graphics& g) const
{
    // TAP needs a tempo that can be set here, so it appears only with the standalone flag, which
    // is stored in tempoItem.editable, and only in the full layout.
    if (! tempoItem.editable || layoutMode != 0 || tapRect.isEmpty())
        return;

    const bool hovered = hoveredControl == TransportStripControl::tap;
    // The flash after a tap is passed as the active state, so it shows even when the pointer is
    // elsewhere.
    paintChip (g, tapRect, hovered, tapFlash);
    g.setFont (labelFont());
    g.setColour (tapFlash || hovered ? amber.brighter (0.45f) : blue.brighter (0.3f));
    g.drawText ("TAP", tapRect, juce::Justification::centred, false);
}
} // namespace quornote
