// The chrome bar's master meter, volume chip and slice sensitivity chip.
#include "QuorNoteChromeBar.h"

#include "core/ProductName.h"
#include "ui/look/ColourTheme.h"

#include <cmath>

namespace cid = quornote::QuorColourId;
using quornote::gainToMeterFraction;
using quornote::meterFractionToGain;

namespace
{
const juce::Colour red (0xffe06a5a);
using quornote::amber;
const juce::Colour green (0xff5fb463);
// The alpha is part of this colour (0xf2, 242 of 255): the gain figure is painted with it as it
// stands, while the fader's box and handle put their own alpha in its place.
const juce::Colour faderBlue (0xf25aa9e6);

juce::Font boldFont (float height) { return juce::Font (height, juce::Font::bold); }

/** Opens a callout with the slider, pointing at the chip, in the chip's top-level component. */
void launchCallout (juce::Component& chip, std::unique_ptr<juce::Slider> slider)
{
    // The callout becomes a child of the top-level component, so the chip's bounds are converted
    // to that component's coordinates; a callout without a parent takes screen coordinates.
    auto* top = chip.getTopLevelComponent();
    const auto area = top != nullptr ? top->getLocalArea (&chip, chip.getLocalBounds()) : chip.getScreenBounds();
    // The call returns at once and the callout owns the slider from here on. Whatever a caller
    // wants to set on the slider has to be set before launchCallout().
    juce::CallOutBox::launchAsynchronously (std::move (slider), area, top);
}
} // namespace

//==============================================================================
std::unique_ptr<juce::Slider> QuorNoteChromeBar::makeCalloutSlider (const juce::String& name, double value, const juce::String& tooltip)
{
    auto slider = std::make_unique<juce::Slider> (name);
    slider->setSliderStyle (juce::Slider::LinearHorizontal);
    slider->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // An interval of 0.0 leaves the slider without steps. The volume chip puts a meter position in
    // this range and converts it on the way in and out; the sensitivity chip uses the value
    // directly.
    slider->setRange (0.0, 1.0, 0.0);
    slider->setSize (180, 22);
    // Opening a callout is no change of the value, so nothing is notified; the callers attach
    // their onValueChange after this.
    slider->setValue (value, juce::dontSendNotification);
    slider->setTooltip (tooltip);
    return slider;
}

//============================================================================== master meter
QuorNoteChromeBar::MasterMeter::MasterMeter()
{
    // The meter takes the clicks itself and its children take none. The next call leaves the
    // keyboard focus where it was when the meter is clicked.
    setInterceptsMouseClicks (true, false);
    setMouseClickGrabsKeyboardFocus (false);
    refreshTooltip();
}

// A load of 0.374 gives "CPU 37%" in mode 0, "37%" in mode 1 and nothing from mode 2 on, where the
// ring stands alone. The load isn't limited: 1.2 reads "120%".
juce::String QuorNoteChromeBar::MasterMeter::cpuLabel (int mode, float load)
{
    if (mode >= 2)
        return {};
    return (mode == 0 ? "CPU " : "") + juce::String (juce::roundToInt (load * 100.0f)) + "%";
}

// The column at the right end for the CPU ring and figure. The 18 px of the narrowest mode are
// what paint() reserves for the ring; the wider modes add the text.
int QuorNoteChromeBar::MasterMeter::getLabelWidth() const
{
    return mode == 0 ? 58 : (mode == 1 ? 38 : 18);
}

// The width left of the label column and its gap, which painting, presses and the wheel all go by.
// A meter 300 px wide has 300 - 68 = 232 px in mode 0; one narrower than column and gap gets 0,
// not a negative width.
int QuorNoteChromeBar::MasterMeter::getBarsWidth() const
{
    const int labelWidth = getLabelWidth();
    const int gap = mode == 2 ? 6 : 10;
    return getWidth() - juce::jmin (getWidth(), labelWidth + gap);
}

// Repaints the whole meter and counts it. setLevels() adds to the same count for its partial
// repaints; hovering and the muted pulse repaint without counting.
void QuorNoteChromeBar::MasterMeter::requestRepaint()
{
    ++repaintRequests;
    repaint();
}

