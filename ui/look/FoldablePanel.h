// The collapsible section frame of the editor (SAMPLES, TRACKER, RHYTHM, TRANSPORT): a card with
// a clickable 18-px header that folds to 20 px or unfolds to content + 32 px in 200 ms.
#pragma once

#include "SharedTick.h"
#include "Card.h"
#include "FontSet.h"

#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>

namespace quornote
{
class FoldablePanel : public juce::Component,
                      public juce::TooltipClient
{
public:
    FoldablePanel();
    ~FoldablePanel() override;

    std::function<bool (bool)> canFold;          // veto of header clicks and requestFold
    std::function<void (bool)> onFoldChanged;    // at the start of an animation
    std::function<void()> onLayoutChanged;       // the height changed
    std::function<void (bool)> onSamplerToggle;
    std::function<void()> onHelp;
    std::function<void (juce::Graphics&, juce::Rectangle<int>)> paintFoldedSummary;
    /** Repaints what the folded summary covers, and nothing else of the header: its texts changed. */
    void repaintFoldedSummary();

    Card card;
    juce::String title { "section" };

    static constexpr int foldedHeight = 20;
    static constexpr int chromeHeight = 32;
    static constexpr double animationMs = 200.0;

    void setContentHeight (int height);
    void setHelpButtonVisible (bool visible);
    void enableSamplerToggle();
    void setSamplerToggle (bool on);
    void requestFold (bool shouldFold, bool animate);
    void setFolded (bool shouldFold, bool animate);
    void applyFold (bool shouldFold, bool animate);
    void setFonts (FontSet newFonts);
    void hideCardStripe()                   { card.hideStripe(); }
    void setCardOutlined()                  { card.setOutlined(); }

    bool isFolded() const noexcept          { return folded; }
    bool isAnimating() const noexcept       { return animating; }
    bool isSamplerToggleOn() const noexcept { return samplerToggleOn; }
    bool isHelpButtonVisible() const noexcept { return helpButtonVisible; }
    int getContentHeight() const noexcept   { return contentHeight; }
    int getCurrentHeight() const noexcept   { return currentHeight; }

    /** One animation step at the given time of the millisecond clock (the timer calls it). */
    void animationStep (double nowMs);

    /** Millisecond clock of the animation; tests replace it. */
    std::function<double()> now;

    juce::MouseCursor getMouseCursor() override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override {}
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    juce::String getTooltip() override;

private:
    /** Where the folded summary is painted; what it paints may reach 9 pixels further right. */
    juce::Rectangle<int> getFoldedSummaryArea() const noexcept;
    struct AnimTimer : public quornote::TickTimer
    {
        explicit AnimTimer (FoldablePanel& p) : panel (p) {}
        void timerCallback() override;
        FoldablePanel& panel;
    };

    bool isInHeaderBand (juce::Point<int> p) const;
    juce::Rectangle<int> getHelpBox() const;
    juce::Rectangle<int> getSamplerToggleBox() const;
    void setCurrentHeight (int height);

    bool folded = false;
    bool animating = false;
    int contentHeight = 0;
    int currentHeight = foldedHeight;
    int animationStartHeight = 0, animationTargetHeight = 0;
    double animationStartTime = 0.0;
    bool samplerToggleOn = false;
    bool samplerToggleEnabled = false;
    bool helpButtonVisible = false;
    FontSet fonts;
    AnimTimer animTimer { *this };
};
} // namespace quornote
