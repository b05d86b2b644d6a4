// The grid's status strip and overlays: the effect readout, the pill's fade and scope badge, the
// quantize box, the chord bubble's place, and the painted strip and scroll bars.
#include "GridTestSupport.h"
#include "ProcessorInternals.h"
#include "GuiEvents.h"

#include "ui/look/ColourTheme.h"
#include "ui/pattern/PatternStatusStrip.h"

namespace pattern_status_strip_test
{
using namespace testing_support;
using namespace quornote;

namespace
{
// Builds a cell that is empty except for one effect, placed in the first or the second effect
// slot.
core::NoteColumn effectCell (int code, int parameter, bool second = false)
{
    core::NoteColumn c;
    (second ? c.effect2 : c.effect) = (std::uint8_t) code;
    (second ? c.param2 : c.param) = (std::uint8_t) parameter;
    return c;
}

// Fixture for the painted checks. It gives pattern 0 its 64 rows and looks for theme colours in
// the rendered image, so the tests don't depend on exact glyph shapes.
class StatusStrip : public GridFixture
{
protected:
    StatusStrip() { inside (processor).song.patterns[0].resize (64, inside (processor).song.getTotalNoteColumns()); }

    juce::Colour colour (int id) const { return lnf.findColour (id); }

    /** True when some pixel of the area is close to the colour. */
    static bool areaHolds (const juce::Image& image, juce::Rectangle<int> area, juce::Colour c, int tolerance = 12)
    {
        // Right and bottom are exclusive, so an empty area has no pixel to test and gives false.
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto p = image.getPixelAt (x, y);
                // Each channel must be within the tolerance by itself. Alpha is not compared.
                if (std::abs (p.getRed() - c.getRed()) <= tolerance && std::abs (p.getGreen() - c.getGreen()) <= tolerance
                    && std::abs (p.getBlue() - c.getBlue()) <= tolerance)
                    return true;
            }
        return false;
    }
};
} // namespace

TEST (StatusReadout, EffectValuesClampsAndTops)
{
    // Effect 12 tops out at 7F, so 0x90 keeps its written value, dimmed, and the value that really
    // applies follows it.
    const auto clamped = makeEffectReadout (effectCell (12, 0x90), 6);
    EXPECT_EQ (clamped.label, "Effect:");
    EXPECT_EQ (clamped.value, "C90");
    EXPECT_TRUE (clamped.valueDimmed);
    EXPECT_EQ (clamped.clampText, "-> 7F");
    // The separator moves from 118 to 170 to make room for the clamp text.
    EXPECT_EQ (clamped.separatorX, 170);
    // The clamp text already names the maximum, so the description adds it just for values within
    // range.
    EXPECT_FALSE (clamped.description.contains ("(max"));

    const auto inRange = makeEffectReadout (effectCell (12, 0x40), 0);
    EXPECT_FALSE (inRange.valueDimmed);
    EXPECT_TRUE (inRange.clampText.isEmpty());
    EXPECT_EQ (inRange.separatorX, 118);
    EXPECT_TRUE (inRange.description.endsWith ("   (max 7F)"));

    EXPECT_EQ (makeEffectReadout (effectCell (16, 0x41), 0).clampText, "-> 40");
    const auto none = makeEffectReadout ({}, 0);
    EXPECT_EQ (none.value, "--");
    EXPECT_TRUE (none.valueDimmed);
    // Effect 10 uses its whole byte, so a high value is neither clamped nor dimmed.
    EXPECT_FALSE (makeEffectReadout (effectCell (10, 0xF0), 0).valueDimmed);

    // Sub-columns 8 to 10 read the second effect slot. Sub-column 7 still reads the first, which
    // is empty in this cell, hence the dashes further down.
    for (int sub : { 8, 9, 10 })
    {
        const auto second = makeEffectReadout (effectCell (15, 0x7D, true), sub);
        EXPECT_EQ (second.label, "Fx2:") << sub;
        EXPECT_EQ (second.value, "F7D") << sub;
    }
    EXPECT_EQ (makeEffectReadout (effectCell (15, 0x7D, true), 7).value, "--");
}

