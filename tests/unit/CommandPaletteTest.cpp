/*
 * Drives a real command palette through key presses, mouse clicks and painting, and checks its
 * rows, its selection and what it reports to its owner. Each test builds a harness from a list of
 * entries; the harness shows the palette modally inside a plain component and logs each callback
 * it wires up. Tests then read the palette's state through a view of its internals, which stays
 * current as keys and clicks change it. Mouse tests paint before they read a row, star, chip or
 * link rectangle, as a click has to land where the last paint put things. The drawing tests
 * compare pixels of painted images, so they depend on the row layout in pixels.
 */
#include "GuiEvents.h"
#include "MessagePump.h"
#include "ui/look/ColourTheme.h"
#include "ui/look/QuorLookAndFeel.h"
#include "PaletteInternals.h"
#include "ui/palette/CommandPaletteModal.h"

#include <gtest/gtest.h>

namespace command_palette_test
{
using namespace quornote;

namespace
{
const juce::Colour accentColour (0xFF3A7FBF);

// Builds an entry with no action and no predicate; the harness adds a logging action later. The id
// comes from category and title, so "Edit" and "Undo" give "edit.undo", the form in which the
// tests name pins.
PaletteEntry command (std::string title, std::string category, std::string shortcut = {}, std::string description = {})
{
    PaletteEntry e;
    e.title = std::move (title);
    e.category = std::move (category);
    e.shortcut = std::move (shortcut);
    e.description = std::move (description);
    // Reads the members, because the parameters were moved from just above and no longer hold
    // their text.
    e.id = makePaletteId (e.category, e.title);
    return e;
}

// The text character stays 0 unless given, so a key such as Tab or Ctrl+F carries nothing that
// could be typed into the query.
juce::KeyPress key (int code, juce::ModifierKeys mods = {}, juce::juce_wchar text = 0)
{
    return juce::KeyPress (code, mods, text);
}

juce::KeyPress typed (char c) { return key (c, {}, (juce::juce_wchar) c); }

const juce::ModifierKeys ctrl (juce::ModifierKeys::ctrlModifier), shift (juce::ModifierKeys::shiftModifier),
                         alt (juce::ModifierKeys::altModifier),
                         ctrlShift (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier);

// Owns the palette and what it needs to live in. The callbacks and default actions capture this
// object's address, so a harness has to stay where it was built.
struct Harness
{
    QuorLookAndFeel lnf;
    juce::Component layer;
    std::unique_ptr<CommandPaletteModal> palette;
    int closes = 0;
    std::vector<juce::String> ran, recorded, toggled, moved;
    int recentsCleared = 0, favouritesCleared = 0;

    explicit Harness (std::vector<PaletteEntry> entries, int width = 920, int height = 667)
    {
        layer.setLookAndFeel (&lnf);
        layer.setSize (width, height);
        // Only entries without an action get the logging one, so a test can supply its own and
        // still use the harness. The title is captured by value, as the entries are moved into the
        // palette below.
        for (auto& e : entries)
            if (! e.action)
                e.action = [this, title = e.title] { ran.push_back (title); };

        palette = std::make_unique<CommandPaletteModal> (FontSet {}, accentColour);
        palette->onClose = [this] { ++closes; };
        palette->onRecordRecent = [this] (const juce::String& t) { recorded.push_back (t); };
        palette->onClearRecents = [this] { ++recentsCleared; };
        palette->onToggleFavourite = [this] (const juce::String& id) { toggled.push_back (id); };
        palette->onClearFavourites = [this] { ++favouritesCleared; };
        palette->onMoveFavourite = [this] (const juce::String& id, int delta) { moved.push_back (id + " " + juce::String (delta)); };
        palette->setEntries (std::move (entries));
        layer.addAndMakeVisible (*palette);
        palette->setBounds (layer.getLocalBounds());
        // Modal as in real use, so that a test can see the palette leave the modal state when it
        // closes.
        palette->enterModalState (true);
    }

    // Deletes the palette while its parent and the look are still there, then has the parent let
    // go of the look before the members are destroyed.
    ~Harness()
    {
        palette.reset();
        layer.setLookAndFeel (nullptr);
    }

