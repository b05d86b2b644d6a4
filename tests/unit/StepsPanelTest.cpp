// The steps panel headless: its texts, rows and geometry, header and drawing (read back from the
// hit map and from pixels), tooltips, and how clicks, drags, Alt+wheel runs and pickers become
// cell writes, including targets that went stale.
#include "GuiEvents.h"
#include "MessagePump.h"
#include "ui/look/ColourTheme.h"
#include "ui/look/DrawingHelpers.h"
#include "ui/look/QuorLookAndFeel.h"
#include "ui/rhythm/QuorNoteStepsPanel.h"

#include <climits>
#include <gtest/gtest.h>
#include <stdexcept>

namespace steps_panel_test
{
using namespace quornote;
using testing_support::mouseAt;
using testing_support::paintToImage;
using testing_support::wheel;

namespace
{
// One onSetCell report. The pattern it was aimed at is kept apart, in aimedPatterns.
struct Write
{
    int track, lane, step;
    core::NoteColumn cell;
};

// Builds a cell from plain ints, each cut to a byte. Note 255 is an empty step and 254 a key-off,
// volume 255 means none was set, and effect 0 with parameter 0 means no effect.
core::NoteColumn noteCell (int note, int instrument, int volume, int effect = 0, int param = 0, int effect2 = 0, int param2 = 0)
{
    core::NoteColumn c;
    c.note = (std::uint8_t) note;
    c.instrument = (std::uint8_t) instrument;
    c.volume = (std::uint8_t) volume;
    c.effect = (std::uint8_t) effect;
    c.param = (std::uint8_t) param;
    c.effect2 = (std::uint8_t) effect2;
    c.param2 = (std::uint8_t) param2;
    return c;
}

/** A song of a one-lane "Kick" and a three-lane "Bass" over one 64-row pattern, and a panel on it
    whose callbacks record what it reports. The panel's clock is the rig's. */
struct StepsRig
{
    // A height of 0 sets no fixed height and gives the panel 240 px. The song is complete before
    // attach(), and the closing paint fills the hit map that clicks rely on.
    explicit StepsRig (int width = 760, int height = 0, int rows = 64)
    {
        song.addTrack ("Kick");
        song.addTrack ("Bass");
        song.setNoteColumnCount (1, 3);
        song.addPattern (rows);
        song.sequence = { 0 };
        song.tracks[0].color = (std::int32_t) 0xff3060c0;
        song.tracks[1].color = (std::int32_t) 0xffc06030;
        song.instruments.resize (2);
        song.instruments[0].name = "Bass";

        panel.setLookAndFeel (&lnf);
        // The panel gets functions instead of values, so a test moves the grid, cursor, instrument
        // or slot by assigning the rig's fields, and the panel sees it the next time it asks.
        panel.attach (&song, &playback, [this] { return pattern; }, [this] { return cursorTrack; },
                      [this] { return instrument; }, [this] { return slot; });
        panel.now = [this] { return clock; };
        // Writes are recorded and not applied to the song. A test that needs the result in place
        // copies it into the cell itself; otherwise the next gesture finds the step as it was.
        panel.onSetCell = [this] (core::PatternId p, int t, int l, int s, core::NoteColumn c)
        {
            // The id is turned into a position on arrival, so a test can tell which pattern was
            // meant even after the view has moved to another.
            aimedPatterns.push_back (song.findPattern (p));
            writes.push_back ({ t, l, s, c });
        };
        panel.onLaneNoteChanged = [this] (core::PatternId p, int t, int l, int n)
        {
            aimedPatterns.push_back (song.findPattern (p));
            laneNotes.push_back ({ t, l, n });
        };
        panel.onOpenPicker = [this] (const juce::String& title, std::vector<QuorPickerItem> items, std::function<void (int)> pick)
        {
            pickerTitle = title;
            pickerItems = std::move (items);
            // The answer function is kept for the test to call later, possibly after the pattern
            // has changed.
            onPick = std::move (pick);
        };
        panel.onOpenEffectPicker = [this] (core::PatternId aimed, int t, int l, int s, int e, int p)
        {
            aimedPatterns.push_back (song.findPattern (aimed));
            effectPicks.push_back ({ t, l, s, e, p });
        };
        panel.onLaneFoldsChanged = [this] { ++foldReports; };
        panel.onInteractionDone = [this] { ++done; };
        panel.fixedHeight = height;
        panel.setSize (width, height > 0 ? height : 240);
        paint();
    }

    // Takes the look off the panel before the members are destroyed, so no component still refers
    // to it when it goes.
    ~StepsRig() { panel.setLookAndFeel (nullptr); }

    juce::Image paint() { return paintToImage (panel); }

    // Gives a writable reference into the pattern that the rig's field names at the moment. The
    // column is the track's first column plus the lane.
    core::NoteColumn& cell (int row, int track, int lane)
    {
        return song.patterns[(size_t) pattern].getCell (row, song.getFirstColumnOfTrack (track) + lane);
    }

    // Looks in the rows of the last paint; lane -1 finds a track's band or its folded row. The
    // result refers into drawnRows, so look it up again after a paint. A row that isn't there
    // throws, which stops the test before it uses a wrong point.
    const QuorNoteStepsPanel::DrawnRow& drawn (int track, int lane) const
    {
        for (const auto& r : panel.drawnRows)
            if (r.track == track && r.lane == lane)
                return r;
        throw std::runtime_error ("row not drawn");
    }

    /** The centre of a step cell of the last paint (page-relative column). */
    juce::Point<int> stepPoint (int track, int lane, int column) const
    {
        const auto& r = drawn (track, lane);
        return { panel.stepX (column) + panel.cellWidth / 2, r.y + r.height / 2 };
    }

    // The given modifiers replace the default, so a caller that passes Shift or Alt has to add the
    // left button itself.
    void click (juce::Point<int> at, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        panel.mouseDown (mouseAt (panel, at, mods));
        panel.mouseUp (mouseAt (panel, at, mods));
    }

    void rightClick (juce::Point<int> at) { click (at, juce::ModifierKeys::rightButtonModifier); }

    // One press, one move and one release, with the left button added to whatever modifiers come
    // in. The press point travels with the later events, so the panel can measure the distance.
    void drag (juce::Point<int> from, juce::Point<int> to, juce::ModifierKeys extra = {})
    {
        const auto mods = extra.withFlags (juce::ModifierKeys::leftButtonModifier);
        panel.mouseDown (mouseAt (panel, from, mods));
        panel.mouseDrag (mouseAt (panel, to, mods, 1, true, from));
        panel.mouseUp (mouseAt (panel, to, mods, 1, true, from));
    }

    void wheelAt (juce::Point<int> at, float delta, juce::ModifierKeys mods)
    {
        panel.mouseWheelMove (mouseAt (panel, at, mods), wheel (delta));
    }

