// The effect picker: a list of effects with faders for the value, applied to one cell or step.
// Stand-in until the dialog lands: its constructor and close protocol. Owned by the editor's slot.
#pragma once

#include "ui/look/FontSet.h"
#include "ui/look/PlaceholderPainter.h"
#include "ui/pattern/EffectDescriptor.h"

#include <functional>
#include <vector>

namespace quornote
{
class EffectPickerModal : public PlaceholderModal
{
public:
    EffectPickerModal (std::vector<EffectDescriptor> list, int code, int parameter, juce::Colour accentColour,
                       FontSet f, std::function<void (int, int)> applyHandler)
        : PlaceholderModal ("EffectPickerModal"), descriptors (std::move (list)), currentCode (code),
          currentParam (parameter), accent (accentColour), fonts (std::move (f)), onApply (std::move (applyHandler)) {}

    std::vector<EffectDescriptor> descriptors;
    int currentCode;
    int currentParam;
    juce::Colour accent;
    FontSet fonts;
    std::function<void (int, int)> onApply;
};
} // namespace quornote
