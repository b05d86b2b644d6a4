// A window of a bench's own for the editor: what its components ask to repaint is gathered and
// painted into an image laid out as a real window's when the bench's frame comes, as a display
// would ask for it. Needs the framework's GUI initialised (under an X display, as the GUI tests run).
#pragma once

#include "platform/desktop/WindowPixels.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <ctime>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace bench
{

/** The processor time the calling thread has taken, in seconds: the work of the message thread
    whatever else the machine is busy with. */
inline double threadSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
}

/** A window that is no window: it gathers what the components ask to repaint and paints it into an
    image when the bench's frame comes. */
class ImagePeer : public juce::ComponentPeer
{
public:
    ImagePeer (juce::Component& c, int flags) : juce::ComponentPeer (c, flags) {}

    juce::Image image;
    juce::RectangleList<int> pending;

    /** Paints what was asked for since the last frame; the number of pixels painted. */
    std::int64_t paintFrame()
    {
        if (pending.isEmpty())
            return 0;
        const auto size = getComponent().getLocalBounds();
        if (image.getBounds() != size)
            image = platform::windowPixels::makeOpaque (size.getWidth(), size.getHeight());   // as a real window's

        std::int64_t pixels = 0;
        for (const auto& r : pending)
            pixels += (std::int64_t) r.getWidth() * r.getHeight();

        juce::LowLevelGraphicsSoftwareRenderer context (image, {}, pending);
        pending.clear();
        handlePaint (context);
        return pixels;
    }

    void* getNativeHandle() const override                                 { return nullptr; }
    void setVisible (bool) override                                        {}
    void setTitle (const juce::String&) override                           {}
    void setBounds (const juce::Rectangle<int>& b, bool) override          { bounds = b; }
    juce::Rectangle<int> getBounds() const override                        { return bounds; }
    using juce::ComponentPeer::localToGlobal;
    using juce::ComponentPeer::globalToLocal;
    juce::Point<float> localToGlobal (juce::Point<float> p) override        { return p + bounds.getPosition().toFloat(); }
    juce::Point<float> globalToLocal (juce::Point<float> p) override        { return p - bounds.getPosition().toFloat(); }
    void setMinimised (bool) override                                      {}
    bool isMinimised() const override                                      { return false; }
    void setFullScreen (bool) override                                     {}
    bool isFullScreen() const override                                     { return false; }
    void setIcon (const juce::Image&) override                             {}
    bool contains (juce::Point<int> p, bool) const override                { return bounds.withZeroOrigin().contains (p); }
    OptionalBorderSize getFrameSizeIfPresent() const override              { return {}; }
    juce::BorderSize<int> getFrameSize() const override                    { return {}; }
    bool setAlwaysOnTop (bool) override                                    { return false; }
    void toFront (bool) override                                           {}
    void toBehind (juce::ComponentPeer*) override                          {}
    bool isFocused() const override                                        { return true; }
    void grabFocus() override                                              {}
    void repaint (const juce::Rectangle<int>& area) override               { pending.add (area.getIntersection (bounds.withZeroOrigin())); }
    void performAnyPendingRepaintsNow() override                           { paintFrame(); }
    void setAlpha (float) override                                         {}
    juce::StringArray getAvailableRenderingEngines() override              { return { "Software Renderer" }; }
    void textInputRequired (juce::Point<int>, juce::TextInputTarget&) override {}

private:
    juce::Rectangle<int> bounds;
};

/** The window: holds what a bench shows (the editor) and puts it on the bench's peer. */
class Window : public juce::Component
{
public:
    /** Puts `content` over the whole window and the window on the desktop, and paints the opening
        frame once the messages that showing it posted are handled. */
    void open (juce::Component& content)
    {
        addAndMakeVisible (content);
        content.setBounds (getLocalBounds());
        addToDesktop (0);
        setVisible (true);
        for (int i = 0; i < 200 && juce::dispatchNextMessageOnSystemQueue (true); ++i) {}
        peer->paintFrame();
    }

    juce::ComponentPeer* createNewPeer (int styleFlags, void*) override
    {
        peer = new ImagePeer (*this, styleFlags);
        return peer;
    }

    ImagePeer* peer = nullptr;
};

} // namespace bench
