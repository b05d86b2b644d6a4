#include "QuorTooltipWindow.h"

#include <utility>

namespace quornote
{
QuorTooltipWindow::QuorTooltipWindow (juce::Component& parent, int delay)
    : juce::Component ("tooltip"), delayMs (delay)
{
    setAlwaysOnTop (true);
    setOpaque (true);
    setAccessible (false);
    // The pointer's events go to what is under the tip.
    setInterceptsMouseClicks (false, false);
    parent.addChildComponent (this);
}

QuorTooltipWindow::~QuorTooltipWindow()
{
    stopTimer();
    if (auto* parent = getParentComponent())
        parent->removeChildComponent (this);
}

juce::String QuorTooltipWindow::tipFor (juce::Component& component)
{
    if (juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown() || component.isCurrentlyBlockedByAnotherModalComponent())
        return {};
    if (auto* client = dynamic_cast<juce::TooltipClient*> (&component))
        return client->getTooltip();
    return {};
}

void QuorTooltipWindow::pointerMoved (juce::Component& component, juce::Point<int> screenPosition)
{
    under = &component;
    pointerAt = screenPosition;
    const auto tip = tipFor (component);

    if (isVisible())
    {
        // A tip being read follows the pointer to the next control at once, and goes where none is.
        stopTimer();
        if (tip.isEmpty())
            hideTip();
        else if (tip != tipShowing)
            displayTip (screenPosition, tip);
        return;
    }

    // The pointer that just left a tip for another control's is shown that one without the wait.
    if (tip.isNotEmpty() && tip != lastTip && getSharedTick().clock() - hiddenAt < quickFollowMs)
    {
        stopTimer();
        displayTip (screenPosition, tip);
        return;
    }

    if (tip.isEmpty())
        stopTimer();
    else
        startTimer (delayMs);   // the wait starts again with every move
}

void QuorTooltipWindow::timerCallback()
{
    stopTimer();
    if (auto* component = under.getComponent())
        if (const auto tip = tipFor (*component); tip.isNotEmpty())
            displayTip (pointerAt, tip);
}

void QuorTooltipWindow::dismiss()
{
    stopTimer();
    hideTip();
    hiddenAt = -1.0e12;   // a press or a wheel turn asked for no tip: the next waits for rest
}

void QuorTooltipWindow::displayTip (juce::Point<int> screenPosition, const juce::String& tip)
{
    auto* parent = getParentComponent();
    if (parent == nullptr || tip.isEmpty())
        return;

    // A message being read is never covered: the tip waits until it has gone.
    const auto bounds = getLookAndFeel().getTooltipBounds (tip, parent->getLocalPoint (nullptr, screenPosition), parent->getLocalBounds());
    if (wouldCoverKeptArea (bounds))
    {
        hideTip();
        return;
    }

    if (tip != tipShowing)
    {
        tipShowing = tip;
        repaint();
    }
    setBounds (bounds);
    setVisible (true);
    toFront (false);
}

bool QuorTooltipWindow::wouldCoverKeptArea (juce::Rectangle<int> tipBounds) const
{
    if (! areaToKeepClear)
        return false;
    const auto kept = areaToKeepClear();
    return ! kept.isEmpty() && kept.intersects (tipBounds);
}

void QuorTooltipWindow::areaToKeepClearChanged()
{
    if (isVisible() && wouldCoverKeptArea (getBounds()))
        hideTip();
}

void QuorTooltipWindow::hideTip()
{
    if (! isVisible())
        return;
    lastTip = std::exchange (tipShowing, {});
    setVisible (false);
    hiddenAt = getSharedTick().clock();
}

void QuorTooltipWindow::paint (juce::Graphics& g)
{
    getLookAndFeel().drawTooltip (g, tipShowing, getWidth(), getHeight());
}
} // namespace quornote
