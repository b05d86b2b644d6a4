// What the musician aims at is what a key, a click or a choice reaches: a new song starts with
// nothing selected, keys go to what is on top and back to the grid when it closes, the grid shows
// after the sampler the rows it showed before, and a command that cannot run says why. Keys and
// clicks go in through the window's peer, as the display delivers them.
#include "DisplayAtoms.h"
#include "DisplayInput.h"
#include "EditorHarness.h"
#include "InstrumentSongs.h"
#include "ModuleFixtureBytes.h"
#include "GridInternals.h"
#include "PaletteInternals.h"
#include "TempFolder.h"
#include "formats/SongFile.h"
#include "platform/desktop/WindowManager.h"
#include "ui/look/FileChooserWindow.h"
#include "ui/panels/QuorNoteChromeBar.h"

#include <gtest/gtest.h>
#include <string>

namespace keys_land_where_aimed_test
{
using testing_support::EditorHarness;

namespace aimed
{
/** Notes on rows 0 to 7 of the first track. */
core::Song songWithNotes (const std::string& name)
{
    auto song = testsongs::defaultSongWithInstruments (2);
    song.name = name;
    auto& pattern = song.patterns.front();
    for (int row = 0; row < 8; ++row)
    {
        pattern.getCell (row, 0).note = (std::uint8_t) (48 + row);
        pattern.getCell (row, 0).instrument = 1;
    }
    return song;
}

/** The smallest four-channel module: no samples, one empty pattern. */
juce::File writeTinyModule (const juce::File& folder)
{
    ModuleFixtureBytes m;
    m.text ("tiny", 20);
    for (int s = 0; s < 31; ++s)
        m.text ("", 22).u16be (0).u8 (0).u8 (64).u16be (0).u16be (1);
    m.u8 (1).u8 (127).zeros (128).text ("M.K.", 4).zeros (64 * 4 * 4);
    auto file = folder.getChildFile ("tiny.mod");
    file.replaceWithData (m.b.data(), m.b.size());
    return file;
}

/** The point of a cell of the first track's first lane, in the grid's coordinates, while the grid
    shows its rows from row 0 and its tracks have one lane each. */
juce::Point<int> cellPoint (int row)
{
    return { PatternEditor::gutterWidth + 12,
             PatternEditor::headerHeight + PatternEditor::columnLabelHeight + row * PatternEditor::rowHeight + 4 };
}

/** The rows whose cells differ between two songs' first patterns. */
std::vector<int> changedRows (const core::Song& a, const core::Song& b)
{
    std::vector<int> rows;
    const auto& p = a.patterns.front();
    const auto& q = b.patterns.front();
    for (int row = 0; row < juce::jmin (p.getNumRows(), q.getNumRows()); ++row)
        for (int column = 0; column < juce::jmin (a.getTotalNoteColumns(), b.getTotalNoteColumns()); ++column)
            if (! (p.getCell (row, column) == q.getCell (row, column)))
            {
                rows.push_back (row);
                break;
            }
    return rows;
}

/** An editor on the desktop holding a song with notes, the grid with the keys and EDIT on. */
struct OnDesktop
{
    OnDesktop()
    {
        h.processor.setSong (songWithNotes ("Before"), false);
        h.open (1000, 760);
        h.showOnDesktop();
        grid().setEditMode (true);
        h.pumpUntil ([this] { return EditorHarness::focused() == &grid(); });
    }

    ~OnDesktop() { folder.deleteRecursively(); }

    QuorNoteEditor& editor() { return *h.editor; }
    PatternEditor& grid() { return *h.find<PatternEditor>(); }

    /** Answers a "Replace song?" question, when one is asked. */
    void replaceIfAsked()
    {
        h.pump();
        if (auto* question = editor().dialogHost().activeModal().get(); question != nullptr && question->getTitle() == "Replace song?")
            question->confirm();
        h.pump();
    }

