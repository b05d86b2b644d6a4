// The walk-back in fuzzyScoreWithPositions compares doubles for equality against sums made the
// same way, so this file must never be built with fast-math.
#include "FuzzyMatch.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace quornote
{
namespace
{
constexpr double infinity = std::numeric_limits<double>::infinity();
// Longer texts are not scored, because each of the two tables holds needle length times text
// length doubles. A longer title that contains the needle is still listed, with -inf below the
// scored title matches; a longer description or keyword counts as no match.
constexpr size_t longestScored = 1024;

// Charged once per unmatched character: before the first match, between matches, and after the
// last one.
constexpr double gapLeading = -0.005, gapInner = -0.01, gapTrailing = -0.005;
constexpr double matchConsecutive = 1.0;
constexpr double bonusSlash = 0.9, bonusWord = 0.8, bonusCapital = 0.7, bonusDot = 0.6;

/** The characters of a UTF-8 text, as the palette draws them: the search counts, folds and
    places characters, never the bytes of one. */
using Characters = std::u32string;

// The byte count is an upper bound for the reserve, since each character takes at least one byte.
Characters charactersOf (const std::string& text)
{
    Characters characters;
    characters.reserve (text.size());
    const auto decoded = juce::String::fromUTF8 (text.data(), (int) text.size());
    for (auto p = decoded.getCharPointer(); ! p.isEmpty();)
        characters.push_back ((char32_t) p.getAndAdvance());
    return characters;
}

// The C locale's folding and classes, written out so no locale can change them: ASCII letters
// fold, every other character compares as it is.
inline char32_t fold (char32_t c)       { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }
inline bool isLower (char32_t c)        { return c >= 'a' && c <= 'z'; }
inline bool isUpper (char32_t c)        { return c >= 'A' && c <= 'Z'; }
inline bool isLetterOrDigit (char32_t c) { return isLower (c) || isUpper (c) || (c >= '0' && c <= '9'); }

double bonusAt (const Characters& haystack, size_t j)
{
    const auto here = haystack[j];
    if (! isLetterOrDigit (here))
        return 0.0;

    // The start of the text counts as following a slash, so a first letter earns the highest of
    // the bonuses.
    const auto prev = j == 0 ? (char32_t) '/' : haystack[j - 1];
    if (prev == '/')                                   return bonusSlash;
    if (prev == ' ' || prev == '-' || prev == '_')     return bonusWord;
    if (prev == '.')                                   return bonusDot;
    if (isLower (prev) && isUpper (here))              return bonusCapital;
    return 0.0;
}

bool equalIgnoringCase (const Characters& a, const Characters& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (fold (a[i]) != fold (b[i]))
            return false;
    return true;
}

// Takes the earliest place for each needle character. That is enough, because a later place would
// only leave less text for the rest. An empty needle passes.
bool isSubsequence (const Characters& needle, const Characters& haystack)
{
    size_t j = 0;
    for (const auto c : needle)
    {
        const auto wanted = fold (c);
        while (j < haystack.size() && fold (haystack[j]) != wanted)
            ++j;
        if (j == haystack.size())
            return false;
        // Steps past the character just used, so a needle "oo" needs two of them.
        ++j;
    }
    return true;
}

double fuzzyScoreTables (const Characters& needle, const Characters& haystack, std::vector<double>& D, std::vector<double>& M)
{
    const size_t n = needle.size(), m = haystack.size();
    D.assign (n * m, -infinity);
    M.assign (n * m, -infinity);

    std::vector<double> bonus (m);
    for (size_t j = 0; j < m; ++j)
        bonus[j] = bonusAt (haystack, j);

    for (size_t i = 0; i < n; ++i)
    {
        // Whatever follows the last needle character is trailing text, so the last row charges the
        // trailing rate.
        const double gap = i == n - 1 ? gapTrailing : gapInner;
        const auto wanted = fold (needle[i]);
        double run = -infinity;

        for (size_t j = 0; j < m; ++j)
        {
            // Carries the best match so far one character further, at the cost of one gap. Before
            // the row's first match it stays -inf, as adding to -inf changes nothing.
            run += gap;
            double d = -infinity;

            if (fold (haystack[j]) == wanted)
            {
                // A later needle character either extends a run, earning 1.0 in place of its
                // position bonus, or starts afresh from the best earlier placement plus that
                // bonus. At j == 0 it stays -inf, because no text is left for the characters
                // before it.
                if (i == 0)
                    d = bonus[j] + gapLeading * (double) j;
                else if (j > 0)
                    d = std::max (D[(i - 1) * m + j - 1] + matchConsecutive, M[(i - 1) * m + j - 1] + bonus[j]);

                run = std::max (run, d);
            }

            D[i * m + j] = d;
            M[i * m + j] = run;
        }
    }

    return M[(n - 1) * m + m - 1];
}

// Equality is tested before the length limit, so an exact match of any length gives +inf. Past
// these checks neither text is empty, which the last-cell read in fuzzyScoreTables relies on.
double score (const Characters& needle, const Characters& haystack)
{
    if (needle.empty())
        return 0.0;
    if (equalIgnoringCase (needle, haystack))
        return infinity;
    if (haystack.size() > longestScored || haystack.size() < needle.size())
        return -infinity;

    std::vector<double> D, M;
    return fuzzyScoreTables (needle, haystack, D, M);
}

// Scores as score does, then walks the tables back from the last cell to find which characters
// made up the result. The needle must be a subsequence of the haystack, which searchPaletteEntries
// tests first.
double scoreWithPositions (const Characters& needle, const Characters& haystack, std::vector<int>& positions)
{
    positions.clear();
    const size_t n = needle.size(), m = haystack.size();

    if (n == 0)
        return 0.0;

    if (equalIgnoringCase (needle, haystack))
    {
        for (size_t i = 0; i < n; ++i)
            positions.push_back ((int) i);
        return infinity;
    }

    if (m == 0 || m > longestScored || m < n)
        return -infinity;

    std::vector<double> D, M;
    const double result = fuzzyScoreTables (needle, haystack, D, M);

    positions.assign (n, 0);
    // Set when the character just placed got its score by extending a run. The needle character
    // before it must then sit directly to its left, even if a different placement scores better up
    // to that point.
    bool matchRequired = false;
    long j = (long) m - 1;
    // Goes from the last needle character to the first, while j only moves left. For "zi" in "Zoom
    // In", i = 1 skips the n and stops at 5, then i = 0 runs back to 0, giving positions 0 and 5.
    for (long i = (long) n - 1; i >= 0; --i)
    {
        for (; j >= 0; --j)
        {
            const double d = D[(size_t) i * m + (size_t) j];
            const double best = M[(size_t) i * m + (size_t) j];
            // A cell where D equals M is one where the best placement ends exactly here. Coming
            // from the right, the rightmost of equally good placements wins.
            if (d != -infinity && (matchRequired || d == best))
            {
                positions[(size_t) i] = (int) j;
                matchRequired = i > 0 && j > 0
                                && best == D[(size_t) (i - 1) * m + (size_t) (j - 1)] + matchConsecutive;
                // Leaves the character just used, so the next one is placed strictly further left
                // and the positions ascend.
                --j;
                break;
            }
        }
    }

    return result;
}

/** A before B: title matches first, then the higher score, then the lower title bytes. */
bool ranksBefore (const SearchMatches& a, const SearchMatches& b)
{
    if (a.titleMatch != b.titleMatch)
        return a.titleMatch;
    // Equal infinities compare equal, so two exact matches, or two titles too long to score, fall
    // through to the title order.
    if (a.score != b.score)
        return a.score > b.score;

    const auto& ta = a.entry->title;
    const auto& tb = b.entry->title;
    const auto common = std::min (ta.size(), tb.size());
    if (const int c = std::memcmp (ta.data(), tb.data(), common); c != 0)   // memcmp compares unsigned bytes
        return c < 0;
    // When one title begins the other, the shorter comes first: "Zoom" before "Zoom In".
    return ta.size() < tb.size();
}

/** The best score of a field, as fuzzyScore, or -inf when the needle is not in it. */
double fieldScore (const Characters& needle, const std::string& field)
{
    if (field.empty())
        return -infinity;
    const auto characters = charactersOf (field);
    // A needle that is not in the field would waste the table work, and -inf is what tells
    // searchPaletteEntries to ignore the field.
    if (! isSubsequence (needle, characters))
        return -infinity;
    return score (needle, characters);
}
} // namespace

std::string trimSearchText (const std::string& text)
{
    const char* blanks = " \t\r\n";
    const auto first = text.find_first_not_of (blanks);
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of (blanks);
    return text.substr (first, last - first + 1);
}

bool isFuzzySubsequence (const std::string& needle, const std::string& haystack)
{
    return isSubsequence (charactersOf (needle), charactersOf (haystack));
}

double fuzzyScoreTables (const std::string& needle, const std::string& haystack,
                         std::vector<double>& D, std::vector<double>& M)
{
    return fuzzyScoreTables (charactersOf (needle), charactersOf (haystack), D, M);
}

double fuzzyScore (const std::string& needle, const std::string& haystack)
{
    return score (charactersOf (needle), charactersOf (haystack));
}

double fuzzyScoreWithPositions (const std::string& needle, const std::string& haystack, std::vector<int>& positions)
{
    return scoreWithPositions (charactersOf (needle), charactersOf (haystack), positions);
}

// The results point into entries, so that vector must outlive them and must not be resized or
// reordered while they are in use.
std::vector<SearchMatches> searchPaletteEntries (const std::vector<PaletteEntry>& entries, const std::string& query)
{
    const auto trimmed = trimSearchText (query);
    const auto needle = charactersOf (trimmed);
    std::vector<SearchMatches> matches;

    if (needle.empty())
    {
        matches.reserve (entries.size());
        for (const auto& entry : entries)
            matches.push_back ({ &entry, 0.0, false, {} });
        return matches;
    }

    for (const auto& entry : entries)
    {
        // A title match ends the search of that entry, so it appears once and its positions refer
        // to the title. It is kept whatever its score.
        if (const auto title = charactersOf (entry.title); isSubsequence (needle, title))
        {
            SearchMatches match { &entry, 0.0, true, {} };
            match.score = scoreWithPositions (needle, title, match.positions);
            matches.push_back (std::move (match));
            continue;
        }

        // Without a title match, the best of description, category and keywords counts. Even a
        // keyword equal to the needle, at +inf, ranks below the title matches.
        double best = std::max (fieldScore (needle, entry.description), fieldScore (needle, entry.category));
        for (const auto& keyword : entry.keywords)
            best = std::max (best, fieldScore (needle, keyword));

        if (best > -infinity)
            matches.push_back ({ &entry, best, false, {} });
    }

    // Stable, so entries with the same rank and the same title keep their catalogue order.
    std::stable_sort (matches.begin(), matches.end(), ranksBefore);
    return matches;
}
} // namespace quornote
