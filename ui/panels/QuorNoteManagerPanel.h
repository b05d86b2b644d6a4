// The dock's content: the instrument list above the inspector, whose fold it animates. Stand-in
// until the manager panel lands. Owned by QuorNoteEditor.
#pragma once

#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>

namespace quornote
{
class QuorNoteManagerPanel : public juce::Component
{
public:
    QuorNoteManagerPanel()
    {
        setWantsKeyboardFocus (false);
        setMouseClickGrabsKeyboardFocus (false);
    }

    std::function<void (bool)> onCollapsedChanged;

    juce::Component* list = nullptr;
    juce::Component* inspector = nullptr;
    bool collapsed = false;

    void setList (juce::Component* c)       { replaceChild (list, c); }
    void setInspector (juce::Component* c)  { replaceChild (inspector, c); }

    void setCollapsed (bool shouldCollapse, bool /*animate*/)
    {
        collapsed = shouldCollapse;
        resized();
        if (onCollapsedChanged)
            onCollapsedChanged (collapsed);
    }

    void resized() override
    {
        auto area = getLocalBounds();
        const int inspectorHeight = collapsed ? juce::jmin (36, area.getHeight())
                                              : juce::jmin (area.getHeight(), 521, area.getHeight() / 2);
        if (inspector != nullptr)
            inspector->setBounds (area.removeFromBottom (inspectorHeight));
        if (list != nullptr)
            list->setBounds (area);
    }

private:
    void replaceChild (juce::Component*& slot, juce::Component* c)
    {
        if (c == slot)
            return;
        if (slot != nullptr)
            removeChildComponent (slot);
        slot = c;
        if (slot != nullptr)
            addAndMakeVisible (slot);
        resized();
    }

    JUCE_DECLARE_NON_COPYABLE (QuorNoteManagerPanel)
};
} // namespace quornote
