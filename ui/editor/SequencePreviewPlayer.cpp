/*
 * Plays notes from a repeating timer. start() sorts the events, fixes the time origin and runs the
 * first tick itself; each tick sends the note-ons that have come due, then the note-offs whose
 * time has passed. `nextEvent` is the place reached in the sorted list, and `sounding` holds the
 * notes still owed a note-off. The run ends by itself when both are used up, or early through
 * stop(), which releases what still sounds.
 */
#include "SequencePreviewPlayer.h"

#include <algorithm>

namespace quornote
{
SequencePreviewPlayer::SequencePreviewPlayer()
    : now ([] { return juce::Time::getMillisecondCounterHiRes(); })
{
}

SequencePreviewPlayer::~SequencePreviewPlayer()
{
    stop();
}

void SequencePreviewPlayer::start (std::vector<NoteEvent> newEvents, NoteSender sender)
{
    stop();
    if (newEvents.empty() || ! sender)
        return;

    events = std::move (newEvents);
    // The tick stops at the first event not yet due, so the list must be in start order; events
    // with equal starts keep the caller's order.
    std::stable_sort (events.begin(), events.end(), [] (const NoteEvent& a, const NoteEvent& b) { return a.start < b.start; });
    noteSender = std::move (sender);
    nextEvent = 0;
    sounding.clear();

    totalLength = 0.0;
    for (const auto& e : events)
        totalLength = std::max (totalLength, e.start + std::max (0.0, e.duration));

    startMs = now();
    running = true;

    // Notes at the very start sound without waiting for the first tick.
    timerCallback();
    if (running)
        startTimer (10);
}

void SequencePreviewPlayer::stop()
{
    if (! running)
        return;

    stopTimer();
    const auto sender = std::move (noteSender);
    for (const auto& s : sounding)
        sender (s.instrument, s.note, 0.0f, false);

    sounding.clear();
    running = false;
    events.clear();
    noteSender = nullptr;

    if (onFinished)
        onFinished();
}

void SequencePreviewPlayer::timerCallback()
{
    if (! running)
        return;

    const double elapsed = (now() - startMs) * 0.001;

    // A late tick catches up on everything due by now. A note of zero length gets its note-off in
    // the loop below, within the same tick.
    while (nextEvent < events.size() && elapsed >= events[nextEvent].start)
    {
        const auto& e = events[nextEvent];
        noteSender (e.instrument, e.note, e.velocity, true);
        sounding.push_back ({ e.start + std::max (0.0, e.duration), e.instrument, e.note });
        ++nextEvent;
    }

    for (auto it = sounding.begin(); it != sounding.end();)
    {
        if (elapsed >= it->releaseTime)
        {
            noteSender (it->instrument, it->note, 0.0f, false);
            it = sounding.erase (it);
        }
        else
        {
            ++it;
        }
    }

    if (onProgress)
        onProgress (totalLength > 0.0 ? juce::jlimit (0.0, 1.0, elapsed / totalLength) : 1.0);

    if (nextEvent >= events.size() && sounding.empty())
    {
        stopTimer();
        running = false;
        events.clear();
        noteSender = nullptr;
        if (onProgress)
            onProgress (1.0);
        if (onFinished)
            onFinished();
    }
}
} // namespace quornote
