// The rhythm library on its own: its entries and tabs, what it selects on opening, the search,
// the keys, the scrolled rows, the layout of the card, the mouse and the mini ring.
#include "GuiEvents.h"
#include "ui/look/ColourTheme.h"
#include "ui/rhythm/RhythmLibraryPicker.h"
#include "ui/rhythm/RhythmTables.h"

#include <gtest/gtest.h>

namespace rhythm_library_picker_test
{
using namespace quornote;
using testing_support::mouseAt;

namespace
{
// One choice reported by the picker. Grooves and shapes lie in separate tables, so tableIndex
// means nothing without isGroove.
struct Pick
{
    bool isGroove;
    int tableIndex;
};

struct Library
{
    // Opens a picker at a given state, tab name and size, and records its picks and closings. The
    // default size leaves room around the 540 by 386 card, which the test for clicks outside the
    // card relies on.
    explicit Library (const RhythmState& state = {}, juce::String group = "Rhythms (shape)", int width = 920, int height = 667)
        : picker (juce::Colours::skyblue, FontSet {}, state, std::move (group),
                  [this] (bool groove, int index) { picks.push_back ({ groove, index }); })
    {
        picker.onClose = [this] { ++closes; };
        picker.setSize (width, height);
    }

    // Gives an empty string when the selected row has no entry, as in an empty list.
    juce::String selectedName() const
    {
        const auto* e = picker.entryOfRow (picker.getSelectedRow());
        return e != nullptr ? e->name : juce::String();
    }

    juce::String selectedGroupName() const { return picker.getGroups()[picker.getSelectedGroup()]; }

    // getVisible() holds indices into getEntries(), not entries, so each one is looked up to get
    // the names in the order shown.
    juce::StringArray visibleNames() const
    {
        juce::StringArray names;
        for (int index : picker.getVisible())
            names.add (picker.getEntries()[(size_t) index].name);
        return names;
    }

    // Sends a key code without a text character, which suits arrows, Return and Escape. Letters
    // for the search go through type().
    bool press (int code) { return picker.keyPressed (juce::KeyPress (code)); }

    // Each character is sent as a key of its own with its text character set, since the search
    // filter is built from that.
    void type (const juce::String& text)
    {
        for (auto ch : text)
            picker.keyPressed (juce::KeyPress ((int) ch, {}, ch));
    }

    // A press alone is enough, because the picker acts on mouse down.
    void click (juce::Point<int> p) { picker.mouseDown (mouseAt (picker, p)); }

