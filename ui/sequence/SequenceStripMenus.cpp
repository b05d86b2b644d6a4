// The strip's menus, prompts and confirmations: the editing-status menus with the lines-per-beat
// and grid-resolution changes, and the slot, strip and pattern-length menus with their dialogs.
#include "QuorNoteSequenceStrip.h"

#include "edits/PatternCommands.h"

namespace
{
using SafeStrip = juce::Component::SafePointer<QuorNoteSequenceStrip>;

// Both tables are indexed by the stored setting itself, so their order must match the menu ids:
// entry k of pageNames belongs to id 5000 + k, and entry k of scopeNames to id 5100 + k.
const char* const pageNames[] = { "Beat", "Bar", "4", "8", "16", "32" };
const char* const scopeNames[] = { "Lane", "Track", "All" };

// Handed to onPatternGone when a late answer finds its pattern deleted, or finds its slot now
// naming a different pattern.
const char* const patternGoneText = "That pattern is gone - nothing was written";

/** The most rows a typed length may ask for. */
constexpr int maxTypedRows = juce::jmin (1024, core::maxPatternRows);
} // namespace

//============================================================================== showing
void QuorNoteSequenceStrip::showMenuAtMouse (juce::PopupMenu menu, std::function<void (int)> result)
{
    // When the showMenu hook is set it takes over completely: it receives both the menu and the
    // result handler, and none of the look-and-feel or positioning below applies.
    if (showMenu)
    {
        showMenu (std::move (menu), std::move (result));
        return;
    }

    // The menu only refers to menuLnf and does not own it, so the member has to outlive an open
    // menu. It is prepared again on each showing because the component's scale can change between
    // two menus.
    menuLnf.prepareFor (this, juce::Component::getApproximateScaleFactorForComponent (this));
    menu.setLookAndFeel (&menuLnf);

    const auto mouse = juce::Desktop::getMousePosition();
    // The target is a one-pixel rectangle in screen coordinates, which makes the menu open at the
    // pointer rather than beside the whole strip.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({ mouse.x, mouse.y, 1, 1 }),
                        [safe = SafeStrip (this), result = std::move (result)] (int chosen)
                        {
                            // The menu is asynchronous, so the strip can be destroyed while it is
                            // open. The handlers passed in capture a plain this, and this check is
                            // what keeps them from running on a dead strip. Dismissing the menu
                            // delivers 0, which still reaches the handler so that it can give the
                            // focus back.
                            if (safe != nullptr && result)
                                result (chosen);
                        });
}

// Serves both prompts and plain confirmations. An empty textFieldName means there is no text
// field, and onConfirm then receives an empty string. The onTextPrompt hook is asked first, and
// the AlertWindow is built only if the hook is unset or returns false. Either way the answer may
// come much later, so onConfirm must not rely on references or pattern numbers taken when the
// question was asked.
void QuorNoteSequenceStrip::requestDialog (const juce::String& title, const juce::String& message,
                                           const juce::String& textFieldName, const juce::String& initialText,
                                           const juce::String& confirmText, bool destructive,
                                           std::function<void (const juce::String&)> onConfirm)
{
    const bool withTextField = textFieldName.isNotEmpty();
    // onConfirm is not moved here, because a hook that returns false leaves it needed by the
    // window below.
    if (onTextPrompt && onTextPrompt (title, message, withTextField, initialText, confirmText, destructive, onConfirm))
        return;

    auto* alert = new juce::AlertWindow (title, message,
                                         withTextField ? juce::MessageBoxIconType::QuestionIcon
                                                       : juce::MessageBoxIconType::WarningIcon,
                                         this);
    if (withTextField)
        alert->addTextEditor (textFieldName, initialText);
    // The button values become the modal result: 1 for confirm, reachable with Return, and 0 for
    // Cancel, reachable with Escape. The callback below acts on 1 alone.
    alert->addButton (confirmText, 1, juce::KeyPress (juce::KeyPress::returnKey));
    alert->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    popupLnf.scale = juce::Component::getApproximateScaleFactorForComponent (this);
    alert->setLookAndFeel (&popupLnf);
    openAlerts.add (alert);

    juce::Component::SafePointer<juce::AlertWindow> safeAlert (alert);
    // The final true makes JUCE delete the window once it is dismissed, which is why nothing here
    // deletes it. The callback runs before that deletion, so the text field can still be read
    // inside it.
    alert->enterModalState (true, juce::ModalCallbackFunction::create (
        [safe = SafeStrip (this), safeAlert, textFieldName, onConfirm = std::move (onConfirm)] (int result)
        {
            if (safe == nullptr)
                return;
            // The entry goes whichever button closed the window, so the list doesn't keep windows
            // that have been answered.
            safe->openAlerts.removeAllInstancesOf (safeAlert);
            if (result == 1 && safeAlert != nullptr && onConfirm)
                onConfirm (textFieldName.isNotEmpty() ? safeAlert->getTextEditorContents (textFieldName) : juce::String());
        }), true);
}

