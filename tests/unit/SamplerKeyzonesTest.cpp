// The KEYZONES page: the sample list's rows, clicks, drags, wheel and drops, and what the shell
// makes of the list's and the keymap strip's reports: selection, zone edits, row drops, the
// layout and sample menus, and bad input.
#include "SamplerShellRig.h"
#include "ProcessorInternals.h"
#include "ui/sampler/SampleColour.h"

#include <gtest/gtest.h>

namespace sampler_keyzones_test
{
using namespace quornote;
using testing_support::keyRegion;
using testing_support::mouseAt;
using testing_support::ShellRig;
using testing_support::sineSample;
using Item = ShellRig::Item;

namespace
{
using testing_support::leftButton;

/** A row's centre in the list: row r starts at 38 + 34 r. */
juce::Point<int> rowPoint (int row) { return { 100, 38 + 34 * row + 15 }; }

// Presses and releases at the same point, so the list takes it as a click and not a drag. rowPoint
// knows nothing of scrolling, so this hits the right row only while scrollOffset is 0.
void clickRow (SamplerViewShell::SampleListPanel& list, int row)
{
    list.mouseDown (mouseAt (list, rowPoint (row), leftButton));
    list.mouseUp (mouseAt (list, rowPoint (row), leftButton));
}

/** A parent that is a drag container and hears the wheel its children pass up. */
struct Container : public juce::Component, public juce::DragAndDropContainer
{
    // Counts the wheel events that arrive here. The override doesn't pass them on, so an event is
    // counted once and goes no further up.
    int wheels = 0;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { ++wheels; }
};

// A shell rig that starts on tab 1, the KEYZONES page, with short names for the two components
// under test. An inherited constructor that isn't redeclared here would leave the tab as ShellRig
// sets it.
struct KeyzonesRig : ShellRig
{
    using ShellRig::ShellRig;

    // The vectors are taken by value and moved on, so a test can pass braces or a named vector,
    // and a named one is left unchanged.
    KeyzonesRig (std::vector<core::Sample> samples, std::vector<core::KeyRegion> regions)
        : ShellRig (std::move (samples), std::move (regions))
    {
        shell.setActiveTab (1);
    }

    KeyzonesRig() { shell.setActiveTab (1); }

