// The zoomable waveform view of the selected sample: selection, loop markers, audition clicks,
// an overview strip, live playheads, the sample-offset marker and its HUD. Owns no sample data:
// it reads through provider callbacks and reports every gesture. The main editor owns two.
#pragma once

#include "ui/look/SharedTick.h"
#include "QuorNoteWaveformWell.h"

#include <array>
#include <cstdint>
#include <functional>

namespace quornote
{
/** The texts of the offset HUD for one hovered frame. */
struct OffsetHudText
{
    juce::String time, frame, primary, secondary, help, hint;
    bool bothReach = true;   // 9xx reaches the frame as well as Oxx
};

/** What the HUD says about frame `frame` of a sample of `numFrames` frames played at `rate`. */
OffsetHudText buildOffsetHudText (std::int64_t frame, std::int64_t numFrames, double rate, bool preferOxx);

class QuorNoteWaveformEditor : public juce::Component,
                               public juce::TooltipClient,
                               public quornote::TickTimer
{
public:
    struct SelectionSample
    {
        bool valid = false;
        std::int32_t start = -1;
        std::int32_t end = -1;
    };

    struct PlayheadSample
    {
        std::int32_t count = 0;
        double rate = 0.0;
        std::int64_t positions[4] { -1, -1, -1, -1 };
        std::uint32_t stamps[4] { 0, 0, 0, 0 };
        std::uint8_t notes[4] { 255, 255, 255, 255 };
    };

    struct MarkerInfo
    {
        bool valid = false;
        std::int32_t frame = -1;
        char letter = '9';
    };

    struct HudInfo
    {
        bool hudEnabled = false;
        double rate = 0.0;
        bool preferOxx = false;
    };

    using SampleSource = QuorNoteWaveformWell::Source;

    /** The live playheads, drawn over the well with the well's frame mapping. */
    class PlayheadOverlay : public juce::Component
    {
    public:
        explicit PlayheadOverlay (QuorNoteWaveformWell& w);
        void setPlayheads (const std::int64_t newPositions[4], const std::uint8_t newNotes[4], int newCount);
        void clearPlayheads();
        void paint (juce::Graphics&) override;

        /** The strip a playhead at `position` repaints; empty when it is not drawn. */
        juce::Rectangle<int> repaintAreaOf (std::int64_t position) const;

        QuorNoteWaveformWell* well;
        std::int64_t positions[4] { -1, -1, -1, -1 };
        std::uint8_t notes[4] { 255, 255, 255, 255 };
        std::int32_t count = 0;

    private:
        void repaintHeads();
    };

    /** Draws the offset marker and the HUD card of its editor, over everything. */
    class HudChipOverlay : public juce::Component
    {
    public:
        explicit HudChipOverlay (QuorNoteWaveformEditor& e);
        void paint (juce::Graphics&) override;

        QuorNoteWaveformEditor* editor;
    };

    QuorNoteWaveformEditor();
    ~QuorNoteWaveformEditor() override;

    //============================================================================== Owner's interface
    void setSampleSource (SampleSource source);
    void setFonts (const FontSet& fonts);
    void setLoopMarkers (int type, int start, int end);
    void setMergeChannels (bool merge);
    void setHudInfoProvider (std::function<HudInfo()> provider);
    void setMarkerInfoProvider (std::function<MarkerInfo()> provider);

    void zoomAround (int x, double newZoom);
    void updateView();
    void zoomToFit();
    void resetView();
    void invalidateWaveform();

    /** The zoom buttons' steps: x 1.2 and / 1.2 about the middle of the wave area, only when the
        clamped zoom differs. */
    void zoomIn();
    void zoomOut();

    void setSelection (bool valid, int start, int end);

    /** The rectangle the waveform is drawn in (the well). */
    juce::Rectangle<int> waveArea() const           { return well.getBounds(); }

    //============================================================================== State read by the owner and tests
    /** 1 shows the whole sample; up to 512. */
    double getZoom() const noexcept                 { return zoom; }
    /** The first frame shown. */
    std::int64_t getViewStart() const noexcept      { return viewStart; }

    //============================================================================== Component, tooltip, timer
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void visibilityChanged() override;
    juce::MouseCursor getMouseCursor() override;
    void paint (juce::Graphics&) override;
    void resized() override;
    juce::String getTooltip() override;
    void timerCallback() override;

    //============================================================================== Callbacks
    std::function<bool (const float*& data, int& frames, int& channels)> getSampleData;
    std::function<PlayheadSample()> getPlayheads;
    std::function<void (int frame, bool pastLoopEnd)> onAuditionFrom;
    std::function<void()> onMouseReleased;
    std::function<void()> onLoopGestureStart;
    std::function<void (bool isStart, int frame)> onLoopMarkerDrag;
    std::function<void (bool isStart, int frame, bool snapToZero)> onLoopMarkerCommit;
    std::function<void (int frame, juce::Point<int> screenPosition)> onContextMenu;
    std::function<void (int start, int end)> onSelectionDrag;
    std::function<void (int start, int end)> onSelectionCommit;
    std::function<void()> onSelectionCleared;
    std::function<SelectionSample()> getSelection;
    std::function<void (int start, int end)> onLoopDrawDrag;
    std::function<void (int start, int end)> onLoopDrawCommit;
    std::function<HudInfo()> getHudInfo;
    std::function<MarkerInfo()> getMarkerInfo;

private:
    friend struct WaveformEditorInternals;

    //============================================================================== The editor's own steps
    void resetZoom()                                { zoomToFit(); }
    void clearSelection();
    /** The millisecond counter the HUD, the marker and the playheads are timed with; the
        program's own unless a test gives it a clock. */
    void setClock (std::function<std::uint32_t()> newClock)   { clock = std::move (newClock); }

    //============================================================================== Geometry
    int getNumFrames() const;
    std::int64_t getVisibleFrames() const;
    int frameAtX (int x) const;
    juce::Rectangle<int> getOverviewBounds() const;     // empty while there is no strip
    juce::Rectangle<int> getOverviewWindow() const;

    //============================================================================== State
    bool isSelectionValid() const noexcept          { return selValid; }
    int getSelectionStart() const noexcept          { return selStart; }
    int getSelectionEnd() const noexcept            { return selEnd; }
    int getLoopType() const noexcept                { return loopType; }
    bool isHudActive() const noexcept               { return hoverActive; }
    float getHudExpansion() const noexcept          { return hudExpand; }
    int getHoverFrame() const noexcept              { return hoverFrame; }
    std::int64_t getMarkerShown() const noexcept    { return markerShown; }
    bool isMarkerVisible() const noexcept           { return markerVisible; }
    float getMarkerAlpha() const noexcept           { return markerAlpha; }
    char getMarkerLetter() const noexcept           { return markerLetter; }
    /** The HUD card as it would be drawn now; empty when no card shows. */
    juce::Rectangle<int> getHudCardBounds() const;
    /** The tooltip for a point of the editor. */
    juce::String getTooltipAt (juce::Point<int> position) const;

    std::function<std::uint32_t()> clock = [] { return juce::Time::getMillisecondCounter(); };

    double zoom = 1.0;
    std::int64_t viewStart = 0;

    QuorNoteWaveformWell well;
    PlayheadOverlay playheads { well };
    HudChipOverlay hud { *this };

    struct SampleView
    {
        const float* data = nullptr;
        int frames = 0;
        int channels = 0;
    };
    SampleView readSample() const;

    double frameToX (double frame) const;
    int hitLoopMarker (int x, int tolerance) const;
    int hitSelectionEdge (int x, int tolerance) const;

    int overviewHeight() const noexcept;
    bool hasOverview() const noexcept;
    bool isInOverview (juce::Point<int> p) const noexcept;
    void layoutChildren();
    int innerWidth() const noexcept;
    int innerHeight() const noexcept;
    int dragFrameAt (const juce::MouseEvent&, std::int64_t anchorFrame, int anchorX) const;
    void panOverviewTo (int px);
    void dragOverviewEdge (int x);
    void pushSelectionToWell();
    void hideHud();
    bool anyDragActive() const noexcept;
    void paintOverview (juce::Graphics&);
    void rebuildOverviewImage (const SampleView&, int width, int height);
    void paintMarker (juce::Graphics&);
    void paintHudCard (juce::Graphics&);
    void syncSelection();
    void stepMarker (std::uint32_t now);
    void stepHudExpansion (std::uint32_t now);
    void stepPlayheads (std::uint32_t now);

    std::uint8_t loopType = 0;
    std::int32_t loopStart = 0, loopEnd = 0;

    bool selValid = false;
    std::int32_t selStart = -1, selEnd = -1;
    std::uint8_t hoveredEdge = 0;

    std::int32_t clickFrame = -1;
    std::int32_t markerDrag = 0;
    bool markerMoved = false;
    std::int64_t markerAnchorFrame = 0;
    std::int32_t markerAnchorX = 0;
    std::uint8_t selDrag = 0;
    std::int32_t selAnchor = 0;
    std::int64_t edgeAnchorFrame = 0;
    std::int32_t edgeAnchorX = 0;
    bool loopDrawing = false;
    std::int64_t loopDrawAnchorFrame = 0;
    std::int32_t loopDrawAnchorX = 0;
    bool altWasDown = false;
    bool overviewDragging = false;
    std::int32_t overviewDragMode = 0;
    std::int32_t overviewGrabX = 0;
    std::uint32_t lastWheelMs = 0;
    bool wheelSeen = false;

    bool hoverActive = false;
    std::int32_t hoverFrame = -1;
    std::int32_t hoverX = -1;
    std::uint32_t hoverSinceMs = 0;
    float hudExpand = 0.0f;

    std::int64_t markerTarget = -1, markerShown = -1, markerFrom = -1;
    std::uint32_t markerAnimStartMs = 0;
    bool markerVisible = false;
    float markerAlpha = 0.0f;
    char markerLetter = '9';

    juce::Image overviewImage;
    std::int32_t overviewWidth = 0;
    const float* overviewData = nullptr;
    std::int32_t overviewFrames = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuorNoteWaveformEditor)
};
} // namespace quornote