TEST (StatusReadout, PillFadeQuantizeAndScopeWords)
{
    struct Case { std::uint32_t age; float opacity; };
    // The pill stays solid for 1400 ms and then fades evenly over 700 ms: at 1750 it is 1 - 350 /
    // 700 = 0.5. From 2100 on it is held at 0 and doesn't go negative.
    for (const auto& c : { Case { 0, 1.0f }, Case { 1399, 1.0f }, Case { 1400, 1.0f }, Case { 1750, 0.5f },
                           Case { 2099, 1.0f - 699.0f / 700.0f }, Case { 2100, 0.0f }, Case { 90000, 0.0f } })
        EXPECT_NEAR (statusPillOpacity (c.age), c.opacity, 1.0e-4) << c.age;

    // A step of 0 or 1 quantizes nothing, so both read as off.
    EXPECT_EQ (quantizeBoxText (1), "Q:--");
    EXPECT_EQ (quantizeBoxText (0), "Q:--");
    EXPECT_EQ (quantizeBoxText (4), "Q:4");
    EXPECT_EQ (quantizeBoxText (8), "Q:8");

    EXPECT_EQ (statusScopeWord (1), "note");
    EXPECT_EQ (statusScopeColourId (1), 0x2001000D);
    EXPECT_EQ (statusScopeWord (2), "volume");
    EXPECT_EQ (statusScopeWord (3), "FX");
    EXPECT_EQ (statusScopeWord (0), "cell");
    // An unknown scope gives no word instead of falling back to "cell".
    EXPECT_TRUE (statusScopeWord (7).isEmpty());
}

TEST (StatusReadout, ClipboardMessagesNameTheExtentAndTheScope)
{
    // Three tracks: one lane at column 0, three lanes at 1..3 of which two are shown, one at 4.
    const std::vector<TrackColumns> tracks { { 0, 1 }, { 1, 2 }, { 4, 1 } };
    struct Case { int firstRow, lastRow, firstColumn, lastColumn; ClipboardExtent extent; };
    // The pattern has 16 rows, so 0 to 15 is full height and 0 to 14 is not. At full height, one
    // track's shown lanes make a track and the columns of all the tracks make a pattern. Anything
    // else larger than one cell is a block.
    for (const auto& c : { Case { 5, 5, 2, 2, ClipboardExtent::cell },
                           Case { 0, 0, 0, 0, ClipboardExtent::cell },
                           Case { 0, 3, 0, 0, ClipboardExtent::block },
                           Case { 0, 15, 0, 0, ClipboardExtent::track },
                           Case { 0, 15, 1, 2, ClipboardExtent::track },    // the shown lanes
                           Case { 0, 15, 1, 3, ClipboardExtent::track },    // and the hidden one
                           Case { 0, 15, 1, 1, ClipboardExtent::block },    // one of two shown lanes
                           Case { 0, 15, 0, 2, ClipboardExtent::block },    // two tracks
                           Case { 0, 15, 0, 4, ClipboardExtent::pattern },
                           Case { 1, 15, 0, 4, ClipboardExtent::block },
                           Case { 0, 14, 0, 4, ClipboardExtent::block } })
        EXPECT_EQ (clipboardExtentOf (c.firstRow, c.lastRow, c.firstColumn, c.lastColumn, 16, tracks), c.extent)
            << c.firstRow << ".." << c.lastRow << " x " << c.firstColumn << ".." << c.lastColumn;

    struct Word { int scope; ClipboardExtent extent; const char* word; };
    // A single cell is named by its scope alone. Larger extents come first, with the scope after
    // them in the plural, and the full scope 0 adds nothing.
    for (const auto& c : { Word { 0, ClipboardExtent::cell, "cell" }, Word { 1, ClipboardExtent::cell, "note" },
                           Word { 2, ClipboardExtent::cell, "volume" }, Word { 3, ClipboardExtent::cell, "FX" },
                           Word { 0, ClipboardExtent::block, "block" }, Word { 0, ClipboardExtent::track, "track" },
                           Word { 0, ClipboardExtent::pattern, "pattern" }, Word { 1, ClipboardExtent::pattern, "pattern notes" },
                           Word { 2, ClipboardExtent::block, "block volumes" }, Word { 3, ClipboardExtent::track, "track FX" } })
        EXPECT_EQ (clipboardStatusWord (c.scope, c.extent), c.word);
}

