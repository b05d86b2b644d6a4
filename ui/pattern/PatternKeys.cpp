// The grid's keyboard: the key map (navigation, notes, key-offs, hexadecimal and effect-letter
// entry, octave, clearing, shortcuts), the writes of single cells and the automatic note-off.
#include "ui/pattern/PatternEditor.h"

#include "ui/pattern/GridCellEdits.h"

#include "edits/PatternCommands.h"
#include "edits/EditDoor.h"
#include "engine/PlaybackState.h"
#include "platform/desktop/KeyState.h"
#include "platform/desktop/ShiftedKeys.h"

namespace
{
constexpr int groupStarts[] = { 0, 1, 3, 5, 6, 8, 9 };

/** Effect letters typed in an effect-code sub-column, for codes above 15. */
int effectCodeForLetter (juce::juce_wchar character)
{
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
    return juce::CharacterFunctions::getHexDigitValue (character);
}

bool isCtrlLetter (const juce::KeyPress& key, char letter)
{
    return juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) key.getKeyCode()) == (juce::juce_wchar) letter;
}

/** Sets one nibble of a byte. */
std::uint8_t withNibble (std::uint8_t value, int digit, bool high)
{
    return high ? (std::uint8_t) ((value & 0x0F) | (digit << 4)) : (std::uint8_t) ((value & 0xF0) | digit);
}
} // namespace

//==============================================================================
int semitoneForComputerKey (unsigned int character)
{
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
    if (velocity <= 0.0f)
        return core::NoteColumn::noVolume;
    return (std::uint8_t) juce::jlimit (0, 127, (int) std::floor (velocity * 127.0f + 0.5f));
}

//==============================================================================
int PatternEditor::quantizeRecordRow (int playRow) const noexcept
{
    if (recordQuantize <= 1 || ! hasCurrentPattern())
        return playRow;
    const double q = recordQuantize;
    const int snapped = recordQuantize * (int) std::round ((double) playRow / q);   // halves away from zero
    return juce::jlimit (0, juce::jmax (0, getCurrentRowCount() - 1), snapped);
}

int PatternEditor::getPageTarget (int direction) const noexcept
{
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
    if (! write)
        return;

    door.performBuilt ([&] (core::Song& edited) { return write->makeCommand (edited); });
    notifySongEdited();
    if (flash)
        setFlash (cursorRow, cursorTrack, cursorLane);
    repaint();
}

void PatternEditor::writeCell (core::PatternId aimed, const core::NoteColumn& cell, int row, int track, int lane)
{
    const auto write = gridedits::writeAt (song, aimed, cell, row, track, lane);
    if (! write || ! performEdit ([&] (core::Song& edited) { return write->makeCommand (edited); }))
        return;
    setFlash (row, track, write->lane);
    repaint();
}

