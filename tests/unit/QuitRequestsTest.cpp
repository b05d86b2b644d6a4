// QuorStation's ways of being asked to quit outside its window: the platform's quit key, and
// keyboard breaks and terminations turned into one request on the message thread.
#include "MessagePump.h"
#include "platform/desktop/QuitRequests.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <csignal>
#include <iterator>

namespace quit_requests_test
{
namespace
{
TEST (QuitKey, IsAltF4AloneAndNotTheGridsCtrlQ)
{
    using juce::KeyPress;
    using juce::ModifierKeys;
    struct Case { KeyPress key; bool quits; };
    const Case cases[] {
        { KeyPress (KeyPress::F4Key, ModifierKeys::altModifier, 0), true },
        { KeyPress (KeyPress::F4Key, ModifierKeys::altModifier | ModifierKeys::leftButtonModifier, 0), true },
        { KeyPress (KeyPress::F4Key, 0, 0), false },
        { KeyPress (KeyPress::F4Key, ModifierKeys::altModifier | ModifierKeys::shiftModifier, 0), false },
        { KeyPress (KeyPress::F4Key, ModifierKeys::altModifier | ModifierKeys::ctrlModifier, 0), false },
        { KeyPress ('Q', ModifierKeys::ctrlModifier, 0), false },
        { KeyPress (KeyPress::F3Key, ModifierKeys::altModifier, 0), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.quits, platform::isQuitKey (c.key)) << c.key.getTextDescription();
}

#if JUCE_LINUX || JUCE_BSD
/** Puts back the test program's own handling of the signals when the test ends. */
class KeepSignalHandling
{
public:
    KeepSignalHandling()
    {
        for (std::size_t i = 0; i < std::size (signals); ++i)
            sigaction (signals[i], nullptr, &saved[i]);
    }

    ~KeepSignalHandling()
    {
        for (std::size_t i = 0; i < std::size (signals); ++i)
            sigaction (signals[i], &saved[i], nullptr);
    }

private:
    static constexpr int signals[] { SIGINT, SIGQUIT, SIGTERM };
    struct sigaction saved[std::size (signals)] {};
};

TEST (QuitSignals, FirstSignalAsksOnceOnTheMessageThreadAndLaterOnesAreSwallowed)
{
    KeepSignalHandling keep;
    int asked = 0;
    bool onMessageThread = false;

    {
        platform::QuitSignals signals ([&]
        {
            ++asked;
            onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
        });
        ASSERT_TRUE (signals.isActive());

        // The handler itself only leaves word for the message loop.
        std::raise (SIGTERM);
        EXPECT_EQ (0, asked);

        testing_support::pumpMessages();
        EXPECT_EQ (1, asked);
        EXPECT_TRUE (onMessageThread);

        // The program is already on its way out: neither a second termination nor a keyboard
        // break asks again, and neither ends the process.
        std::raise (SIGTERM);
        std::raise (SIGINT);
        testing_support::pumpMessages();
        EXPECT_EQ (1, asked);
    }

    // From its end to the program's exit both signals stay ignored.
    for (const int signal : { SIGINT, SIGTERM })
    {
        struct sigaction now {};
        sigaction (signal, nullptr, &now);
        EXPECT_EQ (SIG_IGN, now.sa_handler) << signal;
    }
}

TEST (QuitSignals, KeyboardBreakAndTerminalQuitKeyAskToo)
{
    // Ctrl+C and Ctrl+\ in the terminal: each quits as a termination does, the song kept.
    for (const int signal : { SIGINT, SIGQUIT })
    {
        KeepSignalHandling keep;
        int asked = 0;
        platform::QuitSignals signals ([&] { ++asked; });
        std::raise (signal);
        testing_support::pumpMessages();
        EXPECT_EQ (1, asked) << signal;
    }
}
#endif
} // namespace
} // namespace quit_requests_test
