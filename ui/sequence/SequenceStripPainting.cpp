// How the strip draws itself: background, badges and slots first, then the empty text, hover
// chevrons, scroll edges, loop markers, drop indicator, value boxes, toggles and the "+" button.
#include "QuorNoteSequenceStrip.h"

#include "ui/look/ColourTheme.h"

namespace
{
using quornote::amber;

/** A face of the set, or the next one named, or none (a plain font). */
juce::Font faceFont (juce::Typeface::Ptr first, juce::Typeface::Ptr second, float height)
{
    return quornote::makeUiFont (first != nullptr ? first : second, height);
}

// The "Page:" value box reads this by index with pageMode clamped to 0..5, so adding or removing
// an entry means changing that clamp as well. The same goes for scopeValues, whose clamp is 0..2.
const char* const pageValues[] = { "Beat", "Bar", "4", "8", "16", "32" };
const char* const scopeValues[] = { "Lane", "Track", "All" };
} // namespace

// findColour is called only when the strip or its look-and-feel has the id set. JUCE asserts and
// returns black for an unset id, so an unthemed strip takes the caller's ARGB fallback instead.
juce::Colour QuorNoteSequenceStrip::themeColour (int id, juce::uint32 fallback) const
{
    return isColourSpecified (id) || getLookAndFeel().isColourSpecified (id) ? findColour (id) : juce::Colour (fallback);
}

