// The one background load of the editor: a long read (a sound file, a song, an instrument, a
// module) on a thread of its own while the window keeps answering, and the pill that shows it with
// its Cancel. The editor owns one load at a time and the pill.
#pragma once

#include "model/BackgroundRelease.h"
#include "formats/LoadWatch.h"
#include "ui/look/SharedTick.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace quornote
{

/** Runs a read on its own thread with a formats::LoadWatch set up for it, so that the readers see
    a cancel between entries and inside their long decode loops and report how much of the file
    they have read. The read hands back the step that puts its result in place (or says why there
    is none); the editor takes that step on the message thread when `onFinished` runs, once, unless
    the load was destroyed first. A cancelled load drops what it read on its own thread, and a load
    destroyed after its read ended hands what nobody took to `release`'s thread: a song of hundreds
    of megabytes is not freed in the window's way. */
class BackgroundLoad : private juce::Thread
{
public:
    /** The step a read hands back, for the message thread. */
    using Finish = std::function<void()>;
    /** The read itself; it runs on the load's thread. */
    using Read = std::function<Finish (formats::LoadWatch&)>;

    BackgroundLoad (const juce::File& file, Read read, std::function<void (BackgroundLoad&)> onFinished,
                    core::BackgroundRelease& release);
    ~BackgroundLoad() override;

    const juce::File& getFile() const noexcept { return file; }
    /** The share of the file read so far, or below 0 while the reader has not said. */
    float getProgress() const noexcept { return watch.getProgress(); }
    void cancel() noexcept { watch.cancel(); }
    bool wasCancelled() const noexcept { return watch.wasCancelled(); }

    /** After the finish: the step the read handed back (null when it failed unexpectedly or was
        cancelled). Taken once. */
    Finish takeFinish() { return std::move (finish); }

private:
    void run() override;

    const juce::File file;
    Read read;
    std::function<void (BackgroundLoad&)> onFinished;
    core::BackgroundRelease& release;
    formats::LoadWatch watch;
    Finish finish;
    // The finish is posted through this, which dies with the load.
    std::shared_ptr<BackgroundLoad*> self;
};

/** The pill over the bottom of the editor while a file loads: its name, how far it got (a sweep
    when the reader cannot say), and a Cancel button. Repaints itself while visible. */
class LoadPill : public juce::Component,
                 private quornote::TickTimer
{
public:
    LoadPill();

    /** Shows the pill for a load. `progressSource` is asked on each repaint; below 0 is unknown. */
    void show (const juce::String& fileName, std::function<float()> progressSource);
    void hide();

    std::function<void()> onCancel;
    juce::TextButton cancelButton { "Cancel" };

    juce::String getText() const;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void timerCallback() override { repaint(); }

    juce::String name;
    std::function<float()> progress;
};

} // namespace quornote