    core::Song song;
    engine::PlaybackState playback;
    QuorLookAndFeel lnf;
    QuorNoteStepsPanel panel;
    int pattern = 0, slot = 0, instrument = 3, cursorTrack = 0;
    // Must not be 0 when a toast starts, because a toastStart of 0 means that no toast is shown.
    juce::uint32 clock = 100000;
    std::vector<Write> writes;
    std::vector<std::array<int, 3>> laneNotes;
    std::vector<std::array<int, 5>> effectPicks;
    /** Where the pattern each write, lane note and effect pick above was aimed at stood when it came, in order. */
    std::vector<int> aimedPatterns;
    juce::String pickerTitle;
    std::vector<QuorPickerItem> pickerItems;
    std::function<void (int)> onPick;
    int foldReports = 0, done = 0;
};

int alphaAt (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y).getAlpha();
}

// The value of the first item marked as current, or -1 if none is, which can't be mistaken for a
// note number.
int selectedValue (const std::vector<QuorPickerItem>& items)
{
    for (const auto& item : items)
        if (item.current)
            return item.value;
    return -1;
}
} // namespace

//============================================================================== texts
TEST (StepsPanelText, EffectsBytesAndReadouts)
{
    // One character for the effect and two hex digits for its parameter: 12 gives C and 0x40 gives
    // 40.
    EXPECT_EQ (effectText (12, 0x40), "C40");
    EXPECT_EQ (effectText (0, 0x37), "037");
    // Effect 0 counts as an effect once its parameter isn't zero. With both at zero there is none,
    // and the text is empty.
    EXPECT_EQ (effectText (0, 1), "001");
    // A code without a letter shows "?" and keeps its parameter readable. 27 lies below 29, which
    // has one, so a plain upper limit on the code would not do.
    EXPECT_EQ (effectText (27, 5), "?05");
    EXPECT_EQ (effectText (15, 255), "FFF");
    EXPECT_EQ (effectText (16, 1), "G01");
    EXPECT_EQ (effectText (29, 2), "Z02");
    EXPECT_EQ (effectText (40, 2), "?02");
    EXPECT_EQ (effectText (0, 0), "");

    // Values are clamped to a byte and not wrapped: wrapping would turn 300 into 2C and -4 into
    // FC.
    EXPECT_EQ (hexByte (300), "FF");
    EXPECT_EQ (hexByte (-4), "00");
    EXPECT_EQ (hexByte (10), "0A");

    // The second argument is the lens: 0 and 1 read out the volume, 2 the effect and 3 the note.
    // Volume 100 of 127 is 78.7, rounded to 79%.
    EXPECT_EQ (stepReadoutText (noteCell (48, 1, 100), 1), "100 / 0x64 / 79%");
    // A volume of 255 is unset and plays as full, so it reads as 127 and not as 255.
    EXPECT_EQ (stepReadoutText (noteCell (48, 1, 255), 0), "127 / 0x7F / 100%");
    EXPECT_EQ (stepReadoutText (noteCell (48, 1, 0), 1), "0 / 0x00 / 0%");
    EXPECT_EQ (stepReadoutText (noteCell (48, 1, 64), 2), "--");
    EXPECT_EQ (stepReadoutText (noteCell (48, 1, 64, 12, 0x40), 2), "C40");
    EXPECT_EQ (stepReadoutText (noteCell (48, 1, 64), 3), "C-4");
}

TEST (StepsPanelText, LaneNoteLabelsHintsAndPageLabels)
{
    core::Song song;
    song.instruments.resize (3);
    song.instruments[0].name = "Bass";
    song.instruments[1].name = " -- ";
    // Instruments count from 1 here, so 1 is the entry at index 0. The "~" marks a lane that holds
    // different notes.
    EXPECT_EQ (laneNoteLabel (song, 1, 48, true), "Bass C-4  ~");
    // The second instrument's name is just a padded "--", which is treated like no name at all.
    EXPECT_EQ (laneNoteLabel (song, 2, 48, false), "C-4");
    EXPECT_EQ (laneNoteLabel (song, 3, 48, false), "C-4");   // no name
    // Instrument 0 is none, and 9 lies past the three in the song. Both fall back to the note
    // alone, with no lookup outside the list.
    EXPECT_EQ (laneNoteLabel (song, 0, 60, false), "C-5");
    EXPECT_EQ (laneNoteLabel (song, 9, 61, false), "C#5");

    EXPECT_EQ (lensHint (0), juce::String::fromUTF8 ("click=full \xc2\xb7 shift=med \xc2\xb7 alt=soft"));
    EXPECT_EQ (lensHint (1), juce::String::fromUTF8 ("volume per hit \xc2\xb7 \"--\"=default(max)"));
    EXPECT_EQ (lensHint (4), "");

    for (int page = 0; page < 4; ++page)
        EXPECT_EQ (barPageLabel (page, 16, 64), juce::String (page + 1));
    // Labels count bars of 16 steps from 1, so a page of 32 steps covers two of them.
    EXPECT_EQ (barPageLabel (0, 32, 64), "1-2");
    EXPECT_EQ (barPageLabel (1, 32, 64), "3-4");
    EXPECT_EQ (barPageLabel (1, 32, 40), "3");   // the last bar is short

    // An item's place in the list is its note number: 48 is 4 x 12, hence C-4, and 119 is 9 x 12 +
    // 11, hence B-9. The argument decides which item is marked as current.
    const auto items = makeStepNoteItems (48);
    ASSERT_EQ (items.size(), 120u);
    EXPECT_EQ (items[48].label, "C-4");
    EXPECT_EQ (items[119].label, "B-9");
    EXPECT_EQ (selectedValue (items), 48);
}

TEST (StepsPanelText, MeasuresTheGlyphsOfALine)
{
    const juce::Font font (14.0f);
    EXPECT_EQ (measureTextWidth (font, ""), 0);
    const int one = measureTextWidth (font, "M");
    EXPECT_GT (one, 0);
    // Four glyphs may differ from four times one by the rounding to whole pixels.
    EXPECT_NEAR (measureTextWidth (font, "MMMM"), 4 * one, 3);
}

//============================================================================== rows and geometry
TEST (StepsPanelGeometry, RowsHeightsAndFolds)
{
    StepsRig rig;
    auto& p = rig.panel;
    // Kick gives one row. Bass gives its band and three lanes, which makes five.
    const auto rows = p.buildRowList();
    ASSERT_EQ (rows.size(), 5u);
    EXPECT_TRUE (rows[0].singleLane);
    EXPECT_TRUE (rows[1].band);
    EXPECT_EQ (rows[4].lane, 2);
    EXPECT_EQ (p.contentHeight(), 30 + 106);   // a three-lane track is 16 + 3 x 30

    // Folding replaces the band and the lanes with one 30 px row and is reported once.
    p.toggleTrackFold (1);
    EXPECT_EQ (p.contentHeight(), 30 + 30);
    EXPECT_EQ (rig.foldReports, 1);
    p.toggleTrackFold (0);   // a one-lane track does not fold
    EXPECT_EQ (rig.foldReports, 1);
    EXPECT_EQ (p.foldedTracks, (std::set<int> { 1 }));

    // Losing its lanes shows a folded track as one lane; getting them back shows it folded again.
    rig.song.setVisibleColumns (1, 1);
    EXPECT_EQ (p.buildRowList().size(), 2u);
    EXPECT_TRUE (p.buildRowList()[1].singleLane);
    rig.song.setVisibleColumns (1, 3);
    EXPECT_TRUE (p.buildRowList()[1].folded);

    EXPECT_EQ (p.viewportHeight(), p.contentHeight());
    EXPECT_EQ (p.largestFirstRow(), 0);
    // The header takes 28 px, leaving 12 of the 40. The viewport still keeps room for one whole
    // row, so it is 30 px high and the panel asks for 58. With two rows and space for one, the
    // last first row is 1.
    p.fixedHeight = 40;
    EXPECT_EQ (p.viewportHeight(), 30);
    EXPECT_EQ (p.preferredHeight(), 58);
    EXPECT_EQ (p.largestFirstRow(), 1);
}

