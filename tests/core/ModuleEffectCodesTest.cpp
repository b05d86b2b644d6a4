// The common effects of every module format arrive at the renderer under the codes it reads:
// importer tables and engine vocabulary must not drift apart.
#include "engine/EffectCodes.h"
#include "formats/ModuleConversion.h"

#include <gtest/gtest.h>

namespace module_effect_codes_test
{
using namespace moduleimport;
namespace Code = engine::EffectCode;
namespace Ext = engine::ExtendedCode;

namespace
{
    // Rows are filled by position: the first pair is what a module cell holds, the second what the
    // conversion must hand back for it. Swapping fields here would silently change the meaning of
    // both tables.
    struct Expected { std::uint8_t effect, param; std::uint8_t code, result; const char* what; };

    // Only the last three fields are read here; the caller has already fed effect and param to the
    // converter. The checks are EXPECT, so one bad row doesn't hide the rows after it, and the
    // label tells which row failed.
    void expectConverted (const ConvertedEffect& r, const Expected& e)
    {
        EXPECT_EQ (r.outcome, EffectOutcome::converted) << e.what;
        // The casts make a failure print numbers, as gtest shows 8-bit values as characters.
        EXPECT_EQ ((int) r.code, (int) e.code) << e.what;
        EXPECT_EQ ((int) r.param, (int) e.result) << e.what;
    }
}

TEST (ModuleEffectCodes, ClassicCommonEffectsUseTheRenderersCodes)
{
    // Parameters pass through unchanged except in two places. The break row is read digit by digit
    // as decimal, so 0x12 gives 1 * 10 + 2 = 12, not 18. For 0xE the high nibble picks the
    // subcommand and the low one is its value: 0xC3 is noteCut with 3. Effect 0xF becomes speed or
    // tempo depending on its parameter: 0x03 against 0x7D (125).
    const Expected cases[] = {
        { 0x0, 0x37, Code::arpeggio,          0x37, "0xy arpeggio" },
        { 0x1, 0x08, Code::portaUp,           0x08, "1xx porta up" },
        { 0x2, 0x08, Code::portaDown,         0x08, "2xx porta down" },
        { 0x3, 0x10, Code::tonePorta,         0x10, "3xx tone porta" },
        { 0x4, 0x48, Code::vibrato,           0x48, "4xy vibrato" },
        { 0x5, 0x02, Code::tonePortaVolSlide, 0x02, "5xy tone porta + volume slide" },
        { 0x6, 0x20, Code::vibratoVolSlide,   0x20, "6xy vibrato + volume slide" },
        { 0x9, 0x40, Code::sampleOffset,      0x40, "9xx sample offset" },
        { 0xA, 0x0F, Code::volumeSlide,       0x0F, "Axy volume slide" },
        { 0xB, 0x03, Code::jumpToSlot,        0x03, "Bxx jump" },
        { 0xD, 0x12, Code::patternBreak,      12,   "Dxx break, decimal row" },
        { 0xE, 0xC3, Code::extended, Ext::parameter (Ext::noteCut, 3),   "EC3 note cut" },
        { 0xE, 0xD2, Code::extended, Ext::parameter (Ext::noteDelay, 2), "ED2 note delay" },
        { 0xF, 0x03, Code::setSpeed,          0x03, "F03 ticks per row" },
        { 0xF, 0x7D, Code::setTempo,          0x7D, "F7D bpm" },
    };

    for (const auto& c : cases)
        expectConverted (convertClassicEffect (c.effect, c.param), c);
}

TEST (ModuleEffectCodes, LetterCommonEffectsUseTheRenderersCodes)
{
    // Letters are numbered from 1, so 'A' is 1 and 'T' is 20; only capitals give valid numbers.
    auto L = [] (char c) { return (std::uint8_t) (c - 'A' + 1); };

    // Here E slides down and F up, while the classic numbers have up first. Speed and tempo have a
    // letter each, so no parameter value has to choose between them. The break row is decimal
    // again: 0x16 gives 16, not 22.
    const Expected cases[] = {
        { L ('A'), 0x04, Code::setSpeed,          0x04, "Axx speed" },
        { L ('B'), 0x02, Code::jumpToSlot,        0x02, "Bxx jump" },
        { L ('C'), 0x16, Code::patternBreak,      16,   "Cxx break, decimal row" },
        { L ('D'), 0x04, Code::volumeSlide,       0x04, "Dxy volume slide" },
        { L ('E'), 0x08, Code::portaDown,         0x08, "Exx porta down" },
        { L ('F'), 0x08, Code::portaUp,           0x08, "Fxx porta up" },
        { L ('G'), 0x10, Code::tonePorta,         0x10, "Gxx tone porta" },
        { L ('H'), 0x48, Code::vibrato,           0x48, "Hxy vibrato" },
        { L ('J'), 0x37, Code::arpeggio,          0x37, "Jxy arpeggio" },
        { L ('K'), 0x20, Code::vibratoVolSlide,   0x20, "Kxy vibrato + volume slide" },
        { L ('L'), 0x02, Code::tonePortaVolSlide, 0x02, "Lxy tone porta + volume slide" },
        { L ('O'), 0x40, Code::sampleOffset,      0x40, "Oxx sample offset" },
        { L ('S'), 0xC3, Code::extended, Ext::parameter (Ext::noteCut, 3),      "SC3 note cut" },
        { L ('S'), 0xD2, Code::extended, Ext::parameter (Ext::noteDelay, 2),    "SD2 note delay" },
        { L ('S'), 0xE1, Code::extended, Ext::parameter (Ext::patternDelay, 1), "SE1 pattern delay" },
        { L ('T'), 0x7D, Code::setTempo,          0x7D, "Txx tempo" },
    };

    // Both formats must give the same result for each row, so an effect they treat differently
    // can't go in this table.
    for (const auto format : { LetterFormat::s3m, LetterFormat::it })
        for (const auto& c : cases)
            expectConverted (convertLetterEffect (c.effect, c.param, format), c);
}
} // namespace module_effect_codes_test
