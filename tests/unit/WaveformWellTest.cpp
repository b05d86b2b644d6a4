/*
 * Drives the waveform well without a window: a small in-memory sample is handed over through the
 * well's source callback, a view range, loop or playhead is set, and then either the peak cache or
 * a painted image is checked. Geometry tests call updatePeakCache() directly and read the min/max
 * pairs, while drawing tests paint to an image and compare pixels. Sample data is borrowed through
 * a pointer, so a Frames object has to stay alive and in place while its source is in use. The
 * last two tests also run ColumnPeakScan by itself and compare a sliced scan with one done in one
 * go.
 */
#include "GuiEvents.h"
#include "ui/look/ColourTheme.h"
#include "ui/look/QuorLookAndFeel.h"
#include "ui/sampler/QuorNoteWaveformWell.h"

#include <gtest/gtest.h>

namespace waveform_well_test
{
using namespace quornote;

namespace
{
/** Interleaved frames the well reads through its source, as the editor's providers hand them. */
struct Frames
{
    // Frame f of channel c sits at index f * channels + c.
    std::vector<float> values;
    int channels = 1;

    // Integer division drops an incomplete last frame: 7 values over 2 channels count as 3 frames.
    // channels must not be 0.
    int count() const { return (int) values.size() / channels; }

    // The callback captures this rather than a copy of the samples, so it dangles once the Frames
    // is destroyed or moved, and later edits to values show up on the next read.
    QuorNoteWaveformWell::Source source()
    {
        return [this] (const float*& data, int& frames, int& ch)
        {
            // data() of an empty vector need not be null, so null is handed out explicitly,
            // together with a false result.
            data = values.empty() ? nullptr : values.data();
            frames = count();
            ch = channels;
            return ! values.empty();
        };
    }
};

// Frame i holds i / frames, so the values climb from 0 and stop just short of 1; odd channels get
// the negated value. With 1000 stereo frames, frame 500 is 0.5 on the left and -0.5 on the right.
Frames ramp (int frames, int channels = 1)
{
    Frames f;
    f.channels = channels;
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            f.values.push_back ((float) i / (float) frames * (c % 2 == 0 ? 1.0f : -1.0f));
    return f;
}

// Declares the look and feel before the well, so the well is destroyed first. The default 212 x 60
// leaves an inner area of 200 x 50 after margins of 6 px at the sides and 5 px above and below.
struct ThemedWell
{
    QuorLookAndFeel lnf;
    QuorNoteWaveformWell well;

    explicit ThemedWell (int w = 212, int h = 60)
    {
        lnf.setTheme (makeThemeForIndex (0));
        well.setLookAndFeel (&lnf);
        well.setSize (w, h);
    }
    // The well holds a pointer to lnf, which has to be let go before lnf is destroyed.
    ~ThemedWell() { well.setLookAndFeel (nullptr); }
};

// Compares each colour channel by itself and ignores alpha. The 8-bit channels are promoted to int
// before the subtraction, so a negative difference does not wrap round.
bool near (juce::Colour a, juce::Colour b, int tolerance = 6)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
        && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}
} // namespace

// Each row gives the requested range and the range that must be drawn from 1000 frames. A count of
// 0 or less runs to the end, so { 200, -5 } draws 1000 - 200 = 800 frames; a start beyond the
// sample falls back to frame 999 and leaves one frame to draw.
TEST (WaveformWell, ViewRangeEdgeCases)
{
    auto frames = ramp (1000);
    QuorNoteWaveformWell well;
    well.setSize (112, 40);   // 100 columns
    well.source = frames.source();

    const struct { int start, count, drawnStart, drawnCount; } cases[] = {
        { 0, 0, 0, 1000 },        // no count: to the end
        { 200, -5, 200, 800 },
        { 5000, 10, 999, 1 },     // past the last frame: from the last frame
        { -40, 100, 0, 100 },     // a negative start is 0
        { 100, 300, 100, 300 },
    };
    for (const auto& c : cases)
    {
        well.setViewRange (c.start, c.count);
        ASSERT_TRUE (well.updatePeakCache());
        EXPECT_EQ (well.drawnStart, c.drawnStart) << c.start << "," << c.count;
        EXPECT_EQ (well.drawnCount, c.drawnCount) << c.start << "," << c.count;
    }
}

