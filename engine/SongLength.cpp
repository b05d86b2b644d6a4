#include "engine/SongLength.h"

#include "engine/RenderContext.h"
#include "engine/RenderState.h"
#include "engine/RowTiming.h"
#include "engine/RowVisits.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace engine
{

namespace
{
    /** The row step plays nothing and waits at a slot that names no pattern with rows. */
    bool slotPlays (const SongSnapshot& snapshot, int position) noexcept
    {
        const int length = (int) snapshot.sequence.size();
        const int slot = position >= 0 && position < length ? position : 0;
        const int pattern = length > 0 ? snapshot.sequence[(std::size_t) slot] : -1;
        return pattern >= 0 && pattern < (int) snapshot.patterns.size() && snapshot.patterns[(std::size_t) pattern].rows > 0;
    }

    void switchLoopsOff (SongSnapshot& snapshot) noexcept
    {
        snapshot.loopPattern = snapshot.loopSequence = snapshot.loopWholeSong = 0;
    }
}

double songLengthSeconds (const SongSnapshot& given, const SongLengthScope& scope, double sampleRate)
{
    const int length = (int) given.sequence.size();
    if (length == 0 || ! (sampleRate > 0.0) || ! std::isfinite (sampleRate))
        return 0.0;

    // One pass: the row step must not loop the pattern or the sequence on its own.
    std::optional<SongSnapshot> unlooped;
    if (given.loopPattern || given.loopSequence)
    {
        unlooped = given;
        switchLoopsOff (*unlooped);
    }
    const SongSnapshot& snapshot = unlooped ? *unlooped : given;

    const int first = std::clamp (scope.firstSlot, 0, length - 1);
    const int last = scope.lastSlot < 0 ? length - 1 : std::clamp (scope.lastSlot, first, length - 1);

    auto state = std::make_unique<RenderState>();
    auto& timing = state->timing;
    timing.classicTicks = snapshot.isModuleSong() ? 1 : 0;
    state->bpm = usableTempo (snapshot.bpm);
    state->linesPerBeat = usableLinesPerBeat (snapshot.linesPerBeat);
    state->ticksPerRow = snapshot.ticksPerRow;
    timing.update (sampleRate, state->bpm, state->linesPerBeat, state->ticksPerRow);
    state->sequencePosition = first;
    state->sequenceFinished = RenderContext::songPlaying;
    RowVisits visits;
    visits.reset (snapshot);

    // Without channels or voices the row step only moves the position and the timing.
    auto c = state->makeContext (&snapshot, sampleRate);
    c.channels = nullptr;
    c.channelVoice = nullptr;
    c.voices = nullptr;
    c.sequenceFinished = &state->sequenceFinished;
    c.rowVisits = &visits;
    const auto& position = state->sequencePosition;
    const auto& finished = state->sequenceFinished;

    const double cap = maxSongLengthSeconds * sampleRate;
    double samples = 0.0;
    while (finished == RenderContext::songPlaying && samples < cap && slotPlays (snapshot, position))
    {
        // Classic ticks are timed after the row's event (a tempo or speed change there re-times
        // the row itself); native rows keep the length they started with.
        const double before = timing.samplesPerRow;
        c.processRow();
        samples += timing.classicTicks ? timing.samplesPerRow : before;

        if (position < first || position > last)
            break;
    }

    return std::min (samples, cap) / sampleRate;
}

double songLengthSeconds (const core::Song& song, const SongLengthScope& scope, double sampleRate)
{
    auto snapshot = buildSongStructureSnapshot (song);
    switchLoopsOff (snapshot);
    return songLengthSeconds (snapshot, scope, sampleRate);
}

double patternLengthSeconds (const core::Song& song, int patternIndex, double sampleRate)
{
    if (! song.isValidPattern (patternIndex))
        return 0.0;

    auto snapshot = buildSongStructureSnapshot (song);
    switchLoopsOff (snapshot);
    snapshot.sequence = { patternIndex };
    return songLengthSeconds (snapshot, {}, sampleRate);
}

} // namespace engine
