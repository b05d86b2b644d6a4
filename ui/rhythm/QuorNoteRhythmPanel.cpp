/*
 * Shows a RhythmState as a ring, six dials, a step strip and texts, and lets the pointer, the
 * wheel and a typed number change it. Dial, ring and octave changes are written into state at once
 * and pass through changed(), which sanitises and repaints. The owner hears of them later, when
 * the drag, wheel burst or entry ends, as one before-and-after pair sent by emitStateEdit. The
 * rectangles computed in resized() are shared by painting, hit tests, cursors and tooltips. A
 * setState() from outside drops a running drag or wheel burst without reporting it.
 */
#include "QuorNoteRhythmPanel.h"
#include "RhythmTables.h"

#include "ui/look/ColourTheme.h"
#include "ui/look/NoteNames.h"

#include <cmath>

namespace quornote
{
namespace
{
constexpr juce::uint32 foundNameGreen = 0xFF5FB46A;
const juce::Colour accentedHit (230, 179, 89);
const juce::Colour ringHit (194, 139, 41);
const juce::Colour stripHit (179, 128, 38);

juce::String tooltipForDial (int dial)
{
    switch (dial)
    {
        case 0: return "Hits\nHow many beats to spread across the steps.\n\nChange:  drag, scroll, or double-click to type.\n"
                       "Idea:  the uneven spacing is the point -- try 7 over 16.";
        case 1: return "Steps\nHow many rows the rhythm spans (1 step = 1 row).\n\nChange:  drag, scroll, or double-click to type.\n"
                       "Polyrhythm:  put different STEPS on two tracks.";
        case 2: return "Rotate\nSlides the whole rhythm around the loop.\n\nChange:  drag, scroll, or drag the ring sideways.\n"
                       "Use:  shift the downbeat for instant variations.";
        case 3: return "Accents\nSpreads this many louder hits among the hits.\n\nHow:  the same even-spacing trick, one level up.\n"
                       "Change:  drag, scroll, or double-click to type.";
        case 4: return "Note\nThe note each hit plays (the key, in scale modes).\n\nChange:  drag or scroll.";
        default: return "Play mode\nWhat each hit plays -- one note, a chord, or a scale walk.\n\n"
                        "Notes:  1 single, OCT root+octave, 5th power.\n"
                        "Chords:  sus / 7th / m7 / M7 / MIN / MAJ walk that chord.\n"
                        "Scales:  scl+ / scl- walk up/down, scl~ bounces, scl? wanders -- always in key.\n"
                        "Change:  drag or scroll.";
    }
}

/** Truncating division, as every pixel rule of the panel is given. */
int divideTowardZero (int numerator, int denominator) { return numerator / denominator; }
} // namespace

// Reads an optional leading minus and then digits up to the first other character, so "-4" gives
// -4, "12-3" gives 12, and an empty text or a lone "-" gives 0. The range of the dial is not
// checked here; that is left to the sanitise step after the value is stored.
int parseRhythmEntry (const juce::String& text)
{
    auto p = text.getCharPointer();
    const bool negative = *p == '-';
    if (negative)
        ++p;

    int value = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        value = juce::jmin (value * 10 + (int) (*p - '0'), 100000);   // four characters never get near the limit
    return negative ? -value : value;
}

QuorNoteRhythmPanel::QuorNoteRhythmPanel()
{
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);

    // The minus is let through because parseRhythmEntry accepts a negative number.
    numericEntry.setInputRestrictions (4, "0123456789-");
    numericEntry.setJustification (juce::Justification::centred);
    numericEntry.setSelectAllWhenFocused (true);
    numericEntry.onReturnKey = [this] { commitNumericEntry(); };
    numericEntry.onFocusLost = [this] { commitNumericEntry(); };
    numericEntry.onEscapeKey = [this] { cancelNumericEntry(); };
    // Added without being shown; openNumericEntry makes it visible.
    addChildComponent (numericEntry);
}

// The entry is a member, so it is destroyed after this body has run. Clearing its callbacks first
// keeps a focus loss during teardown from calling back into a panel that is already partly
// destroyed.
QuorNoteRhythmPanel::~QuorNoteRhythmPanel()
{
    stopTimer();
    numericEntry.onReturnKey = nullptr;
    numericEntry.onFocusLost = nullptr;
    numericEntry.onEscapeKey = nullptr;
}

