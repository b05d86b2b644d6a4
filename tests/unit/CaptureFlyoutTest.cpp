// The capture flyout: its card and rows as functions of the size, keys, mouse and a painted check.
#include "GuiEvents.h"
#include "ui/dialogs/CaptureFlyout.h"

#include <gtest/gtest.h>

namespace capture_flyout_test
{
using testing_support::mouseAt;
using testing_support::wheel;

namespace
{
// Builds takes that differ only in their index and in the chord flag, which the first one alone
// carries. The index equals the position in the list, so a logged "capture 1" names the second
// row.
std::vector<CaptureTake> someTakes (int count)
{
    std::vector<CaptureTake> takes;
    for (int i = 0; i < count; ++i)
        takes.push_back ({ "just now", "1 bar", i == 0, { { 0, 60, 2 }, { 1, 64, 1 } }, i });
    return takes;
}

// Builds a flyout and turns each of its callbacks into a line of text, so a test checks the order
// of the calls as well as their arguments. The callbacks capture this, so the object has to stay
// where it was built.
struct Flyout
{
    // Declared before the flyout, so it is destroyed after it and a callback made during teardown
    // would still find it.
    std::vector<juce::String> log;
    std::unique_ptr<quornote::CaptureFlyout> f;

    Flyout (int takes, int width = 920, int height = 600)
    {
        f = std::make_unique<quornote::CaptureFlyout> (someTakes (takes), "~1 min kept", juce::Colour (0xFF5FB463),
                                                       quornote::FontSet(), 5, 120.0,
                                                       [this] (int take, int target, int mode)
                                                       { log.push_back ("capture " + juce::String (take) + " " + juce::String (target) + " " + juce::String (mode)); });
        f->setSize (width, height);
        f->onClose = [this] { log.push_back ("close"); };
        f->onClearBuffer = [this] { log.push_back ("clear"); };
        f->onSplitBeatsChanged = [this] (int beats) { log.push_back ("split " + juce::String (beats)); };
        f->onPreviewTake = [this] (int take) { log.push_back ("preview " + juce::String (take)); };
        f->onStopPreview = [this] { log.push_back ("stop"); };
    }

