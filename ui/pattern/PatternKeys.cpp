// The grid's keyboard: the key map (navigation, notes, key-offs, hexadecimal and effect-letter
// entry, octave, clearing, shortcuts), the writes of single cells and the automatic note-off.
#include "ui/pattern/PatternEditor.h"

#include "ui/pattern/GridCellEdits.h"
#include "ui/pattern/GridKeyMap.h"

#include "edits/PatternCommands.h"
#include "edits/EditDoor.h"
#include "engine/PlaybackState.h"
#include "platform/desktop/KeyState.h"
#include "platform/desktop/ShiftedKeys.h"

namespace
{
// Sub-columns where a value begins, as handleValueEntry lays them out: 0 note, 1 instrument, 3
// volume, 5 effect code, 6 its parameter, 8 second effect code, 9 its parameter. The left and
// right arrows stop at these. The list must stay ascending, because moving left keeps the last
// start below the cursor and moving right takes the first one above it.
constexpr int groupStarts[] = { 0, 1, 3, 5, 6, 8, 9 };

/** Effect letters typed in an effect-code sub-column, for codes above 15. */
int effectCodeForLetter (juce::juce_wchar character)
{
    // The letters a to f are absent because they are hexadecimal digits, which handleValueEntry
    // reads once this lookup has returned -1. Lower-casing makes Shift and Caps Lock irrelevant to
    // the lookup.
    switch (juce::CharacterFunctions::toLowerCase (character))
    {
        case 'g': return 16;
        case 'h': return 17;
        case 'k': return 20;
        case 'p': return 21;
        case 'r': return 22;
        case 't': return 23;
        case 'x': return 24;
        case 'o': return 25;
        case 'l': return 26;
        default:  return -1;
    }
}

int hexDigitValue (juce::juce_wchar character)
{
    // Gives 0 to 15, or -1 for a character that is no hexadecimal digit; handleValueEntry uses the
    // negative result to hand the key on.
    return juce::CharacterFunctions::getHexDigitValue (character);
}

/** The record quantize after Ctrl+Q: 1, 2, 4, 8 and round again. */
int nextRecordQuantize (int lines)
{
    // A value outside the cycle, such as 3 or 16, also goes to 1, so the shortcut finds its way
    // back from whatever was set elsewhere.
    return lines == 1 ? 2 : lines == 2 ? 4 : lines == 4 ? 8 : 1;
}

/** Sets one nibble of a byte. */
std::uint8_t withNibble (std::uint8_t value, int digit, bool high)
{
    // The digit must be 0 to 15, since it is not masked here. With value 0x3A and digit 7, the
    // high nibble gives 0x7A and the low nibble gives 0x37.
    return high ? (std::uint8_t) ((value & 0x0F) | (digit << 4)) : (std::uint8_t) ((value & 0xF0) | digit);
}
} // namespace

//==============================================================================
int semitoneForComputerKey (unsigned int character)
{
    // Two rows of keys laid out like a piano: z to m is the lower octave, q to p runs from 12 up
    // to 28, and the row above each letter row holds the black keys. The comma and q both give 12.
    // Digits such as 4 and 8 are left out where a piano has no black key. The result is relative
    // to the octave, which handleNoteKey adds; -1 means no note key.
    switch (juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) character))
    {
        case 'z': return 0;   case 's': return 1;   case 'x': return 2;   case 'd': return 3;
        case 'c': return 4;   case 'v': return 5;   case 'g': return 6;   case 'b': return 7;
        case 'h': return 8;   case 'n': return 9;   case 'j': return 10;  case 'm': return 11;
        case ',': return 12;
        case 'q': return 12;  case '2': return 13;  case 'w': return 14;  case '3': return 15;
        case 'e': return 16;  case 'r': return 17;  case '5': return 18;  case 't': return 19;
        case '6': return 20;  case 'y': return 21;  case '7': return 22;  case 'u': return 23;
        case 'i': return 24;  case '9': return 25;  case 'o': return 26;  case '0': return 27;
        case 'p': return 28;
        default:  return -1;
    }
}

std::uint8_t velocityToVolume (float velocity)
{
    // Zero velocity becomes "no volume" rather than a stored volume of 0, so the cell shows no
    // volume of its own.
    if (velocity <= 0.0f)
        return core::NoteColumn::noVolume;
    // Rounds to the nearest step: 0.5 gives 63.5 + 0.5 = 64 and 1.0 gives 127. A velocity above
    // 1.0 is held at 127, so the cast to a byte cannot wrap.
    return (std::uint8_t) juce::jlimit (0, 127, (int) std::floor (velocity * 127.0f + 0.5f));
}

//==============================================================================
int PatternEditor::quantizeRecordRow (int playRow) const noexcept
{
    // With quantizing off, or without a pattern, the row comes back as it was given, not even
    // clamped. Callers must check the range themselves, as handleNoteKey and releaseHeldNoteKeys
    // do before they read a cell.
    if (recordQuantize <= 1 || ! hasCurrentPattern())
        return playRow;
    const double q = recordQuantize;
    // With a quantize of 4, row 5 gives 1.25, rounded to 1, so row 4; row 6 gives 1.5, rounded to
    // 2, so row 8.
    const int snapped = recordQuantize * (int) std::round ((double) playRow / q);   // halves away from zero
    // Snapping can go past the end: in 64 rows, row 63 with a quantize of 4 snaps to 64 and is
    // held at 63. The last row is therefore a possible result even when it is no multiple of the
    // quantize.
    return juce::jlimit (0, juce::jmax (0, getCurrentRowCount() - 1), snapped);
}

