#include "QuorModal.h"
#include "ColourTheme.h"
#include "FocusCycle.h"
#include "QuorModalShell.h"

namespace quornote
{
namespace
{
    constexpr int messageLayoutWidth = 390;
}

QuorModal::QuorModal (juce::String titleToUse, juce::String messageToUse, bool withTextField, const juce::String& initialText,
                      const juce::String& confirmText, const juce::String& cancelText, bool isDestructive,
                      juce::Colour accent, FontSet fontsToUse, std::function<void (const juce::String&)> resultCallback)
    : title (std::move (titleToUse)),
      message (std::move (messageToUse)),
      hasTextField (withTextField),
      destructive (isDestructive),
      accentColour (accent),
      fonts (std::move (fontsToUse)),
      onResult (std::move (resultCallback))
{
    setWantsKeyboardFocus (true);

    if (hasTextField)
    {
        textField.setText (initialText, false);
        textField.setSelectAllWhenFocused (true);
        textField.setFont (makeUiFont (fonts.regular, 15.0f));
        // Return and Escape travel on to keyPressed, which answers them at once: the field's own
        // handlers would run on a later turn, and a click queued behind the key would meet a
        // question that is still open.
        textField.setEscapeAndReturnKeysConsumed (false);
        addAndMakeVisible (textField);
    }

    // A message taller than the window leaves the card scrolls inside it; the buttons stay.
    messageViewport.setViewedComponent (&messageView, false);
    messageViewport.setScrollBarsShown (true, false);
    messageViewport.setWantsKeyboardFocus (false);
    addChildComponent (messageViewport);

    confirmButton.setButtonText (confirmText);
    confirmButton.onClick = [this] { confirm(); };
    cancelButton.setButtonText (cancelText);
    cancelButton.onClick = [this] { close(); };
    addAndMakeVisible (confirmButton);
    addChildComponent (cancelButton);
    cancelButton.setVisible (cancelText.isNotEmpty());
}

QuorModal::~QuorModal() = default;

void QuorModal::close()
{
    closeModalOnce (*this, closing, onClose);
}

void QuorModal::confirm()
{
    if (closing)
        return;

    // The result may open another dialog, and an opener that replaces an open one could release
    // this one on the spot: only touch ourselves again while we still exist.
    juce::Component::SafePointer<QuorModal> self (this);

    if (onResult)
    {
        auto result = onResult;
        result (hasTextField ? textField.getText() : juce::String());
    }

    if (self != nullptr)
        close();
}

void QuorModal::focusInitialControl()
{
    if (hasTextField)
        textField.grabKeyboardFocus();
    else if (destructive && cancelButton.isVisible())
        cancelButton.grabKeyboardFocus();
    else
        confirmButton.grabKeyboardFocus();
}

int QuorModal::getMessageHeight() const
{
    if (message.isEmpty())
        return 0;

    juce::AttributedString text;
    text.setJustification (juce::Justification::topLeft);
    text.append (message, makeUiFont (fonts.regular, 15.0f));
    juce::TextLayout layout;
    layout.createLayout (text, (float) messageLayoutWidth);
    return (int) std::ceil (layout.getHeight());
}

juce::TextLayout QuorModal::layoutMessage (float width) const
{
    juce::AttributedString text;
    text.setJustification (juce::Justification::topLeft);
    text.append (message, makeUiFont (fonts.regular, 15.0f), findColour (QuorColourId::textDim));
    juce::TextLayout layout;
    layout.createLayout (text, width);
    return layout;
}

int QuorModal::messageRoom() const
{
    // The card holds the title (26 + 5), the field (43), the gap and the buttons (11 + 34) whole.
    const int ih = juce::jmax (getCardBounds().getHeight() - 40, 0);
    return juce::jmin (getMessageHeight(), juce::jmax (0, ih - 26 - 5 - (hasTextField ? 43 : 0) - 11 - 34));
}

void QuorModal::MessageView::paint (juce::Graphics& g)
{
    modal.layoutMessage ((float) getWidth()).draw (g, getLocalBounds().toFloat());
}

juce::Rectangle<int> QuorModal::getCardBounds() const
{
    const int W = getWidth(), H = getHeight();
    const int width = juce::jmin (W - 32, 430);
    int height = message.isEmpty() ? 111 : 116 + getMessageHeight();
    if (hasTextField)
        height += 43;
    height = juce::jmin (H - 32, height);
    return { W / 2 - width / 2, H / 2 - height / 2, width, height };
}

//==============================================================================
void QuorModal::mouseDown (const juce::MouseEvent& e)
{
    scaffold.closeOnPressOutside (e);
}

void QuorModal::parentHierarchyChanged()
{
    if (destructive)
        confirmButton.setColour (juce::TextButton::buttonColourId, findColour (QuorColourId::bad));
}

void QuorModal::parentSizeChanged()
{
    scaffold.parentSizeChanged();
}

bool QuorModal::keyPressed (const juce::KeyPress& key)
{
    // Tab stays in the question even when nothing in it takes the focus: it never reaches the
    // editor behind.
    if (key.getKeyCode() == juce::KeyPress::tabKey)
    {
        cycleKeyboardFocus (*this, ! key.getModifiers().isShiftDown());
        return true;
    }

    // A message that scrolls moves under the reading keys.
    if (isMessageScrolling())
    {
        const int code = key.getKeyCode(), line = 20, page = juce::jmax (line, messageViewport.getHeight() - line);
        const int step = code == juce::KeyPress::upKey ? -line : code == juce::KeyPress::downKey ? line
                       : code == juce::KeyPress::pageUpKey ? -page : code == juce::KeyPress::pageDownKey ? page
                       : code == juce::KeyPress::homeKey ? -messageView.getHeight() : code == juce::KeyPress::endKey ? messageView.getHeight() : 0;
        if (step != 0)
        {
            messageViewport.setViewPosition (0, messageViewport.getViewPositionY() + step);
            return true;
        }
    }

    // A destructive question without a field is not answered by Return: its safe choice is.
    return scaffold.keyPressed (key, [this] { destructive && ! hasTextField ? close() : confirm(); });
}

void QuorModal::resized()
{
    const auto card = getCardBounds();
    const int x = card.getX(), w = card.getWidth();
    const int iw = juce::jmax (w - 40, 0), ih = juce::jmax (card.getHeight() - 40, 0);

    int y = card.getY() + 20;
    int remaining = ih;
    auto take = [&remaining] (int wanted) { const int got = juce::jlimit (0, juce::jmax (0, remaining), wanted); remaining -= got; return got; };

    y += take (26);

    if (message.isNotEmpty())
    {
        const int room = messageRoom();
        const bool scrolls = room < getMessageHeight();
        messageViewport.setVisible (scrolls);
        if (scrolls)
        {
            messageViewport.setBounds (x + 20, card.getY() + 51, iw, room);
            const int width = juce::jmax (0, iw - messageViewport.getScrollBarThickness());
            messageView.setSize (width, (int) std::ceil (layoutMessage ((float) width).getHeight()));
        }
        y += take (room + 5);
    }

    if (hasTextField)
    {
        y += take (11);
        const int fieldHeight = take (32);
        textField.setBounds (x + 20, y, iw, fieldHeight);
        y += fieldHeight;
    }

    y += take (11);
    const int buttonHeight = take (34);
    const int confirmWidth = juce::jmin (iw, 108);
    const int confirmX = card.getRight() - 20 - confirmWidth;
    confirmButton.setBounds (confirmX, y, confirmWidth, buttonHeight);

    const int cancelWidth = juce::jmax (0, juce::jmin (108, confirmX - 9 - (x + 20)));
    cancelButton.setBounds (confirmX - 9 - cancelWidth, y, cancelWidth, buttonHeight);
}

void QuorModal::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha ((juce::uint8) 0x8C));

    const auto accent = destructive ? findColour (QuorColourId::bad) : accentColour;
    const auto card = getCardBounds();
    const auto cardF = card.toFloat();

    juce::Path cardPath;
    cardPath.addRoundedRectangle (cardF, 10.0f);
    juce::DropShadow (juce::Colours::black.withAlpha ((juce::uint8) 0x99), 18, { 0, 4 }).drawForPath (g, cardPath);

    g.setColour (findColour (QuorColourId::surface));
    g.fillPath (cardPath);

    g.setColour (atAlphaByte (accent, destructive ? 0xBF : 0x8C));
    g.drawRoundedRectangle (cardF.reduced (0.5f), 10.0f, destructive ? 1.8f : 1.4f);

    const int iw = juce::jmax (card.getWidth() - 40, 0), ih = juce::jmax (card.getHeight() - 40, 0);
    const int titleHeight = juce::jmin (ih, 26);

    g.setColour (accent);
    auto titleFont = makeUiFont (fonts.bold, 20.0f);
    titleFont.setExtraKerningFactor (0.06f);
    g.setFont (titleFont);
    g.drawText (title, juce::Rectangle<int> (card.getX() + 20, card.getY() + 20, iw, titleHeight),
                juce::Justification::centredLeft, false);

    if (message.isNotEmpty() && ! isMessageScrolling())
    {
        const auto area = juce::Rectangle<int> (card.getX() + 20, card.getY() + 51, iw, messageRoom());
        const auto layout = layoutMessage ((float) iw);

        juce::Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (area);
        layout.draw (g, area.toFloat().withHeight (layout.getHeight()));
    }
}
} // namespace quornote
