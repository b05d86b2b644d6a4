// The grid's cell menu: a description of the clicked cell, the effect and volume dialogs, the
// clipboard by scope, rows, tools and jumps; and the dialogs that choose an effect or a volume.
#include "ui/pattern/PatternEditor.h"
#include "ui/pattern/PatternDialogs.h"
#include "ui/pattern/GridText.h"

#include "edits/PatternCommands.h"
#include "edits/EditDoor.h"

namespace
{
// Looks at the note and instrument and ignores the volume and effect bytes. A cell holding just an
// effect is therefore headed "Empty cell" in the menu, and with no selection it leaves Cut, Copy
// and Clear disabled.
bool isEmptyForMenu (const core::NoteColumn& cell)
{
    return cell.note == core::NoteColumn::emptyNote && cell.instrument == 0;
}

juce::String describeCell (const core::NoteColumn& cell, int row, int track)
{
    if (isEmptyForMenu (cell))
        return "Empty cell  (line " + juce::String (row) + ", track " + juce::String (track + 1) + ")";

    juce::String text = cell.note < 120 ? formatNoteName (cell.note)
                      : cell.note == core::NoteColumn::keyOff ? juce::String ("OFF") : juce::String ("---");
    text << "  Inst " << (cell.instrument == 0 ? juce::String ("--") : formatHexByte (cell.instrument));
    text << "  Vol " << (cell.volume == core::NoteColumn::noVolume ? juce::String ("--") : formatHexByte (cell.volume));
    text << "  Fx ";
    // Effect 0 is Arpeggio, so a zero code alone doesn't mean that the cell has no effect. Code 0
    // with param 0x37 is printed; code 0 with param 0 shows as "--".
    if (cell.effect != 0 || cell.param != 0)
        text << juce::String::charToString ((juce::juce_wchar) effectLetter (cell.effect)) << formatHexByte (cell.param);
    else
        text << "--";
    return text;
}

// Builds the item by hand because the shortcut text is a field of PopupMenu::Item. That text is
// for display and binds no key, so the key handling has to agree with it separately.
void addShortcutItem (juce::PopupMenu& menu, int id, const juce::String& text, const juce::String& shortcut, bool enabled = true)
{
    juce::PopupMenu::Item item (text);
    item.itemID = id;
    item.shortcutKeyDescription = shortcut;
    item.isEnabled = enabled;
    menu.addItem (item);
}

// One entry of the Effects submenu, tying a menu result to the effect code that goes into the
// cell. The two numbers are independent: id 78 stands for code 25.
struct EffectItem
{
    // Returned by the menu when chosen. A negative id marks the entry that opens the extended
    // submenu instead of being a choice itself; zero can't be used, since JUCE reports it for a
    // dismissed menu.
    int id;
    int code;
    const char* text;
};

// Listed in display order, not by id. Ids must fall in 60 to 78, leaving out 65, which clears the
// effect, or in 90 to 95, because handleCellMenuResult picks its branch by those ranges before
// searching this table.
constexpr EffectItem effectItems[] = {
    { 60, 0, "0   Arpeggio" }, { 66, 1, "1   Porta Up" }, { 67, 2, "2   Porta Down" }, { 68, 3, "3   Tone Portamento" },
    { 69, 4, "4   Vibrato" }, { 74, 5, "5   Tone Porta + Vol Slide" }, { 75, 6, "6   Vibrato + Vol Slide" },
    { 70, 7, "7   Tremolo" }, { 76, 8, "8   Set Panning" }, { 71, 9, "9   Sample Offset (frame)" },
    { 78, 25, "O   Sample Offset (percent)" }, { 61, 10, "A   Volume Slide" }, { 62, 11, "B   Jump to Slot" },
    { 72, 12, "C   Set Volume" }, { 63, 13, "D   Pattern Break" },
    { -1, 14, "E   Extended" },
    { 64, 15, "F   Set Tempo" }, { 90, 16, "G   Set Global Volume" }, { 91, 17, "H   Global Vol Slide" },
    { 73, 20, "K   Key Off" }, { 92, 26, "L   Set Env Position" }, { 77, 21, "P   Pan Slide" },
    { 93, 22, "R   Multi-Retrigger" }, { 94, 23, "T   Tremor" }, { 95, 24, "X   Extra-Fine Porta" },
};

// One entry of the submenu under effect 14. The sub-effect becomes the high four bits of the
// parameter, and the amount asked for afterwards fills the low four.
struct ExtendedItem
{
    int id;
    int subEffect;
    const char* menuText;
    const char* name;
};

// Ids here must stay within 80 to 89 or 96 to 98, the ranges handleCellMenuResult sends to
// promptEffectAmount.
constexpr ExtendedItem extendedItems[] = {
    { 80, 1, "E1  Fine Porta Up", "Fine Porta Up" }, { 81, 2, "E2  Fine Porta Down", "Fine Porta Down" },
    { 96, 3, "E3  Glissando", "Glissando" }, { 97, 4, "E4  Vibrato Waveform", "Vibrato Waveform" },
    { 82, 5, "E5  Set Finetune", "Set Finetune" }, { 83, 6, "E6  Pattern Loop", "Pattern Loop" },
    { 98, 7, "E7  Tremolo Waveform", "Tremolo Waveform" }, { 84, 9, "E9  Retrigger", "Retrigger" },
    { 85, 10, "EA  Fine Vol Slide Up", "Fine Vol Slide Up" }, { 86, 11, "EB  Fine Vol Slide Down", "Fine Vol Slide Down" },
    { 87, 12, "EC  Note Cut", "Note Cut" }, { 88, 13, "ED  Note Delay", "Note Delay" }, { 89, 14, "EE  Pattern Delay", "Pattern Delay" },
};

/** The cell a dialog reads: the row at the track's first column plus the lane; empty when the pattern is gone. */
core::NoteColumn readDialogCell (const core::Song& song, const core::Pattern* found, int lane, int row, int track)
{
    if (found == nullptr || ! song.isValidTrack (track))
        return {};
    const auto& pattern = *found;
    const int column = song.getFirstColumnOfTrack (track) + lane;
    // The lane is checked against the track's own count, because the first column plus an
    // oversized lane would otherwise land in the next track. The row's real length is tested as
    // well, since the column indexes into that vector.
    if (row < 0 || row >= pattern.getNumRows() || lane >= song.tracks[(size_t) track].noteColumns
        || column >= (int) pattern.rows[(size_t) row].size())
        return {};
    return pattern.getCell (row, column);
}
} // namespace

