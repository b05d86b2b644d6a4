#include "SampleFileLoad.h"
#include "SoundFileWords.h"

#include "engine/SampleAnalysis.h"
#include "formats/FileGate.h"
#include "formats/SampleDecode.h"
#include "formats/WatchedInput.h"

#include <algorithm>

namespace quornote
{

namespace
{
/** What keeps the file from being read, said of it by name: the gate's sentence without its path,
    or the gate's own when the file is readable by now. */
juce::String whatStandsInTheWay (const juce::File& file, const juce::String& gateSentence)
{
    const auto reason = formats::whyNotReadableNamed (file, "a sound file", formats::maxSoundFileBytes);
    return reason.isNotEmpty() ? reason : gateSentence;
}
} // namespace

juce::String SoundFileProblem::sentence() const
{
    if (name.isEmpty())
        return reason;
    return name + (reason.isNotEmpty() ? " -- " + reason : juce::String());
}

bool readSoundFile (const juce::File& file, core::Sample& sample, bool& unreadable, juce::InputStream* input, SoundFileProblem* whyNot)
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
        const bool decoded = input != nullptr
                                 ? formats::decodeSoundFile (*input, file.hasFileExtension (".mp3"), audio, error,
                                                             formats::maxDecodedSampleFloats, &failure)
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
            *whyNot = { file.getFileName(), failure == formats::SampleDecodeFailure::notAFile ? whatStandsInTheWay (file, error) : error,
                        file.getFullPathName() };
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
    if (whyNot != nullptr)
        *whyNot = audio.rateWasHeld() ? SoundFileProblem { file.getFileName(), heldRateReason (audio.fileSampleRate, audio.sampleRate),
                                                           file.getFullPathName() }
                                      : SoundFileProblem {};
    sample.detectedBpm = analysis.tempo;
    sample.bpmSource = (core::TempoSource) knownSource (analysis.tempoSource);
    sample.bpmConfidence = analysis.tempoConfidence;
    return true;
}

SoundFileProblem passedOver (const juce::File& file)
{
    return { file.getFileName(), file.exists() ? "It holds no audio." : "It is no longer there.", file.getFullPathName() };
}

//==============================================================================
bool readSoundFileWatched (const juce::File& file, core::Sample& sample, bool& unreadable, SoundFileProblem& whyNot,
                           formats::LoadWatch& watch)
{
    watch.setProgress (0.0f);
    unreadable = false;
    whyNot = {};
    // A file gone meanwhile is passed over as readSoundFile passes it over.
    if (formats::kindOfFile (file) == formats::FileKind::missing)
        return false;
    juce::String error;
    auto opened = formats::openFileToRead (file, "a sound file", formats::maxSoundFileBytes, error);
    if (opened == nullptr)
    {
        unreadable = true;
        whyNot = { file.getFileName(), whatStandsInTheWay (file, error), file.getFullPathName() };
        return false;
    }

    formats::WatchedInput input (std::move (opened), watch);
    return readSoundFile (file, sample, unreadable, &input, &whyNot) && ! watch.wasCancelled();
}

} // namespace quornote
