/*
 * Builds rhythms as 32-bit step masks and looks up names and texts in constant tables.
 * composeRhythmMasks chains the mask functions, and accentMask uses euclideanMask a second time,
 * over the hits instead of the steps. Step counts are limited to 32 before a mask is shifted,
 * because a shift by the full width of the type is undefined. The table getters hand out pointers
 * to static arrays, which the name lookup searches from front to back.
 */
#include "RhythmTables.h"

#include <array>

namespace quornote
{
namespace
{
/** A short run of steps (0 or 1 each) that the Euclidean construction glues together. */
struct StepRun
{
    std::array<std::uint8_t, 32> steps {};
    int length = 0;

    // Steps past the 32nd are dropped. euclideanMask never gets that far, since its runs together
    // hold exactly the rhythm's steps.
    void append (const StepRun& other) noexcept
    {
        for (int i = 0; i < other.length && length < 32; ++i)
            steps[(size_t) length++] = other.steps[(size_t) i];
    }
};

// Clears the bits above the rhythm, so stray ones are neither counted nor rotated into it. A step
// count of 0 or less still keeps bit 0, because the count is clamped to 1 first.
std::uint32_t keepSteps (std::uint32_t mask, int steps) noexcept
{
    return mask & fullStepMask (clampStepCount (steps));
}

// The grooves differ only in the arguments; two octaves and no gaps are common to them all.
RhythmState grooveState (int hits, int steps, int rotation, int accents, int baseNote, int playMode, int scale)
{
    RhythmState s;
    s.hits = hits;
    s.steps = steps;
    s.rotation = rotation;
    s.accents = accents;
    s.baseNote = baseNote;
    s.playMode = playMode;
    s.scale = scale;
    s.octaves = 2;
    s.gaps = false;
    return s;
}

// Indexed by play mode, 0 to 12; callers check the range first. Modes 9 to 12 are the four that
// get a scale name in playModeLibraryText.
const juce::StringArray& playModeDialTexts()
{
    static const juce::StringArray texts { "1", "OCT", "MIN", "MAJ", "5th", "sus", "7th", "m7", "M7",
                                           "scl+", "scl-", "scl~", "scl?" };
    return texts;
}
} // namespace

std::uint32_t fullStepMask (int steps) noexcept
{
    if (steps >= 32)
        return 0xFFFFFFFFu;
    if (steps <= 0)
        return 0;
    // Five steps give 32 - 1 = 31, the low five bits.
    return (1u << steps) - 1u;
}

int clampStepCount (int steps) noexcept
{
    return steps < 1 ? 1 : (steps > 32 ? 32 : steps);
}

int countHits (std::uint32_t mask, int steps) noexcept
{
    mask = keepSteps (mask, steps);
    int count = 0;
    // Each round clears the lowest set bit, so the loop runs once a hit and not once a step.
    for (; mask != 0; mask &= mask - 1)
        ++count;
    return count;
}

bool isStepHit (std::uint32_t mask, int steps, int step) noexcept
{
    if (steps < 1)
        return false;
    steps = steps > 32 ? 32 : steps;
    // The remainder of a negative number is negative in C++, so steps is added before the second
    // one: step -1 of 8 becomes 7, and step 9 becomes 1.
    const int wrapped = ((step % steps) + steps) % steps;
    return ((mask >> wrapped) & 1u) != 0;
}

// Starts from hit-rest pairs plus the surplus hits or rests, and keeps joining the second kind of
// run to the first until at most one of the second is left. For 3 hits in 8 steps: three runs 10
// and two runs 0 become two runs 100 and one run 10, laid out as 10010010, which sets bits 0, 3
// and 6.
std::uint32_t euclideanMask (int hits, int steps) noexcept
{
    steps = clampStepCount (steps);
    if (hits <= 0)
        return 0;
    if (hits >= steps)
        return fullStepMask (steps);

    const int rests = steps - hits;
    StepRun a, b;
    a.steps[0] = 1;
    a.steps[1] = 0;
    a.length = 2;
    int countA = juce::jmin (hits, rests);
    int countB = 0;
    if (hits != rests)
    {
        // What is left after pairing: 5 hits in 8 steps make three pairs and two spare hits, 3
        // hits make three pairs and two spare rests.
        b.steps[0] = hits > rests ? 1 : 0;
        b.length = 1;
        countB = hits > rests ? hits - rests : rests - hits;
    }

    // countA x a.length + countB x b.length stays equal to steps through every round, so the final
    // layout fills the rhythm exactly.
    while (countB > 1)
    {
        auto joined = a;
        joined.append (b);
        if (countA > countB)
        {
            // More first runs than second ones: the unjoined first runs become the new second
            // kind. b must take the old a before a is replaced below.
            b = a;
            const int oldA = countA;
            countA = countB;
            countB = oldA - countB;
        }
        else
        {
            // Each first run took one second run; the rest of them wait for the next round, and b
            // keeps its content.
            countB -= countA;
        }
        a = joined;
    }

    std::uint32_t mask = 0;
    int step = 0;
    const auto lay = [&] (const StepRun& run, int times)
    {
        for (int t = 0; t < times; ++t)
            for (int i = 0; i < run.length && step < 32; ++i, ++step)
                if (run.steps[(size_t) i] != 0)
                    mask |= 1u << step;
    };
    lay (a, countA);
    lay (b, countB);
    return mask;
}

std::uint32_t accentMask (int accents, std::uint32_t mask, int steps) noexcept
{
    steps = clampStepCount (steps);
    mask = keepSteps (mask, steps);
    const int hitCount = countHits (mask, steps);
    if (hitCount == 0 || accents <= 0)
        return 0;

    // The bits of spread number hits, not steps. Two accents over five hits give 10100, the first
    // and third hit; with hits on steps 0, 2, 3, 5 and 6 the accents fall on steps 0 and 3. As
    // many accents as hits, or more, accent every hit.
    const auto spread = euclideanMask (accents, hitCount);
    std::uint32_t result = 0;
    int k = 0;
    for (int step = 0; step < steps; ++step)
    {
        if (((mask >> step) & 1u) == 0)
            continue;
        if (((spread >> k) & 1u) != 0)
            result |= 1u << step;
        // Advances on hits only, which keeps k in line with the bits of spread.
        ++k;
    }
    return result;
}

std::uint32_t rotateMask (std::uint32_t mask, int steps, int rotation) noexcept
{
    steps = clampStepCount (steps);
    mask = keepSteps (mask, steps);
    // Brings negative and oversized rotations into 0 .. steps - 1: over 8 steps, -1 acts as 7 and
    // 11 as 3.
    const int r = ((rotation % steps) + steps) % steps;
    if (r == 0)
        return mask;

    std::uint32_t result = 0;
    for (int i = 0; i < steps; ++i)
        if (((mask >> i) & 1u) != 0)
            result |= 1u << ((i + r) % steps);
    return result;
}

std::uint32_t invertMask (std::uint32_t mask, int steps) noexcept
{
    // The complement also sets the bits above the rhythm, so the result is cut back to its steps.
    return ~mask & fullStepMask (clampStepCount (steps));
}

RhythmMasks composeRhythmMasks (const RhythmState& state) noexcept
{
    RhythmMasks masks;
    masks.hits = rotateMask (euclideanMask (state.hits, state.steps), state.steps, state.rotation);
    if (state.gaps)
        masks.hits = invertMask (masks.hits, state.steps);
    // Spread last, so the first accent falls on the earliest hit from step 0 on, whatever the
    // rotation. With gaps on, 3 hits in 8 steps leave 5 hits to share the accents.
    masks.accents = accentMask (state.accents, masks.hits, state.steps);
    return masks;
}

const EuclidPreset* getEuclidPresets (int* count) noexcept
{
    static const EuclidPreset presets[] = {
        { "Afro-Cuban / Cueca", "Cuban & Latin", 2, 3, 0, 0 },
        { "Cumbia / Calypso", "Cuban & Latin", 3, 4, 0, 0 },
        { "Tresillo (Cuba / West Africa)", "Cuban & Latin", 3, 8, 0, 0 },
        { "Cinquillo (Cuba)", "Cuban & Latin", 5, 8, 0, 0 },
        { "Bossa-Nova (Brazil)", "Brazilian", 5, 16, 0, 0 },
        { "Samba (Brazil)", "Brazilian", 7, 16, 0, 0 },
        { "West African bell", "West African", 7, 12, 0, 0 },
        { "Venda (South Africa)", "Central & Southern African", 5, 12, 0, 0 },
        { "Samba bell / Central Africa", "Central & Southern African", 9, 16, 0, 0 },
        { "Aka Pygmies (Central Africa)", "Central & Southern African", 11, 24, 0, 0 },
        { "Aka Pygmies (upper Sangha)", "Central & Southern African", 13, 24, 0, 0 },
        { "Tuareg / Bendir (Libya)", "North African", 7, 8, 0, 0 },
        { "Khafif-e-ramal (Persia)", "Arabic & Persian", 2, 5, 0, 0 },
        { "York-Samai (Arab)", "Arabic & Persian", 5, 6, 0, 0 },
        { "Nawakhat (Arab)", "Arabic & Persian", 5, 7, 0, 0 },
        { "Agsag-Samai (Arab)", "Arabic & Persian", 5, 9, 0, 0 },
        { "Ruchenitza (Bulgaria)", "Balkan & Turkish", 3, 7, 0, 0 },
        { "Ruchenitza (Bulgaria)", "Balkan & Turkish", 4, 7, 0, 0 },
        { "Aksak (Turkey)", "Balkan & Turkish", 4, 9, 0, 0 },
        { "Fandango (Flamenco)", "Flamenco & Spanish", 4, 12, 0, 0 },
        { "Four on the floor (House / Techno)", "Electronic", 4, 16, 0, 0 },
        { "Outside Now (Brellimar)", "Modern & Classical", 4, 11, 0, 0 },
        { "Pictures at an Exhibition (Ostravine)", "Modern & Classical", 5, 11, 0, 0 },
    };
    if (count != nullptr)
        *count = (int) std::size (presets);
    return presets;
}

// The numbers are hits, steps, rotation, accents, base note, play mode and scale, in grooveState's
// order.
const GroovePreset* getGroovePresets (int* count) noexcept
{
    static const GroovePreset presets[] = {
        { "Tresillo sub", "Bass", "Latin 3-over-8, root + octave", grooveState (3, 8, 0, 0, 36, 1, 0) },
        { "Four-floor root", "Bass", "Steady root on every beat", grooveState (4, 16, 0, 0, 36, 0, 0) },
        { "Off-beat pluck", "Bass", "Syncopated single-note bass", grooveState (5, 16, 2, 0, 40, 0, 0) },
        { "Fifth drive", "Bass", "Driving root-fifth bassline", grooveState (6, 16, 0, 2, 36, 4, 0) },
        { "Pentatonic riff", "Lead", "Climbs a pentatonic - never a wrong note", grooveState (7, 16, 0, 2, 60, 9, 10) },
        { "Major climb", "Lead", "Happy ascending major lead", grooveState (7, 16, 0, 2, 60, 9, 0) },
        { "Blues lick", "Lead", "Wandering blues phrase", grooveState (5, 16, 0, 2, 60, 12, 11) },
        { "Dorian bounce", "Lead", "Jazzy line that bounces up and down", grooveState (8, 16, 0, 2, 60, 11, 4) },
        { "Whole-tone dream", "Lead", "Dreamy, unresolved climbing line", grooveState (6, 16, 0, 0, 60, 9, 15) },
        { "Minor arp", "Keys", "Classic minor-triad arpeggio", grooveState (6, 16, 0, 0, 60, 2, 0) },
        { "Maj7 sparkle", "Keys", "Lush major-seventh arpeggio", grooveState (6, 16, 0, 0, 60, 8, 0) },
        { "Sus stab", "Keys", "Open sus4 stabs", grooveState (5, 16, 0, 0, 60, 5, 0) },
        { "Bembe bell", "World", "West African 7-over-12 bell", grooveState (7, 12, 0, 2, 60, 0, 0) },
        { "Bossa groove", "World", "Brazilian 5-over-16", grooveState (5, 16, 0, 2, 60, 0, 0) },
        { "Cinquillo", "World", "Cuban cinquillo", grooveState (5, 8, 0, 2, 60, 0, 0) },
        { "Aksak", "World", "Turkish limping 4-over-9", grooveState (4, 9, 0, 0, 60, 0, 0) },
        { "Four on floor", "Drums", "House kick on every beat", grooveState (4, 16, 0, 0, 36, 0, 0) },
        { "Tresillo hat", "Drums", "Latin hat pattern", grooveState (3, 8, 0, 0, 42, 0, 0) },
        { "Busy perc", "Drums", "Dense percussion fill", grooveState (9, 16, 0, 3, 38, 0, 0) },
    };
    if (count != nullptr)
        *count = (int) std::size (presets);
    return presets;
}

juce::String rhythmPresetName (const RhythmState& state)
{
    int grooveCount = 0;
    const auto* grooves = getGroovePresets (&grooveCount);
    // Grooves go first because they match on the whole state. The first match wins: "Four-floor
    // root" and "Four on floor" are built from the same numbers, so both states read as the
    // former.
    for (int i = 0; i < grooveCount; ++i)
        if (grooves[i].state == state)
            return grooves[i].name;

    int shapeCount = 0;
    const auto* shapes = getEuclidPresets (&shapeCount);
    // Rotation is compared as stored, not modulo the steps: 3 hits in 8 steps at rotation 8 find
    // no name, although their mask equals that of rotation 0.
    for (int i = 0; i < shapeCount; ++i)
        if (shapes[i].hits == state.hits && shapes[i].steps == state.steps && shapes[i].rotation == state.rotation)
            return shapes[i].name;

    return {};
}

juce::String scaleName (int scale)
{
    // Needs at least 16 scale definitions; index 20 reads entry 15.
    return getScaleDefinitions()[(size_t) juce::jlimit (0, 15, scale)].name;
}

juce::String playModeName (int playMode)
{
    return playModeDialTexts()[playMode >= 0 && playMode <= 12 ? playMode : 0];
}

juce::String playModeLibraryText (int playMode, int scale)
{
    // Returns empty for an unknown mode, where playModeName falls back to the text of mode 0.
    if (playMode < 0 || playMode > 12)
        return {};
    if (playMode == 0)
        return "single";
    if (playMode >= 9)
        return playModeDialTexts()[playMode] + " " + scaleName (scale);
    return playModeDialTexts()[playMode];
}
} // namespace quornote
