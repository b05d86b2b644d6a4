// A plain framework look and feel whose popup-menu font grows with a scale: the choice menus of
// the settings page use it. Owned by each choice control.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quornote
{
class ScaledPopupLnf : public juce::LookAndFeel_V4
{
public:
    ScaledPopupLnf() = default;
    ~ScaledPopupLnf() override = default;

    /** 16 x menuScale, the scale limited to 1..1.5. */
    juce::Font getPopupMenuFont() override;

    float menuScale = 1.0f;
};
} // namespace quornote
