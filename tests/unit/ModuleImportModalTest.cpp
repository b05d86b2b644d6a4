// The module import card: its choices, keys and close, geometry, texts and the fidelity list,
// and a real module going through it into the processor.
#include "EditorHarness.h"
#include "ProcessorInternals.h"
#include "GuiEvents.h"
#include "S3mFixture.h"
#include "TempFolder.h"
#include "formats/ModuleFormat.h"
#include "ui/dialogs/ModuleImportModal.h"
#include "ui/look/ColourTheme.h"
#include "ui/look/QuorLookAndFeel.h"

#include <gtest/gtest.h>

namespace module_import_modal_test
{
using namespace quornote;
using testing_support::EditorHarness;

namespace
{
// The pair the card hands to its callback when the import is confirmed, kept so that a test can
// check both halves and how many times they arrived.
struct Choice { core::ModuleStyle style; core::AmigaResampling model; };

// Builds a report with the given number of notes. Even-numbered notes carry a detail and odd ones
// leave it empty; note i counts i things, so note 0 counts zero, and note 0 alone gets the flag
// value 1. With two notes the list therefore holds one flagged and one plain row.
ModuleImportReport reportWith (int notes, bool standalone = false)
{
    ModuleImportReport report;
    report.fileName = "song.mod";
    report.title = "Tune";
    report.format = "MOD";
    report.bpm = 125.0;
    report.speed = 6;
    report.rowsPerBeat = 4;
    report.channels = 4;
    report.patterns = 12;
    report.instruments = 15;
    report.playOrder = 20;
    report.isStandalone = standalone;
    for (int i = 0; i < notes; ++i)
        report.notes.push_back ({ "Note " + juce::String (i), i % 2 == 0 ? juce::String ("detail") : juce::String(),
                                  i, (std::uint8_t) (i == 0 ? 1 : 0) });
    return report;
}

/** The card over a parent of the editor's size, with the editor's look. */
struct ImportRig
{
    // The callbacks capture this rig, so it has to stay where it was built. The amiga flag, not
    // the report's format text, decides whether the Amiga cards are laid out.
    explicit ImportRig (ModuleImportReport report, bool amiga = true,
                        core::ModuleStyle style = core::ModuleStyle::Authentic,
                        core::AmigaResampling model = core::AmigaResampling::A1200, int width = 900, int height = 900)
    {
        // The look goes on the parent before the card is added, so the card finds its look through
        // the parent instead of having one set on itself.
        parent.setLookAndFeel (&lnf);
        parent.setSize (width, height);
        modal = std::make_unique<ModuleImportModal> (std::move (report), style, model, amiga, 0xFF3A7FBF, FontSet {},
                                                     [this] (core::ModuleStyle s, core::AmigaResampling m) { chosen.push_back ({ s, m }); });
        modal->onClose = [this] { ++closes; };
        parent.addAndMakeVisible (*modal);
        modal->setBounds (parent.getLocalBounds());
    }
    // The card goes first, while the parent still has its look and the members its callbacks write
    // to still exist. The parent then lets go of the look before that object is destroyed.
    ~ImportRig() { modal.reset(); parent.setLookAndFeel (nullptr); }

    // Calls the handler directly, so no keyboard focus or window is needed. The result tells
    // whether the card consumed the key.
    bool press (int keyCode, juce::ModifierKeys mods = {}) { return modal->keyPressed (juce::KeyPress (keyCode, mods, 0)); }
    void click (juce::Point<int> p) { modal->mouseDown (testing_support::mouseAt (*modal, p)); }

