// The popup-menu look and feel: QuorLookAndFeel's menu drawing with a font that follows the
// display scale of the component a menu opens from. Owned by each panel that shows menus.
#pragma once

#include "QuorLookAndFeel.h"

#include <functional>

namespace quornote
{
class QuorMenuLnf : public QuorLookAndFeel
{
public:
    QuorMenuLnf();
    ~QuorMenuLnf() override;

    /** 13.6 x menuScale, the scale limited to 1..3. */
    juce::Font getPopupMenuFont() override;

    /** Takes the scale (the target's own when `scale` is not above 0) and the theme of the look
        and feel in effect for the target, when that is a QuorLookAndFeel. Run before every popup:
        the theme may have changed since the last one. */
    void prepareFor (juce::Component* target, float scale);

    float menuScale = 1.0f;
};

/** Shows a menu asynchronously in the theme and at the scale of `target`, its top-left corner at
    a screen position. The result receives the chosen id, 0 when the menu was dismissed; then the
    target's window takes the keyboard focus back. A scale not above 0 means the target's own. */
void showStyledPopupMenu (juce::Component* target, QuorMenuLnf& menuLookAndFeel, juce::PopupMenu menu,
                          juce::Point<int> screenPosition, std::function<void (int)> result, float scale);
} // namespace quornote
