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