    EditorHarness h;
    juce::File folder = juce::File::createTempFile ("aimed");
};

struct Replacement
{
    const char* route;
    std::function<void (OnDesktop&, const juce::File& song)> run;
};

//============================================================================== a replaced song
TEST (ReplacedSongOnDesktop, EveryRouteStartsWithNothingSelectedAndDeleteClearsTheCursorCell)
{
    const std::vector<Replacement> routes = {
        { "Open...", [] (OnDesktop& t, const juce::File& song)
          {
              inside (t.editor()).showFileChooser = [song] (EditorInternals::FileChooserRequest request) { request.onResult ({ song }); };
              inside (t.editor()).showOpenSongDialog();
          } },
        { "Open Recent", [] (OnDesktop& t, const juce::File& song) { inside (t.editor()).handleMainMenuResult (100, { song.getFullPathName() }); } },
        { "dropped song", [] (OnDesktop& t, const juce::File& song) { t.editor().filesDropped ({ song.getFullPathName() }, 300, 300); } },
        { "New", [] (OnDesktop& t, const juce::File&)
          {
              inside (t.editor()).handleMainMenuResult (9, {});
              t.h.pumpUntil ([&t] { return t.editor().dialogHost().activeModal().get() != nullptr; });
              t.editor().dialogHost().activeModal().get()->confirm();
          } },
        { "Import module", [] (OnDesktop& t, const juce::File&)
          {
              t.folder.createDirectory();
              inside (t.editor()).importModule (writeTinyModule (t.folder).getFullPathName());
              t.h.finishLoad();
              t.h.pumpUntil ([&t] { return t.editor().dialogHost().moduleImportModal().get() != nullptr; });
              if (auto* dialog = t.editor().dialogHost().moduleImportModal().get())
                  dialog->confirm();
          } },
        { "session or host restore", [] (OnDesktop& t, const juce::File& song)
          {
              // A processor that held the other song gives its state; the one under the editor takes it.
              QuorNoteAudioProcessor other;
              juce::String error;
              auto read = formats::loadSongFile (song, error);
              other.setSong (std::move (*read), true);
              juce::MemoryBlock state;
              other.getStateInformation (state);
              t.h.processor.setStateInformation (state.getData(), (int) state.getSize());
              // What the editor's poll does on its next turn.
              inside (t.editor()).syncSettingsFromProcessor();
          } },
    };

    testing_support::TempFolder temp;
    const auto next = temp.dir.getChildFile ("next.quor");
    juce::String error;
    ASSERT_TRUE (formats::saveSongFile (songWithNotes ("Next"), next, error)) << error;

    for (const auto& route : routes)
    {
        SCOPED_TRACE (route.route);
        OnDesktop t;
        auto& grid = t.grid();

        // A right-click on row 4 marks it; the cell menu is closed without a choice.
        testing_support::clickOnDisplay (grid, juce::ModifierKeys::rightButtonModifier, cellPoint (4));
        ASSERT_NE (testing_support::waitForMenu(), nullptr);
        t.h.pressKey (juce::KeyPress (juce::KeyPress::escapeKey));
        testing_support::pumpUntilHolds ([] { return testing_support::openMenuWindow() == nullptr; });
        ASSERT_TRUE (grid.hasSelection());

        route.run (t, next);
        t.replaceIfAsked();
        t.h.finishLoad();
        ASSERT_NE (t.h.processor.getSong().name, "Before");
        EXPECT_FALSE (grid.hasSelection());

        // Delete on row 0 with EDIT on clears that cell only.
        t.h.pumpUntil ([&t] { return EditorHarness::focused() == &t.grid(); });
        grid.setEditMode (true);
        ASSERT_EQ (grid.getCursorRow(), 0);
        const auto before = t.h.processor.getSong();
        t.h.pressKey (juce::KeyPress (juce::KeyPress::deleteKey));
        const auto changed = changedRows (before, t.h.processor.getSong());
        EXPECT_LE (changed.size(), 1u);
        if (! changed.empty())
        {
            EXPECT_EQ (changed.front(), 0);
        }
    }
}
} // namespace aimed

//============================================================================== keys after an export
namespace aimed
{
/** Ctrl+P, the title typed, Return: the command runs as a user runs it from the palette. */
bool runFromPalette (OnDesktop& t, const juce::String& title)
{
    t.h.pressKey (juce::KeyPress ('p', juce::ModifierKeys (juce::ModifierKeys::ctrlModifier), 0x10));
    if (! t.h.pumpUntil ([&t] { return t.editor().dialogHost().commandPalette().get() != nullptr
                                       && t.editor().dialogHost().commandPalette().get()->hasKeyboardFocus (true); }))
        return false;
    for (const auto c : title)
        t.h.pressKey (juce::KeyPress ((int) c, {}, c));
    t.h.pressKey (juce::KeyPress (juce::KeyPress::returnKey));
    return true;
}

TEST (KeysAfterExportOnDesktop, ExportCompleteTakesItsOwnKeysAndTheGridHasThemAfter)
{
    for (const auto closeKey : { juce::KeyPress::returnKey, juce::KeyPress::escapeKey })
    {
        SCOPED_TRACE (closeKey == juce::KeyPress::returnKey ? "closed with Return" : "closed with Escape");
        OnDesktop t;
        testing_support::TempFolder temp;
        ASSERT_TRUE (runFromPalette (t, "Export audio"));
        auto& slot = t.editor().dialogHost().exportAudioDialog();
        t.h.pumpUntil ([&slot] { return slot.get() != nullptr && slot.get()->hasKeyboardFocus (true); });
        ASSERT_NE (slot.get(), nullptr);
        slot.get()->fileChosen (temp.dir.getChildFile ("take.wav"));

        // A click on Export starts it; the keys stay with the dialog through the render and after it.
        testing_support::clickOnDisplay (slot.get()->getExportButton());
        ASSERT_TRUE (t.h.pumpUntil ([&slot] { return slot.get() != nullptr && slot.get()->getHeadline() == "Export complete"; }));
        t.h.pump();

        const auto before = t.h.processor.getSong().patterns;
        const auto cursor = t.grid().getCursorRow();
        for (const auto& key : { juce::KeyPress (juce::KeyPress::deleteKey), juce::KeyPress ('q', {}, 'q'),
                                 juce::KeyPress (juce::KeyPress::downKey), juce::KeyPress (juce::KeyPress::backspaceKey) })
        {
            SCOPED_TRACE (key.getTextDescription());
            t.h.pressKey (key);
            EXPECT_TRUE (t.h.processor.getSong().patterns == before);
            EXPECT_EQ (t.grid().getCursorRow(), cursor);
            EXPECT_NE (slot.get(), nullptr);
        }
        EXPECT_FALSE (t.h.processor.canUndo());

        t.h.pressKey (juce::KeyPress (closeKey));
        t.h.pumpUntil ([&slot] { return slot.get() == nullptr; });
        EXPECT_EQ (slot.get(), nullptr);

        // Without a click, Down and Up reach the grid.
        t.h.pumpUntil ([&t] { return EditorHarness::focused() == &t.grid(); });
        t.h.pressKey (juce::KeyPress (juce::KeyPress::downKey));
        EXPECT_EQ (t.grid().getCursorRow(), cursor + 1);
        t.h.pressKey (juce::KeyPress (juce::KeyPress::upKey));
        EXPECT_EQ (t.grid().getCursorRow(), cursor);
    }
}
} // namespace aimed

namespace aimed
{
/** The program's own file chooser window open on the desktop, or null. */
quornote::FileChooserWindow* openChooser()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* chooser = dynamic_cast<quornote::FileChooserWindow*> (desktop.getComponent (i)); chooser != nullptr && chooser->isShowing())
            return chooser;
    return nullptr;
}

