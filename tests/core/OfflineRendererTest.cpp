/*
 * Renders small songs built in memory and checks the audio, the block sizes and the status that
 * come back. makeLevelSong builds a song whose output is a flat level, renderSong takes a snapshot
 * of it, runs a new renderer and gathers the blocks, and volumeAt turns one frame of that audio
 * back into a volume. The snapshot is taken inside renderSong, so a test must finish its edits to
 * the song before that call. Tests that watch the callbacks themselves call the renderer directly.
 */
#include "EngineTestHelpers.h"
#include "TestSongs.h"
#include "engine/OfflineRenderer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <thread>
#include <memory>
#include <vector>

namespace offline_renderer_test
{
using enginetest::makeInstrument;
using enginetest::makeSample;

namespace
{

struct Rendered
{
    std::vector<float> left, right;
    // Length of each delivered block, in order; together they add up to the size of left and of
    // right.
    std::vector<int> blocks;
    // 1 for a finished render, 0 when the block consumer returned false, -1 when the progress
    // callback cancelled.
    int result = 0;
};

// Snapshot and renderer are new on each call, so no state carries over and two calls can be
// compared sample by sample. The last fade frames fall to silence.
Rendered renderSong (const core::Song& song, std::int64_t frames, std::int64_t fade = 0, float gain = 1.0f)
{
    Rendered out;
    const auto snapshot = engine::buildSongSnapshot (song);
    auto renderer = std::make_unique<engine::OfflineRenderer>();
    out.result = renderer->render (snapshot, 44100.0, frames, fade, gain,
                                   [&] (const float* l, const float* r, int n)
                                   {
                                       // The samples are copied out here, so the result does not
                                       // depend on the renderer's buffers after the callback
                                       // returns.
                                       out.left.insert (out.left.end(), l, l + n);
                                       out.right.insert (out.right.end(), r, r + n);
                                       out.blocks.push_back (n);
                                       // Returning false would end the render with result 0.
                                       return true;
                                   },
                                   {});
    return out;
}

/** A one-track song whose instrument is a looped constant 0.5, so the output tells the volume. */
core::Song makeLevelSong (core::ModuleStyle style = core::ModuleStyle::Quor, int rows = 16)
{
    auto song = testsongs::makeSong ({ 1 }, rows, 1);
    song.moduleStyle = style;
    core::Sample s;
    // A constant reads the same at whatever pitch it is played, so the note number does not
    // disturb the level.
    s.frames.assign (1000, 0.5f);
    s.loopType = 1;
    // The loop covers the whole sample, so the note holds instead of running out after 1000
    // frames.
    s.loopEnd = 1000;
    song.instruments.push_back (makeInstrument (s));
    song.patterns[0].getCell (0, 0).note = 60;
    // Instrument numbers in cells count from 1; this one is instruments[0].
    song.patterns[0].getCell (0, 0).instrument = 1;
    return song;
}

// Divides out the sample's 0.5 and the centre pan gain, so full volume reads 1.0 and 64 of 127
// reads about 0.504. The frame is cut to a whole number and must lie inside the render, since the
// index is not checked.
float volumeAt (const Rendered& r, double frame)
{
    return r.left[(size_t) frame] / (0.5f * engine::centrePanGain);
}

// In frames at 44100 Hz: a row lasts 0.125 s and a tick is a sixth of that. Tests read between the
// edges, for example at rowLength * 1.5 = 8268.75, the middle of row 1.
constexpr double rowLength = 5512.5, tickLength = 918.75;

} // namespace

// Zero frames count as a finished render. Both callbacks share one counter, so a call to either
// would show.
TEST (OfflineRenderer, NothingToRenderCallsNothing)
{
    engine::OfflineRenderer renderer;
    int calls = 0;
    const auto result = renderer.render (engine::SongSnapshot(), 44100.0, 0, 0, 1.0f,
                                         [&] (const float*, const float*, int) { ++calls; return true; },
                                         [&] (const engine::OfflineRenderer::Progress&) { ++calls; return true; });
    EXPECT_EQ (result, 1);
    EXPECT_EQ (calls, 0);
}

TEST (OfflineRenderer, DeliversBlocksOfAtMost4096)
{
    const auto r = renderSong (makeLevelSong(), 10000);
    EXPECT_EQ (r.result, 1);
    // 4096 + 4096 + 1808 = 10000: the last block is cut to the frames that remain, not padded.
    EXPECT_EQ (r.blocks, (std::vector<int> { 4096, 4096, 1808 }));
}

TEST (OfflineRenderer, TwoRendersAreBitIdenticalIncludingChanceAndHumanize)
{
    auto song = makeLevelSong();
    for (int row = 0; row < 16; ++row)
    {
        auto& c = song.patterns[0].getCell (row, 0);
        c.note = (std::uint8_t) (48 + row);
        c.instrument = 1;
        c.effect = 0x12;
        c.param = 0x80;
        c.effect2 = 0x13;
        c.param2 = 0x40;
    }
    // 100000 frames are a little over 18 rows, so the comparison also covers what follows the
    // 16-row pattern, and the fade.
    const auto a = renderSong (song, 100000, 20000);
    const auto b = renderSong (song, 100000, 20000);
    EXPECT_EQ (a.left, b.left);
    EXPECT_EQ (a.right, b.right);
}

TEST (OfflineRenderer, PeakStaysBelowLimitAndTailFadesToZero)
{
    auto song = makeLevelSong();
    song.moduleGain = 8.0f;   // far too loud on purpose
    const std::int64_t total = 60000, fade = 44100;
    const auto r = renderSong (song, total, fade);

    float peak = 0.0f;
    for (size_t i = 0; i < r.left.size(); ++i)
        peak = std::max ({ peak, std::abs (r.left[i]), std::abs (r.right[i]) });
    // The upper bound shows the limiter holding; the lower one shows that the song was loud enough
    // to reach it.
    EXPECT_LT (peak, 0.95f);
    EXPECT_GT (peak, 0.9f);
    EXPECT_NEAR (r.left.back(), 0.0f, 1e-4f);

    // Half way through the fade the gain is one half.
    const auto loud = renderSong (song, total);
    // 60000 - 44100 / 2 = 37950, the middle of the fade.
    const auto half = (size_t) (total - fade / 2);
    // Half of the limited level is expected, so the fade has to come after the limiter: halving
    // the signal before it would not halve what leaves its curve.
    EXPECT_NEAR (r.left[half], loud.left[half] * 0.5f, 1e-5f);
}

TEST (OfflineRenderer, CancelFromProgressStopsWithinOneBlock)
{
    auto song = makeLevelSong();
    const auto snapshot = engine::buildSongSnapshot (song);
    auto renderer = std::make_unique<engine::OfflineRenderer>();
    int blocksAfterCancel = 0, progressCalls = 0;
    // Set by the progress callback and read by the block consumer, so a block delivered after the
    // cancel is counted.
    bool cancelled = false;
    // Slow consumer, so the progress report comes after a few blocks.
    const auto result = renderer->render (snapshot, 44100.0, 44100LL * 600, 0, 1.0f,
                                          [&] (const float*, const float*, int)
                                          {
                                              if (cancelled)
                                                  ++blocksAfterCancel;
                                              std::this_thread::sleep_for (std::chrono::milliseconds (5));
                                              return true;
                                          },
                                          [&] (const engine::OfflineRenderer::Progress& p)
                                          {
                                              ++progressCalls;
                                              EXPECT_GT (p.fraction, 0.0f);
                                              // One percent of ten minutes is 264600 frames, about
                                              // 65 blocks, so the first report has to come before
                                              // that many are through.
                                              EXPECT_LT (p.fraction, 0.01f);
                                              cancelled = true;
                                              return false;
                                          });
    EXPECT_EQ (result, -1);
    EXPECT_EQ (progressCalls, 1);
    EXPECT_EQ (blocksAfterCancel, 0);
}

TEST (OfflineRenderer, ConsumerFailureEndsTheRender)
{
    engine::OfflineRenderer renderer;
    int calls = 0;
    // 20000 frames would take five blocks. The consumer refuses the second, and the render stops
    // there with 0, distinct from the -1 of a cancel.
    EXPECT_EQ (renderer.render (engine::buildSongSnapshot (makeLevelSong()), 44100.0, 20000, 0, 1.0f,
                                [&] (const float*, const float*, int) { return ++calls < 2; }, {}),
               0);
    EXPECT_EQ (calls, 2);
}

TEST (OfflineRenderer, UnusableTempoAndLinesStillRenderAndEnd)
{
    auto song = makeLevelSong();
    // Zero, negative, not a number and infinite: none of them gives a usable row length, and lpb
    // is zero in each pass as well.
    const double tempos[] = { 0.0, -20.0, std::nan ("") , INFINITY };
    for (double bpm : tempos)
    {
        song.bpm = bpm;
        song.lpb = 0;
        const auto r = renderSong (song, 20000);
        EXPECT_EQ (r.result, 1);
        EXPECT_EQ (r.left.size(), 20000u);
        EXPECT_TRUE (std::isfinite (r.left[10000]));
        EXPECT_GT (volumeAt (r, 10000), 0.9f) << "the note plays at the fallback tempo";
    }
}

TEST (OfflineRenderer, RangeEndLetsVoicesRingWithoutWrappingToTheStart)
{
    // One pattern of 2 rows; the note sits on row 1, so a wrap to the start would not re-strike it,
    // but a row 0 with a note-cut shows any wrap.
    auto song = makeLevelSong (core::ModuleStyle::Quor, 2);
    auto& first = song.patterns[0].getCell (0, 0);
    // Clears the note and instrument that makeLevelSong put on row 0, so the effect stands alone
    // in the cell.
    first = core::NoteColumn {};
    first.effect = 0x0E;
    first.param = 0xC0;   // cut: silences the channel if row 0 ever plays again
    song.patterns[0].getCell (1, 0).note = 60;
    song.patterns[0].getCell (1, 0).instrument = 1;

    // Six rows are 33075 frames, three times the 11025 frames of the two-row pattern, so rows 2 to
    // 5 lie past its end.
    const auto r = renderSong (song, (std::int64_t) (rowLength * 6));
    EXPECT_GT (volumeAt (r, rowLength * 1.5), 0.9f);
    EXPECT_GT (volumeAt (r, rowLength * 5.5), 0.9f) << "the note rings on after the last row";
}

TEST (OfflineRenderer, AmigaLedFilterFollowsE0y)
{
    auto song = makeLevelSong();
    // The LED low-pass has unity gain at DC, so a constant level would show next to nothing of it;
    // the looped tone gives it something to change.
    core::Sample tone = makeSample (4000);
    tone.loopType = 1;
    tone.loopEnd = 4000;
    song.instruments[0] = makeInstrument (tone);
    song.amigaResampling = core::AmigaResampling::A500;
    auto plain = renderSong (song, 30000);
    song.patterns[0].getCell (2, 0).effect = 0x0E;   // E00: LED on from row 2
    song.patterns[0].getCell (2, 0).param = 0x00;
    auto led = renderSong (song, 30000);
    // Row 2 starts at frame 11025. Frame 4000 comes before the switch and must match exactly;
    // frame 29000 comes long after it.
    EXPECT_EQ (plain.left[4000], led.left[4000]) << "blocks before the row are untouched";
    EXPECT_NE (plain.left[29000], led.left[29000]);
}

//==============================================================================
// Effects, measured in the rendered audio.

TEST (TrackerEffects, VolumeSlidePerRowInTheSmoothStyle)
{
    auto song = makeLevelSong();
    for (int row = 1; row <= 3; ++row)
    {
        song.patterns[0].getCell (row, 0).effect = 0x0A;
        // 0F slides down by 15 once a row on a scale of 127: 127 on row 0, 112 on row 1 (0.882),
        // 97 on row 2 (0.764).
        song.patterns[0].getCell (row, 0).param = 0x0F;
    }
    const auto r = renderSong (song, 30000);
    EXPECT_NEAR (volumeAt (r, rowLength * 0.5), 1.0f, 1e-4f);
    EXPECT_NEAR (volumeAt (r, rowLength * 1.5), 1.0f - 15.0f / 127.0f, 1e-4f);
    EXPECT_NEAR (volumeAt (r, rowLength * 2.5), 1.0f - 30.0f / 127.0f, 1e-4f);
}

// This style counts volume to 64 and slides on the ticks after the first: 64 on tick 0, 49 on tick
// 1, 34 on tick 2. Reading half a tick in keeps clear of the change itself.
TEST (TrackerEffects, VolumeSlidePerTickInTheAuthenticStyle)
{
    auto song = makeLevelSong (core::ModuleStyle::Authentic);
    song.patterns[0].getCell (1, 0).effect = 0x0A;
    song.patterns[0].getCell (1, 0).param = 0x0F;
    const auto r = renderSong (song, 30000);
    EXPECT_NEAR (volumeAt (r, rowLength + 0.5 * tickLength), 1.0f, 1e-4f) << "tick 0 does not slide";
    EXPECT_NEAR (volumeAt (r, rowLength + 1.5 * tickLength), 1.0f - 15.0f / 64.0f, 1e-4f);
    EXPECT_NEAR (volumeAt (r, rowLength + 2.5 * tickLength), 1.0f - 30.0f / 64.0f, 1e-4f);
}

TEST (TrackerEffects, NoteCutByRowsOrByTick)
{
    struct Case { core::ModuleStyle style; std::uint8_t param; double soundsAt; double silentAt; };
    // The same command counts in two units. In the Quor style C1 lets the note last through row 0
    // and cuts it one row on; in the Authentic style C3 cuts at tick 3, between the readings at
    // frames 2664 and 3215.
    const Case cases[] = {
        { core::ModuleStyle::Quor, 0xC1, rowLength * 0.9, rowLength * 1.5 },
        { core::ModuleStyle::Authentic, 0xC3, tickLength * 2.9, tickLength * 3.5 },
    };
    for (const auto& c : cases)
    {
        auto song = makeLevelSong (c.style);
        song.patterns[0].getCell (0, 0).effect = 0x0E;
        song.patterns[0].getCell (0, 0).param = c.param;
        const auto r = renderSong (song, 20000);
        EXPECT_GT (volumeAt (r, c.soundsAt), 0.9f) << (int) c.param;
        EXPECT_NEAR (volumeAt (r, c.silentAt), 0.0f, 1e-6f) << (int) c.param;
    }
}

TEST (TrackerEffects, NoteDelayFiresAtItsTickOrNever)
{
    auto song = makeLevelSong();
    song.patterns[0].getCell (0, 0).effect = 0x0E;
    song.patterns[0].getCell (0, 0).param = 0xD3;
    auto r = renderSong (song, 20000);
    EXPECT_EQ (volumeAt (r, tickLength * 2.9), 0.0f);
    EXPECT_GT (volumeAt (r, tickLength * 3.0 + 300), 0.9f) << "ED3 with 6 ticks plays at tick 3";

    // Three ticks are numbered 0 to 2, so tick 3 does not come. The render runs on into row 3,
    // which shows that the note is dropped and not carried over to a later row.
    song.ticksPerRow = 3;
    r = renderSong (song, 20000);
    float peak = 0.0f;
    for (auto v : r.left)
        peak = std::max (peak, std::abs (v));
    EXPECT_EQ (peak, 0.0f) << "ED3 with 3 ticks per row never plays";
}

TEST (TrackerEffects, ProbabilityFFAlwaysPlays)
{
    auto song = makeLevelSong();
    song.patterns[0].getCell (0, 0).effect = 0x12;
    song.patterns[0].getCell (0, 0).param = 0xFF;
    const auto r = renderSong (song, 3000);
    // Frame 2000 lies in row 0, so the reading rests on a single roll of the chance.
    EXPECT_GT (volumeAt (r, 2000), 0.9f);
}

// Rows 1 and 2 hold no note, so both commands act on the one still ringing from row 0. The volume
// column replaces the 64 set before it: row 2 reads 32 / 127 = 0.252, not the product 0.127.
TEST (TrackerEffects, SetVolumeAndVolumeColumn)
{
    auto song = makeLevelSong();
    song.patterns[0].getCell (1, 0).effect = 0x0C;
    song.patterns[0].getCell (1, 0).param = 0x40;
    song.patterns[0].getCell (2, 0).volume = 0x20;
    const auto r = renderSong (song, 20000);
    EXPECT_NEAR (volumeAt (r, rowLength * 1.5), 64.0f / 127.0f, 1e-4f);
    EXPECT_NEAR (volumeAt (r, rowLength * 2.5), 32.0f / 127.0f, 1e-4f);
}

TEST (OfflineRenderer, ASampleOfNonFiniteValuesRendersFiniteOutput)
{
    // Samples read from files have such values replaced; one made in memory still must not
    // carry them to the output.
    auto song = makeLevelSong();
    auto& frames = song.instruments[0].samples[0].frames.edit();
    // Index 0 becomes NaN, 3 infinity, 6 NaN and so on, with two ordinary values between, so the
    // loop keeps meeting both kinds.
    for (size_t i = 0; i < frames.size(); i += 3)
        frames[i] = i % 2 == 0 ? std::numeric_limits<float>::quiet_NaN() : std::numeric_limits<float>::infinity();
    // Brings in the output filter, which feeds its own state back: a bad value let into it could
    // spoil the samples that follow.
    song.amigaResampling = core::AmigaResampling::A500;

    const auto out = renderSong (song, 20000);
    ASSERT_EQ (out.left.size(), 20000u);
    for (size_t i = 0; i < out.left.size(); ++i)
        ASSERT_TRUE (std::isfinite (out.left[i]) && std::isfinite (out.right[i])) << i;
}
} // namespace offline_renderer_test
