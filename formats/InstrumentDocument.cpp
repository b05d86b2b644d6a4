/*
 * Turns an instrument into a JSON document with its audio in numbered WAV entries beside it, and
 * back. For writing, sharedAudioRefs finds samples that can name one entry, instrumentToJson
 * records those references, and the encode functions make the WAV bytes. For reading,
 * instrumentFromJson books the records against the load budget, reads each sample's fields, then
 * fetches its audio through the caller's lookup. Entries already decoded are kept in a map that
 * the caller can carry from one instrument of a song to the next, so shared audio is decoded and
 * paid for once. The caller's instrument is replaced only when the whole document has been read.
 */
#include "formats/InstrumentDocument.h"

#include "formats/JsonFields.h"
#include "formats/LoadWatch.h"
#include "formats/NameText.h"
#include "formats/SampleDecode.h"
#include "formats/SampleWavInput.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <limits>
#include <map>

namespace formats
{

namespace
{
    /** Whether the sample's audio is written as an entry: it holds a frame of its channels. */
    bool hasAudioEntry (const core::Sample& sample)
    {
        // Less than one whole frame counts as no audio: a stereo sample with a single value gets
        // no entry.
        return sample.channels > 0 && sample.frames.size() >= (size_t) sample.channels;
    }

    // The index written is that of the entry holding the audio, not the sample's place in the
    // list: sample 3 sharing the audio of sample 1 gets index 1 and file "1.wav".
    juce::var sampleToJson (const core::Sample& sample, SampleAudioRef audio)
    {
        auto obj = makeJsonObject();
        setKey (obj, "index", audio.index);
        setKey (obj, "file", juce::String (audio.index) + ".wav");
        // Audio kept with another instrument of the song is named by that instrument's number.
        if (audio.instrument > 0)
            setKey (obj, "audio_instrument", audio.instrument);
        setKey (obj, "name", nameText (sample.name));
        setKey (obj, "root_note", (int) sample.rootNote);
        setKey (obj, "fine_tuning", (double) sample.fineTuning);
        setKey (obj, "tune_semitones", (double) sample.tuneSemitones);

        auto loop = makeJsonObject();
        setKey (loop, "type", (int) sample.loopType);
        // Loop points are read back as unsigned 32-bit values; a plain int would turn one above
        // 2147483647 negative.
        setKey (loop, "start", (juce::int64) sample.loopStart);
        setKey (loop, "end", (juce::int64) sample.loopEnd);
        setKey (obj, "loop", loop);

        // The two keys go together: sampleFromJson ignores a pan that comes without its flag.
        if (sample.defaultPanSet)
        {
            setKey (obj, "default_pan", (double) sample.defaultPan);
            setKey (obj, "default_pan_set", true);
        }

        setKey (obj, "default_volume", (double) sample.defaultVolume);
        setKey (obj, "key_tracking", sample.keyTracking);
        setKey (obj, "root_source", (int) sample.rootSource);
        setKey (obj, "root_confidence", (double) sample.rootConfidence);
        setKey (obj, "detected_bpm", (double) sample.detectedBpm);
        setKey (obj, "bpm_source", (int) sample.bpmSource);
        setKey (obj, "bpm_confidence", (double) sample.bpmConfidence);
        setKey (obj, "colour_seed", (int) sample.colourSeed);
        setKey (obj, "module_sample", sample.moduleSample);

        // A reader then knows whether the audio entry belongs there: when it does, an entry it
        // does not find is missing, not that of a sample without audio (those have no entry).
        setKey (obj, "has_audio", hasAudioEntry (sample));

        // Only samples read from a file of known depth carry the keys, so files written before
        // they existed and samples made here stay as they were.
        if (sample.fileBitDepth > 0)
        {
            setKey (obj, "file_bit_depth", (int) sample.fileBitDepth);
            if (sample.fileFloat)
                setKey (obj, "file_float", true);
        }
        return obj;
    }

