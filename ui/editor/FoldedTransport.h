// The play button and the tempo and loop hot zones that lie over the folded TRANSPORT header.
// Stand-ins until the folded transport lands: fields and callbacks the editor wires and lays
// out. Owned by QuorNoteEditor.
#pragma once

#include "ui/look/PlaceholderPainter.h"

#include <functional>

namespace quornote
{
class QuorNoteFoldedPlay : public juce::Component,
                           public juce::SettableTooltipClient
{
public:
    QuorNoteFoldedPlay() { setMouseClickGrabsKeyboardFocus (false); }

    bool playing = false;
    std::function<void()> onClick;
    std::function<void()> onMouseUp;

    void paint (juce::Graphics& g) override { paintPlaceholder (g, *this, playing ? "[]" : ">"); }

private:
    JUCE_DECLARE_NON_COPYABLE (QuorNoteFoldedPlay)
};

class QuorNoteFoldedControls : public juce::Component
{
public:
    QuorNoteFoldedControls() { setMouseClickGrabsKeyboardFocus (false); }

    std::function<void (double)> onTempoCommit;
    std::function<void (double)> onTempoPreview;
    std::function<void()> onLoopClicked;
    std::function<void()> onInteractionEnd;

    juce::Rectangle<int> tempoArea, loopArea;
    double tempo = 120.0;
    bool tempoEditable = false;

    /** Only the two hot zones belong to the layer; clicks elsewhere reach the header below. */
    bool hitTest (int x, int y) override { return tempoArea.contains (x, y) || loopArea.contains (x, y); }

private:
    JUCE_DECLARE_NON_COPYABLE (QuorNoteFoldedControls)
};
} // namespace quornote
