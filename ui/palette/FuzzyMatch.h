// The palette's search: a case-insensitive subsequence test, then the fzy scoring (word starts
// and runs of letters earn, gaps cost) with the matched letters of a title. Texts are UTF-8 and
// are searched as characters, the way the palette draws them. Pure functions.
#pragma once

#include "PaletteEntry.h"

#include <string>
#include <vector>

namespace quornote
{
/** One search result. */
struct SearchMatches
{
    const PaletteEntry* entry = nullptr;
    double score = 0.0;             // +inf: equal apart from case; -inf: no usable score
    bool titleMatch = false;
    std::vector<int> positions;     // character positions of the title's matched letters, only for title matches
};

/** The text without leading and trailing spaces, tabs, carriage returns and line feeds. */
std::string trimSearchText (const std::string& text);

/** True when the needle's characters appear in the haystack in order, letters folded. */
bool isFuzzySubsequence (const std::string& needle, const std::string& haystack);

/** The score of a needle already known to be a subsequence of the haystack. */
double fuzzyScore (const std::string& needle, const std::string& haystack);

/** As fuzzyScore, also giving the matched positions (empty when the score is -inf). */
double fuzzyScoreWithPositions (const std::string& needle, const std::string& haystack, std::vector<int>& positions);

/** The two score tables (n × m characters, row-major): D ends a match exactly at j, M at or
    before j. Returns M[n-1][m-1]. Needle and haystack must not be empty. */
double fuzzyScoreTables (const std::string& needle, const std::string& haystack,
                         std::vector<double>& D, std::vector<double>& M);

/** Every entry in catalogue order for a blank query; else the matching entries, title matches
    first, then by score, then by title bytes. */
std::vector<SearchMatches> searchPaletteEntries (const std::vector<PaletteEntry>& entries, const std::string& query);
} // namespace quornote
