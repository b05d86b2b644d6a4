// The shell itself: its controls, tabs, layout, timer and painting. The sample list is in
// SampleListPanel.cpp, the key-zone actions and menus in SamplerKeyzones.cpp.
#include "SamplerViewShell.h"

#include "SamplerShellLayout.h"
#include "SamplerShellTexts.h"
#include "edits/SampleEditActions.h"
#include "core/StateKeys.h"
#include "ui/look/ColourTheme.h"

#include <algorithm>
#include <cmath>

namespace quornote
{
namespace
{
/** The op buttons' label face: bold 11.5 px, letters spaced by 0.04. */
juce::Font labelFont (const FontSet* fonts)
{
    // Falls back to the default face in bold when there is no font set or it lacks a bold face.
    // labelWidths measures with this font and OpButton::paintButton draws with it, so a change
    // here moves the layout and the text together.
    const auto font = fonts != nullptr && fonts->bold != nullptr ? makeUiFont (fonts->bold, 11.5f)
                                                                 : juce::Font (11.5f, juce::Font::bold);
    return font.withExtraKerningFactor (0.04f);
}

/** Each op label's width in the label font, rounded up, by kind. */
std::array<int, numSampleOpKinds> labelWidths (const FontSet* fonts)
{
    const auto font = labelFont (fonts);
    // Slot i belongs to sampleOpKindAt (i), the same order in which the constructor fills
    // opButtons. resized() hands these widths to the layout, and rounding up keeps a fraction of a
    // pixel from being lost off the last letter.
    std::array<int, numSampleOpKinds> widths {};
    for (int i = 0; i < numSampleOpKinds; ++i)
        widths[(size_t) i] = (int) std::ceil (font.getStringWidthFloat (samplerOpLabel (sampleOpKindAt (i))));
    return widths;
}

// boldFallback matters only when the face is null; a given face brings its own weight.
juce::Font faceOr (const juce::Typeface::Ptr& face, float height, bool boldFallback)
{
    if (face != nullptr)
        return makeUiFont (face, height);
    return juce::Font (height, boldFallback ? juce::Font::bold : juce::Font::plain);
}

// Keeps the keyboard focus where it was when one of these controls is clicked. The first call
// stops a click from moving the focus, the second stops the component itself from taking it.
void stopFocusGrabs (juce::Component& c)
{
    c.setMouseClickGrabsKeyboardFocus (false);
    c.setWantsKeyboardFocus (false);
}

/** A 14 x 14 picture of each sub-tab: a wave, slice lines, a keyboard, three sliders. */
juce::Path makeGlyph (int tabId, juce::Rectangle<float> r)
{
    juce::Path p;
    // Points are given as fractions of the rectangle, so the pictures scale with it; the slider
    // knobs below are the exception, at a fixed 2 px to each side.
    const float x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();
    switch (tabId)
    {
        case 1:
            p.startNewSubPath (x, y + h * 0.5f);
            p.lineTo (x + w * 0.2f, y + h * 0.15f);
            p.lineTo (x + w * 0.45f, y + h * 0.85f);
            p.lineTo (x + w * 0.7f, y + h * 0.25f);
            p.lineTo (x + w * 0.85f, y + h * 0.65f);
            p.lineTo (x + w, y + h * 0.5f);
            break;
        case 2:
            for (float f : { 0.1f, 0.4f, 0.7f, 0.95f })
            {
                p.startNewSubPath (x + w * f, y + h * 0.1f);
                p.lineTo (x + w * f, y + h * 0.9f);
            }
            break;
        case 3:
            p.addRectangle (x, y + h * 0.15f, w, h * 0.7f);
            for (float f : { 0.25f, 0.5f, 0.75f })
            {
                p.startNewSubPath (x + w * f, y + h * 0.15f);
                p.lineTo (x + w * f, y + h * 0.85f);
            }
            break;
        // Takes tab 4 and any id without a case of its own. The sliders stand at 0.2, 0.5 and 0.8
        // of the width, which in a 14 px square is 2.8, 7 and 11.2 px.
        default:
            for (int i = 0; i < 3; ++i)
            {
                const float sx = x + w * (0.2f + 0.3f * (float) i);
                p.startNewSubPath (sx, y + h * 0.05f);
                p.lineTo (sx, y + h * 0.95f);
                // The three knobs sit at different heights, 0.65, 0.3 and 0.5 of the way down.
                const float knob = y + h * (i == 1 ? 0.3f : i == 0 ? 0.65f : 0.5f);
                p.startNewSubPath (sx - 2.0f, knob);
                p.lineTo (sx + 2.0f, knob);
            }
            break;
    }
    return p;
}
} // namespace

//============================================================================== SubTabButton
SamplerViewShell::SubTabButton::SubTabButton()
{
    stopFocusGrabs (*this);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void SamplerViewShell::SubTabButton::mouseEnter (const juce::MouseEvent&)
{
    hover = true;
    repaint();
}

void SamplerViewShell::SubTabButton::mouseExit (const juce::MouseEvent&)
{
    hover = false;
    repaint();
}

void SamplerViewShell::SubTabButton::mouseUp (const juce::MouseEvent& e)
{
    // A press that turned into a drag is not a click. The selected tab still calls onClick;
    // setActiveTab returns early when the page is already shown.
    if (! e.mouseWasDraggedSinceMouseDown() && ! comingSoon && onClick)
        onClick();
}

void SamplerViewShell::SubTabButton::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat().reduced (1.5f, 3.5f);
    const auto dim = findColour (QuorColourId::textDim);
    juce::Colour ink;

    // The order of the tests is the priority: selected wins over comingSoon, and hover only
    // changes the ink of a tab that isn't selected.
    if (selected)
    {
        g.setColour (findColour (QuorColourId::background).brighter (0.2f));
        g.fillRoundedRectangle (bounds, 4.0f);
        g.setColour (juce::Colour (amber).withAlpha ((juce::uint8) 153));
        g.drawRoundedRectangle (bounds, 4.0f, 1.0f);
        ink = juce::Colour (amber);
    }
    else if (comingSoon)
    {
        // A dimmed tab still brightens a little under the mouse, but gets no hover background as a
        // working tab does.
        ink = dim.withMultipliedAlpha (hover ? 0.4f : 0.3f);
    }
    else
    {
        if (hover)
        {
            g.setColour (dim.withMultipliedAlpha (0.1f));
            g.fillRoundedRectangle (bounds, 4.0f);
        }
        ink = dim.withMultipliedAlpha (hover ? 0.92f : 0.66f);
    }

    g.setColour (ink);
    // Centred on y = 14, the 14 px glyph covers 7 to 21, which leaves 2 px above the label that
    // starts at 23.
    const auto glyphArea = juce::Rectangle<float> (14.0f, 14.0f).withCentre ({ (float) getWidth() * 0.5f, 14.0f });
    g.strokePath (makeGlyph (tabId, glyphArea), juce::PathStrokeType (1.3f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    // A missing font set gives a null face, which faceOr turns into the default font, bold for the
    // selected tab.
    const auto face = fonts == nullptr ? juce::Typeface::Ptr() : selected ? fonts->bold : fonts->medium;
    g.setFont (faceOr (face, 10.0f, selected).withExtraKerningFactor (0.04f));
    g.drawText (label, 0, 23, getWidth(), 12, juce::Justification::centred, true);
}

//============================================================================== ZoomButton
SamplerViewShell::ZoomButton::ZoomButton() : juce::Button ("Zoom")
{
    stopFocusGrabs (*this);
}

void SamplerViewShell::ZoomButton::clicked()
{
    if (owner == nullptr)
        return;
    // Each callback is tested before the call because calling an empty std::function throws. The
    // kinds are the indices the constructor gave the four buttons.
    switch (kind)
    {
        case 0: if (owner->onZoomOut) owner->onZoomOut (-1); break;
        case 1: if (owner->onZoomFit) owner->onZoomFit(); break;
        case 2: if (owner->onZoomIn) owner->onZoomIn (-1); break;
        case 3: if (owner->onHelpRequested) owner->onHelpRequested(); break;
        default: break;
    }
}

void SamplerViewShell::ZoomButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    // Half a pixel inwards puts the 1 px outline on whole pixels, so it is drawn sharp and not cut
    // off at the edge.
    const auto r = getLocalBounds().toFloat().reduced (0.5f);
    const auto dim = findColour (QuorColourId::textDim);
    g.setColour (dim.withMultipliedAlpha (down ? 0.3f : highlighted ? 0.2f : 0.1f));
    g.fillRoundedRectangle (r, 3.0f);
    g.setColour (dim.withMultipliedAlpha (0.4f));
    g.drawRoundedRectangle (r, 3.0f, 1.0f);

    g.setColour (findColour (QuorColourId::text).withMultipliedAlpha (highlighted ? 1.0f : 0.85f));
    const auto c = r.getCentre();
    switch (kind)
    {
        // Both zoom signs share the horizontal bar; kind 2 adds the upright one, which makes the
        // minus a plus.
        case 0:
        case 2:
            g.fillRect (juce::Rectangle<float> (8.0f, 1.5f).withCentre (c));
            if (kind == 2)
                g.fillRect (juce::Rectangle<float> (1.5f, 8.0f).withCentre (c));
            break;
        case 1:
            g.setFont (juce::Font (9.0f, juce::Font::bold));
            g.drawText ("ALL", getLocalBounds(), juce::Justification::centred, false);
            break;
        default:
            g.setFont (juce::Font (12.0f, juce::Font::bold));
            g.drawText ("?", getLocalBounds(), juce::Justification::centred, false);
            break;
    }
}

//============================================================================== SnapZcButton
SamplerViewShell::SnapZcButton::SnapZcButton() : juce::Button ("SnapZc")
{
    stopFocusGrabs (*this);
}

void SamplerViewShell::SnapZcButton::clicked()
{
    if (focus == nullptr)
        return;
    // The setting lives in the focus and not in the button, so paintButton reads it afresh each
    // time; the button's own toggle state plays no part.
    focus->setAutoZc (! focus->isAutoZc());
    repaint();
}

void SamplerViewShell::SnapZcButton::paintButton (juce::Graphics& g, bool, bool)
{
    const bool on = focus != nullptr && focus->isAutoZc();
    const auto r = getLocalBounds().toFloat().reduced (0.5f);
    const auto accent = findColour (QuorColourId::accent);

    g.setColour (accent.withMultipliedAlpha (on ? 0.28f : 0.1f));
    g.fillRoundedRectangle (r, 3.0f);
    g.setColour (accent.withMultipliedAlpha (on ? 0.65f : 0.35f));
    g.drawRoundedRectangle (r, 3.0f, 1.0f);

    // One period of a wave across the centre line: the crossing the edits land on.
    juce::Path wave;
    // The curve runs from 6 px left of the centre to 6 px right of it and crosses the line exactly
    // at c, where the dot is added while snapping is on.
    const auto c = r.getCentre();
    wave.startNewSubPath (c.x - 6.0f, c.y);
    wave.cubicTo (c.x - 4.0f, c.y - 7.0f, c.x - 1.0f, c.y - 7.0f, c.x, c.y);
    wave.cubicTo (c.x + 1.0f, c.y + 7.0f, c.x + 4.0f, c.y + 7.0f, c.x + 6.0f, c.y);
    g.setColour (findColour (QuorColourId::text).withMultipliedAlpha (on ? 0.95f : 0.65f));
    g.strokePath (wave, juce::PathStrokeType (1.3f));
    if (on)
        g.fillEllipse (juce::Rectangle<float> (3.0f, 3.0f).withCentre (c));
}

//============================================================================== OpButton
SamplerViewShell::OpButton::OpButton() : juce::Button ("Op")
{
    stopFocusGrabs (*this);
}

// The one rule for both the dimmed look and whether a click acts. Juce's own enabled flag is not
// touched, so a dimmed button still receives clicks and clicked() has to ask here again.
bool SamplerViewShell::OpButton::isOpEnabled() const
{
    if (focus == nullptr)
        return false;
    // Depends on the order of SampleOpKind: kinds before crop fall back to the whole sample and
    // need no selection. Moving a kind across crop changes when it can run.
    if (indexOf (kind) < indexOf (SampleOpKind::crop))
        return true;
    // Paste is the one kind from crop onwards that needs a filled clipboard instead of a
    // selection.
    if (kind == SampleOpKind::paste)
        return ! focus->getSampleClipboard().isEmpty();
    return focus->getSampleSelection().isValid();
}

int SamplerViewShell::OpButton::getColourGroup() const
{
    // Indexed by indexOf (kind), so it must follow the order of SampleOpKind: index 4 gives group
    // 2, index 7 group 3. The range check below uses numSampleOpKinds, so the table needs an entry
    // for each kind up to that count.
    static constexpr int groups[14] = { 0, 1, 0, 0, 2, 1, 0, 3, 4, 4, 4, 4, 4, 4 };
    return indexOf (kind) < (size_t) numSampleOpKinds ? groups[indexOf (kind)] : 4;
}

juce::Colour SamplerViewShell::OpButton::getKindColour() const
{
    switch (getColourGroup())
    {
        case 0: return juce::Colour (0xff5aa9e6);
        case 1: return juce::Colour (0xff9a7ad6);
        case 2: return juce::Colour (0xffc1a574);
        case 3: return juce::Colour (0xff3aa6a0);
        // Group 4 takes the theme colour that the scope chip and the underlines use for a
        // selection, which ties these buttons to them by eye.
        default: return findColour (QuorColourId::instrumentText);
    }
}

juce::String SamplerViewShell::OpButton::getLabel() const
{
    return samplerOpLabel (kind);
}

void SamplerViewShell::OpButton::paintGlyph (juce::Graphics& g, juce::Rectangle<float> r) const
{
    juce::Path p;
    const float x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();
    const float mx = r.getCentreX(), my = r.getCentreY();
    // Each call starts its own sub-path, so the strokes of a glyph are not joined to each other.
    // The whole-pixel offsets below suit the 12 px square that paintButton passes.
    const auto line = [&p] (float x1, float y1, float x2, float y2) { p.startNewSubPath (x1, y1); p.lineTo (x2, y2); };

    switch (kind)
    {
        case SampleOpKind::normalize:  line (x, y + 1, x + w, y + 1); line (mx, y + h, mx, y + 3); line (mx - 3, y + 6, mx, y + 3); line (mx + 3, y + 6, mx, y + 3); break;
        case SampleOpKind::reverse:  line (x + w, my, x + 1, my); line (x + 1, my, x + 5, my - 4); line (x + 1, my, x + 5, my + 4); break;
        case SampleOpKind::fadeIn:  line (x, y + h, x + w, y); line (x + w, y, x + w, y + h); break;
        case SampleOpKind::fadeOut:  line (x, y, x + w, y + h); line (x, y, x, y + h); break;
        case SampleOpKind::recenter:  line (x, my, x + w, my); p.addEllipse (mx - 2.5f, my - 2.5f, 5.0f, 5.0f); break;
        case SampleOpKind::invert:  line (mx - 3, y, mx - 3, y + h); line (mx - 6, y + 3, mx - 3, y); line (mx, y + 3, mx - 3, y);
                 line (mx + 3, y + h, mx + 3, y); line (mx, y + h - 3, mx + 3, y + h); line (mx + 6, y + h - 3, mx + 3, y + h); break;
        case SampleOpKind::silence:  line (x, my, x + w, my); break;
        // Juce measures arc angles in radians clockwise from the top, so 0.6 to 5.7 draws a loop
        // that is open at the top by about 1.2 radians.
        case SampleOpKind::snapLoop:  p.addCentredArc (mx, my, w * 0.45f, h * 0.4f, 0.0f, 0.6f, 5.7f, true); line (x + w - 2, my - 4, x + w - 1, my); break;
        case SampleOpKind::crop:  line (x + 2, y, x + 2, y + h - 2); line (x, y + h - 2, x + w - 2, y + h - 2);
                 line (x + w - 2, y + h, x + w - 2, y + 2); line (x + w, y + 2, x + 2, y + 2); break;
        case SampleOpKind::cut:  line (x, y, x + w, y + h); line (x + w, y, x, y + h); break;
        case SampleOpKind::copy: p.addRectangle (x, y, w * 0.65f, h * 0.65f); p.addRectangle (x + w * 0.35f, y + h * 0.35f, w * 0.65f, h * 0.65f); break;
        case SampleOpKind::paste: p.addRectangle (x + 1, y + 2, w - 2, h - 2); line (mx - 2, y, mx + 2, y); break;
        case SampleOpKind::silenceRange: line (x, y, x, y + h); line (x + w, y, x + w, y + h); line (x + 2, my, x + w - 2, my); break;
        // Shares its picture with any kind that has no case. The cross is inset by 2 px, which
        // sets it apart from the corner-to-corner cross of cut.
        case SampleOpKind::deleteRange:
        default: line (x + 2, y + 2, x + w - 2, y + h - 2); line (x + w - 2, y + 2, x + 2, y + h - 2); break;
    }
    g.strokePath (p, juce::PathStrokeType (1.3f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));
}

void SamplerViewShell::OpButton::clicked()
{
    // Needed although the button looks dimmed, because a dimmed button can still be clicked:
    // without it, paste would run with an empty clipboard and crop without a selection.
    if (focus == nullptr || ! isOpEnabled())
        return;

    using Action = commands::SampleAction;
    // Maps the button's kind to the action of the edit layer. A new kind needs its own case:
    // whatever leaves the switch without returning becomes deleteRange.
    const auto action = [this]
    {
        switch (kind)
        {
            case SampleOpKind::normalize:    return Action::normalize;
            case SampleOpKind::reverse:      return Action::reverse;
            case SampleOpKind::fadeIn:       return Action::fadeIn;
            case SampleOpKind::fadeOut:      return Action::fadeOut;
            case SampleOpKind::recenter:     return Action::recenter;
            case SampleOpKind::invert:       return Action::invert;
            case SampleOpKind::silence:      return Action::silence;
            case SampleOpKind::snapLoop:     return Action::snapLoop;
            case SampleOpKind::crop:         return Action::crop;
            case SampleOpKind::cut:          return Action::cut;
            case SampleOpKind::copy:         return Action::copy;
            case SampleOpKind::paste:        return Action::paste;
            case SampleOpKind::silenceRange: return Action::silenceRange;
            case SampleOpKind::deleteRange:  break;
        }
        return Action::deleteRange;
    }();
    // A set onSampleAction takes over the edit completely; otherwise it is run here, on the
    // context the focus builds. Only one of the two happens, so the action is not made twice.
    if (owner != nullptr && owner->onSampleAction)
        owner->onSampleAction (action);
    else
        commands::runSampleAction (action, focus->makeSampleEditContext());

    // Called after either path and for each kind, copy included, without asking whether the action
    // changed anything.
    if (owner != nullptr && owner->onOpApplied)
        owner->onOpApplied();
}

void SamplerViewShell::OpButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const bool enabled = isOpEnabled();
    const auto colour = getKindColour();
    const auto r = getLocalBounds().toFloat().reduced (0.5f);

    // Alpha values out of 255: 33 at rest is about 13 percent, 76 when pressed about 30. The
    // disabled test comes first, so a dimmed button does not react to the mouse.
    const juce::uint8 fill = ! enabled ? 10 : down ? 76 : highlighted ? 51 : 33;
    g.setColour (colour.withAlpha (fill));
    g.fillRoundedRectangle (r, 3.0f);
    g.setColour (colour.withAlpha ((juce::uint8) (enabled ? 115 : 41)));
    g.drawRoundedRectangle (r, 3.0f, 1.0f);

    const float alpha = ! enabled ? 0.28f : down ? 1.0f : 0.92f;
    // The text starts at x = 23, after the glyph, and keeps 6 px free on the right; together that
    // is 29.
    const int labelWidth = getWidth() - 29;
    // A button has to be at least 53 px wide to show its label: 53 - 29 = 24. A narrower one shows
    // the glyph alone and centred, at x = 14 for a width of 40.
    const bool withLabel = labelWidth > 23;
    const float glyphX = withLabel ? 6.0f : (float) (getWidth() - 12) * 0.5f;

    g.setColour (colour.withMultipliedAlpha (alpha));
    paintGlyph (g, { glyphX, (float) (getHeight() - 12) * 0.5f, 12.0f, 12.0f });

    if (withLabel)
    {
        g.setFont (labelFont (fonts));
        g.drawText (getLabel(), 23, 0, labelWidth, getHeight(), juce::Justification::centredLeft, true);
    }
}

//============================================================================== ScopeChip
SamplerViewShell::ScopeChip::ScopeChip()
{
    stopFocusGrabs (*this);
}

juce::String SamplerViewShell::ScopeChip::getTooltip()
{
    // Built when asked for, from the values timerCallback last stored, so a text given to
    // setTooltip would not show.
    return scopeChipTooltip (hasSelection, selectionSeconds);
}

void SamplerViewShell::ScopeChip::paint (juce::Graphics& g)
{
    const auto dim = findColour (QuorColourId::textDim);
    const auto selectionColour = findColour (QuorColourId::instrumentText);
    const auto r = getLocalBounds().toFloat().reduced (0.5f);

    g.setColour ((hasSelection ? selectionColour : dim).withMultipliedAlpha (0.1f));
    g.fillRoundedRectangle (r, 4.0f);
    g.setColour ((hasSelection ? selectionColour : dim).withMultipliedAlpha (0.35f));
    g.drawRoundedRectangle (r, 4.0f, 1.0f);

    g.setColour (hasSelection ? selectionColour : dim.withMultipliedAlpha (0.6f));
    g.fillEllipse (8.5f, (float) getHeight() * 0.5f - 3.5f, 7.0f, 7.0f);

    const int w = getWidth();
    // Below 60 px the chip is just its frame and the dot.
    if (w < 60)
        return;

    const auto prefixFont = faceOr (fonts != nullptr ? fonts->regular : nullptr, 11.0f, false);
    const auto valueFont = faceOr (fonts != nullptr ? fonts->medium : nullptr, 11.0f, false);
    const auto longValue = scopeChipValue (hasSelection, selectionSeconds, true);
    const float prefixWidth = prefixFont.getStringWidthFloat ("Scope:");
    const float longWidth = valueFont.getStringWidthFloat (longValue);

    float x = 21.5f;
    // The prefix is drawn only when the long value fits beside it. The 30 stands for the 21.5 px
    // before the text and the 8 px after it, and the 5 is the gap behind the prefix.
    if ((float) (w - 30) >= longWidth + prefixWidth + 5.0f)
    {
        g.setColour (dim.withAlpha ((juce::uint8) 191));
        g.setFont (prefixFont);
        g.drawText ("Scope:", juce::Rectangle<float> (x, 0.0f, prefixWidth + 1.0f, (float) getHeight()), juce::Justification::centredLeft, false);
        x += prefixWidth + 5.0f;
    }

    // Space is given up in steps: first the prefix goes, then the duration, and last the text is
    // cut with an ellipsis. With the prefix shown, the test above has already made sure that the
    // long value fits in this room.
    const float room = (float) w - x - 8.0f;
    const auto shown = longWidth <= room ? longValue : scopeChipValue (hasSelection, selectionSeconds, false);
    g.setColour (hasSelection ? selectionColour : findColour (QuorColourId::text));
    g.setFont (valueFont);
    g.drawText (shown, juce::Rectangle<float> (x, 0.0f, juce::jmax (0.0f, room), (float) getHeight()), juce::Justification::centredLeft, true);
}

//============================================================================== SplitHandle
SamplerViewShell::SplitHandle::SplitHandle()
{
    stopFocusGrabs (*this);
    // Makes juce repaint the handle when the mouse enters or leaves, which paint() needs for its
    // hover look.
    setRepaintsOnMouseActivity (true);
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
}

void SamplerViewShell::SplitHandle::mouseDown (const juce::MouseEvent&)
{
    dragging = true;
    repaint();
    if (onDragStart)
        onDragStart();
}

void SamplerViewShell::SplitHandle::mouseDrag (const juce::MouseEvent& e)
{
    // Passes the whole distance since the press, not the step since the last event. The shell adds
    // it to the height noted at the start, so rounding errors do not pile up over a long drag.
    if (onDrag)
        onDrag (juce::roundToInt (e.position.y - e.mouseDownPosition.y));
}

void SamplerViewShell::SplitHandle::mouseUp (const juce::MouseEvent&)
{
    dragging = false;
    repaint();
    if (onDragEnd)
        onDragEnd();
}

// Juce sends this after the second mouseUp, so onDragEnd has already stored the split by then; the
// 0 stored by the double-click comes last and wins.
void SamplerViewShell::SplitHandle::mouseDoubleClick (const juce::MouseEvent&)
{
    if (onDoubleClick)
        onDoubleClick();
}

void SamplerViewShell::SplitHandle::paint (juce::Graphics& g)
{
    // The dragging flag keeps the handle lit for the whole drag, even when the strip has reached
    // its floor and the mouse has left the handle.
    const bool active = dragging || isMouseOverOrDragging();
    if (active)
    {
        g.setColour (findColour (QuorColourId::accent).withMultipliedAlpha (0.12f));
        g.fillRect (getLocalBounds());
    }
    g.setColour (findColour (QuorColourId::textDim).withMultipliedAlpha (active ? 0.85f : 0.45f));
    g.fillRoundedRectangle (juce::Rectangle<float> (26.0f, 2.0f).withCentre (getLocalBounds().toFloat().getCentre()), 1.0f);
}

//============================================================================== the shell
SamplerViewShell::SamplerViewShell (commands::EditDoor& d, core::SamplerFocus& f)
    : door (d),
      focus (f),
      keymapStrip (d, f)
{
    stopFocusGrabs (*this);

    static const char* const tabLabels[4] = { "WAVEFORM", "SLICE", "KEYZONES", "FX" };
    for (int i = 0; i < 4; ++i)
    {
        auto& tab = tabs[(size_t) i];
        tab.label = tabLabels[i];
        // Ids run from 1 and indices from 0: the glyph and tooltip use the id, the tabs array the
        // index.
        tab.tabId = i + 1;
        // Has to agree with activeTab, which starts at 0. setActiveTab (0) would return at once
        // and so could not put a wrong first state right.
        tab.selected = i == 0;
        tab.comingSoon = i == 1 || i == 3;
        // The children point at the shell's own font set. setFonts assigns into that object, so
        // these pointers stay valid and need no second round.
        tab.fonts = &fonts;
        addAndMakeVisible (tab);
    }

    sampleList.door = &door;
    sampleList.focus = &focus;
    sampleList.fonts = &fonts;
    // addChildComponent leaves a child hidden, so the controls of KEYZONES stay out of sight until
    // setActiveTab shows them.
    addChildComponent (sampleList);
    addChildComponent (keymapStrip);
    for (auto* b : { &addSampleButton, &fitButton, &fullButton, &layoutButton })
    {
        stopFocusGrabs (*b);
        addChildComponent (*b);
    }
    splitHandle.setTooltip (samplerTips::splitHandle);
    addChildComponent (splitHandle);

    snapButton.focus = &focus;
    addAndMakeVisible (snapButton);
    for (int i = 0; i < 4; ++i)
    {
        // The index becomes the kind that ZoomButton switches on, so 3 is the help button.
        zoomButtons[(size_t) i].kind = i;
        zoomButtons[(size_t) i].owner = this;
        addAndMakeVisible (zoomButtons[(size_t) i]);
    }
    for (int i = 0; i < numSampleOpKinds; ++i)
    {
        auto& op = opButtons[(size_t) i];
        // Slot i holds the kind with index i. timerCallback finds buttons by indexOf (kind) and
        // relies on this order.
        op.kind = sampleOpKindAt (i);
        op.focus = &focus;
        op.owner = this;
        op.fonts = &fonts;
        addAndMakeVisible (op);
    }
    scopeChip.fonts = &fonts;
    addAndMakeVisible (scopeChip);
    stopFocusGrabs (keymapStrip);
    stopFocusGrabs (sampleList);

    // Has to come after the loop that sets tabId, because the text is looked up by it; the op
    // tooltips below depend on kind in the same way.
    for (auto& tab : tabs)
        tab.setTooltip (samplerTabTooltip (tab.tabId));
    snapButton.setTooltip (samplerTips::snapButton);
    zoomButtons[0].setTooltip (samplerTips::zoomOut);
    zoomButtons[1].setTooltip (samplerTips::zoomFit);
    zoomButtons[2].setTooltip (samplerTips::zoomIn);
    zoomButtons[3].setTooltip (samplerTips::help);
    addSampleButton.setTooltip (samplerTips::addSample());
    fitButton.setTooltip (samplerTips::fitKeys);
    fullButton.setTooltip (samplerTips::fullKeys);
    layoutButton.setTooltip (samplerTips::layout);
    for (auto& op : opButtons)
        op.setTooltip (samplerOpTooltip (op.kind));

    tabs[0].onClick = [this] { setActiveTab (0); };
    // The page number is not the tab's index: the third tab opens page 1. The two "coming soon"
    // tabs get no handler.
    tabs[2].onClick = [this] { setActiveTab (1); };
    installKeyzoneHandlers();

    // Takes over the split kept in the focus before the first layout; 0 means an automatic height.
    keymapSplit = focus.getKeymapSplit();

    // Starts from the height on screen and not from keymapSplit, which may be 0. With a strip of
    // 200 px, 30 px down asks for 230 and 150 px up stops at 80.
    splitHandle.onDragStart = [this] { splitDragStart = keymapStrip.getHeight(); };
    splitHandle.onDrag = [this] (int dy)
    {
        // A drag past the top keeps the keyboard at its floor; only a double-click means automatic.
        keymapSplit = juce::jmax (80, splitDragStart + dy);
        layoutKeyzonesTab();
        // The layout may give the strip a different height from the one asked for. Reading it back
        // means that onDragEnd stores what is really shown.
        keymapSplit = keymapStrip.getHeight();
    };
    splitHandle.onDragEnd = [this]
    {
        // The split is stored once, at the end of the drag and not on each move. A plain click
        // also comes through here, but without onDrag keymapSplit is unchanged, and an automatic 0
        // stays 0.
        focus.setKeymapSplit (keymapSplit);
        fireChanged();
    };
    splitHandle.onDoubleClick = [this]
    {
        keymapSplit = 0;
        layoutKeyzonesTab();
        focus.setKeymapSplit (0);
        fireChanged();
    };

    // A poll of what the editor changes without telling the shell; at the rest period already.
    setPollsAtRest (true);
    startTimer (100);
}

SamplerViewShell::~SamplerViewShell()
{
    // Stops the ticks before the members they read are destroyed.
    stopTimer();
}

void SamplerViewShell::setFonts (const FontSet& newFonts)
{
    // Assigned in place because the tabs, op buttons, chip and list hold pointers to this object;
    // the keymap strip is handed the set separately.
    fonts = newFonts;
    keymapStrip.setFonts (newFonts);
    sampleList.repaint();
    // The op labels have new widths in the new font, so the button rows are measured and placed
    // again, and waveformTop may move with them.
    resized();
    repaint();
}

void SamplerViewShell::setActiveTab (int tab)
{
    // Choosing the shown page again does nothing: no onTabChanged and no new layout.
    if (tab == activeTab)
        return;

    activeTab = tab;
    const bool waveform = tab == 0;
    tabs[0].selected = waveform;
    tabs[2].selected = ! waveform;
    tabs[0].repaint();
    tabs[2].repaint();

    // The chip tells what the WAVEFORM page's edit buttons act on; on KEYZONES it would lie
    // over the key map.
    snapButton.setVisible (waveform);
    scopeChip.setVisible (waveform);
    // Stops at 3 so that the help button, index 3, stays visible on both pages.
    for (int i = 0; i < 3; ++i)
        zoomButtons[(size_t) i].setVisible (waveform);
    for (auto& op : opButtons)
        op.setVisible (waveform);
    for (juce::Component* c : { (juce::Component*) &sampleList, (juce::Component*) &addSampleButton, (juce::Component*) &fitButton,
                                (juce::Component*) &fullButton, (juce::Component*) &layoutButton, (juce::Component*) &splitHandle,
                                (juce::Component*) &keymapStrip })
        c->setVisible (! waveform);

    // Passes true for KEYZONES. The children are already switched by now, but the new layout comes
    // only afterwards.
    if (onTabChanged)
        onTabChanged (! waveform);
    resized();
    repaint();
}

juce::Rectangle<int> SamplerViewShell::getWaveformArea() const
{
    // Uses waveformTop from the last layout: a shell 300 px high with the top at 94 leaves 206 px.
    // One too short for its button rows gives a height of 0, not a negative one.
    return { 0, waveformTop, getWidth(), juce::jmax (0, getHeight() - waveformTop) };
}

// Answering false lets the mouse through to what lies behind the shell. The row at waveformTop
// itself already belongs to the waveform editor.
bool SamplerViewShell::hitTest (int, int y)
{
    // On WAVEFORM everything below the buttons belongs to the waveform editor laid there.
    return activeTab == 1 || y < waveformTop;
}

void SamplerViewShell::resized()
{
    const auto l = computeSamplerShellLayout (getWidth(), labelWidths (&fonts));
    // Kept because hitTest, getWaveformArea and paint all need the same edge between the calls of
    // resized().
    waveformTop = l.waveformTop;
    scopeUnderlines = l.scopeUnderlines;

    for (int i = 0; i < 4; ++i)
    {
        tabs[(size_t) i].setBounds (l.tabs[(size_t) i]);
        zoomButtons[(size_t) i].setBounds (l.zoomButtons[(size_t) i]);
    }
    snapButton.setBounds (l.snapButton);
    scopeChip.chipWidth = l.chipWidth;
    scopeChip.setBounds (l.scopeChip);
    for (size_t i = 0; i < opButtons.size(); ++i)
        opButtons[i].setBounds (l.opButtons[i]);

    // Places the KEYZONES controls even while they are hidden, so their bounds follow each change
    // of size.
    layoutKeyzonesTab();
}

void SamplerViewShell::layoutKeyzonesTab()
{
    // Kept apart from resized() so that dragging the split handle moves only these controls,
    // without measuring the op labels again.
    const auto l = computeKeyzonesLayout (getWidth(), getHeight(), keymapSplit);
    keymapStrip.setBounds (l.strip);
    splitHandle.setBounds (l.handle);
    addSampleButton.setBounds (l.addSample);
    fullButton.setBounds (l.full);
    fitButton.setBounds (l.fit);
    layoutButton.setBounds (l.layout);
    sampleList.setBounds (l.list);
}

double SamplerViewShell::getSelectionSeconds() const
{
    const auto selection = focus.getSampleSelection();
    const auto* instrument = activeInstrument();
    // Without a valid selection, an instrument or a sample there is nothing to measure, and the
    // chip gets 0.
    if (! selection.isValid() || instrument == nullptr || instrument->samples.empty())
        return 0.0;
    const auto& sample = instrument->samples[(size_t) focus.getActiveSampleIndex()];
    // Guards the division below against a sample that has no usable rate.
    if (sample.sampleRate <= 0.0)
        return 0.0;
    // Converted before dividing to keep the fraction: 11025 frames at 44100 Hz give 0.25 s.
    return (double) (selection.end - selection.start) / sample.sampleRate;
}

void SamplerViewShell::underlineRepaint()
{
    for (const auto& line : scopeUnderlines)
        if (! line.isEmpty())
            repaint (line.getX(), line.getY() - 1, line.getWidth(), 3);
}

// Compares the current state with what was last seen and repaints only the parts that differ, so a
// tick without changes draws nothing.
void SamplerViewShell::timerCallback()
{
    const bool sel = focus.getSampleSelection().isValid();
    const bool clip = ! focus.getSampleClipboard().isEmpty();

    if (sel != hasSelection)
    {
        hasSelection = sel;
        using K = SampleOpKind;
        // These are the kinds for which isOpEnabled asks about the selection. A new kind that
        // depends on it belongs in this list too, or its dimming would lag behind.
        for (auto kind : { K::crop, K::cut, K::copy, K::silenceRange, K::deleteRange })
            opButtons[indexOf (kind)].repaint();
        underlineRepaint();
    }

    const double secs = getSelectionSeconds();
    // Half of the 0.01 s step the chip shows for short selections: from 0.250 to 0.254 nothing is
    // redrawn, to 0.256 it is. The stored value stays until then, so slow small changes add up and
    // are not missed.
    if (sel != scopeChip.hasSelection || std::abs (secs - scopeChip.selectionSeconds) > 0.005)
    {
        scopeChip.hasSelection = sel;
        scopeChip.selectionSeconds = secs;
        scopeChip.repaint();
        underlineRepaint();
    }

    if (clip != hasClipboard)
    {
        hasClipboard = clip;
        opButtons[indexOf (SampleOpKind::paste)].repaint();
    }

    const int index = focus.getActiveInstrument();
    const auto* instrument = activeInstrument();

    int hash = -1;
    if (instrument != nullptr)
    {
        // A fingerprint of the zones, in unsigned arithmetic so that overflow wraps in a defined
        // way. Instrument 2 with 3 samples starts at 2003; a region from 48 to 59 on sample 0
        // makes it 2003 * 31 + 48 * 131 + 59 * 17 = 69384.
        auto h = (std::uint32_t) (index * 1000 + (int) instrument->samples.size());
        for (const auto& region : instrument->regions)
            h = h * 31u + (std::uint32_t) region.lowNote * 131u + (std::uint32_t) region.highNote * 17u + (std::uint32_t) region.sampleIndex;
        hash = (int) h;
    }
    if (hash != zoneHash)
    {
        zoneHash = hash;
        sampleList.repaint();
        keymapStrip.repaint();
    }

    // Leaves the zones out on purpose: the key range is fitted again when the instrument or its
    // number of samples changes, say from 2003 to 2004, but does not jump while a zone is being
    // edited. Starting at -1, the first tick with an instrument fits it as well.
    const int key = instrument != nullptr ? index * 1000 + (int) instrument->samples.size() : -1;
    if (key != instrumentKey)
    {
        instrumentKey = key;
        keymapStrip.fitKeyRangeToZones();
    }
}

void SamplerViewShell::paint (juce::Graphics& g)
{
    g.setColour (findColour (QuorColourId::textDim).withAlpha ((juce::uint8) 46));
    // The dividing line lies on the last row above waveformTop, so the waveform editor laid below
    // does not cover it.
    g.fillRect (8, waveformTop - 1, getWidth() - 16, 1);

    // Reads the chip's copy of the state, so chip and underlines agree; timerCallback asks for
    // both to be repainted when it changes.
    if (scopeChip.hasSelection && activeTab == 0)
    {
        // Marks the buttons the selection scopes: Normalize to Recenter.
        g.setColour (findColour (QuorColourId::instrumentText).withAlpha ((juce::uint8) 217));
        for (const auto& line : scopeUnderlines)
            g.fillRect (line);
    }
}
} // namespace quornote
