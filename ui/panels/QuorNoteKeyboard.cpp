/*
 * Shows a 25-key piano with a small header and turns mouse presses into note callbacks. resized
 * fills keys with 15 white keys and then 10 black ones, or leaves it empty when there is no room;
 * hit testing, painting and presses rely on that order. pressKey and releaseKey keep at most one
 * note sounding and remember its number. The keys light up through setLitNote alone, so a press by
 * itself does not light its key. Octave steps from the wheel go out to the owner, and setOctave
 * changes what is shown.
 */
#include "QuorNoteKeyboard.h"

#include "ui/look/ColourTheme.h"
#include "ui/look/FontSet.h"

namespace cid = quornote::QuorColourId;

namespace
{
// Semitones above the lowest key. The value 12 stands at index 7, which paint uses to find the
// start of the upper octave.
constexpr int whiteSemitones[] = { 0, 2, 4, 5, 7, 9, 11, 12, 14, 16, 17, 19, 21, 23, 24 };
constexpr int blackSemitones[] = { 1, 3, 6, 8, 10, 13, 15, 18, 20, 22 };
// Indexed by semitone, not by position in keys, so white and black captions alternate: 0 is "Z", 1
// is "S" and 12 is "Q".
constexpr const char* captions[] = { "Z", "S", "X", "D", "C", "V", "G", "B", "H", "N", "J", "M", "Q",
                                     "2", "W", "3", "E", "R", "5", "T", "6", "Y", "7", "U", "I" };

} // namespace

QuorNoteKeyboard::QuorNoteKeyboard()
{
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
}

void QuorNoteKeyboard::setOctave (int value)
{
    // Clamped before the comparison, so asking for 12 while at 9 changes nothing and repaints
    // nothing. A note held at this moment keeps the number it started with.
    value = juce::jlimit (0, 9, value);
    if (value == octave)
        return;
    octave = value;
    repaint();
}

void QuorNoteKeyboard::setLitNote (int note, bool lit)
{
    if (note < 0 || note > 127 || litNotes[(size_t) note] == lit)
        return;
    litNotes[(size_t) note] = lit;
    repaint();
}

void QuorNoteKeyboard::setLabelTypeface (juce::Typeface::Ptr face)
{
    labelTypeface = std::move (face);
    repaint();
}

// Semitone 4 at octave 5 is note 64. At octave 9 the top keys would pass the range, since 24 + 108
// is 132, so they all give 127. keyIndex is not checked here and must be valid.
int QuorNoteKeyboard::noteOf (int keyIndex) const
{
    return juce::jlimit (0, 127, keys[(size_t) keyIndex].semitone + 12 * octave);
}

//============================================================================== layout and hits
void QuorNoteKeyboard::resized()
{
    keys.clear();
    // Leaves 10 at each side, 34 above for the header and 8 below.
    const float areaWidth = (float) juce::jmax (0, getWidth() - 20);
    const float areaHeight = (float) juce::jmax (0, getHeight() - 42);
    // With no room keys stays empty: keyAt then finds nothing and paint stops after the header.
    if (areaWidth < 4.0f || areaHeight < 4.0f)
        return;

    const float whiteWidth = areaWidth / 15.0f;
    for (int i = 0; i < 15; ++i)
    {
        const int s = whiteSemitones[i];
        keys.push_back ({ 10.0f + (float) i * whiteWidth, 34.0f, whiteWidth, areaHeight, s, false, s >= 12, captions[s] });
    }
    for (int s : blackSemitones)
    {
        // Finds the white key just below this black one; each black semitone has one, so the
        // search ends. For 6 it stops at j = 3, and the key is centred on the line between white
        // keys 3 and 4, as 0.31 is half of its width of 0.62.
        int j = 0;
        while (whiteSemitones[j] != s - 1)
            ++j;
        keys.push_back ({ 10.0f + (float) (j + 1) * whiteWidth - 0.31f * whiteWidth, 34.0f, 0.62f * whiteWidth,
                          0.62f * areaHeight, s, true, s >= 12, captions[s] });
    }
}

int QuorNoteKeyboard::keyAt (juce::Point<float> p) const
{
    const auto contains = [p] (const Key& k)
    {
        // Right and bottom edges are left out, so a point on the line between two white keys
        // belongs to the right one only.
        return k.x <= p.x && p.x < k.x + k.width && k.y <= p.y && p.y < k.y + k.height;
    };
    // Black keys lie over the white ones and must be tried first, or a point on a black key would
    // report the white key beneath.
    for (int i = (int) keys.size() - 1; i >= 15; --i)
        if (contains (keys[(size_t) i]))
            return i;
    for (int i = 0; i < juce::jmin (15, (int) keys.size()); ++i)
        if (contains (keys[(size_t) i]))
            return i;
    return -1;
}

bool QuorNoteKeyboard::inPin (juce::Point<float> p) const
{
    return p.x >= 101.0f && p.x < 198.0f && p.y >= 8.0f && p.y < 34.0f;
}

