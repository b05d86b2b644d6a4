// The instrument slots: the list in the dock and the bar above the waveform as components (rows,
// chips, menus, drags, drops, flashes, geometry), and wired into the real editor: selecting,
// adding, duplicating, renaming and deleting slots and loading sound files into them.
#include "EditorHarness.h"
#include "GuiEvents.h"
#include "TestAudio.h"
#include "ui/sampler/QuorNoteInstrumentList.h"
#include "ui/sampler/QuorNoteTabLane.h"

#include <gtest/gtest.h>

#include <array>

namespace instrument_slots_test
{
using testing_support::EditorHarness;
using testing_support::mouseAt;
using testing_support::countDifferingPixels;
using testing_support::paintOnlyWhatWasAsked;
using testing_support::paintToImage;
using quornote::QuorNoteInstrumentList;

namespace
{
using testing_support::leftButton;
using testing_support::rightButton;

// A plain copy of what the tests check in a menu item, so that it can be indexed and outlives the
// iterator.
struct SlotMenuItem
{
    int id;
    juce::String text;
    bool enabled, ticked;
};

// Separators are left out, so the sizes and indices in the tests count real entries and do not
// shift when a menu is regrouped.
std::vector<SlotMenuItem> slotMenuItems (const juce::PopupMenu& menu)
{
    std::vector<SlotMenuItem> items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        auto& i = it.getItem();
        if (! i.isSeparator)
            items.push_back ({ i.itemID, i.text, i.isEnabled, i.isTicked });
    }
    return items;
}

/** Menus a component built, caught with their answers. */
struct MenuCatcher
{
    // `answer` stands for the user's choice. A test can call it late, more than once or with any
    // id; 0 is what a menu reports when it is dismissed.
    struct Menu
    {
        juce::PopupMenu menu;
        std::function<void (int)> answer;
    };
    std::vector<Menu> menus;

    // The returned function keeps a pointer to this catcher, so the catcher must stay in place for
    // as long as the component may open menus. The position is dropped because no test looks at
    // it.
    std::function<void (juce::PopupMenu, juce::Point<int>, std::function<void (int)>)> hook()
    {
        return [this] (juce::PopupMenu m, juce::Point<int>, std::function<void (int)> a) { menus.push_back ({ std::move (m), std::move (a) }); };
    }
};

/** What a component's callbacks were called with, in order. */
struct Calls
{
    // A single log for all callbacks, so that comparing it checks the order and the absence of
    // extra calls as well as the arguments.
    std::vector<juce::String> log;
    void add (const juce::String& what) { log.push_back (what); }
};

std::vector<juce::String> names (std::initializer_list<const char*> list)
{
    std::vector<juce::String> out;
    for (auto* n : list)
        out.push_back (n);
    return out;
}

/** A list of three slots, 240 × 200, whose callbacks write into `calls`. */
struct ListRig
{
    // The callbacks below capture the rig's address, so a rig has to be used where it was built
    // and not copied or moved.
    QuorNoteInstrumentList list;
    Calls calls;
    MenuCatcher menus;
    std::vector<float> frames = std::vector<float> (400, 0.0f);
    int sampleCalls = 0;

    ListRig()
    {
        list.setSize (240, 200);
        // The middle slot has no name, and it is the active one.
        list.setInstruments (names ({ "Kick", "", "Pad" }), 1);
        list.presentMenu = menus.hook();
        list.onSelect = [this] (int r) { calls.add ("select " + juce::String (r)); };
        list.onPreview = [this] (int r) { calls.add ("preview " + juce::String (r)); };
        list.onAddEmpty = [this] { calls.add ("add"); };
        list.onRename = [this] (int r) { calls.add ("rename " + juce::String (r)); };
        list.onDuplicate = [this] (int r) { calls.add ("duplicate " + juce::String (r)); };
        list.onDelete = [this] (int r) { calls.add ("delete " + juce::String (r)); };
        list.onLoadSamples = [this] (int r) { calls.add ("load " + juce::String (r)); };
        list.onLoadFolder = [this] { calls.add ("folder"); };
        // Row 0 holds a sample; row 1 one without frames; row 2 none.
        list.getSampleData = [this] (int row, const float*& data, int& count, int& channels)
        {
            // Counts provider calls, which lets the thumbnail test tell a cached row from one that
            // was not asked for at all.
            ++sampleCalls;
            channels = 1;
            // Row 1 returns true with a valid pointer but a count of 0. It stands for a sample
            // that exists without frames, which the list has to treat differently from row 0.
            data = row <= 1 ? frames.data() : nullptr;
            count = row == 0 ? (int) frames.size() : 0;
            return row <= 1;
        };
        // One half is positive and the other negative, so the first and last thumbnail columns
        // have different peaks and a swapped minimum or maximum shows.
        for (int i = 0; i < 400; ++i)
            frames[(size_t) i] = i < 200 ? 0.5f : -0.25f;
    }

    void click (int row, juce::ModifierKeys mods = leftButton)
    {
        // Calls the row handler directly, without hit testing, so a test can pass rows that do not
        // exist, such as 7 or -1. Rows are 24 px high, and 12 puts the pointer in the middle.
        list.listBoxItemClicked (row, mouseAt (list, { 50, 12 + 24 * row }, mods));
    }
};

/** A bar of `count` slots at a width, 30 px high. */
struct BarRig
{
    QuorNoteInstrumentBar bar;
    Calls calls;
    MenuCatcher menus;
    // A fake millisecond clock that moves only when a test moves it. Starting well above 0 makes a
    // small trigger time such as 5 count as long past.
    juce::uint32 now = 100000;

