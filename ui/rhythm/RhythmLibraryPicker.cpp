// The rhythm library: entries from the groove and shape tables, filtering, selection, keys, mouse
// and painting.
#include "RhythmLibraryPicker.h"

#include "RhythmTables.h"
#include "ui/look/ColourTheme.h"
#include "ui/look/QuorModalShell.h"

#include <cmath>

namespace quornote
{
namespace
{
// Shows a modal card where a click or Enter hands a table index to the callback and then closes.
// Construction copies both preset tables into one entry list with a tab per group, then selects
// the row that matches the current rhythm. From there applyFilter turns the search text or open
// tab into a list of entry indices, and selection, scroll and hover count positions in that list,
// not in the entries. Input handlers change this state and repaint. Layout is worked out on resize
// and shared by painting and hit testing, so what is drawn and what can be clicked use the same
// rectangles.
const juce::String shapesGroup ("Rhythms (shape)");
// buildEntries gives no entry this group, so its tab has no rows. emptyListText compares the open
// tab's name with this string to choose its message.
const juce::String presetsGroup ("My Presets");
const juce::Colour grooveColour (0xFFE0A030);

// Clamps the size but leaves the position alone. On a small card the subtractions at the call
// sites can go below zero, and this turns such a result into an empty rectangle.
juce::Rectangle<int> nonNegative (int x, int y, int w, int h)
{
    return { x, y, juce::jmax (0, w), juce::jmax (0, h) };
}
} // namespace

// The entries must be built before selectInitial, which searches them and looks the group name up
// in the tab list. Keyboard focus is needed because search text arrives through keyPressed, not
// through a text field.
RhythmLibraryPicker::RhythmLibraryPicker (juce::Colour accentColour, FontSet fontsToUse, const RhythmState& current,
                                          juce::String initialGroup, std::function<void (bool, int)> pickHandler)
    : onPick (std::move (pickHandler)), accent (accentColour), fonts (std::move (fontsToUse))
{
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (true);
    buildEntries();
    selectInitial (current, initialGroup);
}

RhythmLibraryPicker::~RhythmLibraryPicker() = default;

// Tabs appear in the order their group is first met: groove groups in table order, then shapes,
// then presets. Grooves and shapes share one vector, so isGroove together with tableIndex is what
// leads back to the right table row.
void RhythmLibraryPicker::buildEntries()
{
    int grooveCount = 0;
    const auto* grooves = getGroovePresets (&grooveCount);
    for (int i = 0; i < grooveCount; ++i)
    {
        const auto& groove = grooves[i];
        entries.push_back ({ groove.name, groove.group, groove.description, grooveModeText (groove.state),
                             groove.state.hits, groove.state.steps, groove.state.rotation, true, i });
        groups.addIfNotAlreadyThere (groove.group);
    }

    groups.addIfNotAlreadyThere (shapesGroup);

    int shapeCount = 0;
    const auto* shapes = getEuclidPresets (&shapeCount);
    for (int i = 0; i < shapeCount; ++i)
    {
        const auto& shape = shapes[i];
        // The shape table's own group goes into the description, since these entries all sit under
        // one tab. The search reads descriptions, so that group name can still be found. With 3
        // hits in 8 steps the detail reads E(3,8).
        entries.push_back ({ shape.name, shapesGroup, shape.group,
                             "E(" + juce::String (shape.hits) + "," + juce::String (shape.steps) + ")",
                             shape.hits, shape.steps, shape.rotation, false, i });
    }

    groups.addIfNotAlreadyThere (presetsGroup);
}

// Opens on the groove whose whole state equals the current one, and that groove's tab then
// overrides initialGroup. Without such a groove the requested tab opens, and in the shapes tab a
// row is chosen by hits, steps and rotation alone.
void RhythmLibraryPicker::selectInitial (const RhythmState& current, const juce::String& initialGroup)
{
    const auto* grooves = getGroovePresets (nullptr);
    int matched = -1;
    // The loop stops at the first equal state, so if two grooves share a state the earlier one is
    // selected. The isGroove test must come first, because a shape's tableIndex does not refer to
    // the groove table.
    for (int i = 0; i < (int) entries.size() && matched < 0; ++i)
        if (entries[(size_t) i].isGroove && grooves[entries[(size_t) i].tableIndex].state == current)
            matched = i;

    const auto groupName = matched >= 0 ? entries[(size_t) matched].group : initialGroup;
    // indexOf gives -1 for a name that is not a tab, and jmax turns that into the first tab.
    selectedGroup = juce::jmax (0, groups.indexOf (groupName));
    // The rows depend on selectedGroup, so this has to run after the tab is set and before
    // positionOf searches the visible list.
    applyFilter();

    // Translates from entries to rows. If entry 12 is the third one visible, its row is 2, and
    // selectedRow has to hold the 2.
    const auto positionOf = [this] (auto&& wanted)
    {
        for (int row = 0; row < (int) visible.size(); ++row)
            if (wanted (entries[(size_t) visible[(size_t) row]], visible[(size_t) row]))
                return row;
        return -1;
    };

    int row = -1;
    if (matched >= 0)
        row = positionOf ([matched] (const Entry&, int index) { return index == matched; });
    else if (groups[selectedGroup] == shapesGroup)
        row = positionOf ([&current] (const Entry& e, int)
        {
            return ! e.isGroove && e.hits == current.hits && e.steps == current.steps && e.rotation == current.rotation;
        });

    if (row >= 0)
        selectedRow = row;
    // applyFilter scrolled for the earlier selection, so the view has to be brought to the new
    // row.
    scrollToSelection();
}

//==============================================================================
juce::String RhythmLibraryPicker::grooveModeText (const RhythmState& state)
{
    return playModeLibraryText (state.playMode, state.scale);
}

// Takes a zero-based first row and shows it one-based, so first 3 begins the text with 4. The end
// is capped at count for a list shorter than a full page.
juce::String RhythmLibraryPicker::scrollIndicatorText (int first, int count)
{
    return juce::String (first + 1) + "-" + juce::String (juce::jmin (first + shownRows, count)) + " / " + juce::String (count);
}

// Shares out the height in order of priority: title, search, footer, gap, and the list gets what
// is left. In a 1000 by 800 area the card is 540 by 386 at 230, 207, and its inner area 520 by
// 366. Tabs take 156 by 228 and rows 356 by 228. At a height of 100 the inner height is 80: the
// title takes 30, the search 34, the footer 16 and the list nothing.
RhythmLibraryPicker::Layout RhythmLibraryPicker::computeLayout (int width, int height)
{
    Layout l;
    const int cardW = juce::jmin (width, 540);
    const int cardH = juce::jmin (height, 386);
    // Centres the card while there is room and pins it to the left edge otherwise. Width 1000
    // gives 500 - 270 = 230, while width 400 gives 0 with a card 400 wide.
    const int cardX = width / 2 < 270 ? 0 : juce::jmin (width / 2 - 270, juce::jmax (width - 540, 0));
    const int cardY = height / 2 <= 192 ? 0 : juce::jmin (height / 2 - 193, juce::jmax (height - 386, 0));
    l.card = nonNegative (cardX, cardY, cardW, cardH);

    const int x0 = l.card.getX() + 10;
    const int y0 = l.card.getY() + 10;
    const int iw = juce::jmax (0, l.card.getWidth() - 20);
    const int ih = juce::jmax (0, l.card.getHeight() - 20);

    const int t = juce::jmin (ih, 30);
    const int s = juce::jmin (ih - t, 34);
    l.title = nonNegative (x0, y0, iw, t);
    l.search = nonNegative (x0, y0 + t, iw, s);

    // Each part takes at most what the earlier parts left, so no remainder here goes negative. At
    // full size r is 302, the footer 66 and the gap 4, which leaves 232 for the list.
    const int r = ih - t - s;
    const int f = juce::jmin (r, 66);
    l.footer = nonNegative (x0, y0 + ih - f, iw, f);
    const int gap = juce::jmin (r - f, 4);
    const int listTop = y0 + t + s + gap;
    int listHeight = r - f - gap;
    // Keeps up to 4 pixels free between the list and the footer, so 232 becomes 228.
    listHeight -= juce::jmin (listHeight, 4);

    l.tabs = nonNegative (x0, listTop, juce::jmin (iw, 156), listHeight);
    const int m = juce::jmin (iw - l.tabs.getWidth(), 8);
    l.rows = nonNegative (x0 + l.tabs.getWidth() + m, listTop, iw - l.tabs.getWidth() - m, listHeight);
    return l;
}

//==============================================================================
void RhythmLibraryPicker::applyFilter()
{
    visible.clear();
    // Both sides are lowercased, so case does not matter. The needle may sit anywhere in a field:
    // typing 3,8 finds a shape whose detail is E(3,8).
    const auto needle = filter.toLowerCase();

    for (int i = 0; i < (int) entries.size(); ++i)
    {
        const auto& e = entries[(size_t) i];
        // Search text replaces the tab as the condition, so results come from every group. With no
        // text, an entry shows when its group name equals the open tab's.
        const bool shown = needle.isNotEmpty()
                               ? (e.name.toLowerCase().contains (needle) || e.group.toLowerCase().contains (needle)
                                  || e.description.toLowerCase().contains (needle) || e.detail.toLowerCase().contains (needle))
                               : (! groups.isEmpty() && e.group == groups[selectedGroup]);
        if (shown)
            visible.push_back (i);
    }

    // The outer jmax matters for an empty list, where size - 1 is -1. The selection then rests at
    // 0, and entryOfRow answers that row with null.
    selectedRow = juce::jmax (0, juce::jmin (selectedRow, (int) visible.size() - 1));
    scrollToSelection();
}

// Scrolls by the least amount that brings the selected row into the window of shownRows. A
// selection already in view leaves the position unchanged unless the list has become shorter.
void RhythmLibraryPicker::scrollToSelection()
{
    if (selectedRow < scroll)
        scroll = selectedRow;
    if (selectedRow >= scroll + shownRows)
        scroll = selectedRow - (shownRows - 1);
    // Stops the view from running past the end. A list that fits on one page has a limit of 0 and
    // so always starts at its first row.
    scroll = juce::jlimit (0, juce::jmax ((int) visible.size() - shownRows, 0), scroll);
}

// Used whenever the search text or the tab changes. Old row numbers mean nothing in the new list,
// so both positions go to 0 before the filter runs.
void RhythmLibraryPicker::restartRows()
{
    selectedRow = 0;
    scroll = 0;
    applyFilter();
    repaint();
}

juce::String RhythmLibraryPicker::emptyListText() const
{
    // A search that finds nothing says so, whichever tab was open when it began.
    if (filter.isEmpty() && groups[selectedGroup] == presetsGroup)
        return "Save your current setup here to reuse it. (coming soon)";
    return "No grooves match.";
}

// Takes a position in the visible list and gives null when it is out of range, including the -1
// that stands for no row. The pointer leads into the entries vector, so it must not be kept across
// a change to that vector.
const RhythmLibraryPicker::Entry* RhythmLibraryPicker::entryOfRow (int row) const
{
    if (row < 0 || row >= (int) visible.size())
        return nullptr;
    return &entries[(size_t) visible[(size_t) row]];
}

// The index is a slot on screen, not a list row. Callers subtract the scroll position themselves:
// with scroll at 5, list row 7 is slot 2.
juce::Rectangle<int> RhythmLibraryPicker::getRowBounds (int index) const
{
    return { layout.rows.getX(), layout.rows.getY() + rowHeight * index, layout.rows.getWidth(), rowHeight };
}

juce::Rectangle<int> RhythmLibraryPicker::getTabBounds (int index) const
{
    // Tabs share the column height evenly within 18 to 30 pixels. At a height of 228, ten groups
    // get 22 each, while four would get 57 and are held at 30. The jmax avoids dividing by zero
    // when there are no groups.
    const int t = juce::jlimit (18, 30, layout.tabs.getHeight() / juce::jmax (1, groups.size()));
    return { layout.tabs.getX(), layout.tabs.getY() + t * index, layout.tabs.getWidth(), t };
}

// Returns a position in the visible list with the scroll already added, so the result can be
// stored directly in selectedRow or hoverRow. A point below the last filled slot gives -1.
int RhythmLibraryPicker::rowAt (juce::Point<int> point) const
{
    // Rows that a small card cuts off are neither drawn nor hit.
    if (! layout.rows.contains (point))
        return -1;
    for (int i = 0; i < shownRows && scroll + i < (int) visible.size(); ++i)
        if (getRowBounds (i).contains (point))
            return scroll + i;
    return -1;
}

int RhythmLibraryPicker::tabAt (juce::Point<int> point) const
{
    for (int i = 0; i < groups.size(); ++i)
        if (getTabBounds (i).contains (point))
            return i;
    return -1;
}

// Stops at both ends of the list instead of wrapping, unlike the tabs. An empty list returns early
// because its upper limit would be -1, below the lower limit of 0.
void RhythmLibraryPicker::moveSelection (int delta)
{
    if (visible.empty())
        return;
    selectedRow = juce::jlimit (0, (int) visible.size() - 1, selectedRow + delta);
    scrollToSelection();
    repaint();
}

// The picker is hidden before onClose runs. The closing flag is handed to the helper, and
// mouseDown reads it too, to ignore clicks once closing has begun.
void RhythmLibraryPicker::close()
{
    closeModalOnce (*this, closing, [this]
    {
        setVisible (false);
        if (onClose)
            onClose();
    });
}

void RhythmLibraryPicker::pickSelected()
{
    // The callback runs before close and receives the table choice plus the index within that
    // table. With no matching row it is not called, but the picker still closes.
    if (const auto* entry = entryOfRow (selectedRow); entry != nullptr && onPick)
        onPick (entry->isGroove, entry->tableIndex);
    close();
}

//==============================================================================
bool RhythmLibraryPicker::keyPressed (const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    const bool plain = hasNoModifier (key);

    if (plain && code == juce::KeyPress::escapeKey)
    {
        // Escape works in two stages: the first press clears a search and returns to the open
        // tab's rows, the next closes the picker.
        if (filter.isNotEmpty())
        {
            filter.clear();
            restartRows();
        }
        else
        {
            close();
        }
        return true;
    }
    if (plain && code == juce::KeyPress::returnKey)   { pickSelected(); return true; }
    if (plain && code == juce::KeyPress::upKey)       { moveSelection (-1); return true; }
    if (plain && code == juce::KeyPress::downKey)     { moveSelection (1); return true; }

    if (plain && (code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey))
    {
        // While searching, the rows come from every tab: there is no tab to step from.
        if (filter.isEmpty() && ! groups.isEmpty())
        {
            const int d = code == juce::KeyPress::leftKey ? -1 : 1;
            // Tabs wrap around. Adding the size first keeps the left operand from going negative,
            // since -1 % 5 is -1 in C++: of five tabs, a step left from 0 gives (0 - 1 + 5) % 5 =
            // 4.
            selectedGroup = (selectedGroup + d + groups.size()) % groups.size();
            restartRows();
        }
        return true;
    }

    if (plain && code == juce::KeyPress::backspaceKey)
    {
        if (filter.isNotEmpty())
        {
            filter = filter.dropLastCharacters (1);
            restartRows();
        }
        return true;
    }

    // Ctrl and Alt chords are shortcuts, never text (Ctrl+A carries "a" on some systems).
    const auto mods = key.getModifiers();
    const auto ch = key.getTextCharacter();
    // Accepts printable ASCII, including space. Shift is allowed here although it makes plain
    // false, so capitals and shifted symbols can be typed.
    if (ch >= 32 && ch <= 126 && ! mods.isCtrlDown() && ! mods.isAltDown())
    {
        filter += juce::String::charToString (ch);
        restartRows();
        return true;
    }
    return false;
}

void RhythmLibraryPicker::mouseMove (const juce::MouseEvent& e)
{
    const int row = rowAt (e.getPosition());
    const int tab = tabAt (e.getPosition());
    // Repaints only when the pointer enters another row or tab, not on each movement.
    if (row != hoverRow || tab != hoverTab)
    {
        hoverRow = row;
        hoverTab = tab;
        repaint();
    }
}

void RhythmLibraryPicker::mouseDown (const juce::MouseEvent& e)
{
    // A click that arrives while the picker is closing must not pick a second time.
    if (closing)
        return;

    const auto p = e.getPosition();
    if (! layout.card.contains (p))
    {
        close();
        return;
    }

    // A tab click drops the search text, because while text is present the filter ignores the open
    // tab. A row click picks at once, with no separate confirmation.
    if (const int tab = tabAt (p); tab >= 0)
    {
        filter.clear();
        selectedGroup = tab;
        restartRows();
    }
    else if (const int row = rowAt (p); row >= 0)
    {
        selectedRow = row;
        pickSelected();
    }
}

void RhythmLibraryPicker::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (e.mods.isCtrlDown())
        return juce::Component::mouseWheelMove (e, wheel);   // the editor zooms, over the library too
    // A purely sideways scroll has to leave here, because the test below would treat a deltaY of 0
    // as a step down.
    if (wheel.deltaY == 0.0f)
        return;
    // Moves one row per wheel event, whatever its size. The selection stays where it was and may
    // leave the view; the next up or down key scrolls back to it.
    scroll = juce::jlimit (0, juce::jmax ((int) visible.size() - shownRows, 0), scroll + (wheel.deltaY > 0.0f ? -1 : 1));
    // The rows moved under a pointer that did not: the footer follows the row now under it.
    hoverRow = rowAt (e.getPosition());
    repaint();
}