//============================================================================== The menu
juce::PopupMenu PatternEditor::buildCellMenu (int row, int track, int lane)
{
    // Fills the menu from two sources: the header describes the clicked cell, while the scoped
    // Clear items look at the block the clipboard methods would act on, which is the selection or
    // the cursor's cell. The ids given here are a contract with handleCellMenuResult, which
    // decodes them by range.
    juce::PopupMenu menu;
    const auto* pattern = getCurrentPattern();
    if (pattern == nullptr || ! song.isValidTrack (track))
        return menu;

    core::NoteColumn clicked;
    const int column = song.getFirstColumnOfTrack (track) + lane;
    if (row >= 0 && row < pattern->getNumRows() && column < (int) pattern->rows[(size_t) row].size())
        clicked = pattern->getCell (row, column);

    const bool hasContent = hasSelection() || ! isEmptyForMenu (clicked);
    const bool clipboardFilled = ! clipboard.empty();
    // Counts both ends: an anchor on row 4 and a cursor on row 6 span three rows, the fewest that
    // Interpolate Volume accepts.
    const int rowSpan = hasSelection() ? std::abs (cursorRow - selectionAnchorRow) + 1 : 1;

    // These flags decide which scoped Clear items are enabled, so each test follows the bytes
    // resetScope would wipe: note with instrument, volume, and both effect pairs.
    bool anyNote = false, anyVolume = false, anyEffect = false;
    for (const auto& r : readBlock (shownPatternId(), getClippedBlock (shownPatternId())))
        for (const auto& cell : r)
        {
            anyNote = anyNote || cell.note != core::NoteColumn::emptyNote || cell.instrument != 0;
            anyVolume = anyVolume || cell.volume != core::NoteColumn::noVolume;
            anyEffect = anyEffect || cell.effect != 0 || cell.param != 0 || cell.effect2 != 0 || cell.param2 != 0;
        }

    menu.addSectionHeader (describeCell (clicked, row, track));
    menu.addItem (6, "Choose Effect...");
    menu.addItem (5, "Note Volume...");
    addShortcutItem (menu, 7, "Note Off", "1");

    juce::PopupMenu presets, beats, chords, quick, effects, extended;
    beats.addItem (100, "4/4 Kick (every 4 lines)");
    beats.addItem (101, "8th-note Hi-Hat");
    beats.addItem (102, "Triplet Hi-Hat");
    beats.addItem (103, "Backbeat Snare");
    chords.addItem (110, "Minor Chord Arpeggio (037)");
    chords.addItem (111, "Major Chord Arpeggio (047)");
    presets.addSubMenu ("Beats", beats);
    presets.addSubMenu ("Chords", chords);
    menu.addSubMenu ("Presets", presets);

    quick.addItem (115, "Pitch Slide...");
    quick.addItem (120, "Fade In...");
    quick.addItem (121, "Fade Out...");
    quick.addItem (122, "Set Volume (Cxx effect)...");
    quick.addItem (162, "Set Pan...");
    quick.addItem (140, "Set Tempo...");
    quick.addSeparator();
    quick.addItem (130, "Loop Pattern (on last line)");
    quick.addItem (131, "End Pattern Early (at cursor)");
    menu.addSubMenu ("Quick FX", quick);

    // The extended submenu has to be filled before the next loop, because addSubMenu takes its own
    // copy of the menu at the moment of the call.
    for (const auto& e : extendedItems)
        extended.addItem (e.id, e.menuText);
    for (const auto& e : effectItems)
    {
        if (e.id < 0)
            effects.addSubMenu (e.text, extended);
        else
            effects.addItem (e.id, e.text);
    }
    effects.addSeparator();
    effects.addItem (65, "Clear Effect");
    menu.addSubMenu ("Effects", effects);
    menu.addSeparator();

    juce::PopupMenu cut, copy, paste, clear;
    // The last digit of the scoped ids carries the scope: 0 for note, 1 for volume and 2 for
    // effects, which the handler turns into scopes 1 to 3.
    addShortcutItem (cut, 1, "Whole Cell", "Ctrl+X", hasContent);
    addShortcutItem (cut, 220, "Note Only", "Alt+X", hasContent);
    addShortcutItem (cut, 221, "Vol Only", "Alt+X", hasContent);
    addShortcutItem (cut, 222, "FX Only", "Alt+X", hasContent);
    addShortcutItem (copy, 2, "Whole Cell", "Ctrl+C", hasContent);
    addShortcutItem (copy, 210, "Note Only", "Ctrl+Shift+C", hasContent);
    addShortcutItem (copy, 211, "Vol Only", "Ctrl+Shift+C", hasContent);
    addShortcutItem (copy, 212, "FX Only", "Ctrl+Shift+C", hasContent);
    addShortcutItem (paste, 3, "Paste (use clipboard scope)", "Ctrl+V or Ctrl+Shift+V", clipboardFilled);
    paste.addItem (230, "Note Only", clipboardFilled);
    paste.addItem (231, "Vol Only", clipboardFilled);
    paste.addItem (232, "FX Only", clipboardFilled);
    addShortcutItem (clear, 4, "Whole Cell", "Delete", hasContent);
    addShortcutItem (clear, 240, "Note Only", "Alt+Delete", hasContent && anyNote);
    addShortcutItem (clear, 241, "Vol Only", "Alt+Delete", hasContent && anyVolume);
    addShortcutItem (clear, 242, "FX Only", "Alt+Delete", hasContent && anyEffect);
    menu.addSubMenu ("Cut", cut, hasContent);
    menu.addSubMenu ("Copy", copy, hasContent);
    menu.addSubMenu ("Paste", paste, clipboardFilled);
    menu.addSubMenu ("Clear", clear, hasContent);
    menu.addSeparator();

    addShortcutItem (menu, 10, "Insert Row", "Insert");
    addShortcutItem (menu, 11, "Delete Row", "Shift+Delete");
    menu.addSeparator();

    juce::PopupMenu tools;
    addShortcutItem (tools, 20, "Transpose +1 Semitone", "Ctrl+Shift+Up");
    addShortcutItem (tools, 21, "Transpose -1 Semitone", "Ctrl+Shift+Down");
    addShortcutItem (tools, 22, "Transpose +1 Octave", "Ctrl+Shift+PgUp");
    addShortcutItem (tools, 23, "Transpose -1 Octave", "Ctrl+Shift+PgDn");
    tools.addSeparator();
    addShortcutItem (tools, 24, "Interpolate Volume", "Ctrl+I", hasSelection() && rowSpan >= 3);
    menu.addSubMenu ("Tools", tools);
    menu.addSeparator();

    addShortcutItem (menu, 30, "Select All", "Ctrl+A");
    addShortcutItem (menu, 31, "Go To Line...", "Ctrl+G");
    return menu;
}

