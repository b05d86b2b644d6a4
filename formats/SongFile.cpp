#include "formats/SongFile.h"

#include "formats/InstrumentDocument.h"
#include "formats/JsonFields.h"
#include "formats/ZipEntries.h"

#include <algorithm>

namespace formats
{

namespace
{
    // The editor's limits on the track layout; a file beyond them is cut back to them.
    constexpr int maxTracks = 64;
    constexpr int maxSongNoteColumns = 128;

    // All patterns together: far beyond any real song, far below what would exhaust memory.
    constexpr std::int64_t maxTotalPatternCells = (std::int64_t) 1 << 27;

    constexpr int maxInstruments = 9999;

    juce::String toText (const std::string& s) { return juce::String::fromUTF8 (s.c_str()); }

    std::uint32_t readUint32 (const juce::uint8* p)
    {
        return (std::uint32_t) p[0] | ((std::uint32_t) p[1] << 8) | ((std::uint32_t) p[2] << 16) | ((std::uint32_t) p[3] << 24);
    }

    void writeUint32 (juce::uint8* p, std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            p[i] = (juce::uint8) (v >> (8 * i));
    }

    juce::String instrumentEntryBase (int number) { return "instruments/" + padEntryNumber (number); }

    core::Track trackFromJson (const juce::var& v, int columnsLeft)
    {
        core::Track t;
        t.name = getStringProperty (v, "name", "Track").toStdString();
        t.color = (std::int32_t) (std::uint32_t) getInt64Property (v, "color", 0);
        t.muted = getBoolProperty (v, "muted", false);
        t.soloed = getBoolProperty (v, "soloed", false);
        t.defaultVolume = clampTo<std::uint8_t> (getInt64Property (v, "default_volume", 127), 0, 255);
        t.pan = (float) juce::jlimit (0.0, 1.0, getDoubleProperty (v, "pan", 0.5));
        t.foldState = clampTo<std::uint8_t> (getInt64Property (v, "fold_state", 0), 0, 2);
        t.noteColumns = clampTo<std::uint8_t> (getInt64Property (v, "note_columns", 1), 1,
                                               std::min (core::Song::maxNoteColumns, columnsLeft));
        t.visibleColumns = clampTo<std::uint8_t> (getInt64Property (v, "visible_columns", t.noteColumns), 1, t.noteColumns);
        return t;
    }

    /** What the song document says of one pattern, kept until the tracks are known. */
    struct PatternInfo
    {
        std::int64_t numLines = 64;
        std::int64_t playLength = -1;
        juce::String name;
        std::vector<std::int64_t> bookmarks;
        juce::var element;
    };

