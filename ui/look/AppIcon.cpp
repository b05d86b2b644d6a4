/*
 * Decodes the icon's embedded PNG bytes into a new image on each call.
 */
#include "AppIcon.h"

#include <QuorBinaryData.h>

namespace quornote
{
juce::Image createApplicationIcon()
{
    return juce::ImageFileFormat::loadFrom (QuorBinaryData::QuorStationIcon_png, (size_t) QuorBinaryData::QuorStationIcon_pngSize);
}
} // namespace quornote
