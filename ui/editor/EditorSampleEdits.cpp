// The editor's edits of the selected sample: tune, root note and loop, the waveform editors' menu
// and loop gestures, auditioning from a frame and sample offsets sent to the grid. Each edit that
// sticks is one undoable command, published to the audio thread.
#include "ui/editor/QuorNoteEditor.h"

#include "core/ProcessorSampleEdits.h"
#include "edits/InstrumentCommands.h"
#include "engine/SampleOperations.h"
#include "ui/look/NoteNames.h"
#include "ui/sampler/SampleOffsets.h"

#include <algorithm>
#include <cmath>
#include <limits>

using quornote::LoopPoints;

namespace
{
// Returns a copy, so a loop taken before a gesture stays as it was while previews change the
// sample's own fields.
LoopPoints loopOf (const core::Sample& sample)
{
    return { sample.loopType, sample.loopStart, sample.loopEnd };
}


// The audio is interleaved, one value for each channel in a frame: 88200 values in 2 channels are
// 44100 frames. A channel count of 0 is taken as 1, so the division is always defined.
std::int64_t framesOf (const core::Sample& sample)
{
    return (std::int64_t) (sample.frames.size() / (std::size_t) std::max<std::int32_t> (1, sample.channels));
}
} // namespace

//============================================================================== the selected sample
core::SampleRef QuorNoteEditor::selectedSampleRef() const
{
    // Names the sample by reference instead of holding a pointer to it. Callers resolve it against
    // the song when they use it and get null when the sample is gone, which matters wherever a
    // menu or a gesture lies between the two.
    return core::SampleRef::of (audioProcessor.getSong(), audioProcessor.getActiveInstrument(),
                                audioProcessor.getActiveSampleIndex());
}

//============================================================================== tune
void QuorNoteEditor::commitTune (int instrument, int sample, float tune)
{
    // Adds an undo step whatever the value is, so the callers compare the old and new tune before
    // they come here.
    audioProcessor.performBuilt ([&] (core::Song& song) { return std::make_unique<commands::SetSampleTuneCommand> (song, instrument, sample, tune); });
    refreshSampleViews();
}

void QuorNoteEditor::applyTuneAction (quornote::QuorNoteInspector::TuneAction action)
{
    using Inspector = quornote::QuorNoteInspector;
    const auto ref = selectedSampleRef();
    if (auto* sample = ref.resolve (audioProcessor.getSong()))
    {
        const float before = sample->tuneSemitones;
        // The tune is split into semitones and cents, and the action moves one of them within its
        // own range. Cents do not carry over: at 50, CentUp stays at 50 and leaves the semitones
        // alone.
        auto parts = quornote::splitTune (before);
        switch (action)
        {
            case Inspector::SemitoneDown: parts.semitones = std::max (-48, parts.semitones - 1); break;
            case Inspector::SemitoneUp:   parts.semitones = std::min (48, parts.semitones + 1); break;
            case Inspector::CentDown:     parts.cents = std::max (-50, parts.cents - 1); break;
            case Inspector::CentUp:       parts.cents = std::min (50, parts.cents + 1); break;
            case Inspector::Reset:        parts = {}; break;
            default: break;
        }
        const float after = quornote::joinTune (parts);
        // At the end of a range the joined tune equals the old one, give or take float rounding.
        // The tolerance keeps such a click from adding an empty undo step and losing what redo
        // holds.
        if (std::abs (after - before) >= 1.0e-6f)
            commitTune (ref.instrument, ref.sample, after);
    }
    refocusPatternEditorAsync();
}

namespace
{
/** The tune with its cents (field 1) or its semitones (field 0) set to the value, held in range. */
quornote::TuneParts withTunePart (quornote::TuneParts parts, int field, int value)
{
    // The other part is kept: 3 semitones and 20 cents with field 1 set to 80 become 3 semitones
    // and 50 cents. Any other field number returns the parts unchanged, and the caller then finds
    // no difference and writes nothing.
    if (field == 1)
        parts.cents = std::clamp (value, -50, 50);
    else if (field == 0)
        parts.semitones = std::clamp (value, -48, 48);
    return parts;
}
} // namespace

