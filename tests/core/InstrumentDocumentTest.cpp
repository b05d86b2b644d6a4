/*
 * Checks how an instrument is turned into a JSON document plus separate WAV entries, and how it is
 * read back. makeInstrument supplies a filled instrument, roundTrip sends it through
 * encodeInstrumentSamples, JSON text and instrumentFromJson, and lookupIn hands the reader the WAV
 * bytes that belong to a sample number. Other tests feed the reader hand-written JSON or altered
 * WAV bytes to pin down how it treats odd input: levels are clamped, a document of the wrong shape
 * gives a default instrument, and audio that cannot be decoded fails the load. Each test builds
 * its own data, so their order does not matter.
 */
#include "formats/InstrumentDocument.h"
#include "formats/JsonFields.h"

#include "TestAudio.h"

#include <gtest/gtest.h>

namespace instrument_document_test
{
using namespace formats;

namespace
{
// Sample 1 sits without audio between two samples that have it, so sample numbers and entry
// positions differ: sample 2 is the second entry. A new instrument field is covered by the round
// trip only if it gets a value here that differs from its default.
core::Instrument makeInstrument()
{
    core::Instrument inst;
    inst.name = "Strings";
    inst.samples.push_back (testaudio::makeSample ("left", 2, 300));
    inst.samples.push_back (core::Sample {});   // no audio
    inst.samples.push_back (testaudio::makeSample ("mono", 1, 100, 22050.0));
    auto& s = inst.samples[0];
    s.loopType = 2;
    s.loopStart = 10;
    // Above 2147483647, so a path that squeezes the loop end through a signed 32-bit integer
    // breaks the round trip.
    s.loopEnd = 4000000000u;
    s.rootNote = 48;
    s.fineTuning = 0.9f;
    s.tuneSemitones = -3.5f;
    s.defaultPanSet = true;
    s.defaultPan = 0.25f;
    s.defaultVolume = 0.8f;
    s.keyTracking = false;
    s.rootSource = core::RootSource::Detected;
    s.rootConfidence = 0.7f;
    s.detectedBpm = 128.5f;
    s.bpmSource = core::TempoSource::FileName;
    s.bpmConfidence = 0.33f;
    s.colourSeed = 12345;
    s.moduleSample = true;
    inst.regions = { { 0, 0, 59 }, { 2, 60, 127 } };
    inst.fadeout = 1024;
    inst.volumeEnvelope.points = { { 0, 1.0f }, { 10, 0.5f }, { 40, 0.0f } };
    inst.volumeEnvelope.enabled = true;
    inst.volumeEnvelope.sustainEnabled = true;
    inst.volumeEnvelope.sustainPoint = 1;
    inst.panEnvelope.points = { { 0, 0.2f } };
    inst.panEnvelope.loopEnabled = true;
    inst.panEnvelope.loopStart = 0;
    // The envelope has a single point, yet the loop ends at point 3. The round trip has to keep
    // such an index and not cut it to the number of points.
    inst.panEnvelope.loopEnd = 3;
    inst.autoVibrato = { 1, 2, 3, 4 };
    return inst;
}

/** Serves the encoded entries back by sample index, as a zip lookup would. */
SampleAudioLookup lookupIn (const std::vector<SampleAudioEntry>& entries)
{
    // The lambda holds a reference to the entries and the streams borrow wavBytes without copying
    // (the false below), so the vector must outlive both the lookup and the streams it returns.
    return [&entries] (int index) -> std::unique_ptr<juce::InputStream>
    {
        for (const auto& e : entries)
            if (e.sampleIndex == index)
                return std::make_unique<juce::MemoryInputStream> (e.wavBytes, false);
        // A null stream means that the number has no audio, as for sample 1; the reader does not
        // take it for a failure.
        return nullptr;
    };
}

// Settings and audio travel apart: the settings pass through real JSON text, so the writer and the
// parser are both exercised, while the audio reaches the reader by sample number. The checks are
// EXPECT because ASSERT cannot be used in a function that returns a value.
core::Instrument roundTrip (const core::Instrument& inst, int bits)
{
    std::vector<SampleAudioEntry> entries;
    SampleFailure failure;
    EXPECT_TRUE (encodeInstrumentSamples (inst, bits, entries, failure));
    const auto json = parseJsonText (toJsonText (instrumentToJson (inst)));
    core::Instrument back;
    EXPECT_TRUE (instrumentFromJson (json, lookupIn (entries), back, failure));
    return back;
}
} // namespace

TEST (InstrumentDocument, RoundTripKeepsEverySettingAndThe24BitAudio)
{
    const auto inst = makeInstrument();
    auto back = roundTrip (inst, 24);
    // a sample without audio comes back as the reader's default: one channel at 44100 Hz
    EXPECT_EQ (back, inst);
}

TEST (InstrumentDocument, FloatAudioReadsBackExactly)
{
    auto inst = makeInstrument();
    // This value is no multiple of 1/2^23, so 24-bit audio would round it. Only the 32-bit depth
    // used below can give it back unchanged.
    inst.samples[0].frames.edit()[3] = 0.123456789f;
    EXPECT_EQ (roundTrip (inst, 32), inst);
}

TEST (InstrumentDocument, EntriesSkipSamplesWithoutAudioAndKeepTheirNumbers)
{
    std::vector<SampleAudioEntry> entries;
    SampleFailure failure;
    ASSERT_TRUE (encodeInstrumentSamples (makeInstrument(), 24, entries, failure));
    ASSERT_EQ (entries.size(), 2u);
    EXPECT_EQ (entries[0].fileName, "0.wav");
    EXPECT_EQ (entries[1].fileName, "2.wav");
    EXPECT_EQ (entries[1].sampleIndex, 2);

    const auto doc = instrumentToJson (makeInstrument());
    // The document names a file for sample 1 too, although no entry was encoded for it. A file
    // name in the document is therefore no proof that audio exists.
    EXPECT_EQ (doc["samples"][1]["file"].toString(), "1.wav");
    // Compared as text because the value does not fit a signed 32-bit integer.
    EXPECT_EQ (doc["samples"][0]["loop"]["end"].toString(), "4000000000");
}

TEST (InstrumentDocument, KeysAreWrittenInFileOrder)
{
    const auto text = toJsonText (instrumentToJson (makeInstrument()));
    const char* keys[] = { "\"name\"", "\"samples\"", "\"index\"", "\"file\"", "\"root_note\"", "\"fine_tuning\"",
                           "\"tune_semitones\"", "\"loop\"", "\"default_pan\"", "\"default_pan_set\"", "\"default_volume\"",
                           "\"key_tracking\"", "\"root_source\"", "\"root_confidence\"", "\"detected_bpm\"", "\"bpm_source\"",
                           "\"bpm_confidence\"", "\"colour_seed\"", "\"module_sample\"", "\"regions\"", "\"fadeout\"",
                           "\"volume_envelope\"", "\"pan_envelope\"", "\"auto_vibrato\"" };
    int last = -1;
    for (auto* key : keys)
    {
        // Searching from just after the previous hit lets a key occur more than once, as "name"
        // does for the instrument and its samples. A key that is absent or out of order gives -1,
        // which is not greater than last.
        const int at = text.indexOf (last + 1, key);
        EXPECT_GT (at, last) << key;
        last = at;
    }
}

TEST (InstrumentDocument, DefaultPanIsReadOnlyWithItsFlag)
{
    auto json = parseJsonText (R"({"samples":[{"default_pan":0.8},{"default_pan":0.8,"default_pan_set":true}]})");
    core::Instrument inst;
    SampleFailure failure;
    // An empty lookup is accepted: the settings are read and the samples simply stay without
    // audio.
    ASSERT_TRUE (instrumentFromJson (json, {}, inst, failure));
    ASSERT_EQ (inst.samples.size(), 2u);
    EXPECT_FALSE (inst.samples[0].defaultPanSet);
    // The 0.8 in the document is ignored without the flag, and the pan keeps its centre default.
    EXPECT_FLOAT_EQ (inst.samples[0].defaultPan, 0.5f);
    EXPECT_TRUE (inst.samples[1].defaultPanSet);
    EXPECT_FLOAT_EQ (inst.samples[1].defaultPan, 0.8f);
}

// Out-of-range numbers move to the nearest limit and do not fail the load: root note 200 becomes
// 127, fadeout 70000 becomes 65535 and a vibrato rate of -1 becomes 0.
TEST (InstrumentDocument, ClampsCodesAndLevels)
{
    auto json = parseJsonText (R"({"samples":[{"root_note":200,"loop":{"type":7},"default_volume":3,"root_source":9,"bpm_source":-2}],
                                  "regions":[{"note_range_min":-5,"note_range_max":300}],
                                  "fadeout":70000,"auto_vibrato":{"depth":300,"rate":-1},
                                  "volume_envelope":{"sustain_point":999,"points":[{"tick":5}]}})");
    core::Instrument inst;
    SampleFailure failure;
    ASSERT_TRUE (instrumentFromJson (json, {}, inst, failure));
    const auto& s = inst.samples[0];
    EXPECT_EQ (s.rootNote, 127);
    EXPECT_EQ (s.loopType, 2);
    EXPECT_EQ (s.defaultVolume, 1.0f);
    // Source codes are limited as well: 9 ends at the highest root source, 4, and the tempo source
    // -2 ends at 0.
    EXPECT_EQ ((int) s.rootSource, 4);
    EXPECT_EQ ((int) s.bpmSource, 0);
    EXPECT_EQ (inst.regions[0].lowNote, 0);
    EXPECT_EQ (inst.regions[0].highNote, 127);
    EXPECT_EQ (inst.fadeout, 65535);
    EXPECT_EQ (inst.autoVibrato.depth, 255);
    EXPECT_EQ (inst.autoVibrato.rate, 0);
    EXPECT_EQ (inst.volumeEnvelope.sustainPoint, 255);
    ASSERT_EQ (inst.volumeEnvelope.points.size(), 1u);
    // The point in the document has only a tick, so its value falls back to full level.
    EXPECT_EQ (inst.volumeEnvelope.points[0].value, 1.0f);
}

