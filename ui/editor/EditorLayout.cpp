/*
 * Works out the editor's rectangles from plain numbers and returns them, without touching a
 * component or keeping state between calls. A pass settles the dock's width first, then stacks
 * transport, samples and rhythm below the chrome bar, and the tracker gets the height left over.
 * Each panel's height goes through its fold, so a folded or moving panel keeps its current height
 * whatever content it is given. The choice of panels to fold runs the same pass repeatedly over a
 * trial copy of the input.
 */
#include "EditorLayout.h"

#include <cmath>

namespace quornote
{
namespace
{
// An open panel is its content plus foldChrome, so 84 of content stands 116 high; a folded one is
// foldedHeight in all.
constexpr int chromeBarHeight = 40, foldChrome = 32, foldedHeight = 20, collapsedDockWidth = 22;

/** Nearest integer, halves to even (the rounding the layout is specified in). */
int roundHalfEven (double value)
{
    // Halves go to even under the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
    return (int) std::nearbyint (value);
}

int ceilDivide (int numerator, int denominator)
{
    return (numerator + denominator - 1) / denominator;
}

EditorLayout::Output layoutOnce (const EditorLayout::Input& in, int splitTop, int splitHeight)
{
    EditorLayout::Output out;
    out.empty = false;
    out.splitAreaTop = splitTop;
    out.splitAreaHeight = splitHeight;

    // The logical size comes from the zoom percent, so that no float error adds a pixel.
    const int W = in.width, H = in.height;
    const int percent = juce::roundToInt (in.zoom * 100.0f);
    // Rounded up, so that the scaled content still covers the last physical pixel: 1000 wide at
    // 150 percent is 667.
    const int w = ceilDivide (W * 100, percent), h = ceilDivide (H * 100, percent);
    out.content = { 0, 0, w, h };

    // The dock collapses by itself when it would leave the main column under 360: at 280 expanded,
    // that is from a width of 639 down.
    out.dockAutoCollapsed = ! in.dockCollapsedSetting && w - in.dockExpandedWidth <= 359;
    out.dockVisible = w > 359;
    int d = 0;
    if (w >= 360)
        d = in.dockAnimating ? in.dockAnimatedWidth
                             : (in.dockCollapsed || out.dockAutoCollapsed) ? collapsedDockWidth : in.dockExpandedWidth;
    const int m = juce::jmax (0, w - d);
    out.mainWidth = m;

    out.toast = { 0, h < 45 ? 0 : h - 44, m, 34 };
    out.loadPill = { 0, h < 85 ? 0 : h - 84, m, 34 };
    out.chromeBar = { 0, 0, w, chromeBarHeight };

    out.transport = in.transport.withContentHeight (22);
    const int t = out.transport.currentHeight;
    out.transportBounds = { 0, chromeBarHeight, m, t };

    out.samplesVisible = m >= 48;
    // This is the height from before the pass, since the new one depends on RHYTHM, which is sized
    // from the split first.
    const int samplesHeightBefore = out.samplesVisible ? in.samples.currentHeight : 0;
    out.tracker = in.tracker;
    int rhythmContent = EditorLayout::generatorContentHeight;
    if (in.stepsMode)
    {
        out.splitAreaTop = chromeBarHeight + t + samplesHeightBefore;
        out.splitAreaHeight = juce::jmax (0, h - out.splitAreaTop);
        const int S = out.splitAreaHeight;
        const int D = roundHalfEven (S * (double) in.splitRatio);
        // RHYTHM gets at least 112 and leaves TRACKER 152 where it can: of 600 at 0.35 it takes
        // 210, of 300 at 0.8 only 148 instead of 240.
        int E = D < 112 ? 112 : juce::jmin (D, juce::jmax (112, S - 152));
        // A folded or moving TRACKER sets its own height, and RHYTHM takes the rest in place of
        // the ratio.
        if (in.tracker.folded || in.tracker.animating)
            E = juce::jmax (0, S - in.tracker.currentHeight);
        rhythmContent = juce::jmax (80, E - 32);
    }
    out.rhythmContentHeight = rhythmContent;
    out.rhythm = in.rhythm.withContentHeight (rhythmContent);

    out.samples = in.samples;
    int s = 0;
    if (out.samplesVisible)
    {
        const int r = out.rhythm.currentHeight;
        int samplesContent = m >= 200 ? 84 : 36;
        // A window too short for the waveform beside the grid's fewest rows gives SAMPLES its tabs
        // alone: the user who opens it there sees the samples and keeps the grid. The steps open
        // in RHYTHM share their room with TRACKER by the split instead, and a folded grid needs none.
        if (samplesContent == 84 && in.trackerLeast > 0 && ! in.tracker.folded && ! (in.stepsMode && ! in.rhythm.folded)
            && h - chromeBarHeight - t - (samplesContent + foldChrome) - r < in.trackerLeast)
            samplesContent = 36;
        // The 92 is the chrome bar (40), this panel's own chrome (32) and a folded TRACKER (20).
        // With h 800, t 54 and r 20 the content is 634, and the column fills exactly.
        if (in.samplerMode)
            samplesContent = h - r - t - 61 < 0 ? 0 : juce::jmax (0, h - r - t - 92);
        out.samples = in.samples.withContentHeight (samplesContent);
        s = out.samples.currentHeight;
        out.samplesBounds = { 0, chromeBarHeight + t, m, s };
    }

    const int r = out.rhythm.currentHeight;
    out.rhythmBounds = { 0, chromeBarHeight + t + s, m, r };

    const int u = t + s + r;
    const int A = h - u - 41 < 0 ? 0 : h - u - 40;
    out.tracker = in.tracker.withContentHeight (juce::jmax (0, A - 32));
    // Cut to A because an open panel is never less than its 32 of chrome, even where less room is
    // left.
    out.trackerBounds = { 0, u + chromeBarHeight, m, juce::jmin (out.tracker.currentHeight, A) };

    out.splitHandleVisible = in.stepsMode && ! out.rhythm.folded && ! out.rhythm.animating
                             && ! out.tracker.folded && ! out.tracker.animating;
    // The 8 pixels straddle TRACKER's top edge at u + 40, four on either side.
    out.splitHandle = { 0, u + 36, m, 8 };

    if (out.dockVisible)
        out.dock = { m, chromeBarHeight, d, juce::jmax (0, h - chromeBarHeight) };

    // The card follows the zoom but is held 24 pixels inside the window: at zoom 1, a 1280 by 720
    // window gives 1.2, and a height of 600 about 1.07.
    auto k = 1.2 * in.zoom;
    if (k < 0.5)
        k = 0.5;
    else
        k = juce::jmin (k, (H - 24) / 536.0, (W - 24) / 640.0);
    out.welcomeScale = (float) k;
    out.welcomeOffset = { (W - roundHalfEven (640.0 * k)) / 2, (H - roundHalfEven (536.0 * k)) / 2 };

    out.keyboardCatcher = { 0, 0, W, H };
    const int kw = juce::jmin (W - 24, 760);
    out.keyboard = { (W - kw) / 2, H < 161 ? 0 : H - 160, kw, 150 };
    return out;
}
} // namespace

EditorLayout::Fold EditorLayout::Fold::withContentHeight (int height) const
{
    auto after = *this;
    height = juce::jmax (0, height);
    // An unchanged content height leaves the current height alone too, even if the two do not
    // match.
    if (height == contentHeight)
        return after;

    after.contentHeight = height;
    if (! folded && ! animating)
        after.currentHeight = height + foldChrome;
    return after;
}

std::vector<EditorLayout::Panel> EditorLayout::foldsBesideOpenedPanels (const Input& given, const std::vector<Panel>& openedByHand,
                                                                        int leastTrackerContent)
{
    auto in = given;
    const auto foldOf = [&in] (Panel panel) -> Fold&
    {
        switch (panel)
        {
            case Panel::transport: return in.transport;
            case Panel::samples:   return in.samples;
            case Panel::rhythm:    break;
        }
        return in.rhythm;
    };

    std::vector<Panel> folds;
    // Stops before the last entry, which is never folded; a list of one or none folds nothing.
    for (std::size_t i = 0; i + 1 < openedByHand.size(); ++i)
    {
        // Measured anew each round with the earlier folds in place, so folding ends as soon as
        // TRACKER has enough.
        const auto out = compute (in);
        if (out.empty || out.tracker.folded || out.tracker.animating || out.tracker.contentHeight >= leastTrackerContent)
            break;

        auto& fold = foldOf (openedByHand[i]);
        if (fold.folded)
            continue;
        // Entered as already folded, not moving, so that the next round counts the freed room at
        // once: an open transport of 54 gives back 34.
        fold = { true, false, fold.contentHeight, foldedHeight };
        folds.push_back (openedByHand[i]);
    }
    return folds;
}

EditorLayout::Output EditorLayout::compute (const Input& in, int splitAreaTop, int splitAreaHeight)
{
    // The default output has empty set, which tells the caller that there is nothing to apply.
    if (in.width < 1 || in.height < 1)
        return {};
    return layoutOnce (in, splitAreaTop, splitAreaHeight);
}
} // namespace quornote
