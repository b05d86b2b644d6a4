// The gallery's pictures register themselves here, one file per panel: a name and a function
// that builds the pictures for one colour theme. The gallery's main paints every registered
// function in every theme into "<picture>-<theme>.png".
#pragma once

#include "model/Song.h"
#include "ui/look/FontSet.h"

#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>
#include <vector>

/** What a picture function is given: the theme, the shared fonts and a small real song. */
struct GalleryContext
{
    int themeIndex = 0;
    juce::String themeName;          // lower case, as in the file names
    quornote::FontSet fonts;
    juce::File module;               // the real module the song was imported from
    core::Song song;                 // that module as a song (the default song when it is missing)
};

/** One picture: a component sized as it should be painted, and whatever it reads. */
struct GalleryPicture
{
    juce::String name;
    std::shared_ptr<void> keepAlive;                 // what the component reads, outliving it
    std::shared_ptr<juce::Component> component;
};

using GalleryPictureMaker = std::function<std::vector<GalleryPicture> (const GalleryContext&)>;

/** A static instance of this in a gallery file adds its pictures to the gallery. */
struct GalleryRegistrar
{
    GalleryRegistrar (const char* name, GalleryPictureMaker maker);
};

/** A picture of one component that owns what it shows. */
template <typename ComponentType>
GalleryPicture makeGalleryPicture (const juce::String& name, std::unique_ptr<ComponentType> component)
{
    return { name, nullptr, std::shared_ptr<juce::Component> (std::move (component)) };
}
