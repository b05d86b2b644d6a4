// The framework's own X headers are asked for before anything of it is included: the copy goes
// through its display connection, so that it reaches the server in order with its painting.
#if defined(__linux__)
 #define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#endif

#include "platform/desktop/DisplayScroll.h"

#include <cstdlib>
#include <vector>

namespace platform::displayScroll
{
#if JUCE_LINUX
namespace
{
::Display* windowDisplay()
{
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    return system != nullptr ? system->getDisplay() : nullptr;
}

::Window windowOf (const juce::ComponentPeer& peer)
{
    return (::Window) (juce::pointer_sized_uint) peer.getNativeHandle();
}
} // namespace

bool canMove (const juce::ComponentPeer& peer)
{
    return windowDisplay() != nullptr && windowOf (peer) != 0;
}

bool moveArea (juce::ComponentPeer& peer, juce::Rectangle<int> area, int dy, juce::RectangleList<int>& notCopied)
{
    auto* display = windowDisplay();
    const auto window = windowOf (peer);
    if (display == nullptr || window == 0 || area.isEmpty() || std::abs (dy) >= area.getHeight())
        return false;
    if (dy == 0)
        return true;

    const juce::XWindowSystemUtilities::ScopedXLock lock;

    // A part of the window hidden by another one has no pixels to copy where the server keeps
    // none: the server then reports the places it could not fill, as graphics exposures.
    XGCValues values {};
    values.graphics_exposures = True;
    auto gc = XCreateGC (display, window, GCGraphicsExposures, &values);
    if (gc == nullptr)
        return false;

    const int height = area.getHeight() - std::abs (dy);
    const int from = dy > 0 ? area.getY() + dy : area.getY();
    XCopyArea (display, window, window, gc, area.getX(), from, (unsigned) area.getWidth(), (unsigned) height, area.getX(),
               from - dy);
    XFreeGC (display, gc);

    // The server's answer to the copy comes back before the frame's painting is sent, so that what
    // it could not copy is painted at the next frame. The events read meanwhile stay queued for the
    // windows (the editor hands them over at its next frame).
    XSync (display, False);
    XEvent event;
    while (XCheckTypedWindowEvent (display, window, GraphicsExpose, &event))
        notCopied.add ({ event.xgraphicsexpose.x, event.xgraphicsexpose.y, event.xgraphicsexpose.width,
                         event.xgraphicsexpose.height });
    while (XCheckTypedWindowEvent (display, window, NoExpose, &event)) {}

    // A part uncovered before the copy whose exposure the framework has not painted yet was copied
    // as the server had it: where it landed is painted again too. The exposures go back to the
    // framework in their order.
    std::vector<XEvent> exposures;
    while (XCheckTypedWindowEvent (display, window, Expose, &event))
        exposures.push_back (event);
    for (auto e = exposures.rbegin(); e != exposures.rend(); ++e)
    {
        const juce::Rectangle<int> exposed (e->xexpose.x, e->xexpose.y, e->xexpose.width, e->xexpose.height);
        notCopied.add (exposed.getIntersection (area).translated (0, -dy).getIntersection (area));
        XPutBackEvent (display, &*e);
    }
    return true;
}
#else
bool canMove (const juce::ComponentPeer&) { return false; }

bool moveArea (juce::ComponentPeer&, juce::Rectangle<int>, int, juce::RectangleList<int>&) { return false; }
#endif
} // namespace platform::displayScroll
