/*
 * Supplies the wording of the sampler view: tooltips, op button labels, the scope chip and the
 * sample info line. Fixed texts are constants, reached by name, by tab id or by SampleOpKind.
 * Texts that depend on the supported file kinds, a selection's length or a key range are put
 * together anew on each call. The functions keep no state between calls, so a caller has to ask
 * again when its selection or sample changes.
 */
#include "SamplerShellTexts.h"

#include "formats/SoundFileKinds.h"
#include "ui/look/NoteNames.h"

#include <cmath>

namespace quornote
{
namespace samplerTips
{
// The tips share one form: a title line, a short summary, a blank line, then lines of a label, a
// colon and two spaces. Adjacent literals join without a separator, so each line but the last
// needs its own \n.
const char* const tabWaveform =
    "Waveform\n"
    "See and edit the audio of the sample you have selected.\n\n"
    "Shows:  one sample at a time -- pick another in Keyzones or the instrument list.\n"
    "Tools:  the two button rows below act on this sample.";

const char* const tabSlice =
    "Slice\n"
    "Chop a sample into pieces you can trigger separately.\n\n"
    "Status:  not in this version. The tab is here to show what's coming.";

// The Jump line describes SamplerViewShell::zoneDoubleClicked, which selects the zone's sample and
// switches the tab. Change the two together.
const char* const tabKeyzones =
    "Keyzones\n"
    "The samples in this instrument, and which keys play them.\n\n"
    "Build:  drop audio files on the keyboard or the list to add them.\n"
    "Multisample:  one instrument, several samples spread across the keys.\n"
    "Jump:  double-click a zone to open that sample in Waveform.";

const char* const tabFx =
    "Per-slice FX\n"
    "Effects on the individual slices of a sample.\n\n"
    "Status:  not in this version. The tab is here to show what's coming.";

const char* const snapButton =
    "Snap to Zero Crossing\n"
    "Land edits where the wave crosses the centre line, so they don't click.\n\n"
    "On:  loop drags and the positions you set from the right-click menu all snap.\n"
    "Off:  hold Alt as you drop a loop handle to snap just that one.\n"
    "Also on:  the Settings page, and the waveform's right-click menu.";

const char* const zoomOut =
    "Zoom out\n"
    "Show more of the sample at once.\n\n"
    "Step:  a little further out each click, down to the whole sample.\n"
    "Faster:  scroll the wheel over the waveform -- it zooms where you point.";

const char* const zoomFit =
    "Fit\n"
    "Snap back to the whole sample in one click.\n\n"
    "Shows:  start to end, with nothing hidden off the sides.";

const char* const zoomIn =
    "Zoom in\n"
    "Get closer, down to the individual waves.\n\n"
    "Step:  a little closer each click, centred on the view.\n"
    "Faster:  scroll the wheel over the waveform -- it zooms where you point.\n"
    "Move:  Shift+scroll slides left and right.";

const char* const help =
    "Sampler help\n"
    "Open the quick guide to the waveform editor and this view.\n\n"
    "Covers:  what each tool does, and the gestures on the waveform.";

// The limit comes from keyzonesKeyboardHeight, which keeps the keyboard at 80 px or more and
// leaves the list 108 px where the area allows. At a height of 450 the area is 400 px, so a split
// is held to 80..292, and the automatic height is 400 / 2 - 6 = 194. Automatic means a split of 0
// or less.
const char* const splitHandle =
    "Resize\n"
    "Give more room to the keyboard, or to the sample list.\n\n"
    "Drag:  down for a taller keyboard, up for a longer list.\n"
    "Limit:  neither one can be squeezed away completely.\n"
    "Reset:  double-click to go back to automatic.\n"
    "Saved:  your split is remembered.";

// A function rather than a constant, because the file kinds are read from the formats code at call
// time and a change there shows up here by itself. Drop and chooser are separate routes, so each
// line names the kinds of its own route.
juce::String addSample()
{
    const auto kinds = [] (formats::SoundFileRoute route, const char* lastJoin)
    {
        return juce::String (formats::listInWords (formats::kindNamesTaken (route), lastJoin));
    };
    // The literals around each kinds call are joined by the compiler first; the + then works on a
    // juce::String. Two bare literals cannot be joined with +, so keep a String on one side.
    return "Add sample\n"
           "Load one or more sounds into this instrument.\n\n"
           "Maps:  each sample lands on the keys its pitch suggests, automatically.\n"
           "Drag:  drop " + kinds (formats::SoundFileRoute::sampleDrop, " or ") + " files on the keyboard or the list -- same thing.\n"
           "Reads:  " + kinds (formats::SoundFileRoute::chooser, " and ") + ".\n"
           "Note:  dropping on the tracker grid makes NEW instruments instead.";
}

// The margin and the empty range are decided by the strip's fitKeyRangeToZones, not here; this
// wording has to follow it.
const char* const fitKeys =
    "Fit\n"
    "Frame the keyboard on the keys your samples actually use.\n\n"
    "Room:  leaves a margin either side, so there's space to drag into.\n"
    "Empty:  with nothing mapped yet, shows C-4 up to C-7.";

const char* const fullKeys =
    "Full\n"
    "Zoom the keyboard right out to show every key.\n\n"
    "Use:  to see where all your samples sit at once.";

// The four modes appear in the order of buildKeyzonesLayoutMenu, and the last line matches its
// test for more than one sample. The further need for two different roots is told in the menu
// itself.
const char* const layout =
    "Layout\n"
    "Re-map every sample across the keyboard in one go.\n\n"
    "Auto:  picks the sensible choice for what you have loaded.\n"
    "One per key:  each sample gets a single key.\n"
    "Distribute evenly:  the samples share the keyboard in equal blocks.\n"
    "Spread by root note:  each sample covers the keys around its own pitch.\n"
    "Needs:  two or more samples. Undo with Ctrl+Z.";
} // namespace samplerTips

// Ids count from 1, while the layout's tabs array counts from 0: Keyzones is id 3 here and index 2
// there. An unknown id gives an empty text rather than null, so the result can be used unchecked.
const char* samplerTabTooltip (int tabId)
{
    switch (tabId)
    {
        case 1: return samplerTips::tabWaveform;
        case 2: return samplerTips::tabSlice;
        case 3: return samplerTips::tabKeyzones;
        case 4: return samplerTips::tabFx;
        default: return "";
    }
}

namespace
{
// Indexed by SampleOpKind, so the order must be that of the enum: Crop is entry 8 and Delete entry
// 13. A surplus entry fails to compile, but a missing one leaves a null pointer at the end without
// an error.
const char* const opLabels[14] = { "Normalize", "Reverse", "Fade In", "Fade Out", "Recenter", "Invert", "Silence",
                                   "Snap Loop", "Crop", "Cut", "Copy", "Paste", "Silence Range", "Delete" };

// Same order as the labels. The comma after each tip's last line is what separates the entries;
// dropping one would merge two tips, shift those that follow and leave the last entry null. The
// Scope line belongs to the ops from Normalize to Silence, which take the selection or else the
// whole sample.
const char* const opTooltips[14] = {
    "Normalize\n"
    "Turn the audio up as loud as it goes without distorting.\n\n"
    "Scope:  the selection if you have one, otherwise the whole sample.\n"
    "Ceiling:  -1 dBFS -- a hair below maximum, so nothing clips.\n"
    "Undo:  Ctrl+Z.",

    "Reverse\n"
    "Play the audio backwards.\n\n"
    "Scope:  the selection if you have one, otherwise the whole sample.\n"
    "Undo:  Ctrl+Z.",

    "Fade In\n"
    "Bring the volume up from silence.\n\n"
    "Shape:  equal-power -- a curve, not a straight line, so it rises evenly to the ear.\n"
    "Scope:  the selection if you have one, otherwise the whole sample.\n"
    "Undo:  Ctrl+Z.",

    "Fade Out\n"
    "Take the volume down to silence.\n\n"
    "Shape:  equal-power -- a curve, not a straight line, so it falls evenly to the ear.\n"
    "Scope:  the selection if you have one, otherwise the whole sample.\n"
    "Undo:  Ctrl+Z.",

    "Recenter\n"
    "Pull a wave that sits off-centre back onto the middle line.\n\n"
    "Fixes:  DC offset -- it steals loudness and can click when the note starts.\n"
    "Scope:  the selection if you have one, otherwise the whole sample.\n"
    "Undo:  Ctrl+Z.",

    "Invert\n"
    "Flip the wave upside down.\n\n"
    "Phase:  sounds identical on its own; it only matters against another copy.\n"
    "Scope:  the selection if you have one, otherwise the whole sample.\n"
    "Undo:  Ctrl+Z.",

    "Silence\n"
    "Wipe audio to flat silence. The length stays the same.\n\n"
    "Scope:  the selection if you have one, otherwise the whole sample.\n"
    "Undo:  Ctrl+Z.",

    "Snap Loop\n"
    "Nudge the loop start and end onto the nearest zero crossing.\n\n"
    "Why:  a loop that jumps mid-wave clicks; landing on zero kills the click.\n"
    "Needs:  a loop -- does nothing if this sample has none.\n"
    "Undo:  Ctrl+Z.",

    "Crop\n"
    "Keep the selection and throw away everything outside it.\n\n"
    "Needs:  a selection -- drag across the waveform to make one.\n"
    "Length:  the sample gets shorter.\n"
    "Undo:  Ctrl+Z.",

    "Cut\n"
    "Lift the selection onto the clipboard and leave silence behind.\n\n"
    "Needs:  a selection -- drag across the waveform to make one.\n"
    "Length:  unchanged -- the gap stays as silence. Delete closes it instead.\n"
    "Undo:  Ctrl+Z.",

    "Copy\n"
    "Put the selection on the clipboard. Nothing in the sample changes.\n\n"
    "Needs:  a selection -- drag across the waveform to make one.\n"
    "Then:  Paste drops it back, into this sample or another one.",

    "Paste\n"
    "Drop the clipboard into this sample.\n\n"
    "Lands:  over the selection, replacing it -- or at the very start if nothing is selected.\n"
    "Needs:  something copied first.\n"
    "Mono/stereo:  converted to match this sample automatically.\n"
    "Undo:  Ctrl+Z.",

    "Silence Range\n"
    "Wipe the selection to flat silence. The length stays the same.\n\n"
    "Needs:  a selection -- drag across the waveform to make one.\n"
    "Undo:  Ctrl+Z.",

    "Delete\n"
    "Remove the selection and slide the rest left to close the gap.\n\n"
    "Needs:  a selection -- drag across the waveform to make one.\n"
    "Length:  the sample gets shorter. Silence Range wipes without shortening.\n"
    "Undo:  Ctrl+Z."
};
} // namespace

const char* samplerOpLabel (SampleOpKind kind)
{
    // indexOf returns an unsigned value, so this one comparison also catches a kind cast from a
    // negative index, which becomes very large. sampleOpKindAt casts without a check, so a stray
    // index ends here as an empty text.
    return indexOf (kind) < (std::size_t) numSampleOpKinds ? opLabels[indexOf (kind)] : "";
}

const char* samplerOpTooltip (SampleOpKind kind)
{
    return indexOf (kind) < (std::size_t) numSampleOpKinds ? opTooltips[indexOf (kind)] : "";
}

// Precision falls as the length grows: 3.25 gives "3.25s", 12.5 gives "12.5s" and 65 gives "1:05".
juce::String formatSelectionDuration (double seconds)
{
    if (seconds < 60.0)
        return juce::String (seconds, seconds < 10.0 ? 2 : 1) + "s";

    const auto minutes = (int) (seconds / 60.0);
    // Seconds are cut down, not rounded, so 119.9 reads "1:59" and the seconds part cannot reach
    // 60. Minutes are not split into hours: 3661 gives "61:01".
    const auto rest = (int) (seconds - minutes * 60.0);
    return juce::String (minutes) + ":" + juce::String (rest).paddedLeft ('0', 2);
}

// Seconds count just for the long form with a selection, so 12.5 gives "Selection (12.5s)". "Whole
// sample" is the longer of the two short texts, the one the stacked layout's minimum chip width is
// meant for.
juce::String scopeChipValue (bool hasSelection, double seconds, bool longForm)
{
    if (! hasSelection)
        return "Whole sample";
    return longForm ? "Selection (" + formatSelectionDuration (seconds) + ")" : juce::String ("Selection");
}

juce::String scopeChipTooltip (bool hasSelection, double seconds)
{
    const juce::String head = "Scope\nWhat the edit buttons on this row will change.\n\n";
    // Ends both versions of the tip. Snap Loop shares the whole-sample rows but not their scope,
    // which is also why the scope underlines in the layout stop at Recenter.
    const juce::String snap = "Snap Loop:  ignores this -- it always works on the loop points.";
    if (hasSelection)
        return head + "Now:  just your selection (" + formatSelectionDuration (seconds) + ").\n"
                    + "Whole sample:  click the waveform once to drop the selection.\n" + snap;
    return head + "Now:  the whole sample -- you have nothing selected.\n"
                + "Selection:  drag across the waveform, and these buttons work on just that part.\n" + snap;
}

juce::String sampleInfoLine (int rootNote, int low, int high)
{
    auto line = "Root " + noteName (rootNote);
    // The keys are left out when low is negative, which stands for no range, and when the range is
    // the full 0..119, where they would tell nothing. A range of 0..59 is shown, since one end
    // differs from the full keyboard.
    if (low >= 0 && (low != 0 || high != 119))
        line << "   keys " << noteName (low) << " - " << noteName (high);
    return line;
}
} // namespace quornote
