/*
 * Builds the sections and pages of the settings tab, where a page pairs explanatory text with a
 * control block if it has something to set. The add functions append their pages to one list in a
 * fixed order, using a wording that supplies the product word and the standalone or plugin
 * phrasing. Controls of settings in the table take their key from specOf, and sliders their limits
 * and default too. A page joins its section through the section id given to makeDocPage.
 * settingsSections and settingsCatalogue build their lists once and hand out references to them.
 */
#include "SettingsCatalogue.h"

#include "core/SettingsTable.h"

namespace quornote
{
namespace
{
using core::Setting;

/** The control of a setting of the table: the key, limits and default its row gives. */
juce::String pageKey (Setting setting)
{
    // The key is held as characters and a length, so the length is passed on instead of relying on
    // a terminating zero.
    const auto page = core::specOf (setting).page;
    return { page.data(), page.size() };
}

// The block carries the key alone; whether the setting is on is not part of the catalogue, so the
// pane's row has to get it from the settings.
DocBlock settingToggle (Setting setting)
{
    return makeToggle (pageKey (setting));
}

// The control reports a choice by its position in labels, so their order is part of the setting's
// meaning: after a reordering the same index shows another name. Swatches pair with labels by
// position, and an empty list gives options without colours.
DocBlock settingChoice (Setting setting, std::vector<juce::String> labels, std::vector<DocSwatch> swatches)
{
    return makeChoice (pageKey (setting), std::move (labels), std::move (swatches));
}

// Range, step and default come from the table, while suffix and marks are written by the caller.
// When the table's limits change, the marks have to be brought inside them by hand.
DocBlock settingSlider (Setting setting, const juce::String& suffix, std::vector<std::int32_t> marks)
{
    const auto& spec = core::specOf (setting);
    // A step below 1 in the table becomes 1, because the slider snaps its values to the step.
    return makeSlider (pageKey (setting), (std::int32_t) spec.limits.low, (std::int32_t) spec.limits.high,
                       juce::jmax (1, spec.limits.step), (std::int32_t) spec.fallback, suffix, std::move (marks));
}

DocSection section (const char* id, const char* title, const char* glyph, juce::uint32 accent)
{
    return { id, title, glyph, accent, {} };
}

// The three colours of one option, each as 0xAARRGGBB, so the leading ff makes them opaque.
DocSwatch swatch (juce::uint32 a, juce::uint32 b, juce::uint32 c)
{
    return { { a, b, c } };
}

// Both strings are built while the program loads, in an order C++ leaves open against other source
// files. The catalogue must therefore not be requested from another file's static initialiser,
// where they could still be unbuilt.
const juce::String readMoreInHelp { "Read more in Help" };
const juce::String alsoInPalette { "Also reachable from the Ctrl+P command palette." };

//============================================================================== General
void addGeneralEntries (std::vector<DocPage>& pages, const DocWording& w)
{
    // A link or revealPage finds a page by its id, so ids have to stay unique, and renaming one
    // means changing the links that lead to it.
    const auto& product = w.productWord;

    // The text and the marks both give 50 to 200 as the range; a change of the limits in the table
    // has to be carried into both. The closing sentence depends on the build, since the plugin's
    // zoom is described as part of the DAW project.
    pages.push_back (makeDocPage ("general.zoom", "general", "Whole-plugin zoom", {
        makeParagraph ("How big " + product + " draws itself, from 50% (tight) to 200% (huge). Drag the slider, or Ctrl+scroll "
                       "anywhere in the plugin (5% steps) but over these help and settings pages, where it sizes their text; "
                       "the reset pill jumps back to 100%."),
        makeParagraph ("Handy on a 4K display where 100% feels small, or a laptop where you want " + product + " to take less room. "
                       + juce::String (w.standalone ? "Remembered between sessions." : "Saved with your DAW project.")),
        settingSlider (Setting::userZoomPercent, "%", { 50, 75, 100, 125, 150, 200 }) }));

    // Listed under MIDI by the second argument although the id begins with general: the section is
    // not taken from the id. The link at the end is of kind help, so the panel switches to the
    // Help tab and reveals the page its target names.
    pages.push_back (makeDocPage ("general.midi_pc", "midi", "Respond to MIDI Program Change", {
        makeParagraph ("When on, MIDI Program Change events from your DAW (or a controller that sends them) switch the active kit "
                       "tab -- PC 1 selects tab 1, PC 2 tab 2, and so on. Off if you don't use Program Change."),
        settingToggle (Setting::midiProgramChangeEnabled),
        makeLink ("help", "kit_midi.program_change", readMoreInHelp) }));

    pages.push_back (makeDocPage ("general.welcome_tips", "general", "Show the welcome tips", {
        makeParagraph ("The card that floats over the grid when you open " + product + " -- six feature tiles (the sampler, the "
                       "command palette, the rhythm generator, the step sequencer, the tracker grid, and record & capture) above "
                       "a spotlight that walks through them one at a time. Click a tile to send the spotlight straight to it. "
                       "The card hides while the song plays and while Help is open."),
        makeParagraph ("Turn it off once you know your way around (the card's \"Don't show again\" does the same), and flip it "
                       "back on here for a refresher. A new version shows the card once more even when this is off; once you "
                       "close it, it stays away until the next version."),
        settingToggle (Setting::welcomeShown) }));

    // The text states the default by hand, so a new default in the table would not change this
    // sentence.
    pages.push_back (makeDocPage ("general.tooltips", "general", "Show tooltips", {
        makeParagraph ("The little hover cards that explain a control when you rest the mouse on it -- what it does, and its "
                       "shortcuts. They read as a bold title, a one-line summary, then labelled details."),
        makeParagraph ("On by default. Turn them off here once you know your way around, and flip them back on any time -- "
                       "this hides every tooltip in " + product + " at once."),
        settingToggle (Setting::showTooltips) }));

    // Four labels and four swatches matched by position, so index 1 is Bright. Classic and Bright
    // share their second and third colours and differ only in the dark first one. The callout
    // changes with the build, because in the plugin the theme belongs to each instance.
    pages.push_back (makeDocPage ("general.theme", "general", "Theme", {
        makeParagraph ("Four dark looks are built in. Bright, the default, has lifted panels and is easy on most screens. "
                       "Classic is the older, deeper dark for late-night work. Petrol is a cool console look in deep teal and "
                       "ice cyan. Phosphor is an amber monochrome look after old tube monitors."),
        makeCallout (w.standalone ? "Saved with your settings, so it's the same every time you open " + product + "."
                                  : "Saved per instance -- two " + product + " slots in the same song can carry different "
                                    "themes side-by-side."),
        settingChoice (Setting::theme, { "Classic", "Bright", "Petrol", "Phosphor" },
                    { swatch (0xff1a1a1f, 0xff3a7fbf, 0xffb85a55),
                      swatch (0xff1c2027, 0xff3a7fbf, 0xffb85a55),
                      swatch (0xff0a181c, 0xff40c8c0, 0xfff08850),
                      swatch (0xff0e0a06, 0xffffd068, 0xffe85838) }) }));

    // The options stand for the reading sizes 0 to 4, smallest first, and the greys lighten in the
    // same order. The wheel can set sizes in between: 120% is 20 away from Default and 10 from
    // Larger, so the picker shows Larger.
    pages.push_back (makeDocPage ("general.text_size", "general", "Reading text size", {
        makeParagraph ("How big the help and settings text reads -- five named sizes: Smallest (70%), Smaller (85%), Default "
                       "(100%), Larger (130%), Largest (160%). Or hold Ctrl and roll the wheel anywhere on this pane (5% steps, "
                       "70-200%); the picker snaps to the nearest named size."),
        makeCallout ("This only affects the help/settings text. The whole window has its own zoom (Ctrl+wheel anywhere outside this pane)."),
        settingChoice (Setting::docFontScale, { "Smallest", "Smaller", "Default", "Larger", "Largest" },
                    { swatch (0xff333333, 0xff484848, 0xff5a5a5a),
                      swatch (0xff3a3a3a, 0xff525252, 0xff646464),
                      swatch (0xff444444, 0xff5a5a5a, 0xff707070),
                      swatch (0xff525252, 0xff6a6a6a, 0xff808080),
                      swatch (0xff5e5e5e, 0xff787878, 0xff909090) }) }));
}

//============================================================================== Samples
void addSampleEntries (std::vector<DocPage>& pages)
{
    // No wording is passed in, because none of the sample pages names the product or differs
    // between the builds.
    pages.push_back (makeDocPage ("samples.hud_chip", "samples", "Show the hover chip on the strip", {
        makeParagraph ("When on, hovering the strip shows the small floating chip with the time position and offset codes. "
                       "Off if it gets in the way while editing."),
        makeCallout (alsoInPalette),
        settingToggle (Setting::hudEnabled) }));

    pages.push_back (makeDocPage ("samples.click_audition", "samples", "Click the strip to audition", {
        makeParagraph ("When on, clicking anywhere on the strip plays the sound from that point. Switch it off if you drag the "
                       "loop caps while the song plays, so your clicks don't fire audio."),
        makeCallout (alsoInPalette),
        settingToggle (Setting::clickAuditionEnabled) }));

    pages.push_back (makeDocPage ("samples.auto_preview", "samples", "Auto-preview on click", {
        makeParagraph ("When on, clicking an instrument in the list plays it once, so you can hear a sound before you use it. "
                       "Turn off to select silently."),
        makeCallout (alsoInPalette),
        settingToggle (Setting::autoPreviewOnClick) }));

    // Off still leaves snapping within reach through Alt, so this switch sets what happens without
    // a key held.
    pages.push_back (makeDocPage ("samples.auto_zc", "samples", "Auto snap to zero crossing", {
        makeParagraph ("When on, every loop-cap edit (drag, set, menu) snaps to the nearest zero crossing -- the cleanest point "
                       "to loop at. When off, hold Alt to snap on demand instead."),
        settingToggle (Setting::autoZc) }));

    // On means Oxx and off means 9xx. The 1.48 seconds follow from the two hex digits of 9xx,
    // which count in steps of 256 frames: 255 x 256 = 65280 frames, or 1.48 s at 44100 Hz.
    pages.push_back (makeDocPage ("samples.prefer_oxx", "samples", "Default offset code", {
        makeParagraph ("Which offset code Send to Grid highlights as the default. Off: the classic tracker 9xx code -- an exact "
                       "frame, which caps at about 1.48 seconds into the sample. On: the modern Oxx code -- a percentage of the "
                       "length, which works on any length."),
        settingToggle (Setting::offsetPreferOxx) }));
}

//============================================================================== Tracker grid
void addGridEntries (std::vector<DocPage>& pages, const DocWording& w)
{
    // The texts rely on the order of these pages: the two Note release pages refer to each other
    // as above and below, and the defaults page points up to Pattern view. Module playback style
    // belongs to the song and not to the settings table, so its key is written out and goes
    // straight to makeChoice.
    pages.push_back (makeDocPage ("transport.module_style", "grid", "Module playback style", {
        makeParagraph ("How an imported module (.xm, .mod, .s3m, .it) plays back. Authentic plays the volume slides, arpeggio "
                       "and vibrato the way the classic trackers did; Quor smooths them for a cleaner, more modern feel. "
                       "Imported modules start on Authentic."),
        makeCallout ("Same control as Menu -> Playback style; changing either one updates the other. Set per song. A song "
                     "that doesn't use those effects sounds the same in both."),
        makeChoice ("transport.module_style", { "Authentic", "Quor" }, {}) }));

    // Another choice of the song with a written-out key. The positions are 0 for A1200, 1 for A500
    // and 2 for Off, so Off is not the zero value.
    pages.push_back (makeDocPage ("transport.amiga_model", "grid", "Amiga sound (this song)", {
        makeParagraph ("ProTracker .mod songs were made on Amiga computers, which coloured the sound their own way. Pick that "
                       "character here -- saved with this song, and it colours only this song."),
        makeBulletList ({ "A1200 -- bright and crisp (the later Amiga, no warm filter).",
                          "A500 -- warm, with softer highs (the classic Amiga filter).",
                          "Off -- clean modern playback, no colouring." }),
        makeParagraph ("Why A500 is the dark one: it rolls off the high frequencies, exactly like the real machine did -- that "
                       "warmth IS the A500 sound. A1200 keeps the highs, so it's the bright one."),
        makeParagraph ("Why it's stronger on some songs: the bright Amiga crunch shows most on gritty 8-bit samples (most .mod "
                       "files), so A1200 and Off sound clearly different there. On cleaner samples (most .xm) A1200 and Off "
                       "sound close, while A500's warmth still comes through."),
        makeCallout ("Flip it while the song plays to compare. It colours the whole song, so any instrument you add gets it "
                     "too -- a song character, not a per-instrument effect. Imported .mod starts on A1200; .xm / .s3m / .it "
                     "and your own songs start Off."),
        makeChoice ("transport.amiga_model", { "A1200", "A500", "Off" }, {}) }));

    // Typed notes and notes from a MIDI keyboard have separate settings, so this toggle and the
    // one on the next page can differ.
    pages.push_back (makeDocPage ("grid.auto_note_off", "grid", "Note release (typing)", {
        makeParagraph ("For notes TYPED with the computer keyboard. ON writes a Note-Off at the cursor (or playhead) row when "
                       "you release the held key, so the note ends where you lift it. OFF (the default, and the classic tracker "
                       "behavior) writes no Note-Off, so the note rings until the next note or a manual Note-Off (CapsLock "
                       "writes one in the focused cell)."),
        makeParagraph ("ON suits live-playing by holding computer keys (real lengths); OFF suits typing notes in step by step, "
                       "the standard tracker way."),
        makeCallout ("Same control as the 'Note release (typing)' toggle in the sequence strip (between LPB and the +); "
                     "flipping either updates the other. It is separate from the MIDI keyboard setting below, so typing stays "
                     "clean while a MIDI performance keeps its lengths."),
        settingToggle (Setting::autoNoteOff) }));

    // The control is a plain toggle; the text names its two states END ON RELEASE and LET RING
    // instead of on and off.
    pages.push_back (makeDocPage ("grid.midi_note_off", "grid", "Note release (MIDI keyboard)", {
        makeParagraph ("For notes RECORDED or CAPTURED from a MIDI keyboard. END ON RELEASE (default): lifting the key writes a "
                       "Note-Off at that row, so a note lasts exactly as long as you held it. LET RING: no Note-Off -- the note "
                       "sounds until the next note on its lane."),
        makeCallout ("Same control as 'Note release (MIDI keyboard)' in the REC options menu (the caret next to REC). "
                     "Separate from the typing setting above."),
        settingToggle (Setting::midiNoteOff) }));

    // The split length on the next page has takes to act on only while this is on, since nothing
    // is buffered otherwise.
    pages.push_back (makeDocPage ("grid.capture_buffer", "grid", "Keep a capture buffer", {
        makeParagraph ("Retrospective Capture quietly keeps the last few minutes of MIDI you played -- even stopped, even with "
                       "REC off -- so you can grab a take after the fact from the CAP control in the transport. ON (default): "
                       "the buffer is always listening. OFF: nothing is kept, and CAP goes quiet and disabled."),
        makeParagraph ("Handy to switch off if you would rather nothing was buffered at all; flip it back on any time and CAP "
                       "starts listening again."),
        makeCallout ("The master switch for Retrospective Capture. Off = the CAP control is disabled and no takes are buffered."),
        settingToggle (Setting::captureEnabled) }));

    // The suffix starts with a space to set the unit apart from the number, which the zoom's
    // percent sign doesn't need. Being counted in beats, the gap follows the tempo: 5 beats last
    // 2.5 seconds at 120 BPM and 5 seconds at 60. The default quoted in the text is typed by hand,
    // while the slider's own comes from the table.
    pages.push_back (makeDocPage ("grid.capture_split", "grid", "Start a new take after", {
        makeParagraph ("How much silence ends one take and begins the next. A pause at least this long makes the next notes a "
                       "fresh take: longer keeps a slow phrase with big gaps together, shorter splits sooner. It's counted in "
                       "beats, so it follows the tempo. Default: 5 beats."),
        makeCallout ("The silence that splits your playing into separate takes -- also how long the CAP recording light stays "
                     "on after your last note (same gap, so a shorter setting makes both snappier). Also on the CAP flyout, "
                     "above the takes list."),
        settingSlider (Setting::captureSplitBars, " beats", { 2, 5, 8, 12 }) }));

    // Options run from the narrowest scope to the widest: 0 Lane, 1 Track, 2 All. The empty braces
    // mean no swatches.
    pages.push_back (makeDocPage ("grid.insert_scope", "grid", "Insert scope", {
        makeParagraph ("What Insert row and Delete row move: just the cursor's LANE, the whole TRACK (all its lanes), or the "
                       "whole pattern (ALL). This is the same setting as the Ins: chip in the arrangement bar."),
        makeCallout ("A block selection always wins -- Insert and Delete then work on the selected columns, whatever this is "
                     "set to."),
        settingChoice (Setting::insertScope, { "Lane", "Track", "All" }, {}) }));

    // The title names both styles, so the callout has to say which side of the toggle is which:
    // off is Standard, on is Friendly.
    pages.push_back (makeDocPage ("grid.chord_names", "grid", "Chord names: Standard or Friendly", {
        makeParagraph ("How the chord readout names what you play -- the pill while recording MIDI, or while holding Shift to "
                       "build a chord. STANDARD (the default) uses compact lead-sheet symbols (C, Cm7, Cmaj7, C/E); FRIENDLY "
                       "spells them out (C major, C minor 7, C major over E). Only the wording of the readout changes -- never "
                       "the notes you record."),
        makeCallout ("Off = Standard symbols (C, Cm7); on = Friendly spelled-out names (C major, C minor 7)."),
        settingToggle (Setting::chordFriendly) }));

    // The first two options move to a musical line; from index 2 on the label gives a fixed row
    // count that doubles from 4 to 32. The control reports the index and not the number, so 16
    // rows is index 4.
    pages.push_back (makeDocPage ("grid.page_mode", "grid", "Page jump mode", {
        makeParagraph ("How far Page Up / Page Down move the cursor. Beat and Bar snap to the next musical line; the numbered "
                       "modes jump a fixed number of rows."),
        makeCallout ("Same control as the \"Page:\" readout on the right of the sequence strip; changing either updates the "
                     "other."),
        settingChoice (Setting::pageMode, { "Beat", "Bar", "4 rows", "8 rows", "16 rows", "32 rows" }, {}) }));

    // The labels repeat the names that open the three bullets, in the same order, so both lists
    // have to be changed together.
    pages.push_back (makeDocPage ("grid.view_mode", "grid", "Pattern view", {
        makeParagraph ("How the pattern grid moves while the song plays:"),
        makeBulletList ({ "Cinema -- the playhead stays put and the whole grid scrolls (immersive).",
                          "Classic -- the grid stays still and a highlight bar moves down the rows (lighter, smoother on big / "
                          "4K screens).",
                          "Locked -- like Classic, but the view doesn't follow playback at all, so you can sit on one pattern "
                          "and edit while the song plays elsewhere." }),
        makeCallout ("On a big or 4K screen, try Classic or Locked if Cinema's scrolling looks busy -- they redraw far less of "
                     "the screen."),
        settingChoice (Setting::viewMode, { "Cinema", "Classic", "Locked" }, {}) }));

    // Text without a control, so no settings row belongs to it. The values it quotes (LPB 4, an
    // edit step of 1) are typed in and do not follow the program's state.
    pages.push_back (makeDocPage ("grid.defaults", "grid", "Tracker grid defaults", {
        makeParagraph (w.productWord + " ships with sensible defaults: 4 lines per beat (LPB 4, standard tracker / DAW "
                       "convention); typed notes leave the volume column blank so they play at full volume (type a Vol value "
                       "only to make one note quieter); and an edit step of 1 row per note."),
        makeCallout ("LPB lives on the \"LPB:\" readout, edit step on \"Step:\", both on the right of the sequence strip. "
                     "Pattern view (above) switches follow-playback to Cinema or Locked.") }));
}

//============================================================================== MIDI
void addMidiEntries (std::vector<DocPage>& pages, const DocWording& w)
{
    // A two-way setting offered as a choice instead of a toggle, so that both states carry a name:
    // 0 Poly, 1 Mono.
    pages.push_back (makeDocPage ("midi.record_voices", "midi", "Record voices", {
        makeParagraph ("How a held chord from your MIDI keyboard records: POLY fans the notes across the track's lanes so each "
                       "keeps ringing; MONO keeps one lane, each note replacing the last (for basslines and leads). This is the "
                       "same setting as the REC options popover."),
        makeCallout ("This is for live MIDI recording. The Shift-to-type-a-chord tool always makes a chord, whatever this is "
                     "set to."),
        settingChoice (Setting::recordPoly, { "Poly", "Mono" }, {}) }));

    // This page and the next only inform: neither has a control block, so changing them touches no
    // setting.
    pages.push_back (makeDocPage ("midi.future_routing", "midi", "MIDI channel routing", {
        makeParagraph (w.productWord + " listens on every MIDI channel -- there's no channel to pick or filter.") }));

    pages.push_back (makeDocPage ("midi.future_kit_mode", "midi", "Kit vs melodic input mode", {
        makeParagraph ("With one sample loaded, it plays from every key (melodic / tracker behavior). Load more and each claims "
                       "its own note (kit behavior)."),
        makeLink ("help", "kit_midi.first_vs_next", readMoreInHelp) }));

    // Index 0 keeps the volume column; 1 to 3 stand for the fixed velocities 80, 100 and 127, the
    // last being MIDI's highest. The numbers in the labels are only text, so whatever turns the
    // index into a velocity has to agree with them.
    pages.push_back (makeDocPage ("midi.dragout_velocity", "midi", "Drag-out note velocity", {
        makeParagraph ("How the green MIDI chip sets velocity when you drag the pattern out as a clip."),
        makeParagraph ("Use note volumes (default) keeps each note's volume-column value. Soft / Medium / Full force every "
                       "dragged note to one velocity (80 / 100 / 127), ignoring the volume column -- handy for an even, "
                       "predictable clip."),
        settingChoice (Setting::dragOutVelocity, { "Use note volumes", "Soft (80)", "Medium (100)", "Full (127)" }, {}),
        makeLink ("help", "daw.midi_dragout", readMoreInHelp) }));
}

//============================================================================== About
void addAboutEntries (std::vector<DocPage>& pages, const DocWording& w)
{
    // The version stands in the first paragraph and again in the link's target, so a release has
    // to change both. The target must be the id of a help page, since scrollToPage returns false
    // for an id it doesn't find.
    pages.push_back (makeDocPage ("about.version", "about", w.productWord, {
        makeParagraph ("Version 0.3.1 -- Public Beta."),
        makeParagraph (w.standalone ? "QuorStation -- a hybrid sampler and tracker that runs on its own. Same engine as the "
                                      "QuorNote plugin, no DAW needed."
                                    : "QuorNote VST3 -- a hybrid sampler and tracker that lives inside your DAW."),
        makeParagraph ("Made by a small team of musicians who write their songs in a tracker. Built for people who like "
                       "to type their music. Powered by the JUCE framework."),
        makeLink ("help", "whatsnew.v0_3_1", "See what's new in this release") }));

    // The blocks are gathered in a vector first, because the button may be left out, which a fixed
    // initialiser list can't express. Without an invite address the page is just its paragraph;
    // the help panel ties its own button to the same address.
    std::vector<DocBlock> community { makeParagraph ("Got feedback, found a bug, or want to share what you made? Come hang out.") };
    if (communityInviteUrl().isNotEmpty())
        community.push_back (makeCommunityButton());
    pages.push_back (makeDocPage ("about.community", "about", "Community", std::move (community)));

    // The fonts and their licences are listed by hand, so a change of the fonts in use has to be
    // repeated here.
    pages.push_back (makeDocPage ("about.credits", "about", "Credits", {
        makeParagraph ("The sound engine, the sampler, the tracker and the plugin were designed and built by the "
                       + w.productWord + " developers, with thanks to everyone who tried the betas and told us what broke."),
        makeParagraph ("Fonts: Space Grotesk (SIL Open Font License) and JetBrains Mono (SIL Open Font License)."),
        makeParagraph ("Hats off to the trackers and drum-sampling instruments that came before -- their ideas about typing "
                       "music row by row and playing a kit from the keys are the ground this program stands on.") }));
}
} // namespace

//==============================================================================
std::vector<DocSection> buildSettingsSections()
{
    // These ids are the ones the makeDocPage calls above give as their second argument. A page
    // with a section id missing from this list would have no section to appear under.
    return { section ("general", "General", "Gn", 0xffc1a574),
             section ("samples", "Samples", "~/", 0xff3aa6a0),
             section ("grid", "Tracker Grid", "::", 0xff5fb463),
             section ("midi", "MIDI", ">>", 0xff5aa9e6),
             section ("about", "About", "iA", 0xff8e8a82) };
}

std::vector<DocPage> buildSettingsCatalogue (const DocWording& wording)
{
    std::vector<DocPage> pages;
    // The 29 are 6 general, 5 sample, 11 grid, 4 MIDI and 3 about pages. The number only spares
    // the vector from growing while it fills, so a wrong one loses no page.
    pages.reserve (29);
    addGeneralEntries (pages, wording);
    addSampleEntries (pages);
    addGridEntries (pages, wording);
    addMidiEntries (pages, wording);
    addAboutEntries (pages, wording);
    return pages;
}

const std::vector<DocSection>& settingsSections()
{
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const std::vector<DocSection> sections = buildSettingsSections();
    return sections;
}

const std::vector<DocPage>& settingsCatalogue()
{
    // The wording is read once, at the first call; a later change of the product word would not
    // reach these pages. A list in another wording comes from calling buildSettingsCatalogue
    // directly.
    static const std::vector<DocPage> pages = buildSettingsCatalogue (DocWording::forRunningProgram());
    return pages;
}
} // namespace quornote
