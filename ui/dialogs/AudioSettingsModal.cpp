/*
 * Shows the framework's device selector in a centred card and keeps the line under the title in
 * step with the device manager. The constructor builds the selector and subscribes to the manager;
 * a change message only repaints, and paint asks the manager afresh, so no device status is stored
 * here. computeLayout is the single source of geometry for placing the children, painting the card
 * and telling the scaffold where the card is. The Close button and the scaffold both use close()
 * to end the dialog.
 */
#include "AudioSettingsModal.h"
#include "DialogCard.h"

#include "ui/look/ColourTheme.h"
#include "ui/look/FocusCycle.h"
#include "ui/look/QuorModalShell.h"

namespace quornote
{
AudioSettingsModal::AudioSettingsModal (juce::AudioDeviceManager& deviceManager, juce::Colour accentColour,
                                        const FontSet& fontsToUse)
    : devices (deviceManager),
      accent (accentColour),
      fonts (fontsToUse)
{
    closeButton.setButtonText ("Close");
    setWantsKeyboardFocus (true);

    // No inputs, up to a stereo output pair, the MIDI input list, no MIDI output, channels as
    // stereo pairs and the advanced options shown at once.
    selector = std::make_unique<juce::AudioDeviceSelectorComponent> (deviceManager, 0, 0, 0, 2, true, false, true, false);
    addAndMakeVisible (*selector);

    // A click on Close leaves the keyboard focus where it was instead of moving it to the button.
    closeButton.setMouseClickGrabsKeyboardFocus (false);
    closeButton.onClick = [this] { close(); };
    addAndMakeVisible (closeButton);
    devices.addChangeListener (this);
}

AudioSettingsModal::~AudioSettingsModal()
{
    // The manager is only referenced and keeps a plain pointer to its listener, so a change
    // message after destruction would reach a dead object without this.
    devices.removeChangeListener (this);
}

juce::String AudioSettingsModal::describeOutputNotOpen (juce::AudioDeviceManager& manager)
{
    const auto chosen = manager.getAudioDeviceSetup().outputDeviceName;
    // The set-up can go on naming an output while no device is open, so both are needed: a name,
    // and no current device.
    if (manager.getCurrentAudioDevice() != nullptr || chosen.isEmpty())
        return {};
    const auto* type = manager.getCurrentDeviceTypeObject();
    // The argument false asks for output names. A missing device type is reported like a missing
    // output, since neither leaves anything to reopen.
    if (type == nullptr || ! type->getDeviceNames (false).contains (chosen))
        return "The output \"" + chosen + "\" is gone: choose another.";
    return "The output \"" + chosen + "\" is not open: choose it again, or press Test.";
}

void AudioSettingsModal::close()
{
    closeModalOnce (*this, closed, onClose);
}

AudioSettingsModal::Layout AudioSettingsModal::computeLayout (int w, int h)
{
    Layout l;
    // At 800 x 700 the card is 560 x 600 at (120, 50). The outer jmax gives 0 instead of a
    // negative size in a tiny window.
    const int cw = juce::jmax (0, juce::jmin (w - 32, 560));
    const int ch = juce::jmax (0, juce::jmin (h - 32, 600));
    l.card = { w / 2 - cw / 2, h / 2 - ch / 2, cw, ch };

    // 76 is the card's 32 plus 22 of padding on both sides, so 560 gives 516.
    const int iw = juce::jmax (0, juce::jmin (w - 76, 516));
    const int ih = juce::jmax (0, juce::jmin (h - 76, 556));
    l.inner = { l.card.getX() + 22, l.card.getY() + 22, iw, ih };

    const int header = juce::jmin (ih, 54);
    const int rest = ih - header;
    const int bw = juce::jmin (iw, 110), bh = juce::jmin (rest, 30);
    l.closeButton = { l.inner.getX() + iw - bw, l.inner.getY() + header + rest - bh, bw, bh };
    // At 800 x 700 the selector runs from y 126 to 586, 12 above the button at 598. The gap
    // shrinks first to whatever height is left, so the result can't go negative.
    l.selector = { l.inner.getX(), l.inner.getY() + header, iw, rest - bh - juce::jmin (rest - bh, 12) };
    return l;
}

void AudioSettingsModal::resized()
{
    const auto l = computeLayout (getWidth(), getHeight());
    closeButton.setBounds (l.closeButton);
    // The selector then fits its own height to what it shows; its top, left and width stay.
    selector->setBounds (l.selector);
}

void AudioSettingsModal::paint (juce::Graphics& g)
{
    const auto l = computeLayout (getWidth(), getHeight());
    paintBackdropAndCard (g, *this, l.card, accent);

    const auto& inner = l.inner;
    const int headerBox = juce::jmin (inner.getHeight(), 46);
    const int titleHeight = juce::jmin (headerBox, 27);

    g.setColour (findColour (QuorColourId::text));
    g.setFont (makeDialogTitleFont (fonts));
    g.drawText ("Audio settings", juce::Rectangle<int> (inner.getX(), inner.getY(), inner.getWidth(), titleHeight),
                juce::Justification::bottomLeft, false);

    auto descriptionFont = makeTabularFont (fonts.regular, 12.0f);
    descriptionFont.setHeight (11.5f);
    g.setFont (descriptionFont);
    const juce::Rectangle<int> description (inner.getX(), inner.getY() + titleHeight, inner.getWidth(), headerBox - titleHeight);
    // An output that stopped is said where the musician looks first; the list marks it too.
    if (const auto notOpen = describeOutputNotOpen (devices); notOpen.isNotEmpty())
    {
        g.setColour (findColour (QuorColourId::bad));
        // Device names can be long, so the text may be squeezed to 80% width to stay on its one
        // line.
        g.drawFittedText (notOpen, description, juce::Justification::topLeft, 1, 0.8f);
        return;
    }
    g.setColour (findColour (QuorColourId::textDim));
    g.drawText ("Pick your audio device, sample rate, buffer size and MIDI input.", description,
                juce::Justification::topLeft, false);
}

void AudioSettingsModal::mouseDown (const juce::MouseEvent& e)
{
    scaffold.closeOnPressOutside (e);
}

bool AudioSettingsModal::keyPressed (const juce::KeyPress& key)
{
    return scaffold.keyPressed (key);
}

void AudioSettingsModal::parentHierarchyChanged()
{
    repaint();
}

void AudioSettingsModal::parentSizeChanged()
{
    scaffold.parentSizeChanged();
}
} // namespace quornote