//============================================================================== lines per beat and resolution
void QuorNoteSequenceStrip::setLinesPerBeat (int from, int to)
{
    // from is the value before the whole gesture, which can differ from song.lpb when previews
    // have already moved it. Both ends are held to 1-256 before they are compared, so a change
    // from 256 to 300 counts as no change.
    from = juce::jlimit (1, 256, from);
    to = juce::jlimit (1, 256, to);

    // A drag or wheel run that ends where it started records nothing.
    if (from == to)
    {
        // For a drag that went 4, 6, 4 the song may still hold the previewed 6 while from and to
        // are both 4. A last preview puts the 4 back without creating a command.
        if (song.lpb != to)
            door.preview ([to] (core::Song& edited) { edited.lpb = to; });
    }
    else
    {
        // The command is given from rather than the song's present value, since a preview may
        // already have written to into the song and the starting value would be lost.
        door.performBuilt ([&] (core::Song& edited) { return std::make_unique<commands::SetLpbCommand> (edited, from, to); });
    }
    songChanged();
}

bool QuorNoteSequenceStrip::canDoubleEveryPattern() const
{
    // One pattern that can't double is enough to rule out the whole change, because the grid is
    // doubled for all patterns together. With no patterns at all the answer is true.
    return std::all_of (song.patterns.begin(), song.patterns.end(), [] (const core::Pattern& p) { return p.canDoubleRows(); });
}

// Handles both directions despite its name. Doubling runs at once, while halving asks first if
// some pattern has content on its odd rows, as those rows have no place in the halved grid.
void QuorNoteSequenceStrip::confirmHalveGrid (bool doubleGrid)
{
    // The door would refuse it: no question is asked first.
    if (sequenceLocked)
    {
        if (onLockedRefusal)
            onLockedRefusal (commands::lockedRowsRefusal());
        return;
    }

    if (doubleGrid)
    {
        // The command's flag means halve, the opposite sense of doubleGrid, so doubling passes
        // false. songChanged follows only if the door accepted the command.
        if (door.performBuilt ([&] (core::Song& edited) { return std::make_unique<commands::SongResolutionCommand> (edited, false); }))
            songChanged();
        return;
    }

    // A single pattern with content on an odd row is enough to bring up the question, which covers
    // the whole song.
    const bool losesNotes = std::any_of (song.patterns.begin(), song.patterns.end(),
                                         [] (const core::Pattern& p) { return p.hasContentOnOddRows(); });
    if (! losesNotes)
    {
        performHalveGrid();
        return;
    }

    requestDialog ("Halve the grid?",
                   "Halving every pattern's rows drops the notes on the odd rows that can't fit the smaller grid. You can undo this.",
                   {}, {}, "Halve anyway", true,
                   [safe = SafeStrip (this)] (const juce::String&)
                   {
                       if (safe != nullptr)
                           safe->performHalveGrid();
                   });
}

void QuorNoteSequenceStrip::performHalveGrid()
{
    // Reached either directly or from the dialog's answer, so the result is checked here: if the
    // door turns the command down, the strip is not told that the song changed.
    if (door.performBuilt ([&] (core::Song& edited) { return std::make_unique<commands::SongResolutionCommand> (edited, true); }))
        songChanged();
}