// Each call lets the hold ticks fall by a tenth unless the level is higher, so their speed depends
// on how often this is called. A hold of 0.8 over a steady level of 0.5 goes 0.72, 0.648, 0.583,
// 0.525 and then rests at 0.5.
void QuorNoteChromeBar::MasterMeter::setLevels (float left, float right, float load)
{
    const float newHoldLeft = juce::jmax (holdLeft * 0.9f, left);
    const float newHoldRight = juce::jmax (holdRight * 0.9f, right);
    // Compared as positions on the meter, not as gains, because the position is what shows: 0.0033
    // is about one pixel of a 300 px bar.
    const auto moved = [] (float a, float b) { return std::abs (gainToMeterFraction (a) - gainToMeterFraction (b)) > 0.0033f; };
    // This has to come before the members are overwritten below, since it compares the new values
    // with the stored ones.
    const bool changed = moved (left, levelLeft) || moved (right, levelRight) || moved (newHoldLeft, holdLeft)
                         || moved (newHoldRight, holdRight) || std::abs (load - cpu) > 0.003f;

    levelLeft = left;
    levelRight = right;
    holdLeft = newHoldLeft;
    holdRight = newHoldRight;
    cpu = load;
    // Smaller movements are stored without a repaint. repaintMovedMarks() compares with what is on
    // screen, not with the previous call, so they still count when the next repaint is due.
    if (changed)
    {
        ++repaintRequests;
        repaintMovedMarks();
    }
}

// The order matters: entries 0 and 1 belong to the left bar, 2 and 3 to the right one, and 4 is
// the CPU load. repaintMovedMarks() finds the bar as index / 2 and handles the load apart.
std::array<float, 5> QuorNoteChromeBar::MasterMeter::marks() const
{
    return { gainToMeterFraction (levelLeft), gainToMeterFraction (holdLeft),
             gainToMeterFraction (levelRight), gainToMeterFraction (holdRight), cpu };
}

void QuorNoteChromeBar::MasterMeter::repaintMovedMarks()
{
    // Where paint() puts the bars: a level's rounded end and a hold tick touch the pixels up to 3
    // either side of their position. Each area reaches the meter's right end, as a whole repaint
    // does: the renderer fills a shape that an area's right edge cuts a shade lighter in the
    // area's last column.
    const int W = getWidth(), H = getHeight();
    // The same 9 px start and the same width as the bars in paint(); the strips repainted here
    // miss their marks if the two drift apart.
    const float barX = 9.0f, barWidth = juce::jmax (0.0f, (float) getBarsWidth() - 9.0f);
    const auto now = marks();
    // The left edge of each bar's strip. W means that nothing on that bar moved.
    int left[2] = { W, W };
    for (size_t i = 0; i < 4; ++i)
    {
        if (! shown[i].differsFrom (now[i]))
            continue;
        // The lower of the old and new positions covers both erasing and drawing. With bars 232 px
        // wide, a level falling from 0.8 to 0.5 gives 9 + 223 * 0.5 = 120.5, so the strip starts
        // at 120 - 3 = 117.
        const float from = juce::jmin (shown[i].lo, now[i]);
        // The range starts again at the new value, although the repaint is still to come; paint()
        // widens it by whatever the marks are when it runs.
        shown[i] = { now[i], now[i] };
        left[i / 2] = juce::jmin (left[i / 2], (int) std::floor (barX + barWidth * from) - 3);
    }
    for (int bar = 0; bar < 2; ++bar)
        if (left[bar] < W)
            repaint (juce::Rectangle<int> (left[bar], (H - 12) / 2 + 8 * bar - 1, W - left[bar], 6));

    // The ring and the figure both depend on the load, so the label column is repainted as a
    // whole.
    if (shown[4].differsFrom (cpu))
    {
        shown[4] = { cpu, cpu };
        const int labelX = W - juce::jmin (W, getLabelWidth());
        repaint (juce::Rectangle<int> (labelX, 0, W - labelX, H));
    }
}

void QuorNoteChromeBar::MasterMeter::setMode (int m)
{
    if (m == mode)
        return;
    // The mode moves the edge between bars and label column, so all of the meter has to be painted
    // again. The shown ranges are fractions of the bar and need no conversion.
    mode = m;
    requestRepaint();
}

