// The one decoder of sample audio: sound files the user loads and the audio entries of song and
// instrument files all become a core::Sample's frames here. Free functions; the caller owns the result.
#pragma once

#include "model/Song.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace formats
{

/** Most values one decoded sample may hold: 2^28 floats (1 GiB), fifty minutes of stereo audio at
    44.1 kHz. The program copies every sample into each snapshot, so larger audio would not stay
    playable for long anyway. */
constexpr std::uint64_t maxDecodedSampleFloats = std::uint64_t (1) << 28;

/** Of each kind of numbered metadata entry (cue points, markers, their labels, loops) a decoded
    sound keeps the first this many: a short file may hold tens of thousands. */
constexpr int keptMetadataEntries = 64;

/** Decoded audio, ready to become a sample's frames. */
struct DecodedSampleAudio
{
    std::vector<float> frames;          // interleaved (channels × frame + channel), every value finite
    std::int32_t channels = 1;          // 1 or 2: a file with more channels gives its first two
    double sampleRate = 44100.0;        // within what a sample keeps (core::isKeptSampleRate)
    double fileSampleRate = 0.0;        // the rate the data states, before it was held within those bounds
    juce::StringPairArray metadata;     // the WAV or AIFF reader's metadata values (loop, root note), numbered
                                        // entries up to keptMetadataEntries of each kind
    std::int32_t bitsPerSample = 0;     // the data's depth (WAV, AIFF, FLAC); 0 for lossy audio, which has none
    bool floatingPoint = false;         // the data held floating-point values

    std::size_t getNumFrames() const noexcept { return frames.size() / (std::size_t) std::max (1, channels); }

    /** True when the data states a rate above what a sample keeps, which it plays at the highest
        kept rate instead (the user is told, as for a module's sample). */
    bool rateWasHeld() const noexcept { return fileSampleRate > sampleRate; }

    /** Moves frames, channel count and rate into the sample; nothing else of it changes (a song's
        audio entry is not the file its sample came from, so the depth is not the sample's). */
    void moveInto (core::Sample& sample);
};

/** An input whose stated length is only a claim, as an archive entry's size is. The decoders
    ask it as they read whether its data ended before that length, and then fail instead of
    filling the frames the claim promised with silence. */
class ClaimedLengthInput : public juce::InputStream
{
public:
    /** True once a read came back short before the stated length was reached. */
    virtual bool fellShort() const noexcept = 0;

    /** Reads on (without keeping anything) to the stated length: false when the data ends first. */
    virtual bool holdsItsStatedLength() = 0;
};

/** Why a decode failed, for callers that word the failure themselves. */
enum class SampleDecodeFailure
{
    none,
    notAFile,      // the file gate refused the file: missing, a folder, device or pipe, or too large
    unreadable,    // no audio this program reads, or a depth, rate or layout it cannot convert
    tooLong,       // more values than the caller's cap
    outOfMemory
};

/** What a sound file says when it is refused for its rate: "The audio says its sample rate is
    2,147,483,648 Hz; a WAV file is read at 1 to 2,147,483,647 Hz." */
juce::String refusedRateMessage (double statedRate, const juce::String& aFileOfItsKind, double lowest, double highest);

/** Decodes WAV, AIFF, FLAC or Ogg Vorbis data from the stream's current position to its end.

    True with `audio` filled on success; a file that holds no frames succeeds with no frames (the
    caller decides whether that is an error). False with `error` set to a sentence for the user,
    and `audio` empty, when the data is no audio this program reads, uses a bit depth that cannot
    be decoded, states a sample rate it cannot be read at (the sentence names the rate), claims
    more frames than its bytes hold, would hold more than `maxFloats` values, or memory runs out. Non-finite values (NaN, infinity) become 0. The frame counts of FLAC and Ogg
    headers are not trusted: such data holds the frames that really decode, nothing more.

    The stream must be able to seek within the data (memory and file streams can). WAV and AIFF
    frames are decoded straight into the final buffer, sized once from the header; nothing else
    of the data is held. `why`, when given, tells which kind of failure it was. */
bool decodeSampleAudio (juce::InputStream& input, DecodedSampleAudio& audio, juce::String& error,
                        std::uint64_t maxFloats = maxDecodedSampleFloats, SampleDecodeFailure* why = nullptr);

/** decodeSampleAudio of a whole file, opened through the file gate (FileGate.h): a file that is no
    regular file, is larger than a sound file can be or cannot be opened fails with the gate's
    message, which names it (SampleDecodeFailure::notAFile). */
bool decodeSampleFile (const juce::File& file, DecodedSampleAudio& audio, juce::String& error,
                       std::uint64_t maxFloats = maxDecodedSampleFloats, SampleDecodeFailure* why = nullptr);

/** decodeSampleFile of a sound file the user chose or dropped: besides the formats above, a file
    named .mp3 is read as MP3 (read only; the program writes none and song files never hold one).
    MP3 holds the frames that decode, at the first frame's rate and channel count (later frames
    that differ are converted); a stream whose counted frames would hold more than `maxFloats`
    values is refused before it is decoded. */
bool decodeSoundFile (const juce::File& file, DecodedSampleAudio& audio, juce::String& error,
                      std::uint64_t maxFloats = maxDecodedSampleFloats, SampleDecodeFailure* why = nullptr);

/** decodeSoundFile of a sound file's bytes from the stream's position to its end, read as MP3
    when no other format's mark is found and the file is named .mp3 (`namedMp3`). */
bool decodeSoundFile (juce::InputStream& input, bool namedMp3, DecodedSampleAudio& audio, juce::String& error,
                      std::uint64_t maxFloats = maxDecodedSampleFloats, SampleDecodeFailure* why = nullptr);

/** What decoding a sound file would give, told from its first bytes and header without decoding
    any audio: a WAV or AIFF file says how many values (frames times the channels kept, at most
    two) it holds; compressed audio (FLAC, Ogg Vorbis, MP3) says nothing that can be trusted, as
    a file of a few megabytes may decode to an hour. A WAV or AIFF file whose header holds more
    chunks or metadata than recorders write (thousands of cue points or markers, say) has a long
    header: only its first chunks are looked at, and its length is not read here. A file that is
    none of these, or cannot be opened, is unreadable: decodeSoundFile refuses it without reading
    its data. Whatever the file holds, the measure reads a few kilobytes of it at most. */
struct SoundFileExtent
{
    enum class Kind { unreadable, plain, compressed, longHeader };
    Kind kind = Kind::unreadable;
    std::uint64_t values = 0;   // plain: what the header claims
};

SoundFileExtent measureSoundFile (const juce::File& file);

} // namespace formats
