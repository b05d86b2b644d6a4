// The audio settings card of QuorStation: the framework's device selector (output, rate, buffer,
// MIDI inputs) over a dimmed backdrop. Owned by the editor while open; the plug-in never opens it.
#pragma once

#include "ui/look/FontSet.h"
#include "ui/look/ModalScaffold.h"

#include <functional>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

namespace quornote
{
class AudioSettingsModal : public juce::Component,
                           private juce::ChangeListener
{
public:
    AudioSettingsModal (juce::AudioDeviceManager& deviceManager, juce::Colour accent, const FontSet& fonts);
    ~AudioSettingsModal() override;

    /** Called once when the dialog closes; the owner frees it later, never inside this call. */
    std::function<void()> onClose;

    /** Runs once: leaves modal state when topmost, then calls onClose. */
    void close();
    bool isClosed() const noexcept                          { return closed; }

    /** Where the card, its inner area, the Close button and the selector go at a size. */
    struct Layout
    {
        juce::Rectangle<int> card, inner, closeButton, selector;
    };
    static Layout computeLayout (int width, int height);

    /** What the card says under its title in place of its description while the output the
        set-up names is not open (it stopped, or could not be opened); empty while it is open or
        none is chosen. */
    static juce::String describeOutputNotOpen (juce::AudioDeviceManager&);

    juce::AudioDeviceSelectorComponent& getSelector() noexcept  { return *selector; }
    juce::TextButton& getCloseButton() noexcept                 { return closeButton; }

    //==============================================================================
    void mouseDown (const juce::MouseEvent&) override;
    void parentHierarchyChanged() override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;
    void parentSizeChanged() override;
    void inputAttemptWhenModal() override {}

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override { repaint(); }

    juce::AudioDeviceManager& devices;
    juce::Colour accent;
    FontSet fonts;
    std::unique_ptr<juce::AudioDeviceSelectorComponent> selector;
    juce::TextButton closeButton;
    bool closed = false;

    ModalScaffold scaffold { *this, [this] { return computeLayout (getWidth(), getHeight()).card; }, [this] { close(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioSettingsModal)
};
} // namespace quornote
