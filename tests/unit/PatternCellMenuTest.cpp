// The grid's cell menu on a real processor: its header, its enabled items, every dialog it opens
// through the editor's pickers and through the grid's own fallback windows and popups.
#include "GridTestSupport.h"
#include "ProcessorInternals.h"
#include "MessagePump.h"

#include "edits/UndoHistory.h"
#include "ui/pattern/PatternDialogs.h"

namespace pattern_cell_menu_test
{
using namespace testing_support;

namespace
{
class CellMenu : public GridFixture
{
protected:
    // Both hooks record the request and answer true in place of a real dialog. Tests that want the
    // grid's own fallback windows set the hook to nullptr.
    CellMenu()
    {
        inside (processor).song.patterns[0].resize (64, inside (processor).song.getTotalNoteColumns());
        grid->requestValuePicker = [this] (const PatternEditor::ValuePickerSpec& spec) { pickers.push_back (spec); return true; };
        grid->requestEffectPicker = [this] (const PatternEditor::EffectPickerSpec& spec) { effectPickers.push_back (spec); return true; };
    }

    // The column counts across the whole song, not within a track. For other tracks, start from
    // getFirstColumnOfTrack.
    core::NoteColumn& at (int row, int column) { return inside (processor).song.patterns[0].getCell (row, column); }

    // The iterator also descends into submenus, where many items may sit. The pointer refers to an
    // item inside the menu, so it must not be used after that menu is gone; nullptr means that no
    // item has the id.
    static const juce::PopupMenu::Item* findItem (const juce::PopupMenu& menu, int id)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (it.getItem().itemID == id)
                return &it.getItem();
        return nullptr;
    }

    // The header is the menu's first item. An empty menu gives an empty string.
    static juce::String headerOf (const juce::PopupMenu& menu)
    {
        juce::PopupMenu::MenuItemIterator it (menu);
        return it.next() ? it.getItem().text : juce::String();
    }

    /** The fallback window the grid opened last, answered with the given texts and OK. */
    void answerAlert (std::initializer_list<std::pair<const char*, const char*>> fields)
    {
        ASSERT_FALSE (inside (*grid).openAlerts.isEmpty());
        auto* alert = inside (*grid).openAlerts.getLast().getComponent();
        // The list holds weak pointers, so an entry can be null once its window has been deleted.
        ASSERT_NE (alert, nullptr);
        for (const auto& [name, text] : fields)
            alert->getTextEditor (name)->setText (text);
        // Ending the modal state delivers the result through the message queue, not within this
        // call. Without pumping, a test would read the cell before the answer has been written.
        alert->exitModalState (1);
        pumpMessages();
    }

    std::vector<PatternEditor::ValuePickerSpec> pickers;
    std::vector<PatternEditor::EffectPickerSpec> effectPickers;
};
} // namespace

TEST_F (CellMenu, TheHeaderDescribesTheClickedCell)
{
    auto& c = at (5, 0);
    c.note = 48;
    c.instrument = 1;
    c.effect = 10;
    c.param = 0x23;
    // Note 48 reads C-4 (48 / 12 = 4), effect 10 reads as the hex digit A, and a volume that is
    // not set reads "--".
    EXPECT_EQ (headerOf (grid->buildCellMenu (5, 0, 0)), "C-4  Inst 01  Vol --  Fx A23");
    c.note = 254;
    c.volume = 0x40;
    // Effect 0 with parameter 0 counts as no effect and is shown as "--".
    c.effect = c.param = 0;
    EXPECT_EQ (headerOf (grid->buildCellMenu (5, 0, 0)), "OFF  Inst 01  Vol 40  Fx --");

    at (5, 1).volume = 0x40;   // only a volume: still empty
    at (5, 1).effect = 3;
    EXPECT_EQ (headerOf (grid->buildCellMenu (5, 1, 0)), "Empty cell  (line 5, track 2)");

    inside (processor).song.setNoteColumnCount (1, 2);
    // The note is in the track's first lane and the click in its second, so the header must look
    // at the clicked lane and still say empty.
    at (6, inside (processor).song.getFirstColumnOfTrack (1)).note = 50;
    EXPECT_EQ (headerOf (grid->buildCellMenu (6, 1, 1)), "Empty cell  (line 6, track 2)");
}

