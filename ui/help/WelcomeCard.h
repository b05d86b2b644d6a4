// The first-run welcome card drawn over the editor at 640 x 536, scaled by the editor. Stand-in
// until the card lands: its typefaces and three callbacks. Owned by QuorNoteEditor, which
// names it QuorNoteEditor::WelcomeCard.
#pragma once

#include "ui/look/PlaceholderPainter.h"

#include <functional>

namespace quornote
{
class WelcomeCard : public juce::Component
{
public:
    WelcomeCard()
    {
        addAndMakeVisible (closeButton);
        closeButton.onClick = [this] { if (onClose) onClose (false); };
    }

    std::function<void (bool dontShowAgain)> onClose;
    std::function<void()> onOpenGuide;
    std::function<void()> onWhatsNew;

    juce::Typeface::Ptr titleTypeface, bodyTypeface;
    juce::TextButton closeButton { "Close" };

    void setTypefaces (juce::Typeface::Ptr title, juce::Typeface::Ptr body)
    {
        titleTypeface = std::move (title);
        bodyTypeface = std::move (body);
        repaint();
    }

    void paint (juce::Graphics& g) override { paintPlaceholder (g, *this, "QuorNoteEditor::WelcomeCard"); }
    void resized() override { closeButton.setBounds (getWidth() - 100, getHeight() - 44, 84, 28); }

private:
    JUCE_DECLARE_NON_COPYABLE (WelcomeCard)
};
} // namespace quornote
