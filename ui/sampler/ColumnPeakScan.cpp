#include "ColumnPeakScan.h"

#include <algorithm>

namespace quornote
{
namespace
{
/** Widens [lo, hi] by the values at `p`, `p + stride`, ... before `end`. Clamping commutes with
    minimum and maximum, so a column read in several parts ends where one read would. */
void widen (float* out, const float* p, const float* end, std::size_t stride)
{
    float lo = out[0], hi = out[1];
    for (; p < end; p += stride)
    {
        lo = std::min (lo, *p);
        hi = std::max (hi, *p);
    }
    out[0] = std::clamp (lo, -1.0f, 1.0f);
    out[1] = std::clamp (hi, -1.0f, 1.0f);
}
} // namespace

void ColumnPeakScan::start (const PeakSource& newSource, std::vector<float>& peaks)
{
    source = newSource;
    source.columns = std::max (source.columns, 0);
    source.channels = std::max (source.channels, 1);
    doneColumns = 0;
    peaks.assign ((std::size_t) source.columns * (std::size_t) valuesPerColumn (source.layout), 0.0f);
    nextFrame = -1;
}

bool ColumnPeakScan::advance (std::vector<float>& peaks, std::int64_t budget)
{
    const auto channels = (std::size_t) source.channels;
    const auto stop = source.first + source.count;
    const int perColumn = valuesPerColumn (source.layout);
    const std::int64_t valuesPerFrame = source.layout == PeakLayout::merged ? source.channels : 1;

    while (! isDone() && budget > 0)
    {
        // 64-bit: i x count passes 32 bits from about a million frames in a wide picture.
        const auto i = (std::int64_t) doneColumns;
        const std::int64_t a = source.first + i * source.count / source.columns;
        const std::int64_t b = std::min (std::max (source.first + (i + 1) * source.count / source.columns, a + 1), stop);
        const std::int64_t from = nextFrame >= 0 ? nextFrame : a;
        const std::int64_t to = from + std::min (b - from, std::max<std::int64_t> (1, budget / valuesPerFrame));
        budget -= (to - from) * valuesPerFrame;

        float* out = peaks.data() + (std::size_t) i * (std::size_t) perColumn;
        const float* frames = source.data + (std::size_t) from * channels;
        const float* end = source.data + (std::size_t) to * channels;
        switch (source.layout)
        {
            case PeakLayout::merged:       widen (out, frames, end, 1); break;
            case PeakLayout::firstChannel: widen (out, frames, end, channels); break;
            case PeakLayout::twoChannels:
                widen (out, frames, end, channels);
                widen (out + 2, frames + 1, end, channels);   // channel 1's last value lies before `end`
                break;
        }

        // Narrow columns of a short range share frames: each next column starts at its own.
        nextFrame = to < b ? to : -1;
        if (to >= b)
            ++doneColumns;
    }
    return isDone();
}

} // namespace quornote