TEST (InstrumentDocument, NewNoteActionIsWrittenOnlyWhenItLetsNotesSoundOn)
{
    // The usual action (cut) leaves the document as it always was.
    EXPECT_FALSE (toJsonText (instrumentToJson (makeInstrument())).contains ("new_note_action"));

    for (auto action : { core::NewNoteAction::Continue, core::NewNoteAction::NoteOff, core::NewNoteAction::NoteFade })
    {
        auto inst = makeInstrument();
        inst.newNoteAction = action;
        const auto text = toJsonText (instrumentToJson (inst));
        // The key comes after everything that was there before it. If it were not written, indexOf
        // would give -1 and the check would fail.
        EXPECT_GT (text.indexOf ("\"new_note_action\""), text.indexOf ("\"auto_vibrato\"")) << (int) action;
        EXPECT_EQ (roundTrip (inst, 24), inst) << (int) action;
    }

    // Read leniently: missing, out of range or not a number is a cut.
    struct Case { const char* text; core::NewNoteAction expected; };
    // Unlike the clamped codes, an action outside the range does not move to the nearest one: 4
    // becomes Cut, not NoteFade.
    const Case cases[] = { { R"({})", core::NewNoteAction::Cut },
                           { R"({"new_note_action":2})", core::NewNoteAction::NoteOff },
                           { R"({"new_note_action":3})", core::NewNoteAction::NoteFade },
                           { R"({"new_note_action":4})", core::NewNoteAction::Cut },
                           { R"({"new_note_action":-1})", core::NewNoteAction::Cut },
                           { R"({"new_note_action":"fade"})", core::NewNoteAction::Cut } };
    for (const auto& c : cases)
    {
        core::Instrument inst;
        // Starts from another action, so a Cut afterwards must have been set by the reader and
        // cannot be a leftover.
        inst.newNoteAction = core::NewNoteAction::Continue;
        SampleFailure failure;
        ASSERT_TRUE (instrumentFromJson (parseJsonText (c.text), {}, inst, failure)) << c.text;
        EXPECT_EQ (inst.newNoteAction, c.expected) << c.text;
    }
}