void PatternEditor::showCellMenu (juce::Point<int> screenPosition, int row, int track, int lane)
{
    if (! hasCurrentPattern())
        return;

    auto menu = buildCellMenu (row, track, lane);
    // The choice arrives after this method has returned, so the cell's place is captured by value.
    // The handler gets a pattern id instead of a pointer and looks the pattern up again.
    const auto run = aimedAtShownPattern ([row, track, lane] (PatternEditor& grid, core::PatternId pattern, int id)
    {
        grid.handleCellMenuResult (pattern, id, row, track, lane);
    });
    // JUCE reports 0 when the menu is dismissed without a choice; such a result is dropped here
    // and doesn't reach the handler.
    std::function<void (int)> result = [run] (int id)
    {
        if (id != 0)
            run (id);
    };

    // An installed hook takes over the display. The menu and the callback are moved into it, so
    // neither may be used afterwards and the method must return.
    if (showMenu)
    {
        showMenu (std::move (menu), screenPosition, std::move (result));
        return;
    }

    // The menu doesn't take ownership of the look-and-feel, so the object returned has to outlive
    // the open menu.
    menu.setLookAndFeel (&prepareScaledPopupLnf());
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({ screenPosition.x, screenPosition.y, 1, 1 }),
                        std::move (result));
}

