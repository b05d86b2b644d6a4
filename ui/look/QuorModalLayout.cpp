/*
 * Places the parts of the question card from top to bottom. The card's height is settled first
 * from the measured texts and capped by the window; the parts are then cut from that height in
 * order, and the message gives way before the others.
 */
#include "QuorModalLayout.h"

namespace quornote
{
int QuorModalLayout::textWidthFor (int modalWidth, bool scrolls, int scrollBarThickness)
{
    // A modal 400 wide gives a card of 368 and texts of 328, or 320 beside a scroll bar of 8.
    // Below 72 the result is 0, not negative.
    const int cardWidth = juce::jmin (modalWidth - 2 * margin, maxCardWidth);
    const int inner = juce::jmax (0, cardWidth - 2 * padding);
    return scrolls ? juce::jmax (0, inner - scrollBarThickness) : inner;
}

QuorModalLayout::Output QuorModalLayout::compute (const Input& in)
{
    Output out;
    const int W = in.width, H = in.height;
    const int inner = textWidthFor (W, false, in.scrollBarThickness);
    const int titleHeight = juce::jmax (titleLeast, in.titleHeightAt ? in.titleHeightAt (inner) : 0);
    const int wholeMessage = in.hasMessage && in.messageHeightAt ? in.messageHeightAt (inner) : 0;

    // The card grows with its texts as far as the window lets it.
    const int cardWidth = juce::jmin (W - 2 * margin, maxCardWidth);
    // A title of 26 and a message of 40 without a field make 40 + 26 + 11 + 34 + 5 + 40 = 156.
    int cardHeight = 2 * padding + titleHeight + gap + buttonHeight + (in.hasMessage ? titleGap + wholeMessage : 0)
                   + (in.hasTextField ? gap + fieldHeight : 0);
    cardHeight = juce::jmin (H - 2 * margin, cardHeight);
    out.card = { W / 2 - cardWidth / 2, H / 2 - cardHeight / 2, cardWidth, cardHeight };

    const int x = out.card.getX() + padding;
    const int ih = juce::jmax (0, cardHeight - 2 * padding);
    int y = out.card.getY() + padding;
    int remaining = ih;
    // Hands out height until none is left, so parts in a squeezed card shrink to 0 instead of
    // running past its padding.
    auto take = [&remaining] (int wanted)
    {
        const int got = juce::jlimit (0, juce::jmax (0, remaining), wanted);
        remaining -= got;
        return got;
    };

    out.title = { x, y, inner, take (titleHeight) };
    y += out.title.getHeight();

    out.textWidth = inner;
    out.messageHeight = wholeMessage;
    if (in.hasMessage)
    {
        // The title, the field and the buttons stay whole; the message has what is left.
        const int room = juce::jmin (wholeMessage, juce::jmax (0, ih - titleHeight - titleGap - (in.hasTextField ? gap + fieldHeight : 0)
                                                                  - gap - buttonHeight));
        // In a window 200 high without a field, the card is 168 and its inside 128. A title of 26
        // leaves the message 52, so one of 90 scrolls.
        out.scrolls = room < wholeMessage;
        if (out.scrolls)
        {
            out.textWidth = textWidthFor (W, true, in.scrollBarThickness);
            // The scroll bar narrows the lines, so the height is measured again. The function is
            // set here: without it wholeMessage is 0 and nothing scrolls.
            out.messageHeight = in.messageHeightAt (out.textWidth);
        }
        out.message = { x, out.card.getY() + padding + titleHeight + titleGap, inner, room };
        y += take (room + titleGap);
    }

    if (in.hasTextField)
    {
        y += take (gap);
        out.field = { x, y, inner, take (fieldHeight) };
        y += out.field.getHeight();
    }

    y += take (gap);
    const int buttons = take (buttonHeight);
    const int confirmWidth = juce::jmin (inner, 108);
    const int confirmX = out.card.getRight() - padding - confirmWidth;
    out.confirm = { confirmX, y, confirmWidth, buttons };
    // Cancel takes what confirm leaves: an inner width of 180 gives 180 - 108 - 9 = 63.
    const int cancelWidth = juce::jmax (0, juce::jmin (108, confirmX - 9 - x));
    out.cancel = { confirmX - 9 - cancelWidth, y, cancelWidth, buttons };
    return out;
}
} // namespace quornote
