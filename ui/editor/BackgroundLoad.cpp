#include "BackgroundLoad.h"

#include "formats/FileGate.h"
#include "ui/look/ColourTheme.h"

#include <cmath>

namespace quornote
{

BackgroundLoad::BackgroundLoad (const juce::File& fileToLoad, Read readToRun, std::function<void (BackgroundLoad&)> finished,
                                core::BackgroundRelease& releaseThread)
    : juce::Thread ("Background load"), file (fileToLoad), read (std::move (readToRun)), onFinished (std::move (finished)),
      release (releaseThread),
      self (std::make_shared<BackgroundLoad*> (this))
{
    startThread();
}

BackgroundLoad::~BackgroundLoad()
{
    cancel();
    *self = nullptr;
    // The readers look at the cancel between entries and every few thousand frames they decode,
    // so the thread ends soon after.
    stopThread (-1);
    // What it read goes with it, a song or instrument that was never installed, and is freed on
    // the release thread.
    if (finish != nullptr)
        release.release (std::move (finish));
}

void BackgroundLoad::run()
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
    if (wasCancelled())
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

void LoadPill::show (const juce::String& fileName, std::function<float()> progressSource)
{
    name = fileName;
    progress = std::move (progressSource);
    setVisible (true);
    toFront (false);
    startTimer (100);
    repaint();
}

void LoadPill::hide()
{
    stopTimer();
    name.clear();
    progress = nullptr;
    setVisible (false);
}

juce::String LoadPill::getText() const
{
    const auto done = progress != nullptr ? progress() : -1.0f;
    if (done < 0.0f)
        return "Loading " + name;
    return "Loading " + name + " -- " + juce::String (juce::roundToInt (done * 100.0f)) + " %";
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
        const auto phase = (float) std::fmod (juce::Time::getMillisecondCounter() / 1600.0, 1.0);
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
    return formats::isRegularFile (soundFile) && soundFile.getSize() >= backgroundBytes;
}

bool BackgroundLoader::start (const juce::File& file, Kind kind, BackgroundLoad::Read read)
{
    if (load != nullptr)
    {
        const auto running = load->getFile();
        const auto kindRunning = runningKind;
        const bool replacesTheSong = kind == Kind::song || kind == Kind::module;
        if (! replacesTheSong)
        {
            const auto name = running.getFileName();
            say (kindRunning == Kind::sound    ? "Another sound file is still loading: " + name
                 : kindRunning == Kind::song   ? "A song is still loading: " + name
                 : kindRunning == Kind::module ? "A module is still loading: " + name
                                               : "An instrument is still loading: " + name);
            keysBack();
            return false;
        }

        // The song the user asks for now takes the place of the load under way: a song or module
        // asked for before is not wanted any more, and a sound or instrument was meant for the song
        // that is about to go, which the user is told (again once the new song is in).
        cancel();
        if (kindRunning == Kind::sound || kindRunning == Kind::instrument)
        {
            droppedForNextSong = droppedForReplacedSong (kindRunning, running);
            say (droppedForNextSong);
        }
    }

    // The load keeps the song it was meant for: what it read lands in no other.
    const auto song = shownSong();
    runningKind = kind;
    runningSong = song;
    load = std::make_unique<BackgroundLoad> (file, std::move (read), [this, kind, song] (BackgroundLoad& ended)
    {
        finish (ended, kind, song);
    }, release);
    // A sound file's share read is known from its first byte; the other readers say when they can.
    auto* started = load.get();
    pill.show (file.getFileName(), [started, kind]
    {
        const auto progress = started->getProgress();
        return kind == Kind::sound ? juce::jmax (0.0f, progress) : progress;
    });
    return true;
}

juce::String BackgroundLoader::droppedForReplacedSong (Kind kind, const juce::File& file)
{
    switch (kind)
    {
        case Kind::song:       return file.getFileName() + " was not opened: another song came in while it loaded.";
        case Kind::module:     return file.getFileName() + " was not imported: another song came in while it loaded.";
        case Kind::sound:
        case Kind::instrument: break;
    }
    return file.getFileName() + " was not added: the song it was loading for was replaced.";
}

void BackgroundLoader::cancel()
{
    stop();
    keysBack();
}

void BackgroundLoader::stop()
{
    pill.hide();
    load = nullptr;
    droppedForNextSong.clear();
}

void BackgroundLoader::songReplaced()
{
    // A file still loading was meant for the song that was replaced, and so was one that a song
    // being opened took the place of. A load started after the replacement (which the settings
    // poll may notice only later) was meant for the song now shown, and goes on.
    if (load != nullptr && runningSong != shownSong())
    {
        const auto file = load->getFile();
        cancel();
        say (droppedForReplacedSong (runningKind, file));
    }
    else if (droppedForNextSong.isNotEmpty())
    {
        say (std::exchange (droppedForNextSong, {}));
    }
}

void BackgroundLoader::finish (BackgroundLoad& ended, Kind kind, std::uint64_t song)
{
    auto step = ended.takeFinish();
    const auto file = ended.getFile();
    pill.hide();
    load = nullptr;

    if (step == nullptr)
    {
        say ("Could not read that file: " + file.getFileName());
        keysBack();
        return;
    }

    // Another song came in while it loaded (the host restored its project, say): what was read
    // was meant for the song that went, and lands in no other.
    if (song != shownSong())
    {
        say (droppedForReplacedSong (kind, file));
        release.release (std::move (step));
        return;
    }

    step();
    droppedForNextSong.clear();
    // What the step did not take (a sound refused by a full kit, say) is freed off this thread.
    release.release (std::move (step));
}

} // namespace quornote