TEST_F (CellMenu, ItemsAreEnabledByContentClipboardAndSelection)
{
    auto menu = grid->buildCellMenu (2, 0, 0);
    // The cell is empty and nothing is selected yet, so these three items start disabled.
    EXPECT_FALSE (findItem (menu, 1)->isEnabled);
    EXPECT_FALSE (findItem (menu, 3)->isEnabled);
    EXPECT_FALSE (findItem (menu, 24)->isEnabled);
    EXPECT_EQ (findItem (menu, 10)->shortcutKeyDescription, "Insert");
    EXPECT_EQ (findItem (menu, 72)->text, "C   Set Volume");
    EXPECT_EQ (findItem (menu, 87)->text, "EC  Note Cut");

    at (0, 0).volume = 20;
    // A selection runs from the anchor to the cursor. Setting the anchor on row 0 and the cursor
    // on row 1 selects two rows that hold a volume but no note.
    inside (*grid).selectionAnchorRow = 0;
    inside (*grid).selectionAnchorColumn = 0;
    grid->setCursorRow (1);
    menu = grid->buildCellMenu (1, 0, 0);
    EXPECT_TRUE (findItem (menu, 1)->isEnabled);
    EXPECT_FALSE (findItem (menu, 24)->isEnabled);   // two rows
    EXPECT_FALSE (findItem (menu, 240)->isEnabled);  // no note in the block
    EXPECT_TRUE (findItem (menu, 241)->isEnabled);
    // Three rows are enough for item 24, since there is now a row between the two ends. A menu
    // keeps the state it was built with, so it has to be built again after each change.
    grid->setCursorRow (2);
    EXPECT_TRUE (findItem (grid->buildCellMenu (1, 0, 0), 24)->isEnabled);

    grid->copySelection();
    EXPECT_TRUE (findItem (grid->buildCellMenu (1, 0, 0), 232)->isEnabled);
}

TEST_F (CellMenu, SetVolumeAsksTheValuePickerAtTheCellsParameter)
{
    at (4, 0).effect = 12;
    at (4, 0).param = 0x70;
    // The cell already has effect 12, the one being set, so the picker starts at its parameter,
    // 0x70 = 112.
    grid->handleCellMenuResult (72, 4, 0, 0);
    ASSERT_EQ (pickers.size(), 1u);
    EXPECT_EQ (pickers[0].title, "Set Volume");
    EXPECT_EQ (pickers[0].kind, 2);
    EXPECT_EQ (pickers[0].value, 112);
    EXPECT_EQ (pickers[0].minimum, 0);
    EXPECT_EQ (pickers[0].maximum, 127);
    EXPECT_EQ (pickers[0].anchor.getWidth(), 192);
    // A commit beyond the maximum is held to it: 300 becomes 127.
    pickers[0].onCommit (300);
    EXPECT_EQ (at (4, 0).param, 127);
    EXPECT_EQ (undoName(), "Set effect");

    at (5, 0).effect = 10;
    at (5, 0).param = 0x33;
    grid->handleCellMenuResult (72, 5, 0, 0);
    // The cell holds effect 10 here, so its parameter says nothing about a volume and the picker
    // starts at 0.
    EXPECT_EQ (pickers.back().value, 0);
    grid->handleCellMenuResult (60, 5, 0, 0);
    EXPECT_EQ (pickers.size(), 2u);
    ASSERT_EQ (effectPickers.size(), 1u);   // Arpeggio's two nibbles go to the effect picker
    // The picker opens at the effect of the chosen item, 0, and not at the cell's current effect,
    // 10.
    EXPECT_EQ (effectPickers[0].currentCode, 0);
    EXPECT_EQ (effectPickers[0].descriptors.size(), 25u);
    // Code 0 with a parameter other than 0 is a real effect, so 0x37 must be kept and not read as
    // a cleared cell.
    effectPickers[0].onApply (0, 0x37);
    EXPECT_EQ (at (5, 0).effect, 0);
    EXPECT_EQ (at (5, 0).param, 0x37);

    grid->handleCellMenuResult (64, 5, 0, 0);
    EXPECT_EQ (pickers.back().title, "Set Tempo");
    grid->handleCellMenuResult (90, 5, 0, 0);
    EXPECT_EQ (pickers.back().maximum, 64);
}