void QuorNoteSequenceStrip::promptCustomLinesPerBeat()
{
    requestDialog ("Lines per beat", "Lines per beat (1-256):", "lpb", juce::String (getLinesPerBeat()), "OK", false,
                   [safe = SafeStrip (this)] (const juce::String& text)
                   {
                       // The starting value is read when the answer arrives, not when the prompt
                       // opened, so the command starts from the lines per beat the song has at
                       // that moment. Typing 0 gives 1 and typing 300 gives 256.
                       if (safe != nullptr)
                           safe->setLinesPerBeat (safe->song.lpb, juce::jlimit (1, 256, parseLeadingInteger (text)));
                   });
}

//============================================================================== status menus
juce::PopupMenu QuorNoteSequenceStrip::buildOctaveMenu() const
{
    juce::PopupMenu menu;
    // The id carries the value: octave 4 is item 6004, and the handler subtracts 6000 again. The
    // last two arguments are enabled and ticked, so the current choice is ticked and can't be
    // picked again. The other value menus follow the same pattern.
    for (int i = 0; i <= 9; ++i)
        menu.addItem (6000 + i, "Octave " + juce::String (i) + (i == 4 ? "  (default)" : ""), i != octave, i == octave);
    return menu;
}

void QuorNoteSequenceStrip::handleOctaveMenuResult (int id)
{
    // A dismissed menu arrives as 0 and falls outside the range, leaving only the focus to return.
    if (id >= 6000 && id <= 6099)
    {
        if (onOctaveChanged)
            onOctaveChanged (id - 6000);
        // The listener is told first and the strip then updates its own octave, so the choice
        // holds even when no listener is set.
        setOctave (id - 6000);
    }
    returnFocusAsync();
}

juce::PopupMenu QuorNoteSequenceStrip::buildEditStepMenu() const
{
    juce::PopupMenu menu;
    // Off is simply step 0, which is why its id is the bare base 3000 and the handler needs no
    // special case for it.
    menu.addItem (3000, "Off (no advance)", editStep != 0, editStep == 0);
    for (int n : { 1, 2, 3, 4, 5, 6, 7, 8, 12, 16 })
        menu.addItem (3000 + n, "Step " + juce::String (n), n != editStep, n == editStep);
    return menu;
}

void QuorNoteSequenceStrip::handleEditStepMenuResult (int id)
{
    // Only the listener is told; editStep itself is not written here.
    if (id >= 3000 && id <= 3099 && onEditStepChanged)
        onEditStepChanged (id - 3000);
    returnFocusAsync();
}

juce::PopupMenu QuorNoteSequenceStrip::buildLinesPerBeatMenu() const
{
    const int lpb = getLinesPerBeat();
    juce::PopupMenu menu;
    menu.addSectionHeader ("Straight");
    for (int n : { 2, 4, 8, 16, 32 })
        menu.addItem (4000 + n, "LPB " + juce::String (n) + (n == 4 ? "  (default)" : ""), n != lpb, n == lpb);
    menu.addSectionHeader ("Triplet");
    for (int n : { 3, 6, 12, 24 })
        menu.addItem (4000 + n, "LPB " + juce::String (n), n != lpb, n == lpb);
    menu.addSeparator();
    menu.addItem (4999, "Custom LPB...");
    menu.addSectionHeader ("Keep timing");
    // The limit keeps the doubled value within 256: 128 becomes 256 and is allowed, while 129
    // would become 258.
    menu.addItem (4900, "Double the grid  (rows x2, LPB x2)", lpb < 129 && canDoubleEveryPattern(), false);
    // Only an even value halves to a whole number: 6 becomes 3, but 3 leaves the item disabled.
    menu.addItem (4901, "Halve the grid  (rows /2, LPB /2)", song.lpb >= 2 && lpb % 2 == 0, false);
    return menu;
}

void QuorNoteSequenceStrip::handleLinesPerBeatMenuResult (int id)
{
    // The commands sit at 4900 and above, clear of the value range 4000-4099, so an added
    // lines-per-beat item must stay at 99 or below to be understood here.
    if (id == 4999)
        promptCustomLinesPerBeat();
    else if (id == 4900)
        confirmHalveGrid (true);
    else if (id == 4901)
        confirmHalveGrid (false);
    else if (id >= 4000 && id <= 4099)
        setLinesPerBeat (song.lpb, id - 4000);

    // Ids 4900 to 4999 can open a dialog that needs the keyboard, and a delayed focus return would
    // take it away from the text field or buttons.
    if (id < 4900 || id > 4999)
        returnFocusAsync();
}

