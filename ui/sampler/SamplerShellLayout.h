// Where the sampler view shell puts its controls, as pure functions of its size: the tab bar and
// view buttons, the scope chip and the two rows of op buttons (WAVEFORM), and the keymap strip,
// split handle, buttons and sample list (KEYZONES). The shell applies them in its resized().
#pragma once

#include "SampleOpKind.h"

#include <array>
#include <juce_graphics/juce_graphics.h>

namespace quornote
{
struct SamplerShellLayout
{
    std::array<juce::Rectangle<int>, 4> tabs;          // WAVEFORM, SLICE, KEYZONES, FX
    std::array<juce::Rectangle<int>, 4> zoomButtons;   // zoom out, ALL, zoom in, help
    juce::Rectangle<int> snapButton;
    int chipWidth = 168;
    juce::Rectangle<int> scopeChip;
    std::array<juce::Rectangle<int>, numSampleOpKinds> opButtons;    // by op kind (indexOf)
    /** The 1-px lines under the buttons a selection scopes (the second is empty on two rows). */
    std::array<juce::Rectangle<int>, 2> scopeUnderlines;
    int waveformTop = 94;                              // the waveform area begins here
};

/** The WAVEFORM page at width w in two op rows; f1 and f2 are the widest labels of the first and
    second op row (rounded up), which decide whether the buttons keep their natural width. */
SamplerShellLayout computeSamplerShellLayout (int w, int f1, int f2);

/** The WAVEFORM page at width w, given every op label's width (rounded up) by kind: two op rows
    when they hold every label whole beside a full scope chip; else three rows (the whole-sample
    ops in two, led by the chip, the selection ops below), each button as wide as its label, as
    long as they fit with a chip that can show its text; else two rows that share what is left. */
SamplerShellLayout computeSamplerShellLayout (int w, const std::array<int, numSampleOpKinds>& labelWidths);

struct KeyzonesLayout
{
    juce::Rectangle<int> strip, handle, addSample, full, fit, layout, list;
};

/** The keyboard height on the KEYZONES page: keymapSplit, or automatic when it is 0 or less,
    kept at 80 px or more and leaving the list 108 px where the area allows. */
int keyzonesKeyboardHeight (int height, int keymapSplit);

KeyzonesLayout computeKeyzonesLayout (int w, int h, int keymapSplit);
} // namespace quornote
