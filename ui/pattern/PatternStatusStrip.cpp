// The grid's status strip (effect readout, quantize box, fading status pill), the overlays drawn over
// the rows (drop preview, bookmark and chord bubbles) and both scroll bars.
#include "ui/pattern/PatternStatusStrip.h"

#include "engine/EffectCodes.h"
#include "ui/look/ColourTheme.h"
#include "ui/pattern/ChordNames.h"
#include "ui/pattern/GridText.h"
#include "ui/pattern/PatternEditor.h"

#include <algorithm>

using namespace quornote;

namespace
{
// The highest parameter the effect uses. 0xFF is the whole byte and so means no smaller top, which
// makeEffectReadout tests with top < 255.
int largestParameter (int code) noexcept
{
    return code == engine::EffectCode::setVolume ? 0x7F : code == engine::EffectCode::setGlobalVolume ? 0x40 : 0xFF;
}

// Just the low byte is shown, always as two digits: 10 gives "0A".
juce::String hex2 (int value) { return juce::String::toHexString (value & 0xFF).paddedLeft ('0', 2).toUpperCase(); }

void drawStripText (juce::Graphics& g, const juce::String& text, int x, int y, int w, int h)
{
    g.drawText (text, x, y, w, h, juce::Justification::centredLeft, true);
}
} // namespace

//==============================================================================
EffectReadout makeEffectReadout (const core::NoteColumn& cell, int subColumn)
{
    const bool second = subColumn >= 8;
    const int code = second ? cell.effect2 : cell.effect;
    const int parameter = second ? cell.param2 : cell.param;
    // A code of 0 with a parameter still counts as an effect; the cell reads "--" when both are 0.
    const bool present = code != 0 || parameter != 0;
    const int top = largestParameter (code);
    // Volume 90 hex is above the top of 7F, so the value is shown dimmed and followed by "-> 7F".
    const bool clamped = present && top < 255 && parameter > top;

    EffectReadout r;
    r.label = second ? "Fx2:" : "Effect:";
    r.value = present ? juce::String::charToString ((juce::juce_wchar) effectLetter (code)) + hex2 (parameter) : juce::String ("--");
    r.valueDimmed = ! present || clamped;
    r.clampText = clamped ? "-> " + hex2 (top) : juce::String();
    // Moved right when clamped, because paintStatusStrip draws the clamp text from x 110 to 166.
    r.separatorX = clamped ? 170 : 118;
    r.description = describeEffect (code, parameter);
    // Left out when clamped, as the clamp text already names the top.
    if (top < 255 && ! clamped)
        r.description << "   (max " << hex2 (top) << ")";
    return r;
}

// Full for the first 1400 ms, then a straight fall over 700 ms: an age of 1750 gives 0.5. The
// grid's timer drops the message at 2100, when nothing is left to see.
float statusPillOpacity (std::uint32_t ageMs) noexcept
{
    if (ageMs < 1400)
        return 1.0f;
    if (ageMs > 2099)
        return 0.0f;
    return 1.0f - (float) (ageMs - 1400) / 700.0f;
}

// 0 and 1 both read as not quantized.
juce::String quantizeBoxText (int recordQuantize)
{
    return recordQuantize < 2 ? juce::String ("Q:--") : "Q:" + juce::String (recordQuantize);
}

// An unknown scope gives an empty word, which paintStatusPill does not draw.
juce::String statusScopeWord (int scope)
{
    switch (scope)
    {
        case 0: return "cell";
        case 1: return "note";
        case 2: return "volume";
        case 3: return "FX";
        default: return {};
    }
}

// The tests run from the special case to the general one. With 64 rows and two tracks, one at
// column 0 with 2 shown lanes and one at column 2 with 1, all rows of columns 0..1 are a track,
// 0..2 the pattern, and 1..2 a block. The pattern is tested before the tracks, so the only track
// of a song counts as the pattern.
ClipboardExtent clipboardExtentOf (int firstRow, int lastRow, int firstColumn, int lastColumn, int rows,
                                   const std::vector<TrackColumns>& tracks)
{
    // Comes first, so one cell stays a cell even where it is all the pattern has.
    if (firstRow == lastRow && firstColumn == lastColumn)
        return ClipboardExtent::cell;
    // A block that misses a row at either end cannot be a track or the pattern. Rows past the last
    // one do no harm to the match.
    if (tracks.empty() || firstRow > 0 || lastRow < rows - 1)
        return ClipboardExtent::block;

    // The last shown lane's column. A count of 0 is taken as one lane.
    const auto lastShown = [] (const TrackColumns& track) { return track.first + std::max (track.shownLanes, 1) - 1; };
    if (firstColumn <= tracks.front().first && lastColumn >= lastShown (tracks.back()))
        return ClipboardExtent::pattern;
    for (size_t t = 0; t < tracks.size(); ++t)
    {
        // The block may run on over the track's hidden lanes but not into the next track. With 2
        // of 3 lanes shown and the next track at column 3, a last column of 1 or 2 is still this
        // track.
        const bool beforeNext = t + 1 == tracks.size() || lastColumn < tracks[t + 1].first;
        if (firstColumn == tracks[t].first && lastColumn >= lastShown (tracks[t]) && beforeNext)
            return ClipboardExtent::track;
    }
    return ClipboardExtent::block;
}

