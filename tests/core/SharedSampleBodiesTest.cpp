// Module headers that name the same sample body share one decoded copy of it, and what a module
// decodes stays within what its bytes can hold: crafted files of the IT and S3M layouts, and the
// real modules of the test-data folder.
#include "ItFixture.h"
#include "SharedBodyFixtures.h"
#include "formats/ItImport.h"
#include "formats/S3mImport.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace shared_sample_bodies_test
{
namespace
{
// Tallies audio by buffer address, not by content: two samples count as sharing only if they point
// at the same memory, so equal audio in two allocations counts twice. The addresses are compared,
// never read through, and mean something only while the song they came from is alive.
struct DecodedAudio
{
    std::set<const float*> buffers;
    std::uint64_t frames = 0;           // of the distinct buffers
    std::uint64_t samplesWithAudio = 0;
};

// Walks the samples of every instrument, counting users for each one with audio but adding a
// buffer's length only at its first sighting. Three samples on one 100-value buffer give
// samplesWithAudio 3, one buffer and frames 100.
DecodedAudio decodedAudioOf (const core::Song& song)
{
    DecodedAudio audio;
    for (const auto& instrument : song.instruments)
        for (const auto& sample : instrument.samples)
        {
            // An empty sample has no audio to share, so its data pointer must not enter the set as
            // a buffer.
            if (sample.frames.empty())
                continue;
            ++audio.samplesWithAudio;
            // insert reports true in second only for an address not yet in the set, which keeps
            // shared audio from being added again.
            if (audio.buffers.insert (sample.frames.data()).second)
                audio.frames += sample.frames.size();
        }
    return audio;
}

using Import = std::function<std::optional<ModuleImportResult> (const ModuleFixtureBytes&, juce::String*)>;

// These two give the importers one signature, so a table of cases can hold either format.
std::optional<ModuleImportResult> importIt (const ModuleFixtureBytes& m, juce::String* why)  { return importItData (m.b.data(), m.b.size(), why); }
std::optional<ModuleImportResult> importS3m (const ModuleFixtureBytes& m, juce::String* why) { return importS3mData (m.b.data(), m.b.size(), why); }
} // namespace

TEST (SharedSampleBodies, HeadersNamingOneBodyShareOneDecodedCopy)
{
    struct Case { const char* name; ModuleFixtureBytes file; Import import; std::uint64_t users, frames; };
    const Case cases[] = {
        { "IT, 4000 samples on one compressed body", sharedbody::itWithOneCompressedBody (4000, 32768), importIt, 4000, 32768 },
        { "S3M, 256 instruments on one body", sharedbody::s3mWithOneBody (256, 64 * 1024), importS3m, 256, 64 * 1024 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::String why;
        const auto result = c.import (c.file, &why);
        ASSERT_TRUE (result.has_value()) << why;

        const auto audio = decodedAudioOf (result->song);
        EXPECT_EQ (audio.samplesWithAudio, c.users);
        EXPECT_EQ (audio.buffers.size(), 1u);
        // Separate copies would fail here: 4000 samples of 32768 frames would total 131,072,000
        // rather than 32768.
        EXPECT_EQ (audio.frames, c.frames);
        // Expects one owner per sample and one more, 4001 for the IT and 257 for the S3M, so a
        // further holder of the buffer would fail the test too.
        EXPECT_EQ (result->song.instruments.front().samples.front().frames.shared().use_count(), (long) c.users + 1);
    }
}

TEST (SharedSampleBodies, InstrumentsPlayingOneSampleAtOneVolumeShareTheirCopy)
{
    ItModuleDesc desc;
    desc.instrumentMode = true;
    desc.samples.push_back ({ "one", 1, 64, 1, 32, -1, 0, 0, 8363, { 40, 40, 40, 40 } });
    // The repeated 64 is the pair that must share; 128 and 32 need audio of their own because the
    // volume is baked into the values.
    for (const int volume : { 64, 64, 128, 32 })
    {
        ItInstrumentDesc instrument;
        instrument.name = "at " + std::to_string (volume);
        instrument.keyboard.fill (1);
        instrument.globalVolume = volume;
        desc.instruments.push_back (instrument);
    }
    desc.patterns.push_back ({ packItPattern (64, { { 0, 0, 60, 1 } }) });

    const auto result = importIt (makeIt (desc), nullptr);
    ASSERT_TRUE (result.has_value());
    const auto& instruments = result->song.instruments;
    ASSERT_EQ (instruments.size(), 4u);
    const auto& half = instruments[0].samples.front().frames;
    const auto& full = instruments[2].samples.front().frames;
    const auto& quarter = instruments[3].samples.front().frames;

    EXPECT_EQ (half.data(), instruments[1].samples.front().frames.data());
    EXPECT_NE (half.data(), full.data());
    EXPECT_NE (quarter.data(), full.data());
    EXPECT_NE (quarter.data(), half.data());
    // With 128 as full volume, the stored 40 becomes 0.3125 at 128, 0.15625 at 64 and 0.078125 at
    // 32.
    EXPECT_FLOAT_EQ (full[0], 40.0f / 128.0f);
    EXPECT_FLOAT_EQ (half[0], full[0] * 0.5f);
    EXPECT_FLOAT_EQ (quarter[0], full[0] * 0.25f);
}

TEST (SharedSampleBodies, ADecodedTotalStaysWithinWhatTheFileCanHold)
{
    // IT: eight frames a byte at its compression's best, twice for the copies that bake in an
    // instrument's volume; S3M: a frame a byte.
    struct Case { const char* name; ModuleFixtureBytes file; Import import; std::uint64_t framesPerByte; };
    const Case cases[] = {
        { "IT, 4000 samples on one compressed body", sharedbody::itWithOneCompressedBody (4000, 32768), importIt, 16 },
        { "IT, 4000 samples on overlapping bodies", sharedbody::itWithShiftedBodies (4000, 4096), importIt, 16 },
        { "S3M, 256 instruments on one body", sharedbody::s3mWithOneBody (256, 64 * 1024), importS3m, 1 },
        { "S3M, 256 instruments on overlapping bodies", sharedbody::s3mWithShiftedBodies (256, 64 * 1024), importS3m, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::String why;
        const auto result = c.import (c.file, &why);
        // Refusing a crafted file is as good an outcome as loading it within the limit, but only
        // when the reason given is the amount of sample data; any other error fails.
        if (! result.has_value())
        {
            EXPECT_TRUE (why.contains ("more sample data than can be loaded")) << why;
            continue;
        }
        // Distinct buffers are what is measured, so heavy sharing costs nothing while overlapping
        // bodies decoded separately each add their length.
        EXPECT_LE (decodedAudioOf (result->song).frames, c.file.size() * c.framesPerByte);
    }

    // The real modules decode far less than that.
    const juce::File folder (QUOR_TEST_DATA_DIR "/modules");
    // The search does not enter subfolders, and a folder without matching files leaves nothing to
    // check.
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*.it;*.s3m"))
    {
        SCOPED_TRACE (file.getFileName());
        const bool it = file.hasFileExtension ("it");
        const auto result = it ? importItFile (file) : importS3mFile (file);
        ASSERT_TRUE (result.has_value());
        // IT gets 4 frames a byte, a quarter of the crafted files' 16, so a 100,000-byte module
        // may decode to 400,000; S3M keeps its 1.
        EXPECT_LE (decodedAudioOf (result->song).frames, (std::uint64_t) file.getSize() * (it ? 4 : 1));
    }
}
} // namespace shared_sample_bodies_test
