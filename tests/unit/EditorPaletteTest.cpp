#include "DisplayAtoms.h"
#include "PaletteInternals.h"
#include "EditorHarness.h"
#include "GuiEvents.h"
#include "SamplerShellRig.h"
#include "WrapperType.h"
#include "core/StateKeys.h"
#include "ui/help/DocModel.h"
#include "ui/look/ColourTheme.h"

#include <gtest/gtest.h>

#include <cmath>

namespace editor_palette_test
{
using testing_support::EditorHarness;

namespace
{
const juce::ModifierKeys ctrl (juce::ModifierKeys::ctrlModifier), alt (juce::ModifierKeys::altModifier);

/** A few commands of the editor's own, added after the (possibly empty) fixed ones. */
struct FixtureCommands
{
    int undoRuns = 0, lockedRuns = 0, extraRuns = 0;
    bool lockedAvailable = false;
    bool withExtra = false;

    void install (QuorNoteEditor& editor)
    {
        inside (editor).registerFixedCommands = false;
        inside (editor).addTestCommands = [this, &editor] (quornote::CatalogueBuilder& b)
        {
            b.addCommand ("Undo", "Step back one edit.", "Edit", "Ctrl+Z", {}, [this, &editor] { ++undoRuns; inside (editor).patternEditor.undo(); });
            b.addCommandWithPredicate ("Locked thing", "Only sometimes.", "Test", {}, [this] { return lockedAvailable; },
                                       [this] { ++lockedRuns; });
            if (withExtra)
                b.addCommand ("Extra", "", "Test", "", {}, [this] { ++extraRuns; });
        };
    }
};

/** Builds the editor with the fixture commands in place before its first build runs. */
QuorNoteEditor& openWith (EditorHarness& h, FixtureCommands& fixture)
{
    h.editor = std::make_unique<QuorNoteEditor> (h.processor);
    fixture.install (*h.editor);
    h.editor->setSize (920, 667);
    h.pump();
    return *h.editor;
}

/** Asks for the palette as Ctrl+P does and lets the build run. */
quornote::CommandPaletteModal* openPalette (EditorHarness& h, QuorNoteEditor& e)
{
    inside (e).postCommandPalette (false);
    h.pump();
    return e.dialogHost().commandPalette().get();
}

int palettesIn (QuorNoteEditor& e)
{
    int count = 0;
    for (auto* child : inside (e).content.getChildren())
        count += dynamic_cast<quornote::CommandPaletteModal*> (child) != nullptr ? 1 : 0;
    return count;
}

std::vector<juce::String> registryIds (QuorNoteEditor& e)
{
    std::vector<juce::String> ids;
    for (const auto& c : inside (e).runnableCommands)
        ids.push_back (c.id);
    return ids;
}

/** The first documentation entry of the running program: a help page, or a settings entry
    while the help pages are not written. */
PaletteEntry firstDocEntry()
{
    std::vector<PaletteEntry> docs;
    addDocPaletteEntries (docs, {});
    fillEmptyPaletteIds (docs);
    return docs.empty() ? PaletteEntry() : docs.front();
}
} // namespace

TEST (EditorPalette, TwoQueuedRequestsOpenOnePalette)
{
    EditorHarness h;
    FixtureCommands fixture;
    auto& e = openWith (h, fixture);
    inside (e).postCommandPalette (false);
    inside (e).postCommandPalette (false);
    h.pump();
    ASSERT_NE (e.dialogHost().commandPalette().get(), nullptr);
    EXPECT_EQ (palettesIn (e), 1);
    EXPECT_EQ (e.dialogHost().commandPalette().get()->getBounds(), inside (e).content.getLocalBounds());
    EXPECT_TRUE (e.dialogHost().commandPalette().get()->isCurrentlyModal());

    // Its entries: the fixture commands, then help and settings, with unique ids.
    const auto& entries = PaletteInternals (*e.dialogHost().commandPalette().get()).entries;
    ASSERT_GE (entries.size(), 2u);
    EXPECT_EQ (entries.front().title, "Undo");
    EXPECT_TRUE (entries.back().isDocEntry);
    EXPECT_EQ (inside (e).runnableCommands.size(), entries.size());
}

TEST (EditorPalette, RebuildWhileOpenKeepsTheEarlierRegistry)
{
    EditorHarness h;
    FixtureCommands fixture;
    auto& e = openWith (h, fixture);
    ASSERT_NE (openPalette (h, e), nullptr);
    const auto before = registryIds (e);

    fixture.withExtra = true;
    inside (e).postCommandPalette (true);
    h.pump();
    EXPECT_EQ (registryIds (e), before);

    // Ctrl+P in the palette closes it, and the editor opens none.
    EXPECT_TRUE (e.dialogHost().commandPalette().get()->keyPressed (juce::KeyPress ('P', ctrl, 0)));
    h.pump();
    EXPECT_EQ (e.dialogHost().commandPalette().get(), nullptr);
    EXPECT_EQ (palettesIn (e), 0);

    // The next build sees the new command.
    inside (e).postCommandPalette (true);
    h.pump();
    EXPECT_EQ (registryIds (e).size(), before.size() + 1);
}

TEST (EditorPalette, FavouriteKeysWorkRightAfterConstruction)
{
    EditorHarness h;
    h.processor.togglePaletteFavourite ("test.locked-thing");
    h.processor.togglePaletteFavourite ("edit.undo");
    h.processor.togglePaletteFavourite ("test.gone");
    const auto doc = firstDocEntry();
    ASSERT_TRUE (doc.isDocEntry);
    h.processor.togglePaletteFavourite (doc.id);

    FixtureCommands fixture;
    auto& e = openWith (h, fixture);
    ASSERT_EQ (e.dialogHost().commandPalette().get(), nullptr);

    // An unavailable pin and a stale one are consumed and run nothing; an empty slot too.
    EXPECT_TRUE (e.keyPressed (juce::KeyPress ('1', alt, 0)));
    EXPECT_TRUE (e.keyPressed (juce::KeyPress ('3', alt, 0)));
    EXPECT_TRUE (e.keyPressed (juce::KeyPress ('9', alt, 0)));
    EXPECT_EQ (fixture.lockedRuns, 0);

    fixture.lockedAvailable = true;
    e.keyPressed (juce::KeyPress ('1', alt, 0));
    EXPECT_EQ (fixture.lockedRuns, 1);
    e.keyPressed (juce::KeyPress ('2', alt, 0));
    EXPECT_EQ (fixture.undoRuns, 1);
    EXPECT_TRUE (h.processor.getPaletteRecents().isEmpty());   // Alt+n records nothing

    // A pinned help page opens the help panel on its Help tab, a settings entry on Settings.
    ASSERT_FALSE (inside (e).helpPanel.isVisible());
    e.keyPressed (juce::KeyPress ('4', alt, 0));
    EXPECT_TRUE (inside (e).helpPanel.isVisible());
    EXPECT_EQ (inside (e).helpPanel.currentTab, doc.category == "Help" ? 0 : 1);
}

TEST (EditorPalette, CtrlPThenTypingAndReturnRunsUndo)
{
    EditorHarness h;
    FixtureCommands fixture;
    auto& e = openWith (h, fixture);

    EXPECT_TRUE (e.keyPressed (juce::KeyPress ('P', ctrl, 0)));
    h.pump();
    auto* palette = e.dialogHost().commandPalette().get();
    ASSERT_NE (palette, nullptr);
    // Ctrl+P while open asks for nothing more.
    EXPECT_TRUE (e.keyPressed (juce::KeyPress ('p', ctrl, 0)));
    h.pump();
    EXPECT_EQ (palettesIn (e), 1);

    for (const char c : std::string ("und"))
        palette->keyPressed (juce::KeyPress (c, {}, (juce::juce_wchar) c));
    palette->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_EQ (fixture.undoRuns, 1);
    EXPECT_EQ (h.processor.getPaletteRecents(), juce::StringArray ("Undo"));
    h.pump();
    EXPECT_EQ (e.dialogHost().commandPalette().get(), nullptr);
}

TEST (EditorPalette, AHelpJumpOpensItsSectionWithoutAnEarlierSearch)
{
    EditorHarness h;
    FixtureCommands fixture;
    auto& e = openWith (h, fixture);
    auto& pane = inside (e).helpPanel.helpPane;

    // A search in Help, then Help closed as the user leaves it.
    inside (e).showHelpPanel (0);
    pane.searchField.setText ("fade", true);
    h.pump();
    ASSERT_EQ (pane.searchText, "fade");
    inside (e).helpPanel.onClose();
    h.pump();

    // A help page of a section where nothing reads "fade".
    const quornote::DocPage* target = nullptr;
    for (const auto& page : quornote::helpPages())
    {
        bool anyMatch = false;
        for (const auto* other : quornote::pagesInSection (quornote::helpPages(), page.sectionId))
            anyMatch = anyMatch || pane.pageMatchesSearch (*other);
        if (! anyMatch && ! page.id.contains ("future"))
        {
            target = &page;
            break;
        }
    }
    ASSERT_NE (target, nullptr);

    auto* palette = openPalette (h, e);
    ASSERT_NE (palette, nullptr);
    const auto title = ("Help: " + target->title).toStdString();
    PaletteInternals inside (*palette);
    inside.selected = -1;
    for (size_t i = 0; i < inside.results.size(); ++i)
        if (inside.results[i].entry->title == title)
            inside.selected = (int) i;
    ASSERT_GE (inside.selected, 0) << title;
    inside.runSelected();
    h.pump();

    ASSERT_TRUE (::inside (e).helpPanel.isVisible());
    EXPECT_EQ (pane.currentSectionId, target->sectionId);
    EXPECT_TRUE (pane.searchField.getText().isEmpty());
    EXPECT_TRUE (pane.pageMatchesSearch (*target)) << "the page shows";
}

TEST (EditorPalette, PinsAndRecentsPersistAcrossEditors)
{
    EditorHarness h;
    FixtureCommands fixture;
    {
        auto& e = openWith (h, fixture);
        auto* palette = openPalette (h, e);
        palette->keyPressed (juce::KeyPress ('F', ctrl, 0));   // pins the top command
        palette->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
        palette->keyPressed (juce::KeyPress ('F', ctrl, 0));
        EXPECT_EQ (h.processor.getPaletteFavourites(), juce::StringArray ("edit.undo", "test.locked-thing"));
        palette->keyPressed (juce::KeyPress (juce::KeyPress::downKey, juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 0));
        EXPECT_EQ (h.processor.getPaletteFavourites(), juce::StringArray ("edit.undo", "test.locked-thing"));   // not in the Favourites view
        palette->keyPressed (juce::KeyPress (juce::KeyPress::tabKey));
        palette->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
        palette->keyPressed (juce::KeyPress (juce::KeyPress::upKey, juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 0));
        EXPECT_EQ (h.processor.getPaletteFavourites(), juce::StringArray ("test.locked-thing", "edit.undo"));
        h.close();
        h.pump();
    }

    auto& e = openWith (h, fixture);
    auto* reopened = openPalette (h, e);
    EXPECT_EQ (PaletteInternals (*reopened).favourites, (std::vector<juce::String> { "test.locked-thing", "edit.undo" }));
    e.keyPressed (juce::KeyPress ('2', alt, 0));   // behind the open palette the editor's keys do nothing
    EXPECT_EQ (fixture.undoRuns, 0);
    reopened->close();
    h.pump();
    e.keyPressed (juce::KeyPress ('2', alt, 0));   // the palette closed, the editor's keys still know the registry
    EXPECT_EQ (fixture.undoRuns, 1);
}

TEST (EditorPalette, DestroyedEditorRunsNothing)
{
    {
        EditorHarness h;
        FixtureCommands fixture;
        auto& e = openWith (h, fixture);
        inside (e).postCommandPalette (false);
        h.close();
        h.pump();
        EXPECT_EQ (fixture.undoRuns, 0);
    }
    {
        EditorHarness h;
        FixtureCommands fixture;
        auto& e = openWith (h, fixture);
        auto* palette = openPalette (h, e);
        ASSERT_NE (palette, nullptr);
        palette->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
        h.close();   // the posted release finds no editor
        h.pump();
        EXPECT_EQ (fixture.undoRuns, 0);
    }
}

TEST (EditorPaletteOnDesktop, AfterARunTheGridHasTheFocus)
{
    EditorHarness h;
    FixtureCommands fixture;
    fixture.lockedAvailable = true;
    auto& e = openWith (h, fixture);
    h.showOnDesktop();

    const auto openAndRun = [&h, &e] (const std::string& query)
    {
        inside (e).postCommandPalette (false);
        h.pumpUntil ([&e] { return e.dialogHost().commandPalette().get() != nullptr && e.dialogHost().commandPalette().get()->hasKeyboardFocus (true); });
        ASSERT_NE (e.dialogHost().commandPalette().get(), nullptr);
        EXPECT_TRUE (e.dialogHost().commandPalette().get()->hasKeyboardFocus (true));
        for (const char c : query)
            e.dialogHost().commandPalette().get()->keyPressed (juce::KeyPress (c, {}, (juce::juce_wchar) c));
        e.dialogHost().commandPalette().get()->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    };

    openAndRun ("locked");
    h.pumpUntil ([&e] { return e.dialogHost().commandPalette().get() == nullptr && inside (e).patternEditor.hasKeyboardFocus (true); });
    EXPECT_EQ (fixture.lockedRuns, 1);
    EXPECT_TRUE (inside (e).patternEditor.hasKeyboardFocus (true));

    // A settings entry keeps the focus on the help panel.
    openAndRun ("settings:");
    h.pumpUntil ([&e] { return e.dialogHost().commandPalette().get() == nullptr; });
    h.pump();
    EXPECT_TRUE (inside (e).helpPanel.isVisible());
    EXPECT_EQ (inside (e).helpPanel.currentTab, 1);
    EXPECT_TRUE (inside (e).helpPanel.hasKeyboardFocus (true));
}

namespace
{
/** The editor on the desktop with the palette opened by Ctrl+P and holding the keys. */
quornote::CommandPaletteModal* openPaletteOnDesktop (EditorHarness& h, QuorNoteEditor& e)
{
    h.showOnDesktop();
    h.pressKey (juce::KeyPress ('p', ctrl, 0));
    h.pumpUntil ([&e] { return e.dialogHost().commandPalette().get() != nullptr && e.dialogHost().commandPalette().get()->hasKeyboardFocus (true); });
    return e.dialogHost().commandPalette().get();
}

void typeInto (EditorHarness& h, const std::string& text)
{
    for (const char c : text)
        h.pressKey (juce::KeyPress ((int) c, {}, (juce::juce_wchar) c));
}

/** The song with one instrument, current, of this one sound across the keys. */
void songOfOneSound (EditorHarness& h, const core::Sample& sample)
{
    auto song = h.processor.getSong();
    core::Instrument instrument;
    instrument.samples = { sample };
    instrument.regions = { testing_support::keyRegion (0, 0, 119) };
    song.instruments = { instrument };
    h.processor.setSong (std::move (song), false);
    h.processor.setActiveInstrument (0);
}

const core::Sample& soundOf (const EditorHarness& h)
{
    return h.processor.getSong().instruments.front().samples.front();
}

/** The value picker a palette command opens, found by its words and run with Return, once it
    holds the keys; null when none opens. */
quornote::ValuePicker* openPickerByPalette (EditorHarness& h, QuorNoteEditor& e, const char* command)
{
    if (openPaletteOnDesktop (h, e) == nullptr)
        return nullptr;
    typeInto (h, command);
    h.pressKey (juce::KeyPress (juce::KeyPress::returnKey));
    h.pumpUntil ([&h] { auto* p = h.find<quornote::ValuePicker>(); return p != nullptr && p->hasKeyboardFocus (true); });
    return h.find<quornote::ValuePicker>();
}

/** Return in the open picker, and the picker gone. */
void closeWithReturn (EditorHarness& h)
{
    h.pressKey (juce::KeyPress (juce::KeyPress::returnKey));
    h.pumpUntil ([&h] { return h.find<quornote::ValuePicker>() == nullptr; });
}

/** Keys for an open value picker as the display hands them: digits, < Backspace, ^ Up, ~ Down. */
void typeIntoPicker (EditorHarness& h, const char* keys)
{
    for (const auto* p = keys; *p != 0; ++p)
    {
        if (*p == '<')       h.pressKey (juce::KeyPress (juce::KeyPress::backspaceKey));
        else if (*p == '^')  h.pressKey (juce::KeyPress (juce::KeyPress::upKey));
        else if (*p == '~')  h.pressKey (juce::KeyPress (juce::KeyPress::downKey));
        else                 h.pressKey (juce::KeyPress ((int) *p, {}, (juce::juce_wchar) *p));
    }
}
} // namespace

TEST (EditorPaletteOnDesktop, CtrlASelectsTheSearchAndWhatIsTypedReplacesIt)
{
    EditorHarness h;
    FixtureCommands fixture;
    auto& e = openWith (h, fixture);
    auto* palette = openPaletteOnDesktop (h, e);
    ASSERT_NE (palette, nullptr);
    PaletteInternals inside (*palette);

    typeInto (h, "new patte");
    EXPECT_EQ (inside.query, "new patte");
    h.pressKey (juce::KeyPress ('a', ctrl, 1));   // as the display reports Ctrl+A
    EXPECT_EQ (inside.query, "new patte") << "selecting changes nothing yet";
    typeInto (h, "export");
    EXPECT_EQ (inside.query, "export");

    // Backspace and Delete take a selected search away whole; alone, Backspace takes a letter.
    h.pressKey (juce::KeyPress (juce::KeyPress::backspaceKey));
    EXPECT_EQ (inside.query, "expor");
    h.pressKey (juce::KeyPress ('a', ctrl, 1));
    h.pressKey (juce::KeyPress (juce::KeyPress::backspaceKey));
    EXPECT_EQ (inside.query, "");
    typeInto (h, "undo");
    h.pressKey (juce::KeyPress ('a', ctrl, 1));
    h.pressKey (juce::KeyPress (juce::KeyPress::deleteKey));
    EXPECT_EQ (inside.query, "");

    // A selection that nothing replaced goes with a click: the next letter is added.
    typeInto (h, "un");
    h.pressKey (juce::KeyPress ('a', ctrl, 1));
    inside.contentClicked (palette->getContentBounds().getTopLeft() + juce::Point<int> (40, 20));
    typeInto (h, "d");
    EXPECT_EQ (inside.query, "und");
}

TEST (EditorPaletteOnDesktop, ATypedLetterIsDrawnBeforeTheNextKey)
{
    EditorHarness h;
    FixtureCommands fixture;
    auto& e = openWith (h, fixture);
    auto* palette = openPaletteOnDesktop (h, e);
    ASSERT_NE (palette, nullptr);
    PaletteInternals inside (*palette);

    const auto window = (unsigned long) e.getPeer()->getNativeHandle();
    const auto field = e.getLocalArea (palette, palette->getContentBounds().withHeight (42));
    const auto fieldPixels = [&] { return windowPixels (window, field.getX(), field.getY(), field.getWidth(), field.getHeight()); };

    // The window drawn and at rest.
    for (const auto until = juce::Time::getMillisecondCounter() + 400; juce::Time::getMillisecondCounter() < until;)
    {
        h.pump();
        juce::Thread::sleep (5);
    }

    std::string typed;
    for (const char c : std::string ("xq"))
    {
        const auto before = fieldPixels();
        ASSERT_FALSE (before.empty());
        ASSERT_TRUE (sendKeyToWindow (window, (unsigned long) c));
        typed += c;
        // The window's own requests to the display, such as the tooltip window's question for the
        // mouse position several times a second, read the key off the connection before the
        // message loop looks for it.
        juce::Desktop::getMousePosition();

        h.pumpUntil ([&] { return inside.query == typed && fieldPixels() != before; });
        EXPECT_EQ (inside.query, typed);
        EXPECT_NE (fieldPixels(), before) << "the letter is on the screen";
    }
}

TEST (EditorPaletteOnDesktop, ItsValuePickersReadTheirValuesNotDecibels)
{
    EditorHarness h;
    h.processor.setWelcomeShown (false);
    auto& e = h.open();
    h.showOnDesktop();

    // Each picker the palette opens without a sample, chosen by its title as a user types it.
    for (const std::string title : { "Set LPB (Lines per beat)", "Set edit octave", "Set edit step", "Set master volume",
                                     "Set capture split" })
    {
        SCOPED_TRACE (title);
        ASSERT_NE (openPaletteOnDesktop (h, e), nullptr);
        typeInto (h, title);
        h.pressKey (juce::KeyPress (juce::KeyPress::returnKey));
        h.pumpUntil ([&h] { auto* p = h.find<quornote::ValuePicker>(); return p != nullptr && p->hasKeyboardFocus (true); });
        auto* picker = h.find<quornote::ValuePicker>();
        ASSERT_NE (picker, nullptr);

        EXPECT_EQ (picker->getValueText(), juce::String (picker->getValue()));
        EXPECT_FALSE (picker->getSecondaryLine().contains ("dB")) << picker->getSecondaryLine();
        if (title.rfind ("Set LPB", 0) == 0)
        {
            EXPECT_EQ (picker->getValueText(), "4");
            EXPECT_EQ (picker->getSecondaryLine(), "default 4");
            // Lines per beat run in powers: the middle of the fader is their geometric mean.
            auto& fader = picker->getFader();
            EXPECT_NEAR (fader.proportionOfLengthToValue (0.5), std::sqrt (fader.getMinimum() * fader.getMaximum()), 0.01);
        }

        h.pressKey (juce::KeyPress (juce::KeyPress::escapeKey));
        h.pumpUntil ([&h] { return h.find<quornote::ValuePicker>() == nullptr; });
        ASSERT_EQ (h.find<quornote::ValuePicker>(), nullptr);
    }
    EXPECT_EQ (h.processor.getSong().lpb, 4);
}

namespace
{
/** The settings index of the theme the editor paints with: its look's colours are that theme's. */
int paintedTheme (QuorNoteEditor& e)
{
    for (int index = 0; index < 4; ++index)
    {
        const auto theme = quornote::makeThemeForIndex (index);
        if (e.findColour (quornote::QuorColourId::background) == theme.get (quornote::ColourTheme::background)
            && e.findColour (quornote::QuorColourId::accent) == theme.get (quornote::ColourTheme::accent)
            && e.findColour (quornote::QuorColourId::panel) == theme.get (quornote::ColourTheme::panel))
            return index;
    }
    return -1;
}
} // namespace

TEST (EditorPaletteOnDesktop, AStoredThemeOutOfRangeIsOneThemeEverywhere)
{
    struct Case { int stored, read; };
    for (const auto [stored, read] : { Case { 7, 3 }, Case { -1, 0 } })
    {
        SCOPED_TRACE (stored);
        EditorHarness h;
        h.processor.setWelcomeShown (false);
        h.settings().setProperty (core::stateKeys::theme, stored, nullptr);
        auto& e = h.open();
        // The nearest of the four, as the settings page and the palette name it.
        EXPECT_EQ (paintedTheme (e), read);

        // The palette's theme it calls current, chosen, is the one painted already.
        ASSERT_NE (openPaletteOnDesktop (h, e), nullptr);
        typeInto (h, "the current theme");
        h.pressKey (juce::KeyPress (juce::KeyPress::returnKey));
        h.pumpUntil ([&e] { return e.dialogHost().commandPalette().get() == nullptr; });
        EXPECT_EQ (h.processor.getTheme(), read);
        EXPECT_EQ (paintedTheme (e), read);
    }
}

TEST (EditorPaletteOnDesktop, ThePickersThatSayTypeTakeATypedNumberHeldWithinTheirRange)
{
    testing_support::ScopedWrapperType standalone (juce::AudioProcessor::wrapperType_Standalone);
    EditorHarness h;
    h.processor.setWelcomeShown (false);
    {
        // One instrument of a one-second sound at 44100 Hz, looped from 100 ms to 750 ms.
        auto sample = testing_support::sineSample ("Pad", 44100);
        sample.loopStart = 4410;
        sample.loopEnd = 33075;
        songOfOneSound (h, sample);
    }
    auto& e = h.open();
    const auto& loaded = [&h]() -> const core::Sample& { return soundOf (h); };
    const auto tempo = [&h] { return (int) h.processor.getSong().bpm; };
    const auto loopStart = [&loaded] { return (int) loaded().loopStart; };
    const auto loopEnd = [&loaded] { return (int) loaded().loopEnd; };
    const auto editStep = [&h] { return (int) h.processor.getEditStep(); };
    const auto pitch = [&loaded] { return (int) std::lround (loaded().tuneSemitones); };
    const auto linesPerBeat = [&h] { return (int) h.processor.getSong().lpb; };

    // What the palette says it types (the tempo, the loop points) takes digits; the others keep
    // their keys for the fader and leave the value as it was. < is Backspace, ^ Up and ~ Down: a
    // step after digits counts from the number the readout shows.
    struct Case { const char* command; const char* typed; const char* readout; std::function<int()> read; int after; };
    const Case cases[] = {
        { "Set tempo", "5000", "999", tempo, 999 },
        { "Set tempo", "0", "20", tempo, 20 },
        { "Set tempo", "1450<<<40", "140", tempo, 140 },
        { "Set tempo", "200^", "201", tempo, 201 },
        { "Set tempo", "5000~", "998", tempo, 998 },
        { "Set loop start", "250", "250", loopStart, 11025 },
        { "Set loop end", "5000", "1000", loopEnd, 44100 },
        { "Set edit step", "3", "1", editStep, 1 },
        { "Set pitch", "5", "0", pitch, 0 },
        { "Set LPB", "8", "4", linesPerBeat, 4 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.command) + ", typed " + c.typed);
        auto* picker = openPickerByPalette (h, e, c.command);
        ASSERT_NE (picker, nullptr);
        typeIntoPicker (h, c.typed);
        EXPECT_EQ (picker->getValueText(), c.readout) << "the readout shows what Return sets";
        closeWithReturn (h);
        EXPECT_EQ (c.read(), c.after);
    }
}

