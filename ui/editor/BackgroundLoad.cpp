#include "BackgroundLoad.h"

#include "formats/SampleDecode.h"
#include "ui/look/ColourTheme.h"

#include <cmath>
#include <utility>

namespace quornote
{

/** The load's thread with the read it runs and what the read handed back. Destroyed on the
    message thread only once its read has ended; else on the release thread, which waits there. */
class BackgroundLoad::Work : private juce::Thread
{
public:
    Work (Read readToRun, std::shared_ptr<BackgroundLoad*> target)
        : juce::Thread ("Background load"), read (std::move (readToRun)), self (std::move (target))
    {
        startThread();
    }

    ~Work() override
    {
        watch.cancel();
        // The readers look at the cancel between entries and every few thousand frames they
        // decode, so the thread ends soon after; only the release thread waits here for a read
        // still running.
        stopThread (-1);
    }

    formats::LoadWatch watch;
    Finish finish;

private:
    void run() override
    {
        Finish result;
        {
            const formats::LoadWatch::Scope scope (watch);
            try
            {
                result = read (watch);
            }
            catch (...)
            {
                result = nullptr;
            }
        }

        // A cancelled read frees what it holds here, not on the message thread.
        if (watch.wasCancelled())
            result = nullptr;
        finish = std::move (result);
        watch.setProgress (1.0f);

        juce::MessageManager::callAsync ([target = self]
        {
            if (auto* load = *target)
                if (load->onFinished)
                    load->onFinished (*load);
        });
    }

