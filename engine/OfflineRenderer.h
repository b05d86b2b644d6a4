// Renders a song snapshot to a stereo float stream faster than real time, for audio export.
// Lives on the export's render thread for one export, with a complete private renderer state.
#pragma once

#include "engine/AmigaOutputFilter.h"
#include "engine/ChannelState.h"
#include "engine/RenderContext.h"
#include "engine/RenderState.h"
#include "engine/RowTiming.h"
#include "engine/SongSnapshot.h"
#include "engine/Voice.h"

#include <array>
#include <cstdint>
#include <functional>

namespace engine
{

class OfflineRenderer
{
public:
    static constexpr int blockSize = 4096;

    struct Progress
    {
        float fraction = 0.0f;            // 0..1 over the whole export
        std::int32_t sequencePosition = 0;
        std::int32_t row = 0;
    };

    using BlockConsumer = std::function<bool (const float* left, const float* right, int frames)>;
    using ProgressCallback = std::function<bool (const Progress&)>;

    /** Renders totalFrames frames in blocks of at most 4096 and hands each to the consumer.
        Returns 1 when every frame was delivered (also for totalFrames < 1, without calling
        anything), 0 when the consumer refused a block, -1 when the progress callback cancelled.
        The last fadeFrames frames fade linearly to silence. A snapshot without pattern or
        sequence loop plays once: when its sequence runs out, or when it comes back to a row it
        already played outside a running pattern loop (a jump back), its last row plays out,
        then the rows and ticks stop and the voices ring out. */
    int render (const SongSnapshot& snapshot, const double& sampleRate, std::int64_t totalFrames, std::int64_t fadeFrames,
                float gain, const BlockConsumer& consumer, const ProgressCallback& progress,
                float progressOffset = 0.0f, float progressScale = 1.0f);

    /** A context over this renderer's own state, without playback state, queued slot or metronome. */
    RenderContext makeContext (const SongSnapshot* snapshot);

    /** The frame of the last render at which the song ended (where its next row would have
        started), or -1 while it has not. */
    std::int64_t getSongEndFrame() const noexcept { return songEndFrame; }

    /** Renders voices with every envelope and pan gain evaluated afresh each sample, and runs
        the Amiga output filter sample by sample (slower): the reference that the usual forms
        are held to. */
    void setExactControl (bool exact) noexcept { exactControl = exact; }

private:
    void reset (const SongSnapshot& snapshot, double sampleRate);

    RenderState state;
    RowVisits rowVisits;
    std::int64_t songEndFrame = -1;
    double sampleRate = 44100.0;
    AmigaOutputFilter filter;
    bool exactControl = false;
};

} // namespace engine
