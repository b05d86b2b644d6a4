#include "formats/SongLimits.h"

#include "formats/InstrumentDocument.h"
#include "formats/InstrumentFile.h"
#include "formats/JsonFields.h"
#include "formats/NameText.h"
#include "formats/NumberWords.h"
#include "formats/SampleDecode.h"
#include "formats/SongFile.h"
#include "formats/ZipEntries.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace formats
{

namespace
{
// The song's layout limits (model/Song.h), which its reader cuts a file back to, beyond its budget.
constexpr int maxFileTracks = core::maxSongTracks;
constexpr int maxFileNoteColumns = core::maxSongNoteColumns;
constexpr int maxFileInstruments = core::maxSongInstruments;
constexpr std::uint64_t maxZipEntries = 65535;

constexpr std::uint64_t megabyte = std::uint64_t (1) << 20;

//==============================================================================
// Words for the user.

juce::String counted (std::uint64_t n)
{
    return groupedDigits (n);
}

juce::String counted (std::uint64_t n, const char* one, const char* many)
{
    return counted (n) + " " + (n == 1 ? one : many);
}

juce::String megabytes (std::uint64_t bytes)
{
    return counted ((bytes + megabyte - 1) / megabyte) + " MB";
}

//==============================================================================
// What the readers book for a song's records (formats/LoadBudget.h), as they book it.

/** The bytes of a name as the readers read it back from what the writers wrote: the text up to
    its first zero, where a character beyond the basic plane, which the JSON writer escapes as
    two halves, comes back as two characters of three bytes each. */
std::uint64_t nameBytes (const std::string& name)
{
    const auto* text = name.c_str();
    const auto length = std::strlen (text);
    if (std::all_of (text, text + length, [] (char c) { return (unsigned char) c < 0x80; }))
        return length;

    std::uint64_t bytes = 0;
    const auto decoded = nameText (name);
    for (auto p = decoded.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = (std::uint32_t) p.getAndAdvance();
        bytes += c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 6;
    }
    return bytes;
}

/** The values the reader decodes from a sample's audio entry; 0 when the writer gives it none. */
std::uint64_t audioValues (const core::Sample& sample)
{
    if (sample.frames.empty() || sample.channels <= 0)
        return 0;
    return (std::uint64_t) (sample.frames.size() / (std::size_t) sample.channels) * (std::uint64_t) std::min (sample.channels, 2);
}

std::uint64_t envelopePoints (const core::Envelope& envelope)
{
    return std::min<std::uint64_t> (envelope.points.size(), (std::uint64_t) core::maxEnvelopePoints);
}

/** What a read of one instrument's document books besides the document's text, and its audio. */
struct InstrumentNeeds
{
    std::uint64_t structure = 0;
    std::uint64_t audio = 0;
    std::uint64_t audioEntries = 0;
    std::uint64_t samples = 0;
};

/** Whether a sample's audio is written (and read back) for it, or named from an earlier sample
    that holds the same audio in memory: the file holds such audio once, and so does its reader. */
class AudioWrittenOnce
{
public:
    bool isWrittenFor (const core::Sample& sample)
    {
        const auto audio = sample.frames.shared();
        if (audio == nullptr || audio->empty())
            return true;
        auto& holders = seen[audio.get()];
        if (std::any_of (holders.begin(), holders.end(), [&] (const core::Sample* s) { return sharesAudio (*s, sample); }))
            return false;
        holders.push_back (&sample);
        return true;
    }

private:
    std::map<const void*, std::vector<const core::Sample*>> seen;
};

InstrumentNeeds instrumentNeeds (const core::Instrument& instrument, AudioWrittenOnce& written)
{
    InstrumentNeeds needs;
    needs.samples = instrument.samples.size();
    needs.structure = loadcost::instrument + needs.samples * loadcost::sample
                    + instrument.regions.size() * loadcost::region
                    + (envelopePoints (instrument.volumeEnvelope) + envelopePoints (instrument.panEnvelope)) * loadcost::envelopePoint
                    + loadcost::text (nameBytes (instrument.name));
    for (const auto& sample : instrument.samples)
    {
        needs.structure += loadcost::text (nameBytes (sample.name));
        const auto values = written.isWrittenFor (sample) ? audioValues (sample) : 0;
        needs.audio += values * sizeof (float);
        needs.audioEntries += values > 0 ? 1 : 0;
    }
    return needs;
}

/** The first sample, as (instrument, sample), holding more values than the decoder takes. */
std::optional<std::pair<std::size_t, std::size_t>> findOverlongSample (const std::vector<core::Instrument>& instruments)
{
    for (std::size_t i = 0; i < instruments.size(); ++i)
        for (std::size_t s = 0; s < instruments[i].samples.size(); ++s)
            if (audioValues (instruments[i].samples[s]) > maxDecodedSampleFloats)
                return std::pair<std::size_t, std::size_t> { i, s };
    return std::nullopt;
}

/** Whether the sample's audio entry, written, would say its rate and read back: the sample holds
    no audio (it has no entry), or holds it at a rate that the WAV entry keeps. */
bool keepsItsRate (const core::Sample& sample)
{
    return sample.channels <= 0 || sample.frames.size() < (std::size_t) sample.channels || core::isKeptSampleRate (sample.sampleRate);
}

juce::String rateText (double rate)
{
    if (std::isnan (rate))
        return "a rate that is not a number";
    if (std::isinf (rate))
        return "an infinite rate";
    return "a rate of " + hertzText (rate);
}

/** "Sample 2 "Kick" of instrument 3 has a rate of 0 Hz, which a song file cannot hold (1 to
    268,435,455 Hz)." `owner`: " of instrument 3", or nothing. */
juce::String unkeptRate (const core::Sample& sample, std::size_t index, const juce::String& owner, const juce::String& file)
{
    const auto name = nameText (sample.name);
    return "Sample " + juce::String ((int) index) + (name.isEmpty() ? juce::String() : " \"" + name + "\"") + owner + " has "
         + rateText (sample.sampleRate) + ", which " + file + " cannot hold (" + counted ((std::uint64_t) core::lowestSampleRate)
         + " to " + counted ((std::uint64_t) core::highestSampleRate) + " Hz).";
}

//==============================================================================
// The documents' part. The reader books the parser's cost of each JSON text (jsonParseCost),
// which only the text tells exactly; writing every document in memory for each edit would cost
// more than the edit, so a bound comes first and the texts are written only when it is not enough.
//
// The bound of an item is a count of its key lines: the writer puts one key on a line, indented at
// most 8, a key of at most 24 characters and a value of at most 24 (the longest number it writes),
// so a line holds at most 64 bytes of text; the parser's cost adds 48 for the key's string, its
// colon and its comma each, and 96 for an object or 48 for an array. A key line is thus at most
// 208, counted here as 256; a text value adds 48 for its string and at most 6 bytes of escaped text
// for each of its bytes (a control character becomes \u00XX).

constexpr std::uint64_t keyLine = 256;

constexpr std::uint64_t textValue (std::uint64_t bytes) { return 48 + 6 * bytes; }

constexpr std::uint64_t manifestBound = 16 * keyLine;
constexpr std::uint64_t songDocumentBound = 32 * keyLine;        // name, transport, loop range and the lists
constexpr std::uint64_t sequenceEntryBound = 128;                // a number on a line of its own and a comma
constexpr std::uint64_t patternBound = 16 * keyLine;             // its object and six keys
constexpr std::uint64_t bookmarkBound = 2 * keyLine;             // its row in the list, and its label's key
constexpr std::uint64_t tracksDocumentBound = 2 * keyLine;
constexpr std::uint64_t trackBound = 16 * keyLine;               // its object and nine keys
constexpr std::uint64_t instrumentBound = 64 * keyLine;          // its keys, both envelopes and the vibrato
constexpr std::uint64_t sampleBound = 32 * keyLine;              // its object, the loop's and 25 keys
constexpr std::uint64_t regionBound = 4 * keyLine;
constexpr std::uint64_t pointBound = 4 * keyLine;

std::uint64_t instrumentDocumentBound (const core::Instrument& instrument)
{
    auto bound = instrumentBound + textValue (nameBytes (instrument.name))
               + instrument.regions.size() * regionBound
               + (instrument.volumeEnvelope.points.size() + instrument.panEnvelope.points.size()) * pointBound;
    for (const auto& sample : instrument.samples)
        bound += sampleBound + textValue (nameBytes (sample.name));
    return bound;
}

std::uint64_t songDocumentBoundOf (const core::Song& song)
{
    auto bound = songDocumentBound + textValue (nameBytes (song.name)) + song.sequence.size() * sequenceEntryBound;
    for (const auto& pattern : song.patterns)
    {
        bound += patternBound + textValue (nameBytes (pattern.name));
        for (const auto& [row, label] : pattern.bookmarks)
            bound += bookmarkBound + textValue (nameBytes (label));
    }
    return bound;
}

std::uint64_t tracksDocumentBoundOf (const core::Song& song)
{
    auto bound = tracksDocumentBound;
    for (const auto& track : song.tracks)
        bound += trackBound + textValue (nameBytes (track.name));
    return bound;
}

/** What the reader books for a set of documents, and the first one larger than it reads. */
struct Documents
{
    std::uint64_t cost = 0;
    juce::String tooLarge;            // "a song document", "instrument 3 with a document"
    std::uint64_t tooLargeBytes = 0;
    std::uint64_t largestBytes = 0;

    /** Adds the document's cost and size; returns them. */
    std::pair<std::uint64_t, std::uint64_t> add (const juce::String& name, const juce::String& text)
    {
        const auto textCost = jsonParseCost (text);
        const auto bytes = (std::uint64_t) text.getNumBytesAsUTF8();
        addMeasured (name, textCost, bytes);
        return { textCost, bytes };
    }

    void addMeasured (const juce::String& name, std::uint64_t textCost, std::uint64_t bytes)
    {
        cost += textCost;
        largestBytes = std::max (largestBytes, bytes);
        if (tooLarge.isEmpty() && bytes > (std::uint64_t) maxJsonEntryBytes)
        {
            tooLarge = name;
            tooLargeBytes = bytes;
        }
    }
};

/** An instrument as its document tells it: its samples without their audio. */
core::Instrument withoutAudio (const core::Instrument& instrument)
{
    auto copy = instrument;
    for (auto& sample : copy.samples)
        sample.frames = core::SampleFrames();   // lets go of the shared audio, copying none of it
    return copy;
}

std::vector<bool> holdingAudio (const core::Instrument& instrument)
{
    std::vector<bool> holds;
    for (const auto& sample : instrument.samples)
        holds.push_back (sample.channels > 0 && sample.frames.size() >= (std::size_t) sample.channels);
    return holds;
}

std::vector<std::pair<int, int>> entriesOf (const std::vector<SampleAudioRef>& audio)
{
    std::vector<std::pair<int, int>> entries;
    for (const auto& ref : audio)
        entries.emplace_back (ref.index, ref.instrument);
    return entries;
}

/** The song's documents exactly as its writer writes them, audio shared across instruments named
    as it names it. With `kept`, an instrument whose document was measured before and would read
    the same is counted as it was measured, and the others are measured into it. */
Documents songDocuments (const core::Song& song, SongDocumentMeasures* kept = nullptr)
{
    Documents documents;
    std::vector<std::pair<int, int>> entries;
    core::Instrument shell;
    const auto nameOf = [] (int instrument) { return "instrument " + juce::String (instrument + 1) + " with a document"; };

    const SongDocumentWanted wanted = [&] (int instrument, const std::vector<SampleAudioRef>& audio)
    {
        if (kept == nullptr)
            return true;
        kept->measured.resize (song.instruments.size());
        auto& before = kept->measured[(std::size_t) instrument];
        const auto& now = song.instruments[(std::size_t) instrument];
        entries = entriesOf (audio);
        shell = withoutAudio (now);
        if (before.bytes == 0 || before.audio != entries || before.holdsAudio != holdingAudio (now) || ! (before.instrument == shell))
            return true;
        documents.addMeasured (nameOf (instrument), before.cost, before.bytes);
        return false;
    };

    forEachSongDocument (song, [&] (const juce::String& entry, const juce::String& text, int instrument)
    {
        if (instrument < 0)
        {
            documents.add (entry == "manifest.json" ? juce::String ("a manifest")
                                                    : "a " + entry.upToFirstOccurrenceOf (".", false, false) + " document",
                           text);
            return;
        }
        const auto [cost, bytes] = documents.add (nameOf (instrument), text);
        if (kept != nullptr)
            kept->measured[(std::size_t) instrument] = { std::move (shell), holdingAudio (song.instruments[(std::size_t) instrument]),
                                                         std::move (entries), cost, bytes };
    }, wanted);
    return documents;
}

//==============================================================================
/** The sentence that names a song's patterns and instruments: "4,000 patterns of 64 rows × 64
    tracks" and, when they take a fair part, "and 1,000 instruments of 1,000 samples". */
juce::String layoutOf (const core::Song& song, std::uint64_t patternShare, std::uint64_t instrumentShare)
{
    int longest = 0, shortest = std::numeric_limits<int>::max();
    for (const auto& pattern : song.patterns)
    {
        longest = std::max (longest, pattern.getNumRows());
        shortest = std::min (shortest, pattern.getNumRows());
    }
    const auto tracks = song.tracks.size();
    const auto columns = (std::uint64_t) std::max (0, song.getTotalNoteColumns());
    const auto rows = counted ((std::uint64_t) longest, "row", "rows");

    std::uint64_t samples = 0;
    for (const auto& instrument : song.instruments)
        samples += instrument.samples.size();
    const auto instruments = counted (song.instruments.size(), "instrument", "instruments") + " of "
                           + counted (samples, "sample", "samples");

    const auto total = patternShare + instrumentShare;
    if (song.patterns.empty() || patternShare * 4 < total)
        return instruments;

    auto text = counted (song.patterns.size(), "pattern", "patterns") + " of " + (shortest == longest ? rows : "up to " + rows)
              + juce::String::fromUTF8 (" \xc3\x97 ") + counted (tracks, "track", "tracks");
    if (columns != tracks)
        text << " (" << counted (columns, "note column", "note columns") << ")";
    if (instrumentShare * 4 >= total && ! song.instruments.empty())
        text << " and " << instruments;
    return text;
}

juce::String beyondTheFile (const juce::String& what, const juce::String& limit)
{
    return ": more than " + what + " can hold (" + limit + ").";
}

juce::String toOpen (std::uint64_t bytes)
{
    return "it would need more than " + megabytes (bytes) + " to open";
}
} // namespace

//==============================================================================
SongFileNeeds measureSongFile (const core::Song& song, const juce::String& subject, LoadBudget limits, SongDocumentMeasures* kept)
{
    const juce::String file ("a song file");
    SongFileNeeds needs;
    auto& why = needs.why;
    const auto refuse = [&why] (const juce::String& reason)
    {
        if (why.isEmpty())
            why = reason;
    };

    // The counts first: each is checked against its own limit.
    for (std::size_t p = 0; p < song.patterns.size(); ++p)
    {
        needs.longestPattern = std::max (needs.longestPattern, (std::uint64_t) std::max (0, song.patterns[p].getNumRows()));
        if (song.patterns[p].getNumRows() > core::maxPatternRows)
            refuse ("Pattern " + juce::String ((int) p) + " has more than " + juce::String (core::maxPatternRows) + " rows.");
    }

    needs.tracks = song.tracks.size();
    if (needs.tracks > (std::size_t) maxFileTracks)
        refuse (subject + " " + counted (song.tracks.size(), "track", "tracks") + beyondTheFile (file, counted ((std::uint64_t) maxFileTracks)));
    const auto columns = std::max (1, song.getTotalNoteColumns());
    needs.noteColumns = (std::uint64_t) columns;
    if (columns > maxFileNoteColumns)
        refuse (subject + " " + counted ((std::uint64_t) columns, "note column", "note columns")
                + beyondTheFile (file, counted ((std::uint64_t) maxFileNoteColumns)));
    needs.instruments = song.instruments.size();
    if (song.instruments.size() > (std::size_t) maxFileInstruments)
        refuse (subject + " " + counted (song.instruments.size(), "instrument", "instruments")
                + beyondTheFile (file, counted ((std::uint64_t) maxFileInstruments)));
    for (const auto& instrument : song.instruments)
        for (const auto& sample : instrument.samples)
            needs.longestSample = std::max (needs.longestSample, audioValues (sample));
    if (const auto overlong = findOverlongSample (song.instruments))
        refuse ("Sample " + juce::String ((int) overlong->second) + " of instrument " + juce::String ((int) overlong->first + 1)
                + " holds " + counted (audioValues (song.instruments[overlong->first].samples[overlong->second]), "value", "values")
                + beyondTheFile (file, counted (maxDecodedSampleFloats)));

    for (std::size_t i = 0; i < song.instruments.size(); ++i)
        for (std::size_t s = 0; s < song.instruments[i].samples.size(); ++s)
            if (const auto& sample = song.instruments[i].samples[s]; ! keepsItsRate (sample))
            {
                ++needs.unkeptRates;
                refuse (unkeptRate (sample, s, " of instrument " + juce::String ((int) i + 1), file));
            }

    // The records the reader books as it reads the song, the tracks and the patterns.
    std::uint64_t patternStructure = 2 * song.sequence.size() * loadcost::sequenceEntry;
    for (const auto& pattern : song.patterns)
        patternStructure += loadcost::patternDescription + loadcost::pattern
                          + pattern.bookmarks.size() * (loadcost::bookmark + sizeof (std::int64_t))
                          + 2 * loadcost::text (nameBytes (pattern.name))
                          + (std::uint64_t) std::max (1, pattern.getNumRows()) * loadcost::patternRow (columns);
    if (song.patterns.empty())
        patternStructure += 64 * loadcost::patternRow (columns);

    std::uint64_t trackStructure = 0;
    for (const auto& track : song.tracks)
        trackStructure += loadcost::track + loadcost::text (nameBytes (track.name));

    std::uint64_t instrumentStructure = 0, audio = 0, entries = 3 + song.patterns.size() + song.instruments.size();
    AudioWrittenOnce written;   // across the song's instruments, as the song's writer shares
    for (const auto& instrument : song.instruments)
    {
        const auto instrumentNeed = instrumentNeeds (instrument, written);
        instrumentStructure += instrumentNeed.structure;
        audio += instrumentNeed.audio;
        entries += instrumentNeed.audioEntries;
    }

    needs.entries = entries;
    if (entries > maxZipEntries)
        refuse (subject + " " + counted (song.patterns.size(), "pattern", "patterns") + " and "
                + counted (entries - 3 - song.patterns.size(), "instrument and sample", "instruments and samples")
                + beyondTheFile (file, counted (maxZipEntries) + " entries"));

    const auto structure = entries * 64 + patternStructure + trackStructure + instrumentStructure;
    needs.audio = audio;
    needs.structureLimit = limits.structureLimit();
    needs.limit = limits.limit();

    // Far from the limits a bound of the documents settles it; near them, the documents themselves.
    const auto songBound = songDocumentBoundOf (song), tracksBound = tracksDocumentBoundOf (song);
    std::uint64_t documentBound = manifestBound + songBound + tracksBound;
    auto largestBound = std::max (songBound, tracksBound);
    for (const auto& instrument : song.instruments)
    {
        const auto bound = instrumentDocumentBound (instrument);
        documentBound += bound;
        largestBound = std::max (largestBound, bound);
    }
    needs.largestDocument = largestBound;
    needs.structure = structure + documentBound;
    if (largestBound <= (std::uint64_t) maxJsonEntryBytes && needs.structureFits() && needs.audioFits())
        return needs;

    const auto documents = songDocuments (song, kept);
    needs.largestDocument = documents.largestBytes;
    needs.structure = structure + documents.cost;
    if (documents.tooLarge.isNotEmpty())
        refuse (subject + " " + documents.tooLarge + " of " + megabytes (documents.tooLargeBytes)
                + beyondTheFile (file, megabytes (maxJsonEntryBytes) + " a document"));
    if (! needs.structureFits())
        refuse (subject + " " + layoutOf (song, patternStructure, instrumentStructure)
                + beyondTheFile (file, toOpen (limits.structureLimit())));
    else if (! needs.audioFits())
        refuse (subject + " " + megabytes (audio) + " of sample audio" + beyondTheFile (file, toOpen (limits.limit())));
    return needs;
}

namespace
{
/** The least the reader books for a document's records besides its text: what the parser makes
    for its objects, arrays, strings and members, none of which depends on the values written. */
std::uint64_t recordsOf (const juce::String& text)
{
    return jsonParseCost (text) - (std::uint64_t) text.getNumBytesAsUTF8();
}

/** What the writer's documents ask of the reader at the least, for an instrument and for each
    sample and key region in it, measured once on the writer's own documents of empty ones. */
struct LeastDocuments
{
    std::uint64_t instrument = 0, sample = 0, region = 0;

    LeastDocuments()
    {
        core::Instrument empty;
        const auto none = recordsOf (toJsonText (instrumentToJson (empty)));
        empty.samples.emplace_back();
        empty.regions.emplace_back();
        const auto one = recordsOf (toJsonText (instrumentToJson (empty)));
        empty.regions.emplace_back();
        const auto twoRegions = recordsOf (toJsonText (instrumentToJson (empty)));
        instrument = none;
        region = twoRegions - one;
        sample = one - none - region;
    }
};
} // namespace

juce::String whySongFileCannotHoldAtLeast (const SongCounts& counts, const juce::String& subject, LoadBudget limits)
{
    const juce::String file ("a song file");
    if (counts.instruments > (std::uint64_t) maxFileInstruments)
        return subject + " " + counted (counts.instruments, "instrument", "instruments")
             + beyondTheFile (file, counted ((std::uint64_t) maxFileInstruments));

    const auto entries = 3 + counts.patterns + counts.instruments;
    if (entries > maxZipEntries)
        return subject + " " + counted (counts.patterns, "pattern", "patterns") + " and "
             + counted (counts.instruments, "instrument", "instruments") + beyondTheFile (file, counted (maxZipEntries) + " entries");

    static const LeastDocuments least;
    const auto columns = (int) std::clamp<std::uint64_t> (counts.noteColumns, 1, (std::uint64_t) maxFileNoteColumns);
    const auto structure = entries * 64 + counts.patterns * (loadcost::patternDescription + loadcost::pattern)
                         + std::max (counts.rows, counts.patterns) * loadcost::patternRow (columns)
                         + counts.instruments * (loadcost::instrument + least.instrument)
                         + counts.samples * (loadcost::sample + least.sample)
                         + counts.regions * (loadcost::region + least.region);
    if (structure <= limits.structureLimit())
        return {};
    return subject + " " + counted (counts.instruments, "instrument", "instruments") + ", "
         + counted (counts.regions, "key region", "key regions") + " and "
         + counted (counts.moduleSamples, "sample", "samples") + beyondTheFile (file, toOpen (limits.structureLimit()));
}

juce::String whySongFileCannotHold (const core::Song& song, const juce::String& subject, LoadBudget limits)
{
    return measureSongFile (song, subject, limits).why;
}

bool SongFileNeeds::noMoreThan (const SongFileNeeds& before) const noexcept
{
    // Only what passes its limit is held to what it was.
    const auto held = [] (std::uint64_t now, std::uint64_t was, std::uint64_t most) { return now <= most || now <= was; };
    return held (longestPattern, before.longestPattern, (std::uint64_t) core::maxPatternRows)
        && held (tracks, before.tracks, (std::uint64_t) maxFileTracks)
        && held (noteColumns, before.noteColumns, (std::uint64_t) maxFileNoteColumns)
        && held (instruments, before.instruments, (std::uint64_t) maxFileInstruments)
        && held (longestSample, before.longestSample, maxDecodedSampleFloats)
        && held (entries, before.entries, maxZipEntries)
        && held (unkeptRates, before.unkeptRates, 0)
        && held (largestDocument, before.largestDocument, (std::uint64_t) maxJsonEntryBytes)
        && held (structure, before.structure, structureLimit)
        && (audioFits() || structure + audio <= before.structure + before.audio);
}

//==============================================================================
juce::String whyInstrumentFileCannotHold (const core::Instrument& instrument, const juce::String& subject, LoadBudget limits)
{
    const juce::String file ("an instrument file");

    for (std::size_t s = 0; s < instrument.samples.size(); ++s)
        if (const auto values = audioValues (instrument.samples[s]); values > maxDecodedSampleFloats)
            return "Sample " + juce::String ((int) s) + " holds " + counted (values, "value", "values")
                 + beyondTheFile (file, counted (maxDecodedSampleFloats));

    for (std::size_t s = 0; s < instrument.samples.size(); ++s)
        if (! keepsItsRate (instrument.samples[s]))
            return unkeptRate (instrument.samples[s], s, {}, file);

    AudioWrittenOnce written;
    const auto needs = instrumentNeeds (instrument, written);
    if (2 + needs.audioEntries > maxZipEntries)
        return subject + " " + counted (needs.samples, "sample", "samples") + beyondTheFile (file, counted (maxZipEntries) + " entries");

    // One instrument's documents are small next to its audio: they are always written to be measured.
    const auto manifest = toJsonText (instrumentManifestToJson());
    const auto document = toJsonText (instrumentToJson (instrument, sharedAudioRefs (instrument)));   // as the writer names shared audio
    if (const auto bytes = (std::uint64_t) document.getNumBytesAsUTF8(); bytes > (std::uint64_t) maxJsonEntryBytes)
        return subject + " a document of " + megabytes (bytes) + beyondTheFile (file, megabytes (maxJsonEntryBytes) + " a document");

    const auto structure = (2 + needs.audioEntries) * 64 + jsonParseCost (manifest) + jsonParseCost (document) + needs.structure;
    if (structure > limits.structureLimit())
        return subject + " " + counted (needs.samples, "sample", "samples") + beyondTheFile (file, toOpen (limits.structureLimit()));
    if (needs.audio > limits.limit() - std::min (limits.limit(), structure))
        return subject + " " + megabytes (needs.audio) + " of sample audio" + beyondTheFile (file, toOpen (limits.limit()));
    return {};
}

} // namespace formats
