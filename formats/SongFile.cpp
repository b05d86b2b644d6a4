/*
 * Stores a core::Song as a zip archive of JSON documents, binary pattern blocks and WAV entries,
 * and rebuilds a song from one. A save runs through writeGuarded into buildSongArchive, which
 * fills a ZipWriter that the caller then writes to a file or to memory. A load runs through
 * readGuarded into readSongArchive, which reads manifest, song document, tracks, patterns and
 * instruments in that order, as the tracks' columns size the patterns. One LoadBudget is shared by
 * the whole load and is asked before the file's counts turn into memory, while MissingEntries
 * gathers absences that do not stop it.
 */
#include "formats/SongFile.h"

#include "formats/InstrumentDocument.h"
#include "formats/JsonFields.h"
#include "formats/LoadBudget.h"
#include "formats/LoadWatch.h"
#include "formats/NameText.h"
#include "formats/SampleWavInput.h"
#include "formats/SongLimits.h"
#include "formats/ZipEntries.h"

#include <algorithm>
#include <map>
#include <string>

namespace formats
{

namespace
{
    // The song's layout limits (model/Song.h); a file beyond them is cut back to them.
    using core::maxSongNoteColumns;
    constexpr int maxTracks = core::maxSongTracks;
    // Also the highest number the loader looks up, as instrument entries count from 1.
    constexpr int maxInstruments = core::maxSongInstruments;

    juce::String toText (const std::string& s) { return nameText (s); }

    // Puts the value together byte by byte, so the stored order is little-endian on every machine
    // and p needs no alignment: 40 01 00 00 (hex) gives 0x140, which is 320. The caller makes sure
    // that four bytes are there.
    std::uint32_t readUint32 (const juce::uint8* p)
    {
        // Each byte is widened to unsigned before its shift; as a plain int, a top byte of 128 or
        // more would be shifted into the sign bit.
        return (std::uint32_t) p[0] | ((std::uint32_t) p[1] << 8) | ((std::uint32_t) p[2] << 16) | ((std::uint32_t) p[3] << 24);
    }

    // Counterpart of readUint32, lowest byte first: 320 is stored as 40 01 00 00 (hex).
    void writeUint32 (juce::uint8* p, std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            p[i] = (juce::uint8) (v >> (8 * i));
    }

    // The archive counts instruments from 1 and song.instruments from 0, so callers pass index +
    // 1. The document adds .json to this name; a sample's audio adds a slash, its index and .wav.
    juce::String instrumentEntryBase (int number) { return "instruments/" + padEntryNumber (number); }

    // Builds a track from one element of tracks.json, with a default for each absent key.
    // columnsLeft is what the song's column limit still allows and must be at least 1, or the
    // clamp of note_columns would have its upper bound below its lower one.
    core::Track trackFromJson (const juce::var& v, int columnsLeft)
    {
        core::Track t;
        t.name = getStringProperty (v, "name", "Track").toStdString();
        // The document holds the colour as an unsigned number, so it is read in 64 bits and cut to
        // 32 before it turns signed again: 4294967295 gives -1.
        t.color = (std::int32_t) (std::uint32_t) getInt64Property (v, "color", 0);
        t.muted = getBoolProperty (v, "muted", false);
        t.soloed = getBoolProperty (v, "soloed", false);
        t.defaultVolume = clampTo<std::uint8_t> (getInt64Property (v, "default_volume", 127), 0, 255);
        t.pan = (float) juce::jlimit (0.0, 1.0, getDoubleProperty (v, "pan", 0.5));
        t.foldState = clampTo<std::uint8_t> (getInt64Property (v, "fold_state", 0), 0, 2);
        // The song's remaining columns bound this as well as the limit per track: with 2 left, a
        // track asking for 5 gets no more than 2.
        t.noteColumns = clampTo<std::uint8_t> (getInt64Property (v, "note_columns", 1), 1,
                                               std::min (core::Song::maxNoteColumns, columnsLeft));
        // Must follow note_columns, whose clamped value is both the default and the upper bound
        // here; a track cut back to 2 columns then shows 2 at most.
        t.visibleColumns = clampTo<std::uint8_t> (getInt64Property (v, "visible_columns", t.noteColumns), 1, t.noteColumns);
        return t;
    }

    /** What the song document says of one pattern, kept until the tracks are known. */
    struct PatternInfo
    {
        // Kept in 64 bits because the document may state any number. readSongArchive refuses one
        // above core::maxPatternRows before narrowing it to int, and turns zero or less into one
        // row.
        std::int64_t numLines = 64;
        // -1 stands for no stated length. Anything outside 1 to the pattern's row count makes the
        // pattern play all its rows.
        std::int64_t playLength = -1;
        juce::String name;
        std::vector<std::int64_t> bookmarks;
        // The pattern's own JSON value, held for its bookmark_names, which applyBookmarks can only
        // match once the rows are known.
        juce::var element;
    };
    // Descriptions are booked as a count times this figure, so a new field that outgrows it stops
    // the build instead of leaving memory unbooked.
    static_assert (sizeof (PatternInfo) <= loadcost::patternDescription, "the load budget books the whole description");

    // Adds the bookmarked rows with empty labels first, then fills in labels for rows already
    // present; a label alone makes no bookmark. The pattern must have its final rows and play
    // length by now, as they decide which rows are kept.
    void applyBookmarks (core::Pattern& pattern, const PatternInfo& info)
    {
        // Rows past the play length take no bookmark: with 64 rows and a play length of 48, row 47
        // is kept and row 48 dropped.
        const int limit = pattern.playLength >= 1 ? pattern.playLength : pattern.getNumRows();
        for (auto row : info.bookmarks)
            if (row >= 0 && row < limit)
                pattern.bookmarks.emplace ((std::int32_t) row, std::string());

        if (auto* names = info.element["bookmark_names"].getDynamicObject())
        {
            for (const auto& member : names->getProperties())
            {
                // JSON keys are text, so the row number is parsed back here. It stays 64 bits wide
                // until the range check, since narrowing first would turn 4294967296 into row 0.
                const auto row = member.name.toString().getLargeIntValue();
                if (row < 0 || row >= limit)
                    continue;
                auto found = pattern.bookmarks.find ((std::int32_t) row);
                if (found != pattern.bookmarks.end())
                    found->second = member.value.toString().toStdString();
            }
        }
    }

