// The fixed commands of the command catalogue, one registration function per group in
// catalogue order. Each action is one call to the operation's owner; the texts that quote a
// state take it when the catalogue is built.
#include "PaletteCatalogue.h"

#include "core/QuorNoteAudioProcessor.h"
#include "core/RecentSongs.h"
#include "core/StateKeys.h"
#include "edits/PatternCommands.h"
#include "formats/SoundFileKinds.h"
#include "ui/look/MonoButtonLnf.h"
#include "ui/sampler/LoopPoints.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace
{
std::string onOff (bool on) { return on ? "on" : "off"; }

// A missing active instrument counts as having no samples, so one test covers both cases. The
// commands that use it as their predicate can then give the single refusal in `noSample` for
// either.
bool activeInstrumentHasSamples (const QuorNoteAudioProcessor& processor)
{
    const auto* instrument = processor.findActiveInstrument();
    return instrument != nullptr && ! instrument->samples.empty();
}

// What a command that cannot run says, by what it lacks.
std::string noSample()         { return "The current instrument has no sample. Load one first."; }
// The refusals are plain functions so that their names can be handed over wherever a command wants
// a callable that returns its reason. The same text then serves every command that lacks the same
// thing.
std::string noSampleRange()    { return "Select a range of the sample first."; }
std::string noInstrument()     { return "No instrument is selected."; }
}

