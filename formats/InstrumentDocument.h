// The instrument document: the JSON form of one core::Instrument and its samples' WAV audio,
// shared by the song file (one per instrument) and the instrument file. Free functions, no state.
#pragma once

#include "model/Song.h"
#include "formats/LoadBudget.h"
#include "formats/ZipEntries.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace formats
{

/** The audio of one sample, ready to become a zip entry. `fileName` is index + ".wav", the same
    text as the sample object's "file" key; the caller puts it under its own folder. */
struct SampleAudioEntry
{
    int sampleIndex = 0;
    juce::String fileName;
    juce::MemoryBlock wavBytes;
};

/** Where the reader finds a sample's audio: given the sample object's "index", a stream over it
    (usually openZipEntry under the file's own entry name), or null when there is none. The audio
    is decoded straight from the stream, which is let go as soon as the sample is decoded. */
using SampleAudioLookup = std::function<std::unique_ptr<juce::InputStream> (int sampleIndex)>;

/** Where a sample's audio lies in a file: in the entry of the sample whose "index" is `index`, of
    the instrument numbered `instrument` (counted from 1 as the song file counts them; 0 for the
    sample's own instrument). Samples that hold one and the same audio name one entry, which is
    written once. */
struct SampleAudioRef
{
    int index = 0;
    int instrument = 0;
};

/** Where a song's reader finds the audio of an entry: given the number of the instrument that
    holds it (0 for the instrument being read) and its index, a stream over it, or null. */
using SongAudioLookup = std::function<std::unique_ptr<juce::InputStream> (int instrument, int sampleIndex)>;

/** The audio one read of a file has decoded, by the entry it came from: a sample that names an
    entry decoded before shares its audio instead of decoding it again. One per file read. */
struct DecodedEntries
{
    struct Entry
    {
        core::SampleFrames frames;
        std::int32_t channels = 1;
        double sampleRate = 44100.0;
    };

    std::map<std::pair<int, int>, Entry> entries;   // by instrument number and index
};

/** The entries an instrument's samples name in an instrument file, sample by sample: each its own,
    except that a sample holding the same audio (one buffer, its channels and its rate) as a sample
    before it names that one's entry. */
std::vector<SampleAudioRef> sharedAudioRefs (const core::Instrument& instrument);

/** Whether two samples hold one and the same audio, so that a file keeps it once. */
bool sharesAudio (const core::Sample& a, const core::Sample& b);

/** Which sample stopped a read or write, for the caller's own message. */
struct SampleFailure
{
    int sampleIndex = -1;
    juce::String sampleName;
    juce::String cause;        // the decoder's own words, when the audio's entry ended before its stated size
    bool overBudget = false;   // the read ran out of its load budget; the budget words why
};

/** A sample whose document says it holds audio ("has_audio", or any sample of a document written
    before that key, which says it of none) but whose audio was not there. */
struct AbsentAudio
{
    int sampleIndex = -1;       // the sample object's "index", which names its entry
    juce::String sampleName;
    int instrument = 0;         // the instrument whose entry it names, when another's (a song's); else 0
    int samplePosition = -1;    // the sample's own place in its instrument, when known

    /** The sample as a message names it, by its place: sample 3 "Kick" (or sample 3, without a
        name). */
    juce::String describe() const;
};

//==============================================================================
/** The instrument document, keys in file order. Model values are copied, never clamped. `audio`
    says, sample by sample, which entry holds its audio ("index" and "file" name it, and
    "audio_instrument" the instrument that holds it when that is another); without it each sample
    names its own. */
juce::var instrumentToJson (const core::Instrument& instrument, const std::vector<SampleAudioRef>& audio = {});
juce::var envelopeToJson (const core::Envelope& envelope);

/** Appends the WAV bytes of the sample (its own channels and rate, no metadata) to `bytes`:
    24-bit integer for song files, 32-bit float for instrument files. A sample without frames or
    channels writes nothing and succeeds. False when the WAV writer cannot be made or fails. */
bool encodeSampleWav (const core::Sample& sample, juce::MemoryBlock& bytes, int bitsPerSample = 24);

/** One entry per sample that holds audio, in sample order. On failure `failure` names the
    sample and nothing is appended for it. */
bool encodeInstrumentSamples (const core::Instrument& instrument, int bitsPerSample,
                              std::vector<SampleAudioEntry>& entries, SampleFailure& failure);

//==============================================================================
/** Builds an instrument from its document: lenient (defaults for missing keys, codes clamped),
    a document that is not an object gives an empty instrument named "Instrument". Audio comes
    through `findAudio`; a missing entry leaves the sample without audio, and one the sample's
    document says it holds ("has_audio") is also added to `absent`, when given, for the caller to
    name (a document written before that key says it of no sample: each of its samples is taken
    to hold audio). Everything the document asks for is booked in `budget` before it is made. False when
    present audio cannot be decoded or the budget runs out; `failure` then says which, and
    `instrument` is left as it was. Running out of memory throws, as the containers do; the file
    readers catch it. */
bool instrumentFromJson (const juce::var& document, const SampleAudioLookup& findAudio,
                         core::Instrument& instrument, SampleFailure& failure, LoadBudget& budget,
                         std::vector<AbsentAudio>* absent = nullptr);

/** The same within a fresh budget of its own. */
bool instrumentFromJson (const juce::var& document, const SampleAudioLookup& findAudio,
                         core::Instrument& instrument, SampleFailure& failure);

/** The song reader's form: the instrument numbered `number` of the song, whose samples may name
    another instrument's entry ("audio_instrument"), found through `findAudio`; what was decoded
    for any instrument of the song is shared through `decoded`; audio its document says it holds
    but that is not there is added to `absent`, when given. */
bool instrumentFromJson (const juce::var& document, const SongAudioLookup& findAudio, int number, DecodedEntries& decoded,
                         core::Instrument& instrument, SampleFailure& failure, LoadBudget& budget,
                         std::vector<AbsentAudio>* absent = nullptr);

/** Fills the envelope's settings and appends its points from an envelope object, at most
    core::maxEnvelopePoints of them (later ones are dropped). */
void envelopeFromJson (const juce::var& value, core::Envelope& envelope);

/** Decodes audio bytes (WAV as written, or AIFF, FLAC or Ogg Vorbis) into the sample's frames,
    channel count (first two channels at most) and rate through decodeSampleAudio. Empty bytes or
    audio without frames leave the sample as it was and succeed; audio that cannot be decoded fails. */
bool decodeSampleWav (const juce::MemoryBlock& bytes, core::Sample& sample);

} // namespace formats