TEST (KeysAfterExportOnDesktop, AfterAnInstrumentExportDownAndUpReachTheGridWithoutAClick)
{
    for (int attempt = 0; attempt < 5; ++attempt)
    {
        SCOPED_TRACE ("attempt " + std::to_string (attempt + 1));
        OnDesktop t;
        testing_support::TempFolder temp;
        const auto target = temp.dir.getChildFile ("lead.quorinst");

        // Palette, the command, a path typed into the chooser's name box, Return.
        ASSERT_TRUE (runFromPalette (t, "Export instrument (.quorinst)"));
        ASSERT_TRUE (t.h.pumpUntil ([] { return openChooser() != nullptr && openChooser()->getNameBox().hasKeyboardFocus (false); }));
        auto* chooser = openChooser();
        auto* chooserPeer = chooser->getPeer();
        ASSERT_NE (chooserPeer, nullptr);
        chooser->getNameBox().setText (target.getFullPathName());
        chooserPeer->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
        ASSERT_TRUE (t.h.pumpUntil ([] { return openChooser() == nullptr; }));
        ASSERT_TRUE (t.h.finishLoad());
        ASSERT_TRUE (target.existsAsFile());

        // No click: the keys come back to the grid, and stay there once the system has settled
        // which window has its focus (a hand reaching for the keys takes longer than that).
        const auto keysWithGrid = [&t] { return EditorHarness::focused() == &t.grid() && t.editor().getPeer()->isFocused(); };
        auto heldSince = juce::Time::getMillisecondCounter();
        for (const auto giveUp = heldSince + 10000; juce::Time::getMillisecondCounter() < giveUp;)
        {
            t.h.pump();
            if (! keysWithGrid())
                heldSince = juce::Time::getMillisecondCounter();
            else if (juce::Time::getMillisecondCounter() > heldSince + 500)
                break;
        }
        EXPECT_TRUE (keysWithGrid());
        const auto row = t.grid().getCursorRow();
        t.h.pressKey (juce::KeyPress (juce::KeyPress::downKey));
        EXPECT_EQ (t.grid().getCursorRow(), row + 1);
        t.h.pressKey (juce::KeyPress (juce::KeyPress::upKey));
        EXPECT_EQ (t.grid().getCursorRow(), row);
    }
}
} // namespace aimed

