// The one general-purpose dialog: information box, confirmation, destructive confirmation or
// one-line text prompt on a small centred card. Owned by its opener until it closes.
#pragma once

#include "FontSet.h"
#include "ModalScaffold.h"
#include "QuorModalLayout.h"

#include <functional>
#include <utility>
#include <juce_gui_basics/juce_gui_basics.h>

namespace quornote
{
class QuorModal : public juce::Component
{
public:
    /** An empty cancel text gives an information box with one button. A destructive modal
        without a text field cancels on Return and starts with focus on the cancel button. */
    QuorModal (juce::String title, juce::String message, bool hasTextField, const juce::String& initialText,
               const juce::String& confirmText, const juce::String& cancelText, bool destructive,
               juce::Colour accentColour, FontSet fonts, std::function<void (const juce::String&)> onResult);
    ~QuorModal() override;

    /** Called once by close(); the owner releases the modal later, never inside this call. */
    std::function<void()> onClose;

    /** Closes at most once: leaves modal state when topmost, then calls onClose. */
    void close();

    /** Calls the result callback (with the field's text, or an empty text) once, then closes. */
    void confirm();

    /** Gives keyboard focus to the field, else (destructive) to the cancel button, else to the
        confirm button. Openers call it on the message-loop turn after opening. */
    void focusInitialControl();

    bool isClosing() const noexcept                 { return closing; }
    juce::Rectangle<int> getCardBounds() const;
    /** The message's whole height at the width it is drawn at. */
    int getMessageHeight() const;
    /** Where the card puts its parts at its present size. */
    QuorModalLayout::Output getLayout() const;
    /** The message laid out as it is drawn: at the layout's text width, in lines broken there. */
    juce::TextLayout layoutMessage() const;
    /** True when the message is taller than the card leaves it and scrolls (wheel, scroll bar,
        Up, Down, Page Up, Page Down, Home, End), so that all of it can be read. */
    bool isMessageScrolling() const noexcept        { return messageViewport.isVisible(); }
    juce::Viewport& getMessageViewport() noexcept   { return messageViewport; }

    const juce::String& getTitle() const noexcept   { return title; }
    const juce::String& getMessage() const noexcept { return message; }
    juce::TextEditor& getTextField() noexcept       { return textField; }
    juce::TextButton& getConfirmButton() noexcept   { return confirmButton; }
    juce::TextButton& getCancelButton() noexcept    { return cancelButton; }

    //==============================================================================
    void mouseDown (const juce::MouseEvent&) override;
    void parentHierarchyChanged() override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;
    void parentSizeChanged() override;
    void inputAttemptWhenModal() override {}

private:
    juce::String title, message;
    bool hasTextField;
    bool destructive;
    juce::Colour accentColour;
    FontSet fonts;
    std::function<void (const juce::String&)> onResult;
    bool closing = false;

    juce::TextEditor textField;
    juce::TextButton confirmButton, cancelButton;

    /** The message laid out at a width, painted inside the viewport when it scrolls. */
    class MessageView : public juce::Component
    {
    public:
        explicit MessageView (QuorModal& m) : modal (m) {}
        void paint (juce::Graphics&) override;

    private:
        QuorModal& modal;
    };
    MessageView messageView { *this };
    juce::Viewport messageViewport;

    juce::Font messageFont() const;
    juce::Font titleFont() const;
    juce::TextLayout layoutTitle (float width) const;
    /** The message's height at a width, remembered for the last two widths asked: the card's
        bounds are asked for at every paint and press. */
    int messageHeightAt (int width) const;
    mutable std::pair<int, int> measured[2] { { -1, 0 }, { -1, 0 } };

    ModalScaffold scaffold { *this, [this] { return getCardBounds(); }, [this] { close(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuorModal)
};
} // namespace quornote
