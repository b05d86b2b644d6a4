// Pattern presets: the builders' patches as tables, and the grid writing them as one "Insert preset",
// asking values through the editor's picker or its own popups, clipped to a pattern that changed meanwhile.
#include "GridTestSupport.h"
#include "ProcessorInternals.h"
#include "MessagePump.h"

#include "edits/UndoHistory.h"
#include "ui/pattern/PatternDialogs.h"
#include "ui/pattern/PatternPresets.h"

namespace pattern_presets_test
{
using namespace testing_support;

namespace
{
// Builder input without a grid. The row limit is exclusive: row 2 with limit 64 covers rows 2 to
// 63.
PresetContext context (int row, int limit = 64, int instrument = 3)
{
    PresetContext c;
    c.row = row;
    c.column = 0;
    c.rowLimit = limit;
    c.columnCount = 4;
    c.instrument = instrument;
    return c;
}

// Lists the pattern rows that carry a note in the patch's first column. Patch rows count from 0,
// so the origin row is added: index 4 in a patch starting at row 2 is row 6.
std::vector<int> noteRows (const PresetPatch& patch)
{
    std::vector<int> rows;
    for (size_t i = 0; i < patch.cells.size(); ++i)
        if (patch.cells[i][0].note != core::NoteColumn::emptyNote)
            rows.push_back (patch.originRow + (int) i);
    return rows;
}

// Fixture for presets written through the grid. Column 0 starts full of old content, so a test can
// tell a replaced cell from one that was merely added to, and value requests are captured instead
// of opening a popup.
class Presets : public GridFixture
{
protected:
    Presets()
    {
        inside (processor).song.patterns[0].resize (64, inside (processor).song.getTotalNoteColumns());
        for (int r = 0; r < 64; ++r)
            inside (processor).song.patterns[0].getCell (r, 0).effect2 = 5;   // old content every preset must replace
        processor.setActiveInstrument (2);   // notes name instrument 3
        // Returning true tells the grid that the request was taken, so it opens no popup of its
        // own.
        grid->requestValuePicker = [this] (const PatternEditor::ValuePickerSpec& spec) { pickers.push_back (spec); return true; };
    }

