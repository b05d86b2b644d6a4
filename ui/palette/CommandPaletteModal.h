// The command palette: searches the command catalogue, settings and help, and runs the choice.
// Stand-in until the palette lands: its constructor and close protocol. Owned by the editor's slot.
#pragma once

#include "ui/look/FontSet.h"
#include "ui/look/PlaceholderPainter.h"

namespace quornote
{
class CommandPaletteModal : public PlaceholderModal
{
public:
    CommandPaletteModal (FontSet f, juce::Colour accentColour)
        : PlaceholderModal ("CommandPaletteModal"), fonts (std::move (f)), accent (accentColour) {}

    FontSet fonts;
    juce::Colour accent;
};
} // namespace quornote
