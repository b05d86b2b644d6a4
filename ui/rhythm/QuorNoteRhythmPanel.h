// The EUCLID rhythm generator shown in RHYTHM in mode 0. Stand-in until the panel lands: the
// shown state, callbacks and setters the editor uses. Owned by QuorNoteEditor.
#pragma once

#include "core/RhythmState.h"
#include "ui/look/FontSet.h"
#include "ui/look/PlaceholderPainter.h"

#include <functional>

namespace quornote
{
class QuorNoteRhythmPanel : public juce::Component
{
public:
    QuorNoteRhythmPanel()
    {
        setWantsKeyboardFocus (false);
        setMouseClickGrabsKeyboardFocus (false);
    }

    std::function<juce::String()> getTargetLabel;
    std::function<void (const RhythmState&)> onStamp;
    std::function<void()> onInteractionDone;
    std::function<void (const RhythmState& before, const RhythmState& after, juce::String name)> onStateEdited;
    std::function<void()> onOpenLibrary;
    std::function<void()> onPickScale;

    RhythmState state;
    juce::String statusText;
    FontSet fonts;

    void setState (const RhythmState& s)     { state = s; state.sanitise(); statusText = {}; repaint(); }
    void setFonts (const FontSet& f)         { fonts = f; repaint(); }
    void setStatusText (juce::String text)   { statusText = std::move (text); repaint(); }

    void paint (juce::Graphics& g) override { paintPlaceholder (g, *this, "QuorNoteRhythmPanel"); }

private:
    JUCE_DECLARE_NON_COPYABLE (QuorNoteRhythmPanel)
};
} // namespace quornote
