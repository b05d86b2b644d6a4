// The strip above the grid's rows: one header per track with its buttons, the lane numbers, the
// column labels, the ghost of a dragged header and the add-track button. It lies over the grid as
// its child and paints what the grid describes; the pointer it takes goes to the grid, which keeps
// every state and decides what a press does. It keeps nothing itself: the flashes fade by the time
// the grid reads when it describes the strip.
#pragma once

#include "ui/look/PartlyPaintedOverlay.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>
#include <vector>

class TrackHeaderBar : public juce::Component,
                       public juce::TooltipClient,
                       public quornote::PartlyPaintedOverlay
{
public:
    /** What the header of one painted track shows. */
    struct Header
    {
        int x = 0;                 // the track's left edge
        int width = 0;             // the track's width, lane gap included
        int laneUnit = 0;
        int lanes = 1;             // lanes shown
        int foldState = 0;         // 0 Full, 1 Effects folded, 2 Folded
        juce::String name;         // as shown: an unnamed track reads "Track " and its number
        juce::Colour colour;
        bool muted = false, soloed = false;
        juce::Rectangle<int> removeLane, addLane, fold, mute, solo;
        bool addLaneEnabled = false;
        bool hiddenLanes = false;
        bool removeLaneHovered = false, addLaneHovered = false;
        float activity = -1.0f;    // opacity of the activity light, below 0 when it is out
        float flash = -1.0f;       // what is left of a header flash, 1 down to 0; below 0 when none
        int cursorLane = -1;       // the lane whose label of the cursor's sub-column is lit
        std::vector<int> laneX;    // left edge of each lane shown
    };

    /** The header of a track being dragged, drawn under the pointer. */
    struct Ghost
    {
        int x = 0, width = 0;
        juce::Colour colour;
        juce::String name;
    };

    /** Everything the strip shows at a moment. */
    struct Strip
    {
        int width = 0;
        int laneStripHeight = 0;   // 0, or the height of the lane-number strip when it is shown
        bool allFolded = false;
        bool scrollLeft = false, scrollRight = false;
        int cursorLabel = 0;       // the column label of the cursor's sub-column
        std::vector<Header> headers;
        std::optional<Ghost> ghost;
        juce::Rectangle<int> addTrack;
        bool addTrackHovered = false;
        juce::Colour surface, outline, text, dim, accent;
        juce::Font font, laneFont, labelFont;
    };

    //============================================================================== Geometry of the strip
    static constexpr int gutterWidth = 44;
    static constexpr int headerHeight = 20;
    static constexpr int activityLightHeight = 2;
    static constexpr int laneStripHeight = 11;
    static constexpr int columnLabelHeight = 12;
    static constexpr int laneGap = 10;
    /** The most the strip reaches down: headers, lane numbers and column labels. */
    static constexpr int tallestStrip = headerHeight + laneStripHeight + columnLabelHeight;

    TrackHeaderBar();

    /** Paints the strip; draws only where the graphics' clip reaches. */
    static void paintStrip (juce::Graphics&, const Strip&);

    //============================================================================== Filled by the grid
    /** What the strip shows now; nothing while the grid shows no pattern. */
    std::function<std::optional<Strip>()> describe;
    /** How far down the strip reaches now: below it the grid's rows show and take the pointer. */
    std::function<int()> stripHeight;
    /** The pointer over the strip, in the bar's coordinates: each event as the bar heard it. */
    std::function<void (const juce::MouseEvent&)> onMove, onExit, onPress, onDrag, onRelease, onDoubleClick;
    /** What the strip says of the place under the pointer, and the pointer's shape there. */
    std::function<juce::String()> tooltip;
    std::function<juce::MouseCursor()> pointer;

    //============================================================================== Component
    void paint (juce::Graphics&) override;
    bool hitTest (int x, int y) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    juce::MouseCursor getMouseCursor() override;
    juce::String getTooltip() override;
    juce::Rectangle<int> getPaintedArea() const override;

private:
    int getStripHeight() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrackHeaderBar)
};
