// The strip of track headers as a user meets it through the window: its buttons, a header dragged
// down into the rows, the wheel, the tooltips and the pointer over it reach the grid, and below
// the strip the rows take the pointer.
#include "GridTestSupport.h"
#include "GuiEvents.h"
#include "MessagePump.h"

namespace track_header_bar_test
{
using namespace testing_support;

namespace
{
// Sends its events to the grid's window peer instead of calling handlers, so JUCE itself picks the
// component that gets each one.
class HeaderStripThroughWindow : public GridFixture
{
protected:
    HeaderStripThroughWindow()
    {
        auto& song = inside (processor).song;
        while (song.tracks.size() < 4)
            song.addTrack ("");
        // The first four tracks become A to D, so order() reads "ABCD" until a test moves one.
        for (size_t t = 0; t < 4; ++t)
            song.tracks[t].name = std::string (1, (char) ('A' + t));
        // The column count is read after the tracks are added, so the pattern has room for theirs
        // as well.
        song.patterns[0].resize (64, song.getTotalNoteColumns());
        // pointer() and the wheel test dereference getPeer(), which is null until the grid is on
        // the desktop.
        grid->addToDesktop (0);
        grid->setVisible (true);
        pumpMessages();
    }

    ~HeaderStripThroughWindow() override
    {
        // The modifiers are a static shared by the whole process: a button left held by a failed
        // test would still be down in the next one.
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys::currentModifiers.withoutMouseButtons();
        grid->removeFromDesktop();
    }

    /** The pointer at a point of the grid with these buttons held, as the window's peer hears it. */
    void pointer (juce::Point<int> at, juce::ModifierKeys::Flags buttons = juce::ModifierKeys::noModifiers)
    {
        // Held buttons are replaced, not added to, so a call without buttons after one with the
        // left button acts as the release.
        auto& mods = juce::ModifierKeys::currentModifiers;
        mods = mods.withoutMouseButtons().withFlags (buttons);
        time += 20;
        grid->getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at.toFloat(), mods,
                                           juce::MouseInputSource::defaultPressure, 0.0f, time);
    }

    void click (juce::Point<int> at, juce::ModifierKeys::Flags button = juce::ModifierKeys::leftButtonModifier)
    {
        time += 1000;   // never a double-click with the click before
        pointer (at);
        pointer (at, button);
        pointer (at);
        pumpMessages();
    }

    juce::Component* underPointer() const
    {
        // Null when JUCE finds no component below the pointer, so callers assert on it before
        // dereferencing.
        return juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
    }

    std::string order() const
    {
        std::string result;
        for (const auto& t : processor.getSong().tracks)
            result += t.name;
        return result;
    }

    juce::int64 time = juce::Time::currentTimeMillis();
};
} // namespace

TEST_F (HeaderStripThroughWindow, ItsButtonsRunTheirCommandsAndTheKeysStayWithTheGrid)
{
    click (grid->getMuteButtonBounds (1).getCentre());
    EXPECT_TRUE (processor.getSong().tracks[1].muted);
    ASSERT_NE (underPointer(), nullptr);
    EXPECT_NE (underPointer(), grid.get());   // the strip took the press
    EXPECT_TRUE (grid->isParentOf (underPointer()));
    // Passing true counts child components too, so neither the strip nor anything inside it may
    // have taken the focus.
    EXPECT_FALSE (underPointer()->hasKeyboardFocus (true));

    click (grid->getFoldButtonBounds (2).getCentre());
    EXPECT_EQ (processor.getSong().tracks[2].foldState, PatternEditor::foldEffects);

    click (grid->getAddTrackButtonBounds().getCentre());
    EXPECT_EQ (processor.getSong().tracks.size(), 5u);
    EXPECT_GT (inside (*grid).firstVisibleTrack, 0);

    click ({ 10, 25 });   // the fold-all corner, below the scroll-left button the new track brought
    for (const auto& t : processor.getSong().tracks)
        EXPECT_EQ (t.foldState, PatternEditor::foldFolded);
}