juce::PopupMenu QuorNoteSequenceStrip::buildPageMenu() const
{
    juce::PopupMenu menu;
    menu.addItem (5000, "Beat (snap to beat)", pageMode != 0, pageMode == 0);
    menu.addItem (5001, "Bar (snap to bar)  (default)", pageMode != 1, pageMode == 1);
    menu.addSeparator();
    const int rows[] = { 4, 8, 16, 32 };
    // Modes 0 and 1 are the snapping ones, so the jumps start at mode 2. The 16-row jump has k =
    // 2, giving id 5004 and mode 4, which is also where pageNames holds "16".
    for (int k = 0; k < 4; ++k)
        menu.addItem (5002 + k, "Jump " + juce::String (rows[k]) + " rows", pageMode != k + 2, pageMode == k + 2);
    return menu;
}

void QuorNoteSequenceStrip::handlePageMenuResult (int id)
{
    // Subtracting the base gives the page mode directly, so the ids in buildPageMenu must stay
    // consecutive and in mode order.
    if (id >= 5000 && id <= 5099 && onPageModeChanged)
        onPageModeChanged (id - 5000);
    returnFocusAsync();
}

juce::PopupMenu QuorNoteSequenceStrip::buildInsertScopeMenu() const
{
    juce::PopupMenu menu;
    menu.addItem (5100, "Lane  (just this lane)  (default)", insertScope != 0, insertScope == 0);
    menu.addItem (5101, "Track  (the whole track, all its lanes)", insertScope != 1, insertScope == 1);
    menu.addItem (5102, "All  (every track - the whole row)", insertScope != 2, insertScope == 2);
    return menu;
}

void QuorNoteSequenceStrip::handleInsertScopeMenuResult (int id)
{
    // The scope is the id's offset from 5100: 0 for the lane, 1 for the track and 2 for all. As
    // with the page mode, the listener receives it and insertScope is not written here.
    if (id >= 5100 && id <= 5199 && onInsertScopeChanged)
        onInsertScopeChanged (id - 5100);
    returnFocusAsync();
}

juce::PopupMenu QuorNoteSequenceStrip::buildStatusMenu() const
{
    juce::PopupMenu menu;
    menu.addItem (1, "Octave: " + juce::String (octave));
    menu.addItem (2, "Step: " + (editStep == 0 ? juce::String ("Off") : juce::String (editStep)));
    menu.addItem (3, "LPB: " + juce::String (getLinesPerBeat()));
    // The clamp keeps an out-of-range setting from reading past the table; a page mode of 7 would
    // be shown as "32".
    menu.addItem (4, juce::String ("Page: ") + pageNames[juce::jlimit (0, 5, pageMode)]);
    menu.addItem (5, juce::String ("Ins: ") + scopeNames[juce::jlimit (0, 2, insertScope)]);
    menu.addSeparator();
    menu.addItem (6, "Note release (typing)", true, autoNoteOff);
    return menu;
}

void QuorNoteSequenceStrip::handleStatusMenuResult (int id)
{
    // Items 1 to 5 open a second menu and return at once, leaving the focus to that menu's own
    // handler. Returning it here as well would compete with the menu just opened.
    switch (id)
    {
        case 1: showOctaveMenu(); return;
        case 2: showEditStepMenu(); return;
        case 3: showLinesPerBeatMenu(); return;
        case 4: showPageMenu(); return;
        case 5: showInsertScopeMenu(); return;
        case 6:
        {
            // The new state is worked out once, before the listener runs, so the listener and the
            // strip are given the same value even if the listener changes autoNoteOff itself.
            const bool on = ! autoNoteOff;
            if (onAutoNoteOffChanged)
                onAutoNoteOffChanged (on);
            setAutoNoteOff (on);
            break;
        }
        default: break;
    }
    returnFocusAsync();
}

void QuorNoteSequenceStrip::showOctaveMenu()
{
    showMenuAtMouse (buildOctaveMenu(), [this] (int id) { handleOctaveMenuResult (id); });
}

void QuorNoteSequenceStrip::showEditStepMenu()
{
    showMenuAtMouse (buildEditStepMenu(), [this] (int id) { handleEditStepMenuResult (id); });
}