//============================================================================== beside another program
// What the tests' own connection to the display does as another program, and as a window manager
// does for a click into a window or Alt+Tab (DisplayAtoms.cpp).

namespace aimed
{
constexpr unsigned long altKeySymbol = 0xffe9, qKeySymbol = 'q';
constexpr unsigned int altHeldState = 1u << 3;   // Xlib's state bit of Alt (Mod1)

unsigned long windowOf (juce::Component& component)
{
    return (unsigned long) (juce::pointer_sized_uint) component.getPeer()->getNativeHandle();
}

/** The editor on the desktop beside another program's window; the editor's window has the focus. */
struct BesideAnotherProgram : OnDesktop
{
    BesideAnotherProgram()
    {
        other = openWindowOfAnotherProgram();
        giveWindowTheFocus (other);
        h.pumpUntil ([this] { return ! editor().getPeer()->isFocused(); });
        giveWindowTheFocus (windowOf (editor()));
        h.pumpUntil ([this] { return editor().getPeer()->isFocused() && EditorHarness::focused() == &grid(); });
    }

    ~BesideAnotherProgram() { closeWindowOfAnotherProgram (other); }

    bool focused() { return editor().getPeer()->isFocused(); }

    unsigned long other = 0;
};

TEST (KeysBesideAnotherProgramOnDesktop, AModifierLetGoWhileAnotherProgramHadTheKeysIsNotHeldHere)
{
    BesideAnotherProgram t;
    ASSERT_NE (t.other, 0u);
    const auto mine = windowOf (t.editor());
    const auto altHeld = [] { return juce::ModifierKeys::currentModifiers.isAltDown(); };

    // Alt+Tab away and back: the window hears Alt go down; the window manager takes the Tab and
    // Alt's release, gives the other program the focus, and on the next Alt+Tab gives it back.
    ASSERT_TRUE (sendKeyEventToWindow (mine, altKeySymbol, true, 0));
    ASSERT_TRUE (testing_support::pumpUntilHolds (altHeld));
    ASSERT_TRUE (giveWindowTheFocus (t.other));
    ASSERT_TRUE (t.h.pumpUntil ([&t] { return ! t.focused(); }));
    ASSERT_TRUE (giveWindowTheFocus (mine));
    ASSERT_TRUE (t.h.pumpUntil ([&t] { return t.focused(); }));
    testing_support::readPendingDisplayEvents (*t.editor().getPeer());
    EXPECT_FALSE (altHeld());

    // A key typed while, as the display says, no modifier is down is read without one, whatever
    // the window heard last: q writes its note at the cursor, not Alt+Q.
    ASSERT_TRUE (sendKeyEventToWindow (mine, altKeySymbol, true, 0));
    ASSERT_TRUE (testing_support::pumpUntilHolds (altHeld));
    ASSERT_TRUE (t.h.pumpUntil ([&t] { return EditorHarness::focused() == &t.grid(); }));
    ASSERT_EQ (t.grid().getCursorRow(), 0);
    ASSERT_TRUE (sendKeyEventToWindow (mine, qKeySymbol, true, 0));
    ASSERT_TRUE (sendKeyEventToWindow (mine, qKeySymbol, false, 0));
    const auto noteAtTop = [&t] { return t.h.processor.getSong().patterns.front().getCell (0, 0).note; };
    testing_support::pumpUntilHolds ([&] { return noteAtTop() == 60; });
    EXPECT_EQ (noteAtTop(), 60);
    EXPECT_FALSE (altHeld());
    sendKeyEventToWindow (mine, altKeySymbol, false, altHeldState);
}

TEST (KeysBesideAnotherProgramOnDesktop, AfterAMenuOrAChooserTheProgramClickedIntoKeepsTheKeys)
{
    const std::vector<std::pair<const char*, std::function<void (OnDesktop&)>>> routes = {
        { "a menu dismissed", [] (OnDesktop& t)
          {
              testing_support::clickOnDisplay (t.h.find<QuorNoteChromeBar>()->menuButton);
              ASSERT_NE (testing_support::waitForMenu(), nullptr);
              t.h.pressKey (juce::KeyPress (juce::KeyPress::escapeKey));
              ASSERT_TRUE (testing_support::pumpUntilHolds ([] { return testing_support::openMenuWindow() == nullptr; }));
          } },
        { "a chooser cancelled", [] (OnDesktop& t)
          {
              ASSERT_TRUE (runFromPalette (t, "Open..."));
              ASSERT_TRUE (t.h.pumpUntil ([] { return openChooser() != nullptr && openChooser()->getNameBox().hasKeyboardFocus (false); }));
              openChooser()->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
              ASSERT_TRUE (t.h.pumpUntil ([] { return openChooser() == nullptr; }));
          } },
    };

    for (const auto& [route, run] : routes)
    {
        SCOPED_TRACE (route);
        BesideAnotherProgram t;
        ASSERT_NE (t.other, 0u);
        const auto before = t.h.processor.getSong().patterns;
        run (t);

        // A moment later, as a hand moves, a click into the other program, which then has the
        // focus for longer than the window ever asks for its own back.
        const auto closed = juce::Time::getMillisecondCounter();
        testing_support::pumpUntilHolds ([closed] { return juce::Time::getMillisecondCounter() > closed + 300; });
        ASSERT_TRUE (giveWindowTheFocus (t.other));
        const auto clicked = juce::Time::getMillisecondCounter();
        testing_support::pumpUntilHolds ([clicked] { return juce::Time::getMillisecondCounter() > clicked + 2500; });
        EXPECT_EQ (windowWithTheFocus(), t.other);
        EXPECT_FALSE (t.focused());
        EXPECT_TRUE (t.h.processor.getSong().patterns == before);
    }
}

TEST (KeysBesideAnotherProgramOnDesktop, WhatComesAtTheEndOfWorkWaitsAndHasTheKeysWhenTheMusicianIsBack)
{
    struct Route
    {
        const char* route;
        std::function<void (OnDesktop&)> start;
        /** What holds the keys once the work has ended; null until then. */
        std::function<juce::Component* (OnDesktop&)> arrived;
    };
    testing_support::TempFolder temp;
    const std::vector<Route> routes = {
        { "a module dropped: its import card",
          [] (OnDesktop& t)
          {
              t.folder.createDirectory();
              t.editor().filesDropped ({ writeTinyModule (t.folder).getFullPathName() }, 300, 300);
          },
          [] (OnDesktop& t) -> juce::Component* { return t.editor().dialogHost().moduleImportModal().get(); } },
        { "an export rendered: its result",
          [&temp] (OnDesktop& t)
          {
              ASSERT_TRUE (runFromPalette (t, "Export audio"));
              auto& slot = t.editor().dialogHost().exportAudioDialog();
              ASSERT_TRUE (t.h.pumpUntil ([&slot] { return slot.get() != nullptr && slot.get()->hasKeyboardFocus (true); }));
              slot.get()->fileChosen (temp.dir.getChildFile ("take.wav"));
              slot.get()->getExportButton().triggerClick();
          },
          [] (OnDesktop& t) -> juce::Component*
          {
              auto* dialog = t.editor().dialogHost().exportAudioDialog().get();
              return dialog != nullptr && dialog->getHeadline() == "Export complete" ? dialog : nullptr;
          } },
    };

    for (const auto& route : routes)
    {
        SCOPED_TRACE (route.route);
        BesideAnotherProgram t;
        ASSERT_NE (t.other, 0u);
        const auto before = t.h.processor.getSong().patterns;

        // The work starts; at once the musician clicks into the other program, which holds the focus
        // when the work ends and for a good while after.
        route.start (t);
        ASSERT_TRUE (giveWindowTheFocus (t.other));
        ASSERT_TRUE (t.h.pumpUntil ([&] { return route.arrived (t) != nullptr; }));
        const auto arrived = juce::Time::getMillisecondCounter();
        testing_support::pumpUntilHolds ([arrived] { return juce::Time::getMillisecondCounter() > arrived + 1500; });
        EXPECT_EQ (windowWithTheFocus(), t.other);
        EXPECT_FALSE (t.focused());

        // Back in the window (Alt+Tab, a click on its frame): what came meanwhile has the keys, and
        // Escape closes it with the song as it was.
        ASSERT_TRUE (giveWindowTheFocus (windowOf (t.editor())));
        EXPECT_TRUE (t.h.pumpUntil ([&]
        {
            auto* waiting = route.arrived (t);
            return waiting != nullptr && waiting->hasKeyboardFocus (true);
        }));
        t.h.pressKey (juce::KeyPress (juce::KeyPress::escapeKey));
        EXPECT_TRUE (t.h.pumpUntil ([&] { return route.arrived (t) == nullptr; }));
        EXPECT_TRUE (t.h.processor.getSong().patterns == before);
    }
}

TEST (KeysBesideAnotherProgramOnDesktop, AHostsOtherWindowKeepsTheKeysAsAnotherProgramsDoes)
{
    // In a plug-in the host's windows come from the same process: the musician typing in its
    // arrangement, where the editor does not lie, keeps the keys when an import card comes.
    OnDesktop t;
    const auto host = openWindowOfTheHost();
    ASSERT_NE (host, 0u);
    ASSERT_TRUE (giveWindowTheFocus (host));
    ASSERT_TRUE (t.h.pumpUntil ([&t] { return ! t.editor().getPeer()->isFocused(); }));
    EXPECT_TRUE (platform::anotherProgramHasFocus());

    t.folder.createDirectory();
    t.editor().filesDropped ({ writeTinyModule (t.folder).getFullPathName() }, 300, 300);
    ASSERT_TRUE (t.h.pumpUntil ([&t] { return t.editor().dialogHost().moduleImportModal().get() != nullptr; }));
    const auto arrived = juce::Time::getMillisecondCounter();
    testing_support::pumpUntilHolds ([arrived] { return juce::Time::getMillisecondCounter() > arrived + 1000; });
    EXPECT_EQ (windowWithTheFocus(), host);
    EXPECT_FALSE (t.editor().getPeer()->isFocused());

    // The editor's own window is the program's, and the card has the keys there.
    ASSERT_TRUE (giveWindowTheFocus (windowOf (t.editor())));
    EXPECT_TRUE (t.h.pumpUntil ([&t]
    {
        auto* card = t.editor().dialogHost().moduleImportModal().get();
        return card != nullptr && card->hasKeyboardFocus (true);
    }));
    EXPECT_FALSE (platform::anotherProgramHasFocus());
    t.h.pressKey (juce::KeyPress (juce::KeyPress::escapeKey));
    closeWindowOfAnotherProgram (host);
}

/** A press and release on `target` at `at` (its coordinates) as the window's peer hears them. */
void pressOnPeer (juce::Component& target, juce::Point<int> at)
{
    auto* peer = target.getPeer();
    ASSERT_NE (peer, nullptr);
    const auto position = peer->getComponent().getLocalPoint (&target, at).toFloat();
    const auto mouse = juce::MouseInputSource::InputSourceType::mouse;
    const auto time = juce::Time::currentTimeMillis();
    auto& mods = juce::ModifierKeys::currentModifiers;
    mods = mods.withoutMouseButtons();
    peer->handleMouseEvent (mouse, position, mods, juce::MouseInputSource::defaultPressure, 0.0f, time);
    mods = mods.withFlags (juce::ModifierKeys::leftButtonModifier);
    peer->handleMouseEvent (mouse, position, mods, juce::MouseInputSource::defaultPressure, 0.0f, time + 10);
    mods = mods.withoutMouseButtons();
    peer->handleMouseEvent (mouse, position, mods, juce::MouseInputSource::defaultPressure, 0.0f, time + 60);
}

TEST (KeysBesideAnotherProgramOnDesktop, ACardThatCameWhileAwayStaysThroughTheClickThatBringsTheMusicianBack)
{
    // On a click-to-focus desktop the way back is a click into the window, nearly all of which is
    // the backdrop of a card that came meanwhile: that click only brings the musician back, and the
    // card stays to be read and answered; the click after it answers.
    struct Away { const char* where; unsigned long (*open)(); };
    const Away aways[] = { { "another program", openWindowOfAnotherProgram },
                           { "the host's other window, around the plug-in", openWindowOfTheHost } };
    for (const auto& away : aways)
    {
        SCOPED_TRACE (away.where);
        OnDesktop t;
        const auto before = t.h.processor.getSong().patterns;
        const auto other = away.open();
        ASSERT_NE (other, 0u);
        ASSERT_TRUE (giveWindowTheFocus (other));
        ASSERT_TRUE (t.h.pumpUntil ([&t] { return ! t.editor().getPeer()->isFocused(); }));

        t.folder.createDirectory();
        t.editor().filesDropped ({ writeTinyModule (t.folder).getFullPathName() }, 300, 300);
        const auto card = [&t] { return t.editor().dialogHost().moduleImportModal().get(); };
        ASSERT_TRUE (t.h.pumpUntil ([&] { return card() != nullptr; }));
        const juce::Point<int> backdrop { 12, 12 };
        ASSERT_FALSE (card()->getCardBounds().contains (backdrop));

        // The window manager gives the window the focus for the press, then the press reaches it.
        ASSERT_TRUE (giveWindowTheFocus (windowOf (t.editor())));
        ASSERT_TRUE (t.h.pumpUntil ([&t] { return t.editor().getPeer()->isFocused(); }));
        pressOnPeer (*card(), backdrop);
        t.h.pump();
        ASSERT_NE (card(), nullptr) << "the click that brought the musician back closed the card unread";
        EXPECT_TRUE (t.h.pumpUntil ([&] { return card() != nullptr && card()->hasKeyboardFocus (true); }));

        pressOnPeer (*card(), backdrop);
        EXPECT_TRUE (t.h.pumpUntil ([&] { return card() == nullptr; })) << "a click on the backdrop once back";
        EXPECT_TRUE (t.h.processor.getSong().patterns == before);
        closeWindowOfAnotherProgram (other);
    }
}
} // namespace aimed

