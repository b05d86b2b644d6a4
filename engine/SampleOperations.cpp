#include "engine/SampleOperations.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

namespace core
{

namespace
{
    thread_local const SampleEditsStop* currentStop = nullptr;
    constexpr std::size_t framesBetweenLooks = std::size_t (1) << 18;
}

SampleEditsStop::SampleEditsStop (std::function<bool()> stop) : stopped (std::move (stop)), previous (currentStop)
{
    currentStop = this;
}

SampleEditsStop::~SampleEditsStop()
{
    currentStop = previous;
}

bool SampleEditsStop::asked()
{
    if (currentStop == nullptr || currentStop->stopped == nullptr || ! currentStop->stopped())
        return false;
    currentStop->stoppedPartWay = true;
    return true;
}

namespace
{
    constexpr float minusOneDb = 0.89125097f;
    constexpr float halfPi = 1.5707964f;
    constexpr int zeroCrossingReach = 2048;

    std::size_t channelsOf (const Sample& sample) noexcept
    {
        return (std::size_t) std::max<std::int32_t> (1, sample.channels);
    }

    int numFramesOf (const Sample& sample) noexcept
    {
        return (int) std::min<std::size_t> (sample.getNumFrames(), (std::size_t) std::numeric_limits<int>::max());
    }

    void clearLoop (Sample& sample) noexcept
    {
        sample.loopType = 0;
        sample.loopStart = 0;
        sample.loopEnd = 0;
    }

    // Stores a loop computed in signed frames, kept inside a sample of `numFrames`; a loop that
    // no longer spans at least one frame is cleared.
    void storeLoop (Sample& sample, std::int64_t start, std::int64_t end, int numFrames) noexcept
    {
        const std::int64_t last = numFrames - 1;
        start = std::clamp<std::int64_t> (start, 0, std::max<std::int64_t> (0, last));
        end = std::clamp<std::int64_t> (end, 0, std::max<std::int64_t> (0, last));

        if (start < end)
        {
            sample.loopStart = (std::uint32_t) start;
            sample.loopEnd = (std::uint32_t) end;
        }
        else
        {
            clearLoop (sample);
        }
    }

    /** Where a frame's values start in the sample's audio. */
    std::size_t valueAt (const Sample& sample, int frame)
    {
        return (std::size_t) frame * channelsOf (sample);
    }

    // The clamped range when it is a part of the sample but not all of it (Delete and Crop never
    // empty a sample, nor pretend to change it); else an empty range.
    std::pair<int, int> properPartOf (const Sample& sample, int start, int end)
    {
        const auto range = sample.clampRange (start, end);
        const bool whole = range.first == 0 && range.second == numFramesOf (sample);
        return whole ? std::pair<int, int> { 0, 0 } : range;
    }

    // Calls fn (first, last) for the frames [s, e) a stretch at a time, in order, looking between
    // stretches whether the edit was asked to stop.
    template <typename Fn>
    void forEachStretch (std::size_t s, std::size_t e, Fn&& fn)
    {
        for (auto first = s; first < e; first += framesBetweenLooks)
        {
            if (first != s && SampleEditsStop::asked())
                return;
            fn (first, std::min (e, first + framesBetweenLooks));
        }
    }

    using Values = std::vector<float>;

    // Appends `count` values from `first` a stretch at a time, looking before each whether the
    // edit was asked to stop; false when it was.
    bool appendLooking (Values& into, const float* first, std::size_t count)
    {
        for (std::size_t done = 0; done < count; done += framesBetweenLooks)
        {
            if (SampleEditsStop::asked())
                return false;
            const auto n = std::min (framesBetweenLooks, count - done);
            into.insert (into.end(), first + done, first + done + n);
        }
        return true;
    }

    // Makes the pieces (a start and a count of values each), one after another, the sample's
    // audio, copied a stretch at a time; false, the sample untouched, when the edit was asked to
    // stop meanwhile. A copy of hundreds of megabytes takes long enough to need the looks.
    bool rebuildValues (Sample& sample, std::initializer_list<std::pair<const float*, std::size_t>> pieces)
    {
        std::size_t total = 0;
        for (const auto& piece : pieces)
            total += piece.second;
        Values values;
        values.reserve (total);
        for (const auto& piece : pieces)
            if (! appendLooking (values, piece.first, piece.second))
                return false;
        sample.frames = std::move (values);
        return true;
    }