void QuorNoteSequenceStrip::showLinesPerBeatMenu()
{
    showMenuAtMouse (buildLinesPerBeatMenu(), [this] (int id) { handleLinesPerBeatMenuResult (id); });
}

void QuorNoteSequenceStrip::showPageMenu()
{
    showMenuAtMouse (buildPageMenu(), [this] (int id) { handlePageMenuResult (id); });
}

void QuorNoteSequenceStrip::showInsertScopeMenu()
{
    showMenuAtMouse (buildInsertScopeMenu(), [this] (int id) { handleInsertScopeMenuResult (id); });
}

void QuorNoteSequenceStrip::showStatusMenu()
{
    showMenuAtMouse (buildStatusMenu(), [this] (int id) { handleStatusMenuResult (id); });
}

//============================================================================== slot, strip and length menus
juce::PopupMenu QuorNoteSequenceStrip::buildLengthSizesMenu (int pattern) const
{
    const int length = patternLength (pattern);
    juce::PopupMenu menu;
    // Ids are 2000 plus the row count, so 64 rows is item 2064. Sizes of 997, 998 and 999 must
    // stay out of sizeList, because 2997 to 2999 are taken by the expand, shrink and custom items.
    for (int rows : sizeList)
        menu.addItem (2000 + rows, sizeItemText (rows, song.lpb), rows != length, rows == length);
    menu.addSeparator();
    menu.addItem (2999, "Custom...");
    return menu;
}

juce::PopupMenu QuorNoteSequenceStrip::buildPatternLengthMenu (int pattern) const
{
    auto menu = buildLengthSizesMenu (pattern);
    menu.addSeparator();
    // The validity test must come first, since it protects the index into song.patterns that
    // follows.
    menu.addItem (2997, "Expand rows x2  (double)", isValidPattern (pattern) && song.patterns[(size_t) pattern].canDoubleRows());
    menu.addItem (2998, "Shrink rows /2  (halve)", patternLength (pattern) >= 2);
    return menu;
}

// The lock disables the items that edit the arrangement or its patterns, while playing, queuing,
// copying and the loop points stay available. The length submenu's ids come back through the same
// handler as the rest, so they must not overlap ids 1 to 16.
juce::PopupMenu QuorNoteSequenceStrip::buildSlotMenu (int slot, int pattern) const
{
    const bool locked = sequenceLocked;
    const bool playing = playingSlot() >= 0;
    const int numPatterns = (int) song.patterns.size();

    juce::PopupMenu menu;
    menu.addItem (16, "Lock sequence", true, locked);
    menu.addSeparator();
    menu.addItem (14, "Change to pattern...", numPatterns >= 2 && ! locked);
    menu.addSubMenu ("Pattern length", buildLengthSizesMenu (pattern), ! locked);
    menu.addSeparator();
    menu.addItem (12, "Play from here");
    menu.addItem (13, "Queue from here (next line boundary)", playing);
    menu.addSeparator();
    menu.addItem (1, "Rename pattern...", ! locked);
    menu.addItem (2, "Clear pattern...", ! locked);
    menu.addSeparator();
    menu.addItem (3, "Duplicate (new private copy)", ! locked);
    menu.addItem (4, "Make unique (own copy of this pattern)", ! locked);
    menu.addSeparator();
    menu.addItem (5, "Copy slot");
    // The copied pattern is checked each time the menu is built, since it may have been deleted
    // after the copy.
    menu.addItem (6, "Paste slot below", ! locked && isValidPattern (copiedPatternNumber()));
    menu.addSeparator();
    menu.addItem (7, "Insert slot above", ! locked);
    // At least two slots are required, so the sequence can't be emptied from this menu.
    menu.addItem (8, "Delete this slot", ! locked && numSlots() >= 2);
    menu.addSeparator();
    // One id serves both setting and clearing, because the handler toggles; only the label depends
    // on whether this slot is already the loop start.
    menu.addItem (9, slot == song.seqLoopStart ? "Clear loop start [" : "Set loop start [");
    menu.addItem (10, slot == song.seqLoopEnd ? "Clear loop end ]" : "Set loop end ]");
    // A negative loop position means that the point is not set.
    if (song.seqLoopStart >= 0 || song.seqLoopEnd >= 0)
        menu.addItem (15, "Clear loop points");
    menu.addSeparator();
    menu.addItem (11, "Delete pattern (everywhere)...", ! locked && numPatterns >= 2);
    return menu;
}

