// The instrument dock at the right of the editor: a card titled by the editor that holds one
// content component, resized by its left edge and collapsed to a 22 px tab, both animated.
// Owned by QuorNoteEditor, which stores its state and lays it out.
#pragma once

#include "ui/look/SharedTick.h"
#include "ui/look/Card.h"

#include <functional>

namespace quornote
{
class QuorNoteDock : public juce::Component
{
public:
    static constexpr int collapsedWidth = 22;
    static constexpr int minWidth = 180, maxWidth = 560;
    static constexpr double animationMs = 200.0;

    /** Steps the width animation on the message thread. */
    class AnimTimer : public quornote::TickTimer
    {
    public:
        explicit AnimTimer (QuorNoteDock& d) : dock (&d) {}
        void timerCallback() override;
        QuorNoteDock* dock;
    };

    QuorNoteDock();
    ~QuorNoteDock() override;

    void setFonts (const FontSet&);
    void setTitle (const juce::String&);
    void setExpandedWidth (int width);
    void setAccentColour (juce::uint32 argb);
    void setContent (juce::Component*);

    /** Collapses to the tab or expands, animated or at once; notify tells onCollapsedChanged. */
    void setCollapsed (bool shouldCollapse, bool notify, bool animate);

    /** Set by the editor's layout when the window is too narrow for the expanded dock. */
    void setAutoCollapsed (bool);

    bool isShownExpanded() const noexcept    { return ! collapsed && ! autoCollapsed; }

    /** The width the dock wants now: animated, the tab's, or the expanded width. */
    int currentWidth() const noexcept;

    //============================================================================== geometry of the current size
    juce::Rectangle<int> cardBounds() const;
    juce::Rectangle<int> resizeEdge() const;
    juce::Rectangle<int> headerBounds() const;
    juce::Rectangle<int> addButtonBounds() const;

    //============================================================================== component
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    juce::MouseCursor getMouseCursor() override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;

    std::function<void (bool)> onCollapsedChanged;
    std::function<void (int)> onWidthChanged;
    std::function<void()> onLayoutChanged;
    std::function<void()> onAddClicked;
    std::function<void (juce::Point<int>)> onAddMenu;

    Card card;
    juce::String title { "PANEL" };
    juce::Component* content = nullptr;
    bool collapsed = false;
    bool autoCollapsed = false;
    int expandedWidth = 280;
    juce::uint32 accentColour = 0xFF5AA9E6;
    bool hoverResize = false, hoverHeader = false, hoverAddButton = false;
    bool dragging = false;
    int dragStartX = 0, dragStartWidth = 0;
    bool animating = false;
    int animFrom = 0, animTo = 0, animCurrent = 0;
    double animStart = 0.0;
    AnimTimer animTimer { *this };
    FontSet fonts;

    /** Milliseconds of the animation clock; tests put their own clock here. */
    std::function<double()> now = [] { return juce::Time::getMillisecondCounterHiRes(); };

private:
    void updateVisibility();
    void stepAnimation();
    void paintTab (juce::Graphics&);

    JUCE_DECLARE_NON_COPYABLE (QuorNoteDock)
};
} // namespace quornote