// Extent and scope are joined for anything larger than a cell: track with scope 2 gives "track
// volumes". Scope 0 and unknown scopes leave the extent alone.
juce::String clipboardStatusWord (int scope, ClipboardExtent extent)
{
    if (extent == ClipboardExtent::cell)
        return statusScopeWord (scope);

    const juce::String taken = extent == ClipboardExtent::pattern ? "pattern" : extent == ClipboardExtent::track ? "track" : "block";
    switch (scope)
    {
        case 1: return taken + " notes";
        case 2: return taken + " volumes";
        case 3: return taken + " FX";
        default: return taken;
    }
}

// Whole cells and unknown scopes share the plain text colour.
int statusScopeColourId (int scope) noexcept
{
    switch (scope)
    {
        case 1: return QuorColourId::noteText;
        case 2: return QuorColourId::volumeText;
        case 3: return QuorColourId::effectText;
        default: return QuorColourId::text;
    }
}

float measureGlyphWidth (const juce::Font& font, const juce::String& text)
{
    if (text.isEmpty())
        return 0.0f;
    // The glyphs are laid out without drawing and their boxes joined. The last argument counts
    // whitespace too, so spaces at the ends add to the width.
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    return glyphs.getBoundingBox (0, -1, true).getWidth();
}

// With a lane strip of 40 and a height of 600 the top limit is 74. A pending chord at y 60 goes to
// 114, so that it does not cover its own row, while a live one goes to 74. y 580 is held at 550.
// In a grid too low for both limits the top one wins.
int chordBubbleY (int y, bool pending, int laneStripHeight, int height) noexcept
{
    const int top = laneStripHeight + 34;
    if (pending && y < top)
        y += 54;
    return juce::jmax (top, juce::jmin (height - 50, y));
}

// In a grid 800 wide a bubble of 100 goes no further right than 692, which leaves 8 pixels at the
// edge. If it does not fit at all, the left limit of 48 wins.
int chordBubbleX (int trackX, int bubbleWidth, int width) noexcept
{
    return juce::jmax (48, juce::jmin (juce::jmax (48, width - bubbleWidth - 8), trackX));
}

//============================================================================== Status strip
void PatternEditor::paintStatusStrip (juce::Graphics& g)
{
    const int width = getWidth();
    const int y0 = getHeight() - statusHeight;

    g.setColour (findColour (QuorColourId::surface));
    g.fillRect (0, y0, width, statusHeight);
    g.setColour (findColour (QuorColourId::outline));
    g.fillRect (0, y0, width, 1);

    const auto* pattern = getCurrentPattern();
    // Without a cell under the cursor there is nothing to read, and the strip stays bare, without
    // quantize box or pill.
    if (pattern == nullptr || cursorRow < 0 || cursorRow >= pattern->getNumRows() || ! song.isValidTrack (cursorTrack))
        return;

    const auto& cell = getCellAt (*pattern, cursorRow, cursorTrack, cursorLane);
    const auto readout = makeEffectReadout (cell, cursorSubColumn);
    const auto dim = findColour (QuorColourId::emptyText);
    const auto effectColour = findColour (QuorColourId::effectText);

    g.setFont (gridFont);
    g.setColour (dim);
    drawStripText (g, readout.label, 8, y0, 60, statusHeight);
    g.setColour (readout.valueDimmed ? dim : effectColour);
    drawStripText (g, readout.value, 68, y0, 40, statusHeight);
    if (readout.clampText.isNotEmpty())
    {
        g.setColour (effectColour);
        drawStripText (g, readout.clampText, 110, y0, 56, statusHeight);
    }
    g.setColour (dim);
    drawStripText (g, "-", readout.separatorX, y0, 14, statusHeight);
    g.setColour (findColour (QuorColourId::text));
    // The width makes the text end 128 pixels before the right edge, 12 short of the quantize box.
    drawStripText (g, readout.description, readout.separatorX + 14, y0, width - readout.separatorX - 142, statusHeight);

    // Kept in a member and set anew with each paint of a cell's readout, so the box follows the
    // grid's width.
    quantizeButtonBounds = { width - 116, y0, 40, statusHeight };
    const auto box = quantizeButtonBounds;
    g.setColour (dim.withAlpha ((juce::uint8) 89));
    g.drawRoundedRectangle ((float) box.getX() + 1.0f, (float) y0 + 4.0f, 38.0f, 14.0f, 3.0f, 1.0f);
    g.setColour (recordQuantize < 2 ? dim : effectColour.withAlpha (0.9f));
    g.drawText (quantizeBoxText (recordQuantize), box, juce::Justification::centred, true);

    // Painted last, because the pill lies over the end of the description.
    if (statusTime != 0)
        paintStatusPill (g);
}

