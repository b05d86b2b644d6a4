// Reading a sound file into a sample (decode and analysis) on any thread, and the background load
// that does it for large files while the editor keeps answering, with its progress pill. The editor
// owns one load at a time and the pill.
#pragma once

#include "ui/look/SharedTick.h"
#include "core/Song.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>

namespace quornote
{

/** Decodes and analyses the file into the sample (name, frames, rate, root and tempo). `input`,
    when given, is read instead of opening the file (not for MP3, which is read by name); else the
    file is opened through the file gate. False for a file that holds no frames; `unreadable` says
    whether it also held no audio this program reads, and `whyNot` (when given) then says what the
    user is told after "Could not read that file: ": what the file is, with its path, when it is no
    file to read (a folder, device or pipe, or too large), else its name and the decoder's reason. */
bool readSoundFile (const juce::File& file, core::Sample& sample, bool& unreadable, juce::InputStream* input = nullptr,
                    juce::String* whyNot = nullptr);

/** One sound file read into a sample on a thread of its own, with the copy of its audio that the
    audio thread will play, so that neither copy of a large file is made on the message thread. Its
    progress is the share of the file read so far; a cancel makes the file's stream run dry, so the
    decoder stops at its next read. `onFinished` runs on the message thread, once, unless the load
    was destroyed first. */
class BackgroundSampleLoad : private juce::Thread
{
public:
    BackgroundSampleLoad (const juce::File& file, std::function<void (BackgroundSampleLoad&)> onFinished);
    ~BackgroundSampleLoad() override;

    const juce::File& getFile() const noexcept { return file; }
    float getProgress() const noexcept { return progress.load (std::memory_order_relaxed); }
    void cancel() noexcept { cancelled.store (true, std::memory_order_relaxed); }
    bool wasCancelled() const noexcept { return cancelled.load (std::memory_order_relaxed); }

    /** After the finish: the sample, or why there is none (whyNot as readSoundFile gives it). */
    bool loaded = false;
    bool unreadable = false;
    juce::String whyNot;
    core::Sample sample;

private:
    void run() override;

    const juce::File file;
    std::function<void (BackgroundSampleLoad&)> onFinished;
    std::atomic<float> progress { 0.0f };
    std::atomic<bool> cancelled { false };
    // The finish is posted through this, which dies with the load.
    std::shared_ptr<BackgroundSampleLoad*> self;
};

/** The pill over the bottom of the editor while a sound file loads: its name, how far it got, and
    a Cancel button. Repaints itself while visible. */
class SampleLoadPill : public juce::Component,
                       private quornote::TickTimer
{
public:
    SampleLoadPill();

    /** Shows the pill for a load; empty name hides it. `progressSource` is asked on each repaint. */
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
