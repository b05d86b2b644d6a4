/*
 * Checks how an editable song becomes the snapshot that playback reads. Building one copies the
 * settings, flattens patterns, tracks, note regions and envelopes, and clamps or switches off
 * values that are out of range, so that lookups by column, note or voice have a defined answer.
 * Sample audio is shared instead of copied: the song must get its own buffer before it writes to
 * audio a snapshot holds, and may write in place once nothing else holds it.
 */
#include "EngineTestHelpers.h"
#include "TestSongs.h"
#include "engine/SampleOperations.h"
#include "engine/SongSnapshot.h"

#include <functional>

#include <gtest/gtest.h>

namespace song_snapshot_test
{
using enginetest::makeInstrument;
using enginetest::makeSample;

TEST (SongSnapshot, CopiesSongSettingsAndFlattensPatterns)
{
    auto song = testsongs::makeSong ({ 2, 1 }, 8, 2);
    song.bpm = 133.0;
    song.lpb = 6;
    song.ticksPerRow = 3;
    song.moduleGain = 0.5f;
    song.moduleStyle = core::ModuleStyle::Authentic;
    song.compatProfile = core::CompatProfile::Mod;
    song.amigaResampling = core::AmigaResampling::A1200;
    song.loopSequence = true;
    song.seqLoopStart = 0;
    song.seqLoopEnd = 1;
    song.patterns[1].getCell (5, 2).note = 42;

    const auto snap = engine::buildSongSnapshot (song);
    EXPECT_EQ (snap.bpm, 133.0);
    EXPECT_EQ (snap.linesPerBeat, 6);
    EXPECT_EQ (snap.ticksPerRow, 3);
    EXPECT_EQ (snap.moduleGain, 0.5f);
    // Enums arrive as plain numbers, so reordering the enumerators would break this: Authentic
    // must be 1, Mod 2 and A1200 2.
    EXPECT_EQ (snap.moduleStyle, 1);
    EXPECT_EQ (snap.compatProfile, 2);
    EXPECT_EQ (snap.amigaResampling, 2);
    EXPECT_EQ (snap.loopSequence, 1);
    EXPECT_EQ (snap.loopPattern, 0);
    EXPECT_EQ (snap.seqLoopEnd, 1);
    ASSERT_EQ (snap.patterns.size(), 2u);
    EXPECT_EQ (snap.patterns[1].rows, 8);
    EXPECT_EQ (snap.patterns[1].columns, 3);
    EXPECT_EQ (snap.patterns[1].cell (5, 2).note, 42);
    EXPECT_EQ (snap.sequence, song.sequence);
    EXPECT_EQ (snap.countSequenceRows(), 16);
}

TEST (SongSnapshot, PatternRowsFollowPlayLength)
{
    struct Case { int stored; int playLength; int rows; int columns; size_t cells; };
    // A play length of 0 or less falls back to the stored rows. With no stored row there is
    // nothing to take a column count from, so 0 stored and 16 played gives 16 rows, 0 columns and
    // no cells.
    const Case cases[] = {
        { 16, 8, 8, 1, 8 },
        { 16, 0, 16, 1, 16 },
        { 16, -3, 16, 1, 16 },
        { 0, 0, 0, 0, 0 },
        { 0, 16, 16, 0, 0 },
    };

    for (const auto& c : cases)
    {
        core::Pattern p (c.stored, 1);
        p.playLength = c.playLength;
        const engine::SnapshotPattern sp (p);
        EXPECT_EQ (sp.rows, c.rows) << c.stored << "/" << c.playLength;
        EXPECT_EQ (sp.columns, c.columns);
        EXPECT_EQ (sp.cells.size(), c.cells);
    }
}

TEST (SongSnapshot, PlayLengthBeyondStoredRowsReadsNoMissingRow)
{
    core::Pattern p (4, 2);
    p.getCell (3, 1).note = 7;
    // Set on the field itself, which leaves only 4 stored rows. The snapshot still reports 10, and
    // a row past the stored ones, such as 9, must read as empty.
    p.playLength = 10;
    const engine::SnapshotPattern sp (p);
    ASSERT_EQ (sp.rows, 10);
    EXPECT_EQ (sp.cell (3, 1).note, 7);
    EXPECT_TRUE (sp.cell (9, 1).isEmpty());
}

TEST (SongSnapshot, SoloMutesEveryOtherTrack)
{
    auto song = testsongs::makeSong ({ 1, 1, 1, 1 });
    song.tracks[0].soloed = true;
    song.tracks[1].soloed = true;
    // Solo doesn't lift a mute: track 1 has both and stays muted. Tracks 2 and 3 have neither and
    // are muted because others are soloed.
    song.tracks[1].muted = true;
    song.tracks[3].defaultVolume = 64;
    song.tracks[3].pan = 1.5f;

    const auto snap = engine::buildSongSnapshot (song);
    EXPECT_EQ (snap.tracks[0].muted, 0);
    EXPECT_EQ (snap.tracks[1].muted, 1);
    EXPECT_EQ (snap.tracks[2].muted, 1);
    EXPECT_EQ (snap.tracks[3].muted, 1);
    EXPECT_FLOAT_EQ (snap.tracks[3].volume, 64.0f / 127.0f);
    EXPECT_EQ (snap.tracks[3].pan, 1.0f);
}

TEST (SongSnapshot, ColumnsMapToTracksAndVisibility)
{
    core::Song song;
    song.tracks.resize (3);
    song.tracks[0].noteColumns = 3;
    song.tracks[0].visibleColumns = 2;
    // Direct writes bypass the clamping of setNoteColumnCount(). The snapshot counts a track
    // without columns as one visible column, so track 1 still takes grid column 3, and it caps the
    // 9 visible columns of track 2 at its 2 real ones.
    song.tracks[1].noteColumns = 0;
    song.tracks[1].visibleColumns = 0;
    song.tracks[2].noteColumns = 2;
    song.tracks[2].visibleColumns = 9;

    const auto snap = engine::buildSongSnapshot (song);
    EXPECT_EQ (snap.columnTrack, (std::vector<std::int32_t> { 0, 0, 0, 1, 2, 2 }));
    EXPECT_EQ (snap.columnVisible, (std::vector<std::uint8_t> { 1, 1, 0, 1, 1, 1 }));
    EXPECT_EQ (snap.trackOfColumn (4), 2);
    // Outside the map a column stands for the track of the same number, and it counts as visible
    // whether too low or too high.
    EXPECT_EQ (snap.trackOfColumn (40), 40);
    EXPECT_FALSE (snap.isColumnVisible (2));
    EXPECT_TRUE (snap.isColumnVisible (-1));
    EXPECT_TRUE (snap.isColumnVisible (99));
}

TEST (SongSnapshot, NoteMapTakesFirstRegionAndRefusesBadSampleIndices)
{
    core::Instrument inst;
    for (int i = 0; i < 3; ++i)
        inst.samples.push_back (makeSample (10));
    inst.regions = {
        { 1, 40, 60 },
        { 2, 50, 70 },     // overlaps: the first region keeps 50..60
        { -1, 0, 10 },     // negative: never wraps to a real sample
        { 3, 11, 20 },     // beyond the instrument's samples
        { 200, 21, 30 },   // beyond what a map entry holds
        { 0, 100, 127 },
    };

    const auto si = engine::makeSnapshotInstrument (inst);
    EXPECT_EQ (si.noteMap[45], 1);
    EXPECT_EQ (si.noteMap[55], 1);
    EXPECT_EQ (si.noteMap[65], 2);
    // 255 marks a note without a sample. Regions whose index isn't one of the three samples leave
    // their notes at it, and so does note 35, which no region covers.
    EXPECT_EQ (si.noteMap[5], 255);
    EXPECT_EQ (si.noteMap[15], 255);
    EXPECT_EQ (si.noteMap[25], 255);
    EXPECT_EQ (si.noteMap[35], 255);
    EXPECT_EQ (si.noteMap[119], 0);
    EXPECT_EQ (si.sampleForNote (5), nullptr);
    // The last region reaches 127, yet note 120 finds no sample while the map still has one for
    // 119.
    EXPECT_EQ (si.sampleForNote (120), nullptr);
    ASSERT_NE (si.sampleForNote (65), nullptr);
}

TEST (SongSnapshot, SamplesAreCopiedWithTheirSettings)
{
    auto s = makeSample (100, 22050.0);
    s.loopType = 2;
    s.loopStart = 10;
    s.loopEnd = 90;
    s.rootNote = 48;
    s.fineTuning = 0.25f;
    s.tuneSemitones = -3.0f;
    s.keyTracking = false;
    s.defaultPan = 0.2f;
    s.defaultPanSet = true;
    s.defaultVolume = 0.7f;
    s.moduleSample = true;

    const engine::SnapshotSample ss (s);
    EXPECT_EQ (ss.frames, s.frames);
    EXPECT_EQ (ss.sampleRate, 22050.0);
    EXPECT_EQ (ss.loopType, 2);
    EXPECT_EQ (ss.loopStart, 10u);
    EXPECT_EQ (ss.loopEnd, 90u);
    EXPECT_EQ (ss.rootNote, 48);
    EXPECT_EQ (ss.fineTune, 0.25f);
    EXPECT_EQ (ss.tune, -3.0f);
    EXPECT_EQ (ss.keyTracking, 0);
    EXPECT_EQ (ss.pan, 0.2f);
    EXPECT_EQ (ss.panSet, 1);
    EXPECT_EQ (ss.volume, 0.7f);
    EXPECT_EQ (ss.moduleSample, 1);
    EXPECT_EQ (ss.getNumFrames(), 100u);
}

TEST (SongSnapshot, EnvelopeIndicesFromFilesAreClampedToThePoints)
{
    core::Envelope e;
    e.enabled = true;
    e.points = { { 0, 1.0f }, { 10, 0.5f }, { 20, 0.0f } };
    e.sustainEnabled = true;
    e.sustainPoint = 9;
    e.loopEnabled = true;
    e.loopStart = 1;
    e.loopEnd = 200;

    const engine::SnapshotEnvelope se (e);
    // Three points have the indices 0 to 2, so 9 and 200 both come down to 2. The loop then runs
    // from 1 to 2 and stays on.
    EXPECT_EQ (se.sustainPoint, 2);
    EXPECT_EQ (se.loopStart, 1);
    EXPECT_EQ (se.loopEnd, 2);
    EXPECT_EQ (se.loopEnabled, 1);

    e.loopStart = 2;
    e.loopEnd = 0;
    EXPECT_EQ (engine::SnapshotEnvelope (e).loopEnabled, 0) << "a backwards loop is switched off";

    // Without points there is no index to clamp to, so sustain and loop are both cleared although
    // the envelope still asks for them.
    e.points.clear();
    const engine::SnapshotEnvelope empty (e);
    EXPECT_EQ (empty.sustainEnabled, 0);
    EXPECT_EQ (empty.loopEnabled, 0);
}

TEST (SongSnapshot, DefaultPanForVoiceUsesItsSamplesPan)
{
    core::Song song;
    auto s = makeSample (10);
    s.defaultPan = 0.1f;
    s.defaultPanSet = true;
    song.instruments.push_back (makeInstrument (s));
    song.instruments.push_back (makeInstrument (makeSample (10)));
    const auto snap = engine::buildSongSnapshot (song);

    engine::Voice v;
    v.instrument = 0;
    v.note = 60;
    EXPECT_EQ (snap.defaultPanFor (&v), 0.1f);
    // 0.5 is the answer whenever no sample supplies a pan: here none is set, then instrument 5
    // doesn't exist, then note 120 has no sample, and last there is no voice.
    v.instrument = 1;
    EXPECT_EQ (snap.defaultPanFor (&v), 0.5f);
    v.instrument = 5;
    EXPECT_EQ (snap.defaultPanFor (&v), 0.5f);
    v.instrument = 0;
    v.note = 120;
    EXPECT_EQ (snap.defaultPanFor (&v), 0.5f);
    EXPECT_EQ (snap.defaultPanFor (nullptr), 0.5f);
}

TEST (SongSnapshot, SharesTheSongsSampleAudioInsteadOfCopyingIt)
{
    auto song = testsongs::makeSong ({ 1 }, 4, 1);
    song.instruments.push_back (makeInstrument (makeSample (64)));
    song.instruments.push_back (makeInstrument (makeSample (32)));

    const auto first = engine::buildSongSnapshot (song);
    const auto second = engine::buildSongSnapshot (song);
    for (size_t i = 0; i < song.instruments.size(); ++i)
    {
        const auto* audio = song.instruments[i].samples[0].frames.data();
        // Equal addresses mean one buffer for the song and both snapshots, so building a snapshot
        // copies no audio, however long the sample.
        EXPECT_EQ (first.instruments[i].samples[0]->frames.data(), audio) << "instrument " << i;
        EXPECT_EQ (second.instruments[i].samples[0]->frames.data(), audio) << "instrument " << i;
    }
}

TEST (SongSnapshot, AnEditOfTheSongLeavesThePublishedAudioAsItWas)
{
    const std::vector<float> clip { 0.5f, 0.5f, 0.5f };
    const struct { const char* name; std::function<bool (core::Sample&)> edit; } edits[] = {
        { "normalize", [] (core::Sample& s) { return core::sampleNormalize (s, -1, -1); } },
        { "reverse", [] (core::Sample& s) { return core::sampleReverse (s, 4, 40); } },
        { "fade in", [] (core::Sample& s) { return core::sampleFadeIn (s, 0, 20); } },
        { "invert", [] (core::Sample& s) { return core::sampleInvert (s, -1, -1); } },
        { "silence", [] (core::Sample& s) { return core::sampleSilence (s, 10, 30); } },
        { "delete", [] (core::Sample& s) { return core::sampleDeleteRange (s, 10, 30); } },
        { "crop", [] (core::Sample& s) { return core::sampleCropToRange (s, 10, 30); } },
        { "paste", [&clip] (core::Sample& s) { return core::samplePasteRange (s, 5, 6, clip, 1); } },
        { "one value", [] (core::Sample& s) { s.frames.edit()[3] = 0.25f; return true; } },
        { "new audio", [] (core::Sample& s) { s.frames = std::vector<float> (10, 0.1f); return true; } },
    };

    for (const auto& e : edits)
    {
        SCOPED_TRACE (e.name);
        auto song = testsongs::makeSong ({ 1 }, 4, 1);
        song.instruments.push_back (makeInstrument (makeSample (64)));
        auto& sample = song.instruments[0].samples[0];

        const auto snapshot = engine::buildSongSnapshot (song);
        // This refers into the snapshot, so a write to shared storage would show through it, while
        // before is a vector of its own that no edit can reach.
        const auto& published = snapshot.instruments[0].samples[0]->frames;
        const auto* publishedAudio = published.data();
        const std::vector<float> before = published;

        ASSERT_TRUE (e.edit (sample));
        EXPECT_EQ (published.data(), publishedAudio);
        EXPECT_EQ (published.values(), before) << "the audio thread's copy changed";
        // Catches an edit that does nothing, which would pass the two checks above without proving
        // anything. The audio from makeSample() must therefore be such that each edit alters it.
        EXPECT_NE (sample.frames.values(), before) << "the song's sample did not change";
        EXPECT_NE (sample.frames.data(), publishedAudio);
    }
}

TEST (SongSnapshot, AnEditOfAudioNothingElseHoldsChangesItInPlace)
{
    auto sample = makeSample (64);
    {
        const engine::SnapshotSample published (sample);
        ASSERT_TRUE (core::sampleInvert (sample, -1, -1));
    }
    // Taken after the block, where published has let go of the audio and the sample is its only
    // holder. Taken earlier, it could be the address the first invert had to leave behind.
    // Deleting 8 of the 64 frames moves the rest down within the same storage, so the address
    // holds.
    const auto* audio = sample.frames.data();
    ASSERT_TRUE (core::sampleInvert (sample, -1, -1));
    ASSERT_TRUE (core::sampleDeleteRange (sample, 0, 8));
    EXPECT_EQ (sample.frames.data(), audio) << "an edit copied audio that nothing else held";
}
} // namespace song_snapshot_test
