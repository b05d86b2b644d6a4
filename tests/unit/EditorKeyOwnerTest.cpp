// Who holds the keys: every dialog, card, picker, call-out and the help panel keeps the keys typed
// into it away from the grid and the editor's global keys, and keeps the focus through a resize
// and a zoom. Keys go in through the window's peer, as the display delivers them.
#include "DisplayInput.h"
#include "ProcessorInternals.h"
#include "EditorHarness.h"
#include "InstrumentSongs.h"
#include "GuiEvents.h"
#include "ModuleFixtureBytes.h"
#include "ui/palette/PaletteEntry.h"
#include "ui/sampler/QuorNoteInstrumentBar.h"
#include "ui/pattern/EffectVocabulary.h"
#include "GridInternals.h"

#include <gtest/gtest.h>
#include <string>
#include <typeinfo>

namespace editor_key_owner_test
{
using testing_support::EditorHarness;

namespace
{
// Rows 0 to 3 of track 0 get the notes 60 to 63. Since no two rows hold the same note, a leaked
// key that clears, overwrites or shifts a row shows up when the patterns are compared.
core::Song songWithNotes()
{
    auto song = testsongs::defaultSongWithInstruments (3);
    auto& pattern = song.patterns.front();
    for (int row = 0; row < 4; ++row)
    {
        pattern.getCell (row, 0).note = 60 + row;
        pattern.getCell (row, 0).instrument = 1;
    }
    return song;
}

/** Every cell of every pattern, with the patterns' names, lengths and bookmarks. */
std::vector<core::Pattern> patternsOf (const core::Song& song)
{
    // Returns a copy, not a reference. A test takes one before it presses keys and compares it
    // with the live song afterwards; a reference would compare the song with itself and never
    // fail.
    return song.patterns;
}

/** The smallest four-channel module: no samples, one empty pattern. */
juce::File writeTinyModule (const juce::File& folder)
{
    // Builds the file in memory in the order the format fixes. The tag must land at byte 1080: 20
    // for the title, 31 * 30 for the sample headers, 2 for the two single bytes and 128 for the
    // order table. A field of another width moves the tag, and a reader would no longer find it.
    ModuleFixtureBytes m;
    m.text ("tiny", 20);
    // Each header is 30 bytes: 22 of name, then 2 + 1 + 1 + 2 + 2. All 31 are written although no
    // sample has any data, because the format has a fixed number of them.
    for (int s = 0; s < 31; ++s)
        m.text ("", 22).u16be (0).u8 (0).u8 (64).u16be (0).u16be (1);
    // The pattern data is 64 rows of 4 channels at 4 bytes a cell, so 1024 zero bytes, which makes
    // one empty pattern and brings the file to 2108 bytes.
    m.u8 (1).u8 (127).zeros (128).text ("M.K.", 4).zeros (64 * 4 * 4);
    auto file = folder.getChildFile ("tiny.mod");
    // Nothing here creates the folder, so it has to exist before the call. Both users of this
    // helper call createDirectory first.
    file.replaceWithData (m.b.data(), m.b.size());
    return file;
}

/** An editor on the desktop with notes at the cursor, edit mode on, the second of three
    instruments active and a counting command as the first favourite. */
struct KeyOwner
{
    // The order matters. The song and the favourite are set before the editor opens, the counting
    // command can only be hooked in once there is an editor, and the window is shown last, because
    // focus needs a component that is on screen.
    KeyOwner()
    {
        h.processor.setSong (songWithNotes(), false);
        // The id is built from the category and the name, so "Test" and "Count" must match those
        // given to addCommand below. If they differ, the favourite points at no command and the
        // counter stays at 0 whatever leaks.
        h.processor.togglePaletteFavourite (makePaletteId ("Test", "Count"));
        auto& e = h.open();
        // The hook and the command both capture this, so a KeyOwner must stay where it was built:
        // a moved or copied one would count into the old object.
        inside (e).addTestCommands = [this] (quornote::CatalogueBuilder& b) { b.addCommand ("Count", "", "Test", "", {}, [this] { ++favouriteRuns; }); };
        // The hook was set after the editor opened, so the catalogue is built again to take the
        // counting command in.
        inside (e).buildCommandCatalogue (true);
        inside (e).patternEditor.setEditMode (true);
        // Instrument indices start at 0, so 1 is the second of three and has a neighbour on each
        // side. A leaked key that steps the choice up or down therefore has somewhere to go and is
        // seen.
        h.processor.setActiveInstrument (1);
        h.showOnDesktop();
        // Focus arrives through window messages and not at once. Without this wait a test could
        // press its first key before the grid is listening.
        h.pumpUntil ([this] { return EditorHarness::focused() == &inside (editor()).patternEditor; });
    }

    // Usable only after h.open() has run, which the constructor does before anything calls this.
    QuorNoteEditor& editor() { return *h.editor; }

    /** Waits until the focus is inside what `holder` names; false when it never gets there. */
    bool focusReaches (const std::function<juce::Component*()>& holder)
    {
        // The holder is asked again on every check because a dialog may be created some messages
        // after it was requested; null just means not yet. Within this method the local name
        // `inside` hides the accessor function that the rest of the file uses to reach internals.
        const auto inside = [&]
        {
            auto* f = EditorHarness::focused();
            auto* c = holder();
            // Focus on the holder itself counts, and so does focus on anything nested in it, such
            // as a text field or a button of the dialog.
            return c != nullptr && f != nullptr && (f == c || c->isParentOf (f));
        };
        h.pumpUntil (inside);
        // Evaluated once more after the wait, so the answer describes the state at the return,
        // whether the wait ended early or ran out of time.
        return inside();
    }

    // Runs before the members are destroyed, so the editor still exists while the folder goes.
    // Tests that never created the folder come through here too, and then there is nothing to
    // delete.
    ~KeyOwner() { folder.deleteRecursively(); }