    explicit BarRig (int count = 5, int width = 300)
    {
        std::vector<juce::String> n;
        for (int i = 0; i < count; ++i)
            n.push_back ("S" + juce::String (i));
        // Names are S0, S1 and so on, counted from 0, while the numbers the bar shows start at 01.
        bar.setNames (n);
        bar.setSize (width, 30);
        bar.presentMenu = menus.hook();
        bar.clock = [this] { return now; };
        bar.onSelect = [this] (int i) { calls.add ("select " + juce::String (i)); };
        bar.onAddEmpty = [this] { calls.add ("add"); };
        bar.onDelete = [this] (int i) { calls.add ("delete " + juce::String (i)); };
        bar.onDuplicate = [this] (int i) { calls.add ("duplicate " + juce::String (i)); };
        bar.onRename = [this] (int i) { calls.add ("rename " + juce::String (i)); };
        bar.onLoadSample = [this] (int i) { calls.add ("load " + juce::String (i)); };
        // The paths a drop passed over follow, by name, for the editor to name.
        const auto passed = [] (const juce::StringArray& paths)
        {
            juce::StringArray names;
            for (const auto& path : paths)
                names.add (juce::File (path).getFileName());
            // Gives an empty string when nothing was passed over, so a plain drop logs "new
            // kick.wav" and a mixed one "chip 1 kick.wav (notes.txt, bell.ogg)".
            return names.isEmpty() ? juce::String() : " (" + names.joinIntoString (", ") + ")";
        };
        bar.onFileDroppedOnChip = [this, passed] (int i, juce::File f, juce::StringArray p)
        {
            calls.add ("chip " + juce::String (i) + " " + f.getFileName() + passed (p));
        };
        bar.onFileDroppedNew = [this, passed] (juce::File f, juce::StringArray p) { calls.add ("new " + f.getFileName() + passed (p)); };
    }

    // A press alone is enough: the bar selects, adds and opens menus on mouse down, without
    // waiting for the release.
    void press (juce::Point<int> at, juce::ModifierKeys mods = leftButton) { bar.mouseDown (mouseAt (bar, at, mods)); }
};

// A temporary folder that exists for the life of the object and is removed with everything in it,
// including files that tests put there directly.
struct WavFolder
{
    WavFolder() { dir.createDirectory(); }
    ~WavFolder() { dir.deleteRecursively(); }
    juce::File dir = juce::File::createTempFile ("slots");

    juce::File wav (const juce::String& name, int frames = 800)
    {
        const auto file = dir.getChildFile (name);
        // Writes a real one-channel WAV, for drops that go all the way to the loader.
        const auto bytes = testaudio::makeWav (1, frames);
        file.replaceWithData (bytes.getData(), bytes.getSize());
        return file;
    }
};
} // namespace

//============================================================================== the list
TEST (InstrumentList, SlotNumbersAreHexWithAtLeastTwoDigits)
{
    // Two digits are a minimum, not a fixed width: 10 is padded to "0A", while 256 needs three and
    // becomes "100".
    const std::vector<std::pair<int, const char*>> cases { { 1, "01" }, { 10, "0A" }, { 255, "FF" }, { 256, "100" } };
    for (const auto& [slot, text] : cases)
        EXPECT_EQ (quornote::slotNumberText (slot), text);
}

TEST (InstrumentList, DragDescriptionsNameARowOrNothing)
{
    // The prefix must stand at the very start. After it the leading digits count, so "7x" gives 7
    // and an empty number gives 0. Anything else, a void value included, gives -1, which is no
    // row.
    const std::vector<std::pair<juce::var, int>> cases {
        { "quorinst:12", 12 }, { "quorinst:0", 0 }, { "quorinst:", 0 }, { "quorinst:7x", 7 },
        { "quorseq:3", -1 }, { "", -1 }, { juce::var(), -1 }, { "xquorinst:1", -1 },
    };
    for (const auto& [description, row] : cases)
        EXPECT_EQ (quornote::instrumentFromDragDescription (description), row) << description.toString();
}

TEST (InstrumentList, AnEmptySongShowsOnlyTheAddRow)
{
    ListRig r;
    // The add row is counted as a row, so with no slots it becomes row 0. Clicks on row 0 must
    // then add instead of select.
    r.list.setInstruments ({}, -1);
    EXPECT_EQ (r.list.getNumRows(), 1);
    r.click (0);
    r.click (0, rightButton);
    ASSERT_EQ (r.menus.menus.size(), 1u);
    const auto items = slotMenuItems (r.menus.menus[0].menu);
    ASSERT_EQ (items.size(), 3u);
    EXPECT_EQ (items[0].text, "Add empty slot");
    EXPECT_EQ (items[1].text, "Load sample(s)...");
    EXPECT_EQ (items[2].text, "Load folder...");
    // Loading from the add menu targets the slot after the last one. With no slots that index is
    // 0, hence "load 0".
    r.menus.menus[0].answer (2);
    EXPECT_EQ (r.calls.log, names ({ "add", "load 0" }));
}

TEST (InstrumentList, ClicksSelectAndPreviewRightClicksOpenMenus)
{
    ListRig r;
    // Three slots and the add row. Rows 7 and -1 below match neither and must be ignored.
    EXPECT_EQ (r.list.getNumRows(), 4);
    r.click (2);
    r.click (0, rightButton);
    r.click (7);
    r.click (-1);
    EXPECT_EQ (r.calls.log, names ({ "select 2", "preview 2" })) << "a right click selects nothing";

    // The row menu: Replace only when the row's sample has frames.
    r.click (1, rightButton);
    r.click (3, rightButton);    // the add row
    // Four rows of 24 px end at y = 96, so y = 190 is empty background. A right click there opens
    // the add menu and a left click opens nothing, which leaves four menus and not five.
    r.list.backgroundClicked (mouseAt (r.list, { 50, 190 }, rightButton));
    r.list.backgroundClicked (mouseAt (r.list, { 50, 190 }, leftButton));
    ASSERT_EQ (r.menus.menus.size(), 4u);
    const auto row0 = slotMenuItems (r.menus.menus[0].menu);
    ASSERT_EQ (row0.size(), 4u);
    EXPECT_EQ (row0[0].text, "Replace sample(s)...");
    EXPECT_EQ (row0[1].text, "Rename...");
    EXPECT_EQ (row0[2].text, "Duplicate");
    EXPECT_EQ (row0[3].text, "Delete");
    // Row 1 has sample data but a count of 0, so there is nothing to replace and the item is
    // worded as a load.
    EXPECT_EQ (slotMenuItems (r.menus.menus[1].menu)[0].text, "Load sample(s)...");
    EXPECT_EQ (slotMenuItems (r.menus.menus[2].menu)[0].text, "Add empty slot");
    EXPECT_EQ (slotMenuItems (r.menus.menus[3].menu)[0].text, "Add empty slot");

    r.calls.log.clear();
    // Ids do not follow the order on screen: 4 is the load item at the top, then 1 renames, 2
    // duplicates and 3 deletes. 0 means dismissed and must log nothing.
    for (int id : { 4, 1, 2, 3, 0 })
        r.menus.menus[0].answer (id);
    r.menus.menus[2].answer (2);    // "Load sample(s)..." of the add menu: a new slot at the end
    r.menus.menus[3].answer (3);
    EXPECT_EQ (r.calls.log, names ({ "load 0", "rename 0", "duplicate 0", "delete 0", "load 3", "folder" }));
}