    float getFloat (const juce::var& v, const char* key, double def)
    {
        return getFloatProperty (v, key, def);
    }

    // Holds a value from the document within 0 to 1, so a volume of 1.5 is read as 1.
    float getUnitFloat (const juce::var& v, const char* key, double def)
    {
        return (float) juce::jlimit (0.0, 1.0, getDoubleProperty (v, key, def));
    }

    // Builds a sample from its fields alone; the audio is fetched later from the entry that
    // `index` and `audioInstrument` name. A sample without an index takes the number of samples
    // read before it, so the third one looks for entry 2. An audio instrument of 0 means the
    // instrument's own entries.
    core::Sample sampleFromJson (const juce::var& v, int samplesRead, int& index, int& audioInstrument)
    {
        core::Sample s;
        s.name = getStringProperty (v, "name", {}).toStdString();
        // Read as a wide integer and limited before it is narrowed, so a root note of 200 becomes
        // 127 instead of wrapping round. The other small fields are read the same way.
        s.rootNote = clampTo<std::uint8_t> (getInt64Property (v, "root_note", 60), 0, 127);
        s.fineTuning = getFloat (v, "fine_tuning", 0.0);
        s.tuneSemitones = getFloat (v, "tune_semitones", 0.0);

        if (hasKey (v, "loop"))
        {
            const auto loop = v["loop"];
            s.loopType = clampTo<std::uint8_t> (getInt64Property (loop, "type", 0), 0, 2);
            s.loopStart = (std::uint32_t) getInt64Property (loop, "start", 0);
            s.loopEnd = (std::uint32_t) getInt64Property (loop, "end", 0);
        }

        if (getBoolProperty (v, "default_pan_set", false))
        {
            s.defaultPanSet = true;
            s.defaultPan = getUnitFloat (v, "default_pan", 0.5);
        }

        s.defaultVolume = getUnitFloat (v, "default_volume", 1.0);
        s.keyTracking = getBoolProperty (v, "key_tracking", true);
        // The limit comes before the cast, so a larger number in the document ends as 4 and not as
        // a value outside the range.
        s.rootSource = (core::RootSource) clampTo<std::uint8_t> (getInt64Property (v, "root_source", 0), 0, 4);
        s.rootConfidence = getFloat (v, "root_confidence", 0.0);
        s.detectedBpm = getFloat (v, "detected_bpm", 0.0);
        s.bpmSource = (core::TempoSource) clampTo<std::uint8_t> (getInt64Property (v, "bpm_source", 0), 0, 4);
        s.bpmConfidence = getFloat (v, "bpm_confidence", 0.0);
        s.colourSeed = getIntProperty (v, "colour_seed", -1);
        s.moduleSample = getBoolProperty (v, "module_sample", false);
        s.fileBitDepth = clampTo<std::uint8_t> (getInt64Property (v, "file_bit_depth", 0), 0, 32);
        // The float flag counts only beside a known bit depth, just as sampleToJson writes it.
        s.fileFloat = s.fileBitDepth > 0 && getBoolProperty (v, "file_float", false);
        index = getIntProperty (v, "index", samplesRead);
        audioInstrument = getIntProperty (v, "audio_instrument", 0);
        return s;
    }
}

//==============================================================================
juce::String AbsentAudio::describe() const
{
    // The place in the list is preferred because the entry index may belong to another sample
    // whose audio is shared; the index serves when no position was set. Position 2 named Kick
    // reads: sample 2 "Kick".
    return "sample " + juce::String (samplePosition >= 0 ? samplePosition : sampleIndex)
         + (sampleName.isNotEmpty() ? " \"" + sampleName + "\"" : juce::String());
}

juce::var envelopeToJson (const core::Envelope& envelope)
{
    auto obj = makeJsonObject();
    setKey (obj, "enabled", envelope.enabled);
    setKey (obj, "sustain_enabled", envelope.sustainEnabled);
    setKey (obj, "sustain_point", (int) envelope.sustainPoint);
    setKey (obj, "loop_enabled", envelope.loopEnabled);
    setKey (obj, "loop_start", (int) envelope.loopStart);
    setKey (obj, "loop_end", (int) envelope.loopEnd);

    juce::Array<juce::var> points;
    for (const auto& p : envelope.points)
    {
        auto point = makeJsonObject();
        setKey (point, "tick", (int) p.tick);
        setKey (point, "value", (double) p.value);
        points.add (point);
    }
    setKey (obj, "points", points);
    return obj;
}

// Compares the identity of the shared frames, not their content: two equal copies held apart do
// not count. Channels and rate must agree too, because one WAV entry carries a single value of
// each for all samples that name it. Samples without audio never share.
bool sharesAudio (const core::Sample& a, const core::Sample& b)
{
    const auto audio = a.frames.shared();
    return audio != nullptr && ! audio->empty() && audio == b.frames.shared() && a.channels == b.channels
        && a.sampleRate == b.sampleRate;
}

// Gives each sample the index of the first earlier sample with the same audio, or its own. With
// samples 0, 2 and 3 sharing and 1 apart, the indices are 0, 1, 0, 0. The instrument number stays
// 0, since only this instrument is searched.
std::vector<SampleAudioRef> sharedAudioRefs (const core::Instrument& instrument)
{
    std::vector<SampleAudioRef> refs;
    refs.reserve (instrument.samples.size());
    for (size_t i = 0; i < instrument.samples.size(); ++i)
    {
        SampleAudioRef ref { (int) i, 0 };
        for (size_t j = 0; j < i; ++j)
        {
            // Only a sample that names its own entry can be pointed to, so a reference leads
            // straight to the audio and never to another reference.
            if (refs[j].index == (int) j && sharesAudio (instrument.samples[j], instrument.samples[i]))
            {
                ref.index = (int) j;
                break;
            }
        }
        refs.push_back (ref);
    }
    return refs;
}

// `audio` runs parallel to the samples. Where it is shorter, even empty, a sample names the entry
// at its own position, which is how encodeInstrumentSamples numbers its entries.
juce::var instrumentToJson (const core::Instrument& instrument, const std::vector<SampleAudioRef>& audio)
{
    auto obj = makeJsonObject();
    setKey (obj, "name", nameText (instrument.name));

    juce::Array<juce::var> samples;
    for (size_t i = 0; i < instrument.samples.size(); ++i)
        samples.add (sampleToJson (instrument.samples[i], i < audio.size() ? audio[i] : SampleAudioRef { (int) i, 0 }));
    setKey (obj, "samples", samples);

    juce::Array<juce::var> regions;
    for (const auto& r : instrument.regions)
    {
        auto region = makeJsonObject();
        setKey (region, "sample_index", (int) r.sampleIndex);
        setKey (region, "note_range_min", (int) r.lowNote);
        setKey (region, "note_range_max", (int) r.highNote);
        regions.add (region);
    }
    setKey (obj, "regions", regions);

    setKey (obj, "fadeout", (int) instrument.fadeout);
    setKey (obj, "volume_envelope", envelopeToJson (instrument.volumeEnvelope));
    setKey (obj, "pan_envelope", envelopeToJson (instrument.panEnvelope));

    auto vibrato = makeJsonObject();
    setKey (vibrato, "type", (int) instrument.autoVibrato.type);
    setKey (vibrato, "sweep", (int) instrument.autoVibrato.sweep);
    setKey (vibrato, "depth", (int) instrument.autoVibrato.depth);
    setKey (vibrato, "rate", (int) instrument.autoVibrato.rate);
    setKey (obj, "auto_vibrato", vibrato);

    // Only instruments that let their old notes sound on carry the key, so every file written
    // before it existed, and every instrument made here, stays as it was.
    if (instrument.newNoteAction != core::NewNoteAction::Cut)
        setKey (obj, "new_note_action", (int) instrument.newNoteAction);
    return obj;
}

// A sample without audio is a success that leaves `bytes` untouched, so the caller must pass an
// empty block to tell the two apart. False means that the WAV could not be set up or ended early.
bool encodeSampleWav (const core::Sample& sample, juce::MemoryBlock& bytes, int bitsPerSample)
{
    if (! hasAudioEntry (sample))
        return true;

    auto input = SampleWavInput::of (sample, bitsPerSample);
    if (input == nullptr)
        return false;

    // Made once at its full size: a block that grows as it fills is copied over and over.
    bytes.setSize ((size_t) input->getTotalLength());
    for (size_t done = 0; done < bytes.getSize();)
    {
        // The read takes its count as an int, so a large file is fetched in pieces of at most
        // 16777216 bytes.
        const auto got = input->read (static_cast<char*> (bytes.getData()) + done, (int) std::min<size_t> (bytes.getSize() - done, 1 << 24));
        // Nothing read before the stated length is reached is a failure; going on would loop for
        // ever or leave the tail of the block unfilled.
        if (got <= 0)
            return false;
        done += (size_t) got;
    }
    return true;
}

// Appends one entry for each sample with audio, numbered by the sample's position, so gaps are
// normal: if sample 1 is silent for want of frames, the entries are "0.wav" and "2.wav". Sharing
// is not looked at here. On failure, the entries made so far stay in the list and `failure` names
// the sample.
bool encodeInstrumentSamples (const core::Instrument& instrument, int bitsPerSample,
                              std::vector<SampleAudioEntry>& entries, SampleFailure& failure)
{
    for (size_t i = 0; i < instrument.samples.size(); ++i)
    {
        const auto& sample = instrument.samples[i];
        // A new block for each sample: a sample without audio leaves it empty, and the size test
        // below relies on that.
        juce::MemoryBlock bytes;

        if (! encodeSampleWav (sample, bytes, bitsPerSample))
        {
            failure.sampleIndex = (int) i;
            failure.sampleName = nameText (sample.name);
            return false;
        }

        if (bytes.getSize() > 0)
            entries.push_back ({ (int) i, juce::String ((int) i) + ".wav", std::move (bytes) });
    }

    return true;
}

//==============================================================================
void envelopeFromJson (const juce::var& value, core::Envelope& envelope)
{
    // Expects a fresh envelope, since points are appended to those already there. Missing flags
    // read as false and missing positions as 0.
    envelope.enabled = getBoolProperty (value, "enabled", false);
    envelope.sustainEnabled = getBoolProperty (value, "sustain_enabled", false);
    envelope.loopEnabled = getBoolProperty (value, "loop_enabled", false);
    envelope.sustainPoint = clampTo<std::uint8_t> (getInt64Property (value, "sustain_point", 0), 0, 255);
    envelope.loopStart = clampTo<std::uint8_t> (getInt64Property (value, "loop_start", 0), 0, 255);
    envelope.loopEnd = clampTo<std::uint8_t> (getInt64Property (value, "loop_end", 0), 0, 255);

    if (auto* points = getArrayProperty (value, "points"))
    {
        // Points beyond the limit are dropped. instrumentFromJson books points with the same
        // limit, so the two must change together.
        const auto count = std::min (points->size(), core::maxEnvelopePoints);
        envelope.points.reserve ((size_t) count);
        for (int i = 0; i < count; ++i)
            envelope.points.push_back ({ getIntProperty ((*points)[i], "tick", 0), getFloatProperty ((*points)[i], "value", 1.0) });
    }
}

// An empty block stands for a sample without audio and succeeds, with the sample left as it was.
// Nothing is stored in the sample unless decoding succeeds.
bool decodeSampleWav (const juce::MemoryBlock& bytes, core::Sample& sample)
{
    if (bytes.getSize() == 0)
        return true;

    // The stream reads the caller's block without copying it, so the block must outlive the
    // stream.
    juce::MemoryInputStream input (bytes, false);
    DecodedSampleAudio audio;
    juce::String reason;
    if (! decodeSampleAudio (input, audio, reason))
        return false;

    if (! audio.frames.empty())
        audio.moveInto (sample);
    return true;
}

namespace
{
    // `done` also covers a sample that has no audio and was not expected to have any. `absent` is
    // audio that should be there but is not found, which does not stop the load; the other two end
    // it.
    enum class AudioRead { done, absent, undecodable, overBudget };

