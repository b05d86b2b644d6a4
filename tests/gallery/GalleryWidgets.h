// The widget sheet of the gallery: every reusable widget in one theme.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

#include "ui/look/FontSet.h"

std::unique_ptr<juce::Component> makeWidgetSheet (int themeIndex, const quornote::FontSet& fonts);