int PatternEditor::getPageTarget (int direction) const noexcept
{
    // Shared by the plain page keys and by extendSelection, so a page jump and a page-wise
    // selection land on the same row.
    return gridedits::pageTarget (getCurrentRowCount(), cursorRow, song.lpb, pageMode, direction);
}

//============================================================================== Cell writes
gridedits::GridCursor PatternEditor::getCursor() const noexcept
{
    return { cursorRow, cursorTrack, cursorLane, cursorSubColumn };
}

void PatternEditor::setCellAtCursor (const core::NoteColumn& cell, bool flash, const std::string& name)
{
    if (getCurrentPattern() == nullptr)
        return;

    // A write that lands on no stored cell would become an undo step that does nothing.
    const auto write = gridedits::writeAtCursor (song, shownPatternId(), getCursor(), cell, name);
    // An empty result means there is no cell to write, so there is no edit, no notification and no
    // flash. Callers are not told, and those that step the cursor afterwards do so either way.
    if (! write)
        return;

    // The command is built inside the callback, against the song that the edit door hands over,
    // not against the member used for the lookup above.
    door.performBuilt ([&] (core::Song& edited) { return write->makeCommand (edited); });
    notifySongEdited();
    if (flash)
        setFlash (cursorRow, cursorTrack, cursorLane);
    repaint();
}

// Writes to a given row, track and lane instead of the cursor, and leaves the cursor where it is.
// That suits notes placed at the play position.
void PatternEditor::writeCell (core::PatternId aimed, const core::NoteColumn& cell, int row, int track, int lane)
{
    const auto write = gridedits::writeAt (song, aimed, cell, row, track, lane);
    if (! write || ! performEdit ([&] (core::Song& edited) { return write->makeCommand (edited); }))
        return;
    // The flash takes the lane that the write settled on, which need not be the lane that was
    // asked for.
    setFlash (row, track, write->lane);
    repaint();
}

void PatternEditor::writeNoteAtCursor (int instrumentIndex, int note, float velocity)
{
    if (getCurrentPattern() == nullptr)
        return;

    // The cell is written before the cursor steps, because both the cell's contents and its
    // position are taken from the cursor.
    setCellAtCursor (gridedits::noteEntryCell (song, shownPatternId(), getCursor(), instrumentIndex, note, velocityToVolume (velocity)),
                     true, "Edit note");
    advanceByEditStep();
}

//============================================================================== Key map
std::unique_ptr<juce::ComponentTraverser> PatternEditor::createKeyboardFocusTraverser()
{
    // Tab and Shift+Tab move between lanes, so the focus must not travel away on them.
    struct NoTabTraverser final : public juce::ComponentTraverser
    {
        juce::Component* getDefaultComponent (juce::Component*) override  { return nullptr; }
        juce::Component* getNextComponent (juce::Component*) override     { return nullptr; }
        juce::Component* getPreviousComponent (juce::Component*) override { return nullptr; }
        std::vector<juce::Component*> getAllComponents (juce::Component*) override { return {}; }
    };
    return std::make_unique<NoTabTraverser>();
}

void PatternEditor::toggleFollowPlayback()
{
    // Turning follow off remembers whether the view was cinema or classic, so the next toggle can
    // bring the same one back. The mode has to be read before setViewMode switches to the locked
    // view.
    if (followPlayback)
    {
        followRestoreMode = cinemaMode ? viewCinema : viewClassic;
        setViewMode (viewLocked);
    }
    else
    {
        setViewMode (followRestoreMode);
    }
}

bool PatternEditor::keyPressed (const juce::KeyPress& key)
{
    // Returning false hands the key on to whoever is next. The actions behind the table, such as
    // clearAtCursor and handleValueEntry, use the current pattern without a null check, so they
    // depend on this guard.
    if (! hasCurrentPattern() || (keysHeldElsewhere && keysHeldElsewhere()))
        return false;

    // The keypad's digits 1 to 8 belong to the components around the grid. They are refused here,
    // not in the table: a binding can only use a key or hand it on, and handed on their digits
    // would reach the key-off and the note keys.
    const int code = key.getKeyCode();
    for (const int parentKey : { juce::KeyPress::numberPad1, juce::KeyPress::numberPad2, juce::KeyPress::numberPad3, juce::KeyPress::numberPad4,
                                 juce::KeyPress::numberPad5, juce::KeyPress::numberPad6, juce::KeyPress::numberPad7, juce::KeyPress::numberPad8 })
        if (code == parentKey)
            return false;

    // An action that returns false does not end the walk. Typing z in a volume sub-column, for
    // example, is refused by handleValueEntry, and a later row then offers it to handleNoteKey,
    // which sounds the note but writes nothing there. Row order is therefore part of the
    // behaviour.
    for (const auto& binding : keyBindings())
        if (binding.matches (key) && (binding.applies == nullptr || binding.applies (*this)) && binding.act (*this, key))
            return true;
    return false;
}

