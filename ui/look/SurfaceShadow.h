// The soft drop shadow under a floating surface of the editor, 12 px larger than the surface on
// every side; computed on resize only. The editor owns two (rounded and square).
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quornote
{
class SurfaceShadow : public juce::Component
{
public:
    explicit SurfaceShadow (float cornerRadius);

    void resized() override;
    void paint (juce::Graphics&) override;

    bool hasImage() const noexcept  { return shadowImage.isValid(); }

private:
    juce::Image shadowImage;
    float cornerRadius;
};
} // namespace quornote
