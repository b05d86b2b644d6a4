// The help pages about making sound: the quickstart, samples, kit and MIDI, and the rhythm tools.
#include "HelpWriting.h"

namespace quornote::helpwriting
{
// Each w.add call passes a stable page id, a visible title and a braced list of blocks shown in
// source order. Where the standalone app and the plugin differ, w.pick takes the app's wording
// first and the plugin's second; swapping the two would tell plugin users about a transport bar
// and app users about a DAW.
void writeQuickstartPages (HelpWriter& w)
{
    // The second paragraph joins shared text to a w.pick result with +. That compiles because the
    // pick result is a string object; two bare literals joined by + would not. Keep the shared
    // part free of host wording and put whatever depends on the product inside the pick, with the
    // trailing space left on the shared half.
    w.add ("quickstart.welcome", "Welcome", {
        P (w.pick ("QuorStation is a sampler and tracker in one app. Drop a sound on it and play it straight away -- from a MIDI keyboard, or by typing on your computer keys.",
                   "QuorNote is a sampler and tracker that lives inside your DAW. Drop a sound on it and play it straight away -- from a MIDI keyboard, from a MIDI clip on your timeline, or by typing on your computer keys when the plugin window is focused.")),
        P ("Under the sampler sits a tracker grid: the spreadsheet-style sequencer from classic tracker software, where each row is one step in time. "
           + w.pick ("Use it, ignore it, or lean on it as much as you like -- there's no single right way to work here.",
                     "Use it, ignore it, or mix it with what your DAW already does -- there's no single right way to work here.")),
        C ("New to trackers? You don't need the grid to make sound. Load a sample, play it from MIDI or your keys, and treat " + w.product()
           + " as a plain sampler until you're curious about the grid."),
    });

    // The accepted file kinds come from soundKinds with the editorDrop route rather than a typed
    // list, so this page and the instrument list page, which makes the same call, cannot disagree.
    // Inside the numbered list two steps are picked per product and one is shared, so both readers
    // still get three steps, matching the "Three steps" line above them.
    w.add ("quickstart.first_sound", "First sound in 30 seconds", {
        P ("Three steps to sound:"),
        N ({ "Drag an audio file -- " + soundKinds (formats::SoundFileRoute::editorDrop) + " -- onto the waveform strip in the middle of the window.",
             w.pick ("Click the window so it has keyboard focus, then play it: tap your computer keys (laid out like two rows of a piano), or send MIDI from a keyboard.",
                     "Click the plugin window so it has keyboard focus, then play it: tap your computer keys (laid out like two rows of a piano), or send MIDI from a clip or keyboard."),
             w.pick ("Want it in time? Press Play on the transport bar (or SPACE), and set the tempo right there on the bar.",
                     "Want it in time with the song? Press play in your DAW -- QuorNote follows the host transport and tempo on its own.") }),
        P ("That's the whole loop. From here you can drop more sounds, tune and loop them, build a beat in the RHYTHM panel, or write patterns in the grid -- whatever the track needs."),
        C ("No transport needed to try a sound: with the plugin focused, your keys and incoming MIDI play instantly whether the DAW is rolling or stopped."),
    });

    // These bullets repeat the names of the help areas by hand, and nothing in this function ties
    // them to the real grouping. Renaming, adding or dropping an area means editing this list as
    // well. The same goes for the description of the home page, the Home button and the search
    // box.
    w.add ("quickstart.what_is_here", "Finding your way around Help", {
        P ("Help opens on a home page: a card for every topic, grouped by area. Click a card to read it, use the Home button at the top of the list to come back, or type in the search box to jump straight to anything."),
        S ("The areas"),
        B ({ "Get Started -- this quickstart, plus What's New each release.",
             "Make Sound -- samples, playing across the keys, and the RHYTHM beat generator.",
             "Sequence -- the tracker grid and the effect columns.",
             "Integrate & Tweak -- DAW sync and display options.",
             "Reference -- every gesture in one place, and a glossary of tracker words." }),
        P ("Prefer the short version? Hover any button or icon in the plugin for a tooltip. Help and the tooltips say the same thing -- one's just longer."),
    });
}

// Fills in the sampler half of the help, from the small strip through loading, looping and tuning
// to the large sampler view. Several facts appear on more than one page, such as the 256
// instrument limit, the 9xx and Oxx codes, the right-click menu and the Alt gestures, so a change
// in behaviour usually means searching the whole function, not editing a single page.
void writeSamplesPages (HelpWriter& w)
{
    // Holds the product name once for the many sentences below that differ only in that name.
    // Sentences whose meaning differs between the products use w.pick instead, because swapping
    // the name alone would leave the wrong advice.
    const auto pw = w.product();

    // The strip follows the active instrument, which other pages describe as the one the keys and
    // MIDI play. That shared idea links this page to the instrument list and instrument bar pages,
    // so keep the term "active instrument" the same in all of them.
    w.add ("samples.strip", "The waveform strip", {
        P ("The waveform strip is the small waveform in the SAMPLES panel, above the tracker grid. It always shows the sample of the active instrument -- the one picked in the instrument bar above it or in the instrument list."),
        P ("Click the wave to hear the sound from that point, drag across it to select a range, and drag the L and R marks to move the loop. While a note plays, a bright playhead runs across the wave for each voice."),
        C ("Want more room? Click \"Open sampler\" in the SAMPLES header: the same waveform opens large, with the editing tools and the KEYZONES page."),
    });

    // Only the tempo sentence is picked per product, since the app can adopt the module's tempo
    // while the plugin follows its host. For example, a module written at 140 BPM sounds slow in a
    // DAW set to 120 until the user changes the DAW. The replacement warning matters because the
    // import also restarts the undo history, so Ctrl+Z cannot bring the old song back.
    w.add ("samples.load_module", "Loading a module (.xm / .mod / .s3m / .it)", {
        P ("A tracker module is a whole song in one file: its patterns, the order they play in, and every sample. " + pw + " reads .xm, .mod, .s3m and .it files."),
        P ("Drag the file onto the window, or choose Menu -> Import module... and pick it. An import box shows what the module holds before anything changes; Cancel leaves your current song as it was."),
        P ("Notes come in at the right pitch, so there's no octave to set. "
           + w.pick ("QuorStation plays the module at its own tempo, so the tempo line is just telling you what that is.",
                     "The tempo line matters here: QuorNote follows the host, so set your DAW to that tempo to hear it at the original speed.")),
        P ("In the import box you choose how the module plays back:"),
        B ({ "Authentic -- volume slides, arpeggio and vibrato behave the way the classic trackers played them. Imported modules start here.",
             "Quor -- the same effects smoothed out for a cleaner, more modern feel.",
             "Amiga sound (.mod only) -- A500, A1200 or Off; a .mod starts on A1200." }),
        C ("Importing replaces the song you have open, and its undo history starts fresh -- save first if you want to keep it. You can change the playback style later from Menu -> Playback style or the Settings page."),
    });

    // The quoted 80% is a linear level, about -1.9 dBFS, since 20 x log10(0.8) is roughly -1.94. A
    // peak at 0.5 is therefore untouched while one at 0.95 is rounded off. Both this threshold and
    // the promise that export uses the same ceiling describe audio behaviour, so recheck the
    // wording if either the live or the export path changes.
    w.add ("samples.output_safety", "Output safety (built-in ceiling)", {
        P (pw + " keeps its output below full scale on its own. Just before the sound leaves, a soft ceiling gently rounds off any peak that goes above about 80% of full scale, so a stack of loud voices never hard-clips."),
        P ("Everything quieter passes through untouched, and audio export renders through the same ceiling, so your files sound like what you heard."),
        C ("The ceiling is a safety net, not a mastering tool. If you hear the peaks squashing, turn some instruments or notes down instead."),
    });

    // Alt has two meanings near these marks: Alt+drag across the wave draws a loop, while holding
    // Alt as a mark is dropped snaps it to a zero crossing, as the loop modes page explains. Keep
    // the two descriptions distinct when editing either page.
    w.add ("samples.loop_caps", "Loop start and end (the L and R marks)", {
        P ("A looped sample shows two coloured marks on the wave: L where the loop starts and R where it ends. While a note is held, playback runs to R and jumps back to L."),
        P ("Drag a mark to move it; hold Shift for fine control. Alt+drag across the wave draws a new loop in one stroke, and the right-click menu sets the start or end at the point you clicked. Each change is one Ctrl+Z."),
    });

    // Deleting shifts numbers: with instruments 01 to 05, removing 03 clears its notes, then 04
    // becomes 03 and 05 becomes 04. That is why the text explains the confirmation prompt. The 256
    // limit is also quoted on the first-drop page; with 250 instruments loaded, a folder of ten
    // sounds would add six. Dropping on the window adds instruments, while dropping on a chip
    // replaces one.
    w.add ("samples.instrument_list", "The instrument list", {
        P ("The instrument list in the dock on the right shows every instrument of the song with its number and name. The highlighted one is the active instrument: the one your keys and MIDI play, and the one the sample panels show."),
        S ("Pick + preview"),
        P ("Click an instrument to make it active. With Auto-preview on, the click also plays it once so you hear it; turn Auto-preview off to select silently."),
        S ("Loading sounds"),
        P ("Drop " + soundKinds (formats::SoundFileRoute::editorDrop) + " files on the window to add each one as a new instrument, or drop a whole folder to load every sound in it. The + of the list offers Add empty slot, Load sample(s)... and Load folder...; dropping a file on an instrument's chip in the instrument bar replaces that instrument's sound."),
        S ("Managing slots"),
        P ("Right-click an instrument for Replace sample(s)..., Rename..., Duplicate and Delete. Deleting an instrument that notes still use asks first, because those notes are cleared and the later instruments move up one number."),
        S ("Layout"),
        P ("The INSTRUMENTS dock sits at the right of the window: drag its left edge to make it wider or narrower (180 to 560 px), or click its chevron to collapse it to a thin tab. The instrument panel under the list folds to a strip with a click on its header."),
        C ("A song holds up to 256 instruments. When a folder would go past that, the sounds that fit are loaded and the status line tells you the kit is full."),
    });

    // The settings link uses the id samples.click_audition, which is not the page's own id,
    // samples.audition. Treat the two as separate names: renaming the page does not rename the
    // setting, and the link has to keep matching the setting.
    w.add ("samples.audition", "Click to audition", {
        P ("Click anywhere on the waveform to hear the active sample from that exact point. Click past the loop end and it plays once to the end, ignoring the loop."),
        P ("If you drag the loop marks while the song plays, these clicks can get in the way. Switch auditioning off in Settings and clicks on the wave stay silent."),
        settingsLink ("samples.click_audition", "Settings: Click the strip to audition"),
    });

    // Here the settings link and the page happen to share the id samples.hud_chip, so a search and
    // replace on one would also hit the other. The two offset codes shown by the chip are
    // explained on the page about sending offsets to the grid.
    w.add ("samples.hud_chip", "The hover chip", {
        P ("Rest the mouse on the waveform and a small chip floats by the pointer: the time at that point, and the sample-offset codes (9xx and Oxx) that would start the sound from there."),
        P ("Type one of those codes into the Fx and Prm columns of the grid and the note starts from that spot. If the chip gets in your way while editing, switch it off in Settings."),
        settingsLink ("samples.hud_chip", "Settings: Show the hover chip on the strip"),
    });

    // The labels copy the right-click menu entries word for word, including the "Loop:" prefix, so
    // that readers can match them. Ping-pong passes through the loop in both directions: with L at
    // frame 100 and R at 500, playback climbs to 500, falls back to 100 and climbs again, instead
    // of jumping.
    w.add ("samples.loop_modes", "Loop modes", {
        P ("Every sample has one of three loop modes; pick it from the waveform's right-click menu:"),
        B ({ "Loop: None -- plays once from start to end. The loop points are kept, so switching back brings the same loop.",
             "Loop: Forward -- runs to R and jumps back to L for as long as the note is held.",
             "Loop: Ping-pong -- runs to R, then backwards to L, and back and forth." }),
        C ("A loop that clicks where it jumps has its ends mid-wave. Use \"Snap to Nearest Zero Crossing\" from the right-click menu, or hold Alt while you drop a mark."),
    });

    // The sampler view page says the SLICE tab is dimmed, so this text promises only a slice count
    // in the status line and a sensitivity control. Keep the direction of the drag clear: left
    // means fewer and longer slices, because lower sensitivity accepts fewer hits.
    w.add ("samples.slice_detection", "Slice detection", {
        P ("When you drop a sound, " + pw + " looks for its hits -- the sharp starts of drums or notes, called transients -- and the status line tells you how many slices it found."),
        P ("The Slice Sensitivity chip in the top bar sets how eagerly it looks: drag left for fewer, longer slices, right for more, shorter ones."),
    });

    // The sources are listed in order of preference: the file's own info, then the name, then the
    // length. Length comes last because it cannot settle the tempo alone: a 4 second loop is 120
    // BPM if it holds 8 beats but 60 BPM if it holds 4. The next page gives the dot colours for
    // these same cases.
    w.add ("samples.bpm_detection", "BPM detection", {
        P ("A dropped loop gets a tempo: " + pw + " reads it from the file's own info when it is there, from a name like \"...128bpm...\", or else guesses it from the loop's length."),
        P ("The tempo is shown on the instrument panel with a coloured dot that says where it came from. It is a label for you: it never changes the song's tempo by itself."),
    });

    // Two sets of dots share one panel but do not mean quite the same thing. For ROOT, grey means
    // no root was assigned; for TEMPO, a one-shot shows no dot at all. The last paragraph picks
    // its ending per product because only the app has its own transport tempo.
    w.add ("samples.root_tempo", "Root note and tempo (auto-detected)", {
        P ("Every sample has a root note: the note at which it plays at its recorded pitch. " + pw + " uses it to play the sample in tune, both from your keys and from notes in the pattern."),
        S ("The ROOT status dot"),
        P ("The dot next to ROOT on the instrument panel says where the root came from:"),
        B ({ "Green -- read from the file, or heard from the audio with high confidence.",
             "Gold -- heard from the audio, but less sure. If it sounds out of tune, click ROOT and set it yourself.",
             "Grey -- no root: loops and drums are left at their recorded pitch." }),
        P ("Click ROOT to pick the note yourself; your choice is kept and the dot stops guessing."),
        S ("TEMPO"),
        P ("TEMPO works the same honest way: a green dot for a real BPM the file knows (ACIDized / Apple Loops, or \"...128bpm...\" in the name), a gold dot for a length-based guess, nothing for one-shots. It's a label -- "
           + w.pick ("playback follows the song tempo on the transport bar.", "QuorNote follows your DAW's tempo for playback.")),
    });

    // Each gesture row holds one tab, with the gesture before it and the result after it, so keep
    // exactly one \t per row. PITCH and FINE add up: +2 semitones with -25 cents gives 175 cents
    // in total. Key tracking is a separate matter, which is why the closing note says that tuning
    // still affects a fixed-pitch sample.
    w.add ("samples.tune", "Tuning a sample (Pitch & Fine)", {
        P ("PITCH and FINE on the instrument panel tune the active sample. PITCH moves in semitones (one piano key per step), FINE in cents (100 cents make a semitone)."),
        S ("Setting a value"),
        K ({ "Drag up / down\tTune up or down",
             "Shift+drag\tFine control",
             "Alt+wheel\tNudge one step",
             "Double-click\tType a value" }),
        P ("The line under the boxes shows the total tuning in effect."),
        P (pw + " applies the tune on top of the root note, so a tuned sample stays in tune across the whole keyboard and in your patterns."),
        S ("Fixed one-shot vs Track key"),
        P ("Key tracking decides how the sample follows the keyboard. Track key plays it higher or lower from the root as you play -- for melodic sounds. Fixed pitch plays the same pitch on every key -- for drums and one-shots, where the root is just a label."),
        C ("Tune always applies, even to a fixed one-shot: use it to pitch a snare or kick up or down without changing which keys play it."),
    });

    // The quotes in the title are part of the visible text and so are escaped. The advice to look
    // here before deleting goes with the instrument list page, where removing an instrument still
    // in use also clears its notes.
    w.add ("samples.used_in", "\"Used in\" -- where an instrument plays", {
        P ("USED IN on the instrument panel tells you where the active instrument plays across the song: how many patterns and notes use it, in how many tracks, which slots of the arrangement, and the range of notes it plays."),
        P ("Hover it for the full list. It's the quickest way to check an instrument is unused before you delete it -- or to find where that stray sound comes from."),
    });

    // The dimmed state of SLICE and FX is a statement about the current version, so this paragraph
    // must change as soon as either tab opens, along with the slice detection page. The tab names
    // are written in capitals here and on the other pages that send readers to them.
    w.add ("samples.sampler_view", "Opening the sampler view", {
        P ("Click \"Open sampler\" in the SAMPLES header and the sampler takes over the window: the waveform opens large, and the TRACKER and RHYTHM panels fold away. Click \"Close sampler\" to get your layout back exactly as it was."),
        S ("The sub-tabs"),
        P ("Four tabs run along the top. WAVEFORM shows the sample's audio with the editing tools; KEYZONES shows which keys play which sample of the instrument."),
        P ("SLICE and FX are shown dimmed: they are not in this version yet. The view buttons on the right snap edits to zero crossings, zoom out, fit the whole sample, zoom in, and open the quick help."),
    });

    // At the closest zoom the view covers 1/512 of the sample, so a sample of 512,000 frames shows
    // 1,000 of them. The closing note is needed because Ctrl or Alt with the wheel resizes the
    // whole window, while the plain wheel and Shift+wheel act on the wave.
    w.add ("samples.navigate", "Zooming and scrolling the waveform", {
        P ("Both waveforms zoom from the whole sample down to the individual waves -- up to 512 times closer."),
        P ("The ways to get around:"),
        B ({ "Mouse wheel over the wave -- zooms in and out where you point.",
             "Shift+wheel -- slides left and right.",
             "The overview bar below the wave -- drag its window to pan, drag its edges to zoom, double-click to fit.",
             "The zoom buttons in the sampler view -- zoom out, ALL (the whole sample) and zoom in." }),
        C ("Ctrl+wheel or Alt+wheel over the wave zooms the whole window instead, like anywhere else."),
    });

    // Crop, Cut and Delete are easy to confuse, so the bullets spell out the resulting length.
    // With 200 of 1,000 frames selected, Crop leaves 200, Delete leaves 800 and Cut still leaves
    // 1,000, with silence in the gap. The undo budget is a tenth of memory, clamped: 8 GB gives
    // about 800 MB, 32 GB is held at 2 GB, and 2 GB is raised to 256 MB.
    w.add ("samples.sampler_ops", "Destructive ops in the sampler view", {
        P ("The WAVEFORM page has two rows of buttons that change the sample's audio itself:"),
        B ({ "Normalize -- as loud as it goes without distorting (-1 dBFS).",
             "Reverse -- plays the audio backwards.",
             "Fade In / Fade Out -- an equal-power fade from or to silence.",
             "Recenter -- removes a DC offset so the wave sits on the middle line.",
             "Invert -- flips the wave upside down.",
             "Silence -- wipes the audio to silence, keeping the length.",
             "Snap Loop -- moves both loop ends to the nearest zero crossing.",
             "Crop, Cut, Copy, Paste, Silence Range, Delete -- work on the selection." }),
        S ("Undo + the size cap"),
        P ("Every op is one Ctrl+Z. Undo keeps the audio each op replaced, so a long history of edits on long samples takes memory: when the history grows past its budget (a tenth of your computer's memory, between 256 MB and 2 GB) the oldest steps are dropped."),
        S ("Selecting + the Selection row"),
        P ("The scope chip at the start of the rows tells you what the buttons will change:"),
        B ({ "Drag across the wave to select a range; drag its edges to resize it (Shift = finer).",
             "With a selection, the ops act on just that part; without one, on the whole sample.",
             "Crop keeps the selection and drops the rest; Delete removes it and closes the gap.",
             "Cut leaves silence behind; Silence Range wipes without shortening.",
             "Paste replaces the selection, or lands at the start when nothing is selected.",
             "Esc or a click on an empty spot clears the selection." }),
    });

    // Where a file is dropped decides what happens: on the keyboard or sample list it joins the
    // current instrument, on the tracker grid it makes a new one. Layout needs at least two
    // samples because with one there is nothing to share out. As an example of the even mode, four
    // samples over a 128-note range would get 32 keys each. The last bullet is joined with the
    // product name, so it is a string object among plain literals.
    w.add ("samples.keyzones", "Keyzones: building a multisample", {
        P ("An instrument can hold several samples spread across the keyboard -- a multisample. The KEYZONES tab of the sampler view shows them as coloured blocks on a keyboard, with the list of samples below."),
        S ("Adding samples"),
        P ("Click \"+ Add sample\", or drop audio files on the keyboard or the list. " + pw + " puts each sample on the keys its pitch suggests:"),
        B ({ "A sample with a known root note lands around that note.",
             "Several samples share the keys between their roots.",
             "Dropping on the tracker grid makes new instruments instead." }),
        S ("The keymap"),
        P ("Click a block to select it (its row lights up in the list), double-click to open that sample in WAVEFORM. Drag a block's middle to slide it across the keys and an edge to resize it."),
        S ("Getting around"),
        P ("Scroll the wheel over the keys to zoom, drag empty space or the bar under the keys to pan. Fit frames the keys your samples use; Full shows every key."),
        S ("The Layout button"),
        P ("Layout re-maps every sample in one go (it needs two or more samples, and one Ctrl+Z takes it back):"),
        B ({ "Auto -- picks the sensible choice for what you have loaded.",
             "One per key -- each sample gets a single key.",
             "Distribute evenly -- the samples share the keyboard in equal blocks.",
             "Spread by root note -- each sample covers the keys around its own pitch." }),
        S ("Per-block options (right-click)"),
        B ({ "Fixed pitch -- the sample plays at the same pitch on every key of its block.",
             "Delete -- removes the sample from the instrument.",
             "Every change to the keymap is one Ctrl+Z in " + pw + "." }),
    });

    // The 1.48 second limit follows from the code's range: the highest value, FF, times 256 frames
    // is 65,280 frames, which lasts about 1.48 seconds at 44.1 kHz. At a higher sample rate the
    // same frame count is shorter, hence "up to about". Oxx scales with the sample's length
    // instead, so it can reach the late part of a long sample that 9xx cannot.
    w.add ("samples.send_to_grid", "Sending offsets to the tracker grid", {
        P ("Right-click a point on the wave and choose Send to Grid: it writes a sample-offset effect into the cell under the grid cursor, so that note starts playing from the point you clicked. 9xx sets an exact frame (up to about 1.48 seconds in); Oxx sets a percentage of the length and works on any sample."),
        P ("The one your Settings prefer comes first. When the cursor's cell already has an offset, its start point is marked on the wave, so you can see where the note will begin."),
    });
}

// These pages cover playing sounds live, and most of them describe the instrument bar and its
// chips. The ids and titles speak of loops and tabs while the text says instruments and chips; the
// ids are separate from the visible words, so wording can change without touching them.
void writeKitMidiPages (HelpWriter& w)
{
    // A separate local from the one in writeSamplesPages, since each function receives its own
    // writer reference and builds its text independently.
    const auto pw = w.product();

    // A dropped sound, its instrument and its chip are introduced here as one chain, and the pages
    // after this one rely on it: dropping creates the instrument, the chip selects it, and the
    // keys play whichever is selected.
    w.add ("kit_midi.playground", "The loop playground", {
        P ("Before you write a single pattern, " + pw + " is already a playground: drop a loop or a sound, and play it straight away from your computer keys, the on-screen keyboard or a MIDI keyboard."),
        P ("Each sound you drop becomes an instrument with its own chip in the instrument bar. Click a chip (or scroll over the bar) to switch which one you play; " + pw + " plays the active instrument at whatever pitch you press."),
    });

    // The first drop differs only because the song starts with no instruments. Later drops follow
    // one rule: add at the next number and make it active, unless the target is an existing chip.
    // A module is the exception, since it replaces the whole song, which is why the save reminder
    // appears here as well as on the import page.
    w.add ("kit_midi.first_vs_next", "The first drop is different", {
        P ("A new song has no instruments yet, so the first sound you drop becomes instrument 01 and is active at once: your keys, the on-screen keyboard and MIDI all play it straight away."),
        P ("Every sound after that is added as the next instrument, up to 256, and becomes the active one, so you always hear what you just dropped. " + pw + " never replaces a sound you already have unless you drop onto its chip."),
        C ("Dropping a tracker module is different again: it replaces the whole song. Save first if you want to keep what you have."),
    });

    // Chip numbers are hexadecimal and start at 01, so the tenth instrument reads 0A and the
    // sixteenth reads 10. The note label appears only for one sample mapped to one key; an
    // instrument spread over several keys has no single note to show.
    w.add ("kit_midi.tab_badges", "Tab note labels", {
        P ("Each chip in the instrument bar shows the instrument's number in hex (01, 02, ... 0A) and its name. The active chip is highlighted and underlined, and a chip flashes whenever its instrument starts a note."),
        P ("An instrument that sits on a single key -- one sample mapped to one note in KEYZONES -- also shows that note as a small label on its chip, so you can see at a glance which key plays it."),
    });

    // Replacing through a chip keeps the instrument's number, and pattern notes refer to that
    // number, so they pick up the new sound without being edited. Adding through the bar or the
    // window gives a new number and leaves existing notes as they were.
    w.add ("kit_midi.adding_loops", "Adding more loops", {
        P ("Add more sounds whenever you like:"),
        B ({ "Drop files on an empty part of the instrument bar, or anywhere on the window, to add each as a new instrument.",
             "Click the + chip to add an empty slot, then drop a sound on it or use its right-click menu to load one." }),
        P ("Drop a file on an existing chip to replace that instrument's sound while keeping its number, so the notes in your patterns play the new sound."),
    });

    // The figure of four applies to the playheads drawn on the wave, not to how many notes may
    // sound. The closing note covers the one case where a new note ends an old voice: a repeat of
    // the same pitch. Two different pitches simply overlap.
    w.add ("kit_midi.polyphony", "Stacking loops (polyphony)", {
        P ("Every note you play gets its own voice, so you can hold several keys and stack the same loop at different pitches. Each voice shows its own playhead on the waveform, up to four at a time."),
        C ("Playing the same note again releases the voice already on that note first, so a held key never doubles up."),
    });

    w.add ("kit_midi.qwerty_jam", "QWERTY and the active tab", {
        P ("With the window focused, your computer keys play the active instrument like two rows of a piano:"),
        B ({ "Z to M (with S D G H J as the black keys) play the lower octave.",
             "Q to I (with 2 3 5 6 7 as the black keys) play one octave up." }),
        P ("The Oct readout in the sequence strip sets which octave that is. Switch instruments with the instrument bar or the instrument list; the keys always play the active one."),
    });

    // Program numbers on the wire start at 0 and instruments at 01, so the instrument is the
    // program plus one: program 9 picks the tenth, shown as 0A on its chip. A program value runs
    // from 0 to 127, so on its own it reaches no further than the first 128 instruments. The link
    // points to the general settings id, not to this page's id.
    w.add ("kit_midi.program_change", "MIDI Program Change", {
        P ("A MIDI Program Change message can switch the active instrument: program 0 (shown as 1 on many devices) picks instrument 01, program 1 picks 02, and so on. A program number beyond your last instrument is ignored. " + pw + " listens for it by default."),
        settingsLink ("general.midi_pc", "Turn this on or off in Settings"),
    });
}

// No text here uses w.pick or the product name, so each sentence must hold for both the app and
// the plugin. Wrap a sentence in w.pick before adding anything about the host or the transport.
void writeRhythmPages (HelpWriter& w)
{
    // Spreading hits evenly leaves gaps that differ by at most one row. For 7 hits over 16 steps
    // the gaps are five of 2 and two of 3, which add up to 16 and give the uneven feel the tip
    // promises. Gaps swaps hits and rests, so the same setting would stamp 9 hits instead of 7.
    w.add ("rhythm.panel", "The RHYTHM panel", {
        P ("The RHYTHM panel builds beats and lines for you. Its EUCLID tab spreads a number of hits as evenly as they go over a number of steps -- the uneven spacing is what makes the groove."),
        S ("Shaping it"),
        P ("Drag or scroll the dials: HITS (how many beats), STEPS (how many rows the rhythm spans), ROTATE (slide the pattern around), ACCENTS (louder hits among them), NOTE and PLAY. The ring shows the rhythm as a clock face; scroll it for more hits, Shift+scroll for more steps, drag it sideways to rotate."),
        S ("Stamping into the grid"),
        P ("Stamp writes the rhythm into the grid as real notes, starting at the cursor row of the cursor's track. Gaps flips it first, so hits land where the rests were."),
        C ("One Ctrl+Z takes back a whole stamp. Try 7 hits over 16 steps for an instant off-kilter groove."),
    });

    // In "3 over 8" the first number is HITS and the second is STEPS, giving gaps of 3, 3 and 2.
    // The polyrhythm works because the lengths differ: 8 and 12 rows line up again only after 24
    // rows, that is three passes of one against two of the other.
    w.add ("rhythm.grooves", "Grooves and rhythm shapes", {
        P ("Click the rhythm name to browse famous rhythms from around the world; picking one sets the hits, steps and rotation for you. Some shapes to start from:"),
        B ({ "3 over 8 -- the tresillo, the backbone of much dance music.",
             "5 over 8 and 7 over 16 -- busier, rolling patterns; rotate them to move the downbeat." }),
        P ("Different STEPS on two tracks make a polyrhythm: stamp 3 over 8 on one and 4 over 12 on another and let them drift against each other."),
    });

    // The short codes copy the labels on the PLAY control, so they are spelled exactly as shown
    // there, including the + - ~ ? endings. NOTE changes meaning with the mode, from the note
    // itself to the key of the scale, which is why it is explained after the modes and not before.
    w.add ("rhythm.payloads", "Melodic payloads (what each hit plays)", {
        P ("PLAY decides what each hit plays: 1 a single note, OCT the root plus its octave, 5th a power chord; the chord modes walk a sus, 7th, m7, M7, minor or major chord; the scale modes walk a scale -- scl+ up, scl- down, scl~ bouncing, scl? wandering."),
        P ("NOTE sets the note, or the key in the scale modes. Click the scale name to choose the scale, and scroll it to walk over more octaves -- always in key."),
        C ("Set PLAY to scl+ and stamp on a melodic instrument for an instant line in key."),
    });

    // Steps and grid rows are two views of the same notes, so an edit in either one shows in the
    // other. Alt acts on values because the plain wheel is already taken by scrolling the lanes.
    // The help link carries the id and title of the page added just below, so rename them
    // together.
    w.add ("rhythm.steps", "The step sequencer (STEPS)", {
        P ("The STEPS tab of the RHYTHM panel is a click-to-build step grid of the pattern you are on. Every lane of every track has its own row of steps, and every step is a row of the tracker grid -- both views always show the same notes."),
        S ("Building a beat"),
        P ("Click a step to place a note, click again to clear it, and drag to paint across steps. Shift+click places a medium hit and Alt+click a soft one."),
        S ("The edit lens (HITS / VOL / FX / NOTE)"),
        P ("The lens buttons switch what a click or Alt+scroll changes:"),
        B ({ "HITS -- place and clear notes.",
             "VOL -- set how loud each hit is (Alt+scroll or Alt+drag).",
             "FX -- click a step to pick an effect; Alt+scroll tweaks its value.",
             "NOTE -- set the note a step plays; right-click picks it from a list." }),
        P ("Plain scrolling moves the list of lanes; Alt is the modifier for value edits. The ? button opens a quick legend of the four lenses."),
        C ("Steps you never gave a note play the lane's own note: set it on the lane's chip at the left."),
        helpLink ("rhythm.steps_nav", "STEPS: lanes, bars, and getting around"),
    });

    // Continues the STEPS page with layout and navigation, leaving note editing to the page above.
    // Bars come from Lines Per Beat: at 4 lines per beat, a bar of four beats covers 16 steps.
    // Follow decides which pattern is shown, so with it off the visible steps may not be the ones
    // playing, and the green badge is there to tell the user.
    w.add ("rhythm.steps_nav", "STEPS: lanes, bars, and getting around", {
        S ("Lanes"),
        P ("A track with several lanes shows a band with its lanes stacked below. Click the band to fold the lanes into one read-only summary row, click again to unfold; Alt-click folds or unfolds every track. The fold-all button does the same for all of them."),
        S ("Bars"),
        P ("Steps are grouped into beats and bars by the song's Lines Per Beat, so the downbeats line up with the tracker grid's bar lines. When there are more lanes than fit, the wheel scrolls the list; the steps stay put."),
        S ("Which pattern, and moving between them"),
        P ("STEPS shows the pattern the grid is on. With Follow on it tracks the playing pattern; with Follow off it stays on your edit pattern and a green badge marks what's playing. Click < and > in the header to step through the song's patterns."),
        C ("Lanes themselves are added and removed in the tracker grid, with the - / + in the track's header."),
        helpLink ("grid.lanes", "Lanes: several voices on one track"),
    });
}
} // namespace quornote::helpwriting