void QuorNoteChromeBar::MasterMeter::refreshTooltip()
{
    const auto product = getProductName();
    const auto head = gain <= 0.0f ? juce::String ("Master Volume -- MUTED\nYou have turned the sound all the way down. Nothing is broken.\n")
                                   : "Master Volume\nHow loud " + product + " plays: " + quornote::formatMasterGain (gain) + ".\n";
    setTooltip (head
                + "\nSet it:  drag left or right anywhere on the bars.\nNudge:  scroll the wheel over them.\n"
                  "Back to full:  double-click.\nAffects:  what you hear only -- your exported files stay at full volume.\n"
                  "Bars:  the left and right level. Green is fine, red is too loud.\n"
                  "Tick:  your loudest moment just now -- it slides back down on its own.\nRing:  how hard "
                + product + " is working your computer (its CPU use).");
}

// True while the meter is muted and can be seen. isVisible() tells only the meter's own flag, so
// the parent is asked about the rest of the chain; without a parent the meter's own window
// decides.
bool QuorNoteChromeBar::MasterMeter::shouldPulse() const
{
    if (gain > 0.0f || ! isVisible())
        return false;
    if (auto* parent = getParentComponent())
        return parent->isShowing();
    auto* peer = getPeer();
    return peer != nullptr && ! peer->isMinimised();
}

// Starts or stops the timer only when its state has to change, so repeated calls don't restart a
// running one. Needs calling again when a muted meter comes back into view, as a stopped timer
// can't notice that.
void QuorNoteChromeBar::MasterMeter::updateMutedPulse()
{
    const bool run = shouldPulse();
    if (run && ! isTimerRunning())
    {
        startTimer (40);
    }
    else if (! run && isTimerRunning())
    {
        stopTimer();
        // Back to full strength, so that the dot doesn't start faint when the meter is next muted.
        pulse = 1.0f;
        repaint (1, 1, getBarsWidth() - 2, getHeight() - 2);
    }
}

void QuorNoteChromeBar::MasterMeter::timerCallback()
{
    // A meter that was hidden while muted is noticed here, and updateMutedPulse() then stops this
    // timer.
    if (! shouldPulse())
    {
        updateMutedPulse();
        return;
    }
    // One cycle takes 35 ticks of 40 ms, which is 1.4 seconds.
    pulsePhase += 1.0f / 35.0f;
    if (pulsePhase > 1.0f)
        pulsePhase -= 1.0f;
    // The cosine is brought to the range 0.25 to 1: full at phase 0, 0.25 at phase 0.5. The dot
    // fades but never quite disappears.
    pulse = 0.25f + 0.75f * (0.5f + 0.5f * std::cos (juce::MathConstants<float>::twoPi * pulsePhase));
    repaint (1, 1, getBarsWidth() - 2, getHeight() - 2);
}

// The way by which the gain changes, from the mouse as from outside. The gain is stored first
// because the tooltip, the pulse and the callback all read the member; the pulse is looked at only
// when the change crosses into or out of mute.
void QuorNoteChromeBar::MasterMeter::takeGain (float newGain, bool report)
{
    const bool wasMuted = gain <= 0.0f;
    gain = newGain;
    refreshTooltip();
    if (wasMuted != (gain <= 0.0f))
        updateMutedPulse();
    if (report && onGainChange)
        onGainChange (gain);
    requestRepaint();
}

// Takes over a gain set elsewhere without reporting it. A receiver of onGainChange can therefore
// answer with this call: the same value is dropped here, and a different one still causes no
// second report.
void QuorNoteChromeBar::MasterMeter::showGain (float newGain)
{
    const float g = juce::jlimit (0.0f, 1.0f, newGain);
    if (std::abs (g - gain) >= 0.00001f)
        takeGain (g, false);
}

// The left and other buttons count, the right one doesn't, nor does a press on the label column:
// with bars 232 px wide, x = 231 is the last that does.
bool QuorNoteChromeBar::MasterMeter::pressCounts (const juce::MouseEvent& e) const
{
    return ! e.mods.isRightButtonDown() && e.x >= 0 && e.x < getBarsWidth() && e.y >= 0 && e.y < getHeight();
}

void QuorNoteChromeBar::MasterMeter::setGainFromX (float x)
{
    const int barsWidth = getBarsWidth();
    // Without this, a meter too narrow for bars would divide by zero below.
    if (barsWidth < 1)
        return;
    // A drag past either end stays at that end. The fader spans the bars' full width from x = 0,
    // so x = 116 of 232 is position 0.5, whereas the level bars begin 9 px in, after their letter.
    const float newGain = meterFractionToGain (juce::jlimit (0.0f, 1.0f, x / (float) barsWidth));
    if (std::abs (newGain - gain) < 0.00001f)
        return;
    takeGain (newGain, true);
}

