// XM modules and XI instruments: fixtures built byte by byte, damaged and truncated files,
// and the real modules of the test-data folder.
#include "ImportedSongChecks.h"
#include "XmFixture.h"
#include "engine/EffectCodes.h"
#include "formats/InstrumentFile.h"
#include "formats/ModImport.h"
#include "formats/ModuleFormat.h"
#include "formats/SongFile.h"
#include "formats/SongLimits.h"
#include "formats/XmImport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace xm_import_test
{
namespace
{

// The importer gets a bare pointer and a size. An empty vector may hand over a null pointer with
// size 0, and the refusal test below passes exactly that, so the importer has to go by the size
// before it reads.
std::optional<ModuleImportResult> importXm (const std::vector<std::uint8_t>& bytes, juce::String* why = nullptr)
{
    return importXmData (bytes.data(), bytes.size(), why);
}

// The pattern's bytes are packed here for the channel count the description has at this moment. A
// test that changes desc.channels afterwards and cares about cell positions has to pack its
// patterns again, as the 65-channel test does.
XmModuleDesc oneEmptyPattern()
{
    XmModuleDesc desc;
    desc.patterns.push_back (xmPattern (4, desc.channels, {}));
    return desc;
}

} // namespace

//==============================================================================
TEST (XmImport, SpeedAndBpmStayTheModulesOwn)
{
    // Rows are counted in classic ticks, so the module's tempo and speed stand as they are; the
    // lines per beat only set the grid's beats.
    struct Case { int speed, bpm; double tempo; int lpb, ticks; };
    // The lines per beat are 24 / speed where that divides evenly: 24 / 3 = 8, 24 / 6 = 4, 24 / 24
    // = 1. Speeds 5 and 7 don't divide 24 and get 4. A speed of 0 reads as 6, and tempos are held
    // within 32 to 999, so 20 becomes 32 and 1200 becomes 999.
    const Case cases[] = {
        { 6, 125, 125.0, 4, 6 },
        { 0, 125, 125.0, 4, 6 },
        { 3, 125, 125.0, 8, 3 },
        { 5, 125, 125.0, 4, 5 },
        { 7, 140, 140.0, 4, 7 },
        { 6, 20, 32.0, 4, 6 },
        { 6, 1200, 999.0, 4, 6 },
        { 24, 125, 125.0, 1, 24 },
    };

    for (const auto& c : cases)
    {
        auto desc = oneEmptyPattern();
        desc.speed = c.speed;
        desc.bpm = c.bpm;
        const auto result = importXm (desc.build());
        ASSERT_TRUE (result.has_value()) << c.speed;
        EXPECT_DOUBLE_EQ (result->song.bpm, c.tempo) << c.speed;
        EXPECT_EQ (result->song.lpb, c.lpb) << c.speed;
        EXPECT_EQ (result->song.ticksPerRow, c.ticks) << c.speed;
        // Replacing a speed of 0 or clamping the tempo is silent: the user gets no message about
        // it.
        EXPECT_TRUE (result->messages.isEmpty()) << result->messages.joinIntoString ("|");
    }
}

TEST (XmImport, SongSetUpFollowsTheModule)
{
    auto desc = oneEmptyPattern();
    desc.name = "Tune";
    desc.channels = 3;
    const auto result = importXm (desc.build());
    ASSERT_TRUE (result.has_value());
    const auto& song = result->song;

    EXPECT_EQ (song.name, "Tune");
    EXPECT_EQ (song.moduleStyle, core::ModuleStyle::Authentic);
    EXPECT_EQ (song.compatProfile, core::CompatProfile::Xm);
    EXPECT_EQ (song.amigaResampling, core::AmigaResampling::Off);
    EXPECT_FALSE (song.amigaFrequencies);       // the header's linear frequency table
    EXPECT_TRUE (song.effectMemory);

    // Flag bit 0 clear: the Amiga table.
    auto amiga = desc.build();
    // The header's fields start at byte 60 and the flags word lies 14 bytes further on, so byte 74
    // holds bit 0. Patching the built bytes leaves desc itself unchanged for the 8-channel build
    // at the end.
    amiga[74] = 0;
    const auto other = importXm (amiga);
    ASSERT_TRUE (other.has_value());
    EXPECT_TRUE (other->song.amigaFrequencies);
    // The gain falls with the square root of the channel count, so 3 channels give about 0.577.
    EXPECT_FLOAT_EQ (song.moduleGain, 1.0f / std::sqrt (3.0f));
    ASSERT_EQ (song.tracks.size(), 3u);
    EXPECT_EQ (song.tracks[0].name, "CH1");
    EXPECT_EQ (song.tracks[2].name, "CH3");
    EXPECT_EQ (song.patterns.size(), 1u);
    EXPECT_EQ (song.patterns[0].getNumColumns(), 3);
    EXPECT_EQ (song.patterns[0].getPlayLength(), 4);
    EXPECT_EQ (song.sequence, (std::vector<std::int32_t> { 0 }));
    EXPECT_TRUE (result->notes.empty());

    desc.channels = 8;
    desc.patterns = { xmPattern (1, 8, {}) };
    // By the square root alone 8 channels would give 1 / sqrt (8), about 0.354. The expected 0.5
    // shows that the gain stops falling before that.
    EXPECT_FLOAT_EQ (importXm (desc.build())->song.moduleGain, 0.5f);
}

TEST (XmImport, FinetuneStepsFollowTheTrackerThatWroteTheFile)
{
    // The older ModPlug Tracker wrote FastTracker 2's name and header over a title padded with
    // zeros, and left at zero the bytes FastTracker 2 fills in its instruments; its modules
    // alone tune in 64ths. Offsets below are those of a module with one pattern and one
    // instrument of one sample.
    auto desc = oneEmptyPattern();
    XmSampleDesc named;
    named.name = "bass";
    XmInstrumentDesc instrument;
    instrument.samples = { named };
    desc.instruments = { instrument };
    // The song header ends at 60 + 276 = 336, where the pattern begins. The instrument follows the
    // pattern's header and data, and its own header of 243 bytes comes before the sample header.
    // Adding a pattern, an instrument or a second sample to this fixture can move these offsets.
    const size_t instrumentAt = 336 + desc.patterns[0].size(), sampleHeaderAt = instrumentAt + 243;

    // The change is applied to the finished bytes, so it can produce files that the description
    // can't express. An empty function means the bytes go in as built, which is why it is tested
    // before the call.
    struct Case { const char* what; XmHeaderKind kind; std::function<void (std::vector<std::uint8_t>&)> change; bool modPlug; };
    // The first three cases differ by header kind alone. Nearly all the others start from the
    // older ModPlug layout and alter one trait, so each trait is shown to matter by itself. The
    // title field is bytes 17 to 36: filling it to the end leaves no zero and loses the match,
    // while filling up to byte 35 keeps one zero, which is enough. The longer header adds a byte
    // at 336 and raises the size from 0x114 to 0x115, so that the pattern is still found.
    const Case cases[] = {
        { "FastTracker 2", XmHeaderKind::fastTracker2, {}, false },
        { "older ModPlug Tracker", XmHeaderKind::oldModPlug, {}, true },
        { "unknown tracker", XmHeaderKind::unknownName, {}, false },
        { "FastTracker 2's name padded with zeros", XmHeaderKind::oldModPlug, [] (auto& b) { std::fill (b.begin() + 55, b.begin() + 58, 0); }, false },
        { "a title without zeros", XmHeaderKind::oldModPlug, [] (auto& b) { std::fill (b.begin() + 17 + 7, b.begin() + 37, 'x'); }, false },
        { "a zero after the title's spaces", XmHeaderKind::oldModPlug, [] (auto& b) { std::fill (b.begin() + 17 + 7, b.begin() + 36, ' '); }, true },
        { "version 1.03", XmHeaderKind::oldModPlug, [] (auto& b) { b[58] = 3; }, false },
        { "a longer header", XmHeaderKind::oldModPlug, [] (auto& b) { b.insert (b.begin() + 336, 0); b[60] = 0x15; }, false },
        { "a sample name's length", XmHeaderKind::oldModPlug, [=] (auto& b) { b[sampleHeaderAt + 17] = 4; }, false },
        { "FastTracker 2's title over empty lengths", XmHeaderKind::fastTracker2, [=] (auto& b) { b[sampleHeaderAt + 17] = 0; }, false },
        { "an instrument's MIDI channel", XmHeaderKind::oldModPlug, [=] (auto& b) { b[instrumentAt + 242] = 3; }, false },
    };
    for (const auto& c : cases)
    {
        desc.kind = c.kind;
        auto bytes = desc.build();
        // Finding the first letter of "bass" proves that the computed offset is right before a
        // case writes near it. Without this check a shifted fixture would change some other byte
        // and the case could pass for the wrong reason.
        ASSERT_EQ (bytes[sampleHeaderAt + 18], 'b') << c.what;
        // The byte before the sample's name holds the name's length, 4 for "bass", in the
        // FastTracker 2 kind, and 0 in the other two kinds. It is one of the traits that tell the
        // trackers apart.
        EXPECT_EQ (bytes[sampleHeaderAt + 17], c.kind == XmHeaderKind::fastTracker2 ? 4 : 0) << c.what;
        if (c.change)
            c.change (bytes);
        const auto result = importXm (bytes);
        ASSERT_TRUE (result.has_value()) << c.what;
        EXPECT_EQ (result->song.modPlugFinetunes, c.modPlug) << c.what;
    }
}

TEST (XmImport, VersionAndChannelMessagesInOrder)
{
    auto desc = oneEmptyPattern();
    // Version 1.03 imports without a message although it isn't 1.04; 1.02 below does get one.
    desc.version = 0x0103;
    EXPECT_TRUE (importXm (desc.build())->messages.isEmpty());

    desc.version = 0x0102;
    desc.channels = 65;
    desc.speed = 5;
    // Row 0 has a note in the 65th channel, the one that is cut, and row 1 has a note in the
    // first. Were the 65th cell left unread, row 1 would start one cell early and its channel 0
    // would show row 0's note, 48, instead of 49.
    desc.patterns = { xmPattern (2, 65, { { { 0, 64 }, { 49, 1, 0, 0, 0 } }, { { 1, 0 }, { 50, 1, 0, 0, 0 } } }) };
    const auto result = importXm (desc.build());
    ASSERT_TRUE (result.has_value());
    // The odd speed of 5 adds no message, so there are exactly two, the version before the
    // channels.
    ASSERT_EQ (result->messages.size(), 2);
    EXPECT_EQ (result->messages[0], "XM version 102 is not 1.04 - import may be inaccurate.");
    EXPECT_EQ (result->messages[1], "XM has 65 channels - capped at 64.");

    // The 65th cell of every row is read and skipped, so row 1 still lands in channel 0.
    ASSERT_EQ (result->song.tracks.size(), 64u);
    EXPECT_EQ (result->song.tracks[63].name, "CH64");
    EXPECT_EQ (result->song.patterns[0].getCell (1, 0).note, 49);
}

TEST (XmImport, CellsNotesInstrumentsAndEffects)
{
    using namespace engine;
    XmModuleDesc desc;
    desc.channels = 2;
    // An entry is the row and channel, then note, instrument, volume column, effect and parameter.
    // Effects are numbered as base-36 digits: 14 is E, 15 is F, 18 is I, 21 is L, 33 is X and 35
    // is Z.
    desc.patterns.push_back (xmPattern (8, 2, {
        { { 0, 0 }, { 49, 3, 0, 0, 0 } },          // C-4 with instrument 3
        { { 1, 0 }, { 51, 0, 0, 15, 0x1F } },      // no instrument: remembers 3; F1F
        { { 2, 0 }, { 97, 0, 0, 15, 0x20 } },      // key off keeps no instrument; F20
        { { 3, 0 }, { 98, 0, 0, 14, 0x82 } },      // note 98 leaves the note empty; E82 dropped
        { { 4, 0 }, { 0, 0, 0, 14, 0xF1 } },       // EF1 dropped
        { { 5, 0 }, { 0, 0, 0, 18, 0x01 } },       // I: unsupported
        { { 6, 0 }, { 0, 0, 0, 35, 0x01 } },       // Z: unsupported
        { { 7, 0 }, { 0, 0, 0, 21, 0x10 } },       // L -> set envelope position
        { { 0, 1 }, { 0, 0, 0, 33, 0x15 } },       // X -> extra-fine porta
        { { 1, 1 }, { 0, 0, 0, 13, 0x32 } },       // D32 -> break to row 32
    }));
    desc.patterns.push_back (xmPattern (2, 2, { { { 0, 0 }, { 50, 0, 0, 0, 0 } } }));
    desc.orders = { 0, 1 };

    const auto result = importXm (desc.build());
    ASSERT_TRUE (result.has_value());
    const auto& p = result->song.patterns[0];

    // Notes in the file count from 1 and in the song from 0, so 49 becomes 48. A key off, 97,
    // becomes 254, and 255 stands for no note.
    EXPECT_EQ (p.getCell (0, 0).note, 48);
    EXPECT_EQ (p.getCell (0, 0).instrument, 3);
    // A note without an instrument takes the last one used in its channel. The key off in row 2
    // takes none, so its cell stays at 0.
    EXPECT_EQ (p.getCell (1, 0).instrument, 3);
    // The F effect splits at 0x20: parameters up to 0x1F set the speed, and from 0x20 on they set
    // the tempo. The two rows test both sides of that border.
    EXPECT_EQ (p.getCell (1, 0).effect, EffectCode::setSpeed);
    EXPECT_EQ (p.getCell (1, 0).param, 0x1F);
    EXPECT_EQ (p.getCell (2, 0).note, 254);
    EXPECT_EQ (p.getCell (2, 0).instrument, 0);
    EXPECT_EQ (p.getCell (2, 0).effect, EffectCode::setTempo);
    EXPECT_EQ (p.getCell (2, 0).param, 0x20);
    EXPECT_EQ (p.getCell (3, 0).note, 255);
    // Once its effect is dropped, the cell must be wholly empty. A parameter left behind without
    // its effect would fail here.
    EXPECT_TRUE (p.getCell (4, 0).isEmpty());
    EXPECT_TRUE (p.getCell (5, 0).isEmpty());
    EXPECT_EQ (p.getCell (7, 0).effect, EffectCode::setEnvelopePosition);
    EXPECT_EQ (p.getCell (0, 1).effect, EffectCode::extraFinePorta);
    EXPECT_EQ (p.getCell (0, 1).param, 0x15);
    // The parameter of D is two decimal digits, not a hexadecimal number: 0x32 is 3 * 10 + 2 = 32,
    // where a plain reading would give 50.
    EXPECT_EQ (p.getCell (1, 1).param, 32);

    // The next pattern in the sequence inherits the channel's last instrument.
    EXPECT_EQ (result->song.patterns[1].getCell (0, 0).instrument, 3);

    // Only the four dropped effects leave a note. L, X, D and F are converted, so they must not
    // appear here.
    ASSERT_EQ (result->notes.size(), 4u);
    EXPECT_EQ (result->notes[0].title, "E8x - Set Panning (coarse)");
    EXPECT_EQ (result->notes[0].detail, "Channel pan wasn't applied (only fine pan, 8xx, is supported).");
    EXPECT_EQ (result->notes[1].title, "EFx - Invert Loop");
    EXPECT_EQ (result->notes[2].title, "Effect I - unsupported");
    EXPECT_EQ (result->notes[2].detail, "QuorNote doesn't have this effect yet, so it was dropped.");
    EXPECT_EQ (result->notes[3].title, "Effect Z - unsupported");
    for (const auto& note : result->notes)
    {
        EXPECT_EQ (note.count, 1);
        EXPECT_EQ (note.flag, 1);
    }
}

// This calls the converter on single cells without building a module, so the results don't depend
// on how patterns are unpacked.
TEST (XmImport, VolumeColumn)
{
    using namespace engine;
    // The first three values are the input: the volume column's byte and the effect already in the
    // cell. The others are the cell's volume and its two effects after the conversion.
    struct Case { int volume, effect, param; int cellVolume, code, codeParam, code2, param2; };
    // Bytes 0x10 to 0x50 are volumes 0 to 64, scaled to 0 to 127: 0x40 is 48, and 48 * 127 / 64
    // gives 95. Other bytes leave the volume at 255, meaning none. A panning digit is spread over
    // the full range, so 8 becomes 8 * 17 = 136. Slides place the digit by direction: 0x63 gives
    // 0x03 for down and 0x73 gives 0x30 for up. 0x55 lies between the volumes and the effects and
    // changes nothing. In the last case the cell's own effect stays first and the converted one
    // goes into the second place.
    const Case cases[] = {
        { 0x40, 0, 0, 95, 0, 0, 0, 0 },
        { 0x50, 0, 0, 127, 0, 0, 0, 0 },
        { 0x10, 0, 0, 0, 0, 0, 0, 0 },
        { 0xC8, 0, 0, 255, EffectCode::setPanning, 136, 0, 0 },
        { 0xF4, 0, 0, 255, EffectCode::tonePorta, 8, 0, 0 },
        { 0x63, 0, 0, 255, EffectCode::volumeSlide, 0x03, 0, 0 },
        { 0x73, 0, 0, 255, EffectCode::volumeSlide, 0x30, 0, 0 },
        { 0x82, 0, 0, 255, EffectCode::extended, 0xB2, 0, 0 },
        { 0x92, 0, 0, 255, EffectCode::extended, 0xA2, 0, 0 },
        { 0xA5, 0, 0, 255, EffectCode::vibrato, 0x50, 0, 0 },
        { 0xB5, 0, 0, 255, EffectCode::vibrato, 0x05, 0, 0 },
        { 0xD2, 0, 0, 255, EffectCode::panSlide, 0x02, 0, 0 },
        { 0xE2, 0, 0, 255, EffectCode::panSlide, 0x20, 0, 0 },
        { 0x55, 0, 0, 255, 0, 0, 0, 0 },
        { 0xC8, 10, 0x04, 255, EffectCode::volumeSlide, 0x04, EffectCode::setPanning, 136 },
    };

    for (const auto& c : cases)
    {
        core::NoteColumn cell;
        cell.effect = (std::uint8_t) c.effect;
        cell.param = (std::uint8_t) c.param;
        std::int32_t dropped = 0;
        convertXmVolumeColumn ((std::uint8_t) c.volume, cell, dropped);
        EXPECT_EQ (cell.volume, c.cellVolume) << c.volume;
        EXPECT_EQ (cell.effect, c.code) << c.volume;
        EXPECT_EQ (cell.param, c.codeParam) << c.volume;
        EXPECT_EQ (cell.effect2, c.code2) << c.volume;
        EXPECT_EQ (cell.param2, c.param2) << c.volume;
        EXPECT_EQ (dropped, 0);
    }

    // With both effect places taken there is no room for the panning. The cell's own effects win,
    // and the loss is counted so that it can be reported.
    core::NoteColumn full;
    full.effect = 10; full.param = 1; full.effect2 = 4; full.param2 = 0x22;
    std::int32_t dropped = 0;
    convertXmVolumeColumn (0xC8, full, dropped);
    EXPECT_EQ (dropped, 1);
    EXPECT_EQ (full.effect2, 4);
}

TEST (XmImport, PatternRowsAreClampedAndShortDataLeavesTheRestEmpty)
{
    XmModuleDesc desc;
    desc.channels = 1;
    // The last argument of xmPattern is the row count written into the header, which may differ
    // from the rows that are really packed.
    desc.patterns.push_back (xmPattern (0, 1, {}, 0));       // 0 rows -> 1
    desc.patterns.push_back (xmPattern (300, 1, {}, 300));   // 300 rows -> 256
    // The header promises 16 rows but the data holds one. The pattern keeps its 16 rows, and those
    // without data stay empty.
    desc.patterns.push_back (xmPattern (1, 1, { { { 0, 0 }, { 49, 1, 0, 0, 0 } } }, 16));
    desc.orders = { 0, 1, 2, 7 };

    const auto result = importXm (desc.build());
    ASSERT_TRUE (result.has_value());
    const auto& song = result->song;
    EXPECT_EQ (song.patterns[0].getPlayLength(), 1);
    EXPECT_EQ (song.patterns[1].getPlayLength(), 256);
    EXPECT_EQ (song.patterns[1].getNumRows(), 256);
    EXPECT_EQ (song.patterns[2].getPlayLength(), 16);
    // This note also shows that the reader found the third pattern: the rows past 256 of the one
    // before were stepped over, not taken for the next header.
    EXPECT_EQ (song.patterns[2].getCell (0, 0).note, 48);
    EXPECT_TRUE (song.patterns[2].getCell (1, 0).isEmpty());
    // Order 7 points past the three patterns and plays the last one, index 2. The entry isn't
    // removed, so the positions in the sequence keep their numbers.
    EXPECT_EQ (song.sequence, (std::vector<std::int32_t> { 0, 1, 2, 2 }));
}

TEST (XmImport, ModuleWithoutPatternsGetsOneEmptyPattern)
{
    XmModuleDesc desc;
    desc.orders = { 3, 4 };
    const auto result = importXm (desc.build());
    ASSERT_TRUE (result.has_value());
    EXPECT_EQ (result->song.patterns.size(), 1u);
    EXPECT_EQ (result->song.patterns[0].getNumRows(), 64);
    // Orders 3 and 4 are beyond the single pattern that is added, so both become 0.
    EXPECT_EQ (result->song.sequence, (std::vector<std::int32_t> { 0, 0 }));
}

TEST (XmImport, InstrumentsSamplesEnvelopesAndKeyMaps)
{
    XmInstrumentDesc lead;
    lead.name = "Lead";
    lead.volumePoints = { { 0, 64 }, { 10, 32 }, { 20, 0 } };
    // The three bits switch the envelope on, then its sustain, then its loop.
    lead.volumeType = 1 | 2 | 4;
    lead.volumeSustain = 7;            // beyond the points: the last one
    lead.volumeLoopStart = 0;
    lead.volumeLoopEnd = 2;
    lead.fadeout = 512;
    lead.vibratoType = 1; lead.vibratoSweep = 2; lead.vibratoDepth = 3; lead.vibratoRate = 4;
    // Notes 48 to 95 use the second sample and the lower half stays with the first, which must
    // give two key regions that meet between 47 and 48.
    for (int n = 48; n < 96; ++n) lead.keyMap[(size_t) n] = 1;

    XmSampleDesc first;
    first.name = "low";
    // The values given are the wanted samples; the file stores the differences between them,
    // wrapped to 8 bits. The step from -64 to 127 is 191, which doesn't fit in a signed byte, so
    // decoding has to wrap as well.
    first.body = deltas8 ({ 0, 64, -64, 127, -128 });
    first.loopStart = 1; first.loopLength = 3; first.type = 1;
    first.volume = 0; first.finetune = -64; first.panning = 255; first.relativeNote = -12;

    XmSampleDesc second;           // 16-bit, 10 bytes: 5 frames, loop start 2 and length 20 bytes
    second.name = "high";
    // These are 16-bit differences, low byte first. The first 0x4000 gives 16384, which is 0.5.
    // The second makes 32768, which wraps to -32768, which is -1.0. The zeros that follow hold
    // that value.
    second.body = { 0x00, 0x40, 0x00, 0x40, 0, 0, 0, 0, 0, 0 };
    second.type = 0x10 | 2;
    second.loopStart = 2; second.loopLength = 20;
    second.volume = 32; second.relativeNote = 12;
    lead.samples = { first, second };

    XmInstrumentDesc empty;       // no samples, no name: "Inst 2"

    XmInstrumentDesc unmapped;    // key map beyond its samples: one region over the keyboard
    unmapped.samples = { XmSampleDesc {} };
    unmapped.keyMap.fill (5);

    XmInstrumentDesc zeroMap;     // all-zero key map with two samples: sample 0 over 0..95
    zeroMap.name = "Two";
    zeroMap.samples = { XmSampleDesc {}, XmSampleDesc {} };

    auto desc = oneEmptyPattern();
    desc.instruments = { lead, empty, unmapped, zeroMap };
    const auto result = importXm (desc.build());
    ASSERT_TRUE (result.has_value());
    const auto& instruments = result->song.instruments;
    ASSERT_EQ (instruments.size(), 4u);

    const auto& i1 = instruments[0];
    EXPECT_EQ (i1.name, "Lead");
    EXPECT_TRUE (i1.volumeEnvelope.enabled);
    ASSERT_EQ (i1.volumeEnvelope.points.size(), 3u);
    // Envelope values run from 0 to 64 in the file and from 0 to 1 in the song, so 32 becomes 0.5.
    EXPECT_EQ (i1.volumeEnvelope.points[1], (core::EnvelopePoint { 10, 0.5f }));
    EXPECT_TRUE (i1.volumeEnvelope.sustainEnabled);
    EXPECT_EQ (i1.volumeEnvelope.sustainPoint, 2);
    EXPECT_TRUE (i1.volumeEnvelope.loopEnabled);
    EXPECT_EQ (i1.volumeEnvelope.loopEnd, 2);
    EXPECT_FALSE (i1.panEnvelope.enabled);
    EXPECT_TRUE (i1.panEnvelope.points.empty());
    EXPECT_EQ (i1.fadeout, 512);
    EXPECT_EQ (i1.autoVibrato, (core::AutoVibrato { 1, 2, 3, 4 }));

    ASSERT_EQ (i1.samples.size(), 2u);
    const auto& s1 = i1.samples[0];
    EXPECT_EQ (s1.name, "low");
    EXPECT_EQ (s1.frames, (std::vector<float> { 0.0f, 0.5f, -0.5f, 127.0f / 128.0f, -1.0f }));
    EXPECT_EQ (s1.loopType, 1);
    EXPECT_EQ (s1.loopStart, 1u);
    // The loop's end is exclusive: start 1 plus length 3 is 4.
    EXPECT_EQ (s1.loopEnd, 4u);
    // A stored volume of 0 is expected to read as full volume, while the second sample's 32 gives
    // 32 / 64 = 0.5.
    EXPECT_FLOAT_EQ (s1.defaultVolume, 1.0f);
    EXPECT_FLOAT_EQ (s1.fineTuning, -0.5f);
    EXPECT_FLOAT_EQ (s1.defaultPan, 1.0f);
    EXPECT_TRUE (s1.defaultPanSet);
    // The root note is 48 less the relative note: 48 + 12 = 60 here, and 48 - 12 = 36 for the
    // second sample.
    EXPECT_EQ (s1.rootNote, 60);
    EXPECT_DOUBLE_EQ (s1.sampleRate, 8363.0);
    EXPECT_TRUE (s1.moduleSample);
    EXPECT_EQ (s1.fileBitDepth, 8);     // the depth of the module's data, as a sound file's
    EXPECT_FALSE (s1.fileFloat);

    const auto& s2 = i1.samples[1];
    EXPECT_EQ (s2.frames, (std::vector<float> { 0.5f, -1.0f, -1.0f, -1.0f, -1.0f }));
    EXPECT_EQ (s2.loopType, 2);
    // A 16-bit sample's loop is stored in bytes and halved into frames. Start 2 becomes frame 1;
    // length 20 becomes 10 frames, which would end at 11, so the end is held to the 5 frames there
    // are.
    EXPECT_EQ (s2.loopStart, 1u);
    EXPECT_EQ (s2.loopEnd, 5u);
    EXPECT_FLOAT_EQ (s2.defaultVolume, 0.5f);
    EXPECT_EQ (s2.rootNote, 36);
    EXPECT_EQ (s2.fileBitDepth, 16);

    ASSERT_EQ (i1.regions.size(), 2u);
    // A region is the sample's index, then its first and last note. Neighbouring notes with the
    // same sample are joined into one region.
    EXPECT_EQ (i1.regions[0], (core::KeyRegion { 0, 0, 47 }));
    EXPECT_EQ (i1.regions[1], (core::KeyRegion { 1, 48, 95 }));

    EXPECT_EQ (instruments[1].name, "Inst 2");
    EXPECT_TRUE (instruments[1].samples.empty());
    EXPECT_TRUE (instruments[1].regions.empty());

    EXPECT_EQ (instruments[2].name, "Inst 3");
    ASSERT_EQ (instruments[2].regions.size(), 1u);
    // With no usable entry in the key map, the region covers all 120 notes of the song's keyboard,
    // not just the 96 that the map can describe.
    EXPECT_EQ (instruments[2].regions[0], (core::KeyRegion { 0, 0, 119 }));

    ASSERT_EQ (instruments[3].regions.size(), 1u);
    EXPECT_EQ (instruments[3].regions[0], (core::KeyRegion { 0, 0, 95 }));
}

TEST (XmImport, SampleBodyPastTheEndStaysEmptyWithoutRefusingTheFile)
{
    XmInstrumentDesc instrument;
    XmSampleDesc sample;
    sample.body = { 1, 2, 3 };
    sample.declaredLength = 1000;
    sample.type = 1; sample.loopStart = 0; sample.loopLength = 2;
    instrument.samples = { sample };

    auto desc = oneEmptyPattern();
    desc.instruments = { instrument };
    const auto result = importXm (desc.build());
    ASSERT_TRUE (result.has_value());
    const auto& s = result->song.instruments[0].samples[0];
    EXPECT_TRUE (s.frames.empty());
    // The loop goes with the frames: a loop kept on an empty sample would point at data that isn't
    // there.
    EXPECT_EQ (s.loopType, 0);
}

TEST (XmImport, InstrumentsKeepAtMostSixteenSamplesAndStayInStep)
{
    XmInstrumentDesc crowded;
    for (int i = 0; i < 20; ++i)
    {
        XmSampleDesc s;
        s.name = "s" + std::to_string (i);
        s.body = { (std::uint8_t) i, 0 };
        crowded.samples.push_back (s);
    }
    // The key map points at sample 18, one of the four that are not kept, so the import also has
    // to cope with a map that names a missing sample.
    crowded.keyMap.fill (18);

    XmInstrumentDesc after;
    after.name = "After";
    after.samples = { XmSampleDesc {} };
    after.samples[0].body = { 7 };

    auto desc = oneEmptyPattern();
    desc.instruments = { crowded, after };
    const auto result = importXm (desc.build());
    ASSERT_TRUE (result.has_value());
    EXPECT_EQ (result->song.instruments[0].samples.size(), 16u);
    EXPECT_EQ (result->song.instruments[0].samples[15].name, "s15");
    EXPECT_EQ (result->song.instruments[1].name, "After");
    // The right name and frame here prove that the bodies of samples 16 to 19 were stepped over.
    // Had they been ignored, the next instrument would have been read from the middle of them.
    EXPECT_EQ (result->song.instruments[1].samples[0].frames, (std::vector<float> { 7.0f / 128.0f }));
}

//==============================================================================
// Trackers keep their names as 8-bit text, often not UTF-8: a name ending in a lead byte once made
// every later reader of it step past its end.
namespace
{
struct EightBitName { const char* stored; const char* read; };

// The table holds the bytes as the tracker stores them, beside the UTF-8 expected from the import.
// In a new entry, mind that a hex escape swallows every hex digit after it: a letter from a to f
// or a digit straight after one needs the literal split in two.
const EightBitName eightBitNames[] = {
    { "Caf\xE9", "Caf\xC3\xA9" },                              // ISO 8859-1, a three-byte lead last
    { "Sol \xF0", "Sol \xC3\xB0" },                             // a four-byte lead last
    { "\xA9 1994 \xB7 \xFF", "\xC2\xA9 1994 \xC2\xB7 \xC3\xBF" },  // bytes no UTF-8 starts with
    { "Caf\xC3\xA9", "Caf\xC3\xA9" },                         // already UTF-8: kept as it is
    { "Bass 01", "Bass 01" },
};

// Instruments are compared with the table by position, so callers must build them in its order,
// each with one sample of the same name. A failed ASSERT leaves this function only; the calling
// test goes on.
void expectEightBitNames (const std::vector<core::Instrument>& instruments, const char* where)
{
    ASSERT_EQ (instruments.size(), std::size (eightBitNames)) << where;
    for (size_t i = 0; i < instruments.size(); ++i)
    {
        EXPECT_EQ (instruments[i].name, eightBitNames[i].read) << where << " " << i;
        ASSERT_EQ (instruments[i].samples.size(), 1u) << where << " " << i;
        EXPECT_EQ (instruments[i].samples[0].name, eightBitNames[i].read) << where << " " << i;
    }
}
} // namespace

TEST (XmImport, NamesThatAreNotUtf8ReadAsEightBitTextAndSaveAsSuch)
{
    auto desc = oneEmptyPattern();
    // This header kind fills the title with spaces up to 20 characters. The title's 7 characters
    // are therefore followed by 13 spaces, and the import keeps them.
    desc.kind = XmHeaderKind::fastTracker2;
    desc.name = "D\xE9j\xE0 vu";
    for (const auto& n : eightBitNames)
    {
        XmSampleDesc sample;
        sample.name = n.stored;
        sample.body = deltas8 ({ 10, 20 });
        XmInstrumentDesc instrument;
        instrument.name = n.stored;
        instrument.samples = { sample };
        desc.instruments.push_back (instrument);
    }

    const auto result = importXm (desc.build());
    ASSERT_TRUE (result.has_value());
    const auto& song = result->song;
    const std::string title = "D\xC3\xA9j\xC3\xA0 vu" + std::string (13, ' ');
    EXPECT_EQ (song.name, title);
    expectEightBitNames (song.instruments, "imported");

    // The song is measured, saved and opened again; each instrument is exported and read back.
    EXPECT_EQ (formats::whySongFileCannotHold (song), juce::String());
    juce::MemoryBlock bytes;
    juce::String error;
    ASSERT_TRUE (formats::writeSongToMemory (song, bytes, error)) << error;
    const auto reopened = formats::readSongFromMemory (bytes.getData(), bytes.getSize(), error);
    ASSERT_NE (reopened, nullptr) << error;
    EXPECT_EQ (reopened->name, title);
    expectEightBitNames (reopened->instruments, "reopened");

    std::vector<core::Instrument> exported;
    for (const auto& instrument : song.instruments)
    {
        // The file is deleted when this object goes out of scope at the end of the pass, so the
        // instrument has to be loaded back inside the loop.
        const juce::TemporaryFile file (".quorinst");
        ASSERT_TRUE (formats::saveInstrumentFile (instrument, file.getFile(), error)) << error;
        ASSERT_TRUE (formats::loadInstrumentFile (file.getFile(), exported.emplace_back(), error)) << error;
    }
    expectEightBitNames (exported, "exported");
}

TEST (XiImport, NamesThatAreNotUtf8ReadAsEightBitText)
{
    std::vector<core::Instrument> imported;
    for (const auto& n : eightBitNames)
    {
        XmInstrumentDesc desc;
        desc.name = n.stored;
        desc.samples = { XmSampleDesc {} };
        desc.samples[0].name = n.stored;
        desc.samples[0].body = { 1 };
        const auto bytes = desc.xi();
        // "file" is the name to fall back on when the instrument has none. It must not show up
        // here, since these instruments are all named.
        const auto result = importXiData (bytes.data(), bytes.size(), "file");
        ASSERT_TRUE (result.has_value()) << n.read;
        imported.push_back (result->instrument);
    }
    expectEightBitNames (imported, "xi");
}

//==============================================================================
TEST (XmImport, RefusesWhatIsNotACompleteModule)
{
    auto valid = oneEmptyPattern();
    valid.instruments = { XmInstrumentDesc {} };
    const auto good = valid.build();

    auto wrongSignature = good;
    wrongSignature[3] = 'X';

    auto headerPastEnd = good;
    // With the largest 32-bit header size, adding the header's start at 60 in 32 bits would wrap
    // round to 59 and seem to lie inside the file. The size has to be compared without that
    // overflow.
    headerPastEnd[60] = 0xFF; headerPastEnd[61] = 0xFF; headerPastEnd[62] = 0xFF; headerPastEnd[63] = 0xFF;

    auto extraPattern = valid;
    // The header announces one pattern more than the file holds. Such a module is refused, not
    // filled up with an empty pattern.
    extraPattern.declaredPatterns = 2;

    auto extraInstrument = valid;
    extraInstrument.declaredInstruments = 3;

    // The cuts fall at 59 bytes, before the header size can be read, at 80, and at 335, one byte
    // short of the header's end.
    const std::vector<std::vector<std::uint8_t>> refused = {
        {},
        std::vector<std::uint8_t> (good.begin(), good.begin() + 59),
        std::vector<std::uint8_t> (good.begin(), good.begin() + 80),      // no order table
        std::vector<std::uint8_t> (good.begin(), good.begin() + 335),
        wrongSignature,
        headerPastEnd,
        extraPattern.build(),
        extraInstrument.build(),
    };

    for (size_t i = 0; i < refused.size(); ++i)
    {
        juce::String why;
        EXPECT_FALSE (importXm (refused[i], &why).has_value()) << i;
        EXPECT_TRUE (why.isNotEmpty()) << i;
    }

    // The undamaged module must import; otherwise the refusals above could come from a fault in
    // the fixture and prove nothing.
    EXPECT_TRUE (importXm (good).has_value());
}

TEST (XmImport, EveryTruncationOfAModuleIsHandled)
{
    XmInstrumentDesc instrument;
    instrument.samples = { XmSampleDesc {}, XmSampleDesc {} };
    instrument.samples[0].body = deltas8 ({ 1, 2, 3, 4 });
    instrument.samples[1].body = { 1, 0, 2, 0 };
    instrument.samples[1].type = 0x10;

    XmModuleDesc desc;
    desc.patterns.push_back (xmPattern (4, 2, { { { 0, 0 }, { 49, 1, 0x40, 10, 1 } }, { { 3, 1 }, { 97, 0, 0xC8, 0, 0 } } }));
    desc.patterns.push_back (xmPattern (2, 2, { { { 1, 1 }, { 60, 1, 0, 4, 0x44 } } }));
    desc.instruments = { instrument, instrument };
    const auto bytes = desc.build();

    int accepted = 0;
    // The loop runs up to and including the full size, so the whole module is among the accepted
    // lengths.
    for (size_t length = 0; length <= bytes.size(); ++length)
    {
        // Each length gets its own copy, so a read past the cut also leaves the vector instead of
        // landing in the rest of the module.
        std::vector<std::uint8_t> cut (bytes.begin(), bytes.begin() + (std::ptrdiff_t) length);
        juce::String why;
        const auto result = importXm (cut, &why);
        if (result.has_value())
            ++accepted;
        else
            EXPECT_TRUE (why.isNotEmpty()) << length;
    }

    // Only cuts inside the last sample bodies still give a song (with that sample left empty).
    EXPECT_GE (accepted, 1);
    // The last instrument's two bodies take 4 + 4 = 8 bytes at the end of the file, which makes 9
    // lengths from its last header byte to the full size. The limit leaves some room above that.
    EXPECT_LE (accepted, 20);
}

TEST (XmImport, DamagedCountsAllocateNothingHuge)
{
    // A pattern header claiming 65535 channels and an instrument claiming 65535 samples with
    // zero-sized headers: the import either refuses or stays within the file's own size, and a
    // header size of 0 ends the instrument's samples instead of reading one header 65535 times.
    auto desc = oneEmptyPattern();
    desc.channels = 0xFFFF;
    desc.patterns = { xmPattern (64, 1, {}) };
    // Refusing and importing are both allowed, so the result is thrown away. What is tested is
    // that the call returns.
    EXPECT_NO_FATAL_FAILURE ((void) importXm (desc.build()));

    ModuleFixtureBytes instrument;
    // The fields up to the sample header size take 4 + 22 + 1 + 2 + 4 = 33 bytes, and the 208
    // zeros bring them to 241. The first two of the next 60 zeros complete the declared 243, and
    // the rest lie where sample headers would follow.
    instrument.u32 (243).text ("many", 22).u8 (0).u16 (0xFFFF).u32 (0).zeros (96 + 96 + 16);
    instrument.zeros (60);
    auto many = oneEmptyPattern();
    // The description holds no instrument, so build writes just the count, and the hand-made bytes
    // are appended where the reader expects the first one.
    many.declaredInstruments = 1;
    auto bytes = many.build();
    bytes.insert (bytes.end(), instrument.b.begin(), instrument.b.end());

    const auto result = importXm (bytes);
    ASSERT_TRUE (result.has_value());
    EXPECT_TRUE (result->song.instruments[0].samples.empty());
}

//==============================================================================
TEST (XiImport, ReadsTheGenuineLayoutWithItsSamples)
{
    XmInstrumentDesc desc;
    desc.name = "Piano";
    desc.volumePoints = { { 0, 64 }, { 40, 0 } };
    desc.volumeType = 1;
    desc.fadeout = 256;
    for (int n = 60; n < 96; ++n) desc.keyMap[(size_t) n] = 1;
    desc.samples = { XmSampleDesc {}, XmSampleDesc {} };
    desc.samples[0].body = deltas8 ({ 10, 20, 30 });
    desc.samples[1].body = deltas8 ({ -10 });
    desc.samples[1].relativeNote = 12;

    const auto bytes = desc.xi();
    const auto result = importXiData (bytes.data(), bytes.size(), "file");
    ASSERT_TRUE (result.has_value());
    const auto& i = result->instrument;
    EXPECT_EQ (i.name, "Piano");
    EXPECT_TRUE (result->messages.isEmpty());
    ASSERT_EQ (i.samples.size(), 2u);
    EXPECT_EQ (i.samples[0].frames, (std::vector<float> { 10.0f / 128.0f, 20.0f / 128.0f, 30.0f / 128.0f }));
    EXPECT_EQ (i.samples[0].rootNote, 60);
    // A relative note of 12 gives root note 48 here but 36 in an XM module: the two formats start
    // from notes an octave apart, 60 and 48.
    EXPECT_EQ (i.samples[1].rootNote, 48);
    EXPECT_EQ (i.samples[1].frames, (std::vector<float> { -10.0f / 128.0f }));
    EXPECT_EQ (i.fadeout, 256);
    EXPECT_TRUE (i.volumeEnvelope.enabled);
    ASSERT_EQ (i.regions.size(), 2u);
    EXPECT_EQ (i.regions[1], (core::KeyRegion { 1, 60, 95 }));
}

TEST (XiImport, UnnamedInstrumentTakesTheFileName)
{
    XmInstrumentDesc desc;
    desc.samples = { XmSampleDesc {} };
    desc.samples[0].body = { 1 };

    // The temporary name serves to find the folder. The sibling carries the name under test, whose
    // extension must not end up in the instrument's name.
    const auto file = juce::File::createTempFile ("xi").getSiblingFile ("My Strings.xi");
    const auto bytes = desc.xi();
    ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
    const auto result = importXiFile (file);
    // The file is deleted before the first check, so a failing ASSERT doesn't leave it behind.
    file.deleteFile();

    ASSERT_TRUE (result.has_value());
    EXPECT_EQ (result->instrument.name, "My Strings");
}

TEST (XiImport, RefusesDamagedFiles)
{
    XmInstrumentDesc desc;
    desc.samples = { XmSampleDesc {} };
    desc.samples[0].body = { 1, 2, 3 };
    const auto good = desc.xi();

    auto wrongSignature = good;
    wrongSignature[0] = 'e';

    // Below 298 bytes the header isn't complete and the file is refused with a reason. From there
    // on a cut falls into the sample data, which is treated more mildly, as the last check shows.
    for (size_t length = 0; length < 298; ++length)
    {
        juce::String why;
        EXPECT_FALSE (importXiData (good.data(), length, {}, &why).has_value()) << length;
        EXPECT_TRUE (why.isNotEmpty());
    }

    EXPECT_FALSE (importXiData (wrongSignature.data(), wrongSignature.size(), {}).has_value());
    EXPECT_FALSE (importXiFile (juce::File ("/nonexistent/strings.xi")).has_value());

    // A body cut short keeps the instrument and leaves that sample empty.
    const auto shortBody = importXiData (good.data(), good.size() - 1, {});
    ASSERT_TRUE (shortBody.has_value());
    // One missing byte of three empties the whole sample; the two bytes that are there are not
    // kept as a shorter one. Module samples follow the same rule.
    EXPECT_TRUE (shortBody->instrument.samples[0].frames.empty());
}

//==============================================================================
TEST (XmImport, RealModulesImport)
{
    // The macro has to expand to a string literal, as it is joined with the folder's name at
    // compile time.
    const juce::File folder (QUOR_TEST_DATA_DIR "/modules");
    const auto files = folder.findChildFiles (juce::File::findFiles, false, "*.xm");
    if (files.isEmpty())
        GTEST_SKIP() << "no XM modules in " << folder.getFullPathName();

    // A note below 120 is a real one and must have an instrument. Key offs, 254, and empty notes,
    // 255, are let through by the same comparison.
    for (const auto& file : files)
    {
        juce::String why;
        const auto result = importXmFile (file, &why);
        ASSERT_TRUE (result.has_value()) << file.getFileName() << ": " << why;

        expectPlayableImportedSong (result->song, file.getFileName().toStdString());
        for (const auto& message : result->messages)
            EXPECT_FALSE (message.containsIgnoreCase ("version")) << message;

        // Every note names its instrument: the importer fills the ones the module leaves out.
        for (const auto& pattern : result->song.patterns)
            for (const auto& row : pattern.rows)
                for (const auto& cell : row)
                    EXPECT_TRUE (cell.note >= 120 || cell.instrument != 0);
    }
}
TEST (XmImport, MenuModuleHeader)
{
    const juce::File file (QUOR_TEST_DATA_DIR "/modules/menu.xm");
    if (! file.existsAsFile())
        GTEST_SKIP() << "menu.xm missing";

    const auto result = importXmFile (file);
    ASSERT_TRUE (result.has_value());
    const auto& song = result->song;
    EXPECT_EQ (song.tracks.size(), 8u);
    EXPECT_EQ (song.patterns.size(), 25u);
    EXPECT_EQ (song.instruments.size(), 3u);
    EXPECT_EQ (song.sequence.size(), 28u);
    EXPECT_EQ (song.ticksPerRow, 2);
    // The speed is 2, and 24 / 2 gives 12 lines per beat.
    EXPECT_EQ (song.lpb, 12);
    EXPECT_DOUBLE_EQ (song.bpm, 176.0);
    EXPECT_TRUE (result->messages.isEmpty()) << result->messages.joinIntoString ("|");
}

TEST (ModuleFormat, BytesDecideOverTheFilesName)
{
    const auto xm = oneEmptyPattern().build();
    EXPECT_EQ (detectModuleFormat (xm.data(), xm.size()), ModuleFormat::xm);

    // An XM module saved as ".mod" imports as the XM module it is.
    juce::TemporaryFile named (".mod");
    ASSERT_TRUE (named.getFile().replaceWithData (xm.data(), xm.size()));
    const auto result = importModFile (named.getFile());
    ASSERT_TRUE (result.has_value());
    EXPECT_EQ (result->song.compatProfile, core::CompatProfile::Xm);

    // The size leaves room for the signature at 1080, which ends at 1084. One buffer serves all
    // the formats: each signature is overwritten with zeros before the next is placed, so that two
    // are never present together.
    std::vector<std::uint8_t> bytes (1100, 0);
    std::memcpy (bytes.data(), "IMPM", 4);
    EXPECT_EQ (detectModuleFormat (bytes.data(), bytes.size()), ModuleFormat::it);
    std::memcpy (bytes.data(), "\0\0\0\0", 4);
    std::memcpy (bytes.data() + 44, "SCRM", 4);
    EXPECT_EQ (detectModuleFormat (bytes.data(), bytes.size()), ModuleFormat::s3m);
    std::memcpy (bytes.data() + 44, "\0\0\0\0", 4);
    std::memcpy (bytes.data() + 1080, "M.K.", 4);
    EXPECT_EQ (detectModuleFormat (bytes.data(), bytes.size()), ModuleFormat::mod);
    std::memcpy (bytes.data() + 1080, "\0\0\0\0", 4);
    EXPECT_EQ (detectModuleFormat (bytes.data(), bytes.size()), ModuleFormat::unknown) << "an old 15-sample MOD carries no signature";
    // Three bytes can't hold a four-byte signature, so the answer has to come from the size
    // without comparing past the end.
    EXPECT_EQ (detectModuleFormat (bytes.data(), 3), ModuleFormat::unknown);
    EXPECT_FALSE (importModuleData (bytes.data(), 10, ModuleFormat::unknown).has_value());
}
} // namespace xm_import_test
