/*
 * Drives a song's events and voices block by block into two float buffers and hands each finished
 * block to a callback. For every block the context plays the events, and the voices are mixed up
 * to each event's offset. The mix then goes through the gains, the optional output filter, the
 * limiter and the closing fade, in that order. State, row visits and filter belong to the object,
 * so one instance can run one render at a time. The reset comes first, because the filter and the
 * context both take the rate it stores.
 */
#include "engine/OfflineRenderer.h"

#include "engine/RenderMath.h"
#include "engine/SoftLimit.h"
#include "engine/VectorClones.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

namespace engine
{

namespace
{
    // Memory from the aligned form of new must go back through the aligned form of delete with the
    // same alignment, which the default deleter would not do.
    struct AlignedDelete
    {
        void operator() (float* p) const noexcept { ::operator delete[] (p, std::align_val_t (32)); }
    };
    using AlignedBuffer = std::unique_ptr<float[], AlignedDelete>;

    // The samples start uninitialised; render() zeroes the part it uses before mixing into it.
    AlignedBuffer makeBuffer (int size)
    {
        return AlignedBuffer (new (std::align_val_t (32)) float[(std::size_t) size]);
    }

    /** Multiplies each sample by the song's gain and then by the export's, in one pass. A factor
        of 1 leaves every sample as it is, so a gain that is 1 costs nothing to its result; the
        fixed-length inner loop lets the compiler take the samples a vector at a time. */
    QUOR_VECTOR_CLONES void applyGains (float* side, int count, float songGain, float gain) noexcept
    {
        constexpr int group = 16;
        int i = 0;
        for (; i + group <= count; i += group)
        {
            float* const samples = side + i;
            for (int j = 0; j < group; ++j)
                samples[j] = samples[j] * songGain * gain;
        }
        // The rest of a block that is not a multiple of 16: 100 samples make six groups and leave
        // 4 here. The factors are applied in the same order as above.
        for (; i < count; ++i)
            side[i] = side[i] * songGain * gain;
    }
}

RenderContext OfflineRenderer::makeContext (const SongSnapshot* snapshot)
{
    auto c = state.makeContext (snapshot, sampleRate);
    // The context writes the end of the song into this object's state, where render() looks for it
    // while placing songEndFrame.
    c.sequenceFinished = &state.sequenceFinished;
    // A song that does not loop plays once: it ends where it comes back to a row it played.
    if (snapshot != nullptr && ! snapshot->loopPattern && ! snapshot->loopSequence)
        c.rowVisits = &rowVisits;
    return c;
}

void OfflineRenderer::reset (const SongSnapshot& snapshot, double rate)
{
    auto& s = state;
    // Voices are stopped and the channels' voice pointers cleared together, so no channel still
    // points at a voice from an earlier render.
    stopAllVoices (s.voices.data());
    s.channelVoice.fill (nullptr);
    for (auto& ch : s.channels)
        ch.reset();
    s.reachedChannels = s.reachedVoices = 0;

    s.sequencePosition = s.row = 0;
    sampleRate = rate;
    // Tempo and lines per beat come from files: unusable values fall back to 120 BPM, 4 lines.
    s.bpm = usableTempo (snapshot.bpm);
    s.linesPerBeat = usableLinesPerBeat (snapshot.linesPerBeat);
    s.ticksPerRow = snapshot.ticksPerRow;
    s.timing.classicTicks = snapshot.isModuleSong() ? 1 : 0;
    s.loopBackRow = s.loopCount = s.patternDelay = 0;
    s.delayRow = -1;
    s.globalVolume = 1.0f;
    s.globalVolumeSlide = 0.0f;
    s.ledFilter = 0;
    s.sequenceFinished = RenderContext::songPlaying;
    rowVisits.reset (snapshot);
    songEndFrame = -1;
    // The same seed for every render, so the random sequence does not depend on what was rendered
    // before.
    s.random = randomSeed;

    // Has to follow the tempo, line and tick assignments above, since it works from those values.
    s.timing.update (sampleRate, s.bpm, s.linesPerBeat, s.ticksPerRow);
    s.timing.tickPhase = 0.0;
    s.timing.tickCounter = 0;
}

int OfflineRenderer::render (const SongSnapshot& snapshot, const double& requestedRate, std::int64_t totalFrames,
                             std::int64_t fadeFrames, float gain, const BlockConsumer& consumer,
                             const ProgressCallback& progress, float progressOffset, float progressScale)
{
    // Tested before the consumer, so an empty render counts as a success even when no consumer is
    // given.
    if (totalFrames < 1)
        return 1;
    if (! consumer)
        return 0;

    const double rate = std::isfinite (requestedRate) && requestedRate > 0.0 ? requestedRate : 44100.0;
    reset (snapshot, rate);

    auto left = makeBuffer (blockSize);
    auto right = makeBuffer (blockSize);

    const bool filtered = snapshot.amigaResampling != 0;
    if (filtered)
    {
        filter.setLedOn (false);
        filter.setExact (exactControl);
        filter.prepare (sampleRate, snapshot.amigaResampling);
    }

    auto context = makeContext (&snapshot);
    auto lastReport = juce::Time::getMillisecondCounter();
    std::int64_t done = 0;

    while (done < totalFrames)
    {
        // The minimum is taken in 64 bits and narrowed afterwards, so a long render cannot
        // overflow the int. 10000 frames become blocks of 4096, 4096 and 1808.
        const int n = (int) std::min<std::int64_t> (totalFrames - done, blockSize);
        float* l = left.get();
        float* r = right.get();
        std::fill (l, l + n, 0.0f);
        std::fill (r, r + n, 0.0f);

        int renderedTo = 0;
        context.playBlockEvents (n, [&] (int offset)
        {
            // The row event that found the song over was the last one rendered up to.
            if (songEndFrame < 0 && state.sequenceFinished == RenderContext::songEnded)
                songEndFrame = done + renderedTo;
            // Keeps renderedTo from moving backwards or past the block. Offsets 0, 1000 and 4096
            // in a full block render 0, 1000 and 3096 frames; an offset behind renderedTo renders
            // none.
            const int at = std::clamp (offset, renderedTo, n);
            renderVoices (state.voices.data(), l + renderedTo, r + renderedTo, at - renderedTo, exactControl,
                          context.voicesInPlay());
            renderedTo = at;
        });

        const float songGain = state.globalVolume * snapshot.moduleGain;
        if (songGain != 1.0f || gain != 1.0f)
        {
            applyGains (l, n, songGain, gain);
            applyGains (r, n, songGain, gain);
        }

        if (filtered)
        {
            filter.setLedOn (state.ledFilter != 0);
            filter.process (l, r, n);
        }

        // Comes after the gains and the filter because both can change the peaks. The fade follows
        // it, so the fade stays a straight line on the limited signal.
        softLimit (l, r, n);

        if (fadeFrames > 0)
        {
            const std::int64_t fadeStart = totalFrames - fadeFrames;
            // Starts at the first fading frame of this block, or at n when the fade has not begun.
            // With 10000 frames and a fade of 2000, fadeStart is 8000: the block at 4096 fades
            // from i = 3904, and the one at 8192 from i = 0 with f = 1 - 192 / 2000 = 0.904. A
            // fade longer than the render begins already part of the way down.
            for (int i = (int) std::clamp<std::int64_t> (fadeStart - done, 0, n); i < n; ++i)
            {
                const std::int64_t index = done + i;
                const auto f = (float) std::max (1.0 - (double) (index - fadeStart) / (double) fadeFrames, 0.0);
                l[i] *= f;
                r[i] *= f;
            }
        }

        if (! consumer (l, r, n))
            return 0;

        done += n;

        if (progress)
        {
            const auto now = juce::Time::getMillisecondCounter();
            // Reports are at least 50 ms apart, so a quick render may send none and the last one
            // may fall short of the full fraction. The unsigned difference stays right when the
            // millisecond counter wraps.
            if (now - lastReport > 49)
            {
                const Progress report { (float) ((double) done / (double) totalFrames) * progressScale + progressOffset,
                                        state.sequencePosition, state.row };
                // Cancelling takes effect only at a report, after the consumer has already
                // received the current block.
                if (! progress (report))
                    return -1;
                lastReport = now;
            }
        }
    }

    return 1;
}

} // namespace engine
