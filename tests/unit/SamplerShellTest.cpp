// The sampler view shell: its texts, its layout on both pages, tabs, view buttons, op buttons
// and their undo steps, the 100 ms timer with the scope chip, and the split handle.
#include "SamplerShellRig.h"
#include "ProcessorInternals.h"
#include "core/StateKeys.h"
#include "ui/sampler/SamplerShellLayout.h"
#include "ui/sampler/SamplerShellTexts.h"

#include <gtest/gtest.h>

namespace sampler_shell_test
{
using namespace quornote;
using testing_support::ShellRig;
using testing_support::sineSample;

namespace
{
// triggerClick() only posts the click, so the message queue has to run before the caller can check
// what the button did.
void clickButton (juce::Button& b)
{
    b.triggerClick();
    testing_support::pumpMessages();
}
} // namespace

//============================================================================== texts
TEST (SamplerShellTexts, SelectionDurations)
{
    // The format is chosen before rounding: two decimals below 10 s, one below 60 s, then minutes
    // and seconds. So 9.999 stays in the first range and reads 10.00s, and 59.99 reads 60.0s. From
    // a minute on the seconds are cut, so 75.9 gives 1:15.
    struct Case { double seconds; const char* text; };
    for (const auto& c : { Case { 0.25, "0.25s" }, Case { 9.999, "10.00s" }, Case { 10.04, "10.0s" }, Case { 59.99, "60.0s" },
                           Case { 60.0, "1:00" }, Case { 65.0, "1:05" }, Case { 75.9, "1:15" }, Case { 754.2, "12:34" } })
        EXPECT_EQ (formatSelectionDuration (c.seconds), c.text) << c.seconds;
}

TEST (SamplerShellTexts, ScopeChipValuesAndTooltips)
{
    // The last argument decides whether the length is written after the word. Without a selection
    // the seconds are ignored, as the 3.0 in the fourth line shows.
    EXPECT_EQ (scopeChipValue (true, 75.9, true), "Selection (1:15)");
    EXPECT_EQ (scopeChipValue (true, 9.999, true), "Selection (10.00s)");
    EXPECT_EQ (scopeChipValue (true, 9.999, false), "Selection");
    EXPECT_EQ (scopeChipValue (false, 3.0, true), "Whole sample");

    EXPECT_EQ (scopeChipTooltip (true, 0.25),
               "Scope\nWhat the edit buttons on this row will change.\n\nNow:  just your selection (0.25s).\n"
               "Whole sample:  click the waveform once to drop the selection.\n"
               "Snap Loop:  ignores this -- it always works on the loop points.");
    EXPECT_EQ (scopeChipTooltip (false, 0.0),
               "Scope\nWhat the edit buttons on this row will change.\n\nNow:  the whole sample -- you have nothing selected.\n"
               "Selection:  drag across the waveform, and these buttons work on just that part.\n"
               "Snap Loop:  ignores this -- it always works on the loop points.");
}

TEST (SamplerShellTexts, SampleInfoLines)
{
    // The key range is left out when it is negative or covers 0 to 119, and is written as soon as
    // it is one key short of that. A range of one key still names both ends.
    struct Case { int root, low, high; const char* text; };
    for (const auto& c : { Case { 60, 0, 119, "Root C-5" }, Case { 60, 36, 47, "Root C-5   keys C-3 - B-3" },
                           Case { 60, -1, -1, "Root C-5" }, Case { 61, 0, 118, "Root C#5   keys C-0 - A#9" },
                           Case { 200, 5, 5, "Root --   keys F-0 - F-0" } })
        EXPECT_EQ (sampleInfoLine (c.root, c.low, c.high), c.text);
}

TEST (SamplerShellTexts, EveryControlTooltipStartsWithItsTitle)
{
    // The order of this table is the order of the operation kinds, and the op buttons use the same
    // index. Moving a kind shifts its label, tooltip and button together.
    const char* labels[14] = { "Normalize", "Reverse", "Fade In", "Fade Out", "Recenter", "Invert", "Silence",
                               "Snap Loop", "Crop", "Cut", "Copy", "Paste", "Silence Range", "Delete" };
    for (int kind = 0; kind < 14; ++kind)
    {
        EXPECT_STREQ (samplerOpLabel (sampleOpKindAt (kind)), labels[kind]);
        EXPECT_TRUE (juce::String (samplerOpTooltip (sampleOpKindAt (kind))).startsWith (juce::String (labels[kind]) + "\n")) << kind;
    }
    // Kinds outside 0 to 13 give an empty text and not a null pointer, which EXPECT_STREQ would
    // tell apart.
    EXPECT_STREQ (samplerOpLabel (sampleOpKindAt (14)), "");
    EXPECT_STREQ (samplerOpTooltip (sampleOpKindAt (-1)), "");

    // Tooltip ids count from 1, so the title for an id sits at id - 1, and id 0 has no text.
    const char* tabTitles[4] = { "Waveform\n", "Slice\n", "Keyzones\n", "Per-slice FX\n" };
    for (int id = 1; id <= 4; ++id)
        EXPECT_TRUE (juce::String (samplerTabTooltip (id)).startsWith (tabTitles[id - 1]));
    EXPECT_STREQ (samplerTabTooltip (0), "");

    EXPECT_TRUE (juce::String (samplerTips::splitHandle).endsWith ("Saved:  your split is remembered."));
    EXPECT_TRUE (juce::String (samplerOpTooltip (SampleOpKind::snapLoop)).contains ("Needs:  a loop -- does nothing if this sample has none."));
}

//============================================================================== layout
TEST (SamplerShellLayout, TabsAndViewButtonsAt920)
{
    ShellRig r;
    // Each tab is 86 px wide with a gap of 6, so they step by 92 from a margin of 8.
    const int tabX[4] = { 8, 100, 192, 284 };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (r.shell.tabs[(size_t) i].getBounds(), juce::Rectangle<int> (tabX[i], 0, 86, 38));

    // These are placed from the right edge inwards: help ends at 920 - 8 = 912, and each of the
    // others is set to the left of the one before it.
    EXPECT_EQ (r.shell.zoomButtons[3].getBounds(), juce::Rectangle<int> (892, 9, 20, 20));
    EXPECT_EQ (r.shell.zoomButtons[2].getBounds(), juce::Rectangle<int> (862, 9, 20, 20));
    EXPECT_EQ (r.shell.zoomButtons[1].getBounds(), juce::Rectangle<int> (828, 9, 30, 20));
    EXPECT_EQ (r.shell.zoomButtons[0].getBounds(), juce::Rectangle<int> (804, 9, 20, 20));
    EXPECT_EQ (r.shell.snapButton.getBounds(), juce::Rectangle<int> (774, 9, 20, 20));

    // Narrow: the tabs never go below 52 px.
    r.shell.setSize (300, 400);
    // At the floor of 52 px the gaps stay at 6 and the margin at 8, so the fourth tab starts at 8
    // + 3 x 58 = 182.
    EXPECT_EQ (r.shell.tabs[3].getBounds(), juce::Rectangle<int> (3 * 52 + 26, 0, 52, 38));
}

TEST (SamplerShellLayout, OpRowsKeepTheirWidthOrShareWhatIsLeft)
{
    // Label widths of 60 and 70: need1 = 764, need2 = 614.
    const auto wide = computeSamplerShellLayout (1000, 60, 70);
    EXPECT_EQ (wide.chipWidth, 168);
    EXPECT_EQ (wide.scopeChip, juce::Rectangle<int> (8, 40, 168, 24));
    EXPECT_EQ (wide.opButtons[0], juce::Rectangle<int> (187, 40, 89, 24));          // Normalize
    EXPECT_EQ (wide.opButtons[2].getX(), 168 + 89 + 23);                            // Fade In
    EXPECT_EQ (wide.opButtons[1].getX(), 168 + 4 * 89 + 43);                        // Reverse, after a group gap
    EXPECT_EQ (wide.opButtons[7].getX(), 168 + 7 * 89 + 71);                        // Snap Loop
    EXPECT_EQ (wide.opButtons[8], juce::Rectangle<int> (187, 68, 99, 24));          // Crop
    EXPECT_EQ (wide.opButtons[13].getX(), 168 + 5 * 99 + 39);                       // Delete

    // 850: the chip gives way first (850 - 764 - 27 = 59), then the rows keep their width.
    const auto middle = computeSamplerShellLayout (850, 60, 70);
    EXPECT_EQ (middle.chipWidth, 59);
    EXPECT_EQ (middle.opButtons[0].getWidth(), 89);

    // 500: the chip is at its floor and both rows share what is left, never under 24 px.
    const auto narrow = computeSamplerShellLayout (500, 60, 70);
    EXPECT_EQ (narrow.chipWidth, 26);
    // The 79 is the 27 px around the chip plus the first row's 52 px of gaps, so each of the eight
    // buttons gets 395 / 8 = 49. The second row has 20 px of gaps, hence 47 and 71 px a button.
    EXPECT_EQ (narrow.opButtons[0].getWidth(), (500 - 26 - 79) / 8);
    EXPECT_EQ (narrow.opButtons[8].getWidth(), (500 - 26 - 47) / 6);
    // Sharing would leave (200 - 26 - 79) / 8 = 11 px, so the floor of 24 takes over and the rows
    // may run past the right edge.
    const auto tiny = computeSamplerShellLayout (200, 60, 70);
    EXPECT_EQ (tiny.opButtons[0].getWidth(), 24);
    EXPECT_EQ (tiny.opButtons[13].getWidth(), 24);
}

TEST (SamplerShellLayout, WhereTwoRowsWouldCutTheLabelsThreeKeepThemWhole)
{
    // Labels of a monospace face at 7.4 px a letter, as the label font measures them.
    std::array<int, 14> widths {};
    // Rounded up, so that a label is never measured too short: the nine letters of Normalize take
    // 66.6 and count as 67.
    for (int kind = 0; kind < 14; ++kind)
        widths[(size_t) kind] = (int) std::ceil (7.4 * juce::String (quornote::samplerOpLabel (quornote::sampleOpKindAt (kind))).length());
    int f1 = 0, f2 = 0;
    // Finds the widest label of each row, kinds 0 to 7 for the first and 8 to 13 for the second.
    // The conditional picks the variable to assign to, so one statement fills both.
    for (int kind = 0; kind < 14; ++kind)
        (kind < 8 ? f1 : f2) = juce::jmax (kind < 8 ? f1 : f2, widths[(size_t) kind]);

    // Wide: the two rows, unchanged.
    const auto wide = computeSamplerShellLayout (1100, widths);
    // When two rows fit, the overload taking one width per label must give the same buttons as the
    // one taking the widest label of each row.
    EXPECT_EQ (wide.opButtons, computeSamplerShellLayout (1100, f1, f2).opButtons);
    EXPECT_EQ (wide.waveformTop, 94);
    EXPECT_TRUE (wide.scopeUnderlines[1].isEmpty());

    // The shell's widths at the opening and the smallest window.
    for (const int w : { 620, 520 })
    {
        SCOPED_TRACE (w);
        const auto l = computeSamplerShellLayout (w, widths);
        // Rows are 28 px apart, so a third one moves the waveform from 94 down to 122.
        EXPECT_EQ (l.waveformTop, 122);
        EXPECT_GE (l.chipWidth, 110) << "room for the chip's text";
        for (int kind = 0; kind < 14; ++kind)
        {
            const auto& b = l.opButtons[(size_t) kind];
            EXPECT_GE (b.getWidth(), widths[(size_t) kind] + 29) << "whole: " << quornote::samplerOpLabel (quornote::sampleOpKindAt (kind));
            // Stricter than the check above for the shortest label: Cut measures 23, which would
            // pass there at 52 px, but here its button needs 53.
            EXPECT_GT (b.getWidth() - 29, 23) << "room enough to draw it: " << quornote::samplerOpLabel (quornote::sampleOpKindAt (kind));
            EXPECT_LE (b.getRight(), w - 8);
            EXPECT_FALSE (b.intersects (l.scopeChip));
            // Comparing with the lower kinds alone covers each pair once and keeps a button from
            // being compared with itself.
            for (int other = 0; other < kind; ++other)
                EXPECT_FALSE (b.intersects (l.opButtons[(size_t) other])) << kind << " and " << other;
        }
        EXPECT_EQ (l.opButtons[0].getY(), 40);
        EXPECT_EQ (l.opButtons[1].getY(), 68) << "Reverse starts the second row";
        EXPECT_EQ (l.opButtons[8].getY(), 96) << "the selection ops go below";
        // The underline marks the buttons that follow the selection, so it needs one piece for
        // each of the two upper rows. The first runs from Normalize to Silence, and the second
        // stops at Recenter, short of Snap Loop.
        EXPECT_EQ (l.scopeUnderlines[0].getX(), l.opButtons[0].getX());
        EXPECT_EQ (l.scopeUnderlines[0].getRight(), l.opButtons[6].getRight());
        EXPECT_EQ (l.scopeUnderlines[1].getRight(), l.opButtons[4].getRight()) << "Snap Loop is not scoped";
    }

    // Too narrow for three rows as well: the two rows share what is left.
    const auto tiny = computeSamplerShellLayout (300, widths);
    EXPECT_EQ (tiny.waveformTop, 94);
    EXPECT_EQ (tiny.opButtons, computeSamplerShellLayout (300, f1, f2).opButtons);
}

TEST (SamplerShellLayout, KeyzonesHeights)
{
    // At height 400 the 44 px above, 12 around the handle and 6 below leave 338. A split of 0
    // means automatic and takes half, 169; a split of 500 is cut to 242 so that the list keeps 96.
    // Automatic stops at 210 and the floor is 80, but at height 120 there are just 120 - 44 - 6 =
    // 70 to give.
    struct Case { int height, split, keyboard; };
    for (const auto& c : { Case { 400, 0, 169 }, Case { 400, 500, 242 }, Case { 400, 10, 80 }, Case { 400, 150, 150 },
                           Case { 800, 0, 210 }, Case { 200, 0, 80 }, Case { 200, 120, 80 }, Case { 120, 0, 70 },
                           Case { 38, 0, 0 }, Case { 0, 300, 0 } })
        EXPECT_EQ (keyzonesKeyboardHeight (c.height, c.split), c.keyboard) << c.height << " " << c.split;

    // The parts stack from 44 down: 44 + 169 = 213 for the handle, then 8 for its height and a gap
    // of 4 put the list at 225. The buttons are set leftwards from the list's right edge, 912.
    const auto l = computeKeyzonesLayout (920, 400, 0);
    EXPECT_EQ (l.strip, juce::Rectangle<int> (8, 44, 904, 169));
    EXPECT_EQ (l.handle, juce::Rectangle<int> (8, 213, 904, 8));
    EXPECT_EQ (l.list, juce::Rectangle<int> (8, 225, 904, 169));
    EXPECT_EQ (l.addSample, juce::Rectangle<int> (800, 227, 112, 24));
    EXPECT_EQ (l.full, juce::Rectangle<int> (748, 227, 46, 24));
    EXPECT_EQ (l.fit, juce::Rectangle<int> (696, 227, 46, 24));
    EXPECT_EQ (l.layout, juce::Rectangle<int> (626, 227, 64, 24));

    // The width is held at 0 instead of going to 10 - 16 = -6. The buttons are not held back: with
    // the list's right edge at 8, the first lands at 8 - 112 = -104.
    const auto thin = computeKeyzonesLayout (10, 120, 0);
    EXPECT_EQ (thin.addSample.getX(), -104);
    EXPECT_EQ (thin.strip.getWidth(), 0);
}

TEST (SamplerShell, KeyzonesPageFollowsTheStoredSplit)
{
    ShellRig r;
    r.shell.setActiveTab (1);
    EXPECT_EQ (r.shell.keymapStrip.getBounds(), juce::Rectangle<int> (8, 44, 904, 169));
    EXPECT_EQ (r.shell.sampleList.getBounds(), juce::Rectangle<int> (8, 225, 904, 169));

    // The first shell already exists, so a second one is built over the same processor to show
    // that the split is read on construction. Its field keeps the 500 asked for, and just the
    // strip's height is cut.
    r.processor.setKeymapSplit (500);
    SamplerViewShell built (r.processor, r.processor);
    built.setSize (920, 400);
    EXPECT_EQ (built.keymapSplit, 500);
    EXPECT_EQ (built.keymapStrip.getHeight(), 242) << "cut to leave the list its room";
}

TEST (SamplerShell, SplitHandleDragsSaveTheClampedHeight)
{
    ShellRig r;
    r.shell.setActiveTab (1);
    auto& handle = r.shell.splitHandle;
    // A whole drag from press to release. The press point is passed along with each later event,
    // so that the distance dragged is dy.
    const auto drag = [&] (int dy)
    {
        handle.mouseDown (testing_support::mouseAt (handle, { 100, 4 }));
        handle.mouseDrag (testing_support::mouseAt (handle, { 100, 4 + dy }, {}, 1, true, { 100, 4 }));
        handle.mouseUp (testing_support::mouseAt (handle, { 100, 4 + dy }, {}, 1, true, { 100, 4 }));
    };
    // Reads the stored property itself. The default of -99 is no possible height, so a split that
    // was never saved cannot pass for a saved one.
    const auto stored = [&] { return (int) inside (r.processor).parameters.state.getProperty (core::stateKeys::keymapSplit, -99); };

    // Each drag starts from the height the one before it left. The result has to be clamped before
    // it is stored, because a stored 0 would mean automatic.
    drag (-1000);
    EXPECT_EQ (r.shell.keymapStrip.getHeight(), 80) << "a drag far up stops at the floor, not at automatic";
    EXPECT_EQ (r.shell.keymapSplit, 80);
    EXPECT_EQ (stored(), 80);
    EXPECT_EQ (r.changed, 1);

    drag (-100);   // raw height 80 - 100 < 0: still the floor
    EXPECT_EQ (r.shell.keymapStrip.getHeight(), 80);
    EXPECT_EQ (stored(), 80);

    drag (1000);
    EXPECT_EQ (r.shell.keymapStrip.getHeight(), 242);
    EXPECT_EQ (stored(), 242);

    drag (-40);
    EXPECT_EQ (stored(), 202);
    // Header 44, strip 202, handle 8 and gap 4 put the list at 258, so the list follows the
    // handle.
    EXPECT_EQ (r.shell.sampleList.getY(), 202 + 8 + 4 + 44);

    // A double click stores 0, the automatic split, which works out at 169 again for this size.
    handle.mouseDoubleClick (testing_support::mouseAt (handle, { 100, 4 }));
    EXPECT_EQ (r.shell.keymapSplit, 0);
    EXPECT_EQ (stored(), 0);
    EXPECT_EQ (r.shell.keymapStrip.getHeight(), 169);
    // Four drags and the double click. The second drag counts too, although it left the height at
    // 80.
    EXPECT_EQ (r.changed, 5);
}

//============================================================================== tabs, view buttons, hit test
TEST (SamplerShell, TabsSwitchTheChildrenAndReportOnce)
{
    ShellRig r;
    EXPECT_EQ (r.shell.getActiveTab(), 0);
    EXPECT_FALSE (r.shell.sampleList.isVisible());
    EXPECT_TRUE (r.shell.opButtons[0].isVisible());

    ShellRig::click (r.shell.tabs[1]);   // SLICE: coming soon
    ShellRig::click (r.shell.tabs[3]);   // FX
    EXPECT_EQ (r.shell.getActiveTab(), 0);

    // A release that ended a drag is no click.
    r.shell.tabs[2].mouseUp (testing_support::mouseAt (r.shell.tabs[2], { 5, 5 }, {}, 1, true));
    EXPECT_EQ (r.shell.getActiveTab(), 0);

    ShellRig::click (r.shell.tabs[2]);
    EXPECT_EQ (r.shell.getActiveTab(), 1);
    EXPECT_TRUE (r.shell.tabs[2].selected);
    EXPECT_FALSE (r.shell.tabs[0].selected);
    // The callback reports whether KEYZONES is now shown, so going there records true and coming
    // back records false.
    EXPECT_EQ (r.tabChanges, std::vector<bool> { true });
    // The casts give the list one element type, since the children are of different classes.
    for (juce::Component* c : { (juce::Component*) &r.shell.sampleList, (juce::Component*) &r.shell.keymapStrip,
                                (juce::Component*) &r.shell.splitHandle, (juce::Component*) &r.shell.layoutButton })
        EXPECT_TRUE (c->isVisible());
    for (juce::Component* c : { (juce::Component*) &r.shell.opButtons[13], (juce::Component*) &r.shell.snapButton,
                                (juce::Component*) &r.shell.zoomButtons[0] })
        EXPECT_FALSE (c->isVisible());
    EXPECT_TRUE (r.shell.zoomButtons[3].isVisible()) << "help stays";
    EXPECT_FALSE (r.shell.scopeChip.isVisible()) << "the chip belongs to the WAVEFORM page";

    r.shell.setActiveTab (1);
    EXPECT_EQ (r.tabChanges.size(), 1u) << "the active tab again does nothing";

    ShellRig::click (r.shell.tabs[0]);
    EXPECT_EQ (r.tabChanges, (std::vector<bool> { true, false }));
    const int top = r.shell.getWaveformArea().getY();
    // The number of op rows depends on how wide the label font measures, so both heights are
    // accepted and the area is then checked against the one found.
    EXPECT_TRUE (top == 94 || top == 122) << "below two or three op rows";
    EXPECT_EQ (r.shell.getWaveformArea(), juce::Rectangle<int> (0, top, 920, 400 - top));
}

TEST (SamplerShell, MouseBelowTheButtonsGoesThroughOnWaveform)
{
    ShellRig r;
    const int top = r.shell.getWaveformArea().getY();
    // A hit test that answers false lets the mouse through to what lies behind the shell, and the
    // waveform is drawn there by another component. The border is exact: the row at top already
    // belongs to the waveform.
    EXPECT_TRUE (r.shell.hitTest (400, top - 1));
    EXPECT_FALSE (r.shell.hitTest (400, top));
    r.shell.setActiveTab (1);
    EXPECT_TRUE (r.shell.hitTest (400, 300));
    // A value other than 1 is stored as it is and the hit test treats it like WAVEFORM, so the
    // lower part stays open to the mouse.
    r.shell.setActiveTab (2);   // kept as given: not the KEYZONES value
    EXPECT_FALSE (r.shell.hitTest (400, 300));
}

TEST (SamplerShell, ViewButtonsReport)
{
    ShellRig r;
    std::vector<std::string> calls;
    r.shell.onZoomIn = [&] (int v) { calls.push_back ("in " + std::to_string (v)); };
    r.shell.onZoomOut = [&] (int v) { calls.push_back ("out " + std::to_string (v)); };
    r.shell.onZoomFit = [&] { calls.push_back ("fit"); };
    // Clicks out, fit, in and help in that order. Help has its own callback, which the rig counts,
    // so three entries are expected in the list.
    for (auto& b : r.shell.zoomButtons)
        clickButton (b);
    EXPECT_EQ (calls, (std::vector<std::string> { "out -1", "fit", "in -1" }));
    EXPECT_EQ (r.helpRequests, 1);

    EXPECT_FALSE (r.processor.isAutoZc());
    // The button keeps its setting in the processor, so a second click has to bring back the
    // starting value.
    clickButton (r.shell.snapButton);
    EXPECT_TRUE (r.processor.isAutoZc());
    clickButton (r.shell.snapButton);
    EXPECT_FALSE (r.processor.isAutoZc());
}

TEST (SamplerShell, ControlsNeverTakeTheKeyboard)
{
    ShellRig r;
    EXPECT_FALSE (r.shell.getMouseClickGrabsKeyboardFocus());
    // JUCE components take the focus on a click unless told otherwise, so a child added to the
    // shell without that setting fails here.
    for (auto* c : r.shell.getChildren())
        EXPECT_FALSE (c->getMouseClickGrabsKeyboardFocus()) << c->getName();
}

//============================================================================== op buttons
TEST (SamplerShell, EachEnabledOpButtonIsOneNamedUndoStep)
{
    // The names are in the order of the kinds, and the null entry marks Copy, which leaves no undo
    // step.
    const char* names[14] = { "Normalize", "Reverse", "Fade In", "Fade Out", "Recenter", "Invert", "Silence",
                              "Snap Loop", "Crop", "Cut", nullptr, "Paste", "Silence Range", "Delete" };
    for (int kind = 0; kind < 14; ++kind)
    {
        SCOPED_TRACE (kind);
        // A new rig for each kind, so the counts start at 0 and an earlier Crop or Cut cannot
        // shorten the sample for the next one.
        ShellRig r;
        // With a selection and a filled clipboard, both the selection ops and Paste are enabled.
        // The end is exclusive: 1000 to 2000 holds 1000 values, the size Copy must give.
        inside (r.processor).sampleSelection = commands::SampleSelection::make (1000, 2000);
        inside (r.processor).sampleClipboard.values.assign (300, 0.25f);
        int edited = 0;
        r.processor.onSampleEdited = [&] { ++edited; };

        auto& button = r.shell.opButtons[(size_t) kind];
        ASSERT_TRUE (button.isOpEnabled());
        clickButton (button);

        EXPECT_EQ (r.opsApplied, 1);
        if (names[kind] == nullptr)
        {
            EXPECT_EQ (r.undoCount(), 0u) << "Copy only fills the clipboard";
            EXPECT_EQ (r.processor.getSampleClipboard().values.size(), 1000u);
        }
        else
        {
            EXPECT_EQ (r.undoCount(), 1u);
            EXPECT_EQ (r.undoName(), names[kind]);
            EXPECT_EQ (edited, 1);
        }
    }
}

TEST (SamplerShell, DisabledOpButtonsDoNothing)
{
    ShellRig r;
    // Kinds 8 to 13 need a selection or, for Paste, a filled clipboard, and a new rig has neither.
    for (int kind : { 8, 9, 10, 11, 12, 13 })
    {
        auto& button = r.shell.opButtons[(size_t) kind];
        EXPECT_FALSE (button.isOpEnabled()) << kind;
        // Called directly, so the handler has to refuse the operation itself and cannot lean on
        // the click being blocked earlier.
        button.clicked();
    }
    EXPECT_EQ (r.opsApplied, 0);
    EXPECT_EQ (r.undoCount(), 0u);

    r.shell.opButtons[0].focus = nullptr;
    EXPECT_FALSE (r.shell.opButtons[0].isOpEnabled()) << "no processor, no operation";
    r.shell.opButtons[0].clicked();
    EXPECT_EQ (r.opsApplied, 0);
}

TEST (SamplerShell, OpsWithoutASampleStillReport)
{
    ShellRig r;
    // The instrument goes away after the shell was built, so the button finds nothing to edit. The
    // report still comes, but no undo step may be left for an edit that did not happen.
    inside (r.processor).song.instruments.clear();
    clickButton (r.shell.opButtons[0]);
    EXPECT_EQ (r.opsApplied, 1) << "a failed edit still ends with the report";
    EXPECT_EQ (r.undoCount(), 0u);
}

TEST (SamplerShell, OpButtonColoursFollowTheirGroups)
{
    ShellRig r;
    // Four kinds from different groups have fixed colours. The selection ops take theirs from the
    // look and feel, so Cut is compared with the theme's colour and not with a number.
    EXPECT_EQ (r.shell.opButtons[0].getKindColour(), juce::Colour (0xff5aa9e6));
    EXPECT_EQ (r.shell.opButtons[5].getKindColour(), juce::Colour (0xff9a7ad6));
    EXPECT_EQ (r.shell.opButtons[4].getKindColour(), juce::Colour (0xffc1a574));
    EXPECT_EQ (r.shell.opButtons[7].getKindColour(), juce::Colour (0xff3aa6a0));
    EXPECT_EQ (r.shell.opButtons[9].getKindColour(), r.shell.findColour (QuorColourId::instrumentText));
    EXPECT_EQ (r.shell.opButtons[12].getColourGroup(), 4);
}

//============================================================================== timer and scope chip
TEST (SamplerShell, TimerFollowsSelectionClipboardAndZones)
{
    ShellRig r;
    // The callback is called by hand throughout, so the test does not depend on when the 100 ms
    // timer fires.
    r.shell.timerCallback();
    EXPECT_FALSE (r.shell.scopeChip.hasSelection);
    EXPECT_EQ (r.shell.scopeChip.getTooltip(), scopeChipTooltip (false, 0.0));

    // 75.9 s at 44100 Hz.
    r.instrument().samples[0].frames.assign (44100 * 80, 0.0f);
    inside (r.processor).sampleSelection = commands::SampleSelection::make (0, (int) (75.9 * 44100));
    inside (r.processor).sampleClipboard.values = { 1.0f };
    r.shell.timerCallback();
    EXPECT_TRUE (r.shell.hasSelection);
    EXPECT_TRUE (r.shell.hasClipboard);
    EXPECT_TRUE (r.shell.scopeChip.hasSelection);
    EXPECT_NEAR (r.shell.scopeChip.selectionSeconds, 75.9, 1e-6);
    EXPECT_TRUE (r.shell.scopeChip.getTooltip().contains ("just your selection (1:15)"));

    // A move under 5 ms is not taken.
    inside (r.processor).sampleSelection.end += 100;
    r.shell.timerCallback();
    EXPECT_NEAR (r.shell.scopeChip.selectionSeconds, 75.9, 1e-6);
    inside (r.processor).sampleSelection.end += 200;
    r.shell.timerCallback();
    EXPECT_NEAR (r.shell.scopeChip.selectionSeconds, 75.9 + 300.0 / 44100.0, 1e-6);

    // A cleared selection has to reset the length as well, without being held back by the 5 ms
    // rule.
    r.processor.clearSampleSelection();
    r.shell.timerCallback();
    EXPECT_FALSE (r.shell.scopeChip.hasSelection);
    EXPECT_EQ (r.shell.scopeChip.selectionSeconds, 0.0);
}

TEST (SamplerShell, TimerFramesTheKeyboardWhenTheInstrumentChanges)
{
    ShellRig r;
    r.shell.timerCallback();
    const int zoneHash = r.shell.zoneHash;
    // With instrument 0 active the key equals its sample count here: 3 now, and 2 after a sample
    // is removed. A change of this key is what frames the keyboard again.
    EXPECT_EQ (r.shell.instrumentKey, 3);

    // The low key is set by hand as a marker. Framing the keyboard would overwrite it, so its
    // value tells whether that happened.
    r.shell.keymapStrip.lowKey = 0;
    r.shell.timerCallback();
    EXPECT_EQ (r.shell.keymapStrip.lowKey, 0) << "nothing changed, nothing re-framed";

    // The zones have a hash of their own, apart from the instrument key, so moving a zone's edge
    // does not make the keyboard jump while the user is editing.
    r.instrument().regions[0].lowNote = 30;
    r.shell.timerCallback();
    EXPECT_NE (r.shell.zoneHash, zoneHash);
    EXPECT_EQ (r.shell.keymapStrip.lowKey, 0) << "a zone edit repaints but keeps the frame";

    r.shell.keymapStrip.lowKey = 50;
    r.instrument().samples.pop_back();
    r.shell.timerCallback();
    EXPECT_EQ (r.shell.instrumentKey, 2);
    EXPECT_NE (r.shell.keymapStrip.lowKey, 50) << "another sample count: framed again";

    // The rig has one instrument, so index 7 points at none. Both values fall back to -1, and the
    // selection length is 0 without a sample rate to divide by.
    liveInside (r.processor).activeInstrument = 7;
    r.shell.timerCallback();
    EXPECT_EQ (r.shell.zoneHash, -1);
    EXPECT_EQ (r.shell.instrumentKey, -1);
    EXPECT_EQ (r.shell.getSelectionSeconds(), 0.0);
}

TEST (SamplerShell, SelectionUnderlinesTheScopedButtons)
{
    ShellRig r;
    const auto& first = r.shell.opButtons[0];
    // A point 3 px in from the first button's left edge and just below it, where the underline is
    // drawn.
    const juce::Point<int> under (first.getX() + 3, first.getBottom() + 1);
    const auto selection = r.shell.findColour (QuorColourId::instrumentText);

    const auto before = r.shell.createComponentSnapshot (r.shell.getLocalBounds()).getPixelAt (under.x, under.y);
    inside (r.processor).sampleSelection = commands::SampleSelection::make (10, 20);
    // The shell learns of the selection in its timer callback, so without this call the second
    // picture would match the first.
    r.shell.timerCallback();
    const auto after = r.shell.createComponentSnapshot (r.shell.getLocalBounds()).getPixelAt (under.x, under.y);

    EXPECT_NE (before, after);
    // A difference alone could come from some other repaint. Adding up the three channel distances
    // shows that the new pixel is close to the selection colour, with some room for blending.
    EXPECT_LT (std::abs (after.getRed() - selection.getRed()) + std::abs (after.getGreen() - selection.getGreen())
                   + std::abs (after.getBlue() - selection.getBlue()), 30);
}
} // namespace sampler_shell_test