void QuorNoteEditor::setSelectedSampleTunePart (int field, int value)
{
    // A picker closed without a change, like the inspector's entry left as it was, leaves no undo
    // step behind (and so keeps what redo holds).
    const auto ref = selectedSampleRef();
    if (auto* sample = ref.resolve (audioProcessor.getSong()))
    {
        const float before = sample->tuneSemitones;
        const float after = quornote::joinTune (withTunePart (quornote::splitTune (before), field, value));
        if (std::abs (after - before) >= 1.0e-6f)
            commitTune (ref.instrument, ref.sample, after);
    }
    refocusPatternEditorAsync();
}

void QuorNoteEditor::setSelectedSampleFineTune (int cents)         { setSelectedSampleTunePart (1, cents); }
void QuorNoteEditor::setSelectedSampleCoarseTune (int semitones)   { setSelectedSampleTunePart (0, semitones); }
void QuorNoteEditor::setSelectedSampleTuneComponent (int field, int value) { setSelectedSampleTunePart (field, value); }

//============================================================================== root note
juce::PopupMenu QuorNoteEditor::buildRootNoteMenu (int root)
{
    juce::PopupMenu menu;
    // Ids are the note plus 1, because a popup menu answers 0 when it is closed without a choice:
    // note 0 is id 1 and note 127 is id 128. The default has 1000, clear of that range. A root of
    // 60 is ticked both here and in its octave.
    menu.addItem (1000, "Default (C-5)", true, root == 60);
    menu.addSeparator();
    for (int octave = 0; octave <= 10; ++octave)
    {
        // The last octave stops short, at the highest MIDI note: octave 10 runs from 120 to 127
        // instead of 131.
        const int first = 12 * octave, last = std::min (12 * octave + 11, 127);
        juce::PopupMenu notes;
        for (int note = first; note <= last; ++note)
            notes.addItem (note + 1, quornote::noteName (note), true, note == root);
        menu.addSubMenu (quornote::noteName (first) + " - " + quornote::noteName (last), notes);
    }
    return menu;
}

void QuorNoteEditor::showRootNoteMenu (int instrument, juce::Point<int> screenPosition)
{
    // The reference is taken when the menu opens and kept for its answer, so the root goes to the
    // sample the menu was shown for, even if another is selected by then. The instrument asked for
    // must be the active one, and its sample must have audio.
    auto ref = selectedSampleRef();
    if (ref.instrument != instrument || ref.instrument < 0)
        return;
    const auto* sample = ref.resolve (audioProcessor.getSong());
    if (sample == nullptr || sample->frames.empty())
        return;

    showSamplerMenu (buildRootNoteMenu (sample->rootNote), screenPosition,
                     [safe = juce::Component::SafePointer<QuorNoteEditor> (this), ref] (int result)
                     {
                         if (safe != nullptr)
                             safe->setSelectedSampleRoot (result, ref);
                     });
}

void QuorNoteEditor::setSelectedSampleRoot (int result, const core::SampleRef& ref)
{
    if (result <= 0)
        return;
    // Turns the menu's id back into a note: 1000 gives 60, and 61 gives 60 as well. An id of 129
    // or more, other than 1000, would give a note past 127 and is dropped below.
    const int note = result == 1000 ? 60 : result - 1;
    if (note >= 128)
        return;
    // Resolved again here, since the sample can have been deleted while the menu was open.
    auto* sample = ref.resolve (audioProcessor.getSong());
    if (sample == nullptr)
        return;

    // Choosing a root also sets the fine tuning to 0. Picking the note the sample already has is
    // therefore still an edit when some fine tuning is left to clear.
    if (sample->rootNote != note || sample->fineTuning != 0.0f)
    {
        audioProcessor.performBuilt ([&] (core::Song& song) { return std::make_unique<commands::SetSampleRootCommand> (song, ref.instrument, ref.sample,
                                                                                 (std::uint8_t) note, 0.0f,
                                                                                 (std::uint8_t) core::RootSource::User, 1.0f); });
        refreshSampleViews();
    }
    refocusPatternEditorAsync();
}

//============================================================================== loops
void QuorNoteEditor::previewSampleLoop (const core::SampleRef& ref, LoopPoints loop)
{
    // Writes the loop into the song without a command, so undo knows nothing of it. Whoever
    // previews must finish with setSampleLoop or put the old loop back. A sample that is gone is
    // left out.
    audioProcessor.previewChange ([&ref, loop] (core::Song& song)
                                  {
                                      if (auto* sample = ref.resolve (song))
                                      {
                                          sample->loopType = loop.type;
                                          sample->loopStart = loop.start;
                                          sample->loopEnd = loop.end;
                                      }
                                  });
}

