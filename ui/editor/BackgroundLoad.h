// The editor's work beside the window: a long read (a sound file, a song, an instrument, a module)
// or write (a song, an instrument, the session) on a thread of its own while the window keeps
// answering, and the pill that shows it with its Cancel. The editor owns the loader, which holds a
// read that replaces the song, one that adds to it and one write, and the pill.
#pragma once

#include "model/BackgroundRelease.h"
#include "formats/LoadWatch.h"
#include "ui/look/SharedTick.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace quornote
{

/** Work on this many of a sample's audio values or more is done beside the window, with the pill:
    a sound file whose header claims that many (readsInTheBackground) and a sample edit that reads
    or writes that many. Less is done at once, which costs the window no more than a few frames. */
inline constexpr std::uint64_t valuesWorkedBeside = std::uint64_t (1) << 22;

/** Runs a read on its own thread with a formats::LoadWatch set up for it, so that the readers see
    a cancel between entries and inside their long decode loops and report how much of the file
    they have read. The read hands back the step that puts its result in place (or says why there
    is none); the editor takes that step on the message thread when `onFinished` runs, once, unless
    the load was destroyed first. A load that goes (a Cancel, another song, a closed window) waits
    for nothing: it cancels the read and hands its thread to `release`'s thread, which waits there
    for the read to see the cancel and frees what it read, so a song of hundreds of megabytes is
    not freed in the window's way and the window never waits on work beside it. The read must
    therefore hold what it uses on its thread (by value or shared), never the editor. */
class BackgroundLoad
{
public:
    /** The step a read hands back, for the message thread. */
    using Finish = std::function<void()>;
    /** The read itself; it runs on the load's thread. */
    using Read = std::function<Finish (formats::LoadWatch&)>;

    BackgroundLoad (const juce::File& file, Read read, std::function<void (BackgroundLoad&)> onFinished,
                    core::BackgroundRelease& release);
    ~BackgroundLoad();

    const juce::File& getFile() const noexcept { return file; }
    /** The share of the file read so far, or below 0 while the reader has not said. */
    float getProgress() const noexcept;
    void cancel() noexcept;
    bool wasCancelled() const noexcept;

    /** After the finish: the step the read handed back (null when it failed unexpectedly or was
        cancelled). Taken once. */
    Finish takeFinish();

    BackgroundLoad (const BackgroundLoad&) = delete;
    BackgroundLoad& operator= (const BackgroundLoad&) = delete;

private:
    class Work;

    const juce::File file;
    std::function<void (BackgroundLoad&)> onFinished;
    core::BackgroundRelease& release;
    // The thread and what it reads, which outlive the load when it goes before its read ends.
    std::unique_ptr<Work> work;
    // The finish is posted through this, which says nothing once the load is gone.
    std::shared_ptr<BackgroundLoad*> self;
};

/** The pill over the bottom of the editor while a file loads or is saved: what is going on and the
    file's name, how far it got (a sweep when the reader cannot say), and a Cancel button.
    Repaints itself while visible. */
class LoadPill : public juce::Component,
                 private quornote::TickTimer
{
public:
    LoadPill();

    /** Shows the pill for a load or save, saying `what` ("Loading big.quor"). `progressSource` is
        asked on each repaint; below 0 is unknown. */
    void show (const juce::String& what, std::function<float()> progressSource);
    void hide();

    std::function<void()> onCancel;
    juce::TextButton cancelButton { "Cancel" };

    juce::String getText() const;

    /** Milliseconds of the sweep's clock; tests put their own clock here. */
    std::function<double()> now = [] { return juce::Time::getMillisecondCounterHiRes(); };

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void timerCallback() override { repaint(); }

    juce::String label;
    std::function<float()> progress;
};

/** The editor's work beside the window and the pill that shows it: at most one read that replaces
    the song (a song or a module), one that adds to it (a sound or an instrument), one write (a
    song, an instrument, the session) and the read of QuorStation's session song. A read belongs to
    the song shown when it started: what it read is put in place only while that song is shown, and
    a read that adds to the song stops only once another song is really in place. A second job of a
    kind already running is refused (saying which one runs), except that a song or module asked for
    takes the place of one being read. The session's song is not such a song: until it is in, the
    song shown only stands in for it, so its read goes on beside a song or module asked for, and
    stops, without a word, only once another song is in place (the user chose it, asked first) or
    with its Cancel. The pill shows the job started last; its Cancel stops that one. Owned by the
    editor, which hears of its messages and of the keys to hand back through the callbacks it fills. */
class BackgroundLoader
{
public:
    /** What a job reads or writes, which words its messages. `sessionSong` is the song of
        QuorStation's session, read beside the window once it shows, on a lane of its own. A
        sample edit works out an edit of a long sample, which it adds to the song shown as a
        read adds a sound. */
    enum class Kind { sound, song, instrument, module, songSave, instrumentSave, session, sessionSong, sampleEdit };

    /** `shownSong` says which song the editor shows now (the processor's song identity). */
    BackgroundLoader (core::BackgroundRelease& release, std::function<std::uint64_t()> shownSong);
    /** Drops every job still running; nothing it read is put in place, nothing it wrote replaces a file. */
    ~BackgroundLoader();

    /** A failure or a dropped load to say on the status line. */
    std::function<void (const juce::String&)> onStatusMessage;
    /** A load was refused, cancelled or failed: the keys go back where they belong. */
    std::function<void()> onKeysBack;
    /** When set, each job started afterwards calls it on its own thread before it reads or writes
        anything, with its kind and its watch; the job's work waits until it returns. A test holds
        the work there to see what the window does meanwhile; it lets go once the watch says the
        job was cancelled, which the job's end waits for. */
    std::function<void (Kind, const formats::LoadWatch&)> beforeWork;

    /** How a job ended without the step its read handed back being taken. */
    enum class Dropped { cancelled, songReplaced, failed };
    /** Hears how a job ended without its step, with what the status line would have said of it
        (nothing for a cancel). */
    using DropHandler = std::function<void (Dropped, const juce::String&)>;

    /** Starts `read` as the job of the file, or says which job of its kind is still running and
        returns false. The step it hands back runs on the message thread; a read's only while the
        song it started in is shown. Should the job end without its step (cancelled, dropped for
        another song, failed), `onDropped`, when given, hears of it in place of the status line;
        not when the loader stops. The pill says `pillText` while it shows the job, or by default
        what the job does to the file ("Loading kick.wav"). */
    bool start (const juce::File& file, Kind kind, BackgroundLoad::Read read, DropHandler onDropped = {},
                const juce::String& pillText = {});
    /** Starts a sample edit's work as start() starts a read, the pill saying `what` of it. */
    bool startSampleEdit (const juce::String& what, BackgroundLoad::Read work, DropHandler onDropped);
    /** Whether a job of the kind would start now rather than be refused. */
    bool canStart (Kind kind) const { return refusalFor (kind).isEmpty(); }
    /** Runs `then` once a sound or instrument may be added (at once when it may now): after the
        add or the song read that keeps it waiting has ended. Forgotten when the reads stop. */
    void whenAddsMayStart (std::function<void()> then);
    /** Drops the job the pill shows; the song stays as it was, and the keys go back. */
    void cancel();
    /** Drops every job without a word: the editor is going. */
    void stop();
    /** Drops the reads without a word; a write goes on (the program is quitting). */
    void stopReads();
    /** The song was replaced: a read still meant for the song that went stops, saying so. */
    void songReplaced();

    /** Whether any job runs. */
    bool isLoading() const noexcept;
    /** Whether a job of the kind runs. */
    bool isRunning (Kind kind) const noexcept;
    /** Runs `then` once no song or module is being read (at once when none is): after the step a
        finished read handed back, or once it was dropped. Forgotten when the reads stop. */
    void whenSongReadsEnd (std::function<void()> then);
    /** Whether a write runs. */
    bool isSaving() const noexcept { return writing.load != nullptr; }
    /** The file of the write running, or none. */
    juce::File getSavingFile() const { return writing.load != nullptr ? writing.load->getFile() : juce::File(); }
    /** Runs `then` once no write runs (at once when none does), after the step a finished write handed back. */
    void whenWritesEnd (std::function<void()> then);
    /** The share of the shown job's file done so far; below 0 while unknown or when none runs. */
    float getProgress() const noexcept;

    /** Whether a sound file is read in the background rather than at once, decided by what it
        decodes to: compressed audio always (its size says nothing of its length), a WAV or AIFF
        file whose header claims this many values or more, or whose header alone is long (more
        chunks or metadata than recorders write). What is no sound file is refused at once,
        without its data being read. */
    bool readsInTheBackground (const juce::File& soundFile) const;
    void setBackgroundValues (std::uint64_t values) noexcept { backgroundValues = values; }

    /** The pill the editor lays over its foot. */
    LoadPill& getPill() noexcept { return pill; }

    /** What the status line says of a file whose load was meant for a song that was replaced. */
    static juce::String droppedForReplacedSong (Kind kind, const juce::File& file);

private:
    struct Job
    {
        std::unique_ptr<BackgroundLoad> load;
        Kind kind = Kind::sound;
        /** The song the job was started for. */
        std::uint64_t song = 0;
        /** When it started, among the jobs: the pill shows the latest. */
        std::uint64_t order = 0;
        /** Who hears of the job's end without its step, instead of the status line. */
        DropHandler onDropped;
        /** What the pill says of it, or empty for the kind's own words. */
        juce::String pillText;
    };

    Job& laneOf (Kind kind) noexcept;
    Job* shownJob() noexcept;
    const Job* shownJob() const noexcept;
    /** Says why a job of `kind` cannot start now, or empty when it can. */
    juce::String refusalFor (Kind kind) const;
    void drop (Job& job);
    void showPill();
    void finish (BackgroundLoad& ended, Kind kind, std::uint64_t song);
    /** Runs `then` at once when the lane holds no job, else keeps it in `waiting` until the lane
        has ended (laneMayHaveEnded). */
    static void whenLaneEnds (const Job& lane, std::vector<std::function<void()>>& waiting, std::function<void()> then);
    static void laneMayHaveEnded (const Job& lane, std::vector<std::function<void()>>& waiting);
    void writesMayHaveEnded();
    void addsMayHaveEnded();
    void songReadsMayHaveEnded();
    /** Takes the job off its lane, telling who asked to hear of it, or else the status line, why. */
    void dropSaying (Job& job, Dropped how, const juce::String& why);
    void say (const juce::String& message) { if (onStatusMessage) onStatusMessage (message); }
    void keysBack() { if (onKeysBack) onKeysBack(); }

    core::BackgroundRelease& release;
    std::function<std::uint64_t()> shownSong;
    Job replacing, adding, writing, sessionSongRead;
    std::uint64_t jobsStarted = 0;
    std::vector<std::function<void()>> afterWrites, afterAdds, afterSongReads;
    LoadPill pill;
    /** Songs, instruments and modules are always read in the background (their size says little
        of what they decode to), and so is compressed sound; a WAV or AIFF file from this many
        values on. */
    std::uint64_t backgroundValues = valuesWorkedBeside;

    JUCE_DECLARE_NON_COPYABLE (BackgroundLoader)
};

} // namespace quornote