// The table that keyPressed walks. To add a key, place its row before any broader row that would
// also fit it, and return true from the action only if the key was used; the final row takes typed
// characters with whatever modifiers are held.
const std::vector<gridkeys::Binding>& PatternEditor::keyBindings()
{
    using KP = juce::KeyPress;
    using Grid = PatternEditor;
    using enum gridkeys::Held;

    // The actions longer than a row of the table.
    const auto toggleFollow = [] (Grid& g, const KP&)
    {
        // The mode is switched first, so the callback receives the new view mode.
        g.toggleFollowPlayback();
        if (g.onViewModeChanged)
            g.onViewModeChanged (g.getViewMode());
        return true;
    };
    const auto cancelOrToggleEditing = [] (Grid& g, const KP&)
    {
        // A header press or drag ends first, then the selection; only then does editing switch.
        if (g.headerPressed)
        {
            // All four header fields are reset together; a drag left half cleared would keep a
            // track or a drop slot from the abandoned gesture.
            g.headerPressed = false;
            g.headerDragging = false;
            g.draggedTrack = -1;
            g.dropSlot = -1;
        }
        else if (g.hasSelection())
        {
            g.clearSelectionAnchor();
        }
        else
        {
            g.editMode = ! g.editMode;
        }
        g.repaint();
        return true;
    };
    const auto extend = [] (Grid& g, const KP& k) { g.extendSelection (k); return true; };
    const auto rowUpOrDown = [] (Grid& g, const KP& k)
    {
        g.clearSelectionAnchor();
        g.cursorRow = gridedits::rowAfterArrow (g.getCurrentRowCount(), g.cursorRow, k.getKeyCode() == KP::upKey ? -1 : 1);
        // The lane is brought back into the lanes the track shows, since the instrument lookup
        // that follows works from the cursor.
        g.cursorLane = juce::jlimit (0, g.getVisibleLaneCount (g.cursorTrack) - 1, g.cursorLane);
        g.selectInstrumentUnderCursor();
        g.scrollToCursor();
        g.repaint();
        return true;
    };
    const auto laneByTab = [] (Grid& g, const KP& k)
    {
        g.clearSelectionAnchor();
        g.moveCursorByTab (k.getModifiers().isShiftDown() ? -1 : 1);
        g.ensureTrackVisible (g.cursorTrack);
        // Outside playback and cinema mode the row is scrolled into view as well; otherwise only
        // the track is, and the vertical position is left alone.
        if (! g.isPlaying() && ! g.cinemaMode)
            g.ensureRowVisible (g.cursorRow);
        g.repaint();
        return true;
    };
    const auto pageJump = [] (Grid& g, const KP& k)
    {
        g.clearSelectionAnchor();
        const int target = g.getPageTarget (k.getKeyCode() == KP::pageUpKey ? -1 : 1);
        g.cursorRow = target;
        g.selectInstrumentUnderCursor();
        g.scrollToCursor();
        g.flashRow = target;
        g.flashAlpha = 1.0f;
        // The landing row is lit as a whole, not as one cell, and the sub-column bounds are reset
        // so that none from an earlier flash stay in force.
        g.flashWholeRow = true;
        g.flashFirstSubColumn = -1;
        g.flashLastSubColumn = -1;
        g.wakeTick();
        g.repaint();
        return true;
    };
    const auto firstOrLastRow = [] (Grid& g, const KP& k)
    {
        g.clearSelectionAnchor();
        g.cursorRow = k.getKeyCode() == KP::homeKey ? 0 : juce::jmax (0, g.getCurrentRowCount() - 1);
        // Home and End also return to the note sub-column but keep track and lane. With Shift
        // held, extendSelection handles these keys and leaves the sub-column alone.
        g.cursorSubColumn = 0;
        g.scrollToCursor();
        g.repaint();
        return true;
    };
    const auto acrossColumns = [] (Grid& g, const KP& k)
    {
        g.clearSelectionAnchor();
        g.moveCursorHorizontally (k.getKeyCode() == KP::leftKey ? -1 : 1);
        g.scrollToCursor();
        g.repaint();
        return true;
    };
    const auto clearInScope = [] (Grid& g, const KP&)
    {
        if (g.editMode)
        {
            // Read before the clearing, so that the step below depends on the state in which the
            // key was pressed. Only a clear without a selection moves the cursor on, ready for the
            // next row.
            const bool hadSelection = g.hasSelection();
            g.clearSelection (g.getCursorScopeGroup());
            if (! hadSelection)
                g.advanceByEditStep();
        }
        // The key counts as used even when editing is off, so it does not travel on to other
        // components.
        return true;
    };
    const auto clear = [] (Grid& g, const KP&)
    {
        if (g.editMode)
            g.clearAtCursor();
        return true;
    };
    const auto keyOff = [] (Grid& g, const KP&)
    {
        if (g.editMode)
        {
            core::NoteColumn cell;
            // Starting from the stored cell keeps its effects, since only note, instrument and
            // volume are replaced below. When the cursor is outside the stored rows, tracks or
            // columns, the cell stays empty.
            if (const auto* pattern = g.getCurrentPattern(); g.cursorRow < pattern->getNumRows() && g.song.isValidTrack (g.cursorTrack)
                                                             && g.getCursorColumn() < (int) pattern->rows[(size_t) g.cursorRow].size())
                cell = g.getCellAt (*pattern, g.cursorRow, g.cursorTrack, g.cursorLane);
            cell.note = core::NoteColumn::keyOff;
            cell.instrument = 0;
            cell.volume = core::NoteColumn::noVolume;
            g.setCellAtCursor (cell, true, {});
            g.advanceByEditStep();
        }
        return true;
    };
    const auto noteKey = [] (Grid& g, const KP& k)
    {
        const auto mods = k.getModifiers();
        return g.handleNoteKey (k, k.getTextCharacter(), mods.isShiftDown(), mods.isAltDown());
    };
    const auto playWired = [] (const Grid& g) { return g.onTogglePlay != nullptr; };   // else the host owns Space in the plug-in
    const auto hasTracks = [] (const Grid& g) { return ! g.song.tracks.empty(); };
    // Sub-columns 1 to 10 are the ones that handleValueEntry has a case for; 0 belongs to the note
    // keys, the octave keys and the key-off.
    const auto onValueDigits = [] (const Grid& g) { return g.editMode && g.cursorSubColumn >= 1 && g.cursorSubColumn <= 10; };
    const auto onNoteColumn = [] (const Grid& g) { return g.cursorSubColumn == 0; };

    // Walked top to bottom: the first row whose key, modifiers and condition fit and whose action
    // uses the key decides. "any" modifiers may be held or not.
    static const std::vector<gridkeys::Binding> bindings {
        //  key            character  shift ctrl alt     when           action
        { 'F',             0,       { no,  yes, no  }, nullptr,       toggleFollow },
        { KP::escapeKey,   0,       { no,  no,  no  }, nullptr,       cancelOrToggleEditing },
        { KP::insertKey,   0,       { no,  no,  no  }, nullptr,       [] (Grid& g, const KP&) { g.insertRow(); return true; } },
        { KP::deleteKey,   0,       { yes, any, any }, nullptr,       [] (Grid& g, const KP&) { g.deleteRow(); return true; } },

        // Shift without Ctrl grows the selection from the cursor.
        { KP::pageUpKey,   0,       { yes, no,  any }, nullptr,       extend },
        { KP::pageDownKey, 0,       { yes, no,  any }, nullptr,       extend },
        { KP::homeKey,     0,       { yes, no,  any }, nullptr,       extend },
        { KP::endKey,      0,       { yes, no,  any }, nullptr,       extend },
        { KP::upKey,       0,       { yes, no,  any }, nullptr,       extend },
        { KP::downKey,     0,       { yes, no,  any }, nullptr,       extend },
        { KP::leftKey,     0,       { yes, no,  any }, nullptr,       extend },
        { KP::rightKey,    0,       { yes, no,  any }, nullptr,       extend },

        // Moving the cursor.
        { KP::upKey,       0,       { no,  no,  no  }, nullptr,       rowUpOrDown },
        { KP::downKey,     0,       { no,  no,  no  }, nullptr,       rowUpOrDown },
        { KP::tabKey,      0,       { any, no,  no  }, nullptr,       laneByTab },
        { KP::spaceKey,    0,       { no,  no,  no  }, playWired,     [] (Grid& g, const KP&) { g.onTogglePlay(); return true; } },
        { KP::spaceKey,    0,       { yes, any, any }, nullptr,       [] (Grid& g, const KP&) { if (g.onTogglePlayFromCursor) g.onTogglePlayFromCursor(); return true; } },
        { KP::pageUpKey,   0,       { no,  no,  no  }, nullptr,       pageJump },
        { KP::pageDownKey, 0,       { no,  no,  no  }, nullptr,       pageJump },
        { KP::homeKey,     0,       { no,  no,  no  }, nullptr,       firstOrLastRow },
        { KP::endKey,      0,       { no,  no,  no  }, nullptr,       firstOrLastRow },
        { KP::leftKey,     0,       { no,  no,  no  }, hasTracks,     acrossColumns },
        { KP::rightKey,    0,       { no,  no,  no  }, hasTracks,     acrossColumns },

        // Ctrl shortcuts.
        { KP::upKey,       0,       { yes, yes, any }, nullptr,       [] (Grid& g, const KP&) { g.transposeSelection (1); return true; } },
        { KP::downKey,     0,       { yes, yes, any }, nullptr,       [] (Grid& g, const KP&) { g.transposeSelection (-1); return true; } },
        { KP::pageUpKey,   0,       { yes, yes, any }, nullptr,       [] (Grid& g, const KP&) { g.transposeSelection (12); return true; } },
        { KP::pageDownKey, 0,       { yes, yes, any }, nullptr,       [] (Grid& g, const KP&) { g.transposeSelection (-12); return true; } },
        { KP::rightKey,    0,       { yes, yes, any }, nullptr,       [] (Grid& g, const KP&) { g.addLane (g.cursorTrack); return true; } },
        { KP::leftKey,     0,       { yes, yes, any }, nullptr,       [] (Grid& g, const KP&) { g.removeLane (g.cursorTrack); return true; } },
        { 'A',             0,       { any, yes, any }, nullptr,       [] (Grid& g, const KP&) { g.selectAll(); return true; } },
        { 'B',             0,       { no,  yes, any }, nullptr,       [] (Grid& g, const KP&) { g.toggleBookmarkAtCursor(); return true; } },
        { 'B',             0,       { yes, yes, any }, nullptr,       [] (Grid& g, const KP&) { g.jumpToNextBookmark(); return true; } },
        { 'C',             0,       { no,  yes, any }, nullptr,       [] (Grid& g, const KP&) { g.copySelection(); return true; } },
        { 'C',             0,       { yes, yes, any }, nullptr,       [] (Grid& g, const KP&) { g.copySelectionWithScope (g.getCursorScopeGroup()); return true; } },
        { 'G',             0,       { any, yes, any }, nullptr,       [] (Grid& g, const KP&) { g.showGoToLineDialog(); return true; } },
        { 'I',             0,       { any, yes, any }, nullptr,       [] (Grid& g, const KP&) { g.interpolateSelection(); return true; } },
        { 'V',             0,       { no,  yes, any }, nullptr,       [] (Grid& g, const KP&) { g.pasteAtCursor(); return true; } },
        { 'V',             0,       { yes, yes, any }, nullptr,       [] (Grid& g, const KP&) { g.pasteAlignedToScope(); return true; } },
        { 'X',             0,       { any, yes, any }, nullptr,       [] (Grid& g, const KP&) { g.cutSelection(); return true; } },
        { 'Q',             0,       { any, yes, any }, nullptr,       [] (Grid& g, const KP&) { g.setRecordQuantize (nextRecordQuantize (g.recordQuantize)); return true; } },
        { 'Z',             0,       { no,  yes, any }, nullptr,       [] (Grid& g, const KP&) { g.undo(); return true; } },
        { 'Z',             0,       { yes, yes, any }, nullptr,       [] (Grid& g, const KP&) { g.redo(); return true; } },
        { 'Y',             0,       { any, yes, any }, nullptr,       [] (Grid& g, const KP&) { g.redo(); return true; } },

        // Alt works on the cursor's group (note, volume or effects).
        { 'X',             0,       { no,  no,  yes }, nullptr,       [] (Grid& g, const KP&) { g.cutSelectionWithScope (g.getCursorScopeGroup()); return true; } },
        { KP::deleteKey,   0,       { no,  no,  yes }, nullptr,       clearInScope },
        { KP::backspaceKey, 0,      { no,  no,  yes }, nullptr,       clearInScope },
        { KP::deleteKey,   0,       { no,  no,  no  }, nullptr,       clear },
        { KP::backspaceKey, 0,      { no,  no,  no  }, nullptr,       clear },

        // Typed characters: hexadecimal digits and effect letters (a lookup by sub-column), the
        // octave, the key-off, and last the note keys (a lookup by character).
        { 0,               0,       { no,  no,  no  }, onValueDigits, [] (Grid& g, const KP& k) { return g.handleValueEntry (k.getTextCharacter()); } },
        { 0,               '+',     { no,  no,  no  }, onNoteColumn,  [] (Grid& g, const KP&) { g.octave = juce::jmin (9, g.octave + 1); return true; } },
        { 0,               '=',     { no,  no,  no  }, onNoteColumn,  [] (Grid& g, const KP&) { g.octave = juce::jmin (9, g.octave + 1); return true; } },
        { 0,               '-',     { no,  no,  no  }, onNoteColumn,  [] (Grid& g, const KP&) { g.octave = juce::jmax (0, g.octave - 1); return true; } },
        { 0,               '1',     { any, any, no  }, onNoteColumn,  keyOff },
        { 0,               0,       { any, any, any }, nullptr,       noteKey },
    };
    // The table is static, so it is built once and shared by every grid. That works because the
    // actions capture nothing and receive their grid as an argument; an action capturing this
    // would tie the table to the first grid.
    return bindings;
}

