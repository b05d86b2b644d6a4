// The inspector's painting: the layout of the width, kept for the mouse, then each block in turn.
#include "QuorNoteInspector.h"

#include "ui/look/ColourTheme.h"

namespace quornote
{
namespace
{
/** The key-tracking help where the whole sentence does not fit. */
juce::String shortKeyTrackingHelp (bool keyTracking)
{
    return keyTracking ? "Tune adds to Root + key." : "Tune sets its pitch.";
}

// One line of text, squeezed horizontally down to minScale before it is shortened with an
// ellipsis. A minScale of 0.8 lets a text of 125 px fill an area of 100.
void drawFitted (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> r,
                 juce::Justification just, float minScale)
{
    g.drawFittedText (text, r, just, 1, minScale);
}
} // namespace

// The layout is worked out afresh from the width and stored before anything is drawn, so the mouse
// is tested against the rectangles last painted. Every block gets the same layout; a block that
// moves something on its own puts it out of step with the mouse.
void QuorNoteInspector::paint (juce::Graphics& g)
{
    hits = computeLayout (getWidth());
    paintHeader (g, hits);
    paintChips (g, hits);
    paintTuneBlock (g, hits);
    paintKeyTracking (g, hits);
    paintPreviewRow (g, hits);
    paintSwitches (g, hits);
    paintFacts (g, hits);
}

void QuorNoteInspector::paintHeader (juce::Graphics& g, const Layout& l)
{
    const int w = getWidth();
    const auto goldColour = juce::Colour (gold);
    const auto text = findColour (QuorColourId::text), dim = findColour (QuorColourId::textDim);

    // Open and not hovered, the header has a plain line inset by 13 px, in line with the blocks
    // below. Folded or hovered, a gold line runs across nearly the whole width instead.
    if (! folded && ! headerHover)
    {
        g.setColour (findColour (QuorColourId::outline));
        g.fillRect (13, 0, w - 26, 1);
    }
    else
    {
        g.setColour (goldColour.withMultipliedAlpha (headerHover ? 0.85f : 0.6f));
        g.fillRect (1, 0, w - 2, 1);
    }

    // The four cases are 0.32 open, 0.54 open and hovered, 0.55 folded, 0.77 folded and hovered.
    const float backgroundAlpha = (folded ? 0.55f : 0.32f) + (headerHover ? 0.22f : 0.0f);
    g.setColour (findColour (QuorColourId::surface).withMultipliedAlpha (juce::jmin (1.0f, backgroundAlpha)));
    g.fillRect (1, 1, w - 2, 34);

    if (headerHover || folded)
    {
        g.setColour (goldColour.withMultipliedAlpha (headerHover ? 0.85f : 0.5f));
        g.fillRect (1, 1, 2, 34);
    }

    juce::Path triangle;
    // The triangle points right while folded and down while open.
    if (folded)
        triangle.addTriangle (16.0f, 17.0f, 22.0f, 22.0f, 16.0f, 27.0f);
    else
        triangle.addTriangle (13.0f, 20.0f, 23.0f, 20.0f, 18.0f, 26.0f);
    g.setColour (headerHover ? text : dim);
    g.fillPath (triangle);

    g.setColour (info.hasSample ? text : dim);
    g.setFont (makeUiFont (fonts.bold, 15.0f));
    // A sample without a name shows "--" in the strong colour; an empty slot's title is drawn dim.
    g.drawText (info.name.isEmpty() ? juce::String ("--") : info.name, l.title, juce::Justification::centredLeft, true);

    g.setColour (dim);
    g.setFont (makeUiFont (fonts.regular, 11.0f));
    // An empty slot is named as such, without its number.
    g.drawText (info.hasSample ? "slot " + slotText : juce::String ("empty slot"), l.slotLabel,
                juce::Justification::centredRight, true);

    // Folded to its 36 px strip the inspector has no room for the kind line: none rather than half.
    if (kindText.isNotEmpty() && getHeight() >= l.kindLine.getBottom())
    {
        g.setColour (dim.withMultipliedAlpha (0.8f));
        g.setFont (makeUiFont (fonts.regular, 10.0f));
        g.drawText (kindText, l.kindLine, juce::Justification::centredLeft, true);
    }
}

void QuorNoteInspector::paintChips (juce::Graphics& g, const Layout& l)
{
    const auto text = findColour (QuorColourId::text), dim = findColour (QuorColourId::textDim);
    // The dot's colour also tells whether there is a value to stress: with a transparent one the
    // value is drawn dim and no dot appears.
    auto chip = [&] (juce::Rectangle<int> r, const juce::String& label, const juce::String& value, juce::Colour dot)
    {
        const bool hasDot = ! dot.isTransparent();
        g.setColour (findColour (QuorColourId::surface).brighter (0.04f));
        g.fillRoundedRectangle (r.toFloat(), 7.0f);
        g.setColour (findColour (QuorColourId::outline));
        g.drawRoundedRectangle (r.toFloat().reduced (0.5f), 7.0f, 1.0f);

        g.setColour (dim.withMultipliedAlpha (0.75f));
        g.setFont (makeUiFont (fonts.regular, 9.0f));
        drawFitted (g, label, { r.getX() + 10, r.getY() + 4, r.getWidth() - 20, 11 }, juce::Justification::centredLeft, 0.7f);

        g.setColour (hasDot ? text : dim);
        g.setFont (makeUiFont (fonts.bold, 13.0f));
        // The value has 18 px less at its right than the chip is wide, against 10 px for the
        // label, to keep clear of the dot. A chip of 90 px leaves 70 px for the label and 62 for
        // the value.
        drawFitted (g, value, { r.getX() + 10, r.getY() + 13, r.getWidth() - 28, 14 }, juce::Justification::centredLeft, 0.7f);

        // The placeholder "--" gets no dot, even when the caller passes a colour.
        if (hasDot && value != "--")
        {
            g.setColour (dot);
            g.fillEllipse ((float) (r.getRight() - 14), (float) (r.getY() + 12), 6.0f, 6.0f);
        }
    };
    chip (l.rootChip, "ROOT", rootText, rootDotColour());
    chip (l.tempoChip, "TEMPO", tempoText, tempoDotColour());
}

void QuorNoteInspector::paintTuneBlock (juce::Graphics& g, const Layout& l)
{
    const int w = getWidth();
    const auto& t = l.tune;
    const auto text = findColour (QuorColourId::text), dim = findColour (QuorColourId::textDim);
    const auto goldColour = juce::Colour (gold);

    g.setColour (dim.withMultipliedAlpha (0.75f));
    g.setFont (makeUiFont (fonts.regular, 9.0f));
    g.drawText ("PITCH", t.pitchLabel, juce::Justification::centredLeft, false);
    g.drawText ("FINE", t.fineLabel, juce::Justification::centredLeft, false);

    // Without a sample the box shows a faint "--" whatever text it is given, so the callers below
    // needn't check.
    auto box = [&] (juce::Rectangle<int> r, const juce::String& value)
    {
        g.setColour (findColour (QuorColourId::background));
        g.fillRoundedRectangle (r.toFloat(), 6.0f);
        g.setColour (findColour (QuorColourId::outline));
        g.drawRoundedRectangle (r.toFloat().reduced (0.5f), 6.0f, 1.0f);
        g.setColour (info.hasSample ? text : dim.withMultipliedAlpha (0.5f));
        g.setFont (makeUiFont (fonts.medium, 13.0f));
        drawFitted (g, info.hasSample ? value : juce::String ("--"), r, juce::Justification::centred, 0.75f);
    };
    box (t.pitchBox, pitchText);
    box (t.fineBox, fineText);

    // The right limit of the help sentence. It starts at the margin and moves left with each text
    // that takes room on the same line, so those have to be placed first.
    int helpRight = w - 13;
    if (info.hasSample)
    {
        g.setColour (goldColour.withMultipliedAlpha (0.9f));
        g.setFont (makeUiFont (fonts.regular, 10.5f));
        g.drawText ("reset", t.reset, juce::Justification::centredRight, false);

        g.setColour (text.withMultipliedAlpha (0.9f));
        g.setFont (makeUiFont (fonts.medium, 10.5f));
        // These 74 px end at the 13 px margin: w - 87 + 74 = w - 13.
        drawFitted (g, totalText, { w - 87, t.secondLineY, 74, 14 }, juce::Justification::centredRight, 0.75f);
        helpRight = w - 87;

        // The automatic tuning needs another 56 px left of the total. At the minimum width of 226
        // the limit becomes 83, and the help keeps 62 px.
        if (autoTuneText.isNotEmpty() && w >= 226)
        {
            g.setColour (goldColour.withMultipliedAlpha (0.9f));
            g.setFont (makeUiFont (fonts.regular, 10.0f));
            drawFitted (g, autoTuneText, { w - 143, t.secondLineY, 56, 14 }, juce::Justification::centredRight, 0.75f);
            helpRight = w - 143;
        }
    }

    g.setColour (dim.withMultipliedAlpha (0.85f));
    const auto helpFont = makeUiFont (fonts.regular, 10.0f);
    g.setFont (helpFont);
    // The area starts at 13 and ends 8 px before the limit, hence the 21. In a narrow inspector it
    // keeps at least 20 px.
    const juce::Rectangle<int> helpArea { 13, t.secondLineY, juce::jmax (20, helpRight - 21), 14 };
    // Beside the tune texts the sentence may not fit: the short form keeps its sense, and the
    // line's tooltip gives the whole sentence.
    const bool whole = helpFont.getStringWidthFloat (keyTrackingHelp) * 0.8f <= (float) helpArea.getWidth();
    drawFitted (g, whole ? keyTrackingHelp : shortKeyTrackingHelp (info.keyTracking), helpArea,
                juce::Justification::centredLeft, 0.8f);
}

void QuorNoteInspector::paintKeyTracking (juce::Graphics& g, const Layout& l)
{
    const auto text = findColour (QuorColourId::text), dim = findColour (QuorColourId::textDim);
    const auto goldColour = juce::Colour (gold);

    g.setColour (findColour (QuorColourId::background));
    g.fillRoundedRectangle (l.keyTrackingRow.toFloat(), 7.0f);
    g.setColour (findColour (QuorColourId::outline));
    g.drawRoundedRectangle (l.keyTrackingRow.toFloat().reduced (0.5f), 7.0f, 1.0f);

    // Draws one half of the two-way switch; the row behind both is already painted. The colour set
    // in either branch is the one the label below is drawn in.
    auto segment = [&] (juce::Rectangle<int> r, const juce::String& label, bool selected)
    {
        if (selected)
        {
            g.setColour (goldColour.withAlpha ((juce::uint8) 0x33));
            g.fillRoundedRectangle (r.toFloat(), 5.0f);
            g.setColour (goldColour.withAlpha ((juce::uint8) 0x8C));
            g.drawRoundedRectangle (r.toFloat().reduced (0.5f), 5.0f, 1.0f);
            g.setColour (text);
        }
        else
        {
            g.setColour (dim.withMultipliedAlpha (info.hasSample ? 0.85f : 0.4f));
        }
        g.setFont (makeUiFont (fonts.medium, 11.0f));
        drawFitted (g, label, r, juce::Justification::centred, 0.7f);
    };
    // With a sample exactly one of the two is selected; with none neither is, and both labels turn
    // faint.
    segment (l.fixedSegment, "Fixed one-shot", info.hasSample && ! info.keyTracking);
    segment (l.trackSegment, "Track key", info.hasSample && info.keyTracking);
}

void QuorNoteInspector::paintPreviewRow (juce::Graphics& g, const Layout& l)
{
    const auto dim = findColour (QuorColourId::textDim);
    const auto goldColour = juce::Colour (gold);
    const auto raised = findColour (QuorColourId::surface);

    const auto button = l.previewButton.toFloat();
    g.setColour (info.hasSample ? goldColour : raised.brighter (0.04f));
    g.fillEllipse (button);
    g.setColour (info.hasSample ? findColour (QuorColourId::background).darker (0.6f) : dim);
    const auto c = button.getCentre();
    if (previewPlaying)
    {
        // While playing, the button shows a stop square in place of the play triangle.
        g.fillRoundedRectangle (juce::Rectangle<float> (7.5f, 7.5f).withCentre (c), 1.2f);
    }
    else
    {
        juce::Path play;
        // The triangle reaches 5 px to the right of the centre and 3.5 to the left, as its weight
        // lies towards the flat side; placed evenly it would look shifted left.
        play.addTriangle (c.x - 3.5f, c.y - 5.0f, c.x - 3.5f, c.y + 5.0f, c.x + 5.0f, c.y);
        g.fillPath (play);
    }

    // Without a sample the toggle is drawn as off, but the setting itself is left alone and shows
    // again with the next sample.
    const bool holdOn = loopHold && info.hasSample;
    const auto toggle = l.loopHoldToggle.toFloat();
    g.setColour (holdOn ? goldColour.withAlpha (0.14f) : raised);
    g.fillRoundedRectangle (toggle, 7.0f);
    g.setColour (holdOn ? goldColour : findColour (QuorColourId::outline));
    g.drawRoundedRectangle (toggle.reduced (0.5f), 7.0f, 1.0f);

    // A circular arrow: the loop that keeps sounding.
    const auto inner = toggle.reduced (6.0f);
    const float radius = juce::jmin (inner.getWidth(), inner.getHeight()) / 2.0f;
    const auto centre = inner.getCentre();
    // Radians clockwise from the top, about 35 and 315 degrees: the arc runs round the bottom and
    // leaves a gap of 80 degrees at the top.
    const float from = 0.6109f, to = 5.4978f;
    juce::Path arc;
    arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, from, to, true);
    // With angles counted from the top and y growing downwards, a point on the circle is (sin,
    // -cos) times the radius. The end therefore lies at the upper left, about 0.71 of the radius
    // from the centre on either axis.
    const juce::Point<float> end (centre.x + radius * std::sin (to), centre.y - radius * std::cos (to));
    const juce::Point<float> along (std::cos (to), std::sin (to));   // the arc's direction at its end
    const float arm = 3.6f;
    for (const float turn : { 0.6f, -0.6f })
    {
        // The direction back along the arc, turned by 0.6 radians (about 34 degrees) to one side
        // and then the other: the two strokes of the arrow head.
        const auto back = juce::Point<float> (-along.x * std::cos (turn) + along.y * std::sin (turn),
                                              -along.y * std::cos (turn) - along.x * std::sin (turn));
        // Each stroke starts again from the tip in the same path, so arc and head are drawn by one
        // call and join with the same width and rounded ends.
        arc.startNewSubPath (end);
        arc.lineTo (end + back * arm);
    }
    g.setColour (holdOn ? goldColour : dim);
    g.strokePath (arc, juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    g.setColour (info.hasSample ? dim : dim.withMultipliedAlpha (0.5f));
    g.setFont (makeUiFont (fonts.regular, 12.0f));
    // The position counts only while playing; otherwise the time is shown as zero, whatever
    // previewPosition still holds.
    g.drawText (previewPlaying ? formatElapsed (previewPosition, info.durationSeconds) : juce::String ("0:00.00"),
                l.timeText, juce::Justification::centredLeft, false);
}

void QuorNoteInspector::paintSwitches (juce::Graphics& g, const Layout& l)
{
    const auto text = findColour (QuorColourId::text), dim = findColour (QuorColourId::textDim);
    const auto goldColour = juce::Colour (gold);

    // Draws one switch with its label. The badge is looked at first and wins over the on state; a
    // row that isn't enabled keeps its shape and fades to 0.42.
    auto row = [&] (juce::Rectangle<int> r, const juce::String& label, bool on, bool enabled, bool soonBadge)
    {
        const float a = enabled ? 1.0f : 0.42f;
        const float x = (float) r.getX(), w = (float) r.getWidth();
        const float cy = (float) r.getY() + (float) r.getHeight() / 2.0f;
        const juce::Rectangle<float> pill (x + w - 32.0f, cy - 8.5f, 32.0f, 17.0f);
        if (soonBadge)
        {
            // A switch that does nothing yet says so where its knob would be, which leaves its
            // label the whole row.
            g.setColour (findColour (QuorColourId::outline).withMultipliedAlpha (0.7f));
            g.drawRoundedRectangle (pill.reduced (0.5f), 8.0f, 1.0f);
            g.setColour (dim.withMultipliedAlpha (0.85f));
            g.setFont (makeUiFont (fonts.regular, 8.0f));
            g.drawText ("SOON", pill, juce::Justification::centred, false);
        }
        else if (on)
        {
            g.setColour (goldColour.withMultipliedAlpha (0.9f * a));
            g.fillRoundedRectangle (pill, 8.5f);
            g.setColour (juce::Colours::white.withAlpha (a));
            // The 11 px knob stays 3 px inside the pill on either side: its left edge is 14 px
            // from the row's right end when on and 29 px when off.
            g.fillEllipse (x + w - 14.0f, cy - 5.5f, 11.0f, 11.0f);
        }
        else
        {
            g.setColour (findColour (QuorColourId::surface).withMultipliedAlpha (a));
            g.fillRoundedRectangle (pill, 8.5f);
            g.setColour (findColour (QuorColourId::outline).withMultipliedAlpha (a));
            g.drawRoundedRectangle (pill.getX() + 0.5f, pill.getY() + 0.5f, 31.0f, 16.0f, 8.0f, 1.0f);
            g.setColour (dim.brighter (0.1f).withMultipliedAlpha (a));
            g.fillEllipse (x + w - 29.0f, cy - 5.5f, 11.0f, 11.0f);
        }

        // The label stops 8 px before the pill. A row of 200 px at x = 13 gives it the space from
        // 15 to 173; a row too narrow for that gives a width of 0, not a negative one.
        const float labelRight = x + w - 32.0f - 8.0f;

        g.setColour ((on ? text : dim).withMultipliedAlpha (a));
        g.setFont (makeUiFont (fonts.regular, 11.5f));
        const auto labelArea = juce::Rectangle<float> (x + 2.0f, (float) r.getY(), juce::jmax (0.0f, labelRight - x - 2.0f),
                                                       (float) r.getHeight()).toNearestInt();
        drawFitted (g, label, labelArea, juce::Justification::centredLeft, 0.8f);
    };

    // Drawn as off while there is no sample, although the stored setting may be on.
    row (l.autoPreviewSwitch, "Auto-preview", autoPreview && info.hasSample, info.hasSample, false);
    // This one is passed as off and not enabled, whatever the inspector's state.
    row (l.hostTempoSwitch, "At host tempo", false, false, true);
}

void QuorNoteInspector::paintFacts (juce::Graphics& g, const Layout& l)
{
    const auto grid = l.factsGrid;
    // The width of one column, half of what the 13 px margins leave: 100 px in an inspector of
    // 226. An odd width loses its last pixel to the division.
    const int v = (getWidth() - 26) / 2;
    const auto outline = findColour (QuorColourId::outline);

    g.setColour (findColour (QuorColourId::surface));
    g.fillRoundedRectangle (grid.toFloat(), 8.0f);
    g.setColour (outline);
    g.drawRoundedRectangle (grid.toFloat().reduced (0.5f), 8.0f, 1.0f);

    g.setColour (outline.withMultipliedAlpha (0.7f));
    // The dividing lines stay 4 px short of the grid's edges. The rows are 42 px high, so three
    // make 126 and the vertical line is 118.
    g.fillRect (13 + v, grid.getY() + 4, 1, 118);
    g.fillRect (17, grid.getY() + 42, getWidth() - 34, 1);
    g.fillRect (17, grid.getY() + 84, getWidth() - 34, 1);

    static const char* const labels[] = { "LENGTH", "SAMPLE RATE", "BIT DEPTH", "CHANNELS", "LOOP", "USED IN" };
    // Labels, values and cells are matched by index alone, so a new fact or a new order has to be
    // made in both arrays and in the layout's cells. The pointers save copying the texts at every
    // repaint.
    const juce::String* values[] = { &lengthText, &rateText, &bitText, &channelsText, &loopText, &usageText };
    for (size_t i = 0; i < 6; ++i)
    {
        const auto cell = l.facts[i];
        g.setColour (findColour (QuorColourId::textDim).withMultipliedAlpha (0.7f));
        g.setFont (makeUiFont (fonts.regular, 9.0f));
        g.drawText (labels[i], cell.getX() + 11, cell.getY() + 7, v - 22, 11, juce::Justification::centredLeft, false);

        // Only the last cell, the usage, has a colour of its own.
        g.setColour (i == 5 ? usageColour : findColour (QuorColourId::text));
        g.setFont (makeUiFont (fonts.medium, 12.0f));
        // A value too long for its cell ends in an ellipsis, so it can't run into the next column;
        // the fixed labels don't need that.
        g.drawText (*values[i], cell.getX() + 11, cell.getY() + 20, v - 22, 15, juce::Justification::centredLeft, true);
    }
}
} // namespace quornote