    /** Decodes the audio of the entry `index` of instrument `owner` within what the budget has
        left; samples that name an entry decoded before share its audio instead. */
    AudioRead readSampleAudio (const SongAudioLookup& findAudio, int owner, int lookupOwner, int index, bool expected,
                               core::Sample& sample,
                               LoadBudget& budget, DecodedEntries& decoded, juce::String& reason)
    {
        if (findAudio == nullptr)
            return expected ? AudioRead::absent : AudioRead::done;

        // The key holds the real owner, not `lookupOwner`, which is 0 for an instrument's own
        // audio. So entry 1 of instrument 3 is found under (3, 1) whether instrument 3 itself asks
        // or instrument 5 refers to it.
        const auto key = std::make_pair (owner, index);
        // Audio found here takes nothing more from the budget.
        if (const auto found = decoded.entries.find (key); found != decoded.entries.end())
        {
            sample.frames = found->second.frames;
            sample.channels = found->second.channels;
            sample.sampleRate = found->second.sampleRate;
            return AudioRead::done;
        }

        auto input = findAudio (lookupOwner, index);
        if (input == nullptr || input->getTotalLength() == 0)
            return expected ? AudioRead::absent : AudioRead::done;

        // The budget counts bytes and the decoder counts floats of 4 bytes: 8000000 bytes left
        // allow 2000000 floats. Whichever limit is lower stops the decoding before more memory is
        // used.
        const auto cap = std::min (maxDecodedSampleFloats, budget.bytesLeft() / sizeof (float));
        DecodedSampleAudio audio;
        auto why = SampleDecodeFailure::none;
        const bool decodedNow = decodeSampleAudio (*input, audio, reason, cap, &why);
        // An entry that ends before its stated size is damaged, not merely audio of a kind this
        // program cannot read: the decoder's words say so, the caller passes them on.
        const auto* entry = dynamic_cast<const ClaimedLengthInput*> (input.get());
        if (entry == nullptr || ! entry->fellShort())
            reason.clear();
        // `entry` points into this stream, so whether it fell short has to be asked before the
        // stream is released.
        input.reset();

        if (! decodedNow)
        {
            // Running out of memory says nothing about the file, so it is thrown on and not
            // reported as audio that cannot be read.
            if (why == SampleDecodeFailure::outOfMemory)
                throw std::bad_alloc();
            // Too long under a cap lowered by the budget means the budget ran out. Under the fixed
            // limit, the sample itself is too long and counts as undecodable.
            if (why == SampleDecodeFailure::tooLong && cap < maxDecodedSampleFloats)
            {
                budget.refuseAudio();
                return AudioRead::overBudget;
            }
            return AudioRead::undecodable;
        }

        // The capacity is booked, not the size, because that is the memory the vector really
        // holds.
        if (! budget.takeAudio ((std::uint64_t) audio.frames.capacity() * sizeof (float)))
            return AudioRead::overBudget;

        if (! audio.frames.empty())
        {
            // The frames leave `audio` here, so the map entry has to be filled from the sample
            // afterwards.
            audio.moveInto (sample);
            decoded.entries[key] = { sample.frames, sample.channels, sample.sampleRate };
        }
        return AudioRead::done;
    }

