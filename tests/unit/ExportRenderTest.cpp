/*
 * Builds short songs in memory, turns them into snapshots, runs the export job on them and reads
 * the resulting files back to compare lengths, peaks, bytes and leftovers. Length tests set
 * computeExportFrames against hand-counted frames and against the engine's own measure of one
 * pass. Failure tests pass the job a writer maker that wraps or replaces the output stream, so a
 * refusal, a full disk or a sudden process end happens at a chosen byte or block. Files go into a
 * ScratchFolder made by the test itself, and counting its entries afterwards shows whether a
 * temporary file stayed behind.
 */
#include "ExportFixtures.h"
#include "engine/EffectCodes.h"
#include "engine/SongLength.h"
#include "engine/SoftLimit.h"
#include "formats/XmImport.h"
#include "formats/ExportJob.h"
#include "ui/editor/EditorFileRules.h"
#include "platform/SameBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace export_render_test
{
using namespace quornote;
using exporttest::makeToneSong;
using exporttest::readBack;
using exporttest::ScratchFolder;

namespace
{
// Fields not set here keep their defaults, so tests that need a gain, a normalise target or a
// channel count set it on the result. The default tail of 2 s adds 96000 frames at 48 kHz, a
// number that recurs in the expected totals.
ExportRenderSettings settingsFor (int format, int bits, double rate, float tail = 2.0f)
{
    ExportRenderSettings s;
    s.format = format;
    s.bitsPerSample = bits;
    s.sampleRate = rate;
    s.tailSeconds = tail;
    return s;
}

// Takes the two steps an export needs: the engine's snapshot of the song, then the export form of
// it. The scope is a default-made one, and the length tests count on it covering the whole
// sequence.
engine::SongSnapshot snapshotOf (const core::Song& song)
{
    return makeExportSnapshot (engine::buildSongSnapshot (song), {});
}

// Gives the largest absolute sample over all channels in the half-open range from start to end. A
// negative end means the end of the buffer, and an empty range gives 0. A caller that passes its
// own end must keep it within the buffer, as it is not clamped.
float peakOf (const juce::AudioBuffer<float>& audio, int start = 0, int end = -1)
{
    float peak = 0.0f;
    end = end < 0 ? audio.getNumSamples() : end;
    for (int c = 0; c < audio.getNumChannels(); ++c)
        for (int i = start; i < end; ++i)
            peak = std::max (peak, std::abs (audio.getSample (c, i)));
    return peak;
}

/** Writes raw bytes and stands in for a writer that fails, or for a slow disk. */
class FakeWriter : public juce::AudioFormatWriter
{
public:
    // A negative blocksBeforeFailing means the writer does not fail. The base class takes
    // ownership of the stream and deletes it with the writer.
    FakeWriter (juce::OutputStream* out, int blocksBeforeFailing, int firstBlockDelayMs)
        : juce::AudioFormatWriter (out, "fake", 48000.0, 2, 32), failAfter (blocksBeforeFailing), delayMs (firstBlockDelayMs)
    {
        // With this flag the int pointers that write() receives carry 32-bit float data, so the
        // declared depth of 32 bits means float samples.
        usesFloatingPointData = true;
    }

    bool write (const int**, int numSamples) override
    {
        // The delay comes before the first block alone. Progress reports depend on time, and a
        // short render could otherwise finish before a cancelling callback is asked again.
        if (blocks == 0 && delayMs > 0)
            juce::Thread::sleep (delayMs);   // long enough for the renderer's next progress report
        // The count covers blocks already accepted, so a limit of 2 takes two blocks and refuses
        // the third.
        if (failAfter >= 0 && blocks >= failAfter)
            return false;
        ++blocks;
        // Eight zero bytes per frame stand for two channels of 32 bits, which makes the file grow
        // as a real one would without encoding anything.
        return output->writeRepeatedByte (0, (size_t) numSamples * 8);
    }

    int failAfter, delayMs, blocks = 0;
};

// The settings are ignored: the fake is 48 kHz stereo whatever was asked for. Releasing the stream
// hands it to the writer, so the caller's pointer is empty afterwards, which is how a maker shows
// that it took the stream over.
ExportWriterMaker fakeWriter (int blocksBeforeFailing, int firstBlockDelayMs = 0)
{
    return [=] (std::unique_ptr<juce::OutputStream>& stream, const ExportRenderSettings&)
    {
        return std::unique_ptr<juce::AudioFormatWriter> (new FakeWriter (stream.release(), blocksBeforeFailing, firstBlockDelayMs));
    };
}
/** A disk that fills up after `room` bytes: later writes are refused, or (as a buffered stream
    that loses them at close) taken and dropped without a word. */
class FillingDisk : public juce::OutputStream
{
public:
    FillingDisk (std::unique_ptr<juce::OutputStream> inner, size_t roomBytes, bool refusesWhenFull)
        : out (std::move (inner)), room (roomBytes), refuses (refusesWhenFull) {}

    void flush() override { out->flush(); }
    bool setPosition (juce::int64 p) override { return out->setPosition (p); }
    // The position comes from the inner stream, so bytes that were dropped do not move it, even
    // though write() reported them as taken.
    juce::int64 getPosition() override { return out->getPosition(); }

    bool write (const void* data, size_t bytes) override
    {
        // A write that does not fit is lost whole, not in part. With room for 20 bytes, a write of
        // 12 goes through and a following one of 16 is lost entirely.
        if (written + bytes > room)
        {
            // Marking the disk as full makes later writes fail too, even small ones that would
            // have fitted in the space left over. Seeking back gives no room either, so a header
            // rewritten at close is lost as well.
            written = room;
            return ! refuses;
        }
        written += bytes;
        return out->write (data, bytes);
    }

private:
    std::unique_ptr<juce::OutputStream> out;
    size_t room, written = 0;
    bool refuses;
};

/** A stream whose process ends once `bytes` have gone through it. */
class KilledAfter : public juce::OutputStream
{
public:
    KilledAfter (std::unique_ptr<juce::OutputStream> inner, size_t bytes) : out (std::move (inner)), left (bytes) {}

    void flush() override { out->flush(); }
    bool setPosition (juce::int64 p) override { return out->setPosition (p); }
    juce::int64 getPosition() override { return out->getPosition(); }

    bool write (const void* data, size_t bytes) override
    {
        // The write that would reach the limit is not passed on, so the inner stream receives
        // fewer bytes than the limit and the subtraction below cannot wrap. _exit runs no
        // destructors and no exit handlers, so no cleanup code gets the chance to remove the
        // temporary file. Status 0 tells the parent that the end came from here.
        if (bytes >= left)
            _exit (0);
        left -= bytes;
        return out->write (data, bytes);
    }

private:
    std::unique_ptr<juce::OutputStream> out;
    size_t left;
};

// Unlike fakeWriter, this keeps the real encoder and puts the failing disk beneath it, so headers,
// encoded blocks and the final rewrite at close all meet the limit.
ExportWriterMaker fillingDisk (size_t room, bool refuses)
{
    return [=] (std::unique_ptr<juce::OutputStream>& stream, const ExportRenderSettings& settings)
    {
        std::unique_ptr<juce::OutputStream> disk = std::make_unique<FillingDisk> (std::move (stream), room, refuses);
        return makeExportWriter (disk, settings);
    };
}
} // namespace

// A row lasts 60 / (bpm * lines per beat) seconds. At 125 BPM and 4 lines that is 0.12 s, so 64
// rows take 7.68 s, or 368640 frames at 48 kHz. The third case is 100 slots of 12 s, cut to 600 s
// with the tail inside that limit. At 44100.5 Hz the song comes to 338691.84 frames and the
// fraction is dropped.
TEST (ExportFrames, SongThenTailCutAtTheCap)
{
    struct Case { int rows, patterns; double bpm; int lpb; float tail; double rate; std::int64_t total; bool cut; };
    const Case cases[] = {
        { 64, 1, 125.0, 4, 2.0f, 48000.0, 464640, false },             // 368640 song + 96000 tail
        { 64, 1, 125.0, 4, 0.0f, 44100.0, 338688, false },
        { 96, 100, 120.0, 4, 2.0f, 48000.0, 600 * 48000, true },       // 20 minutes
        { 64, 1, 0.0, 0, 0.5f, 44100.0, 352800 + 22050, false },       // unusable tempo and lines: 120 BPM, 4 lines
        { 64, 1, 125.0, 4, 2.0f, 44100.5, 338691 + 88201, false },  // fractional host rate
    };

    for (const auto& c : cases)
    {
        auto song = makeToneSong (c.rows, c.bpm, c.lpb, c.patterns);
        // Pointing each slot at pattern 0 makes the length depend on the number of slots rather
        // than on which patterns they name.
        for (int p = 0; p < c.patterns; ++p)
            song.sequence[(size_t) p] = 0;
        const auto frames = computeExportFrames (snapshotOf (song), settingsFor (exportWav, 16, c.rate, c.tail));
        EXPECT_EQ (frames.totalFrames, c.total) << c.rows << " rows x " << c.patterns << " at " << c.rate;
        EXPECT_EQ (frames.cutAtCap, c.cut);
        EXPECT_EQ (frames.rows, c.rows * c.patterns);
    }

    auto empty = makeToneSong();
    empty.sequence.clear();
    // With no rows the count is the 2 s tail alone, so totalFrames above zero does not prove there
    // is something to render. Callers have to look at rows.
    const auto none = computeExportFrames (snapshotOf (empty), settingsFor (exportWav, 16, 48000.0));
    EXPECT_EQ (none.rows, 0);
    EXPECT_EQ (none.totalFrames, 96000);   // the job refuses it for want of rows
}

// In an authentic XM song a tick lasts 2.5 / bpm seconds: 0.02 s at 125 BPM, or 882 samples at
// 44.1 kHz. Two patterns of 16 rows at 3 ticks give 32 * 3 * 882 = 84672 frames, and the 1 s tail
// adds 44100.
TEST (ExportFrames, ModuleSongsLastOnePassOfTheirOwnSpeedAndJumps)
{
    // Speed 3 at 125 BPM: rows of 3 ticks of 882 samples, half what the row count says.
    auto song = makeToneSong (16, 125.0, 4, 2);
    song.compatProfile = core::CompatProfile::Xm;
    song.moduleStyle = core::ModuleStyle::Authentic;
    song.ticksPerRow = 3;
    const auto settings = settingsFor (exportWav, 16, 44100.0, 1.0f);
    EXPECT_EQ (computeExportFrames (snapshotOf (song), settings).totalFrames, 32 * 3 * 882 + 44100);

    // A jump back to the start at the end of the last slot ends the song after one pass
    // instead of running to the cap.
    song.patterns[1].getCell (15, 0).effect = engine::EffectCode::jumpToSlot;
    song.patterns[1].getCell (15, 0).param = 0;
    const auto once = computeExportFrames (snapshotOf (song), settings);
    EXPECT_EQ (once.totalFrames, 32 * 3 * 882 + 44100);
    EXPECT_FALSE (once.cutAtCap);

    // The same song made here is timed by its rows and lines per beat.
    song.compatProfile = core::CompatProfile::Native;
    // A row is now 0.12 s, or 5292 samples, which is 6 ticks' worth: the speed of 3 set above no
    // longer counts. The jump back to slot 0 is still in the song and still ends it after one
    // pass.
    EXPECT_EQ (computeExportFrames (snapshotOf (song), settings).totalFrames, 32 * 5292 + 44100);
}

TEST (ExportFrames, NativeSongsLastAsTheyPlayWithTheirTempoBreaksAndJumps)
{
    // Four patterns of 64 rows at 125 BPM and 4 lines: 30.72 s when counted by rows.
    const auto withEffect = [] (auto&& edit)
    {
        auto song = makeToneSong (64, 125.0, 4, 4);
        song.sequence = { 0, 1, 2, 3 };
        edit (song);
        return song;
    };
    const auto effectAt = [] (core::Song& song, int pattern, int row, std::uint8_t effect, std::uint8_t param)
    {
        auto& cell = song.patterns[(size_t) pattern].getCell (row, 0);
        cell.effect = effect;
        cell.param = param;
    };
    namespace EffectCode = engine::EffectCode;

    struct Case { const char* what; core::Song song; };
    const Case cases[] = {
        { "tempo 80 halfway", withEffect ([&] (core::Song& s) { effectAt (s, 2, 0, EffectCode::setTempo, 80); }) },
        { "8 lines per beat from the start", withEffect ([&] (core::Song& s) { effectAt (s, 0, 0, EffectCode::setTempo, 8); }) },
        { "ticks per row", withEffect ([&] (core::Song& s) { effectAt (s, 1, 0, EffectCode::setSpeed, 3); }) },
        { "breaks after 16 rows", withEffect ([&] (core::Song& s) { for (int p = 0; p < 4; ++p) effectAt (s, p, 15, EffectCode::patternBreak, 0); }) },
        { "jump from the first slot to the last", withEffect ([&] (core::Song& s) { effectAt (s, 0, 7, EffectCode::jumpToSlot, 3); }) },
    };

    ScratchFolder folder;
    const double rate = 44100.0;
    const double byRows = 4 * 64 * 60.0 / (125.0 * 4);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto snap = snapshotOf (c.song);
        const double pass = engine::songLengthSeconds (snap, {}, rate);
        ASSERT_GT (pass, 1.0);
        // Ticks per row do not change how long a row lasts in a native song, so this case is
        // expected to keep the plain length. The others must differ by over a second, or they
        // would pass without testing the effect.
        if (std::string (c.what) != "ticks per row")
        {
            EXPECT_GT (std::abs (pass - byRows), 1.0) << "the case changes nothing";
        }

        // The file holds the pass and the tail, give or take one render block.
        const auto settings = settingsFor (exportWav, 16, rate, 1.0f);
        const auto target = folder.dir.getChildFile ("length.wav");
        ASSERT_TRUE (runExportJob (snap, target, settings, {}));
        const auto back = readBack (target, false);
        ASSERT_NE (back.reader, nullptr);
        // The first term is the pass in frames and the second is the 1 s tail, which equals the
        // rate.
        EXPECT_NEAR ((double) back.reader->lengthInSamples, pass * rate + rate, 4096.0);

        // The dialog's estimate is the same pass.
        const auto scopes = makeExportScopes (engine::buildSongSnapshot (c.song), 0, rate);
        EXPECT_NEAR (scopes[0].seconds, pass, 0.001);
    }
}