TEST_F (CellMenu, TheEffectPickersAnswerIsReadAsTheStepsPanelReadsIt)
{
    // (-1, 0) is the picker's "(None - clear effect)"; codes past those it offers are held to 28.
    struct Case { int code, parameter, effect, param; };
    // A negative code clears the parameter as well, so (-5, 77) gives 0 and 0. For other codes the
    // parameter is held to 0 to 255: 300 becomes 255 and -3 becomes 0.
    for (const auto& c : { Case { -1, 0, 0, 0 }, Case { -5, 77, 0, 0 }, Case { 40, 300, 28, 255 }, Case { 9, -3, 9, 0 },
                           Case { 15, 0x78, 15, 0x78 } })
    {
        SCOPED_TRACE (juce::String (c.code) + "/" + juce::String (c.parameter));
        auto& cell = at (3, 0);
        // The rounds share one cell, so it is refilled each time. The note, the volume and the
        // second effect are set to values that must survive the answer.
        cell = {};
        cell.note = 48;
        cell.volume = 30;
        cell.effect = 10;
        cell.param = 0x44;
        cell.effect2 = 2;
        cell.param2 = 5;

        effectPickers.clear();
        grid->handleCellMenuResult (6, 3, 0, 0);   // "Choose Effect..."
        ASSERT_EQ (effectPickers.size(), 1u);
        EXPECT_EQ (effectPickers[0].currentCode, 10);
        effectPickers[0].onApply (c.code, c.parameter);

        EXPECT_EQ (at (3, 0).effect, c.effect);
        EXPECT_EQ (at (3, 0).param, c.param);
        EXPECT_EQ (at (3, 0).note, 48);
        EXPECT_EQ (at (3, 0).volume, 30);
        EXPECT_EQ (at (3, 0).effect2, 2);
        EXPECT_EQ (at (3, 0).param2, 5);
        // The same answer goes through the function for the steps panel, so the two ways of
        // reading it cannot drift apart unnoticed.
        const auto steps = readPickedEffect (c.code, c.parameter);
        EXPECT_EQ (steps.code, c.effect);
        EXPECT_EQ (steps.param, c.param);
    }
}

TEST_F (CellMenu, TheEffectAmountStartsAtFourAndWritesTheSubEffect)
{
    grid->handleCellMenuResult (87, 3, 1, 0);
    ASSERT_EQ (pickers.size(), 1u);
    EXPECT_EQ (pickers[0].title, "EC  Note Cut");
    EXPECT_EQ (pickers[0].subtitle, "Amount: 0 to F.");
    EXPECT_EQ (pickers[0].value, 4);
    EXPECT_EQ (pickers[0].maximum, 15);
    pickers[0].onCommit (8);
    const auto& c = at (3, inside (processor).song.getFirstColumnOfTrack (1));
    EXPECT_EQ (c.effect, 14);
    // The sub-effect goes into the high digit of the parameter and the amount into the low one: C
    // and 8 make 0xC8 under effect E, which is 14.
    EXPECT_EQ (c.param, 0xC8);

    // Without the editor's picker, a slider popup in a bubble starting at 4.
    grid->requestValuePicker = nullptr;
    // The cell holds 0xC8 by now, yet the slider still starts at 4.
    grid->handleCellMenuResult (83, 3, 1, 0);
    ASSERT_EQ (inside (*grid).openCallOuts.size(), 1);
    // The bubble's first child is its content. The cast gives null if some other kind of popup was
    // opened.
    auto* popup = dynamic_cast<patternpopups::GenericSliderPopup*> (inside (*grid).openCallOuts[0]->getChildComponent (0));
    ASSERT_NE (popup, nullptr);
    EXPECT_EQ (popup->slider.getValue(), 4.0);
    EXPECT_EQ (popup->titleLabel.getText(), "E6  Pattern Loop");
    popup->slider.setValue (2.0);
    popup->pressInsert();
    pumpMessages();
    EXPECT_EQ (c.param, 0x62);
}