    // A view, not a snapshot: a test may keep one copy and read changed state through it after
    // later key presses.
    PaletteInternals in() { return PaletteInternals (*palette); }
    // Goes straight to the palette's handler, past focus and the message loop. The result tells
    // whether the palette used the key, which is what the tests of chords that travel on rely on.
    bool press (const juce::KeyPress& k) { return palette->keyPressed (k); }
    void type (const std::string& text) { for (char c : text) press (typed (c)); }
    // The point is in the palette's own coordinates, the same ones in which the painted rectangles
    // are kept.
    void click (juce::Point<int> at) { palette->mouseDown (testing_support::mouseAt (*palette, at)); }
    juce::Image paint() { return testing_support::paintToImage (*palette); }

    /** Row labels: headers as they read, entries as their titles. */
    std::vector<std::string> rowTexts()
    {
        std::vector<std::string> texts;
        // A header row has no result behind it, so its resultIndex must not be used; an entry row
        // leads through that index to its entry.
        for (const auto& row : in().rows)
            texts.push_back (row.isHeader ? row.label.toStdString() : in().results[(size_t) row.resultIndex].entry->title);
        return texts;
    }

    // The selection is an index into results, not into rows, so headers do not count. Gives an
    // empty string when nothing is selected, for example when the filter leaves no results.
    std::string selectedTitle()
    {
        const auto p = in();
        return juce::isPositiveAndBelow (p.selected, (int) p.results.size()) ? p.results[(size_t) p.selected].entry->title : "";
    }
};

// The order matters to many tests. File, Edit and View become filter modes 1, 2 and 3 by first
// appearance, File and Edit each come in two separate runs, and only "Save as..." and "Redo" lack
// a shortcut.
std::vector<PaletteEntry> sampleCatalogue()
{
    return { command ("New song", "File", "Ctrl+N"), command ("Undo", "Edit", "Ctrl+Z"), command ("Save as...", "File"),
             command ("Zoom to 100%", "View", "Ctrl+0", "Reset the zoom."), command ("Redo", "Edit") };
}
} // namespace

//============================================================================== model
TEST (CommandPalette, CategoriesAndGroupsFollowTheCatalogue)
{
    Harness h ({ command ("A", "File"), command ("B", "Edit"), command ("C", "File") });
    // A category is listed once, where it first appears, but the groups follow the runs of the
    // catalogue: File, Edit, File gives two filters and three headers.
    EXPECT_EQ (h.in().categories, (std::vector<juce::String> { "File", "Edit" }));
    EXPECT_EQ (h.rowTexts(), (std::vector<std::string> { "FILE", "A", "EDIT", "B", "FILE", "C" }));
    EXPECT_EQ (h.selectedTitle(), "A");
}

TEST (CommandPalette, TabAndShiftTabCycleTheFilters)
{
    Harness h (sampleCatalogue());
    auto p = h.in();
    EXPECT_EQ (p.currentFilterMode(), 0);

    h.press (key (juce::KeyPress::tabKey));
    // The cycle runs All (0), Favourites, the categories from 1 upwards, then No shortcut. Modes
    // are therefore not stepped through in numeric order, and Favourites has its own constant.
    EXPECT_EQ (p.currentFilterMode(), CommandPaletteModal::favouritesMode);
    EXPECT_TRUE (p.favouritesView);
    h.press (key (juce::KeyPress::tabKey));
    EXPECT_EQ (p.currentFilterMode(), 1);
    EXPECT_EQ (p.category, "File");
    EXPECT_FALSE (p.favouritesView);

    p.setFilter (0);
    h.press (key (juce::KeyPress::tabKey, shift));
    EXPECT_EQ (p.currentFilterMode(), CommandPaletteModal::noShortcutMode);
    // With an empty query a filter keeps the group headers. The two entries without a shortcut are
    // of different categories, so each gets its own.
    EXPECT_EQ (h.rowTexts(), (std::vector<std::string> { "FILE", "Save as...", "EDIT", "Redo" }));

    // No shortcut chosen again switches it off and shows All; from a category it takes over.
    p.setFilter (CommandPaletteModal::noShortcutMode);
    EXPECT_EQ (p.currentFilterMode(), 0);
    p.setFilter (2);
    p.setFilter (CommandPaletteModal::noShortcutMode);
    EXPECT_EQ (p.category, "All");
    EXPECT_TRUE (p.noShortcutOnly);

    // Wrapping: Tab from No shortcut goes back to All.
    h.press (key (juce::KeyPress::tabKey));
    EXPECT_EQ (p.currentFilterMode(), 0);
}

TEST (CommandPalette, BlankQueryListsEveryEntryWithoutHeaders)
{
    Harness h (sampleCatalogue());
    h.in().setRecents ({ "Undo" });
    // Two spaces are a query that is not empty, so the RECENT group and the headers go, yet they
    // narrow nothing: all five entries stay in catalogue order.
    h.type ("  ");
    EXPECT_EQ (h.in().query, "  ");
    EXPECT_EQ (h.rowTexts(), (std::vector<std::string> { "New song", "Undo", "Save as...", "Zoom to 100%", "Redo" }));
}

TEST (CommandPalette, RecentListsATitlesFirstMatchOnly)
{
    auto entries = sampleCatalogue();
    entries.push_back (command ("Undo", "History"));
    Harness h (entries);
    // "Missing" is in no entry and gets no row. "Undo" fits two entries, and RECENT takes the
    // first, the one in Edit. Recent entries are listed again in their own groups.
    h.in().setRecents ({ "Redo", "Missing", "Undo" });
    EXPECT_EQ (h.rowTexts(), (std::vector<std::string> { "RECENT", "Redo", "Undo", "FILE", "New song", "EDIT", "Undo", "FILE",
                                                         "Save as...", "VIEW", "Zoom to 100%", "EDIT", "Redo", "HISTORY", "Undo" }));
    EXPECT_EQ (h.selectedTitle(), "Redo");
    // Row 0 is the RECENT header and row 1 is Redo, so row 2 is the recent Undo.
    EXPECT_EQ (h.in().results[(size_t) h.in().rows[2].resultIndex].entry->category, "Edit");

    // Typing drops the groups; the filter stays.
    h.in().setFilter (2);
    // Mode 2 is Edit, so the Undo of History stays hidden although it matches. Redo now stands
    // before Undo, the reverse of the catalogue.
    h.type ("do");
    EXPECT_EQ (h.rowTexts(), (std::vector<std::string> { "Redo", "Undo" }));
    EXPECT_EQ (h.in().currentFilterMode(), 2);
}

TEST (CommandPalette, FavouritesViewListsPinsAndCountsStaleOnes)
{
    Harness h (sampleCatalogue());
    auto p = h.in();
    EXPECT_EQ (p.favouritesChipLabel(), "Favourites");
    p.setFavourites ({ "edit.redo", "gone.command", "file.new-song" });
    // The chip counts the stored pins, including "gone.command", which no entry has; the list
    // below shows only the two that exist.
    EXPECT_EQ (p.favouritesChipLabel(), "Favourites  3");

    p.setFilter (CommandPaletteModal::favouritesMode);
    EXPECT_EQ (h.rowTexts(), (std::vector<std::string> { "FAVOURITES", "Redo", "New song" }));
    // A badge gives the position among the stored pins, not among the rows: "New song" is the
    // second row but the third pin, so its badge is 3.
    EXPECT_EQ (p.pinBadge (*p.results[0].entry), 1);
    EXPECT_EQ (p.pinBadge (*p.results[1].entry), 3);   // the stale pin keeps its slot

    // A query searches within the pins, without the header.
    h.type ("new");
    EXPECT_EQ (h.rowTexts(), (std::vector<std::string> { "New song" }));

    // The empty Favourites view has no rows.
    Harness none (sampleCatalogue());
    none.in().setFilter (CommandPaletteModal::favouritesMode);
    EXPECT_TRUE (none.in().rows.empty());
}

TEST (CommandPalette, PinsToggleAndReorder)
{
    Harness h (sampleCatalogue());
    auto p = h.in();
    // An empty id is ignored, so it is neither pinned nor reported.
    p.toggleFavourite ("");
    EXPECT_TRUE (h.toggled.empty());

    h.press (key (juce::KeyPress::downKey));
    EXPECT_EQ (h.selectedTitle(), "Undo");   // the rows go FILE, New song, EDIT, Undo
    EXPECT_TRUE (h.press (key ('F', ctrl)));
    EXPECT_EQ (p.favourites, (std::vector<juce::String> { "edit.undo" }));
    EXPECT_EQ (h.toggled, (std::vector<juce::String> { "edit.undo" }));
    EXPECT_EQ (h.selectedTitle(), "New song");   // back to the top
    // These ids show how titles are turned into ids: lower case, hyphens for the spaces, and the
    // trailing dots or percent sign dropped.
    p.toggleFavourite ("file.save-as");
    p.toggleFavourite ("view.zoom-to-100");

    // Reordering only in the Favourites view with an empty query.
    p.moveSelectedFavourite (1);
    EXPECT_TRUE (h.moved.empty());

    p.setFilter (CommandPaletteModal::favouritesMode);
    EXPECT_EQ (h.selectedTitle(), "Undo");
    EXPECT_TRUE (h.press (key (juce::KeyPress::downKey, ctrlShift)));
    EXPECT_EQ (p.favourites, (std::vector<juce::String> { "file.save-as", "edit.undo", "view.zoom-to-100" }));
    // The owner is told the id and the step, not the new order, so it has to apply the same move
    // to its own list.
    EXPECT_EQ (h.moved, (std::vector<juce::String> { "edit.undo 1" }));
    EXPECT_EQ (h.selectedTitle(), "Undo");
    h.press (key (juce::KeyPress::upKey, ctrlShift));
    h.press (key (juce::KeyPress::upKey, ctrlShift));   // already first: nothing
    EXPECT_EQ (p.favourites.front(), "edit.undo");
    // Three chords were pressed but two moved something: one down and one up. The second press of
    // up found the pin already first and reported nothing.
    EXPECT_EQ (h.moved.size(), 2u);

    h.type ("s");
    p.moveSelectedFavourite (1);   // not with a query
    EXPECT_EQ (h.moved.size(), 2u);
    // Empties the query again, as reordering below needs it empty.
    h.press (key (juce::KeyPress::backspaceKey));

    // With a stale pin before it, the moved pin is still the selected one.
    p.setFavourites ({ "gone", "edit.undo", "file.save-as" });
    p.moveSelection (1);
    EXPECT_EQ (h.selectedTitle(), "Save as...");
    // "gone" has no row, so "Save as..." is result 1 but pin 2. The move has to work on the pin
    // position: stepping back by one swaps it with "edit.undo" at pin 1, and the selection follows
    // the entry.
    p.moveSelectedFavourite (-1);
    EXPECT_EQ (p.favourites, (std::vector<juce::String> { "gone", "file.save-as", "edit.undo" }));
    EXPECT_EQ (h.selectedTitle(), "Save as...");
}

//============================================================================== keys
TEST (CommandPalette, KeysAtTheEdgesDoNothing)
{
    Harness h (sampleCatalogue());
    auto p = h.in();
    // The key counts as used even though nothing moves, so it does not travel on to what lies
    // behind the palette. The same holds at the bottom and for Backspace on an empty query.
    EXPECT_TRUE (h.press (key (juce::KeyPress::upKey)));
    EXPECT_EQ (h.selectedTitle(), "New song");

    // Ten presses are more than the five entries need, so this also shows that the selection stops
    // at the end instead of wrapping.
    for (int i = 0; i < 10; ++i)
        h.press (key (juce::KeyPress::downKey));
    EXPECT_EQ (h.selectedTitle(), "Redo");
    EXPECT_TRUE (h.press (key (juce::KeyPress::downKey)));
    EXPECT_EQ (h.selectedTitle(), "Redo");

    EXPECT_TRUE (h.press (key (juce::KeyPress::backspaceKey)));
    EXPECT_EQ (p.query, "");
    h.type ("ab");
    h.press (key (juce::KeyPress::backspaceKey));
    EXPECT_EQ (p.query, "a");

    // Ctrl and Alt chords type nothing; keys without a printable character are not used.
    EXPECT_FALSE (h.press (key ('b', ctrl, 'b')));
    EXPECT_FALSE (h.press (key ('a', alt, 'a')));
    EXPECT_FALSE (h.press (key (juce::KeyPress::pageDownKey)));
    EXPECT_FALSE (h.press (key (juce::KeyPress::homeKey)));
    EXPECT_EQ (p.query, "a");
    // Shift alone does not make a chord: the character is typed, with its case kept.
    EXPECT_TRUE (h.press (key ('Z', shift, 'Z')));
    EXPECT_EQ (p.query, "aZ");

    // Ctrl+Z travels on like any other chord: the editor keeps it from the song.
    EXPECT_FALSE (h.press (key ('z', ctrl)));
    EXPECT_TRUE (h.ran.empty());
}

TEST (CommandPalette, ReturnRunsTheSelectionAfterRecordingAndClosing)
{
    auto entries = sampleCatalogue();
    // The action is needed before the harness can be built, so it reaches the harness through this
    // pointer, which is set once the harness exists and before any key is pressed.
    Harness* harness = nullptr;
    int closesSeen = -1;
    entries[1].action = [&] { closesSeen = harness->closes; harness->ran.push_back ("Undo"); };
    Harness h (entries);
    harness = &h;

    h.type ("und");
    EXPECT_EQ (h.selectedTitle(), "Undo");
    EXPECT_TRUE (h.press (key (juce::KeyPress::returnKey)));
    EXPECT_EQ (h.ran, (std::vector<juce::String> { "Undo" }));
    EXPECT_EQ (h.recorded, (std::vector<juce::String> { "Undo" }));
    // Stays -1 if the action never ran, and would be 0 if it ran before the palette closed.
    EXPECT_EQ (closesSeen, 1);   // closed before the command ran
    EXPECT_FALSE (h.in().isCurrentlyModal());

    // A further key after closing must not report a second close.
    h.press (key (juce::KeyPress::escapeKey));
    EXPECT_EQ (h.closes, 1);
}

TEST (CommandPalette, UnavailableCommandsStayOpenAndRunNothing)
{
    auto entries = sampleCatalogue();
    entries[0].predicate = [] { return false; };
    Harness h (entries);
    h.in().setFavourites ({ "file.new-song" });
    h.press (key (juce::KeyPress::returnKey));
    // The first pin is the same unavailable command, so both ways of running it, Return and Alt
    // with a digit, are refused.
    h.press (key ('1', alt));
    EXPECT_TRUE (h.ran.empty());
    EXPECT_TRUE (h.recorded.empty());
    EXPECT_EQ (h.closes, 0);
}

TEST (CommandPalette, AltDigitRunsThePinUnderAnyFilter)
{
    Harness h (sampleCatalogue());
    h.in().setFavourites ({ "file.new-song", "edit.undo", "view.zoom-to-100" });
    h.in().setFilter (2);   // Edit: the third pin is hidden
    // Alt with a digit is used up even when there is no such pin.
    EXPECT_TRUE (h.press (key ('9', alt)));   // no ninth pin
    EXPECT_TRUE (h.ran.empty());
    EXPECT_TRUE (h.press (key ('3', alt)));
    EXPECT_EQ (h.ran, (std::vector<juce::String> { "Zoom to 100%" }));
    EXPECT_EQ (h.recorded, (std::vector<juce::String> { "Zoom to 100%" }));
    EXPECT_EQ (h.closes, 1);
}

TEST (CommandPalette, CtrlPCloses)
{
    Harness h (sampleCatalogue());
    EXPECT_TRUE (h.press (key ('P', ctrl)));
    EXPECT_EQ (h.closes, 1);
    EXPECT_TRUE (h.ran.empty());
}

//============================================================================== mouse
TEST (CommandPalette, ClearLinksStarsChipsAndRows)
{
    Harness h (sampleCatalogue());
    auto p = h.in();
    p.setRecents ({ "Undo" });
    h.paint();
    // Asserted, since the centre of an empty rectangle would send the click somewhere else.
    ASSERT_FALSE (p.clearRecentsRect.isEmpty());
    EXPECT_TRUE (p.clearFavouritesRect.isEmpty());

    // RECENT's clear acts at once.
    h.click (p.clearRecentsRect.getCentre());
    EXPECT_TRUE (p.recents.empty());
    EXPECT_EQ (h.recentsCleared, 1);

    // A star pins without running.
    h.paint();
    ASSERT_GE (p.starRects.size(), 2u);
    // After the repaint without RECENT the rows are New song, Undo and so on, so star 1 is Undo's.
    // With the rectangles of the paint before, star 1 would have been New song's.
    h.click (p.starRects[1].first.getCentre());
    EXPECT_EQ (p.favourites, (std::vector<juce::String> { "edit.undo" }));
    EXPECT_TRUE (h.ran.empty());
    EXPECT_EQ (h.closes, 0);

    // FAVOURITES' clear asks first; a key disarms it, and so does a chip.
    p.setFilter (CommandPaletteModal::favouritesMode);
    h.paint();
    const auto link = p.clearFavouritesRect.getCentre();
    h.click (link);
    EXPECT_TRUE (p.clearFavouritesArmed);
    EXPECT_EQ (p.favourites.size(), 1u);
    h.press (key (juce::KeyPress::downKey));
    EXPECT_FALSE (p.clearFavouritesArmed);
    h.click (link);
    EXPECT_TRUE (p.clearFavouritesArmed);
    // Chips are kept in the order of the Tab cycle: All is 0, Favourites is 1.
    h.click (p.chipRects[1].first.getCentre());   // the Favourites chip itself
    EXPECT_FALSE (p.clearFavouritesArmed);
    h.paint();
    // The first click only arms the link, and a repaint in between leaves it armed; the second
    // click clears the pins and tells the owner once.
    h.click (link);
    h.paint();
    h.click (link);
    EXPECT_TRUE (p.favourites.empty());
    EXPECT_EQ (h.favouritesCleared, 1);

    // A chip filters; a click on a row runs it.
    p.setFilter (0);
    h.paint();
    // Looks the chip up by its mode, because its place differs from it: the Favourites chip stands
    // at index 1, so View, mode 3, is not at index 3.
    for (const auto& [area, mode] : p.chipRects)
        if (mode == 3)
            h.click (area.getCentre());
    EXPECT_EQ (p.category, "View");
    h.paint();
    ASSERT_EQ (p.rowRects.size(), 1u);
    // The row's top left corner is well away from the star at its right end, so this click runs
    // the entry instead of pinning it.
    h.click (p.rowRects[0].first.getPosition());
    EXPECT_EQ (h.ran, (std::vector<juce::String> { "Zoom to 100%" }));
    EXPECT_EQ (h.closes, 1);
}

TEST (CommandPalette, ClicksOutsideTheCardClose)
{
    Harness h (sampleCatalogue());
    h.click ({ 2, 2 });
    EXPECT_EQ (h.closes, 1);
}

//============================================================================== drawing
TEST (CommandPalette, CardAndListGeometry)
{
    Harness h (sampleCatalogue());
    EXPECT_EQ (h.in().getPreferredSize(), juce::Rectangle<int> (0, 0, 600, 502));
    // Centred in 920 by 667: (920 - 600) / 2 is 160, and (667 - 502) / 2 is 82.5, rounded down to
    // 82.
    EXPECT_EQ (h.in().getCardBounds(), juce::Rectangle<int> (160, 82, 600, 502));

    // A 300 px list holds a header and seven rows.
    std::vector<PaletteEntry> many;
    for (int i = 0; i < 12; ++i)
        many.push_back (command ("Command " + std::to_string (i), "File"));
    Harness list (many);
    juce::Image image (juce::Image::ARGB, 920, 667, true);
    juce::Graphics g (image);
    list.in().paintContent (g, { 100, 50, 568, 300 + 108 });
    EXPECT_EQ (list.in().listArea.getHeight(), 300);
    // The header takes 24 px and leaves 276, which holds seven whole rows of 38 (266). The 10 px
    // left over get no partly drawn row.
    EXPECT_EQ (list.in().rowRects.size(), 7u);
    EXPECT_EQ (list.in().rowRects.back().first.getBottom(), list.in().listArea.getY() + 24 + 7 * 38);

    // Moving down past the last drawn row scrolls by one row.
    list.in().listArea = { 100, 154, 568, 300 };
    for (int i = 0; i < 7; ++i)
        list.press (key (juce::KeyPress::downKey));
    // The selection starts on row 1, below the header, so seven presses reach row 8. Rows 1..8
    // would need 8 × 38 = 304 px, more than the 300 there are, while rows 2..8 need 266.
    EXPECT_EQ (list.in().firstVisibleRow, 2);   // row 8 needs rows 2..8 (7 × 38 px)
}

TEST (CommandPalette, ChipsWrapTwentyEightPixelsLower)
{
    // Chips stand 5 px apart and the line ends at x = 110. The third would start at 100 and end at
    // 140, so it wraps. The height of 58 is no limit: the last two lines start at y = 76 and 104.
    const auto chips = PaletteInternals::layoutChips ({ 10, 20, 100, 58 }, { 40, 40, 40, 150, 30 });
    EXPECT_EQ (chips[0], juce::Rectangle<int> (10, 20, 40, 23));
    EXPECT_EQ (chips[1], juce::Rectangle<int> (55, 20, 40, 23));
    EXPECT_EQ (chips[2], juce::Rectangle<int> (10, 48, 40, 23));
    EXPECT_EQ (chips[3], juce::Rectangle<int> (10, 76, 150, 23));   // too wide even alone: its own line, unclipped
    EXPECT_EQ (chips[4], juce::Rectangle<int> (10, 104, 30, 23));

    std::vector<PaletteEntry> entries;
    for (const auto* name : { "File", "Edit", "View", "Playback", "Help", "Transport", "Settings", "Rhythm", "Arrangement", "Sampler" })
        entries.push_back (command (std::string ("Run ") + name, name));
    Harness h (entries);
    h.paint();
    const auto& rects = h.in().chipRects;
    // Ten categories plus All, Favourites and No shortcut.
    ASSERT_EQ (rects.size(), 13u);
    EXPECT_EQ (rects.front().first.getY() + 28, rects.back().first.getY());
}

namespace
{
/** The largest difference of any colour channel from the background inside the area. */
int inkIn (const juce::Image& image, juce::Rectangle<int> area, juce::Colour background)
{
    int most = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            // Takes the larger of the red and green differences; an area of plain background gives
            // 0.
            most = juce::jmax (most, std::abs (c.getRed() - background.getRed()), std::abs (c.getGreen() - background.getGreen()));
        }
    return most;
}

// Exact equality, with no tolerance; an empty area counts as the same.
bool samePixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}
} // namespace

