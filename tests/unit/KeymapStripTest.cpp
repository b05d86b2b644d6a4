/*
 * Drives a strip of sample zones laid over 120 keys with synthetic mouse, wheel and drag-and-drop
 * events, and checks what it reports and which keys it shows. Each test builds a Rig, which fills
 * the processor's song with one instrument and records the strip's callbacks in vectors. The strip
 * reads its zones from that song and reports edits through callbacks, so an edit in one step
 * leaves the song's ranges as they were for the next. Tests also set the visible range, the active
 * instrument and the playheads directly to reach a state without going through the interface.
 */
#include "GuiEvents.h"
#include "ProcessorInternals.h"
#include "core/QuorNoteAudioProcessor.h"
#include "ui/look/ColourTheme.h"
#include "ui/look/QuorLookAndFeel.h"
#include "ui/sampler/QuorNoteKeymapStrip.h"
#include "ui/sampler/SampleColour.h"

#include <gtest/gtest.h>

namespace keymap_strip_test
{
using namespace quornote;

namespace
{
using testing_support::leftButton;
using testing_support::rightButton;

core::KeyRegion region (int sample, int low, int high)
{
    core::KeyRegion r;
    r.sampleIndex = sample;
    r.lowNote = (std::uint8_t) low;
    r.highNote = (std::uint8_t) high;
    return r;
}

/** A strip 602 px wide over the full keyboard: 5 px a key, key k from x = 5k + 1. Zones 40..50
    and 45..60 overlap; 100..110 sits apart. */
struct Rig
{
    // Members are destroyed in reverse order, so the strip goes before the processor and the
    // look-and-feel it refers to. Keep the strip declared after both.
    QuorLookAndFeel lnf;
    QuorNoteAudioProcessor processor;
    QuorNoteKeymapStrip strip { processor, processor };

    std::vector<int> clicked, doubleClicked;
    std::vector<std::tuple<int, int, int>> edited;
    std::vector<std::pair<int, int>> dropped;

    explicit Rig (std::vector<core::KeyRegion> regions = { region (0, 40, 50), region (1, 45, 60), region (2, 100, 110) })
    {
        core::Instrument instrument;
        // There are always three samples, whatever regions are passed, so a region's sample index
        // must be 0 to 2.
        for (int i = 0; i < 3; ++i)
        {
            core::Sample s;
            s.name = "S" + std::to_string (i);
            s.frames.assign (100, 0.0f);
            instrument.samples.push_back (s);
        }
        instrument.regions = std::move (regions);
        inside (processor).song.instruments = { instrument };
        liveInside (processor).activeInstrument = 0;

        lnf.setTheme (makeThemeForIndex (0));
        strip.setLookAndFeel (&lnf);
        strip.setSize (602, 90);
        strip.onZoneClicked = [this] (int z) { clicked.push_back (z); };
        strip.onZoneDoubleClicked = [this] (int z) { doubleClicked.push_back (z); };
        strip.onZoneEdited = [this] (int z, std::uint8_t lo, std::uint8_t hi) { edited.push_back ({ z, lo, hi }); };
        strip.onSampleDroppedOnKey = [this] (int s, int k) { dropped.push_back ({ s, k }); };
    }

    ~Rig() { strip.setLookAndFeel (nullptr); }

    // Gives the middle of a key, cut to whole pixels: key 40 is at 200 + 1 + 2.5, so 203. For a
    // zoomed strip, pass its low key and key width.
    static int xOfKey (int key, int lowKey = 0, float keyW = 5.0f) { return (int) ((float) (key - lowKey) * keyW + 1.0f + keyW * 0.5f); }

    // A negative downX means the press was at x itself. Drag and release events must carry the
    // real press position, as drag() does, so that the strip can measure from it.
    juce::MouseEvent at (int x, int y = 30, juce::ModifierKeys mods = leftButton, bool moved = false, int downX = -1, int clicks = 1)
    {
        return testing_support::mouseAt (strip, { x, y }, mods, clicks, moved, { downX < 0 ? x : downX, y });
    }

    void drag (int from, int to, int y = 30)
    {
        strip.mouseDown (at (from, y));
        strip.mouseDrag (at (to, y, leftButton, true, from));
        strip.mouseUp (at (to, y, leftButton, true, from));
    }