void RhythmLibraryPicker::resized()
{
    layout = computeLayout (getWidth(), getHeight());
    repaint();
}

//==============================================================================
void RhythmLibraryPicker::drawMiniRing (juce::Graphics& g, juce::Rectangle<float> area, int hits, int steps, int rotation,
                                        juce::Colour hitColour, juce::Colour restColour)
{
    // The angle is divided by steps, so a pattern without any steps is left undrawn.
    if (steps < 1)
        return;
    steps = clampStepCount (steps);

    const auto mask = rotateMask (euclideanMask (hits, steps), steps, rotation);
    const auto centre = area.getCentre();
    const float radius = area.getWidth() / 2.0f - 2.0f;
    const auto pointOf = [&] (int step)
    {
        // Subtracting a quarter turn puts step 0 at the top, and as y grows downwards the steps
        // run clockwise. With 16 steps, step 4 comes to angle 0, the right-hand side.
        const float angle = (float) step * juce::MathConstants<float>::twoPi / (float) steps - juce::MathConstants<float>::halfPi;
        return centre + juce::Point<float> (std::cos (angle), std::sin (angle)) * radius;
    };

    juce::Path path;
    for (int j = 0; j < steps; ++j)
        if (isStepHit (mask, steps, j))
        {
            if (path.isEmpty())
                path.startNewSubPath (pointOf (j));
            else
                path.lineTo (pointOf (j));
        }
    if (! path.isEmpty())
    {
        path.closeSubPath();
        g.setColour (hitColour.withAlpha ((juce::uint8) 0x4C));
        g.strokePath (path, juce::PathStrokeType (1.2f));
    }

    // A 28 pixel row ring has radius 12 and gets small dots. The full footer ring is 50 pixels
    // wide, so its radius is 23 and its dots are large.
    const bool large = radius > 16.0f;
    for (int j = 0; j < steps; ++j)
    {
        const bool hit = isStepHit (mask, steps, j);
        const float dot = hit ? (large ? 3.2f : 2.3f) : (large ? 1.4f : 1.0f);
        g.setColour (hit ? hitColour : restColour);
        const auto p = pointOf (j);
        g.fillEllipse (p.x - dot, p.y - dot, dot * 2.0f, dot * 2.0f);
    }
}

