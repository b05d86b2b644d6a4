// The ways of asking QuorStation to end that do not pass through its window: the platform's quit
// key, a keyboard break or quit key (Ctrl+\) in the terminal it runs from, a polite termination (a
// desktop logout) and the hang-up of that terminal closing.
// The standalone application owns the one QuitSignals object; the plug-in never makes one.
#pragma once

#include <functional>
#include <memory>

namespace juce
{
class KeyPress;
}

namespace platform
{
/** True for the key that ends a program on this platform: Alt+F4 (Cmd+Q on macOS). Where a window
    manager runs, it takes Alt+F4 itself and asks the window to close; the program sees the key
    only where none does. */
bool isQuitKey (const juce::KeyPress& key);

/** While it exists, a keyboard break (SIGINT), the terminal's quit key (SIGQUIT), a termination
    request (SIGTERM) or a hang-up
    (SIGHUP, unless the program was started to ignore it) no longer ends the process where it
    stands: the first one reaches `onQuitRequested` on the message thread, later ones are
    swallowed, so a second termination while the program shuts down cannot cut the settings file
    short. Make it once the message manager exists and keep it until the program's
    last file is written; from its end until the process exits the signals stay ignored. Where the
    system has no such signals, it does nothing. */
class QuitSignals
{
public:
    explicit QuitSignals (std::function<void()> onQuitRequested);
    ~QuitSignals();

    /** False when the signals could not be taken over; they then keep their default effect. */
    bool isActive() const noexcept;

    QuitSignals (const QuitSignals&) = delete;
    QuitSignals& operator= (const QuitSignals&) = delete;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};
} // namespace platform
