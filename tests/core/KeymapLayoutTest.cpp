/*
 * Fixes how a set of samples is spread over the 120 keys 0..119, both the key range of each region
 * and whether its sample follows the key or sounds at one fixed pitch. Most of the rules sit in
 * one table: a case gives roots and a mode, an instrument is built from the roots, laid out, and
 * reduced to a list of zones that is compared whole. The separate tests take what the table does
 * not show, such as overcrowded bands, leftover regions and the automatic choice of mode. Key
 * tracking lives in the sample and not in the region, so a layout changes both lists.
 */
#include "model/Song.h"

#include <gtest/gtest.h>

namespace keymap_layout_test
{
namespace
{
using core::KeymapLayoutMode;

// The defaulted comparison lets whole vectors of zones be matched in one expectation, so a wrong
// count fails as well as a wrong bound.
struct Zone
{
    int low, high;
    bool tracks;
    bool operator== (const Zone&) const = default;
};

// GoogleTest finds this by argument lookup when a comparison fails; without it a zone would be
// printed as raw bytes.
std::ostream& operator<< (std::ostream& os, const Zone& z)
{
    return os << z.low << ".." << z.high << (z.tracks ? " tracked" : " fixed");
}

// Each root becomes one sample, in the order given. An even root starts out tracked and an odd one
// fixed, so a layout that left the flag alone would fail: 48, 60 and 72 start tracked but must end
// fixed when laid out one per key.
core::Instrument instrumentWithRoots (std::vector<int> roots, core::RootSource source = core::RootSource::Detected)
{
    core::Instrument instrument;
    for (auto root : roots)
    {
        core::Sample sample;
        sample.rootNote = (std::uint8_t) root;
        sample.rootSource = source;
        sample.keyTracking = ! (root % 2); // arbitrary, so the layout has to set it
        instrument.samples.push_back (sample);
    }
    return instrument;
}

// Works on its own copy of the instrument and returns the zones in sample order, not key order.
// That holds because region i must name sample i, which is checked on the way.
std::vector<Zone> layout (core::Instrument instrument, KeymapLayoutMode mode)
{
    instrument.layoutSamplesAcrossKeyboard (mode, {});
    std::vector<Zone> zones;
    for (size_t i = 0; i < instrument.regions.size(); ++i)
    {
        const auto& region = instrument.regions[i];
        EXPECT_EQ (region.sampleIndex, (int) i);
        zones.push_back ({ region.lowNote, region.highNote, instrument.samples[(size_t) region.sampleIndex].keyTracking });
    }
    return zones;
}

struct LayoutCase
{
    const char* what;
    std::vector<int> roots;
    KeymapLayoutMode mode;
    std::vector<Zone> expected;
};

// By root, neighbouring bands meet at the midpoint rounded down: 48 and 60 give (48 + 60) / 2 =
// 54, so the lower band ends at 54 and the next starts at 55. A root with one sample covers its
// band and tracks the keys. Samples sharing a root get one fixed key each from the root upwards,
// and keys of the band beyond them stay silent. A lone sample takes the whole keyboard in each
// mode.
const LayoutCase layoutCases[] = {
    { "no samples", {}, KeymapLayoutMode::ByRootNote, {} },
    { "one sample by root", { 72 }, KeymapLayoutMode::ByRootNote, { { 0, 119, true } } },
    { "one sample per key", { 72 }, KeymapLayoutMode::OnePerKey, { { 0, 119, true } } },
    { "one sample evenly", { 72 }, KeymapLayoutMode::DistributeEvenly, { { 0, 119, true } } },
    { "one sample auto", { 72 }, KeymapLayoutMode::Auto, { { 0, 119, true } } },
    { "three evenly", { 60, 60, 60 }, KeymapLayoutMode::DistributeEvenly, { { 0, 39, true }, { 40, 79, true }, { 80, 119, true } } },
    { "two evenly", { 60, 62 }, KeymapLayoutMode::DistributeEvenly, { { 0, 59, true }, { 60, 119, true } } },
    { "three per key", { 48, 60, 72 }, KeymapLayoutMode::OnePerKey, { { 60, 60, false }, { 61, 61, false }, { 62, 62, false } } },
    { "distinct roots", { 48, 60, 72 }, KeymapLayoutMode::ByRootNote, { { 0, 54, true }, { 55, 66, true }, { 67, 119, true } } },
    { "distinct roots out of order", { 72, 48, 60 }, KeymapLayoutMode::ByRootNote, { { 67, 119, true }, { 0, 54, true }, { 55, 66, true } } },
    { "shared root", { 60, 60, 72 }, KeymapLayoutMode::ByRootNote, { { 60, 60, false }, { 61, 61, false }, { 67, 119, true } } },
    { "unknown mode lays out by root", { 48, 60, 72 }, (KeymapLayoutMode) 7, { { 0, 54, true }, { 55, 66, true }, { 67, 119, true } } },
    { "layers too many for their band pile up", { 59, 60, 60, 60, 61 }, KeymapLayoutMode::ByRootNote,
      { { 0, 59, true }, { 60, 60, false }, { 60, 60, false }, { 60, 60, false }, { 61, 119, true } } },
    { "shared root on consecutive keys", { 60, 61, 61, 61 }, KeymapLayoutMode::ByRootNote,
      { { 0, 60, true }, { 61, 61, false }, { 62, 62, false }, { 63, 63, false } } },
    { "roots above the keyboard stay on it", { 125, 125, 130 }, KeymapLayoutMode::ByRootNote,
      { { 118, 118, false }, { 119, 119, false }, { 119, 119, true } } },
    { "auto with distinct roots", { 48, 60 }, KeymapLayoutMode::Auto, { { 0, 54, true }, { 55, 119, true } } },
    { "auto with a shared root", { 60, 60 }, KeymapLayoutMode::Auto, { { 60, 60, false }, { 61, 61, false } } },
};

class KeymapLayoutCases : public ::testing::TestWithParam<LayoutCase> {};

TEST_P (KeymapLayoutCases, LaysOutZonesAndKeyTracking)
{
    const auto& c = GetParam();
    // The generated test names carry just an index, so the case's own text is added to say which
    // one failed.
    EXPECT_EQ (layout (instrumentWithRoots (c.roots), c.mode), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P (KeymapLayout, KeymapLayoutCases, ::testing::ValuesIn (layoutCases));
} // namespace

TEST (KeymapLayout, SharedRootShiftsDownToFitItsBand)
{
    // Four samples on root 61 below a sample at 63 have the band 0..62: they cannot all fit
    // from 61 upwards, so they end on the band's top key instead.
    auto instrument = instrumentWithRoots ({ 61, 61, 61, 61, 63 });
    instrument.layoutSamplesAcrossKeyboard (KeymapLayoutMode::ByRootNote, {});
    ASSERT_EQ (instrument.regions.size(), 5u);
    // Four keys ending at 62 start at 62 - 4 + 1 = 59, which puts two samples below their own
    // root.
    EXPECT_EQ (instrument.regions[0].lowNote, 59);
    EXPECT_EQ (instrument.regions[1].lowNote, 60);
    EXPECT_EQ (instrument.regions[2].lowNote, 61);
    EXPECT_EQ (instrument.regions[3].lowNote, 62);
    EXPECT_EQ (instrument.regions[3].highNote, 62);
    EXPECT_EQ (instrument.regions[4].lowNote, 63);
    EXPECT_EQ (instrument.regions[4].highNote, 119);
}

// Keys are handed out from 60 upwards, so sample i gets 60 + i as long as that is on the keyboard.
// Sample 59 reaches 119, and samples 60 and 61 share that key instead of running past it.
TEST (KeymapLayout, OnePerKeyPilesOntoTheTopKey)
{
    auto instrument = instrumentWithRoots (std::vector<int> (62, 60));
    instrument.layoutSamplesAcrossKeyboard (KeymapLayoutMode::OnePerKey, {});
    ASSERT_EQ (instrument.regions.size(), 62u);
    EXPECT_EQ (instrument.regions[59].lowNote, 119);
    EXPECT_EQ (instrument.regions[60].lowNote, 119);
    EXPECT_EQ (instrument.regions[61].highNote, 119);
}

// Three stale regions for two samples, one of them naming a sample 5 that does not exist: were the
// layout to append or to reuse entries, the count would not come out as 2.
TEST (KeymapLayout, LayoutReplacesOldRegions)
{
    auto instrument = instrumentWithRoots ({ 48, 60 });
    instrument.regions.push_back ({ 5, 1, 2 });
    instrument.regions.push_back ({ 1, 3, 4 });
    instrument.regions.push_back ({ 0, 5, 6 });
    instrument.layoutSamplesAcrossKeyboard (KeymapLayoutMode::DistributeEvenly, {});
    EXPECT_EQ (instrument.regions.size(), 2u);
}

TEST (KeymapLayout, AutoChoiceIgnoresUnknownRoots)
{
    auto instrument = instrumentWithRoots ({ 48, 60 });
    EXPECT_EQ (instrument.pickAutoLayoutMode(), KeymapLayoutMode::ByRootNote);

    // One known root is left, and that is too little to spread samples by.
    instrument.samples[1].rootSource = core::RootSource::None;
    EXPECT_EQ (instrument.pickAutoLayoutMode(), KeymapLayoutMode::OnePerKey);

    // The copy needs a root of its own, since two known roots of 48 would count as shared. With 48
    // and 72 known and distinct, the unknown one between them no longer matters.
    instrument.samples.push_back (instrument.samples[0]);
    instrument.samples.back().rootNote = 72;
    instrument.samples.back().rootSource = core::RootSource::User;
    EXPECT_EQ (instrument.pickAutoLayoutMode(), KeymapLayoutMode::ByRootNote);

    EXPECT_EQ (instrumentWithRoots ({ 60, 60 }).pickAutoLayoutMode(), KeymapLayoutMode::OnePerKey);
    EXPECT_EQ (instrumentWithRoots ({ 48, 60, 60 }).pickAutoLayoutMode(), KeymapLayoutMode::OnePerKey);
    EXPECT_EQ (instrumentWithRoots ({ 48, 60 }, core::RootSource::None).pickAutoLayoutMode(), KeymapLayoutMode::OnePerKey);
}
} // namespace keymap_layout_test