TEST_F (HeaderStripThroughWindow, AHeaderDraggedDownIntoTheRowsMovesItsTrack)
{
    const auto a = grid->getTrackHeaderBounds (0);
    const auto d = grid->getTrackHeaderBounds (3);
    const juce::Point<int> press (a.getX() + 30, 10);

    pointer (press);
    pointer (press, juce::ModifierKeys::leftButtonModifier);
    // The horizontal move comes first and alone; the long move down to the rows then continues a
    // drag that has already begun.
    pointer (press.translated (20, 0), juce::ModifierKeys::leftButtonModifier);   // sideways: the drag begins
    // Five rows below the grid top is well outside the strip, and just right of D's centre, so A
    // ends up behind D.
    const juce::Point<int> release (d.getCentreX() + 5, inside (*grid).getGridTop () + 5 * PatternEditor::rowHeight);
    pointer (release, juce::ModifierKeys::leftButtonModifier);   // down over the rows
    EXPECT_TRUE (inside (*grid).headerDragging);
    pointer (release);
    pumpMessages();

    EXPECT_EQ (order(), "BCDA");
    EXPECT_FALSE (inside (*grid).headerPressed);
}

TEST_F (HeaderStripThroughWindow, TheWheelOverTheStripScrollsTheRows)
{
    grid->setViewMode (PatternEditor::viewClassic);
    const juce::Point<int> overHeader (grid->getTrackHeaderBounds (1).getCentre());
    pointer (overHeader);
    // The wheel does not pass through pointer(), so the event time is advanced here to keep it
    // later than the move before.
    grid->getPeer()->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, overHeader.toFloat(), time += 20,
                                       wheel (-linuxWheelNotch));
    EXPECT_EQ (inside (*grid).getTopRow (), 1);
}

TEST_F (HeaderStripThroughWindow, TheStripTellsWhatItsZonesDoAndTheRowsBelowItAreTheGrids)
{
    ASSERT_EQ (inside (*grid).getLaneStripHeight (), 0);   // the strip ends at the column labels

    // An empty tooltipStart means that no tooltip at all is expected, and hand tells whether the
    // pointing hand must show.
    struct Case { const char* name; juce::Point<int> at; const char* tooltipStart; bool hand; };
    const Case cases[] = {
        { "mute button", grid->getMuteButtonBounds (0).getCentre(), "Mute (M)\n", true },
        { "add lane", grid->getAddLaneButtonBounds (1).getCentre(), "Add a lane\n", true },
        { "a header's name", grid->getTrackHeaderBounds (2).getPosition().translated (20, 10), "Track\n", true },
        { "fold-all corner", { 10, 25 }, "Fold all tracks\n", true },
        { "column labels", { inside (*grid).getLaneX (1, 0) + 5, inside (*grid).getGridTop () - 4 }, "Note\n", false },
        { "a row", { inside (*grid).getLaneX (1, 0) + 5, inside (*grid).getGridTop () + 1 }, "", false },
    };
    for (const auto& c : cases)
    {
        pointer (c.at);
        auto* under = underPointer();
        ASSERT_NE (under, nullptr) << c.name;
        // The grid top is the border: the column labels' point lies 4 pixels above it and belongs
        // to the strip, the row's point 1 pixel below it and belongs to the grid.
        const bool onStrip = c.at.y < inside (*grid).getGridTop ();
        EXPECT_EQ (under == grid.get(), ! onStrip) << c.name;

        auto* client = dynamic_cast<juce::TooltipClient*> (under);
        ASSERT_NE (client, nullptr) << c.name;
        const auto tip = client->getTooltip();
        // The empty case needs its own check, because every string starts with the empty string
        // and startsWith would pass for any tooltip.
        EXPECT_TRUE (juce::String (c.tooltipStart).isEmpty() ? tip.isEmpty() : tip.startsWith (c.tooltipStart)) << c.name << ": " << tip;
        EXPECT_EQ (under->getMouseCursor() == juce::MouseCursor (juce::MouseCursor::PointingHandCursor), c.hand) << c.name;
    }
}
} // namespace track_header_bar_test