// Checks the frame count on a module with its own tempo and speed changes, where no hand count is
// at hand. The engine's pass length serves as the reference, rounded to frames, with 96000 added
// for the 2 s tail.
TEST (ExportFrames, RealModuleEndsAfterOnePass)
{
    const juce::File module (QUOR_TEST_DATA_DIR "/modules/menu.xm");
    if (! module.existsAsFile())
        GTEST_SKIP() << "no modules in the test data";

    const auto imported = importXmFile (module);
    ASSERT_TRUE (imported.has_value());
    const auto snap = snapshotOf (imported->song);
    const auto frames = computeExportFrames (snap, settingsFor (exportOgg, 16, 48000.0, 2.0f));
    const double pass = engine::songLengthSeconds (snap, {}, 48000.0);
    EXPECT_GT (pass, 1.0);
    EXPECT_FALSE (frames.cutAtCap);
    EXPECT_EQ (frames.totalFrames, std::llround (pass * 48000.0) + 96000);
}

// Both loop markers are inclusive: start 1 and end 3 of { 0, 1, 2, 3, 2 } give { 1, 2, 3 }. A
// pattern scope yields a sequence of one slot, or an empty one when the index is negative or
// beyond the last pattern. An empty sequence is how a scope with nothing in it reaches the job,
// which then refuses it.
TEST (ExportSnapshot, KeepsTheScopeAndClearsEveryLoop)
{
    auto song = makeToneSong (16, 125.0, 4, 4);
    song.sequence = { 0, 1, 2, 3, 2 };
    song.seqLoopStart = 1;
    song.seqLoopEnd = 3;
    song.loopPattern = song.loopSequence = song.loopWholeSong = true;
    const auto built = engine::buildSongSnapshot (song);

    struct Case { engine::RenderScope scope; std::vector<std::int32_t> sequence; };
    const Case cases[] = {
        { { engine::RenderScope::wholeSong, -1 }, { 0, 1, 2, 3, 2 } },
        { { engine::RenderScope::loopRange, -1 }, { 1, 2, 3 } },
        { { engine::RenderScope::currentPattern, 2 }, { 2 } },
        { { engine::RenderScope::currentPattern, 4 }, {} },        // the pattern has gone
        { { engine::RenderScope::currentPattern, -1 }, {} },
    };

    for (const auto& c : cases)
    {
        const auto snap = makeExportSnapshot (built, c.scope);
        EXPECT_EQ (snap.sequence, c.sequence) << "kind " << c.scope.kind << " pattern " << c.scope.patternIndex;
        // The three flags add up to 0 when none of them is set; one left on would let playback
        // repeat instead of coming to an end.
        EXPECT_EQ (snap.loopPattern + snap.loopSequence + snap.loopWholeSong, 0);
        // A narrowed scope has a shorter sequence, so markers counted in the old slots would point
        // at the wrong place or past the end.
        if (c.scope.kind != engine::RenderScope::wholeSong)
        {
            EXPECT_EQ (snap.seqLoopStart, -1);
        }
        // The pattern list keeps its size even when one slot is left, because the sequence refers
        // to patterns by index.
        EXPECT_EQ (snap.patterns.size(), built.patterns.size());
    }

    // Loop markers that run past the sequence no longer name a range.
    auto moved = built;
    // The sequence has five slots, so the last valid index is 4 and an end of 5 is one too far.
    // The result is empty rather than trimmed to fit.
    moved.seqLoopEnd = 5;
    EXPECT_TRUE (makeExportSnapshot (moved, { engine::RenderScope::loopRange, -1 }).sequence.empty());
    moved.seqLoopStart = moved.seqLoopEnd = -1;
    EXPECT_TRUE (makeExportSnapshot (moved, { engine::RenderScope::loopRange, -1 }).sequence.empty());
}

