// What stays usable of the transport while TRANSPORT is folded to its header: the play button,
// and an invisible layer that makes the header's tempo text draggable, scrollable and typeable
// and its loop label clickable. The editor paints the readout and places both. Owned by QuorNoteEditor.
#pragma once

#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>

namespace quornote
{
class QuorNoteFoldedPlay : public juce::Component,
                           public juce::SettableTooltipClient
{
public:
    QuorNoteFoldedPlay();

    bool playing = false;
    std::function<void()> onClick;
    std::function<void()> onMouseUp;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    juce::MouseCursor getMouseCursor() override;
    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE (QuorNoteFoldedPlay)
};

class QuorNoteFoldedControls : public juce::Component,
                               public juce::TooltipClient
{
public:
    QuorNoteFoldedControls();

    std::function<void (double)> onTempoCommit;
    std::function<void (double)> onTempoPreview;
    std::function<void()> onLoopClicked;
    std::function<void()> onInteractionEnd;

    juce::Rectangle<int> tempoArea, loopArea;
    double tempo = 120.0;
    bool tempoEditable = false;

    bool dragging = false;
    bool moved = false;
    int dragStartY = 0;
    double dragStartTempo = 120.0;
    bool typing = false;

    juce::TextEditor tempoEditor;

    /** Reads and hides the typed tempo; a positive number is clamped to 20..999 and committed. */
    void commitTypedTempo();

    /** The tooltip for a point of the layer; empty outside the two zones. */
    juce::String tooltipAt (juce::Point<int>) const;
    juce::String getTooltip() override;

    /** Only the two hot zones belong to the layer; clicks elsewhere reach the header below. */
    bool hitTest (int x, int y) override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    juce::MouseCursor getMouseCursor() override;

private:
    JUCE_DECLARE_NON_COPYABLE (QuorNoteFoldedControls)
};
} // namespace quornote
