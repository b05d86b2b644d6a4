#include "QuorModal.h"
#include "ColourTheme.h"
#include "FocusCycle.h"
#include "QuorModalShell.h"
#include "WrappedText.h"

namespace quornote
{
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

juce::Font QuorModal::messageFont() const
{
    return makeUiFont (fonts.regular, 15.0f);
}

juce::Font QuorModal::titleFont() const
{
    auto font = makeUiFont (fonts.bold, 20.0f);
    font.setExtraKerningFactor (0.06f);
    return font;
}

int QuorModal::messageHeightAt (int width) const
{
    // A card that scrolls asks for two widths in turn: the one without its scroll bar and the one
    // beside it.
    for (const auto& known : measured)
        if (known.first == width)
            return known.second;
    std::swap (measured[0], measured[1]);
    measured[0] = { width, wrappedTextHeight (message, messageFont(), (float) width) };
    return measured[0].second;
}

QuorModalLayout::Output QuorModal::getLayout() const
{
    QuorModalLayout::Input in;
    in.width = getWidth();
    in.height = getHeight();
    in.hasMessage = message.isNotEmpty();
    in.hasTextField = hasTextField;
    in.scrollBarThickness = messageViewport.getScrollBarThickness();
    in.titleHeightAt = [this] (int width) { return wrappedTextHeight (title, titleFont(), (float) width); };
    in.messageHeightAt = [this] (int width) { return messageHeightAt (width); };
    return QuorModalLayout::compute (in);
}

int QuorModal::getMessageHeight() const
{
    return message.isEmpty() ? 0 : getLayout().messageHeight;
}

juce::TextLayout QuorModal::layoutMessage() const
{
    return layOutWrapped (message, messageFont(), findColour (QuorColourId::textDim), (float) getLayout().textWidth);
}

juce::TextLayout QuorModal::layoutTitle (float width) const
{
    const auto accent = destructive ? findColour (QuorColourId::bad) : accentColour;
    return layOutWrapped (title, titleFont(), accent, width);
}

void QuorModal::MessageView::paint (juce::Graphics& g)
{
    const auto layout = modal.layoutMessage();
    layout.draw (g, getLocalBounds().toFloat().withHeight (layout.getHeight()));
}

juce::Rectangle<int> QuorModal::getCardBounds() const
{
    return getLayout().card;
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
    const auto layout = getLayout();
    messageViewport.setVisible (layout.scrolls);
    if (layout.scrolls)
    {
        messageViewport.setBounds (layout.message);
        messageView.setSize (layout.textWidth, layout.messageHeight);
    }
    if (hasTextField)
        textField.setBounds (layout.field);
    confirmButton.setBounds (layout.confirm);
    cancelButton.setBounds (layout.cancel);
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

    const auto layout = getLayout();
    {
        // A title longer than the card is wide goes on in a second line, as its height counted.
        juce::Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (layout.title);
        const auto lines = layoutTitle ((float) layout.title.getWidth());
        const float top = (float) layout.title.getY() + juce::jmax (0.0f, ((float) QuorModalLayout::titleLeast - lines.getHeight()) * 0.5f);
        lines.draw (g, layout.title.toFloat().withY (top).withHeight (lines.getHeight()));
    }

    if (message.isNotEmpty() && ! layout.scrolls)
    {
        const auto lines = layoutMessage();
        juce::Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (layout.message);
        lines.draw (g, layout.message.toFloat().withHeight (lines.getHeight()));
    }
}
} // namespace quornote
