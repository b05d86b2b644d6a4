// The smallest window the editor supports keeps the grid usable at every zoom, and a short
// window keeps the instrument list. On the desktop, so that "showing" means what the user sees.
#include "EditorHarness.h"
#include "ProcessorInternals.h"
#include "DisplayInput.h"
#include "GuiEvents.h"

#include <gtest/gtest.h>

namespace editor_minimum_size_test
{
using testing_support::EditorHarness;

namespace
{
/** A track that shows two lanes gives the grid its lane strip: the tallest grid chrome there is. */
void giveTheGridALaneStrip (QuorNoteAudioProcessor& processor)
{
    auto& track = inside (processor).song.tracks.front();
    track.noteColumns = 2;
    track.visibleColumns = 2;
}
} // namespace

TEST (EditorMinimumSizeOnDesktop, AtTheSmallestSizeEveryZoomLeavesTheGridEightRows)
{
    // 820 x 647 up to the zoom where every panel above the grid folded, or a panel opened by hand
    // beside it, would leave it short; from there the smallest size grows with the zoom.
    const struct { int zoom, height; } cases[] = { { 50, 647 }, { 100, 647 }, { 125, 647 }, { 150, 647 },
                                                   { 175, 647 }, { 185, 665 }, { 190, 683 }, { 200, 718 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.zoom);
        EXPECT_EQ (QuorNoteEditor::smallestSizeAt (c.zoom), juce::Point<int> (820, c.height));

        // Steps mode as a new session has it (RHYTHM folded), and the rhythm generator open.
        for (const bool rhythmSteps : { true, false })
        {
            SCOPED_TRACE (rhythmSteps ? "steps mode" : "rhythm generator");
            EditorHarness h;
            h.processor.setUserZoomPercent (c.zoom);
            h.processor.setRhythmMode (rhythmSteps ? 1 : 0);
            h.processor.setRhythmFolded (rhythmSteps);
            giveTheGridALaneStrip (h.processor);
            auto& e = h.open (820, c.height);
            h.showOnDesktop();

            EXPECT_EQ (e.getConstrainer()->getMinimumWidth(), 820);
            EXPECT_EQ (e.getConstrainer()->getMinimumHeight(), c.height);
            EXPECT_TRUE (inside (e).patternEditor.isShowing());
            EXPECT_GE (inside (e).patternEditor.getVisibleRowCount(), 8);
            EXPECT_EQ (h.processor.isRhythmFolded(), rhythmSteps) << "a fold made for room is not the user's";
            EXPECT_FALSE (h.processor.isSamplesFolded());
        }
    }
}

TEST (EditorMinimumSizeOnDesktop, ZoomingInGrowsTheSmallestSizeAndTheEditorWithIt)
{
    EditorHarness h;
    giveTheGridALaneStrip (h.processor);
    auto& e = h.open (820, 647);
    h.showOnDesktop();
    int changes = 0;
    e.onSmallestSizeChanged = [&changes] { ++changes; };

    inside (e).setUserZoom (1.5f);
    h.pump();
    EXPECT_EQ (changes, 0) << "at 150 % the folds make the room";
    EXPECT_EQ (e.getHeight(), 647);
    EXPECT_GE (inside (e).patternEditor.getVisibleRowCount(), 8);

    inside (e).setUserZoom (2.0f);
    h.pump();
    EXPECT_EQ (changes, 1);
    EXPECT_EQ (e.getConstrainer()->getMinimumHeight(), 718);
    EXPECT_EQ (e.getBounds().getHeight(), 718) << "the editor grows to its new smallest size";
    EXPECT_EQ (e.getWidth(), 820);
    EXPECT_TRUE (inside (e).patternEditor.isShowing());
    EXPECT_GE (inside (e).patternEditor.getVisibleRowCount(), 8);

    EXPECT_TRUE (inside (e).samplesFold.isFolded());

    // Back at 100 % the window may be made small again; the editor keeps the size it has, and
    // the panels folded for room come back.
    inside (e).setUserZoom (1.0f);
    h.pump();
    EXPECT_EQ (changes, 2);
    EXPECT_EQ (e.getConstrainer()->getMinimumHeight(), 647);
    EXPECT_EQ (e.getHeight(), 718);
    EXPECT_FALSE (inside (e).samplesFold.isFolded());
    EXPECT_GE (inside (e).patternEditor.getVisibleRowCount(), 8);
}

TEST (EditorMinimumSizeOnDesktop, AGrownWindowGivesBackTheFoldsMadeForRoomButNotTheUsers)
{
    EditorHarness h;
    h.processor.setUserZoomPercent (150);
    h.processor.setRhythmMode (0);
    h.processor.setRhythmFolded (false);
    auto& e = h.open (820, 647);
    h.showOnDesktop();
    ASSERT_TRUE (inside (e).rhythmFold.isFolded());
    ASSERT_TRUE (inside (e).samplesFold.isFolded());

    // The user opens RHYTHM again at this size: it stays open, and it is theirs from now on.
    inside (e).rhythmFold.applyFold (false, false);
    h.pump();
    EXPECT_FALSE (inside (e).rhythmFold.isFolded());

    h.setSize (1400, 1100);
    EXPECT_FALSE (inside (e).samplesFold.isFolded()) << "a window with room gives SAMPLES back";
    EXPECT_FALSE (inside (e).rhythmFold.isFolded());
    EXPECT_GE (inside (e).patternEditor.getVisibleRowCount(), 8);
    EXPECT_FALSE (h.processor.isSamplesFolded());
    EXPECT_FALSE (h.processor.isRhythmFolded());
}

TEST (EditorMinimumSizeOnDesktop, AShortWindowKeepsTheInstrumentList)
{
    EditorHarness h;
    auto& e = h.open (1024, 600);
    h.showOnDesktop();
    EXPECT_TRUE (inside (e).instrumentList.isShowing());
    EXPECT_GE (inside (e).instrumentList.getHeight(), quornote::QuorNoteManagerPanel::minimumListHeight);
}

namespace
{
/** One notch of the wheel with Ctrl held, delivered to the window's peer over the editor's middle. */
void ctrlWheelNotch (QuorNoteEditor& editor, float notch)
{
    auto* peer = editor.getPeer();
    ASSERT_NE (peer, nullptr);
    testing_support::readPendingDisplayEvents (*peer);
    auto& mods = juce::ModifierKeys::currentModifiers;
    const auto before = mods;
    mods = mods.withoutMouseButtons().withFlags (juce::ModifierKeys::ctrlModifier);
    const auto position = peer->getComponent().getLocalPoint (&editor, editor.getLocalBounds().getCentre()).toFloat();
    peer->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, position, juce::Time::currentTimeMillis(),
                            testing_support::wheel (notch));
    mods = before;
    testing_support::pumpMessages();
}
} // namespace

