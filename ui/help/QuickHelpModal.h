// The quick-help cards: the sampler's gestures and the step grid's views, one topic at a time.
// Stand-in until the cards land: their constructors and close protocol. Owned by the editor's
// slots.
#pragma once

#include "ui/look/FontSet.h"
#include "ui/look/PlaceholderPainter.h"

namespace quornote
{
class SamplerHelpModal : public PlaceholderModal
{
public:
    SamplerHelpModal (int helpContext, int topic, FontSet f)
        : PlaceholderModal ("SamplerHelpModal"), context (helpContext), initialTopic (topic), fonts (std::move (f)) {}

    int context;
    int initialTopic;
    FontSet fonts;
};

class LensLegendModal : public PlaceholderModal
{
public:
    LensLegendModal (int topic, FontSet f)
        : PlaceholderModal ("LensLegendModal"), initialTopic (topic), fonts (std::move (f)) {}

    int initialTopic;
    FontSet fonts;
};
} // namespace quornote
