/*
 * Writes one instrument as a zip of manifest, JSON document and WAV entries, and reads such a zip
 * back from a file or from memory. Saving queues the entries first and produces the audio while
 * the archive is written. Both ways of loading go through one guarded reader, which checks the
 * manifest before it parses the instrument document and fetches audio by sample index. Each read
 * has its own load budget, charged before the work it pays for. The caller's instrument is
 * replaced only as the last step of a successful read.
 */
#include "formats/InstrumentFile.h"

#include "formats/InstrumentDocument.h"
#include "formats/JsonFields.h"
#include "formats/LoadWatch.h"
#include "formats/NameText.h"
#include "formats/SampleWavInput.h"
#include "formats/SongLimits.h"
#include "formats/ZipEntries.h"

namespace formats
{

namespace
{
const juce::String sampleFolder ("samples/");

// Used for both writing and looking up audio, so the two agree: sample 2 lies in "samples/2.wav".
// Changing the pattern would leave the audio of existing files unfound.
juce::String sampleEntryName (int sampleIndex)
{
    return sampleFolder + juce::String (sampleIndex) + ".wav";
}

// Gives, for example, 3 ("Kick"). with the full stop included, so a caller that adds a cause
// starts it as a new sentence.
juce::String describeSample (int sampleIndex, const juce::String& sampleName)
{
    return juce::String (sampleIndex) + " (\"" + sampleName + "\").";
}
} // namespace

juce::var instrumentManifestToJson()
{
    auto manifest = makeJsonObject();
    setKey (manifest, "magic", "QUORINST");
    setKey (manifest, "format", "quorinst");
    setKey (manifest, "format_version", 3);
    // The reader in this file compares only this number with its own version, not
    // "format_version". Raising it shuts out readers below the new value.
    setKey (manifest, "minimum_reader_version", 1);
    setKey (manifest, "creator", "QuorStation 0.3.1");
    setKey (manifest, "created_iso8601", juce::Time::getCurrentTime().toISO8601 (true));
    return manifest;
}

bool saveInstrumentFile (const core::Instrument& instrument, const juce::File& target, juce::String& error)
{
    // A file its own reader would refuse would lose the instrument.
    if (const auto refusal = whyInstrumentFileCannotHold (instrument); refusal.isNotEmpty())
    {
        error = refusal;
        return false;
    }

    try
    {
        // Samples that share their audio in memory name one entry, written once.
        const auto audio = sharedAudioRefs (instrument);
        ZipWriter zip;
        addTextEntry (zip, "manifest.json", toJsonText (instrumentManifestToJson()));
        addTextEntry (zip, "instrument.json", toJsonText (instrumentToJson (instrument, audio)));

        // Float audio so that an instrument moves between songs without losing resolution, made
        // as the archive is written.
        struct Progress
        {
            std::int64_t total = 0, done = 0;
            LoadWatch* watch = currentLoadWatch();
        };
        // Held by shared pointer because each stream's callback keeps a copy and may run after
        // this loop has ended.
        auto progress = std::make_shared<Progress>();
        for (size_t s = 0; s < instrument.samples.size(); ++s)
        {
            const auto& sample = instrument.samples[s];
            // Skips a sample whose audio belongs to an earlier entry, and one without a single
            // whole frame. If samples 0 and 2 share a buffer, audio[2].index is 0 and only
            // "samples/0.wav" is written.
            if (audio[s].index != (int) s || sample.channels <= 0 || sample.frames.size() < (size_t) sample.channels)
                continue;

            auto input = SampleWavInput::of (sample, 32);
            if (input == nullptr)
            {
                // Returns before the archive is written, so the target is still as it was.
                error = "Failed to encode sample " + describeSample ((int) s, nameText (sample.name));
                return false;
            }
            // Lengths are summed over all the streams while they are queued, so progress is
            // measured against the whole instrument: 100 of 400 bytes read gives 0.25.
            progress->total += input->getTotalLength();
            input->onRead = [progress] (int bytes)
            {
                progress->done += bytes;
                if (progress->watch != nullptr)
                    progress->watch->setProgress ((float) juce::jlimit (0.0, 1.0, (double) progress->done / (double) progress->total));
            };
            addStreamEntry (zip, sampleEntryName ((int) s), std::move (input), 0);
        }

        return writeArchiveInPlace (zip, target, error);
    }
    catch (const std::bad_alloc&) {}
    catch (const std::length_error&) {}

    // Reached only through the two catches above, since every path through the try block returns.
    error = "Not enough memory to save this instrument.";
    return false;
}

namespace
{
bool refuse (juce::String& error, const juce::String& message)
{
    error = message;
    return false;
}

const juce::String notAValidInstrument ("Not a valid .quorinst file (zip is empty or unreadable).");

juce::String damagedEntry (const juce::String& name)
{
    return name + " is damaged: its data ends before the size the file states for it.";
}

bool readInstrumentArchive (juce::ZipFile& zip, core::Instrument& instrument, juce::String& error, LoadBudget& budget,
                            MissingEntries& missing)
{
    if (zip.getNumEntries() <= 0)
        return refuse (error, notAValidInstrument);

    // Sets the error in the budget's own words and returns false, so a failed booking can be
    // returned directly.
    const auto overBudget = [&error, &budget] { return refuse (error, budget.refusal ("The instrument")); };
    // The entries are booked before the index over them is built, so an oversized directory is
    // refused first.
    if (! budget.takeStructure ((std::uint64_t) zip.getNumEntries(), 64))
        return overBudget();
    const ZipEntryIndex entries (zip);

    juce::String manifestText;
    switch (readZipEntryText (entries, "manifest.json", manifestText))
    {
        case EntryRead::missing:  return refuse (error, juce::String::fromUTF8 ("Missing manifest.json \xe2\x80\x94 not a .quorinst file."));
        case EntryRead::tooLarge: return refuse (error, "manifest.json is too large to read.");
        case EntryRead::damaged:  return refuse (error, damagedEntry ("manifest.json"));
        case EntryRead::found:    break;
    }

    // Parsing is charged from the text before it happens, as the parsed tree takes memory of its
    // own. The instrument document below is handled the same way.
    if (! budget.takeStructure (1, jsonParseCost (manifestText)))
        return overBudget();

    const auto manifest = parseJsonText (manifestText);
    if (getStringProperty (manifest, "magic", {}) != "QUORINST")
        return refuse (error, "Not a .quorinst file (wrong magic in manifest).");

    // A manifest without this key counts as 0 and passes. With reader version 3, a minimum of 3 is
    // accepted and 4 is refused.
    const int minimumReader = getIntProperty (manifest, "minimum_reader_version", 0);
    if (minimumReader > instrumentReaderVersion)
        return refuse (error, "This file requires a newer reader (min v" + juce::String (minimumReader)
                                  + "; this build supports v" + juce::String (instrumentReaderVersion) + ").");

    juce::String documentText;
    switch (readZipEntryText (entries, "instrument.json", documentText))
    {
        case EntryRead::missing:  return refuse (error, "Missing instrument.json.");
        case EntryRead::tooLarge: return refuse (error, "instrument.json is too large to read.");
        case EntryRead::damaged:  return refuse (error, damagedEntry ("instrument.json"));
        case EntryRead::found:    break;
    }

    if (! budget.takeStructure (1, jsonParseCost (documentText)))
        return overBudget();

    // Captures the entry index by reference, so it must not outlive this call; it is used only by
    // the instrumentFromJson call below.
    const SampleAudioLookup findAudio = [&entries] (int sampleIndex) -> std::unique_ptr<juce::InputStream>
    {
        return openZipEntry (entries, sampleEntryName (sampleIndex));
    };

    // Everything is built in this local, so the failures below leave the caller's instrument
    // untouched.
    core::Instrument read;
    SampleFailure failure;
    std::vector<AbsentAudio> absent;
    if (! instrumentFromJson (parseJsonText (documentText), findAudio, read, failure, budget, &absent))
        return failure.overBudget ? overBudget()
                                  : refuse (error, "Could not decode sample " + describeSample (failure.sampleIndex, failure.sampleName)
                                                 + (failure.cause.isNotEmpty() ? " " + failure.cause : juce::String()));
    // Absent audio does not fail the read; it is only noted, under the entry name the sample's
    // index gives.
    for (const auto& sample : absent)
        missing.add (sampleEntryName (sample.sampleIndex), sample.describe() + " has no audio");

    instrument = std::move (read);
    return true;
}

/** Runs one read of an instrument archive, turning memory exhaustion into the reader's own
    failure. `openZip` gives the archive, or null with `error` set. */
template <typename OpenZip>
bool readGuarded (OpenZip&& openZip, core::Instrument& instrument, juce::String& error, MissingEntries& missing)
{
    try
    {
        LoadBudget budget;
        // Opened inside the try block, so running out of memory here is caught too. A null archive
        // skips the read and keeps the error that openZip set.
        auto zip = openZip();
        return zip != nullptr && readInstrumentArchive (*zip, instrument, error, budget, missing);
    }
    catch (const std::bad_alloc&) {}
    catch (const std::length_error&) {}

    return refuse (error, "Not enough memory to read this instrument.");
}
} // namespace

bool loadInstrumentFile (const juce::File& file, core::Instrument& instrument, juce::String& error, juce::String* whatWasMissing)
{
    MissingEntries missing;
    const bool read = readGuarded ([&file, &error] { return openArchiveFile (file, "an instrument file", error); }, instrument, error,
                                   missing);
    // Written on failure as well, so a caller reusing the string never sees the sentence of an
    // earlier load.
    if (whatWasMissing != nullptr)
        *whatWasMissing = read ? missing.describe ("The instrument opened") : juce::String();
    return read;
}

bool readInstrumentFromMemory (const void* data, size_t numBytes, core::Instrument& instrument, juce::String& error)
{
    if (data == nullptr || numBytes == 0)
        return refuse (error, notAValidInstrument);

    // Collected because the shared reader needs somewhere to put it, then dropped: this form tells
    // its caller nothing of absent audio.
    MissingEntries missing;
    return readGuarded ([data, numBytes, &error]
    {
        juce::String damage;
        // The stream reads the caller's bytes without copying them, so they must stay valid until
        // this function returns.
        auto zip = openCheckedArchive (std::make_unique<juce::MemoryInputStream> (data, numBytes, false), damage);
        // With no damage described, the bytes are reported as not being an instrument file at all;
        // otherwise the message carries the description.
        if (zip == nullptr)
            error = damage.isEmpty() ? notAValidInstrument : "The instrument is damaged: " + damage + ".";
        return zip;
    }, instrument, error, missing);
}

} // namespace formats
