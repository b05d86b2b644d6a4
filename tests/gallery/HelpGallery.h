// The help and settings pictures of the gallery: one component per picture, painted by the
// gallery's main in every colour theme.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>
#include <vector>

#include "GalleryRegistry.h"
#include "ui/look/FontSet.h"

std::vector<GalleryPicture> makeHelpPictures (int themeIndex, const quornote::FontSet& fonts);