//============================================================================== a command that cannot run
namespace aimed
{
TEST (DimmedCommandOnDesktop, ChosenItSaysWhyAndThePaletteStaysForAnotherChoice)
{
    OnDesktop t;
    ASSERT_TRUE (runFromPalette (t, "Lock / unlock arrangement"));
    t.h.pumpUntil ([&t] { return t.editor().dialogHost().commandPalette().get() == nullptr; });
    const auto rows = t.h.processor.getSong().patterns.front().getNumRows();

    // As the pattern buttons say it: the sequence is locked.
    ASSERT_TRUE (runFromPalette (t, "Expand pattern rows"));
    auto* palette = t.editor().dialogHost().commandPalette().get();
    ASSERT_NE (palette, nullptr);
    EXPECT_EQ (palette->getRefusal(), "The sequence is locked. Unlock it to change a pattern's rows.");
    EXPECT_EQ (t.h.processor.getSong().patterns.front().getNumRows(), rows);

    // The next key takes the word away and goes on searching; Escape closes as always.
    t.h.pressKey (juce::KeyPress (juce::KeyPress::backspaceKey));
    EXPECT_EQ (palette->getRefusal(), "");
    t.h.pressKey (juce::KeyPress (juce::KeyPress::escapeKey));
    t.h.pumpUntil ([&t] { return t.editor().dialogHost().commandPalette().get() == nullptr; });

    // Unlocked, the same choice runs.
    ASSERT_TRUE (runFromPalette (t, "Lock / unlock arrangement"));
    t.h.pumpUntil ([&t] { return t.editor().dialogHost().commandPalette().get() == nullptr; });
    ASSERT_TRUE (runFromPalette (t, "Expand pattern rows"));
    t.h.pumpUntil ([&t] { return t.editor().dialogHost().commandPalette().get() == nullptr; });
    EXPECT_EQ (t.h.processor.getSong().patterns.front().getNumRows(), rows * 2);
}

TEST (DimmedCommand, EveryCommandThatCannotRunSaysWhy)
{
    EditorHarness h;
    h.processor.setSong (makeDefaultSong(), false);
    h.open();
    inside (*h.editor).buildCommandCatalogue (false);
    auto* palette = h.editor->dialogHost().commandPalette().get();
    ASSERT_NE (palette, nullptr);
    // A fresh song with no sample, edit mode off and capture off leaves many commands dimmed.
    int dimmed = 0;
    for (const auto& entry : PaletteInternals (*palette).entries)
    {
        if (! entry.predicate || entry.predicate())
            continue;
        ++dimmed;
        SCOPED_TRACE (entry.title);
        ASSERT_TRUE (entry.whyUnavailable != nullptr);
        EXPECT_NE (entry.whyUnavailable(), "");
    }
    EXPECT_GE (dimmed, 10);
}
} // namespace aimed

