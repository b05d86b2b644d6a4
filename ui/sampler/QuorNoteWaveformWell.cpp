/*
 * Draws one sample as a min/max waveform with its loop, selection and playhead laid over it. The
 * setters store state and ask for a repaint; those that change which frames or channels are read
 * also drop the peak cache. Painting fetches the sample from the source, lets the scan read one
 * more slice and draws the columns done so far, and a tick asks for the next paint until the scan
 * is complete. Frames are placed by the range last scanned, not the one last requested, so the
 * overlays line up with the waveform on screen.
 */
#include "QuorNoteWaveformWell.h"

#include "SampleColour.h"
#include "ui/look/ColourTheme.h"

#include <algorithm>

namespace quornote
{
namespace
{
const juce::Colour loopGreenFill { 0x295FB463 };
const juce::Colour loopGreenBar { 0xE65FB463 };
const juce::Colour playheadOrange { 0xFFE0A030 };
} // namespace

QuorNoteWaveformWell::QuorNoteWaveformWell()
{
    // A picture only: clicks belong to whoever holds the well.
    setInterceptsMouseClicks (false, false);
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
}

QuorNoteWaveformWell::~QuorNoteWaveformWell()
{
    stopTimer();
}

// Clearing the peaks is what forces a new scan, since refreshPeakCache takes an empty cache as out
// of date. The pending tick goes too, because the scan it would continue no longer counts.
void QuorNoteWaveformWell::dropCache() noexcept
{
    peaks.clear();
    cacheData = nullptr;
    stopTimer();
}

// The drawn range is not touched here: frameToX keeps answering for the old range until the next
// paint or updatePeakCache.
void QuorNoteWaveformWell::setViewRange (int start, int count)
{
    if (start == viewStart && count == viewCount)
        return;
    viewStart = start;
    viewCount = count;
    dropCache();
    repaint();
}

// Needed after the sample's values change in place: the cache key holds the data pointer and the
// counts, not the contents, so the old picture would otherwise stay.
void QuorNoteWaveformWell::invalidate()
{
    dropCache();
    repaint();
}

void QuorNoteWaveformWell::setLoop (int type, int start, int end)
{
    if ((int) loopType == type && loopStart == start && loopEnd == end)
        return;
    loopType = (std::uint8_t) type;
    loopStart = start;
    loopEnd = end;
    repaint();
}

void QuorNoteWaveformWell::setSelection (bool valid, int start, int end, int edge)
{
    if (selValid == valid && selStart == start && selEnd == end && hoveredEdge == edge)
        return;
    selValid = valid;
    selStart = start;
    selEnd = end;
    hoveredEdge = edge;
    repaint();
}

void QuorNoteWaveformWell::setMergeChannels (bool merge)
{
    if (mergeChannels == merge)
        return;
    mergeChannels = merge;
    dropCache();
    repaint();
}

void QuorNoteWaveformWell::setPlayhead (bool isPlaying, double position)
{
    // A step too small to show is not stored either, so slow movement adds up against the last
    // stored position until it passes the limit.
    if (playing == isPlaying && std::abs (position - playheadPos) < 1.0e-6)
        return;
    playing = isPlaying;
    playheadPos = position;
    repaint (innerBounds());
}

juce::Rectangle<int> QuorNoteWaveformWell::innerBounds() const noexcept
{
    return { 6, 5, std::max (getWidth() - 12, 0), std::max (getHeight() - 10, 0) };
}

// Not clamped, so callers check the range themselves. In a well 412 pixels wide that drew 2000
// frames from 1000 on, frame 1500 lands at 6 + 400 x 500 / 2000 = 106, and frame 500 at -94.
double QuorNoteWaveformWell::frameToX (double frame) const noexcept
{
    const int innerW = std::max (getWidth() - 12, 0);
    return 6.0 + innerW * (frame - drawnStart) / (double) std::max (drawnCount, 1);
}

// The clamped counterpart of frameToX, for filled spans: a span reaching past the view stops at
// the inner edge.
float QuorNoteWaveformWell::xOfFraction (double frame, int innerW) const noexcept
{
    const double fraction = (frame - drawnStart) / (double) std::max (drawnCount, 1);
    return (float) (6.0 + std::clamp (fraction, 0.0, 1.0) * innerW);
}

bool QuorNoteWaveformWell::updatePeakCache()
{
    if (! refreshPeakCache (ColumnPeakScan::sliceValues))
        return false;
    scan.finish (peaks);
    return true;
}

// The source is asked on each call, and a scan goes on only while it yields the same pointer and
// shape, because the scan reads through the pointer it was started with.
bool QuorNoteWaveformWell::refreshPeakCache (std::int64_t budget)
{
    const int columns = std::max (getWidth() - 12, 0);
    const float* data = nullptr;
    int frames = 0, channels = 0;
    if (columns <= 0 || getHeight() - 10 <= 0 || ! source || ! source (data, frames, channels)
        || data == nullptr || frames <= 0)
    {
        dropCache();
        return false;
    }
    channels = std::max (channels, 1);

    // A start past the end becomes the last frame, and a count below 1 means up to the end. With
    // 1000 frames, start 900 and count 200 give frames 900 to 999; start 5000 gives frame 999
    // alone.
    std::int64_t first = viewStart < 0 ? 0 : std::min (viewStart, frames - 1);
    std::int64_t stop = std::min<std::int64_t> (first + (viewCount < 1 ? frames : viewCount), frames);
    if (first >= stop)
    {
        first = 0;
        stop = frames;
    }
    const std::int64_t count = stop - first;
    const bool stereo = ! mergeChannels && channels >= 2;

    // The column count is part of the key but the height is not: peaks are scaled to the height
    // only when painted.
    const bool sameKey = ! peaks.empty() && cacheData == data && cacheFrames == frames && cacheChannels == channels
                         && cacheColumns == columns && cacheMerged == ! stereo && cacheStereo == stereo
                         && drawnStart == (int) first && drawnCount == (int) count;
    if (! sameKey)
    {
        scan.start ({ data, channels, first, count, columns, stereo ? PeakLayout::twoChannels : PeakLayout::merged }, peaks);
        cacheData = data;
        cacheFrames = frames;
        cacheChannels = channels;
        cacheColumns = columns;
        cacheMerged = ! stereo;
        cacheStereo = stereo;
        drawnStart = (int) first;
        drawnCount = (int) count;
    }

    scan.advance (peaks, budget);
    return true;
}

void QuorNoteWaveformWell::timerCallback()
{
    // One tick asks for one paint; paint starts the timer again if columns are still unread.
    stopTimer();
    repaint (innerBounds());
}

void QuorNoteWaveformWell::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    const auto whole = getLocalBounds().toFloat();
    g.setColour (scaledRgb (findColour (QuorColourId::background), 0.8f));
    g.fillRoundedRectangle (whole, 6.0f);
    g.setColour (findColour (QuorColourId::outline));
    g.drawRoundedRectangle (whole.reduced (0.5f), 6.0f, 1.0f);

