/*
 * Drives the engine's sequencer directly, one row or tick at a time, and checks the position,
 * tempo and voice state it leaves behind. Each test writes effects into a small song, builds a
 * snapshot of it, takes a context from the test renderer and calls processRow or processTick. The
 * context works on the renderer's own state, so a start row set or a snapshot replaced after the
 * context was made still takes effect, while an edit to the song is heard only after a new
 * snapshot is built. The later tests use a rig that plays one note at row 0 and read pitch and
 * position from its voice; audio is rendered only to move that voice forward.
 */
#include "EngineTestHelpers.h"
#include "TestSongs.h"
#include "engine/MetronomeClick.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <utility>
#include <vector>

namespace row_step_test
{
using enginetest::makeInstrument;
using enginetest::makeSample;

namespace
{

using Position = std::pair<int, int>;   // slot, row

/** Plays `count` row steps and records the position each one played. */
std::vector<Position> playRows (enginetest::TestRenderer& r, engine::RenderContext& ctx, int count)
{
    std::vector<Position> played;
    engine::PlaybackState state;
    // The context holds a bare pointer to this local state, so it is cleared again before
    // returning.
    ctx.playback = &state;
    for (int i = 0; i < count; ++i)
    {
        ctx.processRow();
        played.emplace_back (state.sequenceSlot.load(), state.row.load());
    }
    ctx.playback = nullptr;
    (void) r;
    return played;
}

void setEffect (core::Song& song, int pattern, int row, int column, std::uint8_t effect, std::uint8_t param)
{
    auto& c = song.patterns[(size_t) pattern].getCell (row, column);
    c.effect = effect;
    c.param = param;
}

// A slot counts when its row 0 is played, so a slot looping onto itself is listed again, but one
// entered further down by a break is not. The first position counts whatever its row.
std::vector<int> slotsOf (const std::vector<Position>& played)
{
    std::vector<int> slots;
    for (const auto& p : played)
        if (slots.empty() || p.second == 0)
            slots.push_back (p.first);
    return slots;
}

} // namespace

// The break stands in an earlier column than the jump and still loses, and its row is dropped too:
// row 16, limited to these four-row patterns, would have given row 3 of slot 5 instead of row 0.
TEST (RowStep, JumpWinsOverBreak)
{
    auto song = testsongs::makeSong ({ 1, 1, 1, 1 }, 4, 8);
    setEffect (song, 0, 0, 3, 0x0B, 0x05);
    setEffect (song, 0, 0, 1, 0x0D, 0x10);
    enginetest::TestRenderer r;
    r.snapshot = engine::buildSongSnapshot (song);
    auto ctx = r.context();
    const auto played = playRows (r, ctx, 2);
    EXPECT_EQ (played[1], Position (5, 0));
}

// The parameter is read as plain hex, so 0x10 is row 16. Slot 2 has only 8 rows, so the same break
// lands there on row 7, its last.
TEST (RowStep, BreakGoesToTheRowOfTheNextSlotOrItsLast)
{
    auto song = testsongs::makeSong ({ 1 }, 32, 3);
    song.setPatternLength (2, 8);
    setEffect (song, 0, 0, 0, 0x0D, 0x10);
    setEffect (song, 1, 16, 0, 0x0D, 0x10);
    enginetest::TestRenderer r;
    r.snapshot = engine::buildSongSnapshot (song);
    auto ctx = r.context();
    const auto played = playRows (r, ctx, 3);
    EXPECT_EQ (played[1], Position (1, 16));
    EXPECT_EQ (played[2], Position (2, 7));
}

// EE2 adds two repeats to the normal play, so row 5 is heard three times before row 6.
TEST (RowStep, PatternDelayRepeatsTheRow)
{
    auto song = testsongs::makeSong ({ 1 }, 16, 1);
    setEffect (song, 0, 5, 0, 0x0E, 0xE2);
    enginetest::TestRenderer r;
    r.snapshot = engine::buildSongSnapshot (song);
    auto ctx = r.context();
    r.row = 5;
    const auto played = playRows (r, ctx, 4);
    EXPECT_EQ (played, (std::vector<Position> { { 0, 5 }, { 0, 5 }, { 0, 5 }, { 0, 6 } }));
}

// E60 marks row 4 as the start and E63 on row 8 goes back three times. With the first pass that
// makes 4 x 5 = 20 steps, so step 20 is the first one beyond the loop, row 9.
TEST (RowStep, PatternLoopPlaysItsRowsFourTimes)
{
    auto song = testsongs::makeSong ({ 1 }, 16, 1);
    setEffect (song, 0, 4, 0, 0x0E, 0x60);
    setEffect (song, 0, 8, 0, 0x0E, 0x63);
    enginetest::TestRenderer r;
    r.snapshot = engine::buildSongSnapshot (song);
    auto ctx = r.context();
    r.row = 4;
    const auto played = playRows (r, ctx, 21);
    for (int pass = 0; pass < 4; ++pass)
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ (played[(size_t) (pass * 5 + i)].second, 4 + i) << "pass " << pass;
    EXPECT_EQ (played[20].second, 9);
}

// Patterns are one row long, so each step moves on by a slot. Playback starts at slot 0 and runs
// into the range before looping there, and the whole-song flag overrules the range. With looping
// off the position still returns to slot 0 and goes on; only the ended flag tells that the song is
// over.
TEST (RowStep, LoopModesAtTheEndOfPatternsAndSequence)
{
    auto song = testsongs::makeSong ({ 1 }, 1, 6);

    struct Case { const char* what; bool pattern, sequence, whole; std::vector<int> slots; bool ended; };
    const Case cases[] = {
        { "range 2..3", false, true, false, { 0, 1, 2, 3, 2, 3, 2, 3 }, false },
        { "whole song", false, true, true, { 0, 1, 2, 3, 4, 5, 0, 1 }, false },
        { "pattern", true, false, false, { 0, 0, 0, 0, 0, 0, 0, 0 }, false },
        { "off", false, false, false, { 0, 1, 2, 3, 4, 5, 0, 1 }, true },
    };
    for (const auto& c : cases)
    {
        song.loopPattern = c.pattern;
        song.loopSequence = c.sequence;
        song.loopWholeSong = c.whole;
        song.seqLoopStart = 2;
        song.seqLoopEnd = 3;
        enginetest::TestRenderer r;
        r.snapshot = engine::buildSongSnapshot (song);
        auto ctx = r.context();
        engine::PlaybackState state;
        ctx.playback = &state;
        std::vector<int> slots;
        for (int i = 0; i < 8; ++i)
        {
            ctx.processRow();
            slots.push_back (state.sequenceSlot.load());
        }
        EXPECT_EQ (slots, c.slots) << c.what;
        EXPECT_EQ (state.ended.load(), c.ended) << c.what;
    }
}

TEST (RowStep, LoopOffStopsAfterTheLastSlotWhenRenderingARange)
{
    auto song = testsongs::makeSong ({ 1 }, 2, 3);
    enginetest::TestRenderer r;
    r.snapshot = engine::buildSongSnapshot (song);
    auto ctx = r.context();
    std::uint8_t finished = 0;
    // Setting this pointer makes the end final: the song has 2 x 3 = 6 rows, and the last three of
    // the nine steps stay on the last one. The "off" case above, without it, carries on from slot
    // 0.
    ctx.sequenceFinished = &finished;
    const auto played = playRows (r, ctx, 9);
    EXPECT_EQ (slotsOf (played), (std::vector<int> { 0, 1, 2 }));
    EXPECT_EQ (finished, engine::RenderContext::songEnded);
    EXPECT_EQ (played.back(), Position (2, 1)) << "nothing plays after the last row";
}

TEST (RowStep, QueuedSlotPlaysAfterTheCurrentPattern)
{
    auto song = testsongs::makeSong ({ 1 }, 2, 6);
    enginetest::TestRenderer r;
    r.snapshot = engine::buildSongSnapshot (song);
    auto ctx = r.context();
    std::atomic<std::int32_t> queued { 4 };
    ctx.queuedSlot = &queued;
    // The request waits for the pattern's second row to finish, and is set to -1 once taken so
    // that it acts only once.
    const auto played = playRows (r, ctx, 4);
    EXPECT_EQ (slotsOf (played), (std::vector<int> { 0, 4 }));
    EXPECT_EQ (queued.load(), -1);
}

// A small value such as 6 sets the lines per beat, a larger one such as 0x14 = 20 or 0x7D = 125
// the tempo; the other of the two keeps its starting value of 4 or 120. The second column is
// ignored even when it would set the other one. For F06 a row then lasts 44100 x 60 / (6 x 120) =
// 3675 samples.
TEST (RowStep, TempoEffectsTheLeftmostDecides)
{
    struct Case { std::uint8_t first, second; double bpm; int lines; };
    const Case cases[] = {
        { 0x06, 0x7D, 120.0, 6 },
        { 0x7D, 0x06, 125.0, 4 },
        { 0x14, 0x00, 20.0, 4 },
        { 0x00, 0x7D, 120.0, 4 },   // F00 is leftmost and changes nothing
    };
    for (const auto& c : cases)
    {
        auto song = testsongs::makeSong ({ 1, 1 }, 4, 1);
        setEffect (song, 0, 0, 0, 0x0F, c.first);
        setEffect (song, 0, 0, 1, 0x0F, c.second);
        enginetest::TestRenderer r;
        r.snapshot = engine::buildSongSnapshot (song);
        r.timing.update (44100.0, 120.0, 4, 0);
        auto ctx = r.context();
        ctx.processRow();
        EXPECT_EQ (r.bpm, c.bpm) << (int) c.first;
        EXPECT_EQ (r.linesPerBeat, c.lines) << (int) c.first;
        EXPECT_NEAR (r.timing.samplesPerRow, 44100.0 * 60.0 / (c.lines * c.bpm), 1e-9);
    }
}

TEST (RowStep, MetronomeClicksOnBeatsWithAccentedBars)
{
    auto song = testsongs::makeSong ({ 1 }, 32, 1);
    enginetest::TestRenderer r;
    r.snapshot = engine::buildSongSnapshot (song);
    auto ctx = r.context();
    engine::PlaybackState state;
    state.metronomeOn = true;
    engine::MetronomeClick click;
    ctx.playback = &state;
    ctx.metronome = &click;
    std::vector<int> clickRows;
    for (int i = 0; i < 20; ++i)
    {
        ctx.processRow();
        if (click.isSounding())
            clickRows.push_back (state.row.load());
        // Runs the click out to its end, so that isSounding on the next row can only mean a new
        // click.
        click.render (nullptr, nullptr, 100000);
    }
    EXPECT_EQ (clickRows, (std::vector<int> { 0, 4, 8, 12, 16 }));
}

TEST (RowStep, HiddenColumnReleasesItsNote)
{
    auto song = testsongs::makeSong ({ 2 }, 4, 1);
    song.instruments.push_back (makeInstrument (makeSample (100000)));
    song.patterns[0].getCell (0, 1).note = 60;
    song.patterns[0].getCell (0, 1).instrument = 1;
    enginetest::TestRenderer r;
    r.snapshot = engine::buildSongSnapshot (song);
    auto ctx = r.context();
    ctx.processRow();
    ASSERT_NE (ctx.voiceOf (1), nullptr);

    // Hiding the column must not leave its note hanging: the next row after the new snapshot
    // releases the voice, which stays in place while it fades.
    song.setVisibleColumns (0, 1);
    r.snapshot = engine::buildSongSnapshot (song);
    ctx.processRow();
    EXPECT_TRUE (ctx.voiceOf (1)->releasing);
}

//==============================================================================
// Effects on pitch and position, read from the voice.

namespace
{
// A song with one track and a note 60 at row 0, which plays at step 1.0. The context refers to the
// renderer beside it, so a copied rig would still work on the first one's state.
struct EffectRig
{
    core::Song song;
    enginetest::TestRenderer r;
    engine::RenderContext ctx;

