#include "platform/desktop/QuitRequests.h"

#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX || JUCE_BSD
 #include <atomic>
 #include <cerrno>
 #include <csignal>
 #include <fcntl.h>
 #include <unistd.h>
#endif

namespace platform
{
bool isQuitKey (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers().withoutMouseButtons();
   #if JUCE_MAC
    return key.getKeyCode() == 'Q' && mods == juce::ModifierKeys (juce::ModifierKeys::commandModifier);
   #else
    return key.getKeyCode() == juce::KeyPress::F4Key && mods == juce::ModifierKeys (juce::ModifierKeys::altModifier);
   #endif
}

#if JUCE_LINUX || JUCE_BSD
namespace
{
    // The handler may run on any thread, at any moment: all it does is write one byte into a pipe
    // that the message loop watches (write is safe in a signal handler; the pipe never blocks).
    std::atomic<int> wakeFd { -1 };
    static_assert (std::atomic<int>::is_always_lock_free);

    void onQuitSignal (int)
    {
        const int savedErrno = errno;
        if (const int fd = wakeFd.load(); fd >= 0)
        {
            const char byte = 1;
            [[maybe_unused]] const auto written = ::write (fd, &byte, 1);
        }
        errno = savedErrno;
    }

    // SIGHUP: the terminal the program was started from closed, as at a logout. SIGQUIT (Ctrl+\ in
    // that terminal) would end the program where it stands, with a core and no song kept.
    constexpr int handledSignals[] { SIGINT, SIGQUIT, SIGTERM, SIGHUP };
} // namespace

struct QuitSignals::Impl
{
    explicit Impl (std::function<void()> callback) : onQuitRequested (std::move (callback))
    {
        if (::pipe2 (fds, O_CLOEXEC | O_NONBLOCK) != 0)
        {
            fds[0] = fds[1] = -1;
            return;
        }

        wakeFd.store (fds[1]);
        juce::LinuxEventLoop::registerFdCallback (fds[0], [this] (int fd) { drain (fd); });

        struct sigaction action {};
        action.sa_handler = onQuitSignal;
        sigemptyset (&action.sa_mask);
        for (const int signal : handledSignals)
            sigaddset (&action.sa_mask, signal);
        // Other threads (audio, devices) should not see their calls fail for a signal meant for us.
        action.sa_flags = SA_RESTART;

        for (const int signal : handledSignals)
        {
            // A program started to outlive its terminal (nohup) finds the hang-up ignored: it stays so.
            struct sigaction before {};
            if (signal == SIGHUP && sigaction (signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN)
                continue;
            sigaction (signal, &action, nullptr);
        }
        active = true;
    }

    ~Impl()
    {
        if (! active)
            return;

        // The program is ending: what follows is the framework's own teardown, which a request
        // to quit can only cut short, so the signals stay ignored until the process exits.
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset (&ignore.sa_mask);
        for (const int signal : handledSignals)
            sigaction (signal, &ignore, nullptr);

        wakeFd.store (-1);
        juce::LinuxEventLoop::unregisterFdCallback (fds[0]);
        ::close (fds[0]);
        ::close (fds[1]);
    }

    void drain (int fd)
    {
        char bytes[64];
        while (::read (fd, bytes, sizeof (bytes)) > 0) {}

        // One request is enough: the program is already on its way out.
        if (std::exchange (requested, true) || onQuitRequested == nullptr)
            return;

        onQuitRequested();
    }

    std::function<void()> onQuitRequested;
    int fds[2] { -1, -1 };
    bool requested = false;
    bool active = false;
};
#else
// On Windows a program with a window learns of a logout through its window messages, which the
// framework turns into the application's quit request; a keyboard break never reaches it.
struct QuitSignals::Impl
{
    explicit Impl (std::function<void()>) {}
    bool active = false;
};
#endif

QuitSignals::QuitSignals (std::function<void()> onQuitRequested)
    : impl (std::make_unique<Impl> (std::move (onQuitRequested)))
{
}

QuitSignals::~QuitSignals() = default;

bool QuitSignals::isActive() const noexcept
{
    return impl->active;
}
} // namespace platform
