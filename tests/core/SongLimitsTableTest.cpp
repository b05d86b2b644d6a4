// Songs and modules at each limit of what a song file holds and one past it: the rule says a song
// fits exactly when it saves and opens again, and what it says the file needs is what the reader
// books to open it.
#include "ShuffledKeyboards.h"
#include "formats/ModuleFormat.h"
#include "formats/SongFile.h"
#include "formats/SongLimits.h"

#include <gtest/gtest.h>

#include <functional>

namespace song_limits_table_test
{
namespace
{
constexpr std::uint64_t unbounded = std::uint64_t (1) << 40;

/** A name the writer escapes at its longest: control characters, quotes, backslashes and
    characters beyond ASCII, some of them outside the basic plane. */
std::string escapedName (int repeats)
{
    std::string name;
    for (int i = 0; i < repeats; ++i)
        name += "\x01\"\\\x1f" "\xc3\xa9" "\xf0\x9d\x84\x9e" "a";
    return name;
}

core::Song withTracks (int tracks, int columnsEach = 1)
{
    core::Song song;
    while ((int) song.tracks.size() < tracks)
        song.addTrack ("Track");
    for (int t = 0; t < tracks; ++t)
        song.tracks[(size_t) t].noteColumns = (std::uint8_t) columnsEach;
    song.addPattern (1);
    song.sequence.push_back (0);
    return song;
}

core::Song longPatterns (int count)
{
    auto song = withTracks (core::maxSongTracks);
    song.patterns.assign ((size_t) count, core::Pattern (core::maxPatternRows, song.getTotalNoteColumns()));
    for (int p = 1; p < count; ++p)
        song.sequence.push_back (p);
    return song;
}

core::Song emptyInstruments (int count)
{
    auto song = withTracks (1);
    song.instruments.resize ((size_t) count);
    return song;
}

/** One instrument of `count` samples without audio: its document passes what the reader takes. */
core::Song sampleHeavyInstrument (int count)
{
    auto song = withTracks (1);
    song.instruments.emplace_back();
    song.instruments.back().samples.resize ((size_t) count);
    return song;
}

/** Instruments whose long names the writer escapes, until their documents pass the reader's budget. */
core::Song escapedNames (int count)
{
    auto song = withTracks (1);
    core::Instrument named;
    named.name = escapedName (2000);
    song.instruments.assign ((size_t) count, named);
    return song;
}

std::optional<core::Song> shuffledKeyboards (int instruments)
{
    const auto bytes = shuffledkeys::itWithShuffledKeyboards (instruments);
    auto imported = importModuleData (bytes.b.data(), bytes.size(), ModuleFormat::it);
    if (! imported.has_value())
        return std::nullopt;
    return std::move (imported->song);
}

struct Case
{
    const char* what;
    std::function<std::optional<core::Song> (int)> make;   // no song: refused where it is made (a module's import)
    int fits, past;                                        // a count the song fits its file at, one it does not
    formats::LoadBudget limits {};                         // what the reader reads within
};

/** The largest count whose song fits, by halving between one that fits and one that does not. */
int largestFitting (const Case& c)
{
    const auto fits = [&c] (int n)
    {
        const auto song = c.make (n);
        return song.has_value() && formats::whySongFileCannotHold (*song, "The song has", c.limits).isEmpty();
    };
    auto low = c.fits, high = c.past;
    EXPECT_TRUE (fits (low)) << c.what;
    EXPECT_FALSE (fits (high)) << c.what;
    while (low + 1 < high)
        (fits (low + (high - low) / 2) ? low : high) = low + (high - low) / 2;
    return low;
}
} // namespace

TEST (SongFileLimitsTable, ASongFitsItsFileExactlyWhenItSavesAndOpensAgain)
{
    // Each pair of counts brackets the limit closely, to keep the search short; the documents of
    // escaped names are held to a smaller budget for the same reason (each step writes them all).
    const Case cases[] = {
        { "tracks", [] (int n) { return std::optional (withTracks (n)); }, 60, 80 },
        { "note columns", [] (int n) { auto s = withTracks (13, 10); s.tracks.back().noteColumns = (std::uint8_t) (n - 120); return std::optional (s); }, 121, 130 },
        { "instruments", [] (int n) { return std::optional (emptyInstruments (n)); }, 9990, 10005 },
        { "patterns x rows x tracks", [] (int n) { return std::optional (longPatterns (n)); }, 60, 70 },
        { "samples", [] (int n) { return std::optional (sampleHeavyInstrument (n)); }, 28000, 32000 },
        { "escaped names", [] (int n) { return std::optional (escapedNames (n)); }, 78, 90, { formats::LoadBudget::defaultBytes, 8 << 20 } },
        { "tuned copies sharing one body", shuffledKeyboards, 316, 324 },
    };

    for (const auto& c : cases)
    {
        const auto limit = largestFitting (c);
        for (const auto n : { limit, limit + 1 })
        {
            const auto song = c.make (n);
            juce::String why = song.has_value() ? formats::whySongFileCannotHold (*song, "The song has", c.limits) : "refused where it was made";
            juce::MemoryBlock file;
            juce::String error;
            const bool saved = song.has_value() && formats::writeSongToMemory (*song, file, error);
            auto budget = c.limits;
            const bool reopened = saved && formats::readSongFromMemory (file.getData(), file.getSize(), error, budget) != nullptr;
            EXPECT_EQ (why.isEmpty(), saved && reopened) << c.what << " " << n << ": " << why << " / " << error;
            EXPECT_EQ (why.isEmpty(), n == limit) << c.what << " " << n;

            // What the rule says the file needs is what the reader books to open it, to the byte.
            if (saved)
            {
                formats::LoadBudget all (unbounded, unbounded);
                ASSERT_NE (formats::readSongFromMemory (file.getData(), file.getSize(), error, all), nullptr) << c.what;
                const auto exact = formats::measureSongFile (*song, "The song has", { unbounded, 0 });
                EXPECT_EQ (exact.structure + exact.audio, all.bytesUsed()) << c.what << " " << n;
            }
        }
    }
}

TEST (SongFileLimitsTable, AModuleBeyondTheSongFileIsRefusedFromItsHeaderCounts)
{
    // 4,000 instruments whose shuffled keyboards would make 480,000 copies of one sample.
    const auto bytes = shuffledkeys::itWithShuffledKeyboards (4000);
    juce::String why;
    EXPECT_FALSE (importModuleData (bytes.b.data(), bytes.size(), ModuleFormat::it, &why).has_value());
    // It names what the module holds, not the tuned copies the song would make of its one sample.
    EXPECT_TRUE (why.startsWith ("The module has 4,000 instruments, ")) << why;
    EXPECT_TRUE (why.endsWith (" key regions and 1 sample: more than a song file can hold (it would need more than 128 MB to open)."))
        << why;

    // The counts of a module that fits are never refused: the least of them is measured as the
    // writer writes it, below what the song made of them needs.
    const auto fitting = shuffledKeyboards (300);
    ASSERT_TRUE (fitting.has_value());
    formats::SongCounts counts;
    for (const auto& instrument : fitting->instruments)
    {
        ++counts.instruments;
        counts.samples += instrument.samples.size();
        counts.regions += instrument.regions.size();
    }
    EXPECT_EQ (formats::whySongFileCannotHoldAtLeast (counts), "");
}

TEST (SongFileLimitsTable, AModuleCutShortBooksNoCopiesOfTheBodiesItLacks)
{
    // 400 instruments whose shuffled keyboards play three samples (plain 8-bit, 16-bit and
    // compressed), written in the tracker's order: headers, then the bodies, cut short in the first.
    auto desc = shuffledkeys::shuffledKeyboardsDesc (400);
    desc.samples[0].data.assign (64, 0x10);
    auto wide = desc.samples[0];
    wide.flags = 1 | 2;
    wide.length = 32;
    auto packed = desc.samples[0];
    packed.flags = 1 | 8;
    packed.length = 64;
    desc.samples.push_back (wide);
    desc.samples.push_back (packed);
    for (auto& instrument : desc.instruments)
        for (std::size_t key = 0; key < instrument.keyboard.size(); ++key)
            instrument.keyboard[key] = (std::uint8_t) (1 + key % 3);
    const auto whole = makeIt (desc);

    // Whole, the module is more than a song file holds, and says so in what it holds.
    juce::String why;
    EXPECT_FALSE (importModuleData (whole.b.data(), whole.size(), ModuleFormat::it, &why).has_value());
    EXPECT_TRUE (why.startsWith ("The module has 400 instruments, ")) << why;
    EXPECT_TRUE (why.endsWith (" key regions and 3 samples: more than a song file can hold (it would need more than 128 MB to open)."))
        << why;

    // Cut inside the first body, no sample has audio: the song is its instruments and patterns.
    const auto u32At = [&whole] (std::size_t at)
    { return (std::size_t) (whole.b[at] | (whole.b[at + 1] << 8) | (whole.b[at + 2] << 16) | ((std::uint32_t) whole.b[at + 3] << 24)); };
    const auto firstBody = u32At (u32At (192 + 1 + 4 * 400) + 72);   // the first sample header's data offset
    ASSERT_LT (firstBody + 1, whole.size());
    std::vector<std::uint8_t> cut (whole.b.begin(), whole.b.begin() + (std::ptrdiff_t) firstBody + 1);
    juce::String cutWhy;
    auto imported = importModuleData (cut.data(), cut.size(), ModuleFormat::it, &cutWhy);
    ASSERT_TRUE (imported.has_value()) << cutWhy;
    ASSERT_EQ (imported->song.instruments.size(), 400u);
    for (const auto& instrument : imported->song.instruments)
        EXPECT_TRUE (instrument.samples.empty());

    juce::MemoryBlock file;
    juce::String error;
    ASSERT_TRUE (formats::writeSongToMemory (imported->song, file, error)) << error;
    formats::LoadBudget budget;
    const auto reopened = formats::readSongFromMemory (file.getData(), file.getSize(), error, budget);
    ASSERT_NE (reopened, nullptr) << error;
    EXPECT_EQ (reopened->instruments.size(), 400u);
}

TEST (SongFileLimitsTable, WhatTheDoorKeepsOfEarlierMeasuresGivesWhatAFreshMeasureGives)
{
    // Near the limit the documents themselves are measured; the door keeps what it measured of
    // each instrument, and after each kind of edit the kept measure is the fresh one.
    auto song = shuffledKeyboards (40).value();
    const formats::LoadBudget near (formats::LoadBudget::defaultBytes, 4 << 20);
    formats::SongDocumentMeasures kept;
    const auto same = [&] (const char* edit)
    {
        const auto fresh = formats::measureSongFile (song, "The song has", near);
        const auto measured = formats::measureSongFile (song, "The song has", near, &kept);
        EXPECT_EQ (measured.structure, fresh.structure) << edit;
        EXPECT_EQ (measured.largestDocument, fresh.largestDocument) << edit;
        EXPECT_EQ (measured.why, fresh.why) << edit;
    };
    same ("none");
    song.patterns[0].rows[0][0].note = 60;
    same ("a note");
    song.instruments[3].samples[5].name = escapedName (30);
    same ("a sample's name");
    song.instruments[7].samples[2].frames = core::SampleFrames();   // its audio gone: no entry, no key
    same ("a sample's audio");
    song.instruments[0].samples[0].frames.assign (10, 0.5f);        // the keeper of the shared audio lets it go
    same ("the audio the others name");
    song.instruments[9].volumeEnvelope.points.push_back ({ 4, 0.5f });
    same ("an envelope");
    song.instruments.erase (song.instruments.begin() + 2);
    same ("an instrument removed");
    song.instruments.push_back (song.instruments[1]);
    same ("an instrument duplicated");
}
} // namespace song_limits_table_test