TEST (InstrumentDocument, AnythingButAnObjectIsAnEmptyInstrument)
{
    for (auto text : { "", "not json", "[1,2,3]", "42", "{\"samples\": 5}" })
    {
        core::Instrument inst;
        // The old name must give way to the default "Instrument", which shows that a successful
        // read replaces the whole instrument, even when the document holds nothing usable.
        inst.name = "old";
        SampleFailure failure;
        ASSERT_TRUE (instrumentFromJson (parseJsonText (text), {}, inst, failure)) << text;
        EXPECT_EQ (inst.name, "Instrument") << text;
        EXPECT_TRUE (inst.samples.empty());
        EXPECT_TRUE (inst.regions.empty());
    }
}

TEST (InstrumentDocument, SampleIndexPicksItsAudioAndDefaultsToPosition)
{
    auto json = parseJsonText (R"({"samples":[{"name":"a","index":5},{"name":"b"}]})");
    std::vector<int> asked;
    SampleAudioLookup lookup = [&] (int index) -> std::unique_ptr<juce::InputStream> { asked.push_back (index); return nullptr; };
    core::Instrument inst;
    SampleFailure failure;
    ASSERT_TRUE (instrumentFromJson (json, lookup, inst, failure));
    // Sample "a" asks for its stated index 5; "b" has none and asks for its position, 1.
    EXPECT_EQ (asked, (std::vector<int> { 5, 1 }));
    EXPECT_EQ (inst.samples[0].channels, 1);
    EXPECT_EQ (inst.samples[0].sampleRate, 44100.0);
}

