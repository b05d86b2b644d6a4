// The help pages about the tracker grid.
#include "HelpWriting.h"

namespace quornote::helpwriting
{
// Adds its pages in reading order to a writer whose topic the caller has already set. The page ids
// are more than labels, because links quote them as plain strings: renaming grid.tracks, for
// example, also means changing the link on the lanes page and the one on the track header gestures
// page. The order of the blocks inside the braces is the order on the page.
void writeGridPages (HelpWriter& w)
{
    // Fetched once because three of these pages join it into their sentences. It has to be a
    // string object, since + cannot join two plain literals, and the sentences built around it
    // rely on that.
    const auto pw = w.product();

    // Explains rows, tracks and slots before any other page here uses the words, so it has to stay
    // in front.
    w.add ("grid.what_is_it", "The tracker grid in 30 seconds", {
        P ("The tracker grid in the TRACKER panel is a pattern written as a table. Time runs downwards: each row is one step, and the row numbers on the left count them in hex. Each column of tracks is one voice that plays side by side with the others."),
        P ("Click a cell, type notes on your computer keys, and press SPACE to hear the pattern play from the top. A song is a chain of patterns, lined up in the sequence strip above the grid."),
    });

    // The ranges differ from column to column: an instrument runs from 01 to FF, which is 1 to
    // 255, while volume stops at 7F, which is 127. Blank is not zero in either: a blank instrument
    // repeats the track's last one and a blank volume plays at full, so silence has to be written
    // as 00.
    w.add ("grid.cell_anatomy", "What's in a cell", {
        P ("Every cell of a track has these columns, left to right:"),
        B ({ "Note -- the pitch, like C-4; --- is empty and plays nothing new.",
             "Instrument -- which instrument plays it, in hex (01-FF); blank keeps the track's last instrument.",
             "Volume -- 00 (silent) to 7F (full); blank plays at full.",
             "Fx / Prm and F2 / P2 -- two effect commands, each a code and a two-digit hex value." }),
        P ("Hover a column's label above the grid to see what it holds. Right-click any cell for the effect list and its options."),
    });

    w.add ("grid.writing_notes", "Writing notes with the keyboard", {
        P ("Click any cell in the Note column to focus it, then type on the QWERTY keyboard -- it's laid out like two rows of a piano. Each key writes its note into the focused cell and plays it, and the cursor drops to the next row so you can keep typing."),
        S ("The two keyboard rows"),
        K ({ "Z X C V B N M\tWhite keys, lower row (C D E F G A B)",
             "S D G H J\tBlack keys, lower row",
             "Q W E R T Y U I\tWhite keys, one octave up",
             "2 3 5 6 7\tBlack keys, upper row" }),
        S ("Choosing the octave"),
        P ("The \"Oct:\" readout in the sequence strip sets which octave you write at -- click it, scroll over it, or press the - / + keys with the Note column focused. The lower row starts at the Oct value and the upper row is one octave higher, so at Oct 4 the Z key plays C-4 and Q plays C-5."),
        C ("Hold a key down and it just keeps playing the audition sound -- no extra notes pile up. One press writes one note, the cursor moves on by your Step amount, and the sound holds until you let go (same when you're live-recording with the transport rolling)."),
    });

    // Esc has two jobs, so the condition in brackets has to stay: with a block selected it clears
    // the selection, and the mode switches only when nothing is selected.
    w.add ("grid.edit_mode", "Edit Mode (writing notes)", {
        P ("Edit Mode decides whether typing writes into the grid. When it is on, the pattern has a red border and the EDIT badge in the sequence strip is lit: every note you type is written. When it is off, your keys only audition the sound."),
        P ("Press Esc (with nothing selected) or click the EDIT badge to switch it. SPACE plays and stops the pattern whichever way it is set."),
        C ("Jamming and don't want to write anything by accident? Turn Edit Mode off and play freely."),
    });

    // Describes SPACE with the switch at Pattern. With the switch at Cursor the two shortcuts
    // trade places, so the text names the switch as well. The transport bar page tells the same
    // rule from the switch's side, and a change to either shortcut has to be made in both.
    w.add ("grid.hearing", "Hearing your pattern", {
        P ("Press SPACE to play the pattern you are on from its top, and SPACE again to stop. Shift+SPACE plays from the cursor's row instead; the space switch on the transport bar swaps the two."),
        P ("While it plays, " + pw + " highlights the playing row, and with Follow on the grid scrolls along with it. Mute (M) and Solo (S) in a track's header silence tracks while you listen."),
    });

    // Two settings have nearly the same name, and the callout keeps them apart: this one acts on
    // the computer keyboard, the one in the record options on a MIDI keyboard. The settings link
    // at the end uses the same id as the page, so that one string names both a help page and a
    // setting.
    w.add ("grid.auto_note_off", "Note release (typing)", {
        P ("A typed note normally rings until the next note in its lane -- the classic tracker way. With note release on, letting go of the key writes a note-off (===) right there, so the note ends where you lift it."),
        P ("It suits playing notes live by holding keys; leave it off when you type notes in step by step. The toggle sits in the sequence strip between LPB and the +, and the Settings page has the same switch."),
        P ("To end a note by hand, press 1 in the Note column: it writes a note-off in that cell."),
        C ("This only covers notes typed on the computer keyboard. Notes recorded from a MIDI keyboard have their own release setting in the record options."),
        settingsLink ("grid.auto_note_off", "Settings: Note release (typing)"),
    });

    // Quantize moves a note to the nearest row of the chosen spacing. At 4, a note played on row 5
    // goes to row 4 and one on row 7 goes to row 8, while Off leaves them on 5 and 7. Voices
    // matters when keys overlap: three held keys fill three lanes under Poly and leave one note
    // under Mono.
    w.add ("grid.record_options", "Live MIDI record options", {
        P ("Arm REC on the transport bar and press Play: notes from your MIDI keyboard are written into the pattern in time, with their velocity. The caret next to REC opens three options, all remembered."),
        S ("Voices  (live MIDI record)"),
        P ("Poly: a held chord fans out across the track's lanes, one note per lane. Mono: only one note is kept, so a single line stays clean."),
        P ("Armed but stopped, with Edit Mode on, each note step-records at the cursor instead."),
        S ("Quantize"),
        P ("Snaps recorded notes to the grid: Off lands them on the exact row played, 2 / 4 / 8 snap to the nearest 2, 4 or 8-line row. Ctrl+Q cycles through them."),
        S ("Note release  (MIDI keyboard)"),
        P ("End on release writes a note-off where you lift the key, so notes keep their real lengths. Let ring writes none, and each note sounds until the next one on its lane."),
        C ("While you record, a pill shows the name of the chord you are holding."),
    });

    // Follows a take from the control through browsing and preview to the drop. The pause that
    // splits takes is counted in beats, so its length in seconds depends on the tempo: the default
    // of 5 beats lasts 2.5 seconds at 120 BPM and 5 seconds at 60. A preview writes nothing, so
    // the undo note at the end speaks of the drop alone.
    w.add ("grid.capture", "Retrospective Capture: grab what you just played", {
        P (pw + " keeps listening to your MIDI keyboard even when nothing is recording. Capture remembers the last few minutes you played, split into takes, so a good idea is never lost."),
        S ("The CAP control"),
        P ("CAP sits on the transport bar. Its green bars show it is hearing your keyboard, and it counts the takes waiting. Click it to open the flyout of takes."),
        S ("Browsing your takes"),
        P ("Each take is listed with a mini piano-roll, how long ago you played it, its length and a chord tag. Newest first."),
        S ("Hearing a take first"),
        P ("Preview a take before you use it: it plays at the song tempo, through the instrument you played it with or one you pick."),
        P ("Stop the preview any time; nothing is written until you drop the take."),
        S ("Where it lands"),
        P ("Drop a take at the cursor, where it fills empty lanes and never overwrites notes, or into a fresh pattern of its own. Ctrl+Shift+K drops the newest take at the cursor, Ctrl+Shift+Alt+K into a new pattern."),
        S ("New take after N beats"),
        P ("A pause at least this long starts a new take: from 2 to 12 beats, 5 by default. It follows the tempo, so it feels the same at any speed."),
        P ("Set it on the CAP flyout or the Settings page, where you can also turn the capture buffer off altogether."),
        C ("One Ctrl+Z takes back a dropped take."),
    });

    // The distance of Page Up and Page Down is left open here because it is a setting with a page
    // of its own, which comes next. Shift extends the selection with the arrow and page keys, but
    // with Tab it reverses the direction, so the two uses are told in separate sections.
    w.add ("grid.navigation", "Moving around", {
        P ("The arrow keys move the cursor: Up and Down one row (wrapping at the ends), Left and Right across the columns of a track and on into the next one. Home and End jump to the first and last row; Page Up and Page Down jump by the page amount."),
        S ("Hopping tracks"),
        P ("Tab moves to the next lane or track, Shift+Tab back. Click a cell to put the cursor straight there, and Shift+wheel scrolls sideways when the tracks don't all fit."),
        S ("Selecting"),
        P ("Drag across cells, or hold Shift with the arrows, Page Up / Page Down, Home or End, to select a block. Ctrl+A selects the whole pattern. Esc clears the selection."),
        C ("Ctrl+G jumps to a row by number."),
    });

    // Beat and Bar aim at a line, while the numbers count rows. At an LPB of 4 a bar is 16 rows,
    // so from row 5 Page Down goes to row 8 with Beat, to row 16 with Bar, and to row 21 with the
    // plain 16.
    w.add ("grid.page_jump", "Page jump (Page Up / Page Down)", {
        P ("The Page readout in the sequence strip sets what Page Up and Page Down move the cursor by:"),
        B ({ "Beat -- to the next beat line (rows per beat = the LPB).",
             "Bar -- to the next bar line (four beats); the default.",
             "4 / 8 / 16 / 32 -- that many rows." }),
        P ("Beat and Bar land on a downbeat even when you start between lines. Change it by dragging the readout, Alt+scroll, or right-click."),
    });

    // Both kinds of marker derive from the LPB: at 4 a beat row comes every 4 rows and a bar line
    // every 16, at 6 they come every 6 and every 24. The four-beat bar is also written into the
    // page jump text, and the two have to agree.
    w.add ("grid.bar_markers", "Bar markers", {
        P ("The grid shades every beat row and draws a stronger line at the start of every bar, so you can read the timing at a glance. A beat is LPB rows and a bar is four beats."),
        P ("Change the Lines Per Beat and the markers move with it, and the Page jump's Beat and Bar steps follow the same lines."),
    });

    // The keys differ in how much they take: one cell or block, one column group, or a whole row.
    // Only the last of these shifts the rows below. The closing note comes from a helper of its
    // own because a DAW can take the key only from the plug-in; the standalone program shares its
    // keyboard with no host.
    w.add ("grid.clearing", "Clearing cells", {
        P ("Press Delete or Backspace in Edit Mode to clear the cell under the cursor; the cursor moves on by the Step amount. With a block selected, Delete clears the whole block."),
        P ("Alt+Delete clears only the column group the cursor is on (just the notes, or just the effects) across the selection. Shift+Delete removes the whole row and pulls the rows below up; Insert opens an empty row."),
        makePluginOnlyCallout ("Delete goes to the grid only while the plugin window has keyboard focus. If your DAW gets the key instead, click the grid first."),
    });

    // The figure of 200 steps is typed into the sentence, so a change to the real limit has to be
    // repeated here by hand. The closing note is again for the plug-in, where two programs answer
    // to Ctrl+Z and the one last clicked gets the key.
    w.add ("grid.undo_redo", "Undo and redo", {
        P ("Ctrl+Z undoes the last edit and Ctrl+Y (or Ctrl+Shift+Z) puts it back. Every edit counts: notes, effects, tracks, patterns, the sequence, samples and instruments."),
        P ("The undo and redo buttons in the top bar name what they will change -- hover them to see it. " + pw + " keeps up to 200 steps."),
        makePluginOnlyCallout ("Safest: use the top-bar buttons. Once you have clicked your DAW, its own Ctrl+Z can undo the wrong thing."),
    });

    // Scope comes from where the cursor stands, not from the shape of the block. With eight rows
    // selected and the cursor in an effect column, Ctrl+Shift+C takes eight rows of effects, and
    // Ctrl+Shift+V lays them over eight other rows without touching the notes there. The scoped
    // cut is Alt+X, which does not follow the Ctrl+Shift pattern of the other two.
    w.add ("grid.copy_paste", "Copy, cut, paste (and FX-only)", {
        P ("Select a block of cells first -- drag across them, or Shift with the arrow keys."),
        S ("Whole-cell copy / cut / paste"),
        K ({ "Ctrl+C\tCopy the selection",
             "Ctrl+X\tCut the selection",
             "Ctrl+V\tPaste at the cursor" }),
        S ("Scoped -- the FX-only trick"),
        P ("Ctrl+Shift+C copies only the column group the cursor is on: put the cursor in the effect columns and only the effects are copied; Alt+X cuts them the same way."),
        P ("Ctrl+Shift+V pastes aligned to that group, so effects land in the effect columns and leave the notes alone."),
        C ("Use it to copy a volume slide or a pattern of offsets onto notes you already wrote."),
    });

    // Tells how to enter an effect and leaves the meaning of the codes to the effects topic, so a
    // new code is described there and not here.
    w.add ("grid.effects_intro", "Effects (Fx and Prm columns)", {
        P ("Each cell has two effect slots: a code (Fx) and a two-digit hex value (Prm). Together they change how the note plays on that row."),
        B ({ "Type the code and the value in hex with Edit Mode on.",
             "Or right-click a cell and pick the effect by name from the list; faders set its value.",
             "Alt+scroll over a value nudges it.",
             "The status line describes the effect under the cursor in plain words.",
             "A second pair (F2 / P2) lets one row carry two effects." }),
        C ("Not sure what a code does? Open Effects in this Help for every code, grouped by what it does."),
    });

    // Doubling moves a note from row n to row 2n, so row 3 becomes row 6 and nothing is lost.
    // Halving has room only for even rows: row 6 becomes 3, but row 5 would need row 2.5. That is
    // why only shrinking carries a warning.
    w.add ("grid.pattern_length", "Pattern length", {
        P ("Every pattern has its own number of rows. The chip in the bottom-right corner of a slot in the sequence strip shows it."),
        P ("Drag the chip or Alt+scroll over it to step through 16, 32, 48, 64, 96 and 128 rows; right-click it for the full list and a custom length."),
        P ("Expand rows x2 and Shrink rows /2 rescale a pattern, keeping the spacing of its notes."),
        C ("Shrink rows /2 drops the notes on the odd rows -- it asks first, and one Ctrl+Z brings them back."),
    });

    // Tracks belong to the song and not to one pattern, so adding or deleting one changes every
    // pattern, and the opening says so before the commands. The link at the end leads to the track
    // header gestures, which link back here, so each page depends on the other's id.
    w.add ("grid.tracks", "Tracks: add, remove, rename, reorder", {
        P ("A pattern has up to 64 tracks side by side, and every pattern of the song has the same tracks."),
        S ("Add / duplicate / delete"),
        P ("Click the + at the right end of the header row to add a track. Right-click a track's header for Add Track Before, Add Track After, Duplicate Track and Delete Track. Deleting a track that holds notes asks first."),
        S ("Rename / colour / reorder"),
        P ("Double-click the name to rename it, or use Rename Track... in the menu; Track Colour picks one of the theme's colours. Drag a header sideways to move the track."),
        C ("The same menu holds Mute, Solo, Track Volume and Track Pan."),
        helpLink ("gestures.track_header", "See the full mouse vocabulary for the header row"),
    });

    // Three things that look alike have to stay apart: removing a lane hides notes that + can
    // bring back, folding changes the view while the lanes keep playing, and deleting a track, on
    // the page before, removes it. With Shift held, the chord is written when the keys are let go,
    // so three keys give one row with notes in three lanes.
    w.add ("grid.lanes", "Lanes: several voices on one track", {
        P ("A track can hold up to 10 lanes: side-by-side note columns that play at the same time. Use them for a chord, or a whole kick / snare / hat groove on one track."),
        S ("Adding and removing lanes"),
        P ("Click the + and - in the track's header, or use Ctrl+Shift+Right and Ctrl+Shift+Left. Removing a lane keeps its notes -- the + brings them back."),
        S ("Typing a chord (hold Shift)"),
        P ("Hold Shift and press several note keys: the notes fan out across the lanes of the row when you let go."),
        S ("Reading a multi-lane track"),
        P ("A strip of lane numbers above the grid marks each lane. Tab and Shift+Tab step from lane to lane."),
        C ("\"Keep only lanes with notes\" in the track menu tidies up empty lanes in one go."),
        S ("Folding a track's lanes (step sequencer)"),
        P ("In the STEPS view a multi-lane track can fold its lanes into one summary row. That only changes the view; the lanes keep playing."),
        C ("In the grid itself the fold button of a track cycles Full, Effects-only and Folded."),
        helpLink ("grid.tracks", "Tracks: add, remove, rename, reorder"),
    });

    // Shift is part of the gesture because the plain wheel already scrolls rows and Ctrl with the
    // wheel zooms the window.
    w.add ("grid.hscroll", "Scrolling across tracks", {
        P ("When the tracks are wider than the TRACKER panel, a scroll bar appears under the grid. Drag it, or hold Shift and roll the wheel over the grid."),
        P ("The cursor brings its own track into view: Tab and the arrow keys scroll the grid for you."),
    });

    // A slot points to a pattern and does not own it, so two slots can play the same one, and an
    // edit made through either shows in both. That is why the text speaks of changing which
    // pattern a slot plays.
    w.add ("grid.sequence_strip", "Sequence strip (multiple patterns)", {
        P ("The sequence strip above the grid is the song's arrangement: a row of slots, each playing one pattern, left to right."),
        S ("Playing + browsing"),
        P ("Click a slot to show its pattern in the grid; double-click to play from there."),
        S ("Editing the sequence"),
        P ("The + after the last slot adds a new pattern. Drag a slot sideways to reorder; Alt+scroll or its < > chevrons change which pattern it plays. Right-click a slot for its menu, including looping a range of slots. Click SEQ at the left to lock the order against stray clicks."),
        S ("The readouts (right side)"),
        P ("Oct (the typing octave), Step (rows the cursor moves after a note), LPB (lines per beat), Page (the page jump) and Ins (what inserting a row shifts), plus the note-release toggle and the EDIT badge."),
        C ("Every readout changes by drag, Alt+scroll or right-click."),
    });

    // Rows per minute are the tempo times the LPB: at 120 BPM an LPB of 4 plays 8 rows a second
    // and an LPB of 8 plays 16. Double evens this out, since 64 rows at LPB 4 become 128 rows at
    // LPB 8, which is 16 beats either way. The limit in the callout is hex: 14 is 20 in decimal,
    // so the effect reaches an LPB of 19 at most, while the menu goes to 256.
    w.add ("grid.lpb", "Lines Per Beat (LPB) + grid", {
        P ("Lines Per Beat is how many rows make one beat. A higher LPB gives a finer grid and plays the rows faster at the same tempo."),
        S ("The menu"),
        P ("Right-click the LPB readout: Straight 2 / 4 / 8 / 16 / 32, Triplet 3 / 6 / 12 / 24, or Custom up to 256."),
        S ("Keep timing (whole song)"),
        P ("Double or Halve every pattern's rows together with the LPB, so the song sounds the same on a finer or coarser grid."),
        C ("The effect Fxx with a value below 14 hex sets the LPB from inside a pattern."),
    });
}
} // namespace quornote::helpwriting