void PatternEditor::extendSelection (const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    const int rows = getCurrentRowCount();
    const int tracks = (int) song.tracks.size();

    if (! hasSelection())
    {
        // The anchor is set before the cursor moves, and only when there is none yet. Shift+Down
        // from row 10 anchors at 10 and moves to 11, selecting both rows; the next press moves to
        // 12 and keeps the anchor.
        selectionAnchorRow = cursorRow;
        selectionAnchorColumn = getCursorColumn();
    }

    if (code == juce::KeyPress::pageUpKey)         cursorRow = getPageTarget (-1);
    else if (code == juce::KeyPress::pageDownKey)  cursorRow = getPageTarget (1);
    else if (code == juce::KeyPress::homeKey)      cursorRow = 0;
    else if (code == juce::KeyPress::endKey)       cursorRow = juce::jmax (0, rows - 1);
    else if (code == juce::KeyPress::upKey)        cursorRow = juce::jlimit (0, juce::jmax (0, rows - 1), cursorRow - 1);
    else if (code == juce::KeyPress::downKey)      cursorRow = juce::jlimit (0, juce::jmax (0, rows - 1), cursorRow + 1);
    else
    {
        // Left and Right are the only keys left at this point, as the table binds just eight keys
        // to this method. The selection widens by whole tracks and stops at the first and last
        // one, whereas Tab wraps round.
        const int step = code == juce::KeyPress::leftKey ? -1 : 1;
        cursorTrack = juce::jlimit (0, juce::jmax (0, tracks - 1), cursorTrack + step);
        keepCursorInShownColumns();
    }

    selectInstrumentUnderCursor();
    scrollToCursor();
    repaint();
}