void QuorNoteChromeBar::MasterMeter::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void QuorNoteChromeBar::MasterMeter::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void QuorNoteChromeBar::MasterMeter::mouseDown (const juce::MouseEvent& e)
{
    if (! pressCounts (e))
        return;
    // Only a press that counted starts a drag; one that began on the label column changes nothing
    // when it moves over the bars.
    dragging = true;
    setGainFromX (e.position.x);
}

void QuorNoteChromeBar::MasterMeter::mouseDrag (const juce::MouseEvent& e)
{
    // No bounds check here: a drag that has begun may leave the meter, and setGainFromX() limits
    // the position.
    if (dragging)
        setGainFromX (e.position.x);
}

void QuorNoteChromeBar::MasterMeter::mouseUp (const juce::MouseEvent&)
{
    if (! dragging)
        return;
    dragging = false;
    // Sent even if the press and the drag changed nothing, so a receiver gets a repeat of the last
    // value at the end of each gesture.
    if (onGainChange)
        onGainChange (gain);   // the gesture's final value
}

void QuorNoteChromeBar::MasterMeter::mouseDoubleClick (const juce::MouseEvent& e)
{
    // The presses of the double-click have already moved the gain to the pointer through
    // mouseDown(); full gain then replaces that.
    if (pressCounts (e))
        takeGain (1.0f, true);
}

void QuorNoteChromeBar::MasterMeter::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (e.mods.isCtrlDown())
        return juce::Component::mouseWheelMove (e, wheel);   // the editor zooms, over the meter too
    // isReversed marks a wheel whose direction the system has flipped; changing the sign back
    // makes the same physical turn louder on either setting.
    const float deltaY = wheel.isReversed ? -wheel.deltaY : wheel.deltaY;
    // Sideways scrolling arrives with a deltaY of about 0 and must not count as a step down.
    if (e.x < 0 || e.x >= getBarsWidth() || std::abs (deltaY) < 0.0001f)
        return;
    // The step is 0.02 of the meter whatever the size of deltaY, so 50 steps cross it. On the
    // scale painted below that is 1.2 dB a step.
    const float fraction = juce::jlimit (0.0f, 1.0f, gainToMeterFraction (gain) + (deltaY > 0.0f ? 0.02f : -0.02f));
    takeGain (meterFractionToGain (fraction), true);
}