    explicit EffectRig (core::ModuleStyle style = core::ModuleStyle::Quor)
    {
        song = testsongs::makeSong ({ 1 }, 16, 1);
        song.moduleStyle = style;
        song.instruments.push_back (makeInstrument (makeSample (100000)));
        auto& c = song.patterns[0].getCell (0, 0);
        c.note = 60;
        c.instrument = 1;
    }

    // The snapshot is built here, so a test makes its changes to the song before this call.
    void playFirstRow()
    {
        r.snapshot = engine::buildSongSnapshot (song);
        ctx = r.context();
        ctx.processRow();
    }

    // Throws because the fatal gtest assertions only work in functions returning void; the
    // exception fails the test before a null voice is used.
    engine::Voice& start()
    {
        playFirstRow();
        auto* voice = ctx.voiceOf (0);
        if (voice == nullptr)
            throw std::runtime_error ("the first row started no voice");
        return *voice;
    }
};
}

// The ticks go round base note, first digit, second digit: 047 gives +4 semitones on tick 1, +7 on
// tick 2, the base on tick 3 and +4 again on tick 4.
TEST (TrackerEffects, ArpeggioStepsThroughItsNotesOnTicks)
{
    EffectRig rig;
    rig.song.patterns[0].getCell (0, 0).effect = 0x00;
    rig.song.patterns[0].getCell (0, 0).param = 0x47;
    // A note row with 047: the arpeggio starts on the ticks of the same row.
    auto& v = rig.start();
    std::vector<double> steps;
    for (int tick = 1; tick <= 5; ++tick)
    {
        rig.ctx.processTick (tick);
        steps.push_back (v.step);
    }
    const double up4 = std::exp2 (4.0 / 12.0), up7 = std::exp2 (7.0 / 12.0);
    EXPECT_DOUBLE_EQ (steps[0], up4);
    EXPECT_DOUBLE_EQ (steps[1], up7);
    EXPECT_DOUBLE_EQ (steps[2], 1.0);
    EXPECT_DOUBLE_EQ (steps[3], up4);
    rig.ctx.processRow();
    EXPECT_DOUBLE_EQ (v.step, 1.0) << "the next row starts from the base note";
}

// The high digit is the speed and the low one the depth: 4 x 0.75 = 3 is divided by the sample
// rate to give a rate per sample, and 8 gives a depth of 0.5.
TEST (TrackerEffects, VibratoDepthAndRateOnTheVoice)
{
    EffectRig rig;
    rig.song.patterns[0].getCell (0, 0).effect = 0x04;
    rig.song.patterns[0].getCell (0, 0).param = 0x48;
    auto& v = rig.start();
    EXPECT_FLOAT_EQ (v.vibratoDepth, 0.5f);
    EXPECT_FLOAT_EQ (v.vibratoRate, (float) (4 * 0.75 / 44100.0));
}

// The parameter counts blocks of 256 frames: 0x40 = 64, and 64 x 256 = 16384.
TEST (TrackerEffects, SampleOffsetStartsLater)
{
    EffectRig rig;
    rig.song.patterns[0].getCell (0, 0).effect = 0x09;
    rig.song.patterns[0].getCell (0, 0).param = 0x40;
    EXPECT_EQ (rig.start().position, 16384.0);
}

// The digit counts rows in the smooth style and ticks in the Authentic one. Rendering 1000 frames
// moves the voice well away from 0, so a position of 0 afterwards can only come from a retrigger.
// Tick 2 is skipped on purpose: the tick's number decides, not how many ticks were processed.
TEST (TrackerEffects, RetriggerEveryRowsOrTicks)
{
    {
        EffectRig rig;
        rig.song.patterns[0].getCell (0, 0).effect = 0x0E;
        rig.song.patterns[0].getCell (0, 0).param = 0x92;
        auto& v = rig.start();
        v.render (nullptr, nullptr, 1000);
        rig.ctx.processRow();
        EXPECT_GT (v.position, 900.0);
        v.render (nullptr, nullptr, 1000);
        rig.ctx.processRow();
        EXPECT_EQ (v.position, 0.0) << "E92 retriggers every two rows";
    }
    {
        EffectRig rig (core::ModuleStyle::Authentic);
        rig.song.patterns[0].getCell (0, 0).effect = 0x0E;
        rig.song.patterns[0].getCell (0, 0).param = 0x93;
        auto& v = rig.start();
        v.render (nullptr, nullptr, 1000);
        rig.ctx.processTick (1);
        EXPECT_GT (v.position, 900.0);
        rig.ctx.processTick (3);
        EXPECT_EQ (v.position, 0.0) << "E93 retriggers on tick 3";
    }
}

TEST (TrackerEffects, PortamentoSlidesSmoothlyOverTheRow)
{
    EffectRig rig;
    rig.song.patterns[0].getCell (1, 0).effect = 0x01;
    rig.song.patterns[0].getCell (1, 0).param = 0x10;   // one semitone a row
    auto& v = rig.start();
    rig.ctx.processRow();
    // A row lasts 44100 x 60 / (4 x 120) = 5512.5 samples, so the slide ends half a sample short
    // of its semitone, hence the wide tolerance.
    v.render (nullptr, nullptr, 5512);
    EXPECT_NEAR (v.step, std::exp2 (1.0 / 12.0), 1e-3);
}

TEST (TrackerEffects, MemoryOfZeroParameters)
{
    // A00 repeats the last slide in the Authentic style, stops it in the smooth style.
    for (auto style : { core::ModuleStyle::Quor, core::ModuleStyle::Authentic })
    {
        EffectRig rig (style);
        rig.song.patterns[0].getCell (1, 0).effect = 0x0A;
        rig.song.patterns[0].getCell (1, 0).param = 0x02;
        rig.song.patterns[0].getCell (2, 0).effect = 0x0A;
        rig.song.patterns[0].getCell (2, 0).param = 0x00;
        rig.start();
        rig.ctx.processRow();
        rig.ctx.processRow();
        EXPECT_EQ (rig.r.channels[0].volumeSlideOn != 0, style == core::ModuleStyle::Authentic);
    }
}

// Each 940 adds its 16384 to the running total twice, once before the note starts and once after.
// Row 0 starts at 16384 and leaves 32768; row 1 starts at 32768 + 16384 = 49152 and leaves 65536.
// Row 2 would start at 81920, past the sample's 70000 frames, so the voice is put at the end and
// the channel marked. Only row 0 names an instrument.
TEST (TrackerEffects, ProTrackerOffsetAccumulates)
{
    EffectRig rig (core::ModuleStyle::Authentic);
    rig.song.compatProfile = core::CompatProfile::Mod;
    rig.song.instruments[0] = makeInstrument (makeSample (70000));
    rig.song.instruments[0].samples[0].moduleSample = true;
    auto& pattern = rig.song.patterns[0];
    for (int row = 0; row < 3; ++row)
    {
        auto& c = pattern.getCell (row, 0);
        c.note = 60;
        c.instrument = row == 0 ? 1 : 0;
        c.effect = 0x09;
        c.param = 0x40;
    }
    auto& v = rig.start();
    EXPECT_EQ (v.position, 16384.0);
    EXPECT_EQ (rig.r.channels[0].offsetAccumulated, 32768.0);
    rig.ctx.processRow();
    EXPECT_EQ (rig.ctx.voiceOf (0)->position, 49152.0);
    EXPECT_EQ (rig.r.channels[0].offsetAccumulated, 65536.0);
    rig.ctx.processRow();
    EXPECT_EQ (rig.r.channels[0].offsetPastEnd, 1);
    EXPECT_EQ (rig.ctx.voiceOf (0)->position, 70000.0);
}

TEST (TrackerEffects, MutedTrackSilencesNotesButKeepsItsEffects)
{
    EffectRig rig;
    rig.song.tracks[0].muted = true;
    rig.song.patterns[0].getCell (0, 0).effect = 0x10;
    rig.song.patterns[0].getCell (0, 0).param = 0x20;
    // Uses playFirstRow because start would throw: the muted track gives no voice. The global
    // volume of 0x20 must still arrive, as 0.5.
    rig.playFirstRow();
    EXPECT_EQ (rig.ctx.voiceOf (0), nullptr);
    EXPECT_FLOAT_EQ (rig.r.globalVolume, 0.5f);
}

// The one-row pattern loops, so each step tries the same note again: 25600 / 256 = 100 hits
// expected. The spread is about 10, so the margin of 40 leaves a chance failure very unlikely.
TEST (TrackerEffects, ProbabilityZeroPlaysAboutOnceIn256)
{
    EffectRig rig;
    rig.song.patterns[0].getCell (0, 0).effect = 0x12;
    rig.song.patterns[0].getCell (0, 0).param = 0x00;
    rig.song.loopPattern = true;
    rig.song.setPatternLength (0, 1);
    rig.r.snapshot = engine::buildSongSnapshot (rig.song);
    rig.ctx = rig.r.context();
    int played = 0;
    for (int i = 0; i < 25600; ++i)
    {
        rig.ctx.processRow();
        if (auto* v = rig.ctx.voiceOf (0); v != nullptr && ! v->releasing)
        {
            ++played;
            // Releasing the voice keeps this hit from being counted again on later rows, where the
            // note did not play.
            v->release();
        }
    }
    EXPECT_NEAR (played, 100, 40);
}

// Note 72 lies an octave above the sounding 60, so its target step is 2.0. The cell names no
// instrument, and only the Authentic style takes the target all the same.
TEST (TrackerEffects, TonePortaTargetNeedsInstrumentOnlyInTheSmoothStyle)
{
    for (auto style : { core::ModuleStyle::Quor, core::ModuleStyle::Authentic })
    {
        EffectRig rig (style);
        auto& c = rig.song.patterns[0].getCell (1, 0);
        c.note = 72;
        c.instrument = 0;
        c.effect = 0x03;
        c.param = 0x20;
        rig.start();
        rig.ctx.processRow();
        const bool targetSet = std::abs (rig.r.channels[0].tonePortaTarget - 2.0) < 1e-9;
        EXPECT_EQ (targetSet, style == core::ModuleStyle::Authentic);
    }
}

// Two semitones at one a row are covered in rows 1 and 2. The 300 cells after that go on with the
// same speed, and the pitch must hold at the target instead of running past it.
TEST (TrackerEffects, TonePortaGlidesToItsTargetAndStops)
{
    EffectRig rig;
    auto& c = rig.song.patterns[0].getCell (1, 0);
    c.note = 62;
    c.instrument = 1;
    c.effect = 0x03;
    c.param = 0x10;   // a semitone a row
    for (int row = 2; row < 6; ++row)
    {
        rig.song.patterns[0].getCell (row, 0).effect = 0x03;
    }
    auto& v = rig.start();
    for (int row = 1; row < 6; ++row)
    {
        rig.ctx.processRow();
        // Rounded up from 5512.5 samples, so each row's slide is completed.
        v.render (nullptr, nullptr, 5513);
    }
    EXPECT_NEAR (v.step, std::exp2 (2.0 / 12.0), 1e-9);
}

TEST (TrackerEffects, E90NeverRetriggers)
{
    EffectRig rig;
    rig.song.patterns[0].getCell (0, 0).effect = 0x0E;
    rig.song.patterns[0].getCell (0, 0).param = 0x90;
    auto& v = rig.start();
    v.render (nullptr, nullptr, 1000);
    for (int i = 0; i < 4; ++i)
        rig.ctx.processRow();
    EXPECT_GT (v.position, 900.0);
}

// The step is the period constant divided by the period, so dividing the constant by the step
// gives the period back. 108 takes 8 from it on each tick.
TEST (TrackerEffects, AmigaPortamentoMovesThePeriodPerTick)
{
    EffectRig rig (core::ModuleStyle::Authentic);
    rig.song.compatProfile = core::CompatProfile::Mod;
    rig.song.patterns[0].getCell (0, 0).effect = 0x01;
    rig.song.patterns[0].getCell (0, 0).param = 0x08;
    auto& v = rig.start();
    const double constant = rig.r.channels[0].periodConstant;
    ASSERT_GT (constant, 0.0);
    const double period = constant / v.step;
    rig.ctx.processTick (1);
    EXPECT_NEAR (constant / v.step, period - 8.0, 1e-9);
    // Tick numbers stay within 1 to 5, since tick 0 belongs to the row itself: multiples of 6 are
    // replaced by 1. The 198 ticks ask for far more than is left, so the period has to rest at its
    // lower limit.
    for (int tick = 2; tick < 200; ++tick)
        rig.ctx.processTick (tick % 6 == 0 ? 1 : tick % 6);
    EXPECT_NEAR (constant / v.step, 113.0, 1e-9) << "periods stop at 113";
}
} // namespace row_step_test
