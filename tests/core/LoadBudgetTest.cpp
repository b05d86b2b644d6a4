// The load budget of the song and instrument readers: what it books, where it stops, what it says.
#include "formats/InstrumentDocument.h"
#include "formats/JsonFields.h"
#include "formats/LoadBudget.h"
#include "formats/SongFile.h"

#include "TestAudio.h"
#include "TestSongs.h"

#include <gtest/gtest.h>

namespace load_budget_test
{
using namespace formats;

namespace
{
// Goes through the real writer, so the budget is tried on bytes as a saved song has them.
juce::MemoryBlock songBytes (const core::Song& song)
{
    juce::MemoryBlock bytes;
    juce::String error;
    EXPECT_TRUE (writeSongToMemory (song, bytes, error)) << error;
    return bytes;
}

// The samples are mono, so each one costs about four bytes a frame once it is loaded as floats.
core::Song songWithSamples (int samples, int frames)
{
    auto song = testsongs::makeSong ({ 1 }, 16, 1);
    core::Instrument inst;
    for (int i = 0; i < samples; ++i)
        inst.samples.push_back (testaudio::makeSample ("s" + std::to_string (i), 1, frames));
    song.instruments.push_back (inst);
    return song;
}
} // namespace

// The first argument limits everything together, the second the structure alone, and a refused
// request books nothing. The trace is 10 * 30 = 300 booked, 110 more refused, 600 of audio making
// 900, 101 refused, and 100 filling the budget to exactly 1000.
TEST (LoadBudget, BooksUntilItsLimitsAndNoFurther)
{
    LoadBudget budget (1000, 400);
    EXPECT_TRUE (budget.takeStructure (10, 30));
    EXPECT_FALSE (budget.takeStructure (11, 10));      // 300 + 110 > 400
    EXPECT_EQ (budget.bytesUsed(), 300u);
    EXPECT_TRUE (budget.takeAudio (600));
    EXPECT_FALSE (budget.takeAudio (101));
    EXPECT_TRUE (budget.takeAudio (100));
    EXPECT_EQ (budget.bytesLeft(), 0u);
    // The product is 2 to the power 80, which wraps to 0 in 64 bits; a plain multiplication would
    // let it through as free.
    EXPECT_FALSE (budget.takeStructure (std::uint64_t (1) << 40, std::uint64_t (1) << 40));   // no overflow
}

// The message follows the latest refusal: 3 MB of structure breaks the 2 MB limit, then 6 MB of
// audio breaks the 5 MB total.
TEST (LoadBudget, RefusalNamesTheLimitThatStoppedIt)
{
    LoadBudget budget (std::uint64_t (5) << 20, std::uint64_t (2) << 20);
    EXPECT_FALSE (budget.takeStructure (3, std::uint64_t (1) << 20));
    EXPECT_EQ (budget.refusal ("The song"), "The song is too large to load: it would need more than 2 MB.");
    EXPECT_FALSE (budget.takeAudio (std::uint64_t (6) << 20));
    EXPECT_EQ (budget.refusal ("The song"), "The song is too large to load: it would need more than 5 MB.");
}

TEST (LoadBudget, DefaultsHoldTheLargestSampleAndAGenerousLayout)
{
    EXPECT_GE (LoadBudget::defaultBytes, std::uint64_t (1) << 30 | LoadBudget::defaultStructureBytes);
    // 256 patterns of 256 rows across 128 note columns fit with room to spare.
    EXPECT_LT (256u * 256u * loadcost::patternRow (128), LoadBudget::defaultStructureBytes / 2);
}

TEST (LoadBudget, SongAudioBeyondTheBudgetIsRefused)
{
    const auto bytes = songBytes (songWithSamples (4, 100000));   // 4 × 400 KB of floats

    LoadBudget roomy (std::uint64_t (8) << 20, std::uint64_t (4) << 20);
    juce::String error;
    EXPECT_NE (readSongFromMemory (bytes.getData(), bytes.getSize(), error, roomy), nullptr) << error;

    // The audio needs 1.6 million bytes, more than the whole megabyte, so the message names the
    // total and not the half megabyte for structure.
    LoadBudget tight (std::uint64_t (1) << 20, std::uint64_t (1) << 19);
    EXPECT_EQ (readSongFromMemory (bytes.getData(), bytes.getSize(), error, tight), nullptr);
    EXPECT_EQ (error, "The song is too large to load: it would need more than 1 MB.");
}

TEST (LoadBudget, InstrumentRecordsAreBookedBeforeTheyAreMade)
{
    juce::String text ("{\"samples\":[");
    for (int i = 0; i < 1000; ++i)
        text << (i > 0 ? ",{}" : "{}");
    text << "]}";

    // The structure limit equals the price of the thousand samples alone, so anything booked ahead
    // of them leaves too little. The batch must be refused as a whole, and the caller's instrument
    // stay as it was.
    LoadBudget budget (std::uint64_t (1) << 20, 1000 * loadcost::sample);
    core::Instrument inst;
    inst.name = "kept";
    SampleFailure failure;
    EXPECT_FALSE (instrumentFromJson (parseJsonText (text), {}, inst, failure, budget));
    EXPECT_TRUE (failure.overBudget);
    EXPECT_EQ (inst.name, "kept");
    EXPECT_LE (budget.bytesUsed(), loadcost::instrument);   // no sample was booked
}

TEST (LoadBudget, EnvelopesKeepAtMostTheirLimitOfPoints)
{
    juce::String points;
    for (int i = 0; i < 500; ++i)
        points << (i > 0 ? "," : "") << "{\"tick\":" << i << ",\"value\":0.5}";

    core::Instrument inst;
    SampleFailure failure;
    ASSERT_TRUE (instrumentFromJson (parseJsonText ("{\"volume_envelope\":{\"enabled\":true,\"points\":[" + points + "]}}"),
                                     {}, inst, failure));
    ASSERT_EQ (inst.volumeEnvelope.points.size(), (size_t) core::maxEnvelopePoints);
    // The ticks count up from 0, so the last one kept shows that the first points survive and the
    // surplus is dropped from the end, without failing the read.
    EXPECT_EQ (inst.volumeEnvelope.points.back().tick, core::maxEnvelopePoints - 1);
}

TEST (LoadBudget, JsonParseCostGrowsWithTheValuesATextHolds)
{
    EXPECT_LT (jsonParseCost ("{\"a\":1}"), 1024u);
    // Each object takes three characters but must be priced above 96 bytes, so about 30 KB of text
    // has to cost more than 960,000. The closing piece adds one more object to end the list after
    // its last comma.
    const auto emptyObjects = juce::String::repeatedString ("{},", 10000);
    EXPECT_GT (jsonParseCost ("[" + emptyObjects + "{}]"), 10000u * 96u);
}
} // namespace load_budget_test
