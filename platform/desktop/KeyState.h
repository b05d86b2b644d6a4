// Whether a computer key is held at this moment, and which modifier keys are: the pattern editor's
// automatic note-off and the auditioners poll it. One system instance; tests install their own.
#pragma once

namespace platform
{
struct HeldModifiers
{
    bool shift = false;
    bool ctrl = false;
    bool alt = false;

    bool any() const noexcept { return shift || ctrl || alt; }
};

class KeyState
{
public:
    virtual ~KeyState() = default;

    /** True while the key of the framework's key code is held. Every key counts as released while
        none of the program's windows has the keyboard focus: a key let go in another window never
        sends us its release. */
    virtual bool isKeyDown (int keyCode) = 0;

    /** Shift, Ctrl and Alt as they are now, not as the last event saw them. */
    virtual HeldModifiers getModifiers() = 0;
};

/** The key state in force: the system's, unless a test installed another. */
KeyState& getKeyState();

/** Puts another key state in force for the lifetime of this object. */
class ScopedKeyStateOverride
{
public:
    explicit ScopedKeyStateOverride (KeyState& replacement);
    ~ScopedKeyStateOverride();

    ScopedKeyStateOverride (const ScopedKeyStateOverride&) = delete;
    ScopedKeyStateOverride& operator= (const ScopedKeyStateOverride&) = delete;

private:
    KeyState* previous;
};
} // namespace platform