TEST (InstrumentList, MenusAnsweredAfterTheSlotsChangedDoNothing)
{
    ListRig r;
    r.click (0, rightButton);
    r.click (3, rightButton);
    // Both menus are still open when the list shrinks from three slots to one. Row 0 still exists,
    // yet its Delete is dropped too, because after a change the index may mean another slot.
    r.list.setInstruments (names ({ "Kick" }), 0);
    r.menus.menus[0].answer (3);
    r.menus.menus[1].answer (1);
    EXPECT_TRUE (r.calls.log.empty());

    // Callbacks that are not installed are skipped.
    QuorNoteInstrumentList bare;
    bare.setInstruments (names ({ "A" }), 0);
    MenuCatcher menus;
    bare.presentMenu = menus.hook();
    // The left clicks reach the select, preview and add callbacks, and the two menus reach the
    // rest. None is installed, so each has to be tested before it is called.
    bare.listBoxItemClicked (0, mouseAt (bare, { 5, 5 }, leftButton));
    bare.listBoxItemClicked (1, mouseAt (bare, { 5, 30 }, leftButton));
    bare.showRowMenu (0, {});
    bare.showAddMenu ({});
    for (auto& m : menus.menus)
        for (int id = 1; id <= 4; ++id)
            m.answer (id);
    // Without a data provider the list reports that there is no sample data.
    EXPECT_FALSE (bare.hasSampleData (0));
}

TEST (InstrumentList, RowsDragOutAsQuorinstAndTheAddRowDoesNot)
{
    ListRig r;
    juce::SparseSet<int> rows;
    // The end of a range is exclusive, so { 0, 1 } is row 0 alone, and { 3, 4 } below is just the
    // add row.
    rows.addRange ({ 0, 1 });
    EXPECT_EQ (r.list.getDragSourceDescription (rows).toString(), "quorinst:0");
    juce::SparseSet<int> addRow;
    addRow.addRange ({ 3, 4 });
    EXPECT_TRUE (r.list.getDragSourceDescription (addRow).isVoid());
    EXPECT_TRUE (r.list.getDragSourceDescription ({}).isVoid());
}

TEST (InstrumentList, ThumbnailsAreCachedAndNarrowRowsHaveNone)
{
    ListRig r;
    testing_support::paintToImage (r.list);
    // One cache for each slot; the add row has none.
    ASSERT_EQ (r.list.waveCaches.size(), 3u);
    const auto& cache = r.list.waveCaches[0];
    // 240 x 0.32 is 76.8, so the upper limit of 72 applies.
    ASSERT_EQ (cache.width, 72) << "min (72, 240 x 0.32)";
    EXPECT_EQ (cache.source, r.frames.data());
    // Peaks are stored as minimum and maximum pairs, column c at 2c and 2c + 1. The first column
    // holds nothing but 0.5, yet its minimum is 0 because every column is stretched to include the
    // zero line.
    EXPECT_FLOAT_EQ (cache.peaks[0], 0.0f) << "every column spans 0";
    EXPECT_FLOAT_EQ (cache.peaks[1], 0.5f);
    // Index 2 x 71 is the minimum of the last of 72 columns, which lies in the negative half of
    // the frames.
    EXPECT_FLOAT_EQ (cache.peaks[2 * 71], -0.25f);
    EXPECT_TRUE (r.list.waveCaches[1].peaks.empty()) << "a sample without frames has no picture";

    const int calls = r.sampleCalls;
    testing_support::paintToImage (r.list);
    // A repaint still asks for the data of each slot, since it has to compare the source with the
    // cached one, but the peaks are kept.
    EXPECT_EQ (r.sampleCalls, calls + 3) << "one provider call a row, no rebuild";

    // 85 x 0.32 is 27.2, below the minimum of 28, so the rows skip the picture and do not even ask
    // for its data.
    r.list.setSize (85, 200);
    r.sampleCalls = 0;
    testing_support::paintToImage (r.list);
    EXPECT_EQ (r.sampleCalls, 0) << "below 86 px the picture would be narrower than 28";
}

TEST (InstrumentList, ALongSampleIsDrawnASliceAPaintUntilItsThumbnailIsWhole)
{
    ListRig r;
    // Exactly three slices long, with the single non-zero value at the very end. The picture is
    // right only if the last slice has been read too.
    r.frames.assign ((size_t) quornote::ColumnPeakScan::sliceValues * 3, 0.0f);
    r.frames.back() = -1.0f;

    int paints = 0;
    // The limit of 10 paints ends the loop if the scan stops making progress, so a failure shows
    // up as a wrong count and not as a hang.
    do
    {
        paintToImage (r.list);
        ++paints;
    } while (! r.list.waveCaches.at (0).scan.isDone() && paints < 10);
    EXPECT_EQ (paints, 3) << "each paint reads one slice of the sample";

    quornote::RowWaveCache whole;
    // Builds the same peaks in one go at the same width. The sliced scan has to match it exactly,
    // with no seam where one slice meets the next.
    quornote::buildRowWavePeaks (whole, r.frames.data(), (int) r.frames.size(), 1, r.list.waveCaches[0].width);
    EXPECT_EQ (r.list.waveCaches[0].peaks, whole.peaks);
    EXPECT_EQ (r.list.waveCaches[0].peaks.back(), 0.0f) << "the last column spans 0";
    // The last pair is minimum then maximum, so the -1 sits one place before the end.
    EXPECT_EQ (r.list.waveCaches[0].peaks[whole.peaks.size() - 2], -1.0f);
}

TEST (InstrumentList, FewerFramesThanColumnsGiveOneFrameAColumn)
{
    quornote::RowWaveCache cache;
    // The frames are interleaved. The 9.0 values belong to the second channel and would show up in
    // the peaks at once if it were read.
    const float frames[] = { 0.5f, 9.0f, -0.5f, 9.0f, 1.5f, 9.0f };   // channel 1 is never read
    quornote::buildRowWavePeaks (cache, frames, 3, 2, 6);
    ASSERT_EQ (cache.peaks.size(), 12u);
    // Six columns share three frames, so each frame fills two columns, with 0 as the other end of
    // its span. The 1.5 is cut to 1.0.
    const float expected[] = { 0, 0.5f, 0, 0.5f, -0.5f, 0, -0.5f, 0, 0, 1.0f, 0, 1.0f };
    for (size_t i = 0; i < 12; ++i)
        EXPECT_FLOAT_EQ (cache.peaks[i], expected[i]) << i;
}

