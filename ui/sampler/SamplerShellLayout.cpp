#include "SamplerShellLayout.h"

namespace quornote
{
SamplerShellLayout computeSamplerShellLayout (int w, int f1, int f2)
{
    SamplerShellLayout l;

    const int e = juce::jlimit (52, 86, (w - 180) / 4);
    for (int i = 0; i < 4; ++i)
        l.tabs[(size_t) i] = { 8 + i * (e + 6), 0, e, 38 };

    l.zoomButtons = { juce::Rectangle<int> { w - 116, 9, 20, 20 }, { w - 92, 9, 30, 20 },
                      { w - 58, 9, 20, 20 }, { w - 28, 9, 20, 20 } };
    l.snapButton = { w - 146, 9, 20, 20 };

    const int need1 = 8 * f1 + 284;
    const int need2 = 6 * f2 + 194;
    const int need = juce::jmax (need1, need2);
    const int v = w - 195 >= need ? 168 : juce::jlimit (26, 168, w - need - 27);
    l.chipWidth = v;
    l.scopeChip = { 8, 40, v, 24 };

    // Row 1 in its groups: Normalize..Silence, Reverse..Invert, Recenter, Snap Loop.
    const int b1 = w - v - 27 >= need1 ? f1 + 29 : juce::jmax (24, (w - v - 79) / 8);
    using K = SampleOpKind;
    const K row1Kinds[8] = { K::normalize, K::fadeIn, K::fadeOut, K::silence, K::reverse, K::invert, K::recenter, K::snapLoop };
    const int row1Gaps[8] = { 19, 23, 27, 31, 43, 47, 59, 71 };
    for (int i = 0; i < 8; ++i)
        l.opButtons[indexOf (row1Kinds[i])] = { v + i * b1 + row1Gaps[i], 40, b1, 24 };

    const int b2 = w - v - 27 >= need2 ? f2 + 29 : juce::jmax (24, (w - v - 47) / 6);
    for (int i = 0; i < 6; ++i)
        l.opButtons[indexOf (K::crop) + (size_t) i] = { v + i * b2 + 19 + 4 * i, 68, b2, 24 };

    // Normalize to Recenter: the buttons the selection scopes.
    const auto& first = l.opButtons[indexOf (K::normalize)];
    l.scopeUnderlines[0] = { first.getX(), first.getBottom() + 1, l.opButtons[indexOf (K::recenter)].getRight() - first.getX(), 1 };
    return l;
}

namespace
{
using KindsAndGaps = std::initializer_list<std::pair<SampleOpKind, int>>;

/** Lays the kinds out from x on row y, each as wide as its label, after the gap given with it;
    returns the right edge of the last. */
int placeRow (SamplerShellLayout& l, int x, int y, KindsAndGaps kindsAndGaps, const std::array<int, numSampleOpKinds>& labelWidths)
{
    for (const auto& [kind, gap] : kindsAndGaps)
    {
        x += gap;
        // A button draws its label only beyond 23 px of room: short labels get that much.
        const int width = juce::jmax (24, labelWidths[indexOf (kind)]) + 29;
        l.opButtons[indexOf (kind)] = { x, y, width, 24 };
        x += width;
    }
    return x;
}

int rowWidth (KindsAndGaps kindsAndGaps, const std::array<int, numSampleOpKinds>& labelWidths)
{
    SamplerShellLayout scratch;
    return placeRow (scratch, 0, 0, kindsAndGaps, labelWidths);
}

// A chip this wide still shows its short text ("Whole sample").
constexpr int stackedChipMinimum = 110;
} // namespace

SamplerShellLayout computeSamplerShellLayout (int w, const std::array<int, numSampleOpKinds>& labelWidths)
{
    // The whole-sample ops come first, the selection ops from Crop on.
    int f1 = 0, f2 = 0;
    for (size_t i = 0; i < labelWidths.size(); ++i)
        (i < indexOf (SampleOpKind::crop) ? f1 : f2) = juce::jmax (i < indexOf (SampleOpKind::crop) ? f1 : f2, labelWidths[i]);

    auto l = computeSamplerShellLayout (w, f1, f2);
    if (w - 195 >= juce::jmax (8 * f1 + 284, 6 * f2 + 194))
        return l;

    // Two rows would cut the labels and hide the chip's text. The upper rows keep the groups of
    // the two-row form (Normalize..Silence; Reverse and Invert, Recenter, Snap Loop) and the
    // selection ops go below them.
    using K = SampleOpKind;
    const KindsAndGaps row1 { { K::normalize, 0 }, { K::fadeIn, 4 }, { K::fadeOut, 4 }, { K::silence, 4 } };
    const KindsAndGaps row2 { { K::reverse, 0 }, { K::invert, 4 }, { K::recenter, 12 }, { K::snapLoop, 12 } };
    const KindsAndGaps row3 { { K::crop, 0 }, { K::cut, 4 }, { K::copy, 4 }, { K::paste, 4 }, { K::silenceRange, 4 }, { K::deleteRange, 4 } };
    const int upper = juce::jmax (rowWidth (row1, labelWidths), rowWidth (row2, labelWidths));
    const int lower = rowWidth (row3, labelWidths);

    const int v = juce::jmin (168, w - upper - 27);
    if (v < stackedChipMinimum || lower + 16 > w)
        return l;

    l.chipWidth = v;
    l.scopeChip = { 8, 40, v, 24 };
    placeRow (l, v + 19, 40, row1, labelWidths);
    placeRow (l, v + 19, 68, row2, labelWidths);
    placeRow (l, v + 19 + lower + 8 <= w ? v + 19 : 8, 96, row3, labelWidths);

    const auto underline = [&l] (SampleOpKind from, SampleOpKind to)
    {
        const auto& a = l.opButtons[indexOf (from)];
        return juce::Rectangle<int> (a.getX(), a.getBottom() + 1, l.opButtons[indexOf (to)].getRight() - a.getX(), 1);
    };
    l.scopeUnderlines = { underline (K::normalize, K::silence), underline (K::reverse, K::recenter) };
    l.waveformTop = 122;
    return l;
}

int keyzonesKeyboardHeight (int h, int keymapSplit)
{
    const int avail = h > 38 ? juce::jmax (0, h - 50) : 0;
    const int automatic = avail < 192 ? 90 : juce::jmin (avail / 2 - 6, 210);
    int k = keymapSplit > 0 ? keymapSplit : automatic;
    k = k < 80 ? 80 : juce::jmin (k, juce::jmax (80, avail - 108));
    return juce::jmin (k, avail);
}

KeyzonesLayout computeKeyzonesLayout (int w, int h, int keymapSplit)
{
    KeyzonesLayout l;
    const int avail = h > 38 ? juce::jmax (0, h - 50) : 0;
    const int inner = juce::jmax (0, w - 16);
    const int k = keyzonesKeyboardHeight (h, keymapSplit);

    l.strip = { 8, 44, inner, k };
    const int handle = juce::jmin (8, avail - k);
    l.handle = { 8, 44 + k, inner, handle };
    const int rest = avail - k - handle;
    const int gap = juce::jmin (4, rest);

    // The buttons sit right-aligned in the list's 38-px header.
    const int y = k + handle + gap + 46;
    l.addSample = { 8 + inner - 112, y, 112, 24 };
    l.full = { l.addSample.getX() - 52, y, 46, 24 };
    l.fit = { l.full.getX() - 52, y, 46, 24 };
    l.layout = { l.fit.getX() - 70, y, 64, 24 };
    l.list = { 8, k + handle + gap + 44, inner, rest - gap };
    return l;
}
} // namespace quornote
