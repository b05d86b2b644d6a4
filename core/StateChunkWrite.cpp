#include "core/StateChunkWrite.h"

#include "core/Base64Text.h"
#include "core/StateKeys.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

namespace core
{
namespace
{
/** The framework's binary form (what copyXmlToBinary makes of the tree's XML) of the settings'
    text, with `blob` spelt out in Base64 where the text holds the song's empty value. The song is
    the one value that is not small, and Base64 needs no escaping: the framework's writer, which
    escapes a value one character at a time into a stream that grows as it goes, writes everything
    else, and the song goes straight into the chunk, made once at its final size. */
bool assemble (const juce::MemoryBlock& text, const juce::MemoryBlock* blob, juce::MemoryBlock& chunk, juce::String& why)
{
    const std::string_view xml (static_cast<const char*> (text.getData()), text.getSize());
    auto splitAt = xml.size();
    std::size_t songText = 0;
    if (blob != nullptr)
    {
        // A value's quotes, '<' and '>' are always escaped, so the first empty value of that name
        // with a space before it is the root's own attribute. Joined as the framework's string:
        // gcc 12 at -O3 takes std::string's prepend (" " + name) for an overlapping copy.
        const auto empty = (" " + stateKeys::quorBlob.toString() + "=\"\"").toStdString();
        const auto at = xml.find (empty);
        if (at == std::string_view::npos)
        {
            why = "its place in the session was not found";
            return false;
        }
        splitAt = at + empty.size() - 1;
        songText = base64Length (blob->getSize());
    }

    // The host hands a chunk back with its size as an int: a larger one could never come back.
    const auto limit = (std::size_t) std::numeric_limits<int>::max();
    if (songText > limit || 9 + xml.size() + songText > limit)
    {
        why = "it is too large for the session";
        return false;
    }

    const auto size = 9 + xml.size() + songText;
    chunk.setSize (size);
    auto* out = static_cast<char*> (chunk.getData());
    const auto magic = juce::ByteOrder::swapIfBigEndian ((juce::uint32) 0x21324356);
    const auto length = juce::ByteOrder::swapIfBigEndian ((juce::uint32) (size - 9));
    std::memcpy (out, &magic, 4);
    std::memcpy (out + 4, &length, 4);
    std::memcpy (out + 8, xml.data(), splitAt);
    if (blob != nullptr)
        writeBase64 (blob->getData(), blob->getSize(), out + 8 + splitAt);
    std::memcpy (out + 8 + splitAt + songText, xml.data() + splitAt, xml.size() - splitAt);
    out[size - 1] = 0;
    return true;
}
} // namespace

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

    std::shared_ptr<const juce::MemoryBlock> bytes;
    if (song != nullptr)
    {
        juce::String error;
        try
        {
            bytes = song->bytes (error);
            if (bytes != nullptr)
            {
                // Holds the song's place among the settings: its text goes in there as the chunk is made.
                settings.setProperty (stateKeys::quorBlob, juce::String(), nullptr);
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
        catch (const std::bad_alloc&)    { bytes.reset(); lostSong ("not enough memory"); }
        catch (const std::length_error&) { bytes.reset(); lostSong ("not enough memory"); }
    }

    // Without the song the settings still go back to the host: they are small.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        juce::String why;
        try
        {
            const auto xml = settings.createXml();
            if (xml == nullptr)
                return;
            juce::MemoryBlock text;
            {
                juce::MemoryOutputStream out (text, false);
                xml->writeTo (out, juce::XmlElement::TextFormat().singleLine());
            }
            if (assemble (text, bytes.get(), chunk, why))
                return;
        }
        catch (const std::bad_alloc&)    { why = "not enough memory"; }
        catch (const std::length_error&) { why = "not enough memory"; }

        chunk.reset();
        if (bytes == nullptr)
            return;
        bytes.reset();
        lostSong (why);
    }
}

} // namespace core
