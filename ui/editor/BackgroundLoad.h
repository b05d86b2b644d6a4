// The one background load of the editor: a long read (a sound file, a song, an instrument, a
// module) on a thread of its own while the window keeps answering, and the pill that shows it with
// its Cancel. The editor owns the loader, which holds one load at a time and the pill.
#pragma once

#include "model/BackgroundRelease.h"
#include "formats/LoadWatch.h"
#include "ui/look/SharedTick.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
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

/** The editor's one background load at a time and the pill that shows it. A load belongs to the
    song shown when it started: a second load is refused (saying which one runs), except that a
    song or module asked for takes the place of the load under way, and what a load read is put in
    place only while its song is still shown. Owned by the editor, which hears of its messages and
    of the keys to hand back through the callbacks it fills. */
class BackgroundLoader
{
public:
    /** What a background load reads, which words its messages. */
    enum class Kind { sound, song, instrument, module };

    /** `shownSong` says which song the editor shows now (the processor's song identity). */
    BackgroundLoader (core::BackgroundRelease& release, std::function<std::uint64_t()> shownSong);
    /** Drops a load still running; nothing it read is put in place. */
    ~BackgroundLoader();

    /** A failure or a dropped load to say on the status line. */
    std::function<void (const juce::String&)> onStatusMessage;
    /** A load was refused, cancelled or failed: the keys go back where they belong. */
    std::function<void()> onKeysBack;

    /** Starts `read` as the background load of the file, or says which load is still running and
        returns false. The step it hands back runs only while the song it started in is shown. */
    bool start (const juce::File& file, Kind kind, BackgroundLoad::Read read);
    /** Drops the running load; the song stays as it was, and the keys go back. */
    void cancel();
    /** Drops the running load without a word: the editor is going. */
    void stop();
    /** The song was replaced: a load still meant for the song that went stops, saying so, and so
        does the message of a load that a song being opened took the place of. */
    void songReplaced();

    bool isLoading() const noexcept { return load != nullptr; }
    /** The share of the running load's file read so far; below 0 while unknown or when none runs. */
    float getProgress() const noexcept { return load != nullptr ? load->getProgress() : -1.0f; }

    /** Sound files from this size on are read in the background; smaller ones at once. */
    bool readsInTheBackground (const juce::File& soundFile) const;
    void setBackgroundBytes (juce::int64 bytes) noexcept { backgroundBytes = bytes; }

    /** The pill the editor lays over its foot. */
    LoadPill& getPill() noexcept { return pill; }

    /** What the status line says of a file whose load was meant for a song that was replaced. */
    static juce::String droppedForReplacedSong (Kind kind, const juce::File& file);

private:
    void finish (BackgroundLoad& ended, Kind kind, std::uint64_t song);
    void say (const juce::String& message) { if (onStatusMessage) onStatusMessage (message); }
    void keysBack() { if (onKeysBack) onKeysBack(); }

    core::BackgroundRelease& release;
    std::function<std::uint64_t()> shownSong;
    std::unique_ptr<BackgroundLoad> load;
    LoadPill pill;
    Kind runningKind = Kind::sound;
    /** The song the running load was started for. */
    std::uint64_t runningSong = 0;
    /** What a song being read took the place of, said again once that song is in. */
    juce::String droppedForNextSong;
    /** Songs, instruments and modules are always read in the background (their size says little
        of what they decode to); sound files from this size on. */
    juce::int64 backgroundBytes = juce::int64 (32) << 20;

    JUCE_DECLARE_NON_COPYABLE (BackgroundLoader)
};

} // namespace quornote