void PatternEditor::moveCursorByTab (int direction)
{
    const int tracks = (int) song.tracks.size();
    if (tracks <= 0)
        return;

    // The stored track may lie past the last one, and the lane count below needs a track that
    // exists.
    cursorTrack = juce::jlimit (0, tracks - 1, cursorTrack);
    const int lanes = getVisibleLaneCount (cursorTrack);
    if (direction > 0)
    {
        if (cursorLane < lanes - 1)
        {
            ++cursorLane;
        }
        else
        {
            // After the last lane comes the first lane of the next track, and after the last track
            // the first one again.
            cursorTrack = cursorTrack >= tracks - 1 ? 0 : cursorTrack + 1;
            cursorLane = 0;
        }
    }
    else if (cursorLane > 0)
    {
        // The lane may exceed what the track now shows. With 3 lanes, lane 2 goes to 1, while a
        // stale lane 5 goes to 2, the last one visible.
        cursorLane = juce::jmin (cursorLane, lanes) - 1;
    }
    else
    {
        cursorTrack = cursorTrack <= 0 ? tracks - 1 : cursorTrack - 1;
        // Going back enters a track at its last lane, which makes Shift+Tab the reverse of Tab
        // across a track border. The lane count must be read after the track has changed.
        cursorLane = getVisibleLaneCount (cursorTrack) - 1;
    }

    // The sub-column stays where it was unless the track it lands on does not show it.
    keepCursorInShownColumns();
}