void QuorNoteSequenceStrip::handleSlotMenuResult (int id, int slot, int pattern)
{
    // The menu belongs to the slot that was right-clicked, not to the one current now (following
    // playback moves that); once the arrangement has changed under it, the slot is gone.
    const bool slotStands = patternOfSlot (slot) == pattern && isValidPattern (pattern);

    // Cases that can lead to a prompt, picker or confirmation return early so that the focus stays
    // with it. The others break and hand the focus back at the end.
    switch (id)
    {
        // Renaming and clearing go by pattern rather than slot, so they need no slotStands test;
        // both check the pattern number themselves.
        case 1:  promptRenamePattern (pattern); return;
        case 2:  confirmClearPattern (pattern); return;
        case 3:  if (slotStands) duplicateSlot (slot); break;
        case 4:  if (slotStands) makeSlotUnique (slot); break;
        case 5:  if (slotStands) copySlot (slot); break;
        case 6:  if (slotStands) pasteSlot (slot); break;
        case 7:  if (slotStands) insertSlot (slot, pattern); break;
        case 8:  if (slotStands) deleteSlot (slot); break;
        case 9:  if (slotStands) toggleLoopStart (slot); break;
        case 10: if (slotStands) toggleLoopEnd (slot); break;
        case 11: if (slotStands) confirmDeletePattern (slot); return;
        case 12: playFromSlot (slot); break;
        case 13: queueSlot (slot); break;
        case 14: showChangePatternPicker (slot, pattern); return;
        case 15: clearLoopPoints(); break;
        case 16: toggleSequenceLock(); break;
        // This needs its own case because 2999 also lies in the size range below, where it would
        // be taken as a length of 999 rows.
        case 2999: promptPatternLength (slot); return;
        default:
            if (id >= 2000 && id <= 3999)
            {
                changePatternLength (slot, pattern, id - 2000);
                return;
            }
            break;
    }
    returnFocusAsync();
}

juce::PopupMenu QuorNoteSequenceStrip::buildStripMenu() const
{
    juce::PopupMenu menu;
    // These ids are separate from the slot menu's: 3 is the lock here but duplicates a slot there.
    // Each menu must therefore be paired with its own handler.
    menu.addItem (3, "Lock sequence", true, sequenceLocked);
    menu.addSeparator();
    menu.addItem (1, "Add a new empty pattern to the end", ! sequenceLocked);
    menu.addItem (2, "Paste the copied pattern at the end", ! sequenceLocked && isValidPattern (copiedPatternNumber()));
    return menu;
}

void QuorNoteSequenceStrip::handleStripMenuResult (int id)
{
    if (id == 3)
    {
        toggleSequenceLock();
    }
    else if (id == 1)
    {
        if (onAddPattern)
        {
            onAddPattern();
            // Runs after the listener, because adding a pattern can change how far the strip may
            // scroll.
            clampScroll();
        }
    }
    else if (id == 2)
    {
        pasteSlot();
    }
    returnFocusAsync();
}

void QuorNoteSequenceStrip::handlePatternLengthMenuResult (int id, int slot, int pattern)
{
    // The three commands are tested before the size range because their ids fall inside it. If the
    // range came first, choosing to shrink (2998) would set a length of 998 rows.
    if (id == 2999)
    {
        promptPatternLength (slot);
    }
    else if (id == 2997)
    {
        rescalePattern (pattern, slot, true);
    }
    else if (id == 2998)
    {
        confirmShrinkPattern (pattern, slot);
    }
    else if (id >= 2000 && id <= 3999)
    {
        changePatternLength (slot, pattern, id - 2000);
        returnFocusAsync();
    }
    else
    {
        returnFocusAsync();
    }
}

void QuorNoteSequenceStrip::showSlotMenu (int slot)
{
    if (! isValidSlot (slot))
        return;

    // The clicked slot becomes current before the menu opens, so the strip shows which slot the
    // menu is about.
    currentSlot = slot;
    repaint();
    const int pattern = patternOfSlot (slot);
    // The slot and its pattern are both fixed at opening time. The handler compares them with the
    // arrangement as it is when the answer comes, and so notices if the slot has since changed.
    showMenuAtMouse (buildSlotMenu (slot, pattern), [this, slot, pattern] (int id) { handleSlotMenuResult (id, slot, pattern); });
}

