// The framework's X headers come first: whether the display takes shared-memory images is asked of
// its own connection.
#if defined(__linux__)
 #define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#endif

#include "platform/desktop/WindowPixels.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstring>

namespace platform::windowPixels
{
namespace
{
/** Opaque pixels at four bytes each: blue, green, red and one unused byte, as the display has them. */
class FourBytePixels : public juce::ImagePixelData
{
public:
    FourBytePixels (int w, int h)
        : juce::ImagePixelData (juce::Image::RGB, w, h), lineStride (4 * juce::jmax (1, w))
    {
        pixels.malloc ((size_t) lineStride * (size_t) juce::jmax (1, h));
    }

    std::unique_ptr<juce::LowLevelGraphicsContext> createLowLevelContext() override
    {
        sendDataChangeMessage();
        return std::make_unique<juce::LowLevelGraphicsSoftwareRenderer> (juce::Image (this));
    }

    void initialiseBitmapData (juce::Image::BitmapData& bitmap, int x, int y, juce::Image::BitmapData::ReadWriteMode mode) override
    {
        const auto offset = (size_t) x * pixelStride + (size_t) y * (size_t) lineStride;
        bitmap.data = pixels + offset;
        bitmap.size = (size_t) height * (size_t) lineStride - offset;
        bitmap.pixelFormat = pixelFormat;
        bitmap.lineStride = lineStride;
        bitmap.pixelStride = pixelStride;

        if (mode != juce::Image::BitmapData::readOnly)
            sendDataChangeMessage();
    }

    juce::ImagePixelData::Ptr clone() override
    {
        auto* copy = new FourBytePixels (width, height);
        std::memcpy (copy->pixels, pixels, (size_t) lineStride * (size_t) juce::jmax (1, height));
        return juce::ImagePixelData::Ptr (copy);
    }

    std::unique_ptr<juce::ImageType> createType() const override { return std::make_unique<juce::SoftwareImageType>(); }

private:
    static constexpr int pixelStride = 4;
    const int lineStride;
    juce::HeapBlock<juce::uint8> pixels;
};

bool windowsUseFourBytePixels()
{
   #if JUCE_LINUX && JUCE_USE_XSHM
    // Shared-memory window images of an opaque window are laid out as the display's (the framework
    // as patched here); without shared memory they are three bytes a pixel, as any opaque image.
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    return system != nullptr && system->getDisplay() != nullptr && system->canUseARGBImages();
   #else
    return false;
   #endif
}
} // namespace

juce::Image makeOpaque (int width, int height)
{
    if (windowsUseFourBytePixels())
        return juce::Image (juce::ImagePixelData::Ptr (new FourBytePixels (width, height)));
    return juce::Image (juce::Image::RGB, width, height, false);
}
} // namespace platform::windowPixels
