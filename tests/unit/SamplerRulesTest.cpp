/*
 * Checks the sampler's small rules that turn notes, colour seeds and frame positions into what the
 * user sees. Most tests run a table of inputs and expected results straight through one function,
 * without an editor or a processor, so they share no state and need no order. The 9xx and Oxx
 * offset rules are tested alone first and then together in the HUD text, which picks between them
 * and words the help.
 */
#include "ui/look/NoteNames.h"
#include "ui/sampler/QuorNoteKeymapStrip.h"
#include "ui/sampler/QuorNoteWaveformEditor.h"
#include "ui/sampler/SampleColour.h"
#include "ui/sampler/SampleOffsets.h"

#include <gtest/gtest.h>

namespace sampler_rules_test
{
using namespace quornote;

TEST (SamplerRules, NoteNamesCountOctavesFromZero)
{
    // The octave is note / 12 and the name comes from the remainder: 61 = 5 x 12 + 1 gives C#5.
    // Values outside 0 to 127 give dashes.
    const struct { int note; const char* text; } cases[] = {
        { 0, "C-0" }, { 1, "C#0" }, { 11, "B-0" }, { 60, "C-5" }, { 61, "C#5" }, { 119, "B-9" },
        { 127, "G-10" }, { -1, "--" }, { 128, "--" }, { 255, "--" }
    };
    for (const auto& c : cases)
        EXPECT_EQ (noteName (c.note), c.text) << c.note;
}

TEST (SamplerRules, ZoneColourStepsTheHueBySeed)
{
    // The hue is compared with a tolerance because a colour keeps 8-bit channels, so a hue read
    // back from it is slightly rounded.
    const auto c0 = zoneColour (0);
    EXPECT_NEAR (c0.getHue(), 0.08f, 0.005f);
    EXPECT_NEAR (c0.getSaturation(), 0.62f, 0.01f);
    EXPECT_NEAR (c0.getBrightness(), 0.85f, 0.01f);
    EXPECT_EQ (c0.getAlpha(), 255);
    EXPECT_NEAR (zoneColour (10).getHue(), 0.45f, 0.005f) << "frac (10 x 0.137 + 0.08)";
    // The key map strip has its own entry point, which must agree with the shared function.
    EXPECT_EQ (QuorNoteKeymapStrip::zoneColour (7), zoneColour (7));

    EXPECT_EQ (sampleColourSeed (12, 3), 12);
    EXPECT_EQ (sampleColourSeed (-1, 3), 3) << "no seed yet: the sample's place";
}

TEST (SamplerRules, NineOffsetCountsStepsOf256UpToFF)
{
    // The frame is divided by 256 and cut, so 65279 gives 254. The reach ends exactly at 255 x 256
    // = 65280; one frame later is refused, although the division would still give 255.
    const struct { std::int64_t frame; int parameter; } cases[] = {
        { -5, 0 }, { 0, 0 }, { 255, 0 }, { 256, 1 }, { 65279, 254 }, { 65280, 255 }, { 65281, -1 }, { 100000000, -1 }
    };
    for (const auto& c : cases)
        EXPECT_EQ (nineOffsetParameter (c.frame), c.parameter) << c.frame;
}

TEST (SamplerRules, OxxOffsetPlacesTheFrameOnA255Scale)
{
    // The scale runs to the last frame, frames - 1: 50000 x 255 / 99999 = 127.501, rounded to 128.
    // Frames past the end count as the last one.
    const struct { std::int64_t frame, frames; int parameter; } cases[] = {
        { 0, 1, -1 },                   // a one-frame sample has no Oxx
        { 0, 0, -1 },
        { 0, 2, 0 }, { 1, 2, 255 },
        { 0, 100000, 0 }, { 99999, 100000, 255 }, { 200000, 100000, 255 },
        { 50000, 100000, 128 },         // halves go up
        { 99999999, 100000000, 255 },   // 64-bit: frame x 255 passes 32 bits
        { 50000000, 100000000, 128 },
        { 8421505, 8421506, 255 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (oxxOffsetParameter (c.frame, c.frames), c.parameter) << c.frame << " of " << c.frames;
}

TEST (SamplerRules, OxxPercentIsCutToTenths)
{
    // 128 / 255 is 50.196 %, shown as 50.1 and not rounded to 50.2.
    const struct { int parameter; const char* text; } cases[] = {
        { 0, "0.0" }, { 1, "0.3" }, { 128, "50.1" }, { 127, "49.8" }, { 255, "100.0" }
    };
    for (const auto& c : cases)
        EXPECT_EQ (formatOxxPercent (c.parameter), c.text) << c.parameter;
}

TEST (SamplerRules, HudTextOffersOxxOnlyPastTheReachOfNineXX)
{
    // Frame 99999 lies past 65280, so 9xx drops out. The cap in the help is 65280 / 44100 = 1.48
    // seconds.
    const auto last = buildOffsetHudText (99999, 100000, 44100.0, false);
    EXPECT_FALSE (last.bothReach);
    EXPECT_EQ (last.primary, "O FF");
    EXPECT_TRUE (last.secondary.isEmpty());
    EXPECT_EQ (last.help, "Type O FF (=100.0%) in a row to play from here. 9xx can't reach -- caps at 1.48 sec.");
    EXPECT_EQ (last.hint, "Or right-click -> Send to Grid for one-click insert.");
    EXPECT_EQ (last.frame, "99999");
    EXPECT_EQ (last.time, "2.27 s");

    // The last frame that 9xx reaches. Oxx gives 65280 x 255 / 99999 = 166.5, which is 166 or A6
    // in hex.
    const auto edge = buildOffsetHudText (65280, 100000, 44100.0, false);
    EXPECT_TRUE (edge.bothReach);
    EXPECT_EQ (edge.primary, "9 FF");
    EXPECT_EQ (edge.secondary, "O A6");
    EXPECT_EQ (edge.help, "Type 9 FF to play from here (exact frame). Or O A6 (=65.0%) as a percentage.");

    const auto preferred = buildOffsetHudText (65280, 100000, 44100.0, true);
    EXPECT_EQ (preferred.primary, "O A6");
    EXPECT_EQ (preferred.secondary, "9 FF");
    EXPECT_EQ (preferred.help, "Type O A6 (=65.0%) to play from here. Or 9 FF for the exact frame.");

    EXPECT_FALSE (buildOffsetHudText (65281, 100000, 44100.0, false).bothReach);

    const auto middle = buildOffsetHudText (50000, 100000, 0.0, false);
    EXPECT_EQ (middle.secondary, "O 80");
    EXPECT_TRUE (middle.help.contains ("(=50.1%)"));
    EXPECT_EQ (middle.time, "0.00 s") << "no rate, no time";

    // The parameter rule alone answers -1 for one frame, but the text must still show a usable
    // value.
    const auto oneFrame = buildOffsetHudText (0, 1, 44100.0, true);
    EXPECT_EQ (oneFrame.primary, "O 00") << "a sample of one frame gives Oxx 0";
}
} // namespace sampler_rules_test