TEST (StatusReadout, ChordBubblePlaces)
{
    const int l = 11, height = 400;
    EXPECT_EQ (chordBubbleY (20, true, l, height), 74);     // near the top: below its row
    EXPECT_EQ (chordBubbleY (100, true, l, height), 100);
    EXPECT_EQ (chordBubbleY (390, true, l, height), 350);   // held at height - 50
    // Without the flag the bubble sits 29 pixels higher for the same row, at 45 instead of 74.
    EXPECT_EQ (chordBubbleY (20, false, l, height), 45);
    EXPECT_EQ (chordBubbleX (300, 80, 920), 300);
    // The right edge keeps 8 pixels free: 920 - 80 - 8 = 832.
    EXPECT_EQ (chordBubbleX (900, 80, 920), 832);
    // The right limit would be 100 - 80 - 8 = 12, but the left limit of 48 wins, so the bubble
    // never starts further left than that.
    EXPECT_EQ (chordBubbleX (300, 80, 100), 48);            // narrower than the bubble plus 56
    EXPECT_EQ (chordBubbleX (10, 80, 920), 48);
}

TEST_F (StatusStrip, TheQuantizeBoxFollowsTheWidth)
{
    paintToImage (*grid);
    EXPECT_EQ (inside (*grid).quantizeButtonBounds, juce::Rectangle<int> (804, 378, 40, 22));
    // The box keeps its distance from the right and bottom edges: 700 - 116 = 584 and 300 - 22 =
    // 278. Its bounds are set while painting, so the grid is painted again before they are read.
    grid->setSize (700, 300);
    paintToImage (*grid);
    EXPECT_EQ (inside (*grid).quantizeButtonBounds, juce::Rectangle<int> (584, 278, 40, 22));
}

TEST_F (StatusStrip, AClipboardMessageCarriesTheScopesColourAndAPlainOneDoesNot)
{
    grid->showClipboardStatus ("Copied", 1);
    auto image = paintToImage (*grid);
    // The bottom strip, without the 128 pixels on the right where the quantize box sits.
    const juce::Rectangle<int> pillArea (0, 400 - 22, 920 - 128, 22);
    EXPECT_TRUE (areaHolds (image, pillArea, colour (QuorColourId::noteText), 4));

    grid->showStatus ("Copied");
    image = paintToImage (*grid);
    // The search starts at x = 200, to the right of both separator positions of the effect
    // readout, 118 and 170, so note-coloured text in the readout can't be taken for the badge.
    EXPECT_FALSE (areaHolds (image, pillArea.withTrimmedLeft (200), colour (QuorColourId::noteText), 4));

    // The fixture's clock is moved by hand. 2100 ms is the age at which the pill has faded out, so
    // the test doesn't have to wait.
    clockMs += 2100;   // gone
    grid->showClipboardStatus ("Copied", 1);
    clockMs += 2100;
    image = paintToImage (*grid);
    EXPECT_FALSE (areaHolds (image, pillArea.withTrimmedLeft (200), colour (QuorColourId::noteText), 4));
}

TEST_F (StatusStrip, BothScrollBarsAndTheBubblesPaint)
{
    // The extra tracks overflow the width, which is what makes the horizontal bar appear.
    for (int i = 0; i < 8; ++i)
        inside (processor).song.addTrack ("T");
    grid->setViewMode (PatternEditor::viewClassic);
    ASSERT_TRUE (inside (*grid).needsHorizontalBar());
    ASSERT_TRUE (inside (*grid).hasVerticalBar());

    auto image = paintToImage (*grid);
    const auto thumb = inside (*grid).getVerticalThumbBounds();
    // The thumb's edge pixels are left out, and the wide tolerance allows for how the thumb is
    // blended with what lies beneath it.
    EXPECT_TRUE (areaHolds (image, thumb.reduced (1), colour (QuorColourId::textDim).interpolatedWith (colour (QuorColourId::outline), 0.3f), 60));
    const auto hThumb = inside (*grid).getHorizontalThumbBounds();
    EXPECT_FALSE (hThumb.isEmpty());

    inside (processor).song.patterns[0].bookmarks[3] = "Verse";
    // The hover is set directly, as if the pointer were resting on the bookmark in the gutter.
    inside (*grid).hoverBookmarkRow = 3;
    image = paintToImage (*grid);
    // Rows are 16 pixels high, so this is the top of row 3 below the lane strip and the 29 pixels
    // of headings, adjusted for scrolling. The small square sampled there must show the accent
    // colour of the bookmark bubble.
    const int y = inside (*grid).getLaneStripHeight() + (3 - inside (*grid).getFirstVisibleRow()) * 16 + 29;
    EXPECT_TRUE (areaHolds (image, { 50, y + 4, 10, 10 }, colour (QuorColourId::accent), 20));
}
} // namespace pattern_status_strip_test
