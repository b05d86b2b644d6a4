/*
 * Turns pushed sample data into display strings and rectangles, and turns mouse, wheel and typed
 * input into callbacks to the owner. setInfo copies the data into info and rebuilds the strings
 * from it. The mouse handlers test points against hits, the rectangles of the last paint, so no
 * hit succeeds before a first paint has filled it. A tune drag runs from mouseDown through
 * mouseDrag to mouseUp and shares dragField, where -1 means none. A preview begins with
 * setPreviewPlaying (true); timerCallback then polls its position and moves the playhead.
 */
#include "QuorNoteInspector.h"

#include "ui/look/ColourTheme.h"
#include "ui/look/NoteNames.h"

#include <cmath>

namespace quornote
{
juce::String formatSlotHex (int n)
{
    return juce::String::toHexString (juce::jmax (0, n)).toUpperCase().paddedLeft ('0', 2);
}

//============================================================================== layout
QuorNoteInspector::TuneLayout QuorNoteInspector::computeTuneLayout (int width)
{
    TuneLayout t;
    const int top = 89;
    // The 154 covers margins, labels, gaps and the reset button beside the two boxes. At width 260
    // both boxes are 53 wide, the fine box ends at 195 and reset starts at 203. Below width 234
    // this falls under 40 and the narrow form takes over.
    const int c = (width - 154) / 2;
    t.narrow = c < 40;
    // With reset moved to a second line, only 102 is taken off: at width 200 the boxes are 49 wide
    // and the fine box ends at 187, on the right margin of 13. Below width 162 the limit of 30
    // holds and the row runs past that margin.
    t.boxWidth = t.narrow ? juce::jlimit (30, 60, (width - 102) / 2) : juce::jmin (c, 60);
    t.height = t.narrow ? 66 : 48;
    const int d = t.boxWidth;
    t.pitchLabel = { 13, 91, 36, 24 };
    t.pitchBox = { 49, 91, d, 24 };
    t.fineLabel = { d + 61, 91, 28, 24 };
    t.fineBox = { d + 89, 91, d, 24 };
    t.reset = { width - 57, top + (t.narrow ? 30 : 6), 44, 16 };
    t.area = { 13, top, width - 26, t.height };
    t.secondLineY = top + t.height - 14;
    // 137 in the wide form and 155 in the narrow one. computeLayout places every row below from
    // this value, so a change of height shifts them all.
    t.bottom = top + t.height;
    return t;
}

QuorNoteInspector::Layout QuorNoteInspector::computeLayout (int w)
{
    Layout l;
    l.header = { 0, 0, w, 36 };
    l.title = { 29, 12, w - 106, 20 };
    l.slotLabel = { w - 97, 12, 84, 19 };
    l.kindLine = { 13, 32, w - 26, 12 };

    // The root chip stops growing at 92 and the tempo chip takes the rest up to 150. At width 240
    // they are 92 and 114 wide with a gap of 8, ending at 227.
    const int r = juce::jmin ((w - 34) / 2, 92);
    l.rootChip = { 13, 47, r, 30 };
    l.tempoChip = { r + 21, 47, juce::jmin (w - 34 - r, 150), 30 };

    l.tune = computeTuneLayout (w);
    const int b = l.tune.bottom;

    l.keyTrackingRow = { 13, b + 12, w - 26, 24 };
    // The second segment takes the odd pixel so the two meet without a gap: at width 261 they are
    // 114 and 115 wide.
    const int s = juce::jmax (0, w - 32), half = s / 2;
    l.fixedSegment = { 16, b + 15, half, 18 };
    l.trackSegment = { 16 + half, b + 15, s - half, 18 };

    l.well = { 13, b + 48, w - 26, 80 };

    l.previewRow = { 13, b + 140, w - 26, 34 };
    l.previewButton = { 13, b + 145, 24, 24 };
    l.loopHoldToggle = { w - 37, b + 145, 24, 24 };
    l.timeText = { 49, b + 140, juce::jmax (10, w - 96), 34 };

    const int t = b + 188, halfRow = (w - 36) / 2;
    l.autoPreviewSwitch = { 13, t, halfRow, 26 };
    l.hostTempoSwitch = { halfRow + 23, t, w - 26 - halfRow - 10, 26 };

    const int g = b + 226, v = (w - 26) / 2;
    l.factsGrid = { 13, g, w - 26, 126 };
    // Cells run row by row in two columns, so i = 5 is the right column, two rows down at g + 84.
    // setUsage repaints cell 5 by that index.
    for (int i = 0; i < 6; ++i)
        l.facts[(size_t) i] = { 13 + (i % 2 != 0 ? v : 0), g + (i / 2) * 42, v, 42 };
    return l;
}

std::pair<int, int> QuorNoteInspector::splitTune (float tune)
{
    // Halves to even, as the tune drag rounds its start.
    const int coarse = juce::jlimit (-48, 48, (int) std::nearbyint (tune));
    const int cents = juce::jlimit (-50, 50, (int) std::nearbyint ((tune - (float) coarse) * 100.0f));
    return { coarse, cents };
}

juce::String QuorNoteInspector::formatElapsed (double position, double durationSeconds)
{
    // The position is a fraction of the duration. Rounding to whole hundredths before splitting
    // lets the carry reach the minutes: 59.996 s becomes 6000 and reads "1:00.00", never
    // "0:60.00". A negative product counts as 0.
    const auto c = (std::int64_t) (juce::jmax (0.0, position * durationSeconds) * 100.0 + 0.5);
    return juce::String (c / 6000) + ":" + juce::String ((c / 100) % 60).paddedLeft ('0', 2)
         + "." + juce::String (c % 100).paddedLeft ('0', 2);
}

//============================================================================== construction
QuorNoteInspector::QuorNoteInspector()
{
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);

