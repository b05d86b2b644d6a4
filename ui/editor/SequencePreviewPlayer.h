// Plays a short list of timed notes without the song's transport, through a note sender the
// owner supplies: how a capture take is auditioned before it goes into the grid. Reports its
// progress and its end. Owned by QuorNoteEditor; message thread only.
#pragma once

#include "ui/look/SharedTick.h"
#include <functional>
#include <juce_events/juce_events.h>
#include <vector>

namespace quornote
{
class SequencePreviewPlayer : public quornote::TickTimer
{
public:
    struct NoteEvent
    {
        double start = 0.0;          // seconds from the preview's start
        std::int32_t instrument = 0;
        std::int32_t note = 0;
        float velocity = 1.0f;
        double duration = 0.0;       // seconds; negative counts as 0
    };

    struct SoundingNote
    {
        double releaseTime = 0.0;
        std::int32_t instrument = 0;
        std::int32_t note = 0;
    };

    using NoteSender = std::function<void (int instrument, int note, float velocity, bool on)>;

    SequencePreviewPlayer();
    ~SequencePreviewPlayer() override;

    std::function<void (double progress)> onProgress;
    std::function<void()> onFinished;

    /** Stops a running preview, then plays the events through the sender; nothing plays when
        either is empty. */
    void start (std::vector<NoteEvent> events, NoteSender sender);

    /** Ends a running preview at once: note-offs for what sounds, then onFinished. */
    void stop();

    bool isRunning() const noexcept { return running; }

    /** The high-resolution millisecond clock the preview times itself by; tests replace it. */
    std::function<double()> now;

    void timerCallback() override;

private:
    std::vector<NoteEvent> events;
    NoteSender noteSender;
    std::vector<SoundingNote> sounding;
    bool running = false;
    double startMs = 0.0;
    double totalLength = 0.0;
    size_t nextEvent = 0;
};
} // namespace quornote
