// A voice's envelopes and fadeout: the segment search, where an envelope comes to hold, the
// lines it follows between its points, and its values a sample or a chunk at a time.
#include "engine/VoiceParts.h"

#include "engine/ExactSums.h"
#include "engine/VectorClones.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace engine
{

namespace voiceparts
{
    namespace
    {
        /** Index of the first segment (points i, i + 1) whose end tick is at or beyond the position,
            or the last point's index when the position is beyond every point. With the ticks in order
            the search starts from where the voice last was; the result is the same as a search from
            the first point. */
        std::size_t findSegment (const SnapshotEnvelope& env, double position, std::int32_t& hint) noexcept
        {
            const auto& pts = env.points;
            const auto last = pts.size() - 1;
            if (! env.ordered || last < 8)   // a short envelope is searched as quickly from its start
            {
                for (std::size_t i = 0; i < last; ++i)
                    if (pts[i + 1].first >= position)
                        return i;
                return last;
            }

            auto s = (std::size_t) std::clamp<std::int64_t> (hint, 0, (std::int64_t) last);
            while (s < last && pts[s + 1].first < position)
                ++s;
            while (s > 0 && pts[s].first >= position)
                --s;
            hint = (std::int32_t) s;
            return s < last && pts[s + 1].first >= position ? s : last;
        }
    }

    /** The envelope position below which envelopeHolds answers no whatever else holds: before
        the sustain point while the key is held, and up to the last point. */
    double holdsFrom (const SnapshotEnvelope& env, bool keyHeld, double ticksPerSample) noexcept
    {
        const auto& pts = env.points;
        double from = env.ordered && ticksPerSample >= 0.0
                          ? std::nextafter ((double) pts.back().first, std::numeric_limits<double>::infinity())
                          : std::numeric_limits<double>::infinity();
        if (env.sustainEnabled && keyHeld && env.sustainPoint < pts.size())
            from = std::min (from, (double) pts[env.sustainPoint].first);
        return from;
    }

    /** A fadeout over count samples (count > 0): its level at each into levels, a step down a
        sample and never below 0 (the same values as the steps taken one after the other, here in
        runs of multiples), and level left at the last. Returns the sample where a falling level
        reaches 0 and so ends the voice (count if none): the samples before it are the ones to play. */
    QUOR_VECTOR_CLONES int fadeoutSamples (float& level, float step, float* levels, int count) noexcept
    {
        int k = 0;
        while (k < count)
        {
            float rounded = 0.0f;
            const int run = multiplesRun (level, -step, count - k, rounded);
            if (run == 0)
            {
                level = std::max (level - step, 0.0f);
                levels[k++] = level;
                continue;
            }
            for (int j = 0; j < run; ++j)
                levels[k + j] = level + (float) (j + 1) * rounded;
            level += (float) run * rounded;
            k += run;
        }

        if (! (step > 0.0f) || levels[count - 1] > 0.0f)
            return count;
        // The level falls and stays at 0 once there.
        return (int) (std::find_if (levels, levels + count, [] (float l) { return l <= 0.0f; }) - levels);
    }

    namespace
    {
        /** The line from a position on, as evaluateEnvelope would find it for the samples that follow. */
        EnvelopeLine envelopeLineAt (const SnapshotEnvelope& env, double position, bool keyHeld, double ticksPerSample) noexcept
        {
            EnvelopeLine line;
            const auto& pts = env.points;
            const auto n = pts.size();
            if (! env.ordered || n == 0 || ! std::isfinite (position) || ! (ticksPerSample >= 0.0))
                return line;

            constexpr double infinity = std::numeric_limits<double>::infinity();
            double limit = env.runningLoopEnd();
            if (position >= limit)
                return line;

            if (env.sustainEnabled && keyHeld && env.sustainPoint < n)
            {
                const double sustainTick = pts[env.sustainPoint].first;
                if (position >= sustainTick)
                {
                    line.from = -infinity;
                    line.to = infinity;
                    line.base = std::clamp (pts[env.sustainPoint].second, 0.0f, 1.0f);
                    return line;
                }
                limit = std::min (limit, sustainTick);
            }

            std::size_t i = 0;
            while (i + 1 < n && pts[i + 1].first < position)
                ++i;
            line.from = line.origin = pts[i].first;
            line.base = pts[i].second;
            line.advance = ticksPerSample;
            if (i + 1 < n)
            {
                const double span = (double) pts[i + 1].first - line.origin;
                line.to = std::min (limit, (double) pts[i + 1].first);
                line.slope = span > 0.0 ? ((double) pts[i + 1].second - line.base) / span : 0.0;
            }
            else
            {
                line.to = limit;
            }
            return line;
        }
    }

    QUOR_VECTOR_CLONES float envelopeSamples (const SnapshotEnvelope& env, double& position, bool keyHeld, double ticksPerSample,
                           std::int32_t& segment, EnvelopeLine& line, float* values, int count) noexcept
    {
        double pos = position;
        int k = 0;
        while (k < count)
        {
            if (pos > line.from && pos < line.to)
            {
                // The position runs on sample by sample as it always has, so that it crosses a
                // point on the same sample; the values along the line need only the count.
                const double to = line.to, advance = line.advance, start = pos;
                int last = k;
                if (advance == 0.0)
                {
                    pos += advance;   // held (at its sustain point): it stays on the line
                    last = count;
                }
                while (last < count && pos < to)
                {
                    // The samples on the line run up to the first position at or beyond its end,
                    // found from the positions pos + j * rounded that the sums give; where a sum
                    // crosses a power of two it is taken as is.
                    double rounded = 0.0;
                    int j = multiplesRun (pos, advance, count - last, rounded);
                    if (j == 0)
                    {
                        pos += advance;
                        ++last;
                        continue;
                    }
                    if (rounded > 0.0 && std::isfinite (to))
                    {
                        const int run = j;
                        const double estimate = std::ceil ((to - pos) / rounded);
                        j = estimate < (double) run ? std::max (1, (int) estimate) : run;
                        while (j > 1 && pos + (double) (j - 1) * rounded >= to)
                            --j;
                        while (j < run && pos + (double) j * rounded < to)
                            ++j;
                    }
                    last += j;
                    pos += (double) j * rounded;
                }
                const double base = line.base + line.slope * (start - line.origin), slope = line.slope * advance;
                const int onLine = last - k;
                // In floats, twice as many a vector: the values come within about a float's last
                // bit of the line's (a sample's own evaluation is no closer).
                const float baseValue = (float) base, slopeValue = (float) slope;
                // The values along a line are monotonic: when both ends lie within 0..1 all do.
                const float firstValue = baseValue, lastValue = baseValue + slopeValue * (float) (onLine - 1);
                if (firstValue >= 0.0f && firstValue <= 1.0f && lastValue >= 0.0f && lastValue <= 1.0f)
                {
                    for (int j = 0; j < onLine; ++j)
                        values[k + j] = baseValue + slopeValue * (float) j;
                }
                else
                {
                    for (int j = 0; j < onLine; ++j)
                        values[k + j] = std::clamp (baseValue + slopeValue * (float) j, 0.0f, 1.0f);
                }
                k = last;
            }
            else
            {
                values[k++] = evaluateEnvelope (env, pos, keyHeld, ticksPerSample, segment);
                line = envelopeLineAt (env, pos, keyHeld, ticksPerSample);
            }
        }
        position = pos;
        return values[count - 1];
    }

} // namespace voiceparts

//==============================================================================
float evaluateEnvelope (const SnapshotEnvelope& env, double& position, bool keyHeld, double ticksPerSample) noexcept
{
    std::int32_t segment = 0;
    return evaluateEnvelope (env, position, keyHeld, ticksPerSample, segment);
}

float evaluateEnvelope (const SnapshotEnvelope& env, double& position, bool keyHeld, double ticksPerSample,
                        std::int32_t& segment) noexcept
{
    const auto& pts = env.points;
    const auto n = pts.size();
    if (n == 0)
        return 1.0f;

    if (env.loopEnabled && env.loopEnd < n && env.loopStart <= env.loopEnd)
    {
        const double startTick = pts[env.loopStart].first;
        const double endTick = pts[env.loopEnd].first;
        const double length = endTick - startTick;
        if (position >= endTick && length > 0.0)
            position = std::fmod (position - endTick, length) + startTick;
    }

    if (env.heldAtSustain (position, keyHeld))
        return std::clamp (pts[env.sustainPoint].second, 0.0f, 1.0f);

    float value = pts[n - 1].second;
    const auto i = voiceparts::findSegment (env, position, segment);
    if (i + 1 < n)
    {
        const double t0 = pts[i].first;
        const double span = pts[i + 1].first - t0;
        const double w = span > 0.0 ? std::clamp ((position - t0) / span, 0.0, 1.0) : 0.0;
        value = (float) (pts[i].second + (pts[i + 1].second - pts[i].second) * w);
    }

    position += ticksPerSample;
    return std::clamp (value, 0.0f, 1.0f);
}

} // namespace engine
