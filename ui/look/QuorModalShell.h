// Base of the card-style modal panels: dimmed backdrop, centred card with header, footer and a
// content area for the subclass, and the close protocol every modal follows. Owned by its opener.
#pragma once

#include "FontSet.h"
#include "UnseenWhileAway.h"

#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>

namespace quornote
{
/** One key hint of a modal footer: a key chip and the word after it. */
struct FooterHint
{
    juce::String key;
    juce::String action;
    bool emphasised = false;
    bool arrows = false;     // the chip shows an up and a down triangle instead of the key
};

/** True when this component is the topmost active modal component. */
bool isTopmostActiveModal (const juce::Component& component);

/** The close protocol of every modal: nothing once `closing` is set; else set it, leave modal
    state when the component is the topmost modal, let clicks pass through it, then call onClose (if set). */
void closeModalOnce (juce::Component& modal, bool& closing, const std::function<void()>& onClose);

/** Gives a modal its parent's whole area. */
void fillParent (juce::Component& modal);

class QuorModalShell : public juce::Component
{
public:
    QuorModalShell (juce::String title, juce::String subtitle, juce::Colour accentColour,
                    FontSet fonts, float backdropOpacity);
    ~QuorModalShell() override;

    /** Called once by close(). The owner releases the shell later, never inside this call. */
    std::function<void()> onClose;

    /** Closes at most once: leaves modal state when topmost, then calls onClose. */
    void close();
    bool isClosing() const noexcept                 { return closing; }

    void setFooterHints (std::vector<FooterHint> left, std::vector<FooterHint> right);
    void setFooterTexts (juce::String left, juce::String right);

    juce::Rectangle<int> getCardBounds() const;
    int getHeaderHeight() const;
    int getFooterHeight() const;
    juce::Rectangle<int> getContentBounds() const;
    juce::Rectangle<int> getCloseButtonBounds() const;

    //==============================================================================
    void mouseDown (const juce::MouseEvent&) override;
    juce::MouseCursor getMouseCursor() override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;
    void parentSizeChanged() override;
    void inputAttemptWhenModal() override {}

protected:
    /** The card size the subclass wants; only width and height count. */
    virtual juce::Rectangle<int> getPreferredSize() const = 0;
    virtual void paintContent (juce::Graphics&, juce::Rectangle<int>) {}
    virtual void layoutContent (juce::Rectangle<int>) {}
    virtual void contentClicked (juce::Point<int>) {}
    /** Keys the shell does not consume itself. */
    virtual bool handleKey (const juce::KeyPress&) { return false; }

    void paintFooterHints (juce::Graphics&, juce::Rectangle<int> band, const std::vector<FooterHint>& hints, bool alignLeft) const;

    juce::String title, subtitle;
    juce::String footerLeftText, footerRightText;
    std::vector<FooterHint> leftHints, rightHints;
    juce::Colour accentColour;
    FontSet fonts;
    float backdropOpacity;

private:
    bool closing = false;
    UnseenWhileAway unseen { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuorModalShell)
};

/** True when none of Shift, Ctrl and Alt is held. */
bool hasNoModifier (const juce::KeyPress& key);
} // namespace quornote