TEST (StepsPanelGeometry, EmptySongHasNoRows)
{
    // Never attached, so there is no song behind these queries. They answer with -1 or an empty
    // list, and the page count stays at 1.
    QuorNoteStepsPanel panel;
    EXPECT_TRUE (panel.buildRowList().empty());
    EXPECT_EQ (panel.preferredHeight(), 30);
    EXPECT_EQ (panel.pageCount(), 1);
    EXPECT_EQ (panel.shownPattern(), -1);
    EXPECT_EQ (panel.shownSlot(), -1);
    EXPECT_FALSE (panel.hasMultiLaneTracks());
}

TEST (StepsPanelGeometry, PagesAndGaps)
{
    StepsRig rig (400);
    auto& p = rig.panel;
    p.stepsPerPage = 16;
    EXPECT_EQ (p.patternStepCount(), 64);
    EXPECT_EQ (p.pageCount(), 4);
    p.barPage = 3;
    EXPECT_EQ (p.stepsOnPage(), 16);

    // The play length overrides the 64 rows: 20 steps fill one page of 16 and leave 4 on the
    // second.
    rig.song.patterns[0].playLength = 20;
    EXPECT_EQ (p.pageCount(), 2);
    p.barPage = 1;
    EXPECT_EQ (p.stepsOnPage(), 4);

    rig.song.lpb = 4;
    // The gap adds up from the start of the pattern. With 4 lines per beat, each beat gives 3 px
    // and the bar another 3, so step 16 has 4 x 3 + 3 = 15.
    EXPECT_EQ (p.stepGap (3), 0);
    EXPECT_EQ (p.stepGap (4), 3);
    EXPECT_EQ (p.stepGap (16), 15);   // four beats and one bar

    rig.song.lpb = 3;   // 16 is no multiple of 3: only the bars get a gap
    for (int s : { 1, 3, 6, 15 })
        EXPECT_EQ (p.stepGap (s), 0) << s;
    // Each bar now gives 6 px: step 16 has passed one boundary and step 33 two, at 16 and 32.
    EXPECT_EQ (p.stepGap (16), 6);
    EXPECT_EQ (p.stepGap (33), 12);
}

TEST (StepsPanelGeometry, RestoresFoldsFromStoredText)
{
    StepsRig rig;
    auto& p = rig.panel;
    // Empty parts are skipped and repeats merge. A part is read up to its first non-digit, so "7x"
    // is 7 and "x" is 0. Numbers too large for an int stop at its limits. Indexes aren't checked
    // against the song, so -4 stays.
    const std::vector<std::pair<const char*, std::set<int>>> cases {
        { "3,,1,3", { 1, 3 } }, { "x", { 0 } }, { " 2", { 2 } }, { "", {} }, { "-4,7x", { -4, 7 } },
        { "99999999999999999999", { INT_MAX } }, { "-99999999999999999999", { INT_MIN } }
    };
    for (const auto& [text, expected] : cases)
    {
        p.restoreLaneFolds (text);
        EXPECT_EQ (p.foldedTracks, expected) << text;
    }
    // Restoring is silent. A report from here would treat loading the folds as a change made by
    // the user.
    EXPECT_EQ (rig.foldReports, 0);
}

TEST (StepsPanelGeometry, FoldAllReportsEvenWithoutMultiLaneTracks)
{
    StepsRig rig;
    rig.song.setNoteColumnCount (1, 1);
    ASSERT_FALSE (rig.panel.hasMultiLaneTracks());
    rig.panel.setAllLanesFolded (true);
    // The command reports even though the set stayed empty.
    EXPECT_EQ (rig.foldReports, 1);
    EXPECT_TRUE (rig.panel.foldedTracks.empty());

    rig.song.setNoteColumnCount (1, 3);
    // Track 7 isn't in this song. Folding and unfolding all touch the multi-lane tracks that exist
    // and leave other entries as they were.
    rig.panel.foldedTracks = { 7 };
    rig.panel.setAllLanesFolded (true);
    EXPECT_EQ (rig.panel.foldedTracks, (std::set<int> { 1, 7 }));
    rig.panel.setAllLanesFolded (false);
    EXPECT_EQ (rig.panel.foldedTracks, (std::set<int> { 7 }));
}

TEST (StepsPanelGeometry, ShownSlotFollowsThePlayheadOrTheGrid)
{
    StepsRig rig;
    rig.song.addPattern (16);
    rig.song.sequence = { 0, 1, 0, 1 };
    auto& p = rig.panel;
    rig.pattern = 1;
    rig.slot = 0;   // holds another pattern: the first slot holding the grid's
    EXPECT_EQ (p.shownSlot(), 1);
    // Slot 3 holds the grid's pattern too, so it wins over the first match at slot 1.
    rig.slot = 3;
    EXPECT_EQ (p.shownSlot(), 3);

    rig.playback.playing = true;
    // While playing, the playhead's slot is shown even though it holds pattern 0 and the grid is
    // on 1.
    rig.playback.sequenceSlot = 2;
    EXPECT_EQ (p.shownSlot(), 2);   // following
    p.isFollowing = [] { return false; };
    EXPECT_EQ (p.shownSlot(), 3);
    // The playing pattern comes from slot 2 and doesn't depend on following.
    EXPECT_EQ (p.playingPattern(), 0);

    rig.pattern = 5;   // no such pattern
    // Slot 9 is past the end, and no slot holds pattern 5 either, so the answer is the last slot,
    // 3.
    rig.slot = 9;
    EXPECT_EQ (p.shownPattern(), -1);
    EXPECT_EQ (p.shownSlot(), 3);
}

TEST (StepsPanelGeometry, LaneNotesStayUntilThePatternOrLanesChange)
{
    StepsRig rig;
    auto& p = rig.panel;
    rig.cell (2, 1, 0) = noteCell (48, 1, 100);
    // This hit has the same note but no instrument. It doesn't make the lane mixed, and the lane
    // keeps instrument 1 from the other hit.
    rig.cell (6, 1, 0) = noteCell (48, 0, 100);
    auto summary = p.laneNoteSummary (1, 0);
    EXPECT_EQ (summary.note, 48);
    EXPECT_EQ (summary.instrument, 1);
    EXPECT_TRUE (summary.hasHits);
    EXPECT_FALSE (summary.mixed);

    rig.cell (2, 1, 0).note = 50;   // the lane's note is kept, its mix is read afresh
    summary = p.laneNoteSummary (1, 0);
    EXPECT_EQ (summary.note, 48);
    EXPECT_TRUE (summary.mixed);

    EXPECT_FALSE (p.laneNoteSummary (1, 2).hasHits);
    // A lane without notes still needs one for new hits, so it gives 60.
    EXPECT_EQ (p.laneNoteSummary (1, 2).note, 60);

    rig.song.setVisibleColumns (0, 1);   // unchanged count: the cache stays
    EXPECT_EQ (p.laneNoteSummary (1, 0).note, 48);
    // The lane count really changes here, which drops the remembered notes. Lane 0 is read again,
    // and its first hit at row 2 now holds 50.
    rig.song.setVisibleColumns (1, 2);
    EXPECT_EQ (p.laneNoteSummary (1, 0).note, 50);
}