    /** The failure of a read: `error` is set and the song is dropped. */
    std::unique_ptr<core::Song> fail (juce::String& error, const juce::String& message)
    {
        error = message;
        return nullptr;
    }
}

//==============================================================================
juce::String padEntryNumber (int number)
{
    // Pads to four digits and cuts nothing: 7 gives 0007, 12345 stays as it is. Writer and reader
    // both build entry names with it, so another width would leave the entries of existing files
    // unfound.
    return juce::String (number).paddedLeft ('0', 4);
}

// For a song in which no sample names audio kept by another instrument; it states format version
// 4.
juce::var manifestToJson (const core::Song& song)
{
    return manifestToJson (song, false);
}

// States both the format written and the lowest reader that may open it; readSongArchive compares
// only the latter with songReaderVersion. The flag has to match the instrument documents of the
// same archive, which is why forEachDocument takes it from the AudioEntries that also gives their
// references.
juce::var manifestToJson (const core::Song& song, bool audioSharedAcrossInstruments)
{
    // One track with two note columns is enough to raise the minimum reader from 1 to 4. Audio
    // shared across instruments makes it 5 whatever the columns.
    const bool multiColumn = std::any_of (song.tracks.begin(), song.tracks.end(),
                                          [] (const core::Track& t) { return t.noteColumns > 1; });
    // A reader that does not know of audio kept with another instrument would open such samples
    // silent: it is told to refuse the file instead.
    const int minimumReader = audioSharedAcrossInstruments ? 5 : (multiColumn ? 4 : 1);
    auto obj = makeJsonObject();
    setKey (obj, "magic", "QUOR");
    setKey (obj, "format", "quor");
    setKey (obj, "format_version", audioSharedAcrossInstruments ? 5 : 4);
    setKey (obj, "minimum_reader_version", minimumReader);
    setKey (obj, "creator", "QuorStation 0.3.1");
    // Taken at the time of the call, so two saves of an unchanged song may differ in their
    // manifest.
    setKey (obj, "created_iso8601", juce::Time::getCurrentTime().toISO8601 (true));
    return obj;
}

// Describes the song without its cells, which go into the pattern blocks. Sequence entries are
// pattern indexes, and the reader pairs each description with its block by its place in the array.
juce::var songToJson (const core::Song& song)
{
    auto obj = makeJsonObject();
    setKey (obj, "name", toText (song.name));

    auto transport = makeJsonObject();
    setKey (transport, "bpm", song.bpm);
    setKey (transport, "lpb", (int) song.lpb);
    setKey (transport, "ticks_per_row", (int) song.ticksPerRow);
    setKey (transport, "module_gain", (double) song.moduleGain);
    setKey (transport, "module_style", (int) song.moduleStyle);
    setKey (transport, "compat_profile", (int) song.compatProfile);
    setKey (transport, "amiga_resampling", (int) song.amigaResampling);
    // Only modules that played this way carry the keys.
    if (song.amigaFrequencies)
        setKey (transport, "amiga_frequencies", true);
    // Leaving out a false flag loses nothing, as the reader takes an absent one for false.
    if (song.amigaLimits)
        setKey (transport, "amiga_limits", true);
    if (song.sharedPortaMemory)
        setKey (transport, "shared_porta_memory", true);
    // The key keeps the name it had when these finer steps were taken for FastTracker 2's own.
    if (song.modPlugFinetunes)
        setKey (transport, "fasttracker_finetunes", true);
    setKey (obj, "transport", transport);

    juce::Array<juce::var> sequence;
    for (auto entry : song.sequence)
        sequence.add ((int) entry);
    setKey (obj, "sequence", sequence);
    setKey (obj, "seqLoopStart", (int) song.seqLoopStart);
    setKey (obj, "seqLoopEnd", (int) song.seqLoopEnd);

    juce::Array<juce::var> patterns;
    for (size_t i = 0; i < song.patterns.size(); ++i)
    {
        const auto& p = song.patterns[i];
        auto po = makeJsonObject();
        // The reader goes by the place in the array and does not look at this key.
        setKey (po, "id", (int) i);
        setKey (po, "num_lines", p.getNumRows());
        // A play length below 1 stands for the whole pattern and is written as the row count: 64
        // rows with a play length of 0 are saved as 64.
        setKey (po, "play_length", p.playLength >= 1 ? (int) p.playLength : p.getNumRows());

        if (! p.name.empty())
            setKey (po, "name", toText (p.name));

        if (! p.bookmarks.empty())
        {
            // Rows and labels go into separate keys: bookmarks lists each marked row,
            // bookmark_names maps a row, as text, to its label when it has one. applyBookmarks
            // joins them again.
            juce::Array<juce::var> rows;
            auto names = makeJsonObject();
            bool anyName = false;

            for (const auto& [row, label] : p.bookmarks)
            {
                rows.add ((int) row);
                if (! label.empty())
                {
                    setKey (names, juce::String (row), toText (label));
                    anyName = true;
                }
            }

            setKey (po, "bookmarks", rows);
            if (anyName)
                setKey (po, "bookmark_names", names);
        }

        patterns.add (po);
    }
    setKey (obj, "patterns", patterns);
    return obj;
}

// Writes the fields as they stand; trackFromJson brings the numbers into range on the way back.
// The order matters, since the reader keeps tracks from the front until its limits are reached.
juce::var tracksToJson (const core::Song& song)
{
    juce::Array<juce::var> tracks;
    for (const auto& t : song.tracks)
    {
        auto to = makeJsonObject();
        setKey (to, "name", toText (t.name));
        // Goes through unsigned first, so a colour of -1 is written as 4294967295 and not as a
        // negative number.
        setKey (to, "color", (juce::int64) (std::uint32_t) t.color);
        setKey (to, "muted", t.muted);
        setKey (to, "soloed", t.soloed);
        setKey (to, "default_volume", (int) t.defaultVolume);
        setKey (to, "pan", (double) t.pan);
        setKey (to, "fold_state", (int) t.foldState);
        setKey (to, "note_columns", (int) t.noteColumns);
        setKey (to, "visible_columns", (int) t.visibleColumns);
        tracks.add (to);
    }

    auto obj = makeJsonObject();
    setKey (obj, "tracks", tracks);
    return obj;
}

// Lays the pattern out as a 12-byte header followed by its cells, row after row. The header has
// the rows at byte 0, the columns at byte 4 and the cell size at byte 8. A pattern of 64 rows and
// 8 columns takes 12 + 64 * 8 * 7 = 3596 bytes.
juce::MemoryBlock encodePatternBlock (const core::Pattern& pattern)
{
    const auto rows = (size_t) pattern.getNumRows();
    const auto columns = (size_t) pattern.getNumColumns();

    // The loop below writes through a bare pointer, so this size has to count every cell. The zero
    // fill leaves header bytes 9 to 11 at 0.
    juce::MemoryBlock block (12 + rows * columns * 7, true);
    auto* out = static_cast<juce::uint8*> (block.getData());
    writeUint32 (out, (std::uint32_t) rows);
    writeUint32 (out + 4, (std::uint32_t) columns);
    // Storing the cell size lets decodePatternBlock step over longer cells and fill up shorter
    // ones.
    out[8] = 7;

    auto* cell = out + 12;
    for (const auto& row : pattern.rows)
    {
        // Runs to the pattern's column count and not to the row's own size, so that each row takes
        // the same number of bytes; the reader finds cells by counting alone.
        for (size_t col = 0; col < columns; ++col)
        {
            // A row narrower than the first (never in a well-formed song) writes empty cells.
            const auto n = col < row.size() ? row[col] : core::NoteColumn {};
            // This byte order is part of the format: decodePatternBlock fills a NoteColumn in the
            // same order.
            const juce::uint8 bytes[7] = { n.note, n.instrument, n.volume, n.effect, n.param, n.effect2, n.param2 };
            memcpy (cell, bytes, 7);
            cell += 7;
        }
    }
    return block;
}

// Checks the header against the bytes in hand before it touches the pattern, so a false return
// leaves the pattern as it was. On success the pattern has the block's rows and at most maxColumns
// columns. Bytes after the last cell are ignored.
bool decodePatternBlock (const juce::MemoryBlock& bytes, core::Pattern& pattern, int maxColumns)
{
    const auto size = (std::uint64_t) bytes.getSize();
    // The check further down subtracts 12 from this unsigned size, which would wrap to a huge
    // number for a shorter block.
    if (size < 12)
        return false;

    const auto* data = static_cast<const juce::uint8*> (bytes.getData());
    const std::uint64_t rows = readUint32 (data);
    const std::uint64_t columns = readUint32 (data + 4);
    const std::uint64_t cellSize = data[8];

    // Bounding the rows first keeps the product within 64 bits: 2^12 * 2^32 * 2^8.
    if (cellSize == 0 || rows > (std::uint64_t) core::maxPatternRows || size - 12 < rows * columns * cellSize)
        return false;

    // A negative maxColumns counts as 0. With 12 columns in the block and 8 allowed, 8 are kept
    // and the last 4 of each row are passed over.
    const auto kept = (int) std::min<std::uint64_t> (columns, (std::uint64_t) std::max (0, maxColumns));
    pattern.resize ((int) rows, kept);

    const auto copy = (size_t) std::min<std::uint64_t> (cellSize, 7);
    const auto* cell = data + 12;
    for (std::uint64_t r = 0; r < rows; ++r)
    {
        auto& row = pattern.rows[(size_t) r];
        // The cell pointer advances in the loop header so that it moves past skipped columns too;
        // otherwise the next row would start at the wrong byte.
        for (std::uint64_t c = 0; c < columns; ++c, cell += cellSize)
        {
            if (c >= (std::uint64_t) kept)
                continue;

            // Starts as an empty cell for the bytes a short cell lacks: with a cell size of 5 the
            // copy sets note to param, and both bytes of the second effect stay 0. Of a cell
            // longer than 7 bytes the first 7 are taken.
            juce::uint8 b[7] = { core::NoteColumn::emptyNote, 0, core::NoteColumn::noVolume, 0, 0, 0, 0 };
            memcpy (b, cell, copy);
            row[(size_t) c] = { b[0], b[1], b[2], b[3], b[4], b[5], b[6] };
        }
    }
    return true;
}

//==============================================================================
namespace
{
/** Which entry holds each sample's audio, instrument by instrument: the first sample of the song
    that holds the same audio keeps it, the others name its entry. */
struct AudioEntries
{
    // refs[i][s] belongs to sample s of instrument i. Its instrument is 0 for audio kept in the
    // same instrument, otherwise the keeper's number counted from 1; its index is the keeper's
    // sample index.
    std::vector<std::vector<SampleAudioRef>> refs;
    // Raises the manifest's versions, so it has to be final before the first document is written.
    bool acrossInstruments = false;

