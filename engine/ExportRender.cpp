#include "ExportRender.h"

#include "engine/SongLength.h"

#include <algorithm>
#include <cmath>

namespace quornote
{
double exportSongSeconds (const engine::SongSnapshot& snapshot, double sampleRate)
{
    // Rows at the starting tempo would cut a song that slows down and pad one that breaks off
    // early: the engine's pass follows every tempo and speed change, break, jump and the song's
    // end, and the renderer ends the song where this pass ends.
    return engine::songLengthSeconds (snapshot, {}, sampleRate);
}

ExportFrames computeExportFrames (const engine::SongSnapshot& snapshot, const ExportRenderSettings& settings)
{
    ExportFrames f;
    const double rate = settings.sampleRate;
    if (! (std::isfinite (rate) && rate > 0.0))
        return f;

    f.rows = snapshot.countSequenceRows();
    f.tailFrames = (std::int64_t) ((double) std::max (settings.tailSeconds, 0.0f) * rate);
    // A module's pass is a whole number of frames already; rounding keeps the last one.
    const double songSeconds = exportSongSeconds (snapshot, rate);
    f.songFrames = snapshot.isModuleSong() ? (std::int64_t) std::llround (songSeconds * rate)
                                           : (std::int64_t) (songSeconds * rate);

    const auto capFrames = (std::int64_t) std::max (settings.maxSeconds, 0) * (std::int64_t) rate;
    f.cutAtCap = f.songFrames + f.tailFrames > capFrames;
    f.totalFrames = std::min (capFrames, f.songFrames + f.tailFrames);
    return f;
}

engine::SongSnapshot makeExportSnapshot (const engine::SongSnapshot& built, const engine::RenderScope& scope)
{
    auto snap = built;
    snap.loopPattern = 0;
    snap.loopSequence = 0;
    snap.loopWholeSong = 0;

    const int length = (int) built.sequence.size();

    if (scope.kind == engine::RenderScope::loopRange)
    {
        const int start = built.seqLoopStart, end = built.seqLoopEnd;
        if (0 <= start && start <= end && end < length)
            snap.sequence.assign (built.sequence.begin() + start, built.sequence.begin() + end + 1);
        else
            snap.sequence.clear();

        snap.seqLoopStart = snap.seqLoopEnd = -1;
    }
    else if (scope.kind == engine::RenderScope::currentPattern)
    {
        if (0 <= scope.patternIndex && scope.patternIndex < (int) built.patterns.size())
            snap.sequence.assign (1, scope.patternIndex);
        else
            snap.sequence.clear();

        snap.seqLoopStart = snap.seqLoopEnd = -1;
    }

    return snap;
}

float normaliseGain (float peak, float target) noexcept
{
    return peak > 0.000001f ? std::min (64.0f, target / peak) : 1.0f;
}

} // namespace quornote