TEST (InstrumentDocument, UndecodableAudioNamesTheSampleAndLeavesTheInstrument)
{
    auto json = parseJsonText (R"({"name":"x","samples":[{"name":"kick"},{"name":"snare"}]})");
    SampleAudioLookup lookup = [] (int index) -> std::unique_ptr<juce::InputStream>
    {
        // The stream keeps its own copy (true) because the block from makeWav is gone once this
        // statement ends.
        if (index == 0)
            return std::make_unique<juce::MemoryInputStream> (testaudio::makeWav (1, 10), true);
        return std::make_unique<juce::MemoryInputStream> ("garbage", 7, true);
    };
    core::Instrument inst;
    inst.name = "untouched";
    SampleFailure failure;
    EXPECT_FALSE (instrumentFromJson (json, lookup, inst, failure));
    EXPECT_EQ (failure.sampleIndex, 1);
    EXPECT_EQ (failure.sampleName, "snare");
    // "kick" decodes before "snare" fails, yet nothing of the new instrument reaches the caller.
    EXPECT_EQ (inst.name, "untouched");
}

TEST (InstrumentDocument, DecodeTakesTheFirstTwoChannels)
{
    for (int channels : { 1, 2, 4 })
    {
        core::Sample s;
        ASSERT_TRUE (decodeSampleWav (testaudio::makeWav (channels, 50, 16, 32000.0), s));
        // Four channels are reduced to two, one stays one. The frame count below is per channel,
        // so it remains 50 in each case.
        EXPECT_EQ (s.channels, std::min (channels, 2));
        EXPECT_EQ (s.getNumFrames(), 50u);
        EXPECT_EQ (s.sampleRate, 32000.0);
    }
}

