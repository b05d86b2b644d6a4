/*
 * Answers key queries from the framework's live state, through one shared pointer that decides who
 * answers: the installed override, else a system instance made on first use. Overrides nest, each
 * putting back the one it found, so they must end in the reverse order of their making.
 */
#include "platform/desktop/KeyState.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace platform
{
namespace
{
    bool anyWindowHasFocus()
    {
        for (int i = juce::ComponentPeer::getNumPeers(); --i >= 0;)
            if (auto* peer = juce::ComponentPeer::getPeer (i); peer != nullptr && peer->isFocused())
                return true;
        return false;
    }

    class SystemKeyState final : public KeyState
    {
    public:
        bool isKeyDown (int keyCode) override
        {
            return anyWindowHasFocus() && juce::KeyPress::isKeyCurrentlyDown (keyCode);
        }

        HeldModifiers getModifiers() override
        {
            // Unlike isKeyDown(), this does not ask whether a window has the focus.
            const auto mods = juce::ModifierKeys::getCurrentModifiersRealtime();
            return { mods.isShiftDown(), mods.isCtrlDown(), mods.isAltDown() };
        }
    };

    KeyState*& currentOverride()
    {
        static KeyState* installed = nullptr;
        return installed;
    }
} // namespace

KeyState& getKeyState()
{
    if (auto* installed = currentOverride())
        return *installed;
    static SystemKeyState system;
    return system;
}

ScopedKeyStateOverride::ScopedKeyStateOverride (KeyState& replacement) : previous (currentOverride())
{
    // Only the address is kept: the replacement must outlive this object.
    currentOverride() = &replacement;
}

ScopedKeyStateOverride::~ScopedKeyStateOverride()
{
    currentOverride() = previous;
}
} // namespace platform
