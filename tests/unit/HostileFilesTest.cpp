// Damaged and hostile files, made byte by byte: each is refused with a clear message or loads what
// is sound, within a small memory ceiling; running out of memory is a refusal too. How long each
// read takes is printed here; the files that once took tens of seconds are timed by
// bench/CraftedChunkBench, where a slower build or a busy machine fails nothing.
#include "core/QuorNoteAudioProcessor.h"
#include "model/RhythmState.h"
#include "ProcessorInternals.h"
#include "formats/InstrumentFile.h"
#include "formats/SongFile.h"
#include "formats/XmImport.h"

#include "AllocationCounter.h"
#include "CraftedChunks.h"
#include "CraftedFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace hostile_files_test
{
namespace
{
// Far below what the files ask for (gigabytes), far above what reading them needs.
constexpr std::int64_t memoryCeiling = std::int64_t (64) << 20;

// The outcome of one read: the message it gave, the most heap it held and the time it took.
struct Measured
{
    // Empty when the read succeeded; printRow and the tests rely on that.
    juce::String error;
    std::int64_t peakBytes = 0;
    double milliseconds = 0.0;
};

// Runs a callable that returns an error text, empty for success, and records its cost. Whatever
// the callable should hand on, such as a loaded song, must be stored in a variable the caller
// captured by reference.
template <typename Read>
Measured measure (Read&& read)
{
    Measured m;
    const auto start = juce::Time::getMillisecondCounterHiRes();
    {
        // Counting covers this block alone. The peak has to be read before the scope ends, and
        // anything the caller prepared beforehand is left out.
        alloccount::Scope counting;
        m.error = read();
        m.peakBytes = counting.peakBytes();
    }
    m.milliseconds = juce::Time::getMillisecondCounterHiRes() - start;
    return m;
}

// Prints one table row. Dividing by 1048576 turns bytes into MB, so a peak at the ceiling of 64 <<
// 20 bytes would show as 64.00.
void printRow (const juce::String& name, std::size_t bytes, const Measured& m)
{
    std::printf ("| %-46s | %9zu | %7.2f | %7.1f | %s\n", name.toRawUTF8(), bytes, (double) m.peakBytes / 1048576.0,
                 m.milliseconds, m.error.isEmpty() ? "loads" : m.error.toRawUTF8());
}

/** What a loaded song must be: playable, with finite audio and capped envelopes. */
::testing::AssertionResult isSound (const core::Song& song)
{
    // Instruments are checked first, then whether there is anything to play. A song with no
    // instruments passes, but one without a pattern, a sequence entry or a track does not.
    for (const auto& instrument : song.instruments)
    {
        for (const auto* envelope : { &instrument.volumeEnvelope, &instrument.panEnvelope })
            if (envelope->points.size() > (size_t) core::maxEnvelopePoints)
                return ::testing::AssertionFailure() << "an envelope of " << envelope->points.size() << " points";
        // One NaN or infinity is enough to fail, as it would spread through any mix it is added
        // to.
        for (const auto& sample : instrument.samples)
            for (auto v : sample.frames)
                if (! std::isfinite (v))
                    return ::testing::AssertionFailure() << "a non-finite frame";
    }
    if (song.patterns.empty() || song.sequence.empty() || song.tracks.empty())
        return ::testing::AssertionFailure() << "nothing to play";
    return ::testing::AssertionSuccess();
}
} // namespace

// A file passes when its message equals the expected one exactly; an empty expectation means it
// has to load. A refused file needs no soundness check, since there is no song to look at.
TEST (HostileFiles, EachCraftedSongFileIsRefusedOrLoadedQuicklyInLittleMemory)
{
    std::printf ("| %-46s | %9s | %7s | %7s | %s\n", "file", "bytes", "peak MB", "ms", "result");
    for (const auto& file : crafted::craftedSongFiles())
    {
        // Lives outside the callable so that the song can still be examined once the measuring is
        // over.
        std::unique_ptr<core::Song> song;
        const auto m = measure ([&]
        {
            juce::String error;
            song = formats::readSongFromMemory (file.bytes.getData(), file.bytes.getSize(), error);
            // The message counts only when no song came back, so a text left beside a loaded song
            // is not taken for a refusal.
            return song == nullptr ? error : juce::String();
        });
        printRow (file.name, file.bytes.getSize(), m);

        EXPECT_EQ (m.error, file.expectedError) << file.name;
        EXPECT_LT (m.peakBytes, memoryCeiling) << file.name;
        if (song != nullptr)
        {
            EXPECT_TRUE (isSound (*song)) << file.name;
        }
    }
}

// The reader fills an instrument the caller owns instead of returning a new one, so this also
// checks that a refusal does not replace what was there.
TEST (HostileFiles, EachCraftedInstrumentFileIsRefusedOrLoadedQuicklyInLittleMemory)
{
    for (const auto& file : crafted::craftedInstrumentFiles())
    {
        core::Instrument instrument;
        // A marker: if a refused read had already begun to overwrite the target, this name would
        // be gone.
        instrument.name = "before";
        const auto m = measure ([&]
        {
            juce::String error;
            return formats::readInstrumentFromMemory (file.bytes.getData(), file.bytes.getSize(), instrument, error)
                       ? juce::String() : error;
        });
        printRow (file.name, file.bytes.getSize(), m);

        EXPECT_EQ (m.error, file.expectedError) << file.name;
        EXPECT_LT (m.peakBytes, memoryCeiling) << file.name;
        if (m.error.isNotEmpty())
        {
            EXPECT_EQ (instrument.name, "before") << file.name;
        }
        // Checked after refusals as well, so a failed read may not leave an oversized envelope
        // behind either.
        EXPECT_LE (instrument.panEnvelope.points.size(), (size_t) core::maxEnvelopePoints);
    }
}

// The headers announce 128 x 65,535 = 8,388,480 samples that take up no bytes, so running out of
// data would never stop a loop over them. The import has to succeed with the instruments kept and
// the last one empty.
TEST (HostileFiles, AnXmWhoseSampleHeadersHaveNoSizeImportsAtOnce)
{
    const auto bytes = crafted::xmWithZeroSampleHeaderSizes();
    std::optional<ModuleImportResult> result;
    const auto m = measure ([&]
    {
        result = importXmData (bytes.data(), bytes.size());
        return result.has_value() ? juce::String() : juce::String ("refused");
    });
    printRow ("XM: 128 x 65,535 samples, header size 0", bytes.size(), m);

    ASSERT_TRUE (result.has_value());
    // An ASSERT, because the next check indexes instrument 127.
    ASSERT_EQ (result->song.instruments.size(), 128u);
    EXPECT_TRUE (result->song.instruments[127].samples.empty());
    EXPECT_LT (m.peakBytes, memoryCeiling);
}

TEST (HostileFiles, AnEndlessRhythmTextIsReadOnlyAsFarAsItsNineNumbers)
{
    // Built before the measuring starts, so its 8,388,612 characters are not counted. A copy of
    // them would exceed the 1 MB allowed below, as would a list of the split fields.
    const auto text = "3,8," + juce::String::repeatedString (",", 8 << 20);
    quornote::RhythmState state;
    const auto m = measure ([&]
    {
        state = quornote::RhythmState::fromText (text);
        return juce::String();
    });
    printRow ("rhythm text of 8 million commas", (std::size_t) text.length(), m);

    EXPECT_EQ (state.hits, 3);
    EXPECT_EQ (state.steps, 8);
    EXPECT_LT (m.peakBytes, std::int64_t (1) << 20);
}

//==============================================================================
TEST (HostileFiles, AsStateChunksTheRefusedFilesLeaveThePreviousSongInPlace)
{
    for (const auto& file : crafted::craftedSongFiles())
    {
        // A new processor for each file, so that no song or restore problem carries over from the
        // one before.
        QuorNoteAudioProcessor processor;
        inside (processor).song.name = "previous";
        processor.publishSong();

        const auto chunk = crafted::currentFormChunk (file.bytes);
        const auto m = measure ([&]
        {
            processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
            // The restore returns nothing itself; its outcome is this text, empty when the chunk
            // was taken.
            return processor.getStateRestoreProblem();
        });

        if (file.expectedError.isEmpty())
        {
            // The crafted files that load carry this name, which tells the new song from the
            // previous one.
            EXPECT_EQ (processor.getSong().name, "crafted") << file.name;
            EXPECT_TRUE (m.error.isEmpty()) << file.name << ": " << m.error;
        }
        else
        {
            EXPECT_EQ (processor.getSong().name, "previous") << file.name;
            // The reader's own message appears inside the processor's sentence, so a change to
            // either wording shows up here.
            EXPECT_EQ (m.error, "The session's song could not be read (" + file.expectedError + "); the current song was kept.");
        }
        EXPECT_LT (m.peakBytes, memoryCeiling * 2) << file.name;   // the chunk's base64 text as well
    }
}

//==============================================================================
TEST (HostileFiles, RunningOutOfMemoryIsTheReadersOwnFailure)
{
    if (! alloccount::countsHere)
        GTEST_SKIP() << "the sanitizer's allocator cannot be made to run out of memory here";
    // A sound song of one long sample, read while the heap refuses anything beyond 2 MB.
    core::Song song;
    song.name = "large";
    song.addTrack ("T");
    song.addPattern (16);
    song.sequence = { 0 };
    core::Instrument instrument;
    core::Sample sample;
    // At four bytes a frame this is 4 MB, twice the 2 MB the heap will give below.
    sample.frames.assign (1 << 20, 0.25f);
    instrument.samples.push_back (sample);
    song.instruments.push_back (instrument);

    juce::MemoryBlock bytes;
    juce::String error;
    ASSERT_TRUE (formats::writeSongToMemory (song, bytes, error)) << error;

    {
        // The limit ends with this block, so the later checks and their messages can allocate
        // freely.
        alloccount::Scope starved (2 << 20);
        EXPECT_EQ (formats::readSongFromMemory (bytes.getData(), bytes.getSize(), error), nullptr);
        // Shows that the read failed because the heap said no, and not because of something in the
        // file.
        EXPECT_GT (starved.refusals(), 0);
    }
    EXPECT_EQ (error, "Not enough memory to read this song.");

    // The processor restoring a chunk that carries it keeps its song and history.
    QuorNoteAudioProcessor processor;
    inside (processor).song.name = "previous";
    // Built before the limit applies; only the restore itself is to run short.
    const auto chunk = crafted::currentFormChunk (bytes);
    {
        alloccount::Scope starved (2 << 20);
        processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
    }
    EXPECT_EQ (processor.getSong().name, "previous");
    EXPECT_TRUE (processor.getStateRestoreProblem().contains ("memory")) << processor.getStateRestoreProblem();

    // The same chunk with memory available: it loads, so the earlier failure was down to the limit
    // and left the processor usable.
    processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
    EXPECT_EQ (processor.getSong().name, "large");
}

TEST (HostileFiles, ASongWhoseSnapshotCannotBeBuiltLeavesThePreviousOneInstalled)
{
    if (! alloccount::countsHere)
        GTEST_SKIP() << "the sanitizer's allocator cannot be made to run out of memory here";
    QuorNoteAudioProcessor processor;
    inside (processor).song.name = "previous";
    processor.publishSong();

    // Changes go into a copy, so the processor's own song stays as it was until setSong is called.
    core::Song large = inside (processor).song;
    large.name = "large";
    core::Instrument instrument;
    core::Sample sample;
    sample.frames.assign (1 << 20, 0.25f);
    instrument.samples.push_back (std::move (sample));
    large.instruments.push_back (std::move (instrument));
    // 16 patterns of 256 rows make 4096 rows. The 16 << 10 bytes allowed below come to 4 bytes a
    // row, too little for the copies.
    for (int p = 0; p < 16; ++p)
        large.addPattern (256);

    {
        // Publishing shares the audio but copies the patterns into the snapshot; the heap refuses them.
        alloccount::Scope starved (16 << 10);
        // Unlike the file readers, setSong lets the exception reach its caller instead of turning
        // it into a message.
        EXPECT_THROW (processor.setSong (std::move (large), false), std::bad_alloc);
    }
    EXPECT_EQ (processor.getSong().name, "previous");
    // The previous song had no instruments, so one found here would mean that the new song had
    // been installed in part.
    EXPECT_TRUE (processor.getSong().instruments.empty());
}

TEST (HostileFiles, RunningOutOfMemoryRefusesInstrumentsAndModules)
{
    if (! alloccount::countsHere)
        GTEST_SKIP() << "the sanitizer's allocator cannot be made to run out of memory here";
    core::Instrument instrument;
    core::Sample sample;
    sample.frames.assign (1 << 20, 0.25f);
    instrument.samples.push_back (sample);

    const auto file = juce::File::createTempFile (".quorinst");
    juce::String error;
    ASSERT_TRUE (formats::saveInstrumentFile (instrument, file, error)) << error;

    core::Instrument read;
    read.name = "before";
    {
        alloccount::Scope starved (2 << 20);
        EXPECT_FALSE (formats::loadInstrumentFile (file, read, error));
    }
    // Removed before the checks, so a failed expectation leaves no temporary file behind.
    file.deleteFile();
    EXPECT_EQ (error, "Not enough memory to read this instrument.");
    EXPECT_EQ (read.name, "before");

    const auto xm = crafted::xmWithZeroSampleHeaderSizes();
    juce::String why;
    {
        // 4096 bytes for the module's 128 instruments is 32 bytes each, so the import runs out
        // even though the file describes no audio.
        alloccount::Scope starved (4096);
        EXPECT_FALSE (importXmData (xm.data(), xm.size(), &why).has_value());
    }
    EXPECT_EQ (why, "There is not enough memory to import this file.");
}
} // namespace hostile_files_test
