// Pictures kept in the window's own pixels. A window that is not see-through is drawn in the
// display's layout - on a 24-bit X display with shared memory, three bytes of colour in each
// four-byte pixel - and a picture kept in the same layout is copied onto it row by row rather than
// converted pixel by pixel. Elsewhere it is an ordinary opaque image.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace platform::windowPixels
{
/** An opaque image of `width` x `height` laid out as an opaque window's image is here. Its pixels
    are left as the memory held them: whoever makes it paints all of them before they are shown. */
juce::Image makeOpaque (int width, int height);
} // namespace platform::windowPixels
