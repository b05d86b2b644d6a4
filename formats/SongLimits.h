// What a song or an instrument may hold: exactly what the song and instrument file readers accept
// (their LoadBudget, their entry bounds, their pattern and track limits). A save, a session's
// song, an export, a module import and every edit are held to it, so the program never holds or
// writes a song that its own reader would refuse to open again. Free functions.
#pragma once

#include "formats/LoadBudget.h"
#include "model/Song.h"

#include <juce_core/juce_core.h>

namespace formats
{

/** Why the song file of this song would not open again, as a sentence for the user that names
    what passes which limit, or empty when it would open. `subject` begins the sentence ("The
    song has", "The module has", "The song would have"): "The song has 4,000 patterns of 64 rows ×
    64 tracks: more than a song file can hold (it would need more than 128 MB to open)." `limits`
    is the budget the reader would read the file within (its default one unless a test says
    otherwise). Cheap for a song far below the limits (a few passes over its counts); a song near
    them has its documents written in memory to measure them. */
juce::String whySongFileCannotHold (const core::Song& song, const juce::String& subject = "The song has",
                                    LoadBudget limits = {});

/** What the file of a song needs of each of its reader's limits, and why it cannot hold the song
    (the sentence whySongFileCannotHold gives; empty when it can). Far from the limits the
    structure and the largest document are bounds from above; past a limit they are what the
    writer's documents need exactly. */
struct SongFileNeeds
{
    juce::String why;
    std::uint64_t longestPattern = 0, tracks = 0, noteColumns = 0, instruments = 0, longestSample = 0, entries = 0;
    std::uint64_t unkeptRates = 0;   // samples holding audio at a rate their entry cannot say (core::isKeptSampleRate)
    std::uint64_t largestDocument = 0, structure = 0, audio = 0;
    std::uint64_t structureLimit = 0, limit = 0;   // of the budget it was measured against

    bool fits() const noexcept { return why.isEmpty(); }
    bool structureFits() const noexcept { return structure <= structureLimit; }
    bool audioFits() const noexcept { return structureFits() && audio <= limit - structure; }

    /** Whether this song (one edit after the song `before` was measured) needs no more of any
        limit it passes than `before` did: an edit of a song already beyond its file (one an older
        build wrote) that makes it no larger there is let through, so that it can be edited down. */
    bool noMoreThan (const SongFileNeeds& before) const noexcept;
};

/** What measureSongFile wrote and measured of each instrument's document, kept from one measure of
    a song to the next as the song is edited: an instrument whose document would read the same (its
    settings, its samples' settings, which of them hold audio and the entries they name) is not
    written again. Keeps a copy of the instruments without their audio. The edit door keeps one. */
class SongDocumentMeasures
{
public:
    struct Measured
    {
        core::Instrument instrument;          // its samples without their audio
        std::vector<bool> holdsAudio;
        std::vector<std::pair<int, int>> audio;   // the entries its samples name (SampleAudioRef)
        std::uint64_t cost = 0, bytes = 0;
    };

    std::vector<Measured> measured;   // by the instrument's index
};

/** The measure behind whySongFileCannotHold: the writer's own documents (formats/SongFile.h,
    forEachSongDocument) and the records its reader books (formats/LoadBudget.h), against the
    reader's budget. The one place that decides whether a song fits its file: the writer asks it
    before it writes, a module import before it lets a song in, the edit door after each edit. */
SongFileNeeds measureSongFile (const core::Song& song, const juce::String& subject = "The song has", LoadBudget limits = {},
                               SongDocumentMeasures* kept = nullptr);

/** What a module's headers say a song made of it holds at the least, before its bodies are read:
    its instruments with their samples (each tuning of a module's sample an instrument plays is one
    of them) and key regions. `moduleSamples` is what the module itself holds, as its musician
    knows it; it words a refusal and books nothing. */
struct SongCounts
{
    std::uint64_t patterns = 0, rows = 0, noteColumns = 1, instruments = 0, samples = 0, regions = 0;
    std::uint64_t moduleSamples = 0;
};

/** Why no song of at least these counts would open again from its file, measured as
    measureSongFile measures (the writer's documents of the least such records, the records the
    reader books) but from the counts alone; empty when such a song might. `subject`: "The module
    has". The sentence names what the module holds rather than the copies made of it: "The module
    has 4,000 instruments, 480,000 key regions and 1 sample: more than a song file can hold (it
    would need more than 128 MB to open)." */
juce::String whySongFileCannotHoldAtLeast (const SongCounts& counts, const juce::String& subject = "The module has",
                                           LoadBudget limits = {});

/** The same for the instrument file of one instrument (`subject`: "The instrument has"). */
juce::String whyInstrumentFileCannotHold (const core::Instrument& instrument,
                                          const juce::String& subject = "The instrument has", LoadBudget limits = {});

} // namespace formats