TEST (StepsPanelGeometry, TimerFollowsThePlayheadButNotRightAfterAPageClick)
{
    StepsRig rig (400);
    auto& p = rig.panel;
    ASSERT_EQ (p.stepsPerPage, 16);
    int heights = 0;
    p.onHeightChanged = [&] { ++heights; };
    rig.playback.playing = true;
    // Row 37 is 2 x 16 + 5: page 2, step 5 on that page.
    rig.playback.row = 37;
    p.tick();
    EXPECT_EQ (p.barPage, 2);
    EXPECT_EQ (p.playheadStep, 5);
    // The first tick reports the height. Later page changes leave the rows alone and add no
    // report.
    EXPECT_EQ (heights, 1);

    rig.click (p.pageTabs[0].getCentre());
    EXPECT_EQ (p.barPage, 0);
    // A page click holds off following for a while. At 1500 ms the chosen page still stands, and
    // since row 37 isn't on it there is no playhead step. At 2100 ms the panel follows again.
    rig.clock += 1500;
    p.tick();
    EXPECT_EQ (p.barPage, 0);
    EXPECT_EQ (p.playheadStep, -1);
    rig.clock += 600;
    p.tick();
    EXPECT_EQ (p.barPage, 2);
    p.tick();
    EXPECT_EQ (heights, 1);   // nothing changed
}

//============================================================================== header
TEST (StepsPanelHeader, PageTabsAndTheRowCounter)
{
    StepsRig rig (400);
    auto& p = rig.panel;
    EXPECT_EQ (p.stepsPerPage, 16);
    EXPECT_EQ (p.pageTabs.size(), 4u);

    // Twelve rows, eight of them fitting: "1-8/12" with the up arrow dimmed.
    rig.song.addTrack ("Lead");
    rig.song.setNoteColumnCount (2, 6);
    // The 220 px below the header hold Kick (30), Bass (16 + 90), the Lead band (16) and two Lead
    // lanes (60). That is 212 px and eight rows; a ninth would not fit.
    p.fixedHeight = 28 + 220;
    p.setSize (700, p.fixedHeight);
    const auto image = rig.paint();
    ASSERT_EQ (p.buildRowList().size(), 12u);
    EXPECT_EQ (p.rowCounterText(), "1-8/12");
    ASSERT_FALSE (p.upArrow.isEmpty());
    ASSERT_FALSE (p.downArrow.isEmpty());

    // Takes the strongest pixel in an arrow's area, so the result doesn't depend on the exact
    // shape of the glyph.
    auto maxAlpha = [&image] (juce::Rectangle<int> r)
    {
        int best = 0;
        for (int y = r.getY(); y < r.getBottom(); ++y)
            for (int x = r.getX(); x < r.getRight(); ++x)
                best = juce::jmax (best, alphaAt (image, x, y));
        return best;
    };
    EXPECT_LE (maxAlpha (p.upArrow), 90);
    EXPECT_GT (maxAlpha (p.downArrow), 150);
}

TEST (StepsPanelHeader, SequenceNavigator)
{
    StepsRig rig (760);
    auto& p = rig.panel;
    EXPECT_TRUE (p.sequenceNavigator.isEmpty());   // one slot

    rig.song.sequence = { 0, 0, 0 };
    // The middle slot has a neighbour on both sides, so both arrows are active.
    rig.slot = 1;
    rig.paint();
    EXPECT_FALSE (p.sequenceNavigator.isEmpty());
    EXPECT_FALSE (p.previousSlot.isEmpty());
    EXPECT_FALSE (p.nextSlot.isEmpty());

    std::vector<int> asked;
    // The panel only asks for a slot. The rig's slot stays at 1, so the second click asks for 2
    // and not for 1.
    p.onSelectSlot = [&] (int s) { asked.push_back (s); };
    rig.click (p.previousSlot.getCentre());
    rig.click (p.nextSlot.getCentre());
    EXPECT_EQ (asked, (std::vector<int> { 0, 2 }));

    // Following a playing transport: both arrows dimmed and out of reach.
    rig.playback.playing = true;
    rig.playback.sequenceSlot = 1;
    // The paint sets the arrow areas. Left empty they can't be hit, while the navigator itself
    // stays in view.
    rig.paint();
    EXPECT_FALSE (p.sequenceNavigator.isEmpty());
    EXPECT_TRUE (p.previousSlot.isEmpty());
    EXPECT_TRUE (p.nextSlot.isEmpty());
}

TEST (StepsPanelHeader, LensTabsLegendAndFoldAll)
{
    StepsRig rig;
    auto& p = rig.panel;
    int legend = -1;
    p.onOpenLensLegend = [&] (int lens) { legend = lens; };
    // The order makes each click change the lens and ends on 0, which the legend button then
    // passes on.
    for (int i : { 2, 3, 1, 0 })
    {
        rig.click (p.lensTabs[(size_t) i].getCentre());
        EXPECT_EQ (p.getLens(), i);
    }
    rig.click (p.legendButton.getCentre());
    EXPECT_EQ (legend, 0);

    ASSERT_FALSE (p.foldAllButton.isEmpty());
    rig.click (p.foldAllButton.getCentre());
    EXPECT_EQ (p.foldedTracks, (std::set<int> { 1 }));
    // Painted again between the clicks, as the button's area comes from the paint. The same button
    // now unfolds, because nothing is left to fold.
    rig.paint();
    rig.click (p.foldAllButton.getCentre());
    EXPECT_TRUE (p.foldedTracks.empty());

    rig.song.setNoteColumnCount (1, 1);
    rig.paint();
    EXPECT_TRUE (p.foldAllButton.isEmpty());
}

//============================================================================== drawing
TEST (StepsPanelDrawing, WithoutSongOrTracksOnlyTheTitle)
{
    QuorLookAndFeel lnf;
    QuorNoteStepsPanel panel;
    panel.setLookAndFeel (&lnf);
    panel.setSize (500, 100);
    auto image = paintToImage (panel);
    EXPECT_TRUE (panel.drawnRows.empty());
    EXPECT_TRUE (panel.lensTabs[0].isEmpty());
    // The title should sit in a box at the centre of the 500 x 100 panel. Visible pixels are
    // counted separately inside and outside it, and a single one outside means that something else
    // was drawn.
    int inked = 0, outside = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 500; ++x)
            if (alphaAt (image, x, y) > 0)
                (juce::Rectangle<int> (150, 35, 200, 30).contains (x, y) ? inked : outside)++;
    EXPECT_GT (inked, 20);
    EXPECT_EQ (outside, 0);

    core::Song empty;
    // An empty song with no playback and with missing callbacks has to draw like no song. The grid
    // names pattern 0, which doesn't exist.
    panel.attach (&empty, nullptr, [] { return 0; }, {}, {}, {});
    paintToImage (panel);
    EXPECT_TRUE (panel.drawnRows.empty());
    panel.setLookAndFeel (nullptr);
}