bool QuorNoteKeyboard::inClose (juce::Point<float> p) const
{
    const float w = (float) getWidth();
    // The 8 by 8 cross that paint draws, with 4 more on each side.
    return p.x >= w - 26.0f && p.x < w - 10.0f && p.y >= 13.0f && p.y < 29.0f;
}

//============================================================================== mouse
void QuorNoteKeyboard::mouseMove (const juce::MouseEvent& e)
{
    const int key = keyAt (e.position);
    const bool pin = inPin (e.position), close = inClose (e.position);
    // Repaints only when a hover target changes, not on every move within one key.
    if (key == hoveredKey && pin == pinHovered && close == closeHovered)
        return;
    hoveredKey = key;
    pinHovered = pin;
    closeHovered = close;
    repaint();
}

void QuorNoteKeyboard::mouseExit (const juce::MouseEvent&)
{
    if (hoveredKey < 0 && ! pinHovered && ! closeHovered)
        return;
    hoveredKey = -1;
    pinHovered = closeHovered = false;
    repaint();
}

void QuorNoteKeyboard::mouseDown (const juce::MouseEvent& e)
{
    if (inClose (e.position))
    {
        if (onClose)
            onClose();
    }
    else if (inPin (e.position))
    {
        keepOpen = ! keepOpen;
        if (onKeepOpenChanged)
            onKeepOpenChanged (keepOpen);
        repaint();
    }
    else
    {
        // A point off the keys gives -1, which pressKey ignores.
        pressKey (keyAt (e.position));
    }
}

void QuorNoteKeyboard::mouseDrag (const juce::MouseEvent& e)
{
    // A drag that began off the keys plays nothing. Sliding off them ends the note, and moving
    // back on starts no other until the next press.
    if (pressedKey < 0)
        return;
    const int key = keyAt (e.position);
    if (key < 0)
        releaseKey();
    else
        pressKey (key);
}

void QuorNoteKeyboard::mouseUp (const juce::MouseEvent&)
{
    // Does nothing when no key is held, but onMouseUp still follows, after the note off.
    releaseKey();
    if (onMouseUp)
        onMouseUp();
}

void QuorNoteKeyboard::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (e.mods.isCtrlDown())
    {
        // The editor zooms on Ctrl+wheel anywhere, over the keyboard too.
        if (auto* parent = getParentComponent())
            parent->mouseWheelMove (e.getEventRelativeTo (parent), wheel);
        return;
    }
    const int direction = wheel.deltaY > 0.0f ? 1 : (wheel.deltaY < 0.0f ? -1 : 0);
    if (direction != 0 && onOctaveStep)
        onOctaveStep (direction);
}

void QuorNoteKeyboard::pressKey (int keyIndex)
{
    // The check for the same key keeps a drag inside one key from striking it again on each mouse
    // event.
    if (keyIndex < 0 || keyIndex >= (int) keys.size() || keyIndex == pressedKey)
        return;
    // The old note ends before the new one starts, so a slide across keys sends off and on in
    // turn.
    releaseKey();
    pressedKey = keyIndex;
    pressedNote = noteOf (keyIndex);
    if (onNoteOn)
        onNoteOn (pressedNote);
    repaint();
}

void QuorNoteKeyboard::releaseKey()
{
    if (pressedKey < 0)
        return;
    // The note its press sent, even when the octave changed meanwhile.
    const int note = pressedNote;
    // Cleared before the callback, so a call that comes back here finds nothing pressed and sends
    // no second note off.
    pressedKey = -1;
    pressedNote = -1;
    if (onNoteOff)
        onNoteOff (note);
    repaint();
}

//============================================================================== painting
juce::Font QuorNoteKeyboard::captionFont (float height) const
{
    return labelTypeface != nullptr ? quornote::makeUiFont (labelTypeface, height) : juce::Font (height);
}

