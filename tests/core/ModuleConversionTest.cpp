// The shared module-import pieces: the byte reader, effect tables, sequences and sample data.
#include "engine/EffectCodes.h"
#include "formats/ModuleByteReader.h"
#include "formats/ModuleConversion.h"
#include "formats/NameText.h"

#include <gtest/gtest.h>

#include <string>

namespace module_conversion_test
{
using namespace moduleimport;

TEST (ModuleByteReader, WordsRunIntoTheOverrunMarkAndThenReadZeros)
{
    // The odd length makes the second word straddle the end: 0x56 is its low byte, and the missing
    // high byte reads as 0.
    const std::uint8_t bytes[] = { 0x34, 0x12, 0x56 };
    ModuleByteReader reader (bytes, sizeof (bytes));

    EXPECT_EQ (reader.readU16LE(), 0x1234);
    EXPECT_FALSE (reader.hasOverrun());
    EXPECT_EQ (reader.readU16LE(), 0x0056);
    // A position one past the size is the overrun mark. No separate flag is needed, and later
    // reads return zeros while the mark stays.
    EXPECT_EQ (reader.position, 4u);
    EXPECT_TRUE (reader.hasOverrun());
    EXPECT_EQ (reader.readU8(), 0);
    EXPECT_EQ (reader.readU32LE(), 0u);
    EXPECT_TRUE (reader.hasOverrun());
}

TEST (ModuleByteReader, CleanEndIsNotAnOverrun)
{
    const std::uint8_t bytes[] = { 1, 2 };
    ModuleByteReader reader (bytes, sizeof (bytes));
    reader.readU16LE();
    // Reading exactly to the end leaves the position equal to the size, which still counts as
    // within the block.
    EXPECT_EQ (reader.position, reader.size);
    EXPECT_FALSE (reader.hasOverrun());
    EXPECT_TRUE (reader.isWithin());
}

TEST (ModuleByteReader, FixedStringsCutTrailingZerosOnly)
{
    struct Case { std::vector<std::uint8_t> bytes; std::uint64_t width; std::string text; std::uint64_t positionAfter; };
    // A zero between characters and a trailing space are kept; only the zeros at the end go. The
    // third text needs its explicit length, since a plain literal would stop at the inner zero. In
    // the last case the three bytes present are not returned as a partial text.
    const Case cases[] = {
        { { 'A', 'B', 0, 0 }, 4, "AB", 4 },
        { { 0, 0, 0, 0 }, 4, "", 4 },
        { { 'A', 0, 'B', ' ' }, 4, std::string ("A\0B ", 4), 4 },
        { { 'A', 'B', 'C' }, 4, "", 4 },      // runs one past the end: empty, overrun mark
    };

    for (const auto& c : cases)
    {
        ModuleByteReader reader (c.bytes.data(), c.bytes.size());
        EXPECT_EQ (reader.readFixedString (c.width), c.text);
        EXPECT_EQ (reader.position, c.positionAfter);
    }
}

TEST (ModuleByteReader, AbsoluteFieldsEndingPastTheBlockReadAsZero)
{
    const std::uint8_t bytes[] = { 0x01, 0x02, 0x03, 0x04, 0x05 };
    ModuleByteReader reader (bytes, sizeof (bytes));

    EXPECT_EQ (reader.u16LEAt (0), 0x0201);
    EXPECT_EQ (reader.u16BEAt (3), 0x0405);
    // Only the low byte of this word exists. Unlike the sequential read, which returns the part it
    // has, an absolute read gives 0 for the whole field.
    EXPECT_EQ (reader.u16LEAt (4), 0);
    EXPECT_EQ (reader.u32LEAt (1), 0x05040302u);
    // The field would need bytes 2 to 5 and the last index is 4; the read before it ends exactly
    // on byte 4 and succeeds.
    EXPECT_EQ (reader.u32BEAt (2), 0u);
    EXPECT_EQ (reader.u8At (5), 0);
    EXPECT_EQ (reader.bytesAt (~0ull - 1, 4), nullptr);   // no wrap-around of offset + length
    // A plain sum would wrap here as well: 2 plus the largest 64-bit value is 1, which looks as if
    // it lay inside the block.
    EXPECT_FALSE (reader.fits (2, ~0ull));
}

TEST (ModuleByteReader, SeekBeyondTheEndIsRefusedAndSkipStopsOnePastIt)
{
    const std::uint8_t bytes[] = { 1, 2, 3 };
    ModuleByteReader reader (bytes, sizeof (bytes));
    // A refused seek leaves the position where it was and sets no overrun mark.
    EXPECT_FALSE (reader.seek (4));
    EXPECT_EQ (reader.position, 0u);
    // Seeking to the end itself is allowed. The first skip then moves from 3 to the mark at 4 and
    // the second stays there, so repeated skips cannot run the position further away.
    EXPECT_TRUE (reader.seek (3));
    reader.skipByte();
    reader.skipByte();
    EXPECT_EQ (reader.position, 4u);
}

//==============================================================================
static void expectConversion (const ConvertedEffect& got, const ConvertedEffect& wanted, int effect, int param)
{
    // Effect and param arrive as int so that a failure prints numbers; a std::uint8_t would be
    // streamed as a character.
    EXPECT_EQ (got.outcome, wanted.outcome) << effect << "/" << param;
    EXPECT_EQ (got.code, wanted.code) << effect << "/" << param;
    EXPECT_EQ (got.param, wanted.param) << effect << "/" << param;
}

TEST (ModuleEffects, ClassicTable)
{
    using engine::EffectCode::setSpeed;
    struct Case { std::uint8_t effect, param; std::uint8_t code, result; EffectOutcome outcome; };
    // Effect 15 splits by its param: 0x1F is still a speed, 0x20 keeps code 15, and 0 does
    // nothing. Volume 0x20 is 32, and 32 * 127 / 64 = 63.5 is cut to 63. Effect 0 counts as an
    // effect only with a param, and 16 lies outside the classic table.
    const Case cases[] = {
        { 15, 0x1F, setSpeed, 0x1F, EffectOutcome::converted },
        { 15, 0x20, 15, 0x20, EffectOutcome::converted },
        { 15, 0x00, 0, 0, EffectOutcome::none },
        { 0, 0, 0, 0, EffectOutcome::none },
        { 0, 0x37, 0, 0x37, EffectOutcome::converted },
        { 13, 0x32, 13, 32, EffectOutcome::converted },
        { 12, 0x50, 12, 127, EffectOutcome::converted },
        { 12, 0x20, 12, 63, EffectOutcome::converted },
        { 14, 0x82, 0, 0, EffectOutcome::finePanning },
        { 14, 0xF0, 0, 0, EffectOutcome::invertLoop },
        { 14, 0x60, 14, 0x60, EffectOutcome::converted },
        { 10, 0x0F, 10, 0x0F, EffectOutcome::converted },
        { 16, 0x40, 0, 0, EffectOutcome::notClassic },
    };

    for (const auto& c : cases)
        expectConversion (convertClassicEffect (c.effect, c.param), { c.code, c.result, c.outcome }, c.effect, c.param);
}

TEST (ModuleEffects, LetterTable)
{
    // Letters are numbered from 1, so A is 1 and Z is 26. 0 stands for no effect, and 30 in the
    // table below is no letter at all.
    auto L = [] (char c) { return (std::uint8_t) (c - 'A' + 1); };
    const auto s3m = LetterFormat::s3m, it = LetterFormat::it;

    struct Case { std::uint8_t letter, param; LetterFormat format; std::uint8_t code, result; EffectOutcome outcome; };
    // For D, an F in one nibble selects the fine form: 0x3F becomes 0xA3 and 0xF4 becomes 0xB4,
    // but 0x0F stays a plain slide. S81 scales its nibble to a byte, 1 * 17 = 17. The format
    // matters too: W converts only for it, T10 only for s3m, and number 30 gives a different
    // outcome in each.
    const Case cases[] = {
        { L ('A'), 0x06, s3m, 29, 0x06, EffectOutcome::converted },
        { L ('C'), 0x32, s3m, 13, 32, EffectOutcome::converted },
        { L ('D'), 0x3F, s3m, 14, 0xA3, EffectOutcome::converted },
        { L ('D'), 0xF4, s3m, 14, 0xB4, EffectOutcome::converted },
        { L ('D'), 0x0F, s3m, 10, 0x0F, EffectOutcome::converted },
        { L ('E'), 0xE5, s3m, 24, 0x25, EffectOutcome::converted },
        { L ('F'), 0xF3, s3m, 14, 0x13, EffectOutcome::converted },
        { L ('S'), 0x81, s3m, 8, 17, EffectOutcome::converted },
        { L ('S'), 0xB2, it, 0, 0, EffectOutcome::specialCommand },
        { L ('M'), 0x10, it, 0, 0, EffectOutcome::channelVolume },
        { L ('T'), 0x10, it, 0, 0, EffectOutcome::unreproduced },
        { L ('T'), 0x10, s3m, 15, 0x10, EffectOutcome::converted },
        { L ('W'), 0x10, s3m, 0, 0, EffectOutcome::unsupported },
        { L ('W'), 0x10, it, 17, 0x10, EffectOutcome::converted },
        { L ('X'), 0x80, it, 8, 0x80, EffectOutcome::converted },
        { L ('Z'), 0x01, it, 0, 0, EffectOutcome::unreproduced },
        { 0, 0x12, it, 0, 0, EffectOutcome::none },
        { 30, 0x12, it, 0, 0, EffectOutcome::unknownLetter },
        { 30, 0x12, s3m, 0, 0, EffectOutcome::unsupported },
    };

    for (const auto& c : cases)
        expectConversion (convertLetterEffect (c.letter, c.param, c.format), { c.code, c.result, c.outcome }, c.letter, c.param);
}

//==============================================================================
TEST (ModuleSequence, ClampedAndFilteredRules)
{
    // The first number is how many entries to use and the second how many patterns exist. Of 0, 5,
    // 1 the 5 is lowered to the last pattern, 1. With no patterns, as in the next case, entries
    // become 0.
    EXPECT_EQ (clampedSequence ({ 0, 5, 1, 9 }, 3, 2), (std::vector<std::int32_t> { 0, 1, 1 }));
    EXPECT_EQ (clampedSequence ({ 3, 4 }, 2, 0), (std::vector<std::int32_t> { 0, 0 }));
    // 254 is skipped, 3 is dropped because only two patterns exist, and 255 ends the list before
    // the 1 is reached.
    EXPECT_EQ (filteredSequence ({ 0, 254, 3, 255, 1 }, 2), (std::vector<std::int32_t> { 0 }));
    EXPECT_EQ (filteredSequence ({ 1, 254, 0, 255 }, 2), (std::vector<std::int32_t> { 1, 0 }));
    // A sequence is not left empty: when nothing remains it plays pattern 0.
    EXPECT_EQ (filteredSequence ({ 255, 254 }, 4), (std::vector<std::int32_t> { 0 }));
}

TEST (ModuleSong, GainTracksAndVolumes)
{
    // The gain is 1 / sqrt (channels), with the second argument as the highest count used: 16
    // channels capped at 4 give 1/2. Zero channels give 1 and do not divide by zero.
    EXPECT_FLOAT_EQ (moduleGainForChannels (2, 4), 1.0f / std::sqrt (2.0f));
    EXPECT_FLOAT_EQ (moduleGainForChannels (16, 4), 0.5f);
    EXPECT_FLOAT_EQ (moduleGainForChannels (0, 8), 1.0f);

    core::Song song;
    addModuleTracks (song, 3, "Ch");
    ASSERT_EQ (song.tracks.size(), 3u);
    EXPECT_EQ (song.tracks[2].name, "Ch3");

    EXPECT_EQ (cellVolumeFromModule (64), 127);
    // 32 * 127 / 64 is 63.5 and the fraction is cut off; values above 64 count as 64.
    EXPECT_EQ (cellVolumeFromModule (32), 63);
    EXPECT_EQ (cellVolumeFromModule (1), 1);
    EXPECT_EQ (cellVolumeFromModule (80), 127);

    const std::uint8_t latin[] = { 'C', 0xE9, 'a', 0, 'x' };
    // The name ends at the first zero, so the x is left out. The expected literal is split because
    // the a would otherwise be read as part of the hex escape.
    EXPECT_EQ (latin1Name (latin, sizeof (latin)), "C\xC3\xA9" "a");
    // The raw form takes the bytes unconverted, so the result is not valid UTF-8.
    EXPECT_EQ (rawName (latin, 2), "C\xE9");
}

// Names between the modules' 8-bit text and the model's UTF-8.
namespace
{
// When bytes and text are equal the row also states that the input already counts as UTF-8; the
// test below derives that expectation from the comparison.
struct NameCase { const char* what; std::string bytes; std::string text; };

// The decision is made for the whole text: one byte that does not fit makes all of it read as
// 8-bit, so in the last row the valid pair C3 A9 turns into two characters. Surrogate halves in
// three-byte form are accepted, while overlong forms and values above U+10FFFF are not.
const NameCase nameCases[] = {
    { "empty", "", "" },
    { "ASCII", "Bass 01", "Bass 01" },
    { "UTF-8", "Caf\xC3\xA9", "Caf\xC3\xA9" },
    { "beyond the basic plane", "\xF0\x9F\x8E\xB9", "\xF0\x9F\x8E\xB9" },
    { "halves as the JSON reader makes them", "\xED\xA0\xBC\xED\xBE\xB9", "\xED\xA0\xBC\xED\xBE\xB9" },
    { "ISO 8859-1", "Caf\xE9", "Caf\xC3\xA9" },
    { "a lead byte last", "Sol \xF0", "Sol \xC3\xB0" },
    { "a continuation byte alone", "\xA9 1994", "\xC2\xA9 1994" },
    { "a longer form than needed", "\xC0\xAF", "\xC3\x80\xC2\xAF" },
    { "beyond U+10FFFF", "\xF4\x90\x80\x80", "\xC3\xB4\xC2\x90\xC2\x80\xC2\x80" },
    { "UTF-8 beside a byte that is not", "\xC3\xA9 \xE9", "\xC3\x83\xC2\xA9 \xC3\xA9" },
};
} // namespace

TEST (NameText, BytesThatAreNotUtf8ReadAsIso8859_1AndUtf8StaysAsItIs)
{
    for (const auto& c : nameCases)
    {
        EXPECT_EQ (formats::isUtf8Text (c.bytes), c.bytes == c.text) << c.what;
        EXPECT_EQ (formats::utf8FromEightBitText (c.bytes), c.text) << c.what;
        EXPECT_EQ (formats::nameText (c.bytes).toStdString(), c.text) << c.what;
    }
    // The text ends at the zero, so the invalid byte behind it leaves no trace in the name.
    EXPECT_EQ (formats::nameText (std::string ("ab\0\xF0", 4)), "ab");
}

//==============================================================================
TEST (ModuleSamples, PcmAndDeltaRules)
{
    // One buffer serves the calls below, and comparing its whole contents also shows that a
    // conversion replaces the old frames and does not append.
    core::SampleFrames frames;

    const std::uint8_t s8[] = { 0x80, 0x00, 0x7F };
    framesFromSigned8 (s8, 3, frames);
    EXPECT_EQ (frames.values(), (std::vector<float> { -1.0f, 0.0f, 127.0f / 128.0f }));

    // Unsigned data has its centre at 0x80, so the same bytes now give 0, -1 and -1/128.
    framesFromUnsigned8 (s8, 3, frames);
    EXPECT_EQ (frames.values(), (std::vector<float> { 0.0f, -1.0f, -1.0f / 128.0f }));

    const std::uint8_t s16[] = { 0x00, 0x80, 0xFF, 0x7F };
    // The low byte comes first: 00 80 is 0x8000, the lowest signed value, and FF 7F is 0x7FFF, the
    // highest.
    framesFromSigned16LE (s16, 2, frames);
    EXPECT_EQ (frames.values(), (std::vector<float> { -1.0f, 32767.0f / 32768.0f }));
    framesFromUnsigned16LE (s16, 2, frames);
    EXPECT_EQ (frames.values(), (std::vector<float> { 0.0f, -1.0f / 32768.0f }));

    // Deltas wrap around at the sample width: 100 + 100 is -56 as a signed byte.
    const std::uint8_t d8[] = { 100, 100, (std::uint8_t) -200 };
    // The third delta, -200, is stored as 56 and brings the running value from -56 back to 0.
    framesFromDelta8 (d8, 3, frames);
    EXPECT_EQ (frames.values(), (std::vector<float> { 100.0f / 128.0f, -56.0f / 128.0f, 0.0f }));

    const std::uint8_t d16[] = { 0x00, 0x70, 0x00, 0x20 };   // 0x7000, then + 0x2000 wraps
    // 0x7000 + 0x2000 is 0x9000, which is 36864 - 65536 = -28672 as a signed word.
    framesFromDelta16LE (d16, 2, frames);
    EXPECT_EQ (frames.values(), (std::vector<float> { 28672.0f / 32768.0f, -28672.0f / 32768.0f }));
}

TEST (ModuleSamples, LoopsAreClampedAndEmptyLoopsRemoved)
{
    auto sample = makeModuleSample();
    EXPECT_TRUE (sample.moduleSample);
    EXPECT_EQ (sample.colourSeed, -1);
    // The frames must be there before a loop is applied, because their count is the limit for its
    // end.
    sample.frames.assign (200, 0.0f);

    // Start and end are equal, so the loop has no length: its type is cleared and the end goes
    // back to 0.
    applyModuleLoop (sample, 1, 100, 100);
    EXPECT_EQ (sample.loopType, 0);
    EXPECT_EQ (sample.loopEnd, 0u);

    // An end of 900 is pulled back to the 200 frames present; start and type stay as given.
    applyModuleLoop (sample, 2, 50, 900);
    EXPECT_EQ (sample.loopType, 2);
    EXPECT_EQ (sample.loopStart, 50u);
    EXPECT_EQ (sample.loopEnd, 200u);

    applyModuleLoop (sample, 0, 10, 20);   // points kept without a loop
    EXPECT_EQ (sample.loopType, 0);
    EXPECT_EQ (sample.loopStart, 10u);

    const auto instrument = instrumentFromSample (sample, "Bass");
    ASSERT_EQ (instrument.regions.size(), 1u);
    // A single region covers notes 0 to 119, so the sample plays over that whole range.
    EXPECT_EQ (instrument.regions[0], (core::KeyRegion { 0, 0, 119 }));
    EXPECT_EQ (instrument.name, "Bass");
}
} // namespace module_conversion_test
