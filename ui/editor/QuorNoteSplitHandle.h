// The thin divider between RHYTHM and TRACKER in steps mode: dragging it sets RHYTHM's share of
// the space, a double-click resets it. Owned by QuorNoteEditor.
#pragma once

#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>

namespace quornote
{
class QuorNoteSplitHandle : public juce::Component
{
public:
    QuorNoteSplitHandle();

    std::function<void (const juce::MouseEvent&)> onDrag;
    std::function<void()> onDoubleClick;

    /** The grip's alpha: 0.95 while the mouse is over it or dragging it, else 0.5. */
    float gripAlpha() const;

    void mouseEnter (const juce::MouseEvent&) override   { repaint(); }
    void mouseExit (const juce::MouseEvent&) override    { repaint(); }
    void mouseDown (const juce::MouseEvent&) override    { repaint(); }
    void mouseUp (const juce::MouseEvent&) override      { repaint(); }
    void mouseDrag (const juce::MouseEvent& e) override  { if (onDrag) onDrag (e); }
    void mouseDoubleClick (const juce::MouseEvent&) override { if (onDoubleClick) onDoubleClick(); }
    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE (QuorNoteSplitHandle)
};
} // namespace quornote
