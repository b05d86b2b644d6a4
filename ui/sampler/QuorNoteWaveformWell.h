// A passive picture of one sample: waveform, loop, selection, sample bounds and a simple playhead,
// drawn from a per-column peak cache. Owned by the waveform editor and by the inspector.
#pragma once

#include "ColumnPeakScan.h"
#include "ui/look/FontSet.h"
#include "ui/look/SharedTick.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace quornote
{
class QuorNoteWaveformWell : public juce::Component,
                             private TickTimer
{
public:
    /** Yields the interleaved frames, the frame count and the channel count, or false. */
    using Source = std::function<bool (const float*& data, int& frames, int& channels)>;

    QuorNoteWaveformWell();
    ~QuorNoteWaveformWell() override;

    void setViewRange (int start, int count);
    void invalidate();
    void setLoop (int type, int start, int end);
    void setSelection (bool valid, int start, int end, int hoveredEdge);
    void setMergeChannels (bool merge);
    void setPlayhead (bool playing, double position);

    /** x of a frame, with the range the well last drew. */
    double frameToX (double frame) const noexcept;
    juce::Rectangle<int> innerBounds() const noexcept;

    /** Brings the peak cache up to date with the source and the size, every column read; false
        (and an empty cache) when there is nothing to draw. Tests call it; painting reads a slice of
        a long sample at a time. */
    bool updatePeakCache();
    /** Whether every column of the cache is read. */
    bool isPeakCacheComplete() const noexcept    { return ! peaks.empty() && scan.isDone(); }

    /** Stereo layout keeps four values a column (min and max of channels 0 and 1), merged two. */
    bool isCacheStereo() const noexcept          { return cacheStereo; }
    const std::vector<float>& getPeaks() const noexcept { return peaks; }

    void paint (juce::Graphics&) override;

    Source source;
    bool mergeChannels = false;

    std::uint8_t loopType = 0;
    std::int32_t loopStart = 0, loopEnd = 0;

    bool playing = false;
    double playheadPos = 0.0;

    bool selValid = false;
    std::int32_t selStart = -1, selEnd = -1;
    std::int32_t hoveredEdge = 0;

    std::int32_t viewStart = 0;
    std::int32_t viewCount = 0;

    std::vector<float> peaks;
    const float* cacheData = nullptr;
    std::int32_t cacheFrames = 0, cacheChannels = 0, cacheColumns = 0;
    bool cacheMerged = false, cacheStereo = false;
    std::int32_t drawnStart = 0, drawnCount = 0;

    FontSet fonts;

private:
    ColumnPeakScan scan;

private:
    /** As updatePeakCache, reading about `budget` more values of the sample at most. */
    bool refreshPeakCache (std::int64_t budget);
    void timerCallback() override;
    void dropCache() noexcept;
    void paintBands (juce::Graphics&, int innerW, int innerH);
    void paintBandLabels (juce::Graphics& g, int topHeight);
    void paintSelection (juce::Graphics&, int innerW, int innerH);
    float xOfFraction (double frame, int innerW) const noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuorNoteWaveformWell)
};
} // namespace quornote
