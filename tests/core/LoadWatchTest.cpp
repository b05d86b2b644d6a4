// The readers under a background load's watch: what they read is the same as without one, they say
// how far into the file they got, and a cancel stops them where they are with nothing handed back.
#include "ItFixture.h"
#include "TempFolder.h"
#include "Watchdog.h"
#include "formats/InstrumentFile.h"
#include "formats/ItImport.h"
#include "formats/LoadWatch.h"
#include "formats/SongFile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

namespace load_watch_test
{
namespace
{
/** A mono sample of noise, which no archive makes smaller: its file is read a piece at a time. */
core::Instrument noiseInstrument (int frames)
{
    core::Sample sample;
    sample.name = "noise";
    std::vector<float> values ((size_t) frames);
    juce::Random random (7);
    for (auto& v : values)
        v = random.nextFloat() - 0.5f;
    sample.frames = std::move (values);
    sample.sampleRate = 44100.0;

    core::Instrument instrument;
    instrument.name = "noise";
    instrument.samples.push_back (std::move (sample));
    instrument.regions.push_back ({ 0, 0, 119 });
    return instrument;
}

/** Runs `read` on a thread of its own under `watch`, the way the background load runs it. */
void readOnAThread (formats::LoadWatch& watch, const std::function<void()>& read)
{
    std::thread reader ([&]
    {
        const formats::LoadWatch::Scope scope (watch);
        read();
    });
    reader.join();
}
} // namespace

TEST (LoadWatch, ArchivesReadTheSameSayHowFarTheyGotAndStopWhereCancelled)
{
    testing_support::Watchdog watchdog (std::chrono::seconds (120), "the watched reads");
    testing_support::TempFolder temp;
    juce::String error;

    const auto songFile = temp.dir.getChildFile ("noise.quor");
    core::Song song;
    song.instruments.push_back (noiseInstrument (1 << 22));
    ASSERT_TRUE (formats::saveSongFile (song, songFile, error)) << error;
    const auto instrumentFile = temp.dir.getChildFile ("noise.quorinst");
    ASSERT_TRUE (formats::saveInstrumentFile (noiseInstrument (1 << 22), instrumentFile, error)) << error;

    struct Reader
    {
        const char* name;
        // Reads the file; the result as a song to compare, null when it failed.
        std::function<std::unique_ptr<core::Song> (juce::String&)> read;
    };
    const Reader readers[] = {
        { "a song", [&] (juce::String& why) { return formats::loadSongFile (songFile, why); } },
        { "an instrument", [&] (juce::String& why)
          {
              auto holder = std::make_unique<core::Song>();
              holder->instruments.emplace_back();
              return formats::loadInstrumentFile (instrumentFile, holder->instruments[0], why) ? std::move (holder) : nullptr;
          } },
    };

    for (const auto& reader : readers)
    {
        SCOPED_TRACE (reader.name);
        juce::String plainError;
        const auto plain = reader.read (plainError);
        ASSERT_NE (plain, nullptr) << plainError;

        // Watched and left alone: the same result, and the whole file seen.
        {
            formats::LoadWatch watch;
            std::unique_ptr<core::Song> watched;
            juce::String why;
            readOnAThread (watch, [&] { watched = reader.read (why); });
            ASSERT_NE (watched, nullptr) << why;
            EXPECT_TRUE (*watched == *plain);
            EXPECT_GT (watch.getProgress(), 0.95f);
        }

        // Cancelled once a fifth of the file is read: it stops there and hands back nothing.
        {
            formats::LoadWatch watch;
            std::atomic<bool> done { false };
            float cancelledAt = -1.0f;
            std::thread canceller ([&]
            {
                while (! done && watch.getProgress() < 0.2f)
                    std::this_thread::yield();
                cancelledAt = watch.getProgress();
                watch.cancel();
            });
            std::unique_ptr<core::Song> cancelled;
            juce::String why;
            readOnAThread (watch, [&] { cancelled = reader.read (why); });
            done = true;
            canceller.join();
            EXPECT_EQ (cancelled, nullptr);
            EXPECT_FALSE (why.isEmpty());
            EXPECT_LT (watch.getProgress() - cancelledAt, 0.25f) << "read on to " << watch.getProgress() << " after a cancel at " << cancelledAt;
        }
    }
}

TEST (LoadWatch, AModuleImportReadsTheSameAndACancelledOneHandsBackNothing)
{
    ItModuleDesc desc;
    desc.samples.push_back ({ "s", 1, 64, 1, 32, -1, 0, 0, 8363, { 1, 2, 3, 4 } });
    desc.patterns.assign (400, ItPatternDesc { packItPattern (64, { { 0, 0, 60, 1 }, { 63, 15, 62, 1 } }), 64 });
    const auto bytes = makeIt (desc);
    const auto plain = importItData (bytes.b.data(), bytes.b.size());
    ASSERT_TRUE (plain.has_value());

    formats::LoadWatch watch;
    std::optional<ModuleImportResult> watched;
    readOnAThread (watch, [&] { watched = importItData (bytes.b.data(), bytes.b.size()); });
    ASSERT_TRUE (watched.has_value());
    EXPECT_TRUE (watched->song == plain->song);

    watch.cancel();
    juce::String why;
    std::optional<ModuleImportResult> cancelled;
    readOnAThread (watch, [&] { cancelled = importItData (bytes.b.data(), bytes.b.size(), &why); });
    EXPECT_FALSE (cancelled.has_value());
    EXPECT_EQ (why, formats::loadCancelledMessage);

    // Off the watched thread nothing is cancelled.
    EXPECT_TRUE (importItData (bytes.b.data(), bytes.b.size()).has_value());
}
} // namespace load_watch_test