    // The sample's audio to change in place. Anything else holding it (a published snapshot, an
    // undo step, the song an edit beside the window works on a copy of) keeps it as it is, so it
    // is copied first; null, the sample untouched, when the edit was asked to stop meanwhile.
    Values* valuesToChange (Sample& sample)
    {
        if (! sample.frames.isUnshared())
        {
            const auto& shared = sample.frames.values();
            if (! rebuildValues (sample, { { shared.data(), shared.size() } }))
                return nullptr;
        }
        return &sample.frames.edit();
    }

    // Replaces the values [from, to) by `count` values from `first`: in place when the audio is
    // the sample's alone, else into a new buffer that copies the values kept once; false, the
    // sample untouched, when the edit was asked to stop meanwhile.
    bool replaceValues (Sample& sample, std::size_t from, std::size_t to, const float* first, std::size_t count)
    {
        if (sample.frames.isUnshared())
        {
            sample.frames.replace (from, to, first, first + count);
            return true;
        }
        const auto& old = sample.frames.values();
        return rebuildValues (sample, { { old.data(), from }, { first, count }, { old.data() + to, old.size() - to } });
    }

    // Calls fn (frameIndex, value) for every value of the clamped range; false when it is empty.
    template <typename Fn>
    bool forEachValue (const Sample& sample, int start, int end, Fn&& fn)
    {
        const auto [s, e] = sample.clampRange (start, end);
        if (s >= e)
            return false;

        const auto c = channelsOf (sample);
        forEachStretch ((std::size_t) s, (std::size_t) e, [&] (std::size_t first, std::size_t last)
        {
            for (auto i = first; i < last; ++i)
                for (std::size_t ch = 0; ch < c; ++ch)
                    fn ((int) i, sample.frames[i * c + ch]);
        });
        return true;
    }

    // Calls fn (frameIndex, value&) for every value of the clamped range, to change them; false
    // (and nothing changed) when it is empty.
    template <typename Fn>
    bool changeEachValue (Sample& sample, int start, int end, Fn&& fn)
    {
        const auto [s, e] = sample.clampRange (start, end);
        if (s >= e)
            return false;

        const auto c = channelsOf (sample);
        auto* values = valuesToChange (sample);
        if (values == nullptr)
            return false;
        forEachStretch ((std::size_t) s, (std::size_t) e, [&] (std::size_t first, std::size_t last)
        {
            for (auto i = first; i < last; ++i)
                for (std::size_t ch = 0; ch < c; ++ch)
                    fn ((int) i, (*values)[i * c + ch]);
        });
        return true;
    }