// Routes a menu id by range first, then by single value, so a new id must avoid the ranges already
// taken. The pattern is checked again because it may have been deleted while the menu was open.
void PatternEditor::handleCellMenuResult (core::PatternId aimed, int id, int row, int track, int lane)
{
    if (id == 0 || findPatternById (aimed) == nullptr)
        return;

    // Reads the cell when called, not when the menu opened, so later edits are included. It uses
    // the pattern pointer without a test and relies on the check above; a vanished track, row or
    // column yields a default cell.
    const auto cellHere = [this, aimed, row, track, lane]
    {
        const auto* pattern = findPatternById (aimed);
        const int column = song.isValidTrack (track) ? song.getFirstColumnOfTrack (track) + lane : -1;
        if (column < 0 || row < 0 || row >= pattern->getNumRows() || column >= (int) pattern->rows[(size_t) row].size())
            return core::NoteColumn();
        return pattern->getCell (row, column);
    };

    if (id >= 60 && id <= 78 && id != 65)
    {
        for (const auto& e : effectItems)
            if (e.id == id)
                editEffectValue (aimed, e.code, row, track);
    }
    else if (id >= 90 && id <= 95)
    {
        for (const auto& e : effectItems)
            if (e.id == id)
                editEffectValue (aimed, e.code, row, track);
    }
    else if ((id >= 80 && id <= 89) || (id >= 96 && id <= 98))
    {
        for (const auto& e : extendedItems)
            if (e.id == id)
                promptEffectAmount (aimed, e.subEffect, e.name, row, track);
    }
    else if (id >= 100 && id <= 199)
    {
        if (song.isValidTrack (track))
            insertPreset (aimed, id, row, song.getFirstColumnOfTrack (track) + lane);
    }
    else
    {
        switch (id)
        {
            case 1: cutSelection (aimed); break;
            case 2: copySelectionWithScope (aimed, 0); break;
            case 3: pasteAtCursor (aimed); break;
            case 4:
                // Without a selection the clicked cell is cleared, using the row, track and lane
                // captured with the menu and not the cursor.
                if (! hasSelection())
                {
                    writeCell (aimed, core::NoteColumn(), row, track, lane);
                    repaint();
                }
                else
                {
                    const auto block = getClippedBlock (aimed);
                    // Replaces the block with default cells. Clipping can leave the last row or
                    // column below the first, and the clamp to zero keeps a negative size from
                    // becoming a huge size_t; commitBlock then makes no edit for the empty block.
                    commitBlock (aimed, block, std::vector<core::PatternRow> ((size_t) juce::jmax (0, block.lastRow - block.firstRow + 1),
                                                                       core::PatternRow ((size_t) juce::jmax (0, block.lastColumn - block.firstColumn + 1))),
                                 "Clear");
                    clearSelectionAnchor();
                    repaint();
                }
                break;
            case 5: editNoteVolume (aimed, row, track); break;
            case 6: chooseEffect (aimed, row, track); break;
            case 7:
            {
                // Starts from the existing cell so that its effects survive; note, instrument and
                // volume are replaced.
                auto cell = cellHere();
                cell.note = core::NoteColumn::keyOff;
                cell.instrument = 0;
                cell.volume = core::NoteColumn::noVolume;
                writeCell (aimed, cell, row, track, lane);
                repaint();
                break;
            }
            case 10: shiftRowsAtCursor (aimed, true); break;
            case 11: shiftRowsAtCursor (aimed, false); break;
            case 20: transposeSelection (aimed, 1); break;
            case 21: transposeSelection (aimed, -1); break;
            case 22: transposeSelection (aimed, 12); break;
            case 23: transposeSelection (aimed, -12); break;
            case 24: interpolateSelection (aimed); break;
            case 30: selectAll(); break;
            case 31: showGoToLineDialog(); break;
            case 65: applyEffect (aimed, 0, 0, row, track); break;
            // Subtracting 209 maps 210, 211 and 212 to scopes 1, 2 and 3; the cut, paste and clear
            // cases do the same with their own offsets.
            case 210: case 211: case 212: copySelectionWithScope (aimed, id - 209); break;
            case 220: case 221: case 222: cutSelectionWithScope (aimed, id - 219); break;
            case 230: case 231: case 232: pasteWithScope (aimed, id - 229); break;
            case 240: case 241: case 242: clearSelection (aimed, id - 239); break;
            default: break;
        }
    }

    // JUCE expects a component to be on screen when it asks for keyboard focus, hence the test.
    if (isShowing())
        grabKeyboardFocus();
}

