// The sampler sheet of the gallery: waveform editor, waveform well and keymap strip in one theme.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

#include "ui/look/FontSet.h"

std::unique_ptr<juce::Component> makeSamplerSheet (int themeIndex, const quornote::FontSet& fonts, const juce::File& module);
