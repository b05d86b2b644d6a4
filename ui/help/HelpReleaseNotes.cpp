// The release notes: one page per released version, newest first, then the beta notes.
#include "HelpWriting.h"

namespace quornote::helpwriting
{
namespace
{
// Builds the page for the newest release by making one add call on the writer; nothing is
// returned, so the call is the whole effect. The page writers below follow the same shape. A later
// release needs a writer of its own and a call above this one's in writeReleaseNotes, since
// defining the function alone adds no page.
void writeV031 (HelpWriter& w)
{
    // The three arguments are the page id, the title the reader sees, and the page body in reading
    // order. The id spells the version with underscores because the dot already separates the
    // "whatsnew" group from the page name: v0.3.1 becomes whatsnew.v0_3_1. The id and title are
    // separate literals, so nothing keeps the two version numbers in step; change them together.
    // The closing link names its target page by string, so the compiler won't notice if that page
    // is renamed.
    w.add ("whatsnew.v0_3_1", "v0.3.1 -- Public Beta", {
        P ("This batch is about playing in and finding your way around: record your MIDI keyboard straight into the grid, grab takes you already played, and run anything by name -- plus a big pass of clearer help and a stack of fixes."),
        P ("Record straight into the grid:"),
        B ({ "A new REC button by Play: arm it, press play, and every note from your MIDI keyboard lands in the pattern with its velocity. Held chords fan across the track's lanes; note-offs keep the real lengths. Armed but stopped (Edit Mode on) it step-records instead.",
             "A pill names the chord you're playing as you record.",
             "Record options behind the REC caret: Voices (Poly / Mono), Quantize, and Note release -- all remembered." }),
        P ("Retrospective Capture -- never lose a take:"),
        B ({ "A rolling buffer keeps the last few minutes of MIDI you play -- even stopped, even with REC off.",
             "The CAP control lights up and counts waiting takes; its flyout lists them (a mini piano-roll, how long ago, length, a chord tag) -- drop one at the cursor or into a new pattern.",
             "Preview any take before you commit it, at song tempo, through its own instrument or one you pick.",
             "Quick keys: Ctrl+Shift+K grabs the newest at the cursor, Ctrl+Shift+Alt+K into a new pattern." }),
        P ("Command palette -- press Ctrl+P to find and run anything:"),
        B ({ "Fuzzy-search every action, setting and help page, and run it by name. Each row shows its keyboard shortcut, and a command that can't run right now says why instead of doing nothing.",
             "Favourites: pin with Ctrl+F, then run from anywhere with Alt+1-9.",
             "Reaches the whole app -- plus two things nothing else could: Panic (silence every note at once) and typed loop points." }),
        P ("Also in this release:"),
        B ({ "A master volume -- drag across the top-bar meter to set how loud you hear it (red + MUTED at zero). A listening level; your exported files are unaffected.",
             "The sampler is one editor -- the big and small waveforms are unified (stereo, range-select, Alt+drag loops, the hover chip); it opens fullscreen with a Scope readout.",
             "Clearer help -- hover tips rewritten as tidy cards (several wrong ones fixed), a Ctrl+P help page, and three saved settings added to the Settings page.",
             "Fixes -- settings survive a restart, the meter no longer freezes when quiet, long-sample undo can't lose audio, multi-lane edits land right, pickers fit any zoom, and more." }),
        helpLink ("display.command_palette", "The command palette, in full"),
    });
}

// Hands over the v0.3.0 page: an introduction, seven headed sections and a closing link. The
// introduction calls this the biggest release since the standalone, which leans on the v0.2.0 page
// announcing that app, so the wording only holds while each page keeps speaking from its own
// moment.
void writeV030 (HelpWriter& w)
{
    // The id drops the trailing zero: v0.3.0 is whatsnew.v0_3, not v0_3_0, so an id can't be
    // worked out mechanically from the title. It is also the leading part of whatsnew.v0_3_1,
    // which means a search by prefix would find both pages; compare whole ids. Order matters
    // inside the body too: the module formats section promises the Amiga sound "below", so that
    // section has to stay after it. The Keep timing item rests on simple arithmetic: 64 rows at 4
    // rows per beat last 16 beats, and so do 128 rows at 8.
    w.add ("whatsnew.v0_3", "v0.3.0 -- Public Beta", {
        P ("The biggest release since the standalone: a full step sequencer, note lanes on every track, a reworked Lines Per Beat, a rebuilt transport bar, and three more module formats with authentic Amiga sound."),
        P ("A step sequencer in the RHYTHM panel:"),
        B ({ "STEPS -- click steps on and off to build a beat, one row of steps per lane of every track.",
             "Four edit lenses -- HITS, VOL, FX and NOTE -- switch what a click or Alt+scroll changes on a step.",
             "It writes the real pattern: every step is a row of the tracker grid, so both views always agree.",
             "Fold a busy multi-lane track into one summary row; Alt-click a track's band folds or unfolds them all." }),
        P ("Lanes -- several notes on one track:"),
        B ({ "Up to 10 side-by-side lanes on a track, added and removed with the - / + in its header.",
             "Hold Shift while you type notes to stack a chord across the lanes.",
             "Removing a lane keeps its notes -- the + brings them straight back." }),
        P ("Lines Per Beat, reworked:"),
        B ({ "The LPB readout in the sequence strip sets how many rows make one beat.",
             "Straight values 2/4/8/16/32 and triplet values 3/6/12/24, or a custom value up to 256.",
             "Keep timing: Double or Halve every pattern's rows together with the LPB, so the song sounds the same on a finer or coarser grid.",
             "Bar lines in the grid follow the LPB, and Page Up / Page Down can snap to the next beat or bar." }),
        P ("A rebuilt transport bar:"),
        B ({ "Play / Stop, the position and elapsed time, and the tempo side by side.",
             "A space switch: SPACE plays the pattern from its top or from the cursor row; Shift+SPACE does the other.",
             "A metronome with an accented downbeat, and a loop chip that cycles Off, Pattern and Song.",
             "Follow keeps the grid and STEPS on the playing pattern; turn it off to edit elsewhere." }),
        P ("Three more module formats:"),
        B ({ "S3M (.s3m) and IT (.it) modules import like XM -- drag one onto the window or use Menu -> Import module...",
             "Amiga .mod files now come in with their own playback settings, ready for the Amiga sound below." }),
        P ("Authentic Amiga sound for .mod:"),
        B ({ "Pick A500 (warm, softer highs), A1200 (bright and crisp) or Off in the Settings page.",
             "Imported .mod songs start on A1200; every other song starts Off.",
             "It colours the whole song and is saved with it, so it comes back when you reopen the file." }),
        P ("Editing and display:"),
        B ({ "Four colour themes: Bright, Classic, Petrol and Phosphor.",
             "Whole-UI zoom from 50% to 200% -- Ctrl+scroll anywhere, 5% a step.",
             "Insert and delete rows for the lane, the whole track or every track (the Ins readout)." }),
        helpLink ("rhythm.steps", "How the step sequencer works"),
    });
}

// Hands over the v0.2.2 page. It differs from its neighbours in having a plain closing paragraph
// between the last list and the link, which limits the fidelity items above it to one playback
// style. Moving or dropping that paragraph would make those items read as changes to every song.
void writeV022 (HelpWriter& w)
{
    // The closing paragraph uses the names Authentic and Quor without explaining them, because the
    // v0.2.1 page is where they are introduced. If that page is reworded, keep the two names the
    // same here. The trailing comma after the link is legal in a braced list and lets entries be
    // added or moved without touching their neighbours.
    w.add ("whatsnew.v0_2_2", "v0.2.2 -- Public Beta", {
        P ("This release adds Amiga .mod import, plus a batch of fixes that make imported modules -- both .mod and .xm -- play closer to the original tracker."),
        P ("Import Amiga .mod modules:"),
        B ({ "Drag a .mod file onto the window, or choose Menu -> Import module..., and it opens through the same import box as an XM.",
             "Its samples become instruments and its patterns and order come in ready to play.",
             "The import box names the format, the channel count and the tempo before you load it." }),
        P ("Imported modules play more faithfully:"),
        B ({ "Volume slides run on every tick after the first, the way the classic trackers did.",
             "Vibrato and tremolo keep their speed and depth between rows.",
             "Pattern breaks and jumps land on the right row of the right slot.",
             "Arpeggio cycles through its three notes on each tick.",
             "Sample offsets past the end of a sample no longer start it at a random place.",
             "Tempo and speed changes inside a song take effect on the row they are written." }),
        P ("All of this is Authentic-style behaviour -- Quor style and your own songs are unaffected."),
        helpLink ("samples.load_module", "How to load a module"),
    });
}

// Hands over the v0.2.1 page, which introduces the module import box and the two playback styles
// that the v0.2.2 page takes as known. It ends on its last section with no link to a help page; a
// link is optional in the body.
void writeV021 (HelpWriter& w)
{
    // Each string in an inner list must be followed by a comma unless it is the last. C++ joins
    // neighbouring literals, so a forgotten comma still compiles and silently runs two items
    // together as one. The Standalone section holds a single string but keeps the braces, so a
    // second item can be added in the same form as elsewhere.
    w.add ("whatsnew.v0_2_1", "v0.2.1 -- Public Beta", {
        P ("This release is all about imported modules: a proper import box when you open an XM, a choice of how it plays back, and a batch of fixes so XM files sound much closer to the original -- plus built-in output safety and an app icon for the standalone."),
        P ("The module import box:"),
        B ({ "Opening a module shows what it holds first: its name, format, channels, patterns and instruments.",
             "Choose the playback style right there before the song loads.",
             "Cancel leaves your current song exactly as it was.",
             "A file that can't be read says why instead of loading half a song." }),
        P ("Playback style -- Authentic or Quor:"),
        B ({ "Authentic plays volume slides, arpeggio and vibrato the way the classic trackers did.",
             "Quor smooths them for a cleaner, more modern feel.",
             "Switch any time from Menu -> Playback style or the Settings page; it is saved with the song." }),
        P ("Imported modules play more faithfully:"),
        B ({ "Instrument volumes and panning come across as the module set them.",
             "Note-offs and key-offs end notes where the module ends them.",
             "Sample loops keep their forward or ping-pong mode.",
             "Finetune of each sample is kept, so notes land in tune.",
             "Empty pattern rows and long patterns import without losing their length." }),
        P ("Output safety:"),
        B ({ "A soft ceiling on the output keeps even a pile of loud voices below full scale, so nothing hard-clips.",
             "Quiet passages are untouched -- the ceiling only works on the loudest peaks." }),
        P ("More fixes:"),
        B ({ "Loading a new song stops every note of the old one.",
             "Undo after an import starts fresh, so it can't undo into the previous song." }),
        P ("Standalone:"),
        B ({ "QuorStation has its own application icon." }),
    });
}

// Hands over the v0.2.0 page, the longest body here, with an introduction and eight headed
// sections. "The biggest release yet" is true as said at that release, and v0.3.0 later measures
// itself against it, so bringing this text up to date would make the two pages contradict each
// other.
void writeV020 (HelpWriter& w)
{
    // As with v0.3.0, the zero is left out of the id, giving whatsnew.v0_2, which is also how the
    // ids of v0.2.1 and v0.2.2 begin. From this release on the titles say Public Beta, while the
    // earlier ones say Closed Beta; the stage is typed into each title, so a change of stage
    // doesn't rewrite older pages. On the Euclidean item: 3 hits spread over 8 steps can't be
    // exactly equal, so they fall 3, 3 and 2 steps apart, which still adds up to 8.
    w.add ("whatsnew.v0_2", "v0.2.0 -- Public Beta", {
        P ("The biggest release yet. QuorNote now runs as a standalone app too, has its own transport bar, builds multisample instruments, generates rhythms and melodies, tunes samples, and reads/writes .quor song files -- plus a rewritten Help and a stack of fixes."),
        P ("QuorStation -- the standalone app:"),
        B ({ "The same tracker, sampler and engine as the plug-in, in a window of its own -- no DAW needed.",
             "Audio settings pick the output device, sample rate, buffer size and MIDI inputs, and are remembered.",
             "Your songs save as .quor files that the plug-in opens too." }),
        P ("The transport bar:"),
        B ({ "Play / Stop right on the bar, or SPACE.",
             "A tempo field -- drag, scroll or double-click to type the BPM.",
             "A position readout with the elapsed time.",
             "Tap tempo in the standalone app: tap a few beats to set the BPM by feel." }),
        P ("Multisample instruments (the KEYZONES tab):"),
        B ({ "Drop several samples into one instrument and each lands on the keys its pitch suggests.",
             "Drag a block's middle to move it across the keys, or an edge to resize it.",
             "Layout re-maps every sample in one go: one per key, evenly, or by root note.",
             "Double-click a block to open that sample in the Waveform tab." }),
        P ("Tune a sample:"),
        B ({ "PITCH and FINE on the instrument panel tune a sample in semitones and cents -- drag, or Alt+scroll to nudge." }),
        P ("The RHYTHM generator:"),
        B ({ "Spread any number of hits evenly over the steps for instant Euclidean grooves.",
             "Rotate and accent the rhythm, or flip it with Gaps.",
             "Play modes turn the hits into chords or scale walks that always stay in key.",
             "Stamp writes the rhythm into the grid at the cursor; one Ctrl+Z takes it back." }),
        P ("Files, in the Menu:"),
        B ({ "New, Open, Save and Save As for .quor songs.",
             "Open Recent lists your last ten songs.",
             "Import a tracker module, a sample or an instrument.",
             "Export an instrument to a file of its own.",
             "Export the song as audio." }),
        P ("Help, chrome and display:"),
        B ({ "A rewritten Help with a home page, topics and a search box.",
             "A Settings page next to Help, with every option in one place.",
             "Undo and redo buttons in the top bar that name what they will change.",
             "Whole-UI zoom, saved between sessions." }),
        P ("Fixes:"),
        B ({ "Loop points survive saving and reopening a song.",
             "A sample dropped while the song plays no longer stutters the audio.",
             "Deleting an instrument renumbers the notes that used the ones after it.",
             "Long patterns scroll smoothly.",
             "The grid keeps its cursor when you switch patterns.",
             "Pop-ups stay inside the window at every zoom." }),
    });
}

// Hands over the v0.1.6 page, the last of the closed beta. Its sections follow the order in which
// the introduction announces them: self-tuning samples, moving around the waveform, Delete, then
// fixes. Keep that order if either side is edited.
void writeV016 (HelpWriter& w)
{
    // The tuning items take care to separate what is known from what is guessed, and that
    // distinction should survive rewording. Length alone can't settle a loop's tempo: a 2-second
    // loop is 120 BPM if it holds 4 beats but 60 BPM if it holds 2, which is why the text calls
    // that case a guess.
    w.add ("whatsnew.v0_1_6", "v0.1.6 -- Closed Beta", {
        P ("Two big things this time: samples that tune themselves when you drop them in, and a proper way to get around the waveform once you've zoomed in. Plus a real Delete in the sampler and a batch of fixes."),
        P ("Samples that tune themselves:"),
        B ({ "A dropped sample's root note is read from the file when it has one, or heard from the audio.",
             "A coloured dot by ROOT tells you where the note came from: green from the file or heard for sure, gold for a guess.",
             "Loops get a tempo the same honest way: from the file, from its name, or a guess from its length.",
             "Click the root to set it yourself whenever the guess is wrong." }),
        P ("Get around a zoomed-in waveform:"),
        B ({ "Scroll the wheel over the waveform to zoom in and out where you point.",
             "Shift+scroll slides left and right.",
             "The overview bar below shows the whole sample: drag its window to pan, its edges to zoom, double-click to fit." }),
        P ("Sampler editing:"),
        B ({ "Delete removes the selection and closes the gap; Silence Range wipes it without shortening.",
             "Every edit is one Ctrl+Z away." }),
        P ("Fixes:"),
        B ({ "Loop caps no longer jump when you click near them.",
             "Stereo samples draw both channels.",
             "Very short samples can still be looped.",
             "The preview playhead stops at the end of a one-shot.",
             "Zooming keeps the point under the mouse in place." }),
    });
}

// Hands over the v0.1.5 page: an introduction and six headed sections, ending with the fixes. Like
// the other release pages it takes nothing from the writer but the add call, so its text is the
// same on each run.
void writeV015 (HelpWriter& w)
{
    // Product names, key names and limits such as the 256 instruments are plain text here, not
    // read from the constants or key bindings of the program. Changing one of those elsewhere
    // leaves this page as it is, which suits a record of what that release offered.
    w.add ("whatsnew.v0_1_5", "v0.1.5 -- Closed Beta", {
        P ("The big one this time: a proper home for your instruments -- a list, a full sample inspector with preview, and faster loading -- plus undo you can actually see in the top bar."),
        P ("An instrument list panel:"),
        B ({ "Every instrument of the song in one list, with its number and name.",
             "Click one to make it the active instrument; Auto-preview plays it as you click." }),
        P ("Inspect and preview any sample:"),
        B ({ "The instrument panel shows the sample's waveform with its loop.",
             "Length, sample rate, bit depth, channels and loop mode at a glance.",
             "USED IN tells you where the instrument plays across the song.",
             "Preview plays the sample at the keyboard's current octave.",
             "Loop preview keeps it sounding until you press stop." }),
        P ("Load sounds, fast:"),
        B ({ "Drop WAV, AIFF, FLAC or OGG files anywhere on the window -- each becomes a new instrument.",
             "Drop a whole folder to load every sound in it, one per slot.",
             "Drop a file on an instrument's chip to replace its sound.",
             "Loading happens without interrupting playback.",
             "A song holds up to 256 instruments." }),
        P ("Undo, where you can see it:"),
        B ({ "Undo and redo buttons in the top bar.",
             "They name the edit they will take back or put back.",
             "Ctrl+Z and Ctrl+Y (or Ctrl+Shift+Z) do the same." }),
        P ("Tidier, and easier to live in:"),
        B ({ "Panels fold to their header with a click.",
             "The dock on the right can be resized.",
             "Tooltips explain every control; switch them off in Settings.",
             "The window remembers its zoom." }),
        P ("Fixes:"),
        B ({ "Renaming an instrument no longer loses its loop.",
             "Deleting the last instrument leaves an empty slot you can drop into.",
             "Samples with odd sample rates play at the right pitch." }),
    });
}

void writeV014 (HelpWriter& w)
{
    // Menu paths are written with "->" and dashes as "--", as on the other pages. Keeping the
    // literals to plain ASCII means the text doesn't depend on the encoding the compiler assumes
    // for the source.
    w.add ("whatsnew.v0_1_4", "v0.1.4 -- Closed Beta", {
        P ("The headline this time: you can drag a FastTracker II module straight into QuorNote. You can also watch the pattern play the way you like, scrolling is smoother, and almost every edit can now be undone."),
        P ("Load FastTracker II modules:"),
        B ({ "Drop an .xm file on the window, or use Menu -> Import module..., and its patterns, order and instruments come in.",
             "Single instruments come in from .xi files the same way." }),
        P ("Watch the pattern your way (Settings -> Pattern view):"),
        B ({ "The grid can follow the playhead, or stay where you are editing.",
             "Bar lines and beat rows are shaded so you can read the timing.",
             "The playing row is highlighted across every track." }),
        P ("Smoother and friendlier:"),
        B ({ "The grid scrolls smoothly while the song plays.",
             "Tracks scroll sideways with Shift+wheel when they don't all fit.",
             "Hovering a column explains what it holds.",
             "The status line describes the effect under the cursor." }),
        P ("Undo covers almost everything now:"),
        B ({ "Notes, effects, tracks, patterns, the sequence and sample edits all go through Ctrl+Z and Ctrl+Y." }),
        P ("Fixes:"),
        B ({ "Note-offs no longer cut the next note in the same track.",
             "Copying across tracks keeps every column.",
             "Tempo changes inside a pattern apply on the right row.",
             "Empty instrument numbers inherit the last instrument of the track.",
             "Very long patterns no longer slow the editor down." }),
    });
}

// Hands over the v0.1.3 page. Its section on pop-ups opening inside the window goes further than
// the v0.1.2 page, which only reports that value pop-ups no longer open behind it, so the two
// statements belong to different releases and shouldn't be merged.
void writeV013 (HelpWriter& w)
{
    // Volumes are quoted in hex, as the grid shows them: 7F is 127 and counts as full. The two hex
    // digits of Cxx could express up to FF, or 255, so the clamp matters: C90 asks for 144 and
    // ends up at 127, while C40 asks for 64 and is left alone.
    w.add ("whatsnew.v0_1_3", "v0.1.3 -- Closed Beta", {
        P ("This update adds a plain-language way to pick effects, moves every pop-up and dialog inside the plugin window, and stops a cell's volume from going past full. Here's what changed:"),
        P ("Choose an effect by name:"),
        B ({ "Right-click a cell and pick an effect from a list of names, with a line explaining each one.",
             "Faders set its value, split into two where the effect takes two numbers." }),
        P ("Pop-ups and dialogs now open inside the window:"),
        B ({ "Confirmations, pickers and value pop-ups sit over the editor instead of floating elsewhere on screen.",
             "A dimmed backdrop shows which one is open; a click outside closes it.",
             "Esc always closes the one on top." }),
        P ("Fixes:"),
        B ({ "A cell's volume stops at 7F (full) instead of wrapping around.",
             "Set Volume (Cxx) is clamped to 7F the same way.",
             "Typing an effect code no longer moves the cursor off the cell." }),
    });
}

// Hands over the v0.1.2 page. The fixes are not the last section here: an "Also" section follows
// them, so don't rely on the final list of a page being its fixes.
void writeV012 (HelpWriter& w)
{
    // The introduction names three things and the sections take them in turn: the reworked
    // pop-ups, the ones that were hidden, and What's New being pointed out after an update. Adding
    // a section without mentioning it above would leave the introduction incomplete.
    w.add ("whatsnew.v0_1_2", "v0.1.2 -- Closed Beta", {
        P ("This update reworks the Set Volume and Set Pan pop-ups, fixes the ones that could end up hidden behind the plugin, and starts opening What's New for you when you update. Here's what changed:"),
        P ("Value pop-ups:"),
        B ({ "Set Volume and Set Pan open a fader with value chips, so you can drag or click a common value.",
             "The fader shows the value in hex and as a plain number." }),
        P ("Fixes:"),
        B ({ "Value pop-ups no longer open behind the window.",
             "Closing a pop-up returns the keyboard to the grid." }),
        P ("Also:"),
        B ({ "After an update, the welcome card points you to What's New once." }),
    });
}

// Hands over the v0.1.1 page, about editing in the grid. The - / + it mentions are keys that
// change the octave, not the - / + in a track header that add and remove lanes on the v0.3.0 page.
void writeV011 (HelpWriter& w)
{
    // The id carries all three numbers because the last one isn't zero; compare whatsnew.v0_1 for
    // the first beta, which is the start of this id as well as of the ids up to v0_1_6.
    w.add ("whatsnew.v0_1_1", "v0.1.1 -- Closed Beta", {
        P ("Thanks for the early feedback -- this update is all about making the tracker grid faster and friendlier to edit. Here's what's new:"),
        P ("Work on one column at a time:"),
        B ({ "Left and Right move between the note, instrument, volume and effect columns.",
             "Tab and Shift+Tab hop to the next or previous lane and track.",
             "Alt+Delete clears just the column group under the cursor." }),
        P ("Faster effect + note entry:"),
        B ({ "Type hex digits straight into the effect and parameter columns.",
             "The - / + keys change the octave while the Note column is focused.",
             "The Step readout sets how far the cursor moves after each note." }),
        P ("Fixes:"),
        B ({ "The cursor no longer jumps to the top when a pattern is edited.",
             "Held keys don't pile up extra notes.",
             "The grid redraws correctly after a zoom change." }),
    });
}

// Hands over the page for the first beta, the oldest one here. It has an introduction and one
// headed list, with no section for fixes because there is no earlier release to compare with.
void writeV01 (HelpWriter& w)
{
    // The title itself says v0.1 with no third number, so here the id and the title agree without
    // dropping anything, unlike v0.2.0 and v0.3.0.
    w.add ("whatsnew.v0_1", "v0.1 -- Closed Beta", {
        P ("Welcome to the QuorNote closed beta -- the very first build we're putting in people's hands. Thanks for trying it this early."),
        P ("What's in this release:"),
        B ({ "A sampler: drop a sound on the waveform strip and play it from your MIDI keyboard or your computer keys.",
             "Loops with draggable start and end marks, forward or ping-pong.",
             "A tracker grid to write patterns in, with notes, instruments, volumes and effects.",
             "The classic tracker effect columns, shown in hex.",
             "Songs saved with your project." }),
    });
}

// Hands over the general beta advice, which belongs to no single release and so has no version in
// its id. Unlike the release pages, its body depends on values fetched when it runs: the product
// name from the writer and the community invite address.
void writeBetaNotes (HelpWriter& w)
{
    // The body is a named vector, not a list written inside the add call, because its length isn't
    // fixed: four blocks without an invite and five with one. It can't be const, since the button
    // may be appended and the vector is moved from at the end. The product name is joined in at
    // run time, so this sentence follows whatever name the writer supplies.
    std::vector<DocBlock> blocks {
        P ("This is an early version. Plenty is still missing or half-built, and you will run into bugs. That's expected at this stage, and nothing here is final."),
        P ("A few habits that help:"),
        B ({ "Save often, and keep your work backed up in the host project.",
             "If something breaks, note it down while it's fresh. The more specific, the better: what you did, what you expected, what happened, your DAW + OS, and steps to reproduce it.",
             "Feature ideas are just as welcome as bug reports." }),
        P ("Every report genuinely shapes where " + w.product() + " goes next. Thank you for helping shape the beta."),
    };
    // A button that leads nowhere is worse than none: it is offered only once there is an invite.
    if (communityInviteUrl().isNotEmpty())
        blocks.push_back (makeCommunityButton());
    // The move gives the blocks up to the call, so the vector's contents must not be relied on
    // afterwards. The optional button therefore has to be appended before this point, where it
    // lands after the closing thanks.
    w.add ("whatsnew.beta_notes", "It's an early beta -- read this", std::move (blocks));
}
} // namespace

// The one function here visible to other source files; the page writers sit in an unnamed
// namespace and can be reached only through it. It makes thirteen calls, twelve releases and the
// beta notes, and each call adds one page. The same writer is passed to them all, so the pages
// reach it in the order of the calls.
void writeReleaseNotes (HelpWriter& w)
{
    // The newest release goes first, and a new one belongs directly above this line. Nothing sorts
    // the pages by version, so the sequence of these calls is what puts v0.3.1 ahead of v0.3.0.
    writeV031 (w);
    writeV030 (w);
    writeV022 (w);
    writeV021 (w);
    writeV020 (w);
    // The closed beta releases start here and run down to v0.1, still newest first.
    writeV016 (w);
    writeV015 (w);
    writeV014 (w);
    writeV013 (w);
    writeV012 (w);
    writeV011 (w);
    writeV01 (w);
    // Kept last because it isn't a release: placed higher up, it would break the run of versions.
    writeBetaNotes (w);
}
} // namespace quornote::helpwriting
