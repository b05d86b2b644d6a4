// The editor's frame as a function of its size, the user zoom, the folds and the split: where the
// chrome bar, the four fold panels, the dock, the split handle and the overlays go. The editor's
// resized() applies it; what each panel lays out inside its card stays with the editor.
#pragma once

#include <juce_graphics/juce_graphics.h>
#include <vector>

namespace quornote
{
struct EditorLayout
{
    /** RHYTHM's content height with the rhythm generator (EUCLID) in it. */
    static constexpr int generatorContentHeight = 90;

    /** What a fold panel holds that its height follows: the height it is given takes effect at
        once only while it is neither folded nor moving. */
    struct Fold
    {
        bool folded = false;
        bool animating = false;
        int contentHeight = 0;
        int currentHeight = 20;

        /** The panel after it was given a content height (FoldablePanel::setContentHeight). */
        Fold withContentHeight (int height) const;
    };

    struct Input
    {
        int width = 0, height = 0;     // physical pixels
        float zoom = 1.0f;             // the user zoom, 0.5 to 2
        float splitRatio = 0.35f;

        bool dockCollapsedSetting = false;
        bool dockCollapsed = false, dockAutoCollapsed = false, dockAnimating = false;
        int dockAnimatedWidth = 0, dockExpandedWidth = 280;

        Fold transport, samples, rhythm, tracker;
        bool samplerMode = false;      // SAMPLES' toggle: the sampler view takes SAMPLES
        bool stepsMode = false;        // RHYTHM's toggle: the steps panel shares the split with TRACKER

        /** The height TRACKER needs for the fewest grid rows it keeps (0: no such need). Open
            SAMPLES shows its tabs without the waveform where the waveform would leave TRACKER less. */
        int trackerLeast = 0;
    };

    struct Output
    {
        bool empty = true;             // a zero-sized editor lays out nothing
        juce::Rectangle<int> content;  // logical pixels, scaled by the zoom; the help panel and status line too

        bool dockVisible = false, dockAutoCollapsed = false;
        juce::Rectangle<int> dock;     // only while dockVisible
        int mainWidth = 0;

        juce::Rectangle<int> toast, loadPill, chromeBar;

        Fold transport, samples, rhythm, tracker;   // as the layout leaves them
        bool samplesVisible = true;
        juce::Rectangle<int> transportBounds, samplesBounds, rhythmBounds, trackerBounds;

        int rhythmContentHeight = generatorContentHeight;
        int splitAreaTop = 0, splitAreaHeight = 0;   // written in steps mode only
        bool splitHandleVisible = false;
        juce::Rectangle<int> splitHandle;

        // Physical pixels.
        juce::Rectangle<int> welcomeCard { 0, 0, 640, 536 };
        float welcomeScale = 1.0f;
        juce::Point<int> welcomeOffset;
        juce::Rectangle<int> keyboardCatcher, keyboard;
    };

    /** The panels above the grid. */
    enum class Panel { transport, samples, rhythm };

    /** The panels the user opened at this size (`openedByHand`, the earliest first) that fold so
        that TRACKER keeps `leastTrackerContent` pixels of content beside the rest: the earliest
        first, never the one opened last, which the user has just asked for. In a window too
        small for them all, the panel opened last folds the ones opened before it, as far as
        the grid needs; a folded grid needs none. Returned in the order they fold. */
    static std::vector<Panel> foldsBesideOpenedPanels (const Input&, const std::vector<Panel>& openedByHand,
                                                       int leastTrackerContent);

    /** One pass. SAMPLES' height feeds the split area above it: when the pass changed that height,
        the editor runs another over the folds as this one left them. The split area is only
        measured in steps mode; outside it `splitAreaTop` and `splitAreaHeight` are kept. */
    static Output compute (const Input&, int splitAreaTop = 0, int splitAreaHeight = 0);
};
} // namespace quornote