//============================================================================== interface
void QuorNoteRhythmPanel::setState (const RhythmState& newState)
{
    // A pending wheel burst is dropped, not flushed: its start state belongs to the state being
    // replaced, and reporting it would pair the two wrongly.
    stopTimer();
    wheelDial = -1;
    // The button may still be down. With both drag markers at -1 the remaining drag events change
    // nothing, and the flag tells mouseUp to end the gesture without an edit.
    if (dragDial >= 0 || ringDragStartRotation >= 0)
        gestureAbandoned = true;
    dragDial = -1;
    ringDragStartRotation = -1;

    state = newState;
    state.sanitise();
    statusText = {};
    repaint();
}

void QuorNoteRhythmPanel::setFonts (const FontSet& newFonts)
{
    fonts = newFonts;
    repaint();
}

void QuorNoteRhythmPanel::setStatusText (juce::String text)
{
    // Stays until the next change or setState() clears it; paint then falls back to the target
    // label.
    statusText = std::move (text);
    repaint();
}

// Returns the dial's index, or -1 in the gaps between the boxes and elsewhere.
int QuorNoteRhythmPanel::dialAt (juce::Point<int> position) const
{
    for (int i = 0; i < (int) dialAreas.size(); ++i)
        if (dialAreas[(size_t) i].contains (position))
            return i;
    return -1;
}

std::uint32_t QuorNoteRhythmPanel::displayMask() const noexcept
{
    // Composed afresh from state on each call, so there is no cached mask to keep in step with an
    // edit.
    return composeRhythmMasks (state).hits;
}

std::uint32_t QuorNoteRhythmPanel::displayAccentMask() const noexcept
{
    return composeRhythmMasks (state).accents;
}

int QuorNoteRhythmPanel::getDialValue (int dial) const noexcept
{
    switch (dial)
    {
        case 0: return state.hits;
        case 1: return state.steps;
        case 2: return state.rotation;
        case 3: return state.accents;
        case 4: return state.baseNote;
        default: return state.playMode;
    }
}

// Stores the value as given for dials 0 to 4 and relies on changed() to bring the state into
// range, so callers may pass a raw drag result or typed number. It does not report the edit: the
// caller keeps the state from before and passes it to emitStateEdit when the gesture is over.
void QuorNoteRhythmPanel::setDialValue (int dial, int value)
{
    switch (dial)
    {
        case 0: state.hits = value; break;
        case 1: state.steps = value; break;
        case 2: state.rotation = value; break;
        case 3: state.accents = value; break;
        case 4: state.baseNote = value; break;
        // Play modes go round instead of stopping at an end. The second addition is needed because
        // % keeps the sign in C++: -1 gives -1, then 12, and 13 gives 0.
        default: state.playMode = ((value % 13) + 13) % 13; break;
    }
    changed();
}

juce::String QuorNoteRhythmPanel::dialEditName (int dial)
{
    static const char* const names[] = { "Rhythm: hits", "Rhythm: steps", "Rhythm: rotate",
                                         "Rhythm: accents", "Rhythm: note", "Rhythm: play" };
    // The clamp keeps an index outside 0 to 5 from reading past the table.
    return names[juce::jlimit (0, 5, dial)];
}

juce::String QuorNoteRhythmPanel::dialCaption (int dial)
{
    static const char* const captions[] = { "HITS", "STEPS", "ROTATE", "ACCENTS", "NOTE", "PLAY" };
    return captions[juce::jlimit (0, 5, dial)];
}

juce::String QuorNoteRhythmPanel::dialValueText (int dial) const
{
    if (dial == 4)
        return noteName (state.baseNote);
    if (dial == 5)
        return playModeName (state.playMode);
    return juce::String (getDialValue (dial));
}

juce::String QuorNoteRhythmPanel::formulaText() const
{
    // Counts the hits of the composed mask instead of using state.hits, so the formula agrees with
    // the ring and the strip when the gaps are filled.
    return "E(" + juce::String (countHits (displayMask(), state.steps)) + "," + juce::String (state.steps) + ")";
}

juce::String QuorNoteRhythmPanel::presetNameText() const
{
    const auto name = rhythmPresetName (state);
    // The empty result is a signal to paint, which then shows its invitation to pick a rhythm.
    if (name.isEmpty())
        return {};
    return (state.gaps ? "gaps of: " : "") + name;
}