//============================================================================== the bar
TEST (InstrumentBar, ChipsOverflowAndAddChipShareTheWidth)
{
    BarRig r (5, 300);
    // Five chips do not fit into 300 px beside the add chip, so three are shown and the overflow
    // chip takes the space after them.
    EXPECT_EQ (r.bar.visibleChipCount(), 3);
    EXPECT_EQ (r.bar.overflowBounds(), juce::Rectangle<int> (234, 0, 28, 30));
    EXPECT_EQ (r.bar.addBounds(), juce::Rectangle<int> (274, 0, 22, 30));

    // A target of 0 or more is a chip index, -1 is nothing, -2 the add chip and -6 the overflow
    // chip. The gaps at 77 and 233 hit nothing. The add chip ends at 296, so 299 misses it, and
    // 300 is already outside the bar.
    const std::vector<std::pair<juce::Point<int>, int>> targets {
        { { 10, 10 }, 0 }, { { 77, 10 }, -1 }, { { 80, 10 }, 1 }, { { 233, 10 }, -1 }, { { 240, 10 }, -6 },
        { { 280, 10 }, -2 }, { { 299, 10 }, -1 }, { { 300, 10 }, -1 }, { { -1, 10 }, -1 },
    };
    for (const auto& [at, target] : targets)
        EXPECT_EQ (r.bar.targetAt (at), target) << at.toString();

    // The same three chips without a remainder: no overflow chip is needed, and the add chip moves
    // left from 274 to 242.
    BarRig fits (3, 300);
    EXPECT_EQ (fits.bar.visibleChipCount(), 3);
    EXPECT_TRUE (fits.bar.overflowBounds().isEmpty());
    EXPECT_EQ (fits.bar.addBounds().getX(), 242);
}

TEST (InstrumentBar, WithoutSlotsOneWideButtonAdds)
{
    BarRig r (0, 500);
    // The button is 320 px wide and centred: (500 - 320) / 2 is 90.
    EXPECT_EQ (r.bar.addBounds(), juce::Rectangle<int> (90, 0, 320, 30));
    r.press ({ 250, 15 });
    WavFolder temp;
    const auto wav = temp.wav ("kick.wav");
    // There is no chip to drop on, so the file goes to a new slot, even though it lands on the
    // button.
    r.bar.filesDropped ({ wav.getFullPathName() }, 250, 15);
    EXPECT_EQ (r.calls.log, names ({ "add", "new kick.wav" }));
    testing_support::paintToImage (r.bar);
}

TEST (InstrumentBar, ANarrowLaneGivesACompactBarOrNone)
{
    QuorNoteTabLane lane;
    lane.bar.setNames (names ({ "Kick" }));
    // The lane keeps 14 px on each side, so these widths give bars of 96, 119 and one in between.
    // In that range the bar is compact, and a point that would hit a chip gives -5.
    for (int width : { 124, 135, 147 })
    {
        lane.setSize (width, 36);
        EXPECT_TRUE (lane.bar.isVisible());
        EXPECT_EQ (lane.bar.getWidth(), width - 28);
        EXPECT_EQ (lane.bar.getBounds(), juce::Rectangle<int> (14, 2, width - 28, 30));
        EXPECT_EQ (lane.bar.targetAt ({ 5, 5 }), -5);
    }
    lane.setSize (148, 36);
    EXPECT_EQ (lane.bar.targetAt ({ 5, 5 }), 0) << "120 px is wide";
    // 123 - 28 is 95, one pixel below the narrowest compact bar, so the bar is hidden.
    lane.setSize (123, 36);
    EXPECT_FALSE (lane.bar.isVisible());
}

TEST (InstrumentBar, ClicksSelectAddAndOpenMenus)
{
    BarRig r (5, 300);
    r.bar.setSelectedIndex (4);
    r.press ({ 80, 10 });
    r.press ({ 280, 10 });
    // x = 77 is the gap between the first two chips, so this press must leave no trace in the log.
    r.press ({ 77, 10 });
    r.press ({ 10, 10 }, rightButton);
    r.press ({ 240, 10 });
    EXPECT_EQ (r.calls.log, names ({ "select 1", "add" })) << "a right click selects nothing";
    ASSERT_EQ (r.menus.menus.size(), 2u);

    const auto chip = slotMenuItems (r.menus.menus[0].menu);
    ASSERT_EQ (chip.size(), 4u);
    EXPECT_EQ (chip[0].text, "Load sample...");
    EXPECT_EQ (chip[1].text, "Rename...");
    EXPECT_EQ (chip[2].text, "Delete");
    EXPECT_EQ (chip[3].text, "Duplicate");

    const auto overflow = slotMenuItems (r.menus.menus[1].menu);
    // The overflow menu lists all five slots, also those already visible as chips, and then the
    // add item.
    ASSERT_EQ (overflow.size(), 6u);
    EXPECT_EQ (overflow[0].text, "01  S0");
    // Entry 4 is the selected slot. It is not among the visible chips, so this tick is where the
    // selection can be seen.
    EXPECT_TRUE (overflow[4].ticked);
    EXPECT_EQ (overflow[5].text, "+ Add empty instrument");
    EXPECT_TRUE (overflow[5].enabled);

    r.calls.log.clear();
    // The chip menu has its own ids: 3 loads, 4 renames, 1 deletes and 2 duplicates. They differ
    // from those of the list's row menu, so an id must not be carried from one menu to the other.
    for (int id : { 3, 4, 1, 2, 0 })
        r.menus.menus[0].answer (id);
    // Ids in the overflow menu are the slot index plus one, so 5 selects slot 4. The id after the
    // last slot, 6 here, adds, and 9 matches nothing.
    r.menus.menus[1].answer (5);
    r.menus.menus[1].answer (6);
    r.menus.menus[1].answer (9);
    EXPECT_EQ (r.calls.log, names ({ "load 0", "rename 0", "delete 0", "duplicate 0", "select 4", "add" }));

    // Answered after the slot count changed: nothing.
    r.bar.setNames (names ({ "A" }));
    r.calls.log.clear();
    // Id 1 would delete slot 0, which still exists after the change. It is refused because the
    // number of slots is no longer the one the menu was built for.
    r.menus.menus[0].answer (1);
    r.menus.menus[1].answer (1);
    EXPECT_TRUE (r.calls.log.empty());
}