void QuorNoteSequenceStrip::showStripMenu()
{
    showMenuAtMouse (buildStripMenu(), [this] (int id) { handleStripMenuResult (id); });
}

void QuorNoteSequenceStrip::showPatternLengthMenu (int slot)
{
    const int pattern = patternOfSlot (slot);
    if (! isValidPattern (pattern))
        return;

    showMenuAtMouse (buildPatternLengthMenu (pattern), [this, slot, pattern] (int id) { handlePatternLengthMenuResult (id, slot, pattern); });
}

//============================================================================== picker and dialogs
// A prompt or picker answers later, when patterns may have been deleted or moved meanwhile: each
// carries its pattern by identity and finds its number again when the answer comes.
int QuorNoteSequenceStrip::findAimedPattern (core::PatternId aimed)
{
    // A negative result means that the pattern no longer exists. The message is sent from here, so
    // callers just stop on a negative number and need not report it again.
    const int pattern = song.findPattern (aimed);
    if (pattern < 0 && onPatternGone)
        onPatternGone (patternGoneText);
    return pattern;
}

void QuorNoteSequenceStrip::showChangePatternPicker (int slot, int pattern)
{
    if (! onShowPicker)
        return;

    std::vector<quornote::QuorPickerItem> items;
    // Holds the identities in the order of the picker's items. The picker answers with an index
    // into this list, not with a current pattern number: if an earlier pattern is deleted while it
    // is open, the chosen one is still found under its new number.
    std::vector<core::PatternId> choices;
    for (int i = 0; i < (int) song.patterns.size(); ++i)
    {
        // Labels are two-digit upper-case hexadecimal, so pattern 10 reads "0A". The last field
        // marks the pattern the menu was opened for.
        items.push_back ({ i, juce::String::toHexString (i).toUpperCase().paddedLeft ('0', 2), {}, i == pattern });
        choices.push_back (song.getPatternId (i));
    }

    onShowPicker ("Change to pattern", std::move (items),
                  [safe = SafeStrip (this), slot, named = song.getPatternId (patternOfSlot (slot)), choices] (int chosen)
                  {
                      // The range test also covers a negative answer, so choices is indexed only
                      // by a real entry.
                      if (safe == nullptr || chosen < 0 || chosen >= (int) choices.size())
                          return;
                      // The slot must still name the pattern it named when the picker opened.
                      const int slotPattern = safe->findAimedPattern (named);
                      if (slotPattern < 0)
                          return;
                      if (safe->patternOfSlot (slot) != slotPattern)
                      {
                          if (safe->onPatternGone)
                              safe->onPatternGone (patternGoneText);
                          return;
                      }
                      // The chosen pattern is looked up separately, as it may have been deleted
                      // even though the slot's own pattern still stands.
                      const int target = safe->findAimedPattern (choices[(size_t) chosen]);
                      if (target >= 0)
                          safe->setSlotPattern (slot, target);
                  });
}

void QuorNoteSequenceStrip::promptRenamePattern (int pattern)
{
    if (! isValidPattern (pattern))
        return;

    requestDialog ("Rename pattern " + patternLabel (pattern), "Pattern name:", "name",
                   juce::String::fromUTF8 (song.patterns[(size_t) pattern].name.c_str()), "OK", false,
                   [safe = SafeStrip (this), aimed = song.getPatternId (pattern)] (const juce::String& text)
                   {
                       if (safe == nullptr)
                           return;
                       // The name goes to wherever the pattern sits now; its number when the
                       // prompt opened is not used again.
                       if (const int target = safe->findAimedPattern (aimed); target >= 0)
                           safe->renamePattern (target, text);
                   });
}