// The one way an edit reaches the owner. Equal states are not reported, so a dial dragged away and
// back to its start leaves no edit behind.
void QuorNoteRhythmPanel::emitStateEdit (const RhythmState& before, const juce::String& name)
{
    if (before == state)
        return;
    if (onStateEdited)
        onStateEdited (before, state, name);
}

// Ends a wheel burst and reports it as a single edit. Three notches on HITS from 5 to 8 give one
// edit from 5 to 8, because wheelStartState was taken before the first notch. Does nothing but
// stop the timer when no burst is pending.
void QuorNoteRhythmPanel::flushWheelEdit()
{
    stopTimer();
    if (wheelDial < 0)
        return;

    const auto name = wheelDial == octavesWheelDial ? juce::String ("Rhythm: octaves") : dialEditName (wheelDial);
    // Cleared after the name is taken but before the report, so a flush or setState() reached from
    // the owner's callback finds no burst left.
    wheelDial = -1;
    emitStateEdit (wheelStartState, name);
}

void QuorNoteRhythmPanel::timerCallback()
{
    // Each notch restarts the timer, so this runs only after a pause of wheelBurstMs, and the
    // flush stops the timer again.
    flushWheelEdit();
}

// The common tail of dial, ring and octave changes. A status text describes an earlier stamp, so
// it goes as soon as the rhythm differs.
void QuorNoteRhythmPanel::changed()
{
    state.sanitise();
    statusText = {};
    repaint();
}

// Separate from the edit report: a drag, a closed entry or a stamp ends with this call whether or
// not the state changed.
void QuorNoteRhythmPanel::interactionDone()
{
    if (onInteractionDone)
        onInteractionDone();
}

//============================================================================== numeric entry
void QuorNoteRhythmPanel::openNumericEntry (int dial)
{
    // The click that led here has posted a delayed interactionDone(); clearing the flag makes that
    // message do nothing, so the focus stays with the entry.
    refocusPending = false;
    // From here paint leaves out this dial's value, resized() moves the entry along with the box,
    // and a press on the panel commits it.
    entryDial = dial;

    // Colours are looked up at each opening, so the entry follows a theme changed since the last
    // one. Colour and font come before setText because a TextEditor gives them to text as it is
    // inserted.
    const auto c1 = findColour (QuorColourId::background);
    const auto c5 = findColour (QuorColourId::text);
    numericEntry.setColour (juce::TextEditor::backgroundColourId, c1);
    numericEntry.setColour (juce::TextEditor::textColourId, c5);
    numericEntry.setColour (juce::TextEditor::outlineColourId, juce::Colour (0x99E0A030));
    numericEntry.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (amber));
    numericEntry.setColour (juce::TextEditor::highlightColourId, juce::Colour (0x4CE0A030));
    numericEntry.applyColourToAllText (c5);
    numericEntry.setFont (makeUiFont (fonts.medium, 13.0f));

    numericEntry.setBounds (dialAreas[(size_t) juce::jlimit (0, 5, dial)]);
    numericEntry.setText (juce::String (getDialValue (dial)), juce::dontSendNotification);
    numericEntry.setVisible (true);
    numericEntry.grabKeyboardFocus();
    numericEntry.selectAll();
}

void QuorNoteRhythmPanel::commitNumericEntry()
{
    if (entryDial < 0)
        return;

    const int dial = entryDial;
    const int value = parseRhythmEntry (numericEntry.getText());
    // Must be cleared before the entry is hidden. Hiding it takes its focus away, and onFocusLost
    // calls this method again; the test at the top then returns instead of committing twice. The
    // dial and the text are read beforehand for the same reason.
    entryDial = -1;
    numericEntry.setVisible (false);

    const auto before = state;
    setDialValue (dial, value);
    emitStateEdit (before, dialEditName (dial));
    interactionDone();
}

void QuorNoteRhythmPanel::cancelNumericEntry()
{
    if (entryDial < 0)
        return;

    // The same order as in a commit: with entryDial already -1, the focus loss caused by hiding
    // cannot turn the cancel into a commit.
    entryDial = -1;
    numericEntry.setVisible (false);
    interactionDone();
}

//============================================================================== mouse
void QuorNoteRhythmPanel::mouseMove (const juce::MouseEvent& e)
{
    const bool onDial = dialAt (e.getPosition()) >= 0;
    // Repaints only when the pointer crosses onto or off the dials, not on each move.
    if (onDial != hoverOnDial)
    {
        hoverOnDial = onDial;
        repaint();
    }
}