TEST (EditorMinimumSizeOnDesktop, CtrlWheelZoomAtTheSmallestSizeLeavesTheGridRowsWhateverIsOpen)
{
    struct Case { const char* name; int rhythmMode; bool samplerView; };
    for (const auto& c : { Case { "the steps open above the grid", 1, false }, Case { "the rhythm generator open", 0, false },
                           Case { "the sampler's big view, left at the zoom", 0, true } })
    {
        SCOPED_TRACE (c.name);
        EditorHarness h;
        h.processor.setWelcomeShown (false);
        h.processor.setRhythmMode (c.rhythmMode);
        h.processor.setRhythmFolded (false);
        if (c.samplerView)
        {
            h.processor.setSamplerMode (1);
            h.processor.setTrackerFolded (true);
        }
        giveTheGridALaneStrip (h.processor);
        auto& e = h.open (820, 647);
        h.showOnDesktop();
        ASSERT_EQ (inside (e).samplesFold.isSamplerToggleOn(), c.samplerView);

        // Notch by notch up to 200 %: wherever the grid is shown, it has rows; the steps open
        // above it share the room as the split handle says, else it has all its rows.
        for (int notch = 0; notch < 20; ++notch)
        {
            ctrlWheelNotch (e, testing_support::linuxWheelNotch);
            SCOPED_TRACE (juce::roundToInt (inside (e).userZoom * 100.0f));
            if (! c.samplerView)
            {
                EXPECT_GE (inside (e).patternEditor.getVisibleRowCount(), c.rhythmMode == 1 && ! inside (e).rhythmFold.isFolded() ? 4 : 8);
            }
        }
        ASSERT_EQ (juce::roundToInt (inside (e).userZoom * 100.0f), 200);

        // The sampler's big view closed at that zoom by unfolding TRACKER, as its header's click does.
        if (c.samplerView)
        {
            inside (e).trackerFold.requestFold (false, true);
            h.pumpUntil ([&e] { return ! inside (e).trackerFold.isAnimating(); });
            ASSERT_FALSE (inside (e).samplesFold.isSamplerToggleOn());
        }
        EXPECT_TRUE (inside (e).patternEditor.isShowing());
        EXPECT_GE (inside (e).patternEditor.getHeight(), PatternEditor::headerHeight + PatternEditor::columnLabelHeight + 8 * PatternEditor::rowHeight);
        EXPECT_GE (inside (e).patternEditor.getVisibleRowCount(), 8);
    }
}