TEST (StepsPanelDrawing, ChangingStepsPerPageKeepsTheSameSteps)
{
    StepsRig rig (1900, 0, 128);
    auto& p = rig.panel;
    ASSERT_EQ (p.stepsPerPage, 64);
    // Page 1 starts at step 64, which is page 4 once a page holds 16 steps.
    p.barPage = 1;
    p.setSize (400, 240);
    rig.paint();
    EXPECT_EQ (p.stepsPerPage, 16);
    EXPECT_EQ (p.barPage, 4);

    // Page 3 starts at step 48. That falls within the first 64 steps, so the wide panel goes to
    // page 0.
    p.barPage = 3;
    p.setSize (1900, 240);
    rig.paint();
    EXPECT_EQ (p.stepsPerPage, 64);
    EXPECT_EQ (p.barPage, 0);
}

TEST (StepsPanelDrawing, BeatAndBarLines)
{
    StepsRig rig (1000, 0, 32);
    auto& p = rig.panel;
    const auto image = rig.paint();
    ASSERT_EQ (p.stepsPerPage, 32);
    // Half of the 30 px row height, clear of the row's edges.
    const int y = rig.drawn (0, 0).y + 15;   // inside the Kick row, between cells
    // The middle of the space between the right edge of cell k - 1 and the left edge of cell k.
    auto lineX = [&] (int k) { return (p.stepX (k - 1) + p.cellWidth + p.stepX (k)) / 2; };

    // The row fill alone is alpha 26; a line at a over it is 1 - (1 - 26/255)(1 - a).
    auto over = [] (float a) { return juce::roundToInt ((1.0f - (1.0f - 26.0f / 255.0f) * (1.0f - a)) * 255.0f); };
    for (int k : { 4, 8, 12 })
    {
        // A beat line is one pixel wide at strength 0.17, which comes to alpha 65 over the row
        // fill. The pixel beside it must show the bare fill again.
        EXPECT_NEAR (alphaAt (image, lineX (k), y), over (0.17f), 3) << k;
        EXPECT_NEAR (alphaAt (image, lineX (k) + 1, y), 26, 2) << k;
    }
    // The bar line is stronger, about alpha 108, and two pixels wide.
    EXPECT_NEAR (alphaAt (image, lineX (16), y), over (0.36f), 3);
    EXPECT_NEAR (alphaAt (image, lineX (16) + 1, y), over (0.36f), 3);
    EXPECT_NEAR (alphaAt (image, lineX (2), y), 26, 2);   // no beat there
}

TEST (StepsPanelDrawing, HitStrengthFollowsVolumeAndLens)
{
    StepsRig rig (760);
    // The two ends of the range: an unset volume draws as full, and a volume of 0 still draws at
    // 0.28 so that the hit can be seen.
    rig.cell (0, 0, 0) = noteCell (60, 1, 255);
    rig.cell (1, 0, 0) = noteCell (60, 1, 0);
    auto over = [] (float a) { return juce::roundToInt ((1.0f - (1.0f - 26.0f / 255.0f) * (1.0f - a)) * 255.0f); };

    auto image = rig.paint();
    EXPECT_NEAR (alphaAt (image, rig.stepPoint (0, 0, 0).x, rig.stepPoint (0, 0, 0).y), 255, 1);
    EXPECT_NEAR (alphaAt (image, rig.stepPoint (0, 0, 1).x, rig.stepPoint (0, 0, 1).y), over (0.28f), 3);

    // In the FX lens the note steps back to 0.22, even though this one has full volume.
    rig.panel.lens = 2;
    image = rig.paint();
    // The FX lens writes a dot in the middle of a note without effect: read beside it.
    const auto at = rig.stepPoint (0, 0, 0) + juce::Point<int> (-rig.panel.cellWidth / 2 + 3, -6);
    EXPECT_NEAR (alphaAt (image, at.x, at.y), over (0.22f), 3);
}

TEST (StepsPanelDrawing, FoldedSixLaneTrackDrawsThreeAndThreeBars)
{
    StepsRig rig (760);
    rig.song.setNoteColumnCount (1, 6);
    rig.song.tracks[1].color = (std::int32_t) 0xffe0e0e0;   // bars bright against the dark box
    for (int lane = 0; lane < 6; ++lane)
        rig.cell (0, 1, lane) = noteCell (48, 1, 255);
    rig.panel.foldedTracks = { 1 };
    const auto image = rig.paint();
    const auto& row = rig.drawn (1, -1);
    ASSERT_TRUE (row.folded);

    // Counts separate bright stretches along one line of pixels within step 0, staying 3 px away
    // from both cell edges. A dark gap ends a stretch, so bars that touch would count as one.
    auto runsAt = [&] (int y)
    {
        int runs = 0;
        bool inRun = false;
        for (int x = rig.panel.stepX (0) + 3; x < rig.panel.stepX (0) + rig.panel.cellWidth - 3; ++x)
        {
            const auto c = image.getPixelAt (x, y);
            const bool bright = c.getAlpha() > 128 && (c.getRed() + c.getGreen() + c.getBlue()) / 3 > 150;
            runs += bright && ! inRun ? 1 : 0;
            inRun = bright;
        }
        return runs;
    };
    // Box of 9 px from row y + 16; bars of 3 px from y + 17 and y + 20.
    EXPECT_EQ (runsAt (row.y + 18), 3);
    EXPECT_EQ (runsAt (row.y + 21), 3);
}

TEST (StepsPanelDrawing, ReadoutDropsBelowTheFirstRow)
{
    StepsRig rig;
    rig.cell (2, 0, 0) = noteCell (60, 1, 100);
    // Opens an edit without any mouse events; the readout is shown as long as the edit is active.
    rig.panel.beginValueEdit (0, 0, 2);
    rig.panel.valueEdit.begin (100);
    rig.paint();
    const auto& row = rig.drawn (0, 0);
    // Above the first row there is no room for the readout, which is the condition that sends it
    // below. It then starts 1 px under the 30 px row.
    ASSERT_LT (row.y - 35, 2);
    EXPECT_EQ (rig.panel.readoutArea.getY(), row.y + 31);
    EXPECT_EQ (rig.panel.readoutArea.getHeight(), 32);

    rig.panel.valueEdit.finish();
    rig.paint();
    EXPECT_TRUE (rig.panel.readoutArea.isEmpty());
}

TEST (StepsPanelDrawing, ToastFadesOut)
{
    StepsRig rig (760, 0);
    rig.panel.setSize (760, 300);
    rig.panel.toastText = "Unfold to edit steps";
    rig.panel.toastStart = rig.clock;
    rig.panel.toastX = 100;
    rig.panel.toastY = 300;
    // The box is as wide as its text plus 40 px, so the same font has to be used for measuring
    // here.
    const int pw = measureTextWidth (makeUiFont (nullptr, 14.0f), rig.panel.toastText) + 40;
    // A point on the plain fill: 5 px in from the right edge and beyond the text. The box starts
    // 10 px right of toastX and 34 px above toastY.
    const juce::Point<int> fill (110 + pw - 5, 300 - 34 + 15);

    rig.clock += 500;
    EXPECT_NEAR (alphaAt (rig.paint(), fill.x, fill.y), juce::roundToInt (0.97f * 255.0f), 2);
    rig.clock += 850;   // 1350 ms: half
    EXPECT_NEAR (alphaAt (rig.paint(), fill.x, fill.y), juce::roundToInt (0.97f * 0.5f * 255.0f), 2);
    rig.panel.tick();
    // Half faded at 1350 ms, the toast survives a tick. The tick at 1650 ms ends it by setting its
    // start to 0.
    EXPECT_NE (rig.panel.toastStart, 0u);
    rig.clock += 300;
    rig.panel.tick();
    EXPECT_EQ (rig.panel.toastStart, 0u);
}