// The gain is target / peak: 0.989 / 0.5 = 1.978, and 0.989 / 2 = 0.4945, so loud songs are turned
// down. A peak of 0.01 would need 98.9 and gets 64. A peak of 0 or one in a million counts as
// silence and keeps gain 1, which also avoids dividing by zero.
TEST (ExportJob, NormaliseGainReachesTheTargetAtMost64Times)
{
    struct Case { float peak, gain; };
    const Case cases[] = {
        { 0.0f, 1.0f }, { 0.000001f, 1.0f }, { 0.01f, 64.0f }, { 0.5f, 1.978f }, { 0.989f, 1.0f }, { 2.0f, 0.4945f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (normaliseGain (c.peak, 0.989f), c.gain, 1e-4f) << c.peak;
}

// Each pair of format and rate must give the frame count worked out beforehand, for Ogg as well as
// for the lossless formats. At 44.1 kHz that is 84672 frames of song and 22050 of tail, 106722 in
// all.
TEST (ExportJob, WritesEveryFormatAtEveryRateAndReadsBack)
{
    ScratchFolder folder;
    const auto snap = snapshotOf (makeToneSong (16));   // 1.92 s at 125 BPM

    struct Format { int format, bits; const char* name; int readBits; bool floating; };
    const Format formats[] = {
        { exportWav, 16, "wav16", 16, false }, { exportWav, 24, "wav24", 24, false }, { exportWav, 32, "wav32f", 32, true },
        { exportFlac, 16, "flac", 24, false },   // FLAC is 24-bit whatever the bit depth says
        { exportOgg, 24, "ogg", 16, true },      // Vorbis decodes to floats whatever it was given
    };

    for (const double rate : { 44100.0, 48000.0, 96000.0 })
        for (const auto& f : formats)
        {
            const auto settings = settingsFor (f.format, f.bits, rate, 0.5f);
            const auto target = folder.dir.getChildFile (juce::String (f.name) + "_" + juce::String ((int) rate)
                                                         + getFormatExtension (f.format));
            const auto expected = computeExportFrames (snap, settings).totalFrames;
            const bool written = runExportJob (snap, target, settings, {});
            SCOPED_TRACE (target.getFileName());

            // A codec that refuses a rate fails without leaving anything behind.
            if (! written)
            {
                ADD_FAILURE() << "not written";
                EXPECT_FALSE (target.exists());
                continue;
            }

            const auto r = readBack (target);
            ASSERT_NE (r.reader, nullptr);
            EXPECT_EQ (r.reader->sampleRate, rate);
            EXPECT_EQ (r.reader->numChannels, 2u);
            EXPECT_EQ ((int) r.reader->bitsPerSample, f.readBits);
            EXPECT_EQ (r.reader->usesFloatingPointData, f.floating);
            EXPECT_EQ (r.reader->lengthInSamples, expected);
            // The first 1.5 s lie inside the 1.92 s of song, so the tail has no part in the peak.
            // The expected level is the tone's 0.5 after the gain of a centred pan, with some
            // slack for what Vorbis changes.
            EXPECT_NEAR (peakOf (r.audio, 0, (int) (rate * 1.5)), 0.5f * engine::centrePanGain, 0.02f);
        }

    // Five formats at three rates, with the depth and the rate in the names so that no file
    // replaces another.
    EXPECT_EQ (folder.files().size(), 15);   // no temporary file left
}

TEST (ExportJob, AnOggOfALoudSongDecodesUnderFullScale)
{
    // A square wave driven into the limiter, which holds it just under 0.95. WAV and FLAC give
    // that back; Vorbis rings over it as it decodes, so the Ogg is written lower, as far as it
    // must and no further, and no decoded sample goes over full scale.
    ScratchFolder folder;
    auto song = makeToneSong (32);
    auto& frames = song.instruments[0].samples[0].frames.edit();
    // Runs of 25 frames at full level either way form a square wave with a period of 50 frames.
    // Its steep edges are what make a lossy codec overshoot.
    for (size_t i = 0; i < frames.size(); ++i)
        frames[i] = (i / 25) % 2 == 0 ? 1.0f : -1.0f;
    const auto snap = snapshotOf (song);

    struct Format { int format, bits; const char* file; float lowest, highest; };
    const Format formats[] = { { exportWav, 32, "loud.wav", 0.94f, 0.95f }, { exportFlac, 24, "loud.flac", 0.94f, 0.95f },
                               { exportOgg, 16, "loud.ogg", 0.85f, 1.0f } };
    for (const auto& f : formats)
    {
        auto settings = settingsFor (f.format, f.bits, 44100.0, 0.0f);
        // Four times the level pushes the wave well into the limiter, so the peak in the file is
        // set by the limiter and not by the song.
        settings.gain = 4.0f;
        const auto target = folder.dir.getChildFile (f.file);
        ASSERT_TRUE (runExportJob (snap, target, settings, {})) << f.file;

        const auto r = readBack (target);
        ASSERT_NE (r.reader, nullptr) << f.file;
        const float peak = peakOf (r.audio);
        std::printf ("%s decodes with a peak of %.4f\n", f.file, peak);
        EXPECT_GE (peak, f.lowest) << f.file;
        EXPECT_LE (peak, f.highest) << f.file;
    }
    EXPECT_EQ (folder.files().size(), 3) << "no temporary file left";
}

// Feeds the same samples to the export's writer and to the framework's, then compares the finished
// files byte by byte, headers and padding included. The list mixes values past full scale,
// infinities, NaN and signed zeros with random ones, since clipping and rounding are where two
// converters would part.
TEST (ExportJob, IntegerFilesHoldTheBytesTheFrameworksOwnWritersWrite)
{
    // Edges of the clip, the rounding ties of each bit depth, tiny and odd lengths.
    std::vector<float> left { -2.0f, -1.0f, std::nextafter (-1.0f, 0.0f), -0.5f, -1.0e-30f, 0.0f, -0.0f, 1.0e-30f,
                              0.5f, std::nextafter (1.0f, 0.0f), 1.0f, 1.5f, std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN() };
    for (const int bits : { 16, 24 })
        for (int k = -3; k <= 3; ++k)
            left.push_back (((float) k + 0.5f) / (float) (1 << (bits - 1)));
    // The fixed seed gives the same samples on each run. They reach from -1.2 to 1.2, so some of
    // them clip.
    juce::Random random (59);
    for (int i = 0; i < 4002; ++i)   // an odd count of frames: a 24-bit mono file needs its pad byte
        left.push_back (random.nextFloat() * 2.4f - 1.2f);
    // The reversed copy gives the right channel different data, so swapped or repeated channels
    // would not pass.
    std::vector<float> right (left.rbegin(), left.rend());

    for (const int bits : { 16, 24 })
        for (const int format : { exportWav, exportFlac })
            for (const int channels : { 1, 2 })
            {
                SCOPED_TRACE (juce::String (format == exportWav ? "wav " : "flac ") + juce::String (bits) + " bits, "
                              + juce::String (channels) + " channels");
                auto settings = settingsFor (format, bits, 48000.0);
                settings.numChannels = channels;
                juce::MemoryBlock theirs, ours;
                std::vector<int> scratch;
                for (auto* bytes : { &theirs, &ours })
                {
                    // Ours: the export's writer; theirs: the framework's own for the format.
                    std::unique_ptr<juce::OutputStream> stream = std::make_unique<juce::MemoryOutputStream> (*bytes, false);
                    std::unique_ptr<juce::AudioFormatWriter> writer;
                    if (bytes == &ours)
                        writer = makeExportWriter (stream, settings);
                    else if (format == exportWav)
                        writer.reset (juce::WavAudioFormat().createWriterFor (stream.release(), 48000.0, (unsigned int) channels, bits, {}, 0));
                    else
                        writer.reset (juce::FlacAudioFormat().createWriterFor (stream.release(), 48000.0, (unsigned int) channels, 24, {},
                                                                               settings.flacQuality));
                    ASSERT_NE (writer, nullptr);
                    // In pieces of every length, as the renderer's blocks come.
                    for (size_t at = 0, piece = 1; at < left.size(); at += piece, piece = piece * 3 + 1)
                    {
                        const auto n = (int) std::min (piece, left.size() - at);
                        const float* data[] = { left.data() + at, right.data() + at };
                        EXPECT_TRUE (bytes == &theirs ? writer->writeFromFloatArrays (data, channels, n)
                                                      : writeFloatBlock (*writer, data, channels, n, scratch));
                    }
                }
                // Two empty blocks would compare as equal, so the size is checked first.
                ASSERT_GT (ours.getSize(), left.size());
                EXPECT_TRUE (platform::sameBytes (ours, theirs));
            }
}

// The cut falls at 600 s and the 2 s tail lies within it, so the fade runs from frame 598000 to
// 600000 at 1000 Hz. The three readings are taken a second before it, at its middle where the
// level is half, and at the last frame.
TEST (ExportJob, LongSongIsCutAtTenMinutesWithItsTailFaded)
{
    ScratchFolder folder;
    auto song = makeToneSong (96, 120.0, 4, 100);   // 100 slots of 12 s: 20 minutes
    for (auto& slot : song.sequence)
        slot = 0;
    const auto target = folder.dir.getChildFile ("long.wav");
    const auto settings = settingsFor (exportWav, 32, 1000.0, 2.0f);   // a low rate keeps the file small

    ASSERT_TRUE (runExportJob (snapshotOf (song), target, settings, {}));
    const auto r = readBack (target);
    ASSERT_NE (r.reader, nullptr);
    ASSERT_EQ (r.reader->lengthInSamples, 600 * 1000);

    const float level = 0.5f * engine::centrePanGain;
    EXPECT_NEAR (r.audio.getSample (0, 597000), level, 1e-3f);            // before the tail
    EXPECT_NEAR (r.audio.getSample (0, 599000), level * 0.5f, 1e-3f);     // half way through it
    EXPECT_LT (std::abs (r.audio.getSample (0, 599999)), 1e-3f);
}

// A normalised export renders twice, first to measure the peak and then to write, and the progress
// shows both halves. The expected peaks follow the gain: 0.01 * 64 = 0.64, while 0.4 needs about
// 2.47 and so reaches the target, which the soft limit then lowers a little.
TEST (ExportJob, NormaliseRaisesQuietSongsAtMost64TimesAndLeavesSilence)
{
    ScratchFolder folder;
    auto settings = settingsFor (exportWav, 32, 48000.0, 0.0f);
    settings.normaliseTarget = 0.989f;

    struct Case { float songPeak, filePeak; };
    const Case cases[] = {
        { 0.0f, 0.0f },            // silence stays at gain 1
        { 0.01f, 0.64f },          // raised by 64, not by 98.9
        { 0.4f, engine::softLimitSample (0.989f) },   // at the target, then through the soft limit
    };

    for (const auto& c : cases)
    {
        const auto song = makeToneSong (16, 125.0, 4, 1, exporttest::levelForPeak (c.songPeak));
        const auto target = folder.dir.getChildFile ("norm.wav");
        std::vector<float> reports;
        ASSERT_TRUE (runExportJob (snapshotOf (song), target, settings, [&] (float f) { reports.push_back (f); return true; }));

        const auto r = readBack (target);
        EXPECT_NEAR (peakOf (r.audio), c.filePeak, 1e-3f) << c.songPeak;

        // The bar runs to half way while measuring, then on to the end while writing.
        ASSERT_GE (reports.size(), 2u);
        EXPECT_EQ (reports.back(), 1.0f);
        // An exact 0.5 has to be among the reports, as it marks the change from measuring to
        // writing.
        const auto half = std::find (reports.begin(), reports.end(), 0.5f);
        ASSERT_NE (half, reports.end());
        for (auto it = reports.begin(); it != half; ++it)
            EXPECT_LE (*it, 0.5f);
        for (auto it = half; it != reports.end(); ++it)
            EXPECT_GE (*it, 0.5f);
        EXPECT_TRUE (std::is_sorted (reports.begin(), reports.end()));
    }
}

// An earlier file under the target's name must survive any way of stopping, and no temporary file
// may remain beside it. The cases stop the job while it measures, while it writes and before it
// has a writer at all.
TEST (ExportJob, TargetStaysAsItWasAfterCancelOrFailedWrite)
{
    ScratchFolder folder;
    const auto target = folder.dir.getChildFile ("take.wav");
    const auto snap = snapshotOf (makeToneSong (32));

    struct Case
    {
        const char* what;
        bool normalise;
        std::function<bool (float)> progress;
        ExportWriterMaker writer;
    };
    const Case cases[] = {
        { "cancel while measuring", true, [] (float) { return false; }, {} },
        { "cancel while writing", true, [] (float f) { return f <= 0.5f; }, fakeWriter (-1, 80) },
        { "cancel while writing unnormalised", false, [] (float) { return false; }, fakeWriter (-1, 80) },
        { "writer refuses a block", false, {}, fakeWriter (2) },
        { "no writer", false, {}, [] (std::unique_ptr<juce::OutputStream>&, const ExportRenderSettings&) { return nullptr; } },
    };

    for (const auto& c : cases)
    {
        ASSERT_TRUE (target.replaceWithText ("the take before"));
        auto settings = settingsFor (exportWav, 16, 48000.0);
        // A target of 0 switches normalising off, so there is no measuring half and the job goes
        // straight to writing.
        settings.normaliseTarget = c.normalise ? 0.989f : 0.0f;

        EXPECT_FALSE (runExportJob (snap, target, settings, c.progress, c.writer)) << c.what;
        EXPECT_EQ (target.loadFileAsString(), "the take before") << c.what;
        EXPECT_EQ (folder.files().size(), 1) << c.what << ": a temporary file was left";
    }

    // The same export without interruption replaces it.
    EXPECT_TRUE (runExportJob (snap, target, settingsFor (exportWav, 16, 48000.0), {}));
    EXPECT_NE (target.loadFileAsString(), "the take before");
    EXPECT_EQ (folder.files().size(), 1);
}

// Runs each format against a disk that refuses and one that drops silently. In the second kind
// each write reports success, yet the job must still fail, keep the earlier file and name the
// folder in its message.
TEST (ExportJob, AFullDiskFailsWithItsCauseAndKeepsTheEarlierFile)
{
    ScratchFolder folder;
    const auto snap = snapshotOf (makeToneSong (32));

    for (const int format : { exportWav, exportFlac, exportOgg })
    {
        // The disk fills at the start, within the headers, and half-way through the file.
        const auto whole = folder.dir.getChildFile ("whole" + getFormatExtension (format));
        ASSERT_TRUE (runExportJob (snap, whole, settingsFor (format, 16, 48000.0), {}));
        const auto size = (size_t) whole.getSize();
        // The trial file is there for its size, from which the half-way point is taken. It has to
        // go, as the checks below expect the target to be the one file in the folder.
        whole.deleteFile();
        ASSERT_GT (size, (size_t) 8192);

        for (const bool refuses : { true, false })
            for (const size_t room : { (size_t) 0, (size_t) 20, size / 2 })
            {
                const auto what = getFormatExtension (format) + (refuses ? " refused" : " dropped") + " after " + juce::String ((int) room);
                SCOPED_TRACE (what);
                const auto target = folder.dir.getChildFile ("take" + getFormatExtension (format));
                ASSERT_TRUE (target.replaceWithText ("the take before"));
                const auto before = target.loadFileAsString();

                juce::String why;
                EXPECT_FALSE (runExportJob (snap, target, settingsFor (format, 16, 48000.0), {}, fillingDisk (room, refuses), &why));
                EXPECT_EQ (target.loadFileAsString(), before);
                EXPECT_EQ (folder.files().size(), 1) << "a temporary file was left";
                EXPECT_TRUE (why.contains (folder.dir.getFullPathName())) << why;
                target.deleteFile();
            }
    }
}

// Each failure must leave a message the user can act on: the empty range, the path that could not
// be written, or the encoder with its rate and channel count.
TEST (ExportJob, FailuresSayWhatFailedAndWhere)
{
    ScratchFolder folder;
    juce::String why;
    auto empty = makeToneSong();
    empty.sequence.clear();
    EXPECT_FALSE (runExportJob (snapshotOf (empty), folder.dir.getChildFile ("e.wav"), settingsFor (exportWav, 16, 48000.0), {}, {}, &why));
    EXPECT_EQ (why, "There is nothing to render in the chosen range.");

    const auto blocker = folder.dir.getChildFile ("blocker");
    ASSERT_TRUE (blocker.replaceWithText ("x"));
    // The parent of this target is a plain file, so nothing can be created beneath it.
    EXPECT_FALSE (runExportJob (snapshotOf (makeToneSong (8)), blocker.getChildFile ("t.wav"), settingsFor (exportWav, 16, 48000.0),
                                {}, {}, &why));
    EXPECT_TRUE (why.contains (blocker.getFullPathName())) << why;

    const auto locked = folder.dir.getChildFile ("locked");
    ASSERT_TRUE (locked.createDirectory());
    ASSERT_TRUE (locked.setReadOnly (true));
    // Trying to create a file shows whether the read-only flag has any effect for this user. Where
    // it has none the export would succeed, so the check is skipped.
    if (! locked.getChildFile ("probe").create().wasOk())     // root may write anywhere
    {
        EXPECT_FALSE (runExportJob (snapshotOf (makeToneSong (8)), locked.getChildFile ("t.wav"), settingsFor (exportWav, 16, 48000.0),
                                    {}, {}, &why));
        // Leaving out the first letter matches the word with or without a capital.
        EXPECT_TRUE (why.contains (locked.getFullPathName()) && why.contains ("ermission")) << why;
    }
    // Restores write access so that the folder can be cleared away like the others.
    locked.setReadOnly (false);

    const ExportWriterMaker refusingCodec = [] (std::unique_ptr<juce::OutputStream>&, const ExportRenderSettings&) { return nullptr; };
    EXPECT_FALSE (runExportJob (snapshotOf (makeToneSong (8)), folder.dir.getChildFile ("t.ogg"), settingsFor (exportOgg, 16, 48000.0),
                                {}, refusingCodec, &why));
    EXPECT_EQ (why, "The Ogg Vorbis encoder refused to write t.ogg in " + folder.dir.getFullPathName() + " (48000 Hz, 2 channels).");
}

// Both failures must also leave the folder as it was: no target for an empty song, and just the
// blocker when the path cannot exist.
TEST (ExportJob, NothingToRenderOrNowhereToWriteFails)
{
    ScratchFolder folder;
    auto empty = makeToneSong();
    empty.sequence.clear();
    const auto target = folder.dir.getChildFile ("empty.wav");
    EXPECT_FALSE (runExportJob (snapshotOf (empty), target, settingsFor (exportWav, 16, 48000.0), {}));
    EXPECT_FALSE (target.exists());

    // A folder that cannot exist: its parent is a file.
    const auto blocker = folder.dir.getChildFile ("blocker");
    ASSERT_TRUE (blocker.replaceWithText ("x"));
    const auto unwritable = blocker.getChildFile ("sub").getChildFile ("take.wav");
    EXPECT_FALSE (runExportJob (snapshotOf (makeToneSong (8)), unwritable, settingsFor (exportWav, 16, 48000.0), {}));
    EXPECT_EQ (folder.files().size(), 1);
}

TEST (ExportJob, RealModuleExportsAudiblyInEveryFormat)
{
    const juce::File module (QUOR_TEST_DATA_DIR "/modules/menu.xm");
    if (! module.existsAsFile())
        GTEST_SKIP() << "no modules in the test data";

    const auto imported = importXmFile (module);
    ASSERT_TRUE (imported.has_value());
    ASSERT_FALSE (imported->song.sequence.empty());

    // Its first slots, the way "Loop range" exports them.
    auto built = engine::buildSongSnapshot (imported->song);
    built.seqLoopStart = 0;
    // The end marker is inclusive, so at most slots 0 to 3 are taken. A module of two slots gives
    // an end of 1, which keeps the range valid; an empty sequence was ruled out above.
    built.seqLoopEnd = std::min (3, (int) built.sequence.size() - 1);
    const auto snap = makeExportSnapshot (built, { engine::RenderScope::loopRange, -1 });

    ScratchFolder folder;
    for (const int format : { exportWav, exportFlac, exportOgg })
    {
        const auto target = folder.dir.getChildFile ("menu" + getFormatExtension (format));
        ASSERT_TRUE (runExportJob (snap, target, settingsFor (format, 24, 44100.0, 1.0f), {})) << target.getFileName();
        const auto r = readBack (target);
        ASSERT_NE (r.reader, nullptr);
        // A low bar on purpose: it tells sound from silence without tying the test to the module's
        // exact level.
        EXPECT_GT (peakOf (r.audio), 0.05f) << target.getFileName();
        EXPECT_EQ (r.reader->lengthInSamples, computeExportFrames (snap, settingsFor (format, 24, 44100.0, 1.0f)).totalFrames);
    }
}

// Needs a real process end, so the export runs in a forked child while the parent looks at what is
// left on disk. The next export to the same target must then succeed and remove the leftovers,
// without touching a file whose name merely begins alike.
TEST (ExportJob, AKilledExportLeavesTheEarlierTakeAndTheNextExportTakesItsLeftoverAway)
{
    ScratchFolder folder;
    const auto target = folder.dir.getChildFile ("take.wav");
    const auto snap = snapshotOf (makeToneSong (32));
    const auto settings = settingsFor (exportWav, 16, 48000.0);
    ASSERT_TRUE (target.replaceWithText ("the take before"));

    // The process ends once the file holds 64 KB, as a crash or a kill from outside would end it.
    const auto child = fork();
    ASSERT_GE (child, 0);
    if (child == 0)
    {
        // The whole file would be about 1.1 MB: 5.84 s at 48 kHz with 4 bytes per frame. The limit
        // of 65536 bytes is therefore reached well before the export is done.
        runExportJob (snap, target, settings, {}, [] (std::unique_ptr<juce::OutputStream>& stream, const ExportRenderSettings& s)
        {
            std::unique_ptr<juce::OutputStream> killed = std::make_unique<KilledAfter> (std::move (stream), 65536);
            return makeExportWriter (killed, s);
        });
        // Reached when the export returned instead of being ended, and status 1 reports that.
        // Using _exit here keeps the child from running on into the rest of the test or destroying
        // its copy of the parent's folder object.
        _exit (1);
    }
    int status = 0;
    waitpid (child, &status, 0);
    ASSERT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0) << "the export was never killed";
    EXPECT_EQ (target.loadFileAsString(), "the take before");
    // The two entries are the earlier take and the unfinished temporary file.
    EXPECT_EQ (folder.files().size(), 2) << "the killed export left nothing to tidy up";

    // What an export killed in an earlier version left, and a file of the user's that only looks
    // like it.
    const auto oldLeftover = folder.dir.getChildFile (".take_temp7f3a91c2.wav");
    // The name shares the start .take_temp with the leftover, but goes on with letters that are
    // not all hexadecimal digits.
    const auto usersOwn = folder.dir.getChildFile (".take_templates.wav");
    ASSERT_TRUE (oldLeftover.replaceWithText ("x") && usersOwn.replaceWithText ("y"));

    ASSERT_TRUE (runExportJob (snap, target, settings, {}));
    EXPECT_NE (target.loadFileAsString(), "the take before");
    juce::StringArray names;
    for (const auto& file : folder.files())
        names.add (file.getFileName());
    names.sort (false);
    // Comparing the full list checks three things at once: both leftovers are gone, the user's
    // file is kept, and the new take is in place. Sorting makes the result independent of the
    // order in which the folder is read.
    EXPECT_EQ (names.joinIntoString (" "), ".take_templates.wav take.wav");
}
} // namespace export_render_test