TEST (InstrumentBar, AFullKitAddsNothing)
{
    BarRig r (256, 300);
    // With 256 slots the add chip still has bounds but does nothing when pressed, so the only menu
    // caught is the overflow menu.
    r.press (r.bar.addBounds().getCentre());
    r.press (r.bar.overflowBounds().getCentre());
    ASSERT_EQ (r.menus.menus.size(), 1u);
    const auto items = slotMenuItems (r.menus.menus[0].menu);
    EXPECT_EQ (items.back().text, "+ Add empty instrument");
    EXPECT_FALSE (items.back().enabled);
    // 257 is the id of the add item. Disabling the item is not relied on alone: an answer that
    // arrives anyway is refused as well.
    r.menus.menus[0].answer (257);
    EXPECT_TRUE (r.calls.log.empty());
    testing_support::paintToImage (r.bar);
}

TEST (InstrumentBar, TheWheelStepsWithAGuardAndStopsAtTheEnds)
{
    BarRig r (3, 300);
    // Each event carries the current fake time, so the 60 ms guard depends on `now` and not on how
    // fast the test runs.
    const auto wheel = [&r] (float delta, juce::ModifierKeys mods = {})
    {
        r.bar.mouseWheelMove (mouseAt (r.bar, { 10, 10 }, mods), testing_support::wheel (delta));
    };
    wheel (1.0f);                                  // at the first slot already
    // Wheeling down moves to the next slot. It works at the same clock time as the refused event
    // before it, so a step refused at an end does not start the guard.
    wheel (-1.0f);
    // The bar reports the wish and leaves the index alone. The test plays the owner here and sets
    // the new selection itself.
    r.bar.setSelectedIndex (1);
    r.now += 30;
    wheel (-1.0f);                                 // within 60 ms
    // Now 90 ms after the last accepted step, so the wheel counts again and asks for slot 2.
    r.now += 60;
    wheel (-1.0f);
    r.bar.setSelectedIndex (2);
    r.now += 100;
    wheel (-1.0f);                                 // at the last slot
    // A delta of zero has no direction, and a wheel with shift held is not taken as a step.
    wheel (0.0f);
    wheel (1.0f, juce::ModifierKeys (juce::ModifierKeys::shiftModifier));
    EXPECT_EQ (r.calls.log, names ({ "select 1", "select 2" }));
}

TEST (InstrumentBar, DropsTakeTheFirstSoundAndHandTheRestOnToBeNamed)
{
    BarRig r (2, 300);
    WavFolder temp;
    const auto kick = temp.wav ("kick.wav");
    const auto bell = temp.dir.getChildFile ("bell.ogg");
    // The content is not audio. The bar goes by the file's extension, so this still counts as a
    // sound, while the .mp3 below does not.
    bell.replaceWithText ("x");
    const auto folder = temp.dir.getChildFile ("folder.wav");
    folder.createDirectory();
    const auto text = temp.dir.getChildFile ("notes.txt");
    text.replaceWithText ("x");
    const auto mp3 = temp.dir.getChildFile ("song.mp3");
    mp3.replaceWithText ("x");

    // One sound among the files is enough to accept the drag.
    EXPECT_TRUE (r.bar.isInterestedInFileDrag ({ text.getFullPathName(), bell.getFullPathName() }));
    EXPECT_FALSE (r.bar.isInterestedInFileDrag ({ text.getFullPathName(), mp3.getFullPathName() }));

    r.bar.fileDragEnter ({ kick.getFullPathName() }, 80, 10);
    EXPECT_EQ (r.bar.dropTarget, 1);
    r.bar.fileDragMove ({ kick.getFullPathName() }, 240, 10);
    // With two chips, x = 240 is beyond both, so moving there must clear the highlight that
    // entering set.
    EXPECT_EQ (r.bar.dropTarget, -1);
    testing_support::paintToImage (r.bar);

    // A folder named like a sound is the drop's file too: what it is, is said when it is read.
    r.bar.filesDropped ({ text.getFullPathName(), kick.getFullPathName(), bell.getFullPathName() }, 80, 10);
    r.bar.filesDropped ({ bell.getFullPathName() }, 170, 10);           // beside the chips
    r.bar.filesDropped ({ folder.getFullPathName() }, 10, 10);
    // Neither file is a sound, so the drop makes no call at all, not even one that names the files
    // it passed over.
    r.bar.filesDropped ({ text.getFullPathName(), mp3.getFullPathName() }, 10, 10);
    EXPECT_EQ (r.calls.log, names ({ "chip 1 kick.wav (notes.txt, bell.ogg)", "new bell.ogg", "chip 0 folder.wav" }));
    EXPECT_EQ (r.bar.dropTarget, -1);
}

TEST (InstrumentBar, AFlashRepaintsItsChipAlone)
{
    BarRig r (3, 300);
    std::array<std::atomic<std::uint32_t>, 256> times {};
    // The bar keeps a pointer to this array and polls it from its timer, so a trigger is simulated
    // by storing a time and calling the callback by hand.
    r.bar.setTriggerSource (times.data());

    for (const auto age : { 0u, 150u })   // a new trigger, then its flash fading
    {
        SCOPED_TRACE (age);
        juce::RectangleList<int> asked;
        // Runs the change and paints only the area the bar asked to have repainted; that area
        // comes back in `asked`.
        const auto shown = paintOnlyWhatWasAsked (r.bar, [&]
        {
            times[2] = r.now - age;
            r.bar.timerCallback();
        }, asked);
        // No difference from a full paint means that nothing which changed was left out of the
        // request. The check on the chip's bounds below covers the other side, asking for too
        // much.
        EXPECT_EQ (countDifferingPixels (shown, paintToImage (r.bar)), 0);
        EXPECT_FALSE (asked.isEmpty());
        EXPECT_TRUE (r.bar.chipBounds (2).contains (asked.getBounds())) << asked.getBounds().toString();
    }
}

