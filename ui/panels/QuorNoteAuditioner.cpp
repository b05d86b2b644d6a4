/*
 * Turns requests to hear a note into start and stop events on the live-note input and remembers
 * who holds each note. Three records are kept: a note per computer key, a flag per note for
 * noteOn, and the single preview note. noteOff and previewOff end their notes on request, while
 * typed notes are ended by the timer, which polls the keyboard. The listener is told a note is off
 * only once none of the three records holds it.
 */
#include "ui/panels/QuorNoteAuditioner.h"

#include "platform/desktop/KeyState.h"

#include <algorithm>

QuorNoteAuditioner::QuorNoteAuditioner (core::LiveNoteInput& input, std::function<int()> resolver)
    : liveNotes (input), resolveInstrument (std::move (resolver))
{
    // -1 marks a free key, since 0 is a valid note.
    keySlots.fill (-1);
}

QuorNoteAuditioner::~QuorNoteAuditioner()
{
    stopTimer();

    // Nothing may keep sounding once nobody can end it; the listener is gone with its owner.
    for (auto& slot : keySlots)
    {
        if (slot >= 0)
            queueStop (slot);
        slot = -1;
    }
    for (size_t n = 0; n < notesOn.size(); ++n)
    {
        if (notesOn[n])
            queueStop ((int) n);
        notesOn[n] = false;
    }
    if (previewNote >= 0)
        queueStop (previewNote, core::instrumentPreviewLane);
    previewNote = -1;
}

void QuorNoteAuditioner::queueStart (int instrument, int note, bool flag, core::PreviewLane lane)
{
    liveNotes.queuePreviewEvent ((std::int16_t) instrument, note, 1.0f, true, 0, flag, lane);
}

// A stop sends 0 as the instrument and does not ask the resolver, so a note can be ended after the
// selection has changed.
void QuorNoteAuditioner::queueStop (int note, core::PreviewLane lane)
{
    liveNotes.queuePreviewEvent (0, note, 0.0f, false, 0, false, lane);
}

bool QuorNoteAuditioner::isSounding (int note) const noexcept
{
    if (notesOn[(size_t) note] || previewNote == note)
        return true;
    for (auto held : keySlots)
        if (held == note)
            return true;
    return false;
}

// Callers clear their own record first; otherwise isSounding would still find the note and the off
// report would be lost.
void QuorNoteAuditioner::reportOff (int note)
{
    // A note another source still holds stays lit.
    if (onNoteStateChanged && ! isSounding (note))
        onNoteStateChanged (note, false);
}

void QuorNoteAuditioner::noteOn (int note, bool flag)
{
    if (note < 0 || note > 127 || ! resolveInstrument)
        return;

    const int instrument = resolveInstrument();
    if (instrument < 0 || notesOn[(size_t) note])
        return;

    notesOn[(size_t) note] = true;
    queueStart (instrument, note, flag);
    if (onNoteStateChanged)
        onNoteStateChanged (note, true);
}

void QuorNoteAuditioner::noteOff (int note)
{
    if (note < 0 || note > 127 || ! notesOn[(size_t) note])
        return;

    notesOn[(size_t) note] = false;
    queueStop (note);
    reportOff (note);
}

void QuorNoteAuditioner::previewOn (int note, bool flag)
{
    // The old preview ends even when the new note is then refused.
    previewOff();
    if (note < 0 || note > 127 || ! resolveInstrument)
        return;

    const int instrument = resolveInstrument();
    if (instrument < 0)
        return;

    previewNote = note;
    queueStart (instrument, note, flag, core::instrumentPreviewLane);
    if (onNoteStateChanged)
        onNoteStateChanged (note, true);
}

void QuorNoteAuditioner::previewOff()
{
    const int note = previewNote;
    if (note < 0)
        return;

    previewNote = -1;
    queueStop (note, core::instrumentPreviewLane);
    reportOff (note);
}

void QuorNoteAuditioner::noteOnForKey (int keyCode, int note)
{
    if (note < 0 || note > 127 || ! resolveInstrument)
        return;

    const int instrument = resolveInstrument();
    // Only the low 8 bits pick the slot, so codes 0x41 and 0x141 share one. The slot keeps the
    // note itself, so the stop matches the start.
    auto& slot = keySlots[(size_t) (keyCode & 0xFF)];
    if (instrument < 0 || slot >= 0)
        return;

    slot = (std::int16_t) note;
    queueStart (instrument, note, false);
    startTimer (33);
    if (onNoteStateChanged)
        onNoteStateChanged (note, true);
}

void QuorNoteAuditioner::timerCallback()
{
    auto& keys = platform::getKeyState();
    bool modifierDown = false;
    bool modifiersRead = false;

    for (size_t k = 0; k < keySlots.size(); ++k)
    {
        const int note = keySlots[k];
        if (note < 0)
            continue;

        if (! modifiersRead)
        {
            modifierDown = keys.getModifiers().any();
            modifiersRead = true;
        }

        // A modifier ends the held notes even while their keys are still down.
        if (! modifierDown && keys.isKeyDown ((int) k))
            continue;

        keySlots[k] = -1;
        queueStop (note);
        reportOff (note);
    }

    if (std::all_of (keySlots.begin(), keySlots.end(), [] (auto held) { return held < 0; }))
        stopTimer();
}
