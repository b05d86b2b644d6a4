#include "SampleFileLoad.h"

#include "engine/SampleAnalysis.h"
#include "formats/FileGate.h"
#include "formats/SampleDecode.h"
#include "ui/look/ColourTheme.h"

namespace quornote
{
namespace
{
/** A file stream that reports how much of the file was read and reads nothing more once cancelled. */
class WatchedFileStream : public juce::InputStream
{
public:
    WatchedFileStream (std::unique_ptr<juce::FileInputStream> opened, std::atomic<float>& progressToSet, const std::atomic<bool>& cancelFlag)
        : input (std::move (opened)), progress (progressToSet), cancelled (cancelFlag) {}

    juce::int64 getTotalLength() override { return input->getTotalLength(); }
    bool isExhausted() override { return cancelled.load (std::memory_order_relaxed) || input->isExhausted(); }
    juce::int64 getPosition() override { return input->getPosition(); }
    bool setPosition (juce::int64 position) override { return input->setPosition (position); }

    int read (void* destination, int bytes) override
    {
        if (cancelled.load (std::memory_order_relaxed))
            return 0;
        const auto got = input->read (destination, bytes);
        const auto total = input->getTotalLength();
        if (total > 0)
            progress.store ((float) juce::jlimit (0.0, 1.0, (double) input->getPosition() / (double) total), std::memory_order_relaxed);
        return got;
    }

private:
    std::unique_ptr<juce::FileInputStream> input;
    std::atomic<float>& progress;
    const std::atomic<bool>& cancelled;
};
} // namespace

bool readSoundFile (const juce::File& file, core::Sample& sample, bool& unreadable, juce::InputStream* input, juce::String* whyNot)
{
    unreadable = false;

    // A file that went away meanwhile is passed over without a word, as it always was; anything
    // else that is no file to read is refused by the decoder's file gate, which says what it is.
    if (input == nullptr && formats::kindOfFile (file) == formats::FileKind::missing)
        return false;

    // The one decoder of the program: it refuses rates, depths and lengths it cannot trust and
    // allocates no more than the file really holds.
    formats::DecodedSampleAudio audio;
    juce::String error;
    auto failure = formats::SampleDecodeFailure::none;
    std::vector<float> mono;
    try
    {
        const bool decoded = input != nullptr && ! file.hasFileExtension ("mp3")
                                 ? formats::decodeSampleAudio (*input, audio, error, formats::maxDecodedSampleFloats, &failure)
                                 : formats::decodeSoundFile (file, audio, error, formats::maxDecodedSampleFloats, &failure);
        if (decoded)
        {
            const auto frames = audio.getNumFrames();
            if (frames == 0)
                return false;

            mono.resize (frames);
            const auto* data = audio.frames.data();
            if (audio.channels == 2)
                for (std::size_t i = 0; i < frames; ++i)
                    mono[i] = (data[2 * i] + data[2 * i + 1]) * 0.5f;
            else
                std::copy (data, data + frames, mono.begin());
        }
    }
    catch (const std::bad_alloc&)
    {
        mono.clear();
        error = "There is not enough memory to read its audio.";
    }

    if (mono.empty())
    {
        unreadable = true;
        if (whyNot != nullptr)
            *whyNot = failure == formats::SampleDecodeFailure::notAFile ? error
                    : file.getFileName() + (error.isNotEmpty() ? " -- " + error : juce::String());
        return false;
    }

    // At most 2^28 values were decoded, so the frame count fits the analysis' 32 bits.
    const auto analysis = engine::analyseSample (audio.metadata, file.getFileName(), mono.data(),
                                                 (std::int32_t) mono.size(), audio.sampleRate);

    const auto knownSource = [] (std::int32_t source) { return source >= 1 && source <= 3 ? source : 0; };

    sample.name = file.getFileNameWithoutExtension().toStdString();
    sample.fileBitDepth = (std::uint8_t) juce::jlimit (0, 32, (int) audio.bitsPerSample);
    sample.fileFloat = sample.fileBitDepth > 0 && audio.floatingPoint;
    audio.moveInto (sample);
    if (analysis.rootNote < 0)
    {
        sample.rootNote = 60;
        sample.fineTuning = 0.0f;
        sample.rootSource = core::RootSource::None;
        sample.rootConfidence = 0.0f;
    }
    else
    {
        sample.rootNote = (std::uint8_t) juce::jlimit (0, 127, (int) analysis.rootNote);
        sample.fineTuning = analysis.fineTuning;
        sample.rootSource = (core::RootSource) knownSource (analysis.rootSource);
        sample.rootConfidence = analysis.rootConfidence;
    }
    sample.detectedBpm = analysis.tempo;
    sample.bpmSource = (core::TempoSource) knownSource (analysis.tempoSource);
    sample.bpmConfidence = analysis.tempoConfidence;
    return true;
}

//==============================================================================
BackgroundSampleLoad::BackgroundSampleLoad (const juce::File& fileToLoad, std::function<void (BackgroundSampleLoad&)> finished)
    : juce::Thread ("Sample load"), file (fileToLoad), onFinished (std::move (finished)),
      self (std::make_shared<BackgroundSampleLoad*> (this))
{
    startThread();
}

BackgroundSampleLoad::~BackgroundSampleLoad()
{
    cancel();
    *self = nullptr;
    // A cancelled stream ends the decode at its next read; only the analysis of what was already
    // decoded, or an MP3, can keep it a little longer.
    stopThread (-1);
}

void BackgroundSampleLoad::run()
{
    try
    {
        if (auto opened = formats::openFileToRead (file, "a sound file", formats::maxSoundFileBytes, whyNot))
        {
            WatchedFileStream input (std::move (opened), progress, cancelled);
            loaded = readSoundFile (file, sample, unreadable, &input, &whyNot) && ! wasCancelled();
        }
        else
        {
            unreadable = true;
        }
    }
    catch (...)
    {
        loaded = false;
        unreadable = true;
    }
    progress.store (1.0f, std::memory_order_relaxed);

    juce::MessageManager::callAsync ([target = self]
    {
        if (auto* load = *target)
            if (load->onFinished)
                load->onFinished (*load);
    });
}

//==============================================================================
SampleLoadPill::SampleLoadPill()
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

void SampleLoadPill::show (const juce::String& fileName, std::function<float()> progressSource)
{
    name = fileName;
    progress = std::move (progressSource);
    setVisible (true);
    toFront (false);
    startTimer (100);
    repaint();
}

void SampleLoadPill::hide()
{
    stopTimer();
    name.clear();
    progress = nullptr;
    setVisible (false);
}

juce::String SampleLoadPill::getText() const
{
    const auto done = progress != nullptr ? progress() : 0.0f;
    return "Loading " + name + " -- " + juce::String (juce::roundToInt (done * 100.0f)) + " %";
}

void SampleLoadPill::resized()
{
    const auto pill = getLocalBounds().withSizeKeepingCentre (juce::jmin (getWidth(), 420), 34);
    cancelButton.setBounds (pill.getRight() - 84, pill.getY() + 5, 76, 24);
}

void SampleLoadPill::paint (juce::Graphics& g)
{
    const auto pill = getLocalBounds().withSizeKeepingCentre (juce::jmin (getWidth(), 420), 34).toFloat();
    const auto accent = findColour (QuorColourId::accent);

    g.setColour (findColour (QuorColourId::surface).withAlpha (0.96f));
    g.fillRoundedRectangle (pill, 14.0f);
    g.setColour (atAlpha (accent, 0.7f));
    g.drawRoundedRectangle (pill.reduced (0.5f), 14.0f, 1.0f);

    const auto done = progress != nullptr ? juce::jlimit (0.0f, 1.0f, progress()) : 0.0f;
    const auto track = pill.reduced (14.0f, 0.0f).withTop (pill.getBottom() - 6.0f).withHeight (2.0f).withTrimmedRight (84.0f);
    g.setColour (findColour (QuorColourId::outline));
    g.fillRect (track);
    g.setColour (accent);
    g.fillRect (track.withWidth (track.getWidth() * done));

    g.setColour (findColour (QuorColourId::text));
    g.setFont (13.0f);
    g.drawFittedText (getText(), pill.reduced (14.0f, 4.0f).withTrimmedRight (84.0f).toNearestInt(),
                      juce::Justification::centredLeft, 1);
}

} // namespace quornote