    void click (int x, int y = 30)
    {
        strip.mouseDown (at (x, y));
        strip.mouseUp (at (x, y));
    }
};

juce::DragAndDropTarget::SourceDetails payload (const juce::String& text, int x)
{
    return { juce::var (text), nullptr, { x, 20 } };
}
} // namespace

TEST (KeymapStrip, GeometryOfKeysAndZones)
{
    Rig r;
    // 602 px less 1 px at each side leaves 600 for 120 keys. x = 203 gives (203 - 1) / 5 = 40.4,
    // so key 40, and an x far past the end is held at key 119.
    EXPECT_FLOAT_EQ (r.strip.keyWidth(), 5.0f);
    EXPECT_EQ (r.strip.keyAtX (1.0f), 0);
    EXPECT_EQ (r.strip.keyAtX (203.0f), 40);
    EXPECT_EQ (r.strip.keyAtX (5000.0f), 119);
    EXPECT_EQ (r.strip.zoneAtKey (47), 0) << "the overlap belongs to the first zone in region order";
    EXPECT_EQ (r.strip.zoneAtKey (55), 1);
    EXPECT_EQ (r.strip.zoneAtKey (80), -1);
    // The result is 1 for the low edge, 2 for the high edge, 3 for the body and 0 for a miss or a
    // zone that does not exist. Zone 0 spans x = 201 to 256, so 203 and 254 are each 2 px inside
    // an edge.
    EXPECT_EQ (r.strip.hitZone (0, 203.0f), 1);
    EXPECT_EQ (r.strip.hitZone (0, 254.0f), 2);
    EXPECT_EQ (r.strip.hitZone (0, 230.0f), 3);
    EXPECT_EQ (r.strip.hitZone (0, 300.0f), 0);
    EXPECT_EQ (r.strip.hitZone (7, 230.0f), 0);
    EXPECT_TRUE (r.strip.isInBottomRegion (61));
    EXPECT_FALSE (r.strip.isInBottomRegion (60));

    r.strip.setSize (2, 90);
    EXPECT_EQ (r.strip.keyAtX (1.0f), -1) << "too narrow to hold a key";
}

TEST (KeymapStrip, PressOnAnUnselectedZoneMovesItOnlyTheSelectedOneResizes)
{
    Rig r;
    // The drag runs from key 40 to key 50, so the range 40..50 becomes 50..60. The Rig just
    // records this, so the next drags start from 40..50 again.
    r.drag (203, 253);   // the left edge of zone 0, not selected: a move by 10 keys
    EXPECT_EQ (r.strip.getSelectedZone(), 0);
    ASSERT_EQ (r.edited.size(), 1u);
    EXPECT_EQ (r.edited.back(), std::make_tuple (0, 50, 60));

    r.drag (203, 303);   // now selected: the same press takes its low edge, which stops at the high key
    EXPECT_EQ (r.edited.back(), std::make_tuple (0, 50, 50));

    r.drag (254, 53);    // the high edge dragged below the low key stops there
    EXPECT_EQ (r.edited.back(), std::make_tuple (0, 40, 40));
}

TEST (KeymapStrip, MovedZoneStopsAtTheLastKey)
{
    Rig r;
    // Moving 20 keys up would pass the end. The zone keeps its 11 keys and stops at 109..119
    // instead of being cut short.
    r.drag (Rig::xOfKey (105), Rig::xOfKey (125));
    ASSERT_EQ (r.edited.size(), 1u);
    EXPECT_EQ (r.edited.back(), std::make_tuple (2, 109, 119));
}

TEST (KeymapStrip, DragShowsThePreviewAndAClickWithoutChangeReportsTheZone)
{
    Rig r;
    r.strip.mouseDown (r.at (230));
    r.strip.mouseDrag (r.at (280, 30, leftButton, true, 230));
    int low = 0, high = 0;
    ASSERT_TRUE (r.strip.getZoneRange (0, low, high));
    EXPECT_EQ (std::make_pair (low, high), std::make_pair (50, 60)) << "the preview, not the song";
    EXPECT_EQ (r.processor.getSong().instruments[0].regions[0].lowNote, 40);
    // Back at the press position the range is 40..50 again, so the release counts as a click even
    // though the mouse was dragged in between.
    r.strip.mouseDrag (r.at (230, 30, leftButton, true, 230));
    r.strip.mouseUp (r.at (230, 30, leftButton, true, 230));
    EXPECT_TRUE (r.edited.empty());
    EXPECT_EQ (r.clicked, std::vector<int> { 0 });
}

TEST (KeymapStrip, ClickInAnOverlapPicksTheFirstZone)
{
    Rig r;
    r.click (Rig::xOfKey (47));
    EXPECT_EQ (r.strip.getSelectedZone(), 0);
    EXPECT_EQ (r.clicked, std::vector<int> { 0 });
}

TEST (KeymapStrip, ClickOnEmptySpaceDeselectsDragPansWithout)
{
    Rig r;
    r.strip.setSelectedZone (0);
    r.click (Rig::xOfKey (80));
    EXPECT_EQ (r.strip.getSelectedZone(), -1);
    EXPECT_EQ (r.clicked, std::vector<int> { -1 });

    r.strip.setSelectedZone (0);
    r.strip.lowKey = 20;
    r.strip.highKey = 79;   // 10 px a key
    // x = 501 is key 70, which no zone covers, so the drag pans: 100 px left at 10 px a key moves
    // the range up 10 keys, from 20..79 to 30..89. The release still reports the selection, which
    // a pan keeps.
    r.drag (501, 401);
    EXPECT_EQ (r.strip.lowKey, 30) << "the keys follow the mouse";
    EXPECT_EQ (r.strip.highKey, 89);
    EXPECT_EQ (r.strip.getSelectedZone(), 0);
    EXPECT_EQ (r.clicked.back(), 0);
}

TEST (KeymapStrip, BarPressJumpsAndDrags)
{
    Rig r;
    r.strip.lowKey = 0;
    r.strip.highKey = 59;
    // y = 85 is in the bottom region, so the press moves the view and selects no zone. The view
    // keeps its 60 keys and stops at the last one, 60..119.
    r.strip.mouseDown (r.at (500, 85));
    EXPECT_EQ (r.strip.lowKey, 60);
    EXPECT_EQ (r.strip.highKey, 119);
    r.strip.mouseDrag (r.at (150, 85, leftButton, true, 500));
    EXPECT_EQ (r.strip.lowKey, 0);
    r.strip.mouseUp (r.at (150, 85, leftButton, true, 500));
    EXPECT_EQ (r.clicked, std::vector<int> { -1 });
}

TEST (KeymapStrip, WheelKeepsFourTo120KeysAndTheKeyUnderTheMouse)
{
    Rig r;
    // Forty steps are more than enough to reach the limit, so the later ones check that the range
    // stays there.
    for (int i = 0; i < 40; ++i)
    {
        r.strip.mouseWheelMove (r.at (601), testing_support::wheel (1.0f));
        EXPECT_GE (r.strip.highKey - r.strip.lowKey + 1, 4);
        EXPECT_EQ (r.strip.highKey, 119) << "zooming in at key 119 keeps it";
    }
    EXPECT_EQ (r.strip.highKey - r.strip.lowKey + 1, 4);
    for (int i = 0; i < 40; ++i)
    {
        r.strip.mouseWheelMove (r.at (300), testing_support::wheel (-1.0f));
        EXPECT_LE (r.strip.highKey - r.strip.lowKey + 1, 120);
        EXPECT_GE (r.strip.lowKey, 0);
    }
    EXPECT_EQ (r.strip.lowKey, 0);
    EXPECT_EQ (r.strip.highKey, 119);

    auto reversed = testing_support::wheel (-1.0f);
    reversed.isReversed = true;
    r.strip.mouseWheelMove (r.at (300), reversed);
    EXPECT_LT (r.strip.highKey - r.strip.lowKey + 1, 120) << "a reversed wheel turns the sign";
    r.strip.mouseWheelMove (r.at (300), testing_support::wheel (0.00001f));
}

TEST (KeymapStrip, FitFramesTheZones)
{
    // The padding is 0.6 of the zones' span but at least 4 keys, and the result is held to 0..119.
    // A single key 60 gives 56..64, and 118..119 gives 114..119.
    const struct { std::vector<core::KeyRegion> regions; int low, high; } cases[] = {
        { { region (0, 60, 60) }, 56, 64 },
        { {}, 48, 84 },
        { { region (0, 40, 50), region (1, 45, 60) }, 27, 73 },   // pad round (21 x 0.6) = 13
        { { region (0, 0, 119) }, 0, 119 },
        { { region (0, 118, 119) }, 114, 119 },
    };
    for (const auto& c : cases)
    {
        Rig r (c.regions);
        r.strip.fitKeyRangeToZones();
        EXPECT_EQ (r.strip.lowKey, c.low);
        EXPECT_EQ (r.strip.highKey, c.high);
    }

    // Index 5 is past the one instrument in the song, which must act like an instrument without
    // zones.
    Rig none;
    liveInside (none.processor).activeInstrument = 5;
    none.strip.fitKeyRangeToZones();
    EXPECT_EQ (none.strip.lowKey, 48);
    EXPECT_EQ (none.strip.highKey, 84);
    EXPECT_EQ (none.strip.zoneAtKey (45), -1) << "no instrument, no zones";
}

TEST (KeymapStrip, FileDragsWantAnAudioExtensionInAnyCase)
{
    Rig r;
    EXPECT_TRUE (r.strip.isInterestedInFileDrag ({ "/tmp/notes.txt", "/tmp/KICK.WAV" }));
    EXPECT_TRUE (r.strip.isInterestedInFileDrag ({ "/tmp/loop.Aiff" }));
    EXPECT_TRUE (r.strip.isInterestedInFileDrag ({ "/tmp/voice.mp3" }));
    EXPECT_FALSE (r.strip.isInterestedInFileDrag ({ "/tmp/notes.txt" }));
    // The extension counts on the last part of the path, not on a folder's name.
    EXPECT_FALSE (r.strip.isInterestedInFileDrag ({ "/tmp/take.wav/readme" }));
    EXPECT_FALSE (r.strip.isInterestedInFileDrag ({}));

    juce::StringArray got;
    r.strip.onFilesDropped = [&] (const juce::StringArray& paths) { got = paths; };
    r.strip.fileDragEnter ({ "/tmp/a.wav" }, 10, 10);
    EXPECT_TRUE (r.strip.isFileDragOver());
    r.strip.filesDropped ({ "/tmp/a.wav", "/tmp/b.txt" }, 10, 10);
    EXPECT_FALSE (r.strip.isFileDragOver());
    EXPECT_EQ (got, juce::StringArray ({ "/tmp/a.wav", "/tmp/b.txt" })) << "all paths, unfiltered";
}

TEST (KeymapStrip, SampleRowDropsOnAKey)
{
    Rig r;
    const int key40 = Rig::xOfKey (40);
    EXPECT_TRUE (r.strip.isInterestedInDragSource (payload ("quorkeysample:3", key40)));
    // The Rig has samples 0 to 2, yet 3 is reported: the strip passes the number on, so whoever
    // handles the drop must check it against the instrument.
    r.strip.itemDragMove (payload ("quorkeysample:3", key40));
    EXPECT_EQ (r.strip.getDropKey(), 40);
    r.strip.itemDropped (payload ("quorkeysample:3", key40));
    EXPECT_EQ (r.strip.getDropKey(), -1);
    ASSERT_EQ (r.dropped.size(), 1u);
    EXPECT_EQ (r.dropped[0], std::make_pair (3, 40));

    r.strip.itemDropped (payload ("quorkeysample:12abc", key40));
    EXPECT_EQ (r.dropped.back(), std::make_pair (12, 40)) << "leading digits";
    const auto withDigits = r.dropped.size();
    r.strip.itemDropped (payload ("quorkeysample:", key40));
    r.strip.itemDropped (payload ("quorkeysample:abc", key40));
    EXPECT_EQ (r.dropped.size(), withDigits) << "a payload without digits names no sample";

    const auto before = r.dropped.size();
    EXPECT_FALSE (r.strip.isInterestedInDragSource (payload ("quorinst:3", key40)));
    r.strip.itemDragMove (payload ("quorinst:3", key40));
    r.strip.itemDropped (payload ("quorinst:3", key40));
    EXPECT_EQ (r.strip.getDropKey(), -1) << "the highlight goes even for a foreign payload";
    // This number does not fit in a 32-bit int and must be refused, not wrapped into some other
    // sample's index.
    r.strip.itemDropped (payload ("quorkeysample:99999999999", key40));
    EXPECT_EQ (r.dropped.size(), before) << "nothing else was dropped";

    r.strip.setSize (2, 90);
    r.strip.itemDropped (payload ("quorkeysample:3", 1));
    EXPECT_EQ (r.dropped.size(), before) << "no key under the drop";
}

TEST (KeymapStrip, RightClickOpensTheZoneMenuAndDoubleClickTheSample)
{
    Rig r;
    std::vector<int> menus;
    r.strip.onZoneMenu = [&] (int z, juce::Point<int>) { menus.push_back (z); };
    // Key 55 belongs to zone 1 alone, as zone 0 ends at 50. Press and release together must report
    // the click once.
    r.strip.mouseDown (r.at (Rig::xOfKey (55), 30, rightButton));
    r.strip.mouseUp (r.at (Rig::xOfKey (55), 30, rightButton));
    EXPECT_EQ (menus, std::vector<int> { 1 });
    EXPECT_EQ (r.strip.getSelectedZone(), 1);
    EXPECT_EQ (r.clicked, std::vector<int> { 1 });

    r.strip.mouseDown (r.at (Rig::xOfKey (80), 30, rightButton));
    EXPECT_EQ (menus.size(), 1u) << "no zone, no menu";

    r.strip.mouseDoubleClick (r.at (Rig::xOfKey (105), 30, leftButton, false, -1, 2));
    EXPECT_EQ (r.doubleClicked, std::vector<int> { 2 });
    EXPECT_EQ (r.strip.getSelectedZone(), 2);
}

TEST (KeymapStrip, KeysGlowWhileVoicesPlayThemAndGoOut)
{
    Rig r;
    int changes = 0;
    r.strip.onActivityChanged = [&] { ++changes; };
    liveInside (r.processor).playheads[0].note = 47;
    liveInside (r.processor).playheads[1].note = 200;   // no note
    liveInside (r.processor).playheadCount = 2;
    r.strip.updateKeyActivity();
    // A range returns its strongest key: 45..60 includes key 47 and 48..60 does not. A reversed
    // range gives 0.
    EXPECT_EQ (r.strip.keyActivity[47], 1.0f);
    EXPECT_EQ (r.strip.getActivityInRange (45, 60), 1.0f);
    EXPECT_EQ (r.strip.getActivityInRange (48, 60), 0.0f);
    EXPECT_EQ (r.strip.getActivityInRange (200, 100), 0.0f);
    EXPECT_EQ (changes, 1);

    r.strip.updateKeyActivity();
    EXPECT_EQ (changes, 1) << "nothing changed, nothing reported";

    liveInside (r.processor).playheadCount = 0;
    r.strip.updateKeyActivity();
    // Each update without a voice multiplies the glow by 0.78. After 41 updates that alone would
    // leave about 0.00004, so the strip must cut small values to zero, or it would go on reporting
    // changes.
    EXPECT_FLOAT_EQ (r.strip.keyActivity[47], 0.78f);
    for (int i = 0; i < 40; ++i)
        r.strip.updateKeyActivity();
    EXPECT_EQ (r.strip.keyActivity[47], 0.0f) << "the glow goes all the way out";
    const int settled = changes;
    r.strip.updateKeyActivity();
    EXPECT_EQ (changes, settled) << "an idle strip stops reporting";

    // Playhead 0 still holds note 47, so this lights the key fully again. Going dark in the next
    // update then cannot come from the gradual fade.
    liveInside (r.processor).playheadCount = 1;
    r.strip.updateKeyActivity();
    inside (r.processor).song.instruments.clear();
    r.strip.updateKeyActivity();
    EXPECT_EQ (r.strip.keyActivity[47], 0.0f) << "without an instrument every key goes dark at once";
}

TEST (KeymapStrip, SelectedZoneIsPaintedInItsSampleColour)
{
    Rig r;
    inside (r.processor).song.instruments[0].samples[2].name = "K";
    inside (r.processor).song.instruments[0].samples[1].colourSeed = 9;
    r.strip.setSelectedZone (2);
    const auto image = testing_support::paintToImage (r.strip);
    EXPECT_EQ (image.getPixelAt (Rig::xOfKey (105), 8), zoneColour (2)) << "no seed yet: its index";
    // Key 58 is in zone 1 alone. Its fill is blended with what lies behind, so the exact colour
    // differs while the hue stays near that of seed 9.
    const auto other = image.getPixelAt (Rig::xOfKey (58), 8);
    EXPECT_NE (other, zoneColour (9)) << "an unselected zone is see-through";
    EXPECT_NEAR (other.getHue(), zoneColour (9).getHue(), 0.05f);
}
} // namespace keymap_strip_test
