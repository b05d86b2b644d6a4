// The help pages about the transport and the host, the display, the effect codes, every gesture,
// and the glossary.
#include "HelpWriting.h"

namespace quornote::helpwriting
{
// Adds the pages on playback, files and the host. Where the two programs differ, w.pick takes the
// standalone text first and the plug-in text second; swapping them would tell each reader the
// other's story. Three pages, on loading, host sync and multiple instances, end with the extra
// arguments false and true, and all three speak only of running inside a DAW. A page for both
// programs leaves these arguments out.
void writeDawPages (HelpWriter& w)
{
    // Stands in sentences that both wordings share. Where a text writes QuorNote or QuorStation
    // outright, it means that one program, whichever of the two is running, so those names must
    // not be replaced with pw.
    const auto pw = w.product();

    // Play, tempo and tap tempo have two texts because the DAW owns the transport in the plug-in;
    // the other controls behave alike and have one. What Shift+SPACE does is told relative to the
    // switch: set to Cursor, SPACE starts at the cursor's row and Shift+SPACE at the top of the
    // pattern. Tapping works from the gaps between taps, so taps half a second apart give 120 BPM.
    w.add ("daw.transport_bar", "The transport bar", {
        P ("The TRANSPORT panel holds everything about playing the song: Play / Stop, REC and CAP, the space switch, the position, the tempo, the metronome, Follow and the loop chip."),
        S ("Play / Stop"),
        P (w.pick ("Play plays the whole song from the start; click again to stop.",
                   "Play auditions the song from the start while your DAW is stopped; click again to stop. While the DAW plays, the transport follows it.")),
        S ("What SPACE does -- Pattern or Cursor"),
        P ("The space switch sets what SPACE plays: Pattern plays the pattern you're on from its top (the tracker default), Cursor plays from the row your edit cursor is on."),
        P ("Shift+SPACE always does the other one, and SPACE again stops."),
        S ("Position + clock"),
        P ("The position readout shows where playback is in the song, and the time since you pressed Play (mm:ss)."),
        S ("Tempo (BPM)"),
        P (w.pick ("The tempo field is the song's speed in beats per minute, saved with the song. Drag it up or down, scroll over it, or double-click to type.",
                   "The tempo field shows the BPM, which follows your DAW's transport -- set the tempo in your host.")),
        S ("Metronome"),
        P ("Click the metronome for a click on every beat while the song plays, louder on the downbeat at the start of each bar. Click again to silence it."),
        S ("Tap tempo"),
        P (w.pick ("Tap TAP in time with your music: after a few beats " + pw + " sets the BPM from your timing, and keeps averaging as you tap on.",
                   "TAP sets the tempo by tapping in the standalone app; in the plug-in the tempo comes from your DAW.")),
        C ("In a narrow window the metronome, Follow and the loop chip move into the More button."),
        helpLink ("daw.loop_modes", "More: Loop control"),
    });

    // A range is not one of the three states a click steps through. It is set from a slot's menu,
    // and a click then leads to Off rather than to the next mode. The last section covers both
    // programs in one text because the same chip does different work: it moves the play position
    // itself in the standalone app, but in the plug-in it only decides how the DAW's position maps
    // onto the song.
    w.add ("daw.loop_modes", "Loop control", {
        P ("The loop chip on the transport bar repeats a section instead of playing through once. Click it to cycle Off, Pattern (the playing pattern over and over) and Song (back to the start at the end)."),
        S ("Set a loop range"),
        P ("Right-click a slot of the sequence strip to loop just a range of slots; the chip then shows the range. Click the chip to go back to Off."),
        S ("Standalone vs plugin"),
        P ("In the standalone app the loop chip steers playback directly. In the plug-in the DAW's position drives " + pw + ": in Pattern mode the current pattern repeats under the DAW's timeline, in Song mode the song follows the timeline from its start."),
    });

    // The file and folder names have to be exact, since a reader copies them; the hidden .vst3
    // folder in the home directory is where Linux hosts look for a user's plug-ins. The name is
    // written out instead of using pw because it is always the plug-in that gets installed.
    w.add ("daw.loading", "Loading QuorNote in your DAW", {
        P ("QuorNote is a VST3 instrument. Copy QuorNote.vst3 into the .vst3 folder in your home directory (~/.vst3), or the system-wide VST3 folder, and let your DAW scan for new plug-ins."),
        P ("Add it to an instrument track like any synth. The track's MIDI -- clips or a live keyboard -- plays it, and its stereo output goes to the track."),
    }, false, true);

    // The title is picked along with the text, so this page has two titles but one id, and a link
    // has to go by the id. The first version speaks to somebody already inside the app, the second
    // introduces it to a plug-in user. The sections below are shared because they describe the
    // standalone app in both cases.
    w.add ("daw.standalone", w.pick ("You're in the standalone app", "The standalone app"), {
        P (w.pick ("QuorStation is the desktop app -- the same tracker, sampler and engine as the QuorNote plugin, with no DAW required. It's a normal window you can maximize or take fullscreen.",
                   "QuorNote also runs on its own as a desktop app called QuorStation -- the same tracker, sampler and engine, no DAW required. It's a normal window you can maximize or take fullscreen, and everything you know from the plugin works the same way.")),
        S ("Playback"),
        P ("The transport bar drives playback itself: Play, the tempo field, tap tempo, the metronome and the loop chip all work without a host."),
        S ("Your songs"),
        P ("Songs save as .quor files from the top-bar Menu, and Open Recent brings back the last ten you used."),
        S ("Sound output"),
        P ("Menu -> Audio settings... picks the output device, the sample rate, the buffer size and the MIDI inputs."),
        helpLink ("daw.audio_device", "Set up: Audio device"),
    });

    // The buffer size is a trade between delay and load: 256 frames at 48000 Hz last about 5
    // milliseconds, 1024 about 21. The larger one answers later but gives the computer more time
    // to fill it, which is why the callout suggests it against crackles. The text names
    // QuorStation throughout, so it also makes sense when read in the plug-in.
    w.add ("daw.audio_device", "Choosing your audio device (standalone)", {
        P ("In QuorStation, open Menu -> Audio settings... to choose where the sound goes and which MIDI keyboards it listens to."),
        S ("What you can set"),
        B ({ "Output device -- one of your ALSA sound outputs.",
             "Output channels -- up to two, left and right.",
             "Sample rate and buffer size -- a smaller buffer answers faster but works the computer harder.",
             "MIDI inputs -- tick each keyboard or controller you want to play from." }),
        C ("QuorStation remembers these between runs. If you hear crackles, pick a bigger buffer size."),
    });

    // Splits by whether the DAW is rolling, because that decides who is in charge. An audition
    // started here lasts only until the DAW starts. The link uses another label than the one on
    // the transport bar page but the same id: labels are free, ids are not.
    w.add ("daw.transport", "Host transport sync", {
        P ("In a DAW, QuorNote follows the host: when the DAW plays, the song plays at the DAW's tempo and position, and stops when it stops."),
        P ("While the DAW is stopped, the Play button and SPACE let you audition the song on your own; the next time the DAW rolls, it takes over again."),
        helpLink ("daw.loop_modes", "More: Loop control (Pattern vs Song)"),
    }, false, true);

    // The title and both paragraphs are picked one by one, and they agree because each pick asks
    // the same writer. The two versions of the first paragraph share their wording about kit tabs
    // and velocity, so a change to that rule has to be made in both strings.
    w.add ("daw.midi_input", w.pick ("Playing from a MIDI keyboard", "MIDI from your DAW"), {
        P (w.pick ("Notes come straight from whatever MIDI keyboard or controller you picked in Audio settings. Each note picks a kit tab via its note assignment (see Kit & MIDI -> Tab note labels). Velocity, note-on, note-off all respected.",
                   "The MIDI clip on the track where QuorNote sits sends notes to the plugin. Each note picks a kit tab via its note assignment (see Kit & MIDI -> Tab note labels). Velocity, note-on, note-off all respected.")),
        P (w.pick ("Nothing to route: pick the device once and play. It's the same path the tracker grid records through, so anything you can play, you can record.",
                   "If your DAW lets you route an external MIDI keyboard through the track, that works too -- same path. Hardware controllers and DAW clips both feel identical to QuorNote.")),
    });

    // Only the end of the sentence is picked, as the two wordings differ in just the place to drop
    // the file. Positions in the file are whole rows: at an LPB of 4 a row is a quarter of a beat,
    // so a note that an effect delays within its row loses that delay.
    w.add ("daw.midi_dragout", "Drag a pattern out as MIDI", {
        P ("The MIDI chip in the top bar turns the current pattern into a MIDI file: drag it out and drop it "
           + w.pick ("on a DAW's arrangement, a folder, or the desktop.", "on your DAW's arrangement, a folder, or the desktop.")),
        S ("What crosses over"),
        P ("The notes, their velocity (how hard each one hits), and each instrument's own MIDI channel. The effect columns and any timing finer than one row are left behind."),
        C ("The velocity of notes without a volume is set in Settings -> MIDI."),
    });

    // The opening joins a picked start to a shared list, so what gets saved is stated once and
    // cannot differ between the programs. The + after w.pick works because the result is a string
    // object. The second paragraph is picked whole, since the plug-in has two ways to save, with
    // the project or as a file, and the standalone app has one.
    w.add ("daw.save_reload", w.pick ("Saving your work", "Saving with your project"), {
        P (w.pick ("Everything QuorStation holds saves into a .quor song file", "Everything QuorNote holds saves with your DAW project")
           + ": the kit (samples + their note assignments + loop points + all settings), the pattern grid contents, the current tab, the zoom level, and so on."),
        P (w.pick ("Save and open your songs from the top-bar Menu (Save / Save As / Open). It's the same .quor file the QuorNote plugin reads, so you can carry a song straight into your DAW and back.",
                   "Reload the project and everything comes back exactly as you left it. You can also save and open your session as a .quor file from the top-bar Menu (Save / Save As / Open), independently of the host project -- handy for moving a song between sessions or hosts, or over to the QuorStation desktop app.")),
        S ("Starting over"),
        P ("Menu -> New starts an empty song. If your song has unsaved changes you are asked first, so nothing is lost by accident."),
    });

    // The 10-minute limit also appears on the tempo effects page, where it is what ends a render
    // of a song that jumps backwards forever; both places have to give the same figure. It bounds
    // the file size too: two channels of 32-bit float at 96000 Hz take 768000 bytes a second,
    // about 461 MB for 10 minutes. The callout matches the master volume page, which calls that
    // volume a listening level.
    w.add ("daw.export_audio", "Export audio (render to a file)", {
        P ("Menu -> Export audio... renders the song to a sound file, faster than real time, in the background. A progress bar shows how far it is, and Cancel stops it."),
        S ("What to render"),
        B ({ "Whole song -- from the start to the end of the sequence.",
             "Loop range -- just the slots between the loop markers.",
             "Current pattern -- the pattern you are on, once." }),
        S ("Quality + tail"),
        P ("Choose WAV (16 or 24-bit, or 32-bit float), FLAC (24-bit) or Ogg Vorbis, at 44100, 48000 or 96000 Hz. Notes ring out into a release tail at the end, and Normalize can bring the loudest peak up to just below full scale. A render is at most 10 minutes long."),
        C ("A file with the same name is replaced. The master volume doesn't touch exports: files always render at full level."),
    });

    // The kinds of sound file are not typed in. soundKinds gives the list for a route, and there
    // are three here: the file chooser, a drop on the window, and a drop on the samples. Each call
    // has to use the route of the gesture its sentence describes, or the reader is shown the wrong
    // list. The results differ as well: the first two routes make new instruments, the third adds
    // to the active one.
    w.add ("daw.import_export", "Import & export instruments, modules, samples", {
        P ("The top-bar Menu moves sounds and songs in and out of " + pw + "."),
        S ("Instruments"),
        P ("Export instrument (.quorinst)... saves the active instrument -- its samples, key map, loop points and tune -- to one file. Import instrument (.quorinst)... adds one to your song as a new instrument."),
        S ("Modules + samples"),
        P ("Import module... opens an .xm, .mod, .s3m or .it song (replacing the current one) or adds an .xi instrument. Import sample... loads "
           + soundKinds (formats::SoundFileRoute::chooser) + " files as new instruments. A drop on the window does the same with "
           + soundKinds (formats::SoundFileRoute::editorDrop) + " files; a drop on the sample list or the keyboard of SAMPLES adds "
           + soundKinds (formats::SoundFileRoute::sampleDrop) + " files to the active instrument."),
    });

    // The figure ten is also typed into the standalone page, so both need the same change. The
    // list can be shorter than ten, because songs whose files are gone are taken off it.
    w.add ("daw.open_recent", "Open Recent", {
        P ("Menu -> Open Recent lists the last ten songs you saved or opened, newest first. Pick one to open it."),
        P ("Songs that were moved or deleted drop off the list. Clear recent empties it."),
    });

    // Panic stops voices and leaves the transport alone, so in a running song the next note sounds
    // again; both versions say this because a reader may expect silence to last. The plug-in
    // version adds the word on other instances, which has no meaning for the standalone app.
    w.add ("daw.stop_panic", "Stop / panic button", {
        P ("Panic silences every note at once: every voice is released and any preview stops. Find it in the command palette (Ctrl+P, type \"panic\")."),
        P (w.pick ("It's a panic button, not a mute. The transport keeps running, so if the song is playing, the next note still plays. To stop everything cold, stop the transport (or hit SPACE).",
                   "It's a panic button, not a mute. The host transport keeps running. If a MIDI clip is playing notes, the next note still plays. To stop everything cold, stop the host transport. Other QuorNote instances are unaffected.")),
    });

    // What instances share is the host's transport; everything the page lists as independent is
    // saved with each one. The words about settings are limited to those saved per instance, and
    // that limit has to stay.
    w.add ("daw.multi_instance", "Multiple instances", {
        P ("Every instance of QuorNote in your project is independent: its own song, instruments, patterns and settings that are saved per instance, like its colour theme."),
        P ("Run one per track for separate parts, or keep a whole song in one. Each instance follows the same host transport, so they stay in time."),
    }, false, true);

    // Sets size and zoom apart, since both make things look bigger. Dragging gives the panels more
    // room, the zoom enlarges what is in them: at 200% a window 1600 pixels wide holds what one of
    // 800 holds at 100%. The brackets carry the exception, that over the help and settings pages
    // Ctrl+scroll changes only their text size.
    w.add ("daw.window_resize", "Resizing the plugin window", {
        P ("Drag the corner of the window to resize it. " + pw + " lays its panels out again for the new size; at narrow widths some controls move into menus."),
        P ("To make everything bigger or smaller instead, use the zoom: the zoom button in the top bar, or Ctrl+scroll anywhere (over the help and settings pages it sizes their text instead)."),
    });
}

// Adds the pages on how the window looks and reads. None of them needs w.pick, because the display
// works alike in both programs; the product name is the one piece of text that can vary.
void writeDisplayPages (HelpWriter& w)
{
    const auto pw = w.product();

    // With 5% steps the range from 50% to 200% has 30 steps: ten down from 100% reach the bottom
    // and twenty up reach the top. A click on the button goes to 100% and not to the size used
    // before.
    w.add ("display.zoom", "Whole-UI zoom", {
        P ("The zoom scales everything at once, from 50% to 200%. Hold Ctrl and roll the wheel anywhere to change it in 5% steps."),
        P ("The zoom button in the top bar shows the current size; click it to go back to 100%. The General section of Settings has a slider for it too."),
        C ("The zoom is remembered, so the window opens at the same size next time."),
    });

    // One control is both a meter and a fader, so the display is explained before the drag. The
    // paragraph on zero is there because a meter turned all the way down looks like a fault. The
    // listening-level rule repeats what the export page promises, and the two must not contradict
    // each other.
    w.add ("display.master_meter", "Master volume + CPU meter", {
        P ("The meter in the top bar shows the left and right output level. Green is fine, red is too loud."),
        P ("The tick above the bars marks your loudest moment just now and slides back down on its own."),
        P ("It is also the master volume: drag left or right anywhere on the bars to set how loud you hear " + pw + ", scroll to nudge, double-click for full."),
        P ("At zero the meter turns red and reads MUTED -- nothing is broken, the sound is just all the way down."),
        P ("The master volume is a listening level only: your exported files stay at full volume."),
        P ("The ring next to the bars shows how hard the audio is working your computer (its CPU use). In a narrow window the meter becomes a small volume chip: click it for a slider."),
    });

    // Two octaves and a note make 12 + 12 + 1 = 25 keys. That is as many as the two typing rows
    // offer, with 12 keys in the lower row and 13 in the upper, which is how each key here can
    // carry the label of a computer key.
    w.add ("display.keyboard", "On-screen keyboard", {
        P ("The keyboard button in the top bar opens a small piano of two octaves and a note. Each key is labelled with the computer key that plays the same note, and keys light up while their notes sound."),
        P ("Click a key to hear that note on the active instrument. It shows the current octave and follows the Oct readout."),
        C ("It closes when you click elsewhere -- click the pin dot to keep it open."),
    });

    // Tells where each control goes, because the two bars act differently: the top bar shrinks or
    // drops its controls, the transport bar moves three of them into a menu. Lowering the zoom
    // helps as much as widening the window, since smaller controls need less of the same width.
    w.add ("display.narrow_window", "What happens at narrow widths", {
        P ("As the window gets narrower, " + pw + " keeps the essentials and folds the rest away. The top bar shrinks the undo and redo buttons to icons, then narrows and drops the meter, the MIDI chip and the keyboard button."),
        P ("On the transport bar the metronome, Follow and the loop chip move into the More button. Widen the window, or lower the zoom, and they come back."),
    });

    // The Alt numbers follow a pin's place in the list, not the command. Moving the third pin up
    // one place means that Alt+2 now runs it and Alt+3 runs the one it passed. There are nine
    // numbers, so a tenth pin can be kept but has no shortcut. The search examples show that parts
    // of words are enough: "exp aud" finds the audio export.
    w.add ("display.command_palette", "Command palette (Ctrl+P)", {
        P ("Press Ctrl+P anywhere to open the command palette: one search box that reaches every action, setting and help page of " + pw + ". Press Ctrl+P or Esc again to close it."),
        S ("Searching"),
        B ({ "Type a few letters of what you want -- the search is fuzzy, so \"lpb\" or \"exp aud\" find their commands.",
             "Up and Down move through the results; Return runs the highlighted one; a click runs it too.",
             "Each row shows its keyboard shortcut, when it has one.",
             "A command that can't run right now is dimmed and says why.",
             "The chips along the top narrow the list to one category, to favourites, or to commands without a shortcut." }),
        S ("Favourites, and Alt+1-9"),
        P ("Pin the commands you use most:"),
        B ({ "Ctrl+F or the star on a row pins or unpins it.",
             "Alt+1 to Alt+9 run your first nine pins from anywhere in the palette.",
             "Ctrl+Shift+Up / Down move the selected pin in your list.",
             "The last eight commands you ran are listed under RECENT." }),
        C ("Help pages are in the palette too: type a topic and pick \"Help: ...\" to open that page here."),
    });

    // The opening gives the number of themes and then their names, so adding one means changing
    // both. The settings link goes by general.theme and not by the id of this page: ids of
    // settings and ids of pages are separate, even where a page such as the one on note release
    // uses the same string for both.
    w.add ("display.themes", "Themes", {
        P ("Four colour themes are built in: Bright (the default, with lifted panels), Classic (the older, deeper dark), Petrol (deep teal and ice cyan) and Phosphor (amber monochrome after old tube monitors)."),
        P ("A theme changes every panel at once, and the tracks' colours follow it."),
        C ("The theme is saved with your settings."),
        settingsLink ("general.theme", "Switch in Settings"),
    });
}

// Starts with the notation and then takes the codes in four groups, each on a page of its own. In
// the lists xx stands for one two-digit value, and x and y for two digits read apart, so the
// letters in a code tell how to split its value. Values inside a code are hex, while the ranges
// and fractions explaining them are mostly decimal, and a new entry has to make clear which is
// meant.
void writeEffectsPages (HelpWriter& w)
{
    // Used by one sentence only, on the tempo page.
    const auto pw = w.product();

    // The same two digits mean different things under the two readings: 48 is 4 x 16 + 8 = 72 as
    // xx, but speed 4 and depth 8 as xy. By the same rule the 40 in C40 is 64 in decimal, about
    // half of the full 127. The links name the four group pages that follow, in their order, so a
    // new group needs a link here.
    w.add ("effects.intro", "How effects work", {
        P ("An effect is a code and a value in the Fx and Prm columns of a cell. The code is one character, the value two hex digits: A04 is a volume slide down by 4, C40 sets the volume to 40."),
        P ("Some values are one number (xx), others are two digits read apart (x and y): in 4xy, x is the vibrato's speed and y its depth."),
        P ("An effect works on the note of its row and its track. Most run on every line of the row they are on; an empty value often means \"continue the last one\"."),
        C ("Right-click a cell to pick an effect by name, with faders for its value -- no need to learn the codes."),
        helpLink ("effects.pitch", "Pitch effects (slides, vibrato, arpeggio)"),
        helpLink ("effects.volume_pan", "Volume and panning effects"),
        helpLink ("effects.tempo_pattern", "Tempo, jumps, breaks, pattern loops"),
        helpLink ("effects.sample_advanced", "Sample offset, retrigger, key-off, delay"),
    });

    // Slides count in sixteenths of a semitone per line: 110 rises by 16/16, a whole semitone a
    // line, and 108 by half of one. The extra-fine codes count in sixty-fourths, so X14 moves as
    // far as E11, a sixteenth of a semitone. Arpeggio digits are whole semitones: 047 adds 4 and
    // 7, which makes a major chord. Finetune from -8 to +7 has sixteen steps, as many as one hex
    // digit can hold.
    w.add ("effects.pitch", "Pitch effects", {
        P ("These bend or shake the pitch of the playing note:"),
        B ({ "0xy Arpeggio -- cycles the note, +x semitones and +y semitones.",
             "1xx Porta Up -- slides the pitch up by xx/16 semitones per line.",
             "2xx Porta Down -- slides the pitch down by xx/16 semitones per line.",
             "3xx Tone Portamento -- glides to the row's note at xx/16 semitones per line, without retriggering.",
             "4xy Vibrato -- x is the speed (1-F), y the depth in 1/16 semitones.",
             "5xy Tone Porta + Vol Slide -- keeps gliding while sliding the volume up by x or down by y.",
             "6xy Vibrato + Vol Slide -- keeps the vibrato while sliding the volume.",
             "X1y / X2y Extra-Fine Porta -- up or down by y/64 semitone." }),
        S ("Extended pitch effects (Exy)"),
        B ({ "E1y Fine Porta Up -- once, by y/16 semitone.",
             "E2y Fine Porta Down -- once, by y/16 semitone.",
             "E3y Glissando -- on (y not 0) snaps tone portamento to whole semitones.",
             "E4y Vibrato Waveform / E5y Set Finetune -- sine, ramp, square or inverted sine; finetune -8 to +7 sixteenths." }),
    });

    // Three scales meet on this page. Cxx is full at 7F, which is 127; Gxx is full at 40, which is
    // 64; 8xx runs to FF with its centre at 80, which is 128. So 40 means about half for one note
    // but full for the global volume. Slides use the first digit for one direction and the second
    // for the other: A40 goes up by 4, A04 down by 4. Tremor adds one to each digit, so T21 is on
    // for 3 lines and off for 2.
    w.add ("effects.volume_pan", "Volume and panning effects", {
        P ("These change how loud a note plays and where it sits:"),
        S ("Volume"),
        B ({ "Cxx Set Volume -- 00 silent to 7F full.",
             "Axy Volume Slide -- up by x or down by y each line.",
             "7xy Tremolo -- x is the speed, y the depth.",
             "Gxx Set Global Volume -- 00 silent to 40 full, for every track.",
             "Hxy Global Vol Slide -- up by x or down by y each line." }),
        S ("Extended volume (Exy)"),
        B ({ "EAy Fine Vol Slide Up -- once, by y.",
             "EBy Fine Vol Slide Down -- once, by y.",
             "E7y Tremolo Waveform -- sine, ramp, square or inverted sine.",
             "Txy Tremor -- on for x+1 lines, off for y+1 lines, cycling." }),
        S ("Panning"),
        B ({ "8xx Set Panning -- 00 full left, 80 centre, FF full right.",
             "Pxy Pan Slide -- right by x or left by y each line.",
             "The Volume column's own value sets the note's level before any effect." }),
    });

    // Fxx has two meanings with the border at 14 hex: F13 sets an LPB of 19, F14 sets 20 BPM and
    // F78 sets 120 BPM. The counts are extra passes: E62 jumps back twice, so the section is heard
    // three times, and EE3 makes a row last four times as long. The callout is needed because Bxx
    // can point backwards, and then only a person or the export limit ends the song.
    w.add ("effects.tempo_pattern", "Tempo, jumps, breaks, pattern loops", {
        P ("These steer the song itself -- " + pw + " obeys them while it plays:"),
        B ({ "Fxx Set Tempo -- 14 hex and up sets the BPM (20-255); below 14 sets the Lines Per Beat.",
             "Bxx Jump to Slot -- continues at sequence slot xx.",
             "Dxx Pattern Break -- ends the pattern and starts the next slot at line xx." }),
        S ("Extended structural (Exy)"),
        B ({ "E60 marks the start of a pattern loop; E6y jumps back to it y times. EEy repeats the row y more times (pattern delay)." }),
        C ("A jump backwards with no way out loops forever while you listen; audio export stops at its 10-minute limit."),
    });

    // The limit given for 9xx comes from its largest value: 255 x 256 = 65280 frames, which last
    // 1.48 seconds at 44100 Hz. Later points in a long sample need Oxx, which divides the whole
    // length: O80 is 128/255, so a sample of 10 seconds starts just past 5 seconds. Kxx and ECy
    // both end a note, but the first releases it and the second cuts it off.
    w.add ("effects.sample_advanced", "Sample offset, retrigger, key-off, delay", {
        P ("These change how a sample starts and stops:"),
        B ({ "9xx Sample Offset -- starts the sample at frame xx x 256 (up to about 1.48 seconds in).",
             "Oxx Sample Offset (percent) -- starts at xx/255 of the length; works on any sample size.",
             "Rxy Multi-Retrigger -- re-hits every y lines, changing the volume by x each time.",
             "E9y Retrigger -- re-hits the note every y lines.",
             "Kxx Key Off -- releases the note after xx lines (00 at once).",
             "ECy Note Cut -- cuts the note after y lines.",
             "EDy Note Delay -- starts the note y lines late." }),
        C ("Right-click the waveform and use Send to Grid to write 9xx or Oxx for the exact point you clicked."),
    });
}

// Lists gestures by the place where they work, so that a reader can look one up without knowing
// its topic. Much of this is told again, with reasons, in the other topics: the row counts of the
// length chip, for one, stand both here and on the pattern length page. A changed gesture
// therefore has to be changed in both.
void writeGesturesPages (HelpWriter& w)
{
    const auto pw = w.product();

    // The links match the pages that follow, one for one and in the same order. The phrase about
    // the first page means the first link, so the page on changing values has to stay at the head
    // of the list. The labels are written here and not taken from the titles, so a new title does
    // not reach them.
    w.add ("gestures.intro", "How to read this", {
        P ("These pages list every mouse and key gesture of " + pw + ", place by place. Each line starts with the gesture and then says what it does."),
        P ("Click and right-click mean the left and right mouse buttons. Drag means press, move and let go; Alt+scroll means rolling the wheel with Alt held."),
        P ("Almost every value can be dragged, scrolled or typed; the first page says how."),
        P ("Hover anything for its tooltip -- it names the same gestures in short."),
        helpLink ("gestures.values", "Changing a value (drag / scroll)"),
        helpLink ("gestures.sample_strip", "Waveform editor gestures"),
        helpLink ("gestures.sampler_view", "Sampler view (full pane)"),
        helpLink ("gestures.sequence_strip", "Sequence strip gestures"),
        helpLink ("gestures.tab_lane", "Sample tab lane gestures"),
        helpLink ("gestures.track_header", "Track header row gestures"),
        helpLink ("gestures.pattern_grid", "Pattern grid mouse"),
        helpLink ("gestures.chrome_bar", "Chrome bar (top of plugin)"),
    });

    // States the common rules once, so the pages below can keep to what is special about each
    // place. Scrolling needs Alt because many values sit inside areas that scroll themselves. A
    // whole drag counts as one change: after dragging from 10 to 40, one Ctrl+Z goes back to 10
    // and not to 39.
    w.add ("gestures.values", "Changing a value (drag / scroll)", {
        P ("Readouts, dials and boxes all over " + pw + " change the same few ways."),
        S ("The ways to change a value"),
        B ({ "Drag up or down (or sideways on a fader).",
             "Shift while dragging -- finer steps.",
             "Alt+scroll -- step the value; plain scroll is kept for scrolling lists.",
             "Right-click -- a menu or picker of common values.",
             "Double-click -- type the value, where a box offers it." }),
        P ("Every change you make this way is one Ctrl+Z."),
    });

    // What a drag does depends on where it starts: on the open wave it selects, on the edge of a
    // selection it resizes, on L or R it moves the loop, and with Alt it draws a new loop. A
    // further drag gesture would need a start point or a key not yet in this list. Shift also
    // changes meaning, finer steps for a drag but sideways travel for the wheel.
    w.add ("gestures.sample_strip", "Waveform editor", {
        P ("The waveform editor is the same in the SAMPLES panel and the sampler view."),
        S ("Mouse"),
        B ({ "Click -- hear the sound from that point.",
             "Click past the loop end -- play it once, ignoring the loop.",
             "Drag across the wave -- select a range.",
             "Drag a selection edge -- resize it (Shift = finer).",
             "Esc or a click on an empty spot -- clear the selection.",
             "Drag L or R -- move the loop start or end (Shift = finer).",
             "Alt+drag -- draw a new loop in one stroke.",
             "Wheel -- zoom at the pointer; Shift+wheel slides sideways.",
             "Overview bar -- drag to pan, drag its edges to zoom, double-click to fit." }),
        S ("Right-click menu"),
        B ({ "Play From Here.",
             "Loop: None / Forward / Ping-Pong.",
             "Set Loop Start Here / Set Loop End Here.",
             "Reset Loop, Fit Loop to Whole Sample, Set Loop to Selection.",
             "Snap to Nearest Zero Crossing.",
             "Auto-snap to Zero Crossing (on / off).",
             "Send to Grid -- 9xx or Oxx for the point you clicked." }),
        S ("Hover (no click)"),
        B ({ "The hover chip shows the time and the offset codes at the pointer.",
             "Near a loop mark the tooltip explains that mark." }),
    });

    // Holds only what the full view adds. The gestures on the wave itself are on the page before,
    // and the last paragraph sends the reader there, so a gesture that works in both views belongs
    // on that page. The scope chip is worth its line because the same button changes either the
    // selection or the whole sample.
    w.add ("gestures.sampler_view", "Sampler view (full pane)", {
        P ("The sampler view takes over the window when you open the sampler."),
        S ("On the SAMPLES header"),
        B ({ "Open sampler / Close sampler -- switch between the compact strip and the full view.",
             "(?) -- the quick help for the waveform.",
             "Click the header -- fold or unfold the panel." }),
        P ("Above the waveform:"),
        B ({ "WAVEFORM / KEYZONES -- switch what you are editing.",
             "The two rows of op buttons -- change the audio (one Ctrl+Z each).",
             "The scope chip -- shows whether the buttons act on the selection or the whole sample." }),
        S ("Tab-row controls (WAVEFORM)"),
        B ({ "Snap -- edits land on zero crossings.",
             "Zoom out, ALL, zoom in, and (?) for the full quick help." }),
        P ("In KEYZONES, the keymap and the sample list have their own gestures: see Keyzones under Samples."),
        P ("Everything else on the waveform works as in the waveform editor."),
    });

    // The slot menu mixes commands on a slot with commands on its pattern, and the difference
    // matters when several slots share one. With a pattern in three slots, deleting this slot
    // leaves two, deleting the pattern everywhere removes all three, and clearing it empties it in
    // all three. Make unique separates one slot first. The lock rule stands in two lists, under
    // the slot and under SEQ, and both have to name the same actions: viewing, playing and looping
    // still work.
    w.add ("gestures.sequence_strip", "Sequence strip", {
        P ("The sequence strip holds the song's order of patterns and the editing readouts."),
        S ("On a slot"),
        B ({ "Click -- show its pattern in the grid.",
             "Double-click -- play from here.",
             "Drag sideways -- reorder the slots.",
             "Alt+scroll -- change which pattern the slot plays.",
             "< and > chevrons -- the previous or next pattern.",
             "Right-click -- the slot menu (below).",
             "Locked (SEQ) -- only view, play and loop work." }),
        S ("Length chip (bottom-right of a slot)"),
        B ({ "Drag or Alt+scroll -- 16 / 32 / 48 / 64 / 96 / 128 rows.",
             "Right-click -- the full list, a custom length, Expand rows x2, Shrink rows /2." }),
        S ("Oct / Step / LPB / Page readouts (right side)"),
        B ({ "Drag, Alt+scroll or right-click -- change the value.",
             "The - / + keys (Note column focused) -- change the octave." }),
        S ("Auto note-off toggle (between LPB and +)"),
        B ({ "Click -- note release for typed notes on or off.",
             "Lit -- releasing a typed key writes a note-off.",
             "Dark -- typed notes ring until the next one." }),
        S ("SONG / PAT pill (left of the first slot)"),
        B ({ "SEQ -- click to lock or unlock the arrangement.",
             "Locked -- blocks swapping a slot's pattern, resizing, reordering, adding and deleting.",
             "Still works when locked -- click to view, double-click to play, set loop points." }),
        S ("Scroll area (empty space between slots)"),
        B ({ "Wheel -- scroll the slots when they don't all fit.",
             "+ after the last slot -- add a new pattern." }),
        S ("Right-click a slot"),
        B ({ "Play from here -- start playback at this slot.",
             "Queue from here (next line boundary) -- while playing, jump here next.",
             "Change to pattern... -- pick which pattern the slot plays.",
             "Pattern length -- 16 to 128 rows, Custom..., Expand rows x2, Shrink rows /2.",
             "Rename pattern...",
             "Clear pattern... -- erase its notes and effects (one Ctrl+Z brings them back).",
             "Duplicate (new private copy) / Make unique -- give the slot its own copy.",
             "Copy slot / Paste slot below.",
             "Insert slot above.",
             "Delete this slot.",
             "Set loop start [ / Set loop end ] -- mark a loop range.",
             "Clear loop points.",
             "Delete pattern (everywhere)... -- the pattern and every slot that plays it." }),
        S ("Right-click empty strip space"),
        B ({ "Add a new empty pattern to the end.",
             "Paste the copied pattern at the end." }),
    });

    // Where a file is dropped decides between two results: on a chip it replaces that instrument's
    // sound, beside the chips it makes a new instrument. The plain wheel steps through the
    // instruments here, without the Alt that values ask for.
    w.add ("gestures.tab_lane", "Sample tab lane", {
        P ("The tab lane above the compact waveform holds one chip per instrument:"),
        B ({ "Click a chip -- make that instrument active.",
             "Wheel over the lane -- step through the instruments.",
             "Right-click a chip -- Delete, Duplicate, Rename, load samples.",
             "+ chip -- add an empty instrument slot.",
             "Drop a file on a chip -- replace that instrument's sound; elsewhere -- a new instrument.",
             "Overflow chip -- a menu of every instrument when they don't fit." }),
        P ("A chip flashes each time its instrument starts a note."),
    });

    // Right-click on M and on S reach beyond the one track: the first mutes or unmutes all, the
    // second drops the other solos. With tracks 1 and 2 soloed, a right-click on the S of track 3
    // leaves only track 3 heard. The closing link and the one on the tracks page point at each
    // other.
    w.add ("gestures.track_header", "Track header row", {
        P ("The row of track headers above the grid:"),
        B ({ "Double-click a name -- rename the track.",
             "Drag a header sideways -- move the track.",
             "Right-click a header -- the track menu (mute, solo, volume, pan, rename, colour, lanes, add, duplicate, delete).",
             "M -- mute the track; right-click to mute or unmute all.",
             "S -- solo the track; right-click to solo only this one.",
             "Fold button -- cycle Full, Effects-only and Folded.",
             "- / + -- remove or add a lane (up to 10).",
             "+ at the right end -- add a track.",
             "Fold-all corner -- fold or open every track; right-click steps through the fold levels." }),
        P ("Esc cancels a header drag before you let go."),
        P ("A folded track shows as a narrow column: click it to expand it again."),
        helpLink ("grid.tracks", "More about track add / delete / reorder under Tracker Grid"),
    });

    // The wheel has four jobs here, told apart by the key held: none for rows, Shift for tracks,
    // Alt for a value, and Ctrl for the zoom. Ctrl is given a paragraph of its own because it acts
    // on the whole window and not on the grid.
    w.add ("gestures.pattern_grid", "Pattern grid", {
        P ("In the grid itself:"),
        B ({ "Click a cell -- put the cursor there.",
             "Drag -- select a block of cells.",
             "Right-click a cell -- the cell menu, with the effect list.",
             "Alt+scroll -- change the value under the cursor; wheel -- scroll rows; Shift+wheel -- scroll tracks.",
             "Drag an instrument from the list onto a cell -- write it there." }),
        P ("Ctrl+scroll zooms the whole window, as everywhere."),
        helpLink ("gestures.track_header", "The header row above the grid has its own gestures (add / delete / rename / drag-reorder tracks)"),
    });

    // The title is picked because the standalone app has no plug-in window to speak of. The
    // bullets claim to run from left to right, so a control moved in the bar has to move here too.
    // The volume chip stands in for the meter in narrow windows, which is why it is listed next to
    // it.
    w.add ("gestures.chrome_bar", w.pick ("Chrome bar (top of the window)", "Chrome bar (top of plugin)"), {
        P ("The bar along the top of " + pw + ", left to right:"),
        B ({ "Undo / Redo -- take back or put back the named edit.",
             "Slice sensitivity chip -- click for a slider: fewer or more slices on drop.",
             "Meter -- drag to set the master volume, scroll to nudge, double-click for full.",
             "Volume chip (narrow windows) -- click for a slider.",
             "Keyboard button -- the on-screen keyboard.",
             "MIDI chip -- drag the current pattern out as a MIDI file.",
             "Zoom button -- back to 100%; Ctrl+scroll anywhere zooms.",
             "Menu -- songs, files, settings and help.",
             "Hover any of them -- its tooltip." }),
    });
}

// Adds one short page per term. They stand in alphabetical order of their titles, not of their
// ids, and that order is just the order of the calls, so a new term has to be put in its place by
// hand: the hover chip comes after hex although its id begins with hud.
void writeGlossaryPages (HelpWriter& w)
{
    const auto pw = w.product();
    // Holds the writer by reference, because pages added to a copy would never reach the caller.
    // The blocks come in by value, so a braced list can be written straight into each call.
    const auto entry = [&w] (const juce::String& id, const juce::String& title, std::vector<DocBlock> blocks)
    {
        // The blocks are not used again after this, so they are moved on rather than copied. The
        // closing true is the first of the two optional flags, the one the DAW-only pages pass as
        // false. Setting it here gives it to each glossary entry and to no other page added by the
        // functions above.
        w.add (id, title, std::move (blocks), true);
    };

    // Other pages lean on this word: with Edit Mode off, typing does just this and nothing more.
    entry ("glossary.audition", "Audition", { P ("Playing a sound without writing it into the pattern. Use it to preview a loop or check a loop point.") });
    // The letters L and R have to stay the same here, in the entry on loop modes and on the
    // waveform gestures page, since all three mean these marks.
    entry ("glossary.cap", "Cap (L / R)", { P ("The two coloured marks on the waveform strip that show where a loop starts (L) and ends (R). Drag them to move the loop.") });
    // Counted as columns this makes seven: note, instrument, volume, and two pairs of code and
    // value.
    entry ("glossary.cell", "Cell", { P ("One spot in the tracker grid -- a single row + column. Each cell can hold a note, an instrument number, a volume, and effect codes.") });
    // The xx in the examples stands for two hex digits the user fills in: C00 is silent and C7F is
    // full volume.
    entry ("glossary.effect", "Effect (Fx + Prm)", { P ("Two short codes attached to a cell that change how the note plays. Examples: 9xx (sample offset), Cxx (set volume), 1xx (pitch slide up). See Tracker Grid -> Effects intro for the full list.") });
    // With L at frame 1000 and R at frame 3000, Forward jumps from 3000 straight to 1000, while
    // Ping-pong plays backwards from 3000 to 1000 before it turns again.
    entry ("glossary.forward_pingpong", "Forward, Ping-pong, Off", { P ("The three loop modes. Forward = L to R then jump back. Ping-pong = bounce between L and R back and forth. Off = play once and stop.") });
    // The first digit counts sixteens and the second counts ones: 7F is 7 x 16 + 15 = 127, and FF
    // is 15 x 16 + 15 = 255. This is the one entry with two paragraphs, the rule and then the
    // reassurance.
    entry ("glossary.hex", "Hex (the 00-FF numbers)", {
        P ("Trackers count in hexadecimal -- \"base 16\" -- so two digits can hold 0 up to 255 in the same little space. You count 0,1,2...9 as normal, then keep going with letters: A is 10, B is 11, C is 12, D is 13, E is 14, F is 15. So after 09 comes 0A (ten), 0F is fifteen, and the next number rolls over to 10 (sixteen). Row numbers, instrument numbers, volume, and effect values are all shown this way."),
        P ("You almost never have to do the math yourself -- the readouts, menus, and right-click options set values for you. The one handy thing to remember: F is the biggest single digit, and FF is the maximum."),
    });
    entry ("glossary.hud_chip", "Hover chip", { P ("The small floating panel that appears above the waveform strip while you hover. Shows the cursor's time position and the offset codes you'd use to start from there.") });
    // The brackets hold an exception that matters: the one-note rule starts with the second slot,
    // because the first answers to every note.
    entry ("glossary.kit_slot", "Kit slot", { P ("One tab in " + pw + "'s tab strip. Each kit slot holds one sound and is mapped to one MIDI note (after the first slot, which plays on every note).") });
    // The distance between the points sets the length: 88200 frames at 44100 Hz last 2 seconds,
    // which is four beats at 120 BPM.
    entry ("glossary.loop", "Loop", { P ("A sound with two marked points (L and R) that the plugin can play back over and over. Drum loops, bass loops, vocal chops -- anything you want to repeat.") });
    // The number is the fixed part and the octave in the name is not, as programs count octaves
    // differently. Twelve numbers make an octave, so 72 is the C above 60 and 48 the C below.
    entry ("glossary.midi_note", "MIDI note", { P ("A number between 0 and 127 that represents a pitch. 60 is middle C (\"C-3\" in Reason, \"C4\" in some other DAWs). Notes above 60 are higher; below are lower.") });
    // The row count belongs to the pattern, so changing it at one slot changes it in every slot
    // that plays that pattern. At an LPB of 4, a pattern of 64 rows lasts 16 beats.
    entry ("glossary.pattern", "Pattern", { P ("The spreadsheet of cells in the tracker grid. Each " + pw + " instance can hold many patterns chained in a sequence (see the row of slots at the top of the TRACKER card). Each pattern has its own row count -- click any slot's chip in the bottom-right corner to change it.") });
    // Because there is one line per voice, a chord of three notes on one loop shows three lines at
    // once, which is not a drawing error.
    entry ("glossary.playhead", "Playhead", { P ("The bright vertical line that moves across the waveform strip during playback, showing where in the sound you are right now. There's one per voice; chord-stacked loops show several at once.") });
    // The number of slices depends on the sensitivity, so the same loop can report another count
    // after the slider has moved.
    entry ("glossary.slice", "Slice", { P ("A detected hit (transient) inside a loop. " + pw + " scans loops on drop and tells you how many it found; the sensitivity slider tunes detection.") });
    // The file kinds come from a call, so this entry needs no list of its own to keep up to date.
    // The word "a" stands before the call, so the text it returns has to read well after it.
    entry ("glossary.sound_sample", "Sound / Sample", { P ("The actual audio loaded into a tab -- a " + anySoundKind() + " file. \"Sample\" is the technical term; \"sound\" is the friendly one. Both mean the same thing here.") });
    // The active tab answers typed keys and clicks on the strip. Notes from MIDI choose a tab by
    // its assigned note instead.
    entry ("glossary.tab", "Tab", { P ("One of the rectangular buttons above the strip (\"01 Sample 1\", \"02 Sample 2\", etc.). Each tab is one kit slot. The active tab's sound is what QWERTY and strip clicks play.") });
    // Describes both programs in one text instead of using w.pick, so a reader of either wording
    // learns how the other behaves.
    entry ("glossary.transport", "Transport", { P ("Play / stop / loop / tempo. " + pw + " has its own transport bar at the top AND follows your DAW: in the VST it mirrors the host (and the Play button auditions the pattern while the host is stopped); in the standalone app the transport drives playback itself.") });
    // The click comes from a jump in level: going from 0.6 at the end to -0.2 at the start is a
    // step of 0.8, while two zero crossings meet near 0.
    entry ("glossary.zc", "Zero crossing (ZC)", { P ("A spot in the waveform where the signal crosses from positive to negative (or vice versa). Looping between two zero crossings sounds clean; looping anywhere else can click. Hold Alt while dragging a loop cap to snap to the nearest zero crossing.") });
}
} // namespace quornote::helpwriting
