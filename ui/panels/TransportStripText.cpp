// The transport strip's three popup menus and its tooltip texts.
#include "QuorNoteTransportStrip.h"

namespace quornote
{
//============================================================================== menus
juce::PopupMenu QuorNoteTransportStrip::buildRecordOptionsMenu() const
{
    // The ids are the contract with handleRecordOptionsResult, so a change here needs the matching
    // case there. They must not be 0, which JUCE keeps for a menu closed without a choice. The
    // ticks are read from the display state at the moment of building.
    juce::PopupMenu m;
    m.addSectionHeader ("Record options");
    m.addSectionHeader ("Voices  (live MIDI record)");
    m.addItem (101, "Poly  -- a held chord fans across lanes", true, recordPoly);
    m.addItem (102, "Mono  -- one lane, each note replaces", true, ! recordPoly);
    m.addSectionHeader ("Quantize");
    // Any value below 2 counts as off, which includes the default of 1. The ids in this group are
    // 200 plus the number of lines, and the handler gets the value back by subtraction.
    m.addItem (201, "Off", true, recordQuantize < 2);
    m.addItem (202, "2 lines", true, recordQuantize == 2);
    m.addItem (204, "4 lines", true, recordQuantize == 4);
    m.addItem (208, "8 lines", true, recordQuantize == 8);
    m.addSectionHeader ("Note release  (MIDI keyboard)");
    m.addItem (301, "End on release  -- writes a note-off where you lift the key", true, noteReleaseEnd);
    m.addItem (302, "Let ring  -- no note-off; sounds until the next note", true, ! noteReleaseEnd);
    m.addSeparator();
    // These two entries are disabled and can't be chosen, so the handler has no case for their
    // ids.
    m.addItem (901, "Feel (micro-timing)  -- soon", false, false);
    m.addItem (902, "Retrospective Capture  -- soon", false, false);
    return m;
}

juce::PopupMenu QuorNoteTransportStrip::buildCaptureMenu() const
{
    // Ids 1 and 2 become the drop targets 0 and 1 in handleCaptureMenuResult. The shortcuts are
    // plain label text; adding the items binds no keys.
    juce::PopupMenu m;
    m.addSectionHeader ("Capture your MIDI keyboard playing");
    m.addItem (1, "Drop it here at the cursor  (Ctrl+Shift+K)", true, false);
    m.addItem (2, "Drop it into a new pattern  (Ctrl+Shift+Alt+K)", true, false);
    m.addSeparator();
    m.addItem (3, "Browse recent takes...  -- soon", false, false);
    return m;
}

// The full wording for the More menu and the loop tooltip, where "Pattern" has room. Its modes
// must stay in step with loopChipLabel, or the chip and its tooltip would disagree.
juce::String QuorNoteTransportStrip::loopLabel() const
{
    switch (loopMode)
    {
        case 1:  return "Song";
        case 2:  return "[" + loopRangeText + "]";
        case 3:  return "Pattern";
        default: return "Off";
    }
}

juce::PopupMenu QuorNoteTransportStrip::buildMoreMenu() const
{
    juce::PopupMenu m;
    // The ids don't follow the display order, so handleMoreMenuResult has to be matched by number
    // and not by position.
    m.addItem (1, "Metronome", true, metronomeOn);
    m.addItem (3, "Follow the playing pattern", true, followOn);
    // Loop has more than two states, so the current one is written into the text instead of being
    // shown as a tick.
    m.addItem (2, "Loop: " + loopLabel(), true, false);
    return m;
}

// Turns a menu id into a callback and leaves recordPoly, recordQuantize and noteReleaseEnd alone.
// The ticks move only once the owner answers through the setters. A callback that isn't set is
// skipped.
void QuorNoteTransportStrip::handleRecordOptionsResult (int id)
{
    switch (id)
    {
        case 101: if (onRecordPolyChange) onRecordPolyChange (true); break;
        case 102: if (onRecordPolyChange) onRecordPolyChange (false); break;
        case 201: case 202: case 204: case 208:
            // The id carries the value: 204 reports 4 lines, and 201 reports 1, which stands for
            // off.
            if (onRecordQuantizeChange) onRecordQuantizeChange (id - 200);
            break;
        case 301: if (onNoteReleaseChange) onNoteReleaseChange (true); break;
        case 302: if (onNoteReleaseChange) onNoteReleaseChange (false); break;
        default: break;
    }
    // Runs after the choice has been reported, and also for an id that matched nothing, so the
    // owner hears of the closing either way.
    if (onPopupClosed)
        onPopupClosed();
}

void QuorNoteTransportStrip::handleCaptureMenuResult (int id)
{
    // Reports 0 for a drop at the cursor and 1 for a new pattern.
    if ((id == 1 || id == 2) && onCaptureDrop)
        onCaptureDrop (id - 1);
    if (onPopupClosed)
        onPopupClosed();
}

// Metronome, follow and loop callbacks carry no value: they only say that the entry was chosen,
// and the owner works out the new state and hands it back through the setters.
void QuorNoteTransportStrip::handleMoreMenuResult (int id)
{
    switch (id)
    {
        case 1: if (onMetronomeToggle) onMetronomeToggle(); break;
        case 2: if (onLoopClick) onLoopClick(); break;
        case 3: if (onFollowToggle) onFollowToggle(); break;
        default: break;
    }
    if (onPopupClosed)
        onPopupClosed();
}

void QuorNoteTransportStrip::showMenu (juce::PopupMenu menu, juce::Rectangle<int> below,
                                       void (QuorNoteTransportStrip::*handler) (int))
{
    // The menu may outlive the strip (the editor closes while it is open): then nothing fires.
    juce::Component::SafePointer<QuorNoteTransportStrip> safeThis (this);
    // The menu opens in screen coordinates, hence the conversion of the control's lower left
    // corner. The lambda keeps its own copies of the guarded pointer and the handler, because both
    // locals are gone by the time a choice arrives after this method has returned.
    showStyledPopupMenu (this, menuLnf, std::move (menu), localPointToGlobal (below.getBottomLeft()),
                         [safeThis, handler] (int id)
                         {
                             // SafePointer gives null once the component has been deleted. Passing
                             // the handler as a member pointer lets the three menus share this one
                             // check.
                             if (auto* strip = safeThis.getComponent())
                                 (strip->*handler) (id);
                         },
                         -1.0f);
}

// The menu is built anew for each showing, so its ticks match the state at that moment.
void QuorNoteTransportStrip::showRecordOptionsMenu()
{
    showMenu (buildRecordOptionsMenu(), recordOptionsRect, &QuorNoteTransportStrip::handleRecordOptionsResult);
}

void QuorNoteTransportStrip::showCaptureMenu()
{
    // Opens below the caret's rectangle and not below the whole capture chip.
    showMenu (buildCaptureMenu(), captureMenuRect, &QuorNoteTransportStrip::handleCaptureMenuResult);
}

void QuorNoteTransportStrip::showMoreMenu()
{
    showMenu (buildMoreMenu(), moreRect, &QuorNoteTransportStrip::handleMoreMenuResult);
}

//============================================================================== tooltips
juce::String QuorNoteTransportStrip::getTooltip()
{
    // The strip is a single component with many controls, so the text has to be picked from the
    // mouse position, relative to the strip.
    return tooltipAt (getMouseXYRelative());
}

// Tests the rectangles in turn, and the first hit decides. A control missing from the layout has
// an empty rectangle, which contains no point, so it needs no extra check. Each text opens with a
// title line and a summary, followed after a blank line by the details.
juce::String QuorNoteTransportStrip::tooltipAt (juce::Point<int> p) const
{
    const bool standalone = tempoItem.editable;

    if (layoutMode == 2 && moreRect.contains (p))
        return "More\nThe controls that don't fit at this width.\n\n"
               "Holds:  the metronome, follow, and loop.\n"
               "Show:  widen the window (or lower the zoom) to bring them back.";

    if (standalone && layoutMode == 0 && tapRect.contains (p))
        return "Tap tempo\nTap in time with your music to set the BPM by feel.\n\n"
               "Tap:  a few beats and " + productName + " reads your timing.\n"
               "Refine:  keep tapping and it averages them in.";

    if (spaceSwitchRect.contains (p))
    {
        if (spaceHalfAt (p) == 1)
            return "Space mode: Cursor\nSpace plays from the row your edit cursor is on.\n\n"
                   "Now:  Cursor.\nPattern:  Shift+Space plays the whole pattern instead.";
        return "Space mode: Pattern\nSpace plays the pattern you're on, from its top.\n\n"
               "Now:  Pattern -- the tracker default.\nCursor row:  Shift+Space plays from the cursor instead.";
    }

    if (recordRect.contains (p))
    {
        // Not armed is ruled out first and playing next, so the last text is left for armed but
        // stopped, the case where step recording applies.
        if (! recordArmed)
            return "Record\nArm to capture your MIDI keyboard into the pattern.\n\n"
                   "State:  not armed -- notes only audition, nothing is written.\n"
                   "Arm:  click, then press Play. Held chords fan across lanes.";
        if (playing)
            return "Record -- recording\nYour MIDI notes are landing in time, with velocity.\n\n"
                   "Lanes:  held chords fan across the track's lanes.\nOff:  click to disarm.";
        return "Record -- armed\nPress Play and your MIDI notes record at the playhead.\n\n"
               "Stopped:  with Edit Mode on, each note step-records at the cursor.\nOff:  click to disarm.";
    }

    if (recordOptionsRect.contains (p))
        return "Record options\nHow your MIDI keyboard records into the grid.\n\n"
               "Voices:  a held MIDI chord fans across lanes (Poly) or keeps one (Mono).\n"
               "Quantize:  snap recorded notes to the grid.\n"
               "Note release:  End on release (write a note-off), or Let ring.\n"
               "(The Shift-to-type-a-chord tool always makes a chord.)";

    // The chip and its caret share one text, which explains the click and the caret together.
    if (captureRect.contains (p) || captureMenuRect.contains (p))
    {
        // With the buffer off there is nothing to drop, so the text says how to switch it on
        // instead of how to use it.
        if (! captureEnabled)
            return "Capture -- off\nThe buffer that remembers your MIDI keyboard playing is off, so there's nothing to capture.\n\n"
                   "Turn on:  \"Keep a capture buffer\" on the Settings page.\n"
                   "Then:  play your MIDI keyboard freely -- Capture grabs the last thing you played, even when stopped.";
        return "Capture\n" + productName
               + " always listens to your MIDI keyboard -- even when nothing is recording. Capture keeps the last thing "
                 "you played and drops it into the grid, so a good idea is never lost.\n\n"
                 "Click:  drop your last take here at the cursor (fills empty lanes -- never overwrites).\n"
                 "Caret:  pick where it lands -- here, or a fresh pattern.\n"
                 "Keys:  Ctrl+Shift+K here, Ctrl+Shift+Alt+K to a new pattern.\n"
                 "Green bars:  it's on and hearing your keyboard.";
    }

    if (playRect.contains (p))
    {
        // As a plugin the transport and tempo belong to the host, so the Space and tempo advice
        // differs from the standalone text.
        if (standalone)
            return "Play / Stop\nPlays the whole song from the start; click again to stop.\n\n"
                   "Space:  plays the pattern (or cursor row) -- see the switch on its right.\n"
                   "Stop:  click again, or press Space while it plays.";
        return "Play / Stop\nAuditions the song from the start while your DAW is stopped.\n\n"
               "Space:  starts your DAW's transport -- QuorNote follows along.\n"
               "Tempo:  follows the host; set the BPM in your DAW.";
    }

    if (metronomeRect.contains (p))
    {
        if (metronomeOn)
            return "Metronome -- on\nA click on every beat while the song plays.\n\n"
                   "Accent:  louder on the downbeat (start of each bar).\nOff:  click to silence it.";
        return "Metronome\nA steady click to play along to.\n\n"
               "On:  click for a beat click while playing (accent on the downbeat).";
    }

    // Follow answers here only outside the narrow layout; in that one it is reached through the
    // More menu.
    if (layoutMode != 2 && followRect.contains (p))
    {
        if (followOn)
            return "Follow -- on\nThe grid and STEPS chase the playing pattern as it plays.\n\n"
                   "Scrolls:  the view moves with the playhead.\n"
                   "Off:  click (or Ctrl+F) to keep them still and edit elsewhere.";
        return "Follow\nChase the playhead, or keep the view where you're editing.\n\n"
               "Now:  off -- the view stays put while the song plays elsewhere.\n"
               "On:  click (or Ctrl+F) to follow the playing pattern.";
    }

    if (loopRect.contains (p))
    {
        // A range gets the word "range" in front, so the line reads "Now:  range [2-5]." where the
        // other modes give just "Off", "Song" or "Pattern".
        const auto label = loopMode == 2 ? "range [" + loopRangeText + "]" : loopLabel();
        return "Loop\nRepeat a section instead of playing through once.\n\n"
               "Now:  " + label + ".\n"
               "Click:  cycles Off, Pattern, then Song.\n"
               "Range:  right-click a sequence slot to loop just those patterns.";
    }

    // Checks the bounds directly instead of calling itemAt, which returns null when the tempo
    // isn't editable; the plugin would then lose its text about following the host.
    if (tempoItem.bounds.contains (p))
    {
        if (standalone)
            return "Tempo\nThe song's speed in beats per minute.\n\n"
                   "Change:  drag up/down, scroll, or double-click to type.\nSaved:  with the song.";
        return "Tempo\nBeats per minute -- follows your DAW's transport.\n\nChange:  set the tempo in your host.";
    }

    if (positionRect.contains (p))
        return "Position\nWhere playback is now, and the time elapsed.\n\n"
               "Left:  the current spot in the song.\nRight:  time since Play (mm:ss).";

    // An empty string means no tooltip, as for the gaps between controls.
    return {};
}
} // namespace quornote