TEST (InstrumentDocument, DecodeRefusesAFrameCountTheBytesCannotHold)
{
    auto bytes = testaudio::makeWav (2, 100, 24);
    // Claim a data chunk of almost 4 GB in a file of a few hundred bytes.
    auto* data = static_cast<char*> (bytes.getData());
    int at = -1;
    // Chunks start at byte 12, after the RIFF tag, the file size and the WAVE tag. The bound
    // leaves room for the 4-byte tag and the 4-byte size that is overwritten below.
    for (size_t i = 12; i + 8 <= bytes.getSize() && at < 0; ++i)
        if (memcmp (data + i, "data", 4) == 0)
            at = (int) i;
    ASSERT_GT (at, 0);
    const juce::uint32 huge = 0xfffffff0u;
    memcpy (data + at + 4, &huge, 4);
    core::Sample s;
    EXPECT_FALSE (decodeSampleWav (bytes, s));
    EXPECT_TRUE (s.frames.empty());

    // A file cut in half is refused the same way.
    auto cut = testaudio::makeWav (2, 100, 24);
    // The header still promises 600 bytes (100 frames, 2 channels, 3 bytes each), more than the
    // half file can hold.
    cut.setSize (cut.getSize() / 2);
    EXPECT_FALSE (decodeSampleWav (cut, s));
}

TEST (InstrumentDocument, EmptyAudioLeavesTheSampleAlone)
{
    core::Sample s;
    s.sampleRate = 8000.0;
    // Both no bytes at all and a WAV with zero frames count as success without touching the
    // sample, so a true result does not mean that audio was set.
    EXPECT_TRUE (decodeSampleWav ({}, s));
    EXPECT_TRUE (decodeSampleWav (testaudio::makeWav (1, 0), s));
    EXPECT_EQ (s.sampleRate, 8000.0);
}

TEST (InstrumentDocument, SamplesNamingOneEntryShareOneDecodedCopyBookedOnce)
{
    auto json = parseJsonText (R"({"samples":[{"name":"a","index":0},{"name":"b","index":0},{"name":"c","index":1},{"name":"d","index":0}]})");
    std::vector<int> asked;
    SampleAudioLookup lookup = [&] (int index) -> std::unique_ptr<juce::InputStream>
    {
        asked.push_back (index);
        return std::make_unique<juce::MemoryInputStream> (testaudio::makeWav (index == 0 ? 2 : 1, 20000), true);
    };

    // Room for the stereo audio once (160 KB) beside the mono one, not three times.
    LoadBudget budget (300 * 1024, 64 * 1024);
    core::Instrument inst;
    SampleFailure failure;
    ASSERT_TRUE (instrumentFromJson (json, lookup, inst, failure, budget));
    // Each entry is asked for once, at its first use; "b" and "d" reuse what "a" decoded.
    EXPECT_EQ (asked, (std::vector<int> { 0, 1 }));

    const auto& shared = inst.samples[0].frames;
    for (const int s : { 1, 3 })
    {
        // Compares addresses, not contents: equal audio in a separate buffer would fail.
        EXPECT_EQ (inst.samples[(size_t) s].frames.data(), shared.data());
        EXPECT_EQ (inst.samples[(size_t) s].channels, 2);
        EXPECT_EQ (inst.samples[(size_t) s].sampleRate, inst.samples[0].sampleRate);
    }
    // Samples "a", "b" and "d" account for three of these owners. One more holder left behind by
    // the loader would raise the count.
    EXPECT_EQ (shared.shared().use_count(), 4);
    EXPECT_NE (inst.samples[2].frames.data(), shared.data());
    EXPECT_EQ (inst.samples[2].channels, 1);
}
} // namespace instrument_document_test