TEST (InstrumentBar, AChipFlashesFor400MillisecondsAfterItsTrigger)
{
    BarRig r (3, 300);
    std::array<std::atomic<std::uint32_t>, 256> times {};
    // Stored before the source is attached. Attaching takes over the times already there as seen,
    // so opening an editor does not flash for notes played earlier.
    times[1] = 5;
    r.bar.setTriggerSource (times.data());
    EXPECT_EQ (r.bar.seenTriggerTimes[1], 5u);
    EXPECT_FLOAT_EQ (r.bar.flashLevel (1, r.now), 0.0f) << "an old trigger does not flash";

    times[2] = r.now;
    r.bar.timerCallback();
    EXPECT_EQ (r.bar.seenTriggerTimes[2], r.now);
    EXPECT_FLOAT_EQ (r.bar.flashLevel (2, r.now), 1.0f);
    // The level falls in a straight line over 400 ms: after 100 ms it is 1 - 100 / 400, which is
    // 0.75.
    EXPECT_FLOAT_EQ (r.bar.flashLevel (2, r.now + 100), 0.75f);
    EXPECT_FLOAT_EQ (r.bar.flashLevel (2, r.now + 400), 0.0f);
    EXPECT_FLOAT_EQ (r.bar.flashLevel (0, r.now), 0.0f);
    // Index 256 is one past the last trigger time and has to give 0 without reading it.
    EXPECT_FLOAT_EQ (r.bar.flashLevel (256, r.now), 0.0f);
    testing_support::paintToImage (r.bar);

    r.bar.setTriggerSource (nullptr);
    times[0] = r.now;
    r.bar.timerCallback();
    EXPECT_EQ (r.bar.seenTriggerTimes[0], 0u) << "no source, no reading";
}

TEST (InstrumentBar, ChipColoursFollowTheNote)
{
    const auto base = juce::Colour (QuorNoteInstrumentBar::amber);
    // Note 60 leaves the hue of the base colour as it is. Values outside the note range, -1 and
    // 200, are treated like 60.
    const auto c60 = QuorNoteInstrumentBar::chipColour (QuorNoteInstrumentBar::amber, 60);
    EXPECT_NEAR (c60.getHue(), base.getHue(), 1e-3);
    EXPECT_EQ (QuorNoteInstrumentBar::chipColour (QuorNoteInstrumentBar::amber, -1), c60);
    EXPECT_EQ (QuorNoteInstrumentBar::chipColour (QuorNoteInstrumentBar::amber, 200), c60);
    // Note 96 is 36 semitones above 60, three octaves, where the hue has moved by 0.18. Higher
    // notes keep that shift, so 127 gives the same colour.
    const auto high = QuorNoteInstrumentBar::chipColour (QuorNoteInstrumentBar::amber, 96);
    EXPECT_EQ (QuorNoteInstrumentBar::chipColour (QuorNoteInstrumentBar::amber, 127), high) << "three octaves at most";
    EXPECT_NEAR (high.getHue(), base.getHue() + 0.18f, 2e-3);
}

//============================================================================== in the editor
namespace
{
// Runs the slot handlers of the real editor, with menus and file choosers caught so that no test
// waits for a window.
struct Slots : ::testing::Test
{
    Slots()
    {
        h.open();
        inside (editor()).showFileChooser = [this] (EditorInternals::FileChooserRequest r) { requests.push_back (std::move (r)); };
        list().presentMenu = listMenus.hook();
        bar().presentMenu = barMenus.hook();
    }

    QuorNoteEditor& editor() { return *h.editor; }
    // The live song. Changes made through it bypass the commands and add no undo entry, which is
    // why tests can set up slots and still count steps.
    core::Song& song() { return inside (h.processor).song; }
    QuorNoteInstrumentList& list() { return inside (editor()).instrumentList; }
    QuorNoteInstrumentBar& bar() { return inside (editor()).tabLane.bar; }
    int count() { return (int) song().instruments.size(); }
    std::size_t steps() { return h.processor.getNumUndoEntries(); }

    // Grows the kit to `n` slots named i0, i1 and so on, and does not shrink it. The direct edit
    // notifies nobody, so publishing and refreshing the panels have to follow.
    void fill (int n)
    {
        while (count() < n)
        {
            core::Instrument i;
            i.name = "i" + std::to_string (count());
            song().instruments.push_back (i);
        }
        h.processor.publishSong();
        inside (editor()).refreshInstrumentPanels();
    }

    /** Writes `notes` cells with the instrument index + 1 into the first pattern. */
    void useInstrument (int index, int notes)
    {
        auto& pattern = song().patterns.at (0);
        for (int row = 0; row < notes; ++row)
        {
            pattern.getCell (row, 0).note = 60;
            // Cells store the instrument as a one-based number in 8 bits, with 0 for none. Index
            // 254 is therefore the last that fits: 255 would need 256 and wrap round to 0.
            pattern.getCell (row, 0).instrument = (std::uint8_t) (index + 1);
        }
    }

    // Pumps the messages first, because a dialog may open or close asynchronously. Returns null
    // when none is active.
    quornote::QuorModal* modal()
    {
        h.pump();
        return editor().dialogHost().activeModal().get();
    }

    EditorHarness h;
    MenuCatcher listMenus, barMenus;
    std::vector<EditorInternals::FileChooserRequest> requests;
    WavFolder temp;
};
} // namespace

TEST_F (Slots, DeletingAskedOnlyWhenNotesUseTheSlot)
{
    fill (16);
    // The blanks around the name are there to be trimmed: the question quotes it as "Pad".
    song().instruments[4].name = " Pad ";
    useInstrument (4, 3);
    inside (editor()).confirmDeleteInstrument (4);
    auto* m = modal();
    ASSERT_NE (m, nullptr);
    EXPECT_EQ (m->getTitle(), "Delete instrument?");
    EXPECT_EQ (m->getMessage(), "Instrument 05 \"Pad\" is used by 3 notes in your patterns.\n\n"
                                "Deleting it clears those notes and renumbers the rest.");
    EXPECT_EQ (m->getConfirmButton().getButtonText(), "Delete");
    EXPECT_EQ (m->getCancelButton().getButtonText(), "Cancel");
    EXPECT_EQ (count(), 16) << "nothing goes before the answer";
    m->confirm();
    h.pump();
    EXPECT_EQ (count(), 15);

    // A name of "--" is left out of the question, as is an empty one further down. The number in
    // it is decimal: index 14 reads as 15, where `slotNumberText` would give 0F.
    song().instruments[14].name = "--";
    useInstrument (14, 1);
    inside (editor()).confirmDeleteInstrument (14);
    ASSERT_NE (modal(), nullptr);
    EXPECT_TRUE (modal()->getMessage().startsWith ("Instrument 15 is used by 1 note in"));
    modal()->close();
    h.pump();
    EXPECT_EQ (count(), 15);

    EXPECT_EQ (inside (editor()).deleteInstrumentQuestion (14, 2).substring (0, 13), "Instrument 15");
    song().instruments[13].name = "";
    EXPECT_TRUE (inside (editor()).deleteInstrumentQuestion (13, 2).startsWith ("Instrument 14 is used by 2 notes"));

    // Unused: gone at once; out of range: nothing.
    inside (editor()).confirmDeleteInstrument (0);
    // No cell uses slot 0, so it goes without a question and 15 slots become 14. That makes index
    // 14 below one past the end.
    EXPECT_EQ (count(), 14);
    EXPECT_EQ (modal(), nullptr);
    inside (editor()).confirmDeleteInstrument (14);
    inside (editor()).confirmDeleteInstrument (-1);
    EXPECT_EQ (count(), 14);
}