// Paints back to front: the dimmed backdrop over the whole component, the card, then its parts.
// The backdrop is drawn even when the card is empty.
void RhythmLibraryPicker::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha (0.45f));

    const auto& card = layout.card;
    if (card.isEmpty())
        return;

    g.setColour (findColour (QuorColourId::background));
    g.fillRoundedRectangle (card.toFloat(), 8.0f);
    g.setColour (findColour (QuorColourId::outline));
    g.drawRoundedRectangle (card.toFloat().reduced (0.5f), 8.0f, 1.0f);

    const auto text = findColour (QuorColourId::text);
    const auto title = layout.title.withTrimmedLeft (4).withTrimmedRight (4);
    g.setColour (text);
    g.setFont (makeUiFont (fonts.bold, 15.0f));
    g.drawText ("Grooves", title, juce::Justification::centredLeft, true);
    g.setColour (text.withAlpha (0.55f));
    g.setFont (makeUiFont (fonts.regular, 11.0f));
    g.drawText ("one click = a full setup", title, juce::Justification::centredRight, true);

    paintSearch (g);
    paintTabs (g);
    paintRows (g);
    paintFooter (g);
}

void RhythmLibraryPicker::paintSearch (juce::Graphics& g) const
{
    const auto& s = layout.search;
    const auto box = nonNegative (s.getX(), s.getY() + 3, s.getWidth(), s.getHeight() - 6);
    if (box.isEmpty())
        return;

    const auto c1 = findColour (QuorColourId::background);
    const auto text = findColour (QuorColourId::text);
    g.setColour (findColour (QuorColourId::surface).interpolatedWith (c1, 0.4f));
    g.fillRoundedRectangle (box.toFloat(), 5.0f);
    g.setColour (findColour (QuorColourId::outline));
    g.drawRoundedRectangle (box.toFloat().reduced (0.5f), 5.0f, 1.0f);

    g.setFont (makeUiFont (fonts.regular, 12.0f));
    g.setColour (filter.isEmpty() ? text.withAlpha (0.55f) : text);
    g.drawText (filter.isEmpty() ? juce::String ("Type to search grooves...") : filter,
                nonNegative (s.getX() + 10, box.getY(), s.getWidth() - 20, box.getHeight()), juce::Justification::centredLeft, true);
}