void QuorNoteRhythmPanel::mouseExit (const juce::MouseEvent&)
{
    if (hoverOnDial)
    {
        hoverOnDial = false;
        repaint();
    }
}

void QuorNoteRhythmPanel::mouseDown (const juce::MouseEvent& e)
{
    // Pending edits are closed before the snapshot below is taken. Otherwise a wheel burst or a
    // typed number would be mixed into the drag's own edit.
    flushWheelEdit();
    if (entryDial >= 0)
        commitNumericEntry();

    gestureAbandoned = false;
    moved = false;
    dragDial = dialAt (e.getPosition());
    if (dragDial >= 0)
    {
        dragStartState = state;
        dragStartValue = getDialValue (dragDial);
    }
    else if (ringArea.contains (e.getPosition()))
    {
        dragStartState = state;
        // The start rotation also marks a running ring drag: mouseDrag and mouseUp take 0 or more
        // as "dragging" and -1 as "not".
        ringDragStartRotation = state.rotation;
    }
}

void QuorNoteRhythmPanel::mouseDrag (const juce::MouseEvent& e)
{
    if (dragDial >= 0)
    {
        // Set by the first drag event, even if the value stays the same; it tells a drag from a
        // plain click, while emitStateEdit decides whether there is an edit.
        moved = true;
        const int k = e.mods.isShiftDown() ? 24 : 8;
        // Computed from the value at the press, so truncated pixels do not add up over many
        // events. Moving up gives a negative distance and raises the value: 20 pixels up is -20 /
        // 8 = -2, so the dial gains 2, while with Shift -20 / 24 is 0 and nothing changes yet.
        setDialValue (dragDial, dragStartValue - divideTowardZero (e.getDistanceFromDragStartY(), k));
    }
    else if (ringDragStartRotation >= 0)
    {
        moved = true;
        // One step per 14 pixels, to the right for more: 30 pixels add 2, and up to 13 pixels
        // either way leave the rotation alone. A result out of range is left to changed().
        state.rotation = ringDragStartRotation + divideTowardZero (e.getDistanceFromDragStartX(), 14);
        changed();
    }
}

// Ends the press in this order: an abandoned gesture, a dial, the ring, and last the click areas,
// which are judged by where the button is released.
void QuorNoteRhythmPanel::mouseUp (const juce::MouseEvent& e)
{
    const int dial = dragDial;
    const int ringStart = ringDragStartRotation;
    // The markers are reset before a callback can run. If the owner answers the edit with
    // setState(), that call must not take the finished drag for a running one and mark it
    // abandoned.
    dragDial = -1;
    ringDragStartRotation = -1;

    if (gestureAbandoned)
    {
        // The stored state changed under the gesture (an undo); it ends without an edit.
        gestureAbandoned = false;
        interactionDone();
        return;
    }

    if (dial >= 0)
    {
        if (moved)
        {
            // Reported before interactionDone(), so the owner has the new state by the time the
            // gesture is declared over.
            emitStateEdit (dragStartState, dialEditName (dial));
            interactionDone();
        }
        else if (entryDial < 0)
        {
            // Waits a turn: a double-click that opens the entry cancels it, so the entry keeps the focus.
            refocusPending = true;
            // The weak reference covers a panel deleted before the message is delivered. JUCE
            // calls mouseDoubleClick after the second mouseUp, so the entry opens before this
            // message runs and finds the flag still there to clear. With several clicks queued,
            // the first message clears the flag and the others do nothing.
            juce::MessageManager::callAsync ([safe = juce::WeakReference<QuorNoteRhythmPanel> (this)]
            {
                if (auto* panel = safe.get(); panel != nullptr && panel->refocusPending)
                {
                    panel->refocusPending = false;
                    panel->interactionDone();
                }
            });
        }
        return;
    }

    if (ringStart >= 0)
    {
        if (moved)
            emitStateEdit (dragStartState, "Rhythm: rotate");
        interactionDone();
        return;
    }

    const auto position = e.getPosition();
    if (nameMode > 0 && nameArea.contains (position))
    {
        // Opening the library or the scale choice returns without interactionDone(), unlike the
        // stamp and gaps clicks below.
        if (onOpenLibrary)
            onOpenLibrary();
        return;
    }
    if (state.isScaleNoteMode() && scaleArea.contains (position))
    {
        if (onPickScale)
            onPickScale();
        return;
    }
    if (stampArea.contains (position))
    {
        // A stamp hands out the state but does not change it, so no state edit follows.
        if (onStamp)
            onStamp (state);
        interactionDone();
        return;
    }
    if (gapsArea.contains (position))
    {
        // Changes a single flag and so reports at once, with no burst or drag to wait for. It
        // falls through to the interactionDone() below, which also serves clicks on empty parts of
        // the panel.
        const auto before = state;
        state.gaps = ! state.gaps;
        statusText = {};
        repaint();
        emitStateEdit (before, "Rhythm: gaps");
    }
    interactionDone();
}