//============================================================================== first pass
void QuorNoteSequenceStrip::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    const auto control = themeColour (quornote::QuorColourId::surface, 0xFF23262C);
    // paintOverChildren derives the same panel colour for its scroll edges. The two must stay
    // equal or the edges show up as patches against the background.
    const auto panel = control.darker (0.06f);
    const auto dimText = themeColour (quornote::QuorColourId::textDim, 0xFF8A8F98);
    const auto text = themeColour (quornote::QuorColourId::text, 0xFFE0E2E6);
    const auto editColour = themeColour (quornote::QuorColourId::editMode, 0xFFD05050);
    const juce::Colour lockedColour (0xFFEBC179);

    g.fillAll (panel);
    // The uint8 cast selects the 0..255 overload of withAlpha, and a bare int would be ambiguous
    // between that and the float one. 0x33 is 51 of 255, an alpha of 0.2.
    g.setColour (dimText.withAlpha ((juce::uint8) 0x33));
    g.fillRect (0, h - 1, w, 1);

    // SEQ badge with its padlock.
    if (hoverSeq)
    {
        g.setColour ((sequenceLocked ? amber : dimText).withAlpha (0.1f));
        g.fillRoundedRectangle (2.0f, 2.0f, 26.0f, 32.0f, 3.0f);
    }
    g.setFont (faceFont (fonts.medium, fonts.regular, 8.5f));
    g.setColour (sequenceLocked ? lockedColour : dimText.brighter (hoverSeq ? 0.45f : 0.3f));
    g.drawText ("SEQ", juce::Rectangle<int> (0, 4, 30, 11), juce::Justification::centred, false);

    const auto lockColour = sequenceLocked ? lockedColour : dimText.withAlpha (hoverSeq ? 0.9f : 0.55f);
    juce::Path shackle;
    shackle.startNewSubPath (11.7f, 22.5f);
    shackle.lineTo (11.7f, 21.0f);
    // JUCE measures arc angles clockwise from twelve o'clock, so 1.5 pi to 2.5 pi runs from the
    // left side over the top to the right. The final false joins the arc to the left leg instead
    // of starting a new sub-path.
    shackle.addCentredArc (15.0f, 17.7f, 3.3f, 3.3f, 0.0f, juce::MathConstants<float>::pi * 1.5f,
                           juce::MathConstants<float>::pi * 2.5f, false);
    // Locked, the right leg comes down to 22.5, the top edge of the body, just like the left leg.
    // Unlocked, it stops at 19.02, which leaves the gap that makes the padlock look open.
    shackle.lineTo (18.3f, sequenceLocked ? 22.5f : 19.02f);
    g.setColour (lockColour);
    g.strokePath (shackle, juce::PathStrokeType (1.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    if (sequenceLocked)
    {
        g.setColour (lockColour.withAlpha ((juce::uint8) 0xD9));
        g.fillRoundedRectangle (9.5f, 22.5f, 11.0f, 7.0f, 1.5f);
    }
    else
    {
        // The outline starts half a pixel inside the filled body, so that its 1.2 pixel stroke
        // covers nearly the same outer size in both states.
        g.drawRoundedRectangle (10.0f, 23.0f, 10.0f, 6.0f, 1.5f, 1.2f);
    }

    // EDIT badge.
    g.setColour (editMode ? editColour.withAlpha (hoverEdit ? 0.34f : 0.22f) : dimText.withAlpha (hoverEdit ? 0.12f : 0.07f));
    g.fillRoundedRectangle (36.0f, 3.0f, 38.0f, 29.0f, 3.0f);
    g.setColour (editMode ? editColour.withAlpha (hoverEdit ? 1.0f : 0.8f) : dimText.withAlpha (hoverEdit ? 0.55f : 0.3f));
    // A one pixel stroke is centred on its path, so the half pixel inset puts it on whole pixels
    // along the edge of the fill above. The other one pixel outlines here use the same offset.
    g.drawRoundedRectangle (36.5f, 3.5f, 37.0f, 28.0f, 3.0f, 1.0f);
    g.setFont (faceFont (fonts.medium, nullptr, 10.0f));
    g.setColour (editMode ? editColour.brighter (0.55f) : dimText.withAlpha (0.85f));
    g.drawText ("EDIT", juce::Rectangle<int> (36, 3, 38, 29), juce::Justification::centred, false);

    // Slots.
    const int playing = playingSlot();
    // The time is read once, so all slots in this pass work out their flashes from the same
    // moment.
    const juce::uint32 t = now();
    const auto numberFont = faceFont (fonts.regular, nullptr, 9.5f);
    const auto patternFont = faceFont (fonts.medium, nullptr, 12.0f);
    const auto lengthFont = faceFont (fonts.medium, nullptr, 9.0f);

    // The clip lasts until the end of paint() and keeps half-scrolled slots off the badges at the
    // left. Anything drawn outside the slot row has to come before this.
    juce::Graphics::ScopedSaveState clip (g);
    g.reduceClipRegion (slotLeft, 0, visibleSlotWidth(), 36);

    for (int i = 0; i < numSlots(); ++i)
    {
        const int o = slotPitch * i - scrollX;
        const int x = slotLeft + o;
        // This only saves work. The clip already hides a 32 pixel slot once o reaches -32, while
        // the test skips it from o = -77 on, so the limit is generous and can't cut off a visible
        // slot.
        if (o + 112 < 36)
            continue;
        // Slot positions grow with i, so once one slot lies past this limit the rest do too and
        // the loop can end.
        if (x > w - 34)
            break;

        const auto xf = (float) x;
        const bool isPlaying = i == playing;
        const bool hovered = i == hoverSlot;

        g.setColour (hovered && ! isPlaying ? control.brighter (0.04f) : control.darker (0.1f));
        g.fillRoundedRectangle (xf, 3.0f, 32.0f, 29.0f, 3.0f);
        // The current slot shows in the outline and the playing slot in the fill, so one slot can
        // show both at once.
        g.setColour (i == currentSlot ? amber.withAlpha ((juce::uint8) 0xD9) : dimText.withAlpha ((juce::uint8) 0x47));
        g.drawRoundedRectangle (xf + 0.5f, 3.5f, 31.0f, 28.0f, 3.0f, 1.0f);

        if (isPlaying)
        {
            float f = 1.0f;
            // Flash times exist only for the first numFlashSlots slots, and 0 means none is
            // recorded. Such a slot shows its green at full strength. Otherwise the green fades
            // in: 75 ticks after the stored time f is 0.5, so the fill alpha is 0.075 and the bar
            // alpha 0.425.
            if (i < numFlashSlots && playFlashTimes[(size_t) i] != 0)
                f = juce::jlimit (0.0f, 1.0f, (float) (t - playFlashTimes[(size_t) i]) / 150.0f);
            const juce::Colour green (0xFF5FB463);
            g.setColour (green.withAlpha (0.15f * f));
            g.fillRoundedRectangle (xf + 1.0f, 4.0f, 30.0f, 27.0f, 3.0f);
            g.setColour (green.withAlpha (0.85f * f));
            g.fillRect (xf + 1.0f, 4.0f, 30.0f, 2.0f);
        }

        g.setFont (numberFont);
        // This constructor takes red, green, blue and then alpha, unlike the hex literals
        // elsewhere, which put alpha first.
        g.setColour (isPlaying ? juce::Colour ((juce::uint8) 0x83, (juce::uint8) 0xC5, (juce::uint8) 0x87, (juce::uint8) 0xBF)
                               : dimText.withAlpha (hovered ? 0.85f : 0.7f));
        g.drawText (patternLabel (i), juce::Rectangle<int> (x, 6, 32, 10), juce::Justification::centred, false);

        const int pattern = patternOfSlot (i);
        // Playing wins over current, and current over the plain text colour. An edit flash is then
        // mixed into whichever was chosen.
        auto patternColour = isPlaying ? juce::Colour (0xFF94CD97) : (i == currentSlot ? juce::Colour (0xFFE8BB6B) : text);
        // This flash fades out, the reverse of the play flash: the green mix is 0.85 at age 0,
        // 0.425 at age 100 and gone at 200. The age test also keeps the mix from going negative on
        // old times.
        if (i < numFlashSlots && editFlashTimes[(size_t) i] != 0)
            if (const auto age = t - editFlashTimes[(size_t) i]; age < 200)
                patternColour = patternColour.interpolatedWith (juce::Colour (0xFF8CC98F), (1.0f - (float) age / 200.0f) * 0.85f);
        g.setFont (patternFont);
        g.setColour (patternColour);
        g.drawText (patternLabel (pattern), juce::Rectangle<int> (x, 15, 32, 7), juce::Justification::centred, false);

        // A slot whose pattern number is not valid still shows its label but gets no length box,
        // and patternLength() is not asked about it.
        if (isValidPattern (pattern))
        {
            int length = juce::jmax (1, patternLength (pattern));
            // A preview of 1 or more replaces the shown length in that one slot. Only the label
            // changes here, not the pattern.
            if (previewLengthSlot == i && previewLength >= 1)
                length = previewLength;

            const bool boxHovered = hovered && hoverLengthBox;
            if (boxHovered)
            {
                g.setColour (amber.withAlpha (0.3f));
                g.fillRoundedRectangle (xf + 2.0f, 23.0f, 28.0f, 9.0f, 2.0f);
                g.setColour (amber.withAlpha (0.65f));
                g.drawRoundedRectangle (xf + 2.5f, 23.5f, 27.0f, 8.0f, 2.0f, 0.8f);
            }
            else
            {
                g.setColour (control.brighter (0.1f).withAlpha (0.45f));
                g.fillRoundedRectangle (xf + 2.0f, 23.0f, 28.0f, 9.0f, 2.0f);
            }
            g.setFont (lengthFont);
            g.setColour (boxHovered ? juce::Colour (0xFFE8BB6B) : dimText.withAlpha (isPlaying ? 0.95f : 0.8f));
            g.drawText (lengthLabel (length, song.lpb), juce::Rectangle<int> (x + 2, 23, 28, 9), juce::Justification::centred, false);
        }

        // The corner triangle marks the pending slot and is dropped once that slot is the one
        // playing.
        if (i == pendingSlot && ! isPlaying)
        {
            juce::Path marker;
            marker.addTriangle (xf + 2.5f, 5.5f, xf + 7.5f, 5.5f, xf + 2.5f, 10.5f);
            g.setColour (amber);
            g.fillPath (marker);
        }
    }
}

//============================================================================== second pass
void QuorNoteSequenceStrip::paintArrowButton (juce::Graphics& g, juce::Rectangle<int> r, bool pointsLeft, bool hovered) const
{
    // The centring is done in integers before the cast, so the pill starts on a whole pixel. In a
    // 32 by 29 area it sits 9 pixels in and 4 down.
    const juce::Rectangle<float> pill ((float) (r.getX() + (r.getWidth() - 14) / 2), (float) (r.getY() + (r.getHeight() - 20) / 2), 14.0f, 20.0f);
    g.setColour (amber.withAlpha (hovered ? 0.5f : 0.3f));
    g.fillRoundedRectangle (pill, 3.5f);
    g.setColour (amber.withAlpha (hovered ? 1.0f : 0.75f));
    g.drawRoundedRectangle (pill.getX() + 0.5f, pill.getY() + 0.5f, 13.0f, 19.0f, 3.5f, 1.0f);

    const float cx = pill.getX() + 7.0f, cy = pill.getY() + 10.0f;
    juce::Path arrow;
    if (pointsLeft)
        arrow.addTriangle (cx - 3.5f, cy, cx + 3.5f, cy - 4.5f, cx + 3.5f, cy + 4.5f);
    else
        arrow.addTriangle (cx + 3.5f, cy, cx - 3.5f, cy - 4.5f, cx - 3.5f, cy + 4.5f);
    g.setColour (amber.brighter (hovered ? 0.6f : 0.3f));
    g.fillPath (arrow);
}

// Label and value are measured first and then centred as one block with a 4 pixel gap, so a box's
// text shifts when its value gets wider.
void QuorNoteSequenceStrip::paintValueBox (juce::Graphics& g, juce::Rectangle<int> box, const juce::String& label,
                                           const juce::String& value, bool hovered) const
{
    const auto control = themeColour (quornote::QuorColourId::surface, 0xFF23262C);
    const auto dimText = themeColour (quornote::QuorColourId::textDim, 0xFF8A8F98);
    const auto area = box.toFloat();

    g.setColour (hovered ? amber.withAlpha ((juce::uint8) 0x2E) : control.brighter (0.04f).withAlpha ((juce::uint8) 0x8C));
    g.fillRoundedRectangle (area, 3.0f);
    g.setColour (hovered ? amber.withAlpha ((juce::uint8) 0xD9) : dimText.withAlpha ((juce::uint8) 0x38));
    g.drawRoundedRectangle (area.reduced (0.5f), 3.0f, 1.0f);

    const auto labelFont = faceFont (fonts.regular, nullptr, 9.0f);
    const auto valueFont = faceFont (fonts.medium, nullptr, 12.0f);
    // Rounding up keeps the text rectangle from being narrower than the text, which could cost it
    // its last character.
    const int lw = (int) std::ceil (labelFont.getStringWidthFloat (label));
    const int vw = (int) std::ceil (valueFont.getStringWidthFloat (value));
    // With a box 70 wide, a label of 20 and a value of 14, the text starts (70 - 14 - 20 - 4) / 2
    // = 16 pixels in. Text wider than the box gives a negative offset and hangs out on both sides.
    const int x0 = box.getX() + (box.getWidth() - vw - lw - 4) / 2;

    g.setFont (labelFont);
    g.setColour (dimText.withAlpha ((juce::uint8) 0xBF));
    g.drawText (label, juce::Rectangle<int> (x0, box.getY(), lw, box.getHeight()), juce::Justification::centredLeft, false);
    g.setFont (valueFont);
    g.setColour (hovered ? amber.brighter (0.45f) : dimText.brighter (0.3f));
    g.drawText (value, juce::Rectangle<int> (x0 + lw + 4, box.getY(), vw + 1, box.getHeight()), juce::Justification::centredLeft, false);
}

// JUCE calls this after paint() and after any child components, so it covers the slots. The order
// inside matters too: the scroll edges hide chevrons beneath them, and the loop markers go on top
// of the edges.
void QuorNoteSequenceStrip::paintOverChildren (juce::Graphics& g)
{
    const int w = getWidth();
    const int n = numSlots();
    const auto control = themeColour (quornote::QuorColourId::surface, 0xFF23262C);
    const auto panel = control.darker (0.06f);
    const auto dimText = themeColour (quornote::QuorColourId::textDim, 0xFF8A8F98);
    const juce::Rectangle<int> viewport (slotLeft, 0, visibleSlotWidth(), getHeight());

    // The hint needs the italic face. Without it nothing is drawn, as there is no second choice of
    // font here.
    if (n == 0 && fonts.italic != nullptr)
    {
        g.setFont (quornote::makeTabularFont (fonts.italic, 10.0f));
        g.setColour (dimText.withAlpha (0.55f));
        // Centred in the empty slot row right of the "+" button: across the whole strip it would
        // run under the value boxes of a wide strip narrower than about 770 pixels.
        const int left = slotLeft + 28;
        g.drawText ("(empty -- click + to add a pattern)", juce::Rectangle<int> (left, 0, juce::jmax (0, slotViewportEnd() - left), 36),
                    juce::Justification::centred, true);
    }

    {
        juce::Graphics::ScopedSaveState clip (g);
        g.reduceClipRegion (viewport);

        // Chevrons of the hovered slot.
        if (isValidSlot (hoverSlot) && ! slotDragActive && ! sequenceLocked)
        {
            const int pattern = patternOfSlot (hoverSlot);
            // This must match the slot position used in paint(), or the chevrons drift away from
            // their slot while scrolling.
            const int x = slotLeft + slotPitch * hoverSlot - scrollX;
            const bool hasPrevious = pattern >= 1;
            // The size is cast to int before 1 is subtracted, so an empty pattern list gives -1
            // rather than wrapping to a huge unsigned value.
            const bool hasNext = pattern < (int) song.patterns.size() - 1;
            g.setFont (faceFont (fonts.bold, nullptr, 10.0f));
            // A direction with no pattern to go to is dimmed to 0.18 even under the mouse. The
            // sign of hoverChevron picks the side: negative is left, positive is right.
            g.setColour (amber.withAlpha (! hasPrevious ? 0.18f : (hoverChevron < 0 ? 1.0f : 0.6f)));
            g.drawText ("<", juce::Rectangle<int> (x, 3, 5, 29), juce::Justification::centred, false);
            g.setColour (amber.withAlpha (! hasNext ? 0.18f : (hoverChevron > 0 ? 1.0f : 0.6f)));
            g.drawText (">", juce::Rectangle<int> (x + 27, 3, 5, 29), juce::Justification::centred, false);
        }

        // Scroll edges.
        if (canScrollLeft())
        {
            // An opaque patch hides the slots behind the arrow button, and a 14 pixel gradient
            // then fades them back in. Both are 35 rows high, which leaves row 35 uncovered.
            g.setColour (panel);
            g.fillRect (slotLeft, 0, 32, 35);
            // These x values are literals, while the patch starts at slotLeft. The fade meets the
            // patch only if slotLeft + 32 is 112, so change them together.
            g.setGradientFill (juce::ColourGradient (panel, 112.0f, 0.0f, panel.withAlpha (0.0f), 126.0f, 0.0f, false));
            g.fillRect (112, 0, 14, 35);
            paintArrowButton (g, { slotLeft, 3, 32, 29 }, true, hoverScrollLeft);
        }
        if (canScrollRight())
        {
            const int x0 = scrollRightArrowX();
            g.setColour (panel);
            g.fillRect (x0, 0, 32, 35);
            g.setGradientFill (juce::ColourGradient (panel.withAlpha (0.0f), (float) (x0 - 14), 0.0f, panel, (float) x0, 0.0f, false));
            g.fillRect (x0 - 14, 0, 14, 35);
            paintArrowButton (g, { x0, 3, 32, 29 }, false, hoverScrollRight);
        }

        // Loop markers.
        if (song.seqLoopStart >= 0 || song.seqLoopEnd >= 0)
        {
            g.setColour (juce::Colour (0xFF3AA6A0).brighter (0.1f));
            g.setFont (faceFont (fonts.bold, nullptr, 16.0f));
            // Each bracket is checked separately, so a loop with just one valid end draws just
            // that one.
            if (isValidSlot (song.seqLoopStart))
            {
                // The lower limit pins the bracket to the left edge of the slot row when its slot
                // has scrolled off that way. Off to the right, the clip hides it.
                const int x = juce::jmax (slotLeft, slotPitch * song.seqLoopStart - scrollX + 70);
                g.drawText ("[", juce::Rectangle<int> (x, 3, 10, 29), juce::Justification::centredRight, false);
            }
            if (isValidSlot (song.seqLoopEnd))
            {
                // The limit is the end of the last slot, kept between the two edges of the visible
                // row.
                const int limit = juce::jmin (juce::jmax (slotLeft + slotPitch * n - scrollX, slotLeft), slotLeft + visibleSlotWidth());
                const int e = slotPitch * song.seqLoopEnd - scrollX;
                // The bracket follows its slot if its 10 pixels fit before the limit, and is
                // otherwise pinned there. With a limit of 400, e = 200 gives x = 312, while e =
                // 300 would end at 422 and gives 390.
                const int x = e + 122 <= limit ? e + 112 : limit - 10;
                g.drawText ("]", juce::Rectangle<int> (x, 3, 10, 29), juce::Justification::centredLeft, false);
            }
        }
    }

    // Drop indicator.
    if (slotDragActive && dropIndex >= 0)
    {
        // The slot clip has ended by now, so the test below has to keep the line inside the row.
        // With d = 100 the line covers columns 178 and 179, and 179 must lie before the viewport
        // end.
        const int d = slotPitch * dropIndex - scrollX;
        if (d > 0 && d + 79 < slotViewportEnd())
        {
            g.setColour (amber.brighter (0.3f));
            g.fillRect (d + 78, 3, 2, 29);
        }
    }

    if (isWide())
    {
        paintValueBox (g, valueBoxBounds (octaveTarget), "Oct:", juce::String (octave), hoverOctave);
        paintValueBox (g, valueBoxBounds (stepTarget), "Step:", editStep == 0 ? juce::String ("Off") : juce::String (editStep), hoverStep);
        paintValueBox (g, valueBoxBounds (lpbTarget), "LPB:", juce::String (getLinesPerBeat()), hoverLpb);
        paintValueBox (g, valueBoxBounds (pageTarget), "Page:", pageValues[juce::jlimit (0, 5, pageMode)], hoverPage);
        paintValueBox (g, valueBoxBounds (insertTarget), "Ins:", scopeValues[juce::jlimit (0, 2, insertScope)], hoverInsertScope);

        // Note-release toggle.
        const auto toggle = noteReleaseBounds().toFloat();
        g.setColour (autoNoteOff ? amber.withAlpha (hoverNoteRelease ? 0.28f : 0.18f) : dimText.withAlpha (hoverNoteRelease ? 0.1f : 0.06f));
        g.fillRoundedRectangle (toggle, 3.0f);
        g.setColour (autoNoteOff ? amber.withAlpha (hoverNoteRelease ? 0.95f : 0.65f) : dimText.withAlpha (hoverNoteRelease ? 0.55f : 0.3f));
        g.drawRoundedRectangle (toggle.reduced (0.5f), 3.0f, 1.0f);

        const float cx = toggle.getCentreX(), cy = toggle.getCentreY();
        juce::Path icon;
        // The icon is a flat line, and with the toggle on it gains a 4 pixel drop at its right
        // end.
        icon.startNewSubPath (cx - 5.5f, cy);
        icon.lineTo (cx + 5.5f, cy);
        if (autoNoteOff)
            icon.lineTo (cx + 5.5f, cy + 4.0f);
        g.setColour (autoNoteOff ? juce::Colour (0xFFE9BD70) : dimText.withAlpha (0.65f));
        g.strokePath (icon, juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
    else
    {
        // Status button.
        const auto button = statusButtonBounds().toFloat();
        g.setColour (hoverStatusMenu ? amber.withAlpha (0.18f) : control.brighter (0.04f).withAlpha (0.55f));
        g.fillRoundedRectangle (button, 3.0f);
        g.setColour (hoverStatusMenu ? amber.withAlpha (0.85f) : dimText.withAlpha (0.22f));
        // The outline is placed from the strip's width, not from button, so statusButtonBounds()
        // and these numbers have to change together.
        g.drawRoundedRectangle ((float) w - 31.5f, 3.5f, 25.0f, 28.0f, 3.0f, 1.0f);
        g.setColour (hoverStatusMenu ? amber.brighter (0.45f) : dimText.brighter (0.3f));
        // The three dots start at w - 25.5, w - 20.5 and w - 15.5. Each is 3 wide, so the middle
        // one is centred on w - 19, as the outline is.
        for (int k = -1; k <= 1; ++k)
            g.fillEllipse ((float) w - 20.5f + 5.0f * (float) k, 16.0f, 3.0f, 3.0f);
    }

    // The "+" button, only where the slot row shows it.
    {
        juce::Graphics::ScopedSaveState clip (g);
        // The earlier clip was released with its block, so it is set again to cut the button off
        // where the slot row ends.
        g.reduceClipRegion (viewport);
        const auto add = addButtonBounds().toFloat();
        g.setColour (hoverAdd ? juce::Colour (0x4CE0A030) : control.brighter (0.05f));
        g.fillRoundedRectangle (add, 3.0f);
        g.setColour (amber.withAlpha (hoverAdd ? 0.9f : 0.55f));
        // Only x follows addButtonBounds(). The top and the size are fixed numbers, so a change to
        // those bounds has to be repeated here.
        g.drawRoundedRectangle (add.getX() + 0.5f, 3.5f, 27.0f, 28.0f, 3.0f, 1.0f);
        g.setFont (faceFont (fonts.bold, nullptr, 13.0f));
        g.setColour (juce::Colour (0xFFEABF75));
        g.drawText ("+", addButtonBounds(), juce::Justification::centred, false);
    }
}
