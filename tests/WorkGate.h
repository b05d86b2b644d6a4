// A gate the editor's background jobs wait at before their work, for tests that must see what the
// window does while a job runs however fast or slow the machine is.
#pragma once

#include "formats/LoadWatch.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace testing_support
{
/** Holds the work of the editor's jobs on their own threads while it is shut: a save or a read
    started then runs, its pill up, but writes or reads nothing until the gate opens, so what the
    window does meanwhile is seen however fast or slow the machine is. A job cancelled meanwhile
    goes through. */
class WorkGate
{
public:
    WorkGate() = default;
    WorkGate (const WorkGate&) = delete;
    WorkGate& operator= (const WorkGate&) = delete;

    /** A job let go of is not waited for where it goes: its thread may reach the gate after the
        test that made it has ended. It finds the gate open then, its state kept by `holder`. */
    ~WorkGate() { open(); }

    void shut()
    {
        const std::scoped_lock lock (state->mutex);
        state->isOpen = false;
        state->passes = 0;
    }

    void open()
    {
        {
            const std::scoped_lock lock (state->mutex);
            state->isOpen = true;
        }
        state->opened.notify_all();
    }

    /** Lets the next `count` jobs through while the gate stays shut for those after them. */
    void letThrough (int count)
    {
        {
            const std::scoped_lock lock (state->mutex);
            state->passes += count;
        }
        state->opened.notify_all();
    }

    /** What the loader's jobs call before their work. */
    void hold (const formats::LoadWatch& watch) { holdAt (*state, watch); }

    /** The same as a function that keeps the gate's state for as long as a job holds it, for a
        gate that may go before the jobs it held. */
    std::function<void (const formats::LoadWatch&)> holder() const
    {
        return [kept = state] (const formats::LoadWatch& watch) { holdAt (*kept, watch); };
    }

private:
    struct State
    {
        std::mutex mutex;
        std::condition_variable opened;
        bool isOpen = true;
        int passes = 0;
    };

    static void holdAt (State& gate, const formats::LoadWatch& watch)
    {
        std::unique_lock lock (gate.mutex);
        // A cancel says nothing to the gate: the job looks at it now and then.
        while (! gate.isOpen && gate.passes == 0 && ! watch.wasCancelled())
            gate.opened.wait_for (lock, std::chrono::milliseconds (5));
        if (! gate.isOpen && gate.passes > 0 && ! watch.wasCancelled())
            --gate.passes;
    }

    std::shared_ptr<State> state = std::make_shared<State>();
};
} // namespace testing_support
