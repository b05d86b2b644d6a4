// The song document: plain records held by value (song, tracks, patterns of 7-byte cells,
// instruments, samples, key regions, envelopes). The processor owns one Song; the message
// thread edits it through commands and the structural operations declared here.
#pragma once

#include "model/KeymapLayout.h"
#include "model/SampleFrames.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace core
{

/** The most rows a pattern may hold. The song file's reader refuses longer patterns and its
    writer never writes one, so every operation that lengthens a pattern stops here. */
constexpr int maxPatternRows = 4096;

/** The most a song's layout holds: tracks, note columns across them and instruments. The song
    file's writer and reader, the rule of what a song may hold (formats/SongLimits.h) and the
    pattern editor read them here, so that none of them holds a song the others would cut. */
constexpr int maxSongTracks = 64;
constexpr int maxSongNoteColumns = 128;
constexpr int maxSongInstruments = 9999;

enum class ModuleStyle : std::uint8_t { Quor = 0, Authentic = 1 };
enum class AmigaResampling : std::uint8_t { Off = 0, A500 = 1, A1200 = 2 };
enum class CompatProfile : std::uint8_t { Native = 0, Xm = 1, Mod = 2, S3m = 3, It = 4 };
enum class RootSource : std::uint8_t { None = 0, Metadata = 1, Detected = 3, User = 4 };
enum class TempoSource : std::uint8_t { None = 0, Metadata = 1, FileName = 2, LengthEstimate = 3 };
/** What a new note on a channel does to the note that channel was playing (IT instruments carry
    one): Cut releases it over the usual declick, the others leave it sounding apart from the
    channel, untouched, keyed off, or keyed off to fade out. */
enum class NewNoteAction : std::uint8_t { Cut = 0, Continue = 1, NoteOff = 2, NoteFade = 3 };

/** One cell: one note column in one row. */
struct NoteColumn
{
    static constexpr std::uint8_t emptyNote = 255;
    static constexpr std::uint8_t keyOff = 254;
    static constexpr std::uint8_t noVolume = 255;

    std::uint8_t note = emptyNote;
    std::uint8_t instrument = 0;
    std::uint8_t volume = noVolume;
    std::uint8_t effect = 0;
    std::uint8_t param = 0;
    std::uint8_t effect2 = 0;
    std::uint8_t param2 = 0;

    bool isEmpty() const noexcept
    {
        return note == emptyNote && instrument == 0 && volume == noVolume
            && effect == 0 && param == 0 && effect2 == 0 && param2 == 0;
    }

    bool operator== (const NoteColumn& o) const noexcept
    {
        return note == o.note && instrument == o.instrument && volume == o.volume && effect == o.effect
            && param == o.param && effect2 == o.effect2 && param2 == o.param2;
    }
    bool operator!= (const NoteColumn& o) const noexcept { return ! (*this == o); }
};

static_assert (sizeof (NoteColumn) == 7, "a cell is seven bytes");

struct Track
{
    std::string name;
    std::uint8_t defaultVolume = 127;
    bool muted = false;
    bool soloed = false;
    std::int32_t color = 0;
    float pan = 0.5f;
    std::uint8_t foldState = 0;
    std::uint8_t noteColumns = 1;
    std::uint8_t visibleColumns = 1;

    bool operator== (const Track&) const = default;
};

using PatternRow = std::vector<NoteColumn>;

/** Names one pattern for as long as it lives, wherever it stands in the song: numbers shift when
    a pattern before it goes, its identity does not. A copy keeps it (undo brings back the very
    pattern it took away); a new or duplicated pattern gets one no other pattern of this run of the
    program has. Identities live in memory only: a song read from a file gets new ones. */
struct PatternId
{
    std::uint64_t value = 0;   // 0 names no pattern

    bool isValid() const noexcept { return value != 0; }
    bool operator== (const PatternId&) const = default;

    /** An identity never handed out before; safe from any thread (importers run in the background). */
    static PatternId next() noexcept;
};

struct Pattern
{
    PatternId id = PatternId::next();
    std::string name;
    std::int32_t playLength = 0;
    std::map<std::int32_t, std::string> bookmarks;
    std::vector<PatternRow> rows;

    Pattern() = default;
    Pattern (int numRows, int numColumns);

    /** The rows that play: playLength when it is positive, else the number of rows. */
    int getPlayLength() const noexcept;
    int getNumRows() const noexcept { return (int) rows.size(); }

    /** Grows the rows to numRows (held within 0..maxPatternRows) and sets every row to
        numColumns cells; the play length becomes numRows. */
    void resize (int numRows, int numColumns);
    int getNumColumns() const noexcept;
    NoteColumn& getCell (int row, int column) { return rows[(size_t) row][(size_t) column]; }
    const NoteColumn& getCell (int row, int column) const { return rows[(size_t) row][(size_t) column]; }
    void insertColumn (int index);
    void removeColumn (int index);
    bool hasContentOnOddRows() const;
    void halveRows();
    /** False, changing nothing, when twice the length would pass maxPatternRows. */
    bool canDoubleRows() const noexcept { return getPlayLength() <= maxPatternRows / 2; }
    bool doubleRows();

    /** Same content; the identity is not compared, so a pattern read back from a file equals
        the one written. */
    bool operator== (const Pattern& o) const
    {
        return name == o.name && playLength == o.playLength && bookmarks == o.bookmarks && rows == o.rows;
    }
};

struct KeyRegion
{
    std::int32_t sampleIndex = 0;
    std::uint8_t lowNote = 0;
    std::uint8_t highNote = 127;

    bool operator== (const KeyRegion&) const = default;
};

/** The most points an envelope holds. XM and XI instruments bring at most 12 and IT envelopes at
    most 25; nothing in the program adds more. A voice keeps room for this many, so starting a note
    on the audio thread never grows its envelope storage. */
constexpr int maxEnvelopePoints = 32;

struct EnvelopePoint
{
    std::int32_t tick = 0;
    float value = 0.0f;

    bool operator== (const EnvelopePoint&) const = default;
};

struct Envelope
{
    std::vector<EnvelopePoint> points;
    bool enabled = false;
    bool sustainEnabled = false;
    bool loopEnabled = false;
    std::uint8_t sustainPoint = 0;
    std::uint8_t loopStart = 0;
    std::uint8_t loopEnd = 0;

    bool operator== (const Envelope&) const = default;
};

struct AutoVibrato
{
    std::uint8_t type = 0;
    std::uint8_t sweep = 0;
    std::uint8_t depth = 0;
    std::uint8_t rate = 0;

    bool operator== (const AutoVibrato&) const = default;
};

/** The lowest and the highest rate a sample keeps, in Hz: what the song and instrument files
    write and read back. Their WAV entries say the rate as a whole number, which no reader takes
    below 1, and beside it the bytes a second, which for two channels of the instrument file's
    32-bit values is the rate × 8 in a signed 32-bit field: (2^31 - 1) / 8 rounded down. Every
    importer, sound file reader and the setter below hold a rate here, so that no sample holds one
    its file could not carry. */
constexpr double lowestSampleRate = 1.0;
constexpr double highestSampleRate = 268435455.0;

/** Whether a sample at this rate is written and read back by its file (false for not a number). */
constexpr bool isKeptSampleRate (double rate) noexcept
{
    return rate >= lowestSampleRate && rate <= highestSampleRate;
}

/** A rate held within what a sample keeps; `otherwise` for one that is no rate at all (not above
    0, or not a number). */
constexpr double heldSampleRate (double rate, double otherwise) noexcept
{
    if (! (rate > 0.0))
        return otherwise;
    return rate < lowestSampleRate ? lowestSampleRate : rate > highestSampleRate ? highestSampleRate : rate;
}

struct Sample
{
    std::string name;
    SampleFrames frames;                // interleaved by channel; shared with the snapshots
    std::int32_t channels = 1;
    double sampleRate = 44100.0;
    std::uint8_t loopType = 0;
    std::uint32_t loopStart = 0;
    std::uint32_t loopEnd = 0;
    std::uint8_t rootNote = 60;
    float fineTuning = 0.0f;
    float tuneSemitones = 0.0f;
    bool keyTracking = true;
    RootSource rootSource = RootSource::None;
    float rootConfidence = 0.0f;
    float detectedBpm = 0.0f;
    TempoSource bpmSource = TempoSource::None;
    float bpmConfidence = 0.0f;
    float defaultPan = 0.5f;
    bool defaultPanSet = false;
    float defaultVolume = 1.0f;
    bool moduleSample = false;
    std::int32_t colourSeed = -1;
    /** The depth of the sound file the sample was read from: bits per value (8 to 32) and whether
        they were floating point. 0 for a sample made or edited here, whose audio no file's depth
        describes any more. */
    std::uint8_t fileBitDepth = 0;
    bool fileFloat = false;

    /** Sets the rate held within what a sample keeps (heldSampleRate); one that is no rate at all
        leaves the rate as it was. */
    void setSampleRate (double rate) noexcept { sampleRate = heldSampleRate (rate, sampleRate); }

    /** Number of whole frames held; a stored channel count below 1 counts as one channel. */
    std::size_t getNumFrames() const noexcept
    {
        return frames.size() / (std::size_t) std::max<std::int32_t> (1, channels);
    }

    /** The frame range [first, last) that the sample operations work on: a negative bound
        means the whole sample, other bounds are clamped to it; an empty range is (0, 0). */
    std::pair<int, int> clampRange (int start, int end) const noexcept
    {
        const auto n = (int) std::min<std::size_t> (getNumFrames(), (std::size_t) std::numeric_limits<int>::max());
        if (n <= 0)
            return { 0, 0 };
        if (start < 0 || end < 0)
            return { 0, n };
        start = std::clamp (start, 0, n);
        end = std::clamp (end, 0, n);
        return start < end ? std::pair<int, int> { start, end } : std::pair<int, int> { 0, 0 };
    }

    bool operator== (const Sample&) const = default;
};

struct Instrument
{
    std::string name;
    std::vector<Sample> samples;
    std::vector<KeyRegion> regions;
    Envelope volumeEnvelope;
    Envelope panEnvelope;
    std::uint16_t fadeout = 0;
    AutoVibrato autoVibrato;
    NewNoteAction newNoteAction = NewNoteAction::Cut;

    Instrument() = default;
    Instrument (const Instrument&) = default;            // a full, independent copy
    Instrument (Instrument&&) noexcept = default;
    Instrument& operator= (const Instrument&) = default;
    Instrument& operator= (Instrument&&) noexcept = default;

    /** Sample index of the first region covering the note, or -1. */
    std::int32_t findSampleForNote (std::uint8_t note) const noexcept;

    /** Rebuilds every key region (one per sample, in sample order) and sets the key-tracking
        flag of each placed sample. */
    void layoutSamplesAcrossKeyboard (KeymapLayoutMode mode, const KeymapLayoutOptions& options);

    /** What Auto stands for with the current samples: ByRootNote when at least two samples
        carry distinct known roots and none share one, else OnePerKey. */
    KeymapLayoutMode pickAutoLayoutMode() const;

    bool operator== (const Instrument&) const = default;
};

/** The pattern that a sequence slot plays, as the transport and the editor take it: the slot is
    held within the sequence and its entry within the patterns; 0 for an empty sequence, no
    patterns or a negative entry. */
int patternIndexAtSlot (const std::vector<std::int32_t>& sequence, int numPatterns, int slot) noexcept;

struct Song
{
    static constexpr int maxNoteColumns = 10;

    std::string name = "Untitled";
    double bpm = 120.0;
    std::int32_t lpb = 4;
    std::int32_t ticksPerRow = 0;
    float moduleGain = 1.0f;
    ModuleStyle moduleStyle = ModuleStyle::Quor;
    bool effectMemory = true;
    CompatProfile compatProfile = CompatProfile::Native;
    AmigaResampling amigaResampling = AmigaResampling::Off;
    // How the module's tracker ran its pitch: an XM on FastTracker 2's Amiga frequency table
    // instead of its linear one; an S3M whose slides stay within the Amiga range.
    bool amigaFrequencies = false;
    bool amigaLimits = false;
    // An IT without its header's "compatible Gxx": tone portamento shares its memory with the
    // slides up and down.
    bool sharedPortaMemory = false;
    // An XM that the older ModPlug Tracker wrote (FastTracker 2's name over its own header
    // bytes): finetunes in 64ths of a semitone. FastTracker 2's own XMs, and those of trackers
    // the players do not know, tune in FastTracker 2's 16ths.
    bool modPlugFinetunes = false;
    bool loopPattern = false;
    bool loopSequence = false;
    bool loopWholeSong = false;
    std::vector<Track> tracks;
    std::vector<Pattern> patterns;
    std::vector<Instrument> instruments;
    std::vector<std::int32_t> sequence;
    std::int32_t seqLoopStart = -1;
    std::int32_t seqLoopEnd = -1;

    Song() = default;
    Song (const Song&) = default;
    Song (Song&&) noexcept = default;
    Song& operator= (const Song&) = default;
    Song& operator= (Song&&) noexcept = default;

    // Queries
    int getFirstColumnOfTrack (int track) const noexcept;
    int getTotalNoteColumns() const noexcept;
    int getColumnIndex (int track, int column) const noexcept;
    bool noteColumnHasContent (int track, int column) const;
    bool isValidTrack (int track) const noexcept { return track >= 0 && track < (int) tracks.size(); }
    bool isValidPattern (int pattern) const noexcept { return pattern >= 0 && pattern < (int) patterns.size(); }
    /** Where the pattern with this identity stands now, or -1 once it is gone. */
    int findPattern (PatternId id) const noexcept;
    /** The identity of the pattern at this index; none for an index out of range. */
    PatternId getPatternId (int pattern) const noexcept { return isValidPattern (pattern) ? patterns[(size_t) pattern].id : PatternId {}; }

    // Track operations: each keeps every pattern row as wide as the tracks' note columns.
    void addTrack (const std::string& trackName);
    void insertTrack (int index, const std::string& trackName);
    void removeTrack (int index);
    void removeLastTrack();
    void moveTrack (int from, int to);
    void duplicateTrack (int index);
    void setNoteColumnCount (int track, int count);
    void setVisibleColumns (int track, int count);

    // Pattern operations; lengths are held within 1..maxPatternRows.
    int addPattern (int rows);
    /** Appends a copy of a pattern under an identity of its own; its index, or -1 for an invalid source. */
    int addPatternCopy (int source);
    void setPatternLength (int pattern, int rows);
    void removePattern (int pattern);

    bool operator== (const Song&) const = default;
};

} // namespace core