    // Declared before picker, because the picker's callbacks write to picks and closes. Members
    // are destroyed in reverse order, so both outlive it.
    std::vector<Pick> picks;
    int closes = 0;
    RhythmLibraryPicker picker;
};

// Sets the three numbers that define a shape and leaves the rest of the state at its defaults.
RhythmState withShape (int hits, int steps, int rotation)
{
    RhythmState s;
    s.hits = hits;
    s.steps = steps;
    s.rotation = rotation;
    return s;
}
} // namespace

TEST (RhythmLibraryPicker, HoldsEveryGrooveAndShapeUnderSevenTabs)
{
    Library l;
    const auto& entries = l.picker.getEntries();
    // 42 is 19 grooves followed by 23 shapes. That is why entry 21 below has tableIndex 2: 21 - 19
    // = 2 in the shape table.
    ASSERT_EQ (entries.size(), 42u);
    EXPECT_EQ (l.picker.getGroups().joinIntoString ("|"), "Bass|Lead|Keys|World|Drums|Rhythms (shape)|My Presets");

    EXPECT_EQ (entries[4].name, "Pentatonic riff");
    EXPECT_EQ (entries[4].detail, "scl+ Minor pentatonic");
    EXPECT_TRUE (entries[4].isGroove);
    EXPECT_EQ (entries[21].name, "Tresillo (Cuba / West Africa)");
    EXPECT_EQ (entries[21].group, "Rhythms (shape)");
    EXPECT_EQ (entries[21].description, "Cuban & Latin");
    EXPECT_EQ (entries[21].detail, "E(3,8)");
    EXPECT_FALSE (entries[21].isGroove);
    EXPECT_EQ (entries[21].tableIndex, 2);

    // Two shapes share this name and differ in their hits, so a name is no key to an entry. The
    // table index is what tells them apart.
    std::vector<const RhythmLibraryPicker::Entry*> ruchenitza;
    for (const auto& e : entries)
        if (e.name == "Ruchenitza (Bulgaria)")
            ruchenitza.push_back (&e);
    ASSERT_EQ (ruchenitza.size(), 2u);
    EXPECT_EQ (ruchenitza[0]->detail, "E(3,7)");
    EXPECT_EQ (ruchenitza[1]->detail, "E(4,7)");
    EXPECT_NE (ruchenitza[0]->tableIndex, ruchenitza[1]->tableIndex);
}

TEST (RhythmLibraryPicker, GrooveModeTextNamesThePlayMode)
{
    // Modes 9 and 12 add the name of the scale to their text. 13 and -1 lie just outside the range
    // of modes and must give an empty text.
    const std::pair<int, const char*> cases[] = { { 0, "single" }, { 1, "OCT" }, { 4, "5th" }, { 8, "M7" },
                                                   { 9, "scl+ Minor pentatonic" }, { 12, "scl? Minor pentatonic" },
                                                   { 13, "" }, { -1, "" } };
    for (const auto& [mode, text] : cases)
    {
        RhythmState s;
        s.playMode = mode;
        s.scale = 10;
        EXPECT_EQ (RhythmLibraryPicker::grooveModeText (s), text) << mode;
    }
}

TEST (RhythmLibraryPicker, OpensOnWhatTheCurrentStateIs)
{
    int shapeCount = 0;
    const auto* shapes = getEuclidPresets (&shapeCount);
    // Taken from the table itself, so the case for the last row still holds when shapes are added.
    const auto& last = shapes[shapeCount - 1];

    // An empty name, or -1 as row or scroll, means that this value is not checked for the case.
    struct Case
    {
        RhythmState state;
        juce::String group, name;
        int row, scroll;
    };
    // A state that equals a groove opens that groove's tab even when the shapes tab was asked for,
    // as the first two cases show. Next come shapes, matched by hits, steps and rotation. E(5,16)
    // turned by 3 matches nothing, so the requested tab opens at row 0.
    const Case cases[] = {
        { RhythmState(), "World", "Bossa groove", -1, 0 },
        { getGroovePresets (nullptr)[4].state, "Lead", "Pentatonic riff", -1, 0 },
        { withShape (3, 8, 0), "Rhythms (shape)", "Tresillo (Cuba / West Africa)", 2, 0 },
        { withShape (5, 16, 3), "Rhythms (shape)", shapes[0].name, 0, 0 },   // rotated: no shape has it
        { withShape (last.hits, last.steps, last.rotation), "Rhythms (shape)", {}, -1, -1 },
    };
    for (const auto& c : cases)
    {
        Library l (c.state, "");   // an unknown group name opens the first tab unless something matches
        Library shapesFirst (c.state);
        auto& p = shapesFirst.picker;
        EXPECT_EQ (shapesFirst.selectedGroupName(), c.group) << c.name;
        if (c.name.isNotEmpty())
        {
            EXPECT_EQ (shapesFirst.selectedName(), c.name);
        }
        const auto* selected = p.entryOfRow (p.getSelectedRow());
        ASSERT_NE (selected, nullptr);
        // Holds just for the last shape: its row is not given, so the selected entry is compared
        // by its numbers.
        if (! selected->isGroove && c.row < 0)
        {
            EXPECT_EQ (selected->hits, c.state.hits);
            EXPECT_EQ (selected->steps, c.state.steps);
            EXPECT_EQ (selected->rotation, c.state.rotation);
        }
        if (c.row >= 0)
        {
            EXPECT_EQ (p.getSelectedRow(), c.row);
        }
        if (c.scroll >= 0)
        {
            EXPECT_EQ (p.getScroll(), c.scroll);
        }
        EXPECT_GE (p.getSelectedRow(), p.getScroll()) << "the selection is among the six rows shown";
        EXPECT_LT (p.getSelectedRow(), p.getScroll() + RhythmLibraryPicker::shownRows);
        // A groove match has to win over an empty group name too. The shape cases are left out,
        // since the rotated one would fall back to the first tab.
        if (c.group != "Rhythms (shape)")
        {
            EXPECT_EQ (l.selectedGroupName(), c.group);
        }
    }

    // Neither the state nor the group name leads anywhere, so the first row of the first tab is
    // selected.
    Library unknown (withShape (5, 16, 3), "Nowhere");
    EXPECT_EQ (unknown.selectedGroupName(), "Bass");
    EXPECT_EQ (unknown.picker.getSelectedRow(), 0);
}

TEST (RhythmLibraryPicker, SearchLooksThroughEveryTab)
{
    Library l;
    l.type ("bra");
    EXPECT_EQ (l.picker.getFilter(), "bra");
    // The rows come from two tabs although the shapes tab was not left. "Bossa groove" has no
    // "bra" in its name, so the search reads more than names, and "Brazil" shows that it ignores
    // letter case.
    EXPECT_EQ (l.visibleNames().joinIntoString ("|"), "Bossa groove|Bossa-Nova (Brazil)|Samba (Brazil)");
    EXPECT_EQ (l.picker.getSelectedRow(), 0);

    const int group = l.picker.getSelectedGroup();
    // Left and Right are still taken as handled during a search, but they change neither the tab
    // nor the results.
    EXPECT_TRUE (l.press (juce::KeyPress::leftKey));
    EXPECT_TRUE (l.press (juce::KeyPress::rightKey));
    EXPECT_EQ (l.picker.getSelectedGroup(), group);
    EXPECT_EQ (l.picker.getVisible().size(), 3u);

    // Added to the text already typed, this makes "brazz". With no rows left, the selected row
    // must give nullptr and not a stale entry.
    l.type ("zz");
    EXPECT_TRUE (l.picker.getVisible().empty());
    EXPECT_EQ (l.picker.emptyListText(), "No grooves match.");
    EXPECT_EQ (l.picker.entryOfRow (l.picker.getSelectedRow()), nullptr);

    // Ctrl and Alt chords are never text.
    l.picker.keyPressed (juce::KeyPress ('a', juce::ModifierKeys::ctrlModifier, 'a'));
    l.picker.keyPressed (juce::KeyPress ('a', juce::ModifierKeys::altModifier, 'a'));
    EXPECT_EQ (l.picker.getFilter(), "brazz");
    // Shift counts as ordinary typing, and the filter keeps the capital letter.
    EXPECT_TRUE (l.picker.keyPressed (juce::KeyPress ('B', juce::ModifierKeys::shiftModifier, 'B')));
    EXPECT_EQ (l.picker.getFilter(), "brazzB");
}

TEST (RhythmLibraryPicker, NoTabIsDrawnSelectedWhileSearching)
{
    Library l;
    // The first spot lies 4 px inside the right edge of the tab, where its fill can be read. It is
    // compared with a spot in the card's title band, which stands for the plain card colour.
    const auto tab = l.picker.getTabBounds (l.picker.getSelectedGroup());
    const auto spot = juce::Point<int> (tab.getRight() - 4, tab.getCentreY());
    const auto card = l.picker.getLayout().card.getCentre().withY (l.picker.getLayout().title.getY());

    auto image = testing_support::paintToImage (l.picker);
    EXPECT_NE (image.getPixelAt (spot.x, spot.y), image.getPixelAt (card.x + 200, card.y + 2));
    l.type ("bra");
    image = testing_support::paintToImage (l.picker);
    // Equal colours mean that the tab's fill is gone, although getSelectedGroup() still has a tab
    // to return to.
    EXPECT_EQ (image.getPixelAt (spot.x, spot.y), image.getPixelAt (card.x + 200, card.y + 2));
}

TEST (RhythmLibraryPicker, EscapeClearsTheSearchThenCloses)
{
    Library l;
    EXPECT_TRUE (l.press (juce::KeyPress::backspaceKey));   // nothing to drop
    EXPECT_EQ (l.picker.getFilter(), "");
    EXPECT_EQ (l.selectedName(), "Bossa groove");

    l.type ("s");
    EXPECT_TRUE (l.press (juce::KeyPress::backspaceKey));
    EXPECT_EQ (l.picker.getFilter(), "");
    EXPECT_EQ (l.visibleNames().joinIntoString ("|").contains ("Bossa groove"), true) << "the tab's rows return";

    l.type ("bra");
    // The first Escape only empties the filter. The second finds it empty and closes the picker.
    EXPECT_TRUE (l.press (juce::KeyPress::escapeKey));
    EXPECT_EQ (l.picker.getFilter(), "");
    EXPECT_EQ (l.closes, 0);
    EXPECT_FALSE (l.picker.isClosing());

    EXPECT_TRUE (l.press (juce::KeyPress::escapeKey));
    EXPECT_EQ (l.closes, 1);
    EXPECT_FALSE (l.picker.isVisible());
    l.picker.close();
    EXPECT_EQ (l.closes, 1) << "closing twice reports once";
    EXPECT_TRUE (l.picks.empty());
}

TEST (RhythmLibraryPicker, ArrowsWalkTabsAndRowsAndReturnPicks)
{
    Library l;   // World, Bossa groove
    EXPECT_TRUE (l.press (juce::KeyPress::rightKey));
    EXPECT_EQ (l.selectedGroupName(), "Drums");
    EXPECT_EQ (l.picker.getSelectedRow(), 0);
    EXPECT_TRUE (l.press (juce::KeyPress::leftKey));
    EXPECT_TRUE (l.press (juce::KeyPress::leftKey));
    EXPECT_EQ (l.selectedGroupName(), "Keys");
    // From Keys, the third tab, three presses pass Lead and Bass and then wrap to the seventh.
    for (int i = 0; i < 3; ++i)
        l.press (juce::KeyPress::leftKey);
    EXPECT_EQ (l.selectedGroupName(), "My Presets") << "Left wraps from the first tab to the last";
    EXPECT_TRUE (l.picker.getVisible().empty());
    EXPECT_EQ (l.picker.emptyListText(), "Save your current setup here to reuse it. (coming soon)");

    // Return on an empty list closes the picker without reporting a pick.
    EXPECT_TRUE (l.press (juce::KeyPress::returnKey));
    EXPECT_TRUE (l.picks.empty()) << "My Presets has nothing to pick";
    EXPECT_EQ (l.closes, 1);

    Library shapes (withShape (3, 8, 0));   // Tresillo, the third shape
    // Starts on row 2: two down and one up end on row 3. The tab shows the shape table in order,
    // so the reported index is 3 as well.
    EXPECT_TRUE (shapes.press (juce::KeyPress::downKey));
    EXPECT_TRUE (shapes.press (juce::KeyPress::downKey));
    EXPECT_TRUE (shapes.press (juce::KeyPress::upKey));
    EXPECT_EQ (shapes.picker.getSelectedRow(), 3);
    EXPECT_TRUE (shapes.press (juce::KeyPress::returnKey));
    ASSERT_EQ (shapes.picks.size(), 1u);
    EXPECT_FALSE (shapes.picks[0].isGroove);
    EXPECT_EQ (shapes.picks[0].tableIndex, 3);
    EXPECT_EQ (shapes.closes, 1);

    // False tells JUCE that the key was not used, so a parent component can still have it.
    EXPECT_FALSE (shapes.picker.keyPressed (juce::KeyPress (juce::KeyPress::F5Key)));
}

TEST (RhythmLibraryPicker, LongListsScrollAndSayWhichRowsShow)
{
    Library l (withShape (3, 8, 0));
    auto& p = l.picker;
    ASSERT_EQ (p.getVisible().size(), 23u);
    // The text is built from the first row shown: scroll 0 gives rows 1 to 6, and scroll 17 gives
    // 18 to 23.
    EXPECT_EQ (RhythmLibraryPicker::scrollIndicatorText (p.getScroll(), 23), "1-6 / 23");

    // Far more than the list holds, so the move stops at the last row, 22. The list scrolls just
    // far enough to show it: 23 rows less the 6 shown is 17.
    p.moveSelection (100);
    EXPECT_EQ (p.getSelectedRow(), 22);
    EXPECT_EQ (p.getScroll(), 17);
    EXPECT_EQ (RhythmLibraryPicker::scrollIndicatorText (p.getScroll(), 23), "18-23 / 23");

    const auto rows = p.getLayout().rows;
    for (int i = 0; i < 3; ++i)
        p.mouseWheelMove (mouseAt (p, rows.getCentre()), testing_support::wheel (-1.0f));
    EXPECT_EQ (p.getScroll(), 17) << "the wheel stops at the bottom";
    for (int i = 0; i < 30; ++i)
        p.mouseWheelMove (mouseAt (p, rows.getCentre()), testing_support::wheel (1.0f));
    EXPECT_EQ (p.getScroll(), 0) << "and at the top";
    EXPECT_EQ (p.getSelectedRow(), 22) << "the wheel does not move the selection";
    // A wheel event without any movement must not count as a step in either direction.
    p.mouseWheelMove (mouseAt (p, rows.getCentre()), testing_support::wheel (0.0f));
    EXPECT_EQ (p.getScroll(), 0);

    p.moveSelection (-100);
    EXPECT_EQ (p.getSelectedRow(), 0);
    EXPECT_EQ (p.rowAt (rows.getTopLeft().translated (1, 1)), 0);
    // Rows are 38 px high. An offset of 5 * 38 + 1 = 191 falls in the sixth row, while 229 is past
    // the 228 px of the row area and gives -1.
    EXPECT_EQ (p.rowAt (rows.getTopLeft().translated (1, 5 * 38 + 1)), 5);
    EXPECT_EQ (p.rowAt (rows.getTopLeft().translated (1, 6 * 38 + 1)), -1);
}

TEST (RhythmLibraryPicker, CardLayoutFollowsThePickerSize)
{
    // The first size is exactly that of the card and the others are larger. The card keeps its
    // size in all three and is centred across the width.
    for (auto [w, h] : { std::pair { 540, 386 }, { 920, 667 }, { 1400, 900 } })
    {
        const auto l = RhythmLibraryPicker::computeLayout (w, h);
        EXPECT_EQ (l.card.getWidth(), 540);
        EXPECT_EQ (l.card.getHeight(), 386);
        EXPECT_EQ (l.title.getHeight(), 30);
        EXPECT_EQ (l.search.getHeight(), 34);
        EXPECT_EQ (l.tabs.getHeight(), 228);
        EXPECT_EQ (l.rows.getHeight(), 228);
        EXPECT_EQ (l.footer.getHeight(), 66);
        EXPECT_EQ (l.tabs.getWidth(), 156);
        EXPECT_EQ (l.rows.getWidth(), 356);
        EXPECT_EQ (l.footer.getBottom(), l.card.getBottom() - 10);
        EXPECT_NEAR (l.card.getCentreX(), w / 2, 1);
    }

    Library l;
    EXPECT_EQ (l.picker.getTabBounds (1), juce::Rectangle<int> (l.picker.getLayout().tabs.getX(), l.picker.getLayout().tabs.getY() + 30, 156, 30));

    // Smaller than the card, so the card shrinks to the whole picker. The title and footer keep
    // their heights and the rows give up the space.
    Library small (RhythmState(), "", 400, 300);
    const auto& s = small.picker.getLayout();
    EXPECT_EQ (s.card, juce::Rectangle<int> (0, 0, 400, 300));
    EXPECT_EQ (s.title.getHeight(), 30);
    EXPECT_EQ (s.footer.getHeight(), 66);
    EXPECT_EQ (s.rows.getBottom() + 4, s.footer.getY());
    EXPECT_EQ (small.picker.rowAt ({ s.rows.getX() + 5, s.footer.getY() + 5 }), -1) << "rows cut off by the card are not hit";

    // Too small for even the title and footer. The parts may become empty, but no height may turn
    // negative.
    const auto tiny = RhythmLibraryPicker::computeLayout (15, 12);
    EXPECT_EQ (tiny.card, juce::Rectangle<int> (0, 0, 15, 12));
    EXPECT_TRUE (tiny.rows.isEmpty());
    EXPECT_GE (tiny.footer.getHeight(), 0);
}

TEST (RhythmLibraryPicker, MouseHoversPicksSwitchesTabsAndDismisses)
{
    Library l;   // World
    auto& p = l.picker;
    l.type ("bra");
    // The tab is clicked while a search is active, so one click has to both drop the filter and
    // switch the tab.
    const auto lead = p.getTabBounds (1).getCentre();
    p.mouseMove (mouseAt (p, lead));
    EXPECT_EQ (p.getHoverTab(), 1);
    l.click (lead);
    EXPECT_EQ (p.getFilter(), "") << "a tab clears the search";
    EXPECT_EQ (l.selectedGroupName(), "Lead");

    // Row 1 is located after the switch, so it belongs to Lead. Hovering over it must also let go
    // of the tab hovered before.
    const auto second = p.getRowBounds (1).getCentre();
    p.mouseMove (mouseAt (p, second));
    EXPECT_EQ (p.getHoverRow(), 1);
    EXPECT_EQ (p.getHoverTab(), -1);

    l.click (p.getLayout().search.getCentre());
    EXPECT_EQ (l.closes, 0) << "a click elsewhere in the card does nothing";

    l.click (second);
    ASSERT_EQ (l.picks.size(), 1u);
    EXPECT_TRUE (l.picks[0].isGroove);
    // Looks the reported index up in the groove table. Had the row number been reported, the group
    // would not have to be Lead.
    EXPECT_EQ (juce::String (getGroovePresets (nullptr)[l.picks[0].tableIndex].group), "Lead");
    EXPECT_EQ (l.closes, 1);
    l.click (second);
    EXPECT_EQ (l.picks.size(), 1u) << "a closed picker takes no more clicks";

    Library outside;
    // In a picker 920 px wide the card starts at x = (920 - 540) / 2 = 190, so this point is
    // outside it.
    outside.click ({ 2, 2 });
    EXPECT_EQ (outside.closes, 1);
    EXPECT_TRUE (outside.picks.empty());
}

TEST (RhythmLibraryPicker, MiniRingDotsTheHitsFromTheTop)
{
    // The image starts out fully transparent, so an alpha of 0 later proves that nothing was drawn
    // at that pixel.
    juce::Image image (juce::Image::ARGB, 28, 28, true);
    {
        juce::Graphics g (image);
        // One hit in four steps puts the steps a quarter turn apart. Step 0 is at the top near
        // (14, 2) and step 1 is on the right near (26, 14), while the middle stays empty.
        RhythmLibraryPicker::drawMiniRing (g, { 0.0f, 0.0f, 28.0f, 28.0f }, 1, 4, 0, juce::Colours::red, juce::Colours::blue);
    }
    EXPECT_EQ (image.getPixelAt (14, 2).getRed(), 255) << "the hit on step 0 sits at the top";
    EXPECT_GT (image.getPixelAt (26, 14).getBlue(), 100) << "step 1 is a rest on the right";
    EXPECT_EQ (image.getPixelAt (14, 14).getAlpha(), 0);

    juce::Image none (juce::Image::ARGB, 28, 28, true);
    {
        juce::Graphics g (none);
        // Zero steps leave no angle to place a dot at, so the call must draw nothing even with
        // three hits.
        RhythmLibraryPicker::drawMiniRing (g, { 0.0f, 0.0f, 28.0f, 28.0f }, 3, 0, 0, juce::Colours::red, juce::Colours::blue);
    }
    EXPECT_EQ (none.getPixelAt (14, 2).getAlpha(), 0);
}
} // namespace rhythm_library_picker_test