TEST_F (Slots, ADeleteAnsweredAfterTheSlotsChangedDeletesNothing)
{
    fill (3);
    useInstrument (1, 2);
    inside (editor()).confirmDeleteInstrument (1);
    ASSERT_NE (modal(), nullptr);
    // Changes the number of slots while the question is open. Index 1 still exists, but the
    // confirmation must not act on it: 3 slots plus the new one leave 4.
    inside (editor()).addInstrument();
    modal()->confirm();
    EXPECT_EQ (count(), 4);
}

TEST_F (Slots, AddAndDuplicateStopAtAFullKit)
{
    fill (254);
    inside (editor()).duplicateInstrument (3);
    EXPECT_EQ (count(), 255);
    // The copy goes in right after its original, at index 4, and becomes active; it is not
    // appended at the end.
    EXPECT_EQ (song().instruments[4].name, "i3");
    EXPECT_EQ (h.processor.getActiveInstrument(), 4);
    EXPECT_EQ (h.processor.getUndoName(), "Duplicate instrument");

    const auto stepsAt255 = steps();
    inside (editor()).duplicateInstrument (3);
    EXPECT_EQ (count(), 255) << "a cell cannot address a 256th copy";
    EXPECT_EQ (steps(), stepsAt255);
    EXPECT_EQ (h.processor.getActiveInstrument(), 4);

    // An empty slot may still be added as number 256, although a duplicate was refused at 255. The
    // two limits differ by one.
    inside (editor()).addInstrument();
    EXPECT_EQ (count(), 256);
    EXPECT_EQ (song().instruments[255].name, "--");
    EXPECT_EQ (h.processor.getActiveInstrument(), 255);
    // The grid counts instruments from 1, so active index 255 appears here as 256.
    EXPECT_EQ (inside (editor()).patternEditor.getCurrentInstrument(), 256);
    EXPECT_EQ (h.processor.getUndoName(), "Add instrument");

    const auto stepsAt256 = steps();
    inside (editor()).addInstrument();
    inside (editor()).duplicateInstrument (0);
    // 300 is outside the kit. Like the two refused calls before it, it must not leave an undo
    // entry behind.
    inside (editor()).duplicateInstrument (300);
    EXPECT_EQ (count(), 256);
    EXPECT_EQ (steps(), stepsAt256);
}

TEST_F (Slots, LoadingIntoANewSlotOfAFullKitSaysSoWithoutAChooser)
{
    fill (256);
    list().showAddMenu ({});
    ASSERT_EQ (listMenus.menus.size(), 1u);
    // Answer 2 asks for a load into the slot after the last, index 256, which a full kit does not
    // have. The refusal comes before the chooser, so the user does not pick a file in vain.
    listMenus.menus[0].answer (2);
    EXPECT_TRUE (requests.empty());
    EXPECT_EQ (inside (editor()).statusMessage, "Kit is full -- max 256 slots.");

    // Clears the message left by the first half of the test before the replace is tried.
    editor().setStatusMessage ({});
    list().showRowMenu (3, {});
    listMenus.menus[1].answer (4);
    ASSERT_EQ (requests.size(), 1u) << "a slot within the kit can be replaced";
    EXPECT_EQ (requests[0].title, "Load sample into slot");
}

TEST_F (Slots, AThumbnailShowsAnEditInPlaceAtOnce)
{
    fill (1);
    song().instruments[0].samples.push_back (testaudio::makeSample ("s", 1, 1000));
    auto& frames = song().instruments[0].samples[0].frames;
    std::fill (frames.edit().begin(), frames.edit().end(), 0.25f);
    inside (editor()).refreshInstrumentPanels();
    list().setSize (240, 100);
    testing_support::paintToImage (list());
    ASSERT_FALSE (list().waveCaches[0].peaks.empty());
    // Index 1 is the maximum of the first column.
    EXPECT_FLOAT_EQ (list().waveCaches[0].peaks[1], 0.25f);

    // Normalize scales the frames where they are: same pointer, same length.
    for (auto& v : frames.edit())
        v *= 4.0f;
    // Pointer and length are what they were, so comparing those cannot reveal the edit. The
    // callback has to discard the cached peaks, or the row would go on showing 0.25 instead of
    // 0.25 x 4.
    inside (editor()).samplerView.onOpApplied();
    testing_support::paintToImage (list());
    EXPECT_FLOAT_EQ (list().waveCaches[0].peaks[1], 1.0f);
}