void PatternEditor::moveCursorHorizontally (int direction)
{
    const int tracks = (int) song.tracks.size();
    // Needs at least one track, or the upper limit would be -1; the table's hasTracks condition
    // sees to that for the arrow keys.
    cursorTrack = juce::jlimit (0, tracks - 1, cursorTrack);
    const int subColumns = getSubColumnCount (cursorTrack);
    // A track with 5 sub-columns ends with the volume, which starts at 3; otherwise the last group
    // is the second effect's parameter, at 9.
    const auto lastGroupStart = [this] (int track) { return getSubColumnCount (track) == 5 ? 3 : 9; };

    if (direction < 0)
    {
        // A sub-column that this track does not show is pulled in first: 9 on a track with 5
        // sub-columns becomes 4, and the search below then finds 3.
        cursorSubColumn = juce::jlimit (0, subColumns - 1, cursorSubColumn);
        if (cursorSubColumn > 0)
        {
            int previous = 0;
            // Finds the nearest start to the left. From 4 it goes to 3, the start of the same
            // value; from 3 it goes to 1.
            for (const int start : groupStarts)
                if (start < cursorSubColumn)
                    previous = start;
            cursorSubColumn = previous;
            return;
        }

        if (cursorLane > 0)
        {
            cursorLane = juce::jmin (cursorLane, getVisibleLaneCount (cursorTrack)) - 1;
        }
        else
        {
            cursorTrack = cursorTrack <= 0 ? tracks - 1 : cursorTrack - 1;
            cursorLane = getVisibleLaneCount (cursorTrack) - 1;
        }
        // Set after the track is known, since the last group depends on the track that was
        // entered.
        cursorSubColumn = lastGroupStart (cursorTrack);
        return;
    }

    for (const int start : groupStarts)
    {
        // The second test skips groups that the track does not show. From 3 on a track with 5
        // sub-columns, the start at 5 is refused and the cursor moves on to the next lane; on a
        // wider track it goes to 5.
        if (start > cursorSubColumn && start < subColumns)
        {
            cursorSubColumn = start;
            return;
        }
    }

    cursorSubColumn = 0;
    if (cursorLane < getVisibleLaneCount (cursorTrack) - 1)
    {
        ++cursorLane;
    }
    else
    {
        cursorTrack = cursorTrack >= tracks - 1 ? 0 : cursorTrack + 1;
        cursorLane = 0;
    }
}

