/*
 * Names a chord from a list of note numbers. chordNameForNotes folds the notes into a 12-bit set
 * of pitch classes, deals with one or two classes itself and gives larger sets to detectChord.
 * That tries each sounding class as the root against the template table and scores the templates
 * that fit; formatChordName then turns the winning root and table index into text. A set that fits
 * no template comes out as a plain list of note names from the bass up.
 */
#include "ui/pattern/ChordNames.h"

#include <array>
#include <initializer_list>
#include <cstdint>

namespace
{
struct ChordTemplate
{
    const char* shortName;
    const char* longName;
    // Bit n stands for n semitones above the root, folded into one octave, so a ninth is bit 2 and
    // a thirteenth is bit 9.
    std::uint16_t mask;
    std::uint8_t weight;
    std::uint8_t altered;
};

// Builds an interval mask: { 0, 4, 7 } gives 0x91. Keep intervals below 12, because detectChord
// compares the result with a 12-bit set.
constexpr std::uint16_t bits (std::initializer_list<int> intervals)
{
    std::uint16_t m = 0;
    for (int i : intervals)
        m = static_cast<std::uint16_t> (m | (1u << i));
    return m;
}

// The order settles ties between equal scores, so keep it.
constexpr std::array<ChordTemplate, 34> chordTemplates {{
    { "5",     "power",               bits ({ 0, 7 }),                9, 0 },
    { "",      "major",               bits ({ 0, 4, 7 }),            12, 0 },
    { "m",     "minor",               bits ({ 0, 3, 7 }),            12, 0 },
    { "dim",   "diminished",          bits ({ 0, 3, 6 }),             8, 0 },
    { "aug",   "augmented",           bits ({ 0, 4, 8 }),             7, 0 },
    { "sus2",  "suspended 2",         bits ({ 0, 2, 7 }),             7, 0 },
    { "sus4",  "suspended 4",         bits ({ 0, 5, 7 }),             8, 0 },
    { "6",     "major 6",             bits ({ 0, 4, 7, 9 }),          9, 0 },
    { "m6",    "minor 6",             bits ({ 0, 3, 7, 9 }),          8, 0 },
    { "6/9",   "6 add 9",             bits ({ 0, 2, 4, 7, 9 }),       6, 0 },
    { "maj7",  "major 7",             bits ({ 0, 4, 7, 11 }),        11, 0 },
    { "7",     "dominant 7",          bits ({ 0, 4, 7, 10 }),        11, 0 },
    { "m7",    "minor 7",             bits ({ 0, 3, 7, 10 }),        11, 0 },
    { "mMaj7", "minor-major 7",       bits ({ 0, 3, 7, 11 }),         6, 0 },
    { "m7b5",  "half-diminished",     bits ({ 0, 3, 6, 10 }),         7, 0 },
    { "dim7",  "diminished 7",        bits ({ 0, 3, 6, 9 }),          7, 0 },
    { "7sus4", "7 suspended 4",       bits ({ 0, 5, 7, 10 }),         6, 0 },
    { "maj9",  "major 9",             bits ({ 0, 2, 4, 7, 11 }),      6, 0 },
    { "9",     "dominant 9",          bits ({ 0, 2, 4, 7, 10 }),      6, 0 },
    { "m9",    "minor 9",             bits ({ 0, 2, 3, 7, 10 }),      6, 0 },
    { "add9",  "add 9",               bits ({ 0, 2, 4, 7 }),          7, 0 },
    { "madd9", "minor add 9",         bits ({ 0, 2, 3, 7 }),          6, 0 },
    { "11",    "dominant 11",         bits ({ 0, 2, 5, 7, 10 }),      5, 0 },
    { "m11",   "minor 11",            bits ({ 0, 2, 3, 5, 7, 10 }),   5, 0 },
    { "add11", "add 11",              bits ({ 0, 4, 5, 7 }),          5, 0 },
    { "13",    "dominant 13",         bits ({ 0, 2, 4, 7, 9, 10 }),   5, 0 },
    { "maj13", "major 13",            bits ({ 0, 2, 4, 7, 9, 11 }),   5, 0 },
    { "m13",   "minor 13",            bits ({ 0, 2, 3, 7, 9, 10 }),   5, 0 },
    { "7b5",   "dominant 7 flat 5",   bits ({ 0, 4, 6, 10 }),         4, 1 },
    { "7#5",   "dominant 7 sharp 5",  bits ({ 0, 4, 8, 10 }),         4, 1 },
    { "7b9",   "dominant 7 flat 9",   bits ({ 0, 1, 4, 7, 10 }),      4, 1 },
    { "7#9",   "dominant 7 sharp 9",  bits ({ 0, 3, 4, 7, 10 }),      4, 1 },
    { "7#11",  "dominant 7 sharp 11", bits ({ 0, 4, 6, 7, 10 }),      4, 1 },
    { "7b13",  "dominant 7 flat 13",  bits ({ 0, 4, 7, 8, 10 }),      4, 1 },
}};

const char* const pitchNames[12] { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

int countBits (int mask)
{
    int n = 0;
    for (int i = 0; i < 12; ++i)
        n += (mask >> i) & 1;
    return n;
}

// Walks up one octave from the bass, so C, C# and D over a D bass give "D C C#". bass must not be
// negative, or pc could become a negative shift count.
std::string noteList (int mask, int bass)
{
    std::string out;
    for (int step = 0; step < 12; ++step)
    {
        const int pc = (bass + step) % 12;
        if ((mask >> pc) & 1)
        {
            if (! out.empty())
                out += ' ';
            out += pitchNames[pc];
        }
    }
    return out;
}
}

ChordMatch detectChord (int pitchClassMask, int bassPitchClass)
{
    ChordMatch best;
    const int mask = pitchClassMask & 0xfff;

    for (int r = 0; r < 12; ++r)
    {
        if (((mask >> r) & 1) == 0)
            continue;

        // Rotates the set so that the candidate root lands on bit 0, as in the templates. C E G
        // (0x91) seen from E becomes 0x109: semitones 0, 3 and 8.
        const int s = ((mask >> r) | (mask << (12 - r))) & 0xfff;
        const int hits = countBits (s);

        for (int t = 0; t < static_cast<int> (chordTemplates.size()); ++t)
        {
            const auto& tpl = chordTemplates[static_cast<size_t> (t)];
            if ((s & ~tpl.mask) != 0)
                continue;

            const int missing = tpl.mask & ~s;
            // Only the fifth (bit 7) may be absent: C E A# still reads as C7, but a 6/9 without
            // its ninth does not fit.
            if ((missing & ~(1 << 7)) != 0)
                continue;

            // hits is the same for each root, so the other terms decide. C E G A over C scores 62
            // as C6 (9 + 40 + 8 + 5) against 59 as Am7 (11 + 40 + 8); over A it is 57 against 64.
            const int score = tpl.weight + 10 * hits + (missing == 0 ? 8 : -2)
                              + (r == bassPitchClass ? 5 : 0) - 2 * tpl.altered;
            // Strictly greater, so on a tie the lower root stays, and within one root the earlier
            // template.
            if (score > best.score)
                best = { r, t, bassPitchClass, score };
        }
    }
    return best;
}

std::string formatChordName (const ChordMatch& match, int style)
{
    // A match that detectChord left unset still has its -1 indexes and ends here as an empty name.
    if (match.root < 0 || match.root > 11 || match.templateIndex < 0
        || match.templateIndex >= static_cast<int> (chordTemplates.size()))
        return {};

    const auto& tpl = chordTemplates[static_cast<size_t> (match.templateIndex)];
    const bool friendly = style == 1;
    std::string out = pitchNames[match.root];

    if (friendly)
        out += std::string (" ") + tpl.longName;
    else
        out += tpl.shortName;

    if (match.bass >= 0 && match.bass <= 11 && match.bass != match.root)
        out += std::string (friendly ? " over " : "/") + pitchNames[match.bass];

    return out;
}

std::string chordNameForNotes (const int* notes, int count, int style)
{
    if (notes == nullptr || count <= 0)
        return {};

    // lowest stays -1 until a usable note turns up. Octave doublings fall on the same bit of mask.
    int lowest = -1, mask = 0;
    for (int i = 0; i < count; ++i)
    {
        const int n = notes[i];
        if (n < 0)
            continue;
        mask |= 1 << (n % 12);
        if (lowest < 0 || n < lowest)
            lowest = n;
    }

    const int k = countBits (mask);
    if (k == 0)
        return {};

    const int bass = lowest % 12;
    if (k == 1)
        return pitchNames[bass];

    if (k == 2)
    {
        // The fifth is found whichever note is lower, so C over G and G over C both give "C5".
        // Other pairs are listed as notes, although detectChord would take C and E as a major
        // chord without its fifth.
        for (int j = 0; j < 12; ++j)
            if (((mask >> j) & 1) && ((mask >> ((j + 7) % 12)) & 1))
                return std::string (pitchNames[j]) + (style == 1 ? " power" : "5");
        return noteList (mask, bass);
    }

    const auto match = detectChord (mask, bass);
    if (match.templateIndex < 0)
        return noteList (mask, bass);
    return formatChordName (match, style);
}