void QuorNoteSequenceStrip::promptPatternLength (int slot)
{
    const int pattern = patternOfSlot (slot);
    if (! isValidPattern (pattern))
        return;

    requestDialog ("Pattern length", "Number of rows (1-1024):", "rows", juce::String (patternLength (pattern)), "OK", false,
                   [safe = SafeStrip (this), slot, aimed = song.getPatternId (pattern)] (const juce::String& text)
                   {
                       if (safe == nullptr)
                           return;
                       const int target = safe->findAimedPattern (aimed);
                       if (target < 0)
                           return;
                       // The slot flashes only while it still shows the pattern.
                       safe->changePatternLength (safe->patternOfSlot (slot) == target ? slot : -1, target,
                                                  juce::jlimit (1, maxTypedRows, parseLeadingInteger (text)));
                   });
}

void QuorNoteSequenceStrip::confirmClearPattern (int pattern)
{
    if (! isValidPattern (pattern))
        return;

    // Unlike deletion, clearing asks even when the pattern is already empty.
    requestDialog ("Clear pattern " + patternLabel (pattern) + "?",
                   "Erase all notes and effects in this pattern? You can undo this with Ctrl+Z.", {}, {}, "Clear", true,
                   [safe = SafeStrip (this), aimed = song.getPatternId (pattern)] (const juce::String&)
                   {
                       if (safe == nullptr)
                           return;
                       if (const int target = safe->findAimedPattern (aimed); target >= 0)
                           safe->clearPattern (target);
                   });
}

void QuorNoteSequenceStrip::confirmDeletePattern (int slot)
{
    const int pattern = patternOfSlot (slot);
    // Deleting needs at least two patterns, so one is left afterwards. The check comes before the
    // pattern is indexed below.
    if (song.patterns.size() < 2 || ! isValidPattern (pattern))
        return;

    // A cell counts by its note, instrument, volume and first effect; the second effect alone
    // is not worth a question.
    const auto& rows = song.patterns[(size_t) pattern].rows;
    // The first row sets the width to scan, and the smaller of it and each row's own size is used,
    // so a shorter row is not read past its end. A pattern without rows counts as unused.
    const size_t width = rows.empty() ? 0 : rows.front().size();
    const bool used = std::any_of (rows.begin(), rows.end(), [width] (const core::PatternRow& row)
    {
        for (size_t c = 0; c < juce::jmin (width, row.size()); ++c)
        {
            const auto& cell = row[c];
            if (cell.note != core::NoteColumn::emptyNote || cell.instrument != 0 || cell.volume != core::NoteColumn::noVolume
                || cell.effect != 0 || cell.param != 0)
                return true;
        }
        return false;
    });

    if (! used)
    {
        // Nothing would be lost by the test above, so the pattern goes without a question.
        deletePattern (pattern);
        return;
    }

    requestDialog ("Delete pattern " + patternLabel (pattern) + "?",
                   "This pattern has notes. Deleting it removes the pattern AND any sequence slots pointing at it. You can undo this with Ctrl+Z.",
                   {}, {}, "Delete", true,
                   [safe = SafeStrip (this), aimed = song.getPatternId (pattern)] (const juce::String&)
                   {
                       if (safe == nullptr)
                           return;
                       // The confirmation aims at the pattern, not the slot it was opened from, so
                       // it still deletes the intended pattern if that slot has since moved.
                       if (const int target = safe->findAimedPattern (aimed); target >= 0)
                           safe->deletePattern (target);
                   });
}

void QuorNoteSequenceStrip::confirmShrinkPattern (int pattern, int slot)
{
    if (sequenceLocked || ! isValidPattern (pattern))
        return;

    if (! song.patterns[(size_t) pattern].hasContentOnOddRows())
    {
        // The odd rows are empty, so halving drops no content and no question is needed. The false
        // asks for halving; the expand item passes true.
        rescalePattern (pattern, slot, false);
        return;
    }

    requestDialog ("Shrink pattern " + patternLabel (pattern) + "?",
                   "Halving the rows drops the notes on the odd rows -- they can't fit on the smaller grid. You can undo this.",
                   {}, {}, "Shrink anyway", true,
                   [safe = SafeStrip (this), aimed = song.getPatternId (pattern), slot] (const juce::String&)
                   {
                       if (safe == nullptr)
                           return;
                       const int target = safe->findAimedPattern (aimed);
                       // The slot is passed on only if it still shows this pattern, and otherwise
                       // becomes -1. The pattern is halved in both cases.
                       if (target >= 0)
                           safe->rescalePattern (target, safe->patternOfSlot (slot) == target ? slot : -1, false);
                   });
}
