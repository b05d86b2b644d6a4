/*
 * Stacks a list above an inspector and animates the inspector's height as it folds. setCollapsed
 * fixes the start and target heights and starts the timer; each tick moves animCurrent and calls
 * resized, the one place that positions both children. resized reads the height through
 * shownInspectorHeight, so it works the same at rest and in motion. Both children are borrowed
 * pointers, and either may be null.
 */
#include "QuorNoteManagerPanel.h"

#include <cmath>

namespace quornote
{
QuorNoteManagerPanel::QuorNoteManagerPanel()
{
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
}

QuorNoteManagerPanel::~QuorNoteManagerPanel()
{
    stopTimer();
}

void QuorNoteManagerPanel::setList (juce::Component* c)       { replaceChild (list, c); }
void QuorNoteManagerPanel::setInspector (juce::Component* c)  { replaceChild (inspector, c); }

// Works on the member itself through the reference; null empties the slot. The old child is
// detached, not deleted.
void QuorNoteManagerPanel::replaceChild (juce::Component*& slot, juce::Component* c)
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

double QuorNoteManagerPanel::restingHeight (bool folded) const noexcept
{
    return folded ? (double) foldedHeight
                  : (double) juce::jmin (juce::jmax (getHeight(), foldedHeight), maxInspectorHeight);
}

double QuorNoteManagerPanel::shownInspectorHeight() const noexcept
{
    return animating ? animCurrent : restingHeight (collapsed);
}

void QuorNoteManagerPanel::setCollapsed (bool shouldCollapse, bool animate)
{
    // A fold turned round mid-animation starts from the height shown, so the inspector never jumps.
    const double from = shownInspectorHeight();
    if (shouldCollapse == collapsed && ! animating)
        return;

    collapsed = shouldCollapse;
    const double target = restingHeight (collapsed);

    if (onCollapsedChanged)
        onCollapsedChanged (collapsed);

    if (animate && std::abs (target - from) > 0.5)
    {
        animFrom = from;
        animTo = target;
        animCurrent = from;
        animating = true;
        animStart = now();
        startTimer (16);
    }
    else
    {
        animating = false;
        stopTimer();
        resized();
        repaint();
    }
}

void QuorNoteManagerPanel::timerCallback()
{
    // The curve is a cubic ease-out: a fold from 400 to 36 has done 87.5 % of its way after 90 ms
    // and stands at 81.5.
    const double t = juce::jlimit (0.0, 1.0, (now() - animStart) / animationMs);
    const double eased = 1.0 - std::pow (1.0 - t, 3.0);
    animCurrent = animFrom + (animTo - animFrom) * eased;
    resized();
    repaint();

    if (t >= 1.0)
    {
        // With animating cleared, the last layout takes the resting height for the panel's present
        // size, which may have changed since the start.
        animCurrent = animTo;
        animating = false;
        stopTimer();
        resized();
    }
}

void QuorNoteManagerPanel::resized()
{
    const int w = getWidth(), h = getHeight();
    if (inspector == nullptr)
    {
        if (list != nullptr)
            list->setBounds (0, 0, w, h);
        return;
    }

    inspector->setVisible (true);
    // Keeps the list its 72 pixels: a panel 300 high gives the inspector 220. Below 116 the 36 of
    // the strip win and the list shrinks.
    const int room = juce::jmax (foldedHeight, h - gap - minimumListHeight);
    const int inspectorHeight = juce::jmin (h, juce::jmin (room, (int) std::lround (shownInspectorHeight())));
    inspector->setBounds (0, h - inspectorHeight, w, inspectorHeight);

    const int rest = h - inspectorHeight;
    const int gapTaken = rest > 0 ? juce::jmin (rest, gap) : 0;
    if (list != nullptr)
        list->setBounds (0, 0, w, rest - gapTaken);
}
} // namespace quornote