void RhythmLibraryPicker::paintTabs (juce::Graphics& g) const
{
    const auto text = findColour (QuorColourId::text);
    for (int i = 0; i < groups.size(); ++i)
    {
        const auto tab = getTabBounds (i);
        const auto inset = tab.reduced (1).toFloat();
        // No tab is highlighted during a search, since the rows then come from all groups.
        const bool selected = filter.isEmpty() && i == selectedGroup;
        if (selected)
        {
            g.setColour (grooveColour.withAlpha (0.18f));
            g.fillRoundedRectangle (inset, 4.0f);
        }
        else if (i == hoverTab)
        {
            g.setColour (findColour (QuorColourId::surface).withAlpha (0.5f));
            g.fillRoundedRectangle (inset, 4.0f);
        }
        g.setColour (selected ? text : text.withAlpha (0.55f));
        g.setFont (makeUiFont (selected ? fonts.medium : fonts.regular, 11.5f));
        g.drawText (groups[i], nonNegative (tab.getX() + 8, tab.getY(), tab.getWidth() - 16, tab.getHeight()),
                    juce::Justification::centredLeft, true);
    }

    const auto& rows = layout.rows;
    g.setColour (findColour (QuorColourId::outline).withAlpha (0.5f));
    // Sets a one pixel line in the 8 pixel gap between the columns. At full size the tabs end 4
    // pixels before it and the rows begin 4 pixels after its left edge.
    g.fillRect (layout.tabs.getRight() + 4, layout.tabs.getY(), 1, juce::jmax (0, rows.getBottom() - layout.tabs.getY()));
}

