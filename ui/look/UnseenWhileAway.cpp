#include "UnseenWhileAway.h"

#include "platform/desktop/WindowManager.h"

namespace quornote
{
std::function<bool()> UnseenWhileAway::anotherProgramHasFocus = [] { return platform::anotherProgramHasFocus(); };

// Lies over everything in the modal while it is unseen, so that the press that brings the
// musician back reaches neither the modal's backdrop nor any control on its card. The press gives
// the window the focus all the same: it lets clicks through from then on.
class UnseenWhileAway::Catcher : public juce::Component
{
public:
    Catcher()
    {
        setInterceptsMouseClicks (true, false);
        setWantsKeyboardFocus (false);
    }

    void mouseDown (const juce::MouseEvent&) override
    {
        seen = true;
        setInterceptsMouseClicks (false, false);
    }

    bool seen = false;
};

UnseenWhileAway::UnseenWhileAway (juce::Component& m) : modal (m)
{
    modal.addComponentListener (this);
}

UnseenWhileAway::~UnseenWhileAway()
{
    modal.removeComponentListener (this);
    if (catcher != nullptr)
        modal.removeChildComponent (catcher.get());
}

bool UnseenWhileAway::isUnseen() const noexcept
{
    return catcher != nullptr && ! catcher->seen;
}

void UnseenWhileAway::componentParentHierarchyChanged (juce::Component&)
{
    // Shown is when it is put over the window; asked once, as the musician was away then or not.
    if (decided || modal.getParentComponent() == nullptr)
        return;
    decided = true;
    if (! anotherProgramHasFocus || ! anotherProgramHasFocus())
        return;
    catcher = std::make_unique<Catcher>();
    modal.addAndMakeVisible (*catcher);
    catcher->setBounds (modal.getLocalBounds());
}

void UnseenWhileAway::componentChildrenChanged (juce::Component&)
{
    // A control the modal adds later goes over it otherwise.
    if (isUnseen() && modal.getIndexOfChildComponent (catcher.get()) != modal.getNumChildComponents() - 1)
        catcher->toFront (false);
}

void UnseenWhileAway::componentMovedOrResized (juce::Component&, bool, bool wasResized)
{
    if (wasResized && catcher != nullptr)
        catcher->setBounds (modal.getLocalBounds());
}
} // namespace quornote