void QuorNoteRhythmPanel::mouseDoubleClick (const juce::MouseEvent& e)
{
    const int dial = dialAt (e.getPosition());
    // Only the four number dials can be typed into. NOTE and PLAY show names, which the digit-only
    // entry could not take.
    if (dial >= 0 && dial <= 3)
        openNumericEntry (dial);
}

void QuorNoteRhythmPanel::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (e.mods.isCtrlDown())
        return juce::Component::mouseWheelMove (e, wheel);   // the editor zooms, over the dials too
    if (wheel.deltaY == 0.0f)
        return;
    // Only the direction counts: a notch is one step however large its delta.
    const int step = wheel.deltaY > 0.0f ? 1 : -1;
    const auto position = e.getPosition();

    if (state.isScaleNoteMode() && scaleArea.contains (position))
    {
        // The octaves have a dial number of their own, so scrolling them forms a burst apart from
        // the six dials. Further notches over the same place skip this block and keep the first
        // start state.
        if (wheelDial != octavesWheelDial)
        {
            flushWheelEdit();
            wheelStartState = state;
            wheelDial = octavesWheelDial;
        }
        state.octaves = juce::jlimit (1, 4, state.octaves + step);
        changed();
        startTimer (wheelBurstMs);
        return;
    }

    int dial = dialAt (position);
    if (dial < 0)
    {
        if (! ringArea.contains (position))
            return;
        // The ring stands in for the HITS dial, or STEPS with Shift. Moving between the ring and
        // the matching dial therefore continues the same burst, while pressing Shift in mid-scroll
        // starts a new one.
        dial = e.mods.isShiftDown() ? 1 : 0;
    }

    if (dial != wheelDial)
    {
        // The flush has to come first: it reports wheelStartState, which the next line overwrites.
        flushWheelEdit();
        wheelStartState = state;
        wheelDial = dial;
    }
    setDialValue (dial, getDialValue (dial) + step);
    startTimer (wheelBurstMs);
}

juce::MouseCursor QuorNoteRhythmPanel::getMouseCursor()
{
    // No event is passed in here, so the position is asked for. The name and scale areas count
    // only under the same conditions that mouseUp applies, so the hand does not appear where a
    // click would do nothing.
    const auto position = getMouseXYRelative();
    if (dialAt (position) >= 0)
        return juce::MouseCursor::UpDownResizeCursor;
    if (stampArea.contains (position) || gapsArea.contains (position)
        || (nameMode > 0 && nameArea.contains (position))
        || (state.isScaleNoteMode() && scaleArea.contains (position)))
        return juce::MouseCursor::PointingHandCursor;
    if (ringArea.contains (position))
        return juce::MouseCursor::LeftRightResizeCursor;
    return juce::MouseCursor::NormalCursor;
}

//============================================================================== tooltips
juce::String QuorNoteRhythmPanel::getTooltip()
{
    return tooltipAt (getMouseXYRelative());
}

