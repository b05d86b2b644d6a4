// The searchable library of grooves and rhythm shapes, opened over the editor. Stand-in until
// the picker lands: its constructor, callbacks and close protocol. Owned by the editor's slot.
#pragma once

#include "core/RhythmState.h"
#include "ui/look/FontSet.h"
#include "ui/look/PlaceholderPainter.h"

#include <functional>

namespace quornote
{
class RhythmLibraryPicker : public PlaceholderModal
{
public:
    RhythmLibraryPicker (juce::Colour accentColour, FontSet f, const RhythmState& current,
                         juce::String initialGroup, std::function<void (bool isGroove, int tableIndex)> pickHandler)
        : PlaceholderModal ("RhythmLibraryPicker"), accent (accentColour), fonts (std::move (f)),
          onPick (std::move (pickHandler)), state (current), group (std::move (initialGroup))
    {
    }

    juce::Colour accent;
    FontSet fonts;
    std::function<void (bool, int)> onPick;
    RhythmState state;
    juce::String group;
};
} // namespace quornote