// The one way a loop edit is made to stick. The old loop is put back first, then the command is
// built on it. If a drag has previewed a start of 150 over a loop that began at 100, a command
// built without that step would take 150 as the old value, and undo would stop there.
void QuorNoteEditor::setSampleLoop (const core::SampleRef& ref, LoopPoints before, LoopPoints after)
{
    if (ref.resolve (audioProcessor.getSong()) == nullptr)
        return;

    // A gesture's preview may sit in the record: the command must see the loop before it.
    previewSampleLoop (ref, before);
    // With equal loops the call still undoes a preview, but adds no undo step and leaves the
    // sounding voices alone.
    if (! (after == before))
    {
        audioProcessor.performBuilt ([&] (core::Song& song) { return std::make_unique<commands::SetSampleLoopCommand> (song, ref.instrument, ref.sample,
                                                                                 after.type, after.start, after.end); });
        // Voices already sounding are told as well: they take up the new loop, or are stopped when
        // the loop was removed.
        if (after.type != 0)
            audioProcessor.requestLoopRefresh (ref.instrument);
        else
            audioProcessor.requestStopInstrument (ref.instrument);
    }
    // Done even when nothing changed, because a preview may have left its own markers on show.
    resetSampleViews();
}

void QuorNoteEditor::loopSelection()
{
    const auto ref = selectedSampleRef();
    const auto* sample = ref.resolve (audioProcessor.getSong());
    const auto selection = audioProcessor.getSampleSelection();
    if (sample == nullptr || ! selection.isValid())
        return;

    // A selection kept from before a crop can reach past the sample's end.
    const auto frames = framesOf (*sample);
    // With 1000 frames, a selection from 500 to 1200 becomes 500 to 1000. One that lies wholly
    // past the end comes out as 1000 to 1000 and is refused below. The clamp also makes both
    // values fit for the unsigned casts.
    const auto start = std::clamp<std::int64_t> (selection.start, 0, frames);
    const auto end = std::clamp<std::int64_t> (selection.end, 0, frames);
    if (start >= end)
        return;
    setSampleLoop (ref, loopOf (*sample), autoSnappedLoop (ref, { 1, (std::uint32_t) start, (std::uint32_t) end }));
}

std::int64_t QuorNoteEditor::autoSnapped (const core::SampleRef& ref, std::int64_t frame) const
{
    // The frame comes back as it was when auto-snap is off, when the sample is gone or has fewer
    // than two frames, and when the frame does not fit the int that the search takes.
    const auto* sample = ref.resolve (audioProcessor.getSong());
    if (! audioProcessor.isAutoZc() || sample == nullptr || framesOf (*sample) <= 1
        || frame < 0 || frame > std::numeric_limits<int>::max())
        return frame;
    return core::findNearestZeroCrossing (*sample, (int) frame);
}

LoopPoints QuorNoteEditor::autoSnappedLoop (const core::SampleRef& ref, LoopPoints loop) const
{
    // Each end looks for its crossing alone. For a loop from 100 to 110 with its nearest crossing
    // at 104, both would land on 104, and the loop stays at 100 to 110.
    const auto start = autoSnapped (ref, loop.start), end = autoSnapped (ref, loop.end);
    // Both ends can find the one crossing between them: the loop keeps its ends then.
    if (start >= end)
        return loop;
    return { loop.type, (std::uint32_t) start, (std::uint32_t) end };
}

