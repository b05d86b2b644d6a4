// The two ways the editor tells the user something without a dialog: the status line of file
// failures drawn over everything, and the action toast that confirms and fades; and the accent
// cover while files hover over the editor.
#include "QuorNoteEditor.h"

namespace QuorColourId = quornote::QuorColourId;

//============================================================================== status line
void QuorNoteEditor::paintOverChildren (juce::Graphics& g)
{
    // The help panel covers the editor; a pending message shows again when it closes.
    if (helpPanel.isVisible())
        return;

    if (statusMessage.isNotEmpty())
    {
        g.setColour (findColour (QuorColourId::accent));
        g.setFont (g.getCurrentFont().withHeight (16.0f));
        g.drawFittedText (statusMessage, getLocalBounds(), juce::Justification::centred, 3);
    }

    if (filesDragHover)
    {
        g.setColour (findColour (QuorColourId::accent).withAlpha ((juce::uint8) 0x99));
        g.fillRoundedRectangle (getLocalBounds().toFloat(), 2.0f);
    }
}

//============================================================================== action toast
QuorNoteEditor::ActionToast::ActionToast()
    : now ([] { return juce::Time::getMillisecondCounter(); })
{
    setInterceptsMouseClicks (false, false);
    setVisible (false);
}

void QuorNoteEditor::ActionToast::show (const juce::String& text)
{
    message = text;
    shownAt = now();
    if (shownAt == 0)
        shownAt = 1;

    setVisible (true);
    startTimer (periodMs);
    repaint();
}

float QuorNoteEditor::ActionToast::opacityAt (juce::uint32 nowMs) const
{
    if (message.isEmpty() || shownAt == 0)
        return -1.0f;

    // The counter only moves forward within a run; the signed difference survives its wrap.
    const auto elapsed = (std::int32_t) (nowMs - shownAt);
    if (elapsed > hideMs)
        return -1.0f;
    if (elapsed <= opaqueMs)
        return 1.0f;
    return juce::jmax (0.0f, 1.0f - (float) (elapsed - opaqueMs) / (float) (hideMs - opaqueMs));
}

void QuorNoteEditor::ActionToast::timerCallback()
{
    if (shownAt == 0)
    {
        stopTimer();
        return;
    }

    if ((std::int32_t) (now() - shownAt) >= hideMs)
    {
        message.clear();
        shownAt = 0;
        setVisible (false);
        stopTimer();
    }

    repaint();
}

void QuorNoteEditor::ActionToast::paint (juce::Graphics& g)
{
    const float a = opacityAt (now());
    if (a < 0.0f)
        return;

    const auto font = quornote::makeUiFont (typeface, 13.0f);
    g.setFont (font);

    const int pillW = juce::roundToInt (font.getStringWidthFloat (message)) + 32;
    const int pillX = (getWidth() - pillW) / 2;
    const int pillY = getHeight() - 28;
    const juce::Rectangle<int> pill (pillX, pillY, pillW, 28);

    const auto accent = findColour (QuorColourId::accent);
    const auto textColour = findColour (QuorColourId::text);

    juce::DropShadow (quornote::atAlpha (accent, 0.5f * a), 12, {}).drawForRectangle (g, pill);

    g.setColour (quornote::atAlpha (juce::Colour (0xFF0C1119).interpolatedWith (accent, 0.1f), 0.94f * a));
    g.fillRoundedRectangle (pill.toFloat(), 14.0f);

    g.setColour (quornote::atAlpha (accent, 0.7f * a));
    g.drawRoundedRectangle ((float) pillX + 0.5f, (float) pillY + 0.5f, (float) juce::jmax (pillW - 1, 0), 27.0f, 14.0f, 1.0f);

    const int colon = message.indexOf (": ");
    if (colon > 0)
    {
        const auto head = message.substring (0, colon + 1) + " ";
        const auto tail = message.substring (colon + 2);
        const float P = font.getStringWidthFloat (head);
        const float R = font.getStringWidthFloat (tail);
        const float x0 = (float) pillX + ((float) pillW - (P + R)) * 0.5f;

        g.setColour (quornote::atAlpha (accent, a));
        g.drawText (head, juce::roundToInt (x0), pillY, juce::roundToInt (P), 28, juce::Justification::centredLeft, false);

        const float tailWidth = juce::jmax ((float) (pillX + pillW - 8) - (x0 + P), R);
        g.setColour (quornote::atAlpha (textColour, a));
        g.drawText (tail, juce::roundToInt (x0 + P), pillY, juce::roundToInt (tailWidth), 28, juce::Justification::centredLeft, false);
    }
    else
    {
        g.setColour (quornote::atAlpha (textColour, a));
        g.drawText (message, pill, juce::Justification::centred, true);
    }
}
