/*
 * Looks up the focused component in the container's own traversal order and hands focus to its
 * neighbour there.
 */
#include "FocusCycle.h"

namespace quornote
{
bool cycleKeyboardFocus (juce::Component& container, bool forward)
{
    auto traverser = container.createKeyboardFocusTraverser();
    if (traverser == nullptr)
        return false;

    const auto all = traverser->getAllComponents (&container);
    if (all.empty())
        return false;

    const int n = (int) all.size();
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    const auto it = std::find (all.begin(), all.end(), focused);

    int target;
    if (it == all.end())
        target = forward ? 0 : n - 1;
    else
    {
        const int i = (int) std::distance (all.begin(), it);
        // With three components, forward from 2 gives (2 + 1) % 3 = 0; backward, n is added first
        // because 0 - 1 alone would leave a negative remainder.
        target = forward ? (i + 1) % n : (i - 1 + n) % n;
    }

    all[(size_t) target]->grabKeyboardFocus();
    return true;
}
} // namespace quornote