// Draws the message in one of two forms: plain text, or a text with a colon, a small coloured
// square and the word for what was copied. The age is read at paint time and its opacity
// multiplies the alpha of each part, so the whole pill fades together.
void PatternEditor::paintStatusPill (juce::Graphics& g)
{
    const float f = statusPillOpacity (millisecondClock() - statusTime);
    if (f <= 0.0f)
        return;

    const int width = getWidth(), height = getHeight();
    const int y0 = height - statusHeight;
    const auto k = findColour (statusIsPlain ? (int) QuorColourId::text : statusScopeColourId (statusScope));
    const auto first = statusIsPlain ? statusText : statusText + ":";
    const auto word = statusIsPlain ? juce::String() : clipboardStatusWord (statusScope, statusExtent);
    const int p = juce::roundToInt (measureGlyphWidth (gridFont, first));
    const int q = juce::roundToInt (measureGlyphWidth (gridFont, word));

    // 9 pixels at each side, and for the longer form 14 for the square with its gap and 5 before
    // the word. Texts of 60 and 40 pixels give 137.
    const int w = p + 18 + (statusIsPlain ? 0 : q + 5 + 14);
    // The right edge is fixed 128 pixels before the grid's edge, so a longer message grows to the
    // left.
    const int x = width - w - 128;
    const juce::Rectangle<float> pill ((float) x, (float) height - 19.0f, (float) w, 16.0f);

    // The nearly opaque surface colour hides the description underneath; the scope's colour is
    // then laid over it as a light tint.
    g.setColour (findColour (QuorColourId::surface).withAlpha (f * 0.92f));
    g.fillRoundedRectangle (pill, 4.0f);
    g.setColour (k.withAlpha (f * 0.16f));
    g.fillRoundedRectangle (pill, 4.0f);
    g.setColour (k.withAlpha (f * 0.55f));
    g.drawRoundedRectangle ((float) x + 0.5f, (float) height - 18.5f, (float) w - 1.0f, 15.0f, 4.0f, 1.0f);

    int textX = x + 9;
    if (! statusIsPlain)
    {
        g.setColour (k.withAlpha (f * 0.95f));
        g.fillRoundedRectangle ((float) x + 9.0f, (float) height - 15.0f, 7.0f, 7.0f, 2.0f);
        // 9 pixels of margin plus the 14 that the square and its gap take up, matching the width
        // worked out above.
        textX = x + 23;
    }
    g.setFont (gridFont);
    g.setColour (findColour (QuorColourId::text).withAlpha (f * 0.78f));
    drawStripText (g, first, textX, y0, p + 2, statusHeight);
    if (word.isNotEmpty())
    {
        g.setColour (k.withAlpha (f));
        drawStripText (g, word, textX + p + 5, y0, q + 2, statusHeight);
    }
}

//============================================================================== Overlays
void PatternEditor::paintDropPreview (juce::Graphics& g)
{
    const int l = getLaneStripHeight();
    const int x = getTrackX (dropHoverTrack);
    const int y = l + (dropHoverRow - getFirstVisibleRow()) * rowHeight + 32;
    // A row scrolled out of view at the top or reaching the bottom strip gets no preview.
    if (y < l + 32 || y > getHeight() - 23)
        return;

    const auto accent = findColour (QuorColourId::accent);
    g.setColour (accent.withAlpha (0.85f));
    g.fillRect (x, y, 42, rowHeight);
    g.setColour (accent);
    g.drawRect (x, y, 42, rowHeight, 2);
    g.setFont (makeGridFont (13.0f));
    g.setColour (findColour (QuorColourId::textOnAccent));
    // The note depends on the current octave: 4 gives 60, and 9 would give 120, which is limited
    // to 119.
    g.drawText (formatNoteName (juce::jlimit (0, 119, 12 * octave + 12)), x, y, 42, rowHeight, juce::Justification::centred, false);
}

