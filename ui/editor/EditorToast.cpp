// The two ways the editor tells the user something without a dialog: the status line of file
// failures on its card over the panels, and the action toast that confirms and fades; and the
// accent cover while files hover over the editor.
#include "QuorNoteEditor.h"
#include "ui/look/WrappedText.h"

namespace QuorColourId = quornote::QuorColourId;

//============================================================================== status line
void QuorNoteEditor::wireStatusLine()
{
    statusLine.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (statusLine);
    addMouseListener (&statusLine.clicks, true);

    // Whichever panel made an edit the song could not take, the user reads why here.
    audioProcessor.onEditRefused = [this] (const juce::String& why) { setStatusMessage (why); };
}

void QuorNoteEditor::setStatusMessage (const juce::String& message)
{
    // Only the cards, the old and the new one, with their shadows.
    const auto before = statusLine.getCardBounds();
    statusMessage = startNotice.isEmpty() || message == startNotice ? message
                  : message.isEmpty()                              ? startNotice
                                                                   : startNotice + " " + message;
    statusLine.restart();
    const auto after = statusLine.getCardBounds();
    const auto changed = before.isEmpty() ? after : after.isEmpty() ? before : before.getUnion (after);
    if (! changed.isEmpty())
        statusLine.repaint (changed.expanded (24));
    if (tooltipWindow != nullptr)
        tooltipWindow->areaToKeepClearChanged();
}

void QuorNoteEditor::showStartNotice (const juce::String& notice, std::function<void()> onSeen)
{
    // More than the status line shows whole (the songs the last quits kept beside the session, each
    // named with its folder) is read in a card of its own, a paragraph a line, until answered.
    if (! statusLine.fitsWhole (notice))
    {
        juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<QuorNoteEditor> (this), notice,
                                          onSeen = std::move (onSeen)]
        {
            if (safe == nullptr)
                return;
            auto& editor = *safe;
            editor.showModalNow ("Since the last session", notice.replace ("\n", "\n\n"), false, {}, "OK", {}, false,
                                 [] (const juce::String&) {});
            // Answered however it closes: a key reaches it only in a window with the focus, and the
            // press that brought the musician back to the window did not close it. Replaced by
            // another card or gone with the window, it was not answered.
            if (auto* card = editor.dialogs.activeModal().get(); card != nullptr && onSeen)
                card->onClose = [release = std::move (card->onClose), onSeen]
                {
                    onSeen();
                    if (release)
                        release();
                };
        });
        return;
    }
    startNotice = notice;
    startNoticeSeen = std::move (onSeen);
    setStatusMessage (notice);
}

bool QuorNoteEditor::keyStateChanged (bool isKeyDown)
{
    // A key goes down before it is handled: a message already read goes, one the key brings stays.
    if (isKeyDown)
        statusLine.userActed();
    return false;
}

QuorNoteEditor::StatusLine::StatusLine (QuorNoteEditor& owner)
    : now ([] { return juce::Time::getMillisecondCounter(); }), editor (owner)
{
    setInterceptsMouseClicks (false, false);
}

int QuorNoteEditor::StatusLine::readingTimeMs (const juce::String& message)
{
    return juce::jlimit (6000, 20000, 4000 + 60 * message.length());
}

void QuorNoteEditor::StatusLine::restart()
{
    seen = false;
    inViewMs = 0;
    lastTick = now();
    if (editor.statusMessage.isEmpty())
        stopTimer();
    else
        startTimer (periodMs);
}

void QuorNoteEditor::StatusLine::userActed()
{
    if (seen && ! isCovered() && editor.statusMessage.isNotEmpty())
        editor.statusMessageRead();
}

bool QuorNoteEditor::StatusLine::isCovered() const
{
    // The topmost dialog, picker or palette holds the keys, or the help panel does: the message
    // waits behind it.
    return editor.dialogs.keyHolder() != nullptr;
}

bool QuorNoteEditor::StatusLine::windowHasFocus() const
{
    const auto* peer = getPeer();
    return peer != nullptr && peer->isFocused();
}

void QuorNoteEditor::StatusLine::timerCallback()
{
    const auto time = now();
    const auto step = (int) (juce::uint32) (time - lastTick);
    lastTick = time;
    if (editor.statusMessage.isEmpty())
    {
        stopTimer();
        return;
    }
    // Behind another program's window, or its own chooser, the window still shows: only while it
    // has the focus is the message there to be read.
    if (! seen || isCovered() || ! isShowing() || ! windowHasFocus())
        return;

    inViewMs += juce::jlimit (0, 1000, step);
    if (inViewMs >= readingTimeMs (editor.statusMessage))
        editor.statusMessageRead();
}