TEST (EditorPaletteOnDesktop, ALoopPointTypedPastTheOtherIsHeldWhereTheLoopStaysAndTheReadoutSaysSo)
{
    testing_support::ScopedWrapperType standalone (juce::AudioProcessor::wrapperType_Standalone);
    EditorHarness h;
    h.processor.setWelcomeShown (false);
    songOfOneSound (h, testing_support::sineSample ("Pad", 62975));   // 1.428 s at 44100 Hz
    auto& e = h.open();
    const auto& loaded = [&h]() -> const core::Sample& { return soundOf (h); };

    // The loop as it stands before the picker opens, what is typed (^ is Up), the readout and the
    // line below it before Return, and the loop Return leaves. 600 ms is frame 26460.
    struct Case { const char* command; std::uint32_t start, end; const char* typed; const char* readout; const char* line;
                  std::uint32_t startAfter, endAfter; };
    const Case cases[] = {
        // Past the end: held at the last millisecond before it, a loop of 1 ms.
        { "Set loop start", 0, 26460, "1000", "599", "typed 1000, max 599", 26416, 26460 },
        // Before the start: held at the first millisecond after it.
        { "Set loop end", 26460, 44100, "100", "601", "typed 100, min 601", 26460, 26504 },
        // A step from the held number stays held.
        { "Set loop start", 0, 26460, "1000^", "599", "default 0", 26416, 26460 },
        { "Set loop end", 26460, 44100, "900^", "901", "default 1000", 26460, 39734 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.command) + ", typed " + c.typed);
        h.processor.changeOutsideHistory ([&c] (core::Song& song)
        {
            auto& sample = song.instruments.front().samples.front();
            sample.loopType = 1;
            sample.loopStart = c.start;
            sample.loopEnd = c.end;
        });
        auto* picker = openPickerByPalette (h, e, c.command);
        ASSERT_NE (picker, nullptr);
        typeIntoPicker (h, c.typed);
        EXPECT_EQ (picker->getValueText(), c.readout) << "the readout shows what Return sets";
        EXPECT_EQ (picker->getSecondaryLine(), c.line);
        closeWithReturn (h);
        EXPECT_EQ (loaded().loopStart, c.startAfter);
        EXPECT_EQ (loaded().loopEnd, c.endAfter);
        EXPECT_GT (loaded().loopEnd, loaded().loopStart);
    }
}
} // namespace editor_palette_test
