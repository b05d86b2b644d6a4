// The minimum and maximum of a sample's frames per pixel column, read a bounded share at a time,
// so that the picture of a sample of hundreds of megabytes never holds the window for long. The
// waveform well and the instrument list's thumbnails each own one a picture, with its peaks.
#pragma once

#include <cstdint>
#include <vector>

namespace quornote
{

/** Which values a column's peaks are taken from. */
enum class PeakLayout
{
    merged,         // one minimum and maximum over every channel of every frame
    twoChannels,    // channel 0's minimum and maximum, then channel 1's (channels >= 2)
    firstChannel    // channel 0's minimum and maximum
};

/** What a scan reads: the interleaved frames [first, first + count) split into `columns` columns.
    Column i spans first + i x count / columns up to first + (i + 1) x count / columns, at least one
    frame and never past first + count. */
struct PeakSource
{
    const float* data = nullptr;
    int channels = 1;
    std::int64_t first = 0, count = 0;
    int columns = 0;
    PeakLayout layout = PeakLayout::merged;
};

/** Where a scan of one source stands. Its peaks hold two values a column (four for two
    channels): minimum then maximum, each starting at 0 and kept within -1..1, so that a column not
    reached yet draws as silence. */
class ColumnPeakScan
{
public:
    /** About what a fraction of a frame at the window's pace may read: a few milliseconds. */
    static constexpr std::int64_t sliceValues = std::int64_t (1) << 21;

    static int valuesPerColumn (PeakLayout layout) noexcept { return layout == PeakLayout::twoChannels ? 4 : 2; }

    /** Starts over on `source`: every column of `peaks` at 0, none done. */
    void start (const PeakSource& source, std::vector<float>& peaks);

    /** Reads about `budget` values further (whole frames, at least one) into `peaks`, which
        `start` sized; true once every column is done. */
    bool advance (std::vector<float>& peaks, std::int64_t budget);

    /** Reads every column still to do. */
    void finish (std::vector<float>& peaks) { advance (peaks, INT64_MAX); }

    bool isDone() const noexcept { return doneColumns >= source.columns; }
    int getDoneColumns() const noexcept { return doneColumns; }

private:
    PeakSource source;
    int doneColumns = 0;
    std::int64_t nextFrame = -1;   // within column doneColumns; -1 at its start
};

} // namespace quornote
