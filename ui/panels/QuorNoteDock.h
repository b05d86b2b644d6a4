// The instrument dock at the right of the editor: a card titled by the editor that holds one
// content component and collapses to a 22 px tab. Stand-in until the dock lands. Owned by
// QuorNoteEditor.
#pragma once

#include "ui/look/Card.h"
#include "ui/look/PlaceholderPainter.h"

#include <functional>

namespace quornote
{
class QuorNoteDock : public juce::Component
{
public:
    static constexpr int collapsedWidth = 22;

    QuorNoteDock() { setMouseClickGrabsKeyboardFocus (false); }

    std::function<void (bool)> onCollapsedChanged;
    std::function<void (int)> onWidthChanged;
    std::function<void()> onLayoutChanged;
    std::function<void()> onAddClicked;
    std::function<void (juce::Point<int>)> onAddMenu;

    // Read by the editor's layout.
    juce::String title { "PANEL" };
    juce::Component* content = nullptr;
    bool collapsed = false;
    bool autoCollapsed = false;
    int expandedWidth = 280;
    juce::uint32 accentColour = 0xFF5AA9E6;
    bool animating = false;
    int animCurrent = 0;
    FontSet fonts;

    void setFonts (const FontSet& f)          { fonts = f; repaint(); }
    void setTitle (const juce::String& t)     { if (t != title) { title = t; repaint(); } }
    void setExpandedWidth (int width)         { expandedWidth = juce::jlimit (180, 560, width); }
    void setAccentColour (juce::uint32 argb)  { accentColour = argb; if (collapsed) repaint(); }

    void setContent (juce::Component* c)
    {
        if (c == content)
            return;
        if (content != nullptr)
            removeChildComponent (content);
        content = c;
        if (content != nullptr)
            addAndMakeVisible (content);
        resized();
    }

    void setCollapsed (bool shouldCollapse, bool notify, bool /*animate*/)
    {
        collapsed = shouldCollapse;
        resized();
        repaint();
        if (notify && onCollapsedChanged)
            onCollapsedChanged (collapsed);
    }

    void setAutoCollapsed (bool on)
    {
        if (on == autoCollapsed)
            return;
        autoCollapsed = on;
        resized();
        repaint();
    }

    bool isShownExpanded() const              { return ! collapsed && ! autoCollapsed; }

    void paint (juce::Graphics& g) override   { paintPlaceholder (g, *this, isShownExpanded() ? "QuorNoteDock" : "Dock"); }

    void resized() override
    {
        if (content != nullptr)
        {
            content->setVisible (isShownExpanded());
            content->setBounds (getLocalBounds().withTrimmedTop (24).reduced (6, 0));
        }
    }

private:
    JUCE_DECLARE_NON_COPYABLE (QuorNoteDock)
};
} // namespace quornote