    // Declared before the parent and the card because members are destroyed in reverse order, so
    // the look outlives both components that use it.
    QuorLookAndFeel lnf;
    juce::Component parent;
    std::unique_ptr<ModuleImportModal> modal;
    std::vector<Choice> chosen;
    // A count rather than a flag, so that a card closing twice shows up as 2.
    int closes = 0;
};
} // namespace

TEST (ModuleImportModal, ModChoicesByClickReachOnImportOnceOnReturn)
{
    ImportRig rig (reportWith (0));
    auto& m = *rig.modal;
    EXPECT_EQ (m.style, core::ModuleStyle::Authentic);
    EXPECT_EQ (m.amigaModel, core::AmigaResampling::A1200);
    // Clicks are aimed at the rectangles the card computes itself, so the test follows the layout
    // instead of repeating its coordinates.
    const auto l = m.computeLayout();
    ASSERT_FALSE (l.a1200Card.isEmpty());

    // Clicking a choice changes the selection and nothing else: no close is counted until Return
    // confirms, and both choices then arrive together in one callback.
    rig.click (l.quorCard.getCentre());
    rig.click (l.offCard.getCentre());
    EXPECT_EQ (rig.closes, 0);
    EXPECT_TRUE (rig.press (juce::KeyPress::returnKey));
    ASSERT_EQ (rig.chosen.size(), 1u);
    EXPECT_EQ (rig.chosen[0].style, core::ModuleStyle::Quor);
    EXPECT_EQ (rig.chosen[0].model, core::AmigaResampling::Off);
    EXPECT_EQ (rig.closes, 1);
    EXPECT_TRUE (m.isClosed());

    // Three ways of acting on a closed card: confirming directly, pressing Return, and clicking
    // outside the card. Each must leave both counts at 1, or a module could be imported twice.
    m.confirm();
    rig.press (juce::KeyPress::returnKey);
    rig.click ({ 2, 2 });
    EXPECT_EQ (rig.chosen.size(), 1u) << "nothing acts after closing";
    EXPECT_EQ (rig.closes, 1);
}

TEST (ModuleImportModal, WithoutTheAmigaSectionTheCardIsShorterAndTheModelPassesUnchanged)
{
    ImportRig mod (reportWith (0));
    // The report still says MOD; it is the false flag that drops the section. A500 is passed in
    // place of the rig's default A1200, so a model that was reset on the way would be noticed at
    // the end.
    ImportRig xm (reportWith (0), false, core::ModuleStyle::Authentic, core::AmigaResampling::A500);
    EXPECT_EQ (mod.modal->getCardBounds().getHeight(), 640);
    // The section takes 126 pixels, so the card shrinks from 640 to 514 rather than leaving a gap.
    EXPECT_EQ (xm.modal->getCardBounds().getHeight(), 640 - 126);
    EXPECT_EQ (xm.modal->getCardBounds().getWidth(), 540);

    const auto l = xm.modal->computeLayout();
    EXPECT_TRUE (l.a1200Card.isEmpty());
    EXPECT_TRUE (l.amigaExplanation.isEmpty());
    EXPECT_EQ (l.fidelityList.getHeight(), 40);
    EXPECT_EQ (l.footer.getHeight(), 34);
    EXPECT_EQ (l.footer.getBottom(), l.content.getBottom());
    EXPECT_EQ (l.fidelityList.getBottom() + 13, l.footer.getY()) << "the list fills the card down to the footer";

    xm.click (l.quorCard.getCentre());
    // JUCE delivers a triggered click through the message queue, so the callback has not run until
    // the messages are pumped.
    xm.modal->importButton.triggerClick();
    testing_support::pumpMessages();
    ASSERT_EQ (xm.chosen.size(), 1u);
    EXPECT_EQ (xm.chosen[0].style, core::ModuleStyle::Quor);
    EXPECT_EQ (xm.chosen[0].model, core::AmigaResampling::A500);
}

TEST (ModuleImportModal, ArrowsToggleTheStyleAndAnOddStyleGivesAuthenticFirst)
{
    // 7 is neither of the two styles the arrows switch between. The toggle goes to Authentic from
    // anything that is not Authentic, so the keys below give 7, Authentic, Quor, Authentic. Left
    // and right do the same thing; neither stands for a fixed side.
    ImportRig rig (reportWith (0), true, (core::ModuleStyle) 7);
    EXPECT_TRUE (rig.press (juce::KeyPress::rightKey));
    EXPECT_EQ (rig.modal->style, core::ModuleStyle::Authentic);
    EXPECT_TRUE (rig.press (juce::KeyPress::leftKey));
    EXPECT_EQ (rig.modal->style, core::ModuleStyle::Quor);
    EXPECT_TRUE (rig.press (juce::KeyPress::rightKey));
    EXPECT_EQ (rig.modal->style, core::ModuleStyle::Authentic);
    // With Shift held the arrow is refused and the style stays, so a modified arrow does not count
    // as a choice.
    EXPECT_FALSE (rig.press (juce::KeyPress::leftKey, juce::ModifierKeys::shiftModifier));
    EXPECT_EQ (rig.modal->style, core::ModuleStyle::Authentic);
    EXPECT_EQ (rig.modal->amigaModel, core::AmigaResampling::A1200) << "the Amiga choice has no keys";
}

TEST (ModuleImportModal, EscapeCancelAndOutsideClicksImportNothing)
{
    {
        // Each way of cancelling gets its own rig, because a card that has closed no longer
        // reacts.
        ImportRig rig (reportWith (0));
        EXPECT_FALSE (rig.press (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier));
        // The undo and redo shortcuts come back unconsumed and do not close the card; a plain
        // Escape is needed for that.
        EXPECT_FALSE (rig.press ('Z', juce::ModifierKeys::ctrlModifier));
        EXPECT_FALSE (rig.press ('Y', juce::ModifierKeys::ctrlModifier));
        EXPECT_EQ (rig.closes, 0);
        EXPECT_TRUE (rig.press (juce::KeyPress::escapeKey));
        EXPECT_EQ (rig.closes, 1);
        EXPECT_TRUE (rig.chosen.empty());
    }
    {
        ImportRig rig (reportWith (0));
        rig.click (rig.modal->getCardBounds().getCentre());
        EXPECT_EQ (rig.closes, 0) << "a click inside the card does not close";
        rig.click ({ 3, 3 });
        EXPECT_EQ (rig.closes, 1);
        EXPECT_TRUE (rig.chosen.empty());
    }
    {
        ImportRig rig (reportWith (0));
        rig.modal->cancelButton.triggerClick();
        testing_support::pumpMessages();
        EXPECT_EQ (rig.closes, 1);
        EXPECT_TRUE (rig.chosen.empty());
    }
}

TEST (ModuleImportModal, FidelityListShowsSixRowsOrFiveAndTheRest)
{
    // A row is 38 pixels high and the list holds six at most. Seven notes give five rows plus the
    // "+ 2 more" line, 5 * 38 + 38 = 228, the same as six full rows. One note gives 38, and an
    // empty list keeps a height of 40 with no count text.
    struct Case { int notes, rows, listHeight; const char* items; const char* more; };
    for (const auto& c : { Case { 7, 5, 228, "7 items", "+ 2 more" }, Case { 6, 6, 228, "6 items", "" },
                           Case { 1, 1, 38, "1 item", "" }, Case { 0, 0, 40, "", "" } })
    {
        SCOPED_TRACE (c.notes);
        ImportRig rig (reportWith (c.notes));
        EXPECT_EQ (rig.modal->shownNoteRows(), c.rows);
        EXPECT_EQ (rig.modal->getListHeight(), c.listHeight);
        EXPECT_EQ (rig.modal->computeLayout().fidelityList.getHeight(), c.listHeight);
        EXPECT_EQ (rig.modal->itemCountText(), c.items);
        EXPECT_EQ (rig.modal->moreLineText(), c.more);
    }
    EXPECT_EQ (ModuleImportModal::cellCountText (1), "1 cell");
    EXPECT_EQ (ModuleImportModal::cellCountText (12), "12 cells");
    // Zero gives an empty text instead of "0 cells", so a note without a count shows none.
    EXPECT_EQ (ModuleImportModal::cellCountText (0), "");
}

TEST (ModuleImportModal, ANoteCountsWhatItCounts)
{
    using Counted = ModuleImportNote::Counted;
    // The unit comes from the note, and one takes the singular. Zero is empty whatever the unit
    // is.
    struct Case { int count; Counted counted; const char* text; };
    for (const auto& c : { Case { 1, Counted::cells, "1 cell" }, Case { 3, Counted::cells, "3 cells" },
                           Case { 1, Counted::samples, "1 sample" }, Case { 2, Counted::samples, "2 samples" },
                           Case { 1, Counted::instruments, "1 instrument" }, Case { 0, Counted::samples, "" } })
        EXPECT_EQ (ModuleImportModal::countText ({ "Title", "Detail", c.count, 1, c.counted }), c.text);

    // A module's sample whose rate was held is one sample, not one cell.
    S3mInstrumentDesc instrument { 1, "rated", std::vector<std::uint8_t> (64, 0x80) };
    // 0x80000000 is 2147483648, one more than a signed 32-bit integer can hold. A rate this high
    // makes the importer hold it and add the note looked for below.
    instrument.c2Rate = 0x80000000u;
    const auto module = makeS3m ({ 0 }, { instrument }, { { { 0, 0, 0x40, 1 } } });
    testing_support::TempFolder temp;
    const auto file = temp.file ("rated.s3m");
    ASSERT_TRUE (file.replaceWithData (module.b.data(), module.b.size()));
    juce::String why;
    // The format is passed as unknown, so the caller gives no hint that this is an S3M file. On
    // failure the reason is printed with the assertion.
    const auto result = importModuleFile (file, ModuleFormat::unknown, &why);
    ASSERT_TRUE (result.has_value()) << why;
    const auto held = std::find_if (result->notes.begin(), result->notes.end(), [] (const auto& n) { return n.title == "Sample rates"; });
    // This has to stop the test if the note is absent, because the next line dereferences the
    // iterator.
    ASSERT_NE (held, result->notes.end());
    EXPECT_EQ (ModuleImportModal::countText (*held), "1 sample");
}

TEST (ModuleImportModal, FlaggedBulletsTakeTheFlagColour)
{
    ImportRig rig (reportWith (2));   // note 0 flagged, note 1 not
    const auto box = rig.modal->computeLayout().fidelityList;
    const auto image = testing_support::paintToImage (*rig.modal);
    // The sample point is 15 pixels in and 11 down from the row's corner, and the second row
    // starts 38 pixels lower. It must fall inside the bullet, since a blended edge pixel would not
    // equal the theme colour exactly.
    const auto flagged = image.getPixelAt (box.getX() + 15, box.getY() + 11);
    const auto plain = image.getPixelAt (box.getX() + 15, box.getY() + 38 + 11);
    EXPECT_EQ (flagged, rig.modal->findColour (QuorColourId::bad));
    EXPECT_EQ (plain, rig.modal->findColour (QuorColourId::accentDim));
}

TEST (ModuleImportModal, ItemCountReadsInEveryTheme)
{
    for (int theme = 0; theme < 4; ++theme)
    {
        ImportRig rig (reportWith (3));
        // The theme changes after the card has been built, so the colours have to be looked up
        // when painting; any kept from construction would be stale here.
        rig.lnf.setTheme (makeThemeForIndex (theme));
        const auto label = rig.modal->computeLayout().fidelityLabel;
        const auto image = testing_support::paintToImage (*rig.modal);
        // The count stands at the right end of the label row, so its last 50 pixels are examined.
        // The top-left pixel of that strip serves as the background and must therefore be free of
        // text.
        const auto countArea = label.withLeft (label.getRight() - 50);
        EXPECT_GT (testing_support::strongestContrast (image, countArea, image.getPixelAt (countArea.getX(), countArea.getY())), 0.2f)
            << getThemeName (theme);
    }
}

TEST (ModuleImportModal, TempoFactsAndTooltipTexts)
{
    EXPECT_EQ (ModuleImportModal::tempoText (125.0), "125");
    // A fraction is kept, while a whole tempo is written without ".0".
    EXPECT_EQ (ModuleImportModal::tempoText (137.5), "137.5");

    ImportRig standalone (reportWith (0, true));
    EXPECT_EQ (standalone.modal->tempoSentence(),
               "Original tempo. QuorStation plays this at the module's own 125 BPM - nothing to set.");
    ImportRig plugin (reportWith (0, false));
    EXPECT_EQ (plugin.modal->tempoSentence(),
               "Set your DAW to 125 BPM to hear this at the original speed. The plugin follows the host transport, "
               "so it can't set the tempo for you.");
    // The style is set directly on the card, without a click, so the explanation has to be derived
    // from the current style on each call.
    plugin.modal->style = core::ModuleStyle::Quor;
    EXPECT_TRUE (plugin.modal->styleExplanation().startsWith ("Quor plays it the modern QuorNote way -- "));

    // An empty title falls back to "(untitled)" and an empty format to "XM", so neither fact is
    // left blank.
    auto empty = reportWith (0);
    empty.title = {};
    empty.format = {};
    ImportRig blank (std::move (empty));
    EXPECT_EQ (blank.modal->factValue (0), "(untitled)");
    EXPECT_EQ (blank.modal->factValue (7), "XM");
    EXPECT_EQ (blank.modal->factValue (6), "20");

    EXPECT_EQ (ModuleImportModal::factTooltip (1),
               "Speed\nTicks per row -- the classic tracker \"speed\". 6 is standard.\n\n"
               "In the module:  Speed and BPM together set how fast the rows play.\n"
               "Here:  it becomes Rows/beat, next to this -- that is what paces the song once imported.\n"
               "Kept:  the number itself still sets how finely effects step inside a row.");
    // The facts are numbered 0 to 7; an index past the last one gives an empty text.
    EXPECT_EQ (ModuleImportModal::factTooltip (8), "");
    const auto grid = standalone.modal->computeLayout().factsGrid;
    // Four cells make a row and rows are 50 pixels apart: cell 5 lies in the second row, and cell
    // 3 ends the first one flush with the grid's right edge.
    EXPECT_EQ (ModuleImportModal::getFactCellBounds (grid, 5).getY(), grid.getY() + 50);
    EXPECT_EQ (ModuleImportModal::getFactCellBounds (grid, 3).getRight(), grid.getRight());
}

TEST (ModuleImportModal, ButtonsSitInTheFooter)
{
    ImportRig rig (reportWith (3));
    const auto footer = rig.modal->computeLayout().footer;
    EXPECT_EQ (rig.modal->importButton.getBounds(), footer.withTrimmedLeft (footer.getWidth() - 112));
    // The cancel button starts 233 pixels from the right edge and is 112 wide, which leaves 233 -
    // 112 - 112 = 9 pixels between it and the import button.
    EXPECT_EQ (rig.modal->cancelButton.getBounds(), footer.withTrimmedLeft (footer.getWidth() - 233).withWidth (112));
    EXPECT_EQ (rig.modal->importButton.findColour (juce::TextButton::buttonColourId), juce::Colour (0xFF3A7FBF));
}

TEST (ModuleImportModal, ARealModuleInstallsTheChoiceAndEscapeKeepsTheOldSong)
{
    const auto modules = juce::File (QUOR_TEST_DATA_DIR "/modules").findChildFiles (juce::File::findFiles, false, "*.mod");
    // Whichever module is found first will do, since nothing below depends on its contents.
    // Without one the test is skipped rather than failed.
    if (modules.isEmpty())
        GTEST_SKIP() << "test data missing";

    EditorHarness h;
    auto& e = h.open();
    // A marker written straight into the song, so that an import which replaced it too early would
    // show in the name.
    inside (h.processor).song.name = "Before";

    inside (e).importModule (modules[0].getFullPathName());
    // The load has to finish and the messages have to be pumped before the card exists, so the
    // order of these calls matters.
    ASSERT_TRUE (h.finishLoad());
    h.pump();
    ASSERT_NE (e.dialogHost().moduleImportModal().get(), nullptr);
    e.dialogHost().moduleImportModal().get()->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    h.pump();
    EXPECT_EQ (e.dialogHost().moduleImportModal().get(), nullptr);
    // Loading the file leaves the current song alone; it is replaced once the card is confirmed.
    EXPECT_EQ (h.processor.getSong().name, "Before");

    inside (e).importModule (modules[0].getFullPathName());
    ASSERT_TRUE (h.finishLoad());
    h.pump();
    auto* dialog = e.dialogHost().moduleImportModal().get();
    ASSERT_NE (dialog, nullptr);
    // The second card starts from the defaults again after the first was cancelled.
    EXPECT_EQ (dialog->style, core::ModuleStyle::Authentic);
    EXPECT_EQ (dialog->amigaModel, core::AmigaResampling::A1200);
    const auto l = dialog->computeLayout();
    dialog->mouseDown (testing_support::mouseAt (*dialog, l.quorCard.getCentre()));
    dialog->mouseDown (testing_support::mouseAt (*dialog, l.a500Card.getCentre()));
    dialog->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    // The card is gone after this pump, so the dialog pointer must not be used below it.
    h.pump();
    EXPECT_EQ (h.processor.getSong().moduleStyle, core::ModuleStyle::Quor);
    EXPECT_EQ (h.processor.getSong().amigaResampling, core::AmigaResampling::A500);
    // The import leaves no undo step behind, so undo cannot lead back to the earlier song.
    EXPECT_FALSE (h.processor.canUndo());
    EXPECT_EQ (e.dialogHost().moduleImportModal().get(), nullptr);
}
} // namespace module_import_modal_test
