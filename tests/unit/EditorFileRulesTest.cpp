// The rules of the editor's file actions that need no editor: extensions, natural name order,
// folder listings, Save As names, the export dialog's choices and the module import report.
#include "TempFolder.h"
#include "ExportFixtures.h"
#include "engine/SongLength.h"
#include "formats/XmImport.h"
#include "ui/editor/EditorFileRules.h"

#include <gtest/gtest.h>

namespace editor_file_rules_test
{
using namespace quornote;
using exporttest::makeToneSong;

namespace
{
using testing_support::TempFolder;

// Reduces the files to their leaf names, so a listing can be compared for membership and order
// without the changing path of the temporary folder.
juce::StringArray namesOf (const juce::Array<juce::File>& files)
{
    juce::StringArray names;
    for (const auto& f : files)
        names.add (f.getFileName());
    return names;
}

engine::SongSnapshot snapshotOf (const core::Song& song) { return engine::buildSongSnapshot (song); }
} // namespace

TEST (EditorFileRules, ExtensionsComeFromTheFileNameOnly)
{
    // The two flags are separate because a file can be neither: "/x/a.mp3" has the extension
    // ".mp3" but counts as neither audio nor module. The dot in "my.samples" belongs to a folder
    // and gives no extension, and a bare "kick.wav" without a path gives an empty one.
    struct Case { const char* path; const char* extension; bool audio; bool module; };
    for (const auto& c : { Case { "/x/KICK.WAV", ".wav", true, false },       Case { "/x/a.aif", ".aif", true, false },
                           Case { "/x/a.AIFF", ".aiff", true, false },        Case { "/x/a.flac", ".flac", true, false },
                           Case { "/x/a.ogg", ".ogg", true, false },          Case { "/x/a.mp3", ".mp3", false, false },
                           Case { "/x/tune.XM", ".xm", false, true },         Case { "/x/t.mod", ".mod", false, true },
                           Case { "/x/t.s3m", ".s3m", false, true },          Case { "/x/t.it", ".it", false, true },
                           Case { "/x/a.tar.gz", ".gz", false, false },       Case { "/x/my.samples/kick", "", false, false },
                           Case { "/x/kick", "", false, false },              Case { "kick.wav", "", false, false },
                           Case { "", "", false, false } })
    {
        SCOPED_TRACE (c.path);
        EXPECT_EQ (lowerExtensionOf (c.path), juce::String (c.extension));
        EXPECT_EQ (isAudioExtension (lowerExtensionOf (c.path)), c.audio);
        EXPECT_EQ (isModuleExtension (lowerExtensionOf (c.path)), c.module);
    }
}

TEST (EditorFileRules, NamesCompareNaturallyIgnoringCase)
{
    const auto order = [] (const char* a, const char* b)
    {
        // The two names sit in different parents, /x and /y, so a result of 0 shows that the
        // folder takes no part in the comparison. The next line reduces the result to its sign,
        // because its size carries no promise.
        const int c = compareFileNamesNaturally (juce::File ("/x").getChildFile (a), juce::File ("/y").getChildFile (b));
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    };
    EXPECT_EQ (order ("kick2.wav", "kick10.wav"), -1);
    EXPECT_EQ (order ("kick10.wav", "kick2.wav"), 1);
    EXPECT_EQ (order ("Snare.wav", "snare.wav"), 0);
    EXPECT_EQ (order ("a.wav", "B.flac"), -1);
    // Digit runs compare by value, so 007 and 7 are equal and the two names tie although their
    // text differs.
    EXPECT_EQ (order ("take007.wav", "take7.wav"), 0);
    // Neither number fits a signed 64-bit integer. A comparison that parsed the digits into one
    // would overflow and could lose this order.
    EXPECT_EQ (order ("t99999999999999999999.wav", "t100000000000000000000.wav"), -1);
    EXPECT_EQ (order ("kick.wav", "kick1.wav"), -1);
    // A default File has an empty name, which sorts before a real one.
    EXPECT_LT (compareFileNamesNaturally (juce::File(), juce::File ("/y/a")), 0);
}

TEST (EditorFileRules, ListsTheFoldersOwnVisibleAudioFilesInNameOrder)
{
    TempFolder t;
    // Each file holds just "x", so the listing has to judge by name and not by content. The set
    // mixes an upper-case extension, a foreign one and a dot file, written in an order that
    // differs from the expected one.
    for (auto name : { "kick10.wav", "a.wav", "B.flac", "c.txt", "kick2.WAV", ".hidden.wav", "loop.ogg" })
        t.dir.getChildFile (name).replaceWithText ("x");
    t.dir.getChildFile ("d").createDirectory();
    // A sound one level down: it must stay out of the result, because the listing doesn't descend
    // into subfolders.
    t.dir.getChildFile ("d/d.wav").replaceWithText ("x");
    t.dir.getChildFile ("e.wav").createDirectory();     // a folder that looks like a sound

    // Plain character order would put "B.flac" first and "kick10.wav" before "kick2.WAV"; the
    // natural, case-blind order does neither.
    EXPECT_EQ (namesOf (listAudioFilesInFolder (t.dir)), juce::StringArray ({ "a.wav", "B.flac", "kick2.WAV", "kick10.wav", "loop.ogg" }));
    // A path that is a file, a folder that doesn't exist and an empty path each give an empty
    // list, so a caller needs no check beforehand.
    EXPECT_TRUE (listAudioFilesInFolder (t.dir.getChildFile ("a.wav")).isEmpty());
    EXPECT_TRUE (listAudioFilesInFolder (t.dir.getChildFile ("missing")).isEmpty());
    EXPECT_TRUE (listAudioFilesInFolder (juce::File()).isEmpty());
}

TEST (EditorFileRules, SaveAsWritesAQuorFile)
{
    const juce::File dir ("/tmp/songs");
    struct Case { const char* chosen; const char* written; };
    // Just the last extension of the file name is replaced: "mix.v2.wav" keeps "mix.v2", and the
    // dot in the folder "my.songs" is left alone. A name that already ends in .quor, in either
    // case, stays as chosen.
    for (const auto& c : { Case { "song", "song.quor" }, Case { "song.txt", "song.quor" }, Case { "song.QUOR", "song.QUOR" },
                           Case { "song.quor", "song.quor" }, Case { "my.songs/tune", "my.songs/tune.quor" },
                           Case { "mix.v2.wav", "mix.v2.quor" } })
    {
        SCOPED_TRACE (c.chosen);
        EXPECT_EQ (withSongFileExtension (dir.getChildFile (c.chosen)), dir.getChildFile (c.written));
    }
}

TEST (EditorFileRules, MinutesAndSeconds)
{
    struct Case { double seconds; const char* text; };
    // Seconds are rounded to a whole number before they are split into minutes. 59.5 becomes 60
    // and so "1:00"; splitting first and rounding afterwards would give "0:60".
    for (const auto& c : { Case { 75.4, "1:15" }, Case { 5.0, "0:05" }, Case { 3600.0, "60:00" }, Case { 7.68, "0:08" },
                           Case { 0.5, "0:01" }, Case { 59.4, "0:59" }, Case { 59.5, "1:00" }, Case { 0.0, "0:00" } })
        EXPECT_EQ (formatMinutesSeconds (c.seconds), juce::String (c.text)) << c.seconds;
}

//============================================================================== export choices
TEST (EditorFileRules, ExportChoicesOfANativeSong)
{
    // Two 64-row patterns, the second in slots 1..3; 125 BPM at 4 lines per beat: 7.68 s a pattern.
    auto song = makeToneSong (64, 125.0, 4, 2);
    // Six slots, with the loop markers on 2 and 5. Both markers count as part of the loop, so it
    // spans four slots.
    song.sequence = { 0, 1, 1, 1, 0, 0 };
    song.seqLoopStart = 2;
    song.seqLoopEnd = 5;

    // The second argument is the current slot, not a pattern. Slot 1 names pattern 1, which the
    // third choice reports. The choices come in a fixed order that the indices below rely on:
    // whole song, loop range, current pattern.
    const auto scopes = makeExportScopes (snapshotOf (song), 1, 44100.0);
    ASSERT_EQ (scopes.size(), 3u);

    EXPECT_EQ (scopes[0].label, "Whole song");
    EXPECT_EQ (scopes[0].scope.kind, engine::RenderScope::wholeSong);
    // The whole song names no single pattern, which is written as -1.
    EXPECT_EQ (scopes[0].scope.patternIndex, -1);
    EXPECT_TRUE (scopes[0].available);
    EXPECT_NEAR (scopes[0].seconds, 6 * 7.68, 1e-9);
    // 6 * 7.68 is 46.08 s, rounded to 0:46 for the text while the seconds field keeps the exact
    // value.
    EXPECT_EQ (scopes[0].description, "The full sequence, slot 00 to the end (about 0:46).");

    EXPECT_EQ (scopes[1].label, "Loop range");
    EXPECT_EQ (scopes[1].scope.kind, engine::RenderScope::loopRange);
    EXPECT_TRUE (scopes[1].available);
    EXPECT_NEAR (scopes[1].seconds, 4 * 7.68, 1e-9);     // slots 2, 3, 4 and 5
    // 4 * 7.68 is 30.72 s, which rounds up to 0:31.
    EXPECT_EQ (scopes[1].description, "Sequence slots 2 to 5 (about 0:31).");

    EXPECT_EQ (scopes[2].label, "Current pattern");
    EXPECT_EQ (scopes[2].scope.kind, engine::RenderScope::currentPattern);
    EXPECT_EQ (scopes[2].scope.patternIndex, 1);
    EXPECT_TRUE (scopes[2].available);
    EXPECT_NEAR (scopes[2].seconds, 7.68, 1e-9);
    EXPECT_EQ (scopes[2].description, "Just pattern 1 (about 0:08).");
}

TEST (EditorFileRules, ExportChoicesEdgeCases)
{
    {
        SCOPED_TRACE ("no markers");
        const auto scopes = makeExportScopes (snapshotOf (makeToneSong (64)), 0, 44100.0);
        // A choice that can't be used keeps its place in the list, with zero seconds and a text
        // that gives the reason, so the indices don't shift.
        EXPECT_FALSE (scopes[1].available);
        EXPECT_EQ (scopes[1].seconds, 0.0);
        EXPECT_EQ (scopes[1].description, "No loop range is set (the [ and ] markers).");
        EXPECT_EQ (scopes[2].description, "Just pattern 0 (about 0:08).");
    }
    {
        SCOPED_TRACE ("empty sequence");
        auto song = makeToneSong (64);
        song.sequence.clear();
        const auto scopes = makeExportScopes (snapshotOf (song), 0, 44100.0);
        EXPECT_FALSE (scopes[0].available);
        EXPECT_EQ (scopes[0].description, "The full sequence, slot 00 to the end (about 0:00).");
        // With no slot to look up, the current pattern falls back to pattern 0.
        EXPECT_EQ (scopes[2].scope.patternIndex, 0);
    }
    {
        SCOPED_TRACE ("tempo 0 and lines per beat 0 count as 120 and 4");
        auto song = makeToneSong (64, 120.0, 4);
        auto snapshot = snapshotOf (song);
        // The zeros go into the finished snapshot, so makeExportScopes itself has to replace them.
        // With 120 BPM and 4 lines a row lasts 60 / 480 = 0.125 s, and 64 rows last 8 s.
        snapshot.bpm = 0.0;
        snapshot.linesPerBeat = 0;
        EXPECT_NEAR (makeExportScopes (snapshot, 0, 44100.0)[0].seconds, 8.0, 1e-9);
    }
    {
        SCOPED_TRACE ("slots outside the sequence, markers past its end, slots of missing patterns");
        auto song = makeToneSong (32, 120.0, 4, 2);
        // Slot 1 names pattern 7 although the song has two patterns, and the end marker 3 lies
        // past the last slot, 2.
        song.sequence = { 1, 7, 0 };
        song.seqLoopStart = 1;
        song.seqLoopEnd = 3;
        const auto snapshot = snapshotOf (song);
        const auto scopes = makeExportScopes (snapshot, -5, 44100.0);
        // 32 rows at 0.125 s make 4 s: slot 0 alone counts, and slot 2 is not reached.
        EXPECT_NEAR (scopes[0].seconds, 32 * 60.0 / 480.0, 1e-9);     // playback waits at slot 1, which names no pattern
        EXPECT_FALSE (scopes[1].available);
        // The slot is clamped first and looked up afterwards: -5 becomes slot 0, which names
        // pattern 1. Clamping the pattern alone would give 0 here.
        EXPECT_EQ (scopes[2].scope.patternIndex, 1);                  // slot 0
        EXPECT_EQ (makeExportScopes (snapshot, 1, 44100.0)[2].scope.patternIndex, 1);   // 7 clamped to the last pattern
        EXPECT_EQ (makeExportScopes (snapshot, 99, 44100.0)[2].scope.patternIndex, 0); // the last slot
    }
}

TEST (EditorFileRules, ModuleSongsLastTheEnginesOnePass)
{
    const auto module = juce::File (QUOR_TEST_DATA_DIR).getChildFile ("modules/menu.xm");
    if (! module.existsAsFile())
        GTEST_SKIP() << "test data missing";

    auto imported = importXmFile (module);
    ASSERT_TRUE (imported.has_value());
    const auto snapshot = snapshotOf (imported->song);
    const auto scopes = makeExportScopes (snapshot, 0, 48000.0);

    // The expected length comes from the engine for the same snapshot and sample rate, so the
    // dialog's figure is tied to it and not to a hand-made sum of rows.
    const double pass = engine::songLengthSeconds (snapshot, {}, 48000.0);
    // Guards the comparison below, which would also hold if both lengths were zero.
    EXPECT_GT (pass, 1.0);
    EXPECT_NEAR (scopes[0].seconds, pass, 1e-9);
    EXPECT_EQ (scopes[0].description, "The full sequence, slot 00 to the end (about " + formatMinutesSeconds (pass) + ").");

    const int p = scopes[2].scope.patternIndex;
    // The scope is measured from the snapshot and the pattern from the song itself, so the two
    // need to agree within 50 ms and not exactly.
    EXPECT_NEAR (scopes[2].seconds, engine::patternLengthSeconds (imported->song, p, 48000.0), 0.05);
}

//============================================================================== module import report
TEST (EditorFileRules, ModuleImportReport)
{
    ModuleImportResult result;
    // A reference into the result, so the later changes to lpb and ticksPerRow show up in the next
    // report.
    auto& song = result.song;
    song.name = "  Space Debris \t";
    song.bpm = 137.5;
    // Zero ticks per row means the speed has to be derived from the lines per beat: 24 / 4 gives
    // the 6 expected below.
    song.ticksPerRow = 0;
    song.lpb = 4;
    song.tracks.resize (5);
    song.patterns.resize (3);
    song.instruments.resize (7);
    song.sequence = { 0, 1, 2, 1 };
    result.notes.push_back ({ "Mxx - Channel volume", "Dropped.", 12, 1 });
    // Messages are appended after the notes. Each becomes a note whose title is the message, with
    // an empty detail and zero for count and flag.
    result.messages.add ("Stereo samples were mixed to mono.");

    const auto report = makeModuleImportReport (result, juce::File ("/m/debris.MOD"), true);
    EXPECT_EQ (report.fileName, "debris.MOD");
    // The spaces and the tab around the song's name are trimmed for the title.
    EXPECT_EQ (report.title, "Space Debris");
    EXPECT_EQ (report.format, "MOD");
    EXPECT_EQ (report.bpm, 137.5);
    EXPECT_EQ (report.speed, 6);
    EXPECT_EQ (report.rowsPerBeat, 4);
    EXPECT_EQ (report.channels, 5);
    EXPECT_EQ (report.patterns, 3);
    EXPECT_EQ (report.instruments, 7);
    EXPECT_EQ (report.playOrder, 4);
    EXPECT_TRUE (report.isStandalone);
    ASSERT_EQ (report.notes.size(), 2u);
    EXPECT_EQ (report.notes[0].title, "Mxx - Channel volume");
    EXPECT_EQ (report.notes[0].count, 12);
    EXPECT_EQ (report.notes[0].flag, 1);
    EXPECT_EQ (report.notes[1].title, "Stereo samples were mixed to mono.");
    EXPECT_EQ (report.notes[1].detail, "");
    EXPECT_EQ (report.notes[1].count, 0);
    EXPECT_EQ (report.notes[1].flag, 0);

    song.lpb = 0;
    // With 0 lines per beat the division must not happen as it stands; the result is 24, the same
    // as for one line per beat.
    EXPECT_EQ (makeModuleImportReport (result, juce::File ("/m/x.xm"), false).speed, 24);
    song.ticksPerRow = 3;
    // A ticksPerRow above zero is taken as it is, and the lines per beat no longer matter.
    EXPECT_EQ (makeModuleImportReport (result, juce::File ("/m/x.xm"), false).speed, 3);

    struct Case { const char* file; const char* format; };
    // The format is read from the file's extension in upper case, and an extension outside the
    // known ones, such as .umx, is reported as XM.
    for (const auto& c : { Case { "/m/a.s3m", "S3M" }, Case { "/m/a.IT", "IT" }, Case { "/m/a.xm", "XM" }, Case { "/m/a.umx", "XM" } })
        EXPECT_EQ (makeModuleImportReport (result, juce::File (c.file), false).format, juce::String (c.format)) << c.file;
}
} // namespace editor_file_rules_test