    void applyBookmarks (core::Pattern& pattern, const PatternInfo& info)
    {
        const int limit = pattern.playLength >= 1 ? pattern.playLength : pattern.getNumRows();
        for (auto row : info.bookmarks)
            if (row >= 0 && row < limit)
                pattern.bookmarks.emplace ((std::int32_t) row, std::string());

        if (auto* names = info.element["bookmark_names"].getDynamicObject())
        {
            for (const auto& member : names->getProperties())
            {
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
    return juce::String (number).paddedLeft ('0', 4);
}

juce::var manifestToJson (const core::Song& song)
{
    const bool multiColumn = std::any_of (song.tracks.begin(), song.tracks.end(),
                                          [] (const core::Track& t) { return t.noteColumns > 1; });
    auto obj = makeJsonObject();
    setKey (obj, "magic", "QUOR");
    setKey (obj, "format", "quor");
    setKey (obj, "format_version", 4);
    setKey (obj, "minimum_reader_version", multiColumn ? 4 : 1);
    setKey (obj, "creator", "QuorStation 0.3.1");
    setKey (obj, "created_iso8601", juce::Time::getCurrentTime().toISO8601 (true));
    return obj;
}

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
        setKey (po, "id", (int) i);
        setKey (po, "num_lines", p.getNumRows());
        setKey (po, "play_length", p.playLength >= 1 ? (int) p.playLength : p.getNumRows());

        if (! p.name.empty())
            setKey (po, "name", toText (p.name));

        if (! p.bookmarks.empty())
        {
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

juce::var tracksToJson (const core::Song& song)
{
    juce::Array<juce::var> tracks;
    for (const auto& t : song.tracks)
    {
        auto to = makeJsonObject();
        setKey (to, "name", toText (t.name));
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

juce::MemoryBlock encodePatternBlock (const core::Pattern& pattern)
{
    const auto rows = (size_t) pattern.getNumRows();
    const auto columns = (size_t) pattern.getNumColumns();

    juce::MemoryBlock block (12 + rows * columns * 7, true);
    auto* out = static_cast<juce::uint8*> (block.getData());
    writeUint32 (out, (std::uint32_t) rows);
    writeUint32 (out + 4, (std::uint32_t) columns);
    out[8] = 7;

    auto* cell = out + 12;
    for (const auto& row : pattern.rows)
    {
        for (size_t col = 0; col < columns; ++col)
        {
            // A row narrower than the first (never in a well-formed song) writes empty cells.
            const auto n = col < row.size() ? row[col] : core::NoteColumn {};
            const juce::uint8 bytes[7] = { n.note, n.instrument, n.volume, n.effect, n.param, n.effect2, n.param2 };
            memcpy (cell, bytes, 7);
            cell += 7;
        }
    }
    return block;
}

bool decodePatternBlock (const juce::MemoryBlock& bytes, core::Pattern& pattern, int maxColumns)
{
    const auto size = (std::uint64_t) bytes.getSize();
    if (size < 12)
        return false;

    const auto* data = static_cast<const juce::uint8*> (bytes.getData());
    const std::uint64_t rows = readUint32 (data);
    const std::uint64_t columns = readUint32 (data + 4);
    const std::uint64_t cellSize = data[8];

    // Bounding the rows first keeps the product within 64 bits: 2^12 * 2^32 * 2^8.
    if (cellSize == 0 || rows > (std::uint64_t) core::maxPatternRows || size - 12 < rows * columns * cellSize)
        return false;

    const auto kept = (int) std::min<std::uint64_t> (columns, (std::uint64_t) std::max (0, maxColumns));
    pattern.resize ((int) rows, kept);

    const auto copy = (size_t) std::min<std::uint64_t> (cellSize, 7);
    const auto* cell = data + 12;
    for (std::uint64_t r = 0; r < rows; ++r)
    {
        auto& row = pattern.rows[(size_t) r];
        for (std::uint64_t c = 0; c < columns; ++c, cell += cellSize)
        {
            if (c >= (std::uint64_t) kept)
                continue;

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
bool buildSongArchive (const core::Song& song, juce::ZipFile::Builder& zip, juce::String& error)
{
    // The reader refuses such a pattern, so a file holding one would lose the whole song.
    for (size_t p = 0; p < song.patterns.size(); ++p)
    {
        if (song.patterns[p].getNumRows() > core::maxPatternRows)
        {
            error = "Pattern " + juce::String ((int) p) + " has more than " + juce::String (core::maxPatternRows) + " rows.";
            return false;
        }
    }

    addTextEntry (zip, "manifest.json", toJsonText (manifestToJson (song)));
    addTextEntry (zip, "song.json", toJsonText (songToJson (song)));
    addTextEntry (zip, "tracks.json", toJsonText (tracksToJson (song)));

    for (size_t i = 0; i < song.instruments.size(); ++i)
    {
        const int number = (int) i + 1;
        const auto& instrument = song.instruments[i];
        addTextEntry (zip, instrumentEntryBase (number) + ".json", toJsonText (instrumentToJson (instrument)));

        std::vector<SampleAudioEntry> audio;
        SampleFailure failure;
        if (! encodeInstrumentSamples (instrument, 24, audio, failure))
        {
            error = "Failed to encode sample " + juce::String (failure.sampleIndex) + " of instrument " + juce::String (number);
            return false;
        }

        for (const auto& entry : audio)
            addMemoryEntry (zip, instrumentEntryBase (number) + "/" + entry.fileName, entry.wavBytes);
    }

    for (size_t p = 0; p < song.patterns.size(); ++p)
        addMemoryEntry (zip, "patterns/" + padEntryNumber ((int) p) + ".bin", encodePatternBlock (song.patterns[p]));

    return true;
}

std::unique_ptr<core::Song> readSongArchive (juce::ZipFile& zip, juce::String& error);
} // namespace

bool saveSongFile (const core::Song& song, const juce::File& destination, juce::String& error)
{
    juce::ZipFile::Builder zip;
    return buildSongArchive (song, zip, error) && writeArchiveInPlace (zip, destination, error);
}

bool writeSongToMemory (const core::Song& song, juce::MemoryBlock& bytes, juce::String& error)
{
    bytes.reset();
    juce::ZipFile::Builder zip;
    if (! buildSongArchive (song, zip, error))
        return false;

    juce::MemoryOutputStream out (bytes, false);
    if (! zip.writeToStream (out, nullptr))
    {
        error = "Failed to write the song archive";
        return false;
    }
    return true;
}

std::unique_ptr<core::Song> loadSongFile (const juce::File& file, juce::String& error)
{
    if (! file.existsAsFile())
        return fail (error, "File does not exist: " + file.getFullPathName());

    juce::ZipFile zip (file);
    return readSongArchive (zip, error);
}

std::unique_ptr<core::Song> readSongFromMemory (const void* data, size_t numBytes, juce::String& error)
{
    if (data == nullptr || numBytes == 0)
        return fail (error, "Not a valid .quor file (zip is empty or unreadable).");

    juce::MemoryInputStream in (data, numBytes, false);
    juce::ZipFile zip (in);
    return readSongArchive (zip, error);
}

namespace
{
std::unique_ptr<core::Song> readSongArchive (juce::ZipFile& zip, juce::String& error)
{
    if (zip.getNumEntries() <= 0)
        return fail (error, "Not a valid .quor file (zip is empty or unreadable).");

    juce::String text;
    if (! readZipEntryText (zip, "manifest.json", text))
        return fail (error, juce::String::fromUTF8 ("Missing manifest.json \xe2\x80\x94 not a .quor file."));

    const auto manifest = parseJsonText (text);
    const auto minimumReader = getInt64Property (manifest, "minimum_reader_version", 0);
    if (minimumReader > songReaderVersion)
        return fail (error, "This file requires a newer reader (min v" + juce::String (minimumReader)
                                + "; this build supports v" + juce::String (songReaderVersion) + ").");

    if (! readZipEntryText (zip, "song.json", text))
        return fail (error, "Missing song.json");

    const auto songValue = parseJsonText (text);
    auto song = std::make_unique<core::Song>();

    song->name = getStringProperty (songValue, "name", "Untitled").toStdString();
    if (hasKey (songValue, "transport"))
    {
        const auto transport = songValue["transport"];
        song->bpm = getDoubleProperty (transport, "bpm", 120.0);
        song->lpb = getIntProperty (transport, "lpb", 4);
        song->ticksPerRow = getIntProperty (transport, "ticks_per_row", 0);
        song->moduleGain = (float) juce::jlimit (0.0, 1.0, getDoubleProperty (transport, "module_gain", 1.0));
        song->moduleStyle = (core::ModuleStyle) clampTo<std::uint8_t> (getInt64Property (transport, "module_style", 0), 0, 1);
        song->compatProfile = (core::CompatProfile) clampTo<std::uint8_t> (getInt64Property (transport, "compat_profile", 0), 0, 4);
        song->amigaResampling = (core::AmigaResampling) clampTo<std::uint8_t> (getInt64Property (transport, "amiga_resampling", 0), 0, 2);
    }

    std::vector<std::int32_t> sequence;
    if (auto* entries = getArrayProperty (songValue, "sequence"))
        for (const auto& e : *entries)
            sequence.push_back (varToInt (e));

    song->seqLoopStart = getIntProperty (songValue, "seqLoopStart", -1);
    song->seqLoopEnd = getIntProperty (songValue, "seqLoopEnd", -1);

    std::vector<PatternInfo> infos;
    if (auto* patterns = getArrayProperty (songValue, "patterns"))
    {
        for (const auto& element : *patterns)
        {
            PatternInfo info;
            info.numLines = getInt64Property (element, "num_lines", 64);
            info.playLength = getInt64Property (element, "play_length", -1);
            info.name = getStringProperty (element, "name", {});
            if (auto* rows = getArrayProperty (element, "bookmarks"))
                for (const auto& r : *rows)
                    info.bookmarks.push_back (varToInt64 (r));
            info.element = element;
            infos.push_back (std::move (info));
        }
    }

    if (readZipEntryText (zip, "tracks.json", text))
    {
        const auto tracksValue = parseJsonText (text);
        if (auto* tracks = getArrayProperty (tracksValue, "tracks"))
        {
            for (const auto& element : *tracks)
            {
                const int columnsLeft = maxSongNoteColumns - song->getTotalNoteColumns();
                if ((int) song->tracks.size() >= maxTracks || columnsLeft < 1)
                    break;
                song->tracks.push_back (trackFromJson (element, columnsLeft));
            }
        }
    }

    if (song->tracks.empty())
    {
        core::Track first;
        first.name = "Track 1";
        song->tracks.push_back (first);
    }

    const int columns = song->getTotalNoteColumns();
    std::int64_t cellsLeft = maxTotalPatternCells;
    song->patterns.resize (infos.size());

    for (size_t d = 0; d < infos.size(); ++d)
    {
        const auto& info = infos[d];
        auto& pattern = song->patterns[d];
        const auto corrupt = "Pattern " + juce::String ((int) d) + " is corrupt.";

        if (info.numLines > core::maxPatternRows)
            return fail (error, corrupt);

        const int numLines = (int) std::max<std::int64_t> (0, info.numLines);
        pattern.resize (numLines, columns);
        pattern.name = info.name.toStdString();

        juce::MemoryBlock block;
        const auto found = readZipEntry (zip, "patterns/" + padEntryNumber ((int) d) + ".bin", block, maxPatternEntryBytes);
        if (found == EntryRead::tooLarge || (found == EntryRead::found && ! decodePatternBlock (block, pattern, columns)))
            return fail (error, corrupt);

        // A pattern always has a row to play and exactly the tracks' columns.
        pattern.resize (std::max (1, numLines), columns);

        cellsLeft -= (std::int64_t) pattern.getNumRows() * columns;
        if (cellsLeft < 0)
            return fail (error, corrupt);

        const int rows = pattern.getNumRows();
        pattern.playLength = (info.playLength >= 1 && info.playLength <= rows) ? (int) info.playLength : rows;
        applyBookmarks (pattern, info);
    }

    if (song->patterns.empty())
        song->patterns.emplace_back (64, columns);

    // Entries naming no pattern would stall playback; the sequence keeps at least one slot.
    for (auto entry : sequence)
        if (song->isValidPattern (entry))
            song->sequence.push_back (entry);
    if (song->sequence.empty())
        song->sequence.push_back (0);

    for (int number = 1; number <= maxInstruments; ++number)
    {
        if (! readZipEntryText (zip, instrumentEntryBase (number) + ".json", text))
            break;

        SampleAudioLookup findAudio = [&zip, number] (int index, juce::MemoryBlock& bytes)
        {
            return readZipEntry (zip, instrumentEntryBase (number) + "/" + juce::String (index) + ".wav", bytes, maxSampleEntryBytes);
        };

        core::Instrument instrument;
        SampleFailure failure;
        if (! instrumentFromJson (parseJsonText (text), findAudio, instrument, failure))
            return fail (error, "Could not decode sample for instrument " + juce::String (number));

        song->instruments.push_back (std::move (instrument));
    }

    return song;
}

} // namespace

} // namespace formats
