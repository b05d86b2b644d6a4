// What a key waits for in the editor's window while work runs beside it: keys typed to a bench
// window's peer from a thread of their own, the window's frames painted at 60 a second, and the
// editor opened in it at QuorStation's opening size. Needs the framework's GUI initialised (under
// an X display, as the GUI tests run).
#pragma once

#include "core/QuorNoteAudioProcessor.h"
#include "ui/editor/QuorNoteEditor.h"

#include "ImageWindow.h"

#include <benchmark/benchmark.h>

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>

namespace bench
{

/** Keys typed to a window's peer from a thread of their own, one every 8 ms, as the display hands
    them in: each waits in the message queue behind whatever the message thread is doing. What is
    kept of each is the work the message thread did between the key's arrival and its handling,
    measured on that thread's own clock (a busy machine stretches the wall clock, not the work that
    stands between a key and the window's answer), apart for the keys handled while the work beside
    the window (a read, a save) still ran and those handled after. */
class Typist : private juce::Thread
{
public:
    Typist (juce::Component& windowToType, std::function<bool()> isWorking)
        : juce::Thread ("Typist"), window (&windowToType), working (std::move (isWorking))
    {
        pthread_getcpuclockid (pthread_self(), &messageClock);   // made on the message thread
        startThread();
    }

    ~Typist() override
    {
        stop();
        *alive = false;
    }

    /** No key comes after this. */
    void stop() { stopThread (-1); }

    struct Longest
    {
        int keys = 0;
        double workMs = 0.0;
    };

    /** While the work ran (the file was read or written), and after it (what was read was put in
        place and first drawn, or what was written was handed back). */
    Longest whileWorking, afterWork;

private:
    double messageThreadMs() const
    {
        timespec now {};
        clock_gettime (messageClock, &now);
        return (double) now.tv_sec * 1000.0 + (double) now.tv_nsec / 1.0e6;
    }

    void run() override
    {
        while (! threadShouldExit())
        {
            juce::MessageManager::callAsync ([this, alive = alive, postedWork = messageThreadMs()]
            {
                if (! *alive || window == nullptr)
                    return;
                auto& longest = working() ? whileWorking : afterWork;
                if (auto* peer = window->getPeer())
                    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::downKey));
                ++longest.keys;
                longest.workMs = std::max (longest.workMs, messageThreadMs() - postedWork);
            });
            wait (8);
        }
    }

    juce::Component::SafePointer<juce::Component> window;
    std::function<bool()> working;
    clockid_t messageClock {};
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>> (true);
};

/** Runs the bench window's frames, 60 a second, handling the messages between them, until `done`
    holds and `moreMs` after; the wall-clock milliseconds until it held, or -1 when it did not
    within two minutes. */
inline double runFrames (Window& window, const std::function<bool()>& done, double moreMs)
{
    constexpr int frameRate = 60;
    const auto start = juce::Time::getMillisecondCounterHiRes();
    double doneMs = -1.0;
    for (int frame = 1; doneMs < 0.0 || juce::Time::getMillisecondCounterHiRes() < start + doneMs + moreMs; ++frame)
    {
        const double due = start + 1000.0 * frame / frameRate;
        while (juce::Time::getMillisecondCounterHiRes() < due)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);
        window.peer->paintFrame();

        if (doneMs < 0.0 && done())
            doneMs = juce::Time::getMillisecondCounterHiRes() - start;
        if (doneMs < 0.0 && juce::Time::getMillisecondCounterHiRes() - start > 120000.0)
            break;
    }
    return doneMs;
}

/** Opens the processor's editor in the bench's window at QuorStation's opening size; the editor, or
    null (the bench skipped with why) when the processor made no QuorNote editor. */
inline QuorNoteEditor* openEditor (benchmark::State& state, QuorNoteAudioProcessor& processor, Window& window,
                            std::unique_ptr<juce::AudioProcessorEditor>& editor)
{
    window.setSize (920, 667);
    editor.reset (processor.createEditorIfNeeded());
    auto* quorEditor = dynamic_cast<QuorNoteEditor*> (editor.get());
    if (quorEditor == nullptr)
    {
        state.SkipWithError ("the processor made no QuorNote editor");
        return nullptr;
    }
    window.open (*editor);
    return quorEditor;
}

} // namespace bench
