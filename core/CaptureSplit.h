// How the capture buffer is cut into takes: the silence that separates two takes. Kept beside the
// capture buffer, where the editor's take list, the transport's take-open light and the grid's capture reach it.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace quornote
{
/** The silence, in samples, after which the next captured note starts a new take: the larger of
    a fifth of a second and `beats` beats at `bpm` (120 when not above 0; beats below 1 count as
    1), each truncated to whole samples. A rate that is not a positive number gives 0. */
inline std::uint64_t captureSplitGapSamples (double sampleRate, double bpm, int beats)
{
    if (! (sampleRate > 0.0) || ! std::isfinite (sampleRate))
        return 0;
    if (! (bpm > 0.0) || ! std::isfinite (bpm))
        bpm = 120.0;

    // Kept below 2^63 so that an absurd rate or tempo cannot overflow the conversion.
    const auto samples = [] (double v) { return (std::uint64_t) (v < 9.0e18 ? v : 9.0e18); };
    const auto fifth = samples (sampleRate * 0.2);
    const auto span = samples (sampleRate * 60.0 / bpm * (double) (beats < 1 ? 1 : beats));
    return fifth > span ? fifth : span;
}
/** One take found in the capture buffer: indices into the event list it was cut from. */
struct CaptureTakeSpan
{
    std::int32_t firstEvent = 0;   // the take's first note-on
    std::int32_t lastEvent = 0;    // the last event of the take, inclusive (may be a note-off)
    std::uint64_t startTime = 0;
    std::uint64_t endTime = 0;
    std::int32_t noteCount = 0;
    std::int32_t lines = 1;        // rows covered, at least 1
    bool hasChord = false;         // two successive note-ons at most half a row apart
};

/** Cuts events (time order; each with `position`, `note`, `isNoteOn`) into takes, newest first.
    Only note-ons decide where a take starts: a note-on more than gapSamples after the previous one
    starts the next take (exactly gapSamples stays in the same take); note-offs only extend a take. */
template <typename Event>
std::vector<CaptureTakeSpan> splitCaptureTakesByGap (const std::vector<Event>& events, double samplesPerRow,
                                                     std::uint64_t gapSamples)
{
    std::vector<CaptureTakeSpan> spans;
    if (events.empty() || ! (samplesPerRow > 0.0) || ! std::isfinite (samplesPerRow))
        return spans;

    // Positions are compared as differences of non-negative sample times only.
    const auto timeOf = [&] (size_t i) { return (std::uint64_t) (events[i].position < 0 ? 0 : events[i].position); };
    const auto rowOf = [&] (std::uint64_t t, std::uint64_t start)
    {
        const double rows = std::nearbyint ((double) (t - start) / samplesPerRow);
        return rows < 1.0e9 ? (std::int32_t) rows : (std::int32_t) 1000000000;
    };

    std::uint64_t previousOn = 0;
    for (size_t i = 0; i < events.size(); ++i)
    {
        const auto& e = events[i];
        if (! e.isNoteOn || e.note < 0)
        {
            if (! spans.empty())   // a take's note-offs and skipped entries extend it
            {
                spans.back().lastEvent = (std::int32_t) i;
                spans.back().endTime = timeOf (i);
            }
            continue;
        }

        const auto t = timeOf (i);
        if (spans.empty() || (t > previousOn && t - previousOn > gapSamples))
        {
            CaptureTakeSpan span;
            span.firstEvent = span.lastEvent = (std::int32_t) i;
            span.startTime = span.endTime = t;
            spans.push_back (span);
        }
        else if (t >= previousOn && (double) (t - previousOn) <= samplesPerRow * 0.5)
        {
            spans.back().hasChord = true;
        }

        auto& span = spans.back();
        span.lastEvent = (std::int32_t) i;
        span.endTime = t;
        ++span.noteCount;
        const auto row = rowOf (t < span.startTime ? span.startTime : t, span.startTime);
        span.lines = row + 1 > span.lines ? row + 1 : span.lines;
        previousOn = t;
    }

    std::reverse (spans.begin(), spans.end());
    return spans;
}

/** The takes of events at a tempo: bpm 120 when not above 0, linesPerBeat 4 when below 1; the
    split gap from splitBeats. Empty when the rate is not positive. */
template <typename Event>
std::vector<CaptureTakeSpan> splitCaptureTakes (const std::vector<Event>& events, double sampleRate, double bpm,
                                                int linesPerBeat, int splitBeats)
{
    if (events.empty() || ! (sampleRate > 0.0) || ! std::isfinite (sampleRate))
        return {};
    if (! (bpm > 0.0) || ! std::isfinite (bpm))
        bpm = 120.0;
    if (linesPerBeat < 1)
        linesPerBeat = 4;
    const double samplesPerRow = sampleRate * 60.0 / ((double) linesPerBeat * bpm);
    return splitCaptureTakesByGap (events, samplesPerRow, captureSplitGapSamples (sampleRate, bpm, splitBeats));
}
} // namespace quornote