    bool fade (Sample& sample, int start, int end, bool fadeIn)
    {
        // Plain names rather than a structured binding: the lambda below captures them.
        const auto range = sample.clampRange (start, end);
        const int s = range.first, e = range.second;
        const int length = e - s;
        if (length < 2)
            return false;

        const auto denominator = (float) (length - 1);
        changeEachValue (sample, s, e, [&] (int frame, float& v)
        {
            const float x = halfPi * (float) (frame - s) / denominator;
            v *= fadeIn ? std::sin (x) : std::cos (x);
        });
        return true;
    }
}

bool sampleNormalize (Sample& sample, int start, int end)
{
    float peak = 0.0f;
    if (! forEachValue (sample, start, end, [&] (int, float v) { peak = std::max (peak, std::abs (v)); }))
        return false;

    if (! (peak > 1.0e-6f))
        return false;

    const float gain = minusOneDb / peak;
    if (std::abs (gain - 1.0f) < 1.0e-6f)
        return false;

    changeEachValue (sample, start, end, [gain] (int, float& v) { v *= gain; });
    return true;
}

bool sampleReverse (Sample& sample, int start, int end)
{
    // Plain names rather than a structured binding: the lambda below captures them.
    const auto range = sample.clampRange (start, end);
    const int s = range.first, e = range.second;
    if (e - s < 2)
        return false;

    const auto c = channelsOf (sample);
    auto* changing = valuesToChange (sample);
    if (changing == nullptr)
        return false;
    auto& values = *changing;
    // Frame s + k trades places with frame e - 1 - k, for the first half of the range.
    const auto half = (std::size_t) (e - s) / 2;
    forEachStretch (0, half, [&] (std::size_t first, std::size_t last)
    {
        for (auto k = first; k < last; ++k)
        {
            const auto a = (std::size_t) s + k, b = (std::size_t) e - 1 - k;
            for (std::size_t ch = 0; ch < c; ++ch)
                std::swap (values[a * c + ch], values[b * c + ch]);
        }
    });

    const int n = numFramesOf (sample);
    if (s == 0 && e == n && sample.loopType != 0)
        storeLoop (sample, (std::int64_t) n - 1 - sample.loopEnd, (std::int64_t) n - 1 - sample.loopStart, n);

    return true;
}

bool sampleFadeIn (Sample& sample, int start, int end)  { return fade (sample, start, end, true); }
bool sampleFadeOut (Sample& sample, int start, int end) { return fade (sample, start, end, false); }

bool sampleRecenter (Sample& sample, int start, int end)
{
    double sum = 0.0;
    std::size_t count = 0;
    if (! forEachValue (sample, start, end, [&] (int, float v) { sum += v; ++count; }))
        return false;

    // One offset for all channels: a stereo image with opposite offsets is left alone.
    const auto mean = (float) (sum / (double) count);
    if (! (std::abs (mean) >= 1.0e-7f))
        return false;

    changeEachValue (sample, start, end, [mean] (int, float& v) { v -= mean; });
    return true;
}

bool sampleInvert (Sample& sample, int start, int end)
{
    return changeEachValue (sample, start, end, [] (int, float& v) { v = -v; });
}

bool sampleSilence (Sample& sample, int start, int end)
{
    bool allZero = true;
    if (! forEachValue (sample, start, end, [&] (int, float v) { allZero = allZero && v == 0.0f; }))
        return false;

    if (allZero)
        return false;

    changeEachValue (sample, start, end, [] (int, float& v) { v = 0.0f; });
    return true;
}

bool sampleSilenceRange (Sample& sample, int start, int end)
{
    return sampleSilence (sample, start, end);
}

int findNearestZeroCrossing (const Sample& sample, int frame)
{
    const std::int64_t n = numFramesOf (sample);
    const auto c = channelsOf (sample);
    const auto first = std::max<std::int64_t> ((std::int64_t) frame - zeroCrossingReach, 1);
    const auto last = std::min<std::int64_t> ((std::int64_t) frame + zeroCrossingReach, n - 1);

    std::int64_t best = frame;
    std::int64_t bestDistance = std::numeric_limits<std::int64_t>::max();

    for (auto i = first; i <= last; ++i)
    {
        const bool before = sample.frames[(std::size_t) (i - 1) * c] < 0.0f;
        const bool here = sample.frames[(std::size_t) i * c] < 0.0f;
        if (before == here)
            continue;

        const auto distance = std::abs (i - (std::int64_t) frame);
        if (distance < bestDistance)
        {
            best = i;
            bestDistance = distance;
        }
    }

    return (int) best;
}

bool sampleSnapLoop (Sample& sample, int, int)
{
    const int n = numFramesOf (sample);
    if (sample.loopType == 0 || n < 2)
        return false;

    const auto toFrame = [] (std::uint32_t p) { return (int) std::min<std::uint32_t> (p, (std::uint32_t) std::numeric_limits<int>::max()); };
    const int zs = findNearestZeroCrossing (sample, toFrame (sample.loopStart));
    const int ze = findNearestZeroCrossing (sample, toFrame (sample.loopEnd));

    // A start that found no crossing stays where it was, which may be past a shortened end.
    const auto newStart = (std::uint32_t) std::clamp (zs, 0, n - 1);
    const auto newEnd = (std::uint32_t) std::min (std::max ((std::int64_t) zs + 1, (std::int64_t) ze), (std::int64_t) n - 1);

    if (newStart == sample.loopStart && newEnd == sample.loopEnd)
        return false;

    sample.loopStart = newStart;
    sample.loopEnd = newEnd;
    return true;
}

bool sampleDeleteRange (Sample& sample, int start, int end)
{
    const int n = numFramesOf (sample);
    const auto [s, e] = properPartOf (sample, start, end);
    const int length = e - s;
    if (length < 1)
        return false;

    if (! replaceValues (sample, valueAt (sample, s), valueAt (sample, e), nullptr, 0))
        return false;

    if (sample.loopType != 0)
    {
        const auto move = [s = s, e = e, length] (std::int64_t p) -> std::int64_t
        {
            if (p <= s)
                return p;
            return p < e ? s : p - length;
        };
        storeLoop (sample, move (sample.loopStart), move (sample.loopEnd), n - length);
    }

    return true;
}

bool sampleCropToRange (Sample& sample, int start, int end)
{
    const auto [s, e] = properPartOf (sample, start, end);
    const int length = e - s;
    if (length < 1)
        return false;

    if (sample.frames.isUnshared())
    {
        sample.frames.erase (valueAt (sample, e), sample.frames.size());
        sample.frames.erase (0, valueAt (sample, s));
    }
    else if (! rebuildValues (sample, { { sample.frames.data() + valueAt (sample, s), valueAt (sample, e) - valueAt (sample, s) } }))
    {
        return false;
    }

    if (sample.loopType != 0)
        storeLoop (sample, std::max<std::int64_t> (0, (std::int64_t) sample.loopStart - s),
                   std::max<std::int64_t> (0, (std::int64_t) sample.loopEnd - s), length);

    return true;
}

bool sampleCopyRange (const Sample& sample, int start, int end,
                      std::vector<float>& clipValues, std::int32_t& clipChannels)
{
    const auto [s, e] = sample.clampRange (start, end);
    if (s >= e)
        return false;

    const auto c = channelsOf (sample);
    Values values;
    values.reserve ((std::size_t) (e - s) * c);
    if (! appendLooking (values, sample.frames.data() + (std::size_t) s * c, (std::size_t) (e - s) * c))
        return false;
    clipChannels = (std::int32_t) c;
    clipValues = std::move (values);
    return true;
}

bool samplePasteRange (Sample& sample, int start, int end,
                       const std::vector<float>& clipValues, std::int32_t clipChannels)
{
    if (clipValues.empty())
        return false;

    const auto c = channelsOf (sample);
    auto converted = convertChannels (clipValues, clipChannels, (int) c);
    if (converted.empty())      // less than one whole frame: pasting it would only delete
        return false;

    const int n = numFramesOf (sample);
    const int a = std::clamp (start, 0, n);
    const int b = std::max (a, std::min (end, n));
    const auto pastedFrames = (std::int64_t) (converted.size() / c);

    if (! replaceValues (sample, valueAt (sample, a), valueAt (sample, b), converted.data(), converted.size()))
        return false;

    if (sample.loopType != 0)
    {
        const auto move = [a, b, pastedFrames] (std::int64_t p) -> std::int64_t
        {
            return p > a ? std::max<std::int64_t> (a, p + pastedFrames - (b - a)) : p;
        };
        storeLoop (sample, move (sample.loopStart), move (sample.loopEnd), numFramesOf (sample));
    }

    return true;
}

std::vector<float> convertChannels (const std::vector<float>& values, int sourceChannels, int targetChannels)
{
    const auto n = (std::size_t) std::max (1, sourceChannels);
    const auto d = (std::size_t) std::max (1, targetChannels);
    const auto numFrames = values.size() / n;

    std::vector<float> out (numFrames * d);
    for (std::size_t i = 0; i < numFrames; ++i)
    {
        if (i % framesBetweenLooks == 0 && i != 0 && SampleEditsStop::asked())
            return {};
        const float* frame = values.data() + i * n;
        float* dest = out.data() + i * d;

        if (d == n)
        {
            std::copy (frame, frame + n, dest);
        }
        else if (n > 1 && d == 1)
        {
            double sum = 0.0;
            for (std::size_t ch = 0; ch < n; ++ch)
                sum += frame[ch];
            dest[0] = (float) (sum / (double) n);
        }
        else
        {
            for (std::size_t j = 0; j < d; ++j)
                dest[j] = frame[std::min (j, n - 1)];
        }
    }
    return out;
}

} // namespace core
