#include "BackgroundLoad.h"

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

} // namespace quornote