//============================================================================== the grid after the sampler
namespace aimed
{
TEST (SamplerRoundTripOnDesktop, TheGridShowsItsRowsFromTheTopAndTheCursorRowStaysInView)
{
    OnDesktop t;
    t.h.setSize (1400, 900);
    auto& grid = t.grid();
    auto& samples = inside (t.editor()).samplesFold;
    const auto settled = [&t] { return ! inside (t.editor()).trackerFold.isAnimating() && ! inside (t.editor()).samplesFold.isAnimating()
                                    && ! inside (t.editor()).rhythmFold.isAnimating(); };
    ASSERT_EQ (t.h.processor.getSong().patterns.front().getNumRows(), 16);
    ASSERT_GE (grid.getVisibleRowCount(), 16) << "the whole pattern fits";

    // The cursor on row 0B, then "Open sampler" in the SAMPLES header and "Close sampler".
    for (int row = 0; row < 0x0B; ++row)
        t.h.pressKey (juce::KeyPress (juce::KeyPress::downKey));
    ASSERT_EQ (grid.getCursorRow(), 0x0B);
    const auto shown = [&grid] (int row)
    {
        const auto first = inside (grid).getFirstVisibleRow();
        return row >= first && row < first + grid.getVisibleRowCount();
    };
    const auto firstBefore = inside (grid).getFirstVisibleRow();
    ASSERT_TRUE (shown (0) && shown (15));

    samples.setSamplerToggle (true);
    ASSERT_TRUE (t.h.pumpUntil (settled));
    samples.setSamplerToggle (false);
    ASSERT_TRUE (t.h.pumpUntil (settled));
    t.h.pump();

    // The rows shown before, every one of the pattern's among them; the cursor moving keeps its
    // row and the pattern's first in view.
    ASSERT_GE (grid.getVisibleRowCount(), 16);
    EXPECT_EQ (inside (grid).getFirstVisibleRow(), firstBefore);
    EXPECT_TRUE (shown (0) && shown (15));
    for (int row = 0x0B; row > 0; --row)
    {
        t.h.pressKey (juce::KeyPress (juce::KeyPress::upKey));
        EXPECT_TRUE (shown (grid.getCursorRow()) && shown (0)) << "cursor on row " << grid.getCursorRow();
    }
}
} // namespace aimed
} // namespace keys_land_where_aimed_test
