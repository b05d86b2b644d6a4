#include "GalleryWidgets.h"

std::unique_ptr<juce::Component> makeWidgetSheet (int, const quornote::FontSet&)
{
    return nullptr;
}