    // Goes through the samples in song order, so a keeper comes before the samples that name it.
    // If sample 2 of the first instrument and sample 0 of the fourth hold the same audio, the
    // first keeps it as index 2, instrument 0, and the other gets index 2, instrument 1.
    explicit AudioEntries (const core::Song& song)
    {
        // Keyed by buffer address, so a sample is compared only with keepers on the same buffer.
        // Each key holds a list because sharesAudio may still tell two samples on one buffer
        // apart, and then each keeps its own entry.
        std::map<const void*, std::vector<std::pair<size_t, size_t>>> keepers;
        refs.resize (song.instruments.size());
        for (size_t i = 0; i < song.instruments.size(); ++i)
        {
            const auto& samples = song.instruments[i].samples;
            for (size_t s = 0; s < samples.size(); ++s)
            {
                // A sample names itself until a keeper is found; one without audio stays that way.
                SampleAudioRef ref { (int) s, 0 };
                if (const auto audio = samples[s].frames.shared(); audio != nullptr && ! audio->empty())
                {
                    auto& sameBuffer = keepers[audio.get()];
                    const auto keeper = std::find_if (sameBuffer.begin(), sameBuffer.end(), [&] (const auto& k)
                    {
                        return sharesAudio (song.instruments[k.first].samples[k.second], samples[s]);
                    });
                    if (keeper == sameBuffer.end())
                        sameBuffer.emplace_back (i, s);
                    else
                        ref = { (int) keeper->second, keeper->first == i ? 0 : (int) keeper->first + 1 };
                }
                acrossInstruments = acrossInstruments || ref.instrument > 0;
                refs[i].push_back (ref);
            }
        }
    }