void RhythmLibraryPicker::paintRows (juce::Graphics& g) const
{
    const auto& rows = layout.rows;
    const auto text = findColour (QuorColourId::text);
    const auto secondary = text.withAlpha (0.55f);

    if (visible.empty())
    {
        g.setColour (secondary);
        g.setFont (makeUiFont (fonts.regular, 12.0f));
        g.drawText (emptyListText(),
                    nonNegative (rows.getX() + 10, rows.getY(), rows.getWidth() - 10, rowHeight),
                    juce::Justification::centredLeft, true);
        return;
    }

    juce::Graphics::ScopedSaveState clip (g);
    // Row slots have a fixed height, so on a small card the last ones can reach past the list
    // area. Clipping keeps them off the footer, and rowAt ignores the same cut-off part.
    g.reduceClipRegion (rows);

    const auto rest = findColour (QuorColourId::outline).brighter (0.1f);
    // Leaves space for the ring on the left and the detail on the right. In a list 356 wide the
    // name spans 44 to 260 and the detail 270 to 350.
    const int nameWidth = juce::jmax (0, rows.getWidth() - 140);
    for (int i = 0; i < shownRows && scroll + i < (int) visible.size(); ++i)
    {
        const int row = scroll + i;
        const auto& e = entries[(size_t) visible[(size_t) row]];
        const auto r = getRowBounds (i);
        const auto highlight = nonNegative (r.getX() + 1, r.getY() + 1, r.getWidth() - 2, rowHeight - 2).toFloat();

        // Selection takes precedence over hover, so a row that is both gets only the accent
        // highlight.
        if (row == selectedRow)
        {
            g.setColour (accent.withAlpha (0.22f));
            g.fillRoundedRectangle (highlight, 5.0f);
            g.setColour (accent);
            g.drawRoundedRectangle (highlight, 5.0f, 1.0f);
        }
        else if (row == hoverRow)
        {
            g.setColour (findColour (QuorColourId::surface).withAlpha (0.45f));
            g.fillRoundedRectangle (highlight, 5.0f);
        }

        drawMiniRing (g, juce::Rectangle<int> (r.getX() + 5, r.getY() + 5, 28, 28).toFloat(), e.hits, e.steps, e.rotation,
                      grooveColour, rest);

        g.setColour (text);
        g.setFont (makeUiFont (fonts.medium, 12.5f));
        g.drawText (e.name, r.getX() + 44, r.getY(), nameWidth, 21, juce::Justification::bottomLeft, true);
        g.setColour (secondary);
        g.setFont (makeUiFont (fonts.regular, 10.0f));
        g.drawText (e.description, r.getX() + 44, r.getY() + 21, nameWidth, 17, juce::Justification::topLeft, true);
        g.setColour (e.isGroove ? grooveColour : secondary);
        g.drawText (e.detail, r.getX() + rows.getWidth() - 86, r.getY(), 80, rowHeight, juce::Justification::centredRight, true);
    }

    if ((int) visible.size() > shownRows)
    {
        g.setColour (secondary);
        g.setFont (makeUiFont (fonts.regular, 9.0f));
        g.drawText (scrollIndicatorText (scroll, (int) visible.size()),
                    rows.getRight() - 96, rows.getBottom() - 12, 96, 12, juce::Justification::centredRight, false);
    }
}