    // Four characters hold a sign and both digits of every value in range.
    valueEditor.setInputRestrictions (4, "0123456789-+");
    valueEditor.setJustification (juce::Justification::centred);
    // Hiding the editor can take its focus away and so bring in onFocusLost as well; editingField
    // makes that second call return at once.
    valueEditor.onReturnKey = [this] { commitValueEdit(); };
    valueEditor.onFocusLost = [this] { commitValueEdit(); };
    valueEditor.onEscapeKey = [this] { cancelValueEdit(); };
    // Added hidden; beginValueEdit shows it over the box being edited.
    addChildComponent (valueEditor);

    well.setMergeChannels (false);
    // The well takes no mouse events, so they reach the inspector's own handlers.
    well.setInterceptsMouseClicks (false, false);
    // getSampleData is looked up at each call, so the owner can set or replace it after
    // construction. Without one the well is told there is no data.
    well.source = [this] (const float*& data, int& frames, int& channels)
    {
        return getSampleData != nullptr && getSampleData (data, frames, channels);
    };
    addAndMakeVisible (well);
}

QuorNoteInspector::~QuorNoteInspector()
{
    stopTimer();
    // The lambda holds this, so it is dropped before the members are destroyed.
    well.source = nullptr;
}

//============================================================================== setters
void QuorNoteInspector::setInfo (const SampleInfo& newInfo)
{
    // This must compare against the old info, before it is overwritten below. New data for the
    // same slot leaves a running preview alone.
    if (newInfo.slotNumber != info.slotNumber || ! newInfo.hasSample)
    {
        // Another slot or none: the preview shown belonged to the old one. The editor's stop
        // path is not called; it owns the sound.
        previewPlaying = false;
        stopTimer();
        well.setPlayhead (false, 0.0);
    }

    // Stored before any text is built, because rebuildUsageText and formatTune read info rather
    // than newInfo.
    info = newInfo;
    slotText = formatSlotHex (info.slotNumber);

    if (info.hasSample)
    {
        kindText = info.isModuleSample ? "Module sample" : "Sample";
        rootText = noteName (info.rootNote);
        tempoText = info.tempoBpm > 0.0f ? juce::String (juce::roundToInt (info.tempoBpm)) + " BPM" : juce::String ("--");
        lengthText = info.frameCount < 1 ? juce::String ("--") : juce::String (info.durationSeconds, 2) + " s";
        rateText = info.sampleRate > 0.0 ? juce::String (info.isModuleSample ? "~" : "")
                                               + juce::String (info.sampleRate / 1000.0, 1) + " kHz"
                                         : juce::String ("--");
        // Without a bit depth, or with a floating-point file, the text is "32-bit float"; an
        // integer depth of 24 reads "24 bit".
        bitText = info.bitDepth >= 1 && ! info.floatingPoint ? juce::String (info.bitDepth) + " bit" : juce::String ("32-bit float");
        channelsText = info.channels == 1 ? juce::String ("Mono")
                     : info.channels == 2 ? juce::String ("Stereo")
                     : info.channels < 1  ? juce::String ("--")
                                          : juce::String (info.channels) + " ch";
        loopText = info.loopTypeText.isEmpty() ? juce::String ("None") : info.loopTypeText;
        rebuildUsageText();
        formatTune (info.tune);
        keyTrackingHelp = info.keyTracking ? "Detunes on top of Root + the played key."
                                           : "Fixed one-shot - Root is just a label. Tune sets its pitch.";

        // Both a loop type and a range that is not empty are needed. With equal start and end the
        // well gets mode 0, even if loopText names a type.
        const bool loopExists = info.loopTypeText.isNotEmpty() && info.loopTypeText != "None"
                             && info.loopStart < info.loopEnd;
        well.setLoop (loopExists ? 1 : 0, info.loopStart, info.loopEnd);
    }
    else
    {
        rootText = tempoText = lengthText = rateText = bitText = channelsText = loopText = usageText = "--";
        pitchText = fineText = "--";
        totalText = autoTuneText = keyTrackingHelp = kindText = {};
        well.setLoop (0, 0, 0);
        well.setPlayhead (false, 0.0);
    }

    repaint();
}