TEST_F (CellMenu, TheSetEffectPromptLeftBlankClearsOnlyTheFirstEffect)
{
    grid->requestEffectPicker = nullptr;
    auto& c = at (2, 0);
    c.note = 48;
    c.volume = 0x20;
    c.effect = 10;
    c.param = 0x10;
    c.effect2 = 4;
    c.param2 = 0x44;
    grid->handleCellMenuResult (6, 2, 0, 0);
    ASSERT_EQ (inside (*grid).openAlerts.size(), 1);
    // The prompt is filled with the cell's present effect in hex: 10 as "A" and 0x10 as "10".
    EXPECT_EQ (inside (*grid).openAlerts[0]->getTextEditorContents ("fx"), "A");
    EXPECT_EQ (inside (*grid).openAlerts[0]->getTextEditorContents ("param"), "10");
    answerAlert ({ { "fx", "" }, { "param", "" } });
    EXPECT_EQ (c.effect, 0);
    EXPECT_EQ (c.param, 0);
    EXPECT_EQ (c.effect2, 4);
    EXPECT_EQ (c.note, 48);
    EXPECT_EQ (c.volume, 0x20);

    grid->handleCellMenuResult (6, 2, 0, 0);
    // "1F" is 31 and is held to 15 here, lower than the limit of 28 for the picker. Characters
    // that are not hex digits are skipped, so "zz7x8" reads as 0x78.
    answerAlert ({ { "fx", "1F" }, { "param", "zz7x8" } });
    EXPECT_EQ (c.effect, 15);
    EXPECT_EQ (c.param, 0x78);
}

TEST_F (CellMenu, TheNoteVolumePromptReadsHexAndClears)
{
    grid->requestValuePicker = nullptr;
    at (1, 0).volume = 0x30;
    // Text without a digit clears the volume to 255, and is not read as 0. "80" is 128 and is held
    // to 127. Parsing keeps the last eight digits, so "123456789" becomes 0x23456789 and is held
    // to 127, while nine Fs wrap to -1 and are held to 0.
    const std::pair<const char*, int> cases[] = { { "80", 127 }, { "--", 255 }, { "", 255 }, { "2a", 0x2A }, { "123456789", 127 }, { "FFFFFFFFF", 0 } };
    for (const auto& [text, volume] : cases)
    {
        grid->handleCellMenuResult (5, 1, 0, 0);
        answerAlert ({ { "vol", text } });
        EXPECT_EQ ((int) at (1, 0).volume, volume) << text;
    }
    EXPECT_EQ (undoName(), "Set volume");

    grid->requestValuePicker = [this] (const PatternEditor::ValuePickerSpec& spec) { pickers.push_back (spec); return true; };
    at (1, 0).volume = 255;
    grid->handleCellMenuResult (5, 1, 0, 0);
    ASSERT_EQ (pickers.size(), 1u);
    EXPECT_EQ (pickers[0].value, 127);   // the cell has no volume now
    EXPECT_TRUE (pickers[0].offerClear);
    pickers[0].onCommit (64);
    EXPECT_EQ (at (1, 0).volume, 64);
    pickers[0].onClear();
    EXPECT_EQ (at (1, 0).volume, 255);
}

TEST_F (CellMenu, ClearWholeCellOverASelectionIsOneClearAndEndsIt)
{
    at (0, 0).note = 48;
    at (1, 0).note = 50;
    inside (*grid).selectionAnchorRow = 0;
    inside (*grid).selectionAnchorColumn = 0;
    grid->setCursorRow (1);
    // The clicked row lies inside the selection, so the command applies to both rows in one undo
    // step.
    grid->handleCellMenuResult (4, 1, 0, 0);
    EXPECT_TRUE (at (0, 0).isEmpty());
    EXPECT_TRUE (at (1, 0).isEmpty());
    EXPECT_EQ (undoName(), "Clear");
    EXPECT_FALSE (grid->hasSelection());

    at (3, 0).note = 48;
    at (3, 0).effect = 1;
    // This item writes a key-off over the note and leaves the effect in place.
    grid->handleCellMenuResult (7, 3, 0, 0);
    EXPECT_EQ (at (3, 0).note, 254);
    EXPECT_EQ (at (3, 0).effect, 1);
}

