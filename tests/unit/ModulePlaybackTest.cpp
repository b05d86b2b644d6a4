// Songs imported from modules play as the classic players play them: rows of classic ticks,
// speed and tempo changes, tempo held in live playback, the end of a song played once, and the
// length of one pass. Native songs keep their timing and sound.
#include "EngineTestHelpers.h"
#include "ProcessorInternals.h"
#include "NativeReferenceSong.h"
#include "TestSongs.h"
#include "core/QuorNoteAudioProcessor.h"
#include "engine/EffectCodes.h"
#include "engine/OfflineRenderer.h"
#include "engine/SongLength.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace module_playback_test
{
namespace EffectCode = engine::EffectCode;

namespace
{
constexpr double playbackRate = 44100.0;
constexpr std::int64_t tick125 = 882;   // 2.5 / 125 s at 44.1 kHz

/** A constant, looped sample: the output level tells the note's volume. */
core::Instrument levelInstrument (float level)
{
    core::Sample s;
    s.frames.assign (1000, level);
    s.loopType = 1;
    s.loopEnd = 1000;
    s.moduleSample = true;
    return enginetest::makeInstrument (s);
}

/** A song as an importer leaves it: Authentic style, a module profile, speed and tempo of its own. */
core::Song moduleSong (int rows = 16, int patterns = 1, int speed = 6, double bpm = 125.0,
                       core::CompatProfile profile = core::CompatProfile::Xm)
{
    auto song = testsongs::makeSong ({ 1, 1 }, rows, patterns);
    song.moduleStyle = core::ModuleStyle::Authentic;
    song.compatProfile = profile;
    song.ticksPerRow = speed;
    song.bpm = bpm;
    song.instruments.push_back (levelInstrument (0.5f));
    song.instruments.push_back (levelInstrument (0.25f));
    return song;
}

core::NoteColumn& cell (core::Song& song, int pattern, int row, int column = 0)
{
    return song.patterns[(size_t) pattern].getCell (row, column);
}

void setEffect (core::Song& song, int pattern, int row, int column, std::uint8_t effect, std::uint8_t param)
{
    auto& c = cell (song, pattern, row, column);
    c.effect = effect;
    c.param = param;
}

/** The sample at which each row starts, driving the row and tick events block by block as the
    drivers do. */
std::vector<std::int64_t> rowStarts (const core::Song& song, int rows, int blockLength = 512)
{
    enginetest::TestRenderer r;
    r.snapshot = engine::buildSongSnapshot (song);
    r.bpm = r.snapshot.bpm;
    r.linesPerBeat = r.snapshot.linesPerBeat;
    r.ticksPerRow = r.snapshot.ticksPerRow;
    r.timing.classicTicks = r.snapshot.isModuleSong() ? 1 : 0;
    r.timing.update (playbackRate, r.bpm, r.linesPerBeat, r.ticksPerRow);
    auto ctx = r.context (playbackRate);

    std::vector<std::int64_t> starts;
    for (std::int64_t block = 0; (int) starts.size() < rows && block < 100000; ++block)
    {
        // Before each event the tick counter names it; the call for the block's end has offset n.
        ctx.playBlockEvents (blockLength, [&] (int offset)
        {
            if (offset < blockLength && r.timing.tickCounter == 0)
                starts.push_back (block * blockLength + offset);
        });
    }
    return starts;
}

std::vector<std::int64_t> lengths (const std::vector<std::int64_t>& starts)
{
    std::vector<std::int64_t> out;
    for (size_t i = 1; i < starts.size(); ++i)
        out.push_back (starts[i] - starts[i - 1]);
    return out;
}

struct Rendered
{
    std::vector<float> left;
    std::int64_t songEnd = -1;
};

Rendered render (const core::Song& song, std::int64_t frames)
{
    Rendered out;
    const auto snapshot = engine::buildSongSnapshot (song);
    auto renderer = std::make_unique<engine::OfflineRenderer>();
    renderer->render (snapshot, playbackRate, frames, 0, 1.0f, [&] (const float* l, const float*, int n)
    {
        out.left.insert (out.left.end(), l, l + n);
        return true;
    }, {});
    out.songEnd = renderer->getSongEndFrame();
    return out;
}
} // namespace

//============================================================================== Row length
TEST (ModulePlayback, RowsAreClassicTicksOfWholeSamples)
{
    struct Case { int speed; double bpm; std::int64_t row; };
    const Case cases[] = {
        { 3, 125.0, 2646 },          // 3 x 882: twice the pace of speed 6
        { 6, 125.0, 5292 },
        { 6, 150.0, 6 * 735 },
        { 4, 140.0, 4 * 787 },       // 787.5 rounded down, as the classic players count
        { 1, 32.0, 3445 },
    };
    for (const auto& c : cases)
    {
        auto song = moduleSong (16, 1, c.speed, c.bpm);
        song.lpb = 4;
        for (auto length : lengths (rowStarts (song, 10)))
            EXPECT_EQ (length, c.row) << "speed " << c.speed << " at " << c.bpm;
    }
}

TEST (ModulePlayback, SpeedChangeRetimesItsRowAndTheRowsAfter)
{
    auto song = moduleSong (16, 1, 6);
    setEffect (song, 0, 4, 1, EffectCode::setSpeed, 3);
    const auto rows = lengths (rowStarts (song, 10));
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ (rows[(size_t) r], 6 * tick125) << "row " << r;
    for (int r = 4; r < 9; ++r)
        EXPECT_EQ (rows[(size_t) r], 3 * tick125) << "row " << r;
}

TEST (ModulePlayback, TempoChangeRetimesTheTicksFromItsRow)
{
    auto song = moduleSong (16, 1, 6);
    setEffect (song, 0, 2, 0, EffectCode::setTempo, 250);
    const auto rows = lengths (rowStarts (song, 6));
    EXPECT_EQ (rows[1], 6 * tick125);
    EXPECT_EQ (rows[2], 6 * 441);
    EXPECT_EQ (rows[3], 6 * 441);
}

TEST (ModulePlayback, NativeSongsKeepTheirRowLength)
{
    // Ticks per row divide a native song's row; they do not time it.
    engine::RowTiming timing;
    timing.update (playbackRate, 120.0, 4, 3);
    EXPECT_EQ (timing.samplesPerRow, 5512.5);
    EXPECT_EQ (timing.samplesPerTick, 5512.5 / 3.0);

    timing.classicTicks = 1;
    timing.update (playbackRate, 120.0, 4, 3);
    EXPECT_EQ (timing.samplesPerTick, 918.0);
    EXPECT_EQ (timing.samplesPerRow, 3 * 918.0);
}

TEST (ModulePlayback, NativeSongRendersAsBefore)
{
    // Checksums of the render of a native song made before module songs got classic ticks.
    struct Case { core::ModuleStyle style; std::uint64_t hash; };
    const Case cases[] = { { core::ModuleStyle::Quor, 17874243560684807360ull }, { core::ModuleStyle::Authentic, 17913012505207525900ull } };
    for (const auto& c : cases)
    {
        const auto song = nativereference::makeSong (c.style);
        const auto snapshot = engine::buildSongSnapshot (song);
        auto renderer = std::make_unique<engine::OfflineRenderer>();
        std::uint64_t hash = 1469598103934665603ull;
        renderer->render (snapshot, playbackRate, nativereference::frames, 44100, 1.0f, [&] (const float* l, const float* r, int n)
        {
            for (int i = 0; i < n; ++i)
                hash = nativereference::mix (nativereference::mix (hash, l[i]), r[i]);
            return true;
        }, {});
        EXPECT_EQ (hash, c.hash) << (int) c.style;
    }
}

//============================================================================== Song end
TEST (ModulePlayback, JumpBackEndsTheSongOnceWithItsTail)
{
    auto song = moduleSong (4, 2);
    song.sequence = { 0, 1 };
    cell (song, 0, 0) = { 48, 1 };                       // level 0.5
    cell (song, 1, 0) = { 48, 2 };                       // level 0.25
    setEffect (song, 1, 3, 1, EffectCode::jumpToSlot, 0);
    const std::int64_t row = 6 * tick125;

    const auto r = render (song, 20 * row);
    EXPECT_EQ (r.songEnd, 8 * row);
    const float late = std::abs (r.left[(size_t) (12 * row)]);
    EXPECT_NEAR (late, 0.25f * engine::centrePanGain * song.moduleGain, 1e-4f)
        << "the last note rings on and the first row does not play again";
    EXPECT_NEAR (engine::songLengthSeconds (song), 8.0 * (double) row / playbackRate, 1e-9);
}

TEST (ModulePlayback, PatternLoopInsideTheSongDoesNotEndIt)
{
    auto song = moduleSong (4, 2);
    setEffect (song, 0, 0, 0, EffectCode::extended, 0x60);
    setEffect (song, 0, 1, 0, EffectCode::extended, 0x62);
    setEffect (song, 1, 3, 0, EffectCode::jumpToSlot, 0);
    const std::int64_t row = 6 * tick125;

    // Rows 0 and 1 three times, rows 2 and 3, then the second pattern: 12 rows.
    const auto r = render (song, 30 * row);
    EXPECT_EQ (r.songEnd, 12 * row);
    EXPECT_NEAR (engine::songLengthSeconds (song), 12.0 * (double) row / playbackRate, 1e-9);
}

TEST (ModulePlayback, JumpBeyondTheOrderListEndsAModuleSong)
{
    auto song = moduleSong (4, 3);
    setEffect (song, 0, 3, 0, EffectCode::jumpToSlot, 0xFE);
    EXPECT_NEAR (engine::songLengthSeconds (song), 4.0 * 6 * tick125 / playbackRate, 1e-9);

    // A native song's jump beyond its sequence still goes to the last slot.
    song.compatProfile = core::CompatProfile::Native;
    song.moduleStyle = core::ModuleStyle::Quor;
    song.ticksPerRow = 0;
    song.bpm = 120.0;
    EXPECT_NEAR (engine::songLengthSeconds (song), 8 * 0.125, 1e-9);
}

TEST (ModulePlayback, BreakOutOfTheLastSlotEndsTheSong)
{
    auto song = moduleSong (8, 2);
    setEffect (song, 1, 2, 0, EffectCode::patternBreak, 0);
    EXPECT_NEAR (engine::songLengthSeconds (song), 11.0 * 6 * tick125 / playbackRate, 1e-9);
    EXPECT_EQ (render (song, 20 * 6 * tick125).songEnd, 11 * 6 * tick125);
}

//============================================================================== Volume slides
namespace
{
/** Volume of the module song's note at a frame: its output over the level instrument's. */
float noteVolumeAt (const Rendered& r, const core::Song& song, std::int64_t frame)
{
    return std::abs (r.left[(size_t) frame]) / (0.5f * engine::centrePanGain * song.moduleGain);
}
} // namespace

TEST (ModulePlayback, FineVolumeSlidesStepInSixtyFourths)
{
    auto song = moduleSong (16, 1);
    cell (song, 0, 0) = { 48, 1, 64 };                  // volume 64 of 127
    for (int r = 1; r <= 6; ++r)
        setEffect (song, 0, r, 0, EffectCode::extended, 0xA1);
    const std::int64_t row = 6 * tick125;
    const auto r = render (song, 9 * row);
    EXPECT_NEAR (noteVolumeAt (r, song, row / 2), 64.0f / 127.0f, 1e-4f);
    EXPECT_NEAR (noteVolumeAt (r, song, 8 * row), 64.0f / 127.0f + 6.0f / 64.0f, 1e-4f);

    // A native song in the Authentic style keeps its steps of 127ths.
    song.compatProfile = core::CompatProfile::Native;
    const auto native = render (song, 9 * row);
    const double nativeRow = 44100.0 * 60.0 / (4 * 125.0);
    EXPECT_NEAR (noteVolumeAt (native, song, (std::int64_t) (8.5 * nativeRow)), 64.0f / 127.0f + 6.0f / 127.0f, 1e-4f);
}

TEST (ModulePlayback, ContinuousEffectsLastOnlyForTheirRow)
{
    auto song = moduleSong (16, 1);
    cell (song, 0, 0) = { 48, 1 };
    setEffect (song, 0, 1, 0, EffectCode::volumeSlide, 0x02);    // five ticks of 2/64 down
    const std::int64_t row = 6 * tick125;
    const auto r = render (song, 6 * row);
    EXPECT_NEAR (noteVolumeAt (r, song, 5 * row), 1.0f - 10.0f / 64.0f, 1e-4f) << "row 2 carries no slide";

    // A native song keeps its slide running until a cell stops it.
    song.compatProfile = core::CompatProfile::Native;
    const auto native = render (song, 6 * row);
    EXPECT_LT (noteVolumeAt (native, song, 5 * row), 1.0f - 20.0f / 64.0f);
}

TEST (ModulePlayback, ProTrackerNotesPlayAtTheirTablePeriods)
{
    auto song = moduleSong (4, 1, 6, 125.0, core::CompatProfile::Mod);
    enginetest::TestRenderer r;
    r.snapshot = engine::buildSongSnapshot (song);
    auto ctx = r.context (playbackRate);
    auto stepOf = [&] (int note)
    {
        ctx.triggerNote (0, note, 1, 255);
        return ctx.voiceOf (0)->step;
    };
    const double c1 = stepOf (48);
    EXPECT_NEAR (stepOf (60) / c1, 856.0 / 428.0, 1e-12);
    EXPECT_NEAR (stepOf (49) / c1, 856.0 / 808.0, 1e-12);    // not quite a tempered semitone
    EXPECT_NEAR (stepOf (83) / c1, 856.0 / 113.0, 1e-12);

    // A finetuned sample plays the periods of its finetune's lowest octave, halved for each
    // octave above with the fractions kept: at -3, A-1 is 520 and B-2 926 / 2.
    song.instruments[0].samples[0].fineTuning = -3.0f / 8.0f;
    r.snapshot = engine::buildSongSnapshot (song);
    auto tuned = r.context (playbackRate);
    const auto tunedStep = [&] (int note)
    {
        tuned.triggerNote (0, note, 1, 255);
        return tuned.voiceOf (0)->step;
    };
    EXPECT_NEAR (tunedStep (57) / c1, 856.0 / 520.0, 1e-12);
    EXPECT_NEAR (tunedStep (71) / c1, 856.0 / 231.5, 1e-12);
}

TEST (ModulePlayback, GlobalVolumeSlidesOnEveryTickInTheModulesSteps)
{
    struct Case { core::CompatProfile profile; std::uint8_t slide; float after; };
    const Case cases[] = {
        { core::CompatProfile::Xm, 0x10, 0.5f + 5.0f / 64.0f },     // five ticks after the first
        { core::CompatProfile::It, 0x10, 0.5f + 5.0f / 128.0f },    // IT counts to 128
        { core::CompatProfile::It, 0xF4, 0.5f - 4.0f / 128.0f },    // IT's fine slide: once
        { core::CompatProfile::It, 0x4F, 0.5f + 4.0f / 128.0f },
    };
    for (const auto& c : cases)
    {
        auto song = moduleSong (16, 1, 6, 125.0, c.profile);
        cell (song, 0, 0) = { 48, 1 };
        setEffect (song, 0, 0, 1, EffectCode::setGlobalVolume, 0x20);
        setEffect (song, 0, 1, 1, EffectCode::globalVolumeSlide, c.slide);
        const std::int64_t row = 6 * tick125;
        const auto r = render (song, 4 * row);
        // The renderer applies the global volume block by block: read a block that starts after row 1.
        EXPECT_NEAR (noteVolumeAt (r, song, 3 * row), c.after, 1e-4f) << (int) c.profile << " " << (int) c.slide;
    }
}

//============================================================================== New-note actions
TEST (ModulePlayback, ANewNoteLeavesTheOldOneAsItsInstrumentSays)
{
    // Instrument 1 (level 0.5) plays from row 0, instrument 2 (0.25, cut) follows on row 2 on the
    // same channel. The level three ticks into row 2 and in row 4, against the old note's alone.
    struct Case { core::NewNoteAction action; bool envelope; double during, after; };
    const Case cases[] = {
        { core::NewNoteAction::Cut,      true,  0.5, 0.5 },   // released at once, as always
        { core::NewNoteAction::Continue, true,  1.5, 1.5 },   // held on its sustain under the new note
        { core::NewNoteAction::NoteOff,  true,  1.0, 0.5 },   // down its envelope in six ticks
        { core::NewNoteAction::NoteFade, false, 1.0, 0.5 },   // out by its fadeout in six ticks
    };
    const std::int64_t row = 6 * tick125;
    for (const auto& c : cases)
    {
        auto song = moduleSong (16, 1, 6, 125.0, core::CompatProfile::It);
        auto& old = song.instruments[0];
        old.newNoteAction = c.action;
        if (c.envelope)
        {
            old.volumeEnvelope.points = { { 0, 1.0f }, { 1, 1.0f }, { 7, 0.0f } };
            old.volumeEnvelope.enabled = old.volumeEnvelope.sustainEnabled = true;
            old.volumeEnvelope.sustainPoint = 1;
        }
        else
        {
            old.fadeout = 32768 / 6;
        }
        cell (song, 0, 0) = { 48, 1 };
        cell (song, 0, 2) = { 48, 2 };

        const auto r = render (song, 5 * row);
        const double alone = noteVolumeAt (r, song, row);
        ASSERT_GT (alone, 0.1);
        EXPECT_NEAR (noteVolumeAt (r, song, 2 * row + 3 * tick125) / alone, c.during, 0.02) << (int) c.action;
        EXPECT_NEAR (noteVolumeAt (r, song, 4 * row + row / 2) / alone, c.after, 0.02) << (int) c.action;
    }
}

TEST (ModulePlayback, AFullPoolTakesTheQuietestNoteLeftSoundingBeforeDroppingANote)
{
    using Start = engine::RenderContext::NoteStart;
    auto countActive = [] (const enginetest::TestRenderer& r)
    {
        int n = 0;
        for (const auto& v : r.voices)
            n += v.active;
        return n;
    };

    for (auto action : { core::NewNoteAction::Continue, core::NewNoteAction::Cut })
    {
        auto song = moduleSong (4, 1, 6, 125.0, core::CompatProfile::It);
        song.instruments[0].newNoteAction = action;
        enginetest::TestRenderer r;
        r.snapshot = engine::buildSongSnapshot (song);
        auto ctx = r.context (playbackRate);

        // Channel 0 fills the pool; one of its notes is quiet.
        engine::Voice* quiet = nullptr;
        for (int i = 0; i < engine::numVoices; ++i)
        {
            ASSERT_EQ (ctx.triggerNote (0, 48, 1, i == 40 ? 10 : 100), Start::started);
            if (i == 40)
                quiet = ctx.voiceOf (0);
        }
        auto* channelNote = ctx.voiceOf (0);
        ASSERT_EQ (countActive (r), engine::numVoices);

        const auto started = ctx.triggerNote (1, 48, 2, 100);
        if (action == core::NewNoteAction::Continue)
        {
            // Left sounding, the quiet note gives way; channel 0 keeps its own note.
            ASSERT_EQ (started, Start::started);
            EXPECT_EQ (ctx.voiceOf (1), quiet);
            EXPECT_EQ (ctx.voiceOf (0), channelNote);
            EXPECT_TRUE (channelNote->active);
        }
        else
        {
            // Released notes are not taken: the pool is full as it always was.
            EXPECT_EQ (started, Start::dropped);
            EXPECT_EQ (ctx.voiceOf (0), channelNote);
        }
    }
}

TEST (ModulePlayback, ANoteLeftSoundingIsFreedOnceItCanNoLongerBeHeard)
{
    // Continued notes whose envelope has come down to 0 for good, or whose volume is 0, free their
    // voices at the next row; one still audible plays on.
    auto song = moduleSong (4, 1, 6, 125.0, core::CompatProfile::It);
    auto& ringing = song.instruments[0];
    ringing.newNoteAction = core::NewNoteAction::Continue;
    ringing.volumeEnvelope.points = { { 0, 1.0f }, { 2, 0.0f } };
    ringing.volumeEnvelope.enabled = true;
    enginetest::TestRenderer r;
    r.snapshot = engine::buildSongSnapshot (song);
    auto ctx = r.context (playbackRate);

    ctx.triggerNote (0, 48, 1, 100);
    auto* faded = ctx.voiceOf (0);
    faded->volumeEnvelopePosition = 2.0;            // at its last point, 0
    ctx.triggerNote (0, 48, 1, 0);
    auto* mute = ctx.voiceOf (0);
    ctx.triggerNote (0, 48, 1, 100);
    auto* audible = ctx.voiceOf (0);
    ctx.triggerNote (0, 48, 1, 100);
    ASSERT_TRUE (faded->active && mute->active && audible->active);

    ctx.freeSilencedLeftNotes();
    EXPECT_FALSE (faded->active);
    EXPECT_FALSE (mute->active);
    EXPECT_TRUE (audible->active);
    EXPECT_TRUE (ctx.voiceOf (0)->active);
}

//============================================================================== Length of one pass
TEST (SongLength, FollowsTempoSpeedDelayAndScope)
{
    auto native = testsongs::makeSong ({ 1 }, 16, 2);
    native.bpm = 120.0;
    EXPECT_DOUBLE_EQ (engine::songLengthSeconds (native), 4.0);
    EXPECT_DOUBLE_EQ (engine::songLengthSeconds (native, { 1, 1 }), 2.0);
    EXPECT_DOUBLE_EQ (engine::patternLengthSeconds (native, 0), 2.0);
    EXPECT_DOUBLE_EQ (engine::patternLengthSeconds (native, 5), 0.0);

    setEffect (native, 0, 4, 0, EffectCode::extended, 0xE2);   // row 4 plays three times
    EXPECT_DOUBLE_EQ (engine::songLengthSeconds (native), 4.25);

    // Loop settings of the song are not followed: one pass is one pass.
    native.loopSequence = native.loopWholeSong = true;
    EXPECT_DOUBLE_EQ (engine::songLengthSeconds (native), 4.25);
    EXPECT_DOUBLE_EQ (engine::songLengthSeconds (engine::buildSongSnapshot (native)), 4.25);

    auto module = moduleSong (16, 1, 6);
    setEffect (module, 0, 8, 0, EffectCode::setSpeed, 3);
    setEffect (module, 0, 12, 1, EffectCode::setTempo, 250);
    const double expected = (8.0 * 6 * 882 + 4.0 * 3 * 882 + 4.0 * 3 * 441) / playbackRate;
    EXPECT_NEAR (engine::songLengthSeconds (module), expected, 1e-9);
    EXPECT_NEAR (engine::songLengthSeconds (module, {}, 48000.0), (8.0 * 6 * 960 + 4.0 * 3 * 960 + 4.0 * 3 * 480) / 48000.0, 1e-9);

    core::Song empty;
    EXPECT_EQ (engine::songLengthSeconds (empty), 0.0);
}

//============================================================================== Live tempo
namespace
{
struct HostHead : juce::AudioPlayHead
{
    juce::AudioPlayHead::PositionInfo info;
    juce::Optional<PositionInfo> getPosition() const override { return info; }
};

struct LiveModule
{
    std::unique_ptr<QuorNoteAudioProcessor> processor = std::make_unique<QuorNoteAudioProcessor>();
    QuorNoteAudioProcessor& p = *processor;
    juce::AudioBuffer<float> buffer { 2, 512 };

    explicit LiveModule (core::Song song)
    {
        p.setSong (std::move (song), false);
        p.prepareToPlay (playbackRate, 512);
    }

    void blocks (int count)
    {
        for (int i = 0; i < count; ++i)
        {
            juce::MidiBuffer midi;
            p.processBlock (buffer, midi);
        }
    }
};
} // namespace

TEST (ModulePlayback, SongTempoHoldsInLivePlaybackUntilTheTransportTempoChanges)
{
    auto song = moduleSong (64, 1, 6, 125.0);
    setEffect (song, 0, 1, 0, EffectCode::setTempo, 150);
    LiveModule live (song);
    liveInside (live.p).transportPlaying = true;

    live.blocks (40);   // about 20 rows of 150 BPM
    EXPECT_EQ (liveInside (live.p).render.timing.samplesPerTick, 735.0);
    EXPECT_DOUBLE_EQ (live.p.getCurrentTempo(), 150.0);

    live.p.setTempo (100.0);
    live.blocks (2);
    EXPECT_EQ (liveInside (live.p).render.timing.samplesPerTick, 1102.0);

    // Restarting plays from the song's own tempo, the transport's.
    liveInside (live.p).transportPlaying = false;
    live.blocks (1);
    liveInside (live.p).transportPlaying = true;
    live.blocks (1);
    EXPECT_EQ (liveInside (live.p).render.timing.samplesPerTick, 1102.0);
    live.blocks (20);
    EXPECT_EQ (liveInside (live.p).render.timing.samplesPerTick, 735.0);
}

TEST (ModulePlayback, HostTempoChangeReplacesTheSongTempo)
{
    auto song = moduleSong (64, 1, 6, 125.0);
    setEffect (song, 0, 1, 0, EffectCode::setTempo, 150);
    LiveModule live (song);
    HostHead head;
    head.info.setIsPlaying (true);
    head.info.setBpm (125.0);
    head.info.setPpqPosition (0.0);
    live.p.setPlayHead (&head);

    double ppq = 0.0;
    for (int i = 0; i < 40; ++i)
    {
        ppq += 512.0 / playbackRate * 125.0 / 60.0;
        head.info.setPpqPosition (ppq);
        live.blocks (1);
    }
    EXPECT_EQ (liveInside (live.p).render.timing.samplesPerTick, 735.0) << "the song's tempo holds while the host's stays";

    head.info.setBpm (130.0);
    live.blocks (1);
    EXPECT_EQ (liveInside (live.p).render.timing.samplesPerTick, std::floor (playbackRate * 2.5 / 130.0));
    live.p.setPlayHead (nullptr);
}
} // namespace module_playback_test