    // The captured requests. A test calls onCommit on them later, which lets it change the pattern
    // or close the grid between question and answer.
    std::vector<PatternEditor::ValuePickerSpec> pickers;
};
} // namespace

TEST (PresetBuilders, BeatsHitEveryStepAndEmptyTheRest)
{
    const auto kick = makeBeatPreset (context (2), 4);
    ASSERT_TRUE (kick.valid);
    EXPECT_EQ (kick.originRow, 2);
    // The patch runs from row 2 to the limit, 64 - 2 = 62 rows, and not just to the last hit. Rows
    // between hits are present as empty cells so that they clear what was there.
    EXPECT_EQ (kick.cells.size(), 62u);
    const auto hits = noteRows (kick);
    // Hits fall on 2, 6, 10 and so on up to 62, which makes (62 - 2) / 4 + 1 = 16.
    EXPECT_EQ (hits.size(), 16u);
    EXPECT_EQ (hits.front(), 2);
    EXPECT_EQ (hits.back(), 62);
    EXPECT_EQ (kick.cells[0][0].note, 60);
    EXPECT_EQ (kick.cells[0][0].instrument, 3);
    EXPECT_TRUE (kick.cells[1][0].isEmpty());

    EXPECT_EQ (noteRows (makeBeatPreset (context (0, 12), 3)), (std::vector<int> { 0, 3, 6, 9 }));
    // The first backbeat comes four rows after the start and the next eight rows later.
    EXPECT_EQ (noteRows (makeBackbeatPreset (context (0, 16))), (std::vector<int> { 4, 12 }));
    // From row 12 the first hit would fall on row 16, outside the limit. The patch is still valid
    // and just empties the four rows that are left.
    const auto late = makeBackbeatPreset (context (12, 16));
    EXPECT_TRUE (late.valid);
    EXPECT_EQ (late.cells.size(), 4u);
    EXPECT_TRUE (noteRows (late).empty());
    // A start row equal to the limit leaves no row to write, so the patch is invalid.
    EXPECT_FALSE (makeBeatPreset (context (16, 16), 4).valid);
    EXPECT_EQ (makeBeatPreset (context (0, 16, 0), 4).cells[0][0].instrument, 1);   // no instrument chosen
}

TEST (PresetBuilders, FadesRampOverTheRequestedLines)
{
    const auto in = makeFadePreset (context (0), 16, true);
    // Sixteen lines take seventeen rows, because the row where the fade ends is included.
    ASSERT_EQ (in.cells.size(), 17u);
    const auto& first = in.cells[0][0];
    EXPECT_EQ (first.note, 60);
    EXPECT_EQ (first.instrument, 3);
    // A fade in starts silent and slides up with the speed in the high digit of the parameter. A
    // fade out starts at 127 and uses the low digit, so the same speed 7 reads 0x70 or 0x07.
    EXPECT_EQ (first.volume, 0);
    EXPECT_EQ (first.effect, 10);
    EXPECT_EQ (first.param, 0x70);
    // The later rows carry the slide alone, since another note would restart the sound in the
    // middle of the fade.
    for (size_t i = 1; i < 17; ++i)
    {
        EXPECT_EQ (in.cells[i][0].note, core::NoteColumn::emptyNote);
        EXPECT_EQ (in.cells[i][0].effect, 10);
        EXPECT_EQ (in.cells[i][0].param, 0x70);
    }
    const auto out = makeFadePreset (context (0), 16, false);
    EXPECT_EQ (out.cells[0][0].volume, 127);
    EXPECT_EQ (out.cells[5][0].param, 0x07);

    struct Case { int lines; bool fadeIn; int param; };
    // The speed has one hex digit, so it is held between 1 and 15: one line asks for more than 15,
    // and 200 lines would need less than 1. The limit of 300 leaves room for the long fade.
    for (const auto& c : { Case { 1, true, 0xF0 }, Case { 1, false, 0x0F }, Case { 200, true, 0x10 }, Case { 200, false, 0x01 } })
        EXPECT_EQ (makeFadePreset (context (0, 300), c.lines, c.fadeIn).cells[0][0].param, c.param) << c.lines;

    // Rows 60 to 63 are what remains, so the fade is cut to four cells.
    EXPECT_EQ (makeFadePreset (context (60), 16, true).cells.size(), 4u);
    EXPECT_FALSE (makeFadePreset (context (63), 16, true).valid);   // the last played row
    EXPECT_FALSE (makeFadePreset (context (0), 0, true).valid);
}

TEST (PresetBuilders, APitchSlideLandsItsTargetWithAPortamento)
{
    const auto slide = makePitchSlidePreset (context (0), 60, 67, 16);
    ASSERT_EQ (slide.cells.size(), 17u);
    EXPECT_EQ (slide.cells[0][0].note, 60);
    EXPECT_EQ (slide.cells[0][0].instrument, 3);
    const auto& last = slide.cells[16][0];
    EXPECT_EQ (last.note, 67);
    // The target names no instrument: with effect 3 the sounding note glides to 67 instead of
    // being started anew.
    EXPECT_EQ (last.instrument, 0);
    EXPECT_EQ (last.effect, 3);
    EXPECT_EQ (last.param, 0x07);

    const auto cut = makePitchSlidePreset (context (56), 60, 67, 16);   // speed from the requested lines
    // From row 56 eight rows are left, so the target moves up to the last of them, row 63, while
    // the speed stays at 7.
    ASSERT_EQ (cut.cells.size(), 8u);
    EXPECT_EQ (cut.cells[7][0].note, 67);
    EXPECT_EQ (cut.cells[7][0].param, 0x07);
    // A slide of 119 semitones in two lines is held at 255, the largest value a parameter byte can
    // store.
    EXPECT_EQ (makePitchSlidePreset (context (0), 0, 119, 2).cells[2][0].param, 255);
    EXPECT_FALSE (makePitchSlidePreset (context (0), 60, 60, 16).valid);
    EXPECT_FALSE (makePitchSlidePreset (context (0), 60, 67, 1).valid);
}

TEST (PresetBuilders, SingleEffectsAndTheirLimits)
{
    struct Case { PresetPatch patch; bool valid; int row, effect, param; };
    // Out-of-range input is treated in two ways. Volumes are pulled into 0 to 127, so 200 becomes
    // 0x7F, while tempos outside 20 to 255 give an invalid patch. The loop ignores its start row
    // and goes to limit - 1, here 47.
    const Case cases[] = {
        { makeSetVolumePreset (context (5), 200), true, 5, 12, 0x7F },
        { makeSetVolumePreset (context (5), -3), true, 5, 12, 0 },
        { makeSetPanPreset (context (5), 128), true, 5, 8, 0x80 },
        { makeSetTempoPreset (context (5), 20), true, 5, 15, 0x14 },
        { makeSetTempoPreset (context (5), 255), true, 5, 15, 0xFF },
        { makeSetTempoPreset (context (5), 19), false, 0, 0, 0 },
        { makeSetTempoPreset (context (5), 256), false, 0, 0, 0 },
        { makeChordPreset (context (5), 0x37), true, 5, 0, 0x37 },
        { makeLoopPreset (context (5, 48)), true, 47, 11, 0 },
        { makeEndEarlyPreset (context (5)), true, 5, 13, 0 },
        { makeEndEarlyPreset (context (64)), false, 0, 0, 0 },
        { makeSetVolumePreset (context (64), 64), false, 0, 0, 0 },
    };
    for (size_t i = 0; i < std::size (cases); ++i)
    {
        const auto& c = cases[i];
        EXPECT_EQ (c.patch.valid, c.valid) << i;
        // An invalid patch is checked for its flag alone, since it has no cell to compare.
        if (! c.valid || ! c.patch.valid)
            continue;
        ASSERT_EQ (c.patch.cells.size(), 1u) << i;
        EXPECT_EQ (c.patch.originRow, c.row) << i;
        EXPECT_EQ (c.patch.cells[0][0].effect, c.effect) << i;
        EXPECT_EQ (c.patch.cells[0][0].param, c.param) << i;
    }
    // The chord brings a note of its own, while the volume change leaves the note empty and acts
    // on what is already sounding.
    EXPECT_EQ (makeChordPreset (context (5), 0x47).cells[0][0].note, 60);
    EXPECT_EQ (makeSetVolumePreset (context (5), 64).cells[0][0].note, core::NoteColumn::emptyNote);
}

TEST_F (Presets, TheKickFromTheCellMenuReplacesTheColumnInOneStep)
{
    // Menu item 100 is the kick on every fourth row, inserted from row 2 of column 0.
    grid->handleCellMenuResult (100, 2, 0, 0);
    const auto& p = processor.getSong().patterns[0];
    int hits = 0;
    for (int r = 2; r < 64; ++r)
    {
        const auto& c = p.getCell (r, 0);
        EXPECT_EQ (c.effect2, 0) << r;   // whole cells replaced
        if (c.note == 60)
            ++hits;
        else
            EXPECT_TRUE (c.isEmpty()) << r;
    }
    EXPECT_EQ (hits, 16);
    // The row above the start keeps its old effect.
    EXPECT_EQ (p.getCell (1, 0).effect2, 5);
    EXPECT_EQ (undoName(), "Insert preset");
    EXPECT_EQ (undoSteps(), 1);
    // A single undo must bring the old content back in the whole column, including the rows that
    // the preset had only emptied.
    processor.undo();
    for (int r = 0; r < 64; ++r)
        EXPECT_EQ (p.getCell (r, 0).effect2, 5) << r;
}

TEST_F (Presets, APresetOnTheSecondLaneWritesThatLane)
{
    inside (processor).song.setNoteColumnCount (1, 2);
    // The track's second lane, so a write to the wrong column would show up in the lane before it.
    const int column = inside (processor).song.getFirstColumnOfTrack (1) + 1;
    inside (*grid).insertPreset (110, 7, column);
    EXPECT_EQ (cell (7, column).note, 60);
    EXPECT_EQ (cell (7, column).param, 0x37);
    EXPECT_EQ (cell (7, column - 1).note, core::NoteColumn::emptyNote);
}

TEST_F (Presets, LoopGoesOnTheLastPlayedRowWhereverChosen)
{
    // The pattern still stores 64 rows, but the preset limit follows the play length, so the loop
    // goes to row 31.
    inside (processor).song.patterns[0].playLength = 32;
    inside (*grid).insertPreset (130, 3, 0);
    EXPECT_EQ (cell (31, 0).effect, 11);
    EXPECT_EQ (cell (31, 0).param, 0);
    inside (*grid).insertPreset (131, 40, 0);   // beyond the play length
    EXPECT_EQ (undoSteps(), 1);
    inside (*grid).insertPreset (150, 3, 0);    // not a preset
    EXPECT_EQ (undoSteps(), 1);
}

TEST_F (Presets, ValuesComeFromTheEditorsPicker)
{
    inside (processor).song.bpm = 126.5;   // the tie goes to the even neighbour
    // Nothing is written yet. Each request goes to a different row, so the commits below can't
    // overwrite one another's cells.
    inside (*grid).insertPreset (140, 4, 0);
    inside (*grid).insertPreset (120, 0, 0);
    inside (*grid).insertPreset (122, 9, 0);
    inside (*grid).insertPreset (162, 10, 0);
    ASSERT_EQ (pickers.size(), 4u);

    // One value serves as both the start value and the default, since the picker is expected to
    // open on its default.
    struct Want { int kind; const char* title; const char* subtitle; int value, minimum, maximum; };
    const Want wants[] = {
        { 3, "Set Tempo (Fxx)", "Beats per minute.", 126, 20, 255 },
        { 3, "Fade In", "Length in lines the volume ramps up over.", 16, 2, 64 },
        { 0, "Set Volume (Cxx effect)", "Cxx volume effect (Fx column): 0 = silent, 127 = full.", 64, 0, 127 },
        { 4, "Set Pan (8xx)", "Pan: 00 = left, 80 = center, FF = right.", 128, 0, 255 },
    };
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ (pickers[i].kind, wants[i].kind) << i;
        EXPECT_EQ (pickers[i].title, wants[i].title) << i;
        EXPECT_EQ (pickers[i].subtitle, wants[i].subtitle) << i;
        EXPECT_EQ (pickers[i].value, wants[i].value) << i;
        EXPECT_EQ (pickers[i].defaultValue, wants[i].value) << i;
        EXPECT_EQ (pickers[i].minimum, wants[i].minimum) << i;
        EXPECT_EQ (pickers[i].maximum, wants[i].maximum) << i;
    }