// Tries the areas in turn and returns an empty text, meaning no tooltip, outside them all. The
// help badge has no click action of its own and matters only here.
juce::String QuorNoteRhythmPanel::tooltipAt (juce::Point<int> position) const
{
    if (const int dial = dialAt (position); dial >= 0)
        return tooltipForDial (dial);
    if (stampArea.contains (position))
        return "Stamp\nWrites the rhythm into the grid as real notes.\n\nWhere:  starts at the cursor row.\n"
               "Undo:  one Ctrl+Z takes it back.";
    if (gapsArea.contains (position))
        return "Gaps\nFlips the rhythm -- hits land where the rests were.\n\n"
               "Use:  stamp it on another track for instant call-and-response.";
    if (ringArea.contains (position))
        return "Rhythm ring\nThe rhythm shown as a clock face.\n\nScroll:  more or fewer hits.\n"
               "Shift+scroll:  more or fewer steps.\nDrag sideways:  rotate.";
    if (nameMode > 0 && nameArea.contains (position))
        return "Rhythm name\nPick a famous rhythm from around the world.\n\n"
               "Sets:  the hits, steps and rotation for you.";
    if (state.isScaleNoteMode() && scaleArea.contains (position))
        return "Scale\nThe scale the hits walk (NOTE sets the key).\n\nPick:  click to choose a scale.\n"
               "Spread:  scroll to walk over more octaves -- always in key.";
    if (helpArea.contains (position))
        return "Euclidean rhythms\nSpreads X hits as evenly as they go over Y steps.\n\n"
               "Idea:  the uneven spacing is the point -- try 7 over 16.\n"
               "Melody:  set PLAY to a scale (scl+) for an instant line in key.\n"
               "Polyrhythm:  different STEPS on two tracks.\n"
               "Stamp:  writes it into the grid at the cursor (one Ctrl+Z undoes).\n"
               "Browse:  click the rhythm name for world rhythms.";
    return {};
}

//============================================================================== layout and drawing
void QuorNoteRhythmPanel::resized()
{
    const int w = getWidth();
    const int h = getHeight();

    // The ring is a square that follows the height between 54 and 78 pixels: a height of 90 gives
    // 78 with its top at 6.
    const int b = juce::jlimit (54, 78, h - 12);
    ringArea = { 12, divideTowardZero (h - b, 2), b, b };

    // The right-hand column starts 12 pixels after the ring, and its width c ends 12 pixels before
    // the panel's right edge. A panel 600 wide with a ring of 78 has x0 = 102 and c = 486.
    const int x0 = b + 24;
    const int c = juce::jmax (w - b - 36, 0);

    int nameWidth = 0;
    // The name area shrinks in stages as the column narrows: 2 shows the formula and the rhythm
    // name, 1 the formula alone, 0 neither, which also turns off its click, cursor and tooltip.
    if (c >= 390)       { nameMode = 2; nameWidth = 150; }
    else if (c >= 268)  { nameMode = 1; nameWidth = 64; }
    else                { nameMode = 0; nameWidth = 0; }

    const int g = nameWidth != 0 ? 10 : 0;
    // The 30 stands for the five 6-pixel gaps between six dials. With c = 486 and a name of 150,
    // (486 - 10 - 150 - 30) / 6 gives boxes of 49, so the last dial ends at 426 and the name
    // starts at 438.
    const int f = juce::jlimit (28, 50, divideTowardZero (juce::jmax (c - g - nameWidth, 0) - 30, 6));
    for (int i = 0; i < 6; ++i)
        dialAreas[(size_t) i] = { x0 + i * (f + 6), 15, f, 20 };

    nameArea = { w - 12 - nameWidth, 15, nameWidth, 20 };
    // The strip ends at 55 and its step labels take 56 to 66, which is why the row of buttons
    // starts at 67.
    stripArea = { x0, 41, c, 14 };
    stampArea = { x0, 67, 66, 19 };
    gapsArea = { x0 + 74, 67, 96, 19 };
    helpArea = { w - 28, 68, 16, 16 };
    // Starts 10 pixels after the gaps button and ends at least 8 before the help badge, up to 150
    // wide; it becomes empty when the panel is too narrow.
    scaleArea = { x0 + 180, 67, juce::jmin (juce::jmax (w - b - 240, 0), 150), 19 };

    // An open entry must follow its box, since paint leaves that value out.
    if (entryDial >= 0)
        numericEntry.setBounds (dialAreas[(size_t) juce::jlimit (0, 5, entryDial)]);
}