    Read read;
    std::shared_ptr<BackgroundLoad*> self;
};

BackgroundLoad::BackgroundLoad (const juce::File& fileToLoad, Read readToRun, std::function<void (BackgroundLoad&)> finished,
                                core::BackgroundRelease& releaseThread)
    : file (fileToLoad), onFinished (std::move (finished)), release (releaseThread),
      self (std::make_shared<BackgroundLoad*> (this))
{
    work = std::make_unique<Work> (std::move (readToRun), self);
}

BackgroundLoad::~BackgroundLoad()
{
    cancel();
    *self = nullptr;
    // The read may still run: the release thread waits for it to see the cancel, and frees what
    // it read, a song or instrument that was never installed, with it.
    release.release (std::move (work));
    // Only when not even the hand-over could be made does the load wait for its read here.
    work = nullptr;
}

float BackgroundLoad::getProgress() const noexcept { return work->watch.getProgress(); }
void BackgroundLoad::cancel() noexcept               { work->watch.cancel(); }
bool BackgroundLoad::wasCancelled() const noexcept   { return work->watch.wasCancelled(); }

BackgroundLoad::Finish BackgroundLoad::takeFinish()
{
    // Posted after the read handed it over: the read's thread no longer touches it.
    return std::move (work->finish);
}

//==============================================================================
LoadPill::LoadPill()
{
    setInterceptsMouseClicks (false, true);
    addAndMakeVisible (cancelButton);
    cancelButton.setWantsKeyboardFocus (false);
    cancelButton.onClick = [this]
    {
        if (onCancel)
            onCancel();
    };
}

void LoadPill::show (const juce::String& what, std::function<float()> progressSource)
{
    label = what;
    progress = std::move (progressSource);
    setVisible (true);
    toFront (false);
    startTimer (100);
    repaint();
}

void LoadPill::hide()
{
    stopTimer();
    label.clear();
    progress = nullptr;
    setVisible (false);
}

juce::String LoadPill::getText() const
{
    const auto done = progress != nullptr ? progress() : -1.0f;
    if (done < 0.0f)
        return label;
    return label + " -- " + juce::String (juce::roundToInt (done * 100.0f)) + " %";
}

void LoadPill::resized()
{
    const auto pill = getLocalBounds().withSizeKeepingCentre (juce::jmin (getWidth(), 420), 34);
    cancelButton.setBounds (pill.getRight() - 84, pill.getY() + 5, 76, 24);
}

void LoadPill::paint (juce::Graphics& g)
{
    const auto pill = getLocalBounds().withSizeKeepingCentre (juce::jmin (getWidth(), 420), 34).toFloat();
    const auto accent = findColour (QuorColourId::accent);

    g.setColour (findColour (QuorColourId::surface).withAlpha (0.96f));
    g.fillRoundedRectangle (pill, 14.0f);
    g.setColour (atAlpha (accent, 0.7f));
    g.drawRoundedRectangle (pill.reduced (0.5f), 14.0f, 1.0f);

    const auto done = progress != nullptr ? progress() : -1.0f;
    const auto track = pill.reduced (14.0f, 0.0f).withTop (pill.getBottom() - 6.0f).withHeight (2.0f).withTrimmedRight (84.0f);
    g.setColour (findColour (QuorColourId::outline));
    g.fillRect (track);
    g.setColour (accent);
    if (done >= 0.0f)
    {
        g.fillRect (track.withWidth (track.getWidth() * juce::jmin (1.0f, done)));
    }
    else
    {
        // A reader that cannot tell how far it got: a quarter of the track sweeps across it.
        const auto phase = (float) std::fmod (now() / 1600.0, 1.0);
        const auto width = track.getWidth() * 0.25f;
        const auto x = track.getX() + (track.getWidth() + width) * phase - width;
        g.fillRect (track.getIntersection (track.withX (x).withWidth (width)));
    }

    g.setColour (findColour (QuorColourId::text));
    g.setFont (13.0f);
    g.drawFittedText (getText(), pill.reduced (14.0f, 4.0f).withTrimmedRight (84.0f).toNearestInt(),
                      juce::Justification::centredLeft, 1);
}

//============================================================================== BackgroundLoader
namespace
{
using Kind = BackgroundLoader::Kind;

/** A song or module asked for, which takes the place of one being read. */
bool replacesTheSong (Kind kind) noexcept { return kind == Kind::song || kind == Kind::module; }
bool writes (Kind kind) noexcept { return kind == Kind::songSave || kind == Kind::instrumentSave || kind == Kind::session; }

/** What the pill says while a job of the kind runs on the file. */
juce::String pillText (Kind kind, const juce::File& file)
{
    switch (kind)
    {
        case Kind::session:        return "Saving the session";
        case Kind::songSave:
        case Kind::instrumentSave: return "Saving " + file.getFileName();
        case Kind::sound:
        case Kind::song:
        case Kind::instrument:
        case Kind::module:
        case Kind::sessionSong:    break;
        case Kind::sampleEdit:     break;
    }
    return "Loading " + file.getFileName();
}

/** Why another job cannot start while one of the kind runs on the file. */
juce::String stillRunning (Kind kind, const juce::File& file)
{
    const auto name = file.getFileName();
    switch (kind)
    {
        case Kind::sound:          return "Another sound file is still loading: " + name;
        case Kind::song:
        case Kind::sessionSong:    return "A song is still loading: " + name;
        case Kind::module:         return "A module is still loading: " + name;
        case Kind::instrument:     return "An instrument is still loading: " + name;
        case Kind::songSave:       return "A song is still being saved: " + name;
        case Kind::instrumentSave: return "An instrument is still being saved: " + name;
        case Kind::sampleEdit:     return "A sample is still being edited.";
        case Kind::session:        break;
    }
    return "The session is still being saved.";
}
} // namespace

BackgroundLoader::BackgroundLoader (core::BackgroundRelease& releaseThread, std::function<std::uint64_t()> songShown)
    : release (releaseThread), shownSong (std::move (songShown))
{
    pill.onCancel = [this] { cancel(); };
}

BackgroundLoader::~BackgroundLoader()
{
    stop();
}

bool BackgroundLoader::readsInTheBackground (const juce::File& soundFile) const
{
    // A few megabytes of Ogg or MP3 can hold an hour of audio: what the file decodes to decides,
    // told by its header where it says so, never its size on disk. A header that would itself
    // take long to read (thousands of cue points or chunks in a second of sound) is read beside
    // the window too.
    using Extent = formats::SoundFileExtent::Kind;
    const auto extent = formats::measureSoundFile (soundFile);
    return extent.kind == Extent::compressed || extent.kind == Extent::longHeader
        || (extent.kind == Extent::plain && extent.values >= backgroundValues);
}

BackgroundLoader::Job& BackgroundLoader::laneOf (Kind kind) noexcept
{
    return writes (kind) ? writing : kind == Kind::sessionSong ? sessionSongRead : replacesTheSong (kind) ? replacing : adding;
}

const BackgroundLoader::Job* BackgroundLoader::shownJob() const noexcept
{
    const Job* shown = nullptr;
    for (const auto* job : { &replacing, &adding, &writing, &sessionSongRead })
        if (job->load != nullptr && (shown == nullptr || job->order > shown->order))
            shown = job;
    return shown;
}

BackgroundLoader::Job* BackgroundLoader::shownJob() noexcept
{
    return const_cast<Job*> (static_cast<const BackgroundLoader*> (this)->shownJob());
}

bool BackgroundLoader::isLoading() const noexcept
{
    return shownJob() != nullptr;
}

bool BackgroundLoader::isRunning (Kind kind) const noexcept
{
    for (const auto* job : { &replacing, &adding, &writing, &sessionSongRead })
        if (job->load != nullptr && job->kind == kind)
            return true;
    return false;
}

float BackgroundLoader::getProgress() const noexcept
{
    const auto* shown = shownJob();
    return shown != nullptr ? shown->load->getProgress() : -1.0f;
}

juce::String BackgroundLoader::refusalFor (Kind kind) const
{
    // A write waits for nothing but another write: the song it writes was copied when it began.
    if (writes (kind))
        return writing.load != nullptr ? stillRunning (writing.kind, writing.load->getFile()) : juce::String();

    // A song asked for takes the place of one being read; what is being added goes on until
    // another song is really in place. The session's song is read once, beside all of them.
    if (replacesTheSong (kind) || kind == Kind::sessionSong)
        return {};

    // A sound or an instrument is added to the song shown: not while one is being added already,
    // nor while a song that would take its place is being read.
    for (const auto* job : { &adding, &replacing, &sessionSongRead })
        if (job->load != nullptr)
            return stillRunning (job->kind, job->load->getFile());
    return {};
}

bool BackgroundLoader::start (const juce::File& file, Kind kind, BackgroundLoad::Read read, DropHandler onDropped,
                              const juce::String& pillText)
{
    if (const auto refusal = refusalFor (kind); refusal.isNotEmpty())
    {
        say (refusal);
        keysBack();
        return false;
    }

    auto& lane = laneOf (kind);
    // A song or module asked for before is not wanted any more.
    drop (lane);

    if (beforeWork != nullptr)
        read = [before = beforeWork, kind, work = std::move (read)] (formats::LoadWatch& watch)
        {
            before (kind, watch);
            return work (watch);
        };

    // The job keeps the song it was meant for: what a read brings lands in no other.
    const auto song = shownSong();
    lane.kind = kind;
    lane.song = song;
    lane.order = ++jobsStarted;
    lane.onDropped = std::move (onDropped);
    lane.pillText = pillText;
    lane.load = std::make_unique<BackgroundLoad> (file, std::move (read), [this, kind, song] (BackgroundLoad& ended)
    {
        finish (ended, kind, song);
    }, release);
    showPill();
    return true;
}

bool BackgroundLoader::startSampleEdit (const juce::String& what, BackgroundLoad::Read work, DropHandler onDropped)
{
    return start ({}, Kind::sampleEdit, std::move (work), std::move (onDropped), what);
}

void BackgroundLoader::showPill()
{
    const auto* shown = shownJob();
    if (shown == nullptr)
    {
        pill.hide();
        return;
    }

    // A sound file's share read is known from its first byte; the other readers say when they can.
    auto* load = shown->load.get();
    const auto kind = shown->kind;
    pill.show (shown->pillText.isNotEmpty() ? shown->pillText : pillText (kind, load->getFile()), [load, kind]
    {
        const auto progress = load->getProgress();
        return kind == Kind::sound ? juce::jmax (0.0f, progress) : progress;
    });
}

juce::String BackgroundLoader::droppedForReplacedSong (Kind kind, const juce::File& file)
{
    switch (kind)
    {
        case Kind::song:           return file.getFileName() + " was not opened: another song came in while it loaded.";
        case Kind::module:         return file.getFileName() + " was not imported: another song came in while it loaded.";
        // The session's song gives way only to a song the user put in its place, asked first.
        case Kind::sessionSong:    return {};
        case Kind::sampleEdit:     return "The sample edit was not made: another song came in while it was being made.";
        case Kind::sound:
        case Kind::instrument:
        case Kind::songSave:
        case Kind::instrumentSave:
        case Kind::session:        break;
    }
    return file.getFileName() + " was not added: the song it was loading for was replaced.";
}

void BackgroundLoader::drop (Job& job)
{
    const bool wrote = job.load != nullptr && &job == &writing;
    job.load = nullptr;
    job.onDropped = nullptr;
    if (wrote)
        writesMayHaveEnded();
}

void BackgroundLoader::dropSaying (Job& job, Dropped how, const juce::String& why)
{
    auto handler = std::move (job.onDropped);
    drop (job);
    if (handler != nullptr)
        handler (how, why);
    else if (why.isNotEmpty())
        say (why);
}

void BackgroundLoader::cancel()
{
    if (auto* shown = shownJob())
        dropSaying (*shown, Dropped::cancelled, {});
    showPill();
    keysBack();
    addsMayHaveEnded();
    songReadsMayHaveEnded();
}

void BackgroundLoader::stop()
{
    afterWrites.clear();
    afterAdds.clear();
    afterSongReads.clear();
    for (auto* job : { &replacing, &adding, &writing, &sessionSongRead })
    {
        job->load = nullptr;
        job->onDropped = nullptr;
    }
    pill.hide();
}

void BackgroundLoader::stopReads()
{
    afterAdds.clear();
    afterSongReads.clear();
    for (auto* job : { &replacing, &adding, &sessionSongRead })
    {
        job->load = nullptr;
        job->onDropped = nullptr;
    }
    showPill();
}

void BackgroundLoader::whenAddsMayStart (std::function<void()> then)
{
    if (canStart (Kind::sound))
        then();
    else
        afterAdds.push_back (std::move (then));
}

void BackgroundLoader::addsMayHaveEnded()
{
    // Each waiting add looks again when it runs: the first may take the lane from the others.
    if (afterAdds.empty() || ! canStart (Kind::sound))
        return;
    for (auto& then : std::exchange (afterAdds, {}))
        then();
}

void BackgroundLoader::whenLaneEnds (const Job& lane, std::vector<std::function<void()>>& waiting, std::function<void()> then)
{
    if (lane.load == nullptr)
        then();
    else
        waiting.push_back (std::move (then));
}

void BackgroundLoader::laneMayHaveEnded (const Job& lane, std::vector<std::function<void()>>& waiting)
{
    if (lane.load != nullptr)
        return;
    for (auto& then : std::exchange (waiting, {}))
        then();
}

void BackgroundLoader::whenSongReadsEnd (std::function<void()> then) { whenLaneEnds (replacing, afterSongReads, std::move (then)); }
void BackgroundLoader::songReadsMayHaveEnded()                        { laneMayHaveEnded (replacing, afterSongReads); }
void BackgroundLoader::whenWritesEnd (std::function<void()> then)    { whenLaneEnds (writing, afterWrites, std::move (then)); }
void BackgroundLoader::writesMayHaveEnded()                           { laneMayHaveEnded (writing, afterWrites); }

void BackgroundLoader::songReplaced()
{
    // A read still running was meant for the song that was replaced. One started after the
    // replacement (which the settings poll may notice only later) was meant for the song now
    // shown, and goes on. A write goes on whatever song is shown: it writes what it copied.
    for (auto* job : { &replacing, &adding, &sessionSongRead })
    {
        if (job->load == nullptr || job->song == shownSong())
            continue;
        dropSaying (*job, Dropped::songReplaced, droppedForReplacedSong (job->kind, job->load->getFile()));
        keysBack();
    }
    showPill();
    addsMayHaveEnded();
    songReadsMayHaveEnded();
}

void BackgroundLoader::finish (BackgroundLoad& ended, Kind kind, std::uint64_t song)
{
    auto& lane = laneOf (kind);
    if (lane.load.get() != &ended)
        return;

    auto step = ended.takeFinish();
    const auto file = ended.getFile();
    auto dropped = std::move (lane.onDropped);
    lane.load = nullptr;
    lane.onDropped = nullptr;
    showPill();

    const auto tell = [&] (Dropped how, const juce::String& why)
    {
        if (dropped != nullptr)
            dropped (how, why);
        else if (why.isNotEmpty())
            say (why);
    };

    if (step == nullptr)
    {
        tell (Dropped::failed, writes (kind) ? "Could not save: " + file.getFileName() : "Could not read that file: " + file.getFileName());
        keysBack();
    }
    // Another song came in while it was read (the host restored its project, say): what was read
    // was meant for the song that went, and lands in no other. A write's step takes care of itself.
    else if (! writes (kind) && song != shownSong())
    {
        tell (Dropped::songReplaced, droppedForReplacedSong (kind, file));
        release.release (std::move (step));
    }
    else
    {
        step();
        // What the step did not take (a sound refused by a full kit, say) is freed off this thread.
        release.release (std::move (step));
    }

    if (writes (kind))
        writesMayHaveEnded();
    else
        addsMayHaveEnded();
    if (replacesTheSong (kind))
        songReadsMayHaveEnded();
}

} // namespace quornote
