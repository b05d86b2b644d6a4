// The help and settings pictures of the gallery: one component per picture, painted by the
// gallery's main in every colour theme.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>
#include <vector>

#include "ui/look/FontSet.h"

struct GalleryPicture
{
    juce::String name;
    std::shared_ptr<void> keepAlive;                 // what the component reads, outliving it
    std::shared_ptr<juce::Component> component;
};

std::vector<GalleryPicture> makeHelpPictures (int themeIndex, const quornote::FontSet& fonts);