//============================================================================== Effect dialogs
bool PatternEditor::openEffectPicker (core::PatternId pattern, int code, int parameter, int row, int track)
{
    // False tells the caller that no picker was shown, so that it can put up its own dialog.
    if (! requestEffectPicker || findPatternById (pattern) == nullptr)
        return false;

    EffectPickerSpec spec;
    spec.descriptors = buildEffectDescriptors();
    spec.currentCode = code;
    spec.currentParam = parameter;
    spec.onApply = aimedAt (pattern, [row, track] (PatternEditor& grid, core::PatternId aimed, int c, int p)
    {
        grid.applyPickedEffect (aimed, c, p, row, track);
    });
    return requestEffectPicker (spec);
}

// Offers the effect picker first and falls back to a text prompt when no picker takes the request.
// The write goes through applyEffect, which covers the whole selection if there is one when the
// choice is applied.
void PatternEditor::chooseEffect (core::PatternId pattern, int row, int track)
{
    if (findPatternById (pattern) == nullptr)
        return;

    const auto cell = readDialogCell (song, findPatternById (pattern), cursorLane, row, track);
    const bool hasEffect = cell.effect != 0 || cell.param != 0;
    // Code -1 tells the picker that the cell has no effect, since 0 would mean Arpeggio.
    if (openEffectPicker (pattern, hasEffect ? cell.effect : -1, cell.param, row, track))
        return;

    auto window = std::make_unique<juce::AlertWindow> (
        "Set Effect",
        "Effect code (0-F):  e.g. A = Volume Slide, F = Set Tempo\nParam (00-FF):  e.g. 10 = slide-up by 1  |  78 = 120 BPM\n"
        "Leave both blank to clear.",
        juce::MessageBoxIconType::NoIcon, this);
    window->addTextEditor ("fx", hasEffect ? juce::String::toHexString ((int) cell.effect).toUpperCase() : juce::String(), "Code:");
    window->addTextEditor ("param", hasEffect ? formatHexByte (cell.param) : juce::String(), "Param:");
    window->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    const auto write = aimedAt (pattern, [row, track] (PatternEditor& grid, core::PatternId aimed, int code, int parameter)
    {
        grid.applyEffect (aimed, code, parameter, row, track);
    });
    runPromptWindow (std::move (window), [write] (int result, juce::AlertWindow& w)
    {
        if (result != 1)
            return;
        const auto fx = w.getTextEditorContents ("fx");
        const auto param = w.getTextEditorContents ("param");
        if (fx.isEmpty() && param.isEmpty())
            write (0, 0);
        else
            write (juce::jlimit (0, 15, parseHexPrompt (fx)), juce::jlimit (0, 255, parseHexPrompt (param)));
    });
}