    // Both parts have to match, as an index equal to the sample's own may still point into another
    // instrument.
    bool keepsOwn (size_t instrument, size_t sample) const
    {
        const auto& ref = refs[instrument][sample];
        return ref.instrument == 0 && ref.index == (int) sample;
    }
};

/** The documents as the writer writes them, in file order. */
void forEachDocument (const core::Song& song, const AudioEntries& audio, const SongDocumentUse& use,
                      const SongDocumentWanted& wanted = nullptr)
{
    // -1 tells the receiver that a document belongs to no instrument. Instrument documents pass
    // their index from 0, although their entry names count from 1.
    use ("manifest.json", toJsonText (manifestToJson (song, audio.acrossInstruments)), -1);
    use ("song.json", toJsonText (songToJson (song)), -1);
    use ("tracks.json", toJsonText (tracksToJson (song)), -1);
    // wanted is asked before an instrument is turned into JSON, so one that is declined costs no
    // text. The three documents above are passed on without asking.
    for (size_t i = 0; i < song.instruments.size(); ++i)
        if (wanted == nullptr || wanted ((int) i, audio.refs[i]))
            use (instrumentEntryBase ((int) i + 1) + ".json", toJsonText (instrumentToJson (song.instruments[i], audio.refs[i])), (int) i);
}

/** The share of a save's audio written so far, told to the load watch of the thread that writes. */
struct WriteProgress
{
    // Bytes of WAV. The total grows while the archive is put together, the done count while the
    // streams are read.
    std::int64_t total = 0, done = 0;
    // Looked up when the object is made, so it has to be made on the thread whose watch should
    // hear of the write. Null when that thread has none.
    LoadWatch* watch = currentLoadWatch();