// With fewer frames than columns, neighbouring columns share a frame, and none may come out empty.
// Three frames over 100 columns put column c on frame c * 3 / 100: column 50 gives 1.5 and so
// frame 1, column 99 gives 2.97 and so frame 2.
TEST (WaveformWell, NarrowColumnsScanOneFrameAndSilenceIsFlat)
{
    Frames silent;
    silent.values.assign (10, 0.0f);
    QuorNoteWaveformWell well;
    well.setSize (112, 40);
    well.source = silent.source();
    ASSERT_TRUE (well.updatePeakCache());
    // 100 columns with one min and one max each; column c keeps its min at 2c and its max at 2c +
    // 1.
    ASSERT_EQ (well.getPeaks().size(), 200u);
    for (auto v : well.getPeaks())
        EXPECT_EQ (v, 0.0f);

    Frames spikes;
    spikes.values = { 0.5f, -0.25f, 1.0f };
    well.source = spikes.source();
    // The peaks of the silent sample are still cached, so they are dropped before the new source
    // is read.
    well.invalidate();
    ASSERT_TRUE (well.updatePeakCache());
    const auto& p = well.getPeaks();
    EXPECT_EQ (p[1], 0.5f) << "column 0 sees frame 0";
    EXPECT_EQ (p[99 * 2 + 1], 1.0f) << "the last column sees the last frame";
    EXPECT_EQ (p[50 * 2], -0.25f) << "a middle column sees frame 1";
}

TEST (WaveformWell, StereoLayoutReadsTwoChannelsMergedFoldsAll)
{
    Frames three;
    three.channels = 3;
    three.values = { 0.1f, -0.2f, 0.9f,   0.3f, -0.4f, -0.8f };
    QuorNoteWaveformWell well;
    well.setSize (13, 40);   // one column
    well.source = three.source();

    ASSERT_TRUE (well.updatePeakCache());
    EXPECT_TRUE (well.isCacheStereo());
    // The order is min and max of channel 0, then min and max of channel 1. Channel 0 holds 0.1
    // and 0.3 yet its min is 0, because a column's range also takes in the zero line.
    const std::vector<float> stereo { 0.0f, 0.3f, -0.4f, 0.0f };
    EXPECT_EQ (well.getPeaks(), stereo) << "channel 2 is ignored";

    well.setMergeChannels (true);
    ASSERT_TRUE (well.updatePeakCache());
    EXPECT_FALSE (well.isCacheStereo());
    // Merging folds all three channels into one pair, so channel 2 now supplies both ends, -0.8
    // and 0.9.
    const std::vector<float> merged { -0.8f, 0.9f };
    EXPECT_EQ (well.getPeaks(), merged);
}

// A million frames over 2388 columns is about 418.8 frames each, so column edges fall between
// frames. The two spikes show whether rounding loses the first or last frame or lets a column read
// its neighbour's frames.
TEST (WaveformWell, LongSampleKeepsItsFirstAndLastFrameInTheEdgeColumns)
{
    Frames big;
    big.values.assign (1000000, 0.0f);
    big.values.front() = 1.0f;
    big.values.back() = -1.0f;
    QuorNoteWaveformWell well;
    well.setSize (2400, 80);
    well.source = big.source();
    ASSERT_TRUE (well.updatePeakCache());
    const auto& p = well.getPeaks();
    const size_t columns = 2388;
    ASSERT_EQ (p.size(), columns * 2);
    EXPECT_EQ (p[1], 1.0f);
    EXPECT_EQ (p[(columns - 1) * 2], -1.0f);
    float inner = 0.0f;
    // Starts after the pair of column 0 and stops before the pair of the last column, the two that
    // hold the spikes.
    for (size_t i = 2; i < (columns - 1) * 2; ++i)
        inner = std::max (inner, std::abs (p[i]));
    EXPECT_EQ (inner, 0.0f) << "no column in between reaches outside its frames";
}