    EditorHarness h;
    int favouriteRuns = 0;
    // This only picks an unused path in the temporary directory and creates nothing. A case that
    // writes into it has to create the directory itself.
    juce::File folder = juce::File::createTempFile ("keys");
};

// The fixture form, for tests that use one editor from start to end. Tests that need a fresh
// editor for each case construct a KeyOwner inside their loop instead.
struct KeyOwnerOnDesktop : KeyOwner, ::testing::Test {};

// One table row: how to open something and how to find the component that should then own the
// keys. Both functions take the KeyOwner as an argument, so the same table serves the fixture and
// the tests that build a new KeyOwner for each row.
struct Opener
{
    const char* name;
    std::function<void (KeyOwner&)> open;
    std::function<juce::Component* (KeyOwner&)> holder;
};

/** What holds the keys and its parents, by type, for a failure to name. */
std::string focusedChain()
{
    // Walks from the focused component up to its window, joining the type names with " in " and
    // marking each hidden one. The dereference makes typeid report the real class and not just
    // juce::Component; the spelling of the name depends on the compiler.
    std::string chain;
    for (auto* c = EditorHarness::focused(); c != nullptr; c = c->getParentComponent())
        chain += std::string (chain.empty() ? "" : " in ") + typeid (*c).name() + (c->isShowing() ? "" : " (hidden)");
    return chain.empty() ? "nothing" : chain;
}

/** The first text field on screen inside `root`, or null. */
juce::TextEditor* showingField (juce::Component& root)
{
    // Searches depth first, so a field nested in the first child wins over one that is a direct
    // child further on. The root itself is not tested. The isShowing check passes over fields on
    // pages that exist but are hidden.
    for (auto* child : root.getChildren())
    {
        if (auto* field = dynamic_cast<juce::TextEditor*> (child); field != nullptr && field->isShowing())
            return field;
        if (auto* field = showingField (*child))
            return field;
    }
    return nullptr;
}

// The value picker sits inside a call-out box, and the box is what counts as the key holder: focus
// may rest on the box itself and not on the picker within. Null in gives null out, so it can be
// polled before the picker exists.
juce::Component* calloutOf (juce::Component* c) { return c == nullptr ? nullptr : c->findParentComponentOfClass<juce::CallOutBox>(); }

// Rows differ in what their holder returns before opening. Those that ask the dialog host or the
// value picker pointer give null until the thing exists, while the two help panel rows return a
// component that is always there, so for them only the focus shows that the panel opened.
std::vector<Opener> everyOpener()
{
    // Makes two openers from one call: confirm (false) asks for no text field and confirm (true)
    // asks for one. The flag is captured by value because the returned function outlives this
    // call.
    const auto confirm = [] (bool field)
    {
        return [field] (KeyOwner& t) { t.editor().openModalAsync ("Sure?", "Text", field, "name", "OK", "Cancel", false, [] (const juce::String&) {}); };
    };
    const auto modal = [] (KeyOwner& t) -> juce::Component* { return t.editor().dialogHost().activeModal().get(); };
    return {
        { "confirmation", confirm (false), modal },
        { "prompt", confirm (true), modal },
        { "export", [] (KeyOwner& t) { inside (t.editor()).showExportAudioDialog(); }, [] (KeyOwner& t) -> juce::Component* { return t.editor().dialogHost().exportAudioDialog().get(); } },
        { "audio settings", [] (KeyOwner& t)
          {
              // Static because the editor is handed its address, which must stay valid after this
              // lambda has returned and for every later editor that runs this row.
              static juce::AudioDeviceManager devices;
              t.editor().setDeviceManager (&devices);
              inside (t.editor()).showAudioSettings();
          },
          [] (KeyOwner& t) -> juce::Component* { return t.editor().dialogHost().audioSettingsModal().get(); } },
        { "module import", [] (KeyOwner& t)
          {
              t.folder.createDirectory();
              inside (t.editor()).importModule (writeTinyModule (t.folder).getFullPathName());
          },
          [] (KeyOwner& t) -> juce::Component* { return t.editor().dialogHost().moduleImportModal().get(); } },
        { "effect picker", [] (KeyOwner& t) { inside (t.editor()).openEffectPickerAsync ({ buildEffectDescriptors(), -1, 0, [] (int, int) {} }); },
          [] (KeyOwner& t) -> juce::Component* { return t.editor().dialogHost().effectPickerModal().get(); } },
        { "capture flyout", [] (KeyOwner& t) { inside (t.editor()).showCaptureFlyout ({}, "nothing kept", { 10, 10 }, 4, 120.0); },
          [] (KeyOwner& t) -> juce::Component* { return t.editor().dialogHost().captureFlyout().get(); } },
        { "preview-through picker", [] (KeyOwner& t)
          {
              // The flyout is opened first and the picker over it. The holder names the picker, so
              // focus left in the flyout underneath does not satisfy the test.
              inside (t.editor()).showCaptureFlyout ({}, "nothing kept", { 10, 10 }, 4, 120.0);
              inside (t.editor()).openPreviewThroughPicker (EditorInternals::previewThroughItems (inside (t.editor()).audioProcessor.getSong(), -1), { 10, 10 });
          },
          [] (KeyOwner& t) -> juce::Component* { return t.editor().dialogHost().previewThroughPicker().get(); } },
        { "list picker", [] (KeyOwner& t) { inside (t.editor()).openQuorPickerAsync ("Pick", { { 1, "One", {}, false }, { 2, "Two", {}, false } }, [] (int) {}, 0); },
          [] (KeyOwner& t) -> juce::Component* { return t.editor().dialogHost().activePicker().get(); } },
        { "quick help", [] (KeyOwner& t) { inside (t.editor()).openSamplerHelpAsync (0); },
          [] (KeyOwner& t) -> juce::Component* { return t.editor().dialogHost().samplerHelpModal().get(); } },
        { "lens legend", [] (KeyOwner& t) { inside (t.editor()).stepsPanel.onOpenLensLegend (0); },
          [] (KeyOwner& t) -> juce::Component* { return t.editor().dialogHost().lensLegendModal().get(); } },
        { "rhythm library", [] (KeyOwner& t) { inside (t.editor()).openRhythmLibraryAsync ({}); },
          [] (KeyOwner& t) -> juce::Component* { return t.editor().dialogHost().rhythmLibraryPicker().get(); } },
        { "palette", [] (KeyOwner& t) { inside (t.editor()).postCommandPalette (false); },
          [] (KeyOwner& t) -> juce::Component* { return t.editor().dialogHost().commandPalette().get(); } },
        { "help", [] (KeyOwner& t) { inside (t.editor()).showHelpPanel (0); }, [] (KeyOwner& t) -> juce::Component* { return &inside (t.editor()).helpPanel; } },
        { "settings page", [] (KeyOwner& t) { inside (t.editor()).showHelpPanel (1); }, [] (KeyOwner& t) -> juce::Component* { return &inside (t.editor()).helpPanel; } },
        { "value picker", [] (KeyOwner& t)
          {
              PatternEditor::ValuePickerSpec spec;
              spec.kind = 0;
              spec.title = "Volume";
              spec.maximum = 64;
              spec.value = 32;
              spec.anchor = { 10, 10, 20, 16 };
              // The call-out may not be there when this returns; the holder below then gives null
              // and focusReaches goes on waiting.
              inside (t.editor()).patternEditor.requestValuePicker (spec);
          },
          [] (KeyOwner& t) { return calloutOf (inside (t.editor()).openValuePicker.getComponent()); } },
    };
}

// A sample of keys that act when nothing is open: editing keys, note and digit keys, and shortcuts
// with modifiers. A new global shortcut is only covered here once it is added to this list.
std::vector<juce::KeyPress> keysThatMustNotLeak()
{
    const juce::ModifierKeys alt (juce::ModifierKeys::altModifier);
    const juce::ModifierKeys ctrlShift (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier);
    const juce::ModifierKeys ctrl (juce::ModifierKeys::ctrlModifier);
    // The third argument is the character the key types. With Ctrl held, a letter types its code
    // masked with 0x1f: z is 0x7a and gives 0x1a, y is 0x79 and gives 0x19.
    return { juce::KeyPress (juce::KeyPress::deleteKey), juce::KeyPress (juce::KeyPress::backspaceKey),
             juce::KeyPress ('1', alt, '1'), juce::KeyPress ('K', ctrlShift, 0), juce::KeyPress (juce::KeyPress::upKey, alt, 0),
             juce::KeyPress ('q', {}, 'q'), juce::KeyPress ('7', {}, '7'), juce::KeyPress ('z', ctrl, 0x1a),
             juce::KeyPress ('Z', ctrlShift, 0x1a), juce::KeyPress ('y', ctrl, 0x19) };
}
} // namespace

//============================================================================== one owner of the keys
TEST_F (KeyOwnerOnDesktop, KeysADialogDoesNotUseNeverReachTheGridOrTheGlobalKeys)
{
    // One edit to undo and one to redo: the undo and redo keys must reach neither under a dialog.
    h.pressKey (juce::KeyPress (juce::KeyPress::deleteKey));
    h.pressKey (juce::KeyPress (juce::KeyPress::deleteKey));
    // Two deletes make two undo steps, and taking one back leaves one on each side. If the deletes
    // had been merged into a single step, canUndo would be false here and the first assert would
    // stop the test.
    h.pressKey (juce::KeyPress ('z', juce::ModifierKeys (juce::ModifierKeys::ctrlModifier), 0x1a));
    ASSERT_TRUE (h.processor.canUndo());
    ASSERT_TRUE (h.processor.canRedo());
    // Taken once, before the loop, because no dialog may change them. They are compared after each
    // opener, so a change is reported under the name of the opener that made it.
    const auto undoSteps = h.processor.getNumUndoEntries();
    const auto redoSteps = h.processor.getNumRedoEntries();

    // All rows share one editor, so each turn has to end with everything closed and the focus in
    // the grid. The closing steps at the end of the body are also the set-up for the next row.
    for (const auto& opener : everyOpener())
    {
        SCOPED_TRACE (opener.name);
        // Copied before the dialog opens, so an edit made by the opening itself would be caught as
        // well.
        const auto before = patternsOf (inside (h.processor).song);
        const auto holder = [&] { return opener.holder (*this); };

        opener.open (*this);
        // An assert and not an expectation: if the dialog never got the keys, everything pressed
        // below would go to the grid and the failures that follow would say nothing about the
        // dialog.
        ASSERT_TRUE (focusReaches (holder));

        for (const auto& key : keysThatMustNotLeak())
        {
            // The palette documents Alt+1..9: they run its favourites.
            if (std::string (opener.name) == "palette" && key.getModifiers().isAltDown() && key.getKeyCode() == '1')
                continue;
            SCOPED_TRACE (key.getTextDescription());
            h.pressKey (key);
            // Checked after each key and not once at the end, because an undo followed by a redo
            // would cancel out and leave the patterns as they were.
            EXPECT_TRUE (patternsOf (h.processor.getSong()) == before);
            EXPECT_EQ (favouriteRuns, 0);
            EXPECT_EQ (h.processor.getActiveInstrument(), 1);
            // Works both ways. For other dialogs the palette must be absent, so both sides are
            // true; for the palette's own row it must still be open, so both sides are false.
            EXPECT_EQ (editor().dialogHost().commandPalette().get() == nullptr, std::string (opener.name) != "palette");
            // Also guards the next key: if this one closed the dialog or moved the focus, the test
            // stops here with the key's name in the trace.
            ASSERT_TRUE (focusReaches (holder));
        }
        // Catches a history step that the pattern comparison can't see, such as one that changed
        // something outside the patterns.
        EXPECT_EQ (h.processor.getNumUndoEntries(), undoSteps);
        EXPECT_EQ (h.processor.getNumRedoEntries(), redoSteps);

        // Used up where the editor sees it: QuorStation's window, which saves on Ctrl+S, never hears it.
        EXPECT_TRUE (h.pressKey (juce::KeyPress ('s', juce::ModifierKeys (juce::ModifierKeys::ctrlModifier), 0x13)));
        ASSERT_TRUE (focusReaches (holder));

        // Escape closes every one of them (the picker over the flyout, then the flyout; a search
        // typed into a picker first); the grid has the keys again.
        for (int presses = 0; presses < 3 && editor().dialogHost().keyHolder() != nullptr; ++presses)
        {
            // The three-press limit keeps a dialog that ignores Escape from looping for ever.
            // After the press this pointer may dangle, so the wait below first compares it with
            // the current holder and calls through it only while they are the same.
            auto* open = editor().dialogHost().keyHolder();
            focusReaches ([open] { return open; });
            h.pressKey (juce::KeyPress (juce::KeyPress::escapeKey));
            // Closed, or kept open with the keys (a search cleared first).
            h.pumpUntil ([&] { return editor().dialogHost().keyHolder() != open || open->hasKeyboardFocus (true); });
        }
        // If three presses weren't enough the loop simply ends, and the failure is reported here.
        EXPECT_EQ (editor().dialogHost().keyHolder(), nullptr);
        h.pumpUntil ([&] { return EditorHarness::focused() == &inside (editor()).patternEditor; });
        EXPECT_FALSE (inside (editor()).helpPanel.isVisible());
        EXPECT_EQ (EditorHarness::focused(), &inside (editor()).patternEditor);
    }

    // With nothing open the same keys act: the favourite runs and Delete clears the cell.
    h.pressKey (juce::KeyPress ('1', juce::ModifierKeys (juce::ModifierKeys::altModifier), '1'));
    // This gives the zeros above their meaning: had the counting command never been wired up,
    // favouriteRuns would have stayed 0 for every dialog whether or not Alt+1 leaked.
    EXPECT_EQ (favouriteRuns, 1);
    h.pressKey (juce::KeyPress (juce::KeyPress::deleteKey));
    // Exactly one more step than before the loop: the Delete is recorded once, and running the
    // favourite adds nothing to the history.
    EXPECT_EQ (h.processor.getNumUndoEntries(), undoSteps + 1);
}

TEST (KeyFocusOnDesktop, AResizeOrAZoomLeavesTheFocusInTheFieldBeingTypedInto)
{
    // Openers without a text field are skipped, so the count is needed at the end. Without that
    // floor, a showingField that found nothing would let the test pass with no check made.
    int withField = 0;
    for (const auto& opener : everyOpener())
    {
        SCOPED_TRACE (opener.name);
        // A new editor for each opener, so the size and zoom set at the end of one turn don't
        // become the starting point of the next.
        KeyOwner t;
        const auto holder = [&] { return opener.holder (t); };
        opener.open (t);
        ASSERT_TRUE (t.focusReaches (holder));

        // The holder can be dereferenced because focusReaches only returns true when it is not
        // null.
        auto* field = showingField (*holder());
        if (field == nullptr)
            continue;
        ++withField;
        // The dialog may have put its first focus on another control, so the field is given it
        // explicitly and the next line makes sure it took.
        field->grabKeyboardFocus();
        ASSERT_EQ (EditorHarness::focused(), field);

        // Three layouts follow: a new size, a zoom above 1, and a zoom below 1 together with
        // another size. The comparison is by address, so a relayout that replaced the field with a
        // new one would fail as well as one that dropped the focus.
        t.h.setSize (1000, 720);
        EXPECT_EQ (EditorHarness::focused(), field);
        inside (t.editor()).setUserZoom (1.25f);
        t.h.pump();
        EXPECT_EQ (EditorHarness::focused(), field);
        inside (t.editor()).setUserZoom (0.9f);
        t.h.setSize (900, 660);
        EXPECT_EQ (EditorHarness::focused(), field);
    }
    EXPECT_GE (withField, 3);   // the prompt, the export dialog and the help search at least
}

//============================================================================== nothing opened is hidden
TEST (WelcomeCardOnDesktop, ADialogOpenedWhileTheCardShowsIsOnTop)
{
    struct Case { const char* name; std::function<void (KeyOwner&)> open; };
    // The menu rows hand the result number straight to the handler: 4 for export, 9 for a new
    // song, 13 for the palette. If the menu is renumbered, these must change with it.
    const Case cases[] = {
        { "export from the menu", [] (KeyOwner& t) { inside (t.editor()).handleMainMenuResult (4); } },
        { "new song from the menu", [] (KeyOwner& t) { inside (t.editor()).handleMainMenuResult (9); } },
        { "palette from the menu", [] (KeyOwner& t) { inside (t.editor()).handleMainMenuResult (13); } },
        // As X delivers Ctrl+P: the key's symbol and the control character it types.
        { "palette key", [] (KeyOwner& t) { t.h.pressKey (juce::KeyPress ('p', juce::ModifierKeys (juce::ModifierKeys::ctrlModifier), 0x10)); } },
        { "module dropped", [] (KeyOwner& t)
          {
              t.folder.createDirectory();
              t.editor().filesDropped ({ writeTinyModule (t.folder).getFullPathName() }, 400, 300);
          } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        KeyOwner t;
        // Both flags are set before the visibility is worked out again. The assert after it
        // secures the starting point, since with no card on screen any dialog would be on top.
        inside (t.editor()).welcomeFlags.cardDismissed = false;
        t.h.processor.setWelcomeShown (true);
        inside (t.editor()).updateWelcomeCardVisibility();
        ASSERT_TRUE (inside (t.editor()).welcomeCard.isVisible());

        c.open (t);
        t.h.pumpUntil ([&] { return t.editor().dialogHost().keyHolder() != nullptr; });
        // One more round of messages lets the layout and visibility changes finish. The dialog is
        // looked up after it, so the pointer and the bounds belong to what is on screen now.
        t.h.pump();
        auto* dialog = t.editor().dialogHost().keyHolder();
        ASSERT_NE (dialog, nullptr);

        // The dialog's own picture and the editor's agree at the dialog's centre.
        const auto centre = t.h.logicalBounds (*dialog).getCentre();
        // For a dialog of 400 by 300 this samples (200, 150) of the dialog painted alone, to be
        // compared with the same spot in the whole editor. If the card lay over it, the second
        // colour would be the card's. The dialog has to paint its centre opaquely, or what lies
        // behind would mix into the editor's picture.
        const auto own = testing_support::paintToImage (*dialog).getPixelAt (dialog->getWidth() / 2, dialog->getHeight() / 2);
        const auto shown = t.h.snapshot().getPixelAt (centre.x, centre.y);
        EXPECT_EQ (shown.toString(), own.toString());
        // The pixel only proves the centre is uncovered. This also rules out a card still showing
        // around the edges of the dialog.
        EXPECT_FALSE (inside (t.editor()).welcomeCard.isVisible());
    }
}

//============================================================================== help
TEST_F (KeyOwnerOnDesktop, HelpKeepsItsKeysAfterASettingsChoiceAndEscapeClosesIt)
{
    // Kept for the whole test and compared twice: after typing in the search field and again after
    // Escape.
    const auto before = patternsOf (inside (h.processor).song);
    inside (editor()).showHelpPanel (1);
    auto& help = inside (editor()).helpPanel;
    ASSERT_TRUE (focusReaches ([&] { return &help; }));

    // A choice in a settings drop-down, made with the mouse in the drop-down's own window: the
    // theme's, scrolled into view. The pane places its rows when it paints, which a slow run may
    // not have reached yet.
    help.settingsPane.revealPage ("general.theme");
    quornote::QuorNoteDocPane::DocChoiceControl* choice = nullptr;
    h.pumpUntil ([&]
    {
        // A child's bounds are in the pane's coordinates, so they can be tested against the pane's
        // own area. A drop-down that is only partly scrolled into view is refused, because a click
        // on it could land outside the visible part. The return line stores the match in choice as
        // it ends the wait.
        for (auto* child : help.settingsPane.getChildren())
            if (auto* c = dynamic_cast<quornote::QuorNoteDocPane::DocChoiceControl*> (child);
                c != nullptr && c->isShowing() && help.settingsPane.getLocalBounds().contains (c->getBounds()))
                return (choice = c) != nullptr;
        return false;
    });
    ASSERT_NE (choice, nullptr);
    // Picks an option other than the current one, so that the change can be seen: index 0 leads to
    // 1, and any other index leads to 0.
    const auto chosen = choice->getSelectedIndex() == 0 ? 1 : 0;
    testing_support::clickOnDisplay (*choice);
    ASSERT_TRUE (testing_support::clickMenuItem (choice->getOptions()[(size_t) chosen]));
    h.pumpUntil ([&] { return choice->getSelectedIndex() == chosen; });
    ASSERT_EQ (choice->getSelectedIndex(), chosen);

    // A click in the search field takes the keys: what is typed lands there, not in the grid.
    auto* found = h.find<juce::TextEditor> (&help.settingsPane);
    ASSERT_NE (found, nullptr);
    auto& field = *found;
    testing_support::clickOnDisplay (field);
    ASSERT_TRUE (focusReaches ([&] { return &field; }));
    for (const auto c : juce::String ("tem"))
        h.pressKey (juce::KeyPress ((int) c, {}, c));
    // After "tem" this leaves "te", which shows that Backspace edits the field and isn't taken by
    // the grid as a command to clear a cell.
    h.pressKey (juce::KeyPress (juce::KeyPress::backspaceKey));
    EXPECT_EQ (field.getText(), "te");
    EXPECT_EQ (EditorHarness::focused(), &field);
    EXPECT_TRUE (patternsOf (h.processor.getSong()) == before);

    // A single press has to close the panel although the search still holds "te".
    h.pressKey (juce::KeyPress (juce::KeyPress::escapeKey));
    h.pumpUntil ([&] { return ! help.isVisible(); });
    EXPECT_FALSE (help.isVisible());
    // KeyOwner turned edit mode on. It must still be on, so the Escape that closed the panel did
    // not act on the grid as well.
    EXPECT_TRUE (inside (editor()).patternEditor.isEditMode());
    EXPECT_TRUE (patternsOf (h.processor.getSong()) == before);
    h.pumpUntil ([&] { return EditorHarness::focused() == &inside (editor()).patternEditor; });
    EXPECT_EQ (EditorHarness::focused(), &inside (editor()).patternEditor) << "the keys are with " << focusedChain();
}

//============================================================================== every route to a dialog
namespace
{
/** One thing the program opens: how to tell that it is open, what holds its keys, and its text
    field when it has one. */
struct Opened
{
    const char* name;
    // Must return null while the thing is closed, because the routes test waits for null after
    // Escape. A component that always exists has to be reported through its visibility.
    std::function<juce::Component* (KeyOwner&)> holder;
    std::function<juce::TextEditor* (KeyOwner&)> field;
};

/** One way of opening it, as a user does it. */
struct Route
{
    const char* name;
    // False means that the route could not be followed. True does not promise that anything
    // opened; the test still waits for the holder.
    std::function<bool (KeyOwner&)> open;
};

/** A point inside the grid cell at row and track (first lane), in the grid's coordinates. */
juce::Point<int> cellPoint (PatternEditor& grid, int row, int track)
{
    // Tries one y after another from the top of the grid until rowAtY names the wanted row, which
    // gives the row's first pixel line. It then goes 12 right and 4 down to get off the cell's
    // edges: a row starting at y = 60 gives y = 64. A row that isn't on screen gives (0, 0).
    for (int y = inside (grid).getGridTop(); y < grid.getHeight(); ++y)
        if (inside (grid).rowAtY (y) == row)
            return { inside (grid).getLaneX (track, 0) + 12, y + 4 };
    return {};
}

// Always true, because the click itself reports nothing. If no menu appears, the helper that
// chooses the item afterwards is what fails the route.
bool openMainMenu (KeyOwner& t)
{
    testing_support::clickOnDisplay (inside (t.editor()).chromeBar.menuButton);
    return true;
}

// Right-clicks row 1 of track 0, where songWithNotes put note 61, so entries that concern a note
// have one to work on.
bool openCellMenu (KeyOwner& t)
{
    auto& grid = inside (t.editor()).patternEditor;
    testing_support::clickOnDisplay (grid, juce::ModifierKeys::rightButtonModifier, cellPoint (grid, 1, 0));
    return true;
}

// Aims half a chip's width in from the left edge and half way down the bar, to hit the middle of
// the first chip.
bool openChipMenu (KeyOwner& t)
{
    auto& bar = inside (t.editor()).tabLane.bar;
    testing_support::clickOnDisplay (bar, juce::ModifierKeys::rightButtonModifier, { QuorNoteInstrumentBar::chipWidth / 2, bar.getHeight() / 2 });
    return true;
}

// The function and the text are captured by copy because the route is run long after this call.
// The menu name is kept as a bare pointer, so pass a string literal. If opening fails, the item is
// not looked for.
Route byMouse (const char* menu, std::function<bool (KeyOwner&)> openMenu, juce::String item)
{
    return { menu, [openMenu, item] (KeyOwner& t) { return openMenu (t) && testing_support::clickMenuItem (item); } };
}

// Only the choice of the item is made with keys; the menu itself is still opened by the mouse
// click in openMenu.
Route byKeys (const char* menu, std::function<bool (KeyOwner&)> openMenu, juce::String item)
{
    return { menu, [openMenu, item] (KeyOwner& t) { return openMenu (t) && testing_support::chooseMenuItemByKeys (t.editor(), item); } };
}

Route byPalette (juce::String title)
{
    return { "palette", [title] (KeyOwner& t)
    {
        t.h.pressKey (juce::KeyPress ('p', juce::ModifierKeys (juce::ModifierKeys::ctrlModifier), 0x10));
        // The title may only be typed once the palette has the focus. Sooner, its letters would go
        // to the grid in edit mode.
        if (! t.focusReaches ([&t] { return t.editor().dialogHost().commandPalette().get(); }))
            return false;
        for (const auto c : title)
            t.h.pressKey (juce::KeyPress ((int) c, {}, c));
        // Return runs whatever the palette has selected, so the title must be distinct enough to
        // bring the wanted command to the top. Whether it did is left for the caller to see from
        // what opens.
        t.h.pressKey (juce::KeyPress (juce::KeyPress::returnKey));
        return true;
    } };
}

} // namespace

TEST (KeyRoutesOnDesktop, WhatAMenuThePaletteOrAShortcutOpensTakesTheKeysAndEscapeClosesIt)
{
    // The panel is a member of the editor and exists all the time, so visibility decides between
    // the panel and null. This is what lets the wait after Escape end.
    const auto help = [] (KeyOwner& t) -> juce::Component* { return inside (t.editor()).helpPanel.isVisible() ? &inside (t.editor()).helpPanel : nullptr; };
    const auto modal = [] (KeyOwner& t) -> juce::Component* { return t.editor().dialogHost().activeModal().get(); };
    const auto none = [] (KeyOwner&) -> juce::TextEditor* { return nullptr; };

    struct Case { Opened opened; std::vector<Route> routes; };
    const std::vector<Case> cases = {
        { { "help", help, [] (KeyOwner& t) { return showingField (inside (t.editor()).helpPanel.helpPane); } },
          { byMouse ("menu by mouse", openMainMenu, "Help..."), byKeys ("menu by keys", openMainMenu, "Help..."), byPalette ("Open Help") } },
        { { "settings", help, [] (KeyOwner& t) { return showingField (inside (t.editor()).helpPanel.settingsPane); } },
          { byMouse ("menu by mouse", openMainMenu, "Settings..."), byKeys ("menu by keys", openMainMenu, "Settings..."), byPalette ("Open Settings") } },
        { { "export", [] (KeyOwner& t) -> juce::Component* { return t.editor().dialogHost().exportAudioDialog().get(); }, none },
          { byMouse ("menu by mouse", openMainMenu, "Export audio..."), byKeys ("menu by keys", openMainMenu, "Export audio..."), byPalette ("Export audio") } },
        { { "value picker", [] (KeyOwner& t) { return calloutOf (inside (t.editor()).openValuePicker.getComponent()); }, none },
          { byMouse ("cell menu by mouse", openCellMenu, "Note Volume..."), byKeys ("cell menu by keys", openCellMenu, "Note Volume..."),
            byPalette ("Set master volume") } },
        { { "rename prompt", modal, [] (KeyOwner& t) { return t.editor().dialogHost().activeModal().get() != nullptr ? showingField (*t.editor().dialogHost().activeModal().get()) : nullptr; } },
          { byMouse ("instrument menu by mouse", openChipMenu, "Rename..."), byKeys ("instrument menu by keys", openChipMenu, "Rename..."),
            byPalette ("Rename instrument") } },
        { { "go to line prompt", modal, [] (KeyOwner& t) { return t.editor().dialogHost().activeModal().get() != nullptr ? showingField (*t.editor().dialogHost().activeModal().get()) : nullptr; } },
          { { "shortcut", [] (KeyOwner& t) { t.h.pressKey (juce::KeyPress ('g', juce::ModifierKeys (juce::ModifierKeys::ctrlModifier), 0x07)); return true; } },
            byMouse ("cell menu by mouse", openCellMenu, "Go To Line...") } },
        { { "effect picker", [] (KeyOwner& t) -> juce::Component* { return t.editor().dialogHost().effectPickerModal().get(); }, none },
          { byMouse ("cell menu by mouse", openCellMenu, "Choose Effect..."), byKeys ("cell menu by keys", openCellMenu, "Choose Effect...") } },
    };

    // Nineteen combinations, each with its own KeyOwner, so the song, the history and the focus
    // begin the same way every time.
    for (const auto& c : cases)
        for (const auto& route : c.routes)
        {
            SCOPED_TRACE (std::string (c.opened.name) + " by " + route.name);
            KeyOwner t;
            auto& h = t.h;
            const auto editor = [&t]() -> QuorNoteEditor& { return t.editor(); };
            const auto focusReaches = [&t] (const std::function<juce::Component*()>& holder) { return t.focusReaches (holder); };
            const auto before = patternsOf (inside (h.processor).song);
            const auto holder = [&] { return c.opened.holder (t); };

            ASSERT_TRUE (route.open (t));
            h.pumpUntil ([&] { return holder() != nullptr; });
            ASSERT_NE (holder(), nullptr);
            EXPECT_TRUE (focusReaches (holder));

            // Backspace comes before the letters on purpose: pressed last, it would eat the 7 and
            // the field would end in "q". The check below looks only at the end of the text
            // because a prompt may open with a name already filled in.
            for (const auto& key : { juce::KeyPress (juce::KeyPress::backspaceKey), juce::KeyPress (juce::KeyPress::deleteKey),
                                     juce::KeyPress ('q', {}, 'q'), juce::KeyPress ('7', {}, '7') })
                h.pressKey (key);

            EXPECT_TRUE (patternsOf (h.processor.getSong()) == before);
            EXPECT_TRUE (inside (editor()).patternEditor.isEditMode());
            if (auto* field = c.opened.field (t))
            {
                EXPECT_TRUE (field->getText().endsWith ("q7")) << field->getText();
            }

            // One Escape must do, even where "q7" has just been typed into a search field.
            h.pressKey (juce::KeyPress (juce::KeyPress::escapeKey));
            h.pumpUntil ([&] { return holder() == nullptr; });
            EXPECT_EQ (holder(), nullptr);
            EXPECT_TRUE (inside (editor()).patternEditor.isEditMode());
            EXPECT_TRUE (patternsOf (h.processor.getSong()) == before);
            // This KeyOwner has made no edit of its own, so an undo step here could only have come
            // from a leaked key, the route or the dialog.
            EXPECT_FALSE (h.processor.canUndo());
            h.pumpUntil ([&] { return EditorHarness::focused() == &inside (editor()).patternEditor; });
            EXPECT_EQ (EditorHarness::focused(), &inside (editor()).patternEditor);
        }
}

//============================================================================== value picker
TEST (KeyRoutesOnDesktop, EscapeOnAValuePickerFromAMouseMenuChoiceLeavesTheHistoryAsItWas)
{
    struct Case { const char* holder; std::function<void (KeyOwner&, quornote::ValuePicker&)> press; };
    const auto escape = juce::KeyPress (juce::KeyPress::escapeKey);
    const Case cases[] = {
        { "where the menu left the keys", [escape] (KeyOwner& t, quornote::ValuePicker&) { t.h.pressKey (escape); } },
        // Pressed before anything can move the focus on: the key goes to the call-out box itself.
        { "the grid behind the picker", [escape] (KeyOwner& t, quornote::ValuePicker&)
          {
              inside (t.editor()).patternEditor.grabKeyboardFocus();
              t.editor().getPeer()->handleKeyPress (escape);
              t.h.pump();
          } },
        { "the picker's OK button", [escape] (KeyOwner& t, quornote::ValuePicker& picker)
          {
              // JUCE offers a key to the focused component first and then to its parents, so from
              // here Escape has to pass through a child of the picker before the call-out can act
              // on it.
              picker.getOkButton().grabKeyboardFocus();
              t.h.pressKey (escape);
          } },
        { "the picker's fader", [escape] (KeyOwner& t, quornote::ValuePicker& picker)
          {
              picker.getFader().grabKeyboardFocus();
              t.h.pressKey (escape);
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.holder);
        KeyOwner t;
        auto& h = t.h;

        // An edit undone: its redo must survive the picker.
        h.pressKey (juce::KeyPress (juce::KeyPress::deleteKey));
        h.pressKey (juce::KeyPress ('z', juce::ModifierKeys (juce::ModifierKeys::ctrlModifier), 0x1a));
        // One delete, taken back, leaves nothing to undo and one step to redo. A step recorded by
        // the picker would show in canUndo, and a lost redo in canRedo, even with the patterns
        // unchanged.
        ASSERT_FALSE (h.processor.canUndo());
        ASSERT_TRUE (h.processor.canRedo());
        const auto before = patternsOf (inside (h.processor).song);

        // The volume of a note, chosen with the mouse from the cell's menu.
        ASSERT_TRUE (openCellMenu (t) && testing_support::clickMenuItem ("Note Volume..."));
        h.pumpUntil ([&] { return inside (t.editor()).openValuePicker != nullptr; });
        // This raw pointer is good only until the key is pressed. After that the test asks
        // openValuePicker instead, which turns null once the picker is gone.
        auto* picker = inside (t.editor()).openValuePicker.getComponent();
        ASSERT_NE (picker, nullptr);
        // The call-out takes the focus by itself some messages after it appears. Waiting for that
        // keeps it from overriding the focus that the case is about to set.
        h.pumpUntil ([&] { return calloutOf (picker) != nullptr && calloutOf (picker)->hasKeyboardFocus (true); });

        c.press (t, *picker);
        h.pumpUntil ([&] { return inside (t.editor()).openValuePicker == nullptr; });
        EXPECT_EQ (inside (t.editor()).openValuePicker.getComponent(), nullptr);
        EXPECT_TRUE (patternsOf (h.processor.getSong()) == before);
        EXPECT_FALSE (h.processor.canUndo());
        EXPECT_TRUE (h.processor.canRedo());
        h.pumpUntil ([&] { return EditorHarness::focused() == &inside (t.editor()).patternEditor; });
        EXPECT_EQ (EditorHarness::focused(), &inside (t.editor()).patternEditor);
    }
}

//============================================================================== a click right after Escape
namespace
{
/** Escape, then a click at the centre of `target` (or at `at` in its coordinates), delivered to
    the window's peer in one go, as the display hands over a key and a click that were queued
    together: no turn of the message loop runs between them. */
void escapeThenClick (juce::Component& target, juce::ModifierKeys::Flags button, juce::Point<int> at = { -1, -1 })
{
    // A failed assert in a helper leaves only the helper. The test that called it carries on and
    // then reports that no menu opened.
    auto* peer = target.getPeer();
    ASSERT_NE (peer, nullptr);
    testing_support::readPendingDisplayEvents (*peer);

    // A negative x stands for no point given and selects the centre: in a target of 100 by 40 that
    // is (50, 20).
    const auto local = at.x < 0 ? target.getLocalBounds().getCentre() : at;
    // The peer expects positions in its own component's coordinates, so the point is converted
    // from the target's.
    const auto position = peer->getComponent().getLocalPoint (&target, local).toFloat();
    const auto mouse = juce::MouseInputSource::InputSourceType::mouse;
    const auto time = juce::Time::currentTimeMillis();
    // A reference to JUCE's global state and not a copy, so the changes below are seen by all code
    // that asks which buttons are down. The button must be cleared again before returning.
    auto& mods = juce::ModifierKeys::currentModifiers;
    mods = mods.withoutMouseButtons();

    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
    // A move with no button down, so the mouse is already over the target when the press arrives.
    // The press follows 10 ms later and the release 50 ms after that, all from one base time so
    // that their order holds.
    peer->handleMouseEvent (mouse, position, mods, juce::MouseInputSource::defaultPressure, 0.0f, time);
    mods = mods.withFlags (button);
    peer->handleMouseEvent (mouse, position, mods, juce::MouseInputSource::defaultPressure, 0.0f, time + 10);
    mods = mods.withoutMouseButtons();
    peer->handleMouseEvent (mouse, position, mods, juce::MouseInputSource::defaultPressure, 0.0f, time + 60);
    testing_support::pumpMessages();
}
} // namespace

TEST (KeyRoutesOnDesktop, AClickRightAfterEscapeOnWhatThePaletteOpenedIsNotLost)
{
    // Hides the struct of the same name declared further up; this one adds the title to type into
    // the palette and has no text field.
    struct Opened { const char* name; juce::String title; std::function<juce::Component* (KeyOwner&)> holder; };
    const std::vector<Opened> opened = {
        { "export", "Export audio", [] (KeyOwner& t) -> juce::Component* { return t.editor().dialogHost().exportAudioDialog().get(); } },
        { "rename prompt", "Rename instrument", [] (KeyOwner& t) -> juce::Component* { return t.editor().dialogHost().activeModal().get(); } },
        { "help", "Open Help", [] (KeyOwner& t) -> juce::Component* { return inside (t.editor()).helpPanel.isVisible() ? &inside (t.editor()).helpPanel : nullptr; } },
    };
    struct Click { const char* name; std::function<juce::Component& (KeyOwner&)> target; juce::ModifierKeys::Flags button;
                   std::function<juce::Point<int> (KeyOwner&)> at; };
    const std::vector<Click> clicks = {
        { "menu button", [] (KeyOwner& t) -> juce::Component& { return inside (t.editor()).chromeBar.menuButton; }, juce::ModifierKeys::leftButtonModifier,
          [] (KeyOwner&) { return juce::Point<int> (-1, -1); } },
        { "right-click on a cell", [] (KeyOwner& t) -> juce::Component& { return inside (t.editor()).patternEditor; }, juce::ModifierKeys::rightButtonModifier,
          [] (KeyOwner& t) { return cellPoint (inside (t.editor()).patternEditor, 1, 0); } },
    };

    // Six combinations, each in a new editor, so a menu left open by a failed one can't disturb
    // the next.
    for (const auto& o : opened)
        for (const auto& click : clicks)
        {
            SCOPED_TRACE (std::string (o.name) + ", then " + click.name);
            KeyOwner t;
            ASSERT_TRUE (byPalette (o.title).open (t));
            t.h.pumpUntil ([&] { return o.holder (t) != nullptr; });
            ASSERT_TRUE (t.focusReaches ([&] { return o.holder (t); }));

            escapeThenClick (click.target (t), click.button, click.at (t));
            // An expectation and not an assert, so that the focus is still examined when no menu
            // came.
            EXPECT_NE (testing_support::waitForMenu(), nullptr) << "the click opened its menu";
            EXPECT_EQ (o.holder (t), nullptr);

            // The menu holds the keys; Escape closes it and they come back to the grid.
            if (testing_support::openMenuWindow() != nullptr)
            {
                t.h.pressKey (juce::KeyPress (juce::KeyPress::escapeKey));
                testing_support::pumpUntilHolds ([] { return testing_support::openMenuWindow() == nullptr; });
            }
            t.h.pumpUntil ([&t] { return EditorHarness::focused() == &inside (t.editor()).patternEditor; });
            EXPECT_EQ (EditorHarness::focused(), &inside (t.editor()).patternEditor) << "the keys are with " << focusedChain();
        }
}

//============================================================================== searches of Help and Settings
TEST (KeyRoutesOnDesktop, HelpAndSettingsEachOpenOnTheirOwnLastSearch)
{
    // One editor for the whole test, because what the panel remembers from one opening to the next
    // is the very thing being tested.
    KeyOwner t;
    auto& help = inside (t.editor()).helpPanel;
    const auto typeWord = [&t] (const juce::String& word)
    {
        for (const auto c : word)
            t.h.pressKey (juce::KeyPress ((int) c, {}, c));
    };
    // Help is tab 0 and Settings tab 1 of the same panel, so visibility alone doesn't tell which
    // one opened. The result is true only when the focus is in that tab's own search field, which
    // makes it right to type straight away.
    const auto openedBy = [&t, &help] (const Route& route, int tab)
    {
        if (! route.open (t))
            return false;
        t.h.pumpUntil ([&] { return help.isVisible() && help.currentTab == tab; });
        auto& field = (tab == 0 ? help.helpPane : help.settingsPane).searchField;
        return t.focusReaches ([&field] { return &field; });
    };
    // Closes without clearing, so the text in the search field is there to be found at the next
    // opening.
    const auto closeHelp = [&t, &help]
    {
        t.h.pressKey (juce::KeyPress (juce::KeyPress::escapeKey));
        t.h.pumpUntil ([&] { return ! help.isVisible(); });
    };

    ASSERT_TRUE (openedBy (byPalette ("Open Help"), 0));
    typeWord ("shortcut");
    EXPECT_EQ (help.helpPane.searchField.getText(), "shortcut");
    closeHelp();

    // Settings by the menu and by the palette: none of Help's search, every section listed.
    for (const auto& route : { byMouse ("menu by mouse", openMainMenu, "Settings..."), byPalette ("Open Settings") })
    {
        SCOPED_TRACE (route.name);
        ASSERT_TRUE (openedBy (route, 1));
        EXPECT_EQ (help.settingsPane.searchField.getText(), "");
        // The field's text and the text the list is filtered by are separate members. An empty
        // field over a list still filtered by "shortcut" would pass the line above but not this
        // one.
        EXPECT_EQ (help.settingsPane.searchText, "");
        EXPECT_FALSE (help.settingsPane.listedSections().empty());
        closeHelp();
    }

    // Help again: its own last search, which the next word typed replaces.
    ASSERT_TRUE (openedBy (byMouse ("menu by mouse", openMainMenu, "Help..."), 0));
    EXPECT_EQ (help.helpPane.searchField.getText(), "shortcut");
    typeWord ("fade");
    // Were the new word added to the old one, this would read "shortcutfade".
    EXPECT_EQ (help.helpPane.searchField.getText(), "fade");
    closeHelp();

    // A search of Settings that finds nothing stays Settings' own and says how to clear it.
    ASSERT_TRUE (openedBy (byPalette ("Open Settings"), 1));
    typeWord ("qqqq");
    EXPECT_TRUE (help.settingsPane.listedSections().empty());
    EXPECT_TRUE (quornote::emptySectionMessage (help.settingsPane.searchText).contains ("Clear the search field"));
    closeHelp();
    ASSERT_TRUE (openedBy (byPalette ("Open Help"), 0));
    // Still "fade" and not "qqqq": the failed search in Settings did not cross over into Help.
    EXPECT_EQ (help.helpPane.searchField.getText(), "fade");
    closeHelp();
}
} // namespace editor_key_owner_test
