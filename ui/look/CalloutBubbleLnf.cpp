/*
 * Paints the bubble as a soft shadow, then the fill, then a mitred outline, reading its three
 * colours at each paint so that a recolouring shows at the next repaint.
 */
#include "CalloutBubbleLnf.h"
#include "ColourTheme.h"

namespace quornote
{
void CalloutBubbleLnf::drawCallOutBoxBackground (juce::CallOutBox&, juce::Graphics& g, const juce::Path& path, juce::Image&)
{
    juce::DropShadow (atAlphaByte (shadowColour, 0x8C), 8, { 0, 2 }).drawForPath (g, path);
    g.setColour (fillColour);
    g.fillPath (path);
    g.setColour (atAlphaByte (outlineColour, 0x8C));
    g.strokePath (path, juce::PathStrokeType (1.4f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

float CalloutBubbleLnf::getCallOutBoxCornerSize (const juce::CallOutBox&)
{
    return 11.0f;
}
} // namespace quornote