void QuorNoteChromeBar::MasterMeter::paint (juce::Graphics& g)
{
    // What is painted now may stay on screen beside what a later partial repaint draws.
    const auto now = marks();
    // The ranges are widened even when only a strip is being repainted, as this method doesn't
    // look at the clip area.
    for (size_t i = 0; i < now.size(); ++i)
        shown[i].include (now[i]);

    const int W = getWidth(), H = getHeight();
    const int barsWidth = getBarsWidth();
    const bool muted = gain <= 0.0f;
    // While muted, the letters, bars and hold ticks fade to 0.28 and the scale is left out; the
    // CPU ring keeps its strength, since the load has nothing to do with the volume.
    const float dim = muted ? 0.28f : 1.0f;
    const auto dimText = findColour (cid::textDim);
    const float bw = (float) barsWidth;

    // The fader.
    if (hovered || dragging || gain < 1.0f)
    {
        const auto base = muted ? red : faderBlue.withAlpha (1.0f);
        const auto box = juce::Rectangle<float> (0.5f, 0.5f, bw - 1.0f, (float) H - 1.0f);
        g.setColour (base.withAlpha (muted ? 0.07f : 0.05f));
        g.fillRoundedRectangle (box, 3.0f);
        g.setColour (base.withAlpha (muted ? 0.34f : 0.18f));
        g.drawRoundedRectangle (box, 3.0f, 1.0f);
        // The handle's position. Within the first pixel neither the filled part nor the handle is
        // drawn.
        const float p = gainToMeterFraction (gain) * (bw - 1.0f);
        if (p > 1.0f)
        {
            g.setColour (base.withAlpha (36.0f / 255.0f));
            g.fillRoundedRectangle (box.withWidth (p), 3.0f);
            g.setColour (base.withAlpha (217.0f / 255.0f));
            g.fillRect (juce::Rectangle<float> (p - 1.0f, 0.5f, 1.5f, (float) H - 1.0f));
        }
    }

    // The scale: a tick every 6 dB, and labels where there is room.
    if (! muted && barsWidth >= 200)
    {
        g.setColour (dimText.withAlpha (56.0f / 255.0f));
        // Position and decibels are linear over 60 dB: -60 is at the left edge, -30 in the middle.
        // The ticks span the full width, as the fader does.
        for (int dB = -60; dB <= 0; dB += 6)
            g.fillRect (juce::Rectangle<float> (bw * (float) (dB + 60) / 60.0f - 0.5f, 4.0f, 1.0f, (float) H - 8.0f));
        if (barsWidth >= 300)
        {
            g.setColour (dimText.withAlpha (140.0f / 255.0f));
            g.setFont (juce::Font (7.0f));
            // The closest labels, -6 and 0, are a tenth of the width apart: 30 px at the minimum
            // of 300, which leaves room for text areas of 24 px.
            for (int dB : { -60, -36, -18, -6, 0 })
            {
                const float x = bw * (float) (dB + 60) / 60.0f - 0.5f;
                g.drawText (juce::String (dB), juce::Rectangle<float> (x - 12.0f, 0.0f, 24.0f, 7.0f), juce::Justification::centred, false);
            }
        }
    }

    // The bars.
    const float barTop = (float) ((H - 12) / 2);
    // repaintMovedMarks() repeats this geometry: two bars of 4 px, the second 8 px below the
    // first, 12 px in all, centred with whole-number division.
    const auto drawBar = [&] (float y, const char* name, float level, float hold)
    {
        g.setColour (dimText.withMultipliedAlpha (dim));
        g.setFont (juce::Font (8.0f));
        g.drawText (name, juce::Rectangle<float> (0.0f, y - 2.0f, 9.0f, 8.0f), juce::Justification::centred, false);

        const auto bar = juce::Rectangle<float> (9.0f, y, juce::jmax (0.0f, bw - 9.0f), 4.0f);
        g.setColour (juce::Colour (0xff0c111b).withMultipliedAlpha (dim));
        g.fillRoundedRectangle (bar, 2.0f);

        const float width = bar.getWidth() * gainToMeterFraction (level);
        if (width > 0.5f)
        {
            // The gradient spans the whole bar, not the filled part, so a colour belongs to a
            // position: green up to 0.7, amber at 0.8, red at the right end. A quiet signal shows
            // green only.
            juce::ColourGradient gradient (green.withMultipliedAlpha (dim), bar.getX(), 0.0f,
                                           red.withMultipliedAlpha (dim), bar.getRight(), 0.0f, false);
            gradient.addColour (0.7, green.withMultipliedAlpha (dim));
            gradient.addColour (0.8, amber.withMultipliedAlpha (dim));
            g.setGradientFill (gradient);
            g.fillRoundedRectangle (bar.withWidth (width), 2.0f);
        }

        g.setColour (juce::Colours::white.withAlpha (0.7f * dim));
        // The hold tick is drawn at silence too, where it rests at the bar's left end.
        g.fillRect (juce::Rectangle<float> (bar.getX() + bar.getWidth() * gainToMeterFraction (hold) - 0.75f, y, 1.5f, 4.0f));
    };
    drawBar (barTop, "L", levelLeft, holdLeft);
    drawBar (barTop + 8.0f, "R", levelRight, holdRight);

    // The CPU ring and figure in the label column.
    const int labelWidth = getLabelWidth();
    const int labelX = W - juce::jmin (W, labelWidth);
    const int ringArea = juce::jmin (labelWidth, 18);
    const auto ring = juce::Rectangle<float> ((float) labelX + (float) (ringArea - 16) / 2.0f, ((float) H - 16.0f) / 2.0f, 16.0f, 16.0f);
    juce::Path full;
    // The last argument hollows the pie out to 0.6 of its size, which makes it a ring. Angles run
    // clockwise from the top.
    full.addPieSegment (ring, 0.0f, juce::MathConstants<float>::twoPi, 0.6f);
    g.setColour (dimText.withAlpha (102.0f / 255.0f));
    g.fillPath (full);
    if (cpu > 0.01f)
    {
        juce::Path arc;
        // The ring is full at a load of 1 and stays full above it, while the figure goes on
        // counting.
        arc.addPieSegment (ring, 0.0f, juce::MathConstants<float>::twoPi * juce::jmin (cpu, 1.0f), 0.6f);
        g.setColour (cpu > 0.85f ? red : (cpu > 0.6f ? amber : green));
        g.fillPath (arc);
    }
    if (mode < 2)
    {
        // After the ring's 18 px and a gap of 6, mode 0 has 58 - 24 = 34 px for the text and mode
        // 1 has 14. The limits keep the width from going negative in a meter narrower than its
        // column.
        const int remaining = W - labelX - ringArea;
        const int textX = labelX + ringArea + juce::jmin (remaining, 6);
        g.setColour (findColour (cid::text).withAlpha (217.0f / 255.0f));
        g.setFont (juce::Font (11.0f));
        // This framework's default face runs wider than the column was measured for: squeeze
        // rather than cut off the "%".
        g.drawFittedText (cpuLabel (mode, cpu), juce::Rectangle<int> (textX, 0, juce::jmax (0, W - textX), H),
                          juce::Justification::centredLeft, 1, 0.75f);
    }

    if (muted)
    {
        // Dot and word are laid out for at least 27 px and shrink together below that: 13 px of
        // bars give a scale of about 0.48 and a font height of 4.3.
        const float scale = barsWidth >= 27 ? 1.0f : juce::jmax (0.0f, (float) barsWidth / 27.0f);
        g.setColour (red.withAlpha (pulse));
        g.fillEllipse (7.0f * scale, (float) H * 0.5f - 3.0f * scale, 6.0f * scale, 6.0f * scale);
        g.setColour (red.withAlpha (242.0f / 255.0f));
        g.setFont (boldFont (9.0f * scale));
        g.drawText ("MUTED", juce::Rectangle<float> (20.0f * scale, 0.0f, juce::jmax (0.0f, bw - 20.0f * scale), (float) H),
                    juce::Justification::centredLeft, false);
    }
    else if (hovered || dragging || gain < 1.0f)
    {
        g.setColour (faderBlue);
        g.setFont (boldFont (9.0f));
        g.drawText (quornote::formatMasterGain (gain), juce::Rectangle<int> (6, 0, juce::jmax (0, barsWidth - 12), H),
                    juce::Justification::centredRight, false);
    }
}