    pickers[0].onCommit (20);
    EXPECT_EQ (cell (4, 0).effect, 15);
    EXPECT_EQ (cell (4, 0).param, 0x14);
    // The callbacks are called directly, past the picker's own limits, so the builders' rules
    // decide: 19 is refused and adds no step, while 200 is written as 127.
    pickers[0].onCommit (19);
    pickers[2].onCommit (200);
    EXPECT_EQ (cell (9, 0).param, 0x7F);
    pickers[3].onCommit (95);
    EXPECT_EQ (cell (10, 0).effect, 8);
    EXPECT_EQ (cell (10, 0).param, 95);
    // Three of the four commits wrote something: the tempo 20, the volume and the pan.
    EXPECT_EQ (undoSteps(), 3);
}

TEST_F (Presets, ALateValueWritesWhatStillFitsOfTheShortenedPattern)
{
    inside (*grid).insertPreset (120, 50, 0);
    ASSERT_EQ (pickers.size(), 1u);
    // The pattern shrinks while the value is still being asked for, after the preset's row and
    // limit were fixed.
    inside (processor).song.patterns[0].resize (56, inside (processor).song.getTotalNoteColumns());
    pickers[0].onCommit (16);   // the context's limit was 64: rows 50..63 asked, 50..55 stored
    EXPECT_EQ (cell (50, 0).note, 60);
    EXPECT_EQ (cell (55, 0).effect, 10);
    EXPECT_EQ (undoSteps(), 1);

    inside (*grid).insertPreset (122, 60, 0);
    inside (processor).song.patterns[0].resize (40, inside (processor).song.getTotalNoteColumns());
    pickers[1].onCommit (64);   // row 60 is gone: nothing
    EXPECT_EQ (undoSteps(), 1);

    inside (*grid).insertPreset (122, 3, 0);
    // The look and feel is taken off before the grid is destroyed. The callback in the list
    // outlives the grid and must notice that it is gone, while the processor lives on and can be
    // checked.
    grid->setLookAndFeel (nullptr);
    grid.reset();
    pickers[2].onCommit (64);   // the grid closed: ignored
    EXPECT_EQ (processor.getSong().patterns[0].getCell (3, 0).effect, 0);
}