void RhythmLibraryPicker::paintFooter (juce::Graphics& g) const
{
    const auto& footer = layout.footer;
    g.setColour (findColour (QuorColourId::outline).withAlpha (0.4f));
    g.fillRect (footer.getX(), footer.getY(), footer.getWidth(), juce::jmin (1, footer.getHeight()));

    // The hovered row previews here ahead of the selected one. Enter still uses the selected row,
    // which can differ from the entry being shown.
    const auto* e = entryOfRow (hoverRow >= 0 ? hoverRow : selectedRow);
    if (e == nullptr)
        return;

    // The sizes follow from the footer height. At 66 the ring is 50 and the text area 48 high,
    // split into 20 for the name and 28 for the line below. The jmax and jmin calls keep these
    // from going negative in a shorter footer.
    const int f = footer.getHeight();
    const int q = juce::jmax (0, f - 18);
    const int ring = juce::jmax (0, f - 16);
    drawMiniRing (g, juce::Rectangle<int> (footer.getX() + 8, footer.getY() + 8, ring, ring).toFloat(), e->hits, e->steps,
                  e->rotation, grooveColour, findColour (QuorColourId::outline).brighter (0.1f));

    const auto text = findColour (QuorColourId::text);
    const int nameHeight = juce::jmin (q, 20);
    const int textWidth = footer.getWidth() - f - 12;
    g.setColour (text);
    g.setFont (makeUiFont (fonts.bold, 15.0f));
    g.drawText (e->name, nonNegative (footer.getX() + f + 8, footer.getY() + 9, textWidth, nameHeight),
                juce::Justification::bottomLeft, true);

    auto about = e->group + "  -  " + e->detail;
    if (e->description.isNotEmpty())
        about << "  -  " << e->description;
    g.setColour (text.withAlpha (0.55f));
    g.setFont (makeUiFont (fonts.regular, 11.0f));
    g.drawText (about, nonNegative (footer.getX() + f + 8, footer.getY() + 9 + nameHeight, textWidth, q - nameHeight),
                juce::Justification::topLeft, true);

    g.setColour (accent);
    g.setFont (makeUiFont (fonts.medium, 11.0f));
    // The hint shares the text block's area but is aligned bottom right. Its wording follows
    // isGroove, the same flag that is passed to onPick.
    g.drawText (e->isGroove ? "Click or Enter to use" : "Click or Enter (shape only)",
                nonNegative (footer.getX() + 12, footer.getY() + 9, footer.getWidth() - 24, q),
                juce::Justification::bottomRight, true);
}
} // namespace quornote