//============================================================================== volume chip
QuorNoteChromeBar::VolChip::VolChip (QuorNoteChromeBar& bar) : owner (bar)
{
    setTooltip ("Master Volume\nHow loud you hear it. Shown here because the window is too narrow for the meter.\n\n"
                "Click:  opens a slider -- drag it to set the level.\n"
                "Affects:  what you hear only -- exported files stay at full volume.\n"
                "Full control:  widen the window (or zoom out) and the meter itself becomes the fader.");
}

// Only shows the value; reporting it is left to the slider's handler in wireSlider().
void QuorNoteChromeBar::VolChip::setValue (float g)
{
    g = juce::jlimit (0.0f, 1.0f, g);
    if (std::abs (g - gain) < 0.00001f)
        return;
    gain = g;
    repaint();
}

void QuorNoteChromeBar::VolChip::mouseDown (const juce::MouseEvent&)
{
    // The slider gets the meter position of the gain, so its travel has the same feel as the
    // meter's; wireSlider() converts back.
    auto slider = makeCalloutSlider ("volCallout", gainToMeterFraction (gain),
                                     "Master Volume\nHow loud you hear it.\n\n"
                                     "Drag:  left is quieter, all the way left is muted.\n"
                                     "Affects:  what you hear only -- exported files stay at full volume.");
    // Has to come before the launch, which moves the slider away and leaves this pointer empty.
    wireSlider (*slider);
    launchCallout (*this, std::move (slider));
}

void QuorNoteChromeBar::VolChip::wireSlider (juce::Slider& slider)
{
    // The callout can outlive the bar, so the handler checks a safe pointer and doesn't capture
    // the chip. The plain slider pointer is fine, as the slider owns the handler.
    juce::Component::SafePointer<QuorNoteChromeBar> bar (&owner);
    auto* s = &slider;
    slider.onValueChange = [bar, s]
    {
        if (bar == nullptr)
            return;
        const float g = meterFractionToGain ((float) s->getValue());
        // Chip and meter both show the one master gain. Neither of these calls reports, so the
        // callback below goes out once per movement.
        bar->volChip.setValue (g);
        bar->meter.showGain (g);
        if (bar->onMasterGainChange)
            bar->onMasterGainChange (g);
    };
}

