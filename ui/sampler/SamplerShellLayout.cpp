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
    const int row1Kinds[8] = { 0, 2, 3, 6, 1, 5, 4, 7 };
    const int row1Gaps[8] = { 19, 23, 27, 31, 43, 47, 59, 71 };
    for (int i = 0; i < 8; ++i)
        l.opButtons[(size_t) row1Kinds[i]] = { v + i * b1 + row1Gaps[i], 40, b1, 24 };

    const int b2 = w - v - 27 >= need2 ? f2 + 29 : juce::jmax (24, (w - v - 47) / 6);
    for (int i = 0; i < 6; ++i)
        l.opButtons[(size_t) (8 + i)] = { v + i * b2 + 19 + 4 * i, 68, b2, 24 };

    // Normalize to Recenter: the buttons the selection scopes.
    const auto& first = l.opButtons[0];
    l.scopeUnderlines[0] = { first.getX(), first.getBottom() + 1, l.opButtons[4].getRight() - first.getX(), 1 };
    return l;
}

namespace
{
using KindsAndGaps = std::initializer_list<std::pair<int, int>>;

/** Lays the kinds out from x on row y, each as wide as its label, after the gap given with it;
    returns the right edge of the last. */
int placeRow (SamplerShellLayout& l, int x, int y, KindsAndGaps kindsAndGaps, const std::array<int, 14>& labelWidths)
{
    for (const auto& [kind, gap] : kindsAndGaps)
    {
        x += gap;
        // A button draws its label only beyond 23 px of room: short labels get that much.
        const int width = juce::jmax (24, labelWidths[(size_t) kind]) + 29;
        l.opButtons[(size_t) kind] = { x, y, width, 24 };
        x += width;
    }
    return x;
}

int rowWidth (KindsAndGaps kindsAndGaps, const std::array<int, 14>& labelWidths)
{
    SamplerShellLayout scratch;
    return placeRow (scratch, 0, 0, kindsAndGaps, labelWidths);
}

// A chip this wide still shows its short text ("Whole sample").
constexpr int stackedChipMinimum = 110;
} // namespace

SamplerShellLayout computeSamplerShellLayout (int w, const std::array<int, 14>& labelWidths)
{
    int f1 = 0, f2 = 0;
    for (int kind = 0; kind < 8; ++kind)
        f1 = juce::jmax (f1, labelWidths[(size_t) kind]);
    for (int kind = 8; kind < 14; ++kind)
        f2 = juce::jmax (f2, labelWidths[(size_t) kind]);

    auto l = computeSamplerShellLayout (w, f1, f2);
    if (w - 195 >= juce::jmax (8 * f1 + 284, 6 * f2 + 194))
        return l;

    // Two rows would cut the labels and hide the chip's text. The upper rows keep the groups of
    // the two-row form (Normalize..Silence; Reverse and Invert, Recenter, Snap Loop) and the
    // selection ops go below them.
    const KindsAndGaps row1 { { 0, 0 }, { 2, 4 }, { 3, 4 }, { 6, 4 } };
    const KindsAndGaps row2 { { 1, 0 }, { 5, 4 }, { 4, 12 }, { 7, 12 } };
    const KindsAndGaps row3 { { 8, 0 }, { 9, 4 }, { 10, 4 }, { 11, 4 }, { 12, 4 }, { 13, 4 } };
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

    const auto underline = [&l] (int from, int to)
    {
        const auto& a = l.opButtons[(size_t) from];
        return juce::Rectangle<int> (a.getX(), a.getBottom() + 1, l.opButtons[(size_t) to].getRight() - a.getX(), 1);
    };
    l.scopeUnderlines = { underline (0, 6), underline (1, 4) };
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