void PatternEditor::paintBookmarkBubble (juce::Graphics& g)
{
    const auto* pattern = getCurrentPattern();
    const auto found = pattern->bookmarks.find (hoverBookmarkRow);
    // A hovered row without a bookmark, or one whose name is empty, shows no bubble.
    if (found == pattern->bookmarks.end() || found->second.empty())
        return;

    const auto name = juce::String::fromUTF8 (found->second.c_str());
    const auto font = makeGridFont (13.0f);
    const int p = (int) std::floor (measureGlyphWidth (font, name));
    const int y = getLaneStripHeight() + (hoverBookmarkRow - getFirstVisibleRow()) * rowHeight + 29;

    g.setColour (findColour (QuorColourId::accent).withAlpha (0.92f));
    // The text starts 10 pixels inside the bubble at x 58, and the 22 added to its width leave
    // about the same on the right.
    g.fillRoundedRectangle (48.0f, (float) y, (float) p + 22.0f, 22.0f, 6.0f);
    g.setFont (font);
    g.setColour (findColour (QuorColourId::textOnAccent));
    g.drawText (name, 58, y, p + 2, 22, juce::Justification::centredLeft, false);
}

// Names the chord the notes form and draws it at the given y, which the caller has already put
// through chordBubbleY. Notes without a name draw nothing.
void PatternEditor::paintChordBubble (juce::Graphics& g, const std::vector<int>& notes, int track, int y)
{
    const auto name = juce::String::fromUTF8 (chordNameForNotes (notes.data(), (int) notes.size(), chordNames).c_str());
    if (name.isEmpty())
        return;

    const auto font = makeGridFont (15.0f);
    const int w = (int) std::floor (measureGlyphWidth (font, name)) + 28;
    // The width has to be known first, as chordBubbleX keeps the right edge inside the grid.
    const int x = chordBubbleX (getTrackX (track), w, getWidth());
    const juce::Rectangle<float> bubble ((float) x, (float) y, (float) w, 26.0f);

    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.fillRoundedRectangle (bubble.translated (1.5f, 2.0f), 7.0f);
    g.setColour (findColour (QuorColourId::accent).withAlpha (0.95f));
    g.fillRoundedRectangle (bubble, 7.0f);
    g.setFont (font);
    g.setColour (findColour (QuorColourId::textOnAccent));
    g.drawText (name, bubble, juce::Justification::centred, false);
}

//============================================================================== Scroll bars
void PatternEditor::paintHorizontalBar (juce::Graphics& g)
{
    const int width = getWidth();
    const int yb = getHeight() - 34;
    // The trough runs from x 48 over the width less 52. dragHorizontalThumbTo counts with the same
    // numbers, so a change here must be made there too, or the thumb would slip from under the
    // pointer.
    const int d = juce::jmax (1, width - 52);
    const auto accent = findColour (QuorColourId::accent);
    const auto background = findColour (QuorColourId::background);

    g.setColour (background);
    g.fillRect (0, yb, width, 12);
    g.setColour (scaleChannels (background, 20.0f / 29.0f));
    g.fillRoundedRectangle (48.0f, (float) yb + 2.0f, (float) d, 8.0f, 4.0f);
    // The shading line keeps 2 pixels away from each rounded end, so a trough of 4 pixels or less
    // has no room for it.
    if (d > 4)
    {
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 89));
        g.fillRect (50, yb + 2, d - 4, 1);
    }
    g.setColour (accent.withAlpha ((juce::uint8) 26));
    g.drawRoundedRectangle (48.5f, (float) yb + 2.5f, (float) juce::jmax (0, d - 1), 7.0f, 4.0f, 1.0f);

    const auto thumb = getHorizontalThumbBounds().toFloat();
    // The trough stays drawn even without a thumb.
    if (thumb.isEmpty())
        return;

    const auto surface = findColour (QuorColourId::surface);
    juce::Colour top, bottom, outline;
    // Dragging takes its colours from the accent. Otherwise the thumb is a lightened surface
    // colour, with hovering changing its shades and strengthening the outline.
    if (horizontalBarDragging)
    {
        top = lightenTowardsWhite (accent, 10.0f / 13.0f);
        bottom = accent;
        outline = lightenTowardsWhite (accent, 2.0f / 3.0f);
    }
    else
    {
        top = lightenTowardsWhite (surface, horizontalThumbHovered ? 20.0f / 29.0f : 4.0f / 5.0f);
        bottom = lightenTowardsWhite (surface, horizontalThumbHovered ? 20.0f / 23.0f : 20.0f / 21.0f);
        outline = accent.withAlpha ((juce::uint8) (horizontalThumbHovered ? 128 : 56));
    }
    // Both points have the same x, so the gradient runs straight down the thumb.
    g.setGradientFill (juce::ColourGradient (top, 0.0f, thumb.getY(), bottom, 0.0f, thumb.getBottom(), false));
    g.fillRoundedRectangle (thumb, 4.0f);
    if (thumb.getWidth() > 4.0f)
    {
        g.setColour (juce::Colours::white.withAlpha (horizontalBarDragging ? 0.22f : 0.08f));
        g.fillRect (thumb.getX() + 2.0f, thumb.getY() + 1.0f, thumb.getWidth() - 4.0f, 1.0f);
    }
    g.setColour (outline);
    g.drawRoundedRectangle (thumb.reduced (0.5f), 4.0f, 1.0f);
}

