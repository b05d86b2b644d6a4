// The framework's own X headers are asked for before anything of it is included: the copy goes
// through its display connection, so that it reaches the server in order with its painting.
#if defined(__linux__)
 #define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#endif

#include "platform/desktop/DisplayScroll.h"

namespace platform::displayScroll
{
#if JUCE_LINUX
namespace
{
::Window windowOf (const juce::ComponentPeer& peer)
{
    return (::Window) (juce::pointer_sized_uint) peer.getNativeHandle();
}
} // namespace

bool canMove (const juce::ComponentPeer& peer)
{
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    return system != nullptr && system->getDisplay() != nullptr && windowOf (peer) != 0;
}

bool moveArea (juce::ComponentPeer& peer, juce::Rectangle<int> area, int dy)
{
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    return system != nullptr && canMove (peer) && system->moveWindowArea (windowOf (peer), area, dy);
}
#else
bool canMove (const juce::ComponentPeer&) { return false; }

bool moveArea (juce::ComponentPeer&, juce::Rectangle<int>, int) { return false; }
#endif
} // namespace platform::displayScroll
