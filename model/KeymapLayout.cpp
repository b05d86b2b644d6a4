/*
 * Rebuilds an instrument's key regions from its samples, one region per sample in sample order,
 * and sets each sample's keyTracking to match. Auto is resolved to a concrete mode first, and a
 * lone sample takes the whole range whatever the mode. Samples given a band follow the keys, while
 * those pinned to a single key do not. Region bounds pass through clampNote, which keeps them
 * within 0 to 119.
 */
#include "model/Song.h"

#include <algorithm>

namespace core
{

namespace
{
constexpr int highestMappedNote = 119;

std::uint8_t clampNote (std::int64_t note) noexcept
{
    return (std::uint8_t) std::clamp<std::int64_t> (note, 0, highestMappedNote);
}

KeyRegion makeRegion (int sampleIndex, std::int64_t low, std::int64_t high) noexcept
{
    KeyRegion region;
    region.sampleIndex = sampleIndex;
    region.lowNote = clampNote (low);
    region.highNote = clampNote (high);
    return region;
}
} // namespace

KeymapLayoutMode Instrument::pickAutoLayoutMode() const
{
    std::vector<int> roots;
    for (const auto& sample : samples)
        if (sample.rootSource != RootSource::None)
            roots.push_back (sample.rootNote);

    // Counted before duplicates are erased, so the comparison below shows whether a root repeats:
    // 60, 60, 64 gives 3 known but 2 distinct, hence one key each.
    const auto known = roots.size();
    std::sort (roots.begin(), roots.end());
    roots.erase (std::unique (roots.begin(), roots.end()), roots.end());

    // Two samples claiming the same root are most likely layers or round robins, which
    // a root-note split would stack onto single keys anyway.
    if (roots.size() >= 2 && roots.size() == known)
        return KeymapLayoutMode::ByRootNote;

    return KeymapLayoutMode::OnePerKey;
}

void Instrument::layoutSamplesAcrossKeyboard (KeymapLayoutMode mode, const KeymapLayoutOptions& options)
{
    regions.clear();

    const int n = (int) samples.size();
    if (n == 0)
        return;

    if (mode == KeymapLayoutMode::Auto)
        mode = pickAutoLayoutMode();

    if (n == 1)
    {
        samples[0].keyTracking = true;
        regions.push_back (makeRegion (0, 0, highestMappedNote));
        return;
    }

    if (mode == KeymapLayoutMode::OnePerKey)
    {
        const std::int64_t step = std::max (1, options.keyStep);
        for (int i = 0; i < n; ++i)
        {
            // Computed in 64 bits, so a large step cannot overflow. With the default options
            // sample 59 lands on key 119, and later ones share it.
            const auto key = clampNote (options.firstKey + (std::int64_t) i * step);
            samples[(size_t) i].keyTracking = false;
            regions.push_back (makeRegion (i, key, key));
        }
        return;
    }

    if (mode == KeymapLayoutMode::DistributeEvenly)
    {
        const std::int64_t lo = std::min (options.lowestKey, options.highestKey);
        const std::int64_t hi = std::max (options.lowestKey, options.highestKey);
        const std::int64_t width = hi - lo + 1;

        for (int i = 0; i < n; ++i)
        {
            const auto low = lo + width * i / n;
            // Each band ends one key before the next starts: 7 samples over 0 to 119 begin with
            // 0-16, 17-33 and 34-50.
            const auto high = (i == n - 1) ? hi : lo + width * (i + 1) / n - 1;
            samples[(size_t) i].keyTracking = true;
            regions.push_back (makeRegion (i, low, high));
        }
        return;
    }

    // By root note: neighbouring roots split the keyboard at their midpoint.
    std::vector<int> roots;
    for (const auto& sample : samples)
        roots.push_back (sample.rootNote);
    std::sort (roots.begin(), roots.end());
    roots.erase (std::unique (roots.begin(), roots.end()), roots.end());
    const int m = (int) roots.size();

    for (int i = 0; i < n; ++i)
    {
        const int r = samples[(size_t) i].rootNote;
        const int p = (int) (std::lower_bound (roots.begin(), roots.end(), r) - roots.begin());

        // The midpoint key goes to the lower root: with roots 48, 60 and 72, the bands are 0-54,
        // 55-66 and 67-119.
        const int low = p == 0 ? 0 : std::min ((roots[(size_t) p - 1] + r) / 2 + 1, highestMappedNote);
        int high = p == m - 1 ? highestMappedNote : std::min ((r + roots[(size_t) p + 1]) / 2, highestMappedNote);
        // Negative roots can put the upper bound under the lower one: -10 and -4 give the first
        // band 0 to -7, raised here to 0.
        high = std::max (high, low);

        int sharing = 0, rank = 0;
        for (int other = 0; other < n; ++other)
        {
            if (samples[(size_t) other].rootNote != r)
                continue;
            ++sharing;
            if (other < i)
                ++rank;
        }

        if (sharing == 1)
        {
            samples[(size_t) i].keyTracking = true;
            regions.push_back (makeRegion (i, low, high));
            continue;
        }

        // Layers of one root sit on consecutive keys from the root up, inside their band.
        const int base = (r + sharing - 1 > high) ? high - sharing + 1 : r;
        // Three layers of root 60 in band 55-61 would run past 61, so base drops to 59 and they
        // take 59, 60 and 61. In a band too narrow for them all, the last layers share its top
        // key.
        const int key = std::min (std::max (low, base) + rank, high);
        samples[(size_t) i].keyTracking = false;
        regions.push_back (makeRegion (i, key, key));
    }
}

} // namespace core