void PatternEditor::paintVerticalBar (juce::Graphics& g)
{
    const int width = getWidth();
    const int top = getGridTop();
    // The same height that dragVerticalThumbTo divides by when it turns the pointer's place into a
    // fraction.
    const int length = juce::jmax (1, getVisibleRowCount() * rowHeight);

    g.setColour (findColour (QuorColourId::background));
    // Filled even when there is no bar, so that one shown before is wiped out.
    g.fillRect (width - 9, top, 9, length);
    if (! hasVerticalBar())
        return;

    g.setColour (findColour (QuorColourId::outline).withAlpha ((juce::uint8) 115));
    g.fillRoundedRectangle ((float) width - 6.0f, (float) top, 6.0f, (float) length, 3.0f);
    g.setColour (findColour (QuorColourId::textDim).withAlpha (verticalBarDragging ? 0.95f : 0.6f));
    g.fillRoundedRectangle (getVerticalThumbBounds().toFloat().reduced (0.5f), 3.0f);
}

//============================================================================== Paint steps after the rows
void PatternEditor::paintOverlays (juce::Graphics& g)
{
    // A repaint often covers a small part of the grid, such as a row band, so parts outside the
    // clip region are passed over.
    if (g.clipRegionIntersects ({ 0, getHeight() - statusHeight, getWidth(), statusHeight }))
        paintStatusStrip (g);

    if (headerDragging && song.isValidTrack (draggedTrack) && dropSlot >= 0)
        paintDropMarker (g);
    if (dropHoverRow >= 0 && dropHoverTrack >= 0 && song.isValidTrack (dropHoverTrack))
        paintDropPreview (g);
    if (hoverBookmarkRow >= 0)
        paintBookmarkBubble (g);

    const int l = getLaneStripHeight();
    if (pendingChord && ! chordCells.empty() && song.isValidTrack (chordTrack))
    {
        std::vector<int> notes;
        for (const auto& c : chordCells)
            notes.push_back (c.note);
        // The chord's own row, which may be out of view. chordBubbleY then holds the bubble inside
        // the grid.
        const int y = l + (chordRow - getFirstVisibleRow()) * rowHeight;
        paintChordBubble (g, notes, chordTrack, chordBubbleY (y, true, l, getHeight()));
    }
    if (! heldRecordNotes.empty() && isPlaying() && song.isValidTrack (cursorTrack))
    {
        std::vector<int> notes;
        // Notes held on another track or recorded into another pattern do not belong to the chord
        // shown here.
        for (const auto& [note, held] : heldRecordNotes)
            if (held.pattern == patternIndex && held.track == cursorTrack)
                notes.push_back (note);
        // The middle of the view rather than a row's place, so the bubble does not move with the
        // rows during playback.
        const int y = l + (getVisibleRowCount() / 2) * rowHeight;
        paintChordBubble (g, notes, cursorTrack, chordBubbleY (y, false, l, getHeight()));
    }

    // The bars come last and so lie over bubbles that reach into them.
    if (needsHorizontalBar() && g.clipRegionIntersects (getHorizontalBarBounds()))
        paintHorizontalBar (g);
    if (g.clipRegionIntersects ({ getWidth() - 9, getGridTop(), 9, juce::jmax (1, getVisibleRowCount() * rowHeight) }))
        paintVerticalBar (g);
}