namespace
{
/** The fold panel of the editor with this title, or null. */
quornote::FoldablePanel* foldTitled (juce::Component& root, const juce::String& title)
{
    for (auto* child : root.getChildren())
    {
        if (auto* fold = dynamic_cast<quornote::FoldablePanel*> (child); fold != nullptr && fold->title == title)
            return fold;
        if (auto* found = foldTitled (*child, title))
            return found;
    }
    return nullptr;
}

/** The grid's rows that show whole between its strips above and its status strip and scroll bar below. */
int wholeGridRows (const PatternEditor& grid, bool laneStrip)
{
    const int strips = PatternEditor::headerHeight + (laneStrip ? PatternEditor::laneStripHeight : 0) + PatternEditor::columnLabelHeight
                     + PatternEditor::statusHeight + 12;
    return grid.isShowing() ? juce::jmax (0, (grid.getHeight() - strips) / PatternEditor::rowHeight) : 0;
}
} // namespace

TEST (EditorMinimumSizeOnDesktop, AFoldOpenedByHandAtTheSmallestSizeAtTwiceTheZoomLeavesTheGridRows)
{
    struct Case { const char* name; bool stepsMode, laneStrip; };
    for (const auto& c : { Case { "steps mode", true, false }, Case { "rhythm generator", false, false },
                           Case { "steps mode, two lanes", true, true } })
    {
        SCOPED_TRACE (c.name);
        EditorHarness h;
        h.processor.setWelcomeShown (false);
        h.processor.setUserZoomPercent (200);
        h.processor.setRhythmMode (c.stepsMode ? 1 : 0);
        h.processor.setRhythmFolded (c.stepsMode);
        auto song = h.processor.getSong();
        song.tracks.front().noteColumns = c.laneStrip ? 2 : 1;
        song.tracks.front().visibleColumns = c.laneStrip ? 2 : 1;
        h.processor.setSong (std::move (song), false);
        const auto smallest = QuorNoteEditor::smallestSizeAt (200);
        auto& e = h.open (smallest.x, smallest.y);
        h.showOnDesktop();

        auto* samples = foldTitled (e, "SAMPLES");
        auto* grid = h.find<PatternEditor>();
        ASSERT_NE (samples, nullptr);
        ASSERT_NE (grid, nullptr);
        ASSERT_TRUE (samples->isFolded()) << "folded to make room";
        EXPECT_GE (wholeGridRows (*grid, c.laneStrip), 7);

        // The user opens SAMPLES with a click on its header's title.
        testing_support::clickOnDisplay (*samples, juce::ModifierKeys::leftButtonModifier, { 60, 9 });
        h.pumpUntil ([samples] { return ! samples->isFolded() && ! samples->isAnimating(); });
        h.pump();
        EXPECT_FALSE (samples->isFolded()) << "the user's fold holds";
        EXPECT_FALSE (h.processor.isSamplesFolded());
        EXPECT_GE (samples->getHeight(), quornote::FoldablePanel::chromeHeight + 36) << "the sample tabs show";
        EXPECT_GE (wholeGridRows (*grid, c.laneStrip), 4);
    }
}

TEST (EditorMinimumSizeOnDesktop, EveryPanelOpenedByHandAtTheSmallestSizeAtTwiceTheZoomLeavesThreeRows)
{
    // The grid with its lane strip, the tallest grid chrome there is.
    struct Case { const char* title; int rhythmMode; };
    for (const auto& c : { Case { "TRANSPORT", 1 }, Case { "SAMPLES", 1 }, Case { "RHYTHM", 0 }, Case { "RHYTHM", 1 } })
    {
        SCOPED_TRACE (juce::String (c.title) + (c.rhythmMode == 0 ? " (EUCLID)" : ""));
        EditorHarness h;
        h.processor.setWelcomeShown (false);
        h.processor.setUserZoomPercent (200);
        h.processor.setRhythmMode (c.rhythmMode);
        giveTheGridALaneStrip (h.processor);
        const auto smallest = QuorNoteEditor::smallestSizeAt (200);
        auto& e = h.open (smallest.x, smallest.y);
        h.showOnDesktop();

        auto* panel = foldTitled (e, c.title);
        auto* grid = h.find<PatternEditor>();
        ASSERT_NE (panel, nullptr);
        ASSERT_NE (grid, nullptr);
        ASSERT_TRUE (panel->isFolded());

        // The user opens the panel with a click on its header's title.
        testing_support::clickOnDisplay (*panel, juce::ModifierKeys::leftButtonModifier, { 60, 9 });
        h.pumpUntil ([panel] { return ! panel->isFolded() && ! panel->isAnimating(); });
        h.pump();
        EXPECT_FALSE (panel->isFolded()) << "the user's fold holds";
        EXPECT_GE (wholeGridRows (*grid, true), 3);
    }
}

