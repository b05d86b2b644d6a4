// Step masks, the named shapes and grooves, and the names a state is shown with.
#include "ui/rhythm/RhythmTables.h"

#include <cstring>
#include <gtest/gtest.h>

namespace rhythm_tables_test
{
using namespace quornote;

namespace
{
/** "x..x..x." → 0x49: step 0 first, x a hit. */
std::uint32_t maskOf (const char* text)
{
    // Bit i stands for character i, so a text may have at most 32 characters. The unsigned 1 keeps
    // the shift into bit 31 well defined.
    std::uint32_t mask = 0;
    for (int i = 0; text[i] != 0; ++i)
        if (text[i] == 'x')
            mask |= 1u << i;
    return mask;
}

RhythmState stateOf (int hits, int steps, int rotation = 0, int accents = 2)
{
    // Fields not set here keep their defaults, gaps off among them. The default of two accents
    // matches a fresh state, so a name lookup differs only in what the caller passes.
    RhythmState s;
    s.hits = hits;
    s.steps = steps;
    s.rotation = rotation;
    s.accents = accents;
    return s;
}
} // namespace

TEST (StepMasks, EuclideanDistributionTable)
{
    struct Case { int hits, steps; std::uint32_t mask; };
    // Beyond plain rhythms the table holds the edges: more hits than steps fill all steps,
    // negative hits give none, 0 steps count as 1, and 32 over 32 needs every bit of the mask.
    const Case cases[] = {
        { 3, 8, 0x49 }, { 5, 16, 0x1249 }, { 7, 16, 0x54A9 }, { 2, 5, 0x5 }, { 5, 8, 0x6D }, { 4, 16, 0x1111 },
        { 0, 8, 0 }, { 9, 8, 0xFF }, { 1, 0, 0x1 }, { 8, 8, 0xFF }, { 4, 8, maskOf ("x.x.x.x.") },
        { 32, 32, 0xFFFFFFFFu }, { -2, 8, 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (euclideanMask (c.hits, c.steps), c.mask) << c.hits << " over " << c.steps;

    // Step counts above 32 are cut to 32 before the hits are spread, so the five hits survive
    // instead of some falling off the end.
    EXPECT_EQ (euclideanMask (5, 40), euclideanMask (5, 32));
    EXPECT_EQ (countHits (euclideanMask (5, 40), 32), 5);
}

TEST (StepMasks, RotationInversionAndAccents)
{
    // A positive turn moves hits later: steps 0, 3, 6 become 1, 4, 7, which is 0x92. A negative
    // one moves them earlier and wraps, giving 7, 2, 5, or 0xA4. Turns are taken modulo the step
    // count, so -9 over 8 equals 7.
    EXPECT_EQ (rotateMask (0x49, 8, 1), 0x92u);
    EXPECT_EQ (rotateMask (0x49, 8, -1), 0xA4u);
    EXPECT_EQ (rotateMask (0x49, 8, 8), 0x49u);
    EXPECT_EQ (rotateMask (0x49, 8, 16), 0x49u);
    EXPECT_EQ (rotateMask (0x49, 8, -9), rotateMask (0x49, 8, 7));
    EXPECT_EQ (rotateMask (0x149, 8, 0), 0x49u) << "only the first steps bits count";

    // Only the bits of the given steps are flipped; those above stay 0, so the result can be
    // compared and counted as it is.
    EXPECT_EQ (invertMask (0x49, 8), 0xB6u);
    EXPECT_EQ (invertMask (0, 32), 0xFFFFFFFFu);
    EXPECT_EQ (invertMask (0xFF, 8), 0u);

    // Accents are spread over the hits, not over the steps: 2 over 5 picks hits 0 and 2, which lie
    // on steps 0 and 6, giving 0x41.
    EXPECT_EQ (accentMask (2, 0x1249, 16), 0x41u);
    // The nine hits lie on steps 0, 2, 3, 5, 7, 9, 10, 12 and 14. Three accents pick hits 0, 3 and
    // 6, so steps 0, 5 and 10.
    EXPECT_EQ (accentMask (3, euclideanMask (9, 16), 16), maskOf ("x....x....x....."));
    EXPECT_EQ (accentMask (2, 0, 16), 0u);
    EXPECT_EQ (accentMask (0, 0x1249, 16), 0u);
    EXPECT_EQ (accentMask (1, 0x1248, 16), 0x8u) << "only the first hit";
    EXPECT_EQ (accentMask (9, 0x1249, 16), 0x1249u) << "more accents than hits accent every hit";
}

TEST (StepMasks, CountsAndHitTests)
{
    EXPECT_EQ (fullStepMask (0), 0u);
    EXPECT_EQ (fullStepMask (5), 0x1Fu);
    EXPECT_EQ (fullStepMask (32), 0xFFFFFFFFu);
    EXPECT_EQ (clampStepCount (0), 1);
    EXPECT_EQ (clampStepCount (40), 32);
    // Counting treats 0 steps as 1 and so sees bit 0 alone, while the hit test below answers false
    // for 0 steps.
    EXPECT_EQ (countHits (0xFF, 0), 1);
    EXPECT_EQ (countHits (0xFFFFFFFFu, 32), 32);
    EXPECT_FALSE (isStepHit (0xFF, 0, 3));
    // The step wraps both ways: over 8 steps, -1 is step 7, a rest, -2 is step 6, a hit, and 11 is
    // step 3, a hit.
    EXPECT_FALSE (isStepHit (0x49, 8, -1));
    EXPECT_TRUE (isStepHit (0x49, 8, -2));
    EXPECT_FALSE (isStepHit (0x49, 8, 9));
    EXPECT_TRUE (isStepHit (0x49, 8, 11));
}

TEST (StepMasks, ComposeOrderRotatesThenInvertsThenAccents)
{
    auto s = stateOf (3, 8, 0, 2);
    s.gaps = true;
    const auto masks = composeRhythmMasks (s);
    EXPECT_EQ (masks.hits, 0xB6u);
    // The accents are taken from the inverted mask, so they fall on steps that sound: 2 over the
    // five gaps 1, 2, 4, 5, 7 picks steps 1 and 4.
    EXPECT_EQ (masks.accents, accentMask (2, 0xB6, 8));

    s = stateOf (3, 8, 1, 0);
    EXPECT_EQ (composeRhythmMasks (s).hits, 0x92u);
}

TEST (RhythmTables, EveryShapeHoldsItsMask)
{
    const char* const shapes[] = {
        "x.x", "x.xx", "x..x..x.", "x.xx.xx.", "x..x..x..x..x...", "x..x.x.x..x.x.x.", "x.xx.x.xx.x.",
        "x..x.x..x.x.", "x.xx.x.x.xx.x.x.", "x..x.x.x.x.x..x.x.x.x.x.", "x.xx.x.x.x.x.xx.x.x.x.x.", "x.xxxxxx",
        "x.x..", "x.xxxx", "x.xx.xx", "x.x.x.x.x", "x.x.x..", "x.x.x.x", "x.x.x.x..", "x..x..x..x..",
        "x...x...x...x...", "x..x..x..x.", "x.x.x.x.x..",
    };
    int count = 0;
    const auto* presets = getEuclidPresets (&count);
    // This has to stop the test on a mismatch, because the loop pairs presets with the shapes
    // above by index.
    ASSERT_EQ (count, 23);
    EXPECT_NE (getEuclidPresets (nullptr), nullptr);
    for (int i = 0; i < count; ++i)
    {
        EXPECT_EQ (euclideanMask (presets[i].hits, presets[i].steps), maskOf (shapes[i])) << presets[i].name;
        // The mask cannot show trailing rests: "x.x" and "x.x.." both give 0x5. The length is what
        // tells them apart.
        EXPECT_EQ ((int) std::strlen (shapes[i]), presets[i].steps) << presets[i].name;
        EXPECT_EQ (presets[i].rotation, 0);
    }
    EXPECT_EQ (euclideanMask (presets[6].hits, presets[6].steps), 0x5ADu);
    EXPECT_EQ (euclideanMask (presets[19].hits, presets[19].steps), 0x249u);
    // Two presets, 3 over 7 and 4 over 7, share one name, so a name does not identify a preset.
    EXPECT_STREQ (presets[16].name, presets[17].name);
}

TEST (RhythmTables, GroovesInTheirOrder)
{
    int count = 0;
    const auto* grooves = getGroovePresets (&count);
    ASSERT_EQ (count, 19);
    EXPECT_STREQ (grooves[0].name, "Tresillo sub");
    EXPECT_EQ (grooves[0].state.playMode, 1);
    EXPECT_EQ (grooves[4].state.scale, 10);
    EXPECT_STREQ (grooves[18].group, "Drums");
    for (int i = 0; i < count; ++i)
    {
        EXPECT_EQ (grooves[i].state.octaves, 2) << grooves[i].name;
        EXPECT_FALSE (grooves[i].state.gaps) << grooves[i].name;
        // Sanitising changes the state in place, so it runs on a copy that is then compared with
        // the preset.
        auto sanitised = grooves[i].state;
        sanitised.sanitise();
        EXPECT_EQ (sanitised, grooves[i].state) << grooves[i].name << " is a state the panel can show as it is";
    }
}

TEST (RhythmTables, NamesOfStates)
{
    // The default state is 5 over 16 with two accents, which fits both a groove and a plain shape;
    // the groove's name wins.
    EXPECT_EQ (rhythmPresetName (RhythmState()), "Bossa groove");
    // Without accents the groove no longer fits and the shape's name is used, since shapes are
    // matched without regard to accents. Rotation does count: turned by 3, the same rhythm has no
    // name.
    EXPECT_EQ (rhythmPresetName (stateOf (5, 16, 0, 0)), "Bossa-Nova (Brazil)");
    EXPECT_EQ (rhythmPresetName (stateOf (4, 7)), "Ruchenitza (Bulgaria)");
    EXPECT_EQ (rhythmPresetName (stateOf (5, 16, 3)), "");
    auto pluck = getGroovePresets (nullptr)[2].state;
    EXPECT_EQ (rhythmPresetName (pluck), "Off-beat pluck");
    auto gaps = RhythmState();
    gaps.gaps = true;
    EXPECT_EQ (rhythmPresetName (gaps), "Bossa-Nova (Brazil)") << "the shape scan ignores gaps";

    // A scale index out of range takes the nearest end of the list.
    EXPECT_EQ (scaleName (99), "Whole tone");
    EXPECT_EQ (scaleName (-3), "Major (Ionian)");
    EXPECT_EQ (scaleName (10), "Minor pentatonic");
}

TEST (RhythmTables, PlayModeTexts)
{
    const char* const dial[] = { "1", "OCT", "MIN", "MAJ", "5th", "sus", "7th", "m7", "M7", "scl+", "scl-", "scl~", "scl?" };
    for (int mode = 0; mode <= 12; ++mode)
        EXPECT_EQ (playModeName (mode), dial[mode]);
    // Unlike scales, a mode out of range is not clamped to the nearest but shown as the first one,
    // on both sides.
    EXPECT_EQ (playModeName (13), "1");
    EXPECT_EQ (playModeName (-1), "1");

    // The library text differs from the dial: mode 0 is spelled out, the scale's name follows only
    // the scale modes, and an unknown mode gives an empty text.
    EXPECT_EQ (playModeLibraryText (0, 0), "single");
    EXPECT_EQ (playModeLibraryText (4, 0), "5th");
    EXPECT_EQ (playModeLibraryText (9, 10), "scl+ Minor pentatonic");
    EXPECT_EQ (playModeLibraryText (12, 11), "scl? Blues");
    EXPECT_EQ (playModeLibraryText (13, 0), "");
}
} // namespace rhythm_tables_test