void PatternEditor::writeNoteAtCursor (int instrumentIndex, int note, float velocity)
{
    if (getCurrentPattern() == nullptr)
        return;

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
    if (! hasCurrentPattern() || (keysHeldElsewhere && keysHeldElsewhere()))
        return false;

    const int code = key.getKeyCode();
    if (code == juce::KeyPress::numberPad1 || code == juce::KeyPress::numberPad2 || code == juce::KeyPress::numberPad3
        || code == juce::KeyPress::numberPad4 || code == juce::KeyPress::numberPad5 || code == juce::KeyPress::numberPad6
        || code == juce::KeyPress::numberPad7 || code == juce::KeyPress::numberPad8)
        return false;

    const auto mods = key.getModifiers();
    const bool shift = mods.isShiftDown();
    const bool ctrl = mods.isCtrlDown() || mods.isCommandDown();
    const bool alt = mods.isAltDown();
    const bool plain = ! shift && ! ctrl && ! alt;

    if (ctrl && ! shift && ! alt && isCtrlLetter (key, 'F'))
    {
        toggleFollowPlayback();
        if (onViewModeChanged)
            onViewModeChanged (getViewMode());
        return true;
    }

    if (plain && code == juce::KeyPress::escapeKey)
    {
        if (headerPressed)
        {
            headerPressed = false;
            headerDragging = false;
            draggedTrack = -1;
            dropSlot = -1;
        }
        else if (hasSelection())
        {
            clearSelectionAnchor();
        }
        else
        {
            editMode = ! editMode;
        }
        repaint();
        return true;
    }

    if (plain && code == juce::KeyPress::insertKey)
    {
        insertRow();
        return true;
    }
    if (shift && code == juce::KeyPress::deleteKey)
    {
        deleteRow();
        return true;
    }

    if (handleNavigationKeys (key, shift, ctrl, alt))
        return true;

    if (ctrl && handleCtrlKeys (key, shift))
        return true;

    const bool deleteKey = code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey;
    if (alt && ! shift && ! ctrl)
    {
        if (isCtrlLetter (key, 'X'))
        {
            cutSelectionWithScope (getCursorScopeGroup());
            return true;
        }
        if (deleteKey)
        {
            if (editMode)
            {
                const bool hadSelection = hasSelection();
                clearSelection (getCursorScopeGroup());
                if (! hadSelection)
                    advanceByEditStep();
            }
            return true;
        }
    }
    if (plain && deleteKey)
    {
        if (editMode)
            clearAtCursor();
        return true;
    }

    const auto character = key.getTextCharacter();
    if (editMode && plain && cursorSubColumn >= 1 && cursorSubColumn <= 10 && handleValueEntry (character))
        return true;

    if (cursorSubColumn == 0)
    {
        if (plain && (character == '+' || character == '='))
        {
            octave = juce::jmin (9, octave + 1);
            return true;
        }
        if (plain && character == '-')
        {
            octave = juce::jmax (0, octave - 1);
            return true;
        }
        if (character == '1' && ! alt)
        {
            if (editMode)
            {
                core::NoteColumn cell;
                if (const auto* pattern = getCurrentPattern(); cursorRow < pattern->getNumRows() && song.isValidTrack (cursorTrack)
                                                               && getCursorColumn() < (int) pattern->rows[(size_t) cursorRow].size())
                    cell = getCellAt (*pattern, cursorRow, cursorTrack, cursorLane);
                cell.note = core::NoteColumn::keyOff;
                cell.instrument = 0;
                cell.volume = core::NoteColumn::noVolume;
                setCellAtCursor (cell, true, {});
                advanceByEditStep();
            }
            return true;
        }
    }

    return handleNoteKey (key, character, shift, alt);
}