void QuorNoteKeyboard::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const auto textColour = findColour (cid::text);
    const auto dimText = findColour (cid::textDim);
    const auto accent = findColour (cid::accent);
    const auto windowBackground = findColour (cid::background);
    // A lit key is filled with the accent; in the light-accent themes the text colour is nearly the
    // accent itself, so its letter takes the theme's colour for text on the accent.
    const auto onAccent = findColour (cid::textOnAccent);

    g.setColour (quornote::atAlphaByte (quornote::lightenTowardsWhite (findColour (cid::surface), 0.962f), 250));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 9.0f);
    g.setColour (quornote::atAlphaByte (accent, 128));
    // Drawn inwards by 0.75 because the line of 1.2 is centred on its path; otherwise its outer
    // half would be cut off at the edge.
    g.drawRoundedRectangle (juce::Rectangle<float> (0.0f, 0.0f, w, h).reduced (0.75f), 9.0f, 1.2f);

    // Header: icon, title, pin, octave, close.
    g.setColour (quornote::atAlphaByte (accent, 82));
    g.fillRoundedRectangle (10.0f, 12.0f, 22.0f, 18.0f, 4.0f);
    g.setColour (juce::Colours::white.withAlpha (0.9f));
    g.drawRect (juce::Rectangle<float> (15.0f, 17.0f, 12.0f, 8.0f), 1.0f);
    for (float x : { 19.0f, 23.0f })
        g.fillRect (juce::Rectangle<float> (x - 0.5f, 17.0f, 1.0f, 5.0f));

    g.setColour (textColour);
    g.setFont (captionFont (10.5f));
    g.drawText ("KEYBOARD", juce::Rectangle<float> (40.0f, 8.0f, 56.0f, 26.0f), juce::Justification::centredLeft, false);

    const auto pin = juce::Rectangle<float> (106.5f, 16.5f, 8.0f, 8.0f);
    if (keepOpen)
    {
        g.setColour (accent);
        g.fillEllipse (pin);
    }
    else
    {
        g.setColour (pinHovered ? textColour.withAlpha (0.95f) : dimText.withAlpha (0.65f));
        g.drawEllipse (pin, 1.3f);
    }
    g.setColour (keepOpen ? textColour.withAlpha (0.9f) : (pinHovered ? textColour.withAlpha (0.65f) : dimText.withAlpha (0.65f)));
    g.setFont (captionFont (10.0f));
    g.drawText ("(keep open)", juce::Rectangle<float> (123.0f, 8.0f, 78.0f, 26.0f), juce::Justification::centredLeft, false);

    g.setColour (quornote::atAlphaByte (accent, 230));
    g.setFont (captionFont (11.0f));
    g.drawText ("Oct " + juce::String (octave), juce::Rectangle<float> (w - 86.0f, 8.0f, 52.0f, 26.0f),
                juce::Justification::centredRight, false);

    g.setColour (closeHovered ? textColour.withAlpha (0.95f) : dimText.withAlpha (0.7f));
    g.drawLine (w - 22.0f, 17.0f, w - 14.0f, 25.0f, 1.4f);
    g.drawLine (w - 22.0f, 25.0f, w - 14.0f, 17.0f, 1.4f);

    // Past this point keys holds all 25 entries, so the fixed indices below are valid.
    if (keys.empty())
        return;

    // Goes by note number, so the lit keys move along when the octave changes.
    const auto lit = [this] (int i) { return litNotes[(size_t) noteOf (i)]; };

    // White keys first, so that the black ones drawn afterwards cover their edges. The tint lies
    // over the base fill, and a lit key takes no hover tint.
    for (int i = 0; i < 15; ++i)
    {
        const auto& k = keys[(size_t) i];
        const auto box = juce::Rectangle<float> (k.x, k.y, k.width, k.height);
        g.setColour (quornote::atAlphaByte (textColour, 235));
        g.fillRect (box.reduced (0.6f));
        if (lit (i))
        {
            g.setColour (quornote::atAlphaByte (accent, 217));
            g.fillRect (box.reduced (0.6f));
        }
        else if (i == hoveredKey)
        {
            g.setColour (quornote::atAlphaByte (accent, 38));
            g.fillRect (box.reduced (0.6f));
        }
        g.setColour (quornote::atAlphaByte (windowBackground, 140));
        g.drawRect (box, 1.0f);
        g.setColour (lit (i) ? onAccent : quornote::atAlphaByte (windowBackground, 217));
        g.setFont (captionFont (10.0f));
        g.drawText (k.label, juce::Rectangle<float> (k.x + 1.0f, k.y + k.height - 17.0f, k.width - 2.0f, 16.0f),
                    juce::Justification::centred, false);
    }

    for (int i = 15; i < (int) keys.size(); ++i)
    {
        const auto& k = keys[(size_t) i];
        const auto box = juce::Rectangle<float> (k.x, k.y, k.width, k.height);
        g.setColour (windowBackground.withMultipliedBrightness (0.74f));
        g.fillRoundedRectangle (box, 2.0f);
        if (lit (i) || i == hoveredKey)
        {
            g.setColour (quornote::atAlphaByte (accent, lit (i) ? 230 : 71));
            g.fillRoundedRectangle (box, 2.0f);
        }
        g.setColour (lit (i) ? onAccent : quornote::atAlphaByte (textColour, 242));
        g.setFont (captionFont (8.5f));
        g.drawText (k.label, box, juce::Justification::centred, false);
    }

    // Octave marks: a line where the upper octave starts, a bar under the first octave's white keys.
    const auto& upperC = keys[7];
    const float keysBottom = keys[0].y + keys[0].height;
    g.setColour (quornote::atAlphaByte (dimText, 115));
    g.fillRect (juce::Rectangle<float> (upperC.x, 34.0f, 1.0f, keysBottom - 34.0f));
    g.setColour (quornote::atAlphaByte (accent, 191));
    g.fillRect (juce::Rectangle<float> (keys[0].x, keysBottom - 2.5f, upperC.x - keys[0].x, 2.5f));
}