// Moves one loop point, the one nearer to the clicked frame, to a zero crossing. This is the
// menu's direct request, so it works whether or not auto-snap is on.
void QuorNoteEditor::snapLoopPointNear (int frame)
{
    const auto ref = selectedSampleRef();
    const auto* sample = ref.resolve (audioProcessor.getSong());
    if (sample == nullptr)
        return;
    const auto before = loopOf (*sample);
    if (! before.isActive())
        return;

    const auto n = (std::int64_t) waveformStrip.getNumFrames();
    // The click only chooses the point; the search starts from the point itself. In a loop from
    // 1000 to 5000, a click at 4200 is 3200 from the start and 800 from the end, so the end moves.
    // At equal distances the start does.
    const auto toStart = std::abs ((std::int64_t) frame - (std::int64_t) before.start);
    const auto toEnd = std::abs ((std::int64_t) frame - (std::int64_t) before.end);
    // The crossing goes through the start or end rule, so it never passes the other point.
    const auto after = toEnd < toStart ? quornote::loopWithEndAt (before, waveformStrip.findNearestZeroCrossing (before.end), n)
                                       : quornote::loopWithStartAt (before, waveformStrip.findNearestZeroCrossing (before.start), n);
    setSampleLoop (ref, before, after);
}

//============================================================================== audition and grid offsets
void QuorNoteEditor::auditionFromFrame (int frame)
{
    const int instrument = audioProcessor.getActiveInstrument();
    if (! audioProcessor.isClickAuditionEnabled() || instrument < 0 || instrument >= (int) audioProcessor.getSong().instruments.size())
        return;
    // Octave 4 gives 12 * 5 = note 60. The result is held within 0 to 127, then moved into the
    // range that the selected sample answers to.
    const int note = audioProcessor.clampNoteToSelectedSampleRegion (std::clamp (12 * (patternEditor.getOctave() + 1), 0, 127));
    // The click has already ended when the note starts, and no key-up will ever release it: a
    // looped sample would sound for ever, so the audition plays the sample once, to its end.
    audioProcessor.queuePreviewEvent ((std::int16_t) instrument, note, 1.0f, true, (std::uint32_t) std::max (frame, 0), true);
}

void QuorNoteEditor::sendSampleOffsetToGrid (int frame, bool useOxx)
{
    const auto* target = cellUnderGridCursor();
    const auto* sample = selectedSampleRef().resolve (audioProcessor.getSong());
    if (target == nullptr || sample == nullptr)
        return;

    // Oxx places the frame as a share of the sample and so needs its length; 9xx works from the
    // frame alone. A negative result means there is no parameter to write, and the cell stays as
    // it is.
    const int parameter = useOxx ? quornote::oxxOffsetParameter (frame, framesOf (*sample))
                                 : quornote::nineOffsetParameter (frame);
    if (parameter < 0)
        return;

    // A copy of the cell under the cursor is changed and written back, so its note and other
    // fields survive. An effect it already had is replaced.
    auto cell = *target;
    cell.effect = (std::uint8_t) (useOxx ? 25 : 9);
    cell.param = (std::uint8_t) parameter;
    patternEditor.writeCell (cell, patternEditor.getCursorRow(), patternEditor.getCursorTrack(), patternEditor.getCursorLane());
}

//============================================================================== the waveform editors' menu
juce::PopupMenu QuorNoteEditor::buildWaveformContextMenu (LoopPoints loop, bool selectionValid, bool autoZc, bool preferOxx, int frame)
{
    juce::PopupMenu menu;
    // The ids are the codes that handleWaveformAction switches on, so a number changed here must
    // be changed there too. Items that need a loop or a selection are greyed without one.
    menu.addItem (1, "Play From Here");
    menu.addSeparator();
    menu.addItem (11, "Loop: Forward", true, loop.type == 1);
    menu.addItem (12, "Loop: Ping-Pong", true, loop.type == 2);
    menu.addItem (10, "Loop: None", true, loop.type == 0);
    menu.addSeparator();
    menu.addItem (20, "Set Loop Start Here");
    menu.addItem (21, "Set Loop End Here");
    menu.addItem (24, "Set Loop to Selection", selectionValid);
    menu.addItem (23, "Fit Loop to Whole Sample");
    menu.addItem (22, "Reset Loop", loop.isActive());
    menu.addSeparator();
    menu.addItem (30, "Snap to Nearest Zero Crossing", loop.isActive());
    menu.addItem (31, "Auto-snap to Zero Crossing", true, autoZc);
    menu.addSeparator();

    juce::PopupMenu send;
    // A 9xx offset reaches no further than maxNineOffsetFrame, so its item is greyed for a later
    // frame. The preferred effect is listed first, and the ids stay the same in either order.
    const auto nine = [&] { send.addItem (40, "Send 9xx (frame, up to 1.48s)", (std::int64_t) frame <= quornote::maxNineOffsetFrame); };
    const auto oxx = [&] { send.addItem (41, "Send Oxx (percent, any length)"); };
    if (preferOxx) { oxx(); nine(); }
    else           { nine(); oxx(); }
    menu.addSubMenu ("Send to Grid", send);
    return menu;
}