TEST_F (CellMenu, AnswersArrivingLateWriteNothing)
{
    // Row 40 exists while the three pickers open and is gone when they answer, so each commit has
    // to check the row again before it writes.
    grid->handleCellMenuResult (72, 40, 0, 0);
    grid->handleCellMenuResult (5, 40, 0, 0);
    grid->handleCellMenuResult (87, 40, 0, 0);
    ASSERT_EQ (pickers.size(), 3u);

    inside (processor).song.patterns[0].rows.resize (16);   // shortened while the pickers were open
    inside (processor).song.patterns[0].playLength = 16;
    for (auto& p : pickers)
        p.onCommit (5);
    EXPECT_FALSE (processor.canUndo());

    grid->handleCellMenuResult (72, 2, 3, 0);
    inside (*grid).removeTrack (3);
    // Empties the history after the track has been removed, so that the check below speaks of the
    // late commit alone.
    inside (processor).undoHistory.clear();
    pickers.back().onCommit (5);
    EXPECT_FALSE (processor.canUndo());

    grid->handleCellMenuResult (72, 2, 0, 0);
    // The callback outlives the grid here: it is called after the grid is destroyed and must
    // notice that before it touches anything.
    auto late = pickers.back().onCommit;
    grid->setLookAndFeel (nullptr);
    grid.reset();
    late (5);
    EXPECT_FALSE (processor.canUndo());
}

TEST_F (CellMenu, ThePopupsChooseTheirValues)
{
    int inserted = -1;
    patternpopups::SetBpmPopup bpm (125, [&] (int v) { inserted = v; });
    EXPECT_EQ (bpm.getWidth(), 320);
    // The callback takes a whole number, so a slider set to 140.4 must deliver 140.
    bpm.slider.setValue (140.4);
    bpm.pressInsert();
    EXPECT_EQ (inserted, 140);

    patternpopups::FadePopup fade (false, 16, {});
    EXPECT_EQ (fade.titleLabel.getText(), "Fade Out");
    EXPECT_EQ (fade.slider.getMinimum(), 2.0);

    std::tuple<int, int, int> slide;
    patternpopups::PitchSlidePopup pitch (60, 67, 16, [&] (std::uint8_t f, std::uint8_t t, int l) { slide = { f, t, l }; });
    // The boxes use note + 1 as item id, because a combo box keeps id 0 for "nothing selected".
    // Note 60 is therefore id 61, and the callback below must receive 60 again.
    EXPECT_EQ (pitch.fromBox.getSelectedId(), 61);
    EXPECT_EQ (pitch.toBox.getSelectedId(), 68);
    EXPECT_EQ (pitch.fromBox.getText(), "C-5");
    EXPECT_EQ (pitch.toBox.getText(), "G-5");
    // Items are indexed by note from 0: 119 = 9 * 12 + 11, which is B in octave 9.
    EXPECT_EQ (pitch.toBox.getItemText (119), "B-9");
    pitch.pressInsert();
    EXPECT_EQ (slide, std::make_tuple (60, 67, 16));
    EXPECT_EQ (pitch.getHeight(), 170);

    EXPECT_EQ (parseHexPrompt ("1F"), 0x1F);
    EXPECT_EQ (parseHexPrompt ("g-h"), 0);
    // The last eight digits are kept, and eight Fs come out negative. Callers have to hold the
    // result to their own range.
    EXPECT_EQ (parseHexPrompt ("1234567890"), 0x34567890);
    EXPECT_LT (parseHexPrompt ("FFFFFFFF"), 0);
}
} // namespace pattern_cell_menu_test
