// QuorStation's application icon, compiled into the program; the standalone window shows it.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quornote
{
/** The icon image (256 x 256), or an invalid image when the data cannot be read. */
juce::Image createApplicationIcon();
} // namespace quornote