    void press (juce::Point<int> p) { f->mouseDown (mouseAt (*f, p)); }
    void release (juce::Point<int> p) { f->mouseUp (mouseAt (*f, p)); }
    // Sends the key without modifiers and returns whether the flyout consumed it.
    bool key (int code) { return f->keyPressed (juce::KeyPress (code)); }
};
} // namespace

TEST (CaptureFlyout, EmptyBufferShowsOneRowNoClearAndReturnOnlyCloses)
{
    Flyout t (0);
    EXPECT_EQ (t.f->getVisibleRowCount(), 1);
    EXPECT_TRUE (t.f->getClearButtonBounds().isEmpty());
    // Down and Space are consumed even with no take to move to or play, and the log shows that
    // they call nothing.
    EXPECT_TRUE (t.key (juce::KeyPress::downKey));
    EXPECT_TRUE (t.key (juce::KeyPress::spaceKey));
    EXPECT_TRUE (t.log.empty());
    EXPECT_TRUE (t.key (juce::KeyPress::returnKey));
    EXPECT_EQ (t.log, std::vector<juce::String> { "close" });
}

TEST (CaptureFlyout, TwelveTakesShowFiveRowsAndTheKeysScroll)
{
    Flyout t (12);
    EXPECT_EQ (t.f->getVisibleRowCount(), 5);
    EXPECT_EQ (t.f->getCardBounds().getWidth(), 320);
    EXPECT_EQ (t.f->getCardBounds().getHeight(), 412);

    // Five steps take the selection from 0 to 5. With five rows visible, row 5 only shows once the
    // list has scrolled by one.
    for (int i = 0; i < 5; ++i)
        t.key (juce::KeyPress::downKey);
    EXPECT_EQ (t.f->selectedTake, 5);
    EXPECT_EQ (t.f->scrollOffset, 1);
    t.key (juce::KeyPress::downKey);
    EXPECT_EQ (t.f->scrollOffset, 2);
    // A page is five rows: from 6 the selection lands on 11, the last of twelve, and the offset
    // stops at 12 - 5 = 7.
    t.key (juce::KeyPress::pageDownKey);
    EXPECT_EQ (t.f->selectedTake, 11);
    EXPECT_EQ (t.f->scrollOffset, 7);
    // With Shift held the key is not consumed, so it stays free for others.
    EXPECT_FALSE (t.f->keyPressed (juce::KeyPress (juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier, 0)));
}

TEST (CaptureFlyout, SplitDragStepsOncePerChangeAndDoubleClickReturnsToFive)
{
    Flyout t (3);
    const auto track = t.f->getSplitTrackBounds();
    // The press alone already sets the value at the left end, 2. It is logged because the split
    // did not start there.
    t.press ({ track.getX(), track.getCentreY() });
    // Goes pixel by pixel and ten pixels past the end, so many positions give the same value. The
    // log must still hold 2 to 12 once each, with nothing added beyond the end or by the release.
    for (int x = track.getX(); x <= track.getRight() + 10; ++x)
        t.f->mouseDrag (mouseAt (*t.f, { x, track.getCentreY() }));
    t.release ({ track.getRight(), track.getCentreY() });

    std::vector<juce::String> expected;
    for (int beats = 2; beats <= 12; ++beats)
        expected.push_back ("split " + juce::String (beats));
    EXPECT_EQ (t.log, expected);

    t.log.clear();
    // On an even scale from 2 to 12 the centre would give 7, so a 5 here can only come from the
    // double click.
    t.f->mouseDoubleClick (mouseAt (*t.f, track.getCentre()));
    EXPECT_EQ (t.f->splitBeats, 5);
    EXPECT_EQ (t.log, std::vector<juce::String> { "split 5" });
    // Five beats of half a second at 120 BPM make 2.5 seconds.
    EXPECT_EQ (quornote::CaptureFlyout::splitText (5, 120.0), "5 beats " + juce::String::fromUTF8 ("\xc2\xb7 ~2.5s"));
}

TEST (CaptureFlyout, NewPatternGreysTheModesAndReturnSendsModeZero)
{
    Flyout t (2);
    const auto mode = t.f->getModeRowBounds();
    t.press ({ mode.getRight() - 5, mode.getCentreY() });
    EXPECT_EQ (t.f->placeMode, 1);
    // Moves the target on to the new pattern, where the modes do not apply: their segments stop
    // answering hits, and a press there leaves the earlier choice alone.
    t.key (juce::KeyPress::rightKey);
    EXPECT_EQ (t.f->target, 1);
    EXPECT_EQ (t.f->hitModeSegment ({ mode.getX() + 2, mode.getCentreY() }), -1);
    t.press ({ mode.getX() + 2, mode.getCentreY() });
    EXPECT_EQ (t.f->placeMode, 1);
    t.key (juce::KeyPress::returnKey);
    // The mode is sent as 0 although placeMode still holds 1, so the choice is kept for when the
    // target goes back. The flyout closes before it captures.
    EXPECT_EQ (t.log, (std::vector<juce::String> { "close", "capture 0 1 0" }));
}

TEST (CaptureFlyout, CaptureButtonCapturesOnlyWhenReleasedOnIt)
{
    Flyout t (3);
    const auto button = t.f->getCaptureButtonBounds (1);
    // The press only arms the button. Letting go 40 pixels lower gives the capture up, and neither
    // a capture nor a close is logged.
    t.press (button.getCentre());
    t.release (button.getCentre() + juce::Point<int> (0, 40));
    EXPECT_TRUE (t.log.empty());

    t.press (button.getCentre());
    t.release (button.getCentre());
    EXPECT_EQ (t.log, (std::vector<juce::String> { "close", "capture 1 0 0" }));
}

TEST (CaptureFlyout, PlayButtonsOutsideClicksClearAndTheEdges)
{
    Flyout t (3);
    t.press (t.f->getPlayButtonBounds (2).getCentre());
    EXPECT_EQ (t.f->selectedTake, 2);
    // With take 2 marked as the one being previewed, the same button sends a stop instead of a
    // second preview.
    t.f->setPreviewingTake (2);
    t.press (t.f->getPlayButtonBounds (2).getCentre());
    t.press (t.f->getClearButtonBounds().getCentre());
    EXPECT_EQ (t.log, (std::vector<juce::String> { "preview 2", "stop", "close", "clear" }));

    Flyout outside (1);
    outside.press ({ 2, 2 });
    EXPECT_EQ (outside.log, std::vector<juce::String> { "close" });

    // Anchored near the bottom right corner, the card is pushed back to keep 8 pixels free: 500 -
    // 8 = 492 and 400 - 8 = 392.
    Flyout edge (5, 500, 400);
    edge.f->anchor = { 490, 390 };
    const auto card = edge.f->getCardBounds();
    EXPECT_EQ (card.getRight(), 492);
    EXPECT_EQ (card.getBottom(), 392);

    Flyout narrow (1, 300, 600);
    // The usual 320 pixels do not fit, so the width is 300 less 8 on both sides.
    EXPECT_EQ (narrow.f->getCardBounds().getWidth(), 284);
}

TEST (CaptureFlyout, WheelScrollsWithoutMovingTheSelection)
{
    Flyout t (8);
    t.f->mouseWheelMove (mouseAt (*t.f, t.f->getTakeListBounds().getCentre()), wheel (-1.0f));
    EXPECT_EQ (t.f->scrollOffset, 1);
    EXPECT_EQ (t.f->selectedTake, 0);
    // Far more turns than there are rows to scroll: eight takes with five visible leave 3 as the
    // last offset.
    for (int i = 0; i < 10; ++i)
        t.f->mouseWheelMove (mouseAt (*t.f, t.f->getTakeListBounds().getCentre()), wheel (-1.0f));
    EXPECT_EQ (t.f->scrollOffset, 3);
}

TEST (CaptureFlyout, PaintsItsCardInTheAccent)
{
    Flyout t (2);
    t.f->setPreviewingTake (0);
    t.f->setPreviewProgress (0.5);
    const auto image = testing_support::paintToImage (*t.f);
    const auto card = t.f->getCardBounds();
    // Taken on the card's top edge, 40 pixels in from the corner. The accent passed in has more
    // green (B4) than red (5F), so comparing the two channels is enough and no exact colour has to
    // match.
    const auto border = image.getPixelAt (card.getX() + 40, card.getY());
    EXPECT_GT (border.getGreen(), border.getRed());
}
} // namespace capture_flyout_test