TEST (WaveformWell, NoDataDrawsTheCentreLineAndKeepsNoCache)
{
    ThemedWell t;
    const auto dim = t.lnf.findColour (QuorColourId::textDim);
    auto frames = ramp (100);
    const float* nullData = nullptr;

    // Each entry breaks one condition for usable data and keeps the others valid, so each check in
    // the well is tested by itself. The second one hands over good data but returns false, and
    // that result must win.
    const std::vector<std::pair<const char*, QuorNoteWaveformWell::Source>> sources {
        { "no source", {} },
        { "false", [&] (const float*& d, int& f, int& c) { d = frames.values.data(); f = 100; c = 1; return false; } },
        { "null", [&] (const float*& d, int& f, int& c) { d = nullData; f = 100; c = 1; return true; } },
        { "no frames", [&] (const float*& d, int& f, int& c) { d = frames.values.data(); f = 0; c = 1; return true; } },
    };
    for (const auto& [name, source] : sources)
    {
        t.well.source = source;
        t.well.invalidate();
        const auto image = testing_support::paintToImage (t.well);
        EXPECT_TRUE (t.well.getPeaks().empty()) << name;
        // The inner height is 60 - 10 = 50, so the centre line lies at 25 + 5 = 30. The pixel 6 px
        // above it gives the bare ground, over which the line is expected as textDim at 40
        // percent.
        const int lineY = (60 - 10) / 2 + 5;
        const auto line = image.getPixelAt (100, lineY);
        const auto beside = image.getPixelAt (100, lineY - 6);
        EXPECT_FALSE (near (line, beside, 2)) << name << ": the centre line shows";
        EXPECT_TRUE (near (line, beside.interpolatedWith (dim, 0.4f), 8)) << name;
    }
}

TEST (WaveformWell, LoopShadingNeedsStartBelowEndAndClampsToTheEdges)
{
    ThemedWell t (212, 60);
    Frames silent;
    silent.values.assign (200, 0.0f);
    t.well.source = silent.source();
    const auto green = juce::Colour (0xFF5FB463);

    // Row 12 is well above the centre line at 30, so a silent sample leaves this pixel showing
    // only the ground or the loop shading.
    const auto plain = testing_support::paintToImage (t.well).getPixelAt (100, 12);

    t.well.setLoop (1, 150, 150);
    EXPECT_EQ (testing_support::paintToImage (t.well).getPixelAt (100, 12), plain) << "start not below end: no loop";

    t.well.setViewRange (50, 50);   // frames 50..99 shown; the loop 10..190 covers all of it
    t.well.setLoop (1, 10, 190);
    const auto image = testing_support::paintToImage (t.well);
    // The inner area spans x 6 to 205, so both bars are expected on its outermost columns although
    // the loop's ends lie outside the view.
    EXPECT_TRUE (near (image.getPixelAt (6, 12), green, 40)) << "start bar at the left edge";
    EXPECT_TRUE (near (image.getPixelAt (205, 12), green, 40)) << "end bar at the right edge";
    EXPECT_NE (image.getPixelAt (100, 12), plain) << "shaded in between";
}

// A position of 1.0 is the end of the sample, so 1.5 is held at x = 6 + 200 = 206 instead of being
// drawn beyond the inner area.
TEST (WaveformWell, PlayheadPastTheEndSitsOnTheRightEdge)
{
    ThemedWell t (212, 60);
    auto frames = ramp (200);
    t.well.source = frames.source();
    t.well.setPlayhead (true, 1.5);
    const auto image = testing_support::paintToImage (t.well);
    const juce::Colour orange (0xFFE0A030);
    // The bar's edge pixels blend with what lies beneath, so hue and a minimum brightness are
    // compared rather than the exact colour.
    auto isOrange = [&] (juce::Colour c) { return std::abs (c.getHue() - orange.getHue()) < 0.03f && c.getBrightness() > 0.6f; };
    for (int x : { 205, 206 })   // the bar covers three quarters of each: 205.25 to 206.75
        EXPECT_TRUE (isOrange (image.getPixelAt (x, 30))) << x;
    EXPECT_FALSE (isOrange (image.getPixelAt (203, 30)));
    t.well.setPlayhead (false, 1.5);
    EXPECT_FALSE (isOrange (testing_support::paintToImage (t.well).getPixelAt (205, 30)));
}

TEST (WaveformWell, FrameToXUsesTheDrawnRange)
{
    auto frames = ramp (1000);
    QuorNoteWaveformWell well;
    well.setSize (112, 40);
    well.source = frames.source();
    well.setViewRange (100, 500);
    ASSERT_TRUE (well.updatePeakCache());
    EXPECT_DOUBLE_EQ (well.frameToX (100), 6.0);
    // Frame 600 is one past the last drawn frame and maps to the right edge: 6 + (600 - 100) / 500
    // * 100 = 106.
    EXPECT_DOUBLE_EQ (well.frameToX (600), 106.0);
    EXPECT_EQ (well.innerBounds(), juce::Rectangle<int> (6, 5, 100, 30));
}

