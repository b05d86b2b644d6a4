// The grid's key map as data: a binding is a key or a typed character, the modifiers it wants, a
// condition and an action. PatternEditor keeps the table and walks it for every key it gets.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PatternEditor;

namespace gridkeys
{
/** Whether a binding wants a modifier held, not held, or either. */
enum class Held { no, yes, any };

/** Shift, Ctrl and Alt as a binding wants them; the framework's command modifier counts as Ctrl. */
struct Modifiers
{
    Held shift = Held::no;
    Held ctrl = Held::no;
    Held alt = Held::no;

    bool accept (const juce::ModifierKeys& modifiers) const noexcept
    {
        const auto fits = [] (Held wanted, bool down) { return wanted == Held::any || (wanted == Held::yes) == down; };
        return fits (shift, modifiers.isShiftDown())
            && fits (ctrl, modifiers.isCtrlDown() || modifiers.isCommandDown())
            && fits (alt, modifiers.isAltDown());
    }
};

struct Binding
{
    /** The framework's key code, a letter in upper case taking either case; 0 to go by character. */
    int keyCode = 0;
    /** The typed character; 0 to go by key code. With neither the binding sees every key. */
    juce::juce_wchar character = 0;
    Modifiers held;
    /** When the binding applies at all; none: always. */
    bool (*applies) (const PatternEditor&) = nullptr;
    /** True when the key was used; false hands it on to the bindings below. */
    bool (*act) (PatternEditor&, const juce::KeyPress&) = nullptr;

    /** The key and the modifiers held are this binding's (its condition aside). */
    bool matches (const juce::KeyPress& key) const noexcept
    {
        if (! held.accept (key.getModifiers()))
            return false;
        if (character != 0)
            return key.getTextCharacter() == character;
        if (keyCode >= 'A' && keyCode <= 'Z')
            return juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) key.getKeyCode()) == (juce::juce_wchar) keyCode;
        return keyCode == 0 || key.getKeyCode() == keyCode;
    }
};
} // namespace gridkeys