TEST (StepsPanelDrawing, StickyBandWhenALaneRowIsFirst)
{
    StepsRig rig (760, 28 + 60);
    auto& p = rig.panel;
    // Rows count as Kick, the Bass band, then its lanes. Starting at a lane would hide whose it
    // is, so the track's band is pinned on top and pushes the first row down by 16 px.
    p.firstVisibleRow = 3;   // Bass, second lane
    rig.paint();
    EXPECT_EQ (p.stickyBandTrack, 1);
    EXPECT_EQ (p.drawnRows.front().y, p.gridTop + 16);
    EXPECT_EQ (p.tooltipAt (p.stickyBand.getCentre()), "");

    // A click on the band folds its track.
    rig.click (p.stickyBand.getCentre());
    EXPECT_EQ (p.foldedTracks, (std::set<int> { 1 }));

    p.firstVisibleRow = 1;   // the band itself
    // The click above folded the track, and a folded track has no band to start from.
    p.foldedTracks.clear();
    rig.paint();
    EXPECT_EQ (p.stickyBandTrack, -1);
}

//============================================================================== tooltips
TEST (StepsPanelTooltips, NavigatorAndRows)
{
    StepsRig rig;
    auto& p = rig.panel;
    rig.song.sequence.assign (12, 0);
    rig.slot = 10;
    rig.paint();
    ASSERT_FALSE (p.sequenceNavigator.isEmpty());
    // The position is in hex, so slot 10 reads 0A, while the total of 12 is decimal.
    EXPECT_TRUE (p.tooltipAt (p.sequenceNavigator.getCentre())
                     .startsWith ("Pattern 0A of 12\nWhich pattern of the song the step grid is showing.\n\nMove:"));

    p.foldedTracks = { 1 };
    rig.paint();
    const auto& folded = rig.drawn (1, -1);
    const auto label = p.tooltipAt ({ 20, folded.y + 5 });
    EXPECT_TRUE (label.startsWith ("Folded track\n"));
    // Folded steps can't be edited, so the grid side explains the fold, as the label does.
    EXPECT_EQ (p.tooltipAt ({ p.gridX + 30, folded.y + 5 }), label);

    const auto& kick = rig.drawn (0, 0);
    // The lane holds no notes, so its voice is the default note 60, shown as C-5.
    EXPECT_TRUE (p.tooltipAt ({ 20, kick.y + 5 }).startsWith ("Lane voice -- C-5\nThe note every step"));
    EXPECT_TRUE (p.tooltipAt ({ p.gridX + 30, kick.y + 5 }).contains ("Lens HITS:  click places"));
    EXPECT_TRUE (p.tooltipAt (p.lensTabs[1].getCentre()).startsWith ("Edit lens: VOL\n"));
    // Below the last row of the 240 px panel there is nothing to explain.
    EXPECT_EQ (p.tooltipAt ({ 2, p.getHeight() - 2 }), "");
}

//============================================================================== gestures
TEST (StepsPanelGestures, HitsPlaceClearAndRestore)
{
    StepsRig rig;
    const auto at = rig.stepPoint (0, 0, 3);
    rig.click (at);
    ASSERT_EQ (rig.writes.size(), 1u);
    EXPECT_EQ (rig.writes[0].step, 3);
    // An empty lane gives note 60. The instrument is the selected one, 3, and a plain click sets
    // volume 127.
    EXPECT_EQ (rig.writes[0].cell, noteCell (60, 3, 127));

    const std::vector<std::pair<juce::ModifierKeys, int>> velocities {
        { juce::ModifierKeys (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::leftButtonModifier), 80 },
        { juce::ModifierKeys (juce::ModifierKeys::altModifier | juce::ModifierKeys::leftButtonModifier), 40 }
    };
    for (const auto& [mods, volume] : velocities)
    {
        // The rig hasn't stored the first hit, so the step is still empty and each click places a
        // new one with its own volume.
        rig.click (at, mods);
        EXPECT_EQ (rig.writes.back().cell.volume, volume);
    }

    // A note with effects: the click clears note, instrument and volume and keeps the effects;
    // a second click restores what it cleared.
    rig.cell (3, 0, 0) = noteCell (50, 2, 90, 12, 0x40, 3, 7);
    rig.click (at);
    EXPECT_EQ (rig.writes.back().cell, noteCell (255, 0, 255, 12, 0x40, 3, 7));
    // The written cell is put into the song by hand, because the next click has to find the step
    // cleared.
    rig.cell (3, 0, 0) = rig.writes.back().cell;
    rig.click (at);
    EXPECT_EQ (rig.writes.back().cell, noteCell (50, 2, 90, 12, 0x40, 3, 7));
    rig.click (at, juce::ModifierKeys (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::leftButtonModifier));
    // The song still holds the cleared cell, so this click restores the same note once more.
    // Shift's 80 replaces the remembered volume of 90.
    EXPECT_EQ (rig.writes.back().cell, noteCell (50, 2, 80, 12, 0x40, 3, 7));

    // A right click on a key-off clears it and remembers nothing.
    rig.cell (5, 0, 0) = noteCell (254, 0, 255);
    rig.rightClick (rig.stepPoint (0, 0, 5));
    EXPECT_EQ (rig.writes.back().cell, core::NoteColumn());
    rig.cell (5, 0, 0) = core::NoteColumn();
    rig.click (rig.stepPoint (0, 0, 5));
    // The click places a new default hit. Had the key-off been remembered like a note, 254 would
    // come back.
    EXPECT_EQ (rig.writes.back().cell, noteCell (60, 3, 127));

    // A lane with notes gives its note and instrument to new hits.
    rig.cell (0, 1, 1) = noteCell (40, 2, 64);
    rig.paint();
    rig.click (rig.stepPoint (1, 1, 7));
    // Note and instrument come from the lane, 2 and not the selected 3. The volume comes from the
    // click and not from the lane's 64.
    EXPECT_EQ (rig.writes.back().cell, noteCell (40, 2, 127));
    EXPECT_EQ (rig.writes.back().lane, 1);
}