TEST (WaveformWell, AStripPaintedAloneMatchesTheWholeWell)
{
    // A playhead moving over the well repaints a narrow strip: the well draws only the columns
    // the strip shows, and they come out as in a well painted whole.
    QuorLookAndFeel lnf;
    for (const int channels : { 1, 2 })
    {
        SCOPED_TRACE (channels);
        auto frames = ramp (5000, channels);
        for (size_t i = 0; i < frames.values.size(); ++i)
            frames.values[i] *= std::sin ((float) i * 0.01f);
        QuorNoteWaveformWell well;
        well.setLookAndFeel (&lnf);
        well.source = frames.source();
        well.setSize (300, 80);
        well.setViewRange (0, frames.count());
        const auto whole = testing_support::paintToImage (well);

        // The strips are 7 px wide. The one at 0 reaches from the left margin into the first
        // column, and the one at 290 runs over the last columns, which end at 294, into the right
        // margin.
        for (const int x : { 0, 6, 47, 150, 290 })
        {
            SCOPED_TRACE (x);
            // Images share their pixels when assigned, so a true copy is needed; otherwise
            // clearing the strip would wipe the reference too.
            auto strip = whole.createCopy();
            const juce::Rectangle<int> area (x, 5, 7, 70);
            strip.clear (area);
            juce::Graphics g (strip);
            g.reduceClipRegion (area);
            well.paintEntireComponent (g, false);
            // The framework's clipped fill of the well's ground leaves the strip's last column a
            // level or two off, whatever the well draws over it.
            EXPECT_EQ (testing_support::countDifferingPixels (strip, whole, 2), 0);
        }
        well.setLookAndFeel (nullptr);
    }
}

TEST (WaveformWell, ASliceAtATimeGivesThePeaksOfOneRead)
{
    // Values that change sign and size from frame to frame, so that any frame read twice or
    // skipped at a slice's edge shows.
    std::vector<float> values;
    for (int i = 0; i < 3 * 1001; ++i)
        values.push_back (std::sin ((float) i * 0.37f) * (1.0f + (float) (i % 7) * 0.1f));

    // first and count are in frames, and first + count must stay within the 3003 values divided by
    // the channels.
    struct Case { int channels; std::int64_t first, count; int columns; PeakLayout layout; };
    const Case cases[] = {
        { 1, 0, 3003, 40, PeakLayout::merged },
        { 3, 5, 990, 37, PeakLayout::merged },
        { 3, 0, 1001, 64, PeakLayout::twoChannels },
        { 3, 17, 900, 9, PeakLayout::firstChannel },
        { 2, 100, 20, 64, PeakLayout::twoChannels },   // narrower columns than frames share them
    };
    for (const auto& c : cases)
    {
        const PeakSource source { values.data(), c.channels, c.first, c.count, c.columns, c.layout };
        std::vector<float> whole, sliced;
        ColumnPeakScan once, inSlices;
        once.start (source, whole);
        once.finish (whole);
        inSlices.start (source, sliced);
        int slices = 0;
        // advance() returns true once the scan is whole, so slices counts the calls that left work
        // over. A budget of 7 is small enough to split even the 20-frame case, which the check for
        // more than one slice confirms.
        while (! inSlices.advance (sliced, 7))
            ++slices;
        EXPECT_GT (slices, 1);
        EXPECT_EQ (sliced, whole) << c.channels << " channels from " << c.first;
    }
}

TEST (WaveformWell, ALongSampleIsDrawnASliceAPaintUntilItsPeaksAreWhole)
{
    Frames big;
    // Three full slices of silence, with the one non-zero value at the very end, so the last
    // column is right only after the third slice has been read.
    big.values.assign ((size_t) ColumnPeakScan::sliceValues * 3, 0.0f);
    big.values.back() = -1.0f;
    ThemedWell themed (400, 80);
    auto& well = themed.well;
    well.source = big.source();

    int paints = 0;
    // The limit of 10 ends the loop if the cache never completes; the count check below then fails
    // instead of the test hanging.
    while (! well.isPeakCacheComplete() && paints < 10)
    {
        testing_support::paintToImage (well);
        ++paints;
    }
    EXPECT_EQ (paints, 3) << "each paint reads one slice of the sample";
    const auto& p = well.getPeaks();
    ASSERT_EQ (p.size(), 388u * 2);
    EXPECT_EQ (p[387 * 2], -1.0f);

    std::vector<float> whole;
    ColumnPeakScan scan;
    scan.start ({ big.values.data(), 1, 0, big.count(), 388, PeakLayout::merged }, whole);
    scan.finish (whole);
    EXPECT_EQ (p, whole);
}
} // namespace waveform_well_test