void QuorNoteRhythmPanel::paint (juce::Graphics& g)
{
    const auto c1 = findColour (QuorColourId::background);
    const auto c3 = findColour (QuorColourId::surface);
    const auto c4 = findColour (QuorColourId::outline);
    const auto c5 = findColour (QuorColourId::text);
    const auto secondary = c5.withAlpha (0.55f);
    const juce::Colour accent (amber);

    // The ring, the step strip and the texts show exactly what a stamp writes.
    const RhythmMasks masks { displayMask(), displayAccentMask() };
    const int steps = state.steps;
    const int hitCount = countHits (masks.hits, steps);

    // 1. The ring: the hits joined in step order, then one dot a step.
    {
        const auto ring = ringArea.toFloat();
        const auto centre = ring.getCentre();
        // The 12-pixel margin leaves room for the largest dot, whose radius is 6.5.
        const float radius = ring.getWidth() / 2.0f - 12.0f;
        const auto pointOf = [&] (int j)
        {
            // The quarter turn subtracted puts step 0 at the top, and as y grows downwards the
            // steps run clockwise: of 16 steps, step 4 is on the right. The division is reached
            // only from loops over the steps, so steps is at least 1 here.
            const double angle = j * juce::MathConstants<double>::twoPi / steps - juce::MathConstants<double>::halfPi;
            return juce::Point<float> (centre.x + radius * (float) std::cos (angle), centre.y + radius * (float) std::sin (angle));
        };

        if (hitCount > 0)
        {
            juce::Path polygon;
            bool first = true;
            for (int j = 0; j < steps; ++j)
            {
                if (! isStepHit (masks.hits, steps, j))
                    continue;
                if (first)
                    polygon.startNewSubPath (pointOf (j));
                else
                    polygon.lineTo (pointOf (j));
                first = false;
            }
            // Joins the last hit back to the first, across the loop's end.
            polygon.closeSubPath();
            g.setColour (accent.withAlpha (0.3f));
            g.strokePath (polygon, juce::PathStrokeType (1.6f));
        }

        for (int j = 0; j < steps; ++j)
        {
            const bool hit = isStepHit (masks.hits, steps, j);
            // An accent counts only where there is a hit, so a stray accent bit cannot light a
            // rest.
            const bool accented = hit && isStepHit (masks.accents, steps, j);
            const float dotRadius = accented ? 6.5f : (hit ? 4.5f : 2.5f);
            g.setColour (accented ? accentedHit : (hit ? ringHit : c4.brighter (0.1f)));
            const auto p = pointOf (j);
            g.fillEllipse (p.x - dotRadius, p.y - dotRadius, dotRadius * 2.0f, dotRadius * 2.0f);
        }
    }

    // 2. Centre text.
    g.setColour (c5);
    g.setFont (makeUiFont (fonts.bold, 17.0f));
    g.drawText (juce::String (hitCount) + "/" + juce::String (steps), ringArea, juce::Justification::centred, true);

    // 3. and 4. Dials: captions above, value boxes.
    for (int i = 0; i < 6; ++i)
    {
        const auto& dial = dialAreas[(size_t) i];
        g.setColour (secondary);
        g.setFont (makeUiFont (fonts.regular, 9.0f));
        g.drawText (dialCaption (i), dial.getX(), dial.getY() - 13, dial.getWidth(), 12, juce::Justification::centredLeft, true);
    }
    for (int i = 0; i < 6; ++i)
    {
        const auto& dial = dialAreas[(size_t) i];
        g.setColour (c3.interpolatedWith (c1, 0.4f));
        g.fillRoundedRectangle (dial.toFloat(), 4.0f);
        g.setColour (c4);
        g.drawRoundedRectangle ((float) dial.getX(), (float) dial.getY(), (float) juce::jmax (dial.getWidth() - 1, 0),
                                (float) juce::jmax (dial.getHeight() - 1, 0), 4.0f, 1.0f);
        // The entry lies over this box and shows the number itself.
        if (i == entryDial)
            continue;
        g.setColour (accent);
        g.setFont (makeUiFont (fonts.medium, 13.0f));
        g.drawText (dialValueText (i), dial, juce::Justification::centred, true);
    }

    // 5. Formula and preset name.
    if (nameAreaShown())
    {
        g.setColour (c5);
        g.setFont (makeUiFont (fonts.bold, 11.0f));
        g.drawText (formulaText(), nameArea.getX(), nameArea.getY(), nameArea.getWidth(), 12, juce::Justification::topRight, true);

        if (nameMode == 2)
        {
            auto text = presetNameText();
            g.setFont (makeUiFont (fonts.regular, 10.0f));
            // The colour is chosen while text is still empty for an unknown rhythm; once the
            // invitation is filled in below, the two cases could no longer be told apart.
            g.setColour (text.isEmpty() ? accent : juce::Colour (foundNameGreen));
            if (text.isEmpty())
                text = "Pick a rhythm...";
            g.drawText (text, nameArea.getX(), nameArea.getY() + 12, nameArea.getWidth(),
                        juce::jmax (nameArea.getHeight() - 12, 0), juce::Justification::topRight, true);
        }
    }

    // 6. Step strip with a label every fourth step.
    if (steps > 0 && stripArea.getWidth() > 0)
    {
        // Takes the steps - 1 gaps of 2 pixels off the strip and shares out the rest: 486 pixels
        // and 16 steps give (486 - 32 + 2) / 16 = 28.5, and the last box ends exactly at 486. Kept
        // as a float so that rounding does not build up along the strip.
        const float w = (float) (stripArea.getWidth() - 2 * steps + 2) / (float) steps;
        const auto rest = c3.interpolatedWith (c1, 0.6f);
        g.setFont (makeUiFont (fonts.regular, 9.0f));
        for (int j = 0; j < steps; ++j)
        {
            const float x = (float) stripArea.getX() + (float) j * (w + 2.0f);
            const bool hit = isStepHit (masks.hits, steps, j);
            const bool accented = hit && isStepHit (masks.accents, steps, j);
            g.setColour (accented ? accentedHit : (hit ? stripHit : rest));
            g.fillRoundedRectangle (x, (float) stripArea.getY(), w, 14.0f, 2.0f);

            if (j % 4 == 0)
            {
                g.setColour (c5.withAlpha (0.45f));
                // Three hexadecimal digits, so step 12 reads "00C". The text may run 12 pixels
                // past its own box because the next three steps have no label.
                g.drawText (juce::String::toHexString (j).toUpperCase().paddedLeft ('0', 3),
                            (int) x, stripArea.getBottom() + 1, (int) w + 12, 10, juce::Justification::centredLeft, true);
            }
        }
    }

    // 7. STAMP.
    g.setColour (accent);
    g.fillRoundedRectangle (stampArea.toFloat(), 4.0f);
    g.setColour (c1.darker (0.5f));
    g.setFont (makeUiFont (fonts.bold, 12.0f));
    g.drawText ("STAMP", stampArea, juce::Justification::centred, true);

    // 8. Fill the gaps.
    g.setColour (state.gaps ? accent : secondary);
    g.drawRoundedRectangle ((float) gapsArea.getX(), (float) gapsArea.getY(), (float) juce::jmax (gapsArea.getWidth() - 1, 0),
                            (float) juce::jmax (gapsArea.getHeight() - 1, 0), 4.0f, 1.0f);
    g.setFont (makeUiFont (fonts.regular, 11.0f));
    g.drawText ("Fill the gaps", gapsArea, juce::Justification::centred, true);

    // 9. Scale text.
    const bool scaleShown = scaleAreaShown();
    if (scaleShown)
    {
        g.setColour (accent);
        g.setFont (makeUiFont (fonts.medium, 11.0f));
        g.drawText (scaleName (state.scale) + " - " + juce::String (state.octaves) + " oct", scaleArea,
                    juce::Justification::centredLeft, true);
    }

    // 10. Status line: the last stamp's report, else where a stamp would go.
    {
        // The label callback is optional; without it and without a status the line is blank.
        const auto text = statusText.isNotEmpty() ? statusText : (getTargetLabel ? getTargetLabel() : juce::String());
        // Begins after the scale text when that is shown, otherwise after the gaps button, and
        // stops 6 pixels before the help badge. At a width of 600 that leaves 126 or 284 pixels.
        const int x1 = scaleShown ? scaleArea.getRight() + 8 : gapsArea.getRight() + 10;
        g.setColour (secondary);
        g.setFont (makeUiFont (fonts.regular, 10.0f));
        g.drawText (text, x1, stampArea.getY(), juce::jmax (helpArea.getX() - x1 - 6, 0), 19,
                    juce::Justification::centredLeft, true);
    }

    // 11. Help badge.
    g.setColour (secondary);
    g.drawEllipse ((float) helpArea.getX(), (float) helpArea.getY(), (float) juce::jmax (helpArea.getWidth() - 1, 0),
                   (float) juce::jmax (helpArea.getHeight() - 1, 0), 1.0f);
    g.setFont (makeUiFont (fonts.regular, 10.0f));
    g.drawText ("?", helpArea, juce::Justification::centred, true);
}
} // namespace quornote
