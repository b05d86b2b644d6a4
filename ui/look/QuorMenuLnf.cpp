/*
 * Opens popup menus that match the component they come from. showStyledPopupMenu has the look and
 * feel copy the target's scale and theme, attaches it to the menu and returns at once; the choice
 * arrives later in the callback. The menu does not own the look and feel.
 */
#include "QuorMenuLnf.h"

#include "WindowFocus.h"

namespace quornote
{
QuorMenuLnf::QuorMenuLnf() = default;
QuorMenuLnf::~QuorMenuLnf() = default;

juce::Font QuorMenuLnf::getPopupMenuFont()
{
    return juce::Font (13.6f * juce::jlimit (1.0f, 3.0f, menuScale));
}

void QuorMenuLnf::prepareFor (juce::Component* target, float scale)
{
    // Without a target the scale falls back to 1. The value is stored unlimited: 4 stays 4 here,
    // and getPopupMenuFont cuts it to 3, giving 40.8.
    if (scale <= 0.0f)
        scale = target != nullptr ? juce::Component::getApproximateScaleFactorForComponent (target) : 1.0f;

    menuScale = scale;

    auto& inEffect = target != nullptr ? target->getLookAndFeel() : juce::LookAndFeel::getDefaultLookAndFeel();
    // Under another kind of look and feel the theme of the last popup stays.
    if (auto* quor = dynamic_cast<QuorLookAndFeel*> (&inEffect); quor != nullptr && quor != this)
        setTheme (quor->getTheme());
}

void showStyledPopupMenu (juce::Component* target, QuorMenuLnf& menuLookAndFeel, juce::PopupMenu menu,
                          juce::Point<int> screenPosition, std::function<void (int)> result, float scale)
{
    menuLookAndFeel.prepareFor (target, scale);
    menu.setLookAndFeel (&menuLookAndFeel);

    // The target may be deleted while the menu is open.
    juce::Component::SafePointer<juce::Component> safeTarget (target);

    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({ screenPosition.x, screenPosition.y, 1, 1 }),
                        [result = std::move (result), safeTarget] (int chosen)
                        {
                            if (result)
                                result (chosen);

                            // A click on the menu gave its window the system's focus; once it
                            // has gone, the window it was opened from takes it back, as after a
                            // file chooser.
                            juce::MessageManager::callAsync ([safeTarget]
                            {
                                if (safeTarget != nullptr)
                                    askForWindowFocus (*safeTarget, 100);
                            });
                        });
}
} // namespace quornote