namespace
{
/** The status line's text laid out in lines at a width: a file's path too long for a line breaks
    where it runs out, as the card measured it. */
juce::TextLayout layoutStatusText (const juce::String& text, const juce::Font& font, juce::Colour colour, float width)
{
    return quornote::layOutWrapped (text, font, colour, width, juce::Justification::centred);
}

constexpr int statusPadX = 20, statusPadY = 14, statusMaxWidth = 620, statusMaxLines = 3;
} // namespace

juce::Rectangle<int> QuorNoteEditor::StatusLine::getCardBounds() const
{
    const auto& message = editor.statusMessage;
    const int w = getWidth(), h = getHeight();
    if (message.isEmpty() || w < 2 * statusPadX + 8 || h < 2 * statusPadY + 8)
        return {};

    const int maxWidth = juce::jmin (statusMaxWidth, w - 32);
    const auto layout = layoutStatusText (message, quornote::makeUiFont (editor.fonts.regular, 16.0f), {},
                                          (float) (maxWidth - 2 * statusPadX));
    float textWidth = 0.0f, textHeight = 0.0f;
    for (int i = 0; i < juce::jmin (layout.getNumLines(), statusMaxLines); ++i)
    {
        const auto& line = layout.getLine (i);
        textWidth = juce::jmax (textWidth, line.getLineBoundsX().getLength());
        textHeight += line.ascent + line.descent + line.leading;
    }

    const int cardW = juce::jmin (maxWidth, (int) std::ceil (textWidth) + 2 * statusPadX);
    const int cardH = juce::jmin (h - 16, (int) std::ceil (textHeight) + 2 * statusPadY);
    return { (w - cardW) / 2, (h - cardH) / 2, cardW, cardH };
}

bool QuorNoteEditor::StatusLine::fitsWhole (const juce::String& message) const
{
    if (message.isEmpty())
        return true;
    // Before the editor has its size, the widest card is what counts.
    const int w = getWidth() > 0 ? getWidth() : statusMaxWidth + 32;
    const int maxWidth = juce::jmin (statusMaxWidth, w - 32);
    const auto layout = layoutStatusText (message, quornote::makeUiFont (editor.fonts.regular, 16.0f), {},
                                          (float) (maxWidth - 2 * statusPadX));
    return layout.getNumLines() <= statusMaxLines;
}

juce::Rectangle<int> QuorNoteEditor::StatusLine::getPaintedArea() const
{
    const auto card = getCardBounds();
    return card.isEmpty() ? card : card.expanded (24);
}

void QuorNoteEditor::StatusLine::paint (juce::Graphics& g)
{
    const auto card = getCardBounds();
    if (card.isEmpty() || isCovered())
        return;

    seen = true;

    const auto cardF = card.toFloat();
    juce::Path outline;
    outline.addRoundedRectangle (cardF, 10.0f);
    juce::DropShadow (juce::Colours::black.withAlpha (0.55f), 18, { 0, 4 }).drawForPath (g, outline);

    g.setColour (findColour (QuorColourId::surface));
    g.fillPath (outline);
    g.setColour (findColour (QuorColourId::outline));
    g.strokePath (outline, juce::PathStrokeType (1.0f));

    // Three lines at most: a longer message is fitted into them, as much of it as goes.
    const auto textArea = card.reduced (statusPadX, statusPadY);
    const auto font = quornote::makeUiFont (editor.fonts.regular, 16.0f);
    const auto accent = findColour (QuorColourId::accent);
    const auto layout = layoutStatusText (editor.statusMessage, font, accent, (float) textArea.getWidth());
    if (layout.getNumLines() <= statusMaxLines)
    {
        layout.draw (g, textArea.toFloat());
        return;
    }
    g.setColour (accent);
    g.setFont (font);
    g.drawFittedText (editor.statusMessage, textArea, juce::Justification::centred, statusMaxLines, 0.9f);
}

//============================================================================== drop cover
void QuorNoteEditor::paintOverChildren (juce::Graphics& g)
{
    // The help panel covers the editor.
    if (helpPanel.isVisible())
        return;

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