TEST (EditorMinimumSizeOnDesktop, PanelsOpenedByHandOneAfterAnotherInTheSmallestWindowLeaveThreeRows)
{
    // The grid with its lane strip, the tallest grid chrome there is; RHYTHM's generator
    // (EUCLID), TRANSPORT and SAMPLES opened by clicks on their headers' titles, in that order.
    for (const int zoom : { 200, 150 })
    {
        SCOPED_TRACE (juce::String (zoom) + " %");
        EditorHarness h;
        h.processor.setWelcomeShown (false);
        h.processor.setLastSeenVersion ("0.3.1");   // no welcome card over the headers
        h.processor.setUserZoomPercent (zoom);
        h.processor.setRhythmMode (0);
        giveTheGridALaneStrip (h.processor);
        const auto smallest = QuorNoteEditor::smallestSizeAt (zoom);
        auto& e = h.open (smallest.x, smallest.y);
        h.showOnDesktop();
        auto* grid = h.find<PatternEditor>();
        ASSERT_NE (grid, nullptr);

        for (const auto* title : { "RHYTHM", "TRANSPORT", "SAMPLES" })
        {
            SCOPED_TRACE (title);
            auto* panel = foldTitled (e, title);
            ASSERT_NE (panel, nullptr);
            ASSERT_TRUE (panel->isFolded());
            testing_support::clickOnDisplay (*panel, juce::ModifierKeys::leftButtonModifier, { 60, 9 });
            h.pumpUntil ([panel] { return ! panel->isFolded() && ! panel->isAnimating(); });
            h.pump();
            EXPECT_FALSE (panel->isFolded()) << "the panel opened last stays open";
            EXPECT_EQ (e.getHeight(), smallest.y) << "the window keeps its size";
            EXPECT_GE (wholeGridRows (*grid, true), 3);
        }
    }
}

TEST (EditorMinimumSizeOnDesktop, EveryFoldOpenedAndFoldedAgainByItsHeaderAtTwiceTheZoomGivesTheGridItsPlaceBack)
{
    struct Case { const char* title; int rhythmMode; };
    for (const auto& c : { Case { "RHYTHM", 0 }, Case { "RHYTHM", 1 }, Case { "TRANSPORT", 1 }, Case { "SAMPLES", 1 } })
    {
        SCOPED_TRACE (juce::String (c.title) + (c.rhythmMode == 0 ? " (EUCLID)" : ""));
        EditorHarness h;
        h.processor.setWelcomeShown (false);
        h.processor.setLastSeenVersion ("0.3.1");   // no welcome card over the headers
        h.processor.setUserZoomPercent (200);
        h.processor.setRhythmMode (c.rhythmMode);
        const auto smallest = QuorNoteEditor::smallestSizeAt (200);
        auto& e = h.open (smallest.x, smallest.y);
        h.showOnDesktop();
        auto* grid = h.find<PatternEditor>();
        auto* panel = foldTitled (e, c.title);
        ASSERT_NE (grid, nullptr);
        ASSERT_NE (panel, nullptr);
        ASSERT_TRUE (panel->isFolded());
        h.pumpUntil ([grid] { return grid->hasKeyboardFocus (false); });

        // The cursor a few rows down, where the grid shows it with row 000.
        for (int row = 0; row < 4; ++row)
            h.pressKey (juce::KeyPress (juce::KeyPress::downKey));
        ASSERT_EQ (grid->getCursorRow(), 4);
        const auto placeBefore = grid->getViewPlace();
        const int rowsBefore = grid->getVisibleRowCount();

        for (const bool fold : { false, true })
        {
            testing_support::clickOnDisplay (*panel, juce::ModifierKeys::leftButtonModifier, { 60, 9 });
            h.pumpUntil ([panel, fold] { return panel->isFolded() == fold && ! panel->isAnimating(); });
            h.pump();
            ASSERT_EQ (panel->isFolded(), fold);
        }

        EXPECT_EQ (grid->getVisibleRowCount(), rowsBefore);
        const auto place = grid->getViewPlace();
        EXPECT_EQ (place.topRow, placeBefore.topRow);
        EXPECT_EQ (place.cinemaAnchorRow, placeBefore.cinemaAnchorRow) << "the rows shown before, row 000 among them";
        EXPECT_EQ (grid->getCursorRow(), 4);
    }
}