    void add (int bytes)
    {
        done += bytes;
        // A song without audio leaves the total at 0 and reports nothing, which also avoids
        // dividing by zero. 300 of 1200 bytes report 0.25.
        if (watch != nullptr && total > 0)
            watch->setProgress ((float) juce::jlimit (0.0, 1.0, (double) done / (double) total));
    }
};

// Adds the documents, with each instrument's audio streams right after its document, and then the
// pattern blocks. After a false return the zip may be partly filled; both callers then drop it
// unwritten.
bool buildSongArchive (const core::Song& song, ZipWriter& zip, const std::shared_ptr<WriteProgress>& progress,
                       juce::String& error)
{
    // A file its own reader would refuse would lose the whole song.
    if (const auto refusal = whySongFileCannotHold (song); refusal.isNotEmpty())
    {
        error = refusal;
        return false;
    }

    // Audio that samples share in memory is written once, and read back shared.
    const AudioEntries audio (song);
    // The callback cannot stop forEachDocument, so a failed sample sets this flag: later
    // instruments add no audio, and the check after the loop makes the whole build fail.
    bool encoded = true;
    forEachDocument (song, audio, [&] (const juce::String& entry, const juce::String& text, int instrumentIndex)
    {
        addTextEntry (zip, entry, text);
        if (instrumentIndex < 0 || ! encoded)
            return;

        const auto i = (size_t) instrumentIndex;
        const int number = instrumentIndex + 1;
        const auto& instrument = song.instruments[i];

        // The audio is made as the archive is written, a block at a time.
        for (size_t s = 0; s < instrument.samples.size(); ++s)
        {
            const auto& sample = instrument.samples[s];
            // Skips samples that name another's entry and samples without one full frame. For the
            // latter SampleWavInput::of would return null, and an empty sample would then fail the
            // save.
            if (! audio.keepsOwn (i, s) || sample.channels <= 0 || sample.frames.size() < (size_t) sample.channels)
                continue;

            // Empty samples are gone by now, so null means audio too long for a plain WAV, a rate
            // it cannot state, or no writer from the framework.
            auto input = SampleWavInput::of (sample, 24);
            if (input == nullptr)
            {
                error = "Failed to encode sample " + juce::String ((int) s) + " of instrument " + juce::String (number);
                encoded = false;
                return;
            }
            // The stream works out its length from its header and frame count, so the total is
            // complete before any audio is made.
            progress->total += input->getTotalLength();
            // Holds the progress by shared pointer, as the streams call it after buildSongArchive
            // has returned.
            input->onRead = [progress] (int bytes) { progress->add (bytes); };
            // Stored, not deflated: deflate saves little on recorded sound (an eighth at best) at
            // most of a big song's write, and a quit must have the song whole on disk within
            // seconds. The reader takes either.
            addStreamEntry (zip, instrumentEntryBase (number) + "/" + juce::String ((int) s) + ".wav", std::move (input), 0);
        }
    });
    if (! encoded)
        return false;

    // Pattern entries count from 0, unlike instruments, and the number is the pattern's place in
    // song.json.
    for (size_t p = 0; p < song.patterns.size(); ++p)
        addMemoryEntry (zip, "patterns/" + padEntryNumber ((int) p) + ".bin", encodePatternBlock (song.patterns[p]));

    return true;
}

/** Runs one write of the song, turning memory exhaustion into the writer's own failure. */
template <typename Write>
bool writeGuarded (juce::String& error, Write&& write)
{
    // A false from write goes straight out with the error it set; the message below is only for a
    // caught exception. Containers throw length_error when asked for more than they can ever hold,
    // so it counts as lack of memory too. Other exceptions pass through.
    try
    {
        return write();
    }
    catch (const std::bad_alloc&) {}
    catch (const std::length_error&) {}

    error = "Not enough memory to save this song.";
    return false;
}

// Declared ahead because readGuarded calls it and its definition follows further down.
std::unique_ptr<core::Song> readSongArchive (juce::ZipFile& zip, juce::String& error, LoadBudget& budget, MissingEntries& missing);
} // namespace

// Gives the same texts a save would write, without pattern blocks or audio. It does not ask
// whether a song file can hold the song, as buildSongArchive does.
void forEachSongDocument (const core::Song& song, const SongDocumentUse& use, const SongDocumentWanted& wanted)
{
    forEachDocument (song, AudioEntries (song), use, wanted);
}

// The order around && matters: the destination is not touched until the archive has been put
// together, so a refused song leaves the file there as it was. Sample audio is encoded during the
// second step.
bool saveSongFile (const core::Song& song, const juce::File& destination, juce::String& error)
{
    return writeGuarded (error, [&]
    {
        ZipWriter zip;
        return buildSongArchive (song, zip, std::make_shared<WriteProgress>(), error) && writeArchiveInPlace (zip, destination, error);
    });
}

// The block is emptied first and again after a failure, so the caller is left with neither earlier
// contents nor part of an archive.
bool writeSongToMemory (const core::Song& song, juce::MemoryBlock& bytes, juce::String& error)
{
    bytes.reset();
    const bool written = writeGuarded (error, [&]
    {
        ZipWriter zip;
        return buildSongArchive (song, zip, std::make_shared<WriteProgress>(), error) && writeArchiveToMemory (zip, bytes, error);
    });
    if (! written)
        bytes.reset();
    return written;
}

namespace
{
const juce::String notAValidSong ("Not a valid .quor file (zip is empty or unreadable).");

/** Runs one read of a song archive, turning memory exhaustion into the reader's own failure, and
    names what a song that opened was missing in `whatWasMissing` when given: the one place the
    file, a host's state chunk and QuorStation's session read a song through. `openZip` gives the
    archive, or null with `error` set. */
template <typename OpenZip>
std::unique_ptr<core::Song> readGuarded (OpenZip&& openZip, juce::String& error, LoadBudget& budget, juce::String* whatWasMissing)
{
    MissingEntries missing;
    std::unique_ptr<core::Song> song;
    // openZip runs inside the try as well, so running out of memory while opening the archive is
    // reported like any other read.
    try
    {
        auto zip = openZip();
        song = zip != nullptr ? readSongArchive (*zip, error, budget, missing) : nullptr;
    }
    catch (const std::bad_alloc&) { song = fail (error, "Not enough memory to read this song."); }
    catch (const std::length_error&) { song = fail (error, "Not enough memory to read this song."); }

    // A failed read clears the text, so that a caller reusing the string does not show what an
    // earlier song was missing.
    if (whatWasMissing != nullptr)
        *whatWasMissing = song != nullptr ? missing.describe ("The song opened") : juce::String();
    return song;
}
} // namespace

// Each call starts a new budget, so one load takes nothing from what the next may use.
std::unique_ptr<core::Song> loadSongFile (const juce::File& file, juce::String& error, juce::String* whatWasMissing)
{
    LoadBudget budget;
    return readGuarded ([&file, &error] { return openArchiveFile (file, "a song file", error); }, error, budget, whatWasMissing);
}

// For a song read on its own; the overload below draws on a budget the caller already has.
std::unique_ptr<core::Song> readSongFromMemory (const void* data, size_t numBytes, juce::String& error, juce::String* whatWasMissing)
{
    LoadBudget budget;
    return readSongFromMemory (data, numBytes, error, budget, whatWasMissing);
}

std::unique_ptr<core::Song> readSongFromMemory (const void* data, size_t numBytes, juce::String& error, LoadBudget& budget,
                                                juce::String* whatWasMissing)
{
    // The early return for empty data does not pass through readGuarded, which otherwise sets this
    // text.
    if (whatWasMissing != nullptr)
        whatWasMissing->clear();
    if (data == nullptr || numBytes == 0)
        return fail (error, notAValidSong);

    return readGuarded ([data, numBytes, &error]
    {
        juce::String damage;
        // The false makes the stream read the caller's bytes in place, so data must stay valid
        // until the read is over.
        auto zip = openCheckedArchive (std::make_unique<juce::MemoryInputStream> (data, numBytes, false), damage);
        if (zip == nullptr)
            error = damage.isEmpty() ? notAValidSong : "The song is damaged: " + damage + ".";
        return zip;
    }, error, budget, whatWasMissing);
}

namespace
{
// Keeps missing apart from the failures because its meaning depends on the document: it is fatal
// for manifest.json and song.json, gives default settings for tracks.json, and ends the list of
// instruments.
enum class Document { parsed, missing, tooLarge, damaged, overBudget };

/** Reads and parses one JSON entry, booking what the parser will allocate first. */
Document readDocument (const ZipEntryIndex& entries, const juce::String& name, LoadBudget& budget, juce::var& value)
{
    juce::String text;
    switch (readZipEntryText (entries, name, text))
    {
        case EntryRead::missing:  return Document::missing;
        case EntryRead::tooLarge: return Document::tooLarge;
        case EntryRead::damaged:  return Document::damaged;
        case EntryRead::found:    break;
    }

    // The cost is worked out from the text alone, since a short text can parse into a much larger
    // tree of values.
    if (! budget.takeStructure (1, jsonParseCost (text)))
        return Document::overBudget;

    // parsed says only that the parser ran, not that it found an object; readSongArchive checks
    // that itself for song.json.
    value = parseJsonText (text);
    return Document::parsed;
}

/** The rows a block says it holds, read before the block is decoded; 0 for a block too short. */
std::uint64_t blockRows (const juce::MemoryBlock& block)
{
    // The number is only what the block claims, and decodePatternBlock still has to accept it. 0
    // is below any booked count, so a short block books nothing more.
    return block.getSize() >= 12 ? readUint32 (static_cast<const juce::uint8*> (block.getData())) : 0;
}

/** The instrument documents the archive holds after number `missing`, by their numbers. The
    names are whatever bytes the archive holds, so they are looked at as bytes. */
std::vector<int> instrumentsAfter (const ZipEntryIndex& entries, int missing)
{
    const std::string prefix ("instruments/"), suffix (".json");
    std::vector<int> numbers;
    for (const auto& name : entries.namesStartingWith ("instruments/"))
    {
        const std::string raw (name.toRawUTF8());
        // The length test comes first: it leaves at least one character between prefix and suffix,
        // without which the unsigned subtractions here and below could wrap.
        if (raw.size() <= prefix.size() + suffix.size() || raw.compare (raw.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        // For instruments/0012.json this is 0012. A sample's entry such as instruments/0012/0.wav
        // has already failed the suffix test.
        const auto digits = raw.substr (prefix.size(), raw.size() - prefix.size() - suffix.size());
        if (digits.size() > 4 || digits.find_first_not_of ("0123456789") != std::string::npos)
            continue;
        // Between one and four digits get here, so stoi can neither throw nor overflow.
        const auto number = std::stoi (digits);
        // Padding the number again turns away names the loader would not look up:
        // instruments/12.json holds 12, but instrument 12 is read from 0012.
        if (number > missing && number <= maxInstruments && padEntryNumber (number).toStdString() == digits)
            numbers.push_back (number);
    }
    return numbers;
}

/** What a missing instrument document leaves: the instruments after it are not read. */
void noteMissingInstrument (const ZipEntryIndex& entries, int number, MissingEntries& missing)
{
    // With nothing after the gap this is just the end of the list, and nothing is noted. If 0003
    // is absent while 0004 and 0005 exist, the note is filed under 0003.json and counts 2
    // instruments.
    const auto after = instrumentsAfter (entries, number);
    if (after.size() == 1)
        missing.add (instrumentEntryBase (number) + ".json", "instrument " + juce::String (after.front()) + " after it was not read");
    else if (! after.empty())
        missing.add (instrumentEntryBase (number) + ".json", "the " + juce::String ((int) after.size()) + " instruments after it were not read");
}

// Each null return sets error and drops what was built so far; an absence the song can do without
// goes into missing instead. The order is fixed by need: tracks give the column count, the columns
// size the patterns, and the patterns decide which sequence entries are valid.
std::unique_ptr<core::Song> readSongArchive (juce::ZipFile& zip, juce::String& error, LoadBudget& budget, MissingEntries& missing)
{
    if (zip.getNumEntries() <= 0)
        return fail (error, notAValidSong);

    const auto overBudget = [&error, &budget] { return fail (error, budget.refusal ("The song")); };
    const auto tooLargeToRead = [&error] (const juce::String& name) { return fail (error, name + " is too large to read."); };
    const auto damaged = [&error] (const juce::String& name)
    {
        return fail (error, name + " is damaged: its data ends before the size the file states for it.");
    };

    // The entry count comes from the file, so it is booked before the index is built over the
    // entries.
    if (! budget.takeStructure ((std::uint64_t) zip.getNumEntries(), 64))
        return overBudget();
    const ZipEntryIndex entries (zip);

    juce::var manifest;
    switch (readDocument (entries, "manifest.json", budget, manifest))
    {
        case Document::missing:    return fail (error, juce::String::fromUTF8 ("Missing manifest.json \xe2\x80\x94 not a .quor file."));
        case Document::tooLarge:   return tooLargeToRead ("manifest.json");
        case Document::damaged:    return damaged ("manifest.json");
        case Document::overBudget: return overBudget();
        case Document::parsed:     break;
    }

    // A manifest that states no minimum counts as 0 and is accepted. format_version plays no part
    // in the decision.
    const auto minimumReader = getInt64Property (manifest, "minimum_reader_version", 0);
    if (minimumReader > songReaderVersion)
        return fail (error, "This file requires a newer reader (min v" + juce::String (minimumReader)
                                + "; this build supports v" + juce::String (songReaderVersion) + ").");

    // Without its song document a file would open as an empty song, which a save would then
    // write over the user's work.
    juce::var songValue;
    switch (readDocument (entries, "song.json", budget, songValue))
    {
        case Document::missing:    return fail (error, "Missing song.json");
        case Document::tooLarge:   return tooLargeToRead ("song.json");
        case Document::damaged:    return damaged ("song.json");
        case Document::overBudget: return overBudget();
        case Document::parsed:     break;
    }

    // An array or a bare number would leave the fields below at their defaults, which again means
    // an empty song.
    if (songValue.getDynamicObject() == nullptr)
        return fail (error, "song.json is damaged: it holds no JSON object.");

    auto song = std::make_unique<core::Song>();

    song->name = getStringProperty (songValue, "name", "Untitled").toStdString();
    // Without a transport the song keeps the values it was constructed with; with one, each absent
    // key takes the default given here.
    if (hasKey (songValue, "transport"))
    {
        const auto transport = songValue["transport"];
        song->bpm = getDoubleProperty (transport, "bpm", 120.0);
        song->lpb = getIntProperty (transport, "lpb", 4);
        song->ticksPerRow = getIntProperty (transport, "ticks_per_row", 0);
        song->moduleGain = (float) juce::jlimit (0.0, 1.0, getDoubleProperty (transport, "module_gain", 1.0));
        // Enum fields are clamped before the cast, so a number past the last accepted one becomes
        // that one: a module_style of 7 is read as 1.
        song->moduleStyle = (core::ModuleStyle) clampTo<std::uint8_t> (getInt64Property (transport, "module_style", 0), 0, 1);
        song->compatProfile = (core::CompatProfile) clampTo<std::uint8_t> (getInt64Property (transport, "compat_profile", 0), 0, 4);
        song->amigaResampling = (core::AmigaResampling) clampTo<std::uint8_t> (getInt64Property (transport, "amiga_resampling", 0), 0, 2);
        song->amigaFrequencies = getBoolProperty (transport, "amiga_frequencies", false);
        song->amigaLimits = getBoolProperty (transport, "amiga_limits", false);
        song->sharedPortaMemory = getBoolProperty (transport, "shared_porta_memory", false);
        song->modPlugFinetunes = getBoolProperty (transport, "fasttracker_finetunes", false);
    }

    // Held aside until the patterns exist, as only then can its entries be checked.
    std::vector<std::int32_t> sequence;
    if (auto* elements = getArrayProperty (songValue, "sequence"))
    {
        // Read once into the list and once into the song.
        if (! budget.takeStructure (2 * (std::uint64_t) elements->size(), loadcost::sequenceEntry))
            return overBudget();
        sequence.reserve ((size_t) elements->size());
        for (const auto& e : *elements)
            sequence.push_back (varToInt (e));
    }

    song->seqLoopStart = getIntProperty (songValue, "seqLoopStart", -1);
    song->seqLoopEnd = getIntProperty (songValue, "seqLoopEnd", -1);

    std::vector<PatternInfo> infos;
    if (auto* patterns = getArrayProperty (songValue, "patterns"))
    {
        // Books each description together with the pattern it will lead to, before the list is
        // reserved.
        if (! budget.takeStructure ((std::uint64_t) patterns->size(), loadcost::patternDescription + loadcost::pattern))
            return overBudget();

        infos.reserve ((size_t) patterns->size());
        for (const auto& element : *patterns)
        {
            PatternInfo info;
            info.numLines = getInt64Property (element, "num_lines", 64);
            info.playLength = getInt64Property (element, "play_length", -1);
            info.name = getStringProperty (element, "name", {});
            if (auto* rows = getArrayProperty (element, "bookmarks"))
            {
                // The added size is the row held in info.bookmarks, which exists alongside the
                // bookmark later made from it.
                if (! budget.takeStructure ((std::uint64_t) rows->size(), loadcost::bookmark + sizeof (std::int64_t)))
                    return overBudget();
                info.bookmarks.reserve ((size_t) rows->size());
                for (const auto& r : *rows)
                    info.bookmarks.push_back (varToInt64 (r));
            }
            // Booked twice because the name is held here and copied into the pattern.
            if (! budget.takeStructure (1, 2 * loadcost::text ((std::uint64_t) info.name.getNumBytesAsUTF8())))
                return overBudget();
            info.element = element;
            infos.push_back (std::move (info));
        }
    }

    juce::var tracksValue;
    switch (readDocument (entries, "tracks.json", budget, tracksValue))
    {
        case Document::tooLarge:   return tooLargeToRead ("tracks.json");
        case Document::damaged:    return damaged ("tracks.json");
        case Document::overBudget: return overBudget();
        case Document::missing:    missing.add ("tracks.json", "the song has one track of default settings"); break;
        case Document::parsed:     break;
    }

    // The value is still empty when tracks.json is missing, so no array is found and the default
    // track below is used.
    if (auto* tracks = getArrayProperty (tracksValue, "tracks"))
    {
        for (const auto& element : *tracks)
        {
            // Worked out again for each track from those already kept. Once no column is left the
            // remaining tracks are dropped, which also keeps trackFromJson's condition of at least
            // 1.
            const int columnsLeft = maxSongNoteColumns - song->getTotalNoteColumns();
            if ((int) song->tracks.size() >= maxTracks || columnsLeft < 1)
                break;
            auto track = trackFromJson (element, columnsLeft);
            if (! budget.takeStructure (1, loadcost::track + loadcost::text (track.name.size())))
                return overBudget();
            song->tracks.push_back (std::move (track));
        }
    }

    if (song->tracks.empty())
    {
        // Also reached when the array is there but empty. Without a track there would be no
        // columns to size the patterns by.
        core::Track first;
        first.name = "Track 1";
        song->tracks.push_back (first);
    }

    // Fixed from here on: each pattern ends up exactly this wide, whatever its block holds.
    const int columns = song->getTotalNoteColumns();
    const auto rowCost = loadcost::patternRow (columns);

    // Every pattern has at least one row; all of them are booked before the first is made, so a
    // small file asking for millions of rows is refused at once.
    std::uint64_t rowsAsked = 0;
    for (size_t d = 0; d < infos.size(); ++d)
    {
        if (infos[d].numLines > core::maxPatternRows)
            return fail (error, "Pattern " + juce::String ((int) d) + " is corrupt.");
        // A count of zero or less is booked as the one row the pattern ends up with: descriptions
        // of 64, 0 and -5 rows book 66.
        rowsAsked += (std::uint64_t) std::max<std::int64_t> (1, infos[d].numLines);
    }
    if (! budget.takeStructure (rowsAsked, rowCost))
        return overBudget();

    song->patterns.resize (infos.size());

    for (size_t d = 0; d < infos.size(); ++d)
    {
        if (loadCancelled())
            return fail (error, loadCancelledMessage);

        const auto& info = infos[d];
        auto& pattern = song->patterns[d];
        const auto corrupt = "Pattern " + juce::String ((int) d) + " is corrupt.";

        // The document's row count wins over the block's. decodePatternBlock resizes to the rows
        // of the block, and the resize after it returns to this count, or to 1: a block of 128
        // rows under a num_lines of 64 leaves 64.
        const int numLines = (int) std::max<std::int64_t> (0, info.numLines);
        pattern.resize (numLines, columns);
        pattern.name = info.name.toStdString();

        juce::MemoryBlock block;
        const auto blockName = "patterns/" + padEntryNumber ((int) d) + ".bin";
        const auto found = readZipEntry (entries, blockName, block, maxPatternEntryBytes);
        if (found == EntryRead::tooLarge || found == EntryRead::damaged)
            return fail (error, corrupt);
        if (found == EntryRead::missing)
            missing.add (blockName, "pattern " + juce::String ((int) d) + " is empty");

        if (found == EntryRead::found)
        {
            // A block may hold more rows than the document said; those are booked as well.
            const auto booked = (std::uint64_t) std::max (1, numLines);
            // The block's rows exist during decoding even when the document keeps fewer, so 128
            // rows against 64 book 64 more. A count above core::maxPatternRows is not booked, as
            // decodePatternBlock refuses it before it allocates.
            const auto rows = blockRows (block);
            if (rows > booked && rows <= (std::uint64_t) core::maxPatternRows && ! budget.takeStructure (rows - booked, rowCost))
                return overBudget();

            if (! decodePatternBlock (block, pattern, columns))
                return fail (error, corrupt);
        }

        // A pattern always has a row to play and exactly the tracks' columns.
        pattern.resize (std::max (1, numLines), columns);

        const int rows = pattern.getNumRows();
        // In a pattern of 64 rows, a stated 48 stays 48, while 0 or 100 gives 64. This has to be
        // set before applyBookmarks, which uses it as its limit.
        pattern.playLength = (info.playLength >= 1 && info.playLength <= rows) ? (int) info.playLength : rows;
        applyBookmarks (pattern, info);
    }

    if (song->patterns.empty())
    {
        // The rows booked earlier were those of described patterns, and there were none.
        if (! budget.takeStructure (64, rowCost))
            return overBudget();
        song->patterns.emplace_back (64, columns);
    }

    // Entries naming no pattern would stall playback; the sequence keeps at least one slot.
    song->sequence.reserve (sequence.size());
    // With patterns 0 and 1, a sequence of 0, 5, 1 becomes 0, 1.
    for (auto entry : sequence)
        if (song->isValidPattern (entry))
            song->sequence.push_back (entry);
    // Index 0 is valid by now, as the step above left at least one pattern.
    if (song->sequence.empty())
        song->sequence.push_back (0);

    // Audio that samples of different instruments name once is decoded once and shared.
    DecodedEntries decodedAudio;
    // Numbers run from 1 without gaps: the first missing document ends the list, and the finished
    // song is returned from inside the switch. The return after the loop is reached only when all
    // maxInstruments documents were read.
    for (int number = 1; number <= maxInstruments; ++number)
    {
        if (loadCancelled())
            return fail (error, loadCancelledMessage);

        const auto name = instrumentEntryBase (number) + ".json";
        juce::var document;
        switch (readDocument (entries, name, budget, document))
        {
            case Document::missing:    noteMissingInstrument (entries, number, missing); return song;
            case Document::tooLarge:   return tooLargeToRead (name);
            case Document::damaged:    return damaged (name);
            case Document::overBudget: return overBudget();
            case Document::parsed:     break;
        }

        // An owner of 0 means the instrument being read, as in the references the writer makes:
        // owner 2 with index 0 opens instruments/0002/0.wav. The lookup refers to entries, so it
        // must not outlive them.
        const SongAudioLookup findAudio = [&entries, number] (int owner, int index) -> std::unique_ptr<juce::InputStream>
        {
            return openZipEntry (entries, instrumentEntryBase (owner > 0 ? owner : number) + "/" + juce::String (index) + ".wav");
        };

        core::Instrument instrument;
        SampleFailure failure;
        std::vector<AbsentAudio> absent;
        if (! instrumentFromJson (document, findAudio, number, decodedAudio, instrument, failure, budget, &absent))
            return failure.overBudget ? overBudget()
                                      : fail (error, "Could not decode sample for instrument " + juce::String (number)
                                                         + (failure.cause.isNotEmpty() ? ": " + failure.cause : juce::String()));
        // The entry named is the one that should hold the audio, perhaps under another instrument,
        // while the text names the instrument whose sample went without.
        for (const auto& sample : absent)
            missing.add (instrumentEntryBase (sample.instrument > 0 ? sample.instrument : number) + "/" + juce::String (sample.sampleIndex) + ".wav",
                         sample.describe() + " of instrument " + juce::String (number) + " has no audio");

        // Document n lands at index n - 1, the reverse of the writer's numbering.
        song->instruments.push_back (std::move (instrument));
    }

    return song;
}

} // namespace

} // namespace formats
