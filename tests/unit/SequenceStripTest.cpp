// The sequence strip as a component: layout and hit-testing, texts, the editor's setters, the
// timer, tooltips, the mouse and wheel on every zone, value drags and Alt+wheel runs, slot
// reordering by drag and drop, and what it paints.
#include "SequenceStripRig.h"

// Inside the rig's namespace, so that its names (Rig, leftButton) are found before another
// file's of the same unity batch.
namespace sequence_strip_testing::sequence_strip_test
{

TEST (SequenceStripLayout, WideFrom468PixelsNarrowBelow)
{
    Rig narrow (makeSong (3, { 0, 1, 2 }), 467);
    EXPECT_FALSE (inside (*narrow).isWide());
    EXPECT_EQ (inside (*narrow).visibleSlotWidth(), 349);
    EXPECT_EQ (inside (*narrow).slotViewportEnd(), 429);
    EXPECT_EQ (inside (*narrow).valueBoxAt ({ 467 - 300, 10 }), -1) << "no value boxes";
    EXPECT_EQ (inside (*narrow).tooltipAt ({ 467 - 100, 10 }), "") << "nothing there in the narrow layout";

    Rig wide (makeSong (3, { 0, 1, 2 }), 468);
    EXPECT_TRUE (inside (*wide).isWide());
    EXPECT_EQ (inside (*wide).visibleSlotWidth(), 56);
    EXPECT_EQ (inside (*wide).slotViewportEnd(), 136);
    EXPECT_EQ (inside (*wide).valueBoxAt ({ 468 - 300, 10 }), QuorNoteSequenceStrip::octaveTarget);
    EXPECT_EQ (inside (*wide).valueBoxAt ({ 468 - 90, 31 }), QuorNoteSequenceStrip::insertTarget);
    EXPECT_EQ (inside (*wide).valueBoxAt ({ 468 - 90, 32 }), -1);
}

TEST (SequenceStripLayout, SlotsDropGapsAndTheAddButtonFollowTheScroll)
{
    Rig rig (makeSong (2, { 0, 1, 0, 1, 0 }), 640);
    auto& s = *rig;

    struct Case { int scroll, x, slot, gap; bool add; };
    const Case cases[] = {
        { 0, 79, -1, 0, false },  { 0, 80, 0, 0, false },  { 0, 111, 0, 1, false }, { 0, 112, -1, 1, false },
        { 0, 114, 1, 1, false },  { 0, 247, 4, 5, false }, { 0, 250, -1, 5, true },  { 0, 277, -1, 5, true },
        { 0, 278, -1, 5, false }, { 30, 80, 0, 1, false }, { 30, 220, -1, 5, true },  { 30, 248, -1, 5, false },
    };
    for (const auto& c : cases)
    {
        inside (s).scrollX = c.scroll;
        EXPECT_EQ (inside (s).slotAtX (c.x), c.slot) << "x " << c.x << " scroll " << c.scroll;
        EXPECT_EQ (inside (s).dropIndexAtX (c.x), c.gap) << "x " << c.x << " scroll " << c.scroll;
        EXPECT_EQ (inside (s).isOverAddButton (c.x), c.add) << "x " << c.x << " scroll " << c.scroll;
    }

    inside (s).scrollX = 5000;
    inside (s).constrainScroll();
    EXPECT_EQ (inside (s).scrollX, 0) << "five slots and the + fit the viewport";
}

TEST (SequenceStripLayout, ScrollingKeepsTheCurrentSlotInView)
{
    std::vector<std::int32_t> sequence (40, 0);
    Rig rig (makeSong (1, sequence), 640);
    auto& s = *rig;
    const int viewport = inside (s).visibleSlotWidth();   // 228

    EXPECT_FALSE (inside (s).canScrollLeft());
    EXPECT_TRUE (inside (s).canScrollRight());
    s.setCurrentSlot (20, false);
    EXPECT_EQ (inside (s).scrollX, 34 * 20 - viewport + 32);
    EXPECT_TRUE (inside (s).canScrollLeft());
    s.setCurrentSlot (2, false);
    EXPECT_EQ (inside (s).scrollX, 68);

    inside (s).scrollX = 100000;
    inside (s).constrainScroll();
    EXPECT_EQ (inside (s).scrollX, 34 * 40 - viewport + 28);
    EXPECT_FALSE (inside (s).canScrollRight());

    // A click on the right arrow scrolls by 100, on the left arrow back.
    inside (s).scrollX = 0;
    rig.down ({ inside (s).scrollRightArrowX() + 10, 12 });
    EXPECT_EQ (inside (s).scrollX, 100);
    rig.down ({ 90, 12 });
    EXPECT_EQ (inside (s).scrollX, 0);
}

TEST (SequenceStripTexts, LabelsLengthsAndSizeItems)
{
    struct Label { int value; const char* text; };
    for (auto [value, text] : { Label { 10, "0A" }, Label { 0, "00" }, Label { 255, "FF" }, Label { 300, "FF" }, Label { -3, "00" } })
        EXPECT_EQ (SequenceStripInternals::patternLabel (value), text) << value;

    EXPECT_EQ (SequenceStripInternals::lengthLabel (64, 4), "4B");
    EXPECT_EQ (SequenceStripInternals::lengthLabel (24, 4), "24r");
    EXPECT_EQ (SequenceStripInternals::lengthLabel (16, 0), "4B") << "lines per beat below 1 count as 1";

    EXPECT_EQ (SequenceStripInternals::sizeItemText (16, 4), "16 rows  (1 bar)");
    EXPECT_EQ (SequenceStripInternals::sizeItemText (64, 4), "64 rows  (4 bars)");
    EXPECT_EQ (SequenceStripInternals::sizeItemText (16, 3), "16 rows");
    EXPECT_EQ (SequenceStripInternals::sizeItemText (48, 3), "48 rows  (4 bars)");
    EXPECT_EQ (SequenceStripInternals::sizeItemText (16, 0), "16 rows  (4 bars)");
    for (int rows : QuorNoteSequenceStrip::sizeList)
        EXPECT_EQ (SequenceStripInternals::sizeItemText (rows, 5), juce::String (rows) + " rows");
}

TEST (SequenceStripTexts, TypedNumbersAreReadAsTheCLibraryReadsThemWithoutOverflow)
{
    struct Case { const char* text; int value; };
    const Case cases[] = {
        { "0", 0 }, { "-5", -5 }, { "abc", 0 }, { "2000", 2000 }, { "  48xyz", 48 }, { "\t+7", 7 }, { "", 0 }, { "- 3", 0 },
        { "99999999999999999999", INT_MAX }, { "-99999999999999999999", INT_MIN }, { "2147483648", INT_MAX },
        { "-2147483648", INT_MIN },
    };
    for (const auto& c : cases)
        EXPECT_EQ (SequenceStripInternals::parseLeadingInteger (c.text), c.value) << c.text;
}

TEST (SequenceStripState, AnEmptySequenceSelectsNothingAndKeepsTheScrollAtZero)
{
    Rig rig (makeSong (1, {}));
    auto& s = *rig;
    EXPECT_EQ (s.getCurrentSlot(), -1);
    s.clampScroll();
    EXPECT_EQ (s.getCurrentSlot(), -1) << "clampScroll only lowers a slot past the end";
    EXPECT_EQ (inside (s).addButtonBounds().getX(), 80);
    EXPECT_TRUE (inside (s).isOverAddButton (80));

    s.setCurrentSlot (3, true);
    EXPECT_EQ (s.getCurrentSlot(), 0);
    EXPECT_TRUE (rig.selected.empty());
    EXPECT_EQ (inside (s).scrollX, 0);

    rig.down ({ 90, 12 });
    EXPECT_EQ (rig.addRequests, 1);
}

TEST (SequenceStripState, SelectingTheCurrentSlotDoesNothingReselectingAlwaysReports)
{
    Rig rig (makeSong (3, { 2, 1, 0 }));
    auto& s = *rig;
    s.setCurrentSlot (0, true);
    EXPECT_TRUE (rig.selected.empty());

    s.setCurrentSlot (1, false);
    EXPECT_TRUE (rig.selected.empty()) << "following the play position shows no pattern";
    s.setCurrentSlot (7, true);
    EXPECT_EQ (s.getCurrentSlot(), 2);
    EXPECT_EQ (rig.selected, (std::vector<int> { 0 }));

    inside (s).reselectCurrentSlot();
    inside (s).reselectCurrentSlot();
    EXPECT_EQ (rig.selected, (std::vector<int> { 0, 0, 0 }));
}

TEST (SequenceStripState, SettersClampAndIgnoreTheValueTheyHold)
{
    Rig rig;
    auto& s = *rig;
    s.setOctave (12);
    s.setEditStep (-3);
    s.setPageMode (9);
    s.setInsertScope (-1);
    EXPECT_EQ (inside (s).octave, 9);
    EXPECT_EQ (inside (s).editStep, 0);
    EXPECT_EQ (inside (s).pageMode, 5);
    EXPECT_EQ (inside (s).insertScope, 0);
    EXPECT_EQ (s.getLinesPerBeat(), 4);
    rig.song.lpb = 0;
    EXPECT_EQ (s.getLinesPerBeat(), 1);
    EXPECT_TRUE (rig.octaves.empty() && rig.steps.empty()) << "setters report nothing";
}

TEST (SequenceStripTimer, PlayHighlightFollowsPlaybackAndClearsThePendingSlot)
{
    std::vector<std::int32_t> sequence (30, 0);
    Rig rig (makeSong (1, sequence));
    auto& s = *rig;

    rig.playback.playing = true;
    rig.playback.sequenceSlot = 12;
    inside (s).pendingSlot = 12;
    s.timerCallback();
    EXPECT_EQ (inside (s).lastPlaySlot, 12);
    EXPECT_EQ (inside (s).playFlashTimes[12], rig.clock);
    EXPECT_EQ (inside (s).pendingSlot, -1);
    EXPECT_GE (inside (s).visibleSlotWidth() + inside (s).scrollX, 34 * 15 + 32) << "three slots of look-ahead";
    EXPECT_EQ (s.getCurrentSlot(), 0) << "the selection is the editor's to move";

    rig.playback.playing = false;
    s.timerCallback();
    EXPECT_EQ (inside (s).lastPlaySlot, -1);
}

TEST (SequenceStripTooltips, EveryZoneLockedAndUnlocked)
{
    Rig rig;
    auto& s = *rig;
    const int w = s.getWidth();

    EXPECT_TRUE (inside (s).tooltipAt ({ w - 300, 10 }).startsWith ("Octave\n"));
    EXPECT_TRUE (inside (s).tooltipAt ({ w - 200, 10 }).startsWith ("Lines Per Beat\n"));
    EXPECT_TRUE (inside (s).tooltipAt ({ w - 17, 17 }).contains ("Click:  turn off"));
    EXPECT_TRUE (inside (s).tooltipAt ({ 50, 10 }).startsWith ("Edit Mode: OFF"));
    EXPECT_EQ (inside (s).tooltipAt (Rig::lengthBox (1)).upToFirstOccurrenceOf ("\n", false, false), "Pattern length");
    EXPECT_EQ (inside (s).tooltipAt ({ 80 + 34 + 2, 10 }), "Show the previous pattern in this slot.");
    EXPECT_EQ (inside (s).tooltipAt ({ 80 + 34 + 30, 10 }), "Show the next pattern in this slot.");
    EXPECT_TRUE (inside (s).tooltipAt (Rig::slotCentre (1)).contains ("Reorder:  drag sideways."));
    EXPECT_EQ (inside (s).tooltipAt ({ 80 + 34 * 3 + 5, 10 }), "Add pattern\nAdds a new pattern to the end of the song.");
    EXPECT_EQ (inside (s).tooltipAt ({ 80 + 34 * 3 + 40, 10 }), "");
    EXPECT_TRUE (inside (s).tooltipAt ({ 10, 10 }).startsWith ("Arrangement\n"));

    s.setSequenceLocked (true);
    for (auto p : { Rig::lengthBox (1), juce::Point<int> { 80 + 34 + 2, 10 }, Rig::slotCentre (1) })
        EXPECT_TRUE (inside (s).tooltipAt (p).contains ("Locked:  the sequence is locked (SEQ badge)."));
    EXPECT_EQ (inside (s).tooltipAt ({ 80 + 34 * 3 + 5, 10 }), "Add pattern\nDisabled while the sequence is locked. Click SEQ on the left to unlock.");
    EXPECT_TRUE (inside (s).tooltipAt ({ 10, 10 }).startsWith ("Arrangement: LOCKED\n"));

    inside (s).slotDragActive = true;
    EXPECT_EQ (s.getTooltip(), "");
}

//============================================================================== mouse
TEST (SequenceStripMouse, ClicksSelectQueueToggleAndAdd)
{
    Rig rig;
    auto& s = *rig;

    rig.down (Rig::slotCentre (2));
    EXPECT_EQ (s.getCurrentSlot(), 2);
    EXPECT_EQ (rig.selected, (std::vector<int> { 2 }));
    EXPECT_EQ (inside (s).pressedSlot, 2);
    rig.up (Rig::slotCentre (2));
    EXPECT_EQ (inside (s).pressedSlot, -1);
    EXPECT_EQ (rig.focusReturns, 1);

    rig.down (Rig::slotCentre (1), leftButton.withFlags (juce::ModifierKeys::shiftModifier));
    EXPECT_EQ (rig.queued, (std::vector<int> { 1 }));
    EXPECT_EQ (inside (s).pendingSlot, 1);
    EXPECT_EQ (s.getCurrentSlot(), 2) << "queueing keeps the selection";

    rig.down ({ 50, 12 }, rightButton);
    EXPECT_EQ (rig.editModes, (std::vector<bool> { true }));
    EXPECT_TRUE (inside (s).editMode);
    rig.down ({ s.getWidth() - 17, 17 });
    EXPECT_EQ (rig.noteReleases, (std::vector<bool> { false }));
    EXPECT_FALSE (inside (s).autoNoteOff);

    rig.down ({ 10, 12 });
    EXPECT_EQ (rig.locks, (std::vector<bool> { true }));
    EXPECT_TRUE (s.isSequenceLocked());
    rig.down ({ 80 + 34 * 3 + 10, 12 });
    EXPECT_EQ (rig.addRequests, 0) << "locked";
    rig.down ({ 10, 12 });
    rig.down ({ 80 + 34 * 3 + 10, 12 });
    EXPECT_EQ (rig.addRequests, 1);
}

TEST (SequenceStripMouse, ChevronsStepTheSlotsPatternUnlessLocked)
{
    Rig rig (makeSong (3, { 0, 1, 2 }));
    auto& s = *rig;

    rig.down ({ 80 + 34 + 30, 12 });   // right chevron of slot 1
    EXPECT_EQ (rig.song.sequence, (std::vector<std::int32_t> { 0, 2, 2 }));
    EXPECT_EQ (s.getCurrentSlot(), 1);
    EXPECT_EQ (inside (s).editFlashTimes[1], rig.clock);
    EXPECT_EQ (rig.history.getUndoName(), "Edit sequence");

    rig.down ({ 80 + 34 * 2 + 30, 12 });   // no next pattern: nothing recorded
    EXPECT_EQ (rig.history.getNumUndoEntries(), 1u);

    s.setSequenceLocked (true);
    rig.down ({ 80 + 2, 12 });   // left chevron of slot 0, locked: a plain selection
    EXPECT_EQ (rig.song.sequence, (std::vector<std::int32_t> { 0, 2, 2 }));
    EXPECT_EQ (s.getCurrentSlot(), 0);
}

TEST (SequenceStripMouse, RightClickOnASlotMakesItCurrentWithoutShowingItsPattern)
{
    Rig rig;
    auto& s = *rig;
    rig.down (Rig::slotCentre (2), rightButton);
    EXPECT_EQ (s.getCurrentSlot(), 2);
    EXPECT_TRUE (rig.selected.empty());
    ASSERT_EQ (rig.menus.size(), 1u);
    EXPECT_EQ (itemsOf (rig.menus[0].first)[16].text, "Lock sequence");

    rig.down ({ 80 + 34 * 3 + 60, 12 }, rightButton);
    ASSERT_EQ (rig.menus.size(), 2u);
    EXPECT_EQ (itemsOf (rig.menus[1].first)[1].text, "Add a new empty pattern to the end");

    rig.down (Rig::lengthBox (1), rightButton);
    ASSERT_EQ (rig.menus.size(), 3u);
    EXPECT_EQ (itemsOf (rig.menus[2].first)[2997].text, "Expand rows x2  (double)");
}

TEST (SequenceStripMouse, ValueBoxClicksActOnTheBoxWhenTheAddButtonLiesPastTheViewport)
{
    std::vector<std::int32_t> sequence (30, 0);
    Rig wide (makeSong (1, sequence), 640);
    EXPECT_GT (inside (*wide).addButtonBounds().getX(), inside (*wide).slotViewportEnd());
    const auto box = inside (*wide).valueBoxBounds (QuorNoteSequenceStrip::octaveTarget).getCentre();
    wide->mouseMove (testing_support::mouseAt (*wide, box));
    EXPECT_FALSE (inside (*wide).hoverAdd);
    EXPECT_TRUE (inside (*wide).hoverOctave);
    wide.down (box, rightButton);
    EXPECT_EQ (wide.addRequests, 0);
    ASSERT_EQ (wide.menus.size(), 1u);
    EXPECT_EQ (itemsOf (wide.menus[0].first)[6004].text, "Octave 4  (default)");

    Rig narrow (makeSong (1, sequence), 467);
    narrow.down ({ 467 - 20, 12 });
    EXPECT_EQ (narrow.addRequests, 0);
    ASSERT_EQ (narrow.menus.size(), 1u);
    EXPECT_EQ (itemsOf (narrow.menus[0].first)[1].text, "Octave: 4");
}

TEST (SequenceStripMouse, DoubleClickPlaysFromTheSlot)
{
    Rig rig;
    auto& s = *rig;

    rig.doubleClick (Rig::slotCentre (2));
    EXPECT_EQ (rig.played, (std::vector<int> { 2 }));
    EXPECT_EQ (s.getCurrentSlot(), 2);
    EXPECT_EQ (inside (s).pendingSlot, -1) << "stopped: nothing is pending";

    rig.doubleClick (Rig::lengthBox (1));
    rig.doubleClick ({ 80 + 34 + 2, 12 });
    EXPECT_EQ (rig.played.size(), 1u) << "the length box and the chevrons of an unlocked slot";

    s.setSequenceLocked (true);
    rig.doubleClick (Rig::lengthBox (1));
    rig.doubleClick ({ 80 + 34 + 2, 12 });
    EXPECT_EQ (rig.played, (std::vector<int> { 2, 1, 1 })) << "a locked slot plays from anywhere on it";

    rig.playback.playing = true;
    rig.playback.sequenceSlot = 0;
    rig.doubleClick (Rig::slotCentre (2));
    EXPECT_EQ (inside (s).pendingSlot, 2);
    rig.doubleClick ({ 80 + 34 * 3 + 40, 12 });
    EXPECT_EQ (rig.played.size(), 4u) << "no slot there";
}

TEST (SequenceStripMouse, HoverFlagsAndExit)
{
    Rig rig;
    auto& s = *rig;
    s.mouseMove (testing_support::mouseAt (s, { 80 + 34 + 30, 12 }));
    EXPECT_EQ (inside (s).hoverSlot, 1);
    EXPECT_EQ (inside (s).hoverChevron, 1);
    s.mouseMove (testing_support::mouseAt (s, Rig::lengthBox (1)));
    EXPECT_TRUE (inside (s).hoverLengthBox);
    EXPECT_EQ (inside (s).hoverChevron, 0);

    s.setSequenceLocked (true);
    s.mouseMove (testing_support::mouseAt (s, { 80 + 34 + 2, 27 }));
    EXPECT_EQ (inside (s).hoverSlot, 1);
    EXPECT_EQ (inside (s).hoverChevron, 0);
    EXPECT_FALSE (inside (s).hoverLengthBox);

    s.mouseMove (testing_support::mouseAt (s, { 10, 12 }));
    EXPECT_TRUE (inside (s).hoverSeq);
    s.mouseExit (testing_support::mouseAt (s, { -5, 12 }));
    EXPECT_FALSE (inside (s).hoverSeq);
    EXPECT_EQ (inside (s).hoverSlot, -1);
}

//============================================================================== value drags and wheel runs
TEST (SequenceStripValues, TheOctaveBoxStepsPer14PixelsOr28WithShift)
{
    struct Case { juce::Point<int> to; bool shift; int octave; };
    const Case cases[] = {
        { { 14, 0 }, false, 5 }, { { 13, 0 }, false, 5 }, { { 28, 0 }, true, 5 }, { { 13, 0 }, true, 4 },
        { { 7, -7 }, false, 5 }, { { 0, 28 }, false, 2 }, { { 3, 0 }, false, 4 },
    };
    for (const auto& c : cases)
    {
        Rig rig;
        auto& s = *rig;
        const auto start = inside (s).valueBoxBounds (QuorNoteSequenceStrip::octaveTarget).getCentre();
        const auto mods = c.shift ? leftButton.withFlags (juce::ModifierKeys::shiftModifier) : leftButton;
        rig.down (start, mods);
        rig.drag (start + c.to, start, mods);
        EXPECT_EQ (inside (s).octave, c.octave) << c.to.x << "," << c.to.y << (c.shift ? " shift" : "");
        EXPECT_TRUE (rig.octaves.empty()) << "previewed, not yet committed";
        rig.up (start + c.to, mods);
        if (c.octave != 4)
            EXPECT_EQ (rig.octaves, (std::vector<int> { c.octave }));
        else
            EXPECT_TRUE (rig.octaves.empty());
    }
}

TEST (SequenceStripValues, ADragBackToItsStartCommitsNothing)
{
    Rig rig;
    auto& s = *rig;
    const auto start = inside (s).valueBoxBounds (QuorNoteSequenceStrip::stepTarget).getCentre();
    rig.down (start);
    rig.drag (start + juce::Point<int> (30, 0), start);
    EXPECT_EQ (inside (s).editStep, 4);
    rig.drag (start, start);
    rig.up (start);
    EXPECT_EQ (inside (s).editStep, 1);
    EXPECT_TRUE (rig.steps.empty());
}

TEST (SequenceStripValues, ThreeAltWheelNotchesOnTheLpbBoxAreOneChangeAfter350Ms)
{
    Rig rig;
    auto& s = *rig;
    const auto box = inside (s).valueBoxBounds (QuorNoteSequenceStrip::lpbTarget).getCentre();
    const auto alt = juce::ModifierKeys (juce::ModifierKeys::altModifier);

    std::vector<int> previews;
    for (int i = 0; i < 3; ++i)
    {
        rig.wheel (box, 0.2f, alt);
        previews.push_back (s.getLinesPerBeat());
        rig.clock += 50;
    }
    EXPECT_EQ (previews, (std::vector<int> { 5, 6, 7 }));
    EXPECT_EQ (rig.song.lpb, 4) << "the box shows the previews; the song keeps its value until the run commits";
    EXPECT_EQ (rig.history.getNumUndoEntries(), 0u);
    EXPECT_EQ (rig.edits, 0) << "previews are not published";

    rig.clock += 299;   // 349 ms after the last notch
    s.timerCallback();
    EXPECT_EQ (rig.history.getNumUndoEntries(), 0u);
    rig.clock += 1;
    s.timerCallback();
    ASSERT_EQ (rig.history.getNumUndoEntries(), 1u);
    EXPECT_EQ (rig.history.getUndoName(), "Change LPB");
    EXPECT_EQ (rig.edits, 1);
    rig.history.undo();
    EXPECT_EQ (rig.song.lpb, 4);
}

TEST (SequenceStripValues, APlainWheelOverTheBoxesReachesTheParent)
{
    struct Parent : juce::Component
    {
        int wheels = 0;
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { ++wheels; }
    } parent;

    Rig rig (makeSong (1, {}));   // an empty sequence
    parent.addAndMakeVisible (*rig);
    auto& s = *rig;
    const auto box = inside (s).valueBoxBounds (QuorNoteSequenceStrip::pageTarget).getCentre();

    rig.wheel (box, 0.2f);
    EXPECT_EQ (parent.wheels, 1);
    EXPECT_EQ (inside (s).scrollX, 0);

    rig.wheel (box, -0.2f, juce::ModifierKeys (juce::ModifierKeys::altModifier));
    EXPECT_EQ (inside (s).pageMode, 0) << "Alt+wheel works with an empty sequence too";
    EXPECT_EQ (parent.wheels, 1);
    parent.removeChildComponent (rig.strip.get());
}

TEST (SequenceStripValues, AltWheelOnALengthBoxStepsThroughTheSizeList)
{
    Rig rig (makeSong (2, { 0, 1 }, 50));
    auto& s = *rig;
    const auto alt = juce::ModifierKeys (juce::ModifierKeys::altModifier);

    rig.wheel (Rig::lengthBox (0), 0.2f, alt);
    EXPECT_EQ (inside (s).previewLengthSlot, 0);
    EXPECT_EQ (inside (s).previewLength, 64);
    rig.clock += 400;
    s.timerCallback();
    EXPECT_EQ (rig.song.patterns[0].getPlayLength(), 64);
    EXPECT_EQ (rig.history.getUndoName(), "Edit patterns");
    EXPECT_EQ (inside (s).previewLengthSlot, -1);
    EXPECT_EQ (inside (s).editFlashTimes[0], rig.clock);

    rig.song.setPatternLength (1, 16);
    rig.wheel (Rig::lengthBox (1), -0.2f, alt);
    rig.clock += 400;
    s.timerCallback();
    EXPECT_EQ (rig.song.patterns[1].getPlayLength(), 16);
    EXPECT_EQ (rig.history.getNumUndoEntries(), 1u);
    EXPECT_EQ (inside (s).previewLengthSlot, -1);

    // Without Alt the wheel scrolls; with Alt on the slot body it steps the pattern.
    rig.wheel (Rig::slotCentre (0), 0.2f, alt);
    EXPECT_EQ (rig.song.sequence[0], 1);
}

TEST (SequenceStripValues, ALengthDragCommitsOneSizeOnRelease)
{
    Rig rig (makeSong (1, { 0 }, 64));
    auto& s = *rig;
    const auto start = Rig::lengthBox (0);
    rig.down (start);
    rig.drag (start + juce::Point<int> (36, 0), start);
    EXPECT_EQ (inside (s).previewLength, 128);
    EXPECT_EQ (rig.song.patterns[0].getNumRows(), 64);
    rig.up (start + juce::Point<int> (36, 0));
    EXPECT_EQ (rig.song.patterns[0].getNumRows(), 128);
    EXPECT_EQ (inside (s).previewLength, -1);
    EXPECT_EQ (rig.history.getNumUndoEntries(), 1u);

    s.setSequenceLocked (true);
    rig.down (start);
    rig.drag (start + juce::Point<int> (-80, 0), start);
    rig.up (start);
    EXPECT_EQ (rig.song.patterns[0].getNumRows(), 128) << "a locked length box takes nothing";
}

TEST (SequenceStripValues, ClosingTheStripDuringAnLpbWheelRunLeavesTheRecordedValue)
{
    Rig rig;
    const auto box = inside (*rig).valueBoxBounds (QuorNoteSequenceStrip::lpbTarget).getCentre();
    rig.wheel (box, 0.2f, juce::ModifierKeys (juce::ModifierKeys::altModifier));
    rig.wheel (box, 0.2f, juce::ModifierKeys (juce::ModifierKeys::altModifier));
    EXPECT_EQ (rig->getLinesPerBeat(), 6);

    rig->setLookAndFeel (nullptr);
    rig.strip.reset();
    EXPECT_EQ (rig.song.lpb, 4);
    EXPECT_EQ (rig.history.getNumUndoEntries(), 0u);
    EXPECT_EQ (rig.edits, 0);
}

TEST (SequenceStripValues, ANewSongDropsAnOpenRunUnrecorded)
{
    Rig rig;
    auto& s = *rig;
    const auto box = inside (s).valueBoxBounds (QuorNoteSequenceStrip::lpbTarget).getCentre();
    rig.wheel (box, 0.2f, juce::ModifierKeys (juce::ModifierKeys::altModifier));
    inside (s).copiedPattern = rig.song.getPatternId (1);

    rig.song = makeSong (2, { 1, 0 });   // installed in place, as the processor does
    rig.song.lpb = 8;
    s.songReplaced();
    rig.clock += 1000;
    s.timerCallback();
    EXPECT_EQ (rig.song.lpb, 8);
    EXPECT_EQ (rig.history.getNumUndoEntries(), 0u);
    EXPECT_FALSE (inside (s).copiedPattern.isValid());
}

//============================================================================== drag and drop
TEST (SequenceStripDrop, ASlotDroppedOnAGapMovesThereAndIsSelected)
{
    struct Case { int gap; std::vector<std::int32_t> sequence; int current; size_t entries; };
    const Case cases[] = {
        { 6, { 0, 1, 3, 4, 5, 2 }, 5, 1 },
        { 2, { 0, 1, 2, 3, 4, 5 }, 0, 0 },
        { 3, { 0, 1, 2, 3, 4, 5 }, 0, 0 },
        { 0, { 2, 0, 1, 3, 4, 5 }, 0, 1 },
    };
    for (const auto& c : cases)
    {
        Rig rig (makeSong (6, { 0, 1, 2, 3, 4, 5 }), 900);
        auto& s = *rig;
        const juce::var payload ("quorseq:2");
        ASSERT_TRUE (s.isInterestedInDragSource ({ payload, nullptr, {} }));
        s.itemDragEnter ({ payload, nullptr, { 85, 10 } });
        s.itemDragMove ({ payload, nullptr, { 63 + 34 * c.gap, 10 } });
        EXPECT_EQ (inside (s).dropIndex, c.gap);
        s.itemDropped ({ payload, nullptr, { 63 + 34 * c.gap, 10 } });

        EXPECT_EQ (rig.song.sequence, c.sequence) << "gap " << c.gap;
        EXPECT_EQ (s.getCurrentSlot(), c.current) << "gap " << c.gap;
        EXPECT_EQ (rig.history.getNumUndoEntries(), c.entries) << "gap " << c.gap;
        EXPECT_FALSE (inside (s).slotDragActive);
        EXPECT_EQ (inside (s).dropIndex, -1);
    }
}

TEST (SequenceStripDrop, ForeignAndBrokenPayloadsChangeNothing)
{
    Rig rig;
    auto& s = *rig;
    EXPECT_FALSE (s.isInterestedInDragSource ({ juce::var ("quorinst:1"), nullptr, {} }));

    for (const char* text : { "quorseq:99999999999999999999", "quorseq:-1", "quorseq:abc", "quorseq:3" })
    {
        const juce::var payload (text);
        s.itemDragEnter ({ payload, nullptr, { 85, 10 } });
        s.itemDropped ({ payload, nullptr, { 85, 10 } });
        EXPECT_EQ (rig.song.sequence, (std::vector<std::int32_t> { 0, 1, 2 })) << text;
    }
    // "quorseq:abc" reads as slot 0 and its drop at gap 0 leaves it in place.
    EXPECT_EQ (rig.history.getNumUndoEntries(), 0u);

    s.itemDragEnter ({ juce::var ("quorseq:0"), nullptr, { 85, 10 } });
    s.itemDragExit ({ juce::var ("quorseq:0"), nullptr, { 85, 10 } });
    EXPECT_FALSE (inside (s).slotDragActive);
    EXPECT_EQ (inside (s).dropIndex, -1);
}

TEST (SequenceStripDrop, MarkersFollowAMovedSlot)
{
    Rig rig (makeSong (5, { 0, 1, 2, 3, 4 }), 900);
    rig.song.seqLoopStart = 1;
    rig.song.seqLoopEnd = 3;
    inside (*rig).moveSlot (1, 4);
    EXPECT_EQ (rig.song.sequence, (std::vector<std::int32_t> { 0, 2, 3, 4, 1 }));
    EXPECT_EQ (std::make_pair (rig.song.seqLoopStart, rig.song.seqLoopEnd), std::make_pair (4, 2));
    inside (*rig).moveSlot (4, 1);
    EXPECT_EQ (std::make_pair (rig.song.seqLoopStart, rig.song.seqLoopEnd), std::make_pair (1, 3));
    EXPECT_EQ (rig.song.sequence, (std::vector<std::int32_t> { 0, 1, 2, 3, 4 }));
}

//============================================================================== painting
TEST (SequenceStripPainting, AnEmptySequenceSaysSoWhenAnItalicFaceExists)
{
    const auto inkIn = [] (const juce::Image& image, juce::Rectangle<int> area)
    {
        const auto background = image.getPixelAt (area.getX(), 1);
        int ink = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                ink += image.getPixelAt (x, y) != background ? 1 : 0;
        return ink;
    };

    Rig rig (makeSong (1, {}));
    const juce::Rectangle<int> textArea (120, 8, 180, 20);
    EXPECT_EQ (inkIn (testing_support::paintToImage (*rig), textArea), 0) << "no italic face, no text";

    quornote::FontSet fonts;
    fonts.italic = quornote::createEmbeddedTypeface (quornote::EmbeddedFace::italic);
    ASSERT_NE (fonts.italic, nullptr);
    rig->setFonts (fonts);
    EXPECT_GT (inkIn (testing_support::paintToImage (*rig), textArea), 30);
}

TEST (SequenceStripPainting, ThePlayingSlotIsGreenTheCurrentOutlinedInAmber)
{
    Rig rig;
    rig.playback.playing = true;
    rig.playback.sequenceSlot = 1;
    rig->timerCallback();
    rig.clock += 500;   // the highlight has faded in
    const auto image = testing_support::paintToImage (*rig);

    const auto bar = image.getPixelAt (80 + 34 + 16, 4);
    EXPECT_GT (bar.getGreen(), bar.getRed() + 40) << "the play bar on top of slot 1";
    const auto outline = image.getPixelAt (80 + 16, 3);
    EXPECT_GT (outline.getRed(), outline.getBlue() + 60) << "slot 0 is current";
}
} // namespace sequence_strip_testing::sequence_strip_test