namespace
{
/** Which of TRANSPORT, SAMPLES, RHYTHM and TRACKER are folded, as "TSR-" (a letter folded, "-" open). */
juce::String foldsOf (juce::Component& editor)
{
    juce::String folds;
    for (const auto* title : { "TRANSPORT", "SAMPLES", "RHYTHM", "TRACKER" })
    {
        auto* fold = foldTitled (editor, title);
        folds << (fold == nullptr ? "?" : fold->isFolded() ? juce::String::charToString (title[0]) : "-");
    }
    return folds;
}

/** A click on the panel's header title, then the message loop until no panel moves. */
void clickHeaderAndSettle (EditorHarness& h, quornote::FoldablePanel& panel)
{
    testing_support::clickOnDisplay (panel, juce::ModifierKeys::leftButtonModifier, { 60, 9 });
    h.pumpUntil ([&h]
    {
        for (const auto* title : { "TRANSPORT", "SAMPLES", "RHYTHM", "TRACKER" })
            if (auto* fold = foldTitled (*h.editor, title); fold != nullptr && fold->isAnimating())
                return false;
        return true;
    });
    h.pump();
}
} // namespace

TEST (EditorMinimumSizeOnDesktop, EveryFoldRoundTripInTheSmallestWindowGivesBackThePanelsAndFillsTheWindow)
{
    // The smallest window as it opens, and with SAMPLES then opened by the user's click; RHYTHM
    // open in the settings but folded for room. Each panel folded (or opened) by its header and
    // opened (or folded) again. The grid shows its lane strip, the tallest chrome it has.
    struct Case { int zoom, rhythmMode; bool samplesOpened; const char* title; };
    std::vector<Case> cases;
    for (const int zoom : { 150, 200 })
        for (const int rhythmMode : { 0, 1 })
            for (const bool samplesOpened : { true, false })
                for (const auto* title : { "TRANSPORT", "SAMPLES", "RHYTHM", "TRACKER" })
                    cases.push_back ({ zoom, rhythmMode, samplesOpened, title });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.zoom) + " %, " + (c.rhythmMode == 0 ? "EUCLID, " : "steps, ")
                      + (c.samplesOpened ? "SAMPLES opened, " : "") + c.title);
        EditorHarness h;
        h.processor.setWelcomeShown (false);
        h.processor.setLastSeenVersion ("0.3.1");   // no welcome card over the headers
        h.processor.setUserZoomPercent (c.zoom);
        h.processor.setRhythmMode (c.rhythmMode);
        h.processor.setRhythmFolded (false);
        giveTheGridALaneStrip (h.processor);
        const auto smallest = QuorNoteEditor::smallestSizeAt (c.zoom);
        auto& e = h.open (smallest.x, smallest.y);
        h.showOnDesktop();
        auto* grid = h.find<PatternEditor>();
        auto* samples = foldTitled (e, "SAMPLES");
        auto* panel = foldTitled (e, c.title);
        auto* tracker = foldTitled (e, "TRACKER");
        ASSERT_NE (grid, nullptr);
        ASSERT_NE (samples, nullptr);
        ASSERT_NE (panel, nullptr);
        ASSERT_NE (tracker, nullptr);
        ASSERT_TRUE (foldTitled (e, "RHYTHM")->isFolded()) << "folded for room";

        if (c.samplesOpened && samples->isFolded())
            clickHeaderAndSettle (h, *samples);
        if (c.samplesOpened)
        {
            ASSERT_FALSE (samples->isFolded());
        }
        const auto before = foldsOf (e);
        ASSERT_GE (wholeGridRows (*grid, true), 3);

        clickHeaderAndSettle (h, *panel);
        clickHeaderAndSettle (h, *panel);

        EXPECT_EQ (foldsOf (e), before) << "the panels as the user left them";
        EXPECT_GE (wholeGridRows (*grid, true), 3);
        const auto& content = *tracker->getParentComponent();
        EXPECT_EQ (tracker->getBottom(), content.getHeight()) << "TRACKER reaches the window's bottom";
        EXPECT_EQ (h.logicalBounds (*grid).getBottom(), tracker->getBottom() - 7) << "the grid fills TRACKER";
    }
}
} // namespace editor_minimum_size_test