void PatternEditor::editEffectValue (core::PatternId pattern, int code, int row, int track)
{
    if (findPatternById (pattern) == nullptr)
        return;

    const auto cell = readDialogCell (song, findPatternById (pattern), cursorLane, row, track);
    // A stored parameter belongs to the stored effect, so it is offered as a starting value just
    // when the effect stays the same; switching from Vibrato to Tremolo starts at 0.
    const int current = cell.effect == code ? cell.param : 0;

    if (effectFaderLabels (code).split && openEffectPicker (pattern, code, current, row, track))
        return;

    auto name = effectName (code);
    const auto title = name.startsWithIgnoreCase ("Set ") ? name : "Set " + name;
    // Code 12 tops out at 127 and code 16 at 64; other parameters may use the full byte.
    const int maximum = code == 12 ? 127 : code == 16 ? 64 : 255;
    const auto write = aimedAt (pattern, [code, row, track] (PatternEditor& grid, core::PatternId aimed, int value)
    {
        grid.applyEffect (aimed, code, value, row, track);
    });
    const std::function<void (int)> apply = [write, maximum] (int value) { write (juce::jlimit (0, maximum, value)); };

    if (requestValuePicker)
    {
        ValuePickerSpec spec;
        spec.setKind (PickerKind::amount);
        spec.title = title;
        spec.subtitle = effectHelpText (code);
        // A parameter already in the cell can exceed the limit: with code 12, a stored 200 is
        // shown as 127.
        spec.value = juce::jmin (current, maximum);
        spec.minimum = 0;
        spec.maximum = maximum;
        spec.defaultValue = 0;
        spec.anchor = getCellAnchorRect (row, track, true);
        spec.offerClear = false;
        spec.onCommit = apply;
        if (requestValuePicker (spec))
            return;
    }

    auto window = std::make_unique<juce::AlertWindow> (title, effectHelpText (code), juce::MessageBoxIconType::NoIcon, this);
    window->addTextEditor ("param", cell.effect == code && cell.param != 0 ? formatHexByte (cell.param) : juce::String(),
                           "Param (00-FF):");
    window->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    runPromptWindow (std::move (window), [write] (int result, juce::AlertWindow& w)
    {
        if (result == 1)
            write (juce::jlimit (0, 255, parseHexPrompt (w.getTextEditorContents ("param"))));
    });
}

