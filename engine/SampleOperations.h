// The destructive sample edits (normalize, reverse, fades, recenter, invert, silence, snap loop,
// crop, delete, copy, paste): free functions that change one core::Sample in place, used by the
// sample-edit commands on the message thread. They keep no undo data and publish nothing.
#pragma once

#include "model/Song.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace core
{

/** While one lives on a thread, the long edits made there look now and then (every 2^18 frames,
    and every 2^18 values of the audio they copy before they change it) whether `stopped` says to
    stop, and give up part way when it does: the sample is then left as it was when the copy was
    given up, else part edited, and gaveUp() says so, whatever the edit returned. For an edit
    worked out on a copy beside the window, which is thrown away once its work stopped. */
class SampleEditsStop
{
public:
    explicit SampleEditsStop (std::function<bool()> stopped);
    ~SampleEditsStop();
    SampleEditsStop (const SampleEditsStop&) = delete;
    SampleEditsStop& operator= (const SampleEditsStop&) = delete;

    /** Whether the edits of the calling thread were asked to stop. */
    static bool asked();

    /** Whether an edit made while this lived gave up part way: what it left is no edit. */
    bool gaveUp() const noexcept { return stoppedPartWay; }

private:
    std::function<bool()> stopped;
    const SampleEditsStop* previous;
    mutable bool stoppedPartWay = false;
};

// Every edit takes a frame range [start, end) and returns true when it changed the sample.
// A negative bound means the whole sample (Paste reads it as an insertion at frame 0 instead).
// Loop points follow the edit and stay inside the sample.

bool sampleNormalize (Sample& sample, int start, int end);
bool sampleReverse (Sample& sample, int start, int end);
bool sampleFadeIn (Sample& sample, int start, int end);
bool sampleFadeOut (Sample& sample, int start, int end);
bool sampleRecenter (Sample& sample, int start, int end);
bool sampleInvert (Sample& sample, int start, int end);
bool sampleSilence (Sample& sample, int start, int end);
bool sampleSilenceRange (Sample& sample, int start, int end);

/** Moves both loop points onto the nearest zero crossings; the range is not used. */
bool sampleSnapLoop (Sample& sample, int start, int end);

/** Removes the range; never empties the sample. */
bool sampleDeleteRange (Sample& sample, int start, int end);

/** Keeps only the range; never a no-op crop of the whole sample. */
bool sampleCropToRange (Sample& sample, int start, int end);

/** Copies the range's interleaved values and the sample's channel count into the outputs;
    leaves them untouched and returns false when the range is empty. */
bool sampleCopyRange (const Sample& sample, int start, int end,
                      std::vector<float>& clipValues, std::int32_t& clipChannels);

/** Replaces [start, end) (clamped, negative meaning frame 0) by the clipboard, converted to the
    sample's channel count; the sample may grow or shrink. */
bool samplePasteRange (Sample& sample, int start, int end,
                       const std::vector<float>& clipValues, std::int32_t clipChannels);

/** Interleaved values of `sourceChannels` converted to `targetChannels`: a mix down to mono
    averages the channels, other changes repeat the last channel or drop surplus ones. Empty when
    an edit asked to stop (SampleEditsStop) made it. */
std::vector<float> convertChannels (const std::vector<float>& values, int sourceChannels, int targetChannels);

/** The frame nearest to `frame` (within 2048 frames) where the first channel changes sign,
    the lower one on a tie; `frame` itself when there is none. */
int findNearestZeroCrossing (const Sample& sample, int frame);

} // namespace core
