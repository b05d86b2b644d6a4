/*
 * Checks chord naming from note numbers and two planners that put notes into lanes. The naming
 * tests turn note names into numbers, or build a pitch-class mask directly, and compare the text.
 * The planner tests pass lane state, notes and a growth allowance, then check the lane given to
 * each note, where -1 means none was left, and the resulting lane counts. Each call gets all its
 * input as arguments, so the cases don't depend on order.
 */
#include "ui/pattern/ChordNames.h"
#include "ui/pattern/LanePlan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace chord_names_test
{
namespace
{
// The text before the first digit is the pitch and the rest the octave: "A#4" gives 4 * 12 + 10 =
// 58. A name without a digit throws in substr.
int noteNumber (const std::string& name)
{
    // "C#4" style names; octave 4 starts at 48 in this program's numbering of the grid, but the
    // naming only looks at pitch classes and order, so any fixed offset will do.
    static const char* const names[12] { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    const auto split = name.find_first_of ("0123456789");
    const auto pitch = name.substr (0, split);
    const int octave = std::stoi (name.substr (split));
    for (int pc = 0; pc < 12; ++pc)
        if (pitch == names[pc])
            return octave * 12 + pc;
    // Flats and misspelt pitches end here. The naming is expected to skip negative numbers, so
    // such a note would drop out of its chord instead of stopping the test.
    return -1000;
}

std::string nameOf (const std::vector<std::string>& notes, int style)
{
    std::vector<int> numbers;
    for (const auto& n : notes)
        numbers.push_back (noteNumber (n));
    return chordNameForNotes (numbers.data(), static_cast<int> (numbers.size()), style);
}
}

TEST (ChordNames, TableInBothStyles)
{
    struct Case { std::vector<std::string> notes; const char* standard; const char* friendly; };
    // The first note listed is also the lowest here and sets the bass, hence "C/E" for E4 G4 C5.
    // Doubled notes collapse, and a seventh is recognised without its fifth. When no chord fits,
    // the pitch names are listed, not sorted by height: E4, F5 and D#5 are 52, 65 and 63, yet the
    // text is "E F D#".
    const std::vector<Case> cases {
        { { "C4" }, "C", "C" },
        { { "C4", "E4" }, "C E", "C E" },
        { { "C4", "G4" }, "C5", "C power" },
        { { "G3", "C4" }, "C5", "C power" },
        { { "C4", "E4", "G4" }, "C", "C major" },
        { { "E4", "G4", "C5" }, "C/E", "C major over E" },
        { { "C4", "D#4", "G4" }, "Cm", "C minor" },
        { { "C4", "E4", "G4", "A#4" }, "C7", "C dominant 7" },
        { { "C4", "E4", "A#4" }, "C7", "C dominant 7" },
        { { "C4", "E4", "G4", "A4" }, "C6", "C major 6" },
        { { "A3", "C4", "E4", "G4" }, "Am7", "A minor 7" },
        { { "C4", "F4", "G4" }, "Csus4", "C suspended 4" },
        { { "B3", "D4", "F4" }, "Bdim", "B diminished" },
        { { "C4", "E4", "G4", "B4", "D5" }, "Cmaj9", "C major 9" },
        { { "C4", "C#4", "D4" }, "C C# D", "C C# D" },
        { { "C4", "D4", "E4", "F#4", "G#4", "A#4" }, "C D E F# G# A#", "C D E F# G# A#" },
        { { "E4", "F5", "D#5" }, "E F D#", "E F D#" },
        { { "E4", "C5", "D5" }, "Cadd9/E", "C add 9 over E" },
        { { "C3", "C4", "E4", "G5" }, "C", "C major" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (nameOf (c.notes, 0), c.standard) << c.standard;
        EXPECT_EQ (nameOf (c.notes, 1), c.friendly) << c.friendly;
        EXPECT_EQ (nameOf (c.notes, 7), c.standard) << "any style but 1 is Standard";
    }
}

TEST (ChordNames, NothingToNameGivesEmptyText)
{
    const int negatives[] { -1, -13 };
    EXPECT_EQ (chordNameForNotes (negatives, 2, 0), "");
    EXPECT_EQ (chordNameForNotes (nullptr, 3, 0), "");
    EXPECT_EQ (chordNameForNotes (negatives, 0, 1), "");
    // The -5 is skipped, and 60 is 5 * 12 + 0, a C.
    const int mixed[] { -5, 60 };
    EXPECT_EQ (chordNameForNotes (mixed, 2, 0), "C");
}

// Bit n of the mask stands for pitch class n, so bits 9, 0, 4 and 7 are A, C, E and G. The second
// argument is the pitch class of the bass.
TEST (ChordNames, BassInTheRootDecidesBetweenReadings)
{
    // A C E G: with A lowest it is Am7, with C lowest C6.
    EXPECT_EQ (formatChordName (detectChord ((1 << 9) | 1 | (1 << 4) | (1 << 7), 9), 0), "Am7");
    EXPECT_EQ (formatChordName (detectChord ((1 << 9) | 1 | (1 << 4) | (1 << 7), 0), 0), "C6");
    EXPECT_EQ (detectChord (0, 0).templateIndex, -1);
    EXPECT_EQ (formatChordName (ChordMatch {}, 0), "");
}

TEST (LanePlanning, SameRowPlannerFillsFreeLanesUpToTheCap)
{
    const std::vector<bool> occupied { true, false, true };
    auto plan = planLaneAssignment (occupied, 3, 3, 3, 0);
    EXPECT_EQ (plan.lanes, (std::vector<std::int32_t> { 1, -1, -1 }));
    EXPECT_EQ (plan.notPlaced, 2);
    EXPECT_EQ (plan.newLaneCount, 3);

    // Growth 5 opens lanes past the existing three, so the notes take 1, 3 and 4. The count grows
    // just to the highest lane used plus one, not by the whole allowance.
    plan = planLaneAssignment (occupied, 3, 3, 3, 5);
    EXPECT_EQ (plan.lanes, (std::vector<std::int32_t> { 1, 3, 4 }));
    EXPECT_EQ (plan.notPlaced, 0);
    EXPECT_EQ (plan.maxLane, 4);
    EXPECT_EQ (plan.newLaneCount, 5);
    EXPECT_EQ (plan.newVisibleCount, 5);

    // Nine lanes all taken and growth 5: only lane 9 is left, the cap is ten.
    plan = planLaneAssignment (std::vector<bool> (9, true), 9, 9, 3, 5);
    EXPECT_EQ (plan.lanes, (std::vector<std::int32_t> { 9, -1, -1 }));
    EXPECT_EQ (plan.newLaneCount, 10);

    // With no lanes and no notes the counts still come back as one.
    plan = planLaneAssignment ({}, 0, 0, 0, 0);
    EXPECT_TRUE (plan.lanes.empty());
    EXPECT_EQ (plan.newLaneCount, 1);
    EXPECT_EQ (plan.newVisibleCount, 1);
    EXPECT_EQ (plan.maxLane, -1);

    plan = planLaneAssignment ({}, 0, 0, 2, 0);
    EXPECT_EQ (plan.lanes, (std::vector<std::int32_t> { 0, -1 }));
}

TEST (LanePlanning, TimedPlannerReusesLanesOnceNotesEnd)
{
    // Ends are exclusive: the note starting at 4 takes lane 0 from the one ending at 4.
    auto plan = planTimedLaneAssignment ({ { 0, 4 }, { 2, 3 }, { 4, 8 } }, 1, 1, 1, {});
    EXPECT_EQ (plan.lanes, (std::vector<std::int32_t> { 0, 1, 0 }));
    EXPECT_EQ (plan.newLaneCount, 2);
    EXPECT_EQ (plan.newVisibleCount, 2);

    // A note that ends where it starts holds its lane for its own row only.
    plan = planTimedLaneAssignment ({ { 5, 5 }, { 5, 7 }, { 6, 9 } }, 1, 1, 5, {});
    EXPECT_EQ (plan.lanes, (std::vector<std::int32_t> { 0, 1, 0 }));

    // Equal starts keep list order; the list order of the answer follows the input.
    plan = planTimedLaneAssignment ({ { 3, 4 }, { 1, 2 }, { 3, 6 } }, 2, 1, 0, {});
    // Planning runs by start: { 1, 2 } takes lane 0, { 3, 4 } reuses it, and { 3, 6 } needs lane
    // 1.
    EXPECT_EQ (plan.lanes, (std::vector<std::int32_t> { 0, 0, 1 }));
    EXPECT_EQ (plan.newVisibleCount, 2);

    // Occupied lanes are never used; what does not fit is counted.
    plan = planTimedLaneAssignment ({ { 0, 2 }, { 0, 2 } }, 2, 2, 0, { true, false });
    EXPECT_EQ (plan.lanes, (std::vector<std::int32_t> { 1, -1 }));
    EXPECT_EQ (plan.notPlaced, 1);

    EXPECT_TRUE (planTimedLaneAssignment ({}, 3, 2, 0, {}).lanes.empty());
}
} // namespace chord_names_test
