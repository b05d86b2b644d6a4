// A component laid over others that paints only a part of its bounds, letting what lies beneath
// show through unchanged elsewhere (the editor's status line spans the whole editor for a card in
// its middle). A panel beneath that moves its own pixels on the display asks it where it paints.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quornote
{
class PartlyPaintedOverlay
{
public:
    virtual ~PartlyPaintedOverlay() = default;

    /** Where the component may paint now, in its own coordinates. */
    virtual juce::Rectangle<int> getPaintedArea() const = 0;
};
} // namespace quornote