    const int innerW = std::max (w - 12, 0), innerH = std::max (h - 10, 0);
    if (w <= 0 || h <= 0)
        return;

    // A long sample is read a slice a paint: the columns read so far are drawn, and the next
    // slice follows on the next tick while the window keeps answering.
    if (innerW <= 0 || innerH <= 0 || ! refreshPeakCache (ColumnPeakScan::sliceValues))
    {
        dropCache();
        g.setColour (findColour (QuorColourId::textDim).withAlpha ((juce::uint8) 102));
        g.fillRect (6.0f, (float) (innerH / 2 + 5), (float) std::max (w - 12, 0), 1.0f);
        return;
    }

    const float top = 5.0f, height = (float) innerH;
    if (loopType != 0 && loopStart < loopEnd)
    {
        const float xs = xOfFraction (loopStart, innerW), xe = xOfFraction (loopEnd, innerW);
        g.setColour (loopGreenFill);
        g.fillRect (xs, top, std::max (xe - xs, 1.0f), height);
        g.setColour (loopGreenBar);
        g.fillRect (xs, top, 1.5f, height);
        g.fillRect (xe - 1.5f, top, 1.5f, height);
    }

    paintBands (g, innerW, innerH);
    if (! scan.isDone())
        startTimer (16);

    g.setColour (findColour (QuorColourId::textDim).withAlpha ((juce::uint8) 46));
    const std::int64_t drawnEnd = (std::int64_t) drawnStart + drawnCount;
    if (drawnStart <= 0)
        g.fillRect ((float) frameToX (0.0), top, 1.5f, height);
    // Both bounds are inclusive, since drawnEnd is one past the last drawn frame and the sample
    // may end exactly there.
    if (cacheFrames >= drawnStart && cacheFrames <= drawnEnd)
        g.fillRect ((float) frameToX (cacheFrames) - 1.5f, top, 1.5f, height);

    paintSelection (g, innerW, innerH);

    if (playing)
    {
        g.setColour (playheadOrange);
        // The position is a fraction of the inner width, not a frame: 0.5 over 400 pixels centres
        // the bar on x 206.
        g.fillRect ((float) (std::clamp (playheadPos, 0.0, 1.0) * innerW + 6.0 - 0.75), top, 1.5f, height);
    }
}