void PatternEditor::clearAtCursor()
{
    if (! hasSelection())
    {
        // Without a selection the whole cell is emptied, effects included, and the cursor steps
        // on. Clearing a selection, below, leaves the cursor where it is.
        setCellAtCursor (core::NoteColumn(), true, "Clear");
        advanceByEditStep();
        return;
    }

    // The block is clipped to the stored rows and the song's columns; what is left may be nothing.
    const auto* pattern = getCurrentPattern();
    // The anchor may lie on either side of the cursor, so the bounds are sorted: anchor row 12 and
    // cursor row 8 give rows 8 to 12.
    const int firstRow = juce::jmax (0, juce::jmin (selectionAnchorRow, cursorRow));
    const int lastRow = juce::jmin (pattern->getNumRows() - 1, juce::jmax (selectionAnchorRow, cursorRow));
    const int firstColumn = juce::jmax (0, juce::jmin (selectionAnchorColumn, getCursorColumn()));
    const int lastColumn = juce::jmin (song.getTotalNoteColumns() - 1, juce::jmax (selectionAnchorColumn, getCursorColumn()));

    if (firstRow <= lastRow && firstColumn <= lastColumn)
    {
        // Both ends are included, hence the added 1: rows 8 to 12 make a block of 5 rows.
        commands::CellBlock block ((size_t) (lastRow - firstRow + 1),
                                   core::PatternRow ((size_t) (lastColumn - firstColumn + 1), core::NoteColumn()));
        door.performBuilt ([&] (core::Song& edited)
        {
            // The block is moved into the command, so this builder is good for a single call; a
            // second call would find the block already emptied.
            return std::make_unique<commands::RangeEditCommand> (edited, patternIndex, firstRow, firstColumn,
                                                                 lastRow, lastColumn, std::move (block), "Clear");
        });
        notifySongEdited();
    }
    // The selection ends even when clipping left nothing to clear.
    clearSelectionAnchor();
    repaint();
}

bool PatternEditor::handleValueEntry (juce::juce_wchar character)
{
    const auto* pattern = getCurrentPattern();
    const int sub = cursorSubColumn;

    core::NoteColumn cell;
    // Typing changes one part of the cell, so the stored cell is the starting point and its other
    // parts survive. Outside the stored rows or columns the cell starts empty, and setCellAtCursor
    // decides whether there is anywhere to write it.
    if (cursorRow >= 0 && cursorRow < pattern->getNumRows() && song.isValidTrack (cursorTrack)
        && getCursorColumn() < (int) pattern->rows[(size_t) cursorRow].size())
        cell = getCellAt (*pattern, cursorRow, cursorTrack, cursorLane);

    if (sub == 5 || sub == 8)
    {
        if (const int code = effectCodeForLetter (character); code >= 0)
        {
            (sub == 5 ? cell.effect : cell.effect2) = (std::uint8_t) code;
            setCellAtCursor (cell, true, {});
            // A letter is a complete effect code, so the cursor goes straight to the first digit
            // of its parameter, from 5 to 6 or from 8 to 9.
            cursorSubColumn = sub + 1;
            repaint();
            return true;
        }
    }

    const int digit = hexDigitValue (character);
    if (digit < 0)
        return false;

    int nextSub = sub;
    bool advance = false;
    switch (sub)
    {
        // The first digit fills the high nibble and moves on to the second. The second returns
        // here one edit step further, so a run of instruments can be typed without arrow keys: 1
        // then A on an instrument of 0 gives 0x10, then 0x1A.
        case 1: cell.instrument = withNibble (cell.instrument, digit, true); nextSub = 2; break;
        case 2: cell.instrument = withNibble (cell.instrument, digit, false); nextSub = 1; advance = true; break;
        case 3:
        case 4:
        {
            // The "no volume" marker is no number to edit, so typing starts from 0 instead of
            // keeping half of the marker: 4 gives 0x40, and 5 after it gives 0x45.
            const auto stored = cell.volume == core::NoteColumn::noVolume ? (std::uint8_t) 0 : cell.volume;
            // Volumes stop at 127, so F as the first digit gives 0xF0, which is held at 0x7F. The
            // limit is applied as an int, before the value is cast back to a byte.
            cell.volume = (std::uint8_t) juce::jmin (127, (int) withNibble (stored, digit, sub == 3));
            nextSub = sub == 3 ? 4 : 3;
            advance = sub == 4;
            break;
        }
        // A single digit is the whole code here, 0 to 15, and replaces the old code rather than
        // one nibble of it. Higher codes come from the letters above.
        case 5: cell.effect = (std::uint8_t) digit; nextSub = 6; break;
        case 6: cell.param = withNibble (cell.param, digit, true); nextSub = 7; break;
        case 7: cell.param = withNibble (cell.param, digit, false); nextSub = 5; advance = true; break;
        case 8: cell.effect2 = (std::uint8_t) digit; nextSub = 9; break;
        case 9: cell.param2 = withNibble (cell.param2, digit, true); nextSub = 10; break;
        case 10: cell.param2 = withNibble (cell.param2, digit, false); nextSub = 8; advance = true; break;
        default: return false;
    }

    // The write aims at the cursor, so it comes before the edit step and before the new sub-column
    // is set.
    setCellAtCursor (cell, true, {});
    if (advance)
        advanceByEditStep();
    cursorSubColumn = nextSub;
    repaint();
    return true;
}