// Asks for a volume with the value picker, or with a hex prompt when there is none or it declines.
// Both write through setBlockVolume, so a selection gets the volume in all its cells.
void PatternEditor::editNoteVolume (core::PatternId pattern, int row, int track)
{
    if (findPatternById (pattern) == nullptr)
        return;

    const auto cell = readDialogCell (song, findPatternById (pattern), cursorLane, row, track);
    const bool hasVolume = cell.volume != core::NoteColumn::noVolume;
    const auto writeVolume = aimedAt (pattern, [row, track] (PatternEditor& grid, core::PatternId aimed, int volume)
    {
        grid.setBlockVolume (aimed, volume, row, track);
    });

    if (requestValuePicker)
    {
        ValuePickerSpec spec;
        spec.setKind (PickerKind::volume);
        spec.title = "Note Volume";
        spec.subtitle = "How loud this note is - its velocity (the Vol column). 0 = silent, 127 = loudest.";
        spec.value = hasVolume ? cell.volume : 127;
        spec.minimum = 0;
        spec.maximum = 127;
        spec.defaultValue = 127;
        spec.anchor = getCellAnchorRect (row, track, true);
        spec.offerClear = true;
        spec.onCommit = [writeVolume] (int value) { writeVolume (juce::jlimit (0, 127, value)); };
        // The no-volume marker is passed on without the clamp used for real volumes;
        // setBlockVolume recognises it and stores it unchanged.
        spec.onClear = [writeVolume] { writeVolume ((int) core::NoteColumn::noVolume); };
        if (requestValuePicker (spec))
            return;
    }

    auto window = std::make_unique<juce::AlertWindow> ("Note Volume", "Hex 00..7F  (blank or '--' clears the volume)",
                                                       juce::MessageBoxIconType::NoIcon, this);
    window->addTextEditor ("vol", hasVolume ? formatHexByte (cell.volume) : juce::String());
    window->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    runPromptWindow (std::move (window), [writeVolume] (int result, juce::AlertWindow& w)
    {
        if (result != 1)
            return;
        const auto text = w.getTextEditorContents ("vol");
        // Blank and "--" are tested before parsing, because they mean no volume at all, which
        // differs from the silent volume 0.
        if (text.isEmpty() || text == "--")
            writeVolume ((int) core::NoteColumn::noVolume);
        else
            writeVolume (juce::jlimit (0, 127, parseHexPrompt (text)));
    });
}

// Builds an effect 14 command from a sub-effect and an amount. The dialog starts at 4 whatever the
// cell holds, because the cell isn't read here.
void PatternEditor::promptEffectAmount (core::PatternId pattern, int subEffect, const juce::String& name, int row, int track)
{
    if (findPatternById (pattern) == nullptr)
        return;

    const auto title = "E" + juce::String::toHexString (subEffect & 15).toUpperCase() + "  " + name;
    // Packs both halves into one byte: sub-effect 10 with amount 4 gives 10 * 16 + 4 = 164, or A4
    // in hex. Masking with 15 keeps either half from spilling into the other.
    const std::function<void (int)> write = aimedAt (pattern, [subEffect, row, track] (PatternEditor& grid, core::PatternId aimed, int amount)
    {
        grid.applyEffect (aimed, 14, (subEffect & 15) * 16 + (amount & 15), row, track);
    });

    if (requestCellValuePicker (PickerKind::amount, title, "Amount: 0 to F.", 4, 0, 15, 4, row, track, write))
        return;

    launchCallOut (std::make_unique<patternpopups::GenericSliderPopup> (title, "Amount (0-F):", 0.0, 15.0, 1.0, 4.0, write),
                   getCellAnchorRect (row, track, true));
}
