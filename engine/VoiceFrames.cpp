// A voice's frame reads and mixes: the readers that take a chunk of frames (inside the sample,
// about a loop's wrap or turn, or the general one), the pitch LFO's steps, the mix into the
// output, and the steady stretches that read and mix a chunk at a time.
#include "engine/VoiceParts.h"

#include "engine/ExactSums.h"
#include "engine/FrameWindows.h"
#include "engine/RenderMath.h"
#include "engine/VectorClones.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace engine::voiceparts
{
    namespace
    {
        /** Positions the readers work out and keep at a time, a chunk a piece after another: the
            positions of a whole chunk would take more room on the stack than they save time. */
        constexpr int positionsPiece = 128;

        /** The open range positions must stay within for the frame reader to need no clamp, turn,
            wrap or end: from the sample's start (or a ping-pong loop's start, going backwards) to the
            last frame (or the loop's end, if sooner). */
        inline std::pair<double, double> insideBounds (const SteadyRun& run, LoopKind loop, bool backward) noexcept
        {
            const double floor = loop == pingPongLoop && backward ? std::max (0.0, run.loopStart) : 0.0;   // where it turns
            const double lastFrame = std::min (run.lastFrame, 2147483647.0);   // frame indices fit 32 bits
            const double ceiling = loop == noLoop ? lastFrame : std::min (lastFrame, run.loopEnd);
            return { floor, ceiling };
        }

        /** The steps' total size: how far from where they start count steps can take the position. */
        inline double stepsReach (const double* steps, int count) noexcept
        {
            // Eight sums side by side, so that the additions do not wait on one another.
            double sums[8] = {};
            int k = 0;
            for (; k + 8 <= count; k += 8)
                for (int j = 0; j < 8; ++j)
                    sums[j] += std::abs (steps[k + j]);
            for (; k < count; ++k)
                sums[0] += std::abs (steps[k]);
            return ((sums[0] + sums[1]) + (sums[2] + sums[3])) + ((sums[4] + sums[5]) + (sums[6] + sums[7]));
        }

        /** Whether steps of this total size (stepsReach) from pos on keep every position the frame
            reader meets inside the sample (the frame after it included) and short of each loop end,
            turn and sample end, whichever way the steps go. False when a step or the position is not
            a number. */
        inline bool chunkStaysInside (const SteadyRun& run, LoopKind loop, bool backward, double pos, double reach) noexcept
        {
            // The reader adds the steps one by one; its rounding stays far inside this margin.
            const double margin = 1.0e-9 * (1.0 + std::abs (pos) + reach);
            const auto [floor, ceiling] = insideBounds (run, loop, backward);
            return pos - reach - margin > floor && pos + reach + margin < ceiling;
        }

        /** How many samples from pos on, at most count, stay inside (as chunkStaysInside says) when
            every step is the same. */
        inline int stepsInside (const SteadyRun& run, LoopKind loop, bool backward, double pos, double step, int count) noexcept
        {
            const double size = std::abs (step), reach = size * (double) count;
            const double margin = 1.0e-9 * (1.0 + std::abs (pos) + reach);
            const auto [floor, ceiling] = insideBounds (run, loop, backward);
            const double room = std::min (pos - floor, ceiling - pos) - margin;
            if (! (room > 0.0) || ! (size < 1.0e12))
                return 0;
            if (reach < room)
                return count;
            // The last step may end exactly on the bound: one sample fewer than room / size allows.
            const int inside = (int) (room / size) - 1;
            return inside > 0 && pos - size * (double) inside - margin > floor && pos + size * (double) inside + margin < ceiling ? inside : 0;
        }

        /** The positions of count steps by direction * steps from pos on, where they stay inside (see
            chunkStaysInside); returns the position after the last. The reader adds the steps one by
            one; with one step throughout that often needs no chain of additions (sumsAreMultiples),
            nor with steps that vary (of total size reach) where runningPositions can tell. */
        inline double chunkPositions (double pos, double direction, const double* steps, int count, bool sameSteps, double reach,
                                      double* __restrict positions) noexcept
        {
            double rounded = 0.0;
            if (sameSteps && sumsAreMultiples (pos, direction * steps[0], count, rounded))
            {
                for (int k = 0; k < count; ++k)
                    positions[k] = pos + (double) k * rounded;
                return pos + (double) count * rounded;
            }
            double end = 0.0;
            if (! sameSteps && runningPositions (pos, direction, steps, reach, count, positions, end))
                return end;

            for (int k = 0; k < count; ++k)
            {
                positions[k] = pos;
                pos += direction * steps[k];   // exact: a step times ±1, then the same sum as the general reader
            }
            return pos;
        }
    }

    QUOR_VECTOR_CLONES void applyPitchLfo (double* steps, int count, std::uint8_t waveform, float& phase, float rate, const float* depths,
                        float* __restrict factors) noexcept
    {
        // The phase in a local of its own: factors could hold it for all the compiler knows.
        float running = phase;
        lfoPhases (running, rate, factors, count);
        phase = running;
        lfoShapes (factors, waveform, count);
        for (int k = 0; k < count; ++k)
            factors[k] = factors[k] * depths[k] / 12.0f;
        inlinemath::exp2Block (factors, count);
        for (int k = 0; k < count; ++k)
            steps[k] *= factors[k];
    }

    QUOR_VECTOR_CLONES void applyPitchLfoExact (double* steps, int count, std::uint8_t waveform, float& phase, float rate,
                                                const float* depths, float* __restrict factors) noexcept
    {
        float running = phase;
        lfoPhases (running, rate, factors, count);
        phase = running;
        for (int k = 0; k < count; ++k)
            factors[k] = std::exp2 (lfoValue (factors[k], waveform) * depths[k] / 12.0f);
        for (int k = 0; k < count; ++k)
            steps[k] *= factors[k];
    }

    namespace
    {
        /** Whether the windowed reader takes count positions of a sample with this stride: a
            processor that has it, one or two channels, and steps that keep the frames close. */
        inline bool readsInWindows (std::int64_t stride, bool stereo, bool nearest, const double* positions, int count) noexcept
        {
            return count > 1 && stride == (stereo ? 2 : 1) && hasFrameWindows()
                && std::abs (positions[count - 1] - positions[0]) <= frameWindowsReach (stereo ? 2 : 1, nearest) * (double) (count - 1);
        }

        /** The values at up to positionsPiece positions, as every reader takes them: the frame at
            each (clamped to the sample), interpolated towards the next (clamped too) unless nearest;
            from windows of frames where the processor has them and the frames lie close. */
        template <bool nearest, bool stereo>
        QUOR_VECTOR_CLONES void readAt (const SteadyRun& run, const double* positions, float* __restrict left,
                                        float* __restrict right, int count) noexcept
        {
            if (readsInWindows (run.stride, stereo, nearest, positions, count))
            {
                stereo ? readStereoFrames (nearest, run.data, run.lastIndex, positions, left, right, count)
                       : readMonoFrames (nearest, run.data, run.lastIndex, positions, left, count);
                return;
            }

            std::int32_t indices[positionsPiece], nextIndices[positionsPiece];
            float fractions[positionsPiece];
            const double lastFrame = run.lastFrame;
            const auto lastIndex = (std::int32_t) run.lastIndex;
            for (int i = 0; i < count; ++i)
            {
                indices[i] = (std::int32_t) std::clamp (positions[i], 0.0, lastFrame);
                fractions[i] = (float) (positions[i] - (double) indices[i]);
                nextIndices[i] = std::min (indices[i] + 1, lastIndex);
            }
            const float* const data = run.data;
            const std::int64_t stride = run.stride;
            for (int i = 0; i < count; ++i)
            {
                const float* f0 = data + (std::int64_t) indices[i] * stride;
                float l = f0[0];
                float r = stereo ? f0[1] : l;
                if constexpr (! nearest)
                {
                    const float* f1 = data + (std::int64_t) nextIndices[i] * stride;
                    l += (f1[0] - f0[0]) * fractions[i];
                    if constexpr (stereo)
                        r += (f1[1] - f0[1]) * fractions[i];
                }
                left[i] = l;
                if constexpr (stereo)
                    right[i] = r;
            }
        }

        /** Reads count frames from positions that stay inside (see chunkStaysInside): no
            turn, wrap or end to test; the same values as the general loop. Steps that vary come
            with their total size (stepsReach). */
        template <bool nearest, bool stereo>
        QUOR_VECTOR_CLONES void readInside (const SteadyRun& run, double& position, double direction, const double* steps, bool sameSteps,
                                            double reach, float* __restrict valuesLeft, float* __restrict valuesRight, int count) noexcept
        {
            double positions[positionsPiece];
            const float* const data = run.data;
            const std::int64_t stride = run.stride;
            if constexpr (! stereo)
            {
                // One step throughout: each run of positions that the chain of additions gives as
                // multiples of it read straight from them, without storing those, and a sum that
                // leaves its power of two (as about the sample's start) as the chain adds it.
                if (sameSteps && stride == 1 && hasFrameWindows())
                {
                    const double step = direction * steps[0];
                    const auto valueAt = [&] (double pos)
                    {
                        float value = 0.0f, unused = 0.0f;
                        readFrame<nearest, false> (data, stride, run.lastIndex, run.lastFrame, pos, value, unused);
                        return value;
                    };
                    double pos = position;
                    int done = 0;
                    while (done < count)
                    {
                        double rounded = 0.0;
                        const int multiples = multiplesRun (pos, step, count - done, rounded);
                        if (multiples == 0)
                        {
                            valuesLeft[done++] = valueAt (pos);
                            pos += step;
                            continue;
                        }
                        if (! readMonoFramesAt (nearest, data, run.lastIndex, pos, rounded, multiples, valuesLeft + done))
                            for (int k = 0; k < multiples; ++k)
                                valuesLeft[done + k] = valueAt (pos + (double) k * rounded);
                        pos += (double) multiples * rounded;
                        done += multiples;
                    }
                    position = pos;
                    return;
                }
            }
            for (int done = 0; done < count; done += positionsPiece)
            {
                const int n = std::min (positionsPiece, count - done);
                position = chunkPositions (position, direction, steps + done, n, sameSteps, reach, positions);
                readAt<nearest, stereo> (run, positions, valuesLeft + done, stereo ? valuesRight + done : nullptr, n);
            }
        }

        /** Moves a position on by one step as every reader does: wrapping at a forward loop's end,
            turning at either end of a ping-pong loop. */
        template <LoopKind loop>
        inline void stepPosition (const SteadyRun& run, double& pos, bool& movingForward, double step) noexcept
        {
            if constexpr (loop == pingPongLoop)
            {
                pos += movingForward ? step : -step;
                if (! movingForward && pos <= run.loopStart)
                {
                    movingForward = true;
                    pos = std::clamp (2.0 * run.loopStart - pos, run.loopStart, run.loopEnd);
                }
                else if (movingForward && pos >= run.loopEnd)
                {
                    movingForward = false;
                    pos = std::clamp (2.0 * run.loopEnd - pos, run.loopStart, run.loopEnd);
                }
            }
            else
            {
                pos += step;
                if constexpr (loop == forwardLoop)
                    if (pos >= run.loopEnd)
                        pos = std::fmod (pos - run.loopEnd, run.loopEnd - run.loopStart) + run.loopStart;
            }
        }

        /** Reads count frames of a forward loop as the general reader does, wrapping where the loop
            ends, for steps and a position that are numbers (so that none turns into one that is not
            and the reader would stop): the positions first, then the frames, clamped to the sample. */
        template <bool nearest, bool stereo>
        QUOR_VECTOR_CLONES void readWrapped (const SteadyRun& run, double& position, const double* steps,
                                             float* __restrict valuesLeft, float* __restrict valuesRight, int count) noexcept
        {
            double positions[positionsPiece];
            double pos = position;
            bool movingForward = true;
            for (int done = 0; done < count; done += positionsPiece)
            {
                const int n = std::min (positionsPiece, count - done);
                for (int i = 0; i < n; ++i)
                {
                    positions[i] = pos;
                    stepPosition<forwardLoop> (run, pos, movingForward, steps[done + i]);
                }
                readAt<nearest, stereo> (run, positions, valuesLeft + done, stereo ? valuesRight + done : nullptr, n);
            }
            position = pos;
        }

        /** Moves the position over up to count samples of one step as the readers would, without
            reading a frame: for a voice that cannot be heard. Returns the samples they would have
            read (fewer where a sample without loop ends or the position is no longer a number). */
        template <LoopKind loop>
        int skipFrames (const SteadyRun& run, double& position, std::uint8_t& forward, double step, int count) noexcept
        {
            double pos = position;
            bool movingForward = forward != 0;

            // The whole count at once where neither a wrap, a turn nor the end comes within it.
            double rounded = 0.0;
            if (count > 0 && sumsAreMultiples (pos, movingForward ? step : -step, count, rounded))
            {
                const double next = pos + rounded, after = pos + (double) count * rounded;
                bool clear = false;
                if constexpr (loop == noLoop)
                    clear = std::max (pos, pos + (double) (count - 1) * rounded) < run.end;   // every read happens
                else if constexpr (loop == forwardLoop)
                    clear = std::max (next, after) < run.loopEnd;
                else
                    clear = movingForward ? std::max (next, after) < run.loopEnd : std::min (next, after) > run.loopStart;
                if (clear)
                {
                    position = after;
                    return count;
                }
            }

            int i = 0;
            for (; i < count; ++i)
            {
                if constexpr (loop == noLoop)
                    if (pos >= run.end)
                        break;
                if (! std::isfinite (pos))
                    break;
                stepPosition<loop> (run, pos, movingForward, step);
            }
            position = pos;
            forward = movingForward ? 1 : 0;
            return i;
        }

        /** The general frame reader: every sample tests for the loop's wrap or turn and the sample's
            end, and clamps its frames to the sample. */
        template <bool nearest, bool stereo, LoopKind loop>
        int readFramesGeneral (const SteadyRun& run, double& position, std::uint8_t& forward, const double* steps,
                               float* __restrict valuesLeft, float* __restrict valuesRight, int count) noexcept
        {
            double pos = position;
            bool movingForward = forward != 0;
            const float* const data = run.data;
            const std::int64_t stride = run.stride, lastIndex = run.lastIndex;
            const double lastFrame = run.lastFrame, end = run.end;

            int i = 0;
            for (; i < count; ++i)
            {
                if constexpr (loop == noLoop)
                    if (pos >= end)
                        break;
                if (! std::isfinite (pos))
                    break;

                float l, r;
                readFrame<nearest, stereo> (data, stride, lastIndex, lastFrame, pos, l, r);
                valuesLeft[i] = l;
                if constexpr (stereo)
                    valuesRight[i] = r;

                stepPosition<loop> (run, pos, movingForward, steps[i]);
            }
            position = pos;
            forward = movingForward ? 1 : 0;
            return i;
        }

        /** Whether readWrapped may take a forward loop from pos on by steps of this total size
            (stepsReach): every step and position a number, the frame indices within 32 bits. */
        inline bool wrapsPlainly (const SteadyRun& run, double pos, double reach) noexcept
        {
            return std::isfinite (pos) && std::abs (pos) < maxSteadyStep && reach < maxSteadyStep
                && run.lastFrame < 2147483647.0 && run.loopStart < run.loopEnd;
        }

        /** Reads up to count frames from the position on, advancing by the steps given (sameSteps:
            all equal), into values (right only for stereo). Stops before a frame where a sample
            without loop has reached its end or where the position is no longer a number; returns
            the frames read. Stretches that stay inside the sample take the reader without tests; the
            samples about a wrap, turn or end the general one. */
        template <bool nearest, bool stereo, LoopKind loop>
        int readFrames (const SteadyRun& run, double& position, std::uint8_t& forward, const double* steps, bool sameSteps,
                        float* valuesLeft, float* valuesRight, int count) noexcept
        {
            if (! sameSteps)
            {
                const bool backward = loop == pingPongLoop && ! forward;
                const double reach = stepsReach (steps, count);
                if (chunkStaysInside (run, loop, backward, position, reach))
                {
                    readInside<nearest, stereo> (run, position, backward ? -1.0 : 1.0, steps, false, reach, valuesLeft, valuesRight, count);
                    return count;
                }
                if constexpr (loop == forwardLoop)
                {
                    if (wrapsPlainly (run, position, reach))
                    {
                        readWrapped<nearest, stereo> (run, position, steps, valuesLeft, valuesRight, count);
                        return count;
                    }
                }
                return readFramesGeneral<nearest, stereo, loop> (run, position, forward, steps, valuesLeft, valuesRight, count);
            }

            // With one step throughout, the stretch up to the next wrap, turn or end is known.
            constexpr int generalSamples = 8;   // about a wrap, turn or end
            if constexpr (loop == forwardLoop)
            {
                // A forward loop that wraps within the count: its positions in one run, wraps and all.
                if (stepsInside (run, loop, false, position, steps[0], count) < count
                    && wrapsPlainly (run, position, std::abs (steps[0]) * (double) count))
                {
                    readWrapped<nearest, stereo> (run, position, steps, valuesLeft, valuesRight, count);
                    return count;
                }
            }
            int done = 0;
            while (done < count)
            {
                const bool backward = loop == pingPongLoop && ! forward;
                const int inside = stepsInside (run, loop, backward, position, steps[0], count - done);
                if (inside > 0)
                {
                    readInside<nearest, stereo> (run, position, backward ? -1.0 : 1.0, steps + done, true, 0.0,
                                                 valuesLeft + done, valuesRight + done, inside);
                    done += inside;
                    continue;
                }
                const int general = std::min (generalSamples, count - done);
                const int read = readFramesGeneral<nearest, stereo, loop> (run, position, forward, steps + done,
                                                                           valuesLeft + done, valuesRight + done, general);
                done += read;
                if (read < general)
                    break;
            }
            return done;
        }

        template <bool nearest, bool stereo>
        int readFramesLoop (LoopKind loop, const SteadyRun& run, double& position, std::uint8_t& forward, const double* steps,
                            bool sameSteps, float* valuesLeft, float* valuesRight, int count) noexcept
        {
            switch (loop)
            {
                case forwardLoop:  return readFrames<nearest, stereo, forwardLoop> (run, position, forward, steps, sameSteps, valuesLeft, valuesRight, count);
                case pingPongLoop: return readFrames<nearest, stereo, pingPongLoop> (run, position, forward, steps, sameSteps, valuesLeft, valuesRight, count);
                case noLoop:       break;
            }
            return readFrames<nearest, stereo, noLoop> (run, position, forward, steps, sameSteps, valuesLeft, valuesRight, count);
        }
    }

    int readFramesKind (bool nearest, bool stereo, LoopKind loop, const SteadyRun& run, double& position,
                        std::uint8_t& forward, const double* steps, bool sameSteps, float* valuesLeft, float* valuesRight, int count) noexcept
    {
        if (nearest)
            return stereo ? readFramesLoop<true, true> (loop, run, position, forward, steps, sameSteps, valuesLeft, valuesRight, count)
                          : readFramesLoop<true, false> (loop, run, position, forward, steps, sameSteps, valuesLeft, valuesRight, count);
        return stereo ? readFramesLoop<false, true> (loop, run, position, forward, steps, sameSteps, valuesLeft, valuesRight, count)
                      : readFramesLoop<false, false> (loop, run, position, forward, steps, sameSteps, valuesLeft, valuesRight, count);
    }

    namespace
    {
        int skipFramesKind (LoopKind loop, const SteadyRun& run, double& position, std::uint8_t& forward, int count) noexcept
        {
            switch (loop)
            {
                case forwardLoop:  return skipFrames<forwardLoop> (run, position, forward, run.step, count);
                case pingPongLoop: return skipFrames<pingPongLoop> (run, position, forward, run.step, count);
                case noLoop:       break;
            }
            return skipFrames<noLoop> (run, position, forward, run.step, count);
        }

        /** Adds gain * value * pan gain (plus the old note's crossfade, where fadeFrom > 0) to one
            side; the pan gain from pans, or panValue throughout where pans is null. */
        QUOR_VECTOR_CLONES void mixSide (float* __restrict out, const float* __restrict gain, const float* __restrict values,
                                         const float* __restrict pans, float panValue, int fadeFrom, float fadeValue, int count) noexcept
        {
            if (pans == nullptr)
            {
                if (fadeFrom > 0)
                    for (int i = 0; i < count; ++i)
                        out[i] += gain[i] * values[i] * panValue + crossfadeAt (fadeFrom, i) * fadeValue;
                else
                    for (int i = 0; i < count; ++i)
                        out[i] += gain[i] * values[i] * panValue;
            }
            else if (fadeFrom > 0)
            {
                for (int i = 0; i < count; ++i)
                    out[i] += gain[i] * values[i] * pans[i] + crossfadeAt (fadeFrom, i) * fadeValue;
            }
            else
            {
                for (int i = 0; i < count; ++i)
                    out[i] += gain[i] * values[i] * pans[i];
            }
        }
    }

    /** mixSide for both sides (either may be null). A one-channel sample outside a crossfade
        takes both in one pass, its gain times value worked out once for the two. */
    QUOR_VECTOR_CLONES void mixSides (float* __restrict left, float* __restrict right, const float* __restrict gain,
                                      const float* valuesLeft, const float* valuesRight, const float* pansLeft,
                                      const float* pansRight, float panLeft, float panRight, int fadeFrom, float fadeLeft,
                                      float fadeRight, int count) noexcept
    {
        if (left == nullptr || right == nullptr || fadeFrom > 0 || valuesLeft != valuesRight)
        {
            if (left != nullptr)
                mixSide (left, gain, valuesLeft, pansLeft, panLeft, fadeFrom, fadeLeft, count);
            if (right != nullptr)
                mixSide (right, gain, valuesRight, pansRight, panRight, fadeFrom, fadeRight, count);
            return;
        }
        const float* __restrict values = valuesLeft;
        if (pansLeft == nullptr)
        {
            for (int i = 0; i < count; ++i)
            {
                const float scaled = gain[i] * values[i];
                left[i] += scaled * panLeft;
                right[i] += scaled * panRight;
            }
        }
        else
        {
            for (int i = 0; i < count; ++i)
            {
                const float scaled = gain[i] * values[i];
                left[i] += scaled * pansLeft[i];
                right[i] += scaled * pansRight[i];
            }
        }
    }

    namespace
    {
        /** For a steady one-channel sample, without fadeout: mixes up to count samples from the
            position on, at the nearest frame or interpolated. Each stretch whose positions stay
            inside (stepsInside) is read and mixed a run at a time, where the chain of additions
            gives the positions as multiples of one step; the few samples about a loop's wrap or turn
            are taken as the general reader takes them. The same sums as reading the frames into a
            chunk and mixing that. Returns the samples mixed, fewer than count where a sample without
            loop comes to its end, an interpolated loop is too short to pay for a pass of its own,
            the position is no longer a number or the processor has no such pass. */
        template <bool nearest, LoopKind loop>
        int mixMono (const SteadyRun& run, SteadyState& state, float* left, float* right, int count) noexcept
        {
            constexpr int generalSamples = 4;   // about a wrap or turn, before looking for a stretch inside again
            constexpr int shortestInterpolatedStretch = 256;
            double pos = state.position;
            bool movingForward = state.forward != 0;
            float value = 0.0f;
            const auto mixOne = [&] (int k)   // the value at pos, as the general reader takes it
            {
                float unused = 0.0f;
                readFrame<nearest, false> (run.data, run.stride, run.lastIndex, run.lastFrame, pos, value, unused);
                const float scaled = run.gain * value;
                if (left != nullptr)
                    left[k] += scaled * run.gainLeft;
                if (right != nullptr)
                    right[k] += scaled * run.gainRight;
            };

            int done = 0;
            while (done < count)
            {
                const bool backward = loop == pingPongLoop && ! movingForward;
                const int inside = done + stepsInside (run, loop, backward, pos, run.step, count - done);
                if (! nearest && inside - done < shortestInterpolatedStretch && inside < count)
                    break;   // a short loop: the chunk reader takes it in fewer steps
                const double step = backward ? -run.step : run.step;
                while (done < inside)
                {
                    double rounded = 0.0;
                    const int multiples = multiplesRun (pos, step, inside - done, rounded);
                    if (multiples > 0)
                    {
                        if (! mixMonoFrames (nearest, run.data, run.lastIndex, pos, rounded, multiples, run.gain, run.gainLeft, run.gainRight,
                                             left != nullptr ? left + done : nullptr, right != nullptr ? right + done : nullptr, value))
                            break;
                        pos += (double) multiples * rounded;
                        done += multiples;
                        continue;
                    }
                    // A sum that leaves pos's power of two (or a step half-way between two last
                    // places): one step as the chain adds it.
                    mixOne (done++);
                    pos += step;
                }
                if (done < inside || loop == noLoop)
                    break;   // no pass, or the end comes: the chunk reader takes it

                for (int k = 0; k < generalSamples && done < count; ++k)
                {
                    if (! std::isfinite (pos))
                        break;
                    mixOne (done++);
                    stepPosition<loop> (run, pos, movingForward, run.step);
                }
                if (! std::isfinite (pos))
                    break;
            }
            if (done > 0)
            {
                state.position = pos;
                state.forward = movingForward ? 1 : 0;
                state.lastLeft = run.gain * value * run.gainLeft;
                state.lastRight = run.gain * value * run.gainRight;
            }
            return done;
        }

        template <bool nearest>
        inline int mixMonoKind (LoopKind loop, const SteadyRun& run, SteadyState& state, float* left, float* right, int count) noexcept
        {
            switch (loop)
            {
                case forwardLoop:  return mixMono<nearest, forwardLoop> (run, state, left, right, count);
                case pingPongLoop: return mixMono<nearest, pingPongLoop> (run, state, left, right, count);
                case noLoop:       break;
            }
            return mixMono<nearest, noLoop> (run, state, left, right, count);
        }
    }

    /** Renders a steady stretch a chunk at a time, as the voice's other chunks: up to count
        samples, stopping early only where a sample without loop reaches its end or a fadeout
        ends the voice. Returns the samples rendered. */
    QUOR_VECTOR_CLONES int renderSteady (bool nearest, bool stereo, LoopKind loop, bool fading, const SteadyRun& run, SteadyState& state,
                      float* left, float* right, int count, ChunkScratch& scratch) noexcept
    {
        const bool silent = run.amplitude == 0.0f;   // its gain stays 0, fadeout or not
        int done = 0;
        if (! stereo && ! fading && ! silent && run.stride == 1 && hasFrameWindows())
        {
            done = nearest ? mixMonoKind<true> (loop, run, state, left, right, count)
                           : mixMonoKind<false> (loop, run, state, left, right, count);
            if (done == count)
                return done;
        }

        double* const steps = scratch.steps;
        float* const valuesLeft = scratch.framesLeft;
        float* const valuesRight = scratch.framesRight;
        float* const gains = scratch.gains;
        const int longest = std::min (chunkSamples, count - done);   // no chunk here runs longer
        std::fill (steps, steps + longest, run.step);
        std::fill (gains, gains + longest, run.gain);
        while (done < count)
        {
            const int n = std::min (chunkSamples, count - done);
            int read = silent ? skipFramesKind (loop, run, state.position, state.forward, n)
                              : readFramesKind (nearest, stereo, loop, run, state.position, state.forward, steps, true,
                                                valuesLeft, valuesRight, n);
            if (fading && read > 0)
            {
                float* const levels = scratch.levels;
                int playing = fadeoutSamples (state.fadeoutLevel, run.fadeoutStep, levels, read);
                if (! (run.fadeoutStep > 0.0f) && run.envelopeValue <= 0.0f)
                {
                    playing = 0;   // the envelope has closed: the voice ends at once
                    state.fadeoutLevel = levels[0];
                }
                const float amplitude = run.amplitude, envelopeValue = run.envelopeValue;   // the gains cannot change them
                for (int k = 0; k < playing; ++k)
                    gains[k] = amplitude * 1.0f * (envelopeValue * levels[k]);
                if (playing < read)
                {
                    state.faded = true;
                    read = playing;
                }
            }

            if (read > 0 && silent)
            {
                // Adding its zeros would change no sum: the mix starts from +0 and never turns -0.
                state.lastLeft = state.lastRight = 0.0f;
            }
            else if (read > 0)
            {
                const float* valuesR = stereo ? valuesRight : valuesLeft;
                mixSides (left != nullptr ? left + done : nullptr, right != nullptr ? right + done : nullptr, gains, valuesLeft,
                          valuesR, nullptr, nullptr, run.gainLeft, run.gainRight, 0, 0.0f, 0.0f, read);
                state.lastLeft = gains[read - 1] * valuesLeft[read - 1] * run.gainLeft;
                state.lastRight = gains[read - 1] * valuesR[read - 1] * run.gainRight;
            }
            done += read;
            if (read < n)
                break;
        }
        return done;
    }

} // namespace engine::voiceparts
