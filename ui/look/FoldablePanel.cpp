/*
 * Moves a panel between foldedHeight and its content height plus chromeHeight, and draws and
 * hit-tests the marks in its header. A header click goes through requestFold, which canFold may
 * veto; setFolded skips that veto. Both lead to applyFold, which either jumps to the target or
 * starts the timer whose ticks run animationStep. The marks are placed from the right edge, so the
 * boxes tested for clicks and the shapes painted over the card have to move together.
 */
#include "FoldablePanel.h"
#include "ColourTheme.h"

#include <cmath>

namespace quornote
{
FoldablePanel::FoldablePanel()
    : now ([] { return juce::Time::getMillisecondCounterHiRes(); })
{
    // The card covers the whole panel, so it has to let clicks through or the header's mouseUp
    // would not arrive here.
    card.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (card);
    currentHeight = foldedHeight;
    setBounds (getX(), getY(), 0, foldedHeight);
}

FoldablePanel::~FoldablePanel()
{
    animTimer.stopTimer();
}

void FoldablePanel::setCurrentHeight (int height)
{
    currentHeight = height;
    setBounds (getX(), getY(), getWidth(), currentHeight);
}

void FoldablePanel::setContentHeight (int height)
{
    height = juce::jmax (0, height);
    if (height == contentHeight)
        return;

    contentHeight = height;
    // While folded or moving, the height is only stored; unfolding or the last animation step
    // picks it up. Open and at rest, a content height of 100 gives 132 at once, without a call to
    // onLayoutChanged.
    if (! folded && ! animating)
        setCurrentHeight (contentHeight + chromeHeight);
}

void FoldablePanel::setHelpButtonVisible (bool visible)
{
    if (visible == helpButtonVisible)
        return;
    helpButtonVisible = visible;
    repaint();
}

void FoldablePanel::enableSamplerToggle()
{
    if (samplerToggleEnabled)
        return;
    samplerToggleEnabled = true;
    repaint();
}

void FoldablePanel::setSamplerToggle (bool on)
{
    if (on == samplerToggleOn)
        return;
    samplerToggleOn = on;
    repaint();
    // The new state is stored before the call, so a listener that sets the same value again
    // returns early instead of looping.
    if (onSamplerToggle)
        onSamplerToggle (on);
}

void FoldablePanel::requestFold (bool shouldFold, bool animate)
{
    // During an animation even a request for the state already set goes on, so a call with animate
    // false can end the move at once.
    if (shouldFold == folded && ! animating)
        return;
    if (canFold && ! canFold (shouldFold))
        return;
    applyFold (shouldFold, animate);
}

void FoldablePanel::setFolded (bool shouldFold, bool animate)
{
    if (shouldFold != folded || animating)
        applyFold (shouldFold, animate);
}

void FoldablePanel::applyFold (bool shouldFold, bool animate)
{
    // The state flips before the height moves: isFolded() already gives the new answer during the
    // animation and inside both callbacks.
    folded = shouldFold;
    const int target = folded ? foldedHeight : contentHeight + chromeHeight;

    if (animate && target != currentHeight)
    {
        // Starting from the present height lets a fold reversed halfway turn round without a jump.
        animationStartHeight = currentHeight;
        animationTargetHeight = target;
        animating = true;
        animationStartTime = now();
        animTimer.startTimer (16);
    }
    else
    {
        animating = false;
        animTimer.stopTimer();
        setCurrentHeight (target);
        if (onLayoutChanged)
            onLayoutChanged();
    }

    if (onFoldChanged)
        onFoldChanged (shouldFold);
}

void FoldablePanel::animationStep (double nowMs)
{
    if (! animating)
        return;

    // The clamp keeps a late tick from overshooting. With the height going from 20 to 132, a tick
    // at 100 ms has p = 0.5 and eased = 1 - 0.125 = 0.875, so the height is 20 + 112 * 0.875 =
    // 118: fast at first, then slowing.
    const double p = juce::jlimit (0.0, 1.0, (nowMs - animationStartTime) / animationMs);
    const double eased = 1.0 - std::pow (1.0 - p, 3.0);
    setCurrentHeight ((int) std::round (animationStartHeight + (animationTargetHeight - animationStartHeight) * eased));
    if (onLayoutChanged)
        onLayoutChanged();

    if (p >= 1.0)
    {
        // An opening panel ends at the height of its content as it is now: the owner may have
        // given it another while it moved.
        animating = false;
        animTimer.stopTimer();
        setCurrentHeight (folded ? foldedHeight : contentHeight + chromeHeight);
        if (onLayoutChanged)
            onLayoutChanged();
    }
}

void FoldablePanel::AnimTimer::timerCallback()
{
    panel.animationStep (panel.now());
}

void FoldablePanel::setFonts (FontSet newFonts)
{
    fonts = newFonts;
    card.setFonts (std::move (newFonts));
}

void FoldablePanel::resized()
{
    card.setBounds (getLocalBounds());
}

//==============================================================================
bool FoldablePanel::isInHeaderBand (juce::Point<int> p) const
{
    return p.y >= 1 && p.y <= 18 && p.x >= 1 && p.x < getWidth() - 1;
}

juce::Rectangle<int> FoldablePanel::getSamplerToggleBox() const
{
    // The box is centred on the brackets painted at width - 32: for a width of 400 it starts at
    // 361, and 361 + 7 = 368. Without the toggle it is empty, which inGlyphBox never matches.
    return samplerToggleEnabled ? juce::Rectangle<int> (getWidth() - 39, 3, 14, 14) : juce::Rectangle<int>();
}

juce::Rectangle<int> FoldablePanel::getHelpBox() const
{
    if (! helpButtonVisible)
        return {};
    // The help mark takes the toggle's place when there is none, else it sits 18 pixels further
    // left: 343 instead of 361 at width 400.
    return { getWidth() - (samplerToggleEnabled ? 57 : 39), 3, 14, 14 };
}

namespace
{
    // Clicks count on the glyph's 14 px wide column, rows 3 to 16 inclusive.
    bool inGlyphBox (juce::Rectangle<int> box, juce::Point<int> p)
    {
        return ! box.isEmpty() && p.y >= 3 && p.y <= 16 && p.x >= box.getX() && p.x < box.getX() + 14;
    }
}

juce::MouseCursor FoldablePanel::getMouseCursor()
{
    return isInHeaderBand (getMouseXYRelative()) ? juce::MouseCursor::PointingHandCursor
                                                 : juce::MouseCursor::ParentCursor;
}

void FoldablePanel::mouseUp (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    if (! isInHeaderBand (p) || e.mouseWasDraggedSinceMouseDown())
        return;

    // The glyphs are tested before the fold, since their boxes lie inside the header band and a
    // click there must not fold the panel as well.
    if (inGlyphBox (getHelpBox(), p))
    {
        if (onHelp)
            onHelp();
    }
    else if (inGlyphBox (getSamplerToggleBox(), p))
    {
        setSamplerToggle (! samplerToggleOn);
    }
    else
    {
        requestFold (! folded, true);
    }
}

juce::String FoldablePanel::getTooltip()
{
    const auto p = getMouseXYRelative();
    if (! isInHeaderBand (p))
        return {};

    if (inGlyphBox (getHelpBox(), p))
        return "Sampler help\nThe gestures for the small waveform above the grid.\n\n"
               "Covers:  Play, Loop, Select and View -- one topic each.\n"
               "Same guide:  the sampler view's own (?) adds its tools and tabs.";

    if (inGlyphBox (getSamplerToggleBox(), p))
        return samplerToggleOn ? "Close sampler" : "Open sampler";

    return (folded ? "Expand " : "Fold ") + title;
}

juce::Rectangle<int> FoldablePanel::getFoldedSummaryArea() const noexcept
{
    // At width 600 the area starts at 341 and is 230 wide. Up to width 431 the left edge stays at
    // 172 and the area shrinks, below width 201 to a negative width, so users of it must check or
    // clamp.
    const int x = juce::jmax (getWidth() - 259, 172);
    return { x, 2, getWidth() - x - 29, 16 };
}

void FoldablePanel::repaintFoldedSummary()
{
    const auto area = getFoldedSummaryArea();
    repaint (area.withWidth (juce::jmax (0, area.getWidth() + 9)));
}

void FoldablePanel::paintOverChildren (juce::Graphics& g)
{
    const int W = getWidth();

    // A closing panel counts as folded from its first step, so animating is tested too and the
    // summary waits until the move has ended.
    if (! animating && folded && paintFoldedSummary)
    {
        const auto area = getFoldedSummaryArea();
        if (area.getWidth() > 40)
            paintFoldedSummary (g, area);
    }

    auto colour = findColour (QuorColourId::textDim);
    if (isMouseOverOrDragging (true))
        colour = lightenTowardsWhite (colour, 10.0f / 13.0f);
    g.setColour (colour);

    const juce::PathStrokeType stroke (1.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    const float w = (float) W;

    juce::Path chevron;
    // Points down when folded and up when open; as it follows the state and not the height, it
    // turns at the start of an animation.
    if (folded)
    {
        chevron.startNewSubPath (w - 18.0f, 7.5f);
        chevron.lineTo (w - 14.0f, 12.5f);
        chevron.lineTo (w - 10.0f, 7.5f);
    }
    else
    {
        chevron.startNewSubPath (w - 18.0f, 12.5f);
        chevron.lineTo (w - 14.0f, 7.5f);
        chevron.lineTo (w - 10.0f, 12.5f);
    }
    g.strokePath (chevron, stroke);

    if (samplerToggleEnabled)
    {
        const float c = w - 32.0f;
        juce::Path brackets;
        brackets.startNewSubPath (c, 6.5f);
        brackets.lineTo (c - 3.5f, 6.5f);
        brackets.lineTo (c - 3.5f, 10.0f);
        brackets.startNewSubPath (c, 13.5f);
        brackets.lineTo (c + 3.5f, 13.5f);
        brackets.lineTo (c + 3.5f, 10.0f);
        g.strokePath (brackets, stroke);
    }

    if (helpButtonVisible)
    {
        g.setFont (makeUiFont (fonts.bold, 12.88f));
        g.drawText ("?", getHelpBox(), juce::Justification::centred, false);
    }
}
} // namespace quornote