bool PatternEditor::handleNavigationKeys (const juce::KeyPress& key, bool shift, bool ctrl, bool alt)
{
    const int code = key.getKeyCode();
    const bool plain = ! shift && ! ctrl && ! alt;
    const int rows = getCurrentRowCount();
    const int tracks = (int) song.tracks.size();

    const bool pageKey = code == juce::KeyPress::pageUpKey || code == juce::KeyPress::pageDownKey;
    const bool homeEnd = code == juce::KeyPress::homeKey || code == juce::KeyPress::endKey;
    const bool upDown = code == juce::KeyPress::upKey || code == juce::KeyPress::downKey;
    const bool leftRight = code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey;

    if (shift && ! ctrl && (pageKey || homeEnd || upDown || leftRight))
    {
        extendSelection (key);
        return true;
    }

    if (plain && upDown)
    {
        clearSelectionAnchor();
        cursorRow = gridedits::rowAfterArrow (rows, cursorRow, code == juce::KeyPress::upKey ? -1 : 1);
        cursorLane = juce::jlimit (0, getVisibleLaneCount (cursorTrack) - 1, cursorLane);
        selectInstrumentUnderCursor();
        scrollToCursor();
        repaint();
        return true;
    }

    if (code == juce::KeyPress::tabKey && ! ctrl && ! alt)
    {
        clearSelectionAnchor();
        moveCursorByTab (shift ? -1 : 1);
        ensureTrackVisible (cursorTrack);
        if (! isPlaying() && ! cinemaMode)
            ensureRowVisible (cursorRow);
        repaint();
        return true;
    }

    if (code == juce::KeyPress::spaceKey)
    {
        if (plain)
        {
            if (! onTogglePlay)
                return false;   // the host owns Space in the plug-in
            onTogglePlay();
            return true;
        }
        if (shift)
        {
            if (onTogglePlayFromCursor)
                onTogglePlayFromCursor();
            return true;
        }
        return false;
    }

    if (! plain)
        return false;

    if (pageKey)
    {
        clearSelectionAnchor();
        const int target = getPageTarget (code == juce::KeyPress::pageUpKey ? -1 : 1);
        cursorRow = target;
        selectInstrumentUnderCursor();
        scrollToCursor();
        flashRow = target;
        flashAlpha = 1.0f;
        flashWholeRow = true;
        flashFirstSubColumn = -1;
        flashLastSubColumn = -1;
        wakeTick();
        repaint();
        return true;
    }

    if (homeEnd)
    {
        clearSelectionAnchor();
        cursorRow = code == juce::KeyPress::homeKey ? 0 : juce::jmax (0, rows - 1);
        cursorSubColumn = 0;
        scrollToCursor();
        repaint();
        return true;
    }

    if (leftRight && tracks > 0)
    {
        clearSelectionAnchor();
        moveCursorHorizontally (code == juce::KeyPress::leftKey ? -1 : 1);
        scrollToCursor();
        repaint();
        return true;
    }

    return false;
}

void PatternEditor::extendSelection (const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    const int rows = getCurrentRowCount();
    const int tracks = (int) song.tracks.size();

    if (! hasSelection())
    {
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
            cursorTrack = cursorTrack >= tracks - 1 ? 0 : cursorTrack + 1;
            cursorLane = 0;
        }
    }
    else if (cursorLane > 0)
    {
        cursorLane = juce::jmin (cursorLane, lanes) - 1;
    }
    else
    {
        cursorTrack = cursorTrack <= 0 ? tracks - 1 : cursorTrack - 1;
        cursorLane = getVisibleLaneCount (cursorTrack) - 1;
    }

    // The sub-column stays where it was unless the track it lands on does not show it.
    keepCursorInShownColumns();
}

