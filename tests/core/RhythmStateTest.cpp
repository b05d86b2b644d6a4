// The rhythm generator's stored setting: text form, limits, note offsets and its undo command.
#include "model/RhythmState.h"
#include "edits/SetRhythmDialCommand.h"
#include "edits/UndoHistory.h"

#include <gtest/gtest.h>

namespace rhythm_state_test
{
using quornote::RhythmState;

// The pieces stand in the order hits, steps, rotation, accents, base note, play mode, gaps, scale,
// octaves. Texts already stored are read by position, so a field moved or put in between would
// shift the meaning of all that follow it.
TEST (RhythmState, DefaultTextHasGapsSeventh)
{
    EXPECT_EQ (RhythmState().toText(), "5,16,0,2,60,0,0,0,2");

    RhythmState withGaps;
    withGaps.gaps = true;
    withGaps.scale = 3;
    EXPECT_EQ (withGaps.toText(), "5,16,0,2,60,0,1,3,2");
}

TEST (RhythmState, EmptyTextGivesDefaults)
{
    EXPECT_EQ (RhythmState::fromText (""), RhythmState());
}

// Pieces are read as numbers first, then limited together: hits and rotation depend on the limited
// steps, and accents on the limited hits. So "5,,16" reads 5, 0, 16; steps rise to 2, hits fall to
// 2 and rotation 16 wraps to 0. Pieces that are absent keep their defaults, and play mode 13
// becomes 0 rather than the nearest limit.
TEST (RhythmState, ShortOrOddTextsReadLeniently)
{
    struct Case { const char* text; int hits, steps, rotation, accents, playMode; };
    const Case cases[] = {
        { "3,8", 3, 8, 0, 2, 0 },
        { "9,4", 4, 4, 0, 2, 0 },
        { "5,16,-1", 5, 16, 15, 2, 0 },
        { "5,16,0,2,60,13", 5, 16, 0, 2, 0 },
        { "5,16,0,9", 5, 16, 0, 5, 0 },
        { "5,,16", 2, 2, 0, 2, 0 },        // an empty piece is a piece: steps read 0
        { " 7x,abc,99999999999", 2, 2, 1, 2, 0 },   // rotation saturates at 2^31 - 1
    };
    for (const auto& c : cases)
    {
        const auto s = RhythmState::fromText (c.text);
        EXPECT_EQ (s.hits, c.hits) << c.text;
        EXPECT_EQ (s.steps, c.steps) << c.text;
        EXPECT_EQ (s.rotation, c.rotation) << c.text;
        EXPECT_EQ (s.accents, c.accents) << c.text;
        EXPECT_EQ (s.playMode, c.playMode) << c.text;
    }
}

// Each field is set away from its default, so one left out of the text would come back as the
// default and fail the comparison.
TEST (RhythmState, TextRoundTripKeepsASanitisedState)
{
    RhythmState s;
    s.hits = 7; s.steps = 12; s.rotation = 3; s.accents = 1; s.baseNote = 48;
    s.playMode = 11; s.scale = 14; s.octaves = 3; s.gaps = true;
    s.sanitise();
    EXPECT_EQ (RhythmState::fromText (s.toText()), s);
}

TEST (RhythmState, SanitiseBringsFieldsIntoLimits)
{
    RhythmState s;
    s.steps = 99; s.hits = 0; s.rotation = -33; s.accents = -1; s.baseNote = 200;
    s.playMode = -2; s.scale = 40; s.octaves = 0;
    s.sanitise();
    EXPECT_EQ (s.steps, 32);
    EXPECT_EQ (s.hits, 1);
    // Rotation wraps instead of stopping at a limit: -33 in 32 steps is -33 + 64 = 31.
    EXPECT_EQ (s.rotation, 31);
    EXPECT_EQ (s.accents, 0);
    EXPECT_EQ (s.baseNote, 107);
    EXPECT_EQ (s.playMode, 0);
    EXPECT_EQ (s.scale, 15);
    EXPECT_EQ (s.octaves, 1);
}

namespace
{
std::vector<int> offsets (int playMode, int scale, int octaves, int count)
{
    RhythmState s;
    s.playMode = playMode;
    s.scale = scale;
    s.octaves = octaves;
    std::vector<int> result;
    for (int k = 0; k < count; ++k)
        result.push_back (s.noteOffsetForHit (k));
    return result;
}
} // namespace

// Mode 3 goes round three notes and mode 8 four; mode 9 climbs the scale through its octaves, 2 x
// 7 notes here, and mode 10 descends it. Scale 9 has five notes, so in one octave hit 5 is back at
// 0.
TEST (RhythmState, NoteOffsetsOfChordAndScaleModes)
{
    EXPECT_EQ (offsets (0, 0, 2, 3), (std::vector<int> { 0, 0, 0 }));
    EXPECT_EQ (offsets (3, 0, 2, 4), (std::vector<int> { 0, 4, 7, 0 }));
    EXPECT_EQ (offsets (8, 0, 2, 5), (std::vector<int> { 0, 4, 7, 11, 0 }));
    EXPECT_EQ (offsets (9, 0, 2, 15), (std::vector<int> { 0, 2, 4, 5, 7, 9, 11, 12, 14, 16, 17, 19, 21, 23, 0 }));
    EXPECT_EQ (offsets (10, 0, 2, 8), (std::vector<int> { 0, -1, -3, -5, -7, -8, -10, -12 }));
    EXPECT_EQ (offsets (12, 0, 2, 8), (std::vector<int> { 0, 4, 5, 7, 12, 17, 11, 5 }));

    // Mode 11 reaches its top at hit 14, two octaves of seven notes up, and turns back with the
    // next hit.
    const auto upDown = offsets (11, 0, 2, 16);
    EXPECT_EQ (upDown[14], 24);
    EXPECT_EQ (upDown[15], 23);

    EXPECT_EQ (offsets (9, 9, 1, 7), (std::vector<int> { 0, 2, 4, 7, 9, 0, 2 }));
}

TEST (SetRhythmDialCommand, UndoAppliesTheStateBeforeAndRedoTheStateAfter)
{
    RhythmState stored;
    RhythmState after;
    after.hits = 3;

    // The state before is handed to the command, not read from stored, so undo brings back the
    // default 5 hits. The function holds stored by reference, which therefore has to outlive the
    // history.
    commands::UndoHistory history;
    history.perform (std::make_unique<quornote::SetRhythmDialCommand> (
        [&stored] (const RhythmState& s) { stored = s; }, RhythmState(), after, "Rhythm: hits"));
    EXPECT_EQ (stored.hits, 3);
    EXPECT_EQ (history.getUndoName(), "Rhythm: hits");

    history.undo();
    EXPECT_EQ (stored.hits, 5);
    history.redo();
    EXPECT_EQ (stored.hits, 3);
}

TEST (SetRhythmDialCommand, EmptyFunctionDoesNothing)
{
    quornote::SetRhythmDialCommand command ({}, RhythmState(), RhythmState(), "Rhythm: play");
    command.perform();
    command.undo();
    EXPECT_EQ (command.getSizeInBytes(), 0u);
    EXPECT_EQ (command.getLocus(), commands::EditLocus());
}

TEST (RhythmState, DamagedUtf8InTheStoredTextIsReadWithinItsBytes)
{
    // Lead bytes that promise more bytes than follow, as a damaged host project may hold.
    const char damaged[] = { ',', (char) 0xff, '5', (char) 0xff, (char) 0xff, (char) 0xff, '6', (char) 0xf0 };
    // The array has no closing zero, so its length must be passed.
    const auto text = juce::String::fromUTF8 (damaged, (int) sizeof (damaged));
    const auto state = quornote::RhythmState::fromText (text);
    EXPECT_EQ (state.hits, 1);   // the first piece is empty: 0, sanitised to 1
    EXPECT_GE (state.steps, 2);
}
} // namespace rhythm_state_test