TEST_F (Presets, WithoutAPickerThePopupsAskAndWrite)
{
    // With no picker set, the grid falls back to its own popups.
    grid->requestValuePicker = nullptr;

    inside (*grid).insertPreset (115, 0, 0);
    // The popup opens through the message queue, so the queue has to run before the box can be
    // found.
    pumpMessages();
    ASSERT_FALSE (inside (*grid).openCallOuts.isEmpty());
    auto* box = inside (*grid).openCallOuts.getLast().getComponent();
    ASSERT_NE (box, nullptr);
    // The call-out box is just the frame, and its first child is the popup's content.
    auto* slide = dynamic_cast<patternpopups::PitchSlidePopup*> (box->getChildComponent (0));
    ASSERT_NE (slide, nullptr);
    // A combo box uses id 0 for no selection, so the ids are the notes plus one: 61 for note 60
    // and 68 for note 67.
    EXPECT_EQ (slide->fromBox.getSelectedId(), 61);
    EXPECT_EQ (slide->toBox.getSelectedId(), 68);
    EXPECT_EQ ((int) slide->lengthSlider.getValue(), 16);
    slide->pressInsert();
    // The insert is also finished through the message queue, so the cells are read after pumping.
    pumpMessages();
    // The default length of 16 from row 0 puts the target note on row 16.
    EXPECT_EQ (cell (16, 0).note, 67);
    EXPECT_EQ (cell (16, 0).param, 0x07);

    inside (*grid).insertPreset (140, 2, 0);
    pumpMessages();
    // The newest box is the last in the list, whether or not the earlier one is still there.
    auto* tempoBox = inside (*grid).openCallOuts.getLast().getComponent();
    ASSERT_NE (tempoBox, nullptr);
    auto* tempo = dynamic_cast<patternpopups::SetBpmPopup*> (tempoBox->getChildComponent (0));
    ASSERT_NE (tempo, nullptr);
    EXPECT_EQ ((int) tempo->slider.getValue(), 120);
    tempo->pressInsert();
    pumpMessages();
    EXPECT_EQ (cell (2, 0).effect, 15);
    EXPECT_EQ (cell (2, 0).param, 120);
    EXPECT_EQ (undoSteps(), 2);
}
} // namespace pattern_presets_test