void PatternEditor::moveCursorHorizontally (int direction)
{
    const int tracks = (int) song.tracks.size();
    cursorTrack = juce::jlimit (0, tracks - 1, cursorTrack);
    const int subColumns = getSubColumnCount (cursorTrack);
    const auto lastGroupStart = [this] (int track) { return getSubColumnCount (track) == 5 ? 3 : 9; };

    if (direction < 0)
    {
        cursorSubColumn = juce::jlimit (0, subColumns - 1, cursorSubColumn);
        if (cursorSubColumn > 0)
        {
            int previous = 0;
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
        cursorSubColumn = lastGroupStart (cursorTrack);
        return;
    }

    for (const int start : groupStarts)
    {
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

bool PatternEditor::handleCtrlKeys (const juce::KeyPress& key, bool shift)
{
    const int code = key.getKeyCode();
    if (shift)
    {
        using KP = juce::KeyPress;
        if (code == KP::upKey || code == KP::downKey || code == KP::pageUpKey || code == KP::pageDownKey)
        {
            transposeSelection (code == KP::upKey ? 1 : code == KP::downKey ? -1 : code == KP::pageUpKey ? 12 : -12);
            return true;
        }
        if (code == KP::rightKey || code == KP::leftKey)
        {
            if (code == KP::rightKey)
                addLane (cursorTrack);
            else
                removeLane (cursorTrack);
            return true;
        }
    }
    if (isCtrlLetter (key, 'A'))
    {
        selectAll();
        return true;
    }
    if (isCtrlLetter (key, 'B'))
    {
        if (shift)
            jumpToNextBookmark();
        else
            toggleBookmarkAtCursor();
        return true;
    }
    if (isCtrlLetter (key, 'C'))
    {
        if (shift)
            copySelectionWithScope (getCursorScopeGroup());
        else
            copySelection();
        return true;
    }
    if (isCtrlLetter (key, 'G'))
    {
        showGoToLineDialog();
        return true;
    }
    if (isCtrlLetter (key, 'I'))
    {
        interpolateSelection();
        return true;
    }
    if (isCtrlLetter (key, 'V'))
    {
        if (shift)
            pasteAlignedToScope();
        else
            pasteAtCursor();
        return true;
    }
    if (isCtrlLetter (key, 'X'))
    {
        cutSelection();
        return true;
    }
    if (isCtrlLetter (key, 'Q'))
    {
        const int next = recordQuantize == 1 ? 2 : recordQuantize == 2 ? 4 : recordQuantize == 4 ? 8 : 1;
        setRecordQuantize (next);
        return true;
    }
    if (isCtrlLetter (key, 'Z'))
    {
        if (shift)
            redo();
        else
            undo();
        return true;
    }
    if (isCtrlLetter (key, 'Y'))
    {
        redo();
        return true;
    }
    return false;
}

void PatternEditor::clearAtCursor()
{
    if (! hasSelection())
    {
        setCellAtCursor (core::NoteColumn(), true, "Clear");
        advanceByEditStep();
        return;
    }

    // The block is clipped to the stored rows and the song's columns; what is left may be nothing.
    const auto* pattern = getCurrentPattern();
    const int firstRow = juce::jmax (0, juce::jmin (selectionAnchorRow, cursorRow));
    const int lastRow = juce::jmin (pattern->getNumRows() - 1, juce::jmax (selectionAnchorRow, cursorRow));
    const int firstColumn = juce::jmax (0, juce::jmin (selectionAnchorColumn, getCursorColumn()));
    const int lastColumn = juce::jmin (song.getTotalNoteColumns() - 1, juce::jmax (selectionAnchorColumn, getCursorColumn()));

    if (firstRow <= lastRow && firstColumn <= lastColumn)
    {
        commands::CellBlock block ((size_t) (lastRow - firstRow + 1),
                                   core::PatternRow ((size_t) (lastColumn - firstColumn + 1), core::NoteColumn()));
        door.performBuilt ([&] (core::Song& edited)
        {
            return std::make_unique<commands::RangeEditCommand> (edited, patternIndex, firstRow, firstColumn,
                                                                 lastRow, lastColumn, std::move (block), "Clear");
        });
        notifySongEdited();
    }
    clearSelectionAnchor();
    repaint();
}

bool PatternEditor::handleValueEntry (juce::juce_wchar character)
{
    const auto* pattern = getCurrentPattern();
    const int sub = cursorSubColumn;

    core::NoteColumn cell;
    if (cursorRow >= 0 && cursorRow < pattern->getNumRows() && song.isValidTrack (cursorTrack)
        && getCursorColumn() < (int) pattern->rows[(size_t) cursorRow].size())
        cell = getCellAt (*pattern, cursorRow, cursorTrack, cursorLane);

    if (sub == 5 || sub == 8)
    {
        if (const int code = effectCodeForLetter (character); code >= 0)
        {
            (sub == 5 ? cell.effect : cell.effect2) = (std::uint8_t) code;
            setCellAtCursor (cell, true, {});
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
        case 1: cell.instrument = withNibble (cell.instrument, digit, true); nextSub = 2; break;
        case 2: cell.instrument = withNibble (cell.instrument, digit, false); nextSub = 1; advance = true; break;
        case 3:
        case 4:
        {
            const auto stored = cell.volume == core::NoteColumn::noVolume ? (std::uint8_t) 0 : cell.volume;
            cell.volume = (std::uint8_t) juce::jmin (127, (int) withNibble (stored, digit, sub == 3));
            nextSub = sub == 3 ? 4 : 3;
            advance = sub == 4;
            break;
        }
        case 5: cell.effect = (std::uint8_t) digit; nextSub = 6; break;
        case 6: cell.param = withNibble (cell.param, digit, true); nextSub = 7; break;
        case 7: cell.param = withNibble (cell.param, digit, false); nextSub = 5; advance = true; break;
        case 8: cell.effect2 = (std::uint8_t) digit; nextSub = 9; break;
        case 9: cell.param2 = withNibble (cell.param2, digit, true); nextSub = 10; break;
        case 10: cell.param2 = withNibble (cell.param2, digit, false); nextSub = 8; advance = true; break;
        default: return false;
    }

    setCellAtCursor (cell, true, {});
    if (advance)
        advanceByEditStep();
    cursorSubColumn = nextSub;
    repaint();
    return true;
}

bool PatternEditor::handleNoteKey (const juce::KeyPress& key, juce::juce_wchar character, bool shift, bool alt)
{
    if (shift)
        character = (juce::juce_wchar) platform::unshiftedNoteKey ((unsigned int) character);
    const int semitone = semitoneForComputerKey ((unsigned int) character);
    if (semitone < 0 || alt)
        return false;

    const int note = semitone + 12 * octave;
    if (note > 119)
        return false;

    const int keyCode = key.getKeyCode();
    if (onAuditionNote)
        onAuditionNote (keyCode, note);

    if (shift && editMode && ! isPlaying() && cursorSubColumn == 0)
        return addToPendingChord (keyCode, note);

    if (heldNoteKeys.count (keyCode) != 0)
        return true;   // a key repeat writes nothing

    if (! editMode || cursorSubColumn != 0)
    {
        heldNoteKeys[keyCode] = { (std::uint8_t) note, cursorTrack, patternIndex, 0 };
        return true;
    }

    heldNoteKeys[keyCode] = { (std::uint8_t) note, cursorTrack, patternIndex, cursorLane };

    const auto* pattern = getCurrentPattern();
    const auto noteCellFrom = [&] (int row)
    {
        core::NoteColumn cell;
        if (row >= 0 && row < pattern->getNumRows() && song.isValidTrack (cursorTrack)
            && getCursorColumn() < (int) pattern->rows[(size_t) row].size())
            cell = getCellAt (*pattern, row, cursorTrack, cursorLane);
        cell.note = (std::uint8_t) note;
        cell.instrument = (std::uint8_t) juce::jlimit (0, 255, currentInstrument);
        cell.volume = core::NoteColumn::noVolume;
        return cell;
    };

    if (isPlaying())
    {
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
        if (! modifierDown && keys.isKeyDown (it->first))
        {
            ++it;
            continue;
        }

        const auto held = it->second;
        it = heldNoteKeys.erase (it);

        if (! autoNoteOff || ! editMode || cursorSubColumn != 0)
            continue;

        const bool playing = isPlaying();
        if (! playing && editStep == 0)
            continue;

        const int row = playing ? quantizeRecordRow (transport.row.load (std::memory_order_relaxed)) : cursorRow;
        const auto* pattern = getCurrentPattern();
        if (pattern == nullptr || row < 0 || row >= pattern->getNumRows() || ! song.isValidTrack (held.track))
            continue;

        const int column = song.getFirstColumnOfTrack (held.track) + juce::jlimit (0, getVisibleLaneCount (held.track) - 1, held.lane);
        if (column >= (int) pattern->rows[(size_t) row].size())
            continue;

        // The key-off goes where the next note would: it never replaces a note and keeps the effects.
        const auto& target = pattern->getCell (row, column);
        if (target.note <= 119)
            continue;
        auto cell = target;
        cell.note = core::NoteColumn::keyOff;
        cell.instrument = 0;
        cell.volume = core::NoteColumn::noVolume;
        if (cell != target)
            writeCell (cell, row, held.track, held.lane);
    }
}