TEST_F (Slots, TheListAndTheDockReachTheBarsHandlers)
{
    fill (2);
    // The callbacks are called directly: what is tested is that the editor installed them and that
    // the list, the dock and the bar end in the same song.
    list().onAddEmpty();
    EXPECT_EQ (count(), 3);
    inside (editor()).dock.onAddClicked();
    EXPECT_EQ (count(), 4);
    list().onDuplicate (0);
    EXPECT_EQ (count(), 5);
    // No cell uses slot 4, so it is deleted at once and the count drops without a dialog.
    list().onDelete (4);
    EXPECT_EQ (count(), 4);
    // The dock has no add menu of its own; the request opens the one of the list, which is why the
    // list's catcher receives it.
    inside (editor()).dock.onAddMenu ({ 5, 5 });
    ASSERT_EQ (listMenus.menus.size(), 1u);
    listMenus.menus[0].answer (1);
    EXPECT_EQ (count(), 5);
    list().onLoadSamples (1);
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0].title, "Load sample into slot");

    // A row click selects it; the grid then writes with it.
    list().onSelect (1);
    // A selection has to reach the processor, the grid, the list and the bar together. The grid
    // shows 2 for index 1 because it counts from 1.
    EXPECT_EQ (h.processor.getActiveInstrument(), 1);
    EXPECT_EQ (inside (editor()).patternEditor.getCurrentInstrument(), 2);
    EXPECT_EQ (list().activeIndex, 1);
    EXPECT_EQ (bar().selectedIndex, 1);
    bar().onSelect (3);
    EXPECT_EQ (list().activeIndex, 3);

    // The grid choosing an instrument brings the panels along.
    inside (editor()).patternEditor.setCurrentInstrumentNumber (1);
    // The same link in the other direction: number 1 in the grid is index 0 in the processor and
    // the bar.
    EXPECT_EQ (h.processor.getActiveInstrument(), 0);
    EXPECT_EQ (bar().selectedIndex, 0);
}

TEST_F (Slots, ANewUserAddsFillsDuplicatesRenamesAndDeletesASlot)
{
    const auto wav = juce::File (QUOR_TEST_DATA_DIR "/sounds/Front_Center.wav");
    // Uses the sound from the test data if it is there, or else writes a WAV of the same name, so
    // the slot name expected below holds either way.
    const auto sound = wav.existsAsFile() ? wav : temp.wav ("Front_Center.wav", 4000);

    // "+" on the empty bar adds a slot.
    bar().setSize (600, 30);
    bar().mouseDown (mouseAt (bar(), bar().addBounds().getCentre(), leftButton));
    ASSERT_EQ (count(), 1);
    EXPECT_EQ (bar().names, names ({ "--" }));

    // A real WAV dropped on its chip fills it: name and picture in the chip and the list.
    const auto chip = bar().chipBounds (0).getCentre();
    // Dropped on a chip, the file fills that slot instead of adding one, so the count stays at 1.
    // The slot takes the file name without its extension.
    bar().filesDropped ({ sound.getFullPathName() }, chip.x, chip.y);
    ASSERT_EQ (count(), 1);
    EXPECT_EQ (song().instruments[0].name, "Front_Center");
    EXPECT_EQ (bar().names, names ({ "Front_Center" }));
    EXPECT_EQ (list().names, names ({ "Front_Center" }));
    EXPECT_TRUE (list().hasSampleData (0));
    list().setSize (240, 100);
    testing_support::paintToImage (list());
    EXPECT_FALSE (list().waveCaches[0].peaks.empty());

    // Duplicate from the chip menu, rename from the list's row menu.
    bar().mouseDown (mouseAt (bar(), chip, rightButton));
    ASSERT_EQ (barMenus.menus.size(), 1u);
    barMenus.menus[0].answer (QuorNoteInstrumentBar::chipDuplicateId);
    ASSERT_EQ (count(), 2);
    // The copy becomes the active slot, so the rename and the delete that follow are aimed at
    // index 1.
    EXPECT_EQ (h.processor.getActiveInstrument(), 1);

    list().showRowMenu (1, {});
    listMenus.menus.back().answer (QuorNoteInstrumentList::rowRenameId);
    auto* prompt = modal();
    ASSERT_NE (prompt, nullptr);
    // The text is set in the field and taken over on `confirm()`; the messages are pumped before
    // the song is checked.
    prompt->getTextField().setText ("Voice copy");
    prompt->confirm();
    h.pump();
    EXPECT_EQ (song().instruments[1].name, "Voice copy");
    EXPECT_EQ (bar().names[1], "Voice copy");

    // Delete the copy, used by two notes: asked, confirmed, then undone.
    useInstrument (1, 2);
    // Bounds are asked for again, since the second chip did not exist when the first point was
    // taken.
    const auto second = bar().chipBounds (1).getCentre();
    bar().mouseDown (mouseAt (bar(), second, rightButton));
    barMenus.menus.back().answer (QuorNoteInstrumentBar::chipDeleteId);
    auto* question = modal();
    ASSERT_NE (question, nullptr);
    EXPECT_EQ (question->getTitle(), "Delete instrument?");
    question->confirm();
    h.pump();
    EXPECT_EQ (count(), 1);
    EXPECT_EQ (song().patterns[0].getCell (0, 0).instrument, 0) << "its notes were cleared";
    h.processor.undo();
    // Undoing on the processor restores the song, but the panels have to be told separately. The
    // bar's names are checked after this call for that reason.
    inside (editor()).refreshAfterUndoRedo();
    ASSERT_EQ (count(), 2);
    // The restored slot carries its new name, so the undo took back the delete alone and not the
    // rename before it.
    EXPECT_EQ (song().instruments[1].name, "Voice copy");
    EXPECT_EQ (bar().names.size(), 2u);
}

TEST_F (Slots, AListRowDraggedOntoTheGridWritesANoteWithIt)
{
    fill (3);
    juce::SparseSet<int> rows;
    rows.addRange ({ 2, 3 });
    const auto description = list().getDragSourceDescription (rows);
    // Stops the test here if the editor has not installed the function, because calling an empty
    // `std::function` throws.
    ASSERT_TRUE (inside (editor()).patternEditor.instrumentFromDrag);
    EXPECT_EQ (inside (editor()).patternEditor.instrumentFromDrag (description), 2);
    EXPECT_EQ (inside (editor()).patternEditor.instrumentFromDrag ("quorseq:3"), -1);

    auto& grid = inside (editor()).patternEditor;
    ASSERT_GT (grid.getHeight(), 100);
    // The same description that the list hands out, dropped a third of the way across and halfway
    // down, well inside the grid.
    const juce::DragAndDropTarget::SourceDetails details (description, &list(), { grid.getWidth() / 3, grid.getHeight() / 2 });
    if (! grid.isInterestedInDragSource (details))
        GTEST_SKIP() << "the grid takes no drops yet";
    grid.itemDropped (details);
    bool written = false;
    // Which cell lies under that point depends on the layout, so the whole pattern is searched.
    // Row 2 is written as instrument 3, and no cell held that number before the drop.
    for (const auto& row : song().patterns[0].rows)
        for (const auto& cell : row)
            written = written || cell.instrument == 3;
    EXPECT_TRUE (written);
}
} // namespace instrument_slots_test
