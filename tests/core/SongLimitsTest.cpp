// What a song may hold is what its file's reader accepts: a module beyond it is refused at import,
// a save or an export beyond it is refused before anything is replaced, and the rule and the
// reader agree to the byte.
#include "ItFixture.h"
#include "TempFolder.h"
#include "formats/InstrumentExport.h"
#include "formats/InstrumentFile.h"
#include "formats/ItImport.h"
#include "formats/ModuleFormat.h"
#include "formats/SongFile.h"
#include "formats/SongLimits.h"
#include "formats/ZipEntries.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace song_limits_test
{
namespace
{
/** An IT module of about 100 KB, nearly all of it sample headers, that asks for 1,000 samples and
    4,000 patterns of 64 rows across all 64 channels: within what the IT importer accepts, beyond
    what a song file holds. */
ModuleFixtureBytes itBeyondTheSongFile()
{
    ItModuleDesc desc;
    desc.samples.assign (1000, ItSampleDesc { "s", 1, 64, 1, 32, -1, 0, 0, 8363, { 1, 2 } });
    ItPatternDesc empty;
    empty.absent = true;                       // 64 empty rows each
    desc.patterns.assign (4000, empty);
    desc.patterns[0] = { packItPattern (64, { { 0, 63, 60, 1 } }), 64 };   // channel 64 makes 64 tracks
    return makeIt (desc);
}

const juce::String itRefusal = juce::String::fromUTF8 (
    "has 4,000 patterns of 64 rows \xc3\x97 64 tracks: more than a song file can hold (it would need more than 128 MB to open).");

/** A name that the writer escapes at its longest: control characters, quotes, backslashes and
    characters beyond ASCII, some of them outside the basic plane. */
std::string escapedName (int repeats)
{
    std::string name;
    for (int i = 0; i < repeats; ++i)
        name += "\x01\"\\\x1f" "\xc3\xa9" "\xf0\x9d\x84\x9e" "a";
    return name;
}

/** A song whose documents weigh more than its patterns: long escaped names everywhere, every
    number at its widest, envelopes full, bookmarks with labels, a long sequence. */
core::Song documentHeavySong()
{
    core::Song song;
    song.name = escapedName (40);
    song.bpm = -1.2345678901234567e-300;
    for (int t = 0; t < 3; ++t)
        song.addTrack (escapedName (10 + t));
    song.tracks[1].color = -1;
    for (int p = 0; p < 3; ++p)
    {
        song.addPattern (7);
        song.patterns.back().name = escapedName (5);
        for (int row = 0; row < 7; ++row)
            song.patterns.back().bookmarks.emplace (row, escapedName (row));
    }
    for (int i = 0; i < 400; ++i)
        song.sequence.push_back (i % 3);

    core::Instrument instrument;
    instrument.name = escapedName (30);
    for (int s = 0; s < 300; ++s)
    {
        core::Sample sample;
        sample.name = escapedName (s % 7);
        sample.fineTuning = -3.4028234e38f;
        sample.tuneSemitones = 1.17549435e-38f;
        sample.loopStart = std::numeric_limits<std::uint32_t>::max();
        sample.loopEnd = std::numeric_limits<std::uint32_t>::max();
        sample.colourSeed = std::numeric_limits<std::int32_t>::min();
        sample.rootConfidence = -0.1234567f;
        sample.defaultPanSet = true;
        sample.defaultPan = 0.3333333f;
        sample.fileBitDepth = 24;
        sample.fileFloat = true;
        instrument.samples.push_back (sample);
        instrument.regions.push_back ({ std::numeric_limits<std::int32_t>::min(), 0, 127 });
    }
    for (auto* envelope : { &instrument.volumeEnvelope, &instrument.panEnvelope })
        for (int point = 0; point < core::maxEnvelopePoints; ++point)
            envelope->points.push_back ({ std::numeric_limits<std::int32_t>::min(), -1.23456789e-37f });
    song.instruments.push_back (instrument);
    song.instruments.push_back (instrument);
    return song;
}

core::Song rowHeavySong()
{
    core::Song song;
    for (int t = 0; t < 10; ++t)
        song.addTrack ("Track");
    song.setNoteColumnCount (3, 10);
    for (int p = 0; p < 12; ++p)
        song.sequence.push_back (song.addPattern (300 + p));
    song.patterns[4].resize (0, song.getTotalNoteColumns());   // a pattern without rows reads back with one
    return song;
}

core::Song audioSong()
{
    auto song = rowHeavySong();
    core::Instrument instrument;
    instrument.name = "audio";
    for (const auto& [channels, frames] : { std::pair { 2, 10000 }, std::pair { 1, 7777 }, std::pair { 2, 1 } })
    {
        core::Sample sample;
        sample.channels = channels;
        sample.frames.resize ((std::size_t) (channels * frames) + (channels == 2 ? 1u : 0u));   // a stray half frame is not written
        instrument.samples.push_back (sample);
    }
    instrument.samples.push_back (core::Sample {});   // no audio: no entry
    song.instruments.push_back (instrument);
    return song;
}

/** The least limit, as `budgetOf` makes a budget of it, that the reader reads the file within;
    `low` must be one it refuses and `high` one it reads. */
std::uint64_t leastReadable (const juce::MemoryBlock& file, const std::function<formats::LoadBudget (std::uint64_t)>& budgetOf,
                             std::uint64_t low, std::uint64_t high)
{
    while (low + 1 < high)
    {
        const auto middle = low + (high - low) / 2;
        auto budget = budgetOf (middle);
        juce::String error;
        (formats::readSongFromMemory (file.getData(), file.getSize(), error, budget) != nullptr ? high : low) = middle;
    }
    return high;
}

constexpr std::uint64_t unbounded = std::uint64_t (1) << 40;
} // namespace

TEST (SongFileLimits, AModuleASongFileCannotHoldIsRefusedAtImportWithTheLimitNamed)
{
    const auto bytes = itBeyondTheSongFile();
    EXPECT_LT (bytes.size(), 120000u);
    // The importer itself takes it: the song would play, but no file could keep it.
    ASSERT_TRUE (importItData (bytes.b.data(), bytes.size()).has_value());

    testing_support::TempFolder folder;
    const auto file = folder.file ("many.it");
    ASSERT_TRUE (file.replaceWithData (bytes.b.data(), bytes.size()));
    juce::String why;
    EXPECT_FALSE (importModuleFile (file, ModuleFormat::it, &why).has_value());
    EXPECT_EQ (why, "The module " + itRefusal);
    why = {};
    EXPECT_FALSE (importModuleData (bytes.b.data(), bytes.size(), ModuleFormat::it, &why).has_value());
    EXPECT_EQ (why, "The module " + itRefusal);
}

TEST (SongFileLimits, ASaveItsReaderWouldRefuseIsRefusedAndTheEarlierFileIsKept)
{
    const auto bytes = itBeyondTheSongFile();
    auto imported = importItData (bytes.b.data(), bytes.size());
    ASSERT_TRUE (imported.has_value());
    const auto& song = imported->song;

    testing_support::TempFolder folder;
    const auto target = folder.file ("song.quor");
    juce::String error;
    ASSERT_TRUE (formats::saveSongFile (rowHeavySong(), target, error)) << error;
    juce::MemoryBlock before;
    ASSERT_TRUE (target.loadFileAsData (before));

    EXPECT_FALSE (formats::saveSongFile (song, target, error));
    EXPECT_EQ (error, "The song " + itRefusal);
    juce::MemoryBlock after;
    ASSERT_TRUE (target.loadFileAsData (after));
    EXPECT_EQ (after, before);
    EXPECT_EQ (folder.names(), juce::StringArray { "song.quor" });

    // The session's song is refused the same way: what it would hand back could not be read.
    juce::MemoryBlock session;
    error = {};
    EXPECT_FALSE (formats::writeSongToMemory (song, session, error));
    EXPECT_EQ (error, "The song " + itRefusal);
    EXPECT_TRUE (session.isEmpty());
}

TEST (SongFileLimits, TheRuleAcceptsExactlyWhatTheReaderAccepts)
{
    // For each song, the least budget its reader reads the file within: the rule accepts the song
    // within that budget and refuses it within one byte less.
    const std::pair<const char*, core::Song> songs[] = {
        { "documents", documentHeavySong() },
        { "rows", rowHeavySong() },
        { "audio", audioSong() },
        { "empty", core::Song {} },
    };
    for (const auto& [what, song] : songs)
    {
        juce::MemoryBlock file;
        juce::String error;
        ASSERT_TRUE (formats::writeSongToMemory (song, file, error)) << what << ": " << error;

        const auto structure = leastReadable (file, [] (std::uint64_t s) { return formats::LoadBudget (unbounded, s); },
                                              0, formats::LoadBudget::defaultStructureBytes);
        EXPECT_EQ (formats::whySongFileCannotHold (song, "The song has", { unbounded, structure }), "") << what;
        EXPECT_NE (formats::whySongFileCannotHold (song, "The song has", { unbounded, structure - 1 }), "") << what;

        const auto total = leastReadable (file, [structure] (std::uint64_t t) { return formats::LoadBudget (t, structure); },
                                          structure - 1, unbounded);
        EXPECT_EQ (formats::whySongFileCannotHold (song, "The song has", { total, structure }), "") << what;
        EXPECT_NE (formats::whySongFileCannotHold (song, "The song has", { total - 1, structure }), "") << what;
    }
}

TEST (SongFileLimits, AudioBeyondTheBudgetIsNamedInMegabytes)
{
    core::Song song;
    core::Instrument instrument;
    instrument.samples.emplace_back();
    instrument.samples.back().frames.resize (std::size_t (3) << 18);   // 3 MB of values
    song.instruments.push_back (instrument);
    EXPECT_EQ (formats::whySongFileCannotHold (song, "The song has", { 2 << 20, 1 << 20 }),
               "The song has 3 MB of sample audio: more than a song file can hold (it would need more than 2 MB to open).");
    EXPECT_EQ (formats::whySongFileCannotHold (song, "The song has", { 4 << 20, 1 << 20 }), "");
}

TEST (SongFileLimits, AnInstrumentItsFileCouldNotHoldIsNotExported)
{
    // Five thousand samples of long names make an instrument document larger than the reader takes.
    core::Instrument instrument;
    instrument.name = "many";
    core::Sample named;
    named.name = std::string (4000, 'n');
    instrument.samples.assign (5000, named);
    instrument.samples.front().frames = { 0.5f, -0.5f };

    testing_support::TempFolder folder;
    const auto target = folder.file ("many.quorinst");
    juce::String error;
    core::Instrument small;
    small.samples.push_back (instrument.samples.front());
    ASSERT_TRUE (formats::saveInstrumentFile (small, target, error)) << error;
    juce::MemoryBlock before;
    ASSERT_TRUE (target.loadFileAsData (before));

    struct Host : formats::InstrumentExportHost
    {
        void showStatusMessage (const juce::String& message) override { shown = message; }
        void refocusPatternEditorAsync() override {}
        juce::String shown;
    } host;
    formats::finishInstrumentExport (&host, instrument, target);
    EXPECT_TRUE (host.shown.startsWith ("Could not export instrument: The instrument has a document of ")) << host.shown;
    EXPECT_TRUE (host.shown.endsWith (" MB: more than an instrument file can hold (16 MB a document).")) << host.shown;

    juce::MemoryBlock after;
    ASSERT_TRUE (target.loadFileAsData (after));
    EXPECT_EQ (after, before);
}

TEST (SongFileLimits, TheReadBackOfAWrittenArchiveHoldsEachEntryToWhatItsReaderTakes)
{
    const juce::MemoryBlock large (std::size_t (17) << 20, true);
    const juce::MemoryBlock small (16, true);
    const std::pair<const char*, bool> entries[] = {
        { "song.json", false }, { "patterns/0000.bin", true }, { "instruments/0001/0.wav", true }, { "other", true },
    };
    for (const auto& [name, kept] : entries)
    {
        formats::ZipWriter zip;
        formats::addStoredEntry (zip, "manifest.json", small);
        formats::addStoredEntry (zip, name, large);
        juce::MemoryBlock bytes;
        juce::String error;
        EXPECT_EQ (formats::writeArchiveToMemory (zip, bytes, error), kept) << name;
        if (! kept)
        {
            EXPECT_EQ (error, "what was written would not read back whole (its entry \"song.json\" holds 17 MB, "
                              "more than its reader takes (16 MB))");
        }
    }
}
} // namespace song_limits_test
