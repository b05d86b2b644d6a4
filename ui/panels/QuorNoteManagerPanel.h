// The dock's content: the instrument list above the inspector, whose fold between a 36 px strip
// and its full height it animates. Owned by QuorNoteEditor; holds neither of its two children.
#pragma once

#include "ui/look/SharedTick.h"
#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>

namespace quornote
{
class QuorNoteManagerPanel : public juce::Component,
                             private quornote::TickTimer
{
public:
    static constexpr int foldedHeight = 36;
    static constexpr int maxInspectorHeight = 521;
    static constexpr int gap = 8;
    /** The list keeps three rows while the inspector is open: on a short window it is the
        inspector that gives way. */
    static constexpr int minimumListHeight = 72;
    static constexpr double animationMs = 180.0;

    QuorNoteManagerPanel();
    ~QuorNoteManagerPanel() override;

    void setList (juce::Component*);
    void setInspector (juce::Component*);

    /** Folds or unfolds the inspector; tells onCollapsedChanged every time it acts, also when
        the state stays and only a running animation is turned round. */
    void setCollapsed (bool shouldCollapse, bool animate);

    /** The inspector height the panel asks for now (the animated one while animating). */
    double shownInspectorHeight() const noexcept;

    void resized() override;
    void timerCallback() override;

    std::function<void (bool)> onCollapsedChanged;

    juce::Component* list = nullptr;
    juce::Component* inspector = nullptr;
    bool collapsed = false;
    bool animating = false;
    double animFrom = 0.0, animTo = 0.0, animCurrent = 0.0;
    double animStart = 0.0;

    /** Milliseconds of the animation clock; tests put their own clock here. */
    std::function<double()> now = [] { return juce::Time::getMillisecondCounterHiRes(); };

private:
    double restingHeight (bool folded) const noexcept;
    void replaceChild (juce::Component*& slot, juce::Component* c);

    JUCE_DECLARE_NON_COPYABLE (QuorNoteManagerPanel)
};
} // namespace quornote