void QuorNoteInspector::rebuildUsageText()
{
    usageText = info.usageCount < 0 ? juce::String ("--")
                                    : juce::String (info.usageCount) + (info.usageCount == 1 ? " pattern" : " patterns");
}

void QuorNoteInspector::setUsage (const UsageInfo& usage)
{
    if (usage == info.usage)
        return;
    info.usage = usage;
    info.usageCount = usage.patterns;
    rebuildUsageText();
    const auto cell = hits.facts[5];
    // Empty before the first paint, which will read the new text anyway.
    if (! cell.isEmpty())
        repaint (cell);
}

// Builds strings only; the caller repaints, as setInfo does at its end. The automatic part comes
// from info.fineTuning, in semitones: a tune of 1.25 with 0.5 there gives "+1 st", "+25 ct", "=
// +1.75 st" and "+50 auto". The boxes show the tune alone, the total includes both.
void QuorNoteInspector::formatTune (float tune)
{
    const auto [coarse, cents] = splitTune (tune);
    pitchText = (coarse >= 0 ? "+" : "") + juce::String (coarse) + " st";
    fineText = (cents >= 0 ? "+" : "") + juce::String (cents) + " ct";

    const double total = (double) tune + (double) info.fineTuning;
    totalText = "= " + juce::String (total >= 0.0 ? "+" : "") + juce::String (total, 2) + " st";

    const int automatic = (int) std::lround (info.fineTuning * 100.0f);
    autoTuneText = automatic == 0 ? juce::String() : (automatic > 0 ? "+" : "") + juce::String (automatic) + " auto";
}

void QuorNoteInspector::setPreviewPlaying (bool on)
{
    previewPlaying = on;
    if (on)
    {
        // Clears what the last preview left. A positionSeen still true would make the first missed
        // poll end the new preview before its voice had started.
        previewPosition = 0.0;
        positionSeen = false;
        missedPolls = 0;
        startTimer (33);
    }
    else
    {
        stopTimer();
    }
    repaintPreviewRow();
    well.setPlayhead (on, 0.0);
}

void QuorNoteInspector::setFonts (const FontSet& f)
{
    fonts = f;
    well.fonts = f;
    well.repaint();
    repaint();
}

// Sets the state without calling onAutoPreviewChanged, so a value pushed by the owner does not
// come back to it; only a click reports a change.
void QuorNoteInspector::setAutoPreview (bool on)
{
    autoPreview = on;
    repaint();
}

void QuorNoteInspector::setFolded (bool on)
{
    folded = on;
    repaint();
}

void QuorNoteInspector::togglePreviewLoopHold()
{
    loopHold = ! loopHold;
    repaintPreviewRow();
}

void QuorNoteInspector::setUsageColour (juce::Colour c)
{
    usageColour = c;
    repaint();
}

void QuorNoteInspector::invalidateWell()
{
    well.invalidate();
}

void QuorNoteInspector::repaintPreviewRow()
{
    // Before the first paint the row is empty and would repaint nothing, so the whole component is
    // marked instead.
    if (! hits.previewRow.isEmpty())
        repaint (hits.previewRow);
    else
        repaint();
}

void QuorNoteInspector::resized()
{
    // Computed afresh because hits still holds the previous width until the next paint.
    well.setBounds (computeLayout (getWidth()).well);
}

juce::Colour QuorNoteInspector::rootDotColour() const
{
    if (! info.hasSample || info.rootNote < 0)
        return juce::Colours::transparentBlack;
    switch (info.rootSource)
    {
        case RootSource::FromFile:
        case RootSource::UserSet:  return juce::Colour (green);
        // A detected root is green from a confidence of 0.9 upwards; 0.85 gives gold.
        case RootSource::Detected: return juce::Colour (info.rootConfidence >= 0.9f ? green : gold);
        case RootSource::None:
        default:                   return findColour (QuorColourId::textDim);
    }
}