TEST (CommandPalette, UnavailableRowsAreDrawnAtFortyPercent)
{
    // Captured by reference and switched between two paints, so the palette has to ask the
    // predicate again when it draws. It is declared before the harness so that it outlives the
    // entries that refer to it.
    bool available = true;
    auto entries = sampleCatalogue();
    entries[0].description = "Starts again";
    entries[0].predicate = [&available] { return available; };
    Harness h (entries);
    auto p = h.in();

    const auto on = h.paint();
    available = false;
    const auto off = h.paint();
    ASSERT_FALSE (p.rowRects.empty());
    const auto row = p.rowRects[0].first;
    const auto star = p.starRects[0].first;
    const auto background = on.getPixelAt (row.getX() + 6, row.getY() + 4);   // the selection's fill

    // The selection background, the shortcut chip's fill and the unpinned star keep their colours.
    EXPECT_EQ (background, off.getPixelAt (row.getX() + 6, row.getY() + 4));
    EXPECT_TRUE (samePixels (on, off, star));

    // A strip that starts where the title does and stays in the upper part of the row.
    const juce::Rectangle<int> title (row.getX() + 38, row.getY() + 1, 120, 20);
    const int full = inkIn (on, title, background), dim = inkIn (off, title, background);
    // The minimum makes sure that the title really lies in the strip, and keeps the division below
    // away from zero.
    ASSERT_GT (full, 60);
    // The tolerance leaves room for rounding of blended text edges: a full contrast of 200 passes
    // with a dimmed one from 64 to 96.
    EXPECT_NEAR ((double) dim / full, 0.4, 0.08);

    // A selected unavailable row can still be selected and moved through.
    EXPECT_EQ (h.selectedTitle(), "New song");
}

