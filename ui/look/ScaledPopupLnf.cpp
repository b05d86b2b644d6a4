/*
 * Sizes popup-menu text from menuScale: 1.25 gives 20, and 2 stops at 24.
 */
#include "ScaledPopupLnf.h"

namespace quornote
{
juce::Font ScaledPopupLnf::getPopupMenuFont()
{
    return juce::Font (16.0f * juce::jlimit (1.0f, 1.5f, menuScale));
}
} // namespace quornote