void QuorNoteEditor::showWaveformContextMenu (int frame, juce::Point<int> screenPosition)
{
    const auto* sample = selectedSampleRef().resolve (audioProcessor.getSong());
    if (sample == nullptr)
        return;
    // The clicked frame is kept for the answer, but the sample is not: handleWaveformAction looks
    // up the selected one again. An answer of 0 means the menu was closed without a choice.
    showSamplerMenu (buildWaveformContextMenu (loopOf (*sample), audioProcessor.getSampleSelection().isValid(), audioProcessor.isAutoZc(),
                                               audioProcessor.getOffsetPreferOxx(), frame),
                     screenPosition,
                     [safe = juce::Component::SafePointer<QuorNoteEditor> (this), frame] (int result)
                     {
                         if (safe != nullptr && result > 0)
                             safe->handleWaveformAction (result, frame);
                     });
}

void QuorNoteEditor::handleWaveformAction (int code, int frame)
{
    const auto ref = selectedSampleRef();
    const auto* sample = ref.resolve (audioProcessor.getSong());
    if (sample == nullptr)
        return;
    // Copied before any case runs, as the loop that undo goes back to.
    const auto loop = loopOf (*sample);
    const auto n = (std::int64_t) waveformStrip.getNumFrames();

    switch (code)
    {
        case 1:  auditionFromFrame (frame); break;
        // These codes are handed to the waveform strip unchanged, so they must also match the ones
        // it knows. The strip makes the change, and the views here are refreshed after it.
        case 10: case 11: case 12: case 22: case 23:
            waveformStrip.performAction (code, 0);
            refreshSampleViews();
            break;
        // The frame is snapped first if auto-snap is on, and the start rule then places it. Case
        // 21 does the same with the end.
        case 20: setSampleLoop (ref, loop, quornote::loopWithStartAt (loop, autoSnapped (ref, frame), n)); break;
        case 21: setSampleLoop (ref, loop, quornote::loopWithEndAt (loop, autoSnapped (ref, frame), n)); break;
        case 24: loopSelection(); break;
        case 30: snapLoopPointNear (frame); break;
        // This switches a setting, not the sample, so it leaves no undo step.
        case 31: audioProcessor.setAutoZc (! audioProcessor.isAutoZc()); break;
        case 40: sendSampleOffsetToGrid (frame, false); break;
        case 41: sendSampleOffsetToGrid (frame, true); break;
        default: break;
    }
}

void QuorNoteEditor::showSamplerMenu (juce::PopupMenu menu, juce::Point<int> screenPosition, std::function<void (int)> answer)
{
    // When presentSamplerMenu is set, it is given the menu and the answer in place of the popup,
    // and the choice then depends on it calling the answer.
    if (presentSamplerMenu)
        presentSamplerMenu (std::move (menu), screenPosition, std::move (answer));
    else
        quornote::showStyledPopupMenu (this, menuLookAndFeel, std::move (menu), screenPosition, std::move (answer), -1.0f);
}

//============================================================================== loop gestures
void QuorNoteEditor::previewGestureLoop (LoopPoints loop, quornote::QuorNoteWaveformEditor& editor)
{
    if (loopGesture.sample.resolve (audioProcessor.getSong()) == nullptr)
    {
        // The sample went during the gesture (an undo, a delete): the gesture ends writing nothing.
        loopGesture.active = false;
        return;
    }
    // The song gets the loop as it is, but the markers are told only whether there is one: a
    // ping-pong loop of type 2 is passed to them as 1.
    previewSampleLoop (loopGesture.sample, loop);
    editor.setLoopMarkers (loop.isActive() ? 1 : 0, (int) loop.start, (int) loop.end);
    inspector.repaint();
}

void QuorNoteEditor::commitGestureLoop (LoopPoints after)
{
    // Cleared before the loop is written, so the mouse release that follows finds no gesture open
    // and does not put the old loop back over the new one.
    loopGesture.active = false;
    setSampleLoop (loopGesture.sample, loopGesture.before, after);
}