void QuorNoteWaveformWell::paintBands (juce::Graphics& g, int innerW, int innerH)
{
    const auto wave = findColour (QuorColourId::text);
    const int bandCount = cacheStereo ? 2 : 1;
    const int topHeight = cacheStereo ? innerH / 2 : innerH;
    const int perColumn = cacheStereo ? 4 : 2;

    // Only the columns the frame shows, and two beyond on each side, so that the outline's ends
    // stay outside what is painted: a playhead moving over the well repaints a narrow strip.
    const auto clip = g.getClipBounds();
    // Column 0 sits at x 6, so a clip from x 100 to 110 gives columns 92 to 105. The upper bound
    // also stops at the columns already scanned.
    const int first = std::clamp (clip.getX() - 6 - 2, 0, innerW);
    const int last = std::min (std::clamp (clip.getRight() - 6 + 2, first, innerW), scan.getDoneColumns());
    if (first >= last)
    {
        paintBandLabels (g, topHeight);
        return;
    }

    for (int band = 0; band < bandCount; ++band)
    {
        const float bandTop = 5.0f + (band == 0 ? 0.0f : (float) topHeight);
        const float bandHeight = (float) (band == 0 ? topHeight : innerH - topHeight);
        const float centre = bandTop + bandHeight * 0.5f;
        const float halfAmp = bandHeight * 0.5f - 1.0f;

        juce::Path path;
        for (int i = first; i < last; ++i)
        {
            // Each band stores minimum, then maximum: in stereo, column 3 of the second band has
            // them at 3 x 4 + 2 = 14 and at 15. Values are subtracted because y grows downwards.
            const float maxV = peaks[(size_t) (i * perColumn + band * 2 + 1)];
            const juce::Point<float> p (6.0f + (float) i, centre - halfAmp * maxV);
            if (i == first)
                path.startNewSubPath (p);
            else
                path.lineTo (p);
        }
        // Returning along the minima from right to left lets the path close into one filled shape.
        for (int i = last - 1; i >= first; --i)
        {
            const float minV = peaks[(size_t) (i * perColumn + band * 2)];
            path.lineTo (6.0f + (float) i, centre - halfAmp * minV);
        }
        path.closeSubPath();

        juce::ColourGradient gradient (wave.withAlpha ((juce::uint8) 41), 0.0f, bandTop,
                                       wave.withAlpha ((juce::uint8) 41), 0.0f, bandTop + bandHeight, false);
        gradient.addColour (0.5, wave.withAlpha ((juce::uint8) 133));
        g.setGradientFill (gradient);
        g.fillPath (path);

        g.setColour (wave.withAlpha ((juce::uint8) 56));
        g.fillRect (6.0f, std::floor (centre), (float) innerW, 1.0f);
    }

    paintBandLabels (g, topHeight);
}

void QuorNoteWaveformWell::paintBandLabels (juce::Graphics& g, int topHeight)
{
    if (cacheStereo)
    {
        const auto dim = findColour (QuorColourId::textDim);
        g.setColour (dim.withAlpha ((juce::uint8) 191));
        g.setFont (makeUiFont (fonts.regular, 9.0f));
        g.drawText ("L", 9, 7, 12, 11, juce::Justification::topLeft, false);
        g.drawText ("R", 9, topHeight + 7, 12, 11, juce::Justification::topLeft, false);
        g.setColour (dim.withAlpha ((juce::uint8) 36));
        g.fillRect (6.0f, (float) (topHeight + 5), (float) std::max (getWidth() - 12, 0), 1.0f);
    }
}

void QuorNoteWaveformWell::paintSelection (juce::Graphics& g, int innerW, int innerH)
{
    if (! selValid || selStart >= selEnd)
        return;

    const auto colour = findColour (QuorColourId::instrumentText); // the theme's selection colour
    const float xs = xOfFraction (selStart, innerW), xe = xOfFraction (selEnd, innerW);
    g.setColour (colour.withAlpha (0.18f));
    g.fillRect (xs, 5.0f, std::max (xe - xs, 1.0f), (float) innerH);

    const std::int64_t drawnEnd = (std::int64_t) drawnStart + drawnCount;
    const int edges[2] = { selStart, selEnd };
    for (int e = 0; e < 2; ++e)
    {
        // The fill above is clamped to the view but frameToX is not, so an edge outside the drawn
        // range is skipped rather than given a bar and handle beyond the waveform.
        if (edges[e] < drawnStart || edges[e] > drawnEnd)
            continue;
        const float x = (float) frameToX (edges[e]);
        // The hovered edge counts from 1: 1 is the start, 2 the end, and 0 highlights neither.
        g.setColour (colour.withAlpha (hoveredEdge == e + 1 ? 1.0f : 0.8f));
        g.fillRect (x - 0.75f, 5.0f, 1.5f, (float) innerH);
        g.fillRect (x - 3.0f, (float) (innerH / 2 + 5 - 8), 6.0f, 16.0f);
    }
}
} // namespace quornote