void QuorNoteChromeBar::VolChip::paint (juce::Graphics& g)
{
    const bool muted = gain <= 0.0f;
    const auto base = muted ? red : findColour (cid::textDim);
    const auto box = getLocalBounds().toFloat().reduced (0.5f);
    g.setColour (base.withAlpha (muted ? 0.2f : 0.18f));
    g.fillRoundedRectangle (box, 3.0f);
    g.setColour (base.withAlpha (muted ? 0.75f : 0.45f));
    g.drawRoundedRectangle (box, 3.0f, 1.0f);

    // At full gain the fill is 3 px narrower than the chip, which keeps it inside the outline: 27
    // px in a chip of 30.
    const float fill = gainToMeterFraction (gain) * ((float) getWidth() - 3.0f);
    if (fill > 1.0f)
    {
        g.setColour (base.withAlpha (56.0f / 255.0f));
        g.fillRoundedRectangle (1.0f, 1.0f, fill, (float) getHeight() - 2.0f, 2.5f);
    }

    g.setColour (muted ? red : quornote::lightenTowardsWhite (base.withAlpha (1.0f), 0.69f));
    g.setFont (boldFont (9.0f));
    g.drawText (muted ? "MUTE" : "VOL", getLocalBounds(), juce::Justification::centred, false);
}

//============================================================================== sensitivity chip
QuorNoteChromeBar::SensChip::SensChip (QuorNoteChromeBar& bar) : owner (bar)
{
    setTooltip ("Slice Sensitivity\nHow eagerly a dropped sample gets chopped into slices.\n\n"
                "Click:  opens a slider -- drag it to adjust.\n"
                "Range:  left = fewer, longer slices. Right = more, shorter ones.");
}

void QuorNoteChromeBar::SensChip::setValue (float v)
{
    v = juce::jlimit (0.0f, 1.0f, v);
    if (std::abs (v - value) < 0.0001f)
        return;
    value = v;
    repaint();
}

void QuorNoteChromeBar::SensChip::mouseDown (const juce::MouseEvent&)
{
    // The slider opens at the bar's own sensitivity, not at the chip's copy, which serves the
    // painting.
    auto slider = makeCalloutSlider ("sensCallout", owner.sliceSensitivity,
                                     "Slice Sensitivity\nHow eagerly a dropped sample gets chopped into slices.\n\n"
                                     "Drag:  left = fewer, longer slices. Right = more, shorter ones.");
    wireSlider (*slider);
    launchCallout (*this, std::move (slider));
}

void QuorNoteChromeBar::SensChip::wireSlider (juce::Slider& slider)
{
    juce::Component::SafePointer<QuorNoteChromeBar> bar (&owner);
    auto* s = &slider;
    slider.onValueChange = [bar, s]
    {
        if (bar == nullptr)
            return;
        const float v = (float) s->getValue();
        // The bar's value is stored before the callback, so a receiver that reads it there finds
        // the new one.
        bar->sliceSensitivity = v;
        bar->sensChip.setValue (v);
        if (bar->onSliceSensitivityChange)
            bar->onSliceSensitivityChange (v);
    };
}

void QuorNoteChromeBar::SensChip::paint (juce::Graphics& g)
{
    const auto dim = findColour (cid::textDim);
    const auto box = getLocalBounds().toFloat().reduced (0.5f);
    g.setColour (dim.withAlpha (46.0f / 255.0f));
    g.fillRoundedRectangle (box, 3.0f);
    g.setColour (dim.withAlpha (115.0f / 255.0f));
    g.drawRoundedRectangle (box, 3.0f, 1.0f);

    const float w = (float) getWidth(), cy = (float) getHeight() * 0.5f;
    g.setColour (dim.withAlpha (153.0f / 255.0f));
    g.fillRect (juce::Rectangle<float> (5.5f, cy - 0.5f, juce::jmax (0.0f, w - 11.0f), 1.0f));
    g.setColour (quornote::lightenTowardsWhite (dim, 0.74f));
    // The knob's centre runs from 5.5 px to the width less 5.5, the ends of the line above. A chip
    // 40 px wide with value 0.5 has it at 5.5 + 29 * 0.5 = 20.
    g.fillEllipse (5.5f + (w - 11.0f) * value - 2.5f, cy - 2.5f, 5.0f, 5.0f);
}
