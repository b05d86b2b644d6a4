/*
 * Keeps one content component inside a card that either fills the dock or gives way to a narrow
 * tab. Two flags decide which: collapsed, changed by clicks, and autoCollapsed, set from outside;
 * the dock counts as expanded only while both are false. The dock never sets its own bounds:
 * currentWidth says what it wants, and the callbacks tell the owner when to lay it out again.
 * While animating is true, the moving width overrides both flags and the children stay visible.
 * Painting, cursor and clicks share the geometry methods, in which an empty rectangle means the
 * region is not available.
 */
#include "QuorNoteDock.h"

#include "ui/look/ColourTheme.h"

#include <cmath>

namespace quornote
{
namespace
{
// The right and bottom edges are exclusive, so neighbouring regions do not share a pixel.
bool containsPoint (juce::Rectangle<int> r, juce::Point<int> p)
{
    return ! r.isEmpty() && r.contains (p);
}

juce::Path chevron (float x0, float y0, float x1, float y1, float x2, float y2)
{
    juce::Path p;
    p.startNewSubPath (x0, y0);
    p.lineTo (x1, y1);
    p.lineTo (x2, y2);
    return p;
}

void strokeChevron (juce::Graphics& g, const juce::Path& p)
{
    g.strokePath (p, juce::PathStrokeType (1.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
} // namespace

QuorNoteDock::QuorNoteDock()
{
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    card.setOutlined();
    card.hideStripe();
    card.setGlyph ("~/");
    // setTitle ignores text equal to the current title, so the default title has to reach the card
    // here.
    card.setTitle (title);
    addAndMakeVisible (card);
}

QuorNoteDock::~QuorNoteDock()
{
    // The timer holds a plain pointer to this dock, and members that stepAnimation reads, such as
    // now, are destroyed before it.
    animTimer.stopTimer();
}

void QuorNoteDock::setFonts (const FontSet& f)
{
    fonts = f;
    card.setFonts (f);
    card.repaint();
    repaint();
}

void QuorNoteDock::setTitle (const juce::String& t)
{
    if (t == title)
        return;
    title = t;
    card.setTitle (t);
    repaint();
}

void QuorNoteDock::setExpandedWidth (int width)
{
    // Only stores the clamped width; nothing is laid out or reported, so the caller has to apply
    // it.
    expandedWidth = juce::jlimit (minWidth, maxWidth, width);
}

void QuorNoteDock::setAccentColour (juce::uint32 argb)
{
    accentColour = argb;
    card.setAccentColour (juce::Colour (argb));
    if (collapsed)
        repaint();
}

// The dock does not own the content: the old one is only detached, and the new one must outlive
// its stay here. Null leaves the card empty.
void QuorNoteDock::setContent (juce::Component* c)
{
    if (c == content)
        return;
    if (content != nullptr)
        removeChildComponent (content);
    content = c;
    if (content != nullptr)
        addAndMakeVisible (content);
    // Places the new content and, through updateVisibility, hides it again if the dock is
    // currently a tab.
    resized();
}

int QuorNoteDock::currentWidth() const noexcept
{
    if (animating)
        return animCurrent;
    return (collapsed || autoCollapsed) ? collapsedWidth : expandedWidth;
}

void QuorNoteDock::setCollapsed (bool shouldCollapse, bool notify, bool animate)
{
    // Taken before the flag changes, so a reversal in mid-animation starts from the width on
    // screen instead of jumping.
    const int from = currentWidth();
    // While animating, a repeated request is let through: it restarts the movement from the
    // current width, or ends it at once when animate is false.
    if (shouldCollapse == collapsed && ! animating)
        return;

    collapsed = shouldCollapse;
    const int to = collapsed ? collapsedWidth : expandedWidth;

    if (animate && from != to)
    {
        animFrom = from;
        animTo = to;
        animCurrent = from;
        animating = true;
        animStart = now();
        card.setVisible (true);
        if (content != nullptr)
            content->setVisible (true);
        animTimer.startTimer (16);
    }
    else
    {
        // This path does not call onLayoutChanged. With notify false as well, the caller must lay
        // the dock out itself.
        animating = false;
        animTimer.stopTimer();
        updateVisibility();
        resized();
    }

    repaint();
    // When animated, this is reported as the movement starts, not when it ends.
    if (notify && onCollapsedChanged)
        onCollapsedChanged (collapsed);
}

void QuorNoteDock::AnimTimer::timerCallback()
{
    dock->stepAnimation();
}

void QuorNoteDock::stepAnimation()
{
    // Progress comes from the clock rather than from counting ticks, so late ticks shorten no
    // distance and the clamp prevents overshoot.
    const double t = juce::jlimit (0.0, 1.0, (now() - animStart) / animationMs);
    // Cubic ease-out, fast first and slow at the end. From 22 to 280 px after 100 ms, t is 0.5 and
    // eased is 0.875, giving 247.75, rounded to 248.
    const double eased = 1.0 - std::pow (1.0 - t, 3.0);
    animCurrent = (int) std::lround (animFrom + (animTo - animFrom) * eased);
    if (onLayoutChanged)
        onLayoutChanged();
    repaint();

    if (t >= 1.0)
    {
        animCurrent = animTo;
        // Cleared before the calls below because they read it: only now can updateVisibility hide
        // the card of a collapsed dock, and the second onLayoutChanged sees the resting width.
        animating = false;
        animTimer.stopTimer();
        updateVisibility();
        resized();
        if (onLayoutChanged)
            onLayoutChanged();
        repaint();
    }
}

void QuorNoteDock::setAutoCollapsed (bool on)
{
    if (on == autoCollapsed)
        return;
    // Kept apart from collapsed, so clearing it brings back whichever state was chosen before.
    autoCollapsed = on;
    updateVisibility();
    resized();
    repaint();
}

void QuorNoteDock::updateVisibility()
{
    const bool show = isShownExpanded() || animating;
    card.setVisible (show);
    if (content != nullptr)
        content->setVisible (show);
}

//============================================================================== geometry
juce::Rectangle<int> QuorNoteDock::cardBounds() const
{
    if (! isShownExpanded() && ! animating)
        return {};
    // The 5 px left free hold the grip dots that paint draws.
    return { 5, 0, juce::jmax (0, getWidth() - 5), getHeight() };
}

juce::Rectangle<int> QuorNoteDock::resizeEdge() const
{
    if (! isShownExpanded() || animating)
        return {};
    return { 0, 0, 8, getHeight() };
}

juce::Rectangle<int> QuorNoteDock::headerBounds() const
{
    if (! isShownExpanded() && ! animating)
        return {};
    return { 6, 1, juce::jmax (0, juce::jmax (0, getWidth() - 5) - 2), 18 };
}

juce::Rectangle<int> QuorNoteDock::addButtonBounds() const
{
    const auto header = headerBounds();
    if (collapsed || animating || ! onAddClicked || header.isEmpty())
        return {};
    // Sits left of the collapse chevron. In a 280 px dock the header ends at 279, so the button
    // covers x 236 to 258; being 22 px high on an 18 px header, it reaches 2 px beyond it above
    // and below.
    return { header.getRight() - 43, header.getY() + header.getHeight() / 2 - 11, 22, 22 };
}

void QuorNoteDock::resized()
{
    updateVisibility();
    if ((collapsed || autoCollapsed) && ! animating)
        return;

    const auto cardArea = cardBounds();
    card.setBounds (cardArea);
    // The content is a child of the dock, not of the card, so the card's own coordinates must be
    // shifted by its position.
    if (content != nullptr)
        content->setBounds (card.getContentBounds().translated (cardArea.getX(), cardArea.getY()));
}

//============================================================================== mouse
void QuorNoteDock::mouseMove (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    const bool resize = containsPoint (resizeEdge(), p);
    // The whole tab counts as header when collapsed, since a click anywhere on it expands the
    // dock.
    const bool header = collapsed
                     || ((isShownExpanded() || animating)
                         && p.x >= 6 && p.x < 6 + juce::jmax (0, getWidth() - 7) && p.y >= 1 && p.y < 19);
    const bool add = containsPoint (addButtonBounds(), p);

    if (resize != hoverResize || header != hoverHeader || add != hoverAddButton)
    {
        hoverResize = resize;
        hoverHeader = header;
        hoverAddButton = add;
        repaint();
    }
}

void QuorNoteDock::mouseExit (const juce::MouseEvent&)
{
    if (hoverResize || hoverHeader || hoverAddButton)
    {
        hoverResize = hoverHeader = hoverAddButton = false;
        repaint();
    }
}

void QuorNoteDock::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    if (collapsed)
    {
        setCollapsed (false, true, true);
        return;
    }

    // Tested before the header because the two overlap at x 6 and 7, where resizing wins. The add
    // button lies within the header's width, so it also has to come before it.
    if (containsPoint (resizeEdge(), p))
    {
        dragging = true;
        dragStartX = e.getScreenX();
        dragStartWidth = expandedWidth;
        return;
    }

    if (containsPoint (addButtonBounds(), p))
    {
        // A right-click without an onAddMenu handler falls through to the ordinary add action.
        if (e.mods.isPopupMenu() && onAddMenu)
            onAddMenu (e.getScreenPosition());
        else if (onAddClicked)
            onAddClicked();
        return;
    }

    if (containsPoint (headerBounds(), p))
        setCollapsed (true, true, true);
}

void QuorNoteDock::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging)
        return;
    // Dragging the left edge to the left widens the dock.
    const int width = juce::jlimit (minWidth, maxWidth, dragStartWidth + dragStartX - e.getScreenX());
    if (width != expandedWidth)
    {
        expandedWidth = width;
        if (onWidthChanged)
            onWidthChanged (width);
    }
}

void QuorNoteDock::mouseUp (const juce::MouseEvent&)
{
    dragging = false;
}

juce::MouseCursor QuorNoteDock::getMouseCursor()
{
    const auto p = getMouseXYRelative();
    if (collapsed)
        return juce::MouseCursor::PointingHandCursor;
    if (containsPoint (resizeEdge(), p))
        return juce::MouseCursor::LeftRightResizeCursor;
    if (containsPoint (headerBounds(), p))
        return juce::MouseCursor::PointingHandCursor;
    return juce::Component::getMouseCursor();
}

//============================================================================== painting
void QuorNoteDock::paint (juce::Graphics& g)
{
    g.fillAll (findColour (QuorColourId::background));
    // The card is still shown during the movement, so neither grip nor tab is drawn.
    if (animating)
        return;

    const int h = getHeight();
    if (isShownExpanded())
    {
        g.setColour (findColour (QuorColourId::textDim).withMultipliedAlpha (hoverResize ? 0.85f : 0.4f));
        for (int k = -1; k <= 1; ++k)
            g.fillRect (3, h / 2 - 1 + 5 * k, 2, 2);
        return;
    }

    paintTab (g);
}

void QuorNoteDock::paintTab (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    const float d = juce::jmin (h / 2.0f, 8.0f);
    // Limits the corner curve to half the tab's body; at 22 px wide that is 8.5, so the full 8 is
    // used.
    const float c = juce::jmin (juce::jmax (0.0f, w - 5.0f) / 2.0f, 8.0f);

    juce::Path tab;
    tab.startNewSubPath (5.0f, d);
    tab.cubicTo (5.0f, 0.45f * d, 5.0f + 0.45f * c, 0.0f, 5.0f + c, 0.0f);
    tab.lineTo (w, 0.0f);
    tab.lineTo (w, h);
    tab.lineTo (5.0f + c, h);
    tab.cubicTo (5.0f + 0.45f * c, h, 5.0f, h - 0.45f * d, 5.0f, h - d);
    tab.closeSubPath();

    g.setColour (findColour (QuorColourId::surface).withAlpha ((juce::uint8) (hoverHeader ? 255 : 240)));
    g.fillPath (tab);
    g.setColour (findColour (QuorColourId::outline));
    g.strokePath (tab, juce::PathStrokeType (1.0f));

    const auto accent = juce::Colour (accentColour);
    g.setColour (accent.withMultipliedAlpha (hoverHeader ? 0.95f : 0.72f));
    g.fillRect (6.0f, 8.0f, 2.0f, h - 16.0f);

    // Middle of the body between x 5 and the right edge: 13.5 for a 22 px tab.
    const float cx = w / 2.0f + 2.5f;
    g.setColour (findColour (QuorColourId::text).withMultipliedAlpha (hoverHeader ? 0.95f : 0.7f));
    strokeChevron (g, chevron (cx + 1.5f, 10.0f, cx - 1.5f, 15.0f, cx + 1.5f, 20.0f));

    g.setColour (accent.withAlpha ((juce::uint8) 230));
    g.fillEllipse (cx - 2.0f, 26.0f, 4.0f, 4.0f);

    // Reads top to bottom along the tab, centred on it, 30 px clear of either end.
    const float halfH = (float) (getHeight() / 2);
    juce::Graphics::ScopedSaveState state (g);
    g.addTransform (juce::AffineTransform::rotation (juce::MathConstants<float>::halfPi, cx, halfH));
    g.setColour (findColour (QuorColourId::textDim).withMultipliedAlpha (hoverHeader ? 0.95f : 0.8f));
    g.setFont (makeUiFont (fonts.regular, 10.5f));
    // Laid out horizontally around the pivot, then turned by the transform: the rectangle's width
    // runs along the tab's height.
    g.drawText (title, juce::Rectangle<float> (cx - (h - 60.0f) / 2.0f, halfH - w / 2.0f, h - 60.0f, w),
                juce::Justification::centred, false);
}

// Drawn here because the card, a child, would cover anything paint put in the header.
void QuorNoteDock::paintOverChildren (juce::Graphics& g)
{
    const int inner = juce::jmax (0, getWidth() - 5) - 2;
    if (! isShownExpanded() || animating || inner < 1)
        return;

    const float ex = (float) (juce::jmax (0, getWidth() - 5) - 8);
    g.setColour (findColour (QuorColourId::text).withMultipliedAlpha (hoverHeader ? 0.95f : 0.7f));
    strokeChevron (g, chevron (ex - 1.5f, 5.0f, ex + 1.5f, 10.0f, ex - 1.5f, 15.0f));

    const auto button = addButtonBounds();
    if (button.isEmpty())
        return;

    const auto accent = findColour (QuorColourId::accent);
    const auto centre = button.toFloat().getCentre();
    if (hoverAddButton)
    {
        g.setColour (accent.withAlpha ((juce::uint8) 41));
        g.fillEllipse (button.toFloat());
    }
    g.setColour (accent.withAlpha ((juce::uint8) (hoverAddButton ? 255 : 209)));
    g.drawLine (centre.x - 4.0f, centre.y, centre.x + 4.0f, centre.y, 2.0f);
    g.drawLine (centre.x, centre.y - 4.0f, centre.x, centre.y + 4.0f, 2.0f);
}
} // namespace quornote
