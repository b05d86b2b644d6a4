// The sampler view shell's texts: its controls' labels and tooltips, the scope chip's value and
// tooltip, and the sample list's info line. Free functions, so every text is tested as a table.
#pragma once

#include "SampleOpKind.h"
#include <juce_core/juce_core.h>

namespace quornote
{
namespace samplerTips
{
extern const char* const tabWaveform;
extern const char* const tabSlice;
extern const char* const tabKeyzones;
extern const char* const tabFx;
extern const char* const snapButton;
extern const char* const zoomOut;
extern const char* const zoomFit;
extern const char* const zoomIn;
extern const char* const help;
extern const char* const splitHandle;
/** The add button's tooltip, naming the kinds its chooser and a drop on the list read. */
juce::String addSample();
extern const char* const fitKeys;
extern const char* const fullKeys;
extern const char* const layout;
} // namespace samplerTips

/** The tooltip of sub-tab 1..4 (WAVEFORM, SLICE, KEYZONES, FX); empty for any other id. */
const char* samplerTabTooltip (int tabId);

/** Label and tooltip of an op button's kind (Normalize .. Delete); empty for any other value. */
const char* samplerOpLabel (SampleOpKind kind);
const char* samplerOpTooltip (SampleOpKind kind);

/** A selection's length: under a minute "0.25s" below 10 s and "10.0s" from there, then
    minutes and whole seconds, "1:05". */
juce::String formatSelectionDuration (double seconds);

/** What the scope chip shows: "Selection (1:15)" or "Whole sample"; the short form drops the
    duration. */
juce::String scopeChipValue (bool hasSelection, double seconds, bool longForm);

juce::String scopeChipTooltip (bool hasSelection, double seconds);

/** A sample row's second line: "Root C-5", and "   keys C-3 - B-3" when its zone is not the
    whole keyboard (low < 0 means the sample has no zone). */
juce::String sampleInfoLine (int rootNote, int low, int high);
} // namespace quornote
