// The framework's own X headers are asked for before anything of it is included: the handler is
// set on its display connection.
#if defined(__linux__)
 #define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#endif

#include "platform/desktop/DisplayGone.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace platform
{
#if JUCE_LINUX
juce::String whyNoDisplay()
{
    // The framework falls back to the first display of this machine when none is named; a start
    // over ssh would then open its window on another's screen, or fail there later.
    const auto named = juce::SystemStats::getEnvironmentVariable ("DISPLAY", {});
    if (named.trim().isEmpty())
        return "No display to open a window on (DISPLAY is not set)";
    auto* system = juce::XWindowSystem::getInstance();
    if (system == nullptr || system->getDisplay() == nullptr)
        return "The display " + named + " cannot be opened (no display server answers there)";
    return {};
}

bool endNormallyWhenDisplayGoes()
{
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = system != nullptr ? system->getDisplay() : nullptr;
    if (display == nullptr)
        return false;
    // The framework's handler of a broken connection stops the message loop and returns; the
    // library would then end the process where it stands. Returning instead, every later call on
    // the dead connection fails at once, the loop ends, and the shutdown runs.
    XSetIOErrorExitHandler (display, [] (::Display*, void*) {}, nullptr);
    return true;
}
#else
juce::String whyNoDisplay()
{
    return {};
}

bool endNormallyWhenDisplayGoes()
{
    return false;
}
#endif
} // namespace platform
