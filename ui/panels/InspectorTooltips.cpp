// The inspector's tooltips: fixed wording with the shown values spliced in, found by the
// rectangles of the last paint.
#include "QuorNoteInspector.h"

#include "core/ProductName.h"
#include "ui/look/NoteNames.h"

namespace quornote
{
// JUCE's tooltip window asks for this text while the mouse rests on the component. Only the mouse
// position is read here; the wording comes from tooltipAt, which takes a point and so works
// without a real mouse.
juce::String QuorNoteInspector::getTooltip()
{
    return tooltipAt (getMouseXYRelative());
}

// The point is in this component's own coordinates. The tests run from top to bottom and the first
// match returns, so where two areas overlap the earlier test wins. A JUCE rectangle of zero size
// contains no point, so an entry of hits that is left empty never matches.
juce::String QuorNoteInspector::tooltipAt (juce::Point<int> p) const
{
    const auto& l = hits;
    if (l.hostTempoSwitch.contains (p))
        return "At host tempo\n\nComing soon: plays the sample matched to the song tempo (time-stretch).";

    // The header is tested before the sample check below, because its second wording is the hint
    // for a panel that has no sample yet.
    if (l.header.contains (p))
        return info.hasSample
            ? "Instrument panel\n\nThe selected instrument and its sample. Click this row to fold or unfold the panel."
            : "Instrument panel\n\nPick an instrument in the list to load it here. Click this row to fold or unfold the panel.";

    // From here on the texts describe a loaded sample, and some positions are measured from
    // l.tune. Without a sample, or with an empty header rectangle, there is nothing to explain,
    // and the empty string shows no tooltip.
    if (! info.hasSample || l.header.isEmpty())
        return {};

    const int w = getWidth(), b = l.tune.bottom;
    // The waveform has no rectangle in hits; its area is worked out from the bottom of the tune
    // block. With b = 200 and w = 300 it covers y 248 to 327 and x 13 to 286. A change to where
    // the waveform is drawn has to be made here too.
    if (p.x >= 13 && p.x < w - 13 && p.y >= b + 48 && p.y < b + 128)
        return "Waveform\n\nA preview of the loaded sample. Green marks the loop region and its start/end; "
               "the gold bar is the preview playhead. Edit the waveform in the sampler.";

    if (l.previewButton.contains (p))
        return previewPlaying ? "Stop\n\nStop the preview."
                              : "Preview\n\nPlay this sample. It sounds at the keyboard's current octave, "
                                "just like pressing its note in the grid.";

    if (l.loopHoldToggle.contains (p))
        return "Loop preview\n\nKeep the preview sounding until you press stop. Off plays it once.";

    if (l.autoPreviewSwitch.contains (p))
        return autoPreview ? "Auto-preview\n\nOn: clicking an instrument in the list plays it."
                           : "Auto-preview\n\nOff: clicking an instrument just selects it -- press play to hear it.";

    if (l.fixedSegment.contains (p) || l.trackSegment.contains (p))
        return "Key tracking\n\nHow the sample follows the keyboard.\n"
               "Fixed pitch: same pitch on every key -- for drums and one-shots (Root is just a label).\n"
               "Track key: higher or lower from the Root as you play -- for melodic sounds.\n\n"
               "Also in the keyzones menu and Ctrl+P.";

    if (l.tune.pitchBox.contains (p) || l.tune.fineBox.contains (p))
        return "Tune\n\nDrag up or down to tune the sample, or scroll the wheel to nudge it. Pitch moves in "
               "semitones (one piano key per step); Fine in cents (100 = one semitone). Hold Shift while "
               "dragging for fine control. Tune always applies -- even to a fixed one-shot whose root is "
               "just a label.\n\nTuned now: " + totalText + ".";

    if (l.tune.reset.contains (p))
        return "Set the tune back to zero.";

    // The key-tracking help may be shown short for want of room: its whole sentence.
    const int helpRight = autoTuneText.isNotEmpty() && w >= 226 ? w - 143 : w - 87;
    // The help line has no stored rectangle either. Its right end gives way to autoTuneText when
    // there is one and the panel is at least 226 wide: at w = 300 it ends at 157 with that text
    // and at 213 without. The band is 14 px high.
    if (p.x >= 13 && p.x < helpRight && p.y >= l.tune.secondLineY && p.y < l.tune.secondLineY + 14)
        return "Key tracking\n\n" + keyTrackingHelp;

    const auto product = getProductName();
    const auto root = noteName (info.rootNote);
    if (l.rootChip.contains (p))
    {
        // None shares its text with default, so a source value without a case of its own reads as
        // not detected.
        switch (info.rootSource)
        {
            case RootSource::FromFile:
                return "Root: " + root + "\n\nThe file says that's the sample's note, so " + product
                     + " tunes it from there -- it plays in tune both on the keyboard and when you write notes "
                       "in your pattern (the same note sounds the same in both).\n\n"
                       "Dot: green = taken from the file. Click to set it yourself.";
            case RootSource::Detected:
                // The dot's colour is chosen from the unrounded confidence, while the percentage
                // is rounded: 0.93 gives green and 93%, 0.72 gives gold and 72%.
                return "Root: " + root + "\n\n" + product + " heard the sample as " + root
                     + " and tuned it from there, so it plays in tune on the keyboard and in your pattern. "
                       "Sounds out of tune? The root is wrong -- click to fix it.\n\nDot: "
                     + (info.rootConfidence >= 0.9f ? "green" : "gold") + " = heard from the audio, "
                     + juce::String (juce::roundToInt (info.rootConfidence * 100.0f)) + "% sure.";
            case RootSource::UserSet:
                return "Root: " + root + "\n\nYou set this, so " + product
                     + " tunes the sample from there -- it plays in tune on the keyboard and in your pattern alike."
                       "\n\nClick to change it.";
            case RootSource::None:
            default:
                return "Root: not detected\n\nThis sample isn't tuned -- it plays at its original recorded pitch, "
                       "and the keyboard plays it higher or lower from there.\n\nDot: grey = default (loops and "
                       "drums are left alone). Click to set its note if you want it tuned in.";
        }
    }

    if (l.tempoChip.contains (p))
    {
        // The three known sources show the same tempoText and differ in how far the user is told
        // to rely on it. None and unlisted values leave it out.
        switch (info.tempoSource)
        {
            case TempoSource::FromFileInfo:
                return "Tempo: " + tempoText + "\n\nRead straight from the file's own info, so it's exact.\n\n"
                                               "Dot: green = from the file.";
            case TempoSource::FromFileName:
                return "Tempo: " + tempoText + "\n\nTaken from the file's name (like \"...128bpm...\"), so it's "
                                               "usually spot on.\n\nDot: green = from the name.";
            case TempoSource::Estimated:
                return "Tempo: " + tempoText + "\n\nA guess from how long the loop is -- close, but check it before "
                                               "you rely on it.\n\nDot: gold = estimated.";
            case TempoSource::None:
            default:
                return "No tempo\n\nThis is a one-shot, not a loop, so there's nothing to measure.";
        }
    }

    // The position in l.facts decides the meaning: 0 to 4 are length, sample rate, bit depth,
    // channels and loop, and a later index is the usage cell. Reordering the cells means
    // reordering these cases. Each case returns, so the loop ends at the first cell that holds the
    // point.
    for (size_t i = 0; i < l.facts.size(); ++i)
    {
        if (! l.facts[i].contains (p))
            continue;
        switch (i)
        {
            case 0:
            {
                juce::String text ("Length\n\nHow long the sample is.");
                // A count of zero or less leaves just the general sentence. With 48000 frames the
                // text goes on with "48000 samples."
                if (info.frameCount > 0)
                    text << " " << juce::String (info.frameCount) << " samples"
                         << (info.isModuleSample ? ", measured at the root note." : ".");
                return text;
            }
            case 1:
                return info.isModuleSample
                    ? "Sample rate\n\nModule samples have no real sample rate -- 8363 Hz is the classic base "
                      "frequency they play at."
                    : "Sample rate\n\nThe recording's sample rate.";
            case 2:
                // A depth below 1 means the file's depth is not known and falls through to the
                // texts after this block. With a known depth the float flag outranks the number:
                // 24 reads "24-bit", but a floating-point file reads "32-bit float".
                if (info.bitDepth >= 1)
                    return "Bit depth\n\nThe file this sample came from holds "
                           + (info.floatingPoint ? juce::String ("32-bit float") : juce::String (info.bitDepth) + "-bit")
                           + " audio. " + product + " plays and edits it as 32-bit float, so nothing of it is lost.";
                return info.isModuleSample
                    ? "Bit depth\n\nStored as 32-bit float inside " + product + "."
                    : "Bit depth\n\nStored as 32-bit float inside " + product
                          + ": the sample was made or edited here, or the depth of its file is not known (an Ogg or MP3 file has none).";
            case 3:
                return "Channels\n\nMono or stereo.";
            case 4:
                return "Loop\n\nLoop mode: None, Forward, or Ping-pong.";
            default:
            {
                const auto& u = info.usage;
                juce::String text ("Used in\n\nWhere this instrument plays across the song.");
                text << "\n\nPatterns: " << u.patterns << "\nPlacements: " << u.placements << " in the arrangement";
                // A negative first slot drops the span line. Slots 3 and 10 give a range, while 3
                // and 3 name the one slot.
                if (u.firstSlot >= 0)
                    text << "\nSpan: " << (u.firstSlot < u.lastSlot
                                               ? "slots " + formatSlotHex (u.firstSlot) + " to " + formatSlotHex (u.lastSlot)
                                               : "slot " + formatSlotHex (u.firstSlot));
                text << "\nNotes: " << u.notes << "\nTracks: " << u.tracks;
                // Note 0 is a real note, so only a negative value means there is no range to show.
                // The upper note is added just when it differs upward, so a single-note part names
                // one note.
                if (u.lowestNote >= 0)
                {
                    text << "\nRange: " << noteName (u.lowestNote);
                    if (u.lowestNote < u.highestNote)
                        text << " to " << noteName (u.highestNote);
                }
                return text;
            }
        }
    }
    // No area holds the point, so no tooltip is shown.
    return {};
}
} // namespace quornote
