#include "core/StateChunkWrite.h"

#include "core/StateKeys.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <new>
#include <stdexcept>

namespace core
{

StateChunkWrite::StateChunkWrite (juce::ValueTree settingsCopy, std::shared_ptr<SongWrite> songWrite, const juce::File& file,
                                  bool songSaved)
    : settings (std::move (settingsCopy)), song (std::move (songWrite)), songFile (file), saved (songSaved)
{
}

void StateChunkWrite::make (juce::MemoryBlock& chunk)
{
    chunk.reset();
    const auto lostSong = [this] (const juce::String& why)
    {
        // The mark says which file holds the song beside it: without the song it marks nothing.
        for (const auto* key : { &stateKeys::quorBlob, &stateKeys::songSaved, &stateKeys::songFile })
            settings.removeProperty (*key, nullptr);
        fingerprint.clear();
        problem = "The song could not be kept with the session (" + why + "); save it as a song file.";
    };

    if (song != nullptr)
    {
        juce::String error;
        try
        {
            if (const auto bytes = song->bytes (error))
            {
                settings.setProperty (stateKeys::quorBlob, juce::Base64::toBase64 (bytes->getData(), bytes->getSize()), nullptr);
                // Work that is in no file stays unsaved after a restart: the mark goes with the song.
                if (saved)
                {
                    const auto& known = song->getResult().fingerprint;
                    fingerprint = known.isNotEmpty() ? known : songFingerprint (bytes->getData(), bytes->getSize());
                    settings.setProperty (stateKeys::songSaved, fingerprint, nullptr);
                }
            }
            else
            {
                lostSong (error);
            }
        }
        catch (const std::bad_alloc&)    { lostSong ("not enough memory"); }
        catch (const std::length_error&) { lostSong ("not enough memory"); }
    }

    // Without the song the settings still go back to the host: they are small.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        try
        {
            if (auto xml = settings.createXml())
                juce::AudioProcessor::copyXmlToBinary (*xml, chunk);
            return;
        }
        catch (const std::bad_alloc&)    {}
        catch (const std::length_error&) {}

        chunk.reset();
        if (! settings.hasProperty (stateKeys::quorBlob))
            return;
        lostSong ("not enough memory");
    }
}

} // namespace core