// A gesture runs from start through drags to a commit, and the release of the mouse closes one
// that was not committed. Both waveform editors are wired here and share the one loopGesture,
// which holds the sample and the loop it had at the start.
void QuorNoteEditor::wireLoopGestures (quornote::QuorNoteWaveformEditor& editor)
{
    auto* e = &editor;
    editor.onLoopGestureStart = [this]
    {
        // Closed first, so that a press with no sample selected leaves no older gesture open. The
        // drag and commit handlers do nothing while it is inactive.
        loopGesture.active = false;
        const auto ref = selectedSampleRef();
        if (const auto* sample = ref.resolve (audioProcessor.getSong()))
        {
            loopGesture.sample = ref;
            loopGesture.before = loopOf (*sample);
            loopGesture.active = true;
        }
    };
    editor.onLoopMarkerDrag = [this, e] (bool isStart, int frame)
    {
        if (! loopGesture.active)
            return;
        const auto n = (std::int64_t) waveformStrip.getNumFrames();
        // Worked out from the loop at the start of the gesture, not from the last preview, so the
        // steps of a drag do not add up and the other point stays where it was.
        previewGestureLoop (isStart ? quornote::loopWithStartAt (loopGesture.before, frame, n)
                                    : quornote::loopWithEndAt (loopGesture.before, frame, n), *e);
    };
    editor.onLoopMarkerCommit = [this] (bool isStart, int frame, bool snap)
    {
        if (! loopGesture.active)
            return;
        std::int64_t at = frame;
        // Either the gesture's own snap or the auto-snap setting is enough. Snapping waits for the
        // commit, so the marker follows the pointer freely during the drag.
        if (snap || audioProcessor.isAutoZc())
            at = waveformStrip.findNearestZeroCrossing (at);
        const auto n = (std::int64_t) waveformStrip.getNumFrames();
        commitGestureLoop (isStart ? quornote::loopWithStartAt (loopGesture.before, at, n)
                                   : quornote::loopWithEndAt (loopGesture.before, at, n));
    };
    editor.onLoopDrawDrag = [this, e] (int start, int end)
    {
        // A drawn loop is of type 1, forward. Negative frames are raised to 0 before the cast,
        // since -5 as an unsigned 32-bit value would be 4294967291.
        if (loopGesture.active)
            previewGestureLoop ({ 1, (std::uint32_t) std::max (0, start), (std::uint32_t) std::max (0, end) }, *e);
    };
    editor.onLoopDrawCommit = [this] (int start, int end)
    {
        // A drawn loop has both ends new, so they are snapped together: autoSnappedLoop keeps them
        // as drawn if they would meet.
        if (loopGesture.active)
            commitGestureLoop (autoSnappedLoop (loopGesture.sample,
                                                { 1, (std::uint32_t) std::max (0, start), (std::uint32_t) std::max (0, end) }));
    };
    editor.onMouseReleased = [this]
    {
        // A drawn loop too short to commit leaves its preview behind: put the loop back.
        if (loopGesture.active)
        {
            loopGesture.active = false;
            // If the sample went away during the gesture there is no loop to put back, and the
            // gesture just ends.
            if (loopGesture.sample.resolve (audioProcessor.getSong()) != nullptr)
            {
                previewSampleLoop (loopGesture.sample, loopGesture.before);
                refreshSampleViews();
            }
        }
        refocusPatternEditorAsync();
    };
    editor.onAuditionFrom = [this] (int frame, bool) { auditionFromFrame (frame); };
    editor.onContextMenu = [this] (int frame, juce::Point<int> at) { showWaveformContextMenu (frame, at); };
}

//============================================================================== the sampler's actions
void QuorNoteEditor::runSampleAction (commands::SampleAction action)
{
    // An action that yields no plan ends here without a message. Otherwise the plan is made at
    // once or beside the window, by the number of values it touches: below valuesWorkedBeside it
    // is worked out on the message thread.
    const auto context = commands::makeSampleEditContext (audioProcessor);
    auto plan = commands::planSampleAction (action, context);
    if (! plan.has_value())
        return;
    // An edit made now would land before the one being made beside the window, which would then
    // find its sample changed and be left out.
    if (sampleEditBeside.isNotEmpty())
    {
        setStatusMessage (sampleEditBeside + " is still being made: a sample takes one edit at a time.");
        return;
    }
    if (plan->valuesTouched (audioProcessor.getSong()) < quornote::valuesWorkedBeside)
        commands::makeSampleEdit (context, std::move (*plan));
    else
        makeSampleEditBeside (std::move (*plan));
}