juce::Colour QuorNoteInspector::tempoDotColour() const
{
    if (! info.hasSample || info.tempoBpm <= 0.0f)
        return juce::Colours::transparentBlack;
    return juce::Colour (info.tempoSource == TempoSource::Estimated ? gold : green);
}

//============================================================================== typed values
void QuorNoteInspector::beginValueEdit (int field)
{
    editingField = field;
    const auto [coarse, cents] = splitTune (info.tune);
    const int value = field == 0 ? coarse : cents;

    // Read at every start, so the editor follows a theme changed since the last edit.
    const auto background = findColour (QuorColourId::background), text = findColour (QuorColourId::text);
    valueEditor.setColour (juce::TextEditor::backgroundColourId, background);
    valueEditor.setColour (juce::TextEditor::textColourId, text);
    valueEditor.setColour (juce::CaretComponent::caretColourId, text);
    valueEditor.setColour (juce::TextEditor::highlightedTextColourId, text);
    valueEditor.setColour (juce::TextEditor::highlightColourId, juce::Colour (gold).withAlpha ((juce::uint8) 0x4C));
    valueEditor.setColour (juce::TextEditor::outlineColourId, juce::Colour (gold).withAlpha ((juce::uint8) 0x99));
    valueEditor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (gold));
    if (fonts.medium != nullptr)
        valueEditor.setFont (makeUiFont (fonts.medium, 14.0f));

    // Editing can be started from outside before any paint, when hits has no boxes yet.
    const auto tune = hits.tune.pitchBox.isEmpty() ? computeTuneLayout (getWidth()) : hits.tune;
    valueEditor.setBounds (field == 0 ? tune.pitchBox : tune.fineBox);
    valueEditor.setText (juce::String (value), false);
    // Shown before it asks for focus, since JUCE gives none to a hidden component. Selecting all
    // then lets the first typed digit replace the old value.
    valueEditor.setVisible (true);
    valueEditor.grabKeyboardFocus();
    valueEditor.selectAll();
}

void QuorNoteInspector::commitValueEdit()
{
    if (editingField < 0)
        return;
    const int field = editingField;
    // A sign and digits up to the first other character; empty text is 0. The editor clamps.
    const int value = valueEditor.getText().getIntValue();
    // Cleared before hiding, so a focus loss caused by setVisible finds no edit and cannot commit
    // twice. The text has been read by then.
    editingField = -1;
    valueEditor.setVisible (false);
    if (onTuneValueEntered)
        onTuneValueEntered (field, value);
    else if (onReturnFocus)
        onReturnFocus();
}

void QuorNoteInspector::cancelValueEdit()
{
    if (editingField < 0)
        return;
    editingField = -1;
    valueEditor.setVisible (false);
    if (onReturnFocus)
        onReturnFocus();
}

//============================================================================== mouse
void QuorNoteInspector::mouseMove (const juce::MouseEvent& e)
{
    const bool hover = hits.header.contains (e.getPosition());
    if (hover != headerHover)
    {
        headerHover = hover;
        repaint (hits.header);
    }
}

void QuorNoteInspector::mouseExit (const juce::MouseEvent&)
{
    if (headerHover)
    {
        headerHover = false;
        repaint (hits.header);
    }
}

void QuorNoteInspector::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    // Tested before hasSample, so the header still works when the slot is empty.
    if (hits.header.contains (p))
    {
        if (onHeaderClicked)
            onHeaderClicked();
        return;
    }
    if (! info.hasSample)
        return;

    if (hits.rootChip.contains (p))
    {
        if (onRootClicked)
            onRootClicked (localPointToGlobal (hits.rootChip.getBottomLeft()));
    }
    else if (hits.tune.pitchBox.contains (p) || hits.tune.fineBox.contains (p))
    {
        // The field is kept for the whole gesture, so the drag goes on with it after the pointer
        // leaves the box.
        dragField = hits.tune.pitchBox.contains (p) ? 0 : 1;
        dragMoved = false;
        dragDown = p;
        if (onTuneDragStart)
            onTuneDragStart (dragField);
    }
    else if (hits.tune.reset.contains (p))
    {
        if (onTuneAction)
            onTuneAction (Reset);
    }
    else if (hits.fixedSegment.contains (p) || hits.trackSegment.contains (p))
    {
        const bool track = hits.trackSegment.contains (p);
        // A click on the active segment reports no change but still gives the focus back.
        if (track != info.keyTracking && onKeyTrackingChanged)
            onKeyTrackingChanged (track);
        if (onReturnFocus)
            onReturnFocus();
    }
    else if (hits.autoPreviewSwitch.contains (p))
    {
        autoPreview = ! autoPreview;
        if (onAutoPreviewChanged)
            onAutoPreviewChanged (autoPreview);
        repaint();
    }
    else if (hits.previewButton.contains (p))
    {
        // The click only asks. previewPlaying stays as it is until the owner answers with
        // setPreviewPlaying.
        if (previewPlaying)
        {
            if (onPreviewStop)
                onPreviewStop();
        }
        else if (onPreviewStart)
        {
            onPreviewStart (loopHold);
        }
    }
    else if (hits.loopHoldToggle.contains (p))
    {
        togglePreviewLoopHold();
    }
}