    int countOf (const juce::Array<juce::var>* elements, int cap = std::numeric_limits<int>::max())
    {
        return elements != nullptr ? std::min (elements->size(), cap) : 0;
    }

    // Gives null when the envelope or its point list is absent, which countOf turns into 0.
    const juce::Array<juce::var>* envelopePoints (const juce::var& document, const char* key)
    {
        return hasKey (document, key) ? getArrayProperty (document[key], "points") : nullptr;
    }
}

// `number` is the instrument's place in a song, or 0 for one that stands alone and so cannot refer
// to others. On false, `instrument` is unchanged, but the budget already taken and the entries
// already decoded stay. `failure` then says that the budget ran out, names the sample that could
// not be decoded, or is blank after a cancelled load. `absent` may be null when the caller does
// not ask for missing audio.
bool instrumentFromJson (const juce::var& document, const SongAudioLookup& findAudio, int number, DecodedEntries& decoded,
                         core::Instrument& instrument, SampleFailure& failure, LoadBudget& budget,
                         std::vector<AbsentAudio>* absent)
{
    auto refuse = [&failure]
    {
        failure = {};
        failure.overBudget = true;
        return false;
    };

    const auto* samples = getArrayProperty (document, "samples");
    const auto* regions = getArrayProperty (document, "regions");
    // Counted with the limit envelopeFromJson applies, so points it will drop are not booked:
    // envelopes of 5 and 3 points book 8.
    const auto points = countOf (envelopePoints (document, "volume_envelope"), core::maxEnvelopePoints)
                      + countOf (envelopePoints (document, "pan_envelope"), core::maxEnvelopePoints);

    // Every record the document asks for is booked before the first is made.
    if (! budget.takeStructure (1, loadcost::instrument)
        || ! budget.takeStructure ((std::uint64_t) countOf (samples), loadcost::sample)
        || ! budget.takeStructure ((std::uint64_t) countOf (regions), loadcost::region)
        || ! budget.takeStructure ((std::uint64_t) points, loadcost::envelopePoint))
        return refuse();

    // Filled apart from the caller's instrument, so that a return halfway leaves that one whole.
    core::Instrument read;
    read.name = getStringProperty (document, "name", "Instrument").toStdString();
    // The length of a text is known only once it is read, so names are booked one by one and not
    // with the records above.
    if (! budget.takeStructure (1, loadcost::text (read.name.size())))
        return refuse();

    // Documents written before samples said whether they hold audio say it of none: each of
    // their samples names its entry, and one that is not there is missing.
    const bool saysWhichHoldAudio = samples != nullptr
        && std::any_of (samples->begin(), samples->end(), [] (const juce::var& element) { return hasKey (element, "has_audio"); });

    if (samples != nullptr)
    {
        read.samples.reserve ((size_t) samples->size());
        for (const auto& element : *samples)
        {
            // A cancelled load stops between samples as it stops inside one.
            if (loadCancelled())
            {
                // A blank failure keeps a cancelled load from being blamed on a sample.
                failure = {};
                return false;
            }

            int index = 0, audioInstrument = 0;
            auto sample = sampleFromJson (element, (int) read.samples.size(), index, audioInstrument);
            if (! budget.takeStructure (1, loadcost::text (sample.name.size())))
                return refuse();

            juce::String reason;
            // Only a song's instruments name each other's audio; a number that names none finds no entry.
            const bool elsewhere = number > 0 && audioInstrument > 0 && audioInstrument != number;
            // In instrument 2, a sample naming audio instrument 5 has owner 5 and lookup number 5;
            // one naming 2 or 0 has owner 2 and lookup number 0, which asks for the instrument's
            // own entry.
            const int owner = elsewhere ? audioInstrument : number;
            // Once one sample of the document carries the key, a sample without it is taken to
            // have no audio, and a missing entry is then no loss.
            const bool expected = saysWhichHoldAudio ? getBoolProperty (element, "has_audio", false) : true;
            switch (readSampleAudio (findAudio, owner, elsewhere ? audioInstrument : 0, index, expected, sample, budget, decoded,
                                     reason))
            {
                case AudioRead::done:
                    break;
                case AudioRead::absent:
                    // The sample is kept without audio and the loss noted. It has not been added
                    // yet, so the number of samples read so far is its position.
                    if (absent != nullptr)
                        absent->push_back ({ index, nameText (sample.name), elsewhere ? audioInstrument : 0,
                                             (int) read.samples.size() });
                    break;
                case AudioRead::overBudget:
                    return refuse();
                case AudioRead::undecodable:
                    failure = {};
                    // This is the index of the audio entry, which for shared audio differs from
                    // the sample's position.
                    failure.sampleIndex = index;
                    failure.sampleName = nameText (sample.name);
                    failure.cause = reason;
                    return false;
            }

            read.samples.push_back (std::move (sample));
        }
    }

    if (regions != nullptr)
    {
        read.regions.reserve ((size_t) regions->size());
        // A region without a range covers notes 0 to 119; stated limits are held within 0 to 127.
        for (const auto& r : *regions)
            read.regions.push_back ({ getIntProperty (r, "sample_index", 0),
                                      clampTo<std::uint8_t> (getInt64Property (r, "note_range_min", 0), 0, 127),
                                      clampTo<std::uint8_t> (getInt64Property (r, "note_range_max", 119), 0, 127) });
    }

    read.fadeout = clampTo<std::uint16_t> (getInt64Property (document, "fadeout", 0), 0, 65535);

    // An envelope the document does not have keeps the state a new instrument gives it.
    if (hasKey (document, "volume_envelope"))
        envelopeFromJson (document["volume_envelope"], read.volumeEnvelope);
    if (hasKey (document, "pan_envelope"))
        envelopeFromJson (document["pan_envelope"], read.panEnvelope);

    if (hasKey (document, "auto_vibrato"))
    {
        const auto v = document["auto_vibrato"];
        read.autoVibrato.type = clampTo<std::uint8_t> (getInt64Property (v, "type", 0), 0, 255);
        read.autoVibrato.sweep = clampTo<std::uint8_t> (getInt64Property (v, "sweep", 0), 0, 255);
        read.autoVibrato.depth = clampTo<std::uint8_t> (getInt64Property (v, "depth", 0), 0, 255);
        read.autoVibrato.rate = clampTo<std::uint8_t> (getInt64Property (v, "rate", 0), 0, 255);
    }

    const auto action = getInt64Property (document, "new_note_action", 0);
    // An unknown action falls back to Cut and is not moved to the nearest known one. The
    // comparison is made on the wide integer, before the cast could change the value.
    read.newNoteAction = action >= 0 && action <= (std::int64_t) core::NewNoteAction::NoteFade ? (core::NewNoteAction) action
                                                                                               : core::NewNoteAction::Cut;

    instrument = std::move (read);
    return true;
}

// Reads an instrument that stands alone: number 0 makes each sample look among the instrument's
// own entries, whatever audio instrument it names. The map of decoded entries lasts for this call,
// so samples within the instrument still share audio.
bool instrumentFromJson (const juce::var& document, const SampleAudioLookup& findAudio,
                         core::Instrument& instrument, SampleFailure& failure, LoadBudget& budget,
                         std::vector<AbsentAudio>* absent)
{
    DecodedEntries decoded;
    SongAudioLookup own;
    // A missing lookup must stay null. Wrapped in the lambda it would pass the null test in
    // readSampleAudio and throw when called.
    if (findAudio != nullptr)
        own = [&findAudio] (int, int index) { return findAudio (index); };
    return instrumentFromJson (document, own, 0, decoded, instrument, failure, budget, absent);
}

bool instrumentFromJson (const juce::var& document, const SampleAudioLookup& findAudio,
                         core::Instrument& instrument, SampleFailure& failure)
{
    // Each call starts with a full budget of its own, and audio that is missing goes unreported
    // because no list is passed on.
    LoadBudget budget;
    return instrumentFromJson (document, findAudio, instrument, failure, budget, nullptr);
}

} // namespace formats