namespace quornote
{
// Most of the actions and predicates registered below capture `this` and run long after
// registration has returned. This object therefore has to outlive the entries it adds to a
// catalogue, and so do the panels those entries reach.
PaletteCatalogue::PaletteCatalogue (Actions& a, const Panels& p, const QuorNoteAudioProcessor& q)
    : actions (a), panels (p), processor (q)
{
}

// The order of these calls is the order in which the groups reach the builder, so moving a line
// moves a whole group. Within a group, `explainUnavailable` is given no title: it belongs to a
// command just by following it, and nothing may be inserted between the two.
void PaletteCatalogue::registerFixedCommands (CatalogueBuilder& catalogue)
{
    registerFileEditViewCommands (catalogue);
    registerTransportSettingsCommands (catalogue);
    registerRhythmStepsCommands (catalogue);
    registerArrangementCommands (catalogue);
    registerSampleEditingCommands (catalogue);
    registerSamplePreviewTuneLoopCommands (catalogue);
    registerKeyzoneSamplerViewCommands (catalogue);
    registerInstrumentPlaybackCommands (catalogue);
    registerCaptureRecordingCommands (catalogue);
    registerPatternEditingFileCommands (catalogue);
    registerRecentTextSizeSoundCommands (catalogue);
    registerPanicTempoVolumeCommands (catalogue);
    registerPatternViewTrackBookmarkCommands (catalogue);
}

namespace
{
/** The kinds the sample choosers read, joined: "WAV / AIFF / FLAC". */
std::string chooserKinds (const std::string& join)
{
    // The names come from the list of kinds that the choosers accept, so a kind added there shows
    // up in the command's text without a change here. The joiner goes in front of each name but
    // the first, which is what the test for empty `words` is for; an empty list gives an empty
    // string.
    std::string words;
    for (const auto& name : formats::kindNamesTaken (formats::SoundFileRoute::chooser))
        words += (words.empty() ? "" : join) + name;
    return words;
}
} // namespace

// The arguments of `addCommand` run title, description, category, shortcut text, keywords, action,
// with `{}` where there is no shortcut or no keyword. The keywords hold words that a user may try
// and the title lacks, such as "store" for Save or "bounce" for Export audio.
void PaletteCatalogue::registerFileEditViewCommands (CatalogueBuilder& b)
{
    b.addCommand ("New song", "Start a fresh, empty song.", "File", {}, { "clear" }, [this] { actions.confirmNewSong(); });
    b.addCommand ("Save", "Save the song as a .quor file.", "File", {}, { "store" }, [this] { actions.saveSong(); });
    b.addCommand ("Save as...", "Save the song to a new file.", "File", {}, {}, [this] { actions.saveSongAs(); });
    b.addCommand ("Open...", "Open a .quor song from disk.", "File", {}, { "load" }, [this] { actions.showOpenSongDialog(); });
    b.addCommand ("Import module...", "Load an XM / MOD / S3M / IT tracker module.", "File", {},
                  { "xm", "mod", "it", "s3m" }, [this] { actions.showImportModuleDialog(); });
    b.addCommand ("Import sample...", "Load a " + chooserKinds (" / ") + " as an instrument.", "File", {}, { "wav", "audio" },
                  [this] { actions.chooseSamplesToImport(); });
    b.addCommand ("Export audio...", "Render the song, loop or pattern to an audio file.", "File", {},
                  { "render", "bounce", "wav", "mixdown" }, [this] { actions.showExportAudioDialog(); });
    b.addCommand ("Undo", "Step back one edit.", "Edit", "Ctrl+Z", {}, [this] { panels.grid.undo(); });
    b.addCommand ("Redo", "Step forward one edit.", "Edit", "Ctrl+Y", {}, [this] { panels.grid.redo(); });
    b.addCommand ("Zoom to 100%", "Reset the whole-plugin zoom.", "View", {}, { "size", "reset" }, [this] { actions.setUserZoom (1.0f); });
    b.addCommand ("Toggle on-screen keyboard", "Show or hide the click-to-play piano.", "View", {}, { "piano" },
                  [this] { actions.toggleOnScreenKeyboard(); });
    b.addCommand ("Playback style: Authentic", "Play imported modules the original tracker way.", "Playback", {},
                  { "ft2", "mod" }, [this] { actions.setModuleStyle (core::ModuleStyle::Authentic); });
    b.addCommand ("Playback style: Quor", "Play imported modules the smooth way.", "Playback", {}, {},
                  [this] { actions.setModuleStyle (core::ModuleStyle::Quor); });
    // Settings and Help are opened through the same call, and the number picks between them: 1 for
    // the settings page, 0 for the help pages.
    b.addCommand ("Open Settings", "Open the settings page.", "Help", {}, { "preferences", "options" }, [this] { actions.showHelpPanel (1); });
    b.addCommand ("Open Help", "Open the help pages.", "Help", {}, { "docs", "manual" }, [this] { actions.showHelpPanel (0); });
    b.addCommand ("What's new", "See the latest additions to " + getProductName().toStdString() + ".", "Help", {},
                  { "changelog", "version" }, [this]
                  {
                      // The page name is a local whose address is passed on, so it is valid just
                      // until `showHelpPanel` returns. The plain Help command passes no page,
                      // while this one names the page to open within the same help section.
                      const juce::String page ("whatsnew");
                      actions.showHelpPanel (0, &page);
                  });
}

// Texts here that quote a state read it now, while the actions read it again when they run. A
// toggle run twice from the same catalogue therefore switches there and back, instead of storing
// the same value twice.
void PaletteCatalogue::registerTransportSettingsCommands (CatalogueBuilder& b)
{
    auto& p = processor;
    b.addCommand ("Cycle loop mode", "Step through Off / Pattern / Points / Song.", "Transport", {}, { "repeat" },
                  [this] { actions.cycleLoopMode(); });
    b.addCommand ("Toggle follow playback", "Keep the grid chasing the playing pattern, or stop.", "Transport", "Ctrl+F",
                  { "chase", "scroll" }, [this]
                  {
                      // The transport poll shows the new state on the strip.
                      panels.grid.toggleFollowPlayback();
                      // Called after the grid has been toggled, so that what gets stored is taken
                      // from the new state. With the two lines swapped, the state from before the
                      // toggle would be the one on hand to store.
                      actions.storeGridViewMode();
                  });
    b.addCommand ("Toggle metronome",
                  "The metronome click is currently " + onOff (actions.isMetronomeOn()) + ".",
                  "Transport", {}, { "click", "beat", "tick" }, [this]
                  {
                      // The new state is worked out once, before anything changes, and then given
                      // to both the setting and the strip. Asking `isMetronomeOn()` again for the
                      // strip would depend on how soon the first call takes effect.
                      const bool on = ! actions.isMetronomeOn();
                      actions.setMetronomeOn (on);
                      panels.transportStrip.setMetronome (on);
                  });
    b.addCommand ("Arm / disarm MIDI record",
                  std::string ("Live MIDI recording is currently ") + (p.isMidiRecordArmed() ? "armed" : "off")
                      + ". Arm it, then play to record into the grid.",
                  "Transport", {}, { "rec", "record", "capture" }, [this] { actions.toggleMidiRecordArm(); });

    // A switch is made from its setting's row: it quotes the stored flag when the catalogue is
    // built and stores the other state through the row when run.
    struct Toggle
    {
        core::Setting setting;
        const char* title;
        // The start of the description. It ends in a space because the state text and a full stop
        // are put straight after it: "Hover help is currently " with "on" becomes "Hover help is
        // currently on."
        const char* prefix;
        std::vector<std::string> keywords;
        // What the description says for a stored true, with `offText` for false. The pair need not
        // be on and off: for chord names a true flag reads "Friendly" and a false one "Standard".
        const char* onText;
        const char* offText;
    };
    const Toggle toggles[] = {
        { core::Setting::showTooltips, "Toggle tooltips", "Hover help is currently ", { "hints", "help" }, "on", "off" },
        { core::Setting::hudEnabled, "Toggle hover chip", "The sample hover readout is currently ", { "hud", "readout" }, "on", "off" },
        { core::Setting::clickAuditionEnabled, "Toggle click to audition", "Clicking a sample to preview it is currently ",
          { "preview" }, "on", "off" },
        { core::Setting::autoNoteOff, "Toggle note release (typing)", "Typed-note note-off is currently ", { "note off", "length" },
          "on", "off" },
        { core::Setting::midiNoteOff, "Toggle note release (MIDI keyboard)", "Played-note note-off is currently ",
          { "note off", "length" }, "on", "off" },
        { core::Setting::captureEnabled, "Toggle capture buffer", "Keeping a rolling capture buffer is currently ",
          { "retrospective", "record" }, "on", "off" },
        { core::Setting::chordFriendly, "Toggle chord names (Standard / Friendly)", "Chord names are currently ", { "harmony" },
          "Friendly", "Standard" },
        { core::Setting::offsetPreferOxx, "Toggle default offset code (9xx / Oxx)", "New send-to-grid offsets currently use ",
          { "sample offset" }, "Oxx (percent)", "9xx (frame)" },
        { core::Setting::midiProgramChangeEnabled, "Toggle respond to MIDI Program Change",
          "Program Change switching instruments is currently ", { "pc" }, "on", "off" },
    };
    for (const auto& t : toggles)
    {
        // The row is read with `flag` and stored with `setFlag`, so it has to name a setting of
        // the flag type. A debug build stops here if a new row names another type; a release build
        // skips the check.
        jassert (core::specOf (t.setting).type == core::SettingType::flag);
        const bool on = p.flag (t.setting);
        // `t` refers into an array that is gone once this function returns, so the setting is
        // copied into the action. The flag itself is not copied: the action asks for it when run
        // and stores the opposite, whatever the description said.
        b.addCommand (t.title, std::string (t.prefix) + (on ? t.onText : t.offText) + ".", "Settings", {}, t.keywords,
                      [this, setting = t.setting] { actions.setFlag (setting, ! processor.flag (setting)); });
    }

    // The position of a name is the number stored for the theme and compared with `getTheme()`, so
    // "Petrol" stores 2. Reordering the names would make stored settings point at other themes,
    // and a fifth name also needs the loop limit raised.
    const char* const themeNames[] = { "Classic", "Bright", "Petrol", "Phosphor" };
    for (int theme = 0; theme < 4; ++theme)
    {
        const std::string name = themeNames[theme];
        // The current theme keeps its command and just gets another description. Running it stores
        // the number that is already there.
        b.addCommand ("Theme: " + name, theme == p.getTheme() ? "The current theme." : "Switch to the " + name + " theme.",
                      "Settings", {}, { "colour", "skin", "theme" }, [this, theme] { actions.setWhole (core::Setting::theme, theme); });
    }
}

void PaletteCatalogue::registerRhythmStepsCommands (CatalogueBuilder& b)
{
    // A copy taken for the descriptions below. The actions leave it alone and call
    // `getRhythmState()` when they run, since the rhythm may have been edited many times after the
    // catalogue was built.
    const auto rhythm = processor.getRhythmState();

    // Every rhythm command sends the EUCLID panel's pending wheel burst first, so that the dial
    // turned just before is its own undo step and the command edits the state it produced.
    b.addCommand ("Stamp rhythm to grid", "Write the current rhythm down the cursor's lane.", "Rhythm", {},
                  { "euclid", "fill", "beat", "pattern" }, [this]
                  {
                      panels.rhythmPanel.flushWheelEdit();
                      actions.stampRhythm (processor.getRhythmState());
                  });
    b.addCommand ("Fill the gaps (rhythm)",
                  rhythm.gaps ? "Rhythm stamps the GAPS now. Flip back to the onsets." : "Rhythm stamps the ONSETS now. Flip to the gaps.",
                  "Rhythm", {}, { "complement", "invert", "euclid" }, [this]
                  {
                      panels.rhythmPanel.flushWheelEdit();
                      // The edit is described by two whole states. `after` starts as a copy of
                      // `before` and has one field flipped, so the rest of the rhythm is carried
                      // over unchanged. Both are read after the flush, otherwise `before` would
                      // lack the wheel turn that was still pending.
                      const auto before = processor.getRhythmState();
                      auto after = before;
                      after.gaps = ! after.gaps;
                      actions.performRhythmEdit (before, after, "Rhythm: gaps");
                      // The panel is given what the processor holds after the edit, not the local
                      // `after`, so the two agree even if the edit was stored in another form or
                      // not at all.
                      panels.rhythmPanel.setState (processor.getRhythmState());
                  });
    b.addCommand ("Open rhythm library", "Browse world rhythms and grooves to load.", "Rhythm", {},
                  { "groove", "world", "preset", "euclid" }, [this] { actions.openRhythmLibraryAsync ({}); });

    // This entry is filled in by hand and pushed straight onto the builder's list, so its
    // predicate and its refusal are set as fields of the entry. It therefore needs no
    // `explainUnavailable` after it.
    PaletteEntry pickScale;
    pickScale.title = "Pick scale";
    pickScale.description = rhythm.isScaleNoteMode() ? "Choose the scale the Scale-up / Scale-down modes walk."
                                                     : "Set a Scale PLAY mode first (Rhythm notes: Scale up), then pick its scale.";
    pickScale.category = "Rhythm";
    pickScale.keywords = { "key", "mode", "dorian", "minor", "major" };
    pickScale.action = [this]
    {
        panels.rhythmPanel.flushWheelEdit();
        actions.pickRhythmScale();
    };
    // Asked of the processor each time, unlike the description, which was chosen from the state at
    // build time. Selecting one of the scale modes can make this command available without a new
    // catalogue.
    pickScale.predicate = [this] { return processor.getRhythmState().isScaleNoteMode(); };
    pickScale.whyUnavailable = [] { return std::string ("Set a Scale PLAY mode first (Rhythm notes: Scale up), then pick its scale."); };
    b.entries.push_back (std::move (pickScale));

    // Each row is a title part and a description, and the row's position is the number stored as
    // `playMode`: "Single note" is 0, "Scale up" 9 and "Scale random" 12. Rows must keep their
    // places, and the loop limit of 13 has to follow the number of rows.
    const char* const modes[][2] = {
        { "Single note", "Each hit plays one note." },
        { "Octaves", "Each hit alternates the note and its octave." },
        { "Minor triad", "Each hit spreads a minor triad across the lanes." },
        { "Major triad", "Each hit spreads a major triad across the lanes." },
        { "Power chord (5th)", "Each hit plays the root and its fifth." },
        { "Sus4", "Each hit spreads a sus4 chord across the lanes." },
        { "Dominant 7th", "Each hit spreads a dominant 7th across the lanes." },
        { "Minor 7th", "Each hit spreads a minor 7th across the lanes." },
        { "Major 7th", "Each hit spreads a major 7th across the lanes." },
        { "Scale up", "Each hit steps up the chosen scale." },
        { "Scale down", "Each hit steps down the chosen scale." },
        { "Scale up and down", "Each hit walks up then down the chosen scale." },
        { "Scale random", "Each hit lands on a random step of the chosen scale." },
    };
    for (int mode = 0; mode < 13; ++mode)
    {
        b.addCommand (std::string ("Rhythm notes: ") + modes[mode][0],
                      std::string (modes[mode][1]) + (rhythm.playMode == mode ? " (current)" : ""), "Rhythm", {},
                      { "play", "payload", "chord", "scale" }, [this, mode]
                      {
                          panels.rhythmPanel.flushWheelEdit();
                          const auto before = processor.getRhythmState();
                          auto after = before;
                          after.playMode = mode;
                          // Done before the comparison, so that whatever it adjusts to suit the
                          // new mode counts as part of the change. Picking the mode already in
                          // force, with nothing left to adjust, gives two equal states and no edit
                          // is performed.
                          after.sanitise();
                          if (! (after == before))
                              actions.performRhythmEdit (before, after, "Rhythm: play");
                          // Runs whether or not an edit was made. The wheel flush at the top may
                          // have changed the rhythm by itself, so the panel is brought up to date
                          // in both cases.
                          panels.rhythmPanel.setState (processor.getRhythmState());
                      });
    }

    // On the RHYTHM fold, the toggle is on while the STEPS grid shows and off for the EUCLID
    // generator. This test is shared by the commands below that make sense in STEPS, and it reads
    // the fold each time it is asked.
    const auto stepsShowing = [this] { return panels.rhythmFold.isSamplerToggleOn(); };
    // This command and the next have opposite predicates, so one of them is available at any
    // moment and the other explains that its view is already showing. Each sets the toggle to a
    // fixed state rather than flipping it.
    b.addCommandWithPredicate ("Switch to STEPS grid", "Build the beat on a click-to-fill step grid.", "Steps",
                               { "sequencer", "grid", "mode" }, [this] { return ! panels.rhythmFold.isSamplerToggleOn(); },
                               [this] { panels.rhythmFold.setSamplerToggle (true); });
    b.explainUnavailable ([] { return std::string ("The STEPS grid is already showing."); });
    b.addCommandWithPredicate ("Switch to EUCLID generator", "Spread hits evenly with the Euclidean rhythm tool.", "Steps",
                               { "euclid", "mode", "generator" }, stepsShowing, [this] { panels.rhythmFold.setSamplerToggle (false); });
    b.explainUnavailable ([] { return std::string ("The EUCLID generator is already showing."); });

    const auto stepsFirst = [] { return std::string ("Switch RHYTHM to STEPS first."); };
    const char* const lenses[][2] = {
        { "HITS", "Click a step to place or clear a note." },
        { "VOL", "Set how loud each step is (Alt+scroll / Alt+drag)." },
        { "FX", "Give a step its own effect (click to pick)." },
        { "NOTE", "Set each step's pitch (click, or right-click to pick)." },
    };
    // The loop index is the lens number: HITS is 0, VOL 1, FX 2 and NOTE 3. The word "(current)"
    // is settled when the catalogue is built, whereas the predicate follows the fold live.
    for (int lens = 0; lens < 4; ++lens)
    {
        b.addCommandWithPredicate (std::string ("Steps lens: ") + lenses[lens][0],
                                   std::string (lenses[lens][1]) + (panels.stepsPanel.getLens() == lens ? " (current)" : ""), "Steps",
                                   { "lens", "edit", "view" }, stepsShowing, [this, lens]
                                   {
                                       // The field is written directly, so nothing else would
                                       // redraw the panel, and the repaint has to be asked for
                                       // here. The limit keeps the lens within the four that the
                                       // table names.
                                       panels.stepsPanel.lens = juce::jlimit (0, 3, lens);
                                       panels.stepsPanel.repaint();
                                   });
        // Inside the loop because a refusal goes with the command just added. Placed after the
        // loop, it could be tied to no more than one of the four lenses.
        b.explainUnavailable (stepsFirst);
    }

    const auto withLaneGroups = [this] { return panels.rhythmFold.isSamplerToggleOn() && panels.stepsPanel.hasMultiLaneTracks(); };
    const auto whyNoLaneGroups = [this, stepsFirst]
    {
        // Looks at the two halves of `withLaneGroups` in the same order. If STEPS is showing, the
        // lane test must be the one that failed; if not, the user is told to switch first, even if
        // there are no multi-lane tracks either.
        return panels.rhythmFold.isSamplerToggleOn() ? std::string ("No track has more than one lane.") : stepsFirst();
    };
    b.addCommandWithPredicate ("Fold all lane groups", "Collapse every multi-lane track to one summary row.", "Steps",
                               { "collapse", "lanes", "hide" }, withLaneGroups, [this] { panels.stepsPanel.setAllLanesFolded (true); });
    b.explainUnavailable (whyNoLaneGroups);
    b.addCommandWithPredicate ("Unfold all lane groups", "Expand every collapsed track back to its lanes.", "Steps",
                               { "expand", "lanes", "show" }, withLaneGroups, [this] { panels.stepsPanel.setAllLanesFolded (false); });
    b.explainUnavailable (whyNoLaneGroups);
}

void PaletteCatalogue::registerArrangementCommands (CatalogueBuilder& b)
{
    // Used for the LPB quoted in a description while this function runs. The lambdas below call
    // `getSong()` themselves, so that they judge the song as it stands when they are asked and not
    // as it stood at registration.
    const auto& song = processor.getSong();
    // A stored value below 1 is read as 1, so the tests and texts below can count on a positive
    // number of lines per beat.
    const auto lpb = [this] { return juce::jmax (1, (int) processor.getSong().lpb); };
    // The slot's pattern, or -1 when the current slot is outside the sequence or names no pattern.
    const auto slotPattern = [this]() -> int
    {
        if (actions.sequenceStrip() == nullptr)
            return -1;
        const auto& s = processor.getSong();
        const int slot = actions.sequenceStrip()->getCurrentSlot();
        // Both ends are tested before the cast, since a slot of -1 turned into `size_t` would be a
        // huge index. With 4 slots, slot 4 gives -1; so does a valid slot that names pattern 7 in
        // a song of 5 patterns. Callers must check for a result of 0 or more before they index
        // with it.
        if (slot < 0 || slot >= (int) s.sequence.size())
            return -1;
        const int pattern = s.sequence[(size_t) slot];
        return pattern >= 0 && pattern < (int) s.patterns.size() ? pattern : -1;
    };
    // A locked sequence keeps its patterns' lengths, as the slot menu's pattern length shows.
    const auto unlocked = [this] { return actions.sequenceStrip() != nullptr && ! actions.sequenceStrip()->isSequenceLocked(); };
    // Why the current pattern's rows cannot change: the lock, as the pattern buttons say it, or
    // no pattern; else `limit`.
    const auto whyRowsStay = [this, slotPattern, unlocked] (std::string limit)
    {
        // Gives back a function rather than a text, so that the reason is found at the moment it
        // is asked for. The causes go from the widest to the narrowest: no strip, the lock, no
        // pattern. When none of them applies, the command's own row test is what failed, and
        // `limit` says so. The helpers are captured by copy because they are locals of the
        // registering function.
        return [this, slotPattern, unlocked, limit]
        {
            if (actions.sequenceStrip() == nullptr)
                return std::string ("There is no sequence to arrange.");
            if (! unlocked())
                return commands::lockedRowsRefusal();
            if (slotPattern() < 0)
                return std::string ("The current sequence slot holds no pattern.");
            return limit;
        };
    };

    // Doubling is dimmed, not refused, when a pattern would pass the row limit: otherwise every
    // run doubles again until memory runs out.
    b.addCommandWithPredicate ("Double the grid", "Twice the grid, same timing: every pattern's rows x2 and LPB x2.", "Arrange",
                               { "lpb", "resolution", "grid", "finer", "double" },
                               [this, lpb, unlocked]
                               {
                                   const auto& patterns = processor.getSong().patterns;
                                   // 128 is the last value that may double, giving 256, the
                                   // highest the LPB picker below accepts; 129 would give 258.
                                   // Since the command changes the whole song, a single pattern
                                   // that cannot double its rows is enough to dim it.
                                   return unlocked() && lpb() <= 128
                                       && std::all_of (patterns.begin(), patterns.end(),
                                                       [] (const core::Pattern& p) { return p.canDoubleRows(); });
                               },
                               [this] { if (actions.sequenceStrip() != nullptr) actions.sequenceStrip()->confirmHalveGrid (true); });
    b.explainUnavailable ([this, lpb, unlocked]
    {
        if (actions.sequenceStrip() != nullptr && ! unlocked())
            return commands::lockedRowsRefusal();
        // For an unlocked strip two causes are left. The LPB is looked at first, and if it can
        // still double, some pattern must have refused. With both true, the user hears about the
        // LPB.
        return lpb() > 128 ? std::string ("Lines per beat is already " + std::to_string (lpb()) + ": it can't double again.")
                           : std::string ("A pattern would grow past the most rows a pattern can have.");
    });
    // Only an even LPB can be halved without a remainder: 6 goes to 3, and at 3 the command is
    // dimmed. The action is the call that doubling uses, with false in place of true for the
    // direction.
    b.addCommandWithPredicate ("Halve the grid", "Coarser grid, same timing: every pattern's rows /2 and LPB /2.", "Arrange",
                               { "lpb", "resolution", "grid", "coarser", "halve" },
                               [lpb, unlocked] { return unlocked() && lpb() >= 2 && lpb() % 2 == 0; },
                               [this] { if (actions.sequenceStrip() != nullptr) actions.sequenceStrip()->confirmHalveGrid (false); });
    b.explainUnavailable ([this, lpb, unlocked]
    {
        if (actions.sequenceStrip() != nullptr && ! unlocked())
            return commands::lockedRowsRefusal();
        return "Lines per beat is " + std::to_string (lpb()) + ": halving the grid needs an even number.";
    });
    b.addCommandWithPredicate ("Expand pattern rows (x2)", "Double the current pattern's rows; every note keeps its place.", "Arrange",
                               { "rescale", "rows", "finer", "expand" },
                               [this, slotPattern, unlocked]
                               {
                                   // Unlike doubling the grid, this asks about one pattern, the
                                   // one in the current slot, and leaves the LPB out of it. The
                                   // pattern number must be tested before it is used as an index,
                                   // so the order of the three conditions matters.
                                   const int pattern = slotPattern();
                                   return unlocked() && pattern >= 0 && processor.getSong().patterns[(size_t) pattern].canDoubleRows();
                               },
                               [this, slotPattern]
                               {
                                   // The slot and the row limit are checked again because the song
                                   // may have changed since the predicate was asked. A pattern of
                                   // 0 or more also proves that the strip exists, as `slotPattern`
                                   // gives -1 without one, so the strip is used below with no test
                                   // of its own.
                                   const int pattern = slotPattern();
                                   if (pattern >= 0 && processor.getSong().patterns[(size_t) pattern].canDoubleRows())
                                       actions.sequenceStrip()->rescalePattern (pattern, actions.sequenceStrip()->getCurrentSlot(), true);
                               });
    b.explainUnavailable (whyRowsStay ("The pattern would grow past the most rows a pattern can have."));
    b.addCommandWithPredicate ("Shrink pattern rows (/2)", "Halve the current pattern's rows (warns first if notes would drop).",
                               "Arrange", { "rescale", "rows", "coarser", "shrink" },
                               [this, slotPattern, unlocked]
                               {
                                   const int pattern = slotPattern();
                                   // The length that plays is what counts here: 2 rows can still
                                   // become 1, but a single row has nothing to halve. The action
                                   // below repeats just the pattern test and leaves the rest to
                                   // `confirmShrinkPattern`.
                                   return unlocked() && pattern >= 0 && processor.getSong().patterns[(size_t) pattern].getPlayLength() >= 2;
                               },
                               [this, slotPattern]
                               {
                                   const int pattern = slotPattern();
                                   if (pattern >= 0)
                                       actions.sequenceStrip()->confirmShrinkPattern (pattern, actions.sequenceStrip()->getCurrentSlot());
                               });
    b.explainUnavailable (whyRowsStay ("The pattern has a single row."));
    // Read for the description, and false when there is no strip. The action looks up the strip
    // and its lock anew, so it flips the lock as it stands then.
    const bool locked = actions.sequenceStrip() != nullptr && actions.sequenceStrip()->isSequenceLocked();
    b.addCommand ("Lock / unlock arrangement",
                  locked ? "The sequence is locked. Unlock it to rearrange slots."
                         : "Lock the sequence so slots can't be moved or edited by accident.",
                  "Arrange", {}, { "sequence", "protect", "padlock" }, [this]
                  {
                      if (actions.sequenceStrip() == nullptr)
                          return;
                      auto& strip = *actions.sequenceStrip();
                      const bool lock = ! strip.isSequenceLocked();
                      // The listener is told first and may set the strip's lock itself. The strip
                      // is then asked again, and just if it still shows the old state, because no
                      // listener is set or the listener left it alone, is the lock set and the
                      // strip redrawn here.
                      if (strip.onSequenceLockChanged)
                          strip.onSequenceLockChanged (lock);
                      if (strip.isSequenceLocked() != lock)
                      {
                          strip.setSequenceLocked (lock);
                          strip.repaint();
                      }
                  });
    b.addCommand ("Set LPB (Lines per beat)...",
                  "How many grid rows make one beat. Currently " + std::to_string (juce::jmax (1, (int) song.lpb)) + ".",
                  "Arrange", {}, { "lpb", "lines per beat", "resolution", "grid" }, [this]
                  {
                      actions.post ([this]
                      {
                          // The strip is looked up in the posted call and once more when the
                          // picker reports a value. Each of these runs later than the one before,
                          // so a pointer taken earlier might no longer be good.
                          if (actions.sequenceStrip() == nullptr)
                              return;
                          // Raised to 1 if need be, to lie within the picker's range of 1 to 256.
                          // With 0 stored the picker opens on 1, and closing it there leaves the
                          // stored 0 as it is.
                          const int opening = juce::jmax (1, (int) processor.getSong().lpb);
                          actions.openValuePicker ("Lines per beat", "How many grid rows make one beat. Higher = a finer grid.",
                                                   opening, 1, 256, 4, { 4, 8, 16, 24, 32 }, true, [this, opening] (int v)
                                                   {
                                                       // A picker closed on its opening value changes nothing.
                                                       auto* strip = actions.sequenceStrip();
                                                       if (strip == nullptr || v == opening)
                                                           return;
                                                       // The current LPB is read from the song at this
                                                       // point and passed along with the new one. It is not
                                                       // `opening`, which dates from when the picker was
                                                       // shown and may have been raised to 1.
                                                       strip->setLinesPerBeat ((int) processor.getSong().lpb, v);
                                                   });
                      });
                  });
}

// Three tests cover all the edits: a sample, a selected range, or something on the sample
// clipboard. They are asked when the catalogue needs them, so a new selection changes what is
// available without a rebuild.
void PaletteCatalogue::registerSampleEditingCommands (CatalogueBuilder& b)
{
    const auto hasSamples = [this] { return activeInstrumentHasSamples (processor); };
    const auto hasSelection = [this] { return processor.getSampleSelection().isValid(); };
    const auto hasClipboard = [this] { return ! processor.getSampleClipboard().isEmpty(); };

    struct Edit
    {
        const char* title;
        const char* description;
        std::vector<std::string> keywords;
        commands::SampleAction action;
        // The number chooses both the predicate and the refusal, which keeps the two in step.
        // Paste asks for the clipboard alone, since it can also go in at the cursor when nothing
        // is selected.
        int test;   // 0 a sample, 1 a selection, 2 a clipboard
    };
    const Edit edits[] = {
        { "Normalize sample", "Lift the loudest peak to just under full (-1 dBFS). Ctrl+Z to undo.", { "peak", "loud", "gain" },
          commands::SampleAction::normalize, 0 },
        { "Reverse sample", "Flip the sample end-to-start. Ctrl+Z to undo.", { "backwards" }, commands::SampleAction::reverse, 0 },
        { "Fade in sample", "Ramp the start up from silence (equal-power). Ctrl+Z to undo.", { "ramp" }, commands::SampleAction::fadeIn, 0 },
        { "Fade out sample", "Ramp the end down to silence. Ctrl+Z to undo.", { "ramp" }, commands::SampleAction::fadeOut, 0 },
        { "Recenter sample", "Pull an off-centre wave back onto the centre line (removes DC offset). Ctrl+Z to undo.",
          { "dc", "centre", "center", "offset" }, commands::SampleAction::recenter, 0 },
        { "Invert phase", "Flip the waveform's phase (sounds the same solo). Ctrl+Z to undo.", { "phase", "polarity" },
          commands::SampleAction::invert, 0 },
        { "Silence sample", "Zero the whole sample. Ctrl+Z to undo.", { "clear", "erase", "mute" }, commands::SampleAction::silence, 0 },
        { "Snap loop to zero-crossings", "Move both loop points to the nearest zero crossing (kills clicks). Ctrl+Z to undo.",
          { "loop", "click", "zero" }, commands::SampleAction::snapLoop, 0 },
        { "Crop to selection", "Trim the sample down to just the selected range. Ctrl+Z to undo.", { "trim", "selection", "keep" },
          commands::SampleAction::crop, 1 },
        { "Cut selection", "Remove the selected range to the clipboard and close the gap. Ctrl+Z to undo.",
          { "clipboard", "selection", "remove" }, commands::SampleAction::cut, 1 },
        { "Copy selection", "Copy the selected range to the clipboard.", { "clipboard", "selection" }, commands::SampleAction::copy, 1 },
        { "Paste at selection", "Paste the clipboard over the selection (or at the cursor). Ctrl+Z to undo.", { "clipboard", "insert" },
          commands::SampleAction::paste, 2 },
        { "Silence selection", "Zero the selected range (leaves length unchanged). Ctrl+Z to undo.", { "mute", "clear", "selection" },
          commands::SampleAction::silenceRange, 1 },
        { "Delete selection", "Remove the selected range and close the gap (ripple delete). Ctrl+Z to undo.",
          { "ripple", "remove", "selection" }, commands::SampleAction::deleteRange, 1 },
    };
    for (const auto& e : edits)
    {
        // The three lambdas have different types, and the conditional operator needs a common one,
        // so each is wrapped in a `std::function` first. Any number other than 0 or 1 ends up with
        // the clipboard test.
        std::function<bool()> test = e.test == 0 ? std::function<bool()> (hasSamples)
                                   : e.test == 1 ? std::function<bool()> (hasSelection)
                                                 : std::function<bool()> (hasClipboard);
        // The action code is copied out of the row because the table is local and gone by the time
        // the command runs. The predicate is moved in, so `test` must not be used after this call;
        // the refusal below goes by `e.test` for that reason.
        b.addCommandWithPredicate (e.title, e.description, "Sample", e.keywords, std::move (test),
                                   [this, action = e.action] { actions.runSampleEdit (action); });
        b.explainUnavailable (e.test == 0 ? std::function<std::string()> (noSample)
                            : e.test == 1 ? std::function<std::string()> (noSampleRange)
                                          : [] { return std::string ("Nothing is copied yet. Copy or cut a range of a sample first."); });
    }

    // The sampler view's waveform wins over the panel's when both show.
    const auto target = [this]() -> quornote::QuorNoteWaveformEditor*
    {
        // Being open is not enough for the sampler view: its waveform can be hidden while the view
        // shows, and the choice then falls through to the panel's editor. With neither on screen
        // the result is null, which is what makes the zoom commands unavailable.
        if (panels.samplerView.isVisible() && ! actions.samplerWaveformHidden())
            return &panels.samplerWaveformEditor;
        return panels.waveformEditor.isVisible() ? &panels.waveformEditor : nullptr;
    };
    const auto shown = [target] { return target() != nullptr; };
    const auto noWaveform = [] { return std::string ("No waveform is showing. Open SAMPLES first."); };
    // The editor is looked up again inside the action and tested for null, since the view may have
    // been switched after the predicate said yes. No pointer is kept between the two, so a zoom
    // goes to the waveform showing at that moment.
    b.addCommandWithPredicate ("Zoom in (waveform)", "Zoom into the sample waveform.", "Sample", { "magnify", "closer" }, shown,
                               [target] { if (auto* w = target()) w->zoomIn(); });
    b.explainUnavailable (noWaveform);
    b.addCommandWithPredicate ("Zoom out (waveform)", "Zoom out of the sample waveform.", "Sample", { "magnify", "wider" }, shown,
                               [target] { if (auto* w = target()) w->zoomOut(); });
    b.explainUnavailable (noWaveform);
    b.addCommandWithPredicate ("Zoom to fit (waveform)", "Fit the whole sample in the waveform view.", "Sample",
                               { "fit", "all", "whole", "reset zoom" }, shown, [target] { if (auto* w = target()) w->zoomToFit(); });
    b.explainUnavailable (noWaveform);
}

void PaletteCatalogue::registerSamplePreviewTuneLoopCommands (CatalogueBuilder& b)
{
    const auto hasSamples = [this] { return activeInstrumentHasSamples (processor); };
    const auto hasSelection = [this] { return processor.getSampleSelection().isValid(); };
    // Includes the full stop, so it closes the sentence it is added to, unlike `onOff` at the top
    // of the file.
    const auto onOffDot = [] (bool on) { return std::string (on ? "on." : "off."); };
    // The selected sample's tune, or nothing when the active instrument has no such sample.
    const auto selectedTune = [this] (float& tune)
    {
        const int active = processor.getActiveInstrument();
        const int sample = processor.getActiveSampleIndex();
        const auto& instruments = processor.getSong().instruments;
        // `hasSamples` just promises that the active instrument has some sample, not that the
        // selected index is within its list, so both indices are checked here. The result is a
        // bool with the tune passed out by reference, because 0 is an ordinary tune and could not
        // also mean "no sample". On false, `tune` is left untouched.
        if (active < 0 || active >= (int) instruments.size() || sample < 0
            || sample >= (int) instruments[(size_t) active].samples.size())
            return false;
        tune = instruments[(size_t) active].samples[(size_t) sample].tuneSemitones;
        return true;
    };

    b.addCommandWithPredicate ("Preview sample",
                               "Play the selected sample (looped if loop-hold is on). Space or the panel's play button do the same.",
                               "Sample", { "audition", "play", "hear" }, hasSamples, [this]
                               {
                                   // The second argument is 2 for a preview that is held in its
                                   // loop and 1 for a plain one. The loop-hold state is read from
                                   // the inspector at each run, so the command follows the toggle
                                   // registered further down.
                                   actions.previewInstrument (processor.getActiveInstrument(),
                                                      panels.inspector.getPreviewLoopHold() ? 2 : 1);
                               });
    b.explainUnavailable (noSample);
    b.addCommand ("Stop preview", "Stop the sample preview.", "Sample", {}, { "audition", "silence" }, [this] { actions.stopInstrumentPreview(); });

    using Tune = quornote::QuorNoteInspector::TuneAction;
    // One row per tuning command. All of them go to `applyTuneAction`, so a new step needs a row
    // here and a matching `TuneAction` value but no code of its own in the loop.
    const std::tuple<const char*, const char*, std::vector<std::string>, Tune> tunes[] = {
        { "Reset tune", "Set pitch and fine tune back to 0. Ctrl+Z to undo.", { "pitch", "fine", "detune", "zero" }, Tune::Reset },
        { "Nudge pitch up (+1 semitone)", "Tune the sample up one semitone. Ctrl+Z to undo.", { "pitch", "transpose", "semitone" },
          Tune::SemitoneUp },
        { "Nudge pitch down (-1 semitone)", "Tune the sample down one semitone. Ctrl+Z to undo.", { "pitch", "transpose", "semitone" },
          Tune::SemitoneDown },
        { "Nudge fine up (+1 cent)", "Fine-tune the sample up one cent. Ctrl+Z to undo.", { "fine", "cent", "detune" }, Tune::CentUp },
        { "Nudge fine down (-1 cent)", "Fine-tune the sample down one cent. Ctrl+Z to undo.", { "fine", "cent", "detune" }, Tune::CentDown },
    };
    for (const auto& [title, description, keywords, action] : tunes)
    {
        // `a = action` makes a copy under a name of its own. A name unpacked from a tuple cannot
        // be captured directly before C++20, and a reference would point into the local table
        // after this function has returned.
        b.addCommandWithPredicate (title, description, "Sample", keywords, hasSamples, [this, a = action] { actions.applyTuneAction (a); });
        b.explainUnavailable (noSample);
    }

    b.addCommand ("Toggle auto-snap to zero crossing",
                  "Snap loop edits to the nearest zero crossing to avoid clicks. Currently " + onOffDot (processor.isAutoZc()),
                  "Sample", {}, { "loop", "click", "zero", "snap" }, [this] { actions.setFlag (core::Setting::autoZc, ! processor.isAutoZc()); });
    b.addCommand ("Toggle auto-preview on click",
                  "Hear a sample when you click its row. Currently " + onOffDot (processor.isAutoPreviewOnClick()), "Sample", {},
                  { "audition", "preview", "click" }, [this]
                  {
                      // Settled before the setting is stored, so the setting and the inspector get
                      // the same value. The inspector holds its own copy for display, hence the
                      // extra call and the repaint.
                      const bool on = ! processor.isAutoPreviewOnClick();
                      actions.setFlag (core::Setting::autoPreviewOnClick, on);
                      panels.inspector.setAutoPreview (on);
                      panels.inspector.repaint();
                  });
    b.addCommandWithPredicate ("Set pitch (semitones)...", "Set the sample's coarse tune, -48 to +48. Fine tune is kept. Ctrl+Z to undo.",
                               "Sample", { "tune", "pitch", "semitone", "transpose", "detune" }, hasSamples, [this, selectedTune]
                               {
                                   float tune = 0.0f;
                                   if (! selectedTune (tune))
                                       return;
                                   // The stored tune is a single number of semitones with a
                                   // fraction, which `splitTune` takes apart. This picker opens on
                                   // the whole part and hands back a coarse value alone, while the
                                   // command after it does the same for the cents. The sample is
                                   // looked up when the command runs, and without one no picker
                                   // opens.
                                   actions.openValuePicker ("Set pitch", "Coarse tune in semitones (fine tune is kept).",
                                                            quornote::splitTune (tune).semitones, -48, 48, 0, { -24, -12, 0, 12, 24 }, false,
                                                            [this] (int v) { actions.setSelectedSampleCoarseTune (v); });
                               });
    b.explainUnavailable (noSample);
    b.addCommandWithPredicate ("Set fine tune (cents)...",
                               "Set the sample's fine tune, -50 to +50 cents. Coarse pitch is kept. Ctrl+Z to undo.", "Sample",
                               { "tune", "fine", "cent", "detune" }, hasSamples, [this, selectedTune]
                               {
                                   float tune = 0.0f;
                                   if (! selectedTune (tune))
                                       return;
                                   actions.openValuePicker ("Set fine tune", "Fine tune in cents (coarse pitch is kept).",
                                                            quornote::splitTune (tune).cents, -50, 50, 0, { -25, 0, 25 }, false,
                                                            [this] (int v) { actions.setSelectedSampleFineTune (v); });
                               });
    b.explainUnavailable (noSample);
    b.addCommandWithPredicate ("Set root note...", "Choose the note the sample plays untransposed.", "Sample",
                               { "root", "note", "key", "base" }, hasSamples, [this]
                               { actions.showRootNoteMenu (processor.getActiveInstrument()); });
    b.explainUnavailable (noSample);

    // The last column is the code that the waveform strip's `performAction` is called with. The
    // numbers have to agree with the ones it handles, so they are not free to be renumbered or put
    // in sequence here.
    const std::tuple<const char*, const char*, std::vector<std::string>, int> loops[] = {
        { "Loop: Off", "Play the sample once, no loop. Ctrl+Z to undo.", { "loop", "none", "off", "one-shot" }, 10 },
        { "Loop: Forward", "Loop forward from the start marker to the end marker. Ctrl+Z to undo.", { "loop", "forward" }, 11 },
        { "Loop: Ping-pong", "Loop back and forth between the markers. Ctrl+Z to undo.", { "loop", "pingpong", "ping-pong", "bounce" }, 12 },
        { "Fit loop to whole sample", "Set the loop to span the entire sample. Ctrl+Z to undo.", { "loop", "fit", "whole", "all" }, 23 },
        { "Reset loop", "Clear the loop -- back to none, markers cleared. Ctrl+Z to undo.", { "loop", "reset", "clear" }, 22 },
    };
    for (const auto& [title, description, keywords, code] : loops)
    {
        b.addCommandWithPredicate (title, description, "Sample", keywords, hasSamples, [this, c = code] { panels.waveformStrip.performAction (c, 0); });
        b.explainUnavailable (noSample);
    }

    // Asks for a selected range instead of a sample, as the range supplies both ends of the loop.
    // The refusal is therefore the one about selecting a range.
    b.addCommandWithPredicate ("Set loop to selection", "Make the loop span the current sample selection (Forward). Ctrl+Z to undo.",
                               "Sample", { "loop", "selection", "region", "from" }, hasSelection, [this] { actions.loopSelection(); });
    b.explainUnavailable (noSampleRange);
    // The start and end commands share one picker, and the argument tells it which marker to move:
    // true for the start, false for the end.
    b.addCommandWithPredicate ("Set loop start...",
                               "Type where the loop begins (ms). The start marker moves live on every waveform. Ctrl+Z to undo.", "Sample",
                               { "loop", "start", "begin", "point", "marker" }, hasSamples, [this] { actions.showLoopPointPicker (true); });
    b.explainUnavailable (noSample);
    b.addCommandWithPredicate ("Set loop end...",
                               "Type where the loop ends (ms). The end marker moves live on every waveform. Ctrl+Z to undo.", "Sample",
                               { "loop", "end", "point", "marker" }, hasSamples, [this] { actions.showLoopPointPicker (false); });
    b.explainUnavailable (noSample);
    b.addCommand ("Toggle loop-hold preview",
                  "Preview keeps looping until you press Stop. Currently " + onOffDot (panels.inspector.getPreviewLoopHold()), "Sample", {},
                  { "loop", "hold", "preview", "sustain" }, [this] { panels.inspector.togglePreviewLoopHold(); });
}

void PaletteCatalogue::registerKeyzoneSamplerViewCommands (CatalogueBuilder& b)
{
    // Finds the instrument anew on each call and may give null, so the tests built on it check the
    // pointer before use. `active` below gives the index instead, which is what the sampler view's
    // calls take.
    const auto activeInstrument = [this] { return processor.findActiveInstrument(); };
    const auto hasSamples = [this] { return activeInstrumentHasSamples (processor); };
    const auto hasSeveral = [activeInstrument] { auto* i = activeInstrument(); return i != nullptr && i->samples.size() >= 2; };
    const auto distinctRoots = [activeInstrument]
    {
        const auto* instrument = activeInstrument();
        if (instrument == nullptr)
            return false;
        // -1 means that no detected root has been seen yet. Samples without one are passed over,
        // and the first that differs from the earlier root settles the answer: 60, none, 60 gives
        // false, while 60, none, 64 gives true. An instrument with a single detected root gives
        // false too.
        int first = -1;
        for (const auto& sample : instrument->samples)
        {
            if (sample.rootSource == core::RootSource::None)
                continue;
            if (first < 0)
                first = sample.rootNote;
            else if (sample.rootNote != first)
                return true;
        }
        return false;
    };
    const auto exists = [activeInstrument] { return activeInstrument() != nullptr; };
    const auto active = [this] { return processor.getActiveInstrument(); };

    // The number at the end is the layout mode passed to `applyKeymapLayout`. The loop also looks
    // for mode 3, so moving that number to another row would move the special test for roots with
    // it.
    const std::tuple<const char*, const char*, std::vector<std::string>, int> layouts[] = {
        { "Keyzones: Auto layout", "Map the instrument's samples across the keyboard automatically. Ctrl+Z to undo.",
          { "keyzone", "map", "layout", "auto", "spread" }, 0 },
        { "Keyzones: One sample per key", "Put each sample on its own key. Ctrl+Z to undo.", { "keyzone", "map", "layout", "per key" }, 1 },
        { "Keyzones: Distribute evenly", "Spread the samples evenly across the keyboard. Ctrl+Z to undo.",
          { "keyzone", "map", "layout", "even" }, 2 },
        { "Keyzones: Spread by root note", "Place each sample at its detected root note (needs 2+ detected roots). Ctrl+Z to undo.",
          { "keyzone", "map", "layout", "root" }, 3 },
    };
    for (const auto& [title, description, keywords, mode] : layouts)
    {
        // Spreading by root needs two different detected roots, which already implies two samples,
        // so that one test is enough. The other layouts just need something to spread and ask for
        // two samples of any kind.
        b.addCommandWithPredicate (title, description, "Keyzones", keywords,
                                   mode == 3 ? std::function<bool()> (distinctRoots) : std::function<bool()> (hasSeveral),
                                   [this, active, m = mode] { panels.samplerView.applyKeymapLayout (active(), m); });
        // Depends on the mode alone, so it can be chosen now and copied into the refusal. It
        // follows the same condition as the predicate above, and the two have to be changed
        // together.
        const std::string why = mode == 3 ? "Two samples or more need different detected root notes."
                                          : "The instrument needs two samples or more.";
        b.explainUnavailable ([why] { return why; });
    }

    b.addCommandWithPredicate ("Keyzones: Fit view to used keys", "Frame the keyboard on the keys your samples use.", "Keyzones",
                               { "keyzone", "fit", "zoom", "frame" }, hasSamples, [this]
                               {
                                   // The view's listener is told afterwards that the key range has
                                   // changed. It may be unset, and calling an empty
                                   // `std::function` throws, hence the test.
                                   panels.samplerView.keymapStrip.fitKeyRangeToZones();
                                   if (panels.samplerView.onChanged)
                                       panels.samplerView.onChanged();
                               });
    b.explainUnavailable (noSample);
    b.addCommandWithPredicate ("Keyzones: Show full keyboard", "Zoom out to the whole keyboard.", "Keyzones", { "keyzone", "full", "zoom" },
                               hasSamples, [this]
                               {
                                   // The range is written straight into the strip's fields, from
                                   // key 0 to key 119, so neither a redraw nor a notice follows by
                                   // itself. Both are asked for here, after the two ends are set,
                                   // so that nobody sees half of the change.
                                   panels.samplerView.keymapStrip.lowKey = 0;
                                   panels.samplerView.keymapStrip.highKey = 119;
                                   panels.samplerView.keymapStrip.repaint();
                                   if (panels.samplerView.onChanged)
                                       panels.samplerView.onChanged();
                               });
    b.explainUnavailable (noSample);
    // This command, the fixed-pitch one and Delete sample all go through the sampler view's menu
    // call and differ in the choice they name. The instrument and the sample are read when the
    // command runs, so it acts on whatever is selected then.
    b.addCommandWithPredicate ("Sample plays melodically (track pitch)", "The selected sample follows the key you play. Ctrl+Z to undo.",
                               "Keyzones", { "keytrack", "melodic", "pitch", "track" }, hasSamples,
                               [this, active] { panels.samplerView.applySampleMenuChoice (active(), processor.getActiveSampleIndex(), quornote::SamplerViewShell::SampleMenuChoice::melodic); });
    b.explainUnavailable (noSample);
    b.addCommandWithPredicate ("Sample plays at fixed pitch (one-shot)",
                               "The selected sample plays at its own pitch on every key. Ctrl+Z to undo.", "Keyzones",
                               { "keytrack", "fixed", "one-shot", "drum" }, hasSamples,
                               [this, active] { panels.samplerView.applySampleMenuChoice (active(), processor.getActiveSampleIndex(), quornote::SamplerViewShell::SampleMenuChoice::oneShot); });
    b.explainUnavailable (noSample);
    // An existing instrument is enough, even an empty one, since this is a way to give it a first
    // sample. That is why the refusal speaks of a missing instrument and not of a missing sample.
    b.addCommandWithPredicate ("Add sample to instrument...", "Load another sample into the current instrument (multisample).", "Keyzones",
                               { "sample", "add", "load", "multisample" }, exists, [this]
                               {
                                   if (panels.samplerView.onAddSampleRequested)
                                       panels.samplerView.onAddSampleRequested();
                               });
    b.explainUnavailable (noInstrument);
    b.addCommandWithPredicate ("Delete sample from instrument", "Remove the selected sample from the current instrument. Ctrl+Z to undo.",
                               "Keyzones", { "sample", "delete", "remove" }, hasSamples,
                               [this, active] { panels.samplerView.applySampleMenuChoice (active(), processor.getActiveSampleIndex(), quornote::SamplerViewShell::SampleMenuChoice::deleteSample); });
    b.explainUnavailable (noSample);

    // The tab is set first, so a sampler already open only switches its tab.
    b.addCommand ("Sampler: Waveform view", "Open the sampler on the waveform + edit tools.", "Sample", {},
                  { "sampler", "tab", "waveform", "edit" }, [this]
                  {
                      panels.samplerView.setActiveTab (0);
                      panels.samplesFold.setSamplerToggle (true);
                  });
    b.addCommand ("Sampler: Keyzones view", "Open the sampler on the keyzone map (samples across the keyboard).", "Sample", {},
                  { "sampler", "tab", "keyzones", "keymap", "map" }, [this]
                  {
                      panels.samplerView.setActiveTab (1);
                      panels.samplesFold.setSamplerToggle (true);
                  });
    // Clears the same toggle that the two commands above set. It is offered while the sampler view
    // is visible, and the chosen tab is left as it was.
    b.addCommandWithPredicate ("Back to tracker / grid view", "Close the sampler and return to the pattern grid.", "Sample",
                               { "tracker", "grid", "close", "sampler", "exit", "back" }, [this] { return panels.samplerView.isVisible(); },
                               [this] { panels.samplesFold.setSamplerToggle (false); });
    b.explainUnavailable ([] { return std::string ("The sampler isn't open."); });
}

void PaletteCatalogue::registerInstrumentPlaybackCommands (CatalogueBuilder& b)
{
    // With 255 instruments one more may be added, which makes 256; from then on Add and Duplicate
    // are both dimmed.
    const auto slotFree = [this] { return processor.getSong().instruments.size() < 256; };
    const auto activeValid = [this]
    {
        // Just tests that the index points at an instrument. An instrument without samples passes,
        // so it can still be renamed, deleted or given a sample.
        const int active = processor.getActiveInstrument();
        return active >= 0 && active < (int) processor.getSong().instruments.size();
    };
    const auto active = [this] { return (int) processor.getActiveInstrument(); };
    // Capturing this reference refers to the bar itself and not to the local name, so the actions
    // stay valid after this function returns, for as long as the bar exists.
    auto& bar = panels.instrumentBar;

    // The bar's own callbacks do the work, so a command takes the same path as a use of the bar.
    // Each is tested before the call because it may not have been set, in which case the command
    // does nothing.
    b.addCommandWithPredicate ("Add instrument", "Add a new empty instrument slot.", "Instrument", { "new", "slot", "create" }, slotFree,
                               [&bar] { if (bar.onAddEmpty) bar.onAddEmpty(); });
    b.explainUnavailable ([] { return std::string ("All 256 instrument slots are in use."); });
    b.addCommandWithPredicate ("Rename instrument", "Rename the selected instrument.", "Instrument", { "name", "label" }, activeValid,
                               [this, active] { actions.promptRenameInstrument (active()); });
    b.explainUnavailable (noInstrument);
    b.addCommandWithPredicate ("Duplicate instrument", "Copy the selected instrument into a new slot. Ctrl+Z to undo.", "Instrument",
                               { "copy", "clone" }, [activeValid, slotFree] { return activeValid() && slotFree(); },
                               [&bar, active] { if (bar.onDuplicate) bar.onDuplicate (active()); });
    // The predicate has two conditions. If the instrument is valid, the full list must be the
    // cause; if it is not, that is named first, even when the slots have run out as well.
    b.explainUnavailable ([activeValid] { return activeValid() ? std::string ("All 256 instrument slots are in use.") : noInstrument(); });
    b.addCommandWithPredicate ("Delete instrument", "Remove the selected instrument (asks first if it's in use). Ctrl+Z to undo.",
                               "Instrument", { "remove", "clear" }, activeValid,
                               [&bar, active] { if (bar.onDelete) bar.onDelete (active()); });
    b.explainUnavailable (noInstrument);
    b.addCommandWithPredicate ("Load / replace sample in instrument...", "Pick a " + formats::listInWords (formats::kindNamesTaken (formats::SoundFileRoute::chooser), " or ")
                                   + " to load into the selected instrument.",
                               "Instrument", { "sample", "wav", "replace", "import" }, activeValid,
                               [&bar, active] { if (bar.onLoadSample) bar.onLoadSample (active()); });
    b.explainUnavailable (noInstrument);
    b.addCommand ("Load folder as instruments...", "Pick a folder -- each audio file becomes its own instrument.", "Instrument", {},
                  { "batch", "directory", "import" }, [this] { actions.showLoadSampleFolderDialog(); });

    b.addCommand ("Play / Stop", "Start or stop playback (same as Space).", "Transport", {}, { "space", "start", "stop" }, [this]
                  {
                      auto& p = processor;
                      if (p.isTransportPlaying())
                      {
                          actions.stopTransport();
                          return;
                      }
                      // Without a strip, playback starts from slot 0. The starting row is passed
                      // when the Space mode is 1: with the cursor on row 12, playback starts
                      // there, while mode 0 passes -1 and starts at the top of the pattern. The
                      // limit keeps a negative cursor row from being taken for that -1.
                      const int slot = actions.sequenceStrip() != nullptr ? actions.sequenceStrip()->getCurrentSlot() : 0;
                      actions.startTransport (slot, actions.spaceMode() == 1 ? juce::jmax (0, panels.grid.getCursorRow()) : -1);
                  });
    // Sets the mode and shows it on the strip in one go, so the two stay in agreement. The values
    // 0 and 1 are tied to the Play command above, which compares the mode with 1.
    const auto playFrom = [this] (int mode)
    {
        actions.setSpaceMode (mode);
        panels.transportStrip.setSpaceMode (mode);
    };
    b.addCommand ("Play from: Pattern start", "Space starts playback from the top of the pattern.", "Transport", {}, { "playfrom", "space" },
                  [playFrom] { playFrom (0); });
    b.addCommand ("Play from: Cursor row", "Space starts playback from the cursor's row.", "Transport", {},
                  { "playfrom", "space", "cursor" }, [playFrom] { playFrom (1); });
}

void PaletteCatalogue::registerCaptureRecordingCommands (CatalogueBuilder& b)
{
    // Read when asked, so the entries follow the setting without a rebuild.
    const auto captureOn = [this] { return processor.isCaptureEnabled(); };
    // With a predicate, the shortcut text comes last and can be left out, whereas the plain
    // `addCommand` takes it in fourth place. The argument of `grabLastTake` chooses the target: 0
    // for the cursor, 1 for a new pattern.
    b.addCommandWithPredicate ("Grab last take (at cursor)", "Drop the most recent thing you played into the grid at the cursor.",
                               "Transport", { "capture", "cap", "retrospective", "take" }, captureOn, [this] { actions.grabLastTake (0); },
                               "Ctrl+Shift+K");
    b.explainUnavailable ([] { return std::string ("Capture is off. Turn on \"Keep a capture buffer\" in Settings first."); });
    b.addCommandWithPredicate ("Grab last take (new pattern)", "Drop the most recent take into a new pattern, sized to the take.",
                               "Transport", { "capture", "cap", "take", "pattern" }, captureOn, [this] { actions.grabLastTake (1); },
                               "Ctrl+Shift+Alt+K");
    b.explainUnavailable ([] { return std::string ("Capture is off. Turn on \"Keep a capture buffer\" in Settings first."); });
    b.addCommandWithPredicate ("Clear capture buffer", "Forget all the captured takes.", "Transport",
                               { "capture", "cap", "clear", "erase" }, captureOn, [this]
                               { actions.clearCapture(); });
    b.explainUnavailable ([] { return std::string ("Capture is off. Turn on \"Keep a capture buffer\" in Settings first."); });
    // Poly and Mono store opposite values of one flag. They are not toggles, so running the same
    // one again changes nothing, and neither text has to quote the current state.
    b.addCommand ("Record voices: Poly", "Held chords from a MIDI keyboard fan across a track's lanes.", "Transport", {},
                  { "rec", "record", "poly", "chord" }, [this] { actions.setFlag (core::Setting::recordPoly, true); });
    b.addCommand ("Record voices: Mono", "Each recorded note replaces the last on one lane (bass, lead, one-shots).", "Transport", {},
                  { "rec", "record", "mono" }, [this] { actions.setFlag (core::Setting::recordPoly, false); });

    const std::pair<const char*, const char*> quantizes[] = {
        { "Off", "Don't snap recorded notes to the grid." },
        { "Every 2 lines", "Snap recorded notes to every 2nd line." },
        { "Every 4 lines", "Snap recorded notes to every 4th line." },
        { "Every 8 lines", "Snap recorded notes to every 8th line." },
    };
    // Doubles with each row, giving 1, 2, 4 and 8 for the four labels, so "Off" is a snap to every
    // single line. The rows must stay in this order, since the number is not part of the table.
    // Each action copies the value before it is doubled.
    int lines = 1;
    for (const auto& [label, description] : quantizes)
    {
        // The settings poll shows the value on the transport strip and stores it.
        b.addCommand (std::string ("Record quantize: ") + label, description, "Transport", {}, { "rec", "quantize", "snap" }, [this, lines]
                      {
                          panels.grid.setRecordQuantize (lines);
                          panels.grid.repaint();
                      });
        lines *= 2;
    }

    // The strip's "+" action, with its lock: the new pattern is as long as the one playing, one undo step.
    b.addCommand ("Append pattern", "Add a new pattern to the end of the song.", "Arrange", {}, { "sequence", "new", "add" },
                  [this]
                  {
                      if (actions.sequenceStrip() != nullptr)
                          actions.sequenceStrip()->addPatternAtEnd();
                  });
    // The slot is read when the command runs, so it queues the one selected then. Both the strip
    // and its callback are tested, and the command does nothing if either is missing.
    b.addCommand ("Queue selected pattern", "Play the selected sequence slot next (queued).", "Arrange", {}, { "sequence", "queue", "next" },
                  [this]
                  {
                      if (actions.sequenceStrip() != nullptr && actions.sequenceStrip()->onQueueSlot)
                          actions.sequenceStrip()->onQueueSlot (actions.sequenceStrip()->getCurrentSlot());
                  });
    const std::tuple<const char*, const char*, std::vector<std::string>> scopes[] = {
        { "Insert scope: Lane", "Insert/Delete row affects just the cursor's lane.", { "ins", "insert", "scope", "lane" } },
        { "Insert scope: Track", "Insert/Delete row affects the whole track.", { "ins", "insert", "scope", "track" } },
        { "Insert scope: All tracks", "Insert/Delete row affects the whole pattern.", { "ins", "insert", "scope", "all" } },
    };
    // Counts along with the rows, so Lane is 0, Track 1 and All tracks 2, and the number is handed
    // to the strip's callback. It is captured by copy, so the increment at the end of the loop
    // leaves the stored actions alone.
    int scope = 0;
    for (const auto& [title, description, keywords] : scopes)
    {
        b.addCommand (title, description, "Arrange", {}, keywords, [this, scope]
                      {
                          if (actions.sequenceStrip() != nullptr && actions.sequenceStrip()->onInsertScopeChanged)
                              actions.sequenceStrip()->onInsertScopeChanged (scope);
                      });
        ++scope;
    }
    // What is passed on is the position in this list and not the number in the label: "Page: 16"
    // sends 4 and "Page: 32" sends 5. A length added in the middle would shift the meaning of
    // those after it.
    const char* const pages[] = { "Beat", "Bar", "4", "8", "16", "32" };
    for (int page = 0; page < 6; ++page)
        b.addCommand (std::string ("Page: ") + pages[page], std::string ("Set how far Page Up / Page Down jumps (") + pages[page] + ").",
                      "Arrange", {}, { "page", "jump", "pgup", "pgdn" }, [this, page]
                      {
                          if (actions.sequenceStrip() != nullptr && actions.sequenceStrip()->onPageModeChanged)
                              actions.sequenceStrip()->onPageModeChanged (page);
                      });
}

void PaletteCatalogue::registerPatternEditingFileCommands (CatalogueBuilder& b)
{
    // The actions capture the grid itself through this reference, so it has to outlive the
    // catalogue's entries. Cursor and selection are not read here: the grid looks at them when it
    // is called.
    auto& grid = panels.grid;
    b.addCommand ("Goto line...", "Jump the cursor to a specific line.", "Pattern", "Ctrl+G", { "goto", "line", "jump", "row" },
                  [&grid] { grid.showGoToLineDialog(); });
    b.addCommand ("Transpose +1 semitone", "Raise the selection (or cursor cell) one semitone. Ctrl+Z to undo.", "Pattern", "Ctrl+Shift+Up",
                  { "transpose", "pitch", "semitone", "up" }, [&grid] { grid.transposeSelection (1); });
    b.addCommand ("Transpose -1 semitone", "Lower the selection one semitone. Ctrl+Z to undo.", "Pattern", "Ctrl+Shift+Down",
                  { "transpose", "pitch", "semitone", "down" }, [&grid] { grid.transposeSelection (-1); });
    // The amount is in semitones, so an octave is 12. All four transpose commands use this one
    // call and differ in size and sign.
    b.addCommand ("Transpose +1 octave", "Raise the selection one octave. Ctrl+Z to undo.", "Pattern", "Ctrl+Shift+PgUp",
                  { "transpose", "octave", "up" }, [&grid] { grid.transposeSelection (12); });
    b.addCommand ("Transpose -1 octave", "Lower the selection one octave. Ctrl+Z to undo.", "Pattern", "Ctrl+Shift+PgDn",
                  { "transpose", "octave", "down" }, [&grid] { grid.transposeSelection (-12); });
    b.addCommand ("Interpolate volume", "Ramp volumes smoothly between the ends of the selection (select 3+ rows). Ctrl+Z to undo.",
                  "Pattern", "Ctrl+I", { "interpolate", "ramp", "volume", "fade" }, [&grid] { grid.interpolateSelection(); });
    b.addCommand ("Insert row", "Push rows down at the cursor (honours the Ins scope). Ctrl+Z to undo.", "Pattern", "Insert",
                  { "insert", "row" }, [&grid] { grid.insertRow(); });
    b.addCommand ("Delete row", "Pull rows up at the cursor (honours the Ins scope). Ctrl+Z to undo.", "Pattern", "Shift+Delete",
                  { "delete", "row", "remove" }, [&grid] { grid.deleteRow(); });
    // Goes through the strip's callback instead of changing the grid directly. The value passed is
    // the opposite of the grid's state at the time of the run, so repeated runs alternate.
    b.addCommand ("Toggle edit mode", "Turn EDIT on to type notes into the pattern. Esc toggles it when nothing is selected.", "Pattern", {},
                  { "edit", "mode", "record", "type", "write", "arm", "esc" }, [this]
                  {
                      if (actions.sequenceStrip() != nullptr && actions.sequenceStrip()->onEditModeChanged)
                          actions.sequenceStrip()->onEditModeChanged (! panels.grid.isEditMode());
                  });
    b.addCommand ("Copy", "Copy the selection (or cursor cell) to the clipboard.", "Pattern", "Ctrl+C", { "clipboard", "copy" },
                  [&grid] { grid.copySelection(); });
    b.addCommand ("Cut", "Cut the selection (or cursor cell) to the clipboard. Ctrl+Z to undo.", "Pattern", "Ctrl+X", { "clipboard", "cut" },
                  [&grid] { grid.cutSelection(); });
    b.addCommand ("Paste", "Paste the clipboard at the cursor. Ctrl+Z to undo.", "Pattern", "Ctrl+V", { "clipboard", "paste" },
                  [&grid] { grid.pasteAtCursor(); });
    // The three clear commands below need edit mode, and this asks the grid each time, so turning
    // EDIT on makes them available at once. Their argument selects the column: 1 for notes, 2 for
    // volumes, 3 for effects.
    const auto editing = [&grid] { return grid.isEditMode(); };
    b.addCommandWithPredicate ("Clear notes", "Clear the note column across the selection or cursor cell (edit mode). Ctrl+Z to undo.",
                               "Pattern", { "clear", "note", "erase" }, editing, [&grid] { grid.clearSelection (1); });
    b.explainUnavailable ([] { return std::string ("Turn EDIT on to clear cells."); });
    b.addCommandWithPredicate ("Clear volumes", "Clear the volume column across the selection (edit mode). Ctrl+Z to undo.", "Pattern",
                               { "clear", "volume", "erase" }, editing, [&grid] { grid.clearSelection (2); });
    b.explainUnavailable ([] { return std::string ("Turn EDIT on to clear cells."); });
    b.addCommandWithPredicate ("Clear effects", "Clear the effect columns across the selection (edit mode). Ctrl+Z to undo.", "Pattern",
                               { "clear", "fx", "effect", "erase" }, editing, [&grid] { grid.clearSelection (3); });
    b.explainUnavailable ([] { return std::string ("Turn EDIT on to clear cells."); });
    b.addCommand ("Export instrument (.quorinst)...", "Save the selected instrument to a file.", "File", {},
                  { "instrument", "save", "quorinst" }, [this] { actions.showExportInstrumentDialog(); });
    b.addCommand ("Import instrument (.quorinst)...", "Load an instrument from a file.", "File", {}, { "instrument", "load", "quorinst" },
                  [this] { actions.showImportInstrumentDialog(); });
    // The entry stays in the catalogue even where there are no audio settings to show, dimmed with
    // a reason, so a search still finds it and says why.
    b.addCommandWithPredicate ("Audio settings...", "Choose the audio device, sample rate and buffer size.", "File",
                               { "device", "asio", "buffer", "output" }, [this] { return actions.hasAudioSettings(); },
                               [this] { actions.showAudioSettings(); });
    b.explainUnavailable ([] { return std::string ("The host chooses the audio device."); });
}

void PaletteCatalogue::registerRecentTextSizeSoundCommands (CatalogueBuilder& b)
{
    // The list is read once, at build time, and each path is copied into its own action. A song
    // opened or a list cleared later shows up in these entries with the next catalogue.
    const auto recents = core::loadRecentSongs();
    for (const auto& path : recents)
        // The title goes through the file object, so a dot in a folder name cuts nothing.
        b.addCommand ("Open recent: " + juce::File (path).getFileNameWithoutExtension().toStdString(), "Open " + path.toStdString(), "File",
                      {}, { "recent", "open", "load" }, [this, path] { actions.openSong (path); });
    // With an empty list there is nothing to clear, so the command is left out instead of dimmed.
    // Its action captures nothing and does not depend on this object.
    if (! recents.isEmpty())
        b.addCommand ("Clear recent files", "Empty the Open Recent list.", "File", {}, { "recent", "clear" }, [] { core::clearRecentSongs(); });

    // The label and the factor are written out separately, so they have to be kept in step by
    // hand: "85%" goes with 0.85. The label serves both the title and the description, and the
    // factor is what gets stored.
    const std::pair<const char*, float> sizes[] = { { "70%", 0.7f }, { "85%", 0.85f }, { "100%", 1.0f }, { "130%", 1.3f }, { "160%", 1.6f } };
    for (const auto& [label, scale] : sizes)
        b.addCommand (std::string ("Text size: ") + label, std::string ("Set the help and docs text size to ") + label + ".", "Settings", {},
                      { "font", "text", "size", "docs", "help" }, [this, s = scale] { actions.setReal (core::Setting::docFontScale, s); });

    using Amiga = core::AmigaResampling;
    b.addCommand ("Amiga sound: Off", "Modern clean playback (no Amiga colour).", "Settings", {}, { "amiga", "paula", "a500", "a1200" },
                  [this] { actions.setAmigaResampling (Amiga::Off); });
    b.addCommand ("Amiga sound: A500", "Emulate the Amiga 500's warmer, filtered sound.", "Settings", {}, { "amiga", "paula", "a500" },
                  [this] { actions.setAmigaResampling (Amiga::A500); });
    b.addCommand ("Amiga sound: A1200", "Emulate the Amiga 1200's brighter sound.", "Settings", {}, { "amiga", "paula", "a1200" },
                  [this] { actions.setAmigaResampling (Amiga::A1200); });
    b.addCommand ("Set capture split (new take after N beats)...", "How many beats of silence start a new capture take.", "Settings", {},
                  { "capture", "cap", "split", "take", "beats" }, [this]
                  {
                      // A stored value outside 2 to 12 is brought into the picker's range before
                      // it opens. With 1 stored it opens on 2, and since 2 is then the opening
                      // value, closing the picker there stores nothing.
                      const int opening = juce::jlimit (2, 12, (int) processor.getCaptureSplitBars());
                      actions.openValuePicker ("New take after N beats", "How many beats of silence before a new capture take begins.",
                                               opening, 2, 12, 5, { 2, 4, 5, 8, 12 }, false,
                                               [this, opening] (int v)
                                               {
                                                   if (v != opening)
                                                       actions.setWhole (core::Setting::captureSplitBars, v);
                                               });
                  });
}

void PaletteCatalogue::registerPanicTempoVolumeCommands (CatalogueBuilder& b)
{
    b.addCommand ("Panic - stop everything", "Stop playback and instantly silence every note (the track, previews, stuck notes).",
                  "Transport", {}, { "panic", "stop", "silence", "notes off", "all notes off", "everything" }, [this]
                  {
                      // A start asked for but not yet taken is dropped with the rest.
                      actions.stopTransport();
                      // Stopping the transport does not cover a sample preview or a note left
                      // hanging, so the preview is stopped by its own call and the panic request
                      // comes last to silence what remains.
                      actions.stopInstrumentPreview();
                      actions.requestPanic();
                  });
    // Decided when the catalogue is built: outside the standalone program the command is not added
    // at all, because there the tempo comes from the host.
    if (isStandalone())
        b.addCommand ("Set tempo (BPM)...", "Type an exact tempo for the song.", "Transport", {}, { "bpm", "tempo", "speed" }, [this]
                      {
                          // The picker works in whole numbers, so the tempo is rounded first and
                          // then limited: 127.6 opens as 128. Picking 128 is then the same as
                          // leaving it alone, and 127.6 stays.
                          const int opening = juce::jlimit (20, 999, (int) std::lround (processor.getCurrentTempo()));
                          actions.openValuePicker ("Tempo", "Song tempo in beats per minute.", opening, 20, 999, 120, { 90, 120, 140, 174 }, false,
                                                   [this, opening] (int v)
                                                   {
                                                       // Closed on its opening value, the picker leaves an unrounded tempo alone.
                                                       if (v != opening)
                                                           actions.setTempo ((double) v);
                                                   },
                                                   true);
                      });

    b.addCommand ("Mute / unmute master volume", "Silence everything, then get your level back.", "Transport", {},
                  { "mute", "unmute", "silent", "silence", "master", "volume", "monitor" }, [this]
                  {
                      auto& p = processor;
                      // The level decides the direction. At 0.5, this value is stored and the gain
                      // goes to 0; the next run finds 0 and brings back the 0.5. If no positive
                      // level was ever stored, it comes back at full, 1.0, so unmuting cannot end
                      // in silence.
                      const float level = p.getMonitorGain();
                      float next = 0.0f;
                      if (level > 0.0f)
                      {
                          actions.setReal (core::Setting::monitorPreMute, level);
                      }
                      else
                      {
                          const float stored = p.getMonitorPreMute();
                          next = stored > 0.0f ? stored : 1.0f;
                      }
                      actions.setMonitorGain (next);
                      // The bar shows the gain read back from the processor rather than `next`, so
                      // it displays the level that is really in force.
                      panels.chromeBar.setMasterGain (p.getMonitorGain());
                  });
    b.addCommand ("Set master volume...", "How loud you hear it (0-100%). Exports are unaffected.", "Transport", {},
                  { "volume", "master", "loud", "gain", "monitor", "level" }, [this]
                  {
                      // Turns the gain into a position on the fader and rounds it to a whole
                      // percent, the reverse of the formula below. Comparing the result with
                      // `opening` keeps a finer gain from being replaced by its rounded neighbour
                      // when the picker is closed untouched.
                      const int opening = juce::roundToInt (100.0f * quornote::gainToMeterFraction (processor.getMonitorGain()));
                      actions.openValuePicker ("Master volume",
                                               "How loud " + getProductName()
                                                   + " plays -- 0 = muted, 100 = full (50 is halfway down the fader). Only what you hear: exported files stay at full volume.",
                                               opening, 0, 100, 100, { 0, 25, 50, 100 }, false,
                                               [this, opening] (int v)
                                               {
                                                   if (v == opening)
                                                       return;
                                                   // Linear in decibels over -60 .. 0 dB; 0 mutes.
                                                   const double fraction = v / 100.0;
                                                   // At 50 the level is 60 * 0.5 - 60 = -30 dB, a gain
                                                   // of about 0.032, and at 100 it is 0 dB, a gain of
                                                   // 1. Zero needs its own branch: the formula would
                                                   // give -60 dB, a gain of 0.001, which is very quiet
                                                   // but not silent.
                                                   const float gain = fraction <= 0.0 ? 0.0f
                                                                                      : (float) std::pow (10.0, (60.0 * juce::jmin (fraction, 1.0) - 60.0) / 20.0);
                                                   actions.setMonitorGain (gain);
                                                   panels.chromeBar.setMasterGain (processor.getMonitorGain());
                                               });
                  });
    b.addCommand ("Set edit octave...", "The octave new typed notes land in (0-9).", "Pattern", {}, { "octave", "oct", "pitch" }, [this]
                  {
                      // The octave is limited when it is read, so that the picker opens within 0
                      // to 9, and again when it is set, so the grid gets a value in range whatever
                      // the picker returns.
                      const int opening = juce::jlimit (0, 9, panels.grid.getOctave());
                      actions.openValuePicker ("Edit octave", "Octave for notes you type in (0-9).", opening, 0, 9, 4, { 2, 3, 4, 5 }, false,
                                               [this, opening] (int v)
                                               {
                                                   if (v != opening)
                                                       panels.grid.setOctave (juce::jlimit (0, 9, v));
                                               });
                  });
    b.addCommand ("Set edit step...", "How many rows the cursor jumps after you enter a note (0-16).", "Pattern", {},
                  { "step", "skip", "advance", "jump" }, [this]
                  {
                      const int opening = juce::jlimit (0, 16, (int) processor.getEditStep());
                      actions.openValuePicker ("Edit step", "Rows the cursor advances after a note (0 = stay put).", opening, 0, 16, 1, { 0, 1, 2, 4 },
                                               false, [this, opening] (int v)
                                               {
                                                   // The new step goes out through the strip's callback
                                                   // and not straight to the processor. Without a strip
                                                   // or a listener the choice is dropped; an unchanged
                                                   // value is not sent.
                                                   if (v != opening && actions.sequenceStrip() != nullptr
                                                       && actions.sequenceStrip()->onEditStepChanged)
                                                       actions.sequenceStrip()->onEditStepChanged (v);
                                               });
                  });
}

void PaletteCatalogue::registerPatternViewTrackBookmarkCommands (CatalogueBuilder& b)
{
    const std::tuple<const char*, const char*, std::vector<std::string>> views[] = {
        { "Pattern view: Cinema", "Center the playing row; everything scrolls past it.", { "view", "cinema", "center", "scroll", "follow" } },
        { "Pattern view: Classic", "Scroll the grid a page at a time (tracker classic).", { "view", "classic", "page" } },
        { "Pattern view: Locked", "Hold the grid still; only the playhead moves.", { "view", "locked", "still", "fixed" } },
    };
    // The row's position is the number stored for the view: Cinema 0, Classic 1, Locked 2. Each
    // action keeps its own copy, taken before the increment, and a reordered table would change
    // what a stored number shows.
    int mode = 0;
    for (const auto& [title, description, keywords] : views)
    {
        // The settings poll hands the stored mode to the grid.
        b.addCommand (title, description, "View", {}, keywords, [this, mode] { actions.setWhole (core::Setting::viewMode, mode); });
        ++mode;
    }
    b.addCommand ("Toggle welcome tips",
                  "Show the welcome card when " + getProductName().toStdString() + " opens. Currently "
                      + (processor.isWelcomeShown() ? "on." : "off."),
                  "Settings", {}, { "welcome", "greeting", "tips", "card", "intro" },
                  [this] { actions.setFlag (core::Setting::welcomeShown, ! processor.isWelcomeShown()); });

    auto& grid = panels.grid;
    // Guards the commands below that act on one track. The cursor is read here and again in each
    // action, so a command follows the cursor if it has moved since the catalogue was built.
    const auto onTrack = [this] { return processor.getSong().isValidTrack (panels.grid.getCursorTrack()); };
    b.addCommandWithPredicate ("Mute / unmute this track", "Silence the track under the cursor (toggle).", "Pattern",
                               { "mute", "silence", "track" }, onTrack, [&grid] { grid.toggleMute (grid.getCursorTrack()); });
    b.explainUnavailable ([] { return std::string ("The cursor is on no track."); });
    b.addCommandWithPredicate ("Solo this track only", "Play only the track under the cursor; run again to clear solos.", "Pattern",
                               { "solo", "isolate", "track" }, onTrack, [&grid] { grid.toggleSolo (grid.getCursorTrack()); });
    b.explainUnavailable ([] { return std::string ("The cursor is on no track."); });
    // Needs no predicate, since it does not depend on where the cursor is. If even one track is
    // muted, it unmutes them all; the next run then mutes every track.
    b.addCommand ("Mute all tracks / unmute all", "Mute every track, or unmute all if any are muted.", "Pattern", {},
                  { "mute", "all", "silence", "unmute" }, [&grid] { grid.toggleMuteAll(); });
    b.addCommandWithPredicate ("Add lane to track", "Give the cursor's track another note lane (up to 10).", "Pattern",
                               { "lane", "column", "voice", "add", "polyphony" }, onTrack, [&grid] { grid.addLane (grid.getCursorTrack()); },
                               "Ctrl+Shift+Right");
    b.explainUnavailable ([] { return std::string ("The cursor is on no track."); });
    b.addCommandWithPredicate ("Remove lane from track", "Hide the cursor track's last lane (its notes are kept).", "Pattern",
                               { "lane", "column", "remove" }, onTrack, [&grid] { grid.removeLane (grid.getCursorTrack()); }, "Ctrl+Shift+Left");
    b.explainUnavailable ([] { return std::string ("The cursor is on no track."); });
    b.addCommand ("Select all", "Select the whole pattern.", "Pattern", "Ctrl+A", { "select", "all", "everything" },
                  [&grid] { grid.selectAll(); });
    // Bookmarks are kept by the grid, and both commands start from its cursor: this one marks or
    // clears the row there, and the next moves on to the following mark, going back to the first
    // after the last.
    b.addCommand ("Toggle bookmark", "Add or remove a bookmark on the cursor's row.", "View", "Ctrl+B", { "bookmark", "mark", "flag" },
                  [&grid] { grid.toggleBookmarkAtCursor(); });
    b.addCommand ("Jump to next bookmark", "Move the cursor to the next bookmarked row (wraps around).", "View", "Ctrl+Shift+B",
                  { "bookmark", "next", "jump", "goto" }, [&grid] { grid.jumpToNextBookmark(); });
}
} // namespace quornote