void QuorNoteInspector::mouseDrag (const juce::MouseEvent& e)
{
    if (dragField < 0)
        return;
    dragMoved = true;
    // Right and up make the distance positive.
    const auto dx = (int) std::lround (e.position.x - (float) dragDown.x);
    const auto dy = (int) std::lround (e.position.y - (float) dragDown.y);
    // The distance is the total from the press, not the step since the last event: 10 right and 4
    // up gives 10 - (-4) = 14. Equal moves right and down cancel out.
    if (onTuneDrag)
        onTuneDrag (dragField, dx - dy, e.mods.isShiftDown());
}

void QuorNoteInspector::mouseUp (const juce::MouseEvent&)
{
    if (dragField < 0)
    {
        if (onReturnFocus)
            onReturnFocus();
        return;
    }

    // The drag state is cleared before the callbacks, so one that leads back here finds no drag
    // running. A press without movement ends in onTuneDragCancel instead of onTuneDragEnd.
    const bool moved = dragMoved;
    dragField = -1;
    dragMoved = false;
    if (moved)
    {
        if (onTuneDragEnd)
            onTuneDragEnd();
        if (onReturnFocus)
            onReturnFocus();
    }
    else if (onTuneDragCancel)
    {
        onTuneDragCancel();
    }
}

// JUCE calls this after the second mouseUp, so the drag that the press began is already closed
// when the editor opens.
void QuorNoteInspector::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (! info.hasSample)
        return;
    if (hits.tune.pitchBox.contains (e.getPosition()))
        beginValueEdit (0);
    else if (hits.tune.fineBox.contains (e.getPosition()))
        beginValueEdit (1);
}

void QuorNoteInspector::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (e.mods.isCtrlDown())
        return juce::Component::mouseWheelMove (e, wheel);   // the editor zooms, over the inspector too
    if (! info.hasSample || ! onTuneAction || wheel.deltaY == 0.0f)
        return;

    const bool overPitch = hits.tune.pitchBox.contains (e.getPosition());
    const bool overFine = hits.tune.fineBox.contains (e.getPosition());
    if (! overPitch && ! overFine)
        return;

    if (! e.mods.isAltDown())
    {
        // The surrounding panel scrolls, as if the boxes were not there.
        juce::Component::mouseWheelMove (e, wheel);
        return;
    }

    const bool up = wheel.deltaY > 0.0f;
    // One step for each wheel event, whatever the size of deltaY: Alt and wheel up over the fine
    // box sends CentUp.
    onTuneAction (overPitch ? (up ? SemitoneUp : SemitoneDown) : (up ? CentUp : CentDown));
}

juce::MouseCursor QuorNoteInspector::getMouseCursor()
{
    const auto p = getMouseXYRelative();
    if (hits.header.contains (p))
        return juce::MouseCursor::PointingHandCursor;
    if (info.hasSample)
    {
        if (hits.rootChip.contains (p) || hits.tune.reset.contains (p))
            return juce::MouseCursor::PointingHandCursor;
        if (hits.tune.pitchBox.contains (p) || hits.tune.fineBox.contains (p))
            return juce::MouseCursor::UpDownResizeCursor;
    }
    return juce::MouseCursor::NormalCursor;
}

//============================================================================== preview poll
void QuorNoteInspector::timerCallback()
{
    if (! previewPlaying)
    {
        stopTimer();
        return;
    }

    double position = 0.0;
    if (getPreviewPosition != nullptr && getPreviewPosition (position))
    {
        previewPosition = position;
        positionSeen = true;
    }
    else
    {
        // A voice that was seen and is gone has ended; one never seen gets 16 polls to start.
        const bool over = positionSeen || ++missedPolls > 15;
        if (over)
        {
            // Only the owner is told here. The timer and previewPlaying keep running until it
            // calls setPreviewPlaying (false), so a later tick can ask again.
            if (onPreviewStop)
                onPreviewStop();
            return;
        }
    }

    repaintPreviewRow();
    well.setPlayhead (true, previewPosition);
}
} // namespace quornote