bool PatternEditor::handleNoteKey (const juce::KeyPress& key, juce::juce_wchar character, bool shift, bool alt)
{
    // With Shift held the typed character is the shifted one, so it is turned back into the plain
    // key before the lookup.
    if (shift)
        character = (juce::juce_wchar) platform::unshiftedNoteKey ((unsigned int) character);
    const int semitone = semitoneForComputerKey ((unsigned int) character);
    if (semitone < 0 || alt)
        return false;

    // With octave 4, q gives 12 + 48 = 60. Notes end at 119, so at octave 9 the key m still gives
    // 119 while q would give 120 and is refused.
    const int note = semitone + 12 * octave;
    if (note > 119)
        return false;

    const int keyCode = key.getKeyCode();
    // Sounding the note does not depend on edit mode or on the sub-column, so notes can be tried
    // out without writing.
    if (onAuditionNote)
        onAuditionNote (keyCode, note);

    if (shift && editMode && ! isPlaying() && cursorSubColumn == 0)
        return addToPendingChord (keyCode, note);

    if (heldNoteKeys.count (keyCode) != 0)
        return true;   // a key repeat writes nothing

    if (! editMode || cursorSubColumn != 0)
    {
        // Nothing is written, but the key is still remembered, so its repeats end at the check
        // above until releaseHeldNoteKeys drops the entry.
        heldNoteKeys[keyCode] = { (std::uint8_t) note, cursorTrack, patternIndex, 0 };
        return true;
    }

    // Track and lane are stored before anything is written or the cursor steps, so that the
    // key-off on release goes to the note's own lane.
    heldNoteKeys[keyCode] = { (std::uint8_t) note, cursorTrack, patternIndex, cursorLane };

    const auto* pattern = getCurrentPattern();
    const auto noteCellFrom = [&] (int row)
    {
        core::NoteColumn cell;
        // The effects already in the cell are kept; note, instrument and volume are replaced. The
        // row is passed in because it is the play row during playback and the cursor row
        // otherwise.
        if (row >= 0 && row < pattern->getNumRows() && song.isValidTrack (cursorTrack)
            && getCursorColumn() < (int) pattern->rows[(size_t) row].size())
            cell = getCellAt (*pattern, row, cursorTrack, cursorLane);
        cell.note = (std::uint8_t) note;
        cell.instrument = (std::uint8_t) juce::jlimit (0, 255, getCurrentInstrument());
        cell.volume = core::NoteColumn::noVolume;
        return cell;
    };

    if (isPlaying())
    {
        // During playback the note goes to the quantized play row, and the cursor takes no edit
        // step.
        const int row = quantizeRecordRow (transport.row.load (std::memory_order_relaxed));
        writeCell (noteCellFrom (row), row, cursorTrack, cursorLane);
    }
    else
    {
        setCellAtCursor (noteCellFrom (cursorRow), true, {});
        advanceByEditStep();
    }
    return true;
}

//============================================================================== Automatic note-off
void PatternEditor::releaseHeldNoteKeys()
{
    if (heldNoteKeys.empty())
        return;

    auto& keys = platform::getKeyState();
    const bool modifierDown = keys.getModifiers().any();

    for (auto it = heldNoteKeys.begin(); it != heldNoteKeys.end();)
    {
        // A key stays held only while it is down and no modifier is. Any modifier makes the loop
        // treat the remembered keys as released, whatever their own state.
        if (! modifierDown && keys.isKeyDown (it->first))
        {
            ++it;
            continue;
        }

        // Copied before the erase, which destroys the entry; erase returns the next one, so the
        // loop must not advance the iterator again.
        const auto held = it->second;
        it = heldNoteKeys.erase (it);

        // The entry is already gone here. A release that writes nothing therefore still frees the
        // key for its next press.
        if (! autoNoteOff || ! editMode || cursorSubColumn != 0)
            continue;

        const bool playing = isPlaying();
        // With an edit step of 0 the cursor does not step off the row of the note just entered, so
        // there is no following row to end it on.
        if (! playing && editStep == 0)
            continue;

        const int row = playing ? quantizeRecordRow (transport.row.load (std::memory_order_relaxed)) : cursorRow;
        const auto* pattern = getCurrentPattern();
        if (pattern == nullptr || row < 0 || row >= pattern->getNumRows() || ! song.isValidTrack (held.track))
            continue;

        // Uses the track and lane of the note, not those of the cursor, which may have moved
        // meanwhile. The lane is limited to those now visible, in case the track shows fewer than
        // when the key went down.
        const int column = song.getFirstColumnOfTrack (held.track) + juce::jlimit (0, getVisibleLaneCount (held.track) - 1, held.lane);
        if (column >= (int) pattern->rows[(size_t) row].size())
            continue;

        // The key-off goes where the next note would: it never replaces a note and keeps the effects.
        const auto& target = pattern->getCell (row, column);
        // Values up to 119 are notes and are left alone; what lies above, such as an existing
        // key-off, may be replaced.
        if (target.note <= 119)
            continue;
        auto cell = target;
        cell.note = core::NoteColumn::keyOff;
        cell.instrument = 0;
        cell.volume = core::NoteColumn::noVolume;
        // A cell that already holds exactly this key-off is left as it is, which avoids an edit
        // that changes nothing.
        if (cell != target)
            writeCell (cell, row, held.track, held.lane);
    }
}
