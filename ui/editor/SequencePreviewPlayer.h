// Plays a short list of timed notes without the song's transport, through a note sender the
// owner supplies (how a capture take is auditioned). Stand-in until the player lands.
// Owned by QuorNoteEditor.
#pragma once

#include <functional>
#include <juce_events/juce_events.h>
#include <vector>

namespace quornote
{
class SequencePreviewPlayer : public juce::Timer
{
public:
    struct NoteEvent
    {
        double start = 0.0;
        std::int32_t instrument = 0;
        std::int32_t note = 0;
        float velocity = 1.0f;
        double duration = 0.0;
    };

    using NoteSender = std::function<void (int instrument, int note, float velocity, bool on)>;

    ~SequencePreviewPlayer() override { stop(); }

    std::function<void (double)> onProgress;
    std::function<void()> onFinished;

    void start (std::vector<NoteEvent>, NoteSender) {}
    void stop() { stopTimer(); }
    bool isRunning() const noexcept { return false; }

    void timerCallback() override {}
};
} // namespace quornote