void QuorNoteEditor::makeSampleEditBeside (commands::SampleEditPlan plan)
{
    // A plan is made of a sample that is there.
    const auto& sample = audioProcessor.getSong().instruments[(std::size_t) plan.instrument].samples[(std::size_t) plan.sample];
    const auto what = plan.name.empty() ? juce::String ("Copy") : juce::String (plan.name);
    // Its undo keeps all of the audio it began with, shared, even where it changes a part of it:
    // putting back only that part would copy all of the audio on the message thread first.
    if (plan.snapshotMode == commands::SampleEditCommand::rangeValues)
        plan.snapshotRange = { 0, (int) framesOf (sample) };
    // The work is begun from the plan before the next line moves the plan away, so these two lines
    // cannot change places. Both are shared pointers, as the job holds them first and the step it
    // hands back holds them after.
    auto work = std::make_shared<commands::SampleEditWork> (commands::beginSampleEdit (audioProcessor.getSong(), plan));
    auto planned = std::make_shared<commands::SampleEditPlan> (std::move (plan));

    using Dropped = quornote::BackgroundLoader::Dropped;
    const auto dropped = [this, what] (Dropped how, const juce::String&)
    {
        // The name is cleared however the job was dropped; while it is set, runSampleAction turns
        // every planned edit away. Only a replaced song and a failure are told in the status line.
        sampleEditBeside.clear();
        if (how == Dropped::songReplaced)
            setStatusMessage (what + " was not made: another song came in while it was being made.");
        else if (how == Dropped::failed)
            setStatusMessage (what + " could not be made: there is not enough memory for the sample's audio.");
    };
    // The work and what it made go with the step it hands back: nothing of it stays behind with
    // the job's thread, and a step never taken is freed on the release thread.
    const bool started = backgroundLoader.startSampleEdit ("Editing " + juce::String (sample.name) + ": " + what,
                                                           [this, work, planned, what] (formats::LoadWatch& watch) mutable -> quornote::BackgroundLoad::Finish
    {
        auto made = std::move (work);
        auto plannedHere = std::move (planned);
        // A Cancel stops the edit at its next look, its first copy of the audio included, not at
        // its end; what it made is thrown away with the job, which nobody waits for.
        if (commands::workOutSampleEdit (*plannedHere, *made, [&watch] { return watch.wasCancelled(); })
            == commands::SampleEditWorkOut::stopped)
            return nullptr;
        return [this, made, plannedHere, what]
        {
            // This step runs after the work and puts the result into the song. The edit context is
            // made afresh here, because the one the plan came from may be out of date. A sample
            // that changed meanwhile keeps its audio, and the user is told.
            sampleEditBeside.clear();
            const auto landing = commands::landSampleEdit (commands::makeSampleEditContext (audioProcessor), std::move (*plannedHere),
                                                           std::move (*made));
            if (landing == commands::SampleEditLanding::sampleChanged)
                setStatusMessage (what + " was not made: the sample changed while it was being made.");
        };
    }, dropped);
    // Set only when the job was taken on. A name left by a refused start would have nothing to
    // clear it and would block later edits.
    if (started)
        sampleEditBeside = what;
}

void QuorNoteEditor::wireSampleEdits()
{
    wireLoopGestures (waveformEditor);
    wireLoopGestures (samplerWaveformEditor);
    samplerView.onSampleAction = [this] (commands::SampleAction action) { runSampleAction (action); };

    inspector.onRootClicked = [this] (juce::Point<int> at)
    {
        // The active instrument is asked for at the click, not at set-up, so it is the one
        // showRootNoteMenu expects.
        showRootNoteMenu (audioProcessor.getActiveInstrument(), at);
    };
    inspector.onTuneAction = [this] (quornote::QuorNoteInspector::TuneAction action) { applyTuneAction (action); };
    inspector.onTuneValueEntered = [this] (int field, int value) { setSelectedSampleTuneComponent (field, value); };
}
