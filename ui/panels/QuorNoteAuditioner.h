// Sounds the notes a user only wants to hear (typed on the computer keyboard, pressed on the
// on-screen keyboard, instrument previews) on the live-note path and ends them. Owned by the editor.
#pragma once

#include "core/LiveNoteInput.h"

#include "ui/look/SharedTick.h"

#include <array>
#include <cstdint>
#include <functional>

class QuorNoteAuditioner : public quornote::TickTimer
{
public:
    /** The resolver names the instrument slot each note plays; below 0 nothing is played. */
    QuorNoteAuditioner (core::LiveNoteInput& liveNotes, std::function<int()> resolver);
    ~QuorNoteAuditioner() override;

    /** Starts a note that ends with noteOff; a note already started this way is not restarted. */
    void noteOn (int note, bool flag);
    void noteOff (int note);

    /** Starts a note typed with a computer key; it ends at the first poll that finds the key up
        or a modifier down. Auto-repeats of a key that is already sounding start nothing. */
    void noteOnForKey (int keyCode, int note);

    /** Starts the instrument preview's one note, ending the preview before it. The preview sounds
        in a lane of its own: the same note played on a keyboard starts and ends beside it. */
    void previewOn (int note, bool flag);
    /** Ends the preview's note, if one sounds. */
    void previewOff();

    /** The note a key started, or -1. */
    int getKeySlot (int keyCode) const noexcept { return keySlots[(size_t) (keyCode & 0xFF)]; }
    bool isNoteOn (int note) const noexcept { return note >= 0 && note < 128 && notesOn[(size_t) note]; }
    int getPreviewNote() const noexcept { return previewNote; }

    /** The key poll; the timer runs it every 33 ms while a key holds a note. */
    void timerCallback() override;

    std::function<void (int note, bool on)> onNoteStateChanged;

private:
    void queueStart (int instrument, int note, bool flag, core::PreviewLane = core::playedLane);
    void queueStop (int note, core::PreviewLane = core::playedLane);
    /** Whether a key, a mouse note or the preview still holds the note. */
    bool isSounding (int note) const noexcept;
    void reportOff (int note);

    core::LiveNoteInput& liveNotes;
    std::function<int()> resolveInstrument;
    std::array<std::int16_t, 256> keySlots;
    std::array<bool, 128> notesOn {};
    int previewNote = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuorNoteAuditioner)
};