    SamplerViewShell::SampleListPanel& list() { return shell.sampleList; }
    QuorNoteKeymapStrip& strip() { return shell.keymapStrip; }
};
} // namespace

//============================================================================== list geometry and clicks
TEST (SampleList, RowsSitUnderTheHeader)
{
    KeyzonesRig r;
    auto& list = r.list();
    // Rows are half-open bands: row 0 covers y 38 to 71 and row 1 starts at 72. Three rows end at
    // 38 + 102 = 140, so y 140 gives -1 and not 3. Their 102 px fit into the 125 visible ones,
    // hence no scroll range.
    EXPECT_EQ (list.getSampleCount(), 3);
    EXPECT_EQ (list.getVisibleHeight(), 169 - 44);
    EXPECT_EQ (list.rowAt (37), -1);
    EXPECT_EQ (list.rowAt (38), 0);
    EXPECT_EQ (list.rowAt (38 + 34), 1);
    EXPECT_EQ (list.rowAt (38 + 3 * 34), -1);
    EXPECT_EQ (list.getMaxScroll(), 0);
    EXPECT_EQ (SamplerViewShell::SampleListPanel::dragPayload (12).toString(), "quorkeysample:12");
}

TEST (SampleList, AClickInTheHeaderDoesNothing)
{
    KeyzonesRig r;
    r.list().mouseDown (mouseAt (r.list(), { 100, 20 }, leftButton));
    r.list().mouseUp (mouseAt (r.list(), { 100, 20 }, leftButton));
    EXPECT_EQ (r.list().selectedRow, -1);
    EXPECT_EQ (r.changed, 0);
    EXPECT_EQ (r.selected, 0);
}

TEST (SampleList, ClickingARowSelectsItsSampleAndFirstZone)
{
    // Sample 1 has two zones; its row highlights the first.
    KeyzonesRig r ({ sineSample ("A"), sineSample ("B"), sineSample ("C") },
                   { keyRegion (0, 0, 10), keyRegion (1, 50, 60), keyRegion (2, 70, 80), keyRegion (1, 20, 30) });
    // Starts on another sample with a valid waveform selection, so that both the change of sample
    // and the clearing of the selection can be seen.
    inside (r.processor).selectedSample = 0;
    inside (r.processor).sampleSelection = commands::SampleSelection::make (10, 20);

    clickRow (r.list(), 1);
    EXPECT_EQ (r.list().selectedRow, 1);
    // Zones 1 and 3 both play sample 1. The lower index wins, not the lower keys: zone 1 at 50..60
    // is chosen over zone 3 at 20..30.
    EXPECT_EQ (r.strip().getSelectedZone(), 1);
    EXPECT_EQ (r.processor.getSelectedSample(), 1);
    EXPECT_FALSE (r.processor.getSampleSelection().isValid()) << "another sample drops the waveform selection";
    EXPECT_EQ (r.selected, 1);
    EXPECT_EQ (r.changed, 1);

    // The first click cleared the selection, so it is set again before the row that is now current
    // is clicked a second time.
    inside (r.processor).sampleSelection = commands::SampleSelection::make (10, 20);
    clickRow (r.list(), 1);
    EXPECT_TRUE (r.processor.getSampleSelection().isValid()) << "the same sample keeps it";
}

TEST (SampleList, ARowLightsWhenAnyOfItsZonesPlays)
{
    KeyzonesRig r ({ sineSample ("A"), sineSample ("B") }, { keyRegion (0, 0, 10), keyRegion (1, 50, 60), keyRegion (1, 20, 30) });
    // The callback is called directly below, so the test has to stop here if the shell never set
    // it.
    ASSERT_TRUE (r.list().getRowActivity);
    EXPECT_EQ (r.list().getRowActivity (1), 0.0f);
    // Key 25 lies in sample 1's second zone, 20..30, and outside its first, 50..60. A lookup that
    // stopped at the first zone would give 0 here.
    r.strip().keyActivity[25] = 0.7f;
    EXPECT_FLOAT_EQ (r.list().getRowActivity (1), 0.7f);
    EXPECT_EQ (r.list().getRowActivity (0), 0.0f);
    // The key still holds 0.7, but without an active instrument there are no zones to match it
    // against, so the row goes dark.
    liveInside (r.processor).activeInstrument = -1;
    EXPECT_EQ (r.list().getRowActivity (1), 0.0f);
}

//============================================================================== list drags and wheel
TEST (SampleList, ADragOfSixPixelsCarriesThePressedRow)
{
    // Declared before the rig so that it is destroyed after it. The shell becomes its child
    // further down but still belongs to the rig.
    Container container;
    KeyzonesRig r;
    auto& list = r.list();

    // Without a drag container nothing starts, and the press may try again.
    list.mouseDown (mouseAt (list, rowPoint (1), leftButton));
    // The last argument is where the press began. 40 px is far beyond the threshold, so the
    // missing container is all that holds this drag back.
    list.mouseDrag (mouseAt (list, rowPoint (1) + juce::Point<int> (0, 40), leftButton, 1, true, rowPoint (1)));
    EXPECT_FALSE (list.dragStarted);

    container.setSize (1000, 500);
    container.addAndMakeVisible (r.shell);
    // No new press is sent: the one made before the container existed still counts. This move is 5
    // px, one short of the threshold.
    list.mouseDrag (mouseAt (list, rowPoint (1) + juce::Point<int> (5, 0), leftButton, 1, true, rowPoint (1)));
    EXPECT_FALSE (list.dragStarted) << "under 6 px";
    // The press was at y 87 in row 1 and the mouse is now at y 127, inside row 2 (106 to 139). The
    // row is therefore fixed by the press and not by the current position.
    list.mouseDrag (mouseAt (list, rowPoint (1) + juce::Point<int> (0, 40), leftButton, 1, true, rowPoint (1)));
    EXPECT_TRUE (list.dragStarted) << "the pressed row travels even though the mouse is over another";

    // Released over row 2. Without the check for a started drag this would count as a click and
    // change the selection, which is still at its initial -1.
    list.mouseUp (mouseAt (list, rowPoint (2), leftButton, 1, true, rowPoint (1)));
    EXPECT_EQ (list.selectedRow, -1) << "the release of a drag selects nothing";
    EXPECT_EQ (r.changed, 0);

    // A press in the header drags nothing.
    list.mouseDown (mouseAt (list, { 100, 10 }, leftButton));
    // The mouse travels 50 px and ends in row 0 with a container present, so the start in the
    // header is what prevents the drag. The false also shows that the flag set by the earlier drag
    // has been reset.
    list.mouseDrag (mouseAt (list, { 100, 60 }, leftButton, 1, true, { 100, 10 }));
    EXPECT_FALSE (list.dragStarted);
    // Detaches the shell while both objects are alive, so neither is destroyed with the link in
    // place.
    container.removeChildComponent (&r.shell);
}

TEST (SampleList, DragImageIsTheRowsCard)
{
    KeyzonesRig r;
    const auto image = r.list().createDragImage (1);
    EXPECT_EQ (image.getWidth(), 196);
    EXPECT_EQ (image.getHeight(), 26);
    const auto colour = zoneColour (1);
    // Samples the left edge at half of the card's 26 px height, where the row's colour is painted.
    // The tolerance of 0.03, about 8 steps of 255, leaves room for rounding and blending.
    const auto pixel = image.getPixelAt (4, 13);
    EXPECT_NEAR (pixel.getFloatRed(), colour.getFloatRed(), 0.03f);
    EXPECT_NEAR (pixel.getFloatGreen(), colour.getFloatGreen(), 0.03f);
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << "outside the card stays clear";
    // Reads the middle of the 196 by 26 card. JUCE returns a transparent colour for a pixel
    // outside an image, so this holds for a blank image as well as for a null one.
    EXPECT_EQ (r.list().createDragImage (9).getPixelAt (98, 13).getAlpha(), 0) << "no such row: an empty image";
}

TEST (SampleList, WheelScrollsOnlyAListThatOverflows)
{
    // Twelve rows need 12 * 34 = 408 px against 125 visible, which leaves 283 px to scroll. No
    // zones are given: the rows come from the samples alone.
    std::vector<core::Sample> many;
    for (int i = 0; i < 12; ++i)
        many.push_back (sineSample ("S" + std::to_string (i), 100));
    KeyzonesRig r (many, {});
    Container container;
    container.setSize (1000, 500);
    // This takes the list out of the shell and makes the container its direct parent. The rig
    // still owns the list, so it is removed again before the container goes away.
    container.addAndMakeVisible (r.list());   // the list's parent hears Ctrl+wheel
    auto& list = r.list();
    ASSERT_EQ (list.getMaxScroll(), 12 * 34 - 125);

    // A negative delta scrolls down, at 60 px for each unit: 0.5 gives 30. The next step of 10
    // would reach 630 and is held at 283, and the 20 units back would go far below zero and are
    // held at 0.
    list.mouseWheelMove (mouseAt (list, rowPoint (0)), testing_support::wheel (-0.5f));
    EXPECT_EQ (list.scrollOffset, 30);
    list.mouseWheelMove (mouseAt (list, rowPoint (0)), testing_support::wheel (-10.0f));
    EXPECT_EQ (list.scrollOffset, list.getMaxScroll());
    list.mouseWheelMove (mouseAt (list, rowPoint (0)), testing_support::wheel (20.0f));
    EXPECT_EQ (list.scrollOffset, 0);
    EXPECT_EQ (list.rowAt (38), 0);

    // The single count says two things: Ctrl+wheel is handed to the parent without moving the
    // list, and the three plain wheel moves before it were not handed on.
    list.mouseWheelMove (mouseAt (list, rowPoint (0), juce::ModifierKeys::ctrlModifier), testing_support::wheel (-1.0f));
    EXPECT_EQ (list.scrollOffset, 0);
    EXPECT_EQ (container.wheels, 1);
    container.removeChildComponent (&list);

    // The default three samples fit, so the scroll range is 0 and the offset has nowhere to go.
    KeyzonesRig fits;
    fits.list().mouseWheelMove (mouseAt (fits.list(), rowPoint (0)), testing_support::wheel (-1.0f));
    EXPECT_EQ (fits.list().scrollOffset, 0) << "a list that fits swallows the wheel";
}

//============================================================================== list file drops and painting
TEST (SampleList, AcceptsADropWithOneAudioFileAndPassesEveryPath)
{
    KeyzonesRig r;
    auto& list = r.list();
    // The upper-case extension shows that the match ignores case. The text file is there to show
    // that the extensions decide whether a drag is accepted, not which of its paths are delivered.
    const juce::StringArray paths { "/tmp/one.WAV", "/tmp/notes.txt" };
    EXPECT_TRUE (list.isInterestedInFileDrag (paths));
    // The second path is a file called "wav" with no extension, so matching the end of the name
    // without the dot would wrongly accept it.
    EXPECT_FALSE (list.isInterestedInFileDrag ({ "/tmp/notes.txt", "/tmp/wav" }));
    for (const auto* name : { "a.aif", "b.AIFF", "c.flac", "d.Ogg", "e.mp3" })
        EXPECT_TRUE (list.isInterestedInFileDrag ({ juce::String ("/tmp/") + name })) << name;

    // Entering sets the highlight flag and the drop has to clear it. No separate exit event is
    // sent here, so a drop that left the flag alone would keep the list lit.
    list.fileDragEnter (paths, 5, 5);
    EXPECT_TRUE (list.fileDragOver);
    list.filesDropped (paths, 5, 5);
    EXPECT_FALSE (list.fileDragOver);
    ASSERT_EQ (r.drops.size(), 1u);
    EXPECT_EQ (r.drops[0], paths);

    r.strip().filesDropped ({ "/tmp/x.wav" }, 5, 5);
    ASSERT_EQ (r.drops.size(), 2u) << "the strip's drops reach the shell's report too";
}

TEST (SampleList, AnEmptyInstrumentShowsNoDropHighlight)
{
    KeyzonesRig r ({}, {});
    auto& list = r.list();
    // The drag is over the list in both halves of the test, and the same pixel is read at the left
    // edge, halfway down. The rigs differ in whether the instrument has samples.
    list.fileDragEnter ({ "/tmp/a.wav" }, 5, 5);
    const auto empty = testing_support::paintToImage (list);
    EXPECT_EQ (empty.getPixelAt (4, list.getHeight() / 2).getAlpha(), 0);

    KeyzonesRig full;
    full.list().fileDragEnter ({ "/tmp/a.wav" }, 5, 5);
    const auto lit = testing_support::paintToImage (full.list());
    // Alpha runs to 255. The bound of 100 asks for something clearly visible without fixing the
    // exact strength.
    EXPECT_GT (lit.getPixelAt (4, full.list().getHeight() / 2).getAlpha(), 100);
}

//============================================================================== zones
TEST (SamplerKeyzones, ClickingAZoneSelectsItsSample)
{
    KeyzonesRig r;
    inside (r.processor).sampleSelection = commands::SampleSelection::make (10, 20);
    // The strip reports a zone index, and the shell looks up the zone's sample from it. In the
    // default rig zone 2 plays sample 2.
    r.strip().onZoneClicked (2);
    EXPECT_EQ (r.list().selectedRow, 2);
    EXPECT_EQ (r.processor.getSelectedSample(), 2);
    EXPECT_FALSE (r.processor.getSampleSelection().isValid());
    EXPECT_EQ (r.selected, 1);
    EXPECT_EQ (r.changed, 1);

    // With three zones, 3 is the first index past the end. Each bad click clears the list's row
    // but leaves the processor's sample alone, so changed goes from 1 to 4 while selected stays at
    // 1.
    for (int bad : { -1, 3, 99 })
        r.strip().onZoneClicked (bad);
    EXPECT_EQ (r.list().selectedRow, -1);
    EXPECT_EQ (r.processor.getSelectedSample(), 2);
    EXPECT_EQ (r.selected, 1);
    EXPECT_EQ (r.changed, 4) << "reported even when nothing was there";
}

TEST (SamplerKeyzones, DoubleClickOpensTheSampleInWaveform)
{
    // Zone 2 names sample 5, which doesn't exist. The loop below thus covers an index below zero,
    // a real zone with a missing sample, and an index past the last zone.
    KeyzonesRig r ({ sineSample ("A"), sineSample ("B") }, { keyRegion (0, 0, 10), keyRegion (1, 20, 30), keyRegion (5, 40, 50) });
    for (int bad : { -1, 2, 3 })
        r.strip().onZoneDoubleClicked (bad);
    EXPECT_EQ (r.changed, 0) << "an invalid zone or sample does nothing at all";
    EXPECT_EQ (r.shell.getActiveTab(), 1);

    // A valid zone selects its sample and moves to tab 0, and the tab report carries false for
    // leaving the KEYZONES page.
    r.strip().onZoneDoubleClicked (1);
    EXPECT_EQ (r.processor.getSelectedSample(), 1);
    EXPECT_EQ (r.shell.getActiveTab(), 0);
    EXPECT_EQ (r.tabChanges.back(), false);
    EXPECT_EQ (r.selected, 1);
    EXPECT_EQ (r.changed, 1);
}

TEST (SamplerKeyzones, AZoneEditIsOneUndoStep)
{
    KeyzonesRig r;
    // The arguments are zone, low key and high key. Both ends change in one call and have to land
    // in a single undo entry.
    r.strip().onZoneEdited (1, 55, 70);
    EXPECT_EQ (r.undoCount(), 1u);
    EXPECT_EQ (r.undoName(), "Edit keymap zone");
    EXPECT_EQ (r.instrument().regions[1].lowNote, 55);
    EXPECT_EQ (r.instrument().regions[1].highNote, 70);
    EXPECT_EQ (r.changed, 1);

    // Bad zones and keys edit nothing and add no step, but are still reported.
    r.strip().onZoneEdited (-1, 1, 2);
    // The four bad edits are zone -1, zone 3 of three, a low key above its high key, and a high
    // key of 200, beyond the top key 119. Each adds a report, so changed ends at 1 + 4 = 5.
    r.strip().onZoneEdited (3, 1, 2);
    r.strip().onZoneEdited (0, 50, 40);
    r.strip().onZoneEdited (0, 100, 200);
    EXPECT_EQ (r.undoCount(), 1u);
    EXPECT_EQ (r.changed, 5);

    r.processor.undo();
    EXPECT_EQ (r.instrument().regions[1].lowNote, 60);
}

TEST (SamplerKeyzones, ARowDroppedOnAKeyMovesItsZone)
{
    // The dropped key becomes the zone's low key and the zone keeps its span of 12. Key 115 would
    // give 115..127, so the zone slides down to 107..119 instead of being cut short. Key -4 is
    // held at 0 and key 500 again ends at 107..119.
    struct Case { int key, low, high; };
    for (const auto& c : { Case { 115, 107, 119 }, Case { 3, 3, 15 }, Case { -4, 0, 12 }, Case { 500, 107, 119 } })
    {
        SCOPED_TRACE (c.key);
        // A fresh rig for each case, so the zone starts at 60..72 and the undo and report counts
        // start at zero.
        KeyzonesRig r;
        inside (r.processor).sampleSelection = commands::SampleSelection::make (10, 20);
        r.strip().onSampleDroppedOnKey (1, c.key);   // zone 60..72

        EXPECT_EQ (r.instrument().regions[1].lowNote, c.low);
        EXPECT_EQ (r.instrument().regions[1].highNote, c.high);
        EXPECT_EQ (r.undoName(), "Edit keymap zone");
        EXPECT_EQ (r.undoCount(), 1u);
        EXPECT_EQ (r.processor.getSelectedSample(), 1);
        EXPECT_TRUE (r.processor.getSampleSelection().isValid()) << "a drop keeps the waveform selection";
        EXPECT_EQ (r.strip().getSelectedZone(), 1);
        EXPECT_EQ (r.list().selectedRow, 1);
        EXPECT_EQ (r.selected, 1);
        EXPECT_EQ (r.changed, 1);
    }
}

TEST (SamplerKeyzones, RowDropsNamingNoZoneEditNothing)
{
    // Sample 1 exists but no zone plays it, while -1, 2 and 99 name no sample at all. All four end
    // the same way: reported, with no undo step and no selection.
    KeyzonesRig r ({ sineSample ("A"), sineSample ("B") }, { keyRegion (0, 10, 20) });
    for (int sample : { -1, 1, 2, 99 })
        r.strip().onSampleDroppedOnKey (sample, 40);
    EXPECT_EQ (r.undoCount(), 0u);
    EXPECT_EQ (r.selected, 0);
    EXPECT_EQ (r.changed, 4);

    // The strip itself refuses payloads that carry no sample number.
    r.strip().itemDropped ({ juce::var ("quorkeysample:"), nullptr, { 300, 20 } });
    // changed stays at 4, so a refused payload never reaches the shell's handler. A bad sample
    // number given to the handler itself, as above, is reported.
    r.strip().itemDropped ({ juce::var ("quorkeysample:x1"), nullptr, { 300, 20 } });
    EXPECT_EQ (r.undoCount(), 0u);
    EXPECT_EQ (r.changed, 4);

    // Sample 0 does have a zone, so the out-of-range instrument index is the sole reason why
    // nothing is edited.
    liveInside (r.processor).activeInstrument = 3;
    r.strip().onSampleDroppedOnKey (0, 40);
    EXPECT_EQ (r.undoCount(), 0u);
}

//============================================================================== layout menu
TEST (SamplerKeyzones, LayoutMenuOffersWhatTheSamplesAllow)
{
    using core::RootSource;
    {
        // Each expected item lists its id, text, whether it is enabled and whether it is ticked.
        // With one sample the layouts are left out and a disabled hint stands in their place.
        KeyzonesRig one ({ sineSample ("A") }, { keyRegion (0, 0, 119) });
        one.shell.showKeyzonesLayoutMenu();
        ASSERT_EQ (one.menus.size(), 1u);
        EXPECT_EQ (ShellRig::itemsOf (one.menus[0].menu),
                   (std::vector<Item> { { 0, "Map samples across the keyboard", true, false },
                                        { -1, "Load 2 or more samples to map them", false, false } }));
        EXPECT_EQ (one.menus[0].at, one.shell.layoutButton.getScreenBounds().getBottomLeft());
    }
    {
        // Sample A alone has a detected root. One is too few for spreading by root, so that entry
        // is disabled with a hint under it, and Auto announces one per key. The instrument has no
        // zones, so the choices depend on the samples.
        KeyzonesRig oneRoot ({ sineSample ("A", 100, 60, RootSource::Detected), sineSample ("B"), sineSample ("C") }, {});
        oneRoot.shell.showKeyzonesLayoutMenu();
        EXPECT_EQ (ShellRig::itemsOf (oneRoot.menus[0].menu),
                   (std::vector<Item> { { 0, "Map samples across the keyboard", true, false },
                                        { 1, "Auto (recommended) - one per key", true, false },
                                        { 2, "One sample per key", true, false },
                                        { 3, "Distribute evenly", true, false },
                                        { 4, "Spread by root note", false, false },
                                        { -2, "    needs 2+ detected root notes", false, false } }));
    }
    {
        // A root read from metadata counts like a detected one, which makes two. Auto now
        // announces the root-note layout, and the hint is gone, leaving five items instead of six.
        KeyzonesRig roots ({ sineSample ("A", 100, 60, RootSource::Metadata), sineSample ("B", 100, 64, RootSource::Detected) }, {});
        roots.shell.showKeyzonesLayoutMenu();
        const auto items = ShellRig::itemsOf (roots.menus[0].menu);
        ASSERT_EQ (items.size(), 5u);
        EXPECT_EQ (items[1].text, "Auto (recommended) - by root note");
        EXPECT_TRUE (items[4].enabled);
    }
}

TEST (SamplerKeyzones, LayoutMenuAnswersAreOneStepOrNone)
{
    KeyzonesRig r;
    r.shell.showKeyzonesLayoutMenu();
    ASSERT_EQ (r.menus.size(), 1u);
    // The rig keeps the menu's answer function, so the test can call it repeatedly. 0 is a
    // dismissal and -1 the id of a disabled hint: both are reported and neither adds a step.
    r.menus[0].answer (0);
    EXPECT_EQ (r.undoCount(), 0u);
    EXPECT_EQ (r.changed, 1);
    r.menus[0].answer (-1);
    EXPECT_EQ (r.undoCount(), 0u);

    // Shows the whole keyboard first. Otherwise a low key above 0 after the layout would not prove
    // that the view was framed again.
    r.strip().lowKey = 0;
    r.strip().highKey = 119;
    r.menus[0].answer (2);   // one sample per key
    EXPECT_EQ (r.undoCount(), 1u);
    EXPECT_EQ (r.undoName(), "Map keyboard layout");
    EXPECT_EQ (r.instrument().regions.size(), 3u);
    EXPECT_EQ (r.instrument().regions[0].lowNote, r.instrument().regions[0].highNote);
    EXPECT_GT (r.strip().lowKey, 0) << "the keyboard is framed on the new zones";
    EXPECT_EQ (r.changed, 3);

    // Answered for the instrument it opened on, even after another became active.
    inside (r.processor).song.instruments.push_back (r.instrument());
    // The menu opens for instrument 0 and then the active index moves to 1, so the answer has to
    // use the index stored when the menu opened.
    r.shell.showKeyzonesLayoutMenu();
    liveInside (r.processor).activeInstrument = 1;
    r.menus.back().answer (3);
    EXPECT_EQ (r.undoCount(), 2u);
    // Removing the first instrument moves the second to index 0. The menu holds an index and not a
    // pointer, so its answer still finds an instrument and adds a third step.
    inside (r.processor).song.instruments.erase (inside (r.processor).song.instruments.begin());
    r.menus.back().answer (3);
    EXPECT_EQ (r.undoCount(), 3u) << "index 0 still names an instrument";
    inside (r.processor).song.instruments.clear();
    r.menus.back().answer (3);
    EXPECT_EQ (r.undoCount(), 3u) << "its instrument is gone: nothing";

    r.shell.showKeyzonesLayoutMenu();
    EXPECT_EQ (r.menus.size(), 2u) << "no instrument, no menu";
}

//============================================================================== sample menu
TEST (SamplerKeyzones, SampleMenuTicksTheKeyTrackingInUse)
{
    KeyzonesRig r;
    // Set directly in the record, which adds no undo step. With tracking off the tick has to move
    // to the fixed-pitch entry.
    r.instrument().samples[1].keyTracking = false;
    r.strip().onZoneMenu (1, { 300, 200 });
    ASSERT_EQ (r.menus.size(), 1u);
    EXPECT_EQ (r.menus[0].at, juce::Point<int> (300, 200));
    EXPECT_EQ (r.list().selectedRow, 1);
    EXPECT_EQ (ShellRig::itemsOf (r.menus[0].menu),
               (std::vector<Item> { { 0, "Bass", true, false },
                                    { 1, "Play melodically (track pitch)", true, false },
                                    { 2, "Play at fixed pitch (one-shot)", true, true },
                                    { 3, "Delete sample from instrument", true, false } }));

    // An empty name would leave the menu with a blank heading, so a fixed word takes its place.
    r.instrument().samples[0].name.clear();
    r.shell.showSampleMenu (0, {});
    EXPECT_EQ (ShellRig::itemsOf (r.menus[1].menu)[0].text, "Sample");
}

TEST (SamplerKeyzones, SampleMenuChoices)
{
    KeyzonesRig r;
    r.strip().onZoneMenu (1, {});
    // Opening the menu reports nothing: changed is 1 after this answer. The choice matches the
    // current setting, so it is reported without an undo step.
    r.menus[0].answer (1);
    EXPECT_EQ (r.undoCount(), 0u) << "already melodic: no step";
    EXPECT_EQ (r.changed, 1);
    r.menus[0].answer (2);
    EXPECT_EQ (r.undoName(), "Set key tracking");
    EXPECT_FALSE (r.instrument().samples[1].keyTracking);
    r.menus[0].answer (0);
    EXPECT_EQ (r.undoCount(), 1u);
    EXPECT_EQ (r.changed, 3) << "a dismissed menu is reported too";

    // Gives the deletion something to clear and reframe: a selected zone, a selected row and a
    // view that starts at key 0.
    r.strip().setSelectedZone (1);
    r.list().selectedRow = 1;
    r.strip().lowKey = 0;
    r.menus[0].answer (3);
    EXPECT_EQ (r.undoName(), "Delete sample");
    EXPECT_EQ (r.instrument().samples.size(), 2u);
    // The deleted sample's zone goes with it, so samples and zones both drop from three to two
    // within one undo step.
    EXPECT_EQ (r.instrument().regions.size(), 2u);
    EXPECT_EQ (r.strip().getSelectedZone(), -1);
    EXPECT_EQ (r.list().selectedRow, -1);
    EXPECT_GT (r.strip().lowKey, 0) << "framed on the zones that remain";
}

TEST (SamplerKeyzones, AMenuAnsweredAfterItsSampleWentEditsNothing)
{
    KeyzonesRig r;
    r.strip().onZoneMenu (2, {});
    // Removes the sample behind the open menu while zone 2 still names it. The answer has to check
    // the sample again instead of relying on the check made when the menu opened.
    r.instrument().samples.pop_back();
    const auto steps = r.undoCount();
    for (int choice : { 1, 2, 3 })
        r.menus[0].answer (choice);
    EXPECT_EQ (r.undoCount(), steps);
    EXPECT_EQ (r.changed, 3);

    inside (r.processor).song.instruments.clear();
    r.strip().onZoneMenu (0, {});
    EXPECT_EQ (r.menus.size(), 1u) << "no instrument, no menu";
    EXPECT_EQ (r.changed, 4);
}

TEST (SamplerKeyzones, BadMenuTargetsOnlyReport)
{
    // Zone 1 names the missing sample 4, and index 2 is past the last zone. Together with -1 these
    // are the three ways a menu can lack a target.
    KeyzonesRig r ({ sineSample ("A") }, { keyRegion (0, 0, 10), keyRegion (4, 20, 30) });
    for (int region : { -1, 1, 2 })
        r.shell.showSampleMenu (region, {});
    EXPECT_TRUE (r.menus.empty());
    EXPECT_EQ (r.changed, 3);

    // Choice 3 deletes, so an index that slipped through would cost the one sample there is. Four
    // calls have one index out of range, the fifth has valid indices with an unknown choice, and
    // the two layout calls name no existing instrument. Seven reports on top of three make 10.
    r.shell.applySampleMenuChoice (0, -1, 3);
    r.shell.applySampleMenuChoice (0, 1, 3);
    r.shell.applySampleMenuChoice (-1, 0, 3);
    r.shell.applySampleMenuChoice (5, 0, 3);
    r.shell.applySampleMenuChoice (0, 0, 7);
    r.shell.applyKeymapLayout (-1, 1);
    r.shell.applyKeymapLayout (1, 1);
    EXPECT_EQ (r.undoCount(), 0u);
    EXPECT_EQ (r.instrument().samples.size(), 1u);
    EXPECT_EQ (r.changed, 10);
}

//============================================================================== shell operations and buttons
TEST (SamplerKeyzones, OperationsOnTheActiveSample)
{
    KeyzonesRig r;
    // The operations below take no sample index and work on the processor's selected sample, here
    // the last of three.
    inside (r.processor).selectedSample = 2;
    r.shell.setActiveSampleKeyTracking (false);
    EXPECT_FALSE (r.instrument().samples[2].keyTracking);
    r.shell.setActiveSampleKeyTracking (true);
    EXPECT_TRUE (r.instrument().samples[2].keyTracking);
    r.shell.applyKeymapLayoutToActiveInstrument (2);
    EXPECT_EQ (r.undoName(), "Map keyboard layout");
    r.shell.deleteActiveSample();
    EXPECT_EQ (r.undoName(), "Delete sample");
    EXPECT_EQ (r.instrument().samples.size(), 2u);
    // Four operations, four steps: tracking off, tracking on, the layout and the deletion. Turning
    // tracking back on is a step of its own and doesn't cancel the first.
    EXPECT_EQ (r.undoCount(), 4u);
}

TEST (SamplerKeyzones, HeaderButtons)
{
    KeyzonesRig r;
    // JUCE's triggerClick posts the click instead of running it, so the messages have to be pumped
    // before the results are read. The two clicks together give one change report.
    r.shell.addSampleButton.triggerClick();
    r.shell.fullButton.triggerClick();
    testing_support::pumpMessages();
    EXPECT_EQ (r.addRequests, 1);
    EXPECT_EQ (r.strip().lowKey, 0);
    EXPECT_EQ (r.strip().highKey, 119);
    EXPECT_EQ (r.changed, 1);

    // The full view has just set the low key to 0, so the 3 read below must come from this click.
    r.shell.fitButton.triggerClick();
    testing_support::pumpMessages();
    EXPECT_EQ (r.strip().lowKey, 3);
    EXPECT_EQ (r.changed, 2);

    r.shell.layoutButton.triggerClick();
    testing_support::pumpMessages();
    EXPECT_EQ (r.menus.size(), 1u);
}
} // namespace sampler_keyzones_test