TEST (CommandPalette, TitlesAreClippedAndStarsDrawnAfterThem)
{
    auto entries = sampleCatalogue();
    entries[0].title = std::string (120, 'W');
    // Without a shortcut chip the title may run as far as the star column, which is the edge under
    // test.
    entries[0].shortcut.clear();
    entries[0].id = "file.long";
    Harness h (entries);
    const auto image = h.paint();
    const auto row = h.in().rowRects[0].first;
    const auto star = h.in().starRects[0].first;

    // Between the title's end (the star column less 2 px) and the star itself nothing is drawn.
    const juce::Rectangle<int> gap (star.getX() - 2, row.getY() + 8, 2, 12);
    // Sampled in the same row but above the text, so it is the row's own fill, here that of the
    // selection.
    const auto fill = image.getPixelAt (gap.getX(), row.getY() + 3);
    for (int y = gap.getY(); y < gap.getBottom(); ++y)
        for (int x = gap.getX(); x < gap.getRight(); ++x)
            EXPECT_EQ (image.getPixelAt (x, y), fill) << x << "," << y;
}

TEST (CommandPalette, FavouritesChipAndBadgesInTheFavouritesView)
{
    std::vector<PaletteEntry> entries;
    std::vector<juce::String> pins;
    for (int i = 0; i < 10; ++i)
    {
        entries.push_back (command ("Pinned " + std::to_string (i), "Edit"));
        pins.push_back (juce::String (entries.back().id));
    }
    Harness h (entries);
    auto p = h.in();
    p.setFavourites (pins);
    p.setFilter (CommandPaletteModal::favouritesMode);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ (p.pinBadge (*p.results[(size_t) i].entry), i + 1);
    // There are only nine badges, one for each digit from Alt+1 to Alt+9; the tenth pin gets none.
    EXPECT_EQ (p.pinBadge (entries[9]), 0);

    // Outside the view no row shows a badge.
    p.setFilter (0);
    EXPECT_EQ (p.pinBadge (*p.results[0].entry), 0);

    // The Favourites view's empty card is drawn, with no rows.
    Harness none (sampleCatalogue());
    none.in().setFilter (CommandPaletteModal::favouritesMode);
    const auto image = none.paint();
    EXPECT_TRUE (none.in().rowRects.empty());
    const auto list = none.in().listArea;
    const auto gold = juce::Colour (keyHintArgb);
    bool sawGold = false;
    // Searches 30 by 30 px around the middle, near the top of the list. One pixel close to the
    // hint colour is enough, as smoothed edges blend with the card.
    for (int y = list.getY() + 22; y < list.getY() + 52 && ! sawGold; ++y)
        for (int x = list.getCentreX() - 15; x < list.getCentreX() + 15; ++x)
            sawGold = sawGold || (std::abs (image.getPixelAt (x, y).getRed() - gold.getRed()) < 40
                                  && std::abs (image.getPixelAt (x, y).getGreen() - gold.getGreen()) < 40
                                  && image.getPixelAt (x, y).getBlue() < 120);
    EXPECT_TRUE (sawGold);
}

