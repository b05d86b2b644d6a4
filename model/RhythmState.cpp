#include "model/RhythmState.h"

#include <limits>

namespace quornote
{

const std::array<ScaleDefinition, 16>& getScaleDefinitions() noexcept
{
    static const std::array<ScaleDefinition, 16> scales { {
        { "Major (Ionian)", "Common", 7, { 0, 2, 4, 5, 7, 9, 11 } },
        { "Natural minor", "Common", 7, { 0, 2, 3, 5, 7, 8, 10 } },
        { "Harmonic minor", "Common", 7, { 0, 2, 3, 5, 7, 8, 11 } },
        { "Melodic minor", "Common", 7, { 0, 2, 3, 5, 7, 9, 11 } },
        { "Dorian", "Modes", 7, { 0, 2, 3, 5, 7, 9, 10 } },
        { "Phrygian", "Modes", 7, { 0, 1, 3, 5, 7, 8, 10 } },
        { "Lydian", "Modes", 7, { 0, 2, 4, 6, 7, 9, 11 } },
        { "Mixolydian", "Modes", 7, { 0, 2, 4, 5, 7, 9, 10 } },
        { "Locrian", "Modes", 7, { 0, 1, 3, 5, 6, 8, 10 } },
        { "Major pentatonic", "Pentatonic", 5, { 0, 2, 4, 7, 9 } },
        { "Minor pentatonic", "Pentatonic", 5, { 0, 3, 5, 7, 10 } },
        { "Blues", "Pentatonic", 6, { 0, 3, 5, 6, 7, 10 } },
        { "Phrygian dominant", "Exotic", 7, { 0, 1, 4, 5, 7, 8, 10 } },
        { "Hungarian minor", "Exotic", 7, { 0, 2, 3, 6, 7, 8, 11 } },
        { "Hirajoshi", "Exotic", 5, { 0, 2, 3, 7, 8 } },
        { "Whole tone", "Exotic", 6, { 0, 2, 4, 6, 8, 10 } },
    } };
    return scales;
}

void RhythmState::sanitise() noexcept
{
    steps = juce::jlimit (2, 32, steps);
    hits = juce::jlimit (1, steps, hits);
    rotation = (steps + rotation % steps) % steps;
    accents = juce::jlimit (0, hits, accents);
    baseNote = juce::jlimit (12, 107, baseNote);
    if (playMode < 0 || playMode > 12)
        playMode = 0;
    scale = juce::jlimit (0, 15, scale);
    octaves = juce::jlimit (1, 4, octaves);
}

int RhythmState::noteOffsetForHit (int k) const noexcept
{
    static constexpr int chordLists[8][4] = {
        { 0, 12 }, { 0, 3, 7 }, { 0, 4, 7 }, { 0, 7 }, { 0, 5, 7 }, { 0, 4, 7, 10 }, { 0, 3, 7, 10 }, { 0, 4, 7, 11 },
    };
    static constexpr int chordLengths[8] = { 2, 3, 3, 2, 3, 4, 4, 4 };

    k = juce::jmax (0, k);

    if (playMode >= 1 && playMode <= 8)
        return chordLists[playMode - 1][k % chordLengths[playMode - 1]];

    if (! isScaleNoteMode())
        return 0;

    const auto& scales = getScaleDefinitions();
    int n = (scale >= 0 && scale <= 15 && scales[(size_t) scale].count >= 1) ? scales[(size_t) scale].count : 7;
    n *= juce::jmax (1, octaves);

    int degree = 0;
    switch (playMode)
    {
        case 9:  degree = k % n; break;
        case 10: degree = -(k % n); break;
        case 11:
        {
            const int period = 2 * n;
            const int t = k % period;
            degree = t <= n ? t : period - t;
            break;
        }
        default:
        {
            const std::uint32_t h = (std::uint32_t) k * 0x9E3779B1u;
            degree = (int) ((h ^ (h >> 13)) % (std::uint32_t) n);
            break;
        }
    }

    const auto& row = scales[(size_t) juce::jlimit (0, 15, scale)];
    const int c = row.count;
    if (c <= 0)
        return 0;

    // Floor division, so that walking downwards continues into the octave below.
    int q = degree / c;
    if (degree % c != 0 && degree < 0)
        --q;
    const int r = degree - q * c;
    return row.intervals[(size_t) r] + 12 * q;
}

juce::String RhythmState::toText() const
{
    juce::StringArray parts;
    for (int v : { hits, steps, rotation, accents, baseNote, playMode, gaps ? 1 : 0, scale, octaves })
        parts.add (juce::String (v));
    return parts.joinIntoString (",");
}

namespace
{
// Leading spaces, an optional sign, then digits up to the first other character; saturates at
// the 32-bit limits instead of wrapping. Leaves `p` after the piece's comma, or at the end.
std::int32_t readPiece (juce::String::CharPointerType& p)
{
    // Stepping with getAndAdvance, which stops at the terminator even inside a damaged UTF-8
    // sequence (the text comes from a host's project; ++ would trust the sequence's lead byte).
    while (juce::CharacterFunctions::isWhitespace (*p))
        p.getAndAdvance();

    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = (p.getAndAdvance() == '-');

    std::int64_t value = 0;
    const std::int64_t limit = (std::int64_t) std::numeric_limits<std::int32_t>::max() + 1;
    while (juce::CharacterFunctions::isDigit (*p))
        value = juce::jmin (limit, value * 10 + (p.getAndAdvance() - '0'));

    while (! p.isEmpty() && *p != ',')
        p.getAndAdvance();

    if (negative)
        value = -value;
    return (std::int32_t) juce::jlimit<std::int64_t> (std::numeric_limits<std::int32_t>::min(),
                                                      std::numeric_limits<std::int32_t>::max(), value);
}
} // namespace

RhythmState RhythmState::fromText (const juce::String& text)
{
    RhythmState state;

    if (text.isNotEmpty())
    {
        std::int32_t* fields[] = { &state.hits, &state.steps, &state.rotation, &state.accents,
                                   &state.baseNote, &state.playMode, nullptr, &state.scale, &state.octaves };

        // The text comes from a host's project: it is walked piece by piece, never split whole,
        // and nothing after the ninth piece is looked at.
        auto p = text.getCharPointer();
        for (int i = 0; i < 9; ++i)
        {
            const auto value = readPiece (p);
            if (fields[i] != nullptr)
                *fields[i] = value;
            else
                state.gaps = value != 0;

            if (p.isEmpty())
                break;
            p.getAndAdvance();   // past the comma
        }
    }

    state.sanitise();
    return state;
}

} // namespace quornote