TEST (StepsPanelGestures, VolumeDragsAreOneWrite)
{
    StepsRig rig;
    rig.panel.lens = 1;
    rig.cell (2, 0, 0) = noteCell (60, 1, 100);
    const auto at = rig.stepPoint (0, 0, 2);
    rig.drag (at, at - juce::Point<int> (0, 16));
    ASSERT_EQ (rig.writes.size(), 1u);
    // 16 px upwards add 10 to the volume, or 3 with Shift. Both drags start from 100, as the first
    // write never reached the song.
    EXPECT_EQ (rig.writes[0].cell.volume, 110);

    rig.drag (at, at - juce::Point<int> (0, 16), juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (rig.writes.back().cell.volume, 103);

    // A drag that ends where it began writes nothing.
    auto& p = rig.panel;
    const auto mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    p.mouseDown (mouseAt (p, at, mods));
    p.mouseDrag (mouseAt (p, at - juce::Point<int> (0, 20), mods, 1, true, at));
    p.mouseDrag (mouseAt (p, at, mods, 1, true, at));
    p.mouseUp (mouseAt (p, at, mods, 1, true, at));
    // The value moved in between but ended at its start. The count stays at the two writes from
    // before, so no empty undo step would be made.
    EXPECT_EQ (rig.writes.size(), 2u);

    // From an empty step the drag is no value edit: its release is a click, placing the lane's note.
    rig.drag (rig.stepPoint (0, 0, 9), rig.stepPoint (0, 0, 9) - juce::Point<int> (0, 16));
    // Instrument 1 comes from the lane's hit at step 2, not from the selected instrument.
    EXPECT_EQ (rig.writes.back().cell, noteCell (60, 1, 127));
    EXPECT_EQ (rig.writes.back().step, 9);
}

TEST (StepsPanelGestures, AltWheelRunsAreOneWrite)
{
    StepsRig rig;
    auto& p = rig.panel;
    rig.cell (4, 0, 0) = noteCell (60, 1, 64);
    const auto at = rig.stepPoint (0, 0, 4);
    const juce::ModifierKeys alt (juce::ModifierKeys::altModifier);
    for (int i = 0; i < 3; ++i)
        rig.wheelAt (at, 0.2f, alt);
    EXPECT_TRUE (rig.writes.empty());
    // Three notches of 8 take 64 to 88. The new value lives in liveCell for drawing until the run
    // is written.
    EXPECT_EQ (p.liveCell.volume, 88);
    rig.clock += 349;
    p.tick();
    EXPECT_TRUE (rig.writes.empty());
    // The run is written after 350 ms of rest: 349 keeps it open, one more ends it.
    rig.clock += 1;
    p.tick();
    ASSERT_EQ (rig.writes.size(), 1u);
    EXPECT_EQ (rig.writes[0].cell.volume, 88);

    const juce::ModifierKeys altShift (juce::ModifierKeys::altModifier | juce::ModifierKeys::shiftModifier);
    for (int i = 0; i < 3; ++i)
        rig.wheelAt (at, 0.2f, altShift);
    // Turning to another step writes the run first.
    rig.cell (6, 0, 0) = noteCell (60, 1, 10);
    // Three fine notches of 1 had taken step 4 from 64 to 67, and that is written now. The new run
    // takes step 6 down by 8, from 10 to 2, and stays open.
    rig.wheelAt (rig.stepPoint (0, 0, 6), -0.2f, alt);
    ASSERT_EQ (rig.writes.size(), 2u);
    EXPECT_EQ (rig.writes[1].cell.volume, 67);
    EXPECT_EQ (p.liveCell.volume, 2);

    // Over an empty step the event goes on to the parent, which scrolls nothing here.
    juce::Component parent;
    parent.addAndMakeVisible (p);
    const int before = (int) rig.writes.size();
    rig.wheelAt (rig.stepPoint (0, 0, 12), 0.2f, alt);
    rig.wheelAt (rig.stepPoint (0, 0, 12), 0.2f, {});
    // Wheeling over an empty step starts no run. It doesn't write the open one on step 6 either,
    // which is left to the click below.
    EXPECT_EQ ((int) rig.writes.size(), before);

    // FX lens steps the parameter by 1, NOTE lens by a semitone.
    rig.click ({ 1, 1 });   // ends the open run
    rig.cell (8, 0, 0) = noteCell (60, 1, 64, 12, 0x40);
    p.lens = 2;
    rig.wheelAt (rig.stepPoint (0, 0, 8), 0.2f, alt);
    EXPECT_EQ (p.liveCell.param, 0x41);
    p.lens = 3;
    // With Shift the note moves by an octave, from 60 to 72. The lens changed while the parameter
    // run was open, so that run is written first and its 0x41 isn't lost.
    rig.wheelAt (rig.stepPoint (0, 0, 8), 0.2f, altShift);
    EXPECT_EQ (p.liveCell.note, 72);
    EXPECT_EQ (rig.writes.back().cell.param, 0x41);
    parent.removeChildComponent (&p);
}

TEST (StepsPanelGestures, EffectLensOpensThePickerAndClears)
{
    StepsRig rig;
    rig.panel.lens = 2;
    rig.click (rig.stepPoint (0, 0, 1));
    ASSERT_EQ (rig.effectPicks.size(), 1u);
    // Track, lane and step, then the present effect and parameter. An effect of -1 tells the
    // picker that the step has none.
    EXPECT_EQ (rig.effectPicks[0], (std::array<int, 5> { 0, 0, 1, -1, 0 }));

    rig.cell (2, 0, 0) = noteCell (60, 1, 64, 12, 0x40, 3, 7);
    rig.click (rig.stepPoint (0, 0, 2));
    EXPECT_EQ (rig.effectPicks.back(), (std::array<int, 5> { 0, 0, 2, 12, 0x40 }));
    rig.rightClick (rig.stepPoint (0, 0, 2));
    ASSERT_EQ (rig.writes.size(), 1u);
    // The lens shows the first effect, so that is the one cleared; the note and the second effect
    // stay.
    EXPECT_EQ (rig.writes[0].cell, noteCell (60, 1, 64, 0, 0, 3, 7));
    rig.rightClick (rig.stepPoint (0, 0, 1));   // nothing to clear
    EXPECT_EQ (rig.writes.size(), 1u);
}

TEST (StepsPanelGestures, NotePickers)
{
    StepsRig rig;
    rig.panel.lens = 3;
    rig.rightClick (rig.stepPoint (0, 0, 2));
    EXPECT_EQ (rig.pickerTitle, "Set step note");
    EXPECT_EQ (selectedValue (rig.pickerItems), 60);
    rig.onPick (50);
    ASSERT_EQ (rig.writes.size(), 1u);
    // The empty step becomes a full hit: the picked note with the selected instrument and volume
    // 127.
    EXPECT_EQ (rig.writes[0].cell, noteCell (50, 3, 127));

    // The lane chip.
    ASSERT_FALSE (rig.panel.laneNoteChips.empty());
    // A copy, so it stays valid when painting replaces the chips.
    const auto chip = rig.panel.laneNoteChips[1];
    rig.click (chip.bounds().getCentre());
    EXPECT_EQ (rig.pickerTitle, "Set lane note");
    rig.onPick (45);
    ASSERT_EQ (rig.laneNotes.size(), 1u);
    EXPECT_EQ (rig.laneNotes[0], (std::array<int, 3> { chip.track, chip.lane, 45 }));
    // The song wasn't changed, so 45 is the panel's own memory of the lane's note. It lets an
    // empty lane keep a note, and the wheel below counts down from it to 44.
    EXPECT_EQ (rig.panel.laneNoteSummary (chip.track, chip.lane).note, 45);

    // Alt+wheel on the chip nudges the lane's note.
    rig.wheelAt (chip.bounds().getCentre(), -0.2f, juce::ModifierKeys::altModifier);
    EXPECT_EQ (rig.laneNotes.back()[2], 44);
}

TEST (StepsPanelGestures, FoldedStepsAndAltClicks)
{
    StepsRig rig;
    auto& p = rig.panel;
    p.foldedTracks = { 1 };
    rig.paint();
    const auto& folded = rig.drawn (1, -1);
    rig.click ({ p.gridX + 40, folded.y + 10 });
    // A folded row stands for several lanes, so a click on its steps has no single target. It
    // shows a hint and writes nothing.
    EXPECT_EQ (p.toastText, "Unfold to edit steps");
    EXPECT_NE (p.toastStart, 0u);
    EXPECT_TRUE (rig.writes.empty());

    rig.click ({ 30, folded.y + 10 });   // its label unfolds it
    EXPECT_TRUE (p.foldedTracks.empty());
    rig.paint();
    // An unfolded track's band has lane -1 as well. It is copied because the paint below replaces
    // the rows.
    const auto band = rig.drawn (1, -1);
    rig.click ({ 30, band.y + 5 }, juce::ModifierKeys (juce::ModifierKeys::altModifier | juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ (p.foldedTracks, (std::set<int> { 1 }));
    rig.paint();
    rig.click ({ 30, rig.drawn (1, -1).y + 5 },
               juce::ModifierKeys (juce::ModifierKeys::altModifier | juce::ModifierKeys::leftButtonModifier));
    EXPECT_TRUE (p.foldedTracks.empty());
}

TEST (StepsPanelGestures, ScrollingRows)
{
    StepsRig rig (760, 28 + 60);
    rig.song.addTrack ("Pad");
    rig.song.addTrack ("Lead");
    auto& p = rig.panel;
    p.foldedTracks = { 1 };
    rig.paint();
    // Folded, the song has four rows of 30 px and two of them fit, so row 2 is the last that can
    // come first.
    ASSERT_EQ (p.largestFirstRow(), 2);

    // Plain wheel: one row a tick.
    rig.wheelAt ({ 300, 60 }, -0.2f, {});
    EXPECT_EQ (p.firstVisibleRow, 1);
    rig.wheelAt ({ 300, 60 }, 0.2f, {});
    EXPECT_EQ (p.firstVisibleRow, 0);

    // The thumb dragged to the bottom of its track shows the last rows.
    rig.paint();
    ASSERT_FALSE (p.scrollThumb.isEmpty());
    const auto thumb = p.scrollThumb.getCentre();
    // 100 px is more than the thumb can travel, so the result also shows that the row is clamped.
    rig.drag (thumb, thumb + juce::Point<int> (0, 100));
    EXPECT_EQ (p.firstVisibleRow, 2);
    EXPECT_FALSE (p.thumbDragging);

    // Shown with the cursor on lane 3 of the folded track: scrolled to the folded row.
    p.firstVisibleRow = 0;
    rig.cursorTrack = 1;
    // Lane index 2 has no row of its own while the track is folded, so the folded row stands in
    // for it.
    p.getCursorLane = [] { return 2; };
    juce::Component parent;
    parent.addAndMakeVisible (p);
    // Becoming visible is what triggers the scroll. The folded row moves to the top even though it
    // already was in view.
    EXPECT_EQ (p.firstVisibleRow, 1);
    parent.removeChildComponent (&p);
    // Delivers what was queued while the rig still exists.
    testing_support::pumpMessages();
}

//============================================================================== stale input
TEST (StepsPanelStale, RunsAndPickersCarryTheirPatternOnceTheViewMovesOn)
{
    StepsRig rig;
    rig.song.addPattern (64);
    auto& p = rig.panel;
    rig.cell (4, 0, 0) = noteCell (60, 1, 64);
    const auto at = rig.stepPoint (0, 0, 4);

    // An Alt+wheel run ends when the view moves on, and its value goes to the pattern it ran on.
    rig.wheelAt (at, 0.2f, juce::ModifierKeys::altModifier);
    rig.pattern = 1;
    // The clock hasn't moved, so the run ends because the pattern changed and not because of its
    // idle time.
    p.tick();
    EXPECT_FALSE (p.valueEdit.active);
    ASSERT_EQ (rig.writes.size(), 1u);
    EXPECT_EQ (rig.aimedPatterns, (std::vector<int> { 0 }));
    rig.writes.clear();
    rig.aimedPatterns.clear();

    // A picker answered after the view moved on hands its pattern with the answer.
    rig.pattern = 0;
    p.lens = 3;
    rig.rightClick (at);
    // The pattern changes between opening the picker and answering it. The answer has to use the
    // pattern remembered at opening.
    rig.pattern = 1;
    rig.onPick (40);
    rig.pattern = 0;
    rig.paint();
    rig.click (p.laneNoteChips[0].bounds().getCentre());
    rig.pattern = 1;
    rig.onPick (40);
    ASSERT_EQ (rig.writes.size(), 1u);
    EXPECT_EQ (rig.writes[0].cell.note, 40);
    ASSERT_EQ (rig.laneNotes.size(), 1u);
    EXPECT_EQ (rig.laneNotes[0][2], 40);
    // Both answers, the step's and the lane's, went to pattern 0 while the grid showed 1.
    EXPECT_EQ (rig.aimedPatterns, (std::vector<int> { 0, 0 }));
    rig.writes.clear();

    // A press whose pattern changed before the release.
    rig.pattern = 0;
    p.lens = 0;
    p.mouseDown (mouseAt (p, at, juce::ModifierKeys::leftButtonModifier));
    rig.pattern = 1;
    p.mouseUp (mouseAt (p, at, juce::ModifierKeys::leftButtonModifier));
    // Unlike a run or a picker, a half-finished click is dropped: it changes neither the pattern
    // it was pressed on nor the one now shown.
    EXPECT_TRUE (rig.writes.empty());
}

TEST (StepsPanelStale, GoneLanesAndStepsPastTheRowsWriteNothing)
{
    StepsRig rig;
    auto& p = rig.panel;
    // The point is taken while the third lane exists. Without a paint the hit map still has that
    // row, so the click reaches a lane the song no longer has.
    const auto lane2 = rig.stepPoint (1, 2, 0);
    rig.song.setNoteColumnCount (1, 2);   // since the last paint
    rig.click (lane2);
    EXPECT_TRUE (rig.writes.empty());

    // A pattern whose play length runs past its rows offers the steps but never writes them.
    rig.song.patterns[0].playLength = 80;
    p.setSize (400, 240);
    rig.paint();
    p.barPage = 4;
    // Painted again so that the hit map belongs to page 4. Column 3 is then step 67.
    rig.paint();
    ASSERT_EQ (p.stepsOnPage(), 16);
    rig.click (rig.stepPoint (0, 0, 3));
    EXPECT_TRUE (rig.writes.empty());
    // writeCell makes the same check for direct calls: 64 is one past the last row and refused, 63
    // is the last row and accepted.
    EXPECT_FALSE (p.writeCell (rig.song.getPatternId (0), 0, 0, 64, core::NoteColumn()));
    EXPECT_TRUE (p.writeCell (rig.song.getPatternId (0), 0, 0, 63, core::NoteColumn()));
}
} // namespace steps_panel_test