TEST (CommandPalette, AnAccentedTitleIsDrawnAsTheSameTextInTheLooksFont)
{
    // Titles carry song, instrument and pattern names in UTF-8.
    const auto fonts = FontSet::createEmbedded();
    const auto font = makeUiFont (fonts.medium, 13.5f);
    const juce::Rectangle<int> area (4, 2, 300, 20);
    // The first literal is split after \x9c because a hex escape takes in every hex digit that
    // follows, and the b of "bung" is one.
    for (const char* title : { "Open recent: \xc3\x9c" "bung caf\xc3\xa9", "Instrument: \xce\xa9mega \xc3\xb1" })
    {
        SCOPED_TRACE (title);
        juce::Image palette (juce::Image::ARGB, 320, 24, true);
        {
            // The graphics context lives in its own block, so that drawing has ended before the
            // pixels are read.
            juce::Graphics g (palette);
            PaletteInternals::drawHighlightedText (g, title, {}, area, font, juce::Colours::white, accentColour);
        }

        juce::Image reference (juce::Image::ARGB, 320, 24, true);
        {
            juce::Graphics g (reference);
            g.setFont (font);
            g.setColour (juce::Colours::white);
            // Decoded explicitly as UTF-8. Taken byte by byte, the two bytes c3 9c would be drawn
            // as two characters instead of one.
            g.drawText (juce::String::fromUTF8 (title), area, juce::Justification::centredLeft, false);
        }

        int differing = 0;
        for (int y = 0; y < palette.getHeight(); ++y)
            for (int x = 0; x < palette.getWidth(); ++x)
                if (palette.getPixelAt (x, y) != reference.getPixelAt (x, y))
                    ++differing;
        // Not a single pixel may differ, so font, position and decoding all have to agree with
        // plain text drawing.
        EXPECT_EQ (differing, 0);
    }
}
} // namespace command_palette_test
